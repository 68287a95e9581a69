/*
 * Builds the closing walls of a solid layer as meshes inside one freeform and keeps them in step
 * with the surfaces, fences and settings they depend on. The layer-part mesh belongs to no fence,
 * while every other wall mesh is tagged with its fence and a name. A full update replaces the
 * layer-part mesh, lets the fences redo theirs, then computes normals and refreshes the structure
 * once. Surfaces are stored by name and resolved to pointers, so loading needs AfterLoadProject
 * after LoadXML before walls can appear. Hiding the layer drops its meshes and showing it builds
 * them again.
 */
#include "kvFreeformLayer.h"

#include "kvFormatSettings.h"
#include "kvClassRegistry.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvFilerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMeshObject.h"
#include "kvSurface.h"
#include "kvWaitCursor.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmSymbols.h"
#include "qmXMLUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

// VisibilityChanged tests this flag before doing anything. A change made while it is set is not
// replayed when it is cleared, so whoever sets it has to update the layers itself.
bool LayerVisibilityUpdateBlocked = false;

namespace {

// Ties a layer part to its XML element name and to the state assumed when the element is absent.
struct TLayerPartKey
{
    const char *Key;
    TekLayerPart Part;
    bool Default;
};

// SaveXML and LoadXML both walk this table, so a changed key makes LoadXML miss the value in saved
// projects and use the default. The defaults equal the initial LayerParts in the header: four
// sides on, both blank parts off.
constexpr TLayerPartKey kLayerPartKeys[] = {
    {"lpEast", TekLayerPart::lpEast, true},          {"lpWest", TekLayerPart::lpWest, true},
    {"lpNorth", TekLayerPart::lpNorth, true},        {"lpSouth", TekLayerPart::lpSouth, true},
    {"lpBlankTop", TekLayerPart::lpBlankTop, false}, {"lpBlankBottom", TekLayerPart::lpBlankBottom, false},
};

} // namespace

TekKvFreeformLayer::TekKvFreeformLayer(TComponent *AOwner)
    : TekKvFreeform(AOwner),
      FAttributeColorScale(std::make_unique<TqmColorScale>()),
      FAttributeSymbols(std::make_unique<TqmSymbols>())
{
    FAttributeColorScale->InitPredefined(QStringLiteral("Terrain 0-175 (blue sea)"));
    // The callback captures this, so it must not be called after the layer is gone.
    FGLFreeform->OnMouseStatusText = [this](TGLBaseSceneObject *, double AEasting, double ANorthing, QString &AText) {
        AText = GetMouseStatusText(AEasting, ANorthing);
    };
    FObjectType = TekKvObjectType::otFreeFormLayer;
    FImageIndex = 25;
    FDisplayName = QStringLiteral("New Solid Layer");
    // The walls are scene coordinates: the freeform stands at the scene origin
    // with the scene's own axes.
    if (const TekKalvoraSettings *p = ProjectSettings()) {
        SetEasting(p->FalseEasting());
        SetNorthing(p->FalseNorthing());
    }
    SetElevation(0);
    FGLFreeform->SetDirection(osg::Vec3d(0, 0, 1));
    FGLFreeform->SetUp(osg::Vec3d(0, 1, 0));
    FGLFreeform->Material().SetBlendingMode(TBlendingMode::bmTransparency);
    // Needs the freeform made by the base class; without project settings the scale is 1.
    UpdateVerticalScale();
}

// Takes over the grid that GetDiffGrid allocates. The result is null when a surface or its grid is
// missing, or when the two do not overlap.
std::unique_ptr<TGrid> TekKvFreeformLayer::MapGrid()
{
    return std::unique_ptr<TGrid>(GetDiffGrid());
}

// The mode has to leave fcmAttribute, or GetGridColorFactory would go on colouring from the
// attribute grid and the new colour would not show. The colours are put into the meshes as they
// are built, hence the rebuild.
void TekKvFreeformLayer::SetAssociableColor(TColor AColor)
{
    SetColor(AColor);
    ColorMode = TekKvFreeformColorMode::fcmColor;
    UpdateMeshObjects();
}

