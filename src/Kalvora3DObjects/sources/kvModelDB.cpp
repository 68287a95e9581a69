/*
 * Runs the SQL that lists the contents of a model database, loads one grid band into memory and
 * inserts rows. The listing routines build a statement line by line in the caller's query, and
 * readIDs or readIntColumn opens it and collects the rows. Filtering digital models by layer type
 * chains three statements through one query: layer types to grids, grids to model IDs, IDs to
 * descriptions. Routines that take a TModelDBQuery close the query on leaving, while most helpers
 * that take a TSqlQuery reference leave it open for their caller.
 */
#include "kvModelDB.h"

#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmUtilsCSV.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Closes the query when the routine ends (the owner frees it).
struct TCloser
{
    // Held by reference, so the query is closed on a normal return and also when an exception
    // leaves the routine.
    TSqlQuery &q;
    ~TCloser() { q.Close(); }
};

// The routines append their lines to the SQL list instead of replacing it, so text left in it
// would end up in front of the new statement.
void requireEmpty(TSqlQuery &AQuery)
{
    if (!AQuery.SQL().isEmpty())
        throw ESourceError(QStringLiteral("The SQL list of a model database query must be empty"));
}

// Without a code the condition would become an empty pair of brackets, which is not valid SQL.
void requireCodes(const TekModelDBIDs &ALayerTypes)
{
    if (ALayerTypes.Count() == 0)
        throw ESourceError(QStringLiteral("At least one layer type is needed"));
}

// " (L.LAYERTYPECODE = c)" per code with "OR" between.
void addCodeTerms(QStringList &ASQL, const TekModelDBIDs &ALayerTypes)
{
    // Codes 3 and 7 give " (L.LAYERTYPECODE = 3)", "OR", " (L.LAYERTYPECODE = 7)". The caller must
    // give a table the alias L and put brackets around the terms, because AND binds tighter than
    // OR and the join conditions would otherwise hold for the first code alone.
    for (int i = 0; i < ALayerTypes.Count(); ++i) {
        if (i > 0)
            ASQL << QStringLiteral("OR");
        ASQL << QStringLiteral(" (L.LAYERTYPECODE = %1)").arg(ALayerTypes.Items(i)->ID);
    }
}

// Reads (ID, description) of every row; with ASkipRepeated a row whose ID
// equals the previous row's is left out.
void readIDs(TSqlQuery &AQuery, TekModelDBIDs &AIDs, const QString &AIDField, const QString &ADescField,
             bool ASkipRepeated = false)
{
    AQuery.Open();
    DataSetDisableControls(&AQuery);
    const TField id = AQuery.FieldByName(AIDField);
    const TField desc = AQuery.FieldByName(ADescField);
    // Needed because previous starts at 0: without the flag a first row with ID 0 would pass for a
    // repeat and be dropped.
    bool first = true;
    int previous = 0;
    for (AQuery.First(); !AQuery.Eof(); AQuery.Next()) {
        const int v = id.AsInteger();
        // Just neighbouring repeats are dropped: 4, 4, 9, 4 gives 4, 9, 4. A statement read this
        // way must therefore be sorted by its ID.
        if (ASkipRepeated && !first && v == previous)
            continue;
        AIDs.AddNew(v, desc.IsNull() ? QString() : desc.AsString());
        previous = v;
        first = false;
    }
}

void readIntColumn(TSqlQuery &AQuery, const QString &AField, std::vector<int> &AIDs)
{
    AQuery.Open();
    DataSetDisableControls(&AQuery);
    const TField f = AQuery.FieldByName(AField);
    AIDs.clear();
    AIDs.reserve(100);
    // Rows with a null are passed over, so the result can be shorter than the row count. The query
    // stays open afterwards; the caller closes it.
    for (AQuery.First(); !AQuery.Eof(); AQuery.Next())
        if (!f.IsNull())
            AIDs.push_back(f.AsInteger());
    AIDs.shrink_to_fit();
}

} // namespace

