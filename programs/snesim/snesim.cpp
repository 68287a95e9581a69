// ekorsnesim: multiple-point simulation of a categorical 3D grid from a
// training image, with a search tree per multiple grid (SNESIM).
//
// Usage: ekorsnesim <parameter file>
//
// The parameter file has 28 lines "label # value" (the labels are read for
// nothing but their order): realizations, random seed, multiple grids,
// minimum node count, maximum conditioning count, template size X, Y and Z
// (maximum and minimum), simulation grid node counts, world minimum and cell
// sizes, training image file, output folder (in single quotes, an inner quote
// doubled), simulation path and entropy factor, training-image path shuffle,
// hard-data file (or "empty"), relocation radius, soft-data categories and
// files (";" separated), threads, debug mode and mask grid file. Grids are
// GRD3 binary files. Realization i is written to the output folder as the
// training image's file name + "_sg_kv3d_" + i + ".grd3" with the training
// image's value type; nodes the mask leaves out are blank.
//
// Each multiple grid (coarsest first, node spacing 2^g) gets its own search
// template, from the largest template size on the coarsest grid to the
// smallest on the finest, and its own search tree of the training image's
// patterns. A node's conditional probabilities come from the tree with the
// informed template nodes as data event; the farthest informed node is
// dropped while fewer patterns than the minimum node count match. Soft data
// enter by the permanence-of-ratios combination; a servo system keeps the
// category proportions near the training image's. Hard data are copied to the
// grid first and moved to the nearest node of each coarser grid while that
// grid is simulated.
//
// Exit code 0 on success, 1 with a message on bad input.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Fills a grid with categories by drawing each node from the counts of matching training-image
// patterns. main hands the parameter file to Run, which reads the settings through ReadParams and
// the grids through ReadGrd3, then works on category indices, with -1 for a blank or unfilled
// node. MakeTemplate fixes one order of neighbours per multiple grid, and the steps after it share
// that order: BuildTree stores patterns along it, Run fills the data event along it and Retriever
// walks the tree along it. Templates and trees are built once and only read by the realizations,
// while the simulated grid and its category counts start afresh for each one. Bad input raises
// MpsError, which main turns into a message and exit code 1.
struct MpsError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- GRD3 grids

struct Grid3
{
    int Nx = 0, Ny = 0, Nz = 0;
    double MinX = 0, MinY = 0, MinZ = 0, Dx = 1, Dy = 1, Dz = 1;
    int Type = 3; // 0 single, 1 double, 2 byte, 3 word
    double Blank = 65535;
    // Holds Count() values. Node (x, y, z) is at (z * Ny + y) * Nx + x, so in a 10 x 5 x 2 grid
    // node (3, 2, 1) is at (1 * 5 + 2) * 10 + 3 = 73. Run uses the same index for its own per-node
    // arrays.
    std::vector<double> V; // x fastest, then y, then z; NaN where blank
    // The first factor is widened before multiplying, so the product is formed in 64 bits and not
    // in int.
    std::int64_t Count() const { return std::int64_t(Nx) * Ny * Nz; }
};

// Bytes per stored value. AType indexes the table directly, so it must already be known to be 0 to
// 3; ReadGrd3 checks the type before it calls this.
int TypeWidth(int AType)
{
    static const int w[] = {4, 8, 1, 2};
    return w[AType];
}

// A value is blank when it equals the header's blank exactly. For the two floating-point types a
// narrow band near 1.7e38 counts as well, because a blank stored in single precision need not
// equal the double in the header after rounding. Byte and word values rely on the exact match
// alone.
bool IsBlankValue(double v, double ABlank, int AType)
{
    if (v == ABlank)
        return true;
    return AType <= 1 && v >= 1.7e38 && v <= 1.71e38;
}

// Reads the 100-byte header, checks type, node counts and file length, and only then allocates and
// converts the values to double. AWhat names the grid's role in the error messages. Blank and
// non-finite values both come back as NaN, so callers need test for nothing else.
Grid3 ReadGrd3(const std::string &AFile, const std::string &AWhat)
{
    std::ifstream in(AFile, std::ios::binary);
    if (!in)
        throw MpsError("cannot open the " + AWhat + " \"" + AFile + "\"");
    in.seekg(0, std::ios::end);
    const std::int64_t size = in.tellg();
    in.seekg(0);
    char h[100];
    if (size < 100 || !in.read(h, 100) || std::memcmp(h, "GRD3", 4) != 0)
        throw MpsError("the " + AWhat + " \"" + AFile + "\" is not a GRD3 binary grid");
    Grid3 g;
    std::int32_t headerSize, type, nx, ny, nz;
    // Fields are copied out with memcpy because they need not be aligned: the doubles from offset
    // 36 on, for one, do not start at a multiple of 8. The bytes are taken in the machine's own
    // order.
    std::memcpy(&headerSize, h + 8, 4);
    std::memcpy(&type, h + 12, 4);
    std::memcpy(&g.Blank, h + 16, 8);
    std::memcpy(&nx, h + 24, 4);
    std::memcpy(&ny, h + 28, 4);
    std::memcpy(&nz, h + 32, 4);
    double d[6];
    std::memcpy(d, h + 36, sizeof(d));
    // Only the low byte selects the value type, so a stored 0x102 is read as type 2.
    type &= 0xFF;
    if (type < 0 || type > 3)
        throw MpsError("the " + AWhat + " \"" + AFile + "\" has an unknown value type " + std::to_string(type));
    if (nx < 1 || ny < 1 || nz < 1)
        throw MpsError("the " + AWhat + " \"" + AFile + "\" has no nodes (" + std::to_string(nx) + " x "
                       + std::to_string(ny) + " x " + std::to_string(nz) + ")");
    g.Nx = nx;
    g.Ny = ny;
    g.Nz = nz;
    g.Type = type;
    g.MinX = d[0];
    g.MinY = d[1];
    g.MinZ = d[2];
    g.Dx = d[3];
    g.Dy = d[4];
    g.Dz = d[5];
    // The node count and the bytes it needs are checked for overflow first:
    // a wrapped product would pass the size check and the grid be read
    // outside its values.
    std::int64_t bytes = 0;
    if (__builtin_mul_overflow(std::int64_t(nx), std::int64_t(ny), &bytes)
        || __builtin_mul_overflow(bytes, std::int64_t(nz), &bytes)
        || __builtin_mul_overflow(bytes, std::int64_t(TypeWidth(type)), &bytes) || bytes > size - 100)
        throw MpsError("the " + AWhat + " \"" + AFile + "\" is too short for " + std::to_string(nx) + " x "
                       + std::to_string(ny) + " x " + std::to_string(nz) + " nodes");
    std::vector<char> raw(static_cast<std::size_t>(bytes));
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    if (!in)
        throw MpsError("cannot read the " + AWhat + " \"" + AFile + "\"");
    g.V.resize(static_cast<std::size_t>(g.Count()));
    for (std::size_t i = 0; i < g.V.size(); ++i) {
        double v = 0;
        switch (type) {
        case 0: {
            float f;
            std::memcpy(&f, raw.data() + i * 4, 4);
            v = f;
            break;
        }
        case 1: std::memcpy(&v, raw.data() + i * 8, 8); break;
        case 2: v = static_cast<unsigned char>(raw[i]); break;
        default: {
            std::uint16_t w;
            std::memcpy(&w, raw.data() + i * 2, 2);
            v = w;
            break;
        }
        }
        g.V[i] = IsBlankValue(v, g.Blank, type) || !std::isfinite(v) ? std::nan("") : v;
    }
    return g;
}

