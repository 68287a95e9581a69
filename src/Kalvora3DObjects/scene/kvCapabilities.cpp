/*
 * Answers whether the running program has a given capability, and turns what is absent into a
 * sentence for the user. A table built on first use holds a text, a provided flag and an optional
 * probe per key, while "class:" and "editor:" keys are answered by the object class and editor
 * registries. KvBindCommand stores a command's needs on the command itself, asks the table for a
 * reason and disables the command when there is one. KvReapplyBinding repeats that from the stored
 * needs, for use after the table's answers have changed.
 */
#include "kvCapabilities.h"

#include "ekKalvoraTheme.h"
#include "kvClassRegistry.h"
#include "kvKalvoraGlobal.h"
#include "kvObjectEditors.h"

#include <QObject>
#include <QVariant>

#include <tuple>

namespace {

bool IsClassKey(const QString &AKey)
{
    return AKey.startsWith(QLatin1String("class:"));
}

QString ClassOfKey(const QString &AKey)
{
    // Six is the length of "class:", so "class:TekKvFreeform" gives "TekKvFreeform". The prefix is
    // not checked here; callers test IsClassKey first.
    return AKey.mid(6);
}

bool IsEditorKey(const QString &AKey)
{
    return AKey.startsWith(QLatin1String("editor:"));
}

QString ClassOfEditorKey(const QString &AKey)
{
    // Seven is the length of "editor:"; as above, IsEditorKey has to be asked first.
    return AKey.mid(7);
}

// Fills the table it is given rather than calling KvCapabilities(), because it runs while that
// function's static table is still being initialised, and entering it again would be undefined.
void DeclareProgramCapabilities(TekKvCapabilities &ATable)
{
    using namespace kvcap;
    // Declaring a key gives it a text and does not make it available; that takes Provide or a
    // probe. The texts are worded to follow "needs " in the sentence Reason builds, hence the
    // lower case and the articles.
    const std::pair<const char *, const char *> declared[] = {
        {DataWizards, "the data wizards"},
        {PortalDataWizard, "the portal data wizard"},
        {SourceManagerDialog, "the data source manager"},
        {DatasetManagerDialog, "the dataset manager"},
        {DatasetClone, "the dataset and object cloning dialog"},
        {ProfileWindow, "the profile window and the profile dialogs"},
        {ProfileDialog, "the profile dialog"},
        {ProfileTools, "the export of profiles"},
        {FenceBlanking, "the blanking commands for all fences"},
        {AttributeWells, "the attribute well group editor"},
        {WellLocator, "the locate dialog of wells"},
        {Animations, "animation objects"},
        {MapWindows, "map windows"},
        {MapZoomToObjects, "the map zoom to object extents"},
        {Simulation, "the simulation tools"},
        {RemoteServices, "the remote data services"},
        {ModelDatabaseExport, "the model-database export"},
        {FileExport, "the export to files"},
        {CloudClient, "the cloud data service client"},
        {CloudTerrain, "the terrain grid of a new project from the cloud data service"},
        {WebServiceClient, "the web service client"},
        {ViewerProfileCommands, "the viewer's commands on picked profiles"},
        {ViewerWellCommands, "the viewer's commands on picked wells (labels and well reports)"},
        {ViewerPlaneDocEditor, "the viewer's plane document editor"},
        {PointSubItemEditor, "the sub-item editor of point sets"},
        {ChartSettingsEditor, "the chart settings editor for graph charts"},
        {VoxelForms, "the voxel dataset form"},
        {VoxelAttributesForm, "the voxel \"Attributes Editor\""},
        {VoxelStatusForm, "the \"Voxel Editor Status\" window"},
        {VoxelPickDialog, "the \"Pick Voxels Tool\" dialog"},
        {GridPickDialog, "the \"Pick Grid Nodes Tool\" dialog"},
        {ModelExports1D, "the 1D model exports"},
        {LogChartsEditor, "the log chart and print layout editor"},
        {LogChartSettingsEditor, "the full settings editor of log charts"},
        {SolidLayers, "solid-layer models"},
        {AnalysisThemes, "the analysis themes"},
        {Interpolation, "an installed interpolation"},
        {LocalInterpolation, "the local interpolation of edited points"},
        {PointGenerator, "the point generator"},
        {GridAdjustment, "the grid adjustment"},
        {ShortcutsDialog, "the shortcuts dialog"},
        {VariogramEditor, "the variogram editor window"},
        {KrigingPrograms, "the kriging programs"},
        {MaterialEditor, "the material editor"},
        {GridPreviewWindow, "the grid tool preview window"},
        {VectorThemes, "vector theme objects to edit with"},
        {GridOperations, "the grid operations"},
        {GridPolygonSelection, "the grid editor's selection of the nodes inside a polygon"},
        {ProfilePolygonMarking, "the profile windows' marking of the nodes inside their polygon"},
        {Grid3DSelection, "3D grids as the selection of another grid"},
        {SharedMouseTools, "the program's shared mouse tools"},
        {MapControls, "the scene-extent outline drawing of maps"},
        {MapDynamicZoom, "the dynamic zoom tool of maps"},
        {MapCircleSelect, "the circle selection of maps"},
        {MapObjectDigitizers, "the cylinder and virtual well tools of maps"},
        {MapObjectsFromSelection, "the dialog that makes profiles and regions from point lists"},
        {MapPropertiesDialog, "the map properties dialog"},
        {MapPrinting, "map printing"},
        {MapGraticules, "map graticules"},
        {MapFeatureEditing, "feature editing"},
        {MapLayerDialogs, "the vector, grid and picture layer dialogs"},
        {MapLayerSourceDialog, "the layer source data dialog"},
        {MapAttributeTables, "the attribute tables of feature editing"},
        {MapFreeformLayerLegends, "the colour scale legends of freeform layers"},
        {ProjectGridTools, "the project's grid tools"},
        {GridMultiAdd, "adding several grid files at once"},
        {WorkbenchLayerModels, "2D models of the workbench's layer parameters"},
        {DOIPoints, "depth-of-investigation points"},
        {CloudPortal, "the cloud portal"},
        {ModelDatabaseImport, "the model database import"},
        {SegyProfiles, "SEG-Y profile objects"},
        {MultiObjectForms, "the multiple-object form of surfaces"},
    };
    for (const auto &[key, text] : declared)
        ATable.Declare(QString::fromLatin1(key), QString::fromUtf8(text));
    // The analysis themes: each exists when the program-wide object holds its factory.
    using TThemeProbe = bool (*)(const TekKalvoraGlobal &);
    // Captureless lambdas convert to plain function pointers, so key, text and test can sit
    // together in one constant array. A new theme needs one row here.
    const std::tuple<const char *, const char *, TThemeProbe> themes[] = {
        {ThemeSmartInterpretation, "the smart interpretation theme",
         [](const TekKalvoraGlobal &g) { return bool(g.ThemeFactory()); }},
        {ThemeLocateLayer, "the locate layer theme", [](const TekKalvoraGlobal &g) { return bool(g.ThemeFactory()); }},
        {ThemeDrawdown, "the drawdown (Theis) theme",
         [](const TekKalvoraGlobal &g) { return bool(g.DrawDownFactory()); }},
        {ThemeWaterLevels, "the water level theme",
         [](const TekKalvoraGlobal &g) { return bool(g.WaterLevelFactory()); }},
        {ThemeCluster, "the clustering of 1D models",
         [](const TekKalvoraGlobal &g) { return bool(g.ClusterFactory()); }},
        {ThemeCumulativeThickness, "the cumulative layer thickness theme",
         [](const TekKalvoraGlobal &g) { return bool(g.CCTFactory()); }},
        {ThemeScreens, "the screen theme", [](const TekKalvoraGlobal &g) { return bool(g.ScreenFactory()); }},
        {ThemeDBImport, "the database import of points",
         [](const TekKalvoraGlobal &g) { return bool(g.DBImportFactory()); }},
        {ThemeFeflow, "the layer model export to FEFLOW",
         [](const TekKalvoraGlobal &g) { return bool(g.FeflowFactory()); }},
        {ThemeIntpQC, "the interpretation database QC",
         [](const TekKalvoraGlobal &g) { return bool(g.IntpQCFactory()); }},
        {ThemeInterpretDBsTool, "the interpretation databases tool",
         [](const TekKalvoraGlobal &g) { return bool(g.InterpretDBsToolFactory()); }},
        {ThemeWellQC, "the layer model QC", [](const TekKalvoraGlobal &g) { return bool(g.WellQCFactory()); }},
        {ThemeHisto, "the 3D grid histogram", [](const TekKalvoraGlobal &g) { return bool(g.HistoFactory()); }},
        {ThemeThickQC, "the 3D grid thickness QC", [](const TekKalvoraGlobal &g) { return bool(g.ThickQCFactory()); }},
        {ThemeAquifer, "the aquifer vulnerability maps",
         [](const TekKalvoraGlobal &g) { return bool(g.AquiferFactory()); }},
    };
    for (const auto &[key, text, probe] : themes) {
        // A structured binding cannot be captured by a lambda before C++20, so the pointer is
        // copied into an ordinary variable first. The copy also outlives this local array.
        const TThemeProbe ask = probe;
        ATable.Declare(QString::fromLatin1(key), QString::fromUtf8(text));
        // The probe runs when Has is called, not now. A factory registered later is therefore seen
        // without touching the table, and while there is no program-wide object the answer is
        // simply no.
        ATable.SetProbe(QString::fromLatin1(key), [ask] {
            const TekKalvoraGlobal *g = KalvoraGlobal();
            return g && ask(*g);
        });
    }
    ATable.Declare(TekKvObjectEditors::CapabilityKey(QStringLiteral("TekKvGrid3D")),
                   QStringLiteral("the 3D grid property form"));
    ATable.Declare(TekKvObjectEditors::CapabilityKey(QStringLiteral("TekKvFenceProfile")),
                   QStringLiteral("the profile editor"));
    // Declared in the list above; its availability follows the class registry, so solid layers
    // count as present once TekKvFreeformLayer can be created.
    ATable.SetProbe(QString::fromLatin1(SolidLayers),
                    [] { return KvObjectClasses().CanCreate(QStringLiteral("TekKvFreeformLayer")); });
    // Object kinds whose name alone says too little.
    ATable.Declare(TekKvCapabilities::ClassKey(QStringLiteral("TekKvFreeform")),
                   QStringLiteral("freeform mesh objects"));
    ATable.Declare(TekKvCapabilities::ClassKey(QStringLiteral("TekKvPseudoWell")),
                   QStringLiteral("pseudo wells (logs and 2D sections)"));
    ATable.Declare(TekKvCapabilities::ClassKey(QStringLiteral("TekKvCylinderZ")),
                   QStringLiteral("vertical cylinders (cylinder stacks and wells)"));
}

} // namespace

