// Grid files: recognition, Save and UpdateSource dispatch, and the Surfer
// ASCII, Surfer 6 binary and Surfer 7 binary formats.
#include "qmGrid.h"
#include "qmGridConvert.h"
#include "qmGridFileIO.h"
#include "qmGridFilesCommon.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace qmgrid;

namespace {

// Each tag is the four characters of its name read as a little-endian 32-bit number: in TagDSRB
// the lowest byte 0x44 is "D" and the highest 0x42 is "B".
constexpr std::uint32_t TagDSRB = 0x42525344;
constexpr std::uint32_t TagGRID = 0x44495247;
constexpr std::uint32_t TagDATA = 0x41544144;

void AppendLineEnd(std::string &AOut)
{
    AOut.append("\r\n", 2);
}

} // namespace

// ---- Recognition ------------------------------------------------------------------

void TGrid::Open(const QString &AFileName)
{
    Open(AFileName, FHeaderOnly);
}

void TGrid::Open(const QString &AFileName, bool AHeaderOnly)
{
    // The choice is stored because the overload without this argument reuses it for the next file.
    FHeaderOnly = AHeaderOnly;
    TGridFileFormat format = TGridFileFormat::gffNone;
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    const auto unsupported = [&]() {
        return EGridFileError(QStringLiteral("Unsupported grid file format: %1").arg(AFileName).toStdString());
    };
    if (ext == QLatin1String("grd") || ext == QLatin1String("grd3")) {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw unsupported();
        // Five bytes are read because "HGPC1" needs them all; the other signatures are compared by
        // their first four.
        const QByteArray magic = file.read(5);
        if (magic.size() < 5)
            throw unsupported();
        const QByteArray magic4 = magic.left(4);
        if (ext == QLatin1String("grd")) {
            if (magic4 == "DSAA")
                format = TGridFileFormat::gffSurferASCII;
            else if (magic4 == "DSBB")
                format = TGridFileFormat::gffSurferBin6;
            else if (magic4 == "DSRB")
                format = TGridFileFormat::gffSurferBin7;
            else if (magic == "HGPC1")
                format = TGridFileFormat::gffVerticalMapper;
        } else {
            if (magic4 == "DSAA")
                format = TGridFileFormat::gffGRD3ASCII;
            else if (magic4 == "GRD3")
                format = TGridFileFormat::gffGRD3Binary;
        }
    } else if (ext == QLatin1String("asc")) {
        // Files with this extension are taken by name alone; no signature is tested.
        format = TGridFileFormat::gffArcASCII;
    }
    // From here on the name and format of an earlier file are gone. An unrecognised file also gets
    // this far and is refused in the switch below.
    FFileName.clear();
    FGridFileFormat = format;
    // A header-only grid holds no values, also none of an earlier read.
    if (FHeaderOnly && format != TGridFileFormat::gffNone && !FExtractedGrid && !FExtractedSlice)
        ReleaseValues();
    switch (format) {
    case TGridFileFormat::gffSurferASCII: OpenSurferASCII(AFileName); break;
    case TGridFileFormat::gffSurferBin6: OpenSurferBinary6(AFileName); break;
    case TGridFileFormat::gffSurferBin7: OpenSurferBinary7(AFileName); break;
    case TGridFileFormat::gffArcASCII: OpenArcASCII(AFileName); break;
    case TGridFileFormat::gffGRD3ASCII: OpenGRD3ASCII(AFileName); break;
    case TGridFileFormat::gffGRD3Binary: OpenGRD3Binary(AFileName); break;
    case TGridFileFormat::gffVerticalMapper: OpenVerticalMapper(AFileName); break;
    case TGridFileFormat::gffNone: throw unsupported();
    }
    UpdateSizeProperties();
    UpdateValueProperties(false);
}

// ---- Shared steps of the readers --------------------------------------------------------

