/*
 * Carries the settings of one solid layer from the layer to its dialog and back. The constructor
 * copies them into public fields that the dialog changes freely, HasChanges compares the fields
 * with the layer, and ApplyChanges writes them all, then reads back what the layer kept so that
 * both agree again. Changes the comparison can't see, those to the colour scale, the symbols and
 * the material, raise FForceUpdate instead, which makes the next ApplyChanges write regardless.
 */
#include "kvFreeformViewModel.h"

#include "kvAssociatedObjects.h"
#include "kvDecorationWidgets.h"
#include "kvFreeformLayer.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <algorithm>

TFreeFormViewModel::TFreeFormViewModel(TekKvFreeformLayer *ALayer, QObject *AOwnerForm)
    : FLayer(ALayer),
      FOwnerForm(AOwnerForm),
      FAttributeColorScale(std::make_unique<TqmColorScale>()),
      FAttributeSymbols(std::make_unique<TqmSymbols>())
{
    // Without a layer the fields keep their defaults from the header; HasChanges and ApplyChanges
    // then return false.
    if (!FLayer)
        return;
    DisplayName = FLayer->DisplayName();
    Remark = FLayer->Remark();
    Visible = FLayer->Visible();
    TopSurfaceName = FLayer->TopSurfaceName();
    BotSurfaceName = FLayer->BotSurfaceName();
    InifiniteBottom = FLayer->InifiniteBottom;
    LayerParts = FLayer->LayerParts;
    ProfileOpacity = FLayer->ProOpacity;
    ColorMode = FLayer->ColorMode;
    Color = FLayer->Color();
    Alpha = FLayer->Alpha();
    AttributeMode = FLayer->AttributeMode;
    AttributeSurfaceName = FLayer->AttributeSurfaceName();
    AttributeSurfaceNames = FLayer->AttributeSurfaceNames();
    // The view model owns its own scale and symbols, so editing them leaves the layer's alone
    // until ApplyChanges assigns them back.
    FAttributeColorScale->Assign(FLayer->AttributeColorScale());
    FAttributeSymbols->Assign(FLayer->AttributeSymbols());
}

TFreeFormViewModel::~TFreeFormViewModel()
{
    // An exception leaving a destructor would end the program, so it is logged and dropped here.
    try {
        // The layer is told only while it still names this dialog as its editor. The pointer is
        // not owned and is dereferenced here, so the layer must outlive the view model.
        if (FLayer && FOwnerForm && FLayer->Editor() == FOwnerForm)
            FLayer->OnBeforeEditorClose(FOwnerForm);
    } catch (...) {
        LogCaught(QStringLiteral("TFreeFormViewModel"), QStringLiteral("Destroy"));
    }
}

bool TFreeFormViewModel::AlphaEnabled() const
{
    return FLayer && FLayer->GLFreeform()->Material().BlendingMode() == TBlendingMode::bmTransparency;
}

namespace {
// Null for an empty name, an unknown surface, or a surface with no grid or an empty one, so
// callers test one pointer only.
TGrid *SurfaceGrid(const QString &ASurfaceName)
{
    if (ASurfaceName.isEmpty())
        return nullptr;
    TekKvSurface *s = TekKvFreeformLayer::GetSurface(ASurfaceName);
    TGrid *g = s ? s->Grid() : nullptr;
    if (!g || g->Empty())
        return nullptr;
    // Refreshed before the callers read MinValue or MaxValue from the grid.
    g->UpdateValueProperties();
    return g;
}
} // namespace

double TFreeFormViewModel::GetMinValue(const QString &ASurfaceName)
{
    TGrid *g = SurfaceGrid(ASurfaceName);
    // 0.0 can also be a real minimum, so it does not tell the caller that the grid is missing.
    return g ? g->MinValue() : 0.0;
}

double TFreeFormViewModel::GetMaxValue(const QString &ASurfaceName)
{
    TGrid *g = SurfaceGrid(ASurfaceName);
    return g ? g->MaxValue() : 0.0;
}

void TFreeFormViewModel::AddAttributeSurfaceName(const QString &AName)
{
    AttributeSurfaceNames << AName;
}

void TFreeFormViewModel::RemoveAttributeSurfaceName(const QString &AName)
{
    const qsizetype i = AttributeSurfaceNames.indexOf(AName);
    if (i >= 0)
        AttributeSurfaceNames.removeAt(i);
    if (AttributeSurfaceName.compare(AName, Qt::CaseInsensitive) == 0)
        AttributeSurfaceName.clear();
}

