#pragma once
// The Add Data wizard: the user picks a local file or database, says what
// kind of data it holds and how to read it, and names the object. The flow is
// made by enabling pages: after every relevant choice the wizard derives the
// start domain, the source type and subtype and the object kind, enables the
// pages these need and keeps a temporary source and dataset in step with the
// choices. Finish turns them into the project's source, dataset and scene
// object, or, when anything fails, removes what it made and shows why.
//
// Object kinds whose scene objects this program does not have are offered
// disabled, with the reason in their tool tip.
#include "kvModelDB.h"
#include "kvSource.h"
#include "kvSourceRemote.h"
#include "qmColorScale.h"
#include "qmTypes.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TDataSet;
class TODVEditionFrame;
class TekKvDataset;
class TekKvObject;
class TekWizardControl;
class TekKvDatasetGrid3D;
class TekKvDatasetODV;
class TekKvODVModels;
class TekKvDatasetNbPortalSettings;
class TekKvPortalLoginFrame;
class TekKvSourceNimbora;
class TfekKalvoraLogsDatasetFrame;
class TfekKalvoraODVDatasetFrame;
class TfrKalvoraExtent;
class TfrmTDVDatasetSourceFrame;
class TqmColorBar;

enum class TekObjectType {
    otNone,
    otGrid,
    otODV,
    otTDV,
    otLogs,
    otXYZ,
    otProfile,
    otWells,
    otModel,
    otGrid3D,
    otSegy,
    otGraphs,
    otFreeformFile,
    otAttribWells
};

class TfekKalvoraWellDatasetFrame;
class TekKvSurface;

// A grid band a model import made into a surface.
class TekImportGridInfo
{
public:
    TekKvSurface *FKvSurface = nullptr;
    int FGridID = -1;
    int FGridBandNo = -1;
};

