// "Grid Operation..." of a 3D grid session: the grid editor window opens the
// modal "Grid Operations" dialog, whose "Fill From Wells" writes exactly the
// brute-force symbols into the edited grid and redraws it; a missing choice
// and missing symbols are told, and "No" leaves the grid as it was. "Link Map
// Layer Slices" moves the map layers of every 3D grid to the middle of the
// elevation boundaries.
#include "Grid3DWellsFixture.h"
#include "kvObjectEditors.h"
#include "kvGrid3DEditWindows.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorFormOperation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace grid3dtest;

namespace {

// Holds one grid in an edit session with its editor window and wells, and clears the process-wide
// registrations in its destructor. An ASSERT that returns early from a test still runs that
// destructor, so later tests don't meet these hooks. P is the first member and so is destroyed
// last, after editing has been stopped.
struct TOperationSession
{
    TProject P;
    TekKvGrid3D *Grid = nullptr;
    TfKvGridEditorForm *Form = nullptr;
    TekKvWells *Wells = nullptr;
    // Initialized before the constructor body runs, which needs it to write the file. The tests
    // edit the grid made from that file and not this one, so it stays available as the input of
    // the brute-force fill.
    std::unique_ptr<TGrid> Start = FillGrid();

    TOperationSession()
    {
        InstallGridEditorForm();
        InstallGrid3DEditWindows();
        const QString file = P.Dir.filePath(QStringLiteral("units.grd3"));
        Start->SaveGRD3Binary(file);
        Grid = CreateGrid3DFromGridFile(file, QStringLiteral("Units"));
        // If the file gives no grid, Form and Wells stay null too, so a test has to assert Grid or
        // Form before it uses them.
        if (!Grid)
            return;
        // Grid and wells get the same symbol list, so a test can make the two differ by adding a
        // single code to the wells.
        AddFillSymbols(*Grid->Symbols());
        Wells = AddFillWells(P.Root());
        AddFillSymbols(*Wells->Symbols());
        Grid->StartEditing();
        Form = qobject_cast<TfKvGridEditorForm *>(Grid->ShowEditorForm());
    }
    ~TOperationSession()
    {
        if (Grid)
            Grid->StopEditing();
        KvObjectEditors().Register(GridEditorWindowKey(), {});
        KvObjectEditors().Register(TekKvGrid3D::LinkedWindowKey(), {});
        KvObjectEditors().RegisterPartOf<TekKvGrid3DPickRequest>(TekKvGrid3DPickRequest::Key(), {});
        GridOperationDialog() = nullptr;
        GridEditorSymbolListener() = nullptr;
    }

    // Runs "Grid Operation..." with ADrive working the modal dialog.
    void RunOperation(const std::function<void(TfKvGridEditorFormOperation *)> &ADrive)
    {
        bool driven = false;
        // trigger() below blocks in the event loop of the modal dialog, so the driver is queued
        // first and runs inside that loop. The click on bClose ends the loop and lets trigger()
        // return. A failed ASSERT in ADrive leaves only ADrive, so the dialog is closed even then.
        QTimer::singleShot(0, [&] {
            auto *d = dynamic_cast<TfKvGridEditorFormOperation *>(QApplication::activeModalWidget());
            if (d) {
                driven = true;
                ADrive(d);
                d->bClose->click();
            }
        });
        Form->aEditGridOperation->trigger();
        EXPECT_TRUE(driven) << "the dialog did not open";
    }
};

} // namespace

TEST(Grid3DGridOperation, FillFromWellsWritesExactlyTheWellIntervals)
{
    TOperationSession s;
    ASSERT_NE(s.Grid, nullptr);
    ASSERT_NE(s.Form, nullptr);
    ASSERT_TRUE(s.Form->aEditGridOperation->isEnabled());
    const TekFillFromWellsSettings settings{30, 5, 1, false};
    TekFillFromWellsResult result;
    s.RunOperation([&](TfKvGridEditorFormOperation *d) {
        ASSERT_EQ(d->cboWells->count(), 1);
        EXPECT_EQ(d->cboWells->currentText(), QStringLiteral("Boreholes"));
        d->seWellsSearchRad->setValue(settings.SearchRadius);
        d->seWellsMinDepth->setValue(settings.MinDepth);
        d->cbWellsClear->setChecked(settings.ClearFirst);
        d->bExecute->click();
        result = d->LastResult();
    });
    TGrid expected(TGridValueType::gvtByte);
    // The reference fill starts from s.Start because the dialog has already written into the
    // session's grid.
    const std::int64_t set = BruteForceFill(*s.Start, *s.Grid->Symbols(), *s.Wells, settings, expected);
    EXPECT_GT(set, 0);
    EXPECT_EQ(result.NodesSet, set);
    const TGrid &g = *s.Grid->Grid();
    std::int64_t changed = 0, wrong = 0;
    for (int k = 0; k < g.NumNodesZ(); ++k)
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i) {
                changed += g.GetValue(i, j, k) != kOldValue;
                wrong += g.GetValue(i, j, k) != expected.GetValue(i, j, k);
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(changed, set); // nodes set to another symbol than 9
    // The grid is redrawn with the symbol range and marked as edited.
    EXPECT_TRUE(s.Grid->Edited());
    // Nodes out of reach of a well still hold kOldValue, so 1 to 3 is the range of the symbol
    // codes and not that of the node values.
    EXPECT_EQ(s.Grid->LimitsValueMin, 1);
    EXPECT_EQ(s.Grid->LimitsValueMax, 3);
}

