// 1D models of the geophysics fixture (SQLite, read through an Access-type
// source in the national schema) as an object of the scene: every layer of
// every model equals the fixture's row; the models stand at their scene
// positions, a picked layer shows its information and the curtains between
// them are built near the camera; saved and reloaded from the cache they
// compare equal; a refresh that cannot read keeps the cache; a stopped load
// says so and keeps what it read.
#include "ODVGerdaProject.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvKalvoraSettings.h"
#include "kvODVModels.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmProgress.h"

#include "TestAnswers.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Scene x is easting minus FE, z is FN minus northing and y is height times VS, so z grows towards
// the south. With a vertical scale of 2 instead of 1, a height that was not scaled fails the
// checks.
constexpr double VS = 2.0, FE = 500000, FN = 6210000;

// Each test gets its own SQLite file in its own temporary directory. The project settings and the
// two managers are reached through globals, so whatever SetUp changes there must be undone in
// TearDown.
class ODVScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        ProjectSettings()->SetVerticalScale(VS);
        ProjectSettings()->SetFalseEasting(FE);
        ProjectSettings()->SetFalseNorthing(FN);
        file = dir.filePath("gerda.sqlite");
        // A fatal failure here makes gtest skip the test body but still run TearDown, so the
        // globals are reset in that case too.
        ASSERT_NE(odvfixture::AddGerdaModels(conn, file, sources, datasets), nullptr);
        source = sources.GetSource_Name("Gerda");
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed. Clearing the global manager
        // pointers at this moment leaves none of them set when the managers below go away.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    void Read(TekKvODVModels &m)
    {
        m.SetDatasetName("Models");
        m.UseDepths = true;
        // The cache goes into the temporary directory because a successful refresh leaves a cache
        // file behind, which the later tests read back through CacheBytes.
        m.CacheManager()->SetCacheFolder(dir.path());
        ASSERT_TRUE(m.RefreshData()) << answers.Texts.join('\n').toStdString();
    }
    // Flattens models and layers into one text per layer, so the comparison with the fixture does
    // not depend on the order of models. A set merges equal rows, so a model read twice would not
    // show here; the tests compare StackCount for that.
    static std::set<QString> ModelRows(TekKvODVModels &m)
    {
        std::set<QString> rows;
        for (int i = 0; i < m.StackCount(); ++i) {
            const TekKvODVModel *model = m.Model(i);
            for (int l = 0; l < model->CylinderLayerInfos()->Count(); ++l) {
                const TekKvCylinderLayerODVInfo *L = model->Layer(l);
                rows.insert(odvfixture::RowText(model->ModelID, model->ModelPOS, model->Easting(), model->Northing(),
                                                model->Elevation(), L->LayerNumber, L->Top, L->Bottom, L->Rho));
            }
        }
        return rows;
    }
    // Gives an empty array both when the manager has no cache file and when the file cannot be
    // opened. A caller that wants to compare contents must first check that the result is not
    // empty, or two failures would compare equal.
    QByteArray CacheBytes(TekKvODVModels &m)
    {
        TekKvCacheFile *f = m.CacheManager()->GetCacheFile(TekKvODVModels::StacksCacheName(), false);
        if (!f)
            return {};
        QFile in(f->FileNameFull());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the directory declared first is removed last,
    // after the connection that has a file open in it.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvSource *source = nullptr;
    TekKalvoraDatasetManager datasets;
    kvtest::TAnswers answers;
};

TEST_F(ODVScene, ModelsEqualTheFixtureAndStandInTheScene)
{
    TekKvODVModels m;
    Read(m);
    EXPECT_EQ(ModelRows(m), odvfixture::ExpectedRows(""));
    EXPECT_EQ(m.StackCount(), 8);
    EXPECT_EQ(m.DataType, "(all)");
    for (int i = 0; i < m.StackCount(); ++i) {
        const TekKvODVModel *model = m.Model(i);
        EXPECT_EQ(model->ModelCount, 1);
        EXPECT_FALSE(model->NullElevation());
        EXPECT_EQ(model->TopLabelText(), model->ModelName);
        // For example, easting 500100 and northing 6209900 must give x = 100 and z = 100, and an
        // elevation of 30 must give y = 60.
        const osg::Vec3d top = model->StackScenePosition();
        EXPECT_NEAR(top.x(), model->Easting() - FE, 1e-6);
        EXPECT_NEAR(top.z(), FN - model->Northing(), 1e-6);
        EXPECT_NEAR(top.y(), model->Elevation() * VS, 1e-4);
    }
    // Layers coloured by the colour scale at their resistivity.
    const TekKvCylinderLayerODVInfo *l0 = m.Model(0)->Layer(0);
    EXPECT_EQ(l0->Color, m.ColorScale()->GetColor(l0->Rho));
}

