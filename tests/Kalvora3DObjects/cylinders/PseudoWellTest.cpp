// Pseudo wells: the chart's columns and lines against direct reads of the
// grids at the well, the choices kept per UID through the project XML and
// the first showing, dragging the handle, and what the chart window is given.
#include "PseudoWellFixture.h"
#include "kvClassRegistry.h"
#include "kvFreeformLayer.h"
#include "kvFormHost.h"
#include "kvObjectEditors.h"
#include "kvObjectUtils.h"
#include "qmXMLUtils.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace pseudowelltest;

namespace {

// Grid values: 10 x layer + column index; layer 7 of column 1 is blank.
double GridValue(int i, int j, int k)
{
    if (i == 1 && k == 7)
        return double(TGrid::SingleBlank);
    return 10.0 * k + i;
}

// Samples of a grid at (x, y) for elevations from..to in steps of 10, blank ones left out.
std::vector<double> ExpectedLevels(const TGrid &AGrid, double AX, double AY, double AFrom, double ATo)
{
    std::vector<double> r;
    for (double z = AFrom; z <= ATo + 1e-9; z += 10)
        if (!AGrid.IsBlankValue(AGrid.GetValueAt(AX, AY, z, false)))
            r.push_back(z);
    return r;
}

} // namespace

struct TColumnCase
{
    const char *Name;
    double Easting, Northing, MinZ, MaxZ;
    double FirstZ, LastZ; // the sampled node elevations
};

// Each block stands at a node elevation, dz high and 2 x BarWidth % wide
// around its column, in the colour of the value read straight from the grid.
TEST(PseudoWellChart, GridColumnsAreTheNodeValuesAtTheWell)
{
    const TColumnCase cases[] = {
        // Trunc(-10.5) = -10 and Round(9.5) = 10: sampled from -100 to 100.
        {"range rounded outward", 1012, 2021, -105, 95, -100, 100},
        // Trunc(-2.5) = -2, Round(2.5) = 2 (halves to even).
        {"halves to even", 1012, 2021, -25, 25, -20, 20},
        {"blank node leaves a gap", 1009, 2001, -40, 40, -40, 40},
        {"inside one layer", 1030, 2030, 31, 33, 30, 30},
    };
    for (const TColumnCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Project p;
        TekKvGrid3D *grid = p.AddGrid3D(QStringLiteral("Porosity"), GridValue);
        TekKvPseudoWell *well = p.AddWell(c.Easting, c.Northing, c.MinZ, c.MaxZ);
        well->BarWidth = 8;
        well->IsFirstTimeCreated = true;
        const TekKvPseudoWellChartContent chart = BuildPseudoWellChart(well->CollectChartInput());
        ASSERT_EQ(chart.Columns.size(), 1u);
        const TekKvPseudoWellChartColumn &col = chart.Columns[0];
        EXPECT_EQ(col.Title, QStringLiteral("Porosity"));
        EXPECT_DOUBLE_EQ(col.Position, 1);
        const std::vector<double> levels = ExpectedLevels(*grid->Grid(), c.Easting, c.Northing, c.FirstZ, c.LastZ);
        ASSERT_EQ(col.Blocks.size(), levels.size());
        for (std::size_t b = 0; b < levels.size(); ++b) {
            const double z = levels[b];
            const double v = grid->Grid()->GetValueAt(c.Easting, c.Northing, z, false);
            EXPECT_DOUBLE_EQ(col.Blocks[b].Bottom, z - 5);
            EXPECT_DOUBLE_EQ(col.Blocks[b].Top, z + 5);
            EXPECT_DOUBLE_EQ(col.Blocks[b].Left, 1 - 0.08);
            EXPECT_DOUBLE_EQ(col.Blocks[b].Right, 1 + 0.08);
            EXPECT_EQ(col.Blocks[b].Color, grid->ColorScale()->GetColor(v)) << "z " << z;
        }
        EXPECT_DOUBLE_EQ(chart.BottomMaximum, 2);
        EXPECT_EQ(chart.BottomTitle, QStringLiteral("(%1; %2)").arg(int(c.Easting)).arg(int(c.Northing)));
    }
}

