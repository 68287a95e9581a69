// The FEFLOW layer elevation export and the 3D grid histogram, each started
// from its command in the main window's menus and driven through its wizard:
// the elevation file FEFLOW reads, and histograms equal to numpy's on the
// same bins and voxels.
#include "AppFixture.h"
#include "kvModalSteps.h"

#include "kvMenuCommand.h"
#include "TestUtils.h"
#include "ekFrameSelectOrderedList.h"
#include "ekKalvoraTheme.h"
#include "ekThemeFacade.h"
#include "ekThemesClusterModel.h"
#include "ekThemesAquiferModel.h"
#include "ekThemesAquiferWizardView.h"
#include "ekThemesClusterView.h"
#include "ekThemesWizardFrames.h"
#include "ekThemesFeflowWizardView.h"
#include "ekThemesHistoWizardView.h"
#include "ekThemeNeeds.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvFenceRegion.h"
#include "kvFreeformLayer.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvODVModels.h"
#include "kvProgramManagers.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmCustomChart.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <set>

namespace {

using AnalysisManagers = kvtest::TProgramManagers;

// Answers the file dialogs with the next of the given names ("" cancels).
struct AnalysisFileAnswers
{
    // Installs itself as the file name handler and remembers the previous one, which the
    // destructor puts back. The handler captures this object, hence the deleted copies. Objects
    // may be nested, as in the FEFLOW test: the inner one answers until its scope ends, then the
    // outer one is in place again.
    explicit AnalysisFileAnswers(QStringList ANames) : Names(std::move(ANames))
    {
        Old = SetFileNameUi([this](TFileNameQuestion &q) {
            // The title is noted before the answer is chosen, so a dialog that was not expected
            // shows up in Titles even when no name is left for it.
            Titles << q.Title;
            // With no name left the question counts as cancelled; takeFirst() must not be called
            // on an empty list.
            if (Names.isEmpty())
                return false;
            q.FileName = Names.takeFirst();
            return !q.FileName.isEmpty();
        });
    }
    ~AnalysisFileAnswers() { SetFileNameUi(Old); }
    AnalysisFileAnswers(const AnalysisFileAnswers &) = delete;
    AnalysisFileAnswers &operator=(const AnalysisFileAnswers &) = delete;
    QStringList Names;
    QStringList Titles;
    TFileNameHandler Old;
};

// The predicate restricts the search to surfaces, so an object of another type with the same name
// is not taken for one. When nothing is found, the cast passes the null pointer on.
TekKvSurface *ThemeSurfaceOrNull(const QString &AName)
{
    return dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
}

// Lines of a file with CR LF endings, blank ones left out; a file that cannot be opened gives an
// empty list. The file is read in binary, so a text with bare line feeds comes back as one single
// element, which the cluster test uses when it splits the first element again.
QStringList AnalysisLines(const QString &AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// Base of the theme tests: a started main form with a new, empty project. The tests put objects
// into the scene, refresh the manager's tree, and trigger a menu command whose modal wizard is
// driven by a callback registered beforehand. The list asked, the reply answer and the folder tmp
// come from the base fixture.
class AnalysisThemes : public AppFixture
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
        // The form goes before the base fixture clears up, since it was created after the base had
        // been set up.
        main.reset();
        AppFixture::TearDown();
    }
    // A horizontal surface of 11 x 11 nodes at height AZ, with y from 0 to 100. It takes the way
    // of a user's file: the grid is saved in Surfer format and then imported. The name also names
    // the file, so two surfaces of one test need different names. A failed import is reported
    // here, but the function still returns null, so callers that use the pointer have to check it.
    TekKvSurface *AddFlatSurface(const QString &AName, TekKvObject *AParent, double AMinX, double AMaxX, double AZ)
    {
        TGrid g(TGridValueType::gvtDouble);
        // The number of nodes is fixed and the spacing follows from the range: x from 0 to 100
        // gives nodes 10 apart, from 0 to 50 nodes 5 apart.
        g.InitGrid(AMinX, 0, AMaxX, 100, 11, 11);
        g.Fill(AZ);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        g.SaveSurferBinary7(file);
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(file, AName, AParent, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }
    std::unique_ptr<TfMain> main;
};

// Traces one node file through the wizard into the export. The three nodes of slice 1 are repeated
// for each chosen surface, with the height of that surface as Z: Top gives three rows, Bottom two,
// because the node at x 80.125 lies outside it. The node of slice 2 in the input is left out.
TEST_F(AnalysisThemes, FeflowExportWritesEachSurfaceAsASliceOfPlainNumbers)
{
    const AnalysisManagers managers;
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    auto *group = CreateKvObjectByClassName(QStringLiteral("TekKvObject"), root);
    root->AddChild(group);
    group->SetDisplayName(QStringLiteral("Layer model"));
    // Top covers every point; Bottom stops at x 50, so the third point has no line in slice 2.
    TekKvSurface *top = AddFlatSurface(QStringLiteral("Top"), group, 0, 100, 12.25);
    TekKvSurface *bottom = AddFlatSurface(QStringLiteral("Bottom"), group, 0, 50, -3.5);
    ASSERT_TRUE(top && bottom);
    main->KalvoraManager()->RefreshTree();

    // The node file of slice 1 with blanks, tabs and a comment after ","; slice 2 follows.
    const QString nodes = tmp.filePath(QStringLiteral("mesh nodes.dat"));
    ASSERT_TRUE(kvtest::writeFile(nodes, "NODE X Y Z ELEM SLICE\r\n"
                                         "1 10.5 20.25 0 7 1\r\n"
                                         "2\t30\t40\t0\t7\t1, a comment\r\n"
                                         "3   80.125   60   0   7   1\r\n"
                                         "4 10 10 0 7 2\r\n"));
    const QString out = tmp.filePath(QStringLiteral("elevations.dat"));
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Hydro"), QStringLiteral("aFileExportFeflow"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    // The names are handed out in the order of the clicks in the wizard: the node file first, the
    // output file second. The titles checked below confirm that order.
    AnalysisFileAnswers files({nodes, out});
    QStringList offered;
    QString refusedMesh;
    QString refusedLayers;
    // The callback has to be registered before the command is triggered, because the trigger
    // returns only after the wizard has closed. That is also why it can capture local variables by
    // reference.
    kvtest::OnNextModal<TfrmFeflowWizard>([&](TfrmFeflowWizard *w) {
        // An ASSERT inside this callback leaves only the callback, not the test, so the test body
        // goes on with its own checks afterwards.
        ASSERT_TRUE(w->Wizard->GoNext());
        // No file yet: the page stays.
        EXPECT_FALSE(w->Wizard->GoNext());
        // value() gives an empty text when nothing has been asked, so a missing message turns into
        // a failed comparison and not into a bad index.
        refusedMesh = asked.value(asked.size() - 1);
        w->bCoordinateFile->click();
        ASSERT_TRUE(w->Wizard->GoNext());
        EXPECT_EQ(w->cbSurfaceGroup->currentText(), QStringLiteral("Layer model"));
        for (int i = 0; i < w->frmTFrameSelectOrderedList1->lbInput->count(); ++i)
            offered << w->frmTFrameSelectOrderedList1->lbInput->item(i)->text();
        EXPECT_FALSE(w->Wizard->GoNext());
        refusedLayers = asked.value(asked.size() - 1);
        // The order of selection decides the slices of the output: Top becomes slice 1, Bottom
        // slice 2.
        w->frmTFrameSelectOrderedList1->AddSelected({QStringLiteral("Top"), QStringLiteral("Bottom")});
        ASSERT_TRUE(w->Wizard->GoNext());
        w->bOutputFile->click();
        w->Wizard->FinishButton()->click();
    });
    // This is the reply to message boxes during the run, here the note about more than one slice.
    // It must be set before the trigger, which does not return until the wizard is done.
    answer = TModalResult::mrOk;
    command->trigger();
    pump();
    EXPECT_EQ(refusedMesh, QStringLiteral("Please select a FEFLOW mesh file with coordinates."));
    EXPECT_EQ(refusedLayers, QStringLiteral("Please select at least one surface."));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Top"), QStringLiteral("Bottom")}));
    EXPECT_EQ(files.Titles, (QStringList{QStringLiteral("Select FEFLOW Mesh File"),
                                         QStringLiteral("Select FEFLOW Mesh Output File")}));
    EXPECT_EQ(asked.value(asked.size() - 1),
              QStringLiteral("More than one slice found in inputfile. Only the first slice with number: 1 was read."));
    // Plain fixed numbers: no thousands separator inside a blank-separated file.
    const QStringList expected = {
        QStringLiteral("Id X Y Z Node Slice EINIT EINIT_U"),
        QStringLiteral("1 10.5000000000 20.2500000000 12.2500000000 1 1 0.000000 m"),
        QStringLiteral("2 30.0000000000 40.0000000000 12.2500000000 2 1 0.000000 m"),
        QStringLiteral("3 80.1250000000 60.0000000000 12.2500000000 3 1 0.000000 m"),
        QStringLiteral("4 10.5000000000 20.2500000000 -3.5000000000 4 2 0.000000 m"),
        QStringLiteral("5 30.0000000000 40.0000000000 -3.5000000000 5 2 0.000000 m"),
    };
    // Id and Node run on over the slices: the first node of slice 2 has number 4, with the same X
    // and Y as number 1 and the height -3.5 in place of 12.25.
    EXPECT_EQ(AnalysisLines(out), expected);

    // A node file whose X is not a number: the message, and the earlier output stays as it was.
    const QString bad = tmp.filePath(QStringLiteral("bad.dat"));
    ASSERT_TRUE(kvtest::writeFile(bad, "NODE X Y Z ELEM SLICE\r\n1 x10 20 0 7 1\r\n"));
    // Takes over from the first answers object, whose two names are used up, until the end of the
    // test.
    AnalysisFileAnswers again({bad, out});
    kvtest::OnNextModal<TfrmFeflowWizard>([&](TfrmFeflowWizard *w) {
        w->Wizard->GoNext();
        w->bCoordinateFile->click();
        w->Wizard->GoNext();
        w->frmTFrameSelectOrderedList1->AddSelected({QStringLiteral("Top")});
        w->Wizard->GoNext();
        w->bOutputFile->click();
        w->Wizard->FinishButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_EQ(asked.value(asked.size() - 1),
              QStringLiteral("Something went wrong reading the file: ") + bad
                  + QStringLiteral(". Make sure X, Y and Slice are in columns 2, 3 and 6."));
    // The second run was given the same output file. Equal content shows that the bad input was
    // noticed before the output was emptied or rewritten.
    EXPECT_EQ(AnalysisLines(out), expected);
}

// With two surface groups the FEFLOW wizard starts on the project's last one,
// on its welcome page as on its layer model page, and Next keeps it: the
// export takes that group's surfaces. A group the user picks on the welcome
// page is the one the layer model page offers.
TEST_F(AnalysisThemes, FeflowWizardStartsOnTheLastSurfaceGroupAndNextKeepsIt)
{
    const AnalysisManagers managers;
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    // The groups "Model B | Model A" as the wizard lists them (a child added later comes first).
    for (const auto &[name, z] :
         {std::pair{QStringLiteral("Model A"), 7.5}, std::pair{QStringLiteral("Model B"), -20.0}}) {
        // Each group gets one surface at its own height, so the Z in the export tells which group
        // was used: 7.5 for Model A, -20 for Model B.
        auto *group = CreateKvObjectByClassName(QStringLiteral("TekKvObject"), root);
        root->AddChild(group);
        group->SetDisplayName(name);
        ASSERT_NE(AddFlatSurface(name + QStringLiteral(" top"), group, 0, 100, z), nullptr);
    }
    main->KalvoraManager()->RefreshTree();
    const QString nodes = tmp.filePath(QStringLiteral("slice.dat"));
    ASSERT_TRUE(kvtest::writeFile(nodes, "NODE X Y Z ELEM SLICE\r\n1 10 20 0 7 1\r\n"));
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Hydro"), QStringLiteral("aFileExportFeflow"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");

    // One row per way through the wizard. Group is both the group expected on the layer model page
    // and part of the output's name, so the second run does not meet the file of the first.
    struct Case
    {
        const char *Why;
        QString Pick; // chosen on the welcome page; empty: as offered
        QString Group;
        QString Elevation;
    };
    const Case cases[] = {
        {"as the wizard starts", QString(), QStringLiteral("Model A"), QStringLiteral("7.5000000000")},
        {"another group picked", QStringLiteral("Model B"), QStringLiteral("Model B"),
         QStringLiteral("-20.0000000000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Why);
        const QString out = tmp.filePath(QStringLiteral("export %1.dat").arg(c.Group));
        AnalysisFileAnswers files({nodes, out});
        QString welcomeChoice, startGroup, layerGroup;
        QStringList groups, offered;
        kvtest::OnNextModal<TfrmFeflowWizard>([&](TfrmFeflowWizard *w) {
            // The panel is looked up by its type among the children of the wizard; its combo box
            // is the choice on the welcome page.
            auto *need = w->findChild<TThemeNeedPanel *>();
            ASSERT_NE(need, nullptr);
            welcomeChoice = need->cbThemeInput->currentText();
            // Read before any page is turned: the combo box of the later page must already agree
            // with the welcome page at the start.
            startGroup = w->cbSurfaceGroup->currentText();
            for (int i = 0; i < w->cbSurfaceGroup->count(); ++i)
                groups << w->cbSurfaceGroup->itemText(i);
            if (!c.Pick.isEmpty())
                need->cbThemeInput->setCurrentIndex(need->cbThemeInput->findText(c.Pick));
            ASSERT_TRUE(w->Wizard->GoNext());
            w->bCoordinateFile->click();
            ASSERT_TRUE(w->Wizard->GoNext());
            layerGroup = w->cbSurfaceGroup->currentText();
            for (int i = 0; i < w->frmTFrameSelectOrderedList1->lbInput->count(); ++i)
                offered << w->frmTFrameSelectOrderedList1->lbInput->item(i)->text();
            // The surfaces offered are also the ones exported, so a wrong group would show twice:
            // in the list of names and in the heights of the file.
            w->frmTFrameSelectOrderedList1->AddSelected(offered);
            ASSERT_TRUE(w->Wizard->GoNext());
            w->bOutputFile->click();
            w->Wizard->FinishButton()->click();
        });
        answer = TModalResult::mrOk;
        command->trigger();
        pump();
        // Model A was added first and is listed last, which makes it the group the wizard starts
        // with.
        EXPECT_EQ(groups, (QStringList{QStringLiteral("Model B"), QStringLiteral("Model A")}));
        EXPECT_EQ(welcomeChoice, QStringLiteral("Model A")) << "the welcome page offers the last group";
        EXPECT_EQ(startGroup, QStringLiteral("Model A"));
        EXPECT_EQ(layerGroup, c.Group);
        EXPECT_EQ(offered, QStringList{c.Group + QStringLiteral(" top")});
        EXPECT_EQ(AnalysisLines(out), (QStringList{QStringLiteral("Id X Y Z Node Slice EINIT EINIT_U"),
                                                   QStringLiteral("1 10.0000000000 20.0000000000 ") + c.Elevation
                                                       + QStringLiteral(" 1 1 0.000000 m")}));
    }
}

// Adds 3D grids with known values and a second count in Python. The tests export the counts of the
// wizard, work out for themselves which voxels belong in them, and compare the two as text.
class AnalysisHistogram : public AnalysisThemes
{
protected:
    // A 3D grid of 6 x 5 x 8 cells 10 m apart (z 0 to 70) from AValue(i, j, k); blank where it gives nan.
    TekKvGrid3D *AddGrid3D(const QString &AName, TGridValueType AType,
                           const std::function<double(int, int, int)> &AValue)
    {
        TGrid g(AType);
        // Six nodes from 0 to 50, five from 0 to 40 and eight from 0 to 70 give a spacing of 10
        // along each axis, so layer k has its centre at z = 10 k. The test's own selection of
        // voxels relies on this.
        g.InitGrid(0, 0, 0, 50, 40, 70, 6, 5, 8, true, AType);
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 6; ++i) {
                    const double v = AValue(i, j, k);
                    if (std::isnan(v))
                        g.SetValueBlank(i, j, k);
                    else
                        g.SetValue(i, j, k, v);
                }
        const QString file = tmp.filePath(AName + QStringLiteral(".grd3"));
        g.SaveGRD3Binary(file, false);
        QString error;
        TekKvGrid3D *o = CreateGrid3DFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(o, nullptr) << error.toStdString();
        return o;
    }
    // Spreads the values so that neighbours fall into different bins. Voxel (0, 0, 0) gives -7;
    // (1, 0, 0) gives 37 - 7 = 30, exactly on an edge; (3, 1, 2) gives 168, which wraps to 1 and
    // ends as -6. The column at i 2 and j 3 is blank, which leaves 232 of the 240 voxels with a
    // value.
    static double Resistivity(int i, int j, int k)
    {
        if (i == 2 && j == 3)
            return std::nan("");
        // Values from -7 up to about 160, some exactly on bin edges of 10.
        return std::fmod(i * 37.0 + j * 11.0 + k * 23.0, 167.0) - 7.0;
    }
    // Codes 0 to 4 in diagonal stripes; voxel (1, 2, 3) gives 8 % 5 = 3.
    static double Lithology(int i, int j, int k) { return double((i + 2 * j + k) % 5); }
    // The largest value, 159, reached for example at voxel (2, 0, 4): 74 + 92 - 7. The expected
    // number of bins is derived from it. Blank voxels have to be skipped, as they are in the grid.
    static double LargestResistivity()
    {
        double m = -1e300;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 5; ++j)
                for (int k = 0; k < 8; ++k)
                    if (!std::isnan(Resistivity(i, j, k)))
                        m = std::max(m, Resistivity(i, j, k));
        return m;
    }

    // numpy.histogram of AValues on the lower edges plus the last upper edge.
    static QString NumpyHistogram(const QString &AValuesFile, const std::vector<double> &AEdges)
    {
        // The values come from a file and the edges from the command line. ndmin=1 keeps a file
        // with a single value an array, which the histogram call needs.
        QStringList args = {QStringLiteral("-c"),
                            QStringLiteral("import sys, numpy\n"
                                           "v = numpy.loadtxt(sys.argv[1], ndmin=1)\n"
                                           "e = numpy.array([float(x) for x in sys.argv[2:]])\n"
                                           "print(' '.join(str(c) for c in numpy.histogram(v, bins=e)[0]))\n"),
                            AValuesFile};
        // Seventeen significant digits carry a double through text without loss; with fewer, a
        // value lying on an edge could change bins.
        for (double e : AEdges)
            args << QString::number(e, 'g', 17);
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"), args, &out), 0) << out.toStdString();
        return out.trimmed();
    }
    // The exported values file: the counts, and the lower edges in AEdges.
    static QStringList ExportedCounts(const QString &AFile, std::vector<double> *AEdges)
    {
        QFile f(AFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList counts;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList cols = lines[i].split(QLatin1Char('\t'));
            if (AEdges)
                AEdges->push_back(cols.value(cols.size() - 2).toDouble());
            counts << cols.value(cols.size() - 1);
        }
        return counts;
    }
};

// Runs the wizard once per case with a plain grid, a grid masked by lithology and a lithology
// grid, each with and without limiting surfaces. The reference is built from the formulas of the
// fixture and not from the program's grid, so an error in import, selection or binning shows as a
// difference in the counts.
TEST_F(AnalysisHistogram, BinsOfTheChosenVoxelsEqualNumpyInEveryMode)
{
    const AnalysisManagers managers;
    ASSERT_NE(AddGrid3D(QStringLiteral("Resistivity"), TGridValueType::gvtDouble, Resistivity), nullptr);
    TekKvGrid3D *litho = AddGrid3D(QStringLiteral("Lithology"), TGridValueType::gvtByte, Lithology);
    ASSERT_NE(litho, nullptr);
    // Code 4 has no symbol: no bar for it. Code 3 is CLAY.
    litho->Symbols()->Clear();
    // Symbols exist for the codes 0, 1 and 3, and these three are the bars expected in the
    // discrete cases.
    litho->Symbols()->AddNew(0, QStringLiteral("sand"), QStringLiteral("Sand"), clLime);
    litho->Symbols()->AddNew(1, QStringLiteral("gravel"), QStringLiteral("Gravel"), clGray);
    litho->Symbols()->AddNew(3, QStringLiteral("clay"), QStringLiteral("Clay"), clRed);
    // Limits: voxels with centre z <= 55 and z > 15 count.
    AddFlatSurface(QStringLiteral("Upper"), nullptr, -10, 60, 55);
    // Both surfaces run from x -10 to 60 and so reach beyond the grid. Of the layers at z 0, 10,
    // up to 70, those at 20, 30, 40 and 50 lie between the limits.
    AddFlatSurface(QStringLiteral("Lower"), nullptr, -10, 60, 15);
    main->KalvoraManager()->RefreshTree();

    // The starts and sizes vary so that edges fall on values in some cases and between them in
    // others. Values below a start belong to no bin; numpy leaves them out as well, so the
    // comparison still holds.
    const struct
    {
        const char *Mode;
        bool Limited;
        double Start, Size;
    } cases[] = {
        {"float", false, 0, 10}, // values below 0 are below the first bin
        {"float", true, -5, 7.5},   {"masked", false, 0, 10},  {"masked", true, 2.5, 20},
        {"discrete", false, 0, 10}, {"discrete", true, 0, 10},
    };
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aHisto"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Mode) + (c.Limited ? " limited" : ""));
        const QString mode = QString::fromLatin1(c.Mode);
        // One file per case, since the cases share the temporary folder and the check for
        // existence below must not find an earlier file.
        const QString exported = tmp.filePath(mode + (c.Limited ? "_l" : "") + QStringLiteral(".txt"));
        AnalysisFileAnswers files({exported});
        QString title;
        kvtest::OnNextModal<TfrmHistoWizard>([&](TfrmHistoWizard *w) {
            ASSERT_TRUE(w->Wizard->GoNext());
            (mode == "float"    ? w->rbFloating3DGrid
             : mode == "masked" ? w->rbFloatingMasked
                                : w->rbDiscrete3DGrid)
                ->setChecked(true);
            EXPECT_EQ(w->cbFloatingGrid->currentText(), QStringLiteral("Resistivity"));
            EXPECT_EQ(w->cbDiscreteGrid->currentText(), QStringLiteral("Lithology"));
            // The masked mode is the only one that needs lithologies. The entries are made of the
            // code and the symbol's name in capitals, such as "0_SAND".
            if (mode == "masked") {
                // Without a lithology the page stays.
                EXPECT_FALSE(w->Wizard->GoNext());
                EXPECT_EQ(asked.value(asked.size() - 1), QStringLiteral("Please, select at least one lithology."));
                w->frmTFrameSelectOrderedList1->AddSelected({QStringLiteral("0_SAND"), QStringLiteral("3_CLAY")});
            }
            ASSERT_TRUE(w->Wizard->GoNext());
            w->chkUpperSurface->setChecked(c.Limited);
            w->chkLowerSurface->setChecked(c.Limited);
            w->cbUpperSurface->setCurrentText(QStringLiteral("Upper"));
            // The same surface is chosen twice on purpose. With the limits switched on the page
            // must refuse it; the right lower surface is set just after.
            w->cbLowerSurface->setCurrentText(QStringLiteral("Upper"));
            if (c.Limited) {
                EXPECT_FALSE(w->Wizard->GoNext());
                EXPECT_EQ(asked.value(asked.size() - 1), QStringLiteral("Please select two different surfaces"));
            }
            w->cbLowerSurface->setCurrentText(QStringLiteral("Lower"));
            w->seBinStart->setValue(c.Start);
            w->seBinSize->setValue(c.Size);
            ASSERT_TRUE(w->Wizard->GoNext()); // the histogram page counts at once
            // Bins can be changed for measured values only; with a lithology there is one bar per
            // code, so start and size play no part.
            EXPECT_EQ(w->bUpdateBins->isEnabled(), mode != "discrete");
            title = w->cGrid->Title() ? w->cGrid->Title()->text() : QString();
            w->bExportValues->click();
            // The wizard is cancelled after the export: the file has been written by then, and
            // nothing else of the run is needed.
            w->Wizard->CancelButton()->click();
        });
        command->trigger();
        pump();
        if (mode == "float")
            EXPECT_EQ(title, QStringLiteral("Resistivity"));
        else if (mode == "masked")
            EXPECT_EQ(title, QStringLiteral("Resistivity: 0_SAND,3_CLAY"));
        else
            EXPECT_EQ(title, QStringLiteral("Lithology"));
        ASSERT_TRUE(QFileInfo::exists(exported));

        // The voxels that count, by the test's own rules.
        QByteArray values;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 5; ++j)
                for (int k = 0; k < 8; ++k) {
                    const double z = 10.0 * k;
                    // The upper limit is included and the lower one is not, the same rule the
                    // wizard is expected to follow.
                    if (c.Limited && !(z <= 55 && z > 15))
                        continue;
                    const double v = mode == "discrete" ? Lithology(i, j, k) : Resistivity(i, j, k);
                    if (std::isnan(v))
                        continue;
                    const int code = int(Lithology(i, j, k));
                    // Repeats the choice made in the wizard: only voxels of sand and clay count in
                    // the masked mode.
                    if (mode == "masked" && code != 0 && code != 3)
                        continue;
                    values += QByteArray::number(v, 'g', 17) + '\n';
                }
        const QString valuesFile = tmp.filePath(QStringLiteral("values.txt"));
        ASSERT_TRUE(kvtest::writeFile(valuesFile, values));
        std::vector<double> edges;
        const QStringList counts = ExportedCounts(exported, &edges);
        // Lithologies are counted per code, not in bins. minlength=5 makes sure that index 3
        // exists even if the limits leave no voxel with a high code.
        if (mode == "discrete") {
            // One bar per code with a symbol: sand, gravel, clay.
            QString out;
            ASSERT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("import sys, numpy\n"
                                                         "c = numpy.bincount(numpy.loadtxt(sys.argv[1]).astype(int), "
                                                         "minlength=5)\n"
                                                         "print(c[0], c[1], c[3])\n"),
                                          valuesFile},
                                         &out),
                      0)
                << out.toStdString();
            EXPECT_EQ(counts.join(QLatin1Char(' ')), out.trimmed());
            continue;
        }
        // The bins: from the start in steps of the size up to past the largest value of the grid.
        ASSERT_FALSE(edges.empty());
        EXPECT_EQ(edges.front(), c.Start);
        // With start 0 and size 10 the largest value 159 gives ceil(15.9) + 2 = 18 bins, with
        // lower edges from 0 to 170; with start -5 and size 7.5 it gives 22 + 2 = 24. The grid as
        // a whole decides, also when limits or a mask leave out the largest value.
        EXPECT_EQ(int(edges.size()), int(std::ceil((LargestResistivity() - c.Start) / c.Size)) + 2);
        // The export holds lower edges only, while numpy wants the closing edge too. The size is
        // taken before the new element is added: 18 edges from 0 to 170 are followed by 180.
        edges.push_back(c.Start + double(edges.size()) * c.Size);
        EXPECT_EQ(counts.join(QLatin1Char(' ')), NumpyHistogram(valuesFile, edges));
    }
}

