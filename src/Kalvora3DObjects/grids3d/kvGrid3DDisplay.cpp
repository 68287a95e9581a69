// The displays of a 3D grid: node points, the node-cube mesh, slices, slice
// pictures and iso surfaces.
#include "kvGrid3D.h"
#include "kvMeshObject.h"

#include "kvErrors.h"
#include "kvLog.h"
#include "kvGLWrappers.h"
#include "kvKalvoraSettings.h"
#include "kvWaitCursor.h"
#include "kvXYZPointsRender.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QSaveFile>

#include <climits>
#include <cmath>

namespace {

// Factor for drawn elevations, taken from the project settings. With no settings loaded it is 1.0,
// so the scene stays unstretched.
double DisplayVerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

// Offsets that bring map coordinates near the scene origin. They are subtracted in double before
// the cast to float: easting 512345.25 with a false easting of 512000 becomes 345.25, which a
// float holds exactly. Northings are turned round as fn - northing, so scene z grows southwards
// and scene y is the elevation.
void FalseCoords(double &AFalseEasting, double &AFalseNorthing)
{
    const TekKalvoraSettings *s = ProjectSettings();
    AFalseEasting = s ? s->FalseEasting() : 0.0;
    AFalseNorthing = s ? s->FalseNorthing() : 0.0;
}

// Colour plus opacity as four bytes. AAlpha is clamped to 0..1 first, because a larger value would
// wrap in the byte; 0.5 * 255 = 127.5 rounds to 128.
osg::Vec4ub ToVec4ub(TColor AColor, double AAlpha = 1.0)
{
    const TColor c = kv::colorToRGB(AColor);
    return osg::Vec4ub(std::uint8_t(kv::redOf(c)), std::uint8_t(kv::greenOf(c)), std::uint8_t(kv::blueOf(c)),
                       std::uint8_t(std::lround(std::clamp(AAlpha, 0.0, 1.0) * 255)));
}

// The drawing settings of a template material onto a display's own material.
void CopyMaterial(TGLMaterial &ATarget, const TGLMaterial &ATemplate)
{
    // Only the alpha of the diffuse colours is taken over. The red, green and blue of the target
    // stay, so callers set their own colour separately.
    ATarget.SetBlendingMode(ATemplate.BlendingMode());
    ATarget.SetMaterialOptions(ATemplate.MaterialOptions());
    ATarget.SetPolygonMode(ATemplate.PolygonMode());
    ATarget.FrontProperties().SetDiffuseAlpha(ATemplate.FrontProperties().DiffuseAlpha());
    ATarget.BackProperties().SetDiffuseAlpha(ATemplate.BackProperties().DiffuseAlpha());
    ATarget.Texture().SetTextureMode(ATemplate.Texture().TextureMode());
    ATarget.Texture().SetImageAlpha(ATemplate.Texture().ImageAlpha());
}

} // namespace

// ---------------------------------------------------------------- update order

void TekKvGrid3D::UpdateAll(bool AMustUpdateCubes)
{
    if (!FGrid)
        return;
    // The flag is renewed from the grid before any display is rebuilt, since the iso surfaces
    // treat discrete grids differently.
    FDiscrete = FGrid->Discrete();
    FMarchingCubes->CleanUp();
    UpdateSymbolsUsed();
    TqmExtent &box = FGLBoundingBox->Extent();
    // For an empty grid the box stays cleared, and the lines are still updated so that the old
    // frame does not remain.
    box.Clear();
    if (!FGrid->Empty()) {
        box.SetMinX(FGrid->MinX());
        box.SetMaxX(FGrid->MaxX());
        box.SetMinY(FGrid->MinY());
        box.SetMaxY(FGrid->MaxY());
        box.SetMinZ(FGrid->MinZ());
        box.SetMaxZ(FGrid->MaxZ());
    }
    FGLBoundingBox->UpdateLines();
    UpdateNodePoints();
    UpdateSelectionPoints();
    // Node cubes: blocks of clickable cubes or one mesh, by the geometry.
    if (AMustUpdateCubes) {
        // Both builders run whatever the geometry is. Each drops its own old cubes before testing
        // whether it is the chosen one, so a change of geometry removes the other kind.
        UpdateNodeCubes();
        UpdateNodeCubesFreeform();
    }
    // The materials are assigned even when the cubes are kept, so a material change needs no
    // rebuild.
    UpdateNodeCubesMaterial();
    UpdateNodeCubesFreeformMaterial();
    UpdateSlices();
    UpdateIsoSurfaces();
}

// ---------------------------------------------------------------- node points

