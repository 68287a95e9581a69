// The profile window along a profile across a surface and wells: the
// surface's line lies at the grid's interpolated values and breaks where the
// grid is blank, every well within the buffer stands at its distance with
// its layers at their depths, and the window comes from the profile itself.
#include "ProfileSceneFixture.h"

#include "kvObjectEditors.h"
#include "kvFenceProfileWindow.h"
#include "kvODVModels.h"
#include "kvProfilePlottables.h"
#include "kvProfileSeriesPoints.h"
#include "kvProfileSeriesStacks.h"
#include "kvSceneUi.h"
#include "kvXYZPoints.h"
#include "kvProfileSeriesSurface.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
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

TekChartSeriesSurface *SurfaceLine(const TekKvProfileChartCore &AChart)
{
    for (TekChartSeries *s : AChart.Series())
        if (auto *l = dynamic_cast<TekChartSeriesSurface *>(s))
            return l;
    return nullptr;
}

std::map<QString, TekChartSeriesWell *> WellSeries(const TekKvProfileChartCore &AChart)
{
    std::map<QString, TekChartSeriesWell *> r;
    for (TekChartSeries *s : AChart.Series())
        if (auto *w = dynamic_cast<TekChartSeriesWell *>(s))
            r[w->KvWell->IDStr()] = w;
    return r;
}

// A 1D model of the collection with layers (top, bottom, resistivity).
TekKvODVModel *AddModel(TekKvODVModels &AModels, const QString &AName, double AEasting, double ANorthing,
                        double AElevation, const std::vector<std::tuple<float, float, float>> &ALayers)
{
    std::unique_ptr<TekKvCylinderStack> s = AModels.CreateStack();
    auto *m = static_cast<TekKvODVModel *>(s.get());
    m->ModelName = AName;
    s->SetIDStr(AName);
    s->SetEasting(AEasting);
    s->SetNorthing(ANorthing);
    s->SetElevation(AElevation);
    s->SetOrigElevation(float(AElevation));
    for (const auto &[top, bottom, rho] : ALayers) {
        auto *i = dynamic_cast<TekKvCylinderLayerODVInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        if (!i)
            return nullptr;
        i->Top = top;
        i->Bottom = bottom;
        i->Rho = rho;
        i->Color = 0x0080FF;
    }
    AModels.AddStack(std::move(s));
    return m;
}

TekChartSeriesODV *ModelSeries(const TekKvProfileChartCore &AChart, const TekKvODVModel *AModel)
{
    for (TekChartSeries *s : AChart.Series())
        if (auto *m = dynamic_cast<TekChartSeriesODV *>(s); m && m->KvODVModel == AModel)
            return m;
    return nullptr;
}

