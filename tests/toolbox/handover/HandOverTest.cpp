// Kalvora3D hands three grids to the toolbox through the hand-over file; the
// toolbox reads it, lists the grids and reads them exactly as GDAL does.
#include "../../shared/GridGdal.h"
#include "ekKalvoraToolBox.h"
#include "ekToolboxMain.h"
#include "kvKalvora.h"
#include "kvToolboxHandOver.h"
#include "kvFence.h"
#include "kvSource.h"
#include "qmTypes.h"
#include "qmGrid.h"

#include "TestUtils.h"

#include <QAction>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

gridgdal::TRaster Raster(int ANX, int ANY, double AX0, double AY0, double ASpacing, double ABase)
{
    gridgdal::TRaster r;
    r.NX = ANX;
    r.NY = ANY;
    r.GT[0] = AX0;
    r.GT[1] = ASpacing;
    r.GT[3] = AY0;
    r.GT[5] = -ASpacing;
    r.HasNoData = true;
    r.NoData = -9999;
    for (int y = 0; y < ANY; ++y)
        for (int x = 0; x < ANX; ++x)
            r.Values.push_back(ABase + x * 1.25 - y * 3.5);
    r.Values[size_t(ANX + 1)] = -9999;
    return r;
}

struct Fixture
{
    QTemporaryDir Dir;
    QStringList Grids;
    QString HandOver;
    Fixture()
    {
        // "A.grd" and "a.grd" are two files; the third an Arc ASCII grid.
        const struct
        {
            const char *Name, *Driver;
            gridgdal::TRaster R;
        } grids[] = {
            {"A.grd", "GS7BG", Raster(7, 5, 1000, 2050, 10, 5)},
            {"a.grd", "GSAG", Raster(4, 6, -20.5, 300.5, 2.5, -7)},
            {"c.ASC", "AAIGrid", Raster(5, 3, 500000, 6100030, 10, 100)},
        };
        for (const auto &g : grids) {
            Grids << Dir.filePath(QString::fromLatin1(g.Name));
            gridgdal::Write(g.Driver, Grids.last(), g.R);
        }
        HandOver = QDir(Dir.filePath("private")).filePath("~ToolboxObjects.xml");
    }
};

QList<TToolboxHandOverSource> Sources(const QStringList &AFiles)
{
    QList<TToolboxHandOverSource> list;
    int n = 0;
    for (const QString &f : AFiles) {
        TToolboxHandOverSource s;
        s.ClassName = QStringLiteral("TekKvSourceFile");
        s.SourceType = int(TekKvSourceType::stFile);
        s.SourceSubType = int(TekKvSourceSubType::sstFileGRD);
        s.SourceName = QStringLiteral("grid %1").arg(++n);
        s.Source = f;
        s.Extra = {{"FDBPwd", "hunter2"}, {"Comment", "kept"}};
        list << s;
    }
    return list;
}

} // namespace

