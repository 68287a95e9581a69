#pragma once
// "Segy Profile": the property form of a SEG-Y profile. It edits the name,
// visibility, blanking and solid-layer flags, where the section stands
// (typed, or from the receiver group elevations), the SEG-Y dataset, the
// simplification of the trace positions into nodes and their export, the
// wall's opacity and material, the plot's resolution and colours, the node
// labels, the buffers and the profile window. The profile changes only on
// "OK", "Apply", "Refresh Data..." or the colour-scale editor's Apply.
#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TekKvFenceProfileSegy;
class TfrKalvoraDataset;
class TfrKalvoraLabelTop;
class TqmColorBar;
class TqmCoords;
class TqmStringGrid;

class TfKvFenceProfileSegyEditor : public QDialog
{
public:
    explicit TfKvFenceProfileSegyEditor(QWidget *AOwner = nullptr);
    ~TfKvFenceProfileSegyEditor() override;

    TekKvFenceProfileSegy *KvFenceProfileSegy() const { return FProfile; }
    // Keeps the profile and fills the controls from it.
    void SetKvFenceProfileSegy(TekKvFenceProfileSegy *AProfile);

    void InitControls();
    void InitControlsNodes(const TqmCoords &ACoords);
    void InitControlsBuffers();
    void ReadControls(bool AAskBitmapRefresh);
    void ReadControlsBuffers();
    void UpdateBlanking();
    bool ValidateInput(bool ACheckNodes);
    // The buttons' work: OK (Apply, then close), Apply, Refresh Data...
    bool Apply();
    void OK();
    void RefreshData();
    void CalculateNodes();
    void ColorScaleClick();
    void MaterialClick();
    void SetAllBuffersToDefault();
    void UpdateEnabled();

    // The node list the Nodes page shows until it is applied.
    const TqmCoords &TempNodes() const { return *FTempNodes; }
    bool BitmapChanged() const { return FBitmapChanged; }
    bool FenceNodesChanged() const { return FFenceNodesChanged; }
    bool PrecisionChanged() const { return FPrecisionChanged; }
    bool UpdateBlankingPending() const { return FUpdateBlanking; }
    // The stored resolution an entry of the list stands for.
    static int ResolutionOfEntry(int AIndex);
    // The entry that shows a stored resolution: the first not below it.
    static int EntryOfResolution(int AResolution);

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsNodes = nullptr, *tsMaterial = nullptr, *tsLabels = nullptr,
            *tsBuffers = nullptr, *tsWindow = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QCheckBox *cbVisible = nullptr, *cbBlankingActive = nullptr, *cbRoundedBuffers = nullptr, *cbOutline = nullptr,
              *cbHideCrossing = nullptr, *cbSolidPolyline = nullptr, *cbSolidBuffer = nullptr;
    QGroupBox *gbFence = nullptr;
    QRadioButton *rbManualPosition = nullptr, *rbUSeFileElevation = nullptr;
    QDoubleSpinBox *seTopElevation = nullptr, *seBottomElevation = nullptr, *seBandThickness = nullptr;
    // Data
    TfrKalvoraDataset *frDatasetSegy = nullptr;
    // Nodes
    TqmStringGrid *sgNodes = nullptr;
    QLabel *lLengthText = nullptr, *lLengthValue = nullptr;
    QPushButton *bExport = nullptr, *bExportKML = nullptr;
    QGroupBox *gbNodesSimplify = nullptr;
    QSpinBox *seNodesSimplifyPrecision = nullptr;
    QPushButton *bNodesSimplifyUpdate = nullptr;
    // Material
    QDoubleSpinBox *seMaterialAlpha = nullptr;
    QLabel *lMaterialAlpha = nullptr;
    QPushButton *bMaterial = nullptr;
    QComboBox *cboBitmapResolution = nullptr;
    QCheckBox *cbColorActive = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;
    QGroupBox *gbWigglePlot = nullptr;
    QCheckBox *cbWiggleActive = nullptr;
    // Labels
    TfrKalvoraLabelTop *frFenceLabels = nullptr;
    // Buffers
    TqmStringGrid *sgBuffers = nullptr;
    QDoubleSpinBox *seDefaultBuffer = nullptr;
    QPushButton *bDefaultBuffer = nullptr;
    // Window
    QCheckBox *cbWinVisible = nullptr, *cbWinScaleFixed = nullptr;
    QDoubleSpinBox *seWinScaleValue = nullptr, *seWinScalePPU = nullptr;
    QLabel *lWinScaleValue = nullptr, *lWinScalePPU = nullptr;
    QCheckBox *cbWinShowNodes = nullptr, *cbWinShowCrossPro = nullptr, *cbWinShowScale = nullptr,
              *cbChartGridBottom = nullptr, *cbChartGridLeft = nullptr, *cbWinShowCrossReg = nullptr;
    QCheckBox *cbOrthoFixedBuffer = nullptr;
    QDoubleSpinBox *seOrthoBufferFixed = nullptr;
    QLabel *lOrthoBufferFixed = nullptr;
    // Buttons
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefreshData = nullptr;

private:
    void BuildControls();
    void ChangedInManager();
    void BitmapChange();

    TekKvFenceProfileSegy *FProfile = nullptr;
    std::unique_ptr<TqmCoords> FTempNodes;
    bool FInitializing = false;
    bool FUpdateBlanking = false;
    bool FBitmapChanged = false;
    bool FFenceNodesChanged = false;
    bool FPrecisionChanged = false;
    int FResolutionEntryShown = -1;
};
