/*
 * Matches interpretation points to their nearest 1D models and turns the resulting index lists
 * into text files of numbers. GetConstraintIndices does the matching through a cell grid built for
 * that one call, and its index lists are what the write methods take as row order. In depth mode
 * DropPointsWithoutTerrain has to run between the two, because WritePointData does not check for a
 * missing terrain value. Surfaces, models and points are looked up by name on each call, so no
 * state is kept between calls. The write methods share FormatNumber for the number text and
 * WriteLines for replacing the file.
 */
#include "ekThemesLSIDataFileEngines.h"

#include "ekKalvoraTheme.h"
#include "kvErrors.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvODVModels.h"
#include "kvSurface.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// The type test is part of the lookup predicate, which restricts the match to objects of type T. A
// null result passes through the cast and stays null, so callers must test for it.
template <class T> T *LSIEngineNamed(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

// The profile zones of the names; false when a name is not found.
struct TLSIEngineZones
{
    // Keeps the zone objects handed to GetProfAndRegion alive as long as the pointers in Zones.
    // They are on the heap, so their addresses survive the move into this vector and its growth.
    std::vector<std::unique_ptr<TekXYZProfileZone>> Stores;
    std::vector<const TekXYZProfileZone *> Zones;
};

// On false, AZones may already hold the zones of the names before the failing one, so the caller
// must not use it. An empty name list succeeds and leaves AZones empty.
bool LSIEngineZones(const TekKvXYZPoints *APoints, const QStringList &ANames, TLSIEngineZones &AZones)
{
    for (const QString &name : ANames) {
        auto store = std::make_unique<TekXYZProfileZone>();
        TqmCoords regionStore;
        TekXYZProfileZone *zone = nullptr;
        TqmCoords *region = nullptr;
        if (!const_cast<TekKvXYZPoints *>(APoints)->GetProfAndRegion(name, QString(), zone, region, *store, regionStore)
            || !zone)
            return false;
        AZones.Zones.push_back(zone);
        AZones.Stores.push_back(std::move(store));
    }
    return true;
}

// No zones means no restriction: every position passes. With several zones, lying within one of
// them is enough.
bool LSIEngineWithin(double AX, double AY, const TLSIEngineZones &AZones)
{
    if (AZones.Zones.empty())
        return true;
    for (const TekXYZProfileZone *z : AZones.Zones)
        if (TekKvXYZPoints::IsPointWithinProfile(AX, AY, z))
            return true;
    return false;
}

// The candidate models in square cells: the nearest model of a position is
// found ring by ring around its cell; on equal distances the earlier model
// wins, as in a scan of the list in order.
class TLSIEngineGrid
{
public:
    // Sorts the candidates into cells by counting: FStart holds where each cell begins in FItems,
    // and FItems holds the model indices cell by cell. The grid keeps a reference to AModels and
    // reads coordinates from it during searches, so the models must outlive it and stay unchanged.
    TLSIEngineGrid(const TekKvODVModels &AModels, const std::vector<int> &ACandidates) : FModels(AModels)
    {
        if (ACandidates.empty())
            return;
        double minX = std::numeric_limits<double>::max(), minY = minX;
        double maxX = -minX, maxY = -minX;
        for (const int c : ACandidates) {
            const TekKvODVModel *m = AModels.Model(c);
            minX = std::min(minX, m->Easting());
            maxX = std::max(maxX, m->Easting());
            minY = std::min(minY, m->Northing());
            maxY = std::max(maxY, m->Northing());
        }
        // The lower bound keeps the cell size above zero when all candidates share one easting or
        // northing, which would otherwise lead to a division by zero.
        const double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
        // Aims at about one candidate per cell: 9 candidates over 300 by 300 give a cell of 100
        // and a 4 by 4 grid. The second term limits each axis to about 4096 cells when the
        // candidates lie nearly on a line.
        FCell = std::max(std::sqrt(w * h / double(ACandidates.size())), std::max(w, h) / 4096);
        FMinX = minX;
        FMinY = minY;
        FNX = int(w / FCell) + 1;
        FNY = int(h / FCell) + 1;
        FStart.assign(size_t(FNX) * size_t(FNY) + 1, 0);
        // Counts go one slot too high on purpose, so the running sum below turns them into start
        // positions. Counts of 2, 0 and 1 become 0, 2, 2, 3, and cell k then spans FStart[k] up
        // to, but not including, FStart[k + 1].
        for (const int c : ACandidates)
            ++FStart[CellOf(c) + 1];
        for (size_t i = 1; i < FStart.size(); ++i)
            FStart[i] += FStart[i - 1];
        FItems.resize(ACandidates.size());
        // A working copy that moves forward as each cell fills, leaving FStart intact for the
        // searches.
        std::vector<int> fill(FStart.begin(), FStart.end() - 1);
        for (const int c : ACandidates) // in list order: each cell keeps the order
            FItems[size_t(fill[CellOf(c)]++)] = c;
    }

    // The nearest candidate (-1 without any) and its distance.
    int Nearest(double AX, double AY, double &ADistance) const
    {
        int best = -1;
        double bestD2 = std::numeric_limits<double>::max();
        ADistance = std::sqrt(bestD2);
        if (FItems.empty())
            return -1;
        // A position outside the grid is placed in the cell just beyond its edge. It really lies
        // at least that far out, so the ring distance bound used below still holds.
        const int cx = std::clamp(int(std::floor((AX - FMinX) / FCell)), -1, FNX);
        const int cy = std::clamp(int(std::floor((AY - FMinY) / FCell)), -1, FNY);
        // Enough rings to reach the farthest grid cell from the starting cell, so the search finds
        // a model whenever there is a candidate.
        const int maxRing = std::max({cx + 1, FNX - cx, cy + 1, FNY - cy}) + 1;
        for (int r = 0; r <= maxRing; ++r) {
            // Positions beyond ring r - 1 lie at least (r - 1) cells away.
            if (best >= 0 && r >= 2 && std::sqrt(bestD2) < double(r - 1) * FCell)
                break;
            for (int j = cy - r; j <= cy + r; ++j) {
                if (j < 0 || j >= FNY)
                    continue;
                const bool edgeRow = j == cy - r || j == cy + r;
                // The top and bottom rows of the ring are walked in full; the rows between them
                // jump by 2 * r, from the left column straight to the right one. The inner cells
                // belong to earlier rings.
                for (int i = cx - r; i <= cx + r; i += edgeRow ? 1 : 2 * r) {
                    if (i >= 0 && i < FNX)
                        Visit(size_t(j) * size_t(FNX) + size_t(i), AX, AY, best, bestD2);
                    if (r == 0)
                        break;
                }
            }
        }
        if (best >= 0)
            ADistance = std::sqrt(bestD2);
        return best;
    }

private:
    size_t CellOf(int AModel) const
    {
        const TekKvODVModel *m = FModels.Model(AModel);
        // The clamp keeps a model on the maximum edge inside the last cell if rounding pushes its
        // quotient past it.
        const int i = std::clamp(int((m->Easting() - FMinX) / FCell), 0, FNX - 1);
        const int j = std::clamp(int((m->Northing() - FMinY) / FCell), 0, FNY - 1);
        return size_t(j) * size_t(FNX) + size_t(i);
    }
    void Visit(size_t ACell, double AX, double AY, int &ABest, double &ABestD2) const
    {
        for (int k = FStart[ACell]; k < FStart[ACell + 1]; ++k) {
            const int c = FItems[size_t(k)];
            const TekKvODVModel *m = FModels.Model(c);
            const double dx = m->Easting() - AX, dy = m->Northing() - AY;
            const double d2 = dx * dx + dy * dy;
            // Rings do not visit the models in list order, so equal distances are decided by
            // comparing the indices themselves.
            if (d2 < ABestD2 || (d2 == ABestD2 && c < ABest)) {
                ABestD2 = d2;
                ABest = c;
            }
        }
    }

    const TekKvODVModels &FModels;
    double FCell = 1, FMinX = 0, FMinY = 0;
    int FNX = 0, FNY = 0;
    std::vector<int> FStart;
    std::vector<int> FItems;
};

} // namespace