TEST(ToolboxHandOver, FileIsOwnerOnlyWithoutSecrets)
{
    Fixture fx;
    auto sources = Sources(fx.Grids);
    sources[0].Source = QStringLiteral("Server=x;Password=hunter2;Database=wells");
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(fx.HandOver, u',', sources, {}, err)) << err.toStdString();
    const QFileInfo fi(fx.HandOver);
    EXPECT_EQ(
        fi.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    const QFileInfo dir(fi.absolutePath());
    EXPECT_FALSE(dir.permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QByteArray text = kvtest::readFile(fx.HandOver);
    EXPECT_FALSE(text.contains("hunter2")) << text.constData();
    EXPECT_TRUE(text.contains("kept"));
    EXPECT_TRUE(text.contains("Database=wells"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "Root");
    EXPECT_EQ(root.firstChildElement("DecimalSep").text(), ",");
    int sourceCount = 0;
    for (QDomElement e = root.firstChildElement("Sources").firstChildElement("Source"); !e.isNull();
         e = e.nextSiblingElement("Source"))
        ++sourceCount;
    EXPECT_EQ(sourceCount, 3);
    EXPECT_FALSE(root.firstChildElement("Objects").isNull());
    if (kvtest::haveProgram("xmllint")) {
        QString out;
        EXPECT_EQ(kvtest::runProgram("xmllint", {"--noout", fx.HandOver}, &out), 0) << out.toStdString();
    }
}

// Every spelling of a secret in a source (connection strings of each kind,
// addresses, elements named like a secret) is stripped from the hand-over
// file and masked in the sources' log lines; what is no secret stays.
TEST(ToolboxHandOver, NoSpellingOfASecretIsHandedOverOrLogged)
{
    struct TCase
    {
        const char *What;
        const char *Element; // empty: the spelling is the source's text
        const char *Text;
        const char *Secret;
        const char *Kept;
    } cases[] = {
        {"ADO password", "", "Provider=SQLOLEDB;Data Source=db;Password=S1-hunter;Initial Catalog=wells", "S1-hunter",
         "Initial Catalog=wells"},
        {"ODBC PWD", "", "DRIVER={FreeTDS};SERVER=db;UID=sa;PWD=S2-hunter;DATABASE=wells", "S2-hunter",
         "DATABASE=wells"},
        {"passwd", "", "Server=db;passwd=S3-hunter;Database=wells", "S3-hunter", "Database=wells"},
        {"PWD in braces", "", "DSN=wells;PWD={S4;hun}}ter};UID=sa", "S4;hun", "UID=sa"},
        {"Jet database password", "",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/wells.mdb;Jet OLEDB:Database Password=S5-hunter",
         "S5-hunter", "Data Source=/data/wells.mdb"},
        {"libpq password between blanks", "", "host=db port=5432 password=S6-hunter dbname=wells", "S6-hunter",
         "dbname=wells"},
        {"postgresql address", "", "postgresql://kv:S7-hunter@db:5432/wells", "S7-hunter", "@db:5432/wells"},
        {"https address", "", "https://user:S8-hunter@portal.example/api", "S8-hunter", "@portal.example/api"},
        {"address parameter", "", "https://portal.example/api?user=u&password=S9-hunter&format=json", "S9-hunter",
         "format=json"},
        {"Password element", "Password", "", "S10-hunter", ""},
        {"Pwd element", "FDBPwd", "", "S11-hunter", ""},
        {"PW element", "PW", "", "S12-hunter", ""},
        {"Passcode element", "Passcode", "", "S13-hunter", ""},
        {"Credentials element", "Credentials", "", "S14-hunter", ""},
        {"Key element", "Key", "", "S15-hunter", ""},
        {"Token element", "Token", "", "S16-hunter", ""},
        {"ApiKey element", "ApiKey", "", "S17-hunter", ""},
    };
    Fixture fx;
    QList<TToolboxHandOverSource> sources;
    for (const TCase &c : cases) {
        TToolboxHandOverSource s;
        s.ClassName = QStringLiteral("TekKvSourceODBC");
        s.SourceType = int(TekKvSourceType::stODBC);
        s.SourceName = QString::fromLatin1(c.What);
        s.Source = QString::fromLatin1(*c.Element ? "DSN=wells" : c.Text);
        if (*c.Element)
            s.Extra = {{QString::fromLatin1(c.Element), QString::fromLatin1(c.Secret)}, {"Comment", "kept"}};
        sources << s;
    }
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(fx.HandOver, u'.', sources, {}, err)) << err.toStdString();
    const QString text = QString::fromUtf8(kvtest::readFile(fx.HandOver));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    QStringList log;
    const TekSourceContext oldContext = SourceContext();
    SourceContext().WriteLogLine = [&log](const QString &ALine) { log << ALine; };
    QDomElement e = doc.documentElement().firstChildElement("Sources").firstChildElement("Source");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_FALSE(e.isNull());
        EXPECT_EQ(e.firstChildElement("SourceName").text(), QString::fromLatin1(c.What));
        const QString handed = e.firstChildElement("Source").text();
        if (*c.Element) {
            EXPECT_TRUE(e.firstChildElement(QString::fromLatin1(c.Element)).isNull());
            EXPECT_EQ(e.firstChildElement("Comment").text(), "kept");
        } else {
            EXPECT_TRUE(handed.contains(QLatin1String(c.Kept))) << handed.toStdString();
        }
        EXPECT_FALSE(text.contains(QLatin1String(c.Secret))) << handed.toStdString();
        e = e.nextSiblingElement("Source");
        // The log: the source's text, and an element's in both of its forms.
        log.clear();
        if (*c.Element) {
            SourceLog(QStringLiteral("Source: <%1>%2</%1>").arg(QLatin1String(c.Element), QLatin1String(c.Secret)));
            SourceLog(QStringLiteral("Source: DSN=wells;%1=%2;UID=sa")
                          .arg(QLatin1String(c.Element), QLatin1String(c.Secret)));
        } else {
            SourceLog(QStringLiteral("SetOpen: Source: ") + QString::fromLatin1(c.Text));
        }
        ASSERT_FALSE(log.isEmpty());
        for (const QString &l : log) {
            EXPECT_FALSE(l.contains(QLatin1String(c.Secret))) << l.toStdString();
            EXPECT_TRUE(l.contains(QLatin1String(*c.Element ? "Source: " : c.Kept))) << l.toStdString();
        }
    }
    SourceContext() = oldContext;
}

