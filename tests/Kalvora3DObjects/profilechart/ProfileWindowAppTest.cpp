// The program opens a profile's window from the object manager's command,
// and the window follows the grid editor's tool while a surface or a 3D grid
// is edited.
#include "kvAppDialogs.h"
#include "kvDatasetsInProgram.h"
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvGrid3D.h"
#include "kvGridEditorForm.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvKalvoraManager.h"
#include "kvProfileChartSeries.h"
#include "kvProfileSeriesDigi.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvProfileSeriesSections.h"
#include "kvProfileSeriesSurface.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvTDVModels.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

TEST(ProfileWindowCommand, ShowProfileWindowOpensTheSelectedProfilesWindow)
{
    const kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QTemporaryDir tempRoot;
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
        auto main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        main->NewProject(false);
        QCoreApplication::processEvents();
        TqmCoords nodes;
        nodes.AddNew(0, 0, 0);
        nodes.AddNew(500, 0, 0);
        TekKvFenceProfile *profile =
            CreateProfile(QStringLiteral("Section"), nodes, false, 100, -100, 100, -100, 100, -100);
        ASSERT_NE(profile, nullptr);
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        TekKvNode *node = tree->NodeOfObject(profile);
        ASSERT_NE(node, nullptr);
        tree->SelectNode(node);
        QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
        ASSERT_NE(show, nullptr);
        EXPECT_FALSE(show->toolTip().contains(QStringLiteral("needs the profile window")));
        show->trigger();
        auto *w = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(profile->GetProfileWindowVisible());
        EXPECT_EQ(w->Chart1()->Profile(), profile);
        main.reset();
    }
}

namespace {

void ProfileProgramPump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The program with a new project and the program's source and dataset
// managers; questions are answered No, dialogs cancelled.
class ProfileWindowProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        OldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        OldDlg = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
        Global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Root.path());
        Main = std::make_unique<TfMain>();
        Main->NewProject(false);
        ProfileProgramPump();
    }
    void TearDown() override
    {
        // A session a failed check left open ends without saving.
        if (TekKvObject *edited = KalvoraEditor()->EditedObject())
            KalvoraEditor()->StopSession(edited);
        Main.reset();
        Global.reset();
        SetMessageDlgHandler(OldDlg);
        SetModalHandler(OldModal);
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    // Selects the object in the object manager and runs one of its commands.
    void Run(TekKvObject *AObject, const char *AAction)
    {
        TekKalvoraManagerTree *tree = Main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        Main->EnableDisable(true);
        QAction *a = Main->Action(QString::fromLatin1(AAction));
        ASSERT_TRUE(a && a->isEnabled()) << AAction << ": " << (a ? a->toolTip().toStdString() : "none");
        a->trigger();
        ProfileProgramPump();
    }
    // The nodes of a straight profile along the northing 2060 across the
    // ground of RampSurface and BlockGrid3D.
    static inline const std::vector<QPointF> AlongNorthing2060{{1000, 2060}, {1100, 2060}};
    // A new profile named AName through ANodes (its top and bottom 100 and
    // -100, its top plots' ranges ATopPlots: left top and bottom, right top
    // and bottom) and its window, opened with the object manager's command.
    void ShowNewProfile(TekKvFenceProfile *&AProfile, TfKvFenceProfileWindow *&AWindow,
                        const std::vector<QPointF> &ANodes = AlongNorthing2060,
                        const QString &AName = QStringLiteral("Section"), bool AHandlesVisible = false,
                        const std::array<double, 4> &ATopPlots = {100, -100, 100, -100})
    {
        TqmCoords nodes;
        for (const QPointF &p : ANodes)
            nodes.AddNew(p.x(), p.y(), 0);
        AProfile = CreateProfile(AName, nodes, AHandlesVisible, 100, -100, ATopPlots[0], ATopPlots[1], ATopPlots[2],
                                 ATopPlots[3]);
        ASSERT_NE(AProfile, nullptr);
        Run(AProfile, "aManagerShowProfileWindow");
        AWindow = dynamic_cast<TfKvFenceProfileWindow *>(AProfile->ProfileWindow());
        ASSERT_NE(AWindow, nullptr);
    }
    static TfKvGridEditorForm *GridEditorWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TfKvGridEditorForm *>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    // A surface from a grid file (11 x 11 nodes over 1000..1100, 2000..2100,
    // rising 1 m a node eastwards) and a 3D grid from a 3D grid file over the
    // same ground, 6 layers from -50 to 0 (with AValues i + j + k, else
    // empty); nullptr with AError when one is not made.
    TekKvSurface *RampSurface(QString *AError)
    {
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(1000, 2000, 1100, 2100, 11, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i)
                grid.SetValue(i, j, 10 + i);
        const QString file = Root.filePath(QStringLiteral("terrain.grd"));
        grid.SaveSurferBinary7(file);
        return CreateSurfaceFromGridFile(file, QStringLiteral("Terrain"), nullptr, AError);
    }
    TekKvGrid3D *BlockGrid3D(bool AValues, QString *AError)
    {
        TGrid block(TGridValueType::gvtSingle);
        block.InitGrid(1000, 2000, -50, 1100, 2100, 0, 11, 11, 6, TGridValueType::gvtSingle);
        if (AValues)
            for (int k = 0; k < 6; ++k)
                for (int j = 0; j < 11; ++j)
                    for (int i = 0; i < 11; ++i)
                        block.SetValue(i, j, k, i + j + k);
        const QString blockFile = Root.filePath(QStringLiteral("block.grd3"));
        if (!block.SaveGRD3Binary(blockFile, false)) {
            *AError = QStringLiteral("block.grd3 not written");
            return nullptr;
        }
        return CreateGrid3DFromGridFile(blockFile, QStringLiteral("Block"), nullptr, AError);
    }

    QTemporaryDir Root;
    std::unique_ptr<TekKalvoraGlobal> Global;
    std::unique_ptr<TfMain> Main;
    TModalHandler OldModal;
    TMessageDlgHandler OldDlg;
};

