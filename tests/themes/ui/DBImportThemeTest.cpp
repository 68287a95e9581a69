// The database import of points from the point editor's "Database Tools":
// "Import from Surface" samples the surface on the resample spacing (only
// inside the region when one is chosen), "Import from Points" copies the
// points of another set; the points come in with their origin and
// description, are written with the edits and read again.
#include "XYZPointsEditFixture.h"
#include "ekThemeControllerFactory.h"
#include "ekThemeFacade.h"
#include "ekThemesDBImportViews.h"
#include "kvDataset.h"
#include "kvDatasetsInProgram.h"
#include "kvModalSteps.h"
#include "kvSourcesInProgram.h"
#include "kvEditor.h"
#include "kvFenceRegion.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvClassRegistry.h"
#include "kvGis.h"
#include "kvSurface.h"
#include "kvVectorTheme.h"
#include "kvXYZPointsEditorForm.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <set>

using namespace xyzedittest;

namespace {

class DBImportTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NEED_SQLITE();
        // The dataset and source classes of the program, on the fixture's managers.
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        // The fixture's managers are set after the two Install calls, so they are the ones in
        // effect when the editing and the theme factories are installed.
        SetKalvoraSourceManager(&f.Sources);
        SetKalvoraDatasetManager(&f.Datasets);
        InstallXYZPointsEditing();
        CreateThemeFactories(*KalvoraGlobal());
        // The extent takes minimum and maximum per axis in turn, X, Y, then Z. It is wide enough
        // to hold every coordinate the tests use, from 500000 to 502000 east and 6100000 to
        // 6102005 north.
        ProjectSettings()->SceneExtent() = TqmExtent(499000, 506000, 6099000, 6105000, -100, 100);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp ended early, so the global object is checked before it is
        // used.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->SetDBImportFactory(nullptr);
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        // Set once more after the Remove calls, so the fixture's managers are in place while the
        // rest is taken down.
        SetKalvoraSourceManager(&f.Sources);
        SetKalvoraDatasetManager(&f.Datasets);
        ResetProjectSettings();
    }
    // The tests call Make themselves, after they have added the surfaces, point sets, regions or
    // themes that the import dialogs are to offer.
    TEditFixture f{false};
};

} // namespace

