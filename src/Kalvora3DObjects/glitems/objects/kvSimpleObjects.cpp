/*
 * Builds scene items that each hold one geometric primitive, and keeps a collection of such items
 * that is saved to and loaded from the project XML. A kind is found by its position in two
 * parallel name lists, and the same position picks the primitive class to create. The item stores
 * the settings shared by the kinds (visibility, position, scale, rotation, material) and then lets
 * the primitive add its own dimensions to the same XML node. Mouse events travel from the
 * primitive to its item and on to the collection, which is what gets selected or described. The
 * collection also spreads colour, alpha and material over its items, and works out its extent from
 * their positions.
 */
#include "kvSimpleObjects.h"

#include "kvDecorationObjects.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "qmXMLUtils.h"

#include <cmath>

namespace {

// Part flags: cleared first, each element read with default on.
template <typename TSet, typename TEnum>
TSet SimpleReadParts(const QDomElement &ANode, std::initializer_list<std::pair<const char *, TEnum>> AParts)
{
    // A node with no part elements gives the full set; one where only PartTop is false gives the
    // rest without the top.
    TSet parts;
    parts.clear();
    for (const auto &[name, part] : AParts)
        if (XMLReadBool(ANode, QString::fromLatin1(name), true))
            parts.insert(part);
    return parts;
}

// Writes a flag for each listed part, also for those switched off. That is needed because
// SimpleReadParts takes a missing element as on: a removed part that was merely left out would
// come back on loading.
template <typename TSet, typename TEnum>
void SimpleWriteParts(QDomElement ANode, TSet AParts, std::initializer_list<std::pair<const char *, TEnum>> AList)
{
    for (const auto &[name, part] : AList)
        XMLWriteBool(ANode, QString::fromLatin1(name), AParts.contains(part));
}

// Saving and loading share this one list, so the element names cannot drift apart. The list is
// static because an initializer_list does not own its elements beyond the life of its backing
// array; a local list returned by reference would dangle.
const std::initializer_list<std::pair<const char *, TCubePart>> &SimpleCubeParts()
{
    static const std::initializer_list<std::pair<const char *, TCubePart>> l = {
        {"PartTop", TCubePart::cpTop},   {"PartBottom", TCubePart::cpBottom}, {"PartFront", TCubePart::cpFront},
        {"PartBack", TCubePart::cpBack}, {"PartLeft", TCubePart::cpLeft},     {"PartRight", TCubePart::cpRight}};
    return l;
}

const std::initializer_list<std::pair<const char *, TFrustrumPart>> &SimpleFrustrumParts()
{
    static const std::initializer_list<std::pair<const char *, TFrustrumPart>> l = {
        {"PartTop", TFrustrumPart::fpTop},     {"PartBottom", TFrustrumPart::fpBottom},
        {"PartFront", TFrustrumPart::fpFront}, {"PartBack", TFrustrumPart::fpBack},
        {"PartLeft", TFrustrumPart::fpLeft},   {"PartRight", TFrustrumPart::fpRight}};
    return l;
}

// The decimal separator is passed in by the caller. TekKvSimpleObjects::LoadXML asks for it once
// and hands it down, so one document is read with one separator throughout.
double SimpleF(const QDomElement &N, const char *AName, double ADefault, QChar ASep)
{
    return XMLReadFloat(N, QString::fromLatin1(AName), ADefault, ASep);
}

int SimpleI(const QDomElement &N, const char *AName, int ADefault)
{
    return XMLReadInteger(N, QString::fromLatin1(AName), ADefault);
}

// Dimensions use the default of two decimals, while positions, scales and rotations ask for three.
void SimpleWF(QDomElement N, const char *AName, double AValue, int ADecimals = 2)
{
    XMLWriteFloatDecimals(N, QString::fromLatin1(AName), AValue, ADecimals);
}

void SimpleWI(QDomElement N, const char *AName, int AValue)
{
    XMLWriteInteger(N, QString::fromLatin1(AName), AValue);
}

// A primitive kind on its mouse wrapper: remembers its item and hands the
// wrapper's events to it.
template <typename TWrapper> class TekKvSimplePrimitive : public TWrapper, public IekKvSimpleObject
{
public:
    // The item is owner of the primitive and is also captured as a raw pointer by the four
    // handlers below, so it must outlive the primitive.
    explicit TekKvSimplePrimitive(TekKvSimpleObject *AOwner) : TWrapper(AOwner), FSimpleObject(AOwner)
    {
        // The event members belong to a base class that depends on the template parameter, so they
        // are found only through "this->".
        this->OnMouseDblClick = [AOwner](TGLBaseSceneObject *S) { AOwner->MouseDblClick(S); };
        this->OnMouseDown = [AOwner](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
            AOwner->MouseDown(S, B, Sh, X, Y);
        };
        this->OnMouseUp = [AOwner](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
            AOwner->MouseUp(S, B, Sh, X, Y);
        };
        this->OnMouseShowInfo = [AOwner](TGLBaseSceneObject *S) { AOwner->MouseShowInfo(S); };
    }
    TekKvSimpleObject *SimpleObject() override { return FSimpleObject; }

private:
    TekKvSimpleObject *FSimpleObject;
};

// Like the other kinds below, reads each dimension with the present value as default, so an
// element missing from the file leaves what the constructor had set.
class TekKvSimpleCube : public TekKvSimplePrimitive<TekGLCube>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    // This string is written to the file and looked up in KindClassNames when loading. Changing it
    // here alone would stop saved cubes from being recreated and would leave ObjectTypeAsString
    // empty.
    QString ClassName() const override { return QStringLiteral("TekKvSimpleCube"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "CubeWidth", CubeWidth());
        SimpleWF(N, "CubeHeight", CubeHeight());
        SimpleWF(N, "CubeDepth", CubeDepth());
        SimpleWriteParts(N, Parts(), SimpleCubeParts());
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetCubeWidth(SimpleF(N, "CubeWidth", CubeWidth(), S));
        SetCubeHeight(SimpleF(N, "CubeHeight", CubeHeight(), S));
        SetCubeDepth(SimpleF(N, "CubeDepth", CubeDepth(), S));
        SetParts(SimpleReadParts<TCubeParts>(N, SimpleCubeParts()));
    }
};

