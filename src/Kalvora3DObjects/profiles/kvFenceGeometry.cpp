/*
 * Holds the buffer distances and crossings of fences, and does the plan geometry for strips, node
 * wedges, node thinning and blanking. Buffer entries are found through a hash that mirrors the
 * list, so changes to the list must keep both in step. The blanker puts its points into a quad
 * tree once and keeps an inside flag for each; edges flip these flags, which lets a moved node be
 * handled through its edges alone. SetPolygon has to supply the polygon before MovePolygonNode can
 * change it. Both the edge test and the polyline test read their candidates from one shared result
 * list that Query refills.
 */
#include "kvFenceGeometry.h"

#include "kvCacheFile.h"
#include "kvErrors.h"
#include "kvFence.h"
#include "qmXMLUtils.h"

#include <QDomElement>

#include <algorithm>
#include <cmath>
#include <numbers>

// ---------------------------------------------------------------- buffer infos

void TekKvBufferInfo::LoadXML(const QDomElement &ABufferInfoNode, QChar AXMLDecimalSep)
{
    // The current values are passed along as the fallbacks. The link ID is not read here and stays
    // as it was.
    FClassNameStr = XMLReadString(ABufferInfoNode, QStringLiteral("ClassNameStr"), FClassNameStr);
    FDisplayName = XMLReadString(ABufferInfoNode, QStringLiteral("ObjectName"), FDisplayName);
    FBuffer = XMLReadFloat(ABufferInfoNode, QStringLiteral("Buffer"), FBuffer, AXMLDecimalSep);
}

// The values carry no tags, so LoadStream must read them in exactly this order. The buffer is
// narrowed to single precision: 0.1 comes back as about 0.1000000015.
void TekKvBufferInfo::SaveStream(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteStr(FClassNameStr);
    ACacheFile->WriteStr(FDisplayName);
    ACacheFile->WriteSin(float(FBuffer));
    ACacheFile->WriteStr(FBufferLinkID.toString(QUuid::WithBraces).toUpper());
}

void TekKvBufferInfo::LoadStream(TekKvCacheFile *ACacheFile)
{
    FClassNameStr = ACacheFile->ReadStr();
    FDisplayName = ACacheFile->ReadStr();
    FBuffer = double(ACacheFile->ReadSin());
    // Reset first, because a cache of version 17 or lower holds no link ID; reading one there
    // would consume the string that belongs to the next value.
    FBufferLinkID = QUuid();
    if (ACacheFile->VersionRead() > 17)
        FBufferLinkID = QUuid::fromString(ACacheFile->ReadStr());
}

// Lower case makes the lookup ignore case: "Wall" with "A1" gives "walla1".
QString TekKvBufferInfos::Key(const QString &AClassNameStr, const QString &ADisplayName)
{
    return (AClassNameStr + ADisplayName).toLower();
}

TekKvBufferInfo *TekKvBufferInfos::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EListError::IndexOutOfBounds(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

int TekKvBufferInfos::Add(std::unique_ptr<TekKvBufferInfo> ABufferInfo)
{
    // The key is built before the move, which leaves ABufferInfo null. If the key is already
    // known, the new entry joins the list but the hash keeps pointing at the earlier one, so Find
    // returns the first of several equals.
    const QString key = Key(ABufferInfo->ClassNameStr(), ABufferInfo->DisplayName());
    FItems.push_back(std::move(ABufferInfo));
    const int index = Count() - 1;
    if (!FHashIndex.contains(key))
        FHashIndex.insert(key, index);
    return index;
}

TekKvBufferInfo *TekKvBufferInfos::AddNew(const QString &AClassNameStr, const QString &ADisplayName, double ABuffer,
                                          const QUuid &ABufferLinkID)
{
    auto item = std::make_unique<TekKvBufferInfo>(AClassNameStr, ADisplayName, ABuffer, ABufferLinkID);
    TekKvBufferInfo *r = item.get();
    Add(std::move(item));
    return r;
}

// Returns the index the entry had, or -1 when it is not in the list. The list owns its entries, so
// AObject is destroyed on success.
int TekKvBufferInfos::Remove(const TekKvBufferInfo *AObject)
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)].get() == AObject) {
            Delete(i);
            return i;
        }
    return -1;
}

