/*
 * Reads rows with X and Y from databases, text files, SpatiaLite and cloud services and turns them
 * into points, metadata and a preview. A read opens the source, takes its row limit, checks table
 * and column names against the catalogue, builds the statement for that kind of source and runs
 * it. If the metadata is due, the same rows then give the record count, the preview and the
 * editable flag, and a second statement gives the extent of the whole source. The row limit and
 * the table name are kept in members that the statement builders and later calls share, so the
 * order of these steps matters. Failures in a read are shown to the user and come back as null.
 */
#include "kvDatasetTabular.h"
#include "kvDatasetDialogs.h"

#include "kvDatasetEditors.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvNbClient.h"
#include "kvNbUtils.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceDBX.h"
#include "kvSourceRemote.h"
#include "kvSourceSpatiaLite.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmLogFile.h"
#include "qmXMLUtils.h"

#include <QRegularExpression>
#include <QTime>
#include <QHash>
#include <QUuid>

#include <algorithm>
#include <cmath>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
// A whole number as SQL text, held within +-2^53 (no number: 0).
QString IntText(double v)
{
    // Beyond 2^53 a double no longer holds every whole number. The NaN test comes first because
    // converting NaN to an integer is undefined. The conversion cuts the fraction: 12.9 gives "12"
    // and -12.9 gives "-12".
    constexpr double limit = 9007199254740992.0;
    return QString::number(qint64(std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit)));
}
// The text for a lower bound; the flag handed on is false here and true in CeilText, which serves
// the upper bounds.
QString FloorText(double v)
{
    return SQLExtentBoundText(v, false);
}
QString CeilText(double v)
{
    return SQLExtentBoundText(v, true);
}
// A null extent, a line or a single point has no area. Callers then leave the area condition out
// and read all points, instead of asking for a box that can hold next to nothing.
bool HasArea(const TqmExtent *e)
{
    return e && e->MaxX() - e->MinX() > 0 && e->MaxY() - e->MinY() > 0;
}
// Blank and "*" both mean that no particular columns are asked for, so the statement can select
// everything.
bool FieldsAll(const QString &AFields)
{
    return AFields.trimmed().isEmpty() || AFields.trimmed() == QLatin1String("*");
}
// This and the next two tests split the source types into the groups that GetData treats alike. A
// type in none of them, other than stSpatiaLite, is not read there and gives null.
bool IsAdoType(ST t)
{
    return t == ST::stAccess || t == ST::stCSV || t == ST::stODBC || t == ST::stGeoSoft || t == ST::stLasFile
           || t == ST::stASCIIFile;
}
bool IsDbxType(ST t)
{
    return t == ST::stFirebird || t == ST::stOracle || t == ST::stMSSQL;
}
bool IsCloudType(ST t)
{
    return t == ST::stNb || t == ST::stNbAccess || t == ST::stNbFirebird || t == ST::stNbMSSQL || t == ST::stNbOracle
           || t == ST::stNbPostGreSQL;
}
// An identifier quoted for the source's engine.
QString QuoteIdent(const TekKvSource *ASource, const QString &AName)
{
    // If the dialect's rule has changed the name, that result stands. A name it leaves as it was
    // is put in double quotes here with inner ones doubled: a"b becomes "a""b". The result is thus
    // quoted either way, which ResolveNames relies on when it compares quoted names.
    const QString bracketed = SQLQuoteName(ASource, AName);
    if (bracketed != AName)
        return bracketed;
    QString n = AName;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
// A quote inside the text is doubled so that it doesn't end the literal: it's becomes 'it''s'.
QString SqlLiteral(const QString &AText)
{
    QString t = AText;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}
// Errors of the program carry a QString message; others have plain bytes from what(), which are
// read in the local encoding.
QString TabularErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
// The FROM list of a statement: a list whose entries are all quoted table
// names (each with its alias, as the names are resolved against the
// catalogue) stays as it is; any other is quoted by the dialect's rule.
QString FromListText(const TekKvSource *ASource, const QString &AFrom)
{
    // Matches one list entry: [name] or "name", with the closing mark doubled inside, then an
    // optional plain alias. [Points] p and "Points" match, Points p does not. Being static, the
    // pattern is compiled once.
    static const QRegularExpression quoted(
        QStringLiteral("^(?:\\[(?:[^\\]]|\\]\\])*\\]|\"(?:[^\"]|\"\")*\")(?:\\s+[A-Za-z_][A-Za-z0-9_]*)?$"));
    const QStringList parts = AFrom.split(QLatin1Char(','));
    // One entry that is not quoted sends the whole list through the dialect's rule; quoting a list
    // that ResolveNames has already quoted would spoil it.
    for (const QString &p : parts)
        if (!quoted.match(p.trimmed()).hasMatch())
            return SQLQuoteFieldList(ASource, AFrom);
    return AFrom;
}
// Null for a source of any other class and, as a database's main connection may be missing,
// possibly for a database too; callers test the result.
TSqlConnection *CatalogueOf(TekKvSource *ASource)
{
    if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource))
        return db->MainConnection();
    if (auto *sl = dynamic_cast<TekKvSourceSpatiaLite *>(ASource))
        return sl->Connection();
    return nullptr;
}
// The column name a data set shows for a (possibly qualified) field name.
QString BareName(const QString &AName)
{
    // "p.X" and "X" both give "X", since a result set shows the column without the table it was
    // qualified by.
    const int dot = AName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? AName.mid(dot + 1).trimmed() : AName.trimmed();
}
// Refers to ODVPOS, ODVDOI, MODEL and ODVMODSE, so the FROM list of a dataset on such a source
// must name all four tables. Without these conditions the tables would be combined row by row with
// one another.
const char *const GerdaJoin = "ODVPOS.POSITION = ODVDOI.POSITION AND ODVPOS.MODEL = ODVDOI.MODEL AND ODVDOI.MODEL = "
                              "MODEL.MODEL AND ODVMODSE.MODEL = ODVDOI.MODEL";
// Selected by fixed name from an interpretation table, next to the id, the point and Z. A table
// lacking one of them makes the read fail.
const char *const SpatiaLiteColumns[] = {"zstd",     "pointvalue", "pointvaluestd",     "pointtype", "quality",
                                         "value",    "selected",   "snaptype",          "snapid",    "origintype",
                                         "accepted", "remark",     "importdescription", "author",    "editdate"};
} // namespace

TekKvDatasetTabular::TekKvDatasetTabular()
{
    FDatasetType = TekKvDatasetType::dstTabular;
    // What a tabular dataset may be connected to. The read code below also handles types not
    // listed here, such as stASCIIFile and stLasFile, so the two sets and the type groups are
    // changed separately.
    FSourceTypeSet = TekKvSourceTypeSet{ST::stAccess,   ST::stCSV,        ST::stFirebird,     ST::stODBC,
                                        ST::stNbAccess, ST::stNbFirebird, ST::stNbMSSQL,      ST::stOracle,
                                        ST::stNbOracle, ST::stMSSQL,      ST::stNbPostGreSQL, ST::stSpatiaLite};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstAccessJupiter,
                                              SST::sstAccessModel,
                                              SST::sstAccess,
                                              SST::sstCSVCSV,
                                              SST::sstCSVTXT,
                                              SST::sstFirebird,
                                              SST::sstFirebirdGerda,
                                              SST::sstAccessGerda,
                                              SST::sstODBC,
                                              SST::sstFirebirdJupiter,
                                              SST::sstFirebirdModel,
                                              SST::sstNbAccess,
                                              SST::sstNbAccessJupiter,
                                              SST::sstNbAccessGerda,
                                              SST::sstNbAccessModel,
                                              SST::sstNbFirebird,
                                              SST::sstNbFirebirdJupiter,
                                              SST::sstNbFirebirdGerda,
                                              SST::sstNbFirebirdModel,
                                              SST::sstNbMSSQL,
                                              SST::sstNbMSSQLJupiter,
                                              SST::sstNbMSSQLGerda,
                                              SST::sstNbMSSQLModel,
                                              SST::sstOracle,
                                              SST::sstOracleJupiter,
                                              SST::sstOracleGerda,
                                              SST::sstNbOracle,
                                              SST::sstNbOracleJupiter,
                                              SST::sstNbOracleGerda,
                                              SST::sstMSSQL,
                                              SST::sstMSSQLJupiter,
                                              SST::sstMSSQLGerda,
                                              SST::sstMSSQLModel,
                                              SST::sstNbAccessInterpretation,
                                              SST::sstNbPostGreSQL,
                                              SST::sstSpatiaLiteInterpretation};
}

