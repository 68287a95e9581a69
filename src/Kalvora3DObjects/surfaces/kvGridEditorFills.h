#pragma once
// What the selection fills of the grid editor engine read from other objects
// (vector themes and their attribute tables, source 3D grids, profile charts,
// the digitized points), the run parameters of Blend Multiple, and the node
// filter and change maker the fills share with the shape fills.
//
// The objects behind these interfaces live in libraries above the engine;
// they implement the interfaces and the program installs the hooks.
#include "kvGridEditProfileChart.h"
#include "kvGridEditorSettings.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGrid;
class TekKvObject;

enum class TekVectorShapeType { stNull, stPoint, stPolyline, stPolygon, stPolylineBox };

// One feature of a vector theme, as fitted into the scene.
struct TekVectorThemeFeature
{
    std::vector<std::int32_t> Parts; // start vertex of each part
    std::vector<float> Coords;       // X, Y of every vertex, in turn
    std::vector<float> ZFitted;      // Z of every vertex
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    double ValueRadius = 1;
    double ValueScaleX = 1, ValueScaleY = 1, ValueScaleZ = 1;
    double Elevation = 0;
    double Offset = 0; // vertical offset added to the fitted Z
    QString IDStr;

    int VertexCount() const { return static_cast<int>(Coords.size() / 2); }
    // Vertices [begin, end) of part AIndex.
    void PartRange(int AIndex, int &ABegin, int &AEnd) const;
};

// The attribute table of a vector theme's dataset, read by feature ID. Look-
// ups go through a keyed map (no query text is built from an ID). Called
// from worker threads at the same time: must not change state.
class IekVectorThemeAttributes
{
public:
    virtual ~IekVectorThemeAttributes() = default;
    virtual QString IDFieldName() const = 0;
    // The numeric value of AField for the feature with the ID text AId; false
    // when no feature has the ID, the table lacks the field or the value is
    // null. Raises kv::EKvError when the table cannot be read.
    virtual bool NumberById(const QString &AId, const QString &AField, double &AValue) const = 0;
};

// A vector theme object as the grid editor fills see it.
class IekGridEditVectorTheme
{
public:
    virtual ~IekGridEditVectorTheme() = default;
    virtual TekVectorShapeType ShapeType() const = 0;
    virtual double PipeRadius() const = 0;
    // 8 extrusion solid, 9 freeform, 10 pipe.
    virtual int PointType() const = 0;
    virtual double PointScaleX() const = 0;
    virtual double PointScaleY() const = 0;
    virtual double PointScaleZ() const = 0;
    virtual int FeatureCount() const = 0;
    virtual const TekVectorThemeFeature &Feature(int AIndex) const = 0;
    // The attribute table of the theme's dataset; nullptr when the dataset
    // is missing, is no vector theme or is offline.
    virtual std::shared_ptr<const IekVectorThemeAttributes> Attributes() const = 0;
    // The numeric attribute fields the theme offers (its point set's list)
    // and the date and date-time fields of its dataset, for the grid
    // editor's field and blend order choices.
    virtual QStringList NumericFieldNames() const { return {}; }
    virtual QStringList DateFieldNames() const { return {}; }
};

// A 3D grid object as a source of the eye-dropper and 3D-grid mask fills.
class IekGridEditSourceGrid3D
{
public:
    virtual ~IekGridEditSourceGrid3D() = default;
    virtual const TGrid *EditSourceGrid() const = 0;
    // The mean of the source's non-blank nodes around the position against
    // the active limits (strictly inside; false with neither limit).
    virtual bool NodeIsVisibleAveraged(double AEasting, double ANorthing, double AElevation, double AIsoValueMin,
                                       double AIsoValueMax, bool AUseUpperLimit, bool AUseLowerLimit) const = 0;
};

// The points digitized with the 3D tools, in digitizing order (X, Y).
using TGridEditDigitizedPoints = std::function<std::vector<std::pair<double, double>>()>;
void SetGridEditDigitizedPoints(TGridEditDigitizedPoints ASource);

// The run parameters of Blend Multiple, asked in the "Multi Blend Settings"
// dialog (the form of the editor registry keyed Key(); the run is cancelled
// when it is missing or the user cancels).
struct TekMultiBlendRun
{
    int SampleFactor = 1;         // sub-samples per axis, 1 to 5
    double BlockSize = 100;       // block side in grid units
    double BufferPercentage = 10; // widening of a block when picking features, percent of the side
    int Threads = 0;              // worker threads; 0 = the shared pool

