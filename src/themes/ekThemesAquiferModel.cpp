/*
 * Computes for each node of a map whether enough aquitard lies above enough aquifer, and writes a
 * 0/1 map and a map of the protecting thickness. ExecuteAquiferCalc drives the run: limits and
 * input are loaded, the result geometry is settled, the grids are blanked, one of two calculations
 * fills them, and both are saved and added to the project. Mode 1 works on intervals between layer
 * surfaces, mode 2 on the cells of a 3D lithology grid. The steps share their data through the
 * model's members, so each relies on those before it.
 */
#include "ekThemesAquiferModel.h"

#include "ekThemeFacade.h"
#include "ekThemesHistoModel.h"
#include "kvDataset.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmMath.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>

TAquiferParams::TAquiferParams()
{
    ColorScale.InitPredefined(QStringLiteral("Red Green 0-100"));
    // The scale matches the 0/1 map: 0, where protection is not found, is red, and 1, where it is,
    // is lime. The middle node already has the colour of the upper one.
    ColorScaleTrueFalse.ColorNodes().AddNew(0, clRed);
    ColorScaleTrueFalse.ColorNodes().AddNew(0.5, clLime);
    ColorScaleTrueFalse.ColorNodes().AddNew(1, clLime);
    ColorScaleTrueFalse.SetDiscrete(true);
}

QString TAquiferParams::GetSurfaceName(bool AIsThickMap) const
{
    // The suffix is part of the name, and the same text serves as file name, dataset name and
    // object name.
    return GridPrefix + (AIsThickMap ? QStringLiteral("_Thick.grd") : QStringLiteral("_Vuln.grd"));
}

QString TAquiferParams::GetSurfaceFileName(bool AIsThickMap) const
{
    return QDir(GridFolder).filePath(GetSurfaceName(AIsThickMap));
}

QString TAquiferParams::GetRemark() const
{
    // A list as comma-separated delimited text: an entry with a blank, a comma
    // or a double quote in double quotes, inner quotes doubled.
    const auto delimited = [](const QStringList &AList) {
        // For example, the entries Clay and Sand, fine become Clay,"Sand, fine", so a comma within
        // a name cannot be taken for a separator.
        QStringList parts;
        for (const QString &e : AList)
            parts << (e.contains(QLatin1Char(' ')) || e.contains(QLatin1Char(',')) || e.contains(QLatin1Char('"'))
                          ? QLatin1Char('"') + QString(e).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                                + QLatin1Char('"')
                          : e);
        return parts.join(QLatin1Char(','));
    };
    QString s;
    if (CalcMode == 1)
        s = QStringLiteral("Vulnerability maps from aquifer layers: ") + delimited(AqiferList)
            + QStringLiteral(" | Aquitard layers: ") + delimited(NonAqiferList) + QStringLiteral(" | ");
    else if (CalcMode == 2)
        s = QStringLiteral("Vulnerability maps from 3D grid aquifers: ") + delimited(AqiferList)
            + QStringLiteral(" | Aquitards: ") + delimited(NonAqiferList) + QStringLiteral(" | ");
    else
        s = QStringLiteral("Unsupported calcmode in TCalcParams.GetRemark");
    s += QStringLiteral("Min. Aquifer thickness: ") + FloatToStrGeneral(MinAquiferThick)
         + QStringLiteral(" | Min. Aquitard thickness: ") + FloatToStrGeneral(MinNonAquiferThick)
         + QStringLiteral(" | ");
    // Optional limits appear only when they are set, so the remark lists just what took part in
    // the calculation.
    if (!UpperSurface.isEmpty())
        s += QStringLiteral("Upper surface: ") + UpperSurface + QStringLiteral(" | ");
    if (!LowerSurface.isEmpty())
        s += QStringLiteral("Lower surface: ") + LowerSurface + QStringLiteral(" | ");
    if (!RegionIn.isEmpty())
        s += QStringLiteral("Region: ") + RegionIn + QStringLiteral(" | ");
    return s;
}

