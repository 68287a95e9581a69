#pragma once
// Zip archives of the project: the object archives (".kvobj") and the
// project document archive ("Project.kvpro"). Entries are stored under their
// file names without folders; entries are encrypted with the traditional zip
// password scheme using the archive password of the settings.
#include "kvErrors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Raised for every failure to write or read a zip archive.
class EKvZipError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// The archive password: the value "ArchivePassword" under "\GeneralSettings"
// of the program's settings, shared by every installation so that any
// installation opens any project. Never written to the log.
QString ArchivePassword();
QString DefaultArchivePassword();
void SetArchivePassword(const QString &password);

// Extracts every entry into baseDir (the archive's own folder when empty),
// replacing files of the same name. Entries without encryption are extracted
// as they are. An archive holding an entry whose name is no plain file name
// is refused as a whole before anything is written. Raises EKvZipError.
void UnzipArchive(const QString &archiveName, const QString &baseDir = QString());

void UnzipArchive(const QString &archiveName, const QString &baseDir, const QString &archivePassword);
// Extracts several archives into one folder on several threads; gives the
// archives that failed (their errors are left to a later, single extraction).
QStringList UnzipArchives(const QStringList &archiveNames, const QString &baseDir);

// Adds the files to the archive (made when absent) under their names without
// folders, replacing entries of the same name; encrypted when the program's
// EncryptDatafiles setting is on (always without a program object). The
// archive is written beside the target and renamed into place, so a failure
// leaves an earlier archive as it was. Raises EKvZipError.
void ZipArchiveAddFiles(const QString &archiveName, const QStringList &files);

// The same with the password and the encryption switch given (for use off
// the main thread).
void ZipArchiveAddFiles(const QString &archiveName, const QStringList &files, const QString &archivePassword,
                        bool encrypt);

// Archives to be written together: Run writes them on several threads, then
// removes the listed files (also after a failure), and raises the first error.
class TekArchiveBatch
{
public:
    TekArchiveBatch() = default;
    ~TekArchiveBatch();
    TekArchiveBatch(const TekArchiveBatch &) = delete;
    TekArchiveBatch &operator=(const TekArchiveBatch &) = delete;
    void Add(const QString &archiveName, const QStringList &files, const QStringList &removeAfter);
    void Run();
    int Count() const { return static_cast<int>(FJobs.size()); }
    // The files of the job that makes that archive; nullptr when none does.
    const QStringList *FilesOf(const QString &archiveName) const;
    // The password the archives are encrypted with; empty when the program
    // writes them without encryption.
    static QByteArray EntryPassword();
    // The password one file of an object archive is encrypted with (empty:
    // stored as it is). The object documents (".xml") get EntryPassword(); the
    // cache data only when the archive password is one the user set: the
    // default password is known to every installation, so encrypting the bulk
    // of a project with it protects nothing and would cost most of a save.
    static QByteArray EntryPasswordFor(const QString &file);
    // The archives were written elsewhere (into the project container): removes
    // the listed files and drops the jobs.
    void Finish();

private:
    struct Job
    {
        QString Archive;
        QStringList Files;
        QStringList RemoveAfter;
    };
    std::vector<Job> FJobs;
};

// Runs job(i) for i in [0, count) on up to one thread per core; gives the
// error text of each job that raised one (empty for the others).
std::vector<QString> RunArchiveJobs(std::size_t count, const std::function<void(std::size_t)> &job);

// Names of the entries of an archive, in stored order.
QStringList ZipArchiveEntryNames(const QString &archiveName);

// The class name stored in an object archive: the name of the document
// element of the archive's first ".xml" entry; empty when the archive holds
// no XML entry or the entry is no XML document. Only that entry is read
// (nothing is extracted). Raises EKvZipError when the archive cannot be read.
QString GetKvObjFileClassName(const QString &archiveName);
