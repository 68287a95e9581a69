/*
 * Reads 1D layer models (a position with a stack of layers) for a dataset and turns the rows into
 * preview points, point lists and points grouped by survey line. GetData chooses by source subtype
 * between a mapped table, a GERDA database and a GeoSoft or ASCII file; local sources run
 * generated SQL, served ones run a named statement with bound values. Before a model read,
 * StartModelRead opens the source and sets the record limit that the statement builders use. When
 * the metadata are due, the same read also counts the models and fetches the extent, then rewinds
 * the rows for the caller. Grouped points of the portal and of served Firebird GERDA come as JSON
 * instead.
 */
#include "kvDatasetODV.h"
#include "kvBoreholeQueries.h"

#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"

#include "dataset/kvDataSet.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvRestResources.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceDBX.h"
#include "kvSourceGeoSoft.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
bool OdvIn(SST s, std::initializer_list<SST> set)
{
    for (SST x : set)
        if (x == s)
            return true;
    return false;
}
// GeoSoft counts as one of these types, so a reader that can't take GeoSoft files has to exclude
// them itself, as GetData_TabularModels does.
bool OdvIsAdoType(ST t)
{
    return t == ST::stAccess || t == ST::stCSV || t == ST::stGeoSoft || t == ST::stASCIIFile;
}
bool OdvIsDbxType(ST t)
{
    return t == ST::stFirebird || t == ST::stOracle || t == ST::stMSSQL;
}
bool OdvIsCloudType(ST t)
{
    return t == ST::stNbAccess || t == ST::stNbFirebird || t == ST::stNbMSSQL || t == ST::stNbOracle;
}
// Holds both the plain and the GERDA forms of the served databases. GetData uses it to decide
// whether a result as long as the record limit deserves a message.
bool IsCloudSubType(SST s)
{
    return OdvIn(s, {SST::sstNbAccess, SST::sstNbFirebird, SST::sstNbMSSQL, SST::sstNbOracle, SST::sstNbAccessGerda,
                     SST::sstNbFirebirdGerda, SST::sstNbMSSQLGerda, SST::sstNbOracleGerda});
}
// Subtypes whose models lie in a table with columns mapped by the user. Served forms are in this
// list too, so a source can be generic and cloud at the same time; GetData_TabularModels separates
// the two later.
bool IsGenericSubType(SST s)
{
    return OdvIn(s, {SST::sstAccess, SST::sstCSVCSV, SST::sstCSVTXT, SST::sstFirebird, SST::sstNbAccess,
                     SST::sstNbFirebird, SST::sstNbMSSQL, SST::sstOracle, SST::sstNbOracle, SST::sstMSSQL});
}
// An EKvError hands over its own QString message. Other exceptions carry bytes in the local 8-bit
// encoding, which have to be decoded before they are shown.
QString OdvErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
// Opening may fail without an exception, so the state is read back after SetOpen. The result is
// false for a null source as well, which lets callers pass GetSource() without a test of their
// own.
bool OdvOpenSource(TekKvSource *ASource)
{
    if (!ASource)
        return false;
    ASource->SetOpen(true);
    return ASource->GetOpen();
}
// Gives null for an empty name or when there is no source manager; callers have to test the
// result.
TekKvSource *OdvSourceNamed(const QString &AName)
{
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    if (!m || AName.isEmpty())
        return nullptr;
    return m->GetSource_Name(AName);
}
// Names from the project are checked with the catalogue checks of the
// point-table dataset and come back quoted.
QString OdvCheckedTable(TekKvSource *ASource, const QString &ATable)
{
    const TekKvDatasetTabular checker;
    TekTabularNames raw;
    raw.From = ATable;
    return checker.ResolveNames(ASource, raw).From;
}
QString OdvCheckedColumn(TekKvSource *ASource, const QString &ATable, const QString &AColumn)
{
    // Optional fields such as elevation or layer key may be unmapped. A blank name stays empty
    // here instead of being looked up in the catalogue.
    if (AColumn.trimmed().isEmpty())
        return {};
    const TekKvDatasetTabular checker;
    TekTabularNames raw;
    raw.From = ATable;
    // The X slot serves for whichever column is asked for, so one column is checked at a time
    // against its table.
    raw.X = AColumn;
    return checker.ResolveNames(ASource, raw).X;
}
// The column name a data set shows for a (possibly quoted or qualified) name.
QString OdvBareName(const QString &AName)
{
    QString n = AName.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    // The part before the last dot is a qualifier unless the name ends in a quote mark, because a
    // dot may then belong to the name. So t.MODEL gives MODEL, while [my.col] keeps its dot and
    // loses just the brackets below.
    if (dot >= 0 && !n.endsWith(QLatin1Char(']')) && !n.endsWith(QLatin1Char('"')))
        n = n.mid(dot + 1);
    if (n.size() >= 2
        && ((n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            || (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))))
        n = n.mid(1, n.size() - 2);
    return n;
}
QString FileNameOf(const TekKvSource *ASource)
{
    return ASource ? QFileInfo(ASource->GetSource()).fileName() : QString();
}
// Gives -1 for a null data set or an unmapped name, so callers treat a column that isn't mapped
// like one that isn't in the rows. Quoted names may be passed, since the quotes are stripped
// before the lookup.
int OdvField(TDataSet *AData, const QString &AName)
{
    if (!AData || AName.trimmed().isEmpty())
        return -1;
    return AData->FindFieldIndex(OdvBareName(AName));
}
// A GeoSoft header name goes into statements only as a plain identifier.
void CheckHeaderNames(const QStringList &AHeader)
{
    // Top_1 passes; 1Top and Rho-1 throw, one for its leading digit and the other for its hyphen.
    // Empty header cells are let through by the loop, as they name no column.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString &n : AHeader)
        if (!n.isEmpty() && !plain.match(n).hasMatch())
            throw ESourceError(QStringLiteral("Column name not allowed in a statement: ") + n);
}
const QString LimitMessage = QStringLiteral(": Maximum records reached for loading from Nimbora. Not all is loaded");
} // namespace

// The pointer belongs to the map entry, and the caller must not delete it. Null means that no
// group has this key.
TqmCoords *TekODVGroups::Find(const QString &AKey) const
{
    const auto it = Lists.find(AKey);
    return it == Lists.end() ? nullptr : it->second.get();
}

TekKvDatasetODV::TekKvDatasetODV()
    : FSourceInfoLayers(std::make_unique<TekKvSubSourceInfo>()),
      FFieldInfoLayers(std::make_unique<TekKvDatasetODVLayerFieldInfo>()),
      FLayerColumnInfo(std::make_unique<TekKvDatasetODVLayerColumnInfo>()),
      FDataColumnInfo(std::make_unique<TekKvDatasetODVDataColumnInfo>()),
      FRawDataSourceInfo(std::make_unique<TekKvSubSourceInfo>())
{
    FDatasetType = TekKvDatasetType::dstODV;
    FSourceTypeSet = TekKvSourceTypeSet{ST::stAccess,     ST::stCSV,     ST::stFirebird, ST::stNbAccess,
                                        ST::stNbFirebird, ST::stNbMSSQL, ST::stOracle,   ST::stNbOracle,
                                        ST::stMSSQL,      ST::stGeoSoft, ST::stASCIIFile};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstAccess,        SST::sstCSVCSV,          SST::sstCSVTXT,
                                              SST::sstFirebird,      SST::sstFirebirdGerda,   SST::sstAccessGerda,
                                              SST::sstNbAccessGerda, SST::sstNbFirebirdGerda, SST::sstNbMSSQLGerda,
                                              SST::sstOracle,        SST::sstOracleGerda,     SST::sstNbOracleGerda,
                                              SST::sstMSSQL,         SST::sstMSSQLGerda,      SST::sstGeoSoft_ODVLayers,
                                              SST::sstASCIIFile};
    FSourceInfoLayers->SourceTypeSet =
        TekKvSourceTypeSet{ST::stAccess, ST::stCSV, ST::stFirebird, ST::stOracle, ST::stMSSQL, ST::stGeoSoft};
    FRawDataSourceInfo->SourceTypeSet = TekKvSourceTypeSet{ST::stGeoSoft};
}

// Destroying the unique_ptr members needs their types to be complete, and they are complete here.
TekKvDatasetODV::~TekKvDatasetODV() = default;

bool TekKvDatasetODV::IsGerda(SST s)
{
    return OdvIn(s, {SST::sstFirebirdGerda, SST::sstAccessGerda, SST::sstNbAccessGerda, SST::sstNbFirebirdGerda,
                     SST::sstNbMSSQLGerda, SST::sstOracleGerda, SST::sstNbOracleGerda, SST::sstMSSQLGerda});
}

// The mode decides which columns the grouping code looks for and which reads are allowed. ASCII
// files share the GeoSoft mode, although GetData reads them as a mapped table when
// UseLayerFieldInfo is set; a test of the mode alone doesn't tell these two apart.
TekKvSourceModeODV TekKvDatasetODV::SourceModeOf(SST s)
{
    if (IsGerda(s))
        return TekKvSourceModeODV::smoGerda;
    if (IsGenericSubType(s))
        return TekKvSourceModeODV::smoGeneric;
    if (s == SST::sstNbPostGreSQL)
        return TekKvSourceModeODV::smoNbPortal;
    if (OdvIn(s, {SST::sstGeoSoft_ODVLayers, SST::sstASCIIFile, SST::sstTmpDB_GDB}))
        return TekKvSourceModeODV::smoGeoSoft;
    return TekKvSourceModeODV::smoNone;
}

// Without a source the mode is smoNone, which the mode tests in the readers turn away, so they
// need no null check before asking.
TekKvSourceModeODV TekKvDatasetODV::SourceMode() const
{
    const TekKvSource *s = GetSource();
    return s ? SourceModeOf(s->SourceSubType()) : TekKvSourceModeODV::smoNone;
}

// ---------------------------------------------------------------- persistence

void TekKvDatasetODV::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    // An object of another dataset class gives just the base part, and the cast yields null.
    // Assigning an object to itself stops here as well.
    const auto *o = dynamic_cast<const TekKvDatasetODV *>(Other);
    if (!o || o == this)
        return;
    DataType = o->DataType;
    DataSubType = o->DataSubType;
    Edition = o->Edition;
    LayersMoreThan = o->LayersMoreThan;
    LayersMoreThanUse = o->LayersMoreThanUse;
    LayersLessThan = o->LayersLessThan;
    LayersLessThanUse = o->LayersLessThanUse;
    SQLWhere = o->SQLWhere;
    ModelCount = o->ModelCount;
    UseLayerFieldInfo = o->UseLayerFieldInfo;
    MultiEditionImport = o->MultiEditionImport;
    EditionIDs = o->EditionIDs;
    // The raw-data reference is copied by content, so both datasets keep their own object.
    FRawDataSourceInfo->Assign(o->FRawDataSourceInfo.get());
}