TEST(ToolboxHandOver, ToolboxListsTheGridsAsGdalReadsThem)
{
    Fixture fx;
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(fx.HandOver, u'.', Sources(fx.Grids), {}, err));
    // The path arrives quoted on the command line.
    TfToolboxMain main(u'"' + fx.HandOver + u'"');
    TfKalvoraToolBox *tb = main.CreateToolBox();
    ASSERT_EQ(tb->Sources().size(), 3);
    tb->PrepareShow();
    EXPECT_TRUE(tb->Action("aFileAddSource")->isEnabled());
    EXPECT_FALSE(tb->Action("aFileAddObjectRegions")->isEnabled());
    EXPECT_EQ(tb->Action("aFileAddSource")->toolTip(), "Add files used in the current Kalvora3D project");
    EXPECT_EQ(tb->Action("aFileAddObjectRegions")->toolTip(), "The Kalvora3D project has no region object");
    EXPECT_EQ(tb->Action("aFileAddObjectProfiles")->toolTip(), "The Kalvora3D project has no profile object");
    tb->AddSourceFiles(tb->Sources());

    QListWidget *list = tb->ItemList();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), "2D Grid Files");
    QStringList listed;
    for (int r = 1; r < 4; ++r)
        listed << list->item(r)->text();
    EXPECT_EQ(listed, fx.Grids) << "A.grd and a.grd are two items";

    const QLocale c = QLocale::c();
    for (int r = 1; r < 4; ++r) {
        auto *item = dynamic_cast<TekToolboxItemGrid *>(tb->RowItem(r));
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->FileName().toStdString());
        const gridgdal::TRaster g = gridgdal::Read(item->FileName());
        TGrid *hdr = item->Grid();
        ASSERT_EQ(hdr->NumNodesX(), g.NX);
        ASSERT_EQ(hdr->NumNodesY(), g.NY);
        const double minX = g.GT[0] + g.GT[1] / 2, maxY = g.GT[3] + g.GT[5] / 2;
        const double maxX = minX + (g.NX - 1) * g.GT[1], minY = maxY + (g.NY - 1) * g.GT[5];
        EXPECT_NEAR(hdr->MinX(), minX, 1e-9);
        EXPECT_NEAR(hdr->MaxX(), maxX, 1e-9);
        EXPECT_NEAR(hdr->MinY(), minY, 1e-9);
        EXPECT_NEAR(hdr->MaxY(), maxY, 1e-9);
        // The row's description shows the extent.
        const QString tip = list->item(r)->toolTip();
        EXPECT_TRUE(tip.contains(QStringLiteral("X %1 - %2").arg(c.toString(minX, 'g', 10), c.toString(maxX, 'g', 10))))
            << tip.toStdString();
        // Every node value as GDAL reads it.
        TGrid full(item->FileName(), false);
        double gmin = 1e300, gmax = -1e300;
        for (int row = 0; row < g.NY; ++row)
            for (int col = 0; col < g.NX; ++col) {
                const double gv = g.At(col, row);
                const double tv = full.GetValue(col, g.NY - 1 - row);
                if (g.HasNoData && gv == g.NoData) {
                    EXPECT_TRUE(full.IsBlankValue(tv));
                    continue;
                }
                EXPECT_DOUBLE_EQ(tv, gv) << col << "," << row;
                gmin = std::min(gmin, gv);
                gmax = std::max(gmax, gv);
            }
        EXPECT_DOUBLE_EQ(hdr->MinValue(), gmin);
        EXPECT_DOUBLE_EQ(hdr->MaxValue(), gmax);
    }

    // Selecting shows the descriptions beside the list; adding a listed grid again changes nothing.
    list->item(2)->setSelected(true);
    EXPECT_TRUE(tb->DetailsText().contains("2D grid 4 x 6 nodes")) << tb->DetailsText().toStdString();
    EXPECT_EQ(tb->AddFile(fx.Grids[1], false), nullptr);
    tb->RefreshItemList();
    EXPECT_EQ(list->count(), 4);
}