// Exports once with the bins as offered and once after a new bin size, while the grid object is
// changed in between. Both files must hold the same voxels, which is the case only if the wizard
// counts from the values it copied for the first histogram.
TEST_F(AnalysisHistogram, UpdateBinsRecountsTheFirstCopyAndRefusesImpossibleBins)
{
    const AnalysisManagers managers;
    TekKvGrid3D *res = AddGrid3D(QStringLiteral("Resistivity"), TGridValueType::gvtDouble, Resistivity);
    ASSERT_NE(res, nullptr);
    main->KalvoraManager()->RefreshTree();
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aHisto"));
    ASSERT_TRUE(command && command->isEnabled());
    const QString first = tmp.filePath(QStringLiteral("first.txt"));
    const QString second = tmp.filePath(QStringLiteral("second.txt"));
    AnalysisFileAnswers files({first, second});
    double xMaxKept = 0;
    QString tooMany;
    kvtest::OnNextModal<TfrmHistoWizard>([&](TfrmHistoWizard *w) {
        w->Wizard->GoNext();
        w->Wizard->GoNext();
        ASSERT_TRUE(w->Wizard->GoNext());
        w->bExportValues->click();
        // The user's axis, a new bin size, and the grid object changed meanwhile.
        w->seXMax->setValue(123);
        // If the recount read the live grid, this 5000 would stretch the bins far beyond the 36
        // expected at the end.
        res->Grid()->SetValue(0, 0, 0, 5000);
        w->seBinSize->setValue(5);
        w->bUpdateBins->click();
        xMaxKept = w->seXMax->value();
        w->bExportValues->click();
        // A bin size that would make more bins than the cap.
        w->seBinStart->setValue(-1e9);
        w->seBinSize->setValue(0.01);
        w->bUpdateBins->click();
        tooMany = asked.value(asked.size() - 1);
        EXPECT_TRUE(w->isEnabled());
        w->Wizard->CancelButton()->click();
    });
    command->trigger();
    pump();
    // The recount must keep the end of the axis as the user typed it and not fit it to the data
    // again.
    EXPECT_EQ(xMaxKept, 123);
    EXPECT_TRUE(tooMany.startsWith(QStringLiteral("Too many bins"))) << tooMany.toStdString();
    std::vector<double> e1;
    std::vector<double> e2;
    const QStringList c1 = ExportedCounts(first, &e1);
    const QStringList c2 = ExportedCounts(second, &e2);
    // The same voxels in both (the copy of the first count), binned by 10
    // (fitted to the grid's values, -7 to 159: from -10) and by 5.
    auto total = [](const QStringList &AList) {
        long long t = 0;
        for (const QString &s : AList)
            t += s.toLongLong();
        return t;
    };
    // The totals can be equal only if no value is lost below the first bin. The start at -10 lies
    // under the smallest value -7, so both sizes cover the same range.
    EXPECT_EQ(total(c1), total(c2));
    ASSERT_FALSE(e1.empty());
    EXPECT_EQ(e1.front(), -10);
    // The start stays at -10 when only the size changes: (159 + 10) / 5 = 33.8, rounded up to 34,
    // plus 2 gives 36 edges.
    EXPECT_EQ(e2.size(), std::size_t(std::ceil((LargestResistivity() + 10) / 5)) + 2);
}