// Writes a grid in the layout ReadGrd3 reads, with NaN replaced by the grid's blank. V must hold
// Nx * Ny * Nz values, since the data length comes from V and the header counts from the three
// sizes.
void WriteGrd3(const std::string &AFile, const Grid3 &AGrid)
{
    // The range covers the non-blank values only. A grid that is blank throughout keeps 0 and 0.
    double lo = 0, hi = 0;
    bool any = false;
    for (double v : AGrid.V)
        if (!std::isnan(v)) {
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    char h[100] = {};
    std::memcpy(h, "GRD3", 4);
    const std::int32_t version = 1, headerSize = 100, type = AGrid.Type;
    std::memcpy(h + 4, &version, 4);
    std::memcpy(h + 8, &headerSize, 4);
    std::memcpy(h + 12, &type, 4);
    std::memcpy(h + 16, &AGrid.Blank, 8);
    std::memcpy(h + 24, &AGrid.Nx, 4);
    std::memcpy(h + 28, &AGrid.Ny, 4);
    std::memcpy(h + 32, &AGrid.Nz, 4);
    // The geometry and the value range are eight doubles, 64 bytes from offset 36, which fills the
    // header exactly to its 100th byte.
    const double d[8] = {AGrid.MinX, AGrid.MinY, AGrid.MinZ, AGrid.Dx, AGrid.Dy, AGrid.Dz, lo, hi};
    std::memcpy(h + 36, d, sizeof(d));
    const int w = TypeWidth(AGrid.Type);
    std::vector<char> raw(AGrid.V.size() * static_cast<std::size_t>(w));
    for (std::size_t i = 0; i < AGrid.V.size(); ++i) {
        const double v = std::isnan(AGrid.V[i]) ? AGrid.Blank : AGrid.V[i];
        switch (AGrid.Type) {
        case 0: {
            const float f = static_cast<float>(v);
            std::memcpy(raw.data() + i * 4, &f, 4);
            break;
        }
        case 1: std::memcpy(raw.data() + i * 8, &v, 8); break;
        // The byte and word casts need a value within the type's range. Run ensures this by
        // refusing a blank that does not fit, and the category values come from a training image
        // of the same type.
        case 2: raw[i] = static_cast<char>(static_cast<unsigned char>(v)); break;
        default: {
            const std::uint16_t u = static_cast<std::uint16_t>(v);
            std::memcpy(raw.data() + i * 2, &u, 2);
            break;
        }
        }
    }
    // The data go to a temporary name first, so a reader watching for the final name does not meet
    // a half-written grid. The inner block closes the stream before the rename.
    const std::string tmp = AFile + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw MpsError("cannot create the realization file \"" + AFile + "\"");
        out.write(h, 100);
        out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
        if (!out)
            throw MpsError("cannot write the realization file \"" + AFile + "\"");
    }
    if (std::rename(tmp.c_str(), AFile.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw MpsError("cannot write the realization file \"" + AFile + "\"");
    }
}

// ---------------------------------------------------------------- parameters

struct Params
{
    // MaxCond of -1 means no limit on the conditioning nodes, while 0 means that none are used.
    // Seed 0 asks for a seed from the clock.
    int Realizations = 1, Seed = 0, MultipleGrids = 1, MinNodeCount = 0, MaxCond = -1;
    // Template sizes in nodes for x, y and z. TMax applies to the coarsest grid and TMin to the
    // finest; ReadParams orders each pair so that TMax is never the smaller.
    int TMax[3] = {5, 5, 5}, TMin[3] = {3, 3, 3};
    int N[3] = {1, 1, 1};
    double Min[3] = {0, 0, 0}, Cell[3] = {1, 1, 1};
    // An empty HardData or MaskGrid means there is none; the other two must be named.
    std::string TrainingImage, OutputFolder, HardData, MaskGrid;
    int Path = 1, Entropy = 0, Debug = 0;
    // Parallel lists: entry s of one belongs to entry s of the other, and ReadParams refuses lists
    // of different length.
    std::vector<std::string> SoftCategories, SoftFiles;
};

std::string Trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits at c and trims each part. An empty part in the middle is kept but one after a final
// separator is not: "a;;b" gives three parts and "a;" gives one. Blank text gives an empty list,
// which is how a run without soft data is recognised.
std::vector<std::string> SplitText(const std::string &s, char c)
{
    std::vector<std::string> r;
    if (Trim(s).empty())
        return r;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, c))
        r.push_back(Trim(part));
    return r;
}

