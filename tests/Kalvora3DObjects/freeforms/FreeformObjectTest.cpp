// Freeform objects: imported meshes keep their sound triangles and tell what
// they left out; the real STL files come in with the triangles and bounds
// admesh reads, and go out as STL that admesh reads the same; the project XML
// and the mesh-list cache keep the object; a damaged cache is refused
// without allocating what it claims.
#include "FreeformFixture.h"

#include "TestUtils.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvFreeform.h"
#include "kvFreeformLayer.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "kvMeshObject.h"
#include "kvObjectIO.h"
#include "qmXMLUtils.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

namespace {

using freeformfixture::TFreeformTest;

class FreeformObjects : public TFreeformTest
{
};

struct TFreeformAdmesh
{
    // Stays -1 when admesh's output has no facet count, for instance because it refused the file;
    // the ASSERT_GT on Facets then stops the test.
    int Facets = -1;
    std::array<double, 6> Bounds{}; // min x, max x, min y, max y, min z, max z
};

// What admesh reports of an STL file.
TFreeformAdmesh FreeformRunAdmesh(const QString &AFile)
{
    TFreeformAdmesh r;
    QString out;
    kvtest::runProgram(QStringLiteral("admesh"), {AFile}, &out);
    const QRegularExpressionMatch f = QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*(\\d+)")).match(out);
    if (f.hasMatch())
        r.Facets = f.captured(1).toInt();
    int k = 0;
    for (const char *axis : {"X", "Y", "Z"}) {
        // Both places marked %1 take the axis letter, so one match yields the minimum and the
        // maximum of that axis.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Min %1 =\\s*(\\S+), Max %1 =\\s*(\\S+)").arg(QLatin1String(axis)))
                .match(out);
        if (m.hasMatch()) {
            r.Bounds[std::size_t(k)] = m.captured(1).toDouble();
            r.Bounds[std::size_t(k + 1)] = m.captured(2).toDouble();
        }
        // Steps on even without a match, so each axis keeps its own pair of slots: X in 0 and 1, Y
        // in 2 and 3, Z in 4 and 5.
        k += 2;
    }
    return r;
}

// Gives the bounds in the same order as TFreeformAdmesh, so the two can be compared slot by slot.
// The start values are inverted, so the first vertex replaces them; an empty list returns them
// unchanged.
std::array<double, 6> FreeformBounds(const std::vector<float> &AVertices)
{
    std::array<double, 6> b{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
    for (std::size_t v = 0; v + 2 < AVertices.size(); v += 3)
        for (std::size_t c = 0; c < 3; ++c) {
            b[c * 2] = std::min(b[c * 2], double(AVertices[v + c]));
            b[c * 2 + 1] = std::max(b[c * 2 + 1], double(AVertices[v + c]));
        }
    return b;
}

QString FreeformReal(const char *AName)
{
    return QDir(kvtest::sharedTestDataDir()).filePath(QStringLiteral("real/") + QLatin1String(AName));
}

// ---------------------------------------------------------------- imported meshes

TEST_F(FreeformObjects, FaultyTrianglesAreLeftOutAndReported)
{
    // Each row of nine floats is one triangle, and each faulty row has a single kind of fault, so
    // a check that goes missing shows as a wrong count.
    auto *o = Add<TekKvFreeform>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> v = {
        0,   0, 0, 1, 0,   0, 0, 1, 0, // sound
        0,   0, 0, 0, 0,   0, 0, 1, 0, // two equal corners
        nan, 0, 0, 1, 0,   0, 0, 1, 0, // not a number
        0,   0, 0, 1, inf, 0, 0, 1, 0, // infinite
        5,   5, 5, 6, 5,   5, 5, 6, 7, // sound
    };
    // The last argument counts triangles, not vertices or floats: 5 here for 45 floats. Normals
    // are optional and may be null.
    o->SetImportedMesh(v.data(), nullptr, 5);
    EXPECT_EQ(o->TriangleCount(), 2);
    EXPECT_EQ(o->DroppedTriangles(), 3);
    // The faults are summed up in one message, not one message per triangle.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("3 of 5 triangles"))) << Messages[0].toStdString();
    std::vector<float> back;
    o->MeshTriangles(back);
    // The sound triangles keep their order and exact coordinates; the first and the last row
    // remain.
    EXPECT_EQ(back, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 7}));
    // A sound mesh says nothing.
    Messages.clear();
    // Imports just the first, sound triangle. The count of dropped triangles belongs to the latest
    // import, so it falls from 3 to 0.
    o->SetImportedMesh(v.data(), nullptr, 1);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(o->DroppedTriangles(), 0);
}

