#pragma once
// The program's capability table: what this build holds, each capability by
// key with a human text of what it is ("the profile window and the profile
// dialogs"). A command binds to the capabilities it needs; when one is
// missing, the command is disabled and its tool tip, computed here at run time,
// names exactly what is missing. When the capability arrives (its library
// installs it), the same command enables and runs: a reason cannot go stale.
//
// A capability exists when its probe answers yes (a live question, e.g. "is a
// profile window factory installed") or when a library provided it at start-up.
// Object classes are capabilities of their own, answered from the class
// registry: key "class:<ClassName>" exists when the class can be created;
// their editors answer from the editor registry (kvObjectEditors.h): key
// "editor:<ClassName>".
//
// Commands are actions or widgets (any object with the enabled, toolTip and
// statusTip properties); the table reaches them through those properties and
// so needs no widget library.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QObject;

class TekKvCapabilities
{
public:
    using Probe = std::function<bool()>;

    // Declares a capability with the text of what it is; declaring again only
    // updates the text.
    void Declare(const QString &AKey, const QString &AText);
    // Answers the capability with a live question (replaces an earlier probe;
    // an empty probe removes it).
    void SetProbe(const QString &AKey, Probe AProbe);
    // Marks the capability as installed (or, AHas false, as not installed).
    void Provide(const QString &AKey, bool AHas = true);

    bool IsDeclared(const QString &AKey) const;
    // Whether the capability exists now. An undeclared key does not exist.
    bool Has(const QString &AKey) const;
    // What the capability is, for people; a class's display name for classes.
    QString Text(const QString &AKey) const;
    // The needed capabilities that do not exist now, in the order given.
    QStringList Missing(const QStringList &ANeeds) const;
    // "Not available in this version: needs A and B" for the missing ones;
    // empty when all exist.
    QString Reason(const QStringList &ANeeds) const;
    // The needs whose reason (as Reason gave it) is the text; empty for any
    // other text (a run-time condition, not a missing capability).
    QStringList NeedsOfReason(const QString &AReason) const;
    // Every declared key, in key order.
    QStringList Keys() const;

    static QString ClassKey(const QString &AClassName) { return QStringLiteral("class:") + AClassName; }

private:
    struct TEntry
    {
        QString Text;
        Probe Ask;
        bool Provided = false;
    };
    std::map<QString, TEntry> FEntries;
    mutable std::map<QString, QStringList> FReasons;
};

// The program's one table, declared with every capability the commands name.
TekKvCapabilities &KvCapabilities();

// The name of the command property that holds the capabilities a command needs.
inline const char *KvNeedsProperty()
{
    return "kvNeeds";
}

// Binds a command (an action or a widget) to the capabilities it needs: when
// one is missing, the command is disabled and its tool and status tips give the
// reason; returns whether all exist (then the command is left as it is, for
// its set-up to connect and enable).
bool KvBindCommand(QObject *ACommand, const QStringList &ANeeds);
// The capabilities a bound command needs (empty for unbound commands).
QStringList KvCommandNeeds(const QObject *ACommand);
// Re-applies the binding of a command whose state other rules have set: when a
// capability it needs is missing, disables it with the reason again.
void KvReapplyBinding(QObject *ACommand);

