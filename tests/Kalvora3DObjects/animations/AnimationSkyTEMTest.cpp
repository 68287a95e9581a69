// The airborne-survey animation: its loop geometry and rings, the footprint
// radius, the flight over the surface along the path with the footprint
// painted onto the conductor surface's picture, the start rules, and the
// project XML of its parts.
#include "AnimationTestFixture.h"

#include "kvAnimationSkyTEM.h"
#include "kvCacheManager.h"
#include "kvFormatSettings.h"
#include "kvFreeform.h"
#include "kvSurface.h"
#include "kvSurfaceTerrain.h"
#include "qmGrid.h"
#include "scene/kvGLPrimitives.h"
#include "kvRecordingSceneUi.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using animtest::AnimationRig;

namespace {

// A flat surface of elevation AZ over 500000..501000 x 6200000..6201000 with
// a white picture.
TekKvSurface *SkyTEMFlatSurface(scenetest::SceneFixture &AFx, const QString &AName, double AZ)
{
    // The surface hangs under the scene root, and callers get a pointer they do not delete.
    auto *s = new TekKvSurface(AFx.RootObject);
    AFx.RootObject->AddChild(s);
    s->SetSilentDisplayName(AName);
    auto grid = std::make_unique<TGrid>();
    // 11 nodes over 1000 units put the nodes 100 apart.
    grid->InitGrid(500000.0, 6200000.0, 501000.0, 6201000.0, 11, 11, true);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            grid->SetValue(x, y, AZ);
    // The grid is handed over here and the local pointer is empty afterwards, so the values must
    // be filled in before.
    s->SetGrid(std::move(grid));
    // 200 pixels over 1000 units make one pixel 5 units wide. The white is opaque, so a pixel with
    // alpha 0 in the animation's result cannot be mistaken for the original picture.
    QImage white(200, 200, QImage::Format_ARGB32);
    white.fill(Qt::white);
    s->SetSurfaceTexture(&white);
    return s;
}

} // namespace

// Moves the loop by hand with FrameProgress, without a cadencer, so ring positions follow from the
// seconds passed in.
TEST_F(AnimationRig, SkyTEMLoopRingsFallWidenAndWrap)
{
    TekSkyTEMLoop loop;
    EXPECT_EQ(loop.WireCount(), 18);
    // Six corners, with the first one repeated to close the line.
    EXPECT_EQ(loop.Frame()->NodeCount(), 7) << "a closed hexagon";
    ASSERT_EQ(loop.Rings().size(), 8u);
    // Radius 8 at the start depth, 2 more per unit of depth (vertical scale 1).
    EXPECT_DOUBLE_EQ(loop.GetFootprintRadius(0), 8);
    // 8 + 2 * 100 = 208, and for depth 6 below 8 + 2 * 6 = 20.
    EXPECT_DOUBLE_EQ(loop.GetFootprintRadius(100), 208);
    EXPECT_DOUBLE_EQ(loop.GetFootprintRadius(6), 20);
    loop.Start();
    EXPECT_TRUE(loop.Rings()[0]->Visible());
    EXPECT_FALSE(loop.Rings()[1]->Visible());
    // One second at 30 units per second: ring 0 is 30 below the start depth.
    loop.FrameProgress(1.0);
    // The start depth is y = -34, so the ring is at -64 with radius 8 + 2 * 30 = 68.
    EXPECT_NEAR(loop.Rings()[0]->Position().y(), -34 - 30, 1e-9);
    EXPECT_NEAR(loop.Rings()[0]->MajorRadius(), 8 + 60, 1e-9);
    // The last ring starts 175 below and wraps back after another second.
    loop.FrameProgress(1.0);
    // After two seconds the ring has gone 175 + 60 = 235 down, which a wrap at 200 brings to 35
    // below the start, y = -69. The checks below only ask for a place between the two limits.
    EXPECT_TRUE(loop.Rings()[7]->Visible()) << "a ring shows once it wraps to the start depth";
    EXPECT_LT(loop.Rings()[7]->Position().y(), -34);
    EXPECT_GT(loop.Rings()[7]->Position().y(), -34 - 200);
    // Changing the count while the loop runs replaces the list of rings. Even ring 0, visible
    // until now, is hidden afterwards.
    loop.SetRingCount(5);
    EXPECT_EQ(loop.Rings().size(), 5u);
    for (TGLTorus *r : loop.Rings())
        EXPECT_FALSE(r->Visible()) << "changed rings come back hidden";
    loop.Stop();
}