// A scene with one 1D model 20 north of the first segment, 350 along it.
struct ModelScene
{
    ModelScene()
    {
        Models = new TekKvODVModels(s.fx.RootObject);
        Models->SetSilentDisplayName(QStringLiteral("Soundings"));
        s.fx.RootObject->AddChild(Models);
        Model = AddModel(*Models, QStringLiteral("TEM 12"), 450, 120, 70, {{0, 10, 7.256f}, {10, 30, 152.4f}});
    }
    ProfileScene s;
    TekKvODVModels *Models = nullptr;
    TekKvODVModel *Model = nullptr;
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

TEST(ProfileWindow, ADragBoxOfThePointerToolSelectsTheEditedSetsPointsInsideIt)
{
    ProfileScene s;
    auto *set = new TekKvXYZPoints(s.fx.RootObject);
    s.fx.RootObject->AddChild(set);
    std::vector<TekXYZPoint> points;
    // On the first segment at distances 100, 150 and 400.
    for (const auto &[id, e, z] : {std::tuple{"P1", 200.0, 20.0}, {"P2", 250.0, 30.0}, {"P3", 500.0, 40.0}}) {
        TekXYZPoint p = set->CreatePoint();
        p.IDStr = QString::fromLatin1(id);
        p.Easting = e;
        p.Northing = 100;
        p.Elevation = z;
        p.OrigElevation = z;
        points.push_back(p);
    }
    set->SetPoints(std::move(points));
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    EditingSceneUi ui;
    IekKvSceneUi *previous = SetSceneUi(&ui);
    TekKvFenceProfileChart *c = w->Chart1();
    auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(c->FindProfileSeries(set));
    ASSERT_NE(b, nullptr);
    const auto map = c->AxisMapFor(b->PointSeries());
    auto px = [&](double AD, double AZ) {
        return QPoint(int(std::lround(map->XToPixel(AD))), int(std::lround(map->YToPixel(AZ))));
    };
    const struct
    {
        const char *Case;
        bool Edited;
        QPoint From, To;
        bool Selected[3];
    } cases[] = {
        {"around P2, dragged up and right", true, px(120, 10), px(300, 45), {false, true, false}},
        {"around P1 and P2, dragged down and left", true, px(300, 45), px(50, 10), {true, true, false}},
        {"two pixels wide", true, px(150, 10) - QPoint(1, 0), px(150, 45) + QPoint(1, 0), {false, false, false}},
        {"not edited", false, px(50, 0), px(450, 50), {false, false, false}},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        set->UnselectAll(false);
        ui.Edited = x.Edited ? set : nullptr;
        c->MouseDown(Qt::LeftButton, Qt::NoModifier, x.From.x(), x.From.y());
        c->MouseMove(Qt::NoModifier, x.To.x(), x.To.y());
        c->MouseUp(Qt::LeftButton, Qt::NoModifier, x.To.x(), x.To.y());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(set->Point(i).Selected, x.Selected[i]) << i;
    }
    SetSceneUi(previous);
}

TEST(ProfileWindow, AModelStandsAtItsDistanceNamedAndLabelledWithItsResistivities)
{
    ModelScene m;
    ASSERT_NE(m.Model, nullptr);
    TfKvFenceProfileWindow *w = OpenWindow(m.s.Profile);
    ASSERT_NE(w, nullptr);
    const TekChartSeriesODV *series = ModelSeries(*w->Chart1(), m.Model);
    ASSERT_NE(series, nullptr);
    EXPECT_DOUBLE_EQ(series->FencePos, 350);
    EXPECT_EQ(series->Title, QStringLiteral("TEM 12"));
    EXPECT_EQ(series->GetTopLabelText(), QStringLiteral("TEM 12"));
    // Below 10 with two decimals, from 10 on without.
    EXPECT_EQ(series->GetLayerLabelText(0), QStringLiteral("7.26"));
    EXPECT_EQ(series->GetLayerLabelText(1), QStringLiteral("152"));
}

TEST(ProfileWindow, InspectShowsTheClickedModelsInspectorWhenTheProgramHasOne)
{
    ModelScene m;
    ASSERT_NE(m.Model, nullptr);
    TfKvFenceProfileWindow *w = OpenWindow(m.s.Profile);
    ASSERT_NE(w, nullptr);
    TekKvFenceProfileChart *c = w->Chart1();
    const TekChartSeriesODV *series = ModelSeries(*c, m.Model);
    ASSERT_NE(series, nullptr);
    const auto map = c->AxisMapFor(series);
    const QPoint onModel(int(map->XToPixel(350)), int(map->YToPixel(55)));
    const QPoint besideIt(int(map->XToPixel(450)), int(map->YToPixel(140)));
    QAction *inspect = w->Action(QStringLiteral("aODVInspect"));
    ASSERT_NE(inspect, nullptr);

    const TekKvObjectEditors saved = KvObjectEditors();
    std::vector<TekKvODVModel *> shown;
    const struct
    {
        const char *Case;
        bool Installed;
        QPoint At;
        bool Visible;
    } cases[] = {
        {"model, no inspector", false, onModel, true},
        {"model, inspector installed", true, onModel, true},
        {"nothing clicked", true, besideIt, false},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        shown.clear();
        using TInspectorFactory = std::function<QObject *(TekKvODVModel *, const TekKvApplyEvent &)>;
        KvObjectEditors().RegisterPartOf<TekKvODVModel>(
            TekKvODVModel::InspectorKey(),
            x.Installed ? TInspectorFactory([&shown](TekKvODVModel *AModel, const TekKvApplyEvent &) -> QObject * {
                shown.push_back(AModel);
                return nullptr;
            })
                        : TInspectorFactory());
        emit c->customContextMenuRequested(x.At);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_EQ(inspect->isVisible(), x.Visible);
        EXPECT_EQ(inspect->isEnabled(), x.Visible && x.Installed);
        inspect->trigger();
        const std::vector<TekKvODVModel *> expected =
            x.Visible && x.Installed ? std::vector<TekKvODVModel *>{m.Model} : std::vector<TekKvODVModel *>{};
        EXPECT_EQ(shown, expected);
    }
    KvObjectEditors() = saved;
}

TEST(ProfileWindow, TheProfileOpensItsWindowThroughTheInstalledFactory)
{
    ProfileScene s;
    ASSERT_TRUE(TekKvFenceProfile::HasProfileWindowFactory());
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(s.Profile->GetProfileWindowVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Section A"));
    EXPECT_EQ(w->Chart1()->Title()->text(), QStringLiteral("Section A"));
    s.Profile->ShowProfileWindow(); // the same window again
    EXPECT_EQ(s.Profile->ProfileWindow(), w);
    // Every series has its plottable on the main chart.
    for (TekChartSeries *series : w->Chart1()->Series()) {
        TekProfileSeriesPlottable *p = w->Chart1()->PlottableOf(series);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->parentPlot(), w->Chart1());
    }
    // A plain profile's backdrop cannot be rendered again for a zoom.
    ASSERT_NE(w->Action(QStringLiteral("aDynamicBitmapZoom")), nullptr);
    EXPECT_FALSE(w->Action(QStringLiteral("aDynamicBitmapZoom"))->isVisible());
    // Without a point of a point set under the mouse there is no image plane to edit.
    QAction *imagePlane = w->Action(QStringLiteral("aEditorShowMetaplane"));
    ASSERT_NE(imagePlane, nullptr);
    EXPECT_FALSE(imagePlane->isVisible());
    EXPECT_FALSE(imagePlane->isEnabled());
    // Closing the window frees it; the profile then has none and makes a new one.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.Profile->ProfileWindow(), nullptr);
    EXPECT_FALSE(s.Profile->GetProfileWindowVisible());
    EXPECT_NE(OpenWindow(s.Profile), nullptr);
}

TEST(ProfileWindow, TheProfileReadsItsWindowsRangesAndDigitizedPoints)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    w->resize(800, 600);
    w->Chart1()->replot();
    // A change of the profile records the main chart's axis ranges as its full extent.
    s.Profile->ObjectChanged(s.Profile);
    const QCPRange x = w->Chart1()->xAxis->range(), y = w->Chart1()->yAxis->range();
    EXPECT_DOUBLE_EQ(s.Profile->ExtentFull()->MinX(), x.lower);
    EXPECT_DOUBLE_EQ(s.Profile->ExtentFull()->MaxX(), x.upper);
    EXPECT_DOUBLE_EQ(s.Profile->ExtentFull()->MinY(), y.lower);
    EXPECT_DOUBLE_EQ(s.Profile->ExtentFull()->MaxY(), y.upper);
    // No points digitized: none counted in either chart.
    EXPECT_EQ(s.Profile->GetDigiCoordsFenceCount(), 0);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.Profile->GetDigiCoordsFenceCount(), 0);
}

