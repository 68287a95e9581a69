// In the program: "Profiles From Object" on a 1D model object whose dataset
// lies on the portal reads the lines through the portal's web API (a loopback
// stub), asking again through the login dialog when the server refuses.
#include "StubPortal.h"
#include "TestAnswers.h"
#include "kvAppDialogs.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvFenceProfileData.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvODVModels.h"
#include "kvPortalLogin.h"
#include "kvProgramClasses.h"
#include "kvRestResources.h"
#include "kvSettings.h"
#include "kvSource.h"
#include "kvSourceRemote.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString BasicRole = QStringLiteral("0b6f3c1e-5a2d-4f70-9c11-2a7d8e4b9f01");

const QByteArray Profiles = R"({"result":{"count":5,"maxElev":42.5,"minElev":null,"maxBtm":null,"maxTop":180,
  "mdls":[{"lName":"L100","x":500010,"y":6100020},{"lName":"L100","x":500030,"y":6100040},
          {"lName":"L100","x":500050,"y":6100060},
          {"lName":"Line 200","x":501000,"y":6101000},{"lName":"L-200","x":501500,"y":6101500}]}})";

void WriteSetting(const QString &AKey, const QString &AName, const QString &AValue)
{
    kv::SettingsStore reg;
    // ASSERT_TRUE leaves just this helper, so after a failed open the test counts as failed but
    // still runs on without the setting.
    ASSERT_TRUE(reg.OpenKey(TfRestResources::SettingsKey + AKey, true));
    reg.WriteString(AName, AValue);
    reg.Flush();
}