// Creates the entry or changes the text of an existing one, leaving its probe and provided flag
// alone. Declare, SetProbe and Provide can thus be called in any order for a key.
void TekKvCapabilities::Declare(const QString &AKey, const QString &AText)
{
    FEntries[AKey].Text = AText;
}

// Replaces an earlier probe. On a key without a text this still makes an entry: Has will use the
// probe, but IsDeclared and Keys pass the key over until Declare gives it a text.
void TekKvCapabilities::SetProbe(const QString &AKey, Probe AProbe)
{
    FEntries[AKey].Ask = std::move(AProbe);
}

// Passing false withdraws an earlier true but does not hide a capability whose probe says yes, as
// Has accepts either.
void TekKvCapabilities::Provide(const QString &AKey, bool AHas)
{
    FEntries[AKey].Provided = AHas;
}

// Tells whether a key means something, not whether the capability is there: a class that the
// registry knows but cannot create is declared, yet Has gives false for it.
bool TekKvCapabilities::IsDeclared(const QString &AKey) const
{
    if (IsClassKey(AKey))
        return KvObjectClasses().IsKnown(ClassOfKey(AKey));
    if (IsEditorKey(AKey))
        return KvObjectClasses().IsKnown(ClassOfEditorKey(AKey));
    const auto it = FEntries.find(AKey);
    return it != FEntries.end() && !it->second.Text.isEmpty();
}