void TGrid::ComputeSubGridOffsets(double AFileMinX, double AFileMinY, double AFileSpacingX, double AFileSpacingY)
{
    // A box of one column or row has no spacing of its own: the file's serves.
    const double dx = FNodeSpacingX != 0 ? FNodeSpacingX : AFileSpacingX;
    const double dy = FNodeSpacingY != 0 ? FNodeSpacingY : AFileSpacingY;
    // The offset is the file's column index of the box's first column: a box from 120 in a file
    // that starts at 100 with spacing 10 gives (120 - 100) / 10 = 2. Without any spacing there is
    // just one possible column, so the offset is 0.
    FSubGridOffsetX = dx != 0 ? RoundIndex((FMinX - AFileMinX) / dx) : 0;
    FSubGridOffsetY = dy != 0 ? RoundIndex((FMinY - AFileMinY) / dy) : 0;
}

void TGrid::KeepSingleNodeSpacing(double AFileSpacingX, double AFileSpacingY)
{
    // One column has no distance between nodes to derive a spacing from, so the file's value is
    // kept. The node counts must be set before this is called, as they decide which direction is
    // affected.
    FSingleNodeSpacingX = FNumNodesX == 1 ? AFileSpacingX : 0.0;
    FSingleNodeSpacingY = FNumNodesY == 1 ? AFileSpacingY : 0.0;
    if (FNumNodesX == 1)
        FNodeSpacingX = FSingleNodeSpacingX;
    if (FNumNodesY == 1)
        FNodeSpacingY = FSingleNodeSpacingY;
}

void TGrid::SetSourceEdgeFlags(double AFileMinX, double AFileMaxX, double AFileMinY, double AFileMaxY)
{
    // A flag is true when the box reaches or passes the file's edge on that side. For a file from
    // 0 to 100 and a box from 0 to 50, the minimum edge is set and the maximum edge is not.
    FSourceEdgeMinX = AFileMinX >= FMinX;
    FSourceEdgeMaxX = FMaxX >= AFileMaxX;
    FSourceEdgeMinY = AFileMinY >= FMinY;
    FSourceEdgeMaxY = FMaxY >= AFileMaxY;
}

// ---- Surfer ASCII -------------------------------------------------------------------------

void TGrid::OpenSurferASCII(const QString &AFileName)
{
    FFileName = AFileName;
    TTextReader reader(AFileName);
    reader.NextToken(); // "DSAA"
    const std::int64_t nx = reader.ReadInteger();
    const std::int64_t ny = reader.ReadInteger();
    // Declarators in one declaration are evaluated from left to right, so minimum and maximum are
    // read in file order. The same calls as arguments of one function would have no such fixed
    // order.
    const double xlo = reader.ReadDouble(), xhi = reader.ReadDouble();
    const double ylo = reader.ReadDouble(), yhi = reader.ReadDouble();
    const double zlo = reader.ReadDouble(), zhi = reader.ReadDouble();
    // Every value takes at least one character and a separator.
    CheckTextNodeCounts(AFileName, nx, ny, 1, reader.Size());
    // Eleven columns from 0 to 100 give 100 / 10 = 10; a single column would divide by zero and
    // gets 0.
    const double fileDX = nx > 1 ? (xhi - xlo) / static_cast<double>(nx - 1) : 0.0;
    const double fileDY = ny > 1 ? (yhi - ylo) / static_cast<double>(ny - 1) : 0.0;

    if (FExtractedGrid) {
        // The box already has its place and size, so the grid is not set up anew. All nodes start
        // blank, and those the file does not cover stay so. The file's value range describes the
        // whole grid and is not taken over for the box.
        FillBlanks();
        FMinValue = FMaxValue = FBlankValue;
        ComputeSubGridOffsets(xlo, ylo, fileDX, fileDY);
        for (std::int64_t i = 0; i < ny; ++i)
            for (std::int64_t j = 0; j < nx; ++j) {
                // Text has no fixed node positions, so every value must be read in turn, including
                // those outside the box.
                const double v = reader.ReadDouble();
                if (!IsSurferBlankValue(v))
                    SetSubGridValue(static_cast<std::int32_t>(j), static_cast<std::int32_t>(i), 0, v);
            }
        SetSourceEdgeFlags(xlo, xhi, ylo, yhi);
        return;
    }
    // The grid is sized only now, after the counts were checked against the file size, so a
    // damaged header cannot ask for huge memory.
    InitGridInternal(xlo, ylo, 0, xhi, yhi, 0, static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), 1, true,
                     FGridValueType, false);
    FMinValue = zlo;
    FMaxValue = zhi;
    if (FHeaderOnly)
        return;
    std::vector<double> row(static_cast<std::size_t>(nx));
    for (std::int32_t i = 0; i < FNumNodesY; ++i) {
        for (std::int32_t j = 0; j < FNumNodesX; ++j)
            row[j] = reader.ReadDouble();
        // The first line of values is the row with the lowest Y, as in the grid, so no row is
        // turned round.
        StoreFileRow(*this, NodeIndex(0, i, 0), row.data(), FNumNodesX, [](double v) { return IsSurferBlankValue(v); });
    }
}

