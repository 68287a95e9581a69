#pragma once
// Profile buffers, fence crossings and the plan geometry shared by fences,
// profiles and blanking: the buffer rectangle of a segment, the wedge at a
// bend, node simplification, and blanking of many points by a fence through
// a spatial index with a bounding-box prefilter per segment.
#include "qmMath.h"
#include "qmSpatialIndex.h"
#include "qmTypes.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TekKvCacheFile;
class TekKvFence;
class TekKvFenceSegment;
class TekKvObject;
class QDomDocument;
class QDomElement;

// A profile's buffer distance for one scene object, keyed by class name and
// display name.
class TekKvBufferInfo
{
public:
    TekKvBufferInfo() = default;
    TekKvBufferInfo(const QString &AClassNameStr, const QString &ADisplayName, double ABuffer, const QUuid &ALinkID)
        : FClassNameStr(AClassNameStr), FDisplayName(ADisplayName), FBuffer(ABuffer), FBufferLinkID(ALinkID)
    {
    }
    QString ClassNameStr() const { return FClassNameStr; }
    QString DisplayName() const { return FDisplayName; }
    void SetDisplayName(const QString &Value) { FDisplayName = Value; }
    double Buffer() const { return FBuffer; }
    void SetBuffer(double Value) { FBuffer = Value; }
    QUuid BufferLinkID() const { return FBufferLinkID; }
    void SetBufferLinkID(const QUuid &Value) { FBufferLinkID = Value; }

    void LoadXML(const QDomElement &ABufferInfoNode, QChar AXMLDecimalSep);
    void SaveStream(TekKvCacheFile *ACacheFile) const;
    void LoadStream(TekKvCacheFile *ACacheFile);

private:
    QString FClassNameStr;
    QString FDisplayName;
    double FBuffer = 0;
    QUuid FBufferLinkID;
};

class TekKvBufferInfos
{
public:
    int Count() const { return int(FItems.size()); }
    // Raises EListError for an index outside the list.
    TekKvBufferInfo *Items(int AIndex) const;
    int Add(std::unique_ptr<TekKvBufferInfo> ABufferInfo);
    TekKvBufferInfo *AddNew(const QString &AClassNameStr, const QString &ADisplayName, double ABuffer,
                            const QUuid &ABufferLinkID = QUuid());
    // The index the item had; -1 when it is not in the list.
    int Remove(const TekKvBufferInfo *AObject);
    void Delete(int AIndex);
    void Clear();
    void Assign(const TekKvBufferInfos *ASource);
    // The item of an object by class name and display name (letter case ignored).
    void GetBufferInfo(TekKvObject *AKvObject, TekKvBufferInfo *&ABufferInfo, int &AIndex) const;
    TekKvBufferInfo *Find(const QString &AClassNameStr, const QString &ADisplayName, int *AIndex = nullptr) const;
    // Rebuilds the key index after display names changed.
    void UpdateIndex();
    // The largest buffer, at least 0.
    double GetMaxBuffer() const;
    // Legacy "BlankInfos" node of older projects.
    void LoadXML(const QDomElement &AObjectNode, QChar AXMLDecimalSep);
    void SaveStream(TekKvCacheFile *ACacheFile) const;
    void LoadStream(TekKvCacheFile *ACacheFile);

private:
    static QString Key(const QString &AClassNameStr, const QString &ADisplayName);
    std::vector<std::unique_ptr<TekKvBufferInfo>> FItems;
    QHash<QString, int> FHashIndex; // first item of each key
};

// Where another fence (or another object) crosses a profile. The fence is
// held by a guarded reference: a deleted fence leaves a null pointer, never a
// dangling one.
class TekKvFenceCrossing
{
public:
    TekKvFence *Fence() const;
    void SetFence(TekKvFence *AFence);
    int ObjectType() const { return FObjectType; }
    void SetObjectType(int Value) { FObjectType = Value; }
    double Easting() const { return FEasting; }
    double Northing() const { return FNorthing; }
    double FencePos() const { return FFencePos; }
    void SetPoint(double AEasting, double ANorthing, double AFencePos)
    {
        FEasting = AEasting;
        FNorthing = ANorthing;
        FFencePos = AFencePos;
    }

private:
    QPointer<QObject> FFence;
    int FObjectType = 0;
    double FEasting = 0;
    double FNorthing = 0;
    double FFencePos = 0;
};