void TekKvDatasetTabular::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    // A dataset of another class hands over the base part alone. Assigning an object to itself
    // stops here as well.
    const auto *o = dynamic_cast<const TekKvDatasetTabular *>(Other);
    if (!o || o == this)
        return;
    FieldNameX = o->FieldNameX;
    FieldNameY = o->FieldNameY;
    FieldNameZ = o->FieldNameZ;
    FieldNameID = o->FieldNameID;
    FieldNameUID = o->FieldNameUID;
    Fields = o->Fields;
    From = o->From;
    SQLWhere = o->SQLWhere;
    EPSG = o->EPSG;
    ZIsDepth = o->ZIsDepth;
    // Copied as it stands and not worked out again, so assigning doesn't open the source.
    FEditable = o->FEditable;
    ModDBModelID = o->ModDBModelID;
    ModDBDigiModelID = o->ModDBDigiModelID;
}

QString TekKvDatasetTabular::GetInfoString() const
{
    // The record count is the one of the last metadata update; nothing is read here. With 12
    // records the text starts "Records=12;".
    return QStringLiteral("Records=") + QString::number(RecordCount()) + QLatin1Char(';') + GetInfoStringExtent()
           + GetInfoStringLimited();
}

void TekKvDatasetTabular::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteString(DatasetNode, QStringLiteral("FieldNameX"), FieldNameX);
    XMLWriteString(DatasetNode, QStringLiteral("FieldNameY"), FieldNameY);
    XMLWriteString(DatasetNode, QStringLiteral("FieldNameZ"), FieldNameZ);
    XMLWriteString(DatasetNode, QStringLiteral("FieldNameID"), FieldNameID);
    XMLWriteString(DatasetNode, QStringLiteral("FieldNameUID"), FieldNameUID);
    XMLWriteString(DatasetNode, QStringLiteral("Fields"), Fields);
    XMLWriteString(DatasetNode, QStringLiteral("From"), From);
    XMLWriteInteger(DatasetNode, QStringLiteral("EPSG"), EPSG);
    // The condition is stored under the name "SQL", not under the member's name; LoadXML must read
    // the same one. FEditable is not stored, as it depends on the source at the time of loading.
    XMLWriteString(DatasetNode, QStringLiteral("SQL"), SQLWhere);
    XMLWriteInteger(DatasetNode, QStringLiteral("ModDBModelID"), ModDBModelID);
    XMLWriteInteger(DatasetNode, QStringLiteral("ModDBDigiModelID"), ModDBDigiModelID);
    XMLWriteBool(DatasetNode, QStringLiteral("ZIsDepth"), ZIsDepth);
}

void TekKvDatasetTabular::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    // The base part comes first, because the steps below need the link to the source that belongs
    // to it. Each value is read with the present one as default, so a node missing from an older
    // project leaves the member unchanged.
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    FieldNameX = XMLReadString(DatasetNode, QStringLiteral("FieldNameX"), FieldNameX);
    FieldNameY = XMLReadString(DatasetNode, QStringLiteral("FieldNameY"), FieldNameY);
    FieldNameZ = XMLReadString(DatasetNode, QStringLiteral("FieldNameZ"), FieldNameZ);
    FieldNameID = XMLReadString(DatasetNode, QStringLiteral("FieldNameID"), FieldNameID);
    FieldNameUID = XMLReadString(DatasetNode, QStringLiteral("FieldNameUID"), FieldNameUID);
    Fields = XMLReadString(DatasetNode, QStringLiteral("Fields"), Fields);
    From = XMLReadString(DatasetNode, QStringLiteral("From"), From);
    EPSG = XMLReadInteger(DatasetNode, QStringLiteral("EPSG"), EPSG);
    SQLWhere = XMLReadString(DatasetNode, QStringLiteral("SQL"), SQLWhere);
    ModDBModelID = XMLReadInteger(DatasetNode, QStringLiteral("ModDBModelID"), ModDBModelID);
    ModDBDigiModelID = XMLReadInteger(DatasetNode, QStringLiteral("ModDBDigiModelID"), ModDBDigiModelID);
    ZIsDepth = XMLReadBool(DatasetNode, QStringLiteral("ZIsDepth"), ZIsDepth);
    // Must stay last: it checks the table and the ID, X, Y and Z names just read, and may open the
    // source to do so.
    UpdateEditable();
}

bool TekKvDatasetTabular::ShowConfigEditor()
{
    return ShowDatasetEditor(this);
}

// These sources keep their points in the fixed table DigiModelPoints. GetData takes the statements
// made for it and skips the check of the dataset's own table and column names.
bool TekKvDatasetTabular::IsModelDBSubType(TekKvSourceSubType s)
{
    return s == SST::sstAccessModel || s == SST::sstFirebirdModel || s == SST::sstNbAccessModel
           || s == SST::sstNbFirebirdModel || s == SST::sstNbMSSQLModel || s == SST::sstMSSQLModel;
}

bool TekKvDatasetTabular::IsGerdaSubType(TekKvSourceSubType s)
{
    return s == SST::sstFirebirdGerda || s == SST::sstAccessGerda || s == SST::sstNbAccessGerda
           || s == SST::sstNbFirebirdGerda || s == SST::sstNbMSSQLGerda || s == SST::sstOracleGerda
           || s == SST::sstNbOracleGerda || s == SST::sstMSSQLGerda;
}

// The table name tells two kinds of portal data apart: a From text containing "models", in lower
// case, means models with their depth of investigation, anything else means the points of a point
// file. A null source is neither.
bool TekKvDatasetTabular::IsPortalPoints(const TekKvSource *ASource, const QString &AFrom)
{
    return ASource && ASource->GetSourceType() == ST::stNbPostGreSQL && !AFrom.contains(QLatin1String("models"));
}

// ---------------------------------------------------------------- statements

void TekKvDatasetTabular::GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent *AExtentOuter,
                                      const TqmExtent *AExtentInner, const TekTabularNames &N) const
{
    // The list is emptied before the source is tested, so without a source the caller gets no
    // lines and not those of an earlier statement.
    ASQL.clear();
    if (!ASource)
        return;
    // The limit is a member that GetData fills from the source before it calls here. Dialects
    // differ in where it goes, so it is offered here and again as a row number condition below.
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit);
    // A converted text file may lie in several part tables joined by their
    // row number: "*" over them repeats that column, so the part tables'
    // columns are named (a well-log dataset names its own).
    const auto *ascii =
        ASource->GetSourceType() == ST::stASCIIFile ? dynamic_cast<const TekKvSourceASCII *>(ASource) : nullptr;
    // A well-log dataset on a text file passes by both text file branches and is written like a
    // table of any other source.
    const bool wellLog = DatasetType() == TekKvDatasetType::dstLogs;
    if (ascii && !wellLog && (!ascii->SelectAllFieldsAllowed() || !FieldsAll(N.Fields))) {
        QString line = QStringLiteral("  ") + N.X + QLatin1Char(',') + N.Y;
        if (!N.Z.isEmpty())
            line += QLatin1Char(',') + N.Z;
        ASQL << line;
        if (!N.ID.isEmpty())
            ASQL << QStringLiteral(", ") + N.ID;
        if (!N.Fields.trimmed().isEmpty())
            ASQL << QStringLiteral(", ") + N.Fields;
    } else if (ascii && !wellLog) {
        // Reached when the source allows selecting everything and no extra fields are named.
        ASQL << QStringLiteral("  *");
    } else if (!FieldsAll(N.Fields)) {
        QString line = QStringLiteral("  ") + N.X + QStringLiteral(", ") + N.Y;
        // Z and ID are optional; leaving out an empty name also leaves out its comma. X and Y are
        // required. With X, Y, no Z, ID and the field Q the line reads "  X, Y, ID, Q".
        if (!N.Z.isEmpty())
            line += QStringLiteral(", ") + N.Z;
        if (!N.ID.isEmpty())
            line += QStringLiteral(", ") + N.ID;
        line += QStringLiteral(", ") + N.Fields;
        ASQL << line;
    } else {
        ASQL << QStringLiteral("  *");
    }
    ASQL << QStringLiteral("FROM") << QStringLiteral("  ") + FromListText(ASource, N.From);

    // The conditions; each block is led by "AND" only when one came before,
    // so that every combination gives a valid statement.
    QStringList cond;
    // The bounds include their edges. Null means no limit on the area, which differs from an
    // extent without area: that one is still written out here.
    if (AExtentOuter) {
        const TqmExtent &e = *AExtentOuter;
        cond << QStringLiteral("  (") + N.X + QStringLiteral(" >= ") + FloorText(e.MinX()) + QLatin1Char(')')
             << QStringLiteral("    AND")
             << QStringLiteral("  (") + N.X + QStringLiteral(" <= ") + CeilText(e.MaxX()) + QLatin1Char(')')
             << QStringLiteral("    AND")
             << QStringLiteral("  (") + N.Y + QStringLiteral(" >= ") + FloorText(e.MinY()) + QLatin1Char(')')
             << QStringLiteral("    AND")
             << QStringLiteral("  (") + N.Y + QStringLiteral(" <= ") + CeilText(e.MaxY()) + QLatin1Char(')');
    }
    if (AExtentInner) {
        const TqmExtent &e = *AExtentInner;
        if (!cond.isEmpty())
            cond << QStringLiteral("    AND");
        // The four tests are joined by OR inside one pair of brackets, so a row stays if it lies
        // outside on at least one side. For an inner extent of 100 to 200 both ways, (150, 150) is
        // dropped, while (100, 150) on the edge and (250, 150) stay.
        cond << QStringLiteral("  (")
             << QStringLiteral("  (") + N.X + QStringLiteral(" <= ") + IntText(std::trunc(e.MinX())) + QLatin1Char(')')
             << QStringLiteral("    OR")
             << QStringLiteral("   (") + N.X + QStringLiteral(" >= ") + IntText(std::trunc(e.MaxX())) + QLatin1Char(')')
             << QStringLiteral("    OR")
             << QStringLiteral("   (") + N.Y + QStringLiteral(" <= ") + IntText(std::trunc(e.MinY())) + QLatin1Char(')')
             << QStringLiteral("    OR")
             << QStringLiteral("   (") + N.Y + QStringLiteral(" >= ") + IntText(std::trunc(e.MaxY())) + QLatin1Char(')')
             << QStringLiteral("  )");
    }
    // From here on the last argument says whether a condition came before and "AND" is due. It is
    // worked out again for every call, because each call may or may not have added something.
    SQLAddWhereText(cond, N.Where, !cond.isEmpty());
    SQLAddRowNumLimit(ASource, cond, FSrcMaxLimit, !cond.isEmpty());
    // Joins the part tables by row number. Without it a file spread over several tables would give
    // each row of one with each row of the other.
    if (ascii)
        SQLAddWhereText(cond, ascii->WhereJoin(), !cond.isEmpty());
    if (IsGerdaSubType(ASource->SourceSubType())) {
        QString join = QString::fromLatin1(GerdaJoin);
        // On engines other than Access the column name POSITION must be quoted, so ODVPOS.POSITION
        // becomes ODVPOS."POSITION". The next step doubles those quotes again because the whole
        // condition is passed as one quoted item.
        if (ASource->SourceSubType() != SST::sstAccessGerda && ASource->SourceSubType() != SST::sstNbAccessGerda)
            join.replace(QStringLiteral("ODVPOS.POSITION"), QStringLiteral("ODVPOS.\"POSITION\""))
                .replace(QStringLiteral("ODVDOI.POSITION"), QStringLiteral("ODVDOI.\"POSITION\""));
        // One quoted item of the delimited text (inner quotes doubled).
        SQLAddWhereText(cond,
                        QLatin1Char('"') + join.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'),
                        !cond.isEmpty());
    }
    // "WHERE" is written once it is certain that something follows it.
    if (!cond.isEmpty())
        ASQL << QStringLiteral("WHERE") << cond;
    // The rows in the order of the file's lines.
    if (ascii && !ascii->SelectSortOrder().isEmpty())
        ASQL << QStringLiteral("    ORDER BY ") + ascii->SelectSortOrder();
}

