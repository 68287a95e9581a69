// The grid tool preview: the section through the change nearest the edit
// centre, before (blue) and after (red) the edit, only with the nodes of the
// change list; a surface session opens it from "Preview" and takes the tick
// back when it closes. The 3D preview settings reach the surface's marker.
#include "kvObjectEditors.h"
#include "kvDataset.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "GridEditorTestSupport.h"
#include "kvGridEditor.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorPreviewForm.h"
#include "kvGridEditorSettingsForm.h"
#include "kvKalvoraGlobal.h"
#include "kvSurface.h"
#include "qmCustomChart.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds one entry of a change list on the node positions of the grids used below: X from 100, Y
// from 200, both in steps of 10. Change(2, 1, 0, 3, 1) is the node at (120, 210) with value 3 and
// preview height 4. A Z index of 0 stands for a 2D grid, so the 3D entries start at 1, with
// heights in steps of 5.
TekEditNodeChange Change(int AIx, int AIy, int AIz, double AValue, double AChange, bool AFromBlank = false,
                         bool ACanPreview = true)
{
    TekEditNodeChange c;
    c.NodeIndexX = AIx;
    c.NodeIndexY = AIy;
    c.NodeIndexZ = AIz;
    c.NodeX = 100 + 10 * AIx;
    c.NodeY = 200 + 10 * AIy;
    c.NodeZ = AIz == 0 ? AValue : 5 * AIz; // a 2D grid's height is its value
    c.NodeZPreview = AValue + AChange;
    c.NodeValue = AValue;
    c.Change = AChange;
    c.FromBlank = AFromBlank;
    c.CanPreview = ACanPreview;
    return c;
}

// The graph keeps its data sorted by key, so the points come out in ascending order whatever the
// order of the change list.
std::vector<std::pair<double, double>> Points(const QCPGraph *AGraph)
{
    std::vector<std::pair<double, double>> r;
    for (auto it = AGraph->data()->constBegin(); it != AGraph->data()->constEnd(); ++it)
        r.emplace_back(it->key, it->value);
    return r;
}

using TPoints = std::vector<std::pair<double, double>>;

} // namespace

