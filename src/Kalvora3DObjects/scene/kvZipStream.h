#pragma once
// Zip archives written and read in one pass over each entry, placed anywhere
// in a file (the object archives inside the project container). Entries are
// stored or deflated, each as pays (a sample of the entry is deflated first:
// what shrinks by less than a quarter is stored), and encrypted with the
// traditional zip password scheme where a password is given (entries of one
// archive may differ: every zip reader takes that entry by entry). The archives are
// ordinary zip files: sizes and CRC in the local headers, Zip64 fields only
// where sizes or offsets need them.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An archive laid out before it is written: sizes and CRC of every entry are
// known, deflated entries are held compressed (and encrypted) in memory, stored
// ones are streamed from their files when written.
class TekZipPlan
{
public:
    // Reads each file once to size, checksum and (where deflate pays) compress
    // it. Entries are named by the file names without folders. Raises
    // EKvZipError (kvObjectArchive.h) when a file cannot be read.
    TekZipPlan(const QString &archiveName, const QStringList &files, const QByteArray &password);
    // The same with a password per file (empty: that entry is not encrypted);
    // passwords holds one for each of files.
    TekZipPlan(const QString &archiveName, const QStringList &files, const std::vector<QByteArray> &passwords);
    ~TekZipPlan();
    TekZipPlan(const TekZipPlan &) = delete;
    TekZipPlan &operator=(const TekZipPlan &) = delete;

    // Size of the whole archive in bytes.
    qint64 Size() const { return FSize; }
    // Writes the archive at AOffset of the open file descriptor (pwrite: several
    // plans may write into one file at once); stored entries get their CRC now.
    // Raises EKvZipError.
    void WriteAt(int AFileDescriptor, qint64 AOffset);
    // Writes several plans, each at its offset of the open file descriptor, as
    // WriteAt does: the stored entries of all of them shared out among threads
    // by size. Raises EKvZipError.
    static void WriteAll(int AFileDescriptor, const std::vector<std::pair<TekZipPlan *, qint64>> &APlans);

    struct Entry;

private:
    void writeHeaders(int AFileDescriptor, qint64 AOffset);
    QString FArchiveName;
    std::vector<std::unique_ptr<Entry>> FEntries;
    qint64 FSize = 0;
};

// A zip archive held in bytes [Offset, Offset + Size) of a file; ArchiveName
// names it in messages.
struct TekZipRegion
{
    qint64 Offset = 0;
    qint64 Size = 0;
    QString ArchiveName;
};

// Extracts the archives held in regions of one file into AFolder, as
// UnzipRegion does for each, on several threads (the entries of all archives
// shared out by size, a thread decrypting several entries side by side).
// Gives the error text of each region (empty for an archive extracted whole).
std::vector<QString> UnzipRegions(const QString &AFileName, const std::vector<TekZipRegion> &ARegions,
                                  const QString &AFolder, const QByteArray &APassword);

// Extracts the zip archive held in bytes [AOffset, AOffset + ASize) of a file
// into AFolder, replacing files of the same name. Every entry name is checked
// first: an archive with a name that is no plain file name is refused before
// anything is written. Encrypted entries need the password; a wrong password,
// a damaged entry or a bad checksum raises EKvZipError naming AArchiveName.
void UnzipRegion(const QString &AFileName, qint64 AOffset, qint64 ASize, const QString &AFolder,
                 const QByteArray &APassword, const QString &AArchiveName);
