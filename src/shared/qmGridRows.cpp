/*
 * Hands out the rows of a 2D grid as doubles and streams result rows into a Surfer 7 file. When
 * reading, the constructor picks one of three routes: blocks from the binary file of a header-only
 * grid, the grid's own memory if it holds doubles, or a one-row conversion buffer. Row serves each
 * request by that route and calls FillBlock when the row lies outside the loaded block. When
 * writing, a provisional header goes out first and rows follow at fixed places. Commit then fills
 * the gaps, rewrites the header with the final value range and puts the file in place.
 */
#include "qmGridRows.h"

#include "qmGridConvert.h"
#include "qmGridFileIO.h"
#include "qmGridFilesCommon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace qmgrid;

namespace {

// Tags are compared as little-endian integers, so 0x42525344 stands in the file as the bytes D, S,
// R, B.
constexpr std::uint32_t RowsTagDSRB = 0x42525344;
constexpr std::uint32_t RowsTagGRID = 0x44495247;
constexpr std::uint32_t RowsTagDATA = 0x41544144;

// About 4 MB of doubles per block of rows read from a file.
constexpr std::int64_t RowsBlockBytes = 4 << 20;

// The start of the node values of a Surfer 7 file whose grid section matches
// ANX x ANY nodes, and the file's blank value; false when there is none.
bool FindSurfer7Data(TBinaryFile &AFile, std::int32_t ANX, std::int32_t ANY, std::int64_t &ADataStart, double &ABlank)
{
    // Walks the sections, each an 8-byte head (tag and length) followed by its content. Every turn
    // seeks to pos again, so it does not matter how much of a section was read.
    const std::int64_t size = AFile.Size();
    std::int64_t pos = 0, nRow = -1, nCol = -1;
    while (pos + 8 <= size) {
        AFile.Seek(pos);
        const std::uint32_t tag = AFile.ReadValue<std::uint32_t>();
        const std::uint32_t stored = AFile.ReadValue<std::uint32_t>();
        std::int64_t length = stored;
        // 72 bytes are the two 32-bit node counts and eight doubles read here; the last double is
        // the blank value.
        if (tag == RowsTagGRID && stored >= 72) {
            nRow = AFile.ReadValue<std::int32_t>();
            nCol = AFile.ReadValue<std::int32_t>();
            double d[8];
            AFile.Read(d, sizeof(d));
            ABlank = d[7];
        } else if (tag == RowsTagDATA) {
            // The counts start at -1, so a data section met before a grid section does not match.
            if (nRow != ANY || nCol != ANX)
                return false;
            // The length comes from the node counts, in 64 bits, because the stored field has 32:
            // 30000 x 20000 nodes take 4,800,000,000 bytes, more than it can hold.
            length = nRow * nCol * 8;
            if (!Surfer7DataLengthMatches(stored, length) || pos + 8 + length > size)
                return false;
            ADataStart = pos + 8;
            return true;
        } else if (tag != RowsTagDSRB && pos == 0) {
            // An unknown tag at the start means another kind of file; further on, an unknown
            // section is skipped by its length.
            return false;
        }
        pos += 8 + length;
    }
    return false;
}

// A header-only grid whose geometry is the whole of its Surfer file.
bool StreamableFile(const TGrid &AGrid)
{
    return AGrid.HeaderOnly() && AGrid.Is2D() && !AGrid.ExtractedGrid() && !AGrid.FileName().isEmpty()
           && (AGrid.GridFileFormat() == TGridFileFormat::gffSurferBin7
               || AGrid.GridFileFormat() == TGridFileFormat::gffSurferBin6);
}

// A value read from a file as the grid would hold it, as a double.
inline double AsHeld(double AValue, TGridValueType AType)
{
    // Passing through the grid's own type gives the same number as a loaded grid would: 0.1 in a
    // single-precision grid comes back as about 0.100000001. The byte and word blanks become the
    // double blank.
    switch (AType) {
    case TGridValueType::gvtSingle: return static_cast<double>(static_cast<float>(AValue));
    case TGridValueType::gvtDouble: return AValue;
    case TGridValueType::gvtByte: {
        const std::uint8_t b = ToByte(AValue);
        return b == TGrid::ByteBlank ? TGrid::DoubleBlank : b;
    }
    case TGridValueType::gvtWord: {
        const std::uint16_t w = ToWord(AValue);
        return w == TGrid::WordBlank ? TGrid::DoubleBlank : w;
    }
    }
    return AValue;
}

} // namespace

