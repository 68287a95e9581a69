// The "Voxel Editor" of a voxel edit session started from the object manager,
// on a voxel table of the test run's Firebird server: the keys chosen with
// "Edit Shortcuts..." come back with the next session's window, the recent
// freeform files are kept in the program's recent-files list, the position
// increments and the window's last settings come back with the next session's
// window, and a 3D grid
// picked in a profile window opens "Pick Grid Nodes Tool" with that profile's
// buffer on offer, where the user left it the last time. A click on the
// model's cubes or slices selects it in the object manager.
#include "AppFixture.h"
#include "DatasetPickerSteps.h"
#include "TestUtils.h"

#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvDatasetsInProgram.h"
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvGrid3D.h"
#include "kvGLWrappers.h"
#include "kvGrid3DEyeDropEditor.h"
#include "kvProgramManagers.h"
#include "kvVoxelsEyeDropEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapEditorLayers.h"
#include "kvMapLayerGridEditors.h"
#include "kvMapLayerVoxels.h"
#include "kvMapWindow.h"
#include "kvFenceProfileChart.h"
#include "kvVoxelSelectorsScene.h"
#include "kvProfileChartSeries.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvSettings.h"
#include "kvSource.h"
#include "kvSourceDBX.h"
#include "kvSourcesInProgram.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "kvUserQuestion.h"
#include "kvVoxels.h"
#include "kvVoxelsEditor.h"
#include "kvVoxelsEditorForm.h"
#include "qmActionShortcutsEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "qmSymbols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

namespace {

// The source and dataset managers as the program installs them.
using VoxelEditorManagers = kvtest::TProgramManagers;

class VoxelEditorProgram : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        QString err;
        const QString fdb = kvtest::createFirebirdDatabase(QStringLiteral("voxeleditor"), &err);
        if (fdb.isEmpty())
            GTEST_SKIP() << "Firebird: " << err.toStdString();
        managers = std::make_unique<VoxelEditorManagers>();
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, 0, 1000);
        const kvtest::DbServer &fb = kvtest::firebirdServer();
        auto src = std::make_unique<TekKvSourceFirebird>();
        src->SetSourceName(QStringLiteral("Voxels"));
        src->SetSourceSubType(TekKvSourceSubType::sstFirebird);
        src->SetHostName(fb.Host);
        src->SetPort(fb.Port);
        src->SetDatabase(fdb);
        src->SetUserName(fb.User);
        src->SetPassword(fb.Password);
        src->SetOpen(true);
        ASSERT_TRUE(src->GetOpen());
        TSqlConnection *conn = src->SQLConnection();
        KalvoraSourceManager()->Add(std::move(src));
        conn->ExecSQL("RECREATE TABLE VOXELS (ID INTEGER NOT NULL PRIMARY KEY, X DOUBLE PRECISION, Y DOUBLE "
                      "PRECISION, Z DOUBLE PRECISION, DX DOUBLE PRECISION, DY DOUBLE PRECISION, DZ DOUBLE PRECISION, "
                      "LITH SMALLINT)");
        // Six voxels of 10 x 10 x 10 in a row along the easting.
        for (int i = 1; i <= 6; ++i)
            conn->ExecSQL("INSERT INTO VOXELS VALUES (:i, :x, 505, 5, 10, 10, 10, :l)",
                          {{"i", i}, {"x", 100.0 + 10 * i}, {"l", i}});
        auto ds = std::make_unique<TekKvDatasetVoxels>();
        ds->SetDatasetName(QStringLiteral("Voxels"));
        ds->SetSourceName(QStringLiteral("Voxels"));
        ds->DSSetTabular().From = "voxels";
        ds->UpdateEditable();
        KalvoraDatasetManager()->Add(std::move(ds));
        model = new TekKvVoxels(TekKalvoraManager::Scene());
        TekKalvoraManager::Scene()->KvRootObject()->AddChild(model);
        model->SetSilentDisplayName(QStringLiteral("Geology"));
        model->SetDatasetName(QStringLiteral("Voxels"));
        model->UpdateOnline();
        ASSERT_TRUE(model->RefreshData()) << asked.join('\n').toStdString();
        ASSERT_EQ(model->Voxels().VoxelDict().Count(), 6);
    }
    void TearDown() override
    {
        if (KalvoraEditor()->EditedObject()) {
            answer = TModalResult::mrNo;
            KalvoraEditor()->StopSession(KalvoraEditor()->EditedObject());
        }
        main.reset();
        managers.reset();
        if (fileUiSet)
            SetFileNameUi(oldFiles);
        AppFixture::TearDown();
    }
    // Selects the object in the object manager and runs one of its commands.
    void Run(TekKvObject *AObject, const char *AAction)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        main->EnableDisable(true);
        QAction *a = main->Action(QString::fromLatin1(AAction));
        ASSERT_TRUE(a && a->isEnabled()) << AAction << ": " << (a ? a->toolTip().toStdString() : "none");
        a->trigger();
        pump();
    }
    // "Start Edit Session" on the voxel model: its "Voxel Editor" window.
    TfKvVoxelsEditorForm *StartSession()
    {
        Run(model, "aManagerStartEditSession");
        EXPECT_TRUE(model->Editing()) << asked.join('\n').toStdString();
        return dynamic_cast<TfKvVoxelsEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    }
    void StopSession()
    {
        answer = TModalResult::mrNo;
        Run(model, "aManagerStopEditSession");
        EXPECT_FALSE(model->Editing());
    }
    // The next file dialogs choose the file.
    void AnswerFile(const QString &AFileName)
    {
        TFileNameHandler previous = SetFileNameUi([AFileName](TFileNameQuestion &q) {
            q.FileName = AFileName;
            q.FilterIndex = 1;
            return true;
        });
        if (!fileUiSet) {
            oldFiles = std::move(previous);
            fileUiSet = true;
        }
    }
    // A small closed mesh (a tetrahedron) as an OBJ file.
    QString WriteMesh(const QString &AName)
    {
        const QString file = tmp.filePath(AName);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write("v 100 500 0\nv 110 500 0\nv 100 510 0\nv 100 500 10\n"
                "f 1 2 3\nf 1 2 4\nf 1 3 4\nf 2 3 4\n");
        return file;
    }

    std::unique_ptr<VoxelEditorManagers> managers;
    std::unique_ptr<TfMain> main;
    TekKvVoxels *model = nullptr;
    TFileNameHandler oldFiles;
    bool fileUiSet = false;
};

} // namespace