void TDataFileEngines::GetXYZPoints(const QString &APointObjectName, TekKvXYZPoints *&AXYZPoints) const
{
    AXYZPoints = LSIEngineNamed<TekKvXYZPoints>(APointObjectName);
}

TekKvODVModels *TDataFileEngines::GetODVModels(const QString &AName)
{
    return LSIEngineNamed<TekKvODVModels>(AName);
}

// PointObsIndices and ModelIndicesObs are parallel: entry i of one belongs to entry i of the
// other, and a model can appear more than once when it is nearest to several points.
// ModelIndicesAll is independent of them. When a message is returned after the matching, the lists
// keep what was found so far.
QString TDataFileEngines::GetConstraintIndices(int AClusterID, const QString &AModelDataKey, TekKvXYZPoints *XYZPoints,
                                               double AMaxPointModelDist, double AOutRadius,
                                               const QStringList &AProfileDataKeyList, int AOutputEvery,
                                               std::vector<int> &PointObsIndices, std::vector<int> &ModelIndicesObs,
                                               std::vector<int> &ModelIndicesAll) const
{
    PointObsIndices.clear();
    ModelIndicesObs.clear();
    ModelIndicesAll.clear();
    TekKvODVModels *models = GetODVModels(AModelDataKey);
    if (!models || !XYZPoints)
        return QString();
    TLSIEngineZones zones;
    if (!LSIEngineZones(XYZPoints, AProfileDataKeyList, zones))
        return QStringLiteral("A chosen profile does not exist any more.");
    std::vector<int> candidates;
    for (int i = 0; i < models->StackCount(); ++i) {
        const TekKvODVModel *m = models->Model(i);
        // The profile and cluster filters apply before the grid is built, so a point is matched to
        // the nearest model that passes them, even if an excluded one is closer.
        if (LSIEngineWithin(m->Easting(), m->Northing(), zones) && (AClusterID == -1 || m->Cluster == AClusterID))
            candidates.push_back(i);
    }
    // Indexed by the model's number in the whole object, not by its place in candidates.
    std::vector<char> covered(size_t(models->StackCount()), 0);
    const TLSIEngineGrid grid(*models, candidates);
    for (int p = 0; p < XYZPoints->PointCount(); ++p) {
        const TekXYZPoint &pt = XYZPoints->Point(p);
        // Points whose origin is porLSIODVModels count neither as observations nor as cover for a
        // model.
        if (pt.OriginType == TThemeOrigin::porLSIODVModels || !LSIEngineWithin(pt.Easting, pt.Northing, zones))
            continue;
        double d = 0;
        const int best = grid.Nearest(pt.Easting, pt.Northing, d);
        if (best < 0)
            continue;
        // The two distances are tested independently: a point can be an observation without
        // covering its model, or cover it without being one. Only the nearest model is marked as
        // covered, not every model within AOutRadius.
        if (d < AMaxPointModelDist) {
            PointObsIndices.push_back(p);
            ModelIndicesObs.push_back(best);
        }
        if (d < AOutRadius)
            covered[size_t(best)] = 1;
    }
    for (const int c : candidates)
        if (!covered[size_t(c)])
            ModelIndicesAll.push_back(c);
    if (PointObsIndices.size() < 2)
        return QStringLiteral("Not enough input. Please, add more points, and run SI again");
    // Keeps the first of every AOutputEvery models: 7 models with a value of 3 leave those at
    // places 0, 3 and 6. This comes before the size test below, so thinning alone can lead to the
    // "No output" message.
    if (AOutputEvery > 1) {
        std::vector<int> thinned;
        for (size_t i = 0; i < ModelIndicesAll.size(); i += size_t(AOutputEvery))
            thinned.push_back(ModelIndicesAll[i]);
        ModelIndicesAll.swap(thinned);
    }
    if (ModelIndicesAll.size() < 2)
        return QStringLiteral("No output. All models already have a point in the close vicinity.");
    return QString();
}

