// The grid editor window: it shows the edited object's settings (full sizes
// for half-size radii), gives them back unchanged, offers the 2D shapes and
// algorithms, asks the object for a preview on every change but never while
// it fills itself, and drives apply, undo and the settings file. A surface
// opens it for its edit session and applies what its controls show.
#include "kvObjectEditors.h"
#include "TestAnswers.h"
#include "GridEditorTestSupport.h"
#include "kvGridEditor.h"
#include "kvEditor.h"
#include "kvGridEditorForm.h"
#include "qmActionShortcutsEditor.h"
#include "qmStringGrid.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPointer>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A grid object with no surface behind it. It hands out its own settings and counts the preview,
// apply and undo requests; the other commands do nothing, so a count that moves shows which
// request the window sent.
class EditedGrid : public TekKvObject, public IekKvGridObject
{
public:
    EditedGrid() { SetDisplayName(QStringLiteral("Top")); }
    TekGridEditorSettings Settings;
    int Previews = 0, Applies = 0, Undos = 0;
    // Gives out the address of the public member, so what the window writes through it shows up in
    // Settings at once. The object must outlive the window's use of that pointer.
    TekGridEditorSettings *EditGetSettings() override { return &Settings; }
    void EditSettingsChanged() override {}
    void EditUpdatePreview() override { ++Previews; }
    void EditShowSelection() override {}
    void EditClearSelection() override {}
    void EditApply() override { ++Applies; }
    void EditUndo() override { ++Undos; }
    void EditRedo() override {}
    void EditMoveTo(double, double, double) override {}
    bool EditPreviewFormGetVisible() override { return false; }
    void EditPreviewFormSetVisible(bool) override {}
    bool EditLinkedFormGetVisible() override { return false; }
    void EditLinkedFormSetVisible(bool) override {}
    void EditSelectNodes(double, double, double, TekKvObject *) override {}
    void EditPickValue(double) override {}
    void EditPickSymbol(const TqmSymbol *) override {}
};

// Keeps the order of the entries, so a comparison with a list checks the order as well as the
// texts.
QStringList Items(const QComboBox *ACombo)
{
    QStringList r;
    for (int i = 0; i < ACombo->count(); ++i)
        r << ACombo->itemText(i);
    return r;
}

class GridEditorForm : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, so Temp must stay above Global: its path
    // is needed to build Global. Destruction runs the other way round, and the folder goes after
    // Global has finished with it.
    GridEditorForm() : Global(QStringLiteral("Kalvora3DTest"), Temp.path()) {}
    QTemporaryDir Temp;
    TekKalvoraGlobal Global;
    EditedGrid Grid;
};

} // namespace

