// The profile dialogs in the program, reached through the object manager's
// commands: "Object Properties..." (and a double click on the wall, and the
// profile window's "Properties...") open the profile's dialog, whose node
// grid moves the wall; "Multiple Object Properties..." applies one setting to
// ten profiles; "Generate Profile Group..." lays out 20 parallel profiles at
// the spacing entered; "Import Profiles..." reads a shape file into a group
// and "Import Regions..." of a file without lines or polygons imports nothing.
#include "TestUtils.h"

#include "kvAppDialogs.h"
#include "kvColor.h"
#include "kvExtentFrame.h"
#include "kvFenceProfile.h"
#include "kvFileNamesQuestion.h"
#include "kvFenceProfileEditor.h"
#include "kvFenceProfileGenerator.h"
#include "kvFenceProfileWindow.h"
#include "kvFenceProfilesEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvProgramClasses.h"
#include "kvUserQuestion.h"
#include "kvXYZPoints.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "qmFontDialog.h"
#include "kvModalSteps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs five rounds of event processing, because handling one event can post others. The tests call
// it after close() and expect the editor's QPointer to be null afterwards.
void DialogsPump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A program with an empty project; message boxes answered by the handler.
class ProfileDialogsProgram : public ::testing::Test
{
protected:
    // The handlers go in before the main form is built, so a dialog or message raised during
    // start-up is answered here instead of waiting for a user.
    void SetUp() override
    {
        RegisterProgramClasses();
        // The handler looks at the member modal at the time of the call, so a test can assign a
        // new function between two commands without installing anything again. With no function
        // set, a dialog is answered as Rejected.
        oldModal =
            SetModalHandler([this](QDialog &ADialog) { return modal ? modal(ADialog) : int(QDialog::Rejected); });
        oldDlg = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            // Records the text before answering. Tests compare the whole list, so a message shown
            // twice or an unexpected one makes them fail too.
            asked << AText;
            return answer;
        });
        global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), tempRoot.path());
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        // Drops whatever was said during start-up, so a test sees messages from its own commands.
        // NewProject comes after this and can still add to the list, which is why the tests clear
        // it again where an exact list counts.
        asked.clear();
        main->NewProject(false);
        DialogsPump();
        // The walls the tests build, type or generate lie inside this extent: eastings from 500000
        // to 520100 and northings from 6200000 to 6210000.
        ProjectSettings()->SceneExtent() = TqmExtent(400000, 600000, 6100000, 6300000, -1000, 1000);
        tree = main->KalvoraManager();
    }
    // Undoes SetUp backwards: the form goes before the global object that was made ahead of it,
    // and the handlers are put back last, so questions raised while the form is destroyed are
    // still answered. They capture this fixture and must not stay installed after it.
    void TearDown() override
    {
        main.reset();
        global.reset();
        SetMessageDlgHandler(oldDlg);
        SetModalHandler(oldModal);
    }
    // Fetches a command by its name. Its enabled state reflects the last UpdateManagerActions, so
    // call Select first when that state matters.
    QAction *Command(const char *AName) { return tree->Menus()->Action(QString::fromLatin1(AName)); }
    // The order matters: the refresh gives a newly added object its node, the node can then be
    // found and selected, and the actions are updated last because they depend on the selection.
    void Select(TekKvObject *AObject)
    {
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
    }
    TekKvObject *Root() { return TekKalvoraManager::Scene()->KvRootObject(); }
    // Builds a straight wall running east: two nodes at the same northing, ALength apart. With AX
    // 500000 and ALength 1000 the nodes lie at 500000 and 501000. The caller gets a plain pointer
    // to an object that has been added to its parent and must not delete it.
    TekKvFenceProfile *NewProfile(TekKvObject *AParent, const QString &AName, double AX, double AY, double ALength)
    {
        auto *p = new TekKvFenceProfile(AParent);
        AParent->AddChild(p);
        p->SetSilentDisplayName(AName);
        p->FenceNodes()->AddNew(AX, AY, 0);
        p->FenceNodes()->AddNew(AX + ALength, AY, 0);
        // The nodes were put straight into the node list, so the segments are built from them
        // here, once both are present.
        p->UpdateSegments();
        p->UpdateSettings();
        return p;
    }

    QTemporaryDir tempRoot;
    TModalHandler oldModal;
    TMessageDlgHandler oldDlg;
    // Answers the modal dialogs of the running test, and its return value becomes the dialog's
    // result. The tests' functions capture local variables by reference, so one must not be called
    // after the scope it was written in has ended.
    std::function<int(QDialog &)> modal;
    QStringList asked;
    // Read at each message, so changing it in the middle of a test affects the questions that
    // follow.
    TModalResult answer = TModalResult::mrYes;
    std::unique_ptr<TekKalvoraGlobal> global;
    std::unique_ptr<TfMain> main;
    TekKalvoraManagerTree *tree = nullptr;
};

