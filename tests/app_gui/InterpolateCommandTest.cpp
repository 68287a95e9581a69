// "Interpolate...": enabled for one selected point set, it opens the
// interpolation wizard on that set's settings; other objects leave it off.
#include "AppFixture.h"

#include "../Kalvora3DObjects/points/XYZPointsTestSupport.h"
#include "kvClassRegistry.h"
#include "kvInterpolation.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvModalSteps.h"
#include "kvProgramManagers.h"
#include "kvXYZPoints.h"
#include "kvDatasetsInProgram.h"
#include "kvGridGeometryFrame.h"
#include "kvInterpolationWizard.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvGSLibPrograms.h"
#include "kvGrid3D.h"
#include "kvKalvoraManager.h"
#include "kvSource.h"
#include "kvVariogramEditor.h"
#include "kvWelcome.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include "TestUtils.h"
#include "kvFileDialogSteps.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

namespace {

TekKvObject *ChildNamed(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

class InterpolateCommand : public AppFixture
{
};

// The wizard's pages from where it stands to the destination, a new grid
// AFile with object and dataset AName, and on to Finish.
void InterpFinishAsNew(TfKalvoraInterpolationWizard *AWizard, const QString &AFile, const QString &AName)
{
    while (AWizard->CurrentPage() < TfKalvoraInterpolationWizard::pgDestination)
        ASSERT_TRUE(AWizard->Next()) << "stuck on page " << AWizard->CurrentPage();
    AWizard->rbNew->click();
    AWizard->eFileName->setText(AFile);
    AWizard->eObjectName->setText(AName);
    AWizard->eDatasetName->setText(AName);
    while (AWizard->CurrentPage() < TfKalvoraInterpolationWizard::pgFinish)
        ASSERT_TRUE(AWizard->Next()) << "stuck on page " << AWizard->CurrentPage();
    AWizard->Finish();
}

QAction *InterpFileMenuCommand(QMainWindow &AWindow, const QString &ACaption)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("File") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == ACaption)
                    return a;
    return nullptr;
}

// The program's source and dataset managers.
using InterpolateManagers = kvtest::TProgramManagers;

// A point set of the group "Points" selected in the object manager, so that
// "Interpolate..." works on it.
TekKvXYZPoints *SelectedPointSet(TfMain &AMain, const QString &AName,
                                 const std::vector<std::tuple<double, double, double>> &APoints)
{
    TekKvObject *group = ChildNamed(AMain.Kalvora()->KvRootObject(), QStringLiteral("Points"));
    if (!group)
        return nullptr;
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), group));
    if (!set)
        return nullptr;
    group->AddChild(set);
    set->SetSilentDisplayName(AName);
    std::vector<TekXYZPoint> points;
    for (const auto &[x, y, z] : APoints) {
        TekXYZPoint p = set->CreatePoint();
        p.IDStr = QStringLiteral("P%1").arg(points.size());
        p.Easting = x;
        p.Northing = y;
        p.Elevation = z;
        p.OrigElevation = float(z);
        p.ValueScaleX = p.ValueScaleY = p.ValueScaleZ = 1;
        points.push_back(p);
    }
    set->SetPoints(std::move(points));
    AMain.KalvoraManager()->RefreshTree();
    TekKalvoraManagerTree *tree = AMain.KalvoraManager();
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(set));
    AMain.EnableDisable(false);
    return set;
}

} // namespace

