/*
 * Adds to a fence a chart window, an orthogonal cross segment, a buffer distance per blankable
 * scene object and a backdrop picture of the wall. The window is made on demand through a factory
 * and held by a guarded pointer, so most updates first test that it exists. The largest buffer,
 * MaxBuffer, is shared state: UpdateBufferInfos derives it, and the orthogonal segment, the solid
 * buffer mesh and the backdrop camera take their size from it, so the list has to be current
 * before they run. Node changes pass through the base class first, then the backdrop is redrawn
 * and the orthogonal position set again. Settings go to the project XML through key tables, while
 * buffer distances and annotations also use cache files.
 */
#include "kvFenceProfile.h"

#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvFenceProfileData.h"

#include "ekKvFenceProfileAnnotations.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvFenceRegion.h"
#include "kvFormHost.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvODVModels.h"
#include "kvWells.h"
#include "kvUserQuestion.h"
#include "scene/kvGLCamera.h"
#include "scene/kvGLMemoryViewer.h"
#include "qmRegistry.h"
#include "qmXMLUtils.h"

#include <QDomElement>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

// The constructor, the save and the load all use this one name; a file written under a name that
// was not registered with the cache manager would fall outside its list.
const char *const kBufferFile = "FEN_Buffer.kvdat";

// One persisted setting: its XML key and where it lives.
struct TSettingKey
{
    // The key is the spelling stored in project files, odd ones such as FBitmapRigth included.
    // Changing a key here makes the value in existing projects unreachable, and the setting then
    // keeps the value it had before loading.
    const char *Key;
    // The alternative held here selects the XML routine at compile time. A setting of a further
    // type needs both a new alternative and its own branch in WriteKeys and ReadKeys, because the
    // last branch treats whatever is left as a string list.
    std::variant<bool TekKvFenceProfile::TSettings::*, double TekKvFenceProfile::TSettings::*,
                 int TekKvFenceProfile::TSettings::*, QString TekKvFenceProfile::TSettings::*,
                 QStringList TekKvFenceProfile::TSettings::*>
        Field;
};

using S = TekKvFenceProfile::TSettings;

// Written before the buffer cache, in this order.
const TSettingKey kWindowKeys[] = {
    {"RoundedBuffer", &S::RoundedBuffers},
    {"WinShowNodes", &S::WinShowNodes},
    {"WinShowCrossings", &S::WinShowCrossPro},
    {"WinShowCrossReg", &S::WinShowCrossReg},
    {"WinShowScale", &S::WinShowScale},
    {"WinOffset", &S::WinOffset},
    {"WinSlide", &S::WinSlide},
    {"WinRotate", &S::WinRotate},
    {"WinElevate", &S::WinElevate},
    {"WinExpandHoriz", &S::WinExpandHoriz},
    {"WinExpandVert", &S::WinExpandVert},
    {"WinScaleFixed", &S::WinScaleFixed},
    {"WinScaleValue", &S::WinScaleValue},
    {"WinScalePPU", &S::WinScalePPU},
    {"WinCameraBitmap", &S::WinCameraBitmap},
    {"WinOrthoSliderLeft", &S::WinOrthoSliderLeft},
    {"WinTopPlotSliderTop", &S::WinTopPlotSliderTop},
    {"OrthoVisible", &S::OrthoVisible},
    {"ChartGridBottom", &S::ChartGridBottom},
    {"ChartGridLeft", &S::ChartGridLeft},
    {"SolidPolyLine", &S::SolidPolyline},
    {"SolidBuffer", &S::SolidBuffer},
    {"MaxBuffer", &S::MaxBuffer},
    {"OrthoFixedBuffer", &S::OrthoFixedBuffer},
    {"OrthoBufferFixed", &S::OrthoBufferFixed},
};

// Written after the buffer cache, in this order.
const TSettingKey kChartKeys[] = {
    {"FTitleFontName", &S::TitleFontName},
    {"FTitleFontSize", &S::TitleFontSize},
    {"FTitleFontStyles", &S::TitleFontStyles},
    {"FAxisFontName", &S::AxisFontName},
    {"FAxisFontSize", &S::AxisFontSize},
    {"FAxisFontStyles", &S::AxisFontStyles},
    {"FAxeEasting", &S::AxeEasting},
    {"FAxeNorthing", &S::AxeNorthing},
    {"FUseLeftTitle", &S::UseLeftTitle},
    {"FLeftTitle", &S::LeftTitle},
    {"FUseBottomTitle", &S::UseBottomTitle},
    {"FBottomTitle", &S::BottomTitle},
    {"FTopTitle", &S::TopTitle},
    {"FTopPlotVisible", &S::TopPlotVisible},
    {"FTopPlotLeftLog", &S::TopPlotLeftLog},
    {"FTopPlotLeftTop", &S::TopPlotLeftTop},
    {"FTopPlotLeftBottom", &S::TopPlotLeftBottom},
    {"FTopPlotRightLog", &S::TopPlotRightLog},
    {"FTopPlotRightTop", &S::TopPlotRightTop},
    {"FTopPlotRightBottom", &S::TopPlotRightBottom},
    {"FUseTopPlotLeftTitle", &S::UseTopPlotLeftTitle},
    {"FTopPlotLeftTitle", &S::TopPlotLeftTitle},
    {"FUseTopPlotRightTitle", &S::UseTopPlotRightTitle},
    {"FTopPlotRightTitle", &S::TopPlotRightTitle},
    {"FBitmapLeft", &S::BitmapLeft},
    {"FBitmapRigth", &S::BitmapRigth},
    {"FBitmapTop", &S::BitmapTop},
    {"FBitmapBottom", &S::BitmapBottom},
};

// The node is taken by value, but a QDomElement is a handle to shared data, so the writes reach
// the caller's document.
template <std::size_t N> void WriteKeys(QDomElement ANode, const S &ASettings, const TSettingKey (&AKeys)[N])
{
    for (const TSettingKey &k : AKeys) {
        const QString key = QString::fromLatin1(k.Key);
        std::visit(
            [&](auto field) {
                using T = std::decay_t<decltype(ASettings.*field)>;
                if constexpr (std::is_same_v<T, bool>)
                    XMLWriteBool(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, double>)
                    XMLWriteFloat(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, int>)
                    XMLWriteInteger(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, QString>)
                    XMLWriteString(ANode, key, ASettings.*field);
                else
                    XMLWriteStrings(ANode, key, ASettings.*field);
            },
            k.Field);
    }
}

// Each scalar read gets the present value as its fallback, so a key that is absent from an older
// project leaves the setting alone. Whatever should act as the default must therefore be in
// ASettings before the call, as LoadXML does with the bitmap's top and bottom.
template <std::size_t N>
void ReadKeys(const QDomElement &ANode, S &ASettings, const TSettingKey (&AKeys)[N], QChar ASep)
{
    for (const TSettingKey &k : AKeys) {
        const QString key = QString::fromLatin1(k.Key);
        std::visit(
            [&](auto field) {
                using T = std::decay_t<decltype(ASettings.*field)>;
                if constexpr (std::is_same_v<T, bool>)
                    ASettings.*field = XMLReadBool(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, double>)
                    ASettings.*field = XMLReadFloat(ANode, key, ASettings.*field, ASep);
                else if constexpr (std::is_same_v<T, int>)
                    ASettings.*field = XMLReadInteger(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, QString>)
                    ASettings.*field = XMLReadString(ANode, key, ASettings.*field);
                else if (!ANode.firstChildElement(key).isNull()) {
                    // The list is read into an empty local and then assigned, so stored entries
                    // replace the old ones instead of being added to them. Without the node this
                    // branch is skipped and the present list stays.
                    QStringList l;
                    XMLReadStrings(ANode, key, l);
                    ASettings.*field = l;
                }
            },
            k.Field);
    }
}

} // namespace

