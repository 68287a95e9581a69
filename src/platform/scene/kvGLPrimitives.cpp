/*
 * Generates the triangle meshes of the basic solids and hands them to OSG. A change of shape marks
 * the object through StructureChanged; the next update pass, or a call of Geometry, runs
 * BuildIfNeeded, which lets BuildMesh fill an empty TGLMeshData and copies the result into the
 * geometry. The round shapes share AddWall and AddRing, while the flat-faced ones mostly go
 * through AddOutwardFace. Triangles are wound counter-clockwise as seen from the side their normal
 * points to, and new shapes should keep to that.
 */
#include "scene/kvGLPrimitives.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/NodeCallback>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double DegToRad(double ADeg)
{
    return ADeg * kPi / 180.0;
}

// Keeps a tessellation count usable.
int AtLeast(int AValue, int AMin)
{
    return AValue < AMin ? AMin : AValue;
}

// Rebuilds the owner's mesh in the update pass, before the frame is culled.
class TGLRebuildCallback : public osg::NodeCallback
{
public:
    // The pointer is not owning. The destructor of the mesh object clears it, after which the
    // callback merely passes the traversal on.
    explicit TGLRebuildCallback(TGLMeshSceneObject *AOwner) : FOwner(AOwner) {}
    void operator()(osg::Node *ANode, osg::NodeVisitor *AVisitor) override
    {
        if (FOwner)
            FOwner->BuildIfNeeded();
        // A node callback replaces the node's own traversal, so without this call nested callbacks
        // and children would not be visited.
        traverse(ANode, AVisitor);
    }
    TGLMeshSceneObject *FOwner;
};

// Sums over all edges instead of using one corner, so collinear points do no harm. The unit square
// (0,0), (1,0), (1,1), (0,1) in the XY plane sums to (0, 0, 2), which normalizes to +Z:
// counter-clockwise points give a normal towards the viewer.
osg::Vec3f NewellNormal(const std::vector<osg::Vec3f> &APoints)
{
    osg::Vec3f n(0, 0, 0);
    const size_t c = APoints.size();
    for (size_t i = 0; i < c; ++i) {
        const osg::Vec3f &a = APoints[i];
        const osg::Vec3f &b = APoints[(i + 1) % c];
        n.x() += (a.y() - b.y()) * (a.z() + b.z());
        n.y() += (a.z() - b.z()) * (a.x() + b.x());
        n.z() += (a.x() - b.x()) * (a.y() + b.y());
    }
    n.normalize();
    return n;
}

// A convex face of a solid that contains AInside; points in either order.
void AddOutwardFace(TGLMeshData &AMesh, std::vector<osg::Vec3f> APoints, const osg::Vec3f &AInside)
{
    // The sign of this normal depends on the order of the points. It is settled below by comparing
    // it with the direction from AInside to the middle of the face.
    osg::Vec3f n = NewellNormal(APoints);
    osg::Vec3f centre(0, 0, 0);
    for (const auto &p : APoints)
        centre += p;
    centre /= float(APoints.size());
    // The operator * of two vectors is the dot product. A negative value means the normal points
    // into the solid, so order and normal are turned together to keep them consistent.
    if ((centre - AInside) * n < 0) {
        std::reverse(APoints.begin(), APoints.end());
        n = -n;
    }
    AMesh.AddFlatPolygon(APoints, n);
}

// Unit vectors across an axis, so that U x V points along the axis.
void CrossAxes(const osg::Vec3f &AAxis, osg::Vec3f &U, osg::Vec3f &V)
{
    // The helper must not be nearly parallel to the axis, or the cross product would shrink to
    // nothing. For the axis +Y it is X, which gives U = +Z and V = +X, the same frame as kYU and
    // kYV.
    osg::Vec3f helper = std::fabs(AAxis.y()) < 0.9f ? osg::Vec3f(0, 1, 0) : osg::Vec3f(1, 0, 0);
    U = helper ^ AAxis;
    U.normalize();
    V = AAxis ^ U;
    V.normalize();
}

// Side wall of a round frustum along AAxis (unit) from AOrigin over ALength,
// radius AR0 at the start and AR1 at the end. Points around the axis are
// U cos a + V sin a. With AInward the normals point to the axis.
void AddWall(TGLMeshData &AMesh, const osg::Vec3f &AOrigin, const osg::Vec3f &AAxis, const osg::Vec3f &U,
             const osg::Vec3f &V, double ALength, double AR0, double AR1, int ASlices, int AStacks, double AStart = 0,
             double ASweep = 2 * kPi, bool AInward = false)
{
    // Fewer than three slices would enclose no volume.
    const int slices = AtLeast(ASlices, 3);
    const int stacks = AtLeast(AStacks, 1);
    // Tilts the normal so that it stands square on a sloping wall. With radius 2 at the start, 0
    // at the end and length 4 the slope is 0.5: the normal (1, 0.5) and the wall direction (-2, 4)
    // have a dot product of 0.
    const double slope = ALength != 0 ? (AR0 - AR1) / ALength : 0;
    // The mesh may already hold other parts, so indices count from the vertices present now.
    const std::uint32_t base = std::uint32_t(AMesh.Vertices.size());
    for (int j = 0; j <= stacks; ++j) {
        const double t = double(j) / stacks;
        const double r = AR0 + (AR1 - AR0) * t;
        const osg::Vec3f centre = AOrigin + AAxis * float(ALength * t);
        // One point more than there are slices: on a full turn the last repeats the position of
        // the first, but with texture coordinate 1 instead of 0, so the picture does not run
        // backwards across the last slice.
        for (int k = 0; k <= slices; ++k) {
            const double a = AStart + ASweep * double(k) / slices;
            const osg::Vec3f radial = U * float(std::cos(a)) + V * float(std::sin(a));
            osg::Vec3f n = radial + AAxis * float(slope);
            n.normalize();
            if (AInward)
                n = -n;
            AMesh.AddVertex(centre + radial * float(r), n, osg::Vec2f(float(k) / slices, float(t)));
        }
    }
    const std::uint32_t row = std::uint32_t(slices + 1);
    for (int j = 0; j < stacks; ++j)
        for (int k = 0; k < slices; ++k) {
            // Rows follow each other in memory, so a + row is the same angle one stack further
            // along the axis.
            const std::uint32_t a = base + std::uint32_t(j) * row + std::uint32_t(k);
            // The inward wall takes the corners the other way round to match its negated normals.
            // Both orders assume that U x V points along AAxis and that the sweep is positive.
            if (AInward)
                AMesh.AddQuad(a, a + row, a + row + 1, a + 1);
            else
                AMesh.AddQuad(a, a + 1, a + row + 1, a + row);
        }
}