TEST_F(GridEditorForm, ShowsAndGivesBackTheSettings)
{
    struct Case
    {
        TekGridEditGeometry Geometry;
        TekGridEditAlgorithm Algorithm;
        QString GeometryText, AlgorithmText;
    };
    // Both shapes and four algorithms take part, each with the text that its combo box must show
    // for it.
    const Case cases[] = {
        {TekGridEditGeometry::gegEllipsis, TekGridEditAlgorithm::geaAddValue, "Ellipsis", "Add Value"},
        {TekGridEditGeometry::gegRectangle, TekGridEditAlgorithm::geaSmooth, "Rectangle", "Smooth"},
        {TekGridEditGeometry::gegRectangle, TekGridEditAlgorithm::geaSetValue, "Rectangle", "Set Value"},
        {TekGridEditGeometry::gegEllipsis, TekGridEditAlgorithm::geaBlendValue, "Ellipsis", "Blend Value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.AlgorithmText.toStdString());
        // All rounds share one Grid, so each round writes every value it checks later instead of
        // relying on defaults or on the round before.
        TekGridEditorSettings &s = Grid.Settings;
        s.Geometry = c.Geometry;
        s.Algorithm = c.Algorithm;
        // The ellipsis and rectangle radii all differ, so a value landing in the wrong box is
        // noticed: 250 must show as 500 in seSizeX[0], and 125.5 as 251 in seSizeX[1].
        s.EllipsisRadiusX = 250;
        s.EllipsisRadiusY = 400;
        s.RectangleRadiusX = 125.5;
        s.RectangleRadiusY = 60;
        s.AddValue = 3.5;
        s.SetValue = -12.25;
        s.BlendValue = 0.75;
        s.SmoothVariance = 20;
        s.SmoothScale = 7000;
        // Large coordinates with a fraction: a control with too small a range would clamp them,
        // and one without decimals would round them.
        s.CenterX = 512345.5;
        s.CenterY = 6201234.5;
        s.SetBlanks = false;
        // With both blank flags off, the overwrite choice must be the non-blanks button.
        s.SetBlanksOnly = false;
        TfKvGridEditorForm form;
        form.SetEditedObject(&Grid);
        EXPECT_EQ(form.windowTitle(), "Grid Editor: Top");
        EXPECT_EQ(form.cbGeometry->currentText(), c.GeometryText);
        EXPECT_EQ(form.cbAlgorithm->currentText(), c.AlgorithmText);
        // Full sizes on screen, half sizes stored.
        EXPECT_DOUBLE_EQ(form.seSizeX[0]->value(), 500);
        EXPECT_DOUBLE_EQ(form.seSizeY[0]->value(), 800);
        EXPECT_DOUBLE_EQ(form.seSizeX[1]->value(), 251);
        EXPECT_TRUE(form.rbOverwriteNonBlanks->isChecked());

        // Read into fresh settings rather than Grid.Settings, so the values compared below can
        // only have come through the controls.
        TekGridEditorSettings back;
        form.ReadControls(back);
        EXPECT_EQ(back.Geometry, c.Geometry);
        EXPECT_EQ(back.Algorithm, c.Algorithm);
        EXPECT_DOUBLE_EQ(back.EllipsisRadiusX, 250);
        EXPECT_DOUBLE_EQ(back.EllipsisRadiusY, 400);
        EXPECT_DOUBLE_EQ(back.RectangleRadiusX, 125.5);
        EXPECT_DOUBLE_EQ(back.AddValue, 3.5);
        EXPECT_DOUBLE_EQ(back.SetValue, -12.25);
        EXPECT_DOUBLE_EQ(back.BlendValue, 0.75);
        EXPECT_DOUBLE_EQ(back.SmoothVariance, 20);
        EXPECT_DOUBLE_EQ(back.SmoothScale, 7000);
        EXPECT_DOUBLE_EQ(back.CenterX, 512345.5);
        EXPECT_DOUBLE_EQ(back.CenterY, 6201234.5);
        EXPECT_FALSE(back.SetBlanks);
        EXPECT_FALSE(back.SetBlanksOnly);
        // Filling the controls asks for no preview.
        EXPECT_EQ(Grid.Previews, 0);
        // EXPECT_EQ does not stop the loop, so the count is cleared to keep a failure in one case
        // from showing up again in the next.
        Grid.Previews = 0;
    }
}

TEST_F(GridEditorForm, OffersTheTwoDimensionalShapesAndAlgorithms)
{
    Grid.Settings.Geometry = TekGridEditGeometry::gegBox; // not a 2D shape: falls back to the first
    // Gaussian is not the first entry of its list, so seeing it selected shows that only the shape
    // fell back, not the algorithm.
    Grid.Settings.Algorithm = TekGridEditAlgorithm::geaGaussian;
    TfKvGridEditorForm form;
    form.SetEditedObject(&Grid);
    EXPECT_EQ(Items(form.cbGeometry), (QStringList{"Ellipsis", "Rectangle"}));
    EXPECT_EQ(Items(form.cbAlgorithm), (QStringList{"Set Value", "Add Value", "Multiply Value", "Blend Value",
                                                    "Blend Multiple", "Gaussian", "Smooth"}));
    EXPECT_EQ(form.cbGeometry->currentText(), "Ellipsis");
    EXPECT_EQ(form.cbAlgorithm->currentText(), "Gaussian");
    // 3D-grid controls stay off for a surface grid.
    EXPECT_FALSE(form.gbElevations->isEnabled());
    EXPECT_FALSE(form.seCenterZ->isEnabled());
    // Values from fields need a vector theme.
    EXPECT_FALSE(form.rbSetField->isEnabled());
}

TEST_F(GridEditorForm, BlankTurnsOffTheValueAndTheOverwriteRules)
{
    TfKvGridEditorForm form;
    form.SetEditedObject(&Grid);
    // Choosing "Set Value" first makes seSetValue the value control in use. The two checks before
    // the click prove that it is the click that disables the controls.
    form.cbAlgorithm->setCurrentText("Set Value");
    EXPECT_TRUE(form.seSetValue->isEnabled());
    EXPECT_TRUE(form.gbOverwrite->isEnabled());
    form.cbBlank->click();
    EXPECT_FALSE(form.seSetValue->isEnabled());
    EXPECT_FALSE(form.gbOverwrite->isEnabled());
    TekGridEditorSettings back;
    form.ReadControls(back);
    EXPECT_TRUE(back.SetBlank);
}

TEST_F(GridEditorForm, ChangesAskForAPreviewAndCommandsReachTheObject)
{
    TfKvGridEditorForm form;
    form.SetEditedObject(&Grid);
    // Counting starts here, so the numbers below cover only the changes that follow.
    Grid.Previews = 0;
    // A spin box signals only when its value really changes, so 1500 has to differ from the size
    // shown before. One change gives exactly one request.
    form.seSizeX[0]->setValue(1500);
    EXPECT_EQ(Grid.Previews, 1);
    // The button moves the centre 1000 to the east in the control only. Grid.Settings keeps the
    // old centre, which is why the expected value is counted from it.
    form.bEast->click();
    EXPECT_EQ(Grid.Previews, 2);
    EXPECT_DOUBLE_EQ(form.seCenterX->value(), Grid.Settings.CenterX + 1000);
    // The object moving the centre writes the controls without a preview.
    form.SetCenter(10, 20, 30);
    EXPECT_EQ(Grid.Previews, 2);
    EXPECT_DOUBLE_EQ(form.seCenterY->value(), 20);
    form.aEditApply->trigger();
    EXPECT_EQ(Grid.Applies, 1);
    // No edit-log step yet: Undo is off and does nothing.
    EXPECT_FALSE(form.aEditUndo->isEnabled());
    // QAction ignores trigger() while it is disabled, so the undo count must stay at zero.
    form.aEditUndo->trigger();
    EXPECT_EQ(Grid.Undos, 0);
}

TEST_F(GridEditorForm, SettingsFileHoldsTheObjectsSettings)
{
    kvtest::TAnswers answers;
    const QString file = Temp.path() + "/edit.xml";
    Grid.Settings.Algorithm = TekGridEditAlgorithm::geaMulValue;
    Grid.Settings.MulValue = 1.25;
    TfKvGridEditorForm form;
    form.SetEditedObject(&Grid);
    // Set once and used by both the save and the load below, so the two work on the same file.
    answers.SetFileName(file);
    form.SaveSettingsToFile();
    ASSERT_TRUE(QFile::exists(file));

    // Both the settings and the controls are moved away from the saved edit. Otherwise the checks
    // after loading would pass even if loading changed nothing.
    Grid.Settings.Algorithm = TekGridEditAlgorithm::geaAddValue;
    Grid.Settings.MulValue = 0;
    form.InitControls(Grid.Settings);
    EXPECT_EQ(form.cbAlgorithm->currentText(), "Add Value");
    // Loading has to reach two places: the object's settings and the controls that show them. Each
    // is checked on its own.
    form.LoadSettingsFromFile();
    EXPECT_EQ(Grid.Settings.Algorithm, TekGridEditAlgorithm::geaMulValue);
    EXPECT_DOUBLE_EQ(Grid.Settings.MulValue, 1.25);
    EXPECT_EQ(form.cbAlgorithm->currentText(), "Multiply Value");
    EXPECT_DOUBLE_EQ(form.seMulValue->value(), 1.25);
}

TEST_F(GridEditorForm, SurfaceSessionAppliesWhatTheWindowShows)
{
    InstallGridEditorForm();
    TekKvSurface surface;
    surface.SetGrid(RampGrid());
    // The settings hold another edit than the window will show.
    surface.EditGetSettings()->Algorithm = TekGridEditAlgorithm::geaAddValue;

    // QPointer turns null when its object is deleted, which is how the end of the session is
    // checked below. The plain pointer form gets no such notice and must not be used after
    // StopEditing.
    QPointer<QObject> window = surface.ShowEditorForm();
    auto *form = qobject_cast<TfKvGridEditorForm *>(window.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(surface.ShowEditorForm(), window.data()); // one window per session
    form->cbGeometry->setCurrentText("Ellipsis");
    // A full size of 110 is a radius of 55. Around the centre (1250, 2250) set below, that covers
    // node (25, 25) but not node (0, 0), which lies 250 away in X alone and keeps its 100.
    form->seSizeX[0]->setValue(110);
    form->seSizeY[0]->setValue(110);
    form->cbAlgorithm->setCurrentText("Set Value");
    form->seSetValue->setValue(7.25);
    // Chosen so that node (25, 25) is overwritten although it already holds a value.
    form->rbOverwriteAll->click();
    // Moving the edit writes the window's centre.
    surface.EditMoveTo(1250, 2250, 0);
    EXPECT_DOUBLE_EQ(form->seCenterX->value(), 1250);
    // Applying takes the edit from the controls, not from the settings prepared above. The
    // algorithm therefore changes from adding to setting, and the centre node becomes exactly
    // 7.25.
    surface.EditApply();
    EXPECT_DOUBLE_EQ(surface.Grid()->GetValue(25, 25), 7.25);
    EXPECT_DOUBLE_EQ(surface.Grid()->GetValue(0, 0), 100);
    EXPECT_EQ(surface.EditGetSettings()->Algorithm, TekGridEditAlgorithm::geaSetValue);

    // The session's end frees the window.
    surface.StopEditing();
    EXPECT_TRUE(window.isNull());
    // The registration is not tied to this surface, so the entry is emptied here to keep the
    // window from being offered to whatever runs next.
    KvObjectEditors().Register(GridEditorWindowKey(), {});
}

TEST_F(GridEditorForm, OtherWindowsRepeatItsCommandsAndItsShortcutsAreKept)
{
    // Fetched outside the inner block because the editor is asked again after the window in that
    // block has been destroyed.
    TekKalvoraEditor *editor = KalvoraEditor();
    {
        TfKvGridEditorForm form;
        form.SetEditedObject(&Grid);
        form.show();
        // The window's action menu is what the other windows repeat.
        ASSERT_EQ(editor->EditorActionsMenu(), form.pmActions);
        // Shown lists names that must be on the toolbar and NotShown names that must not; actions
        // in neither list are not judged. The horizontal polygon tool belongs to the map and the
        // vertical one to the profile, while the main window has both.
        struct TCase
        {
            TekEditorWindowType Window;
            QStringList Shown, NotShown;
        } cases[] = {
            {TekEditorWindowType::ewtMain,
             {"aToolDefault", "aToolGridMove", "aToolGridPolyHori", "aToolGridPolyVert", "aEditUndo"},
             {"aSettingsShortcuts", "aEditGridOperation", "aSettingsSave"}},
            {TekEditorWindowType::ewtMap, {"aToolGridPolyHori", "aToolGridMove"}, {"aToolGridPolyVert"}},
            {TekEditorWindowType::ewtProfile,
             {"aToolGridPolyVert", "aToolGridEyeDropper", "aToolGridMove"},
             {"aToolGridPolyHori"}},
        };
        for (const TCase &c : cases) {
            // A new bar for each case, so actions added for one window type cannot be mistaken for
            // those of the next.
            QToolBar bar;
            editor->EditorActionsAdd(&bar, c.Window);
            QStringList names;
            for (QAction *a : bar.actions())
                names << a->objectName();
            for (const QString &n : c.Shown)
                EXPECT_TRUE(names.contains(n)) << int(c.Window) << " " << n.toStdString();
            for (const QString &n : c.NotShown)
                EXPECT_FALSE(names.contains(n)) << int(c.Window) << " " << n.toStdString();
        }
        // "Edit Shortcuts..." changes a key; the window keeps it.
        bool seen = false;
        // The shortcuts dialog is modal and holds up trigger() until it closes, so this has to be
        // queued beforehand; it then runs inside the dialog's own event loop. A failed ASSERT in
        // here leaves only the lambda, hence the seen flag checked outside.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TfActionShortcutsEditor *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            seen = true;
            // Rows with an action start at 1, and the first row without one ends the search.
            // Column 1 holds the key text.
            for (int r = 1; dlg->RowAction(r); ++r)
                if (dlg->RowAction(r) == form.aToolGridMove)
                    dlg->sgShortcuts->SetCells(1, r, QStringLiteral("Ctrl+Alt+F9"));
            // Accepts the new key and closes the dialog, which lets trigger() return.
            dlg->bOK->click();
        });
        form.aSettingsShortcuts->trigger();
        ASSERT_TRUE(seen);
        EXPECT_EQ(form.aToolGridMove->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
    }
    // The window is gone: nothing is repeated; a new window has the key.
    EXPECT_EQ(editor->EditorActionsMenu(), nullptr);
    // The first window is destroyed by now, so the key must have been kept outside it.
    // aToolDefault was not edited and still has its own key, so only the changed action differs.
    TfKvGridEditorForm next;
    EXPECT_EQ(next.aToolGridMove->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
    EXPECT_EQ(next.aToolDefault->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+H")));
}
