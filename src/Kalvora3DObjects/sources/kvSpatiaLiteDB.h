#pragma once
// Interpretation-point databases: SpatiaLite files with point tables of one
// fixed layout (uid ... editdate, and the 2D point geometry "xypoint" in the
// table's EPSG system), their creation and listing, the replacement of the
// points of one file by those of another inside an area, and the conversion
// of an Access point source into such a file.
#include <QString>
#include <QStringList>

#include <memory>

class TSqlConnection;
class TekKvSource;

class TdmSpatiaLite
{
public:
    TdmSpatiaLite();
    ~TdmSpatiaLite();

    // Connected unless every attempt failed (shown once).
    TSqlConnection *ConnectToDatabase(const QString &ADatabasePath);
    void DisconnectFromDatabase();
    TSqlConnection *Connection() const { return FConnection.get(); }

    bool CreateInterpretationDB(const QString &ADBPath, bool ADisconnect);
    bool CreateInterpretationTable(const QString &ADBPath, const QString &ADBTable, int AEpsg, bool ADisconnect);
    bool CreateInterpretationDBAndTables(const QString &ADBPath, const QStringList &ADBTables, int AEpsg);
    void GetInterpretationTableNames(const QString &ADatabasePath, QStringList &ATableNames, int AEpsgFilter);
    void GetInterpretationTableNamesAndEpsg(const QString &ADatabasePath, QStringList &ATableNames,
                                            bool AReturnSimpleTableNameList);
    int GetInterpretationTableEPSG(const QString &ADatabasePath, const QString &ATableName);
    // All tables or none: one transaction. AWhereSQL is one boolean
    // condition built by the program (refused with ';' or comments). Tables
    // of the list must be point tables of both files with the same EPSG code.
    bool ReplacePoints(const QString &ASourceDBPath, const QString &ADestinationDBPath, const QString &AWhereSQL,
                       const QStringList &ATableList, QString *ASummary = nullptr);

    // Pause between connection attempts (2000 ms) and after creating a
    // database (none by default: a closed SQLite file needs no settling).
    static void SetConnectRetryDelay(int AMilliseconds);

private:
    std::unique_ptr<TSqlConnection> FConnection;
};

class SpatiaLiteUpdateHelper
{
public:
    SpatiaLiteUpdateHelper(TekKvSource *ASource, int AEpsg, const QString &ADestinationFilePath);
    ~SpatiaLiteUpdateHelper();
    // Converts every table of the source with the fields UID, X, Y and Z.
    bool CreateSpatiaLiteWithData();
    const QStringList &TableList() const { return FTableList; }

private:
    void WriteDataToSpatiaLite(const QString &ATable, TSqlConnection &AConnection);

    TekKvSource *FSource;
    int FEpsg;
    QString FDestinationFilePath;
    QStringList FTableList;
};
