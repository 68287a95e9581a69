// "Toolbox Standalone Application..." of the main window: the toolbox started
// with the hand-over file lists the project's sources, its regions and
// profiles, and shows a text file configured in its editor on its map; the
// fences it reads have the nodes of the scene, elevations and values too.
#include "AppFixture.h"

#include "ekKalvoraToolBox.h"
#include "ekToolboxCSVEditor.h"
#include "ekToolboxMain.h"
#include "kvFence.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvKalvora.h"
#include "kvMainForm.h"
#include "kvMenuCommand.h"
#include "kvProgramManagers.h"
#include "kvSelectObjects.h"
#include "kvSource.h"
#include "kvSourceDBX.h"
#include "kvSourcePassword.h"
#include "kvSourceManagerEditor.h"
#include "kvSourcesInProgram.h"
#include "kvDatasetsInProgram.h"
#include "kvToolboxHandOver.h"
#include "kvWelcome.h"
#include "qmStringGrid.h"
#include "qmTypes.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <iterator>
#include <map>
#include <vector>

namespace {

// Plays the user's part on the next modal window once it is shown.
void AnswerNextModalOfToolbox(std::function<void(QWidget *)> AAnswer, int ATries = 3000)
{
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (QWidget *w = QApplication::activeModalWidget()) {
            AAnswer(w);
            return;
        }
        if (ATries > 0)
            AnswerNextModalOfToolbox(std::move(AAnswer), ATries - 1);
    });
}

// Selects every row of the list of a selection dialog and confirms it.
void AcceptAllRowsOfToolboxDialog(QWidget *ADialog, QStringList &ARows)
{
    // The "Select Objects" dialog: every object row chosen as one range.
    if (auto *objects = qobject_cast<TfKvSelectObjectsEditor *>(ADialog)) {
        for (int r = 0; r < objects->sgObjects->rowCount(); ++r)
            if (TekKvObject *o = objects->RowObject(r))
                ARows << o->DisplayName();
        objects->sgObjects->setRangeSelected(
            QTableWidgetSelectionRange(1, 0, objects->sgObjects->rowCount() - 1, objects->sgObjects->columnCount() - 1),
            true);
        objects->bOK->click();
        return;
    }
    // The "Source Manager" dialog: every source row chosen, its file recorded.
    if (auto *sources = qobject_cast<TfKalvoraSourceManagerEditor *>(ADialog)) {
        for (int r = 0; r < sources->sgSources->rowCount(); ++r)
            ARows << sources->sgSources->item(r, TfKalvoraSourceManagerEditor::colSource)->toolTip();
        sources->sgSources->setRangeSelected(
            QTableWidgetSelectionRange(0, 0, sources->sgSources->rowCount() - 1, sources->sgSources->columnCount() - 1),
            true);
        sources->bOK->click();
        return;
    }
    if (auto *list = ADialog->findChild<QListWidget *>()) {
        for (int i = 0; i < list->count(); ++i) {
            ARows << list->item(i)->text();
            list->item(i)->setSelected(true);
        }
    }
    if (auto *d = qobject_cast<QDialog *>(ADialog))
        d->accept();
}

using ToolboxProgramManagers = kvtest::TProgramManagers;

class ToolboxFromMain : public AppFixture
{
};

} // namespace

