// GRD3 binary and ASCII grids (the system's own 3D grid files), ArcInfo ASCII
// grids and Vertical Mapper grids.
#include "qmGrid.h"
#include "qmGridConvert.h"
#include "qmGridFileIO.h"
#include "qmGridFilesCommon.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace qmgrid;

namespace {

// The fixed fields fill this size exactly: the last block starts at byte 36 and holds eight
// doubles, 36 + 64 = 100. A field added to the header would move the values and make existing
// files unreadable.
constexpr std::int64_t GRD3HeaderSize = 100;
// The values follow a header block of this size, whose last byte, at index 1023, tells how wide
// each value is.
constexpr std::int64_t VMDataStart = 1024;

// Bytes one node takes in the file. The size check and the type switches depend on these widths
// matching the C++ types used to read the values: float, double, uint8_t and uint16_t.
std::int64_t ValueWidth(TGridValueType AType)
{
    switch (AType) {
    case TGridValueType::gvtSingle: return 4;
    case TGridValueType::gvtDouble: return 8;
    case TGridValueType::gvtByte: return 1;
    case TGridValueType::gvtWord: return 2;
    }
    // Reached only when AType holds a number outside the four cases. ReadGRD3Header rejects such
    // types before it calls this.
    return 8;
}

// The fixed header in host form. The counts are widened to 64 bits so that products such as NX *
// NY * NZ * width are not computed in 32 bits. ReadGRD3Header returns it only after the counts
// have been checked against the file size.
struct TGRD3Header
{
    std::int32_t HeaderSize = 0;
    TGridValueType ValueType = TGridValueType::gvtSingle;
    double BlankValue = 0;
    std::int64_t NX = 0, NY = 0, NZ = 0;
    double MinX = 0, MinY = 0, MinZ = 0, DX = 0, DY = 0, DZ = 0, MinValue = 0, MaxValue = 0;
};

// Reads the header from the current file position, which must be the start of the file. Each field
// is copied out by byte offset instead of through a struct, because the doubles start at offsets
// such as 36 that are not multiples of 8 and a plain struct would get padding there.
TGRD3Header ReadGRD3Header(TBinaryFile &AFile, const QString &AFileName)
{
    char h[GRD3HeaderSize];
    AFile.Read(h, sizeof(h));
    TGRD3Header r;
    std::int32_t type, nx, ny, nz;
    std::memcpy(&r.HeaderSize, h + 8, 4);
    std::memcpy(&type, h + 12, 4);
    std::memcpy(&r.BlankValue, h + 16, 8);
    std::memcpy(&nx, h + 24, 4);
    std::memcpy(&ny, h + 28, 4);
    std::memcpy(&nz, h + 32, 4);
    double d[8];
    std::memcpy(d, h + 36, sizeof(d));
    // Just the low byte selects the type; the upper three bytes are ignored, so a stored 0x0102 is
    // read as type 2.
    const int typeByte = type & 0xFF;
    if (typeByte > 3)
        throw EGridFileError(
            QStringLiteral("Unsupported GRD3 grid value type %1: %2").arg(typeByte).arg(AFileName).toStdString());
    // The stored number is the enum's own number, and SaveGRD3Binary writes it the same way.
    // Renumbering TGridValueType would therefore change the meaning of existing files.
    r.ValueType = static_cast<TGridValueType>(typeByte);
    r.NX = nx;
    r.NY = ny;
    r.NZ = nz;
    r.MinX = d[0];
    r.MinY = d[1];
    r.MinZ = d[2];
    r.DX = d[3];
    r.DY = d[4];
    r.DZ = d[5];
    r.MinValue = d[6];
    r.MaxValue = d[7];
    // Must come after the type is known, as the width enters the check. For 10 x 10 x 2 Double
    // nodes the file needs at least 100 + 200 * 8 = 1700 bytes. Zero and negative counts are
    // rejected here too, before a caller allocates or divides by them.
    CheckBinaryNodeCounts(AFileName, r.NX, r.NY, r.NZ, ValueWidth(r.ValueType), GRD3HeaderSize, AFile.Size());
    return r;
}

// Reads the values of a GRD3 file of value type T into the grid.
template <class T> void ReadGRD3Values(TGrid &AGrid, TBinaryFile &AFile, const TGRD3Header &AHeader, bool AExtracted)
{
    // Copied to a local so that the lambda, which runs once per value, captures a plain double
    // instead of going through the header.
    const double fileBlank = AHeader.BlankValue;
    // The file's own blank and the grid's blank both give blank nodes.
    const auto isBlank = [fileBlank, &AGrid](T v) {
        const double d = static_cast<double>(v);
        return d == fileBlank || AGrid.IsBlankValue(d);
    };
    // A full read relies on the grid having been set up with the file's own node counts, since
    // ReadAllRows places the values by flat index. An extracted grid has its own size and goes
    // through the box reader below.
    if (!AExtracted) {
        AFile.Seek(GRD3HeaderSize);
        ReadAllRows<T>(AGrid, AFile, AHeader.NX, AHeader.NY, AHeader.NZ, isBlank);
        return;
    }
    // Layers are matched by index from 0, with no offset in Z. The smaller count limits the loop,
    // so neither the file nor the grid is addressed past its last layer.
    const std::int64_t layers = std::min<std::int64_t>(AHeader.NZ, AGrid.NumNodesZ());
    // ReadBoxRows returns false when the grid has no values or its box misses the file in X and Y.
    // Neither depends on the layer, so a failure at the first layer holds for the rest and the
    // loop can stop.
    for (std::int64_t z = 0; z < layers; ++z)
        if (!ReadBoxRows<T>(AGrid, AFile, GRD3HeaderSize, AHeader.NX, AHeader.NY, z, isBlank,
                            static_cast<std::int32_t>(z)))
            break;
}

// One layer of a GRD3 file into a 2D Double grid.
template <class T> void ReadGRD3Slice(TGrid &AGrid, TBinaryFile &AFile, const TGRD3Header &AHeader, std::int64_t ALayer)
{
    // The slice is placed by index, not by coordinates: file node (0, 0) goes to grid node (0, 0),
    // and the part common to both sizes is filled. Grid nodes beyond the file's columns or rows
    // keep what they held.
    const double fileBlank = AHeader.BlankValue;
    const bool discrete = std::is_integral_v<T>;
    // Byte and Word values are whole numbers, so the blank is rounded before comparing. A header
    // blank of 254.9999999 then still matches the value 255, which an exact comparison would miss.
    const double discreteBlank = std::nearbyint(fileBlank);
    const auto isBlank = [&](T v) {
        const double d = static_cast<double>(v);
        // Integer types are tested against the header blank alone. The Surfer blank is a huge
        // floating-point number that no Byte or Word can hold, so that test applies to float and
        // double.
        return discrete ? d == discreteBlank : (d == fileBlank || TGrid::IsSurferBlankValue(d));
    };
    const std::int64_t nx = std::min<std::int64_t>(AHeader.NX, AGrid.NumNodesX());
    const std::int64_t ny = std::min<std::int64_t>(AHeader.NY, AGrid.NumNodesY());
    std::vector<T> row(static_cast<std::size_t>(nx));
    for (std::int64_t y = 0; y < ny; ++y) {
        // Each row needs its own seek because just the first nx columns are read. With NX = 4, NY
        // = 3, layer 2, row 1 and float values the row starts at 100 + ((2 * 3 + 1) * 4) * 4 =
        // 212.
        AFile.Seek(GRD3HeaderSize + ((ALayer * AHeader.NY + y) * AHeader.NX) * static_cast<std::int64_t>(sizeof(T)));
        AFile.Read(row.data(), nx * static_cast<std::int64_t>(sizeof(T)));
        StoreFileRow(AGrid, AGrid.NodeIndex(0, static_cast<std::int32_t>(y), 0), row.data(), nx, isBlank);
    }
}

// A header number in either decimal separator; blanks and tabs are ignored.
bool ReadHeaderNumber(std::string AText, double &AValue)
{
    // AText is taken by value, so the caller's line stays intact. Blanks are dropped inside the
    // number as well as around it: "1 000,5" becomes "1000.5" after the comma is replaced.
    AText.erase(std::remove_if(AText.begin(), AText.end(), [](char c) { return c == ' ' || c == '\t'; }), AText.end());
    std::replace(AText.begin(), AText.end(), ',', '.');
    // A key with nothing after it counts as 0 rather than as an error. For ncols and nrows the
    // range check in ReadArcASCIIHeader then rejects the 0; an xllcorner without a number stands
    // for 0.
    if (AText.empty()) {
        AValue = 0;
        return true;
    }
    return ParseDouble(AText, AValue);
}

std::string Lower(std::string s)
{
    // tolower is defined only for unsigned char values and EOF, so a char that may be negative is
    // cast first.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Answers True at the first line with ",", False at the first line with "."
// (and no ","), False after 1001 lines with neither.
bool IsCommaDecimalFile(const QString &AFileName)
{
    // Uses its own reader, so the caller's reader still starts at the top of the file. On each
    // line the comma is looked for first: a line with both characters counts as a comma file.
    TTextReader reader(AFileName);
    std::string line;
    for (int n = 0; n < 1001 && reader.ReadLine(line); ++n) {
        if (line.find(',') != std::string::npos)
            return true;
        if (line.find('.') != std::string::npos)
            return false;
    }
    return false;
}

// What ReadArcASCIIHeader has gathered so far. Counts of -1 and the Have flags tell a missing line
// from a stored 0, which is a valid corner coordinate. The Center flags decide whether
// OpenArcASCII shifts the corner by half a cell.
struct TArcHeader
{
    std::int64_t NCols = -1, NRows = -1;
    double XLL = 0, YLL = 0, DX = 0, DY = 0;
    bool XCenter = false, YCenter = false, HaveX = false, HaveY = false, HaveCell = false;
    // Used when the file has no nodata_value line; values close to the grid's own blank then still
    // become blank.
    double NoData = TGrid::DoubleBlank;
    std::string FirstDataLine; // a data line read while looking for header lines
};

// Reads key and number lines in any order and in any letter case until nodata_value or a line that
// does not start with a known key. It throws if a required entry is missing. On return the reader
// stands behind the last line taken, which is why a data line already read has to travel in the
// result.
TArcHeader ReadArcASCIIHeader(TTextReader &AReader, const QString &AFileName)
{
    TArcHeader h;
    std::string line;
    bool haveDX = false, haveDY = false;
    while (AReader.ReadLine(line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        // The key ends at the first blank or tab; what follows is the number. A line with a key
        // alone gives an empty rest, which ReadHeaderNumber turns into 0.
        const std::size_t end = line.find_first_of(" \t", start);
        const std::string key = Lower(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        const std::string rest = end == std::string::npos ? std::string() : line.substr(end);
        double v = 0;
        const bool known = key == "ncols" || key == "nrows" || key == "xllcorner" || key == "xllcenter"
                           || key == "yllcorner" || key == "yllcenter" || key == "cellsize" || key == "dx"
                           || key == "dy" || key == "nodata_value";
        // An unknown first word means the values have begun. The line is kept whole, since the
        // reader has already moved past it and its numbers would otherwise be lost.
        if (!known) {
            h.FirstDataLine = line;
            break;
        }
        if (!ReadHeaderNumber(rest, v))
            throw EGridFileError(QStringLiteral("Invalid ArcInfo ASCII grid header line '%1': %2")
                                     .arg(QString::fromLatin1(line.data(), static_cast<int>(line.size())), AFileName)
                                     .toStdString());
        const auto count = [&](double c) {
            // The condition is written as a negation so that NaN fails it too. It also has to come
            // before the cast, as converting an out-of-range double to an integer is undefined. A
            // fraction is cut off: 10.7 gives 10.
            if (!(c >= 1 && c <= 2147483647.0))
                throw EGridFileError(
                    QStringLiteral("Invalid ArcInfo ASCII grid header: %1").arg(AFileName).toStdString());
            return static_cast<std::int64_t>(c);
        };
        if (key == "ncols")
            h.NCols = count(v);
        else if (key == "nrows")
            h.NRows = count(v);
        else if (key == "xllcorner" || key == "xllcenter") {
            h.XLL = v;
            h.XCenter = key == "xllcenter";
            h.HaveX = true;
        } else if (key == "yllcorner" || key == "yllcenter") {
            h.YLL = v;
            h.YCenter = key == "yllcenter";
            h.HaveY = true;
        } else if (key == "cellsize") {
            // One size serves both axes. Lines are applied in file order, so a later dx or dy line
            // replaces the value for its axis.
            h.DX = h.DY = v;
            h.HaveCell = true;
        } else if (key == "dx") {
            h.DX = v;
            haveDX = true;
        } else if (key == "dy") {
            h.DY = v;
            haveDY = true;
        } else if (key == "nodata_value") {
            h.NoData = v;
            break; // the values start on the next line
        }
    }
    // dx and dy count as a cell size only as a pair. One of them alone leaves the other spacing at
    // 0, and the check below rejects the header unless there was a cellsize line.
    if (haveDX && haveDY)
        h.HaveCell = true;
    if (h.NCols < 0 || h.NRows < 0 || !h.HaveX || !h.HaveY || !h.HaveCell)
        throw EGridFileError(QStringLiteral("Invalid ArcInfo ASCII grid header: %1").arg(AFileName).toStdString());
    return h;
}

// Number tokens of the data: first those of a line read with the header,
// then the rest of the file.
class TArcValueReader
{
public:
    // Splits the saved line at once into tokens and keeps copies of them, so AFirstLine need not
    // outlive the constructor. AReader is held by reference and must live as long as this object.
    // An empty line gives no tokens, and Next then reads from the file straight away.
    TArcValueReader(TTextReader &AReader, const std::string &AFirstLine, bool AComma) : FReader(AReader), FComma(AComma)
    {
        std::size_t p = 0;
        while (p < AFirstLine.size()) {
            const std::size_t s = AFirstLine.find_first_not_of(" \t\r", p);
            if (s == std::string::npos)
                break;
            // Carriage return is a separator here, so a line that kept its "\r" does not end with
            // a token such as "12\r".
            const std::size_t e = AFirstLine.find_first_of(" \t\r", s);
            FPending.push_back(AFirstLine.substr(s, e == std::string::npos ? std::string::npos : e - s));
            p = e == std::string::npos ? AFirstLine.size() : e;
        }
    }
    // Returns the values in file order. Each call consumes one, so callers must also call it for
    // nodes they do not need, or all later values would shift.
    double Next()
    {
        if (FNext < FPending.size()) {
            std::string t = FPending[FNext++];
            // Only the pending tokens need their commas replaced here; for values from the file
            // the reader is told about the comma by its argument.
            if (FComma)
                std::replace(t.begin(), t.end(), ',', '.');
            double v;
            if (!ParseDouble(t, v))
                FReader.FailNumber(t);
            return v;
        }
        return FReader.ReadDouble(FComma);
    }

private:
    TTextReader &FReader;
    bool FComma;
    std::vector<std::string> FPending;
    std::size_t FNext = 0;
};

} // namespace

// ---- GRD3 binary ---------------------------------------------------------------------------

void TGrid::OpenGRD3Binary(const QString &AFileName)
{
    // Three ways lead through this method: one layer into a 2D grid, a box into an extracted grid,
    // or the whole file into a grid set up from the header. The slice is tested first and wins if
    // both flags are set.
    FFileName = AFileName;
    TBinaryFile file(AFileName, TBinaryFile::TMode::Read);
    const TGRD3Header h = ReadGRD3Header(file, AFileName);
    FHeaderSize = h.HeaderSize;
    // The header stores origin and spacing, not the far edge. The last node lies NX - 1 steps from
    // the first: origin 100, spacing 10 and 5 nodes give 140.
    const double maxX = h.MinX + h.DX * static_cast<double>(h.NX - 1);
    const double maxY = h.MinY + h.DY * static_cast<double>(h.NY - 1);
    const double maxZ = h.MinZ + h.DZ * static_cast<double>(h.NZ - 1);

    if (FExtractedSlice) {
        ResetValueProperties();
        // Checked before HasValues, so a wrong layer number is reported even for a grid that holds
        // no values. ReadGRD3Slice itself does not check the layer.
        if (FExtractedSliceIdx < 0 || FExtractedSliceIdx >= h.NZ)
            throw EGridFileError(QStringLiteral("Layer %1 is not in the grid file %2")
                                     .arg(FExtractedSliceIdx)
                                     .arg(AFileName)
                                     .toStdString());
        if (!HasValues())
            return;
        switch (h.ValueType) {
        case TGridValueType::gvtSingle: ReadGRD3Slice<float>(*this, file, h, FExtractedSliceIdx); break;
        case TGridValueType::gvtDouble: ReadGRD3Slice<double>(*this, file, h, FExtractedSliceIdx); break;
        case TGridValueType::gvtByte: ReadGRD3Slice<std::uint8_t>(*this, file, h, FExtractedSliceIdx); break;
        case TGridValueType::gvtWord: ReadGRD3Slice<std::uint16_t>(*this, file, h, FExtractedSliceIdx); break;
        }
        return;
    }
    if (FExtractedGrid) {
        ResetValueProperties();
        FillBlanks();
        // Needs the file's origin and spacing. The offsets it sets are what ReadBoxRows uses to
        // find the grid's box in the file, so it must run before the values are read.
        ComputeSubGridOffsets(h.MinX, h.MinY, h.DX, h.DY);
    } else {
        InitGridInternal(h.MinX, h.MinY, h.MinZ, maxX, maxY, maxZ, static_cast<std::int32_t>(h.NX),
                         static_cast<std::int32_t>(h.NY), static_cast<std::int32_t>(h.NZ), true, h.ValueType, false);
        // The range is taken from the header as stored, without scanning the values. It is set
        // after InitGridInternal so that nothing done there can replace it, and before the
        // header-only return so that such a grid has its range too.
        FMinValue = h.MinValue;
        FMaxValue = h.MaxValue;
        if (FHeaderOnly)
            return;
    }
    if (FExtractedGrid && !HasValues())
        return;
    // The case picks the type as it lies in the file. The grid may hold another type, since the
    // row readers convert while storing.
    switch (h.ValueType) {
    case TGridValueType::gvtSingle: ReadGRD3Values<float>(*this, file, h, FExtractedGrid); break;
    case TGridValueType::gvtDouble: ReadGRD3Values<double>(*this, file, h, FExtractedGrid); break;
    case TGridValueType::gvtByte: ReadGRD3Values<std::uint8_t>(*this, file, h, FExtractedGrid); break;
    case TGridValueType::gvtWord: ReadGRD3Values<std::uint16_t>(*this, file, h, FExtractedGrid); break;
    }
    if (FExtractedGrid)
        SetSourceEdgeFlags(h.MinX, maxX, h.MinY, maxY);
}

void TGrid::SaveGRD3Binary(const QString &AFileName)
{
    SaveGRD3Binary(AFileName, true);
}

bool TGrid::SaveGRD3Binary(const QString &AFileName, bool AShowProgress)
{
    // The range goes into the header, which is written before the values, so the value properties
    // have to be brought up to date first.
    UpdateValueProperties(false);
    const double minValue = MinValue(), maxValue = MaxValue();
    FGridFileFormat = TGridFileFormat::gffGRD3Binary;
    TReplaceFile file(AFileName);
    char h[GRD3HeaderSize];
    std::memcpy(h, "GRD3", 4);
    const std::int32_t version = 1, headerSize = static_cast<std::int32_t>(GRD3HeaderSize);
    const std::int32_t type = static_cast<std::int32_t>(FGridValueType);
    std::memcpy(h + 4, &version, 4);
    std::memcpy(h + 8, &headerSize, 4);
    std::memcpy(h + 12, &type, 4);
    // The grid's own blank goes into the header and the values are written raw, so a reader can
    // recognise blanks from the header alone.
    std::memcpy(h + 16, &FBlankValue, 8);
    std::memcpy(h + 24, &FNumNodesX, 4);
    std::memcpy(h + 28, &FNumNodesY, 4);
    std::memcpy(h + 32, &FNumNodesZ, 4);
    const double d[8] = {FMinX, FMinY, FMinZ, FNodeSpacingX, FNodeSpacingY, FNodeSpacingZ, minValue, maxValue};
    std::memcpy(h + 36, d, sizeof(d));
    file.Write(h, sizeof(h));

    TGridProgress progress(QStringLiteral("Please wait while backing up your grid file: ") + AFileName, AShowProgress,
                           true);
    const std::int64_t w = FGridValueSize;
    const std::int64_t total = NumNodes();
    const std::int64_t rowNodes = std::max<std::int64_t>(FNumNodesX, 1);
    // Whole rows, about 4 MiB at a time. A row of 1000 Doubles takes 8000 bytes, so 4194304 / 8000
    // = 524 rows or 524,000 values go into one write. The outer max keeps at least one row when a
    // row is larger than 4 MiB, as a chunk of 0 would never finish the loop.
    const std::int64_t chunk = std::max<std::int64_t>(1, (4 << 20) / (rowNodes * w)) * rowNodes;
    const char *raw = nullptr;
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: raw = reinterpret_cast<const char *>(ValuesSingle()); break;
    case TGridValueType::gvtDouble: raw = reinterpret_cast<const char *>(ValuesDouble()); break;
    case TGridValueType::gvtByte: raw = reinterpret_cast<const char *>(ValuesByte()); break;
    case TGridValueType::gvtWord: raw = reinterpret_cast<const char *>(ValuesWord()); break;
    }
    std::vector<char> blanks;
    if (!raw && total > 0) {
        // A grid without values (header only) is written blank.
        TGrid one(FGridValueType);
        // A grid of one node with the same value type yields the blank in its exact byte form. The
        // pointer b refers to this grid's buffer, so the copies are made before the block ends.
        one.InitGrid(0, 0, 1, 1, 1, 1);
        one.FillBlanks();
        const char *b = reinterpret_cast<const char *>(
            one.FGridValueType == TGridValueType::gvtSingle   ? static_cast<const void *>(one.ValuesSingle())
            : one.FGridValueType == TGridValueType::gvtDouble ? static_cast<const void *>(one.ValuesDouble())
            : one.FGridValueType == TGridValueType::gvtByte   ? static_cast<const void *>(one.ValuesByte())
                                                              : static_cast<const void *>(one.ValuesWord()));
        // One chunk of blanks is enough, because the loop below writes the same buffer again for
        // each chunk. A small grid needs only its total.
        blanks.resize(static_cast<std::size_t>(std::min(chunk, total) * w));
        for (std::size_t i = 0; i < blanks.size(); i += static_cast<std::size_t>(w))
            std::memcpy(blanks.data() + i, b, static_cast<std::size_t>(w));
    }
    for (std::int64_t done = 0; done < total;) {
        const std::int64_t n = std::min(chunk, total - done);
        file.Write(raw ? raw + done * w : blanks.data(), n * w);
        done += n;
        if (progress.Update(done, total))
            return false; // stopped: the temporary file is removed, the old file kept
    }
    // Reached only when all values are written; the old file is replaced here and not earlier.
    file.Commit();
    return true;
}

void TGrid::SaveGRD3(const QString &AFileName)
{
    // The result is dropped here and in the overload below. A caller that has to know whether the
    // user stopped the save must call the two-argument SaveGRD3Binary.
    SaveGRD3Binary(AFileName, true);
}

void TGrid::SaveGRD3(const QString &AFileName, bool AShowProgress)
{
    SaveGRD3Binary(AFileName, AShowProgress);
}

// Writes the values of ASubGrid over the matching nodes of the file FFileName. This grid supplies
// the file's geometry and value type, and need not hold values itself. Values are copied as raw
// bytes, so both types must be the same; a difference is only reported, while a wrong layer count
// or missing values throw.
void TGrid::UpdateSourceGRD3Binary(const TGrid &ASubGrid)
{
    if (ASubGrid.FGridValueType != FGridValueType) {
        ShowGridMessage(
            QStringLiteral("Grid value type in source grid differs from the grid to update from!\r") + FFileName, true);
        return;
    }
    if (ASubGrid.FNumNodesZ != FNumNodesZ)
        throw EGridError(QStringLiteral("The grid to update from has %1 layers, the grid file has %2: %3")
                             .arg(ASubGrid.FNumNodesZ)
                             .arg(FNumNodesZ)
                             .arg(FFileName)
                             .toStdString());
    if (!ASubGrid.HasValues())
        throw EGridError(
            QStringLiteral("The grid to update from holds no node values: %1").arg(FFileName).toStdString());
    // Rounding absorbs small errors in the coordinates: with origin 100 and spacing 10, a subgrid
    // origin of 149.98 gives 4.998 and so column 5. A spacing of 0 would divide by zero, so the
    // offset is 0 then.
    FSubGridOffsetX = FNodeSpacingX != 0 ? RoundIndex((ASubGrid.FMinX - FMinX) / FNodeSpacingX) : 0;
    FSubGridOffsetY = FNodeSpacingY != 0 ? RoundIndex((ASubGrid.FMinY - FMinY) / FNodeSpacingY) : 0;
    TBox box;
    // Done before the file is opened for update, so a subgrid that lies wholly outside leaves the
    // file untouched.
    if (!ClipBox(FSubGridOffsetX, FSubGridOffsetY, ASubGrid.FNumNodesX, ASubGrid.FNumNodesY, FNumNodesX, FNumNodesY,
                 box))
        return;
    TUpdateFile update(FFileName);
    TBinaryFile &file = update.File();
    const std::int64_t w = FGridValueSize;
    const std::int64_t nx = FNumNodesX, ny = FNumNodesY;
    if (FHeaderSize < GRD3HeaderSize)
        ThrowBadHeader(FFileName);
    // The file on disk may have changed since its header was read. Checking the remembered counts
    // against the present size keeps the seeks below inside the existing data.
    CheckBinaryNodeCounts(FFileName, nx, ny, FNumNodesZ, w, FHeaderSize, file.Size());
    const char *raw = nullptr;
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: raw = reinterpret_cast<const char *>(ASubGrid.ValuesSingle()); break;
    case TGridValueType::gvtDouble: raw = reinterpret_cast<const char *>(ASubGrid.ValuesDouble()); break;
    case TGridValueType::gvtByte: raw = reinterpret_cast<const char *>(ASubGrid.ValuesByte()); break;
    case TGridValueType::gvtWord: raw = reinterpret_cast<const char *>(ASubGrid.ValuesWord()); break;
    }
    const std::int64_t n = box.X1 - box.X0 + 1;
    for (std::int64_t z = 0; z < FNumNodesZ; ++z)
        for (std::int64_t y = box.Y0; y <= box.Y1; ++y) {
            // The box is in file columns and rows; taking off the offsets gives the subgrid's own
            // indexes. With offset -2 the box starts at file column 0, which is subgrid column 2.
            const std::int64_t src =
                ASubGrid.NodeIndex(static_cast<std::int32_t>(box.X0 - FSubGridOffsetX),
                                   static_cast<std::int32_t>(y - FSubGridOffsetY), static_cast<std::int32_t>(z));
            // X runs fastest, then Y, then Z. With nx = 10, ny = 5, z = 1, y = 2, X0 = 3, 4-byte
            // values and a header of 100 bytes, the row starts at 100 + ((1 * 5 + 2) * 10 + 3) * 4
            // = 392.
            file.Seek(FHeaderSize + ((z * ny + y) * nx + box.X0) * w);
            file.Write(raw + src * w, n * w);
        }
    update.Commit();
}

// ---- GRD3 ASCII -----------------------------------------------------------------------------

void TGrid::OpenGRD3ASCII(const QString &AFileName)
{
    // The text can only be read from front to back, so tokens are taken strictly in order: tag,
    // three counts, eight bounds, then the values with X fastest. The tag is read past without
    // being compared.
    FFileName = AFileName;
    TTextReader reader(AFileName);
    reader.NextToken(); // "DSAA"
    const std::int64_t nx = reader.ReadInteger(), ny = reader.ReadInteger(), nz = reader.ReadInteger();
    double b[8];
    for (double &v : b)
        v = reader.ReadDouble();
    // The bounds come as pairs of minimum and maximum per axis, not as all minimums followed by
    // all maximums. The last pair, b[6] and b[7], is the value range.
    const double minX = b[0], maxX = b[1], minY = b[2], maxY = b[3], minZ = b[4], maxZ = b[5];
    // Runs before any grid is set up, so counts too large for the file's size do not lead to a
    // huge allocation.
    CheckTextNodeCounts(AFileName, nx, ny, nz, reader.Size());
    if (FExtractedGrid) {
        ResetValueProperties();
        FillBlanks();
        // The file has no spacing, so it follows from the bounds: 0 to 90 with 10 nodes gives 90 /
        // 9 = 10. A single node has no interval to divide by and gets 0.
        ComputeSubGridOffsets(minX, minY, nx > 1 ? (maxX - minX) / (nx - 1) : 0.0,
                              ny > 1 ? (maxY - minY) / (ny - 1) : 0.0);
        // Goes through the whole file even for a small box, since text values have no fixed width
        // to seek by. SetSubGridValue gets the indexes of the full file, not those of the
        // extracted grid.
        for (std::int64_t z = 0; z < nz; ++z)
            for (std::int64_t y = 0; y < ny; ++y)
                for (std::int64_t x = 0; x < nx; ++x) {
                    const double v = reader.ReadDouble();
                    SetSubGridValue(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                    static_cast<std::int32_t>(z), IsSurferBlankValue(v) ? FBlankValue : v);
                }
        SetSourceEdgeFlags(minX, maxX, minY, maxY);
        // True when the extracted grid reaches down to the file's lowest layer or beyond; the next
        // line does the same for the top.
        FSourceEdgeMinZ = minZ >= FMinZ;
        FSourceEdgeMaxZ = FMaxZ >= maxZ;
        return;
    }
    InitGridInternal(minX, minY, minZ, maxX, maxY, maxZ, static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny),
                     static_cast<std::int32_t>(nz), true, TGridValueType::gvtDouble, false);
    FMinValue = b[6];
    FMaxValue = b[7];
    if (FHeaderOnly)
        return;
    double *dst = ValuesDouble();
    const std::int64_t n = NumNodes();
    // The file order is the grid's flat order, so one running index covers all layers.
    for (std::int64_t i = 0; i < n; ++i) {
        const double v = reader.ReadDouble();
        dst[i] = IsSurferBlankValue(v) ? DoubleBlank : v;
    }
}

