// Projects of the web service as a user meets them in the main window: File >
// "Open Project From Web Service..." logs in, lists the service's projects,
// downloads the chosen one and opens it; a run file given on the command line
// downloads its project and starts the fly-through it names. The service is a
// stand-in on the loopback.
#include "AppFixture.h"

#include "../Kalvora3DObjects/portal/StubSoapService.h"
#include "kvAnimation.h"
#include "kvDatasetsInProgram.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMovement.h"
#include "kvProgramManagers.h"
#include "kvSourcesInProgram.h"
#include "kvWebServiceDialogs.h"
#include "kvWelcome.h"
#include "qmRecentFiles.h"
#include "qmRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace {

using WsProgramManagers = kvtest::TProgramManagers;

// Drives the main window through both ways of opening a web service project and checks the
// requests sent, the stored file and the fly-through state. Each test first builds a project with
// a route and a camera flight, saves it and gives its bytes to the stub service, which then serves
// them back to a fresh window. Modal dialogs are answered by handlers and timers that must be
// installed before the action that opens them. The fixture's lists of messages and dialogs are
// shared by all steps of a test, so they are cleared wherever a check must cover one start only.
QAction *WsFileMenuCommand(QMainWindow &AWindow, const QString &ACaption)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("File") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == ACaption)
                    return a;
    return nullptr;
}

// Logs in with the next web service login dialog shown.
void WsAnswerNextLogin(const QString &AUser, const QString &APassword, QStringList *ASeen, int ATries = 3000)
{
    // The timer is armed before the dialog exists and fires inside the dialog's own event loop,
    // because the call that shows it does not return until it closes. ASeen is kept as a bare
    // pointer, so the list must outlive the polling.
    QTimer::singleShot(10, qApp, [AUser, APassword, ASeen, ATries] {
        if (auto *d = qobject_cast<TfWebServiceLogin *>(QApplication::activeModalWidget())) {
            *ASeen << d->windowTitle() << d->Service() << d->UserName();
            // The prefilled name has been recorded by now; typing first would hide what the dialog
            // proposed.
            d->eUserName->setText(AUser);
            d->ePassword->setText(APassword);
            d->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
            return;
        }
        // While another window is the active modal one, the poll is repeated every 10 ms. With
        // 3000 tries it gives up after roughly 30 seconds instead of running forever.
        if (ATries > 0)
            WsAnswerNextLogin(AUser, APassword, ASeen, ATries - 1);
    });
}

class WebServiceCommands : public AppFixture
{
protected:
    void TearDown() override
    {
        // The projects opened here leave no recent files to the tests after.
        TqmRecentFiles(QStringLiteral("Software\\Ekor\\Kalvora3D\\GeneralSettings\\RecentFiles_KvMOD"))
            .SetListRegistry({});
        AppFixture::TearDown();
    }
    // A new project, whatever the recent files hold.
    std::unique_ptr<TfMain> StartWithNewProject() { return AppFixture::StartWithNewProject(true); }

