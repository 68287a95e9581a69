// Cell angles, meshes, picking and the information boxes of the 2D
// resistivity sections.
#include "kvTDVModels.h"

#include "kvCylinderStacks.h"
#include "kvDelaunay.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvUserQuestion.h"
#include "qmMath.h"
#include "kvSceneUi.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PrimitiveSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double Pi = 3.14159265358979323846;

// "0.0" in the program's number format.
QString N1(double AValue)
{
    // QString::number writes a decimal point whatever the locale, so the point is exchanged
    // afterwards: 12.34 gives "12.3", or "12,3" where the program's separator is a comma.
    return QString::number(AValue, 'f', 1).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
}

osg::Vec4ub ColorOf(TColor AColor, float AAlpha)
{
    const auto a = std::uint8_t(std::lround(std::clamp(AAlpha, 0.0f, 1.0f) * 255));
    return osg::Vec4ub(std::uint8_t(AColor & 0xFF), std::uint8_t((AColor >> 8) & 0xFF),
                       std::uint8_t((AColor >> 16) & 0xFF), a);
}

// Distance in plan from (x, y) to the segment a-b.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by)
{
    // The point is projected on the line through a and b, and t is its place along it, 0 at a and
    // 1 at b. From (0, 0) to (10, 0) the point (13, 4) has t = 130 / 100 = 1.3, clamped to 1, so
    // its distance is that to b, 5.
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // Ends that coincide would divide by zero; with t = 0 the result is the plain distance to a.
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The horizontal ends of a cell's rectangle.
void CellEnds(const TekKvTDVCell &c, double &ax, double &ay, double &bx, double &by)
{
    // Half the cell's width is turned by CellAngle (degrees, hence Pi / 180) and laid off both
    // ways from the centre, so the two ends are symmetric about Easting and Northing. BuildMesh
    // and CellAtScenePoint both take the ends from here, which keeps the picked rectangle the same
    // as the drawn one.
    const TCoordDblXY d = RotateXY(-double(c.CellWidth) / 2, 0, double(c.CellAngle) * Pi / 180);
    ax = c.Easting + d.X;
    ay = c.Northing + d.Y;
    bx = c.Easting - d.X;
    by = c.Northing - d.Y;
}

} // namespace

// ================================================================= mesh node

TekKvTDVMeshNode::TekKvTDVMeshNode(TComponent *AOwner, TekKvTDVModel *AModel)
    : TekGLMouseObject<TGLCustomSceneObject>(AOwner), FModel(AModel)
{
    // The geode stays for the life of the node; UpdateFreeform exchanges the drawables inside it.
    FGeode = new osg::Geode;
    Content()->addChild(FGeode.get());
}

// Remembers the cell nearest the picked point for MouseShowInfo, or -1 when there is no section or
// its mesh is empty.
void TekKvTDVMeshNode::MousePickPoint(const osg::Vec3d &AScenePoint)
{
    FPickedCell = FModel ? FModel->CellAtScenePoint(AScenePoint) : -1;
}

void TekKvTDVMeshNode::MouseDblClick()
{
    TekGLMouseObject<TGLCustomSceneObject>::MouseDblClick();
    // An exception ends here and is logged, so it does not travel on into the code that delivers
    // the mouse event.
    try {
        PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
    } catch (...) {
        LogCaught(QStringLiteral("TekKvTDVMeshNode"), QStringLiteral("MouseDblClick"));
    }
}

void TekKvTDVMeshNode::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TekGLMouseObject<TGLCustomSceneObject>::MouseDown(Button, Shift, X, Y);
    try {
        // A press selects the whole object behind the section, not the single section or cell.
        if (IekKvSceneUi *ui = SceneUi(); ui && FModel)
            ui->SelectInObjectManager(FModel->KvTDVModels());
    } catch (...) {
        LogCaught(QStringLiteral("TekKvTDVMeshNode"), QStringLiteral("MouseDown"));
    }
}

void TekKvTDVMeshNode::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // The release has nothing more to do for a section.
    TekGLMouseObject<TGLCustomSceneObject>::MouseUp(Button, Shift, X, Y);
}

