#include "kvProjectContainer.h"

#include "kvAnsiCodec.h"
#include "kvObjectArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <vector>

namespace {

constexpr char kMagic[5] = {'K', 'v', 'M', 'O', 'D'};
constexpr qint64 kCopyBlock = 4 * 1024 * 1024;
// No sensible name is longer; a larger value means a damaged or hostile file.
constexpr qint32 kMaxNameLength = 4096;

QString tr(const char *text) { return QString::fromLatin1(text); }

void writeAll(QIODevice &out, const char *data, qint64 size, const QString &fileName)
{
    if (out.write(data, size) != size)
        throw EKvProjectFileError(QStringLiteral("Could not write the project file %1: %2")
                                      .arg(QDir::toNativeSeparators(fileName), out.errorString()));
}

template <typename T>
void writeLE(QIODevice &out, T value, const QString &fileName)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    writeAll(out, bytes, sizeof(T), fileName);
}

template <typename T>
bool readLE(QIODevice &in, T &value)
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
    return EKvProjectFileError(
        QStringLiteral("The project file %1 is damaged or truncated: %2").arg(nativeName, why));
}

// True when the file ends inside a container header: its bytes so far are
// the start of the magic and version.
bool endsInsideHeader(QFile &in)
{
    in.seek(0);
    const QByteArray head = in.read(sizeof(kMagic) + 4);
    if (head.isEmpty() || head.size() >= static_cast<qsizetype>(sizeof(kMagic) + 4))
        return false;
    const qsizetype n = std::min<qsizetype>(head.size(), sizeof(kMagic));
    return memcmp(head.constData(), kMagic, static_cast<size_t>(n)) == 0;
}

// Names and sizes of every entry of a container of version 8 and above;
// raises on a bad name or an entry that does not fit the file. Leaves the
// file positioned after the last entry.
std::vector<Entry> readEntryTable(QFile &in, const QString &nativeName)
{
    const qint64 total = in.size();
    in.seek(9);
    qint32 count = 0;
    if (!readLE(in, count) || count < 0)
        throw damagedFile(nativeName, tr("the file count is missing"));
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(std::min<qint32>(count, 100000)));
    for (qint32 i = 0; i < count; ++i) {
        qint32 nameLength = 0;
        if (!readLE(in, nameLength) || nameLength <= 0 || nameLength > kMaxNameLength)
            throw damagedFile(nativeName, QStringLiteral("entry %1 has no valid name").arg(i + 1));
        const QByteArray nameBytes = in.read(nameLength);
        if (nameBytes.size() != nameLength)
            throw damagedFile(nativeName, QStringLiteral("entry %1 ends early").arg(i + 1));
        // Names are written in the ANSI code page.
        const QString name = kv::fromAnsi(nameBytes);
        if (!IsSafeContainerEntryName(name))
            throw EKvProjectFileError(
                QStringLiteral("The project file %1 holds an entry with an invalid name (\"%2\"): it was not opened")
                    .arg(nativeName, name));
        Entry e;
        e.Name = name;
        if (!readLE(in, e.Size) || e.Size < 0)
            throw damagedFile(nativeName, QStringLiteral("entry %1 has no valid size").arg(i + 1));
        e.Offset = in.pos();
        if (e.Size > total - e.Offset)
            throw damagedFile(nativeName, QStringLiteral("entry \"%1\" runs past the end of the file").arg(name));
        if (!in.seek(e.Offset + e.Size))
            throw damagedFile(nativeName, QStringLiteral("entry \"%1\" cannot be reached").arg(name));
        entries.push_back(e);
    }
    return entries;
}

QFile &openForReading(QFile &in, const QString &nativeName)
{
    if (!in.open(QIODevice::ReadOnly))
        throw EKvProjectFileError(
            QStringLiteral("Could not open the project file %1: %2").arg(nativeName, in.errorString()));
    return in;
}

} // namespace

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
        throw EKvProjectFileError(QStringLiteral("Could not write the project file %1: a folder of that name exists")
                                      .arg(nativeName));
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