// Defined here and not in the header because the unique_ptr members need the complete
// TqmColorScale and TqmSymbols types, which the header only declares.
TekKvFreeformLayer::~TekKvFreeformLayer() = default;

// ---------------------------------------------------------------- attribute colouring

void TekKvFreeformLayer::SetAttributeSurfaceName(const QString &AName)
{
    FAttributeSurfaceName = ContainsAttributeSurfaceName(AName) ? AName : QString();
}

void TekKvFreeformLayer::AddAttributeSurfaceName(const QString &AName)
{
    // LoadXML relies on this test: an attribute element without a SurfaceName reads as an empty
    // string and is dropped.
    if (!AName.isEmpty())
        kv::AddAttributeName(FAttributeSurfaceNames, AName);
}

bool TekKvFreeformLayer::ContainsAttributeSurfaceName(const QString &AName) const
{
    return kv::ContainsAttributeName(FAttributeSurfaceNames, AName);
}

void TekKvFreeformLayer::RemoveAttributeSurfaceName(const QString &AName)
{
    kv::RemoveAttributeName(FAttributeSurfaceNames, FAttributeSurfaceName, AName);
}

TekKvSurface *TekKvFreeformLayer::GetAttributeSurface() const
{
    if (FAttributeSurfaceName.isEmpty() || !ContainsAttributeSurfaceName(FAttributeSurfaceName))
        return nullptr;
    return GetSurface(FAttributeSurfaceName);
}

// Attribute mode falls back to the single colour when the active name is unlisted, its surface is
// not found, or its grid is missing or empty, so callers get a factory in every case. The factory
// is handed plain pointers to the grid and to the scale or symbols this layer owns; the callers
// here keep it for one build only.
std::unique_ptr<TqmGridColorFactory> TekKvFreeformLayer::GetGridColorFactory() const
{
    if (ColorMode == TekKvFreeformColorMode::fcmAttribute)
        if (TekKvSurface *a = GetAttributeSurface(); a && a->Grid() && !a->Grid()->Empty()) {
            if (AttributeMode == TekKvSurfaceAttributeMode::samSymbols)
                return std::make_unique<TqmGridColorFactorySymbols>(a->Grid(), FAttributeSymbols.get());
            return std::make_unique<TqmGridColorFactoryScale>(a->Grid(), FAttributeColorScale.get());
        }
    return std::make_unique<TqmGridColorFactorySingle>(nullptr, FColor);
}

QString TekKvFreeformLayer::GetMouseStatusText(double AEasting, double ANorthing) const
{
    if (ColorMode != TekKvFreeformColorMode::fcmAttribute || AttributeMode != TekKvSurfaceAttributeMode::samSymbols)
        return QString();
    const TekKvSurface *a = GetAttributeSurface();
    if (!a || !a->Grid() || a->Grid()->Empty())
        return QString();
    const double v = a->Grid()->GetValueAt(AEasting, ANorthing, false);
    // Blank and non-finite values must be gone before the rounding below, as lround has no defined
    // result for NaN or infinity.
    if (a->Grid()->IsBlankValue(v) || !std::isfinite(v))
        return QString();
    const TqmSymbolFieldTypes fields{TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText};
    // Symbols are looked up by whole number, with halves rounded away from zero: 2.4 looks up
    // symbol 2, 2.5 looks up 3 and -2.5 looks up -3. A value without a symbol gives an empty text.
    if (const TqmSymbol *s = FAttributeSymbols->GetSymbol(std::int32_t(std::lround(v))))
        return QStringLiteral(" ") + s->GetLegendText(fields);
    return QString();
}

TekKvSurface *TekKvFreeformLayer::GetSurface(const QString &AName)
{
    if (AName.isEmpty())
        return nullptr;
    // The predicate accepts surfaces only, so an object of another type with the same name is not
    // taken for one.
    return dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
}

