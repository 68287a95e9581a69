#pragma once
// Reading the model database: lists of models, grids, bands, layer types,
// digitised models, profile groups and profiles as (ID, description) pairs,
// and one band of a regular grid as a TGrid.
//
// The listing routines take a query of the source (they own it: it is closed
// and freed when they are done, also after an error) whose SQL list is empty,
// write their statement into it line by line and read the rows. Database
// errors reach the caller.
#include "kvSqlConnection.h"

#include <QString>
#include <QStringList>

#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class QSqlQuery;
class TGrid;
enum class TGridValueType : std::uint8_t;

class TekModelDBID
{
public:
    TekModelDBID() = default;
    TekModelDBID(int AID, const QString &ADescription) : ID(AID), Description(ADescription) {}
    int ID = 0;
    QString Description; // empty when the database holds NULL
};

class TekModelDBIDs
{
public:
    int Add(std::unique_ptr<TekModelDBID> AItem);
    TekModelDBID *AddNew(int AID, const QString &ADescription);
    TekModelDBID *Items(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    TekModelDBID *GetItem(int AIndex) const { return Items(AIndex); }
    int Count() const { return int(FItems.size()); }
    int IndexOfID(int AID) const;
    void Clear() { FItems.clear(); }
    // "<ID>" or "<ID>, <description>" per item (the pickers' texts).
    QStringList DisplayTexts() const;

private:
    std::vector<std::unique_ptr<TekModelDBID>> FItems;
};

using TModelDBQuery = std::unique_ptr<TSqlQuery>;

void ModelDBGetModels(TModelDBQuery AQuery, TekModelDBIDs &AIDs);
void ModelDBGetModelsWithLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs, const TekModelDBIDs &ALayerTypes);
void ModelDBGetGrids(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID);
void ModelDBGetGridsWithLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID,
                                   const TekModelDBIDs &ALayerTypes);
void ModelDBGetGridBands(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AGridID);
void ModelDBGetDigiModels(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID);
void ModelDBGetDigiModelsWithLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID,
                                        const TekModelDBIDs &ALayerTypes);
void ModelDBGetProfileGroups(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID);
void ModelDBGetProfiles(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AProfileGroupID);
void ModelDBGetLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs);

// These leave the query to the caller.
bool ModelDBGetGridIDsWithLayerTypes(TSqlQuery &AQuery, const TekModelDBIDs &ALayerTypes, std::vector<int> &AIDs,
                                     int AModelID);
bool ModelDBGetDigiModelIDsOfGrids(TSqlQuery &AQuery, int AModelID, const std::vector<int> &AGridIDs,
                                   std::vector<int> &AIDs);
bool ModelDBGetDigiModelGridDescription(TSqlQuery &AQuery, int ADigiModelID, QString &ADescription, int AModelID);
// The largest value of the field plus 1 (1 for an empty table or when no
// value is above 0), read with MAX() in the database.
int ModelDBGetNextID(TSqlQuery &AQuery, const QString &ATable, const QString &AField);

// One band of a regular grid; the caller owns the result. Cells outside the
// grid's geometry are skipped and reported together in one message.
std::unique_ptr<TGrid> ModelDBReadGrid(TModelDBQuery AQuery, int AModelID, int AGridID, int ABandNo,
                                       TGridValueType AValueType);

// One INSERT statement of the model database, prepared once on the
// connection and run for many rows: "INSERT INTO <table> (<columns>) VALUES
// (?, ...)" with every value bound. The table and column names are the
// program's own (never user input); a column written in quotes is given
// already quoted. Errors raise ESQLError.
class TModelDBInsert
{
public:
    TModelDBInsert(TSqlConnection &AConnection, const QString &ATable, const QStringList &AColumns);
    ~TModelDBInsert();
    TModelDBInsert(const TModelDBInsert &) = delete;
    TModelDBInsert &operator=(const TModelDBInsert &) = delete;
    // Binds the values (in column order) and runs the statement.
    void Exec(const QVariantList &AValues);
    // Writes one row of (column, value) pairs.
    static void Row(TSqlConnection &AConnection, const QString &ATable,
                    const std::vector<std::pair<QString, QVariant>> &AValues);

private:
    std::unique_ptr<QSqlQuery> FQuery;
    QString FText;
    int FColumns = 0;
};