// ================================================================ ID lists

int TekModelDBIDs::Add(std::unique_ptr<TekModelDBID> AItem)
{
    FItems.push_back(std::move(AItem));
    return int(FItems.size()) - 1;
}

TekModelDBID *TekModelDBIDs::AddNew(int AID, const QString &ADescription)
{
    // The list owns the item. The returned pointer stays valid while the list grows, since the
    // vector moves the owning pointers and not the items, but it dies when the item is removed.
    FItems.push_back(std::make_unique<TekModelDBID>(AID, ADescription));
    return FItems.back().get();
}

int TekModelDBIDs::IndexOfID(int AID) const
{
    // Of several items with the same ID the first one is found; -1 means there is none.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ID == AID)
            return int(i);
    return -1;
}

QStringList TekModelDBIDs::DisplayTexts() const
{
    QStringList out;
    // ID 12 with the description "Sand" shows as "12, Sand", and without a description as "12".
    for (const auto &i : FItems)
        out << (i->Description.isEmpty() ? QString::number(i->ID)
                                         : QString::number(i->ID) + QStringLiteral(", ") + i->Description);
    return out;
}

// ================================================================ listings

void ModelDBGetModels(TModelDBQuery AQuery, TekModelDBIDs &AIDs)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    // Cleared after the check, so a refused query leaves the caller's list as it was.
    AIDs.Clear();
    q.SQL() << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM")
            << QStringLiteral("  MODEL;");
    readIDs(q, AIDs, QStringLiteral("MODELID"), QStringLiteral("MODELNAME"));
}

void ModelDBGetModelsWithLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs, const TekModelDBIDs &ALayerTypes)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    requireCodes(ALayerTypes);
    AIDs.Clear();
    // DISTINCT is needed because the join gives a row for each matching layer, and a model can
    // have several of them.
    q.SQL() << QStringLiteral("SELECT DISTINCT") << QStringLiteral("   M.MODELID, M.MODELNAME")
            << QStringLiteral("FROM") << QStringLiteral("  MODEL M, LAYER L")
            << QStringLiteral("WHERE M.MODELID = L.MODELID") << QStringLiteral("AND ") << QStringLiteral("( ");
    addCodeTerms(q.SQL(), ALayerTypes);
    q.SQL() << QStringLiteral(") ");
    readIDs(q, AIDs, QStringLiteral("MODELID"), QStringLiteral("MODELNAME"));
}

namespace {
// The text ends inside the WHERE clause without a semicolon, so the caller must go on with "AND"
// and the join to GRID. Both tables have a GRIDID column, hence the aliases by which the result is
// read.
QStringList gridsHead(int AModelID, const QString &AFrom)
{
    return {QStringLiteral("SELECT"),
            QStringLiteral("  MODEL_GRID.GRIDID AS MODEL_GRID_GRIDID, MODEL_GRID.MODELID, GRID.GRIDID AS GRID_GRIDID, "
                           "GRID.DESCRIPTION"),
            QStringLiteral("FROM"),
            AFrom,
            QStringLiteral("WHERE"),
            QStringLiteral("  (MODEL_GRID.MODELID = %1)").arg(AModelID)};
}

// ASemicolon is false when the caller appends further conditions, since a semicolon would end the
// statement before them.
QStringList digiModelsLines(int AModelID, bool ASemicolon)
{
    return {QStringLiteral("SELECT"),
            QStringLiteral("  MODEL_DIGIMODEL.MODELID, MODEL_DIGIMODEL.DIGIMODELID AS MODEL_DIGIMODEL_DIGIMODELID, "
                           "DIGIMODEL.DIGIMODELID AS DIGIMODEL_DIGIMODELID, DIGIMODEL.DESCRIPTION"),
            QStringLiteral("FROM"),
            QStringLiteral("  MODEL_DIGIMODEL, DIGIMODEL"),
            QStringLiteral("WHERE"),
            QStringLiteral("  (MODEL_DIGIMODEL.MODELID = %1)").arg(AModelID),
            QStringLiteral("    AND"),
            QStringLiteral("  (MODEL_DIGIMODEL.DIGIMODELID = DIGIMODEL.DIGIMODELID)")
                + (ASemicolon ? QStringLiteral(";") : QString())};
}
} // namespace