TEST_F(ToolboxFromMain, ToolboxShowsTheProjectsSourcesRegionsAndATextFileOnItsMap)
{
    const ToolboxProgramManagers managers;
    // A new user's start: the welcome dialog's default choice, a new project.
    const auto started = StartWithNewProject();
    TfMain &main = *started;
    // The project: a text file of points as a source, a region and a profile.
    const QString csv = tmp.filePath(QStringLiteral("wells.csv"));
    kvtest::writeFile(csv, "ID;Easting;Northing;Elevation;Value;Remark\n"
                           "B1;570100;6215100;12.5;3;dry\n"
                           "B2;570400;6215300;9;4;wet\n"
                           "B3;570800;6215250;7.25;5;dry\n");
    TekKvSource *source = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stCSV);
    source->SetSourceName(QStringLiteral("Wells text"));
    source->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
    source->SetSource(csv);
    TqmCoords square;
    for (const auto &[x, y] : {std::pair{570000.0, 6215000.0}, std::pair{571000.0, 6215000.0},
                               std::pair{571000.0, 6216000.0}, std::pair{570000.0, 6216000.0}})
        square.AddNew(x, y, 0);
    ASSERT_NE(CreateRegion(QStringLiteral("Model area"), square, false, 100, -100), nullptr);
    TqmCoords line;
    line.AddNew(570100, 6215500, 0);
    line.AddNew(570900, 6215600, 0);
    ASSERT_NE(CreateProfile(QStringLiteral("Line A"), line, false, 100, -100, 100, -100, 100, -100), nullptr);

    QAction *start = kvtest::MenuCommand(main, QStringLiteral("Toolbox"), QStringLiteral("aToolBoxApplication"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());

    QString handOver, program;
    QStringList sourceRows, regionRows, profileRows, rows;
    bool driven = false;
    int layersShown = 0;
    std::vector<TkvGisShapeType> shapeTypes;
    std::vector<TkvGisPoint> points;
    QString xColumn, yColumnOffered, zColumn, valueColumn, idColumn;
    QStringList numericOffered;
    auto oldLauncher = SetToolboxLauncher([&](const QString &AProgram, const QString &APath) {
        program = AProgram;
        handOver = APath;
        // The toolbox program's run, in this process: its hidden main object
        // reads the hand-over file on its first tick and shows its window.
        TfToolboxMain toolbox(u'"' + APath + u'"');
        // Once the window is shown, the user's part; then the window closes.
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
            TfKalvoraToolBox *tb = toolbox.ToolBox();
            if (!tb || !tb->isVisible())
                return;
            poll.stop();
            driven = true;
            AnswerNextModalOfToolbox([&](QWidget *w) { AcceptAllRowsOfToolboxDialog(w, sourceRows); });
            tb->Action(QStringLiteral("aFileAddSource"))->trigger();
            AnswerNextModalOfToolbox([&](QWidget *w) { AcceptAllRowsOfToolboxDialog(w, regionRows); });
            tb->Action(QStringLiteral("aFileAddObjectRegions"))->trigger();
            AnswerNextModalOfToolbox([&](QWidget *w) { AcceptAllRowsOfToolboxDialog(w, profileRows); });
            tb->Action(QStringLiteral("aFileAddObjectProfiles"))->trigger();
            QListWidget *list = tb->ItemList();
            for (int r = 0; r < list->count(); ++r)
                rows << QFileInfo(list->item(r)->text()).fileName();
            // Checking the text file opens its editor first.
            AnswerNextModalOfToolbox([&](QWidget *w) {
                auto *editor = qobject_cast<TfToolboxCSVEditor *>(w);
                if (!editor)
                    return;
                xColumn = editor->cbX->currentText();
                yColumnOffered = editor->cbY->currentText();
                zColumn = editor->cbZ->currentText();
                valueColumn = editor->cbValue->currentText();
                idColumn = editor->cbID->currentText();
                for (int i = 0; i < editor->cbX->count(); ++i)
                    numericOffered << editor->cbX->itemText(i);
                editor->cbY->setCurrentText(QStringLiteral("Northing"));
                editor->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
            });
            for (int r = 0; r < list->count(); ++r)
                if (tb->RowItem(r))
                    list->item(r)->setCheckState(Qt::Checked);
            layersShown = tb->Map().Count();
            for (int i = 0; i < tb->Map().Count(); ++i)
                if (auto *v = dynamic_cast<TkvGisLayerVector *>(tb->Map().Items(i)))
                    for (int s = 0; s < v->ShapeCount(); ++s) {
                        shapeTypes.push_back(v->Shape(s)->ShapeType);
                        if (v->Shape(s)->ShapeType == TkvGisShapeType::stPoint)
                            points.insert(points.end(), v->Shape(s)->Points.begin(), v->Shape(s)->Points.end());
                    }
            tb->close();
        });
        poll.start();
        QEventLoop loop;
        QObject::connect(&toolbox, &TfToolboxMain::Finished, &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    });
    start->trigger();
    SetToolboxLauncher(oldLauncher);

    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(program).fileName(), QStringLiteral("Kalvora3DToolbox"));
    EXPECT_EQ(handOver, ToolboxHandOverPath());
    ASSERT_TRUE(driven) << "the toolbox window was shown";
    EXPECT_EQ(sourceRows, QStringList{csv});
    EXPECT_EQ(regionRows, QStringList{QStringLiteral("Model area")});
    EXPECT_EQ(profileRows, QStringList{QStringLiteral("Line A")});
    EXPECT_EQ(rows,
              QStringList({"Text Files (*.csv, *.txt)", "wells.csv", "Regions", "Model area", "Profiles", "Line A"}));
    // The editor offers the numeric columns; X and Y start on the first of them.
    EXPECT_EQ(numericOffered, QStringList({"Easting", "Northing", "Elevation", "Value"}));
    EXPECT_EQ(xColumn, QStringLiteral("Easting"));
    EXPECT_EQ(yColumnOffered, QStringLiteral("Easting"));
    EXPECT_EQ(zColumn, QString());
    EXPECT_EQ(valueColumn, QStringLiteral("Value"));
    EXPECT_EQ(idColumn, QStringLiteral("ID"));
    // Three layers: the text file's points, the region's polygon, the profile's line.
    EXPECT_EQ(layersShown, 3);
    EXPECT_EQ(std::count(shapeTypes.begin(), shapeTypes.end(), TkvGisShapeType::stPoint), 3);
    EXPECT_EQ(std::count(shapeTypes.begin(), shapeTypes.end(), TkvGisShapeType::stPolygon), 1);
    EXPECT_EQ(std::count(shapeTypes.begin(), shapeTypes.end(), TkvGisShapeType::stArc), 1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[1].X, 570400);
    EXPECT_DOUBLE_EQ(points[1].Y, 6215300);
}

