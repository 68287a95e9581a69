#pragma once
// Delimited text files (CSV, TXT) read as tables, described by a `schema.ini`
// in the file's folder as the text driver of the original platform read them.
//
// schema.ini: one section per file, named by the file name with extension
// and without folder (matched without regard to case). Keys honoured:
//   Format        = CSVDelimited | TabDelimited | Delimited(<c>)   (FixedLength is refused)
//   DecimalSymbol = <c>
//   ColNameHeader = True | False         (default True: the first record names the columns)
//   MaxScanRows   = <n>                  (records scanned for column types; 0 = all, the default)
//   CharacterSet  = ANSI | 1252 | UTF-8 | 65001   (default ANSI = Windows-1252)
//   Col<i>        = <name> <type> [Width <n>]  (explicit columns; name may be in double quotes;
//                   types Bit, Byte, Short, Long, Integer, Currency, Single, Double, Float,
//                   Date, DateTime, Text, Char, Memo, LongChar)
// Values of schema.ini override the defaults the caller passes. A file that
// starts with a UTF-8 byte-order mark is read as UTF-8 whatever is set.
//
// Records (RFC 4180, read leniently): fields separated by the delimiter,
// records ended by LF, CR LF or CR outside quotes; a field whose first
// character (after blanks) is a double quote runs to the closing quote, with
// "" standing for one quote, and may hold delimiters and line breaks; text
// after the closing quote up to the delimiter is kept. Empty lines are not
// records. A record with fewer fields than columns has nulls in the rest;
// further fields are ignored.
//
// Column names: from the header record (blanks around a name removed); an
// empty name becomes "F<i>" (i from 1), a repeated name gets "_<i>" added.
// Without a header the columns are "F1", "F2", ...; their count is the
// largest field count of the scanned records.
//
// Column types, inferred from the non-empty cells of the scanned records
// (every record unless MaxScanRows limits it), by the first rule that holds:
//   1. no non-empty cell                            -> ftString
//   2. some cell was quoted                         -> ftString
//   3. every cell an integer (optional sign, digits) in 32 bits -> ftInteger
//   4. every cell an integer in 64 bits             -> ftLargeint
//   5. every cell a number: optional sign, digits with at most one decimal
//      symbol (the file's; no thousands separators), optional exponent
//                                                   -> ftFloat
//   6. every cell an ISO date yyyy-MM-dd            -> ftDate
//   7. every cell an ISO date and time "yyyy-MM-dd hh:mm[:ss[.zzz]]" (or with T), or a date
//                                                   -> ftDateTime
//   8. otherwise                                    -> ftString
// Blanks around a cell are ignored for rules 3-7.
//
// Values: an empty unquoted cell is null; an empty quoted cell is the empty
// text in a text column and null in the others. A cell of a typed column that
// does not fit its type (possible beyond MaxScanRows) raises EDatabaseError
// when read. Reading a text cell as a number uses the file's decimal symbol.
//
// Large files are streamed: opening makes one pass (record offsets, count,
// types); the cursor then reads one record at a time from the file.
#include "dataset/kvDataSet.h"

#include <QChar>
#include <QFile>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

enum class TCsvCharacterSet { csAnsi, csUtf8 };

struct TCsvFormat
{
    QChar Delimiter = QLatin1Char(',');
    QChar DecimalSymbol = QLatin1Char('.');
    bool ColNameHeader = true;
    int MaxScanRows = 0;
    TCsvCharacterSet CharacterSet = TCsvCharacterSet::csAnsi;
    TFieldDefs ColumnDefs; // explicit columns (Col<i>); empty = from the file
};