void ModelDBGetGrids(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    AIDs.Clear();
    q.SQL() << gridsHead(AModelID, QStringLiteral("  MODEL_GRID, GRID")) << QStringLiteral("    AND")
            << QStringLiteral("  (MODEL_GRID.GRIDID = GRID.GRIDID);");
    readIDs(q, AIDs, QStringLiteral("GRID_GRIDID"), QStringLiteral("DESCRIPTION"));
}

void ModelDBGetGridsWithLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID,
                                   const TekModelDBIDs &ALayerTypes)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    requireCodes(ALayerTypes);
    AIDs.Clear();
    q.SQL() << gridsHead(AModelID, QStringLiteral("  MODEL_GRID, GRID, LAYERPARAMETER L")) << QStringLiteral("    AND")
            << QStringLiteral("  (MODEL_GRID.GRIDID = GRID.GRIDID)") << QStringLiteral("    AND")
            << QStringLiteral("  (MODEL_GRID.GRIDID = L.GRIDID)") << QStringLiteral("AND ") << QStringLiteral("( ");
    addCodeTerms(q.SQL(), ALayerTypes);
    // A grid comes back once per matching LAYERPARAMETER row. The sorting puts these repeats next
    // to each other, which the skipping in readIDs relies on.
    q.SQL() << QStringLiteral(") ") << QStringLiteral("ORDER by GRID.GRIDID");
    readIDs(q, AIDs, QStringLiteral("GRID_GRIDID"), QStringLiteral("DESCRIPTION"), true);
}

void ModelDBGetGridBands(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AGridID)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    AIDs.Clear();
    q.SQL() << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM")
            << QStringLiteral("  GRIDBAND") << QStringLiteral("WHERE")
            << QStringLiteral("  (GRIDBAND.GRIDID = %1);").arg(AGridID);
    // The ID stored here is the band number, which is unique at most within its grid;
    // ModelDBReadGrid selects cell values by a number of this kind together with the grid ID.
    readIDs(q, AIDs, QStringLiteral("GRIDBANDNO"), QStringLiteral("DESCRIPTION"));
}

void ModelDBGetDigiModels(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    AIDs.Clear();
    q.SQL() << digiModelsLines(AModelID, true);
    readIDs(q, AIDs, QStringLiteral("MODEL_DIGIMODEL_DIGIMODELID"), QStringLiteral("DESCRIPTION"));
}

void ModelDBGetDigiModelsWithLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID,
                                        const TekModelDBIDs &ALayerTypes)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    std::vector<int> grids, digi;
    // This helper checks that the SQL list is empty and that there are layer types, so neither
    // check is repeated here.
    if (!ModelDBGetGridIDsWithLayerTypes(q, ALayerTypes, grids, AModelID))
        return;
    // The helper leaves the query open on its result; it is closed before the same query gets its
    // next statement.
    q.Close();
    if (!ModelDBGetDigiModelIDsOfGrids(q, AModelID, grids, digi))
        return;
    q.Close();
    AIDs.Clear();
    q.SQL().clear();
    // The semicolon is left out because the ID terms follow. The digi list has at least one entry
    // here, as the helper answered true, so the brackets are never empty.
    q.SQL() << digiModelsLines(AModelID, false) << QStringLiteral("AND ") << QStringLiteral("( ");
    for (size_t i = 0; i < digi.size(); ++i) {
        if (i > 0)
            q.SQL() << QStringLiteral("OR");
        q.SQL() << QStringLiteral(" (MODEL_DIGIMODEL.DIGIMODELID= %1)").arg(digi[i]);
    }
    q.SQL() << QStringLiteral(")");
    readIDs(q, AIDs, QStringLiteral("MODEL_DIGIMODEL_DIGIMODELID"), QStringLiteral("DESCRIPTION"));
}

