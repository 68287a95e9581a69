// Sky dome object: defaults, hidden by a map, XML, editor.
#include "LightsTestFixture.h"

#include "kvEarthSkyDome.h"
#include "kvEarthSkyDomeEditor.h"
#include "kvKalvoraManagerTree.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace lightstest;

namespace {

// Exercises one sky dome object from outside: its default state, the block a map puts on
// visibility changes, saving and loading, mouse clicks and the editor form. Except where a tree is
// needed, the dome lives on the stack without a parent, and texts shown to the user are read back
// from the fixture's FMessages. Visibility and the hidden-by-map mark are separate states, and the
// order in which they are set decides the result, so the tests keep to fixed sequences. The editor
// tests work the form's widgets and then deliver deferred deletions by hand, as no event loop runs
// in the test body.
const QString kHiddenMessage =
    QStringLiteral("The background sky dome has been hidden temporarily to work around a mysterious error\r"
                   "The sky dome will be shown automatically when the map layer attributes table is closed");

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SkyDomeTest : public LightsTest
{
};

TEST_F(SkyDomeTest, NewSkyDomeDefaults)
{
    TekKvEarthSkyDome dome;
    EXPECT_EQ(dome.DisplayName(), QStringLiteral("New Sky Dome"));
    EXPECT_EQ(dome.ObjectType(), TekKvObjectType::otEarthSkyDome);
    EXPECT_EQ(dome.ImageIndex(), 5);
    EXPECT_FALSE(dome.HiddenByMap());
    EXPECT_TRUE(dome.Visible());
    TekGLEarthSkyDome *gl = dome.GLEarthSkyDome();
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->Parent(), &dome);
    EXPECT_DOUBLE_EQ(gl->SunElevation(), 60);
    EXPECT_EQ(gl->Options(), TEarthSkydomeOptions{TEarthSkydomeOption::esoFadeStarsWithSun});
    const osg::Vec3d up = gl->Up();
    // The direction is compared with a tolerance, so rounding error in the vector does not fail
    // the test.
    EXPECT_NEAR(up.x(), 0, 1e-12);
    EXPECT_NEAR(up.y(), 0, 1e-12);
    EXPECT_NEAR(up.z(), -1, 1e-12);
}

TEST_F(SkyDomeTest, HiddenByMapBlocksShowingWithMessage)
{
    TekKvEarthSkyDome dome;
    // As a map window does: hide, then mark.
    dome.SetVisible(false);
    dome.SetHiddenByMap(true);
    // The mark refuses this call: the dome stays hidden and the user is told why, once.
    dome.SetVisible(true);
    EXPECT_FALSE(dome.Visible());
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], kHiddenMessage);
    EXPECT_EQ(FMessageTypes[0], TMsgDlgType::mtInformation);
    // Unmark, then show.
    dome.SetHiddenByMap(false);
    dome.SetVisible(true);
    EXPECT_TRUE(dome.Visible());
    // Still one message, so showing the dome after the mark is gone is silent.
    EXPECT_EQ(FMessages.size(), 1);
}

TEST_F(SkyDomeTest, HidingWhileHiddenByMapIsIgnored)
{
    TekKvEarthSkyDome dome;
    dome.SetHiddenByMap(true); // marked while still visible
    // The mark blocks hiding as well as showing, but a refused hide says nothing. A caller must
    // therefore hide first and mark second, or the dome stays in view.
    dome.SetVisible(false);
    EXPECT_TRUE(dome.Visible());
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(SkyDomeTest, XmlKeepsNameAndVisibilityOnly)
{
    QDomDocument doc;
    {
        TekKvEarthSkyDome dome;
        dome.SetSilentDisplayName(QStringLiteral("Sky"));
        dome.SetVisible(false);
        // Moved away from the default of 60, so the last check can tell a value that was not saved
        // from one that was.
        dome.GLEarthSkyDome()->SetSunElevation(10);
        QDomElement node = doc.createElement(QStringLiteral("TekKvEarthSkyDome"));
        doc.appendChild(node);
        dome.SaveXML(doc, node);
        EXPECT_TRUE(node.firstChildElement(QStringLiteral("SunElevation")).isNull());
    }
    QDomDocument read;
    // Parsing the text again means the load sees only what was really written out, not the nodes
    // still in memory.
    ASSERT_TRUE(read.setContent(doc.toString()));
    TekKvEarthSkyDome loaded;
    loaded.LoadXML(read, read.documentElement());
    EXPECT_EQ(loaded.DisplayName(), QStringLiteral("Sky"));
    EXPECT_FALSE(loaded.Visible());
    EXPECT_DOUBLE_EQ(loaded.GLEarthSkyDome()->SunElevation(), 60);
}

TEST_F(SkyDomeTest, InfoToolShowsDisplayName)
{
    SetTool(TekKvToolType::ttInfo);
    TekKvEarthSkyDome dome;
    dome.SetSilentDisplayName(QStringLiteral("Sky"));
    // A button release alone triggers the info tool; no press comes before it.
    dome.GLEarthSkyDome()->MouseUp(Qt::LeftButton, TShiftState(), 3, 4);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QStringLiteral("Sky"));
}

