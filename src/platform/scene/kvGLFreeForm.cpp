/*
 * Keeps a list of triangle meshes and mirrors it into the drawables of one geode. Changes to the
 * meshes just set pending flags; BuildIfNeeded does the work later, from the update callback, from
 * Geode or before a save. Loading walks the node tree of the file and copies its triangles into
 * new meshes, while saving writes the built drawables and not the mesh list itself. Drawable
 * number m belongs to mesh number m, which the index-only update relies on.
 */
#include "scene/kvGLFreeForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>
#include <osg/TriangleIndexFunctor>
#include <osgDB/Options>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

namespace {

// Receives the triangles that OSG's functor splits strips, fans and quads into. The functor makes
// this object itself, so the target list is set as a pointer afterwards, before the geometry
// accepts it.
struct TriangleCollector
{
    std::vector<std::uint32_t> *Indices = nullptr;
    void operator()(unsigned int A, unsigned int B, unsigned int C)
    {
        // Triangles with a repeated corner have no area; strips often use them as joints.
        if (A == B || B == C || A == C)
            return;
        Indices->insert(Indices->end(), {A, B, C});
    }
};

// Every triangle of every geometry under a node, in the node's coordinates.
class MeshCollector : public osg::NodeVisitor
{
public:
    // Visits all children, so parts that a switch or a level of detail would hide are collected
    // too.
    MeshCollector() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

    std::vector<std::unique_ptr<TGLMeshObject>> Meshes;

    void apply(osg::Drawable &ADrawable) override
    {
        osg::Geometry *g = ADrawable.asGeometry();
        if (!g)
            return;
        // Vertices in another array type, such as Vec3dArray, fail the cast and the geometry is
        // left out.
        const auto *verts = dynamic_cast<const osg::Vec3Array *>(g->getVertexArray());
        if (!verts || verts->empty())
            return;
        auto mesh = std::make_unique<TGLMeshObject>();
        mesh->Name = QString::fromStdString(g->getName());
        osg::TriangleIndexFunctor<TriangleCollector> f;
        f.Indices = &mesh->Indices;
        g->accept(f);
        if (mesh->Indices.empty())
            return;

        // Moves the vertices through all transforms above the geometry, since the mesh list has no
        // transforms of its own. A geometry reached by two paths is visited twice and gives two
        // meshes, each with its own placement.
        const osg::Matrix m = osg::computeLocalToWorld(getNodePath());
        const osg::Matrix inv = osg::Matrix::inverse(m);
        mesh->Vertices.reserve(verts->size());
        for (const osg::Vec3 &v : *verts)
            mesh->Vertices.push_back(v * m);
        const auto *normals = dynamic_cast<const osg::Vec3Array *>(g->getNormalArray());
        // Normals are taken over just when they match the vertices one to one; with an overall
        // binding or another count they are computed instead.
        if (normals && normals->size() == verts->size()
            && g->getNormalArray()->getBinding() == osg::Array::BIND_PER_VERTEX) {
            mesh->Normals.reserve(normals->size());
            for (const osg::Vec3 &n : *normals) {
                // Normals go with the inverse transpose.
                osg::Vec3 t = osg::Matrix::transform3x3(inv, n);
                // Scaling changes the length. With x scaled by 2, the direction (1, 1, 0) becomes
                // (0.5, 1, 0) before it is normalized, still at right angles to the stretched
                // surface.
                t.normalize();
                mesh->Normals.push_back(t);
            }
        } else
            mesh->BuildNormals();
        const auto *tex = dynamic_cast<const osg::Vec2Array *>(g->getTexCoordArray(0));
        if (tex && tex->size() == verts->size())
            mesh->TexCoords.assign(tex->begin(), tex->end());
        Meshes.push_back(std::move(mesh));
    }
};

} // namespace

// Adds each triangle's face normal to its three corners and normalizes the sums at the end.
// Existing normals are overwritten. An incomplete triangle at the end of the list and triangles
// with an index out of range add nothing.
void TGLMeshObject::BuildNormals()
{
    Normals.assign(Vertices.size(), osg::Vec3f(0, 0, 0));
    for (size_t t = 0; t + 2 < Indices.size(); t += 3) {
        const std::uint32_t a = Indices[t], b = Indices[t + 1], c = Indices[t + 2];
        if (a >= Vertices.size() || b >= Vertices.size() || c >= Vertices.size())
            continue;
        // Cross product length is twice the area: larger faces weigh more.
        const osg::Vec3f n = (Vertices[b] - Vertices[a]) ^ (Vertices[c] - Vertices[a]);
        // For corners (0, 0, 0), (2, 0, 0) and (0, 2, 0) the product is (0, 0, 4) for an area of
        // 2. Normalizing here already would lose that weight.
        Normals[a] += n;
        Normals[b] += n;
        Normals[c] += n;
    }
    // normalize returns the former length; 0 means that no triangle uses the vertex or that its
    // faces cancel out, and +Z stands in so that the normal has unit length.
    for (auto &n : Normals)
        if (n.normalize() == 0)
            n.set(0, 0, 1);
}

