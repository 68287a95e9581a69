#pragma once
// SpatiaLite sources: SQLite files with the SpatiaLite extension, above all
// interpretation-point databases. The file is opened with retries (another
// program may hold it locked), the extension is loaded through the
// connection handle, and queries hand their edits back through a write-back
// that turns the point text into geometry.
//
// Write-back: every changed row runs one bound statement; a row whose
// statement fails is reported and counted as failed, and ApplyUpdates rolls
// the whole transaction back. No transaction is left open for the caller.
#include "kvSource.h"

#include <memory>

class TSqlConnection;
class TSqlQuery;
enum class TUpdateKind;
enum class TUpdateAction;

namespace kv::sources {
// Enables extension loading on the SQLite handle of an open connection and
// loads SpatiaLite; raises ESQLError when it cannot.
void LoadSpatiaLite(TSqlConnection &AConnection);
// Name (or path) of the SpatiaLite module; a setting, "mod_spatialite" by default.
QString SpatiaLiteModule();
void SetSpatiaLiteModule(const QString &AName);
} // namespace kv::sources

class TekKvSourceSpatiaLite : public TekKvSource
{
public:
    TekKvSourceSpatiaLite();
    ~TekKvSourceSpatiaLite() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourceSpatiaLite"); }

    TSqlConnection *Connection() const { return FSpatiaLiteConnection.get(); }
    bool GetOpen() override;
    void SetOpen(bool AValue) override;
    bool ShowEditor() override { return false; }

    // A query with cached updates whose write-back is this source's. The
    // caller names it "_" + table and sets its tag to the table's EPSG code.
    std::unique_ptr<TSqlQuery> GetQuery();
    // Writes the query's changes in one transaction: all rows or none.
    // Answers the number of rows that failed (0: committed).
    int ApplyUpdates(TSqlQuery &AQuery);
    TUpdateAction UpdateRecord(TSqlQuery &AQuery, TUpdateKind AKind);
    QString CheckedTableName(const QString &ATableName);

    // The first wait between tries (1000 ms; doubled after each try).
    static void SetRetryBaseDelay(int AMilliseconds);
    static int RetryBaseDelay();

private:
    void ConfigureConnection();
    void InitializeConnection();

    std::unique_ptr<TSqlConnection> FSpatiaLiteConnection;
};
