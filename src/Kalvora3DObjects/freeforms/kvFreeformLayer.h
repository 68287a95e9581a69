#pragma once
// The solid layer: the volume between a top surface and a bottom surface (or
// a flat bottom at a fixed elevation), shown by the walls that close it: the
// sides along the grid boundaries, the walls around nodata areas, and the cut
// faces the fences make through it along their polyline or around their
// buffer. The walls are one colour, or coloured from an attribute grid
// (another surface) by a colour scale or a symbol list. The layer answers its
// thickness grid (top minus bottom) for the grid export.
#include "kvAssociatedObjects.h"
#include "kvFence.h"
#include "kvFreeform.h"
#include "kvLayerWalls.h"
#include "kvSurface.h"

#include <QStringList>

#include <memory>

class TGrid;
class TqmColorScale;
class TqmGridColorFactory;
class TqmSymbols;

// While True, showing and hiding solid layers leaves their meshes alone (the
// layer dialog while it applies). The profile backdrop's off-screen render
// blocks them in the same way while it runs (ProfileBitmapRendering): it
// hides the layers for its snapshots and shows them again afterwards, and
// each of those would otherwise empty and rebuild every wall.
extern bool LayerVisibilityUpdateBlocked;

class TekKvFreeformLayer : public TekKvFreeform,
                           public IekKvFenceMeshLayer,
                           public IekKvThicknessGrid,
                           public IekKvAssociable,
                           public IekKvMapGridObject
{
public:
    explicit TekKvFreeformLayer(TComponent *AOwner = nullptr);
    ~TekKvFreeformLayer() override;
    QString ClassName() const override { return QStringLiteral("TekKvFreeformLayer"); }

    QString TopSurfaceName() const { return FTopSurfaceName; }
    void SetTopSurfaceName(const QString &AValue);
    QString BotSurfaceName() const { return FBotSurfaceName; }
    void SetBotSurfaceName(const QString &AValue);
    TekKvSurface *TopSurface() const { return FTopSurface; }
    TekKvSurface *BotSurface() const { return FBotSurface; }
    double InifiniteBottom = 0;
    TekLayerParts LayerParts{TekLayerPart::lpEast, TekLayerPart::lpWest, TekLayerPart::lpNorth, TekLayerPart::lpSouth};
    double ProOpacity = 1;
    bool ProfileOnTopODM = false;
    QString SavePath;

    // ---- attribute colouring (ColorMode fcmAttribute) ----
    // samColorScale colours by AttributeColorScale, samSymbols by the symbol
    // of the rounded value in AttributeSymbols.
    TekKvSurfaceAttributeMode AttributeMode = TekKvSurfaceAttributeMode::samColorScale;
    // The active attribute grid: a name of AttributeSurfaceNames, or empty.
    QString AttributeSurfaceName() const { return FAttributeSurfaceName; }
    // The name when the list holds it, else empty.
    void SetAttributeSurfaceName(const QString &AName);
    // Surfaces offered as attribute grids (case ignored).
    const QStringList &AttributeSurfaceNames() const { return FAttributeSurfaceNames; }
    void AddAttributeSurfaceName(const QString &AName);
    bool ContainsAttributeSurfaceName(const QString &AName) const;
    // Clears AttributeSurfaceName too when it was that name.
    void RemoveAttributeSurfaceName(const QString &AName);
    TqmColorScale *AttributeColorScale() const { return FAttributeColorScale.get(); }
    TqmSymbols *AttributeSymbols() const { return FAttributeSymbols.get(); }
    // The active attribute surface when it is listed and exists, else nil.
    TekKvSurface *GetAttributeSurface() const;
    // The colours of the walls: from the attribute grid in attribute mode
    // when there is one, the single colour otherwise.
    std::unique_ptr<TqmGridColorFactory> GetGridColorFactory() const;
    // Status-bar text at a map position: in attribute mode with symbols, " "
    // and the legend text of the attribute value's symbol; else empty.
    QString GetMouseStatusText(double AEasting, double ANorthing) const;

    // The surface of that display name (case ignored), nil for none.
    static TekKvSurface *GetSurface(const QString &AName);
    // Top minus bottom on the overlap of the two grids (a difference of 0 is
    // kept); nil without both surfaces or without overlap. The caller owns it.
    TGrid *GetDiffGrid() const;
    // The layer-part mesh anew, then the fences that cut it.
    void UpdateMeshObjects();
    // The layer-part mesh anew, then every fence of the scene.
    void UpdateMeshObjectsFromFences();
    TekMeshObject *FindFenceMesh(const TekKvFence *AFence, const QString &AName) const;
    QString InfoText() override;

    // IekKvFenceMeshLayer
    void UpdateMeshPolyline(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes, bool AClosed) override;
    void UpdateMeshBuffer(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes, double ARadius,
                          bool ARounded) override;
    void RemoveMesh(TekKvFence *AFence, const QString &AName) override;
    // IekKvThicknessGrid
    TGrid *CreateThicknessGrid() override { return GetDiffGrid(); }
    QString ThicknessSavePath() const override { return SavePath; }
    void SetThicknessSavePath(const QString &AFileName) override { SavePath = AFileName; }

    // IekKvMapGridObject: a map shows the thickness grid with the map layer's
    // own colour scale.
    std::unique_ptr<TGrid> MapGrid() override;

    // IekKvAssociable: related to its bottom (and top) surface by name; one
    // colour for the walls.
    TekKvAssociableKind AssociableKind() const override { return TekKvAssociableKind::akSolidLayer; }
    QString AssociableName() const override { return const_cast<TekKvFreeformLayer *>(this)->DisplayName(); }
    QString AssociableSurfaceName() const override { return FBotSurfaceName; }
    QString AssociableTopSurfaceName() const override { return FTopSurfaceName; }
    TColor AssociableColor() const override { return Color(); }
    void SetAssociableColor(TColor AColor) override;
    TekKvObject *AssociableObject() override { return this; }

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override {}
    void LoadCache() override {}
    void AfterLoadProject() override;
    void UpdateVerticalScale() override;
    void SetVisible(bool AValue) override;
    void SetHidden(bool Value) override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void ObjectDeleting(TekKvObject *AKvObject) override;
    void UpdateExtentObject() override { TekKvObject::UpdateExtentObject(); }

private:
    void BuildLayerParts();
    bool SameGridGeometry() const;
    TekMeshObject *PrepareFenceMesh(TekKvFence *AFence, const QString &AName, bool &AReady);
    void RebuildFenceMeshes();
    void BuildAllNormals();
    void RefreshStructure();
    void VisibilityChanged();
    TekLayerWallInput WallInput(TekMeshObject *AMesh) const;

    QString FTopSurfaceName, FBotSurfaceName;
    QString FAttributeSurfaceName;
    QStringList FAttributeSurfaceNames;
    std::unique_ptr<TqmColorScale> FAttributeColorScale;
    std::unique_ptr<TqmSymbols> FAttributeSymbols;
    TekKvSurface *FTopSurface = nullptr;
    TekKvSurface *FBotSurface = nullptr;
    bool FUpdateNASBlocked = false;
};

void RegisterFreeformLayerKvObjectClasses();
