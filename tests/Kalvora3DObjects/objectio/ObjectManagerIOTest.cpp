// The object manager's import and export: object archives out and back in
// (with and without children, refused under the wrong root), the surface
// meshes and the thickness grid the export dialog offers by object kind, and
// STL and DXF files made into objects of the kinds that take them.
#include "MeshTestHelpers.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "TestUtils.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDataset.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvFormatSettings.h"
#include "kvObjectArchive.h"
#include "kvObjectIO.h"
#include "kvObjectInterfaces.h"
#include "kvObjectManagerIO.h"
#include "kvSource.h"
#include "qmGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace scenetest;

namespace {

// The manager with a chosen selection.
class SelectingManager : public RecordingManager
{
public:
    // The import and export functions ask the manager for the selection, so a test picks the
    // object to export, or the parent to import under, by setting Selected.
    TekKvObject *SelectedKvObject() const override { return Selected; }
    // Notifications are kept in order of arrival, so a test can check both which objects were
    // reported and how often.
    void ObjectChanged(TekKvObject *AObject) override { Changed.push_back(AObject); }
    TekKvObject *Selected = nullptr;
    std::vector<TekKvObject *> Changed;
};

class TestSurface : public TestObject, public IekKvMeshExportGrid
{
public:
    explicit TestSurface(TComponent *AOwner)
        : TestObject(AOwner, QStringLiteral("Top")), FGrid(objectio_test::MakeGrid(3, 2))
    {
    }
    // The grid stays with the surface; the caller gets a pointer that is good as long as the
    // object lives. Its 3 x 2 nodes make 2 cells, and so 4 triangles.
    const TGrid *MeshExportGrid() override { return FGrid.get(); }

private:
    std::unique_ptr<TGrid> FGrid;
};

class TestLayer : public TestObject, public IekKvThicknessGrid
{
public:
    explicit TestLayer(TComponent *AOwner) : TestObject(AOwner, QStringLiteral("Clay")) {}
    // Unlike the surface's grid, this one is made anew for each call and released to the caller,
    // who has to delete it.
    TGrid *CreateThicknessGrid() override { return objectio_test::MakeGrid(4, 3).release(); }
    QString ThicknessSavePath() const override { return SavePath; }
    // The path is kept in the object, which is how one export can propose the file name used by
    // the export before it.
    void SetThicknessSavePath(const QString &AFileName) override { SavePath = AFileName; }
    QString SavePath;
};

class TestFreeform : public TestObject, public IekKvMeshImport
{
public:
    explicit TestFreeform(TComponent *AOwner) : TestObject(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TekKvFreeform"); }
    // The array is copied, 9 floats for each triangle, so the object does not depend on the
    // caller's memory after the call. The second array is ignored.
    void SetImportedMesh(const float *AVertices, const float *, qsizetype ATriangleCount) override
    {
        Vertices.assign(AVertices, AVertices + 9 * ATriangleCount);
    }
    std::vector<float> Vertices;
};

class TestFreeformFile : public TestObject, public IekKvDatasetObject
{
public:
    explicit TestFreeformFile(TComponent *AOwner) : TestObject(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TekKvFreeformFile"); }
    // The dataset is held by name and not by pointer; the DXF test compares this name with that of
    // the dataset made.
    void SetObjectDatasetName(const QString &ADatasetName) override { DatasetName = ADatasetName; }
    QString DatasetName;
};

// The answer of the next file questions: a file and the filter chosen.
class FileChoice
{
public:
    FileChoice()
        : FPrevious(SetFileNameUi([this](TFileNameQuestion &q) {
              // The question is stored before it is answered, so Questions shows what the export
              // code proposed and not what the test chose. An empty FileName acts as Cancel, and a
              // FilterIndex of 0 leaves the proposed filter as it was.
              Questions.push_back(q);
              if (FileName.isEmpty())
                  return false;
              q.FileName = FileName;
              if (FilterIndex > 0)
                  q.FilterIndex = FilterIndex;
              return true;
          }))
    {
    }
    // The handler holds a pointer to this object, so the earlier handler has to be back in place
    // before the object is gone.
    ~FileChoice() { SetFileNameUi(FPrevious); }
    QString FileName;
    int FilterIndex = 0;
    QList<TFileNameQuestion> Questions;

private:
    // Declared last, so that the members the handler uses are already built when the constructor's
    // initializer installs it.
    TFileNameHandler FPrevious;
};

class ObjectManagerIO : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // From here on the scene reports to the selecting manager, so the tests can see its
        // notifications.
        fx.Global->SetKalvoraManager(&manager);
        // The tree used by the tests is the root, then Wells, then Deep wells, which has one file
        // in its cache. Wells therefore has a child to ask about, and Deep wells has none.
        wells = new TestObject(fx.RootObject, QStringLiteral("Wells"));
        fx.RootObject->AddChild(wells);
        auto *deep = new TestObject(wells, QStringLiteral("Deep wells"));
        wells->AddChild(deep);
        TekKvCacheFile *f = deep->CacheManager()->GetCacheFile(QStringLiteral("XYZ_Points.kvdat"), true);
        f->StreamCreate();
        // Six letters and two control bytes make the 8 bytes; the control bytes would show if the
        // contents were treated as text on the way.
        f->WriteBytes("points\x01\x02", 8);
        f->StreamFree();
    }
    // Members are destroyed in reverse order, so manager goes before fx. Without this line the
    // scene would still point to the destroyed manager while it is taken down itself.
    void TearDown() override { fx.Global->SetKalvoraManager(&fx.Manager); }

