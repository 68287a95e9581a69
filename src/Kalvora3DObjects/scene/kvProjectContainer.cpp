/*
 * Packs the files of a project into one container file and takes them out again. The layout is a
 * magic and version, an entry count, then a name, a size and the bytes per entry; bytes after the
 * last entry are the startup file. Reading learns the version, walks the entry headers in
 * readEntries and extracts once that walk has passed. One writer streams the files through a
 * QSaveFile, the other works out offsets first and fills a temporary file from several threads.
 * Both put the new content under the project's name near the end, so an earlier error leaves the
 * old file alone.
 */
#include "kvProjectContainer.h"

#include "kvAnsiCodec.h"
#include "kvLog.h"
#include "kvObjectArchive.h"
#include "kvZipStream.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

namespace {

// Five characters without a closing zero, so sizeof is the stored length and comparisons go
// through memcmp. The version follows at offset 5 and the entry count at offset 9.
constexpr char kMagic[5] = {'K', 'v', 'M', 'O', 'D'};
constexpr qint64 kCopyBlock = 4 * 1024 * 1024;
// No sensible name is longer; a larger value means a damaged or hostile file.
constexpr qint32 kMaxNameLength = 4096;

QString tr(const char *text)
{
    return QString::fromLatin1(text);
}

void writeAll(QIODevice &out, const char *data, qint64 size, const QString &fileName)
{
    if (out.write(data, size) != size)
        throw EKvProjectFileError(QStringLiteral("Could not write the project file %1: %2")
                                      .arg(QDir::toNativeSeparators(fileName), out.errorString()));
}

template <typename T> void writeLE(QIODevice &out, T value, const QString &fileName)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    writeAll(out, bytes, sizeof(T), fileName);
}

template <typename T> bool readLE(QIODevice &in, T &value)
{
    char bytes[sizeof(T)];
    if (in.read(bytes, sizeof(T)) != static_cast<qint64>(sizeof(T)))
        return false;
    value = qFromLittleEndian<T>(bytes);
    return true;
}

struct Entry
{
    QString Name;
    qint64 Offset = 0;
    qint64 Size = 0;
};

EKvProjectFileError damagedFile(const QString &nativeName, const QString &why)
{
    return EKvProjectFileError(QStringLiteral("The project file %1 is damaged or truncated: %2").arg(nativeName, why));
}

// True when the file ends inside a container header: its bytes so far are
// the start of the magic and version.
bool endsInsideHeader(QFile &in)
{
    // Tells a cut-off container from an old-format file, since ReadProjectContainerVersion answers
    // 7 for both. A file of just KvM, or of the magic plus two version bytes, gives true; nine
    // bytes or more, an empty file or a start that differs from the magic gives false. The file
    // position is moved.
    in.seek(0);
    const QByteArray head = in.read(sizeof(kMagic) + 4);
    if (head.isEmpty() || head.size() >= static_cast<qsizetype>(sizeof(kMagic) + 4))
        return false;
    const qsizetype n = std::min<qsizetype>(head.size(), sizeof(kMagic));
    return memcmp(head.constData(), kMagic, static_cast<size_t>(n)) == 0;
}

