// Sections without a database: cell angles from the neighbouring columns,
// the two meshes (rectangles turned by the cell angle, the smooth mesh
// through distinct cell centres), opacity and vertical scale, the cell under
// a picked point, and persistence: cache files of every layout version
// written byte by byte and read, the written file byte for byte, refused
// counts and magic, the project keys and the older project layout.
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvKalvoraSettings.h"
#include "kvTDVModels.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <osg/Geode>
#include <osg/Geometry>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

// Scene coordinates are world coordinates less these offsets: x is easting - FE, y is elevation,
// and z is FN - northing, so z falls towards north. Easting 501000 and northing 6200000 become x
// 1000 and z 10000.
constexpr double FE = 500000, FN = 6210000;

class TDVModelsTest : public ::testing::Test
{
protected:
    // The offsets and the vertical scale live in the project settings, which are shared beyond
    // this object. They are set here for each test and reset in TearDown, so that a scale of 2 or
    // 3 set by one test does not reach the next.
    void SetUp() override
    {
        ProjectSettings()->SetFalseEasting(FE);
        ProjectSettings()->SetFalseNorthing(FN);
        ProjectSettings()->SetVerticalScale(1);
        o.CacheManager()->SetCacheFolder(dir.path());
    }
    void TearDown() override { ResetProjectSettings(); }

    // The terrain stands at 0, so a depth of 10 puts the centre at -10 and, with a height of 10,
    // the cell from -15 to -5. CellAngle is left unset, so tests that need it call
    // UpdateCellAngles first. The CellID comes from the distance alone, which means that cells of
    // one column share it.
    static TekKvTDVCell MakeCell(double E, double N, double Depth, double Distance, float Rho = 10)
    {
        TekKvTDVCell c;
        c.Easting = E;
        c.Northing = N;
        c.OrigDepth = float(Depth);
        c.Elevation = -Depth;
        c.Distance = float(Distance);
        c.Rho = Rho;
        c.CellWidth = 100;
        c.CellHeight = 10;
        c.CellID = QStringLiteral("c%1").arg(Distance);
        return c;
    }
    // Gives null when the node has no drawable. The pointer is borrowed from the node, so fetch it
    // again after a geometry update instead of keeping an older one.
    static const osg::Geometry *Geometry(const TekKvTDVModel *m)
    {
        const osg::Geode *g = m->GLFreeform()->Geode();
        return g->getNumDrawables() ? g->getDrawable(0)->asGeometry() : nullptr;
    }

    // Declared before the models so that it is destroyed after them: their cache folder exists for
    // as long as they do.
    QTemporaryDir dir;
    TekKvTDVModels o;
    kvtest::TAnswers answers;
};

// Little-endian cache bytes as the program writes them.
struct Bytes
{
    QByteArray B;
    // Callers spell out the type because it fixes the width in the file: Put<quint16>(19) appends
    // the two bytes 13 00, whatever the byte order of the host.
    template <typename T> void Put(T v)
    {
        char buf[sizeof(T)];
        qToLittleEndian(v, buf);
        B.append(buf, sizeof(T));
    }
    // A 16-bit byte count, then Latin-1 text without a terminator. "Cell Æ0" takes 2 + 7 bytes,
    // since Æ is a single byte in Latin-1; in UTF-8 both the count and the text would differ.
    void Str(const QString &s)
    {
        const QByteArray a = s.toLatin1();
        Put<quint16>(quint16(a.size()));
        B.append(a);
    }
    // The magic is five bare bytes with no count before it, unlike the class name that follows the
    // version.
    void Header(int v)
    {
        B.append("KvDAT", 5);
        Put<quint16>(quint16(v));
        Str(QStringLiteral("TekKvTDVModels"));
    }
    // The part that sections and cells have in common. Positions are single precision up to
    // version 3 and double after it, and versions above 8 add a 32-bit zero. With an empty id this
    // makes 14 bytes in version 3, 22 in version 8 and 26 from version 9.
    void Base(int v, const QString &id, double E, double N, float Z)
    {
        Str(id);
        if (v > 3) {
            Put<double>(E);
            Put<double>(N);
        } else {
            Put<float>(float(E));
            Put<float>(float(N));
        }
        Put<float>(Z);
        if (v > 8)
            Put<qint32>(0);
    }
    // The order of the calls is the file layout. The id in the base part stays empty because
    // CellID has its own field further on. In version 19 a cell takes 60 bytes plus the length of
    // its CellID, so 67 for "Cell Æ0".
    void Cell(int v, const TekKvTDVCell &c)
    {
        Base(v, QString(), c.Easting, c.Northing, float(c.Elevation));
        Put<float>(c.Rho);
        Put<float>(c.MidtCellElevation);
        Put<float>(c.OrigDepth);
        Str(c.CellID);
        Put<float>(c.Distance);
        Put<float>(c.CellWidth);
        Put<float>(c.CellHeight);
        Put<float>(c.CellAngle);
        if (v > 18)
            Put<float>(c.TerrainElevation);
    }
};