TekKvFenceProfile::TekKvFenceProfile(TComponent *AOwner)
    : TekKvFence(AOwner), FAnnotations(std::make_unique<TekKvFenceProfileAnnotations>())
{
    FObjectType = TekKvObjectType::otFenceProfile;
    FImageIndex = 22;
    FDisplayName = QStringLiteral("New Profile");
    RegisterFenceCacheFiles();
    CacheManager()->FileNamesShort() << QString::fromLatin1(kBufferFile);
    FOrthoSegment.SetBoxVisible(true);
    // The orthogonal profile in 3D starts hidden: a semi-transparent red plane
    // and the dashed box around it.
    FGLOrtho = new TGLDummyCube(this);
    AddChild(FGLOrtho);
    FGLOrtho->SetVisible(false);
    // Plane and box are children of FGLOrtho, so its position, direction and visibility apply to
    // both, and the rest of the class switches just the parent.
    FGLOrthoPlane = new TekGLPlane(FGLOrtho);
    FGLOrtho->AddChild(FGLOrthoPlane);
    TGLMaterial &m = FGLOrthoPlane->Material();
    m.SetBlendingMode(TBlendingMode::bmTransparency);
    m.FrontProperties().SetDiffuse(osg::Vec4(1, 0, 0, 0.3f));
    m.BackProperties().SetDiffuse(osg::Vec4(1, 0, 0, 0.3f));
    FGLOrthoBox = new TGLLines(FGLOrtho);
    FGLOrtho->AddChild(FGLOrthoBox);
    FGLOrthoBox->SetLinePattern(0xCCCC);
    FGLOrthoBox->SetLineColor(QColor(255, 100, 100));
    FGLOrthoBox->SetNodesAspect(TGLLineNodesAspect::lnaInvisible);
}

bool TekKvFenceProfile::SolidLayersShown(bool ABuffer) const
{
    return ABuffer ? FSettings.SolidBuffer : FSettings.SolidPolyline;
}

void TekKvFenceProfile::SetSolidLayersShown(bool ABuffer, bool AValue)
{
    // Taken by reference so that the assignment below changes the setting itself. An unchanged
    // value returns early and spares the rebuilding of the meshes.
    bool &flag = ABuffer ? FSettings.SolidBuffer : FSettings.SolidPolyline;
    if (flag == AValue)
        return;
    flag = AValue;
    UpdateFreeformLayers();
}

TekKvFenceProfile::~TekKvFenceProfile()
{
    // The window goes first, while the members it may still ask for exist. The list of closed
    // windows below is emptied before its loop, so code that runs during a deletion can't alter
    // the vector being walked. Windows already gone are null in their guarded pointers, and
    // deleting null does nothing.
    CloseProfileWindow();
    // Closed windows still waiting for their deletion go with it: they show
    // this profile.
    for (const QPointer<QObject> &w : std::exchange(FClosedWindows, {}))
        delete w.data();
    // An exception that left a destructor would end the program, so a failing layer is logged
    // instead.
    try {
        RemoveFreeformLayers();
    } catch (const std::exception &) {
        LogCaught(FDisplayName, QStringLiteral("RemoveFreeformLayers"));
    }
}

// Without an argument the meshes of all layers are brought up to date; with one, just those of
// that layer, for instance when a layer has been added.
void TekKvFenceProfile::UpdateFreeformLayers(IekKvFenceMeshLayer *AFreeformLayer)
{
    if (!FenceMeshLayersInUse())
        return;
    if (!Visible() || Hidden()) {
        // A profile that isn't shown loses its meshes in all layers, even when the caller named a
        // single one.
        RemoveFreeformLayers();
        return;
    }
    const QString polyline = QStringLiteral("Polyline"), buffer = QStringLiteral("Buffer");
    const std::vector<IekKvFenceMeshLayer *> layers =
        AFreeformLayer ? std::vector<IekKvFenceMeshLayer *>{AFreeformLayer} : FenceMeshLayers();
    // The buffer list gives MaxBuffer; it is brought up to date only when a
    // layer needs it.
    if (!layers.empty() && !FMaxBufferUpdated)
        UpdateBufferInfos();
    for (IekKvFenceMeshLayer *layer : layers) {
        // Both meshes are either updated or removed on each pass, so switching a setting off
        // leaves no old mesh behind. The buffer mesh also needs a distance: with SolidBuffer on
        // and MaxBuffer 0 it is removed.
        if (FSettings.SolidPolyline)
            layer->UpdateMeshPolyline(this, polyline, FFenceNodes, false);
        else
            layer->RemoveMesh(this, polyline);
        if (FSettings.SolidBuffer && FSettings.MaxBuffer > 0)
            layer->UpdateMeshBuffer(this, buffer, FFenceNodes, FSettings.MaxBuffer, FSettings.RoundedBuffers);
        else
            layer->RemoveMesh(this, buffer);
    }
}

// Removes both meshes whatever the settings say, since they may have changed since the meshes were
// made. The two names must match those used in UpdateFreeformLayers.
void TekKvFenceProfile::RemoveFreeformLayers()
{
    for (IekKvFenceMeshLayer *layer : FenceMeshLayers()) {
        layer->RemoveMesh(this, QStringLiteral("Polyline"));
        layer->RemoveMesh(this, QStringLiteral("Buffer"));
    }
}

QObject *TekKvFenceProfile::CreateEditor()
{
    return KvObjectEditors().Create(QStringLiteral("TekKvFenceProfile"), this);
}

void TekKvFenceProfile::NodesChanged()
{
    TekKvFence::NodesChanged();
    // The cast gives null both when no editor is open and when the editor has no node controls, so
    // one test covers the two cases.
    if (auto *editor = dynamic_cast<IekKvFenceNodesEditor *>(Editor()))
        editor->InitControlsNodes();
}

