// A new project with every part (sky dome, two cameras, lights, groups) saved
// as a project container and loaded again gives the same scene, object by
// object: class, name, depth, order, position, camera pose and colour, light
// state, and the camera bookmarks of the project document.
#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCameraBookmarks.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLightSource.h"
#include "kvProgramClasses.h"
#include "qmUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <sstream>

namespace {

// One line per scene object in scene order, with what each kind keeps.
void dump(TGLBaseSceneObject *node, int depth, std::vector<std::string> &out)
{
    for (int i = 0; i < node->Count(); ++i) {
        // A child of another class is skipped together with its whole subtree, because the
        // recursion comes after the cast.
        auto *o = dynamic_cast<TekKvObject *>(node->Children(i));
        if (!o)
            continue;
        std::ostringstream s;
        // The default six digits would print 6210000 as 6.21e+06 and hide small shifts; ten digits
        // keep millimetres on a seven-digit northing.
        s.precision(10);
        s << depth << ' ' << o->ClassName().toStdString() << " '" << o->DisplayName().toStdString() << "' vis "
          << o->Visible();
        // The two root kinds are listed without a position.
        if (o->OwnObjectType() != TekKvObjectType::otObjectRootObject
            && o->OwnObjectType() != TekKvObjectType::otObjectRootMap)
            s << " at " << o->Easting() << ' ' << o->Northing() << ' ' << o->Elevation();
        if (auto *c = dynamic_cast<TekKvCamera *>(o))
            s << " heading " << c->CompasAngle() << " tilt " << c->VerticalAngle() << " colour " << c->Color();
        if (auto *l = dynamic_cast<TekKvLightSource *>(o))
            s << " shining " << l->Shining() << " radius " << l->Radius() << " diffuse " << l->Diffuse().r() << ','
              << l->Diffuse().g() << ',' << l->Diffuse().b();
        // Adding the line before descending puts a parent ahead of its children, so the depth and
        // the line order together describe the tree.
        out.push_back(s.str());
        dump(o, depth + 1, out);
    }
}

// The walk starts below the scene's root, which gets no line itself; its direct children have
// depth 0.
std::vector<std::string> dumpScene(TekKalvora *scene)
{
    std::vector<std::string> r;
    dump(scene->RootObjects(), 0, r);
    return r;
}

// Gives each test a scene with a registered manager and collects message boxes instead of showing
// them. Members are destroyed in reverse order, so the temporary folder whose path the global
// object receives is declared before it.
class ProjectRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        RegisterCameraBookmarksProjectSection();
        // The handler captures this fixture, so it must not stay installed after the fixture is
        // gone; TearDown puts the old one back.
        old = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
        global.SetKalvoraManager(&manager);
        scene = std::make_unique<TekKalvora>(nullptr, true);
    }
    void TearDown() override
    {
        // The scene goes while the manager is still registered, the reverse of the order in SetUp.
        scene.reset();
        global.SetKalvoraManager(nullptr);
        SetMessageDlgHandler(old);
    }

    QTemporaryDir tempRoot;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    TekKalvoraManager manager;
    std::unique_ptr<TekKalvora> scene;
    QTemporaryDir tmp;
    QStringList messages;
    TMessageDlgHandler old;
};

} // namespace

