#pragma once
// One interpolation job: where the points come from, the algorithm and its
// parameters, the search, the result grid, the destination, the region
// constraints and the data transform. Persisted as the "InterpolationSettings"
// node of its owner and as the side-car file "<name><ext>.xml" next to every
// grid an interpolation writes.
//
// The settings own one algorithm object per interpolation type. The inverse-
// distance and nearest-neighbour objects are made with the settings; the
// kriging objects come from the geostatistics layer (a later layer) through
// the maker it installs, and are made on their first use. Until then the
// kriging variograms are kept as read ("Algorithm_2DKriging" and
// "Algorithm_3DKriging") and written back unchanged; the kriging object takes
// them over when it is made (and the node then follows the object).
//
// The wizard lives in a user-interface layer and is reached through the hook
// SetInterpolationWizard.
#include "qmTypes.h"

#include <QDomDocument>

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class TekKvObject;
class TekKvSource;
class TekKvDataset;
class TekKvInterpolator;
class TekToolboxItem;

enum class TekInterpolationType { it2DIDW, it2DKriging, it2DNN, it3DIDW, it3DKriging, it3DNN };
enum class TekInterpolationMode { imObject, imToolbox, imSettings };
enum class TekInterpolationDest { idNew, idReplace, idSettings };

// Ordinals of the kriging type and the data transform as the geostatistics
// library defines them (stored in the same form).
enum : int { KrigingTypeSK = 0, KrigingTypeOK = 1 };
enum : int { DataTransformNone = 0, DataTransformLog10 = 1, DataTransformNormalScore = 2 };

// What a region constraint does inside its region.
enum : int {
    RegionTypeLimit = 0, // interpolate inside the region only
    RegionTypeBlank = 1, // blank the nodes inside the region
    RegionTypeFixed = 2  // give the nodes inside the region a fixed value
};

class TekRegionConstraint
{
public:
    TekRegionConstraint(const QUuid &ARegionID, const QString &ARegionName, int ARegionType, double ARegionValue)
        : RegionID(ARegionID), RegionName(ARegionName), RegionType(ARegionType), RegionValue(ARegionValue)
    {
    }
    QUuid RegionID;
    QString RegionName;
    int RegionType = RegionTypeLimit;
    double RegionValue = -999;
};

// The sub-grid of an existing grid that a partial run recomputes.
class TekPartialGridGeometry
{
public:
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    int NumNodesX = 0, NumNodesY = 0;
};

class TekKalvoraInterpolation;

// What the variogram editor and chart of an interpolation job start from.
struct TekVariogramRequest
{
    TekKalvoraInterpolation *Settings = nullptr;
    TekInterpolationType Type{};
};

// Implemented by scene objects that can be the source of an interpolation.
class IekKvInterpolation
{
public:
    virtual ~IekKvInterpolation() = default;
    virtual void InterpShowWizard() = 0;
    virtual void InterpShowWizardFast() = 0;
    virtual TekKalvoraInterpolation *InterpInterpolation() = 0;
    virtual TekKvSource *InterpSource() = 0;
    virtual TekKvDataset *InterpDataset() = 0;
    virtual bool InterpCanAutoGetCoords() = 0;
    virtual bool InterpCanAddMargin() = 0;
    virtual TqmCoords *InterpCoordsMargin() = 0;
    virtual void InterpAddCoordsMargin(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner,
                                       const QString &AValueMode, const QString &AValueName) = 0;
};

// Reads the source's points: given whether a dialog may be shown and the
// point data info text (which it may change), returns the points or nullptr.
using TekInterpolationPointReader =
    std::function<std::unique_ptr<TqmCoords>(bool AShowDialog, QString &APointDataInfo)>;

// A toolbox item reports a file a run wrote or is about to rewrite.
using TekInterpolationFileEvent = std::function<void(TekToolboxItem *AItem, const QString &AFileName)>;

// Shows the interpolation wizard modally for the settings and returns its
// modal result; with AFinishIfPossible the wizard validates and runs at once.
using TekInterpolationWizard = std::function<int(TekKalvoraInterpolation &ASettings, bool AFinishIfPossible)>;
// Installed by the user-interface layer (nullptr removes it).
void SetInterpolationWizard(TekInterpolationWizard AWizard);
// True once the user-interface layer installed the wizard.
bool InterpolationWizardInstalled();
// The display name and class name of a toolbox item (installed by the
// toolbox program; without it toolbox sources stay unnamed).
using TekToolboxItemNamer = std::function<void(TekToolboxItem *AItem, QString &ADisplayName, QString &AClassName)>;
void SetToolboxItemNamer(TekToolboxItemNamer ANamer);
// The file a toolbox item's interpolation writes (installed by the toolbox
// program; empty without it).
using TekToolboxItemFileNamer = std::function<QString(TekToolboxItem *AItem)>;
void SetToolboxItemFileNamer(TekToolboxItemFileNamer ANamer);
QString ToolboxItemFileName(TekToolboxItem *AItem);

