// Vertical cylinders: the cylinder's mesh in the scene against its position,
// radii and elevations, the project XML, picking and the information box.
#include "kvClassRegistry.h"
#include "kvCylinders.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvToolBase.h"
#include "kvUserQuestion.h"
#include "qmXMLUtils.h"
#include "scene/kvGLSceneViewer.h"
#include "kvRecordingSceneUi.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <osg/Geometry>

#include <cfloat>
#include <memory>

namespace {

// Scene x is the easting minus this false easting, so an easting of 567100 lies at scene x 100.
// The offsets in the tests are written relative to these two constants and read as small scene
// distances.
constexpr double kFalseEasting = 567000;
constexpr double kFalseNorthing = 6210000;

// Keeps each posted message number in Posted, in order, so a test can compare the whole list.
// Nothing clears the list during a test, so an unexpected extra message also makes such a
// comparison fail.
class RecordingManager : public TekKalvoraManager
{
public:
    void RefreshTree() override {}
    void PostMessage(int AMsg) override { Posted << AMsg; }
    QList<int> Posted;
};

// A tool that carries nothing but its type, which is enough for code that asks which tool is
// active.
class TestTool : public TekKvToolBase
{
public:
    explicit TestTool(TekKvToolType AType) : TekKvToolBase(AType, 0) {}
};

// Builds a fresh project around each test. The settings, the loading flag and the message handler
// are shared by the whole program and outlive the fixture, so TearDown has to put them back or one
// test would change the next.
class CylindersTest : public ::testing::Test
{
protected:
    // The order matters: the global object comes first, then the settings, manager, message
    // handler and class registration, and the scene is made last. The root object is added once
    // the scene is known to the global object.
    void SetUp() override
    {
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(kFalseEasting);
        ProjectSettings()->SetFalseNorthing(kFalseNorthing);
        ProjectSettings()->SetVerticalScale(1);
        KalvoraFilerEditor()->SetIsLoading(false);
        KalvoraFilerEditor()->SetKvMODVersionRead(TfKalvoraFilerEditor::KvMODVersionWrite);
        FGlobal->SetKalvoraManager(&FManager);
        // Message boxes end up in FMessages and are answered with OK at once, so no test waits for
        // a user. The lambda captures this fixture, which is why the previous handler is kept and
        // restored in TearDown.
        FPreviousHandler = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            FMessages << AText;
            return TModalResult::mrOk;
        });
        // CreateKvObjectByClassName in the XML test looks cylinders up by class name, which needs
        // this registration.
        RegisterCylindersKvObjectClasses();
        FScene = std::make_unique<TekKalvora>(nullptr, true);
        FGlobal->SetKalvora(FScene.get());
        FRoot = new TekKvRootObject(FScene.get());
        FScene->RootObjects()->AddChild(FRoot);
    }
    void TearDown() override
    {
        // Restored first, because the installed handler writes to FMessages of this fixture.
        SetMessageDlgHandler(FPreviousHandler);
        FGlobal->SetActiveTool(nullptr);
        // The scene goes while the global object and the manager are still there, so objects that
        // report to either during their destruction still find them.
        FScene.reset();
        FGlobal->SetKalvoraManager(nullptr);
        KalvoraFilerEditor()->SetIsLoading(false);
        ResetProjectSettings();
        FGlobal.reset();
    }

    // The cylinder joins the root before it gets its values, so the setters run on an object that
    // is already part of the scene. SetRadius gives top and bottom the same radius; a test that
    // wants a cone sets the top radius afterwards.
    TekKvCylinderZ *AddCylinder(double AEasting, double ANorthing, double AMinZ, double AMaxZ, double ARadius)
    {
        auto *c = new TekKvCylinderZ(FRoot);
        FRoot->AddChild(c);
        c->SetEasting(AEasting);
        c->SetNorthing(ANorthing);
        c->SetMinMaxZ(AMinZ, AMaxZ);
        c->SetRadius(ARadius);
        return c;
    }

    void SetTool(TekKvToolType AType) { FGlobal->SetActiveTool(std::make_shared<TestTool>(AType)); }

    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;
    RecordingManager FManager;
    std::unique_ptr<TekKalvora> FScene;
    TekKvRootObject *FRoot = nullptr;
    QStringList FMessages;
    TMessageDlgHandler FPreviousHandler;
    // Fixes the decimal separator for the life of the fixture, so texts such as "20.0" do not
    // depend on the machine's locale.
    TScopedDecimalSeparator FDecimal{QLatin1Char('.')};
};

