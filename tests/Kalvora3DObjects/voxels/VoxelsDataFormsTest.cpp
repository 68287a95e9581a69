// The data forms of the "Voxel Editor" window: its "Status" box opens the
// status window (count and volume of the selection, the session's status
// lines), its "Attributes" box the attributes editor, whose Apply writes the
// ticked values into the selected voxels; closing a form clears its box.
#include "VoxelsTestSupport.h"
#include "kvVoxels.h"
#include "kvVoxelsDataForms.h"
#include "kvVoxelsEditorForm.h"

#include "TestAnswers.h"
#include "dataset/kvClientDataSet.h"
#include "qmSymbolsEditor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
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

} // namespace

TEST(VoxelsDataForms, StatusWindowFollowsTheSelectionAndTheSession)
{
    kvtest::TAnswers answers;
    TVoxelsFormsSetup setup;
    TekKvVoxels model;
    Fill(model.Voxels(), Block(2, 2, 1, 10, 5)); // 4 voxels of 500
    TfKvVoxelsEditorForm window;
    window.SetKvVoxels(&model);
    ASSERT_TRUE(window.cbStatus->isEnabled()) << window.cbStatus->toolTip().toStdString();
    EXPECT_FALSE(window.cbDataset->isEnabled()) << "the dataset form is not in this build";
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