// Two flat surfaces play different roles: "Ground" gives the flying height and "Clay" receives the
// paint. The test flies for one second, works out the footprint from both elevations and then
// checks single pixels of the result.
TEST_F(AnimationRig, SkyTEMFliesThePathOverTheSurfaceAndPaintsItsFootprint)
{
    // Paths read the surface's elevation as the program installs it.
    TekKvMovement::SetTerrainHeightReader([](TekKvObject *ATerrain, double ASceneX, double ASceneZ, double &AHeight) {
        // The cast gives null for a null pointer as well as for objects that are not surfaces, and
        // both are answered with false below.
        auto *surface = dynamic_cast<TekKvSurface *>(ATerrain);
        const TekKalvoraSettings *s = ProjectSettings();
        double z = 0;
        // The null test must come first. Where the surface has no elevation the reader returns
        // false and leaves AHeight untouched.
        if (!surface || !surface->ElevationAt(s->SceneXToEasting(ASceneX), s->SceneZToNorthing(ASceneZ), z))
            return false;
        // The caller works in scene coordinates, so the elevation is converted back just as x and
        // z were converted on the way in.
        AHeight = s->ElevationToSceneY(z);
        return true;
    });
    TekKvSurface *terrain = SkyTEMFlatSurface(fx, QStringLiteral("Ground"), 10);
    TekKvSurface *conductor = SkyTEMFlatSurface(fx, QStringLiteral("Clay"), -20);
    // The line runs along the middle of the surfaces and ends 100 units inside their west and east
    // edges.
    AddPath(QStringLiteral("Line"), {{500100, 6200500, 0}, {500900, 6200500, 0}});
    auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(a);
    EXPECT_EQ(a->DisplayName(), QStringLiteral("New SkyTEM Animation"));
    a->SetTerrainName(QStringLiteral("Ground"));
    a->SetKGLTerrainName(QStringLiteral("Clay"));
    a->SetAnimMovementName(QStringLiteral("Line"));
    ASSERT_TRUE(a->Start()) << answers.Texts.join(u'|').toStdString();
    EXPECT_TRUE(a->SkyTEMLoop()->Running());
    // Kept from before the first step, as the yardstick for the size of the result and for the
    // picture after Reset.
    const QImage before = conductor->CurrentTexture();
    ASSERT_FALSE(before.isNull());
    for (int i = 0; i < 10; ++i)
        StepTo(Now + 0.1);
    // The helicopter flies at 50 over the ground's 10 and east along the line.
    EXPECT_NEAR(a->GetElevation(), 60, 1e-6);
    EXPECT_NEAR(a->GetNorthing(), 6200500, 1);
    // At least 200 of the line's 800 units are flown after ten steps of 0.1 seconds.
    EXPECT_GT(a->GetEasting(), 500300);
    // Footprint: depth 60 + 0 - 34 - (-20) = 46 below the start: 46 x 2 + 8 + 25.
    EXPECT_NEAR(a->PaintedFootprintRadius(), 46 * 2 + 8 + 25, 1e-6);
    // The flown part of the line is painted, ahead of the helicopter is not.
    const QImage &painted = a->ResultBitmap();
    ASSERT_EQ(painted.size(), before.size());
    // Turns map coordinates into a pixel. Image rows count from the top while northing grows
    // upwards, hence the flip: at 200 x 200 pixels, 500200 and 6200500 give column 40 and row 99.
    auto pixelAt = [&painted](double AEasting, double ANorthing) {
        const int x = int((AEasting - 500000) / 1000 * painted.width());
        const int y = int(painted.height() - 1 - (ANorthing - 6200000) / 1000 * painted.height());
        return painted.pixelColor(x, y);
    };
    // The painted radius is 92 + 8 + 25 = 125, so this point, 100 east of the line's start, is
    // covered from the first position on.
    EXPECT_EQ(pixelAt(500200, 6200500).alpha(), 255);
    // QColor::rgb() reports an opaque value whatever the alpha is, so the alpha needs its own
    // check above.
    EXPECT_EQ(pixelAt(500200, 6200500).rgb(), QColor(Qt::white).rgb());
    // Holds only while the helicopter is more than 125 units away, that is west of 500825; a
    // longer or faster flight would paint this point too.
    EXPECT_EQ(pixelAt(500950, 6200500).alpha(), 0);
    // This point lies 400 north of the line, well beyond the radius of 125.
    EXPECT_EQ(pixelAt(500200, 6200900).alpha(), 0) << "outside the footprint";
    // QImage compares unequal when the formats differ, so the result is converted to the surface's
    // format first.
    EXPECT_EQ(conductor->CurrentTexture(), painted.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(conductor->GLTerrainRenderer()->TextureImage(), painted.convertToFormat(QImage::Format_ARGB32))
        << "the drawn texture has every painted square";
    // Reset gives the conductor its picture back.
    a->Stop();
    // Stopping alone is not what is tested here; the picture is compared after Reset.
    a->Reset();
    EXPECT_EQ(conductor->CurrentTexture(), before);
    // The ground surface is reached by its name only, so its pointer is not used otherwise.
    Q_UNUSED(terrain);
    // The reader is shared by all movements, so an empty function takes it out again and later
    // tests do not inherit it.
    TekKvMovement::SetTerrainHeightReader({});
}

// First makes Start fail for one missing name after another, then lets two complete animations
// compete.
TEST_F(AnimationRig, SkyTEMStartNeedsItsObjectsAndRunsAlone)
{
    SkyTEMFlatSurface(fx, QStringLiteral("Ground"), 0);
    AddPath(QStringLiteral("Line"), {{500100, 6200500, 0}, {500900, 6200500, 0}});
    // In each row exactly one name cannot be found. A missing conductor surface is reported with
    // the same "Terrain object" wording as a missing terrain.
    struct Case
    {
        const char *terrain, *conductor, *movement, *message;
    } cases[] = {
        {"Hills", "Ground", "Line", "Terrain object: \"Hills\" not found?"},
        {"Ground", "", "Line", "Terrain object: \"\" not found?"},
        {"Ground", "Ground", "Lane", "Movement object: \"Lane\" not found?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
        fx.RootObject->AddChild(a);
        a->SetTerrainName(QString::fromLatin1(c.terrain));
        a->SetKGLTerrainName(QString::fromLatin1(c.conductor));
        a->SetAnimMovementName(QString::fromLatin1(c.movement));
        answers.Texts.clear();
        EXPECT_FALSE(a->Start());
        // Comparing the whole list also proves that only one message came, which is why the texts
        // are cleared before Start.
        EXPECT_EQ(answers.Texts, QStringList{QString::fromLatin1(c.message)});
        // Stop, pause and resume of a never started one leave the path alone.
        a->Pause();
        a->Resume();
        a->Stop();
        // Holds in all three cases, also in the first two where the movement "Line" exists: a
        // failed Start leaves no path attached.
        EXPECT_EQ(a->AnimMovement(), nullptr);
        delete a;
    }
    // Both animations use the same existing names, so the only reason left for refusing the second
    // one is that the first is running.
    auto make = [this] {
        auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
        fx.RootObject->AddChild(a);
        a->SetTerrainName(QStringLiteral("Ground"));
        a->SetKGLTerrainName(QStringLiteral("Ground"));
        a->SetAnimMovementName(QStringLiteral("Line"));
        return a;
    };
    TekKvAnimationSkyTEM *first = make();
    TekKvAnimationSkyTEM *second = make();
    ASSERT_TRUE(first->Start());
    answers.Texts.clear();
    int started = 0;
    // The event comes once although Start returns false, so a listener cannot take it as proof
    // that the animation runs.
    second->OnAnimationStart = [&](TekKvAnimation *) { ++started; };
    EXPECT_FALSE(second->Start()) << "a second one does not start while one runs";
    EXPECT_TRUE(answers.Texts.isEmpty()) << "and says nothing";
    EXPECT_EQ(started, 1);
    // Ends the run, so that no animation is still going when the test finishes.
    first->Stop();
}

// Writes one animation to XML and reads it into a fresh one, then alters the saved node to look
// like an older file and reads it again.
TEST_F(AnimationRig, SkyTEMPartsSurviveTheProjectXml)
{
    auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(a);
    a->SetTerrainName(QStringLiteral("Ground"));
    a->SetKGLTerrainName(QStringLiteral("Clay"));
    a->SetAnimMovementName(QStringLiteral("Line"));
    // The values set here differ from those a new animation shows in the tests above, such as
    // height 50, 8 rings and ring slope 2, so a value that is not read back is noticed.
    a->SetHeight(35.5);
    a->SetExtraFootprint(12);
    a->SetUseTerrain(false);
    a->SkyTEMLoop()->SetRingCount(5);
    a->SkyTEMLoop()->SetRingSlope(1.5);
    a->Helicopter()->GLDisk()->SetOuterRadius(11);
    a->Helicopter()->GLDisk()->SetInnerRadius(1.5);
    a->Helicopter()->SetDatasetName(QStringLiteral("Heli"));
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    a->SaveXML(doc, node);
    auto *b = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(b);
    b->LoadXML(doc, node);
    EXPECT_EQ(b->TerrainName(), QStringLiteral("Ground"));
    EXPECT_EQ(b->KGLTerrainName(), QStringLiteral("Clay"));
    EXPECT_EQ(b->AnimMovementName(), QStringLiteral("Line"));
    EXPECT_DOUBLE_EQ(b->Height(), 35.5);
    EXPECT_DOUBLE_EQ(b->ExtraFootprint(), 12);
    EXPECT_FALSE(b->UseTerrain());
    EXPECT_EQ(b->SkyTEMLoop()->RingCount(), 5);
    // The count alone is not enough: reading must also rebuild the rings to match it.
    EXPECT_EQ(b->SkyTEMLoop()->Rings().size(), 5u);
    EXPECT_DOUBLE_EQ(b->SkyTEMLoop()->RingSlope(), 1.5);
    EXPECT_DOUBLE_EQ(b->Helicopter()->GLDisk()->OuterRadius(), 11);
    EXPECT_DOUBLE_EQ(b->Helicopter()->GLDisk()->InnerRadius(), 1.5) << "the inner radius is kept";
    EXPECT_EQ(b->Helicopter()->DatasetName(), QStringLiteral("Heli"));
    // An older file repeats the outer radius as the inner one: the default inner radius.
    QDomElement heli = node.firstChildElement(QStringLiteral("Helicopter"));
    // The first child of each key element is its text, so only the values change and the structure
    // stays as saved.
    for (const char *key : {"RotorOuterRadius", "RotorInnerRadius"})
        heli.firstChildElement(QString::fromLatin1(key)).firstChild().setNodeValue(QStringLiteral("12"));
    auto *c = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(c);
    c->LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(c->Helicopter()->GLDisk()->OuterRadius(), 12);
    // Equal radii, 12 and 12, make the reader fall back to the default inner radius, while the
    // outer 12 is kept. With 11 and 1.5 above, both values were taken as written.
    EXPECT_DOUBLE_EQ(c->Helicopter()->GLDisk()->InnerRadius(), 0.788);
}

// The loop frame, rotor and mesh pass their mouse events on to the animation that holds them.
TEST_F(AnimationRig, SkyTEMPartsTellTheirAnimationAboutTheMouse)
{
    auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(a);
    a->SetEasting(500123.44);
    a->SetNorthing(6200456.56);
    a->SetElevation(75);
    // The information click on the loop frame, the rotor or the mesh names the
    // animation and where it is.
    TekKvRecordingSceneUi ui;
    // The three parts have different types, so the list is spelled out with the mouse interface
    // they share.
    for (IekKvMouseObjectEvents *part : std::initializer_list<IekKvMouseObjectEvents *>{
             a->SkyTEMLoop()->Frame(), a->Helicopter()->GLDisk(), a->Helicopter()->GLHelicopter()}) {
        answers.Texts.clear();
        ui.Selected.clear();
        part->MouseShowInfo();
        part->MouseDown(Qt::LeftButton, {}, 0, 0); // selects the animation in the object manager
        // Exactly one selection, and it is the animation rather than the part that was clicked.
        EXPECT_EQ(ui.Selected, std::vector<TekKvObject *>{a});
        part->MouseDblClick();
        // Checked after all three events, so the press and the double click add no second message.
        // The numbers are rounded to one decimal: 500123.44 becomes 500123.4 and 6200456.56
        // becomes 6200456.6.
        EXPECT_EQ(answers.Texts,
                  QStringList{QStringLiteral("New SkyTEM Animation\r\rX: 500123.4\rY: 6200456.6\rZ: 75.0\r")});
    }
}

// The information click writes the position with one decimal in the user's
// number format, whichever decimal separator that is.
TEST_F(AnimationRig, SkyTEMInfoShowsThePositionInTheUsersNumberFormat)
{
    auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(a);
    a->SetEasting(500123.44);
    a->SetNorthing(6200456.56);
    a->SetElevation(75);
    const std::pair<QChar, const char *> cases[] = {
        {QLatin1Char(','), "New SkyTEM Animation\r\rX: 500123,4\rY: 6200456,6\rZ: 75,0\r"},
        {QLatin1Char('.'), "New SkyTEM Animation\r\rX: 500123.4\rY: 6200456.6\rZ: 75.0\r"},
    };
    for (const auto &[separator, expected] : cases) {
        // Lives for one turn of the loop, so each case sets its own separator.
        TScopedDecimalSeparator scoped(separator);
        answers.Texts.clear();
        a->Helicopter()->GLHelicopter()->MouseShowInfo();
        EXPECT_EQ(answers.Texts, QStringList{QString::fromLatin1(expected)});
    }
}

TEST_F(AnimationRig, SkyTEMHelicopterWithoutItsDatasetKeepsItsMeshAndIsOffline)
{
    auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(a);
    EXPECT_TRUE(a->Helicopter()->RefreshData()) << "no dataset named: nothing to read";
    a->Helicopter()->SetDatasetName(QStringLiteral("Heli"));
    // Put in by hand, so that a refresh that empties the mesh before finding its dataset would be
    // noticed.
    a->Helicopter()->GLHelicopter()->AddMeshObject(QStringLiteral("kept"));
    EXPECT_FALSE(a->Helicopter()->RefreshData()) << "no such mesh-file dataset";
    EXPECT_EQ(a->Helicopter()->GLHelicopter()->MeshObjectCount(), 1) << "the mesh stays as it was";
    // Without its dataset the animation counts as offline, and an invalid colour stands for having
    // no online colour to show.
    a->UpdateOnline();
    EXPECT_FALSE(a->GetOnline());
    EXPECT_FALSE(a->OnlineColor().isValid());
}

// Four animations share two folders: a writes and b reads in "new", while c and d meet an older
// mesh file in "old". The order is fixed, since b needs what a saved and d needs the node that was
// cut down for c.
TEST_F(AnimationRig, SkyTEMHelicopterMeshIsKeptInTheCacheAndAnOlderFreeformFileMovesIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Makes the folder and sets it as the animation's cache folder, which must happen before the
    // cache is saved or loaded.
    auto add = [this, &dir](const QString &AFolder) {
        auto *a = new TekKvAnimationSkyTEM(fx.RootObject);
        fx.RootObject->AddChild(a);
        QDir(dir.path()).mkpath(AFolder);
        a->CacheManager()->SetCacheFolder(dir.filePath(AFolder));
        return a;
    };
    TekKvAnimationSkyTEM *a = add(QStringLiteral("new"));
    TGLMeshObject *body = a->Helicopter()->GLHelicopter()->AddMeshObject(QStringLiteral("Body"));
    body->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    body->Indices = {0, 1, 2};
    // The cache is saved before the XML, whose "Cache" element then goes with the file that b
    // reads.
    a->SaveCache();
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    a->SaveXML(doc, node);
    ASSERT_TRUE(a->CacheManager()->CacheFileExists(TekKvAnimationSkyTEM::CacheFileName()));

    // The project read back: version 1, the mesh from the cache file.
    TekKvAnimationSkyTEM *b = add(QStringLiteral("new"));
    b->LoadXML(doc, node);
    EXPECT_EQ(b->CacheManager()->VersionRead(), 1);
    b->LoadCache();
    // ASSERT rather than EXPECT, because the next lines reach for mesh object 0.
    ASSERT_EQ(b->Helicopter()->GLHelicopter()->MeshObjectCount(), 1);
    EXPECT_EQ(b->Helicopter()->GLHelicopter()->MeshObjects(0)->Name, QStringLiteral("Body"));
    EXPECT_EQ(b->Helicopter()->GLHelicopter()->MeshObjects(0)->Vertices, body->Vertices);

    // An older project: no cache list, the mesh beside the object in
    // "~Freeform.glsm" as the freeforms' mesh-list writer left it.
    node.removeChild(node.firstChildElement(QStringLiteral("Cache")));
    const QString legacy = dir.filePath(QStringLiteral("old/~Freeform.glsm"));
    // Has to come before the file is opened for writing, because add() creates the folder "old".
    TekKvAnimationSkyTEM *c = add(QStringLiteral("old"));
    {
        QFile out(legacy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The end of this block closes the file, so its contents are on disk before LoadCache
        // looks for them.
        KvSaveMeshList(*a->Helicopter()->GLHelicopter(), out);
    }
    c->LoadXML(doc, node);
    // Without the cache list the version reads as 0, in contrast to 1 for b.
    EXPECT_EQ(c->CacheManager()->VersionRead(), 0);
    c->LoadCache();
    ASSERT_EQ(c->Helicopter()->GLHelicopter()->MeshObjectCount(), 1);
    EXPECT_EQ(c->Helicopter()->GLHelicopter()->MeshObjects(0)->Indices, body->Indices);
    EXPECT_FALSE(QFile::exists(legacy)) << "the older file goes";
    TekKvCacheFile *f = c->CacheManager()->GetCacheFile(TekKvAnimationSkyTEM::CacheFileName(), false);
    ASSERT_NE(f, nullptr) << "the cache is written in the new form";
    TGLFreeForm back;
    {
        QFile in(f->FileNameFull());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Reads the new cache file directly with the mesh-list reader, so its contents are checked
        // without going through an animation.
        KvLoadMeshList(back, in);
    }
    ASSERT_EQ(back.MeshObjectCount(), 1);
    EXPECT_EQ(back.MeshObjects(0)->Vertices, body->Vertices);

    // A damaged older file is neither read nor deleted.
    {
        // Loading c removed the older file, so it is created anew here, this time with contents
        // that are no mesh list.
        QFile out(legacy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a mesh list");
    }
    TekKvAnimationSkyTEM *d = add(QStringLiteral("old"));
    d->LoadXML(doc, node);
    d->LoadCache();
    // The failed load leaves the mesh empty, the older file in place and no cache file known to d,
    // although c has moved its mesh into the cache in the same folder.
    EXPECT_EQ(d->Helicopter()->GLHelicopter()->MeshObjectCount(), 0);
    EXPECT_TRUE(QFile::exists(legacy));
    EXPECT_FALSE(d->CacheManager()->CacheFileExists(TekKvAnimationSkyTEM::CacheFileName()));
}
