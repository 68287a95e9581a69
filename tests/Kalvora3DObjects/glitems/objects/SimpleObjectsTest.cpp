// Simple objects: the ten kinds by name, their settings and placement in the
// project XML, the template material spread over the items, the extent and
// the scene-extent move, and the mouse.
#include "DecorationFixture.h"

#include "kvMaterialSettings.h"
#include "kvSimpleObjects.h"
#include "qmXMLUtils.h"

#include <cmath>

using decorationfixture::TDecorationTest;

namespace {

class SimpleObjectsTest : public TDecorationTest
{
};

struct TSimpleKindCase
{
    const char *Typed;     // what the user types
    const char *Kind;      // the kind the item gets ("" none)
    const char *ClassName; // the class stored in the XML
};

} // namespace

// A kind name is matched without regard to case; a name of no kind leaves the
// item without primitive (and a later valid name gives one).
TEST_F(SimpleObjectsTest, KindNamesGiveTheirPrimitiveWhateverTheCase)
{
    const TSimpleKindCase cases[] = {
        {"Cube", "Cube", "TekKvSimpleCube"},
        {"sphere", "Sphere", "TekKvSimpleSphere"},
        {"CYLINDER", "Cylinder", "TekKvSimpleCylinder"},
        {"Dodecahedron", "Dodecahedron", "TekKvSimpleDodecahedron"},
        {"icosahedron", "Icosahedron", "TekKvSimpleIcosahedron"},
        {"Cone", "Cone", "TekKvSimpleCone"},
        {"plane", "Plane", "TekKvSimplePlane"},
        {"Disk", "Disk", "TekKvSimpleDisk"},
        {"Frustrum", "Frustrum", "TekKvSimpleFrustrum"},
        {"torus", "Torus", "TekKvSimpleTorus"},
        {"Pyramid", "", ""},
        {"", "", ""},
    };
    auto *o = Add<TekKvSimpleObjects>();
    for (const TSimpleKindCase &c : cases) {
        TekKvSimpleObject *item = o->AddNewObject(QString::fromLatin1(c.Typed), QStringLiteral("g"));
        EXPECT_EQ(item->ObjectTypeAsString(), QString::fromLatin1(c.Kind)) << c.Typed;
        EXPECT_EQ(item->GLSceneObject() ? item->GLSceneObject()->ClassName() : QString(),
                  QString::fromLatin1(c.ClassName))
            << c.Typed;
        EXPECT_EQ(item->Primitive() != nullptr, *c.Kind != 0) << c.Typed;
    }
    EXPECT_EQ(o->ItemCount(), int(std::size(cases)));

    // Re-typing: a name of no kind keeps the primitive, another kind replaces it.
    TekKvSimpleObject *item = o->Item(0);
    item->SetObjectTypeAsString(QStringLiteral("nothing"));
    EXPECT_EQ(item->ObjectTypeAsString(), QStringLiteral("Cube"));
    item->SetObjectTypeAsString(QStringLiteral("TORUS"));
    EXPECT_EQ(item->ObjectTypeAsString(), QStringLiteral("Torus"));
    EXPECT_EQ(item->Count(), 1) << "the old primitive went";
}

