// The Add Data wizard driven page by page (offscreen) for the files that go
// from Local Source straight to Finish: a 3D grid file becomes a 3D grid of
// every node the file holds, a file that is no 3D grid is refused on its
// page, and a DXF file becomes a mesh object once such objects exist (until
// then its choice is disabled with the reason).
#include "kvCapabilities.h"
#include "WizardSupport.h"

#include "kvClassRegistry.h"
#include "kvDatasetFiles.h"
#include "kvDatasetGrid3D.h"
#include "kvFreeform.h"
#include "kvGrid3D.h"
#include "kvFileNamesQuestion.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObjectInterfaces.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

// Adds the 3D grid classes to the project the base fixture sets up. The freeform-file class is not
// registered here, because one of the DXF tests checks the wizard without it; the tests that need
// it register it themselves and take it out again.
class FileObjectsWizard : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, so the project is set up by the time the 3D grid class is
        // registered on top of it.
        ProjectFixture::SetUp();
        RegisterGrid3DKvObjectClasses();
    }
};

// A 3D grid of 6 x 4 x 3 nodes, value i + 10 j + 100 k, one node blank; it
// reaches past the scene extent's east edge.
struct TGrid3DFile
{
    // Three different counts, so two swapped axes would show up in the checks of the node counts.
    // The writer and the checks both use them: 6 * 4 * 3 = 72 nodes.
    static constexpr int NX = 6, NY = 4, NZ = 3;
    static QString Write(const QString &AFileName)
    {
        TGrid g(TGridValueType::gvtSingle);
        // The first three coordinates are the low corner (east, north, elevation) and the next
        // three the high one; the node counts follow in the same axis order.
        g.InitGrid(518000, 6105000, -90, 523000, 6108000, -10, NX, NY, NZ, TGridValueType::gvtSingle);
        // Every index stays below 10, so a value spells out its node: i = 5, j = 3, k = 2 gives
        // 235. No two nodes share a value, and one read from the wrong place changes what the test
        // compares.
        for (int k = 0; k < NZ; ++k)
            for (int j = 0; j < NY; ++j)
                for (int i = 0; i < NX; ++i)
                    g.SetValue(i, j, k, i + 10 * j + 100 * k);
        // This node would have held 2 + 10 + 100 = 112. That is neither the lowest value (0) nor
        // the highest (235), so blanking it changes the sum and the count but leaves the value
        // range alone.
        g.SetValueBlank(2, 1, 1);
        // An ASSERT_ macro cannot be used in a function that returns a value, so a failed save is
        // recorded here and the file name is returned all the same.
        EXPECT_TRUE(g.SaveGRD3Binary(AFileName, false));
        return AFileName;
    }
};