// Rebuilds the drawables in the update pass.
class TGLFreeFormUpdate : public osg::NodeCallback
{
public:
    explicit TGLFreeFormUpdate(TGLFreeForm *AOwner) : FOwner(AOwner) {}
    void operator()(osg::Node *ANode, osg::NodeVisitor *AVisitor) override
    {
        // Runs before the geode's drawables are traversed, so replacing them here doesn't disturb
        // the traversal. The owner is null once the free form is gone.
        if (FOwner)
            FOwner->BuildIfNeeded();
        traverse(ANode, AVisitor);
    }
    TGLFreeForm *FOwner;
};

TGLFreeForm::TGLFreeForm(TComponent *AOwner) : TGLCustomSceneObject(AOwner)
{
    FGeode = new osg::Geode;
    FUpdateCallback = new TGLFreeFormUpdate(this);
    FGeode->addUpdateCallback(FUpdateCallback.get());
    Content()->addChild(FGeode.get());
}

// The geode is reference counted and may outlive this object in a scene graph, so the callback
// must lose its pointer to it.
TGLFreeForm::~TGLFreeForm()
{
    if (auto *cb = dynamic_cast<TGLFreeFormUpdate *>(FUpdateCallback.get()))
        cb->FOwner = nullptr;
}

// The new mesh is empty and already flagged for a rebuild. If a build runs before the caller has
// filled the arrays, StructureChanged must be called again. The returned pointer survives growth
// of the list, because the list holds pointers and not the meshes.
TGLMeshObject *TGLFreeForm::AddMeshObject(const QString &AName)
{
    FMeshObjects.push_back(std::make_unique<TGLMeshObject>());
    FMeshObjects.back()->Name = AName;
    StructureChanged();
    return FMeshObjects.back().get();
}

TGLMeshObject *TGLFreeForm::AddMeshObject(std::unique_ptr<TGLMeshObject> AMesh)
{
    FMeshObjects.push_back(std::move(AMesh));
    StructureChanged();
    return FMeshObjects.back().get();
}

// Compares addresses, so AMesh is not read; it dangles after a successful removal.
void TGLFreeForm::RemoveMeshObject(const TGLMeshObject *AMesh)
{
    for (auto it = FMeshObjects.begin(); it != FMeshObjects.end(); ++it)
        if (it->get() == AMesh) {
            FMeshObjects.erase(it);
            StructureChanged();
            return;
        }
}

void TGLFreeForm::ClearMeshObjects()
{
    FMeshObjects.clear();
    StructureChanged();
}

void TGLFreeForm::LoadFromFile(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        throw EGLMeshFileError(QStringLiteral("Mesh file not found: %1").arg(AFileName).toStdString());
    // Meshes keep the file's own axes (no turning of Y-up files to Z-up).
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options(QStringLiteral("noRotation").toStdString());
    osg::ref_ptr<osg::Node> node =
        osgDB::readRefNodeFile(QDir::toNativeSeparators(AFileName).toStdString(), options.get());
    if (!node)
        throw EGLMeshFileError(QStringLiteral("Cannot read the mesh file %1").arg(AFileName).toStdString());
    MeshCollector collector;
    node->accept(collector);
    // Reached just when reading succeeded, so a failed load leaves the old meshes in place. On
    // success the old ones are freed, and pointers to them become invalid.
    FMeshObjects = std::move(collector.Meshes);
    StructureChanged();
}

void TGLFreeForm::SaveToFile(const QString &AFileName)
{
    // The drawables are what gets written, so pending changes must reach them first.
    BuildIfNeeded();
    const QFileInfo target(AFileName);
    // The writer may add side files named after the mesh file (materials):
    // write everything into a temporary folder beside the target, then move
    // the files into place.
    QTemporaryDir tmp(target.absolutePath() + QStringLiteral("/.kvmesh-XXXXXX"));
    if (!tmp.isValid())
        throw EGLMeshFileError(QStringLiteral("Cannot write the mesh file %1").arg(AFileName).toStdString());
    // Keeps the final file name: its extension selects the writer, and side files get the names
    // they will have in the end.
    const QString tmpFile = tmp.filePath(target.fileName());
    // A plain geode shares the drawables without copying them and leaves the update callback out
    // of the written tree.
    osg::ref_ptr<osg::Geode> out = new osg::Geode;
    for (unsigned i = 0; i < FGeode->getNumDrawables(); ++i)
        out->addDrawable(FGeode->getDrawable(i));
    // The file must also exist, since the loop below moves what it finds and would end quietly on
    // an empty folder.
    if (!osgDB::writeNodeFile(*out, tmpFile.toStdString()) || !QFileInfo::exists(tmpFile))
        throw EGLMeshFileError(QStringLiteral("Cannot write the mesh file %1").arg(AFileName).toStdString());
    const QDir tmpDir(tmp.path());
    for (const QString &name : tmpDir.entryList(QDir::Files)) {
        const QString dest = target.absoluteDir().filePath(name);
        // QFile::rename does not replace an existing file, so the old one has to go first.
        QFile::remove(dest);
        if (!QFile::rename(tmpDir.filePath(name), dest))
            throw EGLMeshFileError(QStringLiteral("Cannot write the mesh file %1").arg(AFileName).toStdString());
    }
}

