/*
 * Copies points into an existing point set from three kinds of source: another point set, a
 * surface grid sampled at regular steps, and the lines of a vector theme filled up with points
 * between their vertices. Each import finds its base and source, returns without a change when one
 * is missing, and then feeds its points one at a time to a TDBImportAdder. The adder applies the
 * region and creates the records. Its Finish must run once after the last Add, also when the user
 * stops, because only there are the set's display and the rest of the program brought up to date.
 */
#include "ekThemesDBImportModel.h"
#include "kvVectorTheme.h"

#include "ekKalvoraTheme.h"
#include "ekThemeFacade.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvFenceRegion.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvErrors.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmTypes.h"

#include <QDateTime>

#include <cmath>

namespace {

// Adds the points to the base set, each with its record, only inside the
// region when there is one; announces the change.
class TDBImportAdder
{
public:
    // Looks the region up by name. If no fence region has that name, FRegion stays null and points
    // are accepted everywhere. The adder keeps just the pointer to the nodes and does not free it.
    TDBImportAdder(TekKvXYZPoints *ABase, const QString &ARegion) : FBase(ABase)
    {
        if (auto *r = dynamic_cast<TekKvFenceRegion *>(TekKalvoraManager::GetKvObject(
                ARegion, [](TekKvObject *o) { return dynamic_cast<TekKvFenceRegion *>(o) != nullptr; })))
            FRegion = r->FenceNodes();
    }
    // Takes the point over, so the caller must not use it afterwards. Points outside the region
    // are dropped without being counted.
    void Add(TekXYZPoint &&APoint)
    {
        APoint.ValueColor = 0;
        APoint.ValueScaleX = APoint.ValueScaleY = APoint.ValueScaleZ = 1;
        if (FRegion && !PointInPolygon(APoint.Easting, APoint.Northing, *FRegion))
            return;
        // The point must be in the list first, because its record is made from its index, which is
        // the last one.
        FBase->Points().push_back(std::move(APoint));
        try {
            FBase->EditAddRecordForXYZPoint(FBase->PointCount() - 1);
        } catch (const kv::EKvError &) {
            // One failing record does not end the import. The point stays in the list and counts
            // as added.
            LogCaught(FBase->DisplayName(), QStringLiteral("database import: record skipped"));
        }
        ++FAdded;
    }
    // Hides the progress display, then refreshes the base set and finally tells the manager and
    // the viewer, so that these find the set already updated.
    void Finish()
    {
        fProgress->Hide();
        // The list is moved out before it is handed back, so SetPoints does not receive the very
        // list it is about to replace.
        std::vector<TekXYZPoint> all = std::move(FBase->Points());
        FBase->SetPoints(std::move(all));
        // An import that added nothing must not clear a mark left by earlier edits.
        FBase->SetEdited(FAdded > 0 || FBase->Edited());
        FBase->UpdateCommonSettings();
        FBase->UpdateLabelPositions();
        FBase->UpdateColors();
        FBase->UpdateCommonMaterial();
        FBase->UpdateFit();
        if (TekKalvoraGlobal *g = KalvoraGlobal()) {
            if (TekKalvoraManager *m = g->KalvoraManager())
                m->ObjectChanged(FBase);
            g->RefreshCurrentViewer();
        }
    }
    int Added() const { return FAdded; }

private:
    TekKvXYZPoints *FBase;
    const TqmCoords *FRegion = nullptr;
    int FAdded = 0;
};

} // namespace

