#pragma once
// The portal's retry login dialog: asked by the portal client when the
// server refuses a login.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
struct TPortalLoginPrompt;

class TFrmPortalLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPortalLogin(QWidget *AParent = nullptr);
    ~TFrmPortalLogin() override;

    void InitControls(const QString &AUser, const QString &APortalName);
    void ReadControls(QString &AUser, QString &APassword) const;
    bool SavePassword() const;

    QLabel *lPortal = nullptr;
    QLineEdit *eEmail = nullptr;
    QLineEdit *ePassword = nullptr;
    QCheckBox *chSavePwdReg = nullptr;

private:
    void bOKClick();
};

// Shows the dialog for the prompt; True with the entered user and password.
bool ShowPortalLogin(TPortalLoginPrompt &APrompt);
// Installs the dialog as the portal client's retry login.
void InstallPortalLoginUi();