TEST(ProfileWindow, TheSurfaceLineLiesAtTheGridsInterpolatedValues)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    const TekChartSeriesSurface *line = SurfaceLine(*w->Chart1());
    ASSERT_NE(line, nullptr);
    // 61 samples on the first segment (0..600), 32 on the last (600..910).
    ASSERT_EQ(line->Count(), 61 + 32);
    std::map<double, int> index;
    for (int i = 0; i < line->Count(); ++i)
        index.emplace(line->XValue(i), i); // the first of two samples at a node
    struct Row
    {
        double Distance;
        bool Blank;
    };
    // Samples lie every 10 from each node; x in 300..400 is blank.
    const Row rows[] = {{0, false},  {50, false},  {180, false}, {230, true},  {250, true},
                        {270, true}, {320, false}, {600, false}, {730, false}, {900, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Distance);
        const double d = r.Distance;
        ASSERT_TRUE(index.count(d));
        const int i = index[d];
        double e = 0, n = 0;
        PositionAt(d, e, n);
        EXPECT_EQ(line->IsGap(i), r.Blank);
        if (r.Blank)
            continue;
        EXPECT_DOUBLE_EQ(line->YValue(i), s.Surface->Grid()->GetValueAt(e, n, true));
        EXPECT_NEAR(line->YValue(i), SurfaceValue(e, n), 0.05);
        EXPECT_EQ(line->ValueColorAt(i), s.Surface->Color);
    }
    // The mouse over the line finds the surface; over the gap nothing.
    TekKvFenceProfileChart *c = w->Chart1();
    const auto map = c->AxisMapFor(line);
    double e = 0, n = 0;
    PositionAt(100, e, n);
    EXPECT_TRUE(c->BelowUpdate(int(map->XToPixel(100)), int(std::lround(map->YToPixel(SurfaceValue(e, n))))));
    EXPECT_EQ(c->MouseObject, s.Surface);
}