// Whether a pixel within two pixels of APoint is cyan, the colour of the
// grid editor's preview in the charts.
bool CyanNear(const QImage &AImage, QPointF APoint)
{
    const QPoint c = APoint.toPoint();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(c.x() + dx, c.y() + dy);
            if (!AImage.rect().contains(p))
                continue;
            const QColor got = AImage.pixelColor(p);
            if (got.red() <= 12 && got.green() >= 243 && got.blue() >= 243)
                return true;
        }
    return false;
}

} // namespace

// While a surface or a 3D grid is edited, the open profile window draws the
// nodes the grid editor's tool would change after every change of the tool,
// before anything is applied; the grid itself stays as it is.
TEST_F(ProfileWindowProgram, TheProfileWindowDrawsTheGridToolPreviewBeforeAnyApply)
{
    // A surface from a grid file and a 3D grid from a 3D grid file over the
    // same ground, 10 m between the nodes, and a profile across both along
    // the northing 2060.
    QString error;
    TekKvSurface *surface = RampSurface(&error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    TekKvGrid3D *grid3D = BlockGrid3D(true, &error);
    ASSERT_NE(grid3D, nullptr) << error.toStdString();
    TekKvFenceProfile *profile = nullptr;
    TfKvFenceProfileWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewProfile(profile, window));
    ASSERT_TRUE(window->isVisible());

    struct Case
    {
        TekKvObject *Object;
        const char *Geometry;
        int Page;
        double SizeZ, CenterZ, SetValue;
        // The preview series of the object's builder in the main chart.
        std::function<const TekChartSeriesLine *(TekKvProfileChartCore &)> Preview;
        // A node value the tool covers, to see that nothing was applied.
        std::function<double()> Covered;
    };
    const Case cases[] = {
        {surface, "Ellipsis", 0, 0, 0, 18,
         [surface](TekKvProfileChartCore &AChart) -> const TekChartSeriesLine * {
             auto *b = dynamic_cast<TekKvProfileSeriesSurface *>(AChart.FindProfileSeries(surface));
             return b ? b->PreviewSeries() : nullptr;
         },
         [surface] { return surface->Grid()->GetValue(4, 6); }},
        {grid3D, "Box", 4, 20, -25, 25,
         [grid3D](TekKvProfileChartCore &AChart) -> const TekChartSeriesLine * {
             auto *b = dynamic_cast<TekKvProfileSeriesGrid3D *>(AChart.FindProfileSeries(grid3D));
             return b ? b->PreviewSeries() : nullptr;
         },
         [grid3D] { return grid3D->Grid()->GetValue(4, 6, 2); }},
    };
    for (const Case &c : cases) {
        const std::string what = c.Object->DisplayName().toStdString();
        const double before = c.Covered();
        Run(c.Object, "aManagerStartEditSession");
        ASSERT_TRUE(c.Object->Editing()) << what;
        TfKvGridEditorForm *form = GridEditorWindow();
        ASSERT_NE(form, nullptr) << what;
        // The user sets the tool in the grid editor window: its shape, its
        // size (whole widths), the value and its centre on the profile.
        form->cbGeometry->setCurrentText(QString::fromLatin1(c.Geometry));
        form->seSizeX[c.Page]->setValue(40);
        form->seSizeY[c.Page]->setValue(40);
        if (c.SizeZ > 0) {
            form->seSizeZ[c.Page]->setValue(c.SizeZ);
            form->seCenterZ->setValue(c.CenterZ);
        }
        form->cbAlgorithm->setCurrentText(QStringLiteral("Set Value"));
        form->rbOverwriteAll->setChecked(true);
        form->seSetValue->setValue(c.SetValue);
        form->seCenterY->setValue(2060);
        form->seCenterX->setValue(1040);
        ProfileProgramPump();

        // The main chart shows the nodes the tool covers along the profile,
        // between 20 and 60 m along it.
        TekKvFenceProfileChart *chart = window->Chart1();
        const TekChartSeriesLine *preview = c.Preview(*chart);
        ASSERT_NE(preview, nullptr) << what;
        ASSERT_GT(preview->Count(), 0) << what;
        for (int i = 0; i < preview->Count(); ++i) {
            EXPECT_GE(preview->XValue(i), 20 - 1e-9) << what << " " << i;
            EXPECT_LE(preview->XValue(i), 60 + 1e-9) << what << " " << i;
            if (c.SizeZ > 0)
                EXPECT_NEAR(preview->YValue(i), c.CenterZ, c.SizeZ / 2 + 1e-9) << what << " " << i;
            else
                EXPECT_DOUBLE_EQ(preview->YValue(i), c.SetValue) << what << " " << i;
        }
        if (c.SizeZ == 0) {
            // Drawn: cyan where the surface would be after the edit.
            chart->replot();
            const QImage img = chart->toPixmap().toImage();
            const QPointF at(chart->xAxis->coordToPixel(preview->XValue(0)),
                             chart->yAxis->coordToPixel(preview->YValue(0)));
            EXPECT_TRUE(CyanNear(img, at)) << what;
        }
        // Moving the tool along the profile moves the preview with it.
        const double firstBefore = preview->XValue(0);
        form->seCenterX->setValue(1060);
        ProfileProgramPump();
        preview = c.Preview(*chart);
        ASSERT_NE(preview, nullptr) << what;
        ASSERT_GT(preview->Count(), 0) << what;
        EXPECT_NEAR(preview->XValue(0) - firstBefore, 20, 1e-9) << what;
        // Nothing was applied.
        EXPECT_EQ(c.Covered(), before) << what;
        EXPECT_FALSE(c.Object->Edited()) << what;

        Run(c.Object, "aManagerStopEditSession");
        ASSERT_FALSE(c.Object->Editing()) << what;
        // The preview goes with the session.
        preview = c.Preview(*chart);
        EXPECT_TRUE(!preview || preview->Count() == 0) << what;
    }
    profile->SetProfileWindowVisible(false);
}

