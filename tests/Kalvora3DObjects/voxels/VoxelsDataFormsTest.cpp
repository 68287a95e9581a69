// The data forms of the "Voxel Editor" window: its "Status" box opens the
// status window (count and volume of the selection, the session's status
// lines), its "Attributes" box the attributes editor, whose Apply writes the
// ticked values into the selected voxels, its "Dataset" box the voxel table
// (filter, selection in step with the 3D selection, cell edits); closing a
// form clears its box.
#include "VoxelsTestSupport.h"
#include "kvVoxels.h"
#include "kvVoxelsDataForms.h"
#include "kvVoxelsEditorForm.h"

#include "TestAnswers.h"
#include "kvAttributesFieldsEditor.h"
#include "kvRecordingSceneUi.h"
#include "dataset/kvClientDataSet.h"
#include "qmSymbolsEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace voxeltest;

namespace {

struct TVoxelsFormsSetup
{
    TVoxelsFormsSetup()
    {
        RegisterVoxelsKvObjectClasses();
        InstallVoxelsEditorForm();
        InstallVoxelsDataForms();
    }
};

double VoxelsFormsValue(TekKvVoxels &AModel, std::uint32_t AID)
{
    TqmVoxels &v = AModel.Voxels();
    EXPECT_TRUE(v.ActivateVoxelRecord(AID));
    return v.ClientDataset()->FieldByName(QStringLiteral("VAL")).AsFloat();
}

// The voxel IDs of the dataset editor's selected rows, ascending.
std::vector<std::uint32_t> GridSelectedIDs(TfKvVoxelsEditorFormDataset &AForm)
{
    std::vector<std::uint32_t> ids;
    for (const QModelIndex &r : AForm.gDataset->selectionModel()->selectedRows())
        ids.push_back(AForm.gDataset->model()->index(r.row(), 0).data(Qt::EditRole).toUInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::uint32_t> ModelSelectedIDs(TekKvVoxels &AModel)
{
    std::vector<std::uint32_t> ids = AModel.Voxels().VoxelDictSelected().GetIDs();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Ctrl-click on a row of the grid (mouse press and release, as the user does).
void CtrlClickRow(TfKvVoxelsEditorFormDataset &AForm, int ARow)
{
    QTableView *g = AForm.gDataset;
    const QRect cell = g->visualRect(g->model()->index(ARow, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    QCoreApplication::processEvents();
}

} // namespace

TEST(VoxelsDataForms, DatasetEditorKeepsItsRowsInStepWithThe3DSelection)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    TekKvVoxels model;
    model.SetSilentDisplayName(QStringLiteral("Layers"));
    Fill(model.Voxels(), Block(3, 2, 1, 10, 5)); // IDs 1 to 6
    TfKvVoxelsEditorForm window;
    window.SetKvVoxels(&model);
    ASSERT_TRUE(window.cbDataset->isEnabled()) << window.cbDataset->toolTip().toStdString();
    window.cbDataset->setChecked(true);
    QPointer<TfKvVoxelsEditorFormDataset> form = window.DatasetForm();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Voxel Dataset Editor (Layers)"));
    form->resize(600, 400);
    form->show();
    ASSERT_EQ(form->gDataset->model()->rowCount(), 6);
    // The geometry columns start hidden; the ID and the attribute show, floats with two decimals.
    const QStringList hidden = {"X", "Y", "Z", "DX", "DY", "DZ"};
    QAbstractItemModel *grid = form->gDataset->model();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString name = grid->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(form->gDataset->isColumnHidden(c), hidden.contains(name)) << name.toStdString();
    }
    EXPECT_EQ(grid->index(0, 7).data().toString(), QStringLiteral("0.00"));

    // 3D to grid: the selected voxels' rows.
    model.Edit_SelectVoxels(std::vector<std::uint32_t>{2, 5}, true);
    EXPECT_EQ(GridSelectedIDs(*form), (std::vector<std::uint32_t>{2, 5}));
    // A form opened on a selection shows it at once.
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.cbDataset->setChecked(true);
    form = window.DatasetForm();
    ASSERT_FALSE(form.isNull());
    form->resize(600, 400);
    form->show();
    EXPECT_EQ(GridSelectedIDs(*form), (std::vector<std::uint32_t>{2, 5}));
    grid = form->gDataset->model(); // the first form's table went with it

    // Grid to 3D: a plain click on the first row, Ctrl-clicks on two more.
    const QRect first = form->gDataset->visualRect(grid->index(0, 0));
    QTest::mouseClick(form->gDataset->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(ModelSelectedIDs(model), (std::vector<std::uint32_t>{1}));
    CtrlClickRow(*form, 2);
    CtrlClickRow(*form, 5);
    EXPECT_EQ(ModelSelectedIDs(model), (std::vector<std::uint32_t>{1, 3, 6}));
    // The arrow keys move the selection, and the 3D selection follows.
    QTest::keyClick(form->gDataset, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(ModelSelectedIDs(model), (std::vector<std::uint32_t>{5}));

    // Closing the form clears the box.
    form->bClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(window.cbDataset->isChecked());
}

TEST(VoxelsDataForms, DatasetEditorFilterSelectsTheFilteredVoxels)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    TekKvVoxels model;
    Fill(model.Voxels(), Block(2, 2, 2, 10, 5)); // IDs 1-4 VAL 0, IDs 5-8 VAL 1
    TfKvVoxelsEditorForm window;
    window.SetKvVoxels(&model);
    window.cbDataset->setChecked(true);
    QPointer<TfKvVoxelsEditorFormDataset> form = window.DatasetForm();
    ASSERT_FALSE(form.isNull());
    form->show();
    QAbstractItemModel *grid = form->gDataset->model();
    ASSERT_EQ(grid->rowCount(), 8);
    EXPECT_FALSE(form->aSelectAllFiltered->isEnabled());

    const struct
    {
        const char *Text;
        bool On;
        int Rows;
    } cases[] = {
        {"VAL = 1", true, 4},    {"VAL = 1 and ID <> 6", true, 3}, {"", false, 8}, // an empty box leaves the filter off
        {"VAL >", false, 8},                                                       // refused without a message
        {"DEPTH > 1", false, 8}, {"id <= 2 or VAL = 1", true, 6},
    };
    for (const auto &c : cases) {
        form->cbFilter->setChecked(false);
        form->eFilter->setText(QString::fromLatin1(c.Text));
        form->cbFilter->setChecked(true);
        EXPECT_EQ(form->cbFilter->isChecked(), c.On) << c.Text;
        EXPECT_EQ(form->Filtered(), c.On) << c.Text;
        EXPECT_EQ(grid->rowCount(), c.Rows) << c.Text;
        EXPECT_EQ(form->aSelectAllFiltered->isEnabled(), c.On) << c.Text;
    }
    // So is a filter nested thousands deep (pasted, or stored in a project).
    form->cbFilter->setChecked(false);
    form->eFilter->setText(QString(10000, u'(') + QStringLiteral("VAL = 1") + QString(10000, u')'));
    form->cbFilter->setChecked(true);
    EXPECT_FALSE(form->cbFilter->isChecked());
    EXPECT_FALSE(form->Filtered());
    EXPECT_EQ(grid->rowCount(), 8);
    EXPECT_TRUE(answers.Texts.empty()) << "refused expressions give no message";

    // Enter in the box with the filter on selects all the voxels it takes.
    form->cbFilter->setChecked(false);
    form->eFilter->setText(QStringLiteral("VAL = 1"));
    QTest::keyClick(form->eFilter, Qt::Key_Return); // switches the filter on
    EXPECT_TRUE(form->Filtered());
    EXPECT_TRUE(model.Voxels().VoxelDictSelected().Count() == 0);
    QTest::keyClick(form->eFilter, Qt::Key_Return);
    EXPECT_EQ(ModelSelectedIDs(model), (std::vector<std::uint32_t>{5, 6, 7, 8}));
    // The popup menu's entry does the same on a new filter.
    model.Edit_UnSelectAll(true);
    form->eFilter->setText(QStringLiteral("ID < 3"));
    form->cbFilter->setChecked(false);
    form->cbFilter->setChecked(true);
    form->GridMenu();
    ASSERT_TRUE(form->aSelectAllFiltered->isEnabled());
    form->aSelectAllFiltered->trigger();
    EXPECT_EQ(ModelSelectedIDs(model), (std::vector<std::uint32_t>{1, 2}));

    // One typed character switches the filter off.
    QTest::keyClick(form->eFilter, Qt::Key_Space);
    EXPECT_FALSE(form->Filtered());
    EXPECT_FALSE(form->cbFilter->isChecked());
    EXPECT_EQ(grid->rowCount(), 8);

    // The filter text stays with the model for the next time.
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.Edit_Filter, QStringLiteral("ID < 3 "));
    window.cbDataset->setChecked(true);
    ASSERT_NE(window.DatasetForm(), nullptr);
    EXPECT_EQ(window.DatasetForm()->eFilter->text(), QStringLiteral("ID < 3 "));
}

TEST(VoxelsDataForms, DatasetEditorCellEditsMoveOrMarkTheVoxel)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    const struct
    {
        const char *Field;
        const char *Value;
        double X, DX; // of voxel 2 afterwards
        bool Stored;
    } cases[] = {
        {"DX", "4", 15, 10, true}, // the record changes, the voxel stays
        {"VAL", "7", 15, 10, true},
        {"x", "40", 40, 10, true},    // the voxel moves to the record's place
        {"DX", "abc", 15, 10, false}, // refused: the cell keeps its value
    };
    for (const auto &c : cases) {
        TekKvVoxels model;
        Fill(model.Voxels(), Block(2, 1, 1, 10, 5)); // voxel 2 at X 15, DX 10
        model.SetEdited(false);
        TfKvVoxelsEditorForm window;
        window.SetKvVoxels(&model);
        window.cbDataset->setChecked(true);
        TfKvVoxelsEditorFormDataset *form = window.DatasetForm();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->AllowEdit()) << "the session's table takes edits";
        QAbstractItemModel *grid = form->gDataset->model();
        int column = -1;
        for (int col = 0; col < grid->columnCount(); ++col)
            if (grid->headerData(col, Qt::Horizontal)
                    .toString()
                    .compare(QString::fromLatin1(c.Field), Qt::CaseInsensitive)
                == 0)
                column = col;
        ASSERT_GE(column, 0) << c.Field;
        const QModelIndex cell = grid->index(1, column);
        EXPECT_TRUE(grid->flags(cell) & Qt::ItemIsEditable);
        EXPECT_EQ(grid->setData(cell, QString::fromLatin1(c.Value)), c.Stored) << c.Field;
        EXPECT_EQ(model.Edited(), c.Stored) << c.Field;
        TqmVoxel *v = model.Voxels().VoxelDict().GetVoxel(2);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->X(), c.X) << c.Field;
        EXPECT_DOUBLE_EQ(v->DX(), c.DX) << c.Field;
        if (c.Stored)
            EXPECT_EQ(grid->index(1, column).data(Qt::EditRole).toString(), QString::fromLatin1(c.Value));
    }
}

