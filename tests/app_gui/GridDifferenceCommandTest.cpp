// "Grid Difference Calculation..." of the main window's Toolbox menu: the
// area, volume and mean thickness between two surfaces, optionally in a region.
#include "AppFixture.h"

#include "kvClassRegistry.h"
#include "kvDatasetsInProgram.h"
#include "kvFenceRegion.h"
#include "kvGridAdjustView.h"
#include "kvGridTools.h"
#include "kvGridDifferenceView.h"
#include "kvGridToolsProject.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMenuCommand.h"
#include "kvProgramManagers.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvUserHelp.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QEvent>
#include <QFileInfo>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class GridDifferenceCommand : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        AppFixture::TearDown();
    }
    // A flat surface of 100 x 100 nodes spaced 1 at the height AZ.
    void AddFlatSurface(const QString &AName, double AZ)
    {
        auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        grid->InitGrid(0, 0, 99, 99, 100, 100);
        grid->Fill(AZ);
        auto *s = new TekKvSurface;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, s);
        s->SetDisplayName(AName);
        s->SetGrid(std::move(grid));
        main->KalvoraManager()->RefreshTree();
    }
    void AddRegion(const QString &AName, double AMax)
    {
        auto *r = new TekKvFenceRegion;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, r);
        r->SetDisplayName(AName);
        for (const auto &[x, y] : {std::pair{-0.5, -0.5}, {AMax, -0.5}, {AMax, AMax}, {-0.5, AMax}})
            r->FenceNodes()->AddNew(x, y, 0);
        main->KalvoraManager()->RefreshTree();
    }
    std::unique_ptr<TfMain> main;
};

} // namespace

