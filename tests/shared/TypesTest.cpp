// Points and point lists, extents, extent history, intervals, statistics.
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include "QtPrinters.h"
#include "TestUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {
// Builds a document with a single root element and hands that element out through the parameter,
// overwriting what was there.
QDomDocument newDoc(QDomElement &root)
{
    return kv::xml::newDocument(QStringLiteral("Root"), &root);
}
} // namespace

// ------------------------------------------------------------------ points

TEST(Coords, StdAndVarianceFollowEachOther)
{
    TqmCoord c;
    c.SetSTD(2);
    EXPECT_DOUBLE_EQ(c.Variance(), 4);
    // The sign of a variance is ignored: the square root of 9 gives 3 where a negative argument
    // would give NaN.
    c.SetVariance(-9);
    EXPECT_DOUBLE_EQ(c.STD(), 3);

    TqmCoord a(1, 2, 3, 4);
    a.SetIDStr(QStringLiteral("keep"));
    TqmCoord b(5, 6, 7, 8);
    b.SetIDStr(QStringLiteral("other"));
    // Assigning a single point copies the numbers but not the identifier, and IsEqual does not
    // look at the identifier either. Assigning a whole list, as below, does carry the identifiers
    // over.
    a.Assign(&b);
    EXPECT_TRUE(a.IsEqual(&b));
    EXPECT_EQ(a.IDStr(), QStringLiteral("keep"));

    TqmCoords src, dst;
    // The fifth argument is the standard deviation, so the variance is 0.5 * 0.5 = 0.25.
    src.AddNew(1, 2, 3, 4, 0.5, QStringLiteral("id"));
    dst.Assign(&src);
    EXPECT_EQ(dst.First()->IDStr(), QStringLiteral("id"));
    EXPECT_DOUBLE_EQ(dst.First()->Variance(), 0.25);
}

