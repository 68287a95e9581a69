// The dataset manager: unique names and lookup, class names read from a
// project, sorting, deleting what no scene object uses, and the project's
// "Cache" / "Datasets" nodes with the cache files they bring along.
#include "DatasetTestTypes.h"

#include "kvCacheManager.h"
#include "kvDatasetFiles.h"
#include "kvKalvoraSettings.h"
#include "kvUserQuestion.h"
#include "qmWorldFile.h"
#include "scene/kvComponent.h"

#include "TestUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Plays a scene object that uses datasets by name. The manager reaches it through the client
// provider as a raw pointer, so the test keeps ownership and must keep it alive while the manager
// asks. Names is what it claims to use; Reloaded records which reloads reach it.
class FakeClient final : public IekKvDatasetClient
{
public:
    explicit FakeClient(QStringList ANames) : Names(std::move(ANames)) {}
    void GetUsedDatasets(QStringList &AList) override { AList << Names; }
    void ReloadDataset(const QString &AName) override { Reloaded << AName; }
    void ReloadDatasets() override {}
    void RenameDataset(const QString &, const QString &) override {}
    // Ignores case, unlike the manager's own GetDataset.
    bool UsesDataset(const QString &AName) override { return Names.contains(AName, Qt::CaseInsensitive); }
    QString ClientName() override { return QStringLiteral("client"); }
    TComponent *Client() override { return Object; }
    QStringList Names;
    // Null unless a test sets it; the world file test points it at the component that does or does
    // not drape the picture.
    TComponent *Object = nullptr;
    QStringList Reloaded;
};

class DatasetManager : public ::testing::Test
{
protected:
    // Declared before the manager, so it is destroyed after it and the cache folder exists for the
    // manager's whole life.
    QTemporaryDir cacheDir;
    TekKalvoraDatasetManager manager;

    // The test classes are registered before any dataset is created, and the cache folder is set
    // before any cache file name or preview is needed. The manager is then made the global one.
    void SetUp() override
    {
        RegisterTestDatasetClasses();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 100, 0, 100);
        manager.CacheManager()->SetCacheFolder(cacheDir.path());
        SetKalvoraDatasetManager(&manager);
    }
    // The global pointer is cleared here because the manager is a member of the fixture and is
    // destroyed soon after.
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        ResetProjectSettings();
    }
    // AddNewDataset gives null for a type it cannot create (see CreateByTypeAndSortByNameAndType),
    // and the result is used unchecked, so pass only types that can be created.
    TekKvDataset *AddNamed(TekKvDatasetType AType, const QString &AName)
    {
        TekKvDataset *d = manager.AddNewDataset(AType);
        d->SetDatasetName(AName);
        return d;
    }
    QStringList Names() const
    {
        QStringList r;
        for (int i = 0; i < manager.Count(); ++i)
            r << manager.GetItem(i)->DatasetName();
        return r;
    }
};

TEST_F(DatasetManager, NameRules)
{
    struct Case
    {
        QStringList existing;
        QString defaultName, unique;
    };
    const Case cases[] = {
        {{}, QStringLiteral("http://server/grids\\Terrain"), QStringLiteral("servergridsTerrain")},
        {{QStringLiteral("TERRAIN")}, QStringLiteral("Terrain"), QStringLiteral("Terrain1")},
        {{QStringLiteral("Terrain"), QStringLiteral("Terrain1")},
         QStringLiteral("Terrain"),
         QStringLiteral("Terrain2")},
        {{}, QStringLiteral("Wells"), QStringLiteral("Wells")},
    };
    for (const Case &c : cases) {
        // Names from the case before would otherwise count as taken and shift the number at the
        // end.
        manager.Clear();
        for (const QString &n : c.existing)
            AddNamed(TekKvDatasetType::dstGrid, n);
        EXPECT_EQ(manager.GetUniqueName(c.defaultName), c.unique) << c.defaultName.toStdString();
    }
    manager.Clear();
    TekKvDataset *terrain = AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("Terrain"));
    EXPECT_EQ(manager.GetDataset(QStringLiteral("Terrain")), terrain);
    // The lookup by name is exact in case, while DatasetNameExists finds the same spelling. Its
    // second argument leaves one dataset out of the search, so a dataset does not collide with its
    // own name.
    EXPECT_EQ(manager.GetDataset(QStringLiteral("terrain")), nullptr);
    EXPECT_TRUE(manager.DatasetNameExists(QStringLiteral("terrain"), nullptr));
    EXPECT_FALSE(manager.DatasetNameExists(QStringLiteral("terrain"), terrain));
    // A dataset may have an empty name. It then counts as an existing name, but GetDataset does
    // not return it for an empty string.
    AddNamed(TekKvDatasetType::dstGrid, QString());
    EXPECT_EQ(manager.GetDataset(QString()), nullptr);
    EXPECT_TRUE(manager.DatasetNameExists(QString(), nullptr));
}

