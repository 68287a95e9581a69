#pragma once
// The dialogs of the digitizing tools: "Create Object From Digitized Points"
// and the tools' settings dialog, and the routines that make objects from
// point lists.
#include "kvObjectInterfaces.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TqmCoords;
class TekKvObject;
class TekKvToolDigitizer;
class TekKvMovement;
class QFrame;

// The name with its trailing digits counted up ("P007" gives "P8"), or the
// name and "1" when it ends in no digit; empty stays empty.
QString GetUniqueNameNumeric(const QString &ACurrentName);
// A free name among objects of the kind's class name, starting from the name
// (the stored default name when empty).
QString GetUniqueNameOfClass(const QString &AClassName, const QString &ADefaultValueName, const QString &ADefaultName,
                             const QString &ACurrentName);
QString GetUniqueNameProfile(const QString &ACurrentName);
QString GetUniqueNameRegion(const QString &ACurrentName);
QString GetUniqueNameMovement(const QString &ACurrentName);
// Automatic vertical range of a point list: highest + 100, lowest - 100.
void GetMidtElevation(bool AFixed, double AFixedTop, double AFixedBottom, const TqmCoords &ACoords, double &ATop,
                      double &ABottom, double &AMidt);
// A movement path with one waypoint (speed 500) per point, handles shown,
// appended to the root "Objects".
TekKvMovement *CreateMovementPath(const QString &ADisplayName, const TqmCoords &ACoords);

// Why objects of the class cannot be made from digitized points in this
// program; empty when they can.
QString DigitizedObjectUnavailableReason(const QString &AClassName);
// A pseudo well at the first point (a clone of the default pseudo well when
// the program has one); nil without points. EClassNotRegistered when pseudo
// wells are not part of the program.
TekKvObject *CreatePseudoWell(const QString &ADisplayName, const TqmCoords &ACoords);
// A red vertical cylinder at the first point, 100 high; nil without points.
// EClassNotRegistered when cylinders are not part of the program.
TekKvObject *CreateCylinderZ(const QString &ADisplayName, const TqmCoords &ACoords);

class TfKalvoraToolsDigitizerCreate : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolsDigitizerCreate(QWidget *AParent = nullptr);
    ~TfKalvoraToolsDigitizerCreate() override;

    // Preselects profile, region or movement path with its default name.
    void InitDefault(TekKvObjectType AObjectType);
    std::vector<const TqmCoords *> CoordsList;
    bool HandlesVisible = true;
    TekKvObject *CreatedObject() const { return FCreatedObject; }
    // 0 profile, 1 region, 2 movement path.
    int ObjectTypeIndex() const;
    void SetObjectTypeIndex(int AIndex);
    // The OK button: validates, creates, closes; false when the form stays.
    bool OKClick();

    QLineEdit *leName = nullptr;
    QRadioButton *rbProfile = nullptr;
    QRadioButton *rbRegion = nullptr;
    QRadioButton *rbMovement = nullptr;
    QDoubleSpinBox *seDefaultBuffer = nullptr;
    QRadioButton *rbAuto = nullptr;
    QRadioButton *rbFixed = nullptr;
    QDoubleSpinBox *seTopElevation = nullptr;
    QDoubleSpinBox *seBottomElevation = nullptr;
    QLabel *lTopElevation = nullptr;
    QLabel *lBottomElevation = nullptr;
    QGroupBox *gbTopPlot = nullptr;
    QDoubleSpinBox *seTopPlotLeftTop = nullptr;
    QDoubleSpinBox *seTopPlotLeftBottom = nullptr;
    QDoubleSpinBox *seTopPlotRightTop = nullptr;
    QDoubleSpinBox *seTopPlotRightBottom = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ObjectTypeChanged();
    void LoadSettings();
    QButtonGroup *FTypeGroup = nullptr;
    TekKvObject *FCreatedObject = nullptr;
};

class TfToolsDigitizerEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfToolsDigitizerEditor(TekKvToolDigitizer *ATool, QWidget *AParent = nullptr);
    ~TfToolsDigitizerEditor() override;
    void Apply();
    QDoubleSpinBox *seRadius = nullptr;
    QFrame *pColor = nullptr;
    void SetSwatchColor(const QColor &AColor);
    QColor SwatchColor() const { return FColor; }

private:
    TekKvToolDigitizer *FTool;
    QColor FColor;
};

// The program's digitizer dialogs answer the digitizing tools.
void InstallDigitizerDialogs();
