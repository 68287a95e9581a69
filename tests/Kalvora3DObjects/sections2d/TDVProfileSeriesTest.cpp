// Sections in the profile chart: the cells crossed by a profile (within its
// buffer) are drawn at their distance along the profile and their elevation,
// as wide as they stand along the segment (zero across it) and scaled by the
// fill percentage, in their colour; each polygon gives its cell back for
// clicks and information. Smooth sections make no series in the main chart.
#include "ProfileSceneFixture.h"

#include "kvProfileChartCore.h"
#include "kvProfileSeriesSections.h"
#include "kvTDVModels.h"

#include "TestAnswers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace profiletest;

namespace {

struct SymbolBox
{
    double X, Z, HalfW, HalfH;
};

SymbolBox SymbolBoxOf(const TekChartSeriesPolygons &ASeries, int AIndex)
{
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (int v = 0; v < ASeries.VertexCount(AIndex); ++v) {
        minX = std::min(minX, ASeries.VertexX(AIndex, v));
        maxX = std::max(maxX, ASeries.VertexX(AIndex, v));
        minZ = std::min(minZ, ASeries.VertexY(AIndex, v));
        maxZ = std::max(maxZ, ASeries.VertexY(AIndex, v));
    }
    return SymbolBox{(minX + maxX) / 2, (minZ + maxZ) / 2, (maxX - minX) / 2, (maxZ - minZ) / 2};
}

TekKvTDVCell Cell(double E, double N, double Depth, double Distance, float Rho)
{
    TekKvTDVCell c;
    c.Easting = E;
    c.Northing = N;
    c.OrigDepth = float(Depth);
    c.Elevation = 20 - Depth;
    c.Distance = float(Distance);
    c.Rho = Rho;
    c.CellWidth = 80;
    c.CellHeight = 10;
    c.CellID = QStringLiteral("%1/%2").arg(Distance).arg(Depth);
    return c;
}

} // namespace

TEST(ProfileSections, CellsCrossedByTheProfileAreDrawnWhereTheyStand)
{
    ProfileScene s; // profile (100,100) -> (700,100) -> (700,400), default buffer 200
    auto *o = new TekKvTDVModels(s.fx.RootObject);
    o->SetSilentDisplayName(QStringLiteral("Sections"));
    s.fx.RootObject->AddChild(o);
    o->ProPercentFill = 50;
    o->ProOpacity = 0.25;
    struct Expect
    {
        bool Placed;
        double X;
        double Across; // |cos| of the cell's angle to its segment
    };
    std::map<QString, std::vector<Expect>> expected;
    auto add = [&](const QString &AID, const std::vector<TekKvTDVCell> &ACells, const std::vector<Expect> &AWant) {
        TekKvTDVModel *m = o->AddModel();
        m->IDStr = AID;
        m->Cells = ACells;
        expected[AID] = AWant;
    };
    // Along the first segment, 50 m north of it.
    add("east", {Cell(200, 150, 5, 0, 10), Cell(300, 150, 5, 100, 20), Cell(400, 150, 15, 200, 30)},
        {{true, 100, 1}, {true, 200, 1}, {true, 300, 1}});
    // Along the second segment, 20 m east of it.
    add("north", {Cell(720, 200, 5, 0, 40), Cell(720, 300, 25, 100, 50)}, {{true, 700, 1}, {true, 800, 1}});
    // Across the first segment at 400: no width.
    add("across", {Cell(400, 50, 5, 0, 60), Cell(400, 150, 5, 100, 70)}, {{true, 300, 0}, {true, 300, 0}});
    // Far from the profile; and a hidden cell.
    add("far", {Cell(300, 900, 5, 0, 80), Cell(400, 900, 5, 100, 90)}, {{false, 0, 0}, {false, 0, 0}});
    o->UpdateCellAngles();
    o->ColorScale()->FitToMinMax(10, 90);
    o->UpdateGeometry();

    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = dynamic_cast<TekKvProfileSeriesTDV *>(chart.FindProfileSeries(o));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->ChartSeriesList().Count(), o->ModelCount());
    EXPECT_EQ(b->GetTransparency(), 75);
    for (int m = 0; m < o->ModelCount(); ++m) {
        TekKvTDVModel *model = o->Models(m);
        SCOPED_TRACE(model->IDStr.toStdString());
        auto *series = dynamic_cast<TekChartSeriesTDV *>(b->ChartSeriesList().Items(m));
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(series->TDVModel, model);
        EXPECT_EQ(series->Transparency, 75);
        const std::vector<Expect> &want = expected[model->IDStr];
        int placed = 0;
        for (const Expect &e : want)
            placed += e.Placed ? 1 : 0;
        ASSERT_EQ(series->Count(), placed);
        EXPECT_EQ(int(series->CellIndexes.size()), placed);
        for (int p = 0; p < series->Count(); ++p) {
            const TekKvTDVCell *cell = series->GetTDVCell(p);
            ASSERT_NE(cell, nullptr);
            const int i = int(cell - &model->Cells[0]);
            const Expect &e = want[std::size_t(i)];
            ASSERT_TRUE(e.Placed) << i;
            const SymbolBox box = SymbolBoxOf(*series, p);
            EXPECT_NEAR(box.X, e.X, 1e-6) << i;
            EXPECT_NEAR(box.Z, cell->Elevation, 1e-6) << i;
            EXPECT_NEAR(box.HalfW, 80 / 2.0 * e.Across * 0.5, 1e-6) << i;
            EXPECT_NEAR(box.HalfH, 0.5 * 10 / 2.0, 1e-6) << i;
            EXPECT_EQ(series->PolygonColor(p), cell->Color) << i;
        }
        EXPECT_EQ(series->GetTDVCell(series->Count()), nullptr);
        EXPECT_EQ(series->GetTDVCell(-1), nullptr);
    }

    // A click on a polygon names its section and cell; its information box
    // is the cell's.
    kvtest::TAnswers answers;
    TekChartSeries *east = b->ChartSeriesList().Items(0);
    b->SeriesMouseDown(east, 1, Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(b->ClickedTDVModel, o->Models(0));
    ASSERT_EQ(b->ClickedTDVCell, &o->Models(0)->Cells[1]);
    EXPECT_EQ(b->GetTDVCell(1, east), &o->Models(0)->Cells[1]);
    EXPECT_EQ(b->GetTDVCell(1, nullptr), nullptr);
    b->ShowInfo();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], o->Models(0)->CellInfoText(1));
    b->SeriesMouseDown(east, 99, Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(b->ClickedTDVCell, nullptr);

    // A blanked cell is not drawn.
    o->Models(0)->Cells[0].Visible = false;
    b->UpdateSeries();
    EXPECT_EQ(b->ChartSeriesList().Items(0)->Count(), 2);

    // Smooth sections: seen through the backdrop in the main chart, drawn
    // as cells in the orthogonal chart.
    o->Geometry = TekKvTDVGeometry::tgmMeshTriangles;
    b->UpdateSeries();
    EXPECT_EQ(b->ChartSeriesList().Count(), 0);
    EXPECT_TRUE(o->ShownOnProfileBackdrop());
    chart.SetOrthogonal(true);
    b->UpdateSeries();
    EXPECT_EQ(b->ChartSeriesList().Count(), o->ModelCount());
}