// "Edit Shortcuts..." of the window's actions lists the tools whose keys the
// user may change; the keys chosen there are the window's at once and those
// of the window of the next session.
TEST_F(VoxelEditorProgram, EditShortcutsKeepsTheChosenKeysForTheNextSession)
{
    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->pmActions->actions().contains(window->aSettingsShortcuts));
    QStringList listed;
    bool seen = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *dlg = qobject_cast<TfActionShortcutsEditor *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        seen = true;
        for (int r = 1; dlg->RowAction(r); ++r) {
            listed << dlg->RowAction(r)->objectName();
            if (dlg->RowAction(r)->objectName() == QLatin1String("aToolVoxelsMoveFreeform"))
                dlg->sgShortcuts->SetCells(1, r, QStringLiteral("Ctrl+Shift+F7"));
        }
        dlg->bOK->click();
    });
    window->aSettingsShortcuts->trigger();
    ASSERT_TRUE(seen);
    // Only the commands whose keys the user may change.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"aToolVoxelsEyeDropperGrid", "aToolVoxelsEyeDropperVoxels",
                                   "aToolVoxelsMoveFreeform", "aToolVoxelsPolyHori", "aToolVoxelsPolyVert"}));
    EXPECT_EQ(window->aToolVoxelsMoveFreeform->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F7")));
    StopSession();

    window = StartSession();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->aToolVoxelsMoveFreeform->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F7")));
    // A key nobody changed keeps its default.
    EXPECT_EQ(window->aSelectUnSelect->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U));
    StopSession();
}