// Flat ring (a disk when AInner is 0) around ACentre across AAxis, facing AFacing.
void AddRing(TGLMeshData &AMesh, const osg::Vec3f &ACentre, const osg::Vec3f &U, const osg::Vec3f &V,
             const osg::Vec3f &AFacing, double AInner, double AOuter, int ASlices, int ALoops, double AStart = 0,
             double ASweep = 2 * kPi)
{
    const int slices = AtLeast(ASlices, 3);
    const int loops = AtLeast(ALoops, 1);
    const std::uint32_t base = std::uint32_t(AMesh.Vertices.size());
    for (int l = 0; l <= loops; ++l) {
        // With AInner 0 the first loop collapses into the centre, and one triangle of each
        // innermost quad has no area.
        const double r = AInner + (AOuter - AInner) * double(l) / loops;
        for (int k = 0; k <= slices; ++k) {
            const double a = AStart + ASweep * double(k) / slices;
            const osg::Vec3f radial = U * float(std::cos(a)) + V * float(std::sin(a));
            // Maps the disk onto the picture as seen from above: the centre lands on (0.5, 0.5)
            // and the outer edge on a circle of radius 0.5. The test avoids dividing by an outer
            // radius of zero.
            const float s = AOuter != 0 ? float(r / AOuter) : 0.0f;
            AMesh.AddVertex(ACentre + radial * float(r), AFacing,
                            osg::Vec2f(0.5f + 0.5f * s * float(std::cos(a)), 0.5f + 0.5f * s * float(std::sin(a))));
        }
    }
    // The quads below wind towards -(U x V); turn them when facing the other way.
    const bool flip = ((U ^ V) * AFacing) > 0;
    const std::uint32_t row = std::uint32_t(slices + 1);
    for (int l = 0; l < loops; ++l)
        for (int k = 0; k < slices; ++k) {
            const std::uint32_t a = base + std::uint32_t(l) * row + std::uint32_t(k);
            if (flip)
                AMesh.AddQuad(a, a + row, a + row + 1, a + 1);
            else
                AMesh.AddQuad(a, a + 1, a + row + 1, a + row);
        }
}

// Axes of the round solids standing on Y: angle 0 at +Z, growing towards +X.
const osg::Vec3f kYAxis(0, 1, 0);
// U x V is +Y here, as AddWall requires of its axes.
const osg::Vec3f kYU(0, 0, 1);
const osg::Vec3f kYV(1, 0, 0);

// Ear clipping of a simple polygon given counter-clockwise in 2D.
std::vector<std::uint32_t> TriangulatePolygon(const std::vector<osg::Vec2d> &APoly)
{
    // Corners are cut off one at a time and each cut yields one triangle, so an outline of n
    // corners gives n - 2 triangles: for five corners two cuts and the remaining three.
    std::vector<std::uint32_t> result;
    std::vector<std::uint32_t> idx(APoly.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = std::uint32_t(i);
    // Twice the signed area of the triangle: positive when a, b, c turn left.
    auto cross = [](const osg::Vec2d &a, const osg::Vec2d &b, const osg::Vec2d &c) {
        return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    };
    // Points on an edge count as inside, so a corner that merely touches the candidate triangle
    // also blocks it.
    auto inside = [&](const osg::Vec2d &p, const osg::Vec2d &a, const osg::Vec2d &b, const osg::Vec2d &c) {
        return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
    };
    size_t guard = 0;
    // The guard bounds the number of passes by the square of the corner count.
    while (idx.size() > 3 && guard < APoly.size() * APoly.size()) {
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const std::uint32_t ia = idx[(i + idx.size() - 1) % idx.size()];
            const std::uint32_t ib = idx[i];
            const std::uint32_t ic = idx[(i + 1) % idx.size()];
            const osg::Vec2d &a = APoly[ia], &b = APoly[ib], &c = APoly[ic];
            // A reflex or straight corner cannot be an ear tip.
            if (cross(a, b, c) <= 0)
                continue;
            bool ear = true;
            for (std::uint32_t o : idx) {
                if (o == ia || o == ib || o == ic)
                    continue;
                if (inside(APoly[o], a, b, c)) {
                    ear = false;
                    break;
                }
            }
            if (!ear)
                continue;
            result.insert(result.end(), {ia, ib, ic});
            // Removing the tip makes its two neighbours adjacent, and the scan starts again from
            // the front on the smaller outline.
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped)
            break; // degenerate outline: give up on the rest
    }
    // After giving up more than three corners remain, so nothing is added here and the triangles
    // found so far are returned.
    if (idx.size() == 3)
        result.insert(result.end(), {idx[0], idx[1], idx[2]});
    return result;
}

} // namespace

// ---- object with material -----------------------------------------------------

TGLCustomSceneObject::TGLCustomSceneObject(TComponent *AOwner) : TGLBaseSceneObject(AOwner)
{
    // Attached once: the material changes this same state set in place, so later changes need no
    // new link.
    Content()->setStateSet(FMaterial.StateSet());
}

