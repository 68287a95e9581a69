/*
 * Samples 3D grids, layer models and surfaces at one map position and turns the results into the
 * bars and lines of a chart. The well object collects the enabled scene objects, looks up by UID
 * which of them are checked, and hands this input to its chart window. A handle on top of the well
 * lets it be dragged; releasing the mouse refreshes a chart or editor that is visible. Each UID
 * list is paired with a check list by index, so the two must be changed together.
 */
#include "kvPseudoWell.h"

#include "kvFreeformLayer.h"

#include "kvObjectEditors.h"
#include "kvClassRegistry.h"
#include "kvFormHost.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvObjectUtils.h"
#include "kvSurface.h"
#include "qmXMLUtils.h"

#include <cmath>
#include <cstdint>

namespace {

// Every entry is closed by a ";", not just separated, so "a" and "b" give "a;b;" and an empty list
// gives an empty text. SplitPseudoWellList() relies on that last ";", and an entry must not
// contain one itself.
QString ListText(const QStringList &AList)
{
    QString s;
    for (const QString &e : AList)
        s += e + QLatin1Char(';');
    return s;
}

// A checked and an unchecked entry give "-1;0;", which PseudoWellCheckFromText() reads back as
// nonzero and zero.
QString CheckText(const std::vector<bool> &AList)
{
    QString s;
    for (bool b : AList)
        s += (b ? QStringLiteral("-1") : QStringLiteral("0")) + QLatin1Char(';');
    return s;
}

// The order is kept, since a check belongs to the UID at the same index.
std::vector<bool> ChecksFromText(const QString &AText)
{
    std::vector<bool> r;
    for (const QString &e : SplitPseudoWellList(AText))
        r.push_back(PseudoWellCheckFromText(e));
    return r;
}

} // namespace

// ================================================================= the chart's content

