// A solid layer through the main window: New Object "Solid Layer", its
// dialog choosing the two surfaces, the walls it builds, the wall a profile
// cuts through it (its area the thickness integrated along the profile), and
// "Export Object To File..." writing the thickness grid that gdalinfo reads;
// the dialog's remark, its information on area, volume and thickness, and the
// walls coloured from an attribute grid, kept through saving and reopening;
// the dialog writing the layer once, and only when something changed; in the
// profile window the layer behind the wells unless "Move to front" is ticked,
// and its walls left as they are while the window renders its backdrop.
#include "TestUtils.h"
#include "kvDatasetsInProgram.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileChart.h"
#include "kvFenceProfileWindow.h"
#include "kvFilerEditor.h"
#include "kvFreeformEditors.h"
#include "kvFreeformLayer.h"
#include "kvFreeformViewModel.h"
#include "qmColorScaleEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMeshObject.h"
#include "kvProfileChartSeries.h"
#include "kvProfileSeriesFreeformLayer.h"
#include "kvProfileSeriesStacks.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "qmGrid.h"
#include "qmStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

// Builds a level surface directly in memory, with ABase at each node. 51 x 41 nodes over 1000 x
// 800 m give 50 x 40 cells of 20 m. The returned pointer is for looking at the surface only; the
// callers add it to the scene through AParent and never delete it.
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

// Sums the triangle areas of a mesh whose vertices come in threes without an index list. Each
// triangle counts half the length of the cross product of two edges, so legs of 3 and 4 at a right
// angle give 12 / 2 = 6. The sum has no sign, so the winding of a triangle does not matter.
double SolidLayerArea(const TekMeshObject &AMesh)
{
    double a = 0;
    // The bound t + 2 keeps all three reads inside the array; an empty mesh gives 0 and one or two
    // leftover vertices are ignored.
    for (std::size_t t = 0; t + 2 < AMesh.Vertices.size(); t += 3) {
        // The corners are converted to double before subtracting, so the differences and the sum
        // are not rounded to single precision as well.
        const osg::Vec3d p(AMesh.Vertices[t]), q(AMesh.Vertices[t + 1]), r(AMesh.Vertices[t + 2]);
        a += ((q - p) ^ (r - p)).length() / 2;
    }
    return a;
}

