#pragma once
// Rectangular extents in world coordinates (X = easting, Y = northing):
// TfrKalvoraExtent, the frame with the four bounds that many editors embed,
// and TfKalvoraExtentEditor, the "Scene Extent" dialog with size, area and
// the project's extent favourites.
#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <QWidget>

#include <functional>

class QDoubleSpinBox;
class QMenu;
class QPushButton;
class QTableWidget;
class TGrid;
class TqmExtent;

class TfrKalvoraExtent : public QWidget
{
    Q_OBJECT
public:
    explicit TfrKalvoraExtent(QWidget *parent = nullptr);

    QGroupBox *gbMapping;
    QDoubleSpinBox *seMinX, *seMaxX, *seMinY, *seMaxY;
    QPushButton *bGetDefault;

    bool AllowChange() const { return FAllowChange; }
    void SetAllowChange(bool Value);
    // Both sides at least 0.001 long.
    bool Populated() const { return GetPopulated(); }
    bool GetPopulated() const;
    // The frame's enabled state also greys the four edits.
    void SetEnabled(bool AEnabled);

    double MinX() const;
    double MaxX() const;
    double MinY() const;
    double MaxY() const;

    void InitControls(const TqmExtent &Extent);
    void InitControls(const TfrKalvoraExtent &ExtentFrame);
    void InitControls(const TGrid &Grid);
    // Writes MinX..MaxY into the extent; its Z bounds stay.
    void ReadControls(TqmExtent &Extent) const;
    // Shows the project's scene extent.
    void GetDefault();

    // Each check that fails brings the frame into view, focuses the edit it
    // names, shows its message and answers false.
    bool ValidateMinMax();
    bool ValidateOverlap(const TqmExtent &Extent, const QString &ErrorMsg);
    bool ValidateOverlap(const TfrKalvoraExtent &ExtentFrame, const QString &ErrorMsg);
    bool ValidateOverlap(const TGrid &Grid, const QString &ErrorMsg);
    bool ValidateContain(const TGrid &Grid, const QString &ErrorMsg, double Margin);
    bool ValidateContain(const TfrKalvoraExtent &ExtentFrame, const QString &ErrorMsg, double Margin);
    bool ValidateSquare();

signals:
    // One of the four bounds changed.
    void ExtentChanged();

private:
    bool overlaps(double AMinX, double AMaxX, double AMinY, double AMaxY) const;
    bool contains(double AMinX, double AMaxX, double AMinY, double AMaxY, double Margin) const;
    bool fail(QDoubleSpinBox *AEdit, const QString &AMessage);
    void bringIntoView();
    void paintEdits(bool AWindowColour);

    bool FAllowChange = true;
};

class TfKalvoraExtentEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraExtentEditor(QWidget *parent = nullptr);
    ~TfKalvoraExtentEditor() override;

    TfrKalvoraExtent *frSceneExtent;
    QDoubleSpinBox *seWidth, *seHeight, *seArea;
    QPushButton *bRound;
    QTableWidget *sgFavorites;
    QPushButton *bAddFavorite, *bUseSelected, *bClearAll, *bDelete, *bFileImport, *bFileExport;
    QMenu *pmFavorites;
    QAction *aAddFavorite, *aUse, *aDelete, *aFileImport, *aFileExport;
    QPushButton *bOK, *bApply, *bClose;

    // Called by "Apply" with the editor.
    std::function<void(TfKalvoraExtentEditor *)> OnApply;
    // The map viewer the editor was opened from: "OK" and "Apply" centre it
    // on the middle of the extent (nothing while unset).
    std::function<void(double AEasting, double ANorthing)> CentreMap;

    // Adds the online location search to an editor opened from a map whose
    // coordinate system has the EPSG code given (the program installs it;
    // the editor has no search without it).
    using TLocationSearch = std::function<void(TfKalvoraExtentEditor &AEditor, int AMapEpsg)>;
    static TLocationSearch SetLocationSearch(TLocationSearch ASearch);
    static const TLocationSearch &LocationSearch();

    // Asks the name of a new favourite; false when cancelled. Replaceable
    // (tests, batch runs); the default shows an input box.
    using TNameQuery = std::function<bool(QString &AName)>;
    static TNameQuery SetFavoriteNameQuery(TNameQuery AQuery);

    // Fills the favourites grid; the row of the first favourite matching the
    // frame within 0.01 is selected unless the form is being filled.
    void FillFavorites();
    void UpdateEnabledStates();
    // The selected favourite's index, -1 for none.
    int SelectedFavorite() const;

    void AddFavoriteClick();
    void UseSelectedClick();
    void DeleteClick();
    void ClearAllClick();
    void RoundClick();
    void ApplyClick();
    // Writes the favourites as text lines (system code page); false with a
    // message when the file cannot be written.
    bool ExportFavorites(const QString &AFileName);
    // Appends the favourites read from the file; the grid is refilled in any case.
    bool ImportFavorites(const QString &AFileName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CentreMapOnExtent();
    void extentChanged();
    void widthChanged();
    void heightChanged();
    void exportClick();
    void importClick();

    bool FExtentChanging = false;
    bool FSizeChanging = false;
    bool FFilling = false;
};
