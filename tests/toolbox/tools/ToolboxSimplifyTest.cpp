// The polyline simplification of text files: the vertices kept against a
// Douglas-Peucker of this test's own, the reading rules and the output file.
#include "TestUtils.h"
#include "ekToolboxGridEngines.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct TSimpTestPoint
{
    double X, Y;
};

double simpTestSegmentDistance(const TSimpTestPoint &P, const TSimpTestPoint &A, const TSimpTestPoint &B)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    // The nearest point of the segment in whole units (halves to even), as the
    // routine documents for integer polylines.
    return std::hypot(P.X - std::nearbyint(A.X + t * dx), P.Y - std::nearbyint(A.Y + t * dy));
}

// The classic recursion; AMargin gets the smallest gap between a deciding
// distance and the tolerance, so that cases near the tolerance can be left out.
void simpTestDouglasPeucker(const std::vector<TSimpTestPoint> &P, std::size_t A, std::size_t B, double ATol,
                            std::vector<char> &AKeep, double &AMargin)
{
    if (B <= A + 1)
        return;
    double best = -1;
    std::size_t at = A;
    for (std::size_t i = A + 1; i < B; ++i)
        if (const double d = simpTestSegmentDistance(P[i], P[A], P[B]); d > best) {
            best = d;
            at = i;
        }
    AMargin = std::min(AMargin, std::abs(best - ATol));
    if (best <= ATol)
        return;
    AKeep[at] = 1;
    simpTestDouglasPeucker(P, A, at, ATol, AKeep, AMargin);
    simpTestDouglasPeucker(P, at, B, ATol, AKeep, AMargin);
}

QString simpTestWrite(const QTemporaryDir &ADir, const QString &AName, const QString &AText)
{
    const QString p = ADir.filePath(AName);
    kvtest::writeFile(p, AText.toUtf8());
    return p;
}

} // namespace

TEST(ToolboxSimplifyPolyline, KeepsTheVerticesOfAnIndependentDouglasPeucker)
{
    QTemporaryDir dir;
    // A wandering line of 3000 whole-number vertices from a generator of its own.
    std::vector<TSimpTestPoint> pts;
    QString text = QStringLiteral("ID;X;Y\n");
    std::uint64_t s = 99;
    double x = 500000, y = 6200000;
    for (int i = 0; i < 3000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        x += static_cast<double>(s % 41) - 10;
        y += static_cast<double>((s >> 16) % 61) - 30;
        pts.push_back({x, y});
        text += QStringLiteral("%1;%2;%3\n").arg(i).arg(x, 0, 'f', 0).arg(y, 0, 'f', 0);
    }
    const QString file = simpTestWrite(dir, QStringLiteral("walk.csv"), text);
    int compared = 0;
    for (double tol = 5.5; tol < 80 && compared < 4; tol += 2.5) {
        std::vector<char> keep(pts.size(), 0);
        keep.front() = keep.back() = 1;
        double margin = 1e100;
        simpTestDouglasPeucker(pts, 0, pts.size() - 1, tol, keep, margin);
        // A distance within rounding noise of the tolerance may fall either way.
        if (margin < 1e-6)
            continue;
        ++compared;
        TekSimplifyFileSettings settings;
        settings.Precision = tol;
        const TekSimplifyResult r = ToolboxSimplifyPolylineFile(file, settings);
        ASSERT_TRUE(r.Success) << r.Message.toStdString();
        std::vector<std::int32_t> ex, ey;
        for (std::size_t i = 0; i < pts.size(); ++i)
            if (keep[i]) {
                ex.push_back(static_cast<std::int32_t>(pts[i].X));
                ey.push_back(static_cast<std::int32_t>(pts[i].Y));
            }
        EXPECT_EQ(r.SimpleX, ex) << "tolerance " << tol;
        EXPECT_EQ(r.SimpleY, ey) << "tolerance " << tol;
        EXPECT_EQ(r.OrigX.size(), pts.size());
    }
    EXPECT_GE(compared, 2);
}

