// Notes in the profile chart: every visible note of the profile is one
// picture series at its data coordinates, drawn last with white left
// transparent, and only in the main chart. The digitizer's points near the
// profile stand at their distance and elevation, and points moved in the
// chart go back to the digitizer along the profile.
#include "ProfileSceneFixture.h"
#include "ekKvFenceProfileAnnotations.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesDigi.h"
#include "kvProfileSeriesNotes.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace profiletest;

namespace {

// White with a red block at (AX, AY) of ASize pixels.
QImage NotePicture(int AWidth, int AHeight, const QRect &ABlock)
{
    QImage img(AWidth, AHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(ABlock, Qt::red);
    return img;
}

std::vector<TekChartSeriesAnnotation *> NoteSeries(const TekKvProfileChartCore &AChart)
{
    std::vector<TekChartSeriesAnnotation *> r;
    for (TekChartSeries *s : AChart.Series())
        if (auto *n = dynamic_cast<TekChartSeriesAnnotation *>(s))
            r.push_back(n);
    return r;
}

QString AddNote(TekKvFenceProfile &AProfile, const QString &AName, const QImage &APicture, double ABottom, double ATop,
                double ALeft, double ARight, bool AVisible)
{
    auto a = std::make_unique<TekKvFenceProfileAnnotation>(TekKvFenceProfileAnnotations::NewID(), AName, &APicture,
                                                           ABottom, ATop, ALeft, ARight, AVisible);
    return AProfile.Annotations()->AddAnnotation(std::move(a))->ID;
}

} // namespace

TEST(ProfileNotesInChart, VisibleNotesStandAtTheirDataCoordinates)
{
    ProfileScene s;
    struct Row
    {
        const char *Name;
        double Bottom, Top, Left, Right;
        bool Visible;
        QRect Pixels; // expected picture rectangle: x 0..900, y 150..-50 over 900 x 200 pixels
    };
    const Row rows[] = {
        {"A", 20, 120, 100, 300, true, QRect(QPoint(100, 30), QPoint(299, 129))},
        {"hidden", 0, 50, 400, 500, false, QRect()},
        {"half out", -100, 0, 850, 1050, true, QRect(QPoint(850, 150), QPoint(1049, 249))},
    };
    const QImage picture = NotePicture(200, 100, QRect(50, 25, 100, 50));
    std::map<QString, const Row *> byId;
    for (const Row &r : rows)
        byId[AddNote(*s.Profile, QString::fromLatin1(r.Name), picture, r.Bottom, r.Top, r.Left, r.Right, r.Visible)] =
            &r;

    TekKvProfileChartCore chart;
    chart.SetPlotRect(QRect(0, 0, 900, 200));
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    const auto notes = NoteSeries(chart);
    ASSERT_EQ(notes.size(), 2u);
    for (TekChartSeriesAnnotation *n : notes) {
        ASSERT_NE(n->Annotation, nullptr);
        const Row &r = *byId.at(n->Annotation->ID);
        SCOPED_TRACE(r.Name);
        EXPECT_TRUE(r.Visible);
        // The hit area is the note's own rectangle in chart values.
        ASSERT_EQ(n->Count(), 1);
        ASSERT_EQ(n->VertexCount(0), 4);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (int v = 0; v < 4; ++v) {
            minX = std::min(minX, n->VertexX(0, v));
            maxX = std::max(maxX, n->VertexX(0, v));
            minY = std::min(minY, n->VertexY(0, v));
            maxY = std::max(maxY, n->VertexY(0, v));
        }
        EXPECT_DOUBLE_EQ(minX, r.Left);
        EXPECT_DOUBLE_EQ(maxX, r.Right);
        EXPECT_DOUBLE_EQ(minY, r.Bottom);
        EXPECT_DOUBLE_EQ(maxY, r.Top);
        n->UpdateRects(*chart.AxisMapFor(n));
        EXPECT_EQ(n->RectFull, r.Pixels);
        EXPECT_EQ(n->RectCrop, r.Pixels.intersected(QRect(0, 0, 900, 200)));
    }
    // Notes are drawn after everything else.
    ASSERT_GE(chart.Series().size(), 3u);
    EXPECT_NE(dynamic_cast<TekChartSeriesAnnotation *>(chart.Series().back()), nullptr);
    EXPECT_EQ(dynamic_cast<TekChartSeriesAnnotation *>(chart.Series().front()), nullptr);

    // Drawn: the red block lands at its place, the note's white lets the chart show through.
    QImage canvas(900, 200, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    {
        QPainter p(&canvas);
        for (TekChartSeriesAnnotation *n : notes)
            n->DrawValues(p, *chart.AxisMapFor(n));
    }
    // Note A: the block spans picture pixels 50..149 x 25..74, the same on screen (1:1).
    EXPECT_EQ(canvas.pixelColor(200, 80), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(110, 40), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(350, 80), QColor(Qt::blue)); // the hidden note is not drawn
    // The half-out note is clipped, not squeezed: its block would start at x 900.
    EXPECT_EQ(canvas.pixelColor(899, 190), QColor(Qt::blue));

    // Switching a note off and redrawing removes its series.
    for (const auto &[id, r] : byId)
        if (QString::fromLatin1(r->Name) == QLatin1String("A"))
            s.Profile->Annotations()->SetVisible(id, false);
    chart.UpdateProfile();
    ASSERT_EQ(NoteSeries(chart).size(), 1u);
    EXPECT_EQ(NoteSeries(chart)[0]->Annotation->DisplayName, QStringLiteral("half out"));
    // One notes builder, however often the chart is updated.
    int builders = 0;
    for (int i = 0; i < chart.ProfileSeriesList().Count(); ++i)
        builders += dynamic_cast<TekKvProfileSeriesAnnotations *>(chart.ProfileSeriesList().Items(i)) != nullptr;
    EXPECT_EQ(builders, 1);
    // Switching to surfaces only rebuilds the builders, the notes one included.
    chart.SetSurfacesOnly(true);
    EXPECT_EQ(NoteSeries(chart).size(), 1u);

    // The orthogonal chart shows no notes.
    TekKvProfileChartCore ortho;
    ortho.SetOrthogonal(true);
    ortho.MainChart = &chart;
    ortho.SetProfile(s.Profile);
    ortho.UpdateProfile();
    EXPECT_TRUE(NoteSeries(ortho).empty());
    ASSERT_NE(AnnotationSeriesOf(ortho), nullptr);
}

TEST(ProfileDigitizedPoints, PointsNearTheProfileShowAndMovedPointsGoBack)
{
    ProfileScene s;
    s.Profile->Settings().MaxBuffer = 100;
    TqmCoords all;
    auto add = [&all](double E, double N, double Z, const char *AID) {
        TqmCoord *c = all.AddNew(E, N, Z);
        c->SetIDStr(QString::fromLatin1(AID));
    };
    add(300, 150, 40, "1");  // 50 north of the first segment: distance 200
    add(700, 300, 10, "2");  // on the second segment: distance 800
    add(300, 500, 0, "3");   // farther than MaxBuffer from every segment
    add(650, 120, -20, "4"); // 20 north of the first segment: distance 550
    int changed = 0;
    const TekProfileDigiSourceFn old = SetProfileDigiSource([&](bool AMeasure, TekProfileDigiSource &ASource) {
        if (AMeasure)
            return false;
        ASource.CoordsVert = &all;
        ASource.Coords = &all;
        ASource.Color = 0x00FF00;
        ASource.DragEnabled = true;
        ASource.Changed = [&changed] { ++changed; };
        return true;
    });
    TekKvProfileChartCore chart;
    chart.SetPlotRect(QRect(0, 0, 900, 200));
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    TekKvProfileSeriesDigi *digi = DigiSeriesOf(chart, false);
    ASSERT_NE(digi, nullptr);
    EXPECT_EQ(DigiSeriesOf(chart, true), nullptr);
    EXPECT_TRUE(digi->DragEnabled);
    TekChartSeriesDigi *series = digi->DigiSeries();
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Title, QStringLiteral("Digitized Points"));
    EXPECT_EQ(series->Color, TColor(0x00FF00));
    ASSERT_EQ(series->Count(), 3);
    const struct
    {
        double Distance, Elevation;
        const char *ID;
    } shown[] = {{200, 40, "1"}, {800, 10, "2"}, {550, -20, "4"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(series->XValue(i), shown[i].Distance, 1e-9) << i;
        EXPECT_EQ(series->YValue(i), shown[i].Elevation) << i;
        EXPECT_EQ(series->Labels[std::size_t(i)], QString::fromLatin1(shown[i].ID)) << i;
    }
    // A second update makes no second builder and keeps the one series.
    chart.UpdateProfile();
    EXPECT_EQ(DigiSeriesOf(chart, false), digi);
    EXPECT_EQ(digi->ChartSeriesList().Count(), 1);

    // Point 1 dragged to distance 250, elevation 60; the others stay.
    series->Clear();
    series->AddXY(250, 60);
    series->AddXY(800, 10);
    series->AddXY(550, -20);
    digi->PointDragged = true;
    digi->UpdateCoordsFromSeries();
    EXPECT_FALSE(digi->PointDragged);
    EXPECT_EQ(changed, 1);
    EXPECT_NEAR(all[0]->Easting(), 350, 1e-6);
    EXPECT_NEAR(all[0]->Northing(), 100, 1e-6);
    EXPECT_NEAR(all[0]->Elevation(), 60, 1e-6);
    EXPECT_NEAR(all[1]->Easting(), 700, 1e-6);
    EXPECT_NEAR(all[1]->Northing(), 300, 1e-6);
    EXPECT_NEAR(all[1]->Elevation(), 10, 1e-6);
    EXPECT_EQ(all[2]->Easting(), 300); // never shown, never moved
    EXPECT_EQ(all[2]->Northing(), 500);
    ASSERT_EQ(digi->CoordsFence().Count(), 3);
    EXPECT_NEAR(digi->CoordsFence()[0]->Easting(), 250, 1e-6);

    // The closing line of a polygon is drawn only while asked for, with more than two points.
    QImage canvas(900, 200, QImage::Format_RGB32);
    auto closing = [&](bool AShow) {
        canvas.fill(Qt::white);
        series->ShowClosingLine = AShow;
        QPainter p(&canvas);
        series->AfterDrawValues(p, *chart.AxisMapFor(series));
        int coloured = 0;
        for (int x = 260; x < 540; ++x)
            for (int y = 0; y < 200; ++y)
                coloured += canvas.pixelColor(x, y) != QColor(Qt::white);
        return coloured;
    };
    EXPECT_EQ(closing(false), 0);
    EXPECT_GT(closing(true), 0);

    SetProfileDigiSource(old);
}