void TGrid::SaveGRD3ASCII(const QString &AFileName)
{
    // Brings the range up to date before it is written as the fourth pair, ahead of the values.
    // OpenGRD3ASCII reads the fields in exactly this order.
    UpdateValueProperties(false);
    const double minValue = MinValue(), maxValue = MaxValue();
    FGridFileFormat = TGridFileFormat::gffGRD3ASCII;
    TReplaceFile file(AFileName);
    std::string text = "DSAA\r\n";
    AppendInteger(text, FNumNodesX);
    text += ' ';
    AppendInteger(text, FNumNodesY);
    text += ' ';
    AppendInteger(text, FNumNodesZ);
    text += "\r\n";
    const auto pair = [&](double a, double b) {
        AppendNumber(text, a, FFloatFormat);
        text += ' ';
        AppendNumber(text, b, FFloatFormat);
        text += "\r\n";
    };
    pair(FMinX, FMaxX);
    pair(FMinY, FMaxY);
    pair(FMinZ, FMaxZ);
    pair(minValue, maxValue);
    const bool discrete = Discrete();
    for (std::int32_t z = 0; z < FNumNodesZ; ++z)
        for (std::int32_t y = 0; y < FNumNodesY; ++y) {
            for (std::int32_t x = 0; x < FNumNodesX; ++x) {
                const double v = GetValue(x, y, z);
                // Class grids write their blank as the blank the reader knows.
                if (discrete && IsBlankValue(v))
                    text += "1.70141E38";
                else
                    AppendNumber(text, v, FFloatFormat);
                text += ' ';
            }
            text += "\r\n";
            // The text is collected and written in pieces of about 1 MiB, which keeps memory
            // bounded for large grids. The size is tested after each row, so a piece can exceed
            // the limit by up to one row.
            if (text.size() >= (1u << 20)) {
                file.Write(text);
                text.clear();
            }
        }
    file.Write(text);
    file.Commit();
}

