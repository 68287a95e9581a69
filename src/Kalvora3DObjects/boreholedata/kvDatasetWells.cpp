/*
 * Reads boreholes (layers, screens, water levels and inclinations) and hands them back as row
 * sets. The subtype of the dataset's source gives a mode, the mode tells which source holds a
 * table, and the type of that source picks the reader: a pfs file, a named statement of the cloud
 * data service, or SQL text run by RunLines. A layer read also renews the well count, rock
 * symbols, preview points and source extent when these are due. FSrcMaxLimit is shared by the
 * readers, which set it from the opened source before they build a statement. A streamed layer
 * read goes between BeginReadAhead and EndReadAhead, and the screens and water levels asked for
 * meanwhile take over queries already started.
 */
#include "kvDatasetWells.h"

#include "kvDatasetDialogs.h"
#include "kvBoreholeQueries.h"

#include "kvDatasetEditors.h"
#include "kvDatasetManager.h"
#include "kvDatasetChem5.h"
#include "kvDatasetLogs.h"
#include "kvDatasetODV.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTabular.h"
#include "kvLog.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvSQLDialects.h"
#include "kvSourceRemote.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceGeoSoft.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmPFS.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <unordered_set>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
// File-like types, read with SQL text as the server databases below are. ReadLayers and ReadTable
// give null for a type that is in none of the three groups, apart from the pfs file, which has its
// own reader.
bool IsAdoType(ST t)
{
    return t == ST::stAccess || t == ST::stCSV || t == ST::stGeoSoft || t == ST::stASCIIFile;
}
bool IsDbxType(ST t)
{
    return t == ST::stFirebird || t == ST::stOracle || t == ST::stMSSQL;
}
// Takes in the portal's database too, because CheckCloudLimit compares the row count of these
// types with the source's limit. Code that means the service alone asks IsCloudServiceType.
bool IsCloudType(ST t)
{
    return t == ST::stNbAccess || t == ST::stNbFirebird || t == ST::stNbMSSQL || t == ST::stNbOracle
           || t == ST::stNbPostGreSQL;
}
// The cloud data service (not the portal's own database, which is reached
// directly).
bool IsCloudServiceType(ST t)
{
    return IsCloudType(t) && t != ST::stNbPostGreSQL;
}
// A portal's database reached through the cloud data service, which runs
// only its named statements on it.
TekKvSourceNimbora *PortalService(TekKvSource *ASource)
{
    // The same source type is reached in two ways, so the type alone does not decide: the object
    // must also be a TekKvSourceNimbora. A null source gives null, which lets callers test the
    // result without a check of their own.
    return ASource && ASource->GetSourceType() == ST::stNbPostGreSQL ? dynamic_cast<TekKvSourceNimbora *>(ASource)
                                                                     : nullptr;
}
bool In(SST s, std::initializer_list<SST> set)
{
    for (SST x : set)
        if (x == s)
            return true;
    return false;
}
// A kv::EKvError holds its message as text already; what other exceptions give are bytes,
// converted here from the local encoding.
QString ErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
} // namespace

// Working copies of the four table references and field maps, whose names ResolveTables replaces
// with checked and quoted ones. The dataset's own settings stay as the user wrote them. Tables
// points at the members beside it, so the object must outlive each use of Tables, and a plain copy
// would still point into the first object.
struct TekKvDatasetWells::TResolved
{
    TekKvSubSourceInfo Layers, Filters, WaterLevels, Inclinations;
    TekKvDatasetWellsLayerFieldInfo LayerMap;
    TekKvDatasetWellsFilterFieldInfo FilterMap;
    TekKvDatasetWellsWaterLevelsFieldInfo WaterLevelMap;
    TekKvDatasetWellsInclinationsFieldInfo InclinationMap;
    TekWellsTables Tables;
};

// The four references and four field maps are made here, and the methods use them without a null
// test. Code that replaced one with null would break OwnTables and the reads behind it.
TekKvDatasetWells::TekKvDatasetWells()
    : FSourceInfoLayers(std::make_unique<TekKvSubSourceInfo>()),
      FSourceInfoFilters(std::make_unique<TekKvSubSourceInfo>()),
      FSourceInfoWaterLevels(std::make_unique<TekKvSubSourceInfo>()),
      FSourceInfoInclinations(std::make_unique<TekKvSubSourceInfo>()),
      FFieldInfoLayers(std::make_unique<TekKvDatasetWellsLayerFieldInfo>()),
      FFieldInfoFilters(std::make_unique<TekKvDatasetWellsFilterFieldInfo>()),
      FFieldInfoWaterLevels(std::make_unique<TekKvDatasetWellsWaterLevelsFieldInfo>()),
      FFieldInfoInclinations(std::make_unique<TekKvDatasetWellsInclinationsFieldInfo>())
{
    FDatasetType = TekKvDatasetType::dstWells;
    FSourceTypeSet =
        TekKvSourceTypeSet{ST::stAccess,  ST::stCSV,    ST::stFirebird, ST::stPFS,   ST::stNbAccess, ST::stNbFirebird,
                           ST::stNbMSSQL, ST::stOracle, ST::stNbOracle, ST::stMSSQL, ST::stGeoSoft,  ST::stASCIIFile};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{
        SST::sstAccessJupiter,     SST::sstAccess,         SST::sstCSVCSV,          SST::sstCSVTXT,
        SST::sstFirebird,          SST::sstPFSWEL,         SST::sstFirebirdJupiter, SST::sstNbAccessJupiter,
        SST::sstNbFirebirdJupiter, SST::sstNbMSSQLJupiter, SST::sstOracle,          SST::sstOracleJupiter,
        SST::sstNbOracleJupiter,   SST::sstMSSQL,          SST::sstMSSQLJupiter,    SST::sstGeoSoft_WellLayers,
        SST::sstGeoSoft_Logs,      SST::sstASCIIFile,      SST::sstTmpDB_GDB};
    FSourceInfoLayers->SourceTypeSet =
        TekKvSourceTypeSet{ST::stAccess, ST::stCSV, ST::stFirebird, ST::stOracle, ST::stMSSQL, ST::stGeoSoft};
    // Screens, water levels and inclinations may also come from tables a
    // served database of the plain form has.
    const TekKvSourceTypeSet others{ST::stAccess,   ST::stCSV,        ST::stFirebird, ST::stOracle,  ST::stMSSQL,
                                    ST::stNbAccess, ST::stNbFirebird, ST::stNbMSSQL,  ST::stNbOracle};
    FSourceInfoFilters->SourceTypeSet = others;
    FSourceInfoWaterLevels->SourceTypeSet = others;
    FSourceInfoInclinations->SourceTypeSet = others;
}

TekKvDatasetWells::~TekKvDatasetWells() = default;

// Subtypes whose tables follow the national borehole schema. Their column names are fixed, so the
// reads pass OwnTables to the generators as it stands, while tables of the user's own layout go
// through ResolveTables first.
bool TekKvDatasetWells::IsJupiter(SST s)
{
    return In(s, {SST::sstAccessJupiter, SST::sstFirebirdJupiter, SST::sstNbAccessJupiter, SST::sstNbFirebirdJupiter,
                  SST::sstNbMSSQLJupiter, SST::sstOracleJupiter, SST::sstNbOracleJupiter, SST::sstMSSQLJupiter});
}

bool TekKvDatasetWells::IsJupiterAccess(SST s)
{
    return s == SST::sstAccessJupiter || s == SST::sstNbAccessJupiter;
}

// The lists do not overlap, so the order of the tests does not matter. A subtype found in none of
// them gives smwNone, for which the source getters below return null and no read takes place. A
// new subtype must be entered here before its tables can be read.
TekKvSourceModeWells TekKvDatasetWells::SourceModeOf(SST s)
{
    if (IsJupiter(s))
        return TekKvSourceModeWells::smwJupiter;
    if (s == SST::sstPFSWEL)
        return TekKvSourceModeWells::smwPFS;
    if (In(s, {SST::sstAccess, SST::sstCSVCSV, SST::sstCSVTXT, SST::sstFirebird, SST::sstNbAccess, SST::sstNbFirebird,
               SST::sstNbMSSQL, SST::sstOracle, SST::sstNbOracle, SST::sstMSSQL, SST::sstGeoSoft_WellLayers,
               SST::sstASCIIFile, SST::sstTmpDB_GDB}))
        return TekKvSourceModeWells::smwGeneric;
    if (s == SST::sstNbPostGreSQL)
        return TekKvSourceModeWells::smwNbPortal;
    return TekKvSourceModeWells::smwNone;
}

// The mode follows the dataset's own source, even when a reference names another source for one of
// the tables. Code that deals with such a table must therefore look at the type and subtype of
// that source as well.
TekKvSourceModeWells TekKvDatasetWells::SourceMode() const
{
    const TekKvSource *s = GetSource();
    return s ? SourceModeOf(s->SourceSubType()) : TekKvSourceModeWells::smwNone;
}

namespace {
// The name is looked up at each call and no pointer is kept. The result is null when there is no
// manager, no reference or an empty name, which readers treat as a table that is not there.
TekKvSource *RefSource(const TekKvSubSourceInfo *ARef)
{
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    if (!m || !ARef || ARef->SourceName.isEmpty())
        return nullptr;
    return m->GetSource_Name(ARef->SourceName);
}
} // namespace

// The layer reference counts in generic mode only. In the other three modes the layers lie in the
// dataset's own source and the reference is ignored, even when it names a source.
TekKvSource *TekKvDatasetWells::GetSourceLayers() const
{
    switch (SourceMode()) {
    case TekKvSourceModeWells::smwJupiter:
    case TekKvSourceModeWells::smwPFS:
    case TekKvSourceModeWells::smwNbPortal: return GetSource();
    case TekKvSourceModeWells::smwGeneric: return RefSource(FSourceInfoLayers.get());
    default: return nullptr;
    }
}

TekKvSource *TekKvDatasetWells::GetSourceFilters() const
{
    switch (SourceMode()) {
    case TekKvSourceModeWells::smwJupiter:
    case TekKvSourceModeWells::smwPFS:
    case TekKvSourceModeWells::smwNbPortal: return GetSource();
    case TekKvSourceModeWells::smwGeneric: return RefSource(FSourceInfoFilters.get());
    default: return nullptr;
    }
}

// Unlike layers and screens, water levels of a pfs dataset come through the reference, since the
// well file holds none. A pfs dataset can so be joined by levels from a database.
TekKvSource *TekKvDatasetWells::GetSourceWaterLevels() const
{
    switch (SourceMode()) {
    case TekKvSourceModeWells::smwJupiter:
    case TekKvSourceModeWells::smwNbPortal: return GetSource();
    case TekKvSourceModeWells::smwPFS:
    case TekKvSourceModeWells::smwGeneric: return RefSource(FSourceInfoWaterLevels.get());
    default: return nullptr;
    }
}

// The national schema's reads give no inclinations, so here it is treated like the pfs file and
// the generic tables: the reference decides. The portal alone points back to its own source.
TekKvSource *TekKvDatasetWells::GetSourceInclinations() const
{
    switch (SourceMode()) {
    case TekKvSourceModeWells::smwNbPortal: return GetSource();
    case TekKvSourceModeWells::smwJupiter:
    case TekKvSourceModeWells::smwPFS:
    case TekKvSourceModeWells::smwGeneric: return RefSource(FSourceInfoInclinations.get());
    default: return nullptr;
    }
}

// In generic mode a theme needs a named water level source and a mapped time of measurement,
// because the levels are chosen by date. The national schema has both by definition.
bool TekKvDatasetWells::HasWLThemeSupport() const
{
    switch (SourceMode()) {
    case TekKvSourceModeWells::smwJupiter: return true;
    case TekKvSourceModeWells::smwGeneric:
        return !FSourceInfoWaterLevels->SourceName.isEmpty() && FFieldInfoWaterLevels->HasTimes();
    default: return false;
    }
}

// The screen theme matches a level to its screen by index, so in generic mode it needs a screen
// source and an index column in the water level table on top of what the plain theme needs.
bool TekKvDatasetWells::HasScreenWLThemeSupport() const
{
    if (!HasWLThemeSupport())
        return false;
    if (SourceMode() == TekKvSourceModeWells::smwJupiter)
        return true;
    return !FSourceInfoFilters->SourceName.isEmpty() && FFieldInfoWaterLevels->HasFilterIndex();
}

// ---------------------------------------------------------------- persistence

