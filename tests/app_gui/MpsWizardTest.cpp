// The multiple-point simulation, borehole 3D grids and grid merging wizards
// reached through the Simulation menu: "Simulate Grid Values..." with
// "Multiple-point Statistics (MPS)" runs our snesim program on a training
// image with hard data and adds the realizations as 3D grid objects; Cancel
// during a run stops the program; "Conditional Grid from Borehole..." turns a
// wells object into soft-data probability grids; "3D Grid Merging..."
// normalises two grids.
#include "AppFixture.h"

#include "SimulationKindStep.h"
#include "ekFrameSelectOrderedList.h"
#include "kvCacheManager.h"
#include "kvCategoryFrame.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFenceRegion.h"
#include "kvGRIDMERGINGWizard.h"
#include "kvGSLibPrograms.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMenuCommand.h"
#include "kvModalSteps.h"
#include "kvMPSWizard.h"
#include "kvMainForm.h"
#include "kvOneDToThreeDWizard.h"
#include "kvSGSIMWizard.h"
#include "kvSimFrames.h"
#include "kvSource.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Stripes of 1 three nodes wide every eight rows, 0 elsewhere.
std::vector<std::uint16_t> MpsGuiStripes(int ANx, int ANy)
{
    std::vector<std::uint16_t> v(std::size_t(ANx) * ANy);
    // Rows 0 to 2, 8 to 10, 16 to 18 and so on hold 1, so y = 9 gives 9 % 8 = 1 and a stripe,
    // while y = 11 gives 3 and a zero. The layout is row by row with x running fastest, the order
    // in which AddWordGrid copies it into a grid layer.
    for (int y = 0; y < ANy; ++y)
        for (int x = 0; x < ANx; ++x)
            v[std::size_t(y) * ANx + x] = y % 8 < 3 ? 1 : 0;
    return v;
}

// Runs each test against a real main window with its own temporary folder, source manager and
// dataset manager. The Add helpers put grids into the project, and a test then calls RefreshTree
// and EnableDisable before it looks up menu commands that depend on them.
class MpsGui : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The wizard starts an external program, so the folder it is looked up in has to be set
        // before a test reaches a Finish button.
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        // Cached files go under the temporary folder too, so they vanish with the fixture and
        // cannot leak into another test.
        datasets.CacheManager()->SetCacheFolder(tmp.path());
        RegisterDatasetClasses();
        // The two global managers point at members of this fixture. They must be set before the
        // first grid is created and cleared before those members die.
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        outDir = tmp.path() + "/out";
        // The folder is created here because tests that type outDir into a destination page expect
        // it to be accepted, and a directory that does not exist is refused there.
        QDir().mkpath(outDir);
    }
    void TearDown() override
    {
        // The window goes first, while both global managers are still set, so its destruction
        // never runs against managers that are already gone.
        main.reset();
        // The globals would otherwise keep pointing at the members of a destroyed fixture when the
        // next test starts.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        // The program folder is static state shared by the whole process, so it is set again here
        // rather than carried over into later tests.
        TekGSLibProgram::SetProgramFolder(QString());
        AppFixture::TearDown();
    }
    // Builds the grid in memory, writes it to a file and has the object created from that file, as
    // grid objects are backed by files. AValues must hold exactly ANx * ANy entries. On failure
    // the check is recorded but the test goes on, and the result is null.
    TekKvGrid3D *AddWordGrid(const QString &AName, int ANx, int ANy, const std::vector<std::uint16_t> &AValues,
                             bool AFillUpper = true)
    {
        // Two layers (a 3D grid object needs them): the values in the lower,
        // blank above unless AFillUpper.
        TGrid g(TGridValueType::gvtWord);
        // The maxima are node positions, not cell edges: ANx nodes from 0 to ANx - 1 give a
        // spacing of 1, and the two layers lie at z = 0 and z = 1.
        g.InitGrid(0, 0, 0, ANx - 1, ANy - 1, 1, ANx, ANy, 2, true, TGridValueType::gvtWord);
        for (std::size_t i = 0; i < AValues.size(); ++i) {
            // The size of AValues serves as the length of one layer. For a 40 x 40 grid, value 5
            // goes to index 5 below and to index 1605 above, so a vector of another length would
            // shift the upper layer.
            g.ValuesWord()[i] = AValues[i];
            g.ValuesWord()[i + AValues.size()] = AFillUpper ? AValues[i] : TGrid::WordBlank;
        }
        const QString file = tmp.path() + "/" + AName + "_source.grd3";
        g.SaveGRD3Binary(file, false);
        QString error;
        TekKvGrid3D *o = CreateGrid3DFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(o, nullptr) << error.toStdString();
        return o;
    }
    // Makes a continuous grid of ANx x 2 x 2 nodes whose value grows by one per node along x and
    // is the same in every row and layer. With AMinX 0, ANx 6, ASpacing 20 and AValue 3, the node
    // at position 40 holds 5. The y and z spacing equals ASpacing as well.
    TekKvGrid3D *AddDoubleGrid(const QString &AName, double AMinX, int ANx, double ASpacing, double AValue)
    {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(AMinX, 0, 0, AMinX + (ANx - 1) * ASpacing, ASpacing, ASpacing, ANx, 2, 2, true,
                   TGridValueType::gvtDouble);
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < ANx; ++x)
                    g.SetValue(x, y, z, AValue + x);
        const QString file = tmp.path() + "/" + AName + "_source.grd3";
        g.SaveGRD3Binary(file, false);
        QString error;
        TekKvGrid3D *o = CreateGrid3DFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(o, nullptr) << error.toStdString();
        return o;
    }
    // Fills the MPS wizard on the geometry of a grid and leaves the
    // destination page; whether it could.
    static bool FillMpsPages(TfrmMPSWizardView *w, int ARealizations, const QString &AFolder,
                             const QString &AGeometryOf)
    {
        TekWizardControl *wiz = w->Wizard();
        EXPECT_TRUE(wiz->GoNext()); // simulation grid
        // The combo box is matched by text, so the grid has to be in the project before the wizard
        // opens.
        w->findChild<QComboBox *>("cbGrid")->setCurrentText(AGeometryOf);
        // Choosing a grid does not set the geometry by itself; the copy button takes over its
        // size, origin and spacing.
        w->findChild<QPushButton *>("bCopy")->click();
        EXPECT_TRUE(wiz->GoNext()); // conditional
        w->findChild<QComboBox *>("cbTrainingImage")->setCurrentText("TI");
        EXPECT_TRUE(wiz->GoNext()); // boundaries
        EXPECT_TRUE(wiz->GoNext()); // parameters
        // The defaults are restored before the two values below are set. In the other order the
        // button could overwrite them, and values remembered from an earlier run could slip in.
        w->findChild<QPushButton *>("bDefault")->click();
        w->findChild<QSpinBox *>("seRealizations")->setValue(ARealizations);
        // A fixed seed keeps the simulated values the same from run to run.
        w->findChild<QSpinBox *>("seRandomSeed")->setValue(5);
        EXPECT_TRUE(wiz->GoNext()); // destination
        w->findChild<QLineEdit *>("deOutputDir")->setText(AFolder);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("MPS");
        // The last step is returned instead of checked because one caller passes a missing folder
        // on purpose and expects the wizard to stay where it is.
        return wiz->GoNext(); // finish
    }

    // Members are destroyed in reverse order, so the folder outlives both managers and the window
    // that may still use files in it. Keep it first.
    QTemporaryDir tmp;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    std::unique_ptr<TfMain> main;
    QString outDir;
};

} // namespace