// ---- ArcInfo ASCII ---------------------------------------------------------------------------

void TGrid::OpenArcASCII(const QString &AFileName)
{
    FFileName = AFileName;
    // Has to be known before the values are read, because it tells TArcValueReader how to take a
    // comma. The header does not depend on it: ReadHeaderNumber accepts both separators.
    FIsCommaSep = IsCommaDecimalFile(AFileName);
    TTextReader reader(AFileName);
    const TArcHeader h = ReadArcASCIIHeader(reader, AFileName);
    FBlankValue = DoubleBlank;
    ResetValueProperties();
    ResetNonBlankProperties();
    // The lower left corner is that of the lower left cell unless the file
    // gives the centre of that cell.
    const double minX = h.XCenter ? h.XLL : h.XLL + h.DX / 2;
    // The grid's coordinates are those of nodes, which lie at cell centres. A corner at 500000
    // with cells of 30 puts the first node at 500015; a given centre is used as it is.
    const double minY = h.YCenter ? h.YLL : h.YLL + h.DY / 2;
    const double maxX = minX + static_cast<double>(h.NCols - 1) * h.DX;
    const double maxY = minY + static_cast<double>(h.NRows - 1) * h.DY;
    CheckTextNodeCounts(AFileName, h.NCols, h.NRows, 1, reader.Size());
    TArcValueReader values(reader, h.FirstDataLine, FIsCommaSep);
    const double noData = h.NoData;
    // A relative tolerance, so that a nodata value written with fewer digits in the header than in
    // the data, or the other way round, is still recognised.
    const auto isNoData = [noData](double v) { return SameValueRel(noData, v, 1e-5); };

    if (FExtractedGrid) {
        FillBlanks();
        ResetValueProperties();
        ComputeSubGridOffsets(minX, minY, h.DX, h.DY);
        for (std::int64_t i = 0; i < h.NRows; ++i)
            for (std::int64_t j = 0; j < h.NCols; ++j) {
                // Called for each node, inside the box or not, to keep the tokens in step with the
                // row and column. Nodata values need no store, as FillBlanks has already made the
                // nodes blank.
                const double v = values.Next();
                if (!isNoData(v))
                    SetSubGridValue(static_cast<std::int32_t>(j), static_cast<std::int32_t>(h.NRows - 1 - i), 0, v);
            }
        SetSourceEdgeFlags(minX, maxX, minY, maxY);
        return;
    }
    InitGridInternal(minX, minY, 0, maxX, maxY, 0, static_cast<std::int32_t>(h.NCols),
                     static_cast<std::int32_t>(h.NRows), 1, true, TGridValueType::gvtDouble, false);
    // With a single column maxX equals minX, so the bounds alone cannot give back the cell size;
    // it is passed on from the header.
    KeepSingleNodeSpacing(h.DX, h.DY);
    if (FHeaderOnly)
        return;
    for (std::int32_t i = 0; i < FNumNodesY; ++i) {
        // The file starts with the top row while grid row 0 is the lowest. With 4 rows, file row 0
        // goes to grid row 3 and file row 3 to grid row 0.
        double *row = RowDouble(FNumNodesY - 1 - i, 0);
        for (std::int32_t j = 0; j < FNumNodesX; ++j) {
            const double v = values.Next();
            row[j] = isNoData(v) ? DoubleBlank : v;
        }
    }
}

