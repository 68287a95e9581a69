// The inspector of one 1D model and the point-data dialog, on the models of
// the geophysics fixture in SQLite: a picked layer leads to its model; the
// inspector's layer table holds the dataset's layer rows of that model (and
// agrees with the model's layers); its tabs follow what the dataset offers;
// column widths are kept; the layer chart's export holds the colours of the
// rows; a model has one inspector at most, closed with the model. The
// point-data dialog keeps the interval last entered.
#include "ODVGerdaProject.h"
#include "kvObjectEditors.h"

#include "kvCacheManager.h"
#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvODVChart.h"
#include "kvODVModelInspector.h"
#include "kvODVModels.h"
#include "kvODVPointDataEditor.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmCustomChartExport.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QApplication>
#include <QLocale>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Drives the inspector and the point-data dialog on models built from a database in a temporary
// folder, and compares what they show with SQL queries, the models' own layers and exported
// pixels. SetUp works in a fixed order: project settings, kept settings, database and managers,
// user interface, then the models that read them. A test takes a model from there, calls
// ShowInspector and reads the window's widgets directly. Closing a window leaves its deletion
// pending, so tests that close one and go on call FlushDeletes. A modal dialog blocks its caller,
// so its answer is queued beforehand through WhenModal.
constexpr double VS = 2.0, FE = 500000, FN = 6210000;

// Answers the next modal dialog of class T (shown by exec) with AWork.
template <typename T> void WhenModal(std::function<void(T *)> AWork)
{
    // A blocking exec still runs timers, so this one looks for the dialog every 10 ms from inside
    // it. It has to be started before the call that opens the dialog, because that call returns
    // only once the dialog is closed.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, AWork] {
        if (auto *d = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the work runs: AWork may process events itself, and a further tick
            // would then answer the same dialog twice.
            poll->stop();
            poll->deleteLater();
            AWork(d);
        }
    });
    poll->start();
}