void TekKvDatasetWells::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    const auto *o = dynamic_cast<const TekKvDatasetWells *>(Other);
    if (!o || o == this)
        return;
    SQLWhere = o->SQLWhere;
    WellCount = o->WellCount;
    // The contents are copied into the objects this dataset already has. Each dataset so keeps its
    // own references and maps, and pointers got from the getters or from OwnTables stay good.
    FSourceInfoLayers->Assign(o->FSourceInfoLayers.get());
    FSourceInfoFilters->Assign(o->FSourceInfoFilters.get());
    FSourceInfoWaterLevels->Assign(o->FSourceInfoWaterLevels.get());
    FSourceInfoInclinations->Assign(o->FSourceInfoInclinations.get());
    FFieldInfoLayers->Assign(o->FFieldInfoLayers.get());
    FFieldInfoFilters->Assign(o->FFieldInfoFilters.get());
    FFieldInfoWaterLevels->Assign(o->FFieldInfoWaterLevels.get());
    FFieldInfoInclinations->Assign(o->FFieldInfoInclinations.get());
}

bool TekKvDatasetWells::GetConfigEditorEnabled() const
{
    // The dialog comes from the user-interface library; headless programs have none.
    if (!DatasetEditorRegistered(ClassName()) || SourceMode() == TekKvSourceModeWells::smwNbPortal)
        return false;
    TekKvSource *src = GetSource();
    return src && src->OnLine();
}

bool TekKvDatasetWells::ShowConfigEditor()
{
    if (!FFieldInfoLayers->IsAttributeWell)
        return ShowDatasetEditor(this);
    // Attribute wells: the dialog works on a copy, which is discarded.
    TekKvDatasetWells copy;
    copy.Assign(this);
    return ShowDatasetEditor(&copy);
}

QString TekKvDatasetWells::GetInfoString() const
{
    return QStringLiteral("Wells=") + QString::number(WellCount) + QLatin1Char(';') + GetInfoStringExtent()
           + GetInfoStringLimited();
}

// The node names are the stored form of the project and LoadXML reads them back by the same text.
// A changed name would leave the setting of existing projects unread.
void TekKvDatasetWells::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteString(DatasetNode, QStringLiteral("SQLWhere"), SQLWhere);
    XMLWriteInteger(DatasetNode, QStringLiteral("WellCount"), WellCount);
    XMLWriteBool(DatasetNode, QStringLiteral("IsStratigraphy"), IsStratigraphy);
    XMLWriteStrings(DatasetNode, QStringLiteral("LithologySource"), LithologySource);
    FSourceInfoLayers->SaveXML(Doc, DatasetNode, QStringLiteral("SourceInfoLayers"));
    FSourceInfoFilters->SaveXML(Doc, DatasetNode, QStringLiteral("SourceInfoFilters"));
    FSourceInfoWaterLevels->SaveXML(Doc, DatasetNode, QStringLiteral("SourceInfoWaterLevels"));
    FSourceInfoInclinations->SaveXML(Doc, DatasetNode, QStringLiteral("SourceInfoInclinations"));
    FFieldInfoLayers->SaveXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_Layers"));
    FFieldInfoFilters->SaveXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_Filters"));
    FFieldInfoWaterLevels->SaveXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_WaterLevels"));
    FFieldInfoInclinations->SaveXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_Inclinations"));
}

// The present values are passed as defaults, so loading into a dataset already in use can keep an
// old value where the project has none. The list of rock symbols is emptied first, so that symbols
// from before the load do not stay in it.
void TekKvDatasetWells::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    SQLWhere = XMLReadString(DatasetNode, QStringLiteral("SQLWhere"), SQLWhere);
    WellCount = XMLReadInteger(DatasetNode, QStringLiteral("WellCount"), WellCount);
    IsStratigraphy = XMLReadBool(DatasetNode, QStringLiteral("IsStratigraphy"), IsStratigraphy);
    LithologySource.clear();
    XMLReadStrings(DatasetNode, QStringLiteral("LithologySource"), LithologySource);
    FSourceInfoLayers->LoadXML(Doc, DatasetNode, QStringLiteral("SourceInfoLayers"));
    FSourceInfoFilters->LoadXML(Doc, DatasetNode, QStringLiteral("SourceInfoFilters"));
    FSourceInfoWaterLevels->LoadXML(Doc, DatasetNode, QStringLiteral("SourceInfoWaterLevels"));
    FSourceInfoInclinations->LoadXML(Doc, DatasetNode, QStringLiteral("SourceInfoInclinations"));
    FFieldInfoLayers->LoadXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_Layers"), DecimalSep);
    FFieldInfoFilters->LoadXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_Filters"), DecimalSep);
    FFieldInfoWaterLevels->LoadXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_WaterLevels"), DecimalSep);
    FFieldInfoInclinations->LoadXML(Doc, DatasetNode, QStringLiteral("FieldNameInfo_Inclinations"), DecimalSep);
    // Generic mode finds its layers through the reference alone. A project on a CSV source with no
    // layer reference would give GetSourceLayers a null, so the dataset's own file is entered as
    // the layer source.
    const TekKvSource *s = GetSource();
    if (s && s->GetSourceType() == ST::stCSV && FSourceInfoLayers->SourceName.isEmpty())
        FSourceInfoLayers->SourceName = s->SourceName();
}

