// The profile window's tools: digitized points dragged in the chart and
// written back along the profile, clicks of the digitizing tools, one chart
// refresh when the window opens, the wheel zoom and the zoom history, the
// edit session's tool bar deleting the selected points through the session,
// the grid editor's shape painted into a 3D grid by a stroke in the chart, and
// a polygon digitized in the window selecting the 3D grid's nodes inside it.
#include "kvFormatSettings.h"
#include "kvObjectEditors.h"
#include "ProfileSceneFixture.h"
#include "XYZPointsEditFixture.h"

#include "kvEditor.h"
#include "kvFenceProfileWindow.h"
#include "kvGrid3D.h"
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorSettings.h"
#include "kvKalvoraTools.h"
#include "kvProfileSeriesDigi.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvProfileSeriesPoints.h"
#include "kvSceneUi.h"
#include "kvXYZInsertPoint.h"
#include "kvXYZPointsEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QComboBox>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QToolBar>
#include <QUuid>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <memory>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

using namespace profiletest;

namespace {

TfKvFenceProfileWindow *OpenWindow(TekKvFenceProfile *AProfile)
{
    AProfile->ShowProfileWindow();
    auto *w = dynamic_cast<TfKvFenceProfileWindow *>(AProfile->ProfileWindow());
    if (w) {
        w->resize(1000, 600);
        QApplication::processEvents();
        w->Chart1()->replot();
    }
    return w;
}

QPoint Pixel(const TekKvFenceProfileChart &AChart, double ADistance, double AElevation)
{
    return QPoint(int(std::lround(AChart.xAxis->coordToPixel(ADistance))),
                  int(std::lround(AChart.yAxis->coordToPixel(AElevation))));
}

void Drag(TekKvFenceProfileChart &AChart, QPoint AFrom, QPoint ATo)
{
    AChart.MouseDown(Qt::LeftButton, Qt::NoModifier, AFrom.x(), AFrom.y());
    AChart.MouseMove(Qt::NoModifier, (AFrom.x() + ATo.x()) / 2, (AFrom.y() + ATo.y()) / 2);
    AChart.MouseMove(Qt::NoModifier, ATo.x(), ATo.y());
    AChart.MouseUp(Qt::LeftButton, Qt::NoModifier, ATo.x(), ATo.y());
}

// The shared digitized or measured points, emptied before and after a test
// (made after the scene, so that it goes first).
struct CleanPoints
{
    CleanPoints()
    {
        SharedDigiCoords().Clear();
        MeasureDigiCoords().Clear();
    }
    ~CleanPoints()
    {
        SharedDigiCoords().Clear();
        MeasureDigiCoords().Clear();
        SetActiveTool(TekKvToolType::ttDefault);
        QApplication::processEvents();
        // The shared digitizers go with the scene they draw in.
        FreeDigitizerTools();
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->SetActiveTool(nullptr);
    }
};

// An edit session on one object, as the program's scene side reports it.
class EditingSceneUi : public IekKvSceneUi
{
public:
    TekKvObject *Edited = nullptr;
    TekKvObject *EditedObject() override { return Edited; }
    void ObjectDeleting(TekKvObject *) override {}
    void InitProgress(QProgressBar *, int, int) override {}
    void ResetProgress(QProgressBar *) override {}
    void IncProgress(QProgressBar *) override {}
    bool ProgressFull(QProgressBar *) override { return false; }
    void ShowStatusText(QStatusBar *, QLabel *, const QString &) override {}
    void RunStartupExtentMove(const TqmExtent &) override {}
    void ShowRefreshErrorsBox(const QString &, const std::function<void()> &) override {}
};

} // namespace