// A grid and a search fitted to scattered points: the points' extent widened
// to whole node spacings, a spacing of about a fifth of the points' spacing
// (the side of the square that each point has to itself, sqrt(area / points
// at different places)) and a search radius of about three of them, both
// rounded to 1, 2, 2.5 or 5 times a power of ten. In Z the spacing and the
// search follow the vertical spacing of the points that share a place (the
// samples along a well), at most 50 layers. Valid is false for fewer than two
// points at different places.
struct TekInterpolationDataFit
{
    bool Valid = false;
    TqmExtent Extent;
    double SpacingXY = 0, SpacingZ = 0;
    double SearchRadXY = 0, SearchRadZ = 0;
    double DataSpacingXY = 0, DataSpacingZ = 0;
};
TekInterpolationDataFit FitInterpolationToData(const TqmCoords &APoints);

class TekKalvoraInterpolation
{
public:
    explicit TekKalvoraInterpolation(const QString &ADirectory);
    ~TekKalvoraInterpolation();
    TekKalvoraInterpolation(const TekKalvoraInterpolation &) = delete;
    TekKalvoraInterpolation &operator=(const TekKalvoraInterpolation &) = delete;

    void Assign(const TekKalvoraInterpolation *ASource);
    bool IdenticalTo(const TekKalvoraInterpolation *ASource) const;

    // ---- algorithm objects (owned) ----
    // The object of AType; for the kriging types nullptr while the program
    // has no kriging (no maker installed).
    TekKvInterpolator *Algorithm(TekInterpolationType AType);
    // The object of InterpolationType.
    TekKvInterpolator *Interpolator() { return Algorithm(InterpolationType); }
    TekKvInterpolator *Inter2DIDW() { return Algorithm(TekInterpolationType::it2DIDW); }
    TekKvInterpolator *Inter2DKriging() { return Algorithm(TekInterpolationType::it2DKriging); }
    TekKvInterpolator *Inter2DNN() { return Algorithm(TekInterpolationType::it2DNN); }
    TekKvInterpolator *Inter3DIDW() { return Algorithm(TekInterpolationType::it3DIDW); }
    TekKvInterpolator *Inter3DKriging() { return Algorithm(TekInterpolationType::it3DKriging); }
    TekKvInterpolator *Inter3DNN() { return Algorithm(TekInterpolationType::it3DNN); }

    // ---- runs ----
    // The full run with the owned algorithm object; the side-car is written
    // afterwards (also after a stopped run).
    void Execute();
    // The local run after point edits; refusals and failures are reported,
    // not raised. True when the run went through.
    bool ExecuteLocal();
    // Opens the wizard for the source object recorded in the side-car of
    // AGridFileName; messages when there is no side-car or the source is gone.
    void ReInterpolate(const QString &AGridFileName);
    // True only while ExecuteLocal runs.
    bool IsLocalRun() const { return FLocalRun; }
    void SetLocalRun(bool AValue) { FLocalRun = AValue; }

    // ---- wizard entry points ----
    // Each shows the wizard modally (SetInterpolationWizard; kv::EKvError
    // without one), stores its result in WizardModalResult, clears Coords and
    // CoordsMargin and fires OnAfterWizardClose.
    void ShowEditor(TekKvObject *ASourceObject, bool AFinishIfPossible = false);
    void ShowEditor(const std::vector<TekToolboxItem *> &ASourceToolboxItems, TekInterpolationFileEvent AOnFileSaved,
                    TekInterpolationFileEvent AOnFileHide);
    void ShowEditorSettings();
    // Only for the two kriging types: rebuilds CoordsAll and opens that
    // kriging object's variogram editor (the editor registry's run on a
    // TekVariogramRequest under VariogramEditorKey(), registered by the
    // kriging library's user interface; without one the user is told).
    void ShowVariogramEditor(TekInterpolationType AInterpolationType);
    // Shows the statistics form of Coords (installed by the program) when Coords exists.
    void ShowStatistics();
    static QString VariogramEditorKey() { return QStringLiteral("TekKalvoraInterpolation.VariogramEditor"); }
    static QString VariogramChartKey() { return QStringLiteral("TekKalvoraInterpolation.VariogramChart"); }
    // Why the variogram editor cannot open (empty once one is registered):
    // commands that lead to it are disabled with this text as their tip.
    static QString VariogramEditorMissingReason();
    // Only for the two kriging types: shows that kriging object's variograms
    // in the "Variogram Chart" window (registered with the variogram editor,
    // under VariogramChartKey()).
    void ShowVariogramChart(TekInterpolationType AInterpolationType);
    // The variograms of the kriging whose settings file made a grid; other
    // interpolations leave none behind: the user is told so.
    static void ShowVariogramsOfGrid(const QString &AInterpolationFile);