namespace DBImport {

// Keeps the original vertices and puts evenly spaced points between them, in three dimensions. An
// empty line or a step that is not above 0, including NaN, gives an empty result.
std::vector<TVertex> DensifyPolyline(const std::vector<TVertex> &AVertices, double AResample)
{
    std::vector<TVertex> out;
    if (AVertices.empty() || !(AResample > 0))
        return out;
    out.push_back(AVertices.front());
    for (std::size_t j = 0; j + 1 < AVertices.size(); ++j) {
        const TVertex &a = AVertices[j];
        const TVertex &b = AVertices[j + 1];
        const double d = std::sqrt((b.E - a.E) * (b.E - a.E) + (b.N - a.N) * (b.N - a.N) + (b.Z - a.Z) * (b.Z - a.Z));
        // Rounding down keeps the spacing from falling below AResample: a length of 10 with a step
        // of 3 gives 3 parts of about 3.33. A segment shorter than the step counts as one part and
        // gets no points in between.
        const int steps = std::max(1, int(std::trunc(d / AResample)));
        for (int k = 1; k < steps; ++k) {
            const double t = double(k) / steps;
            out.push_back({a.E + t * (b.E - a.E), a.N + t * (b.N - a.N), a.Z + t * (b.Z - a.Z)});
        }
        out.push_back(b); // the vertex itself, exactly
    }
    return out;
}

// Starts exactly on AMin and reaches AMax only if a step lands there: 0 to 10 by 4 gives 0, 4 and
// 8. A step of 0 would never end, so it returns an empty list.
std::vector<double> ResampleAxis(double AMin, double AMax, double AStep)
{
    std::vector<double> out;
    if (!(AStep > 0))
        return out;
    for (double v = AMin; v <= AMax; v += AStep)
        out.push_back(v);
    return out;
}

} // namespace DBImport

// Gives null when the UID is unknown or belongs to another kind of object; each import checks for
// that before it does anything.
TekKvXYZPoints *TDBImportModel::BasePoints(const QUuid &APointsBaseUid)
{
    return dynamic_cast<TekKvXYZPoints *>(TekKalvoraManager::GetKvObject(
        APointsBaseUid, [](TekKvObject *o) { return dynamic_cast<TekKvXYZPoints *>(o) != nullptr; }));
}

void TDBImportModel::ExecutePointsDBImport(const QUuid &APointsBaseUid, const QString &APointsDB,
                                           const QString &ARegionConstraints, const QString &ADescription)
{
    TekKvXYZPoints *base = BasePoints(APointsBaseUid);
    TekKvXYZPoints *source = nullptr;
    TObjHandlingUtils::GetXYXPoints(APointsDB, source);
    // A set is not imported into itself, as that would only double its points.
    if (!base || !source || source == base)
        return;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    TekKvDataset *ds = dm ? dm->GetDataset(source->DatasetName()) : nullptr;
    // The source's dataset must be known to the manager and on line, otherwise the import ends
    // before the progress display appears.
    if (!ds || !ds->GetOnLine())
        return;
    const int total = source->PointCount();
    fProgress->Initialize(QStringLiteral("Importing points ..."), total, 200, total > 1000, true);
    TDBImportAdder adder(base, ARegionConstraints);
    // Taken once, so all points of one import carry the same edit date.
    const double now = kv::dateTimeToDays(QDateTime::currentDateTime());
    for (int i = 0; i < total; ++i) {
        fProgress->UpdateStatus();
        TekXYZPoint &s = source->Point(i);
        s.ImportDescription = ADescription;
        s.OriginType = TThemeOrigin::porImportPoints;
        s.EditDate = now;
        TekXYZPoint p = base->CreatePoint();
        p.IDStr = base->EditGetNextIDStr();
        p.Copy(s);
        adder.Add(std::move(p));
        // Stopping keeps the points added so far, and the loop is left with break so that Finish
        // still runs.
        if (fProgress->Stopped())
            break;
    }
    adder.Finish();
}

// Samples the surface row by row, from the lowest y upwards. The steps in x and y are independent
// of the grid's own cell size.
void TDBImportModel::ExecuteSurfaceDBImport(const QUuid &APointsBaseUid, const QString &ASurface,
                                            const QString &ARegionConstraints, double AXResample, double AYResample,
                                            const QString &ADescription, int APointType)
{
    TekKvXYZPoints *base = BasePoints(APointsBaseUid);
    TGrid grid(TGridValueType::gvtDouble);
    if (!base || !TObjHandlingUtils::GetGrid(ASurface, grid) || grid.Empty())
        return;
    const std::vector<double> xs = DBImport::ResampleAxis(grid.MinX(), grid.MaxX(), AXResample);
    const std::vector<double> ys = DBImport::ResampleAxis(grid.MinY(), grid.MaxY(), AYResample);
    // Counts the sampled positions including blank ones: 3 x values and 5 y values give 15, which
    // can be more than the points added.
    const int total = int(xs.size() * ys.size());
    fProgress->Initialize(QStringLiteral("Importing points ..."), total, 200, total > 1000, true);
    TDBImportAdder adder(base, ARegionConstraints);
    const double now = kv::dateTimeToDays(QDateTime::currentDateTime());
    bool stopped = false;
    for (double y : ys) {
        for (double x : xs) {
            const double v = grid.GetValueAt(x, y, true);
            // Where the surface has no value there is no elevation to give, so no point is made.
            if (grid.IsBlankValue(v))
                continue;
            TekXYZPoint p = base->CreatePoint();
            p.IDStr = base->EditGetNextIDStr();
            p.Easting = x;
            p.Northing = y;
            p.Elevation = p.OrigElevation = v;
            p.OriginType = TThemeOrigin::porImportSurface;
            p.ImportDescription = ADescription;
            // The type is stored unsigned, so a negative number is raised to 0 first instead of
            // wrapping to a large one.
            p.PointType = std::uint16_t(std::max(0, APointType));
            p.EditDate = now;
            adder.Add(std::move(p));
            fProgress->UpdateStatus();
            // The flag carries the stop out of the inner loop, since break leaves only one level.
            if ((stopped = fProgress->Stopped()))
                break;
        }
        if (stopped)
            break;
    }
    adder.Finish();
}

