#pragma once
// Zip archives written and read in one pass over each entry, placed anywhere
// in a file (the object archives inside the project container). Entries are
// stored or deflated, each as pays (a sample of the entry is deflated first:
// what shrinks by less than a quarter is stored), and encrypted with the
// traditional zip password scheme when a password is given. The archives are
// ordinary zip files: sizes and CRC in the local headers, Zip64 fields only
// where sizes or offsets need them.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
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
    ~TekZipPlan();
    TekZipPlan(const TekZipPlan &) = delete;
    TekZipPlan &operator=(const TekZipPlan &) = delete;

    // Size of the whole archive in bytes.
    qint64 Size() const { return FSize; }
    // Writes the archive at AOffset of the open file descriptor (pwrite: several
    // plans may write into one file at once); stored entries get their CRC now.
    // Raises EKvZipError.
    void WriteAt(int AFileDescriptor, qint64 AOffset);

    struct Entry;

private:
    QString FArchiveName;
    QByteArray FPassword;
    std::vector<std::unique_ptr<Entry>> FEntries;
    qint64 FSize = 0;
};

// Extracts the zip archive held in bytes [AOffset, AOffset + ASize) of a file
// into AFolder, replacing files of the same name. Every entry name is checked
// first: an archive with a name that is no plain file name is refused before
// anything is written. Encrypted entries need the password; a wrong password,
// a damaged entry or a bad checksum raises EKvZipError naming AArchiveName.
void UnzipRegion(const QString &AFileName, qint64 AOffset, qint64 ASize, const QString &AFolder,
                 const QByteArray &APassword, const QString &AArchiveName);
