// The datasets as the program sets them up at start-up: the dataset manager
// is made before the source manager, and the project's "Cache", "Datasets"
// and "CacheFileCounter" nodes go through the project filer on save and load.
#include "kvBaseProject.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvSourcesInProgram.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folders, global object, scene and installed managers, so
// nothing is carried over through them. The object manager is a plain member and outlives
// TearDown, which is why the global object is told to let go of it there.
class DatasetsInProgram : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QTemporaryDir tmp;
    std::unique_ptr<TekKalvoraGlobal> global;
    TekKalvoraManager objects;
    std::unique_ptr<TekKalvora> scene;
    void SetUp() override
    {
        global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), root.path());
        global->SetKalvoraManager(&objects);
        scene = std::make_unique<TekKalvora>(nullptr, true);
        RegisterBaseKvObjectClasses();
        // The project area is X 1000 to 3000 and Y 2000 to 5000, so its centre is (2000, 3500).
        // The preview test places its image by this.
        CreateBaseProject(scene.get(), true, false, false, false, false, true, TqmExtent(1000, 3000, 2000, 5000));
        // The program's start-up order.
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
    }
    void TearDown() override
    {
        RemoveDatasetsFromProgram();
        RemoveSourcesFromProgram();
        // The scene goes while the global object still exists, and the global object drops its
        // pointer to the object manager before it is destroyed itself.
        scene.reset();
        global->SetKalvoraManager(nullptr);
        global.reset();
    }
};

TEST_F(DatasetsInProgram, ProjectSaveAndLoadKeepTheDatasetsAndTheirPreviews)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(KalvoraSourceManager(), nullptr);
    TekKvSource *src = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName(QStringLiteral("Terrain file"));
    // The cast checks that the factory built the grid class itself and not just some dataset with
    // the grid type; the fields set below exist only there.
    auto *grid = dynamic_cast<TekKvDatasetGrid *>(m->AddNewDataset(TekKvDatasetType::dstGrid));
    ASSERT_NE(grid, nullptr);
    grid->SetDatasetName(QStringLiteral("Terrain"));
    // The link to the source is by name, so this text has to match the name given to the source
    // above. The InUse() check after the save depends on it.
    grid->SetSourceName(QStringLiteral("Terrain file"));
    grid->ModDBBandID = 4;
    grid->UpdateMetaDataFromGrid(nullptr);
    QImage preview(10, 10, QImage::Format_RGB32);
    preview.fill(Qt::red);
    // The image covers X 1500 to 2500 and Y 3000 to 4000, which has the same centre as the project
    // area. Pixel (150, 150), read before the save and again after the load, is expected to fall
    // inside the red.
    grid->DrawPreviewGraphic(preview, TqmExtent(1500, 2500, 3000, 4000));
    auto *g3 = dynamic_cast<TekKvDatasetGrid3D *>(m->AddNewDataset(TekKvDatasetType::dstGrid3D));
    ASSERT_NE(g3, nullptr);
    g3->SetDatasetName(QStringLiteral("Block"));
    auto *ts = dynamic_cast<TekKvDatasetGridTS *>(m->AddNewDataset(TekKvDatasetType::dstGridTS));
    ASSERT_NE(ts, nullptr);
    ts->SetDatasetName(QStringLiteral("Heads"));
    ts->LastStep = 9;
    const QRgb centre = grid->PreviewBitmap().pixel(150, 150);

    // Collects the texts of messages shown during the save and the load; the last check wants
    // none.
    kvtest::TAnswers answers;
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_NE(filer, nullptr);
    const QString file = tmp.filePath(QStringLiteral("p.kvmod"));
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    // The source is in use now, through the dataset.
    EXPECT_TRUE(src->InUse());

    // With the list emptied first, whatever is found after the load must come from the file. The
    // pointers taken before this line are not used again; the datasets are looked up by name.
    m->Clear();
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();
    ASSERT_EQ(m->Count(), 3);
    auto *g = dynamic_cast<TekKvDatasetGrid *>(m->GetDataset(QStringLiteral("Terrain")));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ModDBBandID, 4);
    EXPECT_EQ(g->SourceName(), QStringLiteral("Terrain file"));
    EXPECT_NE(dynamic_cast<TekKvDatasetGrid3D *>(m->GetDataset(QStringLiteral("Block"))), nullptr);
    auto *h = dynamic_cast<TekKvDatasetGridTS *>(m->GetDataset(QStringLiteral("Heads")));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->LastStep, 9);
    // The preview came back from the cache file stored in the project (JPEG:
    // the colour is close, not equal).
    EXPECT_FALSE(g->PreviewBitmap().isNull());
    EXPECT_GT(qRed(g->PreviewBitmap().pixel(150, 150)), 200);
    EXPECT_EQ(qRed(centre), 255);
    EXPECT_GE(m->CacheFileCounter(), 1);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatasetsInProgram, ObjectsUsingADatasetAreFoundThroughTheScene)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = m->AddNewDataset(TekKvDatasetType::dstGrid);
    d->SetDatasetName(QStringLiteral("Terrain"));
    EXPECT_FALSE(d->InUse());
    // Scene objects answer through their dataset handles.
    TekKvObject *data = nullptr;
    // Root objects can be of other classes, so the cast may give null; the loop ends at the first
    // one that fits.
    for (int i = 0; i < scene->RootObjects()->Count() && !data; ++i)
        data = dynamic_cast<TekKvObject *>(scene->RootObjects()->Children(i));
    ASSERT_NE(data, nullptr);
    auto *user = new TekKvObject(data);
    data->AddChild(user);
    // The test owns the handle, while the object's list makes it count as a user of "Terrain". It
    // is taken off the list at the end, before the unique_ptr frees it.
    std::unique_ptr<TekDatasetHandle> handle = user->DatasetHandles().AddNew(QStringLiteral("Terrain"));
    EXPECT_TRUE(d->InUse());
    // "Terrain" is the one dataset here and it is now used, so none is left over.
    EXPECT_EQ(m->GetNotInUseCount(), 0);
    user->DatasetHandles().Remove(handle.get());
}

} // namespace

