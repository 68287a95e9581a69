#include "kvGrid3DMesh.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>

#include <cstring>
#include <unordered_map>

TekGrid3DMesh::TekGrid3DMesh(TComponent *AOwner, TMeshMode AMode)
    : TekGLMouseObject<TGLCustomSceneObject>(AOwner), FMode(AMode)
{
    FGeometry = new osg::Geometry;
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    FGeometry->setVertexArray(new osg::Vec3Array);
    FGeometry->addPrimitiveSet(
        new osg::DrawArrays(AMode == TMeshMode::Triangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP, 0, 0));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
}

TekGrid3DMesh::~TekGrid3DMesh() = default;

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
    for (std::size_t i = 2; i < Vertices.size(); ++i) {
        const osg::Vec3f &a = Vertices[i - 2], &b = Vertices[i - 1], &c = Vertices[i];
        if (!(a == b || b == c || a == c))
            ++n;
    }
    return n;
}

namespace {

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
    Normals.assign(Vertices.size(), osg::Vec3f(0, 0, 0));
    if (FMode != TMeshMode::Triangles || Vertices.size() < 3)
        return;
    std::unordered_map<osg::Vec3f, std::uint32_t, TVecHash> ids;
    ids.reserve(Vertices.size() / 2);
    std::vector<std::uint32_t> id(Vertices.size());
    for (std::size_t i = 0; i < Vertices.size(); ++i)
        id[i] = ids.emplace(Vertices[i], std::uint32_t(ids.size())).first->second;
    std::vector<osg::Vec3f> sum(ids.size(), osg::Vec3f(0, 0, 0));
    for (std::size_t t = 0; t + 2 < Vertices.size(); t += 3) {
        // The cross product's length is twice the area: larger triangles weigh more.
        const osg::Vec3f n = (Vertices[t + 1] - Vertices[t]) ^ (Vertices[t + 2] - Vertices[t]);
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
    FGeometry->removePrimitiveSet(0, FGeometry->getNumPrimitiveSets());
    if (FMode == TMeshMode::Triangles && normals && Vertices.size() >= 3) {
        // Smooth triangle lists (iso surfaces) share their corners, about six
        // triangles per corner: the renderer gets every distinct corner once
        // and an index list, which spares most of the per-vertex work.
        struct TCorner
        {
            const TekGrid3DMesh *Mesh;
            std::size_t operator()(std::uint32_t AIndex) const noexcept
            {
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
        return;
    }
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
    FGeometry->dirtyBound();
}
