/*
 * Saves the open scene into a project file and loads one back, both for the project itself and for
 * its "~" restore copy. The public entry points put action, file name and flags into members,
 * which ExecuteSave and ExecuteLoad then read. A save collects settings, sections and object
 * archives in the cache folder and packs them into the container. A load first extracts and checks
 * the file in a staging folder and only then deletes the old objects, moves the files into the
 * cache and builds the new scene. Errors inside both sequences are raised as exceptions and end up
 * in FLastError and a message.
 */
#include "kvFilerEditor.h"
#include "kvLog.h"

#include "kvUserQuestion.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvObjectArchive.h"
#include "kvObjectCreator.h"
#include "kvObjectUtils.h"
#include "kvProjectContainer.h"
#include "kvSceneUi.h"
#include "kvFormatSettings.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <array>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

TfKalvoraFilerEditor *KalvoraFilerEditor()
{
    // Made on the first call and kept until the program ends; callers share this one filer and
    // must not delete it.
    static TfKalvoraFilerEditor filer;
    return &filer;
}

namespace {

void status(const QString &text)
{
    // Without the global object the text is dropped, so the sequences can report progress without
    // checking for it.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(text);
}

void log(const QString &text)
{
    WriteLogLine(text);
}

// Appends the objects below the node depth first, a parent ahead of its children. A child that is
// no TekKvObject is left out together with everything under it. The node itself is not added and
// must not be null.
void collectObjects(TGLBaseSceneObject *node, std::vector<TekKvObject *> &out)
{
    for (int i = 0; i < node->Count(); ++i) {
        TGLBaseSceneObject *child = node->Children(i);
        if (auto *obj = dynamic_cast<TekKvObject *>(child)) {
            out.push_back(obj);
            collectObjects(obj, out);
        }
    }
}

QString filerCacheFolder()
{
    return TekKalvoraGlobal::CacheFolder();
}

// The running program's version as four numbers.
QString exeVersion()
{
    QString v = QCoreApplication::applicationVersion();
    QStringList parts = v.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

// Empties the folder at once: its files move into a folder of their own
// beside it, which a thread of its own removes. Removing large files that
// were written a moment ago waits for the system to have written them out,
// which the load need not wait for. What a removal left (the program ended
// first) goes with the next one. A file that cannot be moved is removed here.
void removeInBackground(QDir &AFolder)
{
    // The bin's name joins process id and a running number, such as "4711-0" and then "4711-1", so
    // files with equal names from two loads do not meet in one folder.
    const QString root = AFolder.absolutePath() + QStringLiteral(".removing");
    static std::atomic<unsigned> serial{0};
    const QString bin =
        QDir(root).filePath(QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(serial.fetch_add(1)));
    const bool binMade = QDir().mkpath(bin);
    bool moved = false;
    // Only files are listed; subfolders of the cache stay where they are.
    for (const QString &f : AFolder.entryList(QDir::Files | QDir::Hidden)) {
        if (binMade && QFile::rename(AFolder.filePath(f), QDir(bin).filePath(f)))
            moved = true;
        else
            AFolder.remove(f);
    }
    // Without a bin the loop has already removed the files in place, so there is nothing to hand
    // to a thread.
    if (!binMade)
        return;
    try {
        // The path is captured by value because the detached thread outlives this call. It walks
        // the whole ".removing" folder, not just the new bin, which is how leftovers of earlier
        // runs go too. The error_code overloads matter: an exception leaving the thread would end
        // the program. A removal that fails does not stop the loop, as increment sets the code
        // anew.
        std::thread([root = QFile::encodeName(root).toStdString()] {
            std::error_code e;
            for (std::filesystem::directory_iterator it(root, e), end; !e && it != end; it.increment(e))
                std::filesystem::remove_all(it->path(), e);
        }).detach();
    } catch (const std::system_error &) {
        // The thread could not be started, so the bin filled by this call is removed here and the
        // caller waits for it.
        LogCaught(QStringLiteral("TfKalvoraFilerEditor"), QStringLiteral("removeInBackground"));
        if (moved)
            QDir(bin).removeRecursively();
    }
}

// Writes an intermediate document that goes into an archive and is removed
// after: the archive is what must reach the disk, not the document.
void writeIntermediate(const QString &AFileName, const QByteArray &ABytes)
{
    QFile f(AFileName);
    // Open, full length and flush are all tested, because a full disk may show only as a short
    // write or a failed flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ABytes) != ABytes.size() || !f.flush())
        throw EKvProjectFileError(
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(AFileName), f.errorString()));
}

// Clears just the archives and the project document; other files in the folder, such as the
// dataset caches, stay. ExecuteSave calls it before packing and again at its end, so finding
// nothing to remove is normal.
void removeArchivesIn(const QString &folder)
{
    QDir dir(folder);
    for (const QString &f : dir.entryList({QStringLiteral("*.kvpro"), QStringLiteral("*.kvobj")}, QDir::Files))
        dir.remove(f);
    dir.remove(QStringLiteral("Project.xml"));
}

// The status window of the running save or load, through the scene's
// user-interface service (nothing without windows); closed by Close() or
// at the latest when the sequence leaves.
class TFilerStatusWindow
{
public:
    // FShown records that BeginFilerStatus was really called, so that EndFilerStatus is called
    // once for it and not at all without a user interface.
    TFilerStatusWindow(const QString &ACaption, const QString &ATitle, const QString &AFileName)
    {
        if (IekKvSceneUi *ui = SceneUi()) {
            ui->BeginFilerStatus(ACaption, ATitle, AFileName);
            FShown = true;
        }
    }
    ~TFilerStatusWindow() { Close(); }
    // A copy would carry FShown along and end the same status window a second time.
    TFilerStatusWindow(const TFilerStatusWindow &) = delete;
    TFilerStatusWindow &operator=(const TFilerStatusWindow &) = delete;
    void Close()
    {
        if (!FShown)
            return;
        // Reset ahead of the call, so the destructor does nothing after an explicit Close().
        FShown = false;
        if (IekKvSceneUi *ui = SceneUi())
            ui->EndFilerStatus();
    }

private:
    bool FShown = false;
};

// Raises when no scene is open, so the result is not null. ExecuteSave and ExecuteLoad call it
// inside their try blocks, which turns the exception into the error message; ProjectDigest lets it
// pass to its caller.
TekKalvora *programScene()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvora *scene = g ? g->Kalvora() : nullptr;
    if (!scene)
        throw EKvProjectFileError(QStringLiteral("No scene is open"));
    return scene;
}

} // namespace

