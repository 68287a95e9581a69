/*
 * Reads voxels from a database table, writes edits back to a Firebird table, and keeps the record
 * count, extent and preview points in step with what was read. A read passes the stored settings
 * through ResolveSet, which turns them into checked and quoted names, then through GenerateSQL
 * into an opened query. SetData resolves the same names, sorts the client data set's change log
 * into deleted, modified and added rows, and applies them in one transaction, with bulk rows going
 * through external files where possible. FSrcMaxLimit is shared: GetData must set it before
 * GenerateSQL and UpdateMetaDataFromData use it. A successful save flags the metadata, so the next
 * GetData recomputes it.
 */
#include "kvDatasetVoxels.h"

#include "kvDatasetDialogs.h"
#include "kvDatasetEditors.h"

#include "dataset/kvClientDataSet.h"
#include "kvFirebirdTableWriter.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvSQLDialects.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmTypes.h"

#include <QDir>
#include <QFile>

#include <cmath>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
QString VoxelsFloorText(double v)
{
    return SQLExtentBoundText(v, false);
}
QString VoxelsCeilText(double v)
{
    return SQLExtentBoundText(v, true);
}
// An empty list and "*" both mean all columns. ResolveSet and GenerateSQL both ask here, so a list
// that was not resolved name by name is not written out name by name either.
bool VoxelsFieldsAll(const QString &AFields)
{
    return AFields.trimmed().isEmpty() || AFields.trimmed() == QLatin1String("*");
}
// The project's own exceptions carry a QString; for others only the bytes of what() exist, and
// they are read in the system's local encoding.
QString VoxelsErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
// Tries the source's own quoting first. When that returns the name unchanged, the name goes in
// double quotes with inner quotes doubled, so A"B becomes "A""B" and cannot end the identifier
// early.
QString VoxelsQuoteIdent(const TekKvSource *ASource, const QString &AName)
{
    const QString bracketed = SQLQuoteName(ASource, AName);
    if (bracketed != AName)
        return bracketed;
    QString n = AName;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
// Undoes the double quote form of VoxelsQuoteIdent, because catalogue lookups such as
// FindFieldName take the plain name. Names quoted in another way come back only trimmed. The size
// test keeps a lone quote character from counting as both the opening and the closing one.
QString VoxelsBareName(const QString &AName)
{
    QString n = AName.trimmed();
    if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
        n = n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return n;
}

// The column type of a field in an external table whose file the table
// writer fills: only fixed-width numbers; empty for any other type.
QString VoxelsExternalColumnType(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftSmallint: return QStringLiteral("smallint");
    case TFieldType::ftInteger: return QStringLiteral("integer");
    case TFieldType::ftLargeint: return QStringLiteral("bigint");
    case TFieldType::ftSingle: return QStringLiteral("float");
    case TFieldType::ftFloat: return QStringLiteral("double precision");
    // SetData leaves a field with an empty type out of the external columns, and one such field is
    // enough to send every row through bound inserts.
    default: return QString();
    }
}

// Rows of a client data set handed to the table as one external file: the
// file, the temporary table over it and the rows it holds. The table and
// file go when the batch does.
class TVoxelsExternalBatch
{
public:
    // Only stores the names; nothing exists until Prepare runs. The source is a plain pointer and
    // must outlive the batch, since the destructor may still drop the table through it.
    TVoxelsExternalBatch(TekKvSourceFirebird *ASource, const QString &ATable, const QString &AFile)
        : FSource(ASource), FTable(ATable), FFile(AFile)
    {
    }
    ~TVoxelsExternalBatch() { Remove(); }
    // Two copies would each try to drop the same table and remove the same file.
    TVoxelsExternalBatch(const TVoxelsExternalBatch &) = delete;
    TVoxelsExternalBatch &operator=(const TVoxelsExternalBatch &) = delete;