void TGrid::SaveArcASCII(const QString &AFileName)
{
    // The name given is not used as it stands: its last suffix is replaced, so "a.b.grd" is saved
    // as "a.b.asc". Only layer 0 is written.
    const QFileInfo info(AFileName);
    const QString dir = info.path();
    const QString name = (dir.isEmpty() || dir == QLatin1String(".") ? QString() : dir + QLatin1Char('/'))
                         + info.completeBaseName() + QStringLiteral(".asc");
    TReplaceFile file(name);
    std::string text;
    text += "ncols ";
    AppendInteger(text, FNumNodesX);
    text += "\r\nnrows ";
    AppendInteger(text, FNumNodesY);
    text += "\r\nxllcorner ";
    // Goes from the first node, a cell centre, back to the cell's outer corner. OpenArcASCII adds
    // the same half cell when it reads xllcorner.
    AppendNumber(text, FMinX - FNodeSpacingX / 2, FFloatFormat);
    text += "\r\nyllcorner ";
    AppendNumber(text, FMinY - FNodeSpacingY / 2, FFloatFormat);
    // Square cells have one size; others give the size along each axis.
    const double scale = std::max(std::fabs(FNodeSpacingX), std::fabs(FNodeSpacingY));
    // The tolerance scales with the spacing, so it works for degrees as well as metres. At a
    // spacing of 10 a difference of up to 1e-8 still counts as square.
    if (std::fabs(FNodeSpacingX - FNodeSpacingY) <= 1e-9 * scale) {
        text += "\r\ncellsize ";
        AppendNumber(text, FNodeSpacingX, FFloatFormat);
    } else {
        text += "\r\ndx ";
        AppendNumber(text, FNodeSpacingX, FFloatFormat);
        text += "\r\ndy ";
        AppendNumber(text, FNodeSpacingY, FFloatFormat);
    }
    std::string noData;
    // Formatted once with the same format as the values, so the header and the blank nodes carry
    // the same text.
    AppendNumber(noData, -9999, FFloatFormat);
    text += "\r\nnodata_value " + noData + "\r\n";
    // Rows go out from the top down, the order in which OpenArcASCII turns them back.
    for (std::int32_t y = FNumNodesY - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < FNumNodesX; ++x) {
            const double v = GetValue(x, y, 0);
            if (IsBlankValue(v))
                text += noData;
            else
                AppendNumber(text, v, FFloatFormat);
            text += ' ';
        }
        text += "\r\n";
        if (text.size() >= (1u << 20)) {
            file.Write(text);
            text.clear();
        }
    }
    file.Write(text);
    file.Commit();
}

