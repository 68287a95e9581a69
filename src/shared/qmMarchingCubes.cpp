#include "qmMarchingCubes.h"

#include "qmGrid.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include <emmintrin.h>

namespace {

// Triangle table: per case the edge numbers of its triangles as hex digits, three per
// triangle, in the standard order (820 triangles in all).
const char *const kTriangles[256] = {
    "",
    "083",
    "019",
    "183981",
    "12a",
    "08312a",
    "92a029",
    "2832a8a98",
    "3b2",
    "0b28b0",
    "19023b",
    "1b219b98b",
    "3a1ba3",
    "0a108a8ba",
    "3903b9ba9",
    "98aa8b",
    "478",
    "430734",
    "019847",
    "419471731",
    "12a847",
    "34730412a",
    "92a902847",
    "2a9297273794",
    "8473b2",
    "b47b24204",
    "90184723b",
    "47b94b9b2921",
    "3a13ba784",
    "1ba14b1047b4",
    "47890b9bab03",
    "47b4b99ba",
    "954",
    "954083",
    "054150",
    "854835315",
    "12a954",
    "30812a495",
    "52a542402",
    "2a5325354348",
    "95423b",
    "0b208b495",
    "05401523b",
    "21525828b485",
    "a3ba13954",
    "4950818a18ba",
    "54050b5bab03",
    "54858aa8b",
    "978579",
    "930953573",
    "078017157",
    "153357",
    "978957a12",
    "a12950530573",
    "802825857a52",
    "2a5253357",
    "7957893b2",
    "95797292027b",
    "23b018178157",
    "b21b17715",
    "958857a13a3b",
    "5705097b010aba0",
    "ba0b03a50807570",
    "ba57b5",
    "a65",
    "0835a6",
    "9015a6",
    "1831985a6",
    "165261",
    "165126308",
    "965906026",
    "598582526328",
    "23ba65",
    "b08b20a65",
    "01923b5a6",
    "5a61929b298b",
    "63b653513",
    "08b0b50515b6",
    "3b6036065059",
    "65969bb98",
    "5a6478",
    "43047365a",
    "1905a6847",
    "a65197173794",
    "612651478",
    "125526304347",
    "847905065026",
    "739794329596269",
    "3b2784a65",
    "5a647242027b",
    "01947823b5a6",
    "9219b294b7b45a6",
    "8473b53515b6",
    "51b5b610b7b404b",
    "059065036b63847",
    "65969b4797b9",
    "a4964a",
    "4a649a083",
    "a01a60640",
    "83181686461a",
    "149124264",
    "308129249264",
    "024426",
    "832824426",
    "a49a64b23",
    "08228b49a4a6",
    "3b201606461a",
    "64161a48121b8b1",
    "964936913b63",
    "8b1810b61914641",
    "3b6360064",
    "648b68",
    "7a678a89a",
    "0730a709a67a",
    "a671a7178180",
    "a67a71173",
    "126168189867",
    "269291679093739",
    "780706602",
    "732672",
    "23ba68a89867",
    "20727b09767a9a7",
    "1801781a767a23b",
    "b21b17a61671",
    "896867916b63136",
    "091b67",
    "7807063b0b60",
    "7b6",
    "76b",
    "308b76",
    "019b76",
    "819831b76",
    "a126b7",
    "12a3086b7",
    "2902a96b7",
    "6b72a3a83a98",
    "723627",
    "708760620",
    "276237019",
    "162186198876",
    "a76a17137",
    "a7617a187108",
    "03707a0a96a7",
    "76a7a88a9",
    "684b86",
    "36b306046",
    "86b846901",
    "946963931b36",
    "6846b82a1",
    "12a30b06b046",
    "4b846b0292a9",
    "a93a32943b36463",
    "823842462",
    "042462",
    "190234246438",
    "194142246",
    "8138618466a1",
    "a10a06604",
    "4634386a3039a93",
    "a946a4",
    "49576b",
    "083495b76",
    "50154076b",
    "b76834354315",
    "954a1276b",
    "6b712a083495",
    "76b54a42a402",
    "348354325a52b76",
    "723762549",
    "954086062687",
    "362376150540",
    "628687218485158",
    "954a16176137",
    "16a176107870954",
    "40a4a503a6a737a",
    "76a7a854a48a",
    "6956b9b89",
    "36b063056095",
    "0b805b01556b",
    "6b3635531",
    "12a95b9b8b56",
    "0b306b09656912a",
    "b85b56805a52025",
    "6b36352a3a53",
    "589528562382",
    "956960062",
    "158180568382628",
    "156216",
    "13616a386569896",
    "a10a06950560",
    "03856a",
    "a56",
    "b5a75b",
    "b5ab75830",
    "5b75ab190",
    "a75ab7981831",
    "b12b71751",
    "08312717572b",
    "9759279022b7",
    "75272b592328982",
    "25a235375",
    "820852875a25",
    "9015a35373a2",
    "982921872a25752",
    "135375",
    "087071175",
    "903935537",
    "987597",
    "5845a8ab8",
    "5045b05abb30",
    "01984a8aba45",
    "ab4a45b34941314",
    "2512852b8458",
    "04b0b345b2b151b",
    "0250592b5458b85",
    "9452b3",
    "25a352345384",
    "5a2524420",
    "3a235a385458019",
    "5a2524192942",
    "845853351",
    "045105",
    "845853905035",
    "945",
    "4b749b9ab",
    "0834979b79ab",
    "1ab1b414074b",
    "3143481a474bab4",
    "4b79b492b912",
    "9749b791b2b1083",
    "b74b42240",
    "b74b42834324",
    "29a279237749",
    "9a7974a27870207",
    "37a3a274a1a040a",
    "1a2874",
    "491417713",
    "491417081871",
    "403743",
    "487",
    "9a8ab8",
    "30939bb9a",
    "01a0a88ab",
    "31ab3a",
    "12b1b99b8",
    "30939b1292b9",
    "02b80b",
    "32b",
    "23828aa89",
    "9a2092",
    "23828a0181a8",
    "1a2",
    "138918",
    "091",
    "038",
    "",
};

const int kCornerEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                 {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

struct TTables
{
    std::uint16_t Mask[256];
    std::int8_t Tri[256][16];
    std::uint8_t Count[256]; // edge numbers of the case (three per triangle)
    TTables()
    {
        for (int c = 0; c < 256; ++c) {
            std::uint16_t m = 0;
            for (int e = 0; e < 12; ++e)
                if (((c >> kCornerEdges[e][0]) & 1) != ((c >> kCornerEdges[e][1]) & 1))
                    m = static_cast<std::uint16_t>(m | (1u << e));
            Mask[c] = m;
            int n = 0;
            for (const char *p = kTriangles[c]; *p; ++p, ++n) {
                const char ch = *p;
                Tri[c][n] = static_cast<std::int8_t>(ch <= '9' ? ch - '0' : ch - 'a' + 10);
            }
            Count[c] = static_cast<std::uint8_t>(n);
            for (; n < 16; ++n)
                Tri[c][n] = -1;
        }
    }
};

const TTables &Tables()
{
    static const TTables t;
    return t;
}

constexpr std::size_t kBatchTriangles = 4096;

} // namespace

TMarchingCubes::~TMarchingCubes()
{
    CleanUp();
}

int TMarchingCubes::EdgeMask(int ACase)
{
    return (ACase < 0 || ACase > 255) ? 0 : Tables().Mask[ACase];
}

int TMarchingCubes::TriangleEdges(int ACase, int *AEdges)
{
    if (ACase < 0 || ACase > 255)
        return 0;
    int n = 0;
    while (n < 16 && Tables().Tri[ACase][n] >= 0) {
        AEdges[n] = Tables().Tri[ACase][n];
        ++n;
    }
    return n;
}

namespace {

// The edge point (InterpolateEdge), inlined into the cell loops.
inline TMCCoord EdgePoint(const TMCCoord &pA, const TMCCoord &pB, double valA, double valB, double AValue)
{
    if (valA == AValue)
        return pA;
    if (valB == AValue)
        return pB;
    if (valA == valB)
        return pA;
    const double t = (AValue - valA) / (valB - valA);
    return {pA.X + t * (pB.X - pA.X), pA.Y + t * (pB.Y - pA.Y), pA.Z + t * (pB.Z - pA.Z)};
}

} // namespace

TMCCoord TMarchingCubes::InterpolateEdge(const TMCCoord &pA, const TMCCoord &pB, double valA, double valB,
                                         double AValue)
{
    return EdgePoint(pA, pB, valA, valB, AValue);
}

void TMarchingCubes::Initialize(TMCSource ASource)
{
    FSource = std::move(ASource);
    FBlankSubstitute = FValue - 1.0;
    FInitialized = true;
}

void TMarchingCubes::Initialize(TGrid *AGrid)
{
    TMCSource s;
    if (AGrid) {
        const TGrid *g = AGrid;
        s.NumNodesX = g->NumNodesX();
        s.NumNodesY = g->NumNodesY();
        s.NumNodesZ = g->NumNodesZ();
        s.NodeX.resize(std::max(0, s.NumNodesX));
        s.NodeY.resize(std::max(0, s.NumNodesY));
        s.NodeZ.resize(std::max(0, s.NumNodesZ));
        for (int i = 0; i < s.NumNodesX; ++i)
            s.NodeX[i] = g->CellMidX(i);
        for (int j = 0; j < s.NumNodesY; ++j)
            s.NodeY[j] = g->CellMidY(j);
        for (int k = 0; k < s.NumNodesZ; ++k)
            s.NodeZ[k] = g->CellMidZ(k);
        s.BlankValue = g->BlankValue();
        s.IsBlank = [g](double v) { return g->IsBlankValue(v); };
        const int ny = s.NumNodesY, nz = s.NumNodesZ;
        // One X slab: every (Y, Z) node of column X, read along the rows of the grid.
        // A block of X slabs at once: each grid row is read once for the whole block.
        s.FillSlabs = [g, ny, nz](int i0, int count, double *const *slabs) {
            auto copy = [&](auto row) {
                // Tiles of 8 Z layers: per Y row, 8 grid rows are read (a short run of
                // each) and 8 neighbouring values of every slab of the block written.
                constexpr int kTile = 8;
                auto tile = [&](int t) {
                    const int k0 = t * kTile, k1 = std::min(nz, k0 + kTile);
                    for (int j = 0; j < ny; ++j) {
                        const std::size_t base = static_cast<std::size_t>(j) * nz;
                        for (int k = k0; k < k1; ++k) {
                            const auto *r = row(j, k) + i0;
                            for (int b = 0; b < count; ++b)
                                slabs[b][base + k] = static_cast<double>(r[b]);
                        }
                    }
                };
                const int tiles = (nz + kTile - 1) / kTile;
                if (static_cast<std::int64_t>(ny) * nz * count < 65536 || tiles < 2) {
                    for (int t = 0; t < tiles; ++t)
                        tile(t);
                } else {
                    std::vector<int> ts(static_cast<std::size_t>(tiles));
                    for (int t = 0; t < tiles; ++t)
                        ts[static_cast<std::size_t>(t)] = t;
                    QtConcurrent::blockingMap(ts, tile);
                }
            };
            switch (g->GridValueType()) {
            case TGridValueType::gvtSingle: copy([g](int j, int k) { return g->RowSingle(j, k); }); break;
            case TGridValueType::gvtDouble: copy([g](int j, int k) { return g->RowDouble(j, k); }); break;
            case TGridValueType::gvtByte: copy([g](int j, int k) { return g->RowByte(j, k); }); break;
            case TGridValueType::gvtWord: copy([g](int j, int k) { return g->RowWord(j, k); }); break;
            }
        };
        const bool loaded = (g->GridValueType() == TGridValueType::gvtSingle && g->ValuesSingle())
                            || (g->GridValueType() == TGridValueType::gvtDouble && g->ValuesDouble())
                            || (g->GridValueType() == TGridValueType::gvtByte && g->ValuesByte())
                            || (g->GridValueType() == TGridValueType::gvtWord && g->ValuesWord());
        if (!loaded)
            s.FillSlabs = nullptr; // header only: no cells
        else
            switch (g->GridValueType()) {
            case TGridValueType::gvtSingle:
                s.Values = g->ValuesSingle();
                s.ValuesType = TMCSource::TValueType::Single;
                break;
            case TGridValueType::gvtDouble:
                s.Values = g->ValuesDouble();
                s.ValuesType = TMCSource::TValueType::Double;
                break;
            case TGridValueType::gvtByte:
                s.Values = g->ValuesByte();
                s.ValuesType = TMCSource::TValueType::Byte;
                break;
            case TGridValueType::gvtWord:
                s.Values = g->ValuesWord();
                s.ValuesType = TMCSource::TValueType::Word;
                break;
            }
    }
    Initialize(std::move(s));
    FGrid = AGrid;
}

void TMarchingCubes::CleanUp()
{
    FSource = TMCSource();
    FGrid = nullptr;
    FInitialized = false;
}

void TMarchingCubes::Flush(std::vector<double> &ABuffer)
{
    if (ABuffer.empty())
        return;
    if (OnTrianglesCreated)
        OnTrianglesCreated(ABuffer.data(), ABuffer.size() / 9);
    ABuffer.clear();
}

namespace {

// Bits of the nodes below the iso value, one bit per node of a Z row, 64 nodes
// a word; rows of a slab follow each other.
inline int WordsPerRow(int nz)
{
    return (nz + 63) / 64;
}

void BelowBits(const double *ASlab, int ny, int nz, double iso, std::uint64_t *ABits)
{
    const int words = WordsPerRow(nz);
    for (int j = 0; j < ny; ++j) {
        const double *row = ASlab + static_cast<std::size_t>(j) * nz;
        std::uint64_t *out = ABits + static_cast<std::size_t>(j) * words;
        for (int w = 0; w < words; ++w) {
            const int k0 = w * 64;
            const int n = std::min(64, nz - k0);
            std::uint64_t m = 0;
            for (int q = 0; q < n; ++q)
                m |= static_cast<std::uint64_t>(row[k0 + q] < iso) << q;
            out[w] = m;
        }
    }
}

// Below bits of n <= 64 values from p on (bit q: value q below iso).
template <typename T> std::uint64_t BelowWord(const T *p, int n, double iso)
{
    std::uint64_t m = 0;
    for (int q = 0; q < n; ++q)
        m |= static_cast<std::uint64_t>(static_cast<double>(p[q]) < iso) << q;
    return m;
}

// Singles compare with the smallest single not below iso: f < that exactly when
// double(f) < iso (NaN on either side gives false both ways).
template <> std::uint64_t BelowWord<float>(const float *p, int n, double iso)
{
    std::uint64_t m = 0;
    if (n < 64) {
        for (int q = 0; q < n; ++q)
            m |= static_cast<std::uint64_t>(static_cast<double>(p[q]) < iso) << q;
        return m;
    }
    float c = static_cast<float>(iso);
    if (static_cast<double>(c) < iso)
        c = std::nextafter(c, std::numeric_limits<float>::infinity());
    const __m128 cc = _mm_set1_ps(c);
    for (int q = 0; q < 64; q += 4)
        m |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(p + q), cc))) << q;
    return m;
}