// Rebuilds both lists together so that their entries stay paired. Without a terrain model every
// lookup fails and both lists end up empty.
void TDataFileEngines::DropPointsWithoutTerrain(const TekKvXYZPoints *XYZPoints, std::vector<int> &PointObsIndices,
                                                std::vector<int> &ModelIndicesObs)
{
    TekKalvoraSettings *s = ProjectSettings();
    const QString terrain = s ? s->TerrainModelName() : QString();
    std::vector<int> points, models;
    for (size_t i = 0; i < PointObsIndices.size() && i < ModelIndicesObs.size(); ++i) {
        const TekXYZPoint &p = XYZPoints->Point(PointObsIndices[i]);
        double v = 0;
        if (GridValueAt(terrain, p.Easting, p.Northing, v)) {
            points.push_back(PointObsIndices[i]);
            models.push_back(ModelIndicesObs[i]);
        }
    }
    PointObsIndices.swap(points);
    ModelIndicesObs.swap(models);
}

// Both files get one row per entry of APointIndexObs, in that order, with the same AInputZSTD in
// each row of the second.
void TDataFileEngines::WritePointData(const QString &AFileNameZs, const QString &AFileNameSTDs, bool AIsElevationMode,
                                      double AInputZSTD, const TekKvXYZPoints *XYZPoints,
                                      const std::vector<int> &APointIndexObs) const
{
    // The flag is the depth-mode flag: true means depths below the terrain.
    const bool depth = AIsElevationMode;
    TekKalvoraSettings *s = ProjectSettings();
    const QString terrain = s ? s->TerrainModelName() : QString();
    if (depth && terrain.isEmpty())
        return;
    QStringList zs, stds;
    for (const int i : APointIndexObs) {
        const TekXYZPoint &p = XYZPoints->Point(i);
        double value = p.Elevation;
        if (depth) {
            double t = 0;
            GridValueAt(terrain, p.Easting, p.Northing, t);
            // Depth counts downwards from the terrain: a terrain value of 100 and a point
            // elevation of 80 give 20.
            value = t - p.Elevation;
        }
        zs << FormatNumber(value);
        stds << FormatNumber(AInputZSTD);
    }
    WriteLines(AFileNameZs, zs);
    WriteLines(AFileNameSTDs, stds);
}

