// The shared wizard frames: the proposed group of a new object, the name
// check, the uncertainty limit and the delete constraints.
#include "SceneObjectFixtures.h"

#include "TestAnswers.h"
#include "ekThemesWizardFrames.h"
#include "kvClassRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Adds a plain object under the root, which the frame then offers as a group. The name is set
// without any check, so a test can choose the exact case.
TekKvObject *WizardFramesGroup(scenetest::SceneFixture &AFx, const QString &AName)
{
    auto *g = new TekKvObject(AFx.RootObject);
    AFx.RootObject->AddChild(g);
    g->SetSilentDisplayName(AName);
    return g;
}

} // namespace

TEST(ThemesWizardFrames, NewObjectFrameProposesTheGroupOfTheKind)
{
    scenetest::SceneFixture fx;
    WizardFramesGroup(fx, "Profiles");
    WizardFramesGroup(fx, "LAYERS");
    TFrame2 frame;
    frame.Initialize(TekKvObjectType::otSurface);
    // No group "Surfaces" yet: typed, not chosen; "Layers" is never offered.
    EXPECT_EQ(frame.cbGroup->currentIndex(), -1);
    EXPECT_EQ(frame.GroupName(), "Surfaces");
    EXPECT_GE(frame.cbGroup->findText("Profiles"), 0);
    EXPECT_LT(frame.cbGroup->findText("LAYERS"), 0);
    // The existing group differs from the proposed "Surfaces" in case only. Initializing again
    // reads the groups anew, finds it and shows it in its own spelling, now as a chosen entry.
    WizardFramesGroup(fx, "surfaces");
    frame.Initialize(TekKvObjectType::otSurface);
    EXPECT_EQ(frame.cbGroup->currentText(), "surfaces");
    EXPECT_GE(frame.cbGroup->currentIndex(), 0);
    // A kind without a group of its own proposes nothing.
    frame.Initialize(TekKvObjectType::otObject);
    EXPECT_TRUE(frame.GroupName().isEmpty());

    // Set before Validate, which reports a missing name in a message box.
    kvtest::TAnswers answers{TModalResult::mrOk};
    EXPECT_FALSE(frame.Validate());
    EXPECT_EQ(answers.Texts.value(0), "Please enter an object name");
    // Only an empty text is refused; two blanks count as a name.
    frame.SetObjectName("  ");
    EXPECT_TRUE(frame.Validate());
}

TEST(ThemesWizardFrames, UncertaintyLimitAndDeleteConstraints)
{
    TfrmThemesInputModelsFrameView models;
    EXPECT_FALSE(models.IsSTDCalcMode());
    EXPECT_FALSE(models.cbFilter->isEnabled());
    models.SetRegValues(true, false, 25);
    EXPECT_TRUE(models.cbFilter->isEnabled());
    EXPECT_FALSE(models.seFilter->isEnabled());
    // With the filter unchecked the limit is close to the largest double, so a comparison with it
    // lets practically every STD through. The 25 is kept in the box but not used.
    EXPECT_EQ(models.STDValueFilter(), 1.7e308);
    models.SetRegValues(true, true, 25);
    EXPECT_TRUE(models.seFilter->isEnabled());
    EXPECT_EQ(models.STDValueFilter(), 25);
    bool calc = false, filter = false;
    double limit = 0;
    models.GetRegValues(calc, filter, limit);
    EXPECT_TRUE(calc && filter && limit == 25);

    TfrmThemesDeletePointsFrameView del;
    // The lists fill the boxes, and a box whose list is empty is disabled. Being enabled is not
    // enough: a constraint counts only once its box is checked.
    del.InitControls({"P1", "P2"}, {}, {});
    EXPECT_TRUE(del.cbProfile->isEnabled());
    EXPECT_FALSE(del.cbRegion->isEnabled());
    EXPECT_TRUE(del.RegionCons().isEmpty());
    EXPECT_TRUE(del.ProfileCons().isEmpty()) << "not checked";
    del.cbProfile->setChecked(true);
    EXPECT_EQ(del.ProfileCons(), "P1");
    // The second call replaces the first one's lists. The profile box was checked a moment ago,
    // but with no profiles left it no longer yields a constraint.
    del.InitControls({}, {"R1"}, {});
    EXPECT_FALSE(del.cbProfile->isEnabled());
    EXPECT_TRUE(del.ProfileCons().isEmpty());
    del.cbRegion->setChecked(true);
    EXPECT_TRUE(del.rbOutside->isEnabled());
    del.rbOutside->setChecked(true);
    // The region name is the same for inside and outside; DeleteInsideRegion tells which side is
    // meant.
    EXPECT_EQ(del.RegionCons(), "R1");
    EXPECT_FALSE(del.DeleteInsideRegion());
}