// The name is kept even when no such surface exists; the pointer is then null. Nothing is rebuilt
// here, so the caller follows with an update once all properties are set.
void TekKvFreeformLayer::SetTopSurfaceName(const QString &AValue)
{
    FTopSurfaceName = AValue;
    FTopSurface = GetSurface(AValue);
}

void TekKvFreeformLayer::SetBotSurfaceName(const QString &AValue)
{
    FBotSurfaceName = AValue;
    FBotSurface = GetSurface(AValue);
}

// Leaves the colour factory null. Each builder creates one in a local unique_ptr and stores it in
// Factory before adding walls; the local has to outlive the input, which holds only the plain
// pointer.
TekLayerWallInput TekKvFreeformLayer::WallInput(TekMeshObject *AMesh) const
{
    return TekLayerWallInput{AMesh, FTopSurface, FBotSurface, InifiniteBottom, nullptr, FAlpha};
}

// Chooses between the two wall builders. The comparison is exact, without tolerance, so grids
// whose origins differ by the smallest rounding step take the general route. Blank nodes are not
// compared and may differ.
bool TekKvFreeformLayer::SameGridGeometry() const
{
    if (!FTopSurface || !FBotSurface || !FTopSurface->Grid() || !FBotSurface->Grid())
        return false;
    const TGrid &a = *FTopSurface->Grid(), &b = *FBotSurface->Grid();
    return a.Width() == b.Width() && a.Height() == b.Height() && a.NumNodesX() == b.NumNodesX()
           && a.NumNodesY() == b.NumNodesY() && a.MinX() == b.MinX() && a.MinY() == b.MinY();
}

void TekKvFreeformLayer::BuildLayerParts()
{
    kv::TWaitCursor wait;
    const std::unique_ptr<TqmGridColorFactory> factory = GetGridColorFactory();
    // Every mesh of no fence goes; the new one is never empty.
    for (int m = FGLFreeform->MeshObjectCount() - 1; m >= 0; --m) {
        auto *mesh = dynamic_cast<TekMeshObject *>(FGLFreeform->MeshObjects(m));
        if (!mesh || !mesh->Fence)
            FGLFreeform->RemoveMeshObject(FGLFreeform->MeshObjects(m));
    }
    auto *parts = static_cast<TekMeshObject *>(FGLFreeform->AddMeshObject(std::make_unique<TekMeshObject>()));
    parts->Name = QStringLiteral("LayerParts");
    const TekKalvoraSettings *p = ProjectSettings();
    const TqmExtent e = p ? p->SceneExtent() : TqmExtent();
    const TqmCoord corner(e.MinX(), e.MinY(), 0, 0);
    // All three corners are the same point, so this triangle has no area and draws nothing; it
    // only keeps the mesh from being empty when no walls follow.
    parts->AddTriangleCoords(corner, corner, corner, factory.get(), FAlpha, true);
    // Without a top grid there is nothing to close, and the mesh keeps just its placeholder
    // triangle.
    if (!FTopSurface || !FTopSurface->Grid())
        return;
    TekLayerWallInput in = WallInput(parts);
    in.Factory = factory.get();
    try {
        if (SameGridGeometry())
            AddLayerPartsSameGeometry(in, LayerParts);
        else
            AddLayerPartsGeneral(in, LayerParts);
    } catch (const kv::EKvError &ex) {
        WriteLog(DisplayName() + QStringLiteral(": the layer walls were not built: ") + QString::fromUtf8(ex.what()));
    }
    UpdateVerticalScale();
}

// Matches the fence by pointer and the name exactly, case included. The null test matters because
// the layer-part mesh has no fence and could otherwise be returned as a fence mesh.
TekMeshObject *TekKvFreeformLayer::FindFenceMesh(const TekKvFence *AFence, const QString &AName) const
{
    if (!AFence)
        return nullptr;
    for (int m = 0; m < FGLFreeform->MeshObjectCount(); ++m) {
        auto *mesh = dynamic_cast<TekMeshObject *>(FGLFreeform->MeshObjects(m));
        if (mesh && mesh->Fence == AFence && mesh->Name == AName)
            return mesh;
    }
    return nullptr;
}

