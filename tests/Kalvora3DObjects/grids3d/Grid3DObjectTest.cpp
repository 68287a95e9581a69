// The 3D grid object itself: its project keys and older layouts, names it
// follows, the symbol-range check, the object made from a GRD3 file, the
// project round trip from its cache, and node editing with its backup.
#include "Grid3DTestGrids.h"
#include "kvDatasetGrid3D.h"
#include "kvFilerEditor.h"
#include "kvSurface.h"
#include "kvXYZPointsRender.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

using namespace grid3dtest;

namespace {

// The returned element is a handle to a node of ADoc and not a copy, which is why the caller
// supplies the document. ADoc has to be empty, since an XML document takes only one root element.
QDomElement SavedNode(TekKvGrid3D &AGrid, QDomDocument &ADoc)
{
    QDomElement node = ADoc.createElement(QStringLiteral("Object"));
    ADoc.appendChild(node);
    AGrid.SaveXML(ADoc, node);
    return node;
}

// A missing child gives a null element, whose text is empty. A missing key therefore fails against
// the non-empty texts expected below, but can't be told from a key that is present and empty.
QString Key(const QDomElement &ANode, const QString &AName)
{
    return ANode.firstChildElement(AName).text();
}

// A GRD3 binary file of the grid in the project's folder.
QString WriteGrd3(TProject &AProject, TGrid &AGrid, const QString &AName)
{
    const QString file = AProject.Dir.filePath(AName);
    AGrid.SaveGRD3Binary(file);
    return file;
}

} // namespace