template <> std::uint64_t BelowWord<double>(const double *p, int n, double iso)
{
    std::uint64_t m = 0;
    if (n < 64) {
        for (int q = 0; q < n; ++q)
            m |= static_cast<std::uint64_t>(p[q] < iso) << q;
        return m;
    }
    const __m128d cc = _mm_set1_pd(iso);
    for (int q = 0; q < 64; q += 2)
        m |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(_mm_loadu_pd(p + q), cc))) << q;
    return m;
}

// Scratch memory kept from one run to the next: fresh pages cost a fault each
// when first touched, which for a large grid costs more than the work done in
// them. At most two blocks, 64 MB in all, are kept for the whole process.
class TScratchPool
{
public:
    struct TBlock
    {
        // Storage for objects of any of the plain types used here (64-bit words).
        std::unique_ptr<std::byte[]> Data;
        std::size_t Words = 0;
    };
    // A block of at least AWords words (contents undefined).
    static TBlock Take(std::size_t AWords)
    {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            TBlock *best = nullptr;
            for (TBlock &b : Kept())
                if (b.Data && b.Words >= AWords && (!best || b.Words < best->Words))
                    best = &b;
            if (best) {
                TBlock b = std::move(*best);
                best->Words = 0;
                return b;
            }
        }
        TBlock b;
        b.Data.reset(new std::byte[AWords * sizeof(std::uint64_t)]);
        b.Words = AWords;
        return b;
    }
    static void GiveBack(TBlock ABlock)
    {
        constexpr std::size_t kMaxWords = (std::size_t(64) << 20) / sizeof(std::uint64_t);
        if (!ABlock.Data)
            return;
        std::lock_guard<std::mutex> lock(Mutex());
        std::array<TBlock, 2> &kept = Kept();
        // Into an empty slot, else over the smaller one if this is larger, within the bound.
        TBlock *slot = !kept[0].Data ? &kept[0] : !kept[1].Data ? &kept[1] : nullptr;
        if (!slot)
            slot = kept[0].Words < kept[1].Words ? &kept[0] : &kept[1];
        const TBlock &otherBlock = slot == &kept[0] ? kept[1] : kept[0];
        const std::size_t other = otherBlock.Data ? otherBlock.Words : 0;
        if ((slot->Data && slot->Words >= ABlock.Words) || other + ABlock.Words > kMaxWords)
            return;
        *slot = std::move(ABlock);
    }