// The box of the cylinder mesh's vertices in scene coordinates.
osg::BoundingBoxd SceneBox(TekGLCylinder *ACylinder)
{
    // A new box is inverted, with its minimum above its maximum. If there are no vertices it is
    // returned like that, and the comparisons in the caller fail instead of passing by chance.
    osg::BoundingBoxd box;
    osg::Geometry *g = ACylinder->Geometry();
    // Gives null both for a missing geometry and for vertices stored in another array type.
    const auto *v = g ? dynamic_cast<const osg::Vec3Array *>(g->getVertexArray()) : nullptr;
    if (!v)
        return box;
    // OSG multiplies a row vector by the matrix, so the point stands on the left. The float vertex
    // is widened to double first, which keeps the product from losing digits at large scene
    // offsets.
    const osg::Matrixd m = ACylinder->AbsoluteMatrix();
    for (const osg::Vec3f &p : *v)
        box.expandBy(osg::Vec3d(p) * m);
    return box;
}

// Position and elevations are world values; the elevations are given before the vertical scale is
// applied.
struct TGeometryCase
{
    double Easting, Northing, MinZ, MaxZ, Radius, VerticalScale;
};

// The mesh spans exactly the radius around the position and MinZ to MaxZ
// under the vertical scale, also after the scale changes.
TEST_F(CylindersTest, MeshSpansPositionRadiusAndElevations)
{
    // The rows lie on both sides of the false origin and above and below zero. The second one sits
    // at scene x -5000 with radius 2.5, so its mesh must reach from -5002.5 to -4997.5.
    const TGeometryCase cases[] = {
        {kFalseEasting + 100, kFalseNorthing + 200, 0, 100, 10, 1},
        {kFalseEasting - 5000, kFalseNorthing + 12345.5, -250.5, -20, 2.5, 1},
        {kFalseEasting + 3, kFalseNorthing - 7, 12, 12, 1, 1},        // flat
        {kFalseEasting + 900, kFalseNorthing + 900, -40, 60, 4, 5},   // exaggerated
        {kFalseEasting + 1, kFalseNorthing + 1, 1000, 1500, 50, 0.5}, // compressed
    };
    for (const TGeometryCase &c : cases) {
        // The previous row left its own scale behind. Each cylinder is made at scale 1 and
        // rescaled afterwards, so the row tests the update and not just the creation.
        ProjectSettings()->SetVerticalScale(1);
        TekKvCylinderZ *cyl = AddCylinder(c.Easting, c.Northing, c.MinZ, c.MaxZ, c.Radius);
        // A new vertical scale applied afterwards keeps the span.
        ProjectSettings()->SetVerticalScale(c.VerticalScale);
        cyl->UpdateVerticalScale();
        const osg::BoundingBoxd box = SceneBox(cyl->GLCylinder());
        const double x = c.Easting - kFalseEasting;
        // The conversion is left to the project settings. The expected span is symmetric around
        // this value, so the two z checks hold whichever way the scene's z axis runs.
        const double sceneZ = ProjectSettings()->NorthingToSceneZ(c.Northing);
        SCOPED_TRACE(testing::Message() << "minZ " << c.MinZ << " maxZ " << c.MaxZ << " vs " << c.VerticalScale);
        // The box touches the full radius on both axes only if the mesh has vertices in all four
        // axis directions. With six slices, radius 10 and a vertex on the x axis, z would reach
        // only 8.66. The wider tolerance of 1e-3 allows for float vertices.
        EXPECT_NEAR(box.xMin(), x - c.Radius, 1e-3);
        EXPECT_NEAR(box.xMax(), x + c.Radius, 1e-3);
        EXPECT_NEAR(box.zMin(), sceneZ - c.Radius, 1e-3);
        EXPECT_NEAR(box.zMax(), sceneZ + c.Radius, 1e-3);
        // Scale 5 turns -40 to 60 into scene heights -200 to 300, while Elevation stays 10 and
        // Height stays 100: the scale changes the picture, not the object's own values.
        EXPECT_NEAR(box.yMin(), c.MinZ * c.VerticalScale, 1e-3);
        EXPECT_NEAR(box.yMax(), c.MaxZ * c.VerticalScale, 1e-3);
        EXPECT_NEAR(cyl->Elevation(), (c.MinZ + c.MaxZ) / 2, 1e-6);
        EXPECT_NEAR(cyl->Height(), c.MaxZ - c.MinZ, 1e-6);
        EXPECT_NEAR(cyl->Radius(), c.Radius, 1e-9);
        // Extent: the square of the larger radius around the point.
        cyl->UpdateExtentObject();
        const TqmExtent *e = cyl->ExtentObject();
        // The extent is in world coordinates, unlike the mesh box. The first row gives MinX 567090
        // and MaxY 6210210.
        EXPECT_NEAR(e->MinX(), c.Easting - c.Radius, 1e-6);
        EXPECT_NEAR(e->MaxY(), c.Northing + c.Radius, 1e-6);
    }
}

