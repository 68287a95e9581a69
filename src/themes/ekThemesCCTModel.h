#pragma once
// The cumulative layer thickness theme: for particle traces (the points of a
// point set grouped by their ID), the length of each trace that runs through
// chosen units, either freeform layers or lithology codes of a discrete 3D
// grid. The full 3D distance counts while a trace stays inside, half of it
// where the trace enters or leaves. One result point per trace, at its first
// point (or on the terrain above it), goes into a result database, a new
// point set coloured by the thickness and optionally a surface and a map layer.
#include "qmMath.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TqmColorScale;

// The settings of one run, as the wizard collects them.
struct TCCTParams
{
    bool A3DGridMode = false;
    QString AInput3DGrid;
    const TqmColorScale *AColorScale = nullptr;
    QString ATracePointsName;
    QStringList ALayerList; // layer names, or (3D grid mode) "<integer>_<code>"
    QString AUpperGridName; // points at or above it are skipped; empty for none
    QString ALowerGridName; // points at or below it are skipped; empty for none
    QString AResultName;
    QString AResultGroup;
    bool AZFromTerrain = false;
    QString ATerrainName;
    double AZOffset = 0;
    QString AGridName; // empty: no surface
    QString AGridGroup;
    double AGridRadius = 75;
    double ACellSize = 100;
    QString AMapName; // empty: no map layer
    QString AGridFileDir;
    QString ARemark;
};

using TOnExecuteCCT = std::function<void(const TCCTParams &AParams)>;

// The cumulative thickness along one trace of n points. AInside(i) tells
// whether point i lies in a unit, ASkip(i) whether it is left out (above the
// upper or below the lower surface), ADistance(a, b) the 3D distance of two
// points. Half of a segment counts on entering and leaving, the whole while
// inside; no half segment is added after the last point.
template <class TInside, class TSkip, class TDistance>
double CCTTraceThickness(int ACount, TInside AInside, TSkip ASkip, TDistance ADistance)
{
    double thickness = 0;
    int a = 0;
    int b = 0;
    bool aInside = false;
    bool bInside = false;
    for (int i = 0; i < ACount; ++i) {
        if (aInside && !bInside)
            thickness += ADistance(a, b) / 2;
        if (i > 0)
            a = b;
        b = i;
        aInside = bInside;
        bInside = false;
        if (ASkip(b))
            continue;
        if (AInside(b)) {
            thickness += aInside ? ADistance(a, b) : ADistance(a, b) / 2;
            bInside = true;
        }
    }
    return thickness;
}

// One result per trace.
struct TCCTResult
{
    QString ID;
    double X = 0, Y = 0, Z = 0;
    double Thickness = 0;
};

// The lithology code of a chosen text ("<integer>_<code>"): the part before
// the first "_"; false when it is no integer.
bool CCTLithologyCode(const QString &AText, int &ACode);

class TCCTModel
{
public:
    // The names of the result table.
    const QString FDBName = QStringLiteral("TmpClayThick");
    const QString FTableName = QStringLiteral("POINTS");
    const QString FFieldPrimKey = QStringLiteral("SORTORDER");
    const QString FFieldID = QStringLiteral("ID");
    const QString FFieldX = QStringLiteral("X");
    const QString FFieldY = QStringLiteral("Y");
    const QString FFieldZ = QStringLiteral("Z");
    const QString FFieldValue = QStringLiteral("CLAYTHICK");
    const bool FIsDepth = false;

    // The results of the traces, in trace order; false when the traces
    // cannot be read (no such point set, its dataset missing or offline).
    bool CalculateThicknesses(const TCCTParams &AParams, std::vector<TCCTResult> &AResults) const;
    // The whole run: results, the database the user keeps, the point set,
    // the surface and the map layer. The temporary files are removed in
    // every case; errors raise after that.
    void ExecuteCCTCalc(const TCCTParams &AParams);
    // The semicolon-separated result file (replaced when it exists).
    void WriteResultCSV(const QString &AFileName, const std::vector<TCCTResult> &AResults) const;
};
