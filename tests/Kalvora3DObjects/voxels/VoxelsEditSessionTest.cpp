// A voxel edit session on a voxel table (Firebird, on a private server the
// test run starts): the session manager opens the "Voxel Editor" window, a
// tool of the window changes the model, a stop without saving goes back to
// the cache, a save writes the table and becomes the new backup. Cells
// edited in the window's "Voxel Dataset Editor" are saved with the session.
#include "SceneObjectFixtures.h"
#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvObjectEditors.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesVoxels.h"
#include "kvSource.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "kvVoxelSelectorsScene.h"
#include "kvVoxels.h"
#include "kvVoxelsDataForms.h"
#include "kvVoxelsEditorForm.h"
#include "kvVoxelsEyeDropEditor.h"
#include "kvVoxelSelectorsMesh.h"
#include "kvVoxelSelectorsPick.h"

#include "TestAnswers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QTableView>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class VoxelSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString err;
        const QString fdb = kvtest::createFirebirdDatabase("voxelsession", &err);
        if (fdb.isEmpty())
            GTEST_SKIP() << "Firebird: " << err.toStdString();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, 0, 1000);
        const kvtest::DbServer &fb = kvtest::firebirdServer();
        SetKalvoraSourceManager(&sources);
        auto src = std::make_unique<TekKvSourceFirebird>();
        src->SetSourceName("Voxels");
        src->SetSourceSubType(TekKvSourceSubType::sstFirebird);
        src->SetHostName(fb.Host);
        src->SetPort(fb.Port);
        src->SetDatabase(fdb);
        src->SetUserName(fb.User);
        src->SetPassword(fb.Password);
        src->SetOpen(true);
        ASSERT_TRUE(src->GetOpen());
        conn = src->SQLConnection();
        sources.Add(std::move(src));
        conn->ExecSQL("RECREATE TABLE VOXELS (ID INTEGER NOT NULL PRIMARY KEY, X DOUBLE PRECISION, Y DOUBLE "
                      "PRECISION, Z DOUBLE PRECISION, DX DOUBLE PRECISION, DY DOUBLE PRECISION, DZ DOUBLE PRECISION, "
                      "LITH SMALLINT)");
        // Six voxels of 10 x 10 x 10 in a row along the easting.
        for (int i = 1; i <= 6; ++i)
            conn->ExecSQL("INSERT INTO VOXELS VALUES (:i, :x, 505, 5, 10, 10, 10, :l)",
                          {{"i", i}, {"x", 100.0 + 10 * i}, {"l", i}});
        before = KalvoraDatasetManager();
        SetKalvoraDatasetManager(&datasets);
        auto ds = std::make_unique<TekKvDatasetVoxels>();
        ds->SetDatasetName(QStringLiteral("Voxels"));
        ds->SetSourceName("Voxels");
        ds->DSSetTabular().From = "voxels";
        ds->UpdateEditable();
        dataset = ds.get();
        datasets.Add(std::move(ds));
        model = new TekKvVoxels(fx.Scene.get());
        fx.RootObject->AddChild(model);
        model->SetSilentDisplayName(QStringLiteral("Geology"));
        model->SetDatasetName(QStringLiteral("Voxels"));
        model->UpdateOnline();
        ASSERT_TRUE(model->RefreshData()) << answers.Texts.join('\n').toStdString();
        ASSERT_EQ(model->Voxels().VoxelDict().Count(), 6);
    }
    void TearDown() override
    {
        if (KalvoraEditor()->EditedObject())
            KalvoraEditor()->StopSession(KalvoraEditor()->EditedObject());
        SetKalvoraDatasetManager(before);
        SetKalvoraSourceManager(nullptr);
        KvObjectEditors().RegisterOf<TekKvVoxels>(TekKvVoxels::EditWindowKey(), nullptr);
        ResetProjectSettings();
    }
    QString Table()
    {
        QStringList rows;
        auto q = conn->OpenQuery("SELECT ID, X, DX, LITH FROM VOXELS ORDER BY ID");
        for (q->First(); !q->Eof(); q->Next())
            rows << QString("%1:%2:%3:%4")
                        .arg(q->AsInteger(0))
                        .arg(q->AsFloat(1))
                        .arg(q->AsFloat(2))
                        .arg(q->AsInteger(3));
        return rows.join(' ');
    }
    TfKvVoxelsEditorForm *Window() { return dynamic_cast<TfKvVoxelsEditorForm *>(KalvoraEditor()->ActiveEditorForm()); }
    kvtest::TAnswers answers{TModalResult::mrNo};
    scenetest::SceneFixture fx;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKalvoraDatasetManager *before = nullptr;
    TekKvDatasetVoxels *dataset = nullptr;
    TSqlConnection *conn = nullptr;
    TekKvVoxels *model = nullptr;
};

} // namespace