TEST_F(CylindersTest, DefaultsAndPlainCylinderExtentIsEmpty)
{
    // Made without a parent and never added to a root, so the values below are the constructor's
    // own.
    TekKvCylinderZ z;
    EXPECT_EQ(z.DisplayName(), QStringLiteral("New Vertical Cylinder"));
    EXPECT_EQ(z.ObjectType(), TekKvObjectType::otCylinderZ);
    EXPECT_FALSE(z.UseFalseCoords());
    EXPECT_DOUBLE_EQ(z.MinZ(), 0);
    EXPECT_DOUBLE_EQ(z.MaxZ(), 100);
    EXPECT_DOUBLE_EQ(z.Elevation(), 50);
    EXPECT_DOUBLE_EQ(z.Radius(), 10);
    EXPECT_EQ(z.ProfileColor(), clRed);
    EXPECT_EQ(z.GLCylinder()->Material().BlendingMode(), TBlendingMode::bmTransparency);

    TekKvCylinder plain;
    EXPECT_EQ(plain.DisplayName(), QStringLiteral("New Cylinder"));
    EXPECT_EQ(plain.ObjectType(), TekKvObjectType::otCylinder);
    // The position is far from zero, so the zeros expected below cannot be the point itself.
    plain.SetEasting(kFalseEasting + 10);
    plain.SetNorthing(kFalseNorthing + 10);
    plain.UpdateExtentObject();
    // A point has no width: the extent is cleared to zeros.
    EXPECT_DOUBLE_EQ(plain.ExtentObject()->MinX(), 0);
    EXPECT_DOUBLE_EQ(plain.ExtentObject()->MaxX(), 0);
}

