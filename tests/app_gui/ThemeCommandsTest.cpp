// The analysis themes' launch commands in the main window's menus: each is
// enabled when the program holds its theme, else disabled with the theme it
// waits for; "Drawdown Theis Calculation..." through its dialog, its results
// (a surface, a drawdown grid file and a map layer) equal to the Theis
// solution computed with scipy and surviving save and reload.
#include "AppFixture.h"
#include "kvModalSteps.h"

#include "kvMenuCommand.h"
#include "TestUtils.h"
#include "ekThemesDDView.h"
#include "kvProgramManagers.h"
#include "kvWizardControl.h"
#include "ekThemesLLWizardView.h"
#include "ekThemesWizardFrames.h"
#include "kvODVModels.h"
#include "kvXYZPoints.h"
#include "kvCapabilities.h"
#include "kvClassRegistry.h"
#include "kvCylinders.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapLayer.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QAction>
#include <QLabel>
#include <QCheckBox>
#include <array>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using ThemeCommandManagers = kvtest::TProgramManagers;

// Looks only at the direct children of AParent, not deeper. The cast skips scene children that are
// not TekKvObject, and the first match by display name wins. Null means no such child.
TekKvObject *ThemeChildNamed(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

// The predicate keeps a point object or map of the same name from being taken for the surface. If
// nothing is found the cast passes the null on, which the tests use to show that an object is
// gone.
TekKvSurface *ThemeSurfaceNamed(const QString &AName)
{
    return dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
}

// Compares display names on both levels and goes on to further maps of the same name. False can
// mean either that the map is missing or that it lacks the layer, so a failed check needs a look
// at both.
bool ThemeMapHasLayer(const QString &AMap, const QString &ALayer)
{
    for (TekKvMap *m : TekKalvoraManager::GetKvObjectsOf<TekKvMap>())
        if (m->DisplayName() == AMap)
            for (int i = 0; i < m->Layers()->Count(); ++i)
                if (m->Layers()->Items(i)->GetDisplayName() == ALayer)
                    return true;
    return false;
}

// A 1D model object that counts as online without a dataset.
class ThemeCommandModels : public TekKvODVModels
{
public:
    using TekKvODVModels::TekKvODVModels;
    bool GetOnline() override { return true; }
};

// The counterpart of ThemeSurfaceNamed for point objects, with the same null result when the name
// is not found among them.
TekKvXYZPoints *ThemePointsNamed(const QString &AName)
{
    return dynamic_cast<TekKvXYZPoints *>(TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return dynamic_cast<TekKvXYZPoints *>(o) != nullptr; }));
}

} // namespace

// Gives each test its own main window with a new project. The message list "asked" that the tests
// read comes from the base fixture.
class ThemeCommands : public AppFixture
{
protected:
    // The base fixture is set up before the window is built. The pending events are worked off at
    // the end, so a test starts with the new project in place.
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture is taken down, in the reverse order of
        // SetUp.
        main.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<TfMain> main;
};

// Table-driven: a null Missing expects the command to be enabled, while a text there expects it to
// be disabled with a tool tip that contains the text. A new launch command needs one more row.
TEST_F(ThemeCommands, EachLaunchCommandIsInItsMenuAndWaitsOnlyForItsTheme)
{
    const struct
    {
        const char *Menu, *Name, *Caption, *Missing; // Missing: nullptr when the theme is here
    } cases[] = {
        {"Themes", "aThemeLocateLayer", "Locate Model Layer...", nullptr},
        {"Themes", "aCluster", "Cluster 1D Models...", nullptr},
        {"Hydro", "aFileExportFeflow", "Export Layer Model to FEFLOW...", nullptr},
        {"Hydro", "aAquifer", "Aquifer Vulnerability Maps...", nullptr},
        {"Hydro", "aDDTheis", "Drawdown Theis Calculation...", nullptr},
        {"Hydro", "aScreen", "Analyse Screens Wizard...", nullptr},
        {"Hydro", "aClayThick", "Cumulate Thickness (Particle Trace) ...", nullptr},
        {"QC and Statistics", "aHisto", "3D Grid Histogram...", nullptr},
        {"QC and Statistics", "aThickQC", "3D Grid Thickness QC...", nullptr},
        {"QC and Statistics", "aLayerModelQC", "Layer Model QC...", nullptr},
        {"QC and Statistics", "aIntpQC", "Interpretation Database QC...", nullptr},
        {"DORMEK", "aInterpretDBsTool", "Interpretation Databases Tool...", nullptr},
    };
    for (const auto &c : cases) {
        QAction *a = kvtest::MenuCommand(*main, QString::fromLatin1(c.Menu), QString::fromLatin1(c.Name));
        // Stops here if the menu lacks the action, since the next checks dereference it. The
        // action's name is printed to tell which row failed.
        ASSERT_NE(a, nullptr) << c.Name;
        EXPECT_EQ(a->text(), QString::fromLatin1(c.Caption));
        EXPECT_EQ(a->isEnabled(), c.Missing == nullptr) << c.Name;
        if (c.Missing)
            EXPECT_TRUE(a->toolTip().contains(QString::fromLatin1(c.Missing))) << a->toolTip().toStdString();
    }
}

