/*
 * Moves grid data between memory and files through 1 MB buffers, converts numbers to and from
 * text, and replaces grid files only once their new contents are complete. Text passes from the
 * stream into one block buffer, then into tokens or lines, and then through the number parsers.
 * Both replacing writers work on a temporary file beside the target: the caller writes, then calls
 * Commit, which closes the file and renames it over the target, while destruction without Commit
 * deletes it. File failures travel as EGridFileError, so the destructors clean up while the
 * exception unwinds.
 */
#include "qmGridFileIO.h"

#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmgrid {

namespace {

constexpr std::size_t BufferSize = 1 << 20;

std::FILE *OpenStdio(const QString &AFileName, const char *AMode)
{
    return std::fopen(QFile::encodeName(AFileName).constData(), AMode);
}

std::int64_t StdioSize(std::FILE *AFile)
{
    // The size comes from the open descriptor and is a snapshot: later writes do not change the
    // value that a class stored from it. A failing fstat gives -1.
    struct stat st;
    if (fstat(fileno(AFile), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::filesystem::path FsPath(const QString &AFileName)
{
    return std::filesystem::path(QFile::encodeName(AFileName).toStdString());
}

// Permissions a new file gets from the user's umask (temporary files are 0600).
void SetNewFilePermissions(const QString &AFileName)
{
    // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(AFileName).constData(), 0666 & ~mask);
}

// Makes ATarget (an existing empty file) a clone of ASource; false when the
// file system cannot.
bool CloneFile(const QString &ASource, const QString &ATarget)
{
    const int src = ::open(QFile::encodeName(ASource).constData(), O_RDONLY | O_CLOEXEC);
    if (src < 0)
        return false;
    const int dst = ::open(QFile::encodeName(ATarget).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = false;
    if (dst >= 0) {
        // The clone works only where the file system supports shared blocks. Failure is an
        // expected result here and gives false, so that the caller can copy the file instead.
        ok = ::ioctl(dst, FICLONE, src) == 0;
        ::close(dst);
    }
    ::close(src);
    return ok;
}

} // namespace

// ---- TBinaryFile ---------------------------------------------------------------

TBinaryFile::TBinaryFile(const QString &AFileName, TMode AMode) : FFileName(AFileName)
{
    // "r+b" needs an existing file and keeps its contents, which TUpdateFile relies on when it
    // opens its filled copy.
    FFile = OpenStdio(AFileName, AMode == TMode::Read ? "rb" : "r+b");
    if (!FFile)
        throw EGridFileError(QStringLiteral("Cannot open file %1: %2")
                                 .arg(AFileName, QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
    // The buffer has to be set before the first read or write on the stream; with a null pointer
    // the library allocates it itself.
    std::setvbuf(FFile, nullptr, _IOFBF, BufferSize);
    FSize = StdioSize(FFile);
}

TBinaryFile::~TBinaryFile()
{
    if (FFile)
        std::fclose(FFile);
}

void TBinaryFile::Fail(const char *AWhat) const
{
    throw EGridFileError(QStringLiteral("%1: %2").arg(QString::fromLatin1(AWhat), FFileName).toStdString());
}

std::int64_t TBinaryFile::Position()
{
    return static_cast<std::int64_t>(ftello(FFile));
}

void TBinaryFile::Seek(std::int64_t APosition)
{
    // A position past the end is accepted here; it shows up as an error only when the next Read
    // comes up short.
    if (APosition < 0 || fseeko(FFile, static_cast<off_t>(APosition), SEEK_SET) != 0)
        Fail("Seek error in file");
}

void TBinaryFile::Skip(std::int64_t ABytes)
{
    if (ABytes != 0 && fseeko(FFile, static_cast<off_t>(ABytes), SEEK_CUR) != 0)
        Fail("Seek error in file");
}

void TBinaryFile::Read(void *ABuffer, std::int64_t ABytes)
{
    if (ABytes <= 0)
        return;
    // A short read is an error even if some bytes arrived, so callers need not check counts, but
    // ABuffer may then be partly filled.
    if (std::fread(ABuffer, 1, static_cast<std::size_t>(ABytes), FFile) != static_cast<std::size_t>(ABytes))
        Fail("Read beyond end of file");
}

void TBinaryFile::Write(const void *ABuffer, std::int64_t ABytes)
{
    if (ABytes <= 0)
        return;
    // The data may still sit in the buffer when this returns, so a full disk can show up as late
    // as Close. After a Read, a Seek is needed before writing, because stdio requires a
    // repositioning between the two directions.
    if (std::fwrite(ABuffer, 1, static_cast<std::size_t>(ABytes), FFile) != static_cast<std::size_t>(ABytes))
        Fail("Write error in file");
}

void TBinaryFile::Close()
{
    if (!FFile)
        return;
    // Both results are collected before anything is thrown, so the stream is closed even if the
    // flush failed. FFile is cleared before Fail so that the destructor does not close it a second
    // time.
    const bool ok = std::fflush(FFile) == 0;
    const bool closed = std::fclose(FFile) == 0;
    FFile = nullptr;
    if (!ok || !closed)
        Fail("Write error in file");
}

// ---- TTextReader ----------------------------------------------------------------

TTextReader::TTextReader(const QString &AFileName) : FFileName(AFileName)
{
    FFile = OpenStdio(AFileName, "rb");
    if (!FFile)
        throw EGridFileError(QStringLiteral("Cannot open file %1: %2")
                                 .arg(AFileName, QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
    FSize = StdioSize(FFile);
    // FPos and FEnd start at 0, which means an empty buffer, so the first token or line triggers
    // the first Fill.
    FBuffer.resize(BufferSize);
}

TTextReader::~TTextReader()
{
    if (FFile)
        std::fclose(FFile);
}

bool TTextReader::Fill()
{
    if (FEof)
        return false;
    // Each call overwrites the whole buffer, so callers must have used or copied everything up to
    // FEnd. At the end both FPos and FEnd are 0 and FEof stays set, so further calls keep
    // returning false.
    FEnd = std::fread(FBuffer.data(), 1, FBuffer.size(), FFile);
    FPos = 0;
    if (FEnd == 0) {
        FEof = true;
        return false;
    }
    return true;
}

namespace {
inline bool IsSeparator(char c)
{
    // The character 0x1A, an end mark in old DOS text files, counts as a separator so that it does
    // not turn up as a malformed last token. A comma is no separator, since it may be a decimal
    // sign.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\x1a';
}
} // namespace

// The view points into FBuffer or FToken and holds only until the next read from this object;
// callers that need the text longer must copy it. The separator after the token stays unread, so a
// following ReadLine returns the rest of the same line.
std::string_view TTextReader::NextToken()
{
    // Skip separators.
    for (;;) {
        while (FPos < FEnd && IsSeparator(FBuffer[FPos]))
            ++FPos;
        if (FPos < FEnd)
            break;
        if (!Fill())
            return {};
    }
    const std::size_t start = FPos;
    while (FPos < FEnd && !IsSeparator(FBuffer[FPos]))
        ++FPos;
    if (FPos < FEnd)
        return std::string_view(FBuffer.data() + start, FPos - start);
    // The token reaches the end of the buffer: continue it from the next block.
    FToken.assign(FBuffer.data() + start, FPos - start);
    // With "1.70" at the end of one block and "141E38 " at the start of the next, FToken becomes
    // "1.70141E38" and FPos stops at 6, on the blank. The loop also serves tokens longer than a
    // block, and a block that starts with a separator adds nothing.
    while (Fill()) {
        std::size_t p = 0;
        while (p < FEnd && !IsSeparator(FBuffer[p]))
            ++p;
        FToken.append(FBuffer.data(), p);
        FPos = p;
        if (p < FEnd)
            break;
    }
    return FToken;
}

bool TTextReader::ReadLine(std::string &ALine)
{
    ALine.clear();
    // Tells an empty line (true, with ALine empty) from the end of the file (false). A last line
    // without a line end is still returned as a line.
    bool any = false;
    for (;;) {
        if (FPos >= FEnd && !Fill())
            return any;
        any = true;
        const char *begin = FBuffer.data() + FPos;
        const void *nl = std::memchr(begin, '\n', FEnd - FPos);
        if (nl) {
            const std::size_t len = static_cast<const char *>(nl) - begin;
            ALine.append(begin, len);
            FPos += len + 1;
            break;
        }
        ALine.append(begin, FEnd - FPos);
        FPos = FEnd;
    }
    // The carriage return is removed only after the line is complete, so "\r\n" split between two
    // blocks is handled too.
    if (!ALine.empty() && ALine.back() == '\r')
        ALine.pop_back();
    return true;
}

void TTextReader::FailNumber(std::string_view AToken) const
{
    if (AToken.empty())
        throw EGridFileError(QStringLiteral("Read beyond end of file: %1").arg(FFileName).toStdString());
    throw EGridFileError(QStringLiteral("Invalid numeric input '%1' in file %2")
                             .arg(QString::fromLatin1(AToken.data(), static_cast<int>(AToken.size())), FFileName)
                             .toStdString());
}

double TTextReader::ReadDouble(bool ACommaDecimal)
{
    const std::string_view token = NextToken();
    double v;
    // "1,5" is parsed as "1.5", whereas "1,234.5" becomes "1.234.5" and is refused. The message
    // quotes the token as it stands in the file, not the changed copy.
    if (ACommaDecimal && token.find(',') != std::string_view::npos) {
        std::string copy(token);
        for (char &c : copy)
            if (c == ',')
                c = '.';
        if (!ParseDouble(copy, v))
            FailNumber(token);
        return v;
    }
    if (!ParseDouble(token, v))
        FailNumber(token);
    return v;
}

std::int64_t TTextReader::ReadInteger()
{
    std::string_view token = NextToken();
    const std::string_view all = token;
    // std::from_chars takes no leading plus sign, so it is cut off; the full token is kept for the
    // error message.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    std::int64_t v = 0;
    const auto res = std::from_chars(token.data(), token.data() + token.size(), v);
    // The whole token must be used up: "11.0" stops at the point and is refused, as is a number
    // beyond 64 bits.
    if (token.empty() || res.ec != std::errc() || res.ptr != token.data() + token.size())
        FailNumber(all);
    return v;
}

bool ParseDouble(std::string_view AText, double &AValue)
{
    if (!AText.empty() && AText.front() == '+')
        AText.remove_prefix(1);
    if (AText.empty())
        return false;
    // std::from_chars ignores the locale, so the decimal sign is a point whatever the user's
    // settings are. Text that is no number leaves AValue unchanged.
    const auto res = std::from_chars(AText.data(), AText.data() + AText.size(), AValue, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the double range: infinity (or zero for tiny numbers) as strtod gives.
        AValue = std::strtod(std::string(AText).c_str(), nullptr);
        // The end pointer is valid for out-of-range numbers too, so "1e400" is accepted and
        // "1e400x" is not.
        return res.ptr == AText.data() + AText.size();
    }
    return res.ec == std::errc() && res.ptr == AText.data() + AText.size();
}

// ---- Number text ------------------------------------------------------------------

void AppendGeneral(std::string &AOut, double AValue)
{
    // Fifteen digits with sign, point and exponent, as in "-1.23456789012345e-308", take 22
    // characters, so the conversion cannot run out of room and its error code is not tested.
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof(buf), AValue, std::chars_format::general, 15);
    char *end = res.ptr;
    // std::to_chars writes no terminating zero, so the search is limited to the characters
    // produced.
    char *e = static_cast<char *>(std::memchr(buf, 'e', end - buf));
    if (!e) {
        AOut.append(buf, end);
        return;
    }
    // "1.70141e+38" -> "1.70141E38", "1e-05" -> "1E-5"
    AOut.append(buf, e);
    AOut.push_back('E');
    const char *p = e + 1;
    if (*p == '+')
        ++p;
    else if (*p == '-') {
        AOut.push_back('-');
        ++p;
    }
    // Drops leading zeros of the exponent but keeps at least one digit: "05" becomes "5", "38"
    // stays.
    while (p + 1 < end && *p == '0')
        ++p;
    AOut.append(p, static_cast<std::size_t>(end - p));
}

void AppendNumber(std::string &AOut, double AValue, const QString &AFloatFormat)
{
    if (AFloatFormat.isEmpty()) {
        AppendGeneral(AOut, AValue);
        return;
    }
    // Patterns of the form "0", "0.00", "0.###": fixed decimals.
    const qsizetype dot = AFloatFormat.indexOf(QLatin1Char('.'));
    // For "0.00" this is 4 - 1 - 1 = 2, so 1.5 is written as "1.50"; "0" has no point and gives no
    // decimals.
    int decimals = dot < 0 ? 0 : static_cast<int>(AFloatFormat.size() - dot - 1);
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof(buf), AValue, std::chars_format::fixed, decimals);
    // A number with up to 309 digits before the point fits with a few decimals but not with 100 of
    // them; it is then written in the general form instead of being cut.
    if (res.ec != std::errc()) {
        AppendGeneral(AOut, AValue);
        return;
    }
    AOut.append(buf, res.ptr);
}

void AppendInteger(std::string &AOut, std::int64_t AValue)
{
    // The longest value, -9223372036854775808, has 20 characters, so 24 are enough.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof(buf), AValue);
    AOut.append(buf, res.ptr);
}

// ---- Files replaced at the end --------------------------------------------------

QString MakeSiblingTempFile(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    // The file lies in the target's own folder, so the later rename stays within one file system.
    // For "a.grd" the name is ".a.grd." followed by six characters that make it unique.
    QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The file must outlive this object; from here on the caller owns it and has to rename or
    // remove it.
    tmp.setAutoRemove(false);
    if (!tmp.open())
        throw EGridFileError(QStringLiteral("Cannot create a temporary file beside %1: %2")
                                 .arg(AFileName, tmp.errorString())
                                 .toStdString());
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

TReplaceFile::TReplaceFile(const QString &AFileName) : FFileName(AFileName)
{
    FTempName = MakeSiblingTempFile(AFileName);
    // The temporary file is new and empty: opened without truncating it, the
    // file system does not write its blocks out when it is closed (as it does
    // for a file truncated and written again).
    FFile = OpenStdio(FTempName, "r+b");
    if (!FFile) {
        // A throwing constructor does not run the destructor, so the temporary file is removed
        // here.
        QFile::remove(FTempName);
        throw EGridFileError(QStringLiteral("Cannot create file %1").arg(AFileName).toStdString());
    }
    std::setvbuf(FFile, nullptr, _IOFBF, BufferSize);
}

TReplaceFile::~TReplaceFile()
{
    if (FFile)
        std::fclose(FFile);
    // This covers a failed Commit as well, because the flag is set only after the rename has
    // succeeded.
    if (!FCommitted)
        QFile::remove(FTempName);
}

void TReplaceFile::Write(const void *ABuffer, std::int64_t ABytes)
{
    if (ABytes <= 0)
        return;
    if (std::fwrite(ABuffer, 1, static_cast<std::size_t>(ABytes), FFile) != static_cast<std::size_t>(ABytes))
        throw EGridFileError(QStringLiteral("Write error in file: %1").arg(FFileName).toStdString());
}

void TReplaceFile::WriteAt(std::int64_t APosition, const void *ABuffer, std::int64_t ABytes)
{
    if (fseeko(FFile, static_cast<off_t>(APosition), SEEK_SET) != 0)
        throw EGridFileError(QStringLiteral("Write error in file: %1").arg(FFileName).toStdString());
    Write(ABuffer, ABytes);
    if (fseeko(FFile, 0, SEEK_END) != 0)
        throw EGridFileError(QStringLiteral("Write error in file: %1").arg(FFileName).toStdString());
}

void TReplaceFile::Flush()
{
    if (std::fflush(FFile) != 0)
        throw EGridFileError(QStringLiteral("Write error in file: %1").arg(FFileName).toStdString());
}

void TReplaceFile::WriteAtUnbuffered(std::int64_t APosition, const void *ABuffer, std::int64_t ABytes)
{
    // pwrite takes its own position and leaves that of the descriptor alone, so threads do not
    // disturb each other or the buffered stream.
    const int fd = fileno(FFile);
    const auto *p = static_cast<const char *>(ABuffer);
    while (ABytes > 0) {
        const ssize_t n = pwrite(fd, p, static_cast<std::size_t>(ABytes), static_cast<off_t>(APosition));
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes, in which case the loop goes on behind them. A
        // result of 0 counts as an error, since repeating it could go on forever.
        if (n <= 0)
            throw EGridFileError(QStringLiteral("Write error in file: %1").arg(FFileName).toStdString());
        p += n;
        APosition += n;
        ABytes -= n;
    }
}

void TReplaceFile::Commit()
{
    // The stream is closed before the rename, so a write error still leaves the old file in place.
    // FFile is null afterwards, so nothing may be written after Commit.
    const bool flushed = std::fflush(FFile) == 0;
    const bool closed = std::fclose(FFile) == 0;
    FFile = nullptr;
    if (!flushed || !closed)
        throw EGridFileError(QStringLiteral("Write error in file: %1").arg(FFileName).toStdString());
    std::error_code ec;
    const auto target = FsPath(FFileName);
    // The new file is moved over the old one in one step: whatever happens,
    // the name holds either the old grid or the new one.
    if (std::filesystem::exists(target, ec))
        std::filesystem::permissions(FsPath(FTempName), std::filesystem::status(target, ec).permissions(), ec);
    else
        SetNewFilePermissions(FTempName);
    // The rename sets ec anew, so the test below judges the rename alone; permissions that could
    // not be copied do not stop the replacement.
    std::filesystem::rename(FsPath(FTempName), target, ec);
    if (ec)
        throw EGridFileError(QStringLiteral("Cannot replace file %1: %2")
                                 .arg(FFileName, QString::fromStdString(ec.message()))
                                 .toStdString());
    FCommitted = true;
}

TUpdateFile::TUpdateFile(const QString &AFileName) : FFileName(AFileName)
{
    FTempName = MakeSiblingTempFile(AFileName);
    std::error_code ec;
    // A clone shares the blocks on file systems that can (no copying of large
    // grids); elsewhere the file is copied.
    if (!CloneFile(AFileName, FTempName))
        std::filesystem::copy_file(FsPath(AFileName), FsPath(FTempName),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    // After a successful clone ec is still clear, so this one test serves both ways of making the
    // copy.
    if (ec) {
        QFile::remove(FTempName);
        throw EGridFileError(QStringLiteral("Cannot copy file %1: %2")
                                 .arg(AFileName, QString::fromStdString(ec.message()))
                                 .toStdString());
    }
    try {
        FFile = new TBinaryFile(FTempName, TBinaryFile::TMode::ReadWrite);
    } catch (...) {
        QFile::remove(FTempName);
        throw;
    }
}

TUpdateFile::~TUpdateFile()
{
    delete FFile;
    if (!FCommitted)
        QFile::remove(FTempName);
}

void TUpdateFile::Commit()
{
    // Close raises an error if buffered changes could not be written, and the rename is then never
    // reached.
    FFile->Close();
    std::error_code ec;
    const auto target = FsPath(FFileName);
    std::filesystem::permissions(FsPath(FTempName), std::filesystem::status(target, ec).permissions(), ec);
    std::filesystem::rename(FsPath(FTempName), target, ec);
    if (ec)
        throw EGridFileError(QStringLiteral("Cannot replace file %1: %2")
                                 .arg(FFileName, QString::fromStdString(ec.message()))
                                 .toStdString());
    FCommitted = true;
}

} // namespace qmgrid

#include "qmProgress.h"
#include "qmUtils.h"

namespace qmgrid {
void ShowGridMessage(const QString &AText, bool AError)
{
    AskUser(AText, AError ? TMsgDlgType::mtError : TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}
} // namespace qmgrid

namespace qmgrid {
TGridProgress::TGridProgress(const QString &AText, bool AShow, bool AStopEnabled) : FShow(AShow)
{
    // The form runs over 100 steps of 1, which matches the single step per percent in Update.
    if (FShow)
        fProgress->Initialize(AText, 100, 1, true, AStopEnabled);
}

TGridProgress::~TGridProgress()
{
    if (FShow)
        fProgress->Hide();
}

bool TGridProgress::Update(std::int64_t ADone, std::int64_t ATotal)
{
    if (!FShow || ATotal <= 0)
        return false;
    const int percent = static_cast<int>(std::llround(100.0 * static_cast<double>(ADone) / ATotal));
    // Catches up one step at a time: going from 33 to 40 percent makes seven calls. A smaller
    // ADone than before moves nothing back, and the Stop state is still asked for.
    while (FPercent < percent) {
        ++FPercent;
        fProgress->UpdateStatus();
    }
    return fProgress->Stopped();
}
} // namespace qmgrid
