/*
 * Builds the spatial filter from the run's settings and passes it, with both database names and
 * the table list, to TdmSpatiaLite, which does the replacing. The backup name is a separate helper
 * that only forms a path and copies nothing.
 */
#include "ekThemesInterpretDBsToolModel.h"

#include "kvSpatiaLiteDB.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace InterpretDBsTool {

QString TCalcParams::GetWhereGeometrySQL() const
{
    const QString area = FOverlapCalc ? QStringLiteral("ST_Intersection(") + FDestinationGeometry + QStringLiteral(", ")
                                            + FSourceGeometry + QLatin1Char(')')
                                      : FSourceGeometry;
    QStringList lines{QStringLiteral("ST_Intersects("), QStringLiteral("  xypoint,"), QStringLiteral("  ") + area,
                      QStringLiteral(")")};
    // A point on the edge shared by the area and the exclusion region intersects both, so it is
    // left out.
    if (!FExcludeGeometry.isEmpty())
        lines << QStringLiteral(" AND NOT ST_Intersects(") << QStringLiteral("  xypoint,")
              << QStringLiteral("  ") + FExcludeGeometry << QStringLiteral(")");
    return lines.join(QLatin1Char('\n'));
}

QString BackupFileName(const QString &AFile, const QDateTime &ATime)
{
    const QFileInfo f(AFile);
    // Only the last suffix moves behind the time: a.b.sqlite keeps a.b in front. A name without a
    // suffix gets no trailing dot.
    const QString ext = f.suffix().isEmpty() ? QString() : QLatin1Char('.') + f.suffix();
    return f.dir().filePath(f.completeBaseName() + QLatin1Char('_') + ATime.toString(QStringLiteral("yyyyMMdd_hhmmss"))
                            + ext);
}

} // namespace InterpretDBsTool

bool TInterpretDBsToolModel::ExecuteInterpretDBsToolCalc(const InterpretDBsTool::TCalcParams &AParams)
{
    TdmSpatiaLite dm;
    return dm.ReplacePoints(AParams.FSourceDBName, AParams.FDestinationDBName, AParams.GetWhereGeometrySQL(),
                            AParams.FTableList);
}
