// 3D grids in the program: New Object makes an empty 3D grid, "Object
// Properties..." and the double click on its mesh open the "3D Grid" form,
// every page of the form changes what the scene shows and the settings
// survive saving and loading the project, a 3D interpolation result
// becomes (then refreshes) a 3D grid object showing the written grid file,
// and the linked-grids window of an edit session keeps "Show Linked Grids"
// in step with it.
#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvFilerEditor.h"
#include "kvGrid3D.h"
#include "kvGrid3DEditor.h"
#include "kvGrid3DEditorFrames.h"
#include "kvEditor.h"
#include "kvGridEditorFills.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorLinkedForm.h"
#include "kvMaterialEditor.h"
#include "kvMessages.h"
#include "kvModalSteps.h"
#include "kvInterpolation.h"
#include "kvInterpolationRuns.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvObjectEditors.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvProgramWindow.h"
#include "kvSmallForms.h"
#include "kvSource.h"
#include "kvXYZPointsRender.h"
#include "kvGLWrappers.h"
#include "qmColorBar.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void WriteField(const QString &AFileName, double AOffset)
{
    TGrid g(TGridValueType::gvtSingle);
    g.InitGrid(500, 700, -60, 590, 760, -20, 10, 7, 5, TGridValueType::gvtSingle);
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 10; ++i)
                g.SetValue(i, j, k, AOffset + i + j * 10 + k * 100);
    g.SaveGRD3Binary(AFileName);
}

} // namespace

TEST(Grid3DProgram, NewObjectAndInterpolationResults)
{
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        // Source and dataset managers as the program's start installs them.
        kvtest::TOwnManagers managers(tempRoot.path());
        RegisterDatasetClasses();
        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("3D Grids"));
        ASSERT_NE(group, nullptr);
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(group->TreeNode());
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewGrid3D"));
        ASSERT_NE(a, nullptr);
        main.EnableDisable(true);
        EXPECT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        auto grids = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
        ASSERT_EQ(grids.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(grids[0]->Parent(), group);
        EXPECT_EQ(grids[0]->DisplayName(), QStringLiteral("New 3D Grid"));
        EXPECT_TRUE(grids[0]->Grid()->Empty());
        // Its property form opens from the object manager's command.
        tree->SelectNode(grids[0]->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        QPointer<TfKvGrid3DEditor> form = dynamic_cast<TfKvGrid3DEditor *>(grids[0]->Editor());
        ASSERT_FALSE(form.isNull());
        EXPECT_EQ(form->KvGrid3D(), grids[0]);
        // Without a dataset the form says so and keeps its window.
        asked.clear();
        form->bOK->click();
        EXPECT_EQ(asked, QStringList({"Grid dataset is not selected!"}));
        EXPECT_EQ(form->pcMain->currentWidget(), form->tsData);
        form->bClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        tree->SelectNode(group->TreeNode());
        tree->Menus()->UpdateManagerActions();
        EXPECT_TRUE(properties->isEnabled());

        // A new 3D result: a 3D grid object in "3D Grids" showing the file.
        const QString file = tempRoot.filePath(QStringLiteral("kriged.grd3"));
        WriteField(file, 0);
        TekKalvoraInterpolation settings(tempRoot.path());
        settings.FileName = file;
        settings.ObjectName = QStringLiteral("Kriged");
        settings.DatasetName = QStringLiteral("Kriged grid");
        ASSERT_NE(InterpolationResultObjects(), nullptr);
        InterpolationResultObjects()->Update3D(settings, false, {});
        EXPECT_EQ(settings.DestinationMode, TekInterpolationDest::idReplace);
        TekKvGrid3D *result = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("Kriged")));
        ASSERT_NE(result, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(result->Parent(), group);
        EXPECT_EQ(result->GridDatasetName(), QStringLiteral("Kriged grid"));
        ASSERT_EQ(result->Grid()->NumNodes(), 350);
        EXPECT_EQ(result->Grid()->GetValue(3, 2, 4), 423.0);
        const std::unique_ptr<TGrid> target =
            InterpolationResultObjects()->ReplaceTargetGrid(true, QStringLiteral("Kriged"));
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->SameGeometryAs(*result->Grid()));
        // The next run writes the same file again: the object shows the new values.
        WriteField(file, 1000);
        InterpolationResultObjects()->Update3D(settings, false, {});
        EXPECT_EQ(result->Grid()->GetValue(3, 2, 4), 1423.0);
        EXPECT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>().size(), 2u);
        // Its value limits follow the new values (1000 to 1000 + 9 + 60 + 400).
        EXPECT_EQ(result->LimitsValueMin, 1000.0);
        EXPECT_EQ(result->LimitsValueMax, 1469.0);

        // A new result with extra grids in a group of the user's choice: the
        // extra grids go to "3D Grids".
        const QString file2 = tempRoot.filePath(QStringLiteral("kriged2.grd3"));
        const QString variance = tempRoot.filePath(QStringLiteral("kriged2_variance.grd3"));
        WriteField(file2, 0);
        WriteField(variance, 5);
        TGrid varianceGrid(variance);
        TekKalvoraInterpolation settings2(tempRoot.path());
        settings2.FileName = file2;
        settings2.ObjectName = QStringLiteral("Kriged2");
        settings2.DatasetName = QStringLiteral("Kriged2 grid");
        settings2.GroupNodeName = QStringLiteral("Kriging results");
        InterpolationResultObjects()->Update3D(settings2, false, {{QStringLiteral("Variance"), &varianceGrid}});
        TekKvObject *main2 = TekKalvoraManager::GetKvObject(QStringLiteral("Kriged2"));
        TekKvObject *extra2 = TekKalvoraManager::GetKvObject(QStringLiteral("Kriged2_Variance"));
        ASSERT_NE(main2, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        ASSERT_NE(extra2, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(main2->Parent(), TekKalvoraManager::GetKvObject(QStringLiteral("Kriging results")));
        EXPECT_NE(main2->Parent(), group);
        EXPECT_EQ(extra2->Parent(), group);
    }
}