// A new user's grid: values around 0 of a few units (a simulation's). The
// bins fit the values without being asked, and the histogram shows a bar
// per bin that together hold every voxel with a value.
TEST_F(AnalysisHistogram, AGridOfSmallValuesShowsItsBarsWithoutSettingTheBins)
{
    const AnalysisManagers managers;
    ASSERT_NE(AddGrid3D(QStringLiteral("Simulated"), TGridValueType::gvtSingle,
                        [](int i, int j, int k) { return (i - 2.5) * 0.6 + (j - 2) * 0.35 + (k % 3) * 0.2; }),
              nullptr);
    main->KalvoraManager()->RefreshTree();
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aHisto"));
    ASSERT_TRUE(command && command->isEnabled());
    int bars = 0, filled = 0;
    double total = 0, barWidth = 0, binSize = 0;
    kvtest::OnNextModal<TfrmHistoWizard>([&](TfrmHistoWizard *w) {
        ASSERT_TRUE(w->Wizard->GoNext());
        ASSERT_TRUE(w->Wizard->GoNext());
        ASSERT_TRUE(w->Wizard->GoNext()); // the histogram page counts at once
        binSize = w->seBinSize->value();
        // A chart can hold plottables of other kinds, so each is tested for being a set of bars.
        // Bars from several sets would add up here.
        for (int i = 0; i < w->cGrid->plottableCount(); ++i)
            if (auto *b = qobject_cast<QCPBars *>(w->cGrid->plottable(i))) {
                barWidth = b->width();
                for (auto it = b->data()->constBegin(); it != b->data()->constEnd(); ++it) {
                    ++bars;
                    filled += it->value > 0 ? 1 : 0;
                    total += it->value;
                }
            }
        w->Wizard->CancelButton()->click();
    });
    command->trigger();
    pump();
    // Values from -2.2 to 2.6: bins of 0.5, at least eight of them hold voxels.
    EXPECT_DOUBLE_EQ(binSize, 0.5);
    EXPECT_DOUBLE_EQ(barWidth, binSize);
    EXPECT_GE(filled, 8) << bars << " bars";
    // The grid has no blank voxels, so the bars together must hold 240. A first bin that starts
    // too high or a last one that ends too low would make it less.
    EXPECT_EQ(total, 6 * 5 * 8);
}