// One row per model: easting, northing, a pair for each layer (elevation of its top, log10 of its
// resistivity), the value of each named grid, and last the model's elevation. The number of
// columns thus follows from the layer count and GridNames. Passing the observation model list
// keeps the rows in step with those of WritePointData.
void TDataFileEngines::WriteModelData(const QString &AFileName, const QString &AStackDataKey,
                                      const std::vector<int> &ModelIndices, const QStringList &GridNames) const
{
    TekKvODVModels *models = GetODVModels(AStackDataKey);
    if (!models)
        return;
    QStringList lines;
    for (const int i : ModelIndices) {
        const TekKvODVModel *m = models->Model(i);
        QStringList f{FormatNumber(m->Easting()), FormatNumber(m->Northing())};
        for (int l = 0; l < m->CylinderLayerInfos()->Count(); ++l) {
            const TekKvCylinderLayerODVInfo *layer = m->Layer(l);
            // Layer tops are depths below the model's elevation: elevation 50, top 10 and Rho 100
            // are written as 40 and 2. Raising Rho to the smallest normal float keeps the
            // logarithm finite for zero or negative values.
            f << FormatNumber(m->Elevation() - layer->Top)
              << FormatNumber(double(std::log10(std::max(layer->Rho, std::numeric_limits<float>::min()))));
        }
        for (const QString &g : GridNames) {
            double v = 0;
            // The result is not tested: a missing value is written as 0, so the columns after it
            // keep their places.
            GridValueAt(g, m->Easting(), m->Northing(), v);
            f << FormatNumber(v);
        }
        f << FormatNumber(m->Elevation());
        lines << f.join(QLatin1Char(';'));
    }
    WriteLines(AFileName, lines);
}