// The entries of a container (names and sizes only, nothing extracted), so
// that a bad entry refuses the whole file before anything is written; leaves
// the file at the first byte after the last entry.
std::vector<Entry> readEntries(QFile &in, qint64 total, const QString &nativeName)
{
    auto damaged = [&](const QString &why) {
        return EKvProjectFileError(
            QStringLiteral("The project file %1 is damaged or truncated: %2").arg(nativeName, why));
    };
    in.seek(9);
    qint32 count = 0;
    if (!readLE(in, count) || count < 0)
        throw damaged(tr("the file count is missing"));
    std::vector<Entry> entries;
    // The count is not yet backed by data, so the reservation is capped. A damaged count of two
    // thousand million then fails at the first missing entry instead of asking for the memory up
    // front.
    entries.reserve(static_cast<std::size_t>(std::min<qint32>(count, 100000)));
    for (qint32 i = 0; i < count; ++i) {
        qint32 nameLength = 0;
        // The length is checked before the read because it sets how much is read; the size test
        // after the read catches a file that ends inside the name.
        if (!readLE(in, nameLength) || nameLength <= 0 || nameLength > kMaxNameLength)
            throw damaged(QStringLiteral("entry %1 has no valid name").arg(i + 1));
        const QByteArray nameBytes = in.read(nameLength);
        if (nameBytes.size() != nameLength)
            throw damaged(QStringLiteral("entry %1 ends early").arg(i + 1));
        // Names are written in the ANSI code page.
        const QString name = kv::fromAnsi(nameBytes);
        if (!IsSafeContainerEntryName(name))
            throw EKvProjectFileError(
                QStringLiteral("The project file %1 holds an entry with an invalid name (\"%2\"): it was not opened")
                    .arg(nativeName, name));
        Entry e;
        e.Name = name;
        if (!readLE(in, e.Size) || e.Size < 0)
            throw damaged(QStringLiteral("entry %1 has no valid size").arg(i + 1));
        // For a first entry named a.xml the name length stands at 13, the name at 17, the size at
        // 22 and the bytes at 30; with a size of 100 the next entry starts at 130.
        e.Offset = in.pos();
        // Subtracting from the total avoids the overflow that Offset + Size could run into with a
        // huge stored size. The check is needed besides the seek, because QFile can seek past the
        // end without failing.
        if (e.Size > total - e.Offset)
            throw damaged(QStringLiteral("entry \"%1\" runs past the end of the file").arg(name));
        if (!in.seek(e.Offset + e.Size))
            throw damaged(QStringLiteral("entry \"%1\" cannot be reached").arg(name));
        entries.push_back(e);
    }
    return entries;
}

// Copies bytes [offset, offset + size) of the container to the file target.
void copyEntryOut(QFile &in, qint64 offset, qint64 size, const QString &target, const QString &nativeName,
                  std::vector<char> &buffer)
{
    auto damaged = [&](const QString &why) {
        return EKvProjectFileError(
            QStringLiteral("The project file %1 is damaged or truncated: %2").arg(nativeName, why));
    };
    // A same-named file is replaced; a folder of that name is not.
    if (QFileInfo(target).isDir())
        throw EKvProjectFileError(
            QStringLiteral("Could not extract %1: a folder of that name exists").arg(QDir::toNativeSeparators(target)));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EKvProjectFileError(
            QStringLiteral("Could not extract %1: %2").arg(QDir::toNativeSeparators(target), out.errorString()));
    if (!in.seek(offset))
        throw damaged(QStringLiteral("\"%1\" cannot be reached").arg(QFileInfo(target).fileName()));
    // A size of zero skips the loop and leaves an empty file. The last read is cut to what is
    // left, so bytes of the next entry do not get into this one.
    qint64 left = size;
    while (left > 0) {
        const qint64 n = in.read(buffer.data(), std::min<qint64>(left, kCopyBlock));
        if (n <= 0)
            throw damaged(QStringLiteral("\"%1\" ends early").arg(QFileInfo(target).fileName()));
        if (out.write(buffer.data(), n) != n)
            throw EKvProjectFileError(
                QStringLiteral("Could not extract %1: %2").arg(QDir::toNativeSeparators(target), out.errorString()));
        left -= n;
    }
    // QFile holds written bytes in a buffer, so a full disk may show up first here; closing in the
    // destructor would not report it.
    if (!out.flush())
        throw EKvProjectFileError(
            QStringLiteral("Could not extract %1: %2").arg(QDir::toNativeSeparators(target), out.errorString()));
}

QFile &openForReading(QFile &in, const QString &nativeName)
{
    if (!in.open(QIODevice::ReadOnly))
        throw EKvProjectFileError(
            QStringLiteral("Could not open the project file %1: %2").arg(nativeName, in.errorString()));
    return in;
}

} // namespace

// Takes plain file names: an empty name, dot, dot-dot, separators of either style, a colon and
// control characters are turned down. readEntries asks this before a name is joined to the target
// folder, where a separator would lead to some other folder.
bool IsSafeContainerEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