// The whole text as a number (no exceptions: malformed or out-of-range text gives false).
bool WholeNumber(const std::string &AText, long long &AValue)
{
    if (AText.empty())
        return false;
    // strtoll reports overflow only through errno, so errno must be cleared first or an older
    // error would be taken for this one.
    errno = 0;
    char *end = nullptr;
    AValue = std::strtoll(AText.c_str(), &end, 10);
    // The end pointer must have reached the end of the text, so "12.5" and "7x" are refused
    // instead of being read as 12 and 7.
    return errno == 0 && end == AText.c_str() + AText.size();
}

bool RealNumber(const std::string &AText, double &AValue)
{
    if (AText.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    AValue = std::strtod(AText.c_str(), &end);
    // strtod accepts "inf" and "nan" as text, so finiteness is tested separately.
    return errno == 0 && end == AText.c_str() + AText.size() && std::isfinite(AValue);
}

class ParLines
{
public:
    explicit ParLines(const std::string &AFile)
    {
        std::ifstream in(AFile, std::ios::binary);
        if (!in)
            throw MpsError("cannot open the parameter file \"" + AFile + "\"");
        std::string line;
        while (std::getline(in, line)) {
            // The file is opened as binary, so the carriage return of a Windows line ending is
            // still there and has to be removed.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            FLines.push_back(line);
        }
        if (FLines.size() < 28)
            throw MpsError("the parameter file \"" + AFile + "\" has " + std::to_string(FLines.size())
                           + " lines; 28 are needed");
    }
    // The text after "# " on line ALine (1-based).
    std::string Value(int ALine) const
    {
        const std::string &l = FLines[static_cast<std::size_t>(ALine - 1)];
        // The first "#" ends the label. Later ones belong to the value, so a file name may contain
        // "#" but a label may not.
        const auto p = l.find('#');
        if (p == std::string::npos)
            throw MpsError("line " + std::to_string(ALine) + " of the parameter file has no \"#\": " + l);
        return Trim(l.substr(p + 1));
    }
    std::vector<long long> Integers(int ALine, std::size_t ACount) const
    {
        std::istringstream in(Value(ALine));
        std::vector<long long> r;
        std::string w;
        while (in >> w) {
            long long v = 0;
            if (!WholeNumber(w, v))
                throw MpsError("line " + std::to_string(ALine) + " of the parameter file: \"" + w
                               + "\" is not a whole number");
            r.push_back(v);
        }
        if (r.size() < ACount)
            throw MpsError("line " + std::to_string(ALine) + " of the parameter file needs " + std::to_string(ACount)
                           + " whole number(s)");
        return r;
    }
    // Takes the first number on the line and ignores the rest. ALo and AHi must lie within the
    // range of int, as the result is narrowed after the check.
    int Integer(int ALine, long long ALo, long long AHi) const
    {
        const long long v = Integers(ALine, 1)[0];
        if (v < ALo || v > AHi)
            throw MpsError("line " + std::to_string(ALine) + " of the parameter file: " + std::to_string(v)
                           + " is outside " + std::to_string(ALo) + " to " + std::to_string(AHi));
        return static_cast<int>(v);
    }
    double Number(int ALine) const
    {
        std::string t = Value(ALine);
        // A decimal comma is accepted, so "2,5" is read as 2.5. The line must then hold one number
        // and nothing else.
        std::replace(t.begin(), t.end(), ',', '.');
        double v = 0;
        if (!RealNumber(t, v))
            throw MpsError("line " + std::to_string(ALine) + " of the parameter file: \"" + Value(ALine)
                           + "\" is not a number");
        return v;
    }

private:
    std::vector<std::string> FLines;
};

// Removes the outer single quotes if both are present and turns each doubled inner quote into one:
// 'it''s' becomes it's. Text without both outer quotes is returned trimmed, its inner quotes
// untouched.
std::string Unquote(const std::string &AText)
{
    std::string t = Trim(AText);
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') {
        t = t.substr(1, t.size() - 2);
        std::string r;
        for (std::size_t i = 0; i < t.size(); ++i) {
            r += t[i];
            if (t[i] == '\'' && i + 1 < t.size() && t[i + 1] == '\'')
                ++i;
        }
        return r;
    }
    return t;
}

// Maps line numbers to settings and checks the ranges that the rest of the program relies on. It
// opens none of the grids named; that is left to Run.
Params ReadParams(const std::string &AFile)
{
    ParLines p(AFile);
    Params r;
    r.Realizations = p.Integer(1, 1, 100000);
    r.Seed = p.Integer(2, -2147483647LL, 2147483647LL);
    r.MultipleGrids = p.Integer(3, 1, 10);
    r.MinNodeCount = p.Integer(4, 0, 2147483647LL);
    r.MaxCond = p.Integer(5, -1, 1000000);
    for (int a = 0; a < 3; ++a) {
        const auto t = p.Integers(6 + a, 2);
        if (t[0] < 1 || t[0] > 50 || t[1] < 1 || t[1] > 50)
            throw MpsError("line " + std::to_string(6 + a) + " of the parameter file: template sizes are 1 to 50");
        // The two sizes may come in either order on the line; the larger becomes the maximum.
        r.TMax[a] = static_cast<int>(std::max(t[0], t[1]));
        r.TMin[a] = static_cast<int>(std::min(t[0], t[1]));
        r.N[a] = p.Integer(9 + a, 1, 100000);
        r.Min[a] = p.Number(12 + a);
        r.Cell[a] = p.Number(15 + a);
    }
    // Multiplied in double because the limits on the single axes still allow 100000 cubed, 1e15
    // nodes, which an int product could not hold.
    if (double(r.N[0]) * r.N[1] * r.N[2] > 2.0e9)
        throw MpsError("the simulation grid has too many nodes");
    r.TrainingImage = Unquote(p.Value(18));
    r.OutputFolder = Unquote(p.Value(19));
    if (r.TrainingImage.empty())
        throw MpsError("the parameter file names no training image (line 18)");
    if (r.OutputFolder.empty())
        throw MpsError("the parameter file names no output folder (line 19)");
    const auto path = p.Integers(20, 1);
    if (path[0] < 0 || path[0] > 2)
        throw MpsError("line 20 of the parameter file: the simulation path is 0, 1 or 2");
    r.Path = static_cast<int>(path[0]);
    // The entropy factor may be missing, which gives 0, and is pulled into 0 to 4 rather than
    // refused.
    r.Entropy = path.size() > 1 ? static_cast<int>(std::clamp<long long>(path[1], 0, 4)) : 0;
    const std::string hard = Unquote(p.Value(22));
    r.HardData = hard == "empty" ? std::string() : hard;
    r.SoftCategories = SplitText(p.Value(24), ';');
    r.SoftFiles = SplitText(p.Value(25), ';');
    if (r.SoftCategories.size() != r.SoftFiles.size())
        throw MpsError("lines 24 and 25 of the parameter file name " + std::to_string(r.SoftCategories.size())
                       + " soft-data categories but " + std::to_string(r.SoftFiles.size()) + " soft-data files");
    r.Debug = p.Integer(27, -1000, 1000);
    r.MaskGrid = Unquote(p.Value(28));
    return r;
}

