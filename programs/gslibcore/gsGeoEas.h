#pragma once
// GEO-EAS files: a title line, the number of variables (first item of line
// two), one name line per variable, then one line of numbers per record.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace gs {

class GeoEasReader
{
public:
    // Reads the header; Error when the file cannot be opened or has none.
    explicit GeoEasReader(const std::string &AFileName);
    int VariableCount() const { return FCount; }
    const std::vector<std::string> &Names() const { return FNames; }
    const std::string &Title() const { return FTitle; }
    // The next record's first VariableCount numbers (missing or unreadable
    // ones as NaN); false at the end of the file. Blank lines are skipped.
    bool Next(std::vector<double> &ARow);

private:
    std::ifstream FIn;
    std::string FTitle;
    int FCount = 0;
    std::vector<std::string> FNames;
    std::string FLine;
};

// Records of the chosen 1-based columns (0 gives 0 for every record).
struct ColumnData
{
    std::vector<std::vector<double>> Columns; // one vector per requested column
    size_t Rows = 0;
};
ColumnData ReadColumns(const std::string &AFileName, const std::vector<int> &AColumns);

// Buffered writer of GEO-EAS files with shortest round-trip numbers and
// CR LF line ends.
class GeoEasWriter
{
public:
    // Error when the file cannot be created.
    GeoEasWriter(const std::string &AFileName, const std::string &ATitle, const std::vector<std::string> &ANames);
    // Writes the first lines of a file without the usual header.
    explicit GeoEasWriter(const std::string &AFileName);
    ~GeoEasWriter();
    GeoEasWriter(const GeoEasWriter &) = delete;
    GeoEasWriter &operator=(const GeoEasWriter &) = delete;
    void Line(const std::string &AText);
    void Row(const double *AValues, int ACount);
    void Value(double AValue); // one number on a line of its own
    void Close();              // Error when writing failed

private:
    void Put(double AValue);
    FILE *FFile = nullptr;
    std::string FName;
    std::vector<char> FBuffer;
};

// Shortest text that reads back as the same double.
std::string NumberText(double AValue);

constexpr double Unestimated = -999.0;

} // namespace gs