// Goes through the whole path from menu to result: a refused folder, the conditioning options, the
// parameter file, the realization files and objects, and finally the settings offered when the
// wizard opens again.
TEST_F(MpsGui, RealizationsWithHardDataThroughTheSimulationMenu)
{
    AddWordGrid("TI", 40, 40, MpsGuiStripes(40, 40));
    // 65535 marks a node without hard data, so the grid starts empty and the loop below fills in
    // 30 nodes.
    std::vector<std::uint16_t> hard(900, 65535);
    for (int k = 0; k < 30; ++k)
        hard[std::size_t(k * 31 % 900)] = std::uint16_t(k % 2);
    // The upper layer stays blank, so conditioning applies to layer 0 alone. The indices k * 31
    // run along the diagonal of the 30 x 30 layer: 62 is column 2 of row 2, with value 0, and 93
    // is column 3 of row 3, with value 1.
    AddWordGrid("Hard", 30, 30, hard, false);
    // The tree and the command states are brought up to date by hand after objects are added,
    // since the menu command is expected to be enabled right below.
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    QAction *simulate = kvtest::MenuCommand(*main, "Simulation", "aManagerSimulate3DGrid");
    ASSERT_NE(simulate, nullptr);
    ASSERT_TRUE(simulate->isEnabled()) << simulate->toolTip().toStdString();

    // A folder name with a single quote reaches the program quoted.
    const QString folder = tmp.path() + "/my 'realizations'";
    ASSERT_TRUE(QDir().mkpath(folder));
    bool seen = false, entropyBefore = true, entropyAfter = false;
    QStringList route, hardGrids, summary;
    // The handler is installed before the command is triggered because the wizard is modal and the
    // test can act on it only from within its own event loop. A failed ASSERT in here leaves just
    // the lambda, which is why the outcome is copied to locals and checked again afterwards.
    kvtest::OnNextModal<TfrmMPSWizardView>([&](TfrmMPSWizardView *w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), "Sim Wizard: MPS Simulation");
        route = w->Wizard()->Route();
        // The geometry comes from Hard, which makes the simulation grid 30 x 30 x 2 and leaves the
        // 40 x 40 training image out of the hard data list.
        EXPECT_FALSE(FillMpsPages(w, 1, tmp.path() + "/missing", "Hard"));
        // Pages count from zero: Welcome is 0 and Destination is 5 in the route checked below.
        EXPECT_EQ(w->Wizard()->ActivePage(), 5) << "a missing folder keeps the destination page";
        auto *hardBox = w->findChild<QComboBox *>("cbHardGrid");
        for (int i = 0; i < hardBox->count(); ++i)
            hardGrids << hardBox->itemText(i);
        // The state is read on both sides of ticking the box, so the test sees the change itself
        // and not just the final state.
        entropyBefore = w->findChild<QSpinBox *>("seEntropy")->isEnabled();
        w->findChild<QCheckBox *>("chHardData")->setChecked(true);
        entropyAfter = w->findChild<QSpinBox *>("seEntropy")->isEnabled();
        // This replaces the single realization set by FillMpsPages. The wizard is still on the
        // destination page, but controls of earlier pages can be changed and the finish page takes
        // them up.
        w->findChild<QSpinBox *>("seRealizations")->setValue(3);
        w->findChild<QLineEdit *>("deOutputDir")->setText(folder);
        ASSERT_TRUE(w->Wizard()->GoNext());
        // The summary must be read before Finish is clicked, because the wizard closes when the
        // run succeeds.
        summary = w->findChild<QPlainTextEdit *>("mmFinish")->toPlainText().split('\n');
        w->Wizard()->FinishButton()->click(); // closes the wizard on success
    });
    ChooseSimulationKind("Multiple-point Statistics (MPS)");
    simulate->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_EQ(route, (QStringList{"Welcome", "Simulation Grid", "Conditional", "Boundaries", "Simulation parameters",
                                  "Destination", "Finish"}));
    EXPECT_TRUE(asked.contains("Please select a valid directory."));
    EXPECT_EQ(hardGrids, QStringList{"Hard"}) << "only grids of the simulation geometry";
    EXPECT_FALSE(entropyBefore) << "the entropy factor waits for hard or soft data";
    EXPECT_TRUE(entropyAfter);
    EXPECT_TRUE(summary.contains("Training image: TI"));
    EXPECT_TRUE(summary.contains("Hard data: Hard"));
    EXPECT_TRUE(summary.contains("Grid Size (X, Y, Z): 30, 30, 2"));
    // The parameter file of the run.
    const QString temp = KalvoraGlobal()->TempDir();
    // Empty lines are dropped, so the indices below count non-empty lines and shift when the file
    // gains or loses one.
    const QStringList par = QString::fromLocal8Bit(kvtest::readFile(QDir(temp).filePath("mps_snesim_tree.txt")))
                                .split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(par.size(), 28);
    // The path is enclosed in single quotes and each quote inside it is doubled. The three quotes
    // at the end are the doubled one of the folder name followed by the closing one.
    EXPECT_EQ(par[18], "Output folder # '" + tmp.path() + "/my ''realizations'''");
    // The program reads the hard data from a file in the temporary directory that is named after
    // the grid object.
    EXPECT_EQ(par[21], "Hard data # " + QDir(temp).filePath("Hard.grd3"));
    for (int i = 0; i < 3; ++i) {
        TekKvObject *o = TekKalvoraManager::GetKvObject(QString("MPS_%1").arg(i));
        ASSERT_NE(o, nullptr) << i;
        // The objects must exist but stay disabled, so adding many large realizations does not
        // load each of them.
        EXPECT_FALSE(o->Enabled()) << "realizations are added without reading them";
        EXPECT_TRUE(o->Remark().startsWith("Using MPSLib\r\n"));
        // The prefix typed in the wizard names the objects, such as MPS_0, whereas the files are
        // named after the training image.
        const QString file = folder + QString("/TI.grd3_sg_kv3d_%1.grd3").arg(i);
        TGrid r(file);
        // 30 x 30 nodes in two layers make 1800.
        ASSERT_EQ(r.NumNodes(), 1800);
        // Each hard value must come back unchanged at its own node. Index 62 becomes x = 62 % 30 =
        // 2 and y = 62 / 30 = 2; nodes marked 65535 are free and are skipped.
        for (int n = 0; n < 900; ++n)
            if (hard[std::size_t(n)] != 65535)
                ASSERT_EQ(r.GetValue(n % 30, n / 30, 0), hard[std::size_t(n)]) << "node " << n << " of " << i;
    }
    // The parameters are remembered for the next run.
    bool reopened = false;
    int realizations = 0;
    kvtest::OnNextModal<TfrmMPSWizardView>([&](TfrmMPSWizardView *w) {
        reopened = true;
        // Nothing is set in this second wizard, so the 3 expected below can come only from what
        // the first run stored.
        realizations = w->findChild<QSpinBox *>("seRealizations")->value();
        w->Wizard()->CancelButton()->click();
    });
    answer = TModalResult::mrCancel;
    ChooseSimulationKind("Multiple-point Statistics (MPS)");
    simulate->trigger();
    pump();
    EXPECT_TRUE(reopened);
    EXPECT_EQ(realizations, 3);
    // The first wizard ended through Finish, so this question stems from the Cancel in the second
    // one.
    EXPECT_TRUE(asked.contains("Would you like to abort the simulation ?"));
}