// Opens the same profile's dialog in three ways and finds it through profile->Editor(). This
// dialog does not pass through the modal function: trigger() returns while it is open, and the
// test then works on its controls directly.
TEST_F(ProfileDialogsProgram, ProfileDialogFromPropertiesWallAndWindowAndItsGridMovesTheWall)
{
    TekKvFenceProfile *profile = NewProfile(Root(), QStringLiteral("Section"), 500000, 6200500, 1000);
    Select(profile);
    QAction *properties = Command("aManagerObjectProperties");
    ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
    properties->trigger();
    // A QPointer turns null when the dialog is deleted. That lets the test tell a dialog that
    // stayed open from one that is gone, where a plain pointer would dangle.
    QPointer<TfKvFenceProfileEditor> editor = dynamic_cast<TfKvFenceProfileEditor *>(profile->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().left(7), QStringLiteral("Profile"));
    // One heading row and two nodes. Cells takes the column first, then the row, so Cells(1, 2) is
    // the easting of the second node: 500000 + 1000.
    ASSERT_EQ(editor->sgNodes->RowCount(), 3);
    EXPECT_EQ(editor->sgNodes->Cells(1, 2), QStringLiteral("501000.000"));
    EXPECT_EQ(editor->lProfileLength->text(), QStringLiteral("1000.000"));

    // A typed node moves the wall at Apply.
    editor->sgNodes->SetCells(1, 2, QStringLiteral("501500"));
    editor->sgNodes->SetCells(2, 2, QStringLiteral("6201000"));
    editor->bApply->click();
    ASSERT_EQ(profile->FenceNodes()->Count(), 2);
    EXPECT_DOUBLE_EQ((*profile->FenceNodes())[1]->Easting(), 501500);
    EXPECT_DOUBLE_EQ((*profile->FenceNodes())[1]->Northing(), 6201000);
    ASSERT_EQ(profile->SegmentCount(), 1);
    EXPECT_DOUBLE_EQ(profile->Segment(0)->EndX(), 501500);
    EXPECT_DOUBLE_EQ(profile->Segment(0)->EndY(), 6201000);
    // The first node stays at 500000, 6200500 and the second is now at 501500, 6201000, so the
    // wall is 1500 by 500 and about 1581.14 long.
    EXPECT_DOUBLE_EQ(profile->GetLengthFence(), std::hypot(1500.0, 500.0));
    // Nodes changed elsewhere are listed again.
    profile->AddNode();
    EXPECT_EQ(editor->sgNodes->RowCount(), 1 + profile->FenceNodes()->Count());

    // A cell that is no number stops Apply with its message and keeps the dialog.
    asked.clear();
    // Kept to show that a refused Apply leaves the node as it was.
    const double before = (*profile->FenceNodes())[0]->Easting();
    // Row 1 holds node 0, because row 0 is the heading. The message names the column and the row,
    // here 1 and 1.
    editor->sgNodes->SetCells(1, 1, QStringLiteral("east"));
    editor->bOK->click();
    // If OK had closed the dialog, these events would let it disappear, so the null check after
    // them means something.
    DialogsPump();
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Invalid node value: 1 (row 1)")});
    EXPECT_EQ((*profile->FenceNodes())[0]->Easting(), before);
    editor->close();
    DialogsPump();
    EXPECT_TRUE(editor.isNull());

    // A double click on the wall opens the same dialog.
    Select(profile);
    // The event is a callable member. It is checked for a target and then called directly, so no
    // mouse position or picking in the scene is involved.
    ASSERT_TRUE(profile->GLFreeform()->OnMouseDblClick);
    profile->GLFreeform()->OnMouseDblClick(profile->GLFreeform());
    DialogsPump();
    editor = dynamic_cast<TfKvFenceProfileEditor *>(profile->Editor());
    ASSERT_NE(editor, nullptr);
    // Closed and pumped before the next part, so the editor found there is one opened by the
    // profile window's command.
    editor->close();
    DialogsPump();

    // The profile window's "Object Properties...(name)" with no object under the mouse.
    profile->SetProfileWindowVisible(true);
    DialogsPump();
    auto *window = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(window, nullptr);
    // Brings the window's actions up to date before the text and enabled state of aProperties are
    // read.
    window->EnableDisable();
    QAction *windowProperties = window->findChild<QAction *>(QStringLiteral("aProperties"));
    ASSERT_NE(windowProperties, nullptr);
    EXPECT_EQ(windowProperties->text(), QStringLiteral("Object Properties...(Section)"));
    ASSERT_TRUE(windowProperties->isEnabled()) << windowProperties->toolTip().toStdString();
    windowProperties->trigger();
    editor = dynamic_cast<TfKvFenceProfileEditor *>(profile->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->cbWinVisible->isChecked());
    // The window's top plot command and the dialog's box agree.
    QAction *topPlot = window->findChild<QAction *>(QStringLiteral("aTopPlotVisible"));
    ASSERT_NE(topPlot, nullptr);
    // The starting state is read instead of assumed. The command must then flip both the open
    // dialog's box and the stored setting.
    const bool shown = editor->cbTopPlotVisible->isChecked();
    topPlot->trigger();
    EXPECT_EQ(editor->cbTopPlotVisible->isChecked(), !shown);
    EXPECT_EQ(profile->Settings().TopPlotVisible, !shown);
    editor->close();
    profile->CloseProfileWindow();
    DialogsPump();
}