TekKvPseudoWellChartContent BuildPseudoWellChart(const TekKvPseudoWellChartInput &AInput)
{
    // Grids take the first column positions and layer models follow, counted from 1. An object
    // that is null, unchecked or without a check entry is skipped and leaves no gap.
    TekKvPseudoWellChartContent r;
    r.MinZ = AInput.MinZ;
    r.MaxZ = AInput.MaxZ;
    // The title drops the decimals toward zero: 1234.9 shows as 1234.
    r.BottomTitle = QStringLiteral("(") + QString::number(static_cast<std::int64_t>(std::trunc(AInput.Easting)))
                    + QStringLiteral("; ") + QString::number(static_cast<std::int64_t>(std::trunc(AInput.Northing)))
                    + QStringLiteral(")");
    // This is half a bar's width as a part of the column spacing: a BarWidth of 30 gives 0.3, so
    // the bar at position 1 reaches from 0.7 to 1.3. At 50 neighbouring bars touch.
    const double w = AInput.BarWidth * 0.01;
    double c = 1;
    for (std::size_t i = 0; i < AInput.Grids3DList.size(); ++i) {
        TekKvGrid3D *kvGrid = AInput.Grids3DList[i];
        if (!kvGrid || i >= AInput.Grids3DCheckedList.size() || !AInput.Grids3DCheckedList[i])
            continue;
        TekKvPseudoWellChartColumn column;
        column.Title = kvGrid->DisplayName();
        column.Position = c;
        const TGrid *grid = kvGrid->Grid();
        const double dz = grid ? grid->NodeSpacingZ() : 0;
        // A grid without layers (or without a spacing) has nothing to stack.
        if (grid && !grid->Empty() && dz > 0 && std::isfinite(dz)) {
            // Samples lie at whole multiples of the spacing. With a spacing of 10, MinZ -25 and
            // MaxZ 37, the first step is -2 and the last is 4, so the samples run from -20 to 40.
            const double first = std::trunc(AInput.MinZ / dz);
            const double last = std::nearbyint(AInput.MaxZ / dz); // halves to even
            // Counted in whole steps, so that no sample is lost to a sum of rounding errors.
            for (double k = first; k <= last; k += 1) {
                const double z = k * dz;
                const double v = grid->GetValueAt(AInput.Easting, AInput.Northing, z, false);
                if (grid->IsBlankValue(v))
                    continue;
                // A discrete grid's value is a symbol number and is rounded first, 2.6 to 3;
                // otherwise the colour scale gets the value as it is.
                const TColor color = kvGrid->Discrete()
                                         ? kvGrid->SymbolsUsed()->GetColor(std::int32_t(std::nearbyint(v)))
                                         : kvGrid->ColorScale()->GetColor(v);
                // The block is centred on its sample: z 20 with a spacing of 10 fills 15 to 25, so
                // neighbouring blocks meet without a gap. A blank sample leaves its stretch open.
                column.Blocks.push_back({c - w, c + w, z - dz / 2, z + dz / 2, color});
            }
        }
        // A checked grid keeps its column and title even when it gave no block. It counts as drawn
        // all the same, unlike a layer model, which needs at least one block.
        r.GridColumnDrawn = true;
        r.Columns.push_back(std::move(column));
        c += 1;
    }
    bool layerDrawn = false;
    for (std::size_t i = 0; i < AInput.LayerModelsList.size(); ++i) {
        TekKvObject *model = AInput.LayerModelsList[i];
        if (!model || i >= AInput.LayerModelsCheckedList.size() || !AInput.LayerModelsCheckedList[i])
            continue;
        TekKvPseudoWellChartColumn column;
        column.Title = model->DisplayName();
        column.Position = c;
        // Children are taken from the last to the first. Only the exact class counts, not its
        // subclasses, and a disabled or hidden layer is passed over while the loop goes on.
        for (int k = model->Count() - 1; k >= 0; --k) {
            auto *layer = dynamic_cast<TekKvFreeformLayer *>(model->Children(k));
            if (!layer || layer->ClassName() != QLatin1String("TekKvFreeformLayer") || !layer->Enabled()
                || !layer->Visible())
                continue;
            // This bottom stands only for a layer that names no bottom surface; otherwise
            // ElevationAt() has to supply it.
            double bottom = layer->InifiniteBottom, top = 0;
            const TekKvSurface *b = TekKvFreeformLayer::GetSurface(layer->BotSurfaceName());
            const TekKvSurface *t = TekKvFreeformLayer::GetSurface(layer->TopSurfaceName());
            // A named bottom surface that is not found, or gives no elevation here, ends the whole
            // column: blocks already added stay and the remaining children are not looked at. The
            // top surface is handled the same way, but has no fallback for an empty name.
            if (!layer->BotSurfaceName().isEmpty()
                && (!b || !b->ElevationAt(AInput.Easting, AInput.Northing, bottom, true)))
                break;
            if (!t || !t->ElevationAt(AInput.Easting, AInput.Northing, top, true))
                break;
            column.Blocks.push_back({c - w, c + w, bottom, top, layer->Color()});
            layerDrawn = true;
        }
        r.Columns.push_back(std::move(column));
        c += 1;
    }
    // One past the last column: two columns at 1 and 2 give 3, and no column gives 1.
    r.BottomMaximum = c;
    for (std::size_t i = 0; i < AInput.Grids2DList.size(); ++i) {
        TekKvSurface *surface = AInput.Grids2DList[i];
        if (!surface || i >= AInput.Grids2DCheckedList.size() || !AInput.Grids2DCheckedList[i])
            continue;
        // A surface becomes a line at its elevation under the well. Where it has none it is left
        // out altogether, without an empty entry.
        double v = 0;
        if (!surface->ElevationAt(AInput.Easting, AInput.Northing, v, true))
            continue;
        r.Lines.push_back({surface->DisplayName(), v, surface->Color});
    }
    r.EmptyLinePlaceholder = r.Lines.empty();
    // Unless both a 3D-grid column and a layer were drawn, the empty column series stands.
    r.EmptyColumnPlaceholder = !(r.GridColumnDrawn && layerDrawn);
    return r;
}

// A model is a plain TekKvObject with at least one direct child that is exactly a
// TekKvFreeformLayer. Deeper levels are not searched, and whether the layers are enabled or
// visible does not matter here.
bool IsSolidLayerModel(const TekKvObject *AObject)
{
    if (!AObject || AObject->ClassName() != QLatin1String("TekKvObject"))
        return false;
    for (int k = 0; k < AObject->Count(); ++k)
        if (auto *l = dynamic_cast<const TekKvFreeformLayer *>(AObject->Children(k));
            l && l->ClassName() == QLatin1String("TekKvFreeformLayer"))
            return true;
    return false;
}

QStringList SplitPseudoWellList(const QString &AText)
{
    // The split gives at least one piece even for an empty text, so there is always a last one to
    // remove. "a;b;" gives "a" and "b", and an empty text gives an empty list.
    QStringList r = AText.split(QLatin1Char(';'));
    r.removeLast(); // the text after the last ";" is no entry
    return r;
}

