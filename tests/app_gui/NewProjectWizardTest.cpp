// File > New Project runs the "New Project Wizard": the project gets the
// extent entered, a terrain from a local grid file, a map with the chosen
// coordinate system and an OpenStreetMap background asked from a web map
// service (a loopback stub); Cancel leaves the base project. The map node
// of the new project takes a click in the object tree.
#include "AppFixture.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "WellsFixture.h"
#include "WizardSupport.h"

#include "kvCacheManager.h"
#include "kvBaseProject.h"
#include "kvExtentFrame.h"
#include "kvUnitHandling.h"
#include "kvUnitHandlingForms.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvSourcesInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapLayer.h"
#include "kvNewProjectWizard.h"
#include "kvSqlConnection.h"
#include "kvSurface.h"
#include "kvWells.h"
#include "kvWelcome.h"
#include "kvWizardControl.h"
#include "qmRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <set>

#include <osg/ComputeBoundsVisitor>
#include <osg/MatrixTransform>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

namespace {

// Answers every request with a small WMS 1.1.1 capabilities document and
// notes the requests.
class TNewProjStubWms : public QObject
{
public:
    TNewProjStubWms()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Answer(s); });
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/wms?").arg(FServer.serverPort()); }
    QStringList Requests;

private:
    void Answer(QTcpSocket *s)
    {
        const QByteArray head = s->readAll();
        Requests << QString::fromLatin1(head.left(head.indexOf("\r\n")));
        const QByteArray body =
            "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"1.1.1\"><Service><Name>OGC:WMS</Name>"
            "<Title>stub</Title></Service><Capability><Request><GetMap><Format>image/png</Format>"
            "<DCPType><HTTP><Get><OnlineResource href=\""
            + Url().toLatin1()
            + "\"/></Get></HTTP></DCPType></GetMap></Request><Layer><Title>osm</Title><Name>osm</Name>"
              "<SRS>EPSG:25832</SRS><LatLonBoundingBox minx=\"8\" miny=\"54\" maxx=\"13\" maxy=\"58\"/></Layer>"
              "</Capability></WMT_MS_Capabilities>";
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/vnd.ogc.wms_xml\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer FServer;
};

class NewProjectWizard : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The remembered extent is put back afterwards, for the tests that follow.
        rememberedExtent = NewProjectDefaultExtent();
        // The program's source and dataset managers.
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
        oldEpsg = TfKalvoraNewProjectWizard::SetEpsgQuery([this](QWidget *, int) {
            ++epsgAsked;
            return epsgAnswer;
        });
        main = StartWithNewProject();
    }
    void TearDown() override
    {
        main.reset();
        if (TqmRegistry *reg = ProgramRegistry()) {
            const QString key = TekKalvoraGlobal::GeneralSettingsKey() + QStringLiteral("\\NewProj\\");
            reg->SetValue(key, QStringLiteral("ExtentMinX"), rememberedExtent.MinX());
            reg->SetValue(key, QStringLiteral("ExtentMaxX"), rememberedExtent.MaxX());
            reg->SetValue(key, QStringLiteral("ExtentMinY"), rememberedExtent.MinY());
            reg->SetValue(key, QStringLiteral("ExtentMaxY"), rememberedExtent.MaxY());
        }
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        TfKalvoraNewProjectWizard::SetEpsgQuery(oldEpsg);
        AppFixture::TearDown();
    }
    // File > New Project, the wizard kept open for the test.
    TfKalvoraNewProjectWizard *OpenFromMenu()
    {
        TfKalvoraNewProjectWizard *shown = nullptr;
        onModeless = [&shown](QDialog &d) {
            shown = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
            return -1; // left open for the test
        };
        QAction *item = nullptr;
        for (QAction *m : main->menuBar()->actions())
            if (m->menu() && m->text().remove(QLatin1Char('&')) == QLatin1String("File"))
                for (QAction *a : m->menu()->actions())
                    if (a->objectName() == QLatin1String("aFileNewProject"))
                        item = a;
        EXPECT_NE(item, nullptr);
        answer = TModalResult::mrNo; // do not save; data may be lost
        if (item)
            item->trigger();
        onModeless = nullptr;
        return shown;
    }
    static void SetExtent(TfKalvoraNewProjectWizard *AWizard, double AMinX, double AMaxX, double AMinY, double AMaxY)
    {
        AWizard->frExtent->seMinX->setValue(AMinX);
        AWizard->frExtent->seMaxX->setValue(AMaxX);
        AWizard->frExtent->seMinY->setValue(AMinY);
        AWizard->frExtent->seMaxY->setValue(AMaxY);
    }
    // A Surfer text grid of nx by 3 nodes over the range.
    QString WriteGrid(int ANodesX, double AMinX, double AMaxX, double AMinY, double AMaxY)
    {
        const QString name = tmp.filePath(QStringLiteral("terrain%1.grd").arg(ANodesX));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "DSAA\n" + QByteArray::number(ANodesX) + " 3\n" + QByteArray::number(AMinX, 'f', 2) + " "
                          + QByteArray::number(AMaxX, 'f', 2) + "\n" + QByteArray::number(AMinY, 'f', 2) + " "
                          + QByteArray::number(AMaxY, 'f', 2) + "\n10 40\n";
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < ANodesX; ++i)
                text += QByteArray::number(10 + (i * 30) / std::max(1, ANodesX - 1)) + " ";
            text += "\n";
        }
        f.write(text);
        return name;
    }
    TekKvMap *NewestMap() const
    {
        TekKvRootMap *maps = main->Kalvora()->KvRootMap();
        return maps && maps->Count() > 0 ? dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1)) : nullptr;
    }
    std::unique_ptr<TfMain> main;
    TfKalvoraNewProjectWizard::TEpsgQuery oldEpsg;
    TqmExtent rememberedExtent;
    int epsgAnswer = 25832;
    int epsgAsked = 0;
};

} // namespace