TEST(ProfileTools, DraggingADigitizedPointMovesItAlongTheProfile)
{
    ProfileScene s;
    CleanPoints clean;
    SetActiveTool(TekKvToolType::ttDefault);
    // Three digitized points near the profile (distances 100, 300 and 750)
    // and one measured point (distance 200).
    TekKvDigiCoords &digi = SharedDigiCoords();
    digi.AddNew(200, 110, 20, TekKvDigiType::gdtVert);
    digi.AddNew(400, 95, 30, TekKvDigiType::gdtVert);
    digi.AddNew(690, 250, 10, TekKvDigiType::gdtVert);
    MeasureDigiCoords().AddNew(300, 100, 40, TekKvDigiType::gdtVert);
    // Points within 30 of a segment are shown (the bend is not ambiguous).
    s.Profile->Settings().MaxBuffer = 30;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    TekKvFenceProfileChart *c = w->Chart1();
    TekKvProfileSeriesDigi *b = DigiSeriesOf(*c, false);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->CoordsFence().Count(), 3);
    // One pixel in axis units: what the chart can place a point to.
    const double dx = c->xAxis->range().size() / c->axisRect()->width();
    const double dz = c->yAxis->range().size() / c->axisRect()->height();

    struct Position
    {
        double E, N, Z;
    };
    const struct
    {
        const char *Case;
        double FromD, FromZ; // where the mouse goes down
        double ToD, ToZ;     // where it is released
        int Moved;           // the digitized point that moves; -1 none
        Position To;         // its place afterwards
    } cases[] = {
        {"along the first segment", 100, 20, 150, 35, 0, {250, 100, 35}},
        {"along the second segment", 750, 10, 650, 0, 2, {700, 150, 0}},
        {"across the bend", 300, 30, 640, 30, 1, {700, 140, 30}},
        {"back onto the first segment", 640, 30, 500, 25, 1, {600, 100, 25}},
        {"next to every point (7 pixels off)", 150 + 7 * dx, 35, 200, 45, -1, {}},
        {"the measured point is not dragged", 200, 40, 220, 0, -1, {}},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        std::vector<Position> before;
        for (int i = 0; i < digi.Coords().Count(); ++i)
            before.push_back(
                {digi.Coords()[i]->Easting(), digi.Coords()[i]->Northing(), digi.Coords()[i]->Elevation()});
        const double measuredE = MeasureDigiCoords().Coords()[0]->Easting();
        const double measuredZ = MeasureDigiCoords().Coords()[0]->Elevation();
        Drag(*c, Pixel(*c, x.FromD, x.FromZ), Pixel(*c, x.ToD, x.ToZ));
        // No point was added by the clicks.
        ASSERT_EQ(digi.Coords().Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TqmCoord *p = digi.Coords()[i];
            if (i != x.Moved) {
                // The others keep their places, also those beside the profile.
                EXPECT_EQ(p->Easting(), before[std::size_t(i)].E) << i;
                EXPECT_EQ(p->Northing(), before[std::size_t(i)].N) << i;
                EXPECT_EQ(p->Elevation(), before[std::size_t(i)].Z) << i;
                continue;
            }
            // Along the profile one pixel is dx (a bend moves both ways).
            EXPECT_NEAR(p->Easting(), x.To.E, 1.5 * dx) << i;
            EXPECT_NEAR(p->Northing(), x.To.N, 1.5 * dx) << i;
            EXPECT_NEAR(p->Elevation(), x.To.Z, 1.5 * dz) << i;
        }
        EXPECT_EQ(MeasureDigiCoords().Coords()[0]->Easting(), measuredE);
        EXPECT_EQ(MeasureDigiCoords().Coords()[0]->Elevation(), measuredZ);
        EXPECT_FALSE(b->PointDragged);
        // The chart shows the points where the digitizer has them now.
        QApplication::processEvents();
        ASSERT_EQ(b->DigiSeries()->Count(), 3);
        if (x.Moved >= 0) {
            EXPECT_NEAR(b->DigiSeries()->XValue(x.Moved), x.ToD, 1.5 * dx);
            EXPECT_NEAR(b->DigiSeries()->YValue(x.Moved), x.ToZ, 1.5 * dz);
        }
    }
}