void TekKvBufferInfos::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        throw EListError::IndexOutOfBounds(AIndex);
    FItems.erase(FItems.begin() + AIndex);
    // Positions behind the gap move down by one, so the hash is rebuilt. With keys a, b, a,
    // deleting index 0 leaves b at 0 and the second a at 1, and that second a can now be found.
    UpdateIndex();
}

void TekKvBufferInfos::Clear()
{
    FItems.clear();
    FHashIndex.clear();
}

void TekKvBufferInfos::Assign(const TekKvBufferInfos *ASource)
{
    // A null source leaves the list unchanged. Assigning the list to itself must stop here, since
    // Clear would destroy the entries about to be copied.
    if (!ASource || ASource == this)
        return;
    Clear();
    for (const auto &i : ASource->FItems)
        AddNew(i->ClassNameStr(), i->DisplayName(), i->Buffer(), i->BufferLinkID());
}

// The pointer returned stays owned by the list and is valid until that entry is deleted or the
// list is cleared.
TekKvBufferInfo *TekKvBufferInfos::Find(const QString &AClassNameStr, const QString &ADisplayName, int *AIndex) const
{
    const auto it = FHashIndex.constFind(Key(AClassNameStr, ADisplayName));
    if (AIndex)
        *AIndex = it == FHashIndex.constEnd() ? -1 : it.value();
    return it == FHashIndex.constEnd() ? nullptr : FItems[std::size_t(it.value())].get();
}

void TekKvBufferInfos::GetBufferInfo(TekKvObject *AKvObject, TekKvBufferInfo *&ABufferInfo, int &AIndex) const
{
    // Both outputs are set up front, so a null object gives null and -1, just like a failed
    // search.
    ABufferInfo = nullptr;
    AIndex = -1;
    if (AKvObject)
        ABufferInfo = Find(AKvObject->ClassName(), AKvObject->DisplayName(), &AIndex);
}

void TekKvBufferInfos::UpdateIndex()
{
    FHashIndex.clear();
    for (int i = 0; i < Count(); ++i) {
        const QString key = Key(FItems[std::size_t(i)]->ClassNameStr(), FItems[std::size_t(i)]->DisplayName());
        if (!FHashIndex.contains(key))
            FHashIndex.insert(key, i);
    }
}

double TekKvBufferInfos::GetMaxBuffer() const
{
    // Starting from 0 makes an empty list give 0 and keeps negative buffers from counting.
    double m = 0;
    for (const auto &i : FItems)
        m = std::max(m, i->Buffer());
    return m;
}

void TekKvBufferInfos::LoadXML(const QDomElement &AObjectNode, QChar AXMLDecimalSep)
{
    Clear();
    // Without a BlankInfos element the loop has nothing to visit and the list ends up empty. The
    // tag names of the children are not checked.
    const QDomElement infos = AObjectNode.firstChildElement(QStringLiteral("BlankInfos"));
    for (QDomElement e = infos.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto item = std::make_unique<TekKvBufferInfo>();
        item->LoadXML(e, AXMLDecimalSep);
        Add(std::move(item));
    }
}

void TekKvBufferInfos::SaveStream(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteInt(std::int32_t(Count()));
    for (const auto &i : FItems)
        i->SaveStream(ACacheFile);
}

void TekKvBufferInfos::LoadStream(TekKvCacheFile *ACacheFile)
{
    Clear();
    const std::int32_t n = ACacheFile->ReadInt();
    // The old entries are already gone when this throws, so the list is left empty.
    if (n < 0)
        throw ECacheFileException(
            QStringLiteral("Invalid buffer count %1 in %2").arg(n).arg(ACacheFile->FileNameFull()));
    for (std::int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<TekKvBufferInfo>();
        item->LoadStream(ACacheFile);
        Add(std::move(item));
    }
}

// ---------------------------------------------------------------- crossings

TekKvFence *TekKvFenceCrossing::Fence() const
{
    return TekKvFence::FromBlankerObject(FFence.data());
}

void TekKvFenceCrossing::SetFence(TekKvFence *AFence)
{
    // The blanker object is stored instead of the fence, and Fence() maps it back. A null fence
    // stores null.
    FFence = AFence ? AFence->BlankerObject() : nullptr;
}

int TekKvFenceCrossings::Add(std::unique_ptr<TekKvFenceCrossing> AFenceCrossing)
{
    FItems.push_back(std::move(AFenceCrossing));
    return Count() - 1;
}