bool TAquiferModel::InitConstrains(QString &AError)
{
    // Reset first, because the model may be run again with other parameters and a limit of the
    // previous run must not remain active. An empty name means that there is no such limit.
    FUpperConstrain = FLowerConstrain = FRegionConstrain = false;
    FFenceCoordsRegion.Clear();
    const TAquiferParams &p = *FCalcParams;
    if (!p.LowerSurface.isEmpty()) {
        if (!TObjHandlingUtils::GetGrid(p.LowerSurface, FLowerGrid2D)) {
            AError = QStringLiteral("The surface \"%1\" was not found").arg(p.LowerSurface);
            return false;
        }
        // The flag is raised only after the grid has loaded; later steps read the grid only when
        // its flag is set.
        FLowerConstrain = true;
    }
    if (!p.UpperSurface.isEmpty()) {
        if (!TObjHandlingUtils::GetGrid(p.UpperSurface, FUpperGrid2D)) {
            AError = QStringLiteral("The surface \"%1\" was not found").arg(p.UpperSurface);
            return false;
        }
        FUpperConstrain = true;
    }
    if (!p.RegionIn.isEmpty()) {
        if (!TObjHandlingUtils::GetRegionFenceNodes(p.RegionIn, FFenceCoordsRegion)) {
            AError = QStringLiteral("The region \"%1\" was not found").arg(p.RegionIn);
            return false;
        }
        FRegionConstrain = true;
    }
    return true;
}

bool TAquiferModel::GetInputModelData(QString &AError)
{
    const TAquiferParams &p = *FCalcParams;
    if (p.CalcMode == 1) {
        // Fills three parallel lists: index l means the same layer in all of them. They are
        // cleared first, so a second run does not add to the first.
        auto load = [&AError](const QStringList &ANames, std::vector<std::unique_ptr<TGrid>> &AUpper,
                              std::vector<std::unique_ptr<TGrid>> &ALower, std::vector<double> &AFixed) {
            AUpper.clear();
            ALower.clear();
            AFixed.clear();
            for (const QString &name : ANames) {
                auto upper = std::make_unique<TGrid>();
                auto lower = std::make_unique<TGrid>();
                bool hasLower = false;
                double fixed = 0;
                // A layer or surface that is gone fails the run: nothing stale is used.
                if (!TObjHandlingUtils::GetLayerGrids(name, *upper, *lower, hasLower, fixed)) {
                    AError = QStringLiteral("The layer \"%1\" or one of its surfaces was not found").arg(name);
                    return false;
                }
                AUpper.push_back(std::move(upper));
                // A null entry marks a layer without a lower surface, whose bottom is the fixed
                // value at the same index. It has to be stored to keep the indexes aligned.
                ALower.push_back(hasLower ? std::move(lower) : nullptr);
                AFixed.push_back(fixed);
            }
            return true;
        };
        // The second load is skipped once the first has failed, so the message names the first
        // layer that could not be found.
        return load(p.AqiferList, FAqiferUpperList, FAqiferLowerList, FAqiferFixedBottoms)
               && load(p.NonAqiferList, FNonAqiferUpperList, FNonAqiferLowerList, FNonAqiferFixedBottoms);
    }
    if (p.CalcMode == 2) {
        if (!TObjHandlingUtils::GetGrid3D(p.ByteGrid, FGrid3D)) {
            AError = QStringLiteral("The 3D grid \"%1\" was not found").arg(p.ByteGrid);
            return false;
        }
        auto codes = [](const QStringList &AList, std::vector<int> &AOut) {
            AOut.clear();
            for (const QString &e : AList) {
                int v = 0;
                // An entry without a code is logged and left out, and the run goes on. This is
                // milder than mode 1, where a missing layer ends it.
                if (THistoModel::LithologyValue(e, v))
                    AOut.push_back(v);
                else
                    WriteLog(QStringLiteral("Aquifer theme: the lithology entry \"%1\" has no code").arg(e));
            }
            // The voxel calculation looks codes up by binary search, which gives wrong answers on
            // an unsorted list.
            std::sort(AOut.begin(), AOut.end());
        };
        codes(p.AqiferList, FAquiferLithologyValues);
        codes(p.NonAqiferList, FNonAquiferLithologyValues);
        return true;
    }
    AError = QStringLiteral("Unsupported calcmode in TAquiferModel.GetInputModelData");
    return false;
}