TEST_F(InterpolateCommand, OpensTheWizardOnTheSelectedPointSet)
{
    TfMain main;
    main.LoadTimerTimer();
    pump();
    TekKvObject *objects = main.Kalvora()->KvRootObject();
    TekKvObject *group = ChildNamed(objects, QStringLiteral("Points"));
    ASSERT_NE(group, nullptr);
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), group));
    ASSERT_NE(set, nullptr);
    group->AddChild(set);
    set->SetSilentDisplayName(QStringLiteral("Picks"));
    xyztest::SetPoints(*set, {{100, 200, 5}, {150, 260, 7}});
    main.KalvoraManager()->RefreshTree();
    QAction *interpolate = main.Action(QStringLiteral("aManagerInterpolate"));
    ASSERT_NE(interpolate, nullptr);
    TekKalvoraManagerTree *tree = main.KalvoraManager();

    // A group is no source.
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(group));
    main.EnableDisable(false);
    EXPECT_FALSE(interpolate->isEnabled());

    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(set));
    main.EnableDisable(false);
    ASSERT_TRUE(interpolate->isEnabled());
    EXPECT_TRUE(main.UnavailableReason(QStringLiteral("aManagerInterpolate")).isEmpty());

    TekKvObject *source = nullptr;
    int points = -1;
    SetInterpolationWizard([&](TekKalvoraInterpolation &ASettings, bool) {
        source = ASettings.SourceObject;
        QString info;
        if (ASettings.UpdateCoords(false, info))
            points = ASettings.Coords()->Count();
        return 0;
    });
    interpolate->trigger();
    pump();
    EXPECT_EQ(source, set);
    EXPECT_EQ(points, 2);
    SetInterpolationWizard(nullptr);
}

// A newcomer's first interpolation: 480 levels about 1.4 km apart over some
// 30 km, "Interpolate..." and the wizard's pages as they come. The job starts
// from the points (not the whole scene at 50 m with a 500 m search): the
// grid over their extent, 250 m apart, a search of 5 km, and Finish gives a
// grid with a value at every node. A job that was run offers what it ran with.
TEST_F(InterpolateCommand, ANewJobStartsFromThePointsItInterpolates)
{
    const InterpolateManagers managers;
    TfMain main;
    main.LoadTimerTimer();
    pump();
    std::vector<std::tuple<double, double, double>> levels;
    std::mt19937 gen(92);
    std::uniform_real_distribution<double> jitter(-300, 300);
    const double x0 = 552000, y0 = 6195000;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 24; ++col) {
            const double x = x0 + col * 1400 + jitter(gen), y = y0 + row * 1400 + jitter(gen);
            levels.emplace_back(x, y, 20 + 10 * std::sin(x / 4000.0) + 5 * std::cos(y / 3000.0));
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    TekKvXYZPoints *set = SelectedPointSet(main, QStringLiteral("Levels"), levels);
    ASSERT_NE(set, nullptr);
    QAction *interpolate = main.Action(QStringLiteral("aManagerInterpolate"));
    ASSERT_TRUE(interpolate->isEnabled()) << interpolate->toolTip().toStdString();

    struct Offered
    {
        double RadX = 0, RadY = 0, SpacingX = 0, SpacingY = 0;
        TqmExtent Extent;
        int NodesX = 0, NodesY = 0;
    };
    // The wizard up to its Search and Grid Geometry pages (what it offers
    // there), then, with AFile, on to Finish with what ATyped types first.
    auto run = [&](const QString &AFile, const std::function<void(TfKalvoraInterpolationWizard *)> &ATyped) {
        Offered o;
        kvtest::OnNextModal<TfKalvoraInterpolationWizard>([&](TfKalvoraInterpolationWizard *w) {
            w->rb2DIDW->click();
            while (w->CurrentPage() < TfKalvoraInterpolationWizard::pgGeometry)
                ASSERT_TRUE(w->Next()) << "stuck on page " << w->CurrentPage();
            o.RadX = w->seRadX->value();
            o.RadY = w->seRadY->value();
            o.SpacingX = w->frGeometry->GetSpacingX();
            o.SpacingY = w->frGeometry->GetSpacingY();
            o.Extent = w->frGeometry->CurrentExtent();
            o.NodesX = w->frGeometry->GetNodesX();
            o.NodesY = w->frGeometry->GetNodesY();
            if (AFile.isEmpty()) {
                static_cast<QDialog *>(w)->reject();
                return;
            }
            if (ATyped)
                ATyped(w);
            ASSERT_TRUE(w->Next());
            w->rbNew->click();
            w->eFileName->setText(AFile);
            w->eObjectName->setText(QFileInfo(AFile).baseName());
            w->eDatasetName->setText(QFileInfo(AFile).baseName());
            while (w->CurrentPage() < TfKalvoraInterpolationWizard::pgFinish)
                ASSERT_TRUE(w->Next()) << "stuck on page " << w->CurrentPage();
            w->Finish();
        });
        answer = TModalResult::mrYes;
        interpolate->trigger();
        pump();
        return o;
    };

    // A new job: fitted to the points.
    const QString file = tmp.filePath(QStringLiteral("levels.grd"));
    const Offered first = run(file, {});
    EXPECT_DOUBLE_EQ(first.RadX, 5000);
    EXPECT_DOUBLE_EQ(first.RadY, 5000);
    EXPECT_DOUBLE_EQ(first.SpacingX, 250);
    EXPECT_DOUBLE_EQ(first.SpacingY, 250);
    EXPECT_DOUBLE_EQ(first.Extent.MinX(), std::floor(minX / 250) * 250);
    EXPECT_DOUBLE_EQ(first.Extent.MaxX(), std::ceil(maxX / 250) * 250);
    EXPECT_DOUBLE_EQ(first.Extent.MinY(), std::floor(minY / 250) * 250);
    EXPECT_DOUBLE_EQ(first.Extent.MaxY(), std::ceil(maxY / 250) * 250);
    EXPECT_EQ(first.NodesX, int(std::lround(first.Extent.Width() / 250)) + 1);
    ASSERT_TRUE(QFileInfo::exists(file)) << asked.join(u'|').toStdString();
    // The grid as GDAL reads it: that size and spacing, a value at every node.
    QString info;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-stats"), file}, &info), 0)
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Size is %1, %2").arg(first.NodesX).arg(first.NodesY)))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Pixel Size = (250.000000000000000,-250.000000000000000)")))
        << info.toStdString();
    const TGrid grid(file);
    qint64 valued = 0;
    for (int j = 0; j < grid.NumNodesY(); ++j)
        for (int i = 0; i < grid.NumNodesX(); ++i)
            valued += !grid.IsBlankValue(grid.GetValue(i, j, 0));
    EXPECT_EQ(valued, qint64(grid.NumNodesX()) * grid.NumNodesY()) << "nodes without a value";

    // The job run once, then with a spacing and search of the user's own:
    // each later wizard offers what the job last ran with.
    const Offered again = run(tmp.filePath(QStringLiteral("levels500.grd")), [](TfKalvoraInterpolationWizard *w) {
        w->frGeometry->eSpacingX->setValue(500);
        w->seRadX->setValue(3000);
        w->seRadY->setValue(3000);
    });
    EXPECT_DOUBLE_EQ(again.SpacingX, 250);
    EXPECT_DOUBLE_EQ(again.RadX, 5000);
    const Offered third = run(QString(), {});
    EXPECT_DOUBLE_EQ(third.SpacingX, 500);
    EXPECT_DOUBLE_EQ(third.SpacingY, 500);
    EXPECT_DOUBLE_EQ(third.RadX, 3000);
}