void DeleteAllSceneObjects(TekKalvora *AScene)
{
    TGLSceneRootObject *top = AScene ? AScene->RootObjects() : nullptr;
    if (!top)
        return;
    // Counting down keeps the indexes still to be visited valid when a deleted object leaves its
    // parent's list. Children of another type are kept.
    for (int i = top->Count() - 1; i >= 0; --i)
        if (auto *obj = dynamic_cast<TekKvObject *>(top->Children(i)))
            delete obj;
}

QString TfKalvoraFilerEditor::Directory() const
{
    if (FFileName.isEmpty())
        return QString();
    const QFileInfo fi(FFileName);
    return fi.isDir() ? FFileName : fi.path();
}

bool TfKalvoraFilerEditor::HasBeenSaved() const
{
    // A name alone is not enough: a new project that was given a name, or one whose file has since
    // been removed, counts as not saved.
    return !FFileName.isEmpty() && QFileInfo::exists(FFileName);
}

QString TfKalvoraFilerEditor::TempFileName() const
{
    const QFileInfo fi(FFileName);
    // "C:/Maps/site.kvmod" gives "C:/Maps/~site.kvmod", so the restore copy lies beside the
    // project.
    return fi.path() + QLatin1Char('/') + QLatin1Char('~') + fi.fileName();
}

QString TfKalvoraFilerEditor::UnTempFileName(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    QString name = fi.fileName();
    name.remove(QLatin1Char('~'));
    // Length of the folder part with its separator, which is kept as written, so a "~" in a folder
    // name survives. For "C:/Maps/~site.kvmod" it is 19 - 11 = 8, which leaves "C:/Maps/" to go in
    // front of "site.kvmod".
    const int cut = static_cast<int>(AFileName.size() - fi.fileName().size());
    return AFileName.left(cut) + name;
}

bool TfKalvoraFilerEditor::Save(const QString &AFileName, bool AShowDoneMessage)
{
    FFilerAction = TekFilerAction::faSave;
    FFileName = AFileName;
    FShowDoneMessage = AShowDoneMessage;
    return ExecuteSave();
}

bool TfKalvoraFilerEditor::SaveTemp()
{
    // ExecuteSave works on members and on the shared cache folder, so a restore copy must not
    // start in the middle of another save or a load. It gives false without a message.
    if (FIsSaving || FIsLoading)
        return false;
    // ExecuteSave writes to whatever FFileName holds, so the restore name is put there for the
    // call and the project's own name put back after it, whether or not it worked.
    const QString remembered = FFileName;
    FFilerAction = TekFilerAction::faSaveTemp;
    FFileName = TempFileName();
    FShowDoneMessage = false;
    const bool ok = ExecuteSave();
    FFileName = remembered;
    return ok;
}

