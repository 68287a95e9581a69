/*
 * Writes zip archives into ranges of an open file and extracts them from such ranges, using
 * positional reads and writes so that threads can share one descriptor. On the writing side the
 * plan's constructor deflates what shrinks and fixes the offsets. WriteAll then streams the stored
 * entries on threads, and writes headers and directories last because they need the checksums
 * found while streaming. On the reading side the central directories are parsed first, then their
 * entries are shared among threads, which read, decrypt, inflate and check them block by block.
 * Offsets inside an archive count from its own start; the base is added at each read or write.
 */
#include "kvZipStream.h"

#include "kvLog.h"
#include "kvObjectArchive.h"
#include "kvProjectContainer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zlib.h>
#ifdef KV_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sched.h>
#include <unistd.h>

namespace {

// The sample deflated to see whether deflate pays, and the block deflated
// entries are read in.
constexpr std::size_t kProbe = 128 * 1024;
constexpr std::size_t kBlock = 1024 * 1024;
// The block a streamed entry is read in, for writing stored entries and for extracting.
// streamThreads also uses it as the size from which an entry counts as large.
constexpr std::size_t kStreamBlock = 512 * 1024;
constexpr int kLevel = Z_BEST_SPEED;
constexpr std::uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50, kEnd64Sig = 0x06064b50,
                        kLocator64Sig = 0x07064b50, kDescriptorSig = 0x08074b50;
// In a 32-bit zip field this value means that the real number is in a Zip64 field. A size of
// exactly 4294967295 therefore needs Zip64 too, which is why the tests compare with >= and not >.
constexpr std::uint64_t k32 = 0xFFFFFFFFull;

// CRC-32 of the entries (the zip checksum), continued from crc.
uLong checksum(uLong crc, const unsigned char *data, std::size_t size)
{
#ifdef KV_HAVE_LIBDEFLATE
    return libdeflate_crc32(static_cast<std::uint32_t>(crc), data, size);
#else
    // crc32_z takes a size_t length, where crc32 takes a uInt that could cut a large size short.
    return crc32_z(crc, data, size);
#endif
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

EKvZipError zipError(const QString &what, const QString &archiveName)
{
    // The carriage return parts the message from the archive name. Text that has been through here
    // already carries the name, so it is rethrown as it stands and not passed through again.
    return EKvZipError(what + QLatin1Char('\r') + native(archiveName));
}

// The traditional zip cipher: three keys driven by the plain bytes.
class TZipCrypt
{
public:
    explicit TZipCrypt(const QByteArray &password) : FTable(get_crc_table())
    {
        // The password's bytes go through the key update before any data does, so the order of its
        // bytes matters. From then on the object holds the state of one entry: its 12 header bytes
        // and then its data must pass through in file order, without a gap or a repeat.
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
            // The key stream byte comes from k2 as it was before this byte, and the keys then
            // advance with the plain byte c, not with the encrypted one stored in p[i].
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
            // The plain byte has to be recovered first, because the keys advance with it. Feeding
            // the encrypted byte to update would spoil everything after the first byte.
            const unsigned char c = static_cast<unsigned char>(p[i] ^ stream(k2));
            p[i] = c;
            update(table, k0, k1, k2, c);
        }
        FK0 = k0, FK1 = k1, FK2 = k2;
    }

    // keys and setKeys let cryptTogether take the state out, run several ciphers in local arrays
    // and put the state back. Between the two calls the object itself is out of date.
    void keys(std::uint32_t &k0, std::uint32_t &k1, std::uint32_t &k2) const
    {
        k0 = FK0;
        k1 = FK1;
        k2 = FK2;
    }
    void setKeys(std::uint32_t k0, std::uint32_t k1, std::uint32_t k2)
    {
        FK0 = k0;
        FK1 = k1;
        FK2 = k2;
    }
    static unsigned char stream(std::uint32_t k2)
    {
        // Masking to 16 bits keeps the product inside 32 bits: the largest is 65535 * 65534 =
        // 4294770690. The result is bits 8 to 15 of that product.
        const std::uint32_t t = (k2 | 2u) & 0xFFFFu;
        return static_cast<unsigned char>((t * (t ^ 1u)) >> 8);
    }
    static void update(const z_crc_t *table, std::uint32_t &k0, std::uint32_t &k1, std::uint32_t &k2, unsigned char c)
    {
        // The three steps form a chain: k1 takes the new k0 and k2 takes the new k1. Reordering
        // them gives another key stream, and archives would no longer decrypt. The arithmetic on
        // k1 relies on unsigned wrap-around.
        k0 = static_cast<std::uint32_t>(table[(k0 ^ c) & 0xFF]) ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1u;
        k2 = static_cast<std::uint32_t>(table[(k2 ^ (k1 >> 24)) & 0xFF]) ^ (k2 >> 8);
    }

private:
    void update(unsigned char c) { update(FTable, FK0, FK1, FK2, c); }
    const z_crc_t *FTable;
    // These starting keys belong to the zip cipher, so writer and reader must both begin with
    // them.
    std::uint32_t FK0 = 305419896u, FK1 = 591751049u, FK2 = 878082192u;
};

// Little-endian fields.
struct TOut
{
    std::vector<unsigned char> B;
    // Takes the low 16 bits and drops the rest without a check, so callers limit larger values
    // themselves. Shifting makes the result independent of the host's byte order: u32(0x04034b50)
    // appends 50 4b 03 04.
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
    // get16 returns an unsigned 32-bit value, so moving the upper half up by 16 cannot run into a
    // sign bit.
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
        // pwrite leaves the descriptor's file position alone, which lets threads write different
        // ranges through the same fd. It may write less than asked, so the loop goes on from where
        // it stopped; a result of zero counts as a failure, since retrying it could loop for ever.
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

// Gives the number of bytes read, which falls short of size at the end of the file or on an error.
// It does not throw, so callers compare the result with the length they asked for.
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
    // The year is stored in seven bits counted from 1980, so the range ends at 1980 + 127 = 2107.
    // Years outside it are moved to the nearest end while month and day stay as they are.
    const int year = std::clamp(d.year(), 1980, 2107);
    // Seconds are halved to fit five bits, so odd seconds are lost. 13:45:31 gives 13 * 2048 + 45
    // * 32 + 15 = 28079.
    time = static_cast<std::uint16_t>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    date = static_cast<std::uint16_t>(((year - 1980) << 9) | (d.month() << 5) | d.day());
}

// A working buffer whose pages are made present in one call when it is
// made, instead of one fault per page on first use: the buffers are large and
// each is filled only a few times.
class TBlockBuffer
{
public:
    explicit TBlockBuffer(std::size_t size = 0) { resize(size); }
    ~TBlockBuffer() { release(); }
    // The object owns its mapping, and a copy would unmap it twice. Without copy or move a vector
    // of these cannot grow, so the vectors holding them are made at their full length.
    TBlockBuffer(const TBlockBuffer &) = delete;
    TBlockBuffer &operator=(const TBlockBuffer &) = delete;
    void resize(std::size_t size)
    {
        // Growing replaces the mapping and loses the old contents. A smaller or equal size keeps
        // the mapping and changes just FSize, so calling this again for the next entry costs
        // nothing. A size of 0 on a fresh buffer maps nothing and leaves data() null.
        if (size > FCapacity) {
            release();
            void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            // release has already cleared pointer and capacity, so a failure here leaves an empty
            // object that can still be destroyed or resized.
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            FData = static_cast<unsigned char *>(p);
            FCapacity = size;
        }
        FSize = size;
    }
    unsigned char *data() const { return FData; }
    std::size_t size() const { return FSize; }

private:
    void release()
    {
        // munmap needs the length that was mapped, and that is FCapacity; FSize may be smaller by
        // now.
        if (FData)
            ::munmap(FData, FCapacity);
        FData = nullptr;
        FCapacity = FSize = 0;
    }
    unsigned char *FData = nullptr;
    std::size_t FCapacity = 0, FSize = 0;
};

// Entries decrypted together on one thread: the cipher's keys depend on every
// byte before, so one entry keeps a core waiting on each byte; several entries
// side by side fill that wait (four go about as fast as one).
constexpr int kStreamsPerThread = 4;

// Encrypts or decrypts the blocks of several entries at once, byte by byte
// side by side.
template <bool Decrypt, int W> void cryptTogether(TZipCrypt *const *crypts, unsigned char *const *blocks, std::size_t n)
{
    // The keys of all W ciphers are held in local arrays, so the inner loop steps each entry by
    // one byte without going through the objects. The ciphers must be different objects, as the
    // last setKeys would overwrite the others, and each block must hold at least n bytes.
    std::uint32_t k0[W], k1[W], k2[W];
    unsigned char *p[W];
    for (int w = 0; w < W; ++w) {
        crypts[w]->keys(k0[w], k1[w], k2[w]);
        p[w] = blocks[w];
    }
    const z_crc_t *table = get_crc_table();
    for (std::size_t i = 0; i < n; ++i)
        for (int w = 0; w < W; ++w) {
            const unsigned char in = p[w][i];
            const unsigned char out = static_cast<unsigned char>(in ^ TZipCrypt::stream(k2[w]));
            p[w][i] = out;
            // Whichever way the data goes, the keys advance with the plain byte: that is the
            // output when decrypting and the input when encrypting.
            TZipCrypt::update(table, k0[w], k1[w], k2[w], Decrypt ? out : in);
        }
    for (int w = 0; w < W; ++w)
        crypts[w]->setKeys(k0[w], k1[w], k2[w]);
}

// Encrypts or decrypts count blocks of their own lengths, up to four side by side.
template <bool Decrypt> void cryptBlocks(TZipCrypt **crypts, unsigned char **blocks, std::size_t *sizes, int count)
{
    // With a count of 0 the loop does not run and sizes[0] is not read, so callers may pass empty
    // lists when none of their entries is encrypted.
    while (count > 0) {
        const int w = std::min(count, 4);
        // The group runs side by side for the length of its shortest block. Blocks of 100, 60 and
        // 80 bytes go 60 bytes together; then 40 bytes of the first and 20 of the third are done
        // alone, continuing from the keys the joint run stored.
        std::size_t n = sizes[0];
        for (int q = 1; q < w; ++q)
            n = std::min(n, sizes[q]);
        switch (w) {
        case 4: cryptTogether<Decrypt, 4>(crypts, blocks, n); break;
        case 3: cryptTogether<Decrypt, 3>(crypts, blocks, n); break;
        case 2: cryptTogether<Decrypt, 2>(crypts, blocks, n); break;
        // The loop condition keeps w at 1 or more, so this case stands for a single block.
        default: cryptTogether<Decrypt, 1>(crypts, blocks, n); break;
        }
        // What is left of the longer blocks, one by one.
        for (int q = 0; q < w; ++q)
            if (sizes[q] > n) {
                unsigned char *rest = blocks[q] + n;
                cryptTogether<Decrypt, 1>(crypts + q, &rest, sizes[q] - n);
            }
        crypts += w;
        blocks += w;
        sizes += w;
        count -= w;
    }
}

// Cores this process may run on.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can allow fewer cores than the machine has, and threads beyond it would
    // just take turns. hardware_concurrency is the fallback and may return 0, hence the lower
    // limit of 1.
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Threads for streaming entries of these sizes: one per perThread large
// entries, at most one per core.
std::size_t streamThreads(const std::vector<std::uint64_t> &sizes, std::size_t perThread)
{
    std::size_t large = 0;
    for (std::uint64_t n : sizes)
        large += n >= kStreamBlock ? 1 : 0;
    // Rounds up: 5 large entries at 2 per thread want 3 threads. With no large entry one thread
    // does all the small ones. An empty list gives 0 through sizes.size() below, and shareOut
    // turns that into one empty share.
    const std::size_t wanted = std::max<std::size_t>(1, (large + perThread - 1) / perThread);
    return std::min({wanted, sizes.size(), static_cast<std::size_t>(usableCores())});
}

// Shares out jobs of these sizes among threads, the largest first, each to the
// thread with the fewest bytes so far; gives the job indices per thread.
std::vector<std::vector<std::size_t>> shareOut(const std::vector<std::uint64_t> &sizes, std::size_t threads)
{
    std::vector<std::size_t> order(sizes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The stable sort keeps entries of equal size in their given order, so the same input gives
    // the same shares.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    std::vector<std::vector<std::size_t>> out(std::max<std::size_t>(threads, 1));
    std::vector<std::uint64_t> load(out.size(), 0);
    for (std::size_t i : order) {
        const std::size_t t = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        out[t].push_back(i);
        // The flat 4096 stands for the cost of an entry whatever its size, so that many tiny or
        // empty entries are spread out too. Sizes 100000, 60000 and 50000 on two threads: the
        // first thread gets 104096, the second 64096, and the third entry then goes to the second
        // thread, making 118192.
        load[t] += sizes[i] + 4096;
    }
    return out;
}

// Runs worker(t) for every t in [0, threads), on threads of their own but the first.
template <typename F> void runThreads(std::size_t threads, F worker)
{
    std::vector<std::thread> pool;
    // Every started thread gets its own copy of worker, so state the threads share must be
    // captured by reference. An exception that leaves worker on one of these threads ends the
    // program, so a worker has to catch what its work throws.
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker, t);
    if (threads > 0)
        worker(0);
    // Joining before returning is what lets workers use the caller's locals and lets the caller
    // read the results without a lock.
    for (std::thread &th : pool)
        th.join();
}

// Whether the sample deflates to three quarters of its size or less: the
// sample is deflated at the fastest level into a buffer of that size.
bool probeShrinks(const unsigned char *data, std::size_t size, TBlockBuffer &out)
{
    // For a full sample of 131072 bytes the limit is 98304. For a single byte it is 0, and both
    // ways below then answer false.
    const std::size_t room = size * 3 / 4;
#ifdef KV_HAVE_LIBDEFLATE
    // Several times quicker than zlib on the sample; the compressor is kept
    // by the thread for the next one.
    struct TCompressor
    {
        libdeflate_compressor *C = libdeflate_alloc_compressor(1);
        ~TCompressor()
        {
            if (C)
                libdeflate_free_compressor(C);
        }
    };
    thread_local TCompressor compressor;
    if (compressor.C)
        return room > 0 && libdeflate_deflate_compress(compressor.C, data, size, out.data(), room) != 0;
#endif
    // As compress2 does it, with its tables made present at once.
    z_stream z{};
    bool shrinks = false;
    if (deflateInit(&z, kLevel) == Z_OK) {
        z.next_in = const_cast<unsigned char *>(data);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // One call can finish the stream because the caller sizes out with compressBound for the
        // largest sample. Anything but Z_STREAM_END counts as not shrinking, and the entry is then
        // stored.
        if (deflate(&z, Z_FINISH) == Z_STREAM_END)
            shrinks = z.total_out <= static_cast<uLong>(room);
        deflateEnd(&z);
    }
    return shrinks;
}

} // namespace

