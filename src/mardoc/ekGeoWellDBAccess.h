#pragma once
// The well database over Qt SQL: SQLite files, Firebird files (embedded or
// "firebird://user@host:port/path") and PostgreSQL
// ("postgresql://user@host:port/database"). An Access file is imported into an
// SQLite file beside it (or in the cache folder) on opening; the Access file
// itself is never written.
#include "ekGeoMardoc.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlTableModel>

#include <memory>

namespace mardoc {

// An editable table with the row order the well editor asks for. A row is
// written (changed or deleted) only as it was read: the row as it is now is
// read first (locked where the database can) and compared with the values
// the editor read; a row changed or deleted since is refused (Conflict tells
// which), and a write that changes no row or more than the one is an error.
// Rows are found by the primary key, or, in a table without one, by the
// values read of the fields that are no floating-point numbers (those are
// compared as read, not as the database compares them).
class TWellTableModel : public QSqlTableModel
{
public:
    explicit TWellTableModel(const QSqlDatabase &ADb) : QSqlTableModel(nullptr, ADb) {}
    void SetOrderBy(const QString &AClause) { FOrderBy = AClause; }
    // The row of the last refused write that another user had changed or
    // deleted since it was read, and its name ("BOREHOLENO 201. 1234, SAMPLENO 2").
    int ConflictRow() const { return FConflictRow; }
    QString ConflictName() const { return FConflictName; }
    void ClearConflict();

protected:
    QString orderByClause() const override { return FOrderBy; }
    bool updateRowInTable(int ARow, const QSqlRecord &AValues) override;
    bool deleteRowFromTable(int ARow) override;

private:
    // The values of the row as the editor read them.
    QSqlRecord ReadValues(int ARow);
    // The fields that find the row, with their values as read.
    QSqlRecord FindingValues(const QSqlRecord &ARead) const;
    QString RowName(const QSqlRecord &ARead) const;
    // "f1 = ? AND f2 IS NULL ..." of the record, its values bound in order by Bind.
    QString Where(const QSqlRecord &AValues) const;
    static void Bind(QSqlQuery &AQuery, const QSqlRecord &AValues);
    // Checks that the row is in the table as it was read (and locks it);
    // false with the error set when it is not.
    bool RowAsRead(int ARow, const QSqlRecord &ARead, const QSqlRecord &AFind, bool &AUniqueFind);
    bool Refuse(int ARow, const QSqlRecord &ARead, const QString &AText);

    QString FOrderBy;
    int FConflictRow = -1;
    QString FConflictName;
};

class TGeoWellDBAccess : public IGeoWellDBInterface
{
public:
    TGeoWellDBAccess();
    ~TGeoWellDBAccess() override;

    void OpenDB(bool AOpen, const QString &ADBPath) override;
    bool ValidateUniqueValue(const QString &ATable, const QString &AField, const QString &AValue) override;
    bool ValidateDB(QString &AMessage, bool &HasLayers, bool &HasScreen, bool &HasWaterlev) override;
    bool DatasetBorehole(QSqlTableModel *&ADataset, const QString &TableId, const QString &SearchId) override;
    bool DatasetTables(QSqlTableModel *&ADataset, const QString &TableId, const QStringList &StringIds) override;
    bool DatasetSeriesBorehole(QSqlQuery *&ADataset, const QStringList &StringIds) override;
    bool DatasetSeriesLayers(QSqlQuery *&ADataset, const QStringList &StringIds) override;
    bool DatasetSeriesScreens(QSqlQuery *&ADataset, const QStringList &StringIds) override;
    bool DatasetSeriesWaterLev(QSqlQuery *&ADataset, const QStringList &StringIds) override;
    void OnBeforePostTables(const QString &ATableId, QSqlTableModel *ADataset, int ARow) override;
    void WellsViewSelector(TViewSelected ViewSelected) override { WellsViewStatus = ViewSelected; }
    void TablesViewSelector(TViewSelected ViewSelected) override { TablesViewStatus = ViewSelected; }
    bool PostDataset(QSqlTableModel *ADataset, QString &AError, TPostConflict *AConflict = nullptr) override;
    QStringList ViewFields(const QString &ATableId) const override;
    bool IsOpen() const override { return FIsOpen; }
    QString OpenNote() const override { return FOpenNote; }

    TViewSelected WellsViewStatus = TViewSelected::Standard;
    TViewSelected TablesViewStatus = TViewSelected::Standard;

    // Imports the tables of an Access file into a new SQLite file through
    // mdbtools; throws EWellDBError on failure (the target is then not created).
    static void ImportAccessFile(const QString &AAccessPath, const QString &ASQLitePath);
    // The SQLite file an Access file is imported into: beside it, or in the
    // cache folder under a name of its whole path when the folder is read-only
    // or holds a file of that name the editor did not make.
    static QString ImportTargetFor(const QString &AAccessPath);
    // True for an SQLite file the editor imported.
    static bool IsImportedCopy(const QString &ASQLitePath);
    // A free name beside an imported copy for keeping it before a new import.
    static QString KeptCopyName(const QString &ASQLitePath);

    bool HasBoreholeSupport() const { return FHasBoreholeSupport; }
    QSqlDatabase Database() const;

private:
    bool TableExists(const QString &ATable, const QStringList &ATables) const;
    bool CheckFields(const QString &ATable, const QStringList &AFields, QStringList &ATarget);
    void InspectDatabase();
    void GetSimpleFields(const QString &ATable, QStringList &AList) const;
    QString Table(const QString &ATable) const;                        // quoted real table name
    QString Field(const QString &ATable, const QString &AField) const; // quoted real field name
    QString RealField(const QString &ATable, const QString &AField) const;
    QString Literal(const QString &AValue) const;
    void ChartQuery(QSqlQuery *&ADataset, bool ASupported, const QStringList &StringIds, const QString &ASql);

    QString FConnectionName;
    std::unique_ptr<TWellTableModel> FADOQueryWell;
    std::unique_ptr<TWellTableModel> FADOQueryTables;
    std::unique_ptr<QSqlQuery> FADOQueryChart;
    bool FHasBoreholeTable = false, FHasLayersTable = false, FHasScreenTable = false, FHasWaterLevTable = false;
    bool FHasBoreholeSupport = false, FHasLayersSupport = false, FHasScreenSupport = false, FHasWatlevelSupport = false;
    QString FDBPath;
    bool FIsOpen = false;
    QString FOpenNote;
    QStringList FSVWells, FSVLayers, FSVScreens, FSVWatLev;
    // Upper-case table name -> real name; upper-case "TABLE.FIELD" -> real field name.
    QHash<QString, QString> FTableNames;
    QHash<QString, QString> FFieldNames;
};

} // namespace mardoc