TEST_F(FileObjectsWizard, AGrid3DFileBecomesA3DGridOfAllItsNodes)
{
    const QString file = TGrid3DFile::Write(work.filePath("Layers model.grd3"));
    kvtest::TAnswers answers;
    {
        // The wizard and its driver exist only inside this block, so the checks below look at what
        // the project itself holds once the wizard is gone.
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        // The test clicks no file kind: handing over a .grd3 file must have chosen this button
        // already.
        ASSERT_TRUE(d.Child<QAbstractButton>("rb3DGrid")->isChecked());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Finish"}));
        EXPECT_EQ(d.Child<QComboBox>("cboGroup")->currentText(), "3D Grids");
        d.Type("leObjectName", "Layers");
        ASSERT_TRUE(wizard.FinishClick())
            << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    }
    // Runs twice, on the fresh objects and again after the project is saved and reopened. It looks
    // up the grid, its parent and its dataset anew on each run, so no pointer is carried across
    // the reopening.
    auto check = [&] {
        const std::vector<TekKvGrid3D *> grids = Objects<TekKvGrid3D>();
        ASSERT_EQ(grids.size(), 1u);
        TekKvGrid3D *g = grids[0];
        EXPECT_EQ(g->DisplayName(), "Layers");
        EXPECT_EQ(g->GridDatasetName(), "Layers");
        auto *parent = dynamic_cast<TekKvObject *>(g->Parent());
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->DisplayName(), "3D Grids");
        ASSERT_NE(g->Grid(), nullptr);
        const TGrid &grid = *g->Grid();
        // Every node of the file, also those outside the scene extent.
        EXPECT_EQ(grid.NumNodesX(), TGrid3DFile::NX);
        EXPECT_EQ(grid.NumNodesY(), TGrid3DFile::NY);
        EXPECT_EQ(grid.NumNodesZ(), TGrid3DFile::NZ);
        // The sum and the count are taken over the nodes that are not blank. Together they show
        // that the values arrived and that exactly one node is blank.
        double sum = 0;
        int values = 0;
        for (int k = 0; k < TGrid3DFile::NZ; ++k)
            for (int j = 0; j < TGrid3DFile::NY; ++j)
                for (int i = 0; i < TGrid3DFile::NX; ++i)
                    if (!grid.NodeIsBlank(i, j, k)) {
                        sum += grid.GetValue(i, j, k);
                        ++values;
                    }
        const int nodes = TGrid3DFile::NX * TGrid3DFile::NY * TGrid3DFile::NZ;
        EXPECT_EQ(values, nodes - 1);
        // The sum is worked out from the value formula, not from the grid: the mean is 2.5 + 15 +
        // 100 = 117.5, times 72 nodes gives 8460. Without the blank node's 112 the grid must add
        // up to 8348.
        double want = 0;
        for (int k = 0; k < TGrid3DFile::NZ; ++k)
            for (int j = 0; j < TGrid3DFile::NY; ++j)
                for (int i = 0; i < TGrid3DFile::NX; ++i)
                    want += i + 10 * j + 100 * k;
        EXPECT_DOUBLE_EQ(sum, want - (2 + 10 + 100));
        auto *ds = dynamic_cast<TekKvDatasetGrid3D *>(Datasets().GetDataset("Layers"));
        ASSERT_NE(ds, nullptr);
        // The dataset counts nodes, not values, so the blank node is included: 72 here against the
        // 71 values counted above.
        EXPECT_EQ(ds->NodesX() * ds->NodesY() * ds->NodesZ(), nodes);
    };
    check();
    // Everything is shown at first: the value limits are the grid's range.
    TekKvGrid3D *g = Objects<TekKvGrid3D>()[0];
    // The lowest value is that of node (0, 0, 0); the highest is that of the last node, 5 + 30 +
    // 200 = 235.
    EXPECT_DOUBLE_EQ(g->LimitsValueMin, 0);
    EXPECT_DOUBLE_EQ(g->LimitsValueMax,
                     (TGrid3DFile::NX - 1) + 10 * (TGrid3DFile::NY - 1) + 100 * (TGrid3DFile::NZ - 1));
    EXPECT_TRUE(g->NodeCubesVisible());
    ASSERT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Sources().Items(0)->SourceSubType(), TekKvSourceSubType::sstFileGRD3);
    SaveAndReopen();
    check();
}

TEST_F(FileObjectsWizard, SelectMultipleMakesOneObjectPerFileAndStartsMany3DGridsDisabled)
{
    struct Case
    {
        // Files is the number of files picked at once; RestEnabled says whether the grids after
        // the first are expected to start enabled.
        int Files;
        bool RestEnabled;
    };
    // Three and five files lie on either side of the limit of four. Both passes work in the same
    // project, so the file names carry the number of files ("Set3Part0", "Set5Part0") to keep the
    // passes apart.
    for (const Case c : {Case{3, true}, Case{5, false}}) {
        QStringList files;
        for (int i = 0; i < c.Files; ++i)
            files << TGrid3DFile::Write(work.filePath(QStringLiteral("Set%1Part%2.grd3").arg(c.Files).arg(i)));
        kvtest::TAnswers answers;
        // The dialog starts in the folder of the last source file.
        const QString lastDir = work.filePath(QStringLiteral("last%1").arg(c.Files));
        ASSERT_TRUE(QDir().mkpath(lastDir));
        ASSERT_NE(ProgramRegistry(), nullptr);
        // The folder is stored before Browse is pressed, because the dialog's start folder is read
        // from this setting. Each pass has a folder of its own, so a value left from the first
        // pass would be noticed in the second.
        ProgramRegistry()->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"), lastDir);
        QString startedIn;
        // Takes the place of the file dialog: it notes the folder the dialog would have started
        // in, answers with the whole list, and returns true as if the user had accepted. The
        // previous handler is kept and put back after the wizard is done.
        const TFileNamesHandler old = SetFileNamesUi([&files, &startedIn](TFileNamesQuestion &AQ) {
            startedIn = AQ.Directory;
            AQ.FileNames = files;
            return true;
        });
        {
            W wizard;
            Driver d(wizard);
            // The two steps past Welcome and Start are taken by hand, since the files come from
            // the Browse button here and not from a single name passed to ToLocalSource.
            ASSERT_TRUE(d.Next());
            ASSERT_TRUE(d.Next());
            ASSERT_EQ(d.Page(), W::wpSourceLocal);
            auto *multi = d.Child<QAbstractButton>("rbMultiSelect");
            ASSERT_TRUE(multi->isEnabled()) << multi->toolTip().toStdString();
            // Multiple selection is switched on before Browse, so the list of files comes in while
            // the page is in that mode.
            multi->click();
            d.Click("bSourceBrowse");
            EXPECT_EQ(startedIn, lastDir);
            ASSERT_TRUE(d.Child<QAbstractButton>("rb3DGrid")->isChecked());
            ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
            // Every grid is named after its file: the name box says so and takes nothing.
            auto *name = d.Child<QLineEdit>("leObjectName");
            EXPECT_EQ(name->text(), QStringLiteral("(automatic)"));
            EXPECT_FALSE(name->isEnabled());
            EXPECT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
        }
        SetFileNamesUi(old);
        std::vector<TekKvGrid3D *> made;
        // Grids from the first pass are still in the project: in the second pass there are 3 + 5 =
        // 8. Filtering by "Set5" in the dataset name leaves the five of this pass.
        for (TekKvGrid3D *g : Objects<TekKvGrid3D>())
            if (g->GridDatasetName().contains(QStringLiteral("Set%1").arg(c.Files)))
                made.push_back(g);
        ASSERT_EQ(int(made.size()), c.Files);
        int enabled = 0;
        for (TekKvGrid3D *g : made) {
            enabled += g->Enabled() ? 1 : 0;
            EXPECT_NE(Datasets().GetDataset(g->GridDatasetName()), nullptr) << g->DisplayName().toStdString();
        }
        // The first always; the others only when fewer than 4 files were chosen.
        EXPECT_EQ(enabled, c.RestEnabled ? c.Files : 1);
        // An object is named after its file without the extension: "Set3Part0.grd3" gives
        // "Set3Part0".
        for (int i = 0; i < c.Files; ++i)
            EXPECT_NE(TekKalvoraManager::GetKvObject(QStringLiteral("Set%1Part%2").arg(c.Files).arg(i)), nullptr);
    }
}

