#pragma once
// Solid primitives of the scene: each is a scene node whose own drawable is
// one triangle mesh (with normals) built from its parameters, drawn with the
// node's material.
//
// A parameter setter marks the mesh for a rebuild only when the value really
// changes; the rebuild runs once, before the next frame (update pass) or when
// the mesh is asked for (Geometry()), however many parameters changed.
//
// Local axes: X right, Y up, Z towards the viewer. Cylinders, cones, annuli
// and frusta stand on the Y axis, centred on the origin; disks, planes and
// tori lie in the XY plane facing +Z; the arrow line points along +Z.
#include "scene/kvGLMaterial.h"
#include "scene/kvGLScene.h"

#include <osg/Vec2f>
#include <osg/Vec3f>

#include <cstdint>
#include <vector>

namespace osg {
class Geometry;
class Geode;
} // namespace osg

// A scene node with a material on its own drawables.
class TGLCustomSceneObject : public TGLBaseSceneObject
{
public:
    explicit TGLCustomSceneObject(TComponent *AOwner = nullptr);
    ~TGLCustomSceneObject() override;
    QString ClassName() const override { return QStringLiteral("TGLCustomSceneObject"); }

    TGLMaterial &Material() { return FMaterial; }
    const TGLMaterial &Material() const { return FMaterial; }

private:
    TGLMaterial FMaterial;
};

// Triangle mesh under construction: vertices with normals and texture
// coordinates, triangles by vertex index (counter-clockwise seen from the
// side the normals point to).
struct TGLMeshData
{
    std::vector<osg::Vec3f> Vertices;
    std::vector<osg::Vec3f> Normals;
    std::vector<osg::Vec2f> TexCoords;
    std::vector<std::uint32_t> Indices;

    std::uint32_t AddVertex(const osg::Vec3f &AVertex, const osg::Vec3f &ANormal,
                            const osg::Vec2f &ATexCoord = osg::Vec2f(0, 0));
    void AddTriangle(std::uint32_t A, std::uint32_t B, std::uint32_t C);
    // Two triangles A-B-C and A-C-D.
    void AddQuad(std::uint32_t A, std::uint32_t B, std::uint32_t C, std::uint32_t D);
    // A flat convex polygon with one normal (fan from the first point).
    void AddFlatPolygon(const std::vector<osg::Vec3f> &APoints, const osg::Vec3f &ANormal);
    void Clear();
};

// A primitive made of one triangle mesh.
class TGLMeshSceneObject : public TGLCustomSceneObject
{
public:
    explicit TGLMeshSceneObject(TComponent *AOwner = nullptr);
    ~TGLMeshSceneObject() override;
    QString ClassName() const override { return QStringLiteral("TGLMeshSceneObject"); }

    // The mesh, brought up to date first.
    osg::Geometry *Geometry();
    // Marks the mesh for a rebuild.
    void StructureChanged();
    bool RebuildPending() const { return FRebuildPending; }
    // Rebuilds the mesh when it is marked.
    void BuildIfNeeded();

protected:
    virtual void BuildMesh(TGLMeshData &AMesh) const = 0;

    template <typename T> void SetParam(T &AField, const T &AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        StructureChanged();
    }

private:
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Callback> FUpdateCallback;
    bool FRebuildPending = true;
};

// ---- cube -------------------------------------------------------------------

enum class TCubePart { cpTop, cpBottom, cpFront, cpBack, cpLeft, cpRight };
using TCubeParts = kv::EnumSet<TCubePart>;