    static QString Key() { return QStringLiteral("TekMultiBlendRun"); }
};
// Finds the vector theme object of a display name (default: the scene's
// object of that name that is a vector theme).
using TVectorThemeFinder = std::function<TekKvObject *(const QString &ADisplayName)>;
void SetVectorThemeFinder(TVectorThemeFinder AFinder);

// The node filter and change maker of one fill (engine internal). The
// queries are const and may run on several threads at once.
struct TekGridEditNodeSinkData;
class TekGridEditNodeSink
{
public:
    TekGridEditNodeSink(const TGrid &AGrid, const TekGridEditorSettings &ASettings, const TGrid *AOrigGrid);
    ~TekGridEditNodeSink();
    TekGridEditNodeSink(const TekGridEditNodeSink &) = delete;
    TekGridEditNodeSink &operator=(const TekGridEditNodeSink &) = delete;

    bool NodeWithinLimits(double AX, double AY, double AZ, double AValue) const;
    // Writes the whole change of one node.
    void MakeNodeChange(TekEditNodeChange &AChange, int AIX, int AIY, int AIZ, double AX, double AY, double AZ,
                        double AValue, double ADX, double ADY, double ADZ, double AD, double AV0, double AF) const;

private:
    std::unique_ptr<TekGridEditNodeSinkData> FData;
};

// Point tests of the vector fills (engine internal).
namespace kvgridfill {

// Crossing-number test over the polygon's edges, the closing edge included.
inline bool InPolygon(const float *AXY, int ACount, double AX, double AY)
{
    bool in = false;
    for (int i = 0, j = ACount - 1; i < ACount; j = i++) {
        const double xi = AXY[2 * i], yi = AXY[2 * i + 1], xj = AXY[2 * j], yj = AXY[2 * j + 1];
        if ((yi > AY) != (yj > AY) && AX < (xj - xi) * (AY - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

inline double SegmentDistance2(double AX, double AY, double X1, double Y1, double X2, double Y2)
{
    const double dx = X2 - X1, dy = Y2 - Y1, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((AX - X1) * dx + (AY - Y1) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = X1 + t * dx - AX, ey = Y1 + t * dy - AY;
    return ex * ex + ey * ey;
}

// A segment of a line feature.
struct TSegment
{
    double X1, Y1, Z1, DX, DY, DZ, L2;
    TSegment(double AX1, double AY1, double AZ1, double AX2, double AY2, double AZ2)
        : X1(AX1), Y1(AY1), Z1(AZ1), DX(AX2 - AX1), DY(AY2 - AY1), DZ(AZ2 - AZ1), L2(DX * DX + DY * DY + DZ * DZ)
    {
    }
    // True when the projection of the point falls strictly between the end
    // caps; then ADist2 is the squared distance from the segment's line.
    bool InSpan(double AX, double AY, double AZ, double &ADist2) const
    {
        const double px = AX - X1, py = AY - Y1, pz = AZ - Z1;
        const double t = px * DX + py * DY + pz * DZ;
        if (t <= 0 || t >= L2)
            return false;
        ADist2 = (px * px + py * py + pz * pz) - t * t / L2;
        return true;
    }
    // Squared distance from the segment (its nearest point).
    double Distance2(double AX, double AY, double AZ) const
    {
        const double px = AX - X1, py = AY - Y1, pz = AZ - Z1;
        const double t = L2 > 0 ? std::clamp((px * DX + py * DY + pz * DZ) / L2, 0.0, 1.0) : 0.0;
        const double ex = px - t * DX, ey = py - t * DY, ez = pz - t * DZ;
        return ex * ex + ey * ey + ez * ez;
    }
    bool NearEnd(double AX, double AY, double AZ, double AH) const
    {
        const double ax = AX - X1, ay = AY - Y1, az = AZ - Z1;
        const double bx = ax - DX, by = ay - DY, bz = az - DZ;
        const double h2 = AH * AH;
        return ax * ax + ay * ay + az * az < h2 || bx * bx + by * by + bz * bz < h2;
    }
    // The box of half width AH in plan whose top lies AU above and whose
    // bottom lies AD below the segment (both follow its slope).
    bool InBox(double AX, double AY, double AZ, double AH, double AU, double AD) const
    {
        const double lxy2 = DX * DX + DY * DY;
        if (!(lxy2 > 0))
            return false;
        const double px = AX - X1, py = AY - Y1;
        const double t = (px * DX + py * DY) / lxy2;
        if (t <= 0 || t >= 1)
            return false;
        const double w = std::abs(px * DY - py * DX) / std::sqrt(lxy2);
        if (!(w < AH))
            return false;
        const double zs = Z1 + t * DZ;
        return AZ < zs + AU && AZ > zs - AD;
    }
};

} // namespace kvgridfill