TEST_F(FileObjectsWizard, AFileThatIsNo3DGridIsRefusedOnLocalSource)
{
    const struct
    {
        // Three ways not to be a 3D grid: a 2 x 2 text grid of two dimensions, a file of no bytes,
        // and a file of four letters with nothing after them.
        const char *Name;
        QByteArray Text;
    } cases[] = {{"surfer.grd3", "DSAA\n2 2\n0 1\n0 1\n0 1\n1 2\n3 4\n"}, {"empty.grd3", ""}, {"text.grd3", "GRD3"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = work.filePath(c.Name);
        kvtest::writeFile(file, c.Text);
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        // The extension alone picks the file kind, so the button is checked even for these files;
        // the content is looked at when Next is pressed.
        ASSERT_TRUE(d.Child<QAbstractButton>("rb3DGrid")->isChecked());
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(d.Page(), W::wpSourceLocal);
        EXPECT_TRUE(wizard.LastMessage().startsWith("Source file and type not compatible!"))
            << wizard.LastMessage().toStdString();
        EXPECT_FALSE(d.FinishEnabled());
        // The answer is set before Cancel so that a question asked on the way out is answered with
        // Yes.
        answers.SetAnswer(TModalResult::mrYes);
        wizard.CancelClick();
        // The cases share one project, so these zeros also give the next case an empty start.
        EXPECT_EQ(Sources().Count(), 0);
        EXPECT_EQ(Datasets().Count(), 0);
    }
}

// A stand-in for the freeform-file object: it takes its dataset by name and
// counts its reads, noting its name and group at the first.
class TStubMesh : public TekKvObject, public IekKvDatasetObject
{
public:
    using TekKvObject::TekKvObject;
    // The same name as the one the maker is registered under below, so the program takes the stub
    // for the freeform file.
    QString ClassName() const override { return QStringLiteral("TekKvFreeformFile"); }
    void SetObjectDatasetName(const QString &AName) override { Dataset = AName; }
    bool RefreshData() override
    {
        // Name and group are noted at the first read only. If the wizard read the object before
        // naming and placing it, the later correct values would not hide that.
        if (++Reads == 1) {
            NameAtRead = DisplayName();
            if (auto *parent = dynamic_cast<TekKvObject *>(Parent()))
                GroupAtRead = parent->DisplayName();
        }
        // Succeeds only if a dataset of the noted name exists and is a freeform-file dataset; a
        // missing one or one of another class gives false.
        return dynamic_cast<TekKvDatasetFreeformFile *>(KalvoraDatasetManager()->GetDataset(Dataset)) != nullptr;
    }
    QString Dataset, NameAtRead, GroupAtRead;
    int Reads = 0;
};

TEST_F(FileObjectsWizard, ADxfFileIsOfferedOnlyWhenMeshObjectsExist)
{
    const QString dxf = kvtest::sharedTestDataDir() + "/real/dxf/3dface.dxf";
    ASSERT_TRUE(QFileInfo::exists(dxf));
    kvtest::TAnswers answers;
    {
        // No freeform-file object in this program: disabled, with the reason.
        W wizard;
        // First half: no maker is registered for the class, so the choice is disabled and Next has
        // no usable file kind. This wizard is gone before the class is registered below.
        Driver d(wizard);
        d.ToLocalSource(answers, dxf);
        auto *r = d.Child<QAbstractButton>("rbDXF");
        EXPECT_FALSE(r->isEnabled());
        EXPECT_FALSE(r->isChecked());
        EXPECT_TRUE(r->toolTip().startsWith("Not available in this version: needs ")) << r->toolTip().toStdString();
        EXPECT_FALSE(KvCommandNeeds(r).isEmpty());
        EXPECT_FALSE(d.Next());
    }
    RegisterKvObjectClass(QStringLiteral("TekKvFreeformFile"),
                          [](TComponent *o) -> TekKvObject * { return new TStubMesh(o); });
    // Registering an empty maker takes the class out again. As a destructor it also runs when an
    // ASSERT_ ends the test early, and because it is declared before the wizard it runs after the
    // wizard is destroyed.
    struct Unregister
    {
        ~Unregister() { RegisterKvObjectClass(QStringLiteral("TekKvFreeformFile"), {}); }
    } unregister;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, dxf);
    ASSERT_TRUE(d.Child<QAbstractButton>("rbDXF")->isChecked());
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Finish"}));
    // No group is proposed; the mesh goes to "Data".
    EXPECT_TRUE(d.Child<QComboBox>("cboGroup")->currentText().isEmpty());
    d.Type("leObjectName", "Faces");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    auto *mesh = dynamic_cast<TStubMesh *>(wizard.CreatedObject());
    ASSERT_NE(mesh, nullptr);
    // One read in total, and it came after naming and placing, as the name and group noted at that
    // read show.
    EXPECT_EQ(mesh->Reads, 1);
    EXPECT_EQ(mesh->NameAtRead, "Faces");
    EXPECT_EQ(mesh->GroupAtRead, "Data");
    EXPECT_EQ(mesh->Dataset, "Faces");
    EXPECT_DOUBLE_EQ(mesh->Easting(), 0);
    EXPECT_DOUBLE_EQ(mesh->Northing(), 0);
    ASSERT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Sources().Items(0)->SourceType(), TekKvSourceType::stDXF);
    // Both paths are made canonical first, since the source may spell the same file differently,
    // for example through a link or with "..".
    EXPECT_EQ(QFileInfo(Sources().Items(0)->GetSource()).canonicalFilePath(), QFileInfo(dxf).canonicalFilePath());
}