// ---- TGridRowSource ---------------------------------------------------------------------

bool TGridRowSource::CanRead(const TGrid &AGrid)
{
    return (!AGrid.HeaderOnly() && AGrid.HasValues()) || StreamableFile(AGrid);
}

// Keeps a reference to the grid, which must outlive the source. Throws EGridFileError when a file
// to be streamed does not fit the grid's node counts.
TGridRowSource::TGridRowSource(const TGrid &AGrid) : FGrid(AGrid)
{
    // At least 1, as the block size below is divided by it.
    const std::int32_t nx = std::max(AGrid.NumNodesX(), 1);
    if (StreamableFile(AGrid)) {
        FFile = std::make_unique<TBinaryFile>(AGrid.FileName(), TBinaryFile::TMode::Read);
        bool found = false;
        if (AGrid.GridFileFormat() == TGridFileFormat::gffSurferBin7) {
            found = FindSurfer7Data(*FFile, AGrid.NumNodesX(), AGrid.NumNodesY(), FDataStart, FFileBlank);
        } else {
            // Surfer 6 values are 4-byte floats after a 56-byte header. The test is on length: 100
            // x 50 nodes need 56 + 20000 = 20056 bytes.
            FFileValueBytes = 4;
            FDataStart = 56;
            found = FFile->Size() >= FDataStart + std::int64_t(AGrid.NumNodesX()) * AGrid.NumNodesY() * 4;
        }
        if (!found)
            throw EGridFileError(
                QStringLiteral("The grid file no longer matches its header: %1").arg(AGrid.FileName()).toStdString());
        // Whole rows per block: with 1000 nodes a row, 4194304 / 8000 gives 524 rows. The clamp
        // keeps one row for very wide grids and no more rows than the grid has.
        FBlockCapacity = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(RowsBlockBytes / (std::int64_t(nx) * 8), 1, std::max(AGrid.NumNodesY(), 1)));
        FBlock.resize(static_cast<std::size_t>(FBlockCapacity) * nx);
        if (FFileValueBytes == 4)
            FFloats.resize(FBlock.size());
    } else if (AGrid.GridValueType() != TGridValueType::gvtDouble) {
        FBlockCapacity = 1;
        FBlock.resize(static_cast<std::size_t>(nx));
    }
}

// Defined here because the header only declares TBinaryFile, and unique_ptr needs the complete
// type to delete it.
TGridRowSource::~TGridRowSource() = default;

void TGridRowSource::FillBlock(std::int32_t AFirstRow)
{
    const std::int32_t nx = FGrid.NumNodesX();
    // The last block may be shorter: 1000 rows at a capacity of 524 load as 524 and then 476.
    const std::int32_t rows = std::min(FBlockCapacity, FGrid.NumNodesY() - AFirstRow);
    const std::int64_t n = std::int64_t(rows) * nx;
    FFile->Seek(FDataStart + std::int64_t(AFirstRow) * nx * FFileValueBytes);
    const TGridValueType type = FGrid.GridValueType();
    if (FFileValueBytes == 4) {
        FFile->Read(FFloats.data(), n * 4);
        for (std::int64_t i = 0; i < n; ++i) {
            // The blank test comes before the conversion, so that a blank is not turned into an
            // ordinary byte or word value.
            const float v = FFloats[static_cast<std::size_t>(i)];
            FBlock[static_cast<std::size_t>(i)] =
                TGrid::IsSurferBlankValue(v) ? TGrid::DoubleBlank : AsHeld(static_cast<double>(v), type);
        }
    } else {
        FFile->Read(FBlock.data(), n * 8);
        const double fileBlank = FFileBlank;
        // A node is blank by the file's own blank value or by the Surfer one; both become
        // DoubleBlank, so callers test for a single value.
        for (double &v : FBlock)
            v = v == fileBlank || TGrid::IsSurferBlankValue(v) ? TGrid::DoubleBlank : AsHeld(v, type);
    }
    FBlockFirst = AFirstRow;
    FBlockRows = rows;
}