// Every kind keeps its changed settings, placement, rotation and material
// through the project XML; the item without primitive keeps its name only.
TEST_F(SimpleObjectsTest, EveryKindSurvivesTheProjectXml)
{
    auto *o = Add<TekKvSimpleObjects>();
    o->SetDisplayName(QStringLiteral("Furniture"));
    o->SetEasting(567100);
    o->SetNorthing(6210200);
    o->SetElevation(12.5);
    o->RootScale = 2.5;
    o->SetScale(1, 3, 2);
    o->SetKvRotateX(10);
    o->SetKvRotateZ(-30);
    o->SetVisibleOnProfile(true);
    o->RootMaterial().FrontProperties().SetDiffuse(clYellow);
    for (const QString &kind : TekKvSimpleObject::KindNames())
        o->AddNewObject(kind, kind + QStringLiteral(" 1"));
    o->AddNewObject(QStringLiteral("Unknown"), QStringLiteral("empty"));

    // Change a setting of each kind away from its default.
    auto *cube = dynamic_cast<TGLCube *>(o->Item(0)->GLSceneObject());
    cube->SetCubeWidth(3.25);
    cube->SetParts(TCubeParts{TCubePart::cpTop, TCubePart::cpLeft});
    auto *sphere = dynamic_cast<TGLSphere *>(o->Item(1)->GLSceneObject());
    sphere->SetSlices(7);
    sphere->SetTop(45);
    sphere->SetBottomCap(TCapType::ctFlat);
    dynamic_cast<TGLCylinder *>(o->Item(2)->GLSceneObject())->SetTopRadius(0.125);
    dynamic_cast<TGLCone *>(o->Item(5)->GLSceneObject())->SetParts(TConeParts{TConePart::coBottom});
    dynamic_cast<TGLPlane *>(o->Item(6)->GLSceneObject())->SetWidth(8);
    dynamic_cast<TGLDisk *>(o->Item(7)->GLSceneObject())->SetSweepAngle(90);
    dynamic_cast<TGLFrustrum *>(o->Item(8)->GLSceneObject())->SetApexHeight(2.5);
    auto *torus = dynamic_cast<TGLTorus *>(o->Item(9)->GLSceneObject());
    torus->SetRings(40);
    torus->SetMinorRadius(0.2);
    TGLMeshSceneObject *moved = o->Item(3)->GLSceneObject();
    moved->SetPosition(1.5, -2, -20);
    moved->SetScale(2, 1, 4);
    o->Item(3)->SetKvRotateX(15);
    o->Item(3)->SetKvRotateY(-25);
    o->Item(3)->SetKvRotateZ(35);
    moved->SetVisible(false);
    moved->Material().FrontProperties().SetDiffuse(clRed);

    const QString before = XmlOf(o);
    TekKvSimpleObjects *copy = ReloadCopy(o);
    EXPECT_EQ(XmlOf(copy), before);
    ASSERT_EQ(copy->ItemCount(), 11);
    EXPECT_EQ(copy->Item(10)->DisplayName, QStringLiteral("empty"));
    EXPECT_EQ(copy->Item(10)->GLSceneObject(), nullptr);
    EXPECT_DOUBLE_EQ(dynamic_cast<TGLCube *>(copy->Item(0)->GLSceneObject())->CubeWidth(), 3.25);
    EXPECT_EQ(dynamic_cast<TGLCube *>(copy->Item(0)->GLSceneObject())->Parts(),
              (TCubeParts{TCubePart::cpTop, TCubePart::cpLeft}));
    EXPECT_EQ(dynamic_cast<TGLSphere *>(copy->Item(1)->GLSceneObject())->BottomCap(), TCapType::ctFlat);
    EXPECT_EQ(dynamic_cast<TGLTorus *>(copy->Item(9)->GLSceneObject())->Rings(), 40);
    TGLMeshSceneObject *m = copy->Item(3)->GLSceneObject();
    EXPECT_NEAR(m->Position().z(), -20, 1e-9);
    EXPECT_NEAR(copy->Item(3)->KvRotateY(), -25, 1e-6);
    EXPECT_FALSE(m->Visible());
    EXPECT_NEAR(copy->Scale().y(), 3, 1e-9);
    EXPECT_DOUBLE_EQ(copy->RootScale, 2.5);
    EXPECT_TRUE(copy->VisibleOnProfile());
}

// Part flags missing from a file mean "on"; the sphere's latitudes default to
// the full sphere; a missing item list gives no items.
TEST_F(SimpleObjectsTest, MissingElementsReadAsTheirDefaults)
{
    QDomDocument doc;
    QDomElement n = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(n);
    QDomElement list = doc.createElement(QStringLiteral("SimpleObjects"));
    n.appendChild(list);
    auto item = [&](const QString &AClass) {
        QDomElement e = doc.createElement(QStringLiteral("Anything"));
        list.appendChild(e);
        XMLWriteString(e, QStringLiteral("DisplayName"), AClass);
        XMLWriteString(e, QStringLiteral("ClassName"), AClass);
        return e;
    };
    QDomElement cube = item(QStringLiteral("TekKvSimpleCube"));
    XMLWriteBool(cube, QStringLiteral("PartTop"), false);
    item(QStringLiteral("tekkvsimplesphere"));
    auto *o = Add<TekKvSimpleObjects>();
    o->LoadXML(doc, n);
    ASSERT_EQ(o->ItemCount(), 2);
    const TCubeParts parts = dynamic_cast<TGLCube *>(o->Item(0)->GLSceneObject())->Parts();
    EXPECT_FALSE(parts.contains(TCubePart::cpTop));
    for (TCubePart p :
         {TCubePart::cpBottom, TCubePart::cpFront, TCubePart::cpBack, TCubePart::cpLeft, TCubePart::cpRight})
        EXPECT_TRUE(parts.contains(p));
    auto *sphere = dynamic_cast<TGLSphere *>(o->Item(1)->GLSceneObject());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->Top(), 90);
    EXPECT_EQ(sphere->Bottom(), -90);
    EXPECT_TRUE(o->Item(1)->GLSceneObject()->Visible());

    auto *none = Add<TekKvSimpleObjects>();
    QDomElement bare = doc.createElement(QStringLiteral("Bare"));
    none->LoadXML(doc, bare);
    EXPECT_EQ(none->ItemCount(), 0);
}