TEST(ToolboxHandOver, MissingOrBrokenHandOverGivesAnEmptyToolbox)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.xml");
    kvtest::writeFile(broken, "<Root><Sources>");
    struct Case
    {
        QString Arg;
        bool Error;
    } cases[] = {{"", false}, {dir.filePath("none.xml"), false}, {broken, true}};
    for (const Case &c : cases) {
        const TToolboxHandOver h = ReadToolboxHandOver(c.Arg);
        EXPECT_TRUE(h.Sources.isEmpty());
        EXPECT_TRUE(h.Objects.empty());
        EXPECT_EQ(!h.Error.isEmpty(), c.Error) << c.Arg.toStdString();
    }
}

namespace {

// A profile as the scene has it: a fence with nodes.
class TestProfile : public TekKvFence
{
public:
    TestProfile()
    {
        FenceNodes()->AddNew(500000.25, 6100000.5, 12.5, 1.5);
        FenceNodes()->AddNew(500100, 6100050.125, -3.25, 2);
        FenceNodes()->AddNew(500200.0005, 6100100, 0, 3);
    }
    QString ClassName() const override { return QStringLiteral("TekKvFenceProfile"); }
};

} // namespace

TEST(ToolboxHandOver, FencesAreWrittenWithTheirNodes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("~ToolboxObjects.xml");
    TestProfile profile;
    profile.SetDisplayName("Line 1");
    for (const QChar sep : {QChar(u'.'), QChar(u',')}) {
        QString err;
        ASSERT_TRUE(WriteToolboxHandOver(path, sep, {}, {&profile}, err)) << err.toStdString();
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(kvtest::readFile(path)));
        const QDomElement objects = doc.documentElement().firstChildElement("Objects");
        const QDomElement obj = objects.firstChildElement("Object");
        ASSERT_FALSE(obj.isNull());
        EXPECT_TRUE(obj.nextSiblingElement("Object").isNull());
        EXPECT_EQ(obj.firstChildElement("DecimalSep").text(), QString(sep));
        EXPECT_EQ(obj.firstChildElement("ClassName").text(), "TekKvFenceProfile");
        EXPECT_EQ(obj.firstChildElement("DisplayName").text(), "Line 1");
        const QDomNodeList coords = obj.firstChildElement("FenceNodes").elementsByTagName("Coord");
        ASSERT_EQ(coords.count(), 3);
        const QString first = coords.at(0).firstChildElement("Easting").text();
        EXPECT_EQ(first, QStringLiteral("500000") + sep + QStringLiteral("250"));
        EXPECT_EQ(coords.at(1).firstChildElement("Northing").text(),
                  QStringLiteral("6100050") + sep + QStringLiteral("125"));
        EXPECT_EQ(coords.at(2).firstChildElement("Value").text(), QStringLiteral("3") + sep + QStringLiteral("000"));
        // The nodes' own elevations, not a copy laid flat.
        EXPECT_EQ(coords.at(0).firstChildElement("Elevation").text(),
                  QStringLiteral("12") + sep + QStringLiteral("500"));
        EXPECT_EQ(coords.at(1).firstChildElement("Elevation").text(),
                  QStringLiteral("-3") + sep + QStringLiteral("250"));
    }
    // A project without sources and fences: empty Sources and Objects.
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(path, u'.', {}, {}, err));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(kvtest::readFile(path)));
    EXPECT_TRUE(doc.documentElement().firstChildElement("Sources").firstChildElement().isNull());
    EXPECT_TRUE(doc.documentElement().firstChildElement("Objects").firstChildElement().isNull());
}

