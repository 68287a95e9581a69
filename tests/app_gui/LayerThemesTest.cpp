// The cumulative layer thickness and screen themes started from the main
// window's "Hydro" menu on a project with a layer model: the thickness of
// every particle trace equal to a brute-force sum over the traces of the test
// database and the layers' planes, the screens' aquifer and aquitard shares
// equal to a plain SQL query of the borehole database; the result databases,
// point sets, surface and map layers surviving save and reload.
#include "AppFixture.h"
#include "kvModalSteps.h"

#include "TestUtils.h"
#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemesCCTWizard.h"
#include "ekThemesScreenWizard.h"
#include "ekThemesWizardFrames.h"
#include "kvClassRegistry.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvFormatSettings.h"
#include "kvFenceProfile.h"
#include "kvFreeformLayer.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapLayer.h"
#include "kvGis.h"
#include "kvProgramManagers.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>

namespace {

// Searches the menu bar itself, so a command that exists but does not hang in a menu titled
// exactly "Hydro" is not found. The command is matched by object name, not by its caption, and the
// result is null when there is no match.
QAction *LayerThemeCommand(QMainWindow &AWindow, const QString &AName)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("Hydro") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->objectName() == AName)
                    return a;
    return nullptr;
}

// The filter passed to GetKvObject lets through just the objects that cast to T, so an object of
// another class with the same display name is never returned. The result is null when none fits.
// After a reload the tests call this again instead of keeping the old pointer.
template <class T> T *LayerThemeObject(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

// Counts over all maps named AMap. An empty ALayer counts each layer of the map whatever its name,
// which the screen test uses to show that a run added exactly one layer, or none.
int LayerThemeMapLayers(const QString &AMap, const QString &ALayer)
{
    int n = 0;
    for (TekKvMap *m : TekKalvoraManager::GetKvObjectsOf<TekKvMap>())
        if (m->DisplayName() == AMap)
            for (int i = 0; i < m->Layers()->Count(); ++i)
                if (ALayer.isEmpty() || m->Layers()->Items(i)->GetDisplayName() == ALayer)
                    ++n;
    return n;
}

// Runs a python script with arguments; its output, trimmed.
QString LayerThemePython(const QString &AScript, const QStringList &AArgs, int &ACode)
{
    QString out;
    // With -c, python puts "-c" itself into sys.argv[0], so the first entry of AArgs is
    // sys.argv[1] in the script. A failed lookup or SQL error in a script ends python with a
    // non-zero code, which the callers assert on before they read the output.
    ACode = kvtest::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), AScript} + AArgs,
                               &out);
    // The trim takes off the newline of print; without it the newline would stick to the last
    // field when a caller splits the line at blanks.
    return out.trimmed();
}

// The layer model's planes, shared by the scene's grids and the scripts:
// a grid of 21 x 21 nodes 100 apart from (1000, 1000); node (i, j) holds
// A + B * i + C * j (exact in single precision), so the surfaces equal the
// planes everywhere inside.
struct TLayerThemePlane
{
    const char *Name;
    // B and C are slopes per node step, while the scripts use slopes per coordinate unit. The
    // nodes are 100 apart, so B = -0.25 here is -0.0025 * (x - 1000) there. A change of a plane
    // has to be made in both places with this factor of 100, or the sums no longer agree.
    double A, B, C;
};

// Goes the whole way through a grid file: fill the grid, save it, and let the program make a
// surface from the file. The surface gets the plane's name, by which layers, the terrain setting
// and the wizard pages refer to it later. A failed assertion leaves just this helper, not the
// calling test.
void LayerThemeSurface(const QDir &ADir, const TLayerThemePlane &APlane)
{
    TGrid g(TGridValueType::gvtDouble);
    // 21 nodes from 1000 to 3000 make 20 steps of 100. For "Clay top" (20, -0.25, 0.125) the last
    // node (20, 20) at (3000, 3000) gets 20 - 5 + 2.5 = 17.5.
    g.InitGrid(1000, 1000, 3000, 3000, 21, 21);
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 21; ++i)
            g.SetValue(i, j, APlane.A + APlane.B * i + APlane.C * j);
    const QString file = ADir.filePath(QString::fromLatin1(APlane.Name) + QStringLiteral(".grd"));
    g.SaveSurferBinary7(file);
    QString error;
    ASSERT_NE(CreateSurfaceFromGridFile(file, QString::fromLatin1(APlane.Name), nullptr, &error), nullptr)
        << error.toStdString();
}

// Makes a layer between two named surfaces, or, with an empty ABottom, between the top surface and
// the fixed level AFixed. The surfaces are given by name, so they are made first. Null comes back
// when the class name gives no freeform layer, and the tests assert on that.
TekKvFreeformLayer *LayerThemeLayer(const QString &AName, const QString &ATop, const QString &ABottom, double AFixed)
{
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    auto *layer =
        dynamic_cast<TekKvFreeformLayer *>(CreateKvObjectByClassName(QStringLiteral("TekKvFreeformLayer"), root));
    if (!layer)
        return nullptr;
    root->AddChild(layer);
    layer->SetDisplayName(AName);
    layer->SetTopSurfaceName(ATop);
    if (!ABottom.isEmpty())
        layer->SetBotSurfaceName(ABottom);
    // Set in both cases. Layers with a bottom surface pass 0 here, and the expected sums are
    // computed from their surfaces alone.
    layer->InifiniteBottom = AFixed;
    return layer;
}

// Adds an empty, visible map, so any layer counted on it later was put there by a wizard.
void LayerThemeMap(const QString &AName)
{
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(AName);
    map->SetIsNewObject(true);
    map->SetVisible(true);
}

// The traces: 60 particles of 41 points each from above the terrain down
// through both layers, drifting and wiggling; the planes of the layers and
// the brute-force sum over each trace's segments (whole inside, half at an
// end inside, none for the last segment left at its last point; points at or
// above the redox level are outside).
const char *const LayerThemeTraceScript = R"PY(
import sys, math, sqlite3
def planes():
    clay_top = lambda x, y: 20 - 0.0025 * (x - 1000) + 0.00125 * (y - 1000)
    clay_bottom = lambda x, y: 12 - 0.00125 * (x - 1000)
    till_top = lambda x, y: 5 + 0.00125 * (y - 1000)
    return [(clay_top, clay_bottom), (till_top, lambda x, y: -10.0)]
