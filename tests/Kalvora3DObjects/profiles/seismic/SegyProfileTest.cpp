// SEG-Y profiles against segyio: the nodes stand at the trace positions
// segyio reads and the section holds segyio's samples, for a segyio-written
// line and a real one; long lines are read every n-th trace for the picture;
// the picture shows the samples through the colour scale, shifted by the
// receiver elevations on request; top and bottom per scale mode; zoomed
// windows.
#include "SegyProfileTestSupport.h"

#include "ekSeisSection.h"
#include "kvFenceGeometry.h"

#include <QDomDocument>

#include <cmath>

using namespace segyprofiletest;

namespace {

bool IsWhite(QRgb APixel)
{
    return qRed(APixel) == 255 && qGreen(APixel) == 255 && qBlue(APixel) == 255;
}

} // namespace

TEST(SegyProfile, NodesAndSamplesEqualSegyio)
{
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    const QString real = RealSegy("lineE.sgy");
    // A line whose traces all stand at (0, 0): a profile without length.
    const QString unplaced = RealSegy("subsurface_test.segy");
    ASSERT_TRUE(WriteFixtures(dir.path(), {real, unplaced}));
    struct TCase
    {
        QString File, Base;
    } cases[] = {{dir.filePath(QStringLiteral("line.sgy")), QStringLiteral("line")},
                 {real, QStringLiteral("lineE")},
                 {unplaced, QStringLiteral("subsurface_test")}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Base.toStdString());
        const TSegyioLine expected = ReadSegyio(dir.path(), c.Base);
        ASSERT_GT(expected.Traces(), 2);
        TSegyScene s;
        s.AddDataset(c.Base, c.File);
        TekKvFenceProfileSegy *p = s.AddProfile(c.Base);
        p->SimplifyPrecision = 0;
        p->SetBitmapWinZoomed(true); // keeps the section in memory
        ASSERT_TRUE(p->RefreshData()) << s.Answers.Texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(s.Answers.Texts.isEmpty()) << s.Answers.Texts.join(QLatin1Char('|')).toStdString();

        // One node per trace at segyio's position, with its elevation.
        ASSERT_EQ(p->SegyNodes().Count(), expected.Traces());
        double lo = 1e308, hi = -1e308, minX = 1e308, maxX = -1e308;
        for (int i = 0; i < expected.Traces(); ++i) {
            const auto &e = expected.Positions[size_t(i)];
            EXPECT_NEAR(p->SegyNodes()[i]->Easting(), e[0], 1e-6) << "trace " << i;
            EXPECT_NEAR(p->SegyNodes()[i]->Northing(), e[1], 1e-6) << "trace " << i;
            EXPECT_NEAR(p->SegyNodes()[i]->Elevation(), e[2], 1e-9) << "trace " << i;
            lo = std::min(lo, e[2]);
            hi = std::max(hi, e[2]);
            minX = std::min(minX, e[0]);
            maxX = std::max(maxX, e[0]);
        }
        EXPECT_NEAR(p->SegyMinElevation(), lo, 1e-9);
        EXPECT_NEAR(p->SegyMaxElevation(), hi, 1e-9);
        // Precision 0: the fence stands on every trace.
        ASSERT_EQ(p->FenceNodes()->Count(), expected.Traces());
        EXPECT_EQ(p->SegmentCount(), expected.Traces() - 1);
        EXPECT_NEAR((*p->FenceNodes())[expected.Traces() - 1]->Easting(), expected.Positions.back()[0], 1e-6);
        EXPECT_NEAR(p->ExtentObject()->MinX(), minX, 1e-6);
        EXPECT_NEAR(p->ExtentObject()->MaxX(), maxX, 1e-6);

        // The section holds segyio's samples, trace after trace.
        const TekSeisSection &section = p->SeisSection();
        ASSERT_EQ(section.n2(), expected.Traces());
        ASSERT_EQ(section.n1(), expected.SamplesPerTrace());
        const std::vector<double> data = section.GetData();
        ASSERT_EQ(data.size(), expected.Samples.size());
        int differ = 0;
        for (size_t k = 0; k < data.size(); ++k)
            if (data[k] != expected.Samples[k] && ++differ < 5)
                ADD_FAILURE() << "sample " << k << ": " << data[k] << " segyio " << expected.Samples[k];
        EXPECT_EQ(differ, 0);
        // The picture spans every trace and every sample.
        EXPECT_EQ(p->SegyMaxCdp(), double(expected.Traces()));
        EXPECT_EQ(p->SegyMaxTWT(), double(section.n1()) * section.d1());
        EXPECT_FALSE(p->FenceBitmap().isNull());

        // A positive precision simplifies the nodes in plan (ends kept, elevation 0).
        p->SimplifyPrecision = 10;
        p->UpdateNodes();
        TqmCoords simplified;
        SimplifyFenceNodes(p->SegyNodes(), simplified, 10);
        ASSERT_EQ(p->FenceNodes()->Count(), simplified.Count());
        ASSERT_GE(simplified.Count(), 2);
        EXPECT_LT(simplified.Count(), expected.Traces());
        EXPECT_EQ((*p->FenceNodes())[0]->Easting(), p->SegyNodes()[0]->Easting());
        EXPECT_EQ((*p->FenceNodes())[0]->Elevation(), 0.0);
    }
}