// Carries out pending deleteLater calls without returning to an event loop. processEvents alone
// leaves deferred deletes of the current loop level waiting, so they are sent explicitly; the
// rounds repeat because a destructor or handler may post further events.
void FlushDeletes()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class ODVInspector : public ::testing::Test
{
protected:
    // A failed ASSERT in here skips the test body, but TearDown still runs, so TearDown has to
    // cope with models still being null.
    void SetUp() override
    {
        // The scene extent spans the fixture's own coordinate limits, and the settings are in
        // place before the models are read and positioned.
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        ProjectSettings()->SetVerticalScale(VS);
        ProjectSettings()->SetFalseEasting(FE);
        ProjectSettings()->SetFalseNorthing(FN);
        // Column widths and the sample interval outlive a window by design. Without this cleanup a
        // value kept by an earlier test would replace the defaults, such as the interval of 5,
        // that the tests expect.
        for (const char *key : {"fKvODVModelInspector", "fKvODVModelsGetPointDataEditor"})
            store.DeleteKey(QStringLiteral("Software\\Ekor\\Kalvora3D\\") + QLatin1String(key));
        file = dir.filePath("gerda.sqlite");
        ASSERT_NE(odvfixture::AddGerdaModels(conn, file, sources, datasets), nullptr);
        source = sources.GetSource_Name("Gerda");
        InstallODVModelsUi();
        models = std::make_unique<TekKvODVModels>();
        models->SetDatasetName("Models");
        models->UseDepths = true;
        // The cache goes to the temporary folder, so a run neither finds the cache of another run
        // nor leaves one behind.
        models->CacheManager()->SetCacheFolder(dir.path());
        ASSERT_TRUE(models->RefreshData()) << answers.Texts.join('\n').toStdString();
        models->UpdateOnline();
        ASSERT_TRUE(models->Online());
        // Several tests take Model(2), which needs at least three stacks.
        ASSERT_GT(models->StackCount(), 2);
    }
    void TearDown() override
    {
        // The models go first, while the managers they refer to are still set; the flush then
        // finishes off windows whose deletion is still pending. The managers are fixture members,
        // so the program's pointers to them are cleared before the fixture is destroyed.
        models.reset();
        FlushDeletes();
        // Empty entries replace the editors under both keys, so later tests in the same program do
        // not reach the ones used here.
        KvObjectEditors().RegisterPartOf<TekKvODVModel>(TekKvODVModel::InspectorKey(), {});
        KvObjectEditors().Register(TekKvODVModels::SampleIntervalDialogKey(), {});
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Null when the model has no inspector as well as when the window is of another class; callers
    // assert on the result before using it.
    static TfKvODVModelInspector *InspectorOf(TekKvODVModel *AModel)
    {
        return dynamic_cast<TfKvODVModelInspector *>(AModel->Inspector());
    }
    // The table's values as the grid holds them, by field name, one map per row.
    static std::vector<std::map<QString, QVariant>> TableRows(TfKvODVModelInspector *AInspector)
    {
        // Reads the edit role, which carries the plain values, so numbers compare without the
        // rounding of the displayed text. A grid without a model gives no rows, the same result as
        // an empty table.
        std::vector<std::map<QString, QVariant>> rows;
        QAbstractItemModel *t = AInspector->DBGridLayers->model();
        if (!t)
            return rows;
        for (int r = 0; r < t->rowCount(); ++r) {
            std::map<QString, QVariant> row;
            for (int c = 0; c < t->columnCount(); ++c)
                row[t->headerData(c, Qt::Horizontal).toString()] = t->data(t->index(r, c), Qt::EditRole);
            rows.push_back(row);
        }
        return rows;
    }

    // Members are destroyed in reverse order, so the order here matters: models go before the
    // managers, the managers before the connection, and the folder last, when the database file in
    // it is no longer held open by conn.
    QTemporaryDir dir;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    kv::SettingsStore store;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvSource *source = nullptr;
    TekKalvoraDatasetManager datasets;
    kvtest::TAnswers answers{TModalResult::mrOk};
    std::unique_ptr<TekKvODVModels> models;
};

TEST_F(ODVInspector, APickedLayerLeadsToItsModelAndItsInspectorShowsTheModelsLayers)
{
    TekKvODVModels &m = *models;
    m.GLStacks()->SetVisible(true);
    // The camera stands 1e6 from the scene origin, so limits of 1e7 and 2e7 leave ample room for
    // the stacks to be drawn with their layers. The level of detail has to be updated before there
    // are meshes to pick.
    m.LayersDist = 1e7;
    m.MaxDist = 2e7;
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(0, 0, 1e6);
    m.UpdateLevelOfDetail(v);
    TekKvODVModel *model = m.Model(2);
    ASSERT_GE(model->CylinderLayerInfos()->Count(), 2);
    const TekKvCylinderLayerODVInfo *l = model->Layer(1);
    const osg::Vec3d top = model->StackScenePosition();
    // The viewer hands the picked point to the picked mesh.
    TGLBaseSceneObject *mesh = nullptr;
    for (int i = 0; i < m.GLStacks()->Count() && !mesh; ++i)
        if (auto *p = dynamic_cast<IekKvMousePickPoint *>(m.GLStacks()->Children(i))) {
            // Scene y points up and is stretched by the vertical scale, so a depth is multiplied
            // by VS and subtracted from the top. A layer from 10 to 20 has its middle at 15 and is
            // hit 30 below the top.
            p->MousePickPoint(osg::Vec3d(top.x(), top.y() - (l->Top + l->Bottom) / 2 * VS, top.z()));
            mesh = m.GLStacks()->Children(i);
        }
    ASSERT_NE(mesh, nullptr);
    int layer = -1;
    // The mesh remembers the point handed to it, and the lookup turns that point into a stack and
    // a zero-based layer index; 1 is the layer whose middle was hit.
    EXPECT_EQ(PickedCylinderStack(mesh, layer), model);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(PickedCylinderStack(m.GLStacks(), layer), nullptr) << "not a stacks mesh";
    // The same mesh gets a new point 1e5 to the side, which shows that the lookup follows the
    // point last handed over and not just the mesh.
    dynamic_cast<IekKvMousePickPoint *>(mesh)->MousePickPoint(osg::Vec3d(top.x() + 1e5, top.y(), top.z()));
    EXPECT_EQ(PickedCylinderStack(mesh, layer), nullptr) << "a point beside every stack";

    ASSERT_TRUE(model->InspectEnabled());
    model->ShowInspector();
    TfKvODVModelInspector *inspector = InspectorOf(model);
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_FALSE(inspector->isModal());
    EXPECT_EQ(inspector->windowTitle(), QStringLiteral("ODV Model Inspector, Name: %1, Model: %2, Position: %3")
                                            .arg(model->ModelName)
                                            .arg(model->ModelID)
                                            .arg(model->ModelPOS));
    EXPECT_EQ(inspector->cODVLayers->KvODVModel(), model);
    EXPECT_EQ(inspector->cODVData->KvODVModel(), model);
    EXPECT_EQ(inspector->cODVLayers->LayerPolygons().size(), size_t(model->CylinderLayerInfos()->Count()));
    EXPECT_TRUE(inspector->TabModelVisible());
    EXPECT_TRUE(inspector->TabDataVisible()) << "the dataset reads sounding data";
    EXPECT_EQ(inspector->pcMain->currentWidget(), inspector->tsModel);

    // The rows equal a direct query of the model's layers and the model's own layers.
    const auto rows = TableRows(inspector);
    QSqlQuery q(conn.Database());
    // Ordered by LAYER so that row n of the query, row n of the grid and Layer(n) of the model are
    // the same layer; the loop compares the three by position.
    q.prepare("SELECT LAYER, RHO, THICKNESS, DEPBOTTOM FROM ODVLAYER WHERE MODEL = ? AND POSITION = ? ORDER BY LAYER");
    q.addBindValue(model->ModelID);
    q.addBindValue(model->ModelPOS);
    ASSERT_TRUE(q.exec());
    size_t n = 0;
    for (; q.next(); ++n) {
        ASSERT_LT(n, rows.size());
        const auto &row = rows[n];
        EXPECT_EQ(row.at("LAYER").toInt(), q.value(0).toInt());
        EXPECT_DOUBLE_EQ(row.at("RHO").toDouble(), q.value(1).toDouble());
        EXPECT_DOUBLE_EQ(row.at("DEPBOTTOM").toDouble(), q.value(3).toDouble());
        const TekKvCylinderLayerODVInfo *info = model->Layer(int(n));
        EXPECT_EQ(row.at("LAYER").toInt(), info->LayerNumber);
        // Table and query read the same database values and must agree as doubles, while the
        // model's own layers get a tolerance of 1e-4.
        EXPECT_NEAR(row.at("RHO").toDouble(), info->Rho, 1e-4);
        EXPECT_NEAR(row.at("DEPBOTTOM").toDouble(), info->Bottom, 1e-4);
        EXPECT_NEAR(row.at("THICKNESS").toDouble(), info->Bottom - info->Top, 1e-4);
    }
    // The loop stops at the end of the query, so surplus grid rows show up only in this count.
    EXPECT_EQ(n, rows.size());
    EXPECT_EQ(int(n), model->CylinderLayerInfos()->Count());
    // Float cells read "0.00" and stand on the right; whole numbers as they are.
    QAbstractItemModel *t = inspector->DBGridLayers->model();
    // A position in FieldNames is also the grid's column number, so columns are found by name
    // whatever the order of the fields.
    const int rho = inspector->dsLayers->FieldNames().indexOf("RHO");
    const int lay = inspector->dsLayers->FieldNames().indexOf("LAYER");
    ASSERT_FALSE(rows.empty());
    // data without a role returns the display text, here the raw value rounded to two decimals.
    EXPECT_EQ(t->data(t->index(0, rho)).toString(), QString::number(rows[0].at("RHO").toDouble(), 'f', 2));
    EXPECT_EQ(t->data(t->index(0, rho), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::Alignment(Qt::AlignRight | Qt::AlignTop));
    EXPECT_EQ(t->data(t->index(0, lay)).toString(), QString::number(rows[0].at("LAYER").toInt()));
}

// The float cells are written "0.00" with the program's decimal separator
// and without a thousands separator, whatever the locale groups.
TEST_F(ODVInspector, FloatCellsOfTheLayerTableInTheProgramsNumberFormat)
{
    TekKvODVModel *model = models->Model(2);
    QSqlQuery q(conn.Database());
    // The lowest layer of the model is changed because it becomes grid row 0, the row read below.
    // The update runs before ShowInspector so that the window loads the new value.
    q.prepare("UPDATE ODVLAYER SET RHO = 12345.678 WHERE MODEL = ? AND POSITION = ? AND LAYER = "
              "(SELECT MIN(LAYER) FROM ODVLAYER WHERE MODEL = ? AND POSITION = ?)");
    // The four placeholders are filled in order: model and position for the outer condition, then
    // the same pair for the subquery.
    for (int i = 0; i < 2; ++i) {
        q.addBindValue(model->ModelID);
        q.addBindValue(model->ModelPOS);
    }
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const QLocale before;
    // This locale groups thousands, so a cell formatted through it would read 12,345.68; the
    // expected texts are 12345,68 and 12345.68.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Restores the default locale in its destructor, so it also happens when an ASSERT leaves the
    // test early.
    struct TRestore
    {
        QLocale Locale;
        ~TRestore() { QLocale::setDefault(Locale); }
    } restore{before};
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        SCOPED_TRACE(std::string(1, char(separator.unicode())));
        const TScopedDecimalSeparator decimal(separator);
        ASSERT_TRUE(model->InspectEnabled());
        model->ShowInspector();
        TfKvODVModelInspector *inspector = InspectorOf(model);
        ASSERT_NE(inspector, nullptr);
        QAbstractItemModel *t = inspector->DBGridLayers->model();
        ASSERT_NE(t, nullptr);
        ASSERT_GT(t->rowCount(), 0);
        const int rho = inspector->dsLayers->FieldNames().indexOf("RHO");
        EXPECT_EQ(t->data(t->index(0, rho)).toString(), QStringLiteral("12345") + separator + QStringLiteral("68"));
        // Without the close and the flush the next pass would get the window already open for this
        // model, filled under the previous separator.
        inspector->close();
        FlushDeletes();
    }
}

// One situation of the layer table: prepare brings it about and returns the model to inspect, the
// other fields say what the window must then show.
struct TabCase
{
    const char *name;
    std::function<TekKvODVModel *(TekKvODVModels &, TekKvSource *)> prepare;
    bool modelTab;
    int rows; // -1: the model's layer count
};

TEST_F(ODVInspector, TheLayerTableFollowsWhatTheDatasetDelivers)
{
    // Adds a stack without layers whose ID is meant to match no layer rows. The plain pointer is
    // taken before the stack moves into the models object, which owns it from then on, and stays
    // good only until the models are rebuilt.
    auto extra = [](TekKvODVModels &AModels, int AID) {
        std::unique_ptr<TekKvCylinderStack> s = AModels.CreateStack();
        auto *m = static_cast<TekKvODVModel *>(s.get());
        m->ModelID = AID;
        m->ModelPOS = 1;
        m->ModelCount = 1;
        AModels.AddStack(std::move(s));
        return m;
    };
    // The order counts: the cases share one models object and one source, and nothing undoes a
    // change. The source subtype set by the third case still holds in the fourth, and the missing
    // dataset comes last because it takes the models offline.
    const TabCase cases[] = {
        {"layer rows", [](TekKvODVModels &M, TekKvSource *) { return M.Model(0); }, true, -1},
        {"no layer rows: an empty table on a visible tab",
         [&](TekKvODVModels &M, TekKvSource *) { return extra(M, 999); }, true, 0},
        {"no layer data set: the tab is hidden",
         [](TekKvODVModels &M, TekKvSource *S) {
             S->SetSourceSubType(TekKvSourceSubType::sstAccess);
             return M.Model(1);
         },
         false, 0},
        {"offline object: charts set, the table empty",
         [](TekKvODVModels &M, TekKvSource *) {
             M.SetDatasetName("Missing");
             M.UpdateOnline();
             return M.Model(0);
         },
         true, 0},
    };
    for (const TabCase &c : cases) {
        SCOPED_TRACE(c.name);
        TekKvODVModel *model = c.prepare(*models, source);
        ASSERT_NE(model, nullptr);
        model->ShowInspector();
        TfKvODVModelInspector *inspector = InspectorOf(model);
        ASSERT_NE(inspector, nullptr);
        EXPECT_EQ(inspector->TabModelVisible(), c.modelTab);
        EXPECT_EQ(inspector->cODVLayers->KvODVModel(), model);
        EXPECT_EQ(inspector->cODVData->KvODVModel(), model);
        const int want = c.rows < 0 ? model->CylinderLayerInfos()->Count() : c.rows;
        EXPECT_EQ(int(TableRows(inspector).size()), want);
        // The model drops its pointer when the window is really destroyed, so the flush has to
        // come before the check.
        inspector->close();
        FlushDeletes();
        EXPECT_EQ(model->Inspector(), nullptr) << "closing tells the model";
    }
}

TEST_F(ODVInspector, ColumnWidthsAreKeptAndANewColumnTakesItsDefault)
{
    TqmRegistry *reg = ProgramRegistry();
    ASSERT_NE(reg, nullptr);
    // Written before the window opens, since the widths are read while it is set up. 123 is
    // checked below to differ from the default, so a match cannot come about by chance.
    reg->SetValue(TfKvODVModelInspector::ColumnWidthsKey(), QStringLiteral("CW_RHO"), 123);
    TekKvODVModel *model = models->Model(0);
    model->ShowInspector();
    TfKvODVModelInspector *inspector = InspectorOf(model);
    ASSERT_NE(inspector, nullptr);
    const QStringList names = inspector->dsLayers->FieldNames();
    const int rho = names.indexOf("RHO"), thk = names.indexOf("THICKNESS");
    ASSERT_GE(rho, 0);
    ASSERT_GE(thk, 0);
    EXPECT_EQ(inspector->DBGridLayers->columnWidth(rho), 123);
    const int defaultWidth = inspector->DBGridLayers->columnWidth(thk);
    EXPECT_GT(defaultWidth, 0);
    EXPECT_NE(defaultWidth, 123);
    inspector->DBGridLayers->setColumnWidth(thk, 77);
    // Closing stores the widths. The fallback of 0 in the reads below makes a value that was never
    // written fail the test.
    inspector->close();
    FlushDeletes();
    EXPECT_EQ(reg->GetValue(TfKvODVModelInspector::ColumnWidthsKey(), QStringLiteral("CW_THICKNESS"), 0), 77);
    EXPECT_EQ(reg->GetValue(TfKvODVModelInspector::ColumnWidthsKey(), QStringLiteral("CW_RHO"), 0), 123);
    model->ShowInspector();
    // The earlier pointer refers to a window destroyed by the flush, so the new one has to be
    // fetched again.
    inspector = InspectorOf(model);
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->DBGridLayers->columnWidth(thk), 77);
}