// Builds one statement or several. A line ending in ";" closes a statement, and OpenPortalPoints
// splits the list there, so no other line may end that way. ASuffix keeps the pivot tables of one
// read apart from those of others and must be the same in all statements of that read.
void TekKvDatasetTabular::GenerateSQL_PortalPoints(const TekKvSource *ASource, QStringList &ASQL,
                                                   const TqmExtent *AExtent, const QString &ASuffix) const
{
    ASQL.clear();
    const TekKvDatasetNbPortalSettings &nb = NbSettings();
    if (nb.IDList().isEmpty())
        throw ESourceError(QStringLiteral("The dataset names no portal point file"));
    // Only the first id of the list is read.
    const QString idText = nb.IDList().first();
    // The id is written into a dollar-quoted query text: it must not end it.
    if (idText.contains(QLatin1Char('$')))
        throw ESourceError(QStringLiteral("Invalid portal point file id: ") + idText);
    const QString id = SqlLiteral(idText);
    const QString X = nb.X_Field();
    const QString Y = nb.Y_Field();
    // One entry for each kind of value the point file has. The order decides which pivot table is
    // output1 and so which one carries the coordinates.
    QStringList tables;
    if (nb.PointsHasInt)
        tables << QStringLiteral("pointvaluesint");
    if (nb.PointsHasString)
        tables << QStringLiteral("pointvaluesstring");
    if (nb.PointsHasDouble)
        tables << QStringLiteral("pointvaluesdouble");

    // The area condition is built once and attached at the end, after "AND" in the plain select
    // and after "WHERE" in the joined one.
    QStringList tail;
    if (HasArea(AExtent))
        SQLAddExtentCondition(ASource, tail, AExtent->MinX(), AExtent->MaxX(), AExtent->MinY(), AExtent->MaxY(), X, Y,
                              QStringLiteral(" "));
    // With no values to show, the points table alone is enough and no pivot table is made.
    if (tables.isEmpty()) {
        ASQL << QStringLiteral("SELECT") << QStringLiteral(" p.id") << QStringLiteral(" ,p.") + X
             << QStringLiteral(" ,p.") + Y << QStringLiteral(" ,p.z") << QStringLiteral(" FROM points p")
             << QStringLiteral(" WHERE p.pointfileid=") + id;
        if (!tail.isEmpty())
            ASQL << QStringLiteral(" AND ") << tail;
    } else {
        for (int i = 0; i < tables.size(); ++i) {
            // Each kind is pivoted into a table of its own, in which every value name becomes a
            // column. With whole numbers and doubles these are output1 and output2, each followed
            // by the suffix.
            const QString out = QStringLiteral("output") + QString::number(i + 1) + ASuffix;
            ASQL << QStringLiteral("SELECT colpivot(") + SqlLiteral(out) << QStringLiteral(" , $$ select")
                 << QStringLiteral(" p.id");
            // The first table alone carries X, Y and z. In the others they would come back a
            // second time after the join, where just the id is shared.
            if (i == 0)
                ASQL << QStringLiteral(" ,p.") + X << QStringLiteral(" ,p.") + Y << QStringLiteral(" ,p.z");
            ASQL << QStringLiteral(" ,pvd.name n") << QStringLiteral(" ,pvd.value v")
                 << QStringLiteral(" FROM points p, ") + tables[i] + QStringLiteral(" pvd")
                 << QStringLiteral(" WHERE pvd.pointid = p.id") << QStringLiteral(" AND p.pointfileid=") + id;
            // The row key of the pivot lists the same columns that were selected above: id and the
            // coordinates for the first table, id alone for the rest.
            if (i == 0)
                ASQL << QStringLiteral(" $$,  array[") + SqlLiteral(QStringLiteral("id"))
                     << QStringLiteral(",") + SqlLiteral(X) << QStringLiteral(",") + SqlLiteral(Y)
                     << QStringLiteral(",") + SqlLiteral(QStringLiteral("z")) + QStringLiteral("]");
            else
                ASQL << QStringLiteral(" $$,  array[") + SqlLiteral(QStringLiteral("id")) << QStringLiteral("]");
            ASQL << QStringLiteral(", array[") + SqlLiteral(QStringLiteral("n")) + QStringLiteral("]")
                 << QStringLiteral(", ") + SqlLiteral(QStringLiteral("#.v")) + QStringLiteral(", null);");
        }
        ASQL << QStringLiteral("SELECT * FROM  output1") + ASuffix;
        // An inner join keeps the points found in all pivot tables; a point without a value of one
        // of the kinds is left out.
        for (int i = 1; i < tables.size(); ++i)
            ASQL << QStringLiteral(" INNER JOIN output") + QString::number(i + 1) + ASuffix
                        + QStringLiteral(" using(id)");
        if (!tail.isEmpty())
            ASQL << QStringLiteral(" WHERE ") << tail;
    }
    // Zero means no limit.
    if (FSrcMaxLimit > 0)
        ASQL << QStringLiteral(" LIMIT ") + QString::number(FSrcMaxLimit);
    // Closes the last statement. Without this line OpenPortalPoints would not collect the final
    // select.
    ASQL << QStringLiteral(";");
}

