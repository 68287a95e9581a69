/*
 * Turns caller-filled vertex, colour and normal arrays into OpenSceneGraph geometry. The full mesh
 * and its coarse copy sit in two geodes under the same node, and each decides during the cull
 * traversal whether it is drawn, so that one stands in for the other. The caller fills the arrays,
 * may call BuildNormals, and then calls Commit, which copies them into the full geometry and
 * rebuilds the coarse copy from the same data. Until the next Commit, changes to the arrays do not
 * show.
 */
#include "kvGrid3DMesh.h"

#include "kvKalvoraGlobal.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/NodeVisitor>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// False for a strip mesh (null), for a mesh too small for a copy (no primitive set) and for a copy
// whose triangles all collapsed (no indices). In each case the full mesh must go on being drawn.
bool Grid3DMeshHasCoarse(const osg::Geometry *ACoarse)
{
    return ACoarse && ACoarse->getNumPrimitiveSets() > 0 && ACoarse->getPrimitiveSet(0)->getNumIndices() > 0;
}

// The full mesh: left out of the draw while the coarse copy stands in.
class TGrid3DFullGeode : public osg::Geode
{
public:
    explicit TGrid3DFullGeode(osg::Geometry *ACoarse) : FCoarse(ACoarse) {}
    void traverse(osg::NodeVisitor &ANv) override
    {
        // Only culling is cut short; other visitors, such as those that intersect for picking,
        // still reach the full mesh.
        if (ANv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR && TekGrid3DMesh::CoarseDrawing()
            && Grid3DMeshHasCoarse(FCoarse.get()))
            return;
        osg::Geode::traverse(ANv);
    }

private:
    osg::ref_ptr<osg::Geometry> FCoarse;
};

// The coarse copy: drawn only while navigating, never picked.
class TGrid3DCoarseGeode : public osg::Geode
{
public:
    void traverse(osg::NodeVisitor &ANv) override
    {
        // Must stay the counterpart of the test in TGrid3DFullGeode: if the two differ, both
        // meshes or neither would be drawn.
        if (ANv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR && TekGrid3DMesh::CoarseDrawing()
            && getNumDrawables() > 0 && Grid3DMeshHasCoarse(getDrawable(0)->asGeometry()))
            osg::Geode::traverse(ANv);
    }
};

} // namespace

TekGrid3DMesh::TekGrid3DMesh(TComponent *AOwner, TMeshMode AMode)
    : TekGLMouseObject<TGLCustomSceneObject>(AOwner), FMode(AMode)
{
    FGeometry = new osg::Geometry;
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    FGeometry->setVertexArray(new osg::Vec3Array);
    // A draw of zero vertices, which holds the place until the first Commit replaces it.
    FGeometry->addPrimitiveSet(
        new osg::DrawArrays(AMode == TMeshMode::Triangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP, 0, 0));
    // Strips get no coarse geometry. FCoarse stays null for them, and BuildCoarse and
    // Grid3DMeshHasCoarse rely on that.
    if (AMode == TMeshMode::Triangles) {
        FCoarse = new osg::Geometry;
        FCoarse->setUseDisplayList(false);
        FCoarse->setUseVertexBufferObjects(true);
        FCoarse->setVertexArray(new osg::Vec3Array);
    }
    // The geode keeps the pointer it is given here, so FCoarse has to exist by now. Later rebuilds
    // must refill that same geometry, not replace it.
    osg::ref_ptr<osg::Geode> geode = new TGrid3DFullGeode(FCoarse.get());
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
    if (FCoarse) {
        osg::ref_ptr<osg::Geode> coarse = new TGrid3DCoarseGeode;
        coarse->addDrawable(FCoarse.get());
        Content()->addChild(coarse.get());
    }
}

bool TekGrid3DMesh::CoarseDrawing()
{
    // Without the global object nothing counts as navigating, and the full mesh is drawn.
    const TekKalvoraGlobal *g = KalvoraGlobal();
    return g && (g->Navigating() || g->NavigatingMouse());
}

int TekGrid3DMesh::CoarseTriangleCount() const
{
    return Grid3DMeshHasCoarse(FCoarse.get()) ? int(FCoarse->getPrimitiveSet(0)->getNumIndices() / 3) : 0;
}