// Needed only for mode 1, where the result geometry has to be derived from several grids: the area
// they share, at the finest spacing among them. In mode 2 the result takes its geometry straight
// from the 3D grid.
bool TAquiferModel::GetResultSettings(QString &AError)
{
    if (FCalcParams->CalcMode != 1)
        return true;
    // Must come before the call to front below, which is undefined on an empty list.
    if (FAqiferUpperList.empty()) {
        AError = QStringLiteral("Please select at least one aquifer.");
        return false;
    }
    double dx = std::numeric_limits<double>::max();
    double dy = std::numeric_limits<double>::max();
    const TGrid &first = *FAqiferUpperList.front();
    FMinX = first.MinX();
    FMaxX = first.MaxX();
    FMinY = first.MinY();
    FMaxY = first.MaxY();
    auto take = [&](const std::vector<std::unique_ptr<TGrid>> &AList) {
        for (const auto &g : AList)
            if (g) {
                dx = std::min(dx, g->NodeSpacingX());
                dy = std::min(dy, g->NodeSpacingY());
                // The larger minimum and the smaller maximum give the overlap: grids from 0 to 100
                // and from 40 to 160 leave 40 to 100.
                FMinX = std::max(FMinX, g->MinX());
                FMaxX = std::min(FMaxX, g->MaxX());
                FMinY = std::max(FMinY, g->MinY());
                FMaxY = std::min(FMaxY, g->MaxY());
            }
    };
    take(FAqiferUpperList);
    take(FAqiferLowerList);
    take(FNonAqiferUpperList);
    take(FNonAqiferLowerList);
    // Written as negated comparisons so that NaN is refused too. An overlap that is only a line or
    // a point still passes, since equal bounds are allowed.
    if (!(FMaxX >= FMinX && FMaxY >= FMinY) || !(dx > 0) || !(dy > 0)) {
        AError = QStringLiteral("The grids of the chosen layers do not overlap");
        return false;
    }
    // Rounded up so that the result does not get coarser than the finest input: a width of 1000 at
    // a spacing of 30 gives 34.33 and thus 35 nodes.
    FXNumberNodes = int(std::ceil((FMaxX - FMinX) / dx + 1));
    FYNumberNodes = int(std::ceil((FMaxY - FMinY) / dy + 1));
    return true;
}

void TAquiferModel::InitResultGrids()
{
    // Both maps get identical geometry, so one pair of indexes addresses the same place in each.
    for (TGrid *g : {&FVulnerabilityGrid2D, &FThicknessGrid2D}) {
        *g = TGrid(TGridValueType::gvtSingle);
        if (FCalcParams->CalcMode == 1)
            g->InitGrid(FMinX, FMinY, FMaxX, FMaxY, FXNumberNodes, FYNumberNodes);
        else
            g->InitGrid(FGrid3D.MinX(), FGrid3D.MinY(), FGrid3D.MaxX(), FGrid3D.MaxY(), FGrid3D.NumNodesX(),
                        FGrid3D.NumNodesY());
        // Blank is the answer for nodes the calculations skip, so they need to write only where
        // they have a result.
        g->FillBlanks();
    }
}

// Gives the elevation range that counts at a point. False means that a limiting surface has no
// value there, and the callers then leave the node blank.
bool TAquiferModel::Limits(double AX, double AY, double &AUpper, double &ALower) const
{
    // The extreme values stand for no limit: later minimum and maximum operations and comparisons
    // with them change nothing.
    AUpper = std::numeric_limits<double>::max();
    ALower = -std::numeric_limits<double>::max();
    if (FUpperConstrain) {
        AUpper = ThemeSurfaceValueAt(FUpperGrid2D, AX, AY);
        if (FUpperGrid2D.IsBlankValue(AUpper) || std::isnan(AUpper))
            return false;
    }
    if (FLowerConstrain) {
        ALower = ThemeSurfaceValueAt(FLowerGrid2D, AX, AY);
        if (FLowerGrid2D.IsBlankValue(ALower) || std::isnan(ALower))
            return false;
    }
    return true;
}

