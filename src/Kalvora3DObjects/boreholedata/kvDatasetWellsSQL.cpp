// The statements of the wells dataset, per schema and dialect of the source.
#include "kvDatasetWells.h"

#include "kvDatasetInfo.h"
#include "kvNbUtils.h"
#include "kvSQLDialects.h"
#include "kvSourceASCII.h"
#include "kvSourceGeoSoft.h"
#include "qmTypes.h"

#include <QFileInfo>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
// An empty set gives false. The helpers below build their groups of source subtypes on this test.
bool WellsSqlIn(SST s, std::initializer_list<SST> set)
{
    for (SST x : set)
        if (x == s)
            return true;
    return false;
}
bool WellsSqlInT(ST s, std::initializer_list<ST> set)
{
    for (ST x : set)
        if (x == s)
            return true;
    return false;
}
// Databases with a table and columns chosen through the maps. GenerateLayers reads this narrow
// group with SELECT * and names the columns for the four others that IsGenericDatabaseWide adds.
bool IsGenericDatabase(SST s)
{
    return WellsSqlIn(s, {SST::sstAccess, SST::sstFirebird, SST::sstOracle, SST::sstMSSQL});
}
// The group used for screens, water levels, inclinations and the extent, where the eight database
// subtypes are read alike. The portal's PostgreSQL subtype is not in it, as it has branches of its
// own.
bool IsGenericDatabaseWide(SST s)
{
    return IsGenericDatabase(s)
           || WellsSqlIn(s, {SST::sstNbAccess, SST::sstNbFirebird, SST::sstNbMSSQL, SST::sstNbOracle});
}
// GeoSoft and temporary GDB subtypes are not listed, so the screen, water-level and inclination
// statements have no file branch for them; the layer and extent statements name them explicitly.
bool IsGenericFile(SST s)
{
    return WellsSqlIn(s, {SST::sstCSVCSV, SST::sstCSVTXT, SST::sstASCIIFile});
}
// Doubles inner quotes before adding the outer ones, so a"b becomes "a""b". The text is taken by
// value because replace changes it in place. The portal branches hand their fixed conditions to
// SQLAddWhereText in this form.
QString Quoted(QString AText)
{
    return QLatin1Char('"') + AText.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
// Drops the folder: for data/wells.csv the result is wells.csv, which the CSV branches use as the
// table name. A null source gives an empty string.
QString WellsSqlFileNameOf(const TekKvSource *ASource)
{
    return ASource ? QFileInfo(ASource->GetSource()).fileName() : QString();
}
// A name quoted for the source unless it already is (checked names come quoted).
QString QQ(const TekKvSource *ASource, const QString &AName)
{
    // A leading bracket or quote marks a finished name. Quoting [TOP] again would make the
    // brackets part of the name.
    if (AName.startsWith(QLatin1Char('[')) || AName.startsWith(QLatin1Char('"')))
        return AName;
    return SQLQuoteName(ASource, AName);
}
// A null reference gives an empty string, which GenerateFirstRow (for text files) and
// GenerateLithologySource take as the sign to use the source's own table.
QString TableOf(const TekKvSubSourceInfo *ARef)
{
    return ARef ? ARef->TableName : QString();
}
// The table text of a file source: the checked table when given, else AText.
QString FileTable(const TekWellsTables &T, const QString &AText)
{
    // The checked table wins even when the caller has a name of its own, so callers can pass their
    // default without testing first.
    return T.FileTable.isEmpty() ? AText : T.FileTable;
}
// The table a converted file presents as its own: the part tables of a text
// file, the one table of a GeoSoft file; empty for other sources.
QString OwnTableOf(const TekKvSource *ASource)
{
    // A dynamic_cast of a null pointer gives null, so a null source falls through to the empty
    // result.
    if (const auto *a = dynamic_cast<const TekKvSourceASCII *>(ASource))
        return a->TableName();
    if (const auto *g = dynamic_cast<const TekKvSourceGeoSoft *>(ASource))
        return g->TableName();
    return {};
}
// The table text of a source that presents its own table.
QString OwnTable(const TekKvSource *ASource, const TekWellsTables &T)
{
    return FileTable(T, OwnTableOf(ASource));
}
// The condition that joins the part tables of a converted text file row by
// row (empty when the file is one table).
QString PartJoinOf(const TekKvSource *ASource)
{
    const auto *a = dynamic_cast<const TekKvSourceASCII *>(ASource);
    return a ? a->WhereJoin() : QString();
}
// After the conditions of ASQL (AHasConditions: at least one was written):
// the join of a text file's part tables, with "WHERE" when it is the first.
void AddPartJoin(const TekKvSource *ASource, QStringList &ASQL, bool AHasConditions)
{
    // With a band condition already written, the join is added as a further condition; with none,
    // " WHERE " is written first and the helper is told that nothing stands before it. The flag
    // must therefore match what ASQL really holds.
    const QString join = PartJoinOf(ASource);
    if (join.isEmpty())
        return;
    if (!AHasConditions)
        ASQL << QStringLiteral(" WHERE ");
    SQLAddWhereText(ASQL, join, AHasConditions);
}
// Turns the extent into conditions on two columns, passing the limits as min X, max X, min Y, max
// Y. The list can stay empty, which is why callers test it before they write WHERE or AND.
void Band(const TekKvSource *ASource, QStringList &AList, const TqmExtent &E, const QString &AX, const QString &AY,
          const QString &AIndent)
{
    SQLAddExtentCondition(ASource, AList, E.MinX(), E.MaxX(), E.MinY(), E.MaxY(), AX, AY, AIndent);
}
// "WHERE" and the conditions, or nothing when there are none.
void AddWhere(QStringList &ASQL, const QStringList &ACond)
{
    // Callers collect their conditions in a separate list first, since only a finished list shows
    // whether the keyword is needed; a WHERE with nothing after it would be a syntax error.
    if (!ACond.isEmpty())
        ASQL << QStringLiteral("WHERE") << ACond;
}
// :portalid is a named placeholder, not a value. Whoever runs a statement that contains this
// condition has to bind it first.
const QString PortalIdCondition = QStringLiteral("boreholes.boreholefileid = :portalid");
// The latest measurement of each intake (not one row per distinct level).
const QString PortalLatestLevel =
    QStringLiteral("W1.timeofmeasurement = (SELECT MAX(W2.timeofmeasurement) FROM boreholewaterlevels W2 WHERE "
                   "W2.BOREHOLEID = W1.BOREHOLEID AND W2.intakenumber = W1.intakenumber)");
} // namespace

// ---------------------------------------------------------------- public forms

void TekKvDatasetWells::GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                                    const QString &AWhere, const TekKvSubSourceInfo *ALayerRef,
                                    TekKvDatasetWellsLayerFieldInfo *ALayerMap)
{
    // Only the layer reference and layer map are replaced; the other tables and maps stay the
    // dataset's own. The caller's map is not merely read: for the two known schemas GenerateLayers
    // overwrites its names with the presets. With a null map no statement is written.
    TekWellsTables t = OwnTables();
    t.Layers = ALayerRef;
    t.LayerMap = ALayerMap;
    GenerateLayers(ASource, ASQL, AExtent, AWhere, t);
}