TEST_F(VoxelSession, StopWithoutSavingRestoresAndSaveWritesTheTable)
{
    const QString table = Table();
    // Without the editor window no session is offered.
    KvObjectEditors().RegisterOf<TekKvVoxels>(TekKvVoxels::EditWindowKey(), nullptr);
    EXPECT_FALSE(model->Editable());
    InstallVoxelsEditorForm();
    ASSERT_TRUE(dataset->Editable());
    EXPECT_TRUE(model->Editable());

    ASSERT_TRUE(KalvoraEditor()->StartSession(model)) << answers.Texts.join('\n').toStdString();
    QPointer<TfKvVoxelsEditorForm> window = Window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->KvVoxels(), model);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Voxel Editor: Geology"));
    EXPECT_EQ(model->Edit_HighestID(), 6u);
    EXPECT_EQ(KalvoraEditor()->EditorActionsMenu(), window->pmActions);
    ASSERT_NE(model->Edit_SelectorSet(), nullptr);

    // Delete two voxels from the window: the table is not touched yet.
    model->Edit_SelectVoxels(std::vector<std::uint32_t>{2, 3}, true);
    EXPECT_TRUE(window->aSelectDelete->isEnabled());
    window->aSelectDelete->trigger();
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 4);
    EXPECT_TRUE(model->Edited());
    EXPECT_EQ(Table(), table);

    // Stop without saving: the voxels are back, the window is gone.
    ASSERT_TRUE(KalvoraEditor()->StopSession(model));
    EXPECT_FALSE(window);
    EXPECT_FALSE(model->Edited());
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 6);
    EXPECT_NE(model->Voxels().VoxelDict().GetVoxel(2), nullptr);
    EXPECT_EQ(model->Edit_SelectorSet(), nullptr);
    EXPECT_EQ(Table(), table);

    // Again, and split voxel 1 with the window's split tool.
    ASSERT_TRUE(KalvoraEditor()->StartSession(model));
    window = Window();
    ASSERT_TRUE(window);
    // A moved mesh selector moves the window's position fields; the "move
    // freeform" tool moves the mesh to the clicked point.
    model->Edit_SelectorSet()->MoveFileMeshTo(300, 420.5, 12);
    EXPECT_EQ(window->seCenterX->value(), 300);
    EXPECT_EQ(window->seCenterY->value(), 420.5);
    EXPECT_EQ(window->seCenterZ->value(), 12);
    window->aToolVoxelsMoveFreeform->trigger();
    window->ViewerMouseUp(Qt::RightButton, TShiftState(), 0, 0, 150, 500, 3, nullptr);
    EXPECT_EQ(window->seCenterX->value(), 150);
    EXPECT_EQ(model->Edit_SelectorSet()->FreeformFile().Easting, 150);
    EXPECT_EQ(model->Edit_SelectorInfoText(),
              QStringLiteral("Voxel Editor Tool (Geology)\r\rX: 150.0\rY: 500.0\rZ: 3.0"));

    // In a profile along the row of voxels the "move freeform" tool moves the
    // mesh to the clicked point of the chart.
    auto *profile = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(profile);
    TqmCoords nodes;
    nodes.AddNew(100, 505, 0);
    nodes.AddNew(200, 505, 0);
    profile->SetNodes(nodes);
    TekKvProfileChartCore chart;
    chart.SetProfile(profile);
    chart.UpdateProfile();
    auto *builder = dynamic_cast<TekKvProfileSeriesVoxels *>(chart.FindProfileSeries(model));
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->CellSeries()->Count(), 6);
    chart.EditTool = TekKvProfileChartCore::TEditTool::etVoxelMoveFreeform;
    chart.MouseEasting = 131;
    chart.MouseNorthing = 505;
    builder->ChartMouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0, 31, 7.5);
    EXPECT_EQ(window->seCenterX->value(), 131);
    EXPECT_EQ(window->seCenterY->value(), 505);
    EXPECT_EQ(window->seCenterZ->value(), 7.5);

    // Ctrl + left click on a voxel cube toggles its selection; without Ctrl nothing.
    TekVoxelBatch *cubes = model->VoxelCubeBatch();
    cubes->OnPickPoint(model->SceneFrame().ToScene(140, 505, 5));
    cubes->OnMouseDown(cubes, Qt::LeftButton, TShiftState(), 0, 0);
    EXPECT_FALSE(model->Voxels().VoxelDict().GetVoxel(4)->Selected());
    cubes->OnMouseDown(cubes, Qt::LeftButton, TShiftState{TShiftStateItem::ssCtrl}, 0, 0);
    EXPECT_TRUE(model->Voxels().VoxelDict().GetVoxel(4)->Selected());
    EXPECT_TRUE(window->aSelectDelete->isEnabled()); // the window was told
    cubes->OnMouseDown(cubes, Qt::LeftButton, TShiftState{TShiftStateItem::ssCtrl}, 0, 0);
    EXPECT_FALSE(model->Voxels().VoxelDict().GetVoxel(4)->Selected());

    window->aToolVoxelsSplit->trigger();
    ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttVoxelSplit);
    window->ViewerMouseUp(Qt::LeftButton, TShiftState(), 0, 0, 109, 506, 6, model->VoxelCubeBatch());
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 13);
    EXPECT_NE(model->Voxels().VoxelDict().GetVoxel(13), nullptr);
    EXPECT_TRUE(model->Edited());
    // With Ctrl the tool does nothing.
    window->ViewerMouseUp(Qt::LeftButton, TShiftState{TShiftStateItem::ssCtrl}, 0, 0, 129, 506, 6,
                          model->VoxelCubeBatch());
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 13);

    model->SaveEdits();
    EXPECT_FALSE(model->Edited());
    const QString saved = Table();
    EXPECT_TRUE(saved.startsWith("1:107.5:5:1 2:120:10:2")) << saved.toStdString();
    EXPECT_EQ(saved.count(' ') + 1, 13);
    EXPECT_TRUE(saved.endsWith("13:112.5:5:1")) << saved.toStdString();

    // A later change goes back to the saved state, not to the session's start.
    model->Edit_SelectAll(true);
    model->Edit_DeleteSelected(true);
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 0);
    model->RestoreEditBackup();
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 13);
    EXPECT_FALSE(model->Edited());

    ASSERT_TRUE(KalvoraEditor()->StopSession(model));
    EXPECT_FALSE(window);
    EXPECT_EQ(Table(), saved);
}