void TekKvDatasetTabular::GenerateSQL_ModelDB(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent *AExtent,
                                              const QString &AWhere) const
{
    ASQL.clear();
    // Table and column names are fixed, so the dataset's own X, Y and From play no part; the
    // points are picked by ModDBDigiModelID. As that condition is always written, all that follow
    // can begin with "AND".
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit)
         << QStringLiteral("  * FROM DigiModelPoints") << QStringLiteral("WHERE")
         << QStringLiteral("  (DigiModelID = ") + QString::number(ModDBDigiModelID) + QLatin1Char(')');
    if (AExtent) {
        ASQL << QStringLiteral("    AND") << QStringLiteral("  (X >= ") + FloorText(AExtent->MinX()) + QLatin1Char(')')
             << QStringLiteral("    AND") << QStringLiteral("  (X <= ") + CeilText(AExtent->MaxX()) + QLatin1Char(')')
             << QStringLiteral("    AND") << QStringLiteral("  (Y >= ") + FloorText(AExtent->MinY()) + QLatin1Char(')')
             << QStringLiteral("    AND") << QStringLiteral("  (Y <= ") + CeilText(AExtent->MaxY()) + QLatin1Char(')');
    }
    SQLAddWhereText(ASQL, AWhere, true);
    SQLAddRowNumLimit(ASource, ASQL, FSrcMaxLimit, true);
}

QString TekKvDatasetTabular::SpatiaLiteExtentCondition(const TqmExtent &e)
{
    // 17 significant digits bring a double back exactly when the text is read again: 0.1 is
    // written as 0.10000000000000001.
    auto num = [](double v) { return QString::number(v, 'g', 17); };
    return QStringLiteral("MBRIntersects(BuildMbr(") + num(e.MinX()) + QStringLiteral(", ") + num(e.MinY())
           + QStringLiteral(", ") + num(e.MaxX()) + QStringLiteral(", ") + num(e.MaxY())
           + QStringLiteral("), xypoint)");
}

// N must come from ResolveNames, with UID and Z filled in: they are put into the column list as
// they are, already quoted. X and Y are taken from the geometry, not from columns of the dataset.
QString TekKvDatasetTabular::GenerateSQL_SpatiaLite(const TqmExtent *AExtent, const TekTabularNames &N) const
{
    // The point goes out as text: the write-back turns it into geometry again.
    QStringList cols;
    cols << N.UID << QStringLiteral("ST_X(xypoint) AS X") << QStringLiteral("ST_Y(xypoint) AS Y")
         << QStringLiteral("AsText(xypoint) AS xypoint") << N.Z;
    for (const char *c : SpatiaLiteColumns)
        cols << QString::fromLatin1(c);
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + N.From;
    // Without an area there is nothing to intersect: all points.
    if (HasArea(AExtent))
        sql += QStringLiteral(" WHERE ") + SpatiaLiteExtentCondition(*AExtent);
    return sql;
}

// Gives the extent of the whole source, so the dataset's own extent is left out on purpose; with
// it the result could never be larger than the area already chosen. The user's condition does
// count. The reader relies on the four result names MINX, MAXX, MINY and MAXY.
QString TekKvDatasetTabular::GenerateSQL_MinMaxXY(const TekKvSource *ASource, const TekTabularNames &N) const
{
    if (IsPortalPoints(ASource, N.From)) {
        const TekKvDatasetNbPortalSettings &nb = NbSettings();
        // An empty text means there is nothing to ask.
        if (nb.IDList().isEmpty())
            return {};
        // A point file has its bounds stored in columns of the table pointfiles, so they are
        // looked up and not computed from the points.
        return TKalvoraNbUtils::SourceExtentSQL(nb.IDList().first(), QStringLiteral("pointfiles"), nb.MinX_Field(),
                                                nb.MaxX_Field(), nb.MinY_Field(), nb.MaxY_Field());
    }
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(") + N.X + QStringLiteral(") AS MINX,")
      << QStringLiteral("  MAX(") + N.X + QStringLiteral(") AS MAXX,")
      << QStringLiteral("  MIN(") + N.Y + QStringLiteral(") AS MINY,")
      << QStringLiteral("  MAX(") + N.Y + QStringLiteral(") AS MAXY") << QStringLiteral("FROM")
      << QStringLiteral("  ") + FromListText(ASource, N.From);
    // The row number join of a text file and the join of the ODV tables are needed here as much as
    // in the read, since the same tables are listed in FROM.
    QStringList cond;
    SQLAddWhereText(cond, N.Where, false);
    if (ASource && ASource->SourceSubType() == SST::sstASCIIFile)
        if (const auto *ascii = dynamic_cast<const TekKvSourceASCII *>(ASource))
            SQLAddWhereText(cond, ascii->WhereJoin(), !cond.isEmpty());
    if (ASource && IsGerdaSubType(ASource->SourceSubType()))
        SQLAddWhereText(cond,
                        QStringLiteral("\"ODVPOS.\"\"POSITION\"\" = ODVDOI.\"\"POSITION\"\" AND ODVPOS.MODEL = "
                                       "ODVDOI.MODEL\""),
                        !cond.isEmpty());
    if (!cond.isEmpty())
        l << QStringLiteral("WHERE") << cond;
    LogSQL(l, QStringLiteral("Tabular_MinMaxXY"));
    return l.join(QLatin1Char('\n'));
}

// The counterpart of GenerateSQL_ModelDB without an area: the same table, model id and user
// condition, so both describe the same set of points.
QString TekKvDatasetTabular::GenerateSQL_ModelDB_MinMaxXY(const QString &AWhere) const
{
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(X) AS MINX,") << QStringLiteral("  MAX(X) AS MAXX,")
      << QStringLiteral("  MIN(Y) AS MINY,") << QStringLiteral("  MAX(Y) AS MAXY")
      << QStringLiteral("FROM DigiModelPoints") << QStringLiteral("WHERE")
      << QStringLiteral("  (DigiModelID = ") + QString::number(ModDBDigiModelID) + QLatin1Char(')');
    SQLAddWhereText(l, AWhere, true);
    LogSQL(l, QStringLiteral("Tabular_ModelDB_MinMaxXY"));
    return l.join(QLatin1Char('\n'));
}

// The table name is inserted as it is and has to be quoted by the caller; GetData passes the
// resolved one.
QString TekKvDatasetTabular::GenerateSQL_SpatiaLite_MinMaxXY(const QString &AQuotedFrom)
{
    return QStringLiteral("SELECT   MIN(X(xypoint)) AS MINX,   MAX(X(xypoint)) AS MAXX,   MIN(Y(xypoint)) AS MINY,   "
                          "MAX(Y(xypoint)) AS MAXY FROM ")
           + AQuotedFrom + QLatin1Char(';');
}

// At 1.5 seconds after midnight the result is "1500_" and 32 hexadecimal digits. There are no
// braces or hyphens in it, so it can stand in a table name without quotes.
QString TekKvDatasetTabular::NewPivotSuffix()
{
    // The millisecond of the day alone repeats between clients; a random
    // part makes the names of one read unique.
    return QString::number(QTime::currentTime().msecsSinceStartOfDay()) + QLatin1Char('_')
           + QUuid::createUuid().toString(QUuid::Id128);
}