// Places the 3D plane and box on the orthogonal segment. Scene axes are X = easting less false
// easting, Y = scaled elevation and Z = false northing less northing. With false origin (1000,
// 2000), a segment from (1000, 2000) to (1100, 2000) has its middle at X 50, Z 0. A vertical scale
// of 0 counts as 1, so the plane doesn't collapse.
void TekKvFenceProfile::UpdateGLOrtho()
{
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0.0, fn = ps ? ps->FalseNorthing() : 0.0;
    const double vs = ps && ps->VerticalScale() != 0 ? ps->VerticalScale() : 1.0;
    const TekKvFenceSegmentOrtho &o = FOrthoSegment;
    const double mx = (o.BeginX() + o.EndX()) / 2, my = (o.BeginY() + o.EndY()) / 2;
    FGLOrtho->SetPosition(mx - fe, (o.Bottom() + o.Top()) / 2 * vs, fn - my);
    const double l = o.LengthSegment();
    const double ux = l > 0 ? (o.EndX() - o.BeginX()) / l : 1.0, uy = l > 0 ? (o.EndY() - o.BeginY()) / l : 0.0;
    // The plane's normal lies across the segment, horizontal.
    FGLOrtho->SetUp(osg::Vec3d(0, 1, 0));
    // In scene axes the segment runs along (ux, 0, -uy). Its product with (-uy, 0, -ux) is -ux*uy
    // + uy*ux = 0, so this direction is square to the segment. A segment without length is treated
    // as running east, which avoids a division by zero.
    FGLOrtho->SetDirection(osg::Vec3d(-uy, 0, -ux));
    // The lower limit keeps the plane from having zero width when the begin and end coincide; the
    // height gets the same limit for equal top and bottom.
    FGLOrthoPlane->SetWidth(std::max(l, 1e-6));
    FGLOrthoPlane->SetHeight(std::max((o.Top() - o.Bottom()) * vs, 1e-6));
    FGLOrthoBox->ClearNodes();
    // The box nodes run along the segment (X), up (Y) and across it (Z); the
    // node's frame has X = up x direction.
    const std::vector<TCoordXYZ> nodes = o.BoxLineNodes(vs);
    const osg::Vec3d dir = FGLOrtho->Direction();
    const osg::Vec3d right = osg::Vec3d(0, 1, 0) ^ dir;
    for (const TCoordXYZ &n : nodes) {
        // First the node is turned into scene axes, then projected on the parent's own axes. For
        // an eastward segment, dir is (0, 0, -1) and right is (-1, 0, 0), so node (10, 5, 2)
        // becomes v = (10, 5, -2) and is stored as (-10, 5, 2). The parent's frame turns it back
        // to the wanted place.
        const osg::Vec3d v = osg::Vec3d(ux, 0, -uy) * n.X + osg::Vec3d(0, n.Y, 0) + osg::Vec3d(-uy, 0, -ux) * n.Z;
        FGLOrthoBox->AddNode(v * right, v.y(), v * dir);
    }
}

namespace {
// Gives null for no window as well as for a window without this interface, so callers need one
// test.
IekKvProfileWindow *WindowOf(QObject *AWindow)
{
    return dynamic_cast<IekKvProfileWindow *>(AWindow);
}
} // namespace

QString TekKvFenceProfile::ProfileWindowKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvFenceProfile"), QStringLiteral("Window"));
}

bool TekKvFenceProfile::HasProfileWindowFactory()
{
    return KvObjectEditors().Has(ProfileWindowKey());
}

// Creates the window on first use and otherwise brings the existing one forward. When no factory
// is registered, FProfileWindow stays null, and that is how SetProfileWindowVisible learns that
// nothing was opened.
void TekKvFenceProfile::ShowProfileWindow()
{
    if (!FProfileWindow)
        FProfileWindow = KvObjectEditors().Create(ProfileWindowKey(), this);
    if (!FProfileWindow)
        return;
    FormHost()->Show(FProfileWindow);
    FormHost()->BringToFront(FProfileWindow);
}

void TekKvFenceProfile::CloseProfileWindow()
{
    if (QObject *w = FProfileWindow.data()) {
        // Cleared before closing: if closing leads to ProfileWindowBeforeClose, it finds no window
        // and doesn't add this one to the closed list, from which the destructor would delete it
        // as well.
        FProfileWindow = nullptr;
        FormHost()->Close(w);
        delete w;
    }
}

bool TekKvFenceProfile::GetProfileWindowVisible() const
{
    return FProfileWindow && FormHost()->IsVisible(FProfileWindow);
}

void TekKvFenceProfile::RefreshProfileWindow()
{
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->RefreshProfileWindow();
}

void TekKvFenceProfile::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvFence::ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileObjectNameChanged(AKvObject, AOldName, ANewName);
}

void TekKvFenceProfile::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvFence::ObjectChanged(AKvObject);
    IekKvProfileWindow *w = WindowOf(FProfileWindow);
    if (!w)
        return;
    // The window hears about changes of any object, since its chart may show it. The extent and
    // the fixed scale below are tied to this profile's own changes.
    w->ProfileObjectChanged(AKvObject);
    if (AKvObject != this)
        return;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // When the chart can't give a range, the former full extent is kept and not overwritten with
    // zeros.
    if (w->MainChartAxisRange(minX, maxX, minY, maxY))
        FExtentFull = TqmExtent(minX, maxX, minY, maxY);
    UpdateFixedScale();
}

void TekKvFenceProfile::ObjectDeleting(TekKvObject *AKvObject)
{
    TekKvFence::ObjectDeleting(AKvObject);
    if (AKvObject == this) {
        // When the profile itself is going, the window is closed and not notified, because it
        // would otherwise refer to an object that is being destroyed.
        CloseProfileWindow();
        return;
    }
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileObjectDeleting(AKvObject);
}

void TekKvFenceProfile::ObjectVisibleChanged(TekKvObject *AKvObject)
{
    TekKvFence::ObjectVisibleChanged(AKvObject);
    // A backdrop render hides objects and shows them again. The rendering flag keeps those changes
    // from starting another render from inside the first.
    if (FProfileWindow && !ProfileBitmapRendering())
        UpdateBitmapWin();
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileObjectVisibleChanged(AKvObject);
}

QUuid TekKvFenceProfile::GetBufferLink(TekKvObject *AObject) const
{
    if (!AObject)
        return {};
    // An attribute group links the objects made from it by its own Uid.
    if (AObject->ClassName() == QLatin1String("TekKvAttributeGroup"))
        return AObject->Uid();
    // An attribute well or well model takes the Uid of its parent. Below an attribute group this
    // equals the link the group returns for itself, so the buffers of the group and its objects
    // carry the same id. Other objects, and those whose parent isn't a scene object, get an empty
    // id.
    bool attributeWell = false;
    if (auto *wells = dynamic_cast<TekKvWells *>(AObject))
        attributeWell = wells->IsAttributeWell();
    else if (auto *models = dynamic_cast<TekKvODVModels *>(AObject))
        attributeWell = models->IsAttributeWell();
    if (!attributeWell)
        return {};
    const auto *parent = dynamic_cast<const TekKvObject *>(AObject->Parent());
    return parent ? parent->Uid() : QUuid();
}

// The fallback of 200 applies both when there is no registry and when the registry has no stored
// value.
double TekKvFenceProfile::GetDefaultBuffer() const
{
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"), 200.0) : 200.0;
}