TEST(MainWindowSolidLayer, NewLayerItsDialogItsWallsAndItsThicknessGrid)
{
    QTemporaryDir root, out;
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    QString answer;
    // The handler stays installed for the whole test but answers only once answer holds a path,
    // which happens just before the export. Until then it returns false for any file question. It
    // also picks the second file filter.
    const TFileNameHandler oldFiles = SetFileNameUi([&](TFileNameQuestion &q) {
        q.FileName = answer;
        q.FilterIndex = 2;
        return !answer.isEmpty();
    });
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
        TfMain main;
        main.LoadTimerTimer();
        main.NewProject(false);
        TekKalvoraManagerTree *tree = main.KalvoraManager();
        TekKvRootObject *objects = TekKalvoraManager::Scene()->KvRootObject();
        // All coordinates are offsets from the project's false easting and northing, so the
        // surfaces and the profile lie together wherever the project's origin is.
        const double e0 = ProjectSettings()->FalseEasting(), n0 = ProjectSettings()->FalseNorthing();
        // Thickness 80 everywhere on the overlap of two different grids (flat
        // surfaces: the thickness grid takes each grid's containing node).
        SolidLayerSurface(objects, QStringLiteral("Top"), e0, n0, 100);
        // The shift of 15 and 7 leaves an overlap of 1000 - 15 = 985 by 800 - 7 = 793, and 100 -
        // 20 gives the thickness of 80. The expected areas further down come from these numbers.
        SolidLayerSurface(objects, QStringLiteral("Base"), e0 + 15, n0 + 7, 20);
        auto *profile = new TekKvFenceProfile(objects);
        objects->AddChild(profile);
        TqmCoords nodes;
        // The line runs 600 east and 400 north, so it is about 721.11 long and lies wholly inside
        // the overlap of the two surfaces.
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
        // On failure the messages the program asked are printed, since a question answered with No
        // can be the reason why no layer was made.
        ASSERT_EQ(layers.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvFreeformLayer *layer = layers[0];
        EXPECT_EQ(layer->DisplayName(), QStringLiteral("New Solid Layer"));

        tree->SelectNode(tree->NodeOfObject(layer));
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_TRUE(properties && properties->isEnabled());
        properties->trigger();
        // The QPointer becomes null when the dialog is destroyed. That is how the test sees that
        // OK really closed it, without touching a deleted object.
        QPointer<TfKvFreeformLayerEditor> form = dynamic_cast<TfKvFreeformLayerEditor *>(layer->Editor());
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->seInfiniteBottom->isEnabled()); // "(none)" below
        form->cboTopSurface->setCurrentText(QStringLiteral("Top"));
        form->cboBottomSurface->setCurrentText(QStringLiteral("Base"));
        // Choosing a real bottom surface switches the infinite bottom off, the opposite of the
        // state checked before the choice.
        EXPECT_FALSE(form->seInfiniteBottom->isEnabled());
        form->bOK->click();
        // An object released with deleteLater is destroyed only when its DeferredDelete event is
        // delivered. No event loop runs here, so the event is sent by hand; without this the
        // dialog would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(layer->TopSurface()->DisplayName(), QStringLiteral("Top"));
        EXPECT_EQ(layer->BotSurface()->DisplayName(), QStringLiteral("Base"));
        ASSERT_GE(layer->GLFreeform()->MeshObjectCount(), 1);
        // The four sides of the overlap, 80 high.
        const auto *parts = dynamic_cast<TekMeshObject *>(layer->GLFreeform()->MeshObjects(0));
        ASSERT_NE(parts, nullptr);
        // The perimeter 2 * (985 + 793) = 3556 times 80 gives 284480, and the tolerance is one
        // ten-thousandth of that, about 28. Top or bottom faces in this mesh would push the sum
        // far beyond it.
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
        // The action is a toggle: this first trigger sets the profile's flag and cuts the wall,
        // and the second one below clears the flag and removes the mesh.
        atPolyline->trigger();
        EXPECT_TRUE(profile->Settings().SolidPolyline);
        EXPECT_TRUE(TekKalvoraManager::IsSolidLayersOn()) << "the object manager knows a profile shows solid layers";
        const TekMeshObject *cut = layer->FindFenceMesh(profile, QStringLiteral("Polyline"));
        ASSERT_NE(cut, nullptr);
        // The length of about 721.11 times the thickness 80 gives about 57689. Both surfaces are
        // level, so the wall is a plain rectangle and the tolerance can be as tight as one
        // millionth.
        const double want = std::hypot(600.0, 400.0) * 80;
        EXPECT_NEAR(SolidLayerArea(*cut), want, want * 1e-6);
        // The tick is read only after another update, because the action has to take its checked
        // state from the selected profile.
        tree->Menus()->UpdateManagerActions();
        EXPECT_TRUE(atPolyline->isChecked());
        atPolyline->trigger();
        EXPECT_FALSE(profile->Settings().SolidPolyline);
        EXPECT_FALSE(TekKalvoraManager::IsSolidLayersOn());
        // A null result is the proof that the wall was taken out of the layer, not merely that the
        // flag was cleared.
        EXPECT_EQ(layer->FindFenceMesh(profile, QStringLiteral("Polyline")), nullptr);
        // Not offered for a surface.
        tree->SelectNode(tree->NodeOfObject(layer->TopSurface()));
        tree->Menus()->UpdateManagerActions();
        // For an object of the wrong kind the command is hidden, not just disabled, so visibility
        // is what is tested.
        EXPECT_FALSE(atPolyline->isVisible());
        // The export below works on the selected object, so the layer has to be selected again
        // after the look at the surface.
        tree->SelectNode(tree->NodeOfObject(layer));
        tree->Menus()->UpdateManagerActions();

        // The thickness grid as a Surfer grid.
        answer = out.filePath(QStringLiteral("thickness.grd"));
        main.Action(QStringLiteral("aManagerObjectExport"))->trigger();
        // The layer remembers the path it was exported to, which also shows that the export took
        // the name given by the handler.
        EXPECT_EQ(layer->ThicknessSavePath(), answer);
        // The check of the file's content needs an external tool, so it is left out where gdalinfo
        // is not installed; the remembered path has been checked by then in either case.
        if (kvtest::haveProgram(QStringLiteral("gdalinfo"))) {
            QString info;
            // The -mm option makes gdalinfo compute the smallest and largest value from the cells,
            // so the numbers matched below come from the grid data. Both must be 80, since the
            // layer is equally thick everywhere.
            ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-mm"), answer}, &info), 0)
                << info.toStdString();
            const auto m = QRegularExpression(QStringLiteral("Min/Max=(\\S+),(\\S+)")).match(info);
            ASSERT_TRUE(m.hasMatch()) << info.toStdString();
            EXPECT_NEAR(m.captured(1).toDouble(), 80, 1e-3);
            EXPECT_NEAR(m.captured(2).toDouble(), 80, 1e-3);
        }
    }
    // The previous handler returns after the inner block has destroyed the window, so the window
    // never outlives the handler it was run with.
    SetFileNameUi(oldFiles);
}

// A surface on a 51 x 41 grid of 20 m cells whose values come from AValue(i,
// j), read from a grid file written into ADir.
TekKvSurface *SolidLayerGridSurface(const QString &ADir, const QString &AName,
                                    const std::function<double(int, int)> &AValue)
{
    const double e0 = ProjectSettings()->FalseEasting(), n0 = ProjectSettings()->FalseNorthing();
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(e0, n0, e0 + 1000, n0 + 800, 51, 41);
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 51; ++i)
            g.SetValue(i, j, AValue(i, j));
    const QString file = ADir + QLatin1Char('/') + AName + QStringLiteral(".grd");
    // The grid takes the way through a file and not straight into a surface, so that the surface
    // has a grid file behind it that a saved project can refer to.
    g.SaveSurferBinary7(file);
    QString error;
    TekKvSurface *s = CreateSurfaceFromGridFile(file, AName, nullptr, &error);
    // A fatal ASSERT cannot be used in a function that returns a value. The failure is recorded
    // here with its reason, and the callers stop the test on the null pointer.
    EXPECT_NE(s, nullptr) << error.toStdString();
    return s;
}

// Together with BaseValue this makes a layer of varying thickness that pinches out. At node (0, 0)
// the top is 130 and the base 40 - 8 = 32, so the thickness is 98.
double TopValue(int i, int j)
{
    return 130 + 12 * std::sin(i * 0.37) + 0.75 * j;
}
// The base climbs by 1.9 for each column and passes the top near the last one: at node (50, 0) it
// is 40 + 95 - 8 = 127 while the top is about 125.9. The volume test depends on such nodes being
// there.
double BaseValue(int i, int j)
{
    return 40 + 1.9 * i - 8 * std::cos(j * 0.21);
}

