// Saving a scene into a project container and loading it back: the base
// project, the tree with names, order and properties, cache contents, the
// archives read by unzip, and saves that fail part-way.
#include "SceneObjectFixtures.h"

#include "kvBaseProject.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManager.h"
#include "kvObjectArchive.h"
#include "kvObjectCreator.h"
#include "kvObjectUtils.h"
#include "kvProjectContainer.h"
#include "kvStartupLoad.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

using namespace scenetest;

namespace {

// One scene object flattened to plain values, so whole scenes can be compared as vectors.
// Pre-order position together with Depth fixes the shape of the tree, so names, order and nesting
// are all covered by one comparison. A new field has to be added to operator== as well, or a
// difference in it goes unseen.
struct Dump
{
    // Caches is one string of "shortname=hex;" pieces in cache manager order, so a missing, extra,
    // reordered or changed cache file makes two records differ.
    QString Class, Name, Remark, Caches;
    bool Visible = true;
    int Depth = 0;
    bool operator==(const Dump &o) const
    {
        return Class == o.Class && Name == o.Name && Remark == o.Remark && Caches == o.Caches && Visible == o.Visible
               && Depth == o.Depth;
    }
};

// gtest picks this operator up by argument-dependent lookup and uses it to print both sides of a
// failed comparison, which is why it sits in the same namespace as Dump.
std::ostream &operator<<(std::ostream &s, const Dump &d)
{
    return s << d.Depth << ' ' << d.Class.toStdString() << " '" << d.Name.toStdString() << "' "
             << d.Remark.toStdString() << ' ' << d.Visible << ' ' << d.Caches.toStdString();
}

// Every scene object in scene order, with the contents of its cache files.
void dumpTree(TGLBaseSceneObject *node, int depth, std::vector<Dump> &out)
{
    // A child that is not a TekKvObject is skipped together with everything below it.
    for (int i = 0; i < node->Count(); ++i) {
        auto *o = dynamic_cast<TekKvObject *>(node->Children(i));
        if (!o)
            continue;
        Dump d;
        d.Class = o->ClassName();
        d.Name = o->DisplayName();
        d.Remark = o->Remark();
        d.Visible = o->Visible();
        d.Depth = depth;
        for (int c = 0; c < o->CacheManager()->Count(); ++c) {
            TekKvCacheFile *f = o->CacheManager()->Items(c);
            // The full path serves only to read the bytes and is not recorded, so the same cache
            // stored under another file name after a load still compares equal.
            d.Caches += f->FileNameShort() + QLatin1Char('=')
                        + QString::fromLatin1(kvtest::readFile(f->FileNameFull()).toHex()) + QLatin1Char(';');
        }
        // The parent is stored before the recursion, which gives pre-order. After fillScene the
        // list starts with Maps at depth 0, Map group 1, Objects 0, Data 1, Wells 2, Deep wells 3.
        out.push_back(d);
        dumpTree(o, depth + 1, out);
    }
}

std::vector<Dump> dumpScene(TekKalvora *scene)
{
    std::vector<Dump> r;
    dumpTree(scene->RootObjects(), 0, r);
    return r;
}

// Depth-first search that returns the first exact, case-sensitive match in pre-order, or nullptr.
// The start node itself is not tested, so searching below "Wells" for "Wells" finds only a nested
// second one.
TekKvObject *findByName(TGLBaseSceneObject *node, const QString &name)
{
    for (int i = 0; i < node->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(node->Children(i))) {
            if (o->DisplayName() == name)
                return o;
            if (TekKvObject *f = findByName(o, name))
                return f;
        }
    return nullptr;
}

// Writes the complete contents of one cache file of the object. The stream is released before
// returning, because the tests read the file back by path straight afterwards.
void writeCache(TekKvObject *o, const QString &shortName, const QByteArray &data)
{
    TekKvCacheFile *f = o->CacheManager()->GetCacheFile(shortName, true);
    f->StreamCreate();
    f->WriteBytes(data.constData(), data.size());
    f->StreamFree();
}

class ProjectSaveLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Message boxes are collected and answered with OK, so a test can count and read them and
        // does not wait for a user. The lambda captures this, so it must not stay installed longer
        // than the fixture lives.
        oldHandler = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
        // Registration comes first because creating a project from classes that are not registered
        // throws EClassNotRegistered, as the first test shows.
        RegisterBaseKvObjectClasses();
        // The fixture's roots are replaced by the base project.
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true, TqmExtent(1000, 3000, 2000, 5000));
    }
    // gtest also calls this after a failed ASSERT in the test body, and before the fixture is
    // destroyed, so the capturing handler is replaced in time.
    void TearDown() override { SetMessageDlgHandler(oldHandler); }

    // Content beyond the base project: nested groups, caches, remarks, visibility.
    void fillScene()
    {
        // Needs the base project from SetUp: the groups "Data" and "Maps" must still be there
        // under those names.
        TekKvObject *data = findByName(fx.Scene->RootObjects(), QStringLiteral("Data"));
        auto *wells = new TekKvObject(data);
        wells->SetSilentDisplayName(QStringLiteral("Wells"));
        wells->SetRemark(QStringLiteral("from the survey"));
        data->AddChild(wells);
        auto *deep = new TekKvObject(wells);
        deep->SetSilentDisplayName(QStringLiteral("Deep wells"));
        deep->SetVisible(false);
        wells->AddChild(deep);
        // The length is given explicitly: 11 characters of text and the two control bytes make 13.
        // The control bytes show that the contents are treated as binary.
        writeCache(wells, QStringLiteral("WEL_Stacks.kvdat"), QByteArray("stack data \x01\x02", 13));
        // 70003 bytes, more than 64 KiB, with a different tail, so a copy that loses its last part
        // shows up in the dump.
        writeCache(deep, QStringLiteral("XYZ_Points.kvdat"), QByteArray(70000, 'x') + "end");
        TekKvObject *maps = fx.Scene->KvRootMap();
        auto *map = new TekKvObject(maps);
        map->SetSilentDisplayName(QStringLiteral("Map group"));
        maps->AddChild(map);
    }

    SceneFixture fx;
    QTemporaryDir tmp;
    QStringList messages;
    TMessageDlgHandler oldHandler;
};

} // namespace