#include "dataset/kvClientDataSet.h"
#include "kvFilerEditor.h"

#include <QTemporaryDir>

// A project saved during the session keeps the model's unsaved changes out
// of its cache; a stop without saving goes back to the model as the session
// found it, whether the save came before or after the edit.
TEST_F(VoxelSession, ProjectSaveDuringTheSessionKeepsItsBackup)
{
    InstallVoxelsEditorForm();
    QTemporaryDir dir;
    for (const bool saveAfterEdit : {true, false}) {
        SCOPED_TRACE(saveAfterEdit ? "edit, save, stop" : "save, edit, stop");
        ASSERT_TRUE(KalvoraEditor()->StartSession(model)) << answers.Texts.join('\n').toStdString();
        QPointer<TfKvVoxelsEditorForm> window = Window();
        ASSERT_TRUE(window);
        auto edit = [&] {
            model->Edit_SelectVoxels(std::vector<std::uint32_t>{2, 3}, true);
            window->aSelectDelete->trigger();
        };
        if (saveAfterEdit)
            edit();
        model->CacheManager()->SetMustUpdateCache(true);
        ASSERT_TRUE(KalvoraFilerEditor()->Save(dir.filePath("p.kvmod"), false))
            << KalvoraFilerEditor()->LastError().toStdString();
        if (!saveAfterEdit)
            edit();
        EXPECT_TRUE(model->Edited());
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), 4);
        ASSERT_TRUE(KalvoraEditor()->StopSession(model));
        EXPECT_FALSE(model->Edited());
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), 6);
        EXPECT_NE(model->Voxels().VoxelDict().GetVoxel(2), nullptr);
        // The cache holds the model as it is again.
        model->LoadCache();
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), 6);
    }
}