// The toolbox reads each fence node's elevation and value from the hand-over
// file as the scene has them, for profiles and regions alike.
TEST_F(ToolboxFromMain, HandedOverFencesKeepTheElevationAndValueOfEveryNode)
{
    const ToolboxProgramManagers managers;
    const auto started = StartWithNewProject();
    TfMain &main = *started;
    struct TNode
    {
        double X, Y, Z, V;
    };
    const struct
    {
        const char *Name;
        bool Region;
        std::vector<TNode> Nodes;
    } fences[] = {
        {"Line A", false, {{570100, 6215500, 12.5, 3.25}, {570500, 6215550, -4.125, 0}, {570900, 6215600, 7, -1.5}}},
        {"Model area",
         true,
         {{570000, 6215000, 20, 1}, {571000, 6215000, 21.5, 2}, {571000, 6216000, -0.25, 3}, {570000, 6216000, 0, 4}}},
    };
    for (const auto &f : fences) {
        TqmCoords nodes;
        for (const TNode &n : f.Nodes)
            nodes.AddNew(n.X, n.Y, n.Z);
        TekKvFence *fence = f.Region ? static_cast<TekKvFence *>(CreateRegion(f.Name, nodes, false, 100, -100))
                                     : CreateProfile(f.Name, nodes, false, 100, -100, 100, -100, 100, -100);
        ASSERT_NE(fence, nullptr) << f.Name;
        ASSERT_EQ(fence->FenceNodes()->Count(), int(f.Nodes.size())) << f.Name;
        for (size_t i = 0; i < f.Nodes.size(); ++i) {
            fence->FenceNodes()->GetItem(int(i))->SetElevation(f.Nodes[i].Z);
            fence->FenceNodes()->GetItem(int(i))->SetValue(f.Nodes[i].V);
        }
    }
    QAction *start = kvtest::MenuCommand(main, QStringLiteral("Toolbox"), QStringLiteral("aToolBoxApplication"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());

    // What the toolbox read, per fence: its class and its nodes.
    std::map<QString, std::pair<QString, std::vector<TNode>>> read;
    bool shown = false;
    auto oldLauncher = SetToolboxLauncher([&](const QString &, const QString &APath) {
        TfToolboxMain toolbox(u'"' + APath + u'"');
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
            TfKalvoraToolBox *tb = toolbox.ToolBox();
            if (!tb || !tb->isVisible())
                return;
            poll.stop();
            shown = true;
            for (int i = 0; i < tb->KvObjects()->Count(); ++i)
                if (auto *fence = dynamic_cast<TekKvFence *>(tb->KvObjects()->GetItem(i))) {
                    auto &entry = read[fence->DisplayName()];
                    entry.first = fence->ClassName();
                    for (const TqmCoord *c : *fence->FenceNodes())
                        entry.second.push_back({c->Easting(), c->Northing(), c->Elevation(), c->Value()});
                }
            tb->close();
        });
        poll.start();
        QEventLoop loop;
        QObject::connect(&toolbox, &TfToolboxMain::Finished, &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    });
    start->trigger();
    SetToolboxLauncher(oldLauncher);

    ASSERT_TRUE(shown) << "the toolbox window was shown";
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    ASSERT_EQ(read.size(), std::size(fences));
    for (const auto &f : fences) {
        SCOPED_TRACE(f.Name);
        const auto it = read.find(QString::fromLatin1(f.Name));
        ASSERT_NE(it, read.end());
        EXPECT_EQ(it->second.first,
                  f.Region ? QStringLiteral("TekKvFenceRegion") : QStringLiteral("TekKvFenceProfile"));
        ASSERT_EQ(it->second.second.size(), f.Nodes.size());
        for (size_t i = 0; i < f.Nodes.size(); ++i) {
            SCOPED_TRACE(i);
            const TNode &got = it->second.second[i];
            EXPECT_DOUBLE_EQ(got.X, f.Nodes[i].X);
            EXPECT_DOUBLE_EQ(got.Y, f.Nodes[i].Y);
            EXPECT_DOUBLE_EQ(got.Z, f.Nodes[i].Z);
            EXPECT_DOUBLE_EQ(got.V, f.Nodes[i].V);
        }
    }
}