#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"

#include <QElapsedTimer>
#include <QThread>

TEST(ToolboxHandOver, ToolboxStartsWithTheHandOverPathAsItsOnlyArgument)
{
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("HandOverTest"), dir.filePath("tmp"));
    QStringList messages;
    auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return TModalResult::mrOk;
    });
    // No toolbox program: nothing is written.
    const QString missing = dir.filePath("no such dir/Kalvora3DToolbox");
    EXPECT_FALSE(ToolBoxApplicationExecute(nullptr, missing));
    EXPECT_EQ(messages, QStringList{"Could not find Kalvora3D Toolbox: " + missing});
    EXPECT_FALSE(QFile::exists(ToolboxHandOverPath()));

    // A stand-in toolbox that records its arguments, one per line.
    const QString log = dir.filePath("args.txt");
    const QString stub = dir.filePath("toolbox stub.sh");
    kvtest::writeFile(stub, ("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + log + "'\n").toUtf8());
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int run = 0; run < 2; ++run) {
        QFile::remove(log);
        messages.clear();
        ASSERT_TRUE(ToolBoxApplicationExecute(nullptr, stub));
        EXPECT_TRUE(messages.isEmpty());
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(log) && t.elapsed() < 20000)
            QThread::msleep(50);
        QThread::msleep(100);
        const QStringList args = QString::fromUtf8(kvtest::readFile(log)).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(args, QStringList{ToolboxHandOverPath()}) << "run " << run;
        EXPECT_TRUE(ToolboxHandOverPath().startsWith(global.TempDirToolbox()));
        const TToolboxHandOver h = ReadToolboxHandOver(args.value(0));
        EXPECT_TRUE(h.Error.isEmpty());
    }
    SetMessageDlgHandler(old);
}

namespace {

class TestRegion : public TestProfile
{
public:
    QString ClassName() const override { return QStringLiteral("TekKvFenceRegion"); }
};

} // namespace