TEST(ProfileWindow, WellsStandAtTheirDistanceWithTheirLayersAtTheirDepths)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    const std::map<QString, TekChartSeriesWell *> wells = WellSeries(*w->Chart1());
    // C lies 400 from the profile, beyond the default buffer of 200.
    ASSERT_EQ(wells.size(), 3u);
    ASSERT_EQ(wells.count(QStringLiteral("C")), 0u);

    struct Expect
    {
        const char *Well;
        double X;
        double Origin;                               // the top of the first layer
        std::vector<std::pair<double, TColor>> Bars; // bottom elevation and colour, deepest first
    };
    const Expect expected[] = {
        {"A", 200, 80, {{20, 0xFF0000}, {55, 0x00FF00}, {70, 0x0000FF}}},
        {"B", 800, 55, {{15, 0xFF00FF}, {40, 0x00FFFF}}},
        {"D", 600, 40, {{25, 0x008080}}}, // at the bend's node
    };
    for (const Expect &x : expected) {
        SCOPED_TRACE(x.Well);
        const TekChartSeriesWell *series = wells.at(QString::fromLatin1(x.Well));
        EXPECT_DOUBLE_EQ(series->FencePos, x.X);
        EXPECT_DOUBLE_EQ(series->YOrigin, x.Origin);
        ASSERT_EQ(series->Count(), int(x.Bars.size()));
        for (int i = 0; i < series->Count(); ++i) {
            EXPECT_DOUBLE_EQ(series->XValue(i), x.X);
            EXPECT_DOUBLE_EQ(series->YValue(i), x.Bars[std::size_t(i)].first);
            EXPECT_EQ(series->BarColor(i), x.Bars[std::size_t(i)].second);
        }
    }

    // The layer under the mouse is the one whose depths hold the elevation.
    TekKvFenceProfileChart *c = w->Chart1();
    const TekChartSeriesWell *a = wells.at(QStringLiteral("A"));
    const auto map = c->AxisMapFor(a);
    const struct
    {
        double Elevation;
        int Layer;
    } probes[] = {{75, 0}, {62, 1}, {30, 2}};
    for (const auto &p : probes) {
        SCOPED_TRACE(p.Elevation);
        ASSERT_TRUE(c->BelowUpdate(int(map->XToPixel(a->FencePos)), int(map->YToPixel(p.Elevation))));
        EXPECT_EQ(c->MouseChartSeries(), a);
        EXPECT_EQ(c->MouseObject, s.WellA->CylinderLayerInfos()->Items(p.Layer));
        auto *builder = dynamic_cast<TekKvProfileSeriesWells *>(c->MouseProfileSeries());
        ASSERT_NE(builder, nullptr);
        builder->SeriesMouseDown(c->MouseChartSeries(), c->MouseValueIndex(), Qt::LeftButton, Qt::NoModifier,
                                 int(map->XToPixel(a->FencePos)), int(map->YToPixel(p.Elevation)));
        EXPECT_EQ(builder->ClickedWell, s.WellA);
        EXPECT_EQ(builder->ClickedLayerIndex, p.Layer);
    }
}