// Collects the part of each layer that lies within AU and AL at one point, ordered from the top
// down. Layers without a value at the point are left out, so AOut may be shorter than the layer
// list and its indexes do not match it.
void TAquiferModel::GetLayerIntervals(const std::vector<std::unique_ptr<TGrid>> &AUpper,
                                      const std::vector<std::unique_ptr<TGrid>> &ALower,
                                      const std::vector<double> &AFixed, double AX, double AY, double AU, double AL,
                                      std::vector<TAquiferInterval> &AOut) const
{
    AOut.clear();
    for (std::size_t l = 0; l < AUpper.size(); ++l) {
        double t = ThemeSurfaceValueAt(*AUpper[l], AX, AY);
        if (AUpper[l]->IsBlankValue(t) || std::isnan(t))
            continue;
        // The fixed bottom applies unless the layer has a lower surface, which then replaces it.
        double b = AFixed[l];
        if (ALower[l]) {
            b = ThemeSurfaceValueAt(*ALower[l], AX, AY);
            if (ALower[l]->IsBlankValue(b) || std::isnan(b))
                continue;
        }
        // Clipping to the limits: a layer from 40 to 25 with limits 35 and 30 becomes 35 to 30.
        // One from 40 to 38 gets its top at 35, below its own bottom, and is dropped by the next
        // test.
        t = std::min(t, AU);
        b = std::max(b, AL);
        // The tolerance keeps layers of no thickness despite small rounding differences between
        // the surfaces.
        if (b <= t + 0.001)
            AOut.push_back({t, b});
    }
    // LayerNodeResult sums aquitards from the top down and depends on this order. The stable sort
    // keeps layers with equal tops in the order the user chose.
    std::stable_sort(AOut.begin(), AOut.end(),
                     [](const TAquiferInterval &a, const TAquiferInterval &b) { return a.Top > b.Top; });
}

// False means that the node stays blank; true comes with a vulnerability of 0 or 1. AThickness is
// set only together with 1, so it must not be read otherwise.
bool TAquiferModel::LayerNodeResult(const std::vector<TAquiferInterval> &AAquifers,
                                    const std::vector<TAquiferInterval> &AAquitards, double AMinAquifer,
                                    double AMinAquitard, double &AVulnerability, double &AThickness)
{
    double total = 0;
    for (const TAquiferInterval &a : AAquifers)
        total += a.Thickness();
    // Too little aquifer in the whole column, or no aquitard at all, gives no result, which
    // differs from the value 0 given further down for aquifer without sufficient protection.
    if (AAquifers.empty() || total < AMinAquifer || AAquitards.empty())
        return false;
    double s = 0;
    const TAquiferInterval *topmost = nullptr;
    bool protectedNode = false;
    for (const TAquiferInterval &t : AAquitards) {
        // Thickness adds up over separate aquitards. With layers 50 to 47 and 40 to 36 and a
        // minimum of 5, the sum is 3 and then 7, so only from the second one downwards does
        // aquifer count as protected.
        s += t.Thickness();
        if (s < AMinAquitard)
            continue;
        // Starts again for each aquitard, because only aquifer below the current one may count.
        double a = 0;
        for (const TAquiferInterval &q : AAquifers) {
            // The aquifer must begin at or below the aquitard's bottom; 0.01 allows for surfaces
            // that should touch but differ slightly. In the example an aquifer from 47 to 40 lies
            // above 36 and is passed over.
            if (!(t.Bottom >= q.Top - 0.01))
                continue;
            // Remembers the highest aquifer that qualified, as the protecting thickness is
            // measured above its top.
            if (!topmost || q.Top > topmost->Top)
                topmost = &q;
            a += q.Thickness();
            if (a >= AMinAquifer) {
                protectedNode = true;
                break;
            }
        }
        if (protectedNode)
            break;
    }
    // There is enough aquifer, but not enough of it below a sufficient cover.
    if (!protectedNode || !topmost) {
        AVulnerability = 0;
        return true;
    }
    AVulnerability = 1;
    AThickness = 0;
    // All aquitards above the topmost protected aquifer count, including those too thin by
    // themselves. With that aquifer's top at 36, the example gives 3 + 4 = 7.
    for (const TAquiferInterval &t : AAquitards)
        if (t.Bottom >= topmost->Top - 0.01)
            AThickness += t.Thickness();
    return true;
}