    // ---- persistence ----
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode);
    // The side-car of a grid file (".grd"/".grd3"), otherwise the file name
    // with the extension ".xml". Written through a temporary file.
    void SaveXML(const QString &AFileName) const;
    void LoadXML(const QString &AFileName);

    // The region list in its text form: four ";"-terminated items per
    // constraint (GUID, name, type, value). Empty items and items holding ";",
    // a quote or a blank are quoted; values always use "." as decimal separator.
    QString RegionListText() const;
    // Replaces the list from that text (also reads texts of older versions);
    // an empty text leaves the list as it is.
    void SetRegionListText(const QString &AText, QChar ALegacyDecimalSep);

    // ---- region constraints ----
    void AddRegionConstraint(const QUuid &ARegionID, const QString &ARegionName, int ARegionType, double ARegionValue);
    // The same with the GUID and display name of a region object.
    void AddRegionConstraint(TekKvObject *ARegion, int ARegionType, double ARegionValue);
    // The online region object ("TekKvFenceRegion") of the project with the
    // constraint's GUID, the regions searched from last to first; nullptr
    // when there is none.
    static TekKvObject *GetRegion(const TekRegionConstraint *ARegionConstraint);
    // Against the project's regions (GetRegion): each constraint takes its
    // region's current name or is removed when the region is gone or offline.
    void ResynchronizeRegionConstraint();
    // For each constraint: the region's current name, or the constraint is
    // removed when ALookup finds no online region with its GUID (ALookup
    // returns false then; the name in AName otherwise).
    void ResynchronizeRegionConstraint(const std::function<bool(const QUuid &, QString &AName)> &ALookup);
    std::vector<std::unique_ptr<TekRegionConstraint>> &RegionList() { return FRegionList; }
    const std::vector<std::unique_ptr<TekRegionConstraint>> &RegionList() const { return FRegionList; }

    // ---- points ----
    TqmCoords *Coords();
    TqmCoords *CoordsMargin() { return FCoordsMargin.get(); }
    TqmCoords *CoordsAll() { return FCoordsAll.get(); }
    TqmExtent *CoordsExtent() { return &FCoordsExtent; }
    void SetPointReader(TekInterpolationPointReader AReader) { FPointReader = std::move(AReader); }
    const TekInterpolationPointReader &PointReader() const { return FPointReader; }
    bool UpdateCoords(bool AShowDialog, QString &APointDataInfo);
    void AddNewCoordsMargin(const TqmCoords *ANewMarginCoords);
    void RebuildCoordsAll();
    // Log10 refuses lists with values <= 0 (message, False, points unchanged).
    // The normal-score transform runs through NormalScoreTransform, which the
    // kriging code installs (False with a message while there is none).
    bool ApplyDataTransform(int ATransform);
    std::function<bool(TqmCoords *ACoords, QString &AMessage)> NormalScoreTransform;
    void RemoveDataTransform();
    void GetStatistics(QStringList &AStrings) const;
    // Writes Coords through the CSV export dialog and reports the file.
    void ExportCoords();

    // ---- texts ----
    void GetSummary(QStringList &AStrings) const { GetSummary(AStrings, FCoords.get(), FCoordsMargin.get()); }
    void GetSummary(QStringList &AStrings, const TqmCoords *ACoords, const TqmCoords *ACoordsMargin) const;
    void GetSettings(const QString &AGridFileName, QStringList &AStrings);

    // ---- point data info ----
    const QString &PointDataInfo() const { return FPointDataInfo; }
    void SetPointDataInfo(const QString &AValue);
    const QString &ValueMode() const { return FValueMode; }
    const QString &ValueName() const { return FValueName; }

    // The job has never been run nor given a grid or a search of its own:
    // no destination yet, and the spacings and radii it was made with.
    bool HasStartingGridAndSearch() const;
    // Grid extent, spacings and radii from FitInterpolationToData (nothing
    // changes when the fit is not valid); the node counts follow.
    bool FitGridAndSearchToData(const TqmCoords &APoints);

    bool Is2D() const { return static_cast<int>(InterpolationType) <= 2; }
    bool Is3D() const { return !Is2D(); }

    // The kriging objects' nodes ("Algorithm_2DKriging", "Algorithm_3DKriging"
    // with their variogram nodes), kept as read and written back unchanged
    // until the kriging objects take them over.
    // While the kriging object exists the node is refreshed from it first.
    // Numbers in a node use its KrigingNodeDecimalSep.
    QDomElement Kriging2DNode() const { return KrigingNode(false); }
    QDomElement Kriging3DNode() const { return KrigingNode(true); }
    QChar KrigingNodeDecimalSep(bool A3D) const { return FKrigingSep[A3D ? 1 : 0]; }
    int DataTransform() const { return FDataTransform; }
    const QString &Directory() const { return FDirectory; }

    // ---- settings (public as in the persisted form) ----
    bool Stop = false;
    int WizardModalResult = 0;
    // What the running loop is doing (e.g. the layer of a 3D grid), for the
    // status line of whoever watches OnProgress; empty when nothing is said.
    QString StatusText;
    TekInterpolationMode InterpolationMode = TekInterpolationMode::imObject;
    TekInterpolationType InterpolationType = TekInterpolationType::it2DIDW;
    TekKvObject *SourceObject = nullptr;              // not owned
    TekToolboxItem *SourceToolboxItem = nullptr;      // not owned
    std::vector<TekToolboxItem *> SourceToolboxItems; // not owned
    QString SourceDisplayName;
    QString SourceClassName;
    int KrigingType = KrigingTypeOK;
    bool KrigingVariance = true;
    int KrigingDebugLevel = 1;
    double IDWExponent = 2.0;
    double IDWSmooth = 0.0;
    int IDWMaxCount = 0;
    int IDWQuadrantCount = 0;
    bool IDWAdaptive = false;
    bool IDWStdDev = false;
    double SearchRadX = 500, SearchRadY = 500, SearchRadZ = 50;
    double SearchAngle1 = 0, SearchAngle2 = 0, SearchAngle3 = 0;
    double SearchTrimLower = -1e21, SearchTrimUpper = 1e21;
    int SearchBlockX = 1, SearchBlockY = 1, SearchBlockZ = 1;
    int SearchMinData = 1, SearchMaxData = 100;
    int SearchMaxOctant = 0;
    TqmExtent GridExtent;
    double GridSpacingX = 50, GridSpacingY = 50, GridSpacingZ = 50;
    int GridNumNodesX = 101, GridNumNodesY = 101, GridNumNodesZ = 101;
    QString FileName;
    QString DatasetName;
    QString ObjectName;
    TekInterpolationDest DestinationMode = TekInterpolationDest::idNew;
    QString GroupNodeName;
    QString ReplaceName;
    bool UseRegionConstraints = false;
    bool PartialUpdate = false;
    TqmExtent PartialExtent;

    std::function<void(TekKalvoraInterpolation *)> OnAfterWizardClose;
    std::function<void(TekKalvoraInterpolation *)> OnProgress;
    // At the end of every run of an owned algorithm object (Sender: that object).
    std::function<void(TekKvInterpolator *)> OnInterpolationStop;
    // Before a 2D grid file is written / after any grid file is written by an
    // owned algorithm object; fired only while SourceToolboxItem is set.
    TekInterpolationFileEvent OnFileSaved;
    TekInterpolationFileEvent OnFileHide;