// The root opacity reaches every geometry's front and back alpha and leaves
// colours alone; the root colour changes the colours and keeps the alphas.
TEST_F(SimpleObjectsTest, RootColourAndOpacitySpreadOverTheGeometries)
{
    auto *o = Add<TekKvSimpleObjects>();
    TGLMeshSceneObject *a = o->AddNewObject(QStringLiteral("Cube"), QStringLiteral("a"))->GLSceneObject();
    TGLMeshSceneObject *b = o->AddNewObject(QStringLiteral("Cone"), QStringLiteral("b"))->GLSceneObject();
    o->AddNewObject(QStringLiteral("none"), QStringLiteral("c"));
    a->Material().FrontProperties().SetDiffuse(clRed);
    b->Material().FrontProperties().SetDiffuse(clBlue);

    o->UpdateAlpha(0.25);
    for (TGLMeshSceneObject *p : {a, b}) {
        EXPECT_FLOAT_EQ(p->Material().FrontProperties().DiffuseAlpha(), 0.25f);
        EXPECT_FLOAT_EQ(p->Material().BackProperties().DiffuseAlpha(), 0.25f);
    }
    EXPECT_FLOAT_EQ(a->Material().FrontProperties().Diffuse().r(), 1.0f) << "the colour stays";
    EXPECT_FLOAT_EQ(b->Material().FrontProperties().Diffuse().b(), 1.0f);

    o->UpdateColor(clLime);
    for (TGLMeshSceneObject *p : {a, b}) {
        const osg::Vec4 d = p->Material().FrontProperties().Diffuse();
        EXPECT_FLOAT_EQ(d.g(), 1.0f);
        EXPECT_FLOAT_EQ(d.r(), 0.0f);
        EXPECT_FLOAT_EQ(p->Material().BackProperties().Ambient().g(), 1.0f);
    }
    EXPECT_FLOAT_EQ(o->RootMaterial().FrontProperties().Diffuse().g(), 1.0f);
}

// The extent holds the geometries' anchor points (offsets in scene axes:
// north is minus scene Z); a scene-extent move keeps the map position.
TEST_F(SimpleObjectsTest, ExtentAndSceneExtentMove)
{
    auto *o = Add<TekKvSimpleObjects>();
    o->SetEasting(1000);
    o->SetNorthing(2000);
    EXPECT_FALSE(o->ExtentObject()->Populated2D()) << "no geometry, no extent";
    o->AddNewObject(QStringLiteral("Cube"), QStringLiteral("a"))->GLSceneObject()->SetPosition(-10, 5, 20);
    o->AddNewObject(QStringLiteral("Sphere"), QStringLiteral("b"))->GLSceneObject()->SetPosition(30, 0, -40);
    o->AddNewObject(QStringLiteral("nothing"), QStringLiteral("c"));
    o->ClearExtents();
    const TqmExtent *e = o->ExtentObject();
    EXPECT_DOUBLE_EQ(e->MinX(), 990);
    EXPECT_DOUBLE_EQ(e->MaxX(), 1030);
    EXPECT_DOUBLE_EQ(e->MinY(), 1980);
    EXPECT_DOUBLE_EQ(e->MaxY(), 2040);

    const TqmExtent before(100, 200, 300, 400), after(150, 250, 320, 420);
    o->SceneExtentChanged(&before, &after);
    EXPECT_DOUBLE_EQ(o->Easting(), 950);
    EXPECT_DOUBLE_EQ(o->Northing(), 1980);
}

// A press on any geometry selects the object, a double click asks the
// manager for the selected object's editor, the info box names the object.
TEST_F(SimpleObjectsTest, MouseOnAGeometry)
{
    auto *o = Add<TekKvSimpleObjects>();
    o->SetDisplayName(QStringLiteral("Benches"));
    auto *shape = dynamic_cast<IekKvMouseObjectEvents *>(
        o->AddNewObject(QStringLiteral("Torus"), QStringLiteral("t"))->GLSceneObject());
    ASSERT_NE(shape, nullptr);
    shape->MouseDblClick();
    EXPECT_EQ(FManager.Posted, QList<int>({KvMsgShowEditor}));
    shape->MouseShowInfo();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Benches\r\r")}));
    EXPECT_FALSE(shape->MouseMovable());
}
