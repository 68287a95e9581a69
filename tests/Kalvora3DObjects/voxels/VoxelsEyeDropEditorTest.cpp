// The "Pick Voxels Tool" dialog: the attributes it offers, the value it reads
// in the voxel under the click, symbols of attributes with a symbol list,
// "Update Preview" and Cancel, and the voxel eye dropper it brings alive.
#include "VoxelsTestSupport.h"
#include "kvObjectEditors.h"
#include "kvVoxels.h"
#include "kvVoxelsEditorForm.h"
#include "kvVoxelsEyeDropEditor.h"

#include "TestAnswers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace voxeltest;

namespace {

// 2 x 2 x 2 voxels of 10 x 10 x 5 from the origin; VAL is the layer (0 or 1).
// The numeric names hold the geometry fields (X in another case) and an
// attribute the table does not have.
void VoxelsEyeDropModel(TekKvVoxels &AModel)
{
    Fill(AModel.Voxels(), Block(2, 2, 2, 10, 5));
    AModel.FieldNamesNum() = QStringList({"ID", "x", "Y", "Z", "DX", "DY", "DZ", "VAL", "W"});
}

QStringList VoxelsEyeDropItems(const QComboBox *ACombo)
{
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

} // namespace

TEST(VoxelsEyeDropEditor, OffersTheAttributesAndReadsTheClickedVoxel)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    VoxelsEyeDropModel(model);
    struct Case
    {
        const char *Name;
        double E, N, Z; // the clicked point
        const char *Field;
        double Value;
        bool Ok;
    };
    const Case cases[] = {
        {"upper layer", 15, 5, 7, "VAL", 1, true},
        {"lower layer", 5, 15, 2, "VAL", 0, true},
        {"an attribute the table lacks", 15, 5, 7, "W", 0, true},
        {"outside every voxel", 500, 500, 7, "VAL", 0, true},
        {"no attribute chosen", 15, 5, 7, "(select field)", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TekKvVoxelsEyeDropSettings settings;
        TfKvVoxelsEyeDropEditor dialog;
        dialog.Initialize(&settings, &model, nullptr, c.E, c.N, c.Z);
        // The geometry fields are not offered, whatever their case.
        EXPECT_EQ(VoxelsEyeDropItems(dialog.cbField), QStringList({"(select field)", "VAL", "W"}));
        EXPECT_FALSE(dialog.bOK->isEnabled()) << "no attribute is chosen at first";
        dialog.cbField->setCurrentIndex(dialog.cbField->findText(QString::fromLatin1(c.Field)));
        EXPECT_DOUBLE_EQ(dialog.PickedValue(), c.Value);
        EXPECT_EQ(dialog.bOK->isEnabled(), c.Ok);
        EXPECT_FALSE(dialog.FieldDiscrete());
    }
    // Choosing "(select field)" again forgets the picked value.
    TekKvVoxelsEyeDropSettings settings;
    TfKvVoxelsEyeDropEditor dialog;
    dialog.Initialize(&settings, &model, nullptr, 15, 5, 7);
    dialog.cbField->setCurrentIndex(1);
    ASSERT_DOUBLE_EQ(dialog.PickedValue(), 1);
    dialog.cbField->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(dialog.PickedValue(), 0);
    EXPECT_TRUE(dialog.ePickedValue->text().isEmpty());
    EXPECT_FALSE(dialog.bOK->isEnabled());
}

TEST(VoxelsEyeDropEditor, PreviewAppliesOnceAndCancelRestoresTheSettings)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    VoxelsEyeDropModel(model);
    TekKvVoxelsEyeDropSettings settings;
    settings.FieldName = QStringLiteral("OLD");
    settings.ValueMin = -5;
    settings.ValueMax = 5;
    TfKvVoxelsEyeDropEditor dialog;
    int applied = 0;
    dialog.OnApply = [&](TfKvVoxelsEyeDropEditor *) { ++applied; };
    dialog.Initialize(&settings, &model, nullptr, 15, 5, 7);
    dialog.cbField->setCurrentIndex(dialog.cbField->findText(QStringLiteral("VAL")));
    // The limits keep to the picked value's side.
    dialog.seValueMin->setValue(3);
    EXPECT_DOUBLE_EQ(dialog.seValueMin->value(), 1);
    dialog.seValueMin->setValue(0.5);
    dialog.seValueMax->setValue(2);
    dialog.bUpdatePreview->click();
    dialog.bUpdatePreview->click();
    EXPECT_EQ(applied, 1) << "nothing changed between the two";
    EXPECT_EQ(settings.FieldName, QStringLiteral("VAL"));
    EXPECT_DOUBLE_EQ(settings.Value, 1);
    EXPECT_DOUBLE_EQ(settings.ValueMin, 0.5);
    EXPECT_DOUBLE_EQ(settings.ValueMax, 2);
    EXPECT_EQ(settings.SrcVoxels, &model);
    dialog.bCancel->click();
    EXPECT_EQ(settings.FieldName, QStringLiteral("OLD"));
    EXPECT_DOUBLE_EQ(settings.ValueMin, -5);
    EXPECT_DOUBLE_EQ(settings.ValueMax, 5);
}