TEST(ToolboxHandOver, RegionsAndProfilesBecomeToolboxObjects)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("~ToolboxObjects.xml");
    TestProfile profile;
    profile.SetDisplayName("Line 1");
    TestRegion region;
    region.SetDisplayName("Area");
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(path, u',', {}, {&region, &profile}, err)) << err.toStdString();
    TfToolboxMain main(path);
    TfKalvoraToolBox *tb = main.CreateToolBox();
    ASSERT_EQ(tb->KvObjects()->Count(), 2) << "the toolbox knows the fence classes";
    EXPECT_EQ(tb->KvObjects()->GetItem(0)->ClassName(), "TekKvFenceRegion");
    EXPECT_EQ(tb->KvObjects()->GetItem(1)->ClassName(), "TekKvFenceProfile");
    tb->PrepareShow();
    EXPECT_TRUE(tb->Action("aFileAddObjectRegions")->isEnabled());
    EXPECT_TRUE(tb->Action("aFileAddObjectProfiles")->isEnabled());
    for (int i = 0; i < 2; ++i)
        tb->AddKvObject(tb->KvObjects()->GetItem(i));
    tb->RefreshItemList();
    QListWidget *list = tb->ItemList();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->text(), "Area");
    EXPECT_EQ(list->item(3)->text(), "Line 1");
    // The profile's nodes, read with the hand-over's decimal comma, draw its line.
    list->item(3)->setCheckState(Qt::Checked);
    ASSERT_EQ(tb->Map().Count(), 1);
    auto *layer = dynamic_cast<TkvGisLayerVector *>(tb->Map().Items(0));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->ShapeCount(), 1);
    EXPECT_EQ(layer->Shape(0)->ShapeType, TkvGisShapeType::stArc);
    ASSERT_EQ(layer->Shape(0)->Points.size(), 3u);
    EXPECT_DOUBLE_EQ(layer->Shape(0)->Points[0].X, 500000.25);
    EXPECT_DOUBLE_EQ(layer->Shape(0)->Points[1].Y, 6100050.125);
}

#include "kvSelectObjects.h"
#include "qmStringGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

// "Add Region Objects..." and "Add Profile Objects..." offer the handed-over
// fences of that kind in the "Select Objects" dialog; the chosen ones are listed.
TEST(ToolboxHandOver, AddObjectsCommandsOfferTheFencesInTheSelectObjectsDialog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("~ToolboxObjects.xml");
    TestProfile p1, p2;
    p1.SetDisplayName("Line 1");
    p2.SetDisplayName("Line 2");
    TestRegion region;
    region.SetDisplayName("Area");
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(path, u'.', {}, {&p1, &region, &p2}, err)) << err.toStdString();
    RegisterToolboxKvObjectClasses();
    const TToolboxHandOver handOver = ReadToolboxHandOver(path);
    ASSERT_EQ(handOver.Objects.size(), 3u);
    TfKalvoraToolBox window;
    TfKalvoraToolBox *tb = &window;
    for (TekKvObject *o : handOver.Objects)
        tb->KvObjects()->Add(o);
    tb->PrepareShow();
    const struct
    {
        const char *Action;
        QStringList Offered;
        QStringList Listed;
    } cases[] = {
        {"aFileAddObjectProfiles", {"Line 1", "Line 2"}, {"Profiles", "Line 1", "Line 2"}},
        {"aFileAddObjectRegions", {"Area"}, {"Regions", "Area", "Profiles", "Line 1", "Line 2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Action);
        QStringList offered;
        QTimer::singleShot(50, qApp, [&] {
            auto *d = qobject_cast<TfKvSelectObjectsEditor *>(QApplication::activeModalWidget());
            if (!d)
                return;
            for (int r = 0; r < d->sgObjects->rowCount(); ++r)
                if (TekKvObject *o = d->RowObject(r))
                    offered << o->DisplayName();
            // Every row offered, chosen as one range.
            d->sgObjects->setRangeSelected(
                QTableWidgetSelectionRange(1, 0, d->sgObjects->rowCount() - 1, d->sgObjects->columnCount() - 1), true);
            d->sgObjects->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
            d->bOK->click();
        });
        tb->Action(QString::fromLatin1(c.Action))->trigger();
        EXPECT_EQ(offered, c.Offered);
        QStringList listed;
        for (int r = 0; r < tb->ItemList()->count(); ++r)
            listed << tb->ItemList()->item(r)->text();
        EXPECT_EQ(listed, c.Listed);
    }
}

#include "kvSource.h"

TEST(ToolboxHandOver, ProjectSourcesAreHandedOverWithTheirLocatedFiles)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("project");
    QDir().mkpath(project);
    const QString inProject = QDir(project).filePath("wells.csv");
    kvtest::writeFile(inProject, "X;Y\n1;2\n");
    const QString outside = dir.filePath("grids/top.grd");
    QDir().mkpath(dir.filePath("grids"));
    kvtest::writeFile(outside, "DSAA\n");
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    const TekSourceContext oldContext = SourceContext();
    SourceContext().ProjectDir = [project] { return project; };
    struct Case
    {
        const char *Name;
        QString Stored;
        QString HandedOver;
    } cases[] = {
        // The file of that name in the project folder, whatever the project stores.
        {"moved", QStringLiteral("/nowhere/old/wells.csv"), inProject},
        {"outside", outside, outside},
        {"missing", QStringLiteral("/nowhere/gone.txt"), QStringLiteral("/nowhere/gone.txt")},
    };
    for (const Case &c : cases) {
        TekKvSource *s = sources.AddNewSource(TekKvSourceType::stFile);
        s->SetSourceName(QString::fromLatin1(c.Name));
        s->SetSource(c.Stored);
    }
    InstallToolboxSourceCollector();
    const QList<TToolboxHandOverSource> handed = CollectToolboxSources();
    SetToolboxSourceCollector({});
    EXPECT_FALSE(sources.SaveRelativePaths()) << "the flag is cleared again";
    ASSERT_EQ(handed.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(handed[i].SourceName, QString::fromLatin1(cases[i].Name));
        EXPECT_EQ(handed[i].ClassName, sources.Items(i)->ClassName());
        EXPECT_EQ(handed[i].SourceType, int(TekKvSourceType::stFile));
        EXPECT_EQ(QDir::cleanPath(handed[i].Source), QDir::cleanPath(cases[i].HandedOver));
    }
    // The project keeps its stored paths.
    EXPECT_EQ(sources.Items(0)->SourceOrig(), cases[0].Stored);
    SourceContext() = oldContext;
    SetKalvoraSourceManager(nullptr);
}