// Saved and read back as the project does: the same world place, span,
// radii, slices, colours; while a project loads too (the cylinder keeps its
// world position and does not jump to the false origin).
TEST_F(CylindersTest, ProjectXmlRoundTrip)
{
    TekKvCylinderZ *src = AddCylinder(kFalseEasting + 1234.5, kFalseNorthing - 432.25, -12.5, 87.75, 6);
    // Set after SetRadius(6), so top and bottom differ and a swapped or single stored radius would
    // be noticed.
    src->GLCylinder()->SetTopRadius(8);
    src->GLCylinder()->SetSlices(24);
    src->SetProfileColor(0x00FF00);
    // Differs from the profile colour, so a mix-up of the two in the XML would show.
    src->SetBodyColor(0x0000FF);
    src->SetDisplayName(QStringLiteral("Marker A"));
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    src->SaveXML(doc, node);

    for (bool loading : {false, true}) {
        SCOPED_TRACE(loading ? "project loading" : "object import");
        // The flag is program-wide, and the second pass leaves it set; TearDown clears it.
        KalvoraFilerEditor()->SetIsLoading(loading);
        TekKvObject *o = CreateKvObjectByClassName(QStringLiteral("TekKvCylinderZ"), FRoot);
        ASSERT_NE(o, nullptr);
        FRoot->AddChild(o);
        auto *dst = dynamic_cast<TekKvCylinderZ *>(o);
        ASSERT_NE(dst, nullptr);
        dst->LoadXML(doc, node);
        EXPECT_EQ(dst->DisplayName(), QStringLiteral("Marker A"));
        EXPECT_NEAR(dst->Easting(), kFalseEasting + 1234.5, 1e-6);
        EXPECT_NEAR(dst->Northing(), kFalseNorthing - 432.25, 1e-6);
        EXPECT_DOUBLE_EQ(dst->MinZ(), -12.5);
        EXPECT_DOUBLE_EQ(dst->MaxZ(), 87.75);
        // Not set directly on the source: it is the middle of the span, (-12.5 + 87.75) / 2.
        EXPECT_NEAR(dst->Elevation(), 37.625, 1e-9);
        EXPECT_DOUBLE_EQ(dst->GLCylinder()->TopRadius(), 8);
        EXPECT_DOUBLE_EQ(dst->GLCylinder()->BottomRadius(), 6);
        EXPECT_EQ(dst->GLCylinder()->Slices(), 24);
        EXPECT_EQ(dst->ProfileColor(), TColor(0x00FF00));
        // Compared with the source's material instead of a literal, so the check does not depend
        // on how a TColor becomes a diffuse colour.
        EXPECT_EQ(dst->GLCylinder()->Material().FrontProperties().Diffuse(),
                  src->GLCylinder()->Material().FrontProperties().Diffuse());
    }
}

// A node without the elevations gives a flat cylinder at 0; other values
// keep their defaults; a slice count below three is raised to three.
TEST_F(CylindersTest, MissingValuesInXml)
{
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    // The only value in the node; zero slices could not form a closed side.
    XMLWriteInteger(node, QStringLiteral("Slices"), 0);
    TekKvCylinderZ c;
    c.LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(c.MinZ(), 0);
    // Loading replaces the constructor's 100 here, whereas the radius below stays at its default
    // of 10.
    EXPECT_DOUBLE_EQ(c.MaxZ(), 0);
    EXPECT_DOUBLE_EQ(c.Elevation(), 0);
    EXPECT_DOUBLE_EQ(c.Height(), 0);
    EXPECT_DOUBLE_EQ(c.Radius(), 10);
    EXPECT_EQ(c.ProfileColor(), clRed);
    EXPECT_EQ(c.GLCylinder()->Slices(), 3);
}

