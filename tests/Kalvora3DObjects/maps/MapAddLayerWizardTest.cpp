// "Add Layer..." of the map window: the add-layer wizard makes a layer of a
// grid dataset (a Surfer grid written by gdal_translate), of a wells dataset,
// of scene objects (a profile, a region, a point set, the profile group), of a
// shape file written through OGR, of a WMS that the test runs on loopback and
// of a georeferenced picture (placed where gdalinfo places it); a picture
// without its place is offered to be georeferenced before it can be chosen;
// it says what is missing, a Finish that makes nothing says why and stays,
// failing web services leave the map usable, and profile lines carry their
// names along them.
#include "../scene/SceneObjectFixtures.h"
#include "kvObjectEditors.h"
#include "MapTestSupport.h"

#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvDatasetFiles.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetManager.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManagerEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvMap.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapLayer.h"
#include "kvMapWindow.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvDatasetWells.h"
#include "kvGisWeb.h"
#include "kvKalvoraSettings.h"
#include "kvMapLayerGrid.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "kvFreeformLayer.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "qmTatukDialogs.h"
#include "WellsFixture.h"
#include "kvJupiterFixture.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <QBuffer>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QInputDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using namespace maptest;

namespace {

// Plays the user's part on the add-layer wizard once it is shown.
void AnswerAddLayerWizard(std::function<void(TfKvMapAddLayerWizard &)> AAnswer, int ATries = 3000)
{
    // The wizard is modal and holds up the code that opens it, so the answer is queued before the
    // command is triggered. Each try waits 10 ms and looks at the active modal widget; another
    // dialog there simply costs a try. After the first try and 3000 repeats, about 30 seconds, it
    // gives up without calling the answer.
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (auto *w = qobject_cast<TfKvMapAddLayerWizard *>(QApplication::activeModalWidget())) {
            AAnswer(*w);
            return;
        }
        if (ATries > 0)
            AnswerAddLayerWizard(std::move(AAnswer), ATries - 1);
    });
}

QStringList AddLayerWizardRows(const QListWidget *AList)
{
    QStringList r;
    for (int i = 0; i < AList->count(); ++i)
        r << AList->item(i)->text();
    return r;
}

// The datasets the wizard's picker offers in its name box.
QStringList AddLayerWizardDatasets(const TfKvMapAddLayerWizard &AWizard)
{
    QStringList r;
    for (int i = 0; i < AWizard.frDataset->cbDataset->count(); ++i)
        r << AWizard.frDataset->cbDataset->itemText(i);
    return r;
}

// Next (or Back) until the wizard shows APage; false when it stops before.
bool AddLayerWizardTo(TfKvMapAddLayerWizard &AWizard, int APage)
{
    TekWizardControl *pages = AWizard.Wizard;
    // The button is chosen anew on each round by comparing page numbers, so the walk works in both
    // directions. The limit of twice the page count ends the loop when a click does not change the
    // page, for instance because the wizard refuses to go on.
    for (int i = 0; i < 2 * pages->PageCount() && pages->ActivePage() != APage; ++i) {
        QPushButton *step = pages->ActivePage() < APage ? pages->NextButton() : pages->BackButton();
        if (!step->isEnabled())
            break;
        step->click();
    }
    return pages->ActivePage() == APage;
}

// Walks on to the summary and presses Finish there.
void FinishAddLayerWizard(TfKvMapAddLayerWizard &AWizard)
{
    // The result is ignored on purpose of the callers' checks: Finish is pressed on whatever page
    // the walk ended. On the summary already, the walk does nothing.
    AddLayerWizardTo(AWizard, TfKvMapAddLayerWizard::wpFinish);
    AWizard.Wizard->FinishButton()->click();
}

// Chooses a dataset in the picker's name box, as the user does.
void ChooseAddLayerDataset(TfKvMapAddLayerWizard &AWizard, const QString &AName)
{
    QComboBox *box = AWizard.frDataset->cbDataset;
    const int row = box->findText(AName);
    // A fatal assertion leaves only this helper. The calling lambda goes on with the dataset that
    // was chosen before, so a wrong name also shows up in the checks that follow.
    ASSERT_GE(row, 0) << AName.toStdString();
    box->setCurrentIndex(row);
}

// Gives each test a scene with a profile "Section" and a region "Pit", one grid dataset "Depth",
// and a map with its window but no layers. The two managers are members that are also installed
// globally, so TearDown must withdraw them before the members die. The folder is declared ahead of
// the managers and therefore outlives them. The map and window pointers are not deleted here.
class MapAddLayerWizard : public ::testing::Test
{
protected:
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvMap *map = nullptr;
    TfKvMapWindow *window = nullptr;

    void SetUp() override
    {
        // A skip here also skips the test body, but TearDown still runs, so that one must cope
        // with managers that were not installed.
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        RegisterBaseKvObjectClasses();
        RegisterDatasetClasses();
        RegisterMapWindowFactory();
        // The scene is a square of 4 km. The grid, the profile and the region all start inside it,
        // at or near 500000, 6200000; data elsewhere needs another extent, as the wells test
        // shows.
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(499000, 503000, 6199000, 6203000));
        // Cache files go to the temporary folder, here and for the map below, so they vanish with
        // the test.
        datasets.CacheManager()->SetCacheFolder(dir.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        TekKvSource *s = sources.AddNewSource(TekKvSourceType::stFile);
        s->SetSourceName(QStringLiteral("Depth file"));
        s->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
        s->SetSource(writeSurferGrid(dir.path(), 20, 10, 500000, 6200000, 25));
        auto ds = std::make_unique<TekKvDatasetGrid>();
        ds->SetDatasetName(QStringLiteral("Depth"));
        // The dataset knows its source by name only. This text has to equal the source name set
        // above, or the dataset has no file behind it.
        ds->SetSourceName(QStringLiteral("Depth file"));
        datasets.Add(std::move(ds));
        AddFence<TekKvFenceProfile>(QStringLiteral("Section"), {{500000, 6200000}, {501000, 6200500}});
        AddFence<TekKvFenceRegion>(QStringLiteral("Pit"), {{500100, 6200100}, {500400, 6200100}, {500400, 6200300}});
        TekKvRootMap *maps = fx.Scene->KvRootMap();
        map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(QStringLiteral("Map"));
        map->CacheManager()->SetCacheFolder(dir.path());
        map->SetIsNewObject(true);
        map->SetVisible(true);
        window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        // Without a window there is no action to trigger, so this stops the test before its body
        // runs.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
        // The global pointers refer to members of this fixture. They are cleared while those
        // members still exist, so nothing global points at a destroyed manager afterwards.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    // Creates a profile or region under the given parent, or under the scene root when there is
    // none, and gives it the points as nodes at elevation 0. The object is returned so that a test
    // can change it later.
    template <class T>
    T *AddFence(const QString &AName, const std::vector<std::pair<double, double>> &ANodes,
                TekKvObject *AParent = nullptr)
    {
        auto *root = AParent ? AParent : static_cast<TekKvObject *>(fx.Scene->KvRootObject());
        auto *f = new T(root);
        root->AddChild(f);
        f->SetDisplayName(AName);
        TqmCoords c;
        for (const auto &[x, y] : ANodes)
            c.AddNew(x, y, 0);
        f->SetNodes(c);
        return f;
    }
    TekKvObject *Group(const QString &AName) const
    {
        // Looks at the direct children of the root only and returns the first with that name, or
        // null. Callers that go on to use the group's members assert the result first.
        TekKvObject *root = fx.Scene->KvRootObject();
        for (int i = 0; i < root->Count(); ++i)
            if (auto *o = dynamic_cast<TekKvObject *>(root->Children(i)); o && o->DisplayName() == AName)
                return o;
        return nullptr;
    }
    // The action is looked up afresh by its name on each call; the tests trigger it as the menu
    // would.
    QAction *AddLayer() const { return window->Action(QStringLiteral("aAddLayer")); }
};

} // namespace

