#pragma once
// Dialog that edits a list of named axis units (minimum, maximum, number
// format, logarithmic flag) in place.
#include "kvErrors.h"
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TqmAxisSettings;
class TqmAxisSettingsList;
class TqmRegistry;

// A number format text that cannot be applied.
class EFormatFloatError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// A number through a picture format: "0" digit, "#" optional digit, "."
// decimal point, "," thousands grouping, "E+0"/"E-0" exponent, quoted or
// other characters as they are, up to three sections "pos;neg;zero".
// Raises EFormatFloatError for an unterminated quote.
QString FormatFloat(const QString &AFormat, double AValue, QChar ADecimalSeparator);

class TfAxisSettingsEditor : public QDialog
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;

    explicit TfAxisSettingsEditor(QWidget *AOwner = nullptr);
    ~TfAxisSettingsEditor() override;

    TqmAxisSettingsList *AxisSettingsList() const { return FAxisSettingsList; }
    void SetAxisSettingsList(TqmAxisSettingsList *AValue) { FAxisSettingsList = AValue; }
    void SetOnApply(TNotifyEvent AValue) { FOnApply = std::move(AValue); }
    TqmAxisSettings *CurrentSettings() const { return FAxisSettings; }
    QString SettingsKey() const;

    QGroupBox *GroupBox1 = nullptr;
    QListWidget *lbAxisNames = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bDelete = nullptr;
    QGroupBox *gbSettings = nullptr;
    QLabel *lMinimum = nullptr;
    QLineEdit *eMinimum = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *eMaximum = nullptr;
    QLabel *lValuesFormat = nullptr;
    QLineEdit *eValuesFormat = nullptr;
    QCheckBox *cbLogarithmic = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;

    void FillList();
    void lbAxisNamesClick();
    bool ValidateSettings();
    void CommitSettings();
    void ShowSettings();
    void UpdateDeleteButton();
    // Asks for the name through AskName (an input box unless replaced).
    void bAddClick();
    void bDeleteClick();
    void bOKClick();
    void bApplyClick();
    void bCloseClick();

    // Replaces the input box of "Add" (tests): returns false on Cancel.
    using TAskName = std::function<bool(QString &name)>;
    void SetAskName(TAskName AValue) { FAskName = std::move(AValue); }

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TqmAxisSettings *selectedSettings() const;

    std::unique_ptr<TqmRegistry> FRegistry;
    TqmAxisSettingsList *FAxisSettingsList = nullptr;
    TqmAxisSettings *FAxisSettings = nullptr;
    bool FInitializing = false;
    TNotifyEvent FOnApply;
    TAskName FAskName;
};