// Interrupts a run from inside: the Finish click does not return until the run has ended, so the
// Cancel has to come from an event handled meanwhile. The large grid and the 5000 realizations
// leave ample time for it to arrive.
TEST_F(MpsGui, CancelDuringTheRunStopsTheProgramAndAddsNothing)
{
    AddWordGrid("TI", 250, 250, MpsGuiStripes(250, 250));
    // 62500 is 250 * 250, one full layer. This grid lends its geometry; its values are not used as
    // conditioning data.
    AddWordGrid("Geometry", 250, 250, std::vector<std::uint16_t>(62500, 0));
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    // The abort question is answered with OK, otherwise the run would go on to its end.
    answer = TModalResult::mrOk;
    bool seen = false;
    qint64 ms = 0;
    QString memo;
    kvtest::OnNextModal<TfrmMPSWizardView>([&](TfrmMPSWizardView *w) {
        seen = true;
        ASSERT_TRUE(FillMpsPages(w, 5000, outDir, "Geometry"));
        // Cancel once the program reports its first realization.
        auto *finishMemo = w->findChild<QPlainTextEdit *>("mmFinish");
        // The memo changes many times, so the flag lets the Cancel be sent once. It is shared
        // because the connected lambda can outlive this handler, and a reference to a local would
        // then dangle.
        auto cancelled = std::make_shared<bool>(false);
        QObject::connect(finishMemo, &QPlainTextEdit::textChanged, w, [w, finishMemo, cancelled] {
            if (!*cancelled && finishMemo->toPlainText().contains("Realization 1 of")) {
                *cancelled = true;
                // The click is posted to the event loop instead of made directly, so it does not
                // run inside the memo's own change signal while the wizard is still writing to it.
                QTimer::singleShot(0, w, [w] { w->Wizard()->CancelButton()->click(); });
            }
        });
        QElapsedTimer t;
        t.start();
        // This blocks for the whole run, which is what makes the elapsed time and the memo read
        // below describe a finished run.
        w->Wizard()->FinishButton()->click();
        ms = t.elapsed();
        memo = w->findChild<QPlainTextEdit *>("mmFinish")->toPlainText();
    });
    ChooseSimulationKind("Multiple-point Statistics (MPS)");
    kvtest::MenuCommand(*main, "Simulation", "aManagerSimulate3DGrid")->trigger();
    pump();
    ASSERT_TRUE(seen);
    // The Cancel ended the program long before its 5000 realizations.
    EXPECT_FALSE(memo.contains("Realization 5000 of")) << ms << " ms: " << memo.toStdString();
    EXPECT_TRUE(asked.contains("Would you like to abort the simulation ?"));
    // A cancelled run ends in the same message as a failed one. The text is matched exactly as the
    // wizard writes it.
    EXPECT_TRUE(
        memo.contains("An error occurred during the simulation. Please readjusting the simulation parameters ..."))
        << memo.toStdString();
    // No object may appear even though at least one realization had already been reported.
    EXPECT_EQ(TekKalvoraManager::GetKvObject("MPS_0"), nullptr);
}