// Like the other public forms below, this supplies the dataset's own tables and maps; the Generate
// methods without SQL in their name take them as a parameter and do the work.
void TekKvDatasetWells::GenerateSQL_Filters(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent)
{
    GenerateFilters(ASource, ASQL, AExtent, OwnTables());
}

void TekKvDatasetWells::GenerateSQL_WaterLevels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent)
{
    GenerateWaterLevels(ASource, ASQL, AExtent, OwnTables());
}

void TekKvDatasetWells::GenerateSQL_Inclinations(const TekKvSource *ASource, QStringList &ASQL,
                                                 const TqmExtent &AExtent)
{
    GenerateInclinations(ASource, ASQL, AExtent, OwnTables());
}

void TekKvDatasetWells::GenerateSQL_FilterWaterLevels(const TekKvSource *ASource, QStringList &ASQL,
                                                      const TqmExtent &AExtent, const QString &AWhere,
                                                      TWLThemeType AThemeType, const QDateTime &ADateFrom,
                                                      const QDateTime &ADateTo, bool ASeasonFilter, int DayFrom,
                                                      int DayTo, int MonthFrom, int MonthTo, bool ASituation)
{
    GenerateFilterWaterLevels(ASource, ASQL, AExtent, AWhere, AThemeType, ADateFrom, ADateTo, ASeasonFilter, DayFrom,
                              DayTo, MonthFrom, MonthTo, ASituation, OwnTables());
}

QString TekKvDatasetWells::GenerateSQL_MinMaxXY(const TekKvSource *ASource, const TekKvSubSourceInfo *ALayerRef,
                                                const QString &AWhere)
{
    // The extent is that of the dataset's own layer table and map, whatever
    // reference a caller reads the layers through.
    Q_UNUSED(ALayerRef);
    return GenerateMinMaxXY(ASource, AWhere, OwnTables());
}

void TekKvDatasetWells::GenerateSQL_FirstRow(QStringList &ASQL, const TekKvSource *ASource)
{
    GenerateFirstRow(ASQL, ASource, OwnTables());
}

void TekKvDatasetWells::GenerateSQL_LithologySource(QStringList &ASQL, const TekKvSource *ASource)
{
    GenerateLithologySource(ASQL, ASource, OwnTables());
}

// ---------------------------------------------------------------- layers