if sys.argv[1] == 'make':
    db = sqlite3.connect(sys.argv[2])
    db.execute('CREATE TABLE TRACES (N INTEGER PRIMARY KEY, ID VARCHAR(20), X DOUBLE, Y DOUBLE, Z DOUBLE)')
    n = 0
    for k in range(60):
        x0, y0 = 1150 + 27.5 * k, 1200 + 23.25 * ((k * 7) % 60)
        for i in range(41):
            z = 31 - 1.05 * i + 1.7 * math.sin(0.9 * i + k)
            x = x0 + 3.5 * i + 6 * math.cos(0.3 * i * (1 + k % 3))
            y = y0 + 2.25 * i
            db.execute('INSERT INTO TRACES VALUES (?, ?, ?, ?, ?)', (n, 'P%03d' % k, x, y, z))
            n += 1
    db.commit()
    sys.exit(0)
traces, result = sys.argv[2], sys.argv[3]
redox = 25.0
rows = {}
for id_, x, y, z in sqlite3.connect(traces).execute('SELECT ID, X, Y, Z FROM TRACES ORDER BY N'):
    rows.setdefault(id_, []).append((x, y, z))
def inside(p):
    x, y, z = p
    if z >= redox:
        return False
    return any(top(x, y) >= z >= bottom(x, y) for top, bottom in planes())
expected = {}
for id_, pts in rows.items():
    flags = [inside(p) for p in pts]
    t = 0.0
    for k in range(1, len(pts)):
        d = math.dist(pts[k - 1], pts[k])
        if flags[k - 1] and flags[k]:
            t += d
        elif flags[k] and not flags[k - 1]:
            t += d / 2
        elif flags[k - 1] and k < len(pts) - 1:
            t += d / 2
    expected[id_] = (t, pts[0])
got = {r[0]: r[1:] for r in sqlite3.connect(result).execute('SELECT ID, CLAYTHICK, X, Y, Z FROM POINTS')}
worst = 0.0
for id_, (t, p) in expected.items():
    g = got[id_]
    worst = max(worst, abs(g[0] - t), abs(g[1] - p[0]), abs(g[2] - p[1]), abs(g[3] - p[2]))
print(len(got), len(expected), sum(1 for t, p in expected.values() if t > 0), repr(worst))
)PY";

// The boreholes: 150 wells on a 15 x 10 raster, 0 to 3 screens each (one of
// no length), lithology layers; then the expected shares from one plain SQL
// query of SCREEN joined to BOREHOLE against the planes of the sand
// (aquifer) and the clay (aquitard, fixed bottom -20).
const char *const LayerThemeScreenScript = R"PY(
import sys, sqlite3
if sys.argv[1] == 'make':
    db = sqlite3.connect(sys.argv[2])
    db.executescript('''
    CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM REAL, YUTM REAL, ELEVATION REAL,
      PURPOSE VARCHAR(2), DRILENDATE DATETIME);
    CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP REAL, BOTTOM REAL,
      ROCKSYMBOL VARCHAR(10));
    CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT NULL, INTAKENO INTEGER, TOP REAL,
      BOTTOM REAL);
    CREATE TABLE WATLEVEL (BOREHOLENO VARCHAR(20) NOT NULL, INTAKENO INTEGER, TIMEOFMEAS DATETIME, WATLEVMSL REAL,
      SITUATION INTEGER);''')
    for i in range(150):
        no = 'B%04d' % i
        elev = 20 + (i % 5) * 0.5
        db.execute("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, 'V', '2001-05-01 00:00:00')",
                   (no, 1100 + (i % 15) * 120.0, 1100 + (i // 15) * 150.0, elev))
        db.execute("INSERT INTO LITHSAMP VALUES (?, 1, 0, 6, 'ML')", (no,))
        db.execute("INSERT INTO LITHSAMP VALUES (?, 2, 6, 14, 'DS')", (no,))
        db.execute("INSERT INTO LITHSAMP VALUES (?, 3, 14, 40, 'ML')", (no,))
        for k in range(i % 4):
            top = 2 + (i % 7) * 1.5 + k * 6
            bottom = top if (i == 37 and k == 0) else top + 2.5 + (i % 3)
            db.execute('INSERT INTO SCREEN VALUES (?, ?, ?, ?, ?)', (no, k + 1, k + 1, top, bottom))
    db.commit()
    sys.exit(0)
boreholes, result = sys.argv[2], sys.argv[3]
sql = '''
SELECT s.BOREHOLENO, s.SCREENNO, b.XUTM, b.YUTM,
  CASE WHEN s.BOTTOM > s.TOP THEN 100.0 * MAX(0, MIN(b.ELEVATION - s.TOP, 15 + 0.00125 * (b.XUTM - 1000))
    - MAX(b.ELEVATION - s.BOTTOM, 5 - 0.0025 * (b.YUTM - 1000))) / (s.BOTTOM - s.TOP) ELSE 0 END,
  CASE WHEN s.BOTTOM > s.TOP THEN 100.0 * MAX(0, MIN(b.ELEVATION - s.TOP, 5 - 0.0025 * (b.YUTM - 1000))
    - MAX(b.ELEVATION - s.BOTTOM, -20)) / (s.BOTTOM - s.TOP) ELSE 0 END
FROM SCREEN s JOIN BOREHOLE b ON b.BOREHOLENO = s.BOREHOLENO ORDER BY s.BOREHOLENO, s.SCREENNO'''
expected = sqlite3.connect(boreholes).execute(sql).fetchall()
got = {(r[0], r[1]): r[2:] for r in sqlite3.connect(result).execute(
    'SELECT ID, S_SCREENNO, X, X_ORG, AQUIFER, N_AQUIFER, LITH, LAYER_CNT, AQUI_LYR, N_AQUI_LYR FROM SCREEN')}
bh = sqlite3.connect(boreholes)
lith = {}
for no, top, bottom, rock in bh.execute('SELECT BOREHOLENO, TOP, BOTTOM, ROCKSYMBOL FROM LITHSAMP ORDER BY BOREHOLENO, SAMPLENO'):
    lith.setdefault(no, []).append((top, bottom, rock))
tops = {(r[0], r[1]): (r[2], r[3]) for r in bh.execute('SELECT BOREHOLENO, SCREENNO, TOP, BOTTOM FROM SCREEN')}
worst = 0.0
mixed = 0
wrong = 0
for no, screen, x, y, aq, nq in expected:
    g = got[(no, screen)]
    worst = max(worst, abs(g[0] - (x + 10 * (screen - 1))), abs(g[1] - x), abs(g[2] - aq), abs(g[3] - nq))
    mixed += 1 if aq > 0 and nq > 0 else 0
    st, sb = tops[(no, screen)]
    codes = ','.join(c for t, b, c in lith[no] if t < st < b or (t >= st and t < sb))
    want = (codes, (aq > 1e-9) + (nq > 1e-9), 'Sand' if aq > 1e-9 else '', 'Clay' if nq > 1e-9 else '')
    # An empty text is stored as null.
    wrong += 0 if tuple('' if v is None else v for v in g[4:]) == want else 1
print(len(got), len(expected), mixed, repr(worst), wrong)
)PY";

// The lithology 3D grid: 21 x 21 x 13 nodes 100, 100 and 3 apart from
// (1000, 1000, -10); code 7 (clay) where (i + j + k) % 3 == 0, else 8. The
// traces resampled every tenth of the smallest spacing along their segments,
// each point inside when the containing cell's code is a chosen one; the same
// brute-force sum over the resampled points.
const char *const LayerThemeGrid3DScript = R"PY(
import sys, math, sqlite3
traces, result = sys.argv[1], sys.argv[2]
step = 0.3
def code(p):
    x, y, z = p
    if not (1000 <= x <= 3000 and 1000 <= y <= 3000 and -10 <= z <= 26):
        return None
    i, j, k = (min(int((v - lo) / s + 0.5), n - 1) for v, lo, s, n in ((x, 1000, 100, 21), (y, 1000, 100, 21), (z, -10, 3, 13)))
    return 7 if (i + j + k) % 3 == 0 else 8
rows = {}
for id_, x, y, z in sqlite3.connect(traces).execute('SELECT ID, X, Y, Z FROM TRACES ORDER BY N'):
    rows.setdefault(id_, []).append((x, y, z))
worst = 0.0
got = {r[0]: r[1] for r in sqlite3.connect(result).execute('SELECT ID, CLAYTHICK FROM POINTS')}
positive = 0
for id_, pts in rows.items():
    res = []
    for a in range(len(pts)):
        res.append(pts[a])
        if a + 1 == len(pts):
            continue
        p, q = pts[a], pts[a + 1]
        length = math.dist(p, q)
        for k in range(1, math.ceil(length / step)):
            t = k * step / length
            res.append(tuple(p[c] + t * (q[c] - p[c]) for c in range(3)))
    flags = [code(p) == 7 for p in res]
    t = 0.0
    for k in range(1, len(res)):
        d = math.dist(res[k - 1], res[k])
        if flags[k - 1] and flags[k]:
            t += d
        elif flags[k] and not flags[k - 1]:
            t += d / 2
        elif flags[k - 1] and k < len(res) - 1:
            t += d / 2
    positive += 1 if t > 0 else 0
    worst = max(worst, abs(got[id_] - t))
print(len(got), len(rows), positive, repr(worst))
)PY";

using LayerThemeManagers = kvtest::TProgramManagers;

} // namespace

