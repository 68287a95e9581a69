/*
 * Packs project files into zip archives and extracts them again, with QuaZip doing the zip work.
 * The reading functions first pass the archive through checkZipDirectory, then walk its entries,
 * decrypting those whose flag asks for it. Writing builds a complete new archive in a temporary
 * file, first from the kept entries and then from the new files, and renames it over the target.
 * Batches run the same functions on several threads through runParallel, which turns exceptions
 * into one error text per job. Password and encryption switch come from the program's settings, so
 * the batch functions read them once before any thread starts.
 */
#include "kvObjectArchive.h"
#include "kvLog.h"

#include "kvKalvoraGlobal.h"
#include "kvProjectContainer.h"
#include "qmRegistry.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Size of each read and of the shared copy buffers: fileCrc and copyStream read this many bytes at
// once, so a buffer handed to them must hold at least this much.
constexpr qint64 kArchiveBlock = 4 * 1024 * 1024;
// Fast deflate: cache files are large and compress little.
constexpr int kArchiveLevel = Z_BEST_SPEED;

const QString kPasswordValue = QStringLiteral("ArchivePassword");

QString archiveNativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Builds the exception without throwing it. The archive path follows the text after a carriage
// return, and a code of 0 leaves the zip error out: code -3 gives "text (zip error -3)", then the
// path.
EKvZipError archiveZipError(const QString &what, const QString &archiveName, int code = 0)
{
    QString text = what;
    if (code != 0)
        text += QStringLiteral(" (zip error %1)").arg(code);
    return EKvZipError(text + QLatin1Char('\r') + archiveNativePath(archiveName));
}

// The central directory must hold its entries whole: every name, extra field
// and comment inside the directory, the directory inside the file. A damaged or
// hostile directory (an entry claiming bytes the file does not have) is refused
// before the zip library walks it, which can take very long on such input.
// Archives in the zip64 form are left to the library.
void checkZipDirectory(const QString &archiveName)
{
    QFile in(archiveName);
    if (!in.open(QIODevice::ReadOnly))
        return; // the library reports it
    const qint64 size = in.size();
    // The end record is 22 bytes long and may be followed by a comment of up to 65535 bytes, so it
    // must start within the last 65557 bytes. A smaller file is read whole.
    const qint64 tailSize = std::min<qint64>(size, 0xFFFF + 22);
    in.seek(size - tailSize);
    const QByteArray tail = in.read(tailSize);
    // Zip numbers are little-endian. Going through quint8 keeps bytes above 0x7F from turning
    // negative: the bytes 34 12 (hex) give 0x1234.
    const auto u16 = [](const char *p) { return qint64(quint8(p[0])) | qint64(quint8(p[1])) << 8; };
    const auto u32 = [&](const char *p) { return u16(p) | u16(p + 2) << 16; };
    qsizetype end = -1;
    // Searches backwards, so the signature nearest the end of the file wins. Starting 22 bytes
    // before the end keeps the whole fixed record inside the tail; a tail shorter than that skips
    // the loop.
    for (qsizetype at = tail.size() - 22; at >= 0; --at)
        if (tail[at] == 'P' && tail[at + 1] == 'K' && tail[at + 2] == 5 && tail[at + 3] == 6) {
            end = at;
            break;
        }
    if (end < 0)
        return; // no directory: the library refuses the file
    const char *e = tail.constData() + end;
    const qint64 count = u16(e + 10), dirSize = u32(e + 12), dirOffset = u32(e + 16);
    // A field filled with ones means that the real value is in the zip64 records, which are not
    // parsed here.
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF)
        return;
    const auto damaged = [&]() {
        return archiveZipError(QStringLiteral("The archive's directory is damaged"), archiveName);
    };
    // Both values come from 32-bit fields but are held in 64 bits, so the sum cannot wrap round
    // and slip under the file size.
    if (dirOffset + dirSize > size)
        throw damaged();
    in.seek(dirOffset);
    const QByteArray dir = in.read(dirSize);
    if (dir.size() != dirSize)
        throw damaged();
    qint64 pos = 0;
    for (qint64 n = 0; n < count; ++n) {
        // Each entry starts with a 46-byte fixed header. The length test must come first, because
        // it guards the four signature bytes read after it.
        if (pos + 46 > dirSize || u32(dir.constData() + pos) != 0x02014b50)
            throw damaged();
        const char *h = dir.constData() + pos;
        // Steps over the fixed header plus the name, extra field and comment, whose lengths are at
        // offsets 28, 30 and 32. With 8-byte names and nothing else an entry takes 54 bytes, so
        // two entries in a 100-byte directory end at 108 and are refused.
        pos += 46 + u16(h + 28) + u16(h + 30) + u16(h + 32);
        if (pos > dirSize)
            throw damaged();
    }
}