    // Writes the rows, makes the external table over the file and checks
    // that the database reads every row back; false (with the reason logged)
    // when the database cannot read the file, so that the rows go another way.
    bool Prepare(const TClientDataSet &ADataSet, const std::vector<std::uint32_t> &ARows,
                 const std::vector<int> &AFields, const QStringList &AColumns)
    {
        TSqlConnection *conn = FSource->SQLConnection();
        try {
            {
                // The inner block ends the writer's life before the database is asked to read the
                // file.
                TekFirebirdTableWriter writer;
                writer.Initialize(FFile);
                for (std::uint32_t row : ARows)
                    writer.AppendRow(ADataSet, row, AFields);
                writer.Finalize();
            }
            // The table name is the same for each save, so one left behind by an earlier run would
            // make CREATE TABLE fail.
            if (!FSource->DropTable(FTable))
                throw ESourceError(QStringLiteral("The table %1 cannot be dropped").arg(FTable));
            // The path stands in the statement as a string literal, so single quotes are doubled:
            // a'b.tmp is written as 'a''b.tmp'.
            QStringList lines{QStringLiteral("CREATE TABLE"), QStringLiteral("  ") + FTable,
                              QStringLiteral("EXTERNAL FILE"),
                              QStringLiteral("  '") + QString(FFile).replace(QLatin1Char('\''), QStringLiteral("''"))
                                  + QLatin1Char('\''),
                              QStringLiteral("  (")};
            // AColumns[i] names the column for AFields[i]. The declared order must equal the order
            // in which the writer stored the values, because the file holds no names, only values
            // one after another.
            for (int i = 0; i < int(AFields.size()); ++i)
                lines << QStringLiteral("    ") + AColumns[i] + QLatin1Char(' ')
                             + VoxelsExternalColumnType(ADataSet.FieldType(AFields[size_t(i)]))
                             + (i + 1 < int(AFields.size()) ? QStringLiteral(",") : QString());
            lines << QStringLiteral("  )");
            // Firebird lets a new table be used only after the transaction that created it has
            // committed. Prepare therefore has a transaction of its own and must run before the
            // caller starts the saving one.
            conn->StartTransaction();
            try {
                conn->ExecSQL(lines.join(QLatin1Char('\n')));
                conn->Commit();
            } catch (...) {
                conn->Rollback();
                throw;
            }
            // Set only after the commit, so that Remove drops a table only when this batch really
            // made it.
            FMade = true;
            // The database reads the file as records of fixed length, so a layout that differs
            // from the writer's shows up as a wrong count. For example, 10 rows of 20 bytes make
            // 200 bytes; if the database expected 24 bytes a record, it would find only 8 whole
            // ones. The count is -1 when the query gives no row, which also fails the comparison.
            std::unique_ptr<TSqlQuery> q = conn->OpenQuery(QStringLiteral("SELECT COUNT(*) FROM ") + FTable);
            const qint64 n = q && !q->Eof() ? q->AsLargeInt(0) : -1;
            q.reset();
            if (n != qint64(ARows.size()))
                throw ESourceError(
                    QStringLiteral("The external table %1 reads %2 rows of %3").arg(FTable).arg(n).arg(ARows.size()));
            return true;
        } catch (const std::exception &ex) {
            LogCaught(QStringLiteral("TekKvDatasetVoxels"),
                      QStringLiteral("External table %1: %2").arg(FTable, VoxelsErrorText(ex)));
            Remove();
            return false;
        }
    }
    // The statement that copies the rows into the voxel table.
    QString InsertInto(const QString &ATarget, const QStringList &AColumns) const
    {
        // Both column lists come from the same names in the same order, so the values land in the
        // right columns although the external table is ordered by width and not like the target.
        return QStringLiteral("INSERT INTO ") + ATarget + QStringLiteral(" (") + AColumns.join(QStringLiteral(", "))
               + QStringLiteral(") SELECT ") + AColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + FTable;
    }
    void Remove()
    {
        // The flag is cleared before the drop, so a second call, such as the destructor's after a
        // failed Prepare, does not drop again. Errors are logged and not passed on, because this
        // also runs from the destructor.
        if (FMade) {
            FMade = false;
            try {
                FSource->DropTable(FTable);
            } catch (const std::exception &ex) {
                LogCaught(QStringLiteral("TekKvDatasetVoxels"),
                          QStringLiteral("Dropping %1: %2").arg(FTable, VoxelsErrorText(ex)));
            }
        }
        // Runs even when no table was made, since the file may have been written before a later
        // step of Prepare failed.
        QFile::remove(FFile);
    }

private:
    TekKvSourceFirebird *FSource;
    QString FTable, FFile;
    bool FMade = false;
};
} // namespace

// Returns a reference to one static value, so assigning to the result changes the way of saving
// for all voxel datasets in the process.
TekKvDatasetVoxels::TVoxelsBulkInsert &TekKvDatasetVoxels::BulkInsert()
{
    static TVoxelsBulkInsert mode = TVoxelsBulkInsert::vbiExternalTable;
    return mode;
}

TekKvDatasetVoxels::TekKvDatasetVoxels()
{
    FDatasetType = TekKvDatasetType::dstVoxels;
    FSourceTypeSet = TekKvSourceTypeSet{ST::stFirebird};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstFirebird};
    FDSSetTabular.From = QStringLiteral("Voxels");
}

// The source's subtype alone decides the mode. Reading, saving and metadata work only for
// smvTabular; for smvGrid3D this code supplies just the fixed column names.
TekKvSourceModeVoxels TekKvDatasetVoxels::SourceMode() const
{
    const TekKvSource *s = GetSource();
    if (!s)
        return TekKvSourceModeVoxels::smvNone;
    if (s->SourceSubType() == SST::sstFirebird)
        return TekKvSourceModeVoxels::smvTabular;
    if (s->SourceSubType() == SST::sstFileGRD3)
        return TekKvSourceModeVoxels::smvGrid3D;
    return TekKvSourceModeVoxels::smvNone;
}

// A dataset of another class hands over only the part held by the base class; the table settings
// are then left as they were.
void TekKvDatasetVoxels::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    if (const auto *o = dynamic_cast<const TekKvDatasetVoxels *>(Other); o && o != this)
        FDSSetTabular.Assign(&o->FDSSetTabular);
}

QString TekKvDatasetVoxels::GetInfoString() const
{
    return QStringLiteral("Voxels=") + QString::number(RecordCount()) + QLatin1Char(';') + GetInfoStringExtent()
           + GetInfoStringLimited();
}

void TekKvDatasetVoxels::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    // The element name must be the same here and in LoadXML, or the saved settings are not found
    // again.
    FDSSetTabular.SaveXML(Doc, DatasetNode, QStringLiteral("SetTabular"));
}

void TekKvDatasetVoxels::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    FDSSetTabular.LoadXML(Doc, DatasetNode, QStringLiteral("SetTabular"));
    // Comes last because editability depends on the column names and the condition that were just
    // loaded.
    UpdateEditable();
}

bool TekKvDatasetVoxels::ShowConfigEditor()
{
    return ShowDatasetEditor(this);
}

void TekKvDatasetVoxels::Status(const QString &AText) const
{
    if (OnStatusText)
        OnStatusText(AText);
}

// ---------------------------------------------------------------- statements

