#pragma once
// "Vertical Cylinder" and "Pseudo Well": the property forms of a vertical
// cylinder and of a pseudo well. Both edit the name, visibility, position,
// Z range, radii, slices and material; the pseudo-well form also edits the
// handle and the chart's column width and chooses which 3D grids and surfaces
// the chart shows. The object changes only on "Apply" or "OK" (and the
// pseudo-well form keeps its choices when it closes).
#include "kvColor.h"
#include "kvPseudoWell.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TekKvCylinderZ;

class TfKvCylinderZEditor : public QDialog
{
public:
    explicit TfKvCylinderZEditor(QWidget *AOwner = nullptr);
    ~TfKvCylinderZEditor() override;

    TekKvCylinderZ *KvCylinderZ() const { return FCylinder; }
    // Keeps the object and fills the controls.
    void SetKvCylinderZ(TekKvCylinderZ *AValue);

    virtual void InitControls();
    // False (with a message) when "Max Z:" is below "Min Z:".
    bool ValidateControls();
    virtual void ApplyControls();
    // "Apply": the controls into the object when they are valid.
    virtual bool Apply();
    virtual void OKClick();
    // "Color..." and a click on the colour panel.
    void ColorClick();
    void MaterialClick();
    TColor PanelColor() const { return FPanelColor; }
    void SetPanelColor(TColor AValue);

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsMaterial = nullptr;
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seX = nullptr, *seY = nullptr;
    QDoubleSpinBox *seMinZ = nullptr, *seMaxZ = nullptr;
    QDoubleSpinBox *seTopRadius = nullptr, *seBottomRadius = nullptr;
    QSpinBox *seSlices = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bColor = nullptr;
    QLabel *lOpacity = nullptr;
    QDoubleSpinBox *seOpacity = nullptr;
    QPushButton *bMaterial = nullptr;
    QPushButton *bApply = nullptr, *bClose = nullptr, *bOK = nullptr;
    QVBoxLayout *ButtonsRow = nullptr;

protected:
    void Changed();

    TekKvCylinderZ *FCylinder = nullptr;
    TColor FPanelColor = 0;
};

class TfKvPseudoWellEditor : public TfKvCylinderZEditor, public IekKvPseudoWellEditor
{
public:
    explicit TfKvPseudoWellEditor(QWidget *AOwner = nullptr);
    ~TfKvPseudoWellEditor() override;

    TekKvPseudoWell *KvPseudoWell() const { return FWell; }
    void SetKvPseudoWell(TekKvPseudoWell *AValue);

    void InitControls() override;
    void ApplyControls() override;
    bool Apply() override;
    void OKClick() override;
    // The well's UID and check lists := the form's offered objects and checks.
    void StoreChecks();
    // "Show/Update Chart": "Apply", then the chart.
    void ShowChartClick();
    void SaveDefaultClick();
    void ShowLegend3DGridClick(int AIndex);

    // UIDs of the offered objects and their check boxes' states (rebuilt by
    // InitControls). Only the UIDs are kept: an object may go while the form is open.
    const QStringList &Grids3DUID() const { return FGrids3DUID; }
    const QStringList &Grids2DUID() const { return FGrids2DUID; }
    const QStringList &SLayersUID() const { return FSLayersUID; }
    std::vector<bool> Grids3DChecked, Grids2DChecked, SLayersChecked;
    std::vector<QCheckBox *> cb3DGrids, cb2DGrids, cbSLayers;
    std::vector<QPushButton *> btnShowLegend3DGrids;

    QWidget *tsHandle = nullptr, *tsData = nullptr, *tsChart = nullptr;
    QCheckBox *cbHandleVisible = nullptr;
    QDoubleSpinBox *seHandleSize = nullptr;
    QPushButton *btShowChart = nullptr;
    QTabWidget *pcData = nullptr;
    QWidget *ts3DGrids = nullptr, *ts2DGrids = nullptr, *tsSLayers = nullptr;
    QSpinBox *seBarWidth = nullptr;
    QPushButton *bSaveDefault = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void ClearOffered();

    TekKvPseudoWell *FWell = nullptr;
    QVBoxLayout *l3DGrids = nullptr, *l2DGrids = nullptr, *lSLayers = nullptr;
    std::vector<QWidget *> F3DRows;
    QStringList FGrids3DUID, FGrids2DUID, FSLayersUID;
};

// Installs the two property forms (InstallCylinderForms also installs the chart window).
void InstallCylinderEditors();