// The single precision fields hold binary fractions such as 33.25 and 7.5, which a float stores
// exactly, so the reading test can compare them for equality instead of within a tolerance.
std::vector<TekKvTDVCell> SampleCells()
{
    std::vector<TekKvTDVCell> cells;
    for (int i = 0; i < 3; ++i) {
        TekKvTDVCell c;
        c.Easting = 512000.5 + 10 * i;
        c.Northing = 6200000.25 + i;
        c.Elevation = 12.5 - i;
        c.Rho = 33.25f + float(i);
        c.MidtCellElevation = 20.5f;
        c.OrigDepth = 7.5f + float(i);
        c.CellID = QStringLiteral("Cell Æ%1").arg(i);
        c.Distance = 250.0f * float(i);
        c.CellWidth = 25;
        c.CellHeight = 5;
        c.CellAngle = 180;
        c.TerrainElevation = 31.75f;
        cells.push_back(c);
    }
    return cells;
}

// Each list is preceded by its 32-bit count. A file without sections therefore ends in the section
// count, and one whose last section is empty ends in that section's cell count; the refusal test
// overwrites exactly those last four bytes.
QByteArray CacheFileBytes(int v, const std::vector<std::pair<QString, std::vector<TekKvTDVCell>>> &models)
{
    Bytes b;
    b.Header(v);
    b.Put<qint32>(qint32(models.size()));
    for (const auto &[id, cells] : models) {
        b.Base(v, id, 0, 0, 0);
        b.Put<qint32>(qint32(cells.size()));
        for (const TekKvTDVCell &c : cells)
            b.Cell(v, c);
    }
    return b.B;
}

} // namespace

