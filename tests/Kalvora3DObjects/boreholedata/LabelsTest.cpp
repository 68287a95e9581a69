// Top and depth labels: the settings' XML (alignment rule, font flags that
// are off when missing, separators), the height of a top label from
// elevation, vertical scale and offset, the depth label's place, and the
// visible-distance rule (strict, and nothing before a viewer exists).
#include "kvLabels.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

#include "scene/kvGLScene.h"

#include <osg/Viewport>
#include <osgUtil/CullVisitor>
#include <osgUtil/RenderStage>
#include <osgUtil/StateGraph>

#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Hangs the new element in doc before handing it out, so the handle passed to SaveXML and LoadXML
// points at a node inside the tree. QDom handles share their node, which lets a test edit the tree
// through one handle and load it through another.
QDomElement LabelsRoot(QDomDocument &doc)
{
    QDomElement r = doc.createElement("Object");
    doc.appendChild(r);
    return r;
}

// Replaces the text of the first child element called name, or takes that element out when text is
// null. A null QString() and an empty "" differ here: the first removes the element, the second
// keeps it with an empty text node. The element has to exist already, since none is created.
void SetText(QDomElement node, const QString &name, const QString &text)
{
    QDomElement e = node.firstChildElement(name);
    if (text.isNull()) {
        node.removeChild(e);
        return;
    }
    // The old text nodes go first because QDomElement::text() joins the text nodes of an element:
    // appending 7,25 to an element that holds 2.5 would read back as 2.57,25.
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.appendChild(node.ownerDocument().createTextNode(text));
}