// Compares the dataset's own source and the four references without regard to case. Empty names
// are passed over, so a reference that is not set does not match an empty argument.
bool TekKvDatasetWells::GetSourceInUse(const QString &ASourceName) const
{
    for (const QString &n : {SourceName(), FSourceInfoLayers->SourceName, FSourceInfoFilters->SourceName,
                             FSourceInfoWaterLevels->SourceName, FSourceInfoInclinations->SourceName})
        if (!n.isEmpty() && n.compare(ASourceName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gathers pointers to the dataset's own references and maps, with the names exactly as the user
// gave them. Nothing is copied: the result holds while the dataset lives and shows later changes
// to its settings.
TekWellsTables TekKvDatasetWells::OwnTables() const
{
    TekWellsTables t;
    t.Layers = FSourceInfoLayers.get();
    t.Filters = FSourceInfoFilters.get();
    t.WaterLevels = FSourceInfoWaterLevels.get();
    t.Inclinations = FSourceInfoInclinations.get();
    t.LayerMap = FFieldInfoLayers.get();
    t.FilterMap = FFieldInfoFilters.get();
    t.WaterLevelMap = FFieldInfoWaterLevels.get();
    t.InclinationMap = FFieldInfoInclinations.get();
    return t;
}

// ---------------------------------------------------------------- checked names

namespace {
// Table and column names from the project are checked with the catalogue
// checks of the point-table dataset and come back quoted.
QString CheckedTable(TekKvSource *ASource, const QString &ATable)
{
    // The point-table dataset is made here for its ResolveNames alone; with just From filled in,
    // the table is the one name to check.
    const TekKvDatasetTabular checker;
    TekTabularNames raw;
    raw.From = ATable;
    return checker.ResolveNames(ASource, raw).From;
}
// The column travels in the X slot of the name set, whatever it means to the wells, and its table
// goes along so that it is looked up there. An empty name comes back empty, which keeps an
// unmapped field unmapped instead of turning it into an error or a pair of empty quotes.
QString CheckedColumn(TekKvSource *ASource, const QString &ATable, const QString &AColumn)
{
    if (AColumn.trimmed().isEmpty())
        return {};
    const TekKvDatasetTabular checker;
    TekTabularNames raw;
    raw.From = ATable;
    raw.X = AColumn;
    return checker.ResolveNames(ASource, raw).X;
}
// A source whose rows are one table of its own: a CSV file, a converted
// text file (its part tables) or a GeoSoft file.
bool PresentsOwnTable(const TekKvSource *ASource)
{
    return dynamic_cast<const TekKvSourceCSV *>(ASource) || dynamic_cast<const TekKvSourceASCII *>(ASource)
           || dynamic_cast<const TekKvSourceGeoSoft *>(ASource);
}
// The table a reference names on its source (a file source is its own).
QString RawTable(TekKvSource *ASource, const TekKvSubSourceInfo *ARef)
{
    // For the three file kinds the reference is not consulted, so a table name left in it from
    // another source does no harm. On a database a missing reference gives an empty name.
    if (const auto *csv = dynamic_cast<const TekKvSourceCSV *>(ASource))
        return csv->FileTableName();
    if (const auto *ascii = dynamic_cast<const TekKvSourceASCII *>(ASource))
        return ascii->TableName();
    if (const auto *geosoft = dynamic_cast<const TekKvSourceGeoSoft *>(ASource))
        return geosoft->TableName();
    return ARef ? ARef->TableName : QString();
}
// The column name a data set shows for a (possibly quoted or qualified) name.
QString BareName(const QString &AName)
{
    // For example, dbo.LAYERS becomes LAYERS and [Top] becomes Top. In [Top.m] the dot belongs to
    // the name: a text that ends in a bracket or a quote is not cut at the dot, so it loses its
    // brackets and gives Top.m.
    QString n = AName.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && !n.endsWith(QLatin1Char(']')) && !n.endsWith(QLatin1Char('"')))
        n = n.mid(dot + 1);
    // The length test keeps a lone quote mark from counting as its own opening and closing mark.
    // The marks must also be of the same pair.
    if (n.size() >= 2
        && ((n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            || (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))))
        n = n.mid(1, n.size() - 2);
    return n;
}
} // namespace

// Bits, so that one call can name several tables: layers, screens and water levels together are 1
// | 2 | 4 = 7. ResolveTables tests the bits, but the cloud readers compare with a single value and
// take one kind at a time.
enum TResolveKind : unsigned { rkLayers = 1, rkFilters = 2, rkWaterLevels = 4, rkInclinations = 8 };

// Copies the caller's tables and then checks and quotes the names of the kinds in AKinds; the
// other kinds keep their raw names. A generator given the result must therefore use no kind that
// was not asked for. The names are looked up on ASource, so a statement over several tables needs
// them all in that one source.
std::unique_ptr<TekKvDatasetWells::TResolved>
TekKvDatasetWells::ResolveTables(TekKvSource *ASource, const TekWellsTables &ARaw, unsigned AKinds) const
{
    auto r = std::make_unique<TResolved>();
    r->Layers.Assign(ARaw.Layers);
    r->Filters.Assign(ARaw.Filters);
    r->WaterLevels.Assign(ARaw.WaterLevels);
    r->Inclinations.Assign(ARaw.Inclinations);
    r->LayerMap.Assign(ARaw.LayerMap);
    r->FilterMap.Assign(ARaw.FilterMap);
    r->WaterLevelMap.Assign(ARaw.WaterLevelMap);
    r->InclinationMap.Assign(ARaw.InclinationMap);
    // Quotes the table name in the copy but returns the raw one, because the column checks that
    // follow look the table up by the name as the catalogue has it.
    auto table = [&](TekKvSubSourceInfo &ARef) {
        const QString raw = RawTable(ASource, &ARef);
        const QString quoted = CheckedTable(ASource, raw);
        ARef.TableName = quoted;
        if (dynamic_cast<const TekKvSourceCSV *>(ASource))
            ARef.SourceName = quoted;
        // Set for file sources and left at its default for databases. When several kinds are
        // resolved it is written more than once, each time with the name of the same file.
        if (PresentsOwnTable(ASource))
            r->Tables.FileTable = quoted;
        return raw;
    };
    auto col = [&](const QString &ATable, QString &AName) { AName = CheckedColumn(ASource, ATable, AName); };
    if (AKinds & rkLayers) {
        const QString t = table(r->Layers);
        auto &m = r->LayerMap;
        for (QString *n : {&m.FieldNameWellKey, &m.FieldNameLayerIndex, &m.FieldNameElevation, &m.FieldNameLayerTop,
                           &m.FieldNameLayerBottom, &m.FieldNameRockSymbol, &m.FieldNameXPosition,
                           &m.FieldNameYPosition, &m.FieldNameDescription})
            col(t, *n);
    }
    if (AKinds & rkFilters) {
        const QString t = table(r->Filters);
        auto &m = r->FilterMap;
        for (QString *n :
             {&m.FieldNameWellKey, &m.FieldNameFilterIndex, &m.FieldNameFilterTop, &m.FieldNameFilterBottom,
              &m.FieldNameXPosition, &m.FieldNameYPosition, &m.FieldNameFilterIntakeNumber})
            col(t, *n);
    }
    if (AKinds & rkWaterLevels) {
        const QString t = table(r->WaterLevels);
        auto &m = r->WaterLevelMap;
        for (QString *n :
             {&m.FieldNameWellKey, &m.FieldNameIntakeIndex, &m.FieldNameTimeOfMeasurement, &m.FieldNameWaterLevel,
              &m.FieldNameXPosition, &m.FieldNameYPosition, &m.FieldNameFilterIndex})
            col(t, *n);
    }
    if (AKinds & rkInclinations) {
        const QString t = table(r->Inclinations);
        auto &m = r->InclinationMap;
        for (QString *n : {&m.FieldNameWellKey, &m.FieldNameDirection, &m.FieldNameAngle, &m.FieldNameXPosition,
                           &m.FieldNameYPosition})
            col(t, *n);
    }
    // The pointers are set to the checked copies and not to ARaw. They stay right after the return
    // because the object lies on the heap and just its owner changes.
    r->Tables.Layers = &r->Layers;
    r->Tables.Filters = &r->Filters;
    r->Tables.WaterLevels = &r->WaterLevels;
    r->Tables.Inclinations = &r->Inclinations;
    r->Tables.LayerMap = &r->LayerMap;
    r->Tables.FilterMap = &r->FilterMap;
    r->Tables.WaterLevelMap = &r->WaterLevelMap;
    r->Tables.InclinationMap = &r->InclinationMap;
    return r;
}

// ---------------------------------------------------------------- reading

namespace {
// The state is read back after the request, so a source that did not open counts as a failure. A
// null source does too, which is why the readers can pass the result of a getter straight in.
bool OpenSource(TekKvSource *ASource)
{
    if (!ASource)
        return false;
    ASource->SetOpen(true);
    return ASource->GetOpen();
}
QString CloudStatementOnly(const TekKvSource *ASource)
{
    return QStringLiteral("Source %1: the cloud data service runs only the statements it knows; this read has none.")
        .arg(ASource->SourceName());
}
// The pfs well file of a source, loaded; raises when it cannot be read.
std::unique_ptr<TPFSFile> OpenPFS(TekKvSource *ASource)
{
    const QString path = ASource->Source();
    auto f = std::make_unique<TPFSFile>(path);
    if (!f->Open())
        throw ESourceError(QStringLiteral("The pfs file cannot be read: ") + path);
    return f;
}
} // namespace

// Chooses the service's statement and fills ABind with its values. The portal is tested first,
// then the national schema, then tables of the user's own layout. An empty result means that the
// service has no such rows, while a setting the statement needs and the dataset lacks raises an
// error. FSrcMaxLimit goes into the values, so the caller must have set it from the source.
QString TekKvDatasetWells::CloudStatement(TekKvSourceNimbora *ASource, unsigned AKind, const TqmExtent &AExtent,
                                          const QString &ASQLWhere, const TekKvSubSourceInfo *ALayers,
                                          const TekKvDatasetWellsLayerFieldInfo *ALayerMap, QVariantMap &ABind)
{
    ABind.clear();
    // The same bounds as the local statements use.
    const bool box = AExtent.Width() > 0 && AExtent.Height() > 0;
    // A box without width or height means no restriction. The bounds then become -1e300 and 1e300,
    // beyond any map coordinate, so that the same statement with its four comparisons serves both
    // cases. A real box goes through SQLExtentBoundText, told apart by false for a lower and true
    // for an upper bound.
    const QVariantMap boxBind{
        {QStringLiteral("minx"), box ? SQLExtentBoundText(AExtent.MinX(), false).toDouble() : -1e300},
        {QStringLiteral("maxx"), box ? SQLExtentBoundText(AExtent.MaxX(), true).toDouble() : 1e300},
        {QStringLiteral("miny"), box ? SQLExtentBoundText(AExtent.MinY(), false).toDouble() : -1e300},
        {QStringLiteral("maxy"), box ? SQLExtentBoundText(AExtent.MaxY(), true).toDouble() : 1e300},
        {QStringLiteral("limit"), FSrcMaxLimit}};
    if (PortalService(ASource)) {
        QString statement;
        if (AKind == rkLayers)
            statement =
                IsStratigraphy ? QStringLiteral("Portal.WellStratigraphy") : QStringLiteral("Portal.WellLayers");
        else if (AKind == rkFilters)
            statement = QStringLiteral("Portal.WellScreens");
        else
            return {}; // the portal keeps no water levels or inclination logs
        // The first id of the list is the file that is read. The list is tested beforehand because
        // first() must not be called on an empty one, and ReadPortal relies on this test when it
        // takes the id again for the extent.
        if (NbSettings().IDList().isEmpty())
            throw ESourceError(QStringLiteral("The dataset names no portal borehole file"));
        ABind = boxBind;
        ABind.insert(QStringLiteral("id"), NbSettings().IDList().first());
        ABind.insert(QStringLiteral("portalcoords"), NbSettings().CoordMode == TNbCoordMode::cmPortal);
        return statement;
    }
    // The mode belongs to the dataset and ASource may be another source that a reference names, as
    // when a pfs dataset takes its water levels from a served database. The subtype of ASource is
    // therefore checked here before a statement of the national schema is chosen for it.
    if (SourceMode() != TekKvSourceModeWells::smwGeneric) {
        QString statement;
        if (AKind == rkLayers)
            statement = QStringLiteral("Jupiter.WellLayers");
        else if (AKind == rkFilters)
            statement = QStringLiteral("Jupiter.WellFilters");
        else if (AKind == rkWaterLevels)
            statement = QStringLiteral("Jupiter.WellWaterLevels");
        else
            return {}; // the national schema's reads give no inclinations
        if (!IsJupiter(ASource->SourceSubType()))
            throw ESourceError(QStringLiteral("Source %1: the cloud data service serves wells in the national "
                                              "borehole schema only")
                                   .arg(ASource->SourceName()));
        // The user's condition is SQL text, and a named statement takes nothing but values.
        // RefuseOwnCondition gets the text before any values are bound.
        TekKvSourceNimbora::RefuseOwnCondition(ASource, ASQLWhere);
        ABind = boxBind;
        return statement;
    }
    if (AKind == rkLayers && ALayerMap) {
        const TekKvDatasetWellsLayerFieldInfo &AMap = *ALayerMap;
        TekKvSourceNimbora::RefuseOwnCondition(ASource, ASQLWhere);
        const QString table = ALayers ? BareName(ALayers->TableName) : QString();
        const QString key = BareName(AMap.FieldNameWellKey), x = BareName(AMap.FieldNameXPosition),
                      y = BareName(AMap.FieldNameYPosition), top = BareName(AMap.FieldNameLayerTop);
        // Key, X, Y and top are what a layer row cannot do without. Rock symbol, elevation,
        // bottom, description and layer index may be unmapped and then go along as empty names.
        if (table.isEmpty() || key.isEmpty() || x.isEmpty() || y.isEmpty() || top.isEmpty())
            throw ESourceError(QStringLiteral("Source %1: the dataset names no layer table with well key, X, Y and "
                                              "top fields")
                                   .arg(ASource->SourceName()));
        // The mapped columns; the service checks every name against the
        // served catalogue.
        QStringList columns;
        for (const QString *n : {&AMap.FieldNameWellKey, &AMap.FieldNameXPosition, &AMap.FieldNameYPosition,
                                 &AMap.FieldNameLayerTop, &AMap.FieldNameRockSymbol, &AMap.FieldNameElevation,
                                 &AMap.FieldNameLayerBottom, &AMap.FieldNameDescription, &AMap.FieldNameLayerIndex})
            columns << BareName(*n);
        // The well key comes first so that the rows of one well follow each other; TRowsMetaData
        // counts runs of equal keys and would count a scattered well several times. Within a well
        // the layers go by index and then by top.
        const QStringList order{key, BareName(AMap.FieldNameLayerIndex), top};
        ABind = TekKvSourceNimbora::TableRowsBind(table, columns, order, x, y, AExtent, FSrcMaxLimit);
        return QStringLiteral("Generic.TableRows");
    }
    // The columns the wells object reads (by name), each once, the ones
    // it cannot do without, the table's own position columns and the
    // order of the local read.
    const TekKvSubSourceInfo *ref = nullptr;
    std::vector<const QString *> wanted, needed, order;
    const QString *x = nullptr, *y = nullptr;
    QString what;
    // For these three kinds the reference and the map are the dataset's own. The ALayers and
    // ALayerMap arguments concern the layers alone, so a preview of a changed layer map does not
    // alter what is read here.
    if (AKind == rkFilters) {
        const TekKvDatasetWellsFilterFieldInfo &F = *FFieldInfoFilters;
        ref = FSourceInfoFilters.get();
        wanted = {&F.FieldNameWellKey,           &F.FieldNameFilterIndex, &F.FieldNameFilterTop,
                  &F.FieldNameFilterBottom,      &F.FieldNameXPosition,   &F.FieldNameYPosition,
                  &F.FieldNameFilterIntakeNumber};
        needed = {&F.FieldNameWellKey, &F.FieldNameFilterIndex, &F.FieldNameFilterTop, &F.FieldNameFilterBottom};
        order = {&F.FieldNameWellKey, &F.FieldNameFilterIndex};
        x = &F.FieldNameXPosition;
        y = &F.FieldNameYPosition;
        what = QStringLiteral("screen table with well key, screen index, top and bottom fields");
    } else if (AKind == rkWaterLevels) {
        const TekKvDatasetWellsWaterLevelsFieldInfo &W = *FFieldInfoWaterLevels;
        ref = FSourceInfoWaterLevels.get();
        wanted = {&W.FieldNameWellKey,    &W.FieldNameIntakeIndex, &W.FieldNameTimeOfMeasurement,
                  &W.FieldNameWaterLevel, &W.FieldNameFilterIndex, &W.FieldNameXPosition,
                  &W.FieldNameYPosition};
        // A level needs a well and a value. Time, intake, screen index and position are optional
        // at this point; the themes that need more check it themselves.
        needed = {&W.FieldNameWellKey, &W.FieldNameWaterLevel};
        // By well, and within a well by time: the last level of a well
        // is its latest.
        order = {&W.FieldNameWellKey, &W.FieldNameTimeOfMeasurement};
        x = &W.FieldNameXPosition;
        y = &W.FieldNameYPosition;
        what = QStringLiteral("water level table with well key and water level fields");
    } else if (AKind == rkInclinations) {
        const TekKvDatasetWellsInclinationsFieldInfo &I = *FFieldInfoInclinations;
        ref = FSourceInfoInclinations.get();
        wanted = {&I.FieldNameWellKey, &I.FieldNameDirection, &I.FieldNameAngle, &I.FieldNameXPosition,
                  &I.FieldNameYPosition};
        needed = {&I.FieldNameWellKey, &I.FieldNameDirection, &I.FieldNameAngle};
        order = {&I.FieldNameWellKey};
        x = &I.FieldNameXPosition;
        y = &I.FieldNameYPosition;
        what = QStringLiteral("inclination table with well key, direction and angle fields");
    } else {
        // The first row of the layer table (every column) has no
        // statement of the service.
        throw ESourceError(CloudStatementOnly(ASource));
    }
    const QString table = ref ? BareName(ref->TableName) : QString();
    // The table and the columns in needed must all have a name once quotes and qualifiers are off.
    // The text in what, set with each kind, tells the user which fields the table should have.
    bool complete = !table.isEmpty();
    for (const QString *n : needed)
        complete = complete && !BareName(*n).isEmpty();
    if (!complete)
        throw ESourceError(QStringLiteral("Source %1: the dataset names no %2").arg(ASource->SourceName(), what));
    QStringList columns, orderBy;
    for (const QString *n : wanted)
        columns << BareName(*n);
    for (const QString *n : order)
        orderBy << BareName(*n);
    // The local reads bound these tables by the box on their own
    // position columns, and only when they have them.
    ABind =
        TekKvSourceNimbora::TableRowsBind(table, columns, orderBy, BareName(*x), BareName(*y), AExtent, FSrcMaxLimit);
    return QStringLiteral("Generic.TableRows");
}

// Reads one table of the national schema from the service. Rows and errors are dealt with here: a
// failure is reported to the user and gives null, so the caller must not report it again.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadCloud(TekKvSource *ASource, unsigned AKind, const TqmExtent &AExtent,
                                                       const QString &AMessage)
{
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(ASource);
    if (!cloud)
        return nullptr;
    if (AKind != rkLayers && AKind != rkFilters && AKind != rkWaterLevels)
        return nullptr; // the national schema's reads give no inclinations
    std::unique_ptr<TDataSet> rows;
    try {
        QVariantMap bind;
        const QString statement = CloudStatement(cloud, AKind, AExtent, SQLWhere, nullptr, nullptr, bind);
        rows = cloud->RunStatement(statement, bind);
        // A missing result is turned into an exception so that it takes the same way out as the
        // other failures: one message and a null return.
        if (!rows)
            throw ESourceError(
                QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
        // The map gets the schema's column names before the metadata is made, because
        // UpdateMetaDataInternal finds key, position and elevation through FFieldInfoLayers.
        if (AKind == rkLayers)
            FFieldInfoLayers->SetJupiterFieldNames();
        else if (AKind == rkFilters)
            FFieldInfoFilters->SetJupiterFieldNames();
        else
            FFieldInfoWaterLevels->SetJupiterFieldNames();
        CheckCloudLimit(rows.get(), ASource, AMessage);
        // Wells are counted from layer rows, so a read of screens or water levels leaves the
        // metadata due. The extent comes from a statement of its own and covers the source and not
        // just the box that was read; it is cleared first so that no old extent stays when no rows
        // come.
        if (MetaDataMustUpdate() && AKind == rkLayers) {
            UpdateMetaDataInternal(rows.get());
            const std::unique_ptr<TDataSet> ext = cloud->RunStatement(QStringLiteral("Jupiter.WellExtent"), {});
            ExtentSource().Clear();
            if (ext)
                ExtentSourceFromDataSet(*ext, false);
        }
        rows->First();
    } catch (const std::exception &ex) {
        ShowGetDataError(ASource, ErrorText(ex));
        return nullptr;
    }
    return rows;
}

// Reads layers of the user's own layout through the service. The table and map are the caller's,
// which may be edited settings that the dataset does not hold yet, so the columns are looked up
// through AMap and not through the dataset's map.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadCloudGenericLayers(TekKvSourceNimbora *ASource,
                                                                    const TqmExtent &AExtent, const QString &ASQLWhere,
                                                                    const TekKvSubSourceInfo *ALayers,
                                                                    const TekKvDatasetWellsLayerFieldInfo &AMap)
{
    std::unique_ptr<TDataSet> rows;
    try {
        const QString x = BareName(AMap.FieldNameXPosition), y = BareName(AMap.FieldNameYPosition);
        QVariantMap bind;
        const QString statement = CloudStatement(ASource, rkLayers, AExtent, ASQLWhere, ALayers, &AMap, bind);
        rows = ASource->RunStatement(statement, bind);
        if (!rows)
            throw ESourceError(
                QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
        CheckCloudLimit(rows.get(), ASource,
                        QStringLiteral(": Maximum records reached for loading from Nimbora. Not all is loaded"));
        if (MetaDataMustUpdate()) {
            // This call must come first: by way of UpdateMetaDataSource it empties
            // LithologySource, and symbols gathered earlier would be lost.
            UpdateMetaDataInternal(rows.get());
            // The rock symbols and the extent of the rows read.
            const int fr = AMap.FieldNameRockSymbol.trimmed().isEmpty()
                               ? -1
                               : rows->FindFieldIndex(BareName(AMap.FieldNameRockSymbol));
            // The set drops repeats within the rows, and the list is asked as well so that a
            // symbol it already holds is not entered twice. Null symbols are left out, and the
            // list is sorted because the rows come in well order.
            if (fr >= 0) {
                std::unordered_set<QString> symbols;
                for (rows->First(); !rows->Eof(); rows->Next())
                    if (!rows->IsNull(fr) && symbols.insert(rows->AsString(fr)).second
                        && !LithologySource.contains(rows->AsString(fr)))
                        LithologySource << rows->AsString(fr);
                if (!symbols.empty())
                    LithologySource.sort();
            }
            ExtentSource().Clear();
            TekKvSourceNimbora::RowsExtent(rows.get(), x, y, ExtentSource());
        }
        // Gathering the symbols and the extent has moved through the rows, so they are put back to
        // the start for the caller.
        rows->First();
    } catch (const std::exception &ex) {
        ShowGetDataError(ASource, ErrorText(ex));
        return nullptr;
    }
    return rows;
}

// Reads screens, water levels or inclinations of the user's own layout. No condition text goes
// along, and the metadata is not touched, since well count, symbols and extent belong to the layer
// read.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadCloudGenericTable(TekKvSourceNimbora *ASource, unsigned AKind,
                                                                   const TqmExtent &AExtent, const QString &AMessage)
{
    std::unique_ptr<TDataSet> rows;
    try {
        QVariantMap bind;
        const QString statement = CloudStatement(ASource, AKind, AExtent, QString(), nullptr, nullptr, bind);
        rows = ASource->RunStatement(statement, bind);
        if (!rows)
            throw ESourceError(
                QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
        CheckCloudLimit(rows.get(), ASource, AMessage);
        rows->First();
    } catch (const std::exception &ex) {
        ShowGetDataError(ASource, ErrorText(ex));
        return nullptr;
    }
    return rows;
}

namespace {
// The day and month of ADate inside the season (as the statements' season
// condition: within one month from the start day to the end day).
bool InSeason(const QDate &ADate, int ADayFrom, int ADayTo, int AMonthFrom, int AMonthTo)
{
    const int d = ADate.day(), m = ADate.month();
    // Within one month both days must hold and there is no way round the year: from day 20 to day
    // 10 of the same month fits no date.
    if (AMonthFrom == AMonthTo)
        return m == AMonthFrom && d >= ADayFrom && d <= ADayTo;
    if (m == AMonthFrom)
        return d >= ADayFrom;
    if (m == AMonthTo)
        return d <= ADayTo;
    // For a season from 15 October to 10 March the months are 10 and 3. 14 October fails the start
    // test and 11 March the end test above, while January comes here, where 1 < 3 lets it in. When
    // the first month is the smaller one, the month must lie between the two.
    return AMonthFrom < AMonthTo ? m > AMonthFrom && m < AMonthTo : m > AMonthFrom || m < AMonthTo;
}
} // namespace

// Joins wells, screens and water levels in memory, as a statement of the service reads one table.
// Wells and screens are first put into tables by well key, then the levels are gone through once
// and matched. ttWL gives the levels of wells with a position, ttNotScreenWL those of wells that
// have no screen, and ttScreenWL one row for a level and its screen. The result has fixed column
// names, whatever the user's tables call them.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadCloudGenericFilterWaterLevels(
    TekKvSourceNimbora *ALayers, TWLThemeType AThemeType, const QDateTime &ADateFrom, const QDateTime &ADateTo,
    bool ASeasonFilter, int DayFrom, int DayTo, int MonthFrom, int MonthTo)
{
    const bool screens = AThemeType == TWLThemeType::ttScreenWL;
    try {
        TekKvSourceNimbora::RefuseOwnCondition(ALayers, SQLWhere);
        const TekKvDatasetWellsLayerFieldInfo &L = *FFieldInfoLayers;
        const TekKvDatasetWellsFilterFieldInfo &F = *FFieldInfoFilters;
        const TekKvDatasetWellsWaterLevelsFieldInfo &W = *FFieldInfoWaterLevels;
        // Every table on a served database of the plain form.
        auto served = [](TekKvSource *ASource) {
            // Opening comes last, after the tests that cost nothing. A source that does not fit or
            // does not open is treated as not there, and the checks below turn that into a message
            // about what the theme needs.
            auto *cloud = dynamic_cast<TekKvSourceNimbora *>(ASource);
            return cloud && IsCloudServiceType(cloud->GetSourceType()) && !IsJupiter(cloud->SourceSubType())
                           && OpenSource(cloud)
                       ? cloud
                       : nullptr;
        };
        TekKvSourceNimbora *levelSource = served(GetSourceWaterLevels());
        TekKvSourceNimbora *screenSource = AThemeType == TWLThemeType::ttWL ? nullptr : served(GetSourceFilters());
        const QString lt = BareName(FSourceInfoLayers->TableName), wt = BareName(FSourceInfoWaterLevels->TableName),
                      ft = BareName(FSourceInfoFilters->TableName);
        const QString lKey = BareName(L.FieldNameWellKey), lx = BareName(L.FieldNameXPosition),
                      ly = BareName(L.FieldNameYPosition), lz = BareName(L.FieldNameElevation);
        const QString wKey = BareName(W.FieldNameWellKey), wLevel = BareName(W.FieldNameWaterLevel),
                      wTime = BareName(W.FieldNameTimeOfMeasurement), wScreen = BareName(W.FieldNameFilterIndex);
        const QString fKey = BareName(F.FieldNameWellKey), fIndex = BareName(F.FieldNameFilterIndex),
                      fTop = BareName(F.FieldNameFilterTop), fBottom = BareName(F.FieldNameFilterBottom);
        // The elevation is not among the needed fields; without it the wells come with an empty
        // ELEVATION.
        if (!levelSource || lt.isEmpty() || wt.isEmpty() || lKey.isEmpty() || lx.isEmpty() || ly.isEmpty()
            || wKey.isEmpty() || wLevel.isEmpty() || wTime.isEmpty())
            throw ESourceError(QStringLiteral("Source %1: the water-level themes need a layer table with well key, "
                                              "X and Y and a water level table with well key, water level and time "
                                              "of measurement, both served by the cloud data service")
                                   .arg(ALayers->SourceName()));
        // A theme about wells without screens has to know which wells have one, so the key of the
        // screen table is enough for it. The screen theme also needs the index on both sides and
        // the top and bottom it returns.
        if (AThemeType != TWLThemeType::ttWL
            && (!screenSource || ft.isEmpty() || fKey.isEmpty()
                || (screens && (wScreen.isEmpty() || fIndex.isEmpty() || fTop.isEmpty() || fBottom.isEmpty()))))
            throw ESourceError(QStringLiteral("Source %1: the screen water-level themes need a screen table with "
                                              "well key, screen index, top and bottom served by the cloud data "
                                              "service and the screen index of the water levels")
                                   .arg(ALayers->SourceName()));
        // Each read under the limit; one that reaches it says so (the join
        // would miss rows).
        const QString limited =
            QStringLiteral(": Not all WATER LEVELS are loaded, since maximum records are exceeded for Nimbora.");
        auto run = [this, &limited](TekKvSourceNimbora *ASource, const QVariantMap &ABind) {
            std::unique_ptr<TDataSet> rows = ASource->RunStatement(QStringLiteral("Generic.TableRows"), ABind);
            if (!rows)
                throw ESourceError(
                    QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
            CheckCloudLimit(rows.get(), ASource, limited);
            return rows;
        };

        // The wells inside the extent: the first row of each key.
        struct TWell
        {
            double X = 0, Y = 0, Z = 0;
            bool HasXY = false, HasZ = false;
        };
        QHash<QString, TWell> wells;
        {
            // The box is applied to the wells alone. A level whose key is not found among them
            // later belongs to a well outside the extent and is dropped there, so screens and
            // levels need no position columns.
            const std::unique_ptr<TDataSet> b =
                run(ALayers, TekKvSourceNimbora::TableRowsBind(lt, {lKey, lx, ly, lz}, {lKey}, lx, ly, GetExtent(),
                                                               FSrcMaxLimit));
            const int k = b->FindFieldIndex(lKey), x = b->FindFieldIndex(lx), y = b->FindFieldIndex(ly),
                      z = lz.isEmpty() ? -1 : b->FindFieldIndex(lz);
            for (b->First(); !b->Eof(); b->Next()) {
                if (b->IsNull(k))
                    continue;
                const QString key = b->AsString(k);
                if (wells.contains(key))
                    continue;
                TWell w;
                // Missing values are kept as flags beside the numbers, because 0 is a real
                // coordinate or elevation. A flag that is off leaves the field null in the result.
                w.HasXY = !b->IsNull(x) && !b->IsNull(y);
                w.X = w.HasXY ? b->AsFloat(x) : 0;
                w.Y = w.HasXY ? b->AsFloat(y) : 0;
                // The column number is -1 when no elevation is mapped, so it must be tested before
                // IsNull gets it.
                w.HasZ = z >= 0 && !b->IsNull(z);
                w.Z = w.HasZ ? b->AsFloat(z) : 0;
                wells.insert(key, w);
            }
        }
        // The screens: by key and index for the screen theme, the keys of
        // wells with screens for the other.
        struct TScreen
        {
            double Index = 0, Top = 0, Bottom = 0;
            bool HasTop = false, HasBottom = false;
        };
        QHash<QString, std::vector<TScreen>> screensOf;
        if (screenSource) {
            const std::unique_ptr<TDataSet> s = run(
                screenSource, TekKvSourceNimbora::TableRowsBind(
                                  ft, screens ? QStringList{fKey, fIndex, fTop, fBottom} : QStringList{fKey},
                                  screens ? QStringList{fKey, fIndex} : QStringList{fKey}, {}, {}, {}, FSrcMaxLimit));
            // For the theme of wells without screens just the key is read; the other column
            // numbers are then -1 and are not used.
            const int k = s->FindFieldIndex(fKey), i = screens ? s->FindFieldIndex(fIndex) : -1,
                      t = screens ? s->FindFieldIndex(fTop) : -1, bo = screens ? s->FindFieldIndex(fBottom) : -1;
            for (s->First(); !s->Eof(); s->Next()) {
                // A row without a key belongs to no well, and in the screen theme one without an
                // index can match no level. In the other theme an empty entry is stored on
                // purpose, since the presence of the key is all that is asked.
                if (s->IsNull(k) || (screens && s->IsNull(i)))
                    continue;
                TScreen sc;
                if (screens) {
                    sc.Index = s->AsFloat(i);
                    sc.HasTop = !s->IsNull(t);
                    sc.Top = sc.HasTop ? s->AsFloat(t) : 0;
                    sc.HasBottom = !s->IsNull(bo);
                    sc.Bottom = sc.HasBottom ? s->AsFloat(bo) : 0;
                }
                screensOf[s->AsString(k)].push_back(sc);
            }
        }

        // The levels in the date range (bound values, the end day included),
        // by well (and screen) and time.
        QVariantMap bind =
            TekKvSourceNimbora::TableRowsBind(wt, {wKey, wLevel, wTime, screens ? wScreen : QString()},
                                              {wKey, screens ? wScreen : QString(), wTime}, {}, {}, {}, FSrcMaxLimit);
        // An open end gets a far date, year 1 or 30 December 9999. The day added below then gives
        // 31 December 9999, which still has a four-digit year. With neither end given no condition
        // is bound, and levels without a time come through as well.
        if (ADateFrom.isValid() || ADateTo.isValid()) {
            const QDateTime from = ADateFrom.isValid() ? ADateFrom : QDateTime(QDate(1, 1, 1), QTime(0, 0));
            const QDateTime to = ADateTo.isValid() ? ADateTo : QDateTime(QDate(9999, 12, 30), QTime(0, 0));
            const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
            // The time column stands twice because each entry of the three lists makes one
            // comparison. The end is open: up to 31 May at 00:00 becomes earlier than 1 June at
            // 00:00, so a level measured on 31 May at 17:30 is taken.
            bind.insert(QStringLiteral("wherecolumns"), QVariantList{wTime, wTime});
            bind.insert(QStringLiteral("whereops"), QVariantList{QStringLiteral(">="), QStringLiteral("<")});
            bind.insert(QStringLiteral("wherevalues"),
                        QVariantList{from.toString(format), to.addDays(1).toString(format)});
        }
        const std::unique_ptr<TDataSet> w = run(levelSource, bind);
        const int k = w->FindFieldIndex(wKey), lv = w->FindFieldIndex(wLevel), tm = w->FindFieldIndex(wTime),
                  si = screens ? w->FindFieldIndex(wScreen) : -1;

        // The order of these definitions fixes the field numbers used further down: key 0, X 1, Y
        // 2 and elevation 3. The screen theme puts index 4, bottom 5 and top 6 in between, so
        // level and time are 7 and 8 there and 4 and 5 otherwise. A field added here moves the
        // numbers.
        auto out = std::make_unique<TClientDataSet>();
        out->AddFieldDef(QStringLiteral("BOREHOLENO"), TFieldType::ftString);
        out->AddFieldDef(QStringLiteral("XUTM"), TFieldType::ftFloat);
        out->AddFieldDef(QStringLiteral("YUTM"), TFieldType::ftFloat);
        out->AddFieldDef(QStringLiteral("ELEVATION"), TFieldType::ftFloat);
        if (screens) {
            out->AddFieldDef(QStringLiteral("SCREENNO"), TFieldType::ftInteger);
            out->AddFieldDef(QStringLiteral("BOTTOM"), TFieldType::ftFloat);
            out->AddFieldDef(QStringLiteral("F_TOP"), TFieldType::ftFloat);
        }
        out->AddFieldDef(QStringLiteral("WATLEVMSL"), TFieldType::ftFloat);
        out->AddFieldDef(QStringLiteral("TIMEOFMEAS"), TFieldType::ftDateTime);
        out->CreateDataSet();
        const int oLevel = screens ? 7 : 4;
        // Equal rows once (the local statement selects distinct rows): in this
        // order equal rows follow each other.
        struct TLast
        {
            QString Key;
            QDateTime Time;
            double Screen = 0, Level = 0;
            bool Set = false;
        } last;
        for (w->First(); !w->Eof(); w->Next()) {
            // Stops at the limit, so the count can equal it but not pass it, and CheckCloudLimit
            // below then tells the user. A limit of 0 means none.
            if (FSrcMaxLimit > 0 && out->RecordCount() >= FSrcMaxLimit)
                break;
            // A level that is null, or is not a finite number, can neither be drawn nor compared,
            // so the row is passed over along with those that have no well key.
            if (w->IsNull(k) || w->IsNull(lv) || !std::isfinite(w->AsFloat(lv)))
                continue;
            const QString key = w->AsString(k);
            const auto well = wells.constFind(key);
            // A well without a position is of no use on the map and is left out, except in the
            // screen theme, which keeps it with empty X and Y.
            if (well == wells.constEnd() || (!screens && !well->HasXY))
                continue;
            if (AThemeType == TWLThemeType::ttNotScreenWL && screensOf.contains(key))
                continue;
            const QDateTime time = w->IsNull(tm) ? QDateTime() : w->AsDateTime(tm);
            // A level without a time cannot be placed in a season, so it is dropped as soon as the
            // season filter is on; without the filter it stays and has an empty TIMEOFMEAS.
            if (ASeasonFilter && (!time.isValid() || !InSeason(time.date(), DayFrom, DayTo, MonthFrom, MonthTo)))
                continue;
            const double level = w->AsFloat(lv);
            // Adds one row for the current level, with the columns of a screen when one is given
            // and without them for null. It compares with the row added last, which is enough
            // because the levels come ordered by key, screen and time.
            auto add = [&](const TScreen *AInfo) {
                const double screen = AInfo ? AInfo->Index : 0;
                if (last.Set && last.Key == key && last.Time == time && last.Screen == screen && last.Level == level)
                    return;
                last = {key, time, screen, level, true};
                out->Append();
                out->SetAsString(0, key);
                for (int f : {1, 2})
                    if (well->HasXY)
                        out->SetAsFloat(f, f == 1 ? well->X : well->Y);
                if (well->HasZ)
                    out->SetAsFloat(3, well->Z);
                if (AInfo) {
                    // The index is read and matched as a floating-point number, as the columns may
                    // have that type, and is rounded just for the integer field of the result.
                    out->SetAsInteger(4, int(std::lround(AInfo->Index)));
                    if (AInfo->HasBottom)
                        out->SetAsFloat(5, AInfo->Bottom);
                    if (AInfo->HasTop)
                        out->SetAsFloat(6, AInfo->Top);
                }
                out->SetAsFloat(oLevel, level);
                if (time.isValid())
                    out->SetAsDateTime(oLevel + 1, time);
                out->Post();
            };
            if (!screens) {
                add(nullptr);
                continue;
            }
            // In the screen theme a level that names no screen, or whose well has none, gives no
            // row.
            if (w->IsNull(si))
                continue;
            const double screen = w->AsFloat(si);
            const auto of = screensOf.constFind(key);
            if (of == screensOf.constEnd())
                continue;
            for (const TScreen &sc : *of)
                if (sc.Index == screen)
                    add(&sc);
        }
        CheckCloudLimit(out.get(), ALayers, limited);
        out->First();
        return out;
    } catch (const std::exception &ex) {
        ShowGetDataError(ALayers, ErrorText(ex));
        return nullptr;
    }
}

// Reads layers or screens of a portal file through the service. The file id and the coordinate
// choice come from the dataset's portal settings, not from SQL text.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadPortal(TekKvSourceNimbora *ASource, unsigned AKind,
                                                        const TqmExtent &AExtent, const QString &AMessage)
{
    if (AKind != rkLayers && AKind != rkFilters)
        return nullptr; // the portal keeps no water levels or inclination logs
    std::unique_ptr<TDataSet> rows;
    try {
        QVariantMap bind;
        const QString statement = CloudStatement(ASource, AKind, AExtent, QString(), nullptr, nullptr, bind);
        // The extent statement further down gets the same choice as the rows did, so that extent
        // and well positions are in the same coordinates.
        const bool portalCoords = NbSettings().CoordMode == TNbCoordMode::cmPortal;
        rows = ASource->RunStatement(statement, bind);
        if (!rows)
            throw ESourceError(
                QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
        // The layer columns depend on whether stratigraphy was asked for, so the map follows
        // IsStratigraphy just as the statement did. It must be set before the metadata, which
        // looks up the rock symbol and the key through it.
        if (AKind == rkLayers)
            FFieldInfoLayers->SetNbPortalFieldNames(IsStratigraphy, NbSettings());
        else
            FFieldInfoFilters->SetNbPortalFieldNames();
        CheckCloudLimit(rows.get(), ASource, AMessage);
        if (MetaDataMustUpdate() && AKind == rkLayers) {
            UpdateMetaDataInternal(rows.get());
            const std::unique_ptr<TDataSet> ext = ASource->RunStatement(
                QStringLiteral("Portal.BoreholeFileExtent"), {{QStringLiteral("id"), NbSettings().IDList().first()},
                                                              {QStringLiteral("portalcoords"), portalCoords}});
            ExtentSource().Clear();
            if (ext)
                ExtentSourceFromDataSet(*ext, false);
        }
        rows->First();
    } catch (const std::exception &ex) {
        ShowGetDataError(ASource, ErrorText(ex));
        return nullptr;
    }
    return rows;
}

// Reads layers or screens from a pfs well file, with the box handed to the file's own reader. The
// limit and the user's condition play no part here.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadPFS(TekKvSource *ASource, const TqmExtent &AExtent, bool AFilters)
{
    std::unique_ptr<TDataSet> rows;
    try {
        const std::unique_ptr<TPFSFile> f = OpenPFS(ASource);
        if (AFilters)
            rows = f->GetDatasetFilters(AExtent.MinX(), AExtent.MaxX(), AExtent.MinY(), AExtent.MaxY());
        else
            rows = f->GetDatasetLayers(AExtent.MinX(), AExtent.MaxX(), AExtent.MinY(), AExtent.MaxY());
        // The file's tables carry the national schema's column names.
        FFieldInfoLayers->SetJupiterFieldNames();
        FFieldInfoFilters->SetJupiterFieldNames();
        if (MetaDataMustUpdate()) {
            // Wells, points and records are counted from layer rows. Screens are not that, so null
            // is passed for them.
            UpdateMetaDataInternal(AFilters ? nullptr : rows.get());
            UpdateExtentSourcePFS(*f);
            if (rows)
                rows->First();
        }
    } catch (const std::exception &ex) {
        rows.reset();
        ShowGetDataError(ASource, ErrorText(ex));
        return nullptr;
    }
    return rows;
}

void TekKvDatasetWells::UpdateExtentSourcePFS(TPFSFile &AFile)
{
    // Cleared before the question, so a file that gives no extent leaves an empty one and not that
    // of an earlier file.
    ExtentSource().Clear();
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!AFile.GetExtent(minX, maxX, minY, maxY))
        return;
    ExtentSource().SetMinX(minX);
    ExtentSource().SetMaxX(maxX);
    ExtentSource().SetMinY(minY);
    ExtentSource().SetMaxY(maxY);
}

// Runs a statement or takes over one that is already running. While FReadingAhead is set, the
// query is started and put into FReadAheads and the caller gets null; later the same source and
// the same text get that query back. A null return is therefore no error in itself.
std::unique_ptr<TSqlQuery> TekKvDatasetWells::RunLines(TekKvSource *ASource, const QStringList &ASQL, bool AForwardOnly,
                                                       bool AFirstStepAhead)
{
    if (ASQL.isEmpty())
        return nullptr;
    // The joined text serves as the key for queries read ahead and is built only when there are
    // some or one is being started. A later read has to generate exactly the same text; with
    // another extent or limit it finds no match and runs anew.
    const QString text = FReadingAhead || !FReadAheads.empty() ? ASQL.join(QLatin1Char('\n')) : QString();
    if (!FReadAheads.empty() && !FReadingAhead) {
        for (auto it = FReadAheads.begin(); it != FReadAheads.end(); ++it)
            if (it->Source == ASource && it->Text == text) {
                // The query is moved out before its entry is erased, as erasing would destroy it.
                // The return straight after matters too, since the iterator is no longer valid.
                // The wait comes before the caller can touch the rows.
                std::unique_ptr<TSqlQuery> q = std::move(it->Query);
                FReadAheads.erase(it);
                q->WaitForReadAhead();
                return q;
            }
    }
    if (IsCloudServiceType(ASource->GetSourceType()) || PortalService(ASource))
        throw ESourceError(CloudStatementOnly(ASource));
    TSqlParams params;
    // The file id is bound as a value and only when the statement has the place for it, so other
    // statements work without portal settings.
    if (ASQL.join(QLatin1Char(' ')).contains(QLatin1String(":portalid"))) {
        if (NbSettings().IDList().isEmpty())
            throw ESourceError(QStringLiteral("The dataset names no portal borehole file"));
        params.push_back({QStringLiteral("portalid"), NbSettings().IDList().first()});
    }
    std::unique_ptr<TSqlQuery> q =
        OpenSourceLines(ASource, ASQL, params, AForwardOnly || FReadingAhead, AFirstStepAhead || FReadingAhead);
    if (FReadingAhead && q) {
        FReadAheads.push_back({ASource, text, std::move(q)});
        return nullptr;
    }
    return q;
}

// Just notes which tables the caller will want; the reads begin in StartReadAheads, once the layer
// read turns out to be streamed. What is left of an earlier round is dropped first. EndReadAhead
// must follow, or later layer reads would go on starting queries.
void TekKvDatasetWells::BeginReadAhead(bool AFilters, bool AWaterLevels)
{
    EndReadAhead(false);
    FReadAhead = true;
    FReadAheadFilters = AFilters;
    FReadAheadWaterLevels = AWaterLevels;
}

// Closes the round. AComplete tells whether the symbols still coming in are wanted, as they are
// not after a layer read that failed. Queries that nobody took over are dropped with the list.
void TekKvDatasetWells::EndReadAhead(bool AComplete)
{
    FReadAhead = false;
    if (AComplete)
        CompleteLithologySource();
    // The extent is the source's whatever became of the layer read (as when
    // it was read before the rows).
    CompleteExtentSource(std::move(FExtentAhead));
    FLithologyAhead.reset();
    FReadAheads.clear();
}

void TekKvDatasetWells::StartReadAheads()
{
    // Only tables of the source the layers stream from: the same file,
    // read the same way.
    TekKvSource *layers = GetSourceLayers();
    // The layer read goes on with its own limit.
    struct TRestore
    {
        // The old values are put back by the destructor, so they return even when a read below
        // raises. ReadTable overwrites limit and flag with those of its own read, and a flag
        // FReadingAhead left on would make later reads park their query and return nothing.
        TekKvDatasetWells &D;
        const int Limit = D.FSrcMaxLimit;
        const bool Limited = D.FSrcMaxLimited;
        ~TRestore()
        {
            D.FReadingAhead = false;
            D.FSrcMaxLimit = Limit;
            D.FSrcMaxLimited = Limited;
        }
    } restore{*this};
    FReadingAhead = true;
    // The result is dropped on purpose: RunLines has parked the query and returns null. Calling
    // the ordinary getter makes sure that the text is the one the later call generates.
    if (FReadAheadFilters && GetSourceFilters() == layers)
        GetData_Filters();
    if (FReadAheadWaterLevels && GetSourceWaterLevels() == layers)
        GetData_WaterLevels();
}

void TekKvDatasetWells::CompleteLithologySource()
{
    // Moving the query out makes this a one-time step: a second call finds null and does not add
    // the symbols again. If the column is not in the rows, the list stays as it is.
    const std::unique_ptr<TSqlQuery> q = std::move(FLithologyAhead);
    if (!q)
        return;
    try {
        const int i = q->FindFieldIndex(FLithologyAheadField);
        if (i >= 0)
            for (q->First(); !q->Eof(); q->Next())
                LithologySource << q->AsString(i);
    } catch (const std::exception &ex) {
        ShowGetDataError(GetSourceLayers(), ErrorText(ex));
    }
}

void TekKvDatasetWells::CheckCloudLimit(TDataSet *AData, TekKvSource *ASource, const QString &AMessage)
{
    if (!AData || !IsCloudType(ASource->GetSourceType()))
        return;
    // A count equal to the limit is taken as cut off, as nothing tells whether more rows exist:
    // with a limit of 1000, a table of exactly 1000 rows brings the message too. Sources of other
    // types and a limit of 0 bring none.
    if (ASource->SrcMaxLimit() > 0 && AData->RecordCount() == ASource->SrcMaxLimit())
        AskUser(DatasetName() + AMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

std::unique_ptr<TDataSet> TekKvDatasetWells::GetData()
{
    return GetData(GetExtent(), SQLWhere, FSourceInfoLayers.get(), FFieldInfoLayers.get());
}

std::unique_ptr<TDataSet> TekKvDatasetWells::GetData(const TqmExtent &AExtent, const QString &ASQLWhere,
                                                     const TekKvSubSourceInfo *ASourceInfoLayers,
                                                     TekKvDatasetWellsLayerFieldInfo *AFieldInfoLayers)
{
    return ReadLayers(AExtent, ASQLWhere, ASourceInfoLayers, AFieldInfoLayers, nullptr);
}

// ARowsMetaData comes back set only when the rows are streamed and metadata is due. The caller
// then passes each row to it while reading and gives it to SetRowsMetaData at the end. When it is
// null, the metadata was made already or was not asked for.
std::unique_ptr<TDataSet> TekKvDatasetWells::GetDataForward(std::unique_ptr<TRowsMetaData> &ARowsMetaData)
{
    ARowsMetaData.reset();
    return ReadLayers(GetExtent(), SQLWhere, FSourceInfoLayers.get(), FFieldInfoLayers.get(), &ARowsMetaData);
}

// The common path of GetData and GetDataForward; AForward is null for a read in full. The order of
// the tests matters: the pfs file and the service have to be dealt with before the SQL part,
// because the service runs no SQL text.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadLayers(const TqmExtent &AExtent, const QString &ASQLWhere,
                                                        const TekKvSubSourceInfo *ASourceInfoLayers,
                                                        TekKvDatasetWellsLayerFieldInfo *AFieldInfoLayers,
                                                        std::unique_ptr<TRowsMetaData> *AForward)
{
    const TekKvSourceModeWells mode = SourceMode();
    // In generic mode the source is that of the reference passed in, so a preview can read a
    // source that the dataset's settings do not name yet.
    TekKvSource *src = mode == TekKvSourceModeWells::smwGeneric ? RefSource(ASourceInfoLayers) : GetSourceLayers();
    if (!OpenSource(src))
        return nullptr;
    // Taken from the opened source before a statement is generated. UpdateMetaDataInternal and
    // SetRowsMetaData later compare the record count with it.
    FSrcMaxLimit = src->SrcMaxLimit();
    FSrcMaxLimited = false;
    const ST type = src->GetSourceType();
    if (type == ST::stPFS)
        return ReadPFS(src, AExtent, false);
    if (TekKvSourceNimbora *portal = PortalService(src))
        return ReadPortal(portal, rkLayers, AExtent,
                          QStringLiteral(": Maximum records reached for loading from Nimbora. Not all is loaded"));
    if (IsCloudServiceType(type) && mode != TekKvSourceModeWells::smwGeneric)
        return ReadCloud(src, rkLayers, AExtent,
                         QStringLiteral(": Maximum records reached for loading from Nimbora. Not all is loaded"));
    if (IsCloudServiceType(type) && AFieldInfoLayers)
        if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(src))
            return ReadCloudGenericLayers(cloud, AExtent, ASQLWhere, ASourceInfoLayers, *AFieldInfoLayers);
    if (!IsAdoType(type) && !IsDbxType(type) && !IsCloudType(type))
        return nullptr;
    std::unique_ptr<TSqlQuery> q;
    try {
        // The layer table and map are the caller's and the rest the dataset's own. In generic mode
        // just the layer names are checked, as the statement uses no other table.
        TekWellsTables raw = OwnTables();
        raw.Layers = ASourceInfoLayers;
        raw.LayerMap = AFieldInfoLayers;
        QStringList sql;
        std::unique_ptr<TResolved> checked;
        if (mode == TekKvSourceModeWells::smwGeneric) {
            checked = ResolveTables(src, raw, rkLayers);
            GenerateLayers(src, sql, AExtent, ASQLWhere, checked->Tables);
        } else {
            GenerateLayers(src, sql, AExtent, ASQLWhere, raw);
        }
        // A read of a limited cloud source is checked against its limit by
        // its row count: it is read at once.
        const bool forward = AForward && !(IsCloudType(type) && src->SrcMaxLimit() > 0);
        q = RunLines(src, sql, forward);
        if (!q)
            return nullptr;
        // Asking for a forward read does not ensure one, so the query itself is asked. The further
        // reads start right here, before the metadata work, so that they run while the layer rows
        // are gone through.
        const bool streamed = forward && q->Streaming();
        if (streamed && FReadAhead)
            StartReadAheads();
        if (!streamed)
            CheckCloudLimit(q.get(), src,
                            QStringLiteral(": Maximum records reached for loading from Nimbora. Not all is "
                                           "loaded"));
        if (MetaDataMustUpdate()) {
            // The rows of a streamed read come meanwhile; their part of the
            // metadata is taken as the caller passes them.
            if (streamed)
                UpdateMetaDataSource(q.get());
            else
                UpdateMetaDataInternal(q.get());
            // The extent describes the dataset's source under its stored condition and tables, not
            // the rows of this call. That is why the names are resolved a second time from
            // OwnTables and SQLWhere is used in place of the argument.
            QString extentSQL;
            if (mode == TekKvSourceModeWells::smwGeneric) {
                const std::unique_ptr<TResolved> own = ResolveTables(src, OwnTables(), rkLayers);
                extentSQL = GenerateMinMaxXY(src, SQLWhere, own->Tables);
            } else {
                extentSQL = GenerateMinMaxXY(src, SQLWhere, OwnTables());
            }
            // Read ahead, the extent comes while the layer rows are gone through.
            if (streamed && FReadAhead)
                FExtentAhead = StartExtentSource(src, extentSQL);
            else
                UpdateExtentSource(src, extentSQL);
            // Back to the start for the caller. The collector is made last and looks up its
            // columns once; from here on the caller feeds it.
            q->First();
            if (streamed)
                *AForward = std::make_unique<TRowsMetaData>(*this, q.get());
        }
    } catch (const std::exception &ex) {
        // The failed query is let go before the message is shown, so it does not stay open on the
        // source while the user reads it.
        q.reset();
        ShowGetDataError(src, ErrorText(ex));
        return nullptr;
    }
    return q;
}

// The common path of the reads other than the layers. The caller gives the statement as a
// function, which gets its tables from here: raw ones for the national schema and the portal,
// checked ones otherwise.
std::unique_ptr<TDataSet> TekKvDatasetWells::ReadTable(TekKvSource *ASource, unsigned AKind, const QString &AMessage,
                                                       const TGenerate &AGenerate)
{
    if (!OpenSource(ASource))
        return nullptr;
    FSrcMaxLimit = ASource->SrcMaxLimit();
    FSrcMaxLimited = false;
    const ST type = ASource->GetSourceType();
    if (type == ST::stPFS) {
        // A pfs well file holds layers and screens only.
        if (AKind == rkFilters)
            return ReadPFS(ASource, GetExtent(), true);
        if (AKind == rkLayers)
            return ReadPFS(ASource, GetExtent(), false);
        return nullptr;
    }
    if (TekKvSourceNimbora *portal = PortalService(ASource))
        return ReadPortal(portal, AKind, GetExtent(), AMessage);
    if (IsCloudServiceType(type)) {
        // Tables of one's own choice on a served database of the plain form.
        if (!IsJupiter(ASource->SourceSubType()))
            if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(ASource))
                return ReadCloudGenericTable(cloud, AKind, GetExtent(), AMessage);
        return ReadCloud(ASource, AKind, GetExtent(), AMessage);
    }
    if (!IsAdoType(type) && !IsDbxType(type) && !IsCloudType(type))
        return nullptr;
    std::unique_ptr<TSqlQuery> q;
    try {
        QStringList sql;
        const SST s = ASource->SourceSubType();
        // Decided by the subtype of the table's own source and not by the dataset's mode, since a
        // generic dataset may refer to a table of another kind of source.
        if (IsJupiter(s) || s == SST::sstNbPostGreSQL) {
            AGenerate(sql, OwnTables());
        } else {
            const std::unique_ptr<TResolved> checked = ResolveTables(ASource, OwnTables(), AKind);
            AGenerate(sql, checked->Tables);
        }
        q = RunLines(ASource, sql);
        // Null here is the normal outcome while reading ahead, when the query has been parked.
        if (!q)
            return nullptr;
        CheckCloudLimit(q.get(), ASource, AMessage);
        if (MetaDataMustUpdate() && IsCloudType(type)) {
            UpdateMetaDataInternal(q.get());
            // The portal's extent is that of its wells table.
            UpdateExtentSource(ASource, GenerateMinMaxXY(ASource, SQLWhere, OwnTables()));
            q->First();
        }
    } catch (const std::exception &ex) {
        q.reset();
        if (FReadingAhead) {
            // The read itself comes later and reports what fails then.
            LogCaught(QStringLiteral("TekKvDatasetWells"), QStringLiteral("reading ahead: ") + ErrorText(ex));
            return nullptr;
        }
        ShowGetDataError(ASource, ErrorText(ex));
        return nullptr;
    }
    return q;
}