void GetFenceCrossings(const TekKvFence &AProfile, const std::vector<TekKvFence *> &AFences,
                       TekKvFenceCrossings &ACrossings)
{
    std::vector<const TekKvFenceSegment *> segments;
    for (int i = 0; i < AProfile.SegmentCount(); ++i)
        segments.push_back(AProfile.Segment(i));
    // The profile excludes itself, so its own segments are not reported as crossings.
    GetSegmentCrossings(segments, &AProfile, AFences, ACrossings);
}

// Replaces the contents of ACrossings. The order follows ASegments, then AFences, then the
// segments of each fence; crossings within one segment are not sorted by distance.
void GetSegmentCrossings(const std::vector<const TekKvFenceSegment *> &ASegments, const TekKvFence *AExclude,
                         const std::vector<TekKvFence *> &AFences, TekKvFenceCrossings &ACrossings)
{
    ACrossings.Clear();
    for (const TekKvFenceSegment *s : ASegments) {
        if (s->LengthSegment() <= 0)
            continue;
        const double sMinX = std::min(s->BeginX(), s->EndX()), sMaxX = std::max(s->BeginX(), s->EndX());
        const double sMinY = std::min(s->BeginY(), s->EndY()), sMaxY = std::max(s->BeginY(), s->EndY());
        for (TekKvFence *f : AFences) {
            if (!f || f == AExclude || f->HideCrossing())
                continue;
            for (int j = 0; j < f->SegmentCount(); ++j) {
                const TekKvFenceSegment *o = f->Segment(j);
                // Boxes that do not meet cannot cross.
                if (std::max(o->BeginX(), o->EndX()) < sMinX || std::min(o->BeginX(), o->EndX()) > sMaxX
                    || std::max(o->BeginY(), o->EndY()) < sMinY || std::min(o->BeginY(), o->EndY()) > sMaxY)
                    continue;
                // Exact intersection of the two segments (ends included).
                const double d1x = s->EndX() - s->BeginX(), d1y = s->EndY() - s->BeginY();
                const double d2x = o->EndX() - o->BeginX(), d2y = o->EndY() - o->BeginY();
                // Cross product of the two directions. For s from (0,0) to (10,0) and o from
                // (4,-3) to (4,3) it is 60, giving t = 24/60 = 0.4 and u = 30/60 = 0.5, so they
                // meet at (4,0).
                const double den = d1x * d2y - d1y * d2x;
                if (den == 0)
                    continue; // parallel: no single crossing point
                const double ex = o->BeginX() - s->BeginX(), ey = o->BeginY() - s->BeginY();
                const double t = (ex * d2y - ey * d2x) / den;
                const double u = (ex * d1y - ey * d1x) / den;
                // t and u are the fractions along s and o. Since 0 and 1 are both accepted, a
                // crossing exactly on a node shared by two segments is added for each of them.
                if (t < 0 || t > 1 || u < 0 || u > 1)
                    continue;
                auto c = std::make_unique<TekKvFenceCrossing>();
                c->SetFence(f);
                c->SetObjectType(int(f->ObjectType()));
                // t also scales the distance along the fence: with BeginOnFence 100, length 10 and
                // t 0.4 it becomes 104.
                c->SetPoint(s->BeginX() + t * d1x, s->BeginY() + t * d1y, s->BeginOnFence() + t * s->LengthSegment());
                ACrossings.Add(std::move(c));
            }
        }
    }
}

// ---------------------------------------------------------------- geometry routines

std::array<TCoordDblXY, 4> GetSegmentBufferPolygon(const TCoordXYZ &ACoord1, const TCoordXYZ &ACoord2, double ABuffer)
{
    // Heights are ignored. The unit direction, scaled by the buffer and turned by 90 degrees,
    // gives the offset to each side. From (0,0) to (3,4) with buffer 5 the corners are (-4,3),
    // (-1,7), (7,1), (4,-3): left side forwards, then right side back. A segment of zero length
    // has no direction, so all four corners fall on its point.
    double dx = ACoord2.X - ACoord1.X, dy = ACoord2.Y - ACoord1.Y;
    const double len = std::hypot(dx, dy);
    if (len != 0) {
        dx /= len;
        dy /= len;
    }
    dx *= ABuffer;
    dy *= ABuffer;
    return {TCoordDblXY{ACoord1.X - dy, ACoord1.Y + dx}, TCoordDblXY{ACoord2.X - dy, ACoord2.Y + dx},
            TCoordDblXY{ACoord2.X + dy, ACoord2.Y - dx}, TCoordDblXY{ACoord1.X + dy, ACoord1.Y - dx}};
}

