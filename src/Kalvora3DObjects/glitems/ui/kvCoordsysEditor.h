#pragma once
// "Coordinate System Tool": the settings dialog of a coordinate-axes object:
// name, visibility, origin, handle, the three axes and the three grids. It
// stays open while the user drags the handle and then shows the new origin.
#include "kvColor.h"
#include "kvCoordsys.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TfKvCoordsysEditor : public QDialog, public IekKvCoordsysEditor
{
public:
    explicit TfKvCoordsysEditor(QWidget *AOwner = nullptr);
    ~TfKvCoordsysEditor() override;

    TekKvCoordsys *KvCoordsys() const { return FKvCoordsys; }
    void SetKvCoordsys(TekKvCoordsys *AValue);

    void InitControls();
    void InitControlsPosition() override;
    // False (with a message, on the axis's page) when an axis minimum is above its maximum.
    bool ValidateControls();
    void ReadControls();
    bool Apply();
    void OKClick();
    void SceneExtentLowerLeft();

    struct TAxisControls
    {
        QWidget *Page = nullptr;
        QCheckBox *cbVisible = nullptr;
        QDoubleSpinBox *seMinimum = nullptr, *seMaximum = nullptr, *seRadius = nullptr;
        QDoubleSpinBox *seHeadHeight = nullptr, *seHeadRadius = nullptr;
        QSpinBox *seSlices = nullptr;
        QFrame *pColor = nullptr;
    };
    struct TGridControls
    {
        QCheckBox *cbVisible = nullptr;
        QDoubleSpinBox *seSpacing1 = nullptr, *seSpacing2 = nullptr;
        QFrame *pColor = nullptr;
    };

    QTabWidget *pcMain = nullptr, *pcAxes = nullptr, *pcGrids = nullptr;
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seEasting = nullptr, *seNorthing = nullptr, *seElevation = nullptr;
    QPushButton *bSceneExtentLowerLeft = nullptr;
    QCheckBox *cbHandleVisible = nullptr;
    QDoubleSpinBox *seHandleRadius = nullptr;
    std::array<TAxisControls, 3> Axes;  // X, Y, Z
    std::array<TGridControls, 3> Grids; // XY, XZ, YZ
    QPushButton *bApply = nullptr, *bClose = nullptr, *bOK = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void SelectColor(QFrame *APanel);
    TekCordsysAxis *AxisAt(int AIndex) const;
    TekCordsysGrid *GridAt(int AIndex) const;

    TekKvCoordsys *FKvCoordsys = nullptr;
};