void WriteProjectContainer(const QString &fileName, const QStringList &files, int version,
                           const TekContainerProgress &progress)
{
    const QString nativeName = QDir::toNativeSeparators(fileName);
    if (QFileInfo(fileName).isDir())
        throw EKvProjectFileError(
            QStringLiteral("Could not write the project file %1: a folder of that name exists").arg(nativeName));
    // QSaveFile writes beside the target and swaps the file in at commit. An exception on the way
    // destroys it uncommitted, which drops the new data and keeps the earlier file. With the
    // direct write fallback off, a folder that takes no temporary file gives an error instead of
    // an overwrite in place.
    QSaveFile out(fileName);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw EKvProjectFileError(
            QStringLiteral("Could not create the project file %1: %2").arg(nativeName, out.errorString()));

    writeAll(out, kMagic, sizeof(kMagic), fileName);
    writeLE<qint32>(out, version, fileName);
    writeLE<qint32>(out, static_cast<qint32>(files.size()), fileName);

    std::vector<char> buffer(static_cast<std::size_t>(kCopyBlock));
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files.at(i);
        const QString name = QFileInfo(path).fileName();
        const QByteArray nameBytes = kv::toAnsi(name);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw EKvProjectFileError(QStringLiteral("Could not read %1 for the project file %2: %3")
                                          .arg(QDir::toNativeSeparators(path), nativeName, in.errorString()));
        // The size is fixed here and written ahead of the bytes. A source that shrinks meanwhile
        // ends in an error and one that grows is cut at this size, so the stored size matches the
        // bytes that follow.
        const qint64 size = in.size();
        writeLE<qint32>(out, static_cast<qint32>(nameBytes.size()), fileName);
        writeAll(out, nameBytes.constData(), nameBytes.size(), fileName);
        writeLE<qint64>(out, size, fileName);
        qint64 left = size;
        while (left > 0) {
            const qint64 n = in.read(buffer.data(), std::min<qint64>(left, kCopyBlock));
            if (n <= 0)
                throw EKvProjectFileError(QStringLiteral("Could not read %1 for the project file %2: %3")
                                              .arg(QDir::toNativeSeparators(path), nativeName, in.errorString()));
            writeAll(out, buffer.data(), n, fileName);
            left -= n;
        }
        if (progress)
            progress(i, static_cast<int>(files.size()));
    }
    if (!out.commit())
        throw EKvProjectFileError(
            QStringLiteral("Could not write the project file %1: %2").arg(nativeName, out.errorString()));
}

// Answers 7 for a file without a complete magic and version, an empty one included, and callers
// take 7 and below as not having this layout. A file that cannot be opened throws.
int ReadProjectContainerVersion(const QString &fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        throw EKvProjectFileError(QStringLiteral("Could not open the project file %1: %2")
                                      .arg(QDir::toNativeSeparators(fileName), in.errorString()));
    char magic[sizeof(kMagic)];
    qint32 version = 0;
    if (in.read(magic, sizeof(magic)) != static_cast<qint64>(sizeof(magic))
        || memcmp(magic, kMagic, sizeof(kMagic)) != 0 || !readLE(in, version))
        return 7;
    return version;
}

namespace {

// Extracts the container's entries into the folder; with a password, ".kvobj"
// archives are unpacked in place where they can be.
TekContainerReadResult readContainer(const QString &fileName, const QString &folder, const QByteArray *password)
{
    TekContainerReadResult result;
    const QString nativeName = QDir::toNativeSeparators(fileName);
    result.VersionRead = ReadProjectContainerVersion(fileName);
    QFile in(fileName);
    openForReading(in, nativeName);
    // Nothing is extracted for these versions and the result carries just the version, so the
    // caller has to look at VersionRead before it uses the file lists.
    if (result.VersionRead <= 7) {
        if (endsInsideHeader(in))
            throw damagedFile(nativeName, tr("the file ends inside its header"));
        return result;
    }
    const qint64 total = in.size();
    const std::vector<Entry> entries = readEntries(in, total, nativeName);
    // Taken right after readEntries, which leaves the position behind the last entry; the copying
    // below moves it.
    const qint64 trailingStart = in.pos();
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw EKvProjectFileError(
            QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));