// Returns the first mesh that is not a profile's cut, or null when the layer has none, for example
// while it is hidden. The mesh belongs to the layer, and the tests fetch it again after the layer
// was reloaded or recoloured instead of keeping an old pointer.
const TekMeshObject *LayerPartsMesh(const TekKvFreeformLayer *ALayer)
{
    for (int m = 0; m < ALayer->GLFreeform()->MeshObjectCount(); ++m)
        if (const auto *mesh = dynamic_cast<const TekMeshObject *>(ALayer->GLFreeform()->MeshObjects(m));
            mesh && !mesh->Fence)
            return mesh;
    return nullptr;
}

// Reads the number that follows the key, a colon and white space, so "Volume:    0.00" gives 0.
// Without a match the failure is recorded and the result is 0, because the captured text is then
// empty. The key becomes part of the pattern, so characters special to a regular expression would
// need escaping.
double InfoNumber(const QString &AInfo, const QString &AKey)
{
    const auto m = QRegularExpression(AKey + QStringLiteral(":\\s+(-?[0-9.]+)")).match(AInfo);
    EXPECT_TRUE(m.hasMatch()) << AKey.toStdString() << " in " << AInfo.toStdString();
    return m.captured(1).toDouble();
}

TEST(MainWindowSolidLayer, AttributeColoursRemarkAndInfoThroughTheDialogAndAReopenedProject)
{
    QTemporaryDir root, out;
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    const QString file = out.filePath(QStringLiteral("solid.kvmod"));
    // Holds a copy of the wall colours. It has to outlive the first layer, whose meshes are gone
    // by the time the reopened project is compared with it.
    std::vector<osg::Vec4f> colours;
    // Datasets and sources are installed before the program objects exist and are removed in
    // reverse order at the end, once the window and the global object have been destroyed.
    InstallDatasetsInProgram();
    InstallSourcesInProgram();
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
        {
            TfMain main;
            // The program has started (its start timer has run): a project opened
            // now builds its layers' walls as it loads.
            main.LoadTimerTimer();
            main.NewProject(false);
            TekKalvoraManagerTree *tree = main.KalvoraManager();
            TekKvRootObject *objects = TekKalvoraManager::Scene()->KvRootObject();
            // Grid files become sources of a saved project.
            ASSERT_TRUE(main.SaveProjectAs(false, file)) << KalvoraFilerEditor()->LastError().toStdString();
            ASSERT_TRUE(SolidLayerGridSurface(out.path(), QStringLiteral("Top"), TopValue));
            ASSERT_TRUE(SolidLayerGridSurface(out.path(), QStringLiteral("Base"), BaseValue));
            ASSERT_TRUE(
                SolidLayerGridSurface(out.path(), QStringLiteral("Porosity"), [](int i, int) { return 3.5 * i; }));

            // The layer's volume from the two grids: every node stands for a
            // 20 x 20 cell; only where the top lies above the base.
            double area = 0, volume = 0, sum = 0;
            // Computes the expected figures independently of the layer. Node (0, 0) with its
            // thickness of 98 adds 400 to the area, 400 * 98 = 39200 to the volume and 98 to the
            // sum. A node where the base is at or above the top adds nothing.
            for (int j = 0; j < 41; ++j)
                for (int i = 0; i < 51; ++i) {
                    const double t = TopValue(i, j) - BaseValue(i, j);
                    if (t > 0) {
                        area += 400;
                        volume += 400 * t;
                        sum += t;
                    }
                }
            // All 2091 nodes together would give 836400. A smaller area proves that the test data
            // really has a part without thickness; otherwise the case the dialog must leave out
            // would go untested.
            ASSERT_LT(area, 51 * 41 * 400.0); // some nodes have the base above the top

            main.EnableDisable(true);
            tree->SelectNode(tree->NodeOfObject(objects));
            tree->Menus()->UpdateManagerActions();
            main.findChild<QAction *>(QStringLiteral("aKvObjectsNewFreeformLayer"))->trigger();
            auto layers = TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>();
            ASSERT_EQ(layers.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
            TekKvFreeformLayer *layer = layers[0];
            tree->SelectNode(tree->NodeOfObject(layer));
            tree->Menus()->UpdateManagerActions();
            tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
            QPointer<TfKvFreeformLayerEditor> form = dynamic_cast<TfKvFreeformLayerEditor *>(layer->Editor());
            ASSERT_FALSE(form.isNull());
            // Without a bottom surface: nothing to measure.
            EXPECT_EQ(form->mInfo->toPlainText(), QStringLiteral("Area:      0.00\nVolume:    0.00\nThickness: 0.00"));
            EXPECT_TRUE(form->mInfo->isReadOnly());
            // "Attribute Grids": add the porosity surface; it leaves the choice. The
            // controls are filled again from what the dialog holds, so the
            // surfaces and the remark are entered after it.
            form->cboAvailableSurfaces->setCurrentText(QStringLiteral("Porosity"));
            ASSERT_TRUE(form->bAddAttribute->isEnabled());
            form->bAddAttribute->click();
            // Two rows are the heading and the one attribute, so the name is found in row 1.
            ASSERT_EQ(form->sgAttributes->RowCount(), 2);
            EXPECT_EQ(form->sgAttributes->Cells(1, 1), QStringLiteral("Porosity"));
            // findText returns -1 for a text that is not in the list: a surface already used as an
            // attribute cannot be added twice.
            EXPECT_EQ(form->cboAvailableSurfaces->findText(QStringLiteral("Porosity")), -1);
            form->cboTopSurface->setCurrentText(QStringLiteral("Top"));
            form->cboBottomSurface->setCurrentText(QStringLiteral("Base"));
            const QString info = form->mInfo->toPlainText();
            EXPECT_NEAR(InfoNumber(info, QStringLiteral("Volume")), volume, volume * 1e-6);
            EXPECT_NEAR(InfoNumber(info, QStringLiteral("Area")), area, area * 1e-6);
            // The thickness is the mean over all 2091 nodes, those without thickness counting as
            // 0, and not over the covered nodes alone. The dialog shows two decimals, so rounding
            // can move the value by up to 0.005.
            EXPECT_NEAR(InfoNumber(info, QStringLiteral("Thickness")), sum / (51 * 41), 0.005);
            form->mRemark->setPlainText(QStringLiteral("Aquifer between the two clays"));

            // "Material": colour from the attribute grid by the colour scale.
            form->cboColorMode->setCurrentText(QStringLiteral("Attribute Grid"));
            // Choosing the colour mode also turns the page below it; the attribute controls used
            // next are on page 1.
            EXPECT_EQ(form->pcColorMode->currentIndex(), 1);
            form->cboActiveAttribute->setCurrentText(QStringLiteral("Porosity"));
            form->rbColorScale->setChecked(true);
            // The colour scale and the symbols exclude each other, so only the button that belongs
            // to the chosen option can be pressed.
            EXPECT_TRUE(form->bColorScale->isEnabled());
            EXPECT_FALSE(form->bSymbols->isEnabled());
            form->bOK->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(form.isNull());

            EXPECT_EQ(layer->Remark(), QStringLiteral("Aquifer between the two clays"));
            EXPECT_EQ(layer->ColorMode, TekKvFreeformColorMode::fcmAttribute);
            EXPECT_EQ(layer->AttributeSurfaceName(), QStringLiteral("Porosity"));
            const TekMeshObject *parts = LayerPartsMesh(layer);
            ASSERT_NE(parts, nullptr);
            colours = parts->Colors;
            // One colour for the whole layer would leave a single entry in this set. The attribute
            // runs from 0 to 3.5 * 50 = 175 from column to column, so walls that follow it must
            // show many colours.
            std::set<std::tuple<float, float, float>> distinct;
            for (const osg::Vec4f &c : colours)
                distinct.insert({c.r(), c.g(), c.b()});
            EXPECT_GT(distinct.size(), 10u) << "the walls take the colours of the attribute grid";
            ASSERT_TRUE(main.SaveProjectAs(false, file)) << KalvoraFilerEditor()->LastError().toStdString();
            // The empty project in between makes sure that whatever is found after opening came
            // out of the file. From here on the old layer pointer must not be used; it is fetched
            // anew below.
            main.NewProject(false);
            ASSERT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>().empty());

            ASSERT_TRUE(main.OpenProject(file)) << asked.join(QLatin1Char('|')).toStdString();
            layers = TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>();
            ASSERT_EQ(layers.size(), 1u);
            layer = layers[0];
            EXPECT_EQ(layer->Remark(), QStringLiteral("Aquifer between the two clays"));
            EXPECT_EQ(layer->AttributeSurfaceNames(), QStringList{QStringLiteral("Porosity")});
            EXPECT_EQ(layer->AttributeSurfaceName(), QStringLiteral("Porosity"));
            EXPECT_EQ(layer->AttributeMode, TekKvSurfaceAttributeMode::samColorScale);
            EXPECT_EQ(layer->ColorMode, TekKvFreeformColorMode::fcmAttribute);
            // The surfaces and their grids are checked before the walls, so that a failure to load
            // them is reported as such and not as missing colours.
            ASSERT_NE(layer->TopSurface(), nullptr);
            ASSERT_NE(layer->TopSurface()->Grid(), nullptr);
            ASSERT_NE(layer->GetAttributeSurface(), nullptr);
            ASSERT_NE(layer->GetAttributeSurface()->Grid(), nullptr);
            EXPECT_TRUE(layer->Visible());
            parts = LayerPartsMesh(layer);
            ASSERT_NE(parts, nullptr);
            // The colours are compared exactly, vertex by vertex, so the rebuilt walls must also
            // have the same number and order of vertices as before saving.
            EXPECT_EQ(parts->Colors, colours) << "the walls have their colours back";

            // The dialog shows the attribute choice again.
            main.EnableDisable(true);
            tree->SelectNode(tree->NodeOfObject(layer));
            tree->Menus()->UpdateManagerActions();
            tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
            // The same QPointer is used for the second dialog; it had become null when the first
            // one was destroyed.
            form = dynamic_cast<TfKvFreeformLayerEditor *>(layer->Editor());
            ASSERT_FALSE(form.isNull());
            EXPECT_EQ(form->cboColorMode->currentText(), QStringLiteral("Attribute Grid"));
            EXPECT_EQ(form->cboActiveAttribute->currentText(), QStringLiteral("Porosity"));
            EXPECT_EQ(form->mRemark->toPlainText(), QStringLiteral("Aquifer between the two clays"));
            form->bClose->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            // Renaming the attribute surface drops it from the colouring: the
            // walls take the layer's one colour at once.
            TekKvSurface *porosity = TekKvFreeformLayer::GetSurface(QStringLiteral("Porosity"));
            ASSERT_NE(porosity, nullptr);
            // The layer refers to its attribute surface by name. Once the surface is called
            // something else the old name finds nothing, and the layer has to fall back to its own
            // colour without a dialog being opened.
            porosity->SetDisplayName(QStringLiteral("Porosity (old)"));
            parts = LayerPartsMesh(layer);
            ASSERT_NE(parts, nullptr);
            ASSERT_FALSE(parts->Colors.empty());
            // A TColor keeps red in its lowest byte, so a red of 200 is expected as 200 / 255,
            // about 0.784, in the mesh. Only the red part of each vertex is compared.
            const TColor c = layer->Color();
            for (const osg::Vec4f &v : parts->Colors)
                ASSERT_NEAR(v.r(), (c & 0xFF) / 255.0, 1e-6);
        }
    }
    RemoveSourcesFromProgram();
    RemoveDatasetsFromProgram();
}