TEST(GridEditorPreview, SectionThroughTheNearestChangeAsATableOfCases)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    TGrid grid2D(TGridValueType::gvtDouble);
    grid2D.InitGrid(100, 200, 140, 240, 5, 5);
    TekGridEditorSettings settings;
    // Node (1, 1) lies at (110, 210), about 1.4 from this centre; the next nearest change, node
    // (2, 1), is about 9 away. The sections therefore run along Y = 210 and X = 110.
    settings.CenterX = 111; // nearest: node (1, 1)
    settings.CenterY = 211;
    TekEditNodeChanges changes;
    // The entries form a cross through node (1, 1), each with its own value, so a point taken from
    // the wrong node would be seen.
    changes.Add(Change(0, 1, 0, 1, 1));
    changes.Add(Change(1, 1, 0, 2, 1));
    changes.Add(Change(2, 1, 0, 3, 1, true));         // blank that gets a value: after only
    changes.Add(Change(3, 1, 0, 4, 1, false, false)); // no preview: before only
    changes.Add(Change(1, 0, 0, 5, 1));
    changes.Add(Change(1, 2, 0, 6, 1));
    changes.Add(Change(4, 4, 0, 9, 1)); // on neither section
    TfKvGridEditorPreviewForm form;
    // The form keeps hold of these sources instead of taking a snapshot: a later change of
    // settings.CenterX takes effect with UpdatePreview alone. All three must stay alive while the
    // form uses them.
    form.SetPreviewSources(&grid2D, &settings, &changes);
    EXPECT_FALSE(form.rbBT->isVisibleTo(&form));

    struct TCase
    {
        const char *Name;
        QRadioButton *Button;
        TPoints Before, After;
    };
    // The keys are X along the row and Y along the column. In the row, 120 is missing before the
    // edit because that node was blank, and 130 is missing after it because that node has no
    // preview.
    const std::vector<TCase> cases = {
        {"row", form.rbEW, {{100, 1}, {110, 2}, {130, 4}}, {{100, 2}, {110, 3}, {120, 4}}},
        {"column", form.rbNS, {{200, 5}, {210, 2}, {220, 6}}, {{200, 6}, {210, 3}, {220, 7}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Button->setChecked(true);
        form.UpdatePreview();
        EXPECT_EQ(Points(form.BeforeSeries()), c.Before);
        EXPECT_EQ(Points(form.AfterSeries()), c.After);
    }

    // A 3D grid: the node column through the nearest change, values plus change.
    TGrid grid3D(TGridValueType::gvtSingle);
    // Five levels from 0 to 20 give the step of 5 that Change uses for its heights.
    grid3D.InitGrid(100, 200, 0, 140, 240, 20, 5, 5, 5, TGridValueType::gvtSingle);
    settings.CenterZ = 5;
    TekEditNodeChanges column;
    // Added out of height order on purpose: the expected points are sorted. The last entry stands
    // in another column and must not appear.
    column.Add(Change(1, 1, 2, 7, 3));
    column.Add(Change(1, 1, 1, 8, 3));
    column.Add(Change(1, 1, 3, 9, 3));
    column.Add(Change(2, 1, 1, 4, 3));
    form.SetPreviewSources(&grid3D, &settings, &column);
    EXPECT_TRUE(form.rbBT->isVisibleTo(&form));
    form.rbBT->setChecked(true);
    form.UpdatePreview();
    // Here the key is the height and the value is the grid's value, so the change adds to the
    // value: 8, 7 and 9 become 11, 10 and 12 at the same heights.
    EXPECT_EQ(Points(form.BeforeSeries()), (TPoints{{5, 8}, {10, 7}, {15, 9}}));
    EXPECT_EQ(Points(form.AfterSeries()), (TPoints{{5, 11}, {10, 10}, {15, 12}}));

    // Back to a 2D grid with "B->T" checked: the check goes to "S->N".
    form.SetPreviewSources(&grid2D, &settings, &changes);
    // The checked button is hidden for a 2D grid, so the check has to move to a direction that can
    // still be seen.
    EXPECT_TRUE(form.rbNS->isChecked());
    EXPECT_FALSE(form.rbBT->isVisibleTo(&form));

    // Changes 1e6 or farther never count: an empty chart.
    settings.CenterX = 2e6;
    form.UpdatePreview();
    EXPECT_TRUE(Points(form.BeforeSeries()).empty());
    EXPECT_TRUE(Points(form.AfterSeries()).empty());
}

TEST(GridEditorPreview, SurfaceSessionOpensThePreviewAndTheSettingsReachTheMarker)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    InstallGridEditorForm();
    TekKvSurface surface;
    surface.SetGrid(RampGrid());
    QPointer<QObject> window = surface.ShowEditorForm();
    auto *form = qobject_cast<TfKvGridEditorForm *>(window.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->cbPreview->isEnabled());
    form->cbGeometry->setCurrentText("Rectangle");
    form->cbAlgorithm->setCurrentText("Add Value");
    // The amount added is what separates the two curves: each point after the edit must lie 5
    // above the one before it.
    form->seAddValue->setValue(5);
    surface.EditMoveTo(1250, 2250, 0);

    // "Preview" opens the window on the surface's change list.
    form->cbPreview->setChecked(true);
    // Asks the surface, not the check box, so the tick is known to have reached the session.
    ASSERT_TRUE(surface.EditPreviewFormGetVisible());
    // The preview may be a child of the editor window or a top-level window of its own, so both
    // places are searched.
    auto *preview = form->findChild<TfKvGridEditorPreviewForm *>();
    if (!preview)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfKvGridEditorPreviewForm *>(w))
                preview = p;
    ASSERT_NE(preview, nullptr);
    const TPoints before = Points(preview->BeforeSeries()), after = Points(preview->AfterSeries());
    ASSERT_FALSE(before.empty());
    // The loop below reads both lists with one index, so equal sizes have to be certain first.
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < before.size(); ++k) {
        // For the node at X = 1250 the height before is 100 + 250 / 10 = 125, and after the edit
        // it is 130.
        EXPECT_DOUBLE_EQ(after[k].second, before[k].second + 5);
        // The row's heights are the grid's values (100 + column).
        EXPECT_DOUBLE_EQ(before[k].second, 100 + (before[k].first - 1000) / 10);
    }

    // Closing it takes the tick away.
    preview->close();
    // Closing works backwards through the same link: the window's end clears the tick and the
    // surface's visible state.
    EXPECT_FALSE(form->cbPreview->isChecked());
    EXPECT_FALSE(surface.EditPreviewFormGetVisible());

    // The 3D preview settings drive the surface's marker and dots.
    form->SettingsForm->seCylinderHeight->setValue(321);
    form->SettingsForm->sePreviewDotSize->setValue(9);
    // No apply comes between setting the control and this check, so the value must reach the
    // surface as soon as it changes.
    EXPECT_DOUBLE_EQ(surface.Preview3D.CylinderHeight, 321);
    EXPECT_DOUBLE_EQ(surface.Preview3D.DotSize, 9);
    form->SettingsForm->seAlpha->setValue(0.4);
    // The alpha is compared as a float, because 0.4 has no exact binary form and the float and
    // double nearest to it differ.
    EXPECT_FLOAT_EQ(GridPreviewMaterial().FrontProperties().DiffuseAlpha(), 0.4f);

    surface.StopEditing();
    EXPECT_TRUE(window.isNull());
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    KvObjectEditors().Register(GridPreviewWindowKey(), {});
}