// Projects of older versions name the wells dataset "TekKvDatasetJupiter": it
// loads as whatever class the wells dataset registered.
TEST_F(DatasetsInProgram, OlderWellsClassNameLoadsAsTheWellsDataset)
{
    class TWells : public TekKvDataset
    {
    public:
        TWells() { FDatasetType = TekKvDatasetType::dstWells; }
        QString ClassName() const override { return QStringLiteral("TekKvDatasetWells"); }
    };
    // Registration is static, so it names the class and not the installed manager. The test's own
    // class is given for the wells type, and the old name has to lead to it.
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetWells"), TekKvDatasetType::dstWells,
                                                   [] { return std::make_unique<TWells>(); });
    TekKalvoraDatasetManager &manager = *KalvoraDatasetManager();
    QDomDocument doc;
    // The old class name is in lower case, so the lookup must ignore case as well as translate the
    // name. The second entry names a class that nobody registered.
    ASSERT_TRUE(doc.setContent(QStringLiteral("<Kalvora><Datasets>"
                                              "<Dataset><ClassName>tekkvdatasetjupiter</ClassName>"
                                              "<DatasetName>Boreholes</DatasetName></Dataset>"
                                              "<Dataset><ClassName>TekKvDatasetNoSuch</ClassName></Dataset>"
                                              "</Datasets></Kalvora>")));
    manager.LoadXML(doc, doc.documentElement(), QLatin1Char('.'));
    // One dataset from two entries: the unknown class is passed over and does not spoil the entry
    // before it.
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.GetItem(0)->DatasetType(), TekKvDatasetType::dstWells);
    EXPECT_EQ(manager.GetItem(0)->ClassName(), QStringLiteral("TekKvDatasetWells"));
    EXPECT_EQ(manager.GetItem(0)->DatasetName(), QStringLiteral("Boreholes"));
    manager.Clear();
}