void TGrid::SaveSurferASCII(const QString &AFileName)
{
    // The header stands before the values and contains their range, so the range must be brought
    // up to date before anything is written.
    UpdateValueProperties(false);
    const double minValue = MinValue(), maxValue = MaxValue();
    TReplaceFile file(AFileName);
    std::string text;
    text.reserve(1 << 20);
    text += "DSAA\r\n";
    AppendInteger(text, FNumNodesX);
    text += ' ';
    AppendInteger(text, FNumNodesY);
    AppendLineEnd(text);
    const auto pair = [&](double a, double b) {
        AppendNumber(text, a, FFloatFormat);
        text += ' ';
        AppendNumber(text, b, FFloatFormat);
        AppendLineEnd(text);
    };
    pair(FMinX, FMaxX);
    pair(FMinY, FMaxY);
    pair(minValue, maxValue);
    for (std::int32_t y = 0; y < FNumNodesY; ++y) {
        for (std::int32_t x = 0; x < FNumNodesX; ++x) {
            const double v = GetValue(x, y, 0);
            // Blank nodes get this fixed text whatever FFloatFormat says; rounding by a pattern
            // could make the blank unrecognisable to a reader.
            if (IsBlankValue(v))
                text += "1.70141E38";
            else
                AppendNumber(text, v, FFloatFormat);
            text += ' ';
        }
        AppendLineEnd(text);
        // The text is handed over in pieces of about 1 MB to keep memory small for large grids.
        // The test comes after a complete row, so a piece can be somewhat longer, and the
        // remainder is written after the loop.
        if (text.size() >= (1u << 20)) {
            file.Write(text);
            text.clear();
        }
    }
    file.Write(text);
    file.Commit();
}

void TGrid::UpdateSourceSurferASCII(const TGrid &ASubGrid)
{
    // The sub-grid is merged into the values in memory, so a grid opened for its header alone
    // cannot take part. The file itself is not written here.
    if (!HasValues())
        throw EGridError(
            QStringLiteral("The source grid holds no node values to update: %1").arg(FFileName).toStdString());
    // This grid is the source, so its own origin and spacing serve: a sub-grid from 130 in a grid
    // from 100 with spacing 10 starts at column 3.
    FSubGridOffsetX = FNodeSpacingX != 0 ? RoundIndex((ASubGrid.FMinX - FMinX) / FNodeSpacingX) : 0;
    FSubGridOffsetY = FNodeSpacingY != 0 ? RoundIndex((ASubGrid.FMinY - FMinY) / FNodeSpacingY) : 0;
    for (std::int32_t i = 0; i < ASubGrid.FNumNodesY; ++i)
        for (std::int32_t j = 0; j < ASubGrid.FNumNodesX; ++j) {
            const std::int64_t x = static_cast<std::int64_t>(FSubGridOffsetX) + j;
            const std::int64_t y = static_cast<std::int64_t>(FSubGridOffsetY) + i;
            if (x < 0 || x >= FNumNodesX || y < 0 || y >= FNumNodesY)
                continue;
            double v = ASubGrid.GetValue(j, i);
            // The two grids may use different blank values, so a blank is translated and not
            // copied as a number.
            if (ASubGrid.IsBlankValue(v))
                v = FBlankValue;
            SetValue(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), v);
        }
}

