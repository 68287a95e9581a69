#pragma once
// Probe-log import into a borehole database (one well per probe log, with
// one lithology interval) and a geophysics database (project, log dataset,
// log head, curves and their values). Either database is a file (SQLite) or
// a server address ("postgresql://user@host:port/database",
// "firebird://user@host:port/path"); both may be the same database.
//
// Rows are looked up by case-insensitive equality (never LIKE, so "_" and
// "%" in an ident match only themselves), every value is bound, and each
// probe log is written in one transaction per database: a probe log whose
// step fails leaves nothing behind, and the run reports the failure.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSqlConnection;
class TekToolboxItems;
class TekToolboxItemProbe;
class TqmGeoProbeDataFile;

// Whether the text names a server address rather than a file.
bool ToolboxDatabaseIsAddress(const QString &APathOrAddress);
// A file that exists, or a server address.
bool ToolboxDatabaseExists(const QString &APathOrAddress);
// The text without the password of an address (for messages, the log and
// the stored settings).
QString ToolboxDatabaseDisplayName(const QString &APathOrAddress);
// Sets the connection up for the file or address (each part through the
// driver's own setting, never joined into one text) and opens it; raises
// ESQLError when it cannot be opened.
void ToolboxOpenDatabase(TSqlConnection &AConnection, const QString &APathOrAddress);

class TekProbeLogImport
{
public:
    // ANfo: the items are NFO probe logs (".mip" data), else INF (".dat", ".gas").
    explicit TekProbeLogImport(bool ANfo);
    ~TekProbeLogImport();

    // The two databases; the same connection may serve both.
    TSqlConnection *Jupiter = nullptr;
    TSqlConnection *Gerda = nullptr;
    QString ProjectIdent, ProjectName, ProjectNote;
    // Lets the progress window's STOP end the current data file.
    bool StopEnabled = true;

    // Every non-empty project ident of the geophysics database, ascending.
    QStringList ProjectIdents() const;
    // Name and note of the project of that ident (any case); false when none.
    bool ProjectText(const QString &AIdent, QString &AName, QString &ANote) const;
    // The borehole IDs of the items that the borehole database holds already.
    QStringList ExistingBoreholes(const TekToolboxItems &AItems) const;

    // Imports the items in order; one item's failure does not stop the next.
    // True only when every step of every item succeeded. Each failure is
    // shown (as an error) and kept in Errors().
    bool Run(const TekToolboxItems &AItems);
    const QStringList &Errors() const { return FErrors; }

private:
    struct TTables;
    bool EnsureProject();
    // False when the item failed (its rows are rolled back).
    bool ImportItem(TekToolboxItemProbe *AItem);
    void ImportJupiter(TekToolboxItemProbe *AItem, double ADepth);
    void ImportGerda(TekToolboxItemProbe *AItem);
    void ImportDataFile(int ADataset, int &ACurveNo, const TqmGeoProbeDataFile &AData,
                        const TqmGeoProbeDataFile &ADepthFile, int ADepthColumn, double ADepth);
    void Fail(const QString &AMessage);

    bool FNfo;
    std::unique_ptr<TTables> FTables;
    QStringList FErrors;
};