TEST_F(ODVInspector, OneInspectorPerModelClosedWithTheModel)
{
    TekKvODVModel *a = models->Model(0);
    a->ShowInspector();
    // QPointer turns null when its object is destroyed, which lets the test look at the windows
    // after their models are gone.
    QPointer<QObject> first = a->Inspector();
    ASSERT_FALSE(first.isNull());
    a->ShowInspector();
    EXPECT_EQ(a->Inspector(), first.data()) << "shown again, not opened twice";
    TekKvODVModel *b = models->Model(1);
    b->ShowInspector();
    EXPECT_NE(b->Inspector(), first.data());
    QPointer<QObject> second = b->Inspector();
    // A refresh frees the models; their windows go with them.
    ASSERT_TRUE(models->RefreshData());
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(ODVInspector, TheLayerChartsExportHoldsTheColoursOfTheTableRows)
{
    TekKvODVModel *model = models->Model(2);
    model->ShowInspector();
    TfKvODVModelInspector *inspector = InspectorOf(model);
    ASSERT_NE(inspector, nullptr);
    const QString png = dir.filePath("layers.png");
    // Queued first because trigger does not return until the dialog closes; the final click on
    // bClose is what lets it go on. The path is captured by value as the work runs later.
    WhenModal<TfCustomChartExport>([png](TfCustomChartExport *d) {
        d->eFileName->setText(png);
        d->seWidth->setValue(300);
        d->seHeight->setValue(900);
        d->bExport->click();
        d->bClose->click();
    });
    inspector->aExportLayers->trigger();
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(300, 900));
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    const auto rows = TableRows(inspector);
    ASSERT_FALSE(rows.empty());
    for (const auto &row : rows) {
        const QColor c = kv::toQColor(models->ColorScale()->GetColor(row.at("RHO").toDouble()));
        // The image has 300 x 900 = 270000 pixels, so more than 100 asks for a real area and not a
        // few blended edge pixels. A colour that is missing counts as 0.
        EXPECT_GT(counts[c.rgb()], 100) << "no area of the colour of resistivity " << row.at("RHO").toDouble();
    }
}