TEST(ProfileWindow, TheOrthogonalChartShowsWhatLiesAcrossTheProfile)
{
    ProfileScene s;
    s.Profile->Settings().MaxBuffer = 200;
    s.Profile->SetOrthoBuffer(100);
    s.Profile->SetOrthoPos(200); // across the first segment at x = 300, through well A
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    TekKvFenceProfileChart *c = w->Chart2();
    double lo = 0, hi = 0;
    c->GetBottomRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -200);
    EXPECT_DOUBLE_EQ(hi, 200);
    const std::map<QString, TekChartSeriesWell *> wells = WellSeries(*c);
    ASSERT_EQ(wells.size(), 1u);
    // A lies 50 north of the profile: 50 from the middle of the orthogonal segment.
    EXPECT_NEAR(std::abs(wells.begin()->second->FencePos), 50, 1e-9);
    const TekChartSeriesSurface *line = SurfaceLine(*c);
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->Count(), 0);
    EXPECT_DOUBLE_EQ(line->XValue(0), -200);
}

TEST(ProfileWindow, DeletingAnObjectTakesItsSeriesOffBothCharts)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(WellSeries(*w->Chart1()).empty());
    const int before = w->Chart1()->plottableCount();
    s.Profile->ObjectDeleting(s.Wells);
    EXPECT_TRUE(WellSeries(*w->Chart1()).empty());
    EXPECT_TRUE(WellSeries(*w->Chart2()).empty());
    EXPECT_EQ(w->Chart1()->plottableCount(), before - 3);
    w->Chart1()->replot(); // draws without the freed series
    const QImage img = w->Chart1()->RenderImage(400, 300);
    EXPECT_FALSE(img.isNull());
}

TEST(ProfileWindow, TheProgramsToolBecomesTheChartsTool)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    const struct
    {
        TekKvToolType Tool;
        TqmChartTool Chart;
        const char *Checked; // the window tool shown as checked; none: no visible one
    } cases[] = {
        {TekKvToolType::ttGridMove, TqmChartTool::ctGridMove, nullptr},
        {TekKvToolType::ttDefault, TqmChartTool::ctDefault, "aToolDefault"},
        {TekKvToolType::ttDigitizerRegion, TqmChartTool::ctDigitizer, nullptr},
        {TekKvToolType::ttMeasure, TqmChartTool::ctMeasure, nullptr},
        {TekKvToolType::ttVoxelInsert, TqmChartTool::ctDefault, nullptr}, // a tool the window does not offer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Tool));
        w->ApplyTool(c.Tool);
        EXPECT_EQ(w->Chart1()->ChartTool(), c.Chart);
        EXPECT_EQ(w->Chart2()->ChartTool(), c.Chart);
        if (c.Checked)
            EXPECT_TRUE(w->Action(QString::fromLatin1(c.Checked))->isChecked());
        else
            for (const char *name : {"aToolDefault", "aToolPan", "aToolZoomIn", "aToolZoomOut"})
                EXPECT_FALSE(w->Action(QString::fromLatin1(name))->isChecked()) << name;
    }
}

