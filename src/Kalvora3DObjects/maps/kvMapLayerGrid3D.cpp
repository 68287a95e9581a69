/*
 * Draws one section of a 3D grid as an ordinary 2D map grid. A refresh takes the 3D grid from a
 * dataset or a scene object, stores its range and slice limits, cuts it into a temporary 2D grid
 * on the same X/Y nodes and hands that to the base class. FElevationMode picks the cut: a single Z
 * level by index, or the levels met at a given depth under a 2D surface. SetGridSlice stores a new
 * index without refreshing, so the picture follows at the next refresh.
 */
#include "kvGrid3D.h"
#include "kvGridEditorSettings.h"
#include "kvSceneUi.h"
#include "kvKalvoraManager.h"
#include "kvSurface.h"
#include "kvMap.h"
#include "kvMapDataSources.h"
#include "kvMapLayerGrid.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "qmXMLUtils.h"

#include <algorithm>

// The slicing grid is allocated from the start, so it can be passed on before a surface has been
// copied; while it is empty, SurfaceSliceGrid blanks every node.
TekKvMapLayerGrid3D::TekKvMapLayerGrid3D(TekKvMap *AKvMap)
    : TekKvMapLayerGrid(AKvMap), FSlicing2DGrid(std::make_unique<TGrid>(TGridValueType::gvtSingle))
{
}

TekKvMapLayerGrid3D::~TekKvMapLayerGrid3D() = default;

// The index is stored as given, even with no grid loaded; SetGISLayerGrid lowers it later if it
// lies above the top level.
void TekKvMapLayerGrid3D::SetGridSlice(int Value)
{
    FGridSlice = Value;
    if (!FKvGrid3D || !FKvGrid3D->Grid() || FKvGrid3D->Grid()->Empty())
        return;
    if (IekKvSceneUi *ui = SceneUi()) {
        const TGrid *grid = FKvGrid3D->Grid();
        // Level 0 lies at MinZ: with MinZ 100, a spacing of 5 and Value 3 the scene is told 115.
        ui->ElevationMoved(grid->MinZ() + Value * grid->NodeSpacingZ());
    }
}

void TekKvMapLayerGrid3D::GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerGrid::GISMouseDown(Button, Shift, X, Y, Easting, Northing);
    // The edit is made at the Z held in the object's edit settings, not at the slice on display.
    // Without FKvGrid3D there is nothing to edit.
    if (FGISLayer && FKvGrid3D)
        KvMapGridEditMouseDown(FKvGrid3D, Button, Shift, Easting, Northing, FKvGrid3D->EditSettings()->CenterZ);
}

void TekKvMapLayerGrid3D::GISMouseMove(int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerGrid::GISMouseMove(Shift, X, Y, Easting, Northing);
    if (FGISLayer && FKvGrid3D)
        KvMapGridEditMouseMove(FKvGrid3D, Easting, Northing, FKvGrid3D->EditSettings()->CenterZ);
}

// Needs a grid whose size properties are up to date, which is why both refresh methods call
// UpdateSizeProperties first.
void TekKvMapLayerGrid3D::StoreGridProperties(TGrid *AGrid)
{
    StoreGridRange(AGrid);
    FGridMinSlice = 0;
    // A grid of 20 levels gives slices 0 to 19; one without levels gives 0 to 0 rather than -1.
    FGridMaxSlice = std::max(0, AGrid->NumNodesZ() - 1);
    FGridSliceElevation = AGrid->MinZ() + FGridSlice * AGrid->NodeSpacingZ();
    FGridDiscrete = AGrid->Discrete();
}

// Samples the surface at each X/Y node, goes down by the offset and takes the value of the level
// at or just below that point, with no interpolation in Z. A node is blank where the surface has
// no value, the point is outside the grid, the value itself is blank or AVisibility hides it.
std::unique_ptr<TGrid> TekKvMapLayerGrid3D::SurfaceSliceGrid(TGrid *AGrid, TGrid *ASlicing, double AOffsetDepth,
                                                             TekKvGrid3D *AVisibility)
{
    auto slice = std::make_unique<TGrid>(AGrid->GridValueType());
    const int nx = AGrid->NumNodesX(), ny = AGrid->NumNodesY(), nz = AGrid->NumNodesZ();
    slice->InitGrid(AGrid->MinX(), AGrid->MinY(), AGrid->MaxX(), AGrid->MaxY(), nx, ny);
    const bool hasSlicing = ASlicing && !ASlicing->Empty();
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x = AGrid->MinX() + i * AGrid->NodeSpacingX(), y = AGrid->MinY() + j * AGrid->NodeSpacingY();
            bool shown = false;
            double v = 0;
            const double top = hasSlicing ? ASlicing->GetValueAt(x, y, false) : 0;
            // The spacing test keeps the level calculation from dividing by zero.
            if (hasSlicing && !ASlicing->IsBlankValue(top) && AGrid->NodeSpacingZ() > 0) {
                // A positive offset goes down: a surface at 57 less 5 gives z 52, and with MinZ 0
                // and spacing 10 that is level 5, at elevation 50.
                const double z = top - AOffsetDepth;
                const int k = static_cast<int>((z - AGrid->MinZ()) / AGrid->NodeSpacingZ()); // toward zero
                // Truncation turns -0.5 into 0, so k alone would accept points up to one spacing
                // below the grid; the test on z rejects them.
                if (z >= AGrid->MinZ() && k >= 0 && k < nz) {
                    v = AGrid->GetValue(i, j, k);
                    shown = !AGrid->IsBlankValue(v)
                            && (!AVisibility || AVisibility->NodeIsVisible(x, y, z, v, true, false, true));
                }
            }
            if (shown)
                slice->SetValue(i, j, v);
            else
                slice->SetValueBlank(i, j, 0);
        }
    slice->UpdateSizeProperties();
    return slice;
}