// "XY Inc." and "Z Inc." of the "Freeform" page are kept for the next
// session's window (and set the steps of the centre fields there); the other
// settings of the window, read back when it closes, stay with the model.
TEST_F(VoxelEditorProgram, IncrementsAndSettingsComeBackWithTheNextSession)
{
    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    window->cbFreeformActive->click();
    pump();
    ASSERT_TRUE(window->seIncXY->isEnabled());
    window->seIncXY->setValue(35);
    window->seIncZ->setValue(2.5);
    // "Fill" instead of "Split", "Join Nodes" on: nothing reads them until an
    // operation runs or the window closes.
    ASSERT_TRUE(window->rbSplit->isChecked());
    window->rbFill->click();
    window->cbJoinNodes->click();
    pump();
    ASSERT_TRUE(window->cbJoinNodes->isChecked());
    StopSession();

    window = StartSession();
    ASSERT_NE(window, nullptr);
    EXPECT_DOUBLE_EQ(window->seIncXY->value(), 35);
    EXPECT_DOUBLE_EQ(window->seIncZ->value(), 2.5);
    EXPECT_DOUBLE_EQ(window->seCenterX->singleStep(), 35);
    EXPECT_DOUBLE_EQ(window->seCenterY->singleStep(), 35);
    EXPECT_DOUBLE_EQ(window->seCenterZ->singleStep(), 2.5);
    EXPECT_TRUE(window->rbFill->isChecked());
    EXPECT_TRUE(window->cbJoinNodes->isChecked());
    // The move buttons step by the kept increment.
    const double x = window->seCenterX->value();
    window->bEast->click();
    pump();
    EXPECT_DOUBLE_EQ(window->seCenterX->value(), x + 35);
    StopSession();
}

// "Delete Selected Object..." is refused for the model of a running session
// and says why; once "Stop Edit Session" closed the "Voxel Editor" (keeping
// its increments) the model can be deleted.
TEST_F(VoxelEditorProgram, TheEditedModelIsDeletedOnlyAfterItsSession)
{
    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    const QPointer<TfKvVoxelsEditorForm> guard(window);
    window->seIncXY->setValue(42);
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(model));
    main->EnableDisable(true);
    QAction *del = main->Action(QStringLiteral("aManagerObjectDelete"));
    ASSERT_NE(del, nullptr);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(del->toolTip().contains(QStringLiteral("stop its edit session"))) << del->toolTip().toStdString();

    StopSession();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_DOUBLE_EQ(
        ProgramRegistry()->GetValue(QStringLiteral("\\fKvVoxelsEditorForm"), QStringLiteral("IncrementXY"), 0.0), 42);
    answer = TModalResult::mrYes;
    Run(model, "aManagerObjectDelete");
    model = nullptr;
    EXPECT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>().size(), 0u);
}

// The freeform files chosen with "..." are offered again, the latest first,
// up to 21 of them, from the program's recent-files list ("NFiles", "File0",
// ... under the window's key "RecentFiles"), also in the next session.
TEST_F(VoxelEditorProgram, RecentFreeformFilesAreKeptInTheProgramsRecentFilesList)
{
    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    // The freeform selector of the "Freeform" page, switched on.
    window->cbFreeformActive->click();
    pump();
    ASSERT_TRUE(window->bFreeformFile->isEnabled());
    QStringList chosen;
    for (int i = 0; i < 25; ++i) {
        chosen.prepend(WriteMesh(QStringLiteral("mesh%1.obj").arg(i, 2, 10, QLatin1Char('0'))));
        AnswerFile(chosen.first());
        window->bFreeformFile->click();
        pump();
    }
    // A file chosen again moves to the top.
    AnswerFile(chosen[4]);
    window->bFreeformFile->click();
    pump();
    chosen.move(4, 0);
    const QStringList kept = chosen.mid(0, 21);
    auto offered = [&window] {
        QStringList r;
        for (int i = 1; i < window->cbFreeformFile->count(); ++i)
            r << window->cbFreeformFile->itemData(i).toString();
        return r;
    };
    EXPECT_EQ(window->cbFreeformFile->itemText(0), QStringLiteral("(select)"));
    EXPECT_EQ(offered().join('\n').toStdString(), kept.join('\n').toStdString());
    EXPECT_EQ(window->cbFreeformFile->currentText().toStdString(), QFileInfo(chosen[0]).fileName().toStdString());

    // The list in the settings store.
    kv::SettingsStore store;
    ASSERT_TRUE(store.OpenKey(ProgramRegistry()->RootKeyName() + TqmRegistry::GetFormKeyName(window)
                                  + QStringLiteral("\\RecentFiles"),
                              false));
    // "NFiles" counts the list as last stored: the 21 names read back, with
    // the one chosen again moved to the top.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("NFiles")), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(store.ReadString(QStringLiteral("File%1").arg(i)).toStdString(), kept[i].toStdString()) << i;
    EXPECT_FALSE(store.ValueExists(QStringLiteral("File21")));
    store.CloseKey();
    StopSession();

    // A file deleted since drops out of the next session's list.
    QFile::remove(kept[1]);
    window = StartSession();
    ASSERT_NE(window, nullptr);
    QStringList still = kept;
    still.removeAt(1);
    EXPECT_EQ(offered().join('\n').toStdString(), still.join('\n').toStdString());
    StopSession();
}