// Fixture for the two wizards of the "Hydro" menu. A test builds a scene in code, registers the
// steps for the next modal dialog, triggers the menu command, and then checks the result database
// with a script that computes the same values on its own. The question for the result file never
// opens a dialog: a handler answers it with saveAs, so a test sets saveAs before it triggers the
// command.
class LayerThemes : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The skip returns from SetUp and the test body does not run, but TearDown still does,
        // with no main window made.
        if (!kvtest::haveProgram(QStringLiteral("python3")))
            GTEST_SKIP() << "python3 is not installed";
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        // Leaves a margin of 100 around the grids from 1000 to 3000. The heights from -50 to 50
        // hold the lowest layer bottom, -20, as well as the result points at 42 above the terrain.
        ProjectSettings()->SceneExtent() = TqmExtent(900, 3100, 900, 3100, -50, 50);
        // A project without a terrain surface (an earlier project may have named one).
        ProjectSettings()->SetTerrainModelName(QString());
        // The handler notes the title first and then, with no saveAs, returns false to decline the
        // question. It captures this, so the earlier handler is kept here and put back in TearDown
        // before the fixture goes away.
        oldFileName = SetFileNameUi([this](TFileNameQuestion &q) {
            fileTitles << q.Title;
            if (saveAs.isEmpty())
                return false;
            q.FileName = saveAs;
            return true;
        });
    }
    void TearDown() override
    {
        SetFileNameUi(oldFileName);
        // The 3D grid test names a terrain. The name is cleared here as well as in SetUp, because
        // a terrain left over would enable the terrain option that the first test expects to be
        // disabled.
        if (TekKalvoraSettings *settings = ProjectSettings())
            settings->SetTerrainModelName(QString());
        // Undone in the reverse order of SetUp: the window goes before the base fixture is torn
        // down.
        main.reset();
        AppFixture::TearDown();
    }
    // Saved, a new project, and opened again.
    void SaveAndReopen(const QString &AName)
    {
        const QString project = tmp.filePath(AName);
        ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join('|').toStdString();
        // The empty project in between drops the saved scene from memory, so what is found after
        // OpenProject was read from the file. Pointers to scene objects taken before this call
        // must not be used after it.
        main->NewProject(false);
        pump();
        ASSERT_TRUE(main->OpenProject(project)) << asked.join('|').toStdString();
        pump();
    }
    std::unique_ptr<TfMain> main;
    TFileNameHandler oldFileName;
    // The file name the next save question gets. Its base name also becomes the name of the result
    // point set: "clay result.sqlite" gives "clay result".
    QString saveAs;
    // Titles of the file questions in the order asked, declined ones included.
    QStringList fileTitles;
};