// The lengths are 100 + i for i from 0 to 9, so they add up to 1000 + 45 = 1045, the group length
// expected in the dialog. The bottoms differ as well, from -50 to -59, to show that an unticked
// setting is left alone.
TEST_F(ProfileDialogsProgram, ManyProfilesDialogAppliesOneSettingToTenProfiles)
{
    auto *group = new TekKvObject(Root());
    Root()->AddChild(group);
    group->SetSilentDisplayName(QStringLiteral("Lines"));
    std::vector<TekKvFenceProfile *> profiles;
    for (int i = 0; i < 10; ++i) {
        profiles.push_back(NewProfile(group, QStringLiteral("L%1").arg(i), 500000, 6200000 + 100 * i, 100 + i));
        profiles.back()->SetBottom(-50 - i);
    }
    // One top elevation is set apart from the others, so the new value has to replace differing
    // values.
    profiles[3]->SetTop(80);
    // A blankable object: its buffer, edited for the first profile, goes to all.
    auto *points = new TekKvXYZPoints(Root());
    Root()->AddChild(points);
    points->SetSilentDisplayName(QStringLiteral("Samples"));
    Select(group);
    QAction *multi = Command("aManagerProfilesEditor");
    ASSERT_TRUE(multi->isVisible());
    ASSERT_TRUE(multi->isEnabled()) << multi->toolTip().toStdString();
    QString caption, groupLength;
    // Runs inside multi->trigger(), while the dialog exists. The cast is checked because the
    // handler receives whatever modal dialog comes up, and a wrong one is rejected instead of
    // used.
    modal = [&](QDialog &ADialog) {
        auto *e = dynamic_cast<TfKvFenceProfilesEditor *>(&ADialog);
        EXPECT_NE(e, nullptr);
        if (!e)
            return int(QDialog::Rejected);
        caption = e->windowTitle();
        groupLength = e->lProfileLengthGroup->text();
        e->cbOutline->setChecked(false);
        e->cbWinShowNodes->setChecked(true);
        // The tick decides whether the elevation beside it is applied. The bottom elevation is
        // left unticked, and the profiles keep their own.
        e->cbTopElevation->setChecked(true);
        e->seTopElevation->setValue(120);
        // Row 0 is the heading, so the search starts at 1. Column 0 has the object's name and
        // column 1 its buffer.
        for (int r = 1; r < e->sgBuffers->RowCount(); ++r)
            if (e->sgBuffers->Cells(0, r) == QLatin1String("Samples"))
                e->sgBuffers->SetCells(1, r, QStringLiteral("75.00"));
        e->bOK->click();
        // OK has already set the dialog's result, and it is handed on so the command sees the same
        // outcome as after a user's click.
        return e->result();
    };
    multi->trigger();
    EXPECT_EQ(caption, QStringLiteral("Multiple Profiles (10)"));
    EXPECT_EQ(groupLength, QStringLiteral("Current Group (10 profiles): 1045.00"));
    // One question for the whole group, not one for each of the ten profiles, with the value shown
    // to two decimals.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure that you want to set top elevation to 120.00 for all "
                                                "profiles?")});
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(profiles[std::size_t(i)]->Top(), 120);
        EXPECT_EQ(profiles[std::size_t(i)]->Bottom(), -50 - i); // unticked: each keeps its own
        EXPECT_FALSE(profiles[std::size_t(i)]->OutlineVisible());
        EXPECT_TRUE(profiles[std::size_t(i)]->Settings().WinShowNodes);
        const TekKvBufferInfo *buffer = profiles[std::size_t(i)]->BufferInfosRead()->Find(
            QStringLiteral("TekKvXYZPoints"), QStringLiteral("Samples"));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->Buffer(), 75);
    }

    // No to the question writes nothing.
    profiles[5]->SetTop(90);
    answer = TModalResult::mrNo;
    modal = [&](QDialog &ADialog) {
        auto *e = dynamic_cast<TfKvFenceProfilesEditor *>(&ADialog);
        e->cbOutline->setChecked(true);
        e->cbTopElevation->setChecked(true);
        e->seTopElevation->setValue(150);
        // The outline is ticked too, though the question speaks of the top elevation alone. After
        // the No it must stay off: the refusal stops the whole Apply, not just the elevation.
        e->bApply->click();
        return int(QDialog::Rejected);
    };
    multi->trigger();
    EXPECT_EQ(profiles[0]->Top(), 120);
    EXPECT_EQ(profiles[5]->Top(), 90);
    EXPECT_FALSE(profiles[0]->OutlineVisible());
}