// Uses two wells of known layers and a small grid, so the expected probability of every node can
// be worked out by hand. Along the way it checks the refusals for a missing category and for a row
// that does not sum to 100.
TEST_F(MpsGui, BoreholeSoftDataGridsThroughTheSimulationMenu)
{
    TekKvObject *root = main->Kalvora()->KvRootObject();
    auto *wells = new TekKvWells(root);
    root->AddChild(wells);
    wells->SetSilentDisplayName("Wells");
    // The list is emptied first so that the two rock types below are the only entries the category
    // page can offer.
    wells->Symbols()->Clear();
    wells->Symbols()->AddNew(7, "KVCLAY", "clay", 0);
    wells->Symbols()->AddNew(8, "KVSAND", "sand", 0);
    // Both wells start at elevation 10. The one at 0 has clay over sand, the one at 30 has sand
    // throughout.
    for (double e : {0.0, 30.0}) {
        auto s = wells->CreateStack();
        s->SetEasting(e);
        s->SetNorthing(0);
        s->SetElevation(10);
        auto *top = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        // Top and Bottom are depths below the well's elevation: 0 to 5 means elevations 10 down to
        // 5, which is where clay is expected further down.
        top->Top = 0;
        top->Bottom = 5;
        top->SetCode(e == 0 ? "KVCLAY" : "KVSAND");
        auto *bottom = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        bottom->Top = 5;
        bottom->Bottom = 10;
        bottom->SetCode("KVSAND");
        // The stack is handed over here and s is empty afterwards, so its layers must be complete
        // before this line.
        wells->AddStack(std::move(s));
    }
    // The used symbols are worked out once the stacks are in place; earlier there would be no
    // layers to collect codes from.
    wells->UpdateSymbolsUsed();
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    QAction *command = kvtest::MenuCommand(*main, "Simulation", "aSim1Dto3D");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    EXPECT_EQ(command->text(), "Borehole 3D Grids");
    // The menu entry and the main action share a command but carry different captions, so both are
    // checked.
    EXPECT_EQ(main->Action(QStringLiteral("aSim1Dto3D"))->text(), "Conditional Grid from Borehole...");
    bool seen = false;
    kvtest::OnNextModal<TfrmOneDToThreeDWizardView>([&](TfrmOneDToThreeDWizardView *w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), "Sim Wizard: Borehole 3D Grids");
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        EXPECT_FALSE(wiz->GoNext()) << "no category yet";
        TFrameSelectCategory *frame = w->Categories();
        frame->NewCategory("1");
        // An entry is the symbol's number, code and description joined by colons, exactly as the
        // symbols were added above.
        frame->AddSelected({"7:KVCLAY:clay"});
        frame->NewCategory("2");
        frame->AddSelected({"8:KVSAND:sand"});
        ASSERT_TRUE(wiz->GoNext()); // destination grid
        TFrameGridSettings *g = w->GridSettings();
        g->seGSWidth->setValue(4);
        g->seGSHeight->setValue(1);
        g->seGSDepth->setValue(4);
        g->seCSX->setValue(10);
        g->seCSZ->setValue(2.5);
        // The nodes lie at elevations 0.5, 3, 5.5 and 8. Starting at 0.5 keeps them off the layer
        // boundary at 5, where the choice between clay and sand would be unclear.
        g->seWCZ->setValue(0.5);
        // The radius is far larger than the 30 between the wells, so every node finds one.
        w->findChild<QSpinBox *>("seSearchRadius")->setValue(100);
        ASSERT_TRUE(wiz->GoNext()); // data type
        w->findChild<QRadioButton *>("rbSoftData")->setChecked(true);
        ASSERT_TRUE(wiz->GoNext()); // probability table, 100 on the diagonal
        QTableWidget *t = w->ProbabilityTable();
        // Two categories give three rows because the entries begin at index 1; item (1, 1) is the
        // first one on the diagonal.
        ASSERT_EQ(t->rowCount(), 3);
        EXPECT_EQ(t->item(1, 1)->text(), "100");
        // With the other entry of the row at 0 the sum is 33.3, so the page must refuse it.
        t->item(1, 1)->setText("33.3");
        EXPECT_FALSE(wiz->GoNext()) << "a row must sum to 100";
        t->item(1, 1)->setText("80");
        // Row 1 now reads 80 and 20: where clay is found, the first grid gets 0.8 and the second
        // 0.2. Row 2 keeps 0 and 100, which gives 0 and 1 where sand is found.
        t->item(1, 2)->setText("20");
        ASSERT_TRUE(wiz->GoNext()); // destination
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("G");
        ASSERT_TRUE(wiz->GoNext());
        wiz->FinishButton()->click();
    });
    command->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(asked.contains("Please select at least one Group and one item for each group."));
    EXPECT_TRUE(asked.contains("Please make sure that each grid cell value is a valid number between 0 and 100 and "
                               "the sum probability of a row is equal to 100"));
    // Node x = 0 and 1 take the well at 0 (clay above 5 m elevation), 2 and 3 the well at 30.
    const double clayWhereClay = 0.8, sandWhereClay = 0.2;
    // One file is written per category, numbered from zero, so G_0 belongs to category 1 and G_1
    // to category 2.
    TGrid p0(outDir + "/G_0_from_Wells.grd3"), p1(outDir + "/G_1_from_Wells.grd3");
    ASSERT_EQ(p0.NumNodes(), 16);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            // z = 1 gives 3, in the sand, and z = 2 gives 5.5, in the clay of the first well. At x
            // = 0 the values are then 0.8 and 0.2, at x = 3 they are 0 and 1.
            const double elevation = 0.5 + 2.5 * z;
            const bool clay = x < 2 && elevation > 5;
            EXPECT_DOUBLE_EQ(p0.GetValue(x, 0, z), clay ? clayWhereClay : 0.0) << x << "," << z;
            EXPECT_DOUBLE_EQ(p1.GetValue(x, 0, z), clay ? sandWhereClay : 1.0) << x << "," << z;
        }
    EXPECT_NE(TekKalvoraManager::GetKvObject("G_0_from_Wells"), nullptr);
    EXPECT_NE(TekKalvoraManager::GetKvObject("G_1_from_Wells"), nullptr);
}

