/*
 * Writes scene objects into archives, each holding an XML document plus the object's cache files,
 * and builds the objects again from such archives. Saving handles children before the parent's
 * document is written, because that document lists them. Loading goes the other way, one level at
 * a time: creating an object only stores its children's archive names in its ChildFiles, and a
 * finished creator walks the scene again for objects with names still pending. Emptying each list
 * once it has been worked through is what brings this recursion to an end.
 */
#include "kvObjectCreator.h"

#include "kvUserQuestion.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvObjectArchive.h"
#include "kvObjectUtils.h"
#include "kvProjectContainer.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

QString cacheFolder()
{
    return TekKalvoraGlobal::CacheFolder();
}

void showStatus(const QString &text)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(text);
}

// One clock for the whole program, started at first use, so times taken by nested creators can be
// compared. The first reading may be 0.
QElapsedTimer &ticks()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

// The object's document, which goes into its archive and is removed after:
// the archive (or the project container) is what must reach the disk, so the
// document is not synced on its own.
void saveDocument(const QDomDocument &doc, const QString &fileName)
{
    QFile f(fileName);
    const QByteArray bytes = doc.toByteArray(2);
    // The flush brings out write errors that buffering would otherwise hold back until the file
    // closes, where nothing could report them.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw EKvProjectFileError(
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
}

} // namespace

// Returns an empty list when the object has no cache manager.
QStringList CollectCacheFiles(TekKvObject *AObject)
{
    TekKvCacheManager *cm = AObject->CacheManager();
    QStringList files;
    if (!cm)
        return files;
    bool missing = false;
    // One missing file is enough: the remaining files are not looked up, since a single SaveCache
    // call follows for the whole cache.
    for (int i = 0; i < cm->Count(); ++i)
        missing = missing || !QFileInfo::exists(cm->Items(i)->FileNameFull());
    if (missing)
        AObject->SaveCache();
    // The names are read after the save, so the list holds the names the manager has at that
    // point.
    for (int i = 0; i < cm->Count(); ++i) {
        const QString full = cm->Items(i)->FileNameFull();
        files.append(full);
        const QFileInfo fi(full);
        if (fi.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0) {
            // Only the last extension is cut: "a.b.shp" gives the base "a.b", and then "a.b.shx",
            // "a.b.dbf" and "a.b.prj" are tried.
            const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
            // Shapes without a coordinate system have no .prj.
            for (const char *ext : {".shx", ".dbf", ".prj"})
                if (QFileInfo::exists(base + QLatin1String(ext)))
                    files.append(base + QLatin1String(ext));
        }
    }
    return files;
}