TEST(VoxelsDataForms, DatasetEditorVisibleFieldsAndWidthsSurviveFiltersAndTheNextOpening)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    TekKvRecordingSceneUi ui;
    TekKvVoxels model;
    Fill(model.Voxels(), Block(2, 2, 2, 10, 5));
    TfKvVoxelsEditorForm window;
    window.SetKvVoxels(&model);
    // Ticks in the "Fields" dialog: ANames shown, every other field hidden.
    auto tick = [&ui](QStringList ANames, bool AConfirm) {
        ui.DialogAnswer = [ANames, AConfirm](QObject *AObject) {
            auto *dialog = qobject_cast<TfKalvoraAttributesFieldsEditor *>(AObject);
            if (!dialog) {
                ADD_FAILURE() << "not the fields dialog";
                return false;
            }
            for (int i = 0; i < dialog->List()->count(); ++i) {
                QListWidgetItem *item = dialog->List()->item(i);
                item->setCheckState(ANames.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
            }
            return AConfirm;
        };
    };
    auto shown = [](TfKvVoxelsEditorFormDataset *AForm) {
        QStringList names;
        QAbstractItemModel *grid = AForm->gDataset->model();
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!AForm->gDataset->isColumnHidden(c))
                names << grid->headerData(c, Qt::Horizontal).toString();
        return names.join(QLatin1Char(','));
    };
    window.cbDataset->setChecked(true);
    TfKvVoxelsEditorFormDataset *form = window.DatasetForm();
    ASSERT_NE(form, nullptr);
    form->show();
    ASSERT_EQ(shown(form), QStringLiteral("ID,VAL"));
    tick({"ID", "DX"}, true);
    form->aVisibleFields->trigger();
    EXPECT_EQ(shown(form), QStringLiteral("ID,DX"));
    tick({"ID", "X", "Y"}, false); // cancelled
    form->aVisibleFields->trigger();
    EXPECT_EQ(shown(form), QStringLiteral("ID,DX"));
    // No field ticked: the user is told and the columns stay.
    answers.Texts.clear();
    tick({}, true);
    form->aVisibleFields->trigger();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("At least one column must be visible!")});
    EXPECT_EQ(shown(form), QStringLiteral("ID,DX"));
    form->gDataset->setColumnWidth(0, 111);
    // Switching a filter on and off rebuilds the rows, not the columns.
    form->eFilter->setText(QStringLiteral("VAL = 1"));
    form->cbFilter->setChecked(true);
    ASSERT_TRUE(form->Filtered());
    EXPECT_EQ(shown(form), QStringLiteral("ID,DX"));
    EXPECT_EQ(form->gDataset->columnWidth(0), 111);
    form->cbFilter->setChecked(false);
    EXPECT_EQ(shown(form), QStringLiteral("ID,DX"));
    EXPECT_EQ(form->gDataset->columnWidth(0), 111);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next form shows the fields and widths as they were left.
    window.cbDataset->setChecked(true);
    form = window.DatasetForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form), QStringLiteral("ID,DX"));
    EXPECT_EQ(form->gDataset->columnWidth(0), 111);
    // Back to the first showing for the other tests of this run.
    tick({"ID", "VAL"}, true);
    form->aVisibleFields->trigger();
    ui.DialogAnswer = nullptr;
    EXPECT_EQ(shown(form), QStringLiteral("ID,VAL"));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(VoxelsDataForms, StatusWindowFollowsTheSelectionAndTheSession)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    TekKvVoxels model;
    Fill(model.Voxels(), Block(2, 2, 1, 10, 5)); // 4 voxels of 500
    TfKvVoxelsEditorForm window;
    window.SetKvVoxels(&model);
    ASSERT_TRUE(window.cbStatus->isEnabled()) << window.cbStatus->toolTip().toStdString();
    EXPECT_TRUE(window.cbDataset->isEnabled()) << window.cbDataset->toolTip().toStdString();
    window.cbStatus->setChecked(true);
    QPointer<TfKvVoxelsEditorFormStatus> status = window.StatusForm();
    ASSERT_FALSE(status.isNull());
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Voxel Editor Status"));
    EXPECT_EQ(status->lCount->text(), QStringLiteral("Count: 0"));
    EXPECT_EQ(status->lVolume->text(), QStringLiteral("Volume: 0"));
    model.Edit_SelectVoxels(std::vector<std::uint32_t>{1, 3}, true);
    EXPECT_EQ(status->lCount->text(), QStringLiteral("Count: 2"));
    EXPECT_EQ(status->lVolume->text(), QStringLiteral("Volume: 1000"));
    model.Edit_StatusText(QStringLiteral("Voxels updated: 2"));
    EXPECT_EQ(status->mLog->toPlainText(), QStringLiteral("Voxels updated: 2"));
    // Closing the window clears the box; the box opens it again.
    status->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(status.isNull());
    EXPECT_FALSE(window.cbStatus->isChecked());
    window.cbStatus->setChecked(true);
    ASSERT_NE(window.StatusForm(), nullptr);
    EXPECT_EQ(window.StatusForm()->lCount->text(), QStringLiteral("Count: 2"));
    window.cbStatus->setChecked(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.StatusForm(), nullptr);
}