TEST_F(NewProjectWizard, EmptyProjectGetsTheEnteredExtentAndAMapWithItsCoordinateSystem)
{
    TNewProjStubWms wms;
    global.SetURL_OpenStreetMap_World(wms.Url());
    TfKalvoraNewProjectWizard *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(global.NewProjectWizardActive());
    TekWizardControl *wiz = w->Wizard();
    w->rbModeEmpty->setChecked(true);
    EXPECT_EQ(wiz->Route(), (QStringList{"Welcome", "Terrain Source", "Scene Extent", "Data", "Units ", "Finish"}));
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_EQ(wiz->ActivePage(), int(TfKalvoraNewProjectWizard::wpAdvancedExtent));
    // A minimum above its maximum keeps the page.
    SetExtent(w, 600000, 590000, 6100000, 6105000);
    EXPECT_FALSE(wiz->GoNext());
    SetExtent(w, 590000, 596000, 6100000, 6105000);
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_EQ(wiz->ActivePage(), int(TfKalvoraNewProjectWizard::wpData));
    // OpenStreetMap without a coordinate system: the picker opens at once;
    // cancelled, Next refuses.
    epsgAnswer = 0;
    w->cbOpenStreetMap->setCurrentIndex(1);
    emit w->cbOpenStreetMap->activated(1);
    EXPECT_EQ(epsgAsked, 1);
    asked.clear();
    EXPECT_FALSE(wiz->GoNext());
    EXPECT_EQ(asked.value(0), QStringLiteral("Please select an EPSG when adding Open Street Map"));
    epsgAnswer = 25832;
    w->bEPSG->click();
    EXPECT_EQ(w->EPSG(), 25832);
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_EQ(wiz->ActivePage(), int(TfKalvoraNewProjectWizard::wpUnits));
    w->frUnits->seZ->setValue(0.3048);
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_EQ(wiz->ActivePage(), int(TfKalvoraNewProjectWizard::wpFinish));
    wiz->FinishButton()->click();
    pump();

    EXPECT_DOUBLE_EQ(ProjectSettings()->UnitHandling().ZFactor(), 0.3048);
    const TqmExtent &e = ProjectSettings()->SceneExtent();
    EXPECT_DOUBLE_EQ(e.MinX(), 590000);
    EXPECT_DOUBLE_EQ(e.MaxX(), 596000);
    EXPECT_DOUBLE_EQ(e.MinY(), 6100000);
    EXPECT_DOUBLE_EQ(e.MaxY(), 6105000);
    EXPECT_DOUBLE_EQ(ProjectSettings()->FalseEasting(), 590000);
    EXPECT_DOUBLE_EQ(ProjectSettings()->FalseNorthing(), 6100000);
    EXPECT_FALSE(global.NewProjectWizardActive());
    EXPECT_NE(TekKalvoraManager::GetKvObject(QStringLiteral("Profiles")), nullptr);
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvSurface>().empty());
    TekKvMap *map = NewestMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GISConfig()->EPSG(), 25832);
    ASSERT_EQ(map->Layers()->Count(), 2);
    EXPECT_EQ(map->Layers()->Items(0)->MapLayerBase(), TekKvMapLayerBase::mlbWeb);
    EXPECT_EQ(map->Layers()->Items(0)->URL(), wms.Url());
    EXPECT_EQ(map->Layers()->Items(1)->ObjectDisplayName(), QStringLiteral("Profiles"));
    // The background was asked from the service.
    ASSERT_FALSE(wms.Requests.isEmpty());
    EXPECT_TRUE(wms.Requests.first().contains(QStringLiteral("/wms"))) << wms.Requests.first().toStdString();

    // The next run offers the extent again.
    TfKalvoraNewProjectWizard *again = OpenFromMenu();
    ASSERT_NE(again, nullptr);
    EXPECT_DOUBLE_EQ(again->frExtent->MinX(), 590000);
    EXPECT_DOUBLE_EQ(again->frExtent->MaxY(), 6105000);
    again->CloseWithoutQuestion();
    pump();
}