TEST_F(DatasetManager, CreateByTypeAndSortByNameAndType)
{
    // Types the manager cannot create give null and add nothing to the list, which is why the
    // count is still 0.
    EXPECT_EQ(manager.AddNewDataset(TekKvDatasetType::dstNone), nullptr);
    EXPECT_EQ(manager.AddNewDataset(TekKvDatasetType::dstDHIWells), nullptr);
    EXPECT_EQ(manager.Count(), 0);

    AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("b"));
    AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("a"));
    AddNamed(TekKvDatasetType::dstTabular, QStringLiteral("c"));
    AddNamed(TekKvDatasetType::dstGraphic, QStringLiteral("d"));
    // The type comes first and the name decides within a type: the tabular "c", then the grids "a"
    // and "b", then the graphic "d". The datasets were added as b, a, c, d, so neither sort can
    // pass by leaving the order alone.
    manager.SortByNameAndType();
    EXPECT_EQ(Names(), (QStringList{"c", "a", "b", "d"}));
    manager.SortByName();
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(manager.DatasetTypeCount(TekKvDatasetType::dstGrid), 2);
}

TEST_F(DatasetManager, ClassNamesFromProject)
{
    QDomDocument doc;
    // Five things are checked at once: TekKvDatasetJupiter is read as a wells dataset, the class
    // name is matched without regard to case, an element whose class cannot be created is skipped
    // without a message, the element's own tag does not matter, and the file counter is read from
    // beside the datasets.
    doc.setContent(QStringLiteral(
        "<Project><Cache><Version>1</Version><CacheFiles/></Cache><Datasets>"
        "<Dataset><ClassName>TekKvDatasetJupiter</ClassName><DatasetName>Old wells</DatasetName></Dataset>"
        "<Dataset><ClassName>tekkvdatasetgrid</ClassName><DatasetName>Lower</DatasetName></Dataset>"
        "<Dataset><ClassName>TekKvDatasetDHIWells</ClassName><DatasetName>Skipped</DatasetName></Dataset>"
        "<Other><ClassName>TekKvDatasetTabular</ClassName><DatasetName>Any element</DatasetName></Other>"
        "</Datasets><CacheFileCounter>41</CacheFileCounter></Project>"));
    int messages = 0;
    auto old = SetMessageDlgHandler([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
        ++messages;
        return TModalResult::mrOk;
    });
    manager.LoadXML(doc, doc.documentElement(), QLatin1Char('.'));
    SetMessageDlgHandler(old);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(Names(), (QStringList{"Old wells", "Lower", "Any element"}));
    EXPECT_EQ(manager.GetItem(0)->DatasetType(), TekKvDatasetType::dstWells);
    EXPECT_EQ(manager.GetItem(1)->DatasetType(), TekKvDatasetType::dstGrid);
    EXPECT_EQ(manager.CacheFileCounter(), 41);
    // Listed caches are missing: every dataset rebuilds its preview later.
    EXPECT_TRUE(manager.GetItem(0)->MetaDataMustUpdate());
    QString shortName;
    // The counter was read as 41, so the first new name gets 42. The second call passes the name
    // already filled in and must get it back unchanged, without moving on to 43.
    manager.InitCacheFileNameShort(shortName, QStringLiteral(".jpg"));
    EXPECT_EQ(shortName, QStringLiteral("DAT_Dataset_42.jpg"));
    manager.InitCacheFileNameShort(shortName, QStringLiteral(".jpg"));
    EXPECT_EQ(shortName, QStringLiteral("DAT_Dataset_42.jpg"));
}