// With the voxel editor's 3D Grid Eye Dropper Tool, a click on a 3D grid's
// cell in a profile window opens "Pick Grid Nodes Tool" for that profile:
// "Use Profile Buffer" is offered, as the selector then applies the buffer.
// The dialog opens again where the user moved it.
TEST_F(VoxelEditorProgram, AGridPickedInAProfileWindowOffersThatProfilesBuffer)
{
    // A 3D grid around the voxels and a profile along their row.
    TGrid block(TGridValueType::gvtSingle);
    block.InitGrid(100, 480, -10, 200, 530, 20, 11, 6, 4, TGridValueType::gvtSingle);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 11; ++i)
                block.SetValue(i, j, k, i + k);
    const QString blockFile = tmp.filePath(QStringLiteral("block.grd3"));
    ASSERT_TRUE(block.SaveGRD3Binary(blockFile, false));
    QString error;
    TekKvGrid3D *grid3D = CreateGrid3DFromGridFile(blockFile, QStringLiteral("Block"), nullptr, &error);
    ASSERT_NE(grid3D, nullptr) << error.toStdString();
    TqmCoords nodes;
    nodes.AddNew(100, 505, 0);
    nodes.AddNew(200, 505, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Row"), nodes, false, 100, -100, 100, -100, 100, -100);
    ASSERT_NE(profile, nullptr);
    Run(profile, "aManagerShowProfileWindow");
    auto *profileWindow = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(profileWindow, nullptr);

    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    window->aToolVoxelsEyeDropperGrid->trigger();
    pump();
    TekKvFenceProfileChart *chart = profileWindow->Chart1();
    auto *cells = dynamic_cast<TekKvProfileSeriesGrid3D *>(chart->FindProfileSeries(grid3D));
    ASSERT_NE(cells, nullptr);
    ASSERT_GT(cells->CellSeries()->Count(), 0);
    chart->replot();

    bool shown = false, offered = false;
    // The user moves the dialog and makes it larger.
    const QPoint placed(140, 160);
    QSize sized;
    QTimer::singleShot(0, qApp, [&] {
        auto *dlg = dynamic_cast<TfKvGrid3DEyeDropEditor *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        shown = true;
        offered = dlg->cbUseProfile->isEnabled();
        dlg->move(placed);
        sized = dlg->size() + QSize(60, 40);
        dlg->resize(sized);
        dlg->bCancel->click();
    });
    // 85 m along the profile, 18 m up: a cell of the grid beside the voxels.
    const QPoint at(int(chart->xAxis->coordToPixel(85)), int(chart->yAxis->coordToPixel(18)));
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, at);
    pump();
    ASSERT_TRUE(shown) << "the pick dialog did not open";
    EXPECT_TRUE(offered);

    // The next pick opens the dialog where the user left it.
    shown = false;
    QPoint pos;
    QSize size;
    QTimer::singleShot(0, qApp, [&] {
        auto *dlg = dynamic_cast<TfKvGrid3DEyeDropEditor *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        shown = true;
        pos = dlg->pos();
        size = dlg->size();
        dlg->bCancel->click();
    });
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, at);
    pump();
    ASSERT_TRUE(shown) << "the pick dialog did not open again";
    EXPECT_EQ(pos, placed);
    EXPECT_EQ(size, sized);
    StopSession();
    profile->SetProfileWindowVisible(false);
}