// Changes declined at the stop never reach the project file: a project saved
// during the session packs the cache as the session's backup has it, and
// changes saved at the stop go into the cache for the next project save.
TEST_F(VoxelSession, DeclinedChangesStayOutOfTheProjectSavedDuringTheSession)
{
    InstallVoxelsEditorForm();
    QTemporaryDir dir;
    const auto cachedVoxels = [&] {
        TClientDataSet cache;
        cache.LoadFromFile(model->CacheManager()
                               ->GetCacheFile(QString::fromLatin1(TekKvVoxels::CacheFileName), false)
                               ->FileNameFull());
        return cache.RecordCount();
    };
    for (const TModalResult stopAnswer : {TModalResult::mrNo, TModalResult::mrYes}) {
        SCOPED_TRACE(stopAnswer == TModalResult::mrNo ? "declined" : "saved");
        ASSERT_TRUE(KalvoraEditor()->StartSession(model)) << answers.Texts.join('\n').toStdString();
        QPointer<TfKvVoxelsEditorForm> window = Window();
        ASSERT_TRUE(window);
        model->Edit_SelectVoxels(std::vector<std::uint32_t>{2}, true);
        window->aSelectDelete->trigger();
        const qint64 edited = model->Voxels().VoxelDict().Count();
        ASSERT_TRUE(model->Edited());
        ASSERT_TRUE(KalvoraFilerEditor()->Save(dir.filePath("p.kvmod"), false))
            << KalvoraFilerEditor()->LastError().toStdString();
        EXPECT_EQ(cachedVoxels(), edited + 1) << "the project holds the model without the unsaved change";
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), edited) << "the session keeps its change";
        answers.SetAnswer(stopAnswer);
        ASSERT_TRUE(KalvoraEditor()->StopSession(model));
        answers.SetAnswer(TModalResult::mrNo);
        const qint64 expected = stopAnswer == TModalResult::mrNo ? edited + 1 : edited;
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), expected);
        EXPECT_EQ(cachedVoxels(), expected);
    }
}

