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
inline const QString DataWizards = QStringLiteral("DataWizards");
inline const QString PortalDataWizard = QStringLiteral("PortalDataWizard");
inline const QString SourceManagerDialog = QStringLiteral("SourceManagerDialog");
inline const QString DatasetManagerDialog = QStringLiteral("DatasetManagerDialog");
inline const QString DatasetClone = QStringLiteral("DatasetClone");
inline const QString ProfileWindow = QStringLiteral("ProfileWindow");
inline const QString ProfileDialog = QStringLiteral("ProfileDialog");
inline const QString ProfileTools = QStringLiteral("ProfileTools");
inline const QString FenceBlanking = QStringLiteral("FenceBlanking");
inline const QString AttributeWells = QStringLiteral("AttributeWells");
inline const QString WellLocator = QStringLiteral("WellLocator");
inline const QString Animations = QStringLiteral("Animations");
inline const QString MapWindows = QStringLiteral("MapWindows");
inline const QString MapZoomToObjects = QStringLiteral("MapZoomToObjects");
inline const QString Simulation = QStringLiteral("Simulation");
inline const QString RemoteServices = QStringLiteral("RemoteServices");
inline const QString ModelDatabaseExport = QStringLiteral("ModelDatabaseExport");
inline const QString CloudClient = QStringLiteral("CloudClient");
inline const QString WebServiceClient = QStringLiteral("WebServiceClient");
inline const QString ViewerProfileCommands = QStringLiteral("ViewerProfileCommands");
inline const QString ViewerWellCommands = QStringLiteral("ViewerWellCommands");
inline const QString ViewerPlaneDocEditor = QStringLiteral("ViewerPlaneDocEditor");
inline const QString PointSubItemEditor = QStringLiteral("PointSubItemEditor");
inline const QString ChartSettingsEditor = QStringLiteral("ChartSettingsEditor");
inline const QString VoxelForms = QStringLiteral("VoxelForms");
inline const QString VoxelPickDialog = QStringLiteral("VoxelPickDialog");
inline const QString GridPickDialog = QStringLiteral("GridPickDialog");
inline const QString ModelExports1D = QStringLiteral("ModelExports1D");
inline const QString SolidLayers = QStringLiteral("SolidLayers");
inline const QString AnalysisThemes = QStringLiteral("AnalysisThemes");
inline const QString Interpolation = QStringLiteral("Interpolation");
inline const QString LocalInterpolation = QStringLiteral("LocalInterpolation");
inline const QString PointGenerator = QStringLiteral("PointGenerator");
inline const QString GridAdjustment = QStringLiteral("GridAdjustment");
inline const QString ShortcutsDialog = QStringLiteral("ShortcutsDialog");
inline const QString VariogramEditor = QStringLiteral("VariogramEditor");
inline const QString KrigingPrograms = QStringLiteral("KrigingPrograms");
inline const QString MaterialEditor = QStringLiteral("MaterialEditor");
inline const QString GridPreviewWindow = QStringLiteral("GridPreviewWindow");
inline const QString VectorThemes = QStringLiteral("VectorThemes");
inline const QString GridOperations = QStringLiteral("GridOperations");
inline const QString GridPolygonSelection = QStringLiteral("GridPolygonSelection");
inline const QString ProfilePolygonMarking = QStringLiteral("ProfilePolygonMarking");
inline const QString Grid3DSelection = QStringLiteral("Grid3DSelection");
inline const QString Grid3DSymbolEditor = QStringLiteral("Grid3DSymbolEditor");
inline const QString SharedMouseTools = QStringLiteral("SharedMouseTools");
inline const QString MapControls = QStringLiteral("MapControls");
inline const QString MapDynamicZoom = QStringLiteral("MapDynamicZoom");
inline const QString MapPropertiesDialog = QStringLiteral("MapPropertiesDialog");
inline const QString MapPrinting = QStringLiteral("MapPrinting");
inline const QString MapGraticules = QStringLiteral("MapGraticules");
inline const QString MapFeatureEditing = QStringLiteral("MapFeatureEditing");
inline const QString MapLayerDialogs = QStringLiteral("MapLayerDialogs");
inline const QString MapLayerSourceDialog = QStringLiteral("MapLayerSourceDialog");
inline const QString MapAttributeTables = QStringLiteral("MapAttributeTables");
inline const QString MapFreeformLayerLegends = QStringLiteral("MapFreeformLayerLegends");
inline const QString ProjectGridTools = QStringLiteral("ProjectGridTools");
} // namespace kvcap