// "Toolbox Standalone Application..." hands the project's sources over
// without their secrets: the passwords of connection strings of each kind and
// of addresses, and a server source's password element, are not in the
// file; the sources and what is no secret are.
TEST_F(ToolboxFromMain, TheHandOverFileHoldsNoSecretOfTheProjectsSources)
{
    const ToolboxProgramManagers managers;
    QTemporaryDir keys;
    kv::sources::SetPasswordKeyDir(keys.path());
    const auto started = StartWithNewProject();
    TfMain &main = *started;
    struct TCase
    {
        const char *Name, *Connection, *Secret, *Kept;
    } cases[] = {
        {"ADO", "Provider=SQLOLEDB;Data Source=db;Password=S1-hunter;Initial Catalog=wells", "S1-hunter",
         "Initial Catalog=wells"},
        {"ODBC", "DRIVER={FreeTDS};SERVER=db;UID=sa;PWD={S2;hun}}ter};DATABASE=wells", "S2;hun", "DATABASE=wells"},
        {"Jet", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/wells.mdb;Jet OLEDB:Database Password=S3-hunter",
         "S3-hunter", "Data Source=/data/wells.mdb"},
        {"libpq", "host=db port=5432 password=S4-hunter dbname=wells", "S4-hunter", "dbname=wells"},
        {"PostgreSQL address", "postgresql://kv:S5-hunter@db:5432/wells", "S5-hunter", "postgresql://kv@db:5432/wells"},
        {"https address", "https://user:S6-hunter@portal.example/api", "S6-hunter", "https://user@portal.example/api"},
    };
    for (const TCase &c : cases) {
        TekKvSource *s = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stODBC);
        ASSERT_NE(s, nullptr);
        s->SetSourceName(QString::fromLatin1(c.Name));
        s->SetSource(QString::fromLatin1(c.Connection));
    }
    auto *server = dynamic_cast<TekKvSourceDBX *>(KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFirebird));
    ASSERT_NE(server, nullptr);
    server->SetSourceName(QStringLiteral("Server wells"));
    server->SetSource(QStringLiteral("127.0.0.1:/data/wells.fdb"));
    server->SetUserName(QStringLiteral("kv"));
    server->SetPassword(QStringLiteral("S7-hunter"));

    QAction *start = kvtest::MenuCommand(main, QStringLiteral("Toolbox"), QStringLiteral("aToolBoxApplication"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());
    QString handOver;
    QByteArray text;
    auto oldLauncher = SetToolboxLauncher([&](const QString &, const QString &APath) {
        handOver = APath;
        text = kvtest::readFile(APath);
        return true;
    });
    start->trigger();
    SetToolboxLauncher(oldLauncher);
    ASSERT_EQ(handOver, ToolboxHandOverPath());
    ASSERT_FALSE(text.isEmpty());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(text.contains(QByteArray("<SourceName>") + c.Name + "</SourceName>"));
        EXPECT_TRUE(text.contains(c.Kept)) << text.constData();
        EXPECT_FALSE(text.contains(c.Secret)) << text.constData();
    }
    EXPECT_TRUE(text.contains("<SourceName>Server wells</SourceName>"));
    EXPECT_TRUE(text.contains("<UserName>kv</UserName>"));
    EXPECT_FALSE(text.contains("S7-hunter"));
    EXPECT_FALSE(text.contains("KVPW1:")) << "no password in its protected form either";
    EXPECT_FALSE(text.contains("<Password>")) << text.constData();
}