// Plays the user's part on the next modal dialog of class T.
template <class T> class TSolidModalAnswer
{
public:
    // A modal dialog blocks the click that opens it, so the answer has to be waiting beforehand:
    // create this object first, then click. The timer goes on firing in the dialog's own event
    // loop, and that is where the answer is given.
    explicit TSolidModalAnswer(std::function<void(T *)> AAnswer) : FAnswer(std::move(AAnswer))
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // Only a visible dialog of class T is answered. With another window active, or none,
            // the timer simply tries again 10 ms later.
            auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            // The timer stops before the answer runs, because the answer may itself let events
            // through, and a second tick would then answer the same dialog twice.
            FTimer.stop();
            Answered = true;
            FAnswer(d);
        });
        FTimer.start();
    }
    bool Answered = false;

private:
    std::function<void(T *)> FAnswer;
    // Declared last and so destroyed first: the connection ends with the timer, before the
    // function its slot calls is gone.
    QTimer FTimer;
};

// The walls carry a mark that only a rebuild takes away.
void MarkWalls(TekKvFreeformLayer *ALayer)
{
    // LayerPartsMesh gives read access only. The cast is for this test alone, which writes into a
    // mesh the layer owns.
    auto *parts = const_cast<TekMeshObject *>(LayerPartsMesh(ALayer));
    ASSERT_NE(parts, nullptr);
    ASSERT_FALSE(parts->Colors.empty());
    // 0.125, 0.25 and 0.5 are exact in binary, so WallsMarked can compare with == and needs no
    // tolerance.
    parts->Colors[0] = osg::Vec4f(0.125f, 0.25f, 0.5f, 1);
}
// False means that the walls were built anew or that there are none at the moment, so a test that
// expects a rebuild learns only that the marked walls are gone.
bool WallsMarked(const TekKvFreeformLayer *ALayer)
{
    const TekMeshObject *parts = LayerPartsMesh(ALayer);
    return parts && !parts->Colors.empty() && parts->Colors[0] == osg::Vec4f(0.125f, 0.25f, 0.5f, 1);
}