TEST(Grid3DObject, NewObjectAndItsProjectKeys)
{
    scenetest::SceneFixture fx;
    TekKvGrid3D g;
    EXPECT_EQ(g.DisplayName(), QStringLiteral("New 3D Grid"));
    EXPECT_EQ(g.OwnObjectType(), TekKvObjectType::otGrid3D);
    EXPECT_EQ(g.ImageIndex(), 27);
    EXPECT_TRUE(g.EnabledSupported());
    ASSERT_NE(g.Grid(), nullptr);
    // A new object already owns a grid without nodes, so callers test Empty() and not for null.
    EXPECT_TRUE(g.Grid()->Empty());
    g.UpdateAll(true); // an empty grid draws nothing and raises nothing
    EXPECT_EQ(g.GLNodePoints()->Count(), 0);
    QDomDocument doc;
    const QDomElement n = SavedNode(g, doc);
    struct Case
    {
        const char *Key, *Text;
    };
    // The texts are compared literally because they are the file format: enumerations as numbers,
    // booleans in lower case, and colours as signed decimal numbers that may be negative.
    for (const Case &c : {Case{"NodeCubesGeometry", "1"}, Case{"NodeCubesVisibility", "2"},
                          Case{"NodeCubesVisible", "false"}, Case{"IsoNormals", "true"}, Case{"ColorModeSlices", "1"},
                          Case{"ColorNodes", "16777215"}, Case{"ColorSlices", "-16777201"}, Case{"EditLastSymbol", "0"},
                          Case{"FLimitsValuesActive", "false"}, Case{"FLimitsRegionActive", "false"}})
        EXPECT_EQ(Key(n, QLatin1String(c.Key)), QLatin1String(c.Text)) << c.Key;
    // Read as numbers, so that 5000 and 5000.0 would both do. The default of 0 makes a missing key
    // fail.
    EXPECT_DOUBLE_EQ(XMLReadFloat(n, QStringLiteral("NodeCubesVisibleDist"), 0, QLatin1Char('.')), 5000);
    EXPECT_DOUBLE_EQ(XMLReadFloat(n, QStringLiteral("NodeCubesDepth"), 0, QLatin1Char('.')), 20);
    // Colour scale, symbols and used symbols first; materials, slices, iso
    // surfaces and the edit settings after the keys.
    QStringList order;
    // Collects the direct children only; tags nested inside the slices or materials don't disturb
    // the positions checked below.
    for (QDomElement e = n.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    const int first = int(order.indexOf(QStringLiteral("ColorsScale")));
    ASSERT_GE(first, 0);
    // mid() compares neighbouring entries, so a key slipped in between these four fails as well as
    // a changed order.
    EXPECT_EQ(order.mid(first, 4), QStringList({QStringLiteral("ColorsScale"), QStringLiteral("Symbols"),
                                                QStringLiteral("SymbolsUsed"), QStringLiteral("GridDatasetName")}));
    const QStringList after{QStringLiteral("MaterialCubes"),
                            QStringLiteral("MaterialSlices"),
                            QStringLiteral("MaterialIsoSurfaces"),
                            QStringLiteral("SlicesXY"),
                            QStringLiteral("SlicesZX"),
                            QStringLiteral("SlicesZY"),
                            QStringLiteral("MultipleIsoSurfaces"),
                            QStringLiteral("EditSettings")};
    const int materials = int(order.indexOf(QStringLiteral("MaterialCubes")));
    EXPECT_GT(materials, int(order.indexOf(QStringLiteral("ProOpacity"))));
    EXPECT_EQ(order.mid(materials, after.size()), after);
    // One key still follows the edit settings, so the block above is not the end of the object.
    EXPECT_EQ(order.last(), QStringLiteral("EditLastSymbol"));
}

TEST(Grid3DObject, OlderLayoutsAndMissingKeys)
{
    scenetest::SceneFixture fx;
    QDomDocument doc;
    // The single older slice list has no direction key. Its entries are told apart by position:
    // the first goes to XY, the second to ZX, the third to ZY. The two values in
    // MultipleIsoSurfaces are there to show that they are passed over when the older IsoSurfaces
    // is present.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<Object><NodeCubesWidth>7.5</NodeCubesWidth><RegionLimitUID></RegionLimitUID>"
        "<Slices><S><SliceIndex>3</SliceIndex><Visible>True</Visible><Active>False</Active></S>"
        "<S><SliceIndex>1</SliceIndex><Active>True</Active></S><S><SliceIndex>0</SliceIndex></S></Slices>"
        "<IsoSurfaces><Iso><Value>4.5</Value><Visible>False</Visible></Iso></IsoSurfaces>"
        "<MultipleIsoSurfaces><SingleIsoSurface><Value>9</Value></SingleIsoSurface>"
        "<SingleIsoSurface><Value>10</Value></SingleIsoSurface></MultipleIsoSurfaces></Object>")));
    TekKvGrid3D g;
    // New objects have their cubes hidden, so they are shown first; otherwise the check for the
    // missing key below would pass without the load doing anything.
    g.SetNodeCubesVisible(true);
    g.LoadXML(doc, doc.documentElement());
    EXPECT_DOUBLE_EQ(g.NodeCubesWidth, 7.5);
    EXPECT_DOUBLE_EQ(g.NodeCubesHeight, 20); // missing keys keep their values
    EXPECT_FALSE(g.NodeCubesVisible());      // but a missing "NodeCubesVisible" hides
    EXPECT_TRUE(g.LimitRegionUID.isNull());  // an empty GUID text is ignored
    ASSERT_EQ(g.SlicesXY().Count(), 1);
    ASSERT_EQ(g.SlicesZX().Count(), 1);
    ASSERT_EQ(g.SlicesZY().Count(), 1);
    // The capitalized True and False of this layout have to be understood too, though saving
    // writes lower case.
    EXPECT_EQ(g.SlicesXY().GetItem(0)->SliceIndex(), 3);
    EXPECT_FALSE(g.SlicesXY().GetItem(0)->Active());
    EXPECT_TRUE(g.SlicesZX().GetItem(0)->Active());
    // Only the older single iso surface is read, and it is shown.
    ASSERT_EQ(g.IsoSurfaceCount(), 1);
    // The value 4.5 comes from the older element, not 9 or 10. Its Visible is False in the text,
    // yet the surface ends up shown.
    EXPECT_DOUBLE_EQ(g.IsoSurfaces(0)->Value(), 4.5);
    EXPECT_TRUE(g.IsoSurfaces(0)->Visible());
}