// "3D Grid Merging..." stands in the Toolbox menu too, and opens the merge wizard there.
TEST_F(MpsGui, GridMergingIsInTheToolboxMenuToo)
{
    QAction *command = kvtest::MenuCommand(*main, "Toolbox", "aSimGridMerging");
    ASSERT_NE(command, nullptr);
    // The Toolbox menu holds the main action itself, hence the comparison of pointers; the
    // Simulation menu has an item with a caption of its own.
    EXPECT_EQ(command, main->Action(QStringLiteral("aSimGridMerging")));
    // The Simulation menu's item runs the same command under its own caption.
    QAction *item = kvtest::MenuCommand(*main, "Simulation", "aSimGridMerging");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Merge 3D Grids");
    // No grid was added in this test, so the command has to be available in a new project as well.
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    EXPECT_EQ(command->text(), "3D Grid Merging...");
    bool seen = false;
    kvtest::OnNextModal<TfrmGRIDMERGINGWizardView>([&](TfrmGRIDMERGINGWizardView *w) {
        seen = true;
        // Closing the wizard at once is enough, as the test is about reaching it, and the command
        // does not return while it is open.
        w->reject();
    });
    command->trigger();
    EXPECT_TRUE(seen);
}

// Merges two grids of different spacing, so the result shows both the geometry proposed for the
// output and how values of the coarser grid are picked. The selection page is first driven through
// its two refusals.
TEST_F(MpsGui, GridMergingNormalizesThroughTheSimulationMenu)
{
    AddDoubleGrid("A", 0, 11, 10, 1); // 0 .. 100 by 10
    AddDoubleGrid("B", 0, 6, 20, 3);  // 0 .. 100 by 20
    AddWordGrid("Categories", 5, 5, std::vector<std::uint16_t>(25, 1));
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    QAction *command = kvtest::MenuCommand(*main, "Simulation", "aSimGridMerging");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    EXPECT_EQ(command->text(), "Merge 3D Grids");
    bool seen = false;
    int nodesX = 0;
    double spacingX = 0;
    kvtest::OnNextModal<TfrmGRIDMERGINGWizardView>([&](TfrmGRIDMERGINGWizardView *w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), "Sim Wizard: Grid Merge Wizard");
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        TFrameSelectOrderedList *frame = w->SelectFrame();
        // Selects the item of the given name and deselects all others, so a selection left from
        // the previous step cannot move along with it. A name that is not in the list selects
        // nothing.
        const auto choose = [](QListWidget *AList, const QString &AName) {
            for (int i = 0; i < AList->count(); ++i)
                AList->item(i)->setSelected(AList->item(i)->text() == AName);
        };
        choose(frame->lbInput, "A");
        frame->bAdd->click();
        EXPECT_FALSE(wiz->GoNext()) << "one grid is not enough";
        choose(frame->lbInput, "Categories");
        frame->bAdd->click();
        EXPECT_FALSE(wiz->GoNext()) << "discrete and continuous grids do not mix";
        // Taking Categories out again leaves A chosen, and B then makes a valid pair of continuous
        // grids.
        choose(frame->lbOutput, "Categories");
        frame->bRemove->click();
        choose(frame->lbInput, "B");
        frame->bAdd->click();
        ASSERT_TRUE(wiz->GoNext()); // boundaries
        ASSERT_TRUE(wiz->GoNext()); // output grid
        // The proposed output has A's 11 nodes at a spacing of 10, not B's 6 nodes at 20. The
        // values are read before any of these fields is touched.
        nodesX = w->GridSettings()->seGSWidth->value();
        spacingX = w->GridSettings()->seCSX->value();
        ASSERT_TRUE(wiz->GoNext()); // rules
        w->findChild<QRadioButton *>("rbNormalize")->setChecked(true);
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("N");
        ASSERT_TRUE(wiz->GoNext());
        // The finish page: Back, Finish and Cancel only.
        for (QPushButton *b : {wiz->ToStartButton(), wiz->ToLastButton(), wiz->HelpButton(), wiz->NextButton()})
            EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
        for (QPushButton *b : {wiz->BackButton(), wiz->FinishButton(), wiz->CancelButton()})
            EXPECT_FALSE(b->isHidden()) << b->text().toStdString();
        wiz->FinishButton()->click();
    });
    command->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(asked.contains("Please select at least two grids and they should have the same grid type."));
    EXPECT_EQ(nodesX, 11);
    EXPECT_DOUBLE_EQ(spacingX, 10);
    // The object name is the prefix, the name of the source grid and a suffix, with one result for
    // each input.
    ASSERT_NE(TekKalvoraManager::GetKvObject("NA_normalized"), nullptr);
    ASSERT_NE(TekKalvoraManager::GetKvObject("NB_normalized"), nullptr);
    TGrid a(outDir + "/NA_normalized.grd3"), b(outDir + "/NB_normalized.grd3");
    ASSERT_EQ(a.NumNodesX(), 11);
    for (int x = 0; x < 11; ++x) {
        // The integer division picks B's node. At x = 3, position 30, A holds 4 and B's node 1 at
        // position 20 holds 4, so both results are 0.5; at x = 10 they are 11 / 19 and 8 / 19. The
        // two always sum to 1.
        const double va = 1 + x, vb = 3 + x / 2; // B's node at or below the position
        EXPECT_NEAR(a.GetValue(x, 0, 0), va / (va + vb), 1e-12) << x;
        EXPECT_NEAR(b.GetValue(x, 0, 0), vb / (va + vb), 1e-12) << x;
    }
}