void TekKvGrid3D::UpdateNodePoints()
{
    kv::TWaitCursor wait;
    // The point object is taken out of static mode while its contents change and put back when the
    // new points are in.
    FGLNodePoints->SetStatic(false);
    std::vector<osg::Vec3f> positions;
    std::vector<osg::Vec4ub> colors;
    const TGrid &g = *FGrid;
    if (FNodePointsVisible && !g.Empty() && g.HasValues()) {
        double fe = 0, fn = 0;
        FalseCoords(fe, fn);
        std::vector<std::uint8_t> visible;
        // The mask holds one byte per node and the returned count sizes both arrays in advance.
        const std::int64_t count = FillVisibleNodesGrid(visible);
        positions.reserve(std::size_t(count));
        colors.reserve(std::size_t(count));
        // Running node number with x fastest, then y, then z. It advances in the loop header, so
        // hidden nodes skipped by continue are counted too. In a grid of 4 x 3 nodes per layer,
        // node (1, 2, 1) has number 1 + 4 * 2 + 12 * 1 = 21.
        std::int64_t idx = 0;
        for (int k = 0; k < g.NumNodesZ(); ++k) {
            const float y = float(LayerElevation(g, k));
            for (int j = 0; j < g.NumNodesY(); ++j) {
                const float z = float(fn - g.CellMidY(j));
                for (int i = 0; i < g.NumNodesX(); ++i, ++idx) {
                    if (!visible[std::size_t(idx)])
                        continue;
                    double v = 0;
                    NodeValue(g, idx, v);
                    positions.emplace_back(float(g.CellMidX(i) - fe), y, z);
                    colors.push_back(ToVec4ub(ValueColor(v, ColorModeNodePoints, ColorNodePoints)));
                }
            }
        }
    }
    // Runs also when the points are switched off or the grid has no values; the empty arrays then
    // remove the earlier points.
    FGLNodePoints->SetPoints(std::move(positions), std::move(colors));
    FGLNodePoints->SetStatic(true);
}

// Marks the nodes with pending edits in aqua. The positions use the same formula as the node
// points, so a mark lies exactly on its node, and visibility limits are not applied here. With no
// edit list the arrays stay empty and old marks disappear.
void TekKvGrid3D::UpdateSelectionPoints()
{
    std::vector<osg::Vec3f> positions;
    std::vector<osg::Vec4ub> colors;
    if (FEditNodeChanges && !FGrid->Empty()) {
        double fe = 0, fn = 0;
        FalseCoords(fe, fn);
        const TGrid &g = *FGrid;
        for (const TekEditNodeChange &c : FEditNodeChanges->Data()) {
            positions.emplace_back(float(g.CellMidX(c.NodeIndexX) - fe), float(LayerElevation(g, c.NodeIndexZ)),
                                   float(fn - g.CellMidY(c.NodeIndexY)));
            colors.push_back(ToVec4ub(clAqua));
        }
    }
    FGLSelectionPoints->SetPoints(std::move(positions), std::move(colors));
}

// ---------------------------------------------------------------- node cubes

void TekKvGrid3D::AddNodeCubeFaces(TekGrid3DMesh &AMesh, double AEasting, double ANorthing, double AElevation,
                                   TColor AColor, std::uint8_t AFlags) const
{
    double fe = 0, fn = 0;
    FalseCoords(fe, fn);
    // Half sizes: width runs along easting, height along northing and depth along elevation. A
    // width of 10 puts the west and east faces 5 to either side of the node.
    const float e = float(NodeCubesWidth / 2), f = float(NodeCubesHeight / 2), gz = float(NodeCubesDepth / 2);
    const osg::Vec3f c(float(AEasting - fe), float(AElevation), float(fn - ANorthing));
    const osg::Vec4ub color = ToVec4ub(AColor);
    const osg::Vec3f X(e, 0, 0), Y(0, gz, 0), Z(0, 0, f);
    // Only ncvNotHiddenFace draws single faces; otherwise the cube gets its six faces whatever
    // AFlags says. The callers skip nodes without flags unless the mode is ncvAll, so a mode other
    // than these two draws whole cubes, but just at nodes with at least one flagged face.
    const bool all = NodeCubesVisibility != TekNodeCubesVisibility::ncvNotHiddenFace;
    // A face is its centre and two half edges u, v with u x v pointing outwards;
    // its corners A, B, C, D (A and D opposite) go in as the strip A, A, B, C, D, D.
    auto face = [&](TqmCubeTopology ABit, const osg::Vec3f &ACentre, const osg::Vec3f &u, const osg::Vec3f &v) {
        // The enumerator's number is the bit position in AFlags, so a value of 2 tests mask 4.
        // Reordering the enumeration would have to go together with the code that sets the flags.
        if (!all && !(AFlags & (1u << int(ABit))))
            return;
        const osg::Vec3f A = ACentre - u - v, B = ACentre + u - v, C = ACentre - u + v, D = ACentre + u + v;
        // A - D is -2u - 2v and B - C is 2u - 2v; their cross product is 8 (u x v), so the normal
        // points the way the face was described.
        osg::Vec3f n = (A - D) ^ (B - C);
        n.normalize();
        // The doubled first and last corners make triangles of zero area that join separate faces
        // in one strip without a visible bridge. Six vertices per face is an even number, so the
        // next face starts with the same strip parity and keeps the same winding.
        for (const osg::Vec3f &p : {A, A, B, C, D, D})
            AMesh.Vertices.push_back(p);
        // Colours and normals are stored per vertex and must stay as many as the vertices. Giving
        // all six the same normal keeps the face flat shaded.
        AMesh.Colors.insert(AMesh.Colors.end(), 6, color);
        AMesh.Normals.insert(AMesh.Normals.end(), 6, n);
    };
    // The order of the two half edges differs from face to face because u x v must point out of
    // the cube: X x Z gives -Y for the bottom, Z x X gives +Y for the top. South is +Z, as scene z
    // falls with northing.
    face(TqmCubeTopology::ctoDown, c - Y, X, Z);
    face(TqmCubeTopology::ctoUp, c + Y, Z, X);
    face(TqmCubeTopology::ctoSouth, c + Z, X, Y);
    face(TqmCubeTopology::ctoNorth, c - Z, Y, X);
    face(TqmCubeTopology::ctoWest, c - X, Z, Y);
    face(TqmCubeTopology::ctoEast, c + X, Y, Z);
}