void Pump()
{
    // An event handled in one round can queue another, so a single pass might leave work undone.
    // processEvents does not wait for timers that are not due yet.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Fills the login dialog once it is shown: first without a password (refused
// by the dialog itself), then with the password the server accepts.
void AnswerLoginDialog(QStringList &ASeen, int ATries = 100)
{
    // The modal dialog holds up its caller in an event loop of its own, so the answer has to come
    // from a timer that fires inside that loop. ASeen is held by reference and must outlive the
    // waiting timer.
    QTimer::singleShot(50, [&ASeen, ATries] {
        auto *dialog = dynamic_cast<TFrmPortalLogin *>(QApplication::activeModalWidget());
        if (!dialog) {
            // With no login dialog up yet, look again in 50 ms, for 100 tries or about five
            // seconds. After that it gives up and ASeen stays empty.
            if (ATries > 1)
                AnswerLoginDialog(ASeen, ATries - 1);
            return;
        }
        // Taken before anything is typed, so entries 0 to 3 show how the program itself filled in
        // the dialog.
        ASeen << dialog->windowTitle() << dialog->lPortal->text() << dialog->eEmail->text()
              << dialog->ePassword->text();
        dialog->eEmail->setText(QStringLiteral("me@example.org"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("bOK"));
        ok->click(); // no password yet: the dialog stays
        // click() runs its handlers before it returns, so the visibility here already tells
        // whether the empty password was refused.
        ASeen << (dialog->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
        dialog->ePassword->setText(QStringLiteral("right one"));
        ok->click();
    });
}

} // namespace

TEST(PortalProgram, ProfilesFromObjectReadTheLinesThroughThePortal)
{
    RegisterProgramClasses();
    kvtest::TAnswers answers;
    QTemporaryDir tempRoot;
    QTemporaryDir endpoint;
    TStubPortal stub;
    // The port is known once listening has started, so this has to come before Base() goes into
    // the ini file.
    ASSERT_TRUE(stub.Start());
    {
        // The inner block ends the life of the QSettings, whose destructor writes the file, before
        // the program is pointed at the folder.
        QSettings ini(endpoint.filePath(QStringLiteral("NimboraServer.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("NIMBORA_ENDPOINT/URL"), stub.Base());
    }
    const QString oldFolder = TfRestResources::SetEndpointFolder(endpoint.path());
    WriteSetting(QStringLiteral("Roles"), QStringLiteral("Basic"), BasicRole);
    WriteSetting(QStringLiteral("Misc"), QStringLiteral("User"), QStringLiteral("me@example.org"));
    // Differs from AcceptedPassword below, so the stub answers a login with the saved password
    // with 401 and the dialog has to appear.
    WriteSetting(QStringLiteral("Misc"), QStringLiteral("Pwd"), QStringLiteral("an old one"));
    stub.PublicAnswer = QStringLiteral("false");
    stub.AcceptedUser = QStringLiteral("me@example.org");
    stub.AcceptedPassword = QStringLiteral("right one");
    stub.RoleId = BasicRole;
    stub.ProfileJson = Profiles;
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
        auto main = std::make_unique<TfMain>();
        {
            // The start-up (welcome dialog) done now, declined, so that its
            // timer cannot open the dialog in the middle of the test.
            const TModalHandler oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
            // The rejecting handler is in place for this call alone, or it would stay to answer
            // later dialogs too.
            main->LoadTimerTimer();
            SetModalHandler(oldModal);
        }
        main->NewProject(false);
        Pump();
        // The program's source manager (the test's own where the program holds none).
        TekKalvoraSourceManager ownSources;
        // The test's own manager steps in where the getter gives null. The pointer kept here tells
        // the clean-up at the end which of the two was used.
        TekKalvoraSourceManager *sources = KalvoraSourceManager();
        if (!sources) {
            SetKalvoraSourceManager(&ownSources);
            sources = &ownSources;
        }
        auto cloud = std::make_unique<TekKvSourceNimbora>();
        cloud->SetSourceName(QStringLiteral("Portal"));
        cloud->SetSourceSubType(TekKvSourceSubType::sstNbPostGreSQL);
        cloud->SetDataName(QStringLiteral("Ribe"));
        sources->Add(std::move(cloud));
        auto ds = std::make_unique<TekKvDatasetODV>();
        ds->SetDatasetName(QStringLiteral("Models"));
        // The parts are linked by name: the model object names the dataset Models, and that names
        // the source Portal. These strings have to match.
        ds->SetSourceName(QStringLiteral("Portal"));
        ds->NbSettings().PortalID = 12;
        // Comes back as modelGroupId in the request checked further down.
        ds->NbSettings().SetIDList({QStringLiteral("grp-1")});
        ds->NbSettings().CoordMode = TNbCoordMode::cmPortal;
        TekKalvoraDatasetManager ownDatasets;
        TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
        if (!datasets) {
            SetKalvoraDatasetManager(&ownDatasets);
            datasets = &ownDatasets;
        }
        datasets->Add(std::move(ds));

        TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
        auto *models = new TekKvODVModels(root);
        root->AddChild(models);
        models->SetSilentDisplayName(QStringLiteral("Ribe models"));
        models->SetDatasetName(QStringLiteral("Models"));
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        // The refresh comes first so that the new object has a node to select, and the menu
        // actions are updated last so that they follow this selection.
        tree->SelectNode(tree->NodeOfObject(models));
        tree->Menus()->UpdateManagerActions();
        QAction *command = main->Action(QStringLiteral("aManagerProfilesFromObject"));
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->isVisible());
        EXPECT_TRUE(command->isEnabled()) << command->toolTip().toStdString();

        QStringList seen;
        // Has to be set up before trigger(), which does not return while the modal dialog is open.
        AnswerLoginDialog(seen);
        command->trigger();
        Pump();

        // The saved password was refused; the dialog asked for the portal's user.
        ASSERT_EQ(seen.size(), 5) << answers.Texts.join('|').toStdString();
        EXPECT_EQ(seen[0], QStringLiteral("Portal Login"));
        EXPECT_EQ(seen[1], QStringLiteral("Portal: Ribe"));
        EXPECT_EQ(seen[2], QStringLiteral("me@example.org"));
        EXPECT_EQ(seen[3], QString()) << "the password box starts empty";
        EXPECT_EQ(seen[4], QStringLiteral("still open"));
        EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Please enter username and password.")));
        // Asserted because the next check dereferences the result. Find gives the newest match, so
        // an earlier refused request for the same path does not get in the way.
        ASSERT_TRUE(stub.Find(QStringLiteral("ModelGroup/ModelsProfile")));
        EXPECT_EQ(TStubPortal::QueryValue(*stub.Find(QStringLiteral("ModelGroup/ModelsProfile")),
                                          QStringLiteral("modelGroupId")),
                  QStringLiteral("grp-1"));

        // One profile per line, under "Profiles", from the portal's positions.
        const auto lines = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>();
        ASSERT_EQ(lines.size(), 2u) << answers.Texts.join('|').toStdString();
        // Keyed by name, so the order in which the lines were made does not matter.
        std::map<QString, TekKvFenceProfileDataODV *> byName;
        for (TekKvFenceProfileDataODV *p : lines)
            byName[p->DisplayName()] = p;
        // Checked before the lookups below, as operator[] would add a null pointer for a missing
        // name.
        ASSERT_TRUE(byName.count(QStringLiteral("Line 100")) && byName.count(QStringLiteral("Line 200")));
        TekKvFenceProfileDataODV *first = byName[QStringLiteral("Line 100")];
        EXPECT_EQ(first->ODVGroupName(), QStringLiteral("100"));
        EXPECT_EQ(first->NodesDataSetName(), QStringLiteral("Models"));
        // Guards the index 2 used next, the last of the three L100 positions.
        ASSERT_EQ(first->DataNodes()->Count(), 3);
        EXPECT_EQ((*first->DataNodes())[2]->Easting(), 500050);
        EXPECT_EQ((*first->DataNodes())[2]->Northing(), 6100060);
        EXPECT_EQ(byName[QStringLiteral("Line 200")]->DataNodes()->Count(), 2);
        EXPECT_FALSE(first->OutlineVisible());
        EXPECT_EQ(first->MaxBuffer(), 25);
        // Highest elevation 42.5, lowest null (-100), depth the greatest top (180).
        EXPECT_DOUBLE_EQ(first->Top(), 42.5 + 180 * 0.25);
        // In numbers: the top is 42.5 + 45 = 87.5 and the bottom -100 - 225 = -325. As maxBtm is
        // null, the 180 comes from maxTop.
        EXPECT_DOUBLE_EQ(first->Bottom(), -100 - 180 * 1.25);
        TekKvObject *group = dynamic_cast<TekKvObject *>(first->Parent());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->DisplayName(), QStringLiteral("Profiles"));
        // main is declared before the test's own managers and would otherwise be destroyed after
        // them. The reset closes the form while they still exist.
        main.reset();
        // The global pointer would dangle once this block ends, so it is cleared, but a manager
        // that the program brought itself is left alone.
        if (datasets == &ownDatasets)
            SetKalvoraDatasetManager(nullptr);
        if (sources == &ownSources)
            SetKalvoraSourceManager(nullptr);
    }
    // Put back for tests that run later in the same process.
    TfRestResources::SetEndpointFolder(oldFolder);
}
