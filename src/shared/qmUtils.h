#pragma once
// String, number, file and system utilities used across the program.
//
// Number text: see kvFormatSettings.h for the program-wide number format
// (ProgramFormatSettings(), TScopedDecimalSeparator) and the general and fixed
// float forms.
#include "kvEnumSet.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvUserQuestion.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QObject;
class QTextStream;

enum class TqmWindowsVersion {
    wvUnknown,
    wvWin95,
    wvWin98,
    wvWin98SE,
    wvWinME,
    wvWinNT,
    wvWin2k,
    wvWinXP,
    wvWin2k3,
    wvVista,
    wvSeven,
};

// Raised by the bitmap routines ("Can Flip/Reverse only 24-bit bitmap").
class EBitmapError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Flag of an action's tag byte: the user may change the action's shortcut.
constexpr std::uint8_t kActionTagShortcutEditable = 8;

// ---- Text and numbers ----

QString RemoveChar(const QString &AText, QChar AChar);
// Replaces each of : / * \ ? > < | & " [ ] ) ( - by AReplaceChar; with AStrip,
// leading copies of AReplaceChar are removed afterwards.
QString ReplaceFileNameChars(const QString &AText, QChar AReplaceChar, bool AStrip);

// Numbers typed by users or read from outside files, with either decimal
// separator: blanks removed (spaces; ReadFloatAnySep also tabs), "," read as
// ".", then the whole rest must be a number (sign, digits, one separator,
// exponent). The empty text reads as 0.
//   TryStrToFloatAnySep: the value, or no value for malformed text
//     ("abc", "1,234.5", "12x");
//   StrToFloatAnySep: raises EConvertError for malformed text;
//   ReadFloatAnySep: False (AValue untouched) for malformed text.
std::optional<double> TryStrToFloatAnySep(const QString &AText);
double StrToFloatAnySep(const QString &AText);
bool ReadFloatAnySep(const QString &AText, double &AValue);

// Appends the parts of AText split at ASeparator to AList (the list is not
// cleared). A space separator trims the text and collapses runs of spaces
// first. Empty inner parts are kept ("a,,b" -> a, "", b); an empty last part
// is not ("a,b," -> a, b).
void SplitToList(const QString &AText, QChar ASeparator, QStringList &AList);
// Part AIndex of SplitToList; "" when out of range.
QString GetSplitItem(const QString &AText, QChar ASeparator, int AIndex);
// Value of the first "key=value" part whose key equals AKey (ASCII case
// ignored); "" when none.
QString GetSplitKeyValue(const QString &AText, QChar ASeparator, const QString &AKey);
// Reads the next line and returns its part AIndex split at " ".
QString ReadLnItem(QTextStream &AFile, int AIndex);
// Reads the next line and converts its part AIndex; raises EConvertError when
// the part is no number (or missing).
double ReadLnFloat(QTextStream &AFile, int AIndex, const TFormatSettings &AFormatSettings);

// "0,000" pattern + " K": at least four digits, thousands separator of the
// program-wide settings ("1,234,567 K", "0,512 K").
QString FormatKB(qint64 AValue);
// A memory size given in kilobytes in the unit that suits it: "512 KB",
// "3.9 MB", "1.2 GB" (one decimal in the program-wide decimal separator).
QString FormatMemorySize(qint64 AKiloBytes);
// "12.3 FPS" with the program-wide separator.
QString FormatFPS(double AValue);
// Equal in the "0.00000000" text form.
bool SameFloat8(double A, double B);
double MaxFloat(double A, double B);
double MinFloat(double A, double B);

// The user's locale settings with the decimal separator replaced by
// ADecimalSep (QChar() keeps the locale's own); then "." sets the thousands
// separator to "," and "," sets it to ".".
TFormatSettings MakeFormatSettings(QChar ADecimalSep = QChar());
TFormatSettings GetDefaultFormatSettings();
// Backspace, "-", a digit, or (with AAllowDecimals) the program-wide decimal
// separator; never a character above code 255.
bool IsNumberKey(QChar AKey, const QString &AText, bool AAllowDecimals);

// ---- Files and folders ----