// With the Voxels Eye Dropper Tool, a click on a voxel in a profile window
// opens "Pick Voxels Tool": until an attribute is chosen OK waits and the
// right-hand button reads "Close" and has the focus; with one it reads
// "Cancel" and OK has the focus. The dialog opens again where the user moved it.
TEST_F(VoxelEditorProgram, AVoxelPickedInAProfileWindowOpensThePickDialogWhereItWasLeft)
{
    TqmCoords nodes;
    nodes.AddNew(100, 505, 0);
    nodes.AddNew(200, 505, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Row"), nodes, false, 100, -100, 100, -100, 100, -100);
    ASSERT_NE(profile, nullptr);
    Run(profile, "aManagerShowProfileWindow");
    auto *profileWindow = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(profileWindow, nullptr);

    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->aToolVoxelsEyeDropperVoxels->isEnabled())
        << window->aToolVoxelsEyeDropperVoxels->toolTip().toStdString();
    window->aToolVoxelsEyeDropperVoxels->trigger();
    pump();
    TekKvFenceProfileChart *chart = profileWindow->Chart1();
    chart->replot();

    struct TSeen
    {
        bool Shown = false;
        QString RightText, FocusText;
        QPoint Pos;
        QSize Size;
    };
    // Opens the dialog with a click 30 m along the profile, 5 m up (the third
    // voxel); AUser acts in it and closes it.
    auto pick = [&](const std::function<void(TfKvVoxelsEyeDropEditor *, TSeen &)> &AUser) {
        TSeen seen;
        QTimer::singleShot(0, qApp, [&] {
            auto *dlg = dynamic_cast<TfKvVoxelsEyeDropEditor *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen.Shown = true;
            seen.Pos = dlg->pos();
            seen.Size = dlg->size();
            AUser(dlg, seen);
        });
        const QPoint at(int(chart->xAxis->coordToPixel(30)), int(chart->yAxis->coordToPixel(5)));
        QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, at);
        pump();
        return seen;
    };
    auto focusText = [](QWidget *ADialog) {
        auto *b = qobject_cast<QPushButton *>(ADialog->focusWidget());
        return b ? b->text() : QString();
    };

    // LITH has a symbol list; the third voxel's code 3 gets a symbol of its own.
    TekKvDatasetSymbol *lith = model->Edit_DatasetSymbols().GetDatasetSymbol(QStringLiteral("LITH"));
    ASSERT_NE(lith, nullptr);
    if (!lith->Symbols().GetSymbol(3))
        lith->Symbols().AddNew(3, QStringLiteral("C"), QStringLiteral("Clay"), TColor(0x0000FF));

    const QPoint placed(150, 170);
    QSize sized;
    QString chosenRight, chosenFocus;
    TSeen first = pick([&](TfKvVoxelsEyeDropEditor *dlg, TSeen &seen) {
        seen.RightText = dlg->bCancel->text();
        seen.FocusText = focusText(dlg);
        // An attribute the voxel can be picked by: OK is ready and the button reads "Cancel".
        for (int i = 1; i < dlg->cbField->count() && !dlg->bOK->isEnabled(); ++i)
            dlg->cbField->setCurrentIndex(i);
        EXPECT_TRUE(dlg->bOK->isEnabled()) << "no attribute to pick by";
        chosenRight = dlg->bCancel->text();
        dlg->move(placed);
        sized = dlg->size() + QSize(60, 40);
        dlg->resize(sized);
        dlg->bCancel->click();
    });
    ASSERT_TRUE(first.Shown) << "the pick dialog did not open";
    EXPECT_EQ(first.RightText, QStringLiteral("Close"));
    EXPECT_EQ(first.FocusText, QStringLiteral("Close"));
    EXPECT_EQ(chosenRight, QStringLiteral("Cancel"));

    TSeen second = pick([](TfKvVoxelsEyeDropEditor *dlg, TSeen &) { dlg->bCancel->click(); });
    ASSERT_TRUE(second.Shown) << "the pick dialog did not open again";
    EXPECT_EQ(second.Pos, placed);
    EXPECT_EQ(second.Size, sized);
    StopSession();
    profile->SetProfileWindowVisible(false);
}

// The voxel editor of a new session says why its commands wait: nothing is
// selected and no selector is on. A selector turned on lets the voxels be
// added, and the command shows its own hint again.
TEST_F(VoxelEditorProgram, DisabledEditorCommandsSayWhatTheyWaitFor)
{
    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    const QString noSelector =
        QStringLiteral("Turn on a selector first (a file, plane, coordinate, region, grid, voxel or surface selector)");
    EXPECT_FALSE(window->aSelectDelete->isEnabled());
    EXPECT_EQ(window->aSelectDelete->toolTip(), QStringLiteral("Select voxels first"));
    EXPECT_FALSE(window->aEditJoin->isEnabled());
    EXPECT_EQ(window->aEditJoin->toolTip(), QStringLiteral("Select two or more voxels first"));
    EXPECT_FALSE(window->aEditVoxelateAdd->isEnabled());
    EXPECT_EQ(window->aEditVoxelateAdd->toolTip(), noSelector);
    // The horizontal plane selector on.
    window->cbHoriActive->click();
    pump();
    ASSERT_TRUE(window->cbHoriActive->isChecked());
    EXPECT_TRUE(window->aEditVoxelateAdd->isEnabled());
    EXPECT_EQ(window->aEditVoxelateAdd->toolTip(), QStringLiteral("Voxelate within preview volume"));
    window->cbHoriActive->click();
    pump();
    EXPECT_FALSE(window->aEditVoxelateAdd->isEnabled());
    EXPECT_EQ(window->aEditVoxelateAdd->toolTip(), noSelector);
    StopSession();
}

