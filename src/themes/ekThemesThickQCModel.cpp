/*
 * Adds up, for each column of a 3D grid, the thickness of the nodes whose values meet a condition:
 * an interval of values or a list of lithology numbers. ExecuteThickQCCalc resolves the named
 * inputs and refuses the run with a message when one is missing. CountThickness then does the
 * counting on plain grids, and the result is saved as a Surfer file. The steps after that build on
 * each other: file, data source, dataset, scene object and optional map layer.
 */
#include "ekThemesThickQCModel.h"

#include "ekThemeFacade.h"
#include "kvDataset.h"
#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvGrid3D.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmTypes.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The type test goes into the lookup, and the cast on its result gives null for anything that is
// not a T, so callers need just one null check.
template <class T> T *ThickQCNamed(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

void ThickQCRefuse(const QString &AText)
{
    WriteLog(QStringLiteral("3D grid thickness QC: ") + AText);
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

} // namespace

namespace ThickQC {

QString TCalcParams::GetSurfaceFileName() const
{
    return QDir(FSurfaceDir).filePath(FSurfaceName + QStringLiteral(".grd"));
}

// Reads the number in front of the first underscore, or the whole text when there is none:
// "12_Sand" gives 12 and "7" gives 7, while "Sand" is left out.
std::vector<int> LithologyValuesOf(const QStringList &ASymbolList)
{
    std::vector<int> values;
    values.reserve(std::size_t(ASymbolList.size()));
    for (const QString &item : ASymbolList) {
        const int cut = item.indexOf(QLatin1Char('_'));
        bool ok = false;
        const int v = (cut < 0 ? item : item.left(cut)).trimmed().toInt(&ok);
        if (ok)
            values.push_back(v);
    }
    // CountThickness searches this list with std::binary_search, which needs it sorted. Duplicates
    // do no harm there.
    std::sort(values.begin(), values.end());
    return values;
}

// A result node has three possible outcomes. It is blank when the column lies outside the region
// or has no filled node between the surfaces, 0 when it has filled nodes but none meets the
// condition, and otherwise the number of hits times the vertical spacing: 4 hits at a spacing of 5
// give 20. Null surfaces and a null region mean no limit.
void CountThickness(const TGrid &AGrid, int AMode, double AMinRes, double AMaxRes, const std::vector<int> &ALithology,
                    const TGrid *AUpper, const TGrid *ALower, const TqmCoords *ARegion, TGrid &AResult)
{
    const int nx = AGrid.NumNodesX();
    const int ny = AGrid.NumNodesY();
    const int nz = AGrid.NumNodesZ();
    AResult = TGrid(TGridValueType::gvtSingle);
    AResult.InitGrid(AGrid.MinX(), AGrid.MinY(), AGrid.MaxX(), AGrid.MaxY(), nx, ny);
    // Every node starts blank, so the loops below can simply skip a column to leave it without a
    // value.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            AResult.SetValueBlank(i, j, 0);
    const double dz = AGrid.NodeSpacingZ();
    // Progress per row of columns, shown for large grids.
    fProgress->Initialize(QStringLiteral("Calculating thickness ..."), ny, 1, std::int64_t(nx) * ny * nz > 1000000,
                          false);
    for (int j = 0; j < ny; ++j) {
        fProgress->UpdateStatus();
        // The result has the extent and node counts of the 3D grid, so i and j address the same
        // column in both.
        const double y = AGrid.CellMidY(j);
        for (int i = 0; i < nx; ++i) {
            const double x = AGrid.CellMidX(i);
            if (ARegion && !PointInPolygon(x, y, *ARegion))
                continue;
            // Once per column: a blank upper value does not limit, a blank
            // lower value (the blank number) leaves no node above it.
            const double upper = AUpper ? AUpper->GetValueAt(x, y, true) : DBL_MAX;
            const double lower = ALower ? ALower->GetValueAt(x, y, true) : -DBL_MAX;
            bool found = false;
            int count = 0;
            for (int k = 0; k < nz; ++k) {
                const double z = AGrid.CellMidZ(k);
                // A node on the upper surface counts and one on the lower surface does not, so two
                // runs that share a surface never count the same node twice.
                if (z > upper || z <= lower)
                    continue;
                const double v = AGrid.GetValue(i, j, k);
                if (AGrid.IsBlankValue(v))
                    continue;
                // Set before the value is tested: this is what tells a thickness of 0 from a
                // column without data.
                found = true;
                if (AMode == 1) {
                    // The lower bound is excluded and the upper included, so adjoining intervals
                    // such as 10 to 60 and 60 to 200 put a value of 60 in the first only.
                    if (v > AMinRes && v <= AMaxRes)
                        ++count;
                } else {
                    // Lithology numbers are read as floating point and need rounding before the
                    // search: 2.9 looks up 3, and 2.5 looks up 2.
                    const double r = std::nearbyint(v); // a half to the even neighbour
                    if (std::binary_search(ALithology.begin(), ALithology.end(), int(r)))
                        ++count;
                }
            }
            if (found)
                AResult.SetValue(i, j, count * dz);
        }
    }
    fProgress->Hide();
}

} // namespace ThickQC

bool TThickQCModel::ExecuteThickQCCalc(const ThickQC::TCalcParams &AParams)
{
    FCalcParams = &AParams;
    // Mode 2 counts lithology numbers in the byte grid. The lithology list is filled for that mode
    // alone, and the two interval bounds are used in mode 1 alone.
    const QString gridName = AParams.FCalcMode == 2 ? AParams.FByteGrid : AParams.FFloatGrid;
    TekKvGrid3D *object = gridName.isEmpty() ? nullptr : ThickQCNamed<TekKvGrid3D>(gridName);
    // The grid may not be loaded yet. It is asked for here and checked again below, since loading
    // can leave it missing or empty.
    if (object && !object->Grid())
        object->RefreshData();
    if (!object || !object->Grid() || object->Grid()->Empty()) {
        ThickQCRefuse(QStringLiteral("The 3D grid \"%1\" was not found or holds no data").arg(gridName));
        return false;
    }
    // Declared at this level because CountThickness gets pointers to them. A surface without a
    // name stays empty and is passed on as null.
    TGrid upper(TGridValueType::gvtDouble), lower(TGridValueType::gvtDouble);
    if (!AParams.FUpperSurface.isEmpty() && !TObjHandlingUtils::GetGrid(AParams.FUpperSurface, upper)) {
        ThickQCRefuse(QStringLiteral("The upper surface \"%1\" was not found").arg(AParams.FUpperSurface));
        return false;
    }
    if (!AParams.FLowerSurface.isEmpty() && !TObjHandlingUtils::GetGrid(AParams.FLowerSurface, lower)) {
        ThickQCRefuse(QStringLiteral("The lower surface \"%1\" was not found").arg(AParams.FLowerSurface));
        return false;
    }
    TekKvFenceRegion *region = nullptr;
    if (!AParams.FRegionIn.isEmpty()) {
        region = ThickQCNamed<TekKvFenceRegion>(AParams.FRegionIn);
        // Fewer than three nodes enclose no area, so such a region is refused like a missing one.
        if (!region || region->FenceNodes()->Count() < 3) {
            ThickQCRefuse(QStringLiteral("The region \"%1\" was not found").arg(AParams.FRegionIn));
            return false;
        }
    }
    const std::vector<int> lithology =
        AParams.FCalcMode == 2 ? ThickQC::LithologyValuesOf(AParams.FSymbolList) : std::vector<int>();
    TGrid result(TGridValueType::gvtSingle);
    ThickQC::CountThickness(*object->Grid(), AParams.FCalcMode, AParams.FMinRes, AParams.FMaxRes, lithology,
                            AParams.FUpperSurface.isEmpty() ? nullptr : &upper,
                            AParams.FLowerSurface.isEmpty() ? nullptr : &lower, region ? region->FenceNodes() : nullptr,
                            result);
    const QString file = AParams.GetSurfaceFileName();
    // Written before the data source is requested, because the source is looked up by this file's
    // name.
    result.SaveSurferBinary7(file);

    bool existing = false;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(file, existing);
    if (!source)
        throw kv::EKvError(QStringLiteral("No data source for ") + file);
    // The file name was already known as a source, so objects built on it are updated now that its
    // content has been replaced.
    if (existing)
        TFacadeSourceFactory().UpdateObjectUsedBySource(source);
    TekKvDataset *ds = TFacadeDatasetFactory().GetDatasetGrid(AParams.FSurfaceName, source);
    if (!ds)
        throw kv::EKvError(QStringLiteral("Grid datasets are not available in this program"));
    // Without project settings the object is added with no scene extent.
    const TekKalvoraSettings *settings = ProjectSettings();
    TFacadeObjectFactory().AddGridObject(AParams.FSurfaceGroup, AParams.FSurfaceName, ds->DatasetName(),
                                         settings ? &settings->SceneExtent() : nullptr, QString(), &AParams.FColorScale,
                                         true);
    if (!AParams.FMapName.isEmpty())
        TFacadeMapFactory().AddGridMapLayerAsDataset(AParams.FMapName, ds->DatasetName(), &AParams.FColorScale);
    // The parameters belong to the caller, so the pointer must not outlive this call.
    FCalcParams = nullptr;
    return true;
}