// Reads the whole file ahead of the real copy, because the zip encryption header is written before
// the data and carries a check byte taken from the CRC. The buffer must hold kArchiveBlock bytes;
// its content is overwritten.
quint32 fileCrc(const QString &path, const QString &archiveName, std::vector<char> &buffer)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw archiveZipError(QStringLiteral("Could not read %1: %2").arg(archiveNativePath(path), in.errorString()),
                              archiveName);
    // This call gives zlib's starting value, so an empty file returns 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const qint64 n = in.read(buffer.data(), kArchiveBlock);
        if (n < 0)
            throw archiveZipError(
                QStringLiteral("Could not read %1: %2").arg(archiveNativePath(path), in.errorString()), archiveName);
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), static_cast<uInt>(n));
    }
    return static_cast<quint32>(crc);
}

bool encryptArchives()
{
    // Without a program object the answer is true: encryption is the default, and only the setting
    // can turn it off.
    TekKalvoraGlobal *global = KalvoraGlobal();
    return global == nullptr || global->EncryptDatafiles();
}

// Streams one source (file or entry being read) into a newly opened entry.
void copyStream(QIODevice &in, QuaZipFile &out, const QString &what, const QString &archiveName,
                std::vector<char> &buffer)
{
    for (;;) {
        const qint64 n = in.read(buffer.data(), kArchiveBlock);
        if (n < 0)
            throw archiveZipError(QStringLiteral("Could not read %1: %2").arg(what, in.errorString()), archiveName);
        if (n == 0)
            break;
        // A short write counts as a failure too, since going on would leave a gap in the entry.
        if (out.write(buffer.data(), n) != n)
            throw archiveZipError(QStringLiteral("Could not write %1").arg(what), archiveName, out.getZipError());
    }
}

} // namespace

QString DefaultArchivePassword()
{
    return QStringLiteral("583016");
}

QString ArchivePassword()
{
    // The settings are read on every call, so a changed password takes effect at the next call.
    // The default serves both when there is no registry and when the value is not set.
    if (TqmRegistry *reg = ProgramRegistry())
        return reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), kPasswordValue, DefaultArchivePassword());
    return DefaultArchivePassword();
}

void SetArchivePassword(const QString &password)
{
    // Without a registry the call does nothing, and ArchivePassword goes on returning the default.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), kPasswordValue, password);
}

QStringList ZipArchiveEntryNames(const QString &archiveName)
{
    checkZipDirectory(archiveName);
    QuaZip zip(archiveName);
    if (!zip.open(QuaZip::mdUnzip))
        throw archiveZipError(QStringLiteral("Could not open the archive"), archiveName, zip.getZipError());
    QStringList names = zip.getFileNameList();
    zip.close();
    return names;
}

void UnzipArchive(const QString &archiveName, const QString &baseDir)
{
    UnzipArchive(archiveName, baseDir, ArchivePassword());
}