// "Title Font..." and "Axes Font..." of the profile dialog and of the
// many-profiles dialog, answered as a user: the dialog starts at the profile's
// chart font with its size; the profile dialog's has strike-out and underline
// but no colour (a chart font has none), the many-profiles dialog's has no
// effects part at all; OK of the form writes name, style and size.
struct TChartFontCase
{
    const char *Form;
    // True for the title font, false for the font of the axes. It selects the settings fields and
    // the button used.
    bool Title;
    // Whether the font dialog shows its effects part. It is true for the profile dialog and false
    // for the many-profiles dialog, so the checks below also use it to decide how many profiles
    // must have changed.
    bool Effects;
};

TEST_F(ProfileDialogsProgram, ChartFontButtonsOfTheProfileDialogs)
{
    const TChartFontCase cases[] = {
        {"profile", true, true},
        {"profile", false, true},
        {"many profiles", true, false},
        {"many profiles", false, false},
    };
    for (const TChartFontCase &c : cases) {
        SCOPED_TRACE(std::string(c.Form) + (c.Title ? " title" : " axes"));
        auto *group = new TekKvObject(Root());
        Root()->AddChild(group);
        group->SetSilentDisplayName(QStringLiteral("Lines %1").arg(&c - cases));
        std::vector<TekKvFenceProfile *> profiles;
        for (int i = 0; i < 2; ++i) {
            profiles.push_back(NewProfile(group, QStringLiteral("L%1").arg(i), 500000, 6200000 + 100 * i, 500));
            TekKvFenceProfile::TSettings &s = profiles.back()->Settings();
            (c.Title ? s.TitleFontName : s.AxisFontName) = QStringLiteral("DejaVu Sans");
            (c.Title ? s.TitleFontSize : s.AxisFontSize) = 11;
            (c.Title ? s.TitleFontStyles : s.AxisFontStyles) = QStringList{QStringLiteral("fsItalic")};
        }
        TekKvFenceProfile *profile = profiles[0];
        // Inside the loop this flag hides the fixture's list of messages. It records that the font
        // dialog really came up, without which the checks in the step would not have run.
        bool asked = false;
        // The step is set up before the button is clicked, because the click does not return until
        // the font dialog is answered. Returning false means that the widget was not the font
        // dialog; true means that the step is finished.
        kvtest::TModalSteps steps({[&](QWidget *w) {
            auto *d = qobject_cast<TqmFontDialog *>(w);
            if (!d)
                return false;
            asked = true;
            EXPECT_TRUE(d->seSize->isVisible());
            EXPECT_EQ(d->seSize->value(), 11);
            EXPECT_EQ(d->cbFontName->currentText(), QStringLiteral("DejaVu Sans"));
            EXPECT_EQ(d->cbFontStyle->currentText(), QStringLiteral("Italic"));
            EXPECT_FALSE(d->cbColor->isVisible());
            EXPECT_EQ(d->gbEffects->isVisible(), c.Effects);
            EXPECT_EQ(d->chkUnderline->isVisible(), c.Effects);
            d->cbFontName->setCurrentText(QStringLiteral("DejaVu Serif"));
            d->cbFontStyle->setCurrentIndex(d->cbFontStyle->findText(QStringLiteral("Bold")));
            d->seSize->setValue(15);
            if (c.Effects)
                d->chkUnderline->setChecked(true);
            d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            return true;
        }});
        // The two forms need different handling: the profile dialog stays open after trigger() and
        // is worked from here, while the many-profiles dialog is worked from the modal function
        // during trigger().
        if (QString::fromLatin1(c.Form) == QLatin1String("profile")) {
            Select(profile);
            Command("aManagerObjectProperties")->trigger();
            QPointer<TfKvFenceProfileEditor> editor = dynamic_cast<TfKvFenceProfileEditor *>(profile->Editor());
            ASSERT_NE(editor, nullptr);
            (c.Title ? editor->bTitleFont : editor->bAxisFont)->click();
            editor->bOK->click();
        } else {
            Select(group);
            QAction *multi = Command("aManagerProfilesEditor");
            ASSERT_TRUE(multi->isEnabled()) << multi->toolTip().toStdString();
            modal = [&](QDialog &ADialog) {
                auto *e = dynamic_cast<TfKvFenceProfilesEditor *>(&ADialog);
                EXPECT_NE(e, nullptr);
                if (!e)
                    return int(QDialog::Rejected);
                (c.Title ? e->bTitleFont : e->bAsixFont)->click();
                e->bOK->click();
                return e->result();
            };
            multi->trigger();
            // The function refers to variables of this pass of the loop, so it is removed before
            // they go out of scope.
            modal = nullptr;
        }
        EXPECT_TRUE(asked);
        EXPECT_TRUE(steps.Done());
        // Bold replaces the italic set at the start instead of joining it. Underline follows only
        // where the dialog could offer it, and the order in the list counts in the comparison.
        QStringList want{QStringLiteral("fsBold")};
        if (c.Effects)
            want << QStringLiteral("fsUnderline");
        // The profile dialog edits its profile only, the many-profiles dialog all.
        for (std::size_t i = 0; i < (c.Effects ? 1u : 2u); ++i) {
            const TekKvFenceProfile::TSettings &s = profiles[i]->Settings();
            EXPECT_EQ(c.Title ? s.TitleFontName : s.AxisFontName, QStringLiteral("DejaVu Serif"));
            EXPECT_EQ(c.Title ? s.TitleFontSize : s.AxisFontSize, 15);
            EXPECT_EQ(c.Title ? s.TitleFontStyles : s.AxisFontStyles, want);
        }
        profile->CloseEditor();
    }
}

