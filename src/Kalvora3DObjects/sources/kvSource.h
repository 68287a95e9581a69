#pragma once
// Data sources: the named places the project reads its outside data from, the
// source manager that owns them, and their enumerations.
#include "kvColor.h"
#include "kvEnumSet.h"
#include "kvErrors.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class TDataSet;
class TFieldTypeSet;
class TSqlConnection;
class TSqlQuery;

enum class TekKvSourceType : std::uint8_t {
    stNone,
    stFile,
    stKvDAT_Old,
    stAccess,
    stCSV,
    stFirebird,
    stODBC,
    stDFS,
    stPFS,
    stDirFiles_Old,
    stDBASE_Old,
    stWebService,
    stNb,
    stNbAccess,
    stNbFirebird,
    stNbMSSQL,
    stNbFile,
    stOracle,
    stNbOracle,
    stMSSQL,
    stFileSegy,
    stGeoSoft,
    stLasFile,
    stASCIIFile,
    stERTXYZ,
    stDXF,
    stNbPostGreSQL,
    stSpatiaLite
};
constexpr int SourceTypeCountAll = 28;

enum class TekKvSourceSubType : std::uint8_t {
    sstNone,
    sstFileGRD,
    sstFileBMP,
    sstFileJPG,
    sstFile3DS,
    sstKvDATUnknown_Old,
    sstKvDATGraphic_Old,
    sstKvDATGrid_Old,
    sstKvDATFreeformFile_Old,
    sstAccessJupiter,
    sstAccessModel,
    sstAccess,
    sstCSVCSV,
    sstCSVTXT,
    sstFirebird,
    sstFirebirdGerda,
    sstAccessGerda,
    sstODBC,
    sstFileGTS,
    sstFileLWO,
    sstFileMS3D,
    sstFileNMF,
    sstFileNURBS,
    sstFileOBJ,
    sstFileTIN,
    sstFileVRML,
    sstAccessChem5,
    sstDFS2,
    sstDFS3,
    sstPFSWEL,
    sstFileGRD3,
    sstKvDATGrid3D_Old,
    sstDirFiles,
    sstDirFilesLAS,
    sstFileSHP,
    sstDBASE,
    sstFileASC,
    sstWebServiceEkor,
    sstFirebirdJupiter,
    sstFirebirdModel,
    sstFileTAB,
    sstNb,
    sstNbAccess,
    sstNbAccessJupiter,
    sstNbAccessGerda,
    sstNbAccessModel,
    sstNbFirebird,
    sstNbFirebirdJupiter,
    sstNbFirebirdGerda,
    sstNbFirebirdModel,
    sstNbMSSQL,
    sstNbMSSQLJupiter,
    sstNbMSSQLGerda,
    sstNbMSSQLModel,
    sstNbFile,
    sstNbFileGRD,
    sstNbFileGRD3,
    sstFileGLSM,
    sstOracle,
    sstOracleJupiter,
    sstOracleGerda,
    sstNbOracle,
    sstNbOracleJupiter,
    sstNbOracleGerda,
    sstMSSQL,
    sstMSSQLJupiter,
    sstMSSQLGerda,
    sstMSSQLModel,
    sstFileSegy_SEGY,
    sstFileSegy_SGY,
    sstFileSegy_SEG,
    sstGeoSoft_WellLayers,
    sstGeoSoft_ODVLayers,
    sstGeoSoft_RawData,
    sstLasFile_ASCII,
    sstGeoSoft_Logs,
    sstNbAccessInterpretation,
    sstASCIIFile,
    sstTmpDB_GDB,
    sstRes2DInv,
    sstNbPostGreSQL,
    sstSpatiaLiteInterpretation
};
constexpr int SourceSubTypeCountAll = 82;

using TekKvSourceTypeSet = kv::EnumSet<TekKvSourceType>;

// Set of subtypes (more ordinals than a 64-bit set holds).
class TekKvSourceSubTypeSet
{
public:
    TekKvSourceSubTypeSet() = default;
    TekKvSourceSubTypeSet(std::initializer_list<TekKvSourceSubType> AValues)
    {
        for (TekKvSourceSubType v : AValues)
            insert(v);
    }
    bool contains(TekKvSourceSubType v) const { return FBits.test(size_t(v)); }
    TekKvSourceSubTypeSet &insert(TekKvSourceSubType v)
    {
        FBits.set(size_t(v));
        return *this;
    }
    TekKvSourceSubTypeSet &remove(TekKvSourceSubType v)
    {
        FBits.reset(size_t(v));
        return *this;
    }
    bool isEmpty() const { return FBits.none(); }
    bool operator==(const TekKvSourceSubTypeSet &) const = default;

private:
    std::bitset<82> FBits;
};