// Takes the password as an argument so that worker threads need not read the settings. An error
// part way through leaves the files extracted so far in the folder.
void UnzipArchive(const QString &archiveName, const QString &baseDir, const QString &archivePassword)
{
    const QString folder = baseDir.isEmpty() ? QFileInfo(archiveName).absolutePath() : baseDir;
    checkZipDirectory(archiveName);
    QuaZip zip(archiveName);
    if (!zip.open(QuaZip::mdUnzip))
        throw archiveZipError(QStringLiteral("Could not open the archive"), archiveName, zip.getZipError());

    // Every name is checked before the first file is written.
    const QStringList names = zip.getFileNameList();
    for (const QString &name : names) {
        // The target path is later built with dir.filePath, which checks nothing and returns an
        // absolute name as it stands, so every name has to pass here first.
        if (!IsSafeContainerEntryName(name))
            throw archiveZipError(
                QStringLiteral("The archive holds an entry with an invalid name (\"%1\"): nothing was extracted")
                    .arg(name),
                archiveName);
    }
    if (!QDir().mkpath(folder))
        throw archiveZipError(QStringLiteral("Could not create the folder %1").arg(archiveNativePath(folder)),
                              archiveName);

    // Writing converts the password in the same way, so both sides use the same bytes. The array
    // must outlive the loop, which hands out pointers into it.
    const QByteArray password = archivePassword.toLatin1();
    std::vector<char> buffer(static_cast<std::size_t>(kArchiveBlock));
    QDir dir(folder);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        // Bit 0 of the entry's flags marks encryption. It is tested per entry, so one archive may
        // mix encrypted and plain entries.
        const bool encrypted = (info.flags & 1) != 0;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly, encrypted ? password.constData() : nullptr))
            throw archiveZipError(
                QStringLiteral("Could not open the entry \"%1\" (wrong password or damaged archive)").arg(name),
                archiveName, entry.getZipError());
        const QString target = dir.filePath(name);
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw archiveZipError(
                QStringLiteral("Could not write %1: %2").arg(archiveNativePath(target), out.errorString()),
                archiveName);
        quint64 written = 0;
        for (;;) {
            const qint64 n = entry.read(buffer.data(), kArchiveBlock);
            if (n < 0)
                throw archiveZipError(QStringLiteral("Could not read the entry \"%1\"").arg(name), archiveName,
                                      entry.getZipError());
            if (n == 0)
                break;
            written += quint64(n);
            if (out.write(buffer.data(), n) != n)
                throw archiveZipError(
                    QStringLiteral("Could not write %1: %2").arg(archiveNativePath(target), out.errorString()),
                    archiveName);
        }
        // Closing comes before the test below, because the zip library compares the checksum when
        // the entry is closed and reports a mismatch only then.
        entry.close();
        // The checksum is tested only when the entry was read to its stored
        // size: a wrong password can pass the one-byte check of the old zip
        // encryption and decompress to a stream that ends early.
        if (entry.getZipError() != UNZ_OK || written != info.uncompressedSize)
            throw archiveZipError(
                QStringLiteral("The entry \"%1\" is damaged (wrong password or bad checksum)").arg(name), archiveName,
                entry.getZipError());
        // QFile buffers its writes, so a full disk may show only here. The destructor would close
        // the file without reporting it.
        if (!out.flush())
            throw archiveZipError(
                QStringLiteral("Could not write %1: %2").arg(archiveNativePath(target), out.errorString()),
                archiveName);
    }
    // The loop ends both after the last entry and on a navigation error; the zip error tells the
    // two apart.
    if (zip.getZipError() != UNZ_OK)
        throw archiveZipError(QStringLiteral("Could not read the archive"), archiveName, zip.getZipError());
    zip.close();
}

void ZipArchiveAddFiles(const QString &archiveName, const QStringList &files)
{
    ZipArchiveAddFiles(archiveName, files, ArchivePassword(), encryptArchives());
}

