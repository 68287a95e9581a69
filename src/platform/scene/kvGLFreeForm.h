#pragma once
// Free-form mesh: a list of triangle meshes (vertices, normals, texture
// coordinates) drawn with the node's material. Mesh files are read and
// written through the OSG file plugins, chosen by the file's extension.
#include "kvErrors.h"
#include "scene/kvGLPrimitives.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

// A mesh file that cannot be read or written.
class EGLMeshFileError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

class TGLMeshObject
{
public:
    virtual ~TGLMeshObject() = default;
    QString Name;
    std::vector<osg::Vec3f> Vertices;
    std::vector<osg::Vec3f> Normals;    // empty, or one per vertex
    std::vector<osg::Vec2f> TexCoords;  // empty, or one per vertex
    std::vector<osg::Vec4f> Colors;     // empty, or one RGBA per vertex
    std::vector<std::uint32_t> Indices; // triangles

    int TriangleCount() const { return int(Indices.size() / 3); }
    // Per-vertex normals from the areas of the triangles around each vertex.
    void BuildNormals();
};

class TGLFreeForm : public TGLCustomSceneObject
{
public:
    explicit TGLFreeForm(TComponent *AOwner = nullptr);
    ~TGLFreeForm() override;
    QString ClassName() const override { return QStringLiteral("TGLFreeForm"); }

    int MeshObjectCount() const { return int(FMeshObjects.size()); }
    TGLMeshObject *MeshObjects(int AIndex) const { return FMeshObjects.at(size_t(AIndex)).get(); }
    // Adds an empty mesh (owned by the free form) and returns it.
    TGLMeshObject *AddMeshObject(const QString &AName = QString());
    // Takes a mesh of a derived kind into the list and returns it.
    TGLMeshObject *AddMeshObject(std::unique_ptr<TGLMeshObject> AMesh);
    // Frees one mesh of the list (nothing when it is not there).
    void RemoveMeshObject(const TGLMeshObject *AMesh);
    void ClearMeshObjects();
    // Call after changing a mesh's arrays: the drawables are rebuilt before
    // the next frame or when asked for.
    void StructureChanged() { FRebuildPending = true; }
    // Call after changing only the meshes' triangle indices (same meshes,
    // same vertex arrays): only the drawn triangle lists are replaced.
    void IndicesChanged() { FIndicesPending = true; }

    // Replaces the meshes by those of a mesh file (every triangle of the
    // file's drawables, in the file's own coordinates). Normals missing in the
    // file are computed. Raises EGLMeshFileError when the file cannot be read.
    void LoadFromFile(const QString &AFileName);
    // Writes the meshes to a mesh file in the format of its extension (a
    // temporary file is renamed into place). Raises EGLMeshFileError.
    void SaveToFile(const QString &AFileName);

    // The drawables' group, up to date.
    osg::Geode *Geode();
    void BuildIfNeeded();

private:
    friend class TGLFreeFormUpdate;
    std::vector<std::unique_ptr<TGLMeshObject>> FMeshObjects;
    osg::ref_ptr<osg::Geode> FGeode;
    osg::ref_ptr<osg::Callback> FUpdateCallback;
    bool FRebuildPending = false;
    bool FIndicesPending = false;
};