// What the plan knows about one file. The constructor fills it and the layout is computed from it,
// so sizes, name and flags must not change afterwards. Crc is the exception: for a stored entry it
// is set while the data is streamed, and it has no influence on any offset.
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
    QByteArray Password;             // empty: not encrypted
    std::vector<unsigned char> Data; // deflated entries: the finished bytes
    qint64 LocalOffset = 0;
    bool Zip64Sizes() const
    {
        // Decides the length of the local header and of the descriptor, the field widths and the
        // version written. Layout and writing both ask here, so they agree. If one size needs 64
        // bits, both are written that way.
        return static_cast<std::uint64_t>(Size) >= k32 || static_cast<std::uint64_t>(CompSize) >= k32;
    }
    std::uint32_t Flags() const
    {
        // Bit 0 marks encryption, bit 3 a data descriptor and bit 11 a UTF-8 name. An encrypted
        // stored entry with a non-ASCII name gets 1 + 8 + 0x800 = 0x809.
        return (Password.isEmpty() ? 0u : 1u) | (Descriptor ? 8u : 0u) | (Utf8 ? 0x800u : 0u);
    }
    // 30 fixed bytes, the name, and for Zip64 an extra field of 4 bytes of id and length plus two
    // 8-byte sizes. The name counts in encoded bytes, not in characters.
    qint64 LocalHeaderSize() const { return 30 + Name.size() + (Zip64Sizes() ? 20 : 0); }
    // Signature and checksum take 4 bytes each, followed by two sizes of 4 or 8 bytes: 8 + 8 = 16,
    // or 8 + 16 = 24.
    qint64 DescriptorSize() const { return Descriptor ? (Zip64Sizes() ? 24 : 16) : 0; }
};

