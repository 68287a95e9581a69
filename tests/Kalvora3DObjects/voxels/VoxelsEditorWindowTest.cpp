// The "Voxel Editor" window on a voxel model: it shows and writes back the
// model's edit parameters, enables its commands by the selection and the
// active selectors, steps the level of detail by halves and keeps its
// settings in a file.
#include "VoxelsTestSupport.h"
#include "kvVoxels.h"
#include "kvVoxelsEditorForm.h"

#include "TestAnswers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using voxeltest::Block;
using voxeltest::Fill;

namespace {

// Turns the parameters into text by way of a file, so one string comparison covers everything
// SaveToFile writes. A file that can't be opened gives an empty string.
std::string SavedXml(const TekKvVoxelEditParams &AParams, const QString &AFileName)
{
    AParams.SaveToFile(AFileName);
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Gives the parameters recognisable values for the round trip. The freeform, horizontal, vertical
// and voxel lists are read at index 0 without adding anything, so a new parameter object must
// already hold an item there; coordinates, regions and surfaces are appended with AddNew.
void FillParams(TekKvVoxelEditParams &P)
{
    auto *file = P.SelectorParamsFreeformFile().Item<TekVoxelSelectorParamFreeformFile>(0);
    file->Active = true;
    file->CenterX = 1234.5;
    file->CenterY = -77.5;
    file->CenterZ = 12.5;
    file->SizeX = 40;
    file->SizeY = 30;
    file->SizeZ = 8;
    file->RotateZ = 45;
    file->SelectorType = TekVoxelSelectorFreeformType::sftOutside;
    auto *hori = P.SelectorParamsFreeformHori().Item<TekVoxelSelectorParamFreeformHori>(0);
    hori->Active = true;
    hori->MaxZ = 20;
    hori->MinZ = -5;
    auto *vert = P.SelectorParamsFreeformVert().Item<TekVoxelSelectorParamFreeformVert>(0);
    // Active is not set here, although other values are: the "Vertical" tab is later expected
    // without a star.
    vert->Buffer = 35;
    vert->SelectorType = TekVoxelSelectorFreeformType::sftOutside;
    // The sign of v picks the whole row: 10.0 gives an active AY row with RMax, -3.5 an inactive
    // AZ row with RMin. The list thus mixes both states and both limit types.
    for (double v : {10.0, -3.5}) {
        auto *c = static_cast<TekVoxelSelectorParamCoord *>(P.SelectorParamsCoords().AddNew());
        c->Active = v > 0;
        c->Value = v;
        c->SelectorTypeA = v > 0 ? TekVoxelSelectorCoordTypeA::sctAY : TekVoxelSelectorCoordTypeA::sctAZ;
        c->SelectorTypeR = v > 0 ? TekVoxelSelectorCoordTypeR::sctRMax : TekVoxelSelectorCoordTypeR::sctRMin;
    }
    auto *r = static_cast<TekVoxelSelectorParamRegion *>(P.SelectorParamsRegions().AddNew());
    r->Active = true;
    r->SelectorTypeH = TekVoxelSelectorRegionTypeH::srtHOutside;
    r->SetRegionName(QStringLiteral("Basin"));
    auto *s = static_cast<TekVoxelSelectorParamSurface *>(P.SelectorParamsSurfaces().AddNew());
    s->SelectorTypeH = TekVoxelSelectorSurfaceTypeH::sstHInside;
    s->SelectorTypeV = TekVoxelSelectorSurfaceTypeV::sstVMax;
    s->SetSurfaceName(QStringLiteral("Top"));
    P.SelectorParamsVoxels().GetItem(0)->Active = true;
    TqmVoxParams &vp = P.VoxParams();
    // Differs from the 25 that a new window shows, so a control not loaded from the model would be
    // noticed in the comparison.
    vp.SetLodMaxHori(12.5);
    vp.SetLodMaxVert(0.5);
    vp.SetVoxMethod(TVoxlationMethod::ovmFill);
    vp.SetJoinNodes(true);
    vp.SetJoinVoxels(true);
    vp.SetParameter(QStringLiteral("VAL"));
}

} // namespace

TEST(VoxelsEditorWindow, ShowsAndWritesBackTheEditParameters)
{
    // Declared first, so it is destroyed last and outlives the model and the window.
    kvtest::TAnswers answers;
    TekKvVoxels model;
    model.SetSilentDisplayName(QStringLiteral("Geology"));
    Fill(model.Voxels(), Block(2, 2, 2, 10, 5));
    model.UpdateFieldNames();
    FillParams(model.Edit_Params());
    TfKvVoxelsEditorForm form;
    // Loads the controls at once: the checks below follow with no further call, so the parameters
    // have to be filled before this line.
    form.SetKvVoxels(&model);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Voxel Editor: Geology"));
    EXPECT_EQ(form.seCenterX->value(), 1234.5);
    EXPECT_EQ(form.bUpdateExtent->text(), QStringLiteral("Update Selector Extent"));
    EXPECT_TRUE(form.rbFreeformOutside->isChecked());
    EXPECT_EQ(form.Rows(TfrKvVoxelsEditorFormRow::rkCoord).size(), 2u);
    // Object names count from 1 while Rows counts from 0, so index 1 is "FrameCoord2".
    EXPECT_EQ(form.Rows(TfrKvVoxelsEditorFormRow::rkCoord)[1]->objectName(), QStringLiteral("FrameCoord2"));
    EXPECT_EQ(form.cbJoinField->currentText(), QStringLiteral("VAL"));
    EXPECT_TRUE(form.rbFill->isChecked());
    // Stars on the tabs of the active selectors.
    EXPECT_EQ(form.pcSelectors->tabText(0), QStringLiteral("Freeform*"));
    EXPECT_EQ(form.pcSelectors->tabText(2), QStringLiteral("Vertical"));
    // One active row is enough for the star; the second coordinate row is inactive.
    EXPECT_EQ(form.pcSelectors->tabText(3), QStringLiteral("Coords*"));
    EXPECT_EQ(form.pcSelectors->tabText(7), QStringLiteral("Surfaces"));

    // Reading the controls gives the same parameters back.
    QTemporaryDir dir;
    TekKvVoxelEditParams read;
    // Reads into a new object, so what matches the model came from the controls or is a default.
    form.ReadControls(read);
    EXPECT_EQ(SavedXml(read, dir.filePath("read.xml")), SavedXml(model.Edit_Params(), dir.filePath("model.xml")));

    // Through a settings file into another window.
    const QString file = dir.filePath("settings.xml");
    form.SaveSettingsToFile(file);
    TfKvVoxelsEditorForm other;
    // This window has no model; the settings load without one.
    other.LoadSettingsFromFile(file);
    TekKvVoxelEditParams again;
    other.ReadControls(again);
    // The two SavedXml calls may run in either order, so each gets a file name of its own.
    EXPECT_EQ(SavedXml(again, dir.filePath("again.xml")), SavedXml(read, dir.filePath("read2.xml")));
}

TEST(VoxelsEditorWindow, CommandsFollowSelectionSelectorsAndMethod)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    Fill(model.Voxels(), Block(2, 2, 1, 10, 5));
    TfKvVoxelsEditorForm form;
    form.SetKvVoxels(&model);
    struct Case
    {
        const char *Name;
        std::vector<std::uint32_t> Selected;
        bool SelectorActive, Fill;
        // Expected states. By the table, Delete needs a selected voxel, and one is too few for
        // Join. Add needs an active selector and an empty selection, while Cut needs an active
        // selector with "Fill" and ignores the selection.
        bool Delete, Join, Add, Cut;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, false, false, false, false},
        {"one selected", {1}, false, false, true, false, false, false},
        {"two selected", {1, 2}, false, true, true, true, false, false},
        {"selector, split", {}, true, false, false, false, true, false},
        {"selector, fill", {}, true, true, false, false, true, true},
        {"selector, fill, selection", {3}, true, true, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Model and window are shared by the cases, so the previous selection is dropped before
        // the next one is made.
        model.Edit_UnSelectAll(false);
        model.Edit_SelectVoxels(c.Selected, true);
        form.cbHoriActive->setChecked(c.SelectorActive);
        (c.Fill ? form.rbFill : form.rbSplit)->setChecked(true);
        // The selection was changed in the model, not through the window, so the enabled states
        // are refreshed before they are read.
        form.UpdateControls();
        EXPECT_EQ(form.aSelectDelete->isEnabled(), c.Delete);
        EXPECT_EQ(form.aEditJoin->isEnabled(), c.Join);
        EXPECT_EQ(form.aEditVoxelateAdd->isEnabled(), c.Add);
        EXPECT_EQ(form.aEditVoxelateCutOut->isEnabled(), c.Cut);
        EXPECT_EQ(form.cbJoinNodes->isEnabled(), c.Fill);
    }
    // A turned mesh file cannot be split: "Fill" takes over.
    form.rbSplit->setChecked(true);
    // The last case left "Fill" checked, hence the return to "Split" first. No UpdateControls call
    // follows: changing the angle must itself disable "Split" and switch the method.
    form.seRotateY->setValue(15);
    EXPECT_FALSE(form.rbSplit->isEnabled());
    EXPECT_TRUE(form.rbFill->isChecked());
    // The voxel eye dropper needs its dialog; the reason is in the tool tip.
    EXPECT_FALSE(form.aToolVoxelsEyeDropperVoxels->isEnabled());
    EXPECT_FALSE(form.aToolVoxelsEyeDropperVoxels->toolTip().isEmpty());
    EXPECT_FALSE(form.cbDataset->isEnabled());
}

