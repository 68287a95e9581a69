/*
 * Builds the single registry of scene-object classes from two constant tables, one of current
 * names and one of older names, and adds the factories of four classes defined in this library.
 * The registry is created on the first call of its accessor, and the free functions at the end all
 * go through that accessor, so they share the same entries. Other classes stay known by name but
 * cannot be created until a factory is registered for them.
 */
#include "kvClassRegistry.h"

#include "kvKalvora.h"
#include "kvObject.h"

namespace {

struct ClassName
{
    const char *Name;
    // Some rows hold "Unknown Type", the same text an unmatched name gets, so the display text
    // cannot tell whether a class is known.
    const char *Display;
};

// Current scene-object classes in lookup order.
constexpr ClassName kObjectClasses[] = {
    {"TekKvObject", "Group Object (branch node)"},
    {"TekKvPlane", "Plane"},
    {"TekKvPlaneXY", "Horizontal Plane"},
    {"TekKvPlaneVertical", "Vertical Plane"},
    {"TekKvSurface", "Surface"},
    {"TekKvSurfaceTimeSeries", "Surface Time Series"},
    {"TekKvCylinderZ", "Vertical Cylinder"},
    {"TekKvPseudoWell", "Pseudo Well"},
    {"TekKvWells", "Wells"},
    {"TekKvODVModels", "ODV Models (1D Geophysics)"},
    {"TekKvTDVModels", "TDV Models (2D Geophysics)"},
    {"TekKvMovement", "Movement Path"},
    {"TekKvXYZPoints", "XYZ Points"},
    {"TekKvSigns", "Signs"},
    {"TekKvAnimationSkyTEM", "SkyTEM Animation"},
    {"TekKvAnimationCamera", "Camera Animation"},
    {"TekKvLightSource", "Light Source"},
    {"TekKvEarthSkyDome", "Earth Sky Dome (scene background)"},
    {"TekKvCamera", "Camera"},
    {"TekKvSimpleObjects", "Simple Objects"},
    {"TekKvFreeformFile", "Freeform File"},
    {"TekKvFreeformLayer", "Layer"},
    {"TekKvFenceProfile", "Profile"},
    {"TekKvFenceProfileSegy", "Segy Profile"},
    {"TekKvFenceProfileDataODV", "Line Profile"},
    {"TekKvFenceRegion", "Region"},
    {"TekKvAnimationTimeSeries", "Time Series Animation"},
    {"TekKvAnimationGroup", "Unknown Type"},
    {"TekKvChem5", "Chem5 Water Chemistry"},
    {"TekKvGrid3D", "3D Grid"},
    {"TekKvLogs", "Well Logs"},
    {"TekKvVectorTheme", "Vector Theme"},
    {"TekKvRootObject", "Objects"},
    {"TekKvRootMap", "Maps"},
    {"TekKvMap", "Map"},
    {"TekKvCoordsys", "Coordinate System"},
    {"TekKvGenericTexts", "Generic Text"},
    {"TekKvGenericCharts", "Unknown Type"},
    {"TekKvVoxels", "Voxels"},
    {"TekKvGraphs", "Graphs"},
    {"TekKvClusterGroup", "Unknown Type"},
    {"TekKvAttributeGroup", "Unknown Type"},
};

struct OlderName
{
    const char *Stored;
    // Must be a current name: the lookup follows one step only, so an older name placed here would
    // find nothing.
    const char *Current;
    // Belongs to the stored name, not to the class it maps to: "TekKvFence" displays as "Fence",
    // though its class entry displays as "Profile".
    const char *Display;
};

// Names of older program versions, checked after the current names.
constexpr OlderName kOlderObjectNames[] = {
    {"TekKvTerrain", "TekKvSurface", "Unknown Type"},
    {"TekKvTerrainTimeSeries", "TekKvSurfaceTimeSeries", "Unknown Type"},
    {"TekKv3DProfile", "TekKvFenceProfile", "Unknown Type"},
    {"TekKvBlankingRegion", "TekKvFenceRegion", "Unknown Type"},
    {"TekKvSolidLayer", "TekKvFreeformLayer", "Unknown Type"},
    // A stored fence becomes a profile; the fence class itself is never made by name.
    {"TekKvFence", "TekKvFenceProfile", "Fence"},
    {"TekKvWellsJupiter", "TekKvWells", "Unknown Type"},
};

} // namespace

TekKvObjectClassRegistry &KvObjectClasses()
{
    // The initializer works on the local r, because calling KvObjectClasses() in here would
    // re-enter the unfinished initialization.
    static TekKvObjectClassRegistry registry = [] {
        TekKvObjectClassRegistry r;
        // Declaring first fixes the lookup order; the RegisterClass calls below then find their
        // entries and fill in only the factory.
        for (const ClassName &c : kObjectClasses)
            r.DeclareClass(QString::fromLatin1(c.Name), QString::fromLatin1(c.Display));
        for (const OlderName &o : kOlderObjectNames)
            r.RegisterOlderName(QString::fromLatin1(o.Stored), QString::fromLatin1(o.Current),
                                QString::fromLatin1(o.Display));
        // The classes of this library; every other library registers its own
        // when the program starts.
        r.RegisterClass(QStringLiteral("TekKvObject"),
                        [](TComponent *owner) -> TekKvObject * { return new TekKvObject(owner); });
        r.RegisterClass(QStringLiteral("TekKvRootObject"),
                        [](TComponent *owner) -> TekKvObject * { return new TekKvRootObject(owner); });
        r.RegisterClass(QStringLiteral("TekKvRootMap"),
                        [](TComponent *owner) -> TekKvObject * { return new TekKvRootMap(owner); });
        r.RegisterClass(QStringLiteral("TekKvClusterGroup"),
                        [](TComponent *owner) -> TekKvObject * { return new TekKvClusterGroup(owner); });
        return r;
    }();
    return registry;
}

void RegisterKvObjectClass(const QString &className, TekKvObjectClassRegistry::Factory factory)
{
    // Matches current names only. A second registration replaces the factory, and an older name
    // would become a new current class that hides its mapping.
    KvObjectClasses().RegisterClass(className, std::move(factory));
}

const TekKvObjectClass *GetKvObjectClassByName(const QString &className)
{
    // The pointer refers into the registry's vector, so adding a class later can invalidate it.
    return KvObjectClasses().FindClass(className);
}

QString GetKvObjectTypeName(const QString &className)
{
    return KvObjectClasses().DisplayName(className);
}

TekKvObject *CreateKvObjectByClassName(const QString &className, TComponent *owner)
{
    // "TekKvTerrain" resolves to the TekKvSurface entry and runs its factory with the owner;
    // without one, the exception names TekKvSurface.
    return KvObjectClasses().Create(className, owner);
}