// Defined here because Entry is complete at this point; destroying the owned entries needs its
// full definition.
TekZipPlan::~TekZipPlan() = default;

// One password for all: it is repeated once per file and handed to the other constructor. An empty
// password leaves the files unencrypted.
TekZipPlan::TekZipPlan(const QString &archiveName, const QStringList &files, const QByteArray &password)
    : TekZipPlan(archiveName, files, std::vector<QByteArray>(static_cast<std::size_t>(files.size()), password))
{
}

// Does all the compressing and fixes the size of the archive without writing anything. Deflated
// entries end up finished in memory; of the stored ones just the size is taken, and their files
// are read again when the archive is written.
TekZipPlan::TekZipPlan(const QString &archiveName, const QStringList &files, const std::vector<QByteArray> &passwords)
    : FArchiveName(archiveName)
{
    if (passwords.size() != static_cast<std::size_t>(files.size()))
        throw zipError(QStringLiteral("Could not write the archive (a password for every file is needed)"),
                       archiveName);
    // Working buffers kept by the thread for the next plan it lays out.
    thread_local TBlockBuffer in, probeOut;
    in.resize(kBlock);
    probeOut.resize(compressBound(static_cast<uLong>(kProbe)));
    for (qsizetype fileIndex = 0; fileIndex < files.size(); ++fileIndex) {
        const QString &path = files[fileIndex];
        const QByteArray &password = passwords[static_cast<std::size_t>(fileIndex)];
        const bool encrypt = !password.isEmpty();
        auto e = std::make_unique<Entry>();
        e->Path = path;
        e->Password = password;
        // The last part of the path becomes the entry name, so folders are not recorded.
        const QString name = QFileInfo(path).fileName();
        bool ascii = true;
        for (QChar c : name)
            ascii = ascii && c.unicode() < 128;
        // The flag is set when the name needs it; plain ASCII has the same bytes in both
        // encodings.
        e->Utf8 = !ascii;
        e->Name = ascii ? name.toLatin1() : name.toUtf8();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw zipError(QStringLiteral("Could not read %1: %2").arg(native(path), f.errorString()), archiveName);
        // Offsets are built on this size, so the file has to keep it until it has been streamed. A
        // later read that finds fewer bytes throws.
        e->Size = f.size();
        dosDateTime(QFileInfo(path).lastModified(), e->Time, e->Date);

        // Does deflate pay? A sample from the start decides: deflating costs far
        // more time than writing the bytes it saves unless it saves a quarter.
        const qint64 probe =
            f.read(reinterpret_cast<char *>(in.data()), static_cast<qint64>(std::min<qint64>(kProbe, e->Size)));
        if (probe < 0)
            throw zipError(QStringLiteral("Could not read %1: %2").arg(native(path), f.errorString()), archiveName);
        // probeShrinks writes to probeOut, so the sample stays whole in the input buffer and
        // serves as the first block of the deflate loop. An empty file has no sample and is
        // stored.
        const bool deflatePays = probe > 0 && probeShrinks(in.data(), static_cast<std::size_t>(probe), probeOut);
        if (deflatePays) {
            z_stream z{};
            // The negative window size asks for raw deflate data without zlib's own header and
            // trailer, which is the form a zip entry holds. The reader opens its stream with -15
            // as well.
            if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw zipError(QStringLiteral("Could not compress %1").arg(native(path)), archiveName);
            std::vector<unsigned char> &out = e->Data;
            // Room for the cipher header is left in front, so that header and data can later be
            // encrypted in one run without moving the data.
            const std::size_t head = encrypt ? 12 : 0;
            out.resize(head + 65536);
            std::size_t used = head;
            uLong crc = crc32(0L, Z_NULL, 0);
            qint64 have = probe, total = 0;
            bool ok = true;
            for (;;) {
                crc = checksum(crc, in.data(), static_cast<std::size_t>(have));
                total += have;
                // have is 0 when the file ends before the size it had. The stream is then closed
                // as well, and the comparison of total with the size after the loop turns that
                // into an error.
                const bool last = total >= e->Size || have == 0;
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(have);
                int rc;
                // Runs until the whole block is taken and, on the last block, until deflate
                // reports the end of its stream. Every pass has at least 64 KB of free output;
                // growing by half keeps the number of reallocations low for large files.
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
            // The stream is released before any of the errors below is thrown, so a file that
            // fails does not leave zlib's tables behind.
            deflateEnd(&z);
            if (!ok || have < 0 || total != e->Size)
                throw zipError(QStringLiteral("Could not read %1: %2").arg(native(path), f.errorString()), archiveName);
            out.resize(used);
            e->Crc = static_cast<std::uint32_t>(crc);
            // The cipher header is left out on this side because storing an encrypted entry would
            // need the same 12 bytes.
            if (static_cast<qint64>(used - head) < e->Size) {
                e->Method = Z_DEFLATED;
                if (encrypt) {
                    // Cipher header: ten random bytes and the CRC's two high bytes.
                    for (int q = 0; q < 10; ++q)
                        out[q] = static_cast<unsigned char>(QRandomGenerator::system()->bounded(256));
                    // This entry has no data descriptor, so the last header byte checks against
                    // the checksum. TEntryStream makes the same choice from the descriptor flag.
                    out[10] = static_cast<unsigned char>(e->Crc >> 16);
                    out[11] = static_cast<unsigned char>(e->Crc >> 24);
                    TZipCrypt crypt(password);
                    crypt.encrypt(out.data(), out.size());
                }
                e->CompSize = static_cast<qint64>(out.size());
            } else {
                // Swapping with an empty vector gives the memory back, which clear would not do.
                // Method is still 0, so the entry goes on as a stored one.
                std::vector<unsigned char>().swap(out); // did not shrink after all
            }
        }
        if (e->Method == 0) {
            e->Descriptor = true;
            // The cipher keeps the length of the data, so the size on disk is known before a byte
            // is encrypted. That is what allows the layout to be fixed now.
            e->CompSize = e->Size + (encrypt ? 12 : 0);
        }
        FEntries.push_back(std::move(e));
    }

    // Layout: local headers and data, central directory, end records.
    qint64 at = 0;
    // An unencrypted stored entry of 100 bytes with a 5-byte name takes 30 + 5 + 100 + 16 = 151
    // bytes, so the next one starts at 151.
    for (auto &e : FEntries) {
        e->LocalOffset = at;
        at += e->LocalHeaderSize() + e->CompSize + e->DescriptorSize();
    }
    qint64 central = 0;
    // A directory record is 46 bytes and the name, plus a Zip64 field of 4 bytes and whichever of
    // the sizes and the offset need it. This sum must match what writeHeaders builds, which
    // compares the two before it writes the directory.
    for (auto &e : FEntries)
        central += 46 + e->Name.size() + (e->Zip64Sizes() ? 16 : 0)
                   + (static_cast<std::uint64_t>(e->LocalOffset) >= k32 ? 8 : 0)
                   + ((e->Zip64Sizes() || static_cast<std::uint64_t>(e->LocalOffset) >= k32) ? 4 : 0);
    const bool zip64End = FEntries.size() >= 0xFFFF || static_cast<std::uint64_t>(at) >= k32
                          || static_cast<std::uint64_t>(central) >= k32;
    // The Zip64 end record takes 56 bytes, its locator 20 and the plain end record 22. An archive
    // without files is just the 22.
    FSize = at + central + (zip64End ? 56 + 20 : 0) + 22;
}

void TekZipPlan::WriteAt(int fd, qint64 base)
{
    WriteAll(fd, {{this, base}});
}

namespace {

// One stored entry being written: read block by block from its file,
// checksummed, encrypted (by the caller, several entries at once) and written.
class TStoreStream
{
public:
    TStoreStream(int fd, qint64 at, TekZipPlan::Entry &e, const QString &archiveName, TBlockBuffer &buffer)
        : FFd(fd), FAt(at), FEntry(e), FArchiveName(archiveName), FFile(e.Path), FBuffer(buffer)
    {
        // Blocks go straight into FBuffer, so a second buffer inside QFile would just add a copy.
        if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw zipError(QStringLiteral("Could not read %1: %2").arg(native(e.Path), FFile.errorString()),
                           archiveName);
        const QByteArray &password = e.Password;
        if (!password.isEmpty()) {
            // With a data descriptor the cipher header checks against the time.
            unsigned char head[12];
            for (int q = 0; q < 10; ++q)
                head[q] = static_cast<unsigned char>(QRandomGenerator::system()->bounded(256));
            // The checksum is not known yet when this header is written, so the entry's time takes
            // its place. A time of 28079, or 0x6DAF, gives the bytes AF and 6D, and the reader
            // compares the last one.
            head[10] = static_cast<unsigned char>(e.Time);
            head[11] = static_cast<unsigned char>(e.Time >> 8);
            FCrypt = std::make_unique<TZipCrypt>(password);
            FCrypt->encrypt(head, 12);
            writeAt(fd, head, 12, FAt, archiveName);
            FAt += 12;
        }
        // Counts bytes of the file still to be written; the 12 header bytes are not part of it.
        FLeft = e.Size;
        FBuffer.resize(kStreamBlock);
        FCrc = crc32(0L, Z_NULL, 0);
    }
    bool AtEnd() const { return FLeft == 0; }
    TZipCrypt *Crypt() const { return FCrypt.get(); }
    unsigned char *Block() const { return FBuffer.data(); }
    // Reads and checksums the next block of the file; gives its length.
    std::size_t Read()
    {
        // Takes no more than the planned size, so bytes appended to the file since then are left
        // out. The entry must not be at its end, because a read of 0 bytes counts as a file that
        // became shorter.
        const qint64 n = FFile.read(reinterpret_cast<char *>(FBuffer.data()),
                                    std::min<qint64>(FLeft, static_cast<qint64>(FBuffer.size())));
        if (n <= 0)
            throw zipError(QStringLiteral("Could not read %1: %2 (the file changed while it was archived)")
                               .arg(native(FEntry.Path), FFile.errorString()),
                           FArchiveName);
        // The checksum covers the plain bytes, so it has to be taken before the caller encrypts
        // the same buffer in place. The order for each block is Read, encrypt, Write.
        FCrc = checksum(FCrc, FBuffer.data(), static_cast<std::size_t>(n));
        return static_cast<std::size_t>(n);
    }
    // Writes the block (encrypted now); after the last one the data descriptor.
    void Write(std::size_t n)
    {
        writeAt(FFd, FBuffer.data(), n, FAt, FArchiveName);
        FAt += static_cast<qint64>(n);
        // FLeft goes down here and not in Read, so AtEnd becomes true once the last block is in
        // the archive.
        FLeft -= static_cast<qint64>(n);
        if (FLeft > 0)
            return;
        const std::uint32_t crc = static_cast<std::uint32_t>(FCrc);
        // Set on a worker thread and read by writeHeaders, which runs after the workers have been
        // joined.
        FEntry.Crc = crc; // for the headers and the central directory
        TOut d;
        d.u32(kDescriptorSig);
        d.u32(crc);
        if (FEntry.Zip64Sizes()) {
            d.u64(static_cast<std::uint64_t>(FEntry.CompSize));
            d.u64(static_cast<std::uint64_t>(FEntry.Size));
        } else {
            d.u32(static_cast<std::uint32_t>(FEntry.CompSize));
            d.u32(static_cast<std::uint32_t>(FEntry.Size));
        }
        // FAt now stands just behind the data. The length written here must be the entry's
        // DescriptorSize, because the next local header begins right after it.
        writeAt(FFd, d.B.data(), d.B.size(), FAt, FArchiveName);
    }

private:
    int FFd;
    qint64 FAt;
    // Refers to the plan's own entry so that the checksum reaches it; the plan must outlive the
    // stream.
    TekZipPlan::Entry &FEntry;
    QString FArchiveName;
    QFile FFile;
    std::unique_ptr<TZipCrypt> FCrypt;
    qint64 FLeft = 0;
    // Borrowed from the worker, which hands it to the next entry after this one. Two active
    // streams must not share it.
    TBlockBuffer &FBuffer;
    uLong FCrc = 0;
};

} // namespace

// Writes several archives into one file, each from its own base, so that their stored entries can
// be balanced across threads together. The bases must leave room for each archive's full size, as
// nothing here checks for overlap.
void TekZipPlan::WriteAll(int fd, const std::vector<std::pair<TekZipPlan *, qint64>> &plans)
{
    // The stored entries of every archive: read once, checksummed, encrypted and
    // written, shared out among threads by size. Encryption runs ahead of the
    // plain bytes it takes (nothing waits on the cipher), so one entry at a time
    // keeps a thread busy.
    constexpr std::size_t kEntriesAtOnce = 1;
    struct TJob
    {
        TekZipPlan *Plan;
        Entry *E;
        qint64 DataAt;
    };
    std::vector<TJob> jobs;
    std::vector<std::uint64_t> sizes;
    bool encrypted = false;
    for (const auto &[plan, base] : plans)
        for (const auto &e : plan->FEntries)
            if (e->Method != Z_DEFLATED) {
                // The data goes behind the space of the local header, which stays unwritten until
                // writeHeaders fills it.
                jobs.push_back({plan, e.get(), base + e->LocalOffset + e->LocalHeaderSize()});
                sizes.push_back(static_cast<std::uint64_t>(e->Size));
                encrypted = encrypted || !e->Password.isEmpty();
            }
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::exception_ptr firstError;
    // Called in a handler, after the handler's log line.
    auto fail = [&] {
        failed = true;
        std::lock_guard<std::mutex> hold(errorLock);
        if (!firstError)
            firstError = std::current_exception();
    };
    // The file takes one write at a time: without the cipher two threads keep
    // it busy (one writes while the other reads and checksums), a third
    // would only wait for it.
    std::size_t threads = streamThreads(sizes, kEntriesAtOnce);
    if (!encrypted)
        threads = std::min<std::size_t>(threads, 2);
    const std::vector<std::vector<std::size_t>> assigned = shareOut(sizes, threads);
    // shareOut returns at least one share even for no jobs, so the thread count is set to 0 here
    // when nothing has to be streamed.
    runThreads(jobs.empty() ? 0 : assigned.size(), [&](std::size_t t) {
        try {
            // A buffer per entry worked on, kept for the next entry.
            std::vector<TBlockBuffer> buffers(kEntriesAtOnce);
            std::vector<TBlockBuffer *> freeBuffers;
            for (TBlockBuffer &b : buffers)
                freeBuffers.push_back(&b);
            struct TActive
            {
                std::unique_ptr<TStoreStream> Stream;
                TBlockBuffer *Buffer;
            };
            std::vector<TActive> active;
            std::vector<std::size_t> lengths;
            std::vector<TZipCrypt *> crypts;
            std::vector<unsigned char *> blocks;
            std::vector<std::size_t> cryptSizes;
            std::size_t next = 0;
            const std::vector<std::size_t> &mine = assigned[t];
            while (!failed && (next < mine.size() || !active.empty())) {
                while (active.size() < kEntriesAtOnce && next < mine.size()) {
                    const TJob &job = jobs[mine[next++]];
                    // There is a free buffer whenever this loop runs: there are as many buffers as
                    // entries allowed at once, and each active entry holds one.
                    TBlockBuffer *buffer = freeBuffers.back();
                    freeBuffers.pop_back();
                    active.push_back(
                        {std::make_unique<TStoreStream>(fd, job.DataAt, *job.E, job.Plan->FArchiveName, *buffer),
                         buffer});
                    // An empty file has no block to read, and Read would throw on it. Writing 0
                    // bytes still puts out its descriptor and sets its checksum.
                    if (active.back().Stream->AtEnd()) {
                        active.back().Stream->Write(0);
                        freeBuffers.push_back(buffer);
                        active.pop_back();
                    }
                }
                lengths.clear();
                crypts.clear();
                blocks.clear();
                cryptSizes.clear();
                // Reads a block of each active entry first and collects those with a cipher, so
                // that cryptBlocks gets them together. Entries without a password are left out of
                // the lists but still have their length noted for Write.
                for (TActive &a : active) {
                    lengths.push_back(a.Stream->Read());
                    if (a.Stream->Crypt()) {
                        crypts.push_back(a.Stream->Crypt());
                        blocks.push_back(a.Stream->Block());
                        cryptSizes.push_back(lengths.back());
                    }
                }
                cryptBlocks<false>(crypts.data(), blocks.data(), cryptSizes.data(), static_cast<int>(crypts.size()));
                for (std::size_t q = 0; q < active.size(); ++q)
                    active[q].Stream->Write(lengths[q]);
                // The finished stream's buffer goes back to the free list before the stream is
                // dropped.
                std::erase_if(active, [&](const TActive &a) {
                    if (!a.Stream->AtEnd())
                        return false;
                    freeBuffers.push_back(a.Buffer);
                    return true;
                });
            }
        } catch (...) {
            LogCaught(QStringLiteral("kvZipStream"), QStringLiteral("WriteAll"));
            fail();
        }
    });
    // All threads are joined here, so no lock is needed. Leaving now means that neither headers
    // nor directories are written for an archive whose data is incomplete.
    if (firstError)
        std::rethrow_exception(firstError);

    // Then per archive its deflated entries, local headers and directory.
    const std::vector<QString> errors =
        RunArchiveJobs(plans.size(), [&](std::size_t i) { plans[i].first->writeHeaders(fd, plans[i].second); });
    for (const QString &e : errors)
        if (!e.isEmpty())
            throw EKvZipError(e);
}

void TekZipPlan::writeHeaders(int fd, qint64 base)
{
    for (const auto &e : FEntries) {
        const qint64 dataAt = base + e->LocalOffset + e->LocalHeaderSize();
        const std::uint32_t crc = e->Crc;
        // Data holds the cipher header as well when there is one, so it is written in one piece.
        // Stored entries have their bytes in the archive already.
        if (e->Method == Z_DEFLATED)
            writeAt(fd, e->Data.data(), e->Data.size(), dataAt, FArchiveName);
        TOut h;
        h.u32(kLocalSig);
        h.u16(e->Zip64Sizes() ? 45 : 20);
        h.u16(e->Flags());
        h.u16(static_cast<std::uint32_t>(e->Method));
        h.u16(e->Time);
        h.u16(e->Date);
        // The header comes after the data, so the real checksum and sizes stand here even for
        // entries that also have a descriptor.
        h.u32(crc);
        h.u32(e->Zip64Sizes() ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->CompSize));
        h.u32(e->Zip64Sizes() ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->Size));
        h.u16(static_cast<std::uint32_t>(e->Name.size()));
        h.u16(e->Zip64Sizes() ? 20 : 0);
        h.bytes(e->Name);
        if (e->Zip64Sizes()) {
            // The Zip64 field has id 1 and 16 bytes of content, the full size before the
            // compressed one. With the 4 bytes of id and length that makes the 20 given above.
            h.u16(1);
            h.u16(16);
            h.u64(static_cast<std::uint64_t>(e->Size));
            h.u64(static_cast<std::uint64_t>(e->CompSize));
        }
        writeAt(fd, h.B.data(), h.B.size(), base + e->LocalOffset, FArchiveName);
    }

    TOut c;
    qint64 centralAt = 0;
    // Finds the end of the last entry from the planned values, the same sum as in the constructor.
    // It stays 0 for an archive without files.
    for (const auto &e : FEntries)
        centralAt = std::max(centralAt, e->LocalOffset + e->LocalHeaderSize() + e->CompSize + e->DescriptorSize());
    for (const auto &e : FEntries) {
        const bool bigOffset = static_cast<std::uint64_t>(e->LocalOffset) >= k32;
        // Unlike the local header, the directory may also need 8 bytes for the offset. A small
        // entry that starts beyond 4 GB has extra = 8, a field of 12 bytes in all.
        const int extra = (e->Zip64Sizes() ? 16 : 0) + (bigOffset ? 8 : 0);
        c.u32(kCentralSig);
        c.u16((3u << 8) | 45u); // made by: Unix, 4.5
        c.u16(e->Zip64Sizes() || bigOffset ? 45 : 20);
        c.u16(e->Flags());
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
        // The Unix mode goes in the upper 16 bits, matching the Unix system given in the made-by
        // field.
        c.u32(0100644u << 16); // a regular file, rw-r--r--
        c.u32(bigOffset ? static_cast<std::uint32_t>(k32) : static_cast<std::uint32_t>(e->LocalOffset));
        c.bytes(e->Name);
        if (extra) {
            c.u16(1);
            c.u16(static_cast<std::uint32_t>(extra));
            // The order is size, compressed size, offset, with values left out whose 32-bit field
            // holds the real number. readDirectory takes them back by the same rule.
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
    // The same condition as in the constructor; if the two differed, the size check at the end
    // would fail.
    const bool zip64End = count >= 0xFFFF || static_cast<std::uint64_t>(centralAt) >= k32 || centralSize >= k32;
    if (zip64End) {
        const std::uint64_t end64At = static_cast<std::uint64_t>(centralAt) + centralSize;
        c.u32(kEnd64Sig);
        // The record gives its length without the first 12 bytes, which are the signature and this
        // field: 56 - 12 = 44.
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
    // Values too large for the plain record are written as all ones, which sends a reader to the
    // Zip64 record. A count of 70000 becomes 65535.
    c.u16(static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    c.u16(static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    c.u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(centralSize, k32)));
    c.u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(centralAt), k32)));
    c.u16(0);
    // Compares the finished layout with the size promised to the caller before the directory is
    // written, so a mismatch cannot spill into whatever follows in the file.
    if (static_cast<qint64>(centralAt + c.B.size()) != FSize)
        throw zipError(QStringLiteral("Could not write the archive (layout error)"), FArchiveName);
    writeAt(fd, c.B.data(), c.B.size(), base + centralAt, FArchiveName);
}

