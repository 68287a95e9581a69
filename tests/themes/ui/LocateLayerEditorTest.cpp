// Locate layer started from the point editor: the wizard's checks on its
// pages, the point-editor variant without output file or object name, and
// the found layers inserted into the edited set and saved with the edits.
#include "XYZPointsEditFixture.h"

#include "ekThemeControllerFactory.h"
#include "ekFrameSelectOrderedList.h"
#include "ekThemesWizardFrames.h"
#include "ekThemesLLWizardView.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvModalSteps.h"
#include "kvODVModels.h"
#include "kvWells.h"
#include "qmSymbols.h"
#include "kvWizardControl.h"
#include "kvXYZPointsEditorForm.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

using namespace xyzedittest;

namespace {

// Model object for the tests that reports itself online whatever it holds, so stacks built in
// memory can be used where a loaded dataset would otherwise be asked for.
class LLEditorModels : public TekKvODVModels
{
public:
    using TekKvODVModels::TekKvODVModels;
    bool GetOnline() override { return true; }
};

} // namespace

TEST(LocateLayerEditor, FoundLayersGoIntoTheEditedSetAndAreSaved)
{
    NEED_SQLITE();
    TEditFixture f{false};
    InstallXYZPointsEditing();
    // The factories and the scene extent are set on global state that outlives this test; the null
    // factories and ResetProjectSettings at the end take them off again.
    CreateThemeFactories(*KalvoraGlobal());
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 506000, 6099000, 6105000, -100, 100);
    ASSERT_TRUE(f.Make());
    f.Set->SetDisplayName(QStringLiteral("Picks"));
    auto *models = new LLEditorModels(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(models);
    models->SetDisplayName(QStringLiteral("AEM"));
    // 30 models; the low-resistivity layer lies deeper further east, absent in every 7th.
    struct TExpected
    {
        double X, Y, Z;
    };
    // Filled in the order the models are created and later compared by index, so the wizard must
    // also insert its points in model order.
    std::vector<TExpected> expected;
    for (int i = 0; i < 30; ++i) {
        auto s = models->CreateStack();
        s->SetIDStr(QStringLiteral("M%1").arg(i));
        s->SetEasting(500000 + 20.0 * i);
        s->SetNorthing(6100000 + 5.0 * i);
        s->SetElevation(30);
        // The stack is moved into the model object here, so the layers go in through the returned
        // pointer and s is not used again.
        TekKvCylinderStack *stack = models->AddStack(std::move(s));
        // The depth of the target's top runs through 2 to 6 m. Model 8 gets split 5: 80 over 0-5,
        // 8 over 5-8 and 40 over 8-40, so its target's middle is at depth 6.5 and elevation 23.5.
        const float split = float(2 + i % 5);
        // Models 0, 7, 14, 21 and 28 get 60 in the middle layer, which is not below the search
        // value of 20, so 25 of the 30 models yield a point.
        const float rhos[] = {80, i % 7 == 0 ? 60.f : 8.f, 40};
        const float tops[] = {0, split, split + 3};
        const float bottoms[] = {split, split + 3, 40};
        for (int l = 0; l < 3; ++l) {
            auto *info = static_cast<TekKvCylinderLayerODVInfo *>(stack->CylinderLayerInfos()->Add(stack));
            info->Top = tops[l];
            info->Bottom = bottoms[l];
            info->Rho = rhos[l];
        }
        if (i % 7 != 0)
            expected.push_back({500000 + 20.0 * i, 6100000 + 5.0 * i, 30 - (split + 1.5)});
    }
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set));
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    QAction *command = form->Action(QStringLiteral("aThemeLocateLayer"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    EXPECT_EQ(command->text(), "Locate Layer Wizard...");
    const int before = f.Set->PointCount();

    QStringList messages;
    bool editorVariant = false;
    // The steps are registered before the command is triggered, because the wizard is modal and
    // they run while trigger has not yet returned. An ASSERT in here leaves the lambda but not the
    // test, so the checks behind trigger must also catch steps that were cut short.
    kvtest::OnNextModal<TfrmThemesLLWizardView>([&](TfrmThemesLLWizardView *w) {
        editorVariant = w->PageFinish == -1 && w->frmOutput->isHidden() && w->windowTitle() == "Locate Layer Wizard";
        ASSERT_TRUE(w->Wizard->GoNext());
        // Nothing chosen, then wells without wells objects: the page stays.
        EXPECT_FALSE(w->Wizard->GoNext());
        // value() gives an empty string when no message has been shown, where an index of -1 would
        // be out of range.
        messages << f.Answers.Texts.value(f.Answers.Texts.size() - 1);
        w->rbWells->setChecked(true);
        EXPECT_FALSE(w->Wizard->GoNext());
        messages << f.Answers.Texts.value(f.Answers.Texts.size() - 1);
        w->rbODVs->setChecked(true);
        ASSERT_TRUE(w->Wizard->GoNext());
        ASSERT_EQ(w->lbObject->count(), 1);
        EXPECT_EQ(w->lbObject->currentItem()->text(), "AEM");
        ASSERT_TRUE(w->Wizard->GoNext());
        EXPECT_EQ(w->Wizard->ActivePage(), w->PageODVSearch);
        // Both conditions must hold: a layer below 20 whose upper neighbour is above 50. In 80 / 8
        // / 40 that is the middle layer; 80 and 40 both fail the first condition.
        w->frmODVSearch->rbValueBelow->setChecked(true);
        w->frmODVSearch->seValueBelow->setValue(20);
        w->frmODVSearch->chkUsePrev->setChecked(true);
        w->frmODVSearch->rbPrevValueAbove->setChecked(true);
        w->frmODVSearch->sePrevValueAbove->setValue(50);
        ASSERT_TRUE(w->Wizard->GoNext());
        EXPECT_EQ(w->Wizard->ActivePage(), w->PageOutput);
        // The output page ends the editor's wizard: Back, Finish and Cancel only.
        for (QPushButton *b :
             {w->Wizard->ToStartButton(), w->Wizard->ToLastButton(), w->Wizard->HelpButton(), w->Wizard->NextButton()})
            EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
        for (QPushButton *b : {w->Wizard->BackButton(), w->Wizard->CancelButton()})
            EXPECT_FALSE(b->isHidden()) << b->text().toStdString();
        // Going back and forward again shows that the buttons are hidden for the output page alone
        // and are hidden anew on return to it.
        w->Wizard->BackButton()->click();
        EXPECT_FALSE(w->Wizard->ToStartButton()->isHidden()) << "the other pages have them";
        EXPECT_FALSE(w->Wizard->NextButton()->isHidden());
        EXPECT_FALSE(w->Wizard->HelpButton()->isHidden());
        w->Wizard->ToLastButton()->click();
        EXPECT_EQ(w->Wizard->ActivePage(), w->PageOutput);
        EXPECT_TRUE(w->Wizard->ToStartButton()->isHidden());
        w->rbMidLayer->setChecked(true);
        ASSERT_TRUE(w->Wizard->FinishButton()->isEnabled());
        w->Wizard->FinishButton()->click();
    });
    // Set ahead of trigger, since the two refusals above put up their messages while the wizard
    // runs.
    f.Answers.SetAnswer(TModalResult::mrOk);
    command->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(editorVariant);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "Please select an object type");
    EXPECT_EQ(messages[1], "There are no wells in this project. No such theme can be created.");

    ASSERT_EQ(f.Set->PointCount() - before, int(expected.size())) << f.Answers.Texts.join('|').toStdString();
    for (size_t k = 0; k < expected.size(); ++k) {
        const TekXYZPoint &p = f.Set->Point(before + int(k));
        EXPECT_DOUBLE_EQ(p.Easting, expected[k].X);
        EXPECT_DOUBLE_EQ(p.Northing, expected[k].Y);
        EXPECT_NEAR(p.Elevation, expected[k].Z, 1e-5);
        EXPECT_EQ(p.OriginType, TThemeOrigin::porODVModelLayers);
        EXPECT_TRUE(p.Accepted);
        EXPECT_EQ(p.ImportDescription, "Models: AEM | Search from top | Z at Middle | Target layer value below: 20 | "
                                       "Previous layer value above: 50");
    }
    // Yes answers the question about saving when the session is stopped, so the edits reach the
    // database.
    f.Answers.SetAnswer(TModalResult::mrYes);
    ASSERT_TRUE(editor->StopSession(f.Set));
    QApplication::processEvents();
    // Asks the database itself rather than the point set in memory; the last non-empty line of the
    // output holds the count.
    const QString saved = Sqlite(f.Db, "SELECT count(*) FROM points WHERE origintype = 3 AND accepted = 1;");
    EXPECT_EQ(saved.split('\n', Qt::SkipEmptyParts).last().toInt(), int(expected.size())) << saved.toStdString();
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        g->SetThemeFactory(nullptr);
        g->SetWaterLevelFactory(nullptr);
        g->SetDrawDownFactory(nullptr);
    }
    ResetProjectSettings();
}