// Empties the existing mesh of this fence and name, or adds a tagged one, so repeated updates do
// not pile up meshes. AReady is false without a top grid; the mesh then stays in the freeform,
// empty, and still marks the fence for RebuildFenceMeshes.
TekMeshObject *TekKvFreeformLayer::PrepareFenceMesh(TekKvFence *AFence, const QString &AName, bool &AReady)
{
    TekMeshObject *mesh = FindFenceMesh(AFence, AName);
    if (mesh) {
        mesh->Vertices.clear();
        mesh->Colors.clear();
        mesh->Normals.clear();
        mesh->Indices.clear();
    } else {
        mesh = static_cast<TekMeshObject *>(FGLFreeform->AddMeshObject(std::make_unique<TekMeshObject>()));
        mesh->Fence = AFence;
        mesh->Name = AName;
    }
    AReady = FTopSurface && FTopSurface->Grid();
    return mesh;
}

// Rebuilds the walls of one fence line. On its own it finishes the normals and the structure at
// once; within a full update FUpdateNASBlocked postpones both to the end.
void TekKvFreeformLayer::UpdateMeshPolyline(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes,
                                            bool AClosed)
{
    bool ready = false;
    TekMeshObject *mesh = PrepareFenceMesh(AFence, AName, ready);
    if (!ready)
        return;
    const std::unique_ptr<TqmGridColorFactory> factory = GetGridColorFactory();
    TekLayerWallInput in = WallInput(mesh);
    in.Factory = factory.get();
    AddPolylineWalls(in, ANodes, AClosed);
    if (!FUpdateNASBlocked)
        BuildMeshNormals(mesh, DisplayName());
    RefreshStructure();
}

// Same sequence as UpdateMeshPolyline, with walls around a buffer of ARadius instead of along the
// line.
void TekKvFreeformLayer::UpdateMeshBuffer(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes,
                                          double ARadius, bool ARounded)
{
    bool ready = false;
    TekMeshObject *mesh = PrepareFenceMesh(AFence, AName, ready);
    if (!ready)
        return;
    const std::unique_ptr<TqmGridColorFactory> factory = GetGridColorFactory();
    TekLayerWallInput in = WallInput(mesh);
    in.Factory = factory.get();
    AddBufferWalls(in, ANodes, ARadius, ARounded);
    if (!FUpdateNASBlocked)
        BuildMeshNormals(mesh, DisplayName());
    RefreshStructure();
}

void TekKvFreeformLayer::RemoveMesh(TekKvFence *AFence, const QString &AName)
{
    if (TekMeshObject *mesh = FindFenceMesh(AFence, AName)) {
        FGLFreeform->RemoveMeshObject(mesh);
        // Sent even during a full update, unlike RefreshStructure; the viewer is not refreshed
        // here.
        FGLFreeform->StructureChanged();
    }
}

// Visits only fences that already have a mesh in this layer. They are collected first because
// updating a fence may add or remove meshes while the list is being read. A fence with two meshes
// is listed, and updated, twice.
void TekKvFreeformLayer::RebuildFenceMeshes()
{
    std::vector<TekKvFence *> fences;
    for (int m = 0; m < FGLFreeform->MeshObjectCount(); ++m)
        if (auto *mesh = dynamic_cast<TekMeshObject *>(FGLFreeform->MeshObjects(m)); mesh && mesh->Fence)
            fences.push_back(mesh->Fence);
    for (TekKvFence *f : fences)
        f->UpdateFreeformLayers(this);
}

// Does nothing while a full update is running, as the vertices are still changing; the update
// calls it after clearing the flag.
void TekKvFreeformLayer::BuildAllNormals()
{
    if (FUpdateNASBlocked)
        return;
    for (int m = FGLFreeform->MeshObjectCount() - 1; m >= 0; --m)
        BuildMeshNormals(dynamic_cast<TekMeshObject *>(FGLFreeform->MeshObjects(m)), DisplayName());
}