void TekGrid3DMesh::BuildCoarse()
{
    if (!FCoarse)
        return;
    // Dropping the old triangles first means that each early return below leaves a copy without
    // primitives, which makes the full mesh stay in view.
    FCoarse->removePrimitiveSet(0, FCoarse->getNumPrimitiveSets());
    const std::size_t triangles = Vertices.size() / 3;
    if (triangles < std::size_t(CoarseMinTriangles)) {
        FCoarse->setVertexArray(new osg::Vec3Array);
        FCoarse->dirtyBound();
        return;
    }
    // The lattice: the mean edge of a sample of triangles, widened so that a
    // surface-like mesh keeps about the target count (triangles shrink with
    // the square of the cell).
    double edges = 0;
    std::size_t sampled = 0;
    // Samples some 2000 triangles however large the mesh is: 100000 triangles give a stride of 50.
    // Two edges are added per triangle, hence the division by twice the sample count.
    const std::size_t stride = std::max<std::size_t>(1, triangles / 2000);
    for (std::size_t t = 0; t < triangles; t += stride, ++sampled)
        edges += (Vertices[3 * t + 1] - Vertices[3 * t]).length() + (Vertices[3 * t + 2] - Vertices[3 * t]).length();
    const double meanEdge = sampled > 0 ? edges / double(2 * sampled) : 0;
    // For 300000 triangles the factor is sqrt(300000 / 12000) = 5. Up to 48000 triangles the lower
    // limit of 2 applies, as cells near the edge length would merge few corners.
    const double factor = std::max(2.0, std::sqrt(double(triangles) / CoarseTargetTriangles));
    const double cell = meanEdge * factor;
    // Catches a zero cell, when every sampled triangle is a single point, and NaN or infinity from
    // such coordinates; the negated test is what lets NaN in.
    if (!(cell > 0) || !std::isfinite(cell)) {
        FCoarse->setVertexArray(new osg::Vec3Array);
        FCoarse->dirtyBound();
        return;
    }
    const double inv = 1.0 / cell;
    // Colours and normals count only when there is exactly one per vertex.
    const bool colors = Colors.size() == Vertices.size() && !Colors.empty();
    const bool normals = Normals.size() == Vertices.size() && !Normals.empty();
    // Corners of one cell become one corner at their mean position (mean
    // colour and normal).
    std::unordered_map<std::uint64_t, std::uint32_t> cellOf;
    cellOf.reserve(std::size_t(CoarseTargetTriangles) * 2);
    std::vector<osg::Vec3d> sumPos;
    std::vector<osg::Vec3f> sumNormal;
    std::vector<osg::Vec4f> sumColor;
    std::vector<std::uint32_t> count;
    std::vector<std::uint32_t> ids(Vertices.size());
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        const osg::Vec3f &v = Vertices[i];
        // Each axis gives the low 21 bits of its cell number, so three fit in one 64-bit key. With
        // a cell of 10, x = 25 is cell 2 and x = -3 is cell -1, stored as 2097151. Floor matters:
        // truncation would put -3 and 3 into the same cell. Cells share a key only when they lie a
        // multiple of 2097152 cells apart on an axis.
        const auto q = [inv](float c) { return std::uint64_t(std::int64_t(std::floor(c * inv)) & 0x1FFFFF); };
        const std::uint64_t key = q(v.x()) | (q(v.y()) << 21) | (q(v.z()) << 42);
        // The id offered is the current number of cells, which is the slot appended just below
        // when the key is new. The sums and counts must therefore grow together.
        const auto [it, added] = cellOf.emplace(key, std::uint32_t(count.size()));
        if (added) {
            sumPos.emplace_back(0, 0, 0);
            count.push_back(0);
            if (normals)
                sumNormal.emplace_back(0, 0, 0);
            if (colors)
                sumColor.emplace_back(0, 0, 0, 0);
        }
        const std::uint32_t id = it->second;
        ids[i] = id;
        // Summed in double, since adding many large coordinates in float would shift the mean.
        sumPos[id] += osg::Vec3d(v);
        ++count[id];
        if (normals)
            sumNormal[id] += Normals[i];
        if (colors)
            sumColor[id] += osg::Vec4f(Colors[i].r(), Colors[i].g(), Colors[i].b(), Colors[i].a());
    }
    auto *v = new osg::Vec3Array(count.size());
    for (std::size_t c = 0; c < count.size(); ++c)
        (*v)[c] = osg::Vec3f(sumPos[c] / double(count[c]));
    auto *elements = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t a = ids[3 * t], b = ids[3 * t + 1], c = ids[3 * t + 2];
        // A triangle with two corners in one cell has shrunk to a line or a point. Dropping these
        // is what thins the mesh.
        if (a != b && b != c && a != c) {
            elements->push_back(a);
            elements->push_back(b);
            elements->push_back(c);
        }
    }
    FCoarse->setVertexArray(v);
    if (normals) {
        auto *n = new osg::Vec3Array(count.size());
        for (std::size_t c = 0; c < count.size(); ++c) {
            osg::Vec3f m = sumNormal[c];
            // Normals that cancel out, as from two sheets facing opposite ways within a cell, stay
            // zero.
            if (m.length2() > 0)
                m.normalize();
            (*n)[c] = m;
        }
        FCoarse->setNormalArray(n, osg::Array::BIND_PER_VERTEX);
    } else {
        FCoarse->setNormalArray(nullptr);
    }
    if (colors) {
        auto *col = new osg::Vec4ubArray(count.size());
        for (std::size_t c = 0; c < count.size(); ++c) {
            // Adding 0.5 before the cast rounds to the nearest byte: 10 and 13 average 11.5 and
            // give 12. A mean of 255 becomes 255.5 and still fits.
            const osg::Vec4f m = sumColor[c] / float(count[c]);
            (*col)[c] = osg::Vec4ub(std::uint8_t(m.r() + 0.5f), std::uint8_t(m.g() + 0.5f), std::uint8_t(m.b() + 0.5f),
                                    std::uint8_t(m.a() + 0.5f));
        }
        // Makes the renderer read bytes 0 to 255 as 0 to 1.
        col->setNormalize(true);
        FCoarse->setColorArray(col, osg::Array::BIND_PER_VERTEX);
    } else {
        FCoarse->setColorArray(Material().ColorArray(), osg::Array::BIND_OVERALL);
    }
    FCoarse->addPrimitiveSet(elements);
    FCoarse->dirtyBound();
}