namespace {

// The same for wells: always online, so the three boreholes below can be entered by hand.
class LLEditorWells : public TekKvWells
{
public:
    using TekKvWells::TekKvWells;
    bool GetOnline() override { return true; }
};

} // namespace

// Adjoining layers of the chosen lithology are joined to a run before the thickness limits are
// applied, and each run within the limits gives one point at its middle.
TEST(LocateLayerEditor, LithologyGroupRunsOfWellsWithTheirIdentifiers)
{
    NEED_SQLITE();
    TEditFixture f{false};
    InstallXYZPointsEditing();
    CreateThemeFactories(*KalvoraGlobal());
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 506000, 6099000, 6105000, -100, 100);
    ASSERT_TRUE(f.Make());
    f.Set->SetDisplayName(QStringLiteral("Picks"));
    auto *wells = new LLEditorWells(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(wells);
    wells->SetDisplayName(QStringLiteral("Boreholes"));
    // The codes are registered in lower case while the boreholes use both cases; the wizard's list
    // shows such an entry as upper-case code, underscore and name, hence CLAY_Clay further down.
    wells->Symbols()->AddNew(1, QStringLiteral("sand"), QStringLiteral("Sand"), 0);
    wells->Symbols()->AddNew(2, QStringLiteral("clay"), QStringLiteral("Clay"), 0);
    wells->Symbols()->AddNew(3, QStringLiteral("till"), QStringLiteral("Till"), 0);
    // B1: SAND 0-2, CLAY 2-5, clay 5-6, SAND 6-9 (a run of 4 m); B2: a 2 m run only; B3: clay 1-4 then till 4-8.
    const std::vector<std::pair<QString, std::vector<std::tuple<float, float, const char *>>>> holes = {
        {"B1", {{0, 2, "SAND"}, {2, 5, "CLAY"}, {5, 6, "clay"}, {6, 9, "SAND"}}},
        {"B2", {{0, 3, "SAND"}, {3, 5, "CLAY"}, {5, 9, "SAND"}}},
        {"B3", {{0, 1, "SAND"}, {1, 4, "clay"}, {4, 8, "TILL"}}}};
    for (size_t h = 0; h < holes.size(); ++h) {
        auto s = wells->CreateStack();
        s->SetIDStr(holes[h].first);
        // The boreholes stand 100 m apart from 500000 on, so B3 with h = 2 is at 500200, the
        // easting checked at the end.
        s->SetEasting(500000 + 100.0 * double(h));
        s->SetNorthing(6100000);
        s->SetElevation(20);
        TekKvCylinderStack *stack = wells->AddStack(std::move(s));
        for (const auto &[top, bottom, code] : holes[h].second) {
            auto *info = static_cast<TekKvCylinderLayerWellInfo *>(stack->CylinderLayerInfos()->Add(stack));
            info->Top = top;
            info->Bottom = bottom;
            info->SetCode(QString::fromLatin1(code));
        }
    }
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set));
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    const int before = f.Set->PointCount();
    QString refused;
    kvtest::OnNextModal<TfrmThemesLLWizardView>([&](TfrmThemesLLWizardView *w) {
        ASSERT_TRUE(w->Wizard->GoNext());
        w->rbWellGroup->setChecked(true);
        ASSERT_TRUE(w->Wizard->GoNext());
        ASSERT_TRUE(w->Wizard->GoNext());
        ASSERT_EQ(w->Wizard->ActivePage(), w->PageWellGroups);
        // No lithology chosen: the page stays; min not below max: refused.
        EXPECT_FALSE(w->Wizard->GoNext());
        w->frmGroupLiths->AddSelected({QStringLiteral("CLAY_Clay")});
        w->chkGroupMin->setChecked(true);
        // Equal limits are the boundary case: the maximum has to be strictly larger, so 2.5 with
        // 2.5 is refused.
        w->seGroupMin->setValue(2.5);
        w->chkGroupMax->setChecked(true);
        w->seGroupMax->setValue(2.5);
        EXPECT_FALSE(w->Wizard->GoNext());
        refused = f.Answers.Texts.value(f.Answers.Texts.size() - 1);
        // With 2.5 to 10 m the runs of B1 (4 m) and B3 (3 m) pass and the 2 m run of B2 does not.
        w->seGroupMax->setValue(10);
        ASSERT_TRUE(w->Wizard->GoNext());
        w->rbMidLayer->setChecked(true);
        w->Wizard->FinishButton()->click();
    });
    f.Answers.SetAnswer(TModalResult::mrOk);
    form->Action(QStringLiteral("aThemeLocateLayer"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(refused, "Max thickness must be larger than min thickness.");
    ASSERT_EQ(f.Set->PointCount() - before, 2) << f.Answers.Texts.join('|').toStdString();
    const TekXYZPoint &b1 = f.Set->Point(before);
    EXPECT_EQ(b1.SnapID, "B1 | Lith: CLAY");
    // The run from 2 to 6 has its middle at depth 4, so 20 - 4 = 16. Had the layer 2-5 been taken
    // alone, the result would be 16.5.
    EXPECT_DOUBLE_EQ(b1.Elevation, 16);
    EXPECT_EQ(b1.OriginType, TThemeOrigin::porWellLayers);
    EXPECT_EQ(b1.ImportDescription,
              "Wells: Boreholes | Lith: CLAY | Search from top | Z at Middle | Min Thick: 2.5 | Max Thick: 10");
    const TekXYZPoint &b3 = f.Set->Point(before + 1);
    EXPECT_EQ(b3.SnapID, "B3 | Lith: CLAY");
    EXPECT_DOUBLE_EQ(b3.Easting, 500200);
    // Clay from 1 to 4 has its middle at 2.5, so 20 - 2.5 = 17.5; the till below it ends the run.
    EXPECT_DOUBLE_EQ(b3.Elevation, 17.5);
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
    QApplication::processEvents();
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        g->SetThemeFactory(nullptr);
        g->SetWaterLevelFactory(nullptr);
        g->SetDrawDownFactory(nullptr);
    }
    ResetProjectSettings();
}
