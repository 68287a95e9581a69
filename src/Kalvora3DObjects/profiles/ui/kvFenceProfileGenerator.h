#pragma once
// The profile generator ("Profile Generator"): straight, parallel, evenly
// spaced two-node profiles over a rectangular area in one of four directions,
// in a new group of the object tree, optionally added to maps as a layer.
#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TekKvFenceProfile;
class TekKvObject;
class TfrKalvoraExtent;

class TfKvFenceProfileGenerator : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvFenceProfileGenerator(QWidget *AParent = nullptr);
    // Stores the placement, spacing, elevations and orientation per user.
    ~TfKvFenceProfileGenerator() override;

    TekKvObject *ParentObject() const { return FParentObject; }
    void SetParentObject(TekKvObject *AValue) { FParentObject = AValue; }
    // Lists the maps of the scene (checked) and the scene's extent.
    void InitControls();
    bool ValidateInput();
    // Validation, then the group; the dialog stays open. The group made, or
    // nullptr.
    TekKvObject *GenerateClick();
    // 0 "West-East", 1 "East-West", 2 "South-North", 3 "North-South".
    int Orientation() const;
    void SetOrientation(int AIndex);

    TfrKalvoraExtent *frExtent = nullptr;
    QDoubleSpinBox *seSpacing = nullptr, *seTop = nullptr, *seBottom = nullptr;
    QListWidget *clbMaps = nullptr;
    QRadioButton *rbOrientation[4] = {};
    QLineEdit *leGroupName = nullptr;
    QPushButton *bGenerate = nullptr, *bClose = nullptr;

private:
    TekKvFenceProfile *AddProfile(TekKvObject *AGroup, int AIndex, double AX1, double AY1, double AX2, double AY2,
                                  TekKvFenceProfile *AFirst);
    TekKvObject *FParentObject = nullptr;
};