// Matches the buffer list to the blankable objects now in the scene: distances of known objects
// are kept, new objects get the default and items without an object are dropped. Finally MaxBuffer
// is derived anew.
void TekKvFenceProfile::UpdateBufferInfos()
{
    const double def = GetDefaultBuffer();
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    const int oldCount = FBufferInfos.Count();
    // Marks cover just the items present at the start. With three old items, of which 0 and 2 are
    // matched, and one new object, the new item lands at index 3 and the cleanup deletes index 1.
    std::vector<char> seen(std::size_t(oldCount), 0);
    for (TekKvObject *o : objects) {
        if (!o->Blankable())
            continue;
        TekKvBufferInfo *info = nullptr;
        int index = -1;
        FBufferInfos.GetBufferInfo(o, info, index);
        // An index at or past oldCount belongs to an item added in this same run for an object of
        // equal class and name; it has no mark and the cleanup loop doesn't reach it.
        if (info && index < oldCount)
            seen[std::size_t(index)] = 1;
        else if (!info)
            FBufferInfos.AddNew(o->ClassName(), o->DisplayName(), def, GetBufferLink(o));
    }
    // Walks backwards, so a deletion doesn't shift the items still to be checked and the marks
    // stay in step with the indexes.
    for (int i = oldCount - 1; i >= 0; --i)
        if (!seen[std::size_t(i)])
            FBufferInfos.Delete(i);
    FSettings.MaxBuffer = FBufferInfos.GetMaxBuffer();
    FMaxBufferUpdated = true;
}

void TekKvFenceProfile::UpdateCrossings(bool AMain, bool AOrtho)
{
    std::vector<TekKvFence *> fences = TekKalvoraManager::GetKvObjectsOf<TekKvFence>();
    // The orthogonal segment cuts this profile by construction, and the profile's own segments
    // meet at its nodes, so the profile must not count as a crossing fence.
    std::erase(fences, this);
    if (AMain)
        GetFenceCrossings(*this, fences, FCrossingsMain);
    if (AOrtho) {
        GetSegmentCrossings({&FOrthoSegment}, this, fences, FCrossingsOrtho);
    }
}

void TekKvFenceProfile::SetOrthoPos(double Value)
{
    const double length = GetLengthFence();
    if (Value < 0)
        Value = 0.1;
    else if (Value > length)
        Value = length - 0.1;
    // Stored even while the orthogonal profile is hidden, so SetOrthoVisible can later build it at
    // the right place from this value.
    FOrthoPos = Value;
    if (!FSettings.OrthoVisible)
        return;
    // A profile without segments has no place for the orthogonal one, which then keeps its last
    // geometry.
    const TekKvFenceSegment *s = GetFenceSegmentAt(FOrthoPos);
    if (!s)
        return;
    double px = 0, py = 0;
    s->GetPositionAt(FOrthoPos, px, py);
    const double theta = s->CompasAngleRad() + std::numbers::pi / 2;
    const double ux = std::cos(theta), uy = std::sin(theta);
    const double b = FSettings.MaxBuffer;
    FOrthoSegment.SetElevation(FBottom, FTop);
    // The segment extends MaxBuffer to both sides of the position, so a largest buffer of 200
    // gives a length of 400 centred on the profile. An outdated MaxBuffer would give a wrong
    // length.
    FOrthoSegment.SetBeginEnd(px + b * ux, py + b * uy, px - b * ux, py - b * uy);
    FOrthoSegment.UpdateProperties(0);
    UpdateGLOrtho();
    if (FProfileWindow)
        RefreshProfileWindow();
}

void TekKvFenceProfile::SetOrthoVisible(bool Value)
{
    // Set before SetOrthoPos runs, because that method stops early while this flag is off.
    FSettings.OrthoVisible = Value;
    if (!Value) {
        FGLOrtho->SetVisible(false);
        return;
    }
    // The 3D plane accompanies the window: without one it stays hidden, and
    // SetProfileWindowVisible shows it when the window opens.
    if (FProfileWindow)
        FGLOrtho->SetVisible(true);
    // Positions given while it was hidden were just stored, so the geometry has to be made now.
    SetOrthoPos(FOrthoPos);
}

// Opens or closes the window together with what depends on it: the 3D plane, the backdrop pictures
// and the check box in the editor. The check box is updated on all three ways out, so it shows
// what happened and not what was asked for.
void TekKvFenceProfile::SetProfileWindowVisible(bool Value)
{
    if (!Value) {
        CloseProfileWindow();
        FGLOrtho->SetVisible(false);
        ClearBitmapWin();
        ClearBitmapWinZoom();
        SetBitmapWinZoomed(false);
        UpdateEditorWinVisible();
        return;
    }
    UpdateBitmapWinZoom();
    FSettingVisible = true;
    // A null pointer here means that a new window is about to be made. Both crossing lists are
    // filled beforehand, so the window finds them ready.
    if (!FProfileWindow)
        UpdateCrossings(true, true);
    ShowProfileWindow();
    // No window could be made. The flag raised above must be lowered again, or the profile would
    // stay in its opening state.
    if (!FProfileWindow) {
        FSettingVisible = false;
        UpdateEditorWinVisible();
        return;
    }
    if (FSettings.OrthoVisible)
        FGLOrtho->SetVisible(true);
    UpdateChartSettings();
    // Goes before the backdrop, because it brings MaxBuffer up to date, and the distance and depth
    // of the backdrop camera depend on it.
    UpdateOrtho();
    UpdateBitmapWin();
    FSettingVisible = false;
    RefreshProfileWindow();
    UpdateFixedScale();
    UpdateEditorWinVisible();
}

int TekKvFenceProfile::GetDigiCoordsFenceCount() const
{
    const IekKvProfileWindow *w = WindowOf(FProfileWindow);
    if (!w)
        return 0;
    // The two counts aren't added: the first has priority and the second is used when it is zero.
    // Counts of 4 and 3 give 4, counts of 0 and 3 give 3.
    const int main = w->DigitizedPointCount(false);
    return main > 0 ? main : w->DigitizedPointCount(true);
}

void TekKvFenceProfile::UpdateEditorWinVisible()
{
    QObject *editor = Editor();
    if (!editor)
        return;
    // The control is found by its object name and set through Qt's property system, so no widget
    // type is needed here. Renaming it in the editor would end the update without an error.
    if (QObject *box = editor->findChild<QObject *>(QStringLiteral("cbWinVisible")))
        box->setProperty("checked", FProfileWindow && !FWindowClosing);
}

void TekKvFenceProfile::SetChartGridBottom(bool Value)
{
    if (Value == FSettings.ChartGridBottom)
        return;
    FSettings.ChartGridBottom = Value;
    UpdateChartSettings();
}

void TekKvFenceProfile::SetChartGridLeft(bool Value)
{
    if (Value == FSettings.ChartGridLeft)
        return;
    FSettings.ChartGridLeft = Value;
    UpdateChartSettings();
}

void TekKvFenceProfile::UpdateChartSettings()
{
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileChartSettingsChanged();
}

void TekKvFenceProfile::SetWinScaleFixed(bool Value)
{
    FSettings.WinScaleFixed = Value;
    UpdateFixedScale();
}

void TekKvFenceProfile::UpdateFixedScale()
{
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileFixedScaleChanged();
}

void TekKvFenceProfile::ProfileWindowBeforeClose()
{
    ClearBitmapWin();
    ClearBitmapWinZoom();
    FGLOrtho->SetVisible(false);
    // FProfileWindow still points to the window at this stage. The flag lets
    // UpdateEditorWinVisible show it as closed all the same.
    FWindowClosing = true;
    UpdateEditorWinVisible();
    FWindowClosing = false;
    SetBitmapWinZoomed(false);
    // The closed window deletes itself at the next turn of the event loop;
    // showing the profile again before that makes a new one instead of
    // showing the doomed one.
    std::erase_if(FClosedWindows, [](const QPointer<QObject> &AWindow) { return AWindow.isNull(); });
    if (FProfileWindow)
        FClosedWindows.push_back(FProfileWindow);
    FProfileWindow = nullptr;
}

