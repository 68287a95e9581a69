// Light source object: defaults, shining, XML, scene extent, drag, editor.
#include "LightsTestFixture.h"

#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvEarthSkyDome.h"
#include "kvLightSourceEditor.h"
#include "qmXMLUtils.h"
#include "scene/kvGLLightSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <osg/Light>

using namespace lightstest;

namespace {

// The sphere is expected to be yellow while the light shines and silver while it does not.
const osg::Vec4 kYellow(1, 1, 0, 1);
// 0xC0 is 192, so each channel is about 0.753. The divisor is a float because an integer division
// would give 0.
const osg::Vec4 kSilver(0xC0 / 255.0f, 0xC0 / 255.0f, 0xC0 / 255.0f, 1);

// Compares alpha as well as the three colour parts. The tolerance is needed because values set as
// double, such as 0.33, end up in float components. EXPECT_NEAR does not stop the loop, so one run
// reports each component that differs.
void ExpectColor(const osg::Vec4 &AActual, const osg::Vec4 &AExpected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(AActual[i], AExpected[i], 1e-6) << "component " << i;
}

// This is the colour of the visible sphere, taken from its material. It is separate from the
// light's own Diffuse(): a light that is switched off has a silver sphere but keeps the diffuse
// colour it was given.
osg::Vec4 SphereColor(const TekKvLightSource &ALight)
{
    return ALight.Sphere()->Material().FrontProperties().Diffuse();
}

// Adds to the fixture a way to finish closing editors. Their deletion is a deferred event that
// stays queued while no event loop runs, so a test that expects a closed editor to be gone calls
// ProcessDeletes() first.
class LightSourceTest : public LightsTest
{
protected:
    // Frees editors closed meanwhile.
    static void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(LightSourceTest, NewLightShinesWithYellowSphereAndIsHidden)
{
    TekKvLightSource light;
    EXPECT_EQ(light.DisplayName(), QStringLiteral("New Light Source"));
    EXPECT_EQ(light.ObjectType(), TekKvObjectType::otLightSource);
    EXPECT_EQ(light.ImageIndex(), 6);
    EXPECT_FALSE(light.UseFalseCoords());
    EXPECT_FALSE(light.Visible());
    EXPECT_TRUE(light.Shining());
    // The flag exists on the object and on its GL light, so both are checked.
    EXPECT_TRUE(light.GLLightSource()->Shining());
    EXPECT_EQ(light.Diffuse(), osg::Vec4(1, 1, 1, 1));
    EXPECT_DOUBLE_EQ(light.Radius(), 300);
    EXPECT_EQ(light.Sphere()->Slices(), 6);
    EXPECT_EQ(light.Sphere()->Stacks(), 6);
    EXPECT_TRUE(light.Sphere()->Material().IgnoreFog());
    ExpectColor(SphereColor(light), kYellow);
    EXPECT_TRUE(light.Sphere()->MouseMovable());
    // Both parts are children of the object, at its origin.
    EXPECT_EQ(light.GLLightSource()->Parent(), &light);
    EXPECT_EQ(light.Sphere()->Parent(), &light);
    EXPECT_EQ(light.Sphere()->Position(), osg::Vec3d(0, 0, 0));
}

// Switching the light affects two parts at once, the sphere's material and the diffuse colour of
// the osg light. Switching it on again has to restore both.
TEST_F(LightSourceTest, ShiningOffTurnsSphereSilverAndLightDark)
{
    TekKvLightSource light;
    light.SetShining(false);
    EXPECT_FALSE(light.Shining());
    ExpectColor(SphereColor(light), kSilver);
    // Dark means black with alpha still 1. The colour has to be remembered elsewhere meanwhile,
    // since switching on brings white back.
    EXPECT_EQ(light.GLLightSource()->Light()->getDiffuse(), osg::Vec4(0, 0, 0, 1));
    light.SetShining(true);
    ExpectColor(SphereColor(light), kYellow);
    EXPECT_EQ(light.GLLightSource()->Light()->getDiffuse(), osg::Vec4(1, 1, 1, 1));
}

TEST_F(LightSourceTest, RegisteredClassesAreCreatedByName)
{
    // The names are known here because the fixture's SetUp() calls RegisterLightKvObjectClasses().
    // The caller owns the object it gets and deletes it.
    TekKvObject *light = CreateKvObjectByClassName(QStringLiteral("TekKvLightSource"), nullptr);
    ASSERT_NE(dynamic_cast<TekKvLightSource *>(light), nullptr);
    delete light;
    TekKvObject *dome = CreateKvObjectByClassName(QStringLiteral("TekKvEarthSkyDome"), nullptr);
    ASSERT_NE(dynamic_cast<TekKvEarthSkyDome *>(dome), nullptr);
    delete dome;
}

// ---- project XML ----

TEST_F(LightSourceTest, XmlRoundTripThroughDocumentText)
{
    // Declared outside the block so that the text outlives the light, the document and the comma
    // separator. Loading then has nothing but the text to work from.
    QString text;
    {
        // Written with a decimal comma: the reader uses the separator recorded on the node.
        TScopedDecimalSeparator comma(QLatin1Char(','));
        TekKvLightSource light;
        light.SetSilentDisplayName(QStringLiteral("South"));
        light.SetVisible(true);
        light.SetEasting(572000.25);
        light.SetNorthing(6205000);
        light.SetElevation(2000);
        light.SetShining(false);
        light.SetRadius(450.5);
        light.SetDiffuse(2, 0.5, 0);
        QDomDocument doc;
        QDomElement node = doc.createElement(QStringLiteral("TekKvLightSource"));
        doc.appendChild(node);
        light.SaveXML(doc, node);
        // The radius and the colour parts are written with two decimals, so 450.5 becomes 450,50.
        // The values chosen need no more than that, which lets the loaded ones be compared
        // exactly.
        EXPECT_EQ(XMLReadString(node, QStringLiteral("Radius"), QString()), QStringLiteral("450,50"));
        EXPECT_EQ(XMLReadString(node, QStringLiteral("DiffuseRed"), QString()), QStringLiteral("2,00"));
        EXPECT_EQ(XMLReadString(node, QStringLiteral("DiffuseGreen"), QString()), QStringLiteral("0,50"));
        EXPECT_EQ(XMLReadString(node, QStringLiteral("DiffuseBlue"), QString()), QStringLiteral("0,00"));
        // The default passed is true, so false can come only from the node. A missing key would
        // fail here.
        EXPECT_FALSE(XMLReadBool(node, QStringLiteral("Shining"), true));
        text = doc.toString();
    }

    // Loaded as part of a project whose false origin is elsewhere: a light
    // keeps its own position.
    ProjectSettings()->SetFalseEasting(500000);
    // The light was saved under the fixture's origin of 567000 and 6210000. If loading applied the
    // difference between the origins, the position would be off by 67000 east and 210000 north.
    ProjectSettings()->SetFalseNorthing(6000000);
    // The flag covers just the load and is cleared before the checks. Should the ASSERT below
    // leave the test early, the fixture's TearDown() clears it.
    KalvoraFilerEditor()->SetIsLoading(true);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    TekKvLightSource loaded;
    loaded.LoadXML(doc, doc.documentElement());
    KalvoraFilerEditor()->SetIsLoading(false);

    EXPECT_EQ(loaded.DisplayName(), QStringLiteral("South"));
    EXPECT_TRUE(loaded.Visible());
    EXPECT_DOUBLE_EQ(loaded.Easting(), 572000.25);
    EXPECT_DOUBLE_EQ(loaded.Northing(), 6205000);
    EXPECT_DOUBLE_EQ(loaded.Elevation(), 2000);
    EXPECT_FALSE(loaded.Shining());
    // Loading has to recolour the sphere too, not just set the flag, because a new light starts
    // out yellow.
    ExpectColor(SphereColor(loaded), kSilver);
    EXPECT_DOUBLE_EQ(loaded.Radius(), 450.5);
    ExpectColor(loaded.Diffuse(), osg::Vec4(2, 0.5f, 0, 1));
}

TEST_F(LightSourceTest, MissingKeysKeepCurrentValues)
{
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("TekKvLightSource"));
    doc.appendChild(node);
    // The node holds this single key. Red and blue must therefore stay at 1 while green becomes
    // 0.25.
    XMLWriteFloatDecimals(node, QStringLiteral("DiffuseGreen"), 0.25, 2);
    TekKvLightSource light;
    // Differs from the default of 300, so a load that reset missing values to their defaults would
    // show up.
    light.SetRadius(123);
    light.LoadXML(doc, node);
    EXPECT_TRUE(light.Shining());
    EXPECT_DOUBLE_EQ(light.Radius(), 123);
    ExpectColor(light.Diffuse(), osg::Vec4(1, 0.25f, 1, 1));
}

// ---- scene extent and vertical scale ----

TEST_F(LightSourceTest, GrowingSceneExtentMovesEveryLightEast)
{
    // The scene has to exist first, as CreateBaseProject() is handed FScene and puts the lights
    // into it.
    MakeScene();
    CreateBaseProject(FScene.get(), false, false, false, false, true, false);
    std::vector<TekKvLightSource *> lights = TekKalvoraManager::GetKvObjectsOf<TekKvLightSource>();
    // An ASSERT, because an empty list would let the loops below pass without checking anything.
    ASSERT_EQ(lights.size(), 3u);
    std::vector<osg::Vec3d> before;
    for (TekKvLightSource *l : lights)
        before.emplace_back(l->Easting(), l->Northing(), l->Elevation());

    const TqmExtent oldExtent(567000, 577000, 6210000, 6220000);
    // The second value grows from 577000 to 579000. The middle of the extent thus moves east by
    // 1000, half of the 2000 added, and the lights are expected to move by the same 1000.
    const TqmExtent newExtent(567000, 579000, 6210000, 6220000);
    FManager.SceneExtentChanged(&oldExtent, &newExtent);

    for (size_t i = 0; i < lights.size(); ++i) {
        EXPECT_NEAR(lights[i]->Easting(), before[i].x() + 1000, 1e-6) << i;
        EXPECT_NEAR(lights[i]->Northing(), before[i].y(), 1e-6) << i;
        EXPECT_NEAR(lights[i]->Elevation(), before[i].z(), 1e-6) << i;
    }

    // A taller extent moves them north by half the growth.
    const TqmExtent taller(567000, 579000, 6210000, 6224000);
    // Starts from the extent reached by the first call, so only the new growth of 4000 to the
    // north counts. The northings in before still serve as the base because the first change left
    // them alone.
    FManager.SceneExtentChanged(&newExtent, &taller);
    for (size_t i = 0; i < lights.size(); ++i)
        EXPECT_NEAR(lights[i]->Northing(), before[i].y() + 2000, 1e-6) << i;
}

TEST_F(LightSourceTest, VerticalScaleLeavesScenePositionAlone)
{
    TekKvLightSource light;
    light.SetElevation(2000);
    // Changes the setting from the fixture's 1 and then asks the light to follow it. If the factor
    // were applied to the position, its y, the scene's height axis, would be 10000 instead of
    // 2000.
    ProjectSettings()->SetVerticalScale(5);
    light.UpdateVerticalScale();
    EXPECT_DOUBLE_EQ(light.Position().y(), 2000);
}

// ---- drag ----

// A view looking straight down, ten scene units per pixel, for the horizontal
// plane; and one looking north for the vertical plane (row grows downwards).
// Columns below 0 miss both planes.
class LightDragTest : public LightSourceTest
{
protected:
    // The base SetUp() has to run first: it creates FGlobal, which SetTool() uses, and sets the
    // false origin before the light gets its position.
    void SetUp() override
    {
        LightSourceTest::SetUp();
        // Stands in for the viewer. For the horizontal plane APlaneCoord is the height y, so pixel
        // (10, 5) gives x 100 and z 50. For the vertical plane it is z, and the same pixel gives x
        // 100 and y -50. TearDown() removes the function again, because it captures nothing of the
        // test but is set for the whole program.
        SetScreenPlaneIntersector([](int X, int Y, bool AHorizontal, double APlaneCoord, osg::Vec3d &APoint) {
            // Returning false reports a miss and leaves APoint unchanged.
            if (X < 0)
                return false;
            if (AHorizontal)
                APoint.set(X * 10.0, APlaneCoord, Y * 10.0);
            else
                APoint.set(X * 10.0, -Y * 10.0, APlaneCoord);
            return true;
        });
        SetTool(TekKvToolType::ttDefault);
        FLight.SetEasting(570000);
        FLight.SetNorthing(6215000);
        FLight.SetElevation(2000);
    }