namespace {

// The triangles the grid's slices of one orientation draw.
int Grid3DFormSliceTriangles(TekGrid3DSlices &ASlices)
{
    int n = 0;
    for (int i = 0; i < ASlices.Count(); ++i)
        n += ASlices.GetItem(i)->TriangleCount();
    return n;
}

// Leaves a spin field with a new value as the user does (typed, then focus out).
void Grid3DFormType(QDoubleSpinBox *AField, double AValue)
{
    AField->setValue(AValue);
    emit AField->editingFinished();
}

} // namespace

TEST(Grid3DProgram, PropertyFormPagesChangeTheSceneAndSurviveSaveAndReload)
{
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        kvtest::TOwnManagers managers(tempRoot.path());
        RegisterDatasetClasses();
        const QString file = tempRoot.filePath(QStringLiteral("field.grd3"));
        WriteField(file, 0); // values i + 10 j + 100 k, 0 to 469
        QString error;
        TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Field"), nullptr, &error);
        ASSERT_NE(g, nullptr) << error.toStdString();
        g->CacheManager()->SetCacheFolder(tempRoot.path());
        // A straight profile across the grid at easting 545 and a region over
        // its western half, for the limit pages.
        TqmCoords line;
        line.AddNew(545, 600, 0);
        line.AddNew(545, 900, 0);
        TekKvFenceProfile *cut = CreateProfile(QStringLiteral("Cut"), line, true, 0, -100, 0, 0, 0, 0);
        ASSERT_NE(cut, nullptr);
        TqmCoords west;
        for (const auto &[e, n] :
             {std::pair{400.0, 600.0}, std::pair{545.0, 600.0}, std::pair{545.0, 900.0}, std::pair{400.0, 900.0}})
            west.AddNew(e, n, 0);
        TekKvFenceRegion *region = CreateRegion(QStringLiteral("West"), west, false, 0, -100);
        ASSERT_NE(region, nullptr);

        // The double click on its node mesh opens the form (through the object manager).
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->RefreshTree();
        ASSERT_NE(g->TreeNode(), nullptr);
        auto *mesh = dynamic_cast<IekKvMouseObjectEvents *>(g->GLNodeMesh());
        ASSERT_NE(mesh, nullptr);
        tree->SelectNode(g->TreeNode());
        mesh->MouseDblClick();
        QCoreApplication::processEvents();
        QPointer<TfKvGrid3DEditor> clicked = dynamic_cast<TfKvGrid3DEditor *>(g->Editor());
        ASSERT_FALSE(clicked.isNull()) << "the double click opens the 3D grid form";
        clicked->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(clicked.isNull());

        tree->SelectNode(g->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        QPointer<TfKvGrid3DEditor> form = dynamic_cast<TfKvGrid3DEditor *>(g->Editor());
        ASSERT_FALSE(form.isNull());
        EXPECT_EQ(form->leName->text(), QStringLiteral("Field"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("3D Grid: Field"));

        // General: the bounding box and the name.
        form->cbBoundingBox->setChecked(true);
        form->leName->setText(QStringLiteral("Field A"));
        form->bApply->click();
        EXPECT_TRUE(g->GLBoundingBox()->Visible());
        EXPECT_EQ(g->DisplayName(), QStringLiteral("Field A"));

        // Nodes: node points appear, the cube mesh follows the visibility mode.
        const int shellTriangles = g->GLNodeMesh()->TriangleCount();
        ASSERT_GT(shellTriangles, 0);
        EXPECT_EQ(g->GLNodePoints()->PointCount(), 0);
        form->cbNodePointsVisible->setChecked(true);
        form->rbVisibilityAll->setChecked(true);
        form->bApply->click();
        EXPECT_EQ(g->GLNodePoints()->PointCount(), 350);
        EXPECT_GT(g->GLNodeMesh()->TriangleCount(), shellTriangles) << "every face of every cube";
        // Single cubes: warned of, then drawn as clickable blocks instead of the mesh.
        asked.clear();
        form->rbGeometryCubes->setChecked(true);
        EXPECT_EQ(asked.size(), 1);
        form->bApply->click();
        EXPECT_TRUE(g->GLNodeMesh()->Empty());
        ASSERT_EQ(g->GLNodeCubeBlocks().size(), 1u);
        EXPECT_EQ(g->GLNodeCubeBlocks()[0]->TriangleCount(), 350 * 12);
        form->rbGeometryMesh->setChecked(true);
        form->bApply->click();
        EXPECT_TRUE(g->GLNodeCubeBlocks().empty());

        // Limits, values: the fields act at once, Apply rebuilds the displays.
        form->pcMain->setCurrentWidget(form->tsLimits);
        form->chkValuesLimit->setChecked(true);
        Grid3DFormType(form->seNodesMin, 100);
        Grid3DFormType(form->seNodesMax, 299);
        EXPECT_DOUBLE_EQ(g->LimitsValueMin, 100);
        EXPECT_DOUBLE_EQ(g->LimitsValueMax, 299);
        form->bApply->click();
        EXPECT_EQ(g->GLNodePoints()->PointCount(), 140) << "layers 1 and 2 only";
        // A "Max:" typed below "Min:" becomes "Min:".
        Grid3DFormType(form->seNodesMax, 50);
        EXPECT_DOUBLE_EQ(form->seNodesMax->value(), 100);
        Grid3DFormType(form->seNodesMax, 299);

        // Slices: "Add" makes and draws a slice at once; its row moves it; Remove deletes it.
        form->pcMain->setCurrentWidget(form->tsSlices);
        form->chkValuesLimit->setChecked(false);
        form->bApply->click();
        form->frSlicesXY->bAddSlice->click();
        ASSERT_EQ(g->SlicesXY().Count(), 1);
        EXPECT_EQ(Grid3DFormSliceTriangles(g->SlicesXY()), 2 * 10 * 7);
        ASSERT_EQ(form->frSlicesXY->Rows().size(), 1u);
        form->frSlicesXY->Rows()[0]->seSliceIndex->setValue(4);
        EXPECT_EQ(g->SlicesXY().GetItem(0)->SliceIndex(), 4);
        form->frSlicesZX->bAddSlice->click();
        form->frSlicesZX->bAddSlice->click();
        ASSERT_EQ(g->SlicesZX().Count(), 2);
        EXPECT_EQ(Grid3DFormSliceTriangles(g->SlicesZX()), 2 * 2 * 10 * 5);
        form->frSlicesZX->Rows()[1]->iRemove->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(g->SlicesZX().Count(), 1);
        form->frSlicesZX->chShowHideAll->click(); // off
        EXPECT_FALSE(g->SlicesZX().GetItem(0)->Active());
        EXPECT_FALSE(g->SlicesZX().GetItem(0)->Visible());
        form->bApply->click();
        EXPECT_EQ(g->SlicesZX().Count(), 1) << "Apply does not bring a removed slice back";

        // Limits, profile: one side of the line is hidden; with "Auto. Update"
        // every change applies at once.
        form->pcMain->setCurrentWidget(form->tsLimits);
        ASSERT_EQ(form->cbProfieLimit->findText(QStringLiteral("Cut")), 0);
        form->chkProfileLimit->setChecked(true);
        form->bApply->click();
        EXPECT_EQ(g->GLNodePoints()->PointCount(), 175) << "columns 0 to 4 of 10";
        form->chkProfileAutoUpdate->setChecked(true);
        form->chkProfileLimit->setChecked(false);
        EXPECT_EQ(g->GLNodePoints()->PointCount(), 350) << "applied without Apply";
        form->chkProfileAutoUpdate->setChecked(false);
        // Limits, region: only the nodes inside the region stay.
        form->cbRegionLimit->setCurrentIndex(form->cbRegionLimit->findText(QStringLiteral("West")));
        form->chkRegionLimit->setChecked(true);
        form->bApply->click();
        EXPECT_EQ(g->LimitRegionUID, region->Uid());
        EXPECT_EQ(g->GLNodePoints()->PointCount(), 175);
        form->chkRegionLimit->setChecked(false);
        form->bApply->click();
        EXPECT_EQ(g->GLNodePoints()->PointCount(), 350);

        // Iso surfaces: "Add", then the value row draws the surface at its value.
        form->pcMain->setCurrentWidget(form->tsIsoSurfaces);
        form->bAddIsoSurface->click();
        ASSERT_EQ(g->IsoSurfaceCount(), 1);
        auto *isoRow = form->findChild<TekKvGrid3DEditorIsoSurfaceValueFrame *>(QStringLiteral("IsoValue0"));
        ASSERT_NE(isoRow, nullptr);
        isoRow->cbVisible->setChecked(false);
        isoRow->cbVisible->click(); // visible again: the working grid and the surface are built
        isoRow->seValue->setValue(250);
        EXPECT_DOUBLE_EQ(g->IsoSurfaces(0)->Value(), 250);
        EXPECT_GT(g->IsoSurfaces(0)->TriangleCount(), 0);
        // A step that is no number is replaced by the one in use.
        isoRow->eIncrementStep->setText(QStringLiteral("0.5"));
        emit isoRow->eIncrementStep->editingFinished();
        isoRow->eIncrementStep->setText(QStringLiteral("abc"));
        emit isoRow->eIncrementStep->editingFinished();
        EXPECT_EQ(isoRow->eIncrementStep->text(), QStringLiteral("0.5"));
        EXPECT_DOUBLE_EQ(g->IsoSurfaces(0)->ValueIncrement, 0.5);
        asked.clear();
        isoRow->bVolume->click();
        ASSERT_EQ(asked.size(), 1);
        // Values of 250 and above: layers 3 and 4, and rows 5 and 6 of layer 2.
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Greater Node Count: 160\r\n"))) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Lesser Node Count: 190\r\n"))) << asked[0].toStdString();

        // Material: the slices' single colour and opacity reach their mesh.
        form->pcMain->setCurrentWidget(form->tsMaterial);
        form->rbSingleColor[2]->setChecked(true);
        g->MaterialSlices().SetBlendingMode(TBlendingMode::bmTransparency);
        form->seOpacity[2]->setValue(0.4);
        form->bApply->click();
        EXPECT_EQ(g->ColorModeSlices, TekKvGrid3DColorMode::gcmSingleColor);
        EXPECT_NEAR(g->SlicesXY().GetItem(0)->Material().FrontProperties().DiffuseAlpha(), 0.4, 1e-6);

        // Statistics: the visible nodes of all active limits.
        form->pcMain->setCurrentWidget(form->tsStatistics);
        EXPECT_EQ(form->lVisibleNodeCount->text(), QStringLiteral("350"));

        // Profile page.
        form->seProPercentFill->setValue(60);
        form->seProOpacity->setValue(0.7);
        form->bApply->click();
        EXPECT_DOUBLE_EQ(g->ProPercentFill, 60);

        // Apply with an empty name changes nothing and shows the first page.
        form->leName->setText(QString());
        asked.clear();
        form->bApply->click();
        EXPECT_EQ(asked, QStringList({"Enter object name"}));
        EXPECT_EQ(g->DisplayName(), QStringLiteral("Field A"));
        EXPECT_EQ(form->pcMain->currentWidget(), form->tsGeneral);
        form->leName->setText(QStringLiteral("Field A"));
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "OK closes the form";

        // Saved and loaded again, the object shows the same.
        const QString project = tempRoot.filePath(QStringLiteral("grid3d.kvmod"));
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        DeleteAllSceneObjects(TekKalvoraManager::Scene());
        ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
        TekKvGrid3D *r = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("Field A")));
        ASSERT_NE(r, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(r->GLBoundingBox()->Visible());
        EXPECT_EQ(r->NodeCubesVisibility, TekNodeCubesVisibility::ncvAll);
        EXPECT_EQ(r->GLNodePoints()->PointCount(), 350);
        EXPECT_DOUBLE_EQ(r->LimitsValueMin, 100);
        EXPECT_DOUBLE_EQ(r->LimitsValueMax, 299);
        ASSERT_EQ(r->SlicesXY().Count(), 1);
        EXPECT_EQ(r->SlicesXY().GetItem(0)->SliceIndex(), 4);
        ASSERT_EQ(r->SlicesZX().Count(), 1);
        EXPECT_FALSE(r->SlicesZX().GetItem(0)->Active());
        ASSERT_EQ(r->IsoSurfaceCount(), 1);
        EXPECT_DOUBLE_EQ(r->IsoSurfaces(0)->Value(), 250);
        EXPECT_GT(r->IsoSurfaces(0)->TriangleCount(), 0);
        EXPECT_EQ(r->ColorModeSlices, TekKvGrid3DColorMode::gcmSingleColor);
        EXPECT_DOUBLE_EQ(r->ProPercentFill, 60);
        EXPECT_NEAR(r->ProOpacity, 0.7, 1e-9);

        // The loaded object's form shows what was saved.
        tree->SelectNode(r->TreeNode());
        tree->Menus()->UpdateManagerActions();
        properties->trigger();
        QPointer<TfKvGrid3DEditor> again = dynamic_cast<TfKvGrid3DEditor *>(r->Editor());
        ASSERT_FALSE(again.isNull());
        EXPECT_TRUE(again->cbNodePointsVisible->isChecked());
        EXPECT_TRUE(again->rbVisibilityAll->isChecked());
        EXPECT_EQ(again->frSlicesXY->Rows().size(), 1u);
        EXPECT_EQ(again->frSlicesXY->Rows()[0]->seSliceIndex->value(), 4);
        again->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The "3D Grid" form's limit fields go grey with their labels while their
// limit is off; a click on the colour bar opens the colour-scale editor as its
// button does; "Advanced..." of the slices edits their texture too, and an
// applied node-cube material reaches the single cubes at once.
TEST(Grid3DProgram, PropertyFormLimitLabelsColourBarAndMaterialEditors)
{
    // The program's start dialogs are turned down; the form's own editors open as they do for the user.
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        kvtest::TOwnManagers managers(tempRoot.path());
        RegisterDatasetClasses();
        const QString file = tempRoot.filePath(QStringLiteral("field.grd3"));
        WriteField(file, 0);
        QString error;
        TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Field"), nullptr, &error);
        ASSERT_NE(g, nullptr) << error.toStdString();
        g->CacheManager()->SetCacheFolder(tempRoot.path());
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->RefreshTree();
        tree->SelectNode(g->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        properties->trigger();
        QPointer<TfKvGrid3DEditor> form = dynamic_cast<TfKvGrid3DEditor *>(g->Editor());
        ASSERT_FALSE(form.isNull());

        // Limits: each field and its label follow the "Active" of their group.
        form->pcMain->setCurrentWidget(form->tsLimits);
        const struct
        {
            QCheckBox *Active;
            QWidget *Field;
            const char *Label;
        } fields[] = {{form->cbUpperSurface, form->cboUpperSurface, "Surface Name:"},
                      {form->cbUpperSurface, form->seSurfaceStepInterval, "Depth Step Interval"},
                      {form->cbUpperSurface, form->seOffsetUpperSurface, "Offset in Depth"},
                      {form->cbLowerSurface, form->cboLowerSurface, "Surface Name:"},
                      {form->chkProfileLimit, form->cbProfieLimit, "Profile Name:"},
                      {form->chkProfileLimit, form->seProfileStepInterval, "Step Distance Interval"},
                      {form->chkProfileLimit, form->seProfileOffset, "Offset  Distance"}};
        for (const auto &f : fields) {
            auto *layout = qobject_cast<QFormLayout *>(f.Field->parentWidget()->layout());
            ASSERT_NE(layout, nullptr) << f.Label;
            QWidget *label = layout->labelForField(f.Field);
            ASSERT_NE(label, nullptr) << f.Label;
            EXPECT_EQ(qobject_cast<QLabel *>(label)->text(), QString::fromLatin1(f.Label));
            for (bool on : {true, false}) {
                f.Active->setChecked(on);
                EXPECT_EQ(f.Field->isEnabled(), on) << f.Label;
                EXPECT_EQ(label->isEnabled(), on) << f.Label << (on ? " on" : " off");
            }
        }

        // Material: a click on the colour bar opens the colour-scale editor.
        form->pcMain->setCurrentWidget(form->tsMaterial);
        ASSERT_FALSE(form->ColorBar->isHidden()) << "a continuous grid shows its colour bar";
        {
            kvtest::TModalSteps steps({[](QWidget *w) {
                auto *d = qobject_cast<QDialog *>(w);
                if (!d)
                    return false;
                d->reject();
                return true;
            }});
            const QPointF at(form->ColorBar->width() / 2.0, form->ColorBar->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, at, form->ColorBar->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, form->ColorBar->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(form->ColorBar, &press);
            QApplication::sendEvent(form->ColorBar, &release);
            EXPECT_TRUE(steps.Done());
            EXPECT_EQ(steps.Seen, QStringList({"Color Scale Editor"}));
        }

        // Slices: "Advanced..." shows the texture page, lighting on offer and
        // the texture switch not.
        {
            bool texturePage = false, lighting = false, textureSwitch = true;
            kvtest::TModalSteps steps({[&](QWidget *w) {
                auto *editor = qobject_cast<TfKalvoraMaterialEditor *>(w);
                if (!editor)
                    return false;
                texturePage = editor->PageControl()->indexOf(editor->Page(TMaterialPages::mpTexture)) >= 0;
                lighting = editor->cbLighting->isEnabled();
                textureSwitch = editor->cbTextureEnabled->isEnabled();
                editor->reject();
                return true;
            }});
            kvtest::TModalSteps::Post(form->bAdvanced[2]);
            while (!steps.Done())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(steps.Seen, QStringList({"Advanced Material Properties"}));
            EXPECT_TRUE(texturePage);
            EXPECT_TRUE(lighting);
            EXPECT_FALSE(textureSwitch);
        }

        // Node cubes as single cubes: the material applied in "Advanced..."
        // reaches the drawn cubes before the editor closes.
        form->pcMain->setCurrentWidget(form->tsNodes);
        form->cbNodeCubesVisible->setChecked(true);
        form->rbGeometryCubes->setChecked(true);
        form->bApply->click();
        ASSERT_EQ(g->GLNodeCubeBlocks().size(), 1u);
        ASSERT_NE(g->GLNodeCubeBlocks()[0]->Material().BlendingMode(), TBlendingMode::bmTransparency);
        {
            TBlendingMode seenMode = TBlendingMode::bmOpaque;
            float seenAlpha = 1;
            kvtest::TModalSteps steps({[&](QWidget *w) {
                auto *editor = qobject_cast<TfKalvoraMaterialEditor *>(w);
                if (!editor)
                    return false;
                editor->cbBlending->setCurrentIndex(int(TBlendingMode::bmTransparency));
                editor->seFrontAlpha->setValue(0.3);
                editor->bApply->click();
                seenMode = g->GLNodeCubeBlocks()[0]->Material().BlendingMode();
                seenAlpha = g->GLNodeCubeBlocks()[0]->Material().FrontProperties().DiffuseAlpha();
                editor->reject();
                return true;
            }});
            form->pcMain->setCurrentWidget(form->tsMaterial);
            kvtest::TModalSteps::Post(form->bAdvanced[1]);
            while (!steps.Done())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(seenMode, TBlendingMode::bmTransparency);
            EXPECT_NEAR(seenAlpha, 0.3, 1e-6);
        }
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Blend Multiple asks its run parameters in the program's "Multi Blend
// Settings" dialog: the values confirmed there with OK are the run's, a cancel
// leaves the run as it was.
TEST(Grid3DProgram, BlendMultipleTakesItsRunParametersFromTheMultiBlendSettingsDialog)
{
    RegisterProgramClasses();
    struct Case
    {
        const char *Name;
        bool Ok;
        int Factor;
        double Block, Buffer;
    };
    const Case cases[] = {
        {"OK", true, 3, 40, 20},
        {"cancelled", false, 1, 100, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QString title;
        QTimer::singleShot(0, qApp, [&] {
            auto *dialog = qobject_cast<TTFrmMultiBlendSettings *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            dialog->seFactor->setValue(3);
            dialog->seBlock->setValue(40);
            dialog->seBuffer->setValue(20);
            if (c.Ok)
                dialog->bOK->click();
            else
                dialog->reject();
        });
        TekMultiBlendRun run;
        EXPECT_EQ(KvObjectEditors().RunRequest(TekMultiBlendRun::Key(), &run), c.Ok);
        EXPECT_EQ(title, QStringLiteral("Multi Blend Settings"));
        EXPECT_EQ(run.SampleFactor, c.Factor);
        EXPECT_DOUBLE_EQ(run.BlockSize, c.Block);
        EXPECT_DOUBLE_EQ(run.BufferPercentage, c.Buffer);
    }
}

// Linked editing of two discrete 3D grids of one geometry started with "Start
// Edit Session": the "Linked Grids Editor" shows with "Show Linked Grids"
// ticked in the grid editor window; closing the linked window with its close
// box unticks the box, and ticking it again shows the window with its frames.
TEST(Grid3DProgram, ClosingTheLinkedGridsWindowUnticksShowLinkedGrids)
{
    kvtest::TProgramAnswers answers(TModalResult::mrYes);
    QStringList &asked = answers.Asked;
    TModalResult &answer = answers.Answer;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        kvtest::TOwnManagers managers(tempRoot.path());
        RegisterDatasetClasses();
        // A session a failed check left open ends without saving.
        struct TStop
        {
            TModalResult &Answer;
            ~TStop()
            {
                Answer = TModalResult::mrNo;
                if (TekKvObject *edited = KalvoraEditor()->EditedObject())
                    KalvoraEditor()->StopSession(edited);
            }
        } stopSession{answer};
        // Two unit grids (byte values 1 and 2) of the same geometry.
        std::vector<TekKvGrid3D *> grids;
        for (const char *name : {"Units A", "Units B"}) {
            TGrid g(TGridValueType::gvtByte);
            g.InitGrid(500, 700, -60, 590, 760, -20, 10, 7, 5, TGridValueType::gvtByte);
            for (int k = 0; k < 5; ++k)
                for (int j = 0; j < 7; ++j)
                    for (int i = 0; i < 10; ++i)
                        g.SetValue(i, j, k, 1 + i % 2);
            const QString file = tempRoot.filePath(QString::fromLatin1(name) + QStringLiteral(".grd3"));
            ASSERT_TRUE(g.SaveGRD3Binary(file, false));
            QString error;
            TekKvGrid3D *made = CreateGrid3DFromGridFile(file, QString::fromLatin1(name), nullptr, &error);
            ASSERT_NE(made, nullptr) << error.toStdString();
            ASSERT_TRUE(made->Discrete());
            made->Symbols()->Clear();
            for (int v = 1; v <= 3; ++v)
                made->Symbols()->AddNew(v, QString::number(v), QStringLiteral("Unit ") + QString::number(v), clRed);
            grids.push_back(made);
        }
        ASSERT_EQ(grids[0]->Parent(), grids[1]->Parent());

        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->RefreshTree();
        tree->SelectNode(grids[0]->TreeNode());
        main.EnableDisable(true);
        QAction *start = main.findChild<QAction *>(QStringLiteral("aManagerStartEditSession"));
        ASSERT_TRUE(start && start->isEnabled()) << (start ? start->toolTip().toStdString() : "");
        start->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(grids[0]->Editing()) << asked.join(QLatin1Char('|')).toStdString();
        auto *form = qobject_cast<TfKvGridEditorForm *>(KalvoraEditor()->ActiveEditorForm());
        ASSERT_NE(form, nullptr);
        QPointer<TfKvGridEditorLinkedForm> linked;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TfKvGridEditorLinkedForm *>(w))
                linked = f;
        ASSERT_FALSE(linked.isNull());
        ASSERT_EQ(linked->Frames().size(), 2);

        // Shown by the session, with the box ticked.
        EXPECT_TRUE(linked->isVisible());
        EXPECT_TRUE(form->cbShowLinked->isChecked());
        EXPECT_TRUE(grids[0]->EditLinkedFormGetVisible());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // The close box of the linked window.
            linked->close();
            QCoreApplication::processEvents();
            ASSERT_FALSE(linked.isNull());
            EXPECT_FALSE(linked->isVisible());
            EXPECT_FALSE(form->cbShowLinked->isChecked());
            EXPECT_FALSE(grids[0]->EditLinkedFormGetVisible());
            // Ticked by the user: the window is back with the same frames.
            form->cbShowLinked->click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(form->cbShowLinked->isChecked());
            EXPECT_TRUE(linked->isVisible());
            EXPECT_EQ(linked->Frames().size(), 2);
        }

        answer = TModalResult::mrNo;
        main.EnableDisable(true);
        QAction *stop = main.findChild<QAction *>(QStringLiteral("aManagerStopEditSession"));
        ASSERT_TRUE(stop && stop->isEnabled());
        stop->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(grids[0]->Editing());
        EXPECT_TRUE(linked.isNull());
    }
}

// The iso value row's slider runs over the grid's values until "Slider
// Settings" gives it a range and step of its own; the range stays with the
// iso surface in the project. OK sets it, Cancel leaves it.
TEST(Grid3DProgram, TheIsoValueSliderTakesTheRangeOfSliderSettingsAndKeepsIt)
{
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        kvtest::TOwnManagers managers(tempRoot.path());
        RegisterDatasetClasses();
        const QString file = tempRoot.filePath(QStringLiteral("field.grd3"));
        WriteField(file, 0); // values i + 10 j + 100 k, 0 to 469
        QString error;
        TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Field"), nullptr, &error);
        ASSERT_NE(g, nullptr) << error.toStdString();
        g->CacheManager()->SetCacheFolder(tempRoot.path());
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->RefreshTree();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        const auto openRow = [&](TekKvGrid3D *AGrid) -> TekKvGrid3DEditorIsoSurfaceValueFrame * {
            tree->SelectNode(AGrid->TreeNode());
            tree->Menus()->UpdateManagerActions();
            properties->trigger();
            auto *form = dynamic_cast<TfKvGrid3DEditor *>(AGrid->Editor());
            if (!form)
                return nullptr;
            form->pcMain->setCurrentWidget(form->tsIsoSurfaces);
            return form->findChild<TekKvGrid3DEditorIsoSurfaceValueFrame *>(QStringLiteral("IsoValue0"));
        };
        // "Slider Settings" of the row, answered: the values it showed.
        struct TShown
        {
            QString Title;
            double Min = -1, Max = -1, Inc = -1;
        };
        const auto sliderSettings = [](TekKvGrid3DEditorIsoSurfaceValueFrame *ARow, bool AOk, double AMin, double AMax,
                                       double AInc) {
            TShown shown;
            QTimer::singleShot(0, qApp, [&] {
                auto *dialog = qobject_cast<TfrmKalvoraValueSliderForm *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                shown = {dialog->windowTitle(), dialog->Frame->seMin->value(), dialog->Frame->seMax->value(),
                         dialog->Frame->seInc->value()};
                dialog->Frame->seMin->setValue(AMin);
                dialog->Frame->seMax->setValue(AMax);
                dialog->Frame->seInc->setValue(AInc);
                if (AOk)
                    dialog->bOK->click();
                else
                    dialog->bCancel->click();
            });
            ARow->bSliderSettings->click();
            return shown;
        };

        tree->SelectNode(g->TreeNode());
        tree->Menus()->UpdateManagerActions();
        properties->trigger();
        auto *form = dynamic_cast<TfKvGrid3DEditor *>(g->Editor());
        ASSERT_NE(form, nullptr);
        form->pcMain->setCurrentWidget(form->tsIsoSurfaces);
        form->bAddIsoSurface->click();
        ASSERT_EQ(g->IsoSurfaceCount(), 1);
        auto *row = form->findChild<TekKvGrid3DEditorIsoSurfaceValueFrame *>(QStringLiteral("IsoValue0"));
        ASSERT_NE(row, nullptr);
        row->cbVisible->setChecked(false);
        row->cbVisible->click(); // visible again: the working grid and the surface are built
        // The grid's values, a step of 1 each.
        EXPECT_EQ(row->tbValue->minimum(), 0);
        EXPECT_EQ(row->tbValue->maximum(), 469);
        row->tbValue->setValue(250);
        EXPECT_DOUBLE_EQ(row->seValue->value(), 250);
        EXPECT_DOUBLE_EQ(g->IsoSurfaces(0)->Value(), 250);
        EXPECT_GT(g->IsoSurfaces(0)->TriangleCount(), 0) << "the surface is drawn at the slider's value";

        struct Case
        {
            const char *Name;
            bool Ok;
            double Min, Max, Inc;
            TShown Shown;
            int Steps;
            int Position;
            double Value;
        };
        const Case cases[] = {
            {"OK", true, 100, 300, 50, {QStringLiteral("Slider Settings"), 0, 469, 1}, 4, 3, 250},
            {"cancelled", false, 0, 20, 5, {QStringLiteral("Slider Settings"), 100, 300, 50}, 4, 1, 150},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            const TShown shown = sliderSettings(row, c.Ok, c.Min, c.Max, c.Inc);
            EXPECT_EQ(shown.Title, c.Shown.Title);
            EXPECT_DOUBLE_EQ(shown.Min, c.Shown.Min);
            EXPECT_DOUBLE_EQ(shown.Max, c.Shown.Max);
            EXPECT_DOUBLE_EQ(shown.Inc, c.Shown.Inc);
            const TekGrid3DIsoSurface *iso = g->IsoSurfaces(0);
            EXPECT_TRUE(iso->UseSliderMinMax);
            EXPECT_EQ(iso->SliderMin, 100);
            EXPECT_EQ(iso->SliderMax, 300);
            EXPECT_DOUBLE_EQ(iso->ValueIncrement, 50);
            EXPECT_EQ(row->eIncrementStep->text(), QStringLiteral("50"));
            EXPECT_EQ(row->tbValue->maximum(), c.Steps);
            row->tbValue->setValue(c.Position);
            EXPECT_DOUBLE_EQ(g->IsoSurfaces(0)->Value(), c.Value);
        }
        row->tbValue->setValue(3);
        ASSERT_DOUBLE_EQ(g->IsoSurfaces(0)->Value(), 250);
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Saved and loaded again, the row's slider runs over the same range.
        const QString project = tempRoot.filePath(QStringLiteral("slider.kvmod"));
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        DeleteAllSceneObjects(TekKalvoraManager::Scene());
        ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
        auto *r = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("Field")));
        ASSERT_NE(r, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        tree->RefreshTree();
        TekKvGrid3DEditorIsoSurfaceValueFrame *again = openRow(r);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->tbValue->maximum(), 4);
        EXPECT_EQ(again->tbValue->value(), 3) << "the value 250 of the range 100 to 300";
        again->tbValue->setValue(4);
        EXPECT_DOUBLE_EQ(r->IsoSurfaces(0)->Value(), 300);
        if (auto *f = dynamic_cast<QWidget *>(r->Editor()))
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