// --- reading ---------------------------------------------------------------------

namespace {

// One record of the central directory. LocalAt counts from the start of the archive. Time is kept
// for the password check; extracted files do not get it.
struct TZipItem
{
    QString Name;
    std::uint32_t Flags = 0, Method = 0, Crc = 0, Time = 0;
    std::uint64_t CompSize = 0, Size = 0, LocalAt = 0;
};

// The entries of the archive in bytes [AOffset, AOffset + ASize) of the file,
// read from its central directory; every name checked.
std::vector<TZipItem> readDirectory(int fd, qint64 AOffset, qint64 ASize, const QString &AArchiveName)
{
    // Returns the exception and leaves the throw to the caller, so that each place that gives up
    // is visible as a throw.
    auto damaged = [&](const QString &why) {
        return zipError(QStringLiteral("Could not read the archive: %1").arg(why), AArchiveName);
    };
    // End of central directory: within the last 64 KB.
    const qint64 tailSize = std::min<qint64>(ASize, 65535 + 22);
    if (tailSize < 22)
        throw damaged(QStringLiteral("it ends early"));
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    if (readAt(fd, tail.data(), tail.size(), AOffset + ASize - tailSize) != tail.size())
        throw damaged(QStringLiteral("it ends early"));
    qint64 endAt = -1;
    // The search goes backwards and takes the last signature. It starts 22 bytes before the end,
    // so the fields read below lie inside the buffer.
    for (qint64 p = tailSize - 22; p >= 0; --p)
        if (get32(&tail[static_cast<std::size_t>(p)]) == kEndSig) {
            endAt = p;
            break;
        }
    if (endAt < 0)
        throw damaged(QStringLiteral("no central directory"));
    const unsigned char *end = &tail[static_cast<std::size_t>(endAt)];
    std::uint64_t count = get16(end + 10), centralSize = get32(end + 12), centralAt = get32(end + 16);
    // One value of all ones is enough to mean Zip64. The 20-byte locator stands directly before
    // the end record and gives, 8 bytes in, the position of the Zip64 end record from the start of
    // the archive.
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

    std::vector<TZipItem> items;
    std::size_t p = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (p + 46 > central.size() || get32(&central[p]) != kCentralSig)
            throw damaged(QStringLiteral("a bad central directory"));
        const unsigned char *h = &central[p];
        TZipItem it;
        it.Flags = get16(h + 8);
        it.Method = get16(h + 10);
        it.Time = get16(h + 12);
        it.Crc = get32(h + 16);
        it.CompSize = get32(h + 20);
        it.Size = get32(h + 24);
        const std::size_t nameLen = get16(h + 28), extraLen = get16(h + 30), commentLen = get16(h + 32);
        it.LocalAt = get32(h + 42);
        // The fixed part was checked above; this makes sure that name, extra field and comment lie
        // in the buffer before they are read.
        if (p + 46 + nameLen + extraLen + commentLen > central.size())
            throw damaged(QStringLiteral("a bad central directory"));
        const char *name = reinterpret_cast<const char *>(h + 46);
        // UTF-8 when flagged; otherwise UTF-8 where the bytes are valid UTF-8 (as
        // archivers on this system write them), else one character per byte.
        it.Name = QString::fromUtf8(name, static_cast<qsizetype>(nameLen));
        // fromUtf8 puts a replacement character where bytes are not valid UTF-8, so finding one in
        // an unflagged name means that the other reading is wanted.
        if (!(it.Flags & 0x800) && it.Name.contains(QChar::ReplacementCharacter))
            it.Name = QString::fromLatin1(name, static_cast<qsizetype>(nameLen));
        // Zip64 fields, in order, for the values that are all ones.
        for (std::size_t x = 0; x + 4 <= extraLen;) {
            const unsigned char *f = h + 46 + nameLen + x;
            const std::size_t id = get16(f), len = get16(f + 2);
            // A field that claims more than is left ends the search; the values found so far
            // stand.
            if (x + 4 + len > extraLen)
                break;
            if (id == 1) {
                // Skips id and length. Values are present just for fields of all ones: with 8
                // bytes of content and only CompSize at that mark, the first test fails and
                // CompSize is read at offset 4, not 12. A field too short leaves the value as it
                // was.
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
    for (const TZipItem &it : items)
        if (!IsSafeContainerEntryName(it.Name))
            throw zipError(
                QStringLiteral("The archive holds an entry with an invalid name (\"%1\"): nothing was extracted")
                    .arg(it.Name),
                AArchiveName);
    return items;
}

// One entry being extracted: read block by block from the archive, decrypted
// (by the caller, several entries at once), checksummed, inflated where
// deflated, and written to its file.
class TEntryStream
{
public:
    TEntryStream(int fd, qint64 base, qint64 regionSize, const TZipItem &it, const QString &folder,
                 const QByteArray &password, const QString &archiveName, TBlockBuffer &in, TBlockBuffer &out)
        : FFd(fd), FBase(base), FItem(it), FArchiveName(archiveName), FIn(in), FOutBuf(out)
    {
        unsigned char local[30];
        if (it.LocalAt + 30 > static_cast<std::uint64_t>(regionSize)
            || readAt(fd, local, 30, base + static_cast<qint64>(it.LocalAt)) != 30 || get32(local) != kLocalSig)
            throw bad();
        // Name and extra lengths come from the local header because they can differ from the
        // directory's: this writer's Zip64 field takes 20 bytes here and up to 28 there. Sizes and
        // checksum are taken from the directory, as a local header may leave them to a descriptor.
        FAt = it.LocalAt + 30 + get16(local + 26) + get16(local + 28);
        if (FAt + it.CompSize > static_cast<std::uint64_t>(regionSize) || (it.Method != 0 && it.Method != Z_DEFLATED))
            throw bad();
        FLeft = it.CompSize;
        if (it.Flags & 1) {
            unsigned char head[12];
            if (FLeft < 12 || readAt(fd, head, 12, base + static_cast<qint64>(FAt)) != 12)
                throw bad();
            FCrypt = std::make_unique<TZipCrypt>(password);
            // Decrypting the header also moves the keys to where the data begins, so it is needed
            // even apart from the check.
            FCrypt->decrypt(head, 12);
            const unsigned check = (it.Flags & 8) ? (it.Time >> 8) & 0xFF : (it.Crc >> 24) & 0xFF;
            // One byte is compared, so about one wrong password in 256 gets past. The damage then
            // shows while inflating or in Finish, which is why that message mentions the password
            // too.
            if (head[11] != check)
                throw zipError(
                    QStringLiteral("Could not open the entry \"%1\" (wrong password or damaged archive)").arg(it.Name),
                    archiveName);
            FAt += 12;
            FLeft -= 12;
        }
        FTarget = QDir(folder).filePath(it.Name);
        FOut.setFileName(FTarget);
        // Replaces an existing file. It is opened after the header and password checks, so an
        // entry refused by them leaves that file as it was.
        if (!FOut.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw zipError(QStringLiteral("Could not write %1: %2").arg(native(FTarget), FOut.errorString()),
                           archiveName);
        FInflating = it.Method == Z_DEFLATED;
        if (FInflating) {
            if (inflateInit2(&FZ, -15) != Z_OK)
                throw bad();
            // Tells the destructor that there is a stream to end; stored entries do not open one.
            FZOpen = true;
            FOutBuf.resize(kStreamBlock);
        }
        FIn.resize(kStreamBlock);
        FCrc = crc32(0L, Z_NULL, 0);
    }
    ~TEntryStream()
    {
        if (FZOpen)
            inflateEnd(&FZ);
    }
    // zlib's state points back to its z_stream, so the object must stay where it was made. The
    // worker holds it through a unique_ptr, which lets its list move entries around.
    TEntryStream(const TEntryStream &) = delete;
    TEntryStream &operator=(const TEntryStream &) = delete;

    bool AtEnd() const { return FLeft == 0; }
    TZipCrypt *Crypt() const { return FCrypt.get(); }
    unsigned char *Block() { return FIn.data(); }
    // Reads the next block (still encrypted); gives its length.
    std::size_t Read()
    {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(FLeft, FIn.size()));
        if (readAt(FFd, FIn.data(), n, FBase + static_cast<qint64>(FAt)) != n)
            throw bad();
        FAt += n;
        // FLeft goes down on reading, unlike in TStoreStream. AtEnd is therefore true while the
        // last block still waits for Consume, and Finish must come after that.
        FLeft -= n;
        return n;
    }
    // Takes the block (decrypted now) into the file.
    void Consume(std::size_t n)
    {
        if (!FInflating) {
            // For a stored entry the decrypted block is the file's content, so it is checksummed
            // and written from the input buffer.
            FCrc = checksum(FCrc, FIn.data(), n);
            FProduced += n;
            put(FIn.data(), n);
            return;
        }
        FZ.next_in = FIn.data();
        FZ.avail_in = static_cast<uInt>(n);
        do {
            FZ.next_out = FOutBuf.data();
            FZ.avail_out = static_cast<uInt>(FOutBuf.size());
            FRc = inflate(&FZ, Z_NO_FLUSH);
            if (FRc != Z_OK && FRc != Z_STREAM_END)
                throw bad();
            // What inflate produced in this pass: with 24288 bytes of 524288 still free, it is
            // 500000. The checksum covers these inflated bytes, not the compressed ones.
            const std::size_t got = FOutBuf.size() - FZ.avail_out;
            FCrc = checksum(FCrc, FOutBuf.data(), got);
            FProduced += got;
            put(FOutBuf.data(), got);
        } while (FRc == Z_OK && (FZ.avail_in > 0 || FZ.avail_out == 0));
    }
    // After the last block: sizes and checksum as the directory gives them.
    void Finish()
    {
        // A deflated entry must have reached the end of its stream, which catches data cut short.
        // An empty stored entry passes without a block: it produced 0 bytes and its checksum is
        // still 0.
        if ((FInflating && FRc != Z_STREAM_END) || FProduced != FItem.Size
            || static_cast<std::uint32_t>(FCrc) != FItem.Crc)
            throw bad();
    }

private:
    EKvZipError bad() const
    {
        return zipError(QStringLiteral("The entry \"%1\" is damaged (wrong password or bad checksum)").arg(FItem.Name),
                        FArchiveName);
    }
    void put(const unsigned char *data, std::size_t n)
    {
        // A short write, as on a full disk, counts as a failure too.
        if (FOut.write(reinterpret_cast<const char *>(data), static_cast<qint64>(n)) != static_cast<qint64>(n))
            throw zipError(QStringLiteral("Could not write %1: %2").arg(native(FTarget), FOut.errorString()),
                           FArchiveName);
    }

    int FFd;
    qint64 FBase;
    TZipItem FItem;
    QString FArchiveName;
    QString FTarget;
    QFile FOut;
    std::unique_ptr<TZipCrypt> FCrypt;
    std::uint64_t FAt = 0, FLeft = 0, FProduced = 0;
    // Both belong to the worker's slot and are reused, so they must outlive this object. The
    // second one is sized just for deflated entries.
    TBlockBuffer &FIn, &FOutBuf;
    z_stream FZ{};
    bool FZOpen = false, FInflating = false;
    int FRc = Z_OK;
    uLong FCrc = 0;
};

} // namespace

std::vector<QString> UnzipRegions(const QString &AFileName, const std::vector<TekZipRegion> &ARegions,
                                  const QString &AFolder, const QByteArray &APassword)
{
    // One text per region in the same order; an empty text means that the region was extracted.
    // Failures are reported this way so that one bad archive does not stop the others.
    std::vector<QString> errors(ARegions.size());
    if (ARegions.empty())
        return errors;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        for (std::size_t r = 0; r < ARegions.size(); ++r)
            errors[r] = QString::fromStdString(
                zipError(QStringLiteral("Could not open the archive: %1").arg(file.errorString()),
                         ARegions[r].ArchiveName)
                    .what());
        return errors;
    }
    // The threads read through this descriptor by position. The file object stays open until they
    // have been joined.
    const int fd = file.handle();

    // Every directory first: an archive with a bad name or directory is refused
    // before any of its files is written.
    struct TJob
    {
        std::size_t Region;
        // Points into items, which has its full length from the start and whose inner lists are
        // not touched once jobs refer to them.
        const TZipItem *Item;
    };
    std::vector<std::vector<TZipItem>> items(ARegions.size());
    std::vector<TJob> jobs;
    for (std::size_t r = 0; r < ARegions.size(); ++r) {
        try {
            items[r] = readDirectory(fd, ARegions[r].Offset, ARegions[r].Size, ARegions[r].ArchiveName);
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("kvZipStream"), QStringLiteral("UnzipRegions"));
            errors[r] = QString::fromStdString(e.what());
            continue;
        }
        for (const TZipItem &it : items[r])
            jobs.push_back({r, &it});
    }
    // With no entries to extract the folder is not created.
    if (!jobs.empty() && !QDir().mkpath(AFolder)) {
        for (std::size_t r = 0; r < ARegions.size(); ++r)
            if (errors[r].isEmpty())
                errors[r] = QString::fromStdString(
                    zipError(QStringLiteral("Could not create the folder %1").arg(native(AFolder)),
                             ARegions[r].ArchiveName)
                        .what());
        return errors;
    }