// Keys with a prefix go straight to the registries, so Provide and SetProbe have no effect on
// them. A key that was never entered counts as absent.
bool TekKvCapabilities::Has(const QString &AKey) const
{
    if (IsClassKey(AKey))
        return KvObjectClasses().CanCreate(ClassOfKey(AKey));
    if (IsEditorKey(AKey))
        return KvObjectEditors().Has(ClassOfEditorKey(AKey));
    const auto it = FEntries.find(AKey);
    if (it == FEntries.end())
        return false;
    // The flag comes first and saves the probe call. The probe itself is tested before it is
    // called, since many entries have none.
    return it->second.Provided || (it->second.Ask && it->second.Ask());
}

QString TekKvCapabilities::Text(const QString &AKey) const
{
    // A declared text wins over one built from the class name, also for keys with a prefix.
    const auto it = FEntries.find(AKey);
    if (it != FEntries.end() && !it->second.Text.isEmpty())
        return it->second.Text;
    if (IsClassKey(AKey)) {
        const QString cls = ClassOfKey(AKey);
        QString name = KvObjectClasses().DisplayName(cls);
        // With no display name known, the class name has to do, less its five-letter prefix:
        // "TekKvMarker" becomes "Marker" and then "Marker objects".
        if (name == TekKvObjectClassRegistry::UnknownTypeName())
            name = cls.startsWith(QLatin1String("TekKv")) ? cls.mid(5) : cls;
        // Avoids doubling the word: "Map Objects" stays as it is, while "Map" becomes "Map
        // objects". The test is case-sensitive.
        return name.endsWith(QLatin1String("Objects")) ? name : name + QStringLiteral(" objects");
    }
    if (IsEditorKey(AKey)) {
        const QString cls = ClassOfEditorKey(AKey);
        const QString name = KvObjectClasses().DisplayName(cls);
        return QStringLiteral("the property form of %1 objects")
            .arg(name == TekKvObjectClassRegistry::UnknownTypeName() ? cls : name);
    }
    // An undeclared key stands for itself, so a mistyped key shows up in the reason instead of
    // leaving a gap.
    return AKey;
}