TEST(MainWindowSolidLayer, TheDialogWritesTheLayerOnceOnlyWhenSomethingChangedOrASubEditorApplied)
{
    QTemporaryDir root, out;
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    InstallDatasetsInProgram();
    InstallSourcesInProgram();
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
        TfMain main;
        main.LoadTimerTimer();
        main.NewProject(false);
        TekKalvoraManagerTree *tree = main.KalvoraManager();
        TekKvRootObject *objects = TekKalvoraManager::Scene()->KvRootObject();
        ASSERT_TRUE(main.SaveProjectAs(false, out.filePath(QStringLiteral("dialog.kvmod"))));
        ASSERT_TRUE(SolidLayerGridSurface(out.path(), QStringLiteral("Top"), TopValue));
        ASSERT_TRUE(SolidLayerGridSurface(out.path(), QStringLiteral("Base"), BaseValue));
        ASSERT_TRUE(SolidLayerGridSurface(out.path(), QStringLiteral("Porosity"), [](int i, int) { return 3.5 * i; }));
        main.EnableDisable(true);
        tree->SelectNode(tree->NodeOfObject(objects));
        tree->Menus()->UpdateManagerActions();
        main.findChild<QAction *>(QStringLiteral("aKvObjectsNewFreeformLayer"))->trigger();
        auto layers = TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>();
        ASSERT_EQ(layers.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvFreeformLayer *layer = layers[0];
        // Goes the way a user would: select the layer, update the actions, open its properties.
        // The result is null if the layer's editor is missing or of another class.
        const auto openDialog = [&]() -> TfKvFreeformLayerEditor * {
            tree->SelectNode(tree->NodeOfObject(layer));
            tree->Menus()->UpdateManagerActions();
            tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
            return dynamic_cast<TfKvFreeformLayerEditor *>(layer->Editor());
        };
        QPointer<TfKvFreeformLayerEditor> form = openDialog();
        ASSERT_FALSE(form.isNull());

        // Nothing chosen as top surface: the dialog says so and writes nothing.
        form->cboTopSurface->setCurrentIndex(-1);
        form->eName->setText(QStringLiteral("Aquifer"));
        form->bApply->click();
        // value() returns an empty string for an index outside the list, so if nothing was asked
        // the comparison fails instead of reading past the end.
        EXPECT_EQ(asked.value(asked.size() - 1), QStringLiteral("Top surface has not been selected!"));
        EXPECT_EQ(layer->DisplayName(), QStringLiteral("New Solid Layer"));
        // Blanking from a bottom surface that is "(none)".
        form->cboTopSurface->setCurrentText(QStringLiteral("Top"));
        form->pcMain->setCurrentIndex(1);
        form->cbBlankBottom->setChecked(true);
        form->bApply->click();
        EXPECT_EQ(asked.value(asked.size() - 1),
                  QStringLiteral("Blanking from bottom surface selected, but no bottom surface has been selected!"));
        // The top surface was chosen before this apply, yet the layer still has none: the checks
        // run before anything is written, so a refused apply leaves no half-changed layer.
        EXPECT_TRUE(layer->TopSurfaceName().isEmpty());
        // The tick is taken back, or the applies that follow would be refused with the same
        // message.
        form->cbBlankBottom->setChecked(false);

        // "Add" fills the controls again from what the dialog holds: the
        // surfaces not applied yet are gone.
        form->cboAvailableSurfaces->setCurrentText(QStringLiteral("Porosity"));
        form->bAddAttribute->click();
        EXPECT_EQ(form->cboTopSurface->currentIndex(), -1);
        EXPECT_EQ(form->eName->text(), QStringLiteral("New Solid Layer"));
        // Both surfaces and the attribute grid coloured by its colour scale.
        form->eName->setText(QStringLiteral("Aquifer"));
        form->cboTopSurface->setCurrentText(QStringLiteral("Top"));
        form->cboBottomSurface->setCurrentText(QStringLiteral("Base"));
        form->cboColorMode->setCurrentText(QStringLiteral("Attribute Grid"));
        form->cboActiveAttribute->setCurrentText(QStringLiteral("Porosity"));
        form->rbColorScale->setChecked(true);
        // The number of questions is noted so that the next check sees only those asked by this
        // apply, not the two refusals above.
        const int before = int(asked.size());
        form->bApply->click();
        EXPECT_EQ(asked.size(), before) << "no colour changed, nothing asked";
        EXPECT_EQ(layer->DisplayName(), QStringLiteral("Aquifer"));
        EXPECT_EQ(layer->AttributeSurfaceName(), QStringLiteral("Porosity"));
        ASSERT_NE(layer->BotSurface(), nullptr);
        EXPECT_FALSE(form->FreeFormViewModel()->HasChanges());

        // Applying again without a change leaves the walls as they are.
        MarkWalls(layer);
        form->bApply->click();
        EXPECT_TRUE(WallsMarked(layer)) << "nothing changed: the walls are not rebuilt";

        // The colour scale's editor applies a new scale: "Apply" rebuilds the
        // walls though none of the compared values changed.
        {
            TSolidModalAnswer<TfColorScaleEditor> scale([](TfColorScaleEditor *AEditor) {
                EXPECT_EQ(AEditor->windowTitle(), QStringLiteral("Color Scale Editor"));
                EXPECT_NEAR(AEditor->MinValue(), 0, 1e-9);
                // The attribute is 3.5 * i with i from 0 to 50, so the editor must open with the
                // range 0 to 175 taken from the grid.
                EXPECT_NEAR(AEditor->MaxValue(), 3.5 * 50, 1e-9);
                // Flipping gives a scale that differs from the old one while its range stays the
                // same.
                AEditor->bFlip->click();
                AEditor->bOK->click();
            });
            form->pcMain->setCurrentIndex(2);
            ASSERT_TRUE(form->bColorScale->isEnabled());
            form->bColorScale->click();
            EXPECT_TRUE(scale.Answered);
        }
        EXPECT_TRUE(WallsMarked(layer)) << "the colour scale reaches the layer only on apply";
        // Two separate flags are at work: HasChanges compares the dialog's values with the layer's
        // and sees nothing, while ForceUpdate records that a sub-editor was applied. An apply has
        // to look at both, or the new scale would never reach the walls.
        EXPECT_TRUE(form->FreeFormViewModel()->ForceUpdate());
        EXPECT_FALSE(form->FreeFormViewModel()->HasChanges());
        form->bApply->click();
        EXPECT_FALSE(WallsMarked(layer)) << "the colour scale's apply forces the rebuild";
        // The apply clears the flag again, so that a later apply without changes goes back to
        // leaving the walls alone.
        EXPECT_FALSE(form->FreeFormViewModel()->ForceUpdate());

        // Only the colour changes while the attribute grid is active: the
        // question, and the layer then shows its one colour.
        {
            // The layer's colour is read before the click and captured by value, as the expected
            // content of the colour dialog.
            const QColor panel = kv::toQColor(layer->Color());
            TSolidModalAnswer<QColorDialog> pick([panel](QColorDialog *ADialog) {
                EXPECT_EQ(QColorDialog::customColor(0), panel) << "the panel's colour is custom colour A";
                ADialog->setCurrentColor(QColor(200, 30, 40));
                ADialog->accept();
            });
            form->bColor->click();
            EXPECT_TRUE(pick.Answered);
        }
        form->bApply->click();
        // The question is answered with No, like all questions in this test, and the new colour
        // still reaches the layer itself.
        EXPECT_TRUE(asked.contains(QStringLiteral("Apply color in associated objects?")))
            << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(layer->Color(), kv::fromQColor(QColor(200, 30, 40)));
        // Choosing a plain colour ends the colouring by attribute, but the grid stays in the
        // layer's list, so it can be made active again without adding it anew.
        EXPECT_TRUE(layer->AttributeSurfaceName().isEmpty());
        EXPECT_EQ(form->cboActiveAttribute->currentIndex(), -1);
        EXPECT_EQ(layer->AttributeSurfaceNames(), QStringList{QStringLiteral("Porosity")});

        // Removing the active attribute grid empties the choice.
        form->cboActiveAttribute->setCurrentText(QStringLiteral("Porosity"));
        form->bApply->click();
        ASSERT_EQ(layer->AttributeSurfaceName(), QStringLiteral("Porosity"));
        form->pcMain->setCurrentIndex(3);
        form->show();
        // The cell's rectangle comes from the laid-out table, which is why the page is turned and
        // the form shown first. Row 0 is the heading, so the attribute is at row 1, column 1.
        const QRect cell = form->sgAttributes->visualRect(form->sgAttributes->model()->index(1, 1));
        // A real click is sent to the viewport, since the remove button becomes usable only with
        // an attribute selected.
        QTest::mouseClick(form->sgAttributes->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(form->bRemoveAttribute->isEnabled());
        form->bRemoveAttribute->click();
        EXPECT_EQ(form->cboActiveAttribute->count(), 0);
        // The removal has so far changed the dialog's own model alone; the layer keeps its
        // attribute until OK writes the model back.
        EXPECT_TRUE(form->FreeFormViewModel()->AttributeSurfaceName.isEmpty());
        EXPECT_EQ(layer->AttributeSurfaceName(), QStringLiteral("Porosity")) << "not before the dialog applies";
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        EXPECT_TRUE(layer->AttributeSurfaceNames().isEmpty());
        EXPECT_TRUE(layer->AttributeSurfaceName().isEmpty());
        // With the dialog destroyed the layer must no longer point to it, or the next opening of
        // the properties would use a deleted form.
        EXPECT_EQ(layer->Editor(), nullptr);
    }
    RemoveSourcesFromProgram();
    RemoveDatasetsFromProgram();
}

// The program with two flat surfaces (100 and 20 m), a solid layer between
// them made through New Object and its dialog, a profile across that cuts its
// wall through the layer, and wells with one well standing on the profile;
// the profile's window opened by the object manager's "Show Profile Window".
class SolidLayerProfileWindow : public ::testing::Test
{
protected:
    // The steps build on one another: handlers, global object, window, project, then surfaces,
    // profile, wells and layer, and the profile window last. A failed ASSERT in here makes
    // GoogleTest skip the test body, while TearDown still runs.
    void SetUp() override
    {
        RegisterProgramClasses();
        // Dialogs passed to the modal handler are rejected at once and questions are answered with
        // No, so that nothing waits for a user. The questions are collected for the failure
        // messages, and the old handlers are kept for TearDown.
        OldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        OldAsk = SetMessageDlgHandler([this](const QString &AText, auto, auto) {
            Asked << AText;
            return TModalResult::mrNo;
        });
        Global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Root.path());
        Main = std::make_unique<TfMain>();
        Main->LoadTimerTimer();
        Main->NewProject(false);
        TekKvRootObject *objects = TekKalvoraManager::Scene()->KvRootObject();
        const double e0 = ProjectSettings()->FalseEasting(), n0 = ProjectSettings()->FalseNorthing();
        // Both surfaces have the same origin here, unlike in the first test, so the layer covers
        // the full 1000 x 800 m and the profile line is inside it from end to end.
        SolidLayerSurface(objects, QStringLiteral("Top"), e0, n0, 100);
        SolidLayerSurface(objects, QStringLiteral("Base"), e0, n0, 20);
        TqmCoords nodes;
        // The line runs 800 m due east at a northing of 400. The well at easting 500 and northing
        // 400 therefore stands exactly halfway along it and appears in the profile.
        nodes.AddNew(e0 + 100, n0 + 400, 0);
        nodes.AddNew(e0 + 900, n0 + 400, 0);
        Profile = CreateProfile(QStringLiteral("Section"), nodes, false, 150, -50, 150, -50, 150, -50);
        ASSERT_NE(Profile, nullptr);
        // The flag is set before the layer has any surfaces, so the layer must cut its wall for
        // this profile by itself when its dialog is applied. The check after the dialog closes
        // relies on that.
        Profile->Settings().SolidPolyline = true;

        Wells = new TekKvWells(objects);
        objects->AddChild(Wells);
        Wells->SetSilentDisplayName(QStringLiteral("Wells"));
        std::unique_ptr<TekKvCylinderStack> well = Wells->CreateStack();
        well->SetIDStr(QStringLiteral("W1"));
        well->SetEasting(e0 + 500);
        well->SetNorthing(n0 + 400);
        well->SetElevation(100);
        well->SetOrigElevation(100);
        // The entry belongs to the well's list and is used here only to fill it in.
        auto *clay = static_cast<TekKvCylinderLayerWellInfo *>(well->CylinderLayerInfos()->Add(well.get()));
        clay->Top = 0;
        clay->Bottom = 60;
        clay->Color = 0x00FF00;
        clay->SetCode(QStringLiteral("ML"));
        clay->LayerNumber = 1;
        // The well is completed first and handed over last, because after the move the local
        // pointer is empty.
        Wells->AddStack(std::move(well));

        TekKalvoraManagerTree *tree = Main->KalvoraManager();
        Main->EnableDisable(true);
        tree->SelectNode(tree->NodeOfObject(objects));
        tree->Menus()->UpdateManagerActions();
        Main->findChild<QAction *>(QStringLiteral("aKvObjectsNewFreeformLayer"))->trigger();
        const auto layers = TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>();
        ASSERT_EQ(layers.size(), 1u) << Asked.join(QLatin1Char('|')).toStdString();
        Layer = layers[0];
        QPointer<TfKvFreeformLayerEditor> form = OpenDialog();
        ASSERT_FALSE(form.isNull());
        form->cboTopSurface->setCurrentText(QStringLiteral("Top"));
        form->cboBottomSurface->setCurrentText(QStringLiteral("Base"));
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Without this wall the profile window would have no solid layer to draw, and the tests of
        // the drawing order would fail for a reason hard to see.
        ASSERT_NE(Layer->FindFenceMesh(Profile, QStringLiteral("Polyline")), nullptr);

        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(Profile));
        Main->EnableDisable(true);
        QAction *show = Main->Action(QStringLiteral("aManagerShowProfileWindow"));
        ASSERT_TRUE(show && show->isEnabled());
        show->trigger();
        // Lets the events posted while the window opened run, so that the tests start with a
        // window that has settled.
        QCoreApplication::processEvents();
        Window = dynamic_cast<TfKvFenceProfileWindow *>(Profile->ProfileWindow());
        ASSERT_NE(Window, nullptr);
    }
    void TearDown() override
    {
        // The window goes before the global object it works with, and both go while the test's
        // handlers are still installed, so a question asked during closing is answered and not
        // shown. Resetting them here matters because the members would otherwise live until after
        // the old handlers are back.
        Main.reset();
        Global.reset();
        SetMessageDlgHandler(OldAsk);
        SetModalHandler(OldModal);
    }
    // Needs Layer to be set, and returns null if the layer's editor is not the expected dialog.
    // The callers keep the result in a QPointer, since OK destroys the form.
    TfKvFreeformLayerEditor *OpenDialog()
    {
        TekKalvoraManagerTree *tree = Main->KalvoraManager();
        tree->SelectNode(tree->NodeOfObject(Layer));
        tree->Menus()->UpdateManagerActions();
        tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
        return dynamic_cast<TfKvFreeformLayerEditor *>(Layer->Editor());
    }
    // Where the main chart draws the layer and the well: the index of each
    // one's series in the drawing order (the first drawn lies at the back).
    void DrawingOrder(int &ALayer, int &AWell) const
    {
        // -1 stays for whatever is not found, so the callers test for it before they compare
        // positions. If several series match, the last one counts.
        ALayer = AWell = -1;
        const std::vector<TekChartSeries *> &series = Window->Chart1()->Series();
        for (std::size_t i = 0; i < series.size(); ++i) {
            // The layer is recognised by the object attached to its series, the well by the class
            // of the series itself. With the layer's series first and the well's second the result
            // is 0 and 1.
            if (dynamic_cast<TekKvProfileSeriesFreeformLayer *>(series[i]->Tag()))
                ALayer = int(i);
            if (dynamic_cast<const TekChartSeriesWell *>(series[i]))
                AWell = int(i);
        }
    }

    // Declared first and so destroyed last: the folder remains until the global object that uses
    // it is gone.
    QTemporaryDir Root;
    std::unique_ptr<TekKalvoraGlobal> Global;
    std::unique_ptr<TfMain> Main;
    TModalHandler OldModal;
    TMessageDlgHandler OldAsk;
    QStringList Asked;
    // These four pointers only refer to objects the project and the program hold. The fixture
    // never deletes them, and they must not be used once Main has been reset.
    TekKvFenceProfile *Profile = nullptr;
    TekKvWells *Wells = nullptr;
    TekKvFreeformLayer *Layer = nullptr;
    TfKvFenceProfileWindow *Window = nullptr;
};