void TekKvFreeformLayer::RefreshStructure()
{
    if (FUpdateNASBlocked)
        return;
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g)
        g->ShowStatusText(DisplayName() + QStringLiteral(": Updating structure"));
    FGLFreeform->StructureChanged();
    if (g)
        g->RefreshCurrentViewer();
}

// The flag holds back normals and refreshes while the meshes change, so ten fences cost one final
// pass instead of ten. It must be cleared before BuildAllNormals and RefreshStructure, which
// return at once while it is set, and also on an exception, or later updates would skip both
// steps.
void TekKvFreeformLayer::UpdateMeshObjects()
{
    FUpdateNASBlocked = true;
    try {
        BuildLayerParts();
        RebuildFenceMeshes();
    } catch (...) {
        FUpdateNASBlocked = false;
        throw;
    }
    FUpdateNASBlocked = false;
    BuildAllNormals();
    RefreshStructure();
}

// Goes through all fences of the project rather than those with a mesh here. This is needed after
// hiding, which clears the meshes and with them the record of which fences cut the layer.
void TekKvFreeformLayer::UpdateMeshObjectsFromFences()
{
    FUpdateNASBlocked = true;
    try {
        BuildLayerParts();
        for (TekKvFence *f : TekKalvoraManager::GetKvObjectsOf<TekKvFence>())
            f->UpdateFreeformLayers(this);
    } catch (...) {
        FUpdateNASBlocked = false;
        throw;
    }
    FUpdateNASBlocked = false;
    BuildAllNormals();
    RefreshStructure();
}

TGrid *TekKvFreeformLayer::GetDiffGrid() const
{
    if (!FTopSurface || !FBotSurface || !FTopSurface->Grid() || !FBotSurface->Grid())
        return nullptr;
    const TGrid &a = *FTopSurface->Grid(), &b = *FBotSurface->Grid();
    const double minX = std::max(a.MinX(), b.MinX()), maxX = std::min(a.MaxX(), b.MaxX());
    const double minY = std::max(a.MinY(), b.MinY()), maxY = std::min(a.MaxY(), b.MaxY());
    if (maxX <= minX || maxY <= minY)
        return nullptr;
    // The finer of the two grids, judged by cell area, sets both spacings; on a tie the top grid
    // does.
    double dx = a.NodeSpacingX(), dy = a.NodeSpacingY();
    if (b.NodeSpacingX() * b.NodeSpacingY() < dx * dy) {
        dx = b.NodeSpacingX();
        dy = b.NodeSpacingY();
    }
    if (dx <= 0 || dy <= 0)
        return nullptr;
    // Only whole cells are kept, so the far edge may fall short of the overlap. With a top grid
    // over 0 to 100 at spacing 10 and a bottom grid over 25 to 90 at spacing 5, the overlap is 65
    // wide, giving 13 cells and 14 nodes. At spacing 10 it would be 6 cells, ending at 85.
    const double nc = std::trunc((maxX - minX) / dx), nr = std::trunc((maxY - minY) / dy);
    // One is added to each count below, so the limit is one less than the largest 32-bit integer;
    // the test comes before the cast, which would be undefined for larger values.
    if (nc < 0 || nr < 0 || nc > 2147483646 || nr > 2147483646)
        return nullptr;
    auto *g = new TGrid;
    g->InitGrid(minX, minY, minX + nc * dx, minY + nr * dy, std::int32_t(nc) + 1, std::int32_t(nr) + 1);
    for (std::int32_t j = 0; j < g->NumNodesY(); ++j)
        for (std::int32_t i = 0; i < g->NumNodesX(); ++i) {
            const double x = g->CellMidX(i), y = g->CellMidY(j);
            // Each grid is read at the one node it gives for this position, without interpolating.
            // The indices are checked for validity before the blank test uses them.
            const std::int32_t ai = a.GetValueColumn(x), aj = a.GetValueRow(y);
            const std::int32_t bi = b.GetValueColumn(x), bj = b.GetValueRow(y);
            // A thickness of 0 is a value: only blank inputs leave the node blank.
            if (a.NodeIndexValid(ai, aj) && b.NodeIndexValid(bi, bj) && !a.NodeIsBlank(ai, aj)
                && !b.NodeIsBlank(bi, bj))
                g->SetValue(i, j, a.GetValue(ai, aj) - b.GetValue(bi, bj));
            else
                g->SetValue(i, j, g->BlankValue());
        }
    return g;
}