osg::Geode *TGLFreeForm::Geode()
{
    BuildIfNeeded();
    return FGeode.get();
}

namespace {

// The triangles of a mesh whose three indices lie within its vertices
// (others would read past the arrays when drawn); nil without any.
osg::ref_ptr<osg::DrawElementsUInt> DrawnTriangles(const TGLMeshObject &AMesh)
{
    osg::ref_ptr<osg::DrawElementsUInt> d = new osg::DrawElementsUInt(GL_TRIANGLES);
    d->reserve(AMesh.Indices.size());
    const std::uint32_t n = std::uint32_t(AMesh.Vertices.size());
    const std::vector<std::uint32_t> &ix = AMesh.Indices;
    // With 4 vertices, the indices 0 1 2 0 2 4 give one triangle: index 4 is out of range and
    // drops the whole second one.
    for (size_t t = 0; t + 2 < ix.size(); t += 3)
        if (ix[t] < n && ix[t + 1] < n && ix[t + 2] < n) {
            d->push_back(ix[t]);
            d->push_back(ix[t + 1]);
            d->push_back(ix[t + 2]);
        }
    return d->empty() ? nullptr : d;
}

} // namespace

// Brings the drawables up to date by the cheapest way the flags allow. If just the indices
// changed, the triangle lists are swapped; if the structure changed, or the number of drawables
// differs from that of the meshes, everything is made anew. With no flag set it returns at once,
// so it can be called every frame.
void TGLFreeForm::BuildIfNeeded()
{
    if (!FRebuildPending && FIndicesPending && FGeode->getNumDrawables() == FMeshObjects.size()) {
        // The vertex arrays stay; each drawable gets its new triangle list.
        FIndicesPending = false;
        for (size_t m = 0; m < FMeshObjects.size(); ++m) {
            osg::Geometry *g = FGeode->getDrawable(unsigned(m))->asGeometry();
            if (!g)
                continue;
            g->removePrimitiveSet(0, g->getNumPrimitiveSets());
            if (osg::ref_ptr<osg::DrawElementsUInt> d = DrawnTriangles(*FMeshObjects[m]))
                g->addPrimitiveSet(d.get());
        }
        return;
    }
    if (!FRebuildPending && !FIndicesPending)
        return;
    // A full rebuild covers index changes as well, so both flags are cleared.
    FRebuildPending = false;
    FIndicesPending = false;
    FGeode->removeDrawables(0, FGeode->getNumDrawables());
    for (const auto &mesh : FMeshObjects) {
        osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
        g->setName(mesh->Name.toStdString());
        g->setUseDisplayList(false);
        g->setUseVertexBufferObjects(true);
        g->setVertexArray(new osg::Vec3Array(mesh->Vertices.begin(), mesh->Vertices.end()));
        if (mesh->Normals.size() == mesh->Vertices.size())
            g->setNormalArray(new osg::Vec3Array(mesh->Normals.begin(), mesh->Normals.end()),
                              osg::Array::BIND_PER_VERTEX);
        if (mesh->TexCoords.size() == mesh->Vertices.size())
            g->setTexCoordArray(0, new osg::Vec2Array(mesh->TexCoords.begin(), mesh->TexCoords.end()),
                                osg::Array::BIND_PER_VERTEX);
        // Without the test for empty, a mesh with no vertices would match 0 to 0 and bind an empty
        // colour array in place of the material's colour.
        if (mesh->Colors.size() == mesh->Vertices.size() && !mesh->Colors.empty())
            g->setColorArray(new osg::Vec4Array(mesh->Colors.begin(), mesh->Colors.end()), osg::Array::BIND_PER_VERTEX);
        else
            g->setColorArray(Material().ColorArray(), osg::Array::BIND_OVERALL);
        if (osg::ref_ptr<osg::DrawElementsUInt> d = DrawnTriangles(*mesh))
            g->addPrimitiveSet(d.get());
        // Added even when it has no triangles to draw, so that drawables and meshes keep the same
        // order and count.
        FGeode->addDrawable(g.get());
    }
}