    // Mouse events go to the sphere, the part a user can hit, yet the object that owns it has to
    // move.
    void Press(int X, int Y, TShiftState AShift = {}) { FLight.Sphere()->MouseDown(Qt::LeftButton, AShift, X, Y); }
    void Move(int X, int Y, TShiftState AShift = {}) { FLight.Sphere()->MouseMove(AShift, X, Y); }

    void ExpectAt(double AEasting, double ANorthing, double AElevation)
    {
        EXPECT_NEAR(FLight.Easting(), AEasting, 1e-6);
        EXPECT_NEAR(FLight.Northing(), ANorthing, 1e-6);
        EXPECT_NEAR(FLight.Elevation(), AElevation, 1e-6);
        // The sphere must stay at the object's origin. If the drag moved the sphere itself, it
        // would part from the light.
        EXPECT_EQ(FLight.Sphere()->Position(), osg::Vec3d(0, 0, 0));
    }

    // As a member it is constructed before SetUp() creates FGlobal and destroyed after TearDown()
    // has reset it.
    TekKvLightSource FLight;
};

TShiftState Alt()
{
    return TShiftState{TShiftStateItem::ssAlt};
}

TEST_F(LightDragTest, WithoutAltMovesOverTheGroundAndKeepsElevation)
{
    Press(0, 0);
    // From pixel (0, 0) to (10, 5) is 100 in x and 50 in z. East grows by 100, and north falls by
    // 50 to 6214950.
    Move(10, 5);
    // Scene X is east, scene Z south.
    ExpectAt(570100, 6214950, 2000);
    // Two more columns add 20. The 100 already moved must not be added a second time.
    Move(12, 5);
    ExpectAt(570120, 6214950, 2000);
    // The GL light goes with the object.
    FLight.GLLightSource()->UpdateLightPosition();
    // The osg light stores the absolute position in floats, hence the casts below. A fourth
    // component of 1 makes it a light at a point rather than one shining from a direction.
    const osg::Vec3d p = FLight.AbsolutePosition();
    EXPECT_EQ(FLight.GLLightSource()->Light()->getPosition(),
              osg::Vec4(float(p.x()), float(p.y()), float(p.z()), 1.0f));
}

TEST_F(LightDragTest, WithAltOnlyElevationChanges)
{
    Press(10, 5);
    Move(10, 5, Alt()); // the Alt switch takes the intersections anew: no jump
    ExpectAt(570000, 6215000, 2000);
    // Row 5 is at height -50 and row 3 at -30, which gives the 20. Over the ground, the four
    // columns would have meant 40 to the east.
    Move(14, 3, Alt()); // up by 20 scene units; the column change is ignored
    ExpectAt(570000, 6215000, 2020);
    Move(14, 3); // Alt released: no jump either
    ExpectAt(570000, 6215000, 2020);
    // Counts from column 14, where Alt was released, so one column gives 10.
    Move(15, 3);
    ExpectAt(570010, 6215000, 2020);
}

TEST_F(LightDragTest, OnlyTheDefaultToolDrags)
{
    SetTool(TekKvToolType::ttInfo);
    Press(0, 0);
    Move(10, 5);
    ExpectAt(570000, 6215000, 2000);
    // Having no active tool is a valid state in which a move must do nothing.
    FGlobal->SetActiveTool(nullptr);
    Move(20, 5);
    ExpectAt(570000, 6215000, 2000);
}

TEST_F(LightDragTest, RayMissingThePlaneMovesNothing)
{
    Press(0, 0);
    Move(-3, 5); // no intersection: the light stays where it is
    ExpectAt(570000, 6215000, 2000);
    // The miss did not disturb the point taken at the press, so two columns from (0, 0) give 20
    // and the row adds nothing.
    Move(2, 0);
    ExpectAt(570020, 6215000, 2000);

    // A press that misses gives no point to move from.
    Press(-1, 0);
    Move(5, 0);
    ExpectAt(570020, 6215000, 2000);
    // The first hit, at column 5, became the starting point, so this is a move of 10. Measured
    // from column 2, where the last drag ended, it would be 40.
    Move(6, 0);
    ExpectAt(570030, 6215000, 2000);
}

TEST_F(LightDragTest, WithoutViewerNoRayMeetsAPlane)
{
    // An empty function means that no viewer is there to ask. Press and move have to cope with
    // that and count it as a miss.
    SetScreenPlaneIntersector({});
    Press(0, 0);
    Move(10, 5);
    ExpectAt(570000, 6215000, 2000);
}

// ---- mouse: info, release with an open editor ----

TEST_F(LightSourceTest, InfoToolShowsDisplayName)
{
    SetTool(TekKvToolType::ttInfo);
    TekKvLightSource light;
    light.SetSilentDisplayName(QStringLiteral("East"));
    light.Sphere()->MouseUp(Qt::LeftButton, TShiftState(), 0, 0);
    // The fixture's handler records the message and answers it, so no dialog blocks the test. The
    // ASSERT guards the two index accesses below.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QStringLiteral("East"));
    EXPECT_EQ(FMessageTypes[0], TMsgDlgType::mtInformation);
}

TEST_F(LightSourceTest, DoubleClickAsksManagerToOpenTheEditor)
{
    TekKvLightSource light;
    light.Sphere()->MouseDblClick();
    // The manager of the fixture just records what is posted, so no editor opens. The list must
    // hold this one message and nothing else.
    EXPECT_EQ(FManager.Posted, QList<int>{0x406});
}

TEST_F(LightSourceTest, ReleaseRefreshesOpenEditorPosition)
{
    TekKvLightSource light;
    light.ShowEditor();
    auto *editor = dynamic_cast<TfKvLightSourceEditor *>(light.Editor());
    ASSERT_NE(editor, nullptr);
    light.SetEasting(571234);
    light.SetElevation(-2000);
    // Setting a position does not refresh an open editor. Without this check the test could not
    // tell whether the release did the work.
    EXPECT_NE(editor->seX->value(), 571234);
    light.Sphere()->MouseUp(Qt::LeftButton, TShiftState(), 0, 0);
    EXPECT_EQ(editor->seX->value(), 571234);
    EXPECT_EQ(editor->seZ->value(), -2000);
}

// ---- editor ----

// Records the light-moved messages a form receives.
class MessageReceiver : public QWidget
{
public:
    // The handler captures this, so the registration must end with the object. The destructor sees
    // to that.
    MessageReceiver()
    {
        RegisterMessageWindow(this, [this](unsigned Msg, quintptr WParam, qintptr) {
            // Other messages sent to the windows are ignored, so they do not disturb the count.
            if (Msg == 0x40D)
                Moved << WParam;
        });
    }
    ~MessageReceiver() override { UnregisterMessageWindow(this); }
    QList<quintptr> Moved;
};

TEST_F(LightSourceTest, EditorShowsTheLight)
{
    TekKvLightSource light;
    light.SetSilentDisplayName(QStringLiteral("West"));
    light.SetEasting(566000.4);
    light.SetNorthing(6221000);
    light.SetElevation(-2000);
    light.SetShining(false);
    light.SetRadius(250);
    light.SetDiffuse(0.5, 2, 0.33);
    light.ShowEditor();
    auto *e = dynamic_cast<TfKvLightSourceEditor *>(light.Editor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Light Source: West"));
    EXPECT_EQ(e->leName->text(), QStringLiteral("West"));
    EXPECT_FALSE(e->cbVisible->isChecked());
    EXPECT_FALSE(e->cbShining->isChecked());
    EXPECT_DOUBLE_EQ(e->seRadius->value(), 250);
    EXPECT_DOUBLE_EQ(e->seX->value(), 566000);
    EXPECT_DOUBLE_EQ(e->seY->value(), 6221000);
    EXPECT_DOUBLE_EQ(e->seZ->value(), -2000);
    // The bars show 50 steps per unit of colour: 0.5 gives 25 and 2 gives 100. If filling them
    // wrote back to the light, blue would become 17 / 50 = 0.34, which the colour check below
    // would catch.
    EXPECT_EQ(e->tbRed->value(), 25);
    EXPECT_EQ(e->tbGreen->value(), 100);
    EXPECT_EQ(e->tbBlue->value(), 17); // 16.5 rounds up
    // Filling changed nothing on the light.
    ExpectColor(light.Diffuse(), osg::Vec4(0.5f, 2, 0.33f, 1));
    EXPECT_DOUBLE_EQ(e->seRadius->singleStep(), 10);
    EXPECT_DOUBLE_EQ(e->seX->singleStep(), 100);
    EXPECT_EQ(e->seX->decimals(), 0);
}

TEST_F(LightSourceTest, TrackBarsSetTheDiffuseColourAtOnce)
{
    struct Case
    {
        int r, g, b;
        osg::Vec4 diffuse;
    };
    // A bar value divided by 50 is the colour part, so 25 gives 0.5 and 75 gives 1.5. The second
    // row reaches both ends of the range, 0 and 2.
    const Case cases[] = {
        {50, 50, 50, osg::Vec4(1, 1, 1, 1)},
        {100, 0, 0, osg::Vec4(2, 0, 0, 1)},
        {0, 25, 75, osg::Vec4(0, 0.5f, 1.5f, 1)},
    };
    TekKvLightSource light;
    light.ShowEditor();
    auto *e = dynamic_cast<TfKvLightSourceEditor *>(light.Editor());
    ASSERT_NE(e, nullptr);
    for (const Case &c : cases) {
        e->tbRed->setValue(c.r);
        e->tbGreen->setValue(c.g);
        e->tbBlue->setValue(c.b);
        ExpectColor(light.Diffuse(), c.diffuse);
    }
    // After the last row each of the three parts differs from 1, so the reset has to change every
    // bar.
    e->bReset->click();
    ExpectColor(light.Diffuse(), osg::Vec4(1, 1, 1, 1));
    EXPECT_EQ(e->tbRed->value(), 50);
}

TEST_F(LightSourceTest, ApplySetsEverythingAndTellsTheWindows)
{
    MessageReceiver receiver;
    TekKvLightSource light;
    light.ShowEditor();
    auto *e = dynamic_cast<TfKvLightSourceEditor *>(light.Editor());
    ASSERT_NE(e, nullptr);
    e->leName->setText(QStringLiteral("North"));
    e->cbVisible->setChecked(true);
    e->cbShining->setChecked(false);
    e->seRadius->setValue(500);
    e->seX->setValue(571000);
    e->seY->setValue(6222000);
    e->seZ->setValue(1500);
    e->tbRed->setValue(100);
    e->tbGreen->setValue(0);
    e->tbBlue->setValue(0);
    // Opening the editor may refresh the tree as well, so only the difference made by the click is
    // compared.
    const int refreshes = FManager.TreeRefreshes;
    e->bApply->click();

    EXPECT_EQ(light.DisplayName(), QStringLiteral("North"));
    EXPECT_TRUE(light.Visible());
    EXPECT_FALSE(light.Shining());
    ExpectColor(SphereColor(light), kSilver);
    EXPECT_DOUBLE_EQ(light.Radius(), 500);
    EXPECT_DOUBLE_EQ(light.Easting(), 571000);
    EXPECT_DOUBLE_EQ(light.Northing(), 6222000);
    EXPECT_DOUBLE_EQ(light.Elevation(), 1500);
    ExpectColor(light.Diffuse(), osg::Vec4(2, 0, 0, 1));
    EXPECT_EQ(FManager.TreeRefreshes, refreshes + 1);
    EXPECT_EQ(light.Editor(), e); // Apply keeps the editor open

    // The move message is queued for every form, with the light as first parameter.
    EXPECT_TRUE(receiver.Moved.isEmpty());
    // Delivers the queued messages. Exactly one must arrive, although three coordinates changed.
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.Moved.size(), 1);
    EXPECT_EQ(receiver.Moved[0], reinterpret_cast<quintptr>(&light));
}

TEST_F(LightSourceTest, OkAppliesAndClosesCloseOnlyCloses)
{
    TekKvLightSource light;
    light.ShowEditor();
    // A QPointer turns null when the editor is deleted, so it can be tested after the close,
    // unlike a plain pointer.
    QPointer<TfKvLightSourceEditor> e = dynamic_cast<TfKvLightSourceEditor *>(light.Editor());
    ASSERT_TRUE(e);
    e->leName->setText(QStringLiteral("Changed"));
    e->tbGreen->setValue(0); // takes effect at once
    e->bClose->click();
    ProcessDeletes();
    EXPECT_TRUE(e.isNull());
    EXPECT_EQ(light.Editor(), nullptr);
    EXPECT_EQ(light.DisplayName(), QStringLiteral("New Light Source"));
    // Closing drops the name typed but does not undo the bars, because they write straight to the
    // light.
    ExpectColor(light.Diffuse(), osg::Vec4(1, 0, 1, 1));

    light.ShowEditor();
    e = dynamic_cast<TfKvLightSourceEditor *>(light.Editor());
    ASSERT_TRUE(e);
    e->leName->setText(QStringLiteral("Changed"));
    e->bOK->click();
    ProcessDeletes();
    EXPECT_TRUE(e.isNull());
    EXPECT_EQ(light.Editor(), nullptr);
    EXPECT_EQ(light.DisplayName(), QStringLiteral("Changed"));
}

TEST_F(LightSourceTest, EditorPlacementIsKept)
{
    TekKvLightSource light;
    {
        // Built directly, without ShowEditor(), so its end is the end of this block. The position
        // has to be stored by then for the second editor to pick it up.
        TfKvLightSourceEditor e(&light);
        e.move(140, 90);
    }
    TfKvLightSourceEditor e(&light);
    EXPECT_EQ(e.pos(), QPoint(140, 90));
}

TEST_F(LightSourceTest, FreeingTheLightClosesItsEditor)
{
    auto *light = new TekKvLightSource;
    light->ShowEditor();
    QPointer<QObject> e = light->Editor();
    ASSERT_TRUE(e);
    delete light;
    // No deferred deletes are run here, so the editor must be gone by the time the light's
    // destructor returns.
    EXPECT_TRUE(e.isNull());
}

} // namespace