TEST_F(ODVScene, APickedLayerShowsItsInformation)
{
    TekKvODVModels m;
    Read(m);
    m.GLStacks()->SetVisible(true);
    // The camera stands 1,000,000 units from the origin, well inside both distances, so distance
    // gives no reason to leave the layers out. The vertex count then proves that they were built.
    m.LayersDist = 1e7;
    m.MaxDist = 2e7;
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(0, 0, 1e6);
    m.UpdateLevelOfDetail(v);
    EXPECT_GT(m.MeshVertexCount(), 0u);
    const TekKvODVModel *model = m.Model(2);
    ASSERT_GE(model->CylinderLayerInfos()->Count(), 2);
    const TekKvCylinderLayerODVInfo *l = model->Layer(1);
    const osg::Vec3d top = model->StackScenePosition();
    // Layer depths are unscaled while scene heights are scaled, hence the factor VS: a layer from
    // 5 to 12 has its middle at depth 8.5, which is 17 units below the top. Half a radius to the
    // south puts the point off the axis but still inside the cylinder.
    const osg::Vec3d at(top.x(), top.y() - (l->Top + l->Bottom) / 2 * VS, top.z() + m.Radius * 0.5);
    int stack = -1, layer = -1;
    ASSERT_TRUE(m.FindLayerAt(at, stack, layer));
    EXPECT_EQ(stack, 2);
    EXPECT_EQ(layer, 1);
    // Emptied so that the count of 1 below covers only the message that ShowInfoAt raises.
    answers.Texts.clear();
    m.ShowInfoAt(at);
    ASSERT_EQ(answers.Texts.size(), 1);
    // The text breaks its lines with a lone carriage return, without a line feed. Layer numbers
    // count from 1, so index 1 reads as "Layer nr: 2". Elevations are rounded after subtracting
    // the depth, not built from rounded parts.
    const QString cr(QChar(13));
    auto n1 = [](double x) { return QString::number(x, 'f', 1); };
    const double e = model->Elevation();
    const QString want =
        "New ODV Models" + cr + cr + "Model Name: " + model->ModelName + cr + "Model Ident: " + model->IDStr() + cr
        + "Model Model: " + QString::number(model->ModelID) + cr + "Model Position: " + QString::number(model->ModelPOS)
        + cr + "Model Count: 1" + cr + cr + "Model Easting: " + n1(model->Easting()) + cr
        + "Model Northing: " + n1(model->Northing()) + cr + "Model Elevation: " + n1(e) + cr + cr + "Layer nr: 2" + cr
        + "Layer Top (depth): " + n1(l->Top) + cr + "Layer Bottom (depth): " + n1(l->Bottom) + cr
        + "Layer Thickness: " + n1(l->Bottom - l->Top) + cr + "Layer Resistivity: " + n1(l->Rho) + cr + cr
        + "Layer Top (elevation): " + n1(e - l->Top) + cr + "Layer Bottom (elevation): " + n1(e - l->Bottom);
    EXPECT_EQ(answers.Texts[0].toStdString(), want.toStdString());
}

TEST_F(ODVScene, CurtainsNearTheCamera)
{
    TekKvODVModels m;
    Read(m);
    m.UsePerformance3DSettings();
    // Called before the values below are set, so that these stand whatever the performance
    // settings choose.
    m.MeshesShowEvery = 1;
    m.MeshesSearchRad = 100; // the fixture's pairs of positions 50 apart
    m.UpdateMeshes();
    ASSERT_GT(m.MeshCount(), 0);
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(1000, 0, 100000); // far south
    // From 100000 to the south the curtains get no triangles. The second call moves the camera to
    // 9500 and also raises the distance limit to 1e6, so the curtain must appear.
    m.UpdateMeshDetail(v);
    EXPECT_EQ(m.MeshTriangleCount(), 0u);
    v.CameraPosition = osg::Vec3d(1000, 0, 9500);
    m.MeshesMaxDist = 1e6;
    m.UpdateMeshDetail(v);
    EXPECT_GT(m.MeshTriangleCount(), 0u);
}

