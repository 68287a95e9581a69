#pragma once
// Typed binary cache files ("KvDAT"): one file per owner and short name in the
// running instance's cache folder. A fixed header (magic, stream version, owner
// class name) is followed by the owner's values, little-endian, unpadded.
//
// Writing goes through a temporary file beside the target that is renamed into
// place when the stream is freed, so an interrupted write never leaves a partial
// cache file behind. Reads and writes are buffered: owners write one value at a
// time, millions of them.
#include "kvErrors.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <stdexcept>

class QDomDocument;
class QDomElement;
class QFile;
class QSaveFile;

// Failures of the cache layer: a file that is no cache file, a read past the
// end of a file, a file that cannot be created or opened, a value that cannot
// be stored.
class ECacheFileException : public kv::EKvError
{
public:
    explicit ECacheFileException(const QString &message);
};

// Gives the class name of a cache file's owner at the time it is asked (the
// header carries the owner's class name as it is when the file is written).
using TekKvOwnerClassNameFn = std::function<QString()>;

class TekKvStreamHeader
{
public:
    static constexpr std::uint16_t StreamVersion = 18;

    TekKvStreamHeader() = default;

    std::uint16_t VersionRead() const { return FVersionRead; }
    void SetVersionRead(std::uint16_t value) { FVersionRead = value; }
    std::uint16_t VersionWrite() const { return FVersionWrite; }
    QString ClassStr() const { return FClassStr; }
    void SetClassStr(const QString &value) { FClassStr = value; }

private:
    std::uint16_t FVersionRead = 1;
    std::uint16_t FVersionWrite = StreamVersion;
    QString FClassStr;
};

class TekKvCacheFile
{
public:
    // The magic at the start of every cache file.
    static const QByteArray Magic; // "KvDAT"

    explicit TekKvCacheFile(TekKvOwnerClassNameFn ownerClassName);
    explicit TekKvCacheFile(const QString &ownerClassName);
    ~TekKvCacheFile();

    TekKvCacheFile(const TekKvCacheFile &) = delete;
    TekKvCacheFile &operator=(const TekKvCacheFile &) = delete;

    // Names.
    QString FileNameShort() const { return FFileNameShort; }
    void SetFileNameShort(const QString &value) { FFileNameShort = value; }
    QString FileNameUnique() const { return FFileNameUnique; }
    void SetFileNameUnique(const QString &value) { FFileNameUnique = value; }
    QString FileNameFull() const { return FFileNameFull; }
    void SetFileNameFull(const QString &value) { FFileNameFull = value; }
    QString OwnerClassName() const;

    // Versions seen by readers and written into headers.
    std::uint16_t VersionRead() const { return FStreamHeader.VersionRead(); }
    void SetVersionRead(std::uint16_t value) { FStreamHeader.SetVersionRead(value); }
    std::uint16_t VersionWrite() const { return FStreamHeader.VersionWrite(); }
    QString ClassStr() const { return FStreamHeader.ClassStr(); }
    const TekKvStreamHeader &StreamHeader() const { return FStreamHeader; }

    // XML: "FileNameShort" and "FileNameUnique" under the given node. LoadXML
    // rebuilds FileNameFull from the instance's cache folder.
    void SaveXML(QDomDocument &doc, QDomElement &cacheFileNode) const;
    void LoadXML(const QDomDocument &doc, const QDomElement &cacheFileNode);
    // Same, with the cache folder given by the caller.
    void LoadXML(const QDomElement &cacheFileNode, const QString &cacheFolder);

    // Streams. StreamCreate writes into a temporary file beside FileNameFull;
    // StreamFree flushes and renames it into place. StreamDiscard drops a write
    // without touching FileNameFull (used when a write fails). Opening a stream
    // while one is still open drops the old one the same way: only a write
    // that reached its StreamFree ever replaces the file.
    void StreamCreate();
    void StreamOpen();
    void StreamFree();
    void StreamDiscard();
    bool IsOpen() const;
    bool IsWriting() const;

    // Position in the current stream; -1 when none is open. Setting it is
    // ignored without a stream or for a negative value.
    qint64 StreamPosition() const;
    void SetStreamPosition(qint64 value);
    // Bytes left to read in the stream open for reading (the file's size as
    // it was opened less the position); 0 without a stream to read.
    qint64 StreamBytesLeft() const;

    void WriteHeader();
    // Raises ECacheFileException "Not a valid Kalvora3D cache file:<path>" on a
    // wrong magic; a file too short for its header raises the read error.
    void ReadHeader();