TEST_F(GridDifferenceCommand, CalculateAppendsAreaVolumeAndThicknessOfTheChosenSurfaces)
{
    AddFlatSurface(QStringLiteral("Ten"), 10);
    AddFlatSurface(QStringLiteral("Four"), 4);
    AddRegion(QStringLiteral("Quarter"), 49.5);
    QAction *cmd = kvtest::MenuCommand(*main, QStringLiteral("Toolbox"), QStringLiteral("aToolboxGridToolsDifference"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->text(), QStringLiteral("Grid Difference Calculation..."));
    ASSERT_TRUE(cmd->isEnabled()) << cmd->toolTip().toStdString();

    struct TCase
    {
        const char *Top, *Bot;
        bool Region;
        QStringList Lines;
    };
    const TCase cases[] = {
        {"Ten", "Four", false, {"Area:      10000.00", "Volume:    60000.00", "Thickness: 6.00"}},
        {"Four", "Ten", false, {"Area:      0.00", "Volume:    0.00", "Thickness: 0.00"}},
        {"Ten", "Four", true, {"Area:      2500.00", "Volume:    15000.00", "Thickness: 6.00"}},
    };
    for (const TCase &c : cases) {
        QStringList memo;
        bool calculateWithoutSurface = true;
        onDialog = [&](QDialog &d) {
            // Other windows of the program (its welcome dialog) are closed.
            if (!qobject_cast<TfKalvoraGridDifferenceView *>(&d))
                return int(QDialog::Rejected);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Grid Difference Calculation"));
            auto *top = d.findChild<QComboBox *>(QStringLiteral("cbTop"));
            auto *bot = d.findChild<QComboBox *>(QStringLiteral("cbBot"));
            auto *region = d.findChild<QCheckBox *>(QStringLiteral("cbRegion"));
            auto *calc = d.findChild<QPushButton *>(QStringLiteral("bCalculate"));
            top->setCurrentIndex(-1);
            calculateWithoutSurface = calc->isEnabled();
            top->setCurrentIndex(top->findText(QString::fromLatin1(c.Top)));
            bot->setCurrentIndex(bot->findText(QString::fromLatin1(c.Bot)));
            region->setChecked(c.Region);
            auto *regionName = d.findChild<QComboBox *>(QStringLiteral("cbRegionName"));
            if (c.Region) {
                regionName->setCurrentIndex(-1);
                EXPECT_FALSE(calc->isEnabled()) << "the region is ticked but none is chosen";
                regionName->setCurrentIndex(regionName->findText(QStringLiteral("Quarter")));
            }
            calc->click();
            calc->click(); // a second calculation appends three more lines
            memo = d.findChild<QPlainTextEdit *>(QStringLiteral("mValues"))->toPlainText().split(u'\n');
            return int(QDialog::Accepted);
        };
        cmd->trigger();
        pump();
        EXPECT_FALSE(calculateWithoutSurface);
        ASSERT_EQ(memo.size(), 6) << c.Top << "/" << c.Bot;
        EXPECT_EQ(memo.mid(0, 3), c.Lines) << c.Top << "/" << c.Bot << (c.Region ? " in the region" : "");
        EXPECT_EQ(memo.mid(3, 3), c.Lines);
    }
    // The choices stay with the program's tool (and its project).
    EXPECT_EQ(KvGridDifferenceController()->SurfaceNameTop, QStringLiteral("Ten"));
    EXPECT_EQ(KvGridDifferenceController()->RegionName, QStringLiteral("Quarter"));
    EXPECT_TRUE(KvGridDifferenceController()->RegionActive);
}

namespace {

// The program's source and dataset managers, as its start-up makes them.
using GridAdjustmentManagers = kvtest::TProgramManagers;

} // namespace

TEST_F(GridDifferenceCommand, GridAdjustmentMakesAdjustedSurfacesNextToTheirGroup)
{
    const GridAdjustmentManagers managers;
    auto *layers = CreateKvObjectByClassName(QStringLiteral("TekKvObject"), TekKalvoraManager::Scene()->KvRootObject());
    TekKalvoraManager::Scene()->KvRootObject()->AddChild(layers);
    layers->SetDisplayName(QStringLiteral("Layers"));
    // S1, S2, S3 in that order in the group: the stack lists S3 at the top.
    const struct
    {
        const char *Name;
        double Z;
    } stack[] = {{"S1", 50}, {"S2", 99.95}, {"S3", 100}};
    for (const auto &s : stack) {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(0, 0, 90, 90, 10, 10);
        g.Fill(s.Z);
        const QString file = tmp.filePath(QString::fromLatin1(s.Name) + QStringLiteral(".grd"));
        g.SaveSurferBinary7(file);
        QString error;
        ASSERT_NE(CreateSurfaceFromGridFile(file, QString::fromLatin1(s.Name), layers, &error), nullptr)
            << error.toStdString();
    }
    main->KalvoraManager()->RefreshTree();
    QAction *cmd = kvtest::MenuCommand(*main, QStringLiteral("Toolbox"), QStringLiteral("aToolboxGridToolsAdjust"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->text(), QStringLiteral("Grid Adjustment and Evaluation..."));
    ASSERT_TRUE(cmd->isEnabled()) << cmd->toolTip().toStdString();

    QStringList rows;
    bool diffBefore = true, diffAfter = false;
    answer = TModalResult::mrOk;
    onDialog = [&](QDialog &d) {
        // Other windows of the program (its welcome dialog) are closed.
        if (!qobject_cast<TfKalvoraGridAdjustmentView *>(&d))
            return int(QDialog::Rejected);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Grid Adjustment and Evaluation"));
        diffBefore = d.findChild<QPushButton *>(QStringLiteral("bDiffExecute"))->isEnabled();
        d.findChild<QCheckBox *>(QStringLiteral("cbRunDiffIsopach"))->setChecked(true);
        QTimer::singleShot(0, [&] {
            auto *editor = qobject_cast<TfGridAdjustView *>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            for (int r = 0; r < editor->WorkingSettings()->Count(); ++r)
                rows << editor->WorkingSettings()->Items(r)->DisplayName();
            editor->bExecute->click();
        });
        d.findChild<QPushButton *>(QStringLiteral("bSetupExecute"))->click();
        diffAfter = d.findChild<QPushButton *>(QStringLiteral("bDiffExecute"))->isEnabled();
        d.findChild<QPushButton *>(QStringLiteral("bOK"))->click();
        return d.result();
    };
    cmd->trigger();
    pump();
    EXPECT_TRUE(dialogs.contains(QStringLiteral("TfKalvoraGridAdjustmentView")));
    EXPECT_EQ(rows, (QStringList{"S3", "S2", "S1"}));
    EXPECT_FALSE(diffBefore);
    EXPECT_TRUE(diffAfter);
    EXPECT_TRUE(asked.contains(QStringLiteral("Adjustment, difference and isopach grids completed")))
        << asked.join(u'|').toStdString();
    // The result group stands just before the surfaces' group.
    TGLBaseSceneObject *root = TekKalvoraManager::Scene()->KvRootObject();
    const int at = root->IndexOfChild(layers);
    ASSERT_GE(at, 1);
    auto *result = dynamic_cast<TekKvObject *>(root->Children(at - 1));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->DisplayName(), QStringLiteral("Layers_Adjusted"));
    QStringList made;
    for (int i = 0; i < result->Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSurface *>(result->Children(i)))
            made << s->DisplayName();
    made.sort();
    EXPECT_EQ(made, (QStringList{"S1_Adjusted", "S2_Adjusted", "S3_Adjusted"}));
    EXPECT_NEAR(TGrid(tmp.filePath(QStringLiteral("S2_Adjusted.grd"))).GetValue(3, 3), 99.9, 1e-9);
    EXPECT_DOUBLE_EQ(TGrid(tmp.filePath(QStringLiteral("S2.grd"))).GetValue(3, 3), 99.95) << "sources stay";
    EXPECT_NEAR(TGrid(tmp.filePath(QStringLiteral("S2_Difference.grd"))).GetValue(3, 3), -0.05, 1e-9);
    EXPECT_NEAR(TGrid(tmp.filePath(QStringLiteral("S2_Isopach.grd"))).GetValue(3, 3), 0.1, 1e-9);
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("S1_Isopach.grd"))));
}