// The window of a profile without handles, alone in its group, says why its
// navigation and profile switching wait; a second profile in the group and
// the handles shown let them work, with their own hints again.
TEST_F(ProfileWindowProgram, DisabledProfileCommandsSayWhatTheyWaitFor)
{
    TekKvFenceProfile *profile = nullptr;
    TfKvFenceProfileWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewProfile(profile, window));
    window->EnableDisable();
    const QString move = QStringLiteral("Only a straight profile (two nodes) with its handles shown is moved: show the "
                                        "handles on the profile's \"Handles\" page");
    const QString another = QStringLiteral("Put another profile in the same group first");
    const std::pair<const char *, QString> waiting[] = {
        {"aNaviLeft", move}, {"aNaviRotateLeft", move}, {"aProfileNext", another}, {"aProfilePrevious", another}};
    for (const auto &[name, reason] : waiting) {
        QAction *a = window->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
        EXPECT_EQ(a->toolTip(), reason) << name;
    }
    // A second profile beside it and the handles shown.
    TqmCoords beside;
    beside.AddNew(1000, 2000, 0);
    beside.AddNew(1100, 2000, 0);
    ASSERT_NE(CreateProfile(QStringLiteral("Section 2"), beside, false, 100, -100, 100, -100, 100, -100), nullptr);
    profile->SetHandlesVisible(true);
    ProfileProgramPump();
    window->EnableDisable();
    for (const auto &[name, reason] : waiting) {
        QAction *a = window->Action(QString::fromLatin1(name));
        EXPECT_TRUE(a->isEnabled()) << name;
        EXPECT_NE(a->toolTip(), reason) << name;
    }
}