TEST_F(DatasetManager, DeleteAllUnusedAsksAndKeepsUsed)
{
    FakeClient user({QStringLiteral("Used")});
    // The provider adds to the list it is given. Without a client in that list, "Used" would count
    // as unused as well.
    manager.SetClientProvider([&](std::vector<IekKvDatasetClient *> &l) { l.push_back(&user); });
    AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("Used"));
    AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("Spare"));
    EXPECT_EQ(manager.GetNotInUseCount(), 1);
    struct Case
    {
        TModalResult answer;
        int left;
    };
    // The order matters, as both answers act on the same manager: "no" must leave both datasets,
    // so that "yes" still has "Spare" to delete.
    for (const Case &c : {Case{TModalResult::mrNo, 2}, Case{TModalResult::mrYes, 1}}) {
        auto old = SetMessageDlgHandler([&](const QString &, TMsgDlgType, TMsgDlgButtons) { return c.answer; });
        manager.DeleteAllUnused(true);
        SetMessageDlgHandler(old);
        EXPECT_EQ(manager.Count(), c.left);
    }
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Used")});
    // Only "Used" is left, so it is the first dataset. The reload has to reach the client under
    // the dataset's name.
    manager.ReloadDataset(manager.First());
    EXPECT_EQ(user.Reloaded, QStringList{QStringLiteral("Used")});
    // A dataset the manager does not hold: deleting it is an error, not a silent no-op.
    TestDataset stray(TekKvDatasetType::dstGrid, QStringLiteral("TekKvDatasetGrid"));
    EXPECT_THROW(manager.DeleteDataset(&stray), kv::EKvError);
}

TEST_F(DatasetManager, SaveWritesNewCachesAfterTheCacheNodeAndDropsUnused)
{
    // Two datasets with cache entries, one entry no dataset names, and one
    // new dataset whose preview was never written.
    auto *a = static_cast<TestDataset *>(AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("A")));
    // The casts rely on the fixture's SetUp, which registers the test classes before the manager
    // creates anything.
    auto *b = static_cast<TestDataset *>(AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("B")));
    a->SaveCache();
    b->SaveCache();
    // Put straight into the cache manager, so that no dataset refers to it.
    manager.CacheManager()->AddNew(QStringLiteral("DAT_Dataset_99.jpg"));
    auto *c = static_cast<TestDataset *>(AddNamed(TekKvDatasetType::dstGrid, QStringLiteral("C")));
    // The entries of A and B and the loose number 99. C has none yet.
    ASSERT_EQ(manager.CacheManager()->Count(), 3);

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Project"));
    doc.appendChild(root);
    QStringList files;
    manager.SaveXML(doc, root, files);

    const QDomElement cache = root.firstChildElement(QStringLiteral("Cache"));
    ASSERT_FALSE(cache.isNull());
    // The Cache node must come directly before the Datasets node.
    EXPECT_EQ(cache.nextSiblingElement().tagName(), QStringLiteral("Datasets"));
    const QString cacheText = [&] {
        QString s;
        QTextStream t(&s);
        cache.save(t, 0);
        return s;
    }();
    // The node was filled before the save tidied up the cache, so it still lists number 99 and
    // does not know C's file. That is also why C has to rebuild its preview after a reload.
    EXPECT_TRUE(cacheText.contains(QStringLiteral("DAT_Dataset_99.jpg")));
    EXPECT_FALSE(cacheText.contains(c->CacheFileNameShort()));
    // A and B took the numbers 1 and 2, so the save gives C number 3.
    EXPECT_EQ(c->CacheFileNameShort(), QStringLiteral("DAT_Dataset_3.jpg"));
    // The unused entry is dropped; the three used files go into the container.
    EXPECT_EQ(manager.CacheManager()->Count(), 3);
    // The count alone would not show the change: there were three entries before the save (A, B
    // and 99) and there are three after it (A, B and C).
    EXPECT_FALSE(manager.CacheManager()->CacheFileExists(QStringLiteral("DAT_Dataset_99.jpg")));
    EXPECT_EQ(files.size(), 3);
    for (const QString &f : files)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // The counter is written last, after the save has used up number 3 for C. Loading then gives
    // 3, and the next new file cannot take a number already in use.
    EXPECT_EQ(root.lastChildElement().tagName(), QStringLiteral("CacheFileCounter"));

    // Reloading: A and B find their previews; C was not listed and must rebuild.
    TekKalvoraDatasetManager other;
    // The same folder as the first manager, so the preview files written above are found on disk.
    other.CacheManager()->SetCacheFolder(cacheDir.path());
    // The second manager has to be the global one while it loads.
    SetKalvoraDatasetManager(&other);
    other.LoadXML(doc, root, QLatin1Char('.'));
    ASSERT_EQ(other.Count(), 3);
    EXPECT_EQ(other.GetItem(2)->DatasetName(), QStringLiteral("C"));
    EXPECT_TRUE(other.GetItem(2)->MetaDataMustUpdate());
    EXPECT_EQ(other.CacheFileCounter(), 3);
    // Puts the fixture's manager back before the local one is destroyed.
    SetKalvoraDatasetManager(&manager);
}

} // namespace

