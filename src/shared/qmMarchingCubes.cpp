#include "qmMarchingCubes.h"

#include "qmGrid.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace {

// Triangle table: per case the edge numbers of its triangles as hex digits, three per
// triangle, in the standard order (820 triangles in all).
const char *const kTriangles[256] = {
    "", "083", "019", "183981", "12a", "08312a", "92a029", "2832a8a98",
    "3b2", "0b28b0", "19023b", "1b219b98b", "3a1ba3", "0a108a8ba", "3903b9ba9", "98aa8b",
    "478", "430734", "019847", "419471731", "12a847", "34730412a", "92a902847", "2a9297273794",
    "8473b2", "b47b24204", "90184723b", "47b94b9b2921", "3a13ba784", "1ba14b1047b4", "47890b9bab03", "47b4b99ba",
    "954", "954083", "054150", "854835315", "12a954", "30812a495", "52a542402", "2a5325354348",
    "95423b", "0b208b495", "05401523b", "21525828b485", "a3ba13954", "4950818a18ba", "54050b5bab03", "54858aa8b",
    "978579", "930953573", "078017157", "153357", "978957a12", "a12950530573", "802825857a52", "2a5253357",
    "7957893b2", "95797292027b", "23b018178157", "b21b17715", "958857a13a3b", "5705097b010aba0", "ba0b03a50807570", "ba57b5",
    "a65", "0835a6", "9015a6", "1831985a6", "165261", "165126308", "965906026", "598582526328",
    "23ba65", "b08b20a65", "01923b5a6", "5a61929b298b", "63b653513", "08b0b50515b6", "3b6036065059", "65969bb98",
    "5a6478", "43047365a", "1905a6847", "a65197173794", "612651478", "125526304347", "847905065026", "739794329596269",
    "3b2784a65", "5a647242027b", "01947823b5a6", "9219b294b7b45a6", "8473b53515b6", "51b5b610b7b404b", "059065036b63847", "65969b4797b9",
    "a4964a", "4a649a083", "a01a60640", "83181686461a", "149124264", "308129249264", "024426", "832824426",
    "a49a64b23", "08228b49a4a6", "3b201606461a", "64161a48121b8b1", "964936913b63", "8b1810b61914641", "3b6360064", "648b68",
    "7a678a89a", "0730a709a67a", "a671a7178180", "a67a71173", "126168189867", "269291679093739", "780706602", "732672",
    "23ba68a89867", "20727b09767a9a7", "1801781a767a23b", "b21b17a61671", "896867916b63136", "091b67", "7807063b0b60", "7b6",
    "76b", "308b76", "019b76", "819831b76", "a126b7", "12a3086b7", "2902a96b7", "6b72a3a83a98",
    "723627", "708760620", "276237019", "162186198876", "a76a17137", "a7617a187108", "03707a0a96a7", "76a7a88a9",
    "684b86", "36b306046", "86b846901", "946963931b36", "6846b82a1", "12a30b06b046", "4b846b0292a9", "a93a32943b36463",
    "823842462", "042462", "190234246438", "194142246", "8138618466a1", "a10a06604", "4634386a3039a93", "a946a4",
    "49576b", "083495b76", "50154076b", "b76834354315", "954a1276b", "6b712a083495", "76b54a42a402", "348354325a52b76",
    "723762549", "954086062687", "362376150540", "628687218485158", "954a16176137", "16a176107870954", "40a4a503a6a737a", "76a7a854a48a",
    "6956b9b89", "36b063056095", "0b805b01556b", "6b3635531", "12a95b9b8b56", "0b306b09656912a", "b85b56805a52025", "6b36352a3a53",
    "589528562382", "956960062", "158180568382628", "156216", "13616a386569896", "a10a06950560", "03856a", "a56",
    "b5a75b", "b5ab75830", "5b75ab190", "a75ab7981831", "b12b71751", "08312717572b", "9759279022b7", "75272b592328982",
    "25a235375", "820852875a25", "9015a35373a2", "982921872a25752", "135375", "087071175", "903935537", "987597",
    "5845a8ab8", "5045b05abb30", "01984a8aba45", "ab4a45b34941314", "2512852b8458", "04b0b345b2b151b", "0250592b5458b85", "9452b3",
    "25a352345384", "5a2524420", "3a235a385458019", "5a2524192942", "845853351", "045105", "845853905035", "945",
    "4b749b9ab", "0834979b79ab", "1ab1b414074b", "3143481a474bab4", "4b79b492b912", "9749b791b2b1083", "b74b42240", "b74b42834324",
    "29a279237749", "9a7974a27870207", "37a3a274a1a040a", "1a2874", "491417713", "491417081871", "403743", "487",
    "9a8ab8", "30939bb9a", "01a0a88ab", "31ab3a", "12b1b99b8", "30939b1292b9", "02b80b", "32b",
    "23828aa89", "9a2092", "23828a0181a8", "1a2", "138918", "091", "038", "",
};