class TGLCube : public TGLMeshSceneObject
{
public:
    explicit TGLCube(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLCube"); }

    double CubeWidth() const { return FCubeWidth; }
    void SetCubeWidth(double AValue) { SetParam(FCubeWidth, AValue); }
    double CubeHeight() const { return FCubeHeight; }
    void SetCubeHeight(double AValue) { SetParam(FCubeHeight, AValue); }
    double CubeDepth() const { return FCubeDepth; }
    void SetCubeDepth(double AValue) { SetParam(FCubeDepth, AValue); }
    TCubeParts Parts() const { return FParts; }
    void SetParts(TCubeParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FCubeWidth = 1;
    double FCubeHeight = 1;
    double FCubeDepth = 1;
    TCubeParts FParts{TCubePart::cpTop,  TCubePart::cpBottom, TCubePart::cpFront,
                      TCubePart::cpBack, TCubePart::cpLeft,   TCubePart::cpRight};
};

// ---- sphere -----------------------------------------------------------------

// Ordinals are stored in project files.
enum class TCapType { ctNone, ctCenter, ctFlat };

class TGLSphere : public TGLMeshSceneObject
{
public:
    explicit TGLSphere(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLSphere"); }

    double Radius() const { return FRadius; }
    void SetRadius(double AValue) { SetParam(FRadius, AValue); }
    int Slices() const { return FSlices; }
    void SetSlices(int AValue) { SetParam(FSlices, AValue); }
    int Stacks() const { return FStacks; }
    void SetStacks(int AValue) { SetParam(FStacks, AValue); }
    // Latitudes (degrees) of the top and bottom edge, -90..90.
    int Top() const { return FTop; }
    void SetTop(int AValue) { SetParam(FTop, AValue); }
    int Bottom() const { return FBottom; }
    void SetBottom(int AValue) { SetParam(FBottom, AValue); }
    // Longitudes (degrees) of the first and last slice edge, 0..360.
    int Start() const { return FStart; }
    void SetStart(int AValue) { SetParam(FStart, AValue); }
    int Stop() const { return FStop; }
    void SetStop(int AValue) { SetParam(FStop, AValue); }
    TCapType TopCap() const { return FTopCap; }
    void SetTopCap(TCapType AValue) { SetParam(FTopCap, AValue); }
    TCapType BottomCap() const { return FBottomCap; }
    void SetBottomCap(TCapType AValue) { SetParam(FBottomCap, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FRadius = 0.5;
    int FSlices = 16;
    int FStacks = 16;
    int FTop = 90;
    int FBottom = -90;
    int FStart = 0;
    int FStop = 360;
    TCapType FTopCap = TCapType::ctNone;
    TCapType FBottomCap = TCapType::ctNone;
};

// ---- cylinder, cone ---------------------------------------------------------

enum class TCylinderPart { cySides, cyBottom, cyTop };
using TCylinderParts = kv::EnumSet<TCylinderPart>;

// Base of the round solids on the Y axis: slices around, stacks along the
// height, loops (rings) on the end disks.
class TGLCylinderBase : public TGLMeshSceneObject
{
public:
    explicit TGLCylinderBase(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLCylinderBase"); }

    double BottomRadius() const { return FBottomRadius; }
    void SetBottomRadius(double AValue) { SetParam(FBottomRadius, AValue); }
    double Height() const { return FHeight; }
    void SetHeight(double AValue) { SetParam(FHeight, AValue); }
    int Slices() const { return FSlices; }
    void SetSlices(int AValue) { SetParam(FSlices, AValue); }
    int Stacks() const { return FStacks; }
    void SetStacks(int AValue) { SetParam(FStacks, AValue); }
    int Loops() const { return FLoops; }
    void SetLoops(int AValue) { SetParam(FLoops, AValue); }

protected:
    double FBottomRadius = 0.5;
    double FHeight = 1;
    int FSlices = 16;
    int FStacks = 4;
    int FLoops = 1;
};

class TGLCylinder : public TGLCylinderBase
{
public:
    explicit TGLCylinder(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLCylinder"); }

    double TopRadius() const { return FTopRadius; }
    void SetTopRadius(double AValue) { SetParam(FTopRadius, AValue); }
    TCylinderParts Parts() const { return FParts; }
    void SetParts(TCylinderParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FTopRadius = 0.5;
    TCylinderParts FParts{TCylinderPart::cySides, TCylinderPart::cyBottom, TCylinderPart::cyTop};
};

enum class TConePart { coSides, coBottom };
using TConeParts = kv::EnumSet<TConePart>;

// Apex at +Height/2, base at -Height/2.
class TGLCone : public TGLCylinderBase
{
public:
    explicit TGLCone(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLCone"); }

    TConeParts Parts() const { return FParts; }
    void SetParts(TConeParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    TConeParts FParts{TConePart::coSides, TConePart::coBottom};
};

// ---- annulus ----------------------------------------------------------------

enum class TAnnulusPart { anInnerSides, anOuterSides, anBottom, anTop };
using TAnnulusParts = kv::EnumSet<TAnnulusPart>;

// A tube: outer and inner walls with ring-shaped ends.
class TGLAnnulus : public TGLCylinderBase
{
public:
    explicit TGLAnnulus(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLAnnulus"); }

    // BottomRadius() and TopRadius() are the outer radii.
    double TopRadius() const { return FTopRadius; }
    void SetTopRadius(double AValue) { SetParam(FTopRadius, AValue); }
    double BottomInnerRadius() const { return FBottomInnerRadius; }
    void SetBottomInnerRadius(double AValue) { SetParam(FBottomInnerRadius, AValue); }
    double TopInnerRadius() const { return FTopInnerRadius; }
    void SetTopInnerRadius(double AValue) { SetParam(FTopInnerRadius, AValue); }
    TAnnulusParts Parts() const { return FParts; }
    void SetParts(TAnnulusParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FTopRadius = 0.5;
    double FBottomInnerRadius = 0.3;
    double FTopInnerRadius = 0.3;
    TAnnulusParts FParts{TAnnulusPart::anInnerSides, TAnnulusPart::anOuterSides, TAnnulusPart::anBottom,
                         TAnnulusPart::anTop};
};

// ---- frustum ----------------------------------------------------------------

enum class TFrustrumPart { fpTop, fpBottom, fpFront, fpBack, fpLeft, fpRight };
using TFrustrumParts = kv::EnumSet<TFrustrumPart>;

// A pyramid on a BaseWidth x BaseDepth rectangle, whose apex would be at
// ApexHeight, cut at Height. The base is at -Height/2, the cut at +Height/2.
class TGLFrustrum : public TGLMeshSceneObject
{
public:
    explicit TGLFrustrum(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLFrustrum"); }

    double ApexHeight() const { return FApexHeight; }
    void SetApexHeight(double AValue) { SetParam(FApexHeight, AValue); }
    double BaseDepth() const { return FBaseDepth; }
    void SetBaseDepth(double AValue) { SetParam(FBaseDepth, AValue); }
    double BaseWidth() const { return FBaseWidth; }
    void SetBaseWidth(double AValue) { SetParam(FBaseWidth, AValue); }
    double Height() const { return FHeight; }
    void SetHeight(double AValue) { SetParam(FHeight, AValue); }
    TFrustrumParts Parts() const { return FParts; }
    void SetParts(TFrustrumParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FApexHeight = 1;
    double FBaseDepth = 1;
    double FBaseWidth = 1;
    double FHeight = 0.5;
    TFrustrumParts FParts{TFrustrumPart::fpTop,  TFrustrumPart::fpBottom, TFrustrumPart::fpFront,
                          TFrustrumPart::fpBack, TFrustrumPart::fpLeft,   TFrustrumPart::fpRight};
};

// ---- disk, plane, torus -----------------------------------------------------

// A flat disk (or ring, or sector) in the XY plane facing +Z. Angles in
// degrees, measured from +Y towards +X.
class TGLDisk : public TGLMeshSceneObject
{
public:
    explicit TGLDisk(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLDisk"); }

    double InnerRadius() const { return FInnerRadius; }
    void SetInnerRadius(double AValue) { SetParam(FInnerRadius, AValue); }
    double OuterRadius() const { return FOuterRadius; }
    void SetOuterRadius(double AValue) { SetParam(FOuterRadius, AValue); }
    int Slices() const { return FSlices; }
    void SetSlices(int AValue) { SetParam(FSlices, AValue); }
    int Loops() const { return FLoops; }
    void SetLoops(int AValue) { SetParam(FLoops, AValue); }
    double StartAngle() const { return FStartAngle; }
    void SetStartAngle(double AValue) { SetParam(FStartAngle, AValue); }
    double SweepAngle() const { return FSweepAngle; }
    void SetSweepAngle(double AValue) { SetParam(FSweepAngle, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FInnerRadius = 0;
    double FOuterRadius = 0.5;
    int FSlices = 16;
    int FLoops = 2;
    double FStartAngle = 0;
    double FSweepAngle = 360;
};

// A rectangle in the XY plane facing +Z, centred on the origin.
class TGLPlane : public TGLMeshSceneObject
{
public:
    explicit TGLPlane(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLPlane"); }

    double Width() const { return FWidth; }
    void SetWidth(double AValue) { SetParam(FWidth, AValue); }
    double Height() const { return FHeight; }
    void SetHeight(double AValue) { SetParam(FHeight, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FWidth = 1;
    double FHeight = 1;
};

// A ring around the Z axis: Rings segments around, Sides around the tube.
class TGLTorus : public TGLMeshSceneObject
{
public:
    explicit TGLTorus(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLTorus"); }

    double MajorRadius() const { return FMajorRadius; }
    void SetMajorRadius(double AValue) { SetParam(FMajorRadius, AValue); }
    double MinorRadius() const { return FMinorRadius; }
    void SetMinorRadius(double AValue) { SetParam(FMinorRadius, AValue); }
    int Rings() const { return FRings; }
    void SetRings(int AValue) { SetParam(FRings, AValue); }
    int Sides() const { return FSides; }
    void SetSides(int AValue) { SetParam(FSides, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FMajorRadius = 0.4;
    double FMinorRadius = 0.1;
    int FRings = 25;
    int FSides = 15;
};

// ---- polyhedra --------------------------------------------------------------

// Regular polyhedra with their corners on the unit sphere.
class TGLDodecahedron : public TGLMeshSceneObject
{
public:
    explicit TGLDodecahedron(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLDodecahedron"); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;
};

class TGLIcosahedron : public TGLMeshSceneObject
{
public:
    explicit TGLIcosahedron(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLIcosahedron"); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;
};

// ---- arrow line -------------------------------------------------------------

enum class TArrowLinePart { alLine, alTopArrow, alBottomArrow };
using TArrowLineParts = kv::EnumSet<TArrowLinePart>;

// A shaft along Z from -Height/2 to +Height/2 with cone heads at its ends;
// a head takes its height from the shaft's length.
class TGLArrowLine : public TGLMeshSceneObject
{
public:
    explicit TGLArrowLine(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLArrowLine"); }

    double Height() const { return FHeight; }
    void SetHeight(double AValue) { SetParam(FHeight, AValue); }
    double BottomRadius() const { return FBottomRadius; }
    void SetBottomRadius(double AValue) { SetParam(FBottomRadius, AValue); }
    double TopRadius() const { return FTopRadius; }
    void SetTopRadius(double AValue) { SetParam(FTopRadius, AValue); }
    double TopArrowHeadHeight() const { return FTopArrowHeadHeight; }
    void SetTopArrowHeadHeight(double AValue) { SetParam(FTopArrowHeadHeight, AValue); }
    double TopArrowHeadRadius() const { return FTopArrowHeadRadius; }
    void SetTopArrowHeadRadius(double AValue) { SetParam(FTopArrowHeadRadius, AValue); }
    double BottomArrowHeadHeight() const { return FBottomArrowHeadHeight; }
    void SetBottomArrowHeadHeight(double AValue) { SetParam(FBottomArrowHeadHeight, AValue); }
    double BottomArrowHeadRadius() const { return FBottomArrowHeadRadius; }
    void SetBottomArrowHeadRadius(double AValue) { SetParam(FBottomArrowHeadRadius, AValue); }
    int Slices() const { return FSlices; }
    void SetSlices(int AValue) { SetParam(FSlices, AValue); }
    int Stacks() const { return FStacks; }
    void SetStacks(int AValue) { SetParam(FStacks, AValue); }
    TArrowLineParts Parts() const { return FParts; }
    void SetParts(TArrowLineParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    double FHeight = 1;
    double FBottomRadius = 0.1;
    double FTopRadius = 0.1;
    double FTopArrowHeadHeight = 0.5;
    double FTopArrowHeadRadius = 0.2;
    double FBottomArrowHeadHeight = 0.5;
    double FBottomArrowHeadRadius = 0.2;
    int FSlices = 16;
    int FStacks = 4;
    TArrowLineParts FParts{TArrowLinePart::alLine, TArrowLinePart::alTopArrow};
};

// ---- node-based solids ------------------------------------------------------

enum class TPipePart { ppOutside, ppStartDisk, ppStopDisk };
using TPipeParts = kv::EnumSet<TPipePart>;

// A round tube along a polyline of nodes.
class TGLPipe : public TGLMeshSceneObject
{
public:
    explicit TGLPipe(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLPipe"); }

    int NodeCount() const { return int(FNodes.size()); }
    osg::Vec3d NodeAt(int AIndex) const { return FNodes.at(size_t(AIndex)); }
    void AddNode(double X, double Y, double Z);
    void AddNode(const osg::Vec3d &ANode);
    void ClearNodes();
    double Radius() const { return FRadius; }
    void SetRadius(double AValue) { SetParam(FRadius, AValue); }
    int Slices() const { return FSlices; }
    void SetSlices(int AValue) { SetParam(FSlices, AValue); }
    TPipeParts Parts() const { return FParts; }
    void SetParts(TPipeParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    std::vector<osg::Vec3d> FNodes;
    double FRadius = 1;
    int FSlices = 16;
    TPipeParts FParts{TPipePart::ppOutside};
};

// A profile line (nodes in the XY plane, X the distance from the axis) turned
// about the Y axis from StartAngle to StopAngle (degrees).
class TGLRevolutionSolid : public TGLMeshSceneObject
{
public:
    explicit TGLRevolutionSolid(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLRevolutionSolid"); }

    int NodeCount() const { return int(FNodes.size()); }
    osg::Vec3d NodeAt(int AIndex) const { return FNodes.at(size_t(AIndex)); }
    void AddNode(double X, double Y, double Z);
    void ClearNodes();
    int Slices() const { return FSlices; }
    void SetSlices(int AValue) { SetParam(FSlices, AValue); }
    double StartAngle() const { return FStartAngle; }
    void SetStartAngle(double AValue) { SetParam(FStartAngle, AValue); }
    double StopAngle() const { return FStopAngle; }
    void SetStopAngle(double AValue) { SetParam(FStopAngle, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    std::vector<osg::Vec3d> FNodes;
    int FSlices = 16;
    double FStartAngle = 0;
    double FStopAngle = 360;
};

enum class TExtrusionSolidPart { espOutside, espStartPolygon, espStopPolygon };
using TExtrusionSolidParts = kv::EnumSet<TExtrusionSolidPart>;

// A closed outline (nodes in the XY plane) pushed along +Z from 0 to Height.
class TGLExtrusionSolid : public TGLMeshSceneObject
{
public:
    explicit TGLExtrusionSolid(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLExtrusionSolid"); }

    int NodeCount() const { return int(FNodes.size()); }
    osg::Vec3d NodeAt(int AIndex) const { return FNodes.at(size_t(AIndex)); }
    void AddNode(double X, double Y, double Z);
    void ClearNodes();
    double Height() const { return FHeight; }
    void SetHeight(double AValue) { SetParam(FHeight, AValue); }
    int Stacks() const { return FStacks; }
    void SetStacks(int AValue) { SetParam(FStacks, AValue); }
    TExtrusionSolidParts Parts() const { return FParts; }
    void SetParts(TExtrusionSolidParts AValue) { SetParam(FParts, AValue); }

protected:
    void BuildMesh(TGLMeshData &AMesh) const override;

private:
    std::vector<osg::Vec3d> FNodes;
    double FHeight = 1;
    int FStacks = 1;
    TExtrusionSolidParts FParts{TExtrusionSolidPart::espOutside, TExtrusionSolidPart::espStartPolygon,
                                TExtrusionSolidPart::espStopPolygon};
};