TEST_F(FreeformObjects, RealStlFilesComeInAndGoOutAsAdmeshReadsThem)
{
    if (!kvtest::haveProgram(QStringLiteral("admesh")))
        GTEST_SKIP() << "admesh is not installed";
    const struct
    {
        const char *File;
        const char *AdmeshFile; // the file admesh reads for the figures
    } cases[] = {
        {"stl/Cube_binary.stl", "stl/Cube_binary.stl"},
        {"stl/HalfDonut_ascii.stl", "stl/HalfDonut_ascii.stl"},
        {"stl/Star_ascii.stl", "stl/Star_ascii.stl"},
        // One byte past the last triangle: admesh refuses the file, we read
        // its triangles, which are those of the text form.
        {"stl/HalfDonut_binary.stl", "stl/HalfDonut_ascii.stl"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        // The expected figures come from admesh and not from constants, so the importer is
        // measured against an independent reader.
        const TFreeformAdmesh expected = FreeformRunAdmesh(FreeformReal(c.AdmeshFile));
        ASSERT_GT(expected.Facets, 0);
        QFile in(FreeformReal(c.File));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const TKvTriangleMesh mesh = KvObjectIO::ImportSTL(in);
        auto *o = Add<TekKvFreeform>();
        // The normals of the file are handed over this time, unlike in the test above.
        o->SetImportedMesh(mesh.Vertices.data(), mesh.Normals.data(), qsizetype(mesh.TriangleCount()));
        EXPECT_EQ(o->TriangleCount(), expected.Facets);
        std::vector<float> tris;
        o->MeshTriangles(tris);
        const std::array<double, 6> b = FreeformBounds(tris);
        // The tolerance is for admesh's bounds being printed as decimal text while the mesh holds
        // floats.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(b[k], expected.Bounds[k], 1e-5) << k;

        const QString out = FTempRoot.filePath(QStringLiteral("back.stl"));
        // Writes the triangles taken back from the object, not the imported mesh, so admesh judges
        // the whole way through import, object and export. Each case overwrites the same file.
        KvObjectIO::WriteFileSafely(out, [&](QIODevice &dev) { KvObjectIO::ExportTrianglesToSTL(tris, dev); });
        const TFreeformAdmesh back = FreeformRunAdmesh(out);
        EXPECT_EQ(back.Facets, expected.Facets);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(back.Bounds[k], expected.Bounds[k], 1e-5) << k;
    }
}

// ---------------------------------------------------------------- project and cache

TEST_F(FreeformObjects, ProjectXmlKeepsTheObjectAndOlderProjectsTheirMaterialColour)
{
    auto *o = Add<TekKvFreeformFile>();
    o->SetDatasetName(QStringLiteral("mesh.obj"));
    o->OrigElevation = 12.5;
    o->SetColor(kv::rgbColor(10, 200, 30));
    o->SetAlpha(0.25);
    o->GLFreeform()->SetScale(2, 3, 4);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    o->SaveXML(doc, node);
    // The XML's ScaleY holds the third scale component, so it reads 4 and not 3. Loading has to
    // swap the axes back, which the check for y being 3 below relies on.
    EXPECT_EQ(XMLReadString(node, QStringLiteral("ScaleY"), QString()), QStringLiteral("4.000"));

    auto *back = Add<TekKvFreeformFile>();
    back->LoadXML(doc, node);
    EXPECT_EQ(back->DatasetName(), QStringLiteral("mesh.obj"));
    EXPECT_DOUBLE_EQ(back->OrigElevation, 12.5);
    EXPECT_EQ(back->Color(), kv::rgbColor(10, 200, 30));
    EXPECT_DOUBLE_EQ(back->Alpha(), 0.25);
    EXPECT_EQ(back->GLFreeform()->Scale().x(), 2);
    EXPECT_EQ(back->GLFreeform()->Scale().y(), 3);

    // Without "OrigElevation" the object stands at 1.
    node.removeChild(node.firstChildElement(QStringLiteral("OrigElevation")));
    auto *old = Add<TekKvFreeformFile>();
    old->LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(old->OrigElevation, 1);

    // A container before version 10 takes colour and opacity from the material.
    o->GLFreeform()->Material().FrontProperties().SetDiffuse(kv::rgbColor(255, 0, 0));
    o->GLFreeform()->Material().FrontProperties().SetDiffuseAlpha(0.5f);
    QDomDocument doc9;
    QDomElement node9 = doc9.createElement(QStringLiteral("Object"));
    doc9.appendChild(node9);
    o->SaveXML(doc9, node9);
    // Changed after saving, since it governs how a container is read. SetUp sets it back to the
    // current version before the next test.
    KalvoraFilerEditor()->SetKvMODVersionRead(9);
    auto *v9 = Add<TekKvFreeformFile>();
    v9->LoadXML(doc9, node9);
    // The object's own colour is still (10, 200, 30) with opacity 0.25, so red and 0.5 can come
    // from nothing but the material.
    EXPECT_EQ(v9->Color(), kv::rgbColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(v9->Alpha(), 0.5);
}

TEST_F(FreeformObjects, MeshListCacheComesBackAndADamagedOneIsRefused)
{
    TGLFreeForm ff;
    auto mesh = std::make_unique<TekMeshObject>();
    mesh->Name = QStringLiteral("Polyline");
    mesh->AddTriangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    // One colour for each of the three vertices of the single triangle.
    mesh->Colors.assign(3, osg::Vec4f(1, 0.5f, 0, 1));
    mesh->BuildTriangleNormals();
    ff.AddMeshObject(std::move(mesh));
    // A mesh with a name but no vertices must survive the round trip as well, and keep its place
    // after the first one.
    ff.AddMeshObject(QStringLiteral("empty"));
    QByteArray bytes;
    {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        KvSaveMeshList(ff, b);
    }
    TGLFreeForm back;
    {
        QBuffer b(&bytes);
        b.open(QIODevice::ReadOnly);
        KvLoadMeshList(back, b);
    }
    // Fatal, because the checks below index both meshes.
    ASSERT_EQ(back.MeshObjectCount(), 2);
    EXPECT_EQ(back.MeshObjects(0)->Name, QStringLiteral("Polyline"));
    EXPECT_EQ(back.MeshObjects(0)->Vertices, ff.MeshObjects(0)->Vertices);
    EXPECT_EQ(back.MeshObjects(0)->Colors, ff.MeshObjects(0)->Colors);
    EXPECT_EQ(back.MeshObjects(0)->Indices, ff.MeshObjects(0)->Indices);
    EXPECT_EQ(back.MeshObjects(1)->Name, QStringLiteral("empty"));

    // Cut short, or a count far beyond the bytes left: refused, the list kept.
    QByteArray huge = bytes;
    // 2^60 elements: allocating on the strength of this number would fail or exhaust memory, so
    // the loader has to compare it with the bytes left first.
    const std::uint64_t claim = std::uint64_t(1) << 60;
    // The first array after the magic and the mesh count is the name's.
    std::memcpy(huge.data() + 12, &claim, sizeof claim);
    // Three kinds of damage: the last five bytes missing, the name's length overwritten, and bytes
    // that are no mesh list from the start.
    for (const QByteArray &bad : {bytes.left(bytes.size() - 5), huge, QByteArray("not a mesh list")}) {
        QBuffer b(const_cast<QByteArray *>(&bad));
        b.open(QIODevice::ReadOnly);
        EXPECT_THROW(KvLoadMeshList(back, b), EKvMeshError);
        // The list still holds the two meshes of the good load, so a load must read everything
        // before it replaces anything.
        EXPECT_EQ(back.MeshObjectCount(), 2);
    }
}

TEST_F(FreeformObjects, ImportedMeshIsKeptInTheObjectsCache)
{
    auto *o = Add<TekKvFreeform>();
    const std::vector<float> v = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    o->SetImportedMesh(v.data(), nullptr, 1);
    // No save is called in this test: importing the mesh is what writes the cache file.
    TekKvCacheFile *f = o->CacheManager()->GetCacheFile(TekKvFreeform::CacheFileName(), false);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QFile::exists(f->FileNameFull()));
    // Emptied first, so the triangle counted at the end can have come only from the cache file.
    o->GLFreeform()->ClearMeshObjects();
    o->CacheManager()->SetVersionRead(1);
    o->LoadCache();
    EXPECT_EQ(o->TriangleCount(), 1);
}

// ---------------------------------------------------------------- solid layers

TEST_F(FreeformObjects, SolidLayerXmlKeepsItsSurfacesPartsAndOlderKeys)
{
    auto *l = Add<TekKvFreeformLayer>();
    l->SetTopSurfaceName(QStringLiteral("Top"));
    l->SetBotSurfaceName(QStringLiteral("Base"));
    l->InifiniteBottom = -12.5;
    // Differs on purpose from the four sides used when no part is stored: three sides are missing
    // and a blank part is added. Falling back to the default would therefore show in the
    // comparison.
    l->LayerParts = {TekLayerPart::lpNorth, TekLayerPart::lpBlankTop};
    l->ProOpacity = 0.4;
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    l->SaveXML(doc, node);
    auto *back = Add<TekKvFreeformLayer>();
    back->LoadXML(doc, node);
    EXPECT_EQ(back->TopSurfaceName(), QStringLiteral("Top"));
    EXPECT_EQ(back->BotSurfaceName(), QStringLiteral("Base"));
    EXPECT_DOUBLE_EQ(back->InifiniteBottom, -12.5);
    EXPECT_EQ(back->LayerParts, l->LayerParts);
    EXPECT_DOUBLE_EQ(back->ProOpacity, 0.4);

    // Older projects: no part keys give the four sides; "ProInifiniteBottom" wins.
    for (const char *key : {"lpEast", "lpWest", "lpNorth", "lpSouth", "lpBlankTop", "lpBlankBottom"})
        node.removeChild(node.firstChildElement(QLatin1String(key)));
    // The node still has the value -12.5 saved above, so both forms of the setting are present and
    // -99 must win.
    XMLWriteFloat(node, QStringLiteral("ProInifiniteBottom"), -99);
    auto *old = Add<TekKvFreeformLayer>();
    old->LoadXML(doc, node);
    EXPECT_EQ(old->LayerParts, (TekLayerParts{TekLayerPart::lpEast, TekLayerPart::lpWest, TekLayerPart::lpNorth,
                                              TekLayerPart::lpSouth}));
    EXPECT_DOUBLE_EQ(old->InifiniteBottom, -99);
}

TEST_F(FreeformObjects, ThicknessGridKeepsZeroAndNeedsAnOverlap)
{
    // Makes a flat surface of 11 by 11 nodes over 100 by 100 units, a spacing of 10, starting at
    // AMinX. The layer finds its surfaces by the name given here.
    auto surface = [&](const QString &AName, double AMinX, double AValue) {
        auto g = std::make_unique<TGrid>();
        g->InitGrid(AMinX, 0, AMinX + 100, 100, 11, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i)
                g->SetValue(i, j, AValue);
        auto *s = Add<TekKvSurface>();
        s->SetSilentDisplayName(AName);
        s->SetGrid(std::move(g));
        return s;
    };
    // A spans x from 0 to 100 and B from 40 to 140 at the same height, while Far begins at 1000
    // and shares no ground with A.
    surface(QStringLiteral("A"), 0, 50);
    surface(QStringLiteral("B"), 40, 50);
    surface(QStringLiteral("Far"), 1000, 10);
    TekKvSurface *holed = surface(QStringLiteral("Holed"), 0, 20);
    holed->Grid()->SetValue(5, 5, holed->Grid()->BlankValue());
    auto *l = Add<TekKvFreeformLayer>();
    l->SetTopSurfaceName(QStringLiteral("A"));
    l->SetBotSurfaceName(QStringLiteral("B"));
    // The caller owns the grid that GetDiffGrid returns, hence the unique_ptr around each call.
    std::unique_ptr<TGrid> equal(l->GetDiffGrid());
    ASSERT_NE(equal, nullptr);
    // The overlap 40..100, and equal surfaces are 0 thick, not blank.
    EXPECT_DOUBLE_EQ(equal->MinX(), 40);
    EXPECT_DOUBLE_EQ(equal->MaxX(), 100);
    for (int j = 0; j < equal->NumNodesY(); ++j)
        for (int i = 0; i < equal->NumNodesX(); ++i)
            ASSERT_EQ(equal->GetValue(i, j), 0.0) << i << "," << j;
    l->SetBotSurfaceName(QStringLiteral("Holed"));
    std::unique_ptr<TGrid> holedDiff(l->GetDiffGrid());
    ASSERT_NE(holedDiff, nullptr);
    // A and Holed cover the same area, so node (5, 5) is the same place in the difference. A blank
    // in one surface makes the thickness blank there, while the neighbour gets 50 - 20 = 30.
    EXPECT_TRUE(holedDiff->NodeIsBlank(5, 5));
    EXPECT_EQ(holedDiff->GetValue(4, 5), 30.0);
    l->SetBotSurfaceName(QStringLiteral("Far"));
    // No overlap gives null and not an empty grid; a missing base surface does the same below.
    EXPECT_EQ(std::unique_ptr<TGrid>(l->GetDiffGrid()), nullptr);
    l->SetBotSurfaceName(QString());
    EXPECT_EQ(std::unique_ptr<TGrid>(l->GetDiffGrid()), nullptr);
}

TEST_F(FreeformObjects, SolidLayerAttributeSymbolsStatusTextAndADeletedAttributeSurface)
{
    // AValue gets the column and row of a node. The grid starts at the false origin, so node (i,
    // j) lies 10 * i east and 10 * j north of it.
    auto surface = [&](const QString &AName, std::function<double(int, int)> AValue) {
        auto g = std::make_unique<TGrid>();
        g->InitGrid(FalseE, FalseN, FalseE + 100, FalseN + 100, 11, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i)
                g->SetValue(i, j, AValue(i, j));
        auto *s = Add<TekKvSurface>();
        s->SetSilentDisplayName(AName);
        s->SetGrid(std::move(g));
        return s;
    };
    surface(QStringLiteral("Top"), [](int, int) { return 50; });
    surface(QStringLiteral("Base"), [](int, int) { return 10; });
    // Classes 1 and 2 in the west and east halves; one blank node.
    TekKvSurface *classes = surface(QStringLiteral("Classes"), [](int i, int) { return i < 5 ? 1.2 : 1.8; });
    // Node (8, 8) lies 80 east and 80 north of the false origin, the point the blank case below
    // asks for.
    classes->Grid()->SetValue(8, 8, classes->Grid()->BlankValue());
    auto *l = Add<TekKvFreeformLayer>();
    l->SetTopSurfaceName(QStringLiteral("Top"));
    l->SetBotSurfaceName(QStringLiteral("Base"));
    // The low byte is red, so this is pure red, and the symbol's 0x00FF00 below is pure green; the
    // wall checks at the end look for these two.
    l->SetColor(0x0000FF);
    l->AddAttributeSurfaceName(QStringLiteral("Classes"));
    l->AddAttributeSurfaceName(QStringLiteral("classes")); // case is ignored
    EXPECT_EQ(l->AttributeSurfaceNames().size(), 1);
    // A name that is not in the list cannot become the active one; the setting stays empty.
    l->SetAttributeSurfaceName(QStringLiteral("Unlisted"));
    EXPECT_TRUE(l->AttributeSurfaceName().isEmpty());
    l->SetAttributeSurfaceName(QStringLiteral("Classes"));
    l->AttributeMode = TekKvSurfaceAttributeMode::samSymbols;
    // The symbol belongs to class 2. There is none for class 1, which leaves the western half
    // without a text.
    l->AttributeSymbols()->AddNew(2, QStringLiteral("sa"), QStringLiteral("Sand"), 0x00FF00);

    struct Case
    {
        const char *Name;
        TekKvFreeformColorMode Mode;
        double E, N;
        const char *Text;
    };
    // At 80 east the value is 1.8, rounded to 2, and the text is a space, the code in capitals, an
    // underscore and the name. At 10 east 1.2 rounds to 1, which has no symbol. The last case
    // repeats the first point, so the colour mode alone silences it.
    const Case cases[] = {
        {"a symbol of the rounded value", TekKvFreeformColorMode::fcmAttribute, 80, 20, " SA_Sand"},
        {"a value without a symbol", TekKvFreeformColorMode::fcmAttribute, 10, 20, ""},
        {"a blank node", TekKvFreeformColorMode::fcmAttribute, 80, 80, ""},
        {"outside the grid", TekKvFreeformColorMode::fcmAttribute, 500, 20, ""},
        {"the single colour", TekKvFreeformColorMode::fcmColor, 80, 20, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        l->ColorMode = c.Mode;
        // Takes world coordinates, so the false origin is added to the offsets in the table.
        EXPECT_EQ(l->GLFreeform()->GetMouseStatusText(FalseE + c.E, FalseN + c.N), QString::fromLatin1(c.Text));
    }

    // The walls take the symbol colours; the active attribute surface going
    // away makes them the single colour again.
    l->ColorMode = TekKvFreeformColorMode::fcmAttribute;
    l->UpdateMeshObjects();
    // Collects the different vertex colours of the first mesh, without their opacity. The mesh is
    // fetched anew on each call, because a rebuild may replace it.
    auto colours = [&] {
        std::set<std::array<float, 3>> set;
        const auto *m = dynamic_cast<TekMeshObject *>(l->GLFreeform()->MeshObjects(0));
        for (const osg::Vec4f &c : m->Colors)
            set.insert({c.r(), c.g(), c.b()});
        return set;
    };
    // Asks for green among the colours and not for green alone, since parts of the walls have a
    // class without a symbol.
    EXPECT_TRUE(colours().count({0, 1, 0}));
    // Called directly, while the surface still exists. UpdateMeshObjects is not called afterwards,
    // so the layer has to recolour its mesh itself as well as drop the name from the list and from
    // the active setting.
    l->ObjectDeleting(classes);
    EXPECT_TRUE(l->AttributeSurfaceNames().isEmpty());
    EXPECT_TRUE(l->AttributeSurfaceName().isEmpty());
    EXPECT_EQ(colours(), (std::set<std::array<float, 3>>{{1, 0, 0}}));
}

} // namespace