// Kept entries are decrypted, unpacked and written again, so they take on the password and
// encryption switch of this call. That also means an encrypted entry can be kept only if this
// password opens it.
void ZipArchiveAddFiles(const QString &archiveName, const QStringList &files, const QString &archivePassword,
                        bool encrypt)
{
    const QFileInfo archiveInfo(archiveName);
    const QByteArray passwordBytes = archivePassword.toLatin1();
    // A null pointer makes QuaZip write plain entries. The pointer refers into passwordBytes,
    // which must stay alive and unchanged until the archive is closed.
    const char *password = encrypt ? passwordBytes.constData() : nullptr;

    // Names are compared in lower case, so adding "Scene.xml" replaces an existing entry
    // "SCENE.XML".
    QSet<QString> newNames;
    for (const QString &f : files)
        newNames.insert(QFileInfo(f).fileName().toLower());

    // The new archive goes to a temporary file in the same folder first.
    if (!QDir().mkpath(archiveInfo.absolutePath()))
        throw archiveZipError(
            QStringLiteral("Could not create the folder %1").arg(archiveNativePath(archiveInfo.absolutePath())),
            archiveName);
    // The same folder means the same file system, which the final rename needs. Until auto-remove
    // is switched off at the end, any exception deletes this file.
    QTemporaryFile temp(archiveInfo.absolutePath() + QStringLiteral("/.~zipXXXXXX"));
    if (!temp.open())
        throw archiveZipError(QStringLiteral("Could not create a temporary file: %1").arg(temp.errorString()),
                              archiveName);
    // Only the unique name is needed from here on: QuaZip opens the file itself by that name.
    temp.close();

    std::vector<char> buffer(static_cast<std::size_t>(kArchiveBlock));
    {
        // The inner block ends the life of this object, and with it its hold on the file, before
        // the rename.
        QuaZip out(temp.fileName());
        out.setZip64Enabled(true);
        // Sizes in the local headers: readers check the password against the CRC.
        out.setDataDescriptorWritingEnabled(false);
        if (!out.open(QuaZip::mdCreate))
            throw archiveZipError(QStringLiteral("Could not create the archive"), archiveName, out.getZipError());

        // Entries of an existing archive that are not replaced are kept.
        if (archiveInfo.exists()) {
            QuaZip old(archiveName);
            checkZipDirectory(archiveName);
            if (!old.open(QuaZip::mdUnzip))
                throw archiveZipError(QStringLiteral("Could not open the archive"), archiveName, old.getZipError());
            for (bool more = old.goToFirstFile(); more; more = old.goToNextFile()) {
                QuaZipFileInfo64 info;
                old.getCurrentFileInfo(&info);
                // Replaced entries are left out here, and their new content is added by the second
                // loop.
                if (newNames.contains(info.name.toLower()))
                    continue;
                QuaZipFile in(&old);
                if (!in.open(QIODevice::ReadOnly, (info.flags & 1) != 0 ? passwordBytes.constData() : nullptr))
                    throw archiveZipError(QStringLiteral("Could not read the entry \"%1\"").arg(info.name), archiveName,
                                          in.getZipError());
                QuaZipNewInfo newInfo(info.name);
                // A new entry info starts with the current time; copying the old one keeps the
                // entry's own date through every rewrite.
                newInfo.dateTime = info.dateTime;
                QuaZipFile entry(&out);
                // The CRC stored in the old directory is reused, so kept entries need no extra
                // pass to compute it.
                if (!entry.open(QIODevice::WriteOnly, newInfo, password, info.crc, Z_DEFLATED, kArchiveLevel))
                    throw archiveZipError(QStringLiteral("Could not add \"%1\"").arg(info.name), archiveName,
                                          entry.getZipError());
                copyStream(in, entry, info.name, archiveName, buffer);
                entry.close();
                in.close();
                // Both entries are closed first, since either may report its error only on
                // closing, such as a checksum mismatch on the reading side.
                if (entry.getZipError() != ZIP_OK || in.getZipError() != UNZ_OK)
                    throw archiveZipError(QStringLiteral("Could not copy the entry \"%1\"").arg(info.name),
                                          archiveName);
            }
            old.close();
        }

        for (const QString &path : files) {
            const QString name = QFileInfo(path).fileName();
            // Only encryption needs the CRC in advance, so a plain archive saves this extra read
            // of the file.
            const quint32 crc = password ? fileCrc(path, archiveName, buffer) : 0;
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                throw archiveZipError(
                    QStringLiteral("Could not read %1: %2").arg(archiveNativePath(path), in.errorString()),
                    archiveName);
            QuaZipNewInfo newInfo(name, path);
            QuaZipFile entry(&out);
            // Cache files are binary numbers that deflate shrinks little at a
            // high cost in time: they are stored (still encrypted).
            const bool store = name.startsWith(QLatin1String("CA_"), Qt::CaseInsensitive);
            // Method 0 stores the bytes without compression, so "CA_1.dat" is stored while
            // "scene.xml" is deflated at the fast level.
            if (!entry.open(QIODevice::WriteOnly, newInfo, password, crc, store ? 0 : Z_DEFLATED,
                            store ? 0 : kArchiveLevel))
                throw archiveZipError(QStringLiteral("Could not add %1").arg(archiveNativePath(path)), archiveName,
                                      entry.getZipError());
            copyStream(in, entry, archiveNativePath(path), archiveName, buffer);
            entry.close();
            if (entry.getZipError() != ZIP_OK)
                throw archiveZipError(QStringLiteral("Could not add %1").arg(archiveNativePath(path)), archiveName,
                                      entry.getZipError());
        }
        // Closing writes the central directory, without which the archive cannot be read, so its
        // result is checked before the earlier archive is replaced.
        out.close();
        if (out.getZipError() != ZIP_OK)
            throw archiveZipError(QStringLiteral("Could not write the archive"), archiveName, out.getZipError());
    }
    // Into place: the earlier archive is replaced only now.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(archiveName).constData()) != 0)
        throw archiveZipError(
            QStringLiteral("Could not write the archive: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
            archiveName);
    // The temporary name no longer exists after the rename, so there is nothing left for the
    // destructor to remove.
    temp.setAutoRemove(false);
}

// --- batches ---------------------------------------------------------------------

void TekArchiveBatch::Add(const QString &archiveName, const QStringList &files, const QStringList &removeAfter)
{
    // Only queues the job. Jobs run at the same time, so each needs an archive of its own: two
    // jobs on one archive would both start from the earlier version, and the later rename would
    // drop the other's files.
    FJobs.push_back({archiveName, files, removeAfter});
}

namespace {

// Runs job(i) for i in [0, count) on up to one thread per core; the error
// texts per job.
template <typename F> std::vector<QString> runParallel(std::size_t count, F job)
{
    // Shared counter that hands out the job numbers. Threads that finish early simply draw the
    // next one, so long and short jobs balance out.
    std::atomic<std::size_t> next{0};
    // Sized in advance and never resized while threads run: each job writes only its own element,
    // so no lock is needed. An empty text stands for success.
    std::vector<QString> errors(count);
    auto worker = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            try {
                // An exception leaving a thread function would end the program, so it is caught
                // here and kept as text; the worker then goes on with the next job.
                job(i);
            } catch (const std::exception &e) {
                LogCaught(QStringLiteral("kvObjectArchive"), QStringLiteral("runParallel"));
                errors[i] = QString::fromStdString(e.what());
            }
        }
    };
    // hardware_concurrency may return 0, hence the lower bound of 1. With 3 jobs on 8 cores this
    // gives 3 threads: two in the pool and the calling one.
    const std::size_t threads = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    // The calling thread works too, so a single job starts no extra thread, and with no jobs this
    // returns at once.
    worker();
    // The workers use next, errors and job by reference, so all must have ended before this
    // function returns.
    for (std::thread &t : pool)
        t.join();
    return errors;
}

} // namespace

