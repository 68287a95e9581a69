// The windows of a 3D grid edit session in the program: the grid editor
// window edits the 3D grid (its third dimension and the eye dropper shown),
// and the linked-grids window carries an edit over to the grids the user
// links, each with the symbol chosen in its frame.
#include "Grid3DTestGrids.h"
#include "kvObjectEditors.h"
#include "kvGrid3DEditWindows.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorLinkedForm.h"
#include "kvSurface.h"
#include "TestUtils.h"
#include "qmSymbolsEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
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
    // The list shows a symbol by its value, code and text, as the symbol lists do.
    EXPECT_EQ(frameB->cbSymbol->currentText(),
              gb->Symbols()->Last()->GetLegendText(
                  {TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText}));
    EXPECT_TRUE(frameB->cbSymbol->currentText().endsWith(QStringLiteral("New unit")));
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

// The grid editor's "Bottom:" surface limit with a surface read from a grid
// file: a box over the whole 3D grid sets only the nodes at or above the
// surface; the nodes below keep their values. The surface slopes across the
// grid, so every column has nodes on both sides.
TEST(Grid3DEditWindows, TheBottomSurfaceLimitChangesOnlyNodesAboveTheSurface)
{
    TProject p;
    InstallGridEditorForm();
    InstallGrid3DEditWindows();
    auto ones = [](int, int, int) { return 1.0; };
    auto g3 = MakeGrid(8, 6, 10, ones, TGridValueType::gvtByte); // z -100 .. -82
    const QString f3 = p.Dir.filePath(QStringLiteral("g.grd3"));
    g3->SaveGRD3Binary(f3);
    TekKvGrid3D *grid = CreateGrid3DFromGridFile(f3, QStringLiteral("Units"));
    ASSERT_NE(grid, nullptr);
    // A Surfer grid around the 3D grid: z = -95.5 + (x - 990) / 10, never on a
    // node's elevation.
    auto surfaceZ = [](double x) { return -95.5 + (x - 990) / 10; };
    QByteArray grd = "DSAA\n10 8\n990 1080\n1990 2060\n-95.5 -86.5\n";
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 10; ++i)
            grd += QByteArray::number(surfaceZ(990 + 10.0 * i)) + ' ';
        grd += '\n';
    }
    const QString f2 = p.Dir.filePath(QStringLiteral("base.grd"));
    ASSERT_TRUE(kvtest::writeFile(f2, grd));
    QString error;
    TekKvSurface *base = CreateSurfaceFromGridFile(f2, QStringLiteral("Base"), nullptr, &error);
    ASSERT_NE(base, nullptr) << error.toStdString();

    grid->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(grid->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    TekGridEditorSettings &s = *grid->EditSettings();
    s.Geometry = TekGridEditGeometry::gegBox;
    s.Algorithm = TekGridEditAlgorithm::geaSetValue;
    s.SetValue = 5;
    s.SetBlanksOnly = false;
    s.BoxRadiusX = s.BoxRadiusY = 100;
    s.BoxRadiusZ = 50;
    form->InitControls(s);
    grid->EditMoveTo(1035, 2025, -91);
    const int bottom = form->cbSurfaceBottom->findText(QStringLiteral("Base"));
    ASSERT_GE(bottom, 0) << "the surface is offered as the bottom limit";
    form->cbSurfaceBottom->setCurrentIndex(bottom);
    ASSERT_TRUE(form->aEditApply->isEnabled()) << form->aEditApply->toolTip().toStdString();
    form->aEditApply->trigger();

    const TGrid &g = *grid->Grid();
    int above = 0, below = 0;
    for (int k = 0; k < g.NumNodesZ(); ++k)
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i) {
                const double x = g.MinX() + i * g.NodeSpacingX(), z = g.MinZ() + k * g.NodeSpacingZ();
                const bool isAbove = z > surfaceZ(x);
                (isAbove ? above : below)++;
                EXPECT_EQ(g.GetValue(i, j, k), isAbove ? 5.0 : 1.0) << i << ' ' << j << ' ' << k;
            }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    grid->StopEditing();
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    KvObjectEditors().Register(TekKvGrid3D::LinkedWindowKey(), {});
}

// "Save Snapshot..." of the grid editor window in a 3D grid session: the 3D
// export dialog takes a copy of the edited 3D grid, and the 3D grid's own file
// is refused.
TEST(Grid3DEditWindows, SaveSnapshotCopiesTheEdited3DGridButNeverOverItsFile)
{
    TProject p;
    InstallGridEditorForm();
    InstallGrid3DEditWindows();
    auto made = MakeGrid(5, 4, 3, [](int i, int j, int k) { return double(i + 10 * j + 100 * k); });
    const QString file = p.Dir.filePath(QStringLiteral("a.grd3"));
    made->SaveGRD3Binary(file);
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("A"));
    ASSERT_NE(g, nullptr);
    g->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(g->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->aFileSaveSnapShot->isEnabled()) << form->aFileSaveSnapShot->toolTip().toStdString();
    QString answer;
    QStringList titles, filters;
    const auto oldSave = TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &ADialog) {
        titles << ADialog.Title;
        filters << ADialog.Filter;
        ADialog.FileName = answer;
        return true;
    });
    const QByteArray before = kvtest::readFile(file);
    answer = file;
    p.Answers.Texts.clear();
    form->aFileSaveSnapShot->trigger();
    EXPECT_EQ(p.Answers.Texts, QStringList{QStringLiteral("Can not overwrite the grid file that is being edited!\r")
                                           + QFileInfo(file).absoluteFilePath()});
    EXPECT_EQ(kvtest::readFile(file), before);
    answer = p.Dir.filePath(QStringLiteral("snapshot.grd3"));
    form->aFileSaveSnapShot->trigger();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[1], QStringLiteral("Save grid snapshot"));
    EXPECT_TRUE(filters[1].contains(QStringLiteral("grd3"), Qt::CaseInsensitive)) << filters[1].toStdString();
    TGrid back(TGridValueType::gvtSingle);
    back.Open(answer);
    ASSERT_EQ(back.NumNodesZ(), 3);
    EXPECT_DOUBLE_EQ(back.GetValue(3, 2, 1), 123);
    TGrid::SetExportSaveDialogHandler(oldSave);
    g->StopEditing();
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    KvObjectEditors().Register(TekKvGrid3D::LinkedWindowKey(), {});
}