bool TfKalvoraFilerEditor::CheckProjectFile(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return true;
    try {
        // Reports a bad container by raising; the exception's text becomes LastError and the
        // message shown.
        CheckProjectContainer(AFileName);
        return true;
    } catch (const EKvProjectFileError &e) {
        FLastError = e.Message();
    }
    log(QStringLiteral("Load refused: ") + FLastError);
    AskUser(FLastError, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return false;
}

bool TfKalvoraFilerEditor::Load(const QString &AFileName)
{
    // Checked before any member is changed, so a file refused here leaves the action and the
    // project's name as they were.
    if (!CheckProjectFile(AFileName))
        return false;
    FFilerAction = TekFilerAction::faLoad;
    const QString previous = FFileName;
    FFileName = AFileName;
    FShowDoneMessage = false;
    FLoadRefused = false;
    const bool ok = ExecuteLoad();
    // FLoadRefused is set only when staging failed, with the old objects still in the scene. After
    // a later failure they are already deleted, so the new name stays.
    if (FLoadRefused)
        FFileName = previous; // the open project stays, under its own name
    return ok;
}

bool TfKalvoraFilerEditor::LoadTemp(const QString &AFileName)
{
    if (!CheckProjectFile(AFileName))
        return false;
    FFilerAction = TekFilerAction::faLoadTemp;
    const QString previous = FFileName;
    FFileName = AFileName;
    FLoadRefused = false;
    const bool ok = ExecuteLoad();
    // Loading "~site.kvmod" leaves the project named "site.kvmod", so the next save goes to the
    // project file and not to the restore copy.
    FFileName = FLoadRefused ? previous : UnTempFileName(AFileName);
    return ok;
}

namespace {

// One slot per TekProjectSection, indexed by the enumerator's value: psSources is 0 and
// psGridDifference is 5. A new section needs a larger array here and its own call in loadSections,
// while the save and the digest walk the array by themselves. Being a static inside a function, it
// exists by the time the first handler is registered.
std::array<TekProjectSectionHandler, 6> &sectionHandlers()
{
    static std::array<TekProjectSectionHandler, 6> handlers;
    return handlers;
}

void loadSections(QDomDocument &doc, const QDomElement &root, QChar decimalSep);

} // namespace

void TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection ASection, TekProjectSectionHandler AHandler)
{
    // The whole pair is replaced: a handler with only Save set also drops the Load registered
    // earlier.
    sectionHandlers()[static_cast<std::size_t>(ASection)] = std::move(AHandler);
}

namespace {

void loadSections(QDomDocument &doc, const QDomElement &root, QChar decimalSep)
{
    auto &h = sectionHandlers();
    // Looks the slot up by section and skips one whose Load is empty, as happens when no owner has
    // registered.
    auto load = [&](TekProjectSection section) {
        const TekProjectSectionHandler &handler = h[static_cast<std::size_t>(section)];
        if (handler.Load)
            handler.Load(doc, root, decimalSep);
    };
    // The log line comes ahead of its section, so after a failure the last one tells how far the
    // load got. The order is that of the enumeration, the same as in the saved document.
    log(QStringLiteral("Load sources"));
    status(QStringLiteral("Loading sources"));
    load(TekProjectSection::psSources);
    log(QStringLiteral("Load datasets"));
    status(QStringLiteral("Loading datasets"));
    load(TekProjectSection::psDatasets);
    log(QStringLiteral("Load camera bookmarks"));
    load(TekProjectSection::psCameraBookmarks);
    log(QStringLiteral("Load interpolation settings"));
    load(TekProjectSection::psInterpolation);
    log(QStringLiteral("Load grid tools settings"));
    load(TekProjectSection::psGridAdjustment);
    load(TekProjectSection::psGridDifference);
}

} // namespace