TEST(Grid3DObject, FollowsRenamedSurfacesOnly)
{
    scenetest::SceneFixture fx;
    TekKvGrid3D g;
    TekKvSurface surface;
    scenetest::TestObject other(nullptr, QStringLiteral("Top"));
    g.LimitsSurfaceLowerName = QStringLiteral("Top");
    g.LimitsSurfaceUpperName = QStringLiteral("Roof");
    // The sender is named like the stored lower surface but is no surface itself, so the name has
    // to stay. The type of the sender decides, not the matching text alone.
    g.ObjectNameChanged(&other, QStringLiteral("Top"), QStringLiteral("Other"));
    EXPECT_EQ(g.LimitsSurfaceLowerName, QStringLiteral("Top"));
    // The old name matches regardless of case, TOP against Top. The upper name, Roof, doesn't
    // match and is left alone.
    g.ObjectNameChanged(&surface, QStringLiteral("TOP"), QStringLiteral("Base"));
    EXPECT_EQ(g.LimitsSurfaceLowerName, QStringLiteral("Base"));
    EXPECT_EQ(g.LimitsSurfaceUpperName, QStringLiteral("Roof"));
}

TEST(Grid3DObject, SymbolRangeOfDiscreteGrids)
{
    scenetest::SceneFixture fx;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TekKvGrid3D g;
    g.SetGrid(MakeGrid(
        2, 2, 2, [](int, int, int) { return 1.0; }, TGridValueType::gvtWord));
    g.Symbols()->Clear();
    g.Symbols()->AddNew(1, QStringLiteral("A"), QStringLiteral("a"), clRed);
    EXPECT_TRUE(g.ValidateSymbolRange(true));
    // A 16-bit value could hold 65535, but the check allows only up to 65534, so this is the first
    // code it refuses.
    g.Symbols()->AddNew(65535, QStringLiteral("B"), QStringLiteral("b"), clBlue);
    // The argument decides only whether the user is told: with false the check fails silently,
    // with true it fails with one message.
    EXPECT_FALSE(g.ValidateSymbolRange(false));
    EXPECT_TRUE(answers.Texts.isEmpty());
    EXPECT_FALSE(g.ValidateSymbolRange(true));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("Max symbol value: 65535, max allowed value: 65534")));
    EXPECT_TRUE(answers.Texts[0].endsWith(
        QStringLiteral("Use a symbol list with minimum value >= 0 and a maximum value <= 65534")));
    // Continuous grids have no symbol range.
    TekKvGrid3D c;
    c.SetGrid(MakeGrid(2, 2, 2, [](int, int, int) { return 1.0; }));
    // The code is far beyond the 16-bit limit, so the check passes only because the grid holds
    // continuous values.
    c.Symbols()->AddNew(1000000, QStringLiteral("C"), QStringLiteral("c"), clRed);
    EXPECT_TRUE(c.ValidateSymbolRange(true));
}

