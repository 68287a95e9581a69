#include "kvZipStream.h"

#include "kvObjectArchive.h"
#include "kvProjectContainer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlock = 4 * 1024 * 1024;
constexpr std::size_t kProbe = 1024 * 1024;
constexpr int kLevel = Z_BEST_SPEED;
constexpr std::uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50, kEnd64Sig = 0x06064b50,
                        kLocator64Sig = 0x07064b50, kDescriptorSig = 0x08074b50;
constexpr std::uint64_t k32 = 0xFFFFFFFFull;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

EKvZipError zipError(const QString &what, const QString &archiveName)
{
    return EKvZipError(what + QLatin1Char('\r') + native(archiveName));
}

// The traditional zip cipher: three keys driven by the plain bytes.
class TZipCrypt
{
public:
    explicit TZipCrypt(const QByteArray &password) : FTable(get_crc_table())
    {
        for (char c : password)
            update(static_cast<unsigned char>(c));
    }
    // The keys live in locals while a block is processed: stores through the
    // byte pointer could alias the members and would reload them every byte.
    void encrypt(unsigned char *p, std::size_t n)
    {
        std::uint32_t k0 = FK0, k1 = FK1, k2 = FK2;
        const z_crc_t *table = FTable;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            p[i] = static_cast<unsigned char>(c ^ stream(k2));
            update(table, k0, k1, k2, c);
        }
        FK0 = k0, FK1 = k1, FK2 = k2;
    }
    void decrypt(unsigned char *p, std::size_t n)
    {
        std::uint32_t k0 = FK0, k1 = FK1, k2 = FK2;
        const z_crc_t *table = FTable;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i] ^ stream(k2));
            p[i] = c;
            update(table, k0, k1, k2, c);
        }
        FK0 = k0, FK1 = k1, FK2 = k2;
    }

private:
    static unsigned char stream(std::uint32_t k2)
    {
        const std::uint32_t t = (k2 | 2u) & 0xFFFFu;
        return static_cast<unsigned char>((t * (t ^ 1u)) >> 8);
    }
    static void update(const z_crc_t *table, std::uint32_t &k0, std::uint32_t &k1, std::uint32_t &k2, unsigned char c)
    {
        k0 = static_cast<std::uint32_t>(table[(k0 ^ c) & 0xFF]) ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1u;
        k2 = static_cast<std::uint32_t>(table[(k2 ^ (k1 >> 24)) & 0xFF]) ^ (k2 >> 8);
    }
    void update(unsigned char c) { update(FTable, FK0, FK1, FK2, c); }
    const z_crc_t *FTable;
    std::uint32_t FK0 = 305419896u, FK1 = 591751049u, FK2 = 878082192u;
};