TEST(GridEditorPreview, SnapshotNeverOverwritesTheEditedGridFile)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    // The global pointers refer to locals of this test. They are set before the dataset is added
    // and put back to null at the end, before the managers are destroyed.
    SetKalvoraSourceManager(&sources);
    SetKalvoraDatasetManager(&datasets);
    RegisterDatasetClasses();
    InstallGridEditorForm();
    QStringList told;
    // Collects the messages and answers OK, so no message box waits for a click. It refers to the
    // local list told, so the old handler has to return before that list goes.
    const TMessageDlgHandler oldHandler = SetMessageDlgHandler([&](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        told << AText;
        return TModalResult::mrOk;
    });
    {
        // The edited surface's grid file, registered as its grid dataset.
        const QString edited = temp.filePath(QStringLiteral("edited.grd"));
        TGrid file(TGridValueType::gvtSingle);
        file.InitGrid(0, 0, 90, 90, 10, 10);
        file.SaveSurferBinary7(edited);
        TGridFileDataset made;
        QString error;
        ASSERT_TRUE(AddGridFileDataset(edited, false, QStringLiteral("Edited"), true, made, error))
            << error.toStdString();
        TekKvSurface surface;
        auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        grid->InitGrid(0, 0, 90, 90, 10, 10);
        // Every node gets its own value, i + 10 * j, so node (3, 4) holds 43; the snapshot is
        // checked by that number.
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                grid->SetValue(i, j, i + 10 * j);
        grid->UpdateValueProperties();
        surface.SetGrid(std::move(grid));
        // This name ties the surface's grid to the dataset of edited.grd, and through it to the
        // file that must not be overwritten.
        surface.SetGridDatasetName(made.Dataset->DatasetName());
        QPointer<QObject> window = surface.ShowEditorForm();
        auto *form = qobject_cast<TfKvGridEditorForm *>(window.data());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->aFileSaveSnapShot->isEnabled());

        QString answer;
        // Plays the part of a confirmed save dialog. It holds answer by reference, so assigning a
        // new name before each save is enough to choose the target.
        const auto oldSave = TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &ADialog) {
            EXPECT_EQ(ADialog.Title, QStringLiteral("Save grid snapshot"));
            ADialog.FileName = answer;
            return true;
        });
        // Its own file is refused with the message; another name is written.
        const QByteArray before = [&] {
            // The file is read and closed again within the lambda, before the first save attempt,
            // so it is not held open by the check itself.
            QFile f(edited);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        answer = edited;
        // A refusal returns an empty name, while a save that was carried out returns the name
        // written.
        EXPECT_TRUE(form->SaveSnapshot().isEmpty());
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(),
                  QStringLiteral("Can not overwrite the grid file that is being edited!\r") + made.Source->Source());
        // "Save Snapshot..." refuses it too under other names: through a link
        // to its folder, with a ".." step.
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("sub")));
        // Both spellings lead to edited.grd but differ from its registered name as text, so
        // comparing the strings alone would not catch them.
        ASSERT_TRUE(QFile::link(temp.path(), temp.filePath(QStringLiteral("linked"))));
        for (const QString &spelling :
             {temp.filePath(QStringLiteral("linked/edited.grd")), temp.filePath(QStringLiteral("sub/../edited.grd"))}) {
            SCOPED_TRACE(spelling.toStdString());
            // Emptied for each spelling, so the comparison below demands exactly one message per
            // attempt.
            told.clear();
            answer = spelling;
            form->aFileSaveSnapShot->trigger();
            EXPECT_EQ(told, QStringList{QStringLiteral("Can not overwrite the grid file that is being edited!\r")
                                        + made.Source->Source()});
        }
        QFile f(edited);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // After three refusals the file must still match byte for byte; the messages alone would
        // not prove that nothing was written.
        EXPECT_EQ(f.readAll(), before);
        answer = temp.filePath(QStringLiteral("snapshot.grd"));
        EXPECT_EQ(form->SaveSnapshot(), answer);
        TGrid back(TGridValueType::gvtDouble);
        back.Open(answer);
        EXPECT_EQ(back.NumNodesX(), 10);
        EXPECT_DOUBLE_EQ(back.GetValue(3, 4), 43);
        // The handler refers to answer, which ends with this block, so the earlier one is put back
        // first.
        TGrid::SetExportSaveDialogHandler(oldSave);
        surface.StopEditing();
    }
    SetMessageDlgHandler(oldHandler);
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    KvObjectEditors().Register(GridPreviewWindowKey(), {});
    SetKalvoraDatasetManager(nullptr);
    SetKalvoraSourceManager(nullptr);
}