TEST(Grid3DObject, ProjectRoundTripComesBackFromTheCache)
{
    TProject p;
    auto grid = Ball(30, 20, 12);
    const QString file = WriteGrd3(p, *grid, QStringLiteral("ball.grd3"));
    QString error;
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Ball"), nullptr, &error);
    ASSERT_NE(g, nullptr) << error.toStdString();
    EXPECT_EQ(g->DisplayName(), QStringLiteral("Ball"));
    ASSERT_EQ(g->Grid()->NumNodes(), 30 * 20 * 12);
    // Nothing here has switched the node cubes on, so a mesh that isn't empty shows that an object
    // made from a file starts with its cubes visible, unlike a new one. The same state is expected
    // again after the load.
    EXPECT_FALSE(g->GLNodeMesh()->Empty());
    g->LimitsValuesActive = true;
    // The numbers set here, such as 3.25 and 12.5, are exact in binary, so a difference after the
    // round trip is a real loss and not rounding.
    g->LimitsValueMin = 3.25;
    g->LimitsValueMax = 12.5;
    // The test creates neither a surface of this name nor the profile P1 below, so the names have
    // to survive as plain text without an object to refer to.
    g->LimitsSurfaceUpperName = QStringLiteral("Top");
    g->LimitsSurfaceOffset = 4;
    const QUuid region = QUuid::createUuid();
    g->LimitRegionUID = region;
    g->LimitsProfileName = QStringLiteral("P1");
    g->LimitsProfileInvert = true;
    g->NodeCubesWidth = 12.5;
    g->ColorModeIso = TekKvGrid3DColorMode::gcmSingleColor;
    g->ColorIso = 0x123456;
    g->SetNodePointsVisible(true);
    g->SlicesXY().AddNew()->SetSliceIndex(4);
    // XY and ZY get one slice each with different settings, so lists that were mixed up on loading
    // would show.
    g->SlicesZY().AddNew()->SetActive(false);
    TekGrid3DIsoSurface *iso = g->AddNewIsoSurface();
    iso->SetValue(7.5);
    iso->ValueIncrement = 0.25;
    g->EditSettings()->SetValue = 42.5;
    g->MaterialSlices().FrontProperties().SetDiffuseAlpha(0.5f);
    // The limits were assigned directly to the fields, so the display is brought up to date before
    // the nodes are counted. The count is kept as a number because the object is deleted before it
    // is compared.
    g->UpdateAll(true);
    const std::int64_t shown = g->GetLimitedNodeCount(true, true, true);

    const QString project = p.Dir.filePath(QStringLiteral("grid3d.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
    DeleteAllSceneObjects(p.Fx.Scene.get());
    // The scene has to be empty of 3D grids here, or the one object counted after the load could
    // be the old one.
    ASSERT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>().empty());
    QFile::remove(file); // the object must come back from its cache
    ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();

    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
    ASSERT_EQ(loaded.size(), 1u) << p.Answers.Texts.join(QLatin1Char('|')).toStdString();
    TekKvGrid3D *r = loaded[0];
    EXPECT_EQ(r->DisplayName(), QStringLiteral("Ball"));
    EXPECT_FALSE(r->GridDatasetName().isEmpty());
    EXPECT_TRUE(r->LimitsValuesActive);
    EXPECT_DOUBLE_EQ(r->LimitsValueMin, 3.25);
    EXPECT_DOUBLE_EQ(r->LimitsValueMax, 12.5);
    EXPECT_EQ(r->LimitsSurfaceUpperName, QStringLiteral("Top"));
    EXPECT_DOUBLE_EQ(r->LimitsSurfaceOffset, 4);
    EXPECT_EQ(r->LimitRegionUID, region);
    EXPECT_EQ(r->LimitsProfileName, QStringLiteral("P1"));
    EXPECT_TRUE(r->LimitsProfileInvert);
    EXPECT_DOUBLE_EQ(r->NodeCubesWidth, 12.5);
    EXPECT_TRUE(r->NodeCubesVisible());
    EXPECT_TRUE(r->NodePointsVisible());
    EXPECT_EQ(r->ColorModeIso, TekKvGrid3DColorMode::gcmSingleColor);
    EXPECT_EQ(r->ColorIso, 0x123456);
    EXPECT_DOUBLE_EQ(r->EditSettings()->SetValue, 42.5);
    EXPECT_FLOAT_EQ(r->MaterialSlices().FrontProperties().DiffuseAlpha(), 0.5f);
    ASSERT_EQ(r->SlicesXY().Count(), 1);
    EXPECT_EQ(r->SlicesXY().GetItem(0)->SliceIndex(), 4);
    ASSERT_EQ(r->SlicesZY().Count(), 1);
    EXPECT_FALSE(r->SlicesZY().GetItem(0)->Active());
    ASSERT_EQ(r->IsoSurfaceCount(), 1);
    EXPECT_DOUBLE_EQ(r->IsoSurfaces(0)->Value(), 7.5);
    EXPECT_DOUBLE_EQ(r->IsoSurfaces(0)->ValueIncrement, 0.25);
    // The grid, node for node, and everything drawn from it.
    ASSERT_TRUE(r->Grid()->SameGeometryAs(*grid));
    // Compares the stored single values exactly and stops at the first difference, since a damaged
    // cache could otherwise report up to 7200 nodes.
    for (std::int64_t n = 0; n < grid->NumNodes(); ++n)
        ASSERT_EQ(r->Grid()->ValuesSingle()[n], grid->ValuesSingle()[n]) << n;
    EXPECT_EQ(r->GetLimitedNodeCount(true, true, true), shown);
    // One point is drawn for each node within the limits, so the restored limits have to act on
    // the drawing too and not only on the count.
    EXPECT_EQ(r->GLNodePoints()->PointCount(), int(shown));
    EXPECT_FALSE(r->SlicesXY().GetItem(0)->Empty());
    EXPECT_FALSE(r->IsoSurfaces(0)->Empty());
}

TEST(Grid3DObject, NoToEditAnywayStartsNothing)
{
    TProject p;
    auto grid = MakeGrid(
        4, 4, 3, [](int i, int, int) { return double(1 + i % 2); }, TGridValueType::gvtByte);
    const QString file = WriteGrd3(p, *grid, QStringLiteral("units.grd3"));
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Units"));
    ASSERT_NE(g, nullptr);
    // The grid stores bytes, which end at 255, so the code 300 makes the symbol range invalid and
    // brings up the question on starting.
    g->Symbols()->AddNew(300, QStringLiteral("X"), QStringLiteral("x"), clRed);
    p.Answers.SetAnswer(TModalResult::mrNo);
    // Counted just before the start, so that messages from creating the grid don't matter. The
    // start then adds two texts, the question being the last.
    const int asked = int(p.Answers.Texts.size());
    g->StartEditing();
    ASSERT_EQ(p.Answers.Texts.size(), asked + 2);
    EXPECT_TRUE(p.Answers.Texts.last().endsWith(QStringLiteral("Edit anyway?")));
    EXPECT_FALSE(g->EditBackupOK()); // the session manager ends the session here
    EXPECT_TRUE(g->EditBackupFilename().isEmpty());
    // Stopping has to be possible even when the start was refused and there is no backup to go
    // back to.
    g->StopEditing();
    EXPECT_FALSE(g->Edited());
    p.Answers.SetAnswer(TModalResult::mrYes);
    // The symbol list is still out of range; only the answer has changed, and that is enough to
    // get a backup.
    g->StartEditing();
    EXPECT_TRUE(g->EditBackupOK());
    g->StopEditing();
}

TEST(Grid3DObject, StopWithoutSavingRestoresTheBackupAndSaveWritesTheFile)
{
    TProject p;
    auto grid = MakeGrid(10, 8, 6, [](int i, int j, int k) { return double(i + j + k); });
    const QString file = WriteGrd3(p, *grid, QStringLiteral("field.grd3"));
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Field"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->GetEditable());
    // Sets one node and no other: the box is centred on (1050, 2030, -96), which is node (5, 3,
    // 2), and its radii of 4 and 0.5 are smaller than the node spacing of 10 and 2. The settings
    // come before EditMoveTo, which collects the nodes from them, and EditApply then writes what
    // was collected.
    auto editAt = [&](double AValue) {
        TekGridEditorSettings &s = *g->EditSettings();
        s.Geometry = TekGridEditGeometry::gegBox;
        s.Algorithm = TekGridEditAlgorithm::geaSetValue;
        s.SetValue = AValue;
        s.SetBlanksOnly = false;
        s.BoxRadiusX = s.BoxRadiusY = 4;
        s.BoxRadiusZ = 0.5;
        g->EditMoveTo(1050, 2030, -96);
        EXPECT_FALSE(g->EditNodeChanges()->IsEmpty());
        EXPECT_EQ(g->GLSelectionPoints()->PointCount(), g->EditNodeChanges()->Count());
        g->EditApply();
    };
    g->StartEditing();
    ASSERT_TRUE(g->EditBackupOK());
    editAt(999);
    EXPECT_TRUE(g->Edited());
    EXPECT_EQ(g->Grid()->GetValue(5, 3, 2), 999.0);
    // The values of the grid end at 9 + 7 + 5 = 21 before the edit.
    EXPECT_DOUBLE_EQ(g->LimitsValueMax, 999.0); // the value range widens to the new values
    g->StopEditing();
    EXPECT_FALSE(g->Edited());
    // The original value is back: 5 + 3 + 2 = 10.
    EXPECT_EQ(g->Grid()->GetValue(5, 3, 2), 10.0);
    EXPECT_EQ(g->GLSelectionPoints()->PointCount(), 0);

    // A second session on the same object, so the first stop must have left it ready to start
    // again. This time SaveEdits comes before the stop, which then has nothing to undo.
    g->StartEditing();
    editAt(555);
    g->SaveEdits();
    EXPECT_FALSE(g->Edited());
    g->StopEditing();
    EXPECT_EQ(g->Grid()->GetValue(5, 3, 2), 555.0);
    // Opened afresh from disk, so it shows what was written and not what the object holds in
    // memory. Node (0, 0, 0) lies outside the box and keeps its 0.
    TGrid written(file, false, TGridValueType::gvtSingle);
    EXPECT_EQ(written.GetValue(5, 3, 2), 555.0);
    EXPECT_EQ(written.GetValue(0, 0, 0), 0.0);
    // Picking: values on continuous grids, symbols on discrete grids only.
    TqmSymbol *symbol = g->Symbols()->First();
    ASSERT_NE(symbol, nullptr);
    // The grid is continuous, so picking a symbol must leave the 555 of the last edit, while
    // picking a value replaces it.
    g->EditPickSymbol(symbol);
    EXPECT_DOUBLE_EQ(g->EditSettings()->SetValue, 555);
    g->EditPickValue(12.5);
    EXPECT_DOUBLE_EQ(g->EditSettings()->SetValue, 12.5);
}

TEST(Grid3DObject, PreviewShapeFollowsTheEditGeometry)
{
    TProject p;
    auto grid = MakeGrid(6, 5, 4, [](int i, int, int) { return double(i); });
    const QString file = WriteGrd3(p, *grid, QStringLiteral("preview.grd3"));
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Preview"));
    ASSERT_NE(g, nullptr);
    TekKalvoraSettings *s = ProjectSettings();
    ASSERT_NE(s, nullptr);
    // A scale other than 1 makes it visible which of the expected numbers take part in the
    // vertical scaling.
    s->SetVerticalScale(2);
    g->StartEditing();
    // The preview objects exist only while editing: the root is null again after the stop at the
    // end, so their pointers must not be used past it.
    ASSERT_NE(g->EditGLPreviewRoot(), nullptr);
    EXPECT_EQ(g->EditGLPreviewRoot()->Scene(), p.Fx.Scene.get());
    EXPECT_TRUE(g->EditGLPreviewSphere()->MouseMovable());
    TekGridEditorSettings &e = *g->EditSettings();
    e.CenterX = 1020;
    e.CenterY = 2010;
    e.CenterZ = -97;
    e.EllipsoidRadiusX = 30;
    e.EllipsoidRadiusY = 40;
    e.EllipsoidRadiusZ = 5;
    e.BoxRadiusX = e.BoxRadiusY = e.CylinderRadiusX = e.CylinderRadiusY = 7;
    e.BoxRadiusZ = e.CylinderRadiusZ = 3;
    struct Case
    {
        TekGridEditGeometry Geometry;
        TGLBaseSceneObject *Shape;
        double Y;
        osg::Vec3d Scale;
    };
    // The scene has y up, so elevations land in the second component, times the vertical scale:
    // -97 * 2 = -194. The ellipsoid takes its radius, 5 * 2 = 10, but box and cylinder take the
    // full height, 2 * 3 * 2 = 12. The cylinder's root sits half a unit lower, at -194.5.
    for (const Case &c : {Case{TekGridEditGeometry::gegEllipsoid, g->EditGLPreviewSphere(), -194, {30, 10, 40}},
                          Case{TekGridEditGeometry::gegBox, g->EditGLPreviewBox(), -194, {7, 12, 7}},
                          Case{TekGridEditGeometry::gegCylinder, g->EditGLPreviewCylinder(), -194.5, {7, 12, 7}}}) {
        SCOPED_TRACE(int(c.Geometry));
        e.Geometry = c.Geometry;
        // The settings are plain fields, so a changed geometry reaches the preview only through
        // this call.
        g->EditUpdatePreview();
        EXPECT_EQ(g->EditPreviewObject(), c.Shape);
        const osg::Vec3d at = g->EditGLPreviewRoot()->Position();
        EXPECT_DOUBLE_EQ(at.x(), 1020 - s->FalseEasting());
        // North points to negative z in the scene, hence the reversed subtraction compared with x.
        EXPECT_DOUBLE_EQ(at.z(), s->FalseNorthing() - 2010);
        EXPECT_DOUBLE_EQ(at.y(), c.Y);
        EXPECT_EQ(c.Shape->Scale(), c.Scale);
    }
    // A polygon geometry hides every shape and leaves the root where it was.
    const osg::Vec3d before = g->EditGLPreviewRoot()->Position();
    e.Geometry = TekGridEditGeometry::gegEllipsis;
    g->EditUpdatePreview();
    EXPECT_EQ(g->EditPreviewObject(), nullptr);
    EXPECT_EQ(g->EditGLPreviewRoot()->Position().y(), before.y());
    g->StopEditing();
    EXPECT_EQ(g->EditGLPreviewRoot(), nullptr);
}

// A project saved during an edit session writes the edited grid into its
// cache; a stop without saving still goes back to the grid as the session
// found it, in memory and in the cache, whether the save came before or after
// the edit.
TEST(Grid3DObject, ProjectSaveDuringEditingKeepsTheSessionBackup)
{
    for (const bool saveAfterEdit : {true, false}) {
        SCOPED_TRACE(saveAfterEdit ? "edit, save, stop" : "save, edit, stop");
        // A new project for each order, so that the file, cache and backup of the first round
        // can't influence the second.
        TProject p;
        auto grid = MakeGrid(10, 8, 6, [](int i, int j, int k) { return double(i + j + k); });
        const QString file = WriteGrd3(p, *grid, QStringLiteral("field.grd3"));
        TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Field"));
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->GetEditable());
        // Changes node (5, 3, 2) alone from 10 to 999, as its box is smaller than the node
        // spacing.
        auto edit = [&] {
            TekGridEditorSettings &s = *g->EditSettings();
            s.Geometry = TekGridEditGeometry::gegBox;
            s.Algorithm = TekGridEditAlgorithm::geaSetValue;
            s.SetValue = 999;
            s.SetBlanksOnly = false;
            s.BoxRadiusX = s.BoxRadiusY = 4;
            s.BoxRadiusZ = 0.5;
            g->EditMoveTo(1050, 2030, -96);
            g->EditApply();
        };
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        const QString project = p.Dir.filePath(QStringLiteral("p.kvmod"));
        g->StartEditing();
        ASSERT_TRUE(g->EditBackupOK());
        if (saveAfterEdit)
            edit();
        // Marks the cache as due before saving, which matters for the round where no edit has been
        // made yet.
        g->CacheManager()->SetMustUpdateCache(true);
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        if (!saveAfterEdit)
            edit();
        // Saving the project is not saving the edits: the flag and the backup both have to outlast
        // it, or the stop below could not go back.
        EXPECT_TRUE(g->Edited()) << "the edits are still unsaved";
        EXPECT_EQ(g->Grid()->GetValue(5, 3, 2), 999.0);
        ASSERT_TRUE(g->EditBackupOK());
        g->StopEditing();
        EXPECT_FALSE(g->Edited());
        EXPECT_EQ(g->Grid()->GetValue(5, 3, 2), 10.0);
        const QString cache = g->Grid()->CacheFileName();
        ASSERT_FALSE(cache.isEmpty());
        // Read from the cache file itself, because the value in memory could be right while the
        // file still held the 999 of the save.
        EXPECT_EQ(TGrid(cache, false, TGridValueType::gvtSingle).GetValue(5, 3, 2), 10.0);
        EXPECT_EQ(TGrid(file, false, TGridValueType::gvtSingle).GetValue(5, 3, 2), 10.0) << "the grid file untouched";
    }
}