TEST(Grid3DGridOperation, MissingChoicesAreToldAndNoLeavesTheGrid)
{
    TOperationSession s;
    ASSERT_NE(s.Form, nullptr);
    // The texts are not cleared between the runs, so the sizes expected below add up: 1 after the
    // first run, 2 after the second.
    kvtest::TAnswers answers(TModalResult::mrNo);
    // No wells chosen.
    s.RunOperation([&](TfKvGridEditorFormOperation *d) {
        d->cboWells->setCurrentIndex(-1);
        EXPECT_FALSE(d->Execute());
    });
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], QStringLiteral("No wells has been selected!"));
    // The wells use a code the grid has no symbol for: asked, and No stops.
    s.Wells->Symbols()->AddNew(4, QStringLiteral("XX"), QStringLiteral("Unknown"), clBlack);
    s.RunOperation([&](TfKvGridEditorFormOperation *d) { EXPECT_FALSE(d->Execute()); });
    ASSERT_EQ(answers.Texts.size(), 2);
    EXPECT_EQ(answers.Texts[1],
              QStringLiteral("Not all symbols used in the wells are present in the edited grid!\rProceed anyway?"));
    EXPECT_EQ(answers.Types[1], TMsgDlgType::mtWarning);
    // Taken before the run that is answered with Yes and read again after it, so the test relies
    // on the fill writing into this same grid object.
    const TGrid &g = *s.Grid->Grid();
    for (int k = 0; k < g.NumNodesZ(); ++k)
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i)
                ASSERT_EQ(g.GetValue(i, j, k), kOldValue);
    EXPECT_FALSE(s.Grid->Edited());
    // Yes goes on (Clear First blanks the nodes no well layer holds).
    answers.SetAnswer(TModalResult::mrYes);
    s.RunOperation([&](TfKvGridEditorFormOperation *d) {
        d->cbWellsClear->setChecked(true);
        d->seWellsSearchRad->setValue(500);
        EXPECT_TRUE(d->Execute());
    });
    // Layer 9 lies at -100 + 2 * 9 = -82 and W2 begins at -84, so no layer holds the node and
    // clearing leaves it blank.
    EXPECT_TRUE(g.NodeIsBlank(11, 7, 9)); // W2's column above its top
    EXPECT_EQ(g.GetValue(11, 7, 0), 1);   // W2's "SA" at -100
    EXPECT_TRUE(s.Grid->Edited());
}