// Strip mode matches the vertex order that AddNodeCubeFaces writes. The handler keeps a plain
// pointer to the grid object, which therefore has to outlive its blocks. It reads
// NodeCubesVisibleDist at each call, so a new distance takes effect without rebuilding.
TekGridNodeCubeBlock::TekGridNodeCubeBlock(TekKvGrid3D *AKvGrid3D) : TekGrid3DMesh(AKvGrid3D, TMeshMode::TriangleStrip)
{
    // The block carries the vertical scale of its elevations.
    SetOnVisibilityDetermination([AKvGrid3D](TGLBaseSceneObject *ASender, const TRenderContextInfo &rci) {
        auto *block = static_cast<TekGridNodeCubeBlock *>(ASender);
        return block->WithinDistance(rci.cameraPosition, block->Scale().y(), AKvGrid3D->NodeCubesVisibleDist);
    });
}

// True when the box is nearer to the camera than ADistance. Only the y limits are scaled, since
// the box is stored in unscaled elevations.
bool TekGridNodeCubeBlock::WithinDistance(const osg::Vec3d &ACamera, double AVerticalScale, double ADistance) const
{
    // The nearest point of the box to the camera.
    const double lo[3] = {BoxMin.x(), BoxMin.y() * AVerticalScale, BoxMin.z()};
    const double hi[3] = {BoxMax.x(), BoxMax.y() * AVerticalScale, BoxMax.z()};
    double d2 = 0;
    for (int a = 0; a < 3; ++a) {
        // The ends are sorted again because a negative scale swaps them. Along one axis the gap is
        // 0 inside the box: for 0..10, a camera at 13 gives 3 and one at 7 gives 0.
        const double c = ACamera[a], l = std::min(lo[a], hi[a]), h = std::max(lo[a], hi[a]);
        const double d = c < l ? l - c : c > h ? c - h : 0.0;
        d2 += d * d;
    }
    // Squares are compared to avoid the root. Gaps of 3 and 4 give 25, which passes a distance of
    // 6 (36) but not one of 5, as equality counts as outside.
    return d2 < ADistance * ADistance;
}

// The member list is emptied by the swap before the first delete, so code that runs during a
// deletion finds no dangling pointers in it.
void TekKvGrid3D::ClearNodeCubeBlocks()
{
    std::vector<TekGridNodeCubeBlock *> blocks;
    blocks.swap(FNodeCubeBlocks);
    for (TekGridNodeCubeBlock *b : blocks)
        delete b;
}

void TekKvGrid3D::UpdateNodeCubes()
{
    ClearNodeCubeBlocks();
    const TGrid &g = *FGrid;
    // The old blocks are already gone at this point, so leaving here means that no cubes are
    // shown.
    if (!NodeCubesVisible() || NodeCubesGeometry != TekNodeCubesGeometry::ncgCubes || g.Empty() || !g.HasValues())
        return;
    kv::TWaitCursor wait;
    std::vector<std::uint8_t> visible;
    FillVisibleNodesGrid(visible);
    const bool all = NodeCubesVisibility == TekNodeCubesVisibility::ncvAll;
    // The progress total is an int while the node count is 64 bit, so larger grids are capped at
    // INT_MAX.
    fProgress->Initialize(QStringLiteral("Adding node cubes for 3D Grid: ") + DisplayName(),
                          int(std::min<std::int64_t>(g.NumNodes(), INT_MAX)), 200, g.NumNodes() > 5000, true);
    struct THide
    {
        // Hides the progress form on every way out of the function, exceptions included.
        ~THide() { fProgress->Hide(); }
    } hide;
    double fe = 0, fn = 0;
    FalseCoords(fe, fn);
    const int nx = g.NumNodesX(), ny = g.NumNodesY(), nz = g.NumNodesZ();
    const int bs = TekGridNodeCubeBlock::BlockSize;
    const double vs = ObjectVerticalScale();
    // The grid is cut into blocks of at most BlockSize nodes per axis, so that each can be hidden
    // by its distance. If BlockSize were 16, 40 nodes would start blocks at 0, 16 and 32, the last
    // one 8 wide. Stop is tested between blocks: a block already begun is completed and kept.
    for (int bk = 0; bk < nz && !fProgress->Stopped(); bk += bs)
        for (int bj = 0; bj < ny && !fProgress->Stopped(); bj += bs)
            for (int bi = 0; bi < nx && !fProgress->Stopped(); bi += bs) {
                auto block = std::make_unique<TekGridNodeCubeBlock>(this);
                for (int k = bk; k < std::min(nz, bk + bs); ++k)
                    for (int j = bj; j < std::min(ny, bj + bs); ++j)
                        for (int i = bi; i < std::min(nx, bi + bs); ++i) {
                            fProgress->UpdateStatus();
                            const std::int64_t idx = g.NodeIndex(i, j, k);
                            if (!visible[std::size_t(idx)])
                                continue;
                            // The faces to draw depend on the mask around the node, except in
                            // ncvAll mode. A node left without any face adds no vertices.
                            const std::uint8_t flags =
                                all ? AllNodeFaces : VisibleNodeFaces(visible, nx, ny, nz, i, j, k);
                            if (flags == 0)
                                continue;
                            double v = 0;
                            NodeValue(g, idx, v);
                            AddNodeCubeFaces(*block, g.CellMidX(i), g.CellMidY(j), LayerElevation(g, k),
                                             ValueColor(v, ColorModeNodeCubes, ColorNodeCubes), flags);
                        }
                // A block whose nodes are all hidden never enters the scene; the unique_ptr
                // deletes it here.
                if (block->Empty())
                    continue;
                // The box is measured on the vertices themselves, so it includes the half cube
                // widths around the outer nodes.
                osg::Vec3f lo = block->Vertices.front(), hi = lo;
                for (const osg::Vec3f &p : block->Vertices)
                    for (int a = 0; a < 3; ++a) {
                        lo[a] = std::min(lo[a], p[a]);
                        hi[a] = std::max(hi[a], p[a]);
                    }
                block->BoxMin = lo;
                block->BoxMax = hi;
                block->Commit();
                // The scale sits on the object, not in the vertices, and WithinDistance reads it
                // back from there.
                block->SetScale(1, vs, 1);
                block->Material().Assign(FMaterialCubes);
                BindMeshMouse(block.get());
                FGLNodeCubes->AddChild(block.get());
                // From here on FNodeCubeBlocks owns the block, and ClearNodeCubeBlocks deletes it.
                FNodeCubeBlocks.push_back(block.release());
            }
}