// Feeds one hash with the document of settings and sections, then with one document per object in
// the order of collectObjects. Moving an object within the tree order therefore changes the digest
// as well.
QByteArray TfKalvoraFilerEditor::ProjectDigest() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Kalvora"));
        doc.appendChild(root);
        if (TekKalvoraSettings *settings = ProjectSettings())
            settings->SaveXML(doc, root);
        // The writers need a list to add to, but here it is thrown away. A Save handler must
        // therefore cope with being called when no container is written afterwards.
        QStringList files;
        for (const TekProjectSectionHandler &h : sectionHandlers())
            if (h.Save)
                h.Save(doc, root, files);
        hash.addData(doc.toByteArray(0));
    }
    TekKalvora *scene = programScene();
    if (!scene)
        return hash.result();
    std::vector<TekKvObject *> all;
    collectObjects(scene->RootObjects(), all);
    for (TekKvObject *obj : all) {
        QDomDocument doc;
        QDomElement root = doc.createElement(obj->ClassName());
        doc.appendChild(root);
        obj->SaveXML(doc, root);
        // Whether a node of the object tree is open is how the user looks at
        // the project, not a change of it.
        const QDomNodeList open = doc.elementsByTagName(QStringLiteral("TreeNodeExpanded"));
        // The node list is live and shrinks with each removal, so it is walked from the end: with
        // three matches the indexes 2, 1 and 0 are removed. Counting up would skip nodes.
        for (int i = open.count() - 1; i >= 0; --i)
            open.at(i).parentNode().removeChild(open.at(i));
        hash.addData(doc.toByteArray(0));
    }
    return hash.result();
}