// Rebuilds each part of each feature as a list of vertices with heights, densifies it and adds the
// outcome as points.
void TDBImportModel::ExecuteVectorThemeDBImport(const QUuid &APointsBaseUid, const QString &AVectorTheme,
                                                const QString &ARegionConstraints, double AResample,
                                                const QString &ADescription, int APointType)
{
    TekKvXYZPoints *base = BasePoints(APointsBaseUid);
    auto *theme = dynamic_cast<TekKvVectorTheme *>(TekKalvoraManager::GetKvObject(
        AVectorTheme, [](TekKvObject *o) { return dynamic_cast<TekKvVectorTheme *>(o) != nullptr; }));
    if (!base || !theme || !(AResample > 0))
        return;
    const int features = theme->FeatureCount();
    int total = 0;
    // Counts the original vertices, not the points made from them, whose number is not known yet.
    // The progress loop further down therefore steps once per vertex.
    for (int k = 0; k < features; ++k)
        total += theme->Feature(k).VertexCount();
    fProgress->Initialize(QStringLiteral("Importing points ..."), total, 200, total > 1000, true);
    TDBImportAdder adder(base, ARegionConstraints);
    const double now = kv::dateTimeToDays(QDateTime::currentDateTime());
    std::vector<DBImport::TVertex> part;
    bool stopped = false;
    for (int k = 0; k < features && !stopped; ++k) {
        const TekVectorThemeFeature &f = theme->Feature(k);
        // One offset holds for a whole feature; it is taken from the theme point with the same
        // index and added to each fitted height.
        const double offset = theme->GetOffsetZ(theme->Point(k));
        // Each part is a line of its own: separate parts are not joined.
        for (int q = 0; q < int(f.Parts.size()) && !stopped; ++q) {
            int b = 0, e = 0;
            f.PartRange(q, b, e);
            part.clear();
            // The range excludes e. Coords holds x and y in turn, so vertex 3 is found at 6 and 7.
            // A vertex without a fitted height counts as 0 before the offset is added.
            for (int j = b; j < e; ++j)
                part.push_back(
                    {f.Coords[2 * std::size_t(j)], f.Coords[2 * std::size_t(j) + 1],
                     (std::size_t(j) < f.ZFitted.size() ? double(f.ZFitted[std::size_t(j)]) : 0.0) + offset});
            for (const DBImport::TVertex &v : DBImport::DensifyPolyline(part, AResample)) {
                TekXYZPoint p = base->CreatePoint();
                p.IDStr = base->EditGetNextIDStr();
                p.Easting = v.E;
                p.Northing = v.N;
                p.Elevation = p.OrigElevation = v.Z;
                p.OriginType = TThemeOrigin::porImportVectors;
                p.ImportDescription = ADescription;
                p.PointType = std::uint16_t(std::max(0, APointType));
                p.EditDate = now;
                adder.Add(std::move(p));
            }
            // Runs after the points of the part are added, so a stop takes effect between parts
            // and no line is left half imported.
            for (int j = b; j < e && !stopped; ++j) {
                fProgress->UpdateStatus();
                stopped = fProgress->Stopped();
            }
        }
    }
    adder.Finish();
}
