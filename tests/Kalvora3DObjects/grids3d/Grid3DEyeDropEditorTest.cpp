// "Pick Grid Nodes Tool": what the dialog shows for the clicked node and what
// Apply, OK and Cancel leave in the eye-dropper settings.
#include "Grid3DTestGrids.h"
#include "kvFenceProfile.h"
#include "kvGrid3DEditWindows.h"
#include "kvGrid3DEyeDropEditor.h"
#include "kvObjectEditors.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace grid3dtest;

TEST(Grid3DEyeDropEditor, DiscreteGridPicksTheSymbolOfTheClickedNode)
{
    scenetest::SceneFixture fx;
    TekKvGrid3D g;
    g.SetGrid(MakeGrid(
        4, 3, 3, [](int i, int, int) { return double(i < 2 ? 1 : 2); }, TGridValueType::gvtByte));
    g.Symbols()->Clear();
    g.Symbols()->AddNew(1, QStringLiteral("S"), QStringLiteral("Sand"), clYellow);
    g.Symbols()->AddNew(2, QStringLiteral("C"), QStringLiteral("Clay"), clGray);
    TekKvGrid3DEyeDropSettings settings;
    settings.EyeDropMode = int(TekGrid3DEyeDropMode::gedmNone);
    settings.ValueMin = -5;
    settings.ValueMax = 50;
    TfKvGrid3DEyeDropEditor dialog;
    int applied = 0;
    dialog.OnApply = [&](TfKvGrid3DEyeDropEditor *) { ++applied; };
    dialog.Initialize(&settings, &g, nullptr, 1020, 2010, -98);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pick Grid Nodes Tool"));
    EXPECT_EQ(dialog.pcValues->currentWidget(), dialog.tsDiscrete);
    ASSERT_EQ(dialog.PickedSymbols().Count(), 1);
    EXPECT_EQ(dialog.PickedSymbols()[0]->Text(), QStringLiteral("Clay"));
    // A stored "none" shows as "All"; without a profile the buffer box is off.
    EXPECT_TRUE(dialog.rbAll->isChecked());
    EXPECT_FALSE(dialog.gbGrowMode->isEnabled());
    EXPECT_FALSE(dialog.cbUseProfile->isEnabled());
    EXPECT_TRUE(dialog.bOK->isEnabled());
    dialog.rbGrow->setChecked(true);
    EXPECT_TRUE(dialog.rbFaceEdge->isEnabled());
    dialog.rbFaceEdge->setChecked(true);
    dialog.Apply();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(settings.EyeDropMode, int(TekGrid3DEyeDropMode::gedmGrow));
    EXPECT_EQ(settings.GrowMode, 1);
    // Discrete: the range is the picked symbol, whatever the limit fields hold.
    EXPECT_DOUBLE_EQ(settings.Value, 2);
    EXPECT_DOUBLE_EQ(settings.ValueMin, 2);
    EXPECT_DOUBLE_EQ(settings.ValueMax, 2);
    EXPECT_EQ(settings.SeedIndexX, 2);
    EXPECT_EQ(settings.SeedIndexY, 1);
    EXPECT_EQ(settings.SeedIndexZ, 1);
    dialog.Apply(); // nothing changed since: no second event
    EXPECT_EQ(applied, 1);
    // Cancel brings back the settings of Initialize.
    dialog.bCancel->click();
    EXPECT_EQ(settings.EyeDropMode, int(TekGrid3DEyeDropMode::gedmNone));
    EXPECT_DOUBLE_EQ(settings.ValueMax, 50);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));

    // A click outside the grid picks nothing: OK is off and the button closes.
    TfKvGrid3DEyeDropEditor outside;
    outside.Initialize(&settings, &g, nullptr, 9000, 2010, -98);
    EXPECT_FALSE(outside.PickedNodeValid());
    EXPECT_FALSE(outside.bOK->isEnabled());
    EXPECT_EQ(outside.bCancel->text(), QStringLiteral("Close"));
}

TEST(Grid3DEyeDropEditor, ContinuousGridLimitsStayAroundThePickedValue)
{
    scenetest::SceneFixture fx;
    TekKvGrid3D g;
    g.SetGrid(MakeGrid(4, 3, 3, [](int i, int j, int k) { return i + 10.0 * j + 100.0 * k + 0.5; }));
    TekKvGrid3DEyeDropSettings settings;
    settings.ValueMin = 200;
    settings.ValueMax = 100;
    TfKvGrid3DEyeDropEditor dialog;
    dialog.Initialize(&settings, &g, nullptr, 1030, 2020, -96);
    EXPECT_EQ(dialog.pcValues->currentWidget(), dialog.tsFloat);
    EXPECT_DOUBLE_EQ(dialog.PickedValue(), 223.5);
    // The minimum may not rise above the picked value, the maximum not fall below it.
    EXPECT_DOUBLE_EQ(dialog.seValueMin->value(), 200);
    EXPECT_DOUBLE_EQ(dialog.seValueMax->value(), 223.5);
    dialog.seValueMin->setValue(500);
    EXPECT_DOUBLE_EQ(dialog.seValueMin->value(), 223.5);
    dialog.seValueMin->setValue(210);
    dialog.seValueMax->setValue(240);
    dialog.bOK->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(settings.EyeDropMode, int(TekGrid3DEyeDropMode::gedmAll));
    EXPECT_DOUBLE_EQ(settings.Value, 223.5);
    EXPECT_DOUBLE_EQ(settings.ValueMin, 210);
    EXPECT_DOUBLE_EQ(settings.ValueMax, 240);
    EXPECT_DOUBLE_EQ(settings.SeedElevation, -96);
}

// The dialog as the grid edits open it (the editor registry's form of a pick
// request): "Use Profile Buffer" is offered only when the request carries the
// profile being edited.
TEST(Grid3DEyeDropEditor, TheBufferIsOfferedWhenThePickComesWithTheEditedProfile)
{
    scenetest::SceneFixture fx;
    InstallGrid3DEditWindows();
    TekKvGrid3D g;
    g.SetGrid(MakeGrid(4, 3, 3, [](int i, int, int) { return double(i); }));
    TekKvFenceProfile profile;
    TekKvGrid3DEyeDropSettings settings;
    for (TekKvObject *given : {static_cast<TekKvObject *>(nullptr), static_cast<TekKvObject *>(&profile)}) {
        SCOPED_TRACE(given ? "with the profile" : "without a profile");
        TekKvGrid3DPickRequest pick{&g, &settings, 1020, 2010, -98, given};
        std::unique_ptr<QObject> form(
            KvObjectEditors().CreatePart<TekKvGrid3DPickRequest>(TekKvGrid3DPickRequest::Key(), &pick));
        auto *dialog = dynamic_cast<TfKvGrid3DEyeDropEditor *>(form.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->cbUseProfile->isEnabled(), given != nullptr);
    }
}