    SceneFixture fx;
    SelectingManager manager;
    QTemporaryDir dir;
    TestObject *wells = nullptr;
};

} // namespace

TEST_F(ObjectManagerIO, ArchiveGoesOutAndComesBackWithOrWithoutItsChildren)
{
    // With its children the archives are numbered beside the chosen name
    // (the object first); without them the chosen name is the archive.
    struct Case
    {
        TModalResult answer;
        QString written, name;
        QStringList children;
    };
    // Answering yes gives "Wells set1.kvobj" and a second archive for the child; answering no
    // gives "Wells set.kvobj" alone.
    const Case cases[] = {{TModalResult::mrYes,
                           QStringLiteral("Wells set1.kvobj"),
                           QStringLiteral("Wells set1"),
                           {QStringLiteral("Deep wells")}},
                          {TModalResult::mrNo, QStringLiteral("Wells set.kvobj"), QStringLiteral("Wells set"), {}}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // Each case has its own folder, so that the count of archives below sees one export and
        // not the files of the case before.
        const QString folder = dir.filePath(QStringLiteral("export%1").arg(n++));
        QDir().mkpath(folder);
        kvtest::TAnswers answers(c.answer);
        manager.Selected = wells;
        TekKalvoraManagerIO::ExportObject(manager, folder + QStringLiteral("/Wells set.kvobj"));
        EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Save children?")});
        const QString file = folder + QLatin1Char('/') + c.written;
        ASSERT_TRUE(QFileInfo::exists(file)) << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
        // One archive for the object and one for each child: 2 in the first case, 1 in the second.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.kvobj")}, QDir::Files).size(), 1 + c.children.size());

        // Back in under "Objects" (nothing selected): named after the file.
        manager.Selected = nullptr;
        manager.Changed.clear();
        TekKalvoraManagerIO::ImportObject(manager, file);
        // The import adds at the end, so the last child of the root is the new object. In the
        // second case the object imported by the first is still there before it.
        TekKvObject *imported = dynamic_cast<TekKvObject *>(fx.RootObject->Children(fx.RootObject->Count() - 1));
        ASSERT_NE(imported, nullptr);
        EXPECT_NE(imported, wells);
        // The name comes from the archive's file, number included, and not from the exported
        // object, which is called "Wells".
        EXPECT_EQ(imported->DisplayName(), c.name);
        // Just the first archive was passed in, so the child must have been found through it.
        EXPECT_EQ(ChildNames(imported), c.children);
        // A single notification is expected, for the parent that received the object and not for
        // the object itself.
        EXPECT_EQ(manager.Changed, std::vector<TekKvObject *>{fx.RootObject});
        if (!c.children.isEmpty()) {
            auto *deep = dynamic_cast<TekKvObject *>(imported->Children(0));
            ASSERT_NE(deep, nullptr);
            ASSERT_EQ(deep->CacheManager()->Count(), 1);
            // The child's cached file must come back byte for byte, which shows that the archives
            // carry data as well as names.
            EXPECT_EQ(kvtest::readFile(deep->CacheManager()->Items(0)->FileNameFull()),
                      QByteArray("points\x01\x02", 8));
        }
    }

    // Cancel ends the export; an object without children asks nothing.
    kvtest::TAnswers cancel(TModalResult::mrCancel);
    manager.Selected = wells;
    TekKalvoraManagerIO::ExportObject(manager, dir.filePath(QStringLiteral("cancelled.kvobj")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("cancelled.kvobj"))));
    // Clears the question asked for Wells, so that the check below sees just what the next export
    // asks.
    cancel.Texts.clear();
    // The answer is still Cancel, so a question about children would also stop this export and
    // leave no file.
    manager.Selected = dynamic_cast<TekKvObject *>(wells->Children(0));
    TekKalvoraManagerIO::ExportObject(manager, dir.filePath(QStringLiteral("deep.kvobj")));
    EXPECT_TRUE(cancel.Texts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("deep.kvobj"))));
}