TEST_F(NewProjectWizard, LocalGridFileBecomesTheTerrainAndSetsTheStartingWindow)
{
    // 402 nodes: a window of 400 spacings around the centre; 401: the full range.
    const QString big = WriteGrid(402, 500000, 500401, 6000000, 6000002);
    const QString small = WriteGrid(401, 500000, 500400, 6000000, 6000002);
    TfKalvoraNewProjectWizard *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    TekWizardControl *wiz = w->Wizard();
    EXPECT_EQ(wiz->Route(), (QStringList{"Welcome", "Terrain Source", "Terrain Model", "Data", "Units ", "Finish"}));
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_EQ(wiz->ActivePage(), int(TfKalvoraNewProjectWizard::wpSimpleTerrain));
    // The cloud grid is the default choice; the local file is chosen here.
    EXPECT_TRUE(w->rbCloud->isEnabled()) << w->rbCloud->toolTip().toStdString();
    EXPECT_TRUE(w->rbCloud->isChecked());
    w->rbLocalFile->click();
    ASSERT_TRUE(w->rbLocalFile->isChecked());
    asked.clear();
    EXPECT_FALSE(wiz->GoNext());
    EXPECT_EQ(asked.value(0), QStringLiteral("Select grid file for terrain model!"));
    w->eFileName->setText(tmp.filePath(QStringLiteral("missing.grd")));
    EXPECT_FALSE(wiz->GoNext());
    EXPECT_EQ(asked.value(1), QStringLiteral("File does not exist!"));
    w->eFileName->setText(big);
    EXPECT_DOUBLE_EQ(w->frExtent->MinX(), 500200.5 - 200);
    EXPECT_DOUBLE_EQ(w->frExtent->MaxX(), 500200.5 + 200);
    EXPECT_DOUBLE_EQ(w->frExtent->MinY(), 6000000);
    w->eFileName->setText(small);
    EXPECT_DOUBLE_EQ(w->frExtent->MinX(), 500000);
    EXPECT_DOUBLE_EQ(w->frExtent->MaxX(), 500400);
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext()); // no background map
    ASSERT_TRUE(wiz->GoNext());
    wiz->FinishButton()->click();
    pump();

    EXPECT_DOUBLE_EQ(ProjectSettings()->SceneExtent().MinX(), 500000);
    EXPECT_DOUBLE_EQ(ProjectSettings()->SceneExtent().MaxX(), 500400);
    const auto surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    TekKvSurface *terrain = surfaces[0];
    EXPECT_EQ(terrain->DisplayName(), QStringLiteral("Terrain"));
    EXPECT_EQ(static_cast<TekKvObject *>(terrain->Parent()),
              TekKalvoraManager::GetKvObject(QStringLiteral("Surfaces")));
    EXPECT_EQ(ProjectSettings()->TerrainModelName(), QStringLiteral("Terrain"));
    // The terrain's group and both roots stand open in the object manager.
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    ASSERT_NE(tree, nullptr);
    for (TekKvObject *open :
         {static_cast<TekKvObject *>(terrain->Parent()), static_cast<TekKvObject *>(main->Kalvora()->KvRootObject()),
          static_cast<TekKvObject *>(main->Kalvora()->KvRootMap())}) {
        ASSERT_NE(open, nullptr);
        TekKvNode *node = tree->NodeOfObject(open);
        ASSERT_NE(node, nullptr) << open->DisplayName().toStdString();
        EXPECT_TRUE(tree->isExpanded(tree->Model()->IndexOf(node))) << open->DisplayName().toStdString();
    }
    ASSERT_NE(terrain->Grid(), nullptr);
    ASSERT_NE(KalvoraDatasetManager()->GetDataset(terrain->GridDatasetName()), nullptr);
    EXPECT_EQ(terrain->Grid()->NumNodesX(), 401);
    TekKvMap *map = NewestMap();
    ASSERT_NE(map, nullptr);
    // The terrain's own layer, then the profiles; the terrain is textured from the map.
    ASSERT_EQ(map->Layers()->Count(), 2);
    EXPECT_EQ(map->Layers()->Items(0)->ObjectDisplayName(), QStringLiteral("Terrain"));
    EXPECT_EQ(terrain->SurfaceBitmapMode, TekKvSurfaceBitmapMode::sbmMap);
    EXPECT_EQ(terrain->FromMapName, map->DisplayName());
    // The picture shown is the map's colours of the terrain, low in the west
    // and high in the east, not one colour.
    const QImage shown = terrain->CurrentTexture();
    ASSERT_FALSE(shown.isNull());
    // The map's picture of the scene extent is the one drawn.
    EXPECT_DOUBLE_EQ(terrain->GraphicMapExtent().MinX(), ProjectSettings()->SceneExtent().MinX());
    EXPECT_DOUBLE_EQ(terrain->GraphicMapExtent().MaxX(), ProjectSettings()->SceneExtent().MaxX());
    // The grid is a strip 400 m wide and 2 m high: its middle row.
    const TqmExtent &v = terrain->VirtualExtent();
    const int row = std::clamp(int((v.MaxY() - 6000001) / v.Height() * shown.height()), 0, shown.height() - 1);
    const QRgb west = shown.pixel(shown.width() / 20, row),
               east = shown.pixel(shown.width() - 1 - shown.width() / 20, row);
    EXPECT_NE(west, east) << "the terrain is drawn in one colour";
    std::set<QRgb> colours;
    for (int x = 0; x < shown.width(); x += std::max(1, shown.width() / 64))
        colours.insert(shown.pixel(x, row));
    EXPECT_GT(colours.size(), 4u);
}