// The child names are compared as ordered lists, so a group that is created in another position
// fails as well as a missing one.
TEST_F(ProjectSaveLoad, BaseProjectHasTheRootsAndGroupsInOrder)
{
    TGLSceneRootObject *top = fx.Scene->RootObjects();
    EXPECT_EQ(ChildNames(top), QStringList({QStringLiteral("Maps"), QStringLiteral("Objects")}));
    EXPECT_NE(fx.Scene->KvRootMap(), nullptr);
    ASSERT_NE(fx.Scene->KvRootObject(), nullptr);
    EXPECT_EQ(ChildNames(fx.Scene->KvRootObject()),
              QStringList({"Data", "Layers", "Points", "3D Grids", "2D Grids", "Surfaces", "Regions", "Profiles"}));
    const TqmExtent &e = ProjectSettings()->SceneExtent();
    EXPECT_EQ(e.MinX(), 1000);
    EXPECT_EQ(e.MaxY(), 5000);
    // The false origin is the lower left corner of the extent passed in SetUp: MinX 1000 and MinY
    // 2000.
    EXPECT_EQ(ProjectSettings()->FalseEasting(), 1000);
    EXPECT_EQ(ProjectSettings()->FalseNorthing(), 2000);

    // Cameras, sky and lights belong to classes this program does not hold yet.
    EXPECT_THROW(CreateBaseProject(fx.Scene.get(), false, false, true, false, false, false), EClassNotRegistered);
}

// Takes a dump of the filled scene, saves it, inspects the container from outside, saves again,
// empties the scene and loads the first file. The dump after the load has to equal the first one
// object by object.
TEST_F(ProjectSaveLoad, SavedAndLoadedTreeIsTheSame)
{
    fillScene();
    const std::vector<Dump> before = dumpScene(fx.Scene.get());
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // Set beforehand so that the check after the save proves that Save itself cleared the flag.
    filer->SetMustSaveProject(true);
    // The folder "proj" does not exist yet and nothing in the test makes it, so the save has to
    // create it.
    const QString file = tmp.filePath(QStringLiteral("proj/p.kvmod"));
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    EXPECT_FALSE(filer->MustSaveProject());

    // Archives in post-order, numbered in pre-order, the project archive last.
    const QString look = tmp.filePath(QStringLiteral("look"));
    const auto read = ReadProjectContainer(file, look);
    QStringList names;
    for (const QString &f : read.Files)
        names << QFileInfo(f).fileName();
    // Thirteen objects have one archive each: Maps, Map group, Objects, its eight groups, Wells
    // and Deep wells. The project archive is the fourteenth. Cache files do not add to the count
    // because they travel inside the object archives.
    ASSERT_EQ(names.size(), 14) << names.join(QLatin1Char(',')).toStdString();
    // Numbers are given on the way down and archives finished on the way up. Maps gets 1 and Map
    // group 2, but Map group has no children and is complete first, so the list begins with 2, 1.
    EXPECT_EQ(names.first(), QStringLiteral("Object_2.kvobj")); // "Map group" under "Maps" (Object_1)
    EXPECT_EQ(names[1], QStringLiteral("Object_1.kvobj"));
    EXPECT_EQ(names.last(), QStringLiteral("Project.kvpro"));
    EXPECT_EQ(names[names.size() - 2], QStringLiteral("Object_3.kvobj")); // "Objects" after its subtree

    // Every archive opens with unzip and the archive password.
    if (kvtest::haveProgram(QStringLiteral("unzip"))) {
        // The loop and the XML checks after it run only where the unzip program is installed;
        // elsewhere the test goes on with the second save.
        for (const QString &f : read.Files) {
            QString out;
            // All archives are unpacked into one folder. The -o option overwrites without asking,
            // so the program cannot stop at a prompt, and an exit code of 0 means that it found no
            // error.
            EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                         {QStringLiteral("-o"), QStringLiteral("-P"), DefaultArchivePassword(), f,
                                          QStringLiteral("-d"), tmp.filePath(QStringLiteral("unz"))},
                                         &out),
                      0)
                << f.toStdString() << out.toStdString();
        }
        QFile xml(tmp.filePath(QStringLiteral("unz/Project.xml")));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&xml));
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.tagName(), QStringLiteral("Kalvora"));
        EXPECT_EQ(root.firstChildElement(QStringLiteral("FileVersion")).text(), QStringLiteral("10"));
        // The count in the document covers the object archives only, hence 13 and not the 14 files
        // of the container.
        EXPECT_EQ(root.firstChildElement(QStringLiteral("NumberOfFiles")).text(), QStringLiteral("13"));
        EXPECT_FALSE(root.firstChildElement(QStringLiteral("Settings")).isNull());
        QStringList top;
        const QDomElement objects = root.firstChildElement(QStringLiteral("Objects"));
        for (QDomElement o = objects.firstChildElement(); !o.isNull(); o = o.nextSiblingElement())
            top << o.firstChildElement(QStringLiteral("FileName")).text() + QLatin1Char(':')
                       + o.firstChildElement(QStringLiteral("ClassName")).text();
        // The project document lists just the two roots. Deeper objects are listed in the document
        // of their own parent, so Map group, Object_2, does not appear here.
        EXPECT_EQ(top, QStringList({"Object_1.kvobj:TekKvRootMap", "Object_3.kvobj:TekKvRootObject"}));
    }
    // Nothing but the live cache files is left in the cache folder.
    for (const QString &f : QDir(TekKalvoraGlobal::CacheFolder()).entryList(QDir::Files))
        EXPECT_TRUE(f.startsWith(QLatin1String("CA_"))) << f.toStdString();

    // A second save names the archives the same way and gives the same bytes
    // apart from the zip time stamps: same size.
    const QString file2 = tmp.filePath(QStringLiteral("proj/q.kvmod"));
    ASSERT_TRUE(filer->Save(file2, false));
    // Equal size depends on the numbering starting afresh for each save. If it ran on, Object_14
    // would stand where Object_1 stood and the names would take more room.
    EXPECT_EQ(QFileInfo(file2).size(), QFileInfo(file).size());

    // Load into an emptied scene.
    DeleteAllSceneObjects(fx.Scene.get());
    // Proves that the scene is empty, so the comparison below cannot succeed on objects left from
    // before the save.
    EXPECT_TRUE(dumpScene(fx.Scene.get()).empty());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();
    const std::vector<Dump> after = dumpScene(fx.Scene.get());
    // Fatal on purpose: the loop indexes both vectors with the same i.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    // The same number as the FileVersion element of the saved document.
    EXPECT_EQ(filer->KvMODVersionRead(), 10);
    EXPECT_FALSE(filer->IsLoading());
    EXPECT_FALSE(fx.Global->NavigationBlocked());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// Makes a save fail in two ways, first by a cache file that has vanished and then by a target that