// The wizard runs over a layer model of surfaces, is led into its refusals on the way, and makes
// points, a surface and a map layer. The thickness is then compared per trace with the script's
// sum, and the same objects are looked up again after a save and reload.
TEST_F(LayerThemes, CumulativeThicknessOfTheTracesEqualsABruteForceSumAndSurvivesReload)
{
    // A local of the test body, so it is destroyed before TearDown resets the main window.
    const LayerThemeManagers managers;
    const QDir dir(tmp.path());
    const QString traces = tmp.filePath(QStringLiteral("traces.sqlite"));
    int code = 0;
    // Writes 60 * 41 = 2460 rows whose N runs on from 0. The check reads them ordered by N, which
    // is what puts the points of a trace back in sequence. The heights start between 29.3 and
    // 32.7, above the clay, and end between -12.7 and -9.3, around the till's bottom.
    QString out = LayerThemePython(QString::fromLatin1(LayerThemeTraceScript), {QStringLiteral("make"), traces}, code);
    ASSERT_EQ(code, 0) << out.toStdString();
    // The layer model: a clay between two surfaces, a till on a fixed bottom, a redox level.
    for (const TLayerThemePlane &p :
         {TLayerThemePlane{"Clay top", 20, -0.25, 0.125}, TLayerThemePlane{"Clay bottom", 12, -0.125, 0},
          TLayerThemePlane{"Till top", 5, 0, 0.125}, TLayerThemePlane{"Redox", 25, 0, 0}})
        LayerThemeSurface(dir, p);
    ASSERT_NE(LayerThemeLayer(QStringLiteral("Clay"), QStringLiteral("Clay top"), QStringLiteral("Clay bottom"), 0),
              nullptr);
    // The two layers do not overlap: the clay's bottom is nowhere below 9.5 and the till's top
    // nowhere above 7.5. A point is thus in one layer at most, and a trace leaves the clay before
    // it enters the till.
    ASSERT_NE(LayerThemeLayer(QStringLiteral("Till"), QStringLiteral("Till top"), QString(), -10), nullptr);
    // The traces as a point set on the database.
    bool existing = true;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(traces, existing);
    ASSERT_NE(source, nullptr);
    // The flag was set to true before the call, so false can only have been written by it: no
    // source for this file was there yet.
    EXPECT_FALSE(existing);
    TekKvDataset *ds =
        TFacadeDatasetFactory().GetDatasetTabular(source, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                                  false, QStringLiteral("ID"), QStringLiteral("TRACES"));
    ASSERT_NE(ds, nullptr);
    // The wizard offers point sets by display name, so "Traces" here must match the text chosen on
    // its points page.
    TekKvXYZPoints *tracePoints = TFacadeObjectFactory().GetXYZPointObject(
        QStringLiteral("Points"), QStringLiteral("Traces"), ds->DatasetName(), true);
    ASSERT_NE(tracePoints, nullptr);
    ASSERT_TRUE(tracePoints->Online());
    LayerThemeMap(QStringLiteral("Map 1"));
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);

    QAction *command = LayerThemeCommand(*main, QStringLiteral("aClayThick"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    const QString grids = tmp.filePath(QStringLiteral("grids"));
    // The surface's grid file is to be written into this directory, which is made beforehand
    // because the wizard just gets its path.
    ASSERT_TRUE(QDir().mkpath(grids));
    saveAs = tmp.filePath(QStringLiteral("clay result.sqlite"));
    answer = TModalResult::mrOk;
    bool seen = false;
    QStringList pageMessages;
    QString description, proposedGrid;
    // The description dates the run in the program's date and time format.
    TFormatSettings dated = ProgramFormatSettings();
    dated.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    dated.LongTimeFormat = QStringLiteral("HH:mm:ss");
    // Held by pointer so that the format can be dropped right after the wizard has run, not at the
    // end of the test. With the format fixed, the date in the description can be parsed below
    // whatever the machine's own settings are.
    auto datedScope = std::make_unique<TScopedFormatSettings>(dated);
    // The steps are registered before the command is triggered, since the trigger opens the modal
    // wizard and they run inside it. They write to the test's locals by reference. Expectations in
    // here would pass unnoticed if the wizard never opened, hence the flag seen, asserted
    // afterwards.
    kvtest::OnNextModal<TfrmCCTWizard>([&](TfrmCCTWizard *w) {
        seen = true;
        TekWizardControl *wz = w->Wizard;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cumulative Layer Thickness Theme"));
        // No terrain in the project, no discrete 3D grid.
        EXPECT_FALSE(w->rbZTerrain->isEnabled());
        EXPECT_FALSE(w->rb3DGrid->isEnabled());
        EXPECT_EQ(w->cbGridUpper->itemText(0), QStringLiteral("(none)"));
        EXPECT_EQ(w->cbGridUpper->findText(QStringLiteral("(none)")), 0);
        // "(none)" and the four surfaces of the model: Clay top, Clay bottom, Till top and Redox.
        EXPECT_EQ(w->cbGridUpper->count(), 5);
        wz->GoNext();
        w->cbPoints->setCurrentText(QStringLiteral("Traces"));
        wz->GoNext();
        const int mode = wz->ActivePage();
        wz->GoNext(); // neither mode chosen: the page stays
        EXPECT_EQ(wz->ActivePage(), mode);
        w->rbLayers->setChecked(true);
        wz->GoNext();
        EXPECT_EQ(wz->Title(wz->ActivePage()), QStringLiteral("Layers"));
        // Marks where the messages of this step start, so earlier questions are not counted among
        // the page's refusals.
        const int before = int(asked.size());
        // No layer is selected yet, so this brings a message and the page stays. The same call
        // after AddSelected moves on.
        wz->GoNext();
        pageMessages << asked.mid(before);
        w->SelectFrame->AddSelected({QStringLiteral("Clay"), QStringLiteral("Till")});
        wz->GoNext();
        w->cbGridUpper->setCurrentText(QStringLiteral("Redox"));
        wz->GoNext();
        w->PointFrame->SetObjectName(QStringLiteral("Clay thickness"));
        wz->GoNext();
        // Read right after the page opens and before anything is typed there: the proposal is the
        // point name given on the page before with "_S" added.
        proposedGrid = w->GridFrame->ObjectName();
        // The surface's fields and their labels follow "Interpolate Resulting Points to Surface".
        for (bool on : {true, false, true}) {
            w->chSurface->setChecked(on);
            for (const char *name : {"lRadius", "seRadius", "lCellSize", "seCellSize", "GridFrame", "lGridFileName",
                                     "eGridDirectory", "lMap", "cbMap"}) {
                auto *wdg = w->findChild<QWidget *>(QString::fromLatin1(name));
                // The widgets are found by object name, so renaming one in the form ends the steps
                // here with its name in the message. The assertion returns from the steps, not
                // from the test.
                ASSERT_NE(wdg, nullptr) << name;
                EXPECT_EQ(wdg->isEnabled(), on) << name << " " << on;
            }
        }
        // The offset and its label follow "Use Z Coordinate from Terrain" (off: no terrain).
        EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("lOffset"))->isEnabled());
        EXPECT_FALSE(w->seOffset->isEnabled());
        w->chSurface->setChecked(true);
        w->eGridDirectory->setText(grids);
        w->cbMap->setCurrentText(QStringLiteral("Map 1"));
        w->seCellSize->setValue(50);
        wz->GoNext();
        // Taken before Finish, while the wizard still exists. The result's remark must later equal
        // this text, before and after the reload.
        description = w->reFinish->toPlainText();
        // Finish leads to the question for the result database, which the fixture's handler
        // answers with saveAs.
        wz->FinishButton()->click();
    });
    command->trigger();
    pump();
    datedScope.reset();
    ASSERT_TRUE(seen);
    EXPECT_EQ(pageMessages, QStringList{QStringLiteral("Please select at least one item.")});
    EXPECT_EQ(proposedGrid, QStringLiteral("Clay thickness_S"));
    EXPECT_TRUE(description.contains(QStringLiteral(
        " Cumulative thickness from points: Traces | Layers: Clay, Till | Upper grid constraint: Redox | ")))
        << description.toStdString();
    // Section 0 is all the text before the separator, so just the date and time remain. Parsing
    // fails if anything else stands in front of the sentence.
    const QString dateText = description.section(QStringLiteral(" Cumulative thickness from "), 0, 0);
    EXPECT_TRUE(QDateTime::fromString(dateText, QStringLiteral("dd.MM.yyyy HH:mm:ss")).isValid())
        << dateText.toStdString();
    EXPECT_TRUE(fileTitles.contains(QStringLiteral("Save Result Database")));

    // The result point set is named after the saved database and coloured by the thickness.
    auto *result = LayerThemeObject<TekKvXYZPoints>(QStringLiteral("clay result"));
    ASSERT_NE(result, nullptr) << asked.join('|').toStdString();
    EXPECT_EQ(result->PointColorField, QStringLiteral("CLAYTHICK"));
    EXPECT_EQ(result->Remark(), description);
    // One result point per trace, not one per trace point. The script also checks that it sits at
    // the trace's first point.
    EXPECT_EQ(result->PointCount(), 60);
    // The check prints the result rows, the expected rows, the traces with a thickness above zero
    // and the largest deviation. With segments of length 2 and points outside, inside, inside,
    // outside the sum is 1 + 2 + 1 = 4. If the trace ends at that last point, the leaving segment
    // gives nothing and the sum is 3. A trace without a result row makes the script fail.
    out = LayerThemePython(QString::fromLatin1(LayerThemeTraceScript), {QStringLiteral("check"), traces, saveAs}, code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList f = out.split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 4) << out.toStdString();
    EXPECT_EQ(f[0], QStringLiteral("60"));
    EXPECT_EQ(f[1], QStringLiteral("60"));
    // Without this bound the comparison could pass on zeros alone.
    EXPECT_GT(f[2].toInt(), 40) << "most traces cross a layer";
    EXPECT_LT(f[3].toDouble(), 1e-6) << out.toStdString();
    // The temporary files are gone; the surface is made, hidden and on the map.
    const QString temp = KalvoraGlobal()->TempDirTemp();
    // Both working files of the run must be gone from the program's temporary directory, while the
    // grid file in the chosen directory stays because the surface reads from it.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("TmpClayThick.csv"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("TmpClayThick.sqlite"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(grids).filePath(QStringLiteral("Clay thickness_S.grd"))));
    auto *surface = LayerThemeObject<TekKvSurface>(QStringLiteral("Clay thickness_S"));
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(surface->Visible());
    // The map layer carries the name of the grid file with its extension, unlike the surface,
    // which is named without it.
    EXPECT_EQ(LayerThemeMapLayers(QStringLiteral("Map 1"), QStringLiteral("Clay thickness_S.grd")), 1);

    // Again into the same database file: the dialog refuses an existing file.
    SaveAndReopen(QStringLiteral("thickness.kvmod"));
    // Looked up again, since the reload replaced the scene.
    result = LayerThemeObject<TekKvXYZPoints>(QStringLiteral("clay result"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->PointCount(), 60);
    EXPECT_EQ(result->PointColorField, QStringLiteral("CLAYTHICK"));
    EXPECT_EQ(result->Remark(), description);
    ASSERT_NE(LayerThemeObject<TekKvSurface>(QStringLiteral("Clay thickness_S")), nullptr);
    EXPECT_EQ(LayerThemeMapLayers(QStringLiteral("Map 1"), QStringLiteral("Clay thickness_S.grd")), 1);
}