TEST(VoxelsDataForms, AttributesEditorWritesTheTickedValuesIntoTheSelection)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    TekKvVoxels model;
    Fill(model.Voxels(), Block(2, 2, 1, 10, 5));
    auto entry = std::make_unique<TekKvDatasetSymbol>();
    entry->SetFieldName(QStringLiteral("VAL"));
    entry->Symbols().AddNew(4, QStringLiteral("S"), QStringLiteral("Sand"), 0x00FFFF);
    entry->Symbols().AddNew(7, QStringLiteral("C"), QStringLiteral("Clay"), 0x0000FF);
    entry->SetSymbolValue(7);
    model.Edit_DatasetSymbols().Add(entry.release());
    TfKvVoxelsEditorForm window;
    window.SetKvVoxels(&model);
    ASSERT_TRUE(window.cbAttributes->isEnabled()) << window.cbAttributes->toolTip().toStdString();
    window.cbAttributes->setChecked(true);
    TfKvVoxelsEditorFormParams *params = window.ParamsForm();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->Rows().size(), 1u);
    TfrKvVoxelsEditorFormAttribuFrame *row = params->Rows()[0];
    EXPECT_EQ(row->eName->text(), QStringLiteral("VAL"));
    // The last chosen symbol's value, as a number for a float field.
    EXPECT_EQ(row->eValue->text(), QStringLiteral("7"));
    EXPECT_FALSE(row->eValue->isEnabled()) << "until the row is ticked";
    // Apply needs a ticked row and selected voxels.
    EXPECT_FALSE(params->bApply->isEnabled());
    row->cbUse->setChecked(true);
    EXPECT_FALSE(params->bApply->isEnabled()) << "no voxel is selected";
    model.Edit_SelectVoxels(std::vector<std::uint32_t>{2, 4}, true);
    ASSERT_TRUE(params->bApply->isEnabled());
    row->cboSymbols->setCurrentIndex(0);
    emit row->cboSymbols->activated(0);
    EXPECT_EQ(row->eValue->text(), QStringLiteral("4"));
    params->bApply->click();
    EXPECT_DOUBLE_EQ(VoxelsFormsValue(model, 2), 4);
    EXPECT_DOUBLE_EQ(VoxelsFormsValue(model, 4), 4);
    EXPECT_DOUBLE_EQ(VoxelsFormsValue(model, 1), 0) << "not selected";
    EXPECT_TRUE(model.Edited());
    // Closing keeps the chosen symbol for the next time.
    params->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.Edit_DatasetSymbols().Items(0)->SymbolValue(), 4);
    EXPECT_FALSE(window.cbAttributes->isChecked());
}