enum class TekSourceDomainType { sdtNone, sdtLocal, sdtNimbora };

// Dataset kinds as the dataset layer names them (ordinals fixed).
enum class TekKvDatasetType : std::uint8_t {
    dstNone,
    dstGraphic,
    dstGrid,
    dstFreeformFile,
    dstWells,
    dstTabular,
    dstODV,
    dstGridTS,
    dstChem5,
    dstDHIWells,
    dstGrid3D,
    dstLogs,
    dstVectorTheme,
    dstTDV,
    dstSegy,
    dstVoxels
};

QString SourceTypeToString(TekKvSourceType AType);
QString SourceSubTypeToString(TekKvSourceSubType ASubType);
QString DatasetTypeToString(TekKvDatasetType AType);
// Every subtype except the obsolete ones.
TekKvSourceSubTypeSet DefaultSourceSubTypeSet();
TekKvSourceTypeSet AllSourceTypeSet();
TekSourceDomainType SourceDomainOf(TekKvSourceType AType);

// Context the sources need from the program: the project folder, the
// settings of the online check, the project load state, the log and the
// dataset layer's in-use test. The program (and tests) fill it in.
struct TekSourceContext
{
    std::function<QString()> ProjectDir;   // folder of the open project; empty when unsaved
    std::function<bool()> CheckOnline;     // general setting; default true
    std::function<int()> OnlineTimeout;    // ms; default 5000
    std::function<bool()> IsLoading;       // a project is being loaded
    std::function<int()> KvMODVersionRead; // container version being read
    std::function<void(const QString &)> WriteLogLine;
    std::function<bool(const QString &)> SourceInUse; // some dataset uses the source name
    std::function<void(const QString &)> ShowStatusText;
    // The dataset layer's answers about the datasets of a source: the names
    // of the datasets that read it; deleting them with the scene objects and
    // map layers that use them (asking first; False when the user declined
    // or nothing could go); moving them to another source (with an EPSG code
    // for the point tables when above 0), giving how many moved.
    std::function<QStringList(const QString &ASourceName)> DatasetsUsingSource;
    std::function<bool(const QString &ASourceName)> DeleteSourceClients;
    std::function<int(const QString &AOldSourceName, const QString &ANewSourceName, int AEpsg)> MoveDatasetsToSource;
};
TekSourceContext &SourceContext();
void SourceLog(const QString &AText);

// The dialogs that edit sources live in the dialog layer; it registers an
// editor per class name here. Without one, ShowEditor answers False.
using TekSourceEditorFn = std::function<bool(class TekKvSource *ASource, const TekKvSourceSubTypeSet &ASubTypes)>;
void RegisterSourceEditor(const QString &AClassName, TekSourceEditorFn AEditor);
TekSourceEditorFn FindSourceEditor(const QString &AClassName);