// The same traces, but the inside of a layer is now decided by the code of a 3D grid cell. The
// results are also placed on the terrain instead of at the trace's first point, so position and
// thickness are checked separately.
TEST_F(LayerThemes, CumulativeThicknessThroughTheLithologiesOfA3DGridEqualsABruteForceSum)
{
    const LayerThemeManagers managers;
    const QString traces = tmp.filePath(QStringLiteral("traces.sqlite"));
    int code = 0;
    QString out = LayerThemePython(QString::fromLatin1(LayerThemeTraceScript), {QStringLiteral("make"), traces}, code);
    ASSERT_EQ(code, 0) << out.toStdString();
    bool existing = true;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(traces, existing);
    ASSERT_NE(source, nullptr);
    TekKvDataset *ds =
        TFacadeDatasetFactory().GetDatasetTabular(source, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                                  false, QStringLiteral("ID"), QStringLiteral("TRACES"));
    ASSERT_NE(ds, nullptr);
    ASSERT_NE(TFacadeObjectFactory().GetXYZPointObject(QStringLiteral("Points"), QStringLiteral("Traces"),
                                                       ds->DatasetName(), true),
              nullptr);
    // The discrete lithology grid with its symbols.
    TGrid g(TGridValueType::gvtByte);
    // The heights run from -10 to 26 in 12 steps of 3. This is the smallest spacing, and a tenth
    // of it is the step of 0.3 in the script; another node count here would need another step
    // there.
    g.InitGrid(1000, 1000, -10, 3000, 3000, 26, 21, 21, 13, TGridValueType::gvtByte);
    for (int k = 0; k < 13; ++k)
        for (int j = 0; j < 21; ++j)
            for (int i = 0; i < 21; ++i)
                g.SetValue(i, j, k, (i + j + k) % 3 == 0 ? 7 : 8);
    g.UpdateValueProperties();
    const QString file = tmp.filePath(QStringLiteral("lithology.grd3"));
    g.SaveGRD3Binary(file);
    TekKvSource *gridSource = TFacadeSourceFactory().GetLocalDataSource(file, existing);
    ASSERT_NE(gridSource, nullptr);
    TekKvDataset *gridDataset = TFacadeDatasetFactory().GetDataset3DGrid(QStringLiteral("Lithology"), gridSource);
    ASSERT_NE(gridDataset, nullptr);
    TqmSymbols symbols;
    // The wizard lists a symbol as its code and its name in capitals, so this one is picked as
    // "7_KVCLAY" below.
    symbols.AddNew(7, QStringLiteral("kvclay"), QStringLiteral("clay"), 0);
    symbols.AddNew(8, QStringLiteral("kvsand"), QStringLiteral("sand"), 0);
    TekKvGrid3D *grid = TFacadeObjectFactory().Add3DGridObject(
        QString(), QStringLiteral("Lithology"), gridDataset->DatasetName(), QString(), &symbols, nullptr, true);
    // The wizard offers the 3D grid mode for a discrete grid, so the rest of the test depends on
    // this.
    ASSERT_TRUE(grid && grid->Discrete()) << asked.join('|').toStdString();
    // The results go on the project's terrain, 2 above it.
    LayerThemeSurface(QDir(tmp.path()), TLayerThemePlane{"Terrain", 40, 0, 0});
    // Naming the terrain is what makes the wizard's terrain option available here; in the test
    // without a terrain it is disabled.
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Terrain"));
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);

    saveAs = tmp.filePath(QStringLiteral("clay grid.sqlite"));
    answer = TModalResult::mrOk;
    QStringList items;
    QString title, description;
    bool seen = false;
    kvtest::OnNextModal<TfrmCCTWizard>([&](TfrmCCTWizard *w) {
        seen = true;
        TekWizardControl *wz = w->Wizard;
        EXPECT_TRUE(w->rb3DGrid->isEnabled());
        wz->GoNext();
        w->cbPoints->setCurrentText(QStringLiteral("Traces"));
        EXPECT_TRUE(w->rbZTerrain->isEnabled());
        EXPECT_FALSE(w->seOffset->isEnabled());
        // The offset field is disabled until the terrain option is chosen, so the order matters:
        // first the option, then the value.
        w->rbZTerrain->setChecked(true);
        EXPECT_TRUE(w->seOffset->isEnabled());
        w->seOffset->setValue(2);
        wz->GoNext();
        w->rb3DGrid->setChecked(true);
        EXPECT_TRUE(w->cb3DGrid->isEnabled());
        w->cb3DGrid->setCurrentText(QStringLiteral("Lithology"));
        wz->GoNext();
        title = wz->Title(wz->ActivePage());
        for (int i = 0; i < w->SelectFrame->lbInput->count(); ++i)
            items << w->SelectFrame->lbInput->item(i)->text();
        w->SelectFrame->AddSelected({QStringLiteral("7_KVCLAY")});
        wz->GoNext();
        // Leaves the page of the upper grid constraint without a choice. The script for this test
        // likewise applies no upper level.
        wz->GoNext();
        w->PointFrame->SetObjectName(QStringLiteral("Clay from grid"));
        wz->GoNext();
        // The surface page is passed as it stands; this test checks the points alone.
        wz->GoNext();
        description = w->reFinish->toPlainText();
        wz->FinishButton()->click();
    });
    LayerThemeCommand(*main, QStringLiteral("aClayThick"))->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("Lithologies"));
    EXPECT_EQ(items, (QStringList{QStringLiteral("7_KVCLAY"), QStringLiteral("8_KVSAND")}));
    EXPECT_TRUE(description.contains(
        QStringLiteral("3D Grid: Lithology using Lithologies: 7_KVCLAY | Z from Terrain with offset 2 | ")))
        << description.toStdString();
    ASSERT_NE(LayerThemeObject<TekKvXYZPoints>(QStringLiteral("clay grid")), nullptr) << asked.join('|').toStdString();
    // This script has no "make" mode, so the two files are its first arguments. It resamples as
    // the theme is expected to: a segment of length 1 gets extra points at 0.3, 0.6 and 0.9. The
    // cell of a point is that of the nearest node, so x = 1149 belongs to node 1 and x = 1150 to
    // node 2. Points above 26 or below -10 have no cell and count as outside.
    out = LayerThemePython(QString::fromLatin1(LayerThemeGrid3DScript), {traces, saveAs}, code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList f = out.split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 4) << out.toStdString();
    EXPECT_EQ(f[0], QStringLiteral("60"));
    EXPECT_GT(f[2].toInt(), 40);
    EXPECT_LT(f[3].toDouble(), 1e-6) << out.toStdString();
    // Every result point sits on the terrain plus the offset; the thickness is measured along the trace.
    out = LayerThemePython(QStringLiteral("import sys, sqlite3\n"
                                          "print(*sqlite3.connect(sys.argv[1]).execute("
                                          "'SELECT MIN(Z), MAX(Z) FROM POINTS').fetchone())\n"),
                           {saveAs}, code);
    // The terrain is flat at 40 and the offset is 2. Equal minimum and maximum show that no point
    // kept the height of its trace.
    EXPECT_EQ(out, QStringLiteral("42.0 42.0"));
}