QString TekKvFreeformLayer::InfoText()
{
    QString s = DisplayName() + QStringLiteral("\r\rTop Surface: ") + FTopSurfaceName + QStringLiteral("\r");
    // Decided by the name, not the pointer, so a bottom surface that could not be resolved is
    // still listed by name.
    if (!FBotSurfaceName.isEmpty())
        s += QStringLiteral("Bottom Surface: ") + FBotSurfaceName + QStringLiteral("\r");
    else
        s += QStringLiteral("Bottom (infinite): ") + FloatToStrFixed(InifiniteBottom, 2) + QStringLiteral("\r");
    return s;
}

void TekKvFreeformLayer::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvFreeform::SaveXML(XMLDocument, ObjectNode);
    XMLWriteString(ObjectNode, QStringLiteral("TopSurfaceName"), FTopSurfaceName);
    XMLWriteString(ObjectNode, QStringLiteral("BottomSurfaceName"), FBotSurfaceName);
    XMLWriteFloat(ObjectNode, QStringLiteral("InifiniteBottom"), InifiniteBottom);
    // Each part is written, true or false, so a part switched off is not replaced by its default
    // on loading.
    for (const TLayerPartKey &k : kLayerPartKeys)
        XMLWriteBool(ObjectNode, QString::fromLatin1(k.Key), LayerParts.contains(k.Part));
    XMLWriteFloat(ObjectNode, QStringLiteral("ProOpacity"), ProOpacity);
    XMLWriteBool(ObjectNode, QStringLiteral("PrOnTopODM"), ProfileOnTopODM);
    XMLWriteString(ObjectNode, QStringLiteral("SavePath"), SavePath);
    QDomElement attributes = XMLDocument.createElement(QStringLiteral("Attributes"));
    ObjectNode.appendChild(attributes);
    for (const QString &name : FAttributeSurfaceNames) {
        QDomElement a = XMLDocument.createElement(QStringLiteral("Attribute"));
        attributes.appendChild(a);
        XMLWriteString(a, QStringLiteral("SurfaceName"), name);
    }
    // Written as a number; LoadXML reads 1 as symbols and any other number as the colour scale, so
    // the order of the enum values matters.
    XMLWriteInteger(ObjectNode, QStringLiteral("AttributeMode"), int(AttributeMode));
    XMLWriteString(ObjectNode, QStringLiteral("ActiveAttributeSurfaceName"), FAttributeSurfaceName);
    FAttributeColorScale->SaveXML(XMLDocument, ObjectNode, QStringLiteral("AttributeColorScale"));
    FAttributeSymbols->SaveXML(XMLDocument, ObjectNode, QStringLiteral("AttributeSymbols"));
}