TEST(ProfileTools, ClicksOfTheDigitizingToolsAddPointsAtTheClickedPosition)
{
    ProfileScene s;
    CleanPoints clean;
    s.Profile->Settings().MaxBuffer = 30;
    s.Profile->SetOrthoVisible(true);
    s.Profile->SetOrthoBuffer(30);
    s.Profile->SetOrthoPos(200); // across the first segment at x = 300
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    TekKvFenceProfileChart *c1 = w->Chart1();
    const double dx = c1->xAxis->range().size() / c1->axisRect()->width();
    const double dz = c1->yAxis->range().size() / c1->axisRect()->height();
    const struct
    {
        const char *Case;
        const char *Tool;
        bool Orthogonal;
        double D, Z;   // the click in that chart
        int Digitized; // digitized points afterwards
        int Measured;  // measured points afterwards
        double E, N;   // where the last point of the tool's list lies (main chart only)
        int MainShown; // digitized points the main chart shows afterwards
    } cases[] = {
        {"digitizer on the first segment", "aToolDigitizer", false, 100, 20, 1, 0, 200, 100, 1},
        {"the second click of a double click", "aToolDigitizer", false, 100, 20, 1, 0, 200, 100, 1},
        {"digitizer on the second segment", "aToolDigitizer", false, 650, 5, 2, 0, 700, 150, 2},
        {"measure tool", "aToolMeasure", false, 300, 0, 2, 1, 400, 100, 2},
        {"pointer tool", "aToolDefault", false, 400, 0, 2, 0, 0, 0, 2},
        {"profile digitizer in the orthogonal chart", "aToolDigitizerProfile", true, 0, 10, 3, 0, 0, 0, 0},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        w->Action(QString::fromLatin1(x.Tool))->trigger();
        QApplication::processEvents();
        TekKvFenceProfileChart *c = x.Orthogonal ? w->Chart2() : c1;
        const QPoint p = Pixel(*c, x.D, x.Z);
        c->MouseDown(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
        c->MouseUp(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
        EXPECT_EQ(SharedDigiCoords().Coords().Count(), x.Digitized);
        EXPECT_EQ(MeasureDigiCoords().Coords().Count(), x.Measured);
        TekKvDigiCoords &list = x.Measured > 0 ? MeasureDigiCoords() : SharedDigiCoords();
        if (!x.Orthogonal && x.E != 0) {
            const TqmCoord *last = list.Coords()[list.Coords().Count() - 1];
            EXPECT_NEAR(last->Easting(), x.E, 1.5 * dx);
            EXPECT_NEAR(last->Northing(), x.N, 1.5 * dx);
            EXPECT_NEAR(last->Elevation(), x.Z, 1.5 * dz);
            // A point digitized in the profile is a vertical one.
            EXPECT_EQ(list.CoordsVert().Count(), list.Coords().Count());
        }
        // Only one chart holds digitized points: a click in the orthogonal
        // chart takes them off the main chart.
        EXPECT_EQ(DigiSeriesOf(*c1, false)->CoordsFence().Count(), x.MainShown);
    }
    // Digitized points enable their commands.
    w->EnableDisable();
    EXPECT_TRUE(w->Action(QStringLiteral("aDigiDeleteLast"))->isEnabled());

    // The status line of a measurement in the chart: the mouse position and
    // both lengths, all in the number format of the user's settings.
    w->Action(QStringLiteral("aToolMeasure"))->trigger();
    QApplication::processEvents();
    const QPoint first = Pixel(*c1, 300, 0), next = Pixel(*c1, 420, 10);
    c1->MouseDown(Qt::LeftButton, Qt::NoModifier, first.x(), first.y());
    c1->MouseUp(Qt::LeftButton, Qt::NoModifier, first.x(), first.y());
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        SCOPED_TRACE(QString(separator).toStdString());
        TScopedDecimalSeparator format(separator);
        c1->MouseMove(Qt::NoModifier, next.x(), next.y());
        const QString status = KalvoraGlobal()->StatusText();
        const QString number =
            QStringLiteral("-?\\d+") + QRegularExpression::escape(QString(separator)) + QStringLiteral("\\d");
        const QRegularExpression line(QStringLiteral("^X: %1  Y: %1  Z: %1  Length: %1  Next: %1$").arg(number));
        EXPECT_TRUE(line.match(status).hasMatch()) << status.toStdString();
    }
}

TEST(ProfileTools, OpeningTheWindowRefreshesItsChartsOnce)
{
    ProfileScene s;
    s.Profile->SetProfileWindowVisible(true);
    auto *w = dynamic_cast<TfKvFenceProfileWindow *>(s.Profile->ProfileWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ChartRefreshCount(), 1);
    EXPECT_FALSE(s.Profile->SettingVisible());
    // The refresh built every builder: the surface is there.
    EXPECT_NE(w->Chart1()->FindProfileSeries(s.Surface), nullptr);
    // Later refreshes are not held back.
    s.Profile->RefreshProfileWindow();
    EXPECT_EQ(w->ChartRefreshCount(), 2);
    // Opening again refreshes the open window once more.
    s.Profile->SetProfileWindowVisible(true);
    EXPECT_EQ(w->ChartRefreshCount(), 3);
}

TEST(ProfileTools, TheWheelZoomsAboutTheMouseAndTheHistoryStepsThroughTheViews)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    w->show();
    QApplication::processEvents();
    TekKvFenceProfileChart *c = w->Chart1();
    c->replot();
    const QCPRange x0 = c->xAxis->range(), y0 = c->yAxis->range();
    const QRect plot = c->PlotRect();
    const QPoint at(plot.left() + plot.width() / 3, plot.top() + plot.height() / 4);
    const double d = c->xAxis->pixelToCoord(at.x()), z = c->yAxis->pixelToCoord(at.y());
    const struct
    {
        const char *Case;
        QPoint At;
        int Delta;
        double Factor; // of both ranges; 1: unchanged
    } cases[] = {
        {"wheel up widens both ranges by 5 %", at, 120, 1.05},
        {"wheel down narrows them by 5 %", at, -120, 0.95},
        {"outside the plotting area nothing happens", QPoint(plot.left() - 2, at.y()), 120, 1.0},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        c->xAxis->setRange(x0);
        c->yAxis->setRange(y0);
        c->replot();
        QWheelEvent e(QPointF(x.At), QPointF(c->mapToGlobal(x.At)), QPoint(), QPoint(0, x.Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &e);
        EXPECT_NEAR(c->xAxis->range().size(), x0.size() * x.Factor, 1e-6 * x0.size());
        EXPECT_NEAR(c->yAxis->range().size(), y0.size() * x.Factor, 1e-6 * y0.size());
        // The value under the mouse keeps its place.
        if (x.Factor != 1.0) {
            EXPECT_NEAR(c->xAxis->pixelToCoord(at.x()), d, 1e-6 * x0.size());
            EXPECT_NEAR(c->yAxis->pixelToCoord(at.y()), z, 1e-6 * y0.size());
        }
    }
    // History: the view shown first, then two views; back twice, forward once.
    TqmExtentHistory *history = s.Profile->ExtentHistory();
    ASSERT_EQ(history->Count(), 1);
    EXPECT_FALSE(w->Action(QStringLiteral("aHistoryBack"))->isEnabled());
    // Captions a user reads, not the commands' names.
    EXPECT_EQ(w->Action(QStringLiteral("aHistoryBack"))->text(), QStringLiteral("Back"));
    EXPECT_EQ(w->Action(QStringLiteral("aHistoryForward"))->text(), QStringLiteral("Forward"));
    c->xAxis->setRange(100, 300);
    w->AddExtentToHistory();
    c->xAxis->setRange(200, 250);
    w->AddExtentToHistory();
    w->EnableDisable();
    EXPECT_TRUE(w->Action(QStringLiteral("aHistoryBack"))->isEnabled());
    EXPECT_FALSE(w->Action(QStringLiteral("aHistoryForward"))->isEnabled());
    w->Action(QStringLiteral("aHistoryBack"))->trigger();
    EXPECT_DOUBLE_EQ(c->xAxis->range().lower, 100);
    EXPECT_DOUBLE_EQ(c->xAxis->range().upper, 300);
    w->Action(QStringLiteral("aHistoryBack"))->trigger();
    EXPECT_DOUBLE_EQ(c->xAxis->range().lower, x0.lower);
    EXPECT_DOUBLE_EQ(c->xAxis->range().upper, x0.upper);
    EXPECT_FALSE(w->Action(QStringLiteral("aHistoryBack"))->isEnabled());
    w->Action(QStringLiteral("aHistoryForward"))->trigger();
    EXPECT_DOUBLE_EQ(c->xAxis->range().lower, 100);
    // "Undo Zoom" shows the full extent again; the top plot and slider follow.
    w->Action(QStringLiteral("aUndoZoom"))->trigger();
    EXPECT_DOUBLE_EQ(c->xAxis->range().lower, s.Profile->ExtentFull()->MinX());
    EXPECT_DOUBLE_EQ(c->xAxis->range().upper, s.Profile->ExtentFull()->MaxX());
    EXPECT_DOUBLE_EQ(w->TopPlotChartLeft()->BottomAxis()->range().lower, s.Profile->ExtentFull()->MinX());
    // Closing empties the history.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(history->Count(), 0);
}

using namespace xyzedittest;

TEST(ProfileTools, TheEditorToolBarAndTheDeleteKeyDeleteTheSelectionThroughTheSession)
{
    NEED_SQLITE();
    TEditFixture f(false);
    InstallXYZPointsEditing();
    ASSERT_TRUE(f.Make());
    auto *profile = new TekKvFenceProfile(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(profile);
    profile->SetTop(100);
    profile->SetBottom(-100);
    TqmCoords nodes;
    nodes.AddNew(499900, 6100000, 0);
    nodes.AddNew(500300, 6100000, 0);
    profile->SetNodes(nodes);
    TfKvFenceProfileWindow *w = OpenWindow(profile);
    ASSERT_NE(w, nullptr);
    KalvoraGlobal()->SetEditActionsProfile(true);
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    // The session's commands for profile windows are on the window's tool bar.
    QToolBar *bar = w->EditorToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    QAction *del = nullptr, *undo = nullptr;
    for (QAction *a : bar->actions()) {
        if (a->objectName() == QLatin1String("aSelectDelete"))
            del = a;
        if (a->objectName() == QLatin1String("aEditUndo"))
            undo = a;
    }
    ASSERT_NE(del, nullptr);
    ASSERT_NE(undo, nullptr);
    auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(w->Chart1()->FindProfileSeries(f.Set));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->PointSeries()->Count(), 5);

    const struct
    {
        const char *Case;
        std::function<void()> Delete;
    } cases[] = {
        {"the tool bar's command", [del] { del->trigger(); }},
        {"the Delete key in the window",
         [w] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
             QApplication::sendEvent(w, &key);
         }},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        // Selected with their notices (the session's commands follow the selection).
        f.Set->UnselectAll(true);
        f.Set->SelectObject(f.Index(QStringLiteral("{00000000-0000-0000-0000-00000000000b}")), true);
        f.Set->SelectObject(f.Index(QStringLiteral("{00000000-0000-0000-0000-00000000000d}")), true);
        ASSERT_TRUE(del->isEnabled());
        x.Delete();
        ASSERT_EQ(f.Set->PointCount(), 3);
        EXPECT_LT(f.Index(QStringLiteral("{00000000-0000-0000-0000-00000000000b}")), 0);
        EXPECT_LT(f.Index(QStringLiteral("{00000000-0000-0000-0000-00000000000d}")), 0);
        // The chart follows the session's notices.
        EXPECT_EQ(b->PointSeries()->Count(), 3);
        // One undo of the session brings both back.
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
        EXPECT_EQ(f.Set->PointCount(), 5);
        EXPECT_GE(f.Index(QStringLiteral("{00000000-0000-0000-0000-00000000000b}")), 0);
        EXPECT_EQ(b->PointSeries()->Count(), 5);
    }
    // Stopping the session takes the commands off the tool bar.
    f.Answers.SetAnswer(TModalResult::mrNo);
    ASSERT_TRUE(editor->StopSession(f.Set));
    QApplication::processEvents();
    EXPECT_TRUE(bar->actions().isEmpty());
    EXPECT_TRUE(bar->isHidden());
    KalvoraGlobal()->SetEditActionsProfile(false);
}