class TekKvSource
{
public:
    TekKvSource();
    virtual ~TekKvSource();
    TekKvSource(const TekKvSource &) = delete;
    TekKvSource &operator=(const TekKvSource &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TekKvSource"); }

    QString SourceName() const { return FSourceName; }
    void SetSourceName(const QString &AValue) { FSourceName = AValue; }
    TekKvSourceType SourceType() const { return GetSourceType(); }
    void SetSourceType(TekKvSourceType AValue) { FSourceType = AValue; }
    TekKvSourceSubType SourceSubType() const { return FSourceSubType; }
    void SetSourceSubType(TekKvSourceSubType AValue) { FSourceSubType = AValue; }
    bool Open() { return GetOpen(); }
    bool OnLine() { return GetOnLine(); }
    QString OnlineAsString() { return GetOnLine() ? QStringLiteral("Yes") : QStringLiteral("No"); }
    QString TypeAsString() const { return SourceTypeToString(GetSourceType()); }
    QString SubTypeAsString() const { return SourceSubTypeToString(FSourceSubType); }
    bool InUse() const;
    QString InUseAsString() const { return InUse() ? QStringLiteral("Yes") : QStringLiteral("No"); }
    QString Source() const { return GetSource(); }
    QString SourceOrig() const { return FSource; }
    QString SourceDisplay() { return GetSourceDisplay(); }
    bool SourceFoundRelative() const { return GetSource() != FSource; }
    TColor PathColor();
    TekSourceDomainType SourceDomain() const { return SourceDomainOf(GetSourceType()); }
    int SrcMaxLimit() const { return FSrcMaxLimit; }
    void SetSrcMaxLimit(int AValue) { FSrcMaxLimit = AValue; }

    // ---- virtual operations ----
    virtual void SetSource(const QString &AValue);
    virtual bool GetOnLine();
    virtual QString GetSource() const;
    virtual QString GetSourceInProjectDir() const;
    virtual QString GetSourceDisplay();
    virtual TekKvSourceType GetSourceType() const { return FSourceType; }
    virtual bool GetOpen() { return FIsOpen; }
    virtual void SetOpen(bool AValue);
    virtual void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode);
    virtual void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep);
    virtual bool ShowEditor();
    virtual bool ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet);
    virtual void MakeRelativePermanent();
    virtual bool TableExists(const QString &ATableName);
    virtual void Assign(const TekKvSource *ASource);

protected:
    // Runs the editor registered for this class; False when none is.
    bool runRegisteredEditor(const TekKvSourceSubTypeSet &ASubTypes);

    TekKvSourceType FSourceType = TekKvSourceType::stNone;
    TekKvSourceSubType FSourceSubType = TekKvSourceSubType::sstNone;
    bool FIsOpen = false;
    QString FSourceName;
    QString FSource;
    int FSrcMaxLimit = 0;
    bool FIsOnline = true;
};

// Base of the sources that answer SQL.
class TekKvSourceDatabase : public TekKvSource
{
public:
    QString ClassName() const override { return QStringLiteral("TekKvSourceDatabase"); }
    // A new query on the source's connection (opening the source when it is
    // closed); nullptr when the source has none or does not open.
    virtual std::unique_ptr<TSqlQuery> GetQuery();
    // The connection of the source (nullptr for sources without one).
    virtual TSqlConnection *MainConnection() const { return nullptr; }
    // The user tables; opens the source for it when closed (and closes it again).
    virtual void GetTableNames(QStringList &AList);
    bool TableExists(const QString &ATableName) override;
    // Raises ESourceError("Tablename is Missing") for an empty name.
    void GetFieldNames(QStringList &AList, const QString &ATableName);
    void GetFieldNames(QStringList &AList, const TFieldTypeSet &AFieldTypes, const QString &ATableName);
    void BuildFirstRecordSQL(const QString &ATableName, QStringList &ASQL);
    // The first record of the table, or nullptr (the failure is logged and shown).
    std::unique_ptr<TDataSet> OpenFirstRecord(const QString &ATableName);
    // The catalogue's spelling of a table name (compared without regard to
    // case); empty when the table does not exist. Identifiers that come from
    // project files or users are checked with it before they reach SQL.
    QString CheckedTableName(const QString &ATableName);
};

class TekKvSourceFile : public TekKvSource
{
public:
    TekKvSourceFile();
    QString ClassName() const override { return QStringLiteral("TekKvSourceFile"); }
    bool ShowEditor() override { return ShowEditor(DefaultSourceSubTypeSet()); }
    bool ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet) override
    {
        return runRegisteredEditor(ASourceSubTypeSet);
    }
};

class ESourceError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Creates a source by its class name (also the two older names); nullptr
// for a name no class has.
std::unique_ptr<TekKvSource> CreateSourceByClassName(const QString &AClassName);
// Sources of later layers (cloud, DHI, SEG-Y, converted text files) register
// their class here so that projects holding them load.
void RegisterSourceClass(const QString &AClassName, TekKvSourceType AType,
                         std::function<std::unique_ptr<TekKvSource>()> ACreate);