// ---- Surfer 6 binary ------------------------------------------------------------------------

void TGrid::OpenSurferBinary6(const QString &AFileName)
{
    FFileName = AFileName;
    TBinaryFile file(AFileName, TBinaryFile::TMode::Read);
    char header[56];
    file.Read(header, sizeof(header));
    // The counts are signed 16-bit numbers, so this format holds at most 32767 nodes in a
    // direction. They are widened before the check, so that the products of counts are formed in
    // 64 bits.
    std::int16_t nx16, ny16;
    double h[6];
    std::memcpy(&nx16, header + 4, 2);
    std::memcpy(&ny16, header + 6, 2);
    std::memcpy(h, header + 8, sizeof(h));
    const std::int64_t nx = nx16, ny = ny16;
    // The header takes 4 + 2 + 2 + 6 * 8 = 56 bytes, and 4 bytes per node follow.
    CheckBinaryNodeCounts(AFileName, nx, ny, 1, 4, 56, file.Size());
    const double xlo = h[0], xhi = h[1], ylo = h[2], yhi = h[3], zlo = h[4], zhi = h[5];
    const auto isBlank = [](float v) { return IsSurferBlankValue(v); };

    if (FExtractedGrid) {
        FillBlanks();
        FMinValue = FMaxValue = FBlankValue;
        ComputeSubGridOffsets(xlo, ylo, nx > 1 ? (xhi - xlo) / (nx - 1) : 0.0, ny > 1 ? (yhi - ylo) / (ny - 1) : 0.0);
        ReadBoxRows<float>(*this, file, 56, nx, ny, 0, isBlank);
        SetSourceEdgeFlags(xlo, xhi, ylo, yhi);
        return;
    }
    InitGridInternal(xlo, ylo, 0, xhi, yhi, 0, static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), 1, true,
                     FGridValueType, false);
    FMinValue = zlo;
    FMaxValue = zhi;
    if (FHeaderOnly)
        return;
    // No offset is passed: the stream already stands at byte 56, behind the header, so nothing may
    // move it in between.
    ReadAllRows<float>(*this, file, nx, ny, 1, isBlank);
}

// ---- Surfer 7 binary ------------------------------------------------------------------------