void TekKvTDVMeshNode::MouseShowInfo()
{
    TekGLMouseObject<TGLCustomSceneObject>::MouseShowInfo();
    if (!FModel)
        return;
    // FPickedCell is an index kept from an earlier pick, and the cells may have been replaced
    // since, so it is held against the present count. Without a usable cell the section's own box
    // is shown.
    if (FPickedCell >= 0 && FPickedCell < FModel->CellCount())
        FModel->ShowCellInfo(FPickedCell);
    else
        FModel->ShowInfo();
}

// ================================================================= one section

TekKvTDVModel::TekKvTDVModel(TekKvTDVModels *AModels) : FModels(AModels)
{
    // The node gets no owner, so this section must delete it; the parent added below only places
    // it in the scene.
    FMesh = new TekKvTDVMeshNode(nullptr, this);
    if (FModels && FModels->GLModels())
        FModels->GLModels()->AddChild(FMesh);
    // Both calls work on FMesh and therefore follow its creation. The mesh itself is still empty
    // and is filled by UpdateGeometry once there are cells.
    UpdateMaterial();
    UpdateVerticalScale();
}

TekKvTDVModel::~TekKvTDVModel()
{
    delete FMesh; // leaves its parent's children on its way
}

// Gives each cell the direction of the section line at its place, taken from the neighbouring
// columns. A column is a run of cells with the same Distance; an inner column looks from the
// column before to the one after, an end column from itself to its one neighbour, and a lone
// column keeps 90 degrees. CellAngle feeds CellEnds, so this has to run before the mesh is built.
void TekKvTDVModel::UpdateCellAngles()
{
    const std::size_t n = Cells.size();
    if (n == 0)
        return;
    // Indices are sorted instead of the cells, because FTriangleCells and the pick refer to cells
    // by their place in Cells.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return Cells[std::size_t(a)].Distance < Cells[std::size_t(b)].Distance; });
    // Columns of equal distance: [begin, end) in sorted order.
    std::size_t begin = 0;
    // Distances 0, 0, 5, 5, 10 give the columns [0, 2), [2, 4) and [4, 5). For the middle one prev
    // is the second cell at 0 and next is the cell at 10.
    while (begin < n) {
        const float d = Cells[std::size_t(order[begin])].Distance;
        std::size_t end = begin + 1;
        // The comparison is exact: cells whose distances differ in the last bit form columns of
        // their own.
        while (end < n && Cells[std::size_t(order[end])].Distance == d)
            ++end;
        const TekKvTDVCell *prev = begin > 0 ? &Cells[std::size_t(order[begin - 1])] : nullptr;
        const TekKvTDVCell *next = end < n ? &Cells[std::size_t(order[end])] : nullptr;
        for (std::size_t k = begin; k < end; ++k) {
            TekKvTDVCell &c = Cells[std::size_t(order[k])];
            double angle = 90;
            if (prev && next)
                angle += AzimuthDeg(next->Easting - prev->Easting, prev->Northing - next->Northing);
            else if (prev)
                angle += AzimuthDeg(c.Easting - prev->Easting, prev->Northing - c.Northing);
            else if (next)
                angle += AzimuthDeg(next->Easting - c.Easting, c.Northing - next->Northing);
            c.CellAngle = float(angle);
        }
        begin = end;
    }
}

// Elevation is rebuilt from OrigDepth at each call, so repeated calls do not add up. With depth
// 10, a surface at 42 gives 32, and a place the surface does not cover gives -10. Without a
// surface, a tabular source with terrain elevation 35.5 gives 25.5, and other sources give -10.
void TekKvTDVModel::UpdateFit(IekKvElevationSurface *ASurface, bool AFitToSurface, bool ATabular, bool AHasElevation)
{
    for (TekKvTDVCell &c : Cells) {
        const double depth = c.OrigDepth;
        double e = 0;
        if (AFitToSurface && ASurface)
            c.Elevation = ASurface->ElevationAt(c.Easting, c.Northing, e) ? e - depth : 0 - depth;
        else if (ATabular && AHasElevation)
            c.Elevation = double(c.TerrainElevation) - depth;
        else
            c.Elevation = 0 - depth;
    }
}

// Stores the colour in the cell; BuildMesh copies it into the vertices, so a changed colour scale
// shows after UpdateGeometry, not after this call alone.
void TekKvTDVModel::UpdateColors()
{
    TqmColorScale *scale = FModels->ColorScale();
    for (TekKvTDVCell &c : Cells)
        c.Color = scale->GetColor(c.Rho);
}