TEST_F(VoxelSession, DatasetEditorCellEditsAreSavedWithTheSession)
{
    InstallVoxelsEditorForm();
    InstallVoxelsDataForms();
    const QString table = Table();
    ASSERT_TRUE(KalvoraEditor()->StartSession(model)) << answers.Texts.join('\n').toStdString();
    QPointer<TfKvVoxelsEditorForm> window = Window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->cbDataset->isEnabled()) << window->cbDataset->toolTip().toStdString();
    window->cbDataset->setChecked(true);
    QPointer<TfKvVoxelsEditorFormDataset> form = window->DatasetForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Voxel Dataset Editor (Geology)"));
    QAbstractItemModel *grid = form->gDataset->model();
    ASSERT_EQ(grid->rowCount(), 6);
    auto column = [grid](const char *AName) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->headerData(c, Qt::Horizontal).toString().compare(QString::fromLatin1(AName), Qt::CaseInsensitive)
                == 0)
                return c;
        return -1;
    };
    auto rowOf = [grid, &column](int AID) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->index(r, column("ID")).data(Qt::EditRole).toInt() == AID)
                return r;
        return -1;
    };
    ASSERT_GE(column("LITH"), 0);
    ASSERT_GE(rowOf(3), 0);
    // An attribute: the record changes; a position: the voxel moves too.
    ASSERT_TRUE(grid->setData(grid->index(rowOf(2), column("LITH")), QStringLiteral("9")));
    EXPECT_TRUE(model->Edited());
    ASSERT_TRUE(grid->setData(grid->index(rowOf(3), column("X")), QStringLiteral("135")));
    EXPECT_DOUBLE_EQ(model->Voxels().VoxelDict().GetVoxel(3)->X(), 135);
    EXPECT_EQ(Table(), table) << "nothing is written before the save";
    // A voxel deleted in the window leaves the table's rows; the selection shows in them.
    model->Edit_SelectVoxels(std::vector<std::uint32_t>{6}, true);
    ASSERT_EQ(form->gDataset->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(form->gDataset->selectionModel()->selectedRows()[0].row(), rowOf(6));
    window->aSelectDelete->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(rowOf(6), -1);

    model->SaveEdits();
    EXPECT_FALSE(model->Edited());
    const QString saved = Table();
    EXPECT_TRUE(saved.contains(QStringLiteral("2:120:10:9"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("3:135:10:3"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("6:"))) << saved.toStdString();

    // The session's end takes its window and the form with it.
    ASSERT_TRUE(KalvoraEditor()->StopSession(model));
    EXPECT_FALSE(window);
    EXPECT_FALSE(form);
    EXPECT_EQ(Table(), saved);
    EXPECT_TRUE(model->Edit_EditorFormDatasetVisible) << "open when the session ended";

    // The next session opens it again, with the 3D selection in its rows; a
    // form the user closes stays closed the next time.
    ASSERT_TRUE(KalvoraEditor()->StartSession(model));
    window = Window();
    ASSERT_TRUE(window);
    form = window->DatasetForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(window->cbDataset->isChecked());
    EXPECT_TRUE(form->isVisible());
    form->bClose->click();
    EXPECT_FALSE(window->cbDataset->isChecked());
    ASSERT_TRUE(KalvoraEditor()->StopSession(model));
    EXPECT_FALSE(model->Edit_EditorFormDatasetVisible);
    ASSERT_TRUE(KalvoraEditor()->StartSession(model));
    ASSERT_TRUE(Window());
    EXPECT_EQ(Window()->DatasetForm(), nullptr);
}

// The "Vertical" selector of the "Voxel Editor" window: a polygon digitized
// on the profile the voxels are edited in (as its window's vertical polygon
// tool leaves it) becomes a slab standing on that profile's segment, found
// by the program's profiles.
TEST_F(VoxelSession, AVerticalPolygonOnTheEditedProfileBecomesASlabOnItsSegment)
{
    InstallVoxelsEditorForm();
    ASSERT_TRUE(KalvoraEditor()->StartSession(model)) << answers.Texts.join('\n').toStdString();
    QPointer<TfKvVoxelsEditorForm> window = Window();
    ASSERT_TRUE(window);
    auto *profile = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(profile);
    TqmCoords nodes;
    nodes.AddNew(100, 505, 0);
    nodes.AddNew(200, 505, 0);
    profile->SetNodes(nodes);
    model->Edit_Params().EditedProfile = profile;
    TekKvDigiCoords &digitized = SharedDigiCoords();
    digitized.Clear();
    for (const auto &[e, z] : {std::pair{120.0, 0.0}, {160.0, 0.0}, {140.0, 9.0}})
        digitized.AddNew(e, 505, z, TekKvDigiType::gdtVert);

    window->pcSelectors->setCurrentIndex(2); // "Vertical"
    window->seBuffer->setValue(20);
    window->cbVertActive->setChecked(true);
    const TekSelectorMesh &slab = model->Edit_SelectorSet()->FreeformVert().Mesh();
    EXPECT_GT(slab.TriangleCount(), 0);
    // Its walls stand 20 m to either side of the profile's line.
    double minY = 1e300, maxY = -1e300;
    for (int t = 0; t < slab.TriangleCount(); ++t)
        for (const TekMeshVec &v : slab.Triangle(t)) {
            minY = std::min(minY, v.Y + model->Edit_SelectorSet()->FreeformVert().Northing);
            maxY = std::max(maxY, v.Y + model->Edit_SelectorSet()->FreeformVert().Northing);
        }
    EXPECT_NEAR(minY, 485, 1e-6);
    EXPECT_NEAR(maxY, 525, 1e-6);
    digitized.Clear();
}

// "Update Preview" of the "Pick Voxels Tool" dialog, which the window's voxel
// eye dropper opens on a click on a voxel, picks with the dialog's settings
// while it stays open; Cancel puts the settings and the pick back.
TEST_F(VoxelSession, UpdatePreviewOfThePickVoxelsDialogPicksWhileItIsOpen)
{
    InstallVoxelsEditorForm();
    RegisterVoxelsKvObjectClasses(); // as the program: the class and its capabilities
    InstallVoxelsEyeDropEditor();
    ASSERT_TRUE(KalvoraEditor()->StartSession(model)) << answers.Texts.join('\n').toStdString();
    QPointer<TfKvVoxelsEditorForm> window = Window();
    ASSERT_TRUE(window);
    TekVoxelSelectorParams &params = model->Edit_Params().SelectorParamsVoxels();
    ASSERT_GT(params.Count(), 0);
    params.GetItem(0)->Active = true;
    const TekVoxelSelectorVoxels &selector = model->Edit_SelectorSet()->Voxels();
    window->UpdateControls();
    ASSERT_TRUE(window->aToolVoxelsEyeDropperVoxels->isEnabled())
        << window->aToolVoxelsEyeDropperVoxels->toolTip().toStdString();
    window->aToolVoxelsEyeDropperVoxels->trigger();
    ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttVoxelEyeDropperVoxels);

    std::size_t pickedWhileOpen = 0;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *d = dynamic_cast<TfKvVoxelsEyeDropEditor *>(QApplication::activeModalWidget());
        if (!d)
            return;
        shown = true;
        d->cbField->setCurrentIndex(d->cbField->findText(QStringLiteral("LITH")));
        d->bUpdatePreview->click();
        pickedWhileOpen = selector.PickedVoxels().size();
        d->bCancel->click();
    });
    // A click on the fourth voxel (LITH 4).
    window->ViewerMouseUp(Qt::LeftButton, TShiftState(), 0, 0, 140, 505, 5, model->VoxelCubeBatch());
    ASSERT_TRUE(shown);
    EXPECT_EQ(pickedWhileOpen, 1u);
    EXPECT_TRUE(selector.PickedVoxels().empty());
    KvObjectEditors().RegisterPartOf<TekKvVoxelsPickRequest>(TekKvVoxelsPickRequest::Key(), {});
}