// Turns a stored number into a cap type only if it lies in 0 to 2. A 1 is converted, while a -1 or
// a 3 gives ADefault, so no enum value outside the range reaches the sphere.
TCapType SimpleCap(int AOrdinal, TCapType ADefault)
{
    return AOrdinal >= 0 && AOrdinal <= 2 ? TCapType(AOrdinal) : ADefault;
}

class TekKvSimpleSphere : public TekKvSimplePrimitive<TekGLSphere>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleSphere"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "Radius", Radius());
        SimpleWI(N, "Slices", Slices());
        SimpleWI(N, "Stacks", Stacks());
        SimpleWI(N, "Bottom", Bottom());
        SimpleWI(N, "BottomCap", int(BottomCap()));
        SimpleWI(N, "Start", Start());
        SimpleWI(N, "Stop", Stop());
        SimpleWI(N, "Top", Top());
        SimpleWI(N, "TopCap", int(TopCap()));
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetRadius(SimpleF(N, "Radius", Radius(), S));
        SetSlices(SimpleI(N, "Slices", Slices()));
        SetStacks(SimpleI(N, "Stacks", Stacks()));
        // Bottom and Top fall back to fixed limits, not to the present values, so a node without
        // them gives the range from -90 to 90 whatever the sphere had before.
        SetBottom(SimpleI(N, "Bottom", -90));
        // The present cap serves twice as fallback: for a missing element in SimpleI, and for a
        // number out of range in SimpleCap.
        SetBottomCap(SimpleCap(SimpleI(N, "BottomCap", int(BottomCap())), BottomCap()));
        SetStart(SimpleI(N, "Start", Start()));
        SetStop(SimpleI(N, "Stop", Stop()));
        SetTop(SimpleI(N, "Top", 90));
        SetTopCap(SimpleCap(SimpleI(N, "TopCap", int(TopCap())), TopCap()));
    }
};