// The Source Manager dialog: the manager, the types and subtypes listed, the
// kind of dataset a source is chosen for (dstNone: none), browse mode, and
// the source chosen (in: the one to preselect). True on OK in select mode.
using TekSourceManagerDialogFn = std::function<bool(
    class TekKalvoraSourceManager *AManager, const TekKvSourceTypeSet &ATypes, const TekKvSourceSubTypeSet &ASubTypes,
    TekKvDatasetType ADatasetType, bool ABrowse, TekKvSource *&ASource)>;

class TekKalvoraSourceManager
{
public:
    TekKalvoraSourceManager() = default;
    ~TekKalvoraSourceManager() = default;

    bool SaveRelativePaths() const { return FSaveRelativePaths; }
    void SetSaveRelativePaths(bool AValue) { FSaveRelativePaths = AValue; }

    int Count() const { return int(FItems.size()); }
    TekKvSource *Items(int AIndex) const;

    void SaveXML(QDomDocument &AXMLDocument, QDomElement &AParentNode);
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &AParentNode, QChar AXMLDecimalSep);
    // The source manager dialog is the dialog layer's; it registers it here.
    static void SetSourceManagerDialog(TekSourceManagerDialogFn ADialog);
    // Whether a program installed the dialog (ShowEditor and SelectSource
    // need it).
    static bool HasSourceManagerDialog();
    void ShowEditor();
    // The dialog in select mode; ADatasetType is the kind of the dataset the
    // source is chosen for (a cloud source located there serves that kind).
    bool SelectSource(const TekKvSourceTypeSet &ASourceTypeSet, const TekKvSourceSubTypeSet &ASourceSubTypeSet,
                      TekKvSource *&ASource, TekKvDatasetType ADatasetType = TekKvDatasetType::dstNone);

    int Add(std::unique_ptr<TekKvSource> ASource);
    void Insert(int AIndex, std::unique_ptr<TekKvSource> ASource);
    std::unique_ptr<TekKvSource> Extract(TekKvSource *ASource);
    int Remove(TekKvSource *ASource);
    void Clear();
    int IndexOf(const TekKvSource *ASource) const;
    TekKvSource *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    TekKvSource *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    void DeleteSource(TekKvSource *ASource);
    static std::unique_ptr<TekKvSource> CreateNewSource(TekKvSourceType ASourceType);
    TekKvSource *AddNewSource(TekKvSourceType ASourceType);
    bool SourceNameExists(const QString &ASourceName, const TekKvSource *AIgnoreSource) const;
    QString GetUniqueName(const QString &ABaseName) const;
    int SourceTypeCount(TekKvSourceType AType) const;
    int SourceSubTypeCount(TekKvSourceSubType ASubType) const;
    TekKvSource *GetSource_Name(const QString &ASourceName) const;
    TekKvSource *GetSource_Source(const QString &ASource) const;
    TekKvSource *GetSource_SourceSubType(const QString &ASource, TekKvSourceSubType ASubType) const;
    TekKvSource *GetSource_DBX(const QString &ADriverName, const QString &AHostname, const QString &ADatabase,
                               int APort, TekKvSourceSubType ASubType) const;
    // The first cloud source on the server ASource serving the entry of
    // ADataType, ADataName (letter case ignored) and ADataVersion.
    TekKvSource *GetSource_Nimbora(const QString &ASource, const QString &ADataType, const QString &ADataName,
                                   int ADataVersion) const;
    static bool GetSourceInUse(const QString &ASourceName);
    // Adds the names of the datasets that read the source.
    static void GetDatasetsUsingSource(const QString &ASourceName, QStringList &AList);
    int GetNotInUseCount() const;
    void RemoveUnusedSources();
    void DeleteAllUnused(bool AShowPromt);
    void AddDataReferences(QStringList &AStringList);

private:
    bool FSaveRelativePaths = false;
    std::vector<std::unique_ptr<TekKvSource>> FItems;
};

namespace kv::sources {
// The file name part of a stored path (backslashes and slashes separate).
QString FileNamePart(const QString &APath);
// The folder part with its trailing separator; empty when there is none.
QString FolderPart(const QString &APath);
// A path in the project folder made of a trailing part of the stored path
// that names an existing file; empty when none does.
QString FindFileInProjectDir(const QString &AStored, const QString &AProjectDir);
} // namespace kv::sources

// The program's one source manager (nullptr before it is made).
TekKalvoraSourceManager *KalvoraSourceManager();
void SetKalvoraSourceManager(TekKalvoraSourceManager *AManager);