// Turns the names typed by the user into names found in the catalogue and quoted for the engine,
// so that no unknown text gets into the statement as a table or column. An unknown name throws
// with the name in the message. The condition is passed on unchanged.
TekTabularNames TekKvDatasetTabular::ResolveNames(TekKvSource *ASource, const TekTabularNames &ARaw) const
{
    TekTabularNames r;
    r.Where = ARaw.Where;
    TSqlConnection *conn = CatalogueOf(ASource);
    if (!ASource || !conn)
        throw ESourceError(QStringLiteral("Source not open: ") + (ASource ? ASource->SourceName() : QString()));
    // tables, refs and quotedTables run in step, one entry for each table. "Points p" gives
    // Points, p and "Points" p; "Points" without an alias gives Points and "Points" twice.
    QStringList tables;
    // The name each table goes by in the statement: its alias, else itself quoted.
    QStringList refs;
    QStringList quotedTables;
    auto checkedTable = [ASource](const QString &AName) -> QString {
        // A CSV source is tested before the general database case, so it accepts the table of its
        // own file and nothing else.
        if (auto *csv = dynamic_cast<TekKvSourceCSV *>(ASource))
            return AName.compare(csv->FileTableName(), Qt::CaseInsensitive) == 0 ? csv->FileTableName() : QString();
        if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource))
            return db->CheckedTableName(AName);
        if (auto *sl = dynamic_cast<TekKvSourceSpatiaLite *>(ASource))
            return sl->CheckedTableName(AName);
        return {};
    };
    for (const QString &part : ARaw.From.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        // Empty entries, as in "A,,B", are skipped; if nothing is left, the missing table is
        // reported below.
        if (t.isEmpty())
            continue;
        // A table of that whole name first (names may hold blanks), then a table with an alias.
        QString checked = checkedTable(t);
        QString alias;
        if (QString table, named; checked.isEmpty() && SQLSplitTableAlias(t, table, named)) {
            checked = checkedTable(table);
            if (!checked.isEmpty())
                alias = named;
        }
        // Neither the whole text nor the part before an alias is a table of the source.
        if (checked.isEmpty())
            throw ESourceError(QStringLiteral("Table not found: ") + t);
        tables << checked;
        refs << (alias.isEmpty() ? QuoteIdent(ASource, checked) : alias);
        quotedTables << (alias.isEmpty() ? QuoteIdent(ASource, checked)
                                         : QuoteIdent(ASource, checked) + QLatin1Char(' ') + alias);
    }
    if (tables.isEmpty())
        throw ESourceError(QStringLiteral("Tablename is Missing"));
    r.From = quotedTables.join(QStringLiteral(", "));

    // An empty name stays empty, so optional columns can be passed through here without a test. It
    // must run after the tables are known.
    auto column = [&](const QString &AName) -> QString {
        const QString n = AName.trimmed();
        if (n.isEmpty())
            return {};
        const int dot = n.indexOf(QLatin1Char('.'));
        // A dot in first place doesn't count as a qualifier; the name is then looked up as a
        // whole.
        if (dot > 0) {
            // Qualified by a table's alias, else by the name of a table without one.
            const QString qual = n.left(dot).trimmed();
            for (int k = 0; k < tables.size(); ++k) {
                const QString &t = tables[k];
                // Equal to its own quoted name means the table has no alias and is addressed by
                // name. A table with an alias answers to the alias alone: for "Points p", p.X is
                // found and Points.X is not.
                const bool own = refs[k] == QuoteIdent(ASource, t);
                if ((own ? t : refs[k]).compare(qual, Qt::CaseInsensitive) == 0) {
                    const QString f = conn->FindFieldName(t, n.mid(dot + 1).trimmed());
                    if (!f.isEmpty())
                        return refs[k] + QLatin1Char('.') + QuoteIdent(ASource, f);
                }
            }
        } else {
            // Without a qualifier the first table in the FROM order that has the column decides.
            for (const QString &t : tables) {
                const QString f = conn->FindFieldName(t, n);
                if (!f.isEmpty())
                    return QuoteIdent(ASource, f);
            }
        }
        throw ESourceError(QStringLiteral("Column not found: ") + n);
    };
    r.X = column(ARaw.X);
    r.Y = column(ARaw.Y);
    r.Z = column(ARaw.Z);
    r.ID = column(ARaw.ID);
    r.UID = column(ARaw.UID);
    // Blank or "*" is handed on, as there is no column to check; GenerateSQL makes a full select
    // of it.
    if (FieldsAll(ARaw.Fields)) {
        r.Fields = ARaw.Fields.trimmed();
    } else {
        QStringList f;
        // Each field is checked by itself, and empty entries are dropped: "A, ,B" gives two
        // columns.
        for (const QString &p : ARaw.Fields.split(QLatin1Char(',')))
            if (!p.trimmed().isEmpty())
                f << column(p);
        r.Fields = f.join(QStringLiteral(", "));
    }
    return r;
}

// ---------------------------------------------------------------- reading

std::unique_ptr<TSqlQuery> TekKvDatasetTabular::GetData(bool ACachedUpdate)
{
    // The dataset's current extent is the outer limit, and there is no inner one.
    const TqmExtent &e = GetExtent();
    return GetData(ACachedUpdate, &e, nullptr);
}

std::unique_ptr<TSqlQuery> TekKvDatasetTabular::GetData(bool ACachedUpdate, const TqmExtent *AExtentOuter,
                                                        const TqmExtent *AExtentInner)
{
    // Reads with the stored names. The long form takes them as arguments so that an editor can try
    // out names the dataset doesn't have yet.
    return GetData(ACachedUpdate, AExtentOuter, AExtentInner, FieldNameX, FieldNameY, FieldNameZ, FieldNameID, Fields,
                   From, SQLWhere);
}

// The general entry for showing rows. Portal data and plain cloud tables are read through the
// service's prepared statements; everything else goes to GetData, which needs a query on a
// connection. ACachedUpdate has an effect on that second way alone.
std::unique_ptr<TDataSet> TekKvDatasetTabular::GetRows(bool ACachedUpdate)
{
    TekKvSource *src = GetSource();
    // Stays null for a source that is not in the cloud group or not of the cloud class, and both
    // flags below are then false.
    auto *cloud = src && IsCloudType(src->GetSourceType()) ? dynamic_cast<TekKvSourceNimbora *>(src) : nullptr;
    const bool portal = cloud && src->GetSourceType() == ST::stNbPostGreSQL;
    const bool plain = cloud && !portal && !IsModelDBSubType(src->SourceSubType())
                       && !IsGerdaSubType(src->SourceSubType()) && src->GetSourceType() != ST::stNb;
    if (!portal && !plain)
        return GetData(ACachedUpdate);
    std::unique_ptr<TDataSet> rows;
    try {
        // Set before the read, because both readers pass the limit on to the service.
        FSrcMaxLimit = src->SrcMaxLimit();
        FSrcMaxLimited = false;
        rows = portal ? ReadPortalService(cloud, GetExtent()) : ReadCloudTable(cloud, GetExtent());
        if (MetaDataMustUpdate())
            UpdateMetaDataFromData(rows.get());
        // The metadata update walks through the rows, so they are put back at the start for the
        // caller.
        rows->First();
    } catch (const std::exception &ex) {
        ShowGetDataError(src, TabularErrorText(ex));
        return nullptr;
    }
    return rows;
}