// "Next Profile" hands the window's place to the next profile of the group:
// the new window fades in where the old one stood while the old one fades
// out and then closes; "Previous Profile" on the first wraps to the last.
TEST_F(ProfileWindowProgram, SwitchingProfilesFadesTheWindowsOverInPlace)
{
    TekKvFenceProfile *profiles[3] = {};
    for (int i = 0; i < 3; ++i) {
        TqmCoords nodes;
        nodes.AddNew(1000, 2000 + 60 * i, 0);
        nodes.AddNew(1100, 2000 + 60 * i, 0);
        profiles[i] =
            CreateProfile(QStringLiteral("Section %1").arg(i + 1), nodes, false, 100, -100, 100, -100, 100, -100);
        ASSERT_NE(profiles[i], nullptr);
    }
    const auto window = [](TekKvFenceProfile *AProfile) {
        return dynamic_cast<TfKvFenceProfileWindow *>(AProfile->ProfileWindow());
    };
    // Events run until the condition holds (a hang ends the test at its own limit).
    const auto until = [](const std::function<bool()> &ADone) {
        while (!ADone())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    Run(profiles[0], "aManagerShowProfileWindow");
    QPointer<TfKvFenceProfileWindow> first = window(profiles[0]);
    ASSERT_FALSE(first.isNull());
    EXPECT_LT(first->windowOpacity(), 1.0) << "the window starts see-through";
    until([&] { return first->windowOpacity() >= 1.0; });
    first->setGeometry(120, 140, 900, 600);
    ProfileProgramPump();
    const QRect place = first->geometry();

    const struct
    {
        const char *Action;
        int From, To;
    } steps[] = {
        {"aProfileNext", 0, 1}, {"aProfilePrevious", 1, 0}, {"aProfilePrevious", 0, 2}, {"aProfileNext", 2, 0}};
    for (const auto &step : steps) {
        QPointer<TfKvFenceProfileWindow> from = window(profiles[step.From]);
        ASSERT_FALSE(from.isNull()) << step.Action;
        from->EnableDisable();
        QAction *a = from->Action(QString::fromLatin1(step.Action));
        ASSERT_TRUE(a && a->isEnabled()) << step.Action << ": " << (a ? a->toolTip().toStdString() : "none");
        a->trigger();
        QPointer<TfKvFenceProfileWindow> to = window(profiles[step.To]);
        ASSERT_FALSE(to.isNull()) << step.Action << " " << step.To;
        EXPECT_TRUE(to->isVisible());
        EXPECT_EQ(to->geometry(), place) << step.Action;
        EXPECT_FALSE(from.isNull()) << "the old window fades out first";
        until([&] { return from.isNull() || !from->isVisible(); });
        until([&] { return to.isNull() || to->windowOpacity() >= 1.0; });
        ASSERT_FALSE(to.isNull()) << step.Action << ": the new window was deleted";
        EXPECT_FALSE(profiles[step.From]->GetProfileWindowVisible()) << step.Action;
        EXPECT_TRUE(profiles[step.To]->GetProfileWindowVisible()) << step.Action;
    }
    profiles[0]->SetProfileWindowVisible(false);
}

// A profile shown again right after its window was closed, before the closed
// window is gone, gets a window that stays.
TEST_F(ProfileWindowProgram, AProfileShownAgainRightAfterItsWindowClosedKeepsItsNewWindow)
{
    TekKvFenceProfile *profile = nullptr;
    TfKvFenceProfileWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewProfile(profile, window));
    QPointer<QWidget> closed = window;
    ProfileProgramPump();
    closed->close();
    EXPECT_FALSE(profile->GetProfileWindowVisible());
    Run(profile, "aManagerShowProfileWindow");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "the closed window is deleted";
    QPointer<QWidget> shown = qobject_cast<QWidget *>(profile->ProfileWindow());
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(profile->GetProfileWindowVisible());

    // A profile deleted right after its window closed takes the closed
    // window with it: nothing is left that shows a profile no more there.
    shown->close();
    ASSERT_FALSE(shown.isNull());
    ASSERT_TRUE(Main->KalvoraManager()->DeleteObject(profile));
    EXPECT_TRUE(shown.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProfileProgramPump();
}

// The grid editor of a surface says that its elevation and eye-dropper
// commands are for 3D grids; editing a 3D grid lets them work, with their
// own hints.
TEST_F(ProfileWindowProgram, DisabledGridEditorCommandsSayWhatTheyWaitFor)
{
    QString error;
    TekKvSurface *surface = RampSurface(&error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    TekKvGrid3D *grid3D = BlockGrid3D(false, &error);
    ASSERT_NE(grid3D, nullptr) << error.toStdString();

    Run(surface, "aManagerStartEditSession");
    TfKvGridEditorForm *form = GridEditorWindow();
    ASSERT_NE(form, nullptr);
    const QString only3D = QStringLiteral("Only for 3D grids");
    for (QAction *a : {form->aSettingsElevationUp, form->aToolGridEyeDropper, form->aToolGridPolyVert}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(a->toolTip(), only3D) << a->objectName().toStdString();
    }
    Run(surface, "aManagerStopEditSession");
    Run(grid3D, "aManagerStartEditSession");
    form = GridEditorWindow();
    ASSERT_NE(form, nullptr);
    for (QAction *a : {form->aSettingsElevationUp, form->aToolGridEyeDropper}) {
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_NE(a->toolTip(), only3D) << a->objectName().toStdString();
    }
    Run(grid3D, "aManagerStopEditSession");
}

// The profile window draws the 3D grid at the back, the 2D sections over it
// (with the 1D models, behind the wells), the surfaces over the sections and
// the digitized points over everything.
TEST_F(ProfileWindowProgram, TheChartDrawsSectionsBetweenTheGridsAndTheSurfaces)
{
    QString error;
    TekKvSurface *surface = RampSurface(&error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    TekKvGrid3D *grid3D = BlockGrid3D(true, &error);
    ASSERT_NE(grid3D, nullptr) << error.toStdString();
    // A section made with New Object in the Data group, with two cells on
    // the profile line.
    TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Data"));
    ASSERT_NE(group, nullptr);
    Main->KalvoraManager()->RefreshTree();
    Main->KalvoraManager()->SelectNode(group->TreeNode());
    Main->EnableDisable(true);
    QAction *create = Main->findChild<QAction *>(QStringLiteral("aKvObjectsNewTDVModels"));
    ASSERT_TRUE(create && create->isEnabled()) << (create ? create->toolTip().toStdString() : "none");
    create->trigger();
    ProfileProgramPump();
    const auto sections = TekKalvoraManager::GetKvObjectsOf<TekKvTDVModels>();
    ASSERT_EQ(sections.size(), 1u);
    TekKvTDVModels *tdv = sections[0];
    tdv->CloseEditor();
    TekKvTDVModel *model = tdv->AddModel();
    model->IDStr = QStringLiteral("line");
    for (int i = 0; i < 2; ++i) {
        TekKvTDVCell c;
        c.Easting = 1020 + 40 * i;
        c.Northing = 2060;
        c.Elevation = -10;
        c.OrigDepth = 20;
        c.Distance = float(40 * i);
        c.Rho = float(10 + 10 * i);
        c.CellWidth = 40;
        c.CellHeight = 10;
        c.CellID = QString::number(i);
        model->Cells.push_back(c);
    }
    tdv->UpdateCellAngles();
    tdv->ColorScale()->FitToMinMax(10, 20);
    tdv->UpdateGeometry();

    TekKvFenceProfile *profile = nullptr;
    TfKvFenceProfileWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewProfile(profile, window));
    TekKvProfileChartCore &chart = *window->Chart1();

    // The drawing position (0 at the back) of the first series of a builder.
    const std::vector<TekChartSeries *> &order = chart.Series();
    auto firstOf = [&order](const TekKvProfileSeries *ABuilder) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i]->Tag() == ABuilder)
                return int(i);
        return -1;
    };
    const int gridAt = firstOf(chart.FindProfileSeries(grid3D));
    auto *sectionBuilder = dynamic_cast<TekKvProfileSeriesTDV *>(chart.FindProfileSeries(tdv));
    ASSERT_NE(sectionBuilder, nullptr);
    ASSERT_GT(sectionBuilder->ChartSeriesList().Count(), 0);
    const int sectionAt = firstOf(sectionBuilder);
    const int surfaceAt = firstOf(chart.FindProfileSeries(surface));
    const TekKvProfileSeries *digitizer = nullptr;
    for (const TekChartSeries *s : order)
        if (auto *d = dynamic_cast<const TekKvProfileSeriesDigi *>(s->Tag()); d && !d->Measure)
            digitizer = d;
    ASSERT_NE(digitizer, nullptr);
    const int digitizerAt = firstOf(digitizer);
    ASSERT_GE(gridAt, 0);
    ASSERT_GE(surfaceAt, 0);
    EXPECT_LT(gridAt, sectionAt);
    EXPECT_LT(sectionAt, surfaceAt);
    EXPECT_LT(surfaceAt, digitizerAt);
    // Every section series lies below the surface's.
    for (int i = 0; i < sectionBuilder->ChartSeriesList().Count(); ++i) {
        const auto at = std::find(order.begin(), order.end(), sectionBuilder->ChartSeriesList().Items(i));
        ASSERT_NE(at, order.end());
        EXPECT_LT(int(at - order.begin()), surfaceAt);
    }
}