TEST(ProfileWindow, OnlyAMovableProfileOffersNavigation)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    // Three nodes: nothing moves.
    EXPECT_FALSE(w->Action(QStringLiteral("aNaviForward"))->isEnabled());
    EXPECT_FALSE(w->Navigate(TekKvProfileNaviType::pntForward));

    TqmCoords line;
    line.AddNew(100, 100, 0);
    line.AddNew(700, 100, 0);
    s.Profile->SetNodes(line);
    s.Profile->SetHandlesVisible(true);
    w->EnableDisable();
    EXPECT_TRUE(w->Action(QStringLiteral("aNaviForward"))->isEnabled());
    w->Chart1()->SetBottomRange(0, 600);
    ASSERT_TRUE(w->Navigate(TekKvProfileNaviType::pntExpandHorizPos));
    EXPECT_DOUBLE_EQ(s.Profile->GetLengthFence(), 700);
    double lo = 0, hi = 0;
    w->Chart1()->GetBottomRange(lo, hi);
    EXPECT_DOUBLE_EQ(hi, 700);
    // The wells are cut along the lengthened profile: A now stands 50 further on.
    for (TekChartSeries *series : w->Chart1()->Series())
        if (auto *well = dynamic_cast<TekChartSeriesWell *>(series); well && well->KvWell == s.WellA)
            EXPECT_DOUBLE_EQ(well->FencePos, 250);
}

TEST(ProfileWindow, AFixedVerticalScaleSizesTheMainChart)
{
    ProfileScene s;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    const struct
    {
        double PixelsPerUnit, Exaggeration;
        int Height, Width; // of the plotting area
    } cases[] = {{1, 2, 200, 450}, {2, 5, 400, 360}, {0.5, 1, 100, 450}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Exaggeration);
        s.Profile->Settings().WinScalePPU = c.PixelsPerUnit;
        s.Profile->Settings().WinScaleValue = c.Exaggeration;
        w->Action(QStringLiteral("aWinScaleFixed"))->setChecked(false);
        w->Action(QStringLiteral("aWinScaleFixed"))->trigger();
        ASSERT_TRUE(s.Profile->Settings().WinScaleFixed);
        EXPECT_NEAR(w->Chart1()->ChartHeight(), c.Height, 1);
        EXPECT_NEAR(w->Chart1()->ChartWidth(), c.Width, 1);
        EXPECT_NEAR(w->Chart1()->GetVerticalScale(), c.Exaggeration, 0.05);
        // Zooming would undo the scale.
        EXPECT_FALSE(w->Action(QStringLiteral("aToolZoomIn"))->isEnabled());
    }
    w->Action(QStringLiteral("aWinScaleFixed"))->trigger();
    EXPECT_FALSE(s.Profile->Settings().WinScaleFixed);
    EXPECT_TRUE(w->Action(QStringLiteral("aToolZoomIn"))->isEnabled());
}

TEST(ProfileWindow, ATopPlotSurfaceIsDrawnInTheTopPlotOnly)
{
    ProfileScene s;
    s.Surface->SetIsTopPlot(true);
    s.Surface->SetIsTopPlotLeft(false);
    s.Profile->Settings().TopPlotVisible = true;
    TfKvFenceProfileWindow *w = OpenWindow(s.Profile);
    ASSERT_NE(w, nullptr);
    const TekChartSeriesSurface *line = SurfaceLine(*w->Chart1());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Place, TekChartSeriesPlace::TopPlotRight);
    TekProfileSeriesPlottable *p = w->Chart1()->PlottableOf(line);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parentPlot(), w->TopPlotChartLeft());
    EXPECT_EQ(p->valueAxis(), w->TopPlotChartLeft()->RightAxis());
    // The mouse over the profile chart never finds it.
    const auto map = w->Chart1()->AxisMapFor(nullptr);
    for (int i = 0; i < line->Count(); i += 10)
        if (!line->IsGap(i)
            && w->Chart1()->BelowUpdate(int(map->XToPixel(line->XValue(i))), int(map->YToPixel(line->YValue(i)))))
            EXPECT_NE(w->Chart1()->MouseChartSeries(), line);
    // The window goes with its top plots and their plottables.
    s.Profile->CloseProfileWindow();
    EXPECT_EQ(s.Profile->ProfileWindow(), nullptr);
}
