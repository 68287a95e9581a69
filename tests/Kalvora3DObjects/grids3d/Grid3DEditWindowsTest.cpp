// The windows of a 3D grid edit session in the program: the grid editor
// window edits the 3D grid (its third dimension and the eye dropper shown),
// and the linked-grids window carries an edit over to the grids the user
// links, each with the symbol chosen in its frame.
#include "Grid3DTestGrids.h"
#include "kvObjectEditors.h"
#include "kvGrid3DEditWindows.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorLinkedForm.h"
#include "qmSymbolsEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace grid3dtest;

TEST(Grid3DEditWindows, EditorAndLinkedGridsWindowsDriveTheSession)
{
    TProject p;
    InstallGridEditorForm();
    InstallGrid3DEditWindows();
    auto units = [](int i, int, int) { return double(1 + (i + 1) % 2); };
    auto a = MakeGrid(8, 6, 4, units, TGridValueType::gvtByte);
    auto b = MakeGrid(8, 6, 4, units, TGridValueType::gvtByte);
    const QString fa = p.Dir.filePath(QStringLiteral("a.grd3")), fb = p.Dir.filePath(QStringLiteral("b.grd3"));
    a->SaveGRD3Binary(fa);
    b->SaveGRD3Binary(fb);
    TekKvGrid3D *ga = CreateGrid3DFromGridFile(fa, QStringLiteral("A"));
    TekKvGrid3D *gb = CreateGrid3DFromGridFile(fb, QStringLiteral("B"));
    for (TekKvGrid3D *g : {ga, gb}) {
        ASSERT_NE(g, nullptr);
        g->Symbols()->Clear();
        for (int v = 1; v <= 7; ++v)
            g->Symbols()->AddNew(v, QString::number(v), QStringLiteral("Unit ") + QString::number(v), clRed);
    }
    ga->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(ga->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ga->EditorWindow(), static_cast<IekGridEditorWindow *>(form));
    // A 3D grid: elevation controls on, the eye dropper offered.
    EXPECT_TRUE(form->seCenterZ->isEnabled());
    EXPECT_GE(form->cbGeometry->findText(QStringLiteral("Eye Dropper")), 0);
    EXPECT_TRUE(form->aToolGridEyeDropperGrid->isEnabled());

    auto *linked = dynamic_cast<TGrid3DLinkedWindow *>(ga->LinkedWindow());
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(ga->EditLinkedFormGetVisible());
    TfKvGridEditorLinkedForm *lf = linked->Form();
    ASSERT_EQ(lf->Frames().size(), 2);
    TfrGridEditorLinkedFrame *frameB = lf->Frames()[0]->Grid() == gb ? lf->Frames()[0] : lf->Frames()[1];
    EXPECT_FALSE(frameB->bAdd->isEnabled()); // not linked yet
    frameB->cbLinked->setChecked(true);
    ASSERT_GT(frameB->cbSymbol->count(), 1);
    frameB->cbSymbol->setCurrentIndex(frameB->cbSymbol->count() - 1);

    // "Add..." gives B a new symbol after its largest value through the
    // symbol dialog (its value not editable); Cancel adds nothing.
    ASSERT_TRUE(frameB->bAdd->isEnabled());
    auto answerSymbolDialog = [](bool AOk) {
        QTimer::singleShot(0, [AOk] {
            auto *d = qobject_cast<TfSymbolEditor *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Symbol Properties"));
            EXPECT_EQ(d->eValue->value(), 8);
            EXPECT_FALSE(d->eValue->isEnabled());
            d->eCode->setText(QStringLiteral("nw"));
            d->eText->setText(QStringLiteral("New unit"));
            (AOk ? d->bOK : d->bClose)->click();
        });
    };
    answerSymbolDialog(false);
    frameB->bAdd->click();
    EXPECT_EQ(gb->Symbols()->Count(), 7);
    EXPECT_EQ(frameB->cbSymbol->count(), 7);
    answerSymbolDialog(true);
    frameB->bAdd->click();
    ASSERT_EQ(gb->Symbols()->Count(), 8);
    EXPECT_EQ(gb->Symbols()->Last()->Value(), 8);
    EXPECT_EQ(gb->Symbols()->Last()->Code(), QStringLiteral("nw"));
    EXPECT_EQ(gb->Symbols()->Last()->Text(), QStringLiteral("New unit"));
    EXPECT_EQ(ga->Symbols()->Count(), 7); // the edited grid keeps its list
    EXPECT_EQ(frameB->cbSymbol->count(), 8);
    EXPECT_EQ(frameB->cbSymbol->currentText(), QStringLiteral("New unit"));
    int symbolB = 0;
    ASSERT_TRUE(frameB->SelectedSymbol(symbolB));
    EXPECT_EQ(symbolB, 8); // the edit below gives B the new symbol

    // The editor's controls drive the edit: a box of set value 2 at a node.
    const int box = form->cbGeometry->findText(QStringLiteral("Box"));
    ASSERT_GE(box, 0);
    form->cbGeometry->setCurrentIndex(box);
    TekGridEditorSettings &s = *ga->EditSettings();
    s.Geometry = TekGridEditGeometry::gegBox;
    s.Algorithm = TekGridEditAlgorithm::geaSetValue;
    s.SetValue = 2;
    s.SetBlanksOnly = false;
    s.BoxRadiusX = s.BoxRadiusY = 4;
    s.BoxRadiusZ = 0.5;
    form->InitControls(s);
    ga->EditMoveTo(1030, 2020, -98);
    EXPECT_DOUBLE_EQ(form->seCenterX->value(), 1030);
    ga->EditApply();
    EXPECT_EQ(ga->Grid()->GetValue(3, 2, 1), 2.0);
    EXPECT_EQ(gb->Grid()->GetValue(3, 2, 1), double(symbolB));
    EXPECT_EQ(gb->Grid()->GetValue(4, 2, 1), units(4, 2, 1));
    ga->StopEditing();
    EXPECT_EQ(ga->EditorWindow(), nullptr);
    EXPECT_EQ(ga->LinkedWindow(), nullptr);
    EXPECT_EQ(gb->Grid()->GetValue(3, 2, 1), units(3, 2, 1)); // not saved: restored
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    KvObjectEditors().Register(TekKvGrid3D::LinkedWindowKey(), {});
    KvObjectEditors().RegisterPartOf<TekKvGrid3DPickRequest>(TekKvGrid3DPickRequest::Key(), {});
}
