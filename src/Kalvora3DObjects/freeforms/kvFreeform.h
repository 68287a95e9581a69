#pragma once
// Scene objects that show triangle meshes through a GL freeform: the freeform
// mesh (a mesh imported from an STL file, kept in the object's cache) and the
// freeform file (a mesh read from a freeform-file dataset: a mesh file, or a
// DXF drawing through the mesh converter). Both keep the mesh's colour,
// opacity and colour mode in the project and their mesh list in the cache file
// "FRF_Freeform.glsm" (our own mesh-list form, see KvSaveMeshList).
#include "kvDatasetClient.h"
#include "kvFenceProfile.h"
#include "kvGLWrappers.h"
#include "kvObject.h"
#include "kvObjectInterfaces.h"

#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class TekMeshObject;

enum class TekKvFreeformColorMode { fcmColor = 0, fcmAttribute = 1 };

class TekKvFreeform : public TekKvObject, public IekKvMeshImport, public IekKvMeshTriangles
{
public:
    explicit TekKvFreeform(TComponent *AOwner = nullptr);
    ~TekKvFreeform() override;
    QString ClassName() const override { return QStringLiteral("TekKvFreeform"); }

    static QString CacheFileName() { return QStringLiteral("FRF_Freeform.glsm"); }

    TekGLFreeform *GLFreeform() const { return FGLFreeform; }
    double CommonScale = 0;
    TekKvFreeformColorMode ColorMode = TekKvFreeformColorMode::fcmColor;
    TColor Color() const { return FColor; }
    // The material's front and back diffuse colour (opaque: set Alpha after).
    void SetColor(TColor AValue);
    double Alpha() const { return FAlpha; }
    void SetAlpha(double AValue);
    // Triangles of all meshes.
    qsizetype TriangleCount() const;
    // Triangles left out of the last import (degenerate or not finite).
    qsizetype DroppedTriangles() const { return FDroppedTriangles; }

    // IekKvMeshImport: one mesh of the sound triangles (a triangle with a
    // corner that is not a finite number, or with two equal corners, is left
    // out and the count told to the user). Coordinates are world coordinates.
    void SetImportedMesh(const float *AVertices, const float *ANormals, qsizetype ATriangleCount) override;
    // IekKvMeshTriangles: nine floats a triangle in world coordinates.
    void MeshTriangles(std::vector<float> &AVertices) override;

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    QObject *CreateEditor() override;
    void UpdateExtentObject() override;

    virtual void MouseDblClick(TGLBaseSceneObject *Sender);
    virtual void MouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseShowInfo(TGLBaseSceneObject *Sender);
    // The information box's text: name, then X, Y and Z of the object.
    virtual QString InfoText();

protected:
    // Reads the cache file into the mesh list; false when there is none or it
    // cannot be read (logged).
    bool LoadMeshCache();

    TekGLFreeform *FGLFreeform = nullptr;
    TColor FColor = clBlue;
    double FAlpha = 1;
    qsizetype FDroppedTriangles = 0;
};

class TekKvFreeformFile : public TekKvFreeform, public IekKvDatasetObject, public IekKvProfileBackdropObject
{
public:
    explicit TekKvFreeformFile(TComponent *AOwner = nullptr);
    ~TekKvFreeformFile() override;
    QString ClassName() const override { return QStringLiteral("TekKvFreeformFile"); }

    QString DatasetName() const { return FDataset->DatasetName; }
    void SetDatasetName(const QString &AValue) { FDataset->DatasetName = AValue; }
    void SetObjectDatasetName(const QString &ADatasetName) override { SetDatasetName(ADatasetName); }
    bool UseGlobalVerticalScale() const { return FUseGlobalVerticalScale; }
    void SetUseGlobalVerticalScale(bool AValue);
    double OrigElevation = 0;

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void UpdateVerticalScale() override;
    void SetEnabled(bool Value) override;
    void LoadCache() override;
    void AfterLoadObject() override;
    // The mesh of the dataset anew; false for a missing, wrong-kind or
    // offline dataset (the mesh then stays as it was).
    bool RefreshData() override;
    void UpdateOnline() override;
    void UpdateExtentSource() override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;
    void ReloadDatasets() override;
    // Profile windows show the mesh in their backdrop while the object's
    // "Visible" of the Profile page is ticked.
    bool ShownOnProfileBackdrop() const override { return VisibleOnProfile(); }

protected:
    void ClearWhenDisabled() override;

private:
    std::unique_ptr<TekDatasetHandle> FDataset;
    bool FUseGlobalVerticalScale = true;
};

// Registers the freeform classes with the object classes.
void RegisterFreeformKvObjectClasses();

// The mesh-list cache: a versioned binary form of our own ("KVMESHL1", the
// mesh count, then each mesh's name, vertices, normals, colours and triangle
// indices). Reading checks every count against the bytes left, so a damaged
// file raises EKvMeshError instead of allocating more than the file holds.
void KvSaveMeshList(const TGLFreeForm &AFreeForm, QIODevice &ADevice);
// The mesh list into a file, its folder made when missing; the file is
// replaced only once it is written whole (EKvMeshError otherwise).
void KvSaveMeshListFile(const TGLFreeForm &AFreeForm, const QString &AFileName);
void KvLoadMeshList(TGLFreeForm &AFreeForm, QIODevice &ADevice);