namespace {

// Brings an angle into the range above -pi up to and including pi: 3pi/2 becomes -pi/2, and -pi
// becomes pi.
double NormalizeAngle(double A)
{
    constexpr double pi = std::numbers::pi;
    while (A > pi)
        A -= 2 * pi;
    while (A <= -pi)
        A += 2 * pi;
    return A;
}

} // namespace

// Tests the gap that opens on the outer side of a bend, between the square ends of two
// neighbouring strips. The end of ASegment1 is taken as the common node. ADist stays untouched
// when both directions are equal, but is set even when the point is too far away.
bool IsPointInNodeWedge(const TCoordDblXY &APoint, const TekKvFenceSegment &ASegment1,
                        const TekKvFenceSegment &ASegment2, double AMaxDist, double &ADist)
{
    const double a1 = ASegment1.CompasAngleRad(), a2 = ASegment2.CompasAngleRad();
    if (a1 == a2)
        return false;
    const double nx = ASegment1.EndX(), ny = ASegment1.EndY();
    ADist = DistanceXY(APoint.X, APoint.Y, nx, ny);
    if (ADist > AMaxDist)
        return false;
    constexpr double halfPi = std::numbers::pi / 2;
    const double turn = NormalizeAngle(a2 - a1);
    // X comes before Y, so the angle is measured clockwise from north.
    const double phi = SafeArcTan2(APoint.X - nx, APoint.Y - ny);
    // A negative turn bends left and opens the gap on the right. Going east (90 degrees) and then
    // north (0), r is 180 and t is 90, so the wedge spans 90 to 180 degrees, to the south-east.
    // Points exactly on its sides are outside.
    if (turn < 0) {
        const double r = NormalizeAngle(a1 + halfPi), t = NormalizeAngle(a2 + halfPi);
        if (r > t)
            return t < phi && phi < r;
        // The wedge crosses the jump at 180 degrees, so it consists of two ranges. South (180)
        // followed by east (90) gives r = -90 and t = 180, leaving the angles below -90, to the
        // south-west.
        return phi < r || phi > t;
    }
    const double r = NormalizeAngle(a1 - halfPi), t = NormalizeAngle(a2 - halfPi);
    if (r < t)
        return r < phi && phi < t;
    return phi > r || phi < t;
}

namespace {

// Marks in AKeep the points to retain strictly between AFirst and ALast; the caller marks the
// ends. The farthest point is kept if it lies beyond the tolerance, and both halves are then
// treated alike. Distances stay squared to avoid roots, hence ATolSq.
void DouglasPeucker(const std::vector<TCoordDblXY> &P, std::size_t AFirst, std::size_t ALast, double ATolSq,
                    std::vector<char> &AKeep)
{
    if (ALast <= AFirst + 1)
        return;
    const TCoordDblXY &a = P[AFirst], &b = P[ALast];
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double l2 = dx * dx + dy * dy;
    double best = -1;
    std::size_t bestIndex = AFirst;
    for (std::size_t i = AFirst + 1; i < ALast; ++i) {
        double d2;
        // Both ends coincide, as in a closed ring, so the distance to that one point is used and
        // the division by l2 is avoided.
        if (l2 == 0) {
            d2 = (P[i].X - a.X) * (P[i].X - a.X) + (P[i].Y - a.Y) * (P[i].Y - a.Y);
        } else {
            // Distance to the segment a-b.
            const double t = std::clamp(((P[i].X - a.X) * dx + (P[i].Y - a.Y) * dy) / l2, 0.0, 1.0);
            const double fx = a.X + t * dx - P[i].X, fy = a.Y + t * dy - P[i].Y;
            d2 = fx * fx + fy * fy;
        }
        if (d2 > best) {
            best = d2;
            bestIndex = i;
        }
    }
    // A point exactly at the tolerance is dropped. Between (0,0) and (10,0), the point (5,3) has
    // squared distance 9: kept with tolerance 1, dropped with 3.
    if (best > ATolSq) {
        AKeep[bestIndex] = 1;
        DouglasPeucker(P, AFirst, bestIndex, ATolSq, AKeep);
        DouglasPeucker(P, bestIndex, ALast, ATolSq, AKeep);
    }
}

} // namespace