// The service is told the table, the columns and the area as values to bind; no statement text is
// built here. The names are sent as stored in the dataset, without ResolveNames.
std::unique_ptr<TDataSet> TekKvDatasetTabular::ReadCloudTable(TekKvSourceNimbora *ASource, const TqmExtent &AExtent)
{
    TekKvSourceNimbora::RefuseOwnCondition(ASource, SQLWhere);
    if (From.trimmed().isEmpty() || FieldNameX.isEmpty() || FieldNameY.isEmpty())
        throw ESourceError(
            QStringLiteral("Source %1: the dataset names no table with X and Y fields").arg(ASource->SourceName()));
    // The columns asked for: X, Y, Z, ID, the unique id and the extra fields
    // ("*": every column of the table), each once.
    QStringList columns;
    // Compared ignoring case: with X already listed, "x" among the extra fields adds nothing.
    // Empty names are passed over, so Z and the ids may be missing.
    auto add = [&columns](const QString &AName) {
        const QString n = AName.trimmed();
        if (!n.isEmpty() && !columns.contains(n, Qt::CaseInsensitive))
            columns << n;
    };
    for (const QString *n : {&FieldNameX, &FieldNameY, &FieldNameZ, &FieldNameID, &FieldNameUID})
        add(*n);
    // The service needs each column by name, so "*" is replaced by the table's column list, for
    // which the source must be open. A blank Fields text adds nothing, unlike in GenerateSQL,
    // where it means everything.
    if (Fields.trimmed() == QLatin1String("*")) {
        if (!ASource->GetOpen())
            ASource->SetOpen(true);
        QStringList all;
        if (TekNbClient *c = ASource->NimboraClient())
            c->GetTableOrFieldNames(all, ASource->DataType(), ASource->DataName(), ASource->DataVersion(),
                                    ASource->TOCRecord().SrcDriverName, From.trimmed());
        for (const QString &n : all)
            add(n);
    } else {
        for (const QString &n : Fields.split(QLatin1Char(','), Qt::SkipEmptyParts))
            add(n);
    }
    const QVariantMap bind =
        TekKvSourceNimbora::TableRowsBind(From.trimmed(), columns, {}, FieldNameX, FieldNameY, AExtent, FSrcMaxLimit);
    std::unique_ptr<TDataSet> r = ASource->RunStatement(QStringLiteral("Generic.TableRows"), bind);
    if (!r)
        throw ESourceError(
            QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
    return r;
}

std::unique_ptr<TDataSet> TekKvDatasetTabular::ReadPortalService(TekKvSourceNimbora *ASource, const TqmExtent &AExtent)
{
    const TekKvDatasetNbPortalSettings &nb = NbSettings();
    if (nb.IDList().isEmpty())
        throw ESourceError(QStringLiteral("The dataset names no portal item"));
    // Without an area the bounds become plus and minus 1e300, which no real coordinate reaches, so
    // the statement can keep its four conditions. With one they are widened to whole numbers: 10.4
    // to 20.2 becomes 10 to 21.
    const bool box = HasArea(&AExtent);
    QVariantMap bind{{QStringLiteral("id"), nb.IDList().first()},
                     {QStringLiteral("portalcoords"), nb.CoordMode == TNbCoordMode::cmPortal},
                     {QStringLiteral("minx"), box ? std::floor(AExtent.MinX()) : -1e300},
                     {QStringLiteral("maxx"), box ? std::ceil(AExtent.MaxX()) : 1e300},
                     {QStringLiteral("miny"), box ? std::floor(AExtent.MinY()) : -1e300},
                     {QStringLiteral("maxy"), box ? std::ceil(AExtent.MaxY()) : 1e300}};
    // Works on a copy of the bindings, so the limit given to one statement doesn't carry over to
    // the next.
    auto run = [&](const QString &AStatement, bool ALimited) {
        QVariantMap b = bind;
        if (ALimited)
            b.insert(QStringLiteral("limit"), FSrcMaxLimit);
        std::unique_ptr<TDataSet> r = ASource->RunStatement(AStatement, b);
        if (!r)
            throw ESourceError(
                QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
        return r;
    };
    // The depth of investigation of the models of one model group.
    if (!IsPortalPoints(ASource, From))
        return run(QStringLiteral("Portal.DOIPoints"), true);

    // The points of one point file, and their values of each kind as one
    // column a value name.
    const std::unique_ptr<TDataSet> points = run(QStringLiteral("Portal.Points"), true);
    struct TKind
    {
        bool Wanted;
        const char *Statement;
        TFieldType Type;
    };
    // A value name found in more than one kind gets the column type of the kind that stands first
    // here.
    const TKind kinds[] = {{nb.PointsHasInt, "Portal.PointValuesInt", TFieldType::ftLargeint},
                           {nb.PointsHasDouble, "Portal.PointValuesDouble", TFieldType::ftFloat},
                           {nb.PointsHasString, "Portal.PointValuesString", TFieldType::ftString}};
    const QString X = nb.X_Field(), Y = nb.Y_Field();
    // Built in memory because the value columns are known only after the values have been read.
    // The rows are joined here by point id, and a point without values is kept with empty value
    // columns.
    auto out = std::make_unique<TClientDataSet>();
    out->AddFieldDef(QStringLiteral("id"), TFieldType::ftString, 64);
    out->AddFieldDef(X, TFieldType::ftFloat);
    out->AddFieldDef(Y, TFieldType::ftFloat);
    out->AddFieldDef(QStringLiteral("z"), TFieldType::ftFloat);
    // Position in this list equals field number in the result: every name appended here is added
    // as a field at the same moment. The writing loop below relies on it.
    QStringList columns{QStringLiteral("id"), X, Y, QStringLiteral("z")};
    std::vector<std::unique_ptr<TDataSet>> values;
    for (const TKind &k : kinds) {
        if (!k.Wanted)
            continue;
        // Read without the limit. Values of points that the limit has cut off are passed over
        // further down, while limiting the values could take some away from points that are shown.
        values.push_back(run(QString::fromLatin1(k.Statement), false));
        TDataSet &v = *values.back();
        const int fName = v.FieldIndex(QStringLiteral("name"));
        for (v.First(); !v.Eof(); v.Next()) {
            const QString name = v.AsString(fName);
            bool known = false;
            // Ignores case and includes the four base columns, so a value named "Z" gets no second
            // column.
            for (const QString &c : columns)
                known = known || c.compare(name, Qt::CaseInsensitive) == 0;
            if (known)
                continue;
            columns << name;
            out->AddFieldDef(name, k.Type, k.Type == TFieldType::ftString ? 255 : 0);
        }
    }
    // All fields must be defined before this call. That is why the value sets are kept and walked
    // through twice, once for names and once for values.
    out->CreateDataSet();
    // From point id to record number in the result, so each value finds its row without a search.
    // If an id comes twice, the later row receives the values.
    QHash<QString, qint64> rowOf;
    const int pId = points->FieldIndex(QStringLiteral("id")), pX = points->FieldIndex(X), pY = points->FieldIndex(Y),
              pZ = points->FieldIndex(QStringLiteral("z"));
    for (points->First(); !points->Eof(); points->Next()) {
        out->Append();
        out->SetValue(0, points->AsString(pId));
        for (int c : {1, 2, 3}) {
            const int f = c == 1 ? pX : c == 2 ? pY : pZ;
            // A missing coordinate stays null in place of becoming 0, which would be a real
            // position; DataSetToCoords leaves out rows with a null X or Y.
            if (!points->IsNull(f))
                out->SetValue(c, points->AsFloat(f));
        }
        out->Post();
        rowOf.insert(points->AsString(pId), out->RecNo());
    }
    // A value goes to the column of its name; the base columns keep theirs.
    for (const auto &v : values) {
        const int fId = v->FieldIndex(QStringLiteral("id")), fName = v->FieldIndex(QStringLiteral("name")),
                  fValue = v->FieldIndex(QStringLiteral("value"));
        for (v->First(); !v->Eof(); v->Next()) {
            const auto row = rowOf.constFind(v->AsString(fId));
            const int column = int(columns.indexOf(v->AsString(fName)));
            // Passed over: values of points that are not in the result, names without a column
            // (index -1), the base columns 0 to 3, and nulls.
            if (row == rowOf.constEnd() || column < 4 || v->IsNull(fValue))
                continue;
            out->SetRecNo(*row);
            out->Edit();
            out->SetValue(column, v->Value(fValue));
            out->Post();
        }
    }
    return out;
}

// ASource must not be null, as its name is used in the messages. Errors are thrown on to GetData,
// which shows them.
std::unique_ptr<TSqlQuery> TekKvDatasetTabular::OpenPortalPoints(TekKvSource *ASource, const TqmExtent *AExtent)
{
    auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource);
    TSqlConnection *conn = db ? db->MainConnection() : nullptr;
    if (!conn)
        throw ESourceError(QStringLiteral("Source not open: ") + ASource->SourceName());
    QStringList lines;
    GenerateSQL_PortalPoints(ASource, lines, AExtent, NewPivotSuffix());
    LogSQL(lines, QStringLiteral("Tabular_Points"));
    QStringList statements;
    QString current;
    // Collects lines up to a closing ";" into one statement, joined by blanks. Two kinds of values
    // give three statements: two pivots and the select.
    for (const QString &l : lines) {
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + l;
        if (l.endsWith(QLatin1Char(';'))) {
            statements << current;
            current.clear();
        }
    }
    // The pivot tables live for one transaction: create, read and end it here.
    std::unique_ptr<TSqlQuery> q = db->GetQuery();
    if (!q)
        throw ESourceError(QStringLiteral("Source not open: ") + ASource->SourceName());
    conn->StartTransaction();
    try {
        // All but the last are run for their effect. With no pivots there is one statement and
        // this loop does nothing.
        for (int i = 0; i + 1 < statements.size(); ++i)
            conn->OpenQuery(statements[i]);
        q->SQL() << statements.last();
        // Opened before the commit, while the pivot tables still exist.
        q->Open();
        conn->Commit();
    } catch (...) {
        // Ends the transaction on failure too, so the connection can be used for the next read,
        // and passes the error on.
        conn->Rollback();
        throw;
    }
    return q;
}

std::unique_ptr<TSqlQuery> TekKvDatasetTabular::GetData(bool ACachedUpdate, const TqmExtent *AExtentOuter,
                                                        const TqmExtent *AExtentInner, const QString &AFieldNameX,
                                                        const QString &AFieldNameY, const QString &AFieldNameZ,
                                                        const QString &AFieldNameID, const QString &AFields,
                                                        const QString &AFrom, const QString &ASQLWhere)
{
    TekKvSource *src = GetSource();
    if (!src)
        return nullptr;
    // Opening is tried on every read. A source that stays closed gives null without a message from
    // here.
    src->SetOpen(true);
    if (!src->GetOpen())
        return nullptr;
    FSrcMaxLimit = src->SrcMaxLimit();
    FSrcMaxLimited = false;
    const ST type = src->GetSourceType();
    std::unique_ptr<TSqlQuery> q;
    try {
        TekTabularNames raw{AFieldNameX,  AFieldNameY, AFieldNameZ, AFieldNameID,
                            FieldNameUID, AFields,     AFrom,       ASQLWhere};
        QString extentSQL;
        // Tells whether the source extent is to be refreshed from extentSQL after the read; the
        // general branch turns it off for the server databases.
        bool extentDue = true;
        if (type == ST::stSpatiaLite) {
            auto *sl = dynamic_cast<TekKvSourceSpatiaLite *>(src);
            if (!sl)
                return nullptr;
            // Only the unique id, Z and the table come from the dataset; X and
            // Y are the point's coordinates.
            const TekTabularNames n = ResolveNames(
                src, {QString(), QString(), AFieldNameZ, QString(), FieldNameUID, QString(), From, QString()});
            q = sl->GetQuery();
            if (!q)
                return nullptr;
            q->SQL() << GenerateSQL_SpatiaLite(AExtentOuter, n);
            // The write-back takes the table from the name and the EPSG code
            // from the tag; it writes the edits in a transaction of its own,
            // so no transaction stays open for the caller.
            q->SetName(QStringLiteral("_") + sl->CheckedTableName(From));
            q->SetTag(EPSG);
            q->SetCachedUpdates(ACachedUpdate);
            q->Open();
            if (TqmLogFile *log = KalvoraGlobal() ? KalvoraGlobal()->LogFile() : nullptr)
                log->WriteString(From
                                 + (ACachedUpdate ? QStringLiteral(": TekKvDatasetTabular.GetData - cached update")
                                                  : QStringLiteral(": TekKvDatasetTabular.GetData - read only")));
            // The statement has no row limit, so the flag that the update may have set is cleared
            // again. The extent is asked of the connection directly, over all points of the table.
            if (MetaDataMustUpdate()) {
                UpdateMetaDataFromData(q.get());
                FSrcMaxLimited = false;
                std::unique_ptr<TSqlQuery> ext = sl->Connection()->OpenQuery(GenerateSQL_SpatiaLite_MinMaxXY(n.From));
                ExtentSourceFromDataSet(*ext, false);
                ClearExtentSourceWithoutArea();
            }
            return q;
        }
        if (IsCloudType(type) && IsPortalPoints(src, AFrom)) {
            q = OpenPortalPoints(src, AExtentOuter);
            // The unresolved names will do: for portal points the extent comes from the portal
            // settings, and the table name is used just to recognise the case.
            extentSQL = GenerateSQL_MinMaxXY(src, raw);
        } else if (IsAdoType(type) || IsDbxType(type) || IsCloudType(type)) {
            QStringList sql;
            const bool modelDB = IsModelDBSubType(src->SourceSubType());
            if (IsAdoType(type)) {
                // UpdateFromFileSource works on the member, so the argument is stored there first
                // and the result is taken back into raw. For this group a read with another table
                // name therefore changes the dataset's From.
                From = AFrom;
                UpdateFromFileSource(src);
                raw.From = From;
            }
            if (modelDB) {
                // The table is fixed, so there are no names to resolve, and an inner extent is not
                // applied; GetData_PointsBetween filters it out itself.
                GenerateSQL_ModelDB(src, sql, AExtentOuter, ASQLWhere);
                LogSQL(sql, QStringLiteral("Tabular_ModelDB"));
                extentSQL = GenerateSQL_ModelDB_MinMaxXY(ASQLWhere);
            } else {
                // Both statements are made from the same resolved names, so the rows and the
                // extent refer to the same tables.
                const TekTabularNames n = ResolveNames(src, raw);
                GenerateSQL(src, sql, AExtentOuter, AExtentInner, n);
                LogSQL(sql, QStringLiteral("Tabular_Points"));
                extentSQL = GenerateSQL_MinMaxXY(src, n);
                // The generic server branch leaves the source extent as it is.
                extentDue = !IsDbxType(type);
            }
            QStringList *lines = nullptr;
            // Condition texts of project files run on a read-only connection
            // unless the rows are to be edited.
            if (!GetSourceQuery(src, q, lines, !ACachedUpdate)) {
                auto *db = dynamic_cast<TekKvSourceDatabase *>(src);
                q = db ? db->GetQuery() : nullptr;
            }
            if (!q)
                throw ESourceError(QStringLiteral("Source not open: ") + src->SourceName());
            // The cloud connection gets the statement as a single line, the others line by line.
            if (IsCloudType(type))
                q->SQL() << sql.join(QLatin1Char(' '));
            else
                q->SQL() = sql;
            // Edits are collected for the file and ODBC group alone; for the others the request is
            // ignored.
            q->SetCachedUpdates(ACachedUpdate && IsAdoType(type));
            q->Open();
        } else {
            return nullptr;
        }
        // Comes after the rows are open, because count and preview are taken from them. An error
        // in here also ends in the catch and costs the caller the rows.
        if (MetaDataMustUpdate()) {
            UpdateMetaDataFromData(q.get());
            if (extentDue)
                UpdateExtentSource(src, extentSQL);
        }
    } catch (const std::exception &ex) {
        // The query is released before the message is shown, so it isn't held open while the user
        // reads it.
        q.reset();
        ShowGetDataError(src, TabularErrorText(ex));
        return nullptr;
    }
    return q;
}

// The converted CSV file is a table with a name of its own, which replaces whatever From says.
// Other sources leave From unchanged.
void TekKvDatasetTabular::UpdateFromFileSource(const TekKvSource *ASource)
{
    if (const auto *csv = dynamic_cast<const TekKvSourceCSV *>(ASource))
        From = csv->FileTableName();
}

// Never returns null: missing data or a missing X or Y column gives an empty list. The data set is
// left at its first row, so the caller can go on using it.
std::unique_ptr<TqmCoords> TekKvDatasetTabular::DataSetToCoords(TDataSet *AData) const
{
    kv::TWaitCursor wait;
    auto coords = std::make_unique<TqmCoords>();
    if (!AData)
        return coords;
    const int ix = AData->FindFieldIndex(BareName(FieldNameX));
    const int iy = AData->FindFieldIndex(BareName(FieldNameY));
    if (ix < 0 || iy < 0)
        return coords;
    // -1 marks a column that is not set or not in the result; the loop then uses 0 for Z and an
    // empty id.
    const int iz = FieldNameZ.trimmed().isEmpty() ? -1 : AData->FindFieldIndex(BareName(FieldNameZ));
    const int iid = FieldNameID.trimmed().isEmpty() ? -1 : AData->FindFieldIndex(BareName(FieldNameID));
    AData->DisableControls();
    for (AData->First(); !AData->Eof(); AData->Next()) {
        // A row without a position can't be drawn and is skipped, so there may be fewer points
        // than records.
        if (AData->IsNull(ix) || AData->IsNull(iy))
            continue;
        const double z = iz >= 0 && !AData->IsNull(iz) ? AData->AsFloat(iz) : 0.0;
        const QString id = iid >= 0 && !AData->IsNull(iid) ? AData->AsString(iid) : QString();
        coords->AddNew(AData->AsFloat(ix), AData->AsFloat(iy), z, id);
    }
    AData->EnableControls();
    AData->First();
    return coords;
}

void TekKvDatasetTabular::UpdateMetaDataFromData(TDataSet *AData)
{
    kv::TWaitCursor wait;
    MetaDataUpdated();
    // Set to 0 first, so that a call without data doesn't leave the old count standing.
    SetRecordCount(0);
    if (AData) {
        SetRecordCount(int(AData->RecordCount()));
        UpdateEditable();
    }
    // Also run without data: the empty list then replaces the old preview.
    const std::unique_ptr<TqmCoords> coords = DataSetToCoords(AData);
    DrawPreviewPoints(coords.get(), GetExtent());
    // Needs the count set above. With a limit of 1000, a result of 1000 rows counts as cut off,
    // also if the source happens to have just that many; 999 rows do not. A limit of 0 never does.
    FSrcMaxLimited = FSrcMaxLimit > 0 && RecordCount() == FSrcMaxLimit;
}

void TekKvDatasetTabular::UpdateMetaData()
{
    // The flag makes the read itself refresh the metadata; the rows are not used further. After a
    // failed read the cache on disk is left alone.
    SetMetaDataMustUpdate(true);
    if (std::unique_ptr<TSqlQuery> q = GetData(false))
        SaveCache();
}

std::unique_ptr<TqmCoords> TekKvDatasetTabular::GetData_Points()
{
    // A failed read gives null here, while a read without usable points gives an empty list.
    std::unique_ptr<TSqlQuery> q = GetData(false);
    if (!q)
        return nullptr;
    return DataSetToCoords(q.get());
}

// Returns the points in the ring between the two extents with a value for each. A failed read and
// a missing X, Y or Z column both give an empty list. AExtent is widened and not reset, so the
// caller must pass it in a suitable starting state.
std::unique_ptr<TqmCoords> TekKvDatasetTabular::GetData_PointsBetween(const TqmExtent *AExtentOuter,
                                                                      const TqmExtent *AExtentInner,
                                                                      const QString &AValueField, TqmExtent &AExtent)
{
    auto coords = std::make_unique<TqmCoords>();
    std::unique_ptr<TSqlQuery> q = GetData(false, AExtentOuter, AExtentInner);
    if (!q)
        return coords;
    const int ix = q->FindFieldIndex(BareName(FieldNameX));
    const int iy = q->FindFieldIndex(BareName(FieldNameY));
    const int iz = FieldNameZ.trimmed().isEmpty() ? -1 : q->FindFieldIndex(BareName(FieldNameZ));
    if (ix < 0 || iy < 0 || iz < 0)
        return coords;
    // Without a value field, or where the value is null, Z serves as the value.
    const int iv = AValueField.trimmed().isEmpty() ? -1 : q->FindFieldIndex(BareName(AValueField));
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->IsNull(ix) || q->IsNull(iy) || q->IsNull(iz))
            continue;
        const double x = q->AsFloat(ix), y = q->AsFloat(iy), z = q->AsFloat(iz);
        // Not every source's statement leaves out the inner extent.
        if (AExtentInner && x > AExtentInner->MinX() && x < AExtentInner->MaxX() && y > AExtentInner->MinY()
            && y < AExtentInner->MaxY())
            continue;
        const double v = iv >= 0 && !q->IsNull(iv) ? q->AsFloat(iv) : z;
        coords->AddNew(x, y, z, v);
        AExtent.ExpandToContain(x, y, z);
    }
    return coords;
}