void TekKvGrid3D::UpdateNodeCubesMaterial()
{
    for (TekGridNodeCubeBlock *b : FNodeCubeBlocks)
        b->Material().Assign(FMaterialCubes);
}

void TekKvGrid3D::UpdateNodeCubesFreeform()
{
    TekGrid3DMesh &mesh = *FGLNodeMesh;
    // Noted before the mesh is cleared: an empty result is committed only if there were faces to
    // take away.
    const bool hadFaces = !mesh.Empty();
    mesh.Clear();
    const TGrid &g = *FGrid;
    if (!mesh.Visible() || NodeCubesGeometry != TekNodeCubesGeometry::ncgMesh || g.Empty() || !g.HasValues()) {
        if (hadFaces)
            mesh.Commit();
        return;
    }
    kv::TWaitCursor wait;
    std::vector<std::uint8_t> visible;
    FillVisibleNodesGrid(visible);
    const bool all = NodeCubesVisibility == TekNodeCubesVisibility::ncvAll;
    // Long builds show the progress form; Stop keeps the cubes made so far.
    fProgress->Initialize(QStringLiteral("Adding node cubes for 3D Grid: ") + DisplayName(),
                          int(std::min<std::int64_t>(g.NumNodes(), INT_MAX)), 200, g.NumNodes() > 5000, true);
    struct THide
    {
        ~THide() { fProgress->Hide(); }
    } hide;
    std::int64_t idx = 0;
    for (int k = 0; k < g.NumNodesZ() && !fProgress->Stopped(); ++k)
        for (int j = 0; j < g.NumNodesY() && !fProgress->Stopped(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i, ++idx) {
                fProgress->UpdateStatus();
                // Leaving the row early puts idx out of step with i, j and k. That does no harm
                // because both outer loops also test Stopped and end before idx is used again.
                if (fProgress->Stopped())
                    break;
                if (!visible[std::size_t(idx)])
                    continue;
                const std::uint8_t flags =
                    all ? AllNodeFaces
                        : VisibleNodeFaces(visible, g.NumNodesX(), g.NumNodesY(), g.NumNodesZ(), i, j, k);
                if (flags == 0)
                    continue;
                double v = 0;
                NodeValue(g, idx, v);
                AddNodeCubeFaces(mesh, g.CellMidX(i), g.CellMidY(j), LayerElevation(g, k),
                                 ValueColor(v, ColorModeNodeCubes, ColorNodeCubes), flags);
            }
    // Also reached after Stop, which is what shows the cubes made up to then.
    mesh.Commit();
}

void TekKvGrid3D::UpdateNodeCubesFreeformMaterial()
{
    FGLNodeMesh->Material().Assign(FMaterialCubes);
}

// ---------------------------------------------------------------- slices

TekGrid3DSlice::TekGrid3DSlice(TekKvGrid3D *AKvGrid3D, TekKvSliceOrientation AOrientation)
    : TekGrid3DMesh(AKvGrid3D, TMeshMode::Triangles), FKvGrid3D(AKvGrid3D), FOrientation(AOrientation)
{
    // Starts in the middle: 10 nodes across the slice give (9 + 1) / 2 = 5. A single node, or an
    // axis without nodes, gives 0.
    FSliceIndex = (SliceIndexMax() + 1) / 2;
}

// Highest index along the axis at right angles to the slice plane. An axis without nodes gives -1,
// and sorNone gives 0.
int TekGrid3DSlice::SliceIndexMax() const
{
    const TGrid *g = FKvGrid3D->Grid();
    switch (FOrientation) {
    case TekKvSliceOrientation::sorXY: return g->NumNodesZ() - 1;
    case TekKvSliceOrientation::sorZX: return g->NumNodesY() - 1;
    case TekKvSliceOrientation::sorZY: return g->NumNodesX() - 1;
    case TekKvSliceOrientation::sorNone: break;
    }
    return 0;
}

// Position in map coordinates or elevation, without the false offsets used for drawing.
double TekGrid3DSlice::SlicePosition() const
{
    const TGrid *g = FKvGrid3D->Grid();
    switch (FOrientation) {
    case TekKvSliceOrientation::sorXY: return LayerElevation(*g, FSliceIndex);
    case TekKvSliceOrientation::sorZX: return g->CellMidY(FSliceIndex);
    case TekKvSliceOrientation::sorZY: return g->CellMidX(FSliceIndex);
    case TekKvSliceOrientation::sorNone: break;
    }
    return 0;
}

void TekGrid3DSlice::UpdateSlice()
{
    Clear();
    const TGrid &g = *FKvGrid3D->Grid();
    if (!FActive || g.Empty() || !g.HasValues() || FOrientation == TekKvSliceOrientation::sorNone) {
        // Committing the cleared mesh removes the faces of the earlier slice.
        Commit();
        return;
    }
    // Must come before the alpha is read below, because that alpha is the one just copied from the
    // template and goes into the vertex colours.
    CopyMaterial(Material(), FKvGrid3D->MaterialSlices());
    const TekGrid3DColumnLimits L = FKvGrid3D->ColumnLimits({});
    double fe = 0, fn = 0;
    FalseCoords(fe, fn);
    const double alpha = Material().FrontProperties().DiffuseAlpha();
    // Each shown node becomes a rectangle reaching half a spacing to both sides, so neighbouring
    // nodes meet edge to edge.
    const double hx = g.NodeSpacingX() / 2, hy = g.NodeSpacingY() / 2, hz = g.NodeSpacingZ() / 2;
    auto cell = [&](int i, int j, int k) {
        // A slice index that does not fit the grid, for example one kept from a larger grid,
        // yields an empty slice here.
        if (!g.NodeIndexValid(i, j, k))
            return;
        const std::int64_t idx = g.NodeIndex(i, j, k);
        double v = 0;
        const double z = LayerElevation(g, k);
        // NodeValue has to come first, as it fills the v that the limits are tested with. The
        // limits are looked up by column, i + nx * j, which is the same for all layers.
        if (!NodeValue(g, idx, v) || !L.Passes(i + std::int64_t(g.NumNodesX()) * j, z, v))
            return;
        const osg::Vec4ub color =
            ToVec4ub(FKvGrid3D->ValueColor(v, FKvGrid3D->ColorModeSlices, FKvGrid3D->ColorSlices), alpha);
        // Here z is the elevation and goes to scene y, while sz is the scene z.
        const double x = g.CellMidX(i) - fe, sz = fn - g.CellMidY(j);
        osg::Vec3f p[4];
        switch (FOrientation) {
        // In the three cases the corners run counter-clockwise seen from above, from the south and
        // from the east. The normals built from them point to that side.
        case TekKvSliceOrientation::sorXY:
            p[0].set(float(x - hx), float(z), float(sz + hy));
            p[1].set(float(x + hx), float(z), float(sz + hy));
            p[2].set(float(x + hx), float(z), float(sz - hy));
            p[3].set(float(x - hx), float(z), float(sz - hy));
            break;
        case TekKvSliceOrientation::sorZX:
            p[0].set(float(x - hx), float(z - hz), float(sz));
            p[1].set(float(x + hx), float(z - hz), float(sz));
            p[2].set(float(x + hx), float(z + hz), float(sz));
            p[3].set(float(x - hx), float(z + hz), float(sz));
            break;
        default:
            p[0].set(float(x), float(z - hz), float(sz + hy));
            p[1].set(float(x), float(z - hz), float(sz - hy));
            p[2].set(float(x), float(z + hz), float(sz - hy));
            p[3].set(float(x), float(z + hz), float(sz + hy));
            break;
        }
        // Splits the rectangle along the diagonal from p[0] to p[2] into two triangles.
        for (int t : {0, 1, 2, 0, 2, 3})
            Vertices.push_back(p[t]);
        Colors.insert(Colors.end(), 6, color);
    };
    const int s = FSliceIndex;
    switch (FOrientation) {
    case TekKvSliceOrientation::sorXY:
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i)
                cell(i, j, s);
        break;
    case TekKvSliceOrientation::sorZX:
        for (int k = 0; k < g.NumNodesZ(); ++k)
            for (int i = 0; i < g.NumNodesX(); ++i)
                cell(i, s, k);
        break;
    default:
        for (int k = 0; k < g.NumNodesZ(); ++k)
            for (int j = 0; j < g.NumNodesY(); ++j)
                cell(s, j, k);
        break;
    }
    // Needs the finished vertex list and has to precede the commit.
    BuildNormals();
    Commit();
}