namespace {

// A 3D grid over the first profile's scene: nodes every 10 from (0, 0, -40)
// to (1000, 600, 60), every node 1.
std::unique_ptr<TGrid> OnesGrid()
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    g->InitGrid(0, 0, -40, 1000, 600, 60, 101, 61, 11, TGridValueType::gvtSingle);
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 61; ++j)
            for (int i = 0; i < 101; ++i)
                g->SetValue(i, j, k, 1);
    g->UpdateValueProperties();
    return g;
}

} // namespace

TEST(ProfileTools, AStrokeOfTheMoveAndApplyToolSetsExactlyTheNodesUnderIt)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    grid->SetSilentDisplayName(QStringLiteral("Units"));
    s.fx.RootObject->AddChild(grid);
    EditingSceneUi ui;
    IekKvSceneUi *previous = SetSceneUi(&ui);
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    using T = TekKvProfileChartCore::TEditTool;
    struct Node
    {
        int I, J, K;
        auto operator<=>(const Node &) const = default;
    };
    struct Step
    {
        double D, Z; // profile distance and elevation
        bool Held;   // the left button is held
    };
    const struct
    {
        const char *Case;
        bool Edited;
        T Tool;
        Qt::MouseButton Button;
        std::vector<Step> Stroke; // the first step is the mouse down
        std::set<Node> Set;
    } cases[] = {
        {"a stroke along the first segment",
         true,
         T::etGridMoveApply,
         Qt::LeftButton,
         {{100, 0, true}, {150, 0, true}, {200, 10, true}},
         {{20, 10, 4}, {25, 10, 4}, {30, 10, 5}}},
        {"over the bend onto the second segment",
         true,
         T::etGridMoveApply,
         Qt::LeftButton,
         {{590, -10, true}, {650, -10, true}},
         {{69, 10, 3}, {70, 15, 3}}},
        {"moves without the button only follow",
         true,
         T::etGridMoveApply,
         Qt::LeftButton,
         {{100, 0, true}, {150, 0, false}, {200, 0, false}},
         {{20, 10, 4}}},
        {"the move tool only places the shape", true, T::etGridMove, Qt::LeftButton, {{100, 0, true}}, {}},
        {"the right button", true, T::etGridMoveApply, Qt::RightButton, {{100, 0, true}}, {}},
        {"the grid is not edited", false, T::etGridMoveApply, Qt::LeftButton, {{100, 0, true}, {150, 0, true}}, {}},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        grid->SetGrid(OnesGrid());
        TekGridEditorSettings &es = *grid->EditSettings();
        es.Geometry = TekGridEditGeometry::gegBox;
        es.Algorithm = TekGridEditAlgorithm::geaSetValue;
        es.SetValue = 9;
        es.SetBlanksOnly = false;
        es.BoxRadiusX = es.BoxRadiusY = es.BoxRadiusZ = 4; // the nearest node only
        chart.UpdateProfile();
        auto *b = dynamic_cast<TekKvProfileSeriesGrid3D *>(chart.FindProfileSeries(grid));
        ASSERT_NE(b, nullptr);
        ui.Edited = x.Edited ? grid : nullptr;
        chart.EditTool = x.Tool;
        for (std::size_t k = 0; k < x.Stroke.size(); ++k) {
            const Step &st = x.Stroke[k];
            chart.MouseFencePos = st.D;
            PositionAt(st.D, chart.MouseEasting, chart.MouseNorthing);
            chart.MouseElevation = st.Z;
            chart.MouseLeftDown = st.Held && x.Button == Qt::LeftButton;
            if (k == 0)
                b->ChartMouseDown(x.Button, Qt::NoModifier, 0, 0, st.D, st.Z);
            else
                b->ChartMouseMove();
        }
        std::set<Node> changed;
        const TGrid *g = grid->Grid();
        for (int k = 0; k < 11; ++k)
            for (int j = 0; j < 61; ++j)
                for (int i = 0; i < 101; ++i)
                    if (g->GetValue(i, j, k) != 1)
                        changed.insert({i, j, k});
        EXPECT_EQ(changed, x.Set);
        for (const Node &n : changed)
            EXPECT_EQ(g->GetValue(n.I, n.J, n.K), 9.0);
        // The editor's shape stands at the last mouse position.
        if (x.Edited && x.Button == Qt::LeftButton) {
            const Step &last = x.Stroke.back();
            double e = 0, n = 0;
            PositionAt(last.D, e, n);
            EXPECT_DOUBLE_EQ(es.CenterX, e);
            EXPECT_DOUBLE_EQ(es.CenterY, n);
            EXPECT_DOUBLE_EQ(es.CenterZ, last.Z);
        }
    }
    SetSceneUi(previous);
}