namespace {

// A surface: the area a picture is draped over.
class FakeSurface : public TComponent, public IekKvPictureDrape
{
public:
    // Set by the test; the width and height of this area, divided by the picture's size in pixels,
    // give the pixel size in the world file.
    TqmExtent Area;
    TqmExtent GraphicExtent() const override { return Area; }
};

} // namespace

// Missing world files of draped pictures are written from the surface's
// picture area and the picture's size (checked by GDAL); existing ones, pictures
// no surface drapes and pictures that cannot be read are left alone, and the
// pass goes on past them.
TEST_F(DatasetManager, AutoCreateWorldFilesFromTheDrapingSurface)
{
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    // Points at a local, so it is reset at the end of the test.
    SetKalvoraSourceManager(&sources);
    FakeSurface surface;
    // The area is 100 wide and 50 high. With the picture of 200 by 100 pixels below, each pixel
    // covers 0.5 by 0.5.
    surface.Area = TqmExtent(10, 110, 10, 60);
    TComponent notASurface;

    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // One row for each reason to write or to leave alone. The broken picture comes first, so a
    // failure that ended the pass would show up as missing world files for the rows after it.
    struct Case
    {
        const char *name;
        const char *file;
        const char *world;
        TekKvGraphicType type;
        // Tells whether the client's component is the surface or a plain component that drapes
        // nothing.
        bool draped;
        QByteArray existing; // the world file before the pass ("": none)
        bool broken;
        // Whether the pass is expected to create the world file.
        bool written;
    } cases[] = {
        {"Broken", "broken.jpg", "broken.jgw", TekKvGraphicType::gtJPG, true, "", true, false},
        {"Jpeg", "map.jpg", "map.jgw", TekKvGraphicType::gtJPG, true, "", false, true},
        {"Bitmap", "map.bmp", "map.bpw", TekKvGraphicType::gtBMP, true, "", false, true},
        {"Kept", "kept.jpg", "kept.jgw", TekKvGraphicType::gtJPG, true, "1\r\n0\r\n0\r\n-1\r\n0\r\n0\r\n", false,
         false},
        {"NotDraped", "loose.jpg", "loose.jgw", TekKvGraphicType::gtJPG, false, "", false, false},
    };
    // Held by pointer, so the clients keep their addresses while the vector grows; the provider
    // hands out those addresses.
    std::vector<std::unique_ptr<FakeClient>> clients;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // The broken file exists and has the right suffix, but its content is plain text that no
        // image reader accepts.
        if (c.broken)
            ASSERT_TRUE(kvtest::writeFile(path, "not a picture"));
        else
            ASSERT_TRUE(picture.save(path, c.type == TekKvGraphicType::gtBMP ? "BMP" : "JPG"));
        if (!c.existing.isEmpty())
            ASSERT_TRUE(kvtest::writeFile(dir.filePath(QString::fromLatin1(c.world)), c.existing));
        TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
        src->SetSourceName(QString::fromLatin1(c.name));
        src->SetSourceSubType(c.type == TekKvGraphicType::gtBMP ? TekKvSourceSubType::sstFileBMP
                                                                : TekKvSourceSubType::sstFileJPG);
        src->SetSource(path);
        auto ds = std::make_unique<TekKvDatasetGraphic>();
        ds->SetDatasetName(QString::fromLatin1(c.name));
        ds->SetSourceName(QString::fromLatin1(c.name));
        ds->GraphicType = c.type;
        manager.Add(std::move(ds));
        clients.push_back(std::make_unique<FakeClient>(QStringList{QString::fromLatin1(c.name)}));
        // Every dataset has a client that uses it, so "NotDraped" differs from the others only in
        // the component behind its client.
        clients.back()->Object = c.draped ? static_cast<TComponent *>(&surface) : &notASurface;
    }
    manager.SetClientProvider([&](std::vector<IekKvDatasetClient *> &l) {
        for (auto &c : clients)
            l.push_back(c.get());
    });

    manager.AutoCreateWorldFiles();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString world = dir.filePath(QString::fromLatin1(c.world));
        auto *ds = dynamic_cast<TekKvDatasetGraphic *>(manager.GetDataset(QString::fromLatin1(c.name)));
        ASSERT_TRUE(ds);
        // Nothing may be written here: either there is still no world file, or the one that was
        // there has the same bytes as before.
        if (!c.written) {
            if (c.existing.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(world));
            } else {
                EXPECT_EQ(kvtest::readFile(world), c.existing);
            }
            continue;
        }
        TqmWorldFile wf(world);
        // 100 / 200 = 0.5 across and 50 / 100 = 0.5 down; the second is negative because picture
        // rows run from north to south.
        EXPECT_DOUBLE_EQ(wf.PixelSizeX(), 0.5);
        EXPECT_DOUBLE_EQ(wf.PixelSizeY(), -0.5);
        EXPECT_DOUBLE_EQ(wf.RotationCol(), 0);
        EXPECT_DOUBLE_EQ(wf.RotationRow(), 0);
        // A world file names the centre of the top left pixel, half a pixel in from the corner of
        // the area: 10 + 0.25 and 60 - 0.25.
        EXPECT_DOUBLE_EQ(wf.TopLeftCenterX(), 10.25);
        EXPECT_DOUBLE_EQ(wf.TopLeftCenterY(), 59.75);
        // The dataset takes its extent from the new world file.
        EXPECT_DOUBLE_EQ(ds->ExtentFixed().MinX(), 10);
        // From the corner the picture spans 200 * 0.5 = 100 to the right and 100 * 0.5 = 50 down,
        // which gives 110 here and 10 for MinY.
        EXPECT_DOUBLE_EQ(ds->ExtentFixed().MaxX(), 110);
        EXPECT_DOUBLE_EQ(ds->ExtentFixed().MinY(), 10);
        EXPECT_DOUBLE_EQ(ds->ExtentFixed().MaxY(), 60);
        // GDAL places the picture on the surface's area through the world file.
        if (kvtest::haveProgram(QStringLiteral("gdalinfo"))) {
            QString out;
            ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"),
                                         {QStringLiteral("-json"), dir.filePath(QString::fromLatin1(c.file))}, &out),
                      0);
            // GDAL gives the outer corner of the top left pixel and not its centre, so the origin
            // is 10 and 60 where the world file has 10.25 and 59.75. Entries 0 and 3 are the
            // origin, 1 and 5 the pixel size.
            const QJsonArray gt = QJsonDocument::fromJson(out.toUtf8()).object().value("geoTransform").toArray();
            ASSERT_EQ(gt.size(), 6);
            EXPECT_DOUBLE_EQ(gt[0].toDouble(), 10.0);
            EXPECT_DOUBLE_EQ(gt[1].toDouble(), 0.5);
            EXPECT_DOUBLE_EQ(gt[3].toDouble(), 60.0);
            EXPECT_DOUBLE_EQ(gt[5].toDouble(), -0.5);
        }
    }
    // The datasets refer to their sources by name, so they go first, while the source manager is
    // still in place.
    manager.Clear();
    SetKalvoraSourceManager(nullptr);
}