void TDataFileEngines::WriteLimits(const QString &AFileName, const QString &AStackDataKey,
                                   const std::vector<int> &ModelIndices, const QString &AUpperLimitGridName,
                                   const QString &ALowerGridLimitName, double AZSTDLimit) const
{
    TekKvODVModels *models = GetODVModels(AStackDataKey);
    if (!models)
        return;
    const double big = std::numeric_limits<double>::max();
    QStringList lines;
    for (const int i : ModelIndices) {
        const TekKvODVModel *m = models->Model(i);
        // A limit without a grid name or without a value at the model stays at the largest double
        // of its sign, which stands for no limit. The return value has to be tested because
        // GridValueAt sets v to 0 on failure.
        double lower = -big, upper = big, v = 0;
        if (!ALowerGridLimitName.isEmpty() && GridValueAt(ALowerGridLimitName, m->Easting(), m->Northing(), v))
            lower = v;
        if (!AUpperLimitGridName.isEmpty() && GridValueAt(AUpperLimitGridName, m->Easting(), m->Northing(), v))
            upper = v;
        lines << FormatNumber(lower) + QLatin1Char(';') + FormatNumber(upper) + QLatin1Char(';')
                     + FormatNumber(AZSTDLimit);
    }
    WriteLines(AFileName, lines);
}

// Shortens the exponent that printf writes: "1E-05" becomes "1E-5" and "1E+20" becomes "1E20".
// Text without an "E" is returned as it is.
QString TDataFileEngines::FormatNumber(double AValue)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", AValue);
    QString s = QString::fromLatin1(buffer);
    const int e = s.indexOf(QLatin1Char('E'));
    if (e < 0)
        return s;
    // The exponent without "+" and leading zeros.
    QString exp = s.mid(e + 1);
    const bool negative = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || negative)
        exp.remove(0, 1);
    // Stops at one remaining digit, so the exponent never becomes empty.
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return s.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exp;
}

bool TDataFileEngines::GridValueAt(const QString &ASurfaceName, double AEasting, double ANorthing, double &AValue)
{
    AValue = 0;
    if (ASurfaceName.isEmpty())
        return false;
    auto *s = LSIEngineNamed<TekKvSurface>(ASurfaceName);
    const TGrid *g = s ? s->Grid() : nullptr;
    if (!g || !g->HasValues())
        return false;
    // The edges count as inside. Positions beyond them are rejected here, before the grid is asked
    // to interpolate.
    if (AEasting < g->MinX() || AEasting > g->MaxX() || ANorthing < g->MinY() || ANorthing > g->MaxY())
        return false;
    const double v = g->GetValueAt(AEasting, ANorthing, true);
    if (std::isnan(v) || g->IsBlankValue(v))
        return false;
    AValue = v;
    return true;
}

// An empty list still creates the file, with no content. The old file is removed first, so a
// failure after that leaves no earlier version behind.
void TDataFileEngines::WriteLines(const QString &AFileName, const QStringList &ALines)
{
    if (QFile::exists(AFileName) && !QFile::remove(AFileName))
        throw kv::EKvError(QStringLiteral("Cannot replace the file \"%1\".").arg(AFileName));
    QFile f(AFileName);
    // Opened without text mode, so the CR LF added below reaches the file unchanged on every
    // platform.
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot write the file \"%1\": %2").arg(AFileName, f.errorString()));
    QByteArray data;
    for (const QString &l : ALines)
        data += l.toLatin1() + "\r\n";
    if (f.write(data) != data.size())
        throw kv::EKvError(QStringLiteral("Cannot write the file \"%1\": %2").arg(AFileName, f.errorString()));
}