// is a folder. In both cases the project must still count as unsaved, and the first case must also
// leave the earlier file byte for byte as it was.
TEST_F(ProjectSaveLoad, FailedSaveKeepsTheEarlierFileAndTheUnsavedState)
{
    fillScene();
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const QString file = tmp.filePath(QStringLiteral("p.kvmod"));
    ASSERT_TRUE(filer->Save(file, false));
    const QByteArray before = kvtest::readFile(file);
    // The successful save cleared the flag, so it is set again; otherwise the checks for an
    // unsaved project after each failure would mean nothing.
    filer->SetMustSaveProject(true);

    // A cache file that is gone part-way through the save.
    TekKvObject *deep = findByName(fx.Scene->RootObjects(), QStringLiteral("Deep wells"));
    // Only the file on disk goes; the cache manager still lists it. In post-order Deep wells comes
    // third, after Map group and Maps, so the save has begun its work when it meets the gap.
    ASSERT_TRUE(QFile::remove(deep->CacheManager()->Items(0)->FileNameFull()));
    messages.clear();
    EXPECT_FALSE(filer->Save(file, true));
    EXPECT_EQ(kvtest::readFile(file), before);
    EXPECT_TRUE(filer->MustSaveProject());
    // With true as the second argument the outcome is reported in a message. There must be exactly
    // one, and it must not be the one for success.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages[0].startsWith(QLatin1String("Done saving")));
    EXPECT_FALSE(filer->IsSaving());

    // A target that cannot be written (a folder of that name).
    const QString dirTarget = tmp.filePath(QStringLiteral("folder.kvmod"));
    QDir().mkpath(dirTarget);
    TekKvObject *wells = findByName(fx.Scene->RootObjects(), QStringLiteral("Wells"));
    // Takes away the object whose cache file is missing. If it stayed, the save would fail for the
    // first reason again and the folder as target would not be tested.
    delete deep;
    EXPECT_FALSE(filer->Save(dirTarget, true));
    EXPECT_TRUE(filer->MustSaveProject());
    EXPECT_TRUE(QFileInfo(dirTarget).isDir());
    ASSERT_NE(wells, nullptr);
    // Nothing but live caches is left behind in the cache folder.
    for (const QString &f : QDir(TekKalvoraGlobal::CacheFolder()).entryList(QDir::Files))
        EXPECT_TRUE(f.startsWith(QLatin1String("CA_"))) << f.toStdString();
}

// Covers a path that does not exist and a container that has no files in it. Each must give false
// and exactly one message.
TEST_F(ProjectSaveLoad, LoadReportsMissingFilesAndKeepsGoing)
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    EXPECT_FALSE(filer->Load(tmp.filePath(QStringLiteral("none.kvmod"))));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("File does not exist: ")));
    // The roots made in SetUp are still there, so the load gave up before it removed the open
    // project.
    EXPECT_EQ(ChildNames(fx.Scene->RootObjects()), QStringList({QStringLiteral("Maps"), QStringLiteral("Objects")}));

    // A container without files holds no project document.
    const QString empty = tmp.filePath(QStringLiteral("empty.kvmod"));
    WriteProjectContainer(empty, {});
    messages.clear();
    EXPECT_FALSE(filer->Load(empty));
    EXPECT_FALSE(filer->IsLoading());
    EXPECT_FALSE(fx.Global->NavigationBlocked());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("Project.xml"))) << messages[0].toStdString();
}

