// Voxel models are made from the object manager's New Object menu: the
// command is enabled, makes an empty model under the selected group and opens
// the "Voxels" form, through which the model gets its voxel dataset. Every
// page of the form changes what the scene shows, and the settings survive
// saving and loading the project.
#include "kvCacheManager.h"
#include "kvColor.h"
#include "kvAppDialogs.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"
#include "kvUserQuestion.h"
#include "kvVoxels.h"
#include "kvVoxelsEditor.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraSettings.h"
#include "kvVoxelsRender.h"
#include "VoxelsTestSupport.h"

#include <vector>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QMouseEvent>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Follows a new model from the menu command to its first dataset, including an Apply that is
// refused because no dataset is chosen.
TEST(VoxelsNewObject, NewObjectMenuMakesAModelThatTakesAVoxelDataset)
{
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    // The folder is declared outside the inner block, so the program window is destroyed before
    // the folder and its contents are removed.
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        TekKalvoraDatasetManager datasets;
        TekKalvoraDatasetManager *before = KalvoraDatasetManager();
        SetKalvoraDatasetManager(&datasets);
        // Puts the former dataset manager back when the block ends, also when an ASSERT returns
        // early. It is declared after datasets and therefore destroyed before it, so the global
        // pointer does not outlive the local manager.
        struct TRestore
        {
            TekKalvoraDatasetManager *Manager;
            ~TRestore() { SetKalvoraDatasetManager(Manager); }
        } restore{before};
        // The dataset has a name but no source, which is enough for the form to list it. The
        // manager takes ownership through the move.
        auto ds = std::make_unique<TekKvDatasetVoxels>();
        ds->SetDatasetName(QStringLiteral("Geology voxels"));
        datasets.Add(std::move(ds));

        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        TekKvObject *group = TekKalvoraManager::Scene()->KvRootObject();
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->TreeNode(), nullptr);
        // The selected node decides where the new object goes; the model's parent is compared with
        // this group further down.
        tree->SelectNode(group->TreeNode());
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewVoxels"));
        ASSERT_NE(a, nullptr);
        // Brings the enabled state of the commands up to date with the selection just made, before
        // the action is checked and triggered.
        main.EnableDisable(true);
        EXPECT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        const auto models = TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>();
        ASSERT_EQ(models.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvVoxels *model = models[0];
        EXPECT_EQ(model->Parent(), group);
        EXPECT_EQ(model->DisplayName(), QStringLiteral("New Voxels"));
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), 0);

        // The command has already opened the form, so the editor is taken from the model and not
        // opened here.
        auto *form = dynamic_cast<TfKvVoxelsEditor *>(model->Editor());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Voxels"))) << form->windowTitle().toStdString();
        // One entry, because the form lists the datasets of the manager put in place above. Index
        // 0 is therefore the geology dataset.
        ASSERT_EQ(form->frDataset->cbDataset->count(), 1);
        // Clears the choice to reach the refusal: Apply returns false and the reason arrives as a
        // message, recorded in asked.
        form->frDataset->bClear->click();
        EXPECT_FALSE(form->Apply()); // no dataset chosen: the form stays as it is
        EXPECT_EQ(asked.last(), QStringLiteral("Select a voxel dataset"));
        form->frDataset->cbDataset->setCurrentIndex(0);
        form->leName->setText(QStringLiteral("Geology"));
        EXPECT_TRUE(form->Apply());
        EXPECT_EQ(model->DatasetName(), QStringLiteral("Geology voxels"));
        EXPECT_EQ(model->DisplayName(), QStringLiteral("Geology"));
        // The dataset has no source: a refresh keeps the (empty) model.
        EXPECT_TRUE(model->RefreshData());
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), 0);
    }
}