// The extent is taken once, and the function captures it by reference. That holds because
// ReadTable calls it before it returns and does not keep it.
std::unique_ptr<TDataSet> TekKvDatasetWells::GetData_Filters()
{
    const TqmExtent e = GetExtent();
    return ReadTable(GetSourceFilters(), rkFilters,
                     QStringLiteral(": Not all FILTERS are loaded, since maximum records are exceeded for Nimbora."),
                     [&](QStringList &l, const TekWellsTables &t) { GenerateFilters(GetSourceFilters(), l, e, t); });
}

std::unique_ptr<TDataSet> TekKvDatasetWells::GetData_WaterLevels()
{
    const TqmExtent e = GetExtent();
    TekKvSource *src = GetSourceWaterLevels();
    return ReadTable(src, rkWaterLevels,
                     QStringLiteral(": Not all WATER LEVELS are loaded, since maximum records are exceeded for "
                                    "Nimbora."),
                     [&](QStringList &l, const TekWellsTables &t) { GenerateWaterLevels(src, l, e, t); });
}

std::unique_ptr<TDataSet> TekKvDatasetWells::GetData_Inclinations()
{
    const TqmExtent e = GetExtent();
    TekKvSource *src = GetSourceInclinations();
    if (src && src->GetSourceType() == ST::stNbPostGreSQL)
        return nullptr; // the portal gives inclinations with the layers
    return ReadTable(src, rkInclinations,
                     QStringLiteral(": Not all INCLINATIONS are loaded, since maximum records are exceeded for "
                                    "Nimbora."),
                     [&](QStringList &l, const TekWellsTables &t) { GenerateInclinations(src, l, e, t); });
}