// The grid bands of one model import, owned.
class TekImportGridInfos
{
public:
    int Add(std::unique_ptr<TekImportGridInfo> AInfo)
    {
        FItems.push_back(std::move(AInfo));
        return int(FItems.size()) - 1;
    }
    TekImportGridInfo *GetItem(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    int Count() const { return int(FItems.size()); }
    // The first info with both values equal, nullptr when none.
    TekImportGridInfo *GetImportGridInfo(int AGridID, int AGridBandNo) const
    {
        for (const auto &i : FItems)
            if (i->FGridID == AGridID && i->FGridBandNo == AGridBandNo)
                return i.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<TekImportGridInfo>> FItems;
};

// The colour of the n-th grid (from 0) of a model import, by n modulo 20.
TColor GetModelGridColor(int AIndex);

class TfKalvoraAddDataWizard : public QDialog
{
    Q_OBJECT
public:
    enum TPage {
        wpWelcome,
        wpSourceStart,
        wpSourceLocal,
        wpSourceSettings,
        wpSourceNimbora,
        wpNbPortalLogin,
        wpNbObject,
        wpNbSurveys,
        wpObjectNimbora,
        wpSourceManager,
        wpSourceGerda,
        wpModelType,
        wpSourceModelDB,
        wpObjectASCII,
        wpObjectSurface,
        wpSourceCSV,
        wpObjectODV,
        wpObjectTDV,
        wpObjectWB2DSetup,
        wpObjectODVGeneric,
        wpObjectODVGenericSetup,
        wpObjectLogs,
        wpObjectsLogsTabular,
        wpObjectLogsGeneric,
        wpObjectXYZ,
        wpObjectGraphsValues,
        wpObjectWell,
        wpObjectProfile,
        wpObjectModel,
        wpFinish,
        PageCount
    };
    // The file-type radios of Local Source, in their boxes' order.
    enum TFileKind {
        fkSurferGrid,
        fk3DGrid,
        fkArcInfoASCIIGrid,
        fkVerticalMapperGrid,
        fkAccess,
        fkFirebird,
        fkCSV,
        fkASCII,
        fkERTXYZ,
        fkLAS,
        fkDXF,
        fkSegy,
        fkGeoSoftGDB,
        FileKindCount
    };

    explicit TfKalvoraAddDataWizard(QWidget *AParent = nullptr, bool APortalMode = false);
    ~TfKalvoraAddDataWizard() override;

    // The default parent of new objects (set before showing).
    void SetParentObject(TekKvObject *AObject) { FParentObject = AObject; }
    TekWizardControl *Wizard() const { return FWizard; }
    // The after-step of the open dialog: takes the chosen files and pre-checks
    // the file type of the first one's extension.
    void SourceFilesChosen(const QStringList &AFiles);
    // Selects a file type as a click on its radio does.
    void ChooseFileKind(TFileKind AKind);

    TekSourceDomainType GetStartDomain() const;
    TekKvSourceType GetChosenSourceType() const;
    TekKvSourceSubType GetChosenSourceSubType() const;
    TekObjectType GetChosenObjectType() const;
    // Why an object kind cannot be made in this program (empty when it can).
    static QString ObjectKindUnavailableReason(TekObjectType AKind);
    // The same for a kind read from a source of that subtype (some kinds can
    // be read from some sources only).
    static QString ObjectKindUnavailableReason(TekObjectType AKind, TekKvSourceSubType ASubType);
    // Makes the scene object of a SEG-Y dataset (a seismic profile) owned by
    // AOwner and reading ADatasetName; the library that has that object
    // installs it. While none is installed SEG-Y files are offered disabled.
    // The maker hands the new object to ABeforeRead (which names and places
    // it and applies the wizard's settings) before the object reads its data
    // once; it answers nullptr when the object could not be made or read.
    using TBeforeRead = std::function<void(TekKvObject *AObject)>;
    using TSegyProfileMaker =
        std::function<TekKvObject *(TekKvObject *AOwner, const QString &ADatasetName, const TBeforeRead &ABeforeRead)>;
    static TSegyProfileMaker &SegyProfileMaker();

    QString TmpSourceName() const { return FTmpSourceName; }
    QString TmpDatasetName() const { return FTmpDatasetName; }
    bool UsingExistingSource() const { return FUsingExistingSource; }
    // The object Finish made (nullptr before).
    TekKvObject *CreatedObject() const { return FCreatedObject; }
    // The colour scale new 1D models get (1D Models Visual).
    TqmColorScale &ColorScale() { return FColorScale; }
    // The text of the last refusal or error shown on a page.
    QString LastMessage() const { return FLastMessage; }

    // The wizard's buttons (also the tests' way in).
    bool NextClick();
    bool BackClick();
    bool FinishClick();
    void CancelClick();

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void reject() override;

private:
    void BuildPages();
    QWidget *BuildStartPage();
    QWidget *BuildLocalPage();
    QWidget *BuildSettingsPage();
    QWidget *BuildCSVPage();
    QWidget *BuildXYZPage();
    // Wells from tables of any layout: the well dataset frame, whose field
    // assignment says which column plays which part.
    QWidget *BuildWellPage();
    void WellEnter();
    bool WellNext();
    QWidget *BuildModelTypePage();
    QWidget *BuildModelDBPage();
    QWidget *BuildSurfacePage();
    QWidget *BuildFinishPage();
    QWidget *BuildPlaceholderPage(const QString &AReason);
    // Geophysics: the GERDA choice, the editions of 1D models, their visual
    // settings, logs of a GERDA database and logs of any table.
    QWidget *BuildGerdaPage();
    // The cloud server pages (kvAddDataWizardCloud.cpp).
    QWidget *BuildNimboraPage();
    QWidget *BuildNimboraObjectPage();
    void bNimboraLocateClick();
    void UpdateNbObjectChoices();
    void ApplyNbGenericSubType();
    TekObjectType GetNbDatabaseObjectType() const;
    TekObjectType GetNbObjectType() const;
    bool NimboraSourceNext();
    bool NimboraObjectNext();
    // Portal mode (kvAddDataWizardPortal.cpp): the login page, the object
    // page and the surveys page, and the picking of portal items.
    QWidget *BuildPortalLoginPage();
    QWidget *BuildPortalObjectPage();
    QWidget *BuildPortalSurveysPage();
    QWidget *BuildPortalLogColumnsPage();
    void WirePortalEvents();
    void PortalLoginEnter();
    bool PortalLoginNext();
    void SetUpPortalSource();
    void PortalKindClicked(QButtonGroup *AGroup);
    void UpdateEpsgControls();
    TekObjectType GetPortalObjectType() const;
    int GetPortalCoordMode() const;
    bool PortalObjectNext();
    void SelectNbData();
    bool PortalSurveysNext();
    void PortalLogColumnsEnter();
    bool PortalLogColumnsNext();
    TekKvSource *CreateOrReuseCloudSource(TekKalvoraSourceManager &ASources);
    // TDV Select Models: the layer values of a GERDA database chosen in
    // order; each becomes one 1D-model object at Finish.
    QWidget *BuildWorkbenchPage();
    void WorkbenchEnter();
    bool WorkbenchNext();
    void AddWorkbenchModels();
    // Depth-of-investigation points of 1D models: "<name>_DOILower" and
    // "<name>_DOIUpper" of a GERDA database, "<name>_DOI" of a 1D-model
    // file whose columns name a DOI column.
    void AddDOIPoints();
    bool DOILowerChecked() const;
    bool DOIUpperChecked() const;
    // APortal: the portal settings the point set's dataset takes (the model
    // group of the portal's 1D models).
    bool AddOneDOIPointSet(const QString &AName, const QString &AZ,
                           const TekKvDatasetNbPortalSettings *APortal = nullptr);
    void AddGenericDOIPoints();
    // "AEM DOI Lower Points" and "AEM DOI Upper Points" of the portal's 1D models.
    void AddPortalDOIPoints();
    void AddDOIPointSets(bool ALower, bool AUpper, const QString &ALowerZ, const QString &AUpperZ,
                         const TekKvDatasetNbPortalSettings *APortal);
    QWidget *BuildODVPage();
    QWidget *BuildVisualPage();
    // 2D models of a table: WHERE, fixed extent and the dataset's sources.
    QWidget *BuildTDVPage();
    void TDVEnter();
    bool TDVNext();
    // Why an opened ERT XYZ file cannot give 2D models (empty when it can).
    QString ERTColumnsProblem() const;
    QWidget *BuildLogsPage();
    QWidget *BuildLogsTabularPage();
    // 1D models of tables of any layout: the 1D dataset frame (extent, WHERE,
    // layer table and field assignment, raw model data).
    QWidget *BuildODVGenericPage();
    void ODVGenericEnter();
    bool ODVGenericNext();
    // The previews of the generic 1D-model page are offered for sources
    // that are read by statements (not for GeoSoft and text files).
    bool ODVGenericPreviews() const;
    QWidget *BuildASCIIObjectPage();
    // Graphs of table columns: the X field, the Y fields and whether X is a
    // date, from the tabular dataset's fields.
    QWidget *BuildGraphsValuesPage();
    void GraphsValuesEnter();
    TekKvObject *CreateGraphs(const QString &AName, const QString &AGroup);
    void WireGeophysicsEvents();
    void GerdaEnter();
    bool GerdaNext();
    void ODVEnter();
    bool ODVNext();
    void VisualEnter();
    void EditColorScale();
    void LogsEnter();
    void FillLogTypes();
    void FillLogNames();
    void ChooseJupiterSource();
    bool LogsNext();
    void LogsTabularEnter();
    bool LogsTabularNext();
    bool ASCIIObjectNext();
    // Source settings of text files, GeoSoft databases and SEG-Y files.
    QWidget *BuildASCIITab();
    QWidget *BuildGdbTab();
    QWidget *BuildSegyTab();
    void SetUpFileSettingsTabs();
    void EditASCIISettings();
    void EditSegySettings();
    // Closes a source that reads a converted copy of its file and removes
    // that copy, so that the next opening converts the file anew.
    void CloseConvertedSource();
    void ConfigureODVDataset();
    void ConfigureLogDataset();
    TekKvObject *CreateODVModels(const QString &AName, const QString &AGroup);
    // The display of the 1D models of an attribute group: wide profile bars
    // with outlines and every profile label, a thin last layer, fitted to the
    // project's terrain model where the elevation is missing, top labels
    // rotated and layer labels shown.
    static void ApplyAttributeWellDisplay(TekKvODVModels *AModels);
    // An attribute group named AGroup (AName when empty) with a wells object
    // per category attribute and a 1D models object per number attribute.
    TekKvObject *CreateAttributeWells(const QString &AName, const QString &AGroup);
    TekKvObject *CreateLogs(const QString &AName, const QString &AGroup);
    TekKvObject *CreateSegyProfile(const QString &AName, const QString &AGroup);
    TekKvObject *CreateTDVModels(const QString &AName, const QString &AGroup);
    // Why the models of the temporary dataset give no line profiles; empty
    // when they may.
    QString LineProfilesUnavailableReason() const;
    // One profile a line of the dataset's models in the group of the visual
    // page, when "Create Line Profiles" is checked.
    void CreateLineProfiles(TekKvDataset *ADataset);
    // 3D grid files and DXF meshes.
    TekKvObject *CreateGrid3D(const QString &AName, const QString &AGroup);
    void ConfigureGrid3DDataset(TekKvDatasetGrid3D *ADataset);
    // Why a file is not a readable 3D grid (empty when it is).
    static QString Grid3DFileProblem(const QString &AFileName);
    // Warns when the grid extent found lies wholly outside the scene.
    void WarnOutsideScene();
    TekKvObject *CreateFreeformFile(const QString &AName, const QString &AGroup);
    // Profiles of a model database: one profile or a whole profile group as
    // fence profiles, in the group "Profiles" (or the chosen one).
    QWidget *BuildProfilePage();
    void ProfileEnter();
    void FillProfileGroups();
    void FillProfiles();
    bool ProfileNext();
    TekKvObject *CreateProfiles();
    TekKvObject *CreateModelDBProfile(TekKvObject *AOwner, int AProfileID);
    TekKvObject *CreateModelDBProfileGroup(int AGroupID);
    // A whole model of a model database: its grid bands as surfaces, its
    // profile groups, its digitised models as point sets and its layers as
    // solid layers between the surfaces of their grids.
    QWidget *BuildModelPage();
    void ModelEnter();
    TekKvObject *ImportModel();
    void ImportModelGrid(int AGridID, TColor AColor, TekImportGridInfos &AInfos);
    void ImportModelGridBand(int AGridID, int ABandNo, const QString &AGridDescription, TColor AColor,
                             TekImportGridInfos &AInfos);
    void ImportModelDigiModel(int ADigiModelID);
    void ImportModelLayer(int ALayerID, const TekImportGridInfos &AInfos);
    // Places AObject as the first child of the plain group ASubGroup, made
    // as the last child of the owner group AGroupName when missing.
    void PlaceInSubGroup(TekKvObject *AObject, const QString &AGroupName, const QString &ASubGroup);
    void WireEvents();

    // Page rules.
    void UpdateSourcePages();
    void UpdateObjectPages();
    void CreateOrReuseSource();
    void DeleteTmpSource();
    void CreateTempDataset();
    void DeleteTmpDataset();
    void ConfigureDataset();
    TekKvDataset *TmpDataset() const;

    // Page events.
    void StartOptionClicked();
    void SourceTypeChosen();
    void DatabaseChoiceClicked(QButtonGroup *AClicked, QButtonGroup *AOther);
    bool LocalSourceNext();
    // Takes a path typed into the file box like one picked with "..."
    // (nothing when it is the file taken already); false when no such file exists.
    bool TakeTypedSource();
    bool SourceSettingsNext();
    bool OpenTmpSource();
    void SettingsEnter();
    void ReadCSVPreview();
    void CSVEnter();
    bool CSVNext();
    void InitXYZPage();
    // The tables of a cloud source's served database (ATable empty) or the
    // columns of one of them, as the service's catalogue names them.
    static void CloudTableOrFieldNames(TekKvSourceNimbora *ASource, const QString &ATable, QStringList &ANames);
    void FillFieldBoxes();
    void AddFromTable();
    void ResetFromTables();
    bool XYZNext();
    void PreviewXYZ(bool AData);
    void FinishEnter();
    // The name box: "(automatic)" and disabled where the objects name themselves.
    void PrepareObjectName();
    // The model database pages.
    TModelDBQuery GetModelDBQuery();
    // The field of the first row of a statement on the model database;
    // empty when it finds nothing or fails.
    QString ModelDBText(const QString &ASQL, const std::vector<std::pair<QString, int>> &AParams,
                        const QString &AField);
    // Reads the model database's models (of the chosen layer types) into the list.
    void FillModels(QComboBox *ACombo);
    void FillDigiModels();
    void ModelTypeEnter();
    void SurfaceEnter();
    void FillSurfaceGrids();
    void FillSurfaceBands();
    bool SurfaceNext();
    static int ChosenID(const QComboBox *ABox, const TekModelDBIDs &AIDs);
    void FillGroupList();
    void FillGroupList(QComboBox *ABox, const QString &ADefault);

    // Finish.
    void FinishWizard();
    // A step of Finish named in its progress window (the wizard's own);
    // throws once the user has pressed STOP there.
    void FinishStep(const QString &AStep);
    void CheckFinishStopped() const;
    // With "Select Multiple": one more dataset and object for every chosen
    // file after the first (3D grids from 4 or more files start disabled).
    void AddFurtherGridFiles();
    // Grids chosen with "Select Multiple" take their files' names (made
    // unique), not the name box's.
    bool NamedAfterFiles(TekObjectType AKind) const;
    QString NameAfterFile(const QString &AFile) const;
    TekKvObject *CreateObject(TekObjectType AKind);
    void PlaceObject(TekKvObject *AObject, const QString &AGroupName);
    QString DefaultGroup(TekObjectType AKind) const;
    void RenameDatasetAfterObject(const QString &AObjectName);

    // A refusal: the message box and the page's message line.
    void Refuse(const QString &AText, QWidget *AFocus = nullptr);
    void ClearMessage();
    bool ConfirmCancel();
    void CleanUp();

    TekWizardControl *FWizard = nullptr;
    QLabel *FMessage = nullptr;
    bool FPortalMode = false;
    bool FFinishing = false;
    QString FFinishName; // the object's name while Finish runs
    bool FFinished = false;
    bool FCleanedUp = false;
    bool FInitializing = false;
    QPointer<QObject> FParentGuard;
    TekKvObject *FParentObject = nullptr;
    TekKvObject *FCreatedObject = nullptr;
    // The line profiles made during this Finish (removed again when it fails).
    std::vector<TekKvObject *> FCreatedProfiles;
    // Datasets a model import made in this Finish (removed when it fails).
    std::vector<QString> FCreatedDatasets;
    QComboBox *cbModelModel = nullptr;
    QListWidget *lstWBAvailable = nullptr;
    QListWidget *lstWBChosen = nullptr;
    // Line profiles were made for a GERDA supplementary model in this Finish.
    bool FGerdaSupProfileAdded = false;
    // The portal's model groups of the last 1D-model import.
    QStringList FModelGroupList;
    // Finish is adding depth-of-investigation points: the kind is points.
    bool FAddingDOI = false;
    QString FTmpSourceText;
    // The cloud state: the source the cloud dialog edits, the reported and
    // the used cloud source type and subtype, and the page's controls.
    std::unique_ptr<TekKvSourceNimbora> FNbEditSource;
    TekKvSourceType FNbSourceTypeOrig = TekKvSourceType::stNb, FNbSourceType = TekKvSourceType::stNb;
    TekKvSourceSubType FNbSourceSubTypeOrig = TekKvSourceSubType::sstNb, FNbSourceSubType = TekKvSourceSubType::sstNb;
    QLineEdit *eNimboraHostName = nullptr, *eNbDataName = nullptr, *eNbDataType = nullptr, *eNbDataVersion = nullptr;
    QPushButton *bNimboraLocate = nullptr;
    QButtonGroup *rgNbGerda = nullptr, *rgNbJupiter = nullptr, *rgNbGeneric = nullptr;
    QGroupBox *gbNbGerda = nullptr, *gbNbJupiter = nullptr, *gbNbGeneric = nullptr;
    QCheckBox *cbNbDOILower = nullptr, *cbNbDOIUpper = nullptr;
    QStringList FTmpSourceNames;
    // The portal state: the login page's frame, the portal logged in to and
    // the user's rights, the item list last fetched, and the pages' controls.
    TekKvPortalLoginFrame *FPortalLoginFrame = nullptr;
    bool FPortalReady = false;
    int FPortalID = -1;
    bool FPortalPublic = false;
    bool FCanAccessUnpublished = false;
    std::unique_ptr<TDataSet> FNbPortalDataset;
    QRadioButton *rbNbAEM = nullptr, *rbNbWellLogs = nullptr, *rbNbPortalEPSG = nullptr, *rbNbOriginalEPSG = nullptr,
                 *rbNbWellsLith = nullptr, *rbNbWellsStrat = nullptr, *rbNbXYZPoints = nullptr, *rbNb3DGrid = nullptr,
                 *rbNb2DGrid = nullptr, *rbNbAll = nullptr, *rbNbExtent = nullptr;
    QGroupBox *gbNbEpsg = nullptr;
    std::array<QButtonGroup *, 4> FPortalKindGroups{};
    QCheckBox *cbNbDOILowerPoints = nullptr, *cbNbDOIUpperPoints = nullptr;
    QSpinBox *seNbLoadEvery = nullptr;
    // Log Value Columns: the log names of the chosen portal log file.
    QListWidget *lbNbLogColumns = nullptr;
    TekKvSource *FTmpSource = nullptr;
    QString FTmpSourceName;
    bool FUsingExistingSource = false;
    QString FTmpDatasetName;
    TqmExtent FTmpExtent;
    QStringList FXYZTableNames;
    QString FLastMessage;

    // Start.
    QRadioButton *rbLocal = nullptr;
    QRadioButton *rbNimbora = nullptr;
    QRadioButton *rbSourceManager = nullptr;
    // Local Source.
    QLineEdit *eSource = nullptr;
    QRadioButton *rbSingleSelect = nullptr;
    QRadioButton *rbMultiSelect = nullptr;
    std::array<QRadioButton *, FileKindCount> FKindRadios{};
    std::array<QGroupBox *, 4> FKindBoxes{};
    TFileKind FChosenKind = FileKindCount;
    // Source Settings.
    QStackedWidget *FSettingsTabs = nullptr;
    QButtonGroup *FAccessStandard = nullptr;
    QButtonGroup *FAccessGeneric = nullptr;
    QButtonGroup *FFirebirdStandard = nullptr;
    QButtonGroup *FFirebirdGeneric = nullptr;
    QLineEdit *eFbHost = nullptr;
    QSpinBox *sbFbPort = nullptr;
    QLineEdit *eFbUser = nullptr;
    QLineEdit *eFbPassword = nullptr;
    QLineEdit *eCSVDelimiter = nullptr;
    QLineEdit *eCSVDecimal = nullptr;
    QPlainTextEdit *mCSVPreview = nullptr;
    int FCSVPreviewLines = 1;
    // CSV File.
    QButtonGroup *FCSVKind = nullptr;
    // XYZ Points.
    QComboBox *cbX = nullptr;
    QComboBox *cbY = nullptr;
    QComboBox *cbZ = nullptr;
    QComboBox *cbID = nullptr;
    QLineEdit *eFields = nullptr;
    QRadioButton *rbZElevation = nullptr;
    QRadioButton *rbZDepth = nullptr;
    QDoubleSpinBox *sbSimplify = nullptr;
    QLineEdit *eFrom = nullptr;
    QComboBox *cbTables = nullptr;
    QWidget *bAddTable = nullptr;
    QWidget *bResetTables = nullptr;
    QPlainTextEdit *mWhere = nullptr;
    QPushButton *bPreviewSQL = nullptr;
    QPushButton *bPreviewData = nullptr;
    // Model Type, Model Database and Surface (model tab).
    QCheckBox *cbUseModelType = nullptr;
    QListWidget *lbModelTypes = nullptr;
    QButtonGroup *FModelDBKind = nullptr;
    QComboBox *cbSurfModel = nullptr;
    QComboBox *cbSurfGrid = nullptr;
    QComboBox *cbSurfBand = nullptr;
    TekModelDBIDs FModelTypeIDs;
    TekModelDBIDs FSelectedModelTypeIDs;
    TekModelDBIDs FModelIDs;
    TekModelDBIDs FGridIDs;
    TekModelDBIDs FBandIDs;
    TekModelDBIDs FDigiModelIDs;
    QStackedWidget *FXYZTabs = nullptr;
    TfekKalvoraWellDatasetFrame *FWellFrame = nullptr;
    QComboBox *cbXYZModel = nullptr;
    QComboBox *cbDigiModel = nullptr;
    bool FUseModelType = false;
    // GERDA Database.
    QButtonGroup *FGerdaKind = nullptr;
    QGroupBox *gbGerdaDOI = nullptr;
    // ODV Models (editions).
    TODVEditionFrame *FEditionFrame = nullptr;
    std::unique_ptr<TDataSet> FDatasetExtentedEditions;
    // TDV Models (2D).
    QPlainTextEdit *mTDVWhere = nullptr;
    QCheckBox *cbTDVExtentFixed = nullptr;
    TfrKalvoraExtent *frTDVExtent = nullptr;
    TfrmTDVDatasetSourceFrame *FTDVFrame = nullptr;
    // 1D Models Visual.
    TqmColorScale FColorScale;
    TqmColorBar *FColorBar = nullptr;
    QCheckBox *cbLineProfiles = nullptr;
    QComboBox *cboProfileGroup = nullptr;
    QCheckBox *cbHide3D = nullptr;
    QCheckBox *cbFast3D = nullptr;
    // Logs (GERDA).
    QListWidget *lbLogType = nullptr;
    QListWidget *lbLogName = nullptr;
    QLineEdit *eJupiterSource = nullptr;
    // Logs Tabular.
    TfekKalvoraLogsDatasetFrame *FLogsFrame = nullptr;
    // 1D Models Data: the frame and the dataset it was given (it writes
    // into that dataset only while it is the temporary dataset).
    TfekKalvoraODVDatasetFrame *FODVFrame = nullptr;
    TekKvDatasetODV *FODVFrameDataset = nullptr;
    // Object Type (text files and GeoSoft databases).
    QButtonGroup *FASCIIKind = nullptr;
    // Graph Values.
    QComboBox *cbGraphX = nullptr;
    QListWidget *lbGraphY = nullptr;
    QCheckBox *cbGraphDate = nullptr;
    // Source settings of text files, GeoSoft databases and SEG-Y files.
    QLabel *lblASCIISettings = nullptr;
    QPushButton *bASCIISettings = nullptr;
    QLineEdit *eGdbUser = nullptr;
    QLineEdit *eGdbPassword = nullptr;
    QLabel *lblSegy = nullptr;
    QPushButton *bSegySetup = nullptr;
    // Profile (model database).
    QComboBox *cbProfModel = nullptr;
    QComboBox *cbProfGroup = nullptr;
    QComboBox *cbProfile = nullptr;
    QCheckBox *cbAllProfiles = nullptr;
    QDoubleSpinBox *sbTopElevation = nullptr;
    QDoubleSpinBox *sbBottomElevation = nullptr;
    TekModelDBIDs FProfileGroupIDs;
    TekModelDBIDs FProfileIDs;
    // Finish.
    QLineEdit *leObjectName = nullptr;
    QComboBox *cboGroup = nullptr;
};