// Stores names only. The surface pointers are left as they are until AfterLoadProject resolves
// them, since the surfaces may not be loaded yet.
void TekKvFreeformLayer::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvFreeform::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    // Overrides whatever elevation the base class has read: the walls carry scene heights, and an
    // offset would shift them.
    SetElevation(0);
    FTopSurfaceName = XMLReadString(ObjectNode, QStringLiteral("TopSurfaceName"), FTopSurfaceName);
    FBotSurfaceName = XMLReadString(ObjectNode, QStringLiteral("BottomSurfaceName"), FBotSurfaceName);
    // ProInifiniteBottom takes precedence when the element is present. SaveXML writes
    // InifiniteBottom, so the next save moves the value to that name.
    if (!ObjectNode.firstChildElement(QStringLiteral("ProInifiniteBottom")).isNull())
        InifiniteBottom = XMLReadFloat(ObjectNode, QStringLiteral("ProInifiniteBottom"), InifiniteBottom, S);
    else
        InifiniteBottom = XMLReadFloat(ObjectNode, QStringLiteral("InifiniteBottom"), InifiniteBottom, S);
    // Emptied first so that the result depends on the file and the defaults alone. A file holding
    // just lpEast as false gives west, north and south.
    LayerParts = {};
    for (const TLayerPartKey &k : kLayerPartKeys)
        if (XMLReadBool(ObjectNode, QString::fromLatin1(k.Key), k.Default))
            LayerParts.insert(k.Part);
    ProOpacity = XMLReadFloat(ObjectNode, QStringLiteral("ProOpacity"), ProOpacity, S);
    ProfileOnTopODM = XMLReadBool(ObjectNode, QStringLiteral("PrOnTopODM"), ProfileOnTopODM);
    SavePath = XMLReadString(ObjectNode, QStringLiteral("SavePath"), SavePath);
    // Cleared so that loading into a layer that already has names replaces them instead of adding
    // to them.
    FAttributeSurfaceNames.clear();
    const QDomElement attributes = XMLFindChildNode(ObjectNode, QStringLiteral("Attributes"));
    if (!attributes.isNull())
        for (QDomElement a = attributes.firstChildElement(); !a.isNull(); a = a.nextSiblingElement())
            AddAttributeSurfaceName(XMLReadString(a, QStringLiteral("SurfaceName"), QString()));
    const int mode = XMLReadInteger(ObjectNode, QStringLiteral("AttributeMode"), int(AttributeMode));
    AttributeMode = mode == 1 ? TekKvSurfaceAttributeMode::samSymbols : TekKvSurfaceAttributeMode::samColorScale;
    // Taken without checking the list. GetAttributeSurface makes that check, so an unlisted name
    // leaves the walls in the single colour.
    FAttributeSurfaceName = XMLReadString(ObjectNode, QStringLiteral("ActiveAttributeSurfaceName"), QString());
    FAttributeColorScale->LoadXML(XMLDocument, ObjectNode, QStringLiteral("AttributeColorScale"), S);
    FAttributeSymbols->LoadXML(XMLDocument, ObjectNode, QStringLiteral("AttributeSymbols"), S);
}

void TekKvFreeformLayer::AfterLoadProject()
{
    TekKvFreeform::AfterLoadProject();
    FTopSurface = GetSurface(FTopSurfaceName);
    FBotSurface = GetSurface(FBotSurfaceName);
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // Projects of versions 1 to 6 get the solid polyline setting on each fence loaded with
    // blanking active; version 7 and up, and a version of 0, are left alone.
    if (filer && filer->KvMODVersionRead() > 0 && filer->KvMODVersionRead() < 7)
        for (TekKvFence *f : TekKalvoraManager::GetKvObjectsOf<TekKvFence>()) {
            if (!f->BlankingActiveLoad())
                continue;
            if (auto *p = dynamic_cast<TekKvFenceProfile *>(f))
                p->Settings().SolidPolyline = true;
            else if (auto *r = dynamic_cast<TekKvFenceRegion *>(f))
                r->SetSolidPolyline(true);
        }
    // Passes the loaded state through the setter again. The value does not change, so SetVisible
    // does not call VisibilityChanged, and the explicit call below is what builds or clears the
    // walls.
    SetVisible(Visible());
    VisibilityChanged();
}

// Exaggerates heights by scaling the second axis of the freeform, so the stored vertices stay as
// they are and no wall has to be rebuilt.
void TekKvFreeformLayer::UpdateVerticalScale()
{
    const TekKalvoraSettings *p = ProjectSettings();
    FGLFreeform->SetScale(1, p ? p->VerticalScale() : 1.0, 1);
}

// The order of the tests matters: a blocked update leaves the meshes alone, a hidden layer is
// emptied even during loading, and only building waits until loading and startup are over.
// AfterLoadProject calls this again for the layers of a loaded project.
void TekKvFreeformLayer::VisibilityChanged()
{
    if (LayerVisibilityUpdateBlocked || ProfileBitmapRendering())
        return;
    if (!Visible() || Hidden()) {
        FGLFreeform->ClearMeshObjects();
        return;
    }
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const TekKalvoraGlobal *g = KalvoraGlobal();
    if ((filer && filer->IsLoading()) || (g && g->IsStartingUp()))
        return;
    UpdateMeshObjectsFromFences();
}