TEST_F(ODVInspector, PointDataDialogKeepsTheIntervalLastEntered)
{
    {
        // The blocks end the life of one dialog before the next is built, because the kept
        // interval is read on construction.
        TfKvODVModelsGetPointDataEditor d;
        EXPECT_EQ(d.windowTitle(), "Select Resistivity XYZ Point Data");
        EXPECT_DOUBLE_EQ(d.SampleInterval(), 5) << "the default";
        EXPECT_DOUBLE_EQ(d.seSampleInterval->minimum(), 0.0001);
        EXPECT_TRUE(d.bOK->isDefault());
        d.seSampleInterval->setValue(7.5);
        d.reject();
    }
    {
        TfKvODVModelsGetPointDataEditor d;
        EXPECT_DOUBLE_EQ(d.SampleInterval(), 7.5) << "also after Cancel";
    }
    // A kept interval of 0 or less is not used.
    ProgramRegistry()->SetValue(TekKvODVModels::SampleIntervalKey(), QStringLiteral("SampleInterval"), -2.0);
    EXPECT_DOUBLE_EQ(TekKvODVModels::StoredSampleInterval(), 5);
    {
        TfKvODVModelsGetPointDataEditor d;
        EXPECT_DOUBLE_EQ(d.SampleInterval(), 5);
    }
}

TEST_F(ODVInspector, PointDataTakesTheDialogsInterval)
{
    QString info;
    // OK with 10: the samples of every model every 10 m.
    WhenModal<TfKvODVModelsGetPointDataEditor>([](TfKvODVModelsGetPointDataEditor *d) {
        d->seSampleInterval->setValue(10);
        d->bOK->click();
    });
    // The caller owns the returned points, and null means that the user cancelled.
    std::unique_ptr<TqmCoords> points(models->GetPointData(true, info));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(info, "Resistivity");
    EXPECT_EQ(points->Count(), models->SampleModels(10)->Count());
    // 5 is the default interval; a different count shows that the 10 typed into the dialog was
    // really used.
    EXPECT_NE(points->Count(), models->SampleModels(5)->Count());
    // Cancel gives nothing; without the dialog the kept interval is used.
    WhenModal<TfKvODVModelsGetPointDataEditor>([](TfKvODVModelsGetPointDataEditor *d) { d->bCancel->click(); });
    EXPECT_EQ(models->GetPointData(true, info), nullptr);
    // The cancelled dialog left the kept interval alone, so the run without a dialog still samples
    // at 10.
    points.reset(models->GetPointData(false, info));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->Count(), models->SampleModels(10)->Count());
}

} // namespace