std::vector<QString> RunArchiveJobs(std::size_t count, const std::function<void(std::size_t)> &job)
{
    return runParallel(count, job);
}

// Compares the name exactly, including case and separators, and gives the first match. The pointer
// leads into FJobs, so it must not be used after a further Add, Run or Finish.
const QStringList *TekArchiveBatch::FilesOf(const QString &archiveName) const
{
    for (const Job &job : FJobs)
        if (job.Archive == archiveName)
            return &job.Files;
    return nullptr;
}

QByteArray TekArchiveBatch::EntryPassword()
{
    return encryptArchives() ? ArchivePassword().toLatin1() : QByteArray();
}

QByteArray TekArchiveBatch::EntryPasswordFor(const QString &file)
{
    const QByteArray password = EntryPassword();
    // With the default password set, "scene.xml" still gets it while "CA_1.dat" gets an empty one.
    // With any other password both get it, and with encryption off both get an empty one.
    if (password.isEmpty() || file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        || password != DefaultArchivePassword().toLatin1())
        return password;
    return QByteArray();
}

void TekArchiveBatch::Finish()
{
    // Files already gone are skipped, so one file may be listed by several jobs.
    for (const Job &job : FJobs)
        for (const QString &f : job.RemoveAfter)
            if (QFileInfo::exists(f))
                QFile::remove(f);
    // Clearing the list makes a second call harmless, such as the one from the destructor after
    // Run.
    FJobs.clear();
}