// Adds sounding models with repeatable values and a k-means written in numpy, so that the
// assignments of the program can be compared model by model.
class AnalysisCluster : public AnalysisThemes
{
protected:
    // N models of four layers in three groups of resistivity (with noise), 100 m apart along x.
    TekKvODVModels *AddModels(const QString &AName, int AN)
    {
        TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
        auto *models =
            dynamic_cast<TekKvODVModels *>(CreateKvObjectByClassName(QStringLiteral("TekKvODVModels"), root));
        EXPECT_NE(models, nullptr);
        if (!models)
            return nullptr;
        root->AddChild(models);
        models->SetDisplayName(AName);
        const double groups[3][4] = {{200, 40, 8, 60}, {30, 120, 25, 9}, {90, 10, 150, 45}};
        unsigned seed = 12345;
        auto noise = [&seed] {
            // A linear congruential generator; the unsigned product wraps around by the rules of
            // the language. Sixteen of its bits are scaled to a factor between 0.55 and 1.45, so a
            // base of 200 ends between 110 and 290.
            seed = seed * 1103515245u + 12345u;
            return 0.55 + 0.9 * double((seed >> 8) & 0xFFFF) / 65535.0;
        };
        for (int m = 0; m < AN; ++m) {
            auto s = models->CreateStack();
            // A version 5 identifier is computed from the text, here the index, so the same model
            // has the same identifier in each run.
            s->SetIDStr(QUuid::createUuidV5(QUuid(), QString::number(m)).toString());
            s->SetEasting(500000 + 100.0 * m);
            s->SetNorthing(6200000 + 7.0 * (m % 5));
            s->SetElevation(40);
            // AddStack takes the new stack over; from here on only the pointer it returns may be
            // used, since s has been moved from.
            TekKvCylinderStack *stack = models->AddStack(std::move(s));
            // As 7 leaves 1 when divided by 3, this equals m % 3: models 0, 1, 2, 3 belong to
            // groups 0, 1, 2, 0. The groups therefore lie mixed along the line and not in blocks.
            const int g = (m * 7) % 3;
            for (int l = 0; l < 4; ++l) {
                auto *i = static_cast<TekKvCylinderLayerODVInfo *>(stack->CylinderLayerInfos()->Add(stack));
                // Four layers of 5 m each, the bottom of one being the top of the next: 0 to 5, 5
                // to 10, 10 to 15, 15 to 20.
                i->Top = float(5 * l);
                i->Bottom = float(5 * l + 5);
                i->Rho = float(groups[g][l] * noise());
            }
        }
        models->ResetRhoRange();
        return models;
    }
    // Assignments of the same k-means in numpy: float32 resistivities, log10,
    // sample deviation, starts on models trunc(N k / K), nearest centre (first
    // on ties), centres to their members' mean, empty ones kept.
    static QString NumpyKMeans(const QString &ARhoFile, int AK, int AIterations, bool ALog, int AFrom, int ATo)
    {
        const QString script = QStringLiteral(
            "import sys, numpy as np\n"
            "d = np.loadtxt(sys.argv[1], ndmin=2).astype(np.float32)[:, int(sys.argv[5]):int(sys.argv[6])]\n"
            "K, it, log = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1'\n"
            "x = np.log10(d).astype(np.float64) if log else d.astype(np.float64)\n"
            "s = x.std(0, ddof=1)\n"
            "s[s == 0] = 1\n"
            "z = (x - x.mean(0)) / s\n"
            "N = len(z)\n"
            "c = z[[int(N * (k / K)) for k in range(K)]].copy()\n"
            "for p in range(it):\n"
            "    a = np.sqrt(((z[:, None, :] - c[None, :, :]) ** 2).sum(2)).argmin(1)\n"
            "    for k in range(K):\n"
            "        if (a == k).any():\n"
            "            c[k] = z[a == k].mean(0)\n"
            "print(' '.join(str(v) for v in a))\n");
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"), script, ARhoFile, QString::number(AK),
                                      QString::number(AIterations), ALog ? QStringLiteral("1") : QStringLiteral("0"),
                                      QString::number(AFrom - 1), QString::number(ATo)},
                                     &out),
                  0)
            << out.toStdString();
        return out.trimmed();
    }
};