TEST_F(MapAddLayerWizard, DatasetAndObjectLayersThroughTheAddLayerCommand)
{
    ASSERT_TRUE(AddLayer()->isEnabled());
    // A dataset layer of the grid.
    QStringList offered;
    // The start values are the opposite of what is expected, so a wizard that never came up, and a
    // lambda that never ran, fails the checks below.
    bool colorScaleOffered = false, sliceOffered = true;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        EXPECT_TRUE(w.rbTypeObjectBased->isChecked()) << "the wizard starts on object based layers";
        w.rbTypeDatasetBased->click();
        offered = AddLayerWizardDatasets(w);
        EXPECT_FALSE(w.bColorScale->isEnabled()) << "no dataset chosen";
        ChooseAddLayerDataset(w, QStringLiteral("Depth"));
        // A 2D grid: its colour scale may be chosen; no slice and no time step.
        colorScaleOffered = w.bColorScale->isEnabled();
        sliceOffered = w.se3DGridSlice->isEnabled() || w.seTimeStep->isEnabled();
        FinishAddLayerWizard(w);
    });
    // The command returns only when the wizard is closed. The variables filled by the lambda can
    // therefore be checked right after it, and the references it captured are still alive while it
    // runs.
    AddLayer()->trigger();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Depth")});
    EXPECT_TRUE(colorScaleOffered);
    EXPECT_FALSE(sliceOffered);
    ASSERT_EQ(map->Layers()->Count(), 1) << answers.Texts.join(u'\n').toStdString();
    TekKvMapLayer *grid = map->Layers()->Items(0);
    EXPECT_EQ(grid->MapLayerBase(), TekKvMapLayerBase::mlbDataset);
    EXPECT_EQ(grid->DatasetName(), QStringLiteral("Depth"));
    ASSERT_NE(grid->GISLayer(), nullptr);
    // The layer covers the grid where gdalinfo puts its corners.
    const QString info = run(QStringLiteral("gdalinfo"), {sources.Items(0)->Source()});
    // The expected corners are read from the output of gdalinfo for the same file, so the layer is
    // measured against GDAL and not against numbers copied into the test.
    const QRegularExpressionMatch ll =
        QRegularExpression(QStringLiteral("Lower Left\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    const QRegularExpressionMatch ur =
        QRegularExpression(QStringLiteral("Upper Right\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    ASSERT_TRUE(ll.hasMatch() && ur.hasMatch()) << info.toStdString();
    const TkvGisExtent e = grid->GISLayer()->Extent();
    EXPECT_NEAR(e.XMin, ll.captured(1).toDouble(), 1e-6);
    EXPECT_NEAR(e.YMin, ll.captured(2).toDouble(), 1e-6);
    EXPECT_NEAR(e.XMax, ur.captured(1).toDouble(), 1e-6);
    EXPECT_NEAR(e.YMax, ur.captured(2).toDouble(), 1e-6);

    // Object layers of the profile and the region; a ticked object is made
    // once, and the objects that have a layer are no longer offered.
    QStringList objects;
    // No type is clicked here: the wizard starts on object based layers, as checked above.
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        objects = AddLayerWizardRows(w.clbObjects);
        for (int i = 0; i < w.clbObjects->count(); ++i)
            w.clbObjects->item(i)->setCheckState(Qt::Checked);
        FinishAddLayerWizard(w);
    });
    AddLayer()->trigger();
    // The rows are compared as a whole, each with the object's name and its kind in brackets. Pit
    // stands first although Section was added to the scene first.
    EXPECT_EQ(objects, QStringList({"Pit (Region)", "Section (Single Profile)"}));
    ASSERT_EQ(map->Layers()->Count(), 3);
    // The layers are keyed by object name because the order of the two new ones is not what is
    // tested. The loop begins at 1 to pass over the grid layer, which stays at 0.
    std::map<QString, TkvGisShapeType> shapes;
    for (int i = 1; i < 3; ++i) {
        TekKvMapLayer *l = map->Layers()->Items(i);
        EXPECT_EQ(l->MapLayerBase(), TekKvMapLayerBase::mlbObject);
        auto *v = dynamic_cast<TkvGisLayerVector *>(l->GISLayer());
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->ShapeCount(), 1);
        shapes[l->ObjectDisplayName()] = v->Shape(0)->ShapeType;
    }
    EXPECT_EQ(shapes[QStringLiteral("Section")], TkvGisShapeType::stArc);
    EXPECT_EQ(shapes[QStringLiteral("Pit")], TkvGisShapeType::stPolygon);

    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        objects = AddLayerWizardRows(w.clbObjects);
        // Cancelling must leave the three layers as they are.
        w.reject();
    });
    AddLayer()->trigger();
    EXPECT_EQ(objects, QStringList()) << "both objects are on the map already";
    EXPECT_EQ(map->Layers()->Count(), 3);
}

TEST_F(MapAddLayerWizard, FinishSaysWhatIsMissingAndMakesNothing)
{
    struct Case
    {
        const char *Type;
        const char *ServiceType; // web pages only
        QString Message;
        int PageAfter; // where the wizard stands after Finish: the page of what is missing
    } cases[] = {
        {"rbTypeObjectBased", nullptr, QStringLiteral("No object selected!"), TfKvMapAddLayerWizard::wpTypeObjectBased},
        {"rbTypeDatasetBased", nullptr, QStringLiteral("No dataset selected!"),
         TfKvMapAddLayerWizard::wpTypeDatasetBased},
        {"rbTypeExternal", nullptr, QStringLiteral("Invalid file name!"), TfKvMapAddLayerWizard::wpTypeExternal},
        // A WMS starts from the world street map, whose address this installation lacks.
        {"rbTypeWeb", "rbWebServiceTypeWMS",
         QStringLiteral("No address of this service is set up in this installation!"), TfKvMapAddLayerWizard::wpFinish},
        {"rbTypeWeb", "rbWebServiceTypeWFS", QStringLiteral("Web service URL is missing!"),
         TfKvMapAddLayerWizard::wpFinish},
    };
    ASSERT_NE(KalvoraGlobal(), nullptr);
    // Cleared so that the preset of the WMS page has no address and the fourth case gets its
    // message.
    KalvoraGlobal()->SetURL_OpenStreetMap_World(QString());
    // The map has its coordinate system: web layers ask for none.
    map->GIS()->SetEpsg(25832);
    // Each case goes to the summary without choosing anything, notes what it says, and then
    // presses Finish. The map must stay empty after each one, so the cases do not depend on each
    // other.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Type);
        // The texts pile up in the fixture, so they are cleared before each case to be compared as
        // a whole.
        answers.Texts.clear();
        bool stayed = false;
        int pageAfter = -1;
        QString summary;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            // The buttons are found by object name, which lets the table above hold plain text
            // instead of members of a wizard that does not exist yet.
            w.findChild<QRadioButton *>(QString::fromLatin1(c.Type))->click();
            if (c.ServiceType)
                w.findChild<QRadioButton *>(QString::fromLatin1(c.ServiceType))->click();
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
            summary = w.mFinish->toPlainText();
            FinishAddLayerWizard(w);
            stayed = w.isVisible();
            // Read after Finish, which may jump from the summary back to the page where something
            // is missing. Web cases stay on the summary.
            pageAfter = w.Wizard->ActivePage();
            // The wizard stays open after a refused Finish. Without this the command would not
            // return and the test would hang.
            w.reject();
        });
        AddLayer()->trigger();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(pageAfter, c.PageAfter);
        EXPECT_EQ(summary, c.Message);
        // The summary shows the bare message, while the message box has a line break after it.
        EXPECT_EQ(answers.Texts, QStringList{c.Message + u'\n'});
        EXPECT_EQ(map->Layers()->Count(), 0);
    }
    // A dataset whose name a layer has already cannot be added again.
    ASSERT_NE(map->CreateLayerDataset(QStringLiteral("Depth")), nullptr);
    answers.Texts.clear();
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        w.rbTypeDatasetBased->click();
        ChooseAddLayerDataset(w, QStringLiteral("Depth"));
        FinishAddLayerWizard(w);
        w.reject();
    });
    AddLayer()->trigger();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Layer already exists: Depth\n")});
    EXPECT_EQ(map->Layers()->Count(), 1);
}

TEST_F(MapAddLayerWizard, AProfileGroupIsOneLayerOfLabelledLinesThatFollowsItsProfiles)
{
    TekKvObject *group = Group(QStringLiteral("Profiles"));
    // The group comes with the base project; the test only fills it.
    ASSERT_NE(group, nullptr);
    auto *north = AddFence<TekKvFenceProfile>(QStringLiteral("North"), {{500000, 6201000}, {501000, 6201000}}, group);
    AddFence<TekKvFenceProfile>(QStringLiteral("South"), {{500000, 6199500}, {500500, 6199800}, {501000, 6199500}},
                                group);
    // A region among the profiles: the layer must pass over it, as the expected lines name North
    // and South only.
    AddFence<TekKvFenceRegion>(QStringLiteral("Not a profile"), {{500000, 6200000}, {500100, 6200000}}, group);
    // North shown alone first: the group's layer takes its place.
    ASSERT_NE(map->CreateLayerObject(north), nullptr);
    QStringList objects;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        objects = AddLayerWizardRows(w.clbObjects);
        for (int i = 0; i < w.clbObjects->count(); ++i)
            if (w.clbObjects->item(i)->text() == QStringLiteral("Profiles (Profile Group)"))
                w.clbObjects->item(i)->setCheckState(Qt::Checked);
        FinishAddLayerWizard(w);
    });
    AddLayer()->trigger();
    EXPECT_TRUE(objects.contains(QStringLiteral("Profiles (Profile Group)"))) << objects.join(u',').toStdString();
    EXPECT_FALSE(objects.contains(QStringLiteral("North (Single Profile)"))) << "group members come with the group";
    ASSERT_EQ(map->Layers()->Count(), 1) << "the single layer of North is replaced";
    TekKvMapLayer *layer = map->Layers()->Items(0);
    EXPECT_EQ(layer->ClassName(), QStringLiteral("TekKvMapLayerVectorProfiles"));
    // Maps the ID of each line to its number of points. The GIS layer is fetched on each call, so
    // a layer rebuilt after a change is read in its new state; a layer of another kind gives an
    // empty map and fails the comparison.
    const auto lines = [&] {
        std::map<QString, int> r;
        auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
        if (!v)
            return r;
        for (int i = 0; i < v->ShapeCount(); ++i) {
            EXPECT_EQ(v->Shape(i)->ShapeType, TkvGisShapeType::stArc);
            r[v->GetField(v->Shape(i), QStringLiteral("ID")).toString()] = int(v->Shape(i)->Points.size());
        }
        return r;
    };
    EXPECT_EQ(lines(), (std::map<QString, int>{{"North", 2}, {"South", 3}}));
    EXPECT_TRUE(layer->Editable());
    // A new node of a profile of the group redraws its line.
    TqmCoords nodes;
    for (const auto &[x, y] :
         {std::pair{500000.0, 6201000.0}, std::pair{500500.0, 6201200.0}, std::pair{501000.0, 6201000.0}})
        nodes.AddNew(x, y, 0);
    north->SetNodes(nodes);
    // The map is told of the change explicitly. North then goes from 2 points to 3, while South
    // keeps its 3.
    map->ObjectChanged(north);
    EXPECT_EQ(lines(), (std::map<QString, int>{{"North", 3}, {"South", 3}}));
}