// Little-endian fields.
struct TOut
{
    std::vector<unsigned char> B;
    void u16(std::uint32_t v)
    {
        B.push_back(static_cast<unsigned char>(v));
        B.push_back(static_cast<unsigned char>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void u64(std::uint64_t v)
    {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void bytes(const QByteArray &a) { B.insert(B.end(), a.begin(), a.end()); }
};

std::uint32_t get16(const unsigned char *p)
{
    return p[0] | (p[1] << 8);
}
std::uint32_t get32(const unsigned char *p)
{
    return get16(p) | (get16(p + 2) << 16);
}
std::uint64_t get64(const unsigned char *p)
{
    return get32(p) | (std::uint64_t(get32(p + 4)) << 32);
}

void writeAt(int fd, const void *data, std::size_t size, qint64 offset, const QString &archiveName)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw zipError(
                QStringLiteral("Could not write the archive: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
                archiveName);
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
}

std::size_t readAt(int fd, void *data, std::size_t size, qint64 offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, static_cast<char *>(data) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Time and date in the MS-DOS form.
void dosDateTime(const QDateTime &dt, std::uint16_t &time, std::uint16_t &date)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const int year = std::clamp(d.year(), 1980, 2107);
    time = static_cast<std::uint16_t>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    date = static_cast<std::uint16_t>(((year - 1980) << 9) | (d.month() << 5) | d.day());
}

} // namespace

struct TekZipPlan::Entry
{
    QString Path;
    QByteArray Name;
    bool Utf8 = false;
    std::uint32_t Crc = 0;
    qint64 Size = 0;
    qint64 CompSize = 0; // with the 12-byte cipher header when encrypted
    int Method = 0;
    std::uint16_t Time = 0, Date = 0;
    // Stored entries are streamed with their CRC following them (data descriptor):
    // the file is read only once.
    bool Descriptor = false;
    std::vector<unsigned char> Data; // deflated entries: the finished bytes
    qint64 LocalOffset = 0;
    bool Zip64Sizes() const
    {
        return static_cast<std::uint64_t>(Size) >= k32 || static_cast<std::uint64_t>(CompSize) >= k32;
    }
    std::uint32_t Flags(bool encrypted) const
    {
        return (encrypted ? 1u : 0u) | (Descriptor ? 8u : 0u) | (Utf8 ? 0x800u : 0u);
    }
    qint64 LocalHeaderSize() const { return 30 + Name.size() + (Zip64Sizes() ? 20 : 0); }
    qint64 DescriptorSize() const { return Descriptor ? (Zip64Sizes() ? 24 : 16) : 0; }
};

TekZipPlan::~TekZipPlan() = default;

TekZipPlan::TekZipPlan(const QString &archiveName, const QStringList &files, const QByteArray &password)
    : FArchiveName(archiveName), FPassword(password)
{
    const bool encrypt = !password.isEmpty();
    std::vector<unsigned char> in(kBlock), probeOut;
    for (const QString &path : files) {
        auto e = std::make_unique<Entry>();
        e->Path = path;
        const QString name = QFileInfo(path).fileName();
        bool ascii = true;
        for (QChar c : name)
            ascii = ascii && c.unicode() < 128;
        e->Utf8 = !ascii;
        e->Name = ascii ? name.toLatin1() : name.toUtf8();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw zipError(QStringLiteral("Could not read %1: %2").arg(native(path), f.errorString()), archiveName);
        e->Size = f.size();
        dosDateTime(QFileInfo(path).lastModified(), e->Time, e->Date);

        // Does deflate pay? A sample from the start decides: deflating costs far
        // more time than writing the bytes it saves unless it saves a quarter.
        const qint64 probe =
            f.read(reinterpret_cast<char *>(in.data()), static_cast<qint64>(std::min<qint64>(kProbe, e->Size)));
        if (probe < 0)
            throw zipError(QStringLiteral("Could not read %1: %2").arg(native(path), f.errorString()), archiveName);
        bool deflatePays = false;
        if (probe > 0) {
            probeOut.resize(compressBound(static_cast<uLong>(probe)));
            uLongf outSize = static_cast<uLongf>(probeOut.size());
            if (compress2(probeOut.data(), &outSize, in.data(), static_cast<uLong>(probe), kLevel) == Z_OK)
                deflatePays = outSize <= static_cast<uLongf>(probe) * 3 / 4;
        }
        if (deflatePays) {
            z_stream z{};
            if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw zipError(QStringLiteral("Could not compress %1").arg(native(path)), archiveName);
            std::vector<unsigned char> &out = e->Data;
            const std::size_t head = encrypt ? 12 : 0;
            out.resize(head + 65536);
            std::size_t used = head;
            uLong crc = crc32(0L, Z_NULL, 0);
            qint64 have = probe, total = 0;
            bool ok = true;
            for (;;) {
                crc = crc32(crc, in.data(), static_cast<uInt>(have));
                total += have;
                const bool last = total >= e->Size || have == 0;
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(have);
                int rc;
                do {
                    if (out.size() - used < 65536)
                        out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 65536));
                    z.next_out = out.data() + used;
                    z.avail_out = static_cast<uInt>(out.size() - used);
                    rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                    used = static_cast<std::size_t>(z.next_out - out.data());
                } while (rc == Z_OK && (z.avail_in > 0 || (last && rc != Z_STREAM_END)));
                if (rc == Z_STREAM_ERROR) {
                    ok = false;
                    break;
                }
                if (last)
                    break;
                have = f.read(reinterpret_cast<char *>(in.data()), static_cast<qint64>(kBlock));
                if (have < 0)
                    break;
            }
            deflateEnd(&z);
            if (!ok || have < 0 || total != e->Size)
                throw zipError(QStringLiteral("Could not read %1: %2").arg(native(path), f.errorString()), archiveName);
            out.resize(used);
            e->Crc = static_cast<std::uint32_t>(crc);
            if (static_cast<qint64>(used - head) < e->Size) {
                e->Method = Z_DEFLATED;
                if (encrypt) {
                    // Cipher header: ten random bytes and the CRC's two high bytes.
                    for (int q = 0; q < 10; ++q)
                        out[q] = static_cast<unsigned char>(QRandomGenerator::system()->bounded(256));
                    out[10] = static_cast<unsigned char>(e->Crc >> 16);
                    out[11] = static_cast<unsigned char>(e->Crc >> 24);
                    TZipCrypt crypt(password);
                    crypt.encrypt(out.data(), out.size());
                }
                e->CompSize = static_cast<qint64>(out.size());
            } else {
                std::vector<unsigned char>().swap(out); // did not shrink after all
            }
        }
        if (e->Method == 0) {
            e->Descriptor = true;
            e->CompSize = e->Size + (encrypt ? 12 : 0);
        }
        FEntries.push_back(std::move(e));
    }

