#pragma once
// Work on whole databases: creating databases and tables, importing text
// files into tables, listing tables, and the upgrades of borehole databases.
//
// The databases the system creates or changes are SQLite files with the same
// tables and columns the Access databases of the original design held ("the
// system does not write Access files"); Access files are read through their
// cache. Every table name that comes from a caller is checked against the
// database's catalogue and quoted; every value is bound. Changes to an
// existing database run in one transaction: on an error nothing is changed.
#include "kvSource.h"

#include <QString>
#include <QStringList>

#include <functional>

class TSqlConnection;

// Column type codes of imported text columns.
enum class TColTypeCode { ctInt, ctFloat, ctText, ctDateTime, ctGuid };
// " INTEGER", " DOUBLE", " VARCHAR(n)", " DATETIME", " GUID NOT NULL"; other texts count as text.
std::vector<TColTypeCode> BuildColTypeCodes(const QStringList &AColTypes);

class TKalvoraDatabaseUtils
{
public:
    static bool ReduceLength(QString &AText, bool AWarning);
    static bool GetTableNames(const QString &ADatabasePath, QStringList &ANames);
    // Creates an empty database file; an existing file is an error. Errors
    // are shown and raised.
    static void CreateAccessDatabase(const QString &AFolder, const QString &ADatabaseName);
    static void CreateTableInAccessDatabase(const QString &AFolder, const QString &ADatabaseName,
                                            const QString &ATableName, const QStringList &AColNames,
                                            const QStringList &AColTypes, bool ACreatePrimaryKey, bool ACreateIndex);
    static void CreateTablesInAccessDatabase(const QString &AFolder, const QString &ADatabaseName,
                                             const QString &ATableBaseName, const QStringList &AColNames,
                                             const QStringList &AColTypes, int AMaxColumns,
                                             const QString &AIndexColumnName, int &ATableCount);
    static void CSVCreateSchemaIni(const QString &AFolder, const QString &AFileName, const QString &ADelimiter,
                                   const QString &ADecimalSymbol);
    static void ImportCSVFileToAccess(const QString &AFolder, const QString &ACSVName, const QString &ADatabaseName,
                                      const QString &ATableName, const QString &ADelimiter,
                                      const QString &ADecimalSymbol, const QStringList &AColTypes);
    static void ImportCSVFileToMultiTableAccess(const QString &AFolder, const QString &ACSVName,
                                                const QString &ADatabaseName, const QString &ATableName,
                                                const QString &ADelimiter, const QString &ADecimalSymbol,
                                                int ATableCount, const QStringList &AColTypes, bool AExactCSVName);
    static void ImportCSVFileToAccessAndDelDummyRecord(const QString &AFolder, const QString &ACSVFileName,
                                                       const QString &ADatabaseName, const QString &ATableName,
                                                       const QString &AIndexColumnName, const QString &ADelimiter,
                                                       const QString &ADecimalSymbol);
    // Imports a semicolon-separated file with a header into an existing table
    // of any connection (SQLite, Firebird, PostgreSQL): one prepared INSERT
    // with typed bound values, a commit every 5,000 rows, all rolled back on
    // an error. Answers the rows imported. The file is left in place.
    // AOnCommit, when given, is told after each of those commits the number
    // of the file's line last imported (the header is line 0).
    static qint64 ImportCSVFileToConnection(TSqlConnection &AConnection, const QString &ACSVPath,
                                            const QString &ATableName, const std::vector<TColTypeCode> &ACodes,
                                            QChar ADecimalSymbol,
                                            const std::function<void(qint64 ALine)> &AOnCommit = {});
    // The lines of a text file (a last line without its line end counts).
    static qint64 CountFileLines(const QString &APath);
    // Copies the file where the user chooses ("Save Result Database", the
    // program's file-name question); an existing file is refused and asked
    // again. The path, empty when cancelled.
    static QString MoveAndRenameFile(const QString &ASourcePath);
    static void PreviewAccessDB(const QString &AFolder, const QString &ADatabaseName, const QString &ATableName);
    static bool UpdateJupiterWithQuality(const QString &ADatabasePath);
    // The same on an open Firebird source (server databases of any address).
    static bool UpdateJupiterWithQuality(class TekKvSourceFirebird &ASource);
    static bool UpdateDBWithAuthorAndEditDate(const QString &ATableName, const QString &ADatabasePath);
    static bool UpdateDBWithGUIDField(const QString &ATableName, const QString &ADatabasePath);

    // The tabular viewer of PreviewAccessDB, which the dialog layer registers.
    static void SetTablePreview(std::function<void(TDataSet &)> APreview);
    // A viewer that reads the rows of a statement as it shows them (preferred
    // by PreviewAccessDB when registered: no table is read whole).
    static void SetLazyTablePreview(std::function<void(TSqlConnection &, const QString &)> APreview);
    // The rows per commit of the imports.
    static constexpr int CommitEvery = 5000;
    // The program's progress form shows an import of more lines than this
    // ("Importing file <path>"); the import through the text driver always
    // shows it ("Finalizing reading of file").
    static constexpr int ProgressAboveLines = 250;
};