TEST_F(SolidLayerProfileWindow, TheLayerLiesBehindTheWellsUnlessMovedToTheFront)
{
    int layer = -1, well = -1;
    DrawingOrder(layer, well);
    // Both series must be there before they are compared: a missing layer would be -1 and would
    // pass as lying behind the well.
    ASSERT_GE(layer, 0);
    ASSERT_GE(well, 0);
    EXPECT_LT(layer, well) << "a solid layer is drawn first, behind the wells";

    // "Move to front (Check if used for DOI blinding)" on the dialog's
    // Profile page, applied: the open window draws the layer over the well
    // at once, and still under the surfaces.
    QPointer<TfKvFreeformLayerEditor> form = OpenDialog();
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->cbOnTopODM->isChecked());
    form->cbOnTopODM->setChecked(true);
    // Apply and not OK, so that the dialog stays open and the same form can take the choice back
    // further down.
    form->bApply->click();
    EXPECT_TRUE(Layer->ProfileOnTopODM);
    DrawingOrder(layer, well);
    EXPECT_GT(layer, well) << "moved to the front, the layer is drawn over the well";
    const std::vector<TekChartSeries *> &series = Window->Chart1()->Series();
    // Starts just above the layer and runs to the front. DrawingOrder reports one well series
    // only, so this loop makes sure that no other series belonging to a stack of cylinders lies
    // over the layer; if the layer is drawn last there is nothing to look at.
    for (std::size_t i = std::size_t(layer) + 1; i < series.size(); ++i)
        EXPECT_EQ(dynamic_cast<TekKvProfileSeriesCylinderStacks *>(series[i]->Tag()), nullptr)
            << "no well or 1D model is drawn over the layer";

    // Taken back: behind the well again.
    form->cbOnTopODM->setChecked(false);
    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DrawingOrder(layer, well);
    EXPECT_LT(layer, well);
}