void TekKvDatasetWells::GenerateLayers(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E,
                                       const QString &AWhere, const TekWellsTables &T)
{
    // ASQL keeps its old content when the source or map is missing, and also when no branch fits
    // the subtype, because each branch clears it only once it is chosen. A caller that reuses a
    // list must not take leftover text for a new statement.
    if (!ASource || !T.LayerMap)
        return;
    const SST s = ASource->SourceSubType();
    // A reference that can be written to: the preset branches fill the caller's map, so that rows
    // are later looked up by the column names this statement returns.
    TekKvDatasetWellsLayerFieldInfo &L = *T.LayerMap;
    // The row limit is offered at two places, here after SELECT and below as a row-number
    // condition, because dialects differ in where a limit belongs; GenerateFirstRow shows both
    // forms with TOP 1 and ROWNUM = 1.
    const QString top = SQLTopClause(ASource, FSrcMaxLimit);
    const QString nf = SQLNullsFirst(ASource); // the same NULL order on every engine
    QStringList cond;
    // Collects the conditions in a fixed order: extent, the caller's text, row limit, part join.
    // Each step passes on whether the list already holds something, so the first condition gets no
    // joining AND. With an empty extent and a caller text, the text is added with false and what
    // follows with true.
    auto whereAndLimit = [&](const QString &AX, const QString &AY, bool ARowNum, bool AJoinParts = false) {
        // The list lives outside the lambda, so it is emptied before use.
        cond.clear();
        Band(ASource, cond, E, AX, AY, QStringLiteral("  "));
        SQLAddWhereText(cond, AWhere, !cond.isEmpty());
        if (ARowNum)
            SQLAddRowNumLimit(ASource, cond, FSrcMaxLimit, !cond.isEmpty());
        if (AJoinParts)
            SQLAddWhereText(cond, PartJoinOf(ASource), !cond.isEmpty());
        AddWhere(ASQL, cond);
    };
    // Tested before the general schema branch because Access SQL has no COALESCE: IIF with ISNULL
    // does the same job here, and TOP, a keyword, is bracketed as an alias.
    if (IsJupiterAccess(s)) {
        L.SetJupiterFieldNames();
        ASQL.clear();
        // The LEFT JOIN keeps wells without any sample, and the defaults fill the gap: such a well
        // comes back as one row with SAMPLENO 1, TOP 0, BOTTOM 0 and ROCKSYMBOL XXX. An inner join
        // would drop it from the dataset.
        ASQL << QStringLiteral("SELECT ") + top
             << QStringLiteral("  BOREHOLE.BOREHOLENO, BOREHOLE.ELEVATION, BOREHOLE.XUTM, BOREHOLE.YUTM, "
                               "BOREHOLE.PURPOSE, BOREHOLE.DRILENDATE, ")
             << QStringLiteral("  IIF(ISNULL(LITHSAMP.SAMPLENO), 1, LITHSAMP.SAMPLENO) as SAMPLENO, ")
             << QStringLiteral("  IIF(ISNULL(LITHSAMP.TOP), 0, LITHSAMP.TOP) as [TOP], ")
             << QStringLiteral("  IIF(ISNULL(LITHSAMP.BOTTOM), 0, LITHSAMP.BOTTOM) as BOTTOM, ")
             << QStringLiteral("  IIF(ISNULL(LITHSAMP.ROCKSYMBOL), \"XXX\", LITHSAMP.ROCKSYMBOL) as ROCKSYMBOL ")
             << QStringLiteral("FROM") << QStringLiteral("  BOREHOLE") << QStringLiteral("LEFT JOIN LITHSAMP")
             << QStringLiteral("  ON BOREHOLE.BOREHOLENO = LITHSAMP.BOREHOLENO ");
        whereAndLimit(QStringLiteral("BOREHOLE.XUTM"), QStringLiteral("BOREHOLE.YUTM"), true);
        ASQL << QStringLiteral("ORDER BY BOREHOLE.BOREHOLENO, LITHSAMP.SAMPLENO, ")
                    + QQ(ASource, QStringLiteral("TOP"));
    } else if (IsJupiter(s)) {
        L.SetJupiterFieldNames();
        ASQL.clear();
        // Same columns, aliases and defaults as the Access form, so one preset serves both. TOP
        // and BOTTOM are quoted by the rule of the engine where they are read.
        ASQL << QStringLiteral("SELECT ") + top
             << QStringLiteral("  BOREHOLE.BOREHOLENO, BOREHOLE.ELEVATION, BOREHOLE.XUTM, "
                               "BOREHOLE.YUTM,BOREHOLE.PURPOSE, BOREHOLE.DRILENDATE, ")
             << QStringLiteral("  COALESCE(LITHSAMP.SAMPLENO, 1) as SAMPLENO, ")
             << QStringLiteral("  COALESCE(LITHSAMP.") + QQ(ASource, QStringLiteral("TOP"))
                    + QStringLiteral(", 0) as \"TOP\", ")
             << QStringLiteral("  COALESCE(LITHSAMP.") + QQ(ASource, QStringLiteral("BOTTOM"))
                    + QStringLiteral(", 0) as \"BOTTOM\", ")
             << QStringLiteral("  COALESCE(LITHSAMP.ROCKSYMBOL, 'XXX') as ROCKSYMBOL ") << QStringLiteral("FROM")
             << QStringLiteral("  BOREHOLE") << QStringLiteral("LEFT JOIN LITHSAMP ")
             << QStringLiteral("  ON BOREHOLE.BOREHOLENO = LITHSAMP.BOREHOLENO ");
        whereAndLimit(QStringLiteral("BOREHOLE.XUTM"), QStringLiteral("BOREHOLE.YUTM"), true);
        // The NULL-order text has to follow each sort key separately, as it applies only to the
        // key in front of it.
        ASQL << QStringLiteral("ORDER BY BOREHOLE.BOREHOLENO") + nf + QStringLiteral(", LITHSAMP.SAMPLENO") + nf
                    + QStringLiteral(", ") + QQ(ASource, QStringLiteral("TOP")) + nf;
    } else if (IsGenericDatabase(s)) {
        ASQL.clear();
        // All columns are read, so the map's names are needed only for the extent and the order,
        // and the reader may look up any mapped column.
        ASQL << QStringLiteral("SELECT ") + top << QStringLiteral("  *") << QStringLiteral("FROM")
             << QStringLiteral("  ") + TableOf(T.Layers);
        whereAndLimit(L.FieldNameXPosition, L.FieldNameYPosition, false);
        // The index and top follow with a leading comma, so they can stand only after the well
        // key; without a key there is no ORDER BY at all. With key WELL, no index and top DEPTH
        // the order is WELL, then DEPTH.
        if (!L.FieldNameWellKey.isEmpty()) {
            ASQL << QStringLiteral("ORDER BY ") + L.FieldNameWellKey + nf;
            if (!L.FieldNameLayerIndex.isEmpty())
                ASQL << QStringLiteral(", ") + L.FieldNameLayerIndex + nf;
            if (!L.FieldNameLayerTop.isEmpty())
                ASQL << QStringLiteral(", ") + L.FieldNameLayerTop + nf;
        }
    } else if (WellsSqlIn(s, {SST::sstCSVCSV, SST::sstCSVTXT, SST::sstNbAccess, SST::sstNbFirebird, SST::sstNbMSSQL,
                              SST::sstNbOracle, SST::sstGeoSoft_WellLayers, SST::sstASCIIFile, SST::sstTmpDB_GDB})) {
        ASQL.clear();
        // These four names are written without a test, so the well key, both coordinates and the
        // layer top must be mapped for a valid statement.
        ASQL << QStringLiteral("SELECT ") + top << QStringLiteral("  ") + L.FieldNameWellKey
             << QStringLiteral(", ") + L.FieldNameXPosition + QStringLiteral(", ") + L.FieldNameYPosition
                    + QStringLiteral(", ") + L.FieldNameLayerTop;
        // Optional columns are added only when mapped, each with its own comma in front, so an
        // unmapped one leaves no empty place in the list.
        for (const QString *n : {&L.FieldNameRockSymbol, &L.FieldNameElevation, &L.FieldNameLayerBottom,
                                 &L.FieldNameDescription, &L.FieldNameLayerIndex})
            if (!n->isEmpty())
                ASQL << QStringLiteral(", ") + *n;
        ASQL << QStringLiteral(" FROM ");
        // The table comes from one of three places: the layer reference for databases, the checked
        // table or source name for CSV, and the table the source presents itself for the remaining
        // file types.
        if (WellsSqlIn(s, {SST::sstNbAccess, SST::sstNbFirebird, SST::sstNbMSSQL, SST::sstNbOracle}))
            ASQL << TableOf(T.Layers);
        else if (s == SST::sstCSVCSV || s == SST::sstCSVTXT)
            ASQL << FileTable(T, ASource->SourceName());
        else
            ASQL << OwnTable(ASource, T); // the table the file source presents
        // Asks for the part join as well; PartJoinOf has text only for a converted text file made
        // of several part tables.
        whereAndLimit(L.FieldNameXPosition, L.FieldNameYPosition, true, true);
        if (!L.FieldNameWellKey.isEmpty()) {
            ASQL << QStringLiteral("ORDER BY ") + L.FieldNameWellKey + nf;
            if (!L.FieldNameLayerIndex.isEmpty())
                ASQL << QStringLiteral(",") + L.FieldNameLayerIndex + nf;
            if (!L.FieldNameLayerTop.isEmpty())
                ASQL << QStringLiteral(",") + L.FieldNameLayerTop + nf;
        }
        // Comes after the ORDER BY lines, since nothing may be added to a statement once it is
        // ended.
        EndSQLStatement(ASQL);
    } else if (s == SST::sstNbPostGreSQL) {
        // The settings supply the coordinate columns; the map preset and the select list below
        // must use the same settings, or the reader would look for columns the result lacks.
        const TekKvDatasetNbPortalSettings &nb = NbSettings();
        L.SetNbPortalFieldNames(IsStratigraphy, nb);
        // Inclination columns come back with the layer rows below, so the inclination map, when
        // there is one, is filled here as well.
        if (T.InclinationMap)
            T.InclinationMap->SetNbPortalFieldNames();
        // Both tables have the same column names, so only the table name varies in the statement.
        const QString t = IsStratigraphy ? QStringLiteral("boreholestratographies") : QStringLiteral("boreholelayers");
        const QString bx = QStringLiteral("boreholes.") + nb.X_Field();
        const QString by = QStringLiteral("boreholes.") + nb.Y_Field();
        ASQL.clear();
        ASQL << QStringLiteral("SELECT ") + top << QStringLiteral("  boreholes.boreholename")
             << QStringLiteral(", boreholes.id") << QStringLiteral(", ") + bx << QStringLiteral(", ") + by
             << QStringLiteral(", boreholes.elevation") << QStringLiteral(", boreholes.inclinationangle")
             << QStringLiteral(", boreholes.inclinationdirection") << QStringLiteral(", ") + t + ".layertop"
             << QStringLiteral(", ") + t + ".layerbottom" << QStringLiteral(", ") + t + ".symbol"
             << QStringLiteral(", ") + t + ".comment" << QStringLiteral(" FROM ") << QStringLiteral("boreholes , ") + t;
        // Unlike the LEFT JOIN of the national schema, the two tables are joined in the WHERE
        // part, so wells without layer rows do not appear.
        cond.clear();
        Band(ASource, cond, E, bx, by, QStringLiteral("  "));
        // From here on the list is not empty, which is why the later calls pass true without
        // testing.
        SQLAddWhereText(cond, Quoted(PortalIdCondition), !cond.isEmpty());
        SQLAddRowNumLimit(ASource, cond, FSrcMaxLimit, true);
        // Ties each layer to its well. Without it the comma in FROM would pair each selected well
        // with the layers of all wells.
        SQLAddWhereText(cond, Quoted(QStringLiteral("boreholes.id = ") + t + QStringLiteral(".BOREHOLEID")), true);
        AddWhere(ASQL, cond);
        ASQL << QStringLiteral("ORDER BY boreholes.id") << QStringLiteral(",") + t + QStringLiteral(".layertop");
        EndSQLStatement(ASQL);
    } else {
        // Leaves without logging, as no statement was made.
        return;
    }
    LogSQL(ASQL, QStringLiteral("Wells_Layers"));
}