bool TekKvFenceProfile::RefreshData()
{
    const bool ok = TekKvFence::RefreshData();
    // Pictures and orthogonal position are renewed just after a successful refresh with an open
    // window and the graphic dataset in use. The orthogonal segment then returns to the start of
    // the profile.
    if (ok && FProfileWindow && FDSGraphicInUse) {
        UpdateBitmapWin();
        UpdateBitmapWinZoom();
        SetOrthoPos(0);
    }
    return ok;
}

void TekKvFenceProfile::TreeNodeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TekKvFence::TreeNodeMouseDown(Button, Shift, X, Y);
    if (Button == Qt::LeftButton && !Shift.contains(TShiftStateItem::ssCtrl) && FProfileWindow)
        FormHost()->BringToFront(FProfileWindow);
}

void TekKvFenceProfile::UpdateOrtho()
{
    if (!FProfileWindow)
        return;
    // Must precede SetOrthoPos, which takes MaxBuffer as half the length of the orthogonal
    // segment.
    UpdateBufferInfos();
    SetOrthoPos(FOrthoPos);
    // SetOrthoPos returns before this step while the orthogonal profile is hidden, so the segment
    // and the window are updated here for that case too.
    FOrthoSegment.UpdateProperties(0);
    RefreshProfileWindow();
}

// Extent and size are cleared for true as well as for false, so a caller that turns zooming on has
// to supply the extent afterwards.
void TekKvFenceProfile::SetBitmapWinZoomed(bool Value)
{
    FBitmapWinZoomed = Value;
    FBitmapWinZoomMinX = FBitmapWinZoomMaxX = FBitmapWinZoomMinY = FBitmapWinZoomMaxY = 0;
    FBitmapWinWidth = FBitmapWinHeight = 0;
}

void TekKvFenceProfile::UpdateBitmapWinZoom(double AMinX, double AMaxX, double AMinY, double AMaxY, int ABitWidth,
                                            int ABitHeight)
{
    StoreBitmapWinZoomExtent(AMinX, AMaxX, AMinY, AMaxY, ABitWidth, ABitHeight);
    ClearBitmapWinZoom();
}

// Passes the stored extent back unchanged. The effect is that the old zoom picture is dropped
// while the zoomed area stays the same.
void TekKvFenceProfile::UpdateBitmapWinZoom()
{
    UpdateBitmapWinZoom(FBitmapWinZoomMinX, FBitmapWinZoomMaxX, FBitmapWinZoomMinY, FBitmapWinZoomMaxY, FBitmapWinWidth,
                        FBitmapWinHeight);
}

void TekKvFenceProfile::FenceMouseDblClick(TGLBaseSceneObject *Sender)
{
    // A double click brings no key state of its own, so the one kept from the mouse press is used.
    if (FMouseDownShift.contains(TShiftStateItem::ssCtrl)) {
        // Ctrl with the double click opens the profile window instead.
        SetProfileWindowVisible(true);
        return;
    }
    TekKvFence::FenceMouseDblClick(Sender);
}

void TekKvFenceProfile::HandleMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                      int Y)
{
    // Copied before the base class handles the release, as that may change the flag.
    const bool moved = FHasMoved;
    TekKvFence::HandleMouseUp(Sender, Button, Shift, X, Y);
    // Moved nodes can change the length and the direction of the profile, so the position is
    // limited again and the cross segment rebuilt.
    if (moved)
        SetOrthoPos(FOrthoPos);
    if (FProfileWindow)
        UpdateBitmapWin();
}

void TekKvFenceProfile::UpdateVerticalScale()
{
    TekKvFence::UpdateVerticalScale();
    // UpdateOrtho does nothing without a window, so the 3D plane needs its own call to follow the
    // new scale.
    UpdateGLOrtho();
    UpdateOrtho();
}

void TekKvFenceProfile::SetEnabled(bool Value)
{
    if (Value == Enabled())
        return;
    TekKvFence::SetEnabled(Value);
    if (!FProfileWindow)
        return;
    // A disabled profile drops its pictures but keeps its window; enabling it makes them again.
    if (!Value) {
        ClearBitmapWin();
        ClearBitmapWinZoom();
    } else {
        UpdateBitmapWin();
        UpdateBitmapWinZoom();
    }
}

// ---------------------------------------------------------------- backdrop

namespace {

// Restores what a backdrop render changed, however the render ends.
class TBackdropRenderScope
{
public:
    // Remembers the visibility of the wall and of the objects, then raises the rendering flag. The
    // objects are held by plain pointers and not owned, so they must outlive the scope.
    TBackdropRenderScope(TekGLFreeform *AWall, std::vector<TekKvObject *> AObjects)
        : FWall(AWall), FWallVisible(AWall->Visible()), FObjects(std::move(AObjects))
    {
        FVisible.reserve(FObjects.size());
        for (TekKvObject *o : FObjects)
            FVisible.push_back(o->Visible());
        // The former value is kept instead of assuming false, so a render inside another one
        // doesn't end the outer one's state.
        FOldRendering = ProfileBitmapRendering();
        SetProfileBitmapRendering(true);
    }
    ~TBackdropRenderScope()
    {
        for (std::size_t i = 0; i < FObjects.size(); ++i) {
            const QString c = FObjects[i]->ClassName();
            // Maps are left as they stand at the end of the render and aren't switched back.
            if (c == QLatin1String("TekKvMap") || c == QLatin1String("TekKvRootMap"))
                continue;
            // Setting just what differs avoids needless change messages and redraws.
            if (FObjects[i]->Visible() != bool(FVisible[i]))
                FObjects[i]->SetVisible(FVisible[i]);
        }
        FWall->SetVisible(FWallVisible);
        // Lowered last, so that the visibility changes made above still count as part of the
        // render and ObjectVisibleChanged doesn't start a new one.
        SetProfileBitmapRendering(FOldRendering);
    }
    // A copy would restore the same state a second time, at a later moment when it may no longer
    // be right.
    TBackdropRenderScope(const TBackdropRenderScope &) = delete;
    TBackdropRenderScope &operator=(const TBackdropRenderScope &) = delete;
    const std::vector<TekKvObject *> &Objects() const { return FObjects; }

private:
    TekGLFreeform *FWall;
    bool FWallVisible;
    std::vector<TekKvObject *> FObjects;
    std::vector<char> FVisible;
    bool FOldRendering = false;
};

// White pixels of a snapshot become transparent, so that what lies behind
// in the backdrop shows through where nothing was drawn.
QImage WhiteTransparent(const QImage &AImage)
{
    // The conversion guarantees 32 bits per pixel, which the access through QRgb below relies on.
    // Alpha is ignored in the test and just pure white matches: 0xFFFFFFFF becomes 0, while
    // 0xFFFEFFFF stays opaque.
    QImage r = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < r.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(r.scanLine(y));
        for (int x = 0; x < r.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = 0;
    }
    return r;
}

} // namespace

