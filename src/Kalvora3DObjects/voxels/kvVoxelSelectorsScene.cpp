#include "kvVoxelSelectorsScene.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvObjectUtils.h"
#include "kvToolBase.h"
#include "kvVoxelEditParams.h"

#include <osg/Geode>

#include <algorithm>

namespace {

struct TSceneFrame
{
    double FalseEasting = 0, FalseNorthing = 0, VerticalScale = 1;
    TSceneFrame()
    {
        if (const TekKalvoraSettings *s = ProjectSettings()) {
            FalseEasting = s->FalseEasting();
            FalseNorthing = s->FalseNorthing();
            VerticalScale = s->VerticalScale();
        }
    }
};

} // namespace

// ---------------------------------------------------------------- the mesh

TekGLSelectorFreeform::TekGLSelectorFreeform(TComponent *AOwner) : TekGLMouseObject<TGLCustomSceneObject>(AOwner)
{
    FGeometry = new osg::Geometry;
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    FGeometry->setVertexArray(new osg::Vec3Array);
    FGeometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 0));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
    Material().SetBlendingMode(TBlendingMode::bmTransparency);
}

void TekGLSelectorFreeform::UpdatePositionFrom(const TekVoxelSelectorFreeform &ASelector)
{
    const TSceneFrame f;
    SetPosition(ASelector.Easting - f.FalseEasting, ASelector.Elevation * f.VerticalScale,
                f.FalseNorthing - ASelector.Northing);
}

void TekGLSelectorFreeform::UpdateFrom(const TekVoxelSelectorFreeform &ASelector, TColor AColor, double AAlpha)
{
    const TSceneFrame f;
    const TekSelectorMesh &m = ASelector.Mesh();
    auto *v = new osg::Vec3Array;
    auto *n = new osg::Vec3Array;
    v->reserve(std::size_t(m.TriangleCount()) * 3);
    n->reserve(std::size_t(m.TriangleCount()) * 3);
    for (int t = 0; t < m.TriangleCount(); ++t) {
        const auto &tri = m.Triangle(t);
        osg::Vec3 p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = osg::Vec3(float(tri[std::size_t(c)].X), float(tri[std::size_t(c)].Z * f.VerticalScale),
                             float(-tri[std::size_t(c)].Y));
        osg::Vec3 normal = (p[1] - p[0]) ^ (p[2] - p[0]);
        // Easting, up, south: the world's orientation turns over.
        normal = -normal;
        if (normal.length2() > 0)
            normal.normalize();
        for (const osg::Vec3 &q : p) {
            v->push_back(q);
            n->push_back(normal);
        }
    }
    FVertexCount = int(v->size());
    FGeometry->setVertexArray(v);
    FGeometry->setNormalArray(n, osg::Array::BIND_PER_VERTEX);
    Material().FrontProperties().SetDiffuse(AColor);
    Material().FrontProperties().SetAmbient(AColor);
    Material().FrontProperties().SetDiffuseAlpha(float(AAlpha));
    FGeometry->setColorArray(Material().ColorArray(), osg::Array::BIND_OVERALL);
    auto *da = static_cast<osg::DrawArrays *>(FGeometry->getPrimitiveSet(0));
    da->setCount(GLsizei(FVertexCount));
    da->dirty();
    FGeometry->dirtyBound();
    UpdatePositionFrom(ASelector);
}

// ---------------------------------------------------------------- the set

TekVoxelSelectorSet::TekVoxelSelectorSet(TekKvVoxelEditParams &AParams, TekVoxelSelectors &AList,
                                         TGLBaseSceneObject *ASceneParent)
    : FParams(AParams),
      FList(AList),
      FFile(AParams),
      FHori(AParams),
      FVert(AParams),
      FCoords(AParams),
      FRegions(AParams),
      FGrid3Ds(AParams),
      FVoxels(AParams),
      FSurfaces(AParams)
{
    FList.Clear();
    for (TekVoxelSelector *s : std::initializer_list<TekVoxelSelector *>{&FFile, &FHori, &FVert, &FCoords, &FRegions,
                                                                         &FGrid3Ds, &FVoxels, &FSurfaces})
        FList.Add(s);
    if (!ASceneParent)
        return;
    FGLRoot = new TGLDummyCube(nullptr);
    ASceneParent->AddChild(FGLRoot);
    FGLFile = new TekGLSelectorFreeform(nullptr);
    FGLHori = new TekGLSelectorFreeform(nullptr);
    FGLVert = new TekGLSelectorFreeform(nullptr);
    for (TekGLSelectorFreeform *m : {FGLFile, FGLHori, FGLVert})
        FGLRoot->AddChild(m);
    FGLFile->SetMovable(true);
    FGLFile->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton AButton, TShiftState AShift, int X, int Y) {
        if (AButton == Qt::LeftButton)
            MouseDown(AShift, X, Y);
    };
    FGLFile->OnMouseMove = [this](TGLBaseSceneObject *, TShiftState AShift, int X, int Y) { MouseMove(AShift, X, Y); };
    FGLFile->OnMouseUp = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) { MouseUp(); };
    UpdateMeshes();
}