TEST(ProfileTools, TheCursorOfAnotherViewIsMarkedWhereItLiesAlongTheProfile)
{
    ProfileScene s;
    s.Profile->Settings().MaxBuffer = 30;
    s.Profile->SetOrthoVisible(true);
    s.Profile->SetOrthoBuffer(30);
    s.Profile->SetOrthoPos(200); // across the first segment at x = 300
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    TekKvFenceProfileChart *c1 = w->Chart1(), *c2 = w->Chart2();
    QObject otherView;
    const struct
    {
        const char *Case;
        QObject *Sender;
        double E, N, Z;
        bool Main;        // marked in the main chart
        double MainD;     // at this distance
        bool Ortho;       // marked in the orthogonal chart
        double OrthoAbsD; // at this distance from its middle
    } cases[] = {
        {"beside the first segment, on the orthogonal one", &otherView, 300, 110, 20, true, 200, true, 10},
        {"beside the second segment", &otherView, 710, 250, -5, true, 750, false, 0},
        {"farther than the buffer", &otherView, 300, 200, 0, false, 0, false, 0},
        {"the main chart's own mouse", c1, 300, 110, 20, false, 0, true, 10},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        c1->ClearMarks();
        c2->ClearMarks();
        w->CursorMoved(x.Sender, x.E, x.N, x.Z, true);
        double d = 0, z = 0;
        ASSERT_EQ(c1->CursorMark(d, z), x.Main);
        if (x.Main) {
            EXPECT_NEAR(d, x.MainD, 1e-9);
            EXPECT_EQ(z, x.Z);
        }
        ASSERT_EQ(c2->CursorMark(d, z), x.Ortho);
        if (x.Ortho)
            EXPECT_NEAR(std::abs(d), x.OrthoAbsD, 1e-9);
    }
    // The working elevation of another view is marked in both charts.
    w->ElevationMoved(&otherView, 12.5);
    double z = 0;
    EXPECT_TRUE(c1->ElevationMark(z));
    EXPECT_EQ(z, 12.5);
    EXPECT_TRUE(c2->ElevationMark(z));
    // The marks are drawn in gray over the chart.
    c1->replot();
    const QImage img = c1->toPixmap().toImage();
    const int y = int(std::lround(c1->yAxis->coordToPixel(12.5)));
    const int x = c1->PlotRect().center().x();
    const QColor mark = img.pixelColor(x, y);
    EXPECT_EQ(mark, QColor(Qt::gray));
}