// Tries four kinds of unreadable project file in turn over a filled, unsaved project. Scene, file
// name and unsaved flag must survive each attempt, so a later case also checks that an earlier one
// left nothing behind.
TEST_F(ProjectSaveLoad, DamagedProjectFileLeavesTheOpenProjectAsItWas)
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    fillScene();
    const QString good = tmp.filePath(QStringLiteral("good.kvmod"));
    ASSERT_TRUE(filer->Save(good, false));
    // Turned on after the save, so a failed load that wrongly resets the flag is noticed.
    filer->SetMustSaveProject(true);
    const std::vector<Dump> before = dumpScene(fx.Scene.get());
    const QByteArray whole = kvtest::readFile(good);
    QByteArray badEntry = whole;
    badEntry[16] = '\x7f'; // the first entry's name length is out of all bounds
    // Begins with the signature of a zip local file header, so a check of the first four bytes
    // alone would accept it.
    QByteArray notZip("PK\x03\x04 not really a zip");
    for (const QByteArray &data : {whole.left(7), whole.left(11), badEntry, notZip}) {
        const QString bad = tmp.filePath(QStringLiteral("bad.kvmod"));
        ASSERT_TRUE(kvtest::writeFile(bad, data));
        // Cleared in each round, since the count of one below refers to this file alone.
        messages.clear();
        EXPECT_FALSE(filer->Load(bad));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QLatin1String("damaged or truncated"))) << messages[0].toStdString();
        EXPECT_EQ(dumpScene(fx.Scene.get()), before);
        // The name of the last good file has to remain, or the next save would go to the damaged
        // one.
        EXPECT_EQ(filer->FileName(), good);
        EXPECT_TRUE(filer->MustSaveProject());
        EXPECT_FALSE(filer->IsLoading());
    }
}

// Edits a saved project so that "Wells" names first its own archive and then that of its parent
// "Data" as its child. Loading must end, and the repeated object must be left out rather than
// created a second time.
TEST_F(ProjectSaveLoad, ObjectListingItselfOrAnAncestorAsChildLoadsOnce)
{
    fillScene();
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const QString file = tmp.filePath(QStringLiteral("c.kvmod"));
    ASSERT_TRUE(filer->Save(file, false));
    const QString parts = tmp.filePath(QStringLiteral("parts"));
    const auto read = ReadProjectContainer(file, parts);
    // The archive (and its document) of each object by display name.
    std::map<QString, QString> archiveOf;
    for (const QString &f : read.Files) {
        if (!f.endsWith(QLatin1String(".kvobj")))
            continue;
        // Each archive is unpacked into a folder of its own, named after it. The object document
        // inside has the same base name, for example Object_5.xml in Object_5.kvobj.
        const QString x = tmp.filePath(QStringLiteral("x/") + QFileInfo(f).completeBaseName());
        UnzipArchive(f, x);
        QFile xml(QDir(x).filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".xml")));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&xml));
        // Keyed by display name, which works because the names in this scene are unique; a
        // repeated name would keep only the last archive.
        archiveOf[doc.documentElement().firstChildElement(QStringLiteral("DisplayName")).text()] = f;
    }
    // Must come before the loop, since operator[] on the map would quietly insert an empty path
    // for a name that is not there.
    ASSERT_TRUE(archiveOf.count(QStringLiteral("Wells")) && archiveOf.count(QStringLiteral("Data")));
    for (const QString &loopTo : {QStringLiteral("Wells"), QStringLiteral("Data")}) {
        SCOPED_TRACE(loopTo.toStdString());
        // "Wells" lists the archive of loopTo instead of its own child.
        const QString wells = archiveOf[QStringLiteral("Wells")];
        const QString x = tmp.filePath(QStringLiteral("edit"));
        // Removes what the round before unpacked, so only files of the current archive are edited.
        QDir(x).removeRecursively();
        UnzipArchive(wells, x);
        const QString xmlName = QDir(x).filePath(QFileInfo(wells).completeBaseName() + QStringLiteral(".xml"));
        QDomDocument doc;
        {
            // The inner block closes the file before the same path is written again below.
            QFile xml(xmlName);
            ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
            ASSERT_TRUE(doc.setContent(&xml));
        }
        QDomElement name = doc.documentElement()
                               .firstChildElement(QStringLiteral("Objects"))
                               .firstChildElement(QStringLiteral("Object"))
                               .firstChildElement(QStringLiteral("FileName"));
        ASSERT_FALSE(name.isNull());
        // Swaps the text inside the FileName element. By the pre-order numbers, Object_6.kvobj for
        // Deep wells becomes Object_5.kvobj in the first round and Object_4.kvobj in the second.
        name.firstChild().setNodeValue(QFileInfo(archiveOf[loopTo]).fileName());
        ASSERT_TRUE(kvtest::writeFile(xmlName, doc.toByteArray()));
        // The archive is changed in place, and its path is among read.Files, so the container
        // written next picks up the change. The second round starts from this edited archive and
        // overwrites the same element.
        ZipArchiveAddFiles(wells, {xmlName});
        const QString looped = tmp.filePath(QStringLiteral("looped.kvmod"));
        WriteProjectContainer(looped, read.Files);

        messages.clear();
        // The result is ignored on purpose; what counts is that the load ends and what the tree
        // looks like afterwards.
        filer->Load(looped);
        EXPECT_FALSE(filer->IsLoading());
        TekKvObject *w = findByName(fx.Scene->RootObjects(), QStringLiteral("Wells"));
        ASSERT_NE(w, nullptr);
        // The looping entry is dropped and Deep wells is no longer listed by anyone, so Wells ends
        // up without children.
        EXPECT_EQ(w->KvObjectCount(), 0);
        EXPECT_EQ(findByName(w, QStringLiteral("Wells")), nullptr);
        EXPECT_EQ(findByName(w, QStringLiteral("Data")), nullptr);
        EXPECT_NE(findByName(fx.Scene->RootObjects(), QStringLiteral("Map group")), nullptr);
    }
}