// The grid geometry page counts the nodes of a width that is a whole number
// of spacings as that number plus one, also where the floating point leaves
// the width a hair short (29,500 m at 250 m: 119 nodes); a width short of
// the next node by more keeps the truncated count.
TEST_F(InterpolateCommand, TheGridGeometryPageCountsWholeSpacingsAsNodes)
{
    TfMain main;
    main.LoadTimerTimer();
    pump();
    TekKvXYZPoints *set = SelectedPointSet(main, QStringLiteral("Picks"), {{100, 200, 5}, {150, 260, 7}});
    ASSERT_NE(set, nullptr);
    struct Case
    {
        double Min, Max, Spacing;
        int Nodes;
    };
    const Case cases[] = {
        {500002.59, 529502.59, 250, 119},    // 117.99999999999977 spacings
        {0, 29500, 250, 119},                // exact
        {6151000.15, 6152000.35, 0.2, 5002}, // 5000.999999996275 spacings
        {0, 29499.9, 250, 118},              // 117.9996: truncated
        {0, 1000, 300, 4},                   // 3.33: truncated
    };
    std::vector<int> nodesX, nodesY;
    kvtest::OnNextModal<TfKalvoraInterpolationWizard>([&](TfKalvoraInterpolationWizard *w) {
        w->rb2DIDW->click();
        while (w->CurrentPage() < TfKalvoraInterpolationWizard::pgGeometry)
            ASSERT_TRUE(w->Next()) << "stuck on page " << w->CurrentPage();
        TfrKalvoraGridGeometry *g = w->frGeometry;
        for (const Case &c : cases) {
            // Typed as a user types them: the spacing, then the extent.
            g->eSpacingX->setValue(c.Spacing);
            g->eMinX->setValue(c.Min);
            g->eMaxX->setValue(c.Max);
            g->eMinY->setValue(c.Min);
            g->eMaxY->setValue(c.Max);
            nodesX.push_back(g->eNodesX->value());
            nodesY.push_back(g->eNodesY->value());
            g->eMinX->setValue(0);
            g->eMaxX->setValue(1);
            g->eMinY->setValue(0);
            g->eMaxY->setValue(1);
        }
        static_cast<QDialog *>(w)->reject();
    });
    main.Action(QStringLiteral("aManagerInterpolate"))->trigger();
    pump();
    ASSERT_EQ(nodesX.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Max);
        EXPECT_EQ(nodesX[i], cases[i].Nodes);
        EXPECT_EQ(nodesY[i], cases[i].Nodes);
    }
}