class TekKvSimpleCylinder : public TekKvSimplePrimitive<TekGLCylinder>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleCylinder"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "TopRadius", TopRadius());
        SimpleWF(N, "BottomRadius", BottomRadius());
        SimpleWF(N, "Height", Height());
        SimpleWI(N, "Loops", Loops());
        SimpleWI(N, "Slices", Slices());
        SimpleWI(N, "Stacks", Stacks());
        // The pairs are spelled out as std::pair because the enum type of the template is deduced
        // from them; plain nested braces would give the compiler nothing to deduce it from.
        SimpleWriteParts(N, Parts(),
                         {std::pair{"PartSides", TCylinderPart::cySides},
                          std::pair{"PartBottom", TCylinderPart::cyBottom},
                          std::pair{"PartTop", TCylinderPart::cyTop}});
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetTopRadius(SimpleF(N, "TopRadius", TopRadius(), S));
        SetBottomRadius(SimpleF(N, "BottomRadius", BottomRadius(), S));
        SetHeight(SimpleF(N, "Height", Height(), S));
        SetLoops(SimpleI(N, "Loops", Loops()));
        SetSlices(SimpleI(N, "Slices", Slices()));
        SetStacks(SimpleI(N, "Stacks", Stacks()));
        // These names must stay equal to the ones in SaveXML above. A name that differs is not
        // found and so counts as on, which would bring back a part the user had switched off.
        SetParts(SimpleReadParts<TCylinderParts>(N, {std::pair{"PartSides", TCylinderPart::cySides},
                                                     std::pair{"PartBottom", TCylinderPart::cyBottom},
                                                     std::pair{"PartTop", TCylinderPart::cyTop}}));
    }
};

class TekKvSimpleDodecahedron : public TekKvSimplePrimitive<TekGLDodecahedron>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleDodecahedron"); }
    // This kind adds nothing to the node. Its scale, rotation and material are stored by
    // TekKvSimpleObject, and its class name is enough to recreate it.
    void SaveXML(QDomDocument &, QDomElement) override {}
    void LoadXML(const QDomDocument &, const QDomElement &, QChar) override {}
};

class TekKvSimpleIcosahedron : public TekKvSimplePrimitive<TekGLIcosahedron>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleIcosahedron"); }
    void SaveXML(QDomDocument &, QDomElement) override {}
    void LoadXML(const QDomDocument &, const QDomElement &, QChar) override {}
};

class TekKvSimpleCone : public TekKvSimplePrimitive<TekGLCone>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleCone"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "BottomRadius", BottomRadius());
        SimpleWF(N, "Height", Height());
        SimpleWI(N, "Loops", Loops());
        SimpleWI(N, "Slices", Slices());
        SimpleWI(N, "Stacks", Stacks());
        // A cone has only sides and bottom, so no PartTop is written or read.
        SimpleWriteParts(N, Parts(),
                         {std::pair{"PartSides", TConePart::coSides}, std::pair{"PartBottom", TConePart::coBottom}});
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetBottomRadius(SimpleF(N, "BottomRadius", BottomRadius(), S));
        SetHeight(SimpleF(N, "Height", Height(), S));
        SetLoops(SimpleI(N, "Loops", Loops()));
        SetSlices(SimpleI(N, "Slices", Slices()));
        SetStacks(SimpleI(N, "Stacks", Stacks()));
        SetParts(SimpleReadParts<TConeParts>(
            N, {std::pair{"PartSides", TConePart::coSides}, std::pair{"PartBottom", TConePart::coBottom}}));
    }
};

class TekKvSimplePlane : public TekKvSimplePrimitive<TekGLPlane>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimplePlane"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "Width", Width());
        SimpleWF(N, "Height", Height());
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetWidth(SimpleF(N, "Width", Width(), S));
        SetHeight(SimpleF(N, "Height", Height(), S));
    }
};

class TekKvSimpleDisk : public TekKvSimplePrimitive<TekGLDisk>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleDisk"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "InnerRadius", InnerRadius());
        SimpleWI(N, "Loops", Loops());
        SimpleWF(N, "OuterRadius", OuterRadius());
        SimpleWI(N, "Slices", Slices());
        SimpleWF(N, "StartAngle", StartAngle());
        SimpleWF(N, "SweepAngle", SweepAngle());
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetInnerRadius(SimpleF(N, "InnerRadius", InnerRadius(), S));
        SetLoops(SimpleI(N, "Loops", Loops()));
        SetOuterRadius(SimpleF(N, "OuterRadius", OuterRadius(), S));
        SetSlices(SimpleI(N, "Slices", Slices()));
        SetStartAngle(SimpleF(N, "StartAngle", StartAngle(), S));
        SetSweepAngle(SimpleF(N, "SweepAngle", SweepAngle(), S));
    }
};