TEST(VoxelsDataForms, NewVoxelsTakeTheValuesOfTheShownAttributesEditor)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    TekKvVoxels model;
    Fill(model.Voxels(), Block(2, 2, 1, 10, 5));
    auto entry = std::make_unique<TekKvDatasetSymbol>();
    entry->SetFieldName(QStringLiteral("VAL"));
    entry->Symbols().AddNew(4, QStringLiteral("S"), QStringLiteral("Sand"), 0x00FFFF);
    entry->SetSymbolValue(4);
    model.Edit_DatasetSymbols().Add(entry.release());
    TfKvVoxelsEditorForm window;
    window.SetKvVoxels(&model);
    TqmVoxelFieldValues values;
    window.ReadNewVoxelFieldValues(values);
    EXPECT_EQ(values.Count(), 0) << "no attributes editor";
    window.cbAttributes->setChecked(true);
    ASSERT_NE(window.ParamsForm(), nullptr);
    window.ReadNewVoxelFieldValues(values);
    EXPECT_EQ(values.Count(), 0) << "no row ticked";
    window.ParamsForm()->Rows()[0]->cbUse->setChecked(true);
    window.ReadNewVoxelFieldValues(values);
    ASSERT_EQ(values.Count(), 1);
    EXPECT_EQ(values.Items(0).FieldName, QStringLiteral("VAL"));
    EXPECT_EQ(values.Items(0).FieldValue.toString(), QStringLiteral("4"));

    // A voxel made with these values carries them in its record.
    TqmVoxels &v = model.Voxels();
    v.NewVoxelFieldValues() = values;
    v.OnGetNextID = [](TqmVoxels *, std::uint32_t &AID) { AID = 100; };
    ASSERT_NE(v.AddNewVoxel(TqmExtent(50, 60, 50, 60, 0, 5)), nullptr);
    EXPECT_DOUBLE_EQ(VoxelsFormsValue(model, 100), 4);

    // A hidden editor gives nothing.
    window.ParamsForm()->hide();
    TqmVoxelFieldValues hidden;
    window.ReadNewVoxelFieldValues(hidden);
    EXPECT_EQ(hidden.Count(), 0);
}