// A click on the profile outline's colour panel opens the colour dialog at the
// panel's colour, as its "Color..." button does; the material frames' panels
// do not react to clicks (only their "Color..." buttons open the dialog).
// Apply gives the model the colours chosen and keeps the others.
TEST(VoxelsNewObject, OnlyTheOutlinesColourPanelOpensTheColourDialog)
{
    const kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        TekKalvoraDatasetManager datasets;
        TekKalvoraDatasetManager *before = KalvoraDatasetManager();
        SetKalvoraDatasetManager(&datasets);
        struct TRestore
        {
            TekKalvoraDatasetManager *Manager;
            ~TRestore() { SetKalvoraDatasetManager(Manager); }
        } restore{before};
        auto ds = std::make_unique<TekKvDatasetVoxels>();
        ds->SetDatasetName(QStringLiteral("Geology voxels"));
        datasets.Add(std::move(ds));
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(TekKalvoraManager::Scene()->KvRootObject()->TreeNode());
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewVoxels"));
        ASSERT_NE(a, nullptr);
        main.EnableDisable(true);
        a->trigger();
        const auto models = TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>();
        ASSERT_EQ(models.size(), 1u);
        TekKvVoxels *model = models[0];
        auto *form = dynamic_cast<TfKvVoxelsEditor *>(model->Editor());
        ASSERT_NE(form, nullptr);
        form->frDataset->cbDataset->setCurrentIndex(0);
        // Single colour mode is chosen first so that the colour panels are enabled. Qt drops mouse
        // events to disabled widgets, so without this a missing dialog would prove nothing.
        for (TfrKvVoxelsMaterialFrame *f : {form->frPointMaterial, form->frCubeMaterial, form->frNodeMaterial})
            f->rbSingleColor->setChecked(true);
        // Applied is a function and not a value because the model's colour must be read after
        // Apply, long after the table is built.
        struct Case
        {
            const char *Panel;
            QFrame *Widget;
            QColor Chosen;
            std::function<TColor()> Applied;
            bool Opens;
        };
        const Case cases[] = {
            {"voxel points", form->frPointMaterial->pColor, QColor(200, 10, 30),
             [model] { return model->VoxelPointMaterial().Color; }, false},
            {"voxel cubes", form->frCubeMaterial->pColor, QColor(5, 6, 250),
             [model] { return model->VoxelCubeMaterial().Color; }, false},
            {"node cubes", form->frNodeMaterial->pColor, QColor(40, 160, 60),
             [model] { return model->NodeCubeMaterial().Color; }, false},
            {"profile outline", form->pProOutlineColor, QColor(90, 80, 70),
             [model] { return model->ProNodesOutlineColor; }, true},
        };
        std::vector<QColor> expected;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Panel);
            ASSERT_TRUE(c.Widget->isEnabled());
            // The panel shows its colour as the window role of its palette. It is read before the
            // click, both to compare with the dialog's start colour and as the expected result
            // where no dialog opens.
            const QColor before = c.Widget->palette().color(QPalette::Window);
            QColor started;
            bool seen = false;
            // The timer is set before the click because a modal dialog runs its own event loop
            // inside the release event, and sendEvent returns only after the dialog is closed. The
            // lambda runs in that loop, chooses a colour and accepts.
            QTimer::singleShot(0, [&] {
                auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
                if (!d)
                    return;
                seen = true;
                // The start colour is read before the new one is set, since setting it overwrites
                // what the dialog was opened with.
                started = d->currentColor();
                d->setCurrentColor(c.Chosen);
                d->accept();
            });
            // The user's click on the panel.
            const QPointF at(5, 5);
            // A click needs both events. The second button argument is the set of buttons held
            // afterwards: left for the press, none for the release.
            QMouseEvent press(QEvent::MouseButtonPress, at, c.Widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, c.Widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(c.Widget, &press);
            QCoreApplication::sendEvent(c.Widget, &release);
            // The answer's timer runs now, with or without a dialog.
            QCoreApplication::processEvents();
            ASSERT_EQ(seen, c.Opens) << (c.Opens ? "the colour dialog was shown" : "no colour dialog");
            // The colour that the panel must show now, and the one the model must have after
            // Apply: the chosen one if the dialog opened, otherwise the unchanged one.
            const QColor now = c.Opens ? c.Chosen : before;
            if (c.Opens)
                EXPECT_EQ(started, before);
            EXPECT_EQ(c.Widget->palette().color(QPalette::Window), now);
            expected.push_back(now);
        }
        // Apply comes once, after all four clicks, so a panel that overwrote another's colour
        // would show up in the comparison. The entries of expected are in the order of cases and
        // share its index.
        ASSERT_TRUE(form->Apply());
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(kv::toQColor(cases[i].Applied()), expected[i]) << cases[i].Panel;
    }
}