TEST_F(ODVScene, SavedAndReopenedCompareEqual)
{
    TekKvODVModels a;
    Read(a);
    a.Model(1)->SetDisabled(true);
    // The semicolon and the space are deliberate: a stored remark that was cut at a separator
    // would come back shorter than it went in.
    a.Model(1)->SetIncExcRemark("noisy; check");
    a.Slope = 0.5;
    a.SaveCache();
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    a.SaveXML(doc, node);
    // The cache manager's entries go into the same node as the object's settings, and the reopened
    // object reads both from there.
    a.CacheManager()->SaveXML(doc, node);

    TekKvODVModels b;
    // The folder and both XML parts have to be in place before LoadCache, because they tell the
    // object where its cache is and which version to read. AfterLoadObject comes last, once the
    // models exist.
    b.CacheManager()->SetCacheFolder(dir.path());
    b.LoadXML(doc, node);
    b.CacheManager()->LoadXML(doc, node);
    ASSERT_EQ(b.CacheManager()->VersionRead(), 1);
    b.LoadCache();
    b.AfterLoadObject();
    EXPECT_EQ(ModelRows(b), ModelRows(a));
    EXPECT_TRUE(b.UseDepths);
    EXPECT_EQ(b.Slope, 0.5);
    EXPECT_EQ(b.GetDatasetName(), "Models");
    EXPECT_TRUE(b.Model(1)->Disabled());
    EXPECT_EQ(b.Model(1)->IncExcRemark(), "noisy; check");
    EXPECT_EQ(b.MetaTable()->Count(), 1) << "the one decision of the user";
    // Slope widens the cylinders with depth: radius + slope x depth.
    EXPECT_FLOAT_EQ(b.LayerRadiusAt(10), float(b.Radius + 5));
}

TEST_F(ODVScene, ARefreshThatCannotReadKeepsTheCache)
{
    TekKvODVModels a;
    Read(a);
    const QByteArray good = CacheBytes(a);
    ASSERT_FALSE(good.isEmpty());
    // The connection is closed before the rename because some platforms refuse to rename a file
    // that is still open. The source is then pointed at the old path, where the fixture's data is
    // no longer found.
    conn.Close();
    QFile::rename(file, file + ".gone");
    source->SetSource(file);
    answers.Texts.clear();
    EXPECT_FALSE(a.RefreshData());
    // Comparing the bytes also catches a refresh that empties or rewrites the file before it
    // notices that it cannot read.
    EXPECT_EQ(CacheBytes(a), good);
}

// A progress window that presses Stop at its first update.
class StoppingWindow : public IqmProgressWindow
{
public:
    // The form is borrowed, not owned, and must outlive the window.
    explicit StoppingWindow(TfProgress *AForm) : FForm(AForm) {}
    void Start(const QString &, bool, bool) override { FVisible = true; }
    void ShowStatus(const QString &) override {}
    // Only marks the form as stopped. The load has to look at that mark itself and end early,
    // which is what the test measures.
    void ShowPosition(int, const QString &) override { FForm->SetStopped(true); }
    void Hide() override { FVisible = false; }
    bool IsVisible() const override { return FVisible; }
    QObject *Window() const override { return nullptr; }
    QObject *StopButton() const override { return nullptr; }

private:
    TfProgress *FForm;
    bool FVisible = false;
};

TEST(ODVStop, AStoppedLoadIsReportedAndKeepsWhatItRead)
{
    TqmProgressWindowFactory old =
        SetProgressWindowFactory([](TfProgress *AForm, QObject *) { return std::make_unique<StoppingWindow>(AForm); });
    TfProgress form;
    // The form is a local object, so the global must let go of it before the test returns. The
    // checks stand after the factory and the form have been put back, so a failing one cannot
    // leave the globals changed.
    fProgress.Set(&form);
    // The stated count agrees with the 6000 models listed, so the reply is not refused for its
    // count and the stop is the only reason for an incomplete load.
    QString reply = R"({"result":{"count":6000,"minX":0,"maxX":1,"minY":0,"maxY":1,"mdls":[)";
    for (int i = 0; i < 6000; ++i)
        reply += QStringLiteral(R"(%1{"x":%2,"y":0,"e":1,"lyrs":[{"t":0,"b":2,"v":5}]})").arg(i ? "," : "").arg(i);
    reply += "]}}";
    TekKvDatasetODV ds;
    TekKvODVModels m;
    const bool done = m.LoadModelsFromJson(&ds, reply);
    fProgress.Set(nullptr);
    SetProgressWindowFactory(old);
    EXPECT_FALSE(done);
    EXPECT_FALSE(m.LastLoadComplete());
    // Only the bounds are fixed, because the exact number depends on how often the load reports
    // its progress: something was read before the stop, and not everything was.
    EXPECT_GE(m.StackCount(), 1);
    EXPECT_LT(m.StackCount(), 6000);
}

} // namespace