private:
    static std::mutex &Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::array<TBlock, 2> &Kept()
    {
        static std::array<TBlock, 2> kept;
        return kept;
    }
};

// A share of a ForEach handed to a pool thread.
class TForEachHelper : public QRunnable
{
public:
    std::function<void()> Work;
    QSemaphore *Done = nullptr;
    void run() override
    {
        Work();
        Done->release();
    }
};

// Runs f(0 .. count - 1), each index once, on the calling thread and on up to
// maxThreadCount - 1 threads of the pool, which take the next index as they
// finish one (so uneven indices balance). A pool limited to one thread means
// running here alone. Helpers are queued, not only tried: threads that have
// just finished a share are still counted busy for a moment and would
// otherwise be missed. A helper that has not started when the work is done is
// taken back, so a busy pool never holds the caller up; a caller that is a
// pool thread itself runs alone. An exception thrown by f (from a caller's
// blank test) stops the others taking indices and is rethrown here once every
// helper is done.
template <typename F> void ForEach(int count, bool parallel, F f)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = parallel ? std::min(count, pool->maxThreadCount()) : 1;
    if (threads <= 1 || pool->contains(QThread::currentThread())) {
        for (int q = 0; q < count; ++q)
            f(q);
        return;
    }
    std::atomic<int> next{0};
    std::mutex failedMutex;
    std::exception_ptr failed;
    auto work = [&] {
        try {
            for (int q = next.fetch_add(1, std::memory_order_relaxed); q < count;
                 q = next.fetch_add(1, std::memory_order_relaxed))
                f(q);
        } catch (...) {
            next.store(count, std::memory_order_relaxed);
            std::lock_guard<std::mutex> lock(failedMutex);
            if (!failed)
                failed = std::current_exception();
        }
    };
    QSemaphore done;
    std::vector<TForEachHelper> helpers(static_cast<std::size_t>(threads - 1));
    for (TForEachHelper &h : helpers) {
        h.setAutoDelete(false);
        h.Work = work;
        h.Done = &done;
        pool->start(&h);
    }
    work();
    int started = 0;
    for (TForEachHelper &h : helpers)
        if (!pool->tryTake(&h))
            ++started;
    done.acquire(started);
    if (failed)
        std::rethrow_exception(failed);
}

// A team of threads kept for several passes in a row: the calling thread and up
// to AThreads - 1 threads of the pool, started once. Each Run is one pass: every
// member takes the next index as it finishes one, and Run returns when all are
// done; between passes the helpers wait for the next one (spinning for a moment,
// then asleep), so a pass costs no thread start-up and no wake-up when the passes
// follow each other closely. Nobody waits for a particular helper: one that
// starts late joins the pass under way, one that never starts is taken back. The
// code between the Runs stays on the calling thread. An exception thrown by f
// stops the calls of that pass (the remaining indices are passed over) and is
// rethrown by Run.
class TTeam
{
public:
    explicit TTeam(int AThreads)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = std::min(AThreads, pool->maxThreadCount());
        if (threads <= 1 || pool->contains(QThread::currentThread()))
            return;
        FHelpers = std::vector<THelper>(static_cast<std::size_t>(threads - 1));
        for (THelper &h : FHelpers) {
            h.setAutoDelete(false);
            h.Team = this;
            pool->start(&h);
        }
    }
    ~TTeam()
    {
        if (FHelpers.empty())
            return;
        FPass.store(kQuit, std::memory_order_release);
        FPass.notify_all();
        int started = 0;
        for (THelper &h : FHelpers)
            if (!QThreadPool::globalInstance()->tryTake(&h))
                ++started;
        for (int left = FLeft.load(std::memory_order_acquire); left < started;
             left = FLeft.load(std::memory_order_acquire))
            FLeft.wait(left, std::memory_order_acquire);
    }
    TTeam(const TTeam &) = delete;
    TTeam &operator=(const TTeam &) = delete;

    // Threads of the team, the calling one included.
    int Size() const { return static_cast<int>(FHelpers.size()) + 1; }

    template <typename F> void Run(int ACount, F &&f)
    {
        Start(ACount, f);
        Finish();
    }

    // A pass in two halves: Start sets the helpers to work on it and returns, so
    // that the calling thread can do something else meanwhile; Finish joins in
    // and returns when the pass is done (rethrowing its error). With no helpers
    // all the work is done by Finish. f must live until then; a scope that may
    // be left early in between holds a TJoin.
    template <typename F> void Start(int ACount, F &f)
    {
        FCall = [](void *ACtx, int q) { (*static_cast<F *>(ACtx))(q); };
        FCtx = &f;
        FCount = ACount;
        FOpen = true;
        FInline = FHelpers.empty() || ACount <= 1 || ACount > kMaxCount;
        if (FInline)
            return;
        FDone.store(0, std::memory_order_relaxed);
        FFailed.store(false, std::memory_order_relaxed);
        if (++FLastPass >= kQuit)
            FLastPass = 1;
        FWork.store(Pack(FLastPass, ACount, 0), std::memory_order_release);
        FPass.store(FLastPass, std::memory_order_release);
        FPass.notify_all();
    }
    void Finish()
    {
        if (!FOpen)
            return;
        if (FInline) {
            FOpen = false;
            for (int q = 0; q < FCount; ++q)
                FCall(FCtx, q);
            return;
        }
        Wait();
        if (FFailed.load(std::memory_order_acquire)) {
            std::exception_ptr e;
            std::swap(e, FError);
            std::rethrow_exception(e);
        }
    }
    // Ends a pass begun by Start when its scope is left early (by an exception):
    // the indices not yet taken are passed over, and the error of the pass, if
    // any, is dropped for the one under way.
    class TJoin
    {
    public:
        explicit TJoin(TTeam &ATeam) : FTeam(ATeam) {}
        ~TJoin()
        {
            if (!FTeam.FOpen)
                return;
            if (FTeam.FInline) {
                FTeam.FOpen = false;
                return;
            }
            FTeam.FFailed.store(true, std::memory_order_release);
            FTeam.Wait();
            FTeam.FError = nullptr;
        }
        TJoin(const TJoin &) = delete;
        TJoin &operator=(const TJoin &) = delete;

    private:
        TTeam &FTeam;
    };