namespace {

// A WMS on 127.0.0.1 and a free port: GetMap answers a green PNG of the asked
// size, or (AException) a service exception; silent, it never answers.
class TStubWmsForWizard : public QObject
{
public:
    // Pictures answers with a PNG, Exception with an XML report under the same status 200, and
    // Silent takes the request but sends nothing back.
    enum TMode { Pictures, Exception, Silent };
    explicit TStubWmsForWizard(TMode AMode) : FMode(AMode)
    {
        // Port 0 lets the system pick a free one. Listening starts in the constructor, so Url()
        // can read the real port as soon as the object exists.
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop. Each socket
            // becomes a child of this object and goes away with it.
            while (QTcpSocket *s = FServer.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Answer(s); });
            }
        });
    }
    QString Url() const
    {
        // The box equals the 4 km scene of the fixture. WIDTH and HEIGHT are left out, so the size
        // of the picture is up to whoever asks for it.
        return QStringLiteral("http://127.0.0.1:%1/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&LAYERS=topo"
                              "&SRS=EPSG:25832&BBOX=499000,6199000,503000,6203000&FORMAT=image/png")
            .arg(FServer.serverPort());
    }
    // The path and query of each request in order of arrival, kept in Silent mode too.
    QStringList Requests;

private:
    void Answer(QTcpSocket *s)
    {
        // A request may arrive in pieces, so the bytes are gathered per socket until the empty
        // line that ends an HTTP header. Before that nothing is recorded or answered.
        FBuffer[s] += s->readAll();
        if (!FBuffer[s].contains("\r\n\r\n"))
            return;
        const QByteArray line = FBuffer[s].left(FBuffer[s].indexOf("\r\n"));
        FBuffer.remove(s);
        // The second word of a request line such as "GET /wms?A=1 HTTP/1.1" is the target. A line
        // without one gives an empty text here, not an access out of range.
        const QString target = QString::fromLatin1(line.split(' ').value(1));
        Requests << target;
        // The socket is left open without a byte sent, so the client has to end the wait by its
        // own time limit.
        if (FMode == Silent)
            return;
        const QUrlQuery q(target.mid(target.indexOf(u'?') + 1));
        QByteArray body, type = "image/png";
        // The status line below stays 200 in this case too, so a client can tell the failure only
        // from the content type or the body.
        if (FMode == Exception) {
            type = "application/vnd.ogc.se_xml";
            body = "<?xml version=\"1.0\"?><ServiceExceptionReport version=\"1.1.1\"><ServiceException>Layer topo "
                   "is not defined</ServiceException></ServiceExceptionReport>";
        } else {
            int w = 1, h = 1;
            // Parameter names are matched in either case. The clamp turns a size that is not a
            // number, which toInt reads as 0, into 1 and keeps large ones at 4096.
            for (const auto &i : q.queryItems()) {
                if (i.first.compare(QLatin1String("WIDTH"), Qt::CaseInsensitive) == 0)
                    w = std::clamp(i.second.toInt(), 1, 4096);
                if (i.first.compare(QLatin1String("HEIGHT"), Qt::CaseInsensitive) == 0)
                    h = std::clamp(i.second.toInt(), 1, 4096);
            }
            QImage img(w, h, QImage::Format_RGB32);
            // One plain colour, so a single pixel is enough to recognise the picture; the test
            // looks for green 200 in the middle of the layer.
            img.fill(QColor(0, 200, 0));
            QBuffer buf(&body);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        }
        s->write("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
        s->flush();
        // Closes the connection only after the waiting bytes are written, so the answer is not cut
        // off.
        s->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QTcpSocket *, QByteArray> FBuffer;
    TMode FMode;
};

// A shape file of three points in EPSG:25832, written through OGR.
QString WriteWizardPointShapefile(const QString &ADir)
{
    const QString path = ADir + QStringLiteral("/boreholes.shp");
    GDALAllRegister();
    GDALDriver *drv = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    GDALDataset *ds = drv ? drv->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
    // Each failure returns an empty path, which the tests assert against before they use the file.
    if (!ds)
        return {};
    OGRSpatialReference srs;
    srs.importFromEPSG(25832);
    OGRLayer *layer = ds->CreateLayer("boreholes", &srs, wkbPoint, nullptr);
    OGRFieldDefn name("NAME", OFTString);
    // The field has to exist before the features are built from the layer's definition, because
    // they are filled by field name.
    if (!layer || layer->CreateField(&name) != OGRERR_NONE) {
        GDALClose(ds);
        return {};
    }
    const double pts[3][2] = {{500100, 6200100}, {500200, 6200300}, {501000, 6201500}};
    for (int i = 0; i < 3; ++i) {
        OGRFeature *f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField("NAME", QStringLiteral("B%1").arg(i + 1).toUtf8().constData());
        OGRPoint p(pts[i][0], pts[i][1]);
        // SetGeometry copies the point, so the local one may go out of scope. The feature is
        // destroyed on both the good and the failing way, before the error is looked at.
        f->SetGeometry(&p);
        const OGRErr err = layer->CreateFeature(f);
        OGRFeature::DestroyFeature(f);
        if (err != OGRERR_NONE) {
            GDALClose(ds);
            return {};
        }
    }
    // Closing writes out what is still held in memory; the path is only handed back after that, so
    // the reader finds complete files.
    GDALClose(ds);
    return path;
}

} // namespace