TekDSSetTabular TekKvDatasetVoxels::ResolveSet(TekKvSource *ASource, const TekDSSetTabular &ASet) const
{
    // Returns a copy of the settings whose table and column names are confirmed by the open
    // database and quoted, ready to be put into statements. The plain settings remain necessary
    // for finding fields in a data set, so the two must not be mixed up. Throws ESourceError when
    // the source is not open or a name is unknown.
    auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource);
    TSqlConnection *conn = db ? db->MainConnection() : nullptr;
    if (!conn)
        throw ESourceError(QStringLiteral("Source not open: ") + (ASource ? ASource->SourceName() : QString()));
    TekDSSetTabular r;
    r.Assign(&ASet);
    const QString table = db->CheckedTableName(ASet.From);
    if (table.isEmpty())
        throw ESourceError(QStringLiteral("Table not found: ") + ASet.From);
    r.From = VoxelsQuoteIdent(ASource, table);
    // An empty name stays empty and is not an error; GenerateSQL uses that to recognise a table
    // without voxel sizes. Otherwise the name that the catalogue lookup returned is quoted, not
    // the text from the settings.
    auto column = [&](const QString &AName) -> QString {
        const QString n = AName.trimmed();
        if (n.isEmpty())
            return {};
        const QString f = conn->FindFieldName(table, n);
        if (f.isEmpty())
            throw ESourceError(QStringLiteral("Column not found: ") + n);
        return VoxelsQuoteIdent(ASource, f);
    };
    r.FieldNameID = column(ASet.FieldNameID);
    r.FieldNameX = column(ASet.FieldNameX);
    r.FieldNameY = column(ASet.FieldNameY);
    r.FieldNameZ = column(ASet.FieldNameZ);
    r.FieldNameDX = column(ASet.FieldNameDX);
    r.FieldNameDY = column(ASet.FieldNameDY);
    r.FieldNameDZ = column(ASet.FieldNameDZ);
    // Each entry is checked separately and blank ones are dropped: "Lith, ,Prob" splits into three
    // parts, of which two are looked up, quoted and joined again.
    if (!VoxelsFieldsAll(ASet.Fields)) {
        QStringList f;
        for (const QString &p : ASet.Fields.split(QLatin1Char(',')))
            if (!p.trimmed().isEmpty())
                f << column(p);
        r.Fields = f.join(QStringLiteral(", "));
    }
    return r;
}

// Writes the names exactly as they are passed in: GetData hands over resolved ones,
// PreviewSQLLines the settings as they stand. A null source gives an empty statement. The row
// limit is FSrcMaxLimit as the last read left it, or as GetData has just set it.
void TekKvDatasetVoxels::GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &e,
                                     const TekDSSetTabular &S) const
{
    ASQL.clear();
    if (!ASource)
        return;
    // SQL dialects differ in where a row limit belongs, so it is offered to the SELECT line here
    // and once more to the conditions by SQLAddRowNumLimit.
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit);
    if (!VoxelsFieldsAll(S.Fields)) {
        // With an explicit list the position, size and id columns are still selected, ahead of the
        // extra ones, because reading the points and saving look them up by name. Unset names are
        // skipped so that no empty item is left between commas.
        QStringList names;
        for (const QString &n : {S.FieldNameID, S.FieldNameX, S.FieldNameY, S.FieldNameZ, S.FieldNameDX, S.FieldNameDY,
                                 S.FieldNameDZ, S.Fields})
            if (!n.trimmed().isEmpty())
                names << n;
        ASQL << QStringLiteral("  ") + names.join(QStringLiteral(", "));
    } else {
        ASQL << QStringLiteral("  *");
    }
    ASQL << QStringLiteral("FROM") << QStringLiteral("  ") + SQLQuoteFieldList(ASource, S.From);
    QStringList cond;
    // X and Y are taken as the voxel's centre, so a corner lies half a size away on each axis.
    // With X = 100 and DX = 50 the corners lie at 75 and 125; for an extent from 120 to 200 the
    // one at 125 fits, although the centre does not.
    if (!S.FieldNameDX.isEmpty() && !S.FieldNameDY.isEmpty()) {
        // A voxel is read when any of its four horizontal corners lies in the extent.
        auto corner = [&](const QString &AC, const QString &AD, bool APlus, const QString &AOp, const QString &AV) {
            return QStringLiteral("  ((") + AC + (APlus ? QStringLiteral(" + (") : QStringLiteral(" - (")) + AD
                   + QStringLiteral(" / 2))") + AOp + AV + QLatin1Char(')');
        };
        // The two arrays walk round the voxel: (-X, -Y), (+X, -Y), (+X, +Y), (-X, +Y), where true
        // means plus half the size.
        const bool xs[4] = {false, true, true, false};
        const bool ys[4] = {false, false, true, true};
        const char *const seps[3] = {"  OR", "  OR", "    OR"};
        // The outer bracket holds the four OR groups together. Without it, a condition added later
        // with AND would bind to the last corner only, and the other three would select rows
        // regardless of it.
        cond << QStringLiteral("  (");
        for (int k = 0; k < 4; ++k) {
            cond << QStringLiteral("  (")
                 << corner(S.FieldNameX, S.FieldNameDX, xs[k], QStringLiteral(" >= "), VoxelsFloorText(e.MinX()))
                 << QStringLiteral("    AND")
                 << corner(S.FieldNameX, S.FieldNameDX, xs[k], QStringLiteral(" <= "), VoxelsCeilText(e.MaxX()))
                 << QStringLiteral("    AND")
                 << corner(S.FieldNameY, S.FieldNameDY, ys[k], QStringLiteral(" >= "), VoxelsFloorText(e.MinY()))
                 << QStringLiteral("    AND")
                 << corner(S.FieldNameY, S.FieldNameDY, ys[k], QStringLiteral(" <= "), VoxelsCeilText(e.MaxY()))
                 << QStringLiteral("  )");
            if (k < 3)
                cond << QString::fromLatin1(seps[k]);
        }
        cond << QStringLiteral("  )");
    } else {
        // Without both horizontal sizes there are no corners to work out, so the point X, Y itself
        // is tested against the extent.
        SQLAddExtentCondition(ASource, cond, e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), S.FieldNameX, S.FieldNameY,
                              QStringLiteral("  "));
    }
    // The last argument says whether a condition already stands before the new one, so it has to
    // be worked out afresh for each call as the list grows.
    SQLAddWhereText(cond, S.SQLWhere, !cond.isEmpty());
    SQLAddRowNumLimit(ASource, cond, FSrcMaxLimit, !cond.isEmpty());
    if (!cond.isEmpty())
        ASQL << QStringLiteral("WHERE") << cond;
}