void TGrid::OpenSurferBinary7(const QString &AFileName)
{
    FFileName = AFileName;
    TBinaryFile file(AFileName, TBinaryFile::TMode::Read);
    const std::int64_t size = file.Size();
    bool haveGrid = false;
    std::int64_t nRow = 0, nCol = 0;
    double xLL = 0, yLL = 0, maxX = 0, maxY = 0, xSize = 0, ySize = 0;
    double fileBlank = DoubleBlank;
    bool dataRead = false;
    std::int64_t pos = 0;
    // The file is a chain of sections, each with a 4-byte tag and a 4-byte length before its body.
    // Unknown tags are passed over, and fewer than 8 bytes left at the end are ignored.
    while (pos + 8 <= size) {
        file.Seek(pos);
        const std::uint32_t tag = file.ReadValue<std::uint32_t>();
        const std::uint32_t stored = file.ReadValue<std::uint32_t>();
        const std::int64_t body = pos + 8;
        // A data section's length comes from the node counts (see
        // Surfer7StoredLength); every other section's is the stored value.
        std::int64_t length = stored;
        // The stored length has only 32 bits, while 30000 x 30000 nodes take 7,200,000,000 bytes.
        // That is why the counts decide, and why the grid section has to come first.
        if (tag == TagDATA && haveGrid) {
            if (!Surfer7DataLengthMatches(stored, nRow * nCol * 8))
                ThrowBadHeader(AFileName);
            length = nRow * nCol * 8;
        }
        // A section that claims more than the file holds is refused. As lengths are never
        // negative, each round moves on by at least 8 bytes and the loop ends.
        if (body + length > size)
            ThrowBadHeader(AFileName);
        const std::int64_t next = body + length;
        if (tag == TagDSRB) {
            if (length >= 4)
                FVersion = file.ReadValue<std::int32_t>();
        } else if (tag == TagGRID) {
            if (length < 72)
                ThrowBadHeader(AFileName);
            // Rows come before columns here, the other way round than in the Surfer ASCII and
            // Surfer 6 headers. The two counts and eight doubles make up the 72 bytes tested
            // above.
            nRow = file.ReadValue<std::int32_t>();
            nCol = file.ReadValue<std::int32_t>();
            double d[8];
            file.Read(d, sizeof(d));
            xLL = d[0];
            yLL = d[1];
            xSize = d[2];
            ySize = d[3];
            fileBlank = d[7];
            // The values follow the grid section: counts the rest of the file cannot
            // hold are refused before anything is sized by them.
            CheckBinaryNodeCounts(AFileName, nCol, nRow, 1, 8, next, size);
            // The file stores the origin and spacing but no maximum: 11 columns from 100 with
            // spacing 10 end at 100 + 10 * 10 = 200.
            maxX = xLL + xSize * static_cast<double>(nCol - 1);
            maxY = yLL + ySize * static_cast<double>(nRow - 1);
            haveGrid = true;
            if (!FExtractedGrid) {
                InitGridInternal(xLL, yLL, 0, maxX, maxY, 0, static_cast<std::int32_t>(nCol),
                                 static_cast<std::int32_t>(nRow), 1, true, FGridValueType, false);
                // Must follow InitGridInternal, because it replaces the node spacing of the grid
                // just set up.
                KeepSingleNodeSpacing(xSize, ySize);
                FMinValue = d[4];
                FMaxValue = d[5];
            }
        } else if (tag == TagDATA) {
            if (!haveGrid)
                throw EGridFileError(QStringLiteral("Surfer 7 grid file without a grid section before its "
                                                    "data: %1")
                                         .arg(AFileName)
                                         .toStdString());
            // Nodes equal to the file's own blank value become the grid's blank.
            const auto isBlank = [fileBlank](double v) { return v == fileBlank || IsSurferBlankValue(v); };
            if (FExtractedGrid) {
                FillBlanks();
                FMinValue = FMaxValue = FBlankValue;
                ComputeSubGridOffsets(xLL, yLL, xSize, ySize);
                // The box rows are found from the start of the data section, so the offsets must
                // be computed first. Only a true result ends the scan; otherwise it goes on with
                // the next section.
                const bool read = ReadBoxRows<double>(*this, file, body, nCol, nRow, 0, isBlank);
                SetSourceEdgeFlags(xLL, maxX, yLL, maxY);
                if (read)
                    break;
            } else if (!FHeaderOnly) {
                // The stream stands at the start of the section's body, right after its tag and
                // length, which is where the rows begin.
                ReadAllRows<double>(*this, file, nCol, nRow, 1, isBlank);
                dataRead = true;
            }
        }
        // The next round seeks to this position, so it does not matter how much of the section was
        // read.
        pos = next;
    }
    // A file without values leaves every node blank.
    if (haveGrid && !dataRead && !FExtractedGrid && !FHeaderOnly)
        FillBlanks();
}

