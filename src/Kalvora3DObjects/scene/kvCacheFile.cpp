/*
 * Reads and writes binary cache files through one memory buffer that serves either direction.
 * StreamCreate or StreamOpen starts a session, the typed calls move data through write and read,
 * and StreamFree ends it. Written data goes to a QSaveFile, so the target is replaced only when
 * StreamFree commits; StreamDiscard and the destructor keep the old file. FBufferFilePos is the
 * file offset of the first buffer byte and FBufferPos the offset inside the buffer, and their sum
 * is the stream position in both directions. Values carry no type marks, so they must be read in
 * the order they were written.
 */
#include "kvCacheFile.h"

#include "kvAnsiCodec.h"
#include "kvKalvoraGlobal.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <exception>
#include <limits>
#include <type_traits>

namespace {

constexpr qint64 kBufferSize = 256 * 1024;
// Writes go out in blocks of this size.
constexpr qint64 kWriteBufferSize = 1024 * 1024;

} // namespace

// ---------------------------------------------------------------------------

ECacheFileException::ECacheFileException(const QString &message) : kv::EKvError(message) {}

// ---------------------------------------------------------------------------

const QByteArray TekKvCacheFile::Magic = QByteArrayLiteral("KvDAT");

// The function is called each time the name is needed, so whatever it captures must live as long
// as this object uses it. The other constructor stores a fixed name.
TekKvCacheFile::TekKvCacheFile(TekKvOwnerClassNameFn ownerClassName) : FOwnerClassName(std::move(ownerClassName)) {}

TekKvCacheFile::TekKvCacheFile(const QString &ownerClassName)
    : FOwnerClassName([ownerClassName] { return ownerClassName; })
{
}

TekKvCacheFile::~TekKvCacheFile()
{
    // A write still open here was never finished by its owner: keep the old file.
    closeStreams(false);
}

QString TekKvCacheFile::OwnerClassName() const
{
    // Calling an empty std::function would throw, so a missing one gives an empty name.
    return FOwnerClassName ? FOwnerClassName() : QString();
}

// The full path is not stored. LoadXML rebuilds it from the unique name and the cache folder of
// the time.
void TekKvCacheFile::SaveXML(QDomDocument &, QDomElement &cacheFileNode) const
{
    XMLWriteString(cacheFileNode, QStringLiteral("FileNameShort"), FFileNameShort);
    XMLWriteString(cacheFileNode, QStringLiteral("FileNameUnique"), FFileNameUnique);
}

void TekKvCacheFile::LoadXML(const QDomDocument &, const QDomElement &cacheFileNode)
{
    LoadXML(cacheFileNode, TekKalvoraGlobal::CacheFolder());
}