private:
    // Pass number, count and next index of the pass under way in one word, so
    // that an index is only ever taken for the pass it belongs to.
    static constexpr int kMaxCount = (1 << 20) - 1;
    static constexpr std::uint32_t kQuit = 0xFFFFFFu;
    static std::uint64_t Pack(std::uint32_t APass, int ACount, int ANext)
    {
        return (static_cast<std::uint64_t>(APass) << 40) | (static_cast<std::uint64_t>(ACount) << 20)
               | static_cast<std::uint64_t>(ANext);
    }

    class THelper : public QRunnable
    {
    public:
        TTeam *Team = nullptr;
        void run() override { Team->Help(); }
    };

    // Busy waiting for a moment (about 50 microseconds) until ADone says so;
    // returns whether it did.
    template <typename P> static bool Spin(P ADone)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        for (;;) {
            for (int q = 0; q < 64; ++q) {
                if (ADone())
                    return true;
                _mm_pause();
            }
            if (std::chrono::steady_clock::now() > until)
                return ADone();
        }
    }

    // Joins the pass under way and waits for its end.
    void Wait()
    {
        Work(FLastPass);
        for (int done = FDone.load(std::memory_order_acquire); done < FCount;
             done = FDone.load(std::memory_order_acquire))
            if (!Spin([&] { return FDone.load(std::memory_order_acquire) != done; }))
                FDone.wait(done, std::memory_order_acquire);
        FOpen = false;
    }

    // Takes and does indices of pass APass until none are left.
    void Work(std::uint32_t APass)
    {
        for (;;) {
            std::uint64_t w = FWork.load(std::memory_order_acquire);
            int q = 0, count = 0;
            do {
                q = static_cast<int>(w & kMaxCount);
                count = static_cast<int>((w >> 20) & kMaxCount);
                if ((w >> 40) != APass || q >= count)
                    return;
            } while (!FWork.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire));
            if (!FFailed.load(std::memory_order_relaxed)) {
                try {
                    FCall(FCtx, q);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(FErrorMutex);
                    if (!FFailed.load(std::memory_order_relaxed)) {
                        FError = std::current_exception();
                        FFailed.store(true, std::memory_order_release);
                    }
                }
            }
            if (FDone.fetch_add(1, std::memory_order_acq_rel) + 1 == count)
                FDone.notify_all();
        }
    }

    void Help()
    {
        std::uint32_t seen = 0;
        for (;;) {
            std::uint32_t pass = FPass.load(std::memory_order_acquire);
            while (pass == seen) {
                if (!Spin([&] { return FPass.load(std::memory_order_acquire) != seen; }))
                    FPass.wait(seen, std::memory_order_acquire);
                pass = FPass.load(std::memory_order_acquire);
            }
            if (pass == kQuit)
                break;
            Work(pass);
            seen = pass;
        }
        FLeft.fetch_add(1, std::memory_order_acq_rel);
        FLeft.notify_all();
    }

    std::vector<THelper> FHelpers;
    std::atomic<std::uint64_t> FWork{0};
    std::atomic<std::uint32_t> FPass{0};
    std::atomic<int> FDone{0};
    std::atomic<int> FLeft{0};
    std::atomic<bool> FFailed{false};
    std::uint32_t FLastPass = 0;
    int FCount = 0;
    bool FOpen = false;
    bool FInline = false;
    void (*FCall)(void *, int) = nullptr;
    void *FCtx = nullptr;
    std::mutex FErrorMutex;
    std::exception_ptr FError;
};

} // namespace

namespace {

// The triangles of a crossed cell of case c (corner values v in the numbering
// above, corner positions from the node coordinates around it), written to AOut
// (9 doubles each); returns their count.
inline int CellTriangles(const TTables &tab, int c, const double *v, double x0, double x1, double y0, double y1,
                         double z0, double z1, double iso, double *AOut)
{
    const TMCCoord p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                           {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
    // Only the case's edges are computed, and only they are read.
    struct TPoint
    {
        double X, Y, Z;
        TPoint &operator=(const TMCCoord &q)
        {
            X = q.X;
            Y = q.Y;
            Z = q.Z;
            return *this;
        }
    } ep[12];
    for (unsigned m = tab.Mask[c]; m; m &= m - 1) {
        const int e = std::countr_zero(m);
        const int ca = kCornerEdges[e][0], cb = kCornerEdges[e][1];
        ep[e] = EdgePoint(p[ca], p[cb], v[ca], v[cb], iso);
    }
    const std::int8_t *t = tab.Tri[c];
    const int count = tab.Count[c];
    double *o = AOut;
    for (int n = 0; n < count; n += 3, o += 9) {
        // Reported in the reverse of the table's vertex order.
        const TPoint &q1 = ep[t[n + 2]];
        const TPoint &q2 = ep[t[n + 1]];
        const TPoint &q3 = ep[t[n]];
        o[0] = q1.X;
        o[1] = q1.Y;
        o[2] = q1.Z;
        o[3] = q2.X;
        o[4] = q2.Y;
        o[5] = q2.Z;
        o[6] = q3.X;
        o[7] = q3.Y;
        o[8] = q3.Z;
    }
    return count / 3;
}

} // namespace

// Triangles of one cell (corner values v in the numbering above), appended to AOut.
void TMarchingCubes::EmitCell(int i, int j, int k, const double *v, std::vector<double> &AOut) const
{
    const double iso = FValue;
    int c = 0;
    for (int q = 0; q < 8; ++q)
        c |= (v[q] < iso ? 1 : 0) << q;
    if (c == 0 || c == 255)
        return;
    if (!FDiscrete) {
        const double blank = FSource.BlankValue;
        bool hasBlank = false;
        for (int q = 0; q < 8; ++q)
            hasBlank |= (v[q] == blank);
        if (hasBlank)
            return;
    }
    const std::size_t at = AOut.size();
    AOut.resize(at + static_cast<std::size_t>(Tables().Count[c]) * 3);
    CellTriangles(Tables(), c, v, FSource.NodeX[i], FSource.NodeX[i + 1], FSource.NodeY[j], FSource.NodeY[j + 1],
                  FSource.NodeZ[k], FSource.NodeZ[k + 1], iso, AOut.data() + at);
}

template <typename TCorners>
void TMarchingCubes::ProcessSlab(int AIndexX, const std::uint64_t *ABitsA, const std::uint64_t *ABitsB,
                                 const TCorners &ACorners, std::vector<double> &AOut) const
{
    const int ny = FSource.NumNodesY, nz = FSource.NumNodesZ;
    const int words = WordsPerRow(nz);
    // Cells k < nz - 1 of the last word of a row.
    const int lastCells = (nz - 1) - (words - 1) * 64;
    const std::uint64_t lastMask = lastCells >= 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << lastCells) - 1);
    for (int j = 0; j + 1 < ny; ++j) {
        // The four node rows around this row of cells: a cell is crossed unless its
        // eight corners are all below or all not below.
        const std::uint64_t *ra0 = ABitsA + static_cast<std::size_t>(j) * words;
        const std::uint64_t *rb0 = ABitsB + static_cast<std::size_t>(j) * words;
        const std::uint64_t *ra1 = ra0 + words;
        const std::uint64_t *rb1 = rb0 + words;
        std::uint64_t allNext = ra0[0] & rb0[0] & ra1[0] & rb1[0];
        std::uint64_t anyNext = ra0[0] | rb0[0] | ra1[0] | rb1[0];
        for (int w = 0; w < words; ++w) {
            const std::uint64_t all = allNext, any = anyNext;
            if (w + 1 < words) {
                allNext = ra0[w + 1] & rb0[w + 1] & ra1[w + 1] & rb1[w + 1];
                anyNext = ra0[w + 1] | rb0[w + 1] | ra1[w + 1] | rb1[w + 1];
            } else {
                allNext = anyNext = 0;
            }
            // Node k and node k + 1 of each cell k.
            const std::uint64_t allPair = all & ((all >> 1) | (allNext << 63));
            const std::uint64_t anyPair = any | (any >> 1) | (anyNext << 63);
            std::uint64_t crossed = ~allPair & anyPair;
            if (w + 1 == words)
                crossed &= lastMask;
            while (crossed) {
                const int k = w * 64 + std::countr_zero(crossed);
                crossed &= crossed - 1;
                double v[8];
                ACorners(j, k, v);
                EmitCell(AIndexX, j, k, v, AOut);
            }
        }
    }
}