TEST(SegyProfile, LongLinesAreReadEveryNthTraceForThePicture)
{
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    const QString real = RealSegy("lineE.sgy");
    ASSERT_TRUE(WriteFixtures(dir.path(), {real}));
    const TSegyioLine expected = ReadSegyio(dir.path(), QStringLiteral("lineE"));
    ASSERT_EQ(expected.Traces(), 111);
    struct TCase
    {
        int Resolution, Step;
    } cases[] = {{1024, 1}, {56, 1}, {55, 2}, {32, 3}, {10, 11}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Resolution);
        EXPECT_EQ(TekKvFenceProfileSegy::TraceStepFor(111, c.Resolution), c.Step);
        TSegyScene s;
        s.AddDataset(QStringLiteral("E"), real);
        TekKvFenceProfileSegy *p = s.AddProfile(QStringLiteral("E"));
        p->BitmapResolution = c.Resolution;
        p->SetBitmapWinZoomed(true);
        ASSERT_TRUE(p->RefreshData());
        // The nodes still stand at every trace.
        EXPECT_EQ(p->SegyNodes().Count(), 111);
        const TekSeisSection &section = p->SeisSection();
        const int n = (111 + c.Step - 1) / c.Step;
        ASSERT_EQ(section.n2(), n);
        EXPECT_EQ(section.TraceStep(), c.Step);
        const int n1 = expected.SamplesPerTrace();
        const std::vector<double> data = section.GetData();
        for (int i : {0, 1, n / 2, n - 1})
            for (int k : {0, 100, n1 - 1})
                EXPECT_EQ(data[size_t(i * n1 + k)], expected.Samples[size_t(i * c.Step * n1 + k)])
                    << "kept trace " << i << " sample " << k;
        // Trace i of the picture is trace i x step of the file.
        EXPECT_EQ(p->SegyMaxCdp(), double(n * c.Step));
        // Without zoomed plots the section is let go after the picture.
        p->SetBitmapWinZoomed(false);
        EXPECT_EQ(p->SeisSection().n2(), 0);
    }
}

