#include "kvPortalLogin.h"

#include "kvRestResources.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog keeps its placement beside the portal's other settings.
TqmRegistry &PortalRegistry()
{
    static TqmRegistry registry(QString(TfRestResources::SettingsKey).chopped(1));
    return registry;
}

} // namespace

TFrmPortalLogin::TFrmPortalLogin(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("TFrmPortalLogin"));
    setWindowTitle(QStringLiteral("Portal Login"));
    auto *layout = new QVBoxLayout(this);
    lPortal = new QLabel(this);
    lPortal->setObjectName(QStringLiteral("lPortal"));
    layout->addWidget(lPortal);
    auto *form = new QFormLayout;
    eEmail = new QLineEdit(this);
    eEmail->setObjectName(QStringLiteral("eEmail"));
    form->addRow(QStringLiteral("User email"), eEmail);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), ePassword);
    layout->addLayout(form);
    chSavePwdReg = new QCheckBox(QStringLiteral("Save Password on This PC"), this);
    chSavePwdReg->setObjectName(QStringLiteral("chSavePwdReg"));
    layout->addWidget(chSavePwdReg);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bCancel"));
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrmPortalLogin::bOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    PortalRegistry().GetValue(this);
}

TFrmPortalLogin::~TFrmPortalLogin()
{
    PortalRegistry().SetValue(this);
}

void TFrmPortalLogin::InitControls(const QString &AUser, const QString &APortalName)
{
    lPortal->setText(QStringLiteral("Portal: ") + APortalName);
    eEmail->setText(AUser);
    ePassword->clear();
}

void TFrmPortalLogin::ReadControls(QString &AUser, QString &APassword) const
{
    AUser = eEmail->text();
    APassword = ePassword->text();
}

bool TFrmPortalLogin::SavePassword() const
{
    return chSavePwdReg->isChecked();
}

void TFrmPortalLogin::bOKClick()
{
    if (eEmail->text().isEmpty() || ePassword->text().isEmpty()) {
        AskUser(QStringLiteral("Please enter username and password."), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    accept();
}

bool ShowPortalLogin(TPortalLoginPrompt &APrompt)
{
    TFrmPortalLogin dialog(QApplication::activeWindow());
    dialog.InitControls(APrompt.User, APrompt.PortalName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ReadControls(APrompt.User, APrompt.Password);
    APrompt.SavePassword = dialog.SavePassword();
    return true;
}

void InstallPortalLoginUi()
{
    TfRestResources::SetPortalLoginUi(ShowPortalLogin);
}