TEST_F(ProjectRoundTrip, BaseProjectWithEveryPartSurvivesSaveAndLoad)
{
    CreateBaseProject(scene.get(), true, true, true, false, true, true, TqmExtent(567000, 577000, 6210000, 6220000));
    const std::vector<std::string> before = dumpScene(scene.get());

    // The tree the Parts ask for, in child order.
    std::vector<std::string> names;
    for (const std::string &line : before)
        names.push_back(line.substr(0, line.find(" vis ")));
    // Camera 2 stands before Camera 1 in the tree; a change in the order of creation or insertion
    // shows up here.
    const std::vector<std::string> want = {
        "0 TekKvRootMap 'Maps'",      "0 TekKvRootObject 'Objects'", "1 TekKvEarthSkyDome 'Sky'",
        "1 TekKvCamera 'Camera 2'",   "1 TekKvCamera 'Camera 1'",    "1 TekKvObject 'Lights'",
        "2 TekKvLightSource 'South'", "2 TekKvLightSource 'East'",   "2 TekKvLightSource 'West'",
        "1 TekKvObject 'Data'",       "1 TekKvObject 'Layers'",      "1 TekKvObject 'Points'",
        "1 TekKvObject '3D Grids'",   "1 TekKvObject '2D Grids'",    "1 TekKvObject 'Surfaces'",
        "1 TekKvObject 'Regions'",    "1 TekKvObject 'Profiles'"};
    EXPECT_EQ(names, want);

    // Places of a new project: cameras south-west looking north, lights around the extent.
    auto cameras = TekKalvoraManager::GetKvObjectsOf<TekKvCamera>();
    ASSERT_EQ(cameras.size(), 2u);
    // The extent is 10 km wide from 567000, so this camera stands a quarter of the width in, at
    // 567000 + 2500, and the other one 1 km further east.
    EXPECT_NEAR(cameras[1]->Easting(), 569500, 1e-6);
    EXPECT_NEAR(cameras[0]->Easting(), 570500, 1e-6);
    EXPECT_EQ(cameras[1]->Color(), clYellow);
    EXPECT_EQ(cameras[0]->Color(), clRed);
    auto lights = TekKalvoraManager::GetKvObjectsOf<TekKvLightSource>();
    ASSERT_EQ(lights.size(), 3u);
    // South stands at the middle easting, (567000 + 577000) / 2 = 572000, and 5 km below the
    // extent's southern edge; West is likewise 5 km outside the western edge.
    EXPECT_NEAR(lights[0]->Easting(), 572000, 1e-6);
    EXPECT_NEAR(lights[0]->Northing(), 6205000, 1e-6);
    EXPECT_NEAR(lights[2]->Easting(), 562000, 1e-6);
    // South stands 30 degrees above the horizon seen from the centre (one
    // extent of 10 km south of it), in whole metres; West as deep below.
    const double scale = ProjectSettings()->VerticalScale();
    // Rounding to a whole metre can miss by half a metre before scaling, hence the tolerance of
    // scale / 2. With a scale of 5, 5773.5 / 5 = 1154.7 becomes 1155, or 5775 when scaled, which
    // is 1.5 off and within 2.5.
    EXPECT_NEAR(lights[0]->Elevation() * scale, 10000 * std::tan(M_PI / 6), scale / 2);
    EXPECT_EQ(lights[0]->Elevation(), std::round(lights[0]->Elevation()));
    EXPECT_EQ(lights[1]->Elevation(), lights[0]->Elevation());
    EXPECT_EQ(lights[2]->Elevation(), -lights[0]->Elevation());
    // The project's false origin is the south-west corner of the extent.
    EXPECT_EQ(ProjectSettings()->FalseEasting(), 567000);
    EXPECT_EQ(ProjectSettings()->FalseNorthing(), 6210000);

    // Changes that must survive: a turned camera, a dimmed light, a bookmark.
    cameras[1]->SetCompasAngle(123.25);
    cameras[1]->SetVerticalAngle(-35.5);
    lights[1]->SetShining(false);
    // A component above 1 also shows whether saving or loading limits colours to the range 0 to 1.
    lights[1]->SetDiffuse(1.5, 0.5, 0.25);
    // The bookmark list is reached through a global function and may hold earlier entries;
    // emptying it lets the count of 1 after loading be exact.
    KvCameraBookmarks()->Clear();
    auto mark = std::make_unique<TekKvCameraBookmark>();
    mark->DisplayName = QStringLiteral("Overview");
    mark->Easting = 571000.5;
    mark->CompasAngle = 45;
    // The list takes ownership here, so mark is empty afterwards.
    KvCameraBookmarks()->Add(std::move(mark));
    // The loaded scene is compared with this second dump, since the first one predates the edits.
    const std::vector<std::string> changed = dumpScene(scene.get());

    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const QString file = tmp.filePath(QStringLiteral("project.kvmod"));
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();

    // Scene and bookmarks are emptied so that whatever is found after loading came from the file.
    // The pointers in cameras and lights must not be used from here on.
    DeleteAllSceneObjects(scene.get());
    KvCameraBookmarks()->Clear();
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();
    const std::vector<std::string> after = dumpScene(scene.get());
    // Equal sizes are asserted first because the loop indexes both lists by the same counter.
    ASSERT_EQ(after.size(), changed.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], changed[i]);
    ASSERT_EQ(KvCameraBookmarks()->Count(), 1);
    EXPECT_EQ(KvCameraBookmarks()->Items(0)->DisplayName, QStringLiteral("Overview"));
    EXPECT_NEAR(KvCameraBookmarks()->Items(0)->Easting, 571000.5, 0.01);
    EXPECT_NEAR(KvCameraBookmarks()->Items(0)->CompasAngle, 45, 0.01);
    // Covers the whole test: a message raised while creating, saving or loading fails it even when
    // the scenes match.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}