// Gives the water levels with the positions of their wells for a map theme. One statement covers
// three tables, so they are checked together on the layers' source; the exception is a served
// database of the user's own layout, where the join is made in memory. AShowProgressCounter is
// changed only when rows come back.
std::unique_ptr<TDataSet>
TekKvDatasetWells::GetData_FilterWaterLevels(TWLThemeType AThemeType, const QDateTime &ADateFrom,
                                             const QDateTime &ADateTo, bool ASeasonFilter, int DayFrom, int DayTo,
                                             int MonthFrom, int MonthTo, bool &AShowProgressCounter, bool APrioSitu0)
{
    TekKvSource *src = GetSourceLayers();
    if (!src)
        return nullptr;
    const ST type = src->GetSourceType();
    if (type == ST::stNbPostGreSQL || !(IsAdoType(type) || IsDbxType(type) || IsCloudType(type)))
        return nullptr;
    if (IsCloudServiceType(type) && !IsJupiter(src->SourceSubType()))
        if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(src)) {
            // Tables of one's own choice on a served database: joined here.
            if (!OpenSource(cloud))
                return nullptr;
            FSrcMaxLimit = cloud->SrcMaxLimit();
            FSrcMaxLimited = false;
            std::unique_ptr<TDataSet> rows = ReadCloudGenericFilterWaterLevels(
                cloud, AThemeType, ADateFrom, ADateTo, ASeasonFilter, DayFrom, DayTo, MonthFrom, MonthTo);
            if (rows)
                AShowProgressCounter = true;
            return rows;
        }
    const TqmExtent e = GetExtent();
    const QString where = SQLWhere;
    std::unique_ptr<TDataSet> rows =
        ReadTable(src, rkLayers | rkFilters | rkWaterLevels,
                  QStringLiteral(": Not all WATER LEVELS are loaded, since maximum records are exceeded for "
                                 "Nimbora."),
                  [&](QStringList &l, const TekWellsTables &t) {
                      GenerateFilterWaterLevels(src, l, e, where, AThemeType, ADateFrom, ADateTo, ASeasonFilter,
                                                DayFrom, DayTo, MonthFrom, MonthTo, APrioSitu0, t);
                  });
    if (rows)
        AShowProgressCounter = !IsDbxType(type);
    return rows;
}