bool TfKalvoraFilerEditor::ExecuteSave()
{
    FStartupCacheBlock = false;
    FLastError.clear();
    const bool restore = FFilerAction == TekFilerAction::faSaveTemp;
    TFilerStatusWindow window(QStringLiteral("Save Status"),
                              restore ? QStringLiteral("Saving Project Restore - Please Wait!")
                                      : QStringLiteral("Saving Project - Please Wait!"),
                              restore ? QString() : FFileName);
    // The project file is only ever replaced whole (written beside it, renamed
    // over it), so its backup needs no copy of its bytes.
    const bool existed = QFileInfo::exists(FFileName);
    int backupNumber = 0;
    // Has to run before CreateBackupFile, as the number found here tells which backup to look for
    // afterwards: with 3, "site.kvmod.Backup_3" must exist for earlierKept to be true. With no
    // earlier file there is nothing to lose, and it is true as well.
    ListBackupFiles(FFileName, nullptr, backupNumber);
    // Leaving here needs no clean-up: FIsSaving is not set yet, and the destructor closes the
    // status window.
    if (!CreateBackupFile(FFileName, true))
        return false;
    // The earlier project survives a crash during the save as its backup.
    const bool earlierKept =
        !existed || QFileInfo::exists(FFileName + QStringLiteral(".Backup_") + QString::number(backupNumber));
    FIsSaving = true;
    const QString cache = filerCacheFolder();
    bool ok = false;
    qint64 savedSize = 0;
    try {
        TekKalvora *scene = programScene();
        QStringList containerFiles;

        status(QStringLiteral("Refreshing cache files"));
        // Takes in nested objects too, and brings outdated cache files up to date before anything
        // is packed.
        std::vector<TekKvObject *> all;
        collectObjects(scene->RootObjects(), all);
        for (TekKvObject *obj : all)
            if (obj->CacheManager() && obj->CacheManager()->MustUpdateCache())
                obj->SaveCache();

        const QString folder = QFileInfo(FFileName).absolutePath();
        if (!QDir().mkpath(folder))
            throw EKvProjectFileError(
                QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));
        ResetObjectFileCounter();
        // Also removes a leftover "Project.kvpro", which ZipArchiveAddFiles would otherwise find
        // already in place.
        removeArchivesIn(cache);
        const QString xmlName = QDir(cache).filePath(QStringLiteral("Project.xml"));
        const QString kvproName = QDir(cache).filePath(QStringLiteral("Project.kvpro"));
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->InitProgressBar(0, static_cast<int>(all.size()));

        status(QStringLiteral("Saving project settings"));
        QDomDocument doc;
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
        QDomElement root = doc.createElement(QStringLiteral("Kalvora"));
        doc.appendChild(root);
        XMLWriteString(root, QStringLiteral("ExeVersion"), exeVersion());
        XMLWriteInteger(root, QStringLiteral("WindowsVersion"), static_cast<int>(GetWindowsVersion()));
        XMLWriteString(root, QStringLiteral("UserName"), GetWindowsUserName());
        // The load reads this number back and chooses its upgrade steps by it, so a change of
        // format needs a new KvMODVersionWrite.
        XMLWriteInteger(root, QStringLiteral("FileVersion"), KvMODVersionWrite);
        // Numbers in the document may be written with this separator; the load hands it to the
        // readers, so a project opens under other regional settings.
        XMLWriteString(root, QStringLiteral("DecimalSep"), QString(ProgramFormatSettings().DecimalSeparator));
        // Counts nested objects too and only sizes the load's progress bar. Two top-level objects
        // with three children each give 8 here, but two entries under "Objects".
        XMLWriteInteger(root, QStringLiteral("NumberOfFiles"), static_cast<int>(all.size()));
        if (TekKalvoraSettings *settings = ProjectSettings())
            settings->SaveXML(doc, root);
        for (const TekProjectSectionHandler &h : sectionHandlers())
            if (h.Save)
                h.Save(doc, root, containerFiles);

        QDomElement objects = doc.createElement(QStringLiteral("Objects"));
        root.appendChild(objects);
        // The object archives are packed together on several threads.
        TekArchiveBatch batch;
        TGLSceneRootObject *top = scene->RootObjects();
        for (int i = 0; i < top->Count(); ++i) {
            // Only direct children of the root get an entry. From the FileName of each entry the
            // load learns which archives to build objects from.
            auto *obj = dynamic_cast<TekKvObject *>(top->Children(i));
            if (!obj)
                continue;
            const QString archive = SaveKvOBJ(obj, QString(), true, &containerFiles, false, &batch);
            QDomElement entry = doc.createElement(QStringLiteral("Object"));
            objects.appendChild(entry);
            obj->SaveXMLObjectInfo(entry);
            containerFiles.append(archive);
        }
        // The document is written only now because settings, sections and object entries all had
        // to be added first. It is then zipped, and the zip joins the list of container files
        // last.
        writeIntermediate(xmlName, doc.toByteArray(2));
        ZipArchiveAddFiles(kvproName, {xmlName});
        QFile::remove(xmlName);
        containerFiles.append(kvproName);
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ResetProgressBar();

        // The object archives are written straight into the container.
        WriteProjectContainerWithArchives(FFileName, containerFiles, batch, KvMODVersionWrite, earlierKept);
        // Reached only when the container was written without an exception; ok is set last, so a
        // failure at an earlier step leaves it false.
        savedSize = QFileInfo(FFileName).size();
        ok = true;
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraFilerEditor"), QStringLiteral("ExecuteSave"));
        FLastError = QString::fromStdString(e.what());
    }
    // Runs after success and failure alike, so the cache folder keeps no archives of this save.
    removeArchivesIn(cache);
    FIsSaving = false;
    // Closed before any message, so the status window does not stay up while the user answers.
    window.Close();
    if (!ok) {
        log(QStringLiteral("Save failed: ") + FLastError);
        AskUser(FLastError, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The division drops the remainder, so the limit is 10,000 bytes: 9,999 / 1000 is 9 and fails,
    // 10,000 / 1000 is 10 and passes. A smaller file brings a warning and keeps the old backups,
    // but the save still counts as done and returns true.
    const bool sizeOk = savedSize / 1000 > 9;
    if (!sizeOk)
        AskUser(QStringLiteral("BEWARE OF POSSIBLE PROBLEM\r\rThe saved project file is very small and "
                               "may not have been saved properly!\r\rPlease report this problem"),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    else
        DeleteOldBackupFiles(FFileName);
    // A restore copy does not make the project saved, so faSaveTemp leaves FMustSaveProject as it
    // is.
    if (FFilerAction == TekFilerAction::faSave) {
        FMustSaveProject = false;
        if (FShowDoneMessage && sizeOk) {
            status(QStringLiteral("Save complete"));
            AskUser(QStringLiteral("Done saving: ") + FFileName, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        }
    }
    return true;
}

namespace {

// The project document of a container unpacked into ADir: "Project.xml" from
// file version 8 on, the container's own name before.
QString ProjectDocumentPath(const QDir &ADir, const QString &AContainer, int AVersion)
{
    // Version 10 gives "Project.xml"; version 6 with "site.v2.kvmod" gives "site.v2.xml", as only
    // the last suffix is cut.
    return AVersion > 7 ? ADir.filePath(QStringLiteral("Project.xml"))
                        : ADir.filePath(QFileInfo(AContainer).completeBaseName() + QStringLiteral(".xml"));
}

// The project document read as XML; raises naming AShownName when it is
// missing or no XML.
QDomDocument ReadProjectDocument(const QString &APath, const QString &AShownName)
{
    // Called twice in a load: on the staged file just for the checks, then on the file in the
    // cache for its content.
    QFile xf(APath);
    if (!xf.open(QIODevice::ReadOnly))
        throw EKvProjectFileError(QStringLiteral("The project document %1 is missing").arg(AShownName));
    QDomDocument doc;
    QString errorMessage;
    int errorLine = 0;
    if (!doc.setContent(&xf, &errorMessage, &errorLine))
        throw EKvProjectFileError(
            QStringLiteral("The project document is no valid XML (line %1: %2)").arg(errorLine).arg(errorMessage));
    return doc;
}

} // namespace

void TfKalvoraFilerEditor::StageProjectFiles(const QString &AFileName)
{
    // Everything is extracted into a folder beside the cache and checked
    // there: a damaged archive refuses the file before the open project is
    // touched.
    const QString staging = QDir(filerCacheFolder()).absolutePath() + QStringLiteral(".opening");
    // Files left from an interrupted load would otherwise be moved into the cache together with
    // the new ones.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        throw EKvProjectFileError(
            QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(staging)));
    // Stored before the extraction starts, so that ExecuteLoad can remove the folder when a later
    // step here raises.
    FStagingFolder = staging;
    FStagedUnpacked.clear();
    QDir stagingDir(staging);
    status(QStringLiteral("Extracting files"));
    // Object archives are unpacked straight from the container.
    const TekContainerReadResult read = ReadProjectContainerUnpacking(AFileName, staging, ArchivePassword().toLatin1());
    FStagedUnpacked = read.UnpackedArchives;
    FKvMODVersionRead = read.VersionRead;
    if (FKvMODVersionRead > 7) {
        const QString kvpro = stagingDir.filePath(QStringLiteral("Project.kvpro"));
        if (QFileInfo::exists(kvpro)) {
            UnzipArchive(kvpro, staging);
            // Once unpacked to "Project.xml" the zip is not needed, and removing it keeps it from
            // moving into the cache.
            QFile::remove(kvpro);
        }
        // This path may still point into the staging folder; ExecuteLoad redirects it once the
        // files have moved.
        FStartupFileName = read.StartupFileName;
        FStartupCacheBlock = read.StartupCacheBlock;
        // Every object archive at once, on several threads; one that fails
        // refuses the file.
        QStringList archives;
        // Archives already unpacked from the container have no file of their own, so there is
        // nothing to unzip for them.
        for (const QString &f : read.Files)
            if (f.endsWith(QLatin1String(".kvobj"), Qt::CaseInsensitive) && !read.UnpackedArchives.contains(f))
                archives.append(f);
        const QStringList failed = UnzipArchives(archives, staging);
        if (!failed.isEmpty())
            throw EKvProjectFileError(
                QStringLiteral("The project file %1 holds a damaged object archive (%2)")
                    .arg(QDir::toNativeSeparators(AFileName), QFileInfo(failed.first()).fileName()));
    } else {
        // Up to version 7 the project file is itself the zip and its object archives lie beside
        // it, for example "site_1.kvobj" next to "site.kvmod". They are copied, so the old project
        // stays complete on disk. They are not unpacked here, which is why FArchivesExtracted
        // stays false for them.
        UnzipArchive(AFileName, staging);
        const QFileInfo fi(AFileName);
        QDir beside(fi.absolutePath());
        for (const QString &f : beside.entryList({fi.completeBaseName() + QStringLiteral("*.kvobj")}, QDir::Files))
            if (!QFile::copy(beside.filePath(f), stagingDir.filePath(f)))
                throw EKvProjectFileError(
                    QStringLiteral("Could not copy %1").arg(QDir::toNativeSeparators(beside.filePath(f))));
    }
    // The project document must be there and be XML.
    const QString xmlName = ProjectDocumentPath(stagingDir, AFileName, FKvMODVersionRead);
    // The result is dropped; the call is there to raise while the open project is still whole.
    ReadProjectDocument(xmlName, QFileInfo(xmlName).fileName());
}

bool TfKalvoraFilerEditor::ExecuteLoad()
{
    FStartupFileName.clear();
    FStartupCacheBlock = false;
    FLastError.clear();
    TFilerStatusWindow window(QStringLiteral("Load Status"),
                              FFilerAction == TekFilerAction::faLoadTemp
                                  ? QStringLiteral("Restoring Project - Please Wait!")
                                  : QStringLiteral("Loading Project - Please Wait!"),
                              FFileName);
    if (!QFileInfo::exists(FFileName)) {
        window.Close();
        FLastError = QStringLiteral("File does not exist: ") + FFileName;
        AskUser(FLastError, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    log(QStringLiteral("Load: ") + FFileName);
    try {
        // Comes before FIsLoading is set and before any object is deleted. The catch block can
        // thus simply remove the staging folder and set FLoadRefused, by which Load and LoadTemp
        // restore the earlier name.
        StageProjectFiles(FFileName);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraFilerEditor"), QStringLiteral("extracting ") + FFileName);
        FLastError = e.Message();
        if (!FStagingFolder.isEmpty())
            QDir(FStagingFolder).removeRecursively();
        FStagingFolder.clear();
        FStartupFileName.clear();
        FLoadRefused = true;
        log(QStringLiteral("Load refused: ") + FLastError);
        window.Close();
        AskUser(FLastError, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false; // the open project stays as it was
    }
    // ArchivesExtracted and ArchiveUnpacked answer true only while this is set, so it must span
    // the creation of the objects.
    FIsLoading = true;
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g)
        g->SetNavigationBlocked(true);
    bool upgraded = false;
    int disabledCount = 0;
    QStringList creatorErrors;
    try {
        TekKalvora *scene = programScene();
        RegisterBaseKvObjectClasses();
        const QString cache = filerCacheFolder();

        log(QStringLiteral("Delete objects"));
        status(QStringLiteral("Removing previous project objects"));
        // The old objects go before the cache folder is emptied, so none of them is left when its
        // cache files disappear.
        DeleteAllSceneObjects(scene);
        if (g)
            g->RefreshCurrentViewer();
        QDir cacheDir(cache);
        removeInBackground(cacheDir);
        // The files were extracted and checked before the open project was
        // touched; now they move into the cache folder.
        const QString staging = FStagingFolder;
        const QDir stagingDir(staging);
        for (const QString &f : stagingDir.entryList(QDir::Files | QDir::Hidden)) {
            const QString from = stagingDir.filePath(f), to = cacheDir.filePath(f);
            // QFile::rename and QFile::copy both refuse an existing target, so the cache folder
            // must have been emptied first. A file name still taken there ends the load.
            if (!QFile::rename(from, to) && !(QFile::copy(from, to) && QFile::remove(from)))
                throw EKvProjectFileError(
                    QStringLiteral("Could not move %1 into the cache folder").arg(QDir::toNativeSeparators(from)));
        }
        QDir(staging).removeRecursively();
        FStagingFolder.clear();
        // Changes a path in the staging folder to the same file name in the cache folder and
        // returns other paths unchanged. ArchiveUnpacked compares whole names, so without this it
        // would not find the archives.
        const auto inCache = [&](const QString &APath) {
            return APath.startsWith(staging) ? cacheDir.filePath(QFileInfo(APath).fileName()) : APath;
        };
        FUnpackedArchives.clear();
        for (const QString &a : FStagedUnpacked)
            FUnpackedArchives << inCache(a);
        if (!FStartupFileName.isEmpty())
            FStartupFileName = inCache(FStartupFileName);
        // Uses the container's version and must stay ahead of the line that replaces it with the
        // document's FileVersion.
        FArchivesExtracted = FKvMODVersionRead > 7;

        const QString xmlName = ProjectDocumentPath(cacheDir, FFileName, FKvMODVersionRead);
        QDomDocument doc = ReadProjectDocument(xmlName, QDir::toNativeSeparators(xmlName));
        const QDomElement root = doc.documentElement();
        // From here on the document's own number decides the upgrade steps. A document without one
        // counts as version 1 and goes through them all.
        FKvMODVersionRead = XMLReadInteger(root, QStringLiteral("FileVersion"), 1);
        const QString sep = XMLReadString(root, QStringLiteral("DecimalSep"), QString());
        const QChar decimalSep = sep.isEmpty() ? ProgramFormatSettings().DecimalSeparator : sep.at(0);
        const int objectCount = XMLReadInteger(root, QStringLiteral("NumberOfFiles"), 0);

        const QString saved = XMLReadString(root, QStringLiteral("ExeVersion"), QString());
        const QStringList parts = saved.split(QLatin1Char('.'));
        if (!saved.isEmpty() && parts.size() == 4 && !parts[3].isEmpty()) {
            bool isNumber = false;
            const int build = parts[3].toInt(&isNumber);
            if (!isNumber)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(parts[3]));
            if (g) {
                g->SetKvMODExeVer(saved);
                g->SetKvMODBuild(build);
            }
            const QString running = exeVersion();
            if (running.split(QLatin1Char('.')).value(3).toInt() < build)
                AskUser(
                    QStringLiteral("The project that is opening has been created with a newer version of Kalvora3D and "
                                   "may not open properly\r\rUpgrading to a newer version of Kalvora3D is highly "
                                   "recommended!\r\rProject saved with version: ")
                        + saved + QStringLiteral("\rCurrent program version: ") + running,
                    TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        }
        if (g)
            g->InitProgressBar(0, objectCount);

        log(QStringLiteral("Load settings"));
        status(QStringLiteral("Loading project settings"));
        if (TekKalvoraSettings *settings = ProjectSettings())
            settings->LoadXML(doc, root, decimalSep);
        loadSections(doc, root, decimalSep);

        log(QStringLiteral("Load objects <begin>"));
        status(QStringLiteral("Loading objects"));
        FChildFiles.clear();
        const QDomElement objects = root.firstChildElement(QStringLiteral("Objects"));
        // Without an "Objects" element the loop does not run, and the project loads with no
        // objects of its own.
        for (QDomElement e = objects.firstChildElement(QStringLiteral("Object")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Object")))
            FChildFiles.append(XMLReadString(e, QStringLiteral("FileName"), QString()));

        TGLBaseSceneObject *parent = scene->RootObjects();
        // Files up to version 2 get the base objects created here, and their own objects are
        // placed under KvRootObject instead of the scene's root.
        if (FKvMODVersionRead <= 2) {
            CreateBaseProject(scene, false, false, false, false, false, false);
            parent = scene->KvRootObject();
        }
        // The creator receives a pointer to this copy, so ChildFiles() keeps the list as read from
        // the document.
        QStringList childFiles = FChildFiles;
        TekKalvoraCreatorObject creator(parent, &childFiles, cache);
        creator.Execute();
        // The creator reported each failed archive itself.
        creatorErrors = creator.Errors();
        log(QStringLiteral("Load objects <end>"));
        status(QStringLiteral("Load complete"));

        // Objects that are not enabled are marked as not upgraded and counted, so the closing
        // message can ask for them to be enabled and refreshed.
        if (FKvMODVersionRead <= 7) {
            std::vector<TekKvObject *> all;
            collectObjects(scene->RootObjects(), all);
            for (TekKvObject *obj : all)
                if (!obj->Enabled()) {
                    ++disabledCount;
                    obj->SetUpgradedKvmod7(false);
                }
            upgraded = true;
        }
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraFilerEditor"), QStringLiteral("ExecuteLoad"));
        // By now the old project may be gone and the new one only partly built; nothing is rolled
        // back, and the steps below bring the program back to a usable state.
        FLastError = QString::fromStdString(e.what());
    }
    // Closing steps, also after a failure.
    FArchivesExtracted = false;
    FUnpackedArchives.clear();
    FMustSaveProject = false;
    window.Close();
    if (TekKalvora *scene = g ? g->Kalvora() : nullptr) {
        if (TekKvRootObject *r = scene->KvRootObject())
            r->UpdateHidden();
        if (TekKvRootMap *m = scene->KvRootMap())
            m->UpdateHidden();
    }
    // Cleared before PostLoadProject, so during that call the archive queries already answer
    // false.
    FIsLoading = false;
    if (g) {
        g->ResetProgressBar();
        // The object manager's after-load step clears NavigationBlocked.
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            try {
                m->PostLoadProject();
            } catch (const std::exception &e) {
                LogCaught(QStringLiteral("TfKalvoraFilerEditor"), QStringLiteral("ExecuteLoad"));
                // The first error is kept, as a failure of the after-load step may only follow
                // from it.
                if (FLastError.isEmpty())
                    FLastError = QString::fromStdString(e.what());
            }
        } else {
            // With no manager there is no after-load step, so navigation is released and the
            // startup file forgotten here. Otherwise the startup values stay available to that
            // step.
            g->SetNavigationBlocked(false);
            ClearStartup();
        }
    }
    if (!FLastError.isEmpty()) {
        log(QStringLiteral("Load failed: ") + FLastError);
        AskUser(FLastError, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (upgraded) {
        QString text =
            QStringLiteral("The project has been successfully upgraded from an older version!\r\rThe project "
                           "kvmod file will remain unchanged until the project is saved.");
        if (disabledCount > 0)
            text += QStringLiteral("\r\rNOTE: Disabled objects must be enabled and then refreshed from source to "
                                   "complete the upgrade.");
        AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    // No message here, since the creator has shown them; the joined text is kept for LastError.
    // The objects that did load stay in the scene although the result is false.
    if (!creatorErrors.isEmpty()) {
        FLastError = creatorErrors.join(QLatin1Char('\r'));
        return false;
    }
    return true;
}