TekGrid3DSlices::~TekGrid3DSlices()
{
    Clear();
}

// The list keeps the new slice and deletes it later. It has no faces until UpdateSlice runs.
TekGrid3DSlice *TekGrid3DSlices::AddNew()
{
    auto *s = new TekGrid3DSlice(FKvGrid3D, FOrientation);
    FKvGrid3D->BindMeshMouse(s);
    FKvGrid3D->GLSlicesRoot()->AddChild(s);
    FItems.push_back(s);
    return s;
}

// A pointer that is not in this list, null included, is ignored, so a slice of another orientation
// is not deleted by mistake.
void TekGrid3DSlices::DeleteSlice(TekGrid3DSlice *ASlice)
{
    const auto it = std::find(FItems.begin(), FItems.end(), ASlice);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    delete ASlice;
}

void TekGrid3DSlices::Clear()
{
    std::vector<TekGrid3DSlice *> items;
    items.swap(FItems);
    for (TekGrid3DSlice *s : items)
        delete s;
}

void TekGrid3DSlices::UpdateSlices()
{
    for (TekGrid3DSlice *s : FItems)
        s->UpdateSlice();
}

// The orientation is not written; on loading it comes from the list object that reads the node, so
// both sides must use the same node name.
void TekGrid3DSlices::SaveXML(QDomDocument &ADoc, QDomElement AParentNode, const QString &ANodeName) const
{
    QDomElement list = ADoc.createElement(ANodeName);
    AParentNode.appendChild(list);
    for (const TekGrid3DSlice *s : FItems) {
        QDomElement e = ADoc.createElement(QStringLiteral("Slice"));
        list.appendChild(e);
        XMLWriteBool(e, QStringLiteral("Active"), s->Active());
        XMLWriteInteger(e, QStringLiteral("SliceIndex"), s->SliceIndex());
    }
}