void ModelDBGetProfileGroups(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AModelID)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    AIDs.Clear();
    q.SQL() << QStringLiteral("SELECT")
            // Aliases stay within Firebird's 31 characters.
            << QStringLiteral("  MODEL_PROFILEGROUP.MODELID, MODEL_PROFILEGROUP.PROFILEGROUPID AS "
                              "MPG_PROFILEGROUPID, PROFILEGROUP.PROFILEGROUPID AS "
                              "PROFILEGROUP_PROFILEGROUPID, PROFILEGROUP.NAME")
            << QStringLiteral("FROM") << QStringLiteral("  MODEL_PROFILEGROUP, PROFILEGROUP") << QStringLiteral("WHERE")
            << QStringLiteral("  (MODEL_PROFILEGROUP.MODELID = %1)").arg(AModelID) << QStringLiteral("    AND")
            << QStringLiteral("  (MODEL_PROFILEGROUP.PROFILEGROUPID = PROFILEGROUP.PROFILEGROUPID);");
    readIDs(q, AIDs, QStringLiteral("PROFILEGROUP_PROFILEGROUPID"), QStringLiteral("NAME"));
}

void ModelDBGetProfiles(TModelDBQuery AQuery, TekModelDBIDs &AIDs, int AProfileGroupID)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    requireEmpty(q);
    AIDs.Clear();
    q.SQL() << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM")
            << QStringLiteral("  PROFILE") << QStringLiteral("WHERE")
            << QStringLiteral("  (PROFILE.PROFILEGROUPID = %1);").arg(AProfileGroupID);
    readIDs(q, AIDs, QStringLiteral("PROFILEID"), QStringLiteral("NAME"));
}

// Collects the codes in use first and then looks up each one's text, as a single query object
// cannot walk the codes and run the lookups at the same time. It clears the SQL list itself, so
// leftover text is no error here.
void ModelDBGetLayerTypes(TModelDBQuery AQuery, TekModelDBIDs &AIDs)
{
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    AIDs.Clear();
    q.SQL().clear();
    q.SQL() << QStringLiteral("SELECT DISTINCT LAYERTYPECODE ") << QStringLiteral("FROM") << QStringLiteral("  LAYER");
    std::vector<int> codes;
    readIntColumn(q, QStringLiteral("LAYERTYPECODE"), codes);
    q.Close();
    for (int code : codes) {
        q.SQL().clear();
        q.SQL() << QStringLiteral("SELECT") << QStringLiteral(" SHORTTEXT ") << QStringLiteral("FROM")
                << QStringLiteral("  LAYERTYPE_LIST") << QStringLiteral("WHERE")
                << QStringLiteral("  (LAYERTYPE_LIST.LAYERTYPECODE = %1)").arg(code);
        q.Open();
        q.First();
        // A code that has no entry in the list table, or a null text, is still listed with an
        // empty description, so DisplayTexts shows its number alone.
        const QString text = q.Eof() || q.FieldByName(QStringLiteral("SHORTTEXT")).IsNull()
                                 ? QString()
                                 : q.FieldByName(QStringLiteral("SHORTTEXT")).AsString();
        AIDs.AddNew(code, text);
        // Closed in each pass because the next one changes the statement; the closer at the top
        // acts just once, on leaving.
        q.Close();
    }
}