// The "Voxels" form's dataset picker: "Clear" leaves the form asking for a
// dataset, "Select..." chooses the voxel dataset in the Dataset Manager (its
// voxels read by "Refresh Data..."), "Edit..." renames it and the model keeps
// the new name.
TEST_F(VoxelEditorProgram, TheFormsDatasetPickerChoosesTheVoxelDatasetTheModelReads)
{
    answer = TModalResult::mrYes;
    const auto open = [this] {
        Run(model, "aManagerObjectProperties");
        return dynamic_cast<TfKvVoxelsEditor *>(model->Editor());
    };
    TfKvVoxelsEditor *form = open();
    ASSERT_NE(form, nullptr);
    TfrKalvoraDataset *picker = form->frDataset;
    ASSERT_EQ(picker->GetDatasetName(), QStringLiteral("Voxels"));
    EXPECT_EQ(picker->DatasetType(), TekKvDatasetType::dstVoxels);
    EXPECT_EQ(picker->eOnline->text(), QStringLiteral("Yes"));
    picker->bClear->click();
    EXPECT_TRUE(picker->GetDatasetName().isEmpty());
    asked.clear();
    form->bOK->click();
    pump();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Select a voxel dataset")});
    EXPECT_EQ(model->DatasetName(), QStringLiteral("Voxels"));

    EXPECT_TRUE(DpfSelect(picker, QStringLiteral("Voxels"))) << "the manager offers voxel datasets only";
    ASSERT_EQ(picker->GetDatasetName(), QStringLiteral("Voxels"));
    model->Clear();
    ASSERT_EQ(model->Voxels().VoxelDict().Count(), 0);
    form->bRefresh->click();
    pump();
    EXPECT_EQ(model->Voxels().VoxelDict().Count(), 6) << asked.join('|').toStdString();

    DpfRename(picker, QStringLiteral("Geology voxels"));
    EXPECT_EQ(picker->GetDatasetName(), QStringLiteral("Geology voxels"));
    form->bOK->click();
    pump();
    EXPECT_EQ(model->DatasetName(), QStringLiteral("Geology voxels"));
    form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->frDataset->GetDatasetName(), QStringLiteral("Geology voxels"));
    form->close();
    pump();
}