TEST(Grid3DGridOperation, LinkedMapSlicesFollowTheElevationBoundaries)
{
    TOperationSession s;
    ASSERT_NE(s.Form, nullptr);
    const QString other = s.P.Dir.filePath(QStringLiteral("other.grd3"));
    FillGrid()->SaveGRD3Binary(other);
    TekKvGrid3D *b = CreateGrid3DFromGridFile(other, QStringLiteral("Other"));
    ASSERT_NE(b, nullptr);
    std::vector<std::pair<TekKvObject *, double>> moves;
    // The listener is global and the new one captures the local moves by reference, so the old one
    // has to be put back before the test ends.
    auto previous = GridEditorElevationListener();
    GridEditorElevationListener() = [&](TekKvObject *AGrid, double AElevation) {
        moves.emplace_back(AGrid, AElevation);
    };
    TfKvGridEditorForm &f = *s.Form;
    ASSERT_TRUE(f.cbLinkSlices->isEnabled());
    f.cbLinkSlices->setChecked(false);
    f.seElevationStep->setValue(4);
    f.seElevationTop->setValue(-84);
    // The interval is now -96 to -84 with its middle at -90. One step up of 4 makes it -92 to -80,
    // middle -86, and a bottom of -98 then gives (-80 - 98) / 2 = -89.
    f.seElevationBottom->setValue(-96);
    EXPECT_TRUE(moves.empty()); // not linked
    // click() and not setChecked(), because only click() also emits clicked(), as a user's click
    // does.
    f.cbLinkSlices->click();
    ASSERT_TRUE(f.cbLinkSlices->isChecked());
    // Each change has to report both open grids once, in either order. The list is emptied at the
    // end so that the next step counts only its own moves.
    auto expectMoves = [&](double AElevation, const char *AWhen) {
        ASSERT_EQ(moves.size(), 2u) << AWhen;
        EXPECT_NE(moves[0].first, moves[1].first) << AWhen;
        for (const auto &[grid, elevation] : moves) {
            EXPECT_TRUE(grid == s.Grid || grid == b) << AWhen;
            EXPECT_DOUBLE_EQ(elevation, AElevation) << AWhen;
        }
        moves.clear();
    };
    expectMoves(-90, "linked");
    f.aSettingsElevationUp->trigger();
    expectMoves(-86, "interval up");
    f.seElevationBottom->setValue(-98);
    expectMoves(-89, "bottom changed");
    GridEditorElevationListener() = previous;
}

TEST(Grid3DGridOperation, GridShapeEditsWhereTheSourceGridIsBelowTheLimit)
{
    TProject p;
    InstallGridEditorForm();
    InstallGrid3DEditWindows();
    const QString fa = p.Dir.filePath(QStringLiteral("a.grd3")), fb = p.Dir.filePath(QStringLiteral("b.grd3"));
    FillGrid()->SaveGRD3Binary(fa);
    // The source has the node spacing and origin of the edited grid, so node (i, j, k) is compared
    // with the source value i + j + k at the same place.
    MakeGrid(12, 8, 10, [](int i, int j, int k) { return double(i + j + k); })->SaveGRD3Binary(fb);
    TekKvGrid3D *a = CreateGrid3DFromGridFile(fa, QStringLiteral("Units"));
    TekKvGrid3D *b = CreateGrid3DFromGridFile(fb, QStringLiteral("Source"));
    ASSERT_TRUE(a && b);
    AddFillSymbols(*a->Symbols());
    a->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(a->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    const int entry = form->cbGeometry->findText(QStringLiteral("3D Grid"));
    ASSERT_GE(entry, 0);
    form->cbGeometry->setCurrentIndex(entry);
    form->cbGrid3D->setCurrentIndex(form->cbGrid3D->findText(QStringLiteral("Source")));
    form->cbUpperLimit->setChecked(true);
    form->seUpperLimit->setValue(10);
    form->cbLowerLimit->setChecked(false);
    form->cbAlgorithm->setCurrentText(QStringLiteral("Set Value"));
    // The grid starts filled with kOldValue, so the edit shows only if it may overwrite nodes that
    // already have a value.
    form->rbOverwriteAll->click();
    form->SelectSymbol(2);
    ASSERT_TRUE(form->seUpperLimit->isEnabled());
    ASSERT_FALSE(form->seLowerLimit->isEnabled());
    a->EditApply();
    EXPECT_EQ(a->EditSettings()->Grid3DSettings.SrcObject, static_cast<TekKvObject *>(b));
    int below = 0, wrong = 0;
    const TGrid &g = *a->Grid();
    for (int k = 0; k < g.NumNodesZ(); ++k)
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i) {
                // Node (5, 3, 1) has the sum 9 and becomes 2, while (5, 3, 2) has exactly 10 and
                // keeps kOldValue.
                const bool in = i + j + k < 10; // strictly below the upper limit
                below += in;
                wrong += g.GetValue(i, j, k) != (in ? 2.0 : kOldValue);
            }
    // Guards against a pass with hardly any node inside: of 12 x 8 x 10 nodes, the size of the
    // source, 216 have a sum below 10.
    EXPECT_GT(below, 50);
    EXPECT_EQ(wrong, 0);
    a->StopEditing();
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    KvObjectEditors().Register(TekKvGrid3D::LinkedWindowKey(), {});
    KvObjectEditors().RegisterPartOf<TekKvGrid3DPickRequest>(TekKvGrid3DPickRequest::Key(), {});
    GridOperationDialog() = nullptr;
    GridEditorSymbolListener() = nullptr;
    GridEditorSelectionFills() = {};
}