TEST_F(GridDifferenceCommand, TheAdjustmentEditorEditsACopyOfTheMatrix)
{
    TekGTGridInfoAdjustList infos;
    for (const char *n : {"Top", "Middle", "Base"})
        infos.Add()->DisplayName = QString::fromLatin1(n);
    TekGTAdjustController controller;
    TekGTAdjustSettings *handed = controller.AdjustSettings();
    {
        TfGridAdjustView editor(&infos, handed, controller.AdjustEngine(), QStringLiteral("_Adjusted"));
        TekGTAdjustSettings *copy = editor.WorkingSettings();
        ASSERT_EQ(copy->Count(), 3) << "a default matrix from the grids";
        EXPECT_DOUBLE_EQ(copy->Items(2)->Items(0)->MaxMoveDown, 0) << "banded: far pairs are locked";
        // The cell of grid 1 against grid 0 is selected; its thickness limits are shared with the mirror cell.
        EXPECT_EQ(editor.sgMatrix->currentRow(), 1);
        EXPECT_EQ(editor.sgMatrix->currentColumn(), 0);
        copy->Items(0)->Items(1)->MaxMoveUp = 7;
        editor.seMin->setValue(2.5);
        EXPECT_DOUBLE_EQ(copy->Items(1)->Items(0)->MinDiff, 2.5);
        EXPECT_DOUBLE_EQ(copy->Items(0)->Items(1)->MinDiff, 2.5);
        EXPECT_DOUBLE_EQ(copy->Items(0)->Items(1)->MaxMoveUp, 7) << "move limits stay per direction";
        EXPECT_FALSE(editor.seUp->isEnabled()) << "the lower grid's cell moves down only";
        auto *del = editor.findChild<QPushButton *>(QStringLiteral("bDeleteRow"));
        ASSERT_NE(del, nullptr);
        EXPECT_TRUE(del->isEnabled());
        del->click();
        EXPECT_EQ(copy->Count(), 2);
        EXPECT_FALSE(del->isEnabled()) << "two rows stay";
        editor.bCancel->click();
    }
    EXPECT_EQ(handed->Count(), 0) << "Cancel leaves the settings as they were";
}