void TFreeFormViewModel::MaterialEditor()
{
    if (!FLayer)
        return;
    // The editor gets the layer's own material, not a copy.
    TGLMaterial &m = FLayer->GLFreeform()->Material();
    ShowMaterialEditor(&m);
    // Taken back from the material; otherwise ApplyChanges would write the earlier colour and
    // opacity over the ones just chosen.
    Color = DecorationColorOf(m.FrontProperties().Diffuse());
    Alpha = m.FrontProperties().DiffuseAlpha();
    FForceUpdate = true;
}

void TFreeFormViewModel::OnApplyAttributeColorscaleHandler(QObject *)
{
    // HasChanges does not compare colour scales, so this flag alone gets the new one written.
    FForceUpdate = true;
}

void TFreeFormViewModel::OnApplyAttributeSymbolsHandler(QObject *)
{
    FForceUpdate = true;
}

bool TFreeFormViewModel::HasChanges() const
{
    if (!FLayer)
        return false;
    // Texts are compared without regard to case: "Top" and "TOP" count as equal.
    auto differs = [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) != 0; };
    const QString newline = QStringLiteral("\n");
    return differs(DisplayName, FLayer->DisplayName()) || differs(Remark, FLayer->Remark())
           || differs(TopSurfaceName, FLayer->TopSurfaceName()) || differs(BotSurfaceName, FLayer->BotSurfaceName())
           || differs(AttributeSurfaceName, FLayer->AttributeSurfaceName())
           || differs(AttributeSurfaceNames.join(newline), FLayer->AttributeSurfaceNames().join(newline))
           || Visible != FLayer->Visible() || InifiniteBottom != FLayer->InifiniteBottom
           || LayerParts.bits() != FLayer->LayerParts.bits() || ColorMode != FLayer->ColorMode
           || Color != FLayer->Color() || Alpha != FLayer->Alpha() || ProfileOpacity != FLayer->ProOpacity
           || AttributeMode != FLayer->AttributeMode;
}

bool TFreeFormViewModel::ApplyChanges()
{
    TekKvFreeformLayer *l = FLayer;
    if (!l)
        return false;
    // Kept before any write, for the colour comparison further down.
    const TColor oldColor = l->Color();
    if (!FForceUpdate && !HasChanges())
        return false;
    FForceUpdate = false;
    // The layer's list is emptied first, so the names go in anew in the order of the view model.
    while (!l->AttributeSurfaceNames().isEmpty())
        l->RemoveAttributeSurfaceName(l->AttributeSurfaceNames().constFirst());
    for (const QString &name : std::as_const(AttributeSurfaceNames))
        l->AddAttributeSurfaceName(name);
    l->LayerParts = LayerParts;
    l->SetDisplayName(DisplayName);
    l->SetRemark(Remark);
    l->SetTopSurfaceName(TopSurfaceName);
    l->SetBotSurfaceName(BotSurfaceName);
    l->InifiniteBottom = InifiniteBottom;
    l->AttributeMode = AttributeMode;
    l->SetAttributeSurfaceName(AttributeSurfaceName);
    l->AttributeColorScale()->Assign(FAttributeColorScale.get());
    l->AttributeSymbols()->Assign(FAttributeSymbols.get());
    l->ColorMode = ColorMode;
    l->SetColor(Color);
    // An Alpha of 1.2 reaches the layer as 1.0, one of -0.1 as 0.0.
    l->SetAlpha(std::clamp(Alpha, 0.0, 1.0));
    l->ProOpacity = ProfileOpacity;
    l->SetVisible(Visible);
    if (l->Color() != oldColor) {
        ShowAssociatedColorEditor(l, false, true);
        // A new colour shows the single colour: the attribute grid goes.
        l->SetAttributeSurfaceName(QString());
        AttributeSurfaceName.clear();
        // Read again after the associated objects' dialog, so that the next HasChanges starts from
        // the layer's present colour.
        Color = l->Color();
    }
    // Only what the layer keeps counts as written.
    AttributeSurfaceNames = l->AttributeSurfaceNames();
    AttributeSurfaceName = l->AttributeSurfaceName();
    // Comes after all the writes, so the meshes are built once from the final settings; a layer
    // that isn't shown just loses its meshes.
    if (l->Visible() && !l->Hidden())
        l->UpdateMeshObjectsFromFences();
    else
        l->GLFreeform()->ClearMeshObjects();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager()) {
            mgr->ObjectChanged(l);
            mgr->RefreshTree();
        }
    return true;
}