TEST(SegyProfile, PictureShowsTheSamplesThroughTheColourScale)
{
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFixtures(dir.path()));
    const TSegyioLine expected = ReadSegyio(dir.path(), QStringLiteral("line"));
    ASSERT_EQ(expected.Traces(), 8);
    TSegyScene s;
    s.AddDataset(QStringLiteral("L"), dir.filePath(QStringLiteral("line.sgy")));
    TekKvFenceProfileSegy *p = s.AddProfile(QStringLiteral("L"));
    // A new profile: manual mode, 100 .. -100, grey-scale variable density at 1024 pixels.
    EXPECT_EQ(p->SegyScaleMode, TekSegyScaleMode::scmManual);
    EXPECT_EQ(p->BitmapResolution, 1024);
    EXPECT_TRUE(p->ColorActive);
    EXPECT_FALSE(p->WiggleActive);
    EXPECT_EQ(p->ColorScale()->Name(), QStringLiteral("Seismic Gray Scale"));
    EXPECT_EQ(p->DisplayName(), QStringLiteral("New Segy Profile"));
    // 32 columns per trace, 16 rows per sample.
    p->BitmapResolution = 256;
    p->JustCreated = true;
    ASSERT_TRUE(p->RefreshData());
    p->JustCreated = false;
    EXPECT_DOUBLE_EQ(p->Top(), 100);
    EXPECT_DOUBLE_EQ(p->Bottom(), -100);
    // The scale was fitted to the section's values.
    EXPECT_DOUBLE_EQ(p->SegyMinValue(), -350);
    EXPECT_DOUBLE_EQ(p->SegyMaxValue(), 365);
    const QImage texture = p->FenceBitmap();
    ASSERT_EQ(texture.size(), QSize(256, 256));
    for (int trace : {0, 1, 4, 7})
        for (int sample : {0, 3, 9, 15}) {
            const int column = 32 * trace + 5, row = 16 * sample + 8;
            const double v = expected.Samples[size_t(trace * 16 + sample)];
            EXPECT_EQ(texture.pixel(column, row), ScaleRgb(*p->ColorScale(), v))
                << "trace " << trace << " sample " << sample << " value " << v;
        }
    EXPECT_NE(texture.pixel(5, 8), texture.pixel(32 * 7 + 5, 8));

    // Without the receiver elevations nothing is shifted; with them every
    // trace goes down by its elevation below the highest one.
    for (const bool use : {false, true}) {
        SCOPED_TRACE(use);
        p->UseSegyElevation = use;
        p->SetBitmapWinZoomed(true);
        ASSERT_TRUE(p->RefreshData());
        ASSERT_EQ(p->PixelDepths().size(), 8u);
        const double d = 256.0 / 200.0;
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(p->PixelDepths()[size_t(i)], use ? (30 - expected.Positions[size_t(i)][2]) * d : 0.0, 1e-9);
        EXPECT_EQ(p->MaxPixelDepth(), use ? int(18 * d) : 0);
        const QImage shifted = p->RenderFullBitmap();
        // Trace 0 (elevation 12) starts 23 rows lower than trace 7 (elevation 30).
        const int depth0 = use ? 23 : 0;
        const double v = expected.Samples[0];
        EXPECT_EQ(shifted.pixel(5, depth0 + 8), ScaleRgb(*p->ColorScale(), v));
        if (use)
            EXPECT_EQ(shifted.pixel(5, 12), ScaleRgb(*p->ColorScale(), 0.0));
        p->SetBitmapWinZoomed(false);
    }
}

TEST(SegyProfile, TopAndBottomFollowTheScaleMode)
{
    scenetest::SceneFixture fx;
    struct TCase
    {
        const char *Name;
        int Mode;
        double TopManual, BottomManual, MaxElev, MinTWT, MaxTWT, Top, Bottom;
    } cases[] = {
        {"manual", 0, 55, -45, 20, 0, 1500, 55, -45},
        {"auto", 1, 55, -45, 20, 0, 1500, 120, 18},
        {"auto with delay", 1, 55, -45, -3, 300, 1800, 97, -5},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QDomDocument doc;
        QDomElement node = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(node);
        {
            TekKvFenceProfileSegy written;
            written.SaveXML(doc, node);
        }
        auto set = [&](const char *AKey, double AValue) {
            QDomElement e = node.firstChildElement(QString::fromLatin1(AKey));
            ASSERT_FALSE(e.isNull()) << AKey;
            e.firstChild().setNodeValue(QString::number(AValue));
        };
        set("SegyScaleMode", c.Mode);
        set("TopManual", c.TopManual);
        set("BottomManual", c.BottomManual);
        set("SegyMaxElev", c.MaxElev);
        set("SegyMinTWT", c.MinTWT);
        set("SegyMaxTWT", c.MaxTWT);
        TekKvFenceProfileSegy p;
        p.LoadXML(doc, node);
        p.UpdateTopBottom();
        EXPECT_DOUBLE_EQ(p.Top(), c.Top);
        EXPECT_DOUBLE_EQ(p.Bottom(), c.Bottom);
    }
}

