// Scene primitives: sizes and defaults, normals, rebuild only on change,
// material state, sky dome, free-form mesh files, space text.
#include "scene/kvGLFreeForm.h"
#include "scene/kvGLMaterial.h"
#include "scene/kvGLPlacedGlyphs.h"
#include "scene/kvGLPrimitives.h"
#include "scene/kvGLSkyDome.h"
#include "scene/kvGLSpaceText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/PolygonMode>
#include <osg/PrimitiveSet>
#include <osg/TexEnv>
#include <osg/Texture2D>
#include <osgText/Text3D>
#include <osgUtil/CullVisitor>
#include <osgUtil/RenderStage>
#include <osgUtil/StateGraph>
#include <osgUtil/UpdateVisitor>
#include <osg/Viewport>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// Measures the vertex array itself instead of asking the drawable for its box, so the result does
// not depend on how an object reports its extent. With another array type the box stays invalid,
// and comparing it with real sizes fails.
osg::BoundingBox VertexBounds(osg::Geometry *AGeometry)
{
    osg::BoundingBox bb;
    const auto *v = dynamic_cast<const osg::Vec3Array *>(AGeometry->getVertexArray());
    if (v)
        for (const osg::Vec3 &p : *v)
            bb.expandBy(p);
    return bb;
}

// Counts indices divided by three, which is right only for plain triangle lists: a cube's 36
// indices give 12. Strips or fans would need another formula.
int TriangleCount(osg::Geometry *AGeometry)
{
    int n = 0;
    for (unsigned i = 0; i < AGeometry->getNumPrimitiveSets(); ++i)
        n += int(AGeometry->getPrimitiveSet(i)->getNumIndices() / 3);
    return n;
}

void ExpectBox(const osg::BoundingBox &bb, osg::Vec3 AMin, osg::Vec3 AMax, const char *AWhat)
{
    // The corners come from single-precision trigonometry, so sizes are compared with a small
    // allowance. AWhat names the shape in a failure message, since one table loop calls this for
    // many shapes.
    const float eps = 1e-4f;
    EXPECT_NEAR(bb.xMin(), AMin.x(), eps) << AWhat;
    EXPECT_NEAR(bb.yMin(), AMin.y(), eps) << AWhat;
    EXPECT_NEAR(bb.zMin(), AMin.z(), eps) << AWhat;
    EXPECT_NEAR(bb.xMax(), AMax.x(), eps) << AWhat;
    EXPECT_NEAR(bb.yMax(), AMax.y(), eps) << AWhat;
    EXPECT_NEAR(bb.zMax(), AMax.z(), eps) << AWhat;
}

} // namespace