const double *TGridRowSource::Row(std::int32_t AY)
{
    const std::int32_t nx = FGrid.NumNodesX();
    if (FFile) {
        // FBlockRows is 0 at first, so the first call loads. A block starts at the row asked for,
        // not at a multiple of the capacity, which is why ascending order needs the fewest reads.
        if (AY < FBlockFirst || AY >= FBlockFirst + FBlockRows)
            FillBlock(AY);
        return FBlock.data() + std::int64_t(AY - FBlockFirst) * nx;
    }
    // Points straight into the grid's memory, with no copy and no buffer.
    if (FGrid.GridValueType() == TGridValueType::gvtDouble)
        return FGrid.RowDouble(AY, 0);
    double *out = FBlock.data();
    switch (FGrid.GridValueType()) {
    case TGridValueType::gvtSingle: {
        const float *r = FGrid.RowSingle(AY, 0);
        for (std::int32_t x = 0; x < nx; ++x)
            out[x] = TGrid::IsSurferBlankValue(r[x]) ? TGrid::DoubleBlank : static_cast<double>(r[x]);
        break;
    }
    case TGridValueType::gvtByte: {
        const std::uint8_t *r = FGrid.RowByte(AY, 0);
        for (std::int32_t x = 0; x < nx; ++x)
            out[x] = r[x] == TGrid::ByteBlank ? TGrid::DoubleBlank : r[x];
        break;
    }
    case TGridValueType::gvtWord: {
        const std::uint16_t *r = FGrid.RowWord(AY, 0);
        for (std::int32_t x = 0; x < nx; ++x)
            out[x] = r[x] == TGrid::WordBlank ? TGrid::DoubleBlank : r[x];
        break;
    }
    case TGridValueType::gvtDouble: break;
    }
    return out;
}

// ---- TSurfer7RowWriter ------------------------------------------------------------------

namespace {

// Writes the 100 bytes before the values: 12 for the first section, 8 + 72 for the grid section
// and 8 for the head of the data section. AAt overwrites them at the start of the file instead of
// appending.
void PutSurfer7Header(TReplaceFile &AFile, const TGrid &AGeometry, double AMin, double AMax, bool AAt)
{
    char header[100];
    // Copied with memcpy because fields such as the double at offset 28 are not aligned.
    auto put32 = [&](int offset, std::int32_t v) { std::memcpy(header + offset, &v, 4); };
    auto putU32 = [&](int offset, std::uint32_t v) { std::memcpy(header + offset, &v, 4); };
    auto put64 = [&](int offset, double v) { std::memcpy(header + offset, &v, 8); };
    putU32(0, RowsTagDSRB);
    put32(4, 4);
    put32(8, AGeometry.Version());
    putU32(12, RowsTagGRID);
    put32(16, 72);
    put32(20, AGeometry.NumNodesY());
    put32(24, AGeometry.NumNodesX());
    put64(28, AGeometry.MinX());
    put64(36, AGeometry.MinY());
    put64(44, AGeometry.NodeSpacingX());
    put64(52, AGeometry.NodeSpacingY());
    put64(60, AMin);
    put64(68, AMax);
    put64(76, 0.0);
    put64(84, TGrid::DoubleBlank);
    putU32(92, RowsTagDATA);
    putU32(96, Surfer7StoredLength(static_cast<std::int64_t>(AGeometry.NumNodesX()) * AGeometry.NumNodesY() * 8));
    if (AAt)
        AFile.WriteAt(0, header, sizeof(header));
    else
        AFile.Write(header, sizeof(header));
}

} // namespace

TSurfer7RowWriter::TSurfer7RowWriter(const QString &AFileName, const TGrid &AGeometry)
    : FFile(std::make_unique<TReplaceFile>(AFileName)),
      FGeometry(AGeometry),
      FNumX(AGeometry.NumNodesX()),
      FNumY(AGeometry.NumNodesY()),
      FRowMin(static_cast<std::size_t>(std::max(FNumY, 0)), 1e100),
      FRowMax(static_cast<std::size_t>(std::max(FNumY, 0)), -1e100),
      FRowWritten(static_cast<std::size_t>(std::max(FNumY, 0)), 0)
{
    // The range 0 to 0 holds the place until Commit knows the real one; the rows can then start at
    // byte 100.
    PutSurfer7Header(*FFile, AGeometry, 0, 0, false);
    FFile->Flush();
}

