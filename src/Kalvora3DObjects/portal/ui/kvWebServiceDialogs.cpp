#include "kvWebServiceDialogs.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

TqmRegistry &WebServiceRegistry()
{
    static TqmRegistry registry(QStringLiteral("Software\\Ekor\\Shared\\Kalvora3D"));
    return registry;
}

QString DefaultServiceUrl()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->URL_Ekor_WebService() : QString();
}

// A table cell that sorts by its value (numbers and dates), not by its text.
class TWSCell : public QTableWidgetItem
{
public:
    explicit TWSCell(const QVariant &AValue)
    {
        setData(Qt::UserRole, AValue);
        if (AValue.metaType().id() == QMetaType::QDateTime)
            setText(AValue.toDateTime().isValid() ? AValue.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                                                  : QString());
        else
            setText(AValue.toString());
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    bool operator<(const QTableWidgetItem &AOther) const override
    {
        const QVariant a = data(Qt::UserRole);
        const QVariant b = AOther.data(Qt::UserRole);
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    }
};

} // namespace

// ---------------------------------------------------------------- the client's windows

bool RunWebServiceLogin(TekWSLoginRequest *ARequest)
{
    if (!ARequest)
        return false;
    QWidget *parent =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    TfWebServiceLogin dialog(parent);
    dialog.SetService(ARequest->Service);
    dialog.SetUserName(ARequest->UserName);
    dialog.SetPassword(ARequest->Password);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ARequest->UserName = dialog.UserName();
    ARequest->Password = dialog.Password();
    return true;
}

TWebServiceUi WebServiceDialogs()
{
    TWebServiceUi ui;
    ui.AskLogin = [](const QString &AService, QString &AUserName, QString &APassword) {
        TekWSLoginRequest request{AService, AUserName, APassword};
        if (!RunWebServiceLogin(&request))
            return false;
        AUserName = request.UserName;
        APassword = request.Password;
        return true;
    };
    ui.MakeProgress = []() -> std::unique_ptr<IWebServiceProgress> {
        return std::make_unique<TfWebserviceProgress>(QApplication::activeWindow());
    };
    return ui;
}

std::unique_ptr<TekKvWebService> MakeKvWebService(QObject *AOwner)
{
    return std::make_unique<TekKvWebService>(AOwner, WebServiceDialogs());
}

// ---------------------------------------------------------------- login