// The after-load step fails here, not the loading of the objects. Load must return false and still
// clear the startup state and release navigation.
TEST_F(ProjectSaveLoad, DamagedStartupDocumentStillUnblocksNavigation)
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const QString file = tmp.filePath(QStringLiteral("s.kvmod"));
    ASSERT_TRUE(filer->Save(file, false));
    {
        // The startup document follows the container as plain text at the end of the file.
        // Appending tags that are never closed therefore leaves the container itself intact and
        // makes only the XML unreadable.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("<Startup><Extent>");
    }
    messages.clear();
    EXPECT_FALSE(filer->Load(file));
    EXPECT_FALSE(fx.Global->NavigationBlocked());
    EXPECT_TRUE(filer->StartupFileName().isEmpty());
    EXPECT_FALSE(filer->StartupCacheBlock());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("startup document")));
    // The objects were loaded before the after-load step failed.
    EXPECT_NE(fx.Scene->KvRootObject(), nullptr);
}

// The clone must be a sibling with its own Uid and its own cache files. Shared files would let a
// change to one object alter the other.
TEST_F(ProjectSaveLoad, CloneCopiesSubtreeAndCachesUnderNewNames)
{
    fillScene();
    TekKalvoraManager manager;
    TekKvObject *wells = findByName(fx.Scene->RootObjects(), QStringLiteral("Wells"));
    TekKvObject *copy = manager.CloneObject(wells, QStringLiteral("Wells copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Uid(), wells->Uid());
    EXPECT_EQ(copy->Parent(), wells->Parent());
    EXPECT_EQ(copy->Remark(), wells->Remark());
    EXPECT_EQ(ChildNames(copy), QStringList({QStringLiteral("Deep wells")}));
    // Same cache contents, different files.
    ASSERT_EQ(copy->CacheManager()->Count(), 1);
    const QString mine = wells->CacheManager()->Items(0)->FileNameFull();
    const QString theirs = copy->CacheManager()->Items(0)->FileNameFull();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(kvtest::readFile(theirs), kvtest::readFile(mine));
    // No archive is left in the cache folder.
    EXPECT_TRUE(QDir(TekKalvoraGlobal::CacheFolder())
                    .entryList({QStringLiteral("*.kvobj"), QStringLiteral("*.xml")}, QDir::Files)
                    .isEmpty());
}

// Builds a version 2 project by hand with one real archive and one that is absent. Such a file
// lists objects without their roots, so the loader has to supply the roots itself.
TEST_F(ProjectSaveLoad, OldFileVersionLoadsUnderAFreshObjectRoot)
{
    // An archive of one group, then a project document of file version 2.
    const QString cache = TekKalvoraGlobal::CacheFolder();
    auto *group = new TekKvObject(fx.Scene->KvRootObject());
    group->SetSilentDisplayName(QStringLiteral("Old group"));
    fx.Scene->KvRootObject()->AddChild(group);
    // Restarts the numbering so that the archive gets a low number and cannot coincide with
    // Object_99, which has to stay missing.
    ResetObjectFileCounter();
    const QString archive = SaveKvOBJ(group, QString(), true, nullptr, false);
    // Moved out of the cache folder, so the container is built from a file that does not depend on
    // what the load does there.
    const QString moved = tmp.filePath(QFileInfo(archive).fileName());
    ASSERT_TRUE(QFile::rename(archive, moved));
    const QString xml = tmp.filePath(QStringLiteral("Project.xml"));
    ASSERT_TRUE(kvtest::writeFile(xml, "<Kalvora><FileVersion>2</FileVersion><Objects><Object><FileName>"
                                           + QFileInfo(moved).fileName().toLatin1()
                                           + "</FileName></Object><Object><FileName>Object_99.kvobj</FileName>"
                                             "</Object></Objects></Kalvora>"));
    const QString kvpro = tmp.filePath(QStringLiteral("Project.kvpro"));
    ZipArchiveAddFiles(kvpro, {xml});
    const QString file = tmp.filePath(QStringLiteral("old.kvmod"));
    // The project archive goes last, the same order that a normal save produces.
    WriteProjectContainer(file, {moved, kvpro});

    messages.clear();
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    EXPECT_FALSE(filer->Load(file)); // the missing archive is reported, the rest loads
    EXPECT_EQ(filer->KvMODVersionRead(), 2);
    ASSERT_NE(fx.Scene->KvRootObject(), nullptr);
    EXPECT_EQ(ChildNames(fx.Scene->RootObjects()), QStringList({QStringLiteral("Maps"), QStringLiteral("Objects")}));
    // Only the loaded group is present. The eight groups of the base project are gone, which shows
    // that the object root was made anew and not reused.
    EXPECT_EQ(ChildNames(fx.Scene->KvRootObject()), QStringList({QStringLiteral("Old group")}));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("Object file does not exist: Object_99.kvobj")))
        << messages[0].toStdString();
    Q_UNUSED(cache);
}