// Any number other than 0 means checked, so both "-1" and "1" do, as does "True" in any letter
// case. Every other text, the empty one included, means unchecked.
bool PseudoWellCheckFromText(const QString &AText)
{
    const QString t = AText.trimmed();
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok)
        return n != 0;
    return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

// ================================================================= TekKvPseudoWell

TekKvPseudoWell::TekKvPseudoWell(TComponent *AOwner) : TekKvCylinderZ(AOwner)
{
    FObjectType = TekKvObjectType::otPseudoWell;
    FDisplayName = QStringLiteral("New Pseudo Well");
    SetProfileColor(0x008000);
    // The handle group must exist before SetMinMaxZ() below, because UpdateHandle() does nothing
    // without it.
    FGLHandles = new TGLDummyCube(this);
    AddChild(FGLHandles);
    // The base constructor called its own SetMinMaxZ(), as virtual calls made there do not reach
    // this class. This call is therefore the one that makes the first handle.
    SetMinMaxZ(-100, 100);
}

TekKvPseudoWell::~TekKvPseudoWell()
{
    try {
        // The form stores its choices into the well when it closes, so it
        // closes while the well is still whole.
        CloseEditor();
        // The program's template must not outlive the well it points to.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (g->DefaultPseudoWell() == this)
                g->SetDefaultPseudoWell(nullptr);
        // The chart window was made for this well by EnsureChart(); if none was made, the pointer
        // is null and the delete does nothing.
        delete FWellsChart.data();
    } catch (...) {
        // An exception leaving a destructor would end the program, so it is logged instead.
        LogCaught(QStringLiteral("TekKvPseudoWell"), QStringLiteral("Destroy"));
    }
}

QString TekKvPseudoWell::ChartEditorKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvPseudoWell"), QStringLiteral("Chart"));
}

QObject *TekKvPseudoWell::CreateEditor()
{
    if (KvObjectEditors().Has(QStringLiteral("TekKvPseudoWell")))
        return KvObjectEditors().Create(QStringLiteral("TekKvPseudoWell"), this);
    return TekKvCylinderZ::CreateEditor();
}

// The group is switched at once, and the stored value is what UpdateHandle() gives to the next
// handle it makes.
void TekKvPseudoWell::SetHandlesVisible(bool AValue)
{
    FHandlesVisible = AValue;
    FGLHandles->SetVisible(AValue);
}

void TekKvPseudoWell::SetHandlesSize(double AValue)
{
    FHandlesSize = AValue;
    UpdateHandle();
}

// UpdateHandle() empties the group before adding a handle, so the first child is the current one.
TekKvPseudoWellHandle *TekKvPseudoWell::Handle() const
{
    return FGLHandles && FGLHandles->Count() > 0 ? dynamic_cast<TekKvPseudoWellHandle *>(FGLHandles->Children(0))
                                                 : nullptr;
}

// The base class goes first, since UpdateHandle() places the handle by the GL height set there.
void TekKvPseudoWell::SetMinMaxZ(double AMinZ, double AMaxZ)
{
    TekKvCylinderZ::SetMinMaxZ(AMinZ, AMaxZ);
    UpdateHandle();
}

// The handle is replaced, not moved, so a pointer obtained earlier from Handle() is no longer
// valid, and the new handle needs its mouse events set again.
void TekKvPseudoWell::UpdateHandle()
{
    if (!FGLHandles)
        return;
    FGLHandles->DeleteChildren();
    auto *h = new TekKvPseudoWellHandle(FGLHandles);
    h->SetRadius(FHandlesSize);
    const osg::Vec3d p = FGLCylinder->Position();
    // The cylinder's position is its middle and y points up, so half the GL height leads to the
    // top: a height of 200 around y 0 puts the handle at 100.
    h->SetPosition(p.x(), p.y() + FGLCylinder->Height() / 2, p.z());
    h->SetVisible(FHandlesVisible);
    FGLHandles->AddChild(h);
    h->OnMouseDown = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
        HandleMouseDown(Sender, Button, Shift, X, Y);
    };
    h->OnMouseUp = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
        HandleMouseUp(Sender, Button, Shift, X, Y);
    };
    h->OnMouseMove = [this](TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y) {
        HandleMouseMove(Sender, Shift, X, Y);
    };
}

