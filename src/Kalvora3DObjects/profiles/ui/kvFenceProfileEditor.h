#pragma once
// The property dialog of a profile ("Profile"): general and wall settings, the
// top plot, the node polyline (typed, imported from CSV or KML, exported to
// CSV or KML, reversed), the drag handles, the wall's colour, opacity and
// picture with its position, the node labels, the buffer of every scene
// object, the profile window's settings and the chart's titles and fonts.
// Apply and OK write the controls back and rebuild the profile; Close leaves
// it unchanged; a failed check keeps the dialog open. The dialog is not
// modal, frees itself when closed and tells its profile.
//
// The node grid shows coordinates with three decimals; a cell whose text was
// not edited gives back the exact coordinate, so that opening and applying
// the dialog moves no node.
#include "kvColor.h"
#include "kvFence.h"

#include <QFont>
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
class TekKvFenceProfile;
class TfrKalvoraDataset;
class TfrKalvoraLabelTop;
class TqmStringGrid;

class TfKvFenceProfileEditor : public QWidget, public IekKvFenceNodesEditor
{
    Q_OBJECT
public:
    explicit TfKvFenceProfileEditor(QWidget *AParent = nullptr);
    // Stores the placement and the grids' column widths and tells the profile
    // that its editor closes.
    ~TfKvFenceProfileEditor() override;

    TekKvFenceProfile *KvFenceProfile() const;
    void SetKvFenceProfile(TekKvFenceProfile *Value);
    void InitControls();
    // One row per node (an empty row without nodes), numbered, and the length.
    void InitControlsNodes() override;
    // The checks in order; false (with the page opened and the message shown)
    // at the first failure.
    bool ValidateInput();
    // Writes the controls into the profile; with AAskBitmapRefresh a changed
    // picture dataset asks whether to read it now.
    void WriteControls(bool AAskBitmapRefresh);
    void UpdateBlanking();
    bool NeedsBlankingUpdate() const { return FUpdateBlanking; }