// Defined here because the header only forward declares osg::Geometry, and releasing the ref_ptr
// members needs the full type.
TekGrid3DMesh::~TekGrid3DMesh() = default;

// Empties only the caller's arrays; the committed geometry stays on screen until the next Commit.
void TekGrid3DMesh::Clear()
{
    Vertices.clear();
    Colors.clear();
    Normals.clear();
}

int TekGrid3DMesh::TriangleCount() const
{
    if (FMode == TMeshMode::Triangles)
        return int(Vertices.size() / 3);
    int n = 0;
    // Every vertex from the third on closes a triangle, and strips are joined by repeating
    // vertices. A B C D D E E F G H has eight such triangles, of which CDD, DDE, DEE and EEF are
    // degenerate, so 4 are counted.
    for (std::size_t i = 2; i < Vertices.size(); ++i) {
        const osg::Vec3f &a = Vertices[i - 2], &b = Vertices[i - 1], &c = Vertices[i];
        if (!(a == b || b == c || a == c))
            ++n;
    }
    return n;
}

namespace {

// Works on the bits of the three floats, so positions that are merely close are not brought
// together.
struct TVecHash
{
    std::size_t operator()(const osg::Vec3f &v) const noexcept
    {
        std::uint32_t b[3];
        std::memcpy(b, v.ptr(), sizeof(b));
        return (std::size_t(b[0]) * 73856093u) ^ (std::size_t(b[1]) * 19349663u) ^ (std::size_t(b[2]) * 83492791u);
    }
};

} // namespace

void TekGrid3DMesh::BuildNormals()
{
    // Sized to the vertices before the early return, so strips and lists of fewer than three
    // vertices end up with zero normals.
    Normals.assign(Vertices.size(), osg::Vec3f(0, 0, 0));
    if (FMode != TMeshMode::Triangles || Vertices.size() < 3)
        return;
    std::unordered_map<osg::Vec3f, std::uint32_t, TVecHash> ids;
    ids.reserve(Vertices.size() / 2);
    std::vector<std::uint32_t> id(Vertices.size());
    // The first vertex at a position takes the next free id and later ones get that id back, so
    // ids run without gaps and can index the sums.
    for (std::size_t i = 0; i < Vertices.size(); ++i)
        id[i] = ids.emplace(Vertices[i], std::uint32_t(ids.size())).first->second;
    std::vector<osg::Vec3f> sum(ids.size(), osg::Vec3f(0, 0, 0));
    for (std::size_t t = 0; t + 2 < Vertices.size(); t += 3) {
        // The cross product's length is twice the area: larger triangles weigh more.
        const osg::Vec3f n = (Vertices[t + 1] - Vertices[t]) ^ (Vertices[t + 2] - Vertices[t]);
        // The direction follows the corner order, so neighbouring triangles must be wound the same
        // way or their shares cancel at common corners.
        for (int c = 0; c < 3; ++c)
            sum[id[t + std::size_t(c)]] += n;
    }
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        osg::Vec3f n = sum[id[i]];
        if (n.length2() > 0)
            n.normalize();
        Normals[i] = n;
    }
}