bool TekKvDatasetODV::GetConfigEditorEnabled() const
{
    // The dialog reads the source's lists: it needs the source online.
    return GetOnLine();
}

QString TekKvDatasetODV::GetInfoString() const
{
    return QStringLiteral("Models=") + QString::number(ModelCount) + QLatin1Char(';') + GetInfoStringExtent()
           + GetInfoStringLimited();
}

void TekKvDatasetODV::SaveXML(QDomDocument &Doc, QDomElement &N)
{
    TekKvDataset::SaveXML(Doc, N);
    XMLWriteString(N, QStringLiteral("DataType"), DataType);
    XMLWriteString(N, QStringLiteral("DataSubType"), DataSubType);
    XMLWriteInteger(N, QStringLiteral("Edition"), Edition);
    XMLWriteIntArray(N, QStringLiteral("FEditionIDs"), EditionIDs);
    XMLWriteBool(N, QStringLiteral("FMultiEditionImport"), MultiEditionImport);
    XMLWriteInteger(N, QStringLiteral("LayersMoreThan"), LayersMoreThan);
    XMLWriteBool(N, QStringLiteral("LayersMoreThanUse"), LayersMoreThanUse);
    XMLWriteInteger(N, QStringLiteral("LayersLessThan"), LayersLessThan);
    XMLWriteBool(N, QStringLiteral("LayersLessThanUse"), LayersLessThanUse);
    XMLWriteString(N, QStringLiteral("SQLWhere"), SQLWhere);
    XMLWriteInteger(N, QStringLiteral("ModelCount"), ModelCount);
    XMLWriteBool(N, QStringLiteral("SupportsEdition"), FSupportsEdition);
    XMLWriteInteger(N, QStringLiteral("FLoadEvery"), LoadEvery);
    XMLWriteBool(N, QStringLiteral("FIsGerdaSupModel"), IsGerdaSupModel);
    XMLWriteInteger(N, QStringLiteral("FGerdaSupLayerParam"), GerdaSupLayerParam);
    FSourceInfoLayers->SaveXML(Doc, N, QStringLiteral("SourceInfoLayers"));
    FRawDataSourceInfo->SaveXML(Doc, N, QStringLiteral("RawDataSourceInfo"));
    FFieldInfoLayers->SaveXML(Doc, N, QStringLiteral("FieldNameInfo_Layers"));
    FLayerColumnInfo->SaveXML(Doc, N, QStringLiteral("FieldColInfo_Layers"));
    FDataColumnInfo->SaveXML(Doc, N, QStringLiteral("FieldColInfo_Data"));
}

void TekKvDatasetODV::LoadXML(const QDomDocument &Doc, const QDomElement &N, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, N, DecimalSep);
    DataType = XMLReadString(N, QStringLiteral("DataType"), DataType);
    DataSubType = XMLReadString(N, QStringLiteral("DataSubType"), DataSubType);
    Edition = XMLReadInteger(N, QStringLiteral("Edition"), Edition);
    // XMLReadIntArray is called only when the node exists. A project without it keeps the current
    // list of editions, as the other reads keep the current value by passing it as the default.
    if (!XMLFindChildNode(N, QStringLiteral("FEditionIDs")).isNull())
        XMLReadIntArray(N, QStringLiteral("FEditionIDs"), EditionIDs);
    MultiEditionImport = XMLReadBool(N, QStringLiteral("FMultiEditionImport"), MultiEditionImport);
    LayersMoreThan = XMLReadInteger(N, QStringLiteral("LayersMoreThan"), LayersMoreThan);
    LayersMoreThanUse = XMLReadBool(N, QStringLiteral("LayersMoreThanUse"), LayersMoreThanUse);
    LayersLessThan = XMLReadInteger(N, QStringLiteral("LayersLessThan"), LayersLessThan);
    LayersLessThanUse = XMLReadBool(N, QStringLiteral("LayersLessThanUse"), LayersLessThanUse);
    SQLWhere = XMLReadString(N, QStringLiteral("SQLWhere"), SQLWhere);
    ModelCount = XMLReadInteger(N, QStringLiteral("ModelCount"), ModelCount);
    FSupportsEdition = XMLReadBool(N, QStringLiteral("SupportsEdition"), FSupportsEdition);
    LoadEvery = XMLReadInteger(N, QStringLiteral("FLoadEvery"), LoadEvery);
    IsGerdaSupModel = XMLReadBool(N, QStringLiteral("FIsGerdaSupModel"), IsGerdaSupModel);
    GerdaSupLayerParam = XMLReadInteger(N, QStringLiteral("FGerdaSupLayerParam"), GerdaSupLayerParam);
    FSourceInfoLayers->LoadXML(Doc, N, QStringLiteral("SourceInfoLayers"));
    FRawDataSourceInfo->LoadXML(Doc, N, QStringLiteral("RawDataSourceInfo"));
    FFieldInfoLayers->LoadXML(Doc, N, QStringLiteral("FieldNameInfo_Layers"), DecimalSep);
    FLayerColumnInfo->LoadXML(Doc, N, QStringLiteral("FieldColInfo_Layers"), DecimalSep);
    FDataColumnInfo->LoadXML(Doc, N, QStringLiteral("FieldColInfo_Data"), DecimalSep);
    // UseLayerFieldInfo isn't stored. It follows from the mapping just read, so this line has to
    // come after FFieldInfoLayers->LoadXML.
    UseLayerFieldInfo = FFieldInfoLayers->HasValues();
    const TekKvSource *s = GetSource();
    // A CSV dataset may name no separate layer source. Its own source is filled in, because
    // GetData_TabularModels looks the layer source up by name and reports an error when it finds
    // none.
    if (s && s->GetSourceType() == ST::stCSV && FSourceInfoLayers->SourceName.isEmpty())
        FSourceInfoLayers->SourceName = s->SourceName();
}