class TekKvSimpleFrustrum : public TekKvSimplePrimitive<TekGLFrustrum>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleFrustrum"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "ApexHeight", ApexHeight());
        SimpleWF(N, "BaseDepth", BaseDepth());
        SimpleWF(N, "BaseWidth", BaseWidth());
        SimpleWF(N, "Height", Height());
        SimpleWriteParts(N, Parts(), SimpleFrustrumParts());
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetApexHeight(SimpleF(N, "ApexHeight", ApexHeight(), S));
        SetBaseDepth(SimpleF(N, "BaseDepth", BaseDepth(), S));
        SetBaseWidth(SimpleF(N, "BaseWidth", BaseWidth(), S));
        SetHeight(SimpleF(N, "Height", Height(), S));
        SetParts(SimpleReadParts<TFrustrumParts>(N, SimpleFrustrumParts()));
    }
};

class TekKvSimpleTorus : public TekKvSimplePrimitive<TekGLTorus>
{
public:
    using TekKvSimplePrimitive::TekKvSimplePrimitive;
    QString ClassName() const override { return QStringLiteral("TekKvSimpleTorus"); }
    void SaveXML(QDomDocument &, QDomElement N) override
    {
        SimpleWF(N, "MajorRadius", MajorRadius());
        SimpleWF(N, "MinorRadius", MinorRadius());
        // The two counts are written as decimal text and read back as integers through SimpleI.
        XMLWriteString(N, QStringLiteral("Rings"), QString::number(Rings()));
        XMLWriteString(N, QStringLiteral("Sides"), QString::number(Sides()));
    }
    void LoadXML(const QDomDocument &, const QDomElement &N, QChar S) override
    {
        SetMajorRadius(SimpleF(N, "MajorRadius", MajorRadius(), S));
        SetMinorRadius(SimpleF(N, "MinorRadius", MinorRadius(), S));
        SetRings(SimpleI(N, "Rings", Rings()));
        SetSides(SimpleI(N, "Sides", Sides()));
    }
};

// AKind is an index into KindNames and KindClassNames, so the case numbers must follow the order
// of both lists: 8 is "Frustrum" there and makes a TekKvSimpleFrustrum here. A new kind needs an
// entry at the same place in all three. Any other number gives null.
TGLMeshSceneObject *SimpleMakePrimitive(int AKind, TekKvSimpleObject *AOwner)
{
    switch (AKind) {
    case 0: return new TekKvSimpleCube(AOwner);
    case 1: return new TekKvSimpleSphere(AOwner);
    case 2: return new TekKvSimpleCylinder(AOwner);
    case 3: return new TekKvSimpleDodecahedron(AOwner);
    case 4: return new TekKvSimpleIcosahedron(AOwner);
    case 5: return new TekKvSimpleCone(AOwner);
    case 6: return new TekKvSimplePlane(AOwner);
    case 7: return new TekKvSimpleDisk(AOwner);
    case 8: return new TekKvSimpleFrustrum(AOwner);
    case 9: return new TekKvSimpleTorus(AOwner);
    default: return nullptr;
    }
}

// Sets ambient along with diffuse, on front and back, so that the shaded parts and the reverse
// side take the same colour.
void SimpleSetColor(TGLMaterial &M, TColor AColor)
{
    M.FrontProperties().SetDiffuse(AColor);
    M.FrontProperties().SetAmbient(AColor);
    M.BackProperties().SetDiffuse(AColor);
    M.BackProperties().SetAmbient(AColor);
}

// Diffuse colours keep their alpha when the colour changes.
void SimpleKeepAlphaSetColor(TGLMaterial &M, TColor AColor)
{
    // Both alphas must be read before SimpleSetColor replaces the colours. They are kept apart, so
    // a front of 0.5 and a back of 1 remain 0.5 and 1.
    const float fa = M.FrontProperties().DiffuseAlpha(), ba = M.BackProperties().DiffuseAlpha();
    SimpleSetColor(M, AColor);
    M.FrontProperties().SetDiffuseAlpha(fa);
    M.BackProperties().SetDiffuseAlpha(ba);
}

} // namespace