// The expected angles equal 180 plus the direction towards the next column, counted anticlockwise
// from east: east 180, north 270, south 90. At the bend the middle column looks from (0, 0) to
// (100, 100), which is 45 degrees and gives 225. Where there is no second distance to look
// towards, the angle is 90.
TEST_F(TDVModelsTest, CellAnglesFollowTheNeighbouringColumns)
{
    struct Case
    {
        const char *Name;
        std::vector<TekKvTDVCell> Cells;
        // Listed in the order of Cells, not by distance: in the unsorted case the cell at distance
        // 200 is stored first and expects 270. Neighbours are found by distance, while the stored
        // order stays as it was.
        std::vector<double> Angles;
    };
    const Case cases[] = {
        {"a single cell", {MakeCell(0, 0, 5, 0)}, {90}},
        {"cells all at one distance", {MakeCell(0, 0, 5, 10), MakeCell(50, 0, 15, 10)}, {90, 90}},
        {"columns due east",
         {MakeCell(0, 0, 5, 0), MakeCell(100, 0, 5, 100), MakeCell(100, 0, 15, 100)},
         {180, 180, 180}},
        {"columns due north", {MakeCell(0, 0, 5, 0), MakeCell(0, 100, 5, 100)}, {270, 270}},
        {"columns due south", {MakeCell(0, 100, 5, 0), MakeCell(0, 0, 5, 100)}, {90, 90}},
        {"a bend: the middle column looks from its previous to its next",
         {MakeCell(0, 0, 5, 0), MakeCell(100, 0, 5, 100), MakeCell(100, 100, 5, 200)},
         {180, 225, 270}},
        {"unsorted rows",
         {MakeCell(100, 100, 5, 200), MakeCell(0, 0, 5, 0), MakeCell(100, 0, 5, 100)},
         {270, 180, 225}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TekKvTDVModel *m = o.AddModel();
        m->Cells = c.Cells;
        m->UpdateCellAngles();
        for (std::size_t i = 0; i < c.Angles.size(); ++i)
            EXPECT_NEAR(m->Cells[i].CellAngle, c.Angles[i], 1e-3) << "cell " << i;
    }
}

TEST_F(TDVModelsTest, CellMeshIsOneTurnedRectanglePerCell)
{
    TekKvTDVModel *m = o.AddModel();
    m->Cells = {MakeCell(501000, 6200000, 10, 0, 5), MakeCell(501000, 6200100, 10, 100, 500)};
    m->UpdateCellAngles(); // due north: 270
    o.ColorScale()->FitToMinMax(5, 500);
    o.UpdateGeometry();
    const osg::Geometry *g = Geometry(m);
    ASSERT_NE(g, nullptr);
    const auto *v = static_cast<const osg::Vec3Array *>(g->getVertexArray());
    const auto *col = static_cast<const osg::Vec4ubArray *>(g->getColorArray());
    // Cells share no corners: each has four vertices of its own and two triangles, which lets
    // every cell keep one flat colour.
    ASSERT_EQ(v->size(), 8u);
    ASSERT_EQ(m->TriangleCount(), 4);
    // Cell 0 stands along north-south: its ends 50 m north and south, its
    // top and bottom 5 m above and below its centre at -10.
    std::set<std::tuple<long, long, long>> corners, want;
    // Sets make the comparison independent of the order in which the corners are emitted, and
    // rounding to whole metres absorbs single precision error.
    for (int k = 0; k < 4; ++k)
        corners.insert({std::lround((*v)[k].x()), std::lround((*v)[k].y()), std::lround((*v)[k].z())});
    // Gives x 1000, y -15 and -5, and z 10050 and 9950. The width runs along z because the cell is
    // turned to 270; an unturned cell would spread along x instead.
    for (double n : {6199950.0, 6200050.0})
        for (double z : {-15.0, -5.0})
            want.insert({std::lround(501000 - FE), std::lround(z), std::lround(FN - n)});
    EXPECT_EQ(corners, want);
    // Vertices 0 to 3 belong to cell 0 and 4 to 7 to cell 1, hence k / 4. The packed colour has
    // red in its lowest byte.
    for (int k = 0; k < 8; ++k) {
        const TColor c = o.ColorScale()->GetColor(m->Cells[std::size_t(k / 4)].Rho);
        EXPECT_EQ((*col)[k], osg::Vec4ub(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255)) << k;
    }
    // Opacity reaches every vertex at the next geometry update.
    o.Material().FrontProperties().SetDiffuseAlpha(0.5f);
    o.UpdateGeometry();
    // Fetched again because the update may have replaced the array. An alpha of 0.5 is 127.5 of
    // 255 and is expected as 128.
    col = static_cast<const osg::Vec4ubArray *>(Geometry(m)->getColorArray());
    for (const osg::Vec4ub &c : *col)
        EXPECT_EQ(c.a(), 128);
    // A new vertical scale stretches the node and leaves the mesh as it is.
    const osg::Geometry *before = Geometry(m);
    ProjectSettings()->SetVerticalScale(3);
    o.UpdateVerticalScale();
    // The same pointer shows that the geometry was not replaced. The scale sits on the node's y
    // axis, where elevation lies.
    EXPECT_EQ(Geometry(m), before);
    EXPECT_DOUBLE_EQ(m->GLFreeform()->Scale().y(), 3);
    // A blanked cell leaves the mesh.
    m->Cells[1].Visible = false;
    // Visible is only a flag on the cell, and the mesh follows it at this update: the four
    // triangles become two.
    o.UpdateGeometry();
    EXPECT_EQ(m->TriangleCount(), 2);
}

TEST_F(TDVModelsTest, SmoothMeshJoinsDistinctCellCentres)
{
    o.Geometry = TekKvTDVGeometry::tgmMeshTriangles;
    struct Case
    {
        const char *Name;
        std::vector<TekKvTDVCell> Cells;
        int Vertices, Triangles;
    };
    // Has the distance and depth of the second cell but an easting 899 m away. Points are thus
    // told apart by their place in the section, and the odd easting reveals in the mesh if the
    // twin was used as a corner.
    TekKvTDVCell twin = MakeCell(501999, 6200000, 5, 100);
    const Case cases[] = {
        {"four cells and a twin of the second",
         {MakeCell(501000, 6200000, 5, 0), MakeCell(501100, 6200000, 5, 100), MakeCell(501000, 6200000, 15, 0),
          MakeCell(501100, 6200000, 15, 100), twin},
         4,
         2},
        {"two distinct points and a twin",
         {MakeCell(501000, 6200000, 5, 0), MakeCell(501100, 6200000, 5, 100), twin},
         0,
         0},
        {"cells of one column",
         {MakeCell(501000, 6200000, 5, 0), MakeCell(501000, 6200000, 15, 0), MakeCell(501000, 6200000, 25, 0)},
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        o.Clear();
        TekKvTDVModel *m = o.AddModel();
        m->Cells = c.Cells;
        TekKvTDVModel::TMesh mesh;
        m->BuildMesh(mesh);
        // Four centres in a rectangle give two triangles and six indices. Fewer than three
        // distinct points, or points on one line, span no area, and then the vertices are expected
        // to be empty too, not just the indices.
        EXPECT_EQ(int(mesh.Vertices.size()), c.Vertices);
        EXPECT_EQ(int(mesh.Indices.size()), 3 * c.Triangles);
        for (const osg::Vec3f &v : mesh.Vertices)
            EXPECT_NE(std::lround(v.x()), std::lround(501999 - FE)) << "the twin is a corner";
    }
}

TEST_F(TDVModelsTest, APickedPointGivesTheCellDrawnThere)
{
    TekKvTDVModel *m = o.AddModel();
    // Cells are stored column by column, so the index is 4 * column + row. Column 2, row 3 is cell
    // 11: it reaches from 501150 to 501250 and from -40 to -30, which holds the picked 501230 and
    // -33.
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 4; ++row)
            m->Cells.push_back(MakeCell(501000 + 100 * col, 6200000, 5 + 10 * row, 100 * col));
    m->UpdateCellAngles();
    ProjectSettings()->SetVerticalScale(2);
    o.UpdateVerticalScale();
    o.UpdateGeometry();
    struct Case
    {
        const char *Name;
        double E, Z; // world easting and elevation on the section's plane
        int Cell;
    };
    const Case cases[] = {
        {"centre of the first cell", 501000, -5, 0},
        {"inside the cell of column 2, row 3", 501230, -33, 2 * 4 + 3},
        {"near the bottom of column 4, row 1", 501449, -19.9, 4 * 4 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A scene point includes the vertical scale: elevation -33 lies at y -66. The lookup has
        // to divide by the scale before it compares with the cells; without that, -66 would be
        // below the lowest row.
        const osg::Vec3d scene(c.E - FE, c.Z * 2, FN - 6200000);
        EXPECT_EQ(m->CellAtScenePoint(scene), c.Cell);
        m->GLFreeform()->MousePickPoint(scene);
        EXPECT_EQ(m->GLFreeform()->PickedCell(), c.Cell);
    }
    answers.Texts.clear();
    // Shows the cell of the last pick, which is cell 17 from the final case, so this step depends
    // on the order of the cases.
    m->GLFreeform()->MouseShowInfo();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].startsWith(m->CellInfoText(17))) << answers.Texts[0].toStdString();
}