TEST(ToolboxSimplifyPolyline, ReadingRulesAndTheOutputFile)
{
    QTemporaryDir dir;
    const struct
    {
        const char *What;
        const char *Text;
        QChar Delimiter;
        QChar Decimal;
        std::vector<std::int32_t> X, Y; // the kept points
        const char *Message;            // a failure's message
    } cases[] = {
        // Columns Id, Y, X: the third column is x; halves go to the even neighbour.
        {"column order", "Id;Y;X\n1;0;10.5\n2;0;11.5\n", u';', u'.', {10, 12}, {0, 0}, nullptr},
        {"blank runs", "X Y\n1   2\n3     4\n", u' ', u'.', {1, 3}, {2, 4}, nullptr},
        {"decimal comma", "X;Y\n1,5;2,5\n", u';', u',', {2}, {2}, nullptr},
        {"bad x",
         "X;Y\n1;2\nabc;3\n",
         u';',
         u'.',
         {},
         {},
         "Error reading converting X Value abc to a number. Check your settings."},
        {"missing y",
         "X;Y\n1\n",
         u';',
         u'.',
         {},
         {},
         "Error reading converting Y Value  to a number. Check your settings."},
    };
    for (const auto &c : cases) {
        const QString f = simpTestWrite(dir, QStringLiteral("in.csv"), QString::fromLatin1(c.Text));
        TekSimplifyFileSettings s;
        s.Delimiter = c.Delimiter;
        s.DecimalSeparator = c.Decimal;
        const TekSimplifyResult r = ToolboxSimplifyPolylineFile(f, s);
        if (c.Message) {
            EXPECT_FALSE(r.Success) << c.What;
            EXPECT_EQ(r.Message, QString::fromLatin1(c.Message)) << c.What;
            continue;
        }
        ASSERT_TRUE(r.Success) << c.What << ": " << r.Message.toStdString();
        EXPECT_EQ(r.SimpleX, c.X) << c.What;
        EXPECT_EQ(r.SimpleY, c.Y) << c.What;
    }

    // A straight line of 100 points keeps its ends; the file holds "X;Y" and two lines.
    QString line = QStringLiteral("X;Y\n");
    for (int i = 0; i < 100; ++i)
        line += QStringLiteral("%1;%2\n").arg(i * 10).arg(i * 5);
    const QString f = simpTestWrite(dir, QStringLiteral("line.csv"), line);
    const TekSimplifyResult r = ToolboxSimplifyPolylineFile(f, {});
    ASSERT_TRUE(r.Success);
    const QString out = SimplifyPolylineOutputName(f);
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("line_simp.csv"));
    EXPECT_EQ(QFileInfo(out).absolutePath(), QFileInfo(f).absolutePath());
    ToolboxWriteSimplifiedPolyline(out, r);
    EXPECT_EQ(kvtest::readFile(out), QByteArray("X;Y\n0;0\n990;495\n"));
}

TEST(ToolboxSimplifyPolyline, PreviewOfALineWithoutExtentDividesByNothing)
{
    // A vertical line has no extent in x: its points sit on the left edge, not at infinity.
    const std::vector<TekPreviewPoint> v = SimplifyPreviewPoints({5, 5, 5}, {0, 50, 100}, 5, 5, 0, 100, 200, 100);
    ASSERT_EQ(v.size(), 3u);
    for (const TekPreviewPoint &p : v)
        EXPECT_EQ(p.X, 0);
    EXPECT_EQ(v[0].Y, 100);
    EXPECT_EQ(v[1].Y, 50);
    EXPECT_EQ(v[2].Y, 0);
    const std::vector<TekPreviewPoint> one = SimplifyPreviewPoints({7}, {7}, 7, 7, 7, 7, 200, 100);
    EXPECT_EQ(one[0].X, 0);
    EXPECT_EQ(one[0].Y, 100);
    // A line with extent spans the box.
    const std::vector<TekPreviewPoint> d = SimplifyPreviewPoints({0, 100}, {0, 100}, 0, 100, 0, 100, 200, 100);
    EXPECT_EQ(d[1].X, 200);
    EXPECT_EQ(d[1].Y, 0);
}