// Visits each node of the result grid and samples all layers at its position, so the input grids
// need not share its nodes. The two interval vectors are declared outside the loops and reused;
// GetLayerIntervals clears them on each call.
void TAquiferModel::CalcLayerModelResult()
{
    const TAquiferParams &p = *FCalcParams;
    std::vector<TAquiferInterval> aquifers;
    std::vector<TAquiferInterval> aquitards;
    for (int i = 0; i < FVulnerabilityGrid2D.NumNodesX(); ++i)
        for (int j = 0; j < FVulnerabilityGrid2D.NumNodesY(); ++j) {
            const double x = FVulnerabilityGrid2D.CellMidX(i);
            const double y = FVulnerabilityGrid2D.CellMidY(j);
            if (FRegionConstrain && !PointInPolygon(x, y, FFenceCoordsRegion))
                continue;
            double u = 0;
            double l = 0;
            if (!Limits(x, y, u, l))
                continue;
            GetLayerIntervals(FAqiferUpperList, FAqiferLowerList, FAqiferFixedBottoms, x, y, u, l, aquifers);
            GetLayerIntervals(FNonAqiferUpperList, FNonAqiferLowerList, FNonAqiferFixedBottoms, x, y, u, l, aquitards);
            double vuln = 0;
            double thick = 0;
            if (!LayerNodeResult(aquifers, aquitards, p.MinAquiferThick, p.MinNonAquiferThick, vuln, thick))
                continue;
            FVulnerabilityGrid2D.SetValue(i, j, vuln);
            // Comparing with 1 exactly is sound here, as the value is assigned as 0 or 1 and never
            // computed. The thickness map stays blank where the node is not protected.
            if (vuln == 1)
                FThicknessGrid2D.SetValue(i, j, thick);
        }
}

void TAquiferModel::CalcVoxelModelResult()
{
    const TAquiferParams &p = *FCalcParams;
    const TGrid &g = FGrid3D;
    // Each cell that counts adds one full vertical spacing, so all thicknesses here are multiples
    // of it, even where a limit cuts through a cell.
    const double cell = g.NodeSpacingZ();
    auto in = [](const std::vector<int> &AList, int AValue) {
        return std::binary_search(AList.begin(), AList.end(), AValue);
    };
    for (int i = 0; i < g.NumNodesX(); ++i)
        for (int j = 0; j < g.NumNodesY(); ++j) {
            const double x = g.CellMidX(i);
            const double y = g.CellMidY(j);
            if (FRegionConstrain && !PointInPolygon(x, y, FFenceCoordsRegion))
                continue;
            double u = 0;
            double l = 0;
            if (!Limits(x, y, u, l) || g.IsColumnAllBlankValues(i, j))
                continue;
            // A cell belongs to the range by its centre: at or below the upper limit and strictly
            // above the lower. With limits 10 and 6 and centres at 11, 9, 7 and 5, the two at 9
            // and 7 count. Blank cells answer false and count as neither kind.
            auto code = [&](int k, int &ACode) {
                const double z = g.CellMidZ(k);
                if (!(z <= u && z > l))
                    return false;
                const double v = g.GetValue(i, j, k);
                if (g.IsBlankValue(v) || std::isnan(v))
                    return false;
                // Grid values are floating point while the lists hold integer codes, so the value
                // is rounded to the nearest code.
                ACode = int(std::lround(v));
                return true;
            };
            double aquiferTotal = 0;
            for (int k = 0; k < g.NumNodesZ(); ++k)
                if (int c = 0; code(k, c) && in(FAquiferLithologyValues, c))
                    aquiferTotal += cell;
            // As in the layer calculation, a column with too little aquifer altogether stays
            // blank.
            if (aquiferTotal < p.MinAquiferThick)
                continue;
            double s = 0;
            double a = 0;
            int highest = -1;
            bool protectedNode = false;
            // Runs downwards from the highest cell. With cells of 2 and both minimums at 4, the
            // column aquifer, aquitard, aquitard, aquifer, aquifer skips the first cell because s
            // is 0, brings s to 4, and then counts 2 and 4 of aquifer, which makes the node
            // protected.
            for (int k = g.NumNodesZ() - 1; k >= 0 && !protectedNode; --k) {
                int c = 0;
                if (!code(k, c))
                    continue;
                // Tested first, so a code that stands in both lists counts as aquitard in this
                // pass.
                if (in(FNonAquiferLithologyValues, c))
                    s += cell;
                else if (s >= p.MinNonAquiferThick && in(FAquiferLithologyValues, c)) {
                    // Only the first qualifying aquifer cell is kept; it marks the top of the
                    // protected aquifer for the thickness below.
                    if (highest < 0)
                        highest = k;
                    a += cell;
                    // Once enough aquifer is found the loop condition ends the pass, so deeper
                    // cells are not looked at.
                    protectedNode = a >= p.MinAquiferThick;
                }
            }
            if (!protectedNode) {
                FVulnerabilityGrid2D.SetValue(i, j, 0);
                continue;
            }
            double thick = 0;
            // Only cells above the protected aquifer count. Aquitard between the aquifer cells
            // further down was added to s but does not belong to the cover.
            for (int k = g.NumNodesZ() - 1; k > highest; --k)
                if (int c = 0; code(k, c) && in(FNonAquiferLithologyValues, c))
                    thick += cell;
            FVulnerabilityGrid2D.SetValue(i, j, 1);
            FThicknessGrid2D.SetValue(i, j, thick);
        }
}