    // A project with a movement path and the camera fly-through "Harbour
    // Tour" along it, as the service hands it out.
    QByteArray FlightProject()
    {
        // Every failure on the way yields an empty array, which the callers assert on before they
        // serve it.
        auto main = StartWithNewProject();
        TekKvObject *root = main->Kalvora()->KvRootObject();
        if (!root)
            return {};
        auto *path = new TekKvMovement(root);
        root->AddChild(path);
        path->SetSilentDisplayName(QStringLiteral("Route"));
        const TqmExtent &e = ProjectSettings()->SceneExtent();
        // The waypoints are placed relative to the scene extent, so they lie inside it whatever
        // its size: eastings at 0.2, 0.5 and 0.8 of the width, all at 0.3 of the height, with
        // elevations 100, 150 and 200.
        for (int i = 0; i < 3; ++i) {
            TekWaypoint *w = path->AddWaypoint();
            w->SetEasting(e.MinX() + e.Width() * (0.2 + 0.3 * i));
            w->SetNorthing(e.MinY() + e.Height() * 0.3);
            w->SetElevation(100 + 50 * i);
        }
        path->UpdatePathLine();
        auto *flight = new TekKvAnimationCamera(root);
        root->AddChild(flight);
        flight->SetSilentDisplayName(QStringLiteral("Harbour Tour"));
        // The flight refers to its path by display name, so this text must equal the name given to
        // the path above.
        flight->SetCamMovName(QStringLiteral("Route"));
        const QString file = tmp.filePath(QStringLiteral("served.kvmod"));
        if (!main->SaveProjectToFile(false, file))
            return {};
        // The building window is emptied and destroyed before the test opens its own, so the
        // flight counted later can only come from the download.
        main->ClearAll();
        main.reset();
        pump();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(WebServiceCommands, OpenProjectFromWebServiceLogsInListsDownloadsAndOpens)
{
    // Declared first so that it is destroyed last, after the windows created below it.
    const WsProgramManagers managers;
    const QByteArray project = FlightProject();
    ASSERT_FALSE(project.isEmpty()) << asked.join(u'\n').toStdString();
    TStubSoapService stub;
    ASSERT_TRUE(stub.Start());
    stub.AcceptedUser = QStringLiteral("ann");
    stub.AcceptedPassword = QStringLiteral("secret");
    stub.Results[QStringLiteral("KvServiceAlive")] = QStringLiteral("OK");
    // The middle entry has three fields where the others have six. It is expected to be dropped,
    // which makes Harbour row 1 of the grid rather than row 2.
    stub.Results[QStringLiteral("KvGetProjectList")] = TStubSoapService::Strings(
        {QStringLiteral("41;Old;Older project;01-01-2019;10;Reader"), QStringLiteral("too;few;fields"),
         QStringLiteral("42;Harbour;Harbour model;15-06-2023 09:30;812;Owner")});
    stub.Results[QStringLiteral("KvProjGetProject")] =
        TStubSoapService::ProjectReturn(project, QStringLiteral("..\\..\\Harbour.kvmod"));

    // The login dialog starts with the last user typed in it on this computer.
    TqmRegistry(QStringLiteral("Software\\Ekor\\Shared\\Kalvora3D"))
        .SetValue(QStringLiteral("\\TfWebServiceLogin"), QStringLiteral("UserName"), QStringLiteral("ann"));
    auto main = StartWithNewProject();
    QAction *command = WsFileMenuCommand(*main, QStringLiteral("Open Project From Web Service..."));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->objectName(), QStringLiteral("aFileOpenFromWebService"));
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();

    // Only the question about the chosen project is answered with yes; any other message gets no,
    // and all texts are kept for the checks below.
    SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        asked << AText;
        return AText.startsWith(QLatin1String("Select project: ")) ? TModalResult::mrYes : TModalResult::mrNo;
    });
    QStringList login;
    QStringList rows;
    // Stands in for the user in the selection dialog; any other dialog is rejected.
    onDialog = [&](QDialog &d) {
        auto *select = qobject_cast<TfWebServiceSelect *>(&d);
        if (!select)
            return int(QDialog::Rejected);
        EXPECT_EQ(select->SelectMode(), TekWSSelectMode::wsmProject);
        select->cboService->setEditText(stub.Url());
        // Must come before the refresh click, which asks for the login and returns only when the
        // list is filled, as the rows are read straight after it.
        WsAnswerNextLogin(QStringLiteral("ann"), QStringLiteral("secret"), &login);
        select->bRefreshList->click();
        for (int r = 0; r < select->DBGrid->rowCount(); ++r)
            rows << select->DBGrid->item(r, 1)->text();
        // Row 1 is the project with ID 42, the number expected in the download request.
        select->DBGrid->selectRow(1);
        select->DBGrid->setCurrentCell(1, 0);
        EXPECT_TRUE(select->bOK->isEnabled());
        select->bOK->click();
        return select->result();
    };
    command->trigger();
    pump();

    EXPECT_EQ(login, QStringList({QStringLiteral("Web Service Login"), stub.Url(), QStringLiteral("ann")}));
    EXPECT_EQ(rows, QStringList({QStringLiteral("Old"), QStringLiteral("Harbour")}));
    // The size in the question is the fifth field of the list entry, 812.
    EXPECT_TRUE(asked.contains(QStringLiteral("Select project: Harbour (812 KB)"))) << asked.join(u'\n').toStdString();
    const TStubSoapService::TCall *download = stub.Find(QStringLiteral("KvProjGetProject"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->Params.value(QStringLiteral("ProjID")), QStringLiteral("42"));
    EXPECT_EQ(download->Params.value(QStringLiteral("Username")), QStringLiteral("ann"));
    EXPECT_EQ(download->Params.value(QStringLiteral("Pwd")), QStringLiteral("secret"));

    // Stored in the download folder under its last name component, and opened.
    const QString stored = QDir(global.TempDirDownload()).filePath(QStringLiteral("Harbour.kvmod"));
    // The service named the file with two parent folder steps in front; only Harbour.kvmod may
    // remain, directly in the download folder.
    EXPECT_EQ(KalvoraFilerEditor()->FileName(), stored);
    const auto flights = TekKalvoraManager::GetKvObjectsOf<TekKvAnimationCamera>();
    // Asserted rather than expected, since the lines below index the first element.
    ASSERT_EQ(flights.size(), 1u) << asked.join(u'\n').toStdString();
    EXPECT_EQ(flights[0]->DisplayName(), QStringLiteral("Harbour Tour"));
    EXPECT_FALSE(flights[0]->Running()) << "no fly-through is named";
    main->ClearAll();
}