std::unique_ptr<TDataSet> TekKvDatasetWells::GetData_FirstRow()
{
    TekKvSource *src = GetSourceLayers();
    if (src && src->GetSourceType() == ST::stNbPostGreSQL)
        return nullptr;
    // The metadata is switched off for this read and put back afterwards. Otherwise the single row
    // could be counted as the whole dataset, and the next real read would find nothing due.
    const bool due = MetaDataMustUpdate();
    SetMetaDataMustUpdate(false);
    std::unique_ptr<TDataSet> rows = ReadTable(src, rkLayers, QString(), [&](QStringList &l, const TekWellsTables &t) {
        // Only the table is needed: the first row shows every column.
        GenerateFirstRow(l, src, t);
    });
    SetMetaDataMustUpdate(due);
    return rows;
}

// ---------------------------------------------------------------- fields

namespace {
// For the columns a layer row must have: key, top, X and Y. The lookup is left to FieldByName,
// whereas the function below tests the column number itself.
std::optional<TField> Strict(TDataSet *AData, const QString &AName)
{
    if (!AData)
        return std::nullopt;
    return AData->FieldByName(BareName(AName));
}
// For elevation and bottom, which a layer table may lack. Both an unmapped name and a column that
// is not in the rows give no field, and callers must test for that.
std::optional<TField> Lenient(TDataSet *AData, const QString &AName)
{
    if (!AData || AName.trimmed().isEmpty())
        return std::nullopt;
    const int i = AData->FindFieldIndex(BareName(AName));
    if (i < 0)
        return std::nullopt;
    return AData->Fields(i);
}
} // namespace