// FCurrent2DGridGUID names the surface that the copy was taken from, and while it matches the
// wanted one neither lookup nor copy is repeated.
void TekKvMapLayerGrid3D::UpdateSlicing2DGrid()
{
    if (FCurrent2DGridGUID == FSlicing2DGridGUID)
        return;
    auto *surface = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        FSlicing2DGridGUID, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
    // FCurrent2DGridGUID is not changed on this path, so the next refresh looks for the wanted
    // surface again.
    if (!surface || !surface->Enabled() || !surface->Grid())
        return; // the previous copy stays
    FSlicing2DGrid->Assign(*surface->Grid());
    FCurrent2DGridGUID = FSlicing2DGridGUID;
}

// An index outside the levels gives a fully blank section instead of an error.
std::unique_ptr<TGrid> TekKvMapLayerGrid3D::SliceGrid(TGrid *AGrid, int ASlice, TekKvGrid3D *AVisibility)
{
    auto slice = std::make_unique<TGrid>(AGrid->GridValueType());
    const int nx = AGrid->NumNodesX(), ny = AGrid->NumNodesY();
    slice->InitGrid(AGrid->MinX(), AGrid->MinY(), AGrid->MaxX(), AGrid->MaxY(), nx, ny);
    const bool inside = ASlice >= 0 && ASlice < AGrid->NumNodesZ();
    const double z = AGrid->MinZ() + ASlice * AGrid->NodeSpacingZ();
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // GetValue is reached only for an existing level; the 0 is a filler that the inside
            // test below keeps off the map.
            const double v = inside ? AGrid->GetValue(i, j, ASlice) : 0;
            const bool shown =
                inside && !AGrid->IsBlankValue(v)
                && (!AVisibility
                    || AVisibility->NodeIsVisible(AGrid->MinX() + i * AGrid->NodeSpacingX(),
                                                  AGrid->MinY() + j * AGrid->NodeSpacingY(), z, v, true, true, true));
            if (shown)
                slice->SetValue(i, j, v);
            else
                slice->SetValueBlank(i, j, 0);
        }
    slice->UpdateSizeProperties();
    return slice;
}

// Takes the whole 3D grid but passes only a 2D section to the base class. That section is freed
// when this method returns.
void TekKvMapLayerGrid3D::SetGISLayerGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp,
                                          const TqmSymbols *ASymbols)
{
    if (!AGrid)
        return;
    AGrid->UpdateSizeProperties();
    // Index 12 on a grid of 10 levels becomes 9; with fewer than two levels it becomes 0.
    if (FGridSlice > AGrid->NumNodesZ() - 1)
        FGridSlice = AGrid->NumNodesZ() < 2 ? 0 : AGrid->NumNodesZ() - 1;
    // Filtering by node visibility needs the scene object, so other layer bases pass null and lose
    // only their blank nodes.
    TekKvGrid3D *visibility = FMapLayerBase == TekKvMapLayerBase::mlbObject ? FKvGrid3D : nullptr;
    std::unique_ptr<TGrid> slice;
    if (FElevationMode) {
        slice = SliceGrid(AGrid, FGridSlice, visibility);
    } else {
        UpdateSlicing2DGrid();
        slice = SurfaceSliceGrid(AGrid, FSlicing2DGrid.get(), FOffsetDepth, visibility);
    }
    // A discrete grid by its symbols (grey with fewer than two), others by the
    // colour scale.
    if (AGrid->Discrete())
        TekKvMapLayerGrid::SetGISLayerGrid(slice.get(), nullptr, 1,
                                           ASymbols && ASymbols->Count() >= 2 ? ASymbols : nullptr);
    else
        TekKvMapLayerGrid::SetGISLayerGrid(slice.get(), AColorScale, ASubSamp, nullptr);
}

