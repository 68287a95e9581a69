#pragma once
// The interpretation databases tool: inside an area (a region, or the overlap
// of two regions, optionally minus an exclusion region) the points of chosen
// interpretation tables of a destination SpatiaLite file are replaced by those
// of the same tables of a source file.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace InterpretDBsTool {

// The settings of one run, as the dialog collects them.
struct TCalcParams
{
    QString FSourceDBName;
    QString FDestinationDBName;
    QString FSourceGeometry;      // area 1
    QString FDestinationGeometry; // area 2
    QString FExcludeGeometry;     // empty when there is none
    QStringList FTableList;
    bool FOverlapCalc = true; // the area is the overlap of areas 1 and 2, else area 1
    QString FWhereGeometrySQL;

    // The filter of the points inside the area (and outside the exclusion area).
    QString GetWhereGeometrySQL() const;
};

// The backup name beside AFile: its base name, "_", the time as
// yyyyMMdd_hhmmss and its extension.
QString BackupFileName(const QString &AFile, const QDateTime &ATime);

} // namespace InterpretDBsTool

class TInterpretDBsToolModel
{
public:
    // Replaces the points (one transaction; the replacement reports itself).
    bool ExecuteInterpretDBsToolCalc(const InterpretDBsTool::TCalcParams &AParams);
};
