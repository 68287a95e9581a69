#include "kvNbDialogs.h"
#include "qmHelp.h"

#include "dataset/kvDataSet.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvNbClient.h"
#include "kvSourceMappings.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

void NbDialogInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

QString NbMainHost()
{
    return KalvoraGlobal() ? KalvoraGlobal()->URL_Ekor_Nimbora() : QString();
}

QString NbGeusHost()
{
    return KalvoraGlobal() ? KalvoraGlobal()->URL_GEUS_Nimbora() : QString();
}

// The value of "name=value" lines for a name (empty when absent).
QString NbListValue(const QStringList &ALines, const QString &AName)
{
    for (const QString &l : ALines)
        if (l.section(QLatin1Char('='), 0, 0) == AName)
            return l.section(QLatin1Char('='), 1);
    return {};
}

} // namespace

// ---------------------------------------------------------------- login

TfNbClientLogin::TfNbClientLogin(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fNbClientLogin"));
    setWindowTitle(QStringLiteral("Nimbora Source Login"));
    setProperty("HelpContext", 10389);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    auto *form = new QFormLayout;
    eHostName = new QLineEdit(this);
    eHostName->setObjectName(QStringLiteral("eHostName"));
    eHostName->setReadOnly(true);
    eHostName->setMinimumWidth(260);
    form->addRow(QStringLiteral("Nimbora Server URL:"), eHostName);
    eUserName = new QLineEdit(this);
    eUserName->setObjectName(QStringLiteral("eUserName"));
    form->addRow(QStringLiteral("User Name:"), eUserName);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    // Each typed character shows as "*".
    ePassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    form->addRow(QStringLiteral("Password:"), ePassword);
    auto *lPasswordInfo = new QLabel(QStringLiteral("Leave blank for \"KvPublic\""), this);
    lPasswordInfo->setObjectName(QStringLiteral("lPasswordInfo"));
    form->addRow(QString(), lPasswordInfo);
    lay->addLayout(form);
    auto *lDefaultUser = new QLabel(QStringLiteral("Default free user: \"KvPublic\""), this);
    lDefaultUser->setObjectName(QStringLiteral("lDefaultUser"));
    lay->addWidget(lDefaultUser);
    auto *buttons = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    lay->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfNbClientLogin::~TfNbClientLogin()
{
    if (FRegistry)
        FRegistry->SetValue(this, QStringLiteral("UserName"), eUserName->text());
}

void TfNbClientLogin::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (!FPlaced) {
        FPlaced = true;
        if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    ePassword->setFocus();
}

QString TfNbClientLogin::HostName() const
{
    return eHostName->text();
}

void TfNbClientLogin::SetHostName(const QString &AValue)
{
    eHostName->setText(AValue);
}

QString TfNbClientLogin::UserName() const
{
    return eUserName->text();
}

void TfNbClientLogin::SetUserName(const QString &AValue)
{
    if (!AValue.isEmpty())
        eUserName->setText(AValue);
}

QString TfNbClientLogin::Password() const
{
    return ePassword->text();
}

void TfNbClientLogin::SetPassword(const QString &AValue)
{
    ePassword->setText(AValue);
}

bool RunNbClientLogin(TekNbLoginRequest *ARequest)
{
    if (!ARequest)
        return false;
    QWidget *parent =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    TfNbClientLogin dlg(parent);
    dlg.SetRegistry(ARequest->Registry);
    dlg.SetHostName(ARequest->HostName);
    dlg.SetUserName(ARequest->UserName);
    dlg.SetPassword(ARequest->Password);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ARequest->UserName = dlg.UserName();
    ARequest->Password = dlg.Password();
    return true;
}

// ---------------------------------------------------------------- selection

TfNbClientSelect::TfNbClientSelect(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10388);
    setObjectName(QStringLiteral("fNbClientSelect"));
    setWindowTitle(QStringLiteral("Nimbora Source Selection"));
    auto *lay = new QVBoxLayout(this);
    lSelect = new QLabel(QStringLiteral("Select source"), this);
    lSelect->setObjectName(QStringLiteral("lSelect"));
    lay->addWidget(lSelect);
    DBGrid = new QTableWidget(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(DBGrid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("bOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("bCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(DBGrid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    lay->addWidget(buttons);
    resize(640, 400);
}

TfNbClientSelect::~TfNbClientSelect() = default;

void TfNbClientSelect::showEvent(QShowEvent *AEvent)
{
    lSelect->setText(DataType.isEmpty() ? QStringLiteral("Select Nimbora source data of any type")
                                        : QStringLiteral("Select Nimbora source data of type: ") + DataType);
    QDialog::showEvent(AEvent);
    if (FStartUp) {
        FStartUp = false;
        try {
            load();
        } catch (const kv::EKvError &e) {
            NbDialogInfo(e.Message());
        }
    }
}

void TfNbClientSelect::load()
{
    DBGrid->clear();
    FRows.clear();
    FListing.reset();
    FFull.reset();
    if (!NimboraClient)
        return;
    const bool main = NimboraClient->GeusURL() != NimboraClient->HostName();
    if (main) {
        FListing = NimboraClient->GetTOC_Query(DataType, QString(), -1, false, UserGuid, PortalID);
        FFull = NimboraClient->GetTOC_Query(DataType, QString(), -1, true, UserGuid, PortalID);
    } else {
        FListing = NimboraClient->GetTOC_QuerySelectGUI(DataType);
        FFull = NimboraClient->GetTOC_QuerySelectAll(DataType);
    }
    if (!FListing || !FFull)
        return;
    const int cols = FListing->FieldCount();
    DBGrid->setColumnCount(cols);
    DBGrid->setHorizontalHeaderLabels(FListing->FieldNames());
    const int typeField = FListing->FindFieldIndex(QStringLiteral("Type"));
    int preselect = -1;
    bool found = false;
    long long row = 0;
    for (FListing->First(); !FListing->Eof(); FListing->Next(), ++row) {
        if (main && typeField >= 0 && FListing->AsString(typeField) == QLatin1String("Portal"))
            continue; // portal entries are not offered
        const int r = DBGrid->rowCount();
        DBGrid->insertRow(r);
        for (int c = 0; c < cols; ++c)
            DBGrid->setItem(r, c, new QTableWidgetItem(FListing->AsString(c)));
        FRows.push_back(row);
        if (!DataName.isEmpty() && !DataType.isEmpty() && DataVersion != 0
            && FListing->AsString(QStringLiteral("Type")) == DataType
            && FListing->AsString(QStringLiteral("Name")) == DataName
            && FListing->AsInteger(QStringLiteral("Version")) == DataVersion) {
            preselect = r;
            found = true;
        }
    }
    if (!main && !found && !DataName.isEmpty() && !DataType.isEmpty() && DataVersion != 0)
        NbDialogInfo(QStringLiteral("Could not find source!\r\rType:    ") + DataType + QStringLiteral("\rName:    ")
                     + DataName + QStringLiteral("\rVersion: ") + QString::number(DataVersion));
    for (int c = 0; c < cols; ++c)
        DBGrid->setColumnWidth(
            c, Registry ? Registry->GetValue(this, QStringLiteral("CW_") + FListing->FieldName(c), 100) : 100);
    if (DBGrid->rowCount() > 0)
        DBGrid->selectRow(preselect >= 0 ? preselect : 0);
}

void TfNbClientSelect::done(int AResult)
{
    if (FListing && Registry)
        for (int c = 0; c < DBGrid->columnCount() && c < FListing->FieldCount(); ++c)
            Registry->SetValue(this, QStringLiteral("CW_") + FListing->FieldName(c), DBGrid->columnWidth(c));
    if (AResult == QDialog::Accepted) {
        const int r = DBGrid->currentRow();
        if (!FFull || r < 0 || r >= int(FRows.size())) {
            NbDialogInfo(QStringLiteral("Select source in Nimbora server!"));
            return;
        }
        FFull->SetRecNo(FRows[size_t(r)]);
        DataType = FFull->AsString(QStringLiteral("DataType"));
        DataName = FFull->AsString(QStringLiteral("DataName"));
        DataVersion = FFull->AsInteger(QStringLiteral("DataVersion"));
        SrcDriverName = FFull->AsString(QStringLiteral("SrcDriverName"));
    }
    QDialog::done(AResult);
}

// ---------------------------------------------------------------- source dialog

TfKalvoraSourceNimboraEditor::TfKalvoraSourceNimboraEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10387);
    setObjectName(QStringLiteral("fKalvoraSourceNimboraEditor"));
    setWindowTitle(QStringLiteral("Nimbora"));
    auto *lay = new QVBoxLayout(this);
    auto named = [](QWidget *AWidget, const char *AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    auto *src = new QGroupBox(QStringLiteral("Nimbora Server Source"), this);
    auto *sf = new QFormLayout(src);
    eDataType = static_cast<QLineEdit *>(named(new QLineEdit(src), "eDataType"));
    eDataName = static_cast<QLineEdit *>(named(new QLineEdit(src), "eDataName"));
    eDataVersion = static_cast<QLineEdit *>(named(new QLineEdit(src), "eDataVersion"));
    for (QLineEdit *e : {eDataType, eDataName, eDataVersion})
        e->setReadOnly(true);
    sf->addRow(QStringLiteral("Type:"), eDataType);
    sf->addRow(QStringLiteral("Name:"), eDataName);
    sf->addRow(QStringLiteral("Version:"), eDataVersion);
    bSelect = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Select Source..."), src), "bSelect"));
    sf->addRow(QString(), bSelect);
    lay->addWidget(src);

    auto *srv = new QGroupBox(QStringLiteral("Nimbora Server"), this);
    auto *vf = new QFormLayout(srv);
    cboHostName = static_cast<QComboBox *>(named(new QComboBox(srv), "cboHostName"));
    cboHostName->setEditable(true);
    cbPortal = static_cast<QComboBox *>(named(new QComboBox(srv), "cbPortal"));
    eUserName = static_cast<QLineEdit *>(named(new QLineEdit(srv), "eUserName"));
    ePassword = static_cast<QLineEdit *>(named(new QLineEdit(srv), "ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    sePort = static_cast<QSpinBox *>(named(new QSpinBox(srv), "sePort"));
    sePort->setRange(1, 65535);
    bLogin = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Test Login..."), srv), "bLogin"));
    vf->addRow(QStringLiteral("Host Name:"), cboHostName);
    vf->addRow(QStringLiteral("Portal:"), cbPortal);
    auto *lUser = new QLabel(QStringLiteral("User Name:"), srv);
    auto *lPassword = new QLabel(QStringLiteral("Password:"), srv);
    auto *lPort = new QLabel(QStringLiteral("Port:"), srv);
    vf->addRow(lUser, eUserName);
    vf->addRow(lPassword, ePassword);
    vf->addRow(lPort, sePort);
    vf->addRow(QString(), bLogin);
    LoginControls = {eUserName, ePassword, sePort, lUser, lPassword, lPort, bLogin};
    lay->addWidget(srv);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bOK = buttons->button(QDialogButtonBox::Ok);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("bCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfKalvoraSourceNimboraEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);

    cboHostName->addItem(NbMainHost());
    connect(cboHostName, &QComboBox::currentTextChanged, this, [this] { hostChanged(); });
    connect(cbPortal, &QComboBox::currentIndexChanged, this, [this] { portalChanged(); });
    connect(bLogin, &QPushButton::clicked, this, [this] { testLogin(); });
    connect(bSelect, &QPushButton::clicked, this, [this] { selectSource(); });
}

TfKalvoraSourceNimboraEditor::~TfKalvoraSourceNimboraEditor() = default;

bool TfKalvoraSourceNimboraEditor::mainHost() const
{
    const QString h = cboHostName->currentText();
    return (!NbMainHost().isEmpty() && h == NbMainHost()) || h == QLatin1String("localhost");
}

bool TfKalvoraSourceNimboraEditor::geusHost() const
{
    return !NbGeusHost().isEmpty() && cboHostName->currentText() == NbGeusHost();
}

void TfKalvoraSourceNimboraEditor::showEvent(QShowEvent *AEvent)
{
    for (QWidget *w : LoginControls)
        w->hide();
    FUserGuid = QStringLiteral("0");
    if (FSource) {
        TqmRegistry *reg = ProgramRegistry();
        ePassword->clear();
        const bool newProject = KalvoraGlobal() && KalvoraGlobal()->NewProjectWizardActive();
        const QString host =
            newProject || !reg ? FSource->Source() : reg->GetValue(this, QStringLiteral("NbHost"), FSource->Source());
        const int port = reg ? reg->GetValue(this, QStringLiteral("NbPort"), FSource->Port()) : FSource->Port();
        const QString user =
            reg ? reg->GetValue(this, QStringLiteral("NbUserName"), FSource->UserName()) : FSource->UserName();
        sePort->setValue(port);
        eUserName->setText(user);
        eDataType->setText(FSource->DataType());
        eDataName->setText(FSource->DataName());
        eDataVersion->setText(QString::number(FSource->DataVersion()));
        FTmpSourceType = FSource->SourceType();
        FTmpSourceSubType = FSource->SourceSubType();
        const QSignalBlocker block(cboHostName);
        cboHostName->setCurrentText(host);
    }
    hostChanged();
    QDialog::showEvent(AEvent);
}

void TfKalvoraSourceNimboraEditor::hostChanged()
{
    const bool any = !cboHostName->currentText().isEmpty();
    bLogin->setEnabled(any);
    bSelect->setEnabled(any);
    fillPortals();
    portalChanged();
}

std::unique_ptr<TekNbClient> TfKalvoraSourceNimboraEditor::newClient() const
{
    auto c = std::make_unique<TekNbClient>(KalvoraGlobal() ? KalvoraGlobal()->OnlineTimeoutNb() : 60000);
    c->MachineID = NbMachineID();
    if (!NbGeusHost().isEmpty())
        c->SetGeusURL(NbGeusHost());
    if (FSource)
        c->SetTls(FSource->ForceTls(), FSource->CaFile());
    return c;
}

void TfKalvoraSourceNimboraEditor::fillPortals()
{
    const QSignalBlocker block(cbPortal);
    cbPortal->clear();
    cbPortal->setEnabled(false);
    if (!mainHost())
        return;
    try {
        auto c = newClient();
        QString user = eUserName->text(), password = ePassword->text();
        if (c->Login(cboHostName->currentText(), sePort->value(), user, password)) {
            if (c->GetPortals(FPortalList, FPortalPublicList))
                initPortals();
            c->Logoff();
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraSourceNimboraEditor"), QStringLiteral("GetPortals: ") + e.Message());
    }
}

void TfKalvoraSourceNimboraEditor::initPortals()
{
    cbPortal->clear();
    cbPortal->setEnabled(true);
    for (const QString &line : FPortalList) {
        const QString name = line.section(QLatin1Char('='), 0, 0), id = line.section(QLatin1Char('='), 1);
        if (NbListValue(FPortalPublicList, id) == QLatin1String("-1"))
            cbPortal->addItem(name);
    }
    if (cbPortal->count() > 0) {
        const int stored = ProgramRegistry() ? ProgramRegistry()->GetValue(this, QStringLiteral("NbPortal"), 0) : 0;
        cbPortal->setCurrentIndex(stored >= 0 && stored < cbPortal->count() ? stored : 0);
    }
}

int TfKalvoraSourceNimboraEditor::portalId() const
{
    if (geusHost() || cbPortal->count() == 0)
        return -1;
    bool ok = false;
    const int id = NbListValue(FPortalList, cbPortal->currentText()).toInt(&ok);
    return ok ? id : -1;
}

bool TfKalvoraSourceNimboraEditor::portalIsPublic() const
{
    const int id = portalId();
    return id != -1 && NbListValue(FPortalPublicList, QString::number(id)) == QLatin1String("-1");
}

void TfKalvoraSourceNimboraEditor::portalChanged()
{
    if (geusHost()) {
        eUserName->setEnabled(false);
        ePassword->setEnabled(false);
    } else if (mainHost()) {
        eUserName->setEnabled(!portalIsPublic());
        ePassword->setEnabled(!portalIsPublic());
    }
    if (KalvoraGlobal() && (KalvoraGlobal()->NewProjectWizardActive() || KalvoraGlobal()->AddDataWizardActive())) {
        eDataType->clear();
        eDataName->clear();
    }
}

void TfKalvoraSourceNimboraEditor::testLogin()
{
    try {
        auto c = newClient();
        QString user = eUserName->text(), password = ePassword->text();
        c->Login(cboHostName->currentText(), sePort->value(), user, password);
        bool ok = true;
        if (mainHost()) {
            if (portalIsPublic()) {
                FUserGuid = QStringLiteral("0");
            } else {
                QString guid, role;
                ok = c->PortalLogin(guid, role, portalId(), cbPortal->currentText(), user, password);
                FUserGuid = c->UserGuid();
            }
        }
        c->Logoff();
        if (ok)
            NbDialogInfo(QStringLiteral("Login succeeded!"));
    } catch (const kv::EKvError &e) {
        NbDialogInfo(e.Message());
    }
}

void TfKalvoraSourceNimboraEditor::selectSource()
{
    try {
        auto c = newClient();
        QString user = eUserName->text(), password = ePassword->text();
        if (!c->Login(cboHostName->currentText(), sePort->value(), user, password))
            return;
        if (mainHost()) {
            if (portalIsPublic()) {
                FUserGuid = QStringLiteral("0");
            } else {
                QString guid, role;
                if (!c->PortalLogin(guid, role, portalId(), cbPortal->currentText(), user, password))
                    return;
                FUserGuid = c->UserGuid();
            }
        }
        TfNbClientSelect dlg(this);
        dlg.Registry = ProgramRegistry();
        dlg.NimboraClient = c.get();
        dlg.DataType = eDataType->text();
        dlg.DataName = eDataName->text();
        dlg.DataVersion = eDataVersion->text().toInt();
        dlg.UserGuid = FUserGuid;
        dlg.PortalID = portalId();
        if (dlg.exec() == QDialog::Accepted) {
            eDataType->setText(dlg.DataType);
            eDataName->setText(dlg.DataName);
            eDataVersion->setText(QString::number(dlg.DataVersion));
            FTmpSourceType = NbDriverNameToSourceType(dlg.SrcDriverName);
            FTmpSourceSubType = NbDriverNameToSourceSubType(dlg.SrcDriverName, dlg.DataType);
        }
    } catch (const kv::EKvError &e) {
        NbDialogInfo(e.Message());
    }
}

void TfKalvoraSourceNimboraEditor::accept()
{
    const QString host = cboHostName->currentText();
    if (host.isEmpty()) {
        NbDialogInfo(QStringLiteral("Select host name!"));
        return;
    }
    if (eDataName->text().isEmpty() || eDataType->text().isEmpty() || eDataVersion->text().isEmpty()) {
        NbDialogInfo(QStringLiteral("Select source in Nimbora server!"));
        return;
    }
    if (FSource) {
        FSource->SetSource(host);
        FSource->SetPort(sePort->value());
        FSource->SetUserName(eUserName->text());
        FSource->SetPassword(ePassword->text());
        TqmRegistry *reg = ProgramRegistry();
        if (reg && !(KalvoraGlobal() && KalvoraGlobal()->NewProjectWizardActive())) {
            reg->SetValue(this, QStringLiteral("NbHost"), host);
            reg->SetValue(this, QStringLiteral("NbPort"), sePort->value());
            if (mainHost()) {
                reg->SetValue(this, QStringLiteral("NbPortal"), cbPortal->currentIndex());
                reg->SetValue(this, QStringLiteral("NbUserName"), eUserName->text());
            }
        }
        FSource->SetDataType(eDataType->text());
        FSource->SetDataName(eDataName->text());
        FSource->SetDataVersion(eDataVersion->text().toInt());
        FSource->SetSourceType(FTmpSourceType);
        FSource->SetSourceSubType(FTmpSourceSubType);
    }
    QDialog::accept();
}

bool ShowNimboraSourceEditor(TekKvSourceNimbora *ASource)
{
    QWidget *parent =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    TfKalvoraSourceNimboraEditor dlg(parent);
    dlg.SetKvSourceNimbora(ASource);
    return dlg.exec() == QDialog::Accepted;
}