void TMarchingCubes::Report(const std::vector<double> &o, std::vector<double> &APending)
{
    FTrianglesCreated += static_cast<std::int64_t>(o.size() / 9);
    if (OnTrianglesTarget && !o.empty())
        if (double *d = OnTrianglesTarget(o.size() / 9))
            std::memcpy(d, o.data(), o.size() * sizeof(double));
    if (OnTriangleCreated)
        for (std::size_t q = 0; q + 9 <= o.size(); q += 9)
            OnTriangleCreated(o[q], o[q + 1], o[q + 2], o[q + 3], o[q + 4], o[q + 5], o[q + 6], o[q + 7], o[q + 8]);
    if (OnTrianglesCreated) {
        // A large list goes out as it is (after what waits before it); small
        // ones are gathered into batches.
        if (o.size() >= kBatchTriangles * 9) {
            Flush(APending);
            OnTrianglesCreated(o.data(), o.size() / 9);
            return;
        }
        APending.insert(APending.end(), o.begin(), o.end());
        if (APending.size() >= kBatchTriangles * 9)
            Flush(APending);
    }
}

namespace {

// Below bits of a row of n nodes (words of 64) into ABits; returns whether any
// value equals the blank value exactly (as doubles).
template <typename T> bool ClassifyRow(const T *p, int n, double iso, double blank, std::uint64_t *ABits)
{
    for (int w = 0; w * 64 < n; ++w)
        ABits[w] = BelowWord(p + 64 * w, std::min(64, n - 64 * w), iso);
    for (int q = 0; q < n; ++q)
        if (static_cast<double>(p[q]) == blank)
            return true;
    return false;
}

// Singles: one pass, comparing with the smallest single not below iso (see
// BelowWord) and with the blank, which a single equals only when the blank is a
// single itself.
template <> bool ClassifyRow<float>(const float *p, int n, double iso, double blank, std::uint64_t *ABits)
{
    float c = static_cast<float>(iso);
    if (static_cast<double>(c) < iso)
        c = std::nextafter(c, std::numeric_limits<float>::infinity());
    const float b = static_cast<float>(blank);
    const bool blankIsSingle = static_cast<double>(b) == blank;
    const __m128 cc = _mm_set1_ps(c);
    const __m128 bb = _mm_set1_ps(b);
    __m128 eq = _mm_setzero_ps();
    int w = 0;
    for (; (w + 1) * 64 <= n; ++w) {
        const float *q0 = p + 64 * w;
        std::uint64_t m = 0;
        for (int q = 0; q < 64; q += 4) {
            const __m128 x = _mm_loadu_ps(q0 + q);
            m |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmplt_ps(x, cc))) << q;
            eq = _mm_or_ps(eq, _mm_cmpeq_ps(x, bb));
        }
        ABits[w] = m;
    }
    bool hasBlank = _mm_movemask_ps(eq) != 0;
    if (w * 64 < n) {
        ABits[w] = BelowWord(p + 64 * w, n - 64 * w, iso);
        for (int q = 64 * w; q < n; ++q)
            hasBlank |= p[q] == b;
    }
    return blankIsSingle && hasBlank;
}

// The run to do as the q-th of count runs taken by threads: runs taken at about
// the same time lie far apart, so that threads do not write the same cache
// lines (neighbouring runs write neighbouring places of every slab).
inline int Spread(int q, int count, int threads)
{
    if (threads <= 1 || count % threads != 0)
        return q;
    const int per = count / threads;
    return (q % threads) * per + q / threads;
}

// Bits i and i + 1 of a bit row (i + 1 may start the next word).
inline unsigned NodePair(const std::uint64_t *ARow, int i)
{
    const int w = i >> 6, b = i & 63;
    if (b != 63)
        return static_cast<unsigned>((ARow[w] >> b) & 3);
    return static_cast<unsigned>((ARow[w] >> 63) | ((ARow[w + 1] & 1) << 1));
}

// The case of cell i (block-local) from the below bits of its four node rows:
// (j, k), (j, k + 1), (j + 1, k), (j + 1, k + 1). The rows at k + 1 hold corners
// 3, 2 and 7, 6: their pairs go in swapped.
inline int CellCase(const std::uint64_t *r00, const std::uint64_t *r01, const std::uint64_t *r10,
                    const std::uint64_t *r11, int i)
{
    auto swapped = [](unsigned x) { return ((x & 1) << 1) | (x >> 1); };
    return static_cast<int>(NodePair(r00, i) | swapped(NodePair(r01, i)) << 2 | NodePair(r10, i) << 4
                            | swapped(NodePair(r11, i)) << 6);
}

} // namespace