// 3D kriging with its variance grid through "Interpolate...", the project
// saved, the program closed and started again, the project opened: the
// variance grid's object reads "..._Variance.grd3" beside the estimate (not
// the working file that the run deletes) and is online with its values.
TEST_F(InterpolateCommand, TheKrigingVarianceGridIsOnlineAfterSaveExitAndReopen)
{
    TekGSLibProgram::SetProgramFolder(kvtest::binDir());
    const QString project = tmp.filePath(QStringLiteral("kriged.kvmod"));
    const QString estimate = tmp.filePath(QStringLiteral("Clay.grd3"));
    {
        const InterpolateManagers managers;
        TfMain main;
        main.LoadTimerTimer();
        pump();
        // Samples along 30 wells, every 5 m from 5 to 50 m below sea level.
        std::vector<std::tuple<double, double, double>> samples;
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> ux(0, 3000), uy(0, 2000);
        for (int well = 0; well < 30; ++well) {
            const double x = 570000 + ux(gen), y = 6212000 + uy(gen);
            for (int k = 1; k <= 10; ++k)
                samples.emplace_back(x, y, -5.0 * k);
        }
        TekKvXYZPoints *set = SelectedPointSet(main, QStringLiteral("Clay"), samples);
        ASSERT_NE(set, nullptr);
        QAction *interpolate = main.Action(QStringLiteral("aManagerInterpolate"));
        ASSERT_TRUE(interpolate->isEnabled()) << interpolate->toolTip().toStdString();
        bool modelled = false;
        kvtest::OnNextModal<TfKalvoraInterpolationWizard>([&](TfKalvoraInterpolationWizard *w) {
            w->rb3DKriging->click();
            while (w->CurrentPage() < TfKalvoraInterpolationWizard::pgVariogram)
                ASSERT_TRUE(w->Next()) << "stuck on page " << w->CurrentPage();
            // "Edit...": the editor's default structure becomes the model.
            kvtest::OnNextModal<TTfGSLibVariogramEditorView>([&](TTfGSLibVariogramEditorView *e) {
                modelled = true;
                e->findChild<QPushButton *>("btnOK")->click();
            });
            w->bEditVariogram->click();
            EXPECT_TRUE(w->cbVarianceGrid->isChecked());
            InterpFinishAsNew(w, estimate, QStringLiteral("Clay"));
        });
        answer = TModalResult::mrYes;
        interpolate->trigger();
        pump();
        ASSERT_TRUE(modelled);
        ASSERT_TRUE(QFileInfo::exists(estimate)) << asked.join(u'|').toStdString();
        ASSERT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("Clay_Variance.grd3"))));
        // File > Save Project As..., File > Exit.
        answer = TModalResult::mrOk;
        kvtest::ChooseInNextFileDialog(project);
        InterpFileMenuCommand(main, QStringLiteral("Save Project As..."))->trigger();
        pump();
        ASSERT_TRUE(QFileInfo::exists(project)) << asked.join(u'|').toStdString();
        answer = TModalResult::mrNo;
        QCloseEvent e;
        QCoreApplication::sendEvent(&main, &e);
        KalvoraGlobal()->SetIsShuttingDown(false);
    }
    // Started again.
    const InterpolateManagers managers;
    TfMain main;
    main.LoadTimerTimer();
    pump();
    answer = TModalResult::mrNo;
    kvtest::ChooseInNextFileDialog(project);
    InterpFileMenuCommand(main, QStringLiteral("Open Project..."))->trigger();
    pump();
    ASSERT_EQ(KalvoraFilerEditor()->FileName(), project) << asked.join(u'|').toStdString();
    TekKvGrid3D *variance = nullptr;
    for (TekKvGrid3D *g : TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>())
        if (g->DisplayName() == QLatin1String("Clay_Variance"))
            variance = g;
    ASSERT_NE(variance, nullptr);
    TekKvDataset *d = KalvoraDatasetManager()->GetDataset(variance->GridDatasetName());
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetSource(), nullptr);
    EXPECT_EQ(QFileInfo(d->GetSource()->Source()).canonicalFilePath(),
              QFileInfo(tmp.filePath(QStringLiteral("Clay_Variance.grd3"))).canonicalFilePath());
    variance->UpdateOnline();
    EXPECT_TRUE(variance->Online());
    ASSERT_NE(variance->Grid(), nullptr);
    ASSERT_FALSE(variance->Grid()->Empty());
    const TGrid beside(tmp.filePath(QStringLiteral("Clay_Variance.grd3")));
    EXPECT_EQ(variance->Grid()->NumNodesX(), beside.NumNodesX());
    EXPECT_EQ(variance->Grid()->NumNodesZ(), beside.NumNodesZ());
    EXPECT_DOUBLE_EQ(variance->Grid()->GetValue(1, 1, 1), beside.GetValue(1, 1, 1));
    TekGSLibProgram::SetProgramFolder(QString());
}