TEST(VoxelsEyeDropEditor, AttributeWithSymbolsPicksTheSymbolOfTheVoxel)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    VoxelsEyeDropModel(model);
    auto entry = std::make_unique<TekKvDatasetSymbol>();
    entry->SetFieldName(QStringLiteral("val"));
    entry->Symbols().AddNew(0, QStringLiteral("S"), QStringLiteral("Sand"), 0x00FFFF);
    entry->Symbols().AddNew(1, QStringLiteral("C"), QStringLiteral("Clay"), 0x0000FF);
    model.Edit_DatasetSymbols().Add(entry.release());
    for (const auto &[z, symbol] : {std::pair{7.0, "Clay"}, std::pair{2.0, "Sand"}}) {
        SCOPED_TRACE(symbol);
        TekKvVoxelsEyeDropSettings settings;
        TfKvVoxelsEyeDropEditor dialog;
        dialog.Initialize(&settings, &model, nullptr, 15, 5, z);
        dialog.cbField->setCurrentIndex(dialog.cbField->findText(QStringLiteral("VAL")));
        ASSERT_TRUE(dialog.FieldDiscrete());
        ASSERT_EQ(dialog.PickedSymbols().Count(), 1);
        EXPECT_EQ(dialog.PickedSymbols().Items(0)->Text(), QString::fromLatin1(symbol));
        EXPECT_TRUE(dialog.bOK->isEnabled());
        dialog.bOK->click();
        EXPECT_DOUBLE_EQ(settings.ValueMin, dialog.PickedValue());
        EXPECT_DOUBLE_EQ(settings.ValueMax, dialog.PickedValue());
    }
    // A value without a symbol leaves nothing to confirm.
    model.Edit_DatasetSymbols().Items(0)->Symbols().Delete(1);
    TekKvVoxelsEyeDropSettings settings;
    TfKvVoxelsEyeDropEditor dialog;
    dialog.Initialize(&settings, &model, nullptr, 15, 5, 7);
    dialog.cbField->setCurrentIndex(dialog.cbField->findText(QStringLiteral("VAL")));
    EXPECT_EQ(dialog.PickedSymbols().Count(), 0);
    EXPECT_FALSE(dialog.bOK->isEnabled());
}

// Installed, the dialog brings the editor window's voxel eye dropper alive,
// and the model's pick through it fills the voxel selector's settings.
TEST(VoxelsEyeDropEditor, InstalledDialogEnablesTheVoxelEyeDropper)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    VoxelsEyeDropModel(model);
    RegisterVoxelsKvObjectClasses(); // as the program: the class and its capabilities
    InstallVoxelsEyeDropEditor();
    struct TUninstall
    {
        ~TUninstall() { KvObjectEditors().RegisterPartOf<TekKvVoxelsPickRequest>(TekKvVoxelsPickRequest::Key(), {}); }
    } uninstall;
    TfKvVoxelsEditorForm form;
    form.SetKvVoxels(&model);
    form.UpdateControls();
    EXPECT_TRUE(form.aToolVoxelsEyeDropperVoxels->isEnabled())
        << form.aToolVoxelsEyeDropperVoxels->toolTip().toStdString();

    TekVoxelSelectorParams &params = model.Edit_Params().SelectorParamsVoxels();
    if (params.Count() == 0)
        params.Add(std::make_unique<TekVoxelSelectorParamVoxels>());
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *d = dynamic_cast<TfKvVoxelsEyeDropEditor *>(QApplication::activeModalWidget());
        if (!d)
            return;
        shown = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pick Voxels Tool"));
        d->cbField->setCurrentIndex(d->cbField->findText(QStringLiteral("VAL")));
        d->bOK->click();
    });
    model.Edit_SelectorVoxelsShowEditor(&model, 15, 5, 7);
    ASSERT_TRUE(shown);
    auto *p = params.Item<TekVoxelSelectorParamVoxels>(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->EyeDropSettings().FieldName, QStringLiteral("VAL"));
    EXPECT_DOUBLE_EQ(p->EyeDropSettings().Value, 1);
}