namespace kv {

// Reads the file's section of the schema.ini beside it into fmt (only the keys
// present change fmt). True when the section exists. Raises EDatabaseError
// for a Format the reader cannot read (FixedLength, unknown names).
bool readCsvSchemaIni(const QString &csvFileName, TCsvFormat &fmt);

// Path of the schema.ini beside a file.
QString csvSchemaIniPath(const QString &csvFileName);

// Sets keys of one section of an INI file (created when missing), keeping
// every other section, key, comment and the order of lines; keys match
// without regard to case. Written to a temporary file and renamed into place.
// The file is read and written in Windows-1252. Raises EDatabaseError when it
// cannot be written.
void setIniSectionValues(const QString &iniFileName, const QString &section,
                         const std::vector<std::pair<QString, QString>> &values, bool onlyWhenMissing = false);
// Value of a key in a section of an INI file; null QString when absent.
QString iniSectionValue(const QString &iniFileName, const QString &section, const QString &key);

// The delimiter and decimal symbol a delimited text file is written with:
// what its section of the schema.ini beside it names ("Format",
// "DecimalSymbol"), else, for the delimiter, the one of comma, semicolon and
// tab that splits the first line into the most fields and the lines after it
// into as many (quoted text aside). What is not found stays null. Every
// program part that opens a text file for the user starts from this.
struct TCsvDetectedFormat
{
    QChar Delimiter;
    QChar DecimalSymbol;
};
TCsvDetectedFormat detectCsvFormat(const QString &csvFileName);

} // namespace kv

class TCsvDataSet : public TDataSet
{
public:
    // Opens the file with the given format, overridden by schema.ini when it
    // has a section for the file. Raises EDatabaseError when the file cannot
    // be read ("Could not open file: <path>") or its format is refused.
    explicit TCsvDataSet(const QString &fileName, const TCsvFormat &defaults = {}, bool useSchemaIni = true);
    ~TCsvDataSet() override;

    QString FileName() const { return FFileName; }
    const TCsvFormat &Format() const { return FFormat; }

    const TFieldDefs &FieldDefs() const override { return FFieldDefs; }
    qint64 RecordCount() const override { return qint64(FOffsets.size()); }
    void First() override;
    void Next() override;
    bool Eof() const override { return FRecNo >= RecordCount(); }
    qint64 RecNo() const override { return Eof() ? -1 : FRecNo; }
    void SetRecNo(qint64 recNo) override;
    void Last() override;
    void Prior() override;
    bool Bof() const override { return FRecNo <= 0; }

    // Raw text of a cell of the current record (quotes removed).
    QString CellText(int field) const;

    // Cell parsing helpers (shared with the writers' tests): number grammar
    // of the type rules with the given decimal symbol.
    static bool parseNumber(const char *begin, const char *end, char decimalSymbol, double &value);
    static bool parseInteger(const char *begin, const char *end, qint64 &value);

protected:
    bool readIsNull(int field) const override;
    QVariant readValue(int field) const override;
    QString readString(int field) const override;
    double readFloat(int field) const override;
    qint64 readLargeInt(int field) const override;

private:
    struct Cell
    {
        quint32 begin = 0;
        quint32 length = 0;
        bool quoted = false;
    };
    class Reader;

    void scanFile();
    bool readRecord(); // into FCells/FData from the reader's position; false at the end
    void loadCurrent();
    const Cell *cell(int field) const;
    QString decode(const Cell &c) const;
    [[noreturn]] void raiseCell(int field, const char *what) const;

    QString FFileName;
    TCsvFormat FFormat;
    TFieldDefs FFieldDefs;
    std::unique_ptr<Reader> FReader;
    std::vector<qint64> FOffsets; // file offset of each data record
    qint64 FRecNo = 0;
    qint64 FLoadedRecNo = -1;
    // Text of the current record's cells, one after the other; keeps its
    // storage between records (16 bytes of slack for block copies).
    struct TBytes
    {
        std::vector<char> Buf;
        size_t Len = 0;
        char *data() { return Buf.data(); }
        const char *data() const { return Buf.data(); }
        size_t size() const { return Len; }
        void clear() { Len = 0; }
        void reserve(size_t n)
        {
            if (n + 16 > Buf.size())
                Buf.resize(std::max(Buf.size() * 2, n + 16 + 4096));
        }
        void push_back(char c)
        {
            reserve(Len + 1);
            Buf[Len++] = c;
        }
        void resize(size_t n)
        {
            reserve(n);
            Len = n;
        }
        // [b, e); sourceEnd is the end of readable memory after b.
        void append(const char *b, const char *e, const char *sourceEnd);
    };
    std::vector<Cell> FCells;
    TBytes FData;
};