// A new user's first project: the New Project Wizard with a terrain grid,
// then wells from a borehole database through the Add Data wizard. The wells
// without an elevation of their own stand on the terrain: their top is the
// grid's value at their position; those with one keep it.
TEST_F(NewProjectWizard, WellsAddedToTheNewProjectStandOnItsTerrain)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    const QString db = tmp.filePath(QStringLiteral("wells.sqlite"));
    {
        TSqlConnection conn;
        conn.SetDatabaseName(db);
        conn.Open();
        QString err;
        ASSERT_TRUE(wellsfixture::Load(conn.Database(), wellsfixture::Engine::SQLite, &err)) << err.toStdString();
        conn.Close();
    }
    // Every other borehole loses its elevation, as boreholes without a levelled top have none.
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                 {db, QStringLiteral("UPDATE BOREHOLE SET ELEVATION = NULL WHERE rowid % 2 = 0;"
                                                     "SELECT min(XUTM), max(XUTM), min(YUTM), max(YUTM) FROM "
                                                     "BOREHOLE WHERE XUTM IS NOT NULL AND YUTM IS NOT NULL;")},
                                 &out),
              0)
        << out.toStdString();
    const QStringList range = out.trimmed().split(QLatin1Char('|'));
    ASSERT_EQ(range.size(), 4) << out.toStdString();
    const double minX = std::floor(range[0].toDouble()) - 100, maxX = std::ceil(range[1].toDouble()) + 100;
    const double minY = std::floor(range[2].toDouble()) - 100, maxY = std::ceil(range[3].toDouble()) + 100;
    // The terrain: a plane rising to the east and north, 51 by 51 nodes.
    auto plane = [&](double x, double y) {
        return 20 + 30 * (x - minX) / (maxX - minX) + 10 * (y - minY) / (maxY - minY);
    };
    const int n = 51;
    QByteArray grd = "DSAA\n" + QByteArray::number(n) + " " + QByteArray::number(n) + "\n"
                     + QByteArray::number(minX, 'f', 2) + " " + QByteArray::number(maxX, 'f', 2) + "\n"
                     + QByteArray::number(minY, 'f', 2) + " " + QByteArray::number(maxY, 'f', 2) + "\n20 60\n";
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            grd += QByteArray::number(plane(minX + (maxX - minX) * i / (n - 1), minY + (maxY - minY) * j / (n - 1)),
                                      'f', 9)
                   + ' ';
        grd += '\n';
    }
    const QString terrainFile = tmp.filePath(QStringLiteral("terrain.grd"));
    ASSERT_TRUE(kvtest::writeFile(terrainFile, grd));

    TfKalvoraNewProjectWizard *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    TekWizardControl *wiz = w->Wizard();
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext());
    w->rbLocalFile->click();
    w->eFileName->setText(terrainFile);
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext());
    wiz->FinishButton()->click();
    pump();
    ASSERT_EQ(ProjectSettings()->TerrainModelName(), QStringLiteral("Terrain"));

    // Objects > Add Data..., wells from the database.
    kvtest::TAnswers answers;
    bool finished = false;
    onDialog = [&](QDialog &d) {
        auto *add = qobject_cast<TfKalvoraAddDataWizard *>(&d);
        if (!add)
            return int(QDialog::Rejected);
        wizardtest::Driver dr(*add);
        dr.ToLocalSource(answers, db);
        dr.Click("rbAccessDatabase");
        EXPECT_TRUE(dr.Next()) << add->LastMessage().toStdString();
        dr.Click("rbAccessJupiter");
        EXPECT_TRUE(dr.Next()) << add->LastMessage().toStdString();
        finished = dr.FinishAs(QStringLiteral("Boreholes"), answers);
        return finished ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    auto *addData = main->findChild<QAction *>(QStringLiteral("aKvObjectsAddDataWizard"));
    ASSERT_NE(addData, nullptr);
    main->EnableDisable(true);
    ASSERT_TRUE(addData->isEnabled()) << addData->toolTip().toStdString();
    // The status line says what the read of the wells adds.
    TekKalvoraGlobal *global = KalvoraGlobal();
    ASSERT_NE(global, nullptr);
    QStringList status;
    const auto oldStatus = global->OnShowStatusText;
    global->OnShowStatusText = [&](TekKalvoraGlobal *AGlobal) {
        status << AGlobal->StatusText();
        if (oldStatus)
            oldStatus(AGlobal);
    };
    addData->trigger();
    pump();
    global->OnShowStatusText = oldStatus;
    onDialog = {};
    ASSERT_TRUE(finished) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    const qsizetype screens = status.indexOf(QStringLiteral("Adding screens"));
    const qsizetype levels = status.indexOf(QStringLiteral("Adding water levels"));
    const qsizetype inclinations = status.indexOf(QStringLiteral("Adding inclinations"));
    EXPECT_TRUE(screens >= 0 && levels > screens && inclinations > levels) << status.join(u'|').toStdString();

    const auto surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    const TekKvSurface *terrain = surfaces[0];
    const auto wells = TekKalvoraManager::GetKvObjectsOf<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    TekKvWells *o = wells[0];
    EXPECT_TRUE(o->FitToSurface);
    EXPECT_EQ(o->FitToSurfaceName, QStringLiteral("Terrain"));
    ASSERT_GT(o->StackCount(), 4);
    int fitted = 0, own = 0;
    for (int i = 0; i < o->StackCount(); ++i) {
        const TekKvCylinderStack *s = o->Stacks(i);
        SCOPED_TRACE(s->Easting());
        if (s->NullElevation()) {
            ++fitted;
            EXPECT_TRUE(s->Fitted());
            double ground = 0;
            ASSERT_TRUE(terrain->ElevationAt(s->Easting(), s->Northing(), ground));
            EXPECT_DOUBLE_EQ(s->Elevation(), ground);
            // The grid holds single-precision values.
            EXPECT_NEAR(s->Elevation(), plane(s->Easting(), s->Northing()), 1e-4);
        } else {
            ++own;
            EXPECT_FALSE(s->Fitted());
            EXPECT_DOUBLE_EQ(s->Elevation(), s->OrigElevation());
        }
    }
    EXPECT_GT(fitted, 0);
    EXPECT_GT(own, 0);

    // Seen from straight above, a well on the terrain shows its collar above
    // it: a ray down beside its axis first meets the collar's cap, twice the
    // radius above the terrain, not the terrain itself.
    o->GLStacks()->SetVisible(true);
    o->LayersDist = 1e7;
    o->MaxDist = 2e7;
    TekStackViewInfo view;
    view.CameraPosition = osg::Vec3d(0, 1e5, 0);
    o->UpdateLevelOfDetail(view);
    osg::ComputeBoundsVisitor drawn;
    o->GLStacks()->Node()->accept(drawn);
    const osg::BoundingBox &box = drawn.getBoundingBox();
    int collars = 0;
    for (int i = 0; i < o->StackCount(); ++i) {
        const TekKvCylinderStack *s = o->Stacks(i);
        const osg::Vec3d top = s->StackScenePosition();
        if (!s->Fitted() || s->CylinderLayerInfos()->Count() == 0 || top.x() < box.xMin() + o->Radius
            || top.x() > box.xMax() - o->Radius || top.z() < box.zMin() + o->Radius || top.z() > box.zMax() - o->Radius)
            continue;
        // A little off the axis, through the cap rather than its centre vertex.
        const osg::Vec3d at = top + osg::Vec3d(0.3 * o->Radius, 0, 0.2 * o->Radius);
        osg::ref_ptr<osgUtil::LineSegmentIntersector> ray =
            new osgUtil::LineSegmentIntersector(at + osg::Vec3d(0, 500, 0), at - osg::Vec3d(0, 1, 0));
        osgUtil::IntersectionVisitor visitor(ray.get());
        o->GLStacks()->Node()->accept(visitor);
        if (!ray->containsIntersections())
            continue; // thinned out of this view
        ++collars;
        EXPECT_NEAR(ray->getFirstIntersection().getWorldIntersectPoint().y(), top.y() + 2 * o->Radius, 1e-3);
    }
    EXPECT_GT(collars, 0);
}

