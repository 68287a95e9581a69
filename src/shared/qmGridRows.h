#pragma once
// Row-by-row access to big 2D grids, for tools that combine grids node by node
// without holding their values: a source hands out the rows of a grid as
// doubles, from the values it holds or straight from its binary Surfer file,
// and a writer streams result rows into a Surfer 7 file.
#include "qmGrid.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace qmgrid {
class TBinaryFile;
class TReplaceFile;
} // namespace qmgrid

// The rows of layer 0 of a grid, from the first (lowest Y) up, as doubles:
// blank nodes read as the Surfer blank, the other values as the grid holds
// them (a single-precision grid's values rounded to float as when it is read).
// A grid that holds its header only and comes from a Surfer 6 or 7 binary
// file is read from the file a block of rows at a time; any other header-only
// grid is not streamed (Streams() is false) and must be read first.
class TGridRowSource
{
public:
    explicit TGridRowSource(const TGrid &AGrid);
    ~TGridRowSource();
    TGridRowSource(const TGridRowSource &) = delete;
    TGridRowSource &operator=(const TGridRowSource &) = delete;

    // True when the grid can be read row by row: it holds its values or its
    // file is one that is streamed.
    static bool CanRead(const TGrid &AGrid);
    bool Streams() const { return FFile != nullptr; }
    // Row AY; rows are asked in ascending order (a smaller row than the last
    // one asked is read again from the file). Valid until the next call.
    const double *Row(std::int32_t AY);

private:
    void FillBlock(std::int32_t AFirstRow);

    const TGrid &FGrid;
    std::unique_ptr<qmgrid::TBinaryFile> FFile;
    std::int64_t FDataStart = 0;
    int FFileValueBytes = 8; // 4 for Surfer 6 floats
    double FFileBlank = TGrid::DoubleBlank;
    std::int32_t FBlockFirst = 0, FBlockRows = 0, FBlockCapacity = 0;
    std::vector<double> FBlock; // FBlockCapacity rows of doubles
    std::vector<float> FFloats; // a block of Surfer 6 values
};

// A Surfer 7 binary file of AGeometry's 2D geometry written a row at a time,
// either from the lowest row up (WriteRow of doubles) or in any order, each
// row to its own place (WriteRowAt of single values, for rows that become
// final one by one while a grid is made; from several threads at once for
// different rows); the header's value range is that of the rows written, a
// row written again counting with its last values. One writer takes one of
// the two ways. AGeometry must outlive the writer.
// The file replaces an existing one only at Commit, so a source may read the
// file that is being replaced.
class TSurfer7RowWriter
{
public:
    TSurfer7RowWriter(const QString &AFileName, const TGrid &AGeometry);
    ~TSurfer7RowWriter();
    TSurfer7RowWriter(const TSurfer7RowWriter &) = delete;
    TSurfer7RowWriter &operator=(const TSurfer7RowWriter &) = delete;

    // One row of NumNodesX doubles, blanks as the Surfer blank.
    void WriteRow(const double *ARow);
    // Row AY (the lowest row 0) of NumNodesX single values; the single blank,
    // and what is not a finite number, are written as the Surfer blank.
    void WriteRowAt(std::int32_t AY, const float *ARow);
    // Fills the rows not written with blanks and puts the file in place.
    void Commit();

private:
    void WriteBlankRowsAt();

    std::unique_ptr<qmgrid::TReplaceFile> FFile;
    const TGrid &FGeometry;
    std::int32_t FNumX = 0, FNumY = 0, FRowsWritten = 0;
    double FMin = 1e100, FMax = -1e100;
    // Rows written in place: the value range of each (an empty range for a
    // row not written yet, or without values).
    std::vector<double> FRowMin, FRowMax;
    std::vector<char> FRowWritten;
    std::atomic<bool> FInPlace{false};
};