// ---------------------------------------------------------------- screens

namespace {
// "  BOREHOLENO IN " and the sub-select of the wells inside the extent.
void WellsInExtent(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E)
{
    // Screens and water levels are limited through their well, whose coordinates stand in
    // BOREHOLE. An empty band leaves the sub-select without WHERE, so it takes all wells; the IN
    // condition itself is still written, so a caller can put WHERE before it and AND after it
    // without a test.
    QStringList band;
    Band(ASource, band, E, QStringLiteral("BOREHOLE.XUTM"), QStringLiteral("BOREHOLE.YUTM"),
         QStringLiteral("        "));
    ASQL << QStringLiteral("  BOREHOLENO IN ") << QStringLiteral("   (SELECT BOREHOLE.BOREHOLENO ")
         << QStringLiteral("      FROM ") << QStringLiteral("        BOREHOLE ");
    if (!band.isEmpty())
        ASQL << QStringLiteral("      WHERE") << band;
    ASQL << QStringLiteral("   ) ");
}
} // namespace

void TekKvDatasetWells::GenerateFilters(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E,
                                        const TekWellsTables &T)
{
    // Without a source or screen map ASQL is left as it was, just as for a subtype with no branch
    // below.
    if (!ASource || !T.FilterMap)
        return;
    const SST s = ASource->SourceSubType();
    TekKvDatasetWellsFilterFieldInfo &F = *T.FilterMap;
    const QString top = SQLTopClause(ASource, FSrcMaxLimit);
    const QString nf = SQLNullsFirst(ASource);
    if (IsJupiter(s)) {
        F.SetJupiterFieldNames();
        ASQL.clear();
        // TOP and BOTTOM go through QQ because TOP is a keyword in several dialects.
        ASQL << QStringLiteral("SELECT ") + top
             << QStringLiteral("  SCREEN.BOREHOLENO, SCREEN.SCREENNO, SCREEN.INTAKENO, SCREEN.")
                    + QQ(ASource, QStringLiteral("TOP")) + QStringLiteral(", SCREEN.")
                    + QQ(ASource, QStringLiteral("BOTTOM"))
             << QStringLiteral("FROM") << QStringLiteral("  SCREEN") << QStringLiteral("WHERE");
        WellsInExtent(ASource, ASQL, E);
        // True, because the IN condition written by WellsInExtent always stands before it.
        SQLAddRowNumLimit(ASource, ASQL, FSrcMaxLimit, true);
        ASQL << QStringLiteral("ORDER BY SCREEN.BOREHOLENO") + nf + QStringLiteral(", SCREEN.SCREENNO") + nf;
    } else if (IsGenericDatabaseWide(s) || IsGenericFile(s)) {
        // Both position names are needed. With only one mapped, neither is selected and no extent
        // condition is written, so the screens of all wells are read.
        const bool xy = !F.FieldNameXPosition.isEmpty() && !F.FieldNameYPosition.isEmpty();
        ASQL.clear();
        ASQL << QStringLiteral("SELECT ") + top
             << QStringLiteral("  ") + F.FieldNameWellKey + QStringLiteral(", ") + F.FieldNameFilterIndex
                    + QStringLiteral(", ") + F.FieldNameFilterTop + QStringLiteral(", ") + F.FieldNameFilterBottom;
        if (xy)
            ASQL << QStringLiteral(",") + F.FieldNameXPosition + QStringLiteral(", ") + F.FieldNameYPosition;
        ASQL << QStringLiteral("FROM");
        // Databases name the table by reference, text files by the table they present, and CSV
        // sources by the checked table or else the bare file name.
        if (IsGenericDatabaseWide(s))
            ASQL << QStringLiteral("  ") + TableOf(T.Filters);
        else if (s == SST::sstASCIIFile)
            ASQL << OwnTable(ASource, T);
        else
            ASQL << QStringLiteral("  ") + FileTable(T, WellsSqlFileNameOf(ASource));
        // Declared outside the if because its content decides, further down, whether the part join
        // needs a WHERE of its own.
        QStringList band;
        if (xy) {
            Band(ASource, band, E, F.FieldNameXPosition, F.FieldNameYPosition, QStringLiteral("  "));
            AddWhere(ASQL, band);
        }
        if (s == SST::sstASCIIFile)
            AddPartJoin(ASource, ASQL, !band.isEmpty());
        // Sorted only when both key and index are mapped, so that the screens of a well follow
        // each other in index order.
        if (!F.FieldNameWellKey.isEmpty() && !F.FieldNameFilterIndex.isEmpty())
            ASQL << QStringLiteral("ORDER BY ") + F.FieldNameWellKey + nf + QStringLiteral(", ")
                        + F.FieldNameFilterIndex + nf;
    } else if (s == SST::sstNbPostGreSQL) {
        const TekKvDatasetNbPortalSettings &nb = NbSettings();
        F.SetNbPortalFieldNames();
        ASQL.clear();
        // Coordinates serve only as conditions and are not selected, in line with the preset,
        // which empties both position names.
        ASQL << QStringLiteral("SELECT ") + top << QStringLiteral("  boreholes.id")
             << QStringLiteral(", boreholescreens.number") << QStringLiteral(", boreholescreens.bottom")
             << QStringLiteral(", boreholescreens.top") << QStringLiteral(" FROM ")
             << QStringLiteral("boreholes , boreholescreens");
        QStringList cond;
        Band(ASource, cond, E, QStringLiteral("boreholes.") + nb.X_Field(), QStringLiteral("boreholes.") + nb.Y_Field(),
             QStringLiteral("  "));
        SQLAddWhereText(cond, Quoted(PortalIdCondition), !cond.isEmpty());
        SQLAddRowNumLimit(ASource, cond, FSrcMaxLimit, true);
        // Inner join of wells and screens: a well without screens gives no row.
        SQLAddWhereText(cond, Quoted(QStringLiteral("boreholes.id = boreholescreens.BOREHOLEID")), true);
        AddWhere(ASQL, cond);
        ASQL << QStringLiteral("ORDER BY boreholes.id") << QStringLiteral(",boreholescreens.number");
        EndSQLStatement(ASQL);
    } else {
        return;
    }
    LogSQL(ASQL, QStringLiteral("Wells_Filters"));
}

// ---------------------------------------------------------------- water levels