namespace {

// A plotting area in the window's coordinates.
QRect PlotInWindow(const QCustomPlot *AChart, const QWidget *AWindow)
{
    const QRect r = AChart->axisRect()->rect();
    return QRect(AChart->mapTo(AWindow, r.topLeft()), r.size());
}

// The widest tick label an axis shows, in its font.
int WidestTickLabel(const QCPAxis *AAxis)
{
    const QFontMetrics metrics(AAxis->tickLabelFont());
    int widest = 0;
    for (const QString &t : AAxis->tickVectorLabels())
        widest = std::max(widest, metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, t).width());
    return widest;
}

// Where the slider's handle centre stands at a value, in the window's coordinates.
int SliderHandleCentre(const QSlider *ASlider, int AValue, const QWidget *AWindow)
{
    QStyleOptionSlider opt;
    opt.initFrom(ASlider);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = ASlider->orientation();
    opt.maximum = ASlider->maximum();
    opt.minimum = ASlider->minimum();
    opt.tickPosition = ASlider->tickPosition();
    opt.tickInterval = ASlider->tickInterval();
    opt.upsideDown = ASlider->invertedAppearance();
    opt.direction = ASlider->layoutDirection();
    opt.sliderPosition = AValue;
    opt.sliderValue = AValue;
    opt.singleStep = ASlider->singleStep();
    opt.pageStep = ASlider->pageStep();
    const QRect handle = ASlider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, ASlider);
    return ASlider->mapTo(AWindow, handle.center()).x();
}

