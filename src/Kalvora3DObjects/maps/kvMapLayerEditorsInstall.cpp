// The dialogs of the map layers, registered in the editor registry by layer
// class name (part forms of TekKvMapLayer), the "Layer Source Data" dialog and
// the "World File Editor" a picture layer asks for. Installed at start-up in
// every program that links the map windows.
#include "kvCapabilities.h"
#include "kvMapLayerGraphic.h"
#include "kvMapLayerGridEditors.h"
#include "kvMapLayerSourceEditors.h"
#include "kvMapLayerVector.h"
#include "kvMapLayerVoxels.h"
#include "kvMapLayerXYZ.h"
#include "kvObjectEditors.h"
#include "qmWorldFileEditor.h"

namespace {

template <typename TLayer, typename TDialog> void RegisterMapLayerDialog(std::initializer_list<const char *> AClasses)
{
    for (const char *name : AClasses)
        KvObjectEditors().RegisterPartOf<TekKvMapLayer>(
            QString::fromLatin1(name), [](TekKvMapLayer *ALayer, const TekKvApplyEvent &) -> QObject * {
                auto *layer = dynamic_cast<TLayer *>(ALayer);
                return layer ? new TDialog(layer) : nullptr;
            });
}

struct TInstallMapLayerEditors
{
    TInstallMapLayerEditors()
    {
        RegisterMapLayerDialog<TekKvMapLayerGrid, TfKvMapLayerGridEditor>(
            {"TekKvMapLayerGrid", "TekKvMapLayerSurface", "TekKvMapLayerFreeformLayer"});
        RegisterMapLayerDialog<TekKvMapLayerGridTS, TfKvMapLayerGridTSEditor>({"TekKvMapLayerGridTS"});
        RegisterMapLayerDialog<TekKvMapLayerGrid3D, TfKvMapLayerGrid3DEditor>({"TekKvMapLayerGrid3D"});
        RegisterMapLayerDialog<TekKvMapLayerModelGroup, TfKvMapLayerModelGroupEditor>({"TekKvMapLayerModelGroup"});
        RegisterMapLayerDialog<TekKvMapLayerVoxels, TfKvMapLayerVoxelsEditor>({"TekKvMapLayerVoxels"});
        // Arc ASCII grids are coloured by value zones like Surfer grids.
        RegisterMapLayerDialog<TekKvMapLayerGraphic, TfKvMapLayerGRDEditor>(
            {"TekKvMapLayerGraphicGRD", "TekKvMapLayerGraphicASC"});
        RegisterMapLayerDialog<TekKvMapLayerVector, TfKvMapLayerVectorEditor>(
            {"TekKvMapLayerVector", "TekKvMapLayerVectorSHP", "TekKvMapLayerVectorTAB", "TekKvMapLayerVectorWFS",
             "TekKvMapLayerVectorXYZ", "TekKvMapLayerVectorProfiles"});
        RegisterMapLayerDialog<TekKvMapLayer, TfKvMapLayerDataEditor>({"TekKvMapLayer.DataEditor"});
        KvObjectEditors().RegisterPartOf<TekKvWorldFileRequest>(
            KvWorldFileEditorKey(), [](TekKvWorldFileRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
                auto *editor = new TfWorldFileEditor();
                editor->SetGraphicFileName(ARequest->GraphicFileName);
                return editor;
            });
        KvCapabilities().Provide(kvcap::MapLayerDialogs);
        KvCapabilities().Provide(kvcap::MapLayerSourceDialog);
        KvCapabilities().Provide(kvcap::MapFreeformLayerLegends);
    }
} gInstallMapLayerEditors;

} // namespace