// The "Profile" page's outline colour opens the colour dialog from its
// "Color..." button and from its colour box; the colour chosen reaches the
// model with "OK". A material's colour box opens nothing: only its
// "Color..." does.
TEST_F(VoxelEditorProgram, TheProfileOutlineColourIsChosenFromItsButtonOrItsColourBox)
{
    const auto open = [this] {
        Run(model, "aManagerObjectProperties");
        return dynamic_cast<TfKvVoxelsEditor *>(model->Editor());
    };
    // Answers the colour dialog with AColour; tells whether one was open.
    const auto answerColourDialog = [](QColor AColour, bool &AOpened) {
        AOpened = false;
        QTimer::singleShot(0, qApp, [AColour, &AOpened] {
            if (auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
                AOpened = true;
                d->setCurrentColor(AColour);
                d->accept();
            }
        });
    };
    const struct
    {
        const char *What;
        bool Panel;
        QColor Colour;
    } cases[] = {{"Color...", false, QColor(255, 0, 0)}, {"colour box", true, QColor(0, 0, 255)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        TfKvVoxelsEditor *form = open();
        ASSERT_NE(form, nullptr);
        form->pcMain->setCurrentWidget(form->tsProfile);
        pump();
        const TColor before = model->ProNodesOutlineColor;
        bool opened = false;
        answerColourDialog(c.Colour, opened);
        if (c.Panel)
            QTest::mouseClick(form->pProOutlineColor, Qt::LeftButton);
        else
            form->bProOutlineColor->click();
        pump();
        EXPECT_TRUE(opened);
        EXPECT_EQ(model->ProNodesOutlineColor, before) << "nothing reaches the model before OK";
        form->bOK->click();
        pump();
        EXPECT_EQ(kv::toQColor(model->ProNodesOutlineColor), c.Colour);
    }
    TfKvVoxelsEditor *form = open();
    ASSERT_NE(form, nullptr);
    form->pcMain->setCurrentWidget(form->tsVoxelPoints);
    pump();
    bool opened = false;
    answerColourDialog(QColor(0, 255, 0), opened);
    QTest::mouseClick(form->frPointMaterial->pColor, Qt::LeftButton);
    pump();
    EXPECT_FALSE(opened) << "a material's colour box does not react to clicks";
    form->close();
    pump();
}

// A click on a voxel cube, a node cube or a slice makes the voxel model the
// object manager's selection; a double click on the cubes opens the model's
// form, but not while the edit session's delete tool is active.
TEST_F(VoxelEditorProgram, AClickOnACubeOrSliceSelectsTheModelAndTheDeleteToolOpensNoForm)
{
    auto *other = new TekKvVoxels(TekKalvoraManager::Scene());
    TekKalvoraManager::Scene()->KvRootObject()->AddChild(other);
    other->SetSilentDisplayName(QStringLiteral("Other"));
    TekKvVoxelSlice *slice = model->VoxelSlicesXY().AddNew();
    ASSERT_NE(slice, nullptr);
    // The general option that a click in the 3D view selects the object.
    KalvoraGlobal()->SetSelectObjectOn3DClick(true);
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    const struct
    {
        const char *What;
        TGLBaseSceneObject *Clicked;
    } cases[] = {{"voxel cube", model->VoxelCubeBatch()}, {"node cube", model->NodeCubeBatch()}, {"slice", slice}};
    for (const auto &c : cases) {
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(other));
        ASSERT_EQ(tree->SelectedKvObject(), other);
        auto *events = dynamic_cast<IekKvMouseObjectEvents *>(c.Clicked);
        ASSERT_NE(events, nullptr) << c.What;
        events->MouseDown(Qt::LeftButton, TShiftState(), 10, 10);
        pump();
        EXPECT_EQ(tree->SelectedKvObject(), model) << c.What;
    }
    for (TGLBaseSceneObject *cubes : {model->VoxelCubeBatch(), model->NodeCubeBatch()}) {
        dynamic_cast<IekKvMouseObjectEvents *>(cubes)->MouseDblClick();
        pump();
        EXPECT_NE(model->Editor(), nullptr) << "the model's form opens";
        model->CloseEditor();
        pump();
    }
    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    window->aToolVoxelsDelete->trigger();
    pump();
    ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttVoxelDelete);
    for (TGLBaseSceneObject *cubes : {model->VoxelCubeBatch(), model->NodeCubeBatch()}) {
        dynamic_cast<IekKvMouseObjectEvents *>(cubes)->MouseDblClick();
        pump();
        EXPECT_EQ(model->Editor(), nullptr) << "no form while voxels are deleted by clicks";
    }
    StopSession();
}

namespace {

// A map of the voxels' row with its window shown and the model as its layer;
// the window gets the session's tool bar.
TfKvMapWindow *VoxelMapWindow(TekKvVoxels *AModel, const QString &ACacheFolder, TekKvMap *&AMap)
{
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    AMap = new TekKvMap(maps);
    maps->AddChild(AMap);
    AMap->SetDisplayName(QStringLiteral("Map"));
    AMap->CacheManager()->SetCacheFolder(ACacheFolder);
    AMap->SetVisible(true);
    auto *window = dynamic_cast<TfKvMapWindow *>(AMap->MapWindow());
    if (!window)
        return nullptr;
    window->resize(800, 700);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_NE(AMap->CreateLayerObject(AModel), nullptr);
    AMap->GIS()->SetVisibleExtent(TkvGisExtent{60, 430, 210, 580});
    return window;
}

} // namespace