void TekKvDatasetWells::GenerateWaterLevels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E,
                                            const TekWellsTables &T)
{
    if (!ASource || !T.WaterLevelMap)
        return;
    const SST s = ASource->SourceSubType();
    TekKvDatasetWellsWaterLevelsFieldInfo &W = *T.WaterLevelMap;
    // Has to run before SQLTopClause, which is given the limit. The new limit stays in force after
    // this call.
    if (s == SST::sstNbPostGreSQL)
        FSrcMaxLimit = 100000;
    const QString top = SQLTopClause(ASource, FSrcMaxLimit);
    const QString nf = SQLNullsFirst(ASource);
    if (IsJupiter(s)) {
        W.SetJupiterFieldNames();
        ASQL.clear();
        ASQL << QStringLiteral("SELECT ") + top
             << QStringLiteral("  WATLEVEL.BOREHOLENO, WATLEVEL.INTAKENO, WATLEVEL.TIMEOFMEAS, WATLEVEL.WATLEVMSL")
             << QStringLiteral("FROM") << QStringLiteral("  WATLEVEL") << QStringLiteral("WHERE");
        WellsInExtent(ASource, ASQL, E);
        // Rows without a level are left out here, so they do not use up the row limit.
        ASQL << QStringLiteral("AND ") << SQLIsNotNull(ASource, QStringLiteral("WATLEVEL.WATLEVMSL"));
        SQLAddRowNumLimit(ASource, ASQL, FSrcMaxLimit, true);
        ASQL << QStringLiteral("ORDER BY WATLEVEL.BOREHOLENO") + nf + QStringLiteral(", WATLEVEL.TIMEOFMEAS") + nf;
    } else if (IsGenericDatabaseWide(s) || IsGenericFile(s)) {
        ASQL.clear();
        // All columns are read, as the map may name optional ones such as the intake or filter
        // index; names that are not mapped need no special treatment.
        ASQL << QStringLiteral("SELECT ") + top << QStringLiteral("  *") << QStringLiteral("FROM");
        if (IsGenericDatabaseWide(s))
            ASQL << QStringLiteral("  ") + TableOf(T.WaterLevels);
        else if (s == SST::sstASCIIFile)
            ASQL << OwnTable(ASource, T);
        else
            ASQL << QStringLiteral("  ") + FileTable(T, WellsSqlFileNameOf(ASource));
        QStringList band;
        // Without both position names there is no extent condition, and the levels of all wells
        // are read.
        if (!W.FieldNameXPosition.isEmpty() && !W.FieldNameYPosition.isEmpty()) {
            Band(ASource, band, E, W.FieldNameXPosition, W.FieldNameYPosition, QStringLiteral("  "));
            AddWhere(ASQL, band);
        }
        // An empty band here means that no WHERE has been written yet, and AddPartJoin then writes
        // it.
        if (s == SST::sstASCIIFile)
            AddPartJoin(ASource, ASQL, !band.isEmpty());
        // By well, and within a well by time (as the national schema's read):
        // the last level of a well is its latest.
        if (!W.FieldNameWellKey.isEmpty())
            ASQL << QStringLiteral("ORDER BY ") + W.FieldNameWellKey + nf
                        + (W.FieldNameTimeOfMeasurement.isEmpty()
                               ? QString()
                               : QStringLiteral(", ") + W.FieldNameTimeOfMeasurement + nf);
    } else if (s == SST::sstNbPostGreSQL) {
        const TekKvDatasetNbPortalSettings &nb = NbSettings();
        W.SetNbPortalFieldNames();
        ASQL.clear();
        // The alias W1 is part of the agreement with PortalLatestLevel, whose sub-select compares
        // W2 with W1 by name.
        ASQL << QStringLiteral("SELECT ") + top << QStringLiteral("  boreholes.id")
             << QStringLiteral(",W1.intakenumber") << QStringLiteral(",W1.waterlevel")
             << QStringLiteral(",W1.timeofmeasurement") << QStringLiteral(" FROM ")
             << QStringLiteral("boreholes , boreholewaterlevels as W1");
        QStringList cond;
        Band(ASource, cond, E, QStringLiteral("boreholes.") + nb.X_Field(), QStringLiteral("boreholes.") + nb.Y_Field(),
             QStringLiteral("  "));
        SQLAddWhereText(cond, Quoted(PortalIdCondition), !cond.isEmpty());
        SQLAddWhereText(cond, Quoted(QStringLiteral("boreholes.id = W1.BOREHOLEID")), true);
        // An intake measured in 2001 and 2005 gives only its 2005 row. Two rows that share the
        // latest time both pass, since the test is on equal time.
        SQLAddWhereText(cond, Quoted(PortalLatestLevel), true);
        AddWhere(ASQL, cond);
        ASQL << QStringLiteral("ORDER BY boreholes.id") << QStringLiteral(",W1.intakenumber");
        EndSQLStatement(ASQL);
    } else {
        return;
    }
    LogSQL(ASQL, QStringLiteral("Wells_WaterLevels"));
}

// ---------------------------------------------------------------- inclinations

void TekKvDatasetWells::GenerateInclinations(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E,
                                             const TekWellsTables &T)
{
    // Without an inclination map there is nothing to read, and ASQL keeps its content.
    if (!ASource || !T.InclinationMap)
        return;
    const SST s = ASource->SourceSubType();
    // Checked before ASQL is cleared. The portal delivers angle and direction with its layers and
    // needs no statement here.
    if (!IsGenericDatabaseWide(s) && !IsGenericFile(s))
        return;
    const TekKvDatasetWellsInclinationsFieldInfo &I = *T.InclinationMap;
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit) << QStringLiteral("  *")
         << QStringLiteral("FROM");
    if (IsGenericDatabaseWide(s))
        ASQL << QStringLiteral("  ") + TableOf(T.Inclinations);
    else if (s == SST::sstASCIIFile)
        ASQL << OwnTable(ASource, T);
    else
        ASQL << QStringLiteral("  ") + FileTable(T, WellsSqlFileNameOf(ASource));
    QStringList band;
    // The extent applies only when both position names are mapped; otherwise the whole table is
    // read. No ORDER BY follows, so readers cannot count on a row order.
    if (!I.FieldNameXPosition.isEmpty() && !I.FieldNameYPosition.isEmpty()) {
        Band(ASource, band, E, I.FieldNameXPosition, I.FieldNameYPosition, QStringLiteral("  "));
        AddWhere(ASQL, band);
    }
    if (s == SST::sstASCIIFile)
        AddPartJoin(ASource, ASQL, !band.isEmpty());
    LogSQL(ASQL, QStringLiteral("Wells_Inclinations"));
}

// ---------------------------------------------------------------- water-level theme