// The insert, delete and split tools act on a click of the 3D view: a release
// within 2 pixels of the press; one farther away ended a drag of the camera.
TEST_F(VoxelSession, TheDeleteToolTakesClicksAndNotCameraDrags)
{
    InstallVoxelsEditorForm();
    ASSERT_TRUE(KalvoraEditor()->StartSession(model)) << answers.Texts.join('\n').toStdString();
    QPointer<TfKvVoxelsEditorForm> window = Window();
    ASSERT_TRUE(window);
    TekKalvoraViewer viewer;
    viewer.SetSize(200, 100);
    viewer.ParseToolEvents = false;
    fx.Global->SetKalvoraViewer(&viewer);
    struct TUnset
    {
        TekKalvoraGlobal *Global;
        ~TUnset() { Global->SetKalvoraViewer(nullptr); }
    } unset{fx.Global.get()};
    window->aToolVoxelsDelete->trigger();
    ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttVoxelDelete);
    const struct
    {
        int DX, DY;
        std::uint32_t Voxel;
        bool Deleted;
    } cases[] = {{3, 0, 1, false}, {0, -3, 1, false}, {2, 0, 1, true}, {-2, 2, 2, true}, {3, 3, 3, false}};
    for (const auto &c : cases) {
        viewer.MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 100, 50);
        viewer.MouseUp(Qt::LeftButton, TShiftState(), 100, 50);
        const TqmVoxel *v = model->Voxels().VoxelDict().GetVoxel(c.Voxel);
        ASSERT_NE(v, nullptr) << c.Voxel;
        window->ViewerMouseUp(Qt::LeftButton, TShiftState(), 100 + c.DX, 50 + c.DY, v->X(), v->Y(), v->Z(),
                              model->VoxelCubeBatch());
        EXPECT_EQ(model->Voxels().VoxelDict().GetVoxel(c.Voxel) == nullptr, c.Deleted)
            << "moved " << c.DX << "," << c.DY;
    }
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 4);

    // Space over a voxel stands for a click with the button last released in
    // the view: after a right click it deletes nothing, after a left one it does.
    for (const auto &[button, deleted] : {std::pair{Qt::RightButton, false}, std::pair{Qt::LeftButton, true}}) {
        viewer.MouseDown(button, TShiftState(), 100, 50);
        viewer.MouseUp(button, TShiftState(), 100, 50);
        const TqmVoxel *v = model->Voxels().VoxelDict().GetVoxel(4);
        ASSERT_NE(v, nullptr);
        window->ViewerMouseMove(TShiftState(), 100, 50, model->VoxelCubeBatch());
        KalvoraEditor()->MouseCoordKv[0] = v->X();
        KalvoraEditor()->MouseCoordKv[1] = v->Y();
        KalvoraEditor()->MouseCoordKv[2] = v->Z();
        window->ViewerKeyDown(Qt::Key_Space, TShiftState());
        window->ViewerKeyUp(Qt::Key_Space, TShiftState());
        EXPECT_EQ(model->Voxels().VoxelDict().GetVoxel(4) == nullptr, deleted) << int(button);
    }
}