    // Layout: local headers and data, central directory, end records.
    qint64 at = 0;
    for (auto &e : FEntries) {
        e->LocalOffset = at;
        at += e->LocalHeaderSize() + e->CompSize + e->DescriptorSize();
    }
    qint64 central = 0;
    for (auto &e : FEntries)
        central += 46 + e->Name.size() + (e->Zip64Sizes() ? 16 : 0)
                   + (static_cast<std::uint64_t>(e->LocalOffset) >= k32 ? 8 : 0)
                   + ((e->Zip64Sizes() || static_cast<std::uint64_t>(e->LocalOffset) >= k32) ? 4 : 0);
    const bool zip64End = FEntries.size() >= 0xFFFF || static_cast<std::uint64_t>(at) >= k32
                          || static_cast<std::uint64_t>(central) >= k32;
    FSize = at + central + (zip64End ? 56 + 20 : 0) + 22;
}

void TekZipPlan::WriteAt(int fd, qint64 base)
{
    const bool encrypt = !FPassword.isEmpty();
    std::vector<unsigned char> buf(kBlock);
    for (const auto &e : FEntries) {
        const qint64 dataAt = base + e->LocalOffset + e->LocalHeaderSize();
        std::uint32_t crc = e->Crc;
        if (e->Method == Z_DEFLATED) {
            writeAt(fd, e->Data.data(), e->Data.size(), dataAt, FArchiveName);
        } else {
            // Stored: read once, checksum, encrypt and write block by block.
            QFile f(e->Path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                throw zipError(QStringLiteral("Could not read %1: %2").arg(native(e->Path), f.errorString()),
                               FArchiveName);
            qint64 at = dataAt;
            std::unique_ptr<TZipCrypt> crypt;
            if (encrypt) {
                // With a data descriptor the cipher header checks against the time.
                unsigned char head[12];
                for (int q = 0; q < 10; ++q)
                    head[q] = static_cast<unsigned char>(QRandomGenerator::system()->bounded(256));
                head[10] = static_cast<unsigned char>(e->Time);
                head[11] = static_cast<unsigned char>(e->Time >> 8);
                crypt = std::make_unique<TZipCrypt>(FPassword);
                crypt->encrypt(head, 12);
                writeAt(fd, head, 12, at, FArchiveName);
                at += 12;
            }
            uLong c = crc32(0L, Z_NULL, 0);
            qint64 left = e->Size;
            while (left > 0) {
                const qint64 n =
                    f.read(reinterpret_cast<char *>(buf.data()), std::min<qint64>(left, static_cast<qint64>(kBlock)));
                if (n <= 0)
                    throw zipError(QStringLiteral("Could not read %1: %2 (the file changed while it was archived)")
                                       .arg(native(e->Path), f.errorString()),
                                   FArchiveName);
                c = crc32(c, buf.data(), static_cast<uInt>(n));
                if (crypt)
                    crypt->encrypt(buf.data(), static_cast<std::size_t>(n));
                writeAt(fd, buf.data(), static_cast<std::size_t>(n), at, FArchiveName);
                at += n;
                left -= n;
            }
            crc = static_cast<std::uint32_t>(c);
            e->Crc = crc; // for the central directory below
            TOut d;
            d.u32(kDescriptorSig);
            d.u32(crc);
            if (e->Zip64Sizes()) {
                d.u64(static_cast<std::uint64_t>(e->CompSize));
                d.u64(static_cast<std::uint64_t>(e->Size));
            } else {
                d.u32(static_cast<std::uint32_t>(e->CompSize));
                d.u32(static_cast<std::uint32_t>(e->Size));
            }
            writeAt(fd, d.B.data(), d.B.size(), at, FArchiveName);
        }
        TOut h;
        h.u32(kLocalSig);
        h.u16(e->Zip64Sizes() ? 45 : 20);
        h.u16(e->Flags(encrypt));
        h.u16(static_cast<std::uint32_t>(e->Method));
        h.u16(e->Time);
        h.u16(e->Date);
        h.u32(crc);
        h.u32(e->Zip64Sizes() ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->CompSize));
        h.u32(e->Zip64Sizes() ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->Size));
        h.u16(static_cast<std::uint32_t>(e->Name.size()));
        h.u16(e->Zip64Sizes() ? 20 : 0);
        h.bytes(e->Name);
        if (e->Zip64Sizes()) {
            h.u16(1);
            h.u16(16);
            h.u64(static_cast<std::uint64_t>(e->Size));
            h.u64(static_cast<std::uint64_t>(e->CompSize));
        }
        writeAt(fd, h.B.data(), h.B.size(), base + e->LocalOffset, FArchiveName);
    }

    TOut c;
    qint64 centralAt = 0;
    for (const auto &e : FEntries)
        centralAt = std::max(centralAt, e->LocalOffset + e->LocalHeaderSize() + e->CompSize + e->DescriptorSize());
    for (const auto &e : FEntries) {
        const bool bigOffset = static_cast<std::uint64_t>(e->LocalOffset) >= k32;
        const int extra = (e->Zip64Sizes() ? 16 : 0) + (bigOffset ? 8 : 0);
        c.u32(kCentralSig);
        c.u16((3u << 8) | 45u); // made by: Unix, 4.5
        c.u16(e->Zip64Sizes() || bigOffset ? 45 : 20);
        c.u16(e->Flags(encrypt));
        c.u16(static_cast<std::uint32_t>(e->Method));
        c.u16(e->Time);
        c.u16(e->Date);
        c.u32(e->Crc);
        c.u32(e->Zip64Sizes() ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->CompSize));
        c.u32(e->Zip64Sizes() ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->Size));
        c.u16(static_cast<std::uint32_t>(e->Name.size()));
        c.u16(extra ? static_cast<std::uint32_t>(extra + 4) : 0);
        c.u16(0);              // comment
        c.u16(0);              // disk
        c.u16(0);              // internal attributes
        c.u32(0100644u << 16); // a regular file, rw-r--r--
        c.u32(bigOffset ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->LocalOffset));
        c.bytes(e->Name);
        if (extra) {
            c.u16(1);
            c.u16(static_cast<std::uint32_t>(extra));
            if (e->Zip64Sizes()) {
                c.u64(static_cast<std::uint64_t>(e->Size));
                c.u64(static_cast<std::uint64_t>(e->CompSize));
            }
            if (bigOffset)
                c.u64(static_cast<std::uint64_t>(e->LocalOffset));
        }
    }
    const std::uint64_t centralSize = c.B.size();
    const std::uint64_t count = FEntries.size();
    const bool zip64End = count >= 0xFFFF || static_cast<std::uint64_t>(centralAt) >= k32 || centralSize >= k32;
    if (zip64End) {
        const std::uint64_t end64At = static_cast<std::uint64_t>(centralAt) + centralSize;
        c.u32(kEnd64Sig);
        c.u64(44);
        c.u16((3u << 8) | 45u);
        c.u16(45);
        c.u32(0);
        c.u32(0);
        c.u64(count);
        c.u64(count);
        c.u64(centralSize);
        c.u64(static_cast<std::uint64_t>(centralAt));
        c.u32(kLocator64Sig);
        c.u32(0);
        c.u64(end64At);
        c.u32(1);
    }
    c.u32(kEndSig);
    c.u16(0);
    c.u16(0);
    c.u16(static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    c.u16(static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    c.u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(centralSize, k32)));
    c.u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(centralAt), k32)));
    c.u16(0);
    if (static_cast<qint64>(centralAt + c.B.size()) != FSize)
        throw zipError(QStringLiteral("Could not write the archive (layout error)"), FArchiveName);
    writeAt(fd, c.B.data(), c.B.size(), base + centralAt, FArchiveName);
}

