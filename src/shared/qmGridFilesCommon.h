#pragma once
// Steps shared by the grid file readers: header checks, bulk row reads into
// the flat value buffer, box reads with seeks.
#include "qmGrid.h"
#include "qmGridConvert.h"
#include "qmGridFileIO.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the grid file readers expect a little-endian machine");

namespace qmgrid {

// Round to the nearest integer, halves to even, limited to the index range.
inline std::int32_t RoundIndex(double AValue)
{
    const double r = std::nearbyint(AValue);
    if (r > -2147483648.0 && r < 2147483648.0)
        return static_cast<std::int32_t>(r);
    return r > 0 ? INT32_MAX : INT32_MIN;
}

[[noreturn]] inline void ThrowBadHeader(const QString &AFileName)
{
    throw EGridFileError(QStringLiteral("Invalid grid file header: the node counts do not match the file size: %1")
                             .arg(AFileName)
                             .toStdString());
}

// A Surfer 7 section stores its length in 32 bits. A data section of
// 2^31 bytes or more (from about 16,400 x 16,400 nodes) cannot be stored as
// it is: the length is written as its low 32 bits, unsigned. The true length
// of a data section follows from the node counts, so a reader takes the
// stored value as unsigned and accepts it when it equals the low 32 bits of
// that length. Below 2^31 bytes this is the plain length.
inline std::uint32_t Surfer7StoredLength(std::int64_t ALength)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ALength));
}

inline bool Surfer7DataLengthMatches(std::uint32_t AStored, std::int64_t ADataBytes)
{
    return ADataBytes >= 0 && AStored == Surfer7StoredLength(ADataBytes);
}

// Node counts of a binary grid: positive, within the index range, and the
// values (AHeaderBytes + counts x AValueBytes) inside the file.
inline void CheckBinaryNodeCounts(const QString &AFileName, std::int64_t ANX, std::int64_t ANY, std::int64_t ANZ,
                                  std::int64_t AValueBytes, std::int64_t AHeaderBytes, std::int64_t AFileSize)
{
    if (ANX <= 0 || ANY <= 0 || ANZ <= 0 || ANX > INT32_MAX || ANY > INT32_MAX || ANZ > INT32_MAX)
        ThrowBadHeader(AFileName);
    // Divide instead of multiplying so that huge counts cannot overflow.
    const std::int64_t room = AFileSize - AHeaderBytes;
    if (room < 0 || ANX > room / AValueBytes / ANY / ANZ)
        ThrowBadHeader(AFileName);
}

// Node counts of a text grid: each value takes at least one character.
inline void CheckTextNodeCounts(const QString &AFileName, std::int64_t ANX, std::int64_t ANY, std::int64_t ANZ,
                                std::int64_t AFileSize)
{
    CheckBinaryNodeCounts(AFileName, ANX, ANY, ANZ, 1, 0, AFileSize);
}

template <class T> constexpr TGridValueType GridTypeOf()
{
    if constexpr (std::is_same_v<T, float>)
        return TGridValueType::gvtSingle;
    else if constexpr (std::is_same_v<T, double>)
        return TGridValueType::gvtDouble;
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return TGridValueType::gvtByte;
    else
        return TGridValueType::gvtWord;
}

// Stores ACount file values at flat index AIndex of the grid: a value the
// file calls blank becomes the grid's blank, any other is converted to the
// grid's value type (Byte and Word values are limited to their range).
template <class Src, class IsBlank>
void StoreFileRow(TGrid &AGrid, std::int64_t AIndex, const Src *ASrc, std::int64_t ACount, IsBlank AIsBlank)
{
    switch (AGrid.GridValueType()) {
    case TGridValueType::gvtSingle: {
        float *d = AGrid.ValuesSingle() + AIndex;
        for (std::int64_t i = 0; i < ACount; ++i)
            d[i] = AIsBlank(ASrc[i]) ? TGrid::SingleBlank : static_cast<float>(ASrc[i]);
        break;
    }
    case TGridValueType::gvtDouble: {
        double *d = AGrid.ValuesDouble() + AIndex;
        for (std::int64_t i = 0; i < ACount; ++i)
            d[i] = AIsBlank(ASrc[i]) ? TGrid::DoubleBlank : static_cast<double>(ASrc[i]);
        break;
    }
    case TGridValueType::gvtByte: {
        std::uint8_t *d = AGrid.ValuesByte() + AIndex;
        for (std::int64_t i = 0; i < ACount; ++i)
            d[i] = AIsBlank(ASrc[i]) ? TGrid::ByteBlank : ToByte(static_cast<double>(ASrc[i]));
        break;
    }
    case TGridValueType::gvtWord: {
        std::uint16_t *d = AGrid.ValuesWord() + AIndex;
        for (std::int64_t i = 0; i < ACount; ++i)
            d[i] = AIsBlank(ASrc[i]) ? TGrid::WordBlank : ToWord(static_cast<double>(ASrc[i]));
        break;
    }
    }
}