TEST(Coords, EmptyListAnswers)
{
    TqmCoords l;
    // Starting from 9 shows that the outputs are really written, not merely left at zero.
    double v[6] = {9, 9, 9, 9, 9, 9};
    l.GetExtent(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (double x : v)
        EXPECT_EQ(x, 0);
    TqmExtent e(1, 2, 3, 4, 5, 6);
    l.GetExtent(&e);
    const TqmExtent zero;
    EXPECT_TRUE(e.IdenticalTo3D(&zero));
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(l.Last(), nullptr);
    double x = 7, y = 7;
    // The result must be checked: an empty list also sets both outputs to 0, which could pass for
    // a real mean.
    EXPECT_FALSE(l.GetMean(x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    l.SortEasting(true);
    EXPECT_EQ(l.Count(), 0);
    TqmCoords other;
    EXPECT_TRUE(l.IsEqual(&other));
    EXPECT_THROW(l.GetItem(0), EListError);
    EXPECT_EQ(l.ValueStdDev(), 0);
}

TEST(Coords, RemoveDupletsKeepsFirstOccurrence)
{
    TqmCoords l;
    // Together with the point before it this guards the comparison key: run together without a
    // separator, 1 and 23 give the same digits as 12 and 3, though the points differ.
    l.AddNew(1, 23, 0, 1.0);
    l.AddNew(12, 3, 0, 2.0);
    // Differs from the first point only in Z, which the false flag below leaves out of the
    // comparison, so it counts as a duplicate.
    l.AddNew(1, 23, 5, 3.0);
    l.AddNew(1.0000000000000002, 23, 0, 4.0); // equal to 15 significant digits
    l.RemoveDuplets(true, true, false);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetItem(0)->Value(), 1.0);
    EXPECT_EQ(l.GetItem(1)->Value(), 2.0);
}

TEST(Coords, NonOwningListLeavesItemsAlive)
{
    TqmCoords owner;
    TqmCoord *c = owner.AddNew(1, 2, 3);
    {
        // Passing false makes a list that does not own its items: Delete, Clear and its destructor
        // drop the pointers and leave the points alone. The point is added a second time so that
        // both Delete and Clear are exercised.
        TqmCoords view(false);
        view.Add(c);
        view.Delete(0);
        view.Add(c);
        view.Clear();
    }
    EXPECT_EQ(owner.GetItem(0)->Easting(), 1); // still valid
    EXPECT_EQ(owner.Remove(c), 0);
    EXPECT_EQ(owner.Count(), 0);
}

TEST(Coords, PointAtDistanceAlongPolyline)
{
    TqmCoords l;
    // An L-shaped line, 10 to the east and then 10 to the north.
    l.AddNew(0, 0, 0);
    l.AddNew(10, 0, 0);
    l.AddNew(10, 10, 0);
    struct Case
    {
        double d, x, y;
    };
    // 15 uses up the first leg and goes 5 along the second, giving (10, 5). Distances outside the
    // line extend its end segments: -5 runs back from the start to (-5, 0), and 25 goes 5 past the
    // end to (10, 15).
    for (const Case &c : {Case{15, 10, 5}, Case{-5, -5, 0}, Case{25, 10, 15}, Case{10, 10, 0}, Case{0, 0, 0}}) {
        double x = 99, y = 99;
        l.GetCoordAtDistance(c.d, x, y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.d;
        EXPECT_DOUBLE_EQ(y, c.y) << c.d;
    }
    EXPECT_DOUBLE_EQ(l.GetLengthXY(), 20);
    // A single point gives no direction to follow, so the outputs are not touched and keep the 99.
    TqmCoords one;
    one.AddNew(1, 1, 1);
    double x = 99, y = 99;
    one.GetCoordAtDistance(1, x, y);
    EXPECT_EQ(x, 99);
}

TEST(Coords, SortingAndLookup)
{
    TqmCoords l;
    l.AddNew(3, 0, 0, QStringLiteral("c"));
    l.AddNew(1, 5, 0, QStringLiteral("A"));
    l.AddNew(2, -1, 0, QString());
    l.SortEasting(true);
    EXPECT_EQ(l.GetItem(0)->Easting(), 1);
    EXPECT_EQ(l.GetItem(2)->Easting(), 3);
    l.SortNorthing(false);
    EXPECT_EQ(l.GetItem(0)->Northing(), 5);
    // Sorts by distance from (3, 0). Point c lies exactly there and comes first, which is also why
    // it is last after ReverseOrder below.
    l.SortDistance(true, 3, 0);
    EXPECT_EQ(l.GetItem(0)->IDStr(), QStringLiteral("c"));
    // Identifiers are compared without regard to case, and an empty one is a valid search key: it
    // finds the point whose identifier is empty.
    EXPECT_EQ(l.GetCoord(QStringLiteral("a"))->Easting(), 1);
    EXPECT_EQ(l.GetCoord(QString())->Easting(), 2);
    EXPECT_EQ(l.GetCoord(QStringLiteral("zz")), nullptr);
    l.ReverseOrder();
    EXPECT_EQ(l.Last()->IDStr(), QStringLiteral("c"));
}

TEST(Coords, ValueStatistics)
{
    TqmCoords l;
    for (double v : {1.0, 2.0, 3.0})
        l.AddNew(0, 0, 0, v);
    EXPECT_DOUBLE_EQ(l.ValueSum(), 6);
    EXPECT_DOUBLE_EQ(l.ValueMean(), 2);
    // The divisor is n - 1: the squared deviations 1 + 0 + 1 = 2 divided by 2 give 1, where
    // dividing by 3 would give 0.667.
    EXPECT_DOUBLE_EQ(l.ValueVariance(), 1);
    EXPECT_DOUBLE_EQ(l.ValueStdDev(), 1);
    EXPECT_DOUBLE_EQ(l.ValueMin(), 1);
    EXPECT_DOUBLE_EQ(l.ValueMax(), 3);
}

TEST(Coords, XmlRoundTripOnBothSeparators)
{
    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        QDomElement root;
        QDomDocument doc = newDoc(root);
        TqmCoords l;
        l.AddNew(1234.5678, -2, 3.25, 0.125, 9, QStringLiteral("x"));
        l.AddNew(-0.0004, 1e6, 0, -7);
        {
            // The separator is switched only while writing, and the root records which one was
            // used. Loading happens after the scope has ended, so it has to rely on the separator
            // read back from the root, not on the current setting.
            TScopedDecimalSeparator scoped(sep);
            XMLWriteDecimalSep(root);
            l.SaveXML(doc, root, QStringLiteral("Points"));
        }
        const QDomElement p = XMLFindChildNode(root, QStringLiteral("Points"));
        // Coordinates are written with three decimals, so 1234.5678 becomes 1234.568 and, further
        // down, -0.0004 reads back as zero.
        EXPECT_EQ(
            kv::xml::text(XMLFindChildNode(XMLFindChildNode(p, QStringLiteral("Coord")), QStringLiteral("Easting"))),
            QStringLiteral("1234") + sep + QStringLiteral("568"));
        TqmCoords back;
        // An existing point that loading must replace, otherwise the count would be 3.
        back.AddNew(5, 5, 5);
        back.LoadXML(doc, root, QStringLiteral("Points"), XMLReadDecimalSep(root));
        ASSERT_EQ(back.Count(), 2);
        EXPECT_DOUBLE_EQ(back.GetItem(0)->Easting(), 1234.568);
        EXPECT_DOUBLE_EQ(back.GetItem(0)->Value(), 0.125);
        // The standard deviation 9 and the identifier x do not survive the round trip; position
        // and value do.
        EXPECT_EQ(back.GetItem(0)->STD(), 0);
        EXPECT_EQ(back.GetItem(0)->IDStr(), QString());
        EXPECT_DOUBLE_EQ(back.GetItem(1)->Easting(), 0);
        EXPECT_DOUBLE_EQ(back.GetItem(1)->Northing(), 1e6);
    }
    // An empty list writes a node without children and reads back empty.
    QDomElement root;
    QDomDocument doc = newDoc(root);
    TqmCoords empty;
    empty.SaveXML(doc, root, QStringLiteral("E"));
    EXPECT_EQ(kv::xml::childCount(XMLFindChildNode(root, QStringLiteral("E"))), 0);
    TqmCoords back;
    back.LoadXML(doc, root, QStringLiteral("E"), QLatin1Char('.'));
    EXPECT_EQ(back.Count(), 0);
}

TEST(Coords, CsvExport)
{
    QTemporaryDir tmp;
    TqmCoords l;
    l.AddNew(1.5, 2, -3, 0.25);
    // The comma is in force while saving, yet the file must contain decimal points: the export
    // does not follow the current separator.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    const QString f = tmp.filePath(QStringLiteral("p.csv"));
    l.SaveCSV(f);
    EXPECT_EQ(kvtest::readFile(f), QByteArray("X;Y;Z;Value\r\n1.5;2;-3;0.25\r\n"));
}

// ------------------------------------------------------------------ extents

TEST(Extent, AccumulationPattern)
{
    TqmExtent e;
    // Accumulation goes init, expand for each point, finalize. Between init and the first point
    // the extent counts as not filled.
    e.MinMaxInit2D();
    EXPECT_FALSE(e.MinMaxOK2D());
    e.ExpandToContain(5, 7, 0);
    EXPECT_TRUE(e.MinMaxOK2D());
    // One point gives a box without area, and finalizing turns that into zeros instead of keeping
    // 5 and 7. Code that needs the position of a single point has to read it before this call.
    e.MinMaxFinalize2D();
    EXPECT_EQ(e.MinX(), 0);
    EXPECT_EQ(e.MaxY(), 0);

    e.MinMaxInit3D();
    e.ExpandToContain(1, 2, 3);
    e.ExpandToContain(4, 6, 8);
    e.MinMaxFinalize3D();
    // The two points span 1 to 4, 2 to 6 and 3 to 8, hence sides of 3, 4 and 5 and a middle Z of
    // (3 + 8) / 2 = 5.5.
    EXPECT_DOUBLE_EQ(e.Volume(), 3 * 4 * 5);
    EXPECT_DOUBLE_EQ(e.MidZ(), 5.5);
}

TEST(Extent, OverlapClassification)
{
    const TqmExtent a(0, 10, 0, 10, 0, 0);
    // Shares only the edge x = 10 with the first box, and a common edge is no overlap.
    const TqmExtent touching(10, 20, 0, 10);
    EXPECT_FALSE(a.Overlaps2D(&touching));
    EXPECT_FALSE(a.Overlaps2D(nullptr));
    struct Case
    {
        TqmExtent other;
        TekExtentOverlapType type;
    };
    // The type describes the other box as seen from a: inside means it lies within a, outside
    // means it encloses a. The first case does not reach beyond a, but it touches the edge x = 0
    // and so counts as partly overlapping.
    const Case cases[] = {
        {TqmExtent(0, 5, 2, 8), TekExtentOverlapType::eotPartlyOverlap},
        {TqmExtent(1, 5, 2, 8), TekExtentOverlapType::eotFullInside},
        {TqmExtent(-1, 11, -1, 11), TekExtentOverlapType::eotFullOutside},
        {TqmExtent(0, 10, 0, 10), TekExtentOverlapType::eotIdentical},
        {TqmExtent(20, 30, 0, 10), TekExtentOverlapType::eotNone},
    };
    for (const Case &c : cases) {
        TqmExtent overlap;
        TekExtentOverlapType t = TekExtentOverlapType::eotIdentical;
        a.GetOverlapExtent2D(&c.other, &overlap, t);
        EXPECT_EQ(int(t), int(c.type));
    }
    TqmExtent untouched(1, 2, 3, 4, 5, 6);
    // Its width is zero, so there is nothing to overlap with. The type is set to none and the
    // output extent keeps its old values.
    TqmExtent unpopulated(3, 3, 0, 1);
    TekExtentOverlapType t = TekExtentOverlapType::eotIdentical;
    a.GetOverlapExtent2D(&unpopulated, &untouched, t);
    EXPECT_EQ(int(t), int(TekExtentOverlapType::eotNone));
    EXPECT_EQ(untouched.MinX(), 1);
}

TEST(Extent, TestsAndTolerances)
{
    const TqmExtent a(0, 10, 0, 10, 0, 10);
    // With true the edge does not count as within, with false it does.
    EXPECT_FALSE(a.PointWithin(10, 5, true));
    EXPECT_TRUE(a.PointWithin(10, 5, false));
    const TqmExtent b(0.5, 10, 0, 10, 0, 10);
    // The minima differ by exactly 0.5. The 2D test wants a difference below the tolerance and
    // refuses, while the 3D test accepts one equal to it.
    EXPECT_FALSE(a.IdenticalTo2D(&b, 0.5));
    EXPECT_TRUE(a.IdenticalTo3D(&b, 0.5, 0.5, 0.5));
    EXPECT_FALSE(a.IdenticalTo3D(&b));

    // A line counts as intersecting when it crosses the border; one that lies wholly inside does
    // not.
    TqmLineXY inside{{1, 1}, {2, 2}}, crossing{{-5, 5}, {5, 5}};
    EXPECT_FALSE(a.Intersects(inside));
    EXPECT_TRUE(a.Intersects(crossing));
    // The last argument acts as a reach around the point: 12 is 2 away from the edge at 10, within
    // 2.5, while 13 is 3 away.
    EXPECT_TRUE(a.Intersects(12, 5, 0, 0, 2.5));
    EXPECT_FALSE(a.Intersects(13, 5, 0, 0, 2.5));

    // The plane is given by its normal and a constant, normal * p + d = 0. With the normal
    // pointing up, its height is minus the second argument.
    const float up[3] = {0, 0, 1};
    EXPECT_TRUE(a.Intersects(up, -5));   // z = 5 cuts the box
    EXPECT_FALSE(a.Intersects(up, 1));   // z = -1 below
    EXPECT_FALSE(a.Intersects(up, -11)); // z = 11 above
}

TEST(Extent, OffsetAndAssign)
{
    const TqmExtent a(0, 10, 0, 20, 0, 5);
    TqmExtent o;
    // The box is moved by its own size along each axis, here -10, -20 and -5, so that it meets the
    // original at one corner.
    a.GetOffsetExtent(&o, TqmCubeTopology::ctoDownSouthWest);
    const TqmExtent expected(-10, 0, -20, 0, -5, 0);
    EXPECT_TRUE(o.IdenticalTo3D(&expected));
    a.GetOffsetExtent(&o, TqmCubeTopology::ctoUpNorthEast);
    EXPECT_EQ(o.MinX(), 10);
    EXPECT_EQ(o.MinY(), 20);
    EXPECT_EQ(o.MinZ(), 5);
    TqmExtent keep(1, 2, 3, 4);
    // A null source is accepted and leaves the extent as it was.
    keep.Assign(nullptr);
    EXPECT_EQ(keep.MaxY(), 4);
    EXPECT_EQ(a.GetCSVLineXYZ(QLatin1Char(';')), QStringLiteral("0;10;0;20;0;5"));
    TqmExtent csv(0, 10, 0, 20, -5, 5.5);
    // Needed for the 5.5 in the next line. The line checked before holds whole numbers only, which
    // are written without decimals and so do not depend on the separator.
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    EXPECT_EQ(csv.GetCSVLineXYZ(QLatin1Char(';')), QStringLiteral("0;10;0;20;-5;5.5"));
}

// Rounding snaps outwards so no data is cut off, negative minima included.
TEST(Extent, RoundingNeverCutsData)
{
    struct Case
    {
        double minV, maxV, r, minR, maxR;
    };
    // Minima go down and maxima go up to the next multiple: -35 becomes -40, where plain
    // truncation would give -30 and lose data. Values already on a multiple stay, and a box of
    // zero size between two multiples grows to a full step, -40 to -30.
    const Case cases3d[] = {
        {-35, 47, 10, -40, 50}, {3, 47, 10, 0, 50},           {-35, -35, 10, -40, -30},
        {30, 40, 10, 30, 40},   {-0.35, 0.3, 0.1, -0.4, 0.3},
    };
    for (const Case &c : cases3d) {
        TqmExtent e(c.minV, c.maxV, c.minV, c.maxV, c.minV, c.maxV);
        EXPECT_TRUE(e.RoundExtent3D(c.r, c.r, c.r));
        // The tolerance is for multiples of 0.1, which have no exact binary form. The two checks
        // on X have none, as the rounded box may never be smaller than the data.
        EXPECT_NEAR(e.MinZ(), c.minR, 1e-12) << c.minV;
        EXPECT_NEAR(e.MaxZ(), c.maxR, 1e-12) << c.maxV;
        EXPECT_LE(e.MinX(), c.minV);
        EXPECT_GE(e.MaxX(), c.maxV);
    }
    TqmExtent e2(3, 47, 7, 47);
    e2.RoundExtent2D(10);
    EXPECT_EQ(e2.MinX(), 0);
    EXPECT_EQ(e2.MaxX(), 50);
    EXPECT_EQ(e2.MinY(), 0);
    // Each axis is judged by itself in the 2D version. X is only 5 wide against a step of 10 and
    // stays at 3 to 8; Y is 30 high and is widened to -20 and 20.
    TqmExtent narrow(3, 8, -15, 15);
    narrow.RoundExtent2D(10);
    EXPECT_EQ(narrow.MinX(), 3);
    EXPECT_EQ(narrow.MaxX(), 8);
    EXPECT_EQ(narrow.MinY(), -20);
    EXPECT_EQ(narrow.MaxY(), 20);
}

TEST(Extent, XmlRoundTripAndDefaults)
{
    QDomElement root;
    QDomDocument doc = newDoc(root);
    const TqmExtent a(-1.25, 10.5, 3, 4, -1e5, 123456.78905);
    {
        TScopedDecimalSeparator comma(QLatin1Char(','));
        a.SaveXML(doc, root, QStringLiteral("Extent"));
    }
    EXPECT_EQ(kv::xml::text(XMLFindChildNode(XMLFindChildNode(root, QStringLiteral("Extent")), QStringLiteral("MinX"))),
              QStringLiteral("-1,2500"));
    TqmExtent b;
    b.LoadXML(doc, root, QStringLiteral("Extent"), QLatin1Char(','));
    // Extents are stored with four decimals, so the last value comes back as 123456.7891.
    const TqmExtent expected(-1.25, 10.5, 3, 4, -1e5, 123456.7891);
    EXPECT_TRUE(b.IdenticalTo3D(&expected, 1e-9, 1e-9, 1e-9));

    TqmExtent c(1, 2, 3, 4);
    // Without a default, a missing node leaves the extent alone; with one, the default is copied
    // in.
    c.LoadXML(doc, root, QStringLiteral("Missing"), QLatin1Char('.'));
    EXPECT_EQ(c.MaxY(), 4);
    const TqmExtent def(7, 8, 9, 10);
    c.LoadXML(doc, root, QStringLiteral("Missing"), QLatin1Char('.'), &def);
    EXPECT_EQ(c.MinX(), 7);
    // The node was written with decimal commas, so reading it with a point cannot convert the
    // numbers.
    EXPECT_THROW(c.LoadXML(doc, root, QStringLiteral("Extent"), QLatin1Char('.')), EConvertError);
    EXPECT_EQ(c.MinX(), 7); // a failed read changes nothing
}

TEST(ExtentHistory, TrimsToMaxCountAndMovesBackAndForward)
{
    TqmExtentHistory h;
    // One more than the limit of 100: the oldest extent, starting at 0, drops out, so index 0
    // holds 1 and index 99 holds 100.
    for (int i = 0; i < 101; ++i)
        h.AddNew(i, i + 1, 0, 1);
    EXPECT_EQ(h.Count(), 100);
    EXPECT_EQ(h.HistoryIndex(), 99);
    EXPECT_EQ(h.GetItem(0)->MinX(), 1);
    EXPECT_FALSE(h.ForwardEnabled());
    // The index moves back first and the extent found there is returned: from 99 to 98, which
    // holds 99, and then to 97, which holds 98.
    EXPECT_EQ(h.GetBackExtent()->MinX(), 99);
    EXPECT_EQ(h.GetBackExtent()->MinX(), 98);
    EXPECT_TRUE(h.ForwardEnabled());
    // Adding after going back does not cut off the newer entries. The new extent goes to the end,
    // the oldest one drops out, and the index jumps to the new one, so 100 is now at position 98.
    h.AddNew(500, 501, 0, 1);
    EXPECT_EQ(h.Count(), 100);
    EXPECT_EQ(h.HistoryIndex(), 99);
    EXPECT_EQ(h.GetItem(99)->MinX(), 500);
    EXPECT_EQ(h.GetItem(98)->MinX(), 100);
    // Already at the newest entry: moving on throws, so ForwardEnabled has to be asked first.
    EXPECT_THROW(h.GetForwardExtent(), EListError);
    h.Clear();
    EXPECT_EQ(h.HistoryIndex(), -1);
    EXPECT_THROW(h.GetBackExtent(), EListError);
}

TEST(Intervals, HalfOpenLookup)
{
    TqmIntervals l;
    l.AddNew(0, 5, 1);
    l.AddNew(5, 10, 2);
    // An interval includes its start but not its end, so the shared bound 5 belongs to the second
    // one, and 10 lies in neither and gives the default.
    EXPECT_EQ(l.GetInt(5, -1), 2);
    EXPECT_EQ(l.GetInt(0, -1), 1);
    EXPECT_EQ(l.GetInt(10, -1), -1);
}

TEST(ValueStatistics, RunningValuesAndUpdates)
{
    TqmValueStatistics s;
    EXPECT_EQ(s.Key().size(), 38);
    for (double v : {1.0, 2.0, 3.0})
        s.AddValue(v);
    EXPECT_DOUBLE_EQ(s.Mean(), 2);
    EXPECT_DOUBLE_EQ(s.Variance(), 1);
    EXPECT_DOUBLE_EQ(s.StdDev(), 1);
    EXPECT_EQ(s.Min(), 1);
    EXPECT_EQ(s.Max(), 3);
    // The arguments are the new value and then the old one: 1 + 2.5 + 3 = 6.5.
    s.UpdateValue(2.5, 2); // inside the range: sums follow
    EXPECT_DOUBLE_EQ(s.Sum(), 6.5);
    // Once the maximum is replaced, the next largest value cannot be told from running totals. The
    // statistics therefore become invalid and the count reads 0, and the values have to be added
    // again.
    s.UpdateValue(2, 3); // the old value is the maximum: invalid
    EXPECT_FALSE(s.Valid());
    EXPECT_EQ(s.Count(), 0);
    TqmValueStatistics one;
    // A single value would make the divisor n - 1 zero; variance and deviation are then given as
    // 0.
    one.AddValue(5);
    EXPECT_EQ(one.Variance(), 0);
    EXPECT_EQ(one.StdDev(), 0);
    one.SetValid(false);
    EXPECT_EQ(one.Count(), 0);
    // Each object has a key of its own, whatever its content or validity.
    EXPECT_NE(one.Key(), s.Key());
}

TEST(FieldDefs, AddNew)
{
    TqmFieldDefs d;
    // The third argument is the set of types the field may have, wider than its own type: a float
    // field here also accepts integers, but no strings.
    TqmFieldDef *x = d.AddNew(QStringLiteral("X"), TFieldType::ftFloat, kv::fieldtypes::Numbers);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.GetItem(0), x);
    EXPECT_TRUE(x->FieldTypeSet().contains(TFieldType::ftInteger));
    EXPECT_FALSE(x->FieldTypeSet().contains(TFieldType::ftString));
}
