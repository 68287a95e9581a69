/*
 * Builds the portal page, fills it from the cloud data service and the saved settings, and checks
 * the entries when the user goes on. Initialize loads the two id lists, FPortalList and
 * FPortalIsPublicList, and ends by calling cbPortalChange. The other methods find the portal
 * through the combo box's index, which works while FPortalList and the combo items have the same
 * order. cbPortalChange switches the login boxes on or off, and ValidateAndLogin reads that
 * enabled state to decide which boxes must be filled.
 */
#include "kvPortalLoginFrame.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvNbClient.h"
#include "kvNbUtils.h"
#include "kvRestResources.h"
#include "kvSettings.h"
#include "kvSourcePassword.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString LoginFrameProgramRoot = QStringLiteral("Software\\Ekor\\Kalvora3D");
// The cloud service's account for reading its lists without a user.
const QString LoginFramePublicCloudUser = QStringLiteral("KvPublic");

QString LoginFrameCredentialKey()
{
    return TfRestResources::SettingsKey + QStringLiteral("Misc");
}

void LoginFrameInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

} // namespace

TekKvPortalLoginFrame::TekKvPortalLoginFrame(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("TekKvPortalLoginFrame"));
    auto *top = new QVBoxLayout(this);
    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout(Panel1);
    lPortal = new QLabel(QStringLiteral("Portal"), Panel1);
    cbPortal = new QComboBox(Panel1);
    cbPortal->setObjectName(QStringLiteral("cbPortal"));
    cbPortal->setEditable(true);
    lName = new QLabel(QStringLiteral("User email"), Panel1);
    eEmail = new QLineEdit(Panel1);
    eEmail->setObjectName(QStringLiteral("eEmail"));
    lPassword = new QLabel(QStringLiteral("Password"), Panel1);
    ePassword = new QLineEdit(Panel1);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    lPublicInfo = new QLabel(Panel1);
    lPublicInfo->setObjectName(QStringLiteral("lPublicInfo"));
    grid->addWidget(lPortal, 0, 0);
    grid->addWidget(cbPortal, 0, 1);
    grid->addWidget(lName, 1, 0);
    grid->addWidget(eEmail, 1, 1);
    grid->addWidget(lPassword, 2, 0);
    grid->addWidget(ePassword, 2, 1);
    grid->addWidget(lPublicInfo, 3, 0, 1, 2);
    top->addWidget(Panel1);
    chSavePwdReg = new QCheckBox(QStringLiteral("Save User and Password on This PC"), this);
    chSavePwdReg->setObjectName(QStringLiteral("chSavePwdReg"));
    top->addWidget(chSavePwdReg);
    top->addStretch(1);
    connect(cbPortal, &QComboBox::currentIndexChanged, this, [this] { cbPortalChange(); });
}

TekKvPortalLoginFrame::~TekKvPortalLoginFrame() = default;

QString TekKvPortalLoginFrame::LastPortalKey()
{
    return QStringLiteral("\\TekKvPortalLoginFrame");
}

// Takes effect at the next Initialize. A non-empty host is used together with APort; with an empty
// one both the program's own host and the default port are used, and APort is ignored.
void TekKvPortalLoginFrame::SetHostName(const QString &AHost, int APort)
{
    FHost = AHost;
    FPort = APort;
}

void TekKvPortalLoginFrame::Initialize()
{
    const TekKalvoraGlobal *global = KalvoraGlobal();
    {
        TekNbClient client(global ? global->OnlineTimeoutNb() : 60000);
        client.MachineID = NbMachineID();
        const QString host = !FHost.isEmpty() ? FHost : (global ? global->URL_Ekor_Nimbora() : QString());
        const int port = !FHost.isEmpty() ? FPort : TekKvSourceNimbora::DefaultPort;
        QString user = LoginFramePublicCloudUser, password;
        // When the login is refused, both id lists and the combo items keep what they had, and the
        // saved entries below are still read.
        if (client.Login(host, port, user, password)) {
            QStringList portals;
            if (client.GetPortalsWithPortalData(portals)) {
                FPortalList = portals;
                // The first item added to an empty combo box becomes current and would call
                // cbPortalChange before the public flags have been read.
                const QSignalBlocker block(cbPortal);
                cbPortal->clear();
                for (const QString &line : FPortalList)
                    cbPortal->addItem(line.section(QLatin1Char('='), 1));
            }
            QStringList flags;
            client.GetPortalsIsPublic(flags);
            FPortalIsPublicList = flags;
            client.Logoff();
        }
    }
    TqmRegistry program(LoginFrameProgramRoot);
    const QString last = program.GetValue(LastPortalKey(), QStringLiteral("Portal"), QString());
    kv::SettingsStore reg;
    // Without a stored Pwd_Saved value the box starts checked.
    bool saved = true;
    QString user, stored, pwd;
    if (reg.OpenKey(LoginFrameCredentialKey(), false)) {
        try {
            if (reg.ValueExists(QStringLiteral("Pwd_Saved")))
                saved = reg.ReadBool(QStringLiteral("Pwd_Saved"));
            if (reg.ValueExists(QStringLiteral("User")))
                user = reg.ReadString(QStringLiteral("User"));
            if (reg.ValueExists(QStringLiteral("Pwd")))
                stored = reg.ReadString(QStringLiteral("Pwd"));
        } catch (const kv::EKvError &) {
            LogCaught(QStringLiteral("Portal login"), QStringLiteral("read the saved user"));
        }
    }
    // An unreadable protected password reads as none: the user enters it again.
    if (!stored.isEmpty())
        kv::sources::UnprotectPassword(stored, pwd);
    chSavePwdReg->setChecked(saved);
    eEmail->setText(user);
    ePassword->setText(pwd);
    {
        // The signal is blocked here and cbPortalChange called once below instead, since setting
        // an index that is already current emits nothing and the labels would then stay as they
        // were.
        const QSignalBlocker block(cbPortal);
        const int at = cbPortal->findText(last);
        if (at >= 0)
            cbPortal->setCurrentIndex(at);
        else if (cbPortal->count() > 0)
            cbPortal->setCurrentIndex(0);
    }
    cbPortalChange();
}