TSurfer7RowWriter::~TSurfer7RowWriter() = default;

// Blanks are written but left out of the range: a first row of 3, blank, -1 gives -1 to 3.
void TSurfer7RowWriter::WriteRow(const double *ARow)
{
    double mn = FMin, mx = FMax;
    for (std::int32_t x = 0; x < FNumX; ++x) {
        const double v = ARow[x];
        if (TGrid::IsSurferBlankValue(v))
            continue;
        mn = v < mn ? v : mn;
        mx = v > mx ? v : mx;
    }
    FMin = mn;
    FMax = mx;
    FFile->Write(ARow, std::int64_t(FNumX) * 8);
    ++FRowsWritten;
}

void TSurfer7RowWriter::WriteRowAt(std::int32_t AY, const float *ARow)
{
    if (AY < 0 || AY >= FNumY)
        return;
    // Tells Commit to look for gaps row by row; atomic because several threads may set it at once.
    FInPlace = true;
    // Local to the call, so threads writing different rows share no buffer.
    std::vector<double> out(static_cast<std::size_t>(std::max(FNumX, 0)));
    double mn = 1e100, mx = -1e100;
    for (std::int32_t x = 0; x < FNumX; ++x) {
        const double v = ARow[x];
        if (TGrid::IsSurferBlankValue(v) || !std::isfinite(v)) {
            out[static_cast<std::size_t>(x)] = TGrid::DoubleBlank;
            continue;
        }
        out[static_cast<std::size_t>(x)] = v;
        mn = v < mn ? v : mn;
        mx = v > mx ? v : mx;
    }
    const std::int64_t rowBytes = std::int64_t(FNumX) * 8;
    // Row 3 of a grid 1000 nodes wide starts at 100 + 3 * 8000 = 24100.
    FFile->WriteAtUnbuffered(100 + rowBytes * AY, out.data(), rowBytes);
    // Each row keeps its own range, replaced when the row is written again. Threads touch separate
    // elements; FRowWritten holds char because vector<bool> would pack neighbouring rows into one
    // byte.
    FRowMin[static_cast<std::size_t>(AY)] = mn;
    FRowMax[static_cast<std::size_t>(AY)] = mx;
    FRowWritten[static_cast<std::size_t>(AY)] = 1;
}

// Reads the per-row records without a lock, so the threads that write rows must have finished. An
// unwritten row has the range 1e100 to -1e100, which leaves the total unchanged.
void TSurfer7RowWriter::WriteBlankRowsAt()
{
    const std::vector<double> blank(static_cast<std::size_t>(std::max(FNumX, 0)), TGrid::DoubleBlank);
    const std::int64_t rowBytes = std::int64_t(FNumX) * 8;
    for (std::int32_t y = 0; y < FNumY; ++y) {
        const auto i = static_cast<std::size_t>(y);
        if (!FRowWritten[i])
            FFile->WriteAtUnbuffered(100 + rowBytes * y, blank.data(), rowBytes);
        FMin = std::min(FMin, FRowMin[i]);
        FMax = std::max(FMax, FRowMax[i]);
    }
}

void TSurfer7RowWriter::Commit()
{
    if (FInPlace) {
        WriteBlankRowsAt();
    } else if (FRowsWritten < FNumY) {
        const std::vector<double> blank(static_cast<std::size_t>(std::max(FNumX, 0)), TGrid::DoubleBlank);
        while (FRowsWritten < FNumY) {
            FFile->Write(blank.data(), std::int64_t(FNumX) * 8);
            ++FRowsWritten;
        }
    }
    // The header comes after the filling because WriteBlankRowsAt is what gathers FMin and FMax
    // for rows written in place.
    PutSurfer7Header(*FFile, FGeometry, FMin, FMax, true);
    FFile->Commit();
}