    // The entries shared out by size over as many threads as there are large
    // entries (up to the cores): a thread that gets several works on up to four
    // of them side by side. Filling the cores first keeps the longest thread
    // short; interleaving only gains where entries outnumber the cores.
    std::vector<std::uint64_t> sizes;
    // The compressed size is what has to be read and decrypted, so it is the measure for sharing
    // out.
    for (const TJob &job : jobs)
        sizes.push_back(job.Item->CompSize);
    const std::vector<std::vector<std::size_t>> assigned = shareOut(sizes, streamThreads(sizes, 1));
    std::mutex errorLock;
    // One flag per region, so that a failure stops the entries of its own archive and no others.
    // Atomics cannot be moved, hence the fixed length.
    std::vector<std::atomic<bool>> failed(ARegions.size());
    auto fail = [&](std::size_t r, const std::exception &e) {
        LogCaught(QStringLiteral("kvZipStream"), QStringLiteral("UnzipRegions"));
        failed[r] = true;
        std::lock_guard<std::mutex> hold(errorLock);
        if (errors[r].isEmpty())
            errors[r] = QString::fromStdString(e.what());
    };
    auto worker = [&](std::size_t t) {
        struct TActive
        {
            std::size_t Region;
            std::unique_ptr<TEntryStream> Stream;
            std::size_t Slot;
            // Length of the block read in this round; 0 says that there is nothing to consume.
            std::size_t Size = 0;
        };
        // Buffers per entry worked on, kept for the next entry.
        struct TSlot
        {
            TBlockBuffer In, Out;
        };
        std::vector<TSlot> slotBuffers(kStreamsPerThread);
        std::vector<std::size_t> freeSlots;
        // Counts down so that slot 0 ends up at the back and is taken first. Buffers map memory on
        // first use, so slots that are not needed cost none.
        for (std::size_t q = slotBuffers.size(); q-- > 0;)
            freeSlots.push_back(q);
        std::vector<TActive> active;
        std::size_t next = 0;
        const std::vector<std::size_t> &mine = assigned[t];
        std::vector<TZipCrypt *> crypts;
        std::vector<unsigned char *> blocks;
        std::vector<std::size_t> sizes;
        while (next < mine.size() || !active.empty()) {
            while (active.size() < static_cast<std::size_t>(kStreamsPerThread) && next < mine.size()) {
                const TJob &job = jobs[mine[next++]];
                // Another entry of the same archive has failed, so this one is not started.
                if (failed[job.Region])
                    continue;
                const TekZipRegion &region = ARegions[job.Region];
                const std::size_t slot = freeSlots.back();
                try {
                    active.push_back({job.Region,
                                      std::make_unique<TEntryStream>(fd, region.Offset, region.Size, *job.Item, AFolder,
                                                                     APassword, region.ArchiveName,
                                                                     slotBuffers[slot].In, slotBuffers[slot].Out),
                                      slot});
                    // Taken off the list after the stream was made, so a constructor that throws
                    // leaves the slot free for the next entry.
                    freeSlots.pop_back();
                } catch (const std::exception &e) {
                    fail(job.Region, e);
                }
            }
            // One block of every active entry: read, decrypted together, written.
            crypts.clear();
            blocks.clear();
            sizes.clear();
            for (TActive &a : active) {
                a.Size = 0;
                // An empty entry is at its end from the start. It skips the read and goes straight
                // to Finish in the second loop.
                if (failed[a.Region] || a.Stream->AtEnd())
                    continue;
                try {
                    a.Size = a.Stream->Read();
                } catch (const std::exception &e) {
                    fail(a.Region, e);
                    // Leaves the entry out of the lists, so its incomplete block is not decrypted.
                    continue;
                }
                if (a.Stream->Crypt() && a.Size > 0) {
                    crypts.push_back(a.Stream->Crypt());
                    blocks.push_back(a.Stream->Block());
                    sizes.push_back(a.Size);
                }
            }
            cryptBlocks<true>(crypts.data(), blocks.data(), sizes.data(), static_cast<int>(crypts.size()));
            for (TActive &a : active) {
                // The flag may have been set since the read, by this thread or another one. The
                // entry is then dropped below without being finished.
                if (failed[a.Region])
                    continue;
                try {
                    if (a.Size > 0)
                        a.Stream->Consume(a.Size);
                    // True right after the last block was consumed. The entry is removed below in
                    // the same round, so Finish runs once.
                    if (a.Stream->AtEnd())
                        a.Stream->Finish();
                } catch (const std::exception &e) {
                    fail(a.Region, e);
                }
            }
            std::erase_if(active, [&](const TActive &a) {
                if (!failed[a.Region] && !a.Stream->AtEnd())
                    return false;
                freeSlots.push_back(a.Slot);
                return true;
            });
        }
    };
    // Sharing out no jobs gives one empty share, and the worker then returns at once.
    runThreads(assigned.size(), worker);
    return errors;
}

// Extracts a single archive and turns its error text into an exception, for callers that do not
// want a list. One region goes in, so the list has a first element.
void UnzipRegion(const QString &AFileName, qint64 AOffset, qint64 ASize, const QString &AFolder,
                 const QByteArray &APassword, const QString &AArchiveName)
{
    const std::vector<QString> errors = UnzipRegions(AFileName, {{AOffset, ASize, AArchiveName}}, AFolder, APassword);
    if (!errors.front().isEmpty())
        throw EKvZipError(errors.front());
}