void TekKvDatasetTabular::GetFieldNamesASCII(QStringList &AStrings)
{
    // Replaces the list, whereas GetFieldNames adds to it; for other sources the list stays as it
    // is.
    if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(GetSource()))
        AStrings = ascii->ColumNames();
}

void TekKvDatasetTabular::GetFieldNames(QStringList &AStrings)
{
    // An empty set of types means fields of all types.
    GetFieldNames(AStrings, TFieldTypeSet{});
}

void TekKvDatasetTabular::GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes)
{
    TekKvSource *src = GetSource();
    if (!src)
        return;
    src->SetOpen(true);
    if (!src->GetOpen())
        return;
    // An ASCII file source knows the columns of its conversion; a source that
    // found its converted table already made has none and reads the catalogue.
    if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(src); ascii && !ascii->ColumNames().isEmpty()) {
        GetFieldNamesASCII(AStrings);
        return;
    }
    // Names are collected apart and merged at the end, so an error halfway leaves the caller's
    // list untouched.
    QStringList found;
    try {
        if (auto *db = dynamic_cast<TekKvSourceDatabase *>(src)) {
            if (AFieldTypes.isEmpty())
                db->GetFieldNames(found, From);
            else
                db->GetFieldNames(found, AFieldTypes, From);
        } else if (auto *sl = dynamic_cast<TekKvSourceSpatiaLite *>(src)) {
            // The name must be one of the catalogue's before it goes into the statement. One row
            // is enough, as only the columns of the result are wanted.
            const QString table = sl->CheckedTableName(From);
            if (table.isEmpty())
                return;
            std::unique_ptr<TSqlQuery> q = sl->Connection()->OpenQuery(
                QStringLiteral("SELECT * FROM ") + QuoteIdent(src, table) + QStringLiteral(" LIMIT 1"));
            if (AFieldTypes.isEmpty())
                GetDataSetFieldNames(q.get(), found);
            else
                GetDataSetFieldNamesOfTypes(q.get(), found, AFieldTypes);
        }
    } catch (const std::exception &ex) {
        ShowGetDataError(src, TabularErrorText(ex));
        return;
    }
    // Keeps what the caller already has in the list and skips exact duplicates.
    for (const QString &n : found)
        if (!AStrings.contains(n))
            AStrings << n;
}