TEST_F(WebServiceCommands, RunFileDownloadsItsProjectAndStartsTheFlyThrough)
{
    const WsProgramManagers managers;
    const QByteArray project = FlightProject();
    ASSERT_FALSE(project.isEmpty()) << asked.join(u'\n').toStdString();
    TStubSoapService stub;
    ASSERT_TRUE(stub.Start());
    stub.Results[QStringLiteral("KvProjGetProject")] =
        TStubSoapService::ProjectReturn(project, QStringLiteral("Tour.kvmod"));

    const QString run = tmp.filePath(QStringLiteral("harbour.kvrun"));
    {
        // The inner block closes the file, so its content is on disk before the window reads it.
        QFile f(run);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The address is padded with blanks and the fly-through is written in lower case while the
        // project calls it "Harbour Tour". The test passes only if the blanks are ignored and the
        // name is matched without regard to case.
        f.write(QStringLiteral("<?xml version=\"1.0\"?><Kv><KvRun Server=\"x\" Service=\" %1 \" Username=\"ann\" "
                               "Pwd=\"secret\" ProjectID=\"42\" FlythroughID=\"harbour tour\"/></Kv>")
                    .arg(stub.Url())
                    .toUtf8());
    }
    onDialog = [](QDialog &) { return int(QDialog::Rejected); };
    // Dialogs noted while the served project was built must not count in the welcome check.
    dialogs.clear();
    TfMain main({run});
    // Calls the timer's handler directly, so the test need not wait for the timer to start the run
    // file.
    main.LoadTimerTimer();
    pump();

    const TStubSoapService::TCall *download = stub.Find(QStringLiteral("KvProjGetProject"));
    ASSERT_NE(download, nullptr) << asked.join(u'\n').toStdString();
    EXPECT_EQ(download->Params.value(QStringLiteral("ProjID")), QStringLiteral("42"));
    // The password comes from the run file, as no login is answered in this test.
    EXPECT_EQ(download->Params.value(QStringLiteral("Pwd")), QStringLiteral("secret"));
    EXPECT_FALSE(dialogs.contains(QStringLiteral("TfWelcome")))
        << "the run file's project is opened instead: " << asked.join(u'\n').toStdString();
    const auto flights = TekKalvoraManager::GetKvObjectsOf<TekKvAnimationCamera>();
    ASSERT_EQ(flights.size(), 1u) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(flights[0]->Running()) << "the named fly-through starts: " << asked.join(u'\n').toStdString();

    // A refused download falls back to the welcome dialog.
    stub.Results[QStringLiteral("KvProjGetProject")] =
        TStubSoapService::ProjectReturn({}, {}, 5, QStringLiteral("Project 42 is not shared with you"));
    // Both lists still hold entries from the successful start; cleared, they show only what the
    // refused one produces.
    dialogs.clear();
    asked.clear();
    TfMain again({run});
    again.LoadTimerTimer();
    pump();
    // The service's own error text has to reach the user as a complete message, since the list is
    // searched for an equal entry, not for a part of one.
    EXPECT_TRUE(asked.contains(QStringLiteral("Project 42 is not shared with you"))) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.contains(QStringLiteral("TfWelcome")));
    again.ClearAll();
    main.ClearAll();
}