QStringList UnzipArchives(const QStringList &archiveNames, const QString &baseDir)
{
    // Read once on the calling thread, so every archive is tried with the same password and the
    // workers do not touch the settings.
    const QString password = ArchivePassword();
    const std::vector<QString> errors = runParallel(static_cast<std::size_t>(archiveNames.size()), [&](std::size_t i) {
        UnzipArchive(archiveNames[static_cast<qsizetype>(i)], baseDir, password);
    });
    // Built from the error slots, so failed archives come out in the order they were given, not in
    // the order they failed.
    QStringList failed;
    for (std::size_t i = 0; i < errors.size(); ++i)
        if (!errors[i].isEmpty())
            failed.append(archiveNames[static_cast<qsizetype>(i)]);
    return failed;
}

void TekArchiveBatch::Run()
{
    const QString password = ArchivePassword();
    const bool encrypt = encryptArchives();
    // Errors are collected rather than thrown, so one failing archive does not stop the others.
    // The workers read FJobs without a lock, so it must not change until they are done.
    const std::vector<QString> errors = runParallel(
        FJobs.size(), [&](std::size_t i) { ZipArchiveAddFiles(FJobs[i].Archive, FJobs[i].Files, password, encrypt); });
    // Files that only served the archives go, whatever happened.
    Finish();
    // The first error is the one of the earliest job in the list, whichever failed first in time.
    // The text already holds the archive path, so it is passed on unchanged.
    for (const QString &e : errors)
        if (!e.isEmpty())
            throw EKvZipError(e);
}

TekArchiveBatch::~TekArchiveBatch()
{
    // This also covers a batch that was never run: its archives are not written, but the files
    // listed for removal are still deleted.
    Finish();
}

QString GetKvObjFileClassName(const QString &archiveName)
{
    checkZipDirectory(archiveName);
    QuaZip zip(archiveName);
    if (!zip.open(QuaZip::mdUnzip))
        throw archiveZipError(QStringLiteral("Could not open the archive"), archiveName, zip.getZipError());
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        // An entry with an unacceptable name is passed over here, whereas UnzipArchive refuses the
        // whole archive for it.
        if (!name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) || !IsSafeContainerEntryName(name))
            continue;
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        const bool encrypted = (info.flags & 1) != 0;
        const QByteArray password = ArchivePassword().toLatin1();
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly, encrypted ? password.constData() : nullptr))
            throw archiveZipError(
                QStringLiteral("Could not open the entry \"%1\" (wrong password or damaged archive)").arg(name),
                archiveName, entry.getZipError());
        QDomDocument doc;
        // The parser reads straight from the entry, so the document needs no file on disk. Data
        // that is no valid XML gives an empty name instead of an exception.
        if (!doc.setContent(&entry))
            return QString();
        return doc.documentElement().tagName();
    }
    return QString();
}