// The editor opens at its layout's height; the cell group is usable only on
// a cell that can be adjusted; the grid box shows its text as hint when the
// mouse enters it.
TEST_F(GridDifferenceCommand, TheAdjustmentEditorsCellGroupAndGridBoxFollowTheCurrentPosition)
{
    TekGTGridInfoAdjustList infos;
    for (const char *n : {"Top", "Middle", "Base"})
        infos.Add()->DisplayName = QString::fromLatin1(n);
    TekGTAdjustController controller;
    TfGridAdjustView editor(&infos, controller.AdjustSettings(), controller.AdjustEngine(),
                            QStringLiteral("_Adjusted"));
    EXPECT_EQ(editor.height(), 380);
    ASSERT_NE(editor.cellGroup, nullptr);
    const struct
    {
        int Row, Col;
        bool Usable;
        const char *Grid;
    } cases[] = {{1, 0, true, "Middle"}, {1, 1, false, "Middle"}, {2, 1, true, "Base"}, {0, 0, false, "Top"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.Row << ", column " << c.Col);
        editor.sgMatrix->setCurrentCell(c.Row, c.Col);
        EXPECT_EQ(editor.cellGroup->isEnabled(), c.Usable);
        EXPECT_EQ(editor.seMin->isEnabled(), c.Usable);
        EXPECT_EQ(editor.cbGrid->currentText(), QString::fromLatin1(c.Grid));
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(editor.cbGrid, &enter);
        EXPECT_EQ(editor.cbGrid->toolTip(), QString::fromLatin1(c.Grid));
    }
    editor.bCancel->click();
}

