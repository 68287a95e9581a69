#pragma once
// One interpolation job: where the points come from, the algorithm and its
// parameters, the search, the result grid, the destination, the region
// constraints and the data transform. Persisted as the "InterpolationSettings"
// node of its owner and as the side-car file "<name><ext>.xml" next to every
// grid an interpolation writes.
//
// The runs (Execute, ExecuteLocal, ReInterpolate) and the wizard are built on
// top of this model elsewhere.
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

class TekKalvoraInterpolation
{
public:
    explicit TekKalvoraInterpolation(const QString &ADirectory);
    ~TekKalvoraInterpolation();
    TekKalvoraInterpolation(const TekKalvoraInterpolation &) = delete;
    TekKalvoraInterpolation &operator=(const TekKalvoraInterpolation &) = delete;

    void Assign(const TekKalvoraInterpolation *ASource);
    bool IdenticalTo(const TekKalvoraInterpolation *ASource) const;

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

    bool Is2D() const { return static_cast<int>(InterpolationType) <= 2; }
    bool Is3D() const { return !Is2D(); }

    // The kriging objects' nodes ("Algorithm_2DKriging", "Algorithm_3DKriging"
    // with their variogram nodes), kept as read and written back unchanged
    // until the kriging objects take them over.
    QDomElement Kriging2DNode() const
    {
        return FKrigingNodes.documentElement().firstChildElement(QStringLiteral("K2"));
    }
    QDomElement Kriging3DNode() const
    {
        return FKrigingNodes.documentElement().firstChildElement(QStringLiteral("K3"));
    }
    int DataTransform() const { return FDataTransform; }
    const QString &Directory() const { return FDirectory; }

    // ---- settings (public as in the persisted form) ----
    bool Stop = false;
    int WizardModalResult = 0;
    TekInterpolationMode InterpolationMode = TekInterpolationMode::imObject;
    TekInterpolationType InterpolationType = TekInterpolationType::it2DIDW;
    TekKvObject *SourceObject = nullptr; // not owned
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

    // ---- region objects ----
    // The online region object (class "TekKvFenceRegion") with the
    // constraint's GUID, the project's regions searched from the last to the
    // first; nullptr when there is none.
    TekKvObject *GetRegion(const TekRegionConstraint *ARegionConstraint) const;
    // ResynchronizeRegionConstraint over the project's online regions.
    void ResynchronizeRegionConstraint();

    // ---- wizard and forms ----
    // Each wizard entry point sets the source, runs the wizard (installed by
    // the wizard library; without one the user is told and the result is
    // Cancel), keeps its modal result in WizardModalResult, clears Coords and
    // CoordsMargin and fires OnAfterWizardClose.
    void ShowEditor(TekKvObject *ASourceObject, bool AFinishIfPossible = false);
    void ShowEditorSettings();
    // Only for the two kriging types: rebuilds CoordsAll and opens that
    // kriging object's variogram editor (installed by the kriging library).
    void ShowVariogramEditor(TekInterpolationType AInterpolationType);
    // Shows the statistics form of Coords (installed by the program) when Coords exists.
    void ShowStatistics();

    using TWizardRunner = std::function<int(TekKalvoraInterpolation *ASettings, bool AFinishIfPossible)>;
    using TVariogramEditor = std::function<void(TekKalvoraInterpolation *ASettings, TekInterpolationType AType)>;
    using TStatisticsViewer = std::function<void(TqmCoords *ACoords)>;
    static void SetWizardRunner(TWizardRunner ARunner);
    static void SetVariogramEditor(TVariogramEditor AEditor);
    static void SetStatisticsViewer(TStatisticsViewer AViewer);

private:
    QString FDirectory;
    QString FPointDataInfo;
    QString FValueMode;
    QString FValueName;
    int FDataTransform = DataTransformNone;
    std::unique_ptr<TqmCoords> FCoords;
    std::unique_ptr<TqmCoords> FCoordsMargin;
    std::unique_ptr<TqmCoords> FCoordsAll;
    TqmExtent FCoordsExtent;
    QDomDocument FKrigingNodes;
    std::vector<std::unique_ptr<TekRegionConstraint>> FRegionList;
    TekInterpolationPointReader FPointReader;
};

// topgrd.xml for top.grd, layergrd3.xml for layer.grd3, "<name>.xml" for a
// name without extension; same folder.
QString GetInterpolationSettingsFileName(const QString &AGridFileName);
QString GetInterpolationTypeName(TekInterpolationType AType);
void GetGridInterpolationSettings(const QString &AGridFileName, QStringList &AStrings);
// Lets the program-wide settings object be made by this library.
void InstallInterpolationMaker();