// The grids selection page of "3D Grid Merging..." is the ordered list frame:
// "Save..." writes the chosen grids in their order, "Clear" gives them back,
// "Import..." chooses the lines of a file again (after the chosen ones, in the
// order of the available list) and names the lines it did not find; the
// merge takes the grids in the chosen order.
TEST_F(MpsGui, GridMergingChoosesItsGridsInTheOrderedListWithSaveClearAndImport)
{
    AddDoubleGrid("A", 0, 11, 10, 1);
    AddDoubleGrid("B", 0, 6, 20, 3);
    AddDoubleGrid("C", 0, 6, 20, 5);
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    QAction *command = kvtest::MenuCommand(*main, "Simulation", "aSimGridMerging");
    ASSERT_TRUE(command && command->isEnabled());
    const QString saved = tmp.filePath("chosen.txt");
    const QString typed = tmp.filePath("typed.txt");
    // The file mixes a padded name, a name without a grid and an order that differs from the
    // available list, so one import covers trimming, reporting and ordering.
    ASSERT_TRUE(kvtest::writeFile(typed, "  C  \r\nGone\r\nA\r\n"));
    answer = TModalResult::mrOk;
    QStringList available, afterSave, afterClear, afterImport, boundaryGrids;
    QByteArray file;
    kvtest::OnNextModal<TfrmGRIDMERGINGWizardView>([&](TfrmGRIDMERGINGWizardView *w) {
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        TFrameSelectOrderedList *frame = w->SelectFrame();
        EXPECT_EQ(wiz->Title(wiz->ActivePage()), "Grids selection");
        EXPECT_EQ(frame->bImport->text(), "Import...");
        EXPECT_EQ(frame->bSave->text(), "Save...");
        EXPECT_EQ(frame->bClear->text(), "Clear");
        EXPECT_FALSE(frame->bUp->isHidden()) << "the order of the grids matters";
        for (int i = 0; i < frame->lbInput->count(); ++i)
            available << frame->lbInput->item(i)->text();
        // C is put before A on purpose: the saved file must follow the chosen order and not the
        // alphabet.
        frame->AddSelected({"C", "A"});
        // Prepares the answer for the next file dialog, so it has to be called before each click
        // that opens one. The path is captured by value because the handler runs after this call
        // has returned.
        const auto fileDialog = [](const QString &AFile) {
            kvtest::OnNextModal<QFileDialog>([AFile](QFileDialog *d) {
                d->setDirectory(QFileInfo(AFile).absolutePath());
                d->selectFile(QFileInfo(AFile).fileName());
                // The name is typed in as well as selected, since chosen.txt does not exist yet
                // when it is to be saved.
                if (auto *edit = d->findChild<QLineEdit *>("fileNameEdit"))
                    edit->setText(QFileInfo(AFile).fileName());
                // QFileDialog declares accept() as protected, while it is public in QDialog. The
                // call is virtual, so the file dialog's own version still runs.
                static_cast<QDialog *>(d)->accept();
            });
        };
        fileDialog(saved);
        frame->bSave->click();
        afterSave = frame->OutputItems();
        // The file is read while the wizard is open, before Clear and Import change the selection.
        file = kvtest::readFile(saved);
        frame->bClear->click();
        afterClear = frame->OutputItems();
        EXPECT_FALSE(wiz->GoNext()) << "no grid chosen";
        fileDialog(typed);
        frame->bImport->click();
        afterImport = frame->OutputItems();
        // B is added after the import, so the next page must list A, C, B: the order of choosing,
        // not that of the available list.
        frame->AddSelected({"B"});
        ASSERT_TRUE(wiz->GoNext());
        auto *grids = w->findChild<QListWidget *>("lbGrids");
        for (int i = 0; i < grids->count(); ++i)
            boundaryGrids << grids->item(i)->text();
        wiz->CancelButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_EQ(available, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(afterSave, (QStringList{"C", "A"}));
    // Every line ends with CR LF, the last one included.
    EXPECT_EQ(file, QByteArray("C\r\nA\r\n"));
    EXPECT_TRUE(asked.contains("File saved : " + saved)) << asked.join('|').toStdString();
    EXPECT_TRUE(afterClear.isEmpty());
    EXPECT_EQ(afterImport, (QStringList{"A", "C"}));
    EXPECT_TRUE(asked.contains("The following items were not found!\nGone")) << asked.join('|').toStdString();
    EXPECT_EQ(boundaryGrids, (QStringList{"A", "C", "B"}));
}

// The mask of the MPS run: a region found by its name (without regard to
// case) limits the simulated nodes; as the outside region it leaves them out;
// a name that matches no object imposes nothing.
TEST_F(MpsGui, MaskFollowsTheRegionNamedForTheRun)
{
    TekKvObject *root = main->Kalvora()->KvRootObject();
    auto *region = new TekKvFenceRegion(root);
    root->AddChild(region);
    region->SetDisplayName(QStringLiteral("Pit"));
    TqmCoords corners;
    // The corners lie halfway between nodes, so no node falls on an edge: 3, 4, 5 and 6 are inside
    // in both directions, 2 and 7 are outside.
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{2.5, 2.5}, {6.5, 2.5}, {6.5, 6.5}, {2.5, 6.5}})
        corners.AddNew(x, y, 0);
    region->SetNodes(corners);
    TMPSModel model(tmp.path());
    TMPSParameters p;
    p.SimGridSizeX = 10;
    p.SimGridSizeY = 10;
    p.SimGridSizeZ = 2;
    p.SurfaceTop = p.SurfaceBottom = "(none)";
    // One pair of region names with the mask value expected at nodes within Pit and at nodes
    // beyond it.
    struct TMpsMaskCase
    {
        QString Inside, Outside;
        int InsideValue, OutsideValue;
    };
    for (const TMpsMaskCase &c : std::vector<TMpsMaskCase>{
             {"pit", "(none)", 1, 0}, {"(none)", "PIT", 0, 1}, {"(none)", "(none)", 1, 1}, {"Pond", "", 1, 1}}) {
        // The first case keeps the 16 nodes of the square in each layer and the second keeps the
        // other 84. With no region, or with a name that is not found, the mask is 1 everywhere.
        p.RegionInside = c.Inside;
        p.RegionOutside = c.Outside;
        TGrid mask(model.BuildMaskGrid(p));
        // Both layers are checked, as the region is an outline in x and y and must act alike at
        // every z.
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    const bool inside = x >= 3 && x <= 6 && y >= 3 && y <= 6;
                    ASSERT_EQ(mask.GetValue(x, y, z), inside ? c.InsideValue : c.OutsideValue)
                        << c.Inside.toStdString() << "/" << c.Outside.toStdString() << " at " << x << "," << y;
                }
    }
}

