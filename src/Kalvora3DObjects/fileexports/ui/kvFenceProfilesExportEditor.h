#pragma once
// "Export Profiles": exports a set of profiles as one CSV file of their
// nodes, as one picture of each profile chart (with an optional colour-scale
// legend) in a folder, or as one presentation per profile filled from a
// template (the profile report). Settings are kept per user.
#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QPushButton;
class QToolButton;
class TekKvFenceProfile;
class TekKvObject;
class TqmCustomChart;

class TfKvFenceProfilesExportEditor : public QDialog
{
    Q_OBJECT
public:
    using TColorEntry = std::pair<QString, TekKvObject *>;

    explicit TfKvFenceProfilesExportEditor(QWidget *AOwner = nullptr);
    ~TfKvFenceProfilesExportEditor() override;

    // Set by the caller before showing (the profiles are not owned).
    void SetProfiles(const std::vector<TekKvFenceProfile *> &AProfiles) { FProfiles = AProfiles; }
    const std::vector<TekKvFenceProfile *> &Profiles() const { return FProfiles; }
    void SetColorList(const std::vector<TColorEntry> &AList) { FColorList = AList; }
    void SetMaps(const QStringList &AMaps) { FMaps = AMaps; }

    // Export type: 1 CSV, 2 images, 3 report, 0 none chosen.
    int ExportType() const;
    // Image type: 1 BMP, 2 JPEG, 3 GIF, 4 PNG, 5 WMF; always 2 for the report.
    int ImageType() const;
    // Size mode: images 1 fixed size, 2 fixed scale; report 1; otherwise 0.
    int SizeMode() const;
    void SetExportType(int AType);
    // Fills the lists from the profiles, colour list and maps set above and
    // chooses the export type the dialog was last closed with (the report
    // the first time). Runs once, at the latest when the dialog is shown.
    void FillLists();

    QComboBox *cboExportType = nullptr;
    QStackedWidget *pages = nullptr;
    // CSV
    QLineEdit *eCsvFile = nullptr;
    QToolButton *bCsvBrowse = nullptr;
    // Images
    QLineEdit *eBitmapDir = nullptr;
    QToolButton *bBitmapBrowse = nullptr;
    QSpinBox *seWidth = nullptr;
    QSpinBox *seHeight = nullptr;
    QSpinBox *seQuality = nullptr;
    QDoubleSpinBox *seScale = nullptr;
    QDoubleSpinBox *sePPU = nullptr;
    QRadioButton *rbFixedSize = nullptr;
    QRadioButton *rbFixedScale = nullptr;
    QRadioButton *rbBmp = nullptr;
    QRadioButton *rbJpg = nullptr;
    QRadioButton *rbGif = nullptr;
    QRadioButton *rbPng = nullptr;
    QRadioButton *rbWmf = nullptr;
    QLineEdit *ePrefix = nullptr;
    QLineEdit *ePostfix = nullptr;
    QCheckBox *chUseColorLegend = nullptr;
    QComboBox *cboColorScale = nullptr;
    QLineEdit *eLegendTitle = nullptr;
    QSpinBox *seLegendWidth = nullptr;
    QRadioButton *rbLegendOnProfile = nullptr;
    QRadioButton *rbLegendSeparate = nullptr;
    // Report
    QLineEdit *eReportDir = nullptr;
    QToolButton *bReportBrowse = nullptr;
    QLineEdit *eTemplate = nullptr;
    QToolButton *bTemplateBrowse = nullptr;
    QComboBox *cboReportColorScale = nullptr;
    QLineEdit *eReportLegendTitle = nullptr;
    QComboBox *cboMap = nullptr;
    QRadioButton *rbMapSceneExtent = nullptr;
    QRadioButton *rbMapWindowExtent = nullptr;
    QSpinBox *seMapPixels = nullptr;
    QSpinBox *seProfilePixels = nullptr;
    // Buttons
    QPushButton *bExport = nullptr;
    QPushButton *bExportClose = nullptr;
    QPushButton *bClose = nullptr;

    void UpdateControls();
    // Each returns whether the export ran to its end.
    bool ExportCSV();
    bool ExportImages();
    bool ExportReport();
    void bExportClick();
    void bExportCloseClick();

    // The picture file of a profile in the image folder.
    QString GetProfileFileName(TekKvFenceProfile *AProfile) const;
    // Writes the chart as the image type at the size; type 5 writes nothing.
    void SaveChartImage(TqmCustomChart *AChart, const QString &AFileName, int AWidth, int AHeight, int AType) const;
    // The colour-scale legend picture; false when none was written.
    bool SaveLegendImage(const QString &AFileName, const QString &ATitle, int AWidth, int AHeight,
                         TekKvFenceProfile *AProfile, int AType, QStringList *AEntries = nullptr);
    // Joins the chart (left) and the legend (right) into one picture.
    bool JoinImages(const QString &ALegendFile, const QString &AChartFile, const QString &AResultFile, bool ADelete,
                    int AType) const;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    bool ValidateFolder(QLineEdit *AEdit);
    bool ValidateReport();
    TekKvObject *ChosenColorObject() const;
    // Shows the profile's window when hidden; returns whether it was hidden.
    bool EnsureProfileWindow(TekKvFenceProfile *AProfile) const;
    TqmCustomChart *ProfileChart(TekKvFenceProfile *AProfile) const;
    bool ExportReportMap(TekKvFenceProfile *AProfile, const QSize &ASize, const QString &AFileName, QSize &AImageSize);

    std::vector<TekKvFenceProfile *> FProfiles;
    std::vector<TColorEntry> FColorList;
    QStringList FMaps;
    bool FFilled = false;
    // The export type kept in the registry (1 CSV, 2 images, 3 report).
    int FStoredExportType = 3;
};

// Saves an image by type (1 BMP, 2 JPEG, 3 GIF, 4 PNG) under a temporary
// name and renames it; AQuality -1 for the encoder's default. False on failure.
bool SaveProfileExportImage(const QImage &AImage, const QString &AFileName, int AType, int AQuality);
