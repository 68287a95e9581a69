// "Inspect..." of the viewer window: a click on a layer of a 1D model of the
// geophysics fixture (SQLite) in the drawn scene shows the command, and the
// command opens that model's inspector with the model's layers in its table.
#include "ODVFixture.h"

#include "kvAppDialogs.h"
#include "kvCamera.h"
#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvODVChart.h"
#include "kvODVModelInspector.h"
#include "kvODVModels.h"
#include "kvProgramClasses.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvViewerForm.h"
#include "qmUtils.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QOpenGLContext>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class ViewerInspect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The view draws with OpenGL: on a platform without it (the offscreen
        // one) Qt cannot even show the window, so the tests are skipped
        // there; on a display that gives no context they fail with the reason.
        QOpenGLContext context;
        if (!context.create()) {
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                GTEST_SKIP() << "no OpenGL on the Qt platform \"" << QGuiApplication::platformName().toStdString()
                             << "\": these tests draw the view (run them under Xvfb with QT_QPA_PLATFORM=xcb)";
            FAIL() << "no OpenGL context on the display " << qgetenv("DISPLAY").toStdString()
                   << ": these tests draw the view";
        }
        RegisterProgramClasses();
        ready = true;
        oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        old = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            messages << AText;
            return TModalResult::mrOk;
        });
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        messages.clear();
        main->resize(1000, 760);
        main->show();
        main->NewProject(false);
        Pump();
        viewer = ViewerWindows(main->MdiArea()).value(0);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));

        // The fixture's models in the program's source and dataset lists.
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        ProjectSettings()->UpdateFlyExtent();
        file = tmp.filePath("gerda.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(odvfixture::Load(conn.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Gerda");
        access->SetSourceSubType(TekKvSourceSubType::sstAccessGerda);
        access->SetSource(file);
        oldSources = KalvoraSourceManager();
        oldDatasets = KalvoraDatasetManager();
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        sources.Add(std::move(access));
        auto ds = std::make_unique<TekKvDatasetODV>();
        ds->SetDatasetName("Models");
        ds->SetSourceName("Gerda");
        ds->DataType = "(all)";
        datasets.Add(std::move(ds));

        models = new TekKvODVModels;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, models);
        models->SetDatasetName("Models");
        models->UseDepths = true;
        models->Radius = 20;
        models->LayersDist = 1e6;
        models->MaxDist = 2e6;
        ASSERT_TRUE(models->RefreshData()) << messages.join('\n').toStdString();
        models->UpdateOnline();
        ASSERT_TRUE(models->Online());
        models->GLStacks()->SetVisible(true);
    }
    void TearDown() override
    {
        if (!ready)
            return;
        main.reset();
        SetKalvoraDatasetManager(oldDatasets);
        SetKalvoraSourceManager(oldSources);
        SetMessageDlgHandler(old);
        SetModalHandler(oldModal);
    }
    // Draws the view (the stacks decide their detail while drawing).
    void Draw()
    {
        for (int i = 0; i < 3; ++i) {
            viewer->KalvoraViewer()->grabFramebuffer();
            Pump();
        }
    }
    // Looks from 250 m south of a model at the middle of one of its layers.
    void LookAt(const TekKvODVModel *AModel, int ALayer)
    {
        const TekKvCylinderLayerODVInfo *l = AModel->Layer(ALayer);
        const double z = AModel->Elevation() - (l->Top + l->Bottom) / 2;
        TekKvCamera *camera = viewer->KalvoraViewer()->KvCamera();
        ASSERT_NE(camera, nullptr);
        camera->GoToTarget(AModel->Easting(), AModel->Northing() - 250, z);
        camera->PointToTarget(AModel->Easting(), AModel->Northing(), z);
        Draw();
    }
    void ClickCentre(Qt::MouseButton AButton = Qt::LeftButton)
    {
        QWidget *w = viewer->KalvoraViewer();
        const QPoint centre(w->width() / 2, w->height() / 2);
        QTest::mousePress(w, AButton, Qt::NoModifier, centre);
        QTest::mouseRelease(w, AButton, Qt::NoModifier, centre);
        Pump();
    }

    QTemporaryDir tempRoot;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    QTemporaryDir tmp;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKalvoraSourceManager *oldSources = nullptr;
    TekKalvoraDatasetManager *oldDatasets = nullptr;
    std::unique_ptr<TfMain> main;
    bool ready = false; // set up as far as the handlers
    TfViewer *viewer = nullptr;
    TekKvODVModels *models = nullptr;
    QStringList messages;
    TMessageDlgHandler old;
    TModalHandler oldModal;
};

} // namespace

TEST_F(ViewerInspect, InspectOnAPickedLayerOpensItsModelsInspector)
{
    QAction *inspect = viewer->Action(QStringLiteral("aViewerODVInspect"));
    ASSERT_NE(inspect, nullptr);
    TekKvODVModel *model = models->Model(2);
    ASSERT_GE(model->CylinderLayerInfos()->Count(), 2);
    LookAt(model, 1);
    ClickCentre();
    int layer = -1;
    ASSERT_EQ(PickedCylinderStack(viewer->KalvoraViewer()->PickedObject(), layer), model)
        << "the picked object: "
        << (viewer->KalvoraViewer()->PickedObject() ? viewer->KalvoraViewer()->PickedObject()->ClassName()
                                                    : QStringLiteral("none"))
               .toStdString();
    EXPECT_EQ(layer, 1);
    EXPECT_TRUE(inspect->isVisible());
    ASSERT_TRUE(inspect->isEnabled());
    inspect->trigger();
    Pump();
    auto *inspector = dynamic_cast<TfKvODVModelInspector *>(model->Inspector());
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(inspector->cODVLayers->KvODVModel(), model);
    // The table holds the model's layers, in order.
    QAbstractItemModel *t = inspector->DBGridLayers->model();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), model->CylinderLayerInfos()->Count());
    const int rho = inspector->dsLayers->FieldNames().indexOf("RHO");
    const int number = inspector->dsLayers->FieldNames().indexOf("LAYER");
    for (int r = 0; r < t->rowCount(); ++r) {
        EXPECT_EQ(t->data(t->index(r, number), Qt::EditRole).toInt(), model->Layer(r)->LayerNumber);
        EXPECT_NEAR(t->data(t->index(r, rho), Qt::EditRole).toDouble(), model->Layer(r)->Rho, 1e-4);
    }
    // A second Inspect on the same model shows the same window.
    inspect->trigger();
    Pump();
    EXPECT_EQ(model->Inspector(), inspector);

    // A click beside every model: the command goes away.
    TekKvCamera *camera = viewer->KalvoraViewer()->KvCamera();
    camera->PointToTarget(model->Easting() + 5000, model->Northing() - 250, model->Elevation() + 500);
    Draw();
    ClickCentre();
    EXPECT_EQ(PickedCylinderStack(viewer->KalvoraViewer()->PickedObject(), layer), nullptr);
    EXPECT_FALSE(inspect->isVisible());
}