void SimplifyFenceNodes(const TqmCoords &AInCoords, TqmCoords &AOutCoords, double ATolerance)
{
    std::vector<TCoordDblXY> pts;
    pts.reserve(std::size_t(AInCoords.Count()));
    for (int i = 0; i < AInCoords.Count(); ++i)
        pts.push_back({AInCoords[i]->Easting(), AInCoords[i]->Northing()});
    // Fewer than three nodes have nothing in between to drop, so all remain marked.
    std::vector<char> keep(pts.size(), 1);
    if (pts.size() >= 3) {
        std::fill(keep.begin(), keep.end(), 0);
        keep.front() = keep.back() = 1;
        DouglasPeucker(pts, 0, pts.size() - 1, ATolerance * ATolerance, keep);
    }
    // The input was copied to pts beforehand, so both parameters may be the same list. The nodes
    // written get elevation 0.
    AOutCoords.Clear();
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (keep[i])
            AOutCoords.AddNew(pts[i].X, pts[i].Y, 0);
}

// ---------------------------------------------------------------- blanking

bool PointInFencePolygon(double X, double Y, const std::vector<TCoordDblXY> &ANodes)
{
    const std::size_t n = ANodes.size();
    bool inside = false;
    if (n == 0)
        return false;
    std::size_t j = n - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const TCoordDblXY &a = ANodes[i], &b = ANodes[j];
        // Each edge includes its lower end and excludes its upper one, so a node at height Y is
        // not counted twice where the outline passes through it. This also skips horizontal edges
        // and keeps the division below from hitting zero.
        if ((a.Y <= Y && Y < b.Y) || (b.Y <= Y && Y < a.Y)) {
            const double xc = (b.X - a.X) * (Y - a.Y) / (b.Y - a.Y) + a.X;
            // Only crossings to the right count. In a square from (0,0) to (10,10), a point at
            // (0,5) is inside and one at (10,5) is outside.
            if (X < xc)
                inside = !inside;
        }
        j = i;
    }
    return inside;
}