TEST_F(MapAddLayerWizard, EveryKindOfSourceMakesItsLayerThroughTheAddLayerCommand)
{
    // The wells of the test database, a point set, a shape file and a WMS.
    const QString db = dir.filePath(QStringLiteral("wells.sqlite"));
    {
        // The connection lives in this block only and is gone before the dataset reads the same
        // file.
        TSqlConnection conn;
        conn.SetDatabaseName(db);
        conn.Open();
        QString err;
        ASSERT_TRUE(wellsfixture::Load(conn.Database(), wellsfixture::Engine::SQLite, &err)) << err.toStdString();
    }
    auto src = std::make_unique<TekKvSourceAccess>();
    src->SetSourceName(QStringLiteral("Jupiter"));
    src->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
    src->SetSource(db);
    sources.Add(std::move(src));
    auto ds = std::make_unique<TekKvDatasetWells>();
    ds->SetDatasetName(QStringLiteral("Wells"));
    ds->SetSourceName(QStringLiteral("Jupiter"));
    datasets.Add(std::move(ds));
    int wellsInScene = 0;
    // The expected count uses this extent widened outwards to whole metres: 503000.4 becomes
    // 503000 and 514000.6 becomes 514001. A well at 503000.2 is thus expected on the map although
    // it lies just outside the extent. Boreholes without coordinates do not count.
    const TqmExtent wellsExtent(503000.4, 514000.6, 6103000.2, 6116000.8);
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        if (b.HasXY && b.X >= 503000 && b.X <= 514001 && b.Y >= 6103000 && b.Y <= 6116001)
            ++wellsInScene;

    auto *picks = new TekKvXYZPoints(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(picks);
    picks->SetDisplayName(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> pts(4);
    for (int i = 0; i < 4; ++i) {
        pts[size_t(i)].IDStr = QString::number(i + 1);
        pts[size_t(i)].Easting = 500000 + 100 * i;
        pts[size_t(i)].Northing = 6200000 + 50 * i;
    }
    picks->SetPoints(std::move(pts));

    const QString shp = WriteWizardPointShapefile(dir.path());
    ASSERT_FALSE(shp.isEmpty());
    TStubWmsForWizard wms(TStubWmsForWizard::Pictures);
    // Set beforehand because a map without a coordinate system would ask for one on the way to the
    // web page, and that dialog has no answer here.
    map->GIS()->SetEpsg(25832);

    // Choose makes the selection for one kind of source; the walk to the summary, Finish and the
    // checks are shared by the loop below. The lambdas run there, after the table is complete, and
    // so use the fixture as it is then.
    struct Case
    {
        const char *Kind;
        std::function<void(TfKvMapAddLayerWizard &)> Choose;
        QString LayerClass;
        TekKvMapLayerBase Base;
        int Shapes; // -1: a picture
    } cases[] = {
        {"wells dataset",
         [&](TfKvMapAddLayerWizard &w) {
             w.rbTypeDatasetBased->click();
             ASSERT_EQ(AddLayerWizardDatasets(w).count(QStringLiteral("Wells")), 1);
             ChooseAddLayerDataset(w, QStringLiteral("Wells"));
         },
         QStringLiteral("TekKvMapLayerVector"), TekKvMapLayerBase::mlbDataset, wellsInScene},
        {"point set object",
         [&](TfKvMapAddLayerWizard &w) {
             // The row holds the name and the kind, so the test matches the start with the space
             // after the name.
             for (int i = 0; i < w.clbObjects->count(); ++i)
                 if (w.clbObjects->item(i)->text().startsWith(QStringLiteral("Picks ")))
                     w.clbObjects->item(i)->setCheckState(Qt::Checked);
         },
         QStringLiteral("TekKvMapLayerVectorXYZ"), TekKvMapLayerBase::mlbObject, 4},
        {"profiles group",
         [&](TfKvMapAddLayerWizard &w) {
             // The group holds the one profile "Inside", added below but before this lambda runs,
             // hence one expected shape.
             for (int i = 0; i < w.clbObjects->count(); ++i)
                 if (w.clbObjects->item(i)->text() == QStringLiteral("Profiles (Profile Group)"))
                     w.clbObjects->item(i)->setCheckState(Qt::Checked);
         },
         QStringLiteral("TekKvMapLayerVectorProfiles"), TekKvMapLayerBase::mlbObject, 1},
        {"shape file",
         [&](TfKvMapAddLayerWizard &w) {
             w.rbTypeExternal->click();
             // The file list is set directly instead of through a file dialog, so UpdateFinish is
             // called by hand to bring the summary up to date.
             w.ExternalFiles = QStringList{shp};
             w.UpdateFinish();
         },
         QStringLiteral("TekKvMapLayerVectorSHP"), TekKvMapLayerBase::mlbExternal, 3},
        {"WMS",
         [&](TfKvMapAddLayerWizard &w) {
             w.rbTypeWeb->click();
             // The web page is opened first, then the service is picked and its address typed, in
             // the order a user would go.
             AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpTypeWeb);
             w.rbWebServiceTypeWMS->click();
             w.cboWebURL->setEditText(wms.Url());
         },
         QStringLiteral("TekKvMapLayerGraphicWMS"), TekKvMapLayerBase::mlbWeb, -1},
    };
    // A profile inside the scene's profile group.
    AddFence<TekKvFenceProfile>(QStringLiteral("Inside"), {{500000, 6200200}, {500900, 6200700}},
                                Group(QStringLiteral("Profiles")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        answers.Texts.clear();
        // The wells lie more than 80 km south of the fixture's scene (northings up to 6116001
        // against 6199000 and up), so their case needs its own extent. Setting it on every round
        // also puts the usual one back for the cases that follow.
        ProjectSettings()->SceneExtent() = QString::fromLatin1(c.Kind) == QLatin1String("wells dataset")
                                               ? wellsExtent
                                               : TqmExtent(499000, 503000, 6199000, 6203000);
        const int before = map->Layers()->Count();
        // The new layer may be put in anywhere in the list, so its index says nothing. It is found
        // as the one pointer that was not there before.
        std::vector<const TekKvMapLayer *> earlier;
        for (int i = 0; i < before; ++i)
            earlier.push_back(map->Layers()->Items(i));
        QString summary;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            c.Choose(w);
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
            summary = w.mFinish->toPlainText();
            FinishAddLayerWizard(w);
            // After a Finish that made nothing the wizard would stay open and block the loop.
            // Closing it lets the count below report the failure instead.
            if (w.isVisible())
                w.reject();
        });
        AddLayer()->trigger();
        ASSERT_EQ(map->Layers()->Count(), before + 1) << summary.toStdString() << "\n"
                                                      << answers.Texts.join(u'\n').toStdString();
        // The new layer (a picture or grid goes under the points and lines).
        TekKvMapLayer *l = nullptr;
        for (int i = 0; i < map->Layers()->Count(); ++i)
            if (std::find(earlier.begin(), earlier.end(), map->Layers()->Items(i)) == earlier.end())
                l = map->Layers()->Items(i);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->ClassName(), c.LayerClass);
        EXPECT_EQ(l->MapLayerBase(), c.Base);
        ASSERT_NE(l->GISLayer(), nullptr);
        // A count of 0 or more means a vector layer with that many shapes; -1 means a picture,
        // which is checked by a pixel and its corners.
        if (c.Shapes >= 0) {
            auto *v = dynamic_cast<TkvGisLayerVector *>(l->GISLayer());
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->ShapeCount(), c.Shapes);
        } else {
            auto *p = dynamic_cast<TkvGisLayerPixel *>(l->GISLayer());
            ASSERT_NE(p, nullptr);
            ASSERT_FALSE(p->Picture().isNull()) << wms.Requests.join(u'\n').toStdString();
            const QImage &img = p->Picture();
            EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() / 2)).green(), 200);
            // The corners of the box in the stub's address, within one metre.
            EXPECT_NEAR(p->Extent().XMin, 499000, 1);
            EXPECT_NEAR(p->Extent().YMax, 6203000, 1);
            // Named after the host; the service was first asked for its exceptions as XML.
            EXPECT_EQ(l->GetDisplayName(), QStringLiteral("127.0.0.1:%1").arg(QUrl(wms.Url()).port()));
            ASSERT_FALSE(wms.Requests.isEmpty());
            EXPECT_TRUE(wms.Requests.first().endsWith(QStringLiteral("&EXCEPTIONS=application/vnd.ogc.se_xml")));
        }
        // A layer that is made must be made quietly, without a message to the user.
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(u'\n').toStdString();
    }
}

TEST_F(MapAddLayerWizard, WebServicesThatFailGiveAMessageAndLeaveTheMapUsable)
{
    map->GIS()->SetEpsg(25832);
    // Only http and https addresses are taken.
    for (const char *bad : {"ftp://127.0.0.1/wms?REQUEST=GetMap", "file:///etc/passwd", "127.0.0.1/wms"}) {
        SCOPED_TRACE(bad);
        QString summary;
        // The first part reads the message in the summary and cancels, without pressing Finish.
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            w.rbTypeWeb->click();
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpTypeWeb);
            w.cboWebURL->setEditText(QString::fromLatin1(bad));
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
            summary = w.mFinish->toPlainText();
            w.reject();
        });
        AddLayer()->trigger();
        EXPECT_EQ(summary, QStringLiteral("The web service URL must begin with http:// or https://!"));
        answers.Texts.clear();
        // The map is asked directly as well, past the wizard's own check: it must refuse the
        // address too, with one message and no layer.
        EXPECT_EQ(map->CreateLayerWeb(QString::fromLatin1(bad), TekKvMapWebType::mwtWMS), nullptr);
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith(QStringLiteral("The web service address must begin with")));
    }
    EXPECT_EQ(map->Layers()->Count(), 0);

    // The preset name of the world street map stands for its address, which is
    // named nowhere in the summary.
    {
        TStubWmsForWizard wms(TStubWmsForWizard::Pictures);
        // The stub plays the street map. The wizard then starts with the name of the preset in the
        // address box, not with the address itself.
        KalvoraGlobal()->SetURL_OpenStreetMap_World(wms.Url());
        const int before = map->Layers()->Count();
        QString shown, summary;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            w.rbTypeWeb->click();
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpTypeWeb);
            shown = w.cboWebURL->currentText();
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
            summary = w.mFinish->toPlainText();
            FinishAddLayerWizard(w);
        });
        AddLayer()->trigger();
        // Withdrawn right after the command, ahead of the assertions, because a failing ASSERT
        // would leave the test with a global address that points at a stub no longer running.
        KalvoraGlobal()->SetURL_OpenStreetMap_World(QString());
        EXPECT_EQ(shown, KalvoraGlobal()->NAME_OpenStreetMap_World());
        EXPECT_FALSE(summary.contains(QStringLiteral("127.0.0.1"))) << summary.toStdString();
        ASSERT_EQ(map->Layers()->Count(), before + 1) << answers.Texts.join(u'\n').toStdString();
        // The layer keeps the real address, although the user only saw the name.
        EXPECT_EQ(map->Layers()->Items(before)->URL(), wms.Url());
        // The stub ends with this block, so its layer goes first. It also brings the map back to
        // the number of layers it had before.
        map->DeleteLayer(map->Layers()->Items(before));
    }
    // A service exception is told with its message alone.
    {
        TStubWmsForWizard wms(TStubWmsForWizard::Exception);
        answers.Texts.clear();
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            w.rbTypeWeb->click();
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpTypeWeb);
            w.cboWebURL->setEditText(wms.Url());
            FinishAddLayerWizard(w);
        });
        AddLayer()->trigger();
        ASSERT_FALSE(answers.Texts.isEmpty());
        // Only the text inside the ServiceException element is told, after a short prefix; the XML
        // around it is not shown.
        EXPECT_EQ(answers.Texts[0], QStringLiteral("WMS layer failed: Layer topo is not defined"));
    }
    // A service that never answers ends in a time-out while events go on.
    {
        TStubWmsForWizard wms(TStubWmsForWizard::Silent);
        // One second keeps the test short. The value is global, so it is put back to 20 right
        // after the command, before an assertion can leave the test.
        SetKvGisWebTimeoutSeconds(1);
        int ticks = 0;
        QTimer timer;
        // Counts how often the event loop comes round while the command runs. A wait that blocked
        // from start to end would leave no room for it.
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        answers.Texts.clear();
        const int before = map->Layers()->Count();
        bool stayed = false;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            w.rbTypeWeb->click();
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpTypeWeb);
            w.cboWebURL->setEditText(wms.Url());
            FinishAddLayerWizard(w);
            stayed = w.isVisible();
            w.reject();
        });
        AddLayer()->trigger();
        SetKvGisWebTimeoutSeconds(20);
        EXPECT_TRUE(stayed) << "no layer made: the wizard stays";
        ASSERT_EQ(answers.Texts.size(), 1);
        // The limit set above is part of the message.
        EXPECT_TRUE(answers.Texts[0].startsWith(QStringLiteral("The web service did not answer within 1 s")))
            << answers.Texts[0].toStdString();
        EXPECT_GT(ticks, 0);
        EXPECT_EQ(map->Layers()->Count(), before);
    }
    // The map goes on working: a layer of an object is still added.
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        for (int i = 0; i < w.clbObjects->count(); ++i)
            w.clbObjects->item(i)->setCheckState(Qt::Checked);
        FinishAddLayerWizard(w);
    });
    AddLayer()->trigger();
    // Section and Pit alone make two layers. It is a lower bound because the list may offer more
    // objects, and all its rows are ticked.
    EXPECT_GE(map->Layers()->Count(), 2);
}

