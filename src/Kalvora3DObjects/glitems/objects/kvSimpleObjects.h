#pragma once
// "Simple Objects": plain 3D geometries furnishing the scene. The scene
// object is the root (a world position, a scale vector, three rotations and a
// template material spread over the items by the editor); each item is one
// named geometry of one of ten kinds with its own visibility, offset, scale,
// rotation, material and kind settings. Items are not scene objects: they
// live only in the project XML and in the root's child list.
//
// Axes: the GL objects use scene axes (X east, Y up, Z south); the XML keeps
// them so. Item rotations: KvRotateX is the pitch (about east), KvRotateY the
// roll (about the scene Z axis, north-south) and KvRotateZ the turn (about
// the vertical).
#include "kvGLWrappers.h"
#include "kvObject.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

class TekKvSimpleObject;

// Implemented by every primitive kind: its item and its kind settings on the
// item's XML element.
class IekKvSimpleObject
{
public:
    virtual TekKvSimpleObject *SimpleObject() = 0;
    virtual void LoadXML(const QDomDocument &XMLDocument, const QDomElement &SimpleObjectNode,
                         QChar AXMLDecimalSep) = 0;
    virtual void SaveXML(QDomDocument &XMLDocument, QDomElement SimpleObjectNode) = 0;

protected:
    virtual ~IekKvSimpleObject() = default;
};

// One geometry of the root: a holder whose own transform never changes; its
// primitive (or none) carries position, scale, rotation and material.
class TekKvSimpleObject : public TGLDummyCube
{
public:
    explicit TekKvSimpleObject(TComponent *AOwner = nullptr);
    ~TekKvSimpleObject() override;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleObject"); }

    // The ten kind names in their order ("Cube" .. "Torus") and the class
    // names that go with them.
    static const QStringList &KindNames();
    static const QStringList &KindClassNames();

    // The primitive, nil when the item has none.
    TGLMeshSceneObject *GLSceneObject() const { return FGLSceneObject; }
    IekKvSimpleObject *Primitive() const;
    QString DisplayName;

    // The kind name of the primitive ("" without one). Setting compares without
    // regard to case with the kind names; a name of no kind changes nothing.
    QString ObjectTypeAsString() const;
    void SetObjectTypeAsString(const QString &AValue);
    // Gives the item the primitive of that class (a primitive of another class
    // goes first); a name of no class leaves it without primitive.
    void CreateGLSceneObject(const QString &AClassName);

    double KvRotateX() const;
    void SetKvRotateX(double AValue);
    double KvRotateY() const;
    void SetKvRotateY(double AValue);
    double KvRotateZ() const;
    void SetKvRotateZ(double AValue);

    virtual void SaveXML(QDomDocument &XMLDocument, QDomElement SimpleObjectNode);
    virtual void LoadXML(const QDomDocument &XMLDocument, const QDomElement &SimpleObjectNode, QChar AXMLDecimalSep);

    // The handlers every primitive binds to its wrapper's events.
    void MouseDblClick(TGLBaseSceneObject *Sender);
    void MouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void MouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void MouseShowInfo(TGLBaseSceneObject *Sender);

private:
    TGLMeshSceneObject *FGLSceneObject = nullptr;
};

class TekKvSimpleObjects : public TekKvObject, public IekKvProfileBackdropObject
{
public:
    explicit TekKvSimpleObjects(TComponent *AOwner = nullptr);
    ~TekKvSimpleObjects() override;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleObjects"); }

    double RootScale = 1.0;
    // The template material (draws nothing itself).
    TGLMaterial &RootMaterial() { return FRootMaterial; }

    int ItemCount() const { return Count(); }
    TekKvSimpleObject *Item(int AIndex) const;

    // A new item of that kind and name, appended as the last child.
    TekKvSimpleObject *AddNewObject(const QString &AObjectType, const QString &AObjectName);
    // Front and back diffuse and ambient of the root material and of every
    // item's primitive material.
    void UpdateColor(TColor AColor);
    // Alpha of the root's front diffuse and of every primitive's front and
    // back diffuse colour (0..1).
    void UpdateAlpha(double AAlpha);
    void UpdateMaterial(const TGLMaterial &AMaterial);

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    QObject *CreateEditor() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;

    // Profile images draw the geometries while the editor's "Visible" box
    // of the Profile page is ticked.
    bool ShownOnProfileBackdrop() const override { return VisibleOnProfile(); }

    // The text of the information box: the display name and two carriage returns.
    QString InfoText();

private:
    TGLMaterial FRootMaterial;
    bool FUpdatingExtent = false;
};