// Two runs of the screen wizard on the same wells. The first covers all wells, spreads the screens
// and adds a map layer; the second is limited to a region, without spreading and without a layer.
// The second also shows which settings the wizard keeps from the first.
TEST_F(LayerThemes, ScreenSharesEqualAPlainSqlQueryOfTheBoreholesAndSurviveReload)
{
    const LayerThemeManagers managers;
    const QDir dir(tmp.path());
    const QString boreholes = tmp.filePath(QStringLiteral("boreholes.sqlite"));
    int code = 0;
    QString out =
        LayerThemePython(QString::fromLatin1(LayerThemeScreenScript), {QStringLiteral("make"), boreholes}, code);
    ASSERT_EQ(code, 0) << out.toStdString();
    for (const TLayerThemePlane &p :
         {TLayerThemePlane{"Sand top", 15, 0.125, 0}, TLayerThemePlane{"Sand bottom", 5, 0, -0.25}})
        LayerThemeSurface(dir, p);
    ASSERT_NE(LayerThemeLayer(QStringLiteral("Sand"), QStringLiteral("Sand top"), QStringLiteral("Sand bottom"), 0),
              nullptr);
    // The clay's top is the sand's bottom surface, so the layers touch without a gap and a screen
    // across that surface has a share in both.
    ASSERT_NE(LayerThemeLayer(QStringLiteral("Clay"), QStringLiteral("Sand bottom"), QString(), -20), nullptr);
    // The wells of the borehole database.
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    TekKvSource *source = sm->AddNewSource(TekKvSourceType::stAccess);
    ASSERT_NE(source, nullptr);
    source->SetSourceName(QStringLiteral("Boreholes"));
    source->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
    source->SetSource(boreholes);
    TekKvDataset *ds = KalvoraDatasetManager()->AddNewDataset(TekKvDatasetType::dstWells);
    ASSERT_NE(ds, nullptr);
    ds->SetDatasetName(QStringLiteral("Wells"));
    ds->SetSourceName(QStringLiteral("Boreholes"));
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    auto *wells = dynamic_cast<TekKvWells *>(CreateKvObjectByClassName(QStringLiteral("TekKvWells"), root));
    ASSERT_NE(wells, nullptr);
    root->AddChild(wells);
    wells->SetDisplayName(QStringLiteral("Wells"));
    wells->SetDatasetName(QStringLiteral("Wells"));
    // The links run by name: the wells name the dataset, the dataset names the source. They are
    // set before the wells go online and load.
    wells->UpdateOnline();
    wells->RefreshData();
    // One stack per borehole, including those without screens (each fourth well, starting with the
    // first).
    ASSERT_EQ(wells->StackCount(), 150) << asked.join('|').toStdString();
    LayerThemeMap(QStringLiteral("Map 1"));
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);

    QAction *command = LayerThemeCommand(*main, QStringLiteral("aScreen"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    saveAs = tmp.filePath(QStringLiteral("screens.sqlite"));
    answer = TModalResult::mrOk;
    bool seen = false;
    QStringList pageMessages;
    bool firstUse = false;
    QStringList backAgain;
    kvtest::OnNextModal<TfrmScreenWizard>([&](TfrmScreenWizard *w) {
        seen = true;
        TekWizardControl *wz = w->Wizard;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Screen Theme Wizard"));
        // The settings before any run has been remembered: spreading northwards by 25, the map
        // preset and no region. The first run changes two of them, and the second run expects the
        // changed values.
        firstUse = w->chkOffset->isChecked() && w->rbNorthing->isChecked() && w->seOffsetValue->value() == 25
                   && w->chkAddtoMap->isChecked() && w->cbMaps->currentText() == QStringLiteral("Map 1")
                   && w->cbRegions->currentText() == QStringLiteral("(None)");
        wz->GoNext();
        w->cbWells->setCurrentText(QStringLiteral("Wells"));
        wz->GoNext();
        int before = int(asked.size());
        wz->GoNext(); // no layer chosen
        // The first layer starts selected, so without this the button would move it instead of
        // asking for a selection.
        w->lstInput->clearSelection();
        w->btnAddAqi->click(); // nothing selected
        pageMessages << asked.mid(before);
        // Clears the list first, so that just the named layer is moved by the next button.
        auto pick = [](QListWidget *AList, const QString &AName) {
            AList->clearSelection();
            for (QListWidgetItem *i : AList->findItems(AName, Qt::MatchExactly))
                i->setSelected(true);
        };
        // Into the aquifers and back: the layer goes to the end of the available list.
        pick(w->lstInput, QStringLiteral("Sand"));
        w->btnAddAqi->click();
        pick(w->lstAqifers, QStringLiteral("Sand"));
        w->btnDelAqi->click();
        for (int i = 0; i < w->lstInput->count(); ++i)
            backAgain << w->lstInput->item(i)->text();
        pick(w->lstInput, QStringLiteral("Sand"));
        w->btnAddAqi->click();
        pick(w->lstInput, QStringLiteral("Clay"));
        w->btnAddNonAqi->click();
        wz->GoNext();
        // The name cannot be typed here; the point set is named after the saved database.
        EXPECT_FALSE(w->PointFrame->eName->isEnabled());
        w->rbEasting->setChecked(true);
        // With 10 to the east, screen n is moved by 10 * (n - 1): the three screens of the well at
        // 1460 are placed at 1460, 1470 and 1480. The unmoved coordinate is kept in X_ORG, and the
        // script checks both.
        w->seOffsetValue->setValue(10);
        wz->GoNext();
        wz->FinishButton()->click();
    });
    command->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(firstUse);
    EXPECT_EQ(pageMessages, (QStringList{QStringLiteral("Please add at least one aqifer or non aqifer layer."),
                                         QStringLiteral("Please select a layer")}));
    // For an empty list the index is -1, for which value() gives an empty string, so the check
    // fails instead of reading out of range.
    EXPECT_EQ(backAgain.value(backAgain.size() - 1), QStringLiteral("Sand"));

    auto *result = LayerThemeObject<TekKvXYZPoints>(QStringLiteral("screens"));
    ASSERT_NE(result, nullptr) << asked.join('|').toStdString();
    EXPECT_EQ(result->PointColorField, QStringLiteral("AQUIFER"));
    EXPECT_EQ(result->Remark(),
              QStringLiteral("Wells: Wells | Region:  |  Aquifers: Sand | Aquitards: Clay | Offset Easting: 10"));
    // Shares are percent of the screen's length. Well B0001 at (1220, 1100) has its ground at 20.5
    // and a screen from 3.5 to 7 below it, thus from level 17 down to 13.5. The sand's top there
    // is 15.275, so its share is 100 * 1.775 / 3.5, about 50.7. The one screen of no length has a
    // share of 0 in both.
    out = LayerThemePython(QString::fromLatin1(LayerThemeScreenScript), {QStringLiteral("check"), boreholes, saveAs},
                           code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList f = out.split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 5) << out.toStdString();
    EXPECT_EQ(f[0], f[1]);
    // The last field counts screens whose texts or layer count differ. The lithologies are those
    // at the screen's top or starting within it: a screen from 3.5 to 7 gives "ML,DS", as the
    // change from ML to DS is at 6.
    EXPECT_EQ(f[4], QStringLiteral("0")) << "screens whose lithologies, layer count or dominant layers differ";
    // Well i has i % 4 screens, which makes 223 for the 150 wells.
    EXPECT_GT(f[0].toInt(), 200);
    EXPECT_GT(f[2].toInt(), 10) << "screens across the sand and the clay";
    EXPECT_LT(f[3].toDouble(), 1e-4) << out.toStdString();
    EXPECT_EQ(result->PointCount(), f[0].toInt());
    EXPECT_EQ(LayerThemeMapLayers(QStringLiteral("Map 1"), QString()), 1);
    // The pie charts of the screens: aquitard and aquifer shares with their legend.
    for (TekKvMap *m : TekKalvoraManager::GetKvObjectsOf<TekKvMap>())
        if (m->DisplayName() == QLatin1String("Map 1") && m->Layers()->Count() > 0) {
            TkvGisLayer *gis = m->Layers()->Items(0)->GISLayer();
            ASSERT_NE(gis, nullptr);
            // Fields and legend texts belong together by position: the aquitard share with
            // "NonAquifer", then the aquifer share with "Aquifer". A change of order in one needs
            // the same in the other.
            EXPECT_EQ(gis->Params.ChartRender, QStringLiteral("::N_AQUIFER:AQUIFER"));
            EXPECT_EQ(gis->Params.ChartLegend, QStringLiteral("::NonAquifer:Aquifer"));
        }

    // Again from the menu, limited to a region over the western wells: the
    // wizard remembers the spreading, only the wells inside give rows.
    TqmCoords west;
    // A rectangle with its east side at 1650. The wells stand 120 apart from 1100, so the columns
    // up to 1580 are inside and the next, at 1700, is outside; no well lies on the border.
    for (const auto &[e, n] :
         {std::pair{1000.0, 1000.0}, std::pair{1650.0, 1000.0}, std::pair{1650.0, 3000.0}, std::pair{1000.0, 3000.0}})
        west.AddNew(e, n, 0);
    ASSERT_NE(CreateRegion(QStringLiteral("West"), west, false, 0, -100), nullptr);
    main->KalvoraManager()->RefreshTree();
    // A new name, or the handler would give the file of the first run again.
    saveAs = tmp.filePath(QStringLiteral("screens west.sqlite"));
    bool remembered = false;
    kvtest::OnNextModal<TfrmScreenWizard>([&](TfrmScreenWizard *w) {
        remembered = w->chkOffset->isChecked() && w->rbEasting->isChecked() && w->seOffsetValue->value() == 10;
        TekWizardControl *wz = w->Wizard;
        wz->GoNext();
        w->cbRegions->setCurrentText(QStringLiteral("West"));
        wz->GoNext();
        w->lstInput->clearSelection(); // the first layer starts selected
        for (QListWidgetItem *i : w->lstInput->findItems(QStringLiteral("Sand"), Qt::MatchExactly))
            i->setSelected(true);
        w->btnAddAqi->click();
        wz->GoNext();
        w->chkOffset->setChecked(false);
        wz->GoNext();
        // Switched off so that the map must still have exactly one layer afterwards, the one from
        // the first run.
        w->chkAddtoMap->setChecked(false);
        wz->FinishButton()->click();
    });
    command->trigger();
    pump();
    // Starts as false and is set inside the steps, so this also shows that the wizard opened a
    // second time.
    EXPECT_TRUE(remembered);
    auto *western = LayerThemeObject<TekKvXYZPoints>(QStringLiteral("screens west"));
    ASSERT_NE(western, nullptr) << asked.join('|').toStdString();
    // No aquitard was chosen, so the text ends with the heading and its blank. Without spreading
    // there is no offset part either.
    EXPECT_EQ(western->Remark().toStdString(), "Wells: Wells | Region: West |  Aquifers: Sand | Aquitards: ");
    out = LayerThemePython(QStringLiteral("import sys, sqlite3\n"
                                          "a = sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM SCREEN s "
                                          "JOIN BOREHOLE b ON b.BOREHOLENO = s.BOREHOLENO WHERE b.XUTM < 1650')"
                                          ".fetchone()[0]\n"
                                          "r = sqlite3.connect(sys.argv[2]).execute('SELECT COUNT(*), MAX(X_ORG), "
                                          "SUM(X <> X_ORG) FROM SCREEN').fetchone()\n"
                                          "print(a, *r)\n"),
                           {boreholes, saveAs}, code);
    const QStringList w = out.split(QLatin1Char(' '));
    ASSERT_EQ(w.size(), 4) << out.toStdString();
    // The expected count comes from the plain condition XUTM < 1650, which matches the region
    // because all wells lie within its north and south sides. The five western columns hold 50
    // wells with 75 screens.
    EXPECT_EQ(w[0], w[1]) << "the rows of the wells inside the region";
    EXPECT_GT(w[0].toInt(), 50);
    EXPECT_LT(w[2].toDouble(), 1650);
    // Counts the rows where the placed X differs from the well's own X_ORG.
    EXPECT_EQ(w[3], QStringLiteral("0")) << "no spreading";
    EXPECT_EQ(western->PointCount(), w[0].toInt());
    EXPECT_EQ(LayerThemeMapLayers(QStringLiteral("Map 1"), QString()), 1) << "no map layer asked for";

    SaveAndReopen(QStringLiteral("screens.kvmod"));
    result = LayerThemeObject<TekKvXYZPoints>(QStringLiteral("screens"));
    ASSERT_NE(result, nullptr);
    // Compared with the count from the first check, so the first result is unchanged both by the
    // second run and by the reload.
    EXPECT_EQ(result->PointCount(), f[0].toInt());
    EXPECT_EQ(result->PointColorField, QStringLiteral("AQUIFER"));
    // Still the single layer of the first run: the reload neither loses nor doubles it.
    EXPECT_EQ(LayerThemeMapLayers(QStringLiteral("Map 1"), QString()), 1);
}