TEST(VoxelsEditorWindow, LevelOfDetailStepsByHalvesAndChecksItsLimits)
{
    kvtest::TAnswers answers;
    TfKvVoxelsEditorForm form;
    EXPECT_EQ(form.seLodHori->value(), 25);
    // Expected horizontal and vertical values after each step down. Five halvings take 25 to
    // 0.78125; the sixth changes nothing, as the lower limit is reached. Halves are exact in
    // binary, so plain equality works.
    const double down[][2] = {{12.5, 0.5},      {6.25, 0.25},       {3.125, 0.125},
                              {1.5625, 0.0625}, {0.78125, 0.03125}, {0.78125, 0.03125}};
    for (const auto &d : down) {
        // Only the horizontal box is stepped; the vertical one has to follow by itself.
        form.seLodHori->stepBy(-1);
        EXPECT_EQ(form.seLodHori->value(), d[0]);
        EXPECT_EQ(form.seLodVert->value(), d[1]);
    }
    // A step up doubles: 0.78125 becomes 1.5625. The step that was stopped at the limit leaves no
    // trace.
    form.seLodHori->stepBy(1);
    EXPECT_EQ(form.seLodHori->value(), 1.5625);
    EXPECT_EQ(form.seLodVert->value(), 0.0625);

    // A map polygon whose top is not above its bottom stops the commands.
    form.cbHoriActive->setChecked(true);
    // Equal elevations, 5 and 5, must already fail; 6 over 5 passes below.
    form.seMaxZ->setValue(5);
    form.seMinZ->setValue(5);
    EXPECT_FALSE(form.CheckHorizontalLimits());
    // Must stop the test here, since last() may not be called on an empty list.
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.last(), QStringLiteral("Max map polygon elevation must be larger than min elevation"));
    // The failed check also brings the page with the wrong values to the front.
    EXPECT_EQ(form.pcSelectors->currentIndex(), 1);
    form.seMaxZ->setValue(6);
    EXPECT_TRUE(form.CheckHorizontalLimits());
    // Without a model no volume can be limited.
    EXPECT_FALSE(form.CheckLimitExtent());
    EXPECT_EQ(answers.Texts.last(), QStringLiteral("Extent could not be limited"));
}