    // The object archives, several at once, straight from the container.
    std::vector<std::size_t> archives;
    for (std::size_t i = 0; i < entries.size() && password; ++i)
        if (entries[i].Name.endsWith(QLatin1String(".kvobj"), Qt::CaseInsensitive))
            archives.push_back(i);
    std::vector<TekZipRegion> regions;
    for (std::size_t i : archives)
        regions.push_back({entries[i].Offset, entries[i].Size, dir.filePath(entries[i].Name)});
    // The errors are matched to the regions by position, and the regions follow the order of
    // archives, so index k fits all three lists. Without a password all three are empty and the
    // entries are copied as plain files.
    const std::vector<QString> errors =
        password ? UnzipRegions(fileName, regions, folder, *password) : std::vector<QString>();
    std::vector<bool> unpacked(entries.size(), false);
    for (std::size_t k = 0; k < archives.size(); ++k) {
        unpacked[archives[k]] = errors[k].isEmpty();
        if (!errors[k].isEmpty())
            qWarning("Project load: archive %s unpacked as a file after: %s", qPrintable(entries[archives[k]].Name),
                     qPrintable(errors[k]));
    }

    std::vector<char> buffer(static_cast<std::size_t>(kCopyBlock));
    // Runs in container order, so result.Files keeps the saved order and lists unpacked archives
    // too. Of two copied entries with the same name, the later one replaces the earlier.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        const QString target = dir.filePath(e.Name);
        if (unpacked[i])
            result.UnpackedArchives.append(target);
        else
            copyEntryOut(in, e.Offset, e.Size, target, nativeName, buffer);
        result.Files.append(target);
    }
    // The startup data has no entry header: with a total of 500 and the entries ending at 430, the
    // last 70 bytes become Startup.xml. With no bytes left, no startup file is written here.
    if (trailingStart < total) {
        result.StartupFileName = dir.filePath(QStringLiteral("Startup.xml"));
        copyEntryOut(in, trailingStart, total - trailingStart, result.StartupFileName, nativeName, buffer);
        result.StartupCacheBlock = true;
    }
    return result;
}

} // namespace

TekContainerReadResult ReadProjectContainerUnpacking(const QString &fileName, const QString &folder,
                                                     const QByteArray &password)
{
    return readContainer(fileName, folder, &password);
}

TekContainerReadResult ReadProjectContainer(const QString &fileName, const QString &folder)
{
    return readContainer(fileName, folder, nullptr);
}

// --- archives written and read in place ---------------------------------------------

namespace {

// A save writes the project into a temporary file beside it, named after it
// and locked while it is written; one killed part-way leaves the file behind.
constexpr QLatin1StringView kSaveTemporaryPrefix(".~kvmod");

// Removes the temporary files beside the project that no save writes any
// more: unlocked, and unchanged for a minute (a save that has just created its
// file may not hold the lock yet).
void removeStaleSaveTemporaries(const QDir &folder)
{
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList found = folder.entryInfoList({QString(kSaveTemporaryPrefix) + QLatin1Char('*')},
                                                     QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &f : found) {
        if (f.lastModified().toUTC() > settled)
            continue;
        const QByteArray path = QFile::encodeName(f.absoluteFilePath());
        // flock ties a lock to the open file, so a save running in this same process holds this
        // one off as well. The lock is asked for without waiting, and a file that is still locked
        // stays.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            WriteLog(QStringLiteral("Removed %1, left by a save that did not finish")
                         .arg(QDir::toNativeSeparators(f.absoluteFilePath())));
        ::close(fd);
    }
}

} // namespace

