#pragma once
// The dialogs of point editing that change many points at once: "Import XYZ
// Points" (rows of a delimited text file become new points) and "Change
// Point Properties" (one property set for every point, or those in a
// profile's buffer zone and/or a region).
#include "kvXYZPoints.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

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
    void GetSettings(TekXYZMultiProps &AProps) const;
    QComboBox *PropertyBox() const { return cbProperty; }
    QDoubleSpinBox *NumberBox() const { return seNumber; }
    QLineEdit *TextBox() const { return edText; }
    QCheckBox *ProfileCheck() const { return ckProfile; }
    QCheckBox *RegionCheck() const { return ckRegion; }
    QComboBox *RegionBox() const { return cbRegion; }

private:
    void EnableControls();
    QComboBox *cbProperty = nullptr, *cbProfile = nullptr, *cbRegion = nullptr;
    QDoubleSpinBox *seNumber = nullptr;
    QLineEdit *edText = nullptr;
    QCheckBox *ckProfile = nullptr, *ckRegion = nullptr;
};
