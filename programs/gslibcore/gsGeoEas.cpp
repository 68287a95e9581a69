#include "gsGeoEas.h"

#include "gsParFile.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace gs {

namespace {
void ChompCR(std::string &s)
{
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
}

// Parses numbers separated by blanks, tabs or commas.
void ParseRow(const std::string &ALine, int ACount, std::vector<double> &ARow)
{
    ARow.assign(size_t(ACount), std::numeric_limits<double>::quiet_NaN());
    const char *p = ALine.data();
    const char *e = p + ALine.size();
    for (int k = 0; k < ACount; ++k) {
        while (p < e && (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r'))
            ++p;
        if (p >= e)
            break;
        const char *b = p;
        while (p < e && !(*p == ' ' || *p == '\t' || *p == ',' || *p == '\r'))
            ++p;
        double v;
        const char *s = b;
        if (*s == '+')
            ++s;
        auto res = std::from_chars(s, p, v);
        if (res.ec == std::errc() && res.ptr == p)
            ARow[size_t(k)] = v;
        else {
            std::string tok(b, p);
            if (ParseDouble(tok, v))
                ARow[size_t(k)] = v;
        }
    }
}
} // namespace

GeoEasReader::GeoEasReader(const std::string &AFileName) : FIn(AFileName, std::ios::binary)
{
    if (!FIn)
        throw Error("cannot open data file " + AFileName);
    std::string line;
    if (!std::getline(FIn, FTitle))
        throw Error("data file " + AFileName + " is empty");
    ChompCR(FTitle);
    if (!std::getline(FIn, line))
        throw Error("data file " + AFileName + " has no variable count");
    std::vector<std::string> items = SplitBlanks(line);
    double n;
    if (items.empty() || !ParseDouble(items[0], n) || n < 1 || n > 10000)
        throw Error("data file " + AFileName + " has no valid variable count");
    FCount = int(n);
    for (int i = 0; i < FCount; ++i) {
        if (!std::getline(FIn, line))
            throw Error("data file " + AFileName + " ends inside its header");
        ChompCR(line);
        FNames.push_back(Trim(line));
    }
}

bool GeoEasReader::Next(std::vector<double> &ARow)
{
    while (std::getline(FIn, FLine)) {
        bool blank = true;
        for (char c : FLine)
            if (!(c == ' ' || c == '\t' || c == '\r')) {
                blank = false;
                break;
            }
        if (blank)
            continue;
        ParseRow(FLine, FCount, ARow);
        return true;
    }
    return false;
}

ColumnData ReadColumns(const std::string &AFileName, const std::vector<int> &AColumns)
{
    GeoEasReader r(AFileName);
    ColumnData d;
    d.Columns.resize(AColumns.size());
    for (int c : AColumns)
        if (c > r.VariableCount())
            throw Error("data file " + AFileName + " has no column " + std::to_string(c));
    std::vector<double> row;
    while (r.Next(row)) {
        for (size_t k = 0; k < AColumns.size(); ++k) {
            int c = AColumns[k];
            d.Columns[k].push_back(c > 0 ? row[size_t(c - 1)] : 0.0);
        }
        ++d.Rows;
    }
    return d;
}

std::string NumberText(double AValue)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), AValue);
    return std::string(buf, res.ptr);
}

GeoEasWriter::GeoEasWriter(const std::string &AFileName) : FName(AFileName)
{
    FFile = std::fopen(AFileName.c_str(), "wb");
    if (!FFile)
        throw Error("cannot create output file " + AFileName);
    FBuffer.resize(1 << 20);
    std::setvbuf(FFile, FBuffer.data(), _IOFBF, FBuffer.size());
}

GeoEasWriter::GeoEasWriter(const std::string &AFileName, const std::string &ATitle,
                           const std::vector<std::string> &ANames)
    : GeoEasWriter(AFileName)
{
    Line(ATitle);
    Line(std::to_string(ANames.size()));
    for (const std::string &n : ANames)
        Line(n);
}

GeoEasWriter::~GeoEasWriter()
{
    if (FFile)
        std::fclose(FFile);
}

void GeoEasWriter::Line(const std::string &AText)
{
    std::fwrite(AText.data(), 1, AText.size(), FFile);
    std::fputs("\r\n", FFile);
}

void GeoEasWriter::Put(double AValue)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), AValue);
    std::fwrite(buf, 1, size_t(res.ptr - buf), FFile);
}

void GeoEasWriter::Row(const double *AValues, int ACount)
{
    for (int i = 0; i < ACount; ++i) {
        if (i > 0)
            std::fputc(' ', FFile);
        Put(AValues[i]);
    }
    std::fputs("\r\n", FFile);
}

void GeoEasWriter::Value(double AValue)
{
    Put(AValue);
    std::fputs("\r\n", FFile);
}

void GeoEasWriter::Close()
{
    if (!FFile)
        return;
    bool bad = std::ferror(FFile) != 0;
    if (std::fclose(FFile) != 0)
        bad = true;
    FFile = nullptr;
    if (bad)
        throw Error("writing " + FName + " failed");
}

} // namespace gs