// The blank node (column 1, layer 7, elevation -30) leaves a gap; a well off
// the grid gets an empty column.
TEST(PseudoWellChart, BlankNodeAndPointOutsideTheGrid)
{
    Project p;
    p.AddGrid3D(QStringLiteral("Porosity"), GridValue);
    TekKvPseudoWell *well = p.AddWell(1009, 2001, -40, 40);
    well->IsFirstTimeCreated = true;
    TekKvPseudoWellChartContent chart = BuildPseudoWellChart(well->CollectChartInput());
    ASSERT_EQ(chart.Columns.size(), 1u);
    std::vector<double> bottoms;
    for (const auto &b : chart.Columns[0].Blocks)
        bottoms.push_back(b.Bottom + 5);
    EXPECT_EQ(bottoms, (std::vector<double>{-40, -20, -10, 0, 10, 20, 30, 40})); // -30 is blank

    // Outside the grid: an empty column that keeps its title and place.
    well->SetEasting(5000);
    chart = BuildPseudoWellChart(well->CollectChartInput());
    ASSERT_EQ(chart.Columns.size(), 1u);
    EXPECT_TRUE(chart.Columns[0].Blocks.empty());
    EXPECT_EQ(chart.Columns[0].Title, QStringLiteral("Porosity"));
    EXPECT_TRUE(chart.GridColumnDrawn);
}

// A discrete grid colours by its symbols in use, of the rounded value.
TEST(PseudoWellChart, DiscreteGridUsesSymbolColours)
{
    Project p;
    TekKvGrid3D *grid = p.AddGrid3D(
        QStringLiteral("Lithology"), [](int, int, int k) { return double(1 + k % 3); }, TGridValueType::gvtByte);
    grid->Symbols()->Clear();
    grid->Symbols()->AddNew(1, QStringLiteral("S"), QStringLiteral("Sand"), kv::rgbColor(250, 200, 0));
    grid->Symbols()->AddNew(2, QStringLiteral("C"), QStringLiteral("Clay"), kv::rgbColor(120, 60, 20));
    grid->Symbols()->AddNew(3, QStringLiteral("G"), QStringLiteral("Gravel"), kv::rgbColor(90, 90, 90));
    grid->UpdateSymbolsUsed();
    ASSERT_TRUE(grid->Discrete());
    TekKvPseudoWell *well = p.AddWell(1020, 2020, -100, -60);
    well->IsFirstTimeCreated = true;
    const TekKvPseudoWellChartContent chart = BuildPseudoWellChart(well->CollectChartInput());
    ASSERT_EQ(chart.Columns.size(), 1u);
    std::vector<TColor> colors;
    for (const auto &b : chart.Columns[0].Blocks)
        colors.push_back(b.Color);
    const TColor sand = kv::rgbColor(250, 200, 0), clay = kv::rgbColor(120, 60, 20), gravel = kv::rgbColor(90, 90, 90);
    EXPECT_EQ(colors, (std::vector<TColor>{sand, clay, gravel, sand, clay}));
}