TEST_F(ProjectSaveLoad, ProjectPartsAreWrittenAndReadInTheirOrder)
{
    // Owners of project parts register writer and reader; the parts stand
    // between the settings and the objects, and a writer may add files.
    QStringList loaded;
    const QString extra = tmp.filePath(QStringLiteral("CA_dataset.kvdat"));
    ASSERT_TRUE(kvtest::writeFile(extra, "dataset cache"));
    // Builds a writer and reader pair for one tag. The tag, flag and path are captured by value
    // because the handlers are called after this lambda has returned; loaded is captured by
    // reference so that all readers fill one list.
    auto handler = [&](const QString &tag, bool addFile) {
        TekProjectSectionHandler h;
        h.Save = [tag, addFile, extra](QDomDocument &doc, QDomElement &root, QStringList &files) {
            QDomElement e = doc.createElement(tag);
            // A number with a decimal comma, to show that the text reaches the reader unconverted.
            // The separator is handed over beside it.
            e.appendChild(doc.createTextNode(QStringLiteral("1,5")));
            root.appendChild(e);
            if (addFile)
                files << extra;
        };
        h.Load = [tag, &loaded](QDomDocument &, const QDomElement &root, QChar sep) {
            loaded << tag + QLatin1Char('=') + root.firstChildElement(tag).text() + sep;
        };
        return h;
    };
    // Registered out of order on purpose.
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psCameraBookmarks,
                                                   handler("CameraBookmarks", false));
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psSources, handler("Sources", false));
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psDatasets, handler("Datasets", true));
    // The handlers are registered for the class as a whole, and the readers refer to the local
    // list. The destructor clears them even when an ASSERT leaves the test early, and it runs
    // before that list is destroyed because reset is declared later.
    struct Reset
    {
        ~Reset()
        {
            for (auto s :
                 {TekProjectSection::psCameraBookmarks, TekProjectSection::psSources, TekProjectSection::psDatasets})
                TfKalvoraFilerEditor::SetProjectSectionHandler(s, {});
        }
    } reset;

    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const QString file = tmp.filePath(QStringLiteral("parts.kvmod"));
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    const auto read = ReadProjectContainer(file, tmp.filePath(QStringLiteral("look")));
    QStringList names;
    for (const QString &f : read.Files)
        names << QFileInfo(f).fileName();
    EXPECT_TRUE(names.contains(QStringLiteral("CA_dataset.kvdat"))) << names.join(',').toStdString();

    UnzipArchive(tmp.filePath(QStringLiteral("look/Project.kvpro")), tmp.filePath(QStringLiteral("doc")));
    QFile xml(tmp.filePath(QStringLiteral("doc/Project.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&xml));
    QStringList order;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    const int settings = order.indexOf(QStringLiteral("Settings"));
    // Needed before mid: an index of -1 would compare the list from its beginning and give a
    // misleading failure.
    ASSERT_GE(settings, 0);
    // The parts appear in their fixed project order although CameraBookmarks was registered first,
    // and they all stand before Objects.
    EXPECT_EQ(order.mid(settings + 1), QStringList({"Sources", "Datasets", "CameraBookmarks", "Objects"}));

    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    // Each entry ends with the separator passed to the reader, for example "Sources=1,5." when the
    // program uses a point.
    EXPECT_EQ(loaded, QStringList({QStringLiteral("Sources=1,5") + sep, QStringLiteral("Datasets=1,5") + sep,
                                   QStringLiteral("CameraBookmarks=1,5") + sep}));
}

// Adds clashing names to the base project, checks the sorted list of clashes and then answers the
// resulting question with No.
TEST_F(ProjectSaveLoad, DuplicateNamesOfOneTypeAreListedAndAskedAbout)
{
    TekKvObject *data = findByName(fx.Scene->RootObjects(), QStringLiteral("Data"));
    // The last argument is the class name under which the object is checked, so surfaces and
    // points can be imitated without their real classes.
    auto add = [&](TekKvObject *parent, const QString &name, const QString &cls) {
        auto *o = new TestObject(parent, name, TekKvObjectType::otObject, cls);
        parent->AddChild(o);
        return o;
    };
    EXPECT_TRUE(DuplicateObjectNames().isEmpty());
    add(data, QStringLiteral("Terrain"), QStringLiteral("TekKvSurface"));
    add(data, QStringLiteral("terrain"), QStringLiteral("TekKvSurface"));   // case is ignored
    add(data, QStringLiteral("Terrain"), QStringLiteral("TekKvXYZPoints")); // another type: no clash
    add(data, QStringLiteral("Layers"), QStringLiteral("TekKvObject"));     // a second plain group "Layers"
    // Both spellings of the clash get a line, since each occurs as a name, while the two groups
    // called "Layers" share one. The TekKvXYZPoints object adds none. The lists are joined so that
    // a failure prints as readable text.
    EXPECT_EQ(DuplicateObjectNames().join(QLatin1Char('|')).toStdString(),
              QStringList({QStringLiteral("Multiple 'Group Object (branch node)s' are named 'Layers'"),
                           QStringLiteral("Multiple 'Surfaces' are named 'Terrain'"),
                           QStringLiteral("Multiple 'Surfaces' are named 'terrain'")})
                  .join(QLatin1Char('|'))
                  .toStdString());

    // Replaces the handler from SetUp, now answering No. The returned handler is not kept, so
    // TearDown still restores the one from before the fixture.
    SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return TModalResult::mrNo;
    });
    // False because the question was answered with No, not merely because duplicates exist.
    EXPECT_FALSE(CheckObjectNames());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Multiple objects of the same type have identical names\r")));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("'terrain'\r\rProceed anyway?")));
}