bool ModelDBGetGridIDsWithLayerTypes(TSqlQuery &AQuery, const TekModelDBIDs &ALayerTypes, std::vector<int> &AIDs,
                                     int AModelID)
{
    requireEmpty(AQuery);
    requireCodes(ALayerTypes);
    AQuery.SQL() << QStringLiteral("SELECT DISTINCT") << QStringLiteral("  L.GridID") << QStringLiteral("FROM")
                 << QStringLiteral("  Model_Grid G, LAYERPARAMETER L") << QStringLiteral("WHERE")
                 << QStringLiteral("  (G.ModelID = %1)").arg(AModelID) << QStringLiteral("AND")
                 << QStringLiteral("(G.GridID = L.GridID)") << QStringLiteral("AND ") << QStringLiteral("( ");
    addCodeTerms(AQuery.SQL(), ALayerTypes);
    AQuery.SQL() << QStringLiteral(");");
    // Answers false with an empty list when no grid of the model has one of the layer types. The
    // query is still open and its SQL list filled, so the caller must close and clear it before
    // another statement.
    readIntColumn(AQuery, QStringLiteral("GridID"), AIDs);
    return !AIDs.empty();
}

bool ModelDBGetDigiModelIDsOfGrids(TSqlQuery &AQuery, int AModelID, const std::vector<int> &AGridIDs,
                                   std::vector<int> &AIDs)
{
    // The result is emptied before the early return, so false goes with an empty list. An empty
    // grid list has to stop here, as it would leave nothing between the brackets of the condition.
    AIDs.clear();
    if (AGridIDs.empty())
        return false;
    AQuery.SQL().clear();
    // DISTINCT keeps a digital model that uses several of the grids from being listed once for
    // each of them.
    AQuery.SQL() << QStringLiteral("SELECT DISTINCT") << QStringLiteral("  D.DigiModelID") << QStringLiteral("FROM")
                 << QStringLiteral("  Model_DigiModel D, DigiModel_Grid G") << QStringLiteral("WHERE")
                 << QStringLiteral("  (D.ModelID = %1)").arg(AModelID) << QStringLiteral("AND")
                 << QStringLiteral("  (D.DigiModelID =  G.DigiModelID)") << QStringLiteral("AND ")
                 << QStringLiteral("( ");
    for (size_t i = 0; i < AGridIDs.size(); ++i) {
        if (i > 0)
            AQuery.SQL() << QStringLiteral("OR");
        AQuery.SQL() << QStringLiteral(" (G.GridID = %1)").arg(AGridIDs[i]);
    }
    AQuery.SQL() << QStringLiteral(")");
    readIntColumn(AQuery, QStringLiteral("DigiModelID"), AIDs);
    return !AIDs.empty();
}

// Takes the description from the first row alone; the statement has no ordering, so with several
// grids the database decides which one that is. ADescription is untouched when the answer is
// false, and the query is left open.
bool ModelDBGetDigiModelGridDescription(TSqlQuery &AQuery, int ADigiModelID, QString &ADescription, int AModelID)
{
    AQuery.SQL().clear();
    AQuery.SQL() << QStringLiteral("SELECT") << QStringLiteral("  G.DESCRIPTION") << QStringLiteral("FROM")
                 << QStringLiteral("  Model_DigiModel MD, DigiModel_Grid DG, GRID G") << QStringLiteral("WHERE")
                 << QStringLiteral("  (MD.ModelID = %1)").arg(AModelID) << QStringLiteral("AND")
                 << QStringLiteral("  (G.GridID =  DG.GridID)") << QStringLiteral("AND")
                 << QStringLiteral("  (MD.DigiModelID =  DG.DigiModelID)") << QStringLiteral("AND ")
                 << QStringLiteral(" (MD.DigiModelID = %1)").arg(ADigiModelID);
    AQuery.Open();
    AQuery.First();
    if (AQuery.Eof() || AQuery.FieldByName(QStringLiteral("DESCRIPTION")).IsNull())
        return false;
    ADescription = AQuery.FieldByName(QStringLiteral("DESCRIPTION")).AsString();
    return true;
}