// The editor's questions before a change of the whole matrix or a run with
// missing grids have the answer that changes nothing as their default: taken,
// the matrix stays as it was and no run starts.
TEST_F(GridDifferenceCommand, TheAdjustmentEditorsQuestionsDefaultToLeavingTheMatrixAsItIs)
{
    TekGTGridInfoAdjustList all, present;
    for (const char *n : {"Top", "Middle", "Base"}) {
        all.Add()->DisplayName = QString::fromLatin1(n);
        if (QByteArray(n) != "Base")
            present.Add()->DisplayName = QString::fromLatin1(n);
    }
    TekGTAdjustController controller;
    TekGTAdjustSettings *handed = controller.AdjustSettings();
    handed->InitDefault(all);
    // Every question answered with its default button.
    QStringList questions;
    const TMessageDlgHandler before =
        SetMessageDlgHandler([&questions](const QString &AText, TMsgDlgType, TMsgDlgButtons AButtons) {
            questions << AText;
            const TUserQuestionLook *look = CurrentUserQuestionLook();
            if (!look || !look->HasDefaultButton)
                return TModalResult::mrYes;
            switch (look->DefaultButton) {
            case TMsgDlgBtn::mbNo: return TModalResult::mrNo;
            case TMsgDlgBtn::mbCancel: return TModalResult::mrCancel;
            default: return TModalResult::mrYes;
            }
        });
    const struct
    {
        const char *Action;
        const char *Question;
    } cases[] = {
        {"aDefaultSetup", "Generate default adjustment cells from all available grid files?"},
        {"aDefaultSetupRows", "Generate default adjustment cells for current grid files?"},
        {"aLockAll", "Lock all adjustment cells?"},
        {"bExecute", "These grid names or files are not present: \n\nBase\n\nContinue anyway?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Action);
        TfGridAdjustView editor(&present, handed, controller.AdjustEngine(), QStringLiteral("_Adjusted"));
        TekGTAdjustSettings *copy = editor.WorkingSettings();
        ASSERT_EQ(copy->Count(), 3);
        copy->Items(1)->Items(0)->MinDiff = 4.5;
        copy->Items(1)->Items(0)->MaxMoveDown = -2;
        questions.clear();
        if (QByteArray(c.Action).startsWith('b'))
            editor.bExecute->click();
        else
            editor.findChild<QAction *>(QString::fromLatin1(c.Action))->trigger();
        EXPECT_EQ(questions, QStringList{QString::fromLatin1(c.Question)});
        EXPECT_EQ(copy->Count(), 3);
        EXPECT_DOUBLE_EQ(copy->Items(1)->Items(0)->MinDiff, 4.5);
        EXPECT_DOUBLE_EQ(copy->Items(1)->Items(0)->MaxMoveDown, -2);
        EXPECT_NE(editor.result(), int(QDialog::Accepted)) << "no run closed the editor";
        editor.bCancel->click();
    }
    SetMessageDlgHandler(before);
}

// A surface drawn from a difference grid of an earlier run shows the new
// differences once "Execute" of the dialog's difference grids wrote them again.
TEST_F(GridDifferenceCommand, SurfacesOfDifferenceGridsFollowANewDifferenceRun)
{
    const GridAdjustmentManagers managers;
    auto *layers = CreateKvObjectByClassName(QStringLiteral("TekKvObject"), TekKalvoraManager::Scene()->KvRootObject());
    TekKalvoraManager::Scene()->KvRootObject()->AddChild(layers);
    layers->SetDisplayName(QStringLiteral("Layers"));
    auto writeGrid = [this](const char *AName, double AZ) {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(0, 0, 90, 90, 10, 10);
        g.Fill(AZ);
        const QString file = tmp.filePath(QString::fromLatin1(AName) + QStringLiteral(".grd"));
        g.SaveSurferBinary7(file);
        return file;
    };
    for (const auto &[name, z] : {std::pair{"S1", 50.0}, {"S2", 99.95}, {"S3", 100.0}}) {
        QString error;
        ASSERT_NE(CreateSurfaceFromGridFile(writeGrid(name, z), QString::fromLatin1(name), layers, &error), nullptr)
            << error.toStdString();
    }
    main->KalvoraManager()->RefreshTree();
    QAction *cmd = kvtest::MenuCommand(*main, QStringLiteral("Toolbox"), QStringLiteral("aToolboxGridToolsAdjust"));
    ASSERT_NE(cmd, nullptr);
    ASSERT_TRUE(cmd->isEnabled()) << cmd->toolTip().toStdString();

    TekKvSurface *shown = nullptr;
    double before = 0, after = 0;
    answer = TModalResult::mrYes; // overwrite the difference grids
    onDialog = [&](QDialog &d) {
        if (!qobject_cast<TfKalvoraGridAdjustmentView *>(&d))
            return int(QDialog::Rejected);
        QTimer::singleShot(0, [] {
            if (auto *editor = qobject_cast<TfGridAdjustView *>(QApplication::activeModalWidget()))
                editor->bExecute->click();
        });
        d.findChild<QPushButton *>(QStringLiteral("bSetupExecute"))->click();
        auto *diff = d.findChild<QPushButton *>(QStringLiteral("bDiffExecute"));
        EXPECT_TRUE(diff->isEnabled());
        diff->click();
        // The difference grid of S2 shown as a surface of its own.
        QString error;
        shown = CreateSurfaceFromGridFile(tmp.filePath(QStringLiteral("S2_Difference.grd")), QStringLiteral("Diff"),
                                          nullptr, &error);
        EXPECT_NE(shown, nullptr) << error.toStdString();
        if (shown && shown->Grid())
            before = shown->Grid()->GetValue(3, 3);
        // The unadjusted grid lies lower now: the next run differs by 0.9.
        writeGrid("S2", 99);
        diff->click();
        if (shown && shown->Grid())
            after = shown->Grid()->GetValue(3, 3);
        d.findChild<QPushButton *>(QStringLiteral("bOK"))->click();
        return d.result();
    };
    cmd->trigger();
    pump();
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(before, -0.05, 1e-6);
    EXPECT_NEAR(TGrid(tmp.filePath(QStringLiteral("S2_Difference.grd"))).GetValue(3, 3), 0.9, 1e-9);
    EXPECT_NEAR(after, 0.9, 1e-6) << asked.join(u'|').toStdString();
}