// The index alone is not enough, because typing in the editable box leaves the index where it was;
// so the text must still equal the item's text. A line such as 12=North gives 12, and an id that
// is no number gives -1.
int TekKvPortalLoginFrame::SelectedPortalID() const
{
    const int i = cbPortal->currentIndex();
    if (i < 0 || i >= FPortalList.size() || cbPortal->currentText() != cbPortal->itemText(i))
        return -1;
    bool ok = false;
    const int id = FPortalList[i].section(QLatin1Char('='), 0, 0).toInt(&ok);
    return ok ? id : -1;
}

// An id without a line in the list gives an empty text, which the callers treat as not public.
QString TekKvPortalLoginFrame::PublicFlag(int APortalID) const
{
    const QString name = QString::number(APortalID);
    for (const QString &line : FPortalIsPublicList)
        if (line.section(QLatin1Char('='), 0, 0) == name)
            return line.section(QLatin1Char('='), 1);
    return {};
}

void TekKvPortalLoginFrame::cbPortalChange()
{
    const int id = SelectedPortalID();
    FIsPublic = id >= 0 && PublicFlag(id) == QLatin1String("-1");
    lPublicInfo->setText(FIsPublic ? QStringLiteral("The portal is public, no login is required")
                                   : QStringLiteral("Please login with email and password"));
    for (QWidget *w : std::initializer_list<QWidget *>{eEmail, ePassword, lName, lPassword, chSavePwdReg})
        w->setEnabled(!FIsPublic);
}

// The entries are checked in order and the first one missing gets a message and the focus.
// APortal, APortalID and APublicPortal are written on success alone, while ACanAccessUnpublished
// is also written when the login fails.
bool TekKvPortalLoginFrame::ValidateAndLogin(QString &APortal, int &APortalID, bool &ACanAccessUnpublished,
                                             bool &APublicPortal)
{
    // A typed name that is no listed portal selects none.
    const int id = SelectedPortalID();
    if (id < 0) {
        LoginFrameInform(QStringLiteral("Please select a portal"));
        cbPortal->setFocus();
        return false;
    }
    // Enabled boxes mean a private portal; for a public one cbPortalChange has disabled them and
    // empty entries pass.
    if (eEmail->isEnabled() && eEmail->text().isEmpty()) {
        LoginFrameInform(QStringLiteral("Please enter a user email"));
        eEmail->setFocus();
        return false;
    }
    if (ePassword->isEnabled() && ePassword->text().isEmpty()) {
        LoginFrameInform(QStringLiteral("Please enter a password"));
        ePassword->setFocus();
        return false;
    }
    ACanAccessUnpublished = false;
    bool result = true;
    // A public portal skips the web login, so no role is known and the right to unpublished items
    // stays false.
    if (PublicFlag(id) != QLatin1String("-1")) {
        QString role;
        result = TKalvoraNbUtils::PortalLoginAPI(cbPortal->currentText(), id, eEmail->text(), ePassword->text(), role);
        ACanAccessUnpublished = TRestUtils::CanAccessUnpublished(role);
    }
    if (result) {
        APortal = cbPortal->currentText();
        APortalID = id;
        APublicPortal = FIsPublic;
    }
    // The portal's name is remembered whatever the login gave, so Initialize can select it again
    // next time.
    TqmRegistry program(LoginFrameProgramRoot);
    program.SetValue(LastPortalKey(), QStringLiteral("Portal"), cbPortal->currentText());
    // The credentials of a public portal are not asked for (their boxes are
    // disabled): what is saved stays as it is.
    kv::SettingsStore reg;
    if (!FIsPublic && reg.OpenKey(LoginFrameCredentialKey(), true)) {
        if (chSavePwdReg->isChecked()) {
            reg.WriteString(QStringLiteral("User"), eEmail->text());
            reg.WriteString(QStringLiteral("Pwd"), kv::sources::ProtectPassword(ePassword->text()));
            reg.WriteBool(QStringLiteral("Pwd_Saved"), true);
        } else {
            // Turning the option off empties the stored password but leaves the stored user name;
            // the false flag makes the box come up unchecked next time.
            reg.WriteString(QStringLiteral("Pwd"), QString());
            reg.WriteBool(QStringLiteral("Pwd_Saved"), false);
        }
        reg.Flush();
    }
    return result;
}