// Works through the form page by page, checks the model after each step, then saves, deletes and
// reloads. Some controls act at once, others only with Apply or OK, and the checks are placed
// accordingly.
TEST(VoxelsNewObject, FormPagesChangeTheSceneAndSurviveSaveAndReload)
{
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        ProjectSettings()->SceneExtent() = TqmExtent(-1000, 1000, -1000, 1000);
        TekKalvoraDatasetManager datasets;
        TekKalvoraDatasetManager *before = KalvoraDatasetManager();
        SetKalvoraDatasetManager(&datasets);
        struct TRestore
        {
            TekKalvoraDatasetManager *Manager;
            ~TRestore() { SetKalvoraDatasetManager(Manager); }
        } restore{before};
        auto ds = std::make_unique<TekKvDatasetVoxels>();
        ds->SetDatasetName(QStringLiteral("Block voxels"));
        datasets.Add(std::move(ds));
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        TekKvObject *group = TekKalvoraManager::Scene()->KvRootObject();
        tree->SelectNode(group->TreeNode());
        QAction *create = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewVoxels"));
        ASSERT_NE(create, nullptr);
        main.EnableDisable(true);
        create->trigger();
        const auto models = TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>();
        ASSERT_EQ(models.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvVoxels *model = models[0];
        // The command opened the editor on an empty model. It is closed here so that the voxels
        // and field names can be filled in before the form is opened again through Properties.
        model->CloseEditor();
        // Carries out deletions posted with deleteLater now, instead of leaving them for a later
        // return to the event loop, so none is pending when the next form opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Keeps the cache files in the temporary folder, which is still there when the project is
        // loaded again.
        model->CacheManager()->SetCacheFolder(tempRoot.path());
        model->SetDatasetName(QStringLiteral("Block voxels"));
        // 4 x 3 x 2 voxels of 10 x 10 x 2 from the origin; VAL is the layer.
        voxeltest::Fill(model->Voxels(), voxeltest::Block(4, 3, 2, 10, 2));
        // The dataset has no source to read field names from, so they are set by hand. The colour
        // scale list needs VAL; findText returns -1 for a missing entry, which would select
        // nothing.
        model->FieldNamesAll() = QStringList({"ID", "X", "Y", "Z", "DX", "DY", "DZ", "VAL"});
        model->FieldNamesNum() = model->FieldNamesAll();
        model->UpdateObjects();

        // The order matters: the tree is refreshed, then the model's node is selected, and then
        // the actions are updated for that selection, so that Properties is enabled.
        tree->RefreshTree();
        tree->SelectNode(model->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        // A QPointer becomes null when its widget is destroyed. The end of the test uses this to
        // see that OK really closed the form.
        QPointer<TfKvVoxelsEditor> form = dynamic_cast<TfKvVoxelsEditor *>(model->Editor());
        ASSERT_FALSE(form.isNull());

        // Voxel points: shown, 7 pixels, coloured by the layer through the colour scale.
        form->cbPoints->setChecked(true);
        form->sePointSize->setValue(7);
        form->frPointMaterial->rbColorScale->setChecked(true);
        form->frPointMaterial->cboColorScaleField->setCurrentIndex(
            form->frPointMaterial->cboColorScaleField->findText(QStringLiteral("VAL")));
        // The scale is set directly on the model before Apply, so it is in place when the points
        // are coloured from VAL.
        model->VoxelPointMaterial().ColorScale().InitGrayScale(0, 1, 2);
        form->bApply->click();
        TekVoxelBatch *points = model->VoxelPoints();
        ASSERT_EQ(points->VertexCount(), 24);
        EXPECT_DOUBLE_EQ(points->PointSize(), 7);
        EXPECT_EQ(model->VoxelPointMaterial().FieldNameColorScale, QStringLiteral("VAL"));
        // The points are compared with the first one; a single different colour is enough to show
        // that the scale was used.
        bool twoColours = false;
        for (int i = 1; i < points->VertexCount(); ++i)
            twoColours = twoColours || points->ColorAt(i) != points->ColorAt(0);
        EXPECT_TRUE(twoColours) << "the two layers take two colours of the scale";
        // Back to one colour: every point takes it.
        form->frPointMaterial->rbSingleColor->setChecked(true);
        form->frPointMaterial->SetPanelColor(0x0000FF);
        form->bApply->click();
        for (int i = 0; i < points->VertexCount(); ++i)
            ASSERT_EQ(points->ColorAt(i), points->ColorAt(0)) << i;

        // Octree: node cubes drawn as lines.
        form->cbNodeCubes->click();
        form->rbLines->setChecked(true);
        // The level-of-detail arrows double and halve.
        form->seLodMin->setValue(100);
        form->seLodMin->stepBy(1);
        EXPECT_DOUBLE_EQ(form->seLodMin->value(), 200);
        form->seLodMin->stepBy(-1);
        form->seLodMin->stepBy(-1);
        EXPECT_DOUBLE_EQ(form->seLodMin->value(), 50);
        // 101 is not reachable by doubling or halving from 100, so it shows that a typed value is
        // not rounded to a step. The same number is looked for after loading.
        form->seLodMin->setValue(101); // typed: taken as it is
        EXPECT_DOUBLE_EQ(form->seLodMin->value(), 101);
        form->bApply->click();
        EXPECT_TRUE(model->NodeCubes()->Visible());
        EXPECT_EQ(model->NodeCubePolygonMode, TekVoxelBatch::pmLines);

        // Slices: "Add" draws a horizontal slice at once through the first layer.
        form->frSlicesXY->bAddSlice->click();
        ASSERT_EQ(model->VoxelSlicesXY().Count(), 1);
        ASSERT_EQ(form->frSlicesXY->Rows().size(), 1u);
        // Writes through to the model without Apply. Height 1 is the middle of the first layer,
        // 0..2, so the slice has something to cut.
        form->frSlicesXY->Rows()[0]->sePosition->setValue(1);
        EXPECT_DOUBLE_EQ(model->VoxelSlicesXY().GetItem(0)->Position, 1);
        EXPECT_GT(model->VoxelSlicesXY().GetItem(0)->VertexCount(), 0);
        // Adds a slice of the other direction and removes it again. The count must return to zero
        // here and still be zero in the loaded project.
        form->frSlicesZX->bAddSlice->click();
        form->frSlicesZX->Rows()[0]->iRemove->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(model->VoxelSlicesZX().Count(), 0);

        // A slice's "Voxel Slice Settings": the position acts at once, "Close"
        // drops the margins, "Advanced..." opens the material editor on the
        // slice's material and its OK rebuilds the slice.
        TekKvVoxelSlice *slice = model->VoxelSlicesXY().GetItem(0);
        // Remembered before the dialog changes the margin, to show afterwards that Close did not
        // write it.
        const double marginX = slice->MarginX;
        QString materialCaption;
        bool sliceDialog = false, advancedEnabled = false;
        // Set before the settings button is clicked, because that click does not return while the
        // modal dialog is open. The object name is checked so that no other window is operated by
        // mistake.
        QTimer::singleShot(0, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QLatin1String("fVoxelsEditorSliceSettings"))
                return;
            sliceDialog = true;
            const QList<QDoubleSpinBox *> spins = d->findChildren<QDoubleSpinBox *>();
            // The spin boxes are picked by index in the order in which findChildren returns them,
            // so the test depends on their order in the dialog: 0 is the position and 3 the X
            // margin.
            ASSERT_GE(spins.size(), 6);
            spins[0]->setValue(2);           // "Position:"
            spins[3]->setValue(marginX + 1); // "Margin X:"
            auto *advanced = d->findChild<QPushButton *>(QStringLiteral("bAdvanced"));
            ASSERT_NE(advanced, nullptr);
            advancedEnabled = advanced->isEnabled();
            // A second timer for a second dialog on top of the first. It must be set before the
            // Advanced click for the same reason, and it accepts the material editor so that the
            // click can return.
            QTimer::singleShot(0, [&] {
                if (auto *m = dynamic_cast<QDialog *>(QApplication::activeModalWidget())) {
                    materialCaption = m->windowTitle();
                    m->accept();
                }
            });
            advanced->click();
            // Leaves through Close, found by its caption. The margin was raised by 1 above and has
            // to be dropped, while the position has already taken effect.
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("Close"))
                    b->click();
        });
        // Returns only when the lambda has closed the dialog, so its results can be checked
        // directly afterwards.
        form->frSlicesXY->Rows()[0]->bSettings->click();
        ASSERT_TRUE(sliceDialog);
        EXPECT_TRUE(advancedEnabled);
        EXPECT_EQ(materialCaption, QStringLiteral("Advanced Material Properties"));
        EXPECT_DOUBLE_EQ(slice->Position, 2) << "the position acts at once";
        EXPECT_DOUBLE_EQ(slice->MarginX, marginX) << "Close writes nothing else";
        // The row in the form follows a position that was changed in the dialog, so the two
        // displays of the same slice agree.
        EXPECT_DOUBLE_EQ(form->frSlicesXY->Rows()[0]->sePosition->value(), 2);
        // Back to 1, the position that the loaded slice is compared with.
        form->frSlicesXY->Rows()[0]->sePosition->setValue(1);

        // "Voxels Advanced": its Apply rebuilds the octree with the new geometry.
        bool advanced = false;
        // The same pattern for the advanced dialog, recognised by its type. If another window were
        // active, the flag would stay false and the assertion after the click would report it.
        QTimer::singleShot(0, [&] {
            auto *a = dynamic_cast<TfKvVoxelsEditorAdvanced *>(QApplication::activeModalWidget());
            if (!a)
                return;
            advanced = true;
            a->seMaxVoxelCount->setValue(3);
            a->bOK->click();
        });
        form->bAdvanced->click();
        ASSERT_TRUE(advanced);
        // The limit is read from the voxels while the main form is still open: the dialog's own OK
        // applies it, without the form's Apply.
        EXPECT_EQ(model->Voxels().MaxVoxelCount(), 3);

        // Profile page and the remark.
        form->seProPercentFill->setValue(40);
        form->cbProOutline->setChecked(true);
        form->mRemark->setPlainText(QStringLiteral("layered block"));
        form->bOK->click();
        // The form is removed by a posted deletion, which must run before the pointer can be
        // checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "OK closes the form";
        EXPECT_DOUBLE_EQ(model->ProNodesPercentFill, 40);

        // Saved and loaded again.
        const QString project = tempRoot.filePath(QStringLiteral("voxels.kvmod"));
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        // Marks the cache as due for writing before the project is saved, as the voxels are read
        // back from there.
        model->CacheManager()->SetMustUpdateCache(true);
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        // Ends the life of the model and with it of points and slice. The checks below use only
        // the object found after loading.
        DeleteAllSceneObjects(TekKalvoraManager::Scene());
        ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
        const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>();
        ASSERT_EQ(loaded.size(), 1u);
        TekKvVoxels *r = loaded[0];
        EXPECT_EQ(r->Remark(), QStringLiteral("layered block"));
        EXPECT_TRUE(r->VoxelPoints()->Visible());
        EXPECT_DOUBLE_EQ(r->VoxelPoints()->PointSize(), 7);
        EXPECT_EQ(r->VoxelPointMaterial().MaterialMode, TekVoxelMaterialMode::mmColor);
        EXPECT_EQ(r->NodeCubePolygonMode, TekVoxelBatch::pmLines);
        // The typed 101 comes back, not the 50 that the arrows had reached.
        EXPECT_DOUBLE_EQ(r->NodeCubeVisiLodMin, 101);
        ASSERT_EQ(r->VoxelSlicesXY().Count(), 1);
        EXPECT_DOUBLE_EQ(r->VoxelSlicesXY().GetItem(0)->Position, 1);
        EXPECT_EQ(r->VoxelSlicesZX().Count(), 0);
        EXPECT_DOUBLE_EQ(r->ProNodesPercentFill, 40);
        EXPECT_TRUE(r->ProNodesOutline);
        EXPECT_EQ(r->Voxels().VoxelDict().Count(), 24) << "the voxels come back from the cache";
    }
}