// In these two modes the columns are called what the field map says; otherwise they have the fixed
// names of the national schema, which the pfs tables share. For a portal read through the service,
// ReadPortal fills the map, so the field getters fit after the read and not before.
bool TekKvDatasetWells::MapsNameFields() const
{
    const TekKvSourceModeWells m = SourceMode();
    return m == TekKvSourceModeWells::smwGeneric || m == TekKvSourceModeWells::smwNbPortal;
}

std::optional<TField> TekKvDatasetWells::GetFieldBoreNo(TDataSet *AData) const
{
    return Strict(AData, MapsNameFields() ? FFieldInfoLayers->FieldNameWellKey : QStringLiteral("BOREHOLENO"));
}

std::optional<TField> TekKvDatasetWells::GetFieldTop(TDataSet *AData) const
{
    return Strict(AData, MapsNameFields() ? FFieldInfoLayers->FieldNameLayerTop : QStringLiteral("TOP"));
}

std::optional<TField> TekKvDatasetWells::GetFieldXUTM(TDataSet *AData) const
{
    return Strict(AData, MapsNameFields() ? FFieldInfoLayers->FieldNameXPosition : QStringLiteral("XUTM"));
}

std::optional<TField> TekKvDatasetWells::GetFieldYUTM(TDataSet *AData) const
{
    return Strict(AData, MapsNameFields() ? FFieldInfoLayers->FieldNameYPosition : QStringLiteral("YUTM"));
}

std::optional<TField> TekKvDatasetWells::GetFieldElev(TDataSet *AData) const
{
    return Lenient(AData, MapsNameFields() ? FFieldInfoLayers->FieldNameElevation : QStringLiteral("ELEVATION"));
}

std::optional<TField> TekKvDatasetWells::GetFieldBottom(TDataSet *AData) const
{
    return Lenient(AData, MapsNameFields() ? FFieldInfoLayers->FieldNameLayerBottom : QStringLiteral("BOTTOM"));
}

// The list is emptied in every mode but filled in generic mode only, where the user has columns to
// choose from.
void TekKvDatasetWells::GetFieldNames(QStringList &AStrings)
{
    AStrings.clear();
    if (SourceMode() != TekKvSourceModeWells::smwGeneric)
        return;
    if (std::unique_ptr<TDataSet> rows = GetData_FirstRow())
        GetDataSetFieldNames(rows.get(), AStrings);
}

void TekKvDatasetWells::GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes)
{
    if (std::unique_ptr<TDataSet> rows = GetData_FirstRow())
        GetDataSetFieldNamesOfTypes(rows.get(), AStrings, AFieldTypes);
}

// Builds the text or the named statement without running it or opening the source. In generic mode
// a reference without a source gives an empty list.
QStringList TekKvDatasetWells::PreviewSQLLines(TWellTable ATable, const TqmExtent &AExtent, const QString &ASQLWhere,
                                               const TekKvSubSourceInfo *ASourceInfo,
                                               TekKvDatasetWellsLayerFieldInfo *ALayerMap)
{
    QStringList sql;
    TekKvSource *src = SourceMode() == TekKvSourceModeWells::smwGeneric ? RefSource(ASourceInfo) : GetSource();
    if (!src)
        return sql;
    if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(src);
        cloud && (IsCloudServiceType(src->GetSourceType()) || PortalService(src))) {
        // The service runs its own statement with these values, never SQL
        // text of this program.
        const unsigned kind = ATable == TWellTable::Layers        ? rkLayers
                              : ATable == TWellTable::Filters     ? rkFilters
                              : ATable == TWellTable::WaterLevels ? rkWaterLevels
                                                                  : rkInclinations;
        QVariantMap bind;
        // No read has gone before that would have set the limit, and CloudStatement puts it among
        // the values shown.
        FSrcMaxLimit = src->SrcMaxLimit();
        const QString statement = CloudStatement(cloud, kind, AExtent, ASQLWhere, ASourceInfo,
                                                 ALayerMap ? ALayerMap : FFieldInfoLayers.get(), bind);
        // An empty statement is how CloudStatement says that the service has no such rows; the
        // user gets that as a sentence instead of an empty preview.
        if (statement.isEmpty())
            return {
                QStringLiteral("The cloud data service reads no such rows of the source %1").arg(src->SourceName())};
        return TekKvSourceNimbora::StatementLines(statement, bind);
    }
    switch (ATable) {
    case TWellTable::Layers:
        GenerateSQL(src, sql, AExtent, ASQLWhere, ASourceInfo, ALayerMap ? ALayerMap : FFieldInfoLayers.get());
        break;
    case TWellTable::Filters: GenerateSQL_Filters(src, sql, AExtent); break;
    case TWellTable::WaterLevels: GenerateSQL_WaterLevels(src, sql, AExtent); break;
    case TWellTable::Inclinations: GenerateSQL_Inclinations(src, sql, AExtent); break;
    }
    return sql;
}