// The horizontal plane through the handle, in scene units. Dragging on it keeps the grabbed point
// under the cursor.
double TekKvPseudoWell::DragPlaneSceneY() const
{
    return AbsolutePosition().y() + FGLCylinder->Height() / 2;
}

// The grabbed point is stored so that HandleMouseMove() can move the well by differences;
// otherwise the first move would have nothing to measure from. The press then selects the well
// like one on the cylinder.
void TekKvPseudoWell::HandleMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                      int Y)
{
    if (dynamic_cast<TekKvPseudoWellHandle *>(Sender))
        ScreenPointToPlaneXZ(X, Y, DragPlaneSceneY(), FLastDragPoint); // a zero point when it misses
    CylinderMouseDown(Sender, Button, Shift, X, Y);
}

void TekKvPseudoWell::HandleMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y)
{
    if (!dynamic_cast<TekKvPseudoWellHandle *>(Sender))
        return;
    osg::Vec3d p;
    if (!ScreenPointToPlaneXZ(X, Y, DragPlaneSceneY(), p))
        return;
    // Only x and z change, so the elevation and with it the drag plane stay put. From a last point
    // with x 10 and z 5 to one with x 13 and z 4, the well moves by 3 and -1.
    SetPosition(Position() + osg::Vec3d(p.x() - FLastDragPoint.x(), 0, p.z() - FLastDragPoint.z()));
    // Each move is measured from the one before; keeping the first point would add the same
    // distance again and again.
    FLastDragPoint = p;
    // The extents were worked out for the old position.
    ClearExtents();
}

// Moving alone does not sample anything anew; the chart and editor follow on release through
// CylinderMouseUp(), and then the manager is told of the change.
void TekKvPseudoWell::HandleMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    CylinderMouseUp(Sender, Button, Shift, X, Y);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(this);
}

// Reached by a click on the cylinder and by the release of the handle. The chart pointer is tested
// first, so a click does not create a chart that was not opened before.
void TekKvPseudoWell::CylinderMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                      int Y)
{
    TekKvCylinderZ::CylinderMouseUp(Sender, Button, Shift, X, Y);
    if (FWellsChart && FormHost()->IsVisible(FWellsChart))
        ShowOrUpdateChart();
    if (QObject *editor = Editor())
        if (auto *e = dynamic_cast<IekKvPseudoWellEditor *>(editor); e && FormHost()->IsVisible(editor))
            e->InitControls();
}

// A UID that is not in the list counts as unchecked, so an object added to the scene after the
// lists were stored starts out unchecked. Of duplicates the first one decides.
bool TekKvPseudoWell::LookupCheck(const QString &AUID, const QStringList &AUIDs, const std::vector<bool> &AChecks)
{
    const qsizetype k = AUIDs.indexOf(AUID);
    // A check list shorter than its UID list (a damaged file) leaves the rest unchecked.
    return k >= 0 && std::size_t(k) < AChecks.size() && AChecks[std::size_t(k)];
}

TekKvPseudoWellChartInput TekKvPseudoWell::CollectChartInput()
{
    TekKvPseudoWellChartInput in;
    in.MinZ = MinZ();
    in.MaxZ = MaxZ();
    in.Easting = Easting();
    in.Northing = Northing();
    in.BarWidth = BarWidth;
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    // The objects are taken in reverse order, which sets the order of the columns and lines.
    // Disabled objects are left out, and each of the others enters one list at most, with its
    // check added in the same step so that the indexes agree.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TekKvObject *o = *it;
        if (!o->Enabled())
            continue;
        if (auto *g = dynamic_cast<TekKvGrid3D *>(o)) {
            in.Grids3DList.push_back(g);
            in.Grids3DCheckedList.push_back(IsFirstTimeCreated
                                            || LookupCheck(g->UidString(), List3DGridsUID, ListChecked3DGrids));
        } else if (auto *s = dynamic_cast<TekKvSurface *>(o)) {
            in.Grids2DList.push_back(s);
            in.Grids2DCheckedList.push_back(IsFirstTimeCreated
                                            || LookupCheck(s->UidString(), List2DGridsUID, ListChecked2DGrids));
        } else if (IsSolidLayerModel(o)) {
            in.LayerModelsList.push_back(o);
            in.LayerModelsCheckedList.push_back(IsFirstTimeCreated
                                                || LookupCheck(o->UidString(), ListSLayersUID, ListCheckedSLayers));
        }
    }
    return in;
}