// Slices are added to those already in the list; nothing is cleared first. Child elements are
// taken whatever their tag, and a missing entry leaves the default of the new slice.
void TekGrid3DSlices::LoadXML(const QDomElement &AParentNode, const QString &ANodeName)
{
    const QDomElement list = XMLFindChildNode(AParentNode, ANodeName);
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        TekGrid3DSlice *s = AddNew();
        s->SetActive(XMLReadBool(e, QStringLiteral("Active"), s->Active()));
        s->SetSliceIndex(XMLReadInteger(e, QStringLiteral("SliceIndex"), s->SliceIndex()));
    }
}

void TekKvGrid3D::UpdateSlices()
{
    const bool visible = FGrid3DSlicesRoot->Visible();
    // The root is hidden while the slices are rebuilt, and TRestore puts back its former
    // visibility even if an exception leaves the function.
    FGrid3DSlicesRoot->SetVisible(false);
    struct TRestore
    {
        TGLDummyCube *Root;
        bool Visible;
        ~TRestore() { Root->SetVisible(Visible); }
    } restore{FGrid3DSlicesRoot, visible};
    kv::TWaitCursor wait;
    FGrid3DSlicesXY->UpdateSlices();
    FGrid3DSlicesZX->UpdateSlices();
    FGrid3DSlicesZY->UpdateSlices();
}

// Draws one slice as a picture with one pixel per node. If the grid has no values or the index is
// out of range, ABitmap is left as the caller passed it.
void TekKvGrid3D::GetSliceBmp(QImage &ABitmap, TGrid::TGridSliceOrientation ASliceOrientation, int ASliceIndex,
                              bool AUseValueLimits, bool AUseSurfaceLimits, bool AUseRegionLimits)
{
    using O = TGrid::TGridSliceOrientation;
    const TGrid &g = *FGrid;
    const int nx = g.NumNodesX(), ny = g.NumNodesY(), nz = g.NumNodesZ();
    const int count = ASliceOrientation == O::gsoXY ? nz : ASliceOrientation == O::gsoZX ? ny : nx;
    if (g.Empty() || !g.HasValues() || ASliceIndex < 0 || ASliceIndex >= count)
        return;
    const int width = ASliceOrientation == O::gsoZY ? ny : nx;
    const int height = ASliceOrientation == O::gsoXY ? ny : nz;
    const TekGrid3DColumnLimits L = ColumnLimits({AUseValueLimits, AUseSurfaceLimits, AUseRegionLimits, true});
    ABitmap = QImage(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        auto *line = reinterpret_cast<QRgb *>(ABitmap.scanLine(row));
        for (int col = 0; col < width; ++col) {
            int i = 0, j = 0, k = 0;
            switch (ASliceOrientation) {
            // Picture rows run downwards, so the node index is reversed: with ny = 10, row 0 shows
            // j = 9. North is at the top of an XY slice and the highest layer at the top of the
            // two upright ones.
            case O::gsoXY: i = col, j = ny - 1 - row, k = ASliceIndex; break;
            case O::gsoZX: i = col, j = ASliceIndex, k = nz - 1 - row; break;
            case O::gsoZY: i = ASliceIndex, j = col, k = nz - 1 - row; break;
            }
            double v = 0;
            const bool shown =
                NodeValue(g, g.NodeIndex(i, j, k), v) && L.Passes(i + std::int64_t(nx) * j, LayerElevation(g, k), v);
            if (!shown) {
                line[col] = qRgb(0, 0, 0);
                continue;
            }
            // The picture uses the colour scale whatever colour mode the slices in the scene have;
            // black marks hidden nodes.
            const TColor c = ValueColor(v, TekKvGrid3DColorMode::gcmColorScale, clBlack);
            line[col] = qRgb(kv::redOf(c), kv::greenOf(c), kv::blueOf(c));
        }
    }
}