// A surface row: its vertical "No" only with "In", its "Ma"/"Mi" not with "Ou";
// an inactive row has every choice off.
TEST(VoxelsEditorWindow, SurfaceRowEnablesItsVerticalChoicesByTheHorizontalOne)
{
    kvtest::TAnswers answers;
    TfKvVoxelsEditorForm form;
    int changes = 0;
    TfrKvVoxelsEditorFormRow *row = form.AddRow(TfrKvVoxelsEditorFormRow::rkSurface);
    // AddRow has already connected the row to the window. The counter wraps that handler and still
    // calls it, otherwise the window would not hear of changes and the tab star checked below
    // could not follow.
    const auto tellWindow = row->OnChange;
    row->OnChange = [&] {
        ++changes;
        tellWindow();
    };
    EXPECT_EQ(row->objectName(), QStringLiteral("FrameSurface1"));
    struct Case
    {
        const char *Name;
        bool Active;
        QRadioButton *Horizontal;
        // "Ma" and "Mi" share one expected value because they are switched together.
        bool VNo, VMaxMin;
    };
    const Case cases[] = {
        {"inactive", false, row->rbIn, false, false},
        {"inside", true, row->rbIn, true, true},
        {"outside", true, row->rbOut, false, false},
        {"no horizontal limit", true, row->rbHNo, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        row->SetActive(c.Active);
        // setChecked also works on a disabled button, so the inactive case can still choose "In".
        c.Horizontal->setChecked(true);
        EXPECT_EQ(row->cbName->isEnabled(), c.Active);
        EXPECT_EQ(row->rbVNo->isEnabled(), c.VNo);
        EXPECT_EQ(row->rbVMax->isEnabled(), c.VMaxMin);
        EXPECT_EQ(row->rbVMin->isEnabled(), c.VMaxMin);
    }
    // No exact count: checking a button that is already checked sends no signal, as with "In" in
    // the second case.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(form.pcSelectors->tabText(7), QStringLiteral("Surfaces*"));
    // Reading the row: no surface chosen reads as an empty name.
    TekVoxelSelectorParamSurface p;
    row->WriteTo(p);
    EXPECT_TRUE(p.Active);
    EXPECT_EQ(p.SelectorTypeH, TekVoxelSelectorSurfaceTypeH::sstHNone);
    // No vertical button is clicked in this test, so this is the choice the row itself holds after
    // the last case, where "No" is disabled.
    EXPECT_EQ(p.SelectorTypeV, TekVoxelSelectorSurfaceTypeV::sstVMin);
    EXPECT_TRUE(p.SurfaceName().isEmpty());
}