// A ray down through the scene hits the cylinder under it, at its top; the
// hit cylinder's mouse events select that cylinder's object and its info box
// shows its own record.
TEST_F(CylindersTest, PickingACylinderGivesItsRecord)
{
    // Set before the cylinders are made, so no UpdateVerticalScale call is needed. The tops then
    // lie at scene heights 60, 10 and 1.
    ProjectSettings()->SetVerticalScale(2);
    // The three do not overlap in plan: they cover easting offsets 95 to 105, 110 to 150 and 499
    // to 501. A vertical ray can therefore meet one of them at most.
    TekKvCylinderZ *a = AddCylinder(kFalseEasting + 100, kFalseNorthing + 100, 10, 30, 5);
    TekKvCylinderZ *b = AddCylinder(kFalseEasting + 130, kFalseNorthing + 100, -50, 5, 20);
    TekKvCylinderZ *c = AddCylinder(kFalseEasting + 500, kFalseNorthing - 300, 0, 0.5, 1);
    a->SetDisplayName(QStringLiteral("A"));
    b->SetDisplayName(QStringLiteral("B"));
    c->SetDisplayName(QStringLiteral("C"));
    TekKvRecordingSceneUi ui;
    SetTool(TekKvToolType::ttInfo);

    struct TPick
    {
        double Easting, Northing;
        TekKvCylinderZ *Expected; // nullptr: nothing is hit
    };
    // Several points lie close to an edge: offset 149 is just inside the second cylinder, which
    // ends at 150, and 151 is just outside.
    const TPick picks[] = {
        {kFalseEasting + 100, kFalseNorthing + 100, a},   {kFalseEasting + 104, kFalseNorthing + 100, a},
        {kFalseEasting + 120, kFalseNorthing + 100, b},   {kFalseEasting + 149, kFalseNorthing + 100, b},
        {kFalseEasting + 500.5, kFalseNorthing - 300, c}, {kFalseEasting + 151, kFalseNorthing + 100, nullptr},
        {kFalseEasting + 300, kFalseNorthing, nullptr},
    };
    for (const TPick &p : picks) {
        SCOPED_TRACE(testing::Message() << "at " << p.Easting - kFalseEasting << ", " << p.Northing - kFalseNorthing);
        // Starts at height 10000, well above the highest top at 60, so the ray enters through a
        // top face.
        const osg::Vec3d start(ProjectSettings()->EastingToSceneX(p.Easting), 1e4,
                               ProjectSettings()->NorthingToSceneZ(p.Northing));
        TekKvCylinderZ *hitBy = nullptr;
        double bestY = -DBL_MAX;
        // Each call tests a single cylinder, so the loop keeps the highest hit, the first one a
        // downward ray would meet. Starting from -DBL_MAX lets a hit below zero count too.
        for (TekKvCylinderZ *cyl : {a, b, c}) {
            TGLRayHit hit;
            if (TGLSceneViewer::RayCastIntersect(cyl->GLCylinder(), start, osg::Vec3d(0, -1, 0), hit)
                && hit.Point.y() > bestY) {
                bestY = hit.Point.y();
                hitBy = cyl;
            }
        }
        EXPECT_EQ(hitBy, p.Expected);
        if (!hitBy)
            continue;
        // The hit point is in scene units, hence the factor 2: the first cylinder with MaxZ 30 is
        // hit at 60.
        EXPECT_NEAR(bestY, hitBy->MaxZ() * 2, 1e-3);
        auto *events = dynamic_cast<IekKvMouseObjectEvents *>(hitBy->GLCylinder());
        ASSERT_NE(events, nullptr);
        // Both records are emptied so that the single selection and the single message belong to
        // this click.
        ui.Selected.clear();
        FMessages.clear();
        // A full click is sent through the graphics object, press and then release. The release
        // brings up the box, as the direct calls of CylinderMouseUp in the next test show.
        events->MouseDown(Qt::LeftButton, {}, 0, 0);
        events->MouseUp(Qt::LeftButton, {}, 0, 0);
        EXPECT_EQ(ui.Selected, std::vector<TekKvObject *>{hitBy});
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_EQ(FMessages[0], hitBy->InfoText());
        EXPECT_TRUE(FMessages[0].startsWith(hitBy->DisplayName() + QChar(13) + QChar(13)));
    }
}