TEST_F(ThemeCommands, DrawdownThroughItsDialogEqualsTheisAndSurvivesSaveAndReload)
{
    // Local to the test body, so it is destroyed when the body ends, before TearDown resets the
    // main window. Being declared first, it outlives the other locals.
    const ThemeCommandManagers managers;
    // A graphics card with texture units enough for shading.
    const int textureUnits = KalvoraGlobal()->TextureUnits();
    // The surface made below is expected to be shaded, which needs at least four units. Setting 8
    // makes that expectation independent of the machine the test runs on.
    KalvoraGlobal()->SetTextureUnits(8);
    // The unit count is global, so it has to be put back for later tests. A destructor does this
    // even when a failed ASSERT returns early from the test.
    struct TRestoreUnits
    {
        int Units;
        ~TRestoreUnits() { KalvoraGlobal()->SetTextureUnits(Units); }
    } restoreUnits{textureUnits};
    // The project's scene covers the area.
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 501500, 6199000, 6201500, -100, 100);
    // A water table of 21 x 17 nodes 25 m apart with one blank node, a pump and a map.
    TGrid wt(TGridValueType::gvtDouble);
    // 21 nodes span 500 m in 20 steps and 17 nodes span 400 m in 16 steps, hence 25 m both ways.
    // Node (8, 6), probed further down, lies at 500200, 6200150.
    wt.InitGrid(500000, 6200000, 500500, 6200400, 21, 17);
    for (int j = 0; j < 17; ++j)
        for (int i = 0; i < 21; ++i)
            wt.SetValue(i, j, 30 + 0.01 * i - 0.02 * j);
    // Node (3, 4) has to stay blank in the drawdown grid, the lowered grid and the surface object.
    // The comparison loop checks all three and leaves the node out of the numeric checks.
    wt.SetValueBlank(3, 4, 0);
    const QString wtFile = tmp.filePath(QStringLiteral("water table.grd"));
    // The surface is created from a file, so the grid is written first. The same file is read
    // again at the end of the replacing run to see that it was changed.
    wt.SaveSurferBinary7(wtFile);
    QString error;
    ASSERT_NE(CreateSurfaceFromGridFile(wtFile, QStringLiteral("Water table"), nullptr, &error), nullptr)
        << error.toStdString();
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    auto *pumpWell = dynamic_cast<TekKvCylinderZ *>(CreateKvObjectByClassName(QStringLiteral("TekKvCylinderZ"), root));
    ASSERT_NE(pumpWell, nullptr);
    root->AddChild(pumpWell);
    pumpWell->SetDisplayName(QStringLiteral("P1"));
    // Halfway between the columns at 500200 and 500225, and on the row at 6200150. The nearest
    // nodes are therefore 12.5 m away and no node falls on the pump, where the Theis solution has
    // no finite value.
    pumpWell->SetEasting(500212.5);
    pumpWell->SetNorthing(6200150);
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Map 1"));
    map->SetIsNewObject(true);
    map->SetVisible(true);
    main->KalvoraManager()->RefreshTree();
    // Read back from the object instead of repeating the literals, so the reference solution uses
    // the position that the pump really holds.
    const double px = pumpWell->Easting();
    const double py = pumpWell->Northing();

    const QString out = tmp.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Hydro"), QStringLiteral("aDDTheis"));
    ASSERT_TRUE(command && command->isEnabled());
    answer = TModalResult::mrOk;
    QStringList refusals;
    // Set before the command is triggered, because the modal dialog holds up trigger() until it is
    // closed. The handler therefore does all its work on the open dialog and ends with Cancel.
    kvtest::OnNextModal<TfrmThemesDDView>([&](TfrmThemesDDView *d) {
        // First use shows the defaults.
        EXPECT_EQ(d->seQ->value(), 5);
        EXPECT_EQ(d->seTrans->value(), 1);
        EXPECT_EQ(d->seTime->value(), 1000);
        EXPECT_TRUE(d->rbNewSurface->isChecked());
        // The storage coefficient's label, spelt right.
        QStringList labels;
        for (const QLabel *l : d->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("Storage coeff. "))) << labels.join('|').toStdString();
        d->cbGrid->setCurrentText(QStringLiteral("Water table"));
        d->cbCyl->setCurrentText(QStringLiteral("P1"));
        // The reference script takes the rate as 5 / 3600 and the time as 1000 * 3600, so the
        // dialog's numbers are per hour and in hours. Values changed here must be changed in the
        // script as well.
        d->seQ->setValue(5);
        d->seS->setValue(0.0001);
        d->seTime->setValue(1000);
        d->eObjectName->setText(QStringLiteral("Lowered"));
        d->eGridDirectory->setText(out);
        d->cbMap->setCurrentText(QStringLiteral("Map 1"));
        // A transmissivity of 0 is refused before anything is written.
        d->seTrans->setValue(0);
        d->bCalc->click();
        // The newest message is the last entry. QStringList::value gives an empty string for an
        // index out of range, so a missing message shows up as a failed text comparison below and
        // not as a crash.
        refusals << asked.value(asked.size() - 1);
        // Only the transmissivity changes after the refusal; the other entries stay as set. The
        // next click is the one that writes the files and makes the surface.
        d->seTrans->setValue(0.001);
        d->bCalc->click();
        // The same new name again: the grid file exists.
        d->bCalc->click();
        refusals << asked.value(asked.size() - 1);
        d->bCancel->click();
    });
    command->trigger();
    pump();
    // Guards the two index accesses below, and also fails when the dialog's handler did not run at
    // all.
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals[0], QStringLiteral("The transmissivity must be above 0"));
    EXPECT_EQ(refusals[1], QStringLiteral("The grid file already exists, please change the name or use 'Replace "
                                          "Existing Surface Object' "));

    TekKvSurface *lowered = ThemeSurfaceNamed(QStringLiteral("Lowered"));
    ASSERT_NE(lowered, nullptr);
    // The new surface is put in a group named "Surfaces" directly under the root object.
    EXPECT_TRUE(ThemeChildNamed(root, QStringLiteral("Surfaces")) != nullptr);
    EXPECT_TRUE(lowered->Shading()) << "shaded with four texture units or more";
    // Only the start of the remark is compared, up to the pump's coordinate, so the number format
    // is left open.
    EXPECT_TRUE(lowered->Remark().startsWith(
        QStringLiteral("Theis drawdown calculation: Water table grid = Water table | Pump name = P1 | Pump UTMX = ")))
        << lowered->Remark().toStdString();
    // The file name is the new object's name plus "_drawdown.grd". The lowered table itself is in
    // "Lowered.grd" in the same directory, and the map layer carries the drawdown file's name.
    const QString ddFile = QDir(out).filePath(QStringLiteral("Lowered_drawdown.grd"));
    ASSERT_TRUE(QFileInfo::exists(ddFile));
    EXPECT_TRUE(ThemeMapHasLayer(QStringLiteral("Map 1"), QStringLiteral("Lowered_drawdown.grd")));

    // Every node against the Theis solution with scipy's exponential integral.
    const TGrid dd(ddFile);
    const TGrid low(QDir(out).filePath(QStringLiteral("Lowered.grd")));
    // Points into the scene's surface. It is used up to the replacing run only; after that the
    // surface is looked up by name again.
    const TGrid *table = ThemeSurfaceNamed(QStringLiteral("Water table"))->Grid();
    ASSERT_EQ(low.NumNodesX(), 21);
    QByteArray nodes;
    for (int j = 0; j < 17; ++j)
        for (int i = 0; i < 21; ++i) {
            const bool blank = wt.NodeIsBlank(i, j);
            EXPECT_EQ(dd.NodeIsBlank(i, j), blank) << i << "," << j;
            EXPECT_EQ(low.NodeIsBlank(i, j), blank) << i << "," << j;
            EXPECT_EQ(lowered->Grid()->NodeIsBlank(i, j), blank) << i << "," << j;
            if (blank)
                continue;
            // The file in double precision from the water table as the scene holds it
            // (single precision); the surface object keeps single precision.
            EXPECT_NEAR(low.GetValue(i, j), table->GetValue(i, j) - dd.GetValue(i, j), 1e-9);
            // Near 29 m neighbouring single-precision values are about 2e-6 apart, so 1e-5 allows
            // for the rounding to single precision but not for a real difference.
            EXPECT_NEAR(lowered->Grid()->GetValue(i, j), low.GetValue(i, j), 1e-5);
            // One line per node that is not blank: x, y and drawdown. Seventeen significant digits
            // carry a double through text without loss, so the text adds no error to the
            // comparison.
            nodes += QByteArray::number(wt.CellMidX(i), 'g', 17) + ' ' + QByteArray::number(wt.CellMidY(j), 'g', 17)
                     + ' ' + QByteArray::number(dd.GetValue(i, j), 'g', 17) + '\n';
        }
    const QString nodeFile = tmp.filePath(QStringLiteral("nodes.txt"));
    ASSERT_TRUE(kvtest::writeFile(nodeFile, nodes));
    // Prints the largest relative error over the nodes. For a node 12.5 m from the pump, u = 12.5²
    // * 0.0001 / (4 * 0.001 * 3600000), about 1.09e-6, exp1(u) is about 13.16 and Q / (4 pi T)
    // about 0.1105, which gives a drawdown of about 1.45 m. The lower limit of 0.025 m on the
    // distance does not come into play with this pump position.
    const QString script = QStringLiteral("import sys, math\n"
                                          "from scipy.special import exp1\n"
                                          "px, py = float(sys.argv[2]), float(sys.argv[3])\n"
                                          "Q, T, S, t = 5 / 3600, 0.001, 0.0001, 1000 * 3600\n"
                                          "worst = 0\n"
                                          "for line in open(sys.argv[1]):\n"
                                          "    x, y, s = map(float, line.split())\n"
                                          "    r = max(math.hypot(x - px, y - py), 25 / 1000)\n"
                                          "    e = Q / (4 * math.pi * T) * exp1(r * r * S / (4 * T * t))\n"
                                          "    worst = max(worst, abs(s - e) / abs(e))\n"
                                          "print(repr(worst))\n");
    QString worst;
    // With -c, Python sets sys.argv[0] to "-c", so the node file is argv[1] and the pump's
    // position argv[2] and argv[3]. The exit code must be 0 before the output is read as a number.
    ASSERT_EQ(kvtest::runProgram(
                  QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), script, nodeFile, QString::number(px, 'g', 17), QString::number(py, 'g', 17)},
                  &worst),
              0)
        << worst.toStdString();
    // Within the error of the well function's approximations.
    EXPECT_LT(worst.trimmed().toDouble(), 1e-4) << worst.toStdString();

    // Again from the menu: the dialog shows the values of the last run; replacing
    // the water table surface itself writes its drawdown grid beside its file.
    const double tableBefore = table->GetValue(8, 6);
    bool remembered = false;
    kvtest::OnNextModal<TfrmThemesDDView>([&](TfrmThemesDDView *d) {
        // Read before the handler changes any field, so these are the values the dialog opened
        // with. The result is kept in a local and checked after the dialog has closed.
        remembered = d->seTrans->value() == 0.001 && d->seS->value() == 0.0001 && d->cbCyl->currentText() == "P1"
                     && d->eGridDirectory->text() == out;
        // Switching to replacement disables the name field and enables the list of surfaces, so
        // the target must be chosen after the switch.
        d->rbReplace->setChecked(true);
        EXPECT_FALSE(d->eObjectName->isEnabled());
        EXPECT_TRUE(d->cbReplace->isEnabled());
        d->cbReplace->setCurrentText(QStringLiteral("Water table"));
        // With no directory given, the drawdown grid goes to the folder of the replaced surface's
        // own file. The first run's directory is cleared because the dialog had remembered it.
        d->eGridDirectory->clear();
        d->bCalc->click();
        d->bCancel->click();
    });
    command->trigger();
    pump();
    EXPECT_TRUE(remembered);
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("Water table_drawdown.grd"))));
    // The remembered output directory must not receive the file, which shows that clearing the
    // field took effect.
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("Water table_drawdown.grd"))));
    EXPECT_TRUE(ThemeSurfaceNamed(QStringLiteral("Water table"))
                    ->Remark()
                    .startsWith(QStringLiteral("Theis drawdown calculation: Water table grid = Water table")));
    // The replaced surface is the water table lowered once more.
    const TGrid twice(wtFile);
    // Node (8, 6) is one of the two nearest to the pump, where the drawdown is largest. It started
    // at 30 + 0.08 - 0.12 = 29.96 m and should fall by about 1.45 m.
    EXPECT_LT(twice.GetValue(8, 6), tableBefore);
    EXPECT_NEAR(ThemeSurfaceNamed(QStringLiteral("Water table"))->Grid()->GetValue(8, 6), twice.GetValue(8, 6), 1e-5);

    // Saved and opened again: the surface, its values and remark, and the map layer.
    const QString remark = lowered->Remark();
    // Taken as a copy before the new project is started, since the surface behind "lowered" is
    // gone after that.
    const double probe = lowered->Grid()->GetValue(8, 6);
    const QString project = tmp.filePath(QStringLiteral("drawdown.kvmod"));
    ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join('|').toStdString();
    main->NewProject(false);
    pump();
    // Shows that the new project dropped the surface, so the one found after opening comes from
    // the project file.
    EXPECT_EQ(ThemeSurfaceNamed(QStringLiteral("Lowered")), nullptr);
    ASSERT_TRUE(main->OpenProject(project)) << asked.join('|').toStdString();
    TekKvSurface *again = ThemeSurfaceNamed(QStringLiteral("Lowered"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Remark(), remark);
    // The null test comes first, so that a surface reloaded without a grid fails here and is not
    // dereferenced.
    ASSERT_TRUE(again->Grid() && again->Grid()->NumNodesX() == 21);
    EXPECT_NEAR(again->Grid()->GetValue(8, 6), probe, 1e-5);
    EXPECT_TRUE(ThemeMapHasLayer(QStringLiteral("Map 1"), QStringLiteral("Lowered_drawdown.grd")));
}