// ================================================================= TekKvSimpleObject

TekKvSimpleObject::TekKvSimpleObject(TComponent *AOwner) : TGLDummyCube(AOwner) {}

TekKvSimpleObject::~TekKvSimpleObject() = default;

// These are the kind names callers pass to AddNewObject and SetObjectTypeAsString. Entry i belongs
// to entry i of KindClassNames.
const QStringList &TekKvSimpleObject::KindNames()
{
    static const QStringList names = {"Cube", "Sphere", "Cylinder", "Dodecahedron", "Icosahedron",
                                      "Cone", "Plane",  "Disk",     "Frustrum",     "Torus"};
    return names;
}

// Each entry must equal the ClassName of the primitive that SimpleMakePrimitive creates for the
// same index, since ObjectTypeAsString searches this list with that string.
const QStringList &TekKvSimpleObject::KindClassNames()
{
    static const QStringList names = {"TekKvSimpleCube",         "TekKvSimpleSphere",      "TekKvSimpleCylinder",
                                      "TekKvSimpleDodecahedron", "TekKvSimpleIcosahedron", "TekKvSimpleCone",
                                      "TekKvSimplePlane",        "TekKvSimpleDisk",        "TekKvSimpleFrustrum",
                                      "TekKvSimpleTorus"};
    return names;
}

// A cross cast: the scene base class and the interface are unrelated and meet only in
// TekKvSimplePrimitive. The result is null when there is no primitive, so callers test it.
IekKvSimpleObject *TekKvSimpleObject::Primitive() const
{
    return dynamic_cast<IekKvSimpleObject *>(FGLSceneObject);
}

// Goes from the primitive's class name to its index and from there to the kind name:
// TekKvSimpleDisk is at 7, which gives "Disk". The result is empty without a primitive or for a
// class not in the list.
QString TekKvSimpleObject::ObjectTypeAsString() const
{
    if (!FGLSceneObject)
        return {};
    const int i = int(KindClassNames().indexOf(FGLSceneObject->ClassName()));
    return i < 0 ? QString() : KindNames().at(i);
}

// Matches without regard to case, so "cube" works as well as "Cube". An unknown name changes
// nothing: the present primitive stays.
void TekKvSimpleObject::SetObjectTypeAsString(const QString &AValue)
{
    for (int i = 0; i < KindNames().size(); ++i)
        if (KindNames().at(i).compare(AValue, Qt::CaseInsensitive) == 0) {
            CreateGLSceneObject(KindClassNames().at(i));
            return;
        }
}

// Makes sure the item holds a primitive of the given class. The same class keeps the present
// primitive with all its settings; another class deletes it and starts with a new one in its
// default state. An unknown or empty class name deletes it and leaves the item without a
// primitive, which the other methods allow for.
void TekKvSimpleObject::CreateGLSceneObject(const QString &AClassName)
{
    if (FGLSceneObject && FGLSceneObject->ClassName().compare(AClassName, Qt::CaseInsensitive) != 0) {
        // The member is cleared before the delete, so anything that calls back into this item
        // while the old primitive is being destroyed finds none instead of a half-destroyed one.
        TGLMeshSceneObject *old = FGLSceneObject;
        FGLSceneObject = nullptr;
        delete old;
    }
    // A primitive still present here already has the wanted class.
    if (FGLSceneObject)
        return;
    for (int i = 0; i < KindClassNames().size(); ++i)
        if (KindClassNames().at(i).compare(AClassName, Qt::CaseInsensitive) == 0) {
            // The index is within the ten known kinds, so the result is not null and can be added
            // as a child.
            FGLSceneObject = SimpleMakePrimitive(i, this);
            AddChild(FGLSceneObject);
            return;
        }
}

// The rotations belong to the primitive, not to the item itself: X is its pitch, Y its roll and Z
// its turn. Without a primitive they read as 0.
double TekKvSimpleObject::KvRotateX() const
{
    return FGLSceneObject ? FGLSceneObject->PitchAngle() : 0;
}