void TekKvTDVModel::UpdateGeometry()
{
    UpdateColors();
    UpdateFreeform();
}

// Fills AMesh from the visible cells in one of two ways: a standing rectangle per cell, or a
// smooth surface with cells as corners. In both, TriangleCells has one entry per triangle, in the
// order of Indices, naming the cell the triangle stands for. A Geometry of neither kind leaves the
// mesh empty.
void TekKvTDVModel::BuildMesh(TMesh &AMesh) const
{
    AMesh = TMesh();
    const TekKalvoraSettings *s = ProjectSettings();
    // The opacity is written into the vertex colours, so a new alpha in the material needs
    // UpdateGeometry as well as UpdateMaterial.
    const float alpha = FModels->Material().FrontProperties().DiffuseAlpha();
    // In the scene y is the height, while x comes from the easting and z from the northing.
    auto scene = [s](double E, double N, double Z) {
        return osg::Vec3f(float(s->EastingToSceneX(E)), float(Z), float(s->NorthingToSceneZ(N)));
    };
    if (FModels->Geometry == TekKvTDVGeometry::tgmMeshCells) {
        // The visible cells are counted first so that the arrays are sized once: four vertices,
        // six indices and two triangles for a cell.
        std::size_t shown = 0;
        for (const TekKvTDVCell &c : Cells)
            shown += c.Visible ? 1 : 0;
        AMesh.Vertices.reserve(shown * 4);
        AMesh.Normals.reserve(shown * 4);
        AMesh.Colors.reserve(shown * 4);
        AMesh.Indices.reserve(shown * 6);
        AMesh.TriangleCells.reserve(shown * 2);
        for (std::size_t i = 0; i < Cells.size(); ++i) {
            const TekKvTDVCell &c = Cells[i];
            if (!c.Visible)
                continue;
            const double h = double(c.CellHeight) / 2;
            double ax, ay, bx, by;
            CellEnds(c, ax, ay, bx, by);
            const auto base = std::uint32_t(AMesh.Vertices.size());
            // The corners run bottom and top at end a, then top and bottom at end b. This order
            // goes round the rectangle, which the two triangles sharing the diagonal v0-v2 rely
            // on.
            const osg::Vec3f v0 = scene(ax, ay, c.Elevation - h), v1 = scene(ax, ay, c.Elevation + h);
            const osg::Vec3f v2 = scene(bx, by, c.Elevation + h), v3 = scene(bx, by, c.Elevation - h);
            osg::Vec3f normal = (v1 - v0) ^ (v2 - v0);
            // A cell of zero width or height has no area and so no normal; a fixed unit vector
            // takes its place.
            if (normal.normalize() == 0)
                normal.set(0, 0, 1);
            for (const osg::Vec3f &v : {v0, v1, v2, v3}) {
                AMesh.Vertices.push_back(v);
                AMesh.Normals.push_back(normal);
                AMesh.Colors.push_back(ColorOf(c.Color, alpha));
            }
            // The second visible cell has base 4 and gets the triangles 4, 5, 6 and 4, 6, 7.
            AMesh.Indices.insert(AMesh.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            AMesh.TriangleCells.push_back(int(i));
            AMesh.TriangleCells.push_back(int(i));
        }
        return;
    }
    if (FModels->Geometry != TekKvTDVGeometry::tgmMeshTriangles)
        return;
    // The section plane: depth stretched by the smoothing factor against the
    // distance, one point per shown cell with the cell's index. Of cells
    // within 1e-6 of each other there only the first is a corner.
    TDelaunay delaunay;
    delaunay.Reserve(CellCount());
    // A larger factor pulls the depths apart, so points beside each other along the section come
    // relatively closer and are joined more readily. With factor 3, a cell at depth 10 and
    // distance 50 goes in at (30, -50). A factor of 0 puts all points on one line, which gives no
    // triangles.
    const double sf = FModels->SmoothFactor;
    for (std::size_t i = 0; i < Cells.size(); ++i) {
        const TekKvTDVCell &c = Cells[i];
        if (c.Visible)
            delaunay.AddPoint(sf * double(c.OrigDepth), double(c.OrigDepth), -double(c.Distance), 0, int(i));
    }
    // The triangulator is new for each build, so with fewer than three points HowMany still has
    // its initial 0.
    delaunay.Mesh();
    const int triangles = delaunay.HowMany();
    // Mesh vertex of each cell, UINT32_MAX while it has none. Triangles that meet in a cell
    // thereby share one vertex, which the summing of normals below needs, and cells that are no
    // corner add no vertex.
    std::vector<std::uint32_t> vertexOf(Cells.size(), UINT32_MAX);
    AMesh.Indices.reserve(std::size_t(triangles) * 3);
    AMesh.TriangleCells.reserve(std::size_t(triangles));
    for (int t = 1; t <= triangles; ++t) {
        const dTriangle &tri = delaunay.Triangle(t);
        for (const std::int32_t corner : {tri.vv0, tri.vv1, tri.vv2}) {
            // Mesh has reordered the vertices, so the way back to the cell is idx, not the vertex
            // number.
            const int cell = delaunay.Vertex(corner).idx;
            std::uint32_t &v = vertexOf[std::size_t(cell)];
            if (v == UINT32_MAX) {
                const TekKvTDVCell &c = Cells[std::size_t(cell)];
                v = std::uint32_t(AMesh.Vertices.size());
                AMesh.Vertices.push_back(scene(c.Easting, c.Northing, c.Elevation));
                AMesh.Colors.push_back(ColorOf(c.Color, alpha));
            }
            AMesh.Indices.push_back(v);
        }
        AMesh.TriangleCells.push_back(delaunay.Vertex(tri.vv0).idx);
    }
    AMesh.Normals.assign(AMesh.Vertices.size(), osg::Vec3f(0, 0, 0));
    for (std::size_t t = 0; t + 2 < AMesh.Indices.size(); t += 3) {
        const std::uint32_t a = AMesh.Indices[t], b = AMesh.Indices[t + 1], c = AMesh.Indices[t + 2];
        // The cross product is left at its full length, twice the triangle's area, so large
        // triangles weigh more in the corner's mean normal.
        const osg::Vec3f n = (AMesh.Vertices[b] - AMesh.Vertices[a]) ^ (AMesh.Vertices[c] - AMesh.Vertices[a]);
        AMesh.Normals[a] += n;
        AMesh.Normals[b] += n;
        AMesh.Normals[c] += n;
    }
    for (osg::Vec3f &n : AMesh.Normals)
        if (n.normalize() == 0)
            n.set(0, 0, 1);
}

void TekKvTDVModel::UpdateFreeform()
{
    if (!FMesh)
        return;
    TMesh mesh;
    BuildMesh(mesh);
    // The pick list is replaced before the return for an empty mesh; otherwise a section with
    // nothing to show would still answer picks with its former cells.
    FTriangleCells = std::move(mesh.TriangleCells);
    osg::Geode *geode = FMesh->Geode();
    geode->removeDrawables(0, geode->getNumDrawables());
    if (mesh.Indices.empty())
        return;
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(new osg::Vec3Array(mesh.Vertices.begin(), mesh.Vertices.end()));
    g->setNormalArray(new osg::Vec3Array(mesh.Normals.begin(), mesh.Normals.end()), osg::Array::BIND_PER_VERTEX);
    osg::ref_ptr<osg::Vec4ubArray> colors = new osg::Vec4ubArray(mesh.Colors.begin(), mesh.Colors.end());
    // The bytes 0..255 are to reach the shader or pipeline as 0..1.
    colors->setNormalize(true);
    g->setColorArray(colors.get(), osg::Array::BIND_PER_VERTEX);
    // The index array is copied into the primitive set, as the vertex arrays are above, so the
    // local mesh may go at the end of the function.
    g->addPrimitiveSet(
        new osg::DrawElementsUInt(osg::PrimitiveSet::TRIANGLES, GLsizei(mesh.Indices.size()), mesh.Indices.data()));
    geode->addDrawable(g.get());
}

void TekKvTDVModel::UpdateMaterial()
{
    if (!FMesh || !FModels)
        return;
    TGLMaterial &from = FModels->Material();
    TGLMaterial &to = FMesh->Material();
    to.SetBlendingMode(from.BlendingMode());
    to.SetMaterialOptions(from.MaterialOptions());
    to.SetPolygonMode(from.PolygonMode());
    to.FrontProperties().SetDiffuseAlpha(from.FrontProperties().DiffuseAlpha());
    to.BackProperties().SetDiffuseAlpha(from.BackProperties().DiffuseAlpha());
}

void TekKvTDVModel::UpdateVerticalScale()
{
    // The scale is on y alone, the scene's height. It lies in the node, so a new vertical scale
    // needs no new mesh, but CellAtScenePoint has to divide it out.
    if (FMesh)
        FMesh->SetScale(1, ProjectSettings()->VerticalScale(), 1);
}

// Returns the index of the cell nearest the point, in world units, or -1 when the mesh has no
// triangles. The scale of the node is taken out of the height first: with a vertical scale of 5,
// scene height 100 is elevation 20. Of cells equally near, the one met first stays.
int TekKvTDVModel::CellAtScenePoint(const osg::Vec3d &AScenePoint) const
{
    const TekKalvoraSettings *s = ProjectSettings();
    const double vs = s->VerticalScale() != 0 ? s->VerticalScale() : 1;
    const double E = s->SceneXToEasting(AScenePoint.x()), N = s->SceneZToNorthing(AScenePoint.z());
    const double Z = AScenePoint.y() / vs;
    int best = -1;
    double bestDist = 0;
    const bool cells = FModels->Geometry == TekKvTDVGeometry::tgmMeshCells;
    int last = -1;
    for (int cell : FTriangleCells) {
        // BuildMesh puts the two triangles of a rectangle next to each other, so a look at the
        // preceding entry is enough.
        if (cell == last && cells)
            continue; // the second triangle of the same rectangle
        last = cell;
        const TekKvTDVCell &c = Cells[std::size_t(cell)];
        double d;
        if (cells) {
            double ax, ay, bx, by;
            CellEnds(c, ax, ay, bx, by);
            const double across = SegmentDistance(E, N, ax, ay, bx, by);
            // Zero within the cell's height, else the distance beyond its upper or lower edge: for
            // elevation 20 and height 4, Z = 21 gives 0 and Z = 25 gives 3.
            const double up = std::max(0.0, std::fabs(Z - c.Elevation) - double(c.CellHeight) / 2);
            d = std::hypot(across, up);
        } else {
            d = std::sqrt((E - c.Easting) * (E - c.Easting) + (N - c.Northing) * (N - c.Northing)
                          + (Z - c.Elevation) * (Z - c.Elevation));
        }
        if (best < 0 || d < bestDist) {
            best = cell;
            bestDist = d;
        }
    }
    // FTriangleCells names one corner per triangle, so a nearer cell may be absent from it. The
    // search over the visible cells starts from the distance already found.
    if (!cells && best >= 0) {
        // Every corner of the smooth mesh, not only the first of each triangle.
        for (std::size_t i = 0; i < Cells.size(); ++i) {
            const TekKvTDVCell &c = Cells[i];
            if (!c.Visible)
                continue;
            const double d = std::sqrt((E - c.Easting) * (E - c.Easting) + (N - c.Northing) * (N - c.Northing)
                                       + (Z - c.Elevation) * (Z - c.Elevation));
            if (d < bestDist) {
                best = int(i);
                bestDist = d;
            }
        }
    }
    return best;
}

QString TekKvTDVModel::InfoText() const
{
    const QString cr(QChar(13));
    return FModels->DisplayName() + cr + cr + QStringLiteral("Model ID: ") + IDStr;
}

QString TekKvTDVModel::CellInfoText(int ACell) const
{
    const TekKvTDVCell &c = Cell(ACell);
    const QString cr(QChar(13));
    return InfoText() + cr + cr + QStringLiteral("Cell ID: ") + c.CellID + cr + QStringLiteral("Cell Resistivity: ")
           + N1(double(c.Rho)) + cr + QStringLiteral("Cell Easting: ") + N1(c.Easting) + cr
           + QStringLiteral("Cell Northing: ") + N1(c.Northing) + cr + QStringLiteral("Cell Elevation: ")
           + N1(c.Elevation) + cr + QStringLiteral("Cell Depth: ") + N1(double(c.OrigDepth)) + cr
           + QStringLiteral("Cell Width: ") + N1(double(c.CellWidth)) + cr + QStringLiteral("Cell Height: ")
           + N1(double(c.CellHeight)) + cr;
}

void TekKvTDVModel::ShowInfo() const
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TekKvTDVModel::ShowCellInfo(int ACell) const
{
    AskUser(CellInfoText(ACell), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}