void WriteProjectContainerWithArchives(const QString &fileName, const QStringList &files, TekArchiveBatch &archives,
                                       int version, bool AEarlierKept)
{
    const QString nativeName = QDir::toNativeSeparators(fileName);
    const QFileInfo target(fileName);
    if (target.isDir())
        throw EKvProjectFileError(
            QStringLiteral("Could not write the project file %1: a folder of that name exists").arg(nativeName));
    struct Item
    {
        QString Path;
        QByteArray Name;
        qint64 Size = 0;
        qint64 Offset = 0;
        const QStringList *ArchiveFiles = nullptr;
        std::unique_ptr<TekZipPlan> Plan;
    };
    // Sized once and not grown later, so the jobs can fill their own items by index side by side.
    std::vector<Item> items(static_cast<std::size_t>(files.size()));
    std::vector<std::size_t> planned;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item &it = items[i];
        it.Path = files[static_cast<qsizetype>(i)];
        it.Name = kv::toAnsi(QFileInfo(it.Path).fileName());
        it.ArchiveFiles = archives.FilesOf(it.Path);
        if (it.ArchiveFiles) {
            planned.push_back(i);
            continue;
        }
        QFile in(it.Path);
        if (!in.open(QIODevice::ReadOnly))
            throw EKvProjectFileError(QStringLiteral("Could not read %1 for the project file %2: %3")
                                          .arg(QDir::toNativeSeparators(it.Path), nativeName, in.errorString()));
        it.Size = in.size();
    }
    // The archives are laid out (each of its files read once) on several threads,
    // with the passwords taken from the settings here.
    std::vector<std::vector<QByteArray>> passwords(planned.size());
    for (std::size_t k = 0; k < planned.size(); ++k)
        for (const QString &f : *items[planned[k]].ArchiveFiles)
            passwords[k].push_back(TekArchiveBatch::EntryPasswordFor(f));
    // Goes through the errors in job order, so with several failures the one with the lowest index
    // is reported.
    auto firstError = [](const std::vector<QString> &errors) {
        for (const QString &e : errors)
            if (!e.isEmpty())
                throw EKvProjectFileError(e);
    };
    // The plan gives the size of the archive before a byte of it is written to the container, and
    // the offsets below depend on it.
    firstError(RunArchiveJobs(planned.size(), [&](std::size_t k) {
        Item &it = items[planned[k]];
        it.Plan = std::make_unique<TekZipPlan>(it.Path, *it.ArchiveFiles, passwords[k]);
        it.Size = it.Plan->Size();
    }));

    // Header, then per entry its name, size and bytes, at offsets known now.
    std::vector<char> head;
    auto putBytes = [&head](const char *p, std::size_t n) { head.insert(head.end(), p, p + n); };
    // The width written follows the argument's type, so the casts at the calls fix the format: on
    // a 64-bit system Name.size() without its cast would go out as eight bytes instead of four.
    auto putLE = [&](auto value) {
        char bytes[sizeof(value)];
        qToLittleEndian(value, bytes);
        putBytes(bytes, sizeof(value));
    };
    putBytes(kMagic, sizeof(kMagic));
    putLE(static_cast<qint32>(version));
    putLE(static_cast<qint32>(items.size()));
    std::vector<std::pair<qint64, std::vector<char>>> headers;
    qint64 at = static_cast<qint64>(head.size());
    headers.emplace_back(0, head);
    // After the 13-byte file header, an entry with a 5-byte name has a header of 17 bytes, so its
    // Offset is 30; with a size of 100 the next header goes to 130. Sizes must be final here, as a
    // later change would shift all that follows.
    for (Item &it : items) {
        head.clear();
        putLE(static_cast<qint32>(it.Name.size()));
        putBytes(it.Name.constData(), static_cast<std::size_t>(it.Name.size()));
        putLE(static_cast<qint64>(it.Size));
        headers.emplace_back(at, head);
        at += static_cast<qint64>(head.size());
        it.Offset = at;
        at += it.Size;
    }

    if (!QDir().mkpath(target.absolutePath()))
        throw EKvProjectFileError(
            QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    removeStaleSaveTemporaries(QDir(target.absolutePath()));
    // Lies in the target's own folder, since rename replaces a file in one step only within one
    // file system.
    QTemporaryFile temp(target.absolutePath() + QLatin1Char('/') + QString(kSaveTemporaryPrefix) + QLatin1Char('.')
                        + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw EKvProjectFileError(
            QStringLiteral("Could not create the project file %1: %2").arg(nativeName, temp.errorString()));
    // The writes below go through the raw descriptor and bypass the buffer of QTemporaryFile,
    // which must stay open until they are done.
    const int fd = temp.handle();
    // Held until the file is closed: the next save leaves it alone while it is written.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        WriteLog(QStringLiteral("Could not lock %1: %2")
                     .arg(QDir::toNativeSeparators(temp.fileName()), QString::fromLocal8Bit(std::strerror(errno))));
    auto failed = [&](const QString &why) {
        return EKvProjectFileError(QStringLiteral("Could not write the project file %1: %2").arg(nativeName, why));
    };
    // pwrite takes its own offset and leaves the shared position alone, so several jobs can write
    // through one descriptor. It may write less than asked, hence the loop, and a call broken off
    // by a signal is repeated.
    auto writeAt = [&](const char *p, qint64 n, qint64 offset) {
        while (n > 0) {
            const ssize_t w = ::pwrite(fd, p, static_cast<std::size_t>(n), static_cast<off_t>(offset));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                throw failed(QString::fromLocal8Bit(std::strerror(errno)));
            p += w;
            n -= w;
            offset += w;
        }
    };
    for (const auto &[offset, bytes] : headers)
        writeAt(bytes.data(), static_cast<qint64>(bytes.size()), offset);
    // The files copied as they are, then the archives.
    std::vector<std::size_t> copied;
    std::vector<std::pair<TekZipPlan *, qint64>> plans;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Plan)
            plans.emplace_back(items[i].Plan.get(), items[i].Offset);
        else
            copied.push_back(i);
    }
    // The sources are opened again and read up to the size taken earlier: a shrunken file gives an
    // error, and a grown one cannot run into the bytes of its neighbour.
    firstError(RunArchiveJobs(copied.size(), [&](std::size_t k) {
        const Item &it = items[copied[k]];
        QFile in(it.Path);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EKvProjectFileError(QStringLiteral("Could not read %1 for the project file %2: %3")
                                          .arg(QDir::toNativeSeparators(it.Path), nativeName, in.errorString()));
        // No larger than the file itself, so many small files copied at once do not take a full
        // block apiece; the minimum of one keeps the buffer from being empty.
        std::vector<char> buffer(static_cast<std::size_t>(std::min<qint64>(kCopyBlock, std::max<qint64>(it.Size, 1))));
        qint64 left = it.Size, offset = it.Offset;
        while (left > 0) {
            const qint64 n = in.read(buffer.data(), std::min<qint64>(left, static_cast<qint64>(buffer.size())));
            if (n <= 0)
                throw EKvProjectFileError(QStringLiteral("Could not read %1 for the project file %2: %3")
                                              .arg(QDir::toNativeSeparators(it.Path), nativeName, in.errorString()));
            writeAt(buffer.data(), n, offset);
            offset += n;
            left -= n;
        }
    }));
    try {
        // The list holds bare pointers to plans that items owns, so items must stay alive until
        // this returns.
        TekZipPlan::WriteAll(fd, plans);
    } catch (const EKvZipError &e) {
        LogCaught(QStringLiteral("kvProjectContainer"), QStringLiteral("WriteProjectContainerWithArchives"));
        throw EKvProjectFileError(e.Message());
    }
    // On the disk before it replaces the earlier file, unless the earlier
    // bytes are kept under another name (or there are none): a crash can then
    // cost only the new file, which the system writes back as it does any.
    if (!AEarlierKept && ::fdatasync(fd) != 0)
        throw failed(QString::fromLocal8Bit(std::strerror(errno)));
    temp.close();
    // The earlier file is replaced in one step, so a reader finds either the old or the new
    // content under the name. If the rename fails, auto-remove is still on and the temporary file
    // is deleted.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0)
        throw failed(QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary name no longer stands for this file, so the destructor must not delete by it.
    temp.setAutoRemove(false);
    archives.Finish();
}

void CheckProjectContainer(const QString &fileName)
{
    const QString nativeName = QDir::toNativeSeparators(fileName);
    const int version = ReadProjectContainerVersion(fileName);
    QFile in(fileName);
    openForReading(in, nativeName);
    // For a container, walking the headers is the whole check. The bytes of the entries are not
    // read, so damage inside an archive does not show here.
    if (version > 7) {
        readEntries(in, in.size(), nativeName);
        return;
    }
    // The empty file is tested apart because endsInsideHeader answers false for it.
    if (in.size() == 0 || endsInsideHeader(in))
        throw damagedFile(nativeName, tr("the file ends inside its header"));
    in.close();
    try {
        // What is left must open as a zip archive. The names are thrown away; the listing serves
        // to raise an error on a broken one.
        ZipArchiveEntryNames(fileName);
    } catch (const EKvZipError &e) {
        throw damagedFile(nativeName, e.Message());
    }
}