bool CopyFileOverwrite(const QString &ASource, const QString &ATarget);
// Size in bytes; 0 when the file does not exist.
qint64 GetSizeOfFile(const QString &AFileName);
// Deletes the folder with all its contents (a relative path is taken from the
// current folder; a symbolic link is removed, not what it points to). Refuses
// (False, nothing deleted) an empty path, the root folder, the user's home
// folder and the folders above it, and a path that is no folder. False when
// anything could not be deleted.
bool DeleteFolder(const QString &AFolder);
// DeleteFolderFilesExt with the mask ".*".
void DeleteFolderFiles(const QString &AFolder);
// Deletes the files of the folder matching "*" + AMask; sub-folders and
// files that cannot be deleted are left alone.
void DeleteFolderFilesExt(const QString &AFolder, const QString &AMask);
// Moves a file or folder to the trash; 0 when done or nothing of that name
// exists, non-zero on failure. AMode is kept for callers (no confirmation is
// ever shown).
int MoveToRecycleBin(const QString &APath, int AMode);
// Last-write time; an invalid QDateTime when the file is missing.
QDateTime GetFileDateTime(const QString &AFileName);
// Opens an existing document or folder with its associated program, or an
// http, https or mailto address. Refuses (False) other schemes, missing files
// and executable files (programs and scripts). False when the desktop reports
// failure.
bool ShellOpenFile(const QString &AFileName);
// Creates an empty file with a unique name in the temporary folder; "" on failure.
QString GetTempFileNameWithPrefix(const QString &APrefix);
// A new empty file with a unique name and the given extension (".tmp" or
// "tmp") in AFolder (the temporary folder when empty); "" on failure.
QString GetUniqueTempFileName(const QString &AFolder, const QString &APrefix, const QString &AExtension);
// Copies ASource to ATarget, replacing every byte AFrom by ATo; nothing when
// the source is missing. False when the copy failed.
bool CopyFileReplaceByte(const QString &ASource, std::uint8_t AFrom, std::uint8_t ATo, const QString &ATarget);
// "a.grd" + "_x" -> "a_x.grd"; "" for "".
QString AddFileNameSuffix(const QString &AFileName, const QString &ASuffix);
QString GetVarianceFileName(const QString &AFileName);

// ---- Processes and system facts ----

enum class TRunProcessStatus {
    rpsFinished,      // ended normally; the result is its exit code
    rpsFailedToStart, // result 1
    rpsCrashed,       // result 1
    rpsTimedOut,      // killed after the time limit; result 1
    rpsAborted,       // killed because Abort answered true; result 1
};

struct TRunProcessOptions
{
    int TimeoutMs = -1;          // -1: no time limit
    std::function<bool()> Abort; // polled while waiting; true kills the process
    int PollIntervalMs = 100;    // how often Abort is asked
    QByteArray StandardInput;    // written to the process, then closed
    QString *Output = nullptr;   // receives standard output and error (merged)
};

// Starts AProgram with AArguments (no shell: every argument reaches the
// program as given; a program name without a folder is looked up in the
// running program's own folder first, then on the PATH) in AWorkingFolder (the current folder when empty) with the
// inherited environment, and waits until it ends. Returns its exit code, or 1
// when it could not be started, crashed, timed out or was aborted; *AStatus
// tells which.
int RunProcessAndWait(const QString &AProgram, const QStringList &AArguments, const QString &AWorkingFolder = QString(),
                      const TRunProcessOptions &AOptions = TRunProcessOptions(), TRunProcessStatus *AStatus = nullptr);

bool IsLocalHost(const QString &AHostName);
// ODBC data source names (flag 1 per-user, flag 2 system-wide), sorted,
// filtered by the driver description containing ADriverFilter
// (case-sensitive; "" keeps all).
QStringList GetODBCDataSources(int AHives, const QString &ADriverFilter);
QString GetWindowsUserName();
// Never a Windows version here: wvUnknown.
TqmWindowsVersion GetWindowsVersion();
void GetRunningProcessNames(QStringList &AList);
bool IsRemoteSession();

struct TMemoryStatus
{
    quint64 TotalPhys = 0;
    quint64 AvailPhys = 0;
    quint64 TotalPageFile = 0;
    quint64 AvailPageFile = 0;
    int MemoryLoad = 0; // percent of physical memory in use
};
struct TProcessMemoryCounters
{
    quint64 WorkingSetSize = 0;
    quint64 PeakWorkingSetSize = 0;
    quint64 PagefileUsage = 0;
};
// Raise kv::EKvError when the system facts cannot be read.
TMemoryStatus GetMemoryStatus();
TProcessMemoryCounters GetProcessMemoryCounters();
void TrimWorkingSet();
// The executable a program name stands for: a name with a folder as it is;
// a bare name from the running program's own folder, else from the PATH;
// "" when there is none.
QString FindProgram(const QString &AProgram);

// ---- Text size ----

int GetTextHeight(const QString &AText, const QFont &AFont);
int GetTextWidth(const QString &AText, const QFont &AFont);

// ---- Bitmaps (24-bit: QImage::Format_RGB888 or Format_BGR888) ----

// A new image: with AFlip rows upside down, with AReverse each row mirrored.
QImage FlipReverseBitmap(bool AFlip, bool AReverse, const QImage &ASource);
void FlipBitmapVertically(QImage &ABitmap);
#include "qmUtilsCSV.h"