TekKvFenceBlanker::TekKvFenceBlanker(const std::vector<TCoordDblXY> &APoints)
    : FTree(std::make_unique<TqmQuadTree>()), FInside(APoints.size(), 0)
{
    FTree->SetMaxCount(32);
    if (APoints.empty())
        return;
    double minX = APoints[0].X, maxX = minX, minY = APoints[0].Y, maxY = minY;
    for (std::size_t i = 0; i < APoints.size(); ++i) {
        const TCoordDblXY &p = APoints[i];
        // The value carries the index of the point, which leads from a coordinate found in the
        // tree back to its flag in FInside.
        FPoints.AddNew(p.X, p.Y, 0, double(i));
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // A box of some size even for points on one line.
    const double pad = std::max({1e-9, (maxX - minX) * 1e-9, (maxY - minY) * 1e-9});
    FExtent = TqmExtent(minX - pad, maxX + pad, minY - pad, maxY + pad, -1, 1);
    FTree->BuildTree(&FExtent, &FPoints);
}

TekKvFenceBlanker::~TekKvFenceBlanker() = default;

// Fills FFound with candidates only; the callers do the exact test. Each call overwrites the
// previous result, so it must be used up before the next one.
void TekKvFenceBlanker::Query(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    FFound.Clear();
    AMinX = std::max(AMinX, FExtent.MinX());
    AMaxX = std::min(AMaxX, FExtent.MaxX());
    AMinY = std::max(AMinY, FExtent.MinY());
    AMaxY = std::min(AMaxY, FExtent.MaxY());
    // A box without width or height after clipping, or one beside the points, leaves FFound empty.
    if (!(AMinX < AMaxX) || !(AMinY < AMaxY))
        return;
    const TqmExtent box(AMinX, AMaxX, AMinY, AMaxY, -1, 1);
    FTree->GetCoords(&box, &FFound);
}

void TekKvFenceBlanker::ToggleEdge(const TCoordDblXY &A, const TCoordDblXY &B)
{
    if (A.Y == B.Y || FPoints.IsEmpty())
        return; // horizontal edges never count
    // Only points left of the edge's far side, in its row band, can change.
    Query(FExtent.MinX(), std::max(A.X, B.X), std::min(A.Y, B.Y), std::max(A.Y, B.Y));
    for (int k = 0; k < FFound.Count(); ++k) {
        const TqmCoord *c = FFound[k];
        const double x = c->Easting(), y = c->Northing();
        if ((A.Y <= y && y < B.Y) || (B.Y <= y && y < A.Y)) {
            const double xc = (B.X - A.X) * (y - A.Y) / (B.Y - A.Y) + A.X;
            // Flipping makes the edge its own inverse: a second call with the same ends restores
            // the flags. After all edges, a flag is 1 for an odd number of crossings, the same
            // rule as in PointInFencePolygon.
            if (x < xc)
                FInside[std::size_t(c->Value())] ^= 1;
        }
    }
}

void TekKvFenceBlanker::SetPolygon(const std::vector<TCoordDblXY> &ANodes)
{
    std::fill(FInside.begin(), FInside.end(), 0);
    FPolygon = ANodes;
    const std::size_t n = FPolygon.size();
    // With fewer than three nodes nothing is inside, but the nodes are still stored.
    if (n < 3)
        return;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        ToggleEdge(FPolygon[i], FPolygon[j]);
}

void TekKvFenceBlanker::MovePolygonNode(int ANodeIndex, const TCoordDblXY &ANewPosition)
{
    const int n = int(FPolygon.size());
    if (ANodeIndex < 0 || ANodeIndex >= n)
        throw EListError::IndexOutOfBounds(ANodeIndex);
    // Below three nodes no edge was ever applied, so there is nothing to undo and storing the
    // position is enough.
    if (n < 3) {
        FPolygon[std::size_t(ANodeIndex)] = ANewPosition;
        return;
    }
    // The modulo closes the ring: with four nodes, node 0 has 3 as its predecessor and node 3 has
    // 0 as its successor.
    const TCoordDblXY &prev = FPolygon[std::size_t((ANodeIndex + n - 1) % n)];
    const TCoordDblXY &next = FPolygon[std::size_t((ANodeIndex + 1) % n)];
    TCoordDblXY &node = FPolygon[std::size_t(ANodeIndex)];
    // Each edge toggles its points independently: undo the two old edges,
    // apply the two new ones.
    // (Ends in the order SetPolygon gives them, so that points on an edge
    // are decided by the same arithmetic.)
    ToggleEdge(node, prev);
    ToggleEdge(next, node);
    // The position must change between the two pairs of calls, as node refers to the stored
    // polygon and the first pair still needs the old place.
    node = ANewPosition;
    ToggleEdge(node, prev);
    ToggleEdge(next, node);
}

// Returns a 1 or 0 for each point in the order given to the constructor. The polygon and its
// inside flags are neither used nor changed.
std::vector<std::uint8_t> TekKvFenceBlanker::AlongPolyline(const std::vector<TCoordDblXY> &ANodes, double ABuffer)
{
    std::vector<std::uint8_t> near(FInside.size(), 0);
    if (ANodes.empty() || ABuffer < 0)
        return near;
    const double b2 = ABuffer * ABuffer;
    auto visit = [&](const TCoordDblXY &a, const TCoordDblXY &b) {
        Query(std::min(a.X, b.X) - ABuffer, std::max(a.X, b.X) + ABuffer, std::min(a.Y, b.Y) - ABuffer,
              std::max(a.Y, b.Y) + ABuffer);
        const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
        for (int k = 0; k < FFound.Count(); ++k) {
            const TqmCoord *c = FFound[k];
            // Clamping limits the foot point to the segment, so the ends are round. For (0,0) to
            // (10,0) with buffer 2, the point (11,1) gets t = 1 and squared distance 2, within 4;
            // (12,1) gets 5 and is left out.
            const double t =
                l2 == 0 ? 0 : std::clamp(((c->Easting() - a.X) * dx + (c->Northing() - a.Y) * dy) / l2, 0.0, 1.0);
            const double fx = a.X + t * dx - c->Easting(), fy = a.Y + t * dy - c->Northing();
            if (fx * fx + fy * fy <= b2)
                near[std::size_t(c->Value())] = 1;
        }
    };
    // A single node is treated as a segment of zero length, which gives a disc around it.
    if (ANodes.size() == 1)
        visit(ANodes[0], ANodes[0]);
    for (std::size_t i = 1; i < ANodes.size(); ++i)
        visit(ANodes[i - 1], ANodes[i]);
    return near;
}