// Drags a splitter's handle sideways by ADx pixels, as the mouse does.
void DragSplitter(QSplitter *ASplitter, int ADx)
{
    QSplitterHandle *handle = ASplitter->handle(1);
    const QPoint from = handle->rect().center(), to = from + QPoint(ADx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

// What keeps the top plots from standing over the charts below them, or the
// slider from spanning the main chart's plotting area; empty when nothing.
QString LayoutFaults(TfKvFenceProfileWindow *AWindow)
{
    QStringList faults;
    const auto near = [](int A, int B) { return std::abs(A - B) <= 1; };
    const auto text = [](const QRect &R) { return QStringLiteral("%1..%2").arg(R.left()).arg(R.left() + R.width()); };
    const auto compare = [&](const char *AName, const QCustomPlot *ATop, const QCustomPlot *AChart) {
        const QRect top = PlotInWindow(ATop, AWindow), below = PlotInWindow(AChart, AWindow);
        if (!near(top.left(), below.left()) || !near(top.left() + top.width(), below.left() + below.width()))
            faults << QStringLiteral("%1: top plot %2, chart %3").arg(QLatin1String(AName), text(top), text(below));
        // The top plot's axis labels have their room.
        const QRect r = ATop->axisRect()->rect();
        if (r.left() < WidestTickLabel(ATop->yAxis))
            faults << QStringLiteral("%1: left labels of %2 px in %3 px")
                          .arg(QLatin1String(AName))
                          .arg(WidestTickLabel(ATop->yAxis))
                          .arg(r.left());
        if (ATop->width() - (r.left() + r.width()) < WidestTickLabel(ATop->yAxis2))
            faults << QStringLiteral("%1: right labels of %2 px in %3 px")
                          .arg(QLatin1String(AName))
                          .arg(WidestTickLabel(ATop->yAxis2))
                          .arg(ATop->width() - (r.left() + r.width()));
    };
    compare("left", AWindow->TopPlotChartLeft(), AWindow->Chart1());
    const bool ortho = AWindow->Chart2()->isVisible();
    if (AWindow->TopPlotChartRight()->isVisible() != ortho)
        faults << QStringLiteral("the right top plot is %1 over a %2 orthogonal chart")
                      .arg(AWindow->TopPlotChartRight()->isVisible() ? "shown" : "hidden")
                      .arg(ortho ? "shown" : "hidden");
    if (ortho) {
        compare("right", AWindow->TopPlotChartRight(), AWindow->Chart2());
        const int room1 = AWindow->Chart1()->axisRect()->margins().left();
        const int room2 = AWindow->Chart2()->axisRect()->margins().left();
        if (!near(room1, room2))
            faults << QStringLiteral("left axis room %1 px in the main chart, %2 px in the orthogonal one")
                          .arg(room1)
                          .arg(room2);
        const QSlider *slider = AWindow->findChild<QSlider *>();
        const QRect plot = PlotInWindow(AWindow->Chart1(), AWindow);
        const int at0 = SliderHandleCentre(slider, slider->minimum(), AWindow);
        const int at1 = SliderHandleCentre(slider, slider->maximum(), AWindow);
        const int want0 =
            AWindow->Chart1()
                ->mapTo(AWindow, QPoint(int(std::lround(AWindow->Chart1()->xAxis->coordToPixel(slider->minimum()))), 0))
                .x();
        const int want1 =
            AWindow->Chart1()
                ->mapTo(AWindow, QPoint(int(std::lround(AWindow->Chart1()->xAxis->coordToPixel(slider->maximum()))), 0))
                .x();
        if (std::abs(at0 - want0) > 2 || std::abs(at1 - want1) > 2)
            faults << QStringLiteral("slider %1..%2 over the plotting area %3").arg(at0).arg(at1).arg(text(plot));
    }
    return faults.join(QStringLiteral("; "));
}

} // namespace

// The top plots stand over the charts below them: the left one over the main
// chart and the right one over the orthogonal chart, their plotting areas
// starting and ending with the charts', with room for the widest axis labels
// on both sides, after the splitters are moved, the window resized, the
// orthogonal chart hidden and with the fixed vertical scale scrolled; the
// slider under the main chart spans its plotting area.
TEST_F(ProfileWindowProgram, TheTopPlotsStandOverTheChartsBelowThem)
{
    // Top plot values much wider than the elevations of the charts.
    TekKvFenceProfile *profile = nullptr;
    TfKvFenceProfileWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        ShowNewProfile(profile, window, AlongNorthing2060, QStringLiteral("Section"), false, {200000, 0, 900000, 0}));
    window->setGeometry(100, 100, 1000, 640);
    QAction *top = window->Action(QStringLiteral("aTopPlotVisible"));
    ASSERT_TRUE(top && top->isEnabled());
    top->trigger();
    ASSERT_TRUE(window->TopPlotChartLeft()->isVisible());
    // The splitter between the main and the orthogonal chart.
    QSplitter *charts = nullptr;
    for (QWidget *w = window->Chart2(); w && !charts; w = w->parentWidget())
        if (auto *s = qobject_cast<QSplitter *>(w); s && s->orientation() == Qt::Horizontal)
            charts = s;
    ASSERT_NE(charts, nullptr);
    QScrollArea *scrollBox = nullptr;
    for (QWidget *w = window->Chart1(); w && !scrollBox; w = w->parentWidget())
        scrollBox = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(scrollBox, nullptr);

    const struct
    {
        const char *Case;
        std::function<void()> Do;
    } steps[] = {
        {"the window as it opens", [] {}},
        {"the charts' splitter dragged to the left", [&] { DragSplitter(charts, -150); }},
        {"the window made narrower", [&] { window->resize(820, 600); }},
        {"the top plot's splitter dragged to the right",
         [&] {
             auto *s = window->findChild<QSplitter *>(QStringLiteral("splitterTopPlot"));
             ASSERT_NE(s, nullptr);
             const int before = charts->sizes().value(0);
             DragSplitter(s, 60);
             ProfileProgramPump();
             EXPECT_EQ(charts->sizes().value(0), before + 60) << "the charts follow the top plot's splitter";
         }},
        {"the orthogonal profile hidden", [&] { window->Action(QStringLiteral("aOrthoVisible"))->trigger(); }},
        {"the orthogonal profile shown again, 180 pixels wide",
         [&] {
             window->Action(QStringLiteral("aOrthoVisible"))->trigger();
             ProfileProgramPump();
             EXPECT_EQ(window->Chart2()->parentWidget()->width(), 180);
         }},
        {"the fixed vertical scale, scrolled half way",
         [&] {
             profile->Settings().WinScalePPU = 1;
             profile->Settings().WinScaleValue = 0.1;
             window->Action(QStringLiteral("aWinScaleFixed"))->trigger();
             ProfileProgramPump();
             QScrollBar *bar = scrollBox->horizontalScrollBar();
             ASSERT_GT(bar->maximum(), 100) << "the chart is wider than its box";
             bar->setValue(bar->maximum() / 2);
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Case);
        step.Do();
        ProfileProgramPump();
        // The layout follows once the view has come to rest.
        static_cast<void>(QTest::qWaitFor([&] { return LayoutFaults(window).isEmpty(); }, 20000));
        EXPECT_EQ(LayoutFaults(window).toStdString(), "");
    }
    profile->SetProfileWindowVisible(false);
}

// While an edit session runs, its commands stand in a tool bar of their own:
// below the main tool bar when the navigation tool bar stands beside it (a
// movable profile), else right beside the main tool bar.
TEST_F(ProfileWindowProgram, TheEditorToolBarStandsBesideTheMainToolBarUnlessNavigationIsThere)
{
    QString error;
    TekKvSurface *surface = RampSurface(&error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    KalvoraGlobal()->SetEditActionsProfile(true);
    const struct
    {
        const char *Case;
        bool Movable;
    } cases[] = {{"a straight profile with its handles shown", true}, {"a profile of three nodes", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        std::vector<QPointF> nodes = AlongNorthing2060;
        if (!c.Movable)
            nodes.emplace_back(1100, 2000);
        TekKvFenceProfile *profile = nullptr;
        TfKvFenceProfileWindow *window = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowNewProfile(profile, window, nodes, QStringLiteral("Line"), c.Movable));
        window->setGeometry(100, 100, 1200, 600);
        Run(surface, "aManagerStartEditSession");
        auto *main = window->findChild<QToolBar *>(QStringLiteral("tbMain"));
        auto *navigate = window->findChild<QToolBar *>(QStringLiteral("tbNavigate"));
        QToolBar *editor = window->EditorToolBar();
        ASSERT_TRUE(main && navigate && editor);
        static_cast<void>(QTest::qWaitFor([&] { return editor->isVisible(); }, 20000));
        ASSERT_TRUE(editor->isVisible());
        EXPECT_EQ(navigate->isVisible(), c.Movable);
        if (c.Movable) {
            EXPECT_EQ(navigate->y(), main->y());
            EXPECT_GT(navigate->x(), main->x());
            EXPECT_GT(editor->y(), main->y()) << "a second row";
            EXPECT_EQ(editor->x(), main->x()) << "below the main tool bar";
        } else {
            EXPECT_EQ(editor->y(), main->y()) << "the first row";
            EXPECT_GT(editor->x(), main->x());
            for (QToolBar *other : window->findChildren<QToolBar *>())
                if (other != main && other != editor && other->isVisible() && other->y() == main->y())
                    EXPECT_FALSE(other->x() > main->x() && other->x() < editor->x())
                        << other->objectName().toStdString() << " stands between them";
        }
        Run(surface, "aManagerStopEditSession");
        profile->SetProfileWindowVisible(false);
        ProfileProgramPump();
    }
    KalvoraGlobal()->SetEditActionsProfile(false);
}

// A click of the grid editor's value picker in the main chart gives back the
// profile tool it was chosen from (the vertical polygon or the grid-node
// picker); after another tool the picker stays.
TEST_F(ProfileWindowProgram, AValuePickedInTheChartGivesBackTheProfileToolItWasChosenFrom)
{
    QString error;
    TekKvGrid3D *grid3D = BlockGrid3D(true, &error);
    ASSERT_NE(grid3D, nullptr) << error.toStdString();
    TekKvFenceProfile *profile = nullptr;
    TfKvFenceProfileWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewProfile(profile, window));
    Run(grid3D, "aManagerStartEditSession");
    TfKvGridEditorForm *form = GridEditorWindow();
    ASSERT_NE(form, nullptr);
    using T = TekKvToolType;
    const struct
    {
        const char *Case;
        QAction *Before;
        T After;
    } cases[] = {
        {"after the vertical polygon tool", form->aToolGridPolyVert, T::ttGridPolyVert},
        {"after the grid-node picker", form->aToolGridEyeDropperGrid, T::ttGridEyeDropperGrid},
        {"after the default tool", form->aToolDefault, T::ttGridEyeDropper},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        ASSERT_TRUE(c.Before->isEnabled()) << c.Before->toolTip().toStdString();
        c.Before->trigger();
        ProfileProgramPump();
        ASSERT_TRUE(form->aToolGridEyeDropper->isEnabled()) << form->aToolGridEyeDropper->toolTip().toStdString();
        form->aToolGridEyeDropper->trigger();
        ProfileProgramPump();
        ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), T::ttGridEyeDropper);
        // A click on a node of the grid in the main chart.
        TekKvFenceProfileChart *chart = window->Chart1();
        chart->replot();
        const QPoint at(int(std::lround(chart->xAxis->coordToPixel(40))),
                        int(std::lround(chart->yAxis->coordToPixel(-20))));
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
        if (c.After != T::ttGridEyeDropper)
            static_cast<void>(QTest::qWaitFor([&] { return KalvoraGlobal()->ActiveToolType() == c.After; }, 20000));
        else
            QTest::qWait(400);
        EXPECT_EQ(KalvoraGlobal()->ActiveToolType(), c.After);
    }
    Run(grid3D, "aManagerStopEditSession");
    profile->SetProfileWindowVisible(false);
}

