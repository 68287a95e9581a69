// The FEFLOW layer elevation export and the 3D grid histogram, each started
// from its command in the main window's menus and driven through its wizard:
// the elevation file FEFLOW reads, and histograms equal to numpy's on the
// same bins and voxels.
#include "AppFixture.h"

#include "TestUtils.h"
#include "ekFrameSelectOrderedList.h"
#include "ekThemesFeflowWizardView.h"
#include "ekThemesHistoWizardView.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvMainForm.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

QAction *AnalysisMenuCommand(QMainWindow &AWindow, const QString &AMenu, const QString &AName)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == AMenu && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->objectName() == AName)
                    return a;
    return nullptr;
}

// Runs AStep on the next modal window of type T once it is shown.
template <class T> void OnNextAnalysisModal(std::function<void(T *)> AStep)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, AStep] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            AStep(w);
        }
    });
    timer->start();
}

struct AnalysisManagers
{
    AnalysisManagers()
    {
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
    }
    ~AnalysisManagers()
    {
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    AnalysisManagers(const AnalysisManagers &) = delete;
    AnalysisManagers &operator=(const AnalysisManagers &) = delete;
};

// Answers the file dialogs with the next of the given names ("" cancels).
struct AnalysisFileAnswers
{
    explicit AnalysisFileAnswers(QStringList ANames) : Names(std::move(ANames))
    {
        Old = SetFileNameUi([this](TFileNameQuestion &q) {
            Titles << q.Title;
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

QStringList AnalysisLines(const QString &AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class AnalysisThemes : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        AppFixture::TearDown();
    }
    TekKvSurface *AddFlatSurface(const QString &AName, TekKvObject *AParent, double AMinX, double AMaxX, double AZ)
    {
        TGrid g(TGridValueType::gvtDouble);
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
    QAction *command = AnalysisMenuCommand(*main, QStringLiteral("Hydro"), QStringLiteral("aFileExportFeflow"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    AnalysisFileAnswers files({nodes, out});
    QStringList offered;
    QString refusedMesh;
    QString refusedLayers;
    OnNextAnalysisModal<TfrmFeflowWizard>([&](TfrmFeflowWizard *w) {
        ASSERT_TRUE(w->Wizard->GoNext());
        // No file yet: the page stays.
        EXPECT_FALSE(w->Wizard->GoNext());
        refusedMesh = asked.value(asked.size() - 1);
        w->bCoordinateFile->click();
        ASSERT_TRUE(w->Wizard->GoNext());
        EXPECT_EQ(w->cbSurfaceGroup->currentText(), QStringLiteral("Layer model"));
        for (int i = 0; i < w->frmTFrameSelectOrderedList1->lbInput->count(); ++i)
            offered << w->frmTFrameSelectOrderedList1->lbInput->item(i)->text();
        EXPECT_FALSE(w->Wizard->GoNext());
        refusedLayers = asked.value(asked.size() - 1);
        w->frmTFrameSelectOrderedList1->AddSelected({QStringLiteral("Top"), QStringLiteral("Bottom")});
        ASSERT_TRUE(w->Wizard->GoNext());
        w->bOutputFile->click();
        w->Wizard->FinishButton()->click();
    });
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
    EXPECT_EQ(AnalysisLines(out), expected);

    // A node file whose X is not a number: the message, and the earlier output stays as it was.
    const QString bad = tmp.filePath(QStringLiteral("bad.dat"));
    ASSERT_TRUE(kvtest::writeFile(bad, "NODE X Y Z ELEM SLICE\r\n1 x10 20 0 7 1\r\n"));
    AnalysisFileAnswers again({bad, out});
    OnNextAnalysisModal<TfrmFeflowWizard>([&](TfrmFeflowWizard *w) {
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
                  + QStringLiteral(". Make sure X, Y and Slice is in coloum 2, 3 and 6."));
    EXPECT_EQ(AnalysisLines(out), expected);
}

class AnalysisHistogram : public AnalysisThemes
{
protected:
    // A 3D grid of 6 x 5 x 8 cells 10 m apart (z 0 to 70) from AValue(i, j, k); blank where it gives nan.
    TekKvGrid3D *AddGrid3D(const QString &AName, TGridValueType AType,
                           const std::function<double(int, int, int)> &AValue)
    {
        TGrid g(AType);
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
    static double Resistivity(int i, int j, int k)
    {
        if (i == 2 && j == 3)
            return std::nan("");
        // Values from -7 up to about 160, some exactly on bin edges of 10.
        return std::fmod(i * 37.0 + j * 11.0 + k * 23.0, 167.0) - 7.0;
    }
    static double Lithology(int i, int j, int k) { return double((i + 2 * j + k) % 5); }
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
        QStringList args = {QStringLiteral("-c"),
                            QStringLiteral("import sys, numpy\n"
                                           "v = numpy.loadtxt(sys.argv[1], ndmin=1)\n"
                                           "e = numpy.array([float(x) for x in sys.argv[2:]])\n"
                                           "print(' '.join(str(c) for c in numpy.histogram(v, bins=e)[0]))\n"),
                            AValuesFile};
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

TEST_F(AnalysisHistogram, BinsOfTheChosenVoxelsEqualNumpyInEveryMode)
{
    const AnalysisManagers managers;
    ASSERT_NE(AddGrid3D(QStringLiteral("Resistivity"), TGridValueType::gvtDouble, Resistivity), nullptr);
    TekKvGrid3D *litho = AddGrid3D(QStringLiteral("Lithology"), TGridValueType::gvtByte, Lithology);
    ASSERT_NE(litho, nullptr);
    // Code 4 has no symbol: no bar for it. Code 3 is CLAY.
    litho->Symbols()->Clear();
    litho->Symbols()->AddNew(0, QStringLiteral("sand"), QStringLiteral("Sand"), clLime);
    litho->Symbols()->AddNew(1, QStringLiteral("gravel"), QStringLiteral("Gravel"), clGray);
    litho->Symbols()->AddNew(3, QStringLiteral("clay"), QStringLiteral("Clay"), clRed);
    // Limits: voxels with centre z <= 55 and z > 15 count.
    AddFlatSurface(QStringLiteral("Upper"), nullptr, -10, 60, 55);
    AddFlatSurface(QStringLiteral("Lower"), nullptr, -10, 60, 15);
    main->KalvoraManager()->RefreshTree();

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
    QAction *command = AnalysisMenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aHisto"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Mode) + (c.Limited ? " limited" : ""));
        const QString mode = QString::fromLatin1(c.Mode);
        const QString exported = tmp.filePath(mode + (c.Limited ? "_l" : "") + QStringLiteral(".txt"));
        AnalysisFileAnswers files({exported});
        QString title;
        OnNextAnalysisModal<TfrmHistoWizard>([&](TfrmHistoWizard *w) {
            ASSERT_TRUE(w->Wizard->GoNext());
            (mode == "float"    ? w->rbFloating3DGrid
             : mode == "masked" ? w->rbFloatingMasked
                                : w->rbDiscrete3DGrid)
                ->setChecked(true);
            EXPECT_EQ(w->cbFloatingGrid->currentText(), QStringLiteral("Resistivity"));
            EXPECT_EQ(w->cbDiscreteGrid->currentText(), QStringLiteral("Lithology"));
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
            w->cbLowerSurface->setCurrentText(QStringLiteral("Upper"));
            if (c.Limited) {
                EXPECT_FALSE(w->Wizard->GoNext());
                EXPECT_EQ(asked.value(asked.size() - 1), QStringLiteral("Please select two different surfaces"));
            }
            w->cbLowerSurface->setCurrentText(QStringLiteral("Lower"));
            w->seBinStart->setValue(c.Start);
            w->seBinSize->setValue(c.Size);
            ASSERT_TRUE(w->Wizard->GoNext()); // the histogram page counts at once
            EXPECT_EQ(w->bUpdateBins->isEnabled(), mode != "discrete");
            title = w->cGrid->Title() ? w->cGrid->Title()->text() : QString();
            w->bExportValues->click();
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
                    if (c.Limited && !(z <= 55 && z > 15))
                        continue;
                    const double v = mode == "discrete" ? Lithology(i, j, k) : Resistivity(i, j, k);
                    if (std::isnan(v))
                        continue;
                    const int code = int(Lithology(i, j, k));
                    if (mode == "masked" && code != 0 && code != 3)
                        continue;
                    values += QByteArray::number(v, 'g', 17) + '\n';
                }
        const QString valuesFile = tmp.filePath(QStringLiteral("values.txt"));
        ASSERT_TRUE(kvtest::writeFile(valuesFile, values));
        std::vector<double> edges;
        const QStringList counts = ExportedCounts(exported, &edges);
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
        EXPECT_EQ(int(edges.size()), int(std::ceil((LargestResistivity() - c.Start) / c.Size)) + 2);
        edges.push_back(c.Start + double(edges.size()) * c.Size);
        EXPECT_EQ(counts.join(QLatin1Char(' ')), NumpyHistogram(valuesFile, edges));
    }
}

TEST_F(AnalysisHistogram, UpdateBinsRecountsTheFirstCopyAndRefusesImpossibleBins)
{
    const AnalysisManagers managers;
    TekKvGrid3D *res = AddGrid3D(QStringLiteral("Resistivity"), TGridValueType::gvtDouble, Resistivity);
    ASSERT_NE(res, nullptr);
    main->KalvoraManager()->RefreshTree();
    QAction *command = AnalysisMenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aHisto"));
    ASSERT_TRUE(command && command->isEnabled());
    const QString first = tmp.filePath(QStringLiteral("first.txt"));
    const QString second = tmp.filePath(QStringLiteral("second.txt"));
    AnalysisFileAnswers files({first, second});
    double xMaxKept = 0;
    QString tooMany;
    OnNextAnalysisModal<TfrmHistoWizard>([&](TfrmHistoWizard *w) {
        w->Wizard->GoNext();
        w->Wizard->GoNext();
        ASSERT_TRUE(w->Wizard->GoNext());
        w->bExportValues->click();
        // The user's axis, a new bin size, and the grid object changed meanwhile.
        w->seXMax->setValue(123);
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
    EXPECT_EQ(xMaxKept, 123);
    EXPECT_TRUE(tooMany.startsWith(QStringLiteral("Too many bins"))) << tooMany.toStdString();
    std::vector<double> e1;
    std::vector<double> e2;
    const QStringList c1 = ExportedCounts(first, &e1);
    const QStringList c2 = ExportedCounts(second, &e2);
    // The same voxels in both (the copy of the first count), binned by 10 and by 5.
    auto total = [](const QStringList &AList) {
        long long t = 0;
        for (const QString &s : AList)
            t += s.toLongLong();
        return t;
    };
    EXPECT_EQ(total(c1), total(c2));
    EXPECT_EQ(e2.size(), std::size_t(std::ceil(LargestResistivity() / 5)) + 2);
}
