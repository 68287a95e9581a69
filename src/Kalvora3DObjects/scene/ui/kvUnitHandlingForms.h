#pragma once
// The unit frame (New Project wizard, "Project Unit Settings" dialog), the
// add-unit form and the "Project Unit Settings" dialog.
#include "kvUnitHandling.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The event by which the add-unit form adds a unit.
using TOnExecuteAddUnit =
    std::function<void(TekKvUnitType AUnitType, const QString &AName, const QString &ALabel, double AFactor)>;

class TfrKalvoraUnitFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TfrKalvoraUnitFrame(QWidget *parent = nullptr);

    TekKvUnitHandling *UnitHandling() const { return FUnitHandling; }
    // Binds the unit settings and fills the lists (selections kept by name).
    void SetUnitHandling(TekKvUnitHandling *value);
    TOnExecuteAddUnit OnExecuteAddUnit;

    // Writes the frame's factors, labels and names into the unit settings.
    bool ValidateAndSave();
    // Shows the existing units read-only.
    void InitWithExisting();

    // Controls, by the names the frame gives them.
    QComboBox *cbXY, *cbZ, *cbLength, *cbArea, *cbVolume, *cbRadius;
    QDoubleSpinBox *seXY, *seZ, *seLength, *seArea, *seVolume, *seRadius;
    QLineEdit *eXYText, *eZText, *eLengthText, *eAreaText, *eVolText, *eRadiusText;
    QPushButton *bAddUnits;

public slots:
    void AddUserDefinedUnits();

private:
    void fillLists();
    void unitTextChanged(QComboBox *list, TekKvUnitType type, QDoubleSpinBox *factor, QLineEdit *label);

    TekKvUnitHandling *FUnitHandling = nullptr;
};

class TfrKalvoraAddUnitForm : public QDialog
{
    Q_OBJECT
public:
    TfrKalvoraAddUnitForm(QWidget *AOwner, TOnExecuteAddUnit AOnExecuteAddUnit);
    ~TfrKalvoraAddUnitForm() override;

    QRadioButton *rbLength, *rbArea, *rbVolume;
    QLineEdit *eName, *eLabel;
    QDoubleSpinBox *seFactor;
    QPushButton *bAdd, *bAddAndClose, *bClose;

public slots:
    // False when the unit could not be added (the user was told).
    bool Add();
    void AddAndClose();

private:
    TOnExecuteAddUnit FOnExecuteAddUnit;
};

// "Project Unit Settings": the project's units, read-only.
class TekKalvoraUnitForm : public QDialog
{
    Q_OBJECT
public:
    explicit TekKalvoraUnitForm(QWidget *parent = nullptr);
    ~TekKalvoraUnitForm() override;

    TfrKalvoraUnitFrame *Frame() const { return FFrame; }

private:
    TfrKalvoraUnitFrame *FFrame;
};