TGLCustomSceneObject::~TGLCustomSceneObject() = default;

// ---- mesh data --------------------------------------------------------------

std::uint32_t TGLMeshData::AddVertex(const osg::Vec3f &AVertex, const osg::Vec3f &ANormal, const osg::Vec2f &ATexCoord)
{
    // The three arrays grow together and must stay equally long, because the geometry binds
    // normals and texture coordinates per vertex.
    Vertices.push_back(AVertex);
    Normals.push_back(ANormal);
    TexCoords.push_back(ATexCoord);
    return std::uint32_t(Vertices.size() - 1);
}

void TGLMeshData::AddTriangle(std::uint32_t A, std::uint32_t B, std::uint32_t C)
{
    Indices.insert(Indices.end(), {A, B, C});
}

// The corners go around the outline. The quad is split along A-C, and both triangles keep the
// winding of A, B, C, D.
void TGLMeshData::AddQuad(std::uint32_t A, std::uint32_t B, std::uint32_t C, std::uint32_t D)
{
    Indices.insert(Indices.end(), {A, B, C, A, C, D});
}

// Makes a fan from the first point, which covers the outline properly when it is convex: five
// points give the triangles 0-1-2, 0-2-3 and 0-3-4. The points are not shared with neighbouring
// faces, so edges stay sharp.
void TGLMeshData::AddFlatPolygon(const std::vector<osg::Vec3f> &APoints, const osg::Vec3f &ANormal)
{
    if (APoints.size() < 3)
        return;
    const std::uint32_t first = AddVertex(APoints[0], ANormal, osg::Vec2f(0, 0));
    // The first four points take the corners of the picture in turn; any further ones repeat (0,
    // 1), so a pentagon has that coordinate at points 3 and 4.
    for (size_t i = 1; i < APoints.size(); ++i)
        AddVertex(APoints[i], ANormal, osg::Vec2f(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f));
    for (size_t i = 1; i + 1 < APoints.size(); ++i)
        AddTriangle(first, first + std::uint32_t(i), first + std::uint32_t(i + 1));
}

void TGLMeshData::Clear()
{
    Vertices.clear();
    Normals.clear();
    TexCoords.clear();
    Indices.clear();
}

// ---- mesh object ------------------------------------------------------------