// Checked grids take the next column in list order; surface lines sit at the
// interpolated elevation in the surface colour; a blank surface gives none.
TEST(PseudoWellChart, CheckedObjectsSurfacesAndPlaceholders)
{
    Project p;
    TekKvGrid3D *a = p.AddGrid3D(QStringLiteral("A"), GridValue);
    TekKvGrid3D *b = p.AddGrid3D(QStringLiteral("B"), GridValue);
    TekKvGrid3D *c = p.AddGrid3D(QStringLiteral("C"), GridValue);
    TekKvSurface *slope = p.AddSurface(QStringLiteral("Slope"), kv::rgbColor(0, 0, 255),
                                       [](double x, double y) { return 0.5 * (x - 900) - 0.25 * (y - 1900); });
    TekKvSurface *holed = p.AddSurface(QStringLiteral("Holed"), kv::rgbColor(255, 0, 0), [](double x, double y) {
        return x >= 1000 && x <= 1020 ? TGrid::DoubleBlank : 7.0;
    });
    TekKvPseudoWell *well = p.AddWell(1012, 2021, -50, 50);

    TekKvPseudoWellChartInput in;
    in.MinZ = -50;
    in.MaxZ = 50;
    in.Easting = 1012;
    in.Northing = 2021;
    in.BarWidth = 6;
    in.Grids3DList = {c, b, a};
    in.Grids3DCheckedList = {true, false, true};
    in.Grids2DList = {holed, slope};
    in.Grids2DCheckedList = {true, true};
    TekKvPseudoWellChartContent chart = BuildPseudoWellChart(in);
    ASSERT_EQ(chart.Columns.size(), 2u);
    EXPECT_EQ(chart.Columns[0].Title, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(chart.Columns[0].Position, 1);
    EXPECT_EQ(chart.Columns[1].Title, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(chart.Columns[1].Position, 2);
    EXPECT_DOUBLE_EQ(chart.BottomMaximum, 3);
    ASSERT_EQ(chart.Lines.size(), 1u);
    double direct = 0;
    ASSERT_TRUE(slope->ElevationAt(1012, 2021, direct, true));
    EXPECT_EQ(chart.Lines[0].Title, QStringLiteral("Slope"));
    EXPECT_DOUBLE_EQ(chart.Lines[0].Value, direct);
    EXPECT_NEAR(chart.Lines[0].Value, 0.5 * 112 - 0.25 * 121, 1e-9);
    EXPECT_EQ(chart.Lines[0].Color, kv::rgbColor(0, 0, 255));
    EXPECT_FALSE(chart.EmptyLinePlaceholder);

    // Nothing chosen: the placeholders only.
    in.Grids3DCheckedList = {false, false, false};
    in.Grids2DCheckedList = {false, false};
    chart = BuildPseudoWellChart(in);
    EXPECT_TRUE(chart.Columns.empty());
    EXPECT_TRUE(chart.Lines.empty());
    EXPECT_TRUE(chart.EmptyLinePlaceholder);
    EXPECT_TRUE(chart.EmptyColumnPlaceholder);
    EXPECT_DOUBLE_EQ(chart.BottomMaximum, 1);
    (void)well;
}

// A solid-layer model (a plain group of solid layers) is one column: a bar
// per layer from its bottom (surface or flat bottom) to its top at the well,
// from the group's last layer up to the first whose surface has no value.
TEST(PseudoWellChart, SolidLayerModelIsAColumnOfItsLayers)
{
    Project p;
    TekKvGrid3D *grid = p.AddGrid3D(QStringLiteral("A"), GridValue);
    TekKvSurface *top = p.AddSurface(QStringLiteral("Top"), kv::rgbColor(0, 0, 255),
                                     [](double x, double) { return 40 + 0.1 * (x - 1000); });
    TekKvSurface *mid =
        p.AddSurface(QStringLiteral("Mid"), kv::rgbColor(0, 0, 255), [](double, double) { return 5.0; });
    TekKvSurface *holed = p.AddSurface(QStringLiteral("Holed"), kv::rgbColor(255, 0, 0), [](double x, double) {
        return x >= 1000 && x <= 1020 ? TGrid::DoubleBlank : 70.0;
    });
    auto *model = new TekKvObject(p.Root);
    model->SetSilentDisplayName(QStringLiteral("Model"));
    p.Root->AddChild(model);
    auto layer = [&](const char *AName, TekKvSurface *ATop, TekKvSurface *ABottom, double AFlat, TColor AColor) {
        auto *l = new TekKvFreeformLayer(model);
        model->AddChild(l);
        l->SetSilentDisplayName(QString::fromLatin1(AName));
        l->SetTopSurfaceName(ATop->DisplayName());
        l->SetBotSurfaceName(ABottom ? ABottom->DisplayName() : QString());
        l->InifiniteBottom = AFlat;
        l->SetColor(AColor);
        return l;
    };
    // Children are gone through from the last: the holed layer stops the column
    // before the first one is reached.
    layer("first", top, mid, 0, kv::rgbColor(1, 1, 1));
    layer("holed", holed, top, 0, kv::rgbColor(2, 2, 2));
    layer("upper", top, mid, 0, kv::rgbColor(3, 3, 3));
    layer("flat", mid, nullptr, -30, kv::rgbColor(4, 4, 4));
    EXPECT_TRUE(IsSolidLayerModel(model));
    EXPECT_FALSE(IsSolidLayerModel(p.Root));

    TekKvPseudoWellChartInput in;
    in.MinZ = -50;
    in.MaxZ = 50;
    in.Easting = 1012;
    in.Northing = 2021;
    in.BarWidth = 6;
    in.Grids3DList = {grid};
    in.Grids3DCheckedList = {true};
    in.LayerModelsList = {model};
    in.LayerModelsCheckedList = {true};
    const TekKvPseudoWellChartContent chart = BuildPseudoWellChart(in);
    ASSERT_EQ(chart.Columns.size(), 2u);
    const TekKvPseudoWellChartColumn &c = chart.Columns[1];
    EXPECT_EQ(c.Title, QStringLiteral("Model"));
    EXPECT_DOUBLE_EQ(c.Position, 2);
    EXPECT_DOUBLE_EQ(chart.BottomMaximum, 3);
    ASSERT_EQ(c.Blocks.size(), 2u);
    double topAt = 0;
    ASSERT_TRUE(top->ElevationAt(1012, 2021, topAt, true));
    EXPECT_DOUBLE_EQ(c.Blocks[0].Bottom, -30); // "flat": from the flat bottom to Mid
    EXPECT_DOUBLE_EQ(c.Blocks[0].Top, 5);
    EXPECT_EQ(c.Blocks[0].Color, kv::rgbColor(4, 4, 4));
    EXPECT_DOUBLE_EQ(c.Blocks[1].Bottom, 5); // "upper": Mid to Top
    EXPECT_DOUBLE_EQ(c.Blocks[1].Top, topAt);
    EXPECT_DOUBLE_EQ(c.Blocks[1].Left, 2 - 0.06);
    EXPECT_DOUBLE_EQ(c.Blocks[1].Right, 2 + 0.06);
    // A grid column and a layer drawn: no empty column series.
    EXPECT_FALSE(chart.EmptyColumnPlaceholder);
    in.Grids3DCheckedList = {false};
    EXPECT_TRUE(BuildPseudoWellChart(in).EmptyColumnPlaceholder);
}

// The first showing offers every enabled grid and surface (last scene object
// first), checks them all and stores their UIDs; later showings take the
// stored checks, new objects come unchecked, disabled and removed ones drop.
TEST(PseudoWellChoices, FirstShowingThenStoredChecksByUid)
{
    Project p;
    TekKvGrid3D *a = p.AddGrid3D(QStringLiteral("A"), GridValue);
    TekKvSurface *s = p.AddSurface(QStringLiteral("S"), 0, [](double, double) { return 1.0; });
    TekKvGrid3D *b = p.AddGrid3D(QStringLiteral("B"), GridValue);
    TekKvPseudoWell *well = p.AddWell(1012, 2021, -50, 50);
    well->IsFirstTimeCreated = true;
    well->ShowOrUpdateChart();
    well->IsFirstTimeCreated = false;
    EXPECT_EQ(well->List3DGridsUID, (QStringList{b->UidString(), a->UidString()}));
    EXPECT_EQ(well->ListChecked3DGrids, (std::vector<bool>{true, true}));
    EXPECT_EQ(well->List2DGridsUID, (QStringList{s->UidString()}));
    EXPECT_EQ(well->ListChecked2DGrids, (std::vector<bool>{true}));

    well->ListChecked3DGrids = {false, true}; // B off, A on
    TekKvGrid3D *c = p.AddGrid3D(QStringLiteral("C"), GridValue);
    TekKvPseudoWellChartInput in = well->CollectChartInput();
    ASSERT_EQ(in.Grids3DList, (std::vector<TekKvGrid3D *>{c, b, a}));
    EXPECT_EQ(in.Grids3DCheckedList, (std::vector<bool>{false, false, true}));

    a->SetEnabled(false);
    delete b;
    in = well->CollectChartInput();
    EXPECT_EQ(in.Grids3DList, (std::vector<TekKvGrid3D *>{c}));
    EXPECT_EQ(in.Grids3DCheckedList, (std::vector<bool>{false}));
    // Later showings leave the stored lists alone.
    well->ShowOrUpdateChart();
    EXPECT_EQ(well->List3DGridsUID.size(), 2);
}

// HandlesVisible, HandlesSize, BarWidth and the six lists survive the project
// XML; the list texts are UIDs and "-1"/"0", each closed by ";".
TEST(PseudoWellXml, RoundTripAndListTexts)
{
    Project p;
    TekKvPseudoWell *src = p.AddWell(1012, 2021, -80, 40);
    src->SetHandlesVisible(false);
    src->SetHandlesSize(12.5);
    src->BarWidth = 9;
    src->List3DGridsUID = {QStringLiteral("{a}"), QStringLiteral("{b}")};
    src->ListChecked3DGrids = {true, false};
    src->List2DGridsUID = {QStringLiteral("{s}")};
    src->ListChecked2DGrids = {false};
    src->ListSLayersUID = {QStringLiteral("{l}")};
    src->ListCheckedSLayers = {true};
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    src->SaveXML(doc, node);
    EXPECT_EQ(XMLReadString(node, QStringLiteral("Grids3DUIDList"), QString()), QStringLiteral("{a};{b};"));
    EXPECT_EQ(XMLReadString(node, QStringLiteral("Grids3DCheckList"), QString()), QStringLiteral("-1;0;"));
    EXPECT_EQ(XMLReadString(node, QStringLiteral("Grids2DCheckList"), QString()), QStringLiteral("0;"));
    EXPECT_EQ(XMLReadString(node, QStringLiteral("HandlesSize"), QString()), QStringLiteral("12.5"));

    TekKvObject *o = CreateKvObjectByClassName(QStringLiteral("TekKvPseudoWell"), p.Root);
    ASSERT_NE(o, nullptr);
    p.Root->AddChild(o);
    auto *dst = dynamic_cast<TekKvPseudoWell *>(o);
    ASSERT_NE(dst, nullptr);
    dst->LoadXML(doc, node);
    EXPECT_FALSE(dst->HandlesVisible());
    EXPECT_FALSE(dst->GLHandles()->Visible());
    EXPECT_DOUBLE_EQ(dst->HandlesSize(), 12.5);
    ASSERT_NE(dst->Handle(), nullptr);
    EXPECT_DOUBLE_EQ(dst->Handle()->Radius(), 12.5);
    EXPECT_EQ(dst->BarWidth, 9);
    EXPECT_DOUBLE_EQ(dst->MinZ(), -80);
    EXPECT_DOUBLE_EQ(dst->MaxZ(), 40);
    EXPECT_EQ(dst->List3DGridsUID, src->List3DGridsUID);
    EXPECT_EQ(dst->ListChecked3DGrids, src->ListChecked3DGrids);
    EXPECT_EQ(dst->List2DGridsUID, src->List2DGridsUID);
    EXPECT_EQ(dst->ListChecked2DGrids, src->ListChecked2DGrids);
    EXPECT_EQ(dst->ListSLayersUID, src->ListSLayersUID);
    EXPECT_EQ(dst->ListCheckedSLayers, src->ListCheckedSLayers);
    EXPECT_EQ(dst->ProfileColor(), TColor(0x008000));
}

// Lists saved empty load empty, and the next chart offers everything unchecked.
TEST(PseudoWellXml, EmptyListsLoadEmptyAndOfferUnchecked)
{
    Project p;
    p.AddGrid3D(QStringLiteral("A"), GridValue);
    TekKvPseudoWell *src = p.AddWell(1012, 2021, -50, 50);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    src->SaveXML(doc, node);
    auto *dst = p.AddWell(0, 0, 0, 1);
    dst->LoadXML(doc, node);
    EXPECT_TRUE(dst->List3DGridsUID.isEmpty());
    EXPECT_TRUE(dst->ListChecked3DGrids.empty());
    const TekKvPseudoWellChartInput in = dst->CollectChartInput();
    EXPECT_EQ(in.Grids3DCheckedList, (std::vector<bool>{false}));
}

TEST(PseudoWellXml, ListAndCheckTexts)
{
    const std::pair<const char *, QStringList> lists[] = {
        {"", {}},
        {"a;", {QStringLiteral("a")}},
        {"a;b;", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a;b", {QStringLiteral("a")}},
        {";", {QString()}},
    };
    for (const auto &[text, expected] : lists)
        EXPECT_EQ(SplitPseudoWellList(QString::fromLatin1(text)), expected) << text;
    const std::pair<const char *, bool> checks[] = {{"-1", true},     {"1", true},  {"0", false}, {"True", true},
                                                    {"false", false}, {"x", false}, {"", false},  {"2.5", true}};
    for (const auto &[text, expected] : checks)
        EXPECT_EQ(PseudoWellCheckFromText(QString::fromLatin1(text)), expected) << text;
    // A check list shorter than its UID list leaves the rest unchecked.
    EXPECT_FALSE(TekKvPseudoWell::LookupCheck(QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")}, {true}));
    EXPECT_TRUE(
        TekKvPseudoWell::LookupCheck(QStringLiteral("a"), {QStringLiteral("a"), QStringLiteral("a")}, {true, false}));
}

// Dragging the handle moves the well in the horizontal plane at the cylinder
// top; MinZ and MaxZ stay; the release announces the change.
TEST(PseudoWellHandle, DraggingMovesTheWellHorizontally)
{
    Project p;
    ProjectSettings()->SetVerticalScale(2);
    TekKvPseudoWell *well = p.AddWell(1012, 2021, -40, 60);
    TekKvPseudoWellHandle *h = well->Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->MouseMovable());
    EXPECT_DOUBLE_EQ(h->Radius(), 50);
    // The handle sits on the cylinder top.
    EXPECT_NEAR(h->AbsolutePosition().y(), 60 * 2, 1e-9);

    std::vector<double> planes;
    // Pixel (x, y) meets the plane at scene (x, plane, y).
    SetScreenPlaneIntersector([&planes](int AX, int AY, bool AHorizontal, double APlane, osg::Vec3d &APoint) {
        if (!AHorizontal)
            return false;
        planes.push_back(APlane);
        APoint = osg::Vec3d(AX, APlane, AY);
        return true;
    });
    h->MouseDown(Qt::LeftButton, TShiftState(), 10, 20);
    h->MouseMove(TShiftState(), 40, 70);
    h->MouseMove(TShiftState(), 45, 60);
    h->MouseUp(Qt::LeftButton, TShiftState(), 45, 60);
    SetScreenPlaneIntersector({});

    EXPECT_NEAR(well->Easting(), 1012 + 35, 1e-9);
    EXPECT_NEAR(well->Northing(), 2021 - 40, 1e-9); // scene Z runs south
    EXPECT_DOUBLE_EQ(well->MinZ(), -40);
    EXPECT_DOUBLE_EQ(well->MaxZ(), 60);
    EXPECT_NEAR(well->Elevation(), 10, 1e-9);
    ASSERT_FALSE(planes.empty());
    for (double y : planes)
        EXPECT_NEAR(y, 120, 1e-9);
    ASSERT_FALSE(p.Manager.Changed.empty());
    EXPECT_EQ(p.Manager.Changed.back(), well);
    ProjectSettings()->SetVerticalScale(1);
}

// A new Z range or size rebuilds the handle on the new top; hiding it hides the handle group.
TEST(PseudoWellHandle, FollowsZRangeSizeAndVisibility)
{
    Project p;
    TekKvPseudoWell *well = p.AddWell(1012, 2021, -100, 100);
    well->SetMinMaxZ(-10, 30);
    ASSERT_NE(well->Handle(), nullptr);
    EXPECT_NEAR(well->Handle()->AbsolutePosition().y(), 30, 1e-9);
    well->SetHandlesSize(7);
    EXPECT_DOUBLE_EQ(well->Handle()->Radius(), 7);
    EXPECT_EQ(well->GLHandles()->Count(), 1);
    well->SetHandlesVisible(false);
    EXPECT_FALSE(well->GLHandles()->Visible());
}

namespace {

// A chart window stand-in that records what it is given and in which order.
class RecordingChart : public QObject, public IekKvPseudoWellChartWindow
{
public:
    void SetChartInput(const TekKvPseudoWellChartInput &AInput) override
    {
        Inputs.push_back(AInput);
        Steps << QStringLiteral("input");
    }
    std::vector<TekKvPseudoWellChartInput> Inputs;
    QStringList Steps;
    bool Visible = false;
};

class RecordingHost : public IKvFormHost
{
public:
    QString Caption(QObject *) override { return LastCaption; }
    void SetCaption(QObject *AForm, const QString &ACaption) override
    {
        LastCaption = ACaption;
        Step(AForm, QStringLiteral("caption"));
    }
    void Show(QObject *AForm) override
    {
        Step(AForm, QStringLiteral("show"));
        if (auto *c = dynamic_cast<RecordingChart *>(AForm))
            c->Visible = true;
    }
    void BringToFront(QObject *) override {}
    void Close(QObject *AForm) override
    {
        Step(AForm, QStringLiteral("close"));
        if (auto *c = dynamic_cast<RecordingChart *>(AForm))
            c->Visible = false;
    }
    bool SelectPage(QObject *, const QString &) override { return false; }
    int Height(QObject *) override { return 0; }
    bool IsVisible(QObject *AForm) override
    {
        auto *c = dynamic_cast<RecordingChart *>(AForm);
        return c && c->Visible;
    }
    void Step(QObject *AForm, const QString &AStep)
    {
        if (auto *c = dynamic_cast<RecordingChart *>(AForm))
            c->Steps << AStep;
    }
    QString LastCaption;
};

} // namespace

// The well closes its one chart window, names it, hands it the objects and
// shows it; a click on the well while the chart is visible updates it; the
// window goes with the well.
TEST(PseudoWellChartWindow, ShowOrUpdateHandsTheWindowItsInput)
{
    Project p;
    RecordingHost host;
    IKvFormHost *previous = SetFormHost(&host);
    QPointer<RecordingChart> made;
    int count = 0;
    KvObjectEditors().RegisterOf<TekKvPseudoWell>(TekKvPseudoWell::ChartEditorKey(),
                                                  [&made, &count](TekKvPseudoWell *) -> QObject * {
                                                      ++count;
                                                      made = new RecordingChart;
                                                      return made.data();
                                                  });
    TekKvGrid3D *a = p.AddGrid3D(QStringLiteral("A"), GridValue);
    TekKvPseudoWell *well = p.AddWell(1012, 2021, -50, 50);
    well->SetDisplayName(QStringLiteral("PW 1"));
    well->ShowOrUpdateChart();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Steps, (QStringList{QStringLiteral("close"), QStringLiteral("caption"), QStringLiteral("input"),
                                        QStringLiteral("show")}));
    EXPECT_EQ(host.LastCaption, QStringLiteral("PW 1"));
    ASSERT_EQ(made->Inputs.size(), 1u);
    EXPECT_EQ(made->Inputs[0].Grids3DList, (std::vector<TekKvGrid3D *>{a}));
    EXPECT_DOUBLE_EQ(made->Inputs[0].Easting, 1012);
    EXPECT_DOUBLE_EQ(made->Inputs[0].MinZ, -50);

    // A release on the cylinder while the chart is visible shows it again, at the new place.
    well->SetEasting(1030);
    well->GLCylinder()->MouseUp(Qt::RightButton, TShiftState(), 0, 0);
    ASSERT_EQ(made->Inputs.size(), 2u);
    EXPECT_DOUBLE_EQ(made->Inputs[1].Easting, 1030);
    EXPECT_EQ(count, 1);
    // Hidden: no update.
    made->Visible = false;
    well->GLCylinder()->MouseUp(Qt::RightButton, TShiftState(), 0, 0);
    EXPECT_EQ(made->Inputs.size(), 2u);

    delete well;
    EXPECT_TRUE(made.isNull());
    KvObjectEditors().RegisterOf<TekKvPseudoWell>(TekKvPseudoWell::ChartEditorKey(), nullptr);
    SetFormHost(previous);
}

// The program's default pseudo well is forgotten when that well goes.
TEST(PseudoWellDefaults, DefaultWellIsClearedWhenFreed)
{
    Project p;
    TekKvPseudoWell *well = p.AddWell(1012, 2021, -50, 50);
    EXPECT_EQ(well->DisplayName(), QStringLiteral("New Pseudo Well"));
    EXPECT_EQ(well->OwnObjectType(), TekKvObjectType::otPseudoWell);
    EXPECT_TRUE(well->HandlesVisible());
    EXPECT_EQ(well->BarWidth, 6);
    KalvoraGlobal()->SetDefaultPseudoWell(well);
    delete well;
    EXPECT_EQ(KalvoraGlobal()->DefaultPseudoWell(), nullptr);
}