// Hard and soft data are offered only for grids of the simulation geometry,
// within 1e-5 of its minimum and spacing.
TEST_F(MpsGui, ConditioningGridsMatchTheSimulationGeometryWithinTolerance)
{
    struct TMpsMatchCase
    {
        const char *Name;
        double MinX;
        int Nx;
        bool Offered;
    };
    // Near sits exactly on the tolerance and still counts, while twice that distance does not.
    // Wider has the right origin and spacing but one node too many, so the node count has to match
    // exactly.
    const std::vector<TMpsMatchCase> cases = {
        {"Same", 0, 30, true}, {"Near", 1e-5, 30, true}, {"Off", 2e-5, 30, false}, {"Wider", 0, 31, false}};
    std::vector<TekKvGrid3D *> grids;
    for (const TMpsMatchCase &c : cases) {
        TGrid g(TGridValueType::gvtWord);
        // The maximum moves along with the minimum, so the spacing stays 1 and the origin alone
        // differs.
        g.InitGrid(c.MinX, 0, 0, c.MinX + c.Nx - 1, 29, 1, c.Nx, 30, 2, true, TGridValueType::gvtWord);
        // The match depends on geometry alone, so the nodes need no values.
        g.FillBlanks();
        const QString file = tmp.path() + "/" + c.Name + ".grd3";
        g.SaveGRD3Binary(file, false);
        QString error;
        grids.push_back(CreateGrid3DFromGridFile(file, c.Name, nullptr, &error));
        ASSERT_NE(grids.back(), nullptr) << error.toStdString();
    }
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    bool seen = false;
    std::vector<bool> matches;
    kvtest::OnNextModal<TfrmMPSWizardView>([&](TfrmMPSWizardView *w) {
        seen = true;
        w->findChild<QComboBox *>("cbGrid")->setCurrentText("Same");
        w->findChild<QPushButton *>("bCopy")->click();
        // The wizard's own test is asked for each grid directly, in the order of the cases, so
        // that the results can be compared by index.
        for (TekKvGrid3D *g : grids)
            matches.push_back(w->MatchesSimulationGrid(g));
        w->Wizard()->CancelButton()->click();
    });
    answer = TModalResult::mrCancel;
    ChooseSimulationKind("Multiple-point Statistics (MPS)");
    kvtest::MenuCommand(*main, "Simulation", "aManagerSimulate3DGrid")->trigger();
    pump();
    ASSERT_TRUE(seen);
    ASSERT_EQ(matches.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(matches[i], cases[i].Offered) << cases[i].Name;
}

// A region chosen for one grid and copied to all limits every grid: merged
// nodes outside it stay blank.
TEST_F(MpsGui, GridMergingBoundariesCopiedToAllGrids)
{
    AddDoubleGrid("A", 0, 11, 10, 1);
    AddDoubleGrid("B", 0, 6, 20, 3);
    TekKvObject *root = main->Kalvora()->KvRootObject();
    auto *region = new TekKvFenceRegion(root);
    root->AddChild(region);
    region->SetDisplayName(QStringLiteral("West"));
    TqmCoords corners;
    // The outline reaches from -5 to 45 in x, so output nodes at 0 to 40 are inside and those from
    // 50 on are outside.
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{-5, -5}, {45, -5}, {45, 25}, {-5, 25}})
        corners.AddNew(x, y, 0);
    region->SetNodes(corners);
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    bool seen = false;
    TGridMergeParameters params;
    kvtest::OnNextModal<TfrmGRIDMERGINGWizardView>([&](TfrmGRIDMERGINGWizardView *w) {
        seen = true;
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        // A precedes B in the list, which makes A the first grid and so the one with priority in
        // the merge.
        w->SelectFrame()->lbInput->selectAll();
        w->SelectFrame()->bAdd->click();
        ASSERT_TRUE(wiz->GoNext()); // boundaries
        // The boundary controls belong to the grid that is current in the list. A row has to be
        // chosen first, or the region would not be tied to a particular grid.
        w->findChild<QListWidget *>("lbGrids")->setCurrentRow(0);
        w->findChild<QComboBox *>("cbInside")->setCurrentText("West");
        w->findChild<QPushButton *>("bCopySettings")->click();
        // Moving to the second row reloads the controls, so the text shows what is stored for B
        // and not what was last typed for A.
        w->findChild<QListWidget *>("lbGrids")->setCurrentRow(1);
        EXPECT_EQ(w->findChild<QComboBox *>("cbInside")->currentText(), "West") << "the second grid shows the copy";
        ASSERT_TRUE(wiz->GoNext());
        ASSERT_TRUE(wiz->GoNext());
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("M");
        ASSERT_TRUE(wiz->GoNext());
        // The parameters are copied out before Finish, since the wizard object is not available
        // once the dialog is over.
        params = w->Parameters();
        wiz->FinishButton()->click();
    });
    kvtest::MenuCommand(*main, "Simulation", "aSimGridMerging")->trigger();
    pump();
    ASSERT_TRUE(seen);
    // There is one entry per chosen grid, in the order of the grids, and both must point at the
    // same region object.
    ASSERT_EQ(params.RegionsInside.size(), 2u);
    EXPECT_EQ(params.RegionsInside[0], region);
    EXPECT_EQ(params.RegionsInside[1], region);
    ASSERT_NE(TekKalvoraManager::GetKvObject("M_Merged"), nullptr);
    TGrid merged(outDir + "/M_Merged.grd3");
    ASSERT_EQ(merged.NumNodesX(), 11);
    for (int x = 0; x < 11; ++x) {
        // Nodes 0 to 4 take A's values 1 to 5. At x = 0 B would give 3, so a result of 1 shows
        // that the first grid wins.
        if (x * 10 < 45)
            EXPECT_EQ(merged.GetValue(x, 0, 0), 1 + x) << "priority: the first grid, " << x;
        else
            EXPECT_TRUE(merged.NodeIsBlank(x, 0, 0)) << "outside the region, " << x;
    }
}