// Makes one saved map known to the project, from source to dataset to grid object. It reads the
// file by name, so the file must have been written before the call.
void TAquiferModel::AddResultObjects(bool AIsThickMap)
{
    const TAquiferParams &p = *FCalcParams;
    const QString file = p.GetSurfaceFileName(AIsThickMap);
    const QString name = p.GetSurfaceName(AIsThickMap);
    bool existing = false;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(file, existing);
    if (!source)
        throw kv::EKvError(QStringLiteral("No data source for ") + file);
    // A source that the project knew already has objects showing the old contents of the file, and
    // these are refreshed before the dataset is fetched.
    if (existing)
        TFacadeSourceFactory().UpdateObjectUsedBySource(source);
    TekKvDataset *ds = TFacadeDatasetFactory().GetDatasetGrid(name, source);
    if (!ds)
        throw kv::EKvError(QStringLiteral("Grid datasets are not available in this program"));
    // The thickness map takes the general scale and the 0/1 map the two-colour one; the same
    // choice is used for the map layer below.
    const TqmColorScale *scale = AIsThickMap ? &p.ColorScale : &p.ColorScaleTrueFalse;
    const TekKalvoraSettings *settings = ProjectSettings();
    TFacadeObjectFactory().AddGridObject(p.GridGroup, name, ds->DatasetName(),
                                         settings ? &settings->SceneExtent() : nullptr, p.GetRemark(), scale, true);
    // The map layer is optional and shares the dataset with the grid object.
    if (!p.Map.isEmpty())
        TFacadeMapFactory().AddGridMapLayerAsDataset(p.Map, ds->DatasetName(), scale);
}

void TAquiferModel::SaveAndAddResults()
{
    FThicknessGrid2D.UpdateValueProperties();
    FVulnerabilityGrid2D.UpdateValueProperties();
    // Each map is saved and added before the next is written. If adding the first raises, the
    // second file is not produced.
    FThicknessGrid2D.SaveSurferBinary7(FCalcParams->GetSurfaceFileName(true));
    AddResultObjects(true);
    FVulnerabilityGrid2D.SaveSurferBinary7(FCalcParams->GetSurfaceFileName(false));
    AddResultObjects(false);
}

// True means that both maps were saved and added. Problems found while preparing are shown to the
// user and answered with false, whereas errors raised during saving or adding pass on to the
// caller.
bool TAquiferModel::ExecuteAquiferCalc(TAquiferParams &AParams)
{
    // Only the address is kept, and every step reads the parameters through it, so AParams must
    // stay alive and unchanged during the run.
    FCalcParams = &AParams;
    QString error;
    if (AParams.CalcMode != 1 && AParams.CalcMode != 2)
        error = QStringLiteral("Unsupported calcmode in TAquiferModel.CalculateResult");
    else if (InitConstrains(error) && GetInputModelData(error) && GetResultSettings(error)) {
        InitResultGrids();
        if (AParams.CalcMode == 1)
            CalcLayerModelResult();
        else
            CalcVoxelModelResult();
        SaveAndAddResults();
        return true;
    }
    AskUser(error, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}