TEST(ProfileTools, TheInsertMarkerFollowsTheChartMouseSnapsLocksWithCtrlAndAClickInsertsAtIt)
{
    NEED_SQLITE();
    TEditFixture f(false);
    InstallXYZPointsEditing();
    ASSERT_TRUE(f.Make());
    CleanPoints clean;
    const std::function<std::uint32_t()> previousClock = TekKvProfileSeriesXYZPoints::InsertClock();
    std::uint32_t tick = 100000;
    TekKvProfileSeriesXYZPoints::InsertClock() = [&tick] { return tick; };
    auto *profile = new TekKvFenceProfile(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(profile);
    profile->SetTop(100);
    profile->SetBottom(-100);
    TqmCoords nodes;
    nodes.AddNew(499900, 6100000, 0);
    nodes.AddNew(500300, 6100000, 0);
    profile->SetNodes(nodes);
    profile->Settings().MaxBuffer = 30;
    // Another set with one point at distance 300 (5 off the profile), and a
    // well at distance 350 (3 off) with layers 50..40 and 40..20.
    auto *other = new TekKvXYZPoints(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(other);
    std::vector<TekXYZPoint> points;
    TekXYZPoint t = other->CreatePoint();
    t.IDStr = QStringLiteral("T1");
    t.Uid = QUuid::createUuid();
    t.Easting = 500200;
    t.Northing = 6100005;
    t.Elevation = 33;
    t.OrigElevation = 33;
    points.push_back(t);
    other->SetPoints(std::move(points));
    auto *wells = new TekKvWells(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(wells);
    AddWell(*wells, QStringLiteral("W1"), 500250, 6100003, 50,
            {{0, 10, 0x808000, QStringLiteral("S1")}, {10, 30, 0x008080, QStringLiteral("S2")}});
    TfKvFenceProfileWindow *w = OpenWindow(profile);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(KalvoraEditor()->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    TekXYZInsertPoint *marker = f.Set->EditInsertPoint();
    ASSERT_NE(marker, nullptr);
    SetActiveTool(TekKvToolType::ttXYZInsert);
    QApplication::processEvents();
    w->ApplyTool(TekKvToolType::ttXYZInsert);
    TekKvFenceProfileChart &chart = *w->Chart1();
    chart.replot();
    auto key = [w](QEvent::Type AType, Qt::KeyboardModifiers AMods) {
        QKeyEvent k(AType, Qt::Key_Control, AMods);
        QApplication::sendEvent(w, &k);
    };

    const struct
    {
        const char *Case;
        double D, Z; // the mouse in the chart
        bool SnapActive;
        bool Rest;    // the mouse rests before Ctrl goes down (else Ctrl looks up what is under it)
        bool Snapped; // the marker snaps to E, N, Z
        double E, N, SZ;
    } cases[] = {
        {"over nothing", 150, 10, true, true, false, 0, 0, 0},
        {"over the other set's point", 300, 33, true, true, true, 500200, 6100005, 33},
        {"over a well layer: its nearer boundary", 350, 42, true, true, true, 500250, 6100003, 40},
        {"Ctrl looks up the point under the mouse", 300, 33, true, false, true, 500200, 6100005, 33},
        {"snapping switched off", 300, 33, false, true, false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        f.Set->EditSettings().SnapActive = c.SnapActive;
        // Away first, so that each case starts unsnapped.
        const QPoint away = Pixel(chart, 50, -50);
        chart.MouseMove(Qt::NoModifier, away.x(), away.y());
        chart.MouseStopped();
        ASSERT_FALSE(marker->Snapped());
        const QPoint at = Pixel(chart, c.D, c.Z);
        chart.MouseMove(Qt::NoModifier, at.x(), at.y());
        const double mouseE = chart.MouseEasting, mouseN = chart.MouseNorthing, mouseZ = chart.MouseElevation;
        // Not yet snapped: the marker stands at the mouse's place on the profile.
        EXPECT_DOUBLE_EQ(marker->GetEasting(), mouseE);
        EXPECT_DOUBLE_EQ(marker->GetNorthing(), 6100000);
        EXPECT_DOUBLE_EQ(marker->GetElevation(), mouseZ);
        if (c.Rest)
            chart.MouseStopped();
        else
            EXPECT_FALSE(marker->Snapped());
        key(QEvent::KeyPress, Qt::ControlModifier);
        EXPECT_TRUE(marker->Locked());
        ASSERT_EQ(marker->Snapped(), c.Snapped);
        const double e = c.Snapped ? c.E : mouseE, n = c.Snapped ? c.N : mouseN, z = c.Snapped ? c.SZ : mouseZ;
        EXPECT_DOUBLE_EQ(marker->GetEasting(), e);
        EXPECT_DOUBLE_EQ(marker->GetNorthing(), n);
        EXPECT_DOUBLE_EQ(marker->GetElevation(), z);
        // The chart draws it where it lies along the profile, red while locked.
        double markD = 0, markZ = 0;
        int style = -1;
        ASSERT_TRUE(chart.InsertMark(markD, markZ, style));
        EXPECT_NEAR(markD, e - 499900, 1e-6);
        EXPECT_DOUBLE_EQ(markZ, z);
        EXPECT_EQ(style, 2);
        // Locked: moves with Ctrl held leave it where it is.
        const QPoint click = Pixel(chart, c.D - 60, c.Z - 20);
        chart.MouseMove(Qt::ControlModifier, click.x(), click.y());
        chart.MouseStopped();
        EXPECT_DOUBLE_EQ(marker->GetEasting(), e);
        EXPECT_DOUBLE_EQ(marker->GetElevation(), z);
        // A Ctrl+click inserts one point: at the marker's target when it
        // snapped, else at the clicked position.
        tick += 1000;
        const int before = f.Set->PointCount();
        chart.MouseDown(Qt::LeftButton, Qt::ControlModifier, click.x(), click.y());
        chart.MouseUp(Qt::LeftButton, Qt::ControlModifier, click.x(), click.y());
        ASSERT_EQ(f.Set->PointCount(), before + 1);
        const TekXYZPoint &p = f.Set->Point(before);
        if (c.Snapped) {
            EXPECT_DOUBLE_EQ(p.Easting, c.E);
            EXPECT_DOUBLE_EQ(p.Northing, c.N);
            EXPECT_DOUBLE_EQ(p.Elevation, c.SZ);
            EXPECT_NE(p.SnapType, 0);
        } else {
            EXPECT_DOUBLE_EQ(p.Easting, chart.MouseEasting);
            EXPECT_DOUBLE_EQ(p.Northing, 6100000);
            EXPECT_DOUBLE_EQ(p.Elevation, chart.MouseElevation);
            EXPECT_EQ(p.SnapType, 0);
        }
        EXPECT_EQ(other->PointCount(), 1);
        // Ctrl up frees the marker; one undo takes the insertion back.
        key(QEvent::KeyRelease, Qt::NoModifier);
        EXPECT_FALSE(marker->Locked());
        ASSERT_TRUE(chart.InsertMark(markD, markZ, style));
        EXPECT_EQ(style, c.Snapped ? 1 : 0);
        f.Set->EditUndo();
        ASSERT_EQ(f.Set->PointCount(), before);
    }
    f.Answers.SetAnswer(TModalResult::mrNo);
    EXPECT_TRUE(KalvoraEditor()->StopSession(f.Set));
    TekKvProfileSeriesXYZPoints::InsertClock() = previousClock;
}

namespace {

// An edit log with undo through the grid editor engine.
class TPolygonEditLog : public IekGridEditLog
{
public:
    std::vector<std::pair<std::unique_ptr<TekGridEditorSettings>, std::unique_ptr<TekEditNodeChanges>>> Entries;
    void AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings, std::unique_ptr<TekEditNodeChanges> AChanges,
                      bool AUndoing, bool ARedoing) override
    {
        if (!AUndoing && !ARedoing)
            Entries.emplace_back(std::move(ASettings), std::move(AChanges));
    }
    bool Undo(TGrid &AGrid)
    {
        if (Entries.empty())
            return false;
        GridEditor()->ApplyEditNodeChanges(AGrid, std::move(Entries.back().first), std::move(Entries.back().second),
                                           true, false, false);
        Entries.pop_back();
        return true;
    }
};

bool InsidePolygon(const std::vector<std::pair<double, double>> &P, double X, double Y)
{
    bool in = false;
    for (std::size_t a = 0, b = P.size() - 1; a < P.size(); b = a++)
        if ((P[a].second > Y) != (P[b].second > Y)
            && X < (P[b].first - P[a].first) * (Y - P[a].second) / (P[b].second - P[a].second) + P[a].first)
            in = !in;
    return in;
}

} // namespace

TEST(ProfileTools, APolygonDigitizedInTheWindowEditsTheNodesInsideItAndUndoRestoresThem)
{
    ProfileScene s;
    CleanPoints clean;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    grid->SetSilentDisplayName(QStringLiteral("Units"));
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(OnesGrid());
    TPolygonEditLog log;
    TekKvGrid3D::SetGridEditLog(&log);
    TekKvGrid3D::SetGridEditReplay([&log](TGrid &AGrid, bool ARedo) { return !ARedo && log.Undo(AGrid); });
    InstallGridEditorForm();
    EditingSceneUi ui;
    IekKvSceneUi *previous = SetSceneUi(&ui);
    ui.Edited = grid;
    grid->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(grid->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    TekKvFenceProfileChart *c1 = w->Chart1();
    auto *b = dynamic_cast<TekKvProfileSeriesGrid3D *>(c1->FindProfileSeries(grid));
    ASSERT_NE(b, nullptr);
    TGrid start(TGridValueType::gvtSingle);
    start.Assign(*grid->Grid());
    TekGridEditorSettings &es = *grid->EditSettings();
    es.Algorithm = TekGridEditAlgorithm::geaSetValue;
    es.SetValue = 9;
    es.SetBlanksOnly = false;
    form->InitControls(es);

    // The profile windows serve the choice; Apply waits for a polygon.
    const int choice = form->cbGeometry->findText(QStringLiteral("Profile Polygon"));
    ASSERT_GE(choice, 0);
    auto *items = qobject_cast<QStandardItemModel *>(form->cbGeometry->model());
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->item(choice)->isEnabled());
    ASSERT_TRUE(form->aToolGridPolyVert->isEnabled());
    form->aToolGridPolyVert->trigger();
    QApplication::processEvents();
    EXPECT_EQ(es.Geometry, TekGridEditGeometry::gegPolyVert);
    EXPECT_FALSE(form->aEditApply->isEnabled());
    EXPECT_TRUE(form->aEditApply->toolTip().contains(QStringLiteral("at least three points")));

    // Two clicks: still no polygon.
    const std::vector<std::pair<double, double>> clicks = {{123, -27}, {287, -31}, {301, 21}, {151, 33}};
    auto click = [&](const std::pair<double, double> &APoint) {
        const QPoint p = Pixel(*c1, APoint.first, APoint.second);
        c1->MouseDown(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
        c1->MouseUp(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
        QApplication::processEvents();
    };
    click(clicks[0]);
    click(clicks[1]);
    EXPECT_EQ(es.EditedProfileChart, static_cast<IekGridEditProfileChart *>(c1));
    EXPECT_FALSE(form->aEditApply->isEnabled());
    grid->EditApply(); // refused by the chart: nothing changes
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 61; ++j)
            for (int i = 0; i < 101; ++i)
                ASSERT_EQ(grid->Grid()->GetValue(i, j, k), 1.0);
    click(clicks[2]);
    click(clicks[3]);
    ASSERT_TRUE(form->aEditApply->isEnabled());

    // The polygon as the chart holds it (the clicks through the pixels).
    std::vector<std::pair<double, double>> polygon;
    const TqmCoords &fence = DigiSeriesOf(*c1, false)->CoordsFence();
    ASSERT_EQ(fence.Count(), 4);
    for (int i = 0; i < fence.Count(); ++i)
        polygon.emplace_back(fence[i]->Easting(), fence[i]->Elevation());
    const double buffer = s.Profile->GetDefaultBuffer(); // the grid has no buffer of its own
    std::set<std::tuple<int, int, int>> expected, changed;
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 61; ++j)
            for (int i = 0; i < 101; ++i) {
                const double x = 10.0 * i, y = 10.0 * j, z = -40 + 10.0 * k;
                if (x >= 100 && x <= 700 && std::abs(y - 100) < buffer && InsidePolygon(polygon, x - 100, z))
                    expected.insert({i, j, k});
            }
    ASSERT_GT(expected.size(), 100u);
    form->aEditApply->trigger();
    const TGrid &g = *grid->Grid();
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 61; ++j)
            for (int i = 0; i < 101; ++i)
                if (g.GetValue(i, j, k) != 1.0) {
                    changed.insert({i, j, k});
                    EXPECT_EQ(g.GetValue(i, j, k), 9.0);
                }
    EXPECT_EQ(changed, expected);
    grid->EditUndo();
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 61; ++j)
            for (int i = 0; i < 101; ++i)
                ASSERT_EQ(g.GetValue(i, j, k), start.GetValue(i, j, k)) << i << "," << j << "," << k;

    // Taking points off the polygon takes the preview and Apply with it.
    EXPECT_GT(grid->EditNodeChanges()->Count(), 0);
    w->EnableDisable();
    QAction *deleteLast = w->Action(QStringLiteral("aDigiDeleteLast"));
    ASSERT_TRUE(deleteLast->isEnabled());
    auto settle = [] {
        // The windows answer the change with messages of their own.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    deleteLast->trigger();
    settle();
    EXPECT_TRUE(form->aEditApply->isEnabled()); // three points left
    deleteLast->trigger();
    settle();
    EXPECT_FALSE(form->aEditApply->isEnabled());
    EXPECT_EQ(grid->EditNodeChanges()->Count(), 0);

    // The window going leaves the settings no chart of it.
    delete w;
    EXPECT_EQ(es.EditedProfileChart, nullptr);
    grid->StopEditing();
    ui.Edited = nullptr;
    SetSceneUi(previous);
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    TekKvGrid3D::SetGridEditLog(nullptr);
    TekKvGrid3D::SetGridEditReplay(nullptr);
}