TEST_F(ObjectManagerIO, ArchivesAreRefusedUnderTheWrongRootOrWithoutAType)
{
    // The import makes objects by class name, so the last part of this test needs the map class
    // registered. The name is left empty here, because the import names the object after its file.
    KvObjectClasses().RegisterClass(QStringLiteral("TekKvMap"), [](TComponent *o) -> TekKvObject * {
        return new TestObject(o, {}, TekKvObjectType::otMap, QStringLiteral("TekKvMap"));
    });
    auto *map =
        new TestObject(fx.RootMap, QStringLiteral("Overview"), TekKvObjectType::otMap, QStringLiteral("TekKvMap"));
    fx.RootMap->AddChild(map);
    const QString mapFile = dir.filePath(QStringLiteral("overview.kvobj"));
    const QString objectFile = dir.filePath(QStringLiteral("wells.kvobj"));
    // Wells has a child, and the answer No keeps its archive at exactly the chosen name,
    // wells.kvobj.
    kvtest::TAnswers answers(TModalResult::mrNo);
    manager.Selected = map;
    TekKalvoraManagerIO::ExportObject(manager, mapFile);
    manager.Selected = wells;
    TekKalvoraManagerIO::ExportObject(manager, objectFile);
    const QString noXml = dir.filePath(QStringLiteral("empty.kvobj"));
    // The result is a readable zip file, but it holds another archive and no description of an
    // object, so no type can be found in it.
    ZipArchiveAddFiles(noXml, {mapFile});

    struct Case
    {
        QString file;
        TekKvObject *parent;
        QString message;
    };
    // The first two cases have a known type but the wrong root; the last two have no type to read.
    // A missing file gives the same message as an archive without a type, not an exception.
    const Case cases[] = {{mapFile, fx.RootObject, QStringLiteral("Can not import map into Objects!")},
                          {objectFile, fx.RootMap, QStringLiteral("Can not import object into Maps!")},
                          {noXml, fx.RootObject, QStringLiteral("Unknown object type. Can not import")},
                          {dir.filePath(QStringLiteral("missing.kvobj")), fx.RootObject,
                           QStringLiteral("Unknown object type. Can not import")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const int before = c.parent->Count();
        // Earlier questions, such as the one about children during the export, must not count as
        // messages of this import.
        answers.Texts.clear();
        manager.Selected = c.parent;
        TekKalvoraManagerIO::ImportObject(manager, c.file);
        EXPECT_EQ(answers.Texts, QStringList{c.message});
        // The refusal has to come before anything is added to the parent.
        EXPECT_EQ(c.parent->Count(), before);
    }
    // A map archive goes under "Maps".
    answers.Texts.clear();
    manager.Selected = fx.RootMap;
    TekKalvoraManagerIO::ImportObject(manager, mapFile);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('|').toStdString();
    // The first name is the map that was exported; the second is the import, named after
    // overview.kvobj and therefore in lower case.
    EXPECT_EQ(ChildNames(fx.RootMap), (QStringList{QStringLiteral("Overview"), QStringLiteral("overview")}));
}

TEST_F(ObjectManagerIO, ExportDialogOffersWhatTheObjectKindWrites)
{
    auto *surface = new TestSurface(fx.RootObject);
    fx.RootObject->AddChild(surface);
    auto *layer = new TestLayer(fx.RootObject);
    fx.RootObject->AddChild(layer);
    kvtest::TAnswers answers(TModalResult::mrNo);
    FileChoice choice; // after the answers: its file answers win

    // A plain object: archives only.
    manager.Selected = wells->Children(0) ? dynamic_cast<TekKvObject *>(wells->Children(0)) : nullptr;
    // The empty name cancels the dialog; nothing is written, but the filters offered have been
    // recorded by then.
    choice.FileName.clear();
    TekKalvoraManagerIO::ExportObject(manager);
    ASSERT_EQ(choice.Questions.size(), 1);
    EXPECT_EQ(choice.Questions[0].Title, "Export Kalvora3D Object");
    EXPECT_TRUE(choice.Questions[0].Save);
    EXPECT_EQ(choice.Questions[0].NameFilters, QStringList{"Kalvora3D Object (*.kvobj)"});

    // A surface: STL (284 bytes, 4 triangles) and OBJ (last face 10 11 12).
    manager.Selected = surface;
    choice.FileName = dir.filePath(QStringLiteral("top.stl"));
    // Filters are counted from 1 in the order offered: 2 is STL, and the 3 used further down is
    // OBJ.
    choice.FilterIndex = 2;
    TekKalvoraManagerIO::ExportObject(manager);
    EXPECT_EQ(choice.Questions.back().NameFilters, (QStringList{"Kalvora3D Object (*.kvobj)", "STL File (*.stl)",
                                                                "OBJ File (*.obj)", "AutoCAD DXF (*.dxf)"}));
    const QByteArray stl = kvtest::readFile(choice.FileName);
    // The 3 x 2 nodes make 2 cells with 2 triangles each, and 80 + 4 + 4 * 50 = 284 bytes.
    ASSERT_EQ(stl.size(), 284);
    EXPECT_TRUE(stl.startsWith("GLScene STL export"));
    quint32 count = 0;
    // The count lies behind the 80 bytes of the header; copying it out avoids reading a number
    // through a pointer that may not be aligned.
    std::memcpy(&count, stl.constData() + 80, 4);
    EXPECT_EQ(count, 4u);
    // A name without an extension takes that of the chosen form.
    choice.FileName = dir.filePath(QStringLiteral("top"));
    choice.FilterIndex = 3;
    TekKalvoraManagerIO::ExportObject(manager);
    // The extension must be added to the name before writing, so no file may appear under the bare
    // name.
    EXPECT_FALSE(QFileInfo::exists(choice.FileName));
    const QStringList lines = QString::fromLatin1(kvtest::readFile(choice.FileName + QStringLiteral(".obj")))
                                  .split("\r\n", Qt::SkipEmptyParts);
    // One comment line, 12 vertices and 4 faces make 17 lines. The triangles do not share
    // vertices, so the fourth face uses numbers 10 to 12.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines.first(), "#Kalvora3D Obj Export");
    EXPECT_EQ(lines.last(), "f 10 11 12");

    // A solid layer: the Surfer grid is offered first, its file remembered
    // and proposed the next time.
    manager.Selected = layer;
    choice.FileName = dir.filePath(QStringLiteral("clay.grd"));
    choice.FilterIndex = 0; // keep the dialog's pre-selection
    TekKalvoraManagerIO::ExportObject(manager);
    EXPECT_EQ(choice.Questions.back().NameFilters, (QStringList{"Kalvora3D Object (*.kvobj)", "Surfer Grid (*.grd)"}));
    // The question was recorded before the answer, so this 2 is the export's own choice of the
    // grid filter.
    EXPECT_EQ(choice.Questions.back().FilterIndex, 2);
    EXPECT_TRUE(kvtest::readFile(choice.FileName).startsWith("DSRB"));
    EXPECT_EQ(layer->SavePath, choice.FileName);
    TGrid back;
    back.Open(choice.FileName);
    EXPECT_EQ(back.NumNodesX(), 4);
    // Node (3, 2) is the last one of the 4 x 3 grid and holds 100 * 2 + 3 = 203. With unequal
    // sides, exchanged axes would show here or in the node count.
    EXPECT_EQ(back.GetValue(3, 2), 203.0);
    // This export is cancelled, yet its question already carries the path that the layer
    // remembered from the one before.
    choice.FileName.clear();
    TekKalvoraManagerIO::ExportObject(manager);
    EXPECT_EQ(choice.Questions.back().FileName, dir.filePath(QStringLiteral("clay.grd")));
}

TEST_F(ObjectManagerIO, StlAndDxfNeedTheObjectKindsThatTakeThem)
{
    const QString real = kvtest::sharedTestDataDir() + QStringLiteral("/real/");
    const QString stlFile = real + QStringLiteral("stl/Cube_binary.stl");
    const QString dxfFile = real + QStringLiteral("dxf/3dface.dxf");
    TekKalvoraSourceManager sources;
    // The import finds the source and dataset managers through these global pointers. Both
    // managers are local to the test, so the pointers are cleared again at its end.
    SetKalvoraSourceManager(&sources);
    TekKalvoraDatasetManager datasets;
    SetKalvoraDatasetManager(&datasets);
    RegisterDatasetClasses();
    RegisterTabularDatasetClasses();
    manager.Selected = wells;
    const int before = wells->Count();

    // Without the kinds: a clear error and nothing added anywhere.
    if (!KvObjectClasses().CanCreate(QStringLiteral("TekKvFreeform"))) {
        QFile f(stlFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The error is caught by hand because the start of its message is checked too.
        try {
            TekKalvoraManagerIO::ImportObjectFromSTL(manager, f, stlFile);
            ADD_FAILURE() << "no error";
        } catch (const EKvObjectIOError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Not available in this version")) << e.what();
        }
    }
    if (!KvObjectClasses().CanCreate(QStringLiteral("TekKvFreeformFile"))) {
        EXPECT_THROW(TekKalvoraManagerIO::ImportObjectFromDXF(manager, dxfFile), EKvObjectIOError);
        // The check for the kind must come before a source or a dataset is made, or a refused
        // import would leave them behind.
        EXPECT_EQ(sources.Count(), 0);
        EXPECT_EQ(datasets.Count(), 0);
    }
    EXPECT_EQ(wells->Count(), before);

    KvObjectClasses().RegisterClass(QStringLiteral("TekKvFreeform"),
                                    [](TComponent *o) -> TekKvObject * { return new TestFreeform(o); });
    KvObjectClasses().RegisterClass(QStringLiteral("TekKvFreeformFile"),
                                    [](TComponent *o) -> TekKvObject * { return new TestFreeformFile(o); });

    // Binary and text STL: the triangles our reader finds, named after the file.
    for (const char *name : {"stl/Cube_binary.stl", "stl/HalfDonut_ascii.stl"}) {
        SCOPED_TRACE(name);
        QFile f(real + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto *made = dynamic_cast<TestFreeform *>(TekKalvoraManagerIO::ImportObjectFromSTL(manager, f, f.fileName()));
        ASSERT_NE(made, nullptr);
        // The import has read the file, so it is wound back before the same file is read a second
        // time for comparison.
        f.seek(0);
        const TKvTriangleMesh expected = KvObjectIO::ImportSTL(f);
        ASSERT_GT(expected.TriangleCount(), 0u);
        // Both sides come from the same reader, so the floats must be exactly equal and no
        // tolerance is needed.
        EXPECT_EQ(made->Vertices, expected.Vertices);
        EXPECT_EQ(made->DisplayName(), QFileInfo(f.fileName()).completeBaseName());
        // The new object goes under the selected one, which is still Wells.
        EXPECT_EQ(made->Parent(), wells);
    }
    // A binary file whose count does not fit its size adds nothing.
    QByteArray cut = kvtest::readFile(stlFile);
    // A triangle record takes 50 bytes, so the header now promises one triangle more than the file
    // holds.
    cut.chop(50);
    const QString cutFile = dir.filePath(QStringLiteral("cut.stl"));
    kvtest::writeFile(cutFile, cut);
    QFile c(cutFile);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    // The two STL imports above have added objects, so the earlier count no longer serves and a
    // new one is taken.
    const int withStl = wells->Count();
    EXPECT_THROW(TekKalvoraManagerIO::ImportObjectFromSTL(manager, c, cutFile), EKvObjectIOError);
    EXPECT_EQ(wells->Count(), withStl);

    // DXF: a DXF source, a freeform-file dataset on it, the object on that;
    // the program's decimal separator stays as the user has it.
    ProgramFormatSettings().DecimalSeparator = QLatin1Char(',');
    auto *made = dynamic_cast<TestFreeformFile *>(TekKalvoraManagerIO::ImportObjectFromDXF(manager, dxfFile));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->DisplayName(), "3dface_Model");
    ASSERT_EQ(sources.Count(), 1);
    EXPECT_EQ(sources.Items(0)->SourceType(), TekKvSourceType::stDXF);
    EXPECT_EQ(sources.Items(0)->SourceOrig(), dxfFile);
    EXPECT_EQ(sources.Items(0)->SourceName(), "3dface.dxf");
    ASSERT_EQ(datasets.Count(), 1);
    EXPECT_EQ(datasets.GetItem(0)->DatasetType(), TekKvDatasetType::dstFreeformFile);
    // The three parts are linked by name: the dataset names its source, and the object names its
    // dataset. This is why each name has to be unique.
    EXPECT_EQ(datasets.GetItem(0)->SourceName(), "3dface.dxf");
    EXPECT_EQ(made->DatasetName, datasets.GetItem(0)->DatasetName());
    // The same file again: new unique names.
    TekKalvoraManagerIO::ImportObjectFromDXF(manager, dxfFile);
    // The number goes behind the whole name, extension included, so 3dface.dxf becomes
    // 3dface.dxf1.
    EXPECT_EQ(sources.Items(1)->SourceName(), "3dface.dxf1");
    EXPECT_EQ(ProgramFormatSettings().DecimalSeparator, QLatin1Char(','))
        << "the program's number format is left alone";

    // These settings outlive the test. Without the reset, later tests would format numbers with a
    // comma and find pointers to managers that no longer exist.
    ResetProgramFormatSettings();
    SetKalvoraSourceManager(nullptr);
    SetKalvoraDatasetManager(nullptr);
}
