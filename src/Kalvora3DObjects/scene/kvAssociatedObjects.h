#pragma once
// Surfaces, the point sets interpolated into them, the solid layers built on
// them and the map layers that show those point sets belong together: one
// colour can be applied to all of them. The object kinds take part through
// the role interface below; these routines relate them by name.
//
// Relations:
// - a point set is associated with the surface that its interpolation
//   replaces (names compared ignoring case);
// - a solid layer with the surface named as its bottom (and, where asked, its
//   top) surface (names compared exactly);
// - a map point layer based on a scene object of the point-set class with the
//   point set of that display name (ignoring case).
#include "kvColor.h"

#include <QString>

#include <functional>
#include <vector>

class TekKvObject;

enum class TekKvAssociableKind { akPointSet, akSurface, akSolidLayer, akMapPointLayer };

// What an object kind offers to the associated-object routines.
class IekKvAssociable
{
public:
    virtual TekKvAssociableKind AssociableKind() const = 0;
    // The display name the relations compare.
    virtual QString AssociableName() const = 0;
    // Point set: the surface its interpolation replaces; solid layer: its
    // bottom surface; empty for the other kinds.
    virtual QString AssociableSurfaceName() const { return QString(); }
    // Solid layer: its top surface; empty for the other kinds.
    virtual QString AssociableTopSurfaceName() const { return QString(); }
    // Map point layer based on a scene object: that object's class name and
    // display name; empty for other bases and the other kinds.
    virtual QString AssociableBaseClassName() const { return QString(); }
    virtual QString AssociableBaseObjectName() const { return QString(); }
    // Solid layer and surface: Color; point set: PointColor; map point layer:
    // the layer colour.
    virtual TColor AssociableColor() const = 0;
    // Sets the colour with what the kind needs to show it (a solid layer its
    // single-colour mode and rebuilt meshes, a point set its single-colour
    // point mode, a surface its single-colour bitmap).
    virtual void SetAssociableColor(TColor AColor) = 0;
    // The scene object it is (nil for a map layer).
    virtual TekKvObject *AssociableObject() = 0;

protected:
    ~IekKvAssociable() = default;
};

// A scene object holding associable parts that are not scene objects
// themselves (a map with its layers).
class IekKvAssociableHost
{
public:
    virtual void GetAssociableParts(std::vector<IekKvAssociable *> &AList) = 0;

protected:
    ~IekKvAssociableHost() = default;
};

using TekKvAssociableList = std::vector<IekKvAssociable *>;

// The associable role of a scene object; nil when it has none.
IekKvAssociable *AssociableOf(TekKvObject *AObject);
// Every associable of the kind in scene order (depth first), parts of hosts
// included.
TekKvAssociableList GetAllAssociables(TekKvAssociableKind AKind);

// True and the surface's display name when the surface that the point set's
// interpolation replaces exists.
bool GetReplacedSurfaceName(IekKvAssociable *APointSet, QString &AName);
// True and a point set's display name when a point set's interpolation
// replaces the surface (the last one found when several do).
bool GetAssociatedPointsName(IekKvAssociable *ASurface, QString &AName);
// Appends the solid layers whose bottom (and, with AWithTop, top) surface is
// the surface.
void GetLayersUsingSurface(IekKvAssociable *ASurface, TekKvAssociableList &AList, bool AWithTop);
void AddLayerBottomSurface(IekKvAssociable *ASolidLayer, TekKvAssociableList &AList);
void AddReplacedSurface(IekKvAssociable *APointSet, TekKvAssociableList &AList);
void AddReplacingPointSets(IekKvAssociable *ASurface, TekKvAssociableList &AList);
void AddMapPointLayers(IekKvAssociable *APointSet, TekKvAssociableList &AList);
// Appends the objects associated with the object (never twice; the object
// itself only when a relation leads back to it).
void GetAssociatedObjects(IekKvAssociable *AObject, TekKvAssociableList &AList);
void GetAssociatedObjects(TekKvObject *AObject, TekKvAssociableList &AList);
// Appends all point sets, the map point layers of those, all surfaces and all
// solid layers.
void GetAssociableObjects(TekKvAssociableList &AList);
bool HasAssociatedObjects(TekKvObject *AObject);
// clNone for objects without an associable colour.
TColor GetAssociatedObjectColor(IekKvAssociable *AObject);
TColor GetAssociatedObjectColor(TekKvObject *AObject);
// Sets the colour; the object manager announces the change of a scene object.
void SetAssociatedObjectColor(IekKvAssociable *AObject, TColor AColor);
void SetAssociatedObjectColor(TekKvObject *AObject, TColor AColor);

// The "Multiple Objects Color" dialog: the form of the editor registry on
// this request (source object, permission to change the colour).
struct TekAssociatedColorRequest
{
    TekKvObject *Source = nullptr;
    bool AllowChange = false;
    static QString Key() { return QStringLiteral("TekAssociatedColorRequest"); }
};
bool HasAssociatedColorEditor();
// With AAsk, "Apply color in associated objects?" (Yes, No) first; then the
// dialog. False when nothing was shown.
bool ShowAssociatedColorEditor(TekKvObject *AObject, bool AAllowChange, bool AAsk);