// Values in memory (X fastest). The nodes are taken in X blocks of up to 512;
// per block:
// 1. every node row (j, k) is classified once into below bits over X (and
//    whether it holds a blank), reading the values in memory order;
// 2. the rows of cells, in the order of the output within a slab (Y, then Z),
//    are shared out in runs; each run finds its crossed cells from the bits of
//    the four node rows around them and counts the triangles per slab;
// 3. prefix sums give every run its place within every slab of the output;
// 4. each run computes the triangles of its crossed cells and writes them
//    straight to their final places, so the output is in cell order (X
//    outermost, then Y, Z innermost) however the runs were shared.
// The output goes to the consumer's room (OnTrianglesTarget) in one piece per
// block, or through a buffer of bounded size to the events.
template <typename T> void TMarchingCubes::ExecuteInPlace(const T *AValues)
{
    const int nx = FSource.NumNodesX, ny = FSource.NumNodesY, nz = FSource.NumNodesZ;
    const std::size_t sy = static_cast<std::size_t>(nx), sz = sy * static_cast<std::size_t>(ny);
    const std::size_t nodeRows = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    const std::size_t cellRows = static_cast<std::size_t>(ny - 1) * static_cast<std::size_t>(nz - 1);
    const bool parallel = nodeRows >= 4096;
    const int threads = parallel ? std::max(1, QThreadPool::globalInstance()->maxThreadCount()) : 1;
    const bool discrete = FDiscrete;
    const double substitute = FBlankSubstitute;
    const double blank = FSource.BlankValue;
    const double iso = FValue;
    const auto &isBlank = FSource.IsBlank;
    const double *nodeX = FSource.NodeX.data();
    const double *nodeY = FSource.NodeY.data();
    const double *nodeZ = FSource.NodeZ.data();
    const TTables &tab = Tables();
    // One team for every pass of every block.
    TTeam team(threads);
    // The value as the cells see it (blanks substituted in the discrete mode).
    auto value = [&](std::size_t at) {
        const double v = static_cast<double>(AValues[at]);
        if (discrete && (isBlank ? isBlank(v) : v == blank))
            return substitute;
        return v;
    };

    constexpr int kBlockWords = 8;
    const int words = std::min(kBlockWords, (nx + 63) / 64); // per node row
    const int maxCells = std::min(nx, 64 * kBlockWords) - 1;
    const int cellWords = (maxCells + 63) / 64;
    // Runs of node rows (memory order) and of cell rows (output order): several
    // per thread, taken as threads come free.
    const int nodeRuns = static_cast<int>(std::min<std::size_t>(nodeRows, static_cast<std::size_t>(16) * threads));
    const int runs = static_cast<int>(std::min<std::size_t>(cellRows, static_cast<std::size_t>(32) * threads));
    // Scratch, from the pool or written first by the threads that use it (no
    // zeroing here): below bits per node row, whether a node row holds a blank,
    // crossed bits per cell row, and per run and slab the triangle count, then the
    // run's place within the slab (and its write position while writing).
    const std::size_t belowWords = nodeRows * static_cast<std::size_t>(words);
    const std::size_t blankWords = discrete ? 0 : (nodeRows + 7) / 8;
    const std::size_t crossedWords = cellRows * static_cast<std::size_t>(cellWords);
    const std::size_t placeWords = (static_cast<std::size_t>(runs) * maxCells + 1) / 2;
    TScratchPool::TBlock scratch = TScratchPool::Take(belowWords + blankWords + crossedWords + placeWords);
    struct TView
    {
        std::uint64_t *P;
        std::uint64_t *get() const { return P; }
    };
    const TView below{reinterpret_cast<std::uint64_t *>(scratch.Data.get())};
    std::uint8_t *const rowBlank = reinterpret_cast<std::uint8_t *>(below.P + belowWords);
    const TView crossed{below.P + belowWords + blankWords};
    std::uint32_t *const placeData = reinterpret_cast<std::uint32_t *>(crossed.P + crossedWords);
    struct TPlaceView
    {
        std::uint32_t *P;
        std::uint32_t *get() const { return P; }
        std::uint32_t &operator[](std::size_t q) const { return P[q]; }
    };
    const TPlaceView place{placeData};
    std::vector<std::size_t> slabStart(static_cast<std::size_t>(maxCells) + 1);
    // Triangles per run, and per group of runs as written (see step 4).
    constexpr int kRunsPerGroup = 4;
    const int groups = (runs + kRunsPerGroup - 1) / kRunsPerGroup;
    std::vector<std::uint32_t> runTriangles(static_cast<std::size_t>(runs));
    std::vector<std::uint64_t> groupTriangles(static_cast<std::size_t>(groups));
    std::vector<int> groupOrder(static_cast<std::size_t>(groups));
    // The events' buffer (when there are events and no target), from the pool too.
    TScratchPool::TBlock bufferBlock;
    double *buffer = nullptr;
    std::size_t bufferTriangles = 0;
    // Triangles of the events' buffer: enough for large pieces, bounded memory.
    constexpr std::size_t kBufferTriangles = std::size_t(1) << 18;
    std::vector<std::pair<int, int>> pieces;

    auto runRange = [](std::size_t n, int parts, int part) {
        return std::pair<std::size_t, std::size_t>(n * part / parts, n * (part + 1) / parts);
    };

    for (int i0 = 0; i0 + 1 < nx; i0 += maxCells) {
        const int nodes = std::min(nx - i0, maxCells + 1);
        const int cells = nodes - 1;
        const int nodeWords = (nodes + 63) / 64;
        const int blockCellWords = (cells + 63) / 64;

        // 1. Below bits (and blanks) of every node row, in memory order.
        team.Run(nodeRuns, [&](int taken) {
            const auto [r0, r1] = runRange(nodeRows, nodeRuns, Spread(taken, nodeRuns, threads));
            for (std::size_t r = r0; r < r1; ++r) {
                const std::size_t k = r / static_cast<std::size_t>(ny), j = r % static_cast<std::size_t>(ny);
                const std::size_t row = j * static_cast<std::size_t>(nz) + k; // Y-major, as the cells read them
                const T *src = AValues + r * sy + static_cast<std::size_t>(i0);
                std::uint64_t *dst = below.get() + row * static_cast<std::size_t>(words);
                if (!discrete) {
                    rowBlank[row] = ClassifyRow(src, nodes, iso, blank, dst) ? 1 : 0;
                } else {
                    for (int w = 0; w < nodeWords; ++w) {
                        const int n = std::min(64, nodes - 64 * w);
                        std::uint64_t m = 0;
                        const std::size_t at = r * sy + static_cast<std::size_t>(i0 + 64 * w);
                        for (int q = 0; q < n; ++q)
                            m |= static_cast<std::uint64_t>(value(at + q) < iso) << q;
                        dst[w] = m;
                    }
                }
            }
        });

        // 2. Crossed cells and triangles per slab, per run of cell rows.
        const int lastCells = cells - (blockCellWords - 1) * 64;
        const std::uint64_t lastMask = lastCells >= 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << lastCells) - 1);
        team.Run(runs, [&](int taken) {
            const int run = Spread(taken, runs, threads);
            std::uint32_t *count = place.get() + static_cast<std::size_t>(run) * maxCells;
            std::fill(count, count + cells, 0u);
            std::uint32_t runSum = 0;
            const auto [q0, q1] = runRange(cellRows, runs, run);
            for (std::size_t q = q0; q < q1; ++q) {
                const std::size_t j = q / static_cast<std::size_t>(nz - 1), k = q % static_cast<std::size_t>(nz - 1);
                const std::size_t row = j * static_cast<std::size_t>(nz) + k;
                const std::uint64_t *r00 = below.get() + row * static_cast<std::size_t>(words);
                const std::uint64_t *r01 = r00 + words;
                const std::uint64_t *r10 = r00 + static_cast<std::size_t>(nz) * words;
                const std::uint64_t *r11 = r10 + words;
                const bool blanks = !discrete
                                    && (rowBlank[row] | rowBlank[row + 1] | rowBlank[row + static_cast<std::size_t>(nz)]
                                        | rowBlank[row + static_cast<std::size_t>(nz) + 1]);
                std::uint64_t *out = crossed.get() + q * static_cast<std::size_t>(cellWords);
                std::uint64_t allNext = r00[0] & r01[0] & r10[0] & r11[0];
                std::uint64_t anyNext = r00[0] | r01[0] | r10[0] | r11[0];
                for (int w = 0; w < blockCellWords; ++w) {
                    const std::uint64_t all = allNext, any = anyNext;
                    if (w + 1 < nodeWords) {
                        allNext = r00[w + 1] & r01[w + 1] & r10[w + 1] & r11[w + 1];
                        anyNext = r00[w + 1] | r01[w + 1] | r10[w + 1] | r11[w + 1];
                    } else {
                        allNext = anyNext = 0;
                    }
                    // Node i and node i + 1 of each cell i.
                    const std::uint64_t allPair = all & ((all >> 1) | (allNext << 63));
                    const std::uint64_t anyPair = any | (any >> 1) | (anyNext << 63);
                    std::uint64_t c = ~allPair & anyPair;
                    if (w + 1 == blockCellWords)
                        c &= lastMask;
                    for (std::uint64_t m = c; m; m &= m - 1) {
                        const int i = w * 64 + std::countr_zero(m);
                        if (blanks) {
                            // A cell with a blank corner gives no triangles.
                            const std::size_t at = k * sz + j * sy + static_cast<std::size_t>(i0 + i);
                            const std::size_t corners[8] = {at,      at + 1,      at + 1 + sz,      at + sz,
                                                            at + sy, at + 1 + sy, at + 1 + sy + sz, at + sy + sz};
                            bool hasBlank = false;
                            for (std::size_t a : corners)
                                hasBlank |= static_cast<double>(AValues[a]) == blank;
                            if (hasBlank) {
                                c &= ~(std::uint64_t(1) << (i - w * 64));
                                continue;
                            }
                        }
                        const std::uint32_t n = tab.Count[CellCase(r00, r01, r10, r11, i)] / 3u;
                        count[i] += n;
                        runSum += n;
                    }
                    out[w] = c;
                }
            }
            runTriangles[static_cast<std::size_t>(run)] = runSum;
        });

        // 3. Each run's place within each slab (16 slabs, one cache line of every
        // run's counts, per task); the slabs' places in the block.
        constexpr int kSlabsPerTask = 16;
        team.Run((cells + kSlabsPerTask - 1) / kSlabsPerTask, [&](int task) {
            const int s1 = std::min(cells, (task + 1) * kSlabsPerTask);
            for (int s = task * kSlabsPerTask; s < s1; ++s) {
                std::uint32_t sum = 0;
                for (int run = 0; run < runs; ++run) {
                    std::uint32_t &p = place[static_cast<std::size_t>(run) * maxCells + s];
                    const std::uint32_t n = p;
                    p = sum;
                    sum += n;
                }
                slabStart[static_cast<std::size_t>(s) + 1] = sum;
            }
        });
        slabStart[0] = 0;
        for (int s = 0; s < cells; ++s)
            slabStart[static_cast<std::size_t>(s) + 1] += slabStart[static_cast<std::size_t>(s)];
        // The writing goes by groups of neighbouring runs, each group on one thread
        // in order, so that the node rows between two runs are still in its cache
        // for the second; the largest groups first, so that the threads finish
        // together.
        for (int g = 0; g < groups; ++g)
            groupOrder[static_cast<std::size_t>(g)] = g;
        if (team.Size() > 1) {
            for (int g = 0; g < groups; ++g) {
                std::uint64_t sum = 0;
                for (int run = g * kRunsPerGroup; run < std::min(runs, (g + 1) * kRunsPerGroup); ++run)
                    sum += runTriangles[static_cast<std::size_t>(run)];
                groupTriangles[static_cast<std::size_t>(g)] = sum;
            }
            std::stable_sort(groupOrder.begin(), groupOrder.end(), [&](int a, int b) {
                return groupTriangles[static_cast<std::size_t>(a)] > groupTriangles[static_cast<std::size_t>(b)];
            });
        }

        // 4. The triangles of slabs s0 .. s1 - 1, written to ADest (the place of
        // slab s0's first triangle).
        auto writeGroup = [&](int taken, int s0, int s1, double *ADest) {
            {
                const int g = groupOrder[static_cast<std::size_t>(taken)];
                for (int run = g * kRunsPerGroup; run < std::min(runs, (g + 1) * kRunsPerGroup); ++run) {
                    std::uint32_t *at = place.get() + static_cast<std::size_t>(run) * maxCells;
                    const auto [q0, q1] = runRange(cellRows, runs, run);
                    for (std::size_t q = q0; q < q1; ++q) {
                        const std::uint64_t *cw = crossed.get() + q * static_cast<std::size_t>(cellWords);
                        const int j = static_cast<int>(q / static_cast<std::size_t>(nz - 1));
                        const int k = static_cast<int>(q % static_cast<std::size_t>(nz - 1));
                        const std::size_t row = static_cast<std::size_t>(j) * nz + k;
                        const std::uint64_t *r00 = below.get() + row * static_cast<std::size_t>(words);
                        const std::uint64_t *r01 = r00 + words;
                        const std::uint64_t *r10 = r00 + static_cast<std::size_t>(nz) * words;
                        const std::uint64_t *r11 = r10 + words;
                        for (int w = s0 >> 6; w <= (s1 - 1) >> 6; ++w) {
                            std::uint64_t m = cw[w];
                            if (w == s0 >> 6)
                                m &= ~std::uint64_t(0) << (s0 & 63);
                            if (w == (s1 - 1) >> 6 && ((s1 - 1) & 63) != 63)
                                m &= (std::uint64_t(2) << ((s1 - 1) & 63)) - 1;
                            for (; m; m &= m - 1) {
                                const int s = w * 64 + std::countr_zero(m);
                                const int i = i0 + s;
                                const std::size_t a = static_cast<std::size_t>(k) * sz
                                                      + static_cast<std::size_t>(j) * sy + static_cast<std::size_t>(i);
                                const double v[8] = {
                                    value(a),      value(a + 1),      value(a + 1 + sz),      value(a + sz),
                                    value(a + sy), value(a + 1 + sy), value(a + 1 + sy + sz), value(a + sy + sz)};
                                const int c = CellCase(r00, r01, r10, r11, s);
                                const std::size_t pos = slabStart[static_cast<std::size_t>(s)]
                                                        - slabStart[static_cast<std::size_t>(s0)] + at[s];
                                at[s] += static_cast<std::uint32_t>(CellTriangles(tab, c, v, nodeX[i], nodeX[i + 1],
                                                                                  nodeY[j], nodeY[j + 1], nodeZ[k],
                                                                                  nodeZ[k + 1], iso, ADest + 9 * pos));
                            }
                        }
                    }
                }
            }
        };

        auto report = [&](const double *ATriangles, std::size_t ACount) {
            FTrianglesCreated += static_cast<std::int64_t>(ACount);
            if (OnTriangleCreated)
                for (std::size_t t = 0; t < ACount; ++t) {
                    const double *o = ATriangles + 9 * t;
                    OnTriangleCreated(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]);
                }
            if (OnTrianglesCreated)
                OnTrianglesCreated(ATriangles, ACount);
        };

        const std::size_t total = slabStart[static_cast<std::size_t>(cells)];
        double *target = (OnTrianglesTarget && total > 0) ? OnTrianglesTarget(total) : nullptr;
        if (target) {
            team.Run(groups, [&](int taken) { writeGroup(taken, 0, cells, target); });
            report(target, total);
        } else if (total > 0 && (OnTriangleCreated || OnTrianglesCreated)) {
            // Pieces of whole slabs, each within half the buffer where a slab
            // allows: while the consumer takes one piece from one half, the
            // helpers write the next one to the other.
            pieces.clear();
            std::size_t largest = 0;
            for (int s0 = 0; s0 < cells;) {
                int s1 = s0 + 1;
                while (s1 < cells
                       && slabStart[static_cast<std::size_t>(s1) + 1] - slabStart[static_cast<std::size_t>(s0)]
                              <= kBufferTriangles / 2)
                    ++s1;
                const std::size_t n = slabStart[static_cast<std::size_t>(s1)] - slabStart[static_cast<std::size_t>(s0)];
                if (n > 0) {
                    pieces.emplace_back(s0, s1);
                    largest = std::max(largest, n);
                }
                s0 = s1;
            }
            const std::size_t halves = pieces.size() > 1 ? 2 : 1;
            if (halves * largest > bufferTriangles) {
                TScratchPool::GiveBack(std::move(bufferBlock));
                bufferTriangles = std::max(halves * largest, std::min(total, kBufferTriangles));
                bufferBlock = TScratchPool::Take(bufferTriangles * 9);
                buffer = reinterpret_cast<double *>(bufferBlock.Data.get());
            }
            const double *ready = nullptr;
            std::size_t readyCount = 0;
            for (std::size_t p = 0; p < pieces.size(); ++p) {
                const auto [s0, s1] = pieces[p];
                double *dest = buffer + (p % 2) * largest * 9;
                auto piece = [&, s0 = s0, s1 = s1](int taken) { writeGroup(taken, s0, s1, dest); };
                team.Start(groups, piece);
                TTeam::TJoin join(team);
                if (ready)
                    report(ready, readyCount);
                team.Finish();
                ready = dest;
                readyCount = slabStart[static_cast<std::size_t>(s1)] - slabStart[static_cast<std::size_t>(s0)];
            }
            if (ready)
                report(ready, readyCount);
        } else {
            FTrianglesCreated += static_cast<std::int64_t>(total);
        }
        FCellsProcessed += static_cast<std::int64_t>(cells) * (ny - 1) * (nz - 1);
    }
    TScratchPool::GiveBack(std::move(bufferBlock));
    TScratchPool::GiveBack(std::move(scratch));
}