// The real freeform file: the drawing's faces through the mesh converter, as
// many triangles as assimp reads in the file.
TEST_F(FileObjectsWizard, ADxfFileBecomesAFreeformFileWithTheDrawingsTriangles)
{
    const QString dxf = kvtest::sharedTestDataDir() + "/real/dxf/shafts_small.dxf";
    // Used when the assimp program is not installed; otherwise the number it prints for the same
    // file replaces it.
    int expected = 343;
    if (kvtest::haveProgram(QStringLiteral("assimp"))) {
        QString info;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("assimp"), {QStringLiteral("info"), dxf}, &info), 0);
        // Takes the digits after "Faces:" in the program's report. If the report has no such line
        // the test stops, as there is nothing to compare with.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Faces:\\s+(\\d+)")).match(info);
        ASSERT_TRUE(m.hasMatch());
        expected = m.captured(1).toInt();
    }
    RegisterFreeformKvObjectClasses();
    // The real class goes under the same name as the stub of the test above, so it is taken out at
    // the end for tests that rely on its absence.
    struct Unregister
    {
        ~Unregister() { RegisterKvObjectClass(QStringLiteral("TekKvFreeformFile"), {}); }
    } unregister;
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, dxf);
    ASSERT_TRUE(d.Child<QAbstractButton>("rbDXF")->isChecked());
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    d.Type("leObjectName", "Shafts");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    auto *mesh = dynamic_cast<TekKvFreeformFile *>(wizard.CreatedObject());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->DatasetName(), "Shafts");
    EXPECT_EQ(mesh->TriangleCount(), expected) << answers.Texts.join('\n').toStdString();
}

} // namespace