// A click on the form's colour panel opens the colour dialog at the panel's
// colour, as "Color" does; the panel takes the chosen colour.
TEST_F(ProfileDialogsProgram, ManyProfilesColourPanelOpensTheColourDialog)
{
    auto *group = new TekKvObject(Root());
    Root()->AddChild(group);
    group->SetSilentDisplayName(QStringLiteral("Lines"));
    for (int i = 0; i < 2; ++i)
        NewProfile(group, QStringLiteral("L%1").arg(i), 500000, 6200000 + 100 * i, 100 + i);
    Select(group);
    QAction *multi = Command("aManagerProfilesEditor");
    ASSERT_TRUE(multi->isEnabled()) << multi->toolTip().toStdString();
    const QColor chosen(200, 100, 50);
    QColor before, started, after;
    bool seen = false;
    modal = [&](QDialog &ADialog) {
        auto *e = dynamic_cast<TfKvFenceProfilesEditor *>(&ADialog);
        EXPECT_NE(e, nullptr);
        if (!e)
            return int(QDialog::Rejected);
        before = kv::toQColor(e->PanelColor());
        // Queued before the click, because the click blocks until the colour dialog closes. The
        // timer fires in that dialog's own event loop, where it is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            started = d->currentColor();
            d->setCurrentColor(chosen);
            d->accept();
        });
        // The user's click on the panel.
        const QPointF at(5, 5);
        // A press reports the left button as held and a release reports none held, as Qt does for
        // a real click. The global position is derived from the same point, so the two agree.
        QMouseEvent press(QEvent::MouseButtonPress, at, e->pColor->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, e->pColor->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers at once, so when both calls are back the colour dialog has been
        // answered and the panel can be read.
        QCoreApplication::sendEvent(e->pColor, &press);
        QCoreApplication::sendEvent(e->pColor, &release);
        after = kv::toQColor(e->PanelColor());
        return int(QDialog::Rejected);
    };
    multi->trigger();
    // Checked first, because without the dialog the started colour would be an invalid QColor and
    // the comparison would say nothing.
    ASSERT_TRUE(seen) << "the colour dialog was shown";
    EXPECT_EQ(started, before);
    EXPECT_EQ(after, chosen);
}