void TekKvDatasetWells::GenerateFilterWaterLevels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E,
                                                  const QString &AWhere, TWLThemeType AThemeType,
                                                  const QDateTime &ADateFrom, const QDateTime &ADateTo,
                                                  bool ASeasonFilter, int DayFrom, int DayTo, int MonthFrom,
                                                  int MonthTo, bool ASituation, const TekWellsTables &T)
{
    // Builds one joined statement of wells, levels and, for one theme, screens. It works in a
    // local list and hands it over at the end, so an early return or an exception leaves the
    // caller's ASQL unchanged.
    if (!ASource)
        return;
    const SST s = ASource->SourceSubType();
    const bool jupiter = IsJupiter(s);
    // SQL Server sources read the theme's rows through the same join (the
    // dataset queries them like Firebird and Oracle ones).
    const bool generic = WellsSqlIn(
        s, {SST::sstAccess, SST::sstCSVCSV, SST::sstCSVTXT, SST::sstFirebird, SST::sstOracle, SST::sstMSSQL});
    // Other subtypes, the portal among them, get no theme statement.
    if (!jupiter && !generic)
        return;
    // The generic branch binds all three maps to references whatever the theme is, so each of them
    // must exist; the national schema uses fixed names and needs none.
    if (generic && (!T.LayerMap || !T.FilterMap || !T.WaterLevelMap))
        return;
    // One valid end is enough to switch the date filter on; the missing end is filled in below.
    const bool datesSet = ADateFrom.isValid() || ADateTo.isValid();
    const QString nf = SQLNullsFirst(ASource);
    // Can be written before each further condition without a test, because a join condition always
    // opens the WHERE part.
    const QString notNullAnd = QStringLiteral("      AND ");
    // The date and season conditions on the time column; a source type
    // without a date form cannot filter by date (no silent "all dates").
    auto dateAndSeason = [&](QStringList &l, const QString &ATime) {
        if (datesSet) {
            // An open end becomes the first or nearly the last day a four-digit year allows. With
            // only an end date of 30 June 2020, the range runs from 1 January of year 1 to that
            // day.
            const QDateTime from = ADateFrom.isValid() ? ADateFrom : QDateTime(QDate(1, 1, 1), QTime(0, 0));
            const QDateTime to = ADateTo.isValid() ? ADateTo : QDateTime(QDate(9999, 12, 30), QTime(0, 0));
            const QString range = SQLDateRangeCondition(ASource, ATime, from, to);
            // Both the range and the plain date literal must be available in the dialect. Raising
            // an error here keeps an unfiltered result from passing for a filtered one.
            if (range.isEmpty() || SQLDateTimeLiteral(ASource, from).isEmpty())
                throw ESourceError(QStringLiteral("Date filters are not available for this source type"));
            l << QStringLiteral("    AND") << range;
        }
        // The season is independent of the dates: it can be used alone, or narrow a date range
        // further.
        if (ASeasonFilter) {
            const QString season = SQLSeasonCondition(ASource, ATime, DayFrom, DayTo, MonthFrom, MonthTo);
            if (season.isEmpty())
                throw ESourceError(QStringLiteral("Season filters are not available for this source type"));
            l << QStringLiteral("    AND") << season;
        }
    };
    QStringList l;
    l << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit);
    if (jupiter) {
        // Levels are matched to screens by well and intake, so a level is repeated for each screen
        // of its intake: two screens and ten levels on one intake give twenty rows.
        if (AThemeType == TWLThemeType::ttScreenWL) {
            // The screen top is renamed F_TOP, the same alias the generic branch uses, so one
            // reader can handle both results.
            l << QStringLiteral("  BOREHOLE.XUTM, BOREHOLE.YUTM, BOREHOLE.ELEVATION, S.BOREHOLENO, S.SCREENNO, "
                                "S.INTAKENO, S.")
                     + QQ(ASource, QStringLiteral("TOP")) + QStringLiteral(" as F_TOP, S.")
                     + QQ(ASource, QStringLiteral("BOTTOM")) + QStringLiteral(", W.WATLEVMSL, W.TIMEOFMEAS ");
            // Has to come before FROM, as it extends the select list; the column is asked for only
            // when the caller wants it.
            if (ASituation)
                l << QStringLiteral(", W.SITUATION");
            l << QStringLiteral("FROM") << QStringLiteral("  SCREEN S, WATLEVEL W, BOREHOLE") << QStringLiteral("WHERE")
              << QStringLiteral("  S.BOREHOLENO = W.BOREHOLENO AND S.BOREHOLENO = BOREHOLE.BOREHOLENO AND S.INTAKENO "
                                "= W.INTAKENO ");
        } else {
            // The other themes return no screen columns, so the reader must not expect SCREENNO or
            // F_TOP from them.
            l << QStringLiteral(" BOREHOLE.BOREHOLENO, BOREHOLE.XUTM, BOREHOLE.YUTM, BOREHOLE.ELEVATION, W.WATLEVMSL, "
                                "W.TIMEOFMEAS ")
              << QStringLiteral("FROM") << QStringLiteral(" WATLEVEL W, BOREHOLE") << QStringLiteral("WHERE")
              << QStringLiteral(" BOREHOLE.BOREHOLENO = W.BOREHOLENO ");
            // Keeps only wells that have no row at all in SCREEN. Any theme other than the two
            // named here takes the levels of all wells.
            if (AThemeType == TWLThemeType::ttNotScreenWL)
                l << notNullAnd
                  << QStringLiteral(" W.BOREHOLENO NOT In (SELECT DISTINCT Sc.BoreholeNo FROM SCREEN Sc)");
        }
        // Wells without a position are left out even when the extent yields no condition.
        l << notNullAnd << SQLIsNotNull(ASource, QStringLiteral("BOREHOLE.XUTM")) << notNullAnd
          << SQLIsNotNull(ASource, QStringLiteral("BOREHOLE.YUTM"));
        QStringList band;
        Band(ASource, band, E, QStringLiteral("BOREHOLE.XUTM"), QStringLiteral("BOREHOLE.YUTM"),
             QStringLiteral("        "));
        // The band starts without AND, so the keyword is written here, and only when there is a
        // band to follow it.
        if (!band.isEmpty())
            l << notNullAnd << band;
        // Called after the band because it writes its own AND in front of each condition and
        // relies on an earlier one being there.
        dateAndSeason(l, QStringLiteral("W.TIMEOFMEAS"));
        l << QStringLiteral("    AND") << SQLIsNotNull(ASource, QStringLiteral("W.WATLEVMSL"));
        SQLAddRowNumLimit(ASource, l, FSrcMaxLimit, true);
        SQLAddWhereText(l, AWhere, true);
        // Time is the last sort key, so the levels of one screen, or of one well in the other
        // themes, come in order of measurement.
        l << (AThemeType == TWLThemeType::ttScreenWL
                  ? QStringLiteral("ORDER BY S.BOREHOLENO") + nf + QStringLiteral(", S.SCREENNO") + nf
                        + QStringLiteral(", S.INTAKENO") + nf + QStringLiteral(", W.TIMEOFMEAS") + nf
                  : QStringLiteral("ORDER BY BOREHOLE.BOREHOLENO") + nf + QStringLiteral(", W.TIMEOFMEAS") + nf);
    } else {
        const TekKvDatasetWellsLayerFieldInfo &L = *T.LayerMap;
        const TekKvDatasetWellsFilterFieldInfo &F = *T.FilterMap;
        const TekKvDatasetWellsWaterLevelsFieldInfo &W = *T.WaterLevelMap;
        // For CSV files of one subtype the reference's source name takes the place of the table
        // name; a null reference gives an empty text.
        auto table = [&](const TekKvSubSourceInfo *ARef) {
            if (!ARef)
                return QString();
            return s == SST::sstCSVCSV ? ARef->SourceName : ARef->TableName;
        };
        const QString LT = table(T.Layers), FT = table(T.Filters), WT = table(T.WaterLevels);
        if (AThemeType == TWLThemeType::ttScreenWL) {
            // The mapped columns get the national schema's names as aliases, so the reader finds
            // BOREHOLENO, XUTM or WATLEVMSL whatever the source calls them. DISTINCT applies to
            // the whole row despite the parentheses. The layer table has a row per layer, so a
            // well with five layers would otherwise return each level five times.
            l << QStringLiteral("Distinct( B.") + L.FieldNameWellKey + QStringLiteral(") as BOREHOLENO, B.")
                     + L.FieldNameXPosition + QStringLiteral(" as XUTM, B.") + L.FieldNameYPosition
                     + QStringLiteral(" as YUTM, B.") + L.FieldNameElevation + QStringLiteral(" as ELEVATION")
              << QStringLiteral("  ,S.") + F.FieldNameFilterIndex + QStringLiteral(" as SCREENNO, S.")
                     + F.FieldNameFilterBottom + QStringLiteral(" as BOTTOM, S.") + F.FieldNameFilterTop
                     + QStringLiteral(" as F_TOP")
              << QStringLiteral("  ,W.") + W.FieldNameWaterLevel + QStringLiteral(" as WATLEVMSL, W.")
                     + W.FieldNameTimeOfMeasurement + QStringLiteral(" as TIMEOFMEAS")
              << QStringLiteral("FROM")
              << LT + QStringLiteral(" B, ") + FT + QStringLiteral(" S, ") + WT + QStringLiteral(" W ")
              << QStringLiteral("WHERE")
              << QStringLiteral("  S.") + F.FieldNameWellKey + QStringLiteral(" = W.") + W.FieldNameWellKey
                     + QStringLiteral(" AND ")
              << QStringLiteral("  S.") + F.FieldNameFilterIndex + QStringLiteral(" = W.") + W.FieldNameFilterIndex
                     + QStringLiteral(" AND ")
              << QStringLiteral("  B.") + L.FieldNameWellKey + QStringLiteral(" = W.") + W.FieldNameWellKey;
        } else {
            // The same aliases and the same use of DISTINCT, without the screen columns.
            l << QStringLiteral("Distinct(B.") + L.FieldNameWellKey + QStringLiteral(") as BOREHOLENO, B.")
                     + L.FieldNameXPosition + QStringLiteral(" as XUTM, B.") + L.FieldNameYPosition
                     + QStringLiteral(" as YUTM, B.") + L.FieldNameElevation + QStringLiteral(" as ELEVATION")
              << QStringLiteral("  ,W.") + W.FieldNameWaterLevel + QStringLiteral(" as WATLEVMSL, W.")
                     + W.FieldNameTimeOfMeasurement + QStringLiteral(" as TIMEOFMEAS")
              << QStringLiteral("FROM") << LT + QStringLiteral(" B, ") + WT + QStringLiteral(" W ")
              << QStringLiteral("WHERE")
              << QStringLiteral("  B.") + L.FieldNameWellKey + QStringLiteral(" = W.") + W.FieldNameWellKey
              << notNullAnd << SQLIsNotNull(ASource, QStringLiteral("B.") + L.FieldNameXPosition) << notNullAnd
              << SQLIsNotNull(ASource, QStringLiteral("B.") + L.FieldNameYPosition);
            // The generic form of the test above: the well key must not occur in the screen table.
            if (AThemeType == TWLThemeType::ttNotScreenWL)
                l << notNullAnd
                  << QStringLiteral(" W.") + W.FieldNameWellKey + QStringLiteral(" NOT In (SELECT DISTINCT Sc.")
                         + F.FieldNameWellKey + QStringLiteral(" FROM ") + FT + QStringLiteral(" Sc)");
        }
        QStringList band;
        Band(ASource, band, E, QStringLiteral(" B.") + L.FieldNameXPosition,
             QStringLiteral("B.") + L.FieldNameYPosition, QStringLiteral("        "));
        if (!band.isEmpty())
            l << notNullAnd << band;
        // The mapped time column is prefixed with the alias W, since both tables of the join may
        // have a column of that name.
        dateAndSeason(l, QStringLiteral("W.") + W.FieldNameTimeOfMeasurement);
        // Rows without a level are dropped, as in the national schema branch.
        l << QStringLiteral("    AND") << SQLIsNotNull(ASource, QStringLiteral("W.") + W.FieldNameWaterLevel);
        SQLAddWhereText(l, AWhere, true);
        l << (AThemeType == TWLThemeType::ttScreenWL
                  ? QStringLiteral("ORDER BY B.") + L.FieldNameWellKey + nf + QStringLiteral(", S.")
                        + F.FieldNameFilterIndex + nf + QStringLiteral(",  W.") + W.FieldNameTimeOfMeasurement + nf
                  : QStringLiteral("ORDER BY B.") + L.FieldNameWellKey + nf + QStringLiteral(",  W.")
                        + W.FieldNameTimeOfMeasurement + nf);
    }
    // The first change to the caller's list, made only after all checks have passed.
    ASQL = l;
    LogSQL(ASQL, QStringLiteral("GenerateSQL_FilterWaterLevels"));
}