QString SaveKvOBJ(TekKvObject *AObject, const QString &AFileName, bool ASaveChilds, QStringList *AFilesKvMOD,
                  bool AExportOrClone, TekArchiveBatch *ABatch)
{
    showStatus(QStringLiteral("Saving object: ") + AObject->DisplayName());
    QDomDocument doc;

    QString xmlName;
    if (AFileName.isEmpty()) {
        xmlName = QDir(cacheFolder()).filePath(QStringLiteral("Object_%1.xml").arg(NextObjectFileNumber()));
    } else if (ASaveChilds) {
        const QFileInfo fi(AFileName);
        // The recursion passes the same AFileName to every child, so the number keeps the names
        // apart: "Model.xyz" with the number 7 becomes "Model7.xml" and "Model7.kvobj".
        xmlName = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QString::number(NextObjectFileNumber())
                  + QStringLiteral(".xml");
    } else {
        const QFileInfo fi(AFileName);
        xmlName = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".xml");
    }
    const QFileInfo xmlInfo(xmlName);
    // Document and archive must share their base name, because LoadObjectFile derives the
    // document's name from the archive's.
    const QString archiveName =
        xmlInfo.path() + QLatin1Char('/') + xmlInfo.completeBaseName() + QStringLiteral(".kvobj");
    // Stored without its folder, the form in which dropCyclicChildFiles compares names.
    AObject->SetFileName(QFileInfo(archiveName).fileName());

    // Cache files: the live ones, or copies under new names for an export or clone.
    QStringList cacheFiles;
    // Lives until the end of the function; whether it is set also decides below if the "Cache"
    // element is replaced.
    std::unique_ptr<TekKvCacheManager> copies;
    if (AExportOrClone && AObject->CacheManager()) {
        copies = std::make_unique<TekKvCacheManager>(AObject->ClassName());
        copies->SetVersionWrite(AObject->CacheManager()->VersionWrite());
        AObject->CacheManager()->Clone(*copies);
        for (int i = 0; i < copies->Count(); ++i) {
            const QString full = copies->Items(i)->FileNameFull();
            cacheFiles.append(full);
            const QFileInfo fi(full);
            if (fi.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0) {
                const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
                for (const char *ext : {".shx", ".dbf", ".prj"})
                    if (QFileInfo::exists(base + QLatin1String(ext)))
                        cacheFiles.append(base + QLatin1String(ext));
            }
        }
    } else {
        // An export of an object without a cache manager also comes here and gets an empty list.
        cacheFiles = CollectCacheFiles(AObject);
    }

    QDomElement root = doc.createElement(AObject->ClassName());
    doc.appendChild(root);
    // Comes after the cache files were collected, since collecting may save the cache and the
    // document should describe the state after that.
    AObject->SaveXML(doc, root);
    if (copies) {
        // The archive names the copies, not the live files.
        QDomElement old = root.firstChildElement(QStringLiteral("Cache"));
        // A temporary parent that is never attached to the document. replaceChild moves the new
        // "Cache" element out of it into the old one's place; if either element is missing, the
        // root stays as written.
        QDomElement holder = doc.createElement(QStringLiteral("Holder"));
        copies->SaveXML(doc, holder);
        QDomElement fresh = holder.firstChildElement(QStringLiteral("Cache"));
        if (!old.isNull() && !fresh.isNull())
            root.replaceChild(fresh, old);
    }
    // Added even when no children are saved; the loader then finds no entries and leaves
    // ChildFiles empty.
    QDomElement objects = doc.createElement(QStringLiteral("Objects"));
    root.appendChild(objects);

    if (ASaveChilds) {
        for (int i = 0; i < AObject->Count(); ++i) {
            auto *child = dynamic_cast<TekKvObject *>(AObject->Children(i));
            if (!child)
                continue;
            // Children come before their parents in AFilesKvMOD: for A with child B and grandchild
            // C the list receives C, then B. A itself is only returned. The call also sets the
            // child's file name before its entry is written below.
            const QString childArchive = SaveKvOBJ(child, AFileName, ASaveChilds, AFilesKvMOD, AExportOrClone, ABatch);
            QDomElement entry = doc.createElement(QStringLiteral("Object"));
            objects.appendChild(entry);
            child->SaveXMLObjectInfo(entry);
            if (AFilesKvMOD)
                AFilesKvMOD->append(childArchive);
        }
    }

    saveDocument(doc, xmlName);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->IncProgressbar();

    QStringList toArchive{xmlName};
    toArchive += cacheFiles;
    QStringList removeAfter;
    // The "CA_" prefix marks live cache files, which a plain save must keep. With "Object_5.xml"
    // and "CA_12.shp", a plain save lists only the document for removal, an export lists both.
    for (const QString &f : toArchive)
        if (AExportOrClone || !QFileInfo(f).fileName().startsWith(QLatin1String("CA_"), Qt::CaseInsensitive))
            removeAfter.append(f);
    if (ABatch) {
        // Nothing is packed yet at this point, so the document and any copies must stay on disk
        // until the batch has run.
        ABatch->Add(archiveName, toArchive, removeAfter);
        return archiveName;
    }
    try {
        ZipArchiveAddFiles(archiveName, toArchive);
    } catch (...) {
        // After a failed write the document is removed, but cache files only when they are copies;
        // the live ones still belong to the object.
        QFile::remove(xmlName);
        if (AExportOrClone)
            for (const QString &f : cacheFiles)
                QFile::remove(f);
        throw;
    }
    // Reached only once the archive is written; the same rule as for removeAfter applies.
    for (const QString &f : toArchive) {
        const bool isCache = QFileInfo(f).fileName().startsWith(QLatin1String("CA_"), Qt::CaseInsensitive);
        if ((!isCache || AExportOrClone) && QFileInfo::exists(f))
            QFile::remove(f);
    }
    return archiveName;
}

// --- creator -----------------------------------------------------------------------

TekKalvoraCreatorObject::TekKalvoraCreatorObject(TGLBaseSceneObject *AParentObject, QStringList *AChildFiles,
                                                 const QString &ALocalDir)
    : FParentObject(AParentObject), FChildFiles(AChildFiles), FLocalDir(ALocalDir)
{
}