// Saves a, loads it into b, then edits the saved node and loads it into the same b again. Since b
// still holds the values of the first load, the second half can tell a field that is reset from
// one that is left alone.
TEST(LabelSettings, TopXmlRoundTripAndRules)
{
    TekKvLabelTopSettings a;
    a.Visible = true;
    a.AdjustHoriz = TGLTextHorzAdjust::haRight;
    a.PositionY = 2.5;
    a.MaxDist = 1234.5;
    a.FontName = "DejaVu Sans";
    a.FontStyles = TFontStyles{TFontStyle::fsBold};
    QDomDocument doc;
    QDomElement root = LabelsRoot(doc);
    a.SaveXML(doc, root, "LabelSettings");
    TekKvLabelTopSettings b;
    // SaveXML takes no separator but LoadXML is told which one to expect, so the plain round trip
    // passes a point and the edited node below passes a comma.
    b.LoadXML(doc, root, "LabelSettings", '.');
    EXPECT_TRUE(b.Visible);
    EXPECT_EQ(b.AdjustHoriz, TGLTextHorzAdjust::haRight);
    EXPECT_DOUBLE_EQ(b.PositionY, 2.5);
    EXPECT_DOUBLE_EQ(b.MaxDist, 1234.5);
    EXPECT_EQ(b.FontName, "DejaVu Sans");
    EXPECT_TRUE(b.FontStyles.contains(TFontStyle::fsBold));

    // n shares its node with root, so the edits below are what the second LoadXML reads. The loop
    // changes texts with digits on both sides of a point, 1234.5 to 1234,5, and leaves whole
    // numbers, flags and names as they are. It swaps only the text inside an element, so stepping
    // on to the next sibling still works.
    QDomElement n = root.firstChildElement("LabelSettings");
    // The node as written where the decimal separator is a comma.
    for (QDomElement e = n.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (QRegularExpression("^-?[0-9]+\\.[0-9]+$").match(e.text()).hasMatch())
            SetText(n, e.tagName(), e.text().replace('.', ','));
    // b holds haRight from the first load. Getting haLeft for the text 4 therefore shows that the
    // value was derived from the node and is not a leftover.
    SetText(n, "AdjustHoriz", "4");
    SetText(n, "FontBold", QString());
    SetText(n, "FontName", QString());
    SetText(n, "PositionY", "7,25");
    // The font name and the bold flag are both missing from the node but follow different rules:
    // the name keeps what the object had, here Kept, while the flag is switched off although b was
    // bold after the first load.
    b.FontName = "Kept";
    b.LoadXML(doc, root, "LabelSettings", ',');
    EXPECT_EQ(b.AdjustHoriz, TGLTextHorzAdjust::haLeft);
    EXPECT_TRUE(b.FontStyles.isEmpty()) << "missing flags are off";
    EXPECT_EQ(b.FontName, "Kept");
    EXPECT_DOUBLE_EQ(b.PositionY, 7.25);

    // With no element called Missing, a fresh object must end up with haCenter and 3000. The test
    // does not tell whether LoadXML sets these values or leaves those of the constructor.
    TekKvLabelTopSettings c;
    c.LoadXML(doc, root, "Missing", '.');
    EXPECT_EQ(c.AdjustHoriz, TGLTextHorzAdjust::haCenter);
    EXPECT_DOUBLE_EQ(c.MaxDist, 3000);
}

TEST(LabelSettings, DepthXmlRoundTrip)
{
    TekKvLabelDepthSettings a;
    a.Offset = 3.5;
    a.Rotate = false;
    a.Color = clRed;
    QDomDocument doc;
    QDomElement root = LabelsRoot(doc);
    a.SaveXML(doc, root, "LabelLayerSettings");
    TekKvLabelDepthSettings b;
    b.LoadXML(doc, root, "LabelLayerSettings", '.');
    EXPECT_DOUBLE_EQ(b.Offset, 3.5);
    EXPECT_FALSE(b.Rotate);
    EXPECT_EQ(b.Color, clRed);
    // MaxDist is not assigned in a, so this is the default of depth labels surviving the round
    // trip. It is much shorter than the 3000 of top labels, and the culling test for depth labels
    // further down relies on it.
    EXPECT_DOUBLE_EQ(b.MaxDist, 500);
}

// Works without a scene: both labels get a null scene and a pointer to their settings, and the
// expected numbers follow from the project-wide vertical scale and false origin.
TEST(Labels, PlacesFromSettingsAndScale)
{
    // These settings are shared by the whole program, so the scale must be set before the labels
    // compute their height, and the reset at the end keeps 3 and the false origin out of other
    // tests.
    ProjectSettings()->SetVerticalScale(3);
    TekKvLabelTopSettings s;
    TekKvLabelTop top(nullptr, &s);
    EXPECT_DOUBLE_EQ(top.Position().y(), 5);
    top.HandleElevation = true;
    top.SetElevation(10);
    // Elevation times scale plus offset: 10 * 3 + 1 = 31. Once HandleElevation is off the
    // elevation term drops out and only the 1 remains.
    EXPECT_DOUBLE_EQ(top.Position().y(), 31);
    top.HandleElevation = false;
    // HandleElevation is a plain field, so changing it moves nothing by itself; the height is
    // computed anew in this call.
    top.UpdateverticalScale();
    EXPECT_DOUBLE_EQ(top.Position().y(), 1);
    // The text comes from the callback, which fills the string passed by reference. Both it and
    // the new Direction are expected on the label after UpdateSettings.
    top.OnGetLabelText = [](TekKvLabelTop *, QString &t) { t = "W 1"; };
    s.Direction = 45;
    top.UpdateSettings();
    EXPECT_EQ(top.Text(), "W 1");
    EXPECT_DOUBLE_EQ(top.TurnAngle(), 45);

    // The false origin keeps scene coordinates small. x is easting minus false easting, 1250 -
    // 1000 = 250, while z runs against north, 5000 - 4200 = 800. Easting() and Northing() have to
    // undo both steps and return the map values.
    ProjectSettings()->SetFalseEasting(1000);
    ProjectSettings()->SetFalseNorthing(5000);
    top.SetEasting(1250);
    top.SetNorthing(4200);
    EXPECT_DOUBLE_EQ(top.Position().x(), 250);
    EXPECT_DOUBLE_EQ(top.Position().z(), 800);
    EXPECT_DOUBLE_EQ(top.Easting(), 1250);
    EXPECT_DOUBLE_EQ(top.Northing(), 4200);

    TekKvLabelDepthSettings ds;
    TekKvLabelDepth depth(nullptr, &ds);
    // Called once before a depth exists and again after it, so the final height has to come from
    // both values: -(12.5 * 2) = -25. The depth is passed as a float, and 12.5 is exact in binary,
    // so the strict comparison holds.
    depth.UpdateverticalScale(2);
    depth.SetDepth(12.5f);
    depth.UpdateverticalScale(2);
    EXPECT_DOUBLE_EQ(depth.Position().y(), -25);
    // The offset is applied toward negative x, so 3 gives -3, with the text right-aligned.
    depth.SetOffset(3);
    EXPECT_DOUBLE_EQ(depth.Position().x(), -3);
    EXPECT_EQ(depth.HorzAdjust(), TGLTextHorzAdjust::haRight);
    ResetProjectSettings();
}

TEST(Labels, VisibleDistanceIsStrictAndNeedsAViewer)
{
    const osg::Vec3d label(0, 0, 0);
    // No program object, no viewer: nothing is drawn.
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(10, 0, 0), 3000));
    QTemporaryDir root;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"), root.path());
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(10, 0, 0), 3000)) << "no viewer yet";
    int stand_in = 0;
    // The viewer is merely the address of an int. LabelInSight may ask whether a viewer is set,
    // but reading through this pointer would be undefined behaviour.
    global.SetKalvoraViewer(reinterpret_cast<TekKalvoraViewer *>(&stand_in));
    EXPECT_TRUE(LabelInSight(label, osg::Vec3d(2999, 0, 0), 3000));
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(3000, 0, 0), 3000)) << "equal is not nearer";
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(3000.5, 0, 0), 3000));
    // The pointer is taken back before the int it points to goes out of scope; stand_in is
    // declared after global and so is destroyed first.
    global.SetKalvoraViewer(nullptr);
}