// ---------------------------------------------------------------- extent, first row, rock symbols

QString TekKvDatasetWells::GenerateMinMaxXY(const TekKvSource *ASource, const QString &AWhere, const TekWellsTables &T)
{
    // Returns an empty string when no extent statement can be made, so the caller has to test the
    // result before running it.
    if (!ASource)
        return {};
    const SST s = ASource->SourceSubType();
    // The subtype selects the schema and the type decides whether the source can run such a query;
    // both must fit.
    const ST type = ASource->GetSourceType();
    QStringList l;
    const std::initializer_list<ST> dbTypes = {ST::stAccess,     ST::stCSV,     ST::stFirebird, ST::stNbAccess,
                                               ST::stNbFirebird, ST::stNbMSSQL, ST::stOracle,   ST::stNbOracle,
                                               ST::stMSSQL,      ST::stGeoSoft};
    // The extent is taken over the whole BOREHOLE table, with fixed column names, so no map is
    // needed.
    if (IsJupiter(s)) {
        if (!WellsSqlInT(type, dbTypes))
            return {};
        l << QStringLiteral("SELECT") << QStringLiteral("  MIN(XUTM) AS MINX,")
          << QStringLiteral("  MAX(XUTM) AS MAXX,") << QStringLiteral("  MIN(YUTM) AS MINY,")
          << QStringLiteral("  MAX(YUTM) AS MAXY") << QStringLiteral("FROM") << QStringLiteral("  BOREHOLE");
    } else if (IsGenericDatabaseWide(s) || IsGenericFile(s) || s == SST::sstGeoSoft_WellLayers
               || s == SST::sstTmpDB_GDB) {
        // Only read here: this method does not apply the presets, so the mapped names are used as
        // they stand.
        const TekKvDatasetWellsLayerFieldInfo *L = T.LayerMap;
        if (!L || !L->HasValues() || !(WellsSqlInT(type, dbTypes) || type == ST::stLasFile || type == ST::stASCIIFile))
            return {};
        // MINX, MAXX, MINY and MAXY are the same aliases as in the branch above, so the result is
        // read in one way.
        l << QStringLiteral("SELECT") << QStringLiteral("  MIN(") + L->FieldNameXPosition + QStringLiteral(") AS MINX,")
          << QStringLiteral("  MAX(") + L->FieldNameXPosition + QStringLiteral(") AS MAXX,")
          << QStringLiteral("  MIN(") + L->FieldNameYPosition + QStringLiteral(") AS MINY,")
          << QStringLiteral("  MAX(") + L->FieldNameYPosition + QStringLiteral(") AS MAXY") << QStringLiteral("FROM");
        if (IsGenericDatabaseWide(s))
            l << QStringLiteral("  ") + TableOf(T.Layers);
        else if (s == SST::sstCSVCSV || s == SST::sstCSVTXT)
            l << QStringLiteral("  ") + FileTable(T, WellsSqlFileNameOf(ASource));
        else
            l << QStringLiteral("  ") + OwnTable(ASource, T);
        // Two quote marks alone are what Quoted makes of an empty string, so they count as no
        // condition; a WHERE for them would have nothing to follow it.
        const bool userWhere = !AWhere.isEmpty() && AWhere != QLatin1String("\"\"");
        if (userWhere) {
            l << QStringLiteral("WHERE");
            SQLAddWhereText(l, AWhere, false);
        }
        // The part tables must be joined or their rows would be combined with each other. WHERE is
        // written only if the user's condition has not already brought it, and the same flag tells
        // the helper whether a condition stands before the join.
        if (type == ST::stASCIIFile && !PartJoinOf(ASource).isEmpty()) {
            if (!userWhere)
                l << QStringLiteral("WHERE");
            SQLAddWhereText(l, PartJoinOf(ASource), userWhere);
        }
    } else if (s == SST::sstNbPostGreSQL) {
        const TekKvDatasetNbPortalSettings &nb = NbSettings();
        // Calling first() on an empty list is not allowed, so the check has to come before the
        // call below.
        if (nb.IDList().isEmpty())
            return {};
        // The extent is asked for through the minimum and maximum fields of boreholefiles, using
        // the first ID of the list, not by going through the wells.
        l << TKalvoraNbUtils::SourceExtentSQL(nb.IDList().first(), QStringLiteral("boreholefiles"), nb.MinX_Field(),
                                              nb.MaxX_Field(), nb.MinY_Field(), nb.MaxY_Field());
    } else {
        return {};
    }
    LogSQL(l, QStringLiteral("Wells_MinMaxXY"));
    // Unlike the other generators, this one returns its statement as one text, with the lines
    // joined by line breaks.
    return l.join(QLatin1Char('\n'));
}