// Returns without touching the layer if the dataset is missing, offline or gives no grid. The
// fetched grid is freed at the end of the call, so what the layer needs later must be stored
// during it.
void TekKvMapLayerGrid3D::RefreshDataDataset()
{
    IekKvMapDatasets *d = KvMapDatasets();
    if (!d || !d->DatasetExists(FDatasetName) || !d->DatasetOnline(FDatasetName))
        return;
    try {
        std::unique_ptr<TGrid> grid = d->GetGrid3D(FDatasetName);
        if (!grid)
            return;
        grid->UpdateSizeProperties();
        StoreGridProperties(grid.get());
        SetGISLayerGrid(grid.get(), FColorScale.get(), FColorScaleSubSamp, FSymbols.get());
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("dataset ") + FDatasetName, e);
    }
}

// The object is looked up again at each refresh and kept in FKvGrid3D, which SetGridSlice and the
// mouse handlers also use. An object of another type gives null and ends the refresh.
void TekKvMapLayerGrid3D::RefreshDataObject()
{
    FKvGrid3D = dynamic_cast<TekKvGrid3D *>(FindKvObject());
    if (!FKvGrid3D)
        return;
    try {
        TGrid *grid = FKvGrid3D->Grid();
        if (!grid || grid->Empty()) {
            UnloadData();
            return;
        }
        grid->UpdateSizeProperties();
        StoreGridProperties(grid);
        // The object's colours and symbols replace the layer's own at each refresh, so for such a
        // layer they have to be edited in the object.
        if (FKvGrid3D->ColorScale())
            FColorScale->Assign(FKvGrid3D->ColorScale());
        if (FKvGrid3D->Symbols())
            FSymbols->Assign(FKvGrid3D->Symbols());
        SetGISLayerGrid(grid, FColorScale.get(), FColorScaleSubSamp, FSymbols.get());
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("object ") + FObjectDisplayName, e);
    }
}

void TekKvMapLayerGrid3D::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    TekKvMapLayerGrid::SaveXML(XMLDocument, LayerNode);
    XMLWriteInteger(LayerNode, QStringLiteral("GridSlice"), FGridSlice);
    XMLWriteInteger(LayerNode, QStringLiteral("GridMinSlice"), FGridMinSlice);
    XMLWriteInteger(LayerNode, QStringLiteral("GridMaxSlice"), FGridMaxSlice);
    XMLWriteFloat(LayerNode, QStringLiteral("GridSliceElevation"), FGridSliceElevation);
    XMLWriteBool(LayerNode, QStringLiteral("GridDiscrete"), FGridDiscrete);
    XMLWriteBool(LayerNode, QStringLiteral("ElevationMode"), FElevationMode);
    XMLWriteFloat(LayerNode, QStringLiteral("OffsetDepth"), FOffsetDepth);
    XMLWriteFloat(LayerNode, QStringLiteral("StepInterval"), FStepInterval);
    XMLWriteString(LayerNode, QStringLiteral("Slicing2DGridGUID"),
                   FSlicing2DGridGUID.toString(QUuid::WithBraces).toUpper());
}

// Each field is passed as its own default, so a missing key leaves the present value in place.
void TekKvMapLayerGrid3D::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    TekKvMapLayerGrid::LoadXML(XMLDocument, LayerNode, AXMLDecimalSep);
    FGridSlice = XMLReadInteger(LayerNode, QStringLiteral("GridSlice"), FGridSlice);
    FGridMinSlice = XMLReadInteger(LayerNode, QStringLiteral("GridMinSlice"), FGridMinSlice);
    FGridMaxSlice = XMLReadInteger(LayerNode, QStringLiteral("GridMaxSlice"), FGridMaxSlice);
    FGridSliceElevation =
        XMLReadFloat(LayerNode, QStringLiteral("GridSliceElevation"), FGridSliceElevation, AXMLDecimalSep);
    FGridDiscrete = XMLReadBool(LayerNode, QStringLiteral("GridDiscrete"), FGridDiscrete);
    FElevationMode = XMLReadBool(LayerNode, QStringLiteral("ElevationMode"), FElevationMode);
    FOffsetDepth = XMLReadFloat(LayerNode, QStringLiteral("OffsetDepth"), FOffsetDepth, AXMLDecimalSep);
    FStepInterval = XMLReadFloat(LayerNode, QStringLiteral("StepInterval"), FStepInterval, AXMLDecimalSep);
    // QUuid::fromString accepts either letter case, so the upper-case form written by SaveXML
    // reads back; malformed text gives a null GUID.
    FSlicing2DGridGUID = QUuid::fromString(
        XMLReadString(LayerNode, QStringLiteral("Slicing2DGridGUID"), FSlicing2DGridGUID.toString(QUuid::WithBraces)));
}