TEST_F(DBImportTheme, SurfaceAndPointsComeInWithTheirOriginAndAreSavedWithTheEdits)
{
    // A plane z = x / 10 + y / 100 over 100 x 50 m, nodes 10 m apart.
    TGrid plane(TGridValueType::gvtSingle);
    // 11 by 6 nodes because both edges carry a node: 100 / 10 + 1 and 50 / 10 + 1. Node i, j gets
    // i + j * 0.1, so the node 30 m east and 20 m north holds 3.2, the same as 30 / 10 + 20 / 100.
    plane.InitGrid(500000, 6100000, 500100, 6100050, 11, 6);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 11; ++i)
            plane.SetValue(i, j, i + j * 0.1);
    const QString gridFile = f.Dir.filePath(QStringLiteral("plane.grd"));
    plane.SaveSurferBinary7(gridFile);
    QString error;
    ASSERT_NE(CreateSurfaceFromGridFile(gridFile, QStringLiteral("Plane"), nullptr, &error), nullptr)
        << error.toStdString();
    // A point set of three points on a text file.
    const QString csv = f.Dir.filePath(QStringLiteral("source_points.csv"));
    ASSERT_TRUE(kvtest::writeFile(csv, "X;Y;Z\n501000;6101000;1.5\n501010;6101000;2.5\n501020;6101000;3.5\n"));
    // The set is built in three steps, each needing the result of the one before: a source for the
    // file, a dataset that names its X, Y and Z columns, and a point object on that dataset.
    bool existing = false;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(csv, existing);
    ASSERT_NE(source, nullptr);
    TekKvDataset *ds = TFacadeDatasetFactory().GetDatasetTabular(source, QStringLiteral("X"), QStringLiteral("Y"),
                                                                 QStringLiteral("Z"), false, QString());
    ASSERT_NE(ds, nullptr);
    TekKvXYZPoints *other =
        TFacadeObjectFactory().GetXYZPointObject(QString(), QStringLiteral("Source"), ds->DatasetName(), true);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->PointCount(), 3) << f.Answers.Texts.join('|').toStdString();
    // A region over the western half of the surface.
    auto *region = new TekKvFenceRegion(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(region);
    region->SetDisplayName(QStringLiteral("West"));
    TqmCoords nodes;
    // The region reaches 45 m into the plane, so of the sampled columns +0 and +30 are inside and
    // +60 is out. It starts 10 m outside the west and south edges, which keeps the samples at +0
    // off its border.
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{
             {499990, 6099990}, {500045, 6099990}, {500045, 6100050}, {499990, 6100050}})
        nodes.AddNew(x, y, 0);
    region->SetNodes(nodes);

    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    QAction *fromSurface = form->Action(QStringLiteral("aThemeDBImportSurface"));
    QAction *fromPoints = form->Action(QStringLiteral("aThemeDBImportPoints"));
    QAction *fromVectors = form->Action(QStringLiteral("aThemeDBImportVectorTheme"));
    ASSERT_TRUE(fromSurface && fromPoints && fromVectors);
    ASSERT_TRUE(fromSurface->isEnabled()) << fromSurface->toolTip().toStdString();
    ASSERT_TRUE(fromPoints->isEnabled()) << fromPoints->toolTip().toStdString();
    // No vector theme objects exist: the command waits for them and says so.
    EXPECT_FALSE(fromVectors->isEnabled());
    EXPECT_TRUE(fromVectors->toolTip().contains(QStringLiteral("Vector Theme")))
        << fromVectors->toolTip().toStdString();
    // Later counts are taken relative to this one, so they do not depend on how many points the
    // fixture's set starts with.
    const int before = f.Set->PointCount();

    // The whole surface at 30 x 20 m: X at +0, +30, +60, +90 (not the maximum), Y at +0, +20, +40.
    QStringList refusals;
    // The handler is set up before the action is triggered, because trigger does not return until
    // the modal dialog has closed. The region and description are copied into the handler, so it
    // does not rely on the lambda's parameters.
    auto importSurface = [&](const QString &ARegion, const QString &ADescription) {
        kvtest::OnNextModal<TfrmSurfaceView>([&, ARegion, ADescription](TfrmSurfaceView *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Import Points From Surface"));
            EXPECT_EQ(d->seResampleX->value(), 10); // the grid's spacing
            d->cbSurface->setCurrentText(QStringLiteral("Plane"));
            d->seResampleX->setValue(30);
            d->seResampleY->setValue(20);
            d->cbRegions->setCurrentText(ARegion);
            // The first click is made without a description and must be refused with the dialog
            // left open. The second click, with the description filled in, does the import.
            d->eDesc->clear();
            d->bImport->click();
            // An index of -1 on an empty list gives an empty string here, so a missing message
            // fails the comparison later instead of crashing in the dialog.
            refusals << f.Answers.Texts.value(f.Answers.Texts.size() - 1);
            d->eDesc->setText(ADescription);
            d->bImport->click();
            // If the second click did not close the dialog, it is rejected here; otherwise the
            // modal loop would never end and the test would hang instead of failing on the point
            // count.
            if (d->isVisible())
                d->reject();
        });
        fromSurface->trigger();
        QApplication::processEvents();
    };
    f.Answers.SetAnswer(TModalResult::mrOk);
    importSurface(QStringLiteral("(None)"), QStringLiteral("whole plane"));
    ASSERT_EQ(refusals.value(0), QStringLiteral("Please add an import description"));
    // Four columns by three rows: the next steps, +120 east and +60 north, would lie beyond the
    // 100 by 50 m plane.
    ASSERT_EQ(f.Set->PointCount(), before + 12) << f.Answers.Texts.join('|').toStdString();
    // The set drops duplicates, so twelve new points and twelve different positions together prove
    // that each position was sampled once.
    std::set<std::pair<double, double>> sampled;
    for (int i = before; i < f.Set->PointCount(); ++i) {
        const TekXYZPoint &p = f.Set->Point(i);
        EXPECT_EQ(p.OriginType, TThemeOrigin::porImportSurface);
        EXPECT_EQ(p.ImportDescription, QStringLiteral("whole plane"));
        // The position must give back the plane's own height, for example 9.4 at +90, +40. The
        // tolerance allows for the grid's single precision values.
        EXPECT_NEAR(p.Elevation, (p.Easting - 500000) / 10 + (p.Northing - 6100000) / 100, 1e-5);
        sampled.insert({p.Easting - 500000, p.Northing - 6100000});
    }
    EXPECT_EQ(sampled, (std::set<std::pair<double, double>>{{0, 0},
                                                            {30, 0},
                                                            {60, 0},
                                                            {90, 0},
                                                            {0, 20},
                                                            {30, 20},
                                                            {60, 20},
                                                            {90, 20},
                                                            {0, 40},
                                                            {30, 40},
                                                            {60, 40},
                                                            {90, 40}}));
    // Inside the region only: X +0 and +30.
    importSurface(QStringLiteral("West"), QStringLiteral("west"));
    // Two columns by three rows inside the region add 6 to the 12 points of the first import.
    ASSERT_EQ(f.Set->PointCount(), before + 18);
    for (int i = before + 12; i < f.Set->PointCount(); ++i)
        EXPECT_LE(f.Set->Point(i).Easting, 500030);

    // The points of the other set, every attribute copied; the source's points show the import in memory.
    bool listed = false;
    kvtest::OnNextModal<TfrmPointView>([&](TfrmPointView *d) {
        // The list must offer the other set but not the one being edited, which cannot be imported
        // into itself.
        listed =
            d->cbPointsDB->findText(QStringLiteral("Source")) >= 0 && d->cbPointsDB->findText(f.Set->DisplayName()) < 0;
        d->cbPointsDB->setCurrentText(QStringLiteral("Source"));
        d->eDesc->setText(QStringLiteral("copied"));
        d->bImport->click();
        if (d->isVisible())
            d->reject();
    });
    fromPoints->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(listed);
    ASSERT_EQ(f.Set->PointCount(), before + 21) << f.Answers.Texts.join('|').toStdString();
    // The copies keep the order of the source, so point i is compared with row i of the text file:
    // 501010 and 2.5 for the second. Each copy gets an identifier of its own.
    for (int i = 0; i < 3; ++i) {
        const TekXYZPoint &p = f.Set->Point(before + 18 + i);
        EXPECT_EQ(p.Easting, 501000 + 10 * i);
        EXPECT_EQ(p.Elevation, 1.5 + i);
        EXPECT_EQ(p.OriginType, TThemeOrigin::porImportPoints);
        EXPECT_EQ(p.ImportDescription, QStringLiteral("copied"));
        EXPECT_NE(p.Uid, other->Point(i).Uid);
        EXPECT_EQ(other->Point(i).OriginType, TThemeOrigin::porImportPoints);
    }

    // Saved with the edits and read again.
    f.Answers.SetAnswer(TModalResult::mrYes);
    ASSERT_TRUE(editor->StopSession(f.Set));
    QApplication::processEvents();
    // Read straight from the database, past the point set's own memory. The origin is stored as a
    // number, 5 for points copied from a set and 6 for surface samples; the third column is the
    // count per description.
    const QString saved = Sqlite(f.Db, "SELECT importdescription, origintype, count(*) FROM points WHERE "
                                       "importdescription IN ('whole plane', 'west', 'copied') GROUP BY 1, 2 "
                                       "ORDER BY 1;");
    EXPECT_EQ(saved.split('\n', Qt::SkipEmptyParts).join('\n'),
              QStringLiteral("copied|5|3\nwest|6|6\nwhole plane|6|12"))
        << saved.toStdString();
    // Reading again must give the same 21 added points: none lost in saving and none doubled by
    // the copies already in memory.
    ASSERT_TRUE(f.Set->RefreshData());
    EXPECT_EQ(f.Set->PointCount(), before + 21);
}