TEST(SegyProfile, ZoomedWindowsArePlottedAtTheirPlace)
{
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFixtures(dir.path()));
    TSegyScene s;
    s.AddDataset(QStringLiteral("L"), dir.filePath(QStringLiteral("line.sgy")));
    TekKvFenceProfileSegy *p = s.AddProfile(QStringLiteral("L"));
    p->SimplifyPrecision = 0;
    p->JustCreated = true;
    ASSERT_TRUE(p->RefreshData());
    p->JustCreated = false;
    // Not zoomed: no zoom picture and no section in memory.
    EXPECT_EQ(p->SeisSection().n2(), 0);
    p->UpdateBitmapWinZoom(0, 10, -10, 10, 300, 200);
    EXPECT_TRUE(p->BitmapWinZoom().isNull());

    const double l = p->GetLengthFence();
    ASSERT_GT(l, 0);
    p->SetBitmapWinZoomed(true);
    // Positions -l/4 .. l/2: traces -2 .. 4, so the first third stays empty.
    p->UpdateBitmapWinZoom(-l / 4, l / 2, p->Bottom(), p->Top(), 600, 320);
    const QImage zoom = p->BitmapWinZoom();
    ASSERT_EQ(zoom.size(), QSize(600, 320));
    EXPECT_EQ(p->SeisSection().n2(), 8); // read again for the zoom
    EXPECT_TRUE(IsWhite(zoom.pixel(190, 160)));
    EXPECT_TRUE(IsWhite(zoom.pixel(5, 300)));
    // Trace 0 holds the smallest values: the scale's first colour.
    const QRgb first = ScaleRgb(*p->ColorScale(), -350 + 8);
    EXPECT_EQ(zoom.pixel(215, 160), first) << std::hex << zoom.pixel(215, 160);
    // 100 columns per trace from column 200 (trace 3 around column 500), 20
    // rows per sample (sample 8 on rows 151 .. 170).
    EXPECT_EQ(zoom.pixel(500, 165), ScaleRgb(*p->ColorScale(), 300 + 8 - 350));

    // The same window again is not plotted again.
    p->ClearBitmapWinZoom();
    p->UpdateBitmapWinZoom(-l / 4, l / 2, p->Bottom(), p->Top(), 600, 320);
    EXPECT_TRUE(p->BitmapWinZoom().isNull());
    // Empty windows plot nothing.
    p->UpdateBitmapWinZoom(l / 2, l / 2, p->Bottom(), p->Top(), 600, 320);
    EXPECT_TRUE(p->BitmapWinZoom().isNull());
    // Switching the zoom off lets the section go; on again, the next zoom reads it.
    p->SetBitmapWinZoomed(false);
    EXPECT_EQ(p->SeisSection().n2(), 0);
    p->SetBitmapWinZoomed(true);
    p->UpdateBitmapWinZoom(0, l, p->Bottom(), p->Top(), 400, 200);
    EXPECT_EQ(p->SeisSection().n2(), 8);
    EXPECT_EQ(p->BitmapWinZoom().size(), QSize(400, 200));
}

TEST(SegyProfile, MissingOrOfflineDatasetsReadNothing)
{
    TSegyScene s;
    TekKvFenceProfileSegy *none = s.AddProfile(QString());
    EXPECT_FALSE(none->RefreshData());
    none->UpdateOnline();
    EXPECT_TRUE(none->GetOnline());
    TekKvFenceProfileSegy *unknown = s.AddProfile(QStringLiteral("nothing"));
    EXPECT_FALSE(unknown->RefreshData());
    unknown->UpdateOnline();
    EXPECT_FALSE(unknown->GetOnline());
    s.AddDataset(QStringLiteral("gone"), QStringLiteral("/nonexistent/gone.sgy"));
    TekKvFenceProfileSegy *gone = s.AddProfile(QStringLiteral("gone"));
    gone->TopManual = 40;
    EXPECT_FALSE(gone->RefreshData());
    // Top and bottom are still set; no nodes, no picture.
    EXPECT_DOUBLE_EQ(gone->Top(), 40);
    EXPECT_EQ(gone->SegyNodes().Count(), 0);
    EXPECT_EQ(gone->FenceNodes()->Count(), 0);
    EXPECT_TRUE(gone->FenceBitmap().isNull());
    EXPECT_EQ(gone->SegyMaxElevation(), 0.0);
    EXPECT_EQ(gone->SegyMinElevation(), 0.0);
}