class TekKvFenceCrossings
{
public:
    int Count() const { return int(FItems.size()); }
    TekKvFenceCrossing *Items(int AIndex) const { return FItems.at(std::size_t(AIndex)).get(); }
    int Add(std::unique_ptr<TekKvFenceCrossing> AFenceCrossing);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TekKvFenceCrossing>> FItems;
};

// The four corners of the rectangle of half-width ABuffer around the segment
// ACoord1 -> ACoord2 in plan: left of the begin, left of the end, right of the
// end, right of the begin. The direction is normalised in plan, so node
// elevations do not narrow it. Equal points give the point four times.
std::array<TCoordDblXY, 4> GetSegmentBufferPolygon(const TCoordXYZ &ACoord1, const TCoordXYZ &ACoord2, double ABuffer);
// Whether APoint lies within AMaxDist of the node shared by two consecutive
// segments (the end of ASegment1), in the gap their buffer rectangles leave on
// the outer side of the bend. Bounds never count as inside.
bool IsPointInNodeWedge(const TCoordDblXY &APoint, const TekKvFenceSegment &ASegment1,
                        const TekKvFenceSegment &ASegment2, double AMaxDist, double &ADist);
// Douglas-Peucker simplification of a node polyline in plan, in doubles. Lists
// of fewer than three nodes are copied unchanged. The ends are always kept;
// output elevations are 0.
void SimplifyFenceNodes(const TqmCoords &AInCoords, TqmCoords &AOutCoords, double ATolerance);

// Crossings of the profile's segments with every other fence's segments
// (fences marked HideCrossing and the profile itself are skipped), in order
// of the profile's segments, then the other fences.
void GetFenceCrossings(const TekKvFence &AProfile, const std::vector<TekKvFence *> &AFences,
                       TekKvFenceCrossings &ACrossings);
// The same for a list of segments (the orthogonal segment of a profile).
void GetSegmentCrossings(const std::vector<const TekKvFenceSegment *> &ASegments, const TekKvFence *AExclude,
                         const std::vector<TekKvFence *> &AFences, TekKvFenceCrossings &ACrossings);

// Blanking of many points by a fence. The points are indexed once in a quad
// tree; every fence segment asks the tree only for the box it can affect.
//
// Polygon (region) blanking uses the crossing-number rule of
// TekKvFenceRegion::PointWithin: each edge toggles the points left of it in its
// row band, so moving one node re-evaluates only the points that its two
// edges' boxes touch (before and after the move).
class TekKvFenceBlanker
{
public:
    explicit TekKvFenceBlanker(const std::vector<TCoordDblXY> &APoints);
    ~TekKvFenceBlanker();
    TekKvFenceBlanker(const TekKvFenceBlanker &) = delete;
    TekKvFenceBlanker &operator=(const TekKvFenceBlanker &) = delete;

    int Count() const { return int(FInside.size()); }
    // 1 for the points inside the polygon (nodes closed back to the first).
    const std::vector<std::uint8_t> &Inside() const { return FInside; }
    void SetPolygon(const std::vector<TCoordDblXY> &ANodes);
    // Moves one node of the current polygon and updates Inside() from the
    // changed edges only.
    void MovePolygonNode(int ANodeIndex, const TCoordDblXY &ANewPosition);
    // 1 for the points within ABuffer of the open polyline (segment
    // rectangles and node circles).
    std::vector<std::uint8_t> AlongPolyline(const std::vector<TCoordDblXY> &ANodes, double ABuffer);

private:
    void ToggleEdge(const TCoordDblXY &A, const TCoordDblXY &B);
    void Query(double AMinX, double AMaxX, double AMinY, double AMaxY);

    TqmCoords FPoints;       // owns one coordinate per point; Value = index
    TqmCoords FFound{false}; // query results (not owning)
    TqmExtent FExtent;
    std::unique_ptr<TqmQuadTree> FTree;
    std::vector<std::uint8_t> FInside;
    std::vector<TCoordDblXY> FPolygon;
};

// The same answers point by point, without an index (for checks).
bool PointInFencePolygon(double X, double Y, const std::vector<TCoordDblXY> &ANodes);