int ModelDBGetNextID(TSqlQuery &AQuery, const QString &ATable, const QString &AField)
{
    requireEmpty(AQuery);
    // The driver decides how the two names are quoted; a query without a connection is treated as
    // SQLite.
    const QString driver = AQuery.Connection() ? AQuery.Connection()->DriverName() : QStringLiteral("QSQLITE");
    AQuery.SQL() << QStringLiteral("SELECT MAX(%1) AS MAXID FROM %2")
                        .arg(kv::sql::quoteIdentifier(AField, driver), kv::sql::quoteIdentifier(ATable, driver));
    AQuery.Open();
    AQuery.First();
    const TField f = AQuery.FieldByName(QStringLiteral("MAXID"));
    // MAX over an empty table yields one row holding null, which counts as 0 here.
    const qint64 max = AQuery.Eof() || f.IsNull() ? 0 : f.AsLargeInt();
    AQuery.Close();
    // A highest ID of 41 gives 42; an empty table, or one with no ID above 0, gives 1. Nothing
    // reserves the number, so the new row must be stored before the next call or the same ID comes
    // back.
    return max > 0 ? int(max + 1) : 1;
}

// ================================================================ grid

std::unique_ptr<TGrid> ModelDBReadGrid(TModelDBQuery AQuery, int AModelID, int AGridID, int ABandNo,
                                       TGridValueType AValueType)
{
    // The grid ID alone selects the geometry and the cells.
    Q_UNUSED(AModelID);
    kv::TWaitCursor wait;
    TSqlQuery &q = *AQuery;
    TCloser closer{q};
    // Its destructor hides the progress form on each way out, including the errors raised below
    // and a stop by the user.
    struct HideProgress
    {
        ~HideProgress() { fProgress->Hide(); }
    } hide;
    auto grid = std::make_unique<TGrid>(AValueType);
    q.SQL().clear();
    q.SQL() << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM")
            << QStringLiteral("  GRID2DREG") << QStringLiteral("WHERE")
            << QStringLiteral("  (GRID2DREG.GRIDID = %1);").arg(AGridID);
    q.Open();
    q.First();
    if (q.Eof())
        throw ESourceError(QStringLiteral("Grid %1 has no geometry (GRID2DREG)").arg(AGridID));
    const int nrows = q.FieldByName(QStringLiteral("NROWS")).AsInteger();
    const int ncols = q.FieldByName(QStringLiteral("NCOLS")).AsInteger();
    const double x0 = q.FieldByName(QStringLiteral("XLOWLEFT")).AsFloat();
    const double y0 = q.FieldByName(QStringLiteral("YLOWLEFT")).AsFloat();
    const double dx = q.FieldByName(QStringLiteral("XSIZE")).AsFloat();
    const double dy = q.FieldByName(QStringLiteral("YSIZE")).AsFloat();
    q.Close();
    // Besides making no grid, zero columns would divide by zero in the cell arithmetic below.
    if (nrows <= 0 || ncols <= 0)
        throw ESourceError(QStringLiteral("Grid %1 has no rows or columns").arg(AGridID));
    // The upper corner is the last node, not the far edge of a cell, hence the count less one:
    // XLOWLEFT 100, XSIZE 10 and 5 columns reach 100 + 4 * 10 = 140. In Z the grid has a single
    // level.
    grid->InitGrid(x0, y0, 0, x0 + (ncols - 1) * dx, y0 + (nrows - 1) * dy, 0, ncols, nrows, 1, true, AValueType);
    // Done before reading, so cells without a CELLVALUE row, or with a null value, keep what this
    // call put in them.
    grid->FillBlanks();

    q.SQL().clear();
    q.SQL() << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM")
            << QStringLiteral("  CELLVALUE") << QStringLiteral("WHERE")
            << QStringLiteral("  (CELLVALUE.GRIDID = %1)").arg(AGridID) << QStringLiteral("    AND")
            << QStringLiteral("  (CELLVALUE.GRIDBANDNO = %1);").arg(ABandNo);
    q.Open();
    DataSetDisableControls(&q);
    fProgress->Initialize(QStringLiteral("Reading grid from Model Database"), int(GetDataSetRecordCount(&q)), 1000,
                          true, true);
    const TField cellNo = q.FieldByName(QStringLiteral("CELLNO"));
    const TField value = q.FieldByName(QStringLiteral("FLOATVAL"));
    // Cells outside the geometry are reported together after the loop.
    QStringList bad;
    qint64 badCount = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        fProgress->UpdateStatus();
        // Stopping is not an error: the grid is returned with the cells read so far.
        if (fProgress->Stopped())
            break;
        const qint64 c = cellNo.AsLargeInt();
        // Cells are numbered from 1, row by row. With 5 columns, cell 7 gives column 6 % 5 = 1 and
        // row 6 / 5 = 1, both counted from 0.
        const qint64 col = (c - 1) % ncols;
        const qint64 row = (c - 1) / ncols;
        // The test on c itself matters because C++ division rounds towards zero: cell 0 gives row
        // 0 but column -1. The column cannot reach ncols, so only the row needs an upper bound;
        // with 5 columns and 3 rows, cell 16 gives row 3 and is rejected.
        if (c < 1 || col < 0 || row < 0 || row >= nrows) {
            // The first 20 bad cells get a line each while the counter goes on; 25 of them show 20
            // lines and one with the total.
            if (++badCount <= 20)
                bad << QStringLiteral("Grid index error: X=%1 Y=%2").arg(col).arg(row);
            continue;
        }
        if (value.IsNull())
            continue;
        grid->SetValue(int(col), int(row), value.AsFloat());
    }
    grid->UpdateValueProperties();
    if (badCount > 0) {
        if (badCount > 20)
            bad << QStringLiteral("... %1 cells outside the grid in all").arg(badCount);
        AskUser(bad.join(QLatin1Char('\n')), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    return grid;
}

// ================================================================ writing

TModelDBInsert::TModelDBInsert(TSqlConnection &AConnection, const QString &ATable, const QStringList &AColumns)
    : FColumns(int(AColumns.size()))
{
    // A closed connection is opened here and stays open afterwards.
    if (!AConnection.Connected())
        AConnection.Open();
    QStringList marks;
    // One mark per column: columns A and B of table T give "INSERT INTO T (A, B) VALUES (?, ?)".
    // The names go into the text as they are given; the values are bound later by position.
    for (int i = 0; i < FColumns; ++i)
        marks << QStringLiteral("?");
    FText = AConnection.PrepareSQLText(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(ATable, AColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    FQuery = std::make_unique<QSqlQuery>(AConnection.Database());
    if (!FQuery->prepare(FText))
        throw ESQLError(FQuery->lastError().text() + QStringLiteral("\nSQL: ") + FText);
}

// Defined here, where QSqlQuery is a complete type, as the owning pointer needs that to delete it.
TModelDBInsert::~TModelDBInsert() = default;

void TModelDBInsert::Exec(const QVariantList &AValues)
{
    // Binding goes by position, so a count that differs from the columns is refused before
    // anything is bound.
    if (int(AValues.size()) != FColumns)
        throw ESQLError(QStringLiteral("%1 values given for %2 columns\nSQL: ").arg(AValues.size()).arg(FColumns)
                        + FText);
    // The values are bound afresh on each call while the statement stays prepared, so one object
    // can insert many rows. They must come in the order of the constructor's columns.
    for (int i = 0; i < FColumns; ++i)
        FQuery->bindValue(i, AValues[i]);
    if (!FQuery->exec())
        throw ESQLError(FQuery->lastError().text() + QStringLiteral("\nSQL: ") + FText);
}

void TModelDBInsert::Row(TSqlConnection &AConnection, const QString &ATable,
                         const std::vector<std::pair<QString, QVariant>> &AValues)
{
    QStringList columns;
    QVariantList values;
    for (const auto &v : AValues) {
        columns << v.first;
        values << v.second;
    }
    // The statement is prepared for this one row and then dropped; for many rows of the same
    // columns, keeping a TModelDBInsert and calling Exec saves the repeated preparing.
    TModelDBInsert insert(AConnection, ATable, columns);
    insert.Exec(values);
}
