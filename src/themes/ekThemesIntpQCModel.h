#pragma once
// The interpretation database QC theme: overlapping points of an
// interpretation database, within each chosen table (one model layer) and
// across all chosen tables, complete (same X, Y and Z) or planar (same X and
// Y). Every search that finds overlaps gives one table of the result database
// (one row per position with the number of points there) and one point set
// coloured by that number. The user's database is only read: the searches run
// on a working copy. Points are tables with the columns X, Y and Z or
// SpatiaLite interpretation tables (the point geometry "xypoint" and "z").
#include "qmColorScale.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace IntpQC {

// The settings of one run, as the wizard collects them.
struct TCalcParams
{
    QString FDatabasePath;
    QStringList FTableNamesList; // in the order of the wizard's output list
    bool FCalcWithinTables = true;
    bool FCalcAcrossTables = true;
    bool FXYOverlap = true;
    bool FXYZOverlap = true;
    QString FPointPrefix;
    QString FPointGroupName;
    TqmColorScale FColorScale;

    void SetColorScale(const TqmColorScale *AValue) { FColorScale.Assign(AValue); }
};

// One position where two or more points lie.
struct TOverlap
{
    double X = 0, Y = 0, Z = 0;
    int Count = 0;
};

// The tables text of a search across tables: the names as a comma-separated
// delimited text (a name holding a blank, comma or double quote in double
// quotes, its quotes doubled).
QString AcrossTablesText(const QStringList &ATables);
// A field of a ';' line: quoted (quotes doubled) when it holds ';', a
// double quote or a line break.
QString CsvField(const QString &AText);

} // namespace IntpQC

class TSqlConnection;

class TIntpQCModel
{
public:
    TIntpQCModel();

    // The whole calculation; results go to the project when the user saves
    // the result database. Shows "No overlapping points found" when nothing
    // is found. Answers false when the calculation failed (with a message).
    bool ExecuteIntpQCCalc(const IntpQC::TCalcParams &AParams);

    // The overlaps of one table of an open connection (AAcross: of the union
    // of AParams' tables, which the call makes in the connection and drops
    // again), ordered by X, Y and Z; one rule of exact equality of the stored
    // values selects and groups the points. Planar overlaps give the highest
    // Z of the position.
    static std::vector<IntpQC::TOverlap> FindOverlaps(TSqlConnection &AConnection, const QStringList &ATables,
                                                      bool AAcross, const QString &ATable, bool AComplete);

    // The tables of the database file that hold point positions (X, Y and Z
    // columns, or the point geometry "xypoint" and "z"), sorted; empty when
    // the file cannot be read.
    static QStringList PointTables(const QString &ADatabasePath);

    // The column names and types of a result table.
    const QStringList &FieldList() const { return FFieldList; }
    const QStringList &TypeList() const { return FTypeList; }
    // The name of the working folder of the last run (removed at its end).
    const QString &WorkFolder() const { return FWorkFolder; }

private:
    bool SearchAndStore(TSqlConnection &AConnection, bool AAcross, const QString &ATable, bool AComplete,
                        const QString &ATablesText, const QString &AResultTable, QStringList &AResults);
    void WriteOverlapCSV(const QString &AFileName, const std::vector<IntpQC::TOverlap> &ARows,
                         const QString &ATablesText) const;

    const IntpQC::TCalcParams *FCalcParams = nullptr;
    QString FCopyDB;
    QString FWorkFolder;
    QStringList FFieldList;
    QStringList FTypeList;
};