private:
    QDomElement KrigingNode(bool A3D) const;
    void ShowWizard(bool AFinishIfPossible);
    std::unique_ptr<TekKvInterpolator> MakeAlgorithm(TekInterpolationType AType);

    QString FDirectory;
    bool FLocalRun = false;
    std::unique_ptr<TekKvInterpolator> FAlgorithms[6];
    mutable QChar FKrigingSep[2];
    QString FPointDataInfo;
    QString FValueMode;
    QString FValueName;
    int FDataTransform = DataTransformNone;
    std::unique_ptr<TqmCoords> FCoords;
    std::unique_ptr<TqmCoords> FCoordsMargin;
    std::unique_ptr<TqmCoords> FCoordsAll;
    TqmExtent FCoordsExtent;
    mutable QDomDocument FKrigingNodes;
    std::vector<std::unique_ptr<TekRegionConstraint>> FRegionList;
    TekInterpolationPointReader FPointReader;
};

// topgrd.xml for top.grd, layergrd3.xml for layer.grd3, "<name>.xml" for a
// name without extension; same folder.
QString GetInterpolationSettingsFileName(const QString &AGridFileName);
QString GetInterpolationTypeName(TekInterpolationType AType);
void GetGridInterpolationSettings(const QString &AGridFileName, QStringList &AStrings);
// A settings object on the temporary folder re-interpolates the grid.
void ReInterpolateGrid(const QString &AGridFileName);
// Lets the program-wide settings object be made by this library, and makes
// them the "InterpolationSettings" part of the project document.
void InstallInterpolationMaker();
