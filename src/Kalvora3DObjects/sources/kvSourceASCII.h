#pragma once
// Column-oriented text files as sources. The text work (layout guess,
// preview, header columns, writing the data as typed semicolon-separated part
// files of at most TableMaxCol data columns) is TKalvoraASCIIFileUtils; the
// source converts its file once into a database of part tables joined on the
// row-number column and then reads it as any database source. A GeoSoft
// database (.gdb) is first turned into GeoSoft XYZ text by the converter
// program "gdbtoxyz".
#include "kvDatabaseUtils.h"
#include "kvSourceADO.h"

#include <QString>
#include <QStringList>

#include <vector>

class QDomDocument;
class QDomElement;

using TColTypeCodes = std::vector<TColTypeCode>;

class TKalvoraASCIIFileUtils
{
public:
    // Guesses the layout from the first ANumber lines; ADataSepChar and
    // ADecimalSep come in with the caller's values and are kept for unknown
    // extensions. False (nothing changed) when the file does not open.
    static bool AnalyzeLines(const QString &AFileName, int ANumber, int &AColNameLine, QString &ANull,
                             QString &AComment, QString &ADataSepChar, QString &ADecimalSep, bool &ALineIntersperced);
    // Appends up to ANumber lines, each cut to 1024 characters.
    static bool ReadPreviewLines(const QString &AFileName, QStringList &ALines, int ANumber);
    static bool GetHeaderLineCount(const QString &AFileName, int AHeaderLineNumber, const QString &AComment,
                                   const QString &ADataSep, bool ALinesIntersperced, int &AHeaderLineColCount);
    // Writes AToFile + "tmp<n>.csv" for n = 1 .. ATableCount (UTF-8, ";"),
    // and fills AColNames (row-number column first) and AColTypes.
    static bool WriteCSV(const QString &AFileName, const QString &AToFile, const QString &AIndexColName,
                         int AColNameLine, const QString &ANullValue, const QString &AComment, const QString &ADataSep,
                         const QString &ADeciSep, bool ALinesIntersperced, QStringList &AColNames,
                         QStringList &AColTypes, int AMaxCol, int &ATableCount);
    static void BuildColTypeCodes(const QStringList &AColTypes, TColTypeCodes &ACodes);

    // ---- pieces the readers share (also used by the settings dialog) ----
    // The column names of the header line (row-number column first).
    static QStringList HeaderColumnNames(const QString &AFileName, int AHeaderLineNumber, const QString &AComment,
                                         const QString &ADataSep, bool ALinesIntersperced,
                                         const QString &AIndexColName);
    // Splits a data line as the conversion does.
    static QStringList SplitDataLine(const QString &ALine, const QString &ADataSep);
    // The type of a column after one more non-empty value.
    static QString NarrowType(const QString &ACurrent, const QString &AValue, QChar ADecimalSep);
    // True when the line (lower-cased) begins with a line-record word.
    static bool IsLineRecord(const QString &ALine);
    // The label of a line record.
    static QString LineRecordLabel(const QString &ALine);
};

class TekKvSourceASCIISettings
{
public:
    TekKvSourceASCIISettings() = default;

    QString DataDelimiter;
    QString Comment;
    QString DecimalDelimiter = QStringLiteral(".");
    QString Null;
    bool IsLineIntersperced = false;
    int HeaderLineNumber = -1;
    QString DBUser = QStringLiteral("SUPER");
    QString DBPwd;

    bool HasValues() const { return HeaderLineNumber >= 0 && !DecimalDelimiter.isEmpty(); }
    void SetHasValues(bool AValue);
    void InitializeForXYZ();
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) const;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep);
    // The stored password could not be turned back (another user or machine):
    // it must be entered again.
    bool PasswordUnreadable() const { return FPasswordUnreadable; }

private:
    bool FPasswordUnreadable = false;
    QString FStoredPwd; // the project file's protected form while it cannot be read here
};

class TekKvSourceASCII : public TekKvSourceADO
{
public:
    TekKvSourceASCII();
    ~TekKvSourceASCII() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourceASCII"); }

    TekKvSourceASCIISettings &SourceASCIISettings() { return FSettings; }
    const TekKvSourceASCIISettings &SourceASCIISettings() const { return FSettings; }
    QString TableNameDef() const { return FTableNameDef; }
    QString IndexColName() const { return FIndexColName; }
    int TableMaxCol() const { return FTableMaxCol; }
    void SetTableMaxCol(int AValue) { FTableMaxCol = AValue; }
    const QStringList &ColumNames() const { return FColumNames; }
    QString TableName() const { return FTableName; }
    QString SelectSortOrder() const { return FSelectSortOrder; }
    QString WhereJoin() const { return FWhereJoin; }
    QString ColumnSelectString() const { return FColumnSelectString; }
    // False when the file was split into more than one part table.
    bool SelectAllFieldsAllowed() const;
    // The converted database of the source file (empty when the file is missing).
    QString DatabaseFileName() const;

    QString GetConnectionString() const override;
    void SetOpen(bool AValue) override;
    void GetTableNames(QStringList &AList) override;
    void GetFieldNames(QStringList &AFieldNames, const TFieldTypeSet &AFieldTypes);
    bool GetHeaderColumnCount(int &AColumnCount);
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    bool ShowEditor() override { return ShowEditor(DefaultSourceSubTypeSet()); }
    bool ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet) override;
    void Assign(const TekKvSource *ASource) override;

    // The program that turns a .gdb database into GeoSoft XYZ text (default:
    // "gdbtoxyz" in the program folder).
    static void SetGdbConverter(const QString &APath);
    static QString GdbConverter();

protected:
    void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) override;
    QString ConnectFailureHint() const override;

private:
    bool Convert(const QString &AFileName, const QString &ADatabase);
    bool RunGdbConverter(const QString &AXYZFile);
    void DeriveQueryParts(const QStringList &ATables);
    // Column names and query parts of a database converted earlier.
    void ReadQueryPartsFromDatabase(const QString &ADatabase);

    TekKvSourceASCIISettings FSettings;
    QString FTableNameDef = QStringLiteral("Table");
    QString FIndexColName = QStringLiteral("Sort_Order_");
    int FTableMaxCol = 250;
    QStringList FColumNames;
    QString FTableName;
    QString FSelectSortOrder;
    QString FWhereJoin;
    QString FColumnSelectString;
};