// Has no effect while there is no primitive, so the kind must be set before the angles; a value
// set earlier is lost.
void TekKvSimpleObject::SetKvRotateX(double AValue)
{
    if (FGLSceneObject)
        FGLSceneObject->SetPitchAngle(AValue);
}

double TekKvSimpleObject::KvRotateY() const
{
    return FGLSceneObject ? FGLSceneObject->RollAngle() : 0;
}

void TekKvSimpleObject::SetKvRotateY(double AValue)
{
    if (FGLSceneObject)
        FGLSceneObject->SetRollAngle(AValue);
}

double TekKvSimpleObject::KvRotateZ() const
{
    return FGLSceneObject ? FGLSceneObject->TurnAngle() : 0;
}

void TekKvSimpleObject::SetKvRotateZ(double AValue)
{
    if (FGLSceneObject)
        FGLSceneObject->SetTurnAngle(AValue);
}

// An item without a primitive stores its name only. Loading then finds no class name and gives an
// empty item again.
void TekKvSimpleObject::SaveXML(QDomDocument &XMLDocument, QDomElement SimpleObjectNode)
{
    XMLWriteString(SimpleObjectNode, QStringLiteral("DisplayName"), DisplayName);
    if (!FGLSceneObject)
        return;
    TGLMeshSceneObject *p = FGLSceneObject;
    XMLWriteString(SimpleObjectNode, QStringLiteral("ClassName"), p->ClassName());
    XMLWriteBool(SimpleObjectNode, QStringLiteral("Visible"), p->Visible());
    // Position and scale are taken from the primitive, as the rotations are; the item's own
    // transform is not stored.
    const osg::Vec3d pos = p->Position(), scale = p->Scale();
    SimpleWF(SimpleObjectNode, "PositionX", pos.x(), 3);
    SimpleWF(SimpleObjectNode, "PositionY", pos.y(), 3);
    SimpleWF(SimpleObjectNode, "PositionZ", pos.z(), 3);
    SimpleWF(SimpleObjectNode, "ScaleX", scale.x(), 3);
    SimpleWF(SimpleObjectNode, "ScaleY", scale.y(), 3);
    SimpleWF(SimpleObjectNode, "ScaleZ", scale.z(), 3);
    SimpleWF(SimpleObjectNode, "RotateX", KvRotateX(), 3);
    SimpleWF(SimpleObjectNode, "RotateY", KvRotateY(), 3);
    SimpleWF(SimpleObjectNode, "RotateZ", KvRotateZ(), 3);
    XMLWriteMaterial(XMLDocument, SimpleObjectNode, p->Material(), QStringLiteral("Material"));
    // The kind writes into the same node as the shared settings, so its element names must differ
    // from those above, such as ScaleX or Visible.
    if (IekKvSimpleObject *kind = Primitive())
        kind->SaveXML(XMLDocument, SimpleObjectNode);
}

void TekKvSimpleObject::LoadXML(const QDomDocument &XMLDocument, const QDomElement &SimpleObjectNode,
                                QChar AXMLDecimalSep)
{
    const QDomElement &N = SimpleObjectNode;
    DisplayName = XMLReadString(N, QStringLiteral("DisplayName"), QString());
    // The primitive has to exist before the rest is read: the setters below act on it, and its
    // dimensions serve as defaults for missing elements.
    CreateGLSceneObject(XMLReadString(N, QStringLiteral("ClassName"), QString()));
    TGLMeshSceneObject *p = FGLSceneObject;
    if (!p)
        return;
    const QChar S = AXMLDecimalSep;
    p->SetVisible(XMLReadBool(N, QStringLiteral("Visible"), true));
    // Position, scale and rotation fall back to 0, 1 and 0 and not to the present values, so
    // loading into an item that keeps its primitive resets whatever the node lacks.
    p->SetPosition(SimpleF(N, "PositionX", 0, S), SimpleF(N, "PositionY", 0, S), SimpleF(N, "PositionZ", 0, S));
    p->SetScale(SimpleF(N, "ScaleX", 1, S), SimpleF(N, "ScaleY", 1, S), SimpleF(N, "ScaleZ", 1, S));
    SetKvRotateX(SimpleF(N, "RotateX", 0, S));
    SetKvRotateY(SimpleF(N, "RotateY", 0, S));
    SetKvRotateZ(SimpleF(N, "RotateZ", 0, S));
    XMLReadMaterial(XMLDocument, N, p->Material(), QStringLiteral("Material"), S);
    if (IekKvSimpleObject *kind = Primitive())
        kind->LoadXML(XMLDocument, N, S);
}