void TekKvDatasetWells::PreviewSQL(TWellTable ATable, const TqmExtent &AExtent, const QString &ASQLWhere,
                                   const TekKvSubSourceInfo *ASourceInfo, TekKvDatasetWellsLayerFieldInfo *ALayerMap)
{
    // Generating can raise, for example when a needed field is not mapped. No read is there to
    // report it, so the message is shown here.
    try {
        const QStringList sql = PreviewSQLLines(ATable, AExtent, ASQLWhere, ASourceInfo, ALayerMap);
        AskUser(sql.join(QLatin1Char('\r')), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    } catch (const std::exception &ex) {
        AskUser(ErrorText(ex), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Extent, condition, reference and map affect the layers alone. The other three tables are read
// with the settings the dataset holds, so edited values must be stored in it before they show.
std::unique_ptr<TDataSet> TekKvDatasetWells::PreviewRows(TWellTable ATable, const TqmExtent &AExtent,
                                                         const QString &ASQLWhere,
                                                         const TekKvSubSourceInfo *ASourceInfo,
                                                         TekKvDatasetWellsLayerFieldInfo *ALayerMap)
{
    switch (ATable) {
    case TWellTable::Layers:
        return GetData(AExtent, ASQLWhere, ASourceInfo, ALayerMap ? ALayerMap : FFieldInfoLayers.get());
    case TWellTable::Filters: return GetData_Filters();
    case TWellTable::WaterLevels: return GetData_WaterLevels();
    case TWellTable::Inclinations: return GetData_Inclinations();
    }
    return nullptr;
}

void TekKvDatasetWells::PreviewData(TWellTable ATable, const TqmExtent &AExtent, const QString &ASQLWhere,
                                    const TekKvSubSourceInfo *ASourceInfo, TekKvDatasetWellsLayerFieldInfo *ALayerMap)
{
    std::unique_ptr<TDataSet> rows = PreviewRows(ATable, AExtent, ASQLWhere, ASourceInfo, ALayerMap);
    if (!rows)
        return; // a failed read has been reported
    ShowDatasetViewer(*rows);
}

// ---------------------------------------------------------------- metadata

void TekKvDatasetWells::UpdateMetaDataInternal(TDataSet *AData)
{
    // Comes first because it renews the rock symbols whether there are rows or not. Setting the
    // counts to 0 next means that an incomplete field map leaves 0 and not the numbers of an
    // earlier read.
    UpdateMetaDataSource(AData);
    SetRecordCount(0);
    WellCount = 0;
    if (!FFieldInfoLayers->HasValues())
        return;
    if (AData) {
        TRowsMetaData rows(*this, AData);
        PassRows(AData, rows);
        SetRowsMetaData(rows);
    } else {
        // With no rows an empty list of points is drawn, so the preview does not go on showing the
        // wells of before. The count is 0 at this point and cannot equal a limit above 0, so the
        // flag ends up false.
        DrawPreviewPoints(std::make_unique<TqmCoords>().get(), GetExtent());
        FSrcMaxLimited = FSrcMaxLimit > 0 && RecordCount() == FSrcMaxLimit;
    }
}

// Looks the columns up once, so that Add need not do it for each row. The names are stripped
// because the rows show them without quotes, and a column that is not there gives -1. The map is
// the dataset's own.
TekKvDatasetWells::TRowsMetaData::TRowsMetaData(const TekKvDatasetWells &ADataset, TDataSet *AData)
    : FCoords(std::make_unique<TqmCoords>())
{
    const TekKvDatasetWellsLayerFieldInfo &L = *ADataset.FFieldInfoLayers;
    FKey = AData->FindFieldIndex(BareName(L.FieldNameWellKey));
    FX = AData->FindFieldIndex(BareName(L.FieldNameXPosition));
    FY = AData->FindFieldIndex(BareName(L.FieldNameYPosition));
    FElev = L.FieldNameElevation.isEmpty() ? -1 : AData->FindFieldIndex(BareName(L.FieldNameElevation));
}

TekKvDatasetWells::TRowsMetaData::~TRowsMetaData() = default;

// Counts rows, and wells as runs of equal keys. The keys A, A, B, A give three wells, so the rows
// must be ordered by key. The keys null, null, A, A give one: the first row has no key and is not
// counted, the second continues its run, and A begins a new one.
void TekKvDatasetWells::TRowsMetaData::Add(TDataSet *AData)
{
    ++FRecords;
    // Without a key column the rows are still counted, but no well can be told from another.
    if (FKey < 0)
        return;
    const bool isNull = AData->IsNull(FKey);
    QString k = isNull ? QString() : AData->AsString(FKey);
    // FFirst is needed since FPrevious starts out empty: a first key that is empty or null would
    // otherwise look like the continuation of a run.
    const bool newRun = FFirst || k != FPrevious;
    // A well begins where the key changes (a first row without a key is none).
    if (FFirst ? !isNull : newRun)
        ++FWells;
    // One point per run of equal keys; a well without a position is left
    // out (never put at 0,0).
    if (newRun && FX >= 0 && FY >= 0 && !AData->IsNull(FX) && !AData->IsNull(FY)) {
        // A missing elevation becomes 0, while a missing position leaves the point out. The
        // position is taken from the first row of the run; later rows of the same well are not
        // asked for one.
        const double z = FElev >= 0 && !AData->IsNull(FElev) ? AData->AsFloat(FElev) : 0.0;
        FCoords->AddNew(AData->AsFloat(FX), AData->AsFloat(FY), z, k);
    }
    FFirst = false;
    // The key is moved, so this has to come after AddNew has used it.
    if (newRun)
        FPrevious = std::move(k);
}

// For a caller that has read the key and compared it already, which saves doing both again for
// each row. If its key column is not the one looked up here, the row goes through the other Add.
// Both keep FPrevious, so the two can be mixed within one read.
void TekKvDatasetWells::TRowsMetaData::Add(TDataSet *AData, int AKeyField, const QString &AKey, bool AKeyIsNull,
                                           bool AKeyChanged)
{
    if (AKeyField != FKey || FKey < 0) {
        Add(AData);
        return;
    }
    ++FRecords;
    const bool newRun = FFirst || AKeyChanged;
    if (FFirst ? !AKeyIsNull : newRun)
        ++FWells;
    if (newRun && FX >= 0 && FY >= 0 && !AData->IsNull(FX) && !AData->IsNull(FY)) {
        const double z = FElev >= 0 && !AData->IsNull(FElev) ? AData->AsFloat(FElev) : 0.0;
        FCoords->AddNew(AData->AsFloat(FX), AData->AsFloat(FY), z, AKey);
    }
    FFirst = false;
    if (newRun)
        FPrevious = AKey;
}

// Goes through the rows from start to end and puts them back to the start, so the caller's place
// in them is lost. This suits rows read in full; those of a streamed read are added one by one as
// they come.
void TekKvDatasetWells::PassRows(TDataSet *AData, TRowsMetaData &ARows)
{
    AData->DisableControls();
    for (AData->First(); !AData->Eof(); AData->Next())
        ARows.Add(AData);
    AData->EnableControls();
    AData->First();
}

// Takes over the collected counts and points, after PassRows or at the end of a streamed read. An
// extent still on its way is completed first; FExtentAhead is moved out, so EndReadAhead will not
// take the same one again.
void TekKvDatasetWells::SetRowsMetaData(const TRowsMetaData &ARows)
{
    CompleteExtentSource(std::move(FExtentAhead));
    SetRecordCount(0);
    WellCount = 0;
    if (!FFieldInfoLayers->HasValues())
        return;
    SetRecordCount(int(ARows.FRecords));
    WellCount = ARows.FWells;
    DrawPreviewPoints(ARows.FCoords.get(), GetExtent());
    // As in CheckCloudLimit, a count equal to the limit is taken as cut off: 5000 rows under a
    // limit of 5000 set the flag.
    FSrcMaxLimited = FSrcMaxLimit > 0 && RecordCount() == FSrcMaxLimit;
}

// For a streamed read that fails while the caller goes through the rows. UpdateMetaDataSource has
// called MetaDataUpdated by then, so the metadata is marked due again and the next read makes it
// from complete rows.
void TekKvDatasetWells::ShowLayersReadError(const QString &AMessage)
{
    SetMetaDataMustUpdate(true);
    ShowGetDataError(GetSourceLayers(), AMessage);
}

void TekKvDatasetWells::UpdateMetaDataSource(TDataSet *AData)
{
    MetaDataUpdated();
    kv::TWaitCursor wait;
    // Emptied before the source is tried, so a source that cannot be opened leaves no symbols of
    // an earlier one.
    LithologySource.clear();
    TekKvSource *src = GetSourceLayers();
    if (PortalService(src)) {
        // The symbols of the portal file's layers, from the rows just read.
        const int i = AData ? AData->FindFieldIndex(FFieldInfoLayers->FieldNameRockSymbol) : -1;
        if (i >= 0) {
            // Gives each symbol once, in the order of first appearance.
            std::unordered_set<QString> seen;
            for (AData->First(); !AData->Eof(); AData->Next())
                if (!AData->IsNull(i) && seen.insert(AData->AsString(i)).second)
                    LithologySource << AData->AsString(i);
            AData->First();
        }
    } else if (OpenSource(src)) {
        FSrcMaxLimit = src->SrcMaxLimit();
        const ST type = src->GetSourceType();
        if (IsAdoType(type) || IsDbxType(type) || IsCloudType(type)) {
            // The symbols have their own error handling: a failure is reported here and the layer
            // read that called goes on with its rows.
            try {
                QStringList sql;
                const SST s = src->SourceSubType();
                QString rock = FFieldInfoLayers->FieldNameRockSymbol;
                if (IsJupiter(s) || s == SST::sstNbPostGreSQL) {
                    GenerateLithologySource(sql, src, OwnTables());
                    // The name is fetched again after the generator has run, so that a name it
                    // sets in the map is the one looked up in the rows.
                    rock = FFieldInfoLayers->FieldNameRockSymbol;
                } else if (!rock.isEmpty() && !IsCloudServiceType(type)) {
                    // (a cloud table's symbols come from the rows read)
                    const std::unique_ptr<TResolved> checked = ResolveTables(src, OwnTables(), rkLayers);
                    GenerateLithologySource(sql, src, checked->Tables);
                }
                // Set for the service and null otherwise, which splits three cases: the national
                // schema on the service uses a named statement, other served tables do nothing
                // here, and the remaining sources run the SQL text if a rock symbol column is
                // mapped.
                auto *cloud = IsCloudServiceType(type) ? dynamic_cast<TekKvSourceNimbora *>(src) : nullptr;
                if (cloud && IsJupiter(s)) {
                    // The service's statement for the rock symbols.
                    const std::unique_ptr<TDataSet> q = cloud->RunStatement(QStringLiteral("Jupiter.RockSymbols"), {});
                    const int i = q ? q->FindFieldIndex(BareName(rock)) : -1;
                    if (i >= 0)
                        for (q->First(); !q->Eof(); q->Next())
                            LithologySource << q->AsString(i);
                } else if (!rock.isEmpty() && !cloud) {
                    // Read ahead, the symbols come while the layer rows are
                    // gone through (EndReadAhead takes them).
                    const bool ahead = FReadAhead && !IsCloudType(type);
                    FLithologyAhead = RunLines(src, sql, ahead, ahead);
                    // Kept beside the query because the rows may be taken much later, in
                    // EndReadAhead, when this local name is gone.
                    FLithologyAheadField = BareName(rock);
                    if (FLithologyAhead) {
                        CheckCloudLimit(FLithologyAhead.get(), src,
                                        QStringLiteral(": Not all lithologies are loaded, since maximum records are "
                                                       "exceeded for Nimbora."));
                        // Without read-ahead, or when the query does not stream after all, the
                        // symbols are taken at once; otherwise they wait for EndReadAhead.
                        if (!ahead || !FLithologyAhead->Streaming())
                            CompleteLithologySource();
                    }
                }
            } catch (const std::exception &ex) {
                ShowGetDataError(src, ErrorText(ex));
            }
        }
    }
}

// Gives one point per run of equal keys by the same rules as the metadata, so wells without a
// position are missing. No rows give an empty list and not null.
std::unique_ptr<TqmCoords> TekKvDatasetWells::GetWellCoords(TDataSet *AData) const
{
    if (!AData)
        return std::make_unique<TqmCoords>();
    TRowsMetaData rows(*this, AData);
    PassRows(AData, rows);
    return std::move(rows.FCoords);
}

void TekKvDatasetWells::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    // Switched off so that GetData returns plain rows and does not make the metadata itself. It is
    // made once by the call below, which also runs when the read failed and then leaves the counts
    // at 0.
    SetMetaDataMustUpdate(false);
    std::unique_ptr<TDataSet> rows = GetData();
    UpdateMetaDataInternal(rows.get());
    // The rows are let go before the cache is saved, as nothing needs them any longer.
    rows.reset();
    SaveCache();
}

// A failed read gives null, whereas a read that found no positions gives an empty list, so callers
// can tell the two apart.
std::unique_ptr<TqmCoords> TekKvDatasetWells::GetData_Points()
{
    std::unique_ptr<TDataSet> rows = GetData();
    if (!rows)
        return nullptr;
    return GetWellCoords(rows.get());
}

// Ties the class name to a function that makes an empty dataset, so that the manager can create
// one from its name. This also calls the registration of the four related dataset classes, so one
// call covers the borehole group.
void RegisterBoreholeDatasetClasses()
{
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetWells"), TekKvDatasetType::dstWells,
                                                   [] { return std::make_unique<TekKvDatasetWells>(); });
    RegisterODVDatasetClass();
    RegisterLogsDatasetClass();
    RegisterTDVDatasetClass();
    RegisterChem5DatasetClass();
}