// While the result of a run is written, the wizard's status line and the
// program's status bar say which grid file is being saved.
TEST_F(InterpolateCommand, TheStatusNamesTheGridFileWhileItIsSaved)
{
    const InterpolateManagers managers;
    TfMain main;
    main.LoadTimerTimer();
    pump();
    std::vector<std::tuple<double, double, double>> levels;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col)
            levels.emplace_back(552000 + col * 500.0, 6195000 + row * 500.0, 10 + col + 2 * row);
    TekKvXYZPoints *set = SelectedPointSet(main, QStringLiteral("Levels"), levels);
    ASSERT_NE(set, nullptr);
    QAction *interpolate = main.Action(QStringLiteral("aManagerInterpolate"));
    ASSERT_TRUE(interpolate->isEnabled()) << interpolate->toolTip().toStdString();
    TekKalvoraGlobal *global = KalvoraGlobal();
    ASSERT_NE(global, nullptr);

    const QString file = tmp.filePath(QStringLiteral("levels.grd"));
    const QString saving = QStringLiteral("Saving grid file: ") + file;
    QStringList bar, line;
    bool fileThereWhenSaid = true;
    const auto oldStatus = global->OnShowStatusText;
    global->OnShowStatusText = [&](TekKalvoraGlobal *AGlobal) {
        bar << AGlobal->StatusText();
        if (AGlobal->StatusText() == saving)
            fileThereWhenSaid = QFileInfo::exists(file);
        if (oldStatus)
            oldStatus(AGlobal);
    };
    kvtest::OnNextModal<TfKalvoraInterpolationWizard>([&](TfKalvoraInterpolationWizard *w) {
        QObject::connect(w->eStatus, &QLineEdit::textChanged, [&](const QString &AText) { line << AText; });
        w->rb2DIDW->click();
        InterpFinishAsNew(w, file, QStringLiteral("levels"));
    });
    answer = TModalResult::mrYes;
    interpolate->trigger();
    pump();
    global->OnShowStatusText = oldStatus;

    ASSERT_TRUE(QFileInfo::exists(file)) << asked.join(u'|').toStdString();
    EXPECT_TRUE(line.contains(saving)) << line.join(u'|').toStdString();
    EXPECT_TRUE(bar.contains(saving)) << bar.join(u'|').toStdString();
    // Said before the file was written, and taken back once it was.
    EXPECT_FALSE(fileThereWhenSaid);
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_NE(bar.last(), saving);
    EXPECT_NE(global->StatusText(), saving);
}
