#pragma once
// Small frames the theme and simulation wizards share: the name and group of
// a new object, the CSV file of a theme's result points, the relative
// uncertainty mode, and the constraints on which interpretation points a
// theme may delete. Each shows and returns settings only.
#include "kvObjectInterfaces.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The name of the object a wizard creates and its group node.
class TFrame2 : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame2(QWidget *AParent = nullptr);
    // Fills the groups (plain groups but "Layers", "Regions", "Lights") and
    // proposes the group of the object type (chosen, or typed when missing).
    void Initialize(TekKvObjectType AObjectType);
    // False, with a message, without a name.
    bool Validate();
    QString GroupName() const;
    QString ObjectName() const;
    void SetObjectName(const QString &AValue);
    void SetEnable(bool AValue);
    // The label of the name field ("Name Of New Object:" unless a wizard
    // names it after what it makes).
    void SetNameLabel(const QString &AText);

    QComboBox *cbGroup = nullptr;
    QLineEdit *eName = nullptr;
    QLabel *lName = nullptr;

private:
    TekKvObjectType FObjectType = TekKvObjectType::otObject;
};

// The CSV file a theme writes its result points to.
class TfrmThemesPointOutputFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmThemesPointOutputFrameView(QWidget *AParent = nullptr);
    QString FileCSV() const;

    QLineEdit *eFile = nullptr;
    QPushButton *bFile = nullptr;
};

// Calculated or fixed relative uncertainty, and the limit above which points are skipped.
class TfrmThemesInputModelsFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmThemesInputModelsFrameView(QWidget *AParent = nullptr);
    // The group's caption and the two choices' captions (calculated, fixed).
    void SetCaptions(const QString &AGroup, const QString &ACalc, const QString &ANoCalc);
    void SetRegValues(bool ACalcMode, bool AUseFilter, double AFilterLimit);
    void GetRegValues(bool &ACalcMode, bool &AUseFilter, double &AFilterLimit) const;
    bool IsSTDCalcMode() const;
    // The limit, or 1.7e308 without the filter.
    double STDValueFilter() const;

    QGroupBox *gbCalculation = nullptr;
    QRadioButton *rbCalc = nullptr;
    QRadioButton *rbNoCalc = nullptr;
    QCheckBox *cbFilter = nullptr;
    QDoubleSpinBox *seFilter = nullptr;

private:
    void UpdateEnabled();
};

// Which interpretation points a theme may delete: within a profile's buffer
// and inside or outside a region.
class TfrmThemesDeletePointsFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmThemesDeletePointsFrameView(QWidget *AParent = nullptr);
    void InitControls(const QStringList &AProfiles, const QStringList &ARegions, const QStringList &AGrids);
    bool Validate() const { return true; }
    // Empty when its box is not checked.
    QString ProfileCons() const;
    QString RegionCons() const;
    bool DeleteInsideRegion() const;

    QCheckBox *cbProfile = nullptr;
    QComboBox *cbProfiles = nullptr;
    QCheckBox *cbRegion = nullptr;
    QComboBox *cbRegions = nullptr;
    QRadioButton *rbInside = nullptr;
    QRadioButton *rbOutside = nullptr;

private:
    void UpdateEnabled();
};