// The window is made on first need and used again after that. The result can be null, which
// ShowOrUpdateChart() allows for.
QObject *TekKvPseudoWell::EnsureChart()
{
    if (!FWellsChart)
        FWellsChart = KvObjectEditors().Create(ChartEditorKey(), this);
    return FWellsChart.data();
}

void TekKvPseudoWell::ShowOrUpdateChart()
{
    QObject *chart = EnsureChart();
    if (chart) {
        FormHost()->Close(chart);
        FormHost()->SetCaption(chart, DisplayName());
    }
    TekKvPseudoWellChartInput in = CollectChartInput();
    // While this is set, everything found counts as checked, and that choice is stored as the
    // well's own. UIDs and checks come from the same input, which gives them the matching indexes
    // LookupCheck() needs.
    if (IsFirstTimeCreated) {
        List3DGridsUID.clear();
        for (TekKvGrid3D *g : in.Grids3DList)
            List3DGridsUID << g->UidString();
        ListChecked3DGrids = in.Grids3DCheckedList;
        List2DGridsUID.clear();
        for (TekKvSurface *s : in.Grids2DList)
            List2DGridsUID << s->UidString();
        ListChecked2DGrids = in.Grids2DCheckedList;
        ListSLayersUID.clear();
        for (TekKvObject *m : in.LayerModelsList)
            ListSLayersUID << m->UidString();
        ListCheckedSLayers = in.LayerModelsCheckedList;
    }
    // The lists above are stored even when there is no window to show.
    if (!chart)
        return;
    // The window gets its input before it is shown, so it does not open with the former content.
    if (auto *window = dynamic_cast<IekKvPseudoWellChartWindow *>(chart))
        window->SetChartInput(in);
    FormHost()->Show(chart);
}

// Each UID list is written with its check list; the two are matched by index again after loading.
void TekKvPseudoWell::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvCylinderZ::SaveXML(XMLDocument, ObjectNode);
    XMLWriteBool(ObjectNode, QStringLiteral("HandlesVisible"), FHandlesVisible);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HandlesSize"), FHandlesSize, 1);
    XMLWriteInteger(ObjectNode, QStringLiteral("BarWidth"), BarWidth);
    XMLWriteString(ObjectNode, QStringLiteral("Grids3DUIDList"), ListText(List3DGridsUID));
    XMLWriteString(ObjectNode, QStringLiteral("Grids3DCheckList"), CheckText(ListChecked3DGrids));
    XMLWriteString(ObjectNode, QStringLiteral("Grids2DUIDList"), ListText(List2DGridsUID));
    XMLWriteString(ObjectNode, QStringLiteral("Grids2DCheckList"), CheckText(ListChecked2DGrids));
    XMLWriteString(ObjectNode, QStringLiteral("SLayersUIDList"), ListText(ListSLayersUID));
    XMLWriteString(ObjectNode, QStringLiteral("SLayersCheckList"), CheckText(ListCheckedSLayers));
}

void TekKvPseudoWell::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvCylinderZ::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    SetHandlesVisible(XMLReadBool(ObjectNode, QStringLiteral("HandlesVisible"), FHandlesVisible));
    // The base load may already have made a handle of the former size through SetMinMaxZ();
    // setting the size rebuilds it with the loaded one.
    SetHandlesSize(XMLReadFloat(ObjectNode, QStringLiteral("HandlesSize"), FHandlesSize, sep));
    BarWidth = XMLReadInteger(ObjectNode, QStringLiteral("BarWidth"), BarWidth);
    // A missing list reads as an empty text and replaces the present list with an empty one,
    // whereas the single values above keep theirs.
    auto read = [&ObjectNode](const QString &AKey) { return XMLReadString(ObjectNode, AKey, QString()); };
    List3DGridsUID = SplitPseudoWellList(read(QStringLiteral("Grids3DUIDList")));
    ListChecked3DGrids = ChecksFromText(read(QStringLiteral("Grids3DCheckList")));
    List2DGridsUID = SplitPseudoWellList(read(QStringLiteral("Grids2DUIDList")));
    ListChecked2DGrids = ChecksFromText(read(QStringLiteral("Grids2DCheckList")));
    ListSLayersUID = SplitPseudoWellList(read(QStringLiteral("SLayersUIDList")));
    ListCheckedSLayers = ChecksFromText(read(QStringLiteral("SLayersCheckList")));
}

void RegisterPseudoWellKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvPseudoWell"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvPseudoWell(o); });
}