TEST_F(TDVModelsTest, CacheFilesOfEveryLayoutVersionAreRead)
{
    const std::vector<TekKvTDVCell> cells = SampleCells();
    // These versions stand on the edges of the layout changes: 3 is the last with single precision
    // positions, 8 the last without the extra integer and 9 the first with it, 18 the last without
    // terrain elevation and 19 the first with it.
    for (int v : {3, 8, 9, 18, 19}) {
        SCOPED_TRACE(v);
        o.Clear();
        TekKvCacheFile *f = o.CacheManager()->GetCacheFile(TekKvTDVModels::CacheName(), true);
        {
            // The enclosing block closes the file, and so flushes it, before LoadCache opens it.
            QFile out(f->FileNameFull());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(CacheFileBytes(v, {{QStringLiteral("M1"), cells}, {QStringLiteral("Empty"), {}}}));
        }
        // A nonzero version marks the cache as recorded, so LoadCache reads the file. With 0 it
        // would write the sections in memory instead, as the end of the project test shows.
        o.CacheManager()->SetVersionRead(1);
        o.LoadCache();
        ASSERT_EQ(o.ModelCount(), 2);
        EXPECT_EQ(o.Models(0)->IDStr, "M1");
        EXPECT_EQ(o.Models(1)->IDStr, "Empty");
        EXPECT_EQ(o.Models(1)->CellCount(), 0);
        ASSERT_EQ(o.Models(0)->CellCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const TekKvTDVCell &a = o.Models(0)->Cell(i), &b = cells[std::size_t(i)];
            // Near 6200000 neighbouring floats are 0.5 apart, so 6200000.25 comes back 0.25 off.
            // From doubles the tolerance is 0, which demands equality.
            const double pos = v > 3 ? 0 : 0.5; // single precision positions
            EXPECT_NEAR(a.Easting, b.Easting, pos);
            EXPECT_NEAR(a.Northing, b.Northing, pos);
            EXPECT_FLOAT_EQ(float(a.Elevation), float(b.Elevation));
            EXPECT_EQ(a.Rho, b.Rho);
            EXPECT_EQ(a.MidtCellElevation, b.MidtCellElevation);
            EXPECT_EQ(a.OrigDepth, b.OrigDepth);
            EXPECT_EQ(a.CellID, b.CellID);
            EXPECT_EQ(a.Distance, b.Distance);
            EXPECT_EQ(a.CellWidth, b.CellWidth);
            EXPECT_EQ(a.CellHeight, b.CellHeight);
            EXPECT_EQ(a.CellAngle, b.CellAngle);
            // Files up to version 18 do not hold this value, so it must come back as 0 and not as
            // something left over or read from the next cell.
            EXPECT_EQ(a.TerrainElevation, v > 18 ? b.TerrainElevation : 0.0f);
        }
    }
    // Written back: the current layout, byte for byte.
    o.Clear();
    TekKvTDVModel *m = o.AddModel();
    m->IDStr = QStringLiteral("M1");
    m->Cells = cells;
    o.AddModel()->IDStr = QStringLiteral("Empty");
    o.SaveCache();
    QFile in(o.CacheManager()->GetCacheFile(TekKvTDVModels::CacheName(), false)->FileNameFull());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), CacheFileBytes(19, {{QStringLiteral("M1"), cells}, {QStringLiteral("Empty"), {}}}));
}