TEST_F(MapAddLayerWizard, PicturesWithoutWorldFileAreListedUntilTheyGetOne)
{
    QStringList files;
    // Only the files' presence matters before Finish.
    for (const char *n : {"a.jpg", "b.bmp", "c.tif"}) {
        const QString f = dir.filePath(QString::fromLatin1(n));
        QFile picture(f);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        // The content is no picture at all, so the checks up to Finish cannot depend on reading
        // it.
        picture.write("picture");
        files << f;
    }
    // c.tif has a world file, b.bmp a tab file.
    {
        QFile w(dir.filePath(QStringLiteral("c.tfw")));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        // The lines of a world file are the pixel width, two rotation terms, the pixel height
        // (negative, as rows run south) and the centre of the top left pixel. For b.tab the first
        // line is enough, since only its presence counts. Both files are closed at the end of the
        // block.
        w.write("10\n0\n0\n-10\n500005\n6200095\n");
        QFile t(dir.filePath(QStringLiteral("b.tab")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("!table\n");
    }
    QString summary;
    // Opposite to what is expected, so that a wizard that was not answered does not pass.
    bool buttonShown = false, buttonAfter = true;
    int layersBefore = 0;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        w.rbTypeExternal->click();
        // All three pictures are given at once, and only a.jpg may appear in the list of files
        // without a place.
        w.ExternalFiles = files;
        w.UpdateFinish();
        AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
        summary = w.mFinish->toPlainText();
        buttonShown = !w.bWorldFiles->isHidden();
        FinishAddLayerWizard(w);
        // Taken inside the lambda, while the wizard is still open after the refused Finish.
        layersBefore = map->Layers()->Count();
        // The world file written, the list is empty again.
        QFile jgw(dir.filePath(QStringLiteral("a.jgw")));
        if (jgw.open(QIODevice::WriteOnly))
            jgw.write("10\n0\n0\n-10\n500005\n6200095\n");
        // Closed before the wizard looks again, so that the file is complete on disk. UpdateFinish
        // is what makes it look; writing the file alone changes nothing in the summary.
        jgw.close();
        w.UpdateFinish();
        buttonAfter = !w.bWorldFiles->isHidden();
        w.reject();
    });
    AddLayer()->trigger();
    EXPECT_EQ(summary, QStringLiteral("Each bitmap must be georeferenced with a ArcInfo world file or Mapinfo tab "
                                      "file!\nThese files do not have a world file or tab file:\n../a.jpg"));
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(layersBefore, 0) << "Finish makes nothing while a picture lacks its world file";
    EXPECT_FALSE(buttonAfter);
}

TEST_F(MapAddLayerWizard, ALayerGroupOfSolidLayersBecomesAModelGroupLayer)
{
    RegisterSurfaceKvObjectClasses();
    RegisterFreeformLayerKvObjectClasses();
    TekKvObject *root = fx.Scene->KvRootObject();
    auto *top = new TekKvSurface(root);
    root->AddChild(top);
    top->SetDisplayName(QStringLiteral("Terrain"));
    {
        auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        // 41 nodes over 4000 m give one node per 100 m, and each of them is set to 20, so the
        // terrain is flat over the whole scene.
        g->InitGrid(499000, 6199000, 503000, 6203000, 41, 41);
        for (int j = 0; j < 41; ++j)
            for (int i = 0; i < 41; ++i)
                g->SetValue(i, j, 20);
        // Called once the values are in and before the grid is moved into the surface, which owns
        // it from then on.
        g->UpdateValueProperties();
        top->SetGrid(std::move(g));
    }
    // A plain object without a type of its own; with a solid layer as its child, the wizard lists
    // it as "Layer Group".
    auto *group = new TekKvObject(root);
    root->AddChild(group);
    group->SetDisplayName(QStringLiteral("Geology"));
    auto *sand = new TekKvFreeformLayer(group);
    group->AddChild(sand);
    sand->SetSilentDisplayName(QStringLiteral("Sand"));
    // The layer finds its top by the name of the surface, so this must be the display name given
    // above.
    sand->SetTopSurfaceName(QStringLiteral("Terrain"));
    sand->InifiniteBottom = -50;
    sand->SetColor(0x00FFFF);

    QStringList objects;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        objects = AddLayerWizardRows(w.clbObjects);
        for (int i = 0; i < w.clbObjects->count(); ++i)
            if (w.clbObjects->item(i)->text() == QStringLiteral("Geology (Layer Group)"))
                w.clbObjects->item(i)->setCheckState(Qt::Checked);
        FinishAddLayerWizard(w);
    });
    AddLayer()->trigger();
    ASSERT_TRUE(objects.contains(QStringLiteral("Geology (Layer Group)"))) << objects.join(u',').toStdString();
    ASSERT_EQ(map->Layers()->Count(), 1) << answers.Texts.join(u'\n').toStdString();
    auto *layer = dynamic_cast<TekKvMapLayerModelGroup *>(map->Layers()->Items(0));
    ASSERT_NE(layer, nullptr);
    // At elevation 0 the sand (top 20, down to -50) is everywhere.
    ASSERT_NE(layer->Classification(), nullptr);
    EXPECT_DOUBLE_EQ(layer->Classification()->GetValue(20, 20), 0.5);
    EXPECT_NE(layer->GISLayer(), nullptr);
}

// A path typed into "Existing External File:" makes the layer as a file
// chosen with "..." does; the wizard fits a 1600 x 1000 screen on every page.
TEST_F(MapAddLayerWizard, ATypedPathIsTakenAndTheWizardFitsTheScreen)
{
    const QString shp = WriteWizardPointShapefile(dir.path());
    ASSERT_FALSE(shp.isEmpty());
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 503000, 6199000, 6203000);
    map->GIS()->SetEpsg(25832);
    const int before = map->Layers()->Count();
    QString summary;
    QSize largest;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        using W = TfKvMapAddLayerWizard;
        // Visits the page of each type in turn. External comes last, so its page is the one left
        // open for the typing below.
        for (auto [type, page] :
             {std::pair{w.rbTypeDatasetBased, W::wpTypeDatasetBased},
              std::pair{w.rbTypeObjectBased, W::wpTypeObjectBased}, std::pair{w.rbTypeWeb, W::wpTypeWeb},
              std::pair{w.rbTypeExternal, W::wpTypeExternal}}) {
            // Back to the page with the types first, as only there can another one be chosen.
            AddLayerWizardTo(w, W::wpType);
            type->click();
            EXPECT_TRUE(AddLayerWizardTo(w, page));
            QApplication::processEvents();
            // Keeps the largest width and the largest height seen, each on its own, even when they
            // come from different pages.
            largest = largest.expandedTo(w.minimumSizeHint()).expandedTo(w.size());
        }
        auto *edit = w.findChild<QLineEdit *>(QStringLiteral("eExternalExisting"));
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->isReadOnly());
        edit->setFocus();
        // Sends single key strokes, as from a keyboard, so the path goes through the same signals
        // as real typing; setting the text in one go would not show that.
        QTest::keyClicks(edit, shp);
        AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
        summary = w.mFinish->toPlainText();
        FinishAddLayerWizard(w);
        if (w.isVisible())
            w.reject();
    });
    AddLayer()->trigger();
    // 20 pixels in width and 80 in height are kept free, so the wizard may take at most 1580 x
    // 920.
    EXPECT_LE(largest.width(), 1600 - 20);
    EXPECT_LE(largest.height(), 1000 - 80);
    ASSERT_EQ(map->Layers()->Count(), before + 1) << summary.toStdString() << "\n"
                                                  << answers.Texts.join(u'\n').toStdString();
    EXPECT_EQ(map->Layers()->Items(before)->ClassName(), QStringLiteral("TekKvMapLayerVectorSHP"));
    auto *v = dynamic_cast<TkvGisLayerVector *>(map->Layers()->Items(before)->GISLayer());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ShapeCount(), 3);
}

