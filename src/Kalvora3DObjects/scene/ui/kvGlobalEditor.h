#pragma once
// "General Settings": the per-user general settings of the program-wide object
// and its log file. The toolbox program shows only the "Grids" page.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TekKalvoraGlobal;

class TfKalvoraGlobalEditor : public QDialog
{
    Q_OBJECT
public:
    // AGlobal: the object whose settings are edited (default: the program's).
    explicit TfKalvoraGlobalEditor(TekKalvoraGlobal *AGlobal = nullptr, QWidget *parent = nullptr);
    ~TfKalvoraGlobalEditor() override;

    TekKalvoraGlobal *Global() const { return FGlobal; }

    // Fills the controls from the settings (done when the dialog is shown).
    void FillControls();
    // Writes the controls back to the settings.
    void WriteControls();
    // Enabled states that depend on check boxes.
    void UpdateControls();

    // Page indices of pcPages.
    enum Page { pgGeneral, pgLogFile, pgMouse, pgBackup, pgGrids, pgEditing, pgOnline, pgColors };

    QTabWidget *pcPages;
    // "General"
    QCheckBox *cbAutoFreezeViewers, *cbAutoUpdateFrozen, *cbStopCadencerOnDeactivate, *cbShowObjectColorInManager,
        *cbMultiThreading, *cbTrimBeforeSave, *cbAutoExpandNode, *cbSelectOnProfCllick, *cbSelectOn3DClick,
        *cbEnableRestore;
    // "Log File"
    QCheckBox *cbLogFileActive;
    QLineEdit *eLogFile;
    QPushButton *bLogFileBrowse;
    // "Mouse"
    QDoubleSpinBox *seMouse3DSize, *seMouse3DWidth;
    QSpinBox *seMouseMapSize, *seMouseMapWidth, *seMouseProSize, *seMouseProWidth;
    // "Backup"
    QCheckBox *cbBackupDelete;
    QLabel *lBackupKeep;
    QSpinBox *seBackupKeep;
    // "Grids"
    QRadioButton *rbGridsSingle, *rbGridsDouble;
    // "Editing"
    QCheckBox *cbEditAutoAddToMap, *cbEditActionsMain, *cbEditActionsProfile, *cbEditActionsMap, *chOpenAttributes;
    // "Online"
    QSpinBox *seOnlineTimeout, *seOnlineTimeoutNb, *sePortalTimeOut;
    // "Colors and Symbols"
    QLineEdit *edColorDir, *edSymbolDir;
    QPushButton *bColorDirBrowse, *bSymbolDirBrowse;

    QPushButton *bOK, *bClose;

public slots:
    // Checks the folders, writes back and closes with Accepted; stays open
    // after a failed check.
    void bOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isToolbox() const;

    TekKalvoraGlobal *FGlobal = nullptr;
    QString FOldLogFileName;
    bool FOldLogFileEnabled = false;
    bool FFilled = false;
};

// Makes this dialog the program's general settings editor (the program-wide
// object's ShowEditor then shows it modally).
void RegisterGeneralSettingsEditor();