// Covers the rows that match the dataset's condition, with neither the extent nor the row limit,
// so the result describes the source and not the part that was read. It uses the X and Y columns
// alone and adds no half sizes.
QString TekKvDatasetVoxels::GenerateSQL_MinMaxXY(const TekKvSource *ASource, const TekDSSetTabular &S) const
{
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(") + S.FieldNameX + QStringLiteral(") AS MINX,")
      << QStringLiteral("  MAX(") + S.FieldNameX + QStringLiteral(") AS MAXX,")
      << QStringLiteral("  MIN(") + S.FieldNameY + QStringLiteral(") AS MINY,")
      << QStringLiteral("  MAX(") + S.FieldNameY + QStringLiteral(") AS MAXY") << QStringLiteral("FROM")
      << QStringLiteral("  ") + SQLQuoteFieldList(ASource, S.From);
    QStringList cond;
    SQLAddWhereText(cond, S.SQLWhere, false);
    if (!cond.isEmpty())
        l << QStringLiteral("WHERE") << cond;
    return l.join(QLatin1Char('\n'));
}

// Databases cap the number of values in an IN list, so the ids are cut into statements of at most
// 1000: 2500 ids give three, with 1000, 1000 and 500. An empty list gives no statement. The ids
// are 64-bit integers, so only digits and a sign reach the text.
QList<QStringList> TekKvDatasetVoxels::GenerateSQL_Delete(const QString &AQuotedFrom, const QString &AQuotedID,
                                                          const QList<qint64> &AIDs)
{
    QList<QStringList> out;
    for (int start = 0; start < AIDs.size(); start += 1000) {
        QStringList ids;
        for (int i = start; i < std::min<int>(start + 1000, AIDs.size()); ++i)
            ids << QString::number(AIDs[i]);
        out << QStringList{QStringLiteral("DELETE FROM"), QStringLiteral("  ") + AQuotedFrom + QLatin1Char(' '),
                           QStringLiteral("WHERE"),
                           QStringLiteral("  ") + AQuotedID + QStringLiteral(" in (") + ids.join(QStringLiteral(", "))
                               + QLatin1Char(')')};
    }
    return out;
}

// Gives the column type that can hold a field, and throws for types with no counterpart. SetData
// relies on the exception alone to turn such fields away.
QString TekKvDatasetVoxels::ColumnType(const TFieldDef &ADef)
{
    using F = TFieldType;
    switch (ADef.DataType) {
    case F::ftString:
    case F::ftWideString:
        // varchar needs a length, so a field that states none takes the fixed one.
        return ADef.Size > 0 ? QStringLiteral("varchar(%1)").arg(ADef.Size) : QStringLiteral("varchar(32765)");
    case F::ftShortint:
    case F::ftByte:
    case F::ftSmallint: return QStringLiteral("smallint");
    // Unsigned types move up one size: a 16-bit word reaches 65535, while smallint ends at 32767.
    // For the same reason ftLongWord becomes bigint.
    case F::ftWord:
    case F::ftInteger:
    case F::ftAutoInc: return QStringLiteral("integer");
    case F::ftLongWord:
    case F::ftLargeint: return QStringLiteral("bigint");
    case F::ftSingle: return QStringLiteral("float");
    case F::ftFloat:
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftFMTBcd: return QStringLiteral("double precision");
    case F::ftDate: return QStringLiteral("date");
    case F::ftTime: return QStringLiteral("time");
    case F::ftDateTime:
    case F::ftTimeStamp: return QStringLiteral("timestamp");
    case F::ftBoolean: return QStringLiteral("boolean");
    default:
        throw ESourceError(
            QStringLiteral("The field %1 has a type that cannot be saved in the voxel table").arg(ADef.Name));
    }
}

// ---------------------------------------------------------------- reading

std::unique_ptr<TSqlQuery> TekKvDatasetVoxels::GetData()
{
    if (SourceMode() != TekKvSourceModeVoxels::smvTabular)
        return nullptr;
    return GetData(GetExtent(), FDSSetTabular);
}

