#pragma once
// The project filer: saves the open project into a project container
// (".kvmod") and loads one, and the same for the restore copy ("~" in front
// of the file name). Saving writes the dataset cache files, one object
// archive per scene object and "Project.kvpro" (a zip holding "Project.xml").
// The sequences run directly; status texts go through the program's status
// text, messages through the program's message dialog.
#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class QDomDocument;
class QDomElement;
class TekKalvora;

// The parts of "Project.xml" between the project settings and the objects,
// written and read in this order by the managers that own them.
enum class TekProjectSection {
    psSources,
    psDatasets,
    psCameraBookmarks,
    psInterpolation,
    psGridAdjustment,
    psGridDifference
};

// Writer and reader of one part of "Project.xml". The writer may add files
// to the list of container files; the reader gets the document's decimal
// separator.
struct TekProjectSectionHandler
{
    std::function<void(QDomDocument &doc, QDomElement &root, QStringList &containerFiles)> Save;
    std::function<void(QDomDocument &doc, const QDomElement &root, QChar decimalSep)> Load;
};

enum class TekFilerAction { faSave, faLoad, faSaveTemp, faLoadTemp };

class TfKalvoraFilerEditor
{
public:
    // Version of the current project container format.
    static constexpr int KvMODVersionWrite = 10;

    // The owner of a part of the project document registers its writer and
    // reader (replacing an earlier one); parts without one are skipped.
    static void SetProjectSectionHandler(TekProjectSection ASection, TekProjectSectionHandler AHandler);

    bool IsLoading() const { return FIsLoading; }
    void SetIsLoading(bool Value) { FIsLoading = Value; }
    bool IsSaving() const { return FIsSaving; }
    // Version of the container just read; the current version while none was read.
    int KvMODVersionRead() const { return FKvMODVersionRead; }
    void SetKvMODVersionRead(int Value) { FKvMODVersionRead = Value; }

    QString FileName() const { return FFileName; }
    // Checks a project file before the open project is touched; a damaged or
    // truncated file is reported (LastError and a message) and gives false.
    // A missing file passes: loading it reports that.
    bool CheckProjectFile(const QString &AFileName);
    void SetFileName(const QString &Value) { FFileName = Value; }
    // The file name when it names an existing folder, else the file's folder.
    QString Directory() const;
    bool HasBeenSaved() const;
    // The same folder, with "~" in front of the file's name.
    QString TempFileName() const;
    static QString UnTempFileName(const QString &AFileName);
    void ResetFileName() { FFileName.clear(); }
    QString StartupFileName() const { return FStartupFileName; }
    bool StartupCacheBlock() const { return FStartupCacheBlock; }
    void ClearStartup()
    {
        FStartupFileName.clear();
        FStartupCacheBlock = false;
    }

    // The project has changes that are not saved (kept here for the program's
    // edit sessions). A save clears it only when it succeeded.
    bool MustSaveProject() const { return FMustSaveProject; }
    void SetMustSaveProject(bool Value) { FMustSaveProject = Value; }

    // Saves the program's scene to the file. True when the file was written;
    // on failure the message is shown, the earlier file stays as it was and
    // MustSaveProject stays set.
    bool Save(const QString &AFileName, bool AShowDoneMessage);
    // A digest of the project's settings, its sections and the settings of
    // every scene object, as a save writes them into the project's documents
    // (which nodes of the object tree are open left out); equal digests mean
    // that a save would write the same project again.
    QByteArray ProjectDigest() const;
    bool SaveTemp();
    // Loads the file into the program's scene. True when it loaded without error.
    bool Load(const QString &AFileName);
    bool LoadTemp(const QString &AFileName);

    // The sequences of the current action; the error text of the last failure.
    bool ExecuteSave();
    bool ExecuteLoad();
    QString LastError() const { return FLastError; }
    // While a load runs: the object archives of the container were already
    // extracted into the cache folder.
    bool ArchivesExtracted() const { return FIsLoading && FArchivesExtracted; }
    // While a load runs: the archive was unpacked straight from the container
    // (no archive file was made).
    bool ArchiveUnpacked(const QString &AArchiveName) const
    {
        return FIsLoading && FUnpackedArchives.contains(AArchiveName);
    }
    // Archive names of the top-level objects of the last load.
    const QStringList &ChildFiles() const { return FChildFiles; }

private:
    // Extracts the project file into a folder beside the cache and checks
    // every archive and the project document there; raises
    // EKvProjectFileError without touching the open project.
    void StageProjectFiles(const QString &AFileName);

    QString FStagingFolder;
    QStringList FStagedUnpacked;
    bool FLoadRefused = false;
    bool FIsLoading = false;
    bool FIsSaving = false;
    int FKvMODVersionRead = KvMODVersionWrite;
    QString FFileName;
    TekFilerAction FFilerAction = TekFilerAction::faSave;
    bool FShowDoneMessage = false;
    QStringList FChildFiles;
    QString FStartupFileName;
    bool FStartupCacheBlock = false;
    bool FMustSaveProject = false;
    QString FLastError;
    bool FArchivesExtracted = false;
    QStringList FUnpackedArchives;
};

// The program's project filer.
TfKalvoraFilerEditor *KalvoraFilerEditor();

// Deletes every scene object under the scene's object roots.
void DeleteAllSceneObjects(TekKalvora *AScene);
