// A solid layer through the main window: New Object "Solid Layer", its
// dialog choosing the two surfaces, the walls it builds, the wall a profile
// cuts through it (its area the thickness integrated along the profile), and
// "Export Object To File..." writing the thickness grid that gdalinfo reads.
#include "TestUtils.h"
#include "kvFenceProfile.h"
#include "kvFreeformEditors.h"
#include "kvFreeformLayer.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMeshObject.h"
#include "kvProgramClasses.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TekKvSurface *SolidLayerSurface(TekKvObject *AParent, const QString &AName, double AMinX, double AMinY, double ABase)
{
    auto g = std::make_unique<TGrid>();
    g->InitGrid(AMinX, AMinY, AMinX + 1000, AMinY + 800, 51, 41);
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 51; ++i)
            g->SetValue(i, j, ABase);
    auto *s = new TekKvSurface(AParent);
    AParent->AddChild(s);
    s->SetSilentDisplayName(AName);
    s->SetGrid(std::move(g));
    return s;
}

double SolidLayerArea(const TekMeshObject &AMesh)
{
    double a = 0;
    for (std::size_t t = 0; t + 2 < AMesh.Vertices.size(); t += 3) {
        const osg::Vec3d p(AMesh.Vertices[t]), q(AMesh.Vertices[t + 1]), r(AMesh.Vertices[t + 2]);
        a += ((q - p) ^ (r - p)).length() / 2;
    }
    return a;
}