TEST_F(NewProjectWizard, CancelAsksAndLeavesTheBaseProject)
{
    TfKalvoraNewProjectWizard *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(main->Kalvora()->KvRootObject(), nullptr); // emptied while the wizard runs
    // Pages that write into the project settings before Finish.
    const double zFactor = ProjectSettings()->UnitHandling().ZFactor();
    w->rbModeEmpty->setChecked(true);
    ASSERT_TRUE(w->Wizard()->GoNext());
    ASSERT_TRUE(w->Wizard()->GoNext());
    SetExtent(w, 1000, 2000, 3000, 4000);
    ASSERT_TRUE(w->Wizard()->GoNext());
    ASSERT_TRUE(w->Wizard()->GoNext());
    ASSERT_EQ(w->Wizard()->ActivePage(), int(TfKalvoraNewProjectWizard::wpUnits));
    w->frUnits->seZ->setValue(zFactor * 3);
    ASSERT_TRUE(w->Wizard()->GoNext());
    ASSERT_DOUBLE_EQ(ProjectSettings()->UnitHandling().ZFactor(), zFactor * 3);
    answer = TModalResult::mrNo;
    w->Wizard()->CancelButton()->click();
    EXPECT_EQ(asked.last(), QStringLiteral("Cancel new project wizard?"));
    EXPECT_EQ(main->NewProjectWizard(), w); // No keeps it open
    answer = TModalResult::mrYes;
    w->Wizard()->CancelButton()->click();
    pump();
    EXPECT_EQ(main->NewProjectWizard(), nullptr);
    ASSERT_NE(main->Kalvora()->KvRootObject(), nullptr);
    EXPECT_NE(TekKalvoraManager::GetKvObject(QStringLiteral("Surfaces")), nullptr);
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvSurface>().empty());
    // Nothing the pages wrote stays: the extent is the base project's default.
    EXPECT_DOUBLE_EQ(ProjectSettings()->UnitHandling().ZFactor(), zFactor);
    EXPECT_DOUBLE_EQ(ProjectSettings()->SceneExtent().MinX(), NewProjectDefaultExtent().MinX());
    EXPECT_DOUBLE_EQ(ProjectSettings()->FalseEasting(), NewProjectDefaultExtent().MinX());
}