namespace {

// The collection is the direct parent of an item. The result is null for a null item, for one not
// yet added, or for one placed under something else.
TekKvSimpleObjects *SimpleRootOf(TGLBaseSceneObject *AItem)
{
    return AItem ? dynamic_cast<TekKvSimpleObjects *>(AItem->Parent()) : nullptr;
}

} // namespace

void TekKvSimpleObject::MouseDblClick(TGLBaseSceneObject *)
{
    DecorationShowSelectedEditor();
}

// A click on a primitive selects the whole collection in the object manager, not the single item.
void TekKvSimpleObject::MouseDown(TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int)
{
    DecorationSelectInObjectManager(SimpleRootOf(this));
}

void TekKvSimpleObject::MouseUp(TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {}

// Shows the collection's text, so clicking any of its items gives the same box. An item outside a
// collection shows nothing.
void TekKvSimpleObject::MouseShowInfo(TGLBaseSceneObject *)
{
    if (TekKvSimpleObjects *root = SimpleRootOf(this))
        AskUser(root->InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ================================================================= TekKvSimpleObjects

TekKvSimpleObjects::TekKvSimpleObjects(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otSimpleObjects;
    FImageIndex = 17;
    FDisplayName = QStringLiteral("New Simple Objects");
    FUseFalseCoords = false;
}

TekKvSimpleObjects::~TekKvSimpleObjects() = default;

// Gives null for an index out of range and also for a child that is not a TekKvSimpleObject.
// Count() covers all children, so loops over it must test each result.
TekKvSimpleObject *TekKvSimpleObjects::Item(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? dynamic_cast<TekKvSimpleObject *>(Children(AIndex)) : nullptr;
}

// With an unknown type the item is still created, added and returned, but it has no primitive;
// check GLSceneObject() before using it.
TekKvSimpleObject *TekKvSimpleObjects::AddNewObject(const QString &AObjectType, const QString &AObjectName)
{
    auto *item = new TekKvSimpleObject(this);
    item->DisplayName = AObjectName;
    item->SetObjectTypeAsString(AObjectType);
    AddChild(item);
    return item;
}

// Gives one colour to the root material and to all items, replacing their individual colours. Each
// material keeps its own transparency.
void TekKvSimpleObjects::UpdateColor(TColor AColor)
{
    SimpleKeepAlphaSetColor(FRootMaterial, AColor);
    for (int i = 0; i < Count(); ++i)
        if (TekKvSimpleObject *item = Item(i); item && item->GLSceneObject())
            SimpleKeepAlphaSetColor(item->GLSceneObject()->Material(), AColor);
}

void TekKvSimpleObjects::UpdateAlpha(double AAlpha)
{
    FRootMaterial.FrontProperties().SetDiffuseAlpha(float(AAlpha));
    for (int i = 0; i < Count(); ++i)
        if (TekKvSimpleObject *item = Item(i); item && item->GLSceneObject()) {
            TGLMaterial &m = item->GLSceneObject()->Material();
            m.FrontProperties().SetDiffuseAlpha(float(AAlpha));
            m.BackProperties().SetDiffuseAlpha(float(AAlpha));
        }
}

// Unlike UpdateColor, this does not read the old alpha first and put it back.
void TekKvSimpleObjects::UpdateMaterial(const TGLMaterial &AMaterial)
{
    AssignMaterialSettings(FRootMaterial, AMaterial);
    for (int i = 0; i < Count(); ++i)
        if (TekKvSimpleObject *item = Item(i); item && item->GLSceneObject())
            AssignMaterialSettings(item->GLSceneObject()->Material(), AMaterial);
}

void TekKvSimpleObjects::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteMaterial(XMLDocument, ObjectNode, FRootMaterial, QStringLiteral("RootMaterial"));
    const osg::Vec3d s = Scale();
    SimpleWF(ObjectNode, "RootScale", RootScale, 3);
    SimpleWF(ObjectNode, "ScaleX", s.x(), 3);
    SimpleWF(ObjectNode, "ScaleY", s.y(), 3);
    SimpleWF(ObjectNode, "ScaleZ", s.z(), 3);
    SimpleWF(ObjectNode, "RotateX", KvRotateX(), 3);
    SimpleWF(ObjectNode, "RotateY", KvRotateY(), 3);
    SimpleWF(ObjectNode, "RotateZ", KvRotateZ(), 3);
    // The items get a container node of their own because they use element names such as ScaleX
    // and RotateX that the collection has already written to its node.
    QDomElement items = XMLDocument.createElement(QStringLiteral("SimpleObjects"));
    ObjectNode.appendChild(items);
    for (int i = 0; i < Count(); ++i)
        if (TekKvSimpleObject *item = Item(i)) {
            QDomElement n = XMLDocument.createElement(QStringLiteral("SimpleObject"));
            items.appendChild(n);
            item->SaveXML(XMLDocument, n);
        }
}

void TekKvSimpleObjects::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    const QDomElement &N = ObjectNode;
    XMLReadMaterial(XMLDocument, N, FRootMaterial, QStringLiteral("RootMaterial"), S);
    // The collection's own settings fall back to their present values, whereas the items fall back
    // to fixed ones.
    RootScale = SimpleF(N, "RootScale", RootScale, S);
    const osg::Vec3d s = Scale();
    SetScale(SimpleF(N, "ScaleX", s.x(), S), SimpleF(N, "ScaleY", s.y(), S), SimpleF(N, "ScaleZ", s.z(), S));
    SetKvRotateX(SimpleF(N, "RotateX", KvRotateX(), S));
    SetKvRotateY(SimpleF(N, "RotateY", KvRotateY(), S));
    SetKvRotateZ(SimpleF(N, "RotateZ", KvRotateZ(), S));
    const QDomElement items = XMLFindChildNode(N, QStringLiteral("SimpleObjects"));
    // Every child element is taken as an item, whatever its tag. If the container is missing,
    // items is a null element, its first child is null too, and the loop does not run. The loop
    // only adds items and removes none that are already there.
    for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto *item = new TekKvSimpleObject(this);
        AddChild(item);
        item->LoadXML(XMLDocument, e, S);
    }
}

