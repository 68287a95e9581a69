#pragma once
// The project container (".kvmod"): "KvMOD", a 32-bit version, a 32-bit file
// count, then per file a 32-bit name length, the name (8-bit, no folder), a
// 64-bit size and the content; bytes after the last entry are the optional
// startup document. Files of version 7 and older are plain zip archives.
#include "kvErrors.h"

#include <QString>
#include <QByteArray>
#include <QStringList>

#include <functional>

// Raised for every failure to write or read a project file.
class EKvProjectFileError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

constexpr int KvMODVersionCurrent = 10;

// True for a plain file name that stays inside the folder it is put in: not
// empty, no folder separators, no drive, not "." or "..", no control characters.
bool IsSafeContainerEntryName(const QString &name);

// Called after each file entry has been written (index from 0, count).
// Throwing from it aborts the write; the target stays as it was.
using TekContainerProgress = std::function<void(int index, int count)>;

// Writes the container to a temporary file beside the target and renames it
// into place only when everything was written: on any failure the earlier
// file is kept byte for byte and EKvProjectFileError is raised.
void WriteProjectContainer(const QString &fileName, const QStringList &files, int version = KvMODVersionCurrent,
                           const TekContainerProgress &progress = {});

class TekArchiveBatch;

// Writes the container as WriteProjectContainer does; the entries that the
// batch makes (its archive names among the files) are written straight into
// the container, several at once, instead of being made as files first. On
// success the batch's files are removed and its jobs dropped; on any failure
// the earlier file is kept and EKvProjectFileError is raised. The new file
// reaches the disk before it replaces the earlier one, unless AEarlierKept
// says that there is no earlier file or that its bytes stay under another
// name (its backup): then it is left to the system's writeback.
void WriteProjectContainerWithArchives(const QString &fileName, const QStringList &files, TekArchiveBatch &archives,
                                       int version = KvMODVersionCurrent, bool AEarlierKept = false);

struct TekContainerReadResult
{
    int VersionRead = 7;     // 7 when the file is no container (plain zip project)
    QStringList Files;       // full paths of the files extracted
    QString StartupFileName; // "Startup.xml" in the folder when trailing bytes followed
    bool StartupCacheBlock = false;
    QStringList UnpackedArchives; // archives unpacked in place (listed in Files, no file made)
};

// The version in the header: 7 when the magic is missing or the file is shorter.
int ReadProjectContainerVersion(const QString &fileName);

// Extracts a container of version 8 and above into the folder (same-named
// files are replaced) and copies trailing bytes to "Startup.xml". Every entry
// name is checked before anything is written: a container with a name that
// is no plain file name, or whose sizes run past its end, is refused as a
// whole. For an older plain zip project, VersionRead is 7 and nothing is
// extracted here.
// A file that ends inside the container header is refused as damaged or
// truncated.
TekContainerReadResult ReadProjectContainer(const QString &fileName, const QString &folder);

// Reads as ReadProjectContainer does, except that the ".kvobj" archives are
// unpacked straight from the container into the folder (several at once) with
// the given password (empty: entries must be unencrypted) and listed in
// UnpackedArchives instead of being extracted. An archive that cannot be
// unpacked so is extracted as a file, its error left to a later extraction.
TekContainerReadResult ReadProjectContainerUnpacking(const QString &fileName, const QString &folder,
                                                     const QByteArray &password);
// Checks a project file before anything of the open project is touched: the
// header and entry table of a container, the directory of a plain zip
// project. Raises EKvProjectFileError when the file is damaged or truncated;
// nothing is written.
void CheckProjectContainer(const QString &fileName);