// ---- Vertical Mapper ----------------------------------------------------------------------------

void TGrid::OpenVerticalMapper(const QString &AFileName)
{
    FFileName = AFileName;
    TBinaryFile file(AFileName, TBinaryFile::TMode::Read);
    if (file.Size() < VMDataStart)
        ThrowBadHeader(AFileName);
    char h[VMDataStart];
    file.Read(h, sizeof(h));
    std::int16_t nx16, ny16;
    double b[4];
    float z[2];
    // The fields lie at odd offsets, so they are copied byte by byte instead of read through typed
    // pointers, which would be misaligned.
    std::memcpy(&nx16, h + 9, 2);
    std::memcpy(&ny16, h + 11, 2);
    std::memcpy(b, h + 13, sizeof(b));
    std::memcpy(z, h + 45, sizeof(z));
    // Kind 0 has 16-bit values and kind 2 has 8-bit values; the width and the divisor below follow
    // from it.
    const std::uint8_t kind = static_cast<std::uint8_t>(h[1023]);
    if (kind != 0 && kind != 2)
        throw EGridFileError("Unsupported Vertical Mapper grid value type");
    const std::int64_t w = kind == 0 ? 2 : 1;
    const double divisor = kind == 0 ? 65535.0 : 255.0;
    const std::int64_t nx = nx16, ny = ny16;
    // The counts are signed 16-bit numbers, so a stored count above 32767 arrives negative and is
    // rejected here, before it sizes the buffers.
    CheckBinaryNodeCounts(AFileName, nx, ny, 1, w, VMDataStart, file.Size());
    const double minX = b[0], maxX = b[1], minY = b[2], maxY = b[3];
    const double zmin = z[0], zmax = z[1];
    // Maps the highest raw value to zmax. With 8-bit values, zmin = 0 and zmax = 510 the step is
    // 2, so raw 1 gives 2 and raw 255 gives 510.
    const double step = (zmax - zmin) / divisor;

    // Both buffers hold a full file row and are reused by readRow. A clipped box is at most nx
    // wide, so it fits as well.
    std::vector<double> values(static_cast<std::size_t>(nx));
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(nx * w));
    // File row r holds node row ny - 1 - r; raw 0 is blank.
    const auto readRow = [&](std::int64_t AFileRow, std::int64_t AX0, std::int64_t ACount) {
        file.Seek(VMDataStart + (AFileRow * nx + AX0) * w);
        file.Read(raw.data(), ACount * w);
        for (std::int64_t i = 0; i < ACount; ++i) {
            std::uint32_t r;
            if (w == 2) {
                std::uint16_t r16;
                std::memcpy(&r16, raw.data() + i * 2, 2);
                r = r16;
            } else {
                r = raw[static_cast<std::size_t>(i)];
            }
            values[static_cast<std::size_t>(i)] = r == 0 ? DoubleBlank : zmin + r * step;
        }
    };
    // Exact comparison works here because readRow puts in this very constant for raw 0.
    // StoreFileRow then turns it into the blank of the grid's value type.
    const auto isBlank = [](double v) { return v == DoubleBlank; };

    if (FExtractedGrid) {
        FillBlanks();
        ResetValueProperties();
        ComputeSubGridOffsets(minX, minY, nx > 1 ? (maxX - minX) / (nx - 1) : 0.0,
                              ny > 1 ? (maxY - minY) / (ny - 1) : 0.0);
        TBox box;
        if (HasValues() && ClipBox(FSubGridOffsetX, FSubGridOffsetY, FNumNodesX, FNumNodesY, nx, ny, box)) {
            const std::int64_t n = box.X1 - box.X0 + 1;
            for (std::int64_t y = box.Y0; y <= box.Y1; ++y) {
                // The box rows count from the bottom, the file rows from the top. With ny = 100,
                // node row 0 is file row 99.
                readRow(ny - 1 - y, box.X0, n);
                StoreFileRow(*this,
                             NodeIndex(static_cast<std::int32_t>(box.X0 - FSubGridOffsetX),
                                       static_cast<std::int32_t>(y - FSubGridOffsetY), 0),
                             values.data(), n, isBlank);
            }
        }
        SetSourceEdgeFlags(minX, maxX, minY, maxY);
        return;
    }
    // The grid keeps the value type it already has; the scaled doubles are converted to it in
    // StoreFileRow.
    InitGridInternal(minX, minY, 0, maxX, maxY, 0, static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), 1,
                     true, FGridValueType, false);
    FMinValue = zmin;
    FMaxValue = zmax;
    if (FHeaderOnly)
        return;
    for (std::int64_t r = 0; r < ny; ++r) {
        readRow(r, 0, nx);
        StoreFileRow(*this, NodeIndex(0, static_cast<std::int32_t>(ny - 1 - r), 0), values.data(), nx, isBlank);
    }
}