// Follows one clustering from the dialog to its results: the numbers on the models, the SQLite
// table, the point object with its remark, the CSV files, a second application through the
// controller, and a project saved and opened again. The list assigned, taken from the models and
// checked against numpy, is the reference for the later stages.
TEST_F(AnalysisCluster, KMeansThroughTheDialogEqualsNumpyAndItsResultSurvivesSaveAndReload)
{
    const AnalysisManagers managers;
    TekKvODVModels *models = AddModels(QStringLiteral("Soundings"), 45);
    ASSERT_NE(models, nullptr);
    // The scene covers the models; a region holds only the first model.
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 506000, 6199000, 6201000, -100, 100);
    TekKvObject *regions =
        TekKalvoraManager::GetKvObject(QStringLiteral("Regions"), {}, main->Kalvora()->KvRootObject());
    ASSERT_NE(regions, nullptr);
    auto *region = new TekKvFenceRegion(regions);
    regions->AddChild(region);
    region->SetDisplayName(QStringLiteral("Around one"));
    TqmCoords nodes;
    // A square of 20 m around (500000, 6200000), the place of model 0. The next model is 100 m to
    // the east and stays outside.
    for (const auto &[x, y] :
         {std::pair{499990.0, 6199990.0}, {500010.0, 6199990.0}, {500010.0, 6200010.0}, {499990.0, 6200010.0}})
        nodes.AddNew(x, y, 0);
    region->SetNodes(nodes);
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Map 1"));
    map->SetIsNewObject(true);
    main->KalvoraManager()->RefreshTree();
    // Work of others in the program's temporary folder stays untouched.
    const QString shared = global.TempDirTemp();
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString sentinel = QDir(shared).filePath(QStringLiteral("download in progress.part"));
    ASSERT_TRUE(kvtest::writeFile(sentinel, "keep"));

    // The resistivities are read back from the models after rounding to float, so numpy starts
    // from the very numbers the program uses.
    QByteArray rho;
    for (int m = 0; m < models->StackCount(); ++m) {
        QStringList row;
        for (int l = 0; l < 4; ++l)
            row << QString::number(double(models->Model(m)->Layer(l)->Rho), 'g', 17);
        rho += row.join(QLatin1Char(' ')).toLatin1() + '\n';
    }
    const QString rhoFile = tmp.filePath(QStringLiteral("rho.txt"));
    ASSERT_TRUE(kvtest::writeFile(rhoFile, rho));

    const QString db = tmp.filePath(QStringLiteral("clusters of soundings.sqlite"));
    const QString csv = tmp.filePath(QStringLiteral("models.csv"));
    // The name the user picks serves as a pattern for the files beside it, so its own content must
    // survive. The old All_models.csv makes the export ask before it replaces that file; the Yes
    // set below confirms it.
    ASSERT_TRUE(kvtest::writeFile(csv, "chosen by the user\n"));
    ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("All_models.csv")), "stale\n"));
    AnalysisFileAnswers files({db, csv});
    answer = TModalResult::mrYes;
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Themes"), QStringLiteral("aCluster"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    QStringList refusals;
    QStringList offered;
    kvtest::OnNextModal<TfrmThemesClusterView>([&](TfrmThemesClusterView *d) {
        for (int i = 0; i < d->cbModels->count(); ++i)
            offered << d->cbModels->itemText(i);
        // The values the dialog opens with, checked before anything is changed.
        EXPECT_EQ(d->seClusters->value(), 4);
        EXPECT_TRUE(d->chMap->isChecked());
        // Layer ranges the models cannot give are refused before any run.
        d->rbLayerRange->setChecked(true);
        // From 3 to 2 is the wrong way round. The next try, 3 to 5, asks for a layer that models
        // of four layers do not have.
        d->seFrom->setValue(3);
        d->seTo->setValue(2);
        d->bCluster->click();
        refusals << asked.value(asked.size() - 1);
        d->seTo->setValue(5);
        d->bCluster->click();
        refusals << asked.value(asked.size() - 1);
        // One model cannot make clusters.
        d->rbAllLayers->setChecked(true);
        // This region holds a single model, too few for clusters. Going back to index 0 afterwards
        // lifts the limit, and the real run covers all 45 models.
        d->cbRegion->setCurrentText(QStringLiteral("Around one"));
        d->bCluster->click();
        refusals << asked.value(asked.size() - 1);
        d->cbRegion->setCurrentIndex(0);
        d->seClusters->setValue(3);
        d->seIterations->setValue(25);
        // Without random starts the centres begin on models 0, 15 and 30. Only then can the numpy
        // version follow the same path and give the same numbers.
        d->chRandomize->setChecked(false);
        d->chLogarithmic->setChecked(true);
        d->chkWriteResultFile->setChecked(true);
        d->cbMap->setCurrentText(QStringLiteral("Map 1"));
        d->bClusterClose->click();
    });
    command->trigger();
    pump();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Soundings")});
    ASSERT_EQ(refusals.size(), 3);
    EXPECT_EQ(refusals[0], QStringLiteral("Layer from must be less than layer to"));
    EXPECT_EQ(refusals[1], QStringLiteral("Layer to must be less than the number of layers in the models, i.e. 4"));
    EXPECT_EQ(refusals[2], QStringLiteral("At least two models are needed to make clusters"));
    // Exactly two file dialogs in the whole session, so the three refused runs did not get as far
    // as asking for a file.
    EXPECT_EQ(files.Titles, (QStringList{QStringLiteral("Save Result Database"), QStringLiteral("Export Models")}));

    // The assignments equal numpy's k-means on the same starts.
    QStringList assigned;
    // The cluster numbers in the order of the models, kept as text because the output of numpy and
    // of sqlite3 arrives as text as well.
    for (int m = 0; m < models->StackCount(); ++m)
        assigned << QString::number(models->Model(m)->Cluster);
    EXPECT_EQ(assigned.join(QLatin1Char(' ')), NumpyKMeans(rhoFile, 3, 25, true, 1, 4));
    EXPECT_EQ(models->NoClusters, 3);

    // The CLUSTER table as sqlite3 reads it.
    QString rows;
    // The inner query sorts by ID before the values are joined, so the text follows the order of
    // the models and can be compared as it is.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                 {db, QStringLiteral("SELECT group_concat(POINTVALUE, ' ') FROM (SELECT POINTVALUE "
                                                     "FROM CLUSTER ORDER BY ID)")},
                                 &rows),
              0)
        << rows.toStdString();
    EXPECT_EQ(rows.trimmed(), assigned.join(QLatin1Char(' ')));
    // The point object of the result, with its description, and its map layer.
    TekKvXYZPoints *points = nullptr;
    // The point object bears the name of the database file without its extension. The pointer is
    // filled by the call and stays null if there is no such object.
    TObjHandlingUtils::GetXYXPoints(QStringLiteral("clusters of soundings"), points);
    ASSERT_NE(points, nullptr) << asked.join('|').toStdString();
    EXPECT_TRUE(points->Remark().startsWith(QStringLiteral("3 Clusters from: Soundings | Logarithmic values | 25 "
                                                           "iterations | Cluster 0 mean: ")))
        << points->Remark().toStdString();
    EXPECT_EQ(int(points->Points().size()), 45) << asked.join('|').toStdString();
    // The models remember which point object their clusters came from.
    EXPECT_EQ(models->ClusterGUID, points->Uid());
    // In the "Clusters" group of its own models object: offered for that object only.
    auto *group = dynamic_cast<TekKvClusterGroup *>(points->Parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->DisplayName(), QStringLiteral("Clusters"));
    EXPECT_EQ(group->Parent(), static_cast<TGLBaseSceneObject *>(models));
    QStringList names, guids;
    // The list depends on the models object named: the result is offered for Soundings and, in the
    // second call, an unknown name must leave the lists without entries.
    TObjHandlingUtils::FillClusterList(QStringLiteral("Soundings"), names, guids);
    EXPECT_EQ(names, QStringList{QStringLiteral("clusters of soundings")});
    ASSERT_EQ(guids.size(), 1);
    EXPECT_EQ(QUuid::fromString(guids[0]), points->Uid());
    TObjHandlingUtils::FillClusterList(QStringLiteral("Other soundings"), names, guids);
    EXPECT_TRUE(names.isEmpty());
    // The CSV export: the chosen file kept, one file per cluster and All_ beside it (confirmed over the stale one).
    QFile chosen(csv);
    ASSERT_TRUE(chosen.open(QIODevice::ReadOnly));
    EXPECT_EQ(chosen.readAll(), QByteArray("chosen by the user\n"));
    // This file ends its lines with a bare line feed, so AnalysisLines gives the whole text as its
    // first element, which is split here. The 46 lines are the header and one per model.
    const QStringList all =
        AnalysisLines(tmp.filePath(QStringLiteral("All_models.csv"))).value(0).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(all.value(0), QStringLiteral("/UID;ClusterID;CenterDist;X;Y;Elevation;Res_1;Top_1;Res_2;Top_2;Res_3;"
                                           "Top_3;Res_4;Top_4"));
    EXPECT_EQ(all.size(), 46);
    int perCluster = 0;
    // Each file has a header of its own, taken off here. The three files together must hold each
    // model once: 45 rows.
    for (int k = 0; k < 3; ++k)
        perCluster += int(AnalysisLines(tmp.filePath(QString::number(k) + QStringLiteral("_models.csv")))
                              .value(0)
                              .split('\n', Qt::SkipEmptyParts)
                              .size())
                      - 1;
    EXPECT_EQ(perCluster, 45);
    // Only the run's own temporary files came and went.
    EXPECT_TRUE(QFileInfo::exists(sentinel));
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(sentinel).fileName()});

    // Applied again through the controller, as the smart interpretation does: a
    // model moved away from every cluster point is not covered.
    const QUuid uid = points->Uid();
    // Wipes the earlier result first, so that the numbers checked below can come only from the new
    // application.
    for (int m = 0; m < models->StackCount(); ++m)
        models->Model(m)->Cluster = 0;
    // Points and models are matched by position; a shift of one metre is already enough to lose
    // the match. Such a model gets -1, not the 0 just set, because 0 is a real cluster.
    models->Model(4)->SetEasting(models->Model(4)->Easting() + 1);
    models->ClusterGUID = QUuid();
    int clusters = 0;
    global.ClusterFactory()->GetClusterController()->ApplyClustersToModels(QStringLiteral("Soundings"), uid, clusters);
    EXPECT_EQ(clusters, 3);
    EXPECT_EQ(asked.value(asked.size() - 1), QStringLiteral("1 1D models were not covered by the cluster!"));
    EXPECT_EQ(models->Model(4)->Cluster, -1);
    for (int m = 0; m < models->StackCount(); ++m)
        if (m != 4)
            EXPECT_EQ(QString::number(models->Model(m)->Cluster), assigned[m]) << m;

    // Saved and opened again: the cluster point object with its values and description.
    const QString remark = points->Remark();
    const QString project = tmp.filePath(QStringLiteral("clusters.kvmod"));
    ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join('|').toStdString();
    main->NewProject(false);
    pump();
    ASSERT_TRUE(main->OpenProject(project)) << asked.join('|').toStdString();
    TekKvXYZPoints *again = nullptr;
    TObjHandlingUtils::GetXYXPoints(QStringLiteral("clusters of soundings"), again);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Remark(), remark);
    ASSERT_EQ(int(again->Points().size()), 45);
    QStringList reread;
    // The cluster number is kept as the elevation of the point. It is rounded, not cut off, so
    // that a value a little below a whole number still gives the right one.
    for (const TekXYZPoint &p : again->Points())
        reread << QString::number(int(std::lround(p.Elevation)));
    EXPECT_EQ(reread.join(QLatin1Char(' ')), assigned.join(QLatin1Char(' ')));
}

