#pragma once
// Buffered file input and output for the grid readers and writers: binary
// streams with seeks, a token reader for text grids, number text, and files
// that are replaced only when writing has finished.
#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace qmgrid {

// Binary file through a large stdio buffer; every failure raises EGridFileError
// naming the file.
class TBinaryFile
{
public:
    enum class TMode { Read, ReadWrite };
    TBinaryFile(const QString &AFileName, TMode AMode);
    ~TBinaryFile();
    TBinaryFile(const TBinaryFile &) = delete;
    TBinaryFile &operator=(const TBinaryFile &) = delete;

    std::int64_t Size() const { return FSize; }
    std::int64_t Position();
    void Seek(std::int64_t APosition);
    void Skip(std::int64_t ABytes);
    // Reads exactly ABytes; a file that ends early raises an error.
    void Read(void *ABuffer, std::int64_t ABytes);
    void Write(const void *ABuffer, std::int64_t ABytes);
    template <class T> T ReadValue()
    {
        T v;
        Read(&v, sizeof(T));
        return v;
    }
    // Flushes and closes; raises an error when the data could not be written.
    void Close();

private:
    [[noreturn]] void Fail(const char *AWhat) const;
    QString FFileName;
    std::FILE *FFile = nullptr;
    std::int64_t FSize = 0;
};

// Token and line reader for text grids (blanks, tabs and line ends separate).
class TTextReader
{
public:
    explicit TTextReader(const QString &AFileName);
    ~TTextReader();
    TTextReader(const TTextReader &) = delete;
    TTextReader &operator=(const TTextReader &) = delete;

    std::int64_t Size() const { return FSize; }
    // Next token; empty at the end of the file.
    std::string_view NextToken();
    // Next line without its line end; false at the end of the file.
    bool ReadLine(std::string &ALine);
    // Number tokens; a missing or malformed token raises an error. When
    // ACommaDecimal is set, "," is read as the decimal separator.
    double ReadDouble(bool ACommaDecimal = false);
    std::int64_t ReadInteger();
    [[noreturn]] void FailNumber(std::string_view AToken) const;
    const QString &FileName() const { return FFileName; }

private:
    bool Fill();
    QString FFileName;
    std::FILE *FFile = nullptr;
    std::int64_t FSize = 0;
    std::string FBuffer;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FEof = false;
    std::string FToken; // a token that crosses the buffer end
};

// Parses a number the way the text grids write it ("1.5", "-2E-3", "+4").
bool ParseDouble(std::string_view AText, double &AValue);

// Appends the shortest general form with up to 15 significant digits, with an
// exponent "E38"/"E-5" where the number needs one (1.70141e38 -> "1.70141E38").
void AppendGeneral(std::string &AOut, double AValue);
// Appends a number in the grid's text pattern (empty: the general form).
void AppendNumber(std::string &AOut, double AValue, const QString &AFloatFormat);
void AppendInteger(std::string &AOut, std::int64_t AValue);

// A file written under a temporary name beside the target and moved over the
// target only by Commit, so that a failed or stopped write leaves the old file.
class TReplaceFile
{
public:
    explicit TReplaceFile(const QString &AFileName);
    ~TReplaceFile(); // without Commit: the temporary file is removed
    TReplaceFile(const TReplaceFile &) = delete;
    TReplaceFile &operator=(const TReplaceFile &) = delete;
    void Write(const void *ABuffer, std::int64_t ABytes);
    void Write(const std::string &AText) { Write(AText.data(), static_cast<std::int64_t>(AText.size())); }
    // Overwrites ABytes already written at APosition; later writes go on at the end.
    void WriteAt(std::int64_t APosition, const void *ABuffer, std::int64_t ABytes);
    // Hands the buffered writes to the file.
    void Flush();
    // Writes ABytes at APosition straight to the file (past its end leaves a
    // gap), from any thread, several at once for parts that do not overlap;
    // the buffered writes before must have been flushed.
    void WriteAtUnbuffered(std::int64_t APosition, const void *ABuffer, std::int64_t ABytes);
    void Commit();

private:
    QString FFileName;
    QString FTempName;
    std::FILE *FFile = nullptr;
    bool FCommitted = false;
};

// A copy of an existing file that is changed and then moved over the original
// (Commit); without Commit the original is untouched.
class TUpdateFile
{
public:
    explicit TUpdateFile(const QString &AFileName);
    ~TUpdateFile();
    TUpdateFile(const TUpdateFile &) = delete;
    TUpdateFile &operator=(const TUpdateFile &) = delete;
    TBinaryFile &File() { return *FFile; }
    void Commit();

private:
    QString FFileName;
    QString FTempName;
    TBinaryFile *FFile = nullptr;
    bool FCommitted = false;
};

// Creates an empty file with a unique name in the folder of AFileName.
QString MakeSiblingTempFile(const QString &AFileName);

} // namespace qmgrid

namespace qmgrid {
// Information (AError false) or error message with an OK button.
void ShowGridMessage(const QString &AText, bool AError);
} // namespace qmgrid

namespace qmgrid {
// The shared progress form as the grid writers and scans use it: at most one
// step per percent.
class TGridProgress
{
public:
    TGridProgress(const QString &AText, bool AShow, bool AStopEnabled);
    ~TGridProgress(); // hides the form
    TGridProgress(const TGridProgress &) = delete;
    TGridProgress &operator=(const TGridProgress &) = delete;
    // Reports ADone of ATotal; true when the user pressed Stop.
    bool Update(std::int64_t ADone, std::int64_t ATotal);

private:
    bool FShow = false;
    int FPercent = 0;
};
} // namespace qmgrid