// ---- capability keys ----------------------------------------------------------------
// Each is declared in the table with its text; the libraries that build a
// capability set its probe or provide it.
namespace kvcap {
inline constexpr char DataWizards[] = "DataWizards";
inline constexpr char PortalDataWizard[] = "PortalDataWizard";
inline constexpr char SourceManagerDialog[] = "SourceManagerDialog";
inline constexpr char DatasetManagerDialog[] = "DatasetManagerDialog";
inline constexpr char DatasetClone[] = "DatasetClone";
inline constexpr char ProfileWindow[] = "ProfileWindow";
inline constexpr char ProfileDialog[] = "ProfileDialog";
inline constexpr char ProfileTools[] = "ProfileTools";
inline constexpr char FenceBlanking[] = "FenceBlanking";
inline constexpr char AttributeWells[] = "AttributeWells";
inline constexpr char WellLocator[] = "WellLocator";
inline constexpr char Animations[] = "Animations";
inline constexpr char MapWindows[] = "MapWindows";
inline constexpr char MapZoomToObjects[] = "MapZoomToObjects";
inline constexpr char Simulation[] = "Simulation";
inline constexpr char RemoteServices[] = "RemoteServices";
inline constexpr char ModelDatabaseExport[] = "ModelDatabaseExport";
inline constexpr char FileExport[] = "FileExport";
inline constexpr char CloudClient[] = "CloudClient";
inline constexpr char CloudTerrain[] = "CloudTerrain";
inline constexpr char WebServiceClient[] = "WebServiceClient";
inline constexpr char ViewerProfileCommands[] = "ViewerProfileCommands";
inline constexpr char ViewerWellCommands[] = "ViewerWellCommands";
inline constexpr char ViewerPlaneDocEditor[] = "ViewerPlaneDocEditor";
inline constexpr char PointSubItemEditor[] = "PointSubItemEditor";
inline constexpr char ChartSettingsEditor[] = "ChartSettingsEditor";
inline constexpr char VoxelForms[] = "VoxelForms";
inline constexpr char VoxelAttributesForm[] = "VoxelAttributesForm";
inline constexpr char VoxelStatusForm[] = "VoxelStatusForm";
inline constexpr char VoxelPickDialog[] = "VoxelPickDialog";
inline constexpr char GridPickDialog[] = "GridPickDialog";
inline constexpr char ModelExports1D[] = "ModelExports1D";
inline constexpr char SolidLayers[] = "SolidLayers";
inline constexpr char AnalysisThemes[] = "AnalysisThemes";
// One per analysis theme: the theme's factory is in the program-wide object.
inline constexpr char ThemeSmartInterpretation[] = "ThemeSmartInterpretation";
inline constexpr char ThemeLocateLayer[] = "ThemeLocateLayer";
inline constexpr char ThemeDrawdown[] = "ThemeDrawdown";
inline constexpr char ThemeWaterLevels[] = "ThemeWaterLevels";
inline constexpr char ThemeCluster[] = "ThemeCluster";
inline constexpr char ThemeCumulativeThickness[] = "ThemeCumulativeThickness";
inline constexpr char ThemeScreens[] = "ThemeScreens";
inline constexpr char ThemeDBImport[] = "ThemeDBImport";
inline constexpr char ThemeFeflow[] = "ThemeFeflow";
inline constexpr char ThemeIntpQC[] = "ThemeIntpQC";
inline constexpr char ThemeInterpretDBsTool[] = "ThemeInterpretDBsTool";
inline constexpr char ThemeWellQC[] = "ThemeWellQC";
inline constexpr char ThemeHisto[] = "ThemeHisto";
inline constexpr char ThemeThickQC[] = "ThemeThickQC";
inline constexpr char ThemeAquifer[] = "ThemeAquifer";
inline constexpr char Interpolation[] = "Interpolation";
inline constexpr char LocalInterpolation[] = "LocalInterpolation";
inline constexpr char PointGenerator[] = "PointGenerator";
inline constexpr char GridAdjustment[] = "GridAdjustment";
inline constexpr char ShortcutsDialog[] = "ShortcutsDialog";
inline constexpr char VariogramEditor[] = "VariogramEditor";
inline constexpr char KrigingPrograms[] = "KrigingPrograms";
inline constexpr char MaterialEditor[] = "MaterialEditor";
inline constexpr char GridPreviewWindow[] = "GridPreviewWindow";
inline constexpr char VectorThemes[] = "VectorThemes";
inline constexpr char GridOperations[] = "GridOperations";
inline constexpr char GridPolygonSelection[] = "GridPolygonSelection";
inline constexpr char ProfilePolygonMarking[] = "ProfilePolygonMarking";
inline constexpr char Grid3DSelection[] = "Grid3DSelection";
inline constexpr char SharedMouseTools[] = "SharedMouseTools";
inline constexpr char MapControls[] = "MapControls";
inline constexpr char MapDynamicZoom[] = "MapDynamicZoom";
inline constexpr char MapCircleSelect[] = "MapCircleSelect";
inline constexpr char MapObjectDigitizers[] = "MapObjectDigitizers";
inline constexpr char MapObjectsFromSelection[] = "MapObjectsFromSelection";
inline constexpr char MapPropertiesDialog[] = "MapPropertiesDialog";
inline constexpr char MapPrinting[] = "MapPrinting";
inline constexpr char MapGraticules[] = "MapGraticules";
inline constexpr char MapFeatureEditing[] = "MapFeatureEditing";
inline constexpr char MapLayerDialogs[] = "MapLayerDialogs";
inline constexpr char MapLayerSourceDialog[] = "MapLayerSourceDialog";
inline constexpr char MapAttributeTables[] = "MapAttributeTables";
inline constexpr char MapFreeformLayerLegends[] = "MapFreeformLayerLegends";
inline constexpr char ProjectGridTools[] = "ProjectGridTools";
inline constexpr char GridMultiAdd[] = "GridMultiAdd";
inline constexpr char WorkbenchLayerModels[] = "WorkbenchLayerModels";
inline constexpr char DOIPoints[] = "DOIPoints";
inline constexpr char CloudPortal[] = "CloudPortal";
inline constexpr char ModelDatabaseImport[] = "ModelDatabaseImport";
inline constexpr char SegyProfiles[] = "SegyProfiles";
inline constexpr char MultiObjectForms[] = "MultiObjectForms";
inline constexpr char LogChartsEditor[] = "LogChartsEditor";
inline constexpr char LogChartSettingsEditor[] = "LogChartSettingsEditor";
} // namespace kvcap