// Runs a startup document directly, without a project file, and records what reaches the profile
// creator. Afterwards both cameras must stand at the place derived from the scene extent.
TEST_F(ProjectSaveLoad, StartupDocumentMakesProfilesAndPlacesTheCameras)
{
    TekKvObject *objects = fx.Scene->KvRootObject();
    auto *cam1 =
        new TestObject(objects, QStringLiteral("Camera 1"), TekKvObjectType::otCamera, QStringLiteral("TekKvCamera"));
    objects->AddChild(cam1);
    auto *cam2 =
        new TestObject(objects, QStringLiteral("Camera 2"), TekKvObjectType::otCamera, QStringLiteral("TekKvCamera"));
    objects->AddChild(cam2);
    // A height far from the expected 200, so the test shows that an existing value is replaced.
    cam2->SetElevation(999);

    const QString doc = tmp.filePath(QStringLiteral("Startup.xml"));
    ASSERT_TRUE(kvtest::writeFile(doc, R"(<Startup>
  <Profiles>
    <P><Name>North</Name><Buffer>350.5</Buffer><Nodes><N><X>1500</X><Y>2500</Y></N><N><X>2500</X><Y>2600</Y></N></Nodes></P>
    <P><Name></Name><Nodes><N><X>0</X><Y>2500</Y></N><N><X>1600</X><Y>2700</Y></N><N><X>1700</X><Y>2800</Y></N></Nodes></P>
    <P><Name>Short</Name><Buffer>10</Buffer><Nodes><N><X>1500</X><Y>2500</Y></N></Nodes></P>
  </Profiles>
</Startup>)"));
    std::vector<std::pair<QString, int>> made;
    std::vector<double> buffers;
    // The creator refers to local variables, so it is cleared right after the run. It reads the
    // buffer from the registry at the moment of the call, which shows that the value is stored
    // before the profile is made; -1 would mean that nothing was stored.
    SetStartupProfileCreator([&](const QString &name, const std::vector<std::array<double, 3>> &pts) {
        made.emplace_back(name, static_cast<int>(pts.size()));
        buffers.push_back(
            ProgramRegistry()->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"), -1.0));
    });
    StartupFileAfterLoad(ReadStartupDocument(doc));
    SetStartupProfileCreator({});

    // The node at X = 0 is dropped; a profile of one point is skipped; a
    // missing buffer takes the stored one.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0], std::make_pair(QStringLiteral("North"), 2));
    // The empty name becomes "Profile", and three nodes less the one at X = 0 leave two.
    EXPECT_EQ(made[1], std::make_pair(QStringLiteral("Profile"), 2));
    // North stores 350.5 and the second profile, having no Buffer, still sees it. The 10 of the
    // skipped profile does not appear.
    EXPECT_EQ(buffers, std::vector<double>({350.5, 350.5}));
    // Scene extent 1000..3000 x 2000..5000: cameras at the middle of the south edge.
    for (TekKvObject *c : {static_cast<TekKvObject *>(cam1), static_cast<TekKvObject *>(cam2)}) {
        // The middle of 1000 and 3000 is 2000; the northing is the lower bound, also 2000.
        EXPECT_NEAR(c->Easting(), 2000, 1e-6);
        EXPECT_NEAR(c->Northing(), 2000, 1e-6);
        EXPECT_NEAR(c->Elevation(), 200, 1e-6);
    }
}

// A container that is sound but holds a damaged or hostile object archive is
// refused before the open project is touched: the scene, its caches, the file
// name and the unsaved state stay as they were.
TEST_F(ProjectSaveLoad, DamagedObjectArchiveLeavesTheOpenProjectAsItWas)
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    fillScene();
    const QString good = tmp.filePath(QStringLiteral("good.kvmod"));
    ASSERT_TRUE(filer->Save(good, false)) << filer->LastError().toStdString();
    filer->SetMustSaveProject(true);
    const std::vector<Dump> before = dumpScene(fx.Scene.get());
    // Guards against an almost empty dump, with which the comparisons below would prove little.
    ASSERT_GE(before.size(), 10u);
    const QByteArray whole = kvtest::readFile(good);
    // The object archives as the container holds them.
    const auto read = ReadProjectContainer(good, tmp.filePath(QStringLiteral("look")));
    QString largest;
    for (const QString &f : read.Files)
        if (f.endsWith(QLatin1String(".kvobj"))
            && (largest.isEmpty() || QFileInfo(f).size() > QFileInfo(largest).size()))
            largest = f;
    ASSERT_FALSE(largest.isEmpty());
    const QByteArray archive = kvtest::readFile(largest);
    // Looks for the archive's bytes inside the container, which works because the container holds
    // them unaltered. The position allows one archive to be changed while everything around it
    // stays the same.
    const qsizetype start = whole.indexOf(archive);
    ASSERT_GE(start, 0);
    // Hostile: an entry of that archive named with an absolute path (local
    // header and directory alike).
    const QByteArray entry = ZipArchiveEntryNames(largest).value(0).toUtf8();
    ASSERT_FALSE(entry.isEmpty());
    QByteArray hostile = whole;
    // The first character is swapped for a slash, so the length stays equal: a name like
    // "Object_6.xml" would become "/bject_6.xml". All sizes and offsets in the archive and
    // container therefore remain valid, and only the name itself can be the reason for refusal.
    hostile.replace(start, archive.size(), QByteArray(archive).replace(entry, "/" + entry.mid(1)));
    ASSERT_NE(hostile, whole);
    // Damaged: a byte in the middle of that archive.
    QByteArray damaged = whole;
    // An exclusive or with a value other than zero is certain to change the byte, whatever it was
    // before.
    damaged[start + archive.size() / 2] = char(damaged[start + archive.size() / 2] ^ 0x5a);
    struct Case
    {
        const char *Name;
        QByteArray Data;
    } cases[] = {{"hostile entry name", hostile}, {"damaged entry data", damaged}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString bad = tmp.filePath(QStringLiteral("bad.kvmod"));
        ASSERT_TRUE(kvtest::writeFile(bad, c.Data));
        messages.clear();
        EXPECT_FALSE(filer->Load(bad));
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_EQ(dumpScene(fx.Scene.get()), before);
        EXPECT_EQ(filer->FileName(), good);
        EXPECT_TRUE(filer->MustSaveProject());
        EXPECT_FALSE(filer->IsLoading());
        EXPECT_FALSE(fx.Global->NavigationBlocked());
    }
    // The good file still opens.
    messages.clear();
    // Loads over the project that survived both refusals, which shows that they left no state that
    // would hinder a normal load.
    ASSERT_TRUE(filer->Load(good)) << filer->LastError().toStdString();
    EXPECT_EQ(dumpScene(fx.Scene.get()), before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Loading one project over another, back and forth: the cache folder holds
// the loaded project's cache files only (the other's leave it at once and
// are removed beside it), each with the bytes it was saved with.
TEST_F(ProjectSaveLoad, LoadOverAnotherProjectKeepsItsOwnCachesOnly)
{
    fillScene();
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    TekKvObject *wells = findByName(fx.Scene->RootObjects(), QStringLiteral("Wells"));
    ASSERT_NE(wells, nullptr);
    // 3 << 20 is 3145728 bytes. They start uninitialized, but the loop sets every one; its largest
    // product, 3145727 * 131, is about 412 million and fits an int.
    QByteArray big(3 << 20, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) >> 3);
    writeCache(wells, QStringLiteral("GRD_Values.kvdat"), big);
    const QString first = tmp.filePath(QStringLiteral("a/first.kvmod"));
    ASSERT_TRUE(filer->Save(first, false)) << filer->LastError().toStdString();
    const std::vector<Dump> firstScene = dumpScene(fx.Scene.get());

    TekKvObject *deep = findByName(fx.Scene->RootObjects(), QStringLiteral("Deep wells"));
    ASSERT_NE(deep, nullptr);
    writeCache(deep, QStringLiteral("GRD_Other.kvdat"), QByteArray(1 << 20, 'o'));
    // The same cache name on the same object, now with half the bytes, so the second project would
    // differ visibly if it were given the first one's file.
    writeCache(wells, QStringLiteral("GRD_Values.kvdat"), big.left(big.size() / 2));
    const QString second = tmp.filePath(QStringLiteral("b/second.kvmod"));
    ASSERT_TRUE(filer->Save(second, false)) << filer->LastError().toStdString();
    const std::vector<Dump> secondScene = dumpScene(fx.Scene.get());
    // If both dumps were equal, the rounds below could not tell which project had been loaded.
    ASSERT_NE(firstScene, secondScene);

    // The cache files the scene's objects name.
    const auto named = [] {
        std::vector<TekKvObject *> all;
        TekKalvoraManager::GetKvObjects(all);
        QStringList files;
        for (TekKvObject *o : all)
            if (TekKvCacheManager *m = o->CacheManager())
                for (int i = 0; i < m->Count(); ++i)
                    files << QFileInfo(m->Items(i)->FileNameFull()).fileName();
        // Sorted because scene order and folder order have nothing to do with each other; the
        // listings below are sorted for the same reason.
        files.sort();
        return files;
    };
    const QDir cache(TekKalvoraGlobal::CacheFolder());
    // The first load replaces the scene built by hand. From then on each load replaces a project
    // that itself came from a file, in both directions.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(filer->Load(first)) << filer->LastError().toStdString();
        EXPECT_EQ(dumpScene(fx.Scene.get()), firstScene) << "round " << round;
        QStringList there = cache.entryList({QStringLiteral("CA_*")}, QDir::Files | QDir::Hidden);
        there.sort();
        // Equality works both ways: no file of the other project is left over, and no file that an
        // object names is missing. Hidden files are listed too, so a leftover cannot escape by
        // being hidden.
        EXPECT_EQ(there, named()) << "round " << round;
        ASSERT_TRUE(filer->Load(second)) << filer->LastError().toStdString();
        EXPECT_EQ(dumpScene(fx.Scene.get()), secondScene) << "round " << round;
        there = cache.entryList({QStringLiteral("CA_*")}, QDir::Files | QDir::Hidden);
        there.sort();
        EXPECT_EQ(there, named()) << "round " << round;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}