// The dataset can depend on up to three sources: its own, the one with the layer table and the one
// with raw data. Empty references are skipped, so they don't match an empty argument.
bool TekKvDatasetODV::GetSourceInUse(const QString &ASourceName) const
{
    for (const QString &n : {SourceName(), FSourceInfoLayers->SourceName, FRawDataSourceInfo->SourceName})
        if (!n.isEmpty() && n.compare(ASourceName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The flag is cleared first, so a dataset without a source or with a source that isn't GERDA ends
// up without editions. StartModelRead calls this on each model read, after the source has been
// opened, because TableExists asks the database.
void TekKvDatasetODV::UpdateSupportsEdition()
{
    FSupportsEdition = false;
    TekKvSource *s = GetSource();
    if (!s || SourceMode() != TekKvSourceModeODV::smoGerda)
        return;
    // A served GERDA database always holds the editions table.
    FSupportsEdition =
        IsCloudGerda(s) || s->SourceSubType() == SST::sstNbOracleGerda || s->TableExists(QStringLiteral("MOEDITION"));
}

TekKvSource *TekKvDatasetODV::GetSource_Data() const
{
    if (SourceMode() != TekKvSourceModeODV::smoGeoSoft || FRawDataSourceInfo->SourceName.isEmpty())
        return nullptr;
    // The reference holds the file's path: the GeoSoft source of that file,
    // whatever its name (a second file of the same name gets a numbered one).
    if (TekKalvoraSourceManager *m = KalvoraSourceManager())
        for (int i = 0; i < m->Count(); ++i) {
            TekKvSource *s = m->Items(i);
            if (dynamic_cast<TekKvSourceGeoSoft *>(s)
                && s->GetSource().compare(FRawDataSourceInfo->SourceName, Qt::CaseInsensitive) == 0)
                return s;
        }
    // No loaded GeoSoft source has this path, so the file name is tried as a source name. The
    // result may be null, and GetData_Data_GeoSoft reports that.
    return OdvSourceNamed(QFileInfo(FRawDataSourceInfo->SourceName).fileName());
}

// ---------------------------------------------------------------- running

std::unique_ptr<TSqlQuery> TekKvDatasetODV::RunLines(TekKvSource *ASource, const QStringList &ASQL)
{
    // Stops generated SQL from reaching a served GERDA database. Callers branch to RunCloud or
    // ReadCloudList first; a new read that forgets to do so ends here with a message. For other
    // sources SQLParams goes along with the text.
    if (IsCloudGerda(ASource))
        throw ESourceError(QStringLiteral("Source %1: the cloud data service runs only the statements it knows; this "
                                          "read of the 1D models has none.")
                               .arg(ASource->SourceName()));
    return OpenSourceLines(ASource, ASQL, SQLParams);
}

// A null source gives false, because the dynamic_cast of null is null and the subtype isn't asked
// for. Callers rely on this when they pass GetSource() directly.
bool TekKvDatasetODV::IsCloudGerda(const TekKvSource *ASource)
{
    // The service's statements read every list of a served GERDA database;
    // the 1D models of its Firebird form come through the portal's web
    // interface instead (LoadModelsFromPortalGerda).
    return dynamic_cast<const TekKvSourceNimbora *>(ASource)
           && OdvIn(ASource->SourceSubType(),
                    {SST::sstNbAccessGerda, SST::sstNbMSSQLGerda, SST::sstNbOracleGerda, SST::sstNbFirebirdGerda});
}

// Doesn't return null: a source that isn't a cloud source and an answer without a data set both
// throw. The rows come back placed on the first one.
std::unique_ptr<TDataSet> TekKvDatasetODV::RunCloud(TekKvSource *ASource, const QString &AStatement,
                                                    const QVariantMap &ABind)
{
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(ASource);
    if (!cloud)
        throw ESourceError(QStringLiteral("The source of %1 is no cloud source").arg(DatasetName()));
    std::unique_ptr<TDataSet> rows = cloud->RunStatement(AStatement, ABind);
    if (!rows)
        throw ESourceError(
            QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
    rows->First();
    return rows;
}

// The extent query uses this selection without the box and the layer limits, which is why it is
// separate from CloudModelsBind. With type "(all)", a subtype X and edition 3 it gives an empty
// type, X and the list [3].
QVariantMap TekKvDatasetODV::CloudModelSelection(const QString &ADataType, const QString &ADataSubType,
                                                 int AEdition) const
{
    // As the local statements select: the checked editions alone, or the
    // data type, subtype and one edition ("(all)" and 0: any).
    QVariantList editions;
    QString type, subType;
    // With several editions checked, the type and subtype arguments and the single edition are
    // ignored; just the checked numbers go into the list.
    if (MultiEditionImport) {
        for (int id : EditionIDs)
            editions << id;
    } else {
        if (ADataType != QLatin1String("(all)"))
            type = ADataType;
        if (ADataSubType != QLatin1String("(all)"))
            subType = ADataSubType;
        if (AEdition != 0)
            editions << AEdition;
    }
    return {{QStringLiteral("editions"), editions},
            {QStringLiteral("datatype"), type},
            {QStringLiteral("datsubtype"), subType}};
}

// The layer limits and the box are bound on each call, whether in use or not, so the set of names
// stays the same for the statement. Only layerparam depends on the kind of model.
QVariantMap TekKvDatasetODV::CloudModelsBind(const TqmExtent &AExtent, const QString &ADataType,
                                             const QString &ADataSubType, int AEdition, int AMoreThan, int ALessThan,
                                             bool AMoreThanUse, bool ALessThanUse) const
{
    // The same bounds as the local statements use; no box without area.
    const bool box = AExtent.Width() > 0 && AExtent.Height() > 0;
    QVariantMap bind = CloudModelSelection(ADataType, ADataSubType, AEdition);
    // Without a box the bounds become -1e300 and 1e300, wide enough for any real coordinate to
    // pass. An extent with width but no height counts as no box.
    bind.insert(QStringLiteral("minx"), box ? SQLExtentBoundText(AExtent.MinX(), false).toDouble() : -1e300);
    bind.insert(QStringLiteral("maxx"), box ? SQLExtentBoundText(AExtent.MaxX(), true).toDouble() : 1e300);
    bind.insert(QStringLiteral("miny"), box ? SQLExtentBoundText(AExtent.MinY(), false).toDouble() : -1e300);
    bind.insert(QStringLiteral("maxy"), box ? SQLExtentBoundText(AExtent.MaxY(), true).toDouble() : 1e300);
    // A limit that is switched off is bound as a null value and not as 0, since 0 is a number of
    // layers the user could mean.
    bind.insert(QStringLiteral("morethan"), AMoreThanUse ? QVariant(AMoreThan) : QVariant());
    bind.insert(QStringLiteral("lessthan"), ALessThanUse ? QVariant(ALessThan) : QVariant());
    // FSrcMaxLimit must belong to the current source. StartModelRead sets it before a read, and
    // PreviewSQLLines sets it itself because it reads nothing.
    bind.insert(QStringLiteral("limit"), FSrcMaxLimit);
    if (IsGerdaSupModel)
        bind.insert(QStringLiteral("layerparam"), GerdaSupLayerParam);
    return bind;
}

// Reads the models with one statement and, when the metadata are due, the extent with a second
// one. Errors leave as exceptions and GetData_GerdaModels turns them into its own.
std::unique_ptr<TDataSet> TekKvDatasetODV::ReadCloudModels(TekKvSource *ASource, const TqmExtent &AExtent,
                                                           const QString &ADataType, const QString &ADataSubType,
                                                           const QString &ASQLWhere, int AEdition, int AMoreThan,
                                                           int ALessThan, bool AMoreThanUse, bool ALessThanUse)
{
    // The service takes bound values and no SQL text, so the user's own condition is handed to
    // RefuseOwnCondition before anything is built or sent.
    TekKvSourceNimbora::RefuseOwnCondition(ASource, ASQLWhere);
    const QVariantMap bind =
        CloudModelsBind(AExtent, ADataType, ADataSubType, AEdition, AMoreThan, ALessThan, AMoreThanUse, ALessThanUse);
    std::unique_ptr<TDataSet> rows =
        RunCloud(ASource, IsGerdaSupModel ? QStringLiteral("Gerda.SupModels") : QStringLiteral("Gerda.Models"), bind);
    if (MetaDataMustUpdate()) {
        // The null map makes the count use the GERDA column names MODEL, XUTM and YUTM. Counting
        // walks through the rows, so they are rewound below before the caller gets them.
        UpdateModelCounts(rows.get(), nullptr);
        // The rows just read are cut to the current box and to the layer limits. The source extent
        // should cover the whole selection, so it is asked for without them, and the old extent is
        // cleared first.
        const std::unique_ptr<TDataSet> ext = RunCloud(ASource, QStringLiteral("Gerda.ModelExtent"),
                                                       CloudModelSelection(ADataType, ADataSubType, AEdition));
        ExtentSource().Clear();
        if (ext)
            ExtentSourceFromDataSet(*ext, false);
        rows->First();
    }
    return rows;
}

// Builds the values for Generic.TableRows and runs nothing, so that ReadCloudTabularModels and the
// SQL preview use the same ones. What the service can't do is refused here with a message, before
// any request is made.
QVariantMap TekKvDatasetODV::CloudTabularModelsBind(const TekKvSource *ASource, const TekKvSubSourceInfo &ARef,
                                                    const TekKvDatasetODVLayerFieldInfo &AMap, const TqmExtent &AExtent,
                                                    const QString &ASQLWhere) const
{
    TekKvSourceNimbora::RefuseOwnCondition(ASource, ASQLWhere);
    // LoadEvery thins out the models of a read. The served statement has no such step, so a value
    // of 2 or more throws instead of quietly returning more models than asked for.
    if (LoadEvery > 1)
        throw ESourceError(QStringLiteral("Source %1: the cloud data service reads every model of a table; "
                                          "\"Load Every\" must be 1")
                               .arg(ASource->SourceName()));
    // The service gets plain names, so brackets, quotes and qualifiers are taken off. The same
    // stripping is used later to find the columns in the rows.
    const QString table = OdvBareName(ARef.TableName);
    const QString key = OdvBareName(AMap.FieldNamePrimaryKey), x = OdvBareName(AMap.FieldNameXPosition),
                  y = OdvBareName(AMap.FieldNameYPosition), top = OdvBareName(AMap.FieldNameLayerTop),
                  value = OdvBareName(AMap.FieldNameLayerValue), layer = OdvBareName(AMap.FieldNameLayerKey),
                  group = OdvBareName(AMap.FieldNameGroupKey);
    // Layer key, group, elevation and layer bottom may be missing; a layer model can be read
    // without them. The six names tested here can't be done without.
    if (table.isEmpty() || key.isEmpty() || x.isEmpty() || y.isEmpty() || top.isEmpty() || value.isEmpty())
        throw ESourceError(QStringLiteral("Source %1: the dataset names no layer table with model index, X, Y, top "
                                          "and value fields")
                               .arg(ASource->SourceName()));
    // The mapped columns; the service checks every name against the served
    // catalogue. The order of the local statement: group, model, layer (or
    // top); the same bounds as the local statement uses.
    QStringList columns;
    for (const QString *n : {&AMap.FieldNamePrimaryKey, &AMap.FieldNameLayerKey, &AMap.FieldNameGroupKey,
                             &AMap.FieldNameXPosition, &AMap.FieldNameYPosition, &AMap.FieldNameElevation,
                             &AMap.FieldNameLayerTop, &AMap.FieldNameLayerBottom, &AMap.FieldNameLayerValue})
        columns << OdvBareName(*n);
    // The sort order matters to the readers: they compare each row with the one before, so the
    // layers of a model and the models of a line have to be neighbours. Without a layer key the
    // layer top orders the layers within a model.
    QVariantMap bind = TekKvSourceNimbora::TableRowsBind(table, columns, {group, key, layer.isEmpty() ? top : layer}, x,
                                                         y, AExtent, FSrcMaxLimit);
    // One line: the group column equal to the group name, bound.
    if (!FGroupFilter.isNull()) {
        if (group.isEmpty())
            throw ESourceError(
                QStringLiteral("Source %1: the dataset names no grouping field").arg(ASource->SourceName()));
        bind.insert(QStringLiteral("wherecolumns"), QVariantList{group});
        bind.insert(QStringLiteral("whereops"), QVariantList{QStringLiteral("=")});
        bind.insert(QStringLiteral("wherevalues"), QVariantList{FGroupFilter});
    }
    return bind;
}

std::unique_ptr<TDataSet> TekKvDatasetODV::ReadCloudTabularModels(TekKvSourceNimbora *ASource,
                                                                  const TekKvSubSourceInfo &ARef,
                                                                  const TekKvDatasetODVLayerFieldInfo &AMap,
                                                                  const TqmExtent &AExtent, const QString &ASQLWhere)
{
    const QVariantMap bind = CloudTabularModelsBind(ASource, ARef, AMap, AExtent, ASQLWhere);
    std::unique_ptr<TDataSet> rows = RunCloud(ASource, QStringLiteral("Generic.TableRows"), bind);
    const QString x = OdvBareName(AMap.FieldNameXPosition), y = OdvBareName(AMap.FieldNameYPosition);
    if (MetaDataMustUpdate()) {
        UpdateModelCounts(rows.get(), &AMap);
        // The extent of the positions read.
        ExtentSource().Clear();
        // The extent comes from the rows themselves, so it covers the positions inside the box and
        // the record limit of this read. Served GERDA models differ, as they ask for the extent
        // separately.
        TekKvSourceNimbora::RowsExtent(rows.get(), x, y, ExtentSource());
    }
    rows->First();
    return rows;
}

// Runs a served statement for lists and single models. It shows an error itself and returns null;
// FLastReadFailed then tells a failed statement from a source that couldn't be opened, which also
// gives null.
std::unique_ptr<TDataSet> TekKvDatasetODV::ReadCloudList(const QString &AStatement, const QVariantMap &ABind)
{
    FLastReadFailed = false;
    TekKvSource *src = GetSource();
    if (!OdvOpenSource(src))
        return nullptr;
    try {
        return RunCloud(src, AStatement, ABind);
    } catch (const std::exception &ex) {
        FLastReadFailed = true;
        ShowGetDataError(src, OdvErrorText(ex));
        return nullptr;
    }
}

// Common start of the model reads. It returns null when there is no source or when it doesn't
// open, and the readers then give back no rows. The calls after the opening depend on it, as
// UpdateSupportsEdition may query the tables.
TekKvSource *TekKvDatasetODV::StartModelRead()
{
    TekKvSource *src = GetSource();
    if (!OdvOpenSource(src))
        return nullptr;
    UpdateSupportsEdition();
    FSrcMaxLimit = src->SrcMaxLimit();
    // Cleared for each read. UpdateModelCounts sets it again when the rows reach the limit, so it
    // describes a read that updated the metadata.
    FSrcMaxLimited = false;
    return src;
}

// ---------------------------------------------------------------- model reads

std::unique_ptr<TDataSet> TekKvDatasetODV::GetData(bool AUseLineNo)
{
    // Reads with the dataset's own settings. The long form lets a caller try other settings
    // without storing them in the dataset.
    return GetData(FLayerColumnInfo.get(), FSourceInfoLayers.get(), FFieldInfoLayers.get(), GetExtent(), DataType,
                   DataSubType, SQLWhere, Edition, LayersMoreThan, LayersLessThan, LayersMoreThanUse, LayersLessThanUse,
                   AUseLineNo);
}

// Chooses the reader by subtype and shows exceptions to the user, so failure normally arrives as
// null. Null is also the answer when no branch takes the subtype, for example a portal source or
// served Firebird GERDA, whose points come through GetData_Points_Grouped_Nb.
std::unique_ptr<TDataSet> TekKvDatasetODV::GetData(const TekKvDatasetODVLayerColumnInfo *ALayerColumnInfo,
                                                   const TekKvSubSourceInfo *ASourceInfoLayers,
                                                   const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers,
                                                   const TqmExtent &AExtent, const QString &ADataType,
                                                   const QString &ADataSubType, const QString &ASQLWhere, int AEdition,
                                                   int AMoreThan, int ALessThan, bool AMoreThanUse, bool ALessThanUse,
                                                   bool AUseLineNo)
{
    TekKvSource *src = GetSource();
    if (!src)
        return nullptr;
    const SST s = src->SourceSubType();
    std::unique_ptr<TDataSet> rows;
    bool checkLimit = false;
    try {
        // This test has to come before the GeoSoft branch, which also accepts sstASCIIFile. An
        // ASCII file with mapped fields is read as a table; without them it falls through and is
        // read by its header columns.
        if (IsGenericSubType(s) || (s == SST::sstASCIIFile && UseLayerFieldInfo)) {
            rows = GetData_TabularModels(ASourceInfoLayers, AFieldInfoLayers, AExtent, ASQLWhere);
            checkLimit = true;
        } else if (IsGerda(s) && s != SST::sstNbFirebirdGerda) {
            rows = GetData_GerdaModels(AExtent, ADataType, ADataSubType, ASQLWhere, AEdition, AMoreThan, ALessThan,
                                       AMoreThanUse, ALessThanUse, AUseLineNo);
            checkLimit = true;
        } else if (OdvIn(s, {SST::sstGeoSoft_ODVLayers, SST::sstTmpDB_GDB, SST::sstASCIIFile})) {
            rows = GetData_GeoSoftModels(ALayerColumnInfo, &AExtent, ASQLWhere, false);
        }
    } catch (const std::exception &ex) {
        rows.reset();
        ShowGetDataError(src, OdvErrorText(ex));
        return nullptr;
    }
    // As many rows as the limit are taken as a cut result: with a limit of 5000, a read of 5000
    // rows brings the message and one of 4999 doesn't. A limit of 0 means none. Local databases
    // don't bring the message.
    if (rows && checkLimit && IsCloudSubType(s) && src->SrcMaxLimit() > 0 && rows->RecordCount() == src->SrcMaxLimit())
        AskUser(DatasetName() + LimitMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return rows;
}

std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_GerdaModels(const TqmExtent &AExtent, const QString &ADataType,
                                                               const QString &ADataSubType, const QString &ASQLWhere,
                                                               int AEdition, int AMoreThan, int ALessThan,
                                                               bool AMoreThanUse, bool ALessThanUse, bool AUseLineNo)
{
    TekKvSource *src = StartModelRead();
    if (!src)
        return nullptr;
    const ST type = src->GetSourceType();
    // A subtype alone isn't enough, because the source type decides how a statement can be run.
    // Types that this reader doesn't handle give null without a message.
    if (!(type == ST::stAccess || type == ST::stCSV || OdvIsDbxType(type) || type == ST::stNbAccess
          || type == ST::stNbMSSQL || type == ST::stNbOracle))
        return nullptr;
    // UpdateMetaData looks at this flag after the read to know whether the rows carry mapped
    // column names or the fixed GERDA ones.
    FLastReadTabular = false;
    try {
        if (IsCloudGerda(src))
            return ReadCloudModels(src, AExtent, ADataType, ADataSubType, ASQLWhere, AEdition, AMoreThan, ALessThan,
                                   AMoreThanUse, ALessThanUse);
        QStringList sql;
        GenerateSQL(src, sql, AExtent, ADataType, ADataSubType, ASQLWhere, AEdition, AMoreThan, ALessThan, AMoreThanUse,
                    ALessThanUse, AUseLineNo);
        std::unique_ptr<TSqlQuery> q = RunLines(src, sql);
        if (q && MetaDataMustUpdate()) {
            UpdateModelCounts(q.get(), nullptr);
            // This statement gets the selection but no extent and no layer limits, so the result
            // covers the models outside the current box too.
            UpdateExtentSource(src, GenerateSQL_MinMaxXY_Gerda(src, ADataType, ADataSubType, ASQLWhere, AEdition));
            q->First();
        }
        return q;
    } catch (const std::exception &ex) {
        // Unlike the tabular and GeoSoft readers, this one shows no message itself. It puts the
        // text into a NimboraException and leaves the reporting to the caller.
        throw NimboraException(QStringLiteral("Nimbora ODV download failed ") + OdvErrorText(ex));
    }
}

// Two sources are involved: the dataset's own, which sets the limit and the allowed type, and the
// one that holds the layer table. They may be the same, as for a CSV dataset. Errors are shown
// here and give null.
std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_TabularModels(const TekKvSubSourceInfo *ASourceInfoLayers,
                                                                 const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers,
                                                                 const TqmExtent &AExtent, const QString &ASQLWhere)
{
    TekKvSource *own = StartModelRead();
    if (!own || !ASourceInfoLayers || !AFieldInfoLayers)
        return nullptr;
    const ST type = own->GetSourceType();
    // GeoSoft is one of the OdvIsAdoType types, so it has to be excluded by name.
    if (!(OdvIsAdoType(type) || OdvIsDbxType(type) || OdvIsCloudType(type)) || type == ST::stGeoSoft)
        return nullptr;
    FLastReadTabular = true;
    TekKvSource *layers = OdvSourceNamed(ASourceInfoLayers->SourceName);
    std::unique_ptr<TSqlQuery> q;
    try {
        if (!layers)
            throw ESourceError(QStringLiteral("Source not found: ") + ASourceInfoLayers->SourceName);
        if (!OdvOpenSource(layers))
            throw ESourceError(QStringLiteral("Source not open: ") + layers->SourceName());
        // A served database checks the names itself and runs only its
        // statements.
        if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(layers))
            return ReadCloudTabularModels(cloud, *ASourceInfoLayers, *AFieldInfoLayers, AExtent, ASQLWhere);
        // The table and every column are checked against the catalogue and quoted.
        const auto *csv = dynamic_cast<const TekKvSourceCSV *>(layers);
        // The statement builder and the catalogue need the table that stands for the CSV file. For
        // other sources the table chosen by the user is taken.
        const QString rawTable = csv ? csv->FileTableName() : ASourceInfoLayers->TableName;
        TekKvSubSourceInfo ref;
        ref.Assign(ASourceInfoLayers);
        ref.TableName = OdvCheckedTable(layers, rawTable);
        TekKvDatasetODVLayerFieldInfo map;
        // The quoted names go into a copy. The caller's mapping keeps the names as chosen, and it
        // is usually the dataset's own mapping that gets saved to the project.
        map.Assign(AFieldInfoLayers);
        for (QString *n : {&map.FieldNamePrimaryKey, &map.FieldNameLayerKey, &map.FieldNameGroupKey,
                           &map.FieldNameXPosition, &map.FieldNameYPosition, &map.FieldNameElevation,
                           &map.FieldNameLayerTop, &map.FieldNameLayerBottom, &map.FieldNameLayerValue})
            *n = OdvCheckedColumn(layers, rawTable, *n);
        QStringList sql;
        GenerateSQL_TabularModels(own, layers, sql, AExtent, ASQLWhere, ref, map);
        // Relies on GenerateSQL_TabularModels putting the table on the fourth line, index 3. If
        // the layout of that statement changes, this index has to change with it, or another line
        // is overwritten.
        if (csv) // the file's table as checked, not its bare file name
            sql[3] = QStringLiteral("  ") + ref.TableName;
        q = RunLines(layers, sql);
        if (q && MetaDataMustUpdate()) {
            // The mapping with the unquoted names is enough here, because OdvField strips quotes
            // before it looks a column up.
            UpdateModelCounts(q.get(), AFieldInfoLayers);
            QString ext = GenerateSQL_MinMaxXY_Tabular(layers, ref, map, SQLWhere);
            // The line break and the two spaces belong to the search text, so the file name is
            // replaced where it starts an indented line and not where it appears inside another
            // name.
            if (csv)
                ext.replace(QStringLiteral("\n  ") + FileNameOf(layers), QStringLiteral("\n  ") + ref.TableName);
            UpdateExtentSource(layers, ext);
            q->First();
        }
    } catch (const std::exception &ex) {
        q.reset();
        // The layer source is named in the message when it was found, as that is where the
        // statement ran. Otherwise the dataset's own source stands in for it.
        ShowGetDataError(layers ? layers : own, OdvErrorText(ex));
        return nullptr;
    }
    return q;
}

// Reads a file whose columns are known by their place in the header. The column description comes
// from the caller, so the import dialog can pass settings that aren't stored yet.
std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_GeoSoftModels(const TekKvDatasetODVLayerColumnInfo *K,
                                                                 const TqmExtent *AExtent, const QString &ASQLWhere,
                                                                 bool APreview)
{
    TekKvSource *src = StartModelRead();
    if (!src || !K)
        return nullptr;
    const ST type = src->GetSourceType();
    if (type != ST::stGeoSoft && type != ST::stASCIIFile)
        return nullptr;
    FLastReadTabular = false;
    std::unique_ptr<TSqlQuery> q;
    try {
        // Must come before the statement is generated, because the names of the header become part
        // of its text.
        CheckHeaderNames(K->HeaderSL);
        QStringList sql;
        GenerateSQL_GeoSoftModels(src, sql, AExtent, ASQLWhere, *K, APreview);
        q = RunLines(src, sql);
        if (q && MetaDataMustUpdate()) {
            UpdateModelCounts(q.get(), nullptr);
            UpdateExtentSource(src, GenerateSQL_MinMaxXY_GeoSoft(src, *K, SQLWhere));
            q->First();
        }
    } catch (const std::exception &ex) {
        q.reset();
        ShowGetDataError(src, OdvErrorText(ex));
        return nullptr;
    }
    return q;
}

// ---------------------------------------------------------------- metadata and points

void TekKvDatasetODV::UpdateModelCounts(TDataSet *AData, const TekKvDatasetODVLayerFieldInfo *AMap)
{
    // With a null data set the counts become 0 and an empty preview is drawn, so old points don't
    // stay on the screen.
    MetaDataUpdated();
    kv::TWaitCursor wait;
    auto points = std::make_unique<TqmCoords>();
    ModelCount = 0;
    SetRecordCount(0);
    if (AData) {
        QString key, x, y;
        const TekKvSource *src = GetSource();
        const ST type = src ? src->GetSourceType() : ST::stNone;
        // The column names depend on who wrote the rows: the mapping for tables, the header for
        // files, the portal's settings for portal sources, and fixed names for GERDA. Passing a
        // null map for tabular rows would make the search use the wrong names.
        if (AMap) {
            key = AMap->FieldNamePrimaryKey;
            x = AMap->FieldNameXPosition;
            y = AMap->FieldNameYPosition;
        } else if (type == ST::stGeoSoft || type == ST::stASCIIFile) {
            const auto &K = *FLayerColumnInfo;
            key = K.GetFieldName(K.ColIndexKey);
            x = K.GetFieldName(K.ColXPosition);
            y = K.GetFieldName(K.ColYPosition);
        } else if (src && src->SourceSubType() == SST::sstNbPostGreSQL) {
            key = QStringLiteral("id");
            x = NbSettings().X_Field();
            y = NbSettings().Y_Field();
        } else {
            key = QStringLiteral("MODEL");
            x = QStringLiteral("XUTM");
            y = QStringLiteral("YUTM");
        }
        const int ik = OdvField(AData, key), ix = OdvField(AData, x), iy = OdvField(AData, y);
        AData->DisableControls();
        QString lastKey;
        double lastX = 0, lastY = 0;
        int records = 0;
        for (AData->First(); !AData->Eof(); AData->Next()) {
            ++records;
            const QString k = ik >= 0 && !AData->IsNull(ik) ? AData->AsString(ik) : QString();
            const double px = ix >= 0 && !AData->IsNull(ix) ? AData->AsFloat(ix) : 0.0;
            const double py = iy >= 0 && !AData->IsNull(iy) ? AData->AsFloat(iy) : 0.0;
            // A model has one row for each layer, and only a change from the row before starts a
            // new one. Rows with key and position (1,10,20), (1,10,20), (2,10,20) give 2 models
            // and 3 records. Rows that aren't sorted by model would be counted more than once.
            if (k != lastKey || px != lastX || py != lastY) {
                ++ModelCount;
                points->AddNew(px, py, 0.0);
                lastKey = k;
                lastX = px;
                lastY = py;
            }
        }
        AData->EnableControls();
        AData->First();
        SetRecordCount(records);
    }
    DrawPreviewPoints(points.get(), GetExtent());
    // Compares the rows just counted with the limit of this read, so SetRecordCount has to run
    // first. A limit of 0 never counts as reached.
    FSrcMaxLimited = FSrcMaxLimit > 0 && RecordCount() == FSrcMaxLimit;
}

void TekKvDatasetODV::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    // The flag is switched off during the read so that the reader doesn't count the models and
    // fetch the extent as a side effect. The count is done once, below, and the flag is put back
    // even when no rows came.
    const bool due = MetaDataMustUpdate();
    SetMetaDataMustUpdate(false);
    std::unique_ptr<TDataSet> rows = GetData(false);
    SetMetaDataMustUpdate(due);
    if (!rows)
        return;
    // FLastReadTabular was set by the read just made, so it matches these rows and not the
    // settings.
    UpdateModelCounts(rows.get(), FLastReadTabular ? FFieldInfoLayers.get() : nullptr);
    rows.reset();
    // Reached only after a successful read, so a failed one leaves the stored cache as it was. The
    // rows are released before it.
    SaveCache();
}

// Gives one point for each model, with its elevation and key. The result is an empty list, not
// null, when there are no data or no X and Y columns, and the rows are left on the first one.
std::unique_ptr<TqmCoords> TekKvDatasetODV::GetPointsFromDataSet(TDataSet *AData) const
{
    auto coords = std::make_unique<TqmCoords>();
    if (!AData)
        return coords;
    kv::TWaitCursor wait;
    const bool gerda = SourceMode() == TekKvSourceModeODV::smoGerda;
    const TekKvDatasetODVLayerFieldInfo &M = *FFieldInfoLayers;
    const int ik = OdvField(AData, gerda ? QStringLiteral("MODEL") : M.FieldNamePrimaryKey);
    const int ix = OdvField(AData, gerda ? QStringLiteral("XUTM") : M.FieldNameXPosition);
    const int iy = OdvField(AData, gerda ? QStringLiteral("YUTM") : M.FieldNameYPosition);
    const int ie = OdvField(AData, gerda ? QStringLiteral("ELEVATION") : M.FieldNameElevation);
    if (ix < 0 || iy < 0)
        return coords;
    AData->DisableControls();
    QString lastKey;
    double lastX = 0, lastY = 0;
    for (AData->First(); !AData->Eof(); AData->Next()) {
        // A position without X/Y is left out (never put at 0,0).
        if (AData->IsNull(ix) || AData->IsNull(iy))
            continue;
        const QString k = ik >= 0 && !AData->IsNull(ik) ? AData->AsString(ik) : QString();
        const double x = AData->AsFloat(ix), y = AData->AsFloat(iy);
        // The further layers of a model repeat its key and position and are skipped. Two models at
        // the same place with different keys still give two points, but only if there is a key
        // column.
        if (k == lastKey && x == lastX && y == lastY)
            continue;
        const double z = ie >= 0 && !AData->IsNull(ie) ? AData->AsFloat(ie) : 0.0;
        coords->AddNew(x, y, z, k);
        lastKey = k;
        lastX = x;
        lastY = y;
    }
    AData->EnableControls();
    AData->First();
    return coords;
}

// Null means that the read failed or isn't possible for this source; an empty list means that it
// worked but gave no positions.
std::unique_ptr<TqmCoords> TekKvDatasetODV::GetData_Points()
{
    std::unique_ptr<TDataSet> rows = GetData(false);
    if (!rows)
        return nullptr;
    return GetPointsFromDataSet(rows.get());
}

// ---------------------------------------------------------------- grouping

QString TekKvDatasetODV::LineKey(const QString &ALineValue)
{
    QString digits;
    for (const QChar c : ALineValue)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return ALineValue.trimmed();
    bool ok = false;
    // The conversion to a number also drops leading zeros. It fails above the 64-bit range:
    // 00018446744073709551616 then loses its zeros in the loop below and keeps its 20 digits.
    const qint64 n = digits.toLongLong(&ok);
    if (ok)
        return QString::number(n);
    // Longer than 64 bits: the digits without leading zeros.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}

std::unique_ptr<TekODVGroups> TekKvDatasetODV::GetData_Points_Grouped(double &AMaxElevation, double &AMinElevation,
                                                                      double &AMaxDepth)
{
    kv::TWaitCursor wait;
    const TekKvSource *src = GetSource();
    // Served Firebird GERDA has the GERDA mode but no rows from GetData, so it must be sent to the
    // web interface together with the portal sources. The other served databases give rows and go
    // the other way.
    if (SourceMode() == TekKvSourceModeODV::smoNbPortal || (src && src->SourceSubType() == SST::sstNbFirebirdGerda))
        return GetData_Points_Grouped_Nb(AMaxElevation, AMinElevation, AMaxDepth);
    return GetData_Points_Grouped_Not_Nb(AMaxElevation, AMinElevation, AMaxDepth);
}

// Asks the portal's web interface for the points and parses the JSON answer. The three limits are
// written only once an answer is being parsed, so a caller shouldn't use them when the result is
// null.
std::unique_ptr<TekODVGroups> TekKvDatasetODV::GetData_Points_Grouped_Nb(double &AMaxElevation, double &AMinElevation,
                                                                         double &AMaxDepth)
{
    try {
        const TekKvSourceModeODV mode = SourceMode();
        if (mode != TekKvSourceModeODV::smoNbPortal && mode != TekKvSourceModeODV::smoGerda)
            return nullptr;
        const TekKalvoraGlobal *global = KalvoraGlobal();
        // Without the global settings object the time allowed is 60000.
        TfRestResources rest(nullptr, global ? global->PortalOnlineTimeout() : 60000);
        QString json;
        QString url;
        bool ok = false;
        if (mode == TekKvSourceModeODV::smoNbPortal) {
            int portalId = 0;
            QString portalName;
            QString modelGuid;
            bool portalCoords = false;
            GetPortalSettings(portalId, portalName, modelGuid, portalCoords);
            ok = rest.GetData_Points_Grouped(portalId, portalName, modelGuid, portalCoords, 1, 1, json, url);
        } else {
            int portalId = 0;
            QString path, user, pwd, type, subType, edition, whyNot;
            // The reason filled in by GetNbSettingsGERDA is shown as it stands. An answer that
            // isn't ok, further down, gives null without a message.
            if (!GetNbSettingsGERDA(portalId, path, user, pwd, type, subType, edition, whyNot)) {
                ShowGetDataError(nullptr, whyNot);
                return nullptr;
            }
            ok = rest.Get_Points_Grouped_GERDA(path, portalId, user, pwd, edition, type, subType, 1, json, url);
        }
        if (!ok)
            return nullptr;
        return GetData_Points_Grouped_From_JSon(json, AMaxElevation, AMinElevation, AMaxDepth);
    } catch (const std::exception &ex) {
        ShowGetDataError(nullptr, OdvErrorText(ex));
    }
    return nullptr;
}

// Collects what the portal request needs from the shared settings. The name stays empty when the
// source isn't a cloud source, and of several chosen models the first ID alone is passed on.
void TekKvDatasetODV::GetPortalSettings(int &APortalId, QString &APortalName, QString &AModelGuid,
                                        bool &IsPortalCoords) const
{
    APortalId = NbSettings().PortalID;
    APortalName.clear();
    if (const auto *cloud = dynamic_cast<const TekKvSourceNimbora *>(GetSource()))
        APortalName = cloud->DataName();
    AModelGuid = NbSettings().IDList().isEmpty() ? QString() : NbSettings().IDList().first();
    IsPortalCoords = NbSettings().CoordMode == TNbCoordMode::cmPortal;
}

// Fills in the request for a served GERDA database. On false, AWhyNot holds the reason and the
// other values must not be used, since they have just been cleared. AWhyNot isn't touched on
// success.
bool TekKvDatasetODV::GetNbSettingsGERDA(int &APortalId, QString &ADatabasePath, QString &AUSer, QString &APwd,
                                         QString &AType, QString &ASubType, QString &AEdition, QString &AWhyNot) const
{
    APortalId = 0;
    ADatabasePath.clear();
    AUSer.clear();
    APwd.clear();
    AType.clear();
    ASubType.clear();
    AEdition.clear();
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(GetSource());
    if (!cloud) {
        AWhyNot = QStringLiteral("1D models of ") + DatasetName() + QStringLiteral(": the source is no cloud source");
        return false;
    }
    // The entry is read again (the service may have moved the database).
    cloud->SetOpen(true);
    // The location and the login are taken from the entry of the opened source, so a source that
    // doesn't open ends the call with its own last error.
    if (!cloud->GetOpen()) {
        AWhyNot = QStringLiteral("1D models of ") + DatasetName() + QStringLiteral(": ") + cloud->LastError();
        return false;
    }
    const TekNbTOCRecord &rec = cloud->TOCRecord();
    // Puts the text between single quotes and doubles those inside it, as SQL text needs: a'b
    // becomes 'a''b'. The parameter is a copy, so the dataset's own settings aren't changed by the
    // replacement.
    auto quoted = [](QString AText) {
        return QLatin1Char('\'') + AText.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    APortalId = rec.PortalID;
    ADatabasePath = rec.SrcDirectory + QLatin1Char('\\') + rec.SrcDatabase;
    AUSer = rec.SrcUserName;
    APwd = rec.SrcPassword;
    AType = quoted(DataType);
    // No subtype chosen: every subtype, as for "(all)".
    ASubType =
        DataSubType.isEmpty() || DataSubType == QLatin1String("(all)") ? QStringLiteral("Empty") : quoted(DataSubType);
    // "Empty" is the word sent when there is no restriction, and it goes without quotes so that it
    // differs from a quoted value. Edition 0 gives Empty and edition 7 gives 7.
    AEdition = Edition == 0 ? QStringLiteral("Empty") : QString::number(Edition);
    return true;
}

// Reads all models and groups them by line. Unlike the portal path there is no catch here, so an
// exception from GroupRows reaches the caller.
std::unique_ptr<TekODVGroups> TekKvDatasetODV::GetData_Points_Grouped_Not_Nb(double &AMaxElevation,
                                                                             double &AMinElevation, double &AMaxDepth)
{
    AMaxElevation = std::numeric_limits<double>::max();
    AMaxDepth = std::numeric_limits<double>::max();
    const TekKvSourceModeODV mode = SourceMode();
    if (mode != TekKvSourceModeODV::smoGerda && mode != TekKvSourceModeODV::smoGeneric
        && mode != TekKvSourceModeODV::smoGeoSoft)
        return nullptr;
    // Without a line column the rows can't be grouped. The user is told before the models are
    // read, which may take long. GERDA isn't tested, since its line column has a fixed name.
    if ((mode == TekKvSourceModeODV::smoGeneric && FFieldInfoLayers->FieldNameGroupKey.isEmpty())
        || (mode == TekKvSourceModeODV::smoGeoSoft && !FLayerColumnInfo->HasGrouping())) {
        AskUser(QStringLiteral("Profiles cannot be added since no line information column was selected during "
                               "import."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return nullptr;
    }
    // True asks the GERDA statement for the line number, which GroupRows needs as the LINENO
    // column. The other readers take no notice of it.
    std::unique_ptr<TDataSet> rows = GetData(true);
    if (!rows)
        return nullptr;
    return GroupRows(rows.get(), AMaxElevation, AMinElevation, AMaxDepth);
}

// Makes one list of points for each run of rows with the same line, and finds the elevation and
// depth limits in the same pass. The rows must be sorted by line and position. The source mode
// decides the column names, so the rows have to come from this dataset's current source.
std::unique_ptr<TekODVGroups> TekKvDatasetODV::GroupRows(TDataSet *ARows, double &AMaxElevation, double &AMinElevation,
                                                         double &AMaxDepth) const
{
    AMaxElevation = std::numeric_limits<double>::max();
    AMaxDepth = std::numeric_limits<double>::max();
    if (!ARows)
        return nullptr;
    const TekKvSourceModeODV mode = SourceMode();
    QString g, p, x, y, e, d;
    bool depths = true;
    if (mode == TekKvSourceModeODV::smoGeneric) {
        const auto &M = *FFieldInfoLayers;
        g = M.FieldNameGroupKey;
        p = M.FieldNamePrimaryKey;
        x = M.FieldNameXPosition;
        y = M.FieldNameYPosition;
        e = M.FieldNameElevation;
        d = M.FieldNameLayerBottom;
    } else if (mode == TekKvSourceModeODV::smoGeoSoft) {
        const auto &K = *FLayerColumnInfo;
        g = K.GetFieldName(K.ColGroupKey);
        p = K.GetFieldName(K.ColModelKey);
        x = K.GetFieldName(K.ColXPosition);
        y = K.GetFieldName(K.ColYPosition);
        if (K.HasElevation())
            e = K.GetFieldName(K.ColElevation);
        // The top of the last layer is the deepest value a file row has. With NoLayers 5 it is
        // entry 4 of the array; the size test keeps the index inside it. Without layers d stays
        // empty and the depth isn't followed.
        if (K.NoLayers > 0 && std::size_t(K.NoLayers) <= K.ColLayerTopArray().size())
            d = K.GetFieldName(K.ColLayerTopArray()[std::size_t(K.NoLayers - 1)]);
        depths = K.IsDepths;
    } else if (mode == TekKvSourceModeODV::smoGerda) {
        // Rows of this kind are grouped by model instead of by line number.
        g = IsGerdaSupModel ? QStringLiteral("MODEL") : QStringLiteral("LINENO");
        p = QStringLiteral("POSITION");
        x = QStringLiteral("XUTM");
        y = QStringLiteral("YUTM");
        e = QStringLiteral("ELEVATION");
        d = QStringLiteral("DEPTOP");
    } else {
        return nullptr;
    }
    const int ig = OdvField(ARows, g), ip = OdvField(ARows, p), ix = OdvField(ARows, x), iy = OdvField(ARows, y);
    const int ie = OdvField(ARows, e), id = OdvField(ARows, d);
    // Line, position and X/Y are needed for each point. Elevation and depth are optional: their
    // index may be -1, and it is tested at each use.
    if (ig < 0 || ip < 0 || ix < 0 || iy < 0)
        throw ESourceError(QStringLiteral("The model rows lack the line, position or X/Y column"));
    auto groups = std::make_unique<TekODVGroups>();
    std::set<QString> used;
    ARows->DisableControls();
    ARows->First();
    if (!ARows->Eof()) {
        if (ie >= 0 && !ARows->IsNull(ie))
            AMaxElevation = AMinElevation = ARows->AsFloat(ie);
        if (id >= 0 && !ARows->IsNull(id))
            AMaxDepth = ARows->AsFloat(id);
    }
    QString currentGroup;
    bool haveGroup = false;
    TqmCoords *current = nullptr;
    double lastX = 0, lastY = 0, elevation = 0;
    qint64 lastPos = 0;
    for (; !ARows->Eof(); ARows->Next()) {
        if (ARows->IsNull(ig) || ARows->IsNull(ip) || ARows->IsNull(ix) || ARows->IsNull(iy))
            continue;
        const QString gk = LineKey(ARows->AsString(ig));
        if (!haveGroup || gk != currentGroup) {
            QString key = gk;
            for (int n = 1; used.count(key); ++n)
                key = gk + QLatin1Char('_') + QString::number(n);
            used.insert(key);
            auto list = std::make_unique<TqmCoords>();
            current = list.get();
            // Keys keeps the order in which the lines were read, while Lists is for finding them
            // by name. Both have to get the same key.
            groups->Keys << key;
            groups->Lists[key] = std::move(list);
            // The plain key is remembered, not the numbered one, because the next row is compared
            // by its plain key. With 12_1 here each row would open a new group.
            currentGroup = gk;
            haveGroup = true;
        }
        const double px = ARows->AsFloat(ix), py = ARows->AsFloat(iy);
        const qint64 pp = ARows->AsLargeInt(ip);
        // The last position is carried over from one line to the next. The test for an empty list
        // makes sure that a line beginning where the previous one ended still gets its first
        // point.
        if (px != lastX || py != lastY || pp != lastPos || current->IsEmpty()) {
            elevation = ie >= 0 && !ARows->IsNull(ie) ? ARows->AsFloat(ie) : 0.0;
            current->AddNew(px, py, elevation, double(pp));
            lastX = px;
            lastY = py;
            lastPos = pp;
        }
        if (ie >= 0 && !ARows->IsNull(ie)) {
            AMaxElevation = std::max(AMaxElevation, elevation);
            AMinElevation = std::min(AMinElevation, elevation);
        }
        if (id >= 0 && !ARows->IsNull(id)) {
            const double v = ARows->AsFloat(id);
            // Values of -998 and below are passed over in this comparison. The sign is dropped, so
            // for depths the values 10 and then -30 give 30.
            if (v > -998)
                AMaxDepth = depths ? std::max(AMaxDepth, std::fabs(v)) : std::min(AMaxDepth, std::fabs(v));
        }
    }
    ARows->EnableControls();
    ARows->First();
    if (ie >= 0 && !depths)
        AMaxDepth = AMaxDepth - AMinElevation;
    return groups;
}

// Reads the points of a single line and works for mapped tables alone; other modes, or a mapping
// without a group column, give null. The whole settings are used except the user's condition,
// which is replaced by the group filter.
std::unique_ptr<TqmCoords> TekKvDatasetODV::GetData_Points_Grouped(const QString &AGroupName)
{
    const auto &M = *FFieldInfoLayers;
    if (SourceMode() != TekKvSourceModeODV::smoGeneric || M.FieldNameGroupKey.isEmpty())
        return nullptr;
    // The dataset's settings with one condition instead of the user's text:
    // the group column equal to the name, which is bound.
    // The metadata stay those of the whole dataset.
    FGroupFilter = AGroupName.isNull() ? QStringLiteral("") : AGroupName;
    const bool due = MetaDataMustUpdate();
    // Without this the read would store the count and extent of one line as those of the whole
    // dataset. The flag is put back after the read.
    SetMetaDataMustUpdate(false);
    std::unique_ptr<TDataSet> all = GetData(FLayerColumnInfo.get(), FSourceInfoLayers.get(), FFieldInfoLayers.get(),
                                            GetExtent(), DataType, DataSubType, QString(), Edition, LayersMoreThan,
                                            LayersLessThan, LayersMoreThanUse, LayersLessThanUse, false);
    SetMetaDataMustUpdate(due);
    // The filter is a member that the statement builders look at, so it has to be null again
    // before the next ordinary read.
    FGroupFilter = QString();
    if (!all)
        return nullptr;
    kv::TWaitCursor wait;
    auto list = std::make_unique<TqmCoords>();
    const int ig = OdvField(all.get(), M.FieldNameGroupKey), ik = OdvField(all.get(), M.FieldNamePrimaryKey);
    const int ix = OdvField(all.get(), M.FieldNameXPosition), iy = OdvField(all.get(), M.FieldNameYPosition);
    const int ie = OdvField(all.get(), M.FieldNameElevation);
    // Here the result is an empty list, while null above means that no rows were read at all.
    if (ig < 0 || ik < 0 || ix < 0 || iy < 0)
        return list;
    double lastX = 0, lastY = 0;
    qint64 lastKey = 0;
    all->First();
    const QString first = all->Eof() || all->IsNull(ig) ? QString() : all->AsString(ig);
    for (; !all->Eof(); all->Next()) {
        // The first row of another group value ends the walk.
        if ((all->IsNull(ig) ? QString() : all->AsString(ig)) != first)
            break;
        if (all->IsNull(ix) || all->IsNull(iy))
            continue;
        const double x = all->AsFloat(ix), y = all->AsFloat(iy);
        const qint64 k = all->AsLargeInt(ik);
        // One point is made for each model, not for each layer. As the rows are sorted, comparing
        // with the last point added is enough.
        if (x != lastX || y != lastY || k != lastKey) {
            list->AddNew(x, y, ie >= 0 && !all->IsNull(ie) ? all->AsFloat(ie) : 0.0, double(k));
            lastX = x;
            lastY = y;
            lastKey = k;
        }
    }
    return list;
}

namespace {
// Walks from the root to one value and throws when a step is missing. A JSON null that is present
// comes back as a value, so callers can tell "not given" from "not there" and test it with
// IsJsonNull.
QJsonValue JsonPath(const QJsonObject &ARoot, const QString &APath)
{
    // "result.mdls[3].x"
    QJsonValue v = ARoot;
    for (const QString &part : APath.split(QLatin1Char('.'))) {
        QString name = part;
        int index = -1;
        const int b = part.indexOf(QLatin1Char('['));
        if (b >= 0) {
            name = part.left(b);
            // Takes the text between the brackets: mdls[3] has 7 characters with the bracket at 4,
            // so one character from place 5 is read, which gives 3. Without a bracket index stays
            // -1 and the value itself is used.
            index = part.mid(b + 1, part.size() - b - 2).toInt();
        }
        if (!v.isObject() || !v.toObject().contains(name))
            throw EConvertError(QStringLiteral("Value '%1' not found").arg(APath));
        v = v.toObject().value(name);
        if (index >= 0) {
            if (!v.isArray() || index >= v.toArray().size())
                throw EConvertError(QStringLiteral("Value '%1' not found").arg(APath));
            v = v.toArray().at(index);
        }
    }
    return v;
}
// Text that stands for null counts as null too, so the limits keep their defaults in that case
// instead of failing as numbers.
bool IsJsonNull(const QJsonValue &AValue)
{
    return AValue.isNull() || AValue.isUndefined()
           || (AValue.isString() && TRestUtils::IsJsonValueNull(AValue.toString()));
}
// Numbers are accepted as JSON numbers and as text. Anything else throws, including empty text, so
// nulls have to be sorted out before the call.
double JsonNumber(const QJsonValue &AValue)
{
    if (AValue.isDouble())
        return AValue.toDouble();
    bool ok = false;
    // The C locale reads "12.5" the same way on each machine, whatever decimal sign the user's
    // system has.
    const double v = QLocale::c().toDouble(AValue.toString().trimmed(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AValue.toString()));
    return v;
}
} // namespace

// Parses the portal's answer, which lists the points under result.mdls with their line names.
// Broken or incomplete JSON throws and gives no partial groups, as the groups are released by the
// exception. GetData_Points_Grouped_Nb shows the message.
std::unique_ptr<TekODVGroups> TekKvDatasetODV::GetData_Points_Grouped_From_JSon(const QString &AJSon,
                                                                                double &AMaxElevation,
                                                                                double &AMinElevation,
                                                                                double &AMaxDepth)
{
    // These values stay when the answer holds null for a limit. A limit that isn't in the answer
    // at all throws in JsonPath.
    AMaxElevation = 0;
    AMinElevation = -100;
    AMaxDepth = 100;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(AJSon.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw EConvertError(QStringLiteral("Portal answer is no JSON object: ") + err.errorString());
    const QJsonObject root = doc.object();
    auto groups = std::make_unique<TekODVGroups>();
    // A count that is no whole number of points listed is refused before it
    // is made an integer.
    const double countValue = JsonNumber(JsonPath(root, QStringLiteral("result.count")));
    // So 3 passes while 2.5 and -1 are refused. The test for a finite value is needed because
    // JsonNumber also converts text such as "inf". The upper bound comes before the cast, since
    // converting a double beyond the int range is undefined in C++.
    if (!std::isfinite(countValue) || countValue < 0 || countValue != std::floor(countValue)
        || countValue > double(std::numeric_limits<int>::max()))
        throw EConvertError(QStringLiteral("Portal answer holds the point count %1, which is no whole number of points")
                                .arg(countValue));
    const int count = int(countValue);
    const QJsonValue maxElev = JsonPath(root, QStringLiteral("result.maxElev"));
    if (!IsJsonNull(maxElev))
        AMaxElevation = JsonNumber(maxElev);
    const QJsonValue minElev = JsonPath(root, QStringLiteral("result.minElev"));
    if (!IsJsonNull(minElev))
        AMinElevation = JsonNumber(minElev);
    const QJsonValue maxBtm = JsonPath(root, QStringLiteral("result.maxBtm"));
    // The deepest layer bottom is preferred. When it is null the deepest top is used, and when
    // that is null too the depth stays at 100. The top has to be in the answer only in the first
    // case.
    if (IsJsonNull(maxBtm)) {
        const QJsonValue maxTop = JsonPath(root, QStringLiteral("result.maxTop"));
        if (!IsJsonNull(maxTop))
            AMaxDepth = JsonNumber(maxTop);
    } else {
        AMaxDepth = JsonNumber(maxBtm);
    }
    QString previous;
    bool first = true;
    TqmCoords *current = nullptr;
    for (int i = 0; i < count; ++i) {
        const QString prefix = QStringLiteral("result.mdls[%1].").arg(i);
        // The conversion through QVariant accepts a line name given as a number as well as one
        // given as text.
        const QString key = LineKey(JsonPath(root, prefix + QStringLiteral("lName")).toVariant().toString());
        if (first || key != previous) {
            // A line that comes back later in the answer continues its earlier list, so 12, 13, 12
            // give two groups. GroupRows starts a numbered group in that case.
            current = groups->Find(key);
            if (!current) {
                auto list = std::make_unique<TqmCoords>();
                current = list.get();
                groups->Keys << key;
                groups->Lists[key] = std::move(list);
            }
            previous = key;
            first = false;
        }
        // The points carry neither elevation nor key; the height is set to 0. A point without a
        // valid X or Y stops the whole answer with an exception.
        current->AddNew(JsonNumber(JsonPath(root, prefix + QStringLiteral("x"))),
                        JsonNumber(JsonPath(root, prefix + QStringLiteral("y"))), 0.0);
    }
    return groups;
}

// ---------------------------------------------------------------- list and position reads

std::unique_ptr<TDataSet> TekKvDatasetODV::ReadList(bool AGerdaOnly, bool AAdoAccessOnly,
                                                    const std::function<void(TekKvSource *, QStringList &)> &AGenerate)
{
    // Shared frame for the short reads: it opens the source, checks the type, lets AGenerate write
    // the statement and runs it. The flag is reset first, so that after the call it tells about
    // this read. A source that isn't suitable gives null without a message and doesn't count as
    // failed.
    FLastReadFailed = false;
    TekKvSource *src = GetSource();
    if (!OdvOpenSource(src))
        return nullptr;
    if (AGerdaOnly && !IsGerda(src->SourceSubType()))
        return nullptr;
    const ST type = src->GetSourceType();
    // With AAdoAccessOnly a CSV source is turned away and Access stays the one file type allowed.
    // The database types pass in both cases.
    const bool ado = AAdoAccessOnly ? type == ST::stAccess : (type == ST::stAccess || type == ST::stCSV);
    if (!ado && !OdvIsDbxType(type) && !OdvIsCloudType(type))
        return nullptr;
    std::unique_ptr<TSqlQuery> q;
    try {
        QStringList sql;
        // Called inside the try block, so an error while the statement is being written is shown
        // like an error from running it.
        AGenerate(src, sql);
        q = RunLines(src, sql);
    } catch (const std::exception &ex) {
        q.reset();
        FLastReadFailed = true;
        ShowGetDataError(src, OdvErrorText(ex));
        return nullptr;
    }
    return q;
}

// The list reads below share this pattern: a served GERDA database gets a named statement through
// ReadCloudList, and other sources get generated SQL through ReadList. The served case has to be
// tested first, because RunLines throws for it.
std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_Types()
{
    if (IsCloudGerda(GetSource()))
        return ReadCloudList(QStringLiteral("Gerda.DataTypes"), {});
    return ReadList(true, false, [&](TekKvSource *s, QStringList &l) { GenerateSQL_Types(s, l); });
}

// Lists the editions that have models in the box for the given type and subtype. For the served
// statement "(all)" becomes an empty value, and without an area the bounds are wide open.
std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_Editions(const TqmExtent &AExtent, const QString &ADataType,
                                                            const QString &ADataSubType)
{
    if (IsCloudGerda(GetSource())) {
        const bool box = AExtent.Width() > 0 && AExtent.Height() > 0;
        // The local statement's whole-number bounds.
        return ReadCloudList(
            QStringLiteral("Gerda.Editions"),
            {{QStringLiteral("datatype"), ADataType == QLatin1String("(all)") ? QString() : ADataType},
             {QStringLiteral("datsubtype"), ADataSubType == QLatin1String("(all)") ? QString() : ADataSubType},
             {QStringLiteral("minx"), box ? std::floor(AExtent.MinX()) : -1e300},
             {QStringLiteral("maxx"), box ? std::ceil(AExtent.MaxX()) : 1e300},
             {QStringLiteral("miny"), box ? std::floor(AExtent.MinY()) : -1e300},
             {QStringLiteral("maxy"), box ? std::ceil(AExtent.MaxY()) : 1e300}});
    }
    return ReadList(true, false, [&](TekKvSource *s, QStringList &l) {
        GenerateSQL_Editions(s, l, AExtent, ADataType, ADataSubType);
    });
}

std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_Extented_Editions(const TqmExtent &AExtent)
{
    TekKvSource *src = GetSource();
    if (IsCloudGerda(src))
        return ReadCloudList(QStringLiteral("Gerda.EditionExtents"), {});
    // Served sources that aren't GERDA give null here. This has to be tested before ReadList,
    // which lets the cloud types pass.
    if (src && OdvIsCloudType(src->GetSourceType()))
        return nullptr;
    return ReadList(true, false, [&](TekKvSource *s, QStringList &l) { GenerateSQL_Extented_Editions(s, l, AExtent); });
}

// Reads the layers of one model, named by its model number and its position in it. Other modes
// than GERDA give null without a message.
std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_Layers(int AModelID, int AModelPOS)
{
    if (SourceMode() != TekKvSourceModeODV::smoGerda)
        return nullptr;
    if (IsCloudGerda(GetSource()))
        return ReadCloudList(QStringLiteral("Gerda.ModelLayers"),
                             {{QStringLiteral("model"), AModelID}, {QStringLiteral("position"), AModelPOS}});
    return ReadList(true, true, [&](TekKvSource *s, QStringList &l) { GenerateSQL_Layers(s, l, AModelID, AModelPOS); });
}

// Reads the measured data behind one model. It also finds out whether the database has such data:
// the flag starts as true and is cleared when the statement fails.
std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_Data(int AModelID, int AModelPOS)
{
    FHasGerdaDataSupport = true;
    if (SourceMode() != TekKvSourceModeODV::smoGerda)
        return nullptr;
    std::unique_ptr<TDataSet> rows =
        IsCloudGerda(GetSource())
            ? ReadCloudList(QStringLiteral("Gerda.ModelData"),
                            {{QStringLiteral("model"), AModelID}, {QStringLiteral("position"), AModelPOS}})
            : ReadList(true, true,
                       [&](TekKvSource *s, QStringList &l) { GenerateSQL_Data(s, l, AModelID, AModelPOS); });
    // Both reads above reset FLastReadFailed when they start, so the value belongs to this call. A
    // source that doesn't open leaves it false, and then the support isn't ruled out.
    if (FLastReadFailed)
        FHasGerdaDataSupport = false;
    return rows;
}

std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_Units(int AModelID, int AModelPOS)
{
    if (SourceMode() != TekKvSourceModeODV::smoGerda)
        return nullptr;
    if (IsCloudGerda(GetSource()))
        return ReadCloudList(QStringLiteral("Gerda.ModelUnits"),
                             {{QStringLiteral("model"), AModelID}, {QStringLiteral("position"), AModelPOS}});
    return ReadList(true, true, [&](TekKvSource *s, QStringList &l) { GenerateSQL_Units(s, l, AModelID, AModelPOS); });
}

// Fills the list with entries of the form "number: name", such as "3: Sand", from the first two
// columns. The list is emptied first; after an error it holds what had been read until then.
void TekKvDatasetODV::GetData_GerdaSubLayers(QStringList &ALayers)
{
    ALayers.clear();
    TekKvSource *src = StartModelRead();
    if (!src)
        return;
    const ST type = src->GetSourceType();
    const bool cloud = IsCloudGerda(src);
    // Served GERDA databases go past the type test, because they run a statement of the service
    // and no generated SQL.
    if (!cloud && !(type == ST::stAccess || type == ST::stCSV || OdvIsDbxType(type)))
        return;
    try {
        std::unique_ptr<TDataSet> q;
        if (cloud) {
            q = RunCloud(src, QStringLiteral("Gerda.SubLayers"), {});
        } else {
            QStringList sql;
            GenerateSQL_GerdaSubLayers(src, sql);
            q = RunLines(src, sql);
        }
        if (!q)
            return;
        for (q->First(); !q->Eof(); q->Next())
            ALayers << q->AsString(0) + QStringLiteral(": ") + q->AsString(1);
    } catch (const std::exception &ex) {
        ShowGetDataError(src, OdvErrorText(ex));
    }
}

// ---------------------------------------------------------------- GeoSoft reads

std::unique_ptr<TDataSet> TekKvDatasetODV::GetData_Data_GeoSoft(int AModelID)
{
    // Works in two steps, since the layers and the raw data are in separate files: the model
    // number gives a position in the layer file, and the position then picks the rows in the
    // raw-data file.
    if (SourceMode() != TekKvSourceModeODV::smoGeoSoft)
        return nullptr;
    TekKvSource *src = GetSource();
    const TekKvDatasetODVLayerColumnInfo &K = *FLayerColumnInfo;
    double x = 0, y = 0;
    QString xName, yName;
    try {
        CheckHeaderNames(K.HeaderSL);
        // The names are kept for the second step, where the raw-data file is searched by columns
        // with the same names as in the layer file.
        xName = K.GetFieldName(K.ColXPosition);
        yName = K.GetFieldName(K.ColYPosition);
        if (!OdvOpenSource(src) || src->GetSourceType() != ST::stGeoSoft)
            throw ESourceError(QStringLiteral("Not a GeoSoft XYZ source: ") + src->SourceName());
        QStringList sql;
        GenerateSQL_GeoSoftModel(sql, AModelID, src);
        std::unique_ptr<TSqlQuery> q = RunLines(src, sql);
        if (q && !q->Eof()) {
            x = q->FieldByName(xName).AsFloat();
            y = q->FieldByName(yName).AsFloat();
        }
    } catch (const std::exception &ex) {
        ShowGetDataError(src, OdvErrorText(ex));
    }
    TekKvSource *raw = GetSource_Data();
    try {
        if (!raw)
            throw ESourceError(QStringLiteral("Raw-data source not found: ") + FRawDataSourceInfo->SourceName);
        if (!OdvOpenSource(raw) || raw->GetSourceType() != ST::stGeoSoft)
            throw ESourceError(QStringLiteral("Not a GeoSoft XYZ source: ") + raw->SourceName());
        // The names stay empty when the header check or the column description gave none, and
        // without them no condition on the position can be written.
        if (xName.isEmpty() || yName.isEmpty())
            throw ESourceError(QStringLiteral("The layer columns name no X and Y"));
        QStringList sql;
        GenerateSQL_GeoSoftDataAt(sql, x, y, xName, yName, raw);
        return RunLines(raw, sql);
    } catch (const std::exception &ex) {
        ShowGetDataError(raw ? raw : src, OdvErrorText(ex));
        return nullptr;
    }
}

std::unique_ptr<TDataSet>
TekKvDatasetODV::GetData_PreviewGeoSoftModels(const TekKvDatasetODVLayerColumnInfo *AColumnInfoLayers)
{
    TekKvSource *src = GetSource();
    // The source is opened here without StartModelRead, so a preview changes neither the record
    // limit nor the edition flag, and it doesn't touch the metadata.
    if (!AColumnInfoLayers || !OdvOpenSource(src)
        || (src->GetSourceType() != ST::stGeoSoft && src->GetSourceType() != ST::stASCIIFile))
        return nullptr;
    try {
        CheckHeaderNames(AColumnInfoLayers->HeaderSL);
        QStringList sql;
        // The null extent and the empty condition mean that the preview shows rows from the file
        // regardless of the map view. The column settings are those being edited, which aren't
        // stored yet.
        GenerateSQL_GeoSoftModels(src, sql, nullptr, QString(), *AColumnInfoLayers, true);
        return RunLines(src, sql);
    } catch (const std::exception &ex) {
        ShowGetDataError(src, OdvErrorText(ex));
        return nullptr;
    }
}

std::unique_ptr<TDataSet>
TekKvDatasetODV::GetData_PreviewGeoSoftData(const TekKvDatasetODVDataColumnInfo *ADataColumnInfo,
                                            TekKvSource *ARawDataSource)
{
    // The raw-data source is passed in, because the dialog may show a file that the dataset
    // doesn't refer to yet.
    if (!ADataColumnInfo || !OdvOpenSource(ARawDataSource) || ARawDataSource->GetSourceType() != ST::stGeoSoft)
        return nullptr;
    try {
        CheckHeaderNames(ADataColumnInfo->HeaderSL);
        QStringList sql;
        GenerateSQL_GeoSoftData(sql, nullptr, QString(), *ADataColumnInfo, ARawDataSource);
        return RunLines(ARawDataSource, sql);
    } catch (const std::exception &ex) {
        ShowGetDataError(GetSource(), OdvErrorText(ex));
        return nullptr;
    }
}

// ---------------------------------------------------------------- previews

QStringList TekKvDatasetODV::PreviewSQLLines(const TqmExtent &AExtent, const QString &ADataType,
                                             const QString &ADataSubType, const QString &ASQLWhere, int AEdition,
                                             int AMoreThan, int ALessThan, bool AMoreThanUse, bool ALessThanUse)
{
    // Gives the text of the statement that a model read would use, for display, without running
    // it. Without a source the list is empty.
    QStringList sql;
    TekKvSource *src = GetSource();
    if (src && IsCloudGerda(src)) {
        // The service runs its own statement with these values, never SQL
        // text of this program.
        TekKvSourceNimbora::RefuseOwnCondition(src, ASQLWhere);
        // The bound values include the limit and no read has set it for this source yet, so it is
        // taken here before CloudModelsBind runs.
        FSrcMaxLimit = src->SrcMaxLimit();
        return TekKvSourceNimbora::StatementLines(IsGerdaSupModel ? QStringLiteral("Gerda.SupModels")
                                                                  : QStringLiteral("Gerda.Models"),
                                                  CloudModelsBind(AExtent, ADataType, ADataSubType, AEdition, AMoreThan,
                                                                  ALessThan, AMoreThanUse, ALessThanUse));
    }
    if (src)
        GenerateSQL(src, sql, AExtent, ADataType, ADataSubType, ASQLWhere, AEdition, AMoreThan, ALessThan, AMoreThanUse,
                    ALessThanUse, false);
    return sql;
}

// The form for mapped tables and files. UseLayerFieldInfo decides which of the two is shown, as
// the subtype isn't asked for here.
QStringList TekKvDatasetODV::PreviewSQLLines(const TekKvSubSourceInfo *ASourceInfoLayers,
                                             const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers,
                                             const TqmExtent &AExtent, const QString &ASQLWhere)
{
    QStringList sql;
    const TekKvSource *src = GetSource();
    if (!src)
        return sql;
    // Served GERDA is left out because its models don't come from a mapped table; the other
    // overload shows its statement.
    if (UseLayerFieldInfo && dynamic_cast<const TekKvSourceNimbora *>(src) && !IsCloudGerda(src)) {
        // A served table is read by the service's statement with these
        // values, never by SQL text of this program.
        if (!ASourceInfoLayers || !AFieldInfoLayers)
            return sql;
        return TekKvSourceNimbora::StatementLines(
            QStringLiteral("Generic.TableRows"),
            CloudTabularModelsBind(src, *ASourceInfoLayers, *AFieldInfoLayers, AExtent, ASQLWhere));
    }
    if (UseLayerFieldInfo) {
        // Without both descriptions the statement can't be written, and the list stays empty.
        if (ASourceInfoLayers && AFieldInfoLayers)
            GenerateSQL_TabularModels(src, OdvSourceNamed(ASourceInfoLayers->SourceName), sql, AExtent, ASQLWhere,
                                      *ASourceInfoLayers, *AFieldInfoLayers);
    } else {
        GenerateSQL_GeoSoftModels(src, sql, &AExtent, ASQLWhere, *FLayerColumnInfo, true);
    }
    return sql;
}

// Has to run before the dataset manager is asked for a dataset of this class or type. The function
// passed in makes a new object on each call, and the caller owns it.
void RegisterODVDatasetClass()
{
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetODV"), TekKvDatasetType::dstODV,
                                                   [] { return std::make_unique<TekKvDatasetODV>(); });
}