TEST(GLPrimitivesGeometry, VertexBoundsMatchTheSizes)
{
    struct Case
    {
        const char *name;
        // Each case carries a factory, so that its object is built and configured when its turn
        // comes in the loop. The lambdas return pointers to the concrete types, which convert to
        // the common mesh base.
        std::function<std::unique_ptr<TGLMeshSceneObject>()> make;
        osg::Vec3 min, max;
    };
    const Case cases[] = {
        {"cube 2x3x4",
         [] {
             auto c = std::make_unique<TGLCube>();
             c->SetCubeWidth(2);
             c->SetCubeHeight(3);
             c->SetCubeDepth(4);
             return c;
         },
         {-1, -1.5f, -2},
         {1, 1.5f, 2}},
        {"sphere r 2",
         [] {
             auto s = std::make_unique<TGLSphere>();
             s->SetRadius(2);
             return s;
         },
         {-2, -2, -2},
         {2, 2, 2}},
        {"half sphere",
         [] {
             auto s = std::make_unique<TGLSphere>();
             // Starting the latitude at 0 instead of the default -90 cuts the sphere at its
             // equator. With the default radius 0.5 the box then runs from y = 0 to y = 0.5.
             s->SetBottom(0);
             s->SetBottomCap(TCapType::ctFlat);
             return s;
         },
         {-0.5f, 0, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"cylinder r 1.5 h 3",
         [] {
             auto c = std::make_unique<TGLCylinder>();
             // Both radii are set because each end of the cylinder has its own. The axis is Y and
             // the body is centred, so a height of 3 reaches from -1.5 to 1.5.
             c->SetBottomRadius(1.5);
             c->SetTopRadius(1.5);
             c->SetHeight(3);
             return c;
         },
         {-1.5f, -1.5f, -1.5f},
         {1.5f, 1.5f, 1.5f}},
        {"cone r 1 h 4",
         [] {
             auto c = std::make_unique<TGLCone>();
             c->SetBottomRadius(1);
             c->SetHeight(4);
             return c;
         },
         {-1, -2, -1},
         {1, 2, 1}},
        {"annulus",
         [] {
             auto a = std::make_unique<TGLAnnulus>();
             // The widest radius, 3 at the bottom, decides the extent in X and Z. The inner radii
             // cut the hole and leave the box unchanged.
             a->SetBottomRadius(3);
             a->SetTopRadius(2);
             a->SetBottomInnerRadius(1);
             a->SetTopInnerRadius(1);
             a->SetHeight(0.4);
             return a;
         },
         {-3, -0.2f, -3},
         {3, 0.2f, 3}},
        {"frustum 2x4 h 1",
         [] {
             auto f = std::make_unique<TGLFrustrum>();
             f->SetBaseWidth(2);
             f->SetBaseDepth(4);
             f->SetHeight(1);
             // The base of 2 by 4 and half the height on either side of the centre give the box.
             // The apex height shapes the slope of the sides and does not appear in the expected
             // bounds.
             f->SetApexHeight(2);
             return f;
         },
         {-1, -0.5f, -2},
         {1, 0.5f, 2}},
        {"disk r 2",
         [] {
             auto d = std::make_unique<TGLDisk>();
             d->SetOuterRadius(2);
             return d;
         },
         {-2, -2, 0},
         {2, 2, 0}},
        {"quarter disk from +Y to +X",
         [] {
             auto d = std::make_unique<TGLDisk>();
             d->SetOuterRadius(1);
             // The sweep starts at +Y and runs clockwise as seen from +Z, so 90 degrees fill just
             // the quadrant where X and Y are both positive.
             d->SetSweepAngle(90);
             return d;
         },
         {0, 0, 0},
         {1, 1, 0}},
        {"plane 4x2",
         [] {
             auto p = std::make_unique<TGLPlane>();
             p->SetWidth(4);
             p->SetHeight(2);
             return p;
         },
         {-2, -1, 0},
         {2, 1, 0}},
        {"torus",
         [] {
             // Ring and side counts that put vertices on the extremes.
             auto t = std::make_unique<TGLTorus>();
             // Both counts are multiples of four, unlike the defaults 25 and 15, so vertices fall
             // on each axis direction. The outer reach is then 0.4 + 0.1 = 0.5 exactly, and the
             // thickness is 0.1 either way.
             t->SetRings(24);
             t->SetSides(16);
             return t;
         },
         {-0.5f, -0.5f, -0.1f},
         {0.5f, 0.5f, 0.1f}},
        {"arrow line h 2",
         [] {
             auto a = std::make_unique<TGLArrowLine>();
             a->SetHeight(2);
             return a;
         },
         {-0.2f, -0.2f, -1},
         {0.2f, 0.2f, 1}},
        {"pipe",
         [] {
             auto p = std::make_unique<TGLPipe>();
             // The nodes form the centre line. The radius widens it in X and Z, while the ends
             // stay flat at the first and last node, so Y runs from 0 to 10.
             p->AddNode(0, 0, 0);
             p->AddNode(0, 10, 0);
             p->SetRadius(0.5);
             return p;
         },
         {-0.5f, 0, -0.5f},
         {0.5f, 10, 0.5f}},
        {"extrusion",
         [] {
             auto e = std::make_unique<TGLExtrusionSolid>();
             // L-shaped outline, clockwise: the solid must not care.
             for (auto [x, y] : {std::pair{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}})
                 e->AddNode(x, y, 0);
             // The outline lies in the XY plane and is pushed along +Z from 0, not centred as the
             // cylinder and cube are.
             e->SetHeight(3);
             return e;
         },
         {0, 0, 0},
         {2, 2, 3}},
        {"revolution",
         [] {
             auto r = std::make_unique<TGLRevolutionSolid>();
             // The nodes are a profile turned around the Y axis: a node's X is its distance from
             // the axis. The middle node at X = 2 therefore sets the extent to 2 in both X and Z.
             r->AddNode(1, -1, 0);
             r->AddNode(2, 0, 0);
             r->AddNode(1, 1, 0);
             return r;
         },
         {-2, -1, -2},
         {2, 1, 2}},
    };
    for (const Case &c : cases) {
        auto obj = c.make();
        // Asking for the geometry builds a pending mesh, so the sizes set by the factory are
        // already in the vertices. The pointer is used only while obj lives, within this pass of
        // the loop.
        osg::Geometry *g = obj->Geometry();
        ASSERT_GT(TriangleCount(g), 0) << c.name;
        ExpectBox(VertexBounds(g), c.min, c.max, c.name);
        // Every triangle turns its front to the side its normals point to.
        const auto *v = static_cast<const osg::Vec3Array *>(g->getVertexArray());
        const auto *n = static_cast<const osg::Vec3Array *>(g->getNormalArray());
        // The casts are unchecked: they rely on these meshes storing three-component vertices and
        // normals and a single list of unsigned indices as the first primitive set.
        const auto *idx = static_cast<const osg::DrawElementsUInt *>(g->getPrimitiveSet(0));
        int wrong = 0;
        for (size_t t = 0; t + 2 < idx->size(); t += 3) {
            const unsigned a = (*idx)[t], b = (*idx)[t + 1], cc = (*idx)[t + 2];
            // In OSG the caret is the cross product. For corners (0,0,0), (1,0,0), (0,1,0) it
            // gives (0,0,1), so a counter-clockwise triangle faces its viewer, as OpenGL's default
            // front face does.
            const osg::Vec3 face = ((*v)[b] - (*v)[a]) ^ ((*v)[cc] - (*v)[a]);
            if (face.length() < 1e-9f)
                continue; // collapsed at a pole or centre
            // The star is the dot product. Summing the three corner normals gives the average
            // direction of a curved patch, and only the sign matters, so no scaling is needed. A
            // normal lying in the triangle's plane counts as wrong as well.
            if (face * ((*n)[a] + (*n)[b] + (*n)[cc]) <= 0)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(GLPrimitivesGeometry, PolyhedraHaveTheirFacesWithCornersOnTheUnitSphere)
{
    TGLDodecahedron d;
    TGLIcosahedron i;
    struct Case
    {
        TGLMeshSceneObject *obj;
        int triangles;
    };
    // 12 pentagons (3 triangles each), 20 triangles.
    for (const Case &c : {Case{&d, 36}, Case{&i, 20}}) {
        osg::Geometry *g = c.obj->Geometry();
        EXPECT_EQ(TriangleCount(g), c.triangles);
        const auto *v = static_cast<const osg::Vec3Array *>(g->getVertexArray());
        const auto *n = static_cast<const osg::Vec3Array *>(g->getNormalArray());
        // For a flat face the dot product of a corner and the normal is the distance of the face
        // from the centre. With corners at distance 1 that is about 0.795 for both solids, so 0.5
        // leaves room for rounding while a normal turned inwards gives a negative value.
        for (size_t k = 0; k < v->size(); ++k) {
            EXPECT_NEAR((*v)[k].length(), 1.0f, 1e-4f);
            // Flat faces point away from the centre.
            EXPECT_GT((*v)[k] * (*n)[k], 0.5f);
        }
    }
}

TEST(GLPrimitivesGeometry, NormalsAreUnitAndPointOutwards)
{
    TGLSphere sphere;
    // A radius other than 1 separates position from normal: a vertex must be divided by 3 to match
    // its normal. With radius 1 a mesh that copied positions into normals would pass too.
    sphere.SetRadius(3);
    osg::Geometry *g = sphere.Geometry();
    const auto *v = static_cast<const osg::Vec3Array *>(g->getVertexArray());
    const auto *n = static_cast<const osg::Vec3Array *>(g->getNormalArray());
    ASSERT_EQ(v->size(), n->size());
    // Per-vertex binding makes the equal array sizes meaningful, since the loop pairs normal k
    // with vertex k.
    EXPECT_EQ(g->getNormalArray()->getBinding(), osg::Array::BIND_PER_VERTEX);
    // 16 slices and 16 stacks: a 17 x 17 vertex grid.
    EXPECT_EQ(v->size(), 17u * 17u);
    for (size_t k = 0; k < v->size(); ++k) {
        EXPECT_NEAR((*n)[k].length(), 1.0f, 1e-5f);
        EXPECT_NEAR(((*v)[k] / 3.0f - (*n)[k]).length(), 0.0f, 1e-5f);
    }

    // The default cylinder is centred on the origin, so an outward normal gives a positive product
    // on the side (radius 0.5) and on the caps (half height 0.5). The small negative bound only
    // absorbs rounding.
    TGLCylinder cyl;
    g = cyl.Geometry();
    v = static_cast<const osg::Vec3Array *>(g->getVertexArray());
    n = static_cast<const osg::Vec3Array *>(g->getNormalArray());
    for (size_t k = 0; k < v->size(); ++k) {
        EXPECT_NEAR((*n)[k].length(), 1.0f, 1e-5f);
        EXPECT_GE((*v)[k] * (*n)[k], -1e-5f) << "normal " << k << " points inwards";
    }
}

TEST(GLPrimitivesDefaults, ClassicDefaults)
{
    // Other tests build on these defaults without setting them: the half sphere's bounds use the
    // radius 0.5, the 17 x 17 grid uses 16 slices and stacks, and the cube with a left-out face
    // starts from size 1.
    TGLCube cube;
    EXPECT_EQ(cube.CubeWidth(), 1);
    EXPECT_EQ(cube.CubeHeight(), 1);
    EXPECT_EQ(cube.CubeDepth(), 1);
    TGLSphere sphere;
    EXPECT_EQ(sphere.Radius(), 0.5);
    EXPECT_EQ(sphere.Slices(), 16);
    EXPECT_EQ(sphere.Stacks(), 16);
    EXPECT_EQ(sphere.Top(), 90);
    EXPECT_EQ(sphere.Bottom(), -90);
    EXPECT_EQ(sphere.Stop(), 360);
    TGLCylinder cyl;
    EXPECT_EQ(cyl.TopRadius(), 0.5);
    EXPECT_EQ(cyl.BottomRadius(), 0.5);
    EXPECT_EQ(cyl.Height(), 1);
    EXPECT_EQ(cyl.Slices(), 16);
    EXPECT_EQ(cyl.Stacks(), 4);
    EXPECT_EQ(cyl.Loops(), 1);
    TGLDisk disk;
    EXPECT_EQ(disk.InnerRadius(), 0);
    EXPECT_EQ(disk.OuterRadius(), 0.5);
    EXPECT_EQ(disk.Loops(), 2);
    EXPECT_EQ(disk.SweepAngle(), 360);
    TGLFrustrum fr;
    EXPECT_EQ(fr.ApexHeight(), 1);
    EXPECT_EQ(fr.Height(), 0.5);
    TGLTorus torus;
    EXPECT_EQ(torus.MajorRadius(), 0.4);
    EXPECT_EQ(torus.MinorRadius(), 0.1);
    EXPECT_EQ(torus.Rings(), 25);
    EXPECT_EQ(torus.Sides(), 15);
}

TEST(GLPrimitivesGeometry, PartsLeaveOutFaces)
{
    TGLCube cube;
    EXPECT_EQ(TriangleCount(cube.Geometry()), 12);
    // SetParts takes the whole set, so the current parts are copied, reduced by one and written
    // back. Six faces of two triangles give 12, and five give 10.
    TCubeParts parts = cube.Parts();
    parts -= TCubePart::cpLeft;
    cube.SetParts(parts);
    EXPECT_EQ(TriangleCount(cube.Geometry()), 10);
    // Without the left face nothing lies at x = -0.5 with a -X normal.
    const auto *n = static_cast<const osg::Vec3Array *>(cube.Geometry()->getNormalArray());
    for (const osg::Vec3 &nn : *n)
        EXPECT_NE(nn, osg::Vec3(-1, 0, 0));
}

TEST(GLPrimitivesGeometry, ExtrusionCapsCoverAConcaveOutlineExactly)
{
    TGLExtrusionSolid e;
    // L-shape of area 3, given clockwise.
    for (auto [x, y] : {std::pair{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}})
        e.AddNode(x, y, 0);
    // With only the stop polygon left, neither the side walls nor the other cap add to the area
    // summed below.
    e.SetParts(TExtrusionSolidParts{TExtrusionSolidPart::espStopPolygon});
    osg::Geometry *g = e.Geometry();
    const auto *v = static_cast<const osg::Vec3Array *>(g->getVertexArray());
    const auto *idx = static_cast<const osg::DrawElementsUInt *>(g->getPrimitiveSet(0));
    double area = 0;
    for (size_t t = 0; t + 2 < idx->size(); t += 3) {
        const osg::Vec3 &a = (*v)[(*idx)[t]], &b = (*v)[(*idx)[t + 1]], &c = (*v)[(*idx)[t + 2]];
        const osg::Vec3 n = (b - a) ^ (c - a);
        // The outline was given clockwise, which seen from +Z would turn the cap the wrong way.
        // The solid has to reverse it for the cross product to point to +Z.
        EXPECT_GT(n.z(), 0) << "triangle " << t / 3 << " faces away from the stop side";
        area += n.length() / 2;
    }
    // The outline is a 2 x 2 square without a 1 x 1 corner, hence 3. A triangulation that bridged
    // the notch to the convex hull would cover 3.5, so the sum reveals a cap that ignores the
    // concave corner.
    EXPECT_NEAR(area, 3.0, 1e-6);
}

TEST(GLPrimitivesRebuild, OnlyAChangedValueRebuildsTheMesh)
{
    TGLCube cube;
    osg::Geometry *g = cube.Geometry();
    const osg::Array *before = g->getVertexArray();
    // Geometry() has just built the mesh, which clears the pending flag. From here on the flag
    // reflects only the setters called below.
    EXPECT_FALSE(cube.RebuildPending());

    cube.SetCubeWidth(1); // same value
    cube.SetParts(cube.Parts());
    EXPECT_FALSE(cube.RebuildPending());
    EXPECT_EQ(cube.Geometry()->getVertexArray(), before);

    // Setters mark the mesh as outdated and leave the work to the next request, so two changes
    // cost one rebuild. Width 5 and height 6 give halves of 2.5 and 3, and the untouched depth
    // stays at 0.5 either way.
    cube.SetCubeWidth(5);
    cube.SetCubeHeight(6);
    EXPECT_TRUE(cube.RebuildPending());
    const osg::Array *after = cube.Geometry()->getVertexArray();
    EXPECT_NE(after, before);
    EXPECT_FALSE(cube.RebuildPending());
    ExpectBox(VertexBounds(cube.Geometry()), {-2.5f, -3, -0.5f}, {2.5f, 3, 0.5f}, "resized cube");
}

TEST(GLPrimitivesRebuild, UpdatePassBuildsPendingMesh)
{
    TGLSphere sphere;
    sphere.SetRadius(4);
    // The precondition makes the last check meaningful: the mesh is still pending, because nothing
    // has asked for its geometry yet.
    ASSERT_TRUE(sphere.RebuildPending());
    osgUtil::UpdateVisitor update;
    // The scene's update traversal is the other way to a built mesh. It reaches the object through
    // its node, so drawing does not depend on anybody calling Geometry().
    sphere.Node()->accept(update);
    EXPECT_FALSE(sphere.RebuildPending());
}

// ---- material ---------------------------------------------------------------

TEST(GLMaterial, ColoursBlendingFogAndPolygonModeReachTheStateSet)
{
    TGLCube cube;
    TGLMaterial &m = cube.Material();
    // The content node carries the material's own state set, not a copy, so later changes to the
    // material reach the drawn object without assigning it again.
    EXPECT_EQ(cube.Content()->getStateSet(), m.StateSet());

    m.FrontProperties().SetDiffuse(kv::rgbColor(255, 0, 0));
    m.FrontProperties().SetAmbient(kv::rgbColor(0, 0, 255));
    auto *mat = dynamic_cast<osg::Material *>(m.StateSet()->getAttribute(osg::StateAttribute::MATERIAL));
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->getDiffuse(osg::Material::FRONT), osg::Vec4(1, 0, 0, 1));
    EXPECT_EQ(mat->getAmbient(osg::Material::FRONT), osg::Vec4(0, 0, 1, 1));
    // Unlit drawing uses the overall colour.
    EXPECT_EQ((*m.ColorArray())[0], osg::Vec4(1, 0, 0, 1));
    // The mesh uses the very array the material holds. A new diffuse colour therefore shows in
    // unlit drawing without a rebuild of the mesh.
    EXPECT_EQ(cube.Geometry()->getColorArray(), m.ColorArray());

    EXPECT_EQ(m.StateSet()->getAttribute(osg::StateAttribute::BLENDFUNC), nullptr);
    m.FrontProperties().SetDiffuseAlpha(0.5f);
    // Transparency needs two things: a blend function, and the transparent bin, which OSG draws
    // after the opaque one and sorts by depth. Alpha alone, set one step earlier, changes neither.
    m.SetBlendingMode(TBlendingMode::bmTransparency);
    EXPECT_NE(m.StateSet()->getAttribute(osg::StateAttribute::BLENDFUNC), nullptr);
    EXPECT_EQ(m.StateSet()->getRenderingHint(), int(osg::StateSet::TRANSPARENT_BIN));
    // The attribute is looked up again instead of reusing mat, so the check holds whether the
    // material edits its attribute or replaces it.
    mat = dynamic_cast<osg::Material *>(m.StateSet()->getAttribute(osg::StateAttribute::MATERIAL));
    EXPECT_FLOAT_EQ(mat->getDiffuse(osg::Material::FRONT).a(), 0.5f);
    m.SetBlendingMode(TBlendingMode::bmOpaque);
    EXPECT_EQ(m.StateSet()->getAttribute(osg::StateAttribute::BLENDFUNC), nullptr);

    // INHERIT is what OSG reports for a mode that the state set does not mention, so by default
    // fog is left to the nodes above.
    EXPECT_EQ(m.StateSet()->getMode(GL_FOG), osg::StateAttribute::INHERIT);
    m.SetIgnoreFog(true);
    EXPECT_TRUE(m.IgnoreFog());
    EXPECT_EQ(m.StateSet()->getMode(GL_FOG) & osg::StateAttribute::ON, 0u);
    // Switching fog off is not enough where a parent state set forces it on with OVERRIDE.
    // PROTECTED makes this node's own setting win.
    EXPECT_NE(m.StateSet()->getMode(GL_FOG) & osg::StateAttribute::PROTECTED, 0u);
    m.SetIgnoreFog(false);
    // Ending the exception has to remove the mode, not set it to ON, or the object would show fog
    // in a scene that has none.
    EXPECT_EQ(m.StateSet()->getMode(GL_FOG), osg::StateAttribute::INHERIT);

    m.SetPolygonMode(TPolygonMode::pmLines);
    auto *pm = dynamic_cast<osg::PolygonMode *>(m.StateSet()->getAttribute(osg::StateAttribute::POLYGONMODE));
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->getMode(osg::PolygonMode::FRONT), osg::PolygonMode::LINE);
}

TEST(GLMaterial, AssignCopiesTheLook)
{
    TGLMaterial a, b;
    a.FrontProperties().SetDiffuse(osg::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    a.BackProperties().SetAmbient(kv::rgbColor(0, 255, 0));
    a.SetBlendingMode(TBlendingMode::bmAdditive);
    a.SetNoLighting(true);
    // The target's state set must follow along with its property values. The lighting mode read
    // from b at the end shows that the copy reached what OSG draws.
    b.Assign(a);
    EXPECT_EQ(b.FrontProperties().Diffuse(), osg::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(b.BackProperties().Ambient(), osg::Vec4(0, 1, 0, 1));
    EXPECT_EQ(b.BlendingMode(), TBlendingMode::bmAdditive);
    EXPECT_TRUE(b.NoLighting());
    EXPECT_EQ(b.StateSet()->getMode(GL_LIGHTING) & osg::StateAttribute::ON, 0u);
}

TEST(GLMaterial, TextureIsDrawnOnlyWhenEnabledWithAPicture)
{
    TGLMaterial m;
    EXPECT_TRUE(m.Texture().Disabled());
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    // One black pixel in the top left corner, with the rest in a dark but not black colour, lets
    // the alpha rule below hit exactly one pixel. It also reveals whether rows were flipped.
    img.setPixel(0, 0, qRgb(0, 0, 0));
    m.Texture().SetImage(img);
    // A picture alone attaches nothing: the texture is disabled by default and must be enabled
    // before it enters the state set.
    EXPECT_EQ(m.StateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE), nullptr);

    m.Texture().SetDisabled(false);
    m.Texture().SetTextureMode(TGLTextureMode::tmModulate);
    m.Texture().SetMagFilter(TGLMagFilter::maNearest);
    auto *tex = dynamic_cast<osg::Texture2D *>(m.StateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->getImage(), nullptr);
    EXPECT_EQ(tex->getImage()->s(), 4);
    EXPECT_EQ(tex->getImage()->t(), 2);
    EXPECT_EQ(tex->getFilter(osg::Texture::MAG_FILTER), osg::Texture::NEAREST);
    auto *env = dynamic_cast<osg::TexEnv *>(m.StateSet()->getTextureAttribute(0, osg::StateAttribute::TEXENV));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->getMode(), osg::TexEnv::MODULATE);

    // Black becomes see-through; the picture's top row is the texture's last row.
    m.Texture().SetImageAlpha(TGLTextureImageAlpha::tiaSuperBlackTransparent);
    // The image is read again from the same texture object after the rule changed, so the new
    // alpha has to reach the texture already attached. Column 0 of row 1 is the picture's black
    // corner, and row 0 is its lower row with red 10.
    const osg::Image *oi = tex->getImage();
    EXPECT_EQ(oi->data(0, 1)[3], 0);
    EXPECT_EQ(oi->data(1, 1)[3], 255);
    EXPECT_EQ(oi->data(0, 0)[3], 255);
    EXPECT_EQ(oi->data(1, 0)[0], 10);

    m.Texture().SetDisabled(true);
    EXPECT_EQ(m.StateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE), nullptr);
}

TEST(GLMaterial, ImageAlphaRules)
{
    TGLMaterial m;
    QImage img(2, 1, QImage::Format_ARGB32);
    // The alphas 40 and 200 differ from each expected result except that of tiaDefault, so a rule
    // that wrongly kept the picture's own alpha would be noticed.
    img.setPixel(0, 0, qRgba(90, 90, 90, 40));
    img.setPixel(1, 0, qRgba(255, 0, 0, 200));
    m.Texture().SetImage(img);
    struct Case
    {
        TGLTextureImageAlpha rule;
        int alpha0, alpha1, red0;
    };
    // Intensity is the mean of the channels: 90 for the grey pixel and 255 / 3 = 85 for the red
    // one. The inverse rule gives 255 - 90 = 165 and 170, and it changes the colour too. In a
    // picture of one row the first pixel is the top left and the second the bottom right.
    const Case cases[] = {
        {TGLTextureImageAlpha::tiaDefault, 40, 200, 90},
        {TGLTextureImageAlpha::tiaAlphaFromIntensity, 90, 85, 90},
        {TGLTextureImageAlpha::tiaOpaque, 255, 255, 90},
        {TGLTextureImageAlpha::tiaLuminance, 90, 85, 90},
        {TGLTextureImageAlpha::tiaInverseLuminance, 165, 170, 165},
        {TGLTextureImageAlpha::tiaTopLeftPointColorTransparent, 0, 255, 90},
        {TGLTextureImageAlpha::tiaBottomRightPointColorTransparent, 255, 0, 90},
    };
    for (const Case &c : cases) {
        // The rules run one after another on one texture, so each must start from the stored
        // picture. The inverse rule turns red into 165, yet the case after it expects 90 again.
        m.Texture().SetImageAlpha(c.rule);
        const QImage out = m.Texture().ProcessedImage();
        // A pixel takes four bytes with alpha last, so bytes 3 and 7 are the alphas of the two
        // pixels and byte 0 is the first colour byte of pixel 0.
        EXPECT_EQ(out.constScanLine(0)[3], c.alpha0) << int(c.rule);
        EXPECT_EQ(out.constScanLine(0)[7], c.alpha1) << int(c.rule);
        EXPECT_EQ(out.constScanLine(0)[0], c.red0) << int(c.rule);
    }
}

// ---- sky dome ---------------------------------------------------------------

TEST(GLSkyDome, BackgroundIgnoresDepthAndIsDrawnFirst)
{
    TGLEarthSkyDome dome;
    EXPECT_EQ(dome.SunElevation(), 75);
    // Find the state set that carries the depth setting below the content.
    osg::Node *pass = dome.Content()->getChild(0);
    osg::StateSet *ss = pass->getStateSet();
    ASSERT_NE(ss, nullptr);
    auto *depth = dynamic_cast<osg::Depth *>(ss->getAttribute(osg::StateAttribute::DEPTH));
    ASSERT_NE(depth, nullptr);
    // Passing each depth test without writing depth, in a bin numbered before the default 0, lets
    // the dome fill the background first and whatever is drawn later cover it, however near the
    // dome's surface may be.
    EXPECT_EQ(depth->getFunction(), osg::Depth::ALWAYS);
    EXPECT_FALSE(depth->getWriteMask());
    EXPECT_EQ(ss->getBinNumber(), -1);
    EXPECT_EQ(ss->getMode(GL_LIGHTING) & osg::StateAttribute::ON, 0u);
    // The dome adds nothing to the scene's extent.
    EXPECT_FALSE(dome.Geometry()->getBoundingBox().valid());
    // Rules out the simple reason for an invalid box: the mesh is there, and its extent is
    // withheld on purpose.
    EXPECT_GT(TriangleCount(dome.Geometry()), 0);

    // The option swaps the comparison within the same state set: ss is not fetched again, only the
    // depth attribute is.
    dome.SetOptions(TEarthSkydomeOptions{TEarthSkydomeOption::esoDepthTest});
    depth = dynamic_cast<osg::Depth *>(ss->getAttribute(osg::StateAttribute::DEPTH));
    EXPECT_EQ(depth->getFunction(), osg::Depth::LEQUAL);
}

TEST(GLSkyDome, ZenithIsTheScenesUpAlsoAfterSettingUpVectorZMinus)
{
    TGLEarthSkyDome dome;
    auto expectNear = [](const osg::Vec3d &a, const osg::Vec3d &b) { EXPECT_LT((a - b).length(), 1e-9); };
    // The dome's own zenith is local +Z while the scene's up is +Y, so the untouched dome must
    // already carry a rotation between the two.
    expectNear(dome.LocalToAbsolute(osg::Vec3d(0, 0, 1)), osg::Vec3d(0, 1, 0));
    // An up vector along -Z must not tip the sky over: the zenith stays at scene +Y, as before the
    // call.
    dome.SetUp(osg::Vec3d(0, 0, -1));
    expectNear(dome.LocalToAbsolute(osg::Vec3d(0, 0, 1)), osg::Vec3d(0, 1, 0));
    // The sun's side is the south (scene +Z).
    expectNear(dome.LocalToAbsolute(osg::Vec3d(0, -1, 0)), osg::Vec3d(0, 0, 1));
}

TEST(GLSkyDome, GradientFollowsTheSun)
{
    TGLEarthSkyDome dome;
    // Local directions: zenith +Z.
    const osg::Vec3d zenith(0, 0, 1), horizon(1, 0, 0.01), below(0, 0, -1);
    dome.SetSunElevation(60);
    // Colours are asked by direction in local axes, so these checks need no mesh. Brightness is
    // compared as the sum of the three channels.
    const osg::Vec4 dayZenith = dome.SkyColorAt(zenith);
    const osg::Vec4 dayHorizon = dome.SkyColorAt(horizon);
    // Blue sky above, paler haze at the horizon.
    EXPECT_GT(dayZenith.b(), dayZenith.r());
    EXPECT_GT(dayHorizon.r() + dayHorizon.g() + dayHorizon.b(), dayZenith.r() + dayZenith.g() + dayZenith.b());
    // Below the horizon the gradient ends, and the single deep colour takes over without any
    // blending with the sky.
    EXPECT_EQ(dome.SkyColorAt(below), dome.DeepColor());

    dome.SetSunElevation(-45);
    const osg::Vec4 night = dome.SkyColorAt(zenith);
    EXPECT_LT(night.r() + night.g() + night.b(), 0.05f);

    // The per-vertex colours follow, after one rebuild.
    dome.SetSunElevation(60);
    const osg::Array *before = dome.Geometry()->getColorArray();
    // Setting the same elevation again must keep the colour array. An unchanged pointer shows that
    // no rebuild took place.
    dome.SetSunElevation(60);
    EXPECT_EQ(dome.Geometry()->getColorArray(), before);
    dome.SetSunElevation(-30);
    const auto *colours = static_cast<const osg::Vec4Array *>(dome.Geometry()->getColorArray());
    EXPECT_NE(static_cast<const osg::Array *>(colours), before);
    const auto *verts = static_cast<const osg::Vec3Array *>(dome.Geometry()->getVertexArray());
    ASSERT_EQ(colours->size(), verts->size());
    // The vertex positions serve as directions. The comparison is exact, so the mesh has to take
    // its colours from the same calculation that SkyColorAt offers to callers.
    for (size_t i = 0; i < verts->size(); ++i)
        EXPECT_EQ((*colours)[i], dome.SkyColorAt(osg::Vec3d((*verts)[i])));

    // Elevations beyond the zenith are clamped, not wrapped: 200 becomes 90.
    dome.SetSunElevation(200);
    EXPECT_EQ(dome.SunElevation(), 90);
}

namespace {

// Holds the outcome of a cull pass together with the objects it points into. The render bins keep
// plain pointers to state graphs, so the graph has to live as long as the stage is examined.
struct CullResult
{
    double zNear = 0, zFar = 0;
    osg::ref_ptr<osgUtil::RenderStage> stage;
    osg::ref_ptr<osgUtil::CullVisitor> visitor; // owns the render leaves
    osg::ref_ptr<osgUtil::StateGraph> graph;
};

// One cull pass with near/far computed from the drawables, eye at AEye looking along -Z.
CullResult CullScene(TGLScene &AScene, const osg::Vec3d &AEye)
{
    CullResult r;
    r.visitor = new osgUtil::CullVisitor;
    r.graph = new osgUtil::StateGraph;
    osgUtil::CullVisitor *cv = r.visitor.get();
    osgUtil::StateGraph *sg = r.graph.get();
    r.stage = new osgUtil::RenderStage;
    osg::ref_ptr<osg::Viewport> vp = new osg::Viewport(0, 0, 800, 600);
    // The visitor sorts drawables into this graph and stage while it traverses, so both must be in
    // place before the scene accepts it.
    cv->setStateGraph(sg);
    cv->setRenderStage(r.stage.get());
    r.stage->setViewport(vp.get());
    cv->pushViewport(vp.get());
    // The planes 1 and 1e6 are only the starting projection. They matter for the dome, whose drawn
    // size is derived from them, while the near and far values returned come from the drawables.
    osg::ref_ptr<osg::RefMatrix> proj = new osg::RefMatrix(osg::Matrix::perspective(60, 800.0 / 600.0, 1, 1e6));
    osg::ref_ptr<osg::RefMatrix> view =
        new osg::RefMatrix(osg::Matrix::lookAt(AEye, AEye + osg::Vec3d(0, 0, -1), osg::Vec3d(0, 1, 0)));
    cv->pushProjectionMatrix(proj.get());
    cv->pushModelViewMatrix(view.get(), osg::Transform::ABSOLUTE_RF);
    // Bounding volumes are enough here and cheaper than primitives. They also mean that an object
    // without a valid box cannot move the planes.
    cv->setComputeNearFarMode(osg::CullSettings::COMPUTE_NEAR_FAR_USING_BOUNDING_VOLUMES);
    AScene.SceneNode()->accept(*cv);
    // The pops mirror the pushes in reverse order. OSG finishes its near and far calculation when
    // the projection matrix is popped, so the planes are read only afterwards.
    cv->popModelViewMatrix();
    cv->popProjectionMatrix();
    cv->popViewport();
    r.zNear = cv->getCalculatedNearPlane();
    r.zFar = cv->getCalculatedFarPlane();
    return r;
}

} // namespace

TEST(GLSkyDome, SurroundsTheEyeWithoutMovingTheDepthPlanes)
{
    TGLScene scene;
    auto *cube = new TGLCube(&scene);
    scene.Objects()->AddChild(cube);
    cube->SetPosition(0, 0, -10);
    // A cull pass alone runs no update traversal, so the mesh is built by hand first. Otherwise
    // there might be no drawable to measure.
    cube->Geometry();
    const CullResult without = CullScene(scene, osg::Vec3d(0, 0, 0));
    // The unit cube is centred 10 in front of the eye, so its front face lies at 10 - 0.5 = 9.5.
    // The reference must be sensible before the second pass is compared with it.
    ASSERT_NEAR(without.zNear, 9.5, 0.6);

    auto *dome = new TGLEarthSkyDome(&scene);
    scene.Objects()->AddChild(dome);
    dome->Geometry();
    const osg::Vec3d eye(50, 20, 30);
    // Eye and cube move by the same offset, so the cube's distance stays 10 and the planes must
    // match the first pass. The dome is not moved, which makes it visible whether it follows the
    // eye.
    cube->SetPosition(eye + osg::Vec3d(0, 0, -10));
    const CullResult with = CullScene(scene, eye);
    EXPECT_NEAR(with.zNear, without.zNear, 1e-6);
    EXPECT_NEAR(with.zFar, without.zFar, 1e-6);

    // The dome is drawn in the background bin, centred on the eye, with a
    // radius between the planes of its projection (sqrt(1 * 1e6)).
    auto &bins = with.stage->getRenderBinList();
    auto it = bins.find(-1);
    ASSERT_NE(it, bins.end());
    std::vector<osgUtil::RenderLeaf *> leaves;
    // A std::function is needed because the lambda calls itself for child graphs. It gathers the
    // leaves of a graph and of everything below it.
    std::function<void(osgUtil::StateGraph *)> collect = [&](osgUtil::StateGraph *g) {
        for (auto &l : g->_leaves)
            leaves.push_back(l.get());
        for (auto &c : g->_children)
            collect(c.second.get());
    };
    for (auto *g : it->second->getStateGraphList())
        collect(g);
    // A single leaf means that the background bin holds the dome's mesh and not the cube.
    ASSERT_EQ(leaves.size(), 1u);
    const osg::Matrix &mv = *leaves[0]->_modelview;
    // In eye space the eye is the origin, so a zero translation puts the dome's centre on it,
    // although the eye stands at (50, 20, 30) and the dome's node was left at its place.
    EXPECT_NEAR(mv.getTrans().length(), 0, 1e-6);
    EXPECT_NEAR(mv.getScale().x(), 1000, 1e-3);
}

// ---- free form --------------------------------------------------------------

TEST(GLFreeForm, ReadsAnObjFileAndComputesMissingNormals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quad.obj"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has positions and one four-cornered face but no normals. The reader must split the
    // face into two triangles and supply a normal for each vertex.
    f.write("v 0 0 0\nv 2 0 0\nv 2 3 0\nv 0 3 0\nf 1 2 3 4\n");
    // Closing flushes the buffered text to disk. Without it the reader could find an empty file.
    f.close();

    TGLFreeForm ff;
    ff.LoadFromFile(path);
    ASSERT_EQ(ff.MeshObjectCount(), 1);
    TGLMeshObject *mesh = ff.MeshObjects(0);
    EXPECT_EQ(mesh->TriangleCount(), 2);
    // The sizes are asserted before the values. The quad lies in the plane z = 0, so each normal
    // has to be along Z, and the absolute value accepts either side.
    ASSERT_EQ(mesh->Normals.size(), mesh->Vertices.size());
    for (const osg::Vec3f &n : mesh->Normals)
        EXPECT_NEAR(std::fabs(n.z()), 1.0f, 1e-5f);
    osg::BoundingBox bb;
    for (const osg::Vec3f &v : mesh->Vertices)
        bb.expandBy(v);
    ExpectBox(bb, {0, 0, 0}, {2, 3, 0}, "quad");
    ASSERT_EQ(ff.Geode()->getNumDrawables(), 1u);
}

TEST(GLFreeForm, SaveAndLoadKeepTheTriangles)
{
    QTemporaryDir dir;
    TGLFreeForm ff;
    TGLMeshObject *m = ff.AddMeshObject(QStringLiteral("tri"));
    m->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Twelve indices over four corners make the four faces of a tetrahedron, the smallest closed
    // shape, with an extent of 1 along each axis.
    m->Indices = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3};
    m->BuildNormals();
    // Vertices and Indices are written directly as fields, so the object is told afterwards that
    // its meshes changed. Call it after the edits and the normals, before the mesh is used.
    ff.StructureChanged();
    // Each format goes through a fresh object, so nothing from the previous round can hide a
    // failed load.
    for (const char *ext : {"obj", "stl", "osgt"}) {
        const QString path = dir.filePath(QStringLiteral("mesh.%1").arg(QLatin1String(ext)));
        ff.SaveToFile(path);
        ASSERT_TRUE(QFile::exists(path)) << ext;
        TGLFreeForm back;
        back.LoadFromFile(path);
        // Formats may split a mesh or repeat shared corners; STL, for one, stores each triangle on
        // its own. The test therefore adds up triangles over all the mesh objects and compares the
        // extent, not vertex counts.
        int triangles = 0;
        osg::BoundingBox bb;
        for (int i = 0; i < back.MeshObjectCount(); ++i) {
            triangles += back.MeshObjects(i)->TriangleCount();
            for (const auto &v : back.MeshObjects(i)->Vertices)
                bb.expandBy(v);
        }
        EXPECT_EQ(triangles, 4) << ext;
        ExpectBox(bb, {0, 0, 0}, {1, 1, 1}, ext);
    }
    // No temporary files are left beside the meshes.
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Names with a leading point are hidden files on Unix, which is why the listing asks for
    // hidden entries explicitly.
    for (const QString &name : left)
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

TEST(GLFreeForm, UnreadableFilesRaise)
{
    QTemporaryDir dir;
    TGLFreeForm ff;
    // One mesh is put in before the failing loads, so a loader that cleared the old content before
    // reading the new would be caught by the count at the end.
    ff.AddMeshObject();
    EXPECT_THROW(ff.LoadFromFile(dir.filePath(QStringLiteral("missing.obj"))), EGLMeshFileError);
    // This file exists but has an extension no reader knows, a different way to fail from the
    // missing file above. Both must raise the same exception type.
    const QString junk = dir.filePath(QStringLiteral("junk.unknownext"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nothing");
    f.close();
    EXPECT_THROW(ff.LoadFromFile(junk), EGLMeshFileError);
    // A failed read keeps the meshes.
    EXPECT_EQ(ff.MeshObjectCount(), 1);
    EXPECT_THROW(ff.SaveToFile(dir.filePath(QStringLiteral("out.unknownext"))), EGLMeshFileError);
}

// ---- space text -------------------------------------------------------------

TEST(GLSpaceText, ExtrudedTextHasDepthAndGrowsWithItsText)
{
    TGLSpaceText text;
    text.SetText(QStringLiteral("AB"));
    text.SetExtrusion(0.5);
    osg::BoundingBox bb = text.TextDrawable()->getBoundingBox();
    ASSERT_TRUE(bb.valid());
    // The depth of the letters equals the extrusion in the text's own units, here 0.5 along Z.
    EXPECT_NEAR(bb.zMax() - bb.zMin(), 0.5, 0.05);
    const float width2 = bb.xMax() - bb.xMin();
    EXPECT_GT(width2, 0.5f);
    text.SetText(QStringLiteral("ABAB"));
    bb = text.TextDrawable()->getBoundingBox();
    // Twice the letters need not be exactly twice as wide, because of kerning and the space around
    // the outer letters. A factor of 1.5 still shows that the new text was laid out.
    EXPECT_GT(bb.xMax() - bb.xMin(), 1.5f * width2);

    text.Material().FrontProperties().SetDiffuse(kv::rgbColor(0, 255, 0));
    // The text drawable has a colour of its own, so a material change must be passed on to it
    // besides the state set.
    EXPECT_EQ(text.TextDrawable()->getColor(), osg::Vec4(0, 1, 0, 1));
}

// Texts of one look and text show one drawable (its glyphs laid out once);
// a text that changes its colour, height or words gets a drawable of its own
// and leaves the others as they were.
TEST(GLSpaceText, TextsOfOneLookShareTheirGlyphsAndChangeAlone)
{
    TGLSpaceText a, b, c;
    for (TGLSpaceText *t : {&a, &b, &c}) {
        t->SetTextHeight(2);
        t->SetText(QStringLiteral("ML"));
    }
    EXPECT_EQ(a.TextDrawable(), b.TextDrawable());
    EXPECT_EQ(a.TextDrawable(), c.TextDrawable());
    // The shared drawable's colour and box are kept as values, so that later changes to b and c
    // can be checked for side effects on a.
    const osg::Vec4 colour = a.TextDrawable()->getColor();
    const osg::BoundingBox box = a.TextDrawable()->getBoundingBox();
    ASSERT_TRUE(box.valid());

    b.Material().FrontProperties().SetDiffuse(kv::rgbColor(255, 0, 0));
    EXPECT_NE(b.TextDrawable(), a.TextDrawable());
    EXPECT_EQ(b.TextDrawable()->getColor(), osg::Vec4(1, 0, 0, 1));
    EXPECT_EQ(a.TextDrawable()->getColor(), colour);
    c.SetTextHeight(4);
    EXPECT_NE(c.TextDrawable(), a.TextDrawable());
    // Height 4 instead of 2 doubles the width too. The allowance is 5 percent of the original
    // width.
    EXPECT_NEAR(c.TextDrawable()->getBoundingBox().xMax() - c.TextDrawable()->getBoundingBox().xMin(),
                2 * (box.xMax() - box.xMin()), 0.05 * (box.xMax() - box.xMin()));
    EXPECT_EQ(a.TextDrawable()->getBoundingBox().xMax(), box.xMax());
    c.SetTextHeight(2);
    // Returning to the old height finds the drawable that a still shows, instead of building an
    // equal one. Sharing therefore depends on the current look, not on how the text got there.
    EXPECT_EQ(c.TextDrawable(), a.TextDrawable());
    c.SetText(QStringLiteral("DS"));
    EXPECT_NE(c.TextDrawable(), a.TextDrawable());
    EXPECT_EQ(a.TextDrawable()->getText().createUTF8EncodedString(), "ML");
    EXPECT_EQ(c.TextDrawable()->getText().createUTF8EncodedString(), "DS");
}

// The vertices a drawable gives a primitive functor, as a picker takes them.
struct TPlacedFaces : osg::PrimitiveFunctor
{
    std::vector<osg::Vec3> Vertices;
    void setVertexArray(unsigned int, const osg::Vec2 *) override { ADD_FAILURE() << "two-dimensional vertices"; }
    // Appends instead of replacing, since a drawable of several glyphs may hand over its vertices
    // in several calls. The other vertex types report a test failure, so that corners in an
    // unexpected form are not silently lost.
    void setVertexArray(unsigned int ACount, const osg::Vec3 *AVertices) override
    {
        Vertices.insert(Vertices.end(), AVertices, AVertices + ACount);
    }
    void setVertexArray(unsigned int, const osg::Vec4 *) override { ADD_FAILURE() << "homogeneous vertices"; }
    void setVertexArray(unsigned int, const osg::Vec2d *) override { ADD_FAILURE() << "two-dimensional vertices"; }
    void setVertexArray(unsigned int, const osg::Vec3d *) override { ADD_FAILURE() << "vertices of doubles"; }
    void setVertexArray(unsigned int, const osg::Vec4d *) override { ADD_FAILURE() << "homogeneous vertices"; }
    // The draw calls stay empty because the comparison needs corner positions, not the way they
    // are joined.
    void drawArrays(GLenum, GLint, GLsizei) override {}
    void drawElements(GLenum, GLsizei, const GLubyte *) override {}
    void drawElements(GLenum, GLsizei, const GLushort *) override {}
    void drawElements(GLenum, GLsizei, const GLuint *) override {}
};

// The corners of every face of the texts under a node, in the node's
// coordinates: the transforms above each text drawable and the drawable's own
// placement of its glyphs applied.
std::vector<osg::Vec3> TextVertices(osg::Node *ANode)
{
    // Remembers the pointer and count of the vertex attribute and passes over normals and others.
    // The data is not copied, so it has to be used while the text is alive and unchanged.
    struct TCollect : osg::Drawable::ConstAttributeFunctor
    {
        const osg::Vec3 *Data = nullptr;
        unsigned Count = 0;
        void apply(osg::Drawable::AttributeType AType, unsigned ACount, const osg::Vec3 *AData) override
        {
            if (AType == osg::Drawable::VERTICES) {
                Data = AData;
                Count = ACount;
            }
        }
    };
    struct TVisitor : osg::NodeVisitor
    {
        TVisitor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        // Begins with the identity, so back() is valid even for a drawable with no transform above
        // it.
        std::vector<osg::Matrix> Stack{osg::Matrix::identity()};
        std::vector<osg::Vec3> Out;
        void apply(osg::Transform &ANode) override
        {
            // The copy of the parent's matrix is combined in place with this node's own. It is
            // pushed for the children and popped after them, so siblings start from the parent's
            // matrix again.
            osg::Matrix m = Stack.back();
            ANode.computeLocalToWorldMatrix(m, this);
            Stack.push_back(m);
            traverse(ANode);
            Stack.pop_back();
        }
        void apply(osg::Drawable &ADrawable) override
        {
            if (const auto *placed = dynamic_cast<const TGLPlacedGlyphs *>(&ADrawable)) {
                // The faces the drawable gives a picker: its glyphs already in place.
                TPlacedFaces faces;
                placed->accept(faces);
                for (const osg::Vec3 &v : faces.Vertices)
                    Out.push_back(v * Stack.back());
                // The placed faces already contain each glyph's position, so the route for whole
                // texts below must not handle this drawable as well.
                return;
            }
            auto *text = dynamic_cast<osgText::Text3D *>(&ADrawable);
            if (!text)
                return;
            TCollect c;
            text->accept(c);
            // OSG multiplies row vectors from the left, so the text's own matrix is applied first
            // and the transforms above it second.
            const osg::Matrix m = text->getMatrix() * Stack.back();
            for (unsigned i = 0; i < c.Count; ++i)
                Out.push_back(c.Data[i] * m);
        }
    } v;
    ANode->accept(v);
    return v.Out;
}

// A text shown by shared glyphs puts every corner of every letter where the
// drawable of the whole text puts it, whatever the alignment, depth, slant and
// kerning; texts of one look share the drawables of their letters; underlined
// text and more lines keep a drawable of their own.
TEST(GLSpaceText, SharedGlyphsLieWhereTheWholeTextLaysThem)
{
    struct TCase
    {
        const char *Text;
        TGLTextHorzAdjust Horz;
        TGLTextVertAdjust Vert;
        double Extrusion, Height, Oblique;
    };
    // The table mixes the things that move letters: pairs that kern such as "AV" and "To", letters
    // below the baseline, blanks, a letter outside ASCII, slants both ways, and heights from 1 to
    // 8.
    const TCase cases[] = {
        {"100.12345", TGLTextHorzAdjust::haCenter, TGLTextVertAdjust::vaBaseLine, 0, 8, 0},
        {"AV To Wa", TGLTextHorzAdjust::haLeft, TGLTextVertAdjust::vaBaseLine, 0, 1, 0},
        {"ML", TGLTextHorzAdjust::haRight, TGLTextVertAdjust::vaTop, 0.5, 2, 0},
        {"gjy Q", TGLTextHorzAdjust::haCenter, TGLTextVertAdjust::vaCenter, 0.2, 3, 15},
        {"Ø 12,5 m", TGLTextHorzAdjust::haLeft, TGLTextVertAdjust::vaBottom, 0, 5, -10},
        {"x", TGLTextHorzAdjust::haRight, TGLTextVertAdjust::vaBaseLine, 1, 1, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        // The plain text is the reference. The second one differs only in sharing glyphs, and both
        // receive the same settings in the loop below.
        TGLSpaceText whole, glyphs;
        glyphs.SetShareGlyphs(true);
        for (TGLSpaceText *t : {&whole, &glyphs}) {
            t->SetHorzAdjust(c.Horz);
            t->SetVertAdjust(c.Vert);
            t->SetExtrusion(c.Extrusion);
            t->SetTextHeight(c.Height);
            t->SetOblique(c.Oblique);
            t->SetText(QString::fromUtf8(c.Text));
        }
        ASSERT_TRUE(glyphs.GlyphsShared());
        // While glyphs are shared there is no drawable for the whole text, so callers of
        // TextDrawable() must expect null.
        EXPECT_EQ(glyphs.TextDrawable(), nullptr);
        ASSERT_NE(whole.TextDrawable(), nullptr);
        const std::vector<osg::Vec3> a = TextVertices(whole.Content()), b = TextVertices(glyphs.Content());
        ASSERT_FALSE(a.empty());
        // Corners are compared by index, which requires both ways to deliver the letters and their
        // corners in the same order and number.
        ASSERT_EQ(a.size(), b.size());
        float worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, (a[i] - b[i]).length());
        // The bound grows with the letters: at height 8 a corner may be off by 0.0008, at height 1
        // by 0.0001.
        EXPECT_LT(worst, 1e-4f * float(c.Height));
    }

    TGLSpaceText one, two;
    for (TGLSpaceText *t : {&one, &two}) {
        t->SetShareGlyphs(true);
        t->SetTextHeight(2);
    }
    one.SetText(QStringLiteral("100.1"));
    two.SetText(QStringLiteral("101.0"));
    std::set<const osg::Drawable *> drawables;
    for (TGLSpaceText *t : {&one, &two}) {
        struct TDrawables : osg::NodeVisitor
        {
            std::set<const osg::Drawable *> *Into;
            explicit TDrawables(std::set<const osg::Drawable *> *AInto)
                : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), Into(AInto)
            {
            }
            void apply(osg::Drawable &ADrawable) override
            {
                if (dynamic_cast<osgText::Text3D *>(&ADrawable))
                    Into->insert(&ADrawable);
                // Letters sit inside a placed drawable, not as nodes of their own, so the visitor
                // looks into its list. The set keeps one entry for each distinct drawable.
                if (const auto *placed = dynamic_cast<const TGLPlacedGlyphs *>(&ADrawable))
                    for (const TGLPlacedGlyphs::TPlaced &g : placed->Placed())
                        Into->insert(g.Glyph.get());
            }
        } collect(&drawables);
        t->Content()->accept(collect);
    }
    // Each text uses these three characters. Sharing within one text alone would leave six
    // drawables, so three shows that the letters are shared between the texts too.
    EXPECT_EQ(drawables.size(), 3u); // "1", "0" and "."

    // The lines' vertices under a node (no text draws lines until one is underlined).
    auto lineVertices = [](osg::Node *ANode) {
        struct TLines : osg::NodeVisitor
        {
            TLines() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            std::vector<osg::Vec3> Out;
            void apply(osg::Geometry &AGeometry) override
            {
                if (const auto *v = dynamic_cast<const osg::Vec3Array *>(AGeometry.getVertexArray()))
                    Out.insert(Out.end(), v->begin(), v->end());
            }
        } lines;
        ANode->accept(lines);
        return lines.Out;
    };
    EXPECT_TRUE(lineVertices(one.Content()).empty());
    // An underline needs the whole text's drawable, so the text leaves sharing although it was
    // asked for. The words must survive the switch.
    one.SetFontStyles(TFontStyles{TFontStyle::fsUnderline});
    EXPECT_FALSE(one.GlyphsShared());
    ASSERT_NE(one.TextDrawable(), nullptr);
    EXPECT_EQ(one.TextDrawable()->getText().createUTF8EncodedString(), "100.1");
    const std::vector<osg::Vec3> under = lineVertices(one.Content());
    // Two vertices make a single line from left to right, and it has to lie below the lowest point
    // of the letters.
    ASSERT_EQ(under.size(), 2u);
    EXPECT_LT(under[0].y(), one.TextDrawable()->computeBoundingBox().yMin());
    EXPECT_GT(under[1].x() - under[0].x(), 1.0f);
    two.SetText(QStringLiteral("101\n0"));
    EXPECT_FALSE(two.GlyphsShared());
    // The request to share is remembered: when the text is a single line again, sharing resumes
    // without another call of SetShareGlyphs.
    two.SetText(QStringLiteral("101"));
    EXPECT_TRUE(two.GlyphsShared());
    EXPECT_EQ(two.TextDrawable(), nullptr);
    // An empty text draws nothing, in either way.
    for (TGLSpaceText *t : {&one, &two}) {
        // At this point one is underlined and two shares its glyphs, so the loop empties a text of
        // either kind. GlyphsShared() is false for an empty text even where sharing was requested.
        t->SetText(QString());
        EXPECT_EQ(t->TextDrawable(), nullptr);
        EXPECT_FALSE(t->GlyphsShared());
        EXPECT_TRUE(TextVertices(t->Content()).empty());
    }
}

TEST(GLSpaceText, TextsShareTheirFontAndUnknownFamiliesFallBack)
{
    TGLSpaceText a, b;
    a.SetFontName(QStringLiteral("No Such Family 123"));
    a.SetText(QStringLiteral("x"));
    b.SetText(QStringLiteral("y"));
    ASSERT_NE(a.TextDrawable()->getFont(), nullptr);
    // The unknown family in a and the default one in b end in the same font object, so the
    // fallback is shared and not loaded once for each text.
    EXPECT_EQ(a.TextDrawable()->getFont(), b.TextDrawable()->getFont());
    // A valid box shows that the fallback font really produced an outline for the letter.
    EXPECT_TRUE(a.TextDrawable()->getBoundingBox().valid());
}