TEST_F(NewProjectWizard, WelcomeDialogsDefaultChoiceOpensTheWizard)
{
    // A new start: the welcome dialog's "New Project Wizard" is chosen.
    main.reset();
    TfKalvoraNewProjectWizard *shown = nullptr;
    onModeless = [&shown](QDialog &d) {
        shown = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
        return -1;
    };
    main = StartProgram();
    onModeless = nullptr;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(main->NewProjectWizard(), shown);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("New Project Wizard"));
    shown->CloseWithoutQuestion();
    pump();
    EXPECT_NE(main->Kalvora()->KvRootObject(), nullptr);
}

TEST_F(NewProjectWizard, ClickOnTheNewMapNodeSelectsItAndTheMapCoversTheSceneExtent)
{
    TfKalvoraNewProjectWizard *w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    TekWizardControl *wiz = w->Wizard();
    w->rbModeEmpty->setChecked(true);
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext());
    SetExtent(w, 590000, 596000, 6100000, 6105000);
    while (wiz->ActivePage() != int(TfKalvoraNewProjectWizard::wpFinish))
        ASSERT_TRUE(wiz->GoNext());
    wiz->FinishButton()->click();
    pump();
    TekKvMap *map = NewestMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->DisplayName(), QStringLiteral("New Map"));

    // One left click on the node, as the user does (the window stays
    // hidden: its 3D view has no GL context offscreen).
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    ASSERT_NE(tree, nullptr);
    tree->resize(400, 600);
    tree->RefreshTree();
    tree->expandAll();
    const QModelIndex index = tree->Model()->IndexOf(tree->NodeOfObject(map));
    tree->scrollTo(index);
    tree->doItemsLayout(); // the tree lays its rows out
    ASSERT_FALSE(tree->visualRect(index).isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
    pump();
    EXPECT_EQ(tree->SelectedKvObject(), map);
    // The map's own extent is the scene's.
    const TqmExtent *e = map->ExtentObject();
    ASSERT_TRUE(e->Populated2D());
    EXPECT_DOUBLE_EQ(e->MinX(), 590000);
    EXPECT_DOUBLE_EQ(e->MaxX(), 596000);
    EXPECT_DOUBLE_EQ(e->MinY(), 6100000);
    EXPECT_DOUBLE_EQ(e->MaxY(), 6105000);
}