// Builds FBitmapWin in up to two layers: the wall texture, then a snapshot of the scene objects
// for each segment, drawn over it. Without segments the old picture stays; a profile without
// length or height ends up with none.
void TekKvFenceProfile::UpdateBitmapWinCamera()
{
    if (FSegments.empty())
        return;
    FBitmapWin = QImage();
    const TekKalvoraSettings *ps = ProjectSettings();
    const double vs = ps && ps->VerticalScale() != 0 ? ps->VerticalScale() : 1.0;
    const double fe = ps ? ps->FalseEasting() : 0.0, fn = ps ? ps->FalseNorthing() : 0.0;
    const double l = GetLengthFence();
    const double h = (FTop - FBottom) * vs;
    // A profile without length or height has nothing to show.
    if (!(l > 0) || !(h > 0))
        return;
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    // From here on, each way out puts the visibility back, exceptions included, so the loop below
    // may hide objects freely.
    TBackdropRenderScope scope(FGLFreeform, objects);
    bool anything = false;
    for (TekKvObject *o : scope.Objects()) {
        const QString c = o->ClassName();
        auto *role = dynamic_cast<IekKvProfileBackdropObject *>(o);
        // Objects with a backdrop role stay, as do maps, lights and roots. The others are hidden
        // unless their image index is 0.
        const bool kept = role || c == QLatin1String("TekKvMap") || c == QLatin1String("TekKvLightSource")
                          || c == QLatin1String("TekKvRootObject") || c == QLatin1String("TekKvRootMap");
        if (!kept && o->ImageIndex() != 0 && o->Visible())
            o->SetVisible(false);
        if (role && !role->ShownOnProfileBackdrop() && o->Visible())
            o->SetVisible(false);
        // Asked after the hiding above, so it counts just objects that will really appear. If none
        // is left, the costly off-screen render is skipped.
        if (role && o->GetOnline() && o->Enabled() && o->Visible())
            anything = true;
    }

    // The wall texture, placed where the chart shows it.
    IekKvProfileWindow *window = dynamic_cast<IekKvProfileWindow *>(FProfileWindow.data());
    // Loading is tried unless the graphic is in use without a dataset name. The extent test stands
    // before the load, so a wall outside the scene extent costs no reading.
    if ((!FGraphicDatasetName.isEmpty() || !FDSGraphicInUse) && GetInterceptsSceneExtent()
        && LoadFenceBitmapFromDataset()) {
        const QImage t = FenceBitmap();
        if (t.width() > 0 && t.height() > 0 && window) {
            // Left and right both 0 means that no placement has been set; the texture then covers
            // the whole wall, from 0 to the profile length and from top to bottom.
            if (FSettings.BitmapLeft == 0 && FSettings.BitmapRigth == 0) {
                FSettings.BitmapLeft = 0;
                FSettings.BitmapRigth = l;
                FSettings.BitmapTop = FTop;
                FSettings.BitmapBottom = FBottom;
            }
            double x0 = 0, x1 = 0, xl = 0, xr = 0, yt = 0, yb = 0, ybt = 0, ybb = 0, dummy = 0;
            // The chart converts two corners of the wall and two of the texture into pixels. If
            // one of them fails, there is no usable layout and the texture isn't placed.
            const bool ok = window->MainChartPixel(0, FTop, x0, yt) && window->MainChartPixel(l, FBottom, x1, yb)
                            && window->MainChartPixel(FSettings.BitmapLeft, FSettings.BitmapTop, xl, ybt)
                            && window->MainChartPixel(FSettings.BitmapRigth, FSettings.BitmapBottom, xr, ybb);
            (void)dummy;
            const int w = int(x1 - x0), v = int(yb - yt);
            // Before the chart has its layout there is nothing to place by.
            if (ok && w != 0 && v != 0) {
                const int tw = t.width(), th = t.height();
                QImage bitmap(tw, th, QImage::Format_ARGB32);
                bitmap.fill(Qt::white);
                // Carries the placement on the chart over to the picture. With the wall at pixels
                // 100 to 500, the texture at 200 to 400 and 800 columns, left is 100/400*800 = 200
                // and right is 800 - 100/400*800 = 600. Top and bottom work alike.
                const int left = int((xl - x0) / w * tw);
                const int right = tw - int((w - (xr - x0)) / w * tw);
                const int top = int((ybt - yt) / v * th);
                const int bottom = th - int((v - (ybb - yt)) / v * th);
                {
                    // The inner block ends the painter before the picture is handed on.
                    QPainter p(&bitmap);
                    p.drawImage(QRect(left, top, right - left, bottom - top), t);
                }
                FBitmapWin = bitmap;
                // The wall shows the texture where the chart shows it.
                SetFenceBitmap(&FBitmapWin);
            }
        }
    }

    // The scene objects on the wall, one segment at a time.
    if (anything && FSettings.MaxBuffer > 0 && TGLMemoryViewer::Available()) {
        // The wall lies in the middle of the viewed depth and would cover the objects behind it.
        // The scope shows it again afterwards.
        FGLFreeform->SetVisible(false);
        // Aims at 3 pixels per unit of length with at most 1024 for the whole profile. A length of
        // 200 gives f = 1 and 600 pixels; a length of 1000 gives f = 1024/3000 and 1024 pixels.
        const double f = 3 * l > 1024 ? 1024 / (3 * l) : 1.0;
        if (FBitmapWin.isNull()) {
            const int bw = std::max(1, int(RoundHalfEven(3 * l * f)));
            // Keeps the proportions of the scaled wall: 1024 pixels for a length of 1000 and a
            // height of 100 give 102 rows. The lower limit of 1 avoids an empty image for a very
            // flat wall.
            const int bh = std::max(1, int(RoundHalfEven(bw * h / l)));
            FBitmapWin = QImage(bw, bh, QImage::Format_ARGB32);
            FBitmapWin.fill(Qt::white);
        }
        TGLCamera camera;
        TekKalvora *scene = TekKalvoraManager::Scene();
        TGLBaseSceneObject *tempRoot = scene ? static_cast<TGLBaseSceneObject *>(scene->RootTemp()) : this;
        tempRoot->AddChild(&camera);
        // The camera lives on the stack but is a child of the scene. This guard is declared after
        // it and so runs before it is destroyed, which keeps the scene from holding a dead child.
        struct TRemove
        {
            TGLBaseSceneObject *Root;
            TGLCamera *Camera;
            ~TRemove() { Root->Remove(Camera); }
        } remove{tempRoot, &camera};
        camera.SetCameraStyle(TGLCameraStyle::csOrthogonal);
        camera.SetNearPlaneBias(-1);
        // The eye stands MaxBuffer in front of the wall, so twice that depth reaches equally far
        // behind it. With 200, the view covers 200 on either side of the wall.
        camera.SetDepthOfView(2 * FSettings.MaxBuffer);
        TGLMemoryViewer viewer;
        viewer.BackgroundColor = clWhite;
        viewer.FaceCulling = false;
        viewer.Samples = 2;
        viewer.SetCamera(&camera);
        QPainter painter(&FBitmapWin);
        int x = 0;
        for (const auto &sg : FSegments) {
            const double ls = sg->LengthSegment();
            // Each segment gets its share of the picture's width: 250 of a total length of 1000
            // takes 256 of 1024 columns. Segments rounded to no column are skipped without moving
            // x.
            const int sw = int(RoundHalfEven(ls * FBitmapWin.width() / l));
            if (!(ls > 0) || sw <= 0)
                continue;
            // Look at the segment from its right-hand side, so that its begin
            // is at the left of the picture; the eye stands MaxBuffer off the wall.
            const double ux = (sg->EndX() - sg->BeginX()) / ls, uy = (sg->EndY() - sg->BeginY()) / ls;
            // For an eastward segment this is (0, 0, -1), and since Z falls as northing grows, the
            // camera looks north from the south side, with the begin in the west at the left.
            const osg::Vec3d dir(-uy, 0, -ux);
            const osg::Vec3d mid((sg->BeginX() + sg->EndX()) / 2 - fe, (FBottom + FTop) / 2 * vs,
                                 fn - (sg->BeginY() + sg->EndY()) / 2);
            const osg::Vec3d eye = mid - dir * FSettings.MaxBuffer;
            camera.SetAbsolutePosition(eye);
            camera.SetUp(osg::Vec3d(0, 1, 0));
            camera.SetDirection(dir);
            camera.SetFocalLength(100 / std::max(ls, h));
            // The snapshot has the proportions of its segment. When the texture has set the
            // picture's size, it can differ from the strip, and drawing stretches it to fit.
            const int vw = std::max(1, int(RoundHalfEven(3 * f * ls)));
            const int vh = std::max(1, int(RoundHalfEven(vw * h / ls)));
            viewer.SetSize(vw, vh);
            if (viewer.Render())
                painter.drawImage(QRect(x, 0, sw, FBitmapWin.height()), WhiteTransparent(viewer.Snapshot()));
            // Moves on even when the render failed, so that later segments keep their place in the
            // picture.
            x += sw;
        }
    }
    if (window)
        window->RepaintMainChart();
}