// The cluster points on the map chosen in the dialog: each point in the
// colour of its cluster's zone, from light (cluster 0) to dark (the last).
TEST_F(AnalysisCluster, TheClusterPointsOnTheMapTakeTheColourOfTheirCluster)
{
    const AnalysisManagers managers;
    TekKvODVModels *models = AddModels(QStringLiteral("Soundings"), 9);
    ASSERT_NE(models, nullptr);
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 502000, 6199000, 6201000, -100, 100);
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Map 1"));
    map->SetIsNewObject(true);
    map->SetVisible(true);
    main->KalvoraManager()->RefreshTree();
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    window->resize(900, 500);
    window->Show();
    // Cameras and light sources have symbols of their own on the map, which could cover a point
    // and change the pixel under test.
    map->SetCamerasVisible(false);
    map->SetLightSourcesVisible(false);
    map->UpdateMapControls();
    pump();

    // One name is enough, because the result files are switched off below and only the database is
    // asked for.
    AnalysisFileAnswers files({tmp.filePath(QStringLiteral("clusters on the map.sqlite"))});
    answer = TModalResult::mrYes;
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Themes"), QStringLiteral("aCluster"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    kvtest::OnNextModal<TfrmThemesClusterView>([&](TfrmThemesClusterView *d) {
        d->rbAllLayers->setChecked(true);
        d->seClusters->setValue(3);
        d->seIterations->setValue(10);
        d->chRandomize->setChecked(false);
        d->chLogarithmic->setChecked(true);
        d->chkWriteResultFile->setChecked(false);
        d->chMap->setChecked(true);
        d->cbMap->setCurrentText(QStringLiteral("Map 1"));
        d->bClusterClose->click();
    });
    command->trigger();
    pump();
    ASSERT_EQ(map->Layers()->Count(), 1) << asked.join('|').toStdString();
    // Brings the whole layer into view, so that the position of each model falls on a pixel of the
    // canvas.
    window->Action(QStringLiteral("aFullExtent"))->trigger();
    pump();
    // A format without transparency, so that the colours can be compared exactly.
    const QImage img = window->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The middle colour lies halfway between the two ends: red (255 + 99) / 2 = 177, green 153.5
    // rounded to 154, blue 121.5 rounded to 122.
    const QColor zones[3] = {QColor(255, 255, 191), QColor(177, 154, 122), QColor(99, 52, 52)};
    std::set<int> seen;
    for (int m = 0; m < models->StackCount(); ++m) {
        const TekKvODVModel *model = models->Model(m);
        const int cluster = model->Cluster;
        // The number is used as an index into the three colours, so it is checked first; a model
        // without a cluster would have -1.
        ASSERT_TRUE(cluster >= 0 && cluster < 3) << m;
        seen.insert(cluster);
        const QPoint at = map->GIS()->MapToScreen({model->Easting(), model->Northing()}).toPoint();
        EXPECT_EQ(img.pixelColor(at).rgb(), zones[cluster].rgb())
            << "model " << m << " of cluster " << cluster << ": " << img.pixelColor(at).name().toStdString();
    }
    // Without this the loop could pass with the models in one or two clusters, and not each colour
    // would have been tested.
    EXPECT_EQ(seen.size(), 3u) << "every cluster has points";
    window->hide();
}

// Calls the clustering functions directly, without a window or a project, with small numbers that
// can be followed by hand.
TEST(AnalysisClusterKMeans, EmptyClustersKeepTheirCentreAndEqualAttributesStayFinite)
{
    // Four equal vectors and two others; K 4 starts two centres on the same vector:
    // the later duplicate gets no member and keeps its centre.
    std::vector<TDoubleVector> v(6);
    const double values[6][2] = {{1, 5}, {1, 5}, {1, 5}, {1, 5}, {9, 5}, {10, 5}};
    for (int i = 0; i < 6; ++i)
        v[std::size_t(i)].Vector = {values[i][0], values[i][1]};
    TDoubleVector mean;
    TDoubleVector std;
    TClusterModel::CalcAttributeMeanAndSTD(v, mean, std);
    // The second attribute is 5 in each vector. Dividing by a deviation of 0 would give
    // not-a-number values and spoil each distance; with 1 the attribute becomes 0 throughout.
    EXPECT_EQ(std.Vector[1], 1.0); // all 5: a deviation of 0 counts as 1
    for (TDoubleVector &x : v)
        x.Normalize(mean, std);
    // Vectors 0 and 1 are equal, so centres 0 and 1 start in the same place. On a tie the lower
    // index wins: the four equal vectors go to cluster 0, cluster 1 stays empty, and 9 and 10 keep
    // the clusters 2 and 3 that start on them.
    const TKMeansResult r = TClusterModel::KMeans(v, {0, 1, 4, 5}, 10);
    EXPECT_EQ(r.Cluster, (std::vector<int>{0, 0, 0, 0, 2, 3}));
    EXPECT_EQ(r.Counts[1], 0);
    for (const TDoubleVector &c : r.Centres)
        for (double x : c.Vector)
            EXPECT_TRUE(std::isfinite(x));
    // A mean over no members would be 0 / 0. The centre must instead still be its starting vector,
    // in the normalized form v now has.
    EXPECT_EQ(r.Centres[1].Vector, v[1].Vector);
    // The description names the layer range without a blank before its end.
    TClusterParams p;
    p.AModels = QStringLiteral("M");
    p.ANoClusters = 4;
    p.AUseAllLayers = false;
    p.AFromLayer = 1;
    p.AToLayer = 3;
    p.AFenceRegion = QStringLiteral("R");
    p.ARandomize = false;
    p.AMaxIterations = 100;
    EXPECT_EQ(TClusterModel::GetClusterDescription(p, QStringLiteral("S")),
              QStringLiteral("4 Clusters from: M | From layer 1 to3 | Within region: R | Logarithmic values | 100 "
                             "iterations | S"));
    // The starts without random draws: trunc(N k / K).
    EXPECT_EQ(TClusterModel::GetStartIndex(9, 2, 3, false), 6);
    EXPECT_EQ(TClusterModel::GetStartIndex(2, 3, 4, false), 1);
}

