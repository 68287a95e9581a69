#pragma once
// Sources on files read through the SQL layer: Access databases, delimited
// text files and ODBC data sources.
//
// - Access (.mdb/.accdb): the tables are read from the file's SQLite cache
//   (kvAccessSql.h), read-only. An SQLite file (the databases this system
//   writes in place of Access files) is opened directly. Either way the
//   statements are Access SQL, rewritten for SQLite.
// - CSV: the folder is the database and each delimited file in it is a
//   table, named by its file name ("wells.csv"): the files with the
//   extension .csv or .txt and those schema.ini has a section for. Each file
//   is read with its section of schema.ini (format, decimal symbol, header,
//   columns; without one: ";" and the program's decimal separator) into an
//   in-memory table, the source's own file on connecting, the others the
//   first time a statement or the catalogue names them.
// - ODBC: the data source name is the connection; it is never resolved
//   against the project folder.
#include "kvSource.h"

#include <memory>

class TSqlConnection;

class TekKvSourceADO : public TekKvSourceDatabase
{
public:
    TekKvSourceADO();
    ~TekKvSourceADO() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourceADO"); }

    QString ConnectionString() const { return GetConnectionString(); }
    bool AutoCommit() const { return FAutoCommit; }
    void SetAutoCommit(bool AValue) { FAutoCommit = AValue; }
    TSqlConnection *Connection() const { return FConnection.get(); }

    virtual QString GetConnectionString() const { return {}; }
    TSqlConnection *MainConnection() const override { return FConnection.get(); }

    std::unique_ptr<TSqlQuery> GetQuery() override;
    // A query on a read-only connection to the same data (made on demand).
    std::unique_ptr<TSqlQuery> GetReadOnlyQuery();
    bool GetOpen() override;
    void SetOpen(bool AValue) override;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    void Assign(const TekKvSource *ASource) override;

protected:
    // Fills the connection's settings for the resolved source; may prepare
    // files (caches). Errors are raised.
    virtual void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) = 0;
    // Text shown when a connection fails (after the error text).
    virtual QString ConnectFailureHint() const;

    std::unique_ptr<TSqlConnection> FConnection;
    std::unique_ptr<TSqlConnection> FReadOnlyConnection;
    bool FAutoCommit = true;
};

class TekKvSourceAccess : public TekKvSourceADO
{
public:
    TekKvSourceAccess();
    QString ClassName() const override { return QStringLiteral("TekKvSourceAccess"); }
    QString GetConnectionString() const override;
    bool ShowEditor() override { return ShowEditor(DefaultSourceSubTypeSet()); }
    bool ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet) override
    {
        return runRegisteredEditor(ASourceSubTypeSet);
    }

protected:
    void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) override;
};

class TekKvSourceCSV : public TekKvSourceADO
{
public:
    TekKvSourceCSV();
    QString ClassName() const override { return QStringLiteral("TekKvSourceCSV"); }
    QString GetConnectionString() const override;
    void SetSource(const QString &AValue) override;
    bool ShowEditor() override { return runRegisteredEditor(DefaultSourceSubTypeSet()); }

    QChar GetDelimiter() const;
    void SetDelimiter(QChar AValue);
    QChar GetDecimalSymbol() const;
    void SetDecimalSymbol(QChar AValue);
    // The table name of the source's file (its file name with extension).
    QString FileTableName() const;

protected:
    void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) override;
};

namespace kv::sources {
// The tables of a CSV folder: the file names (with extension) of its .csv and
// .txt files and of the files its schema.ini has a section for, sorted
// without regard to case.
QStringList CsvFolderTables(const QString &AFolder);
} // namespace kv::sources

class TekKvSourceODBC : public TekKvSourceADO
{
public:
    TekKvSourceODBC();
    QString ClassName() const override { return QStringLiteral("TekKvSourceODBC"); }
    QString GetConnectionString() const override;
    QString GetSource() const override { return FSource; }
    bool GetOnLine() override;
    bool ShowEditor() override { return runRegisteredEditor(DefaultSourceSubTypeSet()); }
    // The password part of the connection string goes into project files protected.
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;

protected:
    void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) override;
};