TfWebServiceLogin::TfWebServiceLogin(QWidget *AParent) : QDialog(AParent)
{
    setProperty("HelpContext", 10302);
    setObjectName(QStringLiteral("TfWebServiceLogin"));
    setWindowTitle(QStringLiteral("Web Service Login"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    eUserName = new QLineEdit(this);
    eUserName->setObjectName(QStringLiteral("eUserName"));
    form->addRow(QStringLiteral("User Name:"), eUserName);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password:"), ePassword);
    eService = new QLineEdit(this);
    eService->setObjectName(QStringLiteral("eService"));
    eService->setReadOnly(true);
    eService->setEnabled(false);
    form->addRow(QStringLiteral("Web Service URL:"), eService);
    layout->addLayout(form);
    auto *lPasswordInfo = new QLabel(QStringLiteral("Leave blank for \"KvPublic\""), this);
    lPasswordInfo->setObjectName(QStringLiteral("lPasswordInfo"));
    layout->addWidget(lPasswordInfo);
    auto *label3 = new QLabel(QStringLiteral("Default free user: \"KvPublic\""), this);
    label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(label3);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    eUserName->setText(WebServiceRegistry().GetValue(this, QStringLiteral("UserName"), QStringLiteral("KvPublic")));
}

TfWebServiceLogin::~TfWebServiceLogin()
{
    WebServiceRegistry().SetValue(this, QStringLiteral("UserName"), eUserName->text());
}

void TfWebServiceLogin::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    ePassword->setFocus();
}

void TfWebServiceLogin::SetService(const QString &AValue)
{
    eService->setText(AValue);
}

QString TfWebServiceLogin::Service() const
{
    return eService->text();
}

void TfWebServiceLogin::SetUserName(const QString &AValue)
{
    if (!AValue.isEmpty())
        eUserName->setText(AValue);
}

QString TfWebServiceLogin::UserName() const
{
    return eUserName->text();
}

void TfWebServiceLogin::SetPassword(const QString &AValue)
{
    ePassword->setText(AValue);
}

QString TfWebServiceLogin::Password() const
{
    return ePassword->text();
}

// ---------------------------------------------------------------- status window

TfWebserviceProgress::TfWebserviceProgress(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("TfWebserviceProgress"));
    setWindowTitle(QStringLiteral("Web Service Status"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    auto label = [this, layout](const char *AName, const QString &AText) {
        auto *l = new QLabel(AText, this);
        l->setObjectName(QString::fromLatin1(AName));
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
        return l;
    };
    lLabel1 = label("lLabel1", QString());
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(16);
    bold.setBold(true);
    lLabel1->setFont(bold);
    lService = label("lService", QStringLiteral("..."));
    lStatus = label("lStatus", QStringLiteral("..."));
    lService->setStyleSheet(QStringLiteral("color: navy;"));
    lStatus->setStyleSheet(QStringLiteral("color: navy;"));
    lLabel2 = label("lLabel2", QString());
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    layout->addWidget(ProgressBar);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    layout->addWidget(bCancel, 0, Qt::AlignCenter);
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
}

void TfWebserviceProgress::Start(const QString &AService, const QString &AStatus, const QString &ATitle,
                                 const QString &AHint)
{
    lService->setText(AService);
    lStatus->setText(AStatus);
    lLabel1->setText(ATitle);
    lLabel2->setText(AHint);
    show();
    repaint();
}

void TfWebserviceProgress::Update(int APosition, const QString &AStatus)
{
    // An unknown total leaves the bar where it is.
    if (APosition >= 0)
        ProgressBar->setValue(qBound(0, APosition, 100));
    lStatus->setText(AStatus);
}

// ---------------------------------------------------------------- select dialog

TfWebServiceSelect::TfWebServiceSelect(QWidget *AParent) : QDialog(AParent)
{
    setProperty("HelpContext", 10300);
    setObjectName(QStringLiteral("TfWebServiceSelect"));
    setWindowTitle(QStringLiteral("Select From Webservice"));
    setMinimumSize(500, 300);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *lWebService = new QLabel(QStringLiteral("Web Service URL:"), this);
    lWebService->setObjectName(QStringLiteral("lWebService"));
    row->addWidget(lWebService);
    cboService = new QComboBox(this);
    cboService->setObjectName(QStringLiteral("cboService"));
    cboService->setEditable(true);
    cboService->addItem(DefaultServiceUrl());
    row->addWidget(cboService, 1);
    layout->addLayout(row);
    lDownloadList = new QLabel(this);
    lDownloadList->setObjectName(QStringLiteral("lDownloadList"));
    layout->addWidget(lDownloadList);
    DBGrid = new QTableWidget(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->horizontalHeader()->setSectionsClickable(true);
    DBGrid->verticalHeader()->hide();
    layout->addWidget(DBGrid, 1);
    auto *buttons = new QHBoxLayout;
    bRefreshList = new QPushButton(QStringLiteral("Login / Refresh List"), this);
    bRefreshList->setObjectName(QStringLiteral("bRefreshList"));
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(bRefreshList);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(bRefreshList, &QPushButton::clicked, this, [this] { bRefreshListClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int AColumn) { DBGridTitleClick(AColumn); });
    connect(DBGrid, &QTableWidget::currentCellChanged, this, [this] { UpdateOK(); });
    WebServiceRegistry().GetValue(this);
    cboService->setEditText(WebServiceRegistry().GetValue(this, QStringLiteral("ServiceURL"), DefaultServiceUrl()));
}

TfWebServiceSelect::~TfWebServiceSelect()
{
    SaveColumnWidths();
    WebServiceRegistry().SetValue(this);
    WebServiceRegistry().SetValue(this, QStringLiteral("ServiceURL"), cboService->currentText());
}

void TfWebServiceSelect::SetAllowSelectService(bool AValue)
{
    cboService->setEnabled(AValue);
}

void TfWebServiceSelect::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    switch (FSelectMode) {
    case TekWSSelectMode::wsmNone:
        setWindowTitle(QStringLiteral("Select Downloads From Web Service"));
        lDownloadList->setText(QStringLiteral("Available Downloads On Web Service:"));
        break;
    case TekWSSelectMode::wsmProject:
        setWindowTitle(QStringLiteral("Select Project From Web Service"));
        lDownloadList->setText(QStringLiteral("Available Projects On Web Service:"));
        break;
    case TekWSSelectMode::wsmDataSurface:
        setWindowTitle(QStringLiteral("Select Grid From Web Service"));
        lDownloadList->setText(QStringLiteral("Available Grids On Web Service:"));
        break;
    }
    if (!FService.isEmpty())
        cboService->setEditText(FService);
    UpdateOK();
    // Activation checks the service once: closing the login dialog activates
    // the dialog again, which must not bring the login back.
    if (!FActivated) {
        FActivated = true;
        QTimer::singleShot(0, this, [this] { Activate(); });
    }
}

void TfWebServiceSelect::Activate()
{
    bRefreshList->setFocus();
    const QString url = cboService->currentText().trimmed();
    if (url.isEmpty())
        return;
    repaint();
    bool alive = false;
    {
        kv::TWaitCursor wait;
        TekKvWebService client;
        alive = client.ServiceAlive(url);
    }
    if (alive)
        bRefreshListClick();
}

void TfWebServiceSelect::bRefreshListClick()
{
    SaveColumnWidths();
    const QString url = cboService->currentText().trimmed();
    std::unique_ptr<TekKvWebService> client = MakeKvWebService();
    ArrayOfString entries;
    bool listed = false;
    if (FSelectMode == TekWSSelectMode::wsmProject)
        listed = client->GetProjectList(url, FUserName, FPwd, entries);
    else if (FSelectMode == TekWSSelectMode::wsmDataSurface)
        listed = client->GetGridList(url, FUserName, FPwd, entries);
    if (listed) {
        FService = url;
        try {
            FillTable(entries);
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfWebServiceSelect"), QStringLiteral("FillTable: ") + e.Message());
            AskUser(e.Message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
    }
    RestoreColumnWidths();
    UpdateOK();
    DBGrid->setFocus();
}

void TfWebServiceSelect::FillTable(const ArrayOfString &AEntries)
{
    DBGrid->setSortingEnabled(false);
    DBGrid->clear();
    DBGrid->setRowCount(0);
    if (FSelectMode == TekWSSelectMode::wsmProject)
        FFields = {QStringLiteral("ID"),   QStringLiteral("Name"),      QStringLiteral("Description"),
                   QStringLiteral("Date"), QStringLiteral("Size (KB)"), QStringLiteral("Role")};
    else if (FSelectMode == TekWSSelectMode::wsmDataSurface)
        FFields = {QStringLiteral("ID"),         QStringLiteral("GUID"),        QStringLiteral("Name"),
                   QStringLiteral("Group"),      QStringLiteral("Description"), QStringLiteral("Date"),
                   QStringLiteral("DateModify"), QStringLiteral("Type"),        QStringLiteral("FileName"),
                   QStringLiteral("MinX"),       QStringLiteral("MaxX"),        QStringLiteral("MinY"),
                   QStringLiteral("MaxY"),       QStringLiteral("CellsX"),      QStringLiteral("CellsY"),
                   QStringLiteral("CellSizeX"),  QStringLiteral("CellSizeY"),   QStringLiteral("Role")};
    else
        FFields.clear();
    DBGrid->setColumnCount(int(FFields.size()));
    DBGrid->setHorizontalHeaderLabels(FFields);
    auto append = [this](const QList<QVariant> &AValues) {
        const int row = DBGrid->rowCount();
        DBGrid->insertRow(row);
        for (int c = 0; c < AValues.size(); ++c)
            DBGrid->setItem(row, c, new TWSCell(AValues[c]));
    };
    for (const QString &entry : AEntries) {
        if (FSelectMode == TekWSSelectMode::wsmProject) {
            TWSProjectEntry p;
            if (!ParseWSProjectEntry(entry, p))
                continue;
            append({p.ID, p.Name.left(32), p.Description.left(128), p.Date, p.SizeKB, p.Role.left(32)});
        } else if (FSelectMode == TekWSSelectMode::wsmDataSurface) {
            TWSGridEntry g;
            if (!ParseWSGridEntry(entry, g))
                continue;
            append({g.ID, g.GUID.left(40), g.Name.left(32), g.Group.left(32), g.Description.left(128), g.Date,
                    g.DateModify, g.Type, g.FileName.left(64), g.MinX, g.MaxX, g.MinY, g.MaxY, g.CellsX, g.CellsY,
                    g.CellSizeX, g.CellSizeY, g.Role.left(32)});
        }
    }
    if (FSelectMode == TekWSSelectMode::wsmDataSurface)
        DBGrid->setColumnHidden(Column(QStringLiteral("GUID")), true);
    if (DBGrid->rowCount() > 0)
        DBGrid->setCurrentCell(0, 0);
}

int TfWebServiceSelect::Column(const QString &AField) const
{
    return int(FFields.indexOf(AField));
}

QString TfWebServiceSelect::Cell(const QString &AField) const
{
    const int row = DBGrid->currentRow();
    const int col = Column(AField);
    if (row < 0 || col < 0 || !DBGrid->item(row, col))
        return {};
    return DBGrid->item(row, col)->data(Qt::UserRole).toString();
}

double TfWebServiceSelect::SelectedNumber(const QString &AField) const
{
    if (FSelectMode != TekWSSelectMode::wsmDataSurface)
        return 0;
    return Cell(AField).toDouble();
}

QString TfWebServiceSelect::SelectedID() const
{
    if (FSelectMode == TekWSSelectMode::wsmProject)
        return Cell(QStringLiteral("ID"));
    if (FSelectMode == TekWSSelectMode::wsmDataSurface)
        return Cell(QStringLiteral("GUID"));
    return {};
}

QString TfWebServiceSelect::SelectedName() const
{
    return Cell(QStringLiteral("Name"));
}

void TfWebServiceSelect::UpdateOK()
{
    bOK->setEnabled(FSelectMode != TekWSSelectMode::wsmNone && !SelectedID().isEmpty());
}

void TfWebServiceSelect::bOKClick()
{
    if (FSelectMode == TekWSSelectMode::wsmNone) {
        reject();
        return;
    }
    const QString text = FSelectMode == TekWSSelectMode::wsmProject
                             ? QStringLiteral("Select project: ") + SelectedName() + QStringLiteral(" (")
                                   + Cell(QStringLiteral("Size (KB)")) + QStringLiteral(" KB)")
                             : QStringLiteral("Select grid: ") + SelectedName();
    if (AskUser(text, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        == TModalResult::mrYes)
        accept();
}

void TfWebServiceSelect::DBGridTitleClick(int AColumn)
{
    if (AColumn < 0 || AColumn >= DBGrid->columnCount())
        return;
    auto setBold = [this](int AIndex, bool ABold) {
        if (QTableWidgetItem *title = DBGrid->horizontalHeaderItem(AIndex)) {
            QFont f = title->font();
            f.setBold(ABold);
            title->setFont(f);
        }
    };
    setBold(FPrevSortColumn, false);
    setBold(AColumn, true);
    FPrevSortColumn = AColumn;
    DBGrid->sortItems(AColumn, Qt::AscendingOrder);
}

void TfWebServiceSelect::SaveColumnWidths()
{
    for (int c = 0; c < DBGrid->columnCount(); ++c)
        WebServiceRegistry().SetValue(this, QStringLiteral("CW_") + FFields.value(c), DBGrid->columnWidth(c));
}

void TfWebServiceSelect::RestoreColumnWidths()
{
    for (int c = 0; c < DBGrid->columnCount(); ++c)
        DBGrid->setColumnWidth(
            c, WebServiceRegistry().GetValue(this, QStringLiteral("CW_") + FFields.value(c), DBGrid->columnWidth(c)));
}

// ---------------------------------------------------------------- source editor

TfKalvoraSourceWebServiceEditor::TfKalvoraSourceWebServiceEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("TfKalvoraSourceWebServiceEditor"));
    setWindowTitle(QStringLiteral("Web Service"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cboSource = new QComboBox(this);
    cboSource->setObjectName(QStringLiteral("cboSource"));
    cboSource->setEditable(true);
    cboSource->addItem(DefaultServiceUrl());
    form->addRow(QStringLiteral("Web Service URL:"), cboSource);
    eUserName = new QLineEdit(this);
    eUserName->setObjectName(QStringLiteral("eUserName"));
    form->addRow(QStringLiteral("User Name:"), eUserName);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password:"), ePassword);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    bLogin = new QPushButton(QStringLiteral("Change / Test Login..."), this);
    bLogin->setObjectName(QStringLiteral("bLogin"));
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    buttons->addWidget(bLogin);
    buttons->addStretch();
    buttons->addWidget(bOK);
    layout->addLayout(buttons);
    connect(cboSource, &QComboBox::editTextChanged, this, [this] { cboSourceChange(); });
    connect(bLogin, &QPushButton::clicked, this, [this] { bLoginClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    WebServiceRegistry().GetValue(this);
    cboSourceChange();
}

TfKalvoraSourceWebServiceEditor::~TfKalvoraSourceWebServiceEditor()
{
    WebServiceRegistry().SetValue(this);
}

void TfKalvoraSourceWebServiceEditor::SetKvSourceWebService(TekKvSourceWebService *ASource)
{
    FKvSourceWebService = ASource;
    if (!ASource)
        return;
    cboSource->setEditText(ASource->GetSource());
    eUserName->setText(ASource->UserName());
    ePassword->setText(ASource->Password());
    cboSourceChange();
}

void TfKalvoraSourceWebServiceEditor::cboSourceChange()
{
    bLogin->setEnabled(!cboSource->currentText().isEmpty());
}

void TfKalvoraSourceWebServiceEditor::bLoginClick()
{
    const QString url = cboSource->currentText();
    std::unique_ptr<TekKvWebService> client = MakeKvWebService();
    if (client->ServiceAlive(url)) {
        QString user = eUserName->text();
        QString password = ePassword->text();
        if (client->Login(url, user, password)) {
            eUserName->setText(user);
            ePassword->setText(password);
            AskUser(QStringLiteral("Login succeeded!"), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
    } else {
        AskUser(QStringLiteral("Login failed!"), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

void TfKalvoraSourceWebServiceEditor::bOKClick()
{
    if (FKvSourceWebService) {
        FKvSourceWebService->SetSourceSubType(TekKvSourceSubType::sstWebServiceEkor);
        FKvSourceWebService->SetSource(cboSource->currentText());
        FKvSourceWebService->SetUserName(eUserName->text());
        FKvSourceWebService->SetPassword(ePassword->text());
    }
    accept();
}