template <class T> T *TypedValues(TGrid &AGrid)
{
    if constexpr (std::is_same_v<T, float>)
        return AGrid.ValuesSingle();
    else if constexpr (std::is_same_v<T, double>)
        return AGrid.ValuesDouble();
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return AGrid.ValuesByte();
    else
        return AGrid.ValuesWord();
}

// Reads ANX x ANY x ANZ values (file order = grid order) from the current
// position into the whole grid, in chunks of rows: straight into the value
// buffer when the types agree, through a row buffer otherwise.
template <class Src, class IsBlank>
void ReadAllRows(TGrid &AGrid, TBinaryFile &AFile, std::int64_t ANX, std::int64_t ANY, std::int64_t ANZ,
                 IsBlank AIsBlank)
{
    const std::int64_t rowBytes = ANX * static_cast<std::int64_t>(sizeof(Src));
    const std::int64_t totalRows = ANY * ANZ;
    const std::int64_t chunkRows = std::max<std::int64_t>(1, (4 << 20) / std::max<std::int64_t>(rowBytes, 1));
    if (AGrid.GridValueType() == GridTypeOf<Src>()) {
        Src *dst = TypedValues<Src>(AGrid);
        const Src blank = static_cast<Src>(AGrid.BlankValue());
        for (std::int64_t r = 0; r < totalRows; r += chunkRows) {
            const std::int64_t n = std::min(chunkRows, totalRows - r) * ANX;
            Src *p = dst + r * ANX;
            AFile.Read(p, n * static_cast<std::int64_t>(sizeof(Src)));
            for (std::int64_t i = 0; i < n; ++i)
                if (AIsBlank(p[i]))
                    p[i] = blank;
        }
        return;
    }
    std::vector<Src> buffer(static_cast<std::size_t>(std::min(chunkRows, totalRows) * ANX));
    for (std::int64_t r = 0; r < totalRows; r += chunkRows) {
        const std::int64_t n = std::min(chunkRows, totalRows - r) * ANX;
        AFile.Read(buffer.data(), n * static_cast<std::int64_t>(sizeof(Src)));
        StoreFileRow(AGrid, r * ANX, buffer.data(), n, AIsBlank);
    }
}

struct TBox
{
    std::int64_t X0 = 0, X1 = -1, Y0 = 0, Y1 = -1;
};

// The file columns and rows of a box of ABoxNX x ABoxNY nodes at offset
// (AOffsetX, AOffsetY), clipped to a file of ANX x ANY nodes; false when the
// box shares no node with the file.
inline bool ClipBox(std::int64_t AOffsetX, std::int64_t AOffsetY, std::int64_t ABoxNX, std::int64_t ABoxNY,
                    std::int64_t ANX, std::int64_t ANY, TBox &ABox)
{
    ABox.X0 = std::max<std::int64_t>(AOffsetX, 0);
    ABox.X1 = std::min<std::int64_t>(AOffsetX + ABoxNX - 1, ANX - 1);
    ABox.Y0 = std::max<std::int64_t>(AOffsetY, 0);
    ABox.Y1 = std::min<std::int64_t>(AOffsetY + ABoxNY - 1, ANY - 1);
    return ABox.X0 <= ABox.X1 && ABox.Y0 <= ABox.Y1;
}

// Reads the box of an extracted grid out of layer AFileLayer of a binary
// file (values from ADataStart, X fastest) into layer AGridLayer of the grid,
// seeking past everything outside it. False when the box misses the file.
template <class Src, class IsBlank>
bool ReadBoxRows(TGrid &AGrid, TBinaryFile &AFile, std::int64_t ADataStart, std::int64_t ANX, std::int64_t ANY,
                 std::int64_t AFileLayer, IsBlank AIsBlank, std::int32_t AGridLayer = 0)
{
    TBox box;
    if (!AGrid.HasValues()
        || !ClipBox(AGrid.SubGridOffsetX(), AGrid.SubGridOffsetY(), AGrid.NumNodesX(), AGrid.NumNodesY(), ANX, ANY,
                    box))
        return false;
    const std::int64_t w = sizeof(Src);
    const std::int64_t n = box.X1 - box.X0 + 1;
    std::vector<Src> row(static_cast<std::size_t>(n));
    for (std::int64_t y = box.Y0; y <= box.Y1; ++y) {
        AFile.Seek(ADataStart + ((AFileLayer * ANY + y) * ANX + box.X0) * w);
        AFile.Read(row.data(), n * w);
        const std::int64_t index = AGrid.NodeIndex(static_cast<std::int32_t>(box.X0 - AGrid.SubGridOffsetX()),
                                                   static_cast<std::int32_t>(y - AGrid.SubGridOffsetY()), AGridLayer);
        StoreFileRow(AGrid, index, row.data(), n, AIsBlank);
    }
    return true;
}

} // namespace qmgrid