TEST(MainWindowSolidLayer, NewLayerItsDialogItsWallsAndItsThicknessGrid)
{
    QTemporaryDir root, out;
    RegisterProgramClasses();
    const TModalHandler oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
    QStringList asked;
    const TMessageDlgHandler oldAsk = SetMessageDlgHandler([&](const QString &AText, auto, auto) {
        asked << AText;
        return TModalResult::mrNo;
    });
    QString answer;
    const TFileNameHandler oldFiles = SetFileNameUi([&](TFileNameQuestion &q) {
        q.FileName = answer;
        q.FilterIndex = 2;
        return !answer.isEmpty();
    });
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
        TfMain main;
        main.NewProject(false);
        TekKalvoraManagerTree *tree = main.KalvoraManager();
        TekKvRootObject *objects = TekKalvoraManager::Scene()->KvRootObject();
        const double e0 = ProjectSettings()->FalseEasting(), n0 = ProjectSettings()->FalseNorthing();
        // Thickness 80 everywhere on the overlap of two different grids (flat
        // surfaces: the thickness grid takes each grid's containing node).
        SolidLayerSurface(objects, QStringLiteral("Top"), e0, n0, 100);
        SolidLayerSurface(objects, QStringLiteral("Base"), e0 + 15, n0 + 7, 20);
        auto *profile = new TekKvFenceProfile(objects);
        objects->AddChild(profile);
        TqmCoords nodes;
        nodes.AddNew(e0 + 100, n0 + 100, 0);
        nodes.AddNew(e0 + 700, n0 + 500, 0);
        profile->SetNodes(nodes);

        main.EnableDisable(true);
        tree->SelectNode(tree->NodeOfObject(objects));
        tree->Menus()->UpdateManagerActions();
        QAction *newLayer = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewFreeformLayer"));
        ASSERT_NE(newLayer, nullptr);
        ASSERT_TRUE(newLayer->isEnabled()) << newLayer->toolTip().toStdString();
        newLayer->trigger();
        auto layers = TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>();
        ASSERT_EQ(layers.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvFreeformLayer *layer = layers[0];
        EXPECT_EQ(layer->DisplayName(), QStringLiteral("New Solid Layer"));

        tree->SelectNode(tree->NodeOfObject(layer));
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_TRUE(properties && properties->isEnabled());
        properties->trigger();
        QPointer<TfKvFreeformLayerEditor> form = dynamic_cast<TfKvFreeformLayerEditor *>(layer->Editor());
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->seInfiniteBottom->isEnabled()); // "(none)" below
        form->cboTopSurface->setCurrentText(QStringLiteral("Top"));
        form->cboBottomSurface->setCurrentText(QStringLiteral("Base"));
        EXPECT_FALSE(form->seInfiniteBottom->isEnabled());
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(layer->TopSurface()->DisplayName(), QStringLiteral("Top"));
        EXPECT_EQ(layer->BotSurface()->DisplayName(), QStringLiteral("Base"));
        ASSERT_GE(layer->GLFreeform()->MeshObjectCount(), 1);
        // The four sides of the overlap, 80 high.
        const auto *parts = dynamic_cast<TekMeshObject *>(layer->GLFreeform()->MeshObjects(0));
        ASSERT_NE(parts, nullptr);
        EXPECT_NEAR(SolidLayerArea(*parts), 2 * (1000 - 15 + 800 - 7) * 80.0, 2 * (985 + 793) * 80 * 1e-4);

        // The profile cuts its polyline's wall through the layer: the object
        // manager's "Show Solid Layers At Polyline" on the profile, and again
        // to take it away.
        tree->SelectNode(tree->NodeOfObject(profile));
        tree->Menus()->UpdateManagerActions();
        QAction *atPolyline = main.findChild<QAction *>(QStringLiteral("aManagerShowSolidPolyline"));
        QAction *atBuffer = main.findChild<QAction *>(QStringLiteral("aManagerShowSolidBuffer"));
        ASSERT_TRUE(atPolyline && atBuffer);
        ASSERT_TRUE(atPolyline->isVisible() && atPolyline->isEnabled()) << atPolyline->toolTip().toStdString();
        EXPECT_TRUE(atBuffer->isVisible() && atBuffer->isEnabled());
        EXPECT_FALSE(atPolyline->isChecked());
        EXPECT_FALSE(TekKalvoraManager::IsSolidLayersOn());
        atPolyline->trigger();
        EXPECT_TRUE(profile->Settings().SolidPolyline);
        EXPECT_TRUE(TekKalvoraManager::IsSolidLayersOn()) << "the object manager knows a profile shows solid layers";
        const TekMeshObject *cut = layer->FindFenceMesh(profile, QStringLiteral("Polyline"));
        ASSERT_NE(cut, nullptr);
        const double want = std::hypot(600.0, 400.0) * 80;
        EXPECT_NEAR(SolidLayerArea(*cut), want, want * 1e-6);
        tree->Menus()->UpdateManagerActions();
        EXPECT_TRUE(atPolyline->isChecked());
        atPolyline->trigger();
        EXPECT_FALSE(profile->Settings().SolidPolyline);
        EXPECT_FALSE(TekKalvoraManager::IsSolidLayersOn());
        EXPECT_EQ(layer->FindFenceMesh(profile, QStringLiteral("Polyline")), nullptr);
        // Not offered for a surface.
        tree->SelectNode(tree->NodeOfObject(layer->TopSurface()));
        tree->Menus()->UpdateManagerActions();
        EXPECT_FALSE(atPolyline->isVisible());
        tree->SelectNode(tree->NodeOfObject(layer));
        tree->Menus()->UpdateManagerActions();

        // The thickness grid as a Surfer grid.
        answer = out.filePath(QStringLiteral("thickness.grd"));
        main.Action(QStringLiteral("aManagerObjectExport"))->trigger();
        EXPECT_EQ(layer->ThicknessSavePath(), answer);
        if (kvtest::haveProgram(QStringLiteral("gdalinfo"))) {
            QString info;
            ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-mm"), answer}, &info), 0)
                << info.toStdString();
            const auto m = QRegularExpression(QStringLiteral("Min/Max=(\\S+),(\\S+)")).match(info);
            ASSERT_TRUE(m.hasMatch()) << info.toStdString();
            EXPECT_NEAR(m.captured(1).toDouble(), 80, 1e-3);
            EXPECT_NEAR(m.captured(2).toDouble(), 80, 1e-3);
        }
    }
    SetFileNameUi(oldFiles);
    SetMessageDlgHandler(oldAsk);
    SetModalHandler(oldModal);
}

} // namespace