#include "kvSourceManagerEditor.h"

#include <QMenuBar>
#include <QPointer>

// "File > Add Files From Source Manager..." shows the project's handed-over
// sources in the Source Manager dialog, only the grid and text files among
// them; the files of the rows chosen together are listed.
TEST(ToolboxHandOver, AddFilesFromSourceManagerListsTheFilesOfTheChosenSources)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("project");
    QDir().mkpath(project);
    const QString grid = QStringLiteral("/work/shared/testdata/real/surfer/surfdem.grd");
    ASSERT_TRUE(QFileInfo::exists(grid));
    const QString text = QDir(project).filePath("wells.csv");
    kvtest::writeFile(text, "X;Y;Z\n500000;6100000;12.5\n500010;6100020;13.25\n");
    const QString picture = QDir(project).filePath("map.bmp");
    kvtest::writeFile(picture, "BM");

    // The modelling program's sources as its source manager holds them.
    TekKalvoraSourceManager project_sources;
    SetKalvoraSourceManager(&project_sources);
    const TekSourceContext oldContext = SourceContext();
    SourceContext().ProjectDir = [project] { return project; };
    const struct
    {
        TekKvSourceType Type;
        TekKvSourceSubType SubType;
        const char *Name;
        QString File;
    } made[] = {
        {TekKvSourceType::stFile, TekKvSourceSubType::sstFileBMP, "picture", picture},
        {TekKvSourceType::stFile, TekKvSourceSubType::sstFileGRD, "terrain", grid},
        {TekKvSourceType::stCSV, TekKvSourceSubType::sstCSVCSV, "wells", text},
    };
    for (const auto &m : made) {
        TekKvSource *s = project_sources.AddNewSource(m.Type);
        ASSERT_NE(s, nullptr);
        s->SetSourceName(QString::fromLatin1(m.Name));
        s->SetSourceSubType(m.SubType);
        s->SetSource(m.File);
    }
    InstallToolboxSourceCollector();
    const QList<TToolboxHandOverSource> handed = CollectToolboxSources();
    SetToolboxSourceCollector({});
    SourceContext() = oldContext;
    SetKalvoraSourceManager(nullptr);
    const QString handOver = dir.filePath("private/~ToolboxObjects.xml");
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(handOver, u'.', handed, {}, err)) << err.toStdString();

    TfToolboxMain main(handOver);
    TfKalvoraToolBox *tb = main.CreateToolBox();
    ASSERT_EQ(tb->SourceManager()->Count(), 3);
    tb->PrepareShow();
    QAction *command = nullptr;
    for (QAction *m : tb->menuBar()->actions())
        if (m->menu() && m->text() == "File")
            for (QAction *c : m->menu()->actions())
                if (c->text() == "Add Files From Source Manager...")
                    command = c;
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();

    QStringList offered;
    bool multi = false;
    QTimer::singleShot(50, qApp, [&] {
        auto *d = qobject_cast<TfKalvoraSourceManagerEditor *>(QApplication::activeModalWidget());
        if (!d) {
            // Another dialog: closed, so that the test fails instead of waiting.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        multi = d->sgSources->selectionMode() == QAbstractItemView::ExtendedSelection;
        for (int r = 0; r < d->sgSources->rowCount(); ++r)
            offered << d->sgSources->item(r, TfKalvoraSourceManagerEditor::colSource)->toolTip();
        // Both rows chosen as one range.
        d->sgSources->setRangeSelected(
            QTableWidgetSelectionRange(0, 0, d->sgSources->rowCount() - 1, d->sgSources->columnCount() - 1), true);
        d->bOK->click();
    });
    command->trigger();
    EXPECT_TRUE(multi);
    EXPECT_EQ(offered, QStringList({grid, text}));
    QStringList listed;
    for (int r = 0; r < tb->ItemList()->count(); ++r)
        listed << tb->ItemList()->item(r)->text();
    EXPECT_EQ(listed, QStringList({"2D Grid Files", grid, "Text Files (*.csv, *.txt)", text}));
    auto *item = dynamic_cast<TekToolboxItemGrid *>(tb->RowItem(1));
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->Grid()->NumNodesX(), 1);

    // A hand-over with nothing the dialog would offer leaves the command
    // disabled.
    auto pictureOnly = std::make_shared<TekKalvoraSourceManager>();
    TekKvSource *only = pictureOnly->AddNewSource(TekKvSourceType::stFile);
    only->SetSourceSubType(TekKvSourceSubType::sstFileBMP);
    only->SetSource(picture);
    TfKalvoraToolBox other;
    other.SetSourceManager(pictureOnly);
    other.PrepareShow();
    EXPECT_FALSE(other.Action("aFileAddSource")->isEnabled());
    EXPECT_EQ(other.Action("aFileAddSource")->toolTip(), "The Kalvora3D project has no grid or text file source");
}

// A window made before the start timer fired is the program's window: the
// timer does not free it and make another (it fired inside a dialog of the
// first window on a slow machine).
TEST(ToolboxHandOver, AWindowMadeBeforeTheStartTimerIsKept)
{
    Fixture fx;
    QString err;
    ASSERT_TRUE(WriteToolboxHandOver(fx.HandOver, u'.', Sources(fx.Grids), {}, err));
    TfToolboxMain main(fx.HandOver);
    QPointer<TfKalvoraToolBox> tb = main.CreateToolBox();
    ASSERT_FALSE(tb.isNull());
    bool finished = false;
    QObject::connect(&main, &TfToolboxMain::Finished, [&] { finished = true; });
    // A window the timer shows is closed, so that the test fails instead of
    // waiting.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TfKalvoraToolBox *>(w) && w->isVisible())
                w->close();
    });
    closer.start(50);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(tb.isNull()) << "the timer freed the window";
    EXPECT_FALSE(finished) << "the timer made and showed another window";
}
