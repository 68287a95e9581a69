#pragma once
// The dialogs of point editing that change many points at once: "Import XYZ
// Points" (rows of a delimited text file become new points) and "Change
// Point Properties" (one property set for every point, or those in a
// profile's buffer zone and/or a region).
#include "kvXYZPoints.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfKvXYZPointsImport : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvXYZPointsImport(QWidget *AParent = nullptr);
    void SetKvXYZPoints(TekKvXYZPoints *AValue) { FKvXYZPoints = AValue; }
    void SetFileName(const QString &AFileName);
    QComboBox *XBox() const { return cbX; }
    QComboBox *YBox() const { return cbY; }
    QComboBox *ZBox() const { return cbZ; }
    QComboBox *ZSTDBox() const { return cbZSTD; }
    QLineEdit *DelimiterBox() const { return edDelimiter; }
    QLineEdit *DecimalBox() const { return edDecimal; }
    // "Import": true when the points were added (the dialog then closes).
    bool Import();

private:
    void UpdateColumns();
    TekKvXYZPoints *FKvXYZPoints = nullptr;
    QLineEdit *edFile = nullptr, *edDelimiter = nullptr, *edDecimal = nullptr;
    QComboBox *cbX = nullptr, *cbY = nullptr, *cbZ = nullptr, *cbZSTD = nullptr;
};

class TfrmKvXYZPointsValueChangeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKvXYZPointsValueChangeForm(TekKvXYZPoints *AOwner, QWidget *AParent = nullptr);
    ~TfrmKvXYZPointsValueChangeForm() override;
    void GetSettings(TekXYZMultiProps &AProps) const;
    QComboBox *PropertyBox() const { return cbProperty; }
    QDoubleSpinBox *NumberBox() const { return seNumber; }
    QLineEdit *TextBox() const { return edText; }
    QCheckBox *ProfileCheck() const { return ckProfile; }
    QCheckBox *RegionCheck() const { return ckRegion; }
    QComboBox *ProfileBox() const { return cbProfile; }
    QComboBox *RegionBox() const { return cbRegion; }

private:
    void EnableControls();
    QComboBox *cbProperty = nullptr, *cbProfile = nullptr, *cbRegion = nullptr;
    QDoubleSpinBox *seNumber = nullptr;
    QLineEdit *edText = nullptr;
    QCheckBox *ckProfile = nullptr, *ckRegion = nullptr;
};

// "XYZ Points Editing Settings": fast insertion, the smallest distance to
// selected points, the layer-symbol type and the colour of selected points.
class TfKvXYZPointsEditingSettingsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvXYZPointsEditingSettingsEditor(QWidget *AParent = nullptr);
    ~TfKvXYZPointsEditingSettingsEditor() override;
    void SetXYZEditSettings(TekXYZEditSettings *AValue);
    // "Apply": stores the controls.
    void Apply();
    QCheckBox *FastProfileBox() const { return ckFastProfile; }
    QDoubleSpinBox *MinDistanceBox() const { return seMinDistance; }
    void SetSwatchColor(TColor AColor);

private:
    TekXYZEditSettings *FXYZEditSettings = nullptr;
    QCheckBox *ckFastProfile = nullptr, *ckFastMap = nullptr, *ckFast3D = nullptr, *ckLayerSymbol = nullptr;
    QDoubleSpinBox *seMinDistance = nullptr;
    QPushButton *btColor = nullptr;
    TColor FColor = clAqua;
};

// "Select XYZ Points": edits the select settings and selects by them.
class TfKvXYZPointsEditorSelect : public QDialog
{
    Q_OBJECT
public:
    TfKvXYZPointsEditorSelect(const QStringList &ARegionList, QWidget *AParent = nullptr);
    ~TfKvXYZPointsEditorSelect() override;
    void SetKvXYZPoints(TekKvXYZPoints *AValue);
    // "Select": stores the controls and selects (the dialog stays open).
    void Select();
    QCheckBox *Check(const QString &AName) const;
    QDoubleSpinBox *Number(const QString &AName) const;
    QComboBox *RegionBox() const { return cbRegion; }

private:
    void EnableControls();
    TekKvXYZPoints *FKvXYZPoints = nullptr;
    std::map<QString, QCheckBox *> FChecks;
    std::map<QString, QDoubleSpinBox *> FNumbers;
    QLineEdit *edRemark = nullptr, *edImport = nullptr;
    QRadioButton *rbAccepted = nullptr, *rbNotAccepted = nullptr, *rbSnapped = nullptr, *rbNotSnapped = nullptr;
    QComboBox *cbRegion = nullptr;
};

// "Select XYZ Point Data": which value of the points a caller takes (the
// elevation, the colour value, a scale value or the point value). The
// choices whose field is "(none)" are disabled.
class TfKvXYZPointsGetPointDataEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvXYZPointsGetPointDataEditor(QWidget *AParent = nullptr);
    ~TfKvXYZPointsGetPointDataEditor() override;
    void SetKvXYZPoints(TekKvXYZPoints *AValue) { FKvXYZPoints = AValue; }
    // The previous choice as text ("ValueMode=<mode>;ValueName=<name>").
    QString PointDataInfo() const { return FPointDataInfo; }
    void SetPointDataInfo(const QString &AValue) { FPointDataInfo = AValue; }
    // 1 elevation, 2 colour value, 3 to 5 scale X, Y, Z, 6 point value; 0 none.
    int ValueMode() const { return FValueMode; }
    // Radio 1..6 in the order of the value modes.
    QRadioButton *Radio(int AMode) const { return FRadios[size_t(AMode - 1)]; }
    // Fills the radios from the set and the previous choice.
    void Prepare();
    // "OK": takes the chosen radio and closes.
    void Confirm();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TekKvXYZPoints *FKvXYZPoints = nullptr;
    QString FPointDataInfo;
    int FValueMode = 0;
    QRadioButton *FRadios[6] = {};
    QLabel *FNames[6] = {};
};