TEST_F(ProfileDialogsProgram, GeneratorLaysTwentyParallelProfilesAtTheSpacing)
{
    // A map, listed and checked in "Add To Maps": each group becomes one of its layers.
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    // Added to the scene before the generator is opened, so its list of maps can offer it.
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Overview"));
    Select(Root());
    QAction *generate = Command("aManagerProfilesGenerate");
    ASSERT_TRUE(generate->isEnabled()) << generate->toolTip().toStdString();
    // The extent is entered in the dialog as it stands. The side across the lines divided by the
    // spacing gives the number of profiles, and the other side gives their length: 2000 for the
    // first case, 1000 for the second.
    struct Case
    {
        int orientation;
        double minX, maxX, minY, maxY, spacing;
        const char *name;
    };
    // West-East: 10000 high at 500 gives 20 lines from the north edge; South-North: 6000 wide at 300.
    const Case cases[] = {{0, 500000, 502000, 6200000, 6210000, 500, "WE"},
                          {2, 510000, 516000, 6200000, 6201000, 300, "SN"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        modal = [&](QDialog &ADialog) {
            auto *g = dynamic_cast<TfKvFenceProfileGenerator *>(&ADialog);
            EXPECT_NE(g, nullptr);
            if (!g)
                return int(QDialog::Rejected);
            g->frExtent->seMinX->setValue(c.minX);
            g->frExtent->seMaxX->setValue(c.maxX);
            g->frExtent->seMinY->setValue(c.minY);
            g->frExtent->seMaxY->setValue(c.maxY);
            g->seSpacing->setValue(c.spacing);
            g->SetOrientation(c.orientation);
            g->leGroupName->setText(QString::fromLatin1(c.name));
            g->bGenerate->click();
            return int(QDialog::Rejected);
        };
        asked.clear();
        // The count beforehand is also the index of the layer the new group should get.
        const int layers = map->Layers()->Count();
        QStringList listedMaps;
        // This has to be a copy: modal is replaced next, and a wrapper that called modal itself
        // would call itself without end.
        const auto fill = modal;
        modal = [&](QDialog &ADialog) {
            if (auto *g = dynamic_cast<TfKvFenceProfileGenerator *>(&ADialog))
                for (int i = 0; i < g->clbMaps->count(); ++i)
                    listedMaps << g->clbMaps->item(i)->text();
            return fill(ADialog);
        };
        generate->trigger();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(listedMaps, QStringList{QStringLiteral("Overview")});
        ASSERT_EQ(map->Layers()->Count(), layers + 1);
        EXPECT_EQ(map->Layers()->Items(layers)->DisplayName(), QString::fromLatin1(c.name));
        TekKvObject *group = nullptr;
        for (int i = 0; i < Root()->Count(); ++i)
            if (auto *o = dynamic_cast<TekKvObject *>(Root()->Children(i));
                o && o->DisplayName() == QLatin1String(c.name))
                group = o;
        ASSERT_NE(group, nullptr);
        // The group opens in the object manager with its profiles shown.
        TekKvNode *node = tree->NodeOfObject(group);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(tree->isExpanded(tree->Model()->IndexOf(node)));
        ASSERT_EQ(group->Count(), 20);
        // The lines lie half a spacing in from the edges. West-East runs from 6210000 - 250 =
        // 6209750 down to 6200250 for i = 19, with nodes from east to west. South-North runs from
        // 510150 to 515850, with nodes from south to north. Names count from 1, so i = 0 is
        // "WE_1".
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(i);
            auto *p = dynamic_cast<TekKvFenceProfile *>(group->Children(i));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->DisplayName(), QStringLiteral("%1_%2").arg(QLatin1String(c.name)).arg(i + 1));
            ASSERT_EQ(p->FenceNodes()->Count(), 2);
            const TqmCoord *a = (*p->FenceNodes())[0], *b = (*p->FenceNodes())[1];
            if (c.orientation == 0) {
                EXPECT_DOUBLE_EQ(a->Easting(), c.maxX);
                EXPECT_DOUBLE_EQ(b->Easting(), c.minX);
                EXPECT_DOUBLE_EQ(a->Northing(), c.maxY - c.spacing / 2 - i * c.spacing);
                EXPECT_DOUBLE_EQ(b->Northing(), a->Northing());
            } else {
                EXPECT_DOUBLE_EQ(a->Easting(), c.minX + c.spacing / 2 + i * c.spacing);
                EXPECT_DOUBLE_EQ(b->Easting(), a->Easting());
                EXPECT_DOUBLE_EQ(a->Northing(), c.minY);
                EXPECT_DOUBLE_EQ(b->Northing(), c.maxY);
            }
            EXPECT_EQ(p->Top(), 100);
            EXPECT_EQ(p->Bottom(), -100);
        }
        // Generating also stores half the spacing as the default buffer: 250 after the first case,
        // 150 after the second.
        EXPECT_DOUBLE_EQ(
            ProgramRegistry()->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"), 0.0),
            c.spacing / 2);
    }
    // A name that differs from an existing group's only in case is refused.
    modal = [&](QDialog &ADialog) {
        auto *g = dynamic_cast<TfKvFenceProfileGenerator *>(&ADialog);
        // Relies on the group "WE" made in the loop above, which must have run first.
        g->leGroupName->setText(QStringLiteral("we"));
        g->bGenerate->click();
        return int(QDialog::Rejected);
    };
    asked.clear();
    const int groups = Root()->Count();
    generate->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("A group object with this name already exists!")});
    EXPECT_EQ(Root()->Count(), groups);

    // An area narrower than the spacing across the lines gives no vertical
    // profile: the user is told and nothing is made, the group included.
    modal = [&](QDialog &ADialog) {
        auto *g = dynamic_cast<TfKvFenceProfileGenerator *>(&ADialog);
        // The area is 100 wide, less than even half the spacing of 500.
        g->frExtent->seMinX->setValue(520000);
        g->frExtent->seMaxX->setValue(520100);
        g->frExtent->seMinY->setValue(6200000);
        g->frExtent->seMaxY->setValue(6201000);
        g->seSpacing->setValue(500);
        g->SetOrientation(3);
        g->leGroupName->setText(QStringLiteral("Narrow"));
        g->bGenerate->click();
        return int(QDialog::Rejected);
    };
    asked.clear();
    generate->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "The profile spacing is too large compared to the area. No profiles are generated")});
    EXPECT_EQ(Root()->Count(), groups);
}