// ---------------------------------------------------------------- search tree

struct Offset
{
    // Distance from the centre node in nodes of the full grid, not in world units. For a coarse
    // grid it already includes the node spacing.
    int Dx, Dy, Dz;
};

// A tree with up to FK branches per node. A node at depth d stands for one combination of
// categories at the first d template nodes, and its counts tell how often each category was at the
// centre of such a pattern. Nodes are numbers into two flat arrays with FK entries each, so both
// arrays must grow together.
class SearchTree
{
public:
    explicit SearchTree(int AK) : FK(AK)
    {
        // Creates the root, node 0. No node has the root as its child, so 0 in FChild can mean "no
        // child".
        FChild.assign(static_cast<std::size_t>(FK), 0);
        FCount.assign(static_cast<std::size_t>(FK), 0);
    }
    std::int32_t Child(std::int32_t ANode, int AValue) const
    {
        return FChild[static_cast<std::size_t>(ANode) * FK + AValue];
    }
    // The pointer leads into FCount and holds only until Descend adds a node, which may move the
    // array. Run finishes the trees before it reads any counts.
    const std::int32_t *Counts(std::int32_t ANode) const { return &FCount[static_cast<std::size_t>(ANode) * FK]; }
    // Returns the child for AValue and creates it if needed. With FK = 3 and 12 entries in FChild
    // there are 4 nodes, 0 to 3, so the new one becomes 12 / 3 = 4.
    std::int32_t Descend(std::int32_t ANode, int AValue)
    {
        std::int32_t c = FChild[static_cast<std::size_t>(ANode) * FK + AValue];
        if (c == 0) {
            c = static_cast<std::int32_t>(FChild.size() / FK);
            // The link is stored before the arrays grow and by index, so a reallocation in resize
            // cannot invalidate it.
            FChild[static_cast<std::size_t>(ANode) * FK + AValue] = c;
            FChild.resize(FChild.size() + FK, 0);
            FCount.resize(FCount.size() + FK, 0);
        }
        return c;
    }
    void Add(std::int32_t ANode, int ACategory) { ++FCount[static_cast<std::size_t>(ANode) * FK + ACategory]; }
    std::size_t Nodes() const { return FChild.size() / FK; }

private:
    int FK;
    std::vector<std::int32_t> FChild;
    std::vector<std::int32_t> FCount;
};

// Nodes of a template of the given size, nearest first, without the centre.
std::vector<Offset> MakeTemplate(int ASx, int ASy, int ASz, int AScale, std::size_t AMaxNodes)
{
    // An even size reaches one node further on the positive side: size 4 runs from -1 to 2 and
    // size 5 from -2 to 2.
    std::vector<Offset> t;
    for (int z = -(ASz - 1) / 2; z <= ASz / 2; ++z)
        for (int y = -(ASy - 1) / 2; y <= ASy / 2; ++y)
            for (int x = -(ASx - 1) / 2; x <= ASx / 2; ++x)
                if (x || y || z)
                    t.push_back({x, y, z});
    // Nearest first, because Run gives up conditioning nodes from the end of this order. Distance
    // is counted in nodes, whatever the cell sizes, and equal distances keep the loop order, so
    // the same sizes always give the same template.
    std::stable_sort(t.begin(), t.end(), [](const Offset &a, const Offset &b) {
        return a.Dx * a.Dx + a.Dy * a.Dy + a.Dz * a.Dz < b.Dx * b.Dx + b.Dy * b.Dy + b.Dz * b.Dz;
    });
    // Cutting after the sort drops the farthest nodes. A 7 x 7 x 7 template has 342 nodes without
    // its centre, of which a limit of 200 keeps the nearest 200.
    if (t.size() > AMaxNodes)
        t.resize(AMaxNodes);
    for (Offset &o : t) {
        o.Dx *= AScale;
        o.Dy *= AScale;
        o.Dz *= AScale;
    }
    return t;
}