// An editor registered under this class name takes precedence; otherwise the base class decides.
QObject *TekKvSimpleObjects::CreateEditor()
{
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

void TekKvSimpleObjects::UpdateExtentObject()
{
    // Stops recursion: if the base call or one of the calls below leads back here, the inner call
    // returns at once and leaves the extent to the outer one.
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    e->MinMaxInit2D();
    for (int i = 0; i < Count(); ++i)
        if (TekKvSimpleObject *item = Item(i); item && item->GLSceneObject()) {
            const osg::Vec3d p = item->GLSceneObject()->Position();
            // Each primitive counts as a single point, its position, without its size. Scene z
            // runs against northing, hence the minus: with easting 500 and northing 1000, a
            // primitive at x 40 and z -25 lies at 540, 1025.
            e->ExpandToContain(Easting() + p.x(), Northing() - p.z(), 0);
        }
    e->MinMaxFinalize2D();
    FUpdatingExtent = false;
}

void TekKvSimpleObjects::UpdateExtentSource()
{
    TekKvObject::UpdateExtentSource();
}

// Keeps the collection in place when the lower left corner of the scene moves, by holding the sum
// of that corner and the offset constant. If MinX goes from 1000 to 900, an easting of 50 becomes
// 50 - (900 - 1000) = 150, and both 1000 + 50 and 900 + 150 give 1050.
void TekKvSimpleObjects::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    // The base class is told of the change in any case; the shift needs both extents and is left
    // out if either is null.
    if (!OldExtent || !NewExtent)
        return;
    SetEasting(Easting() - (NewExtent->MinX() - OldExtent->MinX()));
    SetNorthing(Northing() - (NewExtent->MinY() - OldExtent->MinY()));
}

// Supplies the text for MouseShowInfo: the name of the collection, not that of the clicked item.
QString TekKvSimpleObjects::InfoText()
{
    return DisplayName() + QStringLiteral("\r\r");
}