// Builds a small model of clay above sand and drives the aquifer wizard over it. The grids it
// writes are read with GDAL, not with the program's own reader, so that an error made alike in
// writing and reading would still be seen.
class AnalysisAquifer : public AnalysisThemes
{
protected:
    // An 11 x 11 surface 10 m apart from AZ(i, j); blank where it gives nan.
    TekKvSurface *AddSurface(const QString &AName, TekKvObject *AParent, const std::function<double(int, int)> &AZ)
    {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(0, 0, 100, 100, 11, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i) {
                const double z = AZ(i, j);
                if (std::isnan(z))
                    g.SetValueBlank(i, j, 0);
                else
                    g.SetValue(i, j, z);
            }
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        g.SaveSurferBinary7(file);
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(file, AName, AParent, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }
    // The freeform layers "Clay" (from "Clay top" to "Sand top") and "Sand"
    // (from "Sand top" to "Sand base") at the scene's root.
    static void AddClayAndSandLayers()
    {
        TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
        const std::pair<const char *, const char *> layers[] = {{"Clay", "Clay top"}, {"Sand", "Sand top"}};
        for (const auto &l : layers) {
            auto *layer = new TekKvFreeformLayer(root);
            root->AddChild(layer);
            layer->SetSilentDisplayName(QString::fromLatin1(l.first));
            layer->SetTopSurfaceName(QString::fromLatin1(l.second));
            layer->SetBotSurfaceName(QString::fromLatin1(l.first) == "Clay" ? QStringLiteral("Sand top")
                                                                            : QStringLiteral("Sand base"));
        }
    }
    // The grid file's values as GDAL reads them, rows from the south: "blank" for no data.
    static QStringList GdalValues(const QString &AFile)
    {
        const QString script =
            QStringLiteral("import sys\nfrom osgeo import gdal\n"
                           "d = gdal.Open(sys.argv[1])\nb = d.GetRasterBand(1)\n"
                           "a = b.ReadAsArray()\nnd = b.GetNoDataValue()\n"
                           "rows = a[::-1] if d.GetGeoTransform()[5] < 0 else a\n"
                           "print(' '.join('blank' if (nd is not None and abs(v - nd) < 1e30 "
                           "and v > 1e37) else '%.10g' % round(float(v), 4) for r in rows for v in r))\n");
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, AFile}, &out),
                  0)
            << out.toStdString();
        return out.trimmed().split(QLatin1Char(' '));
    }
    static QString AquiferNumber(double AValue) { return QString::number(std::round(AValue * 1e4) / 1e4, 'g', 10); }
    // Runs the wizard from the menu over the pages with the given choices.
    void RunAquiferWizard(bool AVoxels, const QStringList &AAquifers, const QStringList &AAquitards,
                          const QString &AUpper, const QString &APrefix, const QString &AFolder, double AMinAquitard,
                          double AMinAquifer, QStringList *AInput = nullptr)
    {
        QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Hydro"), QStringLiteral("aAquifer"));
        ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
        kvtest::OnNextModal<TfrmAquiferWizard>([&](TfrmAquiferWizard *w) {
            w->Wizard->GoNext();
            (AVoxels ? w->rbGrid3DModel : w->rbLayerModel)->setChecked(true);
            w->Wizard->GoNext();
            if (AInput)
                for (int i = 0; i < w->lstInput->count(); ++i)
                    *AInput << w->lstInput->item(i)->text();
            // Without an aquifer the page stays.
            EXPECT_FALSE(w->Wizard->GoNext());
            // Entries are found by their text and not by position, because the first move shortens
            // the list and shifts the rest.
            auto pick = [w](const QStringList &ANames, QPushButton *AButton) {
                w->lstInput->clearSelection();
                for (int i = 0; i < w->lstInput->count(); ++i)
                    if (ANames.contains(w->lstInput->item(i)->text()))
                        w->lstInput->item(i)->setSelected(true);
                AButton->click();
            };
            pick(AAquifers, w->bToAquifers);
            pick(AAquitards, w->bToAquitards);
            EXPECT_TRUE(w->Wizard->GoNext());
            w->seMinAquitard->setValue(AMinAquitard);
            w->seMinAquifer->setValue(AMinAquifer);
            // The limit is switched off explicitly when no name is given, so a choice remembered
            // from an earlier run could not slip in.
            w->chkUpperSurface->setChecked(!AUpper.isEmpty());
            if (!AUpper.isEmpty())
                w->cbUpperSurface->setCurrentText(AUpper);
            EXPECT_TRUE(w->Wizard->GoNext());
            // The result's name field itself is labelled "Grid Prefix".
            EXPECT_EQ(w->frmResult2DGrid->lName->text(), QStringLiteral("Grid Prefix"));
            auto *nameForm = qobject_cast<QFormLayout *>(w->frmResult2DGrid->layout());
            EXPECT_EQ(nameForm ? nameForm->labelForField(w->frmResult2DGrid->eName) : nullptr,
                      w->frmResult2DGrid->lName);
            auto *resultForm = qobject_cast<QFormLayout *>(w->frmResult2DGrid->parentWidget()->layout());
            EXPECT_EQ(resultForm ? resultForm->labelForField(w->frmResult2DGrid) : nullptr, nullptr)
                << "no second label beside the frame";
            w->frmResult2DGrid->SetObjectName(APrefix);
            w->edtGridDirectory->setText(AFolder);
            w->chkAddtoMap->setChecked(false);
            // A refused calculation leaves the wizard open. It must then be cancelled, or the
            // trigger below would not return.
            w->Wizard->FinishButton()->click();
            if (w->isVisible())
                w->Wizard->CancelButton()->click();
        });
        command->trigger();
        pump();
    }
};

// The pages' own checks, through the menu: the entries of the input list show
// their name as hint (also after a move there and back), a missing output
// folder and a map asked for where there is none keep the wizard open.
TEST_F(AnalysisAquifer, ResultPageRefusesAMissingFolderOrMapAndInputEntriesShowTheirNames)
{
    const AnalysisManagers managers;
    AddSurface(QStringLiteral("Clay top"), nullptr, [](int i, int) { return 20.0 + i; });
    AddSurface(QStringLiteral("Sand top"), nullptr, [](int, int) { return 18.0; });
    AddSurface(QStringLiteral("Sand base"), nullptr, [](int, int) { return 5.0; });
    AddClayAndSandLayers();
    main->KalvoraManager()->RefreshTree();
    const QString out = tmp.filePath(QStringLiteral("refused"));
    ASSERT_TRUE(QDir().mkpath(out));
    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("Hydro"), QStringLiteral("aAquifer"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    bool seen = false;
    QStringList hints, hintsBack, refusals;
    bool folderFocused = false, stayedOpen = false;
    kvtest::OnNextModal<TfrmAquiferWizard>([&](TfrmAquiferWizard *w) {
        seen = true;
        w->Wizard->GoNext();
        w->rbLayerModel->setChecked(true);
        w->Wizard->GoNext();
        for (int i = 0; i < w->lstInput->count(); ++i)
            hints << w->lstInput->item(i)->toolTip();
        // There and back: the entry keeps its hint.
        w->lstInput->item(0)->setSelected(true);
        w->bToAquifers->click();
        w->lstAqifers->item(0)->setSelected(true);
        w->bFromAquifers->click();
        for (int i = 0; i < w->lstInput->count(); ++i)
            hintsBack << w->lstInput->item(i)->text() + QLatin1Char('=') + w->lstInput->item(i)->toolTip();
        auto pick = [w](const QString &AName, QPushButton *AButton) {
            w->lstInput->clearSelection();
            for (int i = 0; i < w->lstInput->count(); ++i)
                w->lstInput->item(i)->setSelected(w->lstInput->item(i)->text() == AName);
            AButton->click();
        };
        pick(QStringLiteral("Sand"), w->bToAquifers);
        pick(QStringLiteral("Clay"), w->bToAquitards);
        EXPECT_TRUE(w->Wizard->GoNext());
        EXPECT_TRUE(w->Wizard->GoNext());
        w->frmResult2DGrid->SetObjectName(QStringLiteral("Refused"));
        // No folder.
        w->edtGridDirectory->setText(QString());
        // The map option is off for this try, so that the missing folder is the only reason to
        // refuse.
        w->chkAddtoMap->setChecked(false);
        w->Wizard->FinishButton()->click();
        refusals << asked.value(asked.size() - 1);
        // The field to be corrected must have the focus after the message.
        folderFocused = w->focusWidget() == w->edtGridDirectory;
        // A map asked for, none in the project.
        w->edtGridDirectory->setText(out);
        // Now the folder is valid and the map is the only obstacle: the project has none.
        w->chkAddtoMap->setChecked(true);
        w->Wizard->FinishButton()->click();
        refusals << asked.value(asked.size() - 1);
        // Read before the cancel, which closes the wizard in any case.
        stayedOpen = w->isVisible();
        w->Wizard->CancelButton()->click();
    });
    command->trigger();
    pump();
    // Shows that the callback ran at all; without the wizard the checks below would only compare
    // empty lists.
    ASSERT_TRUE(seen);
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Sand"), QStringLiteral("Clay")}));
    EXPECT_EQ(hintsBack, (QStringList{QStringLiteral("Clay=Clay"), QStringLiteral("Sand=Sand")}));
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("Please select a valid directory."),
                                     QStringLiteral("Please tick off the Add Results to Map option.")}));
    EXPECT_TRUE(folderFocused);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("Refused_Vuln.grd"))));
}