void TekKvFenceProfile::SetOrthoBuffer(double Value)
{
    FOrthoBuffer = Value;
    FOrthoSegment.SetBoxBuffer(Value);
}

// Tests a point against the line through the first two nodes, moved sideways by AOffset. More than
// two nodes bring up the message, but the first two are still used; fewer give false.
bool TekKvFenceProfile::GetIsPointOnLeftSide(double AEasting, double ANorthing, double AOffset, bool AInvert)
{
    if (FFenceNodes.Count() != 2)
        AskUser(QStringLiteral("Function is not usable for this profile"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
    // Without a line there is no side.
    if (FFenceNodes.Count() < 2)
        return false;
    const double ae = FFenceNodes[0]->Easting(), an = FFenceNodes[0]->Northing();
    const double be = FFenceNodes[1]->Easting(), bn = FFenceNodes[1]->Northing();
    const double d = std::hypot(be - ae, bn - an);
    double ne = 0, nn = 0;
    if (d > 0) {
        // The unit vector square to the line, turned a quarter counterclockwise. For nodes (0, 0)
        // and (10, 0) it is (0, 1), so an offset of 2 moves the line to northing 2. Coinciding
        // nodes leave it at zero and avoid a division by zero.
        ne = -(bn - an) / d;
        nn = (be - ae) / d;
    }
    const double a2e = ae + AOffset * ne, a2n = an + AOffset * nn;
    const double b2e = be + AOffset * ne, b2n = bn + AOffset * nn;
    // The sign of this cross product tells the side. On the line of the example above, point (5,
    // 1) gives 10*(1-2) = -10 and so true, or false when inverted. A point exactly on the line
    // gives 0 and belongs to the inverted result.
    const double c = (b2e - a2e) * (ANorthing - a2n) - (b2n - a2n) * (AEasting - a2e);
    return AInvert ? !(c < 0) : c < 0;
}

// Applies this profile's blanking to the blankable objects, or takes it away. An unchanged value
// returns early, except while FHiddenActive is set, when the work is done regardless.
void TekKvFenceProfile::SetBlankingActive(bool Value)
{
    if (Value == FBlankingActive && !FHiddenActive)
        return;
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    std::vector<TekKvObject *> blankable;
    int activeFences = 0;
    for (TekKvObject *o : objects) {
        // Fences are counted and kept out of the blankable list, even if they report themselves as
        // blankable.
        if (auto *f = dynamic_cast<IekKvFence *>(o)) {
            if (f->BlankingActive())
                ++activeFences;
        } else if (o->Blankable()) {
            blankable.push_back(o);
        }
    }
    // This profile is the last active fence, so no other blanking has to be preserved and the
    // objects are reset as a whole. If others are active, the branch below takes back just this
    // profile's part.
    if (!Value && activeFences == 1 && FBlankingActive) {
        for (TekKvObject *o : blankable)
            o->BlankUnBlank();
    } else {
        const TekKalvoraSettings *s = ProjectSettings();
        const bool inversed = s && s->BlankingInversed();
        // True when Value and inversion differ: switching on normally gives true and switching on
        // inversed gives false, while switching off gives the opposite in both cases.
        const bool setVisible = Value ? !inversed : inversed;
        const double def = GetDefaultBuffer();
        for (TekKvObject *o : blankable) {
            TekKvBufferInfo *info = nullptr;
            int index = -1;
            FBufferInfos.GetBufferInfo(o, info, index);
            // An object that joined the scene after the last UpdateBufferInfos has no item yet; it
            // gets one with the default distance and without a link.
            if (!info)
                info = FBufferInfos.AddNew(o->ClassName(), o->DisplayName(), def, QUuid());
            // An object without blanking gets this plain call first, and just when switching on.
            // One that another fence has already blanked skips it, so the earlier result isn't
            // overwritten.
            if (Value && !o->ObjectBlanked())
                o->Blank();
            o->Blank(BlankerObject(), &FFenceNodes, setVisible, info->Buffer(), FSettings.RoundedBuffers);
        }
    }
    // While FHiddenActive is set, the remembered state is left alone, so it can be applied again
    // later.
    if (!FHiddenActive)
        FBlankingActive = Value;
}

void TekKvFenceProfile::AddNode()
{
    TekKvFence::AddNode();
    if (FProfileWindow)
        UpdateBitmapWin();
    // The new node changes the length and perhaps the segment at the stored position. The base
    // class has to have the node before the backdrop and this step use it.
    SetOrthoPos(FOrthoPos);
}

void TekKvFenceProfile::InsertNode(int ANodeIndex)
{
    TekKvFence::InsertNode(ANodeIndex);
    if (FProfileWindow)
        UpdateBitmapWin();
    SetOrthoPos(FOrthoPos);
}

void TekKvFenceProfile::DeleteNode(int ANodeIndex)
{
    TekKvFence::DeleteNode(ANodeIndex);
    if (FProfileWindow)
        UpdateBitmapWin();
    // A shorter profile can leave the stored position past its end: at 450, with the length cut
    // from 500 to 300, it moves to 299.9.
    SetOrthoPos(FOrthoPos);
}

void TekKvFenceProfile::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    SaveCacheBufferInfos(); // before the cache list is written
    FAnnotations->SaveCache(*CacheManager());
    TekKvFence::SaveXML(XMLDocument, ObjectNode);
    WriteKeys(ObjectNode, FSettings, kWindowKeys);
    WriteKeys(ObjectNode, FSettings, kChartKeys);
    FAnnotations->SaveXML(XMLDocument, ObjectNode);
}

void TekKvFenceProfile::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvFence::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    ReadKeys(ObjectNode, FSettings, kWindowKeys, sep);
    if (!ObjectNode.firstChildElement(QStringLiteral("BlankInfos")).isNull())
        FBufferInfos.LoadXML(ObjectNode, sep);
    // The base class has read top and bottom by now. They serve as defaults for the texture
    // placement, so they must be set before the chart keys are read, which replace them if
    // present.
    FSettings.BitmapTop = FTop;
    FSettings.BitmapBottom = FBottom;
    ReadKeys(ObjectNode, FSettings, kChartKeys, sep);
    // The loaded buffers may have another maximum, so the next use by a mesh layer has to derive
    // it again.
    FMaxBufferUpdated = false;
    // Loading adds to the annotations, so old ones are removed first; otherwise a second load
    // would leave both sets.
    FAnnotations->Clear();
    FAnnotations->LoadXML(XMLDocument, ObjectNode, sep);
}