void TMarchingCubes::ExecuteSlabs()
{
    const int nx = FSource.NumNodesX, ny = FSource.NumNodesY, nz = FSource.NumNodesZ;
    const std::size_t slab = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    const std::size_t bitWords = static_cast<std::size_t>(ny) * static_cast<std::size_t>(WordsPerRow(nz));
    // Slabs are read in blocks (whole rows of the source at a time) and the cells
    // between them are processed in parallel; triangles are reported in cell order.
    // A block holds two slabs per core where that stays within 64 MB, so that
    // every core has work.
    const int cores = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const std::size_t slabBytes = slab * sizeof(double);
    const int block = static_cast<int>(
        std::clamp<std::size_t>(std::max<std::size_t>((std::size_t(8) << 20) / slabBytes,
                                                      std::min<std::size_t>(2 * static_cast<std::size_t>(cores),
                                                                            (std::size_t(64) << 20) / slabBytes)),
                                1, 64));
    std::vector<std::vector<double>> buf(static_cast<std::size_t>(block) + 1, std::vector<double>(slab));
    std::vector<std::vector<std::uint64_t>> bits(static_cast<std::size_t>(block) + 1,
                                                 std::vector<std::uint64_t>(bitWords));
    std::vector<std::vector<double>> out(static_cast<std::size_t>(block));
    const bool discrete = FDiscrete;
    const double substitute = FBlankSubstitute;
    const double blank = FSource.BlankValue;
    const double iso = FValue;
    const auto &isBlank = FSource.IsBlank;
    const bool parallel = slab >= 4096;
    // Reads count slabs into buf[first...] and classifies their nodes.
    auto fill = [&](int i0, int count, std::size_t first) {
        std::vector<double *> ptrs;
        for (int b = 0; b < count; ++b)
            ptrs.push_back(buf[first + static_cast<std::size_t>(b)].data());
        if (FSource.FillSlabs)
            FSource.FillSlabs(i0, count, ptrs.data());
        else
            for (int b = 0; b < count; ++b)
                FSource.FillSlab(i0 + b, ptrs[static_cast<std::size_t>(b)]);
        ForEach(count, parallel, [&](int b) {
            double *s = ptrs[static_cast<std::size_t>(b)];
            if (discrete) {
                if (isBlank) {
                    for (std::size_t q = 0; q < slab; ++q)
                        if (isBlank(s[q]))
                            s[q] = substitute;
                } else {
                    for (std::size_t q = 0; q < slab; ++q)
                        if (s[q] == blank)
                            s[q] = substitute;
                }
            }
            BelowBits(s, ny, nz, iso, bits[first + static_cast<std::size_t>(b)].data());
        });
    };
    std::vector<double> pending;
    fill(0, 1, 0);
    for (int i0 = 1; i0 < nx; i0 += block) {
        const int count = std::min(block, nx - i0);
        fill(i0, count, 1);
        ForEach(count, parallel, [&](int b) {
            const std::size_t q = static_cast<std::size_t>(b);
            out[q].clear();
            const double *a = buf[q].data(), *bb = buf[q + 1].data();
            auto corners = [a, bb, nz](int j, int k, double *v) {
                const double *a0 = a + static_cast<std::size_t>(j) * nz;
                const double *a1 = a0 + nz;
                const double *b0 = bb + static_cast<std::size_t>(j) * nz;
                const double *b1 = b0 + nz;
                v[0] = a0[k];
                v[1] = b0[k];
                v[2] = b0[k + 1];
                v[3] = a0[k + 1];
                v[4] = a1[k];
                v[5] = b1[k];
                v[6] = b1[k + 1];
                v[7] = a1[k + 1];
            };
            ProcessSlab(i0 - 1 + b, bits[q].data(), bits[q + 1].data(), corners, out[q]);
        });
        for (int b = 0; b < count; ++b)
            Report(out[static_cast<std::size_t>(b)], pending);
        FCellsProcessed += static_cast<std::int64_t>(count) * (ny - 1) * (nz - 1);
        std::swap(buf[0], buf[static_cast<std::size_t>(count)]);
        std::swap(bits[0], bits[static_cast<std::size_t>(count)]);
    }
    Flush(pending);
}