// Enters each non-blank cell of the training image as the centre of one pattern, following its
// neighbours in template order from the root down. ATi holds category indices below AK, or -1 for
// blank. A cell adds at most one tree node per template node, so memory grows with image size
// times template size.
SearchTree BuildTree(const std::vector<int> &ATi, int ANx, int ANy, int ANz, const std::vector<Offset> &ATemplate,
                     int AK)
{
    SearchTree tree(AK);
    for (int z = 0; z < ANz; ++z)
        for (int y = 0; y < ANy; ++y)
            for (int x = 0; x < ANx; ++x) {
                const int c = ATi[(std::size_t(z) * ANy + y) * ANx + x];
                if (c < 0)
                    continue;
                std::int32_t node = 0;
                // The root counts every non-blank cell, so at depth 0 the counts are the plain
                // category frequencies of the image.
                tree.Add(0, c);
                for (const Offset &o : ATemplate) {
                    const int nx = x + o.Dx, ny = y + o.Dy, nz = z + o.Dz;
                    // A pattern ends at the first neighbour that is outside the image or blank, as
                    // deeper levels need all earlier ones known. It still counts at each depth it
                    // reached: if its fifth neighbour is outside, it is counted at depths 0 to 4.
                    if (nx < 0 || ny < 0 || nz < 0 || nx >= ANx || ny >= ANy || nz >= ANz)
                        break;
                    const int v = ATi[(std::size_t(nz) * ANy + ny) * ANx + nx];
                    if (v < 0)
                        break;
                    node = tree.Descend(node, v);
                    tree.Add(node, c);
                }
            }
    return tree;
}

// Sums the category counts of the tree nodes at depth ADepth that match the
// data event; false when more than the budget of tree nodes was visited.
class Retriever
{
public:
    Retriever(const SearchTree &ATree, int AK) : FTree(ATree), FK(AK) {}
    // Overwrites ACounts, which must have one entry per category. AEvent needs at least ADepth
    // entries, in template order, with -1 for an unknown node. On false the counts are only
    // partial and must not be used as they stand.
    bool Sum(const std::vector<int> &AEvent, int ADepth, std::vector<double> &ACounts, long ABudget)
    {
        std::fill(ACounts.begin(), ACounts.end(), 0.0);
        FEvent = AEvent.data();
        FDepth = ADepth;
        FOut = ACounts.data();
        FLeft = ABudget;
        return Walk(0, 0);
    }

private:
    bool Walk(std::int32_t ANode, int AD)
    {
        if (AD == FDepth) {
            const std::int32_t *c = FTree.Counts(ANode);
            for (int k = 0; k < FK; ++k)
                FOut[k] += c[k];
            return true;
        }
        // Each node visited above the target depth costs one unit. The limit matters because
        // unknown nodes multiply the branches: with 3 categories and 12 unknown nodes in a row, up
        // to 531441 paths can lie ahead.
        if (--FLeft < 0)
            return false;
        const int v = FEvent[AD];
        if (v >= 0) {
            const std::int32_t c = FTree.Child(ANode, v);
            // A known node leaves one branch to follow. If it is missing, the image has no such
            // pattern: that adds nothing to the counts but is a complete answer, so the result is
            // true.
            return c == 0 || Walk(c, AD + 1);
        }
        // An unknown node matches any category, so the counts of all existing branches are summed.
        for (int k = 0; k < FK; ++k) {
            const std::int32_t c = FTree.Child(ANode, k);
            if (c && !Walk(c, AD + 1))
                return false;
        }
        return true;
    }
    const SearchTree &FTree;
    int FK;
    const int *FEvent = nullptr;
    int FDepth = 0;
    double *FOut = nullptr;
    long FLeft = 0;
};

std::string BaseName(const std::string &APath)
{
    const auto p = APath.find_last_of("/\\");
    return p == std::string::npos ? APath : APath.substr(p + 1);
}

void Line(const std::string &AText)
{
    // endl flushes, so progress can be seen while the simulation is still running.
    std::cout << AText << std::endl;
}