TEST_F(MapAddLayerWizard, WebLayersAskForTheMapsCoordinateSystemFirst)
{
    // The test rests on a new map having no coordinate system, which is given as 0.
    ASSERT_EQ(map->GIS()->Epsg(), 0);
    struct Case
    {
        const char *Name;
        int Epsg;       // typed into the coordinate-system dialog; 0: Cancel
        bool OnWebPage; // the wizard goes on to the web service
        int MapEpsgAfter;
    } cases[] = {
        {"cancelled", 0, true, 0},
        {"projected", 25832, true, 25832},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Put back to 0 on each round, or a system set by an earlier case would keep the question
        // from coming.
        map->GIS()->SetEpsg(0);
        answers.Texts.clear();
        bool web = false, inputShown = false;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            // The coordinate-system dialog follows the information box.
            std::function<void(int)> answerInput = [&](int ATries) {
                if (auto *d = qobject_cast<TfEpsgSelectDialog *>(QApplication::activeModalWidget())) {
                    inputShown = true;
                    if (c.Epsg > 0) {
                        d->SetCode(c.Epsg);
                        d->accept();
                    } else {
                        d->reject();
                    }
                    return;
                }
                if (ATries > 0)
                    QTimer::singleShot(10, qApp, [&answerInput, ATries] { answerInput(ATries - 1); });
            };
            // Queued before the click that leads to the dialog: that click returns only when the
            // dialog is closed, so nothing after it could answer.
            QTimer::singleShot(10, qApp, [&answerInput] { answerInput(300); });
            w.rbTypeWeb->click();
            EXPECT_TRUE(answers.Texts.isEmpty()) << "the type alone asks nothing yet";
            // Next on the type page asks.
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpTypeWeb);
            // The type must still be web, its page open and the address box in view. This holds
            // for Cancel too: the wizard goes on and the map stays at 0.
            web = w.rbTypeWeb->isChecked() && w.Wizard->ActivePage() == TfKvMapAddLayerWizard::wpTypeWeb
                  && w.cboWebURL->isVisibleTo(&w);
            w.reject();
        });
        AddLayer()->trigger();
        EXPECT_TRUE(inputShown);
        // First the information (the dialog may ask about layers without a system after it).
        ASSERT_GE(answers.Texts.size(), 1);
        const QStringList lines = answers.Texts[0].split(u'\n');
        // The information is one text of 11 lines. Only the first line, two empty ones and the
        // example for code 25832 are compared.
        ASSERT_EQ(lines.size(), 11) << answers.Texts[0].toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("To use WMS/WFS the Coordinate System for the Map needs to be set."));
        EXPECT_TRUE(lines[3].isEmpty() && lines[5].isEmpty());
        EXPECT_EQ(lines[8], QStringLiteral("   Projected Coordinate System. Denmark, ETRS89 UTM32. (epsg: 25832)"));
        EXPECT_EQ(web, c.OnWebPage);
        EXPECT_EQ(map->GIS()->Epsg(), c.MapEpsgAfter);
    }
    // With a coordinate system nothing is asked.
    answers.Texts.clear();
    // The map still has 25832 from the last case above, so this part depends on "projected"
    // staying the last one.
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        w.rbTypeWeb->click();
        AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpTypeWeb);
        w.reject();
    });
    AddLayer()->trigger();
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(u'|').toStdString();
}