// Hard data from boreholes: the Finish page says Yes or No for each kind, and
// the grid's categories each show in a colour of their own (none white).
TEST_F(MpsGui, BoreholeHardDataGridShowsEachCategoryInItsOwnColour)
{
    TekKvObject *root = main->Kalvora()->KvRootObject();
    auto *wells = new TekKvWells(root);
    root->AddChild(wells);
    wells->SetSilentDisplayName("Wells");
    wells->Symbols()->Clear();
    // Two rock symbols of one colour, as symbol lists often have.
    wells->Symbols()->AddNew(7, "KVCLAY", "clay", clBlack);
    // The blank in the description is deliberate: it forces the quoted form in the summary checked
    // below.
    wells->Symbols()->AddNew(8, "KVSAND", "fine sand", clBlack);
    for (double e : {0.0, 30.0}) {
        auto s = wells->CreateStack();
        s->SetEasting(e);
        s->SetNorthing(0);
        s->SetElevation(10);
        auto *layer = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        layer->Top = 0;
        // A single layer fills the whole well, so each node's category depends just on which well
        // is nearer.
        layer->Bottom = 10;
        layer->SetCode(e == 0 ? "KVCLAY" : "KVSAND");
        wells->AddStack(std::move(s));
    }
    wells->UpdateSymbolsUsed();
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    QAction *command = kvtest::MenuCommand(*main, "Simulation", "aSim1Dto3D");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    QString summary;
    kvtest::OnNextModal<TfrmOneDToThreeDWizardView>([&](TfrmOneDToThreeDWizardView *w) {
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        TFrameSelectCategory *frame = w->Categories();
        frame->NewCategory("1");
        frame->AddSelected({"7:KVCLAY:clay"});
        frame->NewCategory("2");
        frame->AddSelected({"8:KVSAND:fine sand"});
        ASSERT_TRUE(wiz->GoNext());
        TFrameGridSettings *g = w->GridSettings();
        g->seGSWidth->setValue(4);
        g->seGSHeight->setValue(1);
        g->seGSDepth->setValue(2);
        g->seCSX->setValue(10);
        g->seCSZ->setValue(2.5);
        // The two layers of nodes lie at elevations 2.5 and 5, both within the wells' range of 0
        // to 10.
        g->seWCZ->setValue(2.5);
        w->findChild<QSpinBox *>("seSearchRadius")->setValue(100);
        ASSERT_TRUE(wiz->GoNext()); // data type: hard data
        EXPECT_TRUE(w->findChild<QRadioButton *>("rbHardData")->isChecked());
        // With hard data the route is shorter: this step must lead straight to the destination
        // page, whose fields are filled next.
        ASSERT_TRUE(wiz->GoNext()); // destination (the probability page is off)
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("H");
        ASSERT_TRUE(wiz->GoNext());
        summary = w->findChild<QPlainTextEdit *>("mmFinish")->toPlainText();
        wiz->FinishButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_TRUE(summary.contains("Creating hard data: Yes\nCreating soft data: No")) << summary.toStdString();
    EXPECT_FALSE(summary.contains("-1")) << summary.toStdString();
    // Each category's entries in delimited form: one with a blank is quoted.
    EXPECT_TRUE(summary.contains("(Value:Group1,Group2,...,GroupN): \n7:KVCLAY:clay\n\"8:KVSAND:fine sand\"\n"))
        << summary.toStdString();
    const TGrid h(outDir + "/H_from_Wells.grd3");
    ASSERT_EQ(h.NumNodes(), 8);
    // Hard data holds the category itself and not a probability: node 0 stands at the clay well
    // and gets 1, node 3 at x = 30 stands at the sand well and gets 2.
    EXPECT_EQ(h.GetValue(0, 0, 0), 1);
    EXPECT_EQ(h.GetValue(3, 0, 0), 2);
    auto *grid = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject("H_from_Wells"));
    ASSERT_NE(grid, nullptr);
    // The grid carries its own symbols, looked up by category value, 1 and 2, and not by the rock
    // numbers 7 and 8.
    const TqmSymbols *s = grid->Symbols();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetSymbol(1), nullptr);
    ASSERT_NE(s->GetSymbol(2), nullptr);
    EXPECT_NE(s->GetColor(1), clWhite);
    EXPECT_NE(s->GetColor(2), clWhite);
    // Both rock symbols are black, so copying their colours would make the categories look alike.
    // The first keeps black and the second must be given another colour.
    EXPECT_NE(s->GetColor(1), s->GetColor(2));
    EXPECT_EQ(s->GetColor(1), clBlack) << "the colour of the group's rock symbol";
}