void TMarchingCubes::Execute()
{
    FCellsProcessed = 0;
    FTrianglesCreated = 0;
    const int nx = FSource.NumNodesX, ny = FSource.NumNodesY, nz = FSource.NumNodesZ;
    if (FInitialized && (FSource.FillSlab || FSource.FillSlabs || FSource.Values) && nx >= 2 && ny >= 2 && nz >= 2
        && static_cast<int>(FSource.NodeX.size()) >= nx && static_cast<int>(FSource.NodeY.size()) >= ny
        && static_cast<int>(FSource.NodeZ.size()) >= nz) {
        if (FSource.Values) {
            switch (FSource.ValuesType) {
            case TMCSource::TValueType::Single: ExecuteInPlace(static_cast<const float *>(FSource.Values)); break;
            case TMCSource::TValueType::Double: ExecuteInPlace(static_cast<const double *>(FSource.Values)); break;
            case TMCSource::TValueType::Byte: ExecuteInPlace(static_cast<const std::uint8_t *>(FSource.Values)); break;
            case TMCSource::TValueType::Word: ExecuteInPlace(static_cast<const std::uint16_t *>(FSource.Values)); break;
            }
        } else {
            ExecuteSlabs();
        }
    }
    if (OnFinished)
        OnFinished(this);
}
