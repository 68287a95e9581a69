#pragma once
// Shared pieces of the sources that convert a file before they can read it
// (text files, GeoSoft and ERT XYZ files, LAS logs, DXF drawings).
//
// A converted form lives in the conversion folder (the instance's temporary
// folder) in a sub-folder keyed by the source file's full path, size and
// modification time, and keeps the name the source file gives it (the file
// name with a new extension). So two files of one name in different folders
// never share a conversion, a changed file is converted again, and older
// conversions of the same path are removed. Converted files are written
// under a temporary name and renamed into place only when the conversion
// succeeded: a file that exists is a complete conversion.
#include <QString>
#include <QStringList>

#include <functional>

namespace kv::sources {

// The folder of converted files; the program installs its temporary folder,
// tests their own. Default: a folder of the user in the system's temp folder.
QString ConversionDir();
void SetConversionDirFn(std::function<QString()> AFn);

// The keyed folder (made when missing, with a trailing separator) for the
// converted forms of ASourceFile. Empty when the source file does not exist.
QString ConvertedFolder(const QString &ASourceFile);
// ConvertedFolder + the file name of ASourceFile with its extension replaced
// by ANewExtension (".mdb", ".csv", ".obj"); empty when the file is missing.
QString ConvertedFileName(const QString &ASourceFile, const QString &ANewExtension);
// A unique temporary name beside AFinalPath (same folder, same suffix
// appended), for writing before the rename.
QString TemporaryNameFor(const QString &AFinalPath);
// Renames ATemporary to AFinal (replacing an older AFinal); false on failure
// (the temporary file is removed then).
bool CommitConvertedFile(const QString &ATemporary, const QString &AFinal);

// The file name of APath (without folder) holds a "-" or a " ".
bool FileNameHasDashOrBlank(const QString &APath);

// Splits at runs of blanks (and of tabs when ATabsSeparate); text in single
// or double quotes stays together. AStripDoubleQuotes removes the double
// quotes of a quoted piece.
QStringList SplitAtBlanks(const QString &ALine, bool ATabsSeparate, bool AStripDoubleQuotes = false);

// The 15 characters that may not stand in a column name (: / * \ ? > < | & "
// [ ] ( ) -) replaced by "_", leading "_" removed when ARemoveLeading, and
// one "_" appended.
QString CleanColumnName(const QString &AName, bool ARemoveLeading);

// The last lines of the error dialog of a failed connection to a converted
// database (where to get help), after the error text.
QString ConvertedDatabaseConnectHint();
// The product's home page named in that hint (a setting; the program sets it).
void SetProductHomePage(const QString &AUrl);

// Reads the lines of a text file in the ANSI code page (UTF-8 when it starts
// with a UTF-8 byte-order mark); false when it cannot be read.
bool ReadAnsiLines(const QString &AFileName, QStringList &ALines, QString *AError = nullptr);

} // namespace kv::sources