// ---------------------------------------------------------------- iso surfaces

TekGrid3DIsoSurface::TekGrid3DIsoSurface(TekKvGrid3D *AKvGrid3D)
    : TekGrid3DMesh(AKvGrid3D, TMeshMode::Triangles), FKvGrid3D(AKvGrid3D)
{
}

// The vertices keep true elevations and only the object is scaled, so a new vertical scale needs
// no new extraction.
void TekGrid3DIsoSurface::UpdateVerticalScale()
{
    SetScale(1, DisplayVerticalScale(), 1);
}

// Extracts the surface from the work grid, which the surfaces share. UpdateIsoGrid must have
// filled it for this very surface just before.
void TekGrid3DIsoSurface::UpdateSurface()
{
    TMarchingCubes &mc = FKvGrid3D->MarchingCubes();
    Clear();
    TGrid *work = FKvGrid3D->IsoGrid();
    if (!Visible() || !work || work->Empty() || !work->HasValues()) {
        mc.CleanUp();
        Commit();
        return;
    }
    const bool discrete = FKvGrid3D->Discrete();
    mc.CleanUp();
    // In a discrete grid the work values are Value or Value - 1, so the threshold goes halfway:
    // for 3 the nodes hold 3 or 2 and the surface is drawn at 2.5.
    mc.SetValue(discrete ? FValue - 0.5 : FValue);
    mc.SetDiscrete(discrete);
    try {
        mc.Initialize(work);
    } catch (const std::exception &) {
        // A failure here costs only this surface: it is logged and left empty, and the caller goes
        // on with the next one.
        LogCaught(FKvGrid3D->DisplayName(), QStringLiteral("iso surface extractor"));
        mc.CleanUp();
        Commit();
        return;
    }
    double fe = 0, fn = 0;
    FalseCoords(fe, fn);
    mc.OnTriangleCreated = nullptr;
    // Receives triangles in batches, nine doubles each: two triangles are 6 points in 18 doubles.
    // A point is easting, northing, elevation and is reordered to the scene axes.
    mc.OnTrianglesCreated = [&](const double *ACoords, std::size_t ACount) {
        Vertices.reserve(Vertices.size() + ACount * 3);
        for (std::size_t t = 0; t < ACount * 3; ++t) {
            const double *p = ACoords + t * 3;
            Vertices.emplace_back(float(p[0] - fe), float(p[2]), float(fn - p[1]));
        }
    };
    mc.Execute();
    // The callback refers to local variables of this function, so it is removed before they go out
    // of scope.
    mc.OnTrianglesCreated = nullptr;
    mc.CleanUp();
    if (FKvGrid3D->IsoNormals)
        BuildNormals();
    const TGLMaterial &root = FKvGrid3D->MaterialIsoSurfaces();
    CopyMaterial(Material(), root);
    const TColor c = FKvGrid3D->ValueColor(FValue, FKvGrid3D->ColorModeIso, FKvGrid3D->ColorIso);
    for (TGLFaceProperties *f : {&Material().FrontProperties(), &Material().BackProperties()}) {
        // The alpha copied from the template is kept aside and set again, so that assigning the
        // colour cannot change the opacity.
        const float alpha = f->DiffuseAlpha();
        f->SetDiffuse(c);
        f->SetAmbient(c);
        f->SetDiffuseAlpha(alpha);
    }
    Commit();
}

void TekGrid3DIsoSurface::ExportToFile_TIN(const QString &AFileName) const
{
    // The same TIN text as every triangle mesh of the scene writes.
    double fe = 0, fn = 0;
    // The vertices are stored less the false coordinates, so these are handed over with them. The
    // elevations are the unscaled ones.
    FalseCoords(fe, fn);
    KvWriteTIN(AFileName, Vertices, fe, fn);
}

void TekGrid3DIsoSurface::SaveXML(QDomDocument &, QDomElement ANode) const
{
    XMLWriteBool(ANode, QStringLiteral("Visible"), Visible());
    XMLWriteFloat(ANode, QStringLiteral("Value"), FValue);
    XMLWriteFloat(ANode, QStringLiteral("ValueIncrement"), ValueIncrement);
    XMLWriteBool(ANode, QStringLiteral("UseSliderMinMax"), UseSliderMinMax);
    XMLWriteInteger(ANode, QStringLiteral("SliderMin"), SliderMin);
    XMLWriteInteger(ANode, QStringLiteral("SliderMax"), SliderMax);
}