void TekKvFreeformLayer::SetVisible(bool AValue)
{
    // Compared before the base class stores the new value. Setting the same value again must not
    // trigger a rebuild, which is costly with many fences.
    const bool changed = AValue != Visible();
    TekKvFreeform::SetVisible(AValue);
    if (changed)
        VisibilityChanged();
}

void TekKvFreeformLayer::SetHidden(bool Value)
{
    const bool changed = Value != Hidden();
    TekKvFreeform::SetHidden(Value);
    if (changed)
        VisibilityChanged();
}

void TekKvFreeformLayer::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvFreeform::ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (!dynamic_cast<TekKvSurface *>(AKvObject))
        return;
    // Only the stored names need changing; the pointers refer to the same object before and after
    // a rename.
    if (FTopSurfaceName.compare(AOldName, Qt::CaseInsensitive) == 0)
        FTopSurfaceName = ANewName;
    if (FBotSurfaceName.compare(AOldName, Qt::CaseInsensitive) == 0)
        FBotSurfaceName = ANewName;
    // The attribute names stay: a renamed attribute surface no longer colours
    // the walls until it is added again, and the walls show that at once.
    if (ColorMode == TekKvFreeformColorMode::fcmAttribute
        && FAttributeSurfaceName.compare(AOldName, Qt::CaseInsensitive) == 0 && ContainsAttributeSurfaceName(AOldName)
        && AOldName.compare(ANewName, Qt::CaseInsensitive) != 0)
        UpdateMeshObjects();
}

// Each role is tested by itself, so a surface that serves as both top and active attribute
// rebuilds the walls twice.
void TekKvFreeformLayer::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvFreeform::ObjectChanged(AKvObject);
    if (!dynamic_cast<TekKvSurface *>(AKvObject) || AKvObject == this)
        return;
    const QString name = AKvObject->DisplayName();
    if (name.compare(FTopSurfaceName, Qt::CaseInsensitive) == 0)
        UpdateMeshObjects();
    if (name.compare(FBotSurfaceName, Qt::CaseInsensitive) == 0)
        UpdateMeshObjects();
    // The attribute name is compared in single colour mode too, so a change of that surface
    // rebuilds the walls there as well.
    if (!FAttributeSurfaceNames.isEmpty() && name.compare(FAttributeSurfaceName, Qt::CaseInsensitive) == 0)
        UpdateMeshObjects();
}

void TekKvFreeformLayer::ObjectDeleting(TekKvObject *AKvObject)
{
    TekKvFreeform::ObjectDeleting(AKvObject);
    if (!AKvObject || !dynamic_cast<TekKvSurface *>(AKvObject))
        return;
    // Name and pointer are cleared before the rebuild, so the new walls no longer use the surface
    // being deleted. Without a top surface the layer keeps only its placeholder triangle and
    // emptied fence meshes.
    if (AKvObject == FTopSurface) {
        FTopSurfaceName.clear();
        FTopSurface = nullptr;
        UpdateMeshObjects();
    }
    // With the pointer null, the wall input carries no bottom surface, only the InifiniteBottom
    // elevation.
    if (AKvObject == FBotSurface) {
        FBotSurfaceName.clear();
        FBotSurface = nullptr;
        UpdateMeshObjects();
    }
    const QString name = AKvObject->DisplayName();
    if (ContainsAttributeSurfaceName(name)) {
        // Must be read before the removal, which clears the active name when it is the one
        // removed. Deleting a surface that is listed but not active leaves the walls untouched.
        const bool active = name.compare(FAttributeSurfaceName, Qt::CaseInsensitive) == 0;
        RemoveAttributeSurfaceName(name);
        if (active)
            UpdateMeshObjects();
    }
}

// The registered string equals what ClassName() returns, so the two have to change together.
void RegisterFreeformLayerKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvFreeformLayer"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFreeformLayer(o); });
}