TEST_F(TDVModelsTest, BrokenCacheFilesAreRefused)
{
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        const char *Message;
    };
    // An intact file whose last four bytes are the section count. Only that count is replaced, so
    // the refusal can have no other cause.
    QByteArray hugeModels = CacheFileBytes(19, {});
    hugeModels.chop(4);
    // Little-endian 0x7FFFFFFF, or 2147483647, the largest signed 32-bit count; it is the number
    // the message has to quote.
    hugeModels.append(QByteArray::fromHex("ffffff7f"));
    QByteArray hugeCells = CacheFileBytes(19, {{QStringLiteral("M"), {}}});
    hugeCells.chop(4);
    hugeCells.append(QByteArray::fromHex("00e1f505")); // 100,000,000 cells
    QByteArray badMagic = CacheFileBytes(19, {});
    badMagic[0] = 'X';
    const Case cases[] = {
        {"more sections than the file holds", hugeModels, "claims 2147483647 sections"},
        {"more cells than the file holds", hugeCells, "claims 100000000 cells"},
        {"another magic", badMagic, "Not a valid Kalvora3D cache file:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TekKvCacheFile *f = o.CacheManager()->GetCacheFile(TekKvTDVModels::CacheName(), true);
        {
            QFile out(f->FileNameFull());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.Bytes);
        }
        o.CacheManager()->SetVersionRead(1);
        try {
            o.LoadCache();
            // Reached only when LoadCache returns without throwing; otherwise a file that was
            // wrongly accepted would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ECacheFileException &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.Message().toStdString();
        }
    }
}