// The parent, the name list and the created objects are not owned by the creator, so nothing is
// freed here.
TekKalvoraCreatorObject::~TekKalvoraCreatorObject() = default;

void TekKalvoraCreatorObject::Execute()
{
    FLastTickCount = 0;
    FCreatedObjects.clear();
    FErrors.clear();
    // Works on a copy, so changes to the caller's list during loading cannot disturb the loop.
    const QStringList names = *FChildFiles;
    for (const QString &name : names) {
        // LoadObjectFile and CreateObjectFromXML take no file argument; they read these fields,
        // which must be set before each call.
        FCreateObjectSpecs.OpenFileName = QDir(FLocalDir).filePath(name);
        FCreateObjectSpecs.LocalDir = FLocalDir;
        FCreateObjectSpecs.FileName = name;
        try {
            LoadObjectFile();
        } catch (const std::exception &e) {
            const QString text = QString::fromStdString(e.what()) + QStringLiteral("File: ")
                                 + QDir::toNativeSeparators(FCreateObjectSpecs.OpenFileName);
            FErrors.append(text);
            WriteLogLine(text);
            AskUser(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    }
    // Must happen before the next level is loaded. That walk meets this parent again, and if every
    // archive had failed, names left in the list would start the same load over and over. Failed
    // archives are therefore not tried again.
    FChildFiles->clear();
    // The next level: from the top of the scene when this is the program's scene.
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g && g->Kalvora())
        LoadChildFiles(g->Kalvora()->RootObjects());
}

void TekKalvoraCreatorObject::LoadObjectFile()
{
    // An archive reported as unpacked need not exist as a file itself.
    const bool unpacked = KalvoraFilerEditor()->ArchiveUnpacked(FCreateObjectSpecs.OpenFileName);
    if (!unpacked && !QFileInfo::exists(FCreateObjectSpecs.OpenFileName))
        throw EKvProjectFileError(QStringLiteral("Object file does not exist: ") + FCreateObjectSpecs.FileName);
    const QString cache = cacheFolder();
    const QString xmlName =
        QDir(cache).filePath(QFileInfo(FCreateObjectSpecs.FileName).completeBaseName() + QStringLiteral(".xml"));
    // A project load may have extracted the archives of the container already.
    const bool extracted =
        (unpacked || KalvoraFilerEditor()->ArchivesExtracted()) && QFileInfo::exists(xmlName)
        && QFileInfo(FCreateObjectSpecs.OpenFileName).absolutePath() == QFileInfo(cache).absoluteFilePath();
    if (!extracted)
        UnzipArchive(FCreateObjectSpecs.OpenFileName, cache);
    QFile f(xmlName);
    if (!f.open(QIODevice::ReadOnly))
        throw EKvProjectFileError(
            QStringLiteral("Could not open %1: %2").arg(QDir::toNativeSeparators(xmlName), f.errorString()));
    QDomDocument doc;
    QString errorMessage;
    int errorLine = 0;
    const bool parsed = doc.setContent(&f, &errorMessage, &errorLine);
    // Closed before the file is removed below, as Windows does not delete a file that is open.
    f.close();
    if (!parsed)
        throw EKvProjectFileError(QStringLiteral("%1 is no valid XML document (line %2: %3)")
                                      .arg(QDir::toNativeSeparators(xmlName))
                                      .arg(errorLine)
                                      .arg(errorMessage));
    const QDomElement root = doc.documentElement();
    // The root's tag is the class name, as SaveKvOBJ writes it.
    CreateObjectFromXML(root.tagName(), XMLReadString(root, QStringLiteral("DisplayName"), QString()), doc, root);
    QFile::remove(xmlName);
}

TekKvObject *TekKalvoraCreatorObject::CreateObjectFromXML(const QString &AClassName, const QString &ADisplayName,
                                                          const QDomDocument &ADoc, const QDomElement &ANode)
{
    const qint64 start = ticks().elapsed();
    if (!GetKvObjectClassByName(AClassName))
        return nullptr; // unknown class: skipped without a message
    TekKvObject *obj = nullptr;
    try {
        obj = CreateKvObjectByClassName(AClassName, FParentObject);
        if (!obj)
            return nullptr;
        showStatus(QStringLiteral("Creating object: ") + ADisplayName);
        // Folder and file name are set before the load calls, so these can use them. The folder is
        // also where the children's archives are looked up later.
        obj->SetLocalDir(FCreateObjectSpecs.LocalDir);
        obj->SetFileName(QFileInfo(FCreateObjectSpecs.OpenFileName).fileName());
        obj->LoadXML(ADoc, ANode);
        obj->LoadCache();
        obj->AfterLoadObject();
        // Added only after document and cache are loaded, so a failure in those steps leaves the
        // parent unchanged.
        FParentObject->AddChild(obj);
        FCreatedObjects.push_back(obj);
        obj->ChildFiles().clear();
        const QDomElement objects = ANode.firstChildElement(QStringLiteral("Objects"));
        for (QDomElement e = objects.firstChildElement(QStringLiteral("Object")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Object")))
            obj->ChildFiles().append(XMLReadString(e, QStringLiteral("FileName"), QString()));
    } catch (const std::exception &e) {
        delete obj; // not placed under the parent
        const QString message = QString::fromStdString(e.what());
        // The bare cause is logged here; the text with class and file goes to the caller, and
        // Execute logs and shows it.
        WriteLogLine(message);
        throw EKvProjectFileError(QStringLiteral("Error creating object (") + AClassName + QStringLiteral("). ")
                                  + QLatin1Char('\r') + FCreateObjectSpecs.FileName + QLatin1Char('\r') + message);
    }
    const qint64 now = ticks().elapsed();
    // Refreshes for the creator's first object, then at most about once a second: after a refresh
    // at 5000 ms, 6000 does not trigger another, 6001 does. As 0 means "no refresh yet", a reading
    // of 0 is stored as 1.
    if (FLastTickCount == 0 || now - FLastTickCount > 1000) {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->RefreshCurrentViewer();
        FLastTickCount = now == 0 ? 1 : now;
    }
    WriteLogLine(QStringLiteral("Object loaded: ") + QString::number((now - start) / 1000.0, 'f', 3)
                 + QStringLiteral(" sec., ") + obj->DisplayName());
    return obj;
}

namespace {

// Drops child entries that name the object's own archive or one of its
// ancestors': such a project would load itself without end.
void dropCyclicChildFiles(TekKvObject *AObject)
{
    QStringList &files = AObject->ChildFiles();
    // Runs backwards, so removing an entry does not shift those still to be checked.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const QString name = QFileInfo(files[i]).fileName();
        // Starts with the object itself and goes up to the root. Only bare names count, ignoring
        // case: the entry "sub/object_3.kvobj" matches an ancestor named "Object_3.kvobj".
        for (TGLBaseSceneObject *o = AObject; o; o = o->Parent()) {
            auto *kv = dynamic_cast<TekKvObject *>(o);
            if (kv && !kv->FileName().isEmpty() && kv->FileName().compare(name, Qt::CaseInsensitive) == 0) {
                WriteLogLine(
                    QStringLiteral("Skipped child file %1 of %2: it is the object itself or one of its parents")
                        .arg(files[i], AObject->DisplayName()));
                files.removeAt(i);
                // The entry is gone, so files[i] no longer names it and the walk up must stop.
                break;
            }
        }
    }
}

} // namespace

void LoadXMLChilds(TekKvObject *AObject)
{
    if (!AObject->ChildFiles().isEmpty() && AObject->KvObjectCount() == 0)
        dropCyclicChildFiles(AObject);
    // Tested again because the call above may have emptied the list.
    if (!AObject->ChildFiles().isEmpty() && AObject->KvObjectCount() == 0) {
        TekKalvoraCreatorObject creator(AObject, &AObject->ChildFiles(), AObject->LocalDir());
        // The creator lives on the stack, so the object's pointer to it must be reset on both ways
        // out.
        AObject->SetCreatorObject(&creator);
        try {
            creator.Execute();
        } catch (...) {
            AObject->SetCreatorObject(nullptr);
            throw;
        }
        AObject->SetCreatorObject(nullptr);
    } else {
        for (int i = 0; i < AObject->Count(); ++i)
            if (auto *child = dynamic_cast<TekKvObject *>(AObject->Children(i)))
                LoadXMLChilds(child);
    }
}

void LoadChildFiles(TGLBaseSceneObject *ARoot)
{
    if (!ARoot)
        return;
    // A root that is a scene object itself may have names pending, so it is handled directly
    // instead of through its children.
    if (auto *self = dynamic_cast<TekKvObject *>(ARoot)) {
        LoadXMLChilds(self);
        return;
    }
    for (int i = 0; i < ARoot->Count(); ++i)
        if (auto *child = dynamic_cast<TekKvObject *>(ARoot->Children(i)))
            LoadXMLChilds(child);
}