void TekKvDatasetTabular::UpdateEditable()
{
    // Starts from false, so every early return below means not editable. This also runs while a
    // project loads and after each metadata update.
    FEditable = false;
    if (!DoUpdateEditable)
        return;
    TekKvSource *src = GetSource();
    // A source that is not on line is not opened just to answer this.
    if (!src || !src->OnLine())
        return;
    const ST type = src->GetSourceType();
    const SST sub = src->SourceSubType();
    // SpatiaLite interpretation tables write their edits back.
    if (type == ST::stSpatiaLite) {
        FEditable = sub == SST::sstSpatiaLiteInterpretation;
        return;
    }
    // An Access table of interpretation points (its ID and coordinate columns
    // are there) is offered for editing too: its edit session tells the user
    // to bring the database to SpatiaLite first, with the help page on how.
    if (!(type == ST::stAccess && sub == SST::sstAccess)
        && !(type == ST::stNbAccess && sub == SST::sstNbAccessInterpretation))
        return;
    auto *db = dynamic_cast<TekKvSourceDatabase *>(src);
    if (!db)
        return;
    QStringList names;
    try {
        src->SetOpen(true);
        if (!src->GetOpen())
            return;
        db->GetFieldNames(names, From);
    } catch (const std::exception &e) {
        // Logged and not shown, because this can run for many datasets during loading.
        LogCaught(QStringLiteral("Dataset ") + DatasetName(), QStringLiteral("reading the columns of ") + From
                                                                  + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return;
    }
    // All four names must be set and be columns of the table, ignoring case. A dataset without a Z
    // field, for one, is not editable.
    for (const QString &name : {FieldNameID, FieldNameX, FieldNameY, FieldNameZ})
        if (name.isEmpty() || !names.contains(name, Qt::CaseInsensitive))
            return;
    FEditable = true;
}

int TekKvDatasetTabular::GetMaxIDInt()
{
    // -1 stands for no answer: not editable, no source, or a source that can't be opened. It reads
    // the flag as last worked out and doesn't update it.
    if (!FEditable)
        return -1;
    TekKvSource *src = GetSource();
    if (!src)
        return -1;
    src->SetOpen(true);
    if (!src->GetOpen())
        return -1;
    return DS_GetMaxFieldInt(src, From, FieldNameID);
}

QStringList TekKvDatasetTabular::PreviewSQLLines(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner,
                                                 const QString &AFieldNameX, const QString &AFieldNameY,
                                                 const QString &AFieldNameZ, const QString &AFieldNameID,
                                                 const QString &AFields, const QString &AFrom, const QString &ASQLWhere)
{
    QStringList sql;
    TekKvSource *src = GetSource();
    if (!src)
        return sql;
    // The table name is kept in the dataset, so a preview changes From even if the user cancels
    // afterwards.
    From = AFrom;
    UpdateFromFileSource(src);
    if (IsPortalPoints(src, From)) {
        GenerateSQL_PortalPoints(src, sql, AExtentOuter, NewPivotSuffix());
        return sql;
    }
    TekTabularNames n{AFieldNameX, AFieldNameY, AFieldNameZ, AFieldNameID, FieldNameUID, AFields, From, ASQLWhere};
    // The statement the read runs: its tables and columns checked against the
    // catalogue (an unknown name is told as the read tells it).
    const ST type = src->GetSourceType();
    if ((IsAdoType(type) || IsDbxType(type)) && !IsModelDBSubType(src->SourceSubType())) {
        src->SetOpen(true);
        // If the source can't be opened, the names are shown as typed in place of giving no
        // statement at all.
        if (src->GetOpen())
            n = ResolveNames(src, n);
    }
    GenerateSQL(src, sql, AExtentOuter, AExtentInner, n);
    return sql;
}

void TekKvDatasetTabular::PreviewSQL(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner,
                                     const QString &AFieldNameX, const QString &AFieldNameY, const QString &AFieldNameZ,
                                     const QString &AFieldNameID, const QString &AFields, const QString &AFrom,
                                     const QString &ASQLWhere)
{
    // ResolveNames and the portal statement throw on bad names or ids; here that becomes a
    // message, so an editor can call this without a handler of its own.
    try {
        const QStringList sql = PreviewSQLLines(AExtentOuter, AExtentInner, AFieldNameX, AFieldNameY, AFieldNameZ,
                                                AFieldNameID, AFields, AFrom, ASQLWhere);
        AskUser(sql.join(QLatin1Char('\n')), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    } catch (const std::exception &ex) {
        AskUser(TabularErrorText(ex), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TekKvDatasetTabular::PreviewData(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner,
                                      const QString &AFieldNameX, const QString &AFieldNameY,
                                      const QString &AFieldNameZ, const QString &AFieldNameID, const QString &AFields,
                                      const QString &AFrom, const QString &ASQLWhere)
{
    // Set and replaced by the file's table name before the call below, which is given the member
    // and not AFrom.
    From = AFrom;
    if (TekKvSource *src = GetSource())
        UpdateFromFileSource(src);
    std::unique_ptr<TSqlQuery> rows = GetData(false, AExtentOuter, AExtentInner, AFieldNameX, AFieldNameY, AFieldNameZ,
                                              AFieldNameID, AFields, From, ASQLWhere);
    // A failed read has already told the user, so nothing more is shown.
    if (rows)
        ShowDatasetViewer(*rows);
}

// Must run before a project is loaded, as LoadXML passes over classes it can't find. The names are
// those looked up from the project's "ClassName" entries, so changing one here makes existing
// projects lose these datasets.
void RegisterTabularDatasetClasses()
{
    using T = TekKvDatasetType;
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetTabular"), T::dstTabular,
                                                   [] { return std::make_unique<TekKvDatasetTabular>(); });
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetVoxels"), T::dstVoxels,
                                                   [] { return std::make_unique<TekKvDatasetVoxels>(); });
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetGraphic"), T::dstGraphic,
                                                   [] { return std::make_unique<TekKvDatasetGraphic>(); });
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetFreeformFile"), T::dstFreeformFile,
                                                   [] { return std::make_unique<TekKvDatasetFreeformFile>(); });
}