// Keeps the order of the needs and lists a repeated key once. Undeclared keys without a prefix are
// reported too, as Has finds no entry for them.
QStringList TekKvCapabilities::Missing(const QStringList &ANeeds) const
{
    QStringList r;
    for (const QString &k : ANeeds)
        if (!Has(k) && !r.contains(k))
            r << k;
    return r;
}

// An empty result means that nothing is missing, and KvBindCommand relies on this to tell the two
// cases apart.
QString TekKvCapabilities::Reason(const QStringList &ANeeds) const
{
    const QStringList missing = Missing(ANeeds);
    if (missing.isEmpty())
        return {};
    QStringList texts;
    for (const QString &k : missing)
        texts << Text(k);
    // Starts with the last text and puts the others before it: "a", "b", "c" become "a, b and c",
    // two become "a and b", and a single one stays alone. The early return above guarantees that
    // there is a last text.
    QString list = texts.last();
    if (texts.size() > 1)
        list = QStringList(texts.mid(0, texts.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
    const QString r = QStringLiteral("Not available in this version: needs ") + list;
    // Remembers the full list of needs, not just the missing ones, under the finished sentence so
    // that NeedsOfReason can find it. If another list leads to the same sentence, the later one
    // replaces it.
    FReasons[r] = ANeeds;
    return r;
}

// The sentence must match one built by Reason exactly; anything else gives an empty list.
QStringList TekKvCapabilities::NeedsOfReason(const QString &AReason) const
{
    const auto it = FReasons.find(AReason);
    return it == FReasons.end() ? QStringList() : it->second;
}

// Lists keys with a text of their own. A class or editor key that merely exists in its registry is
// not included, although IsDeclared accepts it.
QStringList TekKvCapabilities::Keys() const
{
    QStringList r;
    for (const auto &[k, e] : FEntries)
        if (!e.Text.isEmpty())
            r << k;
    return r;
}

// One table for the whole program, filled on the first call. The theme probes are stored but not
// run here, so the program-wide object they ask need not exist yet.
TekKvCapabilities &KvCapabilities()
{
    static TekKvCapabilities table = [] {
        TekKvCapabilities t;
        DeclareProgramCapabilities(t);
        return t;
    }();
    return table;
}

// Returns true when all needs are met. It works through Qt properties by name, so actions and
// widgets can be bound alike, and it may be called again on the same command.
bool KvBindCommand(QObject *ACommand, const QStringList &ANeeds)
{
    if (!ACommand)
        return false;
    // Stored before the outcome is known, so that KvReapplyBinding can repeat the check for
    // available commands as well as disabled ones.
    ACommand->setProperty(KvNeedsProperty(), ANeeds);
    const QString reason = KvCapabilities().Reason(ANeeds);
    // The reason this binding gave before goes once its capabilities exist.
    const QString given = ACommand->property("kvReason").toString();
    // Clears a tip only while it still equals the reason set here earlier; a text that other code
    // has put there since is kept.
    if (!given.isEmpty() && given != reason) {
        for (const char *tip : {"toolTip", "statusTip"})
            if (ACommand->property(tip).toString() == given)
                ACommand->setProperty(tip, QString());
    }
    // Stored even when empty, so the next binding does not take an outdated reason for its own.
    ACommand->setProperty("kvReason", reason);
    // The enabled state is left untouched on this path: a command that an earlier binding disabled
    // stays so until the caller, told by the true result, enables it.
    if (reason.isEmpty())
        return true;
    ACommand->setProperty("enabled", false);
    ACommand->setProperty("toolTip", reason);
    ACommand->setProperty("statusTip", reason);
    return false;
}

// A null command and one that was never bound both give an empty list.
QStringList KvCommandNeeds(const QObject *ACommand)
{
    return ACommand ? ACommand->property(KvNeedsProperty()).toStringList() : QStringList();
}

void KvReapplyBinding(QObject *ACommand)
{
    const QStringList needs = KvCommandNeeds(ACommand);
    // Commands without needs are skipped, which also covers null. Their tips and enabled state
    // therefore stay untouched.
    if (!needs.isEmpty())
        KvBindCommand(ACommand, needs);
}
