#include "kvFreeformLayer.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMapLayerGrid.h"
#include "kvSurface.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmXMLUtils.h"

namespace {
// The interpolated value; on the grid's last row or column, where no cell
// lies beyond, the value of the node there.
double ModelGroupValueAt(const TGrid &AGrid, double AX, double AY)
{
    const double v = AGrid.GetValueAt(AX, AY, true);
    return AGrid.IsBlankValue(v) ? AGrid.GetValueAt(AX, AY, false) : v;
}
} // namespace

TekKvMapLayerModelGroup::TekKvMapLayerModelGroup(TekKvMap *AKvMap)
    : TekKvMapLayerGrid(AKvMap), FSlicing2DGrid(std::make_unique<TGrid>())
{
    FMapLayerBase = TekKvMapLayerBase::mlbObject;
    ColorScale()->SetDiscrete(true);
}

TekKvMapLayerModelGroup::~TekKvMapLayerModelGroup() = default;

void TekKvMapLayerModelGroup::UpdateSlicing2DGrid()
{
    if (FElevationMode || FCurrent2DGridGUID == FSlicing2DGridGUID)
        return;
    auto *s = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(FSlicing2DGridGUID));
    if (s && s->Enabled() && s->Grid()) {
        FSlicing2DGrid = std::make_unique<TGrid>();
        FSlicing2DGrid->Assign(*s->Grid());
        FCurrent2DGridGUID = FSlicing2DGridGUID;
    }
}

void TekKvMapLayerModelGroup::RefreshDataObject()
{
    UpdateSlicing2DGrid();
    KvMapLog(QStringLiteral("Grid update start"));
    TqmColorScale *scale = ColorScale();
    scale->Clear();
    scale->ColorNodes().AddNew(-1, 0xFFFFFF);
    // The solid layers of the group, in child order, with their top and bottom grids.
    std::vector<const TGrid *> tops, bottoms;
    std::vector<double> fixedBottoms;
    TekKvObject *group = FLayerGroupGUID.isNull() ? nullptr : TekKalvoraManager::GetKvObject(FLayerGroupGUID);
    if (group)
        for (int i = 0; i < group->Count(); ++i) {
            auto *solid = dynamic_cast<TekKvFreeformLayer *>(group->Children(i));
            if (!solid)
                continue;
            scale->ColorNodes().AddNew(double(tops.size()), solid->Color());
            TekKvSurface *top = TekKvFreeformLayer::GetSurface(solid->TopSurfaceName());
            tops.push_back(top ? top->Grid() : nullptr);
            if (solid->BotSurfaceName().isEmpty()) {
                bottoms.push_back(nullptr);
                fixedBottoms.push_back(solid->InifiniteBottom);
            } else {
                TekKvSurface *bottom = TekKvFreeformLayer::GetSurface(solid->BotSurfaceName());
                bottoms.push_back(bottom ? bottom->Grid() : nullptr);
                fixedBottoms.push_back(0);
            }
        }
    KvMapLog(QStringLiteral("Grid update end"));
    // The classification takes the geometry of the first top grid (elevation
    // mode) or of the slicing grid.
    const TGrid *model = FElevationMode ? (tops.empty() ? nullptr : tops.front()) : FSlicing2DGrid.get();
    if (!model || model->NumNodesX() <= 0 || model->NumNodesY() <= 0) {
        if (!FElevationMode)
            UnloadData();
        return;
    }
    try {
        auto grid = std::make_unique<TGrid>();
        grid->InitGrid(*model, TGridValueType::gvtSingle);
        grid->FillBlanks();
        for (int j = 0; j < grid->NumNodesY(); ++j)
            for (int i = 0; i < grid->NumNodesX(); ++i) {
                const double x = grid->CellMidX(i), y = grid->CellMidY(j);
                double z = FElevation;
                if (!FElevationMode) {
                    const double s = FSlicing2DGrid->GetValue(i, j);
                    if (FSlicing2DGrid->IsBlankValue(s))
                        continue;
                    z = s - FDepthOffset;
                }
                for (size_t k = 0; k < tops.size(); ++k) {
                    if (!tops[k])
                        continue;
                    const double top = ModelGroupValueAt(*tops[k], x, y);
                    if (tops[k]->IsBlankValue(top))
                        continue;
                    double bottom = fixedBottoms[k];
                    if (bottoms[k]) {
                        bottom = ModelGroupValueAt(*bottoms[k], x, y);
                        if (bottoms[k]->IsBlankValue(bottom))
                            continue;
                    }
                    if (top >= z && z > bottom)
                        grid->SetValue(i, j, double(k) + 0.5);
                }
            }
        SetGISLayerGrid(grid.get(), scale, 1, nullptr);
        FClassification = std::move(grid);
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Model group layer %1: %2").arg(GetDisplayName(), QString::fromUtf8(e.what())));
        UnloadData();
    }
}

void TekKvMapLayerModelGroup::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    TekKvMapLayerGrid::SaveXML(XMLDocument, LayerNode);
    XMLWriteBool(LayerNode, QStringLiteral("ElevationMode"), FElevationMode);
    XMLWriteFloat(LayerNode, QStringLiteral("ElevStep"), FElevStep);
    XMLWriteFloat(LayerNode, QStringLiteral("Elevation"), FElevation);
    XMLWriteFloat(LayerNode, QStringLiteral("DepthStep"), FDepthStep);
    XMLWriteFloat(LayerNode, QStringLiteral("DepthOffset"), FDepthOffset);
    XMLWriteString(LayerNode, QStringLiteral("Slicing2DGridGUID"),
                   FSlicing2DGridGUID.toString(QUuid::WithBraces).toUpper());
    XMLWriteString(LayerNode, QStringLiteral("LayerGroupGUID"), FLayerGroupGUID.toString(QUuid::WithBraces).toUpper());
}

void TekKvMapLayerModelGroup::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode,
                                      QChar AXMLDecimalSep)
{
    TekKvMapLayerGrid::LoadXML(XMLDocument, LayerNode, AXMLDecimalSep);
    FElevationMode = XMLReadBool(LayerNode, QStringLiteral("ElevationMode"), FElevationMode);
    FElevStep = XMLReadFloat(LayerNode, QStringLiteral("ElevStep"), FElevStep, AXMLDecimalSep);
    FElevation = XMLReadFloat(LayerNode, QStringLiteral("Elevation"), FElevation, AXMLDecimalSep);
    FDepthStep = XMLReadFloat(LayerNode, QStringLiteral("DepthStep"), FDepthStep, AXMLDecimalSep);
    FDepthOffset = XMLReadFloat(LayerNode, QStringLiteral("DepthOffset"), FDepthOffset, AXMLDecimalSep);
    FSlicing2DGridGUID = QUuid::fromString(XMLReadString(LayerNode, QStringLiteral("Slicing2DGridGUID"), QString()));
    FLayerGroupGUID = QUuid::fromString(XMLReadString(LayerNode, QStringLiteral("LayerGroupGUID"), QString()));
}