void TekKvDatasetWells::GenerateFirstRow(QStringList &ASQL, const TekKvSource *ASource, const TekWellsTables &T)
{
    if (!ASource)
        return;
    const QString table = TableOf(T.Layers);
    QStringList l;
    // Chosen by source type and not by schema, because the way to ask for a single row depends on
    // the engine: TOP 1, First 1 or ROWNUM = 1.
    switch (ASource->GetSourceType()) {
    case ST::stAccess:
        // Brackets are added only when missing: Wells becomes [Wells], and [Wells] stays as it is.
        l << QStringLiteral("SELECT TOP 1 * FROM ")
                 + (table.startsWith(QLatin1Char('[')) ? table : QLatin1Char('[') + table + QLatin1Char(']'));
        break;
    // A CSV file is its own table, so the layer reference is not used; the checked table, when
    // given, goes before the file name.
    case ST::stCSV: l << QStringLiteral("SELECT TOP 1 * FROM ") + FileTable(T, WellsSqlFileNameOf(ASource)); break;
    case ST::stFirebird:
    case ST::stNbFirebird: l << QStringLiteral("SELECT First 1 * FROM ") + table; break;
    case ST::stODBC:
    case ST::stNbAccess:
    case ST::stNbMSSQL:
    case ST::stMSSQL: l << QStringLiteral("SELECT TOP 1 * FROM ") + table; break;
    case ST::stASCIIFile:
        // A text file's layers are its own table (the reference names none).
        l << QStringLiteral("SELECT TOP 1 * FROM ") + (table.isEmpty() ? OwnTable(ASource, T) : table);
        break;
    case ST::stOracle:
    case ST::stNbOracle: l << QStringLiteral("SELECT * FROM ") + table << QStringLiteral("WHERE ROWNUM = 1"); break;
    case ST::stGeoSoft: l << QStringLiteral("SELECT TOP 1 * FROM ") + OwnTable(ASource, T); break;
    // A type without a case leaves ASQL unchanged and logs nothing.
    default: return;
    }
    ASQL = l;
    LogSQL(ASQL, QStringLiteral("Wells_FirstRow"));
}

void TekKvDatasetWells::GenerateLithologySource(QStringList &ASQL, const TekKvSource *ASource, const TekWellsTables &T)
{
    // The layer map is needed in each case, since it names the rock symbol column.
    if (!ASource || !T.LayerMap)
        return;
    const SST s = ASource->SourceSubType();
    const ST type = ASource->GetSourceType();
    QString table;
    if (IsJupiter(s)) {
        // The preset is applied only when no rock symbol column is known yet; a map that already
        // names one is left alone.
        if (T.LayerMap->FieldNameRockSymbol.isEmpty())
            T.LayerMap->SetJupiterFieldNames();
        table = QStringLiteral("LITHSAMP");
    } else if (type == ST::stCSV)
        table = T.FileTable.isEmpty() ? SQLQuoteFieldList(ASource, WellsSqlFileNameOf(ASource)) : T.FileTable;
    else if (s == SST::sstNbPostGreSQL)
        table = QStringLiteral("boreholelayers, boreholes");
    else {
        // A converted file's layers are its own table (the reference names none).
        const QString layers = TableOf(T.Layers).isEmpty() ? OwnTableOf(ASource) : TableOf(T.Layers);
        // Checked names come with their brackets or quotes and are used unchanged; a plain name is
        // quoted for the source first.
        table = layers.startsWith(QLatin1Char('[')) || layers.startsWith(QLatin1Char('"'))
                    ? layers
                    : SQLQuoteFieldList(ASource, layers);
    }
    QStringList l;
    // DISTINCT gives one row per rock symbol, however many layers carry it.
    l << QStringLiteral("SELECT DISTINCT ") + QQ(ASource, T.LayerMap->FieldNameRockSymbol) + QStringLiteral(" FROM ")
             + table;
    // A text file split into part tables needs its join here too, and as the first condition it is
    // added with false.
    if (type == ST::stASCIIFile && !PartJoinOf(ASource).isEmpty()) {
        l << QStringLiteral(" WHERE ");
        SQLAddWhereText(l, PartJoinOf(ASource), false);
    }
    // The portal's FROM names two tables. The first condition picks the borehole file, the second
    // ties each layer to its well; without the second, layers of other files would be counted in.
    if (s == SST::sstNbPostGreSQL) {
        l << QStringLiteral(" WHERE ");
        SQLAddWhereText(l, Quoted(PortalIdCondition), false);
        SQLAddWhereText(l, Quoted(QStringLiteral("boreholes.id=boreholelayers.BOREHOLEID")), true);
    }
    ASQL = l;
    LogSQL(ASQL, QStringLiteral("Wells_LithologySource"));
}