void TekGrid3DMesh::Commit()
{
    const bool colors = Colors.size() == Vertices.size() && !Colors.empty();
    const bool normals = Normals.size() == Vertices.size() && !Normals.empty();
    // Primitive sets are added below, so the old ones must go or they would be drawn again over
    // the new vertices.
    FGeometry->removePrimitiveSet(0, FGeometry->getNumPrimitiveSets());
    if (FMode == TMeshMode::Triangles && normals && Vertices.size() >= 3) {
        // Smooth triangle lists (iso surfaces) share their corners, about six
        // triangles per corner: the renderer gets every distinct corner once
        // and an index list, which spares most of the per-vertex work.
        struct TCorner
        {
            // Serves as both hash and equality of a map keyed by vertex index, which avoids
            // copying vertex data into the keys. The arrays must not change while the map is in
            // use.
            const TekGrid3DMesh *Mesh;
            std::size_t operator()(std::uint32_t AIndex) const noexcept
            {
                // Only the position is hashed. Corners at one place with different colours or
                // normals share a hash, and the equality below keeps them apart, so hard colour
                // edges survive.
                std::uint32_t b[3];
                std::memcpy(b, Mesh->Vertices[AIndex].ptr(), sizeof(b));
                return (std::size_t(b[0]) * 73856093u) ^ (std::size_t(b[1]) * 19349663u)
                       ^ (std::size_t(b[2]) * 83492791u);
            }
            bool operator()(std::uint32_t A, std::uint32_t B) const noexcept
            {
                const TekGrid3DMesh &m = *Mesh;
                return m.Vertices[A] == m.Vertices[B] && (m.Colors.empty() || m.Colors[A] == m.Colors[B])
                       && (m.Normals.empty() || m.Normals[A] == m.Normals[B]);
            }
        };
        const TCorner corner{this};
        std::unordered_map<std::uint32_t, std::uint32_t, TCorner, TCorner> first(Vertices.size() / 4, corner, corner);
        auto *v = new osg::Vec3Array;
        auto *c = colors ? new osg::Vec4ubArray : nullptr;
        auto *n = normals ? new osg::Vec3Array : nullptr;
        auto *elements = new osg::DrawElementsUInt(GL_TRIANGLES);
        elements->reserve(Vertices.size());
        for (std::uint32_t i = 0; i < std::uint32_t(Vertices.size()); ++i) {
            // A new corner's number is its place in the output before it is appended. Triangles A
            // B C and A C D with equal normals and colours give 4 vertices and the indices 0 1 2 0
            // 2 3.
            const auto [it, added] = first.emplace(i, std::uint32_t(v->size()));
            if (added) {
                v->push_back(Vertices[i]);
                if (c)
                    c->push_back(Colors[i]);
                if (n)
                    n->push_back(Normals[i]);
            }
            elements->push_back(it->second);
        }
        FGeometry->setVertexArray(v);
        if (c) {
            c->setNormalize(true);
            FGeometry->setColorArray(c, osg::Array::BIND_PER_VERTEX);
        } else {
            FGeometry->setColorArray(Material().ColorArray(), osg::Array::BIND_OVERALL);
        }
        FGeometry->setNormalArray(n, osg::Array::BIND_PER_VERTEX);
        FGeometry->addPrimitiveSet(elements);
        FGeometry->dirtyBound();
        BuildCoarse();
        return;
    }
    // Strips and lists without normals go out unchanged, since the draw call takes the vertices in
    // their stored order.
    FGeometry->setVertexArray(new osg::Vec3Array(Vertices.begin(), Vertices.end()));
    if (colors) {
        auto *c = new osg::Vec4ubArray(Colors.begin(), Colors.end());
        c->setNormalize(true);
        FGeometry->setColorArray(c, osg::Array::BIND_PER_VERTEX);
    } else {
        FGeometry->setColorArray(Material().ColorArray(), osg::Array::BIND_OVERALL);
    }
    if (normals)
        FGeometry->setNormalArray(new osg::Vec3Array(Normals.begin(), Normals.end()), osg::Array::BIND_PER_VERTEX);
    else
        FGeometry->setNormalArray(nullptr);
    FGeometry->addPrimitiveSet(new osg::DrawArrays(FMode == TMeshMode::Triangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP, 0,
                                                   GLsizei(Vertices.size())));
    // The cached bounds still describe the previous vertices, and culling with them could drop a
    // visible mesh.
    FGeometry->dirtyBound();
    // Also needed for an empty or shrunken mesh, as it clears a coarse copy left from larger data.
    BuildCoarse();
}