void TGrid::SaveSurferBinary7(const QString &AFileName)
{
    UpdateValueProperties(false);
    const double minValue = MinValue(), maxValue = MaxValue();
    TReplaceFile file(AFileName);
    // The three section heads and the two small bodies are laid out in one block: 8 + 4 for the
    // version, 8 + 72 for the grid and 8 for the data head make 100 bytes. The offsets must agree
    // with the reader, for example the blank value at 84, which is d[7] there (28 + 7 * 8). memcpy
    // is used because doubles at offsets such as 28 are not aligned.
    char header[100];
    auto put32 = [&](int offset, std::int32_t v) { std::memcpy(header + offset, &v, 4); };
    auto putU32 = [&](int offset, std::uint32_t v) { std::memcpy(header + offset, &v, 4); };
    auto put64 = [&](int offset, double v) { std::memcpy(header + offset, &v, 8); };
    putU32(0, TagDSRB);
    put32(4, 4);
    put32(8, FVersion);
    putU32(12, TagGRID);
    put32(16, 72);
    put32(20, FNumNodesY);
    put32(24, FNumNodesX);
    put64(28, FMinX);
    put64(36, FMinY);
    put64(44, FNodeSpacingX);
    put64(52, FNodeSpacingY);
    put64(60, minValue);
    put64(68, maxValue);
    put64(76, 0.0);
    put64(84, FBlankValue);
    putU32(92, TagDATA);
    // The count is widened before multiplying, because the byte total of a large grid does not fit
    // into 32 bits.
    putU32(96, Surfer7StoredLength(static_cast<std::int64_t>(FNumNodesX) * FNumNodesY * 8));
    file.Write(header, sizeof(header));
    // A negative count would turn into a huge size when converted to std::size_t, so it is raised
    // to 0.
    std::vector<double> row(static_cast<std::size_t>(std::max(FNumNodesX, 0)));
    for (std::int32_t y = 0; y < FNumNodesY; ++y) {
        // Rows of doubles already have the layout of the file and go out without a copy. Singles
        // are widened through the row buffer, and everything else goes through GetValue.
        if (FGridValueType == TGridValueType::gvtDouble && HasValues()) {
            file.Write(RowDouble(y, 0), static_cast<std::int64_t>(FNumNodesX) * 8);
            continue;
        }
        if (FGridValueType == TGridValueType::gvtSingle && HasValues()) {
            // The single blank widens to the double blank.
            const float *src = RowSingle(y, 0);
            for (std::int32_t x = 0; x < FNumNodesX; ++x)
                row[x] = static_cast<double>(src[x]);
            file.Write(row.data(), static_cast<std::int64_t>(FNumNodesX) * 8);
            continue;
        }
        for (std::int32_t x = 0; x < FNumNodesX; ++x)
            row[x] = GetValue(x, y, 0);
        file.Write(row.data(), static_cast<std::int64_t>(FNumNodesX) * 8);
    }
    file.Commit();
}