// The left top plot marks where the orthogonal profile stands, a red line
// with its band dotted on either side, never beyond the profile's ends
// whatever the slider's range (the main chart zoomed out past them).
TEST_F(ProfileWindowProgram, TheTopPlotMarksTheOrthogonalProfileWithinTheProfile)
{
    TekKvFenceProfile *profile = nullptr;
    TfKvFenceProfileWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowNewProfile(profile, window));
    window->setGeometry(100, 100, 1000, 640);
    window->Action(QStringLiteral("aTopPlotVisible"))->trigger();
    auto *slider = window->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    TqmCustomChart *top = window->TopPlotChartLeft();
    // Whether a column of the top plot's plotting area holds a pixel near that colour.
    const auto columnHas = [top](const QImage &AImage, double AValue, QColor AColor) {
        const QRect r = top->axisRect()->rect();
        const int x = int(std::lround(top->xAxis->coordToPixel(AValue)));
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = r.top() + 1; y < r.bottom(); ++y) {
                const QColor c = AImage.pixelColor(x + dx, y);
                if (std::abs(c.red() - AColor.red()) <= 12 && std::abs(c.green() - AColor.green()) <= 12
                    && std::abs(c.blue() - AColor.blue()) <= 12)
                    return true;
            }
        return false;
    };
    const struct
    {
        const char *Case;
        std::function<void()> Do;
        double Marker;
    } cases[] = {
        {"inside the profile", [&] { slider->setValue(40); }, 40},
        {"the slider beyond the profile's end",
         [&] {
             // The zoom-out tool clicked twice in the middle of the main chart.
             window->Action(QStringLiteral("aToolZoomOut"))->trigger();
             TekKvFenceProfileChart *chart = window->Chart1();
             for (int i = 0; i < 2; ++i) {
                 chart->replot();
                 QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->axisRect()->rect().center());
                 ProfileProgramPump();
             }
             window->Action(QStringLiteral("aToolDefault"))->trigger();
             ASSERT_GT(slider->maximum(), 100) << "zoomed out past the end";
             slider->setValue(slider->maximum());
         },
         100},
        {"the slider before the profile's start",
         [&] {
             ASSERT_LT(slider->minimum(), 0);
             slider->setValue(slider->minimum());
         },
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        c.Do();
        // Drawn again once the slider has come to rest.
        const auto marked = [&] {
            top->replot();
            return columnHas(top->toPixmap().toImage(), c.Marker, Qt::red);
        };
        static_cast<void>(QTest::qWaitFor(marked, 20000));
        const QImage image = top->toPixmap().toImage();
        EXPECT_TRUE(columnHas(image, c.Marker, Qt::red));
        if (slider->value() != c.Marker)
            EXPECT_FALSE(columnHas(image, slider->value(), Qt::red)) << "not at the slider's " << slider->value();
        // The band: a twentieth of the visible length on either side.
        double lo = 0, hi = 0;
        window->Chart1()->GetBottomRange(lo, hi);
        EXPECT_NEAR(profile->OrthoBuffer(), (hi - lo) / 20, 1e-9);
        for (const double d : {c.Marker - profile->OrthoBuffer(), c.Marker + profile->OrthoBuffer()})
            if (d > lo && d < hi)
                EXPECT_TRUE(columnHas(image, d, QColor(255, 100, 100))) << d;
    }
    profile->SetProfileWindowVisible(false);
}