TEST_F(ProfileDialogsProgram, ImportProfilesReadsAShapeFileIntoAGroup)
{
    // The shape files are made on the spot with GDAL's ogr2ogr, so without that program the whole
    // test is skipped, not failed.
    if (!kvtest::haveProgram(QStringLiteral("ogr2ogr")))
        GTEST_SKIP() << "ogr2ogr is needed";
    // Set before the import, since the file is in degrees (EPSG:4326) and the nodes are expected
    // in the project's UTM system.
    ProjectSettings()->SetEPSG(25832);
    QTemporaryDir dir;
    const QString csv = QDir(dir.path()).filePath(QStringLiteral("lines.csv"));
    {
        // The inner block closes the file before ogr2ogr reads it. The geometry is quoted in the
        // text because it contains a comma itself.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "WKT,NAME\n\"LINESTRING(9.5 56.1,9.6 56.2)\",East\n\"LINESTRING(9.4 56.0,9.5 56.0)\",West\n";
    }
    const QString shp = QDir(dir.path()).filePath(QStringLiteral("lines.shp"));
    // GEOM_POSSIBLE_NAMES makes the WKT column the geometry, and KEEP_GEOM_COLUMNS=NO keeps it out
    // of the attributes, so NAME is what remains to choose as the name field.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("ogr2ogr"),
                                 {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-a_srs"),
                                  QStringLiteral("EPSG:4326"), QStringLiteral("-oo"),
                                  QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                                  QStringLiteral("KEEP_GEOM_COLUMNS=NO"), shp, csv}),
              0);
    // Stands in for the file dialog. It captures local variables, so the previous handler is put
    // back right after the command, before an assertion can leave the test.
    const TFileNamesHandler oldFiles = SetFileNamesUi([&](TFileNamesQuestion &AQuestion) {
        EXPECT_EQ(AQuestion.Title, QStringLiteral("Import Profiles"));
        AQuestion.FileNames = {shp};
        return true;
    });
    QString fieldCaption;
    // Started before the command, because trigger() waits in the name field question. The ASSERT
    // inside leaves this function alone, not the test.
    QTimer::singleShot(100, [&] {
        auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        fieldCaption = d->windowTitle();
        d->setTextValue(QStringLiteral("NAME"));
        d->accept();
    });
    Select(Root());
    asked.clear();
    Command("aManagerProfilesImport")->trigger();
    SetFileNamesUi(oldFiles);
    EXPECT_EQ(fieldCaption, QStringLiteral("Name Field"));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    TekKvObject *group = nullptr;
    for (int i = 0; i < Root()->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(Root()->Children(i));
            o && o->DisplayName() == QLatin1String("Imported Profiles"))
            group = o;
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Count(), 2);
    // East comes first in the CSV file, yet West is expected as the first child: the group is not
    // in the order of the file.
    auto *west = dynamic_cast<TekKvFenceProfile *>(group->Children(0));
    ASSERT_NE(west, nullptr);
    EXPECT_EQ(west->DisplayName(), QStringLiteral("West"));
    // In the project's system: UTM easting near 9 degrees east.
    EXPECT_GT((*west->FenceNodes())[0]->Easting(), 400000);
    // Degrees taken over unconverted, 9.4 and 56.0, would fail both limits.
    EXPECT_GT((*west->FenceNodes())[0]->Northing(), 6000000);

    // "Import Regions..." of a file with points only: one message, nothing imported, no group left.
    const QString pointsCsv = QDir(dir.path()).filePath(QStringLiteral("points.csv"));
    {
        QFile f(pointsCsv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "WKT,NAME\n\"POINT(9.5 56.1)\",P\n";
    }
    const QString pointsShp = QDir(dir.path()).filePath(QStringLiteral("points.shp"));
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("ogr2ogr"),
                                 {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-a_srs"),
                                  QStringLiteral("EPSG:4326"), QStringLiteral("-oo"),
                                  QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                                  QStringLiteral("KEEP_GEOM_COLUMNS=NO"), pointsShp, pointsCsv}),
              0);
    const TFileNamesHandler oldFiles2 = SetFileNamesUi([&](TFileNamesQuestion &AQuestion) {
        AQuestion.FileNames = {pointsShp};
        return true;
    });
    QTimer::singleShot(100, [&] {
        // Unlike in the first import, the question may fail to appear here, since the file has no
        // lines to name. It is accepted if it does.
        if (auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget()))
            d->accept();
    });
    // Counted after the first import, so "Imported Profiles" is included and a further group would
    // show as one more.
    const int children = Root()->Count();
    asked.clear();
    Command("aManagerRegionsImport")->trigger();
    SetFileNamesUi(oldFiles2);
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("No lines or polygons found in")))
        << asked.first().toStdString();
    EXPECT_EQ(Root()->Count(), children);

    // A good shape file chosen with a CSV file whose name holds a blank: nothing is imported.
    const QString blank = QDir(dir.path()).filePath(QStringLiteral("two lines.csv"));
    {
        QFile f(blank);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "ID;X;Y\nA;1;2\nA;3;4\n";
    }
    const TFileNamesHandler oldFiles3 = SetFileNamesUi([&](TFileNamesQuestion &AQuestion) {
        // The first file was imported without trouble above, so the refusal can only come from the
        // second, and it must hold back the good one as well.
        AQuestion.FileNames = {shp, blank};
        return true;
    });
    asked.clear();
    Command("aManagerProfilesImport")->trigger();
    SetFileNamesUi(oldFiles3);
    // One message for the whole choice of files, and the count below shows that no empty group is
    // left behind.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Root()->Count(), children);
}

} // namespace