TEST_F(CylindersTest, InfoBoxOnlyWithInfoToolAndLeftButton)
{
    TekKvCylinderZ *c = AddCylinder(kFalseEasting, kFalseNorthing, -10.25, 20, 2.5);
    c->GLCylinder()->SetTopRadius(3);
    c->SetDisplayName(QStringLiteral("Well 7"));
    const QChar cr(13);
    // Lines are separated by a lone carriage return. -10.25 is an exact tie and is expected to
    // round away from zero to -10.3; rounding half to even would give -10.2. The diameters are
    // twice the radii 3 and 2.5.
    const QString expected = QStringLiteral("Well 7") + cr + cr + QStringLiteral("Min Z: -10.3") + cr
                             + QStringLiteral("Max Z: 20.0") + cr + QStringLiteral("Top diameter: 6.0") + cr
                             + QStringLiteral("Bottom diameter: 5.0");
    struct TCase
    {
        TekKvToolType Tool;
        Qt::MouseButton Button;
        bool Shown;
    };
    const TCase cases[] = {
        {TekKvToolType::ttInfo, Qt::LeftButton, true},
        {TekKvToolType::ttInfo, Qt::RightButton, false},
        {TekKvToolType::ttDefault, Qt::LeftButton, false},
    };
    for (const TCase &k : cases) {
        SetTool(k.Tool);
        FMessages.clear();
        // Calls the handler directly, so only the tool and the button decide whether a message
        // appears.
        c->CylinderMouseUp(c->GLCylinder(), k.Button, {}, 0, 0);
        // An ASSERT, because the next check reads the first message and must not run on an empty
        // list.
        ASSERT_EQ(FMessages.size(), k.Shown ? 1 : 0);
        if (k.Shown)
            EXPECT_EQ(FMessages[0], expected);
    }
    // The numbers "0.0" in the program's number format.
    {
        // Lives for this block only. The name "Well 7" holds no point, so replacing every point in
        // the expected text changes just the numbers.
        const TScopedDecimalSeparator comma(QLatin1Char(','));
        SetTool(TekKvToolType::ttInfo);
        FMessages.clear();
        c->CylinderMouseUp(c->GLCylinder(), Qt::LeftButton, {}, 0, 0);
        EXPECT_EQ(FMessages, QStringList{QString(expected).replace(QLatin1Char('.'), QLatin1Char(','))});
    }
    // A double click asks the object manager to open the selected editor.
    c->CylinderMouseDblClick(c->GLCylinder());
    EXPECT_EQ(FManager.Posted, QList<int>{KvMsgShowEditor});
}

// The project's extent moves with its false origin: easting and northing stay.
TEST_F(CylindersTest, MovingTheSceneExtentKeepsWorldPosition)
{
    TekKvCylinderZ *c = AddCylinder(kFalseEasting + 250, kFalseNorthing + 750, 0, 10, 3);
    const TqmExtent oldExtent(kFalseEasting, kFalseEasting + 10000, kFalseNorthing, kFalseNorthing + 10000);
    const TqmExtent newExtent(kFalseEasting - 2000, kFalseEasting + 12000, kFalseNorthing + 500,
                              kFalseNorthing + 10000);
    // The settings move first and the cylinder is told afterwards. Its scene x has to change from
    // 250 to 2250; if it stayed at 250, the easting would read as 565250.
    ProjectSettings()->SetFalseEasting(newExtent.MinX());
    ProjectSettings()->SetFalseNorthing(newExtent.MinY());
    c->SceneExtentChanged(&oldExtent, &newExtent);
    EXPECT_NEAR(c->Easting(), kFalseEasting + 250, 1e-6);
    EXPECT_NEAR(c->Northing(), kFalseNorthing + 750, 1e-6);
    EXPECT_NEAR(c->Elevation(), 5, 1e-6);

    QString info;
    // The caller takes over the returned list, hence the unique_ptr. A cylinder yields one point,
    // at the middle of its span.
    std::unique_ptr<TqmCoords> points(c->GetPointData(false, info));
    ASSERT_EQ(points->Count(), 1);
    EXPECT_NEAR(points->First()->Easting(), kFalseEasting + 250, 1e-6);
    EXPECT_NEAR(points->First()->Elevation(), 5, 1e-6);
}

} // namespace