// One cull traversal of the scene from AEye looking at ATarget with AUp.
void Cull(TGLScene &AScene, const osg::Vec3d &AEye, const osg::Vec3d &ATarget, const osg::Vec3d &AUp)
{
    // The visitor is assembled by hand with its own state graph, render stage and viewport, so no
    // window or graphics context is needed. The matrix and viewport stacks are popped in the
    // reverse order of the pushes.
    osg::ref_ptr<osgUtil::CullVisitor> cv = new osgUtil::CullVisitor;
    osg::ref_ptr<osgUtil::StateGraph> sg = new osgUtil::StateGraph;
    osg::ref_ptr<osgUtil::RenderStage> rs = new osgUtil::RenderStage;
    osg::ref_ptr<osg::Viewport> vp = new osg::Viewport(0, 0, 800, 600);
    cv->setStateGraph(sg.get());
    cv->setRenderStage(rs.get());
    cv->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    // With culling off the traversal does not drop nodes outside the view, so whether a label
    // turns or moves is decided by the label's own rules.
    cv->setCullingMode(osg::CullSettings::NO_CULLING);
    rs->setViewport(vp.get());
    cv->pushViewport(vp.get());
    osg::ref_ptr<osg::RefMatrix> proj = new osg::RefMatrix(osg::Matrix::perspective(60, 800.0 / 600.0, 0.1, 1e7));
    osg::ref_ptr<osg::RefMatrix> view = new osg::RefMatrix(osg::Matrix::lookAt(AEye, ATarget, AUp));
    cv->pushProjectionMatrix(proj.get());
    // ABSOLUTE_RF makes the view matrix count as it is, not relative to a parent. The visitor
    // derives its eye point from this matrix.
    cv->pushModelViewMatrix(view.get(), osg::Transform::ABSOLUTE_RF);
    cv->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    cv->setCullingMode(osg::CullSettings::NO_CULLING);
    // Labels turn and move during this call, so the tests read Direction, Up and Position right
    // after it.
    AScene.SceneNode()->accept(*cv);
    cv->popModelViewMatrix();
    cv->popProjectionMatrix();
    cv->popViewport();
}