TEST_F(TDVModelsTest, ProjectKeysRoundTripAndOlderLayoutsAreRead)
{
    o.SetDatasetName(QStringLiteral("Sections"));
    o.MinRho = 1.5;
    o.MaxRho = 950;
    o.MaxDist = 1234;
    o.FitToSurface = true;
    o.FitToSurfaceName = QStringLiteral("Terrain");
    o.Geometry = TekKvTDVGeometry::tgmMeshCells;
    o.SmoothFactor = 2.5;
    o.ProPercentFill = 80;
    o.ProOpacity = 0.25;
    o.ShowAsBitmap = true;
    o.ShowAsRectangle = false;
    o.MaxCount = 6;
    o.SearchRadiusX = 3;
    o.SearchRadiusY = 4;
    o.FixedCellWidth = 12;
    o.FixedCellHeigth = 2;
    o.ColorScale()->FitToMinMax(1, 100);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    o.SaveXML(doc, node);
    // The round trip below would not notice a key renamed in both SaveXML and LoadXML, yet
    // projects already stored would lose that value. Checking the names themselves catches it.
    for (const char *key :
         {"ColorsScale", "Material", "MinRho", "MaxRho", "MaxDist", "FitToSurfaceName", "FitToSurface", "DatasetName",
          "Geometry", "SmoothFactor", "ProPercentFill", "ProOpacity", "ShowAsBitmap", "ShowAsRectangle", "MaxCount",
          "SearchRadiusX", "SearchRadiusY", "FixedCellWidth", "FixedCellHeigth"})
        EXPECT_FALSE(node.firstChildElement(QLatin1String(key)).isNull()) << key;

    TekKvTDVModels r;
    r.CacheManager()->SetCacheFolder(dir.path());
    r.LoadXML(doc, node);
    EXPECT_EQ(r.DatasetName(), "Sections");
    EXPECT_EQ(r.MinRho, 1.5);
    EXPECT_EQ(r.MaxRho, 950);
    EXPECT_EQ(r.MaxDist, 1234);
    EXPECT_TRUE(r.FitToSurface);
    EXPECT_EQ(r.FitToSurfaceName, "Terrain");
    EXPECT_EQ(r.Geometry, TekKvTDVGeometry::tgmMeshCells);
    EXPECT_EQ(r.SmoothFactor, 2.5);
    EXPECT_EQ(r.ProPercentFill, 80);
    EXPECT_EQ(r.ProOpacity, 0.25);
    EXPECT_TRUE(r.ShowAsBitmap);
    EXPECT_FALSE(r.ShowAsRectangle);
    EXPECT_EQ(r.MaxCount, 6);
    EXPECT_EQ(r.SearchRadiusX, 3);
    EXPECT_EQ(r.SearchRadiusY, 4);
    EXPECT_EQ(r.FixedCellWidth, 12);
    EXPECT_EQ(r.FixedCellHeigth, 2);
    // Compares the two scales by what they yield at one value inside the fitted range of 1 to 100.
    EXPECT_EQ(r.ColorScale()->GetColor(50), o.ColorScale()->GetColor(50));

    // A stored 0 draws smooth; the older layout's sections are read and,
    // without a recorded cache, written to one.
    node.firstChildElement(QStringLiteral("Geometry")).firstChild().setNodeValue(QStringLiteral("0"));
    // OrigElev holds what is now MidtCellElevation. The second cell leaves out most elements, to
    // show that missing ones read as 0 and do not take over the values of the cell before.
    const QString old = QStringLiteral(
        "<Models><Model><IDStr>17</IDStr><Cells>"
        "<Cell><Easting>512000.5</Easting><Northing>6200000.5</Northing><Elevation>-7.5</Elevation><Rho>42.5</Rho>"
        "<OrigElev>22</OrigElev><OrigDepth>7.5</OrigDepth><Distance>125</Distance><CellWidth>25</CellWidth>"
        "<CellHeight>5</CellHeight><CellAngle>180</CellAngle><CellID>A</CellID></Cell>"
        "<Cell><Rho>43.5</Rho><CellID>B</CellID></Cell>"
        "</Cells></Model></Models>");
    QDomDocument oldDoc;
    ASSERT_TRUE(oldDoc.setContent(old));
    // A node belongs to the document that created it, so the parsed tree is copied in, with all
    // its children, before it is attached.
    node.appendChild(doc.importNode(oldDoc.documentElement(), true));
    TekKvTDVModels x;
    x.CacheManager()->SetCacheFolder(dir.path());
    x.LoadXML(doc, node);
    EXPECT_EQ(x.Geometry, TekKvTDVGeometry::tgmMeshTriangles);
    ASSERT_EQ(x.ModelCount(), 1);
    EXPECT_EQ(x.Models(0)->IDStr, "17");
    ASSERT_EQ(x.Models(0)->CellCount(), 2);
    const TekKvTDVCell &a = x.Models(0)->Cell(0);
    EXPECT_EQ(a.Easting, 512000.5);
    EXPECT_EQ(a.Elevation, -7.5);
    EXPECT_EQ(a.Rho, 42.5f);
    EXPECT_EQ(a.MidtCellElevation, 22.0f);
    EXPECT_EQ(a.Distance, 125.0f);
    EXPECT_EQ(a.CellAngle, 180.0f);
    EXPECT_EQ(a.CellID, "A");
    EXPECT_EQ(x.Models(0)->Cell(1).CellID, "B");
    EXPECT_EQ(x.Models(0)->Cell(1).CellWidth, 0.0f);
    // States that no cache is recorded. LoadCache then keeps the sections read from the project
    // and writes them to the cache file in the current layout.
    x.CacheManager()->SetVersionRead(0);
    x.LoadCache();
    QFile in(x.CacheManager()->GetCacheFile(TekKvTDVModels::CacheName(), false)->FileNameFull());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The expected bytes are built from the loaded cells themselves, so this proves only the
    // writing; the checks above tie those cells to the project text.
    EXPECT_EQ(in.readAll(), CacheFileBytes(19, {{QStringLiteral("17"), x.Models(0)->Cells}}));
}