TEST_F(SkyDomeTest, DoubleClickOpensEditorOfSelectedObject)
{
    TekKvRootObject *objects = MakeScene();
    auto tree = std::make_unique<TekKalvoraManagerTree>();
    FGlobal->SetKalvoraManager(tree.get());
    auto *dome = new TekKvEarthSkyDome(objects);
    objects->AddChild(dome);
    // Refreshed after the child is added, so the dome is already listed when the click asks for it
    // to be selected.
    tree->RefreshTree();
    FGlobal->SetSelectObjectOn3DClick(true);
    // The press selects the dome in the tree, and the double click then opens the editor of
    // whatever is selected, so the two must come in this order.
    dome->GLEarthSkyDome()->MouseDown(Qt::LeftButton, TShiftState(), 1, 1);
    EXPECT_EQ(tree->SelectedKvObject(), dome);
    dome->GLEarthSkyDome()->MouseDblClick();
    EXPECT_EQ(dome->Editor(), nullptr); // queued
    // Runs the queued request; before this the editor does not exist yet.
    QCoreApplication::processEvents();
    EXPECT_NE(dynamic_cast<TfKvEarthSkyDomeEditor *>(dome->Editor()), nullptr);
    // The tree goes before the scene it shows.
    FGlobal->SetKalvoraManager(&FManager);
    tree.reset();
}

TEST_F(SkyDomeTest, EditorApplyOkClose)
{
    TekKvEarthSkyDome dome;
    dome.SetSilentDisplayName(QStringLiteral("Sky"));
    dome.ShowEditor();
    // A QPointer turns null when the form is destroyed, which is how the checks below see the
    // deletion.
    QPointer<TfKvEarthSkyDomeEditor> e = dynamic_cast<TfKvEarthSkyDomeEditor *>(dome.Editor());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Sky Dome: Sky"));
    EXPECT_EQ(e->leName->text(), QStringLiteral("Sky"));
    EXPECT_TRUE(e->cbVisible->isChecked());

    e->leName->setText(QStringLiteral("Heaven"));
    e->cbVisible->setChecked(false);
    // Taken as a starting count, because earlier steps may have refreshed the tree too; Apply has
    // to add exactly one.
    const int refreshes = FManager.TreeRefreshes;
    e->bApply->click();
    EXPECT_EQ(dome.DisplayName(), QStringLiteral("Heaven"));
    EXPECT_FALSE(dome.Visible());
    EXPECT_EQ(FManager.TreeRefreshes, refreshes + 1);

    e->leName->setText(QStringLiteral("Not applied"));
    e->bClose->click();
    // Closing only schedules the deletion. Deferred deletes are posted events, so they are sent
    // here explicitly; without this the form would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(e.isNull());
    EXPECT_EQ(dome.Editor(), nullptr);
    EXPECT_EQ(dome.DisplayName(), QStringLiteral("Heaven"));

    dome.ShowEditor();
    e = dynamic_cast<TfKvEarthSkyDomeEditor *>(dome.Editor());
    ASSERT_TRUE(e);
    e->cbVisible->setChecked(true);
    // The earlier Apply left the dome hidden, so finding it visible afterwards proves that OK
    // applies the form before closing it.
    e->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(e.isNull());
    EXPECT_TRUE(dome.Visible());
}

TEST_F(SkyDomeTest, EditorApplyWhileHiddenByMapLeavesDomeHidden)
{
    TekKvEarthSkyDome dome;
    dome.SetVisible(false);
    dome.SetHiddenByMap(true);
    dome.ShowEditor();
    auto *e = dynamic_cast<TfKvEarthSkyDomeEditor *>(dome.Editor());
    ASSERT_NE(e, nullptr);
    e->cbVisible->setChecked(true);
    // Apply meets the same block as a direct SetVisible(true): the ticked box does not show the
    // dome, and the same single message appears.
    e->bApply->click();
    EXPECT_FALSE(dome.Visible());
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], kHiddenMessage);
}

} // namespace