// --- reading ---------------------------------------------------------------------

void UnzipRegion(const QString &AFileName, qint64 AOffset, qint64 ASize, const QString &AFolder,
                 const QByteArray &APassword, const QString &AArchiveName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw zipError(QStringLiteral("Could not open the archive: %1").arg(file.errorString()), AArchiveName);
    const int fd = file.handle();
    auto damaged = [&](const QString &why) {
        return zipError(QStringLiteral("Could not read the archive: %1").arg(why), AArchiveName);
    };

    // End of central directory: within the last 64 KB.
    const qint64 tailSize = std::min<qint64>(ASize, 65535 + 22);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    if (readAt(fd, tail.data(), tail.size(), AOffset + ASize - tailSize) != tail.size())
        throw damaged(QStringLiteral("it ends early"));
    qint64 endAt = -1;
    for (qint64 p = tailSize - 22; p >= 0; --p)
        if (get32(&tail[static_cast<std::size_t>(p)]) == kEndSig) {
            endAt = p;
            break;
        }
    if (endAt < 0)
        throw damaged(QStringLiteral("no central directory"));
    const unsigned char *end = &tail[static_cast<std::size_t>(endAt)];
    std::uint64_t count = get16(end + 10), centralSize = get32(end + 12), centralAt = get32(end + 16);
    if (count == 0xFFFF || centralSize == k32 || centralAt == k32) {
        const qint64 locatorAt = endAt - 20;
        if (locatorAt < 0 || get32(&tail[static_cast<std::size_t>(locatorAt)]) != kLocator64Sig)
            throw damaged(QStringLiteral("no Zip64 end record"));
        const std::uint64_t end64At = get64(&tail[static_cast<std::size_t>(locatorAt) + 8]);
        unsigned char end64[56];
        if (static_cast<qint64>(end64At) + 56 > ASize
            || readAt(fd, end64, 56, AOffset + static_cast<qint64>(end64At)) != 56 || get32(end64) != kEnd64Sig)
            throw damaged(QStringLiteral("no Zip64 end record"));
        count = get64(end64 + 32);
        centralSize = get64(end64 + 40);
        centralAt = get64(end64 + 48);
    }
    if (centralAt + centralSize > static_cast<std::uint64_t>(ASize) || count > centralSize / 46)
        throw damaged(QStringLiteral("the central directory lies outside the archive"));
    std::vector<unsigned char> central(static_cast<std::size_t>(centralSize));
    if (readAt(fd, central.data(), central.size(), AOffset + static_cast<qint64>(centralAt)) != central.size())
        throw damaged(QStringLiteral("it ends early"));

    struct Item
    {
        QString Name;
        std::uint32_t Flags = 0, Method = 0, Crc = 0, Time = 0;
        std::uint64_t CompSize = 0, Size = 0, LocalAt = 0;
    };
    std::vector<Item> items;
    std::size_t p = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (p + 46 > central.size() || get32(&central[p]) != kCentralSig)
            throw damaged(QStringLiteral("a bad central directory"));
        const unsigned char *h = &central[p];
        Item it;
        it.Flags = get16(h + 8);
        it.Method = get16(h + 10);
        it.Time = get16(h + 12);
        it.Crc = get32(h + 16);
        it.CompSize = get32(h + 20);
        it.Size = get32(h + 24);
        const std::size_t nameLen = get16(h + 28), extraLen = get16(h + 30), commentLen = get16(h + 32);
        it.LocalAt = get32(h + 42);
        if (p + 46 + nameLen + extraLen + commentLen > central.size())
            throw damaged(QStringLiteral("a bad central directory"));
        const char *name = reinterpret_cast<const char *>(h + 46);
        // UTF-8 when flagged; otherwise UTF-8 where the bytes are valid UTF-8 (as
        // archivers on this system write them), else one character per byte.
        it.Name = QString::fromUtf8(name, static_cast<qsizetype>(nameLen));
        if (!(it.Flags & 0x800) && it.Name.contains(QChar::ReplacementCharacter))
            it.Name = QString::fromLatin1(name, static_cast<qsizetype>(nameLen));
        // Zip64 fields, in order, for the values that are all ones.
        for (std::size_t x = 0; x + 4 <= extraLen;) {
            const unsigned char *f = h + 46 + nameLen + x;
            const std::size_t id = get16(f), len = get16(f + 2);
            if (x + 4 + len > extraLen)
                break;
            if (id == 1) {
                std::size_t q = 4;
                if (it.Size == k32 && q + 8 <= len + 4)
                    it.Size = get64(f + q), q += 8;
                if (it.CompSize == k32 && q + 8 <= len + 4)
                    it.CompSize = get64(f + q), q += 8;
                if (it.LocalAt == k32 && q + 8 <= len + 4)
                    it.LocalAt = get64(f + q), q += 8;
            }
            x += 4 + len;
        }
        items.push_back(it);
        p += 46 + nameLen + extraLen + commentLen;
    }
    // Every name is checked before the first file is written.
    for (const Item &it : items)
        if (!IsSafeContainerEntryName(it.Name))
            throw zipError(
                QStringLiteral("The archive holds an entry with an invalid name (\"%1\"): nothing was extracted")
                    .arg(it.Name),
                AArchiveName);
    if (!QDir().mkpath(AFolder))
        throw zipError(QStringLiteral("Could not create the folder %1").arg(native(AFolder)), AArchiveName);

    QDir dir(AFolder);
    std::vector<unsigned char> in(kBlock), out(kBlock);
    for (const Item &it : items) {
        auto bad = [&] {
            return zipError(QStringLiteral("The entry \"%1\" is damaged (wrong password or bad checksum)").arg(it.Name),
                            AArchiveName);
        };
        unsigned char local[30];
        if (it.LocalAt + 30 > static_cast<std::uint64_t>(ASize)
            || readAt(fd, local, 30, AOffset + static_cast<qint64>(it.LocalAt)) != 30 || get32(local) != kLocalSig)
            throw bad();
        std::uint64_t at = it.LocalAt + 30 + get16(local + 26) + get16(local + 28);
        if (at + it.CompSize > static_cast<std::uint64_t>(ASize) || (it.Method != 0 && it.Method != Z_DEFLATED))
            throw bad();
        std::uint64_t left = it.CompSize;
        std::unique_ptr<TZipCrypt> crypt;
        if (it.Flags & 1) {
            unsigned char head[12];
            if (left < 12 || readAt(fd, head, 12, AOffset + static_cast<qint64>(at)) != 12)
                throw bad();
            crypt = std::make_unique<TZipCrypt>(APassword);
            crypt->decrypt(head, 12);
            const unsigned check = (it.Flags & 8) ? (it.Time >> 8) & 0xFF : (it.Crc >> 24) & 0xFF;
            if (head[11] != check)
                throw zipError(
                    QStringLiteral("Could not open the entry \"%1\" (wrong password or damaged archive)").arg(it.Name),
                    AArchiveName);
            at += 12;
            left -= 12;
        }
        const QString target = dir.filePath(it.Name);
        QFile outFile(target);
        if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw zipError(QStringLiteral("Could not write %1: %2").arg(native(target), outFile.errorString()),
                           AArchiveName);
        auto put = [&](const unsigned char *data, std::size_t n) {
            if (outFile.write(reinterpret_cast<const char *>(data), static_cast<qint64>(n)) != static_cast<qint64>(n))
                throw zipError(QStringLiteral("Could not write %1: %2").arg(native(target), outFile.errorString()),
                               AArchiveName);
        };
        uLong crc = crc32(0L, Z_NULL, 0);
        std::uint64_t produced = 0;
        z_stream z{};
        const bool inflating = it.Method == Z_DEFLATED;
        if (inflating && inflateInit2(&z, -15) != Z_OK)
            throw bad();
        int rc = Z_OK;
        try {
            while (left > 0) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
                if (readAt(fd, in.data(), n, AOffset + static_cast<qint64>(at)) != n)
                    throw bad();
                at += n;
                left -= n;
                if (crypt)
                    crypt->decrypt(in.data(), n);
                if (!inflating) {
                    crc = crc32(crc, in.data(), static_cast<uInt>(n));
                    produced += n;
                    put(in.data(), n);
                    continue;
                }
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(n);
                do {
                    z.next_out = out.data();
                    z.avail_out = static_cast<uInt>(out.size());
                    rc = inflate(&z, Z_NO_FLUSH);
                    if (rc != Z_OK && rc != Z_STREAM_END)
                        throw bad();
                    const std::size_t got = out.size() - z.avail_out;
                    crc = crc32(crc, out.data(), static_cast<uInt>(got));
                    produced += got;
                    put(out.data(), got);
                } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
            }
        } catch (...) {
            if (inflating)
                inflateEnd(&z);
            throw;
        }
        if (inflating)
            inflateEnd(&z);
        if ((inflating && rc != Z_STREAM_END) || produced != it.Size || static_cast<std::uint32_t>(crc) != it.Crc)
            throw bad();
    }
}