// Runs the wizard on freeform layers and on a voxel grid. For each case two grids are expected:
// Vuln with 1 where the clay over the sand is thick enough and 0 where it is not, and Thick with
// the thickness of the clay at the nodes with 1 and blank elsewhere.
TEST_F(AnalysisAquifer, LayerAndVoxelModelsGiveTheProtectedNodesAndTheirAquitardThickness)
{
    const AnalysisManagers managers;
    ProjectSettings()->SceneExtent() = TqmExtent(-10, 110, -10, 110, -100, 100);
    // Clay from 18 + i down to 18 (blank top at node 2, 3), sand from 18 down to 5.
    AddSurface(QStringLiteral("Clay top"), nullptr,
               [](int i, int j) { return i == 2 && j == 3 ? std::nan("") : 18.0 + i; });
    AddSurface(QStringLiteral("Sand top"), nullptr, [](int, int) { return 18.0; });
    AddSurface(QStringLiteral("Sand base"), nullptr, [](int, int) { return 5.0; });
    AddSurface(QStringLiteral("Limit"), nullptr, [](int, int) { return 25.0; });
    AddClayAndSandLayers();
    // Voxels: 6 x 5 columns of eight 5 m cells; from the top 0, 1 or 2 clay cells (3), then sand (0), then gravel (1).
    TGrid v(TGridValueType::gvtByte);
    // The heights are cell centres: eight from 2.5 to 37.5 are 5 m apart, so the cells fill the
    // range from 0 to 40.
    v.InitGrid(0, 0, 2.5, 50, 40, 37.5, 6, 5, 8, true, TGridValueType::gvtByte);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 8; ++k) {
                const int fromTop = 7 - k;
                const int clay = i % 3;
                // Column i 2 has two clay cells, at k 7 and 6, then sand from k 5 to 2, then
                // gravel at k 1 and 0. Whatever the clay, four sand cells follow, which is 20 m.
                v.SetValue(i, j, k, fromTop < clay ? 3 : fromTop < clay + 4 ? 0 : 1);
            }
    const QString voxFile = tmp.filePath(QStringLiteral("litho.grd3"));
    v.SaveGRD3Binary(voxFile, false);
    QString error;
    TekKvGrid3D *litho = CreateGrid3DFromGridFile(voxFile, QStringLiteral("Lithology"), nullptr, &error);
    ASSERT_NE(litho, nullptr) << error.toStdString();
    litho->Symbols()->Clear();
    litho->Symbols()->AddNew(0, QStringLiteral("s"), QStringLiteral("Sand"), clLime);
    litho->Symbols()->AddNew(1, QStringLiteral("g"), QStringLiteral("Gravel"), clGray);
    litho->Symbols()->AddNew(3, QStringLiteral("c"), QStringLiteral("Soft clay"), clRed);
    main->KalvoraManager()->RefreshTree();
    const QString out = tmp.filePath(QStringLiteral("vulnerability"));
    ASSERT_TRUE(QDir().mkpath(out));

    // The pairs differ in one thing each: the second layer case adds the upper limit, the second
    // voxel case raises the least aquifer thickness from 20 to 21.
    const struct
    {
        bool Voxels;
        const char *Upper, *Prefix;
        double MinAquitard, MinAquifer;
    } cases[] = {
        {false, "", "Layers", 5, 0.01},
        {false, "Limit", "Limited", 5, 0.01}, // clay above 25 m does not count
        {true, "", "Voxels", 10, 20},
        {true, "", "Voxels21", 10, 21}, // 20 m of sand is not enough
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Prefix);
        QStringList input;
        if (c.Voxels)
            RunAquiferWizard(true, {QStringLiteral("0_S_Sand")}, {QStringLiteral("3_C_Soft clay")},
                             QString::fromLatin1(c.Upper), QString::fromLatin1(c.Prefix), out, c.MinAquitard,
                             c.MinAquifer, &input);
        else
            RunAquiferWizard(false, {QStringLiteral("Sand")}, {QStringLiteral("Clay")}, QString::fromLatin1(c.Upper),
                             QString::fromLatin1(c.Prefix), out, c.MinAquitard, c.MinAquifer, &input);
        // Voxel entries are made of code, symbol and name. The layers appear with Sand first,
        // although Clay was added first, as a later child is listed before an earlier one.
        EXPECT_EQ(input, c.Voxels ? (QStringList{QStringLiteral("0_S_Sand"), QStringLiteral("1_G_Gravel"),
                                                 QStringLiteral("3_C_Soft clay")})
                                  : (QStringList{QStringLiteral("Sand"), QStringLiteral("Clay")}));
        const QString thickFile = QDir(out).filePath(QString::fromLatin1(c.Prefix) + QStringLiteral("_Thick.grd"));
        const QString vulnFile = QDir(out).filePath(QString::fromLatin1(c.Prefix) + QStringLiteral("_Vuln.grd"));
        ASSERT_TRUE(QFileInfo::exists(thickFile) && QFileInfo::exists(vulnFile)) << asked.join('|').toStdString();
        QStringList vuln;
        QStringList thick;
        const int nx = c.Voxels ? 6 : 11;
        const int ny = c.Voxels ? 5 : 11;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                if (!c.Voxels) {
                    // The hole in the top of the clay leaves no thickness to judge, so the node is
                    // blank in both grids and not 0.
                    if (i == 2 && j == 3) {
                        vuln << "blank";
                        thick << "blank";
                        continue;
                    }
                    // The clay is i metres thick. With the limit at 25 it stops growing at 7, so i
                    // 9 gives 7 and not 9. With a least thickness of 5 the nodes from i 5 on are
                    // protected.
                    const double clay = std::min(18.0 + i, *c.Upper ? 25.0 : 1e9) - 18;
                    const bool ok = clay >= c.MinAquitard;
                    vuln << AquiferNumber(ok ? 1 : 0);
                    thick << (ok ? AquiferNumber(clay) : QStringLiteral("blank"));
                    continue;
                }
                // Clay columns are 0, 5 or 10 m thick; against a least thickness of 10 only i 2
                // and i 5 pass. The sand is 20 m in each column, which meets a limit of 20 but not
                // one of 21.
                const bool ok = 5.0 * (i % 3) >= c.MinAquitard && 20 >= c.MinAquifer;
                // Columns with too little sand in all give no result at all.
                const bool considered = 20 >= c.MinAquifer;
                // Too little clay and too little sand differ in the result: the first gives 0, the
                // second a blank.
                vuln << (considered ? AquiferNumber(ok ? 1 : 0) : QStringLiteral("blank"));
                thick << (ok ? AquiferNumber(5.0 * (i % 3)) : QStringLiteral("blank"));
            }
        EXPECT_EQ(GdalValues(vulnFile), vuln);
        EXPECT_EQ(GdalValues(thickFile), thick);
        // The result is also loaded into the project as a surface, named after its file with the
        // extension.
        EXPECT_NE(ThemeSurfaceOrNull(QString::fromLatin1(c.Prefix) + QStringLiteral("_Vuln.grd")), nullptr);
    }

    // The remark lists the lithologies in delimited form: one with a blank is quoted.
    TekKvSurface *voxels = ThemeSurfaceOrNull(QStringLiteral("Voxels_Thick.grd"));
    ASSERT_NE(voxels, nullptr);
    EXPECT_EQ(voxels->Remark(),
              QStringLiteral("Vulnerability maps from 3D grid aquifers: 0_S_Sand | Aquitards: \"3_C_Soft "
                             "clay\" | Min. Aquifer thickness: 20 | Min. Aquitard thickness: 10 | "));

    // The same prefix again: refused with the file's path, nothing replaced.
    const QString before = QFileInfo(QDir(out).filePath(QStringLiteral("Layers_Thick.grd"))).lastModified().toString();
    RunAquiferWizard(false, {QStringLiteral("Sand")}, {QStringLiteral("Clay")}, QString(), QStringLiteral("Layers"),
                     out, 5, 0.01);
    // The whole list of messages is searched, since this one need not be the last of the run.
    EXPECT_TRUE(asked.contains(QStringLiteral("The grid file: ")
                               + QDir(out).filePath(QStringLiteral("Layers_Thick.grd"))
                               + QStringLiteral(" already exists. Please change the output directory or prefix")))
        << asked.join('|').toStdString();

    // A layer removed since: the run fails with a message instead of using old grids.
    TekKvObject *sand = TekKalvoraManager::GetKvObject(
        QStringLiteral("Sand"), [](TekKvObject *o) { return dynamic_cast<TekKvFreeformLayer *>(o) != nullptr; });
    ASSERT_NE(sand, nullptr);
    // The model is called directly here, because the wizard offers only layers that exist and
    // could not pass on the name of a missing one.
    TAquiferParams params;
    params.CalcMode = 1;
    // The first name is found and the second is not. The run has to fail as a whole and must not
    // go on with the layer it has.
    params.AqiferList = {QStringLiteral("Sand"), QStringLiteral("Gone")};
    params.NonAqiferList = {QStringLiteral("Clay")};
    params.GridPrefix = QStringLiteral("Stale");
    params.GridFolder = out;
    TAquiferModel model;
    EXPECT_FALSE(model.ExecuteAquiferCalc(params));
    EXPECT_EQ(asked.value(asked.size() - 1), QStringLiteral("The layer \"Gone\" or one of its surfaces was not found"));
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("Stale_Vuln.grd"))));

    // Saved and opened again: the result surfaces with their remark.
    TekKvSurface *result = ThemeSurfaceOrNull(QStringLiteral("Limited_Thick.grd"));
    ASSERT_NE(result, nullptr);
    // A copy of the text, since the surface does not survive the new project below.
    const QString remark = result->Remark();
    EXPECT_EQ(remark, QStringLiteral("Vulnerability maps from aquifer layers: Sand | Aquitard layers: Clay | Min. "
                                     "Aquifer thickness: 0.01 | Min. Aquitard thickness: 5 | Upper surface: Limit | "));
    const QString project = tmp.filePath(QStringLiteral("aquifer.kvmod"));
    ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join('|').toStdString();
    main->NewProject(false);
    pump();
    ASSERT_TRUE(main->OpenProject(project)) << asked.join('|').toStdString();
    TekKvSurface *again = ThemeSurfaceOrNull(QStringLiteral("Limited_Thick.grd"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Remark(), remark);
    ASSERT_TRUE(again->Grid());
    // At i 9 the clay reaches up to 27 and is cut at the limit of 25; less the 18 of the sand top
    // that leaves 7. The values of the grid, and not only the name and remark, came back with the
    // project.
    EXPECT_NEAR(again->Grid()->GetValue(9, 0), 7, 1e-6);
}
