#pragma once
// Zip archives of the project: the object archives (".kvobj") and the
// project document archive ("Project.kvpro"). Entries are stored under their
// file names without folders; entries are encrypted with the traditional zip
// password scheme using the archive password of the settings.
#include "kvErrors.h"

#include <QString>
#include <QStringList>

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

// Adds the files to the archive (made when absent) under their names without
// folders, replacing entries of the same name; encrypted when the program's
// EncryptDatafiles setting is on (always without a program object). The
// archive is written beside the target and renamed into place, so a failure
// leaves an earlier archive as it was. Raises EKvZipError.
void ZipArchiveAddFiles(const QString &archiveName, const QStringList &files);

// Names of the entries of an archive, in stored order.
QStringList ZipArchiveEntryNames(const QString &archiveName);