int ReadProjectContainerVersion(const QString &fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        throw EKvProjectFileError(QStringLiteral("Could not open the project file %1: %2")
                                      .arg(QDir::toNativeSeparators(fileName), in.errorString()));
    char magic[sizeof(kMagic)];
    qint32 version = 0;
    if (in.read(magic, sizeof(magic)) != static_cast<qint64>(sizeof(magic)) ||
        memcmp(magic, kMagic, sizeof(kMagic)) != 0 || !readLE(in, version))
        return 7;
    return version;
}

TekContainerReadResult ReadProjectContainer(const QString &fileName, const QString &folder)
{
    TekContainerReadResult result;
    const QString nativeName = QDir::toNativeSeparators(fileName);
    result.VersionRead = ReadProjectContainerVersion(fileName);
    QFile in(fileName);
    openForReading(in, nativeName);
    if (result.VersionRead <= 7) {
        if (endsInsideHeader(in))
            throw damagedFile(nativeName, tr("the file ends inside its header"));
        return result;
    }
    const qint64 total = in.size();
    auto damaged = [&](const QString &why) { return damagedFile(nativeName, why); };

    // First pass: names and sizes only, so that a bad entry refuses the whole
    // file before anything is written.
    const std::vector<Entry> entries = readEntryTable(in, nativeName);
    const qint64 trailingStart = in.pos();

    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw EKvProjectFileError(
            QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));

    std::vector<char> buffer(static_cast<std::size_t>(kCopyBlock));
    auto copyOut = [&](qint64 offset, qint64 size, const QString &target) {
        // A same-named file is replaced; a folder of that name is not.
        if (QFileInfo(target).isDir())
            throw EKvProjectFileError(
                QStringLiteral("Could not extract %1: a folder of that name exists").arg(QDir::toNativeSeparators(target)));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EKvProjectFileError(QStringLiteral("Could not extract %1: %2")
                                          .arg(QDir::toNativeSeparators(target), out.errorString()));
        if (!in.seek(offset))
            throw damaged(QStringLiteral("\"%1\" cannot be reached").arg(QFileInfo(target).fileName()));
        qint64 left = size;
        while (left > 0) {
            const qint64 n = in.read(buffer.data(), std::min<qint64>(left, kCopyBlock));
            if (n <= 0)
                throw damaged(QStringLiteral("\"%1\" ends early").arg(QFileInfo(target).fileName()));
            if (out.write(buffer.data(), n) != n)
                throw EKvProjectFileError(QStringLiteral("Could not extract %1: %2")
                                              .arg(QDir::toNativeSeparators(target), out.errorString()));
            left -= n;
        }
        if (!out.flush())
            throw EKvProjectFileError(QStringLiteral("Could not extract %1: %2")
                                          .arg(QDir::toNativeSeparators(target), out.errorString()));
    };

    for (const Entry &e : entries) {
        const QString target = dir.filePath(e.Name);
        copyOut(e.Offset, e.Size, target);
        result.Files.append(target);
    }
    if (trailingStart < total) {
        result.StartupFileName = dir.filePath(QStringLiteral("Startup.xml"));
        copyOut(trailingStart, total - trailingStart, result.StartupFileName);
        result.StartupCacheBlock = true;
    }
    return result;
}

void CheckProjectContainer(const QString &fileName)
{
    const QString nativeName = QDir::toNativeSeparators(fileName);
    const int version = ReadProjectContainerVersion(fileName);
    QFile in(fileName);
    openForReading(in, nativeName);
    if (version > 7) {
        readEntryTable(in, nativeName);
        return;
    }
    if (in.size() == 0 || endsInsideHeader(in))
        throw damagedFile(nativeName, tr("the file ends inside its header"));
    in.close();
    try {
        ZipArchiveEntryNames(fileName);
    } catch (const EKvZipError &e) {
        throw damagedFile(nativeName, e.Message());
    }
}
