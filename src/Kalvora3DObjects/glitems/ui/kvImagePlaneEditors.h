#pragma once
// "Plane", "Horizontal Plane" and "Vertical Plane": the settings dialogs of
// the image planes. They share the name, visibility, material page with the
// picture dataset and buttons, and differ in the geometry of the "General"
// page. Nothing reaches the plane until "Apply" or "OK" (the horizontal
// plane's elevation follows its field at once).
#include "kvColor.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TfrKalvoraDataset;
class TfrKalvoraExtent;
class TekKvPlane;
class TekKvPlaneVertical;
class TekKvPlaneXY;

class TfKvPlaneEditor : public QDialog
{
public:
    enum class TPlaneKind { pkPlane, pkXY, pkVertical };
    explicit TfKvPlaneEditor(QWidget *AOwner = nullptr) : TfKvPlaneEditor(TPlaneKind::pkPlane, AOwner) {}
    ~TfKvPlaneEditor() override;

    TekKvPlane *KvPlane() const { return FKvPlane; }
    void SetKvPlane(TekKvPlane *AValue);

    void InitControls();
    bool ValidateControls();
    void ReadControls();
    bool Apply();
    void OKClick();
    void RefreshDataClick();

    QTabWidget *pcMain = nullptr;
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    // "Plane": position, rotation, size.
    QDoubleSpinBox *seX = nullptr, *seY = nullptr, *seZ = nullptr;
    QDoubleSpinBox *seRotateX = nullptr, *seRotateY = nullptr, *seRotateZ = nullptr;
    QDoubleSpinBox *seWidth = nullptr, *seHeight = nullptr;
    // "Horizontal Plane": extent and elevation.
    TfrKalvoraExtent *frExtent = nullptr;
    QDoubleSpinBox *seElevation = nullptr;
    // "Vertical Plane": begin, end, top and bottom.
    QDoubleSpinBox *seBeginX = nullptr, *seBeginY = nullptr, *seEndX = nullptr, *seEndY = nullptr;
    QDoubleSpinBox *seTop = nullptr, *seBottom = nullptr;
    // Material.
    TfrKalvoraDataset *frDataset = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bColor = nullptr, *bAdvanced = nullptr;
    QDoubleSpinBox *seOpacity = nullptr;
    QPushButton *bRefreshData = nullptr, *bApply = nullptr, *bClose = nullptr, *bOK = nullptr;

protected:
    TfKvPlaneEditor(TPlaneKind AKind, QWidget *AOwner);

private:
    void SelectColor();
    void AdvancedClick();

    TPlaneKind FKind;
    TekKvPlane *FKvPlane = nullptr;
    bool FInitializing = false;
};

class TfKvPlaneXYEditor : public TfKvPlaneEditor
{
public:
    explicit TfKvPlaneXYEditor(QWidget *AOwner = nullptr) : TfKvPlaneEditor(TPlaneKind::pkXY, AOwner) {}
    TekKvPlaneXY *KvPlaneXY() const;
};

class TfKvPlaneVerticalEditor : public TfKvPlaneEditor
{
public:
    explicit TfKvPlaneVerticalEditor(QWidget *AOwner = nullptr) : TfKvPlaneEditor(TPlaneKind::pkVertical, AOwner) {}
    TekKvPlaneVertical *KvPlaneVertical() const;
};