void TekKvFenceProfile::SaveCache()
{
    TekKvFence::SaveCache();
    SaveCacheBufferInfos();
    FAnnotations->SaveCache(*CacheManager());
}

void TekKvFenceProfile::SaveCacheBufferInfos()
{
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(kBufferFile), true);
    // Up to three attempts with pauses of 2 and 5 seconds between them, for a file that is blocked
    // for a short time. Each attempt opens a new stream and writes from the start.
    Retry(3, {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)}, [this, cf] {
        try {
            cf->StreamCreate();
            cf->WriteHeader();
            FBufferInfos.SaveStream(cf);
            cf->StreamFree();
        } catch (...) {
            // The incomplete stream is thrown away, and the exception is passed on because Retry
            // needs it to know that the attempt failed.
            cf->StreamDiscard();
            throw;
        }
    });
}

void TekKvFenceProfile::LoadCache()
{
    TekKvFence::LoadCache();
    FAnnotations->LoadCache(*CacheManager());
    // Caches of this version are not read for buffers. The cache is written anew from what is in
    // memory, and the buffer list stays as the project XML left it.
    if (CacheManager()->VersionRead() < 1) {
        SaveCache();
        return;
    }
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(kBufferFile), false);
    // No file means no stored list; the present items are kept.
    if (!cf)
        return;
    try {
        cf->StreamOpen();
        cf->ReadHeader();
        FBufferInfos.LoadStream(cf);
        cf->StreamFree();
    } catch (...) {
        // Closes the file before the error goes on to the caller, so it doesn't stay open.
        cf->StreamFree();
        throw;
    }
}

// Completes buffer items that were loaded without a class name by looking for an object of the
// same display name. This has to wait until the project's objects exist. An item without a match
// keeps its empty class name.
void TekKvFenceProfile::AfterLoadProject()
{
    TekKvFence::AfterLoadProject();
    bool any = false;
    for (int i = 0; i < FBufferInfos.Count(); ++i) {
        TekKvBufferInfo *info = FBufferInfos.Items(i);
        if (!info->ClassNameStr().isEmpty())
            continue;
        any = true;
        const QString name = info->DisplayName();
        if (TekKvObject *o =
                TekKalvoraManager::FindKvObject(nullptr, [&name](TekKvObject *x) { return x->DisplayName() == name; }))
            *info = TekKvBufferInfo(o->ClassName(), info->DisplayName(), info->Buffer(), info->BufferLinkID());
    }
    // The items were replaced in place while the index still holds their old keys; without this
    // step a lookup by class and name would miss them.
    if (any)
        FBufferInfos.UpdateIndex();
}

// ---------------------------------------------------------------- creation

namespace {

// Makes a fence in its tree group, or directly below the root if there is no such group. The
// result is null when no scene root exists. The name is made unique among objects of type T, so a
// profile and a region may share one.
template <typename T> T *CreateFenceObject(const QString &AGroupName, const QString &ADisplayName)
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
    if (!root)
        return nullptr;
    TekKvObject *group = nullptr;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            group = m->GetKvObjectGroup(AGroupName, false);
    const QString name = TekKalvoraManager::GetUniqueObjectName(
        ADisplayName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; });
    TekKvObject *owner = group ? group : static_cast<TekKvObject *>(root);
    auto *fence = new T(owner);
    // The name is set quietly because the object isn't in the tree yet; FinishFenceObject
    // announces it when it is complete.
    fence->SetSilentDisplayName(name);
    if (group)
        group->Insert(0, fence);
    else
        root->AddChild(fence);
    return fence;
}

// Gives the new fence its geometry and announces it. Heights and nodes are in place before
// RefreshData builds from them, and the tree and the other objects are told last, when the fence
// is ready to be used.
void FinishFenceObject(TekKvFence *AFence, const TqmCoords &ACoords, bool AHandlesVisible, double ATop, double ABottom)
{
    TqmCoords nodes;
    for (int i = 0; i < ACoords.Count(); ++i)
        nodes.AddNew(ACoords[i]->Easting(), ACoords[i]->Northing(), ACoords[i]->Elevation());
    AFence->SetTop(ATop);
    AFence->SetBottom(ABottom);
    AFence->SetNodes(nodes);
    AFence->RefreshData();
    AFence->SetHandlesVisible(AHandlesVisible);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(AFence);
        }
}

} // namespace

TekKvFenceProfile *CreateProfile(const QString &ADisplayName, const TqmCoords &ACoords, bool AHandlesVisible,
                                 double ATop, double ABottom, double ATopPlotLeftTop, double ATopPlotLeftBottom,
                                 double ATopPlotRightTop, double ATopPlotRightBottom)
{
    auto *p = CreateFenceObject<TekKvFenceProfile>(QStringLiteral("Profiles"), ADisplayName);
    if (!p)
        return nullptr;
    // Set before FinishFenceObject, which announces the profile, so a listener already sees the
    // final axis ranges.
    p->Settings().TopPlotLeftTop = ATopPlotLeftTop;
    p->Settings().TopPlotLeftBottom = ATopPlotLeftBottom;
    p->Settings().TopPlotRightTop = ATopPlotRightTop;
    p->Settings().TopPlotRightBottom = ATopPlotRightBottom;
    FinishFenceObject(p, ACoords, AHandlesVisible, ATop, ABottom);
    return p;
}

TekKvFenceRegion *CreateRegion(const QString &ADisplayName, const TqmCoords &ACoords, bool AHandlesVisible, double ATop,
                               double ABottom)
{
    auto *r = CreateFenceObject<TekKvFenceRegion>(QStringLiteral("Regions"), ADisplayName);
    if (r)
        FinishFenceObject(r, ACoords, AHandlesVisible, ATop, ABottom);
    return r;
}

// ---------------------------------------------------------------- registration

void RegisterFenceKvObjectClasses()
{
    // The names are those used to create objects from text, so they must stay equal to the class
    // names. The factories receive the owner, and the object then belongs to it.
    RegisterKvObjectClass(QStringLiteral("TekKvFenceProfile"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFenceProfile(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvFenceRegion"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFenceRegion(o); });
    RegisterFenceProfileDataKvObjectClasses();
}