TEST(Labels, CompassAngleOfTheViewAsTheCameraReportsIt)
{
    // The camera's arm (target to eye) is the view reversed; its compass
    // angle is atan2(arm z, -arm x).
    const struct
    {
        // Up is perpendicular to Direction in each case. For the slanted one the arm is (-0.6,
        // 0.8, 0), giving atan2(0, 0.6) = 0, so height plays no part. Straight down, both
        // arguments are zero, and the up vector (0, 0, -1) is used like a level view in that
        // direction, hence 90 degrees.
        osg::Vec3d Direction, Up;
        double Angle;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0},          // eye west of the target
        {{0, 0, -1}, {0, 1, 0}, M_PI / 2},  // eye at +Z
        {{-1, 0, 0}, {0, 1, 0}, M_PI},      // eye east
        {{0, 0, 1}, {0, 1, 0}, -M_PI / 2},  // eye at -Z
        {{0.6, -0.8, 0}, {0.8, 0.6, 0}, 0}, // looking down at a slant
        {{0, -1, 0}, {0, 0, -1}, M_PI / 2}, // straight down: the up vector leads
    };
    // The remainder folds the difference into -pi to pi, so angles a full turn apart count as
    // equal. An answer of -pi for the expected pi differs by -2 pi, which folds to 0.
    for (const auto &c : cases)
        EXPECT_NEAR(std::remainder(CameraCompassAngleRad(c.Direction, c.Up) - c.Angle, 2 * M_PI), 0, 1e-9)
            << c.Direction.x() << "," << c.Direction.y() << "," << c.Direction.z();
}

// Puts a well at (100, 0, 50) in a scene and sets up a program object that has a viewer, without
// which no label is in sight. Labels hang below the well, so Position() is relative to it while
// AbsolutePosition() and the eye points are scene coordinates.
class LabelsInAView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3D"), root.path());
        global->SetKalvoraViewer(reinterpret_cast<TekKalvoraViewer *>(&stand_in));
        well = new TGLDummyCube(&scene);
        scene.Objects()->AddChild(well);
        well->SetPosition(100, 0, 50);
    }
    // Runs before the members are destroyed, so the program object does not hold the address of
    // stand_in after that int is gone.
    void TearDown() override { global->SetKalvoraViewer(nullptr); }
    // Declared ahead of global, so the directory is destroyed after the program object that was
    // given its path.
    QTemporaryDir root;
    std::unique_ptr<TekKalvoraGlobal> global;
    int stand_in = 0;
    TGLScene scene;
    TGLDummyCube *well = nullptr;
};

TEST_F(LabelsInAView, TopLabelFacesTheCameraOnlyWhileTheCurrentViewerPaints)
{
    TekKvLabelTopSettings s;
    s.Visible = true;
    s.Rotate = true;
    auto *label = new TekKvLabelTop(&scene, &s);
    well->AddChild(label);
    label->SetText("W 1");
    label->UpdateSettings();
    // The eye is 300 toward +X and roughly 400 above the label, about 500 away and well within the
    // 3000 of a top label. The height is there to show that the label turns about the vertical
    // only and does not tilt up to the eye.
    const osg::Vec3d eye(100 + 300, 400, 50);
    // Another viewer or an off-screen picture: the label keeps its turn.
    Cull(scene, eye, label->AbsolutePosition(), osg::Vec3d(0, 1, 0));
    EXPECT_NEAR(label->Direction().z(), 1, 1e-9);
    global->SetKalvoraViewerPainting(true);
    Cull(scene, eye, label->AbsolutePosition(), osg::Vec3d(0, 1, 0));
    // Upright, its face (local +Z) toward the camera's side (+X).
    EXPECT_NEAR(label->Up().y(), 1, 1e-9);
    EXPECT_NEAR(label->Direction().x(), 1, 1e-9);
    EXPECT_NEAR(label->Direction().y(), 0, 1e-9);
    // Without Rotate it stays as it is.
    s.Rotate = false;
    // A turn toward this eye at +Z would bring Direction().x() to 0, so the 1 left from the
    // previous pass proves that nothing moved. The label sees the new Rotate through its pointer
    // to s, with no UpdateSettings in between.
    Cull(scene, osg::Vec3d(100, 400, 50 + 300), label->AbsolutePosition(), osg::Vec3d(0, 1, 0));
    EXPECT_NEAR(label->Direction().x(), 1, 1e-9);
    global->SetKalvoraViewerPainting(false);
}