std::unique_ptr<TSqlQuery> TekKvDatasetVoxels::GetData(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular)
{
    // Reads with the given settings and extent. Errors are shown to the user here and become
    // nullptr, so callers need only test the pointer. While the metadata is flagged as out of
    // date, the read refreshes it too.
    kv::TWaitCursor wait;
    TekKvSource *src = GetSource();
    if (!src)
        return nullptr;
    src->SetOpen(true);
    if (!src->GetOpen())
        return nullptr;
    // The limit must be known before GenerateSQL runs. FSrcMaxLimited starts as false and is
    // decided only when UpdateMetaDataFromData has counted the rows.
    FSrcMaxLimit = src->SrcMaxLimit();
    FSrcMaxLimited = false;
    if (src->GetSourceType() != ST::stFirebird && src->GetSourceType() != ST::stAccess)
        return nullptr;
    std::unique_ptr<TSqlQuery> q;
    try {
        const TekDSSetTabular set = ResolveSet(src, ASetTabular);
        QStringList sql;
        GenerateSQL(src, sql, AExtent, set);
        LogSQL(sql, QStringLiteral("Voxels"));
        // GetSourceQuery makes the query and points this at the text it will run, so the statement
        // has to be stored there before Open.
        QStringList *lines = nullptr;
        if (!GetSourceQuery(src, q, lines, true) || !q)
            return nullptr;
        *lines = sql;
        q->Open();
        // UpdateMetaDataFromData walks through the rows and goes back to the first one if it read
        // any points, so the caller can still use the same query. The extent comes from a second
        // statement, because the rows read are cut to the extent and the limit.
        if (MetaDataMustUpdate()) {
            UpdateMetaDataFromData(q.get());
            const QString ext = GenerateSQL_MinMaxXY(src, set);
            LogSQL(ext.split(QLatin1Char('\n')), QStringLiteral("Voxels_MinMaxXY"));
            UpdateExtentSource(src, ext);
        }
    } catch (const std::exception &ex) {
        q.reset();
        ShowGetDataError(src, VoxelsErrorText(ex));
        return nullptr;
    }
    return q;
}

bool TekKvDatasetVoxels::GetData(TClientDataSet &AClientDataset)
{
    // The query is opened before the client data set is touched, so a failed read leaves its
    // present content in place.
    std::unique_ptr<TSqlQuery> q = GetData();
    if (!q)
        return false;
    AClientDataset.DisableControls();
    try {
        AClientDataset.Close();
        AClientDataset.ClearFieldDefs();
        AClientDataset.CopyFieldDefs(*q);
        AClientDataset.CreateDataSet();
        // Logging is off while the rows are loaded; otherwise each one would count as an inserted
        // voxel and be written again by the next SetData.
        AClientDataset.SetLogChanges(false);
        for (q->First(); !q->Eof(); q->Next()) {
            AClientDataset.Append();
            // Null values are not assigned, so the field stays null in the appended row and does
            // not turn into zero or empty text.
            for (int i = 0; i < q->FieldCount(); ++i)
                if (!q->IsNull(i))
                    AClientDataset.FieldByName(q->FieldName(i)).SetValue(q->Value(i));
            AClientDataset.Post();
        }
        AClientDataset.SetLogChanges(true);
        // The rows read are the saved state: the change log starts empty.
        AClientDataset.MergeChangeLog();
        AClientDataset.First();
    } catch (...) {
        // Logging and the controls are switched back on before the exception goes on, or later
        // edits would go unrecorded and bound views would stay frozen.
        AClientDataset.SetLogChanges(true);
        AClientDataset.EnableControls();
        throw;
    }
    AClientDataset.EnableControls();
    return true;
}

// ---------------------------------------------------------------- writing

