// A point set on an Access table of interpretation points, in the program:
// the object manager offers "Start Edit Session" for it, the session asks for
// the database to be brought to SpatiaLite first, and that question's "Help"
// opens the help page on how (the program's help ids, the browser replaced by
// a recorder). A table without the point columns is not offered for editing.
#include "AppFixture.h"
#include "TestUtils.h"

#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDatasetsInProgram.h"
#include "kvEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramManagers.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourcesInProgram.h"
#include "kvUserHelp.h"
#include "kvUserQuestion.h"
#include "kvXYZPoints.h"
#include "qmHelp.h"

#include <QAction>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUrl>

#include <memory>

namespace {

// A loopback port that was free a moment ago: a connection to it is refused.
int closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    return probe.serverPort();
}

using InterpretationManagers = kvtest::TProgramManagers;

class InterpretationUpdateHelp : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        managers = std::make_unique<InterpretationManagers>();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("HelpIds.txt")),
                                      "1=https://help.example/start\n"
                                      "20033=https://help.example/update-interpretation\n"
                                      "20034=https://help.example/firebird-server\n"));
        main->LoadHelpIds(tmp.path());
        // The questions, with the buttons each offers; the update question is
        // answered with its "Help".
        SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons AButtons) {
            asked << AText;
            offeredHelp << AButtons.contains(TMsgDlgBtn::mbHelp);
            // How the question asks the message box to show its buttons.
            const TUserQuestionLook *look = CurrentUserQuestionLook();
            helpCaptions << (look ? look->CaptionOf(TMsgDlgBtn::mbHelp) : QString());
            helpIsDefault << (look && look->HasDefaultButton && look->DefaultButton == TMsgDlgBtn::mbHelp);
            helpWidths << (look ? look->ButtonWidth : 0);
            titles << (look ? look->Title : QString());
            return AButtons.contains(TMsgDlgBtn::mbHelp) ? TModalResult::mrHelp : answer;
        });
    }
    void TearDown() override
    {
        SetWebOpener(oldOpener);
        main.reset();
        managers.reset();
        AppFixture::TearDown();
    }
    // The table ATable with the columns AColumns and two rows, in an Access
    // source (its file a stand-in the source reads), as the dataset "Picks"
    // and the point set "Picks" on it.
    TekKvXYZPoints *AddPointSet(const QString &AColumns)
    {
        const QString file = tmp.filePath(QStringLiteral("interpretation.mdb"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("interp"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE PICKS (%1)").arg(AColumns)))
                << q.lastError().text().toStdString();
            const int columns = int(AColumns.count(QLatin1Char(',')) + 1);
            for (int r = 1; r <= 2; ++r) {
                QStringList values;
                for (int c = 0; c < columns; ++c)
                    values << QString::number(c == 0 ? r : 100 * r + c);
                EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO PICKS VALUES (%1)").arg(values.join(','))))
                    << q.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("interp"));
        auto src = std::make_unique<TekKvSourceAccess>();
        src->SetSourceName(QStringLiteral("Interpretation"));
        src->SetSourceSubType(TekKvSourceSubType::sstAccess);
        src->SetSource(file);
        src->SetOpen(true);
        EXPECT_TRUE(src->GetOpen()) << asked.join('\n').toStdString();
        KalvoraSourceManager()->Add(std::move(src));
        auto ds = std::make_unique<TekKvDatasetTabular>();
        ds->SetDatasetName(QStringLiteral("Picks"));
        ds->SetSourceName(QStringLiteral("Interpretation"));
        ds->From = QStringLiteral("PICKS");
        ds->FieldNameID = QStringLiteral("ID");
        ds->FieldNameX = QStringLiteral("X");
        ds->FieldNameY = QStringLiteral("Y");
        ds->FieldNameZ = QStringLiteral("Z");
        ds->UpdateEditable();
        KalvoraDatasetManager()->Add(std::move(ds));
        auto *points = new TekKvXYZPoints;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, points);
        points->SetDisplayName(QStringLiteral("Picks"));
        points->SetDatasetName(QStringLiteral("Picks"));
        points->UpdateOnline();
        points->RefreshData();
        return points;
    }
    void Select(TekKvObject *AObject)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(true);
        ASSERT_EQ(tree->SelectedKvObject(), AObject);
    }

    std::unique_ptr<InterpretationManagers> managers;
    std::unique_ptr<TfMain> main;
    QList<bool> offeredHelp;
    QStringList helpCaptions;
    QList<bool> helpIsDefault;
    QList<int> helpWidths;
    QStringList titles;
    QStringList opened;
    TWebOpener oldOpener = SetWebOpener([this](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
};

} // namespace

TEST_F(InterpretationUpdateHelp, StartEditSessionOnAnAccessTableAsksForTheUpdateWithItsHelpPage)
{
    TekKvXYZPoints *points = AddPointSet(QStringLiteral("ID INTEGER, X REAL, Y REAL, Z REAL, REMARK TEXT"));
    ASSERT_TRUE(points->Online()) << asked.join('\n').toStdString();
    Select(points);
    QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isVisible());
    ASSERT_TRUE(start->isEnabled()) << start->toolTip().toStdString();
    asked.clear();
    offeredHelp.clear();
    helpCaptions.clear();
    helpIsDefault.clear();
    start->trigger();
    pump();

    ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("needs to be updated to a SpatiaLite format in order to start "
                                                 "interpretation")))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Click Help for instructions")));
    // "Update Required" is the box's caption, not a line of its text.
    EXPECT_EQ(titles.value(0), QStringLiteral("Update Required"));
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The database \""))) << asked[0].toStdString();
    EXPECT_TRUE(offeredHelp[0]);
    EXPECT_TRUE(helpCaptions[0].isEmpty()) << "its Help keeps the standard caption";
    EXPECT_FALSE(helpIsDefault[0]);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://help.example/update-interpretation")});
    // Nothing was started.
    EXPECT_FALSE(points->Editing());
    EXPECT_FALSE(KalvoraEditor()->Editing());
}

TEST_F(InterpretationUpdateHelp, AnAccessTableWithoutThePointColumnsIsNotOfferedForEditing)
{
    TekKvXYZPoints *points = AddPointSet(QStringLiteral("ID INTEGER, X REAL, Y REAL, DEPTH REAL"));
    Select(points);
    QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(opened.isEmpty());
}

// A server source that cannot connect says so with "Help" for the server's
// installation, and that Help opens the program's page on it.
TEST_F(InterpretationUpdateHelp, AServerSourceThatCannotConnectOpensTheServerInstallationHelp)
{
    auto *s = dynamic_cast<TekKvSourceFirebird *>(KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFirebird));
    ASSERT_NE(s, nullptr);
    s->SetSourceName(QStringLiteral("Server"));
    s->SetHostName(QStringLiteral("127.0.0.1"));
    s->SetPort(closedPort()); // nobody listens: refused at once
    s->SetDatabase(QStringLiteral("/data/wells.fdb"));
    asked.clear();
    offeredHelp.clear();
    helpCaptions.clear();
    helpIsDefault.clear();
    helpWidths.clear();
    s->SetOpen(true);
    EXPECT_FALSE(s->GetOpen());
    ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Unable to connect to the database.")));
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("For Firebird Server installation press help!")));
    EXPECT_TRUE(offeredHelp[0]);
    // The Help button reads "Firebird help!", 150 pixels wide, and is the default.
    EXPECT_EQ(helpCaptions[0], QStringLiteral("Firebird help!"));
    EXPECT_TRUE(helpIsDefault[0]);
    EXPECT_EQ(helpWidths[0], 150);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://help.example/firebird-server")});
}