    void WriteByt(std::uint8_t value) { put(value); }
    void WriteWor(std::uint16_t value) { put(value); }
    void WriteInt(std::int32_t value) { put(std::uint32_t(value)); }
    void WriteSin(float value)
    {
        std::uint32_t u;
        std::memcpy(&u, &value, 4);
        put(u);
    }
    void WriteDbl(double value)
    {
        std::uint64_t u;
        std::memcpy(&u, &value, 8);
        put(u);
    }
    void WriteBoo(bool value) { put(std::uint8_t(value ? 1 : 0)); }
    void WriteStr(const QString &value);
    void WriteStL(const QStringList &value);
    // Raw bytes, for owners that store blocks (arrays of values) in one go.
    void WriteBytes(const void *data, qint64 size);

    std::uint8_t ReadByt() { return get<std::uint8_t>(); }
    std::uint16_t ReadWor() { return get<std::uint16_t>(); }
    std::int32_t ReadInt() { return std::int32_t(get<std::uint32_t>()); }
    float ReadSin()
    {
        const std::uint32_t u = get<std::uint32_t>();
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    double ReadDbl()
    {
        const std::uint64_t u = get<std::uint64_t>();
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    bool ReadBoo() { return ReadByt() != 0; }
    QString ReadStr();
    // ReadStr for texts that repeat many times in one stream (codes, symbols):
    // equal texts read share one string. Holds the last few distinct texts of
    // the open stream; the value read is the same as ReadStr's.
    QString ReadStrShared();
    // Appends the items to the list; nothing is appended when the list cannot
    // be read whole.
    void ReadStL(QStringList &value);
    void ReadBytes(void *data, qint64 size);

private:
    // A value into the write buffer while it has room; write() otherwise
    // (which flushes, and raises when the stream is not open for writing).
    template <typename T> void put(T value)
    {
        const T le = qToLittleEndian(value);
        if (FBufferPos + qint64(sizeof(T)) <= FWriteRoom) {
            std::memcpy(FWriteData + FBufferPos, &le, sizeof(T));
            FBufferPos += qint64(sizeof(T));
        } else {
            write(&le, sizeof(T));
        }
    }
    // A value from the read buffer while it holds one; read() otherwise
    // (which refills, and raises at the end of the stream or when it is not
    // open for reading).
    template <typename T> T get()
    {
        T le;
        if (FBufferLen - FBufferPos >= qint64(sizeof(T))) {
            std::memcpy(&le, FBuffer.constData() + FBufferPos, sizeof(T));
            FBufferPos += qint64(sizeof(T));
        } else {
            read(&le, sizeof(T));
        }
        return qFromLittleEndian(le);
    }
    void write(const void *data, qint64 size);
    void read(void *data, qint64 size);
    [[noreturn]] void raiseReadError() const;
    void closeStreams(bool commit);

    TekKvOwnerClassNameFn FOwnerClassName;
    QString FFileNameShort;
    QString FFileNameUnique;
    QString FFileNameFull;
    TekKvStreamHeader FStreamHeader;

    std::unique_ptr<QSaveFile> FSaveFile; // writing
    std::unique_ptr<QFile> FFile;         // reading
    QByteArray FBuffer;
    qint64 FBufferPos = 0;     // next byte in the buffer
    qint64 FBufferLen = 0;     // valid bytes in the buffer (reading)
    qint64 FBufferFilePos = 0; // file position of the buffer's first byte
    qint64 FFileSize = 0;      // size of the file being read
    struct SharedText
    {
        QByteArray Bytes;
        QString Text;
    };
    std::vector<SharedText> FSharedTexts; // ReadStrShared's texts of the open stream
    bool FWriteFailed = false;
    // The buffer while a stream is written and no write failed (the fast
    // path of put); null and 0 otherwise.
    char *FWriteData = nullptr;
    qint64 FWriteRoom = 0;
};

// Closes the stream of a cache file that is still open when the guard goes out
// of scope (an exception left the owner's reader or writer before its
// StreamFree): a write is discarded, so the file on disk stays as it was.
//
//   TekKvCacheStreamGuard guard(cacheFile);
//   cacheFile->StreamCreate();
//   cacheFile->WriteHeader(); ... values ...
//   cacheFile->StreamFree();   // commits
class TekKvCacheStreamGuard
{
public:
    explicit TekKvCacheStreamGuard(TekKvCacheFile *file) : FFile(file) {}
    ~TekKvCacheStreamGuard();
    TekKvCacheStreamGuard(const TekKvCacheStreamGuard &) = delete;
    TekKvCacheStreamGuard &operator=(const TekKvCacheStreamGuard &) = delete;

private:
    TekKvCacheFile *FFile;
};
