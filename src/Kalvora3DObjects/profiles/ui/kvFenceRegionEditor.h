#pragma once
// The property dialog of a region ("Region"): name, remark, visibility,
// blanking, wall elevations and outline, the solid-layer wall, the node list
// (typed, imported from a CSV file, exported), the drag handles, the wall's
// colour, opacity and picture, and the node labels. Apply and OK write the
// controls back and rebuild the region; Close leaves it unchanged. The dialog
// is not modal, frees itself when closed and tells its region.
//
// The node grid shows coordinates rounded ("0.0", "0.00" after an import);
// a cell whose text was not edited gives back the exact coordinate, so that
// opening and applying the dialog moves no node.
#include "kvColor.h"
#include "kvFence.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TekKvFenceRegion;
class TfrKalvoraDataset;
class TfrKalvoraLabelTop;
class TqmStringGrid;

class TfKvFenceRegionEditor : public QWidget, public IekKvFenceNodesEditor
{
    Q_OBJECT
public:
    explicit TfKvFenceRegionEditor(QWidget *AParent = nullptr);
    // Stores the placement and the node grid's column widths and tells the
    // region that its editor closes.
    ~TfKvFenceRegionEditor() override;

    TekKvFenceRegion *KvFenceRegion() const;
    void SetKvFenceRegion(TekKvFenceRegion *Value);
    void InitControls();
    // One row per node (an empty row without nodes), numbered.
    void InitControlsNodes() override;
    // Writes the controls into the region; with AAskBitmapRefresh a changed
    // picture dataset asks whether to read it now.
    void ReadControls(bool AAskBitmapRefresh);
    // False, with the Nodes page open and the message shown, for a cell that
    // is no number or fewer than three node rows.
    bool ValidateNodes();
    void UpdateBlanking();
    bool NeedsBlankingUpdate() const { return FUpdateBlanking; }
    bool BitmapChanged() const { return FBitmapChanged; }

    void OKClick();
    void ApplyClick();
    void RefreshDataClick();
    void AddClick();
    void InsertClick();
    void DeleteClick();
    // Asks for a CSV file and fills the grid from it.
    void ImportClick();
    // Fills the grid from the columns "X" and "Y" of a delimited file; false
    // (with the message shown) when it cannot be read.
    bool ImportCSV(const QString &AFileName);
    void ExportClick();

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsNodes = nullptr, *tsHandles = nullptr, *tsMaterial = nullptr, *tsLabels = nullptr;
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefreshData = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QLabel *lRemark = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QCheckBox *cbVisible = nullptr, *cbBlankingActive = nullptr;
    QGroupBox *gbFence = nullptr;
    QDoubleSpinBox *seTopElevation = nullptr, *seBottomElevation = nullptr;
    QCheckBox *cbFenceVisible = nullptr, *cbOutline = nullptr, *cbHideCrossing = nullptr, *cbSolidPolyline = nullptr;
    // Nodes
    TqmStringGrid *sgNodes = nullptr;
    QPushButton *bAdd = nullptr, *bInsert = nullptr, *bDelete = nullptr, *bImport = nullptr, *bExport = nullptr;
    // Handles
    QCheckBox *cbEnableHandles = nullptr;
    QLabel *lHandleSize = nullptr;
    QDoubleSpinBox *seHandleSize = nullptr;
    // Material
    TfrKalvoraDataset *frDatasetGraphic = nullptr;
    QGroupBox *gbMaterial = nullptr;
    QLabel *lAlpha = nullptr, *pColor = nullptr;
    QDoubleSpinBox *seAlpha = nullptr;
    QPushButton *bColor = nullptr, *bMaterial = nullptr;
    TColor PanelColor() const { return FColor; }
    void SetPanelColor(TColor AColor);
    // Labels
    TfrKalvoraLabelTop *frFenceLabels = nullptr;

protected:
    // A click on the colour panel chooses the colour.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildControls();
    void EnableHandleControls();
    void NumberNodeRows();
    // A node cell: the text shown, the exact value behind it.
    void SetNodeCell(int ACol, int ARow, double AValue, int ADecimals);
    bool ReadNodeCell(int ACol, int ARow, double &AValue) const;
    void ShowNodesError(const QString &AText);
    void ColorClick();
    void MaterialClick();
    void AnnounceChange();

    TekKvFenceRegion *FKvFenceRegion = nullptr;
    // Lives exactly as long as the region.
    QPointer<QObject> FRegionGuard;
    bool FUpdateBlanking = false;
    bool FBitmapChanged = false;
    bool FFilling = false;
    TColor FColor = 0;
};

// Makes regions open this dialog as their property dialog.
void InstallFenceRegionEditor();