TekVoxelSelectorSet::~TekVoxelSelectorSet()
{
    FList.Clear();
    if (FGLRoot) {
        if (TGLBaseSceneObject *parent = FGLRoot->Parent())
            parent->Remove(FGLRoot, false);
        delete FGLRoot;
    }
}

TekVoxelSelectorParamFreeformFile *TekVoxelSelectorSet::FileRecord() const
{
    TekVoxelSelectorParams &l = FParams.SelectorParamsFreeformFile();
    return l.Count() > 0 ? l.Item<TekVoxelSelectorParamFreeformFile>(0) : nullptr;
}

void TekVoxelSelectorSet::UpdateFreeformFile()
{
    FFile.UpdatePosition();
    FFile.UpdateFreeform();
    UpdateMeshes();
}

void TekVoxelSelectorSet::UpdateMeshes()
{
    if (!FGLRoot)
        return;
    const std::pair<TekGLSelectorFreeform *, TekVoxelSelectorFreeform *> meshes[] = {
        {FGLFile, &FFile}, {FGLHori, &FHori}, {FGLVert, &FVert}};
    for (const auto &[gl, selector] : meshes) {
        gl->UpdateFrom(*selector, FParams.SelectorColor, FParams.SelectorAlpha);
        gl->SetVisible(selector->Active() && selector->Mesh().TriangleCount() > 0);
    }
}

void TekVoxelSelectorSet::MoveFileMeshTo(double AEasting, double ANorthing, double AElevation)
{
    TekVoxelSelectorParamFreeformFile *r = FileRecord();
    if (!r)
        return;
    r->CenterX = AEasting;
    r->CenterY = ANorthing;
    r->CenterZ = AElevation;
    FFile.UpdatePosition();
    if (FGLFile)
        FGLFile->UpdatePositionFrom(FFile);
    if (OnSelectorMoved)
        OnSelectorMoved();
}

void TekVoxelSelectorSet::MouseDown(TShiftState AShift, int X, int Y)
{
    FDragging = false;
    if (!FGLFile || !FileRecord())
        return;
    const osg::Vec3d p = FGLFile->Position();
    if (!ScreenPointToPlaneXZ(X, Y, p.y(), FLastXZ) || !ScreenPointToPlaneXY(X, Y, p.z(), FLastXY))
        return;
    FDragging = true;
    FLastAlt = AShift.contains(TShiftStateItem::ssAlt);
}

void TekVoxelSelectorSet::MouseMove(TShiftState AShift, int X, int Y)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    const TekKvToolType tool = g ? g->ActiveToolType() : TekKvToolType::ttNone;
    if (!FDragging || !FGLFile || (tool != TekKvToolType::ttDefault && tool != TekKvToolType::ttVoxelMoveFreeform))
        return;
    TekVoxelSelectorParamFreeformFile *r = FileRecord();
    if (!r)
        return;
    const bool alt = AShift.contains(TShiftStateItem::ssAlt);
    const osg::Vec3d at = FGLFile->Position();
    if (alt != FLastAlt) {
        // Alt changed: new reference points, so the mesh does not jump.
        ScreenPointToPlaneXZ(X, Y, at.y(), FLastXZ);
        ScreenPointToPlaneXY(X, Y, at.z(), FLastXY);
    }
    FLastAlt = alt;
    const TSceneFrame f;
    osg::Vec3d p;
    double e = r->CenterX, n = r->CenterY, z = r->CenterZ;
    if (alt) {
        if (!ScreenPointToPlaneXY(X, Y, at.z(), p))
            return;
        z += (p.y() - FLastXY.y()) / f.VerticalScale;
        FLastXY = p;
    } else {
        if (!ScreenPointToPlaneXZ(X, Y, at.y(), p))
            return;
        e += p.x() - FLastXZ.x();
        n -= p.z() - FLastXZ.z();
        FLastXZ = p;
    }
    MoveFileMeshTo(e, n, z);
}