bool TekKvDatasetVoxels::SetData(TClientDataSet &AClientDataset)
{
    // Saves the change log of the client data set and returns false when the source is unsuitable
    // or the save fails. A modified voxel is not updated but deleted under its old id and inserted
    // again in full, so a changed id needs no special case: for 7 changed to 70, row 7 is deleted
    // and row 70 inserted.
    auto *src = dynamic_cast<TekKvSourceFirebird *>(GetSource());
    if (!src)
        return false;
    src->SetOpen(true);
    if (!src->GetOpen() || SourceMode() != TekKvSourceModeVoxels::smvTabular)
        return false;
    TSqlConnection *conn = src->SQLConnection();
    if (!conn)
        return false;
    Status(QStringLiteral("Preparing save..."));
    kv::TWaitCursor wait;
    // The external tables and their files go after the transaction ends.
    const QString temp = [] {
        // The database opens the batch files itself by path. Where it cannot reach this folder,
        // Prepare fails and the rows are inserted one by one.
        const TekKalvoraGlobal *g = KalvoraGlobal();
        return g && !g->TempDirTemp().isEmpty() ? g->TempDirTemp() : QDir::tempPath();
    }();
    TVoxelsExternalBatch modifiedBatch(src, QStringLiteral("VoxelsToModify"),
                                       QDir(temp).filePath(QStringLiteral("TmpVoxelsModify.tmp")));
    TVoxelsExternalBatch addedBatch(src, QStringLiteral("VoxelsToInsert"),
                                    QDir(temp).filePath(QStringLiteral("TmpVoxelsInsert.tmp")));
    bool inTransaction = false;
    try {
        const TekDSSetTabular set = ResolveSet(src, FDSSetTabular);
        const QString table = VoxelsBareName(set.From);
        // The client data set knows its fields by their plain names, so the unresolved setting is
        // used here and not the quoted one in set.
        const int idField = AClientDataset.FindFieldIndex(FDSSetTabular.FieldNameID.trimmed());
        if (idField < 0)
            throw ESourceError(QStringLiteral("Column not found: ") + FDSSetTabular.FieldNameID);
        // Every field of the client data set goes into a column of the table
        // that can take its type.
        QStringList columns;
        QStringList marks;
        for (int i = 0; i < AClientDataset.FieldCount(); ++i) {
            // Called only for its exception: a type that cannot be stored stops the save before
            // anything has been written.
            ColumnType(AClientDataset.FieldDefs()[size_t(i)]);
            const QString col = conn->FindFieldName(table, AClientDataset.FieldName(i));
            if (col.isEmpty())
                throw ESourceError(QStringLiteral("Column not found: ") + AClientDataset.FieldName(i));
            // columns, marks and the fields share one index: field 3 goes into columns[3] through
            // the marker :p3, and insertRows binds it under the same number.
            columns << VoxelsQuoteIdent(src, col);
            marks << QStringLiteral(":p%1").arg(i);
        }
        auto idOf = [](const QVariant &AValue) {
            bool ok = false;
            const qint64 id = AValue.toLongLong(&ok);
            // A null value can convert to 0 without an error, so it is tested separately;
            // otherwise a voxel without an id would delete the row with id 0.
            if (!ok || AValue.isNull())
                throw ESourceError(QStringLiteral("A voxel without a valid ID cannot be saved"));
            return id;
        };
        Status(QStringLiteral("Saving changes..."));
        QList<qint64> deleted;
        QList<qint64> modified;
        std::vector<std::uint32_t> modifiedRows;
        std::vector<std::uint32_t> addedRows;
        for (const TClientDataSet::TChange &c : AClientDataset.Changes()) {
            switch (c.Kind) {
            // The old value is needed because the table still holds the row under the id it was
            // read with.
            case TUpdateStatus::usDeleted: deleted << idOf(AClientDataset.OldRowValue(c.Row, idField)); break;
            case TUpdateStatus::usModified:
                modified << idOf(AClientDataset.OldRowValue(c.Row, idField));
                modifiedRows.push_back(c.Row);
                break;
            case TUpdateStatus::usInserted: addedRows.push_back(c.Row); break;
            default: break;
            }
        }
        const QString insert = QStringLiteral("INSERT INTO ") + set.From + QStringLiteral(" (")
                               + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                               + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        auto insertRows = [&](const std::vector<std::uint32_t> &ARows) {
            for (std::uint32_t row : ARows) {
                TSqlParams params;
                for (int i = 0; i < AClientDataset.FieldCount(); ++i)
                    params.emplace_back(QStringLiteral("p%1").arg(i), AClientDataset.RowValue(row, i));
                conn->ExecSQL(insert, params);
            }
        };
        // Bulk rows go through an external table when every field is a
        // fixed-width number; a row holding a null (which such a file cannot
        // carry) is inserted with bound values. The file's columns run from
        // the widest to the narrowest, so that the database's own alignment
        // of its record fields leaves no gap between them.
        std::vector<int> externalFields;
        QStringList externalColumns;
        bool external = BulkInsert() == TVoxelsBulkInsert::vbiExternalTable;
        for (int w : {8, 4, 2})
            for (int i = 0; i < AClientDataset.FieldCount(); ++i)
                if (TekFirebirdTableWriter::FieldWidth(AClientDataset.FieldType(i)) == w
                    && !VoxelsExternalColumnType(AClientDataset.FieldType(i)).isEmpty()) {
                    // Both lists grow together, so index i means the same field in each. Fields of
                    // 4, 8 and 2 bytes in that order end up as 8, 4, 2.
                    externalFields.push_back(i);
                    externalColumns << columns[i];
                }
        // One field that the file cannot carry makes the count fall short, for example 9 of 10,
        // and rules out the external way for all rows, since its value would be missing from the
        // copied rows.
        external = external && int(externalFields.size()) == AClientDataset.FieldCount();
        // Keeps the rows without nulls in ARows and returns the others, so each row ends up in
        // exactly one of the two lists.
        auto splitNulls = [&](std::vector<std::uint32_t> &ARows) {
            std::vector<std::uint32_t> withNull;
            auto hasNull = [&](std::uint32_t row) {
                for (int i = 0; i < AClientDataset.FieldCount(); ++i)
                    if (AClientDataset.RowValue(row, i).isNull())
                        return true;
                return false;
            };
            std::vector<std::uint32_t> whole;
            for (std::uint32_t row : ARows)
                (hasNull(row) ? withNull : whole).push_back(row);
            ARows.swap(whole);
            return withNull;
        };
        // Every row starts out as a bound insert, so when the external way is off the external
        // lists stay empty and nothing else has to change.
        std::vector<std::uint32_t> modifiedBound = modifiedRows, addedBound = addedRows;
        std::vector<std::uint32_t> modifiedExternal, addedExternal;
        if (external) {
            // The swap moves all rows to the external list, and splitNulls hands back those with a
            // null. Of 100 modified rows with 3 holding nulls, 97 go through the file and 3 are
            // bound.
            modifiedExternal.swap(modifiedBound);
            modifiedBound = splitNulls(modifiedExternal);
            addedExternal.swap(addedBound);
            addedBound = splitNulls(addedExternal);
            auto prepare = [&](TVoxelsExternalBatch &ABatch, std::vector<std::uint32_t> &AExternal,
                               std::vector<std::uint32_t> &ABound) {
                // When the database cannot read the file, its rows join the bound ones and the
                // external list is emptied, so no row is lost or inserted twice. This happens
                // before StartTransaction because Prepare commits its own transaction.
                if (AExternal.empty() || ABatch.Prepare(AClientDataset, AExternal, externalFields, externalColumns))
                    return;
                ABound.insert(ABound.end(), AExternal.begin(), AExternal.end());
                AExternal.clear();
            };
            prepare(modifiedBatch, modifiedExternal, modifiedBound);
            prepare(addedBatch, addedExternal, addedBound);
        }
        auto insertExternal = [&](const TVoxelsExternalBatch &ABatch, const std::vector<std::uint32_t> &ARows) {
            if (ARows.empty())
                return;
            const QString sql = ABatch.InsertInto(set.From, externalColumns);
            LogSQL({sql}, QStringLiteral("Voxels_InsertInto"));
            const int inserted = conn->ExecSQL(sql);
            // A negative count carries no number to compare and is let through. Any other
            // difference throws, which rolls the whole save back.
            if (inserted >= 0 && inserted != int(ARows.size()))
                throw ESourceError(QStringLiteral("Not every voxel of the external table was inserted"));
        };
        auto deleteIds = [&](const QList<qint64> &AIDs) {
            for (const QStringList &stmt : GenerateSQL_Delete(set.From, set.FieldNameID, AIDs)) {
                LogSQL(stmt, QStringLiteral("Voxels_Delete"));
                conn->ExecSQL(stmt.join(QLatin1Char('\n')));
            }
        };
        // All deletes run before the inserts. A modified voxel usually returns with the same id,
        // and an added one may reuse a deleted id, so the reverse order could break a unique key
        // or delete the new rows.
        conn->StartTransaction();
        // Set once the transaction has started and cleared right after the commit, so the handler
        // below rolls back only while there is something open.
        inTransaction = true;
        if (!deleted.isEmpty()) {
            Status(QStringLiteral("Removing deleted voxels: ") + QString::number(deleted.size()));
            deleteIds(deleted);
        }
        if (!modified.isEmpty()) {
            Status(QStringLiteral("Deleting modified voxels: ") + QString::number(modified.size()));
            deleteIds(modified);
        }
        if (!modifiedRows.empty()) {
            Status(QStringLiteral("Inserting modified voxels: ") + QString::number(modifiedRows.size()));
            insertExternal(modifiedBatch, modifiedExternal);
            insertRows(modifiedBound);
        }
        if (!addedRows.empty()) {
            Status(QStringLiteral("Inserting added voxels: ") + QString::number(addedRows.size()));
            insertExternal(addedBatch, addedExternal);
            insertRows(addedBound);
        }
        conn->Commit();
        inTransaction = false;
        // The log is emptied only after the commit. After a failed save it still holds the
        // changes, and the user can save again.
        AClientDataset.MergeChangeLog();
    } catch (const std::exception &ex) {
        if (inTransaction) {
            // A failing rollback is only logged, so that the message shown below names the error
            // that stopped the save.
            try {
                conn->Rollback();
            } catch (const std::exception &) {
                LogCaught(QStringLiteral("TekKvDatasetVoxels"), QStringLiteral("SetData rollback"));
            }
        }
        Status(QString());
        AskUser(QStringLiteral("The voxels were not saved: ") + VoxelsErrorText(ex), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    Status(QString());
    // The rows in the table have changed, so the next GetData counts them and works out the extent
    // again.
    SetMetaDataMustUpdate(true);
    return true;
}

// ---------------------------------------------------------------- metadata

std::unique_ptr<TqmCoords> TekKvDatasetVoxels::DataSetToCoords(TDataSet *AData) const
{
    // Never returns null: without data, a tabular source or the X and Y columns, the list is
    // empty. Rows lacking X or Y are skipped, a missing Z becomes 0 and a missing id an empty
    // text. Fields are looked up by the plain names of the stored settings.
    auto coords = std::make_unique<TqmCoords>();
    if (!AData || SourceMode() != TekKvSourceModeVoxels::smvTabular)
        return coords;
    const int ix = AData->FindFieldIndex(FDSSetTabular.FieldNameX.trimmed());
    const int iy = AData->FindFieldIndex(FDSSetTabular.FieldNameY.trimmed());
    if (ix < 0 || iy < 0)
        return coords;
    const int iz = AData->FindFieldIndex(FDSSetTabular.FieldNameZ.trimmed());
    const int iid = AData->FindFieldIndex(FDSSetTabular.FieldNameID.trimmed());
    AData->DisableControls();
    for (AData->First(); !AData->Eof(); AData->Next()) {
        if (AData->IsNull(ix) || AData->IsNull(iy))
            continue;
        coords->AddNew(AData->AsFloat(ix), AData->AsFloat(iy), iz >= 0 && !AData->IsNull(iz) ? AData->AsFloat(iz) : 0,
                       iid >= 0 && !AData->IsNull(iid) ? AData->AsString(iid) : QString());
    }
    AData->EnableControls();
    // Puts the data set back on its first row for whoever reads it next.
    AData->First();
    return coords;
}

void TekKvDatasetVoxels::UpdateMetaDataFromData(TDataSet *AData)
{
    MetaDataUpdated();
    // When no table has been chosen, the count and the preview stay as they are.
    const QString from = FDSSetTabular.From.trimmed();
    if (from.isEmpty() || from == QLatin1String("TableName"))
        return;
    kv::TWaitCursor wait;
    SetRecordCount(0);
    if (AData) {
        SetRecordCount(int(AData->RecordCount()));
        UpdateEditable();
    }
    const std::unique_ptr<TqmCoords> coords = DataSetToCoords(AData);
    DrawPreviewPoints(coords.get(), GetExtent());
    // A read that fills the limit exactly counts as cut off. With a limit of 5000, 5000 rows give
    // true even if the table holds no more, and 4999 give false. A limit of 0 never does.
    FSrcMaxLimited = FSrcMaxLimit > 0 && RecordCount() == FSrcMaxLimit;
}

void TekKvDatasetVoxels::UpdateMetaData()
{
    if (SourceMode() != TekKvSourceModeVoxels::smvTabular)
        return;
    // Raising the flag makes GetData do the whole update as part of its read. The rows themselves
    // are dropped, and the cache is saved only when the read worked.
    SetMetaDataMustUpdate(true);
    if (std::unique_ptr<TSqlQuery> q = GetData())
        SaveCache();
}

std::unique_ptr<TqmCoords> TekKvDatasetVoxels::GetData_Points()
{
    if (SourceMode() != TekKvSourceModeVoxels::smvTabular)
        return nullptr;
    // Null means that the read failed, while an empty list means that it gave no usable points.
    std::unique_ptr<TSqlQuery> q = GetData();
    if (!q)
        return nullptr;
    return DataSetToCoords(q.get());
}

void TekKvDatasetVoxels::GetFieldNames(QStringList &AStrings)
{
    // An empty type set asks for the fields of every type.
    GetFieldNames(AStrings, TFieldTypeSet{});
}

void TekKvDatasetVoxels::GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes)
{
    if (SourceMode() != TekKvSourceModeVoxels::smvTabular)
        return;
    auto *db = dynamic_cast<TekKvSourceDatabase *>(GetSource());
    if (!db)
        return;
    // The names are collected apart, so an error leaves the caller's list as it was. On success
    // new names are appended to it, and those already present are not repeated.
    QStringList found;
    try {
        if (AFieldTypes.isEmpty())
            db->GetFieldNames(found, FDSSetTabular.From);
        else
            db->GetFieldNames(found, AFieldTypes, FDSSetTabular.From);
    } catch (const std::exception &ex) {
        ShowGetDataError(db, VoxelsErrorText(ex));
        return;
    }
    for (const QString &n : found)
        if (!AStrings.contains(n))
            AStrings << n;
}

// A 3D grid has no column settings, so its names are fixed. For smvNone the arguments keep the
// values they came with.
void TekKvDatasetVoxels::GetFieldNames(QString &AID, QString &AX, QString &AY, QString &AZ, QString &ADX, QString &ADY,
                                       QString &ADZ) const
{
    switch (SourceMode()) {
    case TekKvSourceModeVoxels::smvTabular:
        AID = FDSSetTabular.FieldNameID;
        AX = FDSSetTabular.FieldNameX;
        AY = FDSSetTabular.FieldNameY;
        AZ = FDSSetTabular.FieldNameZ;
        ADX = FDSSetTabular.FieldNameDX;
        ADY = FDSSetTabular.FieldNameDY;
        ADZ = FDSSetTabular.FieldNameDZ;
        break;
    case TekKvSourceModeVoxels::smvGrid3D:
        AID = QStringLiteral("ID");
        AX = QStringLiteral("X");
        AY = QStringLiteral("Y");
        AZ = QStringLiteral("Z");
        ADX = QStringLiteral("DX");
        ADY = QStringLiteral("DY");
        ADZ = QStringLiteral("DZ");
        break;
    case TekKvSourceModeVoxels::smvNone: break;
    }
}

void TekKvDatasetVoxels::UpdateEditable()
{
    // Starts from false, so every early return below means not editable. Editing needs a Firebird
    // source that is online and on this machine, no extra condition, and all seven column names
    // set and present in the table.
    FEditable = false;
    if (!DoUpdateEditable)
        return;
    try {
        auto *src = dynamic_cast<TekKvSourceFirebird *>(GetSource());
        if (!src || !GetOnLine() || SourceMode() != TekKvSourceModeVoxels::smvTabular || !src->OnLocalMachine())
            return;
        if (!FDSSetTabular.SQLWhere.trimmed().isEmpty())
            return;
        QStringList names;
        GetFieldNames(names);
        const TekDSSetTabular &s = FDSSetTabular;
        for (const QString &n :
             {s.FieldNameID, s.FieldNameX, s.FieldNameY, s.FieldNameZ, s.FieldNameDX, s.FieldNameDY, s.FieldNameDZ})
            if (n.trimmed().isEmpty() || !names.contains(n.trimmed(), Qt::CaseInsensitive))
                return;
        FEditable = true;
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKvDatasetVoxels"), QStringLiteral("UpdateEditable"));
        FEditable = false;
    }
}

int TekKvDatasetVoxels::GetMaxIDInt()
{
    // Gives 0 when the dataset is not editable or its source does not open, so UpdateEditable must
    // have run first.
    if (!FEditable || SourceMode() != TekKvSourceModeVoxels::smvTabular)
        return 0;
    TekKvSource *src = GetSource();
    if (!src)
        return 0;
    src->SetOpen(true);
    if (!src->GetOpen())
        return 0;
    return DS_GetMaxFieldInt(src, FDSSetTabular.From, FDSSetTabular.FieldNameID);
}

void TekKvDatasetVoxels::BackupSource()
{
    // Does nothing for sources other than Firebird.
    if (auto *fb = dynamic_cast<TekKvSourceFirebird *>(GetSource()))
        fb->BackupSource();
}

QStringList TekKvDatasetVoxels::PreviewSQLLines(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular)
{
    QStringList sql;
    GenerateSQL(GetSource(), sql, AExtent, ASetTabular);
    return sql;
}

void TekKvDatasetVoxels::PreviewData(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular)
{
    // GetData has already reported an error when it returns nothing, so no viewer opens and no
    // second message appears.
    if (std::unique_ptr<TSqlQuery> rows = GetData(AExtent, ASetTabular))
        ShowDatasetViewer(*rows);
}

void TekKvDatasetVoxels::PreviewSQL(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular)
{
    try {
        AskUser(PreviewSQLLines(AExtent, ASetTabular).join(QLatin1Char('\n')), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
    } catch (const std::exception &ex) {
        AskUser(VoxelsErrorText(ex), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}