void TekKvCacheFile::LoadXML(const QDomElement &cacheFileNode, const QString &cacheFolder)
{
    // The current value is passed as the default for a missing entry.
    FFileNameShort = XMLReadString(cacheFileNode, QStringLiteral("FileNameShort"), FFileNameShort);
    FFileNameUnique = XMLReadString(cacheFileNode, QStringLiteral("FileNameUnique"), FFileNameUnique);
    // Only the file-name part is taken: a stored name never leads out of the cache folder.
    const QString baseName =
        QFileInfo(QString(FFileNameUnique).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // A stored name such as "..\x\a.dat" has become "a.dat" by now and is joined to the given
    // folder.
    FFileNameFull = QDir(cacheFolder).filePath(baseName);
}

// --- streams ----------------------------------------------------------------

bool TekKvCacheFile::IsOpen() const
{
    // One of the two is set at most, because StreamCreate and StreamOpen close both before they
    // open theirs.
    return FSaveFile || FFile;
}

bool TekKvCacheFile::IsWriting() const
{
    return static_cast<bool>(FSaveFile);
}

void TekKvCacheFile::StreamCreate()
{
    // A stream still open here was never finished by its owner: a write of it
    // is dropped rather than committed half done.
    closeStreams(false);
    auto file = std::make_unique<QSaveFile>(FFileNameFull);
    // The file object is still local here, so a failed open throws with the stream left closed.
    if (FFileNameFull.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ECacheFileException(QStringLiteral("Cannot create file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(FFileNameFull), file->errorString()));
    FSaveFile = std::move(file);
    FBuffer.resize(kWriteBufferSize);
    FBufferPos = 0;
    FBufferLen = 0;
    FBufferFilePos = 0;
    FWriteFailed = false;
    // Gives WriteStr direct access to the buffer. The pointer holds until FBuffer is resized or
    // cleared. The room equals the buffer size and drops to 0 after a noticed write error, which
    // sends WriteStr through write and its checks.
    FWriteData = FBuffer.data();
    FWriteRoom = FBuffer.size();
}

void TekKvCacheFile::StreamOpen()
{
    closeStreams(false);
    auto file = std::make_unique<QFile>(FFileNameFull);
    if (FFileNameFull.isEmpty() || !file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw ECacheFileException(QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(FFileNameFull), file->errorString()));
    // Taken once; read measures against this size for the whole session.
    FFileSize = file->size();
    FFile = std::move(file);
    // Shared texts belong to one reading session and do not carry over into the next file.
    FSharedTexts.clear();
    FBuffer.resize(kBufferSize);
    FBufferPos = 0;
    FBufferLen = 0;
    FBufferFilePos = 0;
}

void TekKvCacheFile::StreamFree()
{
    closeStreams(true);
}

void TekKvCacheFile::StreamDiscard()
{
    closeStreams(false);
}

// Ends either kind of stream. It throws only when asked to commit, which is why the destructor can
// call it with false.
void TekKvCacheFile::closeStreams(bool commit)
{
    // Withdrawn first, because the buffer they describe is cleared below.
    FWriteData = nullptr;
    FWriteRoom = 0;
    if (FSaveFile) {
        // Ownership moves to a local, so the object already counts as closed if one of the throws
        // below is taken.
        std::unique_ptr<QSaveFile> file = std::move(FSaveFile);
        bool ok = !FWriteFailed;
        // The last partly filled block is still in memory and must reach the file before the
        // commit.
        if (commit && ok && FBufferPos > 0)
            ok = file->write(FBuffer.constData(), FBufferPos) == FBufferPos;
        FBufferPos = 0;
        if (commit && ok) {
            if (!file->commit())
                throw ECacheFileException(QStringLiteral("Cannot write file \"%1\". %2")
                                              .arg(QDir::toNativeSeparators(FFileNameFull), file->errorString()));
        } else {
            // The new data is dropped and the file under the target name stays as it was. An error
            // is raised only if a commit was wanted.
            file->cancelWriting();
            if (commit)
                throw ECacheFileException(QStringLiteral("Cannot write file \"%1\". %2")
                                              .arg(QDir::toNativeSeparators(FFileNameFull), file->errorString()));
        }
    }
    if (FFile) {
        FFile->close();
        FFile.reset();
    }
    FBuffer.clear();
    FBufferPos = 0;
    FBufferLen = 0;
    FBufferFilePos = 0;
}

qint64 TekKvCacheFile::StreamPosition() const
{
    if (!IsOpen())
        return -1;
    // While writing, this includes bytes that are still in the buffer.
    return FBufferFilePos + FBufferPos;
}

qint64 TekKvCacheFile::StreamBytesLeft() const
{
    if (!IsOpen() || IsWriting())
        return 0;
    return FFileSize - (FBufferFilePos + FBufferPos);
}

void TekKvCacheFile::SetStreamPosition(qint64 value)
{
    if (!IsOpen() || value < 0)
        return;
    if (FSaveFile) {
        // Buffered bytes belong to the old position, so they go out before the seek. A failure is
        // only recorded here and raised by a later write or by StreamFree.
        if (FBufferPos > 0) {
            if (FSaveFile->write(FBuffer.constData(), FBufferPos) != FBufferPos) {
                FWriteFailed = true;
                FWriteRoom = 0;
            }
        }
        FBufferPos = 0;
        FSaveFile->seek(value);
        FBufferFilePos = value;
        return;
    }
    // A target inside the loaded block costs no file access. The end of the block is allowed too;
    // the next read then loads the following block.
    if (value >= FBufferFilePos && value <= FBufferFilePos + FBufferLen) {
        FBufferPos = value - FBufferFilePos;
        return;
    }
    FFile->seek(value);
    // The buffer is emptied so that read loads from the new offset. A position beyond the end is
    // accepted here, and the next read raises the error.
    FBufferFilePos = value;
    FBufferPos = 0;
    FBufferLen = 0;
}

void TekKvCacheFile::write(const void *data, qint64 size)
{
    if (!FSaveFile)
        throw ECacheFileException(
            QStringLiteral("Cache file is not open for writing: %1").arg(QDir::toNativeSeparators(FFileNameFull)));
    if (size <= 0)
        return;
    const char *p = static_cast<const char *>(data);
    // A value that fills the buffer exactly still fits. With 1048570 of 1048576 bytes used, a
    // 10-byte value first sends out the 1048570 and then starts the emptied buffer.
    if (FBufferPos + size > FBuffer.size()) {
        if (FBufferPos > 0 && FSaveFile->write(FBuffer.constData(), FBufferPos) != FBufferPos)
            FWriteFailed = true;
        FBufferFilePos += FBufferPos;
        FBufferPos = 0;
        // Data as large as the buffer goes straight to the file. An error on this path is only
        // recorded, and StreamFree then refuses to commit.
        if (size >= FBuffer.size()) {
            if (FSaveFile->write(p, size) != size)
                FWriteFailed = true;
            FBufferFilePos += size;
            return;
        }
    }
    std::memcpy(FBuffer.data() + FBufferPos, p, static_cast<std::size_t>(size));
    FBufferPos += size;
    if (FWriteFailed) {
        FWriteRoom = 0;
        throw ECacheFileException(QStringLiteral("Cannot write file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(FFileNameFull), FSaveFile->errorString()));
    }
}

void TekKvCacheFile::raiseReadError() const
{
    throw ECacheFileException(QStringLiteral("Stream read error: %1").arg(QDir::toNativeSeparators(FFileNameFull)));
}

void TekKvCacheFile::read(void *data, qint64 size)
{
    if (size <= 0)
        return;
    char *out = static_cast<char *>(data);
    // While writing, FBufferLen stays 0, so this is never positive and the call ends at the check
    // for an open file.
    const qint64 inBuffer = FBufferLen - FBufferPos;
    if (inBuffer >= size) {
        std::memcpy(out, FBuffer.constData() + FBufferPos, static_cast<std::size_t>(size));
        FBufferPos += size;
        return;
    }
    if (!FFile)
        throw ECacheFileException(
            QStringLiteral("Cache file is not open for reading: %1").arg(QDir::toNativeSeparators(FFileNameFull)));
    // Nothing is handed to the caller unless the whole value is there.
    if (FBufferFilePos + FBufferPos + size > FFileSize)
        raiseReadError();
    // The value crosses the block end: the rest of this block is copied first. With 4 bytes left,
    // an 8-byte value takes those 4, loads the next block and takes 4 more, which leaves
    // FBufferPos at 4.
    if (inBuffer > 0) {
        std::memcpy(out, FBuffer.constData() + FBufferPos, static_cast<std::size_t>(inBuffer));
        out += inBuffer;
        size -= inBuffer;
    }
    FBufferFilePos += FBufferLen;
    FBufferPos = 0;
    FBufferLen = 0;
    // Needed because SetStreamPosition may have moved only the buffer offsets, so the file's own
    // position is set again before loading.
    if (!FFile->seek(FBufferFilePos))
        raiseReadError();
    // A remainder of at least 262144 bytes is read straight into the caller's memory and leaves
    // the buffer empty.
    if (size >= FBuffer.size()) {
        if (FFile->read(out, size) != size)
            raiseReadError();
        FBufferFilePos += size;
        return;
    }
    // Near the end of the file fewer bytes than a full block arrive, which is fine as long as the
    // wanted ones are among them.
    const qint64 got = FFile->read(FBuffer.data(), FBuffer.size());
    if (got < size)
        raiseReadError();
    FBufferLen = got;
    std::memcpy(out, FBuffer.constData(), static_cast<std::size_t>(size));
    FBufferPos = size;
}

// --- header -----------------------------------------------------------------

void TekKvCacheFile::WriteHeader()
{
    // ReadHeader expects the same order: magic, version, class name.
    write(Magic.constData(), Magic.size());
    WriteWor(FStreamHeader.VersionWrite());
    WriteStr(OwnerClassName());
}

void TekKvCacheFile::ReadHeader()
{
    // Must have the length of Magic. A file shorter than this ends in a read error, not in the
    // message about an invalid file.
    char magic[5];
    read(magic, 5);
    if (std::memcmp(magic, Magic.constData(), 5) != 0)
        throw ECacheFileException(QStringLiteral("Not a valid Kalvora3D cache file:") + FFileNameFull);
    const std::uint16_t version = ReadWor();
    const QString className = ReadStr();
    // Stored only after both values were read, so a cut-off header leaves FStreamHeader unchanged.
    FStreamHeader.SetVersionRead(version);
    FStreamHeader.SetClassStr(className);
}

// --- typed values -------------------------------------------------------------

void TekKvCacheFile::WriteStr(const QString &value)
{
    // One byte a character: the text is encoded straight into the write
    // buffer when it fits there.
    const qsizetype n = value.size();
    // Tested before anything is written, because the length prefix has 16 bits: 65535 characters
    // pass and 65536 throw.
    if (n > std::numeric_limits<std::uint16_t>::max())
        throw ECacheFileException(QStringLiteral("Text of %1 bytes is too long for the cache file %2 (at most 65535)")
                                      .arg(n)
                                      .arg(QDir::toNativeSeparators(FFileNameFull)));
    WriteWor(static_cast<std::uint16_t>(n));
    if (n == 0)
        return;
    // Has to follow WriteWor, which moves FBufferPos and may empty the buffer.
    if (FBufferPos + n <= FWriteRoom) {
        kv::toAnsi(QStringView(value), FWriteData + FBufferPos);
        FBufferPos += n;
        return;
    }
    const QByteArray bytes = kv::toAnsi(value);
    write(bytes.constData(), bytes.size());
}

void TekKvCacheFile::WriteStL(const QStringList &value)
{
    if (value.size() > std::numeric_limits<std::uint16_t>::max())
        throw ECacheFileException(QStringLiteral("List of %1 items is too long for the cache file %2 (at most 65535)")
                                      .arg(value.size())
                                      .arg(QDir::toNativeSeparators(FFileNameFull)));
    // Each text brings its own length, so only the count goes in front. A text that is too long
    // throws after the count and earlier texts were written.
    WriteWor(static_cast<std::uint16_t>(value.size()));
    for (const QString &s : value)
        WriteStr(s);
}

// No length is stored; the reader must know the size.
void TekKvCacheFile::WriteBytes(const void *data, qint64 size)
{
    write(data, size);
}

QString TekKvCacheFile::ReadStr()
{
    const std::uint16_t n = ReadWor();
    if (n == 0)
        return QString();
    // Text that lies whole in the buffer is decoded in place, without a copy of its bytes.
    if (FBufferLen - FBufferPos >= n) {
        const QString text = kv::fromAnsi(FBuffer.constData() + FBufferPos, n);
        FBufferPos += n;
        return text;
    }
    QByteArray bytes(n, Qt::Uninitialized);
    read(bytes.data(), n);
    return kv::fromAnsi(bytes);
}

// For texts that repeat often: equal bytes return the QString decoded earlier, which shares its
// data instead of being allocated again. It reads the same format as ReadStr.
QString TekKvCacheFile::ReadStrShared()
{
    constexpr std::size_t kept = 64;
    const std::uint16_t n = ReadWor();
    if (n == 0)
        return QString();
    char local[64];
    const char *bytes = nullptr;
    QByteArray whole;
    // The pointer into the buffer holds until the next read, and none follows in this call. Text
    // that crosses the block end is gathered in the local array up to 64 bytes, otherwise in a
    // QByteArray.
    if (FBufferLen - FBufferPos >= n) {
        bytes = FBuffer.constData() + FBufferPos;
        FBufferPos += n;
    } else if (std::size_t(n) <= sizeof local) {
        read(local, n);
        bytes = local;
    } else {
        whole.resize(n);
        read(whole.data(), n);
        bytes = whole.constData();
    }
    // The sizes are compared first, so memcmp stays inside both texts.
    for (const SharedText &t : FSharedTexts)
        if (t.Bytes.size() == n && std::memcmp(t.Bytes.constData(), bytes, n) == 0)
            return t.Text;
    QString text = kv::fromAnsi(bytes, n);
    // After 64 different texts new ones are still returned but no longer remembered, which bounds
    // the search above.
    if (FSharedTexts.size() < kept)
        FSharedTexts.push_back({QByteArray(bytes, n), text});
    return text;
}

void TekKvCacheFile::ReadStL(QStringList &value)
{
    const std::uint16_t n = ReadWor();
    QStringList items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items.append(ReadStr());
    // The items are appended to what the list holds, and only after all were read, so a read error
    // leaves the caller's list unchanged.
    value.append(items);
}

void TekKvCacheFile::ReadBytes(void *data, qint64 size)
{
    read(data, size);
}

// ---------------------------------------------------------------------------

TekKvCacheStreamGuard::~TekKvCacheStreamGuard()
{
    // Reached with the stream still open only when the owner did not get to its
    // StreamFree: a write is dropped, a read is closed.
    if (FFile && FFile->IsOpen())
        FFile->StreamDiscard();
}