// At compass angle a the label sits at x = -offset * sin a and z = -offset * cos a, its depth
// unchanged. With offset 2 that is (0, -2) at 0 degrees and (-2, 0) at 90, which is to the left of
// the axis as the viewer sees it both times.
TEST_F(LabelsInAView, DepthLabelGoesBesideTheAxisAtRightAnglesToTheView)
{
    TekKvLabelDepthSettings s;
    s.Visible = true;
    auto *label = new TekKvLabelDepth(&scene, &s);
    well->AddChild(label);
    label->SetText("10.0");
    label->SetOffset(2);
    label->SetDepth(10);
    label->UpdateverticalScale(1);
    // Before any pass the label stands at the plain offset. The same x returns at 90 degrees, so
    // the 0-degree pass in between is what shows that it moves.
    EXPECT_DOUBLE_EQ(label->Position().x(), -2);
    global->SetKalvoraViewerPainting(true);
    // Compass 0: the eye west of the well.
    Cull(scene, osg::Vec3d(100 - 300, 0, 50), osg::Vec3d(100, -10, 50), osg::Vec3d(0, 1, 0));
    EXPECT_NEAR(label->Position().x(), 0, 1e-6);
    EXPECT_NEAR(label->Position().z(), -2, 1e-6);
    EXPECT_DOUBLE_EQ(label->Position().y(), -10);
    // Its face turned toward the eye, upright.
    EXPECT_LT(label->Direction().x(), -0.99);
    EXPECT_NEAR(label->Up().y(), 1, 1e-9);
    // Compass 90 degrees: the eye at +Z.
    Cull(scene, osg::Vec3d(100, 0, 50 + 300), osg::Vec3d(100, -10, 50), osg::Vec3d(0, 1, 0));
    EXPECT_NEAR(label->Position().x(), -2, 1e-6);
    EXPECT_NEAR(label->Position().z(), 0, 1e-6);
    // Out of sight (beyond 500): neither drawn nor moved.
    Cull(scene, osg::Vec3d(100 - 3000, 0, 50), osg::Vec3d(100, -10, 50), osg::Vec3d(0, 1, 0));
    // This eye looks along compass 0 again, which would move x to 0 if the label took part. The -2
    // of the previous pass shows it was skipped at a distance of about 3000.
    EXPECT_NEAR(label->Position().x(), -2, 1e-6);
    global->SetKalvoraViewerPainting(false);
}

// Needs the DejaVu fonts installed, since the checks go by font file names. Each change to the
// settings is followed by UpdateSettings, after which the chosen file and slant are read.
TEST(Labels, SlantAndFontStylesReachTheText)
{
    TekKvLabelTopSettings s;
    TekKvLabelTop label(nullptr, &s);
    s.FontName = "DejaVu Sans";
    s.Oblique = 20;
    label.SetText("W 12");
    label.UpdateSettings();
    EXPECT_DOUBLE_EQ(label.AppliedSlant(), 20);
    // Kept as the baseline: the bold file must differ from it. An empty name would make that
    // comparison meaningless, so the test stops there.
    const QString plain = label.FontFile();
    ASSERT_FALSE(plain.isEmpty()) << "no outline font installed";
    s.FontStyles = {TFontStyle::fsBold};
    label.UpdateSettings();
    EXPECT_NE(label.FontFile(), plain);
    EXPECT_TRUE(label.FontFile().contains("Bold", Qt::CaseInsensitive)) << label.FontFile().toStdString();
    // An italic face of its own needs no extra slant.
    s.FontStyles = {TFontStyle::fsItalic};
    label.UpdateSettings();
    EXPECT_TRUE(label.FontFile().contains("Oblique", Qt::CaseInsensitive)
                || label.FontFile().contains("Italic", Qt::CaseInsensitive));
    EXPECT_DOUBLE_EQ(label.AppliedSlant(), 20);
    // A family without an italic face of its own is slanted instead.
    s.FontName = "DejaVu Math TeX Gyre";
    label.UpdateSettings();
    EXPECT_TRUE(label.FontFile().endsWith("DejaVuMathTeXGyre.ttf")) << label.FontFile().toStdString();
    EXPECT_DOUBLE_EQ(label.AppliedSlant(), 32);

    TekKvLabelDepthSettings d;
    // The label must hand back the whole set, underline included, so this compares the styles
    // themselves and not a font file.
    d.FontStyles = {TFontStyle::fsUnderline, TFontStyle::fsBold};
    TekKvLabelDepth depth(nullptr, &d);
    depth.UpdateSettings();
    EXPECT_EQ(depth.FontStyles(), d.FontStyles);
}

} // namespace