// "Move Freeform Tool" of the map window's session tool bar: a left click on
// the voxel layer moves the freeform file's mesh there, at the elevation the
// editor gives it; the editor's centre fields follow.
TEST_F(VoxelEditorProgram, MoveFreeformToolOfTheMapWindowMovesTheFreeformFile)
{
    global.SetEditActionsMap(true);
    TekKvMap *map = nullptr;
    TfKvMapWindow *mapWindow = VoxelMapWindow(model, tmp.path(), map);
    ASSERT_NE(mapWindow, nullptr);
    TfKvVoxelsEditorForm *window = StartSession();
    ASSERT_NE(window, nullptr);
    pump();
    window->seCenterZ->setValue(7);
    pump();
    auto *bar = mapWindow->findChild<QToolBar *>(QStringLiteral("tbEditor"));
    ASSERT_TRUE(bar && bar->isVisible());
    QAction *tool = nullptr;
    for (QAction *a : bar->actions())
        if (a->objectName() == QLatin1String("aToolVoxelsMoveFreeform"))
            tool = a;
    ASSERT_TRUE(tool && tool->isEnabled());
    EXPECT_EQ(tool->text(), QStringLiteral("Move Freeform Tool"));
    tool->trigger();
    pump();
    ASSERT_EQ(global.ActiveToolType(), TekKvToolType::ttVoxelMoveFreeform);
    for (const auto &[e, n] : {std::pair{130.0, 505.0}, std::pair{180.0, 540.0}}) {
        SCOPED_TRACE(e);
        const QPoint at = map->GIS()->MapToScreen(TkvGisPoint{e, n}).toPoint();
        const TkvGisPoint clicked = map->GIS()->ScreenToMap(at);
        QTest::mouseClick(mapWindow->Canvas(), Qt::LeftButton, Qt::NoModifier, at);
        pump();
        // The editor keeps the centre to a tenth.
        EXPECT_NEAR(window->seCenterX->value(), clicked.X, 0.05);
        EXPECT_NEAR(window->seCenterY->value(), clicked.Y, 0.05);
        EXPECT_EQ(window->seCenterZ->value(), 7) << "the mesh keeps its elevation";
        ASSERT_NE(model->Edit_SelectorSet(), nullptr);
        EXPECT_NEAR(model->Edit_SelectorSet()->FreeformFile().Easting, clicked.X, 0.05);
        EXPECT_NEAR(model->Edit_SelectorSet()->FreeformFile().Northing, clicked.Y, 0.05);
    }
    // The right button moves nothing.
    const double x = window->seCenterX->value();
    QTest::mouseClick(mapWindow->Canvas(), Qt::RightButton, Qt::NoModifier,
                      map->GIS()->MapToScreen(TkvGisPoint{100, 460}).toPoint());
    pump();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    EXPECT_EQ(window->seCenterX->value(), x);
    SetActiveTool(TekKvToolType::ttDefault);
    StopSession();
    global.SetEditActionsMap(false);
}

// The elevation chosen in the "Voxel Layer" dialog ("Layer Properties..." of
// the map's layer manager) during the model's session moves the session's
// elevation, which the profile window marks.
TEST_F(VoxelEditorProgram, TheVoxelLayersElevationMovesTheSessionsElevation)
{
    TqmCoords nodes;
    nodes.AddNew(100, 505, 0);
    nodes.AddNew(200, 505, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Row"), nodes, false, 100, -100, 100, -100, 100, -100);
    ASSERT_NE(profile, nullptr);
    Run(profile, "aManagerShowProfileWindow");
    auto *profileWindow = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(profileWindow, nullptr);
    TekKvMap *map = nullptr;
    TfKvMapWindow *mapWindow = VoxelMapWindow(model, tmp.path(), map);
    ASSERT_NE(mapWindow, nullptr);
    auto *layer = dynamic_cast<TekKvMapLayerVoxels *>(map->Layers()->Items(0));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(StartSession(), nullptr);
    double mark = 0;
    EXPECT_FALSE(profileWindow->Chart1()->ElevationMark(mark));

    mapWindow->Action(QStringLiteral("aMapLayers"))->trigger();
    pump();
    TfKvMapEditorLayers *manager = mapWindow->LayerManager();
    ASSERT_NE(manager, nullptr);
    manager->SelectLayer(layer);
    bool shown = false;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<TfKvMapLayerVoxelsEditor *>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (!shown) {
            shown = true;
            d->seSliceElevation->setValue(8);
            return;
        }
        // The dialog applies a moment after the last change.
        if (layer->Elevation() == 8 || ++ticks > 250)
            d->reject();
    });
    timer.start();
    manager->Action(QStringLiteral("aLayerProperties"))->trigger();
    timer.stop();
    pump();
    ASSERT_TRUE(shown);
    EXPECT_EQ(layer->Elevation(), 8);
    ASSERT_TRUE(profileWindow->Chart1()->ElevationMark(mark));
    EXPECT_EQ(mark, 8);
    manager->close();
    pump();
    StopSession();
    profile->SetProfileWindowVisible(false);
}