const int kCornerEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                 {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

struct TTables
{
    std::uint16_t Mask[256];
    std::int8_t Tri[256][16];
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

TMCCoord TMarchingCubes::InterpolateEdge(const TMCCoord &pA, const TMCCoord &pB, double valA,
                                         double valB, double AValue)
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
                auto layer = [&](int k) {
                    for (int j = 0; j < ny; ++j) {
                        const auto *r = row(j, k) + i0;
                        const std::size_t at = static_cast<std::size_t>(j) * nz + k;
                        for (int b = 0; b < count; ++b)
                            slabs[b][at] = static_cast<double>(r[b]);
                    }
                };
                if (static_cast<std::int64_t>(ny) * nz * count < 65536) {
                    for (int k = 0; k < nz; ++k)
                        layer(k);
                } else {
                    std::vector<int> ks(static_cast<std::size_t>(nz));
                    for (int k = 0; k < nz; ++k)
                        ks[static_cast<std::size_t>(k)] = k;
                    QtConcurrent::blockingMap(ks, layer);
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

void TMarchingCubes::ProcessSlab(int AIndexX, const double *a, const double *b, std::vector<double> &AOut) const
{
    const TTables &tab = Tables();
    const int ny = FSource.NumNodesY, nz = FSource.NumNodesZ;
    const double iso = FValue;
    const double blank = FSource.BlankValue;
    const double *ys = FSource.NodeY.data();
    const double *zs = FSource.NodeZ.data();
    const double x0 = FSource.NodeX[AIndexX], x1 = FSource.NodeX[AIndexX + 1];
    for (int j = 0; j + 1 < ny; ++j) {
        const double *a0 = a + static_cast<std::size_t>(j) * nz;
        const double *a1 = a0 + nz;
        const double *b0 = b + static_cast<std::size_t>(j) * nz;
        const double *b1 = b0 + nz;
        const double y0 = ys[j], y1 = ys[j + 1];
        for (int k = 0; k + 1 < nz; ++k) {
            const double v[8] = {a0[k], b0[k], b0[k + 1], a0[k + 1], a1[k], b1[k], b1[k + 1], a1[k + 1]};
            int c = 0;
            for (int q = 0; q < 8; ++q)
                c |= (v[q] < iso ? 1 : 0) << q;
            if (c == 0 || c == 255)
                continue;
            bool hasBlank = false;
            for (int q = 0; q < 8; ++q)
                hasBlank |= (v[q] == blank);
            if (hasBlank)
                continue;
            const double z0 = zs[k], z1 = zs[k + 1];
            const TMCCoord p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                                   {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
            const unsigned mask = tab.Mask[c];
            TMCCoord ep[12];
            for (int e = 0; e < 12; ++e)
                if (mask & (1u << e))
                    ep[e] = InterpolateEdge(p[kCornerEdges[e][0]], p[kCornerEdges[e][1]], v[kCornerEdges[e][0]],
                                            v[kCornerEdges[e][1]], iso);
            const std::int8_t *t = tab.Tri[c];
            for (int n = 0; n < 15 && t[n] >= 0; n += 3) {
                // Reported in the reverse of the table's vertex order.
                const TMCCoord &q1 = ep[t[n + 2]];
                const TMCCoord &q2 = ep[t[n + 1]];
                const TMCCoord &q3 = ep[t[n]];
                AOut.insert(AOut.end(), {q1.X, q1.Y, q1.Z, q2.X, q2.Y, q2.Z, q3.X, q3.Y, q3.Z});
            }
        }
    }
}

void TMarchingCubes::Execute()
{
    FCellsProcessed = 0;
    FTrianglesCreated = 0;
    const int nx = FSource.NumNodesX, ny = FSource.NumNodesY, nz = FSource.NumNodesZ;
    if (FInitialized && (FSource.FillSlab || FSource.FillSlabs) && nx >= 2 && ny >= 2 && nz >= 2
        && static_cast<int>(FSource.NodeX.size()) >= nx && static_cast<int>(FSource.NodeY.size()) >= ny
        && static_cast<int>(FSource.NodeZ.size()) >= nz) {
        const std::size_t slab = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
        // Slabs are read in blocks (whole rows of the source at a time) and the cells
        // between them are processed in parallel; triangles are reported in cell order.
        const int block = static_cast<int>(
            std::clamp<std::size_t>((std::size_t(8) << 20) / (slab * sizeof(double)), 1, 32));
        std::vector<std::vector<double>> buf(static_cast<std::size_t>(block) + 1, std::vector<double>(slab));
        std::vector<std::vector<double>> out(static_cast<std::size_t>(block));
        const bool discrete = FDiscrete;
        const double substitute = FBlankSubstitute;
        const double blank = FSource.BlankValue;
        const auto &isBlank = FSource.IsBlank;
        auto fill = [&](int i0, int count, std::size_t first) {
            std::vector<double *> ptrs;
            for (int b = 0; b < count; ++b)
                ptrs.push_back(buf[first + static_cast<std::size_t>(b)].data());
            if (FSource.FillSlabs)
                FSource.FillSlabs(i0, count, ptrs.data());
            else
                for (int b = 0; b < count; ++b)
                    FSource.FillSlab(i0 + b, ptrs[static_cast<std::size_t>(b)]);
            if (discrete)
                for (double *s : ptrs)
                    for (std::size_t q = 0; q < slab; ++q)
                        if (isBlank ? isBlank(s[q]) : s[q] == blank)
                            s[q] = substitute;
        };
        const bool perTriangle = static_cast<bool>(OnTriangleCreated);
        const bool batches = static_cast<bool>(OnTrianglesCreated);
        std::vector<double> pending;
        fill(0, 1, 0);
        for (int i0 = 1; i0 < nx; i0 += block) {
            const int count = std::min(block, nx - i0);
            fill(i0, count, 1);
            std::vector<int> slabs(static_cast<std::size_t>(count));
            for (int b = 0; b < count; ++b) {
                slabs[static_cast<std::size_t>(b)] = b;
                out[static_cast<std::size_t>(b)].clear();
            }
            auto work = [&](int b) {
                ProcessSlab(i0 - 1 + b, buf[static_cast<std::size_t>(b)].data(),
                            buf[static_cast<std::size_t>(b) + 1].data(), out[static_cast<std::size_t>(b)]);
            };
            if (count > 1 && slab >= 4096)
                QtConcurrent::blockingMap(slabs, work);
            else
                for (int b : slabs)
                    work(b);
            for (int b = 0; b < count; ++b) {
                const std::vector<double> &o = out[static_cast<std::size_t>(b)];
                FTrianglesCreated += static_cast<std::int64_t>(o.size() / 9);
                if (perTriangle)
                    for (std::size_t q = 0; q + 9 <= o.size(); q += 9)
                        OnTriangleCreated(o[q], o[q + 1], o[q + 2], o[q + 3], o[q + 4], o[q + 5], o[q + 6],
                                          o[q + 7], o[q + 8]);
                if (batches) {
                    pending.insert(pending.end(), o.begin(), o.end());
                    if (pending.size() >= kBatchTriangles * 9)
                        Flush(pending);
                }
            }
            FCellsProcessed += static_cast<std::int64_t>(count) * (ny - 1) * (nz - 1);
            std::swap(buf[0], buf[static_cast<std::size_t>(count)]);
        }
        Flush(pending);
    }
    if (OnFinished)
        OnFinished(this);
}