// Checks all input before simulating anything, builds a template and tree per multiple grid, then
// produces and writes the realizations one after the other.
int Run(const std::string &AParFile)
{
    const Params par = ReadParams(AParFile);
    const Grid3 ti = ReadGrd3(par.TrainingImage, "training image");
    // The realizations take the training image's value type and blank: the
    // nodes a mask leaves out are written as that blank, so a byte or word
    // image needs a blank its values can hold.
    if (ti.Type >= 2) {
        const double top = ti.Type == 2 ? 255 : 65535;
        if (!(ti.Blank >= 0 && ti.Blank <= top && ti.Blank == std::floor(ti.Blank))) {
            std::ostringstream blank;
            blank << ti.Blank;
            throw MpsError("the training image \"" + par.TrainingImage + "\" has the blank value " + blank.str()
                           + ", which its " + (ti.Type == 2 ? "byte" : "word")
                           + " values cannot hold (whole numbers 0 to " + (ti.Type == 2 ? "255" : "65535") + ")");
        }
    }
    const int nx = par.N[0], ny = par.N[1], nz = par.N[2];
    const std::size_t n = std::size_t(nx) * ny * nz;

    // Categories of the training image.
    std::vector<double> catValue;
    for (double v : ti.V) {
        if (std::isnan(v))
            continue;
        if (std::fabs(v - std::round(v)) > 1e-6)
            throw MpsError("the training image holds " + std::to_string(v)
                           + ", not a whole number: its values must be categories");
        if (std::find(catValue.begin(), catValue.end(), std::round(v)) == catValue.end()) {
            catValue.push_back(std::round(v));
            if (catValue.size() > 64)
                throw MpsError("the training image has more than 64 categories");
        }
    }
    if (catValue.empty())
        throw MpsError("the training image has no values");
    // Sorted so that a category's index follows its value and not the order in which the image
    // happens to show it.
    std::sort(catValue.begin(), catValue.end());
    const int K = static_cast<int>(catValue.size());
    // Gives the index of a category value, or -1 if the image lacks it. The tolerance lets text
    // such as "2.0000000001" match category 2.
    const auto categoryOf = [&](double v) {
        for (int k = 0; k < K; ++k)
            if (std::fabs(catValue[static_cast<std::size_t>(k)] - v) < 1e-6)
                return k;
        return -1;
    };
    std::vector<int> tiCat(ti.V.size());
    std::vector<double> target(static_cast<std::size_t>(K), 0.0);
    double tiCount = 0;
    for (std::size_t i = 0; i < ti.V.size(); ++i) {
        tiCat[i] = std::isnan(ti.V[i]) ? -1 : categoryOf(std::round(ti.V[i]));
        if (tiCat[i] >= 0) {
            target[static_cast<std::size_t>(tiCat[i])] += 1;
            tiCount += 1;
        }
    }
    // The shares sum to 1, and each is above 0 because every category was found in the image;
    // tiCount is at least 1 for the same reason.
    for (double &t : target)
        t /= tiCount;

    // Only the node counts are compared. Origin and cell size are not, so a grid is matched to the
    // simulation grid node by node.
    const auto checkSize = [&](const Grid3 &g, const std::string &AWhat) {
        if (g.Nx != nx || g.Ny != ny || g.Nz != nz)
            throw MpsError("the " + AWhat + " has " + std::to_string(g.Nx) + " x " + std::to_string(g.Ny) + " x "
                           + std::to_string(g.Nz) + " nodes; the simulation grid has " + std::to_string(nx) + " x "
                           + std::to_string(ny) + " x " + std::to_string(nz));
    };

    // Mask, hard data, soft data.
    std::vector<char> simulated(n, 1);
    // A mask node that is blank or 0 is left out; any other value means simulate.
    if (!par.MaskGrid.empty()) {
        const Grid3 mask = ReadGrd3(par.MaskGrid, "mask grid");
        checkSize(mask, "mask grid");
        for (std::size_t i = 0; i < n; ++i)
            simulated[i] = !std::isnan(mask.V[i]) && mask.V[i] != 0;
    }
    std::vector<int> hard(n, -1);
    std::vector<std::size_t> hardNodes;
    if (!par.HardData.empty()) {
        const Grid3 h = ReadGrd3(par.HardData, "hard-data grid");
        checkSize(h, "hard-data grid");
        for (std::size_t i = 0; i < n; ++i) {
            if (std::isnan(h.V[i]))
                continue;
            const int c = categoryOf(std::round(h.V[i]));
            if (c < 0 || std::fabs(h.V[i] - std::round(h.V[i])) > 1e-6)
                throw MpsError("the hard-data grid holds " + std::to_string(h.V[i])
                               + ", which is no category of the training image");
            // Hard data are kept on masked-out nodes too: they condition their neighbours and
            // appear in the output.
            hard[i] = c;
            hardNodes.push_back(i);
        }
    }
    std::vector<std::vector<double>> soft(static_cast<std::size_t>(K)); // per category, empty when none
    for (std::size_t s = 0; s < par.SoftFiles.size(); ++s) {
        double v = 0;
        const int c = RealNumber(par.SoftCategories[s], v) ? categoryOf(v) : -1;
        if (c < 0)
            throw MpsError("the soft-data category \"" + par.SoftCategories[s]
                           + "\" is no category of the training image");
        const Grid3 g = ReadGrd3(par.SoftFiles[s], "soft-data grid");
        checkSize(g, "soft-data grid \"" + par.SoftFiles[s] + "\"");
        for (double p : g.V)
            if (!std::isnan(p) && (p < -1e-9 || p > 1 + 1e-9))
                throw MpsError("the soft-data grid \"" + par.SoftFiles[s] + "\" holds " + std::to_string(p)
                               + ", not a probability from 0 to 1");
        // A category named twice keeps the grid read last.
        soft[static_cast<std::size_t>(c)] = g.V;
    }
    bool anySoft = false;
    for (const auto &s : soft)
        anySoft = anySoft || !s.empty();

    // One template and search tree per multiple grid.
    const int levels = par.MultipleGrids;
    const std::size_t maxTemplate = 200;
    std::vector<std::vector<Offset>> templates(static_cast<std::size_t>(levels));
    std::vector<SearchTree> trees;
    for (int g = 0; g < levels; ++g) {
        int size[3];
        for (int a = 0; a < 3; ++a) {
            // Goes from 0 on the finest grid to 1 on the coarsest. With sizes 3 to 5 and three
            // grids the templates are 3, 4 and 5 nodes wide; a single grid uses the largest size.
            const double f = levels > 1 ? double(g) / (levels - 1) : 1.0;
            size[a] = static_cast<int>(std::lround(par.TMin[a] + (par.TMax[a] - par.TMin[a]) * f));
        }
        // On an axis with one layer each offset along it would leave the grid or the image. In the
        // image that would end patterns early in BuildTree, so the template is made flat there.
        if (nz == 1 || ti.Nz == 1)
            size[2] = 1;
        if (ny == 1 || ti.Ny == 1)
            size[1] = 1;
        templates[static_cast<std::size_t>(g)] = MakeTemplate(size[0], size[1], size[2], 1 << g, maxTemplate);
        trees.push_back(BuildTree(tiCat, ti.Nx, ti.Ny, ti.Nz, templates[static_cast<std::size_t>(g)], K));
        if (par.Debug >= 1)
            Line("Search tree of multiple grid " + std::to_string(g + 1) + ": "
                 + std::to_string(templates[static_cast<std::size_t>(g)].size()) + " template nodes, "
                 + std::to_string(trees.back().Nodes()) + " tree nodes");
    }

    // Passing through 32 unsigned bits gives negative seeds a defined value of their own: -1
    // becomes 4294967295.
    std::uint64_t baseSeed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(par.Seed));
    if (par.Seed == 0)
        baseSeed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());

    const std::string tiName = BaseName(par.TrainingImage);
    std::vector<int> sim(n);
    std::vector<int> event;
    std::vector<int> informed;
    std::vector<double> counts(static_cast<std::size_t>(K)), prob(static_cast<std::size_t>(K));
    std::vector<double> current(static_cast<std::size_t>(K));
    std::vector<std::size_t> path;
    std::vector<std::pair<double, std::size_t>> keyed;
    const double entropyNorm = K > 1 ? std::log(double(K)) : 1.0;

    for (int r = 0; r < par.Realizations; ++r) {
        Line("Realization " + std::to_string(r + 1) + " of " + std::to_string(par.Realizations));
        // Each realization seeds its own generator from the base seed and its number, so with a
        // fixed seed realization 5 comes out the same however many are requested. The unsigned
        // products may wrap, which is well defined.
        std::mt19937_64 rng(baseSeed * 6364136223846793005ULL + static_cast<std::uint64_t>(r) * 1442695040888963407ULL
                            + 1);
        std::uniform_real_distribution<double> uni(0.0, 1.0);
        std::fill(current.begin(), current.end(), 0.0);
        double informedCount = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sim[i] = hard[i] >= 0 ? hard[i] : -1;
            if (sim[i] >= 0) {
                current[static_cast<std::size_t>(sim[i])] += 1;
                informedCount += 1;
            }
        }
        // Coarse to fine. Nodes filled on a coarser grid also belong to the finer ones and serve
        // there as conditioning data; the last pass has spacing 1 and reaches every node still
        // open.
        for (int g = levels - 1; g >= 0; --g) {
            const int s = 1 << g;
            const std::vector<Offset> &tmpl = templates[static_cast<std::size_t>(g)];
            Retriever retrieve(trees[static_cast<std::size_t>(g)], K);
            // Sized anew for each grid, since entry j of the event must describe node j of this
            // grid's template.
            event.assign(tmpl.size(), -1);
            // Hard data moved to the nearest node of this grid.
            std::vector<std::size_t> relocated;
            if (g > 0)
                for (std::size_t i : hardNodes) {
                    const int x = int(i % nx), y = int((i / nx) % ny), z = int(i / (std::size_t(nx) * ny));
                    // Rounds to the nearest multiple of the spacing, then caps at the last one
                    // inside the grid. With spacing 4 and nx = 8, x = 5 goes to (5 + 2) / 4 * 4 =
                    // 4, while x = 6 would go to 8 and is held at 4.
                    const int rx = std::min((x + s / 2) / s * s, (nx - 1) / s * s);
                    const int ry = std::min((y + s / 2) / s * s, (ny - 1) / s * s);
                    const int rz = std::min((z + s / 2) / s * s, (nz - 1) / s * s);
                    const std::size_t j = (std::size_t(rz) * ny + ry) * nx + rx;
                    // A node that already has a value keeps it, so a datum lying on this grid is
                    // not displaced and the first of several moved data wins. This must happen
                    // before the path is built, which skips filled nodes.
                    if (sim[j] < 0 && simulated[j]) {
                        sim[j] = hard[i];
                        relocated.push_back(j);
                    }
                }
            path.clear();
            for (int z = 0; z < nz; z += s)
                for (int y = 0; y < ny; y += s)
                    for (int x = 0; x < nx; x += s) {
                        const std::size_t i = (std::size_t(z) * ny + y) * nx + x;
                        if (sim[i] < 0 && simulated[i])
                            path.push_back(i);
                    }
            if (par.Path == 1) {
                std::shuffle(path.begin(), path.end(), rng);
            } else if (par.Path == 2) {
                // Preferential: the best-informed (lowest soft-data entropy) nodes
                // first, with the entropy factor as the share of randomness.
                keyed.clear();
                for (std::size_t i : path) {
                    // 1 is the highest normalised entropy, so nodes without usable soft data come
                    // last unless randomness moves them forward.
                    double h = 1.0;
                    if (anySoft) {
                        double e = 0, sum = 0;
                        for (int k = 0; k < K; ++k)
                            if (!soft[static_cast<std::size_t>(k)].empty()
                                && !std::isnan(soft[static_cast<std::size_t>(k)][i]))
                                sum += soft[static_cast<std::size_t>(k)][i];
                        if (sum > 0)
                            for (int k = 0; k < K; ++k)
                                if (!soft[static_cast<std::size_t>(k)].empty()
                                    && !std::isnan(soft[static_cast<std::size_t>(k)][i])) {
                                    // The probabilities given for a node need not sum to 1, so
                                    // they are scaled first. With two categories at 0.5 each the
                                    // entropy is log 2 and h is 1; at 1 and 0 it is 0 and the node
                                    // goes to the front.
                                    const double p = soft[static_cast<std::size_t>(k)][i] / sum;
                                    if (p > 0)
                                        e -= p * std::log(p);
                                }
                        if (sum > 0)
                            h = e / entropyNorm;
                    }
                    // The random part spans 0 to a quarter of the entropy factor, thus up to 1 at
                    // factor 4, as wide as the entropy itself. At factor 0 equal keys stay in grid
                    // order through the stable sort.
                    keyed.push_back({h + 0.25 * par.Entropy * uni(rng), i});
                }
                std::stable_sort(keyed.begin(), keyed.end(),
                                 [](const auto &a, const auto &b) { return a.first < b.first; });
                for (std::size_t k = 0; k < keyed.size(); ++k)
                    path[k] = keyed[k].second;
            }
            // At least 1, as a path of fewer than 10 nodes would otherwise give a remainder by
            // zero below.
            const std::size_t reportEvery = std::max<std::size_t>(1, path.size() / 10);
            for (std::size_t step = 0; step < path.size(); ++step) {
                const std::size_t i = path[step];
                const int x = int(i % nx), y = int((i / nx) % ny), z = int(i / (std::size_t(nx) * ny));
                informed.clear();
                for (std::size_t j = 0; j < tmpl.size(); ++j) {
                    const int ex = x + tmpl[j].Dx, ey = y + tmpl[j].Dy, ez = z + tmpl[j].Dz;
                    int v = -1;
                    if (ex >= 0 && ey >= 0 && ez >= 0 && ex < nx && ey < ny && ez < nz)
                        v = sim[(std::size_t(ez) * ny + ey) * nx + ex];
                    // The template runs nearest first, so a limit on conditioning nodes keeps the
                    // nearest known ones. The rest are entered as unknown, and informed lists the
                    // known positions in ascending order.
                    if (v >= 0 && (par.MaxCond < 0 || int(informed.size()) < par.MaxCond))
                        informed.push_back(int(j));
                    else
                        v = -1;
                    event[j] = v;
                }
                double total = 0;
                for (;;) {
                    // The tree is searched only as deep as the farthest known node. With positions
                    // 0, 3 and 7 known the depth is 8; once 7 is dropped it is 4, which needs
                    // fewer steps and matches at least as many patterns.
                    const int depth = informed.empty() ? 0 : informed.back() + 1;
                    const bool complete = retrieve.Sum(event, depth, counts, 200000);
                    total = std::accumulate(counts.begin(), counts.end(), 0.0);
                    // An exhausted search budget is treated like too few patterns: the event is
                    // shortened and tried again. The loop must end, since with no known node left
                    // the depth is 0 and the root's counts are taken.
                    if (informed.empty() || (complete && total > 0 && total >= par.MinNodeCount))
                        break;
                    event[static_cast<std::size_t>(informed.back())] = -1;
                    informed.pop_back();
                }
                for (int k = 0; k < K; ++k)
                    prob[static_cast<std::size_t>(k)] =
                        total > 0 ? counts[static_cast<std::size_t>(k)] / total : target[static_cast<std::size_t>(k)];
                if (anySoft) {
                    double sum = 0;
                    for (int k = 0; k < K; ++k) {
                        const auto &sk = soft[static_cast<std::size_t>(k)];
                        // The soft value acts through its ratio to the category's overall share. A
                        // pattern probability of 0.4 with soft value 0.6 and share 0.3 becomes 0.4
                        // * 0.6 / 0.3 = 0.8, while a soft value equal to the share changes
                        // nothing.
                        if (!sk.empty() && !std::isnan(sk[i]) && target[static_cast<std::size_t>(k)] > 0)
                            prob[static_cast<std::size_t>(k)] *= sk[i] / target[static_cast<std::size_t>(k)];
                        sum += prob[static_cast<std::size_t>(k)];
                    }
                    // Patterns and soft data can exclude each other's categories and leave nothing
                    // to draw from. The soft values then decide alone, and categories without one
                    // get 0.
                    if (sum <= 0)
                        for (int k = 0; k < K; ++k) {
                            const auto &sk = soft[static_cast<std::size_t>(k)];
                            prob[static_cast<std::size_t>(k)] = !sk.empty() && !std::isnan(sk[i]) ? sk[i] : 0.0;
                        }
                }
                // Servo system towards the training image's proportions.
                double sum = 0;
                for (int k = 0; k < K; ++k) {
                    const double cur = informedCount > 0 ? current[static_cast<std::size_t>(k)] / informedCount : 0.0;
                    double p = prob[static_cast<std::size_t>(k)];
                    // Only categories still in doubt are corrected; one the patterns rule out
                    // stays at 0. With probability 0.3, target share 0.2 and a share of 0.25 so
                    // far, it drops to 0.25.
                    if (informedCount > 0 && p > 0 && p < 1)
                        p += target[static_cast<std::size_t>(k)] - cur;
                    p = std::clamp(p, 0.0, 1.0);
                    prob[static_cast<std::size_t>(k)] = p;
                    sum += p;
                }
                // The last category is taken if rounding keeps the running sum from passing u.
                int drawn = K - 1;
                if (sum > 0) {
                    // u is scaled by the sum, so the clamped probabilities need no normalising.
                    // With 0.2, 0.5 and 0.1 the sum is 0.8; a draw of 0.5 gives u = 0.4, which
                    // falls in the second category.
                    double u = uni(rng) * sum, acc = 0;
                    for (int k = 0; k < K; ++k) {
                        acc += prob[static_cast<std::size_t>(k)];
                        if (u < acc) {
                            drawn = k;
                            break;
                        }
                    }
                } else {
                    // With no probability left at all, the most frequent category of the training
                    // image is used.
                    drawn = static_cast<int>(std::max_element(target.begin(), target.end()) - target.begin());
                }
                sim[i] = drawn;
                // Counted at once, so the servo correction at the next node already takes this
                // draw into account.
                current[static_cast<std::size_t>(drawn)] += 1;
                informedCount += 1;
                if (par.Debug >= 1 && (step + 1) % reportEvery == 0)
                    Line("  multiple grid " + std::to_string(g + 1) + ": "
                         + std::to_string((step + 1) * 100 / path.size()) + "%");
            }
            for (std::size_t j : relocated) {
                current[static_cast<std::size_t>(sim[j])] -= 1;
                informedCount -= 1;
                sim[j] = -1;
            }
        }
        Grid3 out;
        out.Nx = nx;
        out.Ny = ny;
        out.Nz = nz;
        out.MinX = par.Min[0];
        out.MinY = par.Min[1];
        out.MinZ = par.Min[2];
        out.Dx = par.Cell[0];
        out.Dy = par.Cell[1];
        out.Dz = par.Cell[2];
        out.Type = ti.Type;
        out.Blank = ti.Blank;
        out.V.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.V[i] = sim[i] >= 0 && (simulated[i] || hard[i] >= 0) ? catValue[static_cast<std::size_t>(sim[i])]
                                                                     : std::nan("");
        // File names count realizations from 0, while the messages count from 1.
        const std::string file = par.OutputFolder + "/" + tiName + "_sg_kv3d_" + std::to_string(r) + ".grd3";
        WriteGrd3(file, out);
        Line("Realization " + std::to_string(r + 1) + " written: " + file);
    }
    Line("Simulation finished");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: ekorsnesim <parameter file>" << std::endl;
        return 1;
    }
    // Errors derived from std::exception end here, including a failed allocation for a large grid,
    // so they also give a message and exit code 1.
    try {
        return Run(argv[1]);
    } catch (const std::exception &e) {
        std::cout << "ekorsnesim: error: " << e.what() << std::endl;
        return 1;
    }
}