void TGrid::SaveVerticalMapper(const QString &AFileName)
{
    // The header holds the counts as signed 16-bit numbers. The test comes before the file is
    // created, so an oversized grid leaves an existing file alone.
    if (FNumNodesX > 32767 || FNumNodesY > 32767)
        throw EGridFileError(QStringLiteral("The grid has more than 32767 columns or rows, too many for a "
                                            "Vertical Mapper grid file: %1")
                                 .arg(AFileName)
                                 .toStdString());
    UpdateValueProperties(false);
    double zmin = MinValue(), zmax = MaxValue();
    if (zmin > zmax) { // no value in the grid
        zmin = 0;
        zmax = 0;
    }
    // Raw 0 marks a blank node, so the lowest value takes raw 1: the stored
    // minimum lies one step below the grid's minimum.
    float zminW, zmaxW = static_cast<float>(zmax);
    // Spreads the values over 65534 steps, raw 1 to 65535. With a range of 1 to 65535 one step is
    // 1, the stored minimum is 0, and the values 1 and 65535 get raw 1 and 65535.
    if (zmax > zmin)
        zminW = static_cast<float>(zmin - (zmax - zmin) / 65534.0);
    else
        zminW = static_cast<float>(zmin - 1.0);
    // Taken from the rounded floats, not from the doubles, because a reader scales with the stored
    // floats.
    const double range = static_cast<double>(zmaxW) - static_cast<double>(zminW);
    char h[VMDataStart] = {};
    std::memcpy(h, "HGPC1", 5);
    const float two = 2.0f;
    std::memcpy(h + 5, &two, 4);
    const std::int16_t nx16 = static_cast<std::int16_t>(FNumNodesX), ny16 = static_cast<std::int16_t>(FNumNodesY);
    std::memcpy(h + 9, &nx16, 2);
    std::memcpy(h + 11, &ny16, 2);
    const double b[4] = {FMinX, FMaxX, FMinY, FMaxY};
    std::memcpy(h + 13, b, sizeof(b));
    std::memcpy(h + 45, &zminW, 4);
    std::memcpy(h + 49, &zmaxW, 4);
    // Kind 0, which OpenVerticalMapper reads as 16-bit values; it must match the element type of
    // row below.
    h[1023] = 0;
    TReplaceFile file(AFileName);
    file.Write(h, sizeof(h));
    std::vector<std::uint16_t> row(static_cast<std::size_t>(std::max(FNumNodesX, 0)));
    for (std::int32_t y = FNumNodesY - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < FNumNodesX; ++x) {
            const double v = GetValue(x, y, 0);
            // NaN has to be caught here, as it would pass through the rounding and the clamp, and
            // converting it to an integer is undefined.
            if (IsBlankValue(v) || std::isnan(v)) {
                row[x] = 0;
                continue;
            }
            const double r = std::nearbyint((v - zminW) / range * 65535.0);
            // Rounding the minimum to float can push a result slightly out of range. The lower
            // limit of 1 keeps a real value from turning into raw 0, a blank, and the upper limit
            // keeps the cast from overflowing.
            row[x] = static_cast<std::uint16_t>(std::clamp(r, 1.0, 65535.0));
        }
        file.Write(row.data(), static_cast<std::int64_t>(row.size()) * 2);
    }
    file.Commit();
}