TGLMeshSceneObject::TGLMeshSceneObject(TComponent *AOwner) : TGLCustomSceneObject(AOwner)
{
    FGeometry = new osg::Geometry;
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    // The array belongs to the material, which rewrites its one element on each Apply, so a new
    // colour needs no rebuild of the mesh.
    FGeometry->setColorArray(Material().ColorArray(), osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    FUpdateCallback = new TGLRebuildCallback(this);
    geode->addUpdateCallback(FUpdateCallback.get());
    Content()->addChild(geode.get());
}

// The callback object may still be called through the surviving nodes, so its pointer back to this
// object is cleared.
TGLMeshSceneObject::~TGLMeshSceneObject()
{
    // The OSG nodes may outlive this object while a viewer still holds them.
    if (auto *cb = dynamic_cast<TGLRebuildCallback *>(FUpdateCallback.get()))
        cb->FOwner = nullptr;
}

// Builds at once when needed, so a caller outside the update pass, or before the first frame,
// still gets the current shape.
osg::Geometry *TGLMeshSceneObject::Geometry()
{
    BuildIfNeeded();
    return FGeometry.get();
}

// Just marks the mesh, so adding a thousand nodes in a row costs one rebuild.
void TGLMeshSceneObject::StructureChanged()
{
    FRebuildPending = true;
}

void TGLMeshSceneObject::BuildIfNeeded()
{
    if (!FRebuildPending)
        return;
    // Cleared before building, so that a change flagged during the build leads to another one.
    FRebuildPending = false;
    TGLMeshData mesh;
    BuildMesh(mesh);
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array(mesh.Vertices.begin(), mesh.Vertices.end());
    osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array(mesh.Normals.begin(), mesh.Normals.end());
    osg::ref_ptr<osg::Vec2Array> t = new osg::Vec2Array(mesh.TexCoords.begin(), mesh.TexCoords.end());
    FGeometry->setVertexArray(v.get());
    FGeometry->setNormalArray(n.get(), osg::Array::BIND_PER_VERTEX);
    FGeometry->setTexCoordArray(0, t.get(), osg::Array::BIND_PER_VERTEX);
    // The old triangles index into the arrays just replaced, so they have to go. An empty mesh
    // gets no new set and draws nothing.
    FGeometry->removePrimitiveSet(0, FGeometry->getNumPrimitiveSets());
    if (!mesh.Indices.empty())
        FGeometry->addPrimitiveSet(new osg::DrawElementsUInt(GL_TRIANGLES, mesh.Indices.begin(), mesh.Indices.end()));
    // The bounds are cached by OSG and used for culling; stale ones could hide an object that has
    // grown.
    FGeometry->dirtyBound();
}

// ---- cube -------------------------------------------------------------------

TGLCube::TGLCube(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

void TGLCube::BuildMesh(TGLMeshData &AMesh) const
{
    const float w = float(FCubeWidth / 2), h = float(FCubeHeight / 2), d = float(FCubeDepth / 2);
    struct Face
    {
        TCubePart part;
        osg::Vec3f n;
        osg::Vec3f p[4];
    };
    // The corners of each face run counter-clockwise seen from outside. Every face has its own
    // four vertices, since a corner of the cube needs three different normals.
    const Face faces[] = {
        {TCubePart::cpTop, {0, 1, 0}, {{-w, h, d}, {w, h, d}, {w, h, -d}, {-w, h, -d}}},
        {TCubePart::cpBottom, {0, -1, 0}, {{-w, -h, -d}, {w, -h, -d}, {w, -h, d}, {-w, -h, d}}},
        {TCubePart::cpFront, {0, 0, 1}, {{-w, -h, d}, {w, -h, d}, {w, h, d}, {-w, h, d}}},
        {TCubePart::cpBack, {0, 0, -1}, {{w, -h, -d}, {-w, -h, -d}, {-w, h, -d}, {w, h, -d}}},
        {TCubePart::cpLeft, {-1, 0, 0}, {{-w, -h, -d}, {-w, -h, d}, {-w, h, d}, {-w, h, -d}}},
        {TCubePart::cpRight, {1, 0, 0}, {{w, -h, d}, {w, -h, -d}, {w, h, -d}, {w, h, d}}},
    };
    for (const Face &f : faces) {
        if (!FParts.contains(f.part))
            continue;
        const std::uint32_t a = AMesh.AddVertex(f.p[0], f.n, {0, 0});
        AMesh.AddVertex(f.p[1], f.n, {1, 0});
        AMesh.AddVertex(f.p[2], f.n, {1, 1});
        AMesh.AddVertex(f.p[3], f.n, {0, 1});
        AMesh.AddQuad(a, a + 1, a + 2, a + 3);
    }
}

// ---- sphere -----------------------------------------------------------------

TGLSphere::TGLSphere(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

// Lays a grid of latitudes and longitudes over the part between the four limits, then closes the
// cuts at top and bottom if asked to. The position on the unit sphere serves as the normal.
void TGLSphere::BuildMesh(TGLMeshData &AMesh) const
{
    const int slices = AtLeast(FSlices, 3);
    const int stacks = AtLeast(FStacks, 1);
    // Latitudes beyond a pole would fold the surface back over itself, hence the clamp.
    const double top = DegToRad(std::clamp(FTop, -90, 90));
    const double bottom = DegToRad(std::clamp(FBottom, -90, 90));
    const double start = DegToRad(FStart);
    const double stop = DegToRad(FStop);
    const float r = float(FRadius);
    // Longitude 0 lies at +Z and grows towards +X: latitude 0 with longitude 90 degrees gives (1,
    // 0, 0), and latitude 90 degrees gives +Y.
    auto point = [](double lat, double lon) {
        return osg::Vec3f(float(std::cos(lat) * std::sin(lon)), float(std::sin(lat)),
                          float(std::cos(lat) * std::cos(lon)));
    };
    const std::uint32_t base = std::uint32_t(AMesh.Vertices.size());
    for (int j = 0; j <= stacks; ++j) {
        const double lat = bottom + (top - bottom) * double(j) / stacks;
        for (int k = 0; k <= slices; ++k) {
            const double lon = start + (stop - start) * double(k) / slices;
            const osg::Vec3f n = point(lat, lon);
            AMesh.AddVertex(n * r, n, osg::Vec2f(float(k) / slices, float(j) / stacks));
        }
    }
    const std::uint32_t row = std::uint32_t(slices + 1);
    for (int j = 0; j < stacks; ++j)
        for (int k = 0; k < slices; ++k) {
            const std::uint32_t a = base + std::uint32_t(j) * row + std::uint32_t(k);
            // Wound outward as long as the top latitude is above the bottom one and the stop
            // longitude is past the start. At a pole one row shrinks to a point and half of each
            // quad has no area.
            AMesh.AddQuad(a, a + 1, a + row + 1, a + row);
        }

    // Caps close the cut at a latitude other than a pole.
    auto cap = [&](double lat, TCapType type, bool upper) {
        // At a pole the cut has no extent, so there is nothing to close; the small margin absorbs
        // rounding in the angle.
        if (type == TCapType::ctNone || std::fabs(lat) >= kPi / 2 - 1e-9)
            return;
        // A flat cap has its centre on the axis at the height of the cut: radius 2 cut at 30
        // degrees gives y = 2 * 0.5 = 1. The other kind runs as a cone to the centre of the
        // sphere.
        const osg::Vec3f centre =
            type == TCapType::ctFlat ? osg::Vec3f(0, float(std::sin(lat)) * r, 0) : osg::Vec3f(0, 0, 0);
        for (int k = 0; k < slices; ++k) {
            // The same steps as in the grid above, so the rim of the cap meets the sphere without
            // gaps.
            const double l0 = start + (stop - start) * double(k) / slices;
            const double l1 = start + (stop - start) * double(k + 1) / slices;
            std::vector<osg::Vec3f> tri{centre, point(lat, l0) * r, point(lat, l1) * r};
            // Outward is up for the top cut and down for the bottom cut.
            AddOutwardFace(AMesh, tri, upper ? osg::Vec3f(0, -1e6f, 0) : osg::Vec3f(0, 1e6f, 0));
        }
    };
    cap(top, FTopCap, true);
    cap(bottom, FBottomCap, false);
}

// ---- cylinder, cone, annulus --------------------------------------------------

TGLCylinderBase::TGLCylinderBase(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

TGLCylinder::TGLCylinder(TComponent *AOwner) : TGLCylinderBase(AOwner) {}

void TGLCylinder::BuildMesh(TGLMeshData &AMesh) const
{
    // The solid is centred on the origin and reaches half its height up and down.
    const float h2 = float(FHeight / 2);
    if (FParts.contains(TCylinderPart::cySides))
        AddWall(AMesh, osg::Vec3f(0, -h2, 0), kYAxis, kYU, kYV, FHeight, FBottomRadius, FTopRadius, FSlices, FStacks);
    if (FParts.contains(TCylinderPart::cyBottom))
        AddRing(AMesh, osg::Vec3f(0, -h2, 0), kYU, kYV, osg::Vec3f(0, -1, 0), 0, FBottomRadius, FSlices, FLoops);
    if (FParts.contains(TCylinderPart::cyTop))
        AddRing(AMesh, osg::Vec3f(0, h2, 0), kYU, kYV, osg::Vec3f(0, 1, 0), 0, FTopRadius, FSlices, FLoops);
}

TGLCone::TGLCone(TComponent *AOwner) : TGLCylinderBase(AOwner) {}

// A cylinder wall that ends in radius 0. AddWall still gives each slice its own tip vertex with
// its own normal, so the shading stays round up to the tip.
void TGLCone::BuildMesh(TGLMeshData &AMesh) const
{
    const float h2 = float(FHeight / 2);
    if (FParts.contains(TConePart::coSides))
        AddWall(AMesh, osg::Vec3f(0, -h2, 0), kYAxis, kYU, kYV, FHeight, FBottomRadius, 0, FSlices, FStacks);
    if (FParts.contains(TConePart::coBottom))
        AddRing(AMesh, osg::Vec3f(0, -h2, 0), kYU, kYV, osg::Vec3f(0, -1, 0), 0, FBottomRadius, FSlices, FLoops);
}

TGLAnnulus::TGLAnnulus(TComponent *AOwner) : TGLCylinderBase(AOwner) {}

// The inner wall is built with AInward, so its normals face the hole. The start and full sweep are
// spelled out there because that flag is the last parameter.
void TGLAnnulus::BuildMesh(TGLMeshData &AMesh) const
{
    const float h2 = float(FHeight / 2);
    const osg::Vec3f bottom(0, -h2, 0), top(0, h2, 0);
    if (FParts.contains(TAnnulusPart::anOuterSides))
        AddWall(AMesh, bottom, kYAxis, kYU, kYV, FHeight, FBottomRadius, FTopRadius, FSlices, FStacks);
    if (FParts.contains(TAnnulusPart::anInnerSides))
        AddWall(AMesh, bottom, kYAxis, kYU, kYV, FHeight, FBottomInnerRadius, FTopInnerRadius, FSlices, FStacks, 0,
                2 * kPi, true);
    if (FParts.contains(TAnnulusPart::anBottom))
        AddRing(AMesh, bottom, kYU, kYV, osg::Vec3f(0, -1, 0), FBottomInnerRadius, FBottomRadius, FSlices, FLoops);
    if (FParts.contains(TAnnulusPart::anTop))
        AddRing(AMesh, top, kYU, kYV, osg::Vec3f(0, 1, 0), FTopInnerRadius, FTopRadius, FSlices, FLoops);
}

// ---- frustum ----------------------------------------------------------------

TGLFrustrum::TGLFrustrum(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

void TGLFrustrum::BuildMesh(TGLMeshData &AMesh) const
{
    const float h = float(FHeight / 2);
    const float bw = float(FBaseWidth / 2), bd = float(FBaseDepth / 2);
    // Share of the base size left at the top, by similar triangles: apex height 4 and height 1
    // give (4 - 1) / 4 = 0.75, so a base 2 wide has a top 1.5 wide. A height at or above the apex,
    // or an apex height of 0, gives 0 and so a pyramid.
    double f = FApexHeight != 0 ? (FApexHeight - FHeight) / FApexHeight : 0;
    f = std::clamp(f, 0.0, 1.0);
    const float tw = bw * float(f), td = bd * float(f);
    const osg::Vec3f b0(-bw, -h, bd), b1(bw, -h, bd), b2(bw, -h, -bd), b3(-bw, -h, -bd);
    const osg::Vec3f t0(-tw, h, td), t1(tw, h, td), t2(tw, h, -td), t3(-tw, h, -td);
    // Inside point strictly within the solid, also when the top shrinks to the apex.
    const osg::Vec3f in(0, -h / 2, 0);
    if (FParts.contains(TFrustrumPart::fpBottom))
        AddOutwardFace(AMesh, {b0, b1, b2, b3}, in);
    // With f at 0 the top has shrunk to a point and has no face.
    if (FParts.contains(TFrustrumPart::fpTop) && f > 0)
        AddOutwardFace(AMesh, {t0, t1, t2, t3}, in);
    // When the top is a single point, c and d coincide, so the side becomes a triangle and the
    // repeated corner is left out.
    auto side = [&](const osg::Vec3f &a, const osg::Vec3f &b, const osg::Vec3f &c, const osg::Vec3f &d) {
        if (f > 0)
            AddOutwardFace(AMesh, {a, b, c, d}, in);
        else
            AddOutwardFace(AMesh, {a, b, c}, in);
    };
    if (FParts.contains(TFrustrumPart::fpFront))
        side(b0, b1, t1, t0);
    if (FParts.contains(TFrustrumPart::fpRight))
        side(b1, b2, t2, t1);
    if (FParts.contains(TFrustrumPart::fpBack))
        side(b2, b3, t3, t2);
    if (FParts.contains(TFrustrumPart::fpLeft))
        side(b3, b0, t0, t3);
}

// ---- disk, plane, torus -----------------------------------------------------

TGLDisk::TGLDisk(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

// The axes passed here have U x V along -Z while the disk faces +Z, so AddRing keeps its unflipped
// winding.
void TGLDisk::BuildMesh(TGLMeshData &AMesh) const
{
    // Angle a from +Y towards +X: point (sin a, cos a).
    AddRing(AMesh, osg::Vec3f(0, 0, 0), osg::Vec3f(0, 1, 0), osg::Vec3f(1, 0, 0), osg::Vec3f(0, 0, 1), FInnerRadius,
            FOuterRadius, FSlices, FLoops, DegToRad(FStartAngle), DegToRad(FSweepAngle));
}

TGLPlane::TGLPlane(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

// A single quad in the XY plane, centred on the origin, with its front towards +Z.
void TGLPlane::BuildMesh(TGLMeshData &AMesh) const
{
    const float w = float(FWidth / 2), h = float(FHeight / 2);
    const osg::Vec3f n(0, 0, 1);
    const std::uint32_t a = AMesh.AddVertex({-w, -h, 0}, n, {0, 0});
    AMesh.AddVertex({w, -h, 0}, n, {1, 0});
    AMesh.AddVertex({w, h, 0}, n, {1, 1});
    AMesh.AddVertex({-w, h, 0}, n, {0, 1});
    AMesh.AddQuad(a, a + 1, a + 2, a + 3);
}

TGLTorus::TGLTorus(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

// The ring lies in the XY plane around Z: t runs along the ring and p around the tube.
void TGLTorus::BuildMesh(TGLMeshData &AMesh) const
{
    const int rings = AtLeast(FRings, 3);
    const int sides = AtLeast(FSides, 3);
    const std::uint32_t base = std::uint32_t(AMesh.Vertices.size());
    for (int i = 0; i <= rings; ++i) {
        const double t = 2 * kPi * double(i) / rings;
        for (int j = 0; j <= sides; ++j) {
            const double p = 2 * kPi * double(j) / sides;
            const osg::Vec3f n(float(std::cos(p) * std::cos(t)), float(std::cos(p) * std::sin(t)), float(std::sin(p)));
            // Distance from the Z axis: with a major radius of 3 and a minor one of 1 it is 4 on
            // the outside (p = 0) and 2 at the hole (p = pi).
            const double rr = FMajorRadius + FMinorRadius * std::cos(p);
            const osg::Vec3f v(float(rr * std::cos(t)), float(rr * std::sin(t)), float(FMinorRadius * std::sin(p)));
            AMesh.AddVertex(v, n, osg::Vec2f(float(i) / rings, float(j) / sides));
        }
    }
    const std::uint32_t row = std::uint32_t(sides + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            const std::uint32_t a = base + std::uint32_t(i) * row + std::uint32_t(j);
            // The first step goes along the ring and the second around the tube, which winds the
            // quad outward.
            AMesh.AddQuad(a, a + row, a + row + 1, a + 1);
        }
}

// ---- polyhedra --------------------------------------------------------------

namespace {

// Corners and faces of the icosahedron on the unit sphere.
void IcosahedronFaces(std::vector<osg::Vec3f> &ACorners, std::vector<std::array<int, 3>> &AFaces)
{
    // The golden ratio, about 1.618. With it the twelve corners made of 0, 1 and g in cyclic order
    // are evenly spread.
    const float g = float((1 + std::sqrt(5.0)) / 2);
    ACorners.clear();
    for (float a : {-1.0f, 1.0f})
        for (float b : {-g, g}) {
            // Two values of a, two of b and three corners for each pair make twelve, the count
            // that the loops below and the dodecahedron rely on.
            ACorners.emplace_back(0, a, b);
            ACorners.emplace_back(a, b, 0);
            ACorners.emplace_back(b, 0, a);
        }
    // Edge length before scaling is 2: three corners pairwise 2 apart form a face.
    auto edge = [&](int i, int j) {
        // The next larger distance between corners is 2g, about 3.24, so the tolerance absorbs
        // rounding without admitting a false edge.
        return std::fabs((ACorners[size_t(i)] - ACorners[size_t(j)]).length() - 2.0f) < 1e-3f;
    };
    AFaces.clear();
    // Rising indices find each of the twenty faces once. Their winding is arbitrary, and
    // AddOutwardFace puts it right later.
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; ++j)
            for (int k = j + 1; k < 12; ++k)
                if (edge(i, j) && edge(j, k) && edge(i, k))
                    AFaces.push_back({i, j, k});
    // Scaled to unit length last, because the edge test needs the original length of 2.
    for (auto &c : ACorners)
        c.normalize();
}

} // namespace

TGLDodecahedron::TGLDodecahedron(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

void TGLDodecahedron::BuildMesh(TGLMeshData &AMesh) const
{
    // The corners are the icosahedron's face centres; each icosahedron corner
    // gives the pentagon of the five faces around it.
    std::vector<osg::Vec3f> ico;
    std::vector<std::array<int, 3>> faces;
    IcosahedronFaces(ico, faces);
    std::vector<osg::Vec3f> corners;
    for (const auto &f : faces) {
        // The centre of a flat face lies inside the sphere, so it is pushed out to unit length.
        // Corner f belongs to face f, which the search for pentagons below depends on.
        osg::Vec3f c = (ico[size_t(f[0])] + ico[size_t(f[1])] + ico[size_t(f[2])]) / 3.0f;
        c.normalize();
        corners.push_back(c);
    }
    for (int v = 0; v < 12; ++v) {
        const osg::Vec3f axis = ico[size_t(v)];
        osg::Vec3f u, w;
        CrossAxes(axis, u, w);
        std::vector<std::pair<float, osg::Vec3f>> ring;
        for (size_t f = 0; f < faces.size(); ++f)
            if (faces[f][0] == v || faces[f][1] == v || faces[f][2] == v)
                ring.emplace_back(std::atan2(corners[f] * w, corners[f] * u), corners[f]);
        // The five corners are found in face order. Sorting them by angle around the axis makes
        // them a proper outline; unsorted, its edges could cross.
        std::sort(ring.begin(), ring.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<osg::Vec3f> pts;
        for (const auto &r : ring)
            pts.push_back(r.second);
        AddOutwardFace(AMesh, pts, osg::Vec3f(0, 0, 0));
    }
}

TGLIcosahedron::TGLIcosahedron(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

void TGLIcosahedron::BuildMesh(TGLMeshData &AMesh) const
{
    std::vector<osg::Vec3f> ico;
    std::vector<std::array<int, 3>> faces;
    IcosahedronFaces(ico, faces);
    for (const auto &f : faces)
        AddOutwardFace(AMesh, {ico[size_t(f[0])], ico[size_t(f[1])], ico[size_t(f[2])]}, osg::Vec3f(0, 0, 0));
}

// ---- arrow line -------------------------------------------------------------

TGLArrowLine::TGLArrowLine(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

// The arrow runs along Z, centred on the origin. Heads are part of the total height and shorten
// the line between them.
void TGLArrowLine::BuildMesh(TGLMeshData &AMesh) const
{
    const osg::Vec3f axis(0, 0, 1), u(1, 0, 0), v(0, 1, 0);
    const bool topArrow = FParts.contains(TArrowLinePart::alTopArrow);
    const bool bottomArrow = FParts.contains(TArrowLinePart::alBottomArrow);
    // With a height of 10 and just a top head 2 high, the line goes from -5 to 3 and the head from
    // 3 to 5.
    const double z0 = -FHeight / 2 + (bottomArrow ? FBottomArrowHeadHeight : 0);
    const double z1 = FHeight / 2 - (topArrow ? FTopArrowHeadHeight : 0);
    // Heads that use up the whole height leave no line; they are still drawn.
    if (FParts.contains(TArrowLinePart::alLine) && z1 > z0) {
        AddWall(AMesh, osg::Vec3f(0, 0, float(z0)), axis, u, v, z1 - z0, FBottomRadius, FTopRadius, FSlices, FStacks);
        // An end gets a disk where no arrow head starts; at the other ends the head brings its own
        // base disk.
        if (!bottomArrow)
            AddRing(AMesh, osg::Vec3f(0, 0, float(z0)), u, v, -axis, 0, FBottomRadius, FSlices, 1);
        if (!topArrow)
            AddRing(AMesh, osg::Vec3f(0, 0, float(z1)), u, v, axis, 0, FTopRadius, FSlices, 1);
    }
    if (topArrow) {
        AddWall(AMesh, osg::Vec3f(0, 0, float(z1)), axis, u, v, FTopArrowHeadHeight, FTopArrowHeadRadius, 0, FSlices,
                FStacks);
        AddRing(AMesh, osg::Vec3f(0, 0, float(z1)), u, v, -axis, 0, FTopArrowHeadRadius, FSlices, 1);
    }
    if (bottomArrow) {
        // The axis is reversed, so U and V are swapped to keep U x V along it; otherwise the cone
        // would be wound inside out.
        AddWall(AMesh, osg::Vec3f(0, 0, float(z0)), -axis, v, u, FBottomArrowHeadHeight, FBottomArrowHeadRadius, 0,
                FSlices, FStacks);
        AddRing(AMesh, osg::Vec3f(0, 0, float(z0)), u, v, axis, 0, FBottomArrowHeadRadius, FSlices, 1);
    }
}

// ---- pipe -------------------------------------------------------------------

TGLPipe::TGLPipe(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

void TGLPipe::AddNode(double X, double Y, double Z)
{
    AddNode(osg::Vec3d(X, Y, Z));
}

void TGLPipe::AddNode(const osg::Vec3d &ANode)
{
    FNodes.push_back(ANode);
    StructureChanged();
}

void TGLPipe::ClearNodes()
{
    // An empty list has nothing to remove, so a pointless rebuild is avoided.
    if (FNodes.empty())
        return;
    FNodes.clear();
    StructureChanged();
}

// Each pair of neighbouring nodes gives its own straight tube, square at both ends, with no joint
// piece at bends. The end disks stand across the first and last usable segments.
void TGLPipe::BuildMesh(TGLMeshData &AMesh) const
{
    osg::Vec3f firstAxis, lastAxis;
    bool any = false;
    for (size_t i = 0; i + 1 < FNodes.size(); ++i) {
        const osg::Vec3f a(FNodes[i]), b(FNodes[i + 1]);
        osg::Vec3f axis = b - a;
        const float len = axis.length();
        // Repeated nodes have no direction, and dividing by their length would spoil the axis.
        if (len <= 0)
            continue;
        axis /= len;
        if (!any)
            firstAxis = axis;
        lastAxis = axis;
        any = true;
        if (FParts.contains(TPipePart::ppOutside)) {
            osg::Vec3f u, v;
            CrossAxes(axis, u, v);
            AddWall(AMesh, a, axis, u, v, len, FRadius, FRadius, FSlices, 1);
        }
    }
    // Fewer than two distinct neighbours leave no axis to place a disk across, so the mesh stays
    // empty.
    if (!any)
        return;
    osg::Vec3f u, v;
    if (FParts.contains(TPipePart::ppStartDisk)) {
        CrossAxes(firstAxis, u, v);
        // The first node is the right centre even if leading segments were skipped, since their
        // nodes share its position.
        AddRing(AMesh, osg::Vec3f(FNodes.front()), u, v, -firstAxis, 0, FRadius, FSlices, 1);
    }
    if (FParts.contains(TPipePart::ppStopDisk)) {
        CrossAxes(lastAxis, u, v);
        AddRing(AMesh, osg::Vec3f(FNodes.back()), u, v, lastAxis, 0, FRadius, FSlices, 1);
    }
}

// ---- revolution solid -------------------------------------------------------

TGLRevolutionSolid::TGLRevolutionSolid(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

void TGLRevolutionSolid::AddNode(double X, double Y, double Z)
{
    FNodes.emplace_back(X, Y, Z);
    StructureChanged();
}

void TGLRevolutionSolid::ClearNodes()
{
    if (FNodes.empty())
        return;
    FNodes.clear();
    StructureChanged();
}

// Turns the profile around Y, reading x as the distance from the axis and y as the height; z of
// the nodes is not used.
void TGLRevolutionSolid::BuildMesh(TGLMeshData &AMesh) const
{
    const int slices = AtLeast(FSlices, 3);
    const double start = DegToRad(FStartAngle);
    const double sweep = DegToRad(FStopAngle - FStartAngle);
    for (size_t i = 0; i + 1 < FNodes.size(); ++i) {
        const osg::Vec3d &p0 = FNodes[i];
        const osg::Vec3d &p1 = FNodes[i + 1];
        // Normal of the profile segment in the profile plane.
        osg::Vec2d n2(p1.y() - p0.y(), -(p1.x() - p0.x()));
        // Two nodes equal in x and y have no direction and give no band, though they still count
        // in the texture coordinate.
        if (n2.length() <= 0)
            continue;
        n2.normalize();
        const std::uint32_t base = std::uint32_t(AMesh.Vertices.size());
        // Each segment has its own two rows of vertices, so a bend in the profile stays a sharp
        // edge.
        for (int j = 0; j < 2; ++j) {
            const osg::Vec3d &p = j == 0 ? p0 : p1;
            for (int k = 0; k <= slices; ++k) {
                const double a = start + sweep * double(k) / slices;
                const float s = float(std::sin(a)), c = float(std::cos(a));
                // For a profile that rises at constant x the normal points away from the axis; one
                // that descends gets it pointing inward. The order of the nodes thus decides which
                // side is the front.
                osg::Vec3f n(float(n2.x()) * s, float(n2.y()), float(n2.x()) * c);
                AMesh.AddVertex(osg::Vec3f(float(p.x()) * s, float(p.y()), float(p.x()) * c), n,
                                osg::Vec2f(float(k) / slices, float(i + size_t(j)) / float(FNodes.size() - 1)));
            }
        }
        const std::uint32_t row = std::uint32_t(slices + 1);
        for (int k = 0; k < slices; ++k) {
            const std::uint32_t a = base + std::uint32_t(k);
            // This order agrees with the normal above for either direction of the profile,
            // provided the stop angle is larger than the start angle.
            AMesh.AddQuad(a, a + 1, a + row + 1, a + row);
        }
    }
}

// ---- extrusion solid --------------------------------------------------------

TGLExtrusionSolid::TGLExtrusionSolid(TComponent *AOwner) : TGLMeshSceneObject(AOwner) {}

void TGLExtrusionSolid::AddNode(double X, double Y, double Z)
{
    FNodes.emplace_back(X, Y, Z);
    StructureChanged();
}

void TGLExtrusionSolid::ClearNodes()
{
    if (FNodes.empty())
        return;
    FNodes.clear();
    StructureChanged();
}

void TGLExtrusionSolid::BuildMesh(TGLMeshData &AMesh) const
{
    // The outline takes x and y alone and drops neighbouring repeats, which would give edges
    // without a normal.
    std::vector<osg::Vec2d> outline;
    for (const auto &n : FNodes)
        if (outline.empty() || (outline.back() - osg::Vec2d(n.x(), n.y())).length2() > 0)
            outline.emplace_back(n.x(), n.y());
    // A last node that repeats the first closes the outline explicitly; the loops below close it
    // themselves.
    if (outline.size() > 1 && (outline.front() - outline.back()).length2() == 0)
        outline.pop_back();
    if (outline.size() < 3)
        return;
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const osg::Vec2d &a = outline[i], &b = outline[(i + 1) % outline.size()];
        // Sums to twice the signed area, and just the sign is used: the unit square taken
        // counter-clockwise gives 2, clockwise -2.
        area += a.x() * b.y() - b.x() * a.y();
    }
    // Both the triangulation and the side normals expect counter-clockwise order, so nodes may be
    // given either way round.
    if (area < 0)
        std::reverse(outline.begin(), outline.end());

    const int stacks = AtLeast(FStacks, 1);
    const float h = float(FHeight);
    if (FParts.contains(TExtrusionSolidPart::espOutside)) {
        for (size_t i = 0; i < outline.size(); ++i) {
            const osg::Vec2d &a = outline[i], &b = outline[(i + 1) % outline.size()];
            // The edge direction turned right by 90 degrees, which is outward on a
            // counter-clockwise outline: a bottom edge along +X gives (0, -1).
            osg::Vec3f n(float(b.y() - a.y()), float(-(b.x() - a.x())), 0);
            n.normalize();
            for (int s = 0; s < stacks; ++s) {
                // Height 6 in three stacks gives the bands 0 to 2, 2 to 4 and 4 to 6. The texture
                // is repeated on every band.
                const float z0 = h * float(s) / float(stacks), z1 = h * float(s + 1) / float(stacks);
                const std::uint32_t v = AMesh.AddVertex(osg::Vec3f(float(a.x()), float(a.y()), z0), n, {0, 0});
                AMesh.AddVertex(osg::Vec3f(float(b.x()), float(b.y()), z0), n, {1, 0});
                AMesh.AddVertex(osg::Vec3f(float(b.x()), float(b.y()), z1), n, {1, 1});
                AMesh.AddVertex(osg::Vec3f(float(a.x()), float(a.y()), z1), n, {0, 1});
                AMesh.AddQuad(v, v + 1, v + 2, v + 3);
            }
        }
    }
    // Done once, as both caps use the same triangles.
    const std::vector<std::uint32_t> tris = TriangulatePolygon(outline);
    auto cap = [&](float z, const osg::Vec3f &n, bool flip) {
        // Each cap has its own copy of the outline, because its normal differs from that of the
        // sides and of the other cap.
        const std::uint32_t base = std::uint32_t(AMesh.Vertices.size());
        for (const auto &p : outline)
            AMesh.AddVertex(osg::Vec3f(float(p.x()), float(p.y()), z), n, osg::Vec2f(float(p.x()), float(p.y())));
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            // The start polygon faces -Z, so its triangles are turned round by swapping two
            // corners.
            if (flip)
                AMesh.AddTriangle(base + tris[t], base + tris[t + 2], base + tris[t + 1]);
            else
                AMesh.AddTriangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
        }
    };
    if (FParts.contains(TExtrusionSolidPart::espStartPolygon))
        cap(0, osg::Vec3f(0, 0, -1), true);
    if (FParts.contains(TExtrusionSolidPart::espStopPolygon))
        cap(h, osg::Vec3f(0, 0, 1), false);
}