namespace {

// A vector theme whose dataset counts as on line.
class TOnlineVectorTheme : public TekKvVectorTheme
{
public:
    using TekKvVectorTheme::TekKvVectorTheme;
    // The theme in the test below gets its features from a layer in memory and not from an opened
    // dataset, so its on-line state is answered here.
    bool GetOnline() override { return true; }
};

} // namespace

TEST_F(DBImportTheme, VectorThemeLinesComeInAsVerticesAndResampledPoints)
{
    // The class makes the command available; it is taken away again at the end.
    RegisterVectorThemeKvObjectClass();
    // Done in a destructor so that it also happens when an ASSERT leaves the test early. The test
    // above expects the vector command to be disabled, and a class still registered would break it
    // if it ran later in the same process.
    struct TUnregister
    {
        ~TUnregister() { RegisterKvObjectClass(QStringLiteral("TekKvVectorTheme"), {}); }
    } unregister;
    // A line of two parts: 30 m east at 6101000, 5 m north at 502000.
    auto *theme = new TOnlineVectorTheme(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(theme);
    theme->SetDisplayName(QStringLiteral("Drains"));
    // Type and fitting are set before the points are built from the layer. The fixed elevation 7
    // and the offset 1 give the 8 checked at the end.
    theme->ThemeShapeType = TekKvShapeType::stPolyline;
    theme->Set().PointFitMode = TekXYZPointFitMode::pfmCenterElevation;
    theme->Set().FitToElevation = 7;
    theme->Set().PointOffsetZ = 1;
    TkvGisLayerVector layer;
    // Each AddPart starts a new piece of the same shape, and the points that follow belong to it.
    TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stArc);
    s->AddPart();
    s->AddPoint(501000, 6101000);
    s->AddPoint(501030, 6101000);
    s->AddPart();
    s->AddPoint(502000, 6102000);
    s->AddPoint(502000, 6102005);
    // Points and features are filled by the same call and handed over together. The extent runs
    // from 0 to 1e7 on both axes, so no part of the line is cut off.
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    ASSERT_TRUE(
        theme->BuildPointsFromLayer(layer, TqmExtent(0, 1e7, 0, 1e7), QString(), QString(), nullptr, points, features));
    theme->SetFeatures(std::move(points), std::move(features));

    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    QAction *fromVectors = form->Action(QStringLiteral("aThemeDBImportVectorTheme"));
    ASSERT_TRUE(fromVectors);
    ASSERT_TRUE(fromVectors->isEnabled()) << fromVectors->toolTip().toStdString();
    const int before = f.Set->PointCount();

    QStringList refusals;
    bool listed = false;
    kvtest::OnNextModal<TfrmVectorThemeView>([&](TfrmVectorThemeView *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Import Points From Vector Theme"));
        // The spacing is checked but not changed, so the points expected below rest on this
        // default of 10.
        EXPECT_EQ(d->seResample->value(), 10);
        listed = d->cbVectorTheme->findText(QStringLiteral("Drains")) >= 0;
        d->cbVectorTheme->setCurrentText(QStringLiteral("Drains"));
        d->eDesc->clear();
        d->bImport->click();
        refusals << f.Answers.Texts.value(f.Answers.Texts.size() - 1);
        d->eDesc->setText(QStringLiteral("drains"));
        d->bImport->click();
        if (d->isVisible())
            d->reject();
    });
    f.Answers.SetAnswer(TModalResult::mrOk);
    fromVectors->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(listed);
    EXPECT_EQ(refusals, QStringList({"Please add an import description"}));
    // Every 10 m along the first part, the two vertices of the second; the
    // parts are not joined. At the fitted elevation 7 plus the offset 1.
    ASSERT_EQ(f.Set->PointCount(), before + 6) << f.Answers.Texts.join('|').toStdString();
    // The first part gives 0, 10, 20 and 30 m, with its end vertex once; the second, 5 m long,
    // gives only its two ends. Joining the parts would add well over a hundred points along the
    // 1393 m between them.
    std::set<std::pair<double, double>> got;
    for (int i = before; i < f.Set->PointCount(); ++i) {
        const TekXYZPoint &p = f.Set->Point(i);
        EXPECT_EQ(p.OriginType, TThemeOrigin::porImportVectors);
        EXPECT_EQ(p.ImportDescription, QStringLiteral("drains"));
        EXPECT_DOUBLE_EQ(p.OrigElevation, 8);
        got.insert({p.Easting, p.Northing});
    }
    EXPECT_EQ(got, (std::set<std::pair<double, double>>{{501000, 6101000},
                                                        {501010, 6101000},
                                                        {501020, 6101000},
                                                        {501030, 6101000},
                                                        {502000, 6102000},
                                                        {502000, 6102005}}));
    // Answers No when the session stops, where the first test answers Yes to have its edits
    // written.
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
}