    void OKClick();
    // True when the checks passed and the profile took the controls.
    bool ApplyClick();
    void RefreshDataClick();
    void AddClick();
    void InsertClick();
    void DeleteClick();
    void ReverseClick();
    // Asks for a CSV or KML file and fills the grid from it.
    void ImportClick();
    // Fill the grid from the file; false (with the message shown) on failure,
    // the rows read before it kept.
    bool ImportCSV(const QString &AFileName);
    bool ImportKML(const QString &AFileName, int AEpsg);
    void ExportCSVClick();
    void ExportKMLClick();
    void DefaultBuffersClick();
    // Bitmap moves: up (+bottom, +top), down, left (-left, -right), right.
    void MoveBitmap(double ADeltaX, double ADeltaY);

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsNodes = nullptr, *tsHandles = nullptr, *tsMaterial = nullptr, *tsLabels = nullptr,
            *tsBuffers = nullptr, *tsWindow = nullptr, *tsTitles = nullptr;
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefreshData = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QCheckBox *cbVisible = nullptr, *cbBlankingActive = nullptr;
    QDoubleSpinBox *seTopElevation = nullptr, *seBottomElevation = nullptr;
    QCheckBox *cbFenceVisible = nullptr, *cbRoundedBuffers = nullptr, *cbOutline = nullptr, *cbHideCrossing = nullptr,
              *cbSolidPolyline = nullptr, *cbSolidBuffer = nullptr;
    QCheckBox *cbTopPlotVisible = nullptr, *cbTopPlotLeftLog = nullptr, *cbTopPlotRightLog = nullptr;
    QDoubleSpinBox *seTopPlotLeftTop = nullptr, *seTopPlotLeftBottom = nullptr, *seTopPlotRightTop = nullptr,
                   *seTopPlotRightBottom = nullptr;
    // Nodes
    TqmStringGrid *sgNodes = nullptr;
    QLabel *lProfileLength = nullptr;
    QPushButton *bAdd = nullptr, *bInsert = nullptr, *bDelete = nullptr, *bImport = nullptr, *bExportCSV = nullptr,
                *bExportKML = nullptr, *bReverse = nullptr;
    // Handles
    QCheckBox *cbEnableHandles = nullptr;
    QLabel *lHandleSize = nullptr;
    QDoubleSpinBox *seHandleSize = nullptr;
    // Material
    TfrKalvoraDataset *frDatasetGraphic = nullptr;
    QLabel *lAlpha = nullptr, *pColor = nullptr;
    QDoubleSpinBox *seAlpha = nullptr;
    QPushButton *bColor = nullptr, *bMaterial = nullptr;
    QDoubleSpinBox *seBitmapTop = nullptr, *seBitmapLeft = nullptr, *seBitmapRigth = nullptr, *seBitmapBottom = nullptr,
                   *seBitmapMove = nullptr;
    QPushButton *bBitmapUp = nullptr, *bBitmapDown = nullptr, *bBitmapLeft = nullptr, *bBitmapRight = nullptr;
    QCheckBox *cbBitmapAuto = nullptr;
    TColor PanelColor() const { return FColor; }
    void SetPanelColor(TColor AColor);
    // Labels
    TfrKalvoraLabelTop *frFenceLabels = nullptr;
    // Buffers
    TqmStringGrid *sgBuffers = nullptr;
    QDoubleSpinBox *seDefaultBuffer = nullptr;
    QPushButton *bDefaultBuffer = nullptr;
    // Window
    QCheckBox *cbWinVisible = nullptr, *cbWinScaleFixed = nullptr;
    QLabel *lWinScaleValue = nullptr, *lWinScalePPU = nullptr;
    QDoubleSpinBox *seWinScaleValue = nullptr, *seWinScalePPU = nullptr;
    QCheckBox *cbWinShowNodes = nullptr, *cbWinShowCrossPro = nullptr, *cbWinShowScale = nullptr,
              *cbChartGridBottom = nullptr, *cbChartGridLeft = nullptr, *cbWinShowCrossReg = nullptr,
              *cbWinCameraBitmap = nullptr;
    QDoubleSpinBox *seWinOffset = nullptr, *seWinSlide = nullptr, *seWinRotate = nullptr, *seWinElevate = nullptr,
                   *seWinExpandHoriz = nullptr, *seWinExpandVert = nullptr;
    QCheckBox *cbOrthoVisible = nullptr, *cbOrthoFixedBuffer = nullptr;
    QLabel *lOrthoBufferFixed = nullptr;
    QDoubleSpinBox *seOrthoBufferFixed = nullptr;
    // Axes and titles
    QPushButton *bTitleFont = nullptr, *bAxisFont = nullptr;
    QLineEdit *eTopTitle = nullptr, *eLeftTitle = nullptr, *eBottomTitle = nullptr, *eTopPlotLeftTitle = nullptr,
              *eTopPlotRightTitle = nullptr;
    QCheckBox *cbAxeEasting = nullptr, *cbAxeNorthing = nullptr, *chLeftTitle = nullptr, *chBottomTitle = nullptr,
              *cbTopPlotLeftTitle = nullptr, *cbTopPlotRightTitle = nullptr;
    // The fonts the dialog writes with the other values.
    QFont TitleFont() const { return FTitleFont; }
    void SetTitleFont(const QFont &AFont) { FTitleFont = AFont; }
    QFont AxisFont() const { return FAxisFont; }
    void SetAxisFont(const QFont &AFont) { FAxisFont = AFont; }

protected:
    // A click on the colour panel chooses the colour.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildControls();
    void EnableControls();
    void NumberNodeRows();
    void FillNodeRows(const std::vector<std::pair<double, double>> &ARows, int ADecimals);
    void InitControlsBuffers();
    void SetNodeCell(int ACol, int ARow, double AValue, int ADecimals);
    bool ReadNodeCell(int ACol, int ARow, double &AValue) const;
    bool ReadBufferCell(int ARow, double &AValue) const;
    void ShowError(QWidget *APage, const QString &AText);
    void ColorClick();
    void MaterialClick();
    void FontClick(bool ATitle);
    void BufferCellChanged(int ARow, int ACol);

    TekKvFenceProfile *FKvFenceProfile = nullptr;
    // Lives exactly as long as the profile.
    QPointer<QObject> FProfileGuard;
    bool FUpdateBlanking = false;
    bool FBitmapChanged = false;
    bool FFilling = false;
    TColor FColor = 0;
    QFont FTitleFont;
    QFont FAxisFont;
};

// Makes profiles open this dialog as their property dialog (the editor
// registry, key "TekKvFenceProfile").
void InstallFenceProfileEditor();