// Missing entries keep the current values. Visibility is set last, so anything that reacts to it
// already finds the loaded values.
void TekGrid3DIsoSurface::LoadXML(const QDomElement &ANode, QChar ADecimalSep)
{
    FValue = XMLReadFloat(ANode, QStringLiteral("Value"), FValue, ADecimalSep);
    ValueIncrement = XMLReadFloat(ANode, QStringLiteral("ValueIncrement"), ValueIncrement, ADecimalSep);
    UseSliderMinMax = XMLReadBool(ANode, QStringLiteral("UseSliderMinMax"), UseSliderMinMax);
    SliderMin = XMLReadInteger(ANode, QStringLiteral("SliderMin"), SliderMin);
    SliderMax = XMLReadInteger(ANode, QStringLiteral("SliderMax"), SliderMax);
    SetVisible(XMLReadBool(ANode, QStringLiteral("Visible"), Visible()));
}

// Creates the object only; its triangles come with the next UpdateIsoGrid and UpdateSurface.
TekGrid3DIsoSurface *TekKvGrid3D::AddNewIsoSurface()
{
    auto *s = new TekGrid3DIsoSurface(this);
    BindMeshMouse(s);
    FGLIsoSurfaces->AddChild(s);
    FIsoSurfaces.push_back(s);
    s->UpdateVerticalScale();
    return s;
}

// An index out of range is ignored. The entry leaves the list before the object is deleted.
void TekKvGrid3D::RemoveIsoSurface(int &AIndex)
{
    if (AIndex < 0 || AIndex >= int(FIsoSurfaces.size()))
        return;
    TekGrid3DIsoSurface *s = FIsoSurfaces[std::size_t(AIndex)];
    FIsoSurfaces.erase(FIsoSurfaces.begin() + AIndex);
    delete s;
}

// The caller's pointer is set to null only if the surface was found and deleted; otherwise it is
// unchanged.
void TekKvGrid3D::RemoveIsoSurfaceObj(TekGrid3DIsoSurface *&AIsoSurface)
{
    const auto it = std::find(FIsoSurfaces.begin(), FIsoSurfaces.end(), AIsoSurface);
    if (it == FIsoSurfaces.end())
        return;
    // A named variable is needed because RemoveIsoSurface takes its index by reference.
    int index = int(it - FIsoSurfaces.begin());
    RemoveIsoSurface(index);
    AIsoSurface = nullptr;
}

// Fills the shared work grid for one surface. For a null or hidden surface the grid stays as it is
// and only the extractor is cleaned up.
void TekKvGrid3D::UpdateIsoGrid(TekGrid3DIsoSurface *AIsoSurface)
{
    if (AIsoSurface && AIsoSurface->Visible()) {
        const TGrid &g = *FGrid;
        kv::TWaitCursor wait;
        // The work grid is set up again only if its geometry or value type no longer fits.
        // Otherwise its memory is reused, which is fine because the loops below overwrite each
        // node.
        if (!FIsoGrid->SameGeometryAs(g) || FIsoGrid->GridValueType() != TGridValueType::gvtDouble
            || !FIsoGrid->HasValues())
            FIsoGrid->InitGrid(g.MinX(), g.MinY(), g.MinZ(), g.MaxX(), g.MaxY(), g.MaxZ(), g.NumNodesX(), g.NumNodesY(),
                               g.NumNodesZ(), TGridValueType::gvtDouble);
        // The value range is left out of the limits because the surface runs between nodes below
        // and above its value; blanking one side would leave nothing to pass through.
        if (!g.Empty() && g.HasValues() && FIsoGrid->HasValues()) {
            // Hidden nodes (all limits but the value range) become blanks; in a
            // discrete grid every other value becomes Value - 1.
            const TekGrid3DColumnLimits L = ColumnLimits({false, true, true, true});
            const double iso = AIsoSurface->Value();
            // With an iso value of 3, discrete values 1, 3 and 7 become 2, 3 and 2, so only the
            // wanted class stands out, whether its neighbours are lower or higher.
            const bool discrete = g.Discrete();
            double *out = FIsoGrid->ValuesDouble();
            // Counted in 64 bits: 50000 x 50000 columns are 2.5 billion, more than an int holds.
            const std::int64_t columns = std::int64_t(g.NumNodesX()) * g.NumNodesY();
            for (int k = 0; k < g.NumNodesZ(); ++k) {
                const double z = LayerElevation(g, k);
                for (std::int64_t c = 0; c < columns; ++c) {
                    // Same numbering as in the node loops: with 4 x 3 columns, column 9 in layer 1
                    // is node 9 + 12 = 21.
                    const std::int64_t idx = c + k * columns;
                    double v = 0;
                    if (!NodeValue(g, idx, v) || !L.Passes(c, z, v))
                        out[idx] = TGrid::DoubleBlank;
                    else
                        out[idx] = discrete && v != iso ? iso - 1 : v;
                }
            }
        }
    }
    FMarchingCubes->CleanUp();
}

void TekKvGrid3D::UpdateIsoSurfaces()
{
    // Filling and extracting must alternate for each surface. Filling for all of them first would
    // leave only the last one's values in the shared work grid.
    for (TekGrid3DIsoSurface *s : FIsoSurfaces) {
        UpdateIsoGrid(s);
        s->UpdateSurface();
        s->UpdateVerticalScale();
    }
}