TEST_F(ThemeCommands, LocateLayerMakesAPointObjectThatSurvivesSaveAndReload)
{
    const ThemeCommandManagers managers;
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 501500, 6199000, 6201500, -100, 100);
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Themes"), QStringLiteral("aThemeLocateLayer"));
    ASSERT_TRUE(command && command->isEnabled());
    answer = TModalResult::mrOk;
    // Without 1D model objects the wizard says so and keeps the page.
    QString refused;
    // First run, in a project without models: choosing 1D models must keep GoNext from leaving the
    // page. Cancel then closes the wizard so that trigger() can return.
    kvtest::OnNextModal<TfrmThemesLLWizardView>([&](TfrmThemesLLWizardView *w) {
        w->Wizard->GoNext();
        w->rbODVs->setChecked(true);
        EXPECT_FALSE(w->Wizard->GoNext());
        refused = asked.value(asked.size() - 1);
        w->Wizard->CancelButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_EQ(refused, "Locating a model layer needs wells or 1D models in the project.");

    // Twelve models; the layer above 100 ohm-m lies 4 m deep with 2 + i % 3 m thickness.
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    // The derived class reports itself online, so the models can be built in memory without a
    // dataset behind them.
    auto *models = new ThemeCommandModels(root);
    root->AddChild(models);
    models->SetDisplayName(QStringLiteral("AEM"));
    // Filled in model order, which is also the order the located points are compared in.
    std::vector<std::array<double, 3>> expected;
    for (int i = 0; i < 12; ++i) {
        auto s = models->CreateStack();
        s->SetIDStr(QStringLiteral("M%1").arg(i));
        s->SetEasting(500000 + 50.0 * i);
        s->SetNorthing(6200000 + 25.0 * i);
        s->SetElevation(15 + i);
        // The stack is moved into the model object here, so from now on only the returned pointer
        // may be used.
        TekKvCylinderStack *stack = models->AddStack(std::move(s));
        // Gives 2, 3 and 4 m in turn. It is a float because the braced layer table below holds
        // floats and would not accept a double variable.
        const float thick = float(2 + i % 3);
        const std::array<std::array<float, 3>, 3> layers = {{{0, 4, 30}, {4, 4 + thick, 150}, {4 + thick, 60, 20}}};
        for (const auto &l : layers) {
            // The cast is not checked at run time; it relies on this object's stacks creating
            // layer entries of the ODV type.
            auto *info = static_cast<TekKvCylinderLayerODVInfo *>(stack->CylinderLayerInfos()->Add(stack));
            info->Top = l[0];
            info->Bottom = l[1];
            info->Rho = l[2];
        }
        // Thicker than 2.5 m only; the bottom of the layer.
        if (thick > 2.5)
            expected.push_back({500000 + 50.0 * i, 6200000 + 25.0 * i, 15.0 + i - 4 - thick});
    }
    main->KalvoraManager()->RefreshTree();
    const QString csv = tmp.filePath(QStringLiteral("located_layers.csv"));
    QString noName;
    bool finishPage = false;
    // An ASSERT in this handler leaves only the handler, not the test. What matters is therefore
    // stored in locals and checked after trigger(); finishPage starts as false so that an early
    // exit is noticed.
    kvtest::OnNextModal<TfrmThemesLLWizardView>([&](TfrmThemesLLWizardView *w) {
        w->Wizard->GoNext();
        w->rbODVs->setChecked(true);
        // The same step that was refused before must now succeed, as the project holds a model
        // object.
        ASSERT_TRUE(w->Wizard->GoNext());
        ASSERT_EQ(w->lbObject->count(), 1);
        ASSERT_TRUE(w->Wizard->GoNext());
        // Of the values 30, 150 and 20 only the middle layer is above 100, so each model has a
        // single candidate and the bottom-up direction does not change which layer is found.
        w->frmODVSearch->rbValueAbove->setChecked(true);
        w->frmODVSearch->seValueAbove->setValue(100);
        w->frmODVSearch->chkMinThick->setChecked(true);
        w->frmODVSearch->seMinThick->setValue(2.5);
        w->frmODVSearch->rbBottomUp->setChecked(true);
        ASSERT_TRUE(w->Wizard->GoNext());
        ASSERT_EQ(w->Wizard->ActivePage(), w->PageOutput);
        // Decides the elevation of the points: model 1 gives 9 m at the layer's bottom, where its
        // top would give 12 m.
        w->rbBottomLayer->setChecked(true);
        // No file: the page stays without a message.
        const int before = int(asked.size());
        EXPECT_FALSE(w->Wizard->GoNext());
        // An unchanged message count shows that the page refused silently, unlike the missing
        // object name further down.
        EXPECT_EQ(int(asked.size()), before);
        w->frmOutput->eFile->setText(csv);
        ASSERT_TRUE(w->Wizard->GoNext());
        finishPage = w->Wizard->ActivePage() == w->PageFinish;
        w->frmNewObject->eName->clear();
        w->Wizard->FinishButton()->click();
        noName = asked.value(asked.size() - 1);
        // The refused Finish must leave the wizard open, so that the name can be entered and
        // Finish clicked again in the same run.
        EXPECT_TRUE(w->isVisible());
        w->frmNewObject->eName->setText(QStringLiteral("Located"));
        // This accepted Finish ends the wizard, so the handler needs no Cancel here.
        w->Wizard->FinishButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_TRUE(finishPage);
    EXPECT_EQ(noName, "Please enter an object name");
    ASSERT_TRUE(QFileInfo::exists(csv));
    TekKvXYZPoints *located = ThemePointsNamed(QStringLiteral("Located"));
    ASSERT_NE(located, nullptr) << asked.join('|').toStdString();
    // One line more than there are points: 9 line ends for the 8 expected layers.
    EXPECT_EQ(kvtest::readFile(csv).count('\n'), int(expected.size()) + 1) << kvtest::readFile(csv).toStdString();
    // Used for the new object and again for the reloaded one. The count is asserted first because
    // it bounds the index into "expected", and point k must match entry k, so a changed order
    // fails too.
    const auto check = [&expected](TekKvXYZPoints *APoints) {
        ASSERT_EQ(APoints->PointCount(), int(expected.size()));
        for (int k = 0; k < APoints->PointCount(); ++k) {
            EXPECT_NEAR(APoints->Point(k).Easting, expected[size_t(k)][0], 1e-6);
            EXPECT_NEAR(APoints->Point(k).Northing, expected[size_t(k)][1], 1e-6);
            EXPECT_NEAR(APoints->Point(k).Elevation, expected[size_t(k)][2], 1e-4);
        }
    };
    check(located);

    const QString project = tmp.filePath(QStringLiteral("located.kvmod"));
    ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join('|').toStdString();
    main->NewProject(false);
    pump();
    // The object must be gone before the project is opened, so that the lookup after it can only
    // find the reloaded one.
    EXPECT_EQ(ThemePointsNamed(QStringLiteral("Located")), nullptr);
    ASSERT_TRUE(main->OpenProject(project)) << asked.join('|').toStdString();
    TekKvXYZPoints *again = ThemePointsNamed(QStringLiteral("Located"));
    ASSERT_NE(again, nullptr);
    // The full comparison is repeated, so the position of each point has to survive the file and
    // not just the object's name.
    check(again);
}
