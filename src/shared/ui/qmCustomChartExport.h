#pragma once
// Dialog that saves a chart as an image file (BMP, JPEG, GIF, PNG or Windows
// metafile; SVG for a name typed with that extension) at a chosen pixel
// size. Remembers the last file name and JPEG quality per program.
#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TqmCustomChart;
class TqmRegistry;

class TfCustomChartExport : public QDialog
{
    Q_OBJECT
public:
    explicit TfCustomChartExport(QWidget *AOwner = nullptr);
    ~TfCustomChartExport() override;

    TqmCustomChart *Chart() const { return FChart; }
    void SetChart(TqmCustomChart *AChart) { FChart = AChart; }

    // The key of this dialog's values in the shared store: "\<program>\fCustomChartExport".
    QString SettingsKey() const;

    QLabel *Label1 = nullptr;
    QLineEdit *eFileName = nullptr;
    QToolButton *bBrowse = nullptr;
    QGroupBox *gbSettings = nullptr;
    QLabel *lWidth = nullptr;
    QSpinBox *seWidth = nullptr;
    QLabel *lHeight = nullptr;
    QSpinBox *seHeight = nullptr;
    QLabel *lQuality = nullptr;
    QSpinBox *seQuality = nullptr;
    QPushButton *bExport = nullptr;
    QPushButton *bClose = nullptr;

    void UpdateControls();
    void BrowseClick();
    void bExportClick();
    void bCloseClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    TqmCustomChart *FChart = nullptr;
};