TEST_F(MapAddLayerWizard, ARasterTabFileThatCannotBeShownSaysWhy)
{
    QFile image(dir.filePath(QStringLiteral("present.png")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    // A real picture, so the second case is refused for its format and not because the file is
    // missing. In the first case it is the other way round: .jpg is an accepted format but there
    // is no such file.
    QImage(4, 4, QImage::Format_RGB32).save(&image, "PNG");
    image.close();
    struct Case
    {
        const char *Tab;
        const char *FileLine; // nullptr: the tab file names no image
        QString Message;
    } cases[] = {
        {"missing.tab", "  File \"gone.jpg\"",
         QStringLiteral("Bitmap file for tab file does not exist: ") + dir.filePath(QStringLiteral("gone.jpg"))},
        {"png.tab", "  File \"present.png\"",
         QStringLiteral("Bitmaps added from tab file must be either *.bmp, *.jpg, *.tif, *.ecw: ")
             + dir.filePath(QStringLiteral("present.png"))},
        {"noname.tab", nullptr,
         QStringLiteral("Could not find bitmap file name in tab file: ") + dir.filePath(QStringLiteral("noname.tab"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Tab);
        const QString tab = dir.filePath(QString::fromLatin1(c.Tab));
        {
            QFile f(tab);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n");
            // Left out for noname.tab, which is otherwise a complete raster tab file with its two
            // control points.
            if (c.FileLine)
                f.write(QByteArray(c.FileLine) + "\n");
            f.write("  Type \"RASTER\"\n  (500000,6200000) (0,0) Label \"Pt 1\",\n"
                    "  (500100,6199900) (100,100) Label \"Pt 2\"\n");
        }
        answers.Texts.clear();
        bool stayed = false;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            w.rbTypeExternal->click();
            // The tab file is chosen, not the picture; the picture's name has to come out of it.
            w.ExternalFiles = QStringList{tab};
            w.UpdateFinish();
            FinishAddLayerWizard(w);
            // Nothing made: the wizard stays for another choice.
            stayed = w.isVisible();
            w.reject();
        });
        AddLayer()->trigger();
        EXPECT_TRUE(stayed);
        // Exactly one message, the one with the reason. Finish must not add a second one of its
        // own.
        EXPECT_EQ(answers.Texts, QStringList{c.Message});
        EXPECT_EQ(map->Layers()->Count(), 0);
    }
}

namespace {

// A BMP of 40 x 20 pixels in four colours (its quarters: red top left, green
// top right, blue bottom left, yellow bottom right), with a world file of
// 10 m pixels whose top left pixel centre is (AX + 5, AY - 5) when AWorld.
QString WriteQuarterPicture(const QString &ADir, const QString &AName, bool AWorld, double AX = 500200,
                            double AY = 6200500)
{
    // The four colours differ, so a picture that is mirrored, turned or shifted by half its size
    // shows a wrong colour in at least one quarter.
    QImage img(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixelColor(x, y,
                              y < 10 ? (x < 20 ? QColor(255, 0, 0) : QColor(0, 255, 0))
                                     : (x < 20 ? QColor(0, 0, 255) : QColor(255, 255, 0)));
    const QString file = ADir + u'/' + AName + QStringLiteral(".bmp");
    // An empty name reports that the picture could not be saved; the same goes for its world file
    // below.
    if (!img.save(file, "BMP"))
        return {};
    if (AWorld) {
        QFile w(ADir + u'/' + AName + QStringLiteral(".bpw"));
        if (!w.open(QIODevice::WriteOnly))
            return {};
        // A world file gives the centre of the top left pixel, half a pixel or 5 m in from the
        // corner. With the default corner 500200, 6200500 it says 500205.0 and 6200495.0, and 40 x
        // 20 pixels of 10 m reach to 500600 and 6200300.
        w.write(QStringLiteral("10\n0\n0\n-10\n%1\n%2\n").arg(AX + 5, 0, 'f', 1).arg(AY - 5, 0, 'f', 1).toLatin1());
    }
    return file;
}

} // namespace

// A picture without world or tab file cannot be chosen in the wizard's
// dataset picker without the question whether to georeference it now; a
// No leaves nothing chosen, in the name box and through "Select...".
TEST_F(MapAddLayerWizard, APictureDatasetWithoutItsPlaceAsksToBeGeoreferenced)
{
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName(QStringLiteral("Photo file"));
    src->SetSourceSubType(TekKvSourceSubType::sstFileBMP);
    // Written without a world file, so the dataset has a picture but no place.
    src->SetSource(WriteQuarterPicture(dir.path(), QStringLiteral("photo"), false));
    auto photo = std::make_unique<TekKvDatasetGraphic>();
    photo->SetDatasetName(QStringLiteral("Photo"));
    photo->SetSourceName(QStringLiteral("Photo file"));
    datasets.Add(std::move(photo));
    const QString question =
        QStringLiteral("The dataset is not georeferenced! (Photo)\n\nDo you want to georeference it now?");
    // Every question box is answered with No from here on; the texts are kept, which shows how
    // often it was asked.
    answers.SetAnswer(TModalResult::mrNo);
    answers.Texts.clear();
    // The question marks stand for "not read". The names must come out empty, so an empty start
    // value would prove nothing.
    QString chosenInBox = QStringLiteral("?"), chosenBySelect = QStringLiteral("?"), summary;
    QStringList offered;
    bool typeSet = false, georeference = false;
    TekKvDatasetTypeSet types;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        w.rbTypeDatasetBased->click();
        // The wizard's picker offers the kinds of dataset a map shows, pictures with their place only.
        typeSet = w.frDataset->UseDatasetTypeSet();
        types = w.frDataset->DatasetTypeSet();
        georeference = w.frDataset->RequireGeoreference();
        offered = AddLayerWizardDatasets(w);
        ChooseAddLayerDataset(w, QStringLiteral("Photo"));
        chosenInBox = w.DatasetName();
        // The same through the Dataset Manager.
        QTimer::singleShot(10, qApp, [] {
            // Queued before "Select..." is clicked, since the click waits for this window. The
            // dataset is marked and OK given in the manager itself.
            auto *d = qobject_cast<TfKalvoraDatasetManagerEditor *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->LocateDatasetName(QStringLiteral("Photo"));
            d->OKClick();
        });
        w.frDataset->bSelect->click();
        chosenBySelect = w.DatasetName();
        AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
        summary = w.mFinish->toPlainText();
        FinishAddLayerWizard(w);
        w.reject();
    });
    AddLayer()->trigger();
    EXPECT_TRUE(typeSet);
    EXPECT_TRUE(georeference);
    using DT = TekKvDatasetType;
    EXPECT_EQ(types, (TekKvDatasetTypeSet{DT::dstGraphic, DT::dstGrid, DT::dstWells, DT::dstTabular, DT::dstODV,
                                          DT::dstGridTS, DT::dstChem5, DT::dstGrid3D, DT::dstTDV, DT::dstSegy}));
    // The picture is in the list although it has no place; it is refused when chosen, not hidden.
    EXPECT_TRUE(offered.contains(QStringLiteral("Photo"))) << offered.join(u',').toStdString();
    EXPECT_EQ(chosenInBox, QString());
    EXPECT_EQ(chosenBySelect, QString());
    EXPECT_EQ(summary, QStringLiteral("No dataset selected!"));
    // The question comes once for each way of choosing, then Finish tells that nothing is chosen.
    EXPECT_EQ(answers.Texts, (QStringList{question, question, QStringLiteral("No dataset selected!\n")}));
    EXPECT_EQ(map->Layers()->Count(), 0);
}

// A picture dataset with its world file becomes a map layer drawn where the
// world file puts it: each quarter of the picture on the canvas where
// gdalinfo places it, nothing of it beyond its edges.
TEST_F(MapAddLayerWizard, APictureDatasetIsDrawnWhereItsGeoreferencePutsIt)
{
    const QString file = WriteQuarterPicture(dir.path(), QStringLiteral("aerial"), true);
    ASSERT_FALSE(file.isEmpty());
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName(QStringLiteral("Aerial file"));
    src->SetSourceSubType(TekKvSourceSubType::sstFileBMP);
    src->SetSource(file);
    auto aerial = std::make_unique<TekKvDatasetGraphic>();
    aerial->SetDatasetName(QStringLiteral("Aerial"));
    aerial->SetSourceName(QStringLiteral("Aerial file"));
    datasets.Add(std::move(aerial));
    // Where GDAL puts the picture.
    const QString info = run(QStringLiteral("gdalinfo"), {file});
    const QRegularExpressionMatch ul =
        QRegularExpression(QStringLiteral("Upper Left\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    const QRegularExpressionMatch lr =
        QRegularExpression(QStringLiteral("Lower Right\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    ASSERT_TRUE(ul.hasMatch() && lr.hasMatch()) << info.toStdString();
    // Index 0 is the smaller and 1 the larger coordinate, so y1 belongs to the upper edge and y0
    // to the lower.
    const double x0 = ul.captured(1).toDouble(), y1 = ul.captured(2).toDouble();
    const double x1 = lr.captured(1).toDouble(), y0 = lr.captured(2).toDouble();

    // The canvas is grabbed later on, so the window needs a size and must be shown first.
    window->resize(700, 600);
    window->Show();
    // The canvas alone: no camera and light symbols over it.
    map->SetCamerasVisible(false);
    map->SetLightSourcesVisible(false);
    map->UpdateMapControls();
    QApplication::processEvents();
    answers.Texts.clear();
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        w.rbTypeDatasetBased->click();
        ChooseAddLayerDataset(w, QStringLiteral("Aerial"));
        FinishAddLayerWizard(w);
    });
    AddLayer()->trigger();
    ASSERT_EQ(map->Layers()->Count(), 1) << answers.Texts.join(u'\n').toStdString();
    TekKvMapLayer *layer = map->Layers()->Items(0);
    EXPECT_EQ(layer->ClassName(), QStringLiteral("TekKvMapLayerGraphic"));
    EXPECT_EQ(layer->MapLayerBase(), TekKvMapLayerBase::mlbDataset);
    EXPECT_EQ(layer->DatasetName(), QStringLiteral("Aerial"));
    // Zooms to the new layer, which must be on the map by then. The events are run so that the
    // drawing is up to date before the canvas is grabbed.
    window->Action(QStringLiteral("aFullExtent"))->trigger();
    QApplication::processEvents();
    const QImage img = window->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Takes the colour under a map point, moved by some screen pixels. Screen y grows downwards,
    // so -3 at the upper edge is outside the picture and +2 inside.
    const auto seen = [&](double AX, double AY, double ADx = 0, double ADy = 0) {
        const QPointF p = map->GIS()->MapToScreen({AX, AY}) + QPointF(ADx, ADy);
        return img.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
    };
    // The picture is 400 by 200 m, so a quarter of each lies in the middle of a coloured field,
    // 100 m and 50 m from the corner.
    const double w = x1 - x0, h = y1 - y0;
    // Each edge is looked at 2 pixels inside and 3 pixels outside, which leaves a pixel or two for
    // rounding but would show a shift of half a map pixel at a large zoom.
    struct Case
    {
        const char *What;
        QColor Seen, Wanted;
    } cases[] = {
        {"top left quarter", seen(x0 + w / 4, y1 - h / 4), QColor(255, 0, 0)},
        {"top right quarter", seen(x1 - w / 4, y1 - h / 4), QColor(0, 255, 0)},
        {"bottom left quarter", seen(x0 + w / 4, y0 + h / 4), QColor(0, 0, 255)},
        {"bottom right quarter", seen(x1 - w / 4, y0 + h / 4), QColor(255, 255, 0)},
        {"inside the left edge", seen(x0, y1 - h / 4, 2, 0), QColor(255, 0, 0)},
        {"beyond the left edge", seen(x0, y1 - h / 4, -3, 0), QColor(Qt::white)},
        {"inside the top edge", seen(x1 - w / 4, y1, 0, 2), QColor(0, 255, 0)},
        {"beyond the top edge", seen(x1 - w / 4, y1, 0, -3), QColor(Qt::white)},
        {"inside the right edge", seen(x1, y0 + h / 4, -2, 0), QColor(255, 255, 0)},
        {"beyond the right edge", seen(x1, y0 + h / 4, 3, 0), QColor(Qt::white)},
        {"inside the bottom edge", seen(x0 + w / 4, y0, 0, -2), QColor(0, 0, 255)},
        {"beyond the bottom edge", seen(x0 + w / 4, y0, 0, 3), QColor(Qt::white)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Seen.rgb(), c.Wanted.rgb()) << c.What << ": " << c.Seen.name().toStdString();
    window->hide();
}

// Finish that makes no layer says why and leaves the wizard open; what the
// layer itself told the user is not told again.
TEST_F(MapAddLayerWizard, FinishThatMakesNoLayerSaysWhyAndStays)
{
    // A grid dataset whose file is gone, a surface without its grid and a
    // shape file that is no shape file.
    TekKvSource *gone = sources.AddNewSource(TekKvSourceType::stFile);
    gone->SetSourceName(QStringLiteral("Gone file"));
    gone->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
    // This file is not written anywhere, so the dataset exists while its source is offline.
    gone->SetSource(dir.filePath(QStringLiteral("gone.grd")));
    auto ds = std::make_unique<TekKvDatasetGrid>();
    ds->SetDatasetName(QStringLiteral("Gone"));
    ds->SetSourceName(QStringLiteral("Gone file"));
    datasets.Add(std::move(ds));
    TekKvObject *root = fx.Scene->KvRootObject();
    // The surface gets a name but no grid, so the list offers an object that has nothing to draw.
    auto *surface = new TekKvSurface(root);
    root->AddChild(surface);
    surface->SetDisplayName(QStringLiteral("Unread"));
    const QString broken = dir.filePath(QStringLiteral("broken.shp"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name ends in .shp and the file exists, so it passes the checks of the wizard and
        // fails only when it is read.
        f.write("no shapes in here");
    }
    struct Case
    {
        const char *What;
        std::function<void(TfKvMapAddLayerWizard &)> Choose;
        QString Why; // empty: the layer told the user itself
    } cases[] = {
        {"offline dataset",
         [](TfKvMapAddLayerWizard &w) {
             w.rbTypeDatasetBased->click();
             ChooseAddLayerDataset(w, QStringLiteral("Gone"));
         },
         QStringLiteral("No map layer was made.\n\nThe source of the dataset Gone is offline.")},
        {"object without data",
         [](TfKvMapAddLayerWizard &w) {
             w.rbTypeObjectBased->click();
             for (int i = 0; i < w.clbObjects->count(); ++i)
                 if (w.clbObjects->item(i)->text().startsWith(QStringLiteral("Unread ")))
                     w.clbObjects->item(i)->setCheckState(Qt::Checked);
         },
         QStringLiteral("No map layer was made.\n\nThe object Unread has nothing a map can draw.")},
        {"unreadable file",
         [&](TfKvMapAddLayerWizard &w) {
             w.rbTypeExternal->click();
             w.ExternalFiles = QStringList{broken};
             w.UpdateFinish();
         },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        answers.Texts.clear();
        bool stayed = false;
        QString summary;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            c.Choose(w);
            AddLayerWizardTo(w, TfKvMapAddLayerWizard::wpFinish);
            summary = w.mFinish->toPlainText();
            FinishAddLayerWizard(w);
            stayed = w.isVisible();
            w.reject();
        });
        AddLayer()->trigger();
        // The messages for a missing choice end in an exclamation mark, as in "No dataset
        // selected!". A summary without one shows that the failure comes from making the layer,
        // not from the choice.
        EXPECT_FALSE(summary.contains(u'!')) << "the choice passed every check: " << summary.toStdString();
        EXPECT_TRUE(stayed);
        // One message in each case: from the wizard when the layer said nothing, otherwise from
        // the layer alone. For the unreadable file its words are not compared.
        ASSERT_EQ(answers.Texts.size(), 1) << answers.Texts.join(u'|').toStdString();
        if (!c.Why.isEmpty())
            EXPECT_EQ(answers.Texts[0], c.Why);
        EXPECT_EQ(map->Layers()->Count(), 0);
    }
}

// The lines of a profile group carry their profiles' names along them, in
// their middle.
TEST_F(MapAddLayerWizard, ProfileLinesAreLabelledWithTheirNamesAlongTheLine)
{
    TekKvObject *group = Group(QStringLiteral("Profiles"));
    // The group belongs to the base project, and the line added to it is the only profile there.
    ASSERT_NE(group, nullptr);
    // A long name on a diagonal line: a label lying flat would stand far off the line.
    AddFence<TekKvFenceProfile>(QStringLiteral("NORTHEAST SECTION LINE"), {{500000, 6200000}, {501600, 6201600}},
                                group);
    window->resize(700, 600);
    window->Show();
    // The canvas alone: no camera and light symbols over it.
    map->SetCamerasVisible(false);
    map->SetLightSourcesVisible(false);
    map->UpdateMapControls();
    QApplication::processEvents();
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        for (int i = 0; i < w.clbObjects->count(); ++i)
            if (w.clbObjects->item(i)->text() == QStringLiteral("Profiles (Profile Group)"))
                w.clbObjects->item(i)->setCheckState(Qt::Checked);
        FinishAddLayerWizard(w);
    });
    AddLayer()->trigger();
    ASSERT_EQ(map->Layers()->Count(), 1) << answers.Texts.join(u'\n').toStdString();
    window->Action(QStringLiteral("aFullExtent"))->trigger();
    QApplication::processEvents();
    const QImage img = window->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPointF a = map->GIS()->MapToScreen({500000, 6200000}), b = map->GIS()->MapToScreen({501600, 6201600});
    // The middle of the line on the screen and its direction with a length of 1. Distances along
    // and across the line can then be taken from any pixel.
    const QPointF mid = (a + b) / 2, along = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    // The label's letters: black pixels (the line is blue, the ground white)
    // over the line's box (the north arrow stands in the canvas's corner).
    const double h = QFontMetricsF(window->Canvas()->font()).height();
    // The box of the line, one text height wider on each side and cut to the image, so that no
    // pixel outside it is read.
    const QRect around = QRectF(a, b).normalized().adjusted(-h, -h, h, h).toAlignedRect() & img.rect();
    int letters = 0;
    double lo = 1e9, hi = -1e9, farOff = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Passes over the blue line, the white ground and pale edges of letters; what is left
            // is dark in all three channels.
            if (c.red() > 60 || c.green() > 60 || c.blue() > 60)
                continue;
            ++letters;
            const QPointF d = QPointF(x, y) - mid;
            // The scalar product gives the distance along the line from its middle, the cross
            // product below the distance from the line. With a direction of (0.71, -0.71), the
            // pixel (10, -10) from the middle lies 14 along and 0 off, the pixel (10, 10) lies 0
            // along and 14 off.
            const double t = d.x() * along.x() + d.y() * along.y();
            lo = std::min(lo, t);
            hi = std::max(hi, t);
            farOff = std::max(farOff, std::abs(d.x() * along.y() - d.y() * along.x()));
        }
    // Guards the limits below: without dark pixels the start values of lo and hi would be
    // compared.
    ASSERT_GT(letters, 40) << "no label on the map";
    EXPECT_LE(farOff, h) << "the label follows the line";
    EXPECT_GT(hi - lo, 4 * h) << "the whole name is written";
    // For a label in the middle, lo and hi are equal but for the sign and their sum is near 0. A
    // sum below h means the label's centre is less than half a text height off.
    EXPECT_LT(std::abs(hi + lo), h) << "in the middle of the line";
    window->hide();
}

TEST_F(MapAddLayerWizard, ADiscrete3DGridDatasetTakesTheSymbolsChosenOnItsPage)
{
    // A 3D grid of byte codes (three ground layers) in a file of its own.
    TGrid block(TGridValueType::gvtByte);
    block.InitGrid(500000, 6200000, -90, 500500, 6200300, -10, 6, 4, 3, TGridValueType::gvtByte);
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 6; ++i)
                block.SetValue(i, j, k, 1 + k);
    // Each level holds one code, 1 to 3 from the first to the last, and the byte type makes the
    // grid one of codes and not of measured values.
    const QString file = dir.filePath(QStringLiteral("layers.grd3"));
    ASSERT_TRUE(block.SaveGRD3Binary(file, false));
    TekKvSource *s = sources.AddNewSource(TekKvSourceType::stFile);
    s->SetSourceName(QStringLiteral("Layers file"));
    s->SetSourceSubType(TekKvSourceSubType::sstFileGRD3);
    s->SetSource(file);
    auto ds = std::make_unique<TekKvDatasetGrid3D>();
    ds->SetDatasetName(QStringLiteral("Layers"));
    ds->SetSourceName(QStringLiteral("Layers file"));
    datasets.Add(std::move(ds));

    struct Offer
    {
        bool Symbols = false, ColorScale = false;
        QString SymbolsTip;
    };
    // What the page offers is noted for each dataset by name, then compared after the wizard has
    // closed.
    std::map<QString, Offer> offers;
    bool editorSeen = false;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        w.rbTypeDatasetBased->click();
        // What each grid offers: the plain grid its colour scale, the
        // discrete 3D grid its symbols.
        for (const QString &name : AddLayerWizardDatasets(w)) {
            ChooseAddLayerDataset(w, name);
            offers[name] = {w.bSymbols->isEnabled(), w.bColorScale->isEnabled(), w.bSymbols->toolTip()};
        }
        ASSERT_EQ(AddLayerWizardDatasets(w).count(QStringLiteral("Layers")), 1);
        // The loop ended on whatever dataset was last in the list, so the wanted one is chosen
        // again.
        ChooseAddLayerDataset(w, QStringLiteral("Layers"));
        // "Symbols...": the list is cleared and two codes are entered.
        QTimer::singleShot(10, qApp, [&] {
            // Runs while the click on "Symbols..." below waits for the editor, which is why it is
            // queued ahead of that click.
            auto *editor = qobject_cast<TfSymbolsEditor *>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            editorSeen = true;
            // Set before Clear is pressed, so that a question whether to clear the list gets a
            // Yes.
            answers.SetAnswer(TModalResult::mrYes);
            editor->bClear->click();
            editor->bAdd->click();
            editor->bAdd->click();
            // Two rows after two additions show that Clear really emptied the list.
            ASSERT_EQ(editor->sgSymbols->rowCount(), 2);
            // The first column ends up as the symbol's value and the last as its text, as the
            // checks at the end show.
            const QStringList rows[2] = {{"1", "S", "255", "255", "0", "", "Sand"},
                                         {"2", "L", "128", "64", "0", "", "Clay"}};
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 7; ++c)
                    if (c != 5)
                        editor->sgSymbols->setItem(r, c, new QTableWidgetItem(rows[r][c]));
            editor->bOK->click();
        });
        w.bSymbols->click();
        FinishAddLayerWizard(w);
    });
    AddLayer()->trigger();
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(offers[QStringLiteral("Layers")].Symbols);
    EXPECT_FALSE(offers[QStringLiteral("Layers")].ColorScale);
    EXPECT_FALSE(offers[QStringLiteral("Depth")].Symbols);
    EXPECT_TRUE(offers[QStringLiteral("Depth")].ColorScale);
    EXPECT_EQ(offers[QStringLiteral("Depth")].SymbolsTip, QStringLiteral("Only for discrete 3D grid datasets"));

    ASSERT_EQ(map->Layers()->Count(), 1) << answers.Texts.join(u'\n').toStdString();
    auto *layer = dynamic_cast<TekKvMapLayerGrid *>(map->Layers()->Items(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->DatasetName(), QStringLiteral("Layers"));
    // The layer has to carry the two symbols entered in the editor, in the order of the rows. Code
    // 3 of the grid got none, and none is added for it.
    ASSERT_NE(layer->Symbols(), nullptr);
    ASSERT_EQ(layer->Symbols()->Count(), 2);
    EXPECT_EQ(layer->Symbols()->Items(0)->Value(), 1);
    EXPECT_EQ(layer->Symbols()->Items(0)->Text(), QStringLiteral("Sand"));
    EXPECT_EQ(layer->Symbols()->Items(1)->Value(), 2);
    EXPECT_EQ(layer->Symbols()->Items(1)->Text(), QStringLiteral("Clay"));
}