TEST_F(SolidLayerProfileWindow, RenderingTheBackdropLeavesTheLayersWallsAsTheyAre)
{
    // The window's "Refresh Profile" renders the backdrop: it hides what the
    // charts draw themselves (the solid layer among them) and shows it again.
    MarkWalls(Layer);
    const TekMeshObject *cut = Layer->FindFenceMesh(Profile, QStringLiteral("Polyline"));
    ASSERT_NE(cut, nullptr);
    QAction *refresh = Window->Action(QStringLiteral("aRefreshProfile"));
    ASSERT_NE(refresh, nullptr);
    refresh->trigger();
    QCoreApplication::processEvents();
    // The layer has to be visible again after the render; unchanged walls on a layer left hidden
    // would not be enough.
    EXPECT_TRUE(Layer->Visible());
    EXPECT_TRUE(WallsMarked(Layer)) << "the walls were emptied and built again for the render";
    // The pointers are compared, not the contents: a wall built again with the same shape would
    // normally be another object.
    EXPECT_EQ(Layer->FindFenceMesh(Profile, QStringLiteral("Polyline")), cut);
    // Hiding the layer afterwards empties its walls as before.
    Layer->SetVisible(false);
    // An ordinary hide must still drop all meshes, so keeping the walls is limited to the render.
    // The pointer cut is not used from here on.
    EXPECT_EQ(Layer->GLFreeform()->MeshObjectCount(), 0);
    Layer->SetVisible(true);
    // Only the presence of the wall is checked, since showing the layer builds it anew and its
    // address may differ.
    EXPECT_NE(Layer->FindFenceMesh(Profile, QStringLiteral("Polyline")), nullptr);
}

} // namespace