void TGrid::UpdateSourceSurferBinary7(const TGrid &ASubGrid)
{
    // All changes go to a copy, so an exception anywhere below leaves the original file as it was.
    TUpdateFile update(FFileName);
    TBinaryFile &file = update.File();
    const std::int64_t size = file.Size();
    double fileBlank = DoubleBlank;
    std::int64_t pos = 0;
    bool written = false;
    while (pos + 8 <= size) {
        file.Seek(pos);
        const std::uint32_t tag = file.ReadValue<std::uint32_t>();
        const std::uint32_t stored = file.ReadValue<std::uint32_t>();
        const std::int64_t body = pos + 8;
        std::int64_t length = stored;
        if (tag == TagDATA) {
            const std::int64_t dataBytes = std::int64_t(FNumNodesX) * FNumNodesY * 8;
            // The layout is taken from this grid's node counts, so a file that no longer fits them
            // is refused before anything is written at wrong places.
            if (!Surfer7DataLengthMatches(stored, dataBytes))
                ThrowBadHeader(FFileName);
            length = dataBytes;
        }
        if (body + length > size)
            ThrowBadHeader(FFileName);
        if (tag == TagGRID && length >= 72) {
            double d[8];
            // Passes over the two 4-byte node counts, so that d gets the same eight doubles as in
            // the reader and d[7] is the blank value.
            file.Skip(8);
            file.Read(d, sizeof(d));
            fileBlank = d[7];
        } else if (tag == TagDATA) {
            const std::int64_t nCol = FNumNodesX, nRow = FNumNodesY;
            FSubGridOffsetX = FNodeSpacingX != 0 ? RoundIndex((ASubGrid.FMinX - FMinX) / FNodeSpacingX) : 0;
            FSubGridOffsetY = FNodeSpacingY != 0 ? RoundIndex((ASubGrid.FMinY - FMinY) / FNodeSpacingY) : 0;
            TBox box;
            // The box holds node indexes of the source file with both ends included, cut down to
            // the part that the sub-grid and the file share. Without a common part nothing is
            // written.
            if (ClipBox(FSubGridOffsetX, FSubGridOffsetY, ASubGrid.FNumNodesX, ASubGrid.FNumNodesY, nCol, nRow, box)) {
                std::vector<double> row(static_cast<std::size_t>(box.X1 - box.X0 + 1));
                for (std::int64_t y = box.Y0; y <= box.Y1; ++y) {
                    for (std::int64_t x = box.X0; x <= box.X1; ++x) {
                        // Subtracting the offset turns a file index into a sub-grid index: with
                        // offset 3, file column 3 is sub-grid column 0.
                        const double v = ASubGrid.GetValue(static_cast<std::int32_t>(x - FSubGridOffsetX),
                                                           static_cast<std::int32_t>(y - FSubGridOffsetY));
                        // A blank node is written with the file's own blank value.
                        row[x - box.X0] = ASubGrid.IsBlankValue(v) ? fileBlank : v;
                    }
                    // Only the box's part of each row is overwritten. With 10 columns, row 2 and
                    // first column 3 the writing starts (2 * 10 + 3) * 8 = 184 bytes into the
                    // data. The seek is also what allows writing after the reads above.
                    file.Seek(body + (y * nCol + box.X0) * 8);
                    file.Write(row.data(), static_cast<std::int64_t>(row.size()) * 8);
                }
                written = true;
            }
            // Sections behind the data are left as they were copied, since the data section keeps
            // its length.
            break;
        }
        pos = body + length;
    }
    // If no node was changed, the copy is dropped and the original keeps its place and file time.
    if (written)
        update.Commit();
}

// ---- Save and UpdateSource ---------------------------------------------------------------------

void TGrid::Save()
{
    Save(false);
}

void TGrid::Save(bool AShowProgress)
{
    // The grid goes back to the file and format it was opened with.
    Save(FGridFileFormat, FFileName, AShowProgress);
}

void TGrid::Save(TGridFileFormat AGridFileFormat, const QString &AFileName, bool AShowProgress)
{
    switch (AGridFileFormat) {
    case TGridFileFormat::gffSurferASCII: SaveSurferASCII(AFileName); break;
    // This case ends with a message and a normal return: no file is written and no exception tells
    // the caller.
    case TGridFileFormat::gffSurferBin6:
        ShowGridMessage(QStringLiteral("Save is not implemented for Surfer 6 binary format"), false);
        break;
    case TGridFileFormat::gffSurferBin7: SaveSurferBinary7(AFileName); break;
    case TGridFileFormat::gffArcASCII: SaveArcASCII(AFileName); break;
    case TGridFileFormat::gffGRD3ASCII:
    case TGridFileFormat::gffGRD3Binary: SaveGRD3(AFileName, AShowProgress); break;
    case TGridFileFormat::gffVerticalMapper:
    case TGridFileFormat::gffNone: break;
    }
}

void TGrid::UpdateSource(const TGrid &ASubGrid)
{
    // The formats differ in where the change lands: Surfer ASCII changes the values held in
    // memory, while Surfer 7 replaces the file on disk and leaves the values in memory alone.
    switch (FGridFileFormat) {
    case TGridFileFormat::gffSurferASCII: UpdateSourceSurferASCII(ASubGrid); break;
    case TGridFileFormat::gffSurferBin7: UpdateSourceSurferBinary7(ASubGrid); break;
    case TGridFileFormat::gffGRD3Binary: UpdateSourceGRD3Binary(ASubGrid); break;
    default:
        ShowGridMessage(QStringLiteral("Partial grid source update is not implemented for this grid format!"), false);
        break;
    }
}
