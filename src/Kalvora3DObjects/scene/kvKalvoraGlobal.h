#pragma once
// The program-wide hub: links to the scene, the object manager and the current
// viewer, the per-user general settings, this instance's temporary folders and
// log, run-time flags, memory and frame-rate figures and the controller
// factories of the analysis themes and simulations.
//
// One instance per program: the program creates it first thing in main() and
// frees it last (KalvoraGlobal() answers it meanwhile). The toolbox program
// uses the same class with AppType atToolbox.
#include "kvColor.h"
#include "kvToolBase.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTemporaryDir;
class QWidget;

class TqmRegistry;
class TqmLogFile;
class TqmHostInfos;

// Objects of later parts of the program; this object only links or holds them.
class TekKalvora;
class TekKalvoraManager;
class TekKalvoraViewer;
class TekKalvoraInterpolation;
class TekKvPseudoWell;
class TGLSceneBuffer;
class TGLCadencer;
class IThemeFactory;
class IDrawdownFactory;
class ICCTFactory;
class IScreenFactory;
class IWaterLevelFactory;
class IClusterFactory;
class ISimFactory;
class IDBImportFactory;
class IIntpQCFactory;
class IInterpretDBsToolFactory;
class IFeflowFactory;
class IWellQCFactory;
class IThickQCFactory;
class IHistoFactory;
class IAquiferFactory;

enum class TGridValueType : std::uint8_t;

enum class TAppType { atKalvora, atToolbox };

#define KV_GLOBAL_PROP(Type, Name, Init)                                                                               \
public:                                                                                                                \
    Type Name() const                                                                                                  \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        F##Name = value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name = Init;

#define KV_GLOBAL_PROP_REF(Type, Name)                                                                                 \
public:                                                                                                                \
    const Type &Name() const                                                                                           \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const Type &value)                                                                                  \
    {                                                                                                                  \
        F##Name = value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name;

class TekKalvoraGlobal
{
public:
    // Builds the object: temporary folders (under tempRoot, default the user's
    // temporary folder), settings store, general settings, memory figures.
    // programBaseName defaults to the running program's file name.
    explicit TekKalvoraGlobal(const QString &programBaseName = QString(), const QString &tempRoot = QString());
    ~TekKalvoraGlobal();

    TekKalvoraGlobal(const TekKalvoraGlobal &) = delete;
    TekKalvoraGlobal &operator=(const TekKalvoraGlobal &) = delete;

    // The instance's cache folder; raises std::logic_error while no global object exists.
    static QString CacheFolder();

    // --- links to main objects (not owned) ---
    KV_GLOBAL_PROP(TekKalvora *, Kalvora, nullptr)
    KV_GLOBAL_PROP(TekKalvoraManager *, KalvoraManager, nullptr)
    KV_GLOBAL_PROP(TekKalvoraViewer *, KalvoraViewer, nullptr)
    KV_GLOBAL_PROP(TGLSceneBuffer *, RenderingBuffer, nullptr)
    // True while the current viewer (KalvoraViewer) paints; objects that turn
    // toward the camera do so only then.
    KV_GLOBAL_PROP(bool, KalvoraViewerPainting, false)
    KV_GLOBAL_PROP(TGLCadencer *, Cadencer, nullptr)
    KV_GLOBAL_PROP(QStatusBar *, StatusBar, nullptr)
    KV_GLOBAL_PROP(int, StatusTextIndex, 0)
    KV_GLOBAL_PROP(QProgressBar *, ProgressBar, nullptr)
    KV_GLOBAL_PROP(QWidget *, LeftPanel, nullptr)
    KV_GLOBAL_PROP(QWidget *, ControlBar, nullptr)
    KV_GLOBAL_PROP(TekKvPseudoWell *, DefaultPseudoWell, nullptr)
public:
    // The status bar's panels, in order; ShowStatusText writes into panel StatusTextIndex.
    void SetStatusPanels(const QList<QLabel *> &panels) { FStatusPanels = panels; }
    const QList<QLabel *> &StatusPanels() const { return FStatusPanels; }

    // --- controller factories (shared references) ---
    KV_GLOBAL_PROP(std::shared_ptr<IThemeFactory>, ThemeFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IDrawdownFactory>, DrawDownFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<ICCTFactory>, CCTFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IScreenFactory>, ScreenFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IWaterLevelFactory>, WaterLevelFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IClusterFactory>, ClusterFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<ISimFactory>, SimFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IDBImportFactory>, DBImportFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IIntpQCFactory>, IntpQCFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IInterpretDBsToolFactory>, InterpretDBsToolFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IFeflowFactory>, FeflowFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IWellQCFactory>, WellQCFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IThickQCFactory>, ThickQCFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IHistoFactory>, HistoFactory, nullptr)
    KV_GLOBAL_PROP(std::shared_ptr<IAquiferFactory>, AquiferFactory, nullptr)

public:
    // --- owned objects of later parts ---
    // The project's interpolation settings, made on first use by the maker that
    // the interpolation code registers (with TempDir as working folder).
    using InterpolationMaker = std::function<std::shared_ptr<TekKalvoraInterpolation>(const QString &workDir)>;
    static void SetInterpolationMaker(InterpolationMaker maker);
    TekKalvoraInterpolation *KalvoraInterpolation();
    TekKalvoraInterpolation *GetKalvoraInterpolation() { return KalvoraInterpolation(); }

    // The active 3D mouse tool (owned); the tool switch of the viewer sets it.
    TekKvToolBase *ActiveTool() const { return FActiveTool.get(); }
    void SetActiveTool(std::shared_ptr<TekKvToolBase> tool) { FActiveTool = std::move(tool); }
    // The active tool's type; ttNone when no tool is active.
    TekKvToolType ActiveToolType() const { return FActiveTool ? FActiveTool->ToolType() : TekKvToolType::ttNone; }
    TekKvToolType GetActiveToolType() const { return ActiveToolType(); }
    // The type of the tool that was replaced last.
    KV_GLOBAL_PROP(TekKvToolType, PreviousToolType, TekKvToolType::ttNone)

public:
    // --- general settings (persisted) ---
    KV_GLOBAL_PROP(bool, AutoFreezeViewers, true)
    KV_GLOBAL_PROP(bool, AutoUpdateFrozenViewers, true)
    KV_GLOBAL_PROP(bool, StopCadencerOnDeactivate, true)
    KV_GLOBAL_PROP(double, Mouse3DSize, 200)
    KV_GLOBAL_PROP(double, Mouse3DWidth, 1)
    KV_GLOBAL_PROP(int, MouseMapSize, 50)
    KV_GLOBAL_PROP(int, MouseMapWidth, 1)
    KV_GLOBAL_PROP(int, MouseProSize, 50)
    KV_GLOBAL_PROP(int, MouseProWidth, 1)
    KV_GLOBAL_PROP(bool, BackupDelete, true)
    KV_GLOBAL_PROP(int, BackupKeep, 5)
    KV_GLOBAL_PROP(bool, ShowObjectColorInManager, true)
    KV_GLOBAL_PROP(bool, SelectObjectOn3DClick, false)
    KV_GLOBAL_PROP(bool, SelectObjectOnProfClick, false)
    KV_GLOBAL_PROP(bool, AutoExpandNode, false)
    KV_GLOBAL_PROP(bool, AutoAddEditedToMap, true)
    KV_GLOBAL_PROP(bool, AutoOpenAttribOnEdit, false)
    KV_GLOBAL_PROP(bool, MultiThreading, true)
    KV_GLOBAL_PROP(bool, SaveProjectRestore, true)
    KV_GLOBAL_PROP(bool, TrimMemoryBeforeSave, true)
    KV_GLOBAL_PROP(bool, EditActionsMain, true)
    KV_GLOBAL_PROP(bool, EditActionsProfile, false)
    KV_GLOBAL_PROP(bool, EditActionsMap, false)
    KV_GLOBAL_PROP(int, OnlineTimeout, 5000)
    KV_GLOBAL_PROP(int, OnlineTimeoutNb, 60000)
    KV_GLOBAL_PROP(int, PortalOnlineTimeout, 60000)
    KV_GLOBAL_PROP(TGridValueType, GridValueTypeKv, TGridValueType(0)) // gvtSingle
    KV_GLOBAL_PROP(TGridValueType, GridValueTypeTB, TGridValueType(1)) // gvtDouble
    KV_GLOBAL_PROP_REF(QString, UserColorDir)
    KV_GLOBAL_PROP_REF(QString, USerSymbolDir)
    KV_GLOBAL_PROP(bool, NewInstall, true)

public:
    // --- service addresses ---
    KV_GLOBAL_PROP_REF(QString, URL_GEUS_JupiterHTML)
    KV_GLOBAL_PROP_REF(QString, URL_GEUS_JupiterPDF)
    KV_GLOBAL_PROP_REF(QString, URL_GEUS_Nimbora)
    KV_GLOBAL_PROP_REF(QString, URL_Ekor_WebService)
    KV_GLOBAL_PROP_REF(QString, URL_Ekor_Nimbora)
    KV_GLOBAL_PROP_REF(QString, URL_Ekor_OpenStreetMap_DK)
    KV_GLOBAL_PROP_REF(QString, URL_Ekor_OpenStreetMap_SE)
    KV_GLOBAL_PROP_REF(QString, URL_Ekor_OpenStreetMap_TH)
    KV_GLOBAL_PROP_REF(QString, URL_OpenStreetMap_World)
    KV_GLOBAL_PROP_REF(QString, NAME_OpenStreetMap_World)

public:
    // --- run-time state ---
    KV_GLOBAL_PROP(bool, IsStartingUp, false)
    KV_GLOBAL_PROP(bool, IsShuttingDown, false)
    KV_GLOBAL_PROP(bool, MovingSceneExtent, false)
    KV_GLOBAL_PROP(bool, StopSceneExtentMove, false)
    KV_GLOBAL_PROP(bool, RefreshingAllData, false)
    KV_GLOBAL_PROP(bool, NavigationBlocked, false)
    KV_GLOBAL_PROP(bool, Navigating, false)
    KV_GLOBAL_PROP(bool, NavigatingMouse, false)
    KV_GLOBAL_PROP(bool, Animating, false)
    KV_GLOBAL_PROP(bool, NewProjectWizardActive, false)
    KV_GLOBAL_PROP(bool, AddDataWizardActive, false)
    KV_GLOBAL_PROP(bool, CheckOnline, true)
    KV_GLOBAL_PROP(bool, EncryptDatafiles, true)

public:
    // --- status and version ---
    QString StatusText() const { return FStatusText; }
    QString ScreenText() const { return FScreenText; }
    std::function<void(TekKalvoraGlobal *)> OnShowStatusText;
    KV_GLOBAL_PROP(TAppType, AppType, TAppType::atKalvora)
    KV_GLOBAL_PROP_REF(QString, AppTitle)
    KV_GLOBAL_PROP_REF(QDate, ReleaseDate)
    KV_GLOBAL_PROP_REF(QString, KvMODExeVer)
    KV_GLOBAL_PROP(int, KvMODBuild, -1)
    KV_GLOBAL_PROP(double, NewVersionCheckDate, 0)
    KV_GLOBAL_PROP_REF(QString, NewVersionNumber)
    KV_GLOBAL_PROP_REF(QString, NewVersionName)
    KV_GLOBAL_PROP(double, NewVersionDate, 0)
    KV_GLOBAL_PROP_REF(QString, NewVersionMessage)
    KV_GLOBAL_PROP_REF(QString, NewVersionString)
    KV_GLOBAL_PROP(int, TextureUnits, -1)

public:
    // --- folders (set by SetupDirectories) ---
    QString TempDir() const { return FTempDir; }
    QString TempDirCache() const { return FTempDirCache; }
    QString TempDirToolbox() const { return FTempDirToolbox; }
    QString TempDirTemp() const { return FTempDirTemp; }
    QString TempDirDownload() const { return FTempDirDownload; }
    QString TempFileRefreshErrors() const { return FTempFileRefreshErrors; }
    QString PublicDocDir() const { return FPublicDocDir; }
    QString XMLTemplateFileName() const { return FXMLTemplateFileName; }

    // --- memory and frame rate ---
    qint64 KBTotalPhys() const { return FKBTotalPhys; }
    qint64 KBAvailPhys() const { return FKBAvailPhys; }
    qint64 KBTotalPageFile() const { return FKBTotalPageFile; }
    qint64 KBAvailPageFile() const { return FKBAvailPageFile; }
    qint64 KBTotalVirtual() const { return FKBTotalVirtual; }
    qint64 KBAvailVirtual() const { return FKBAvailVirtual; }
    qint64 KBWorkingSetSize() const { return FKBWorkingSetSize; }
    TColor SystemMemoryColor() const { return FSystemMemoryColor; }
    TColor ProcessMemoryColor() const { return FProcessMemoryColor; }
    TColor FPSColor() const { return FFPSColor; }
    KV_GLOBAL_PROP(double, FPS, 0)
    KV_GLOBAL_PROP(bool, FPSCollect, false)

public:
    // Indicator colours from the figures (kilobytes, frames per second).
    static TColor SystemMemoryColorFor(qint64 kbAvailPhys, qint64 kbTotalPhys);
    static TColor ProcessMemoryColorFor(qint64 kbAvailPhys, qint64 kbTotalVirtual, qint64 kbWorkingSet);
    static TColor FPSColorFor(double fps);

    // --- operations ---
    // Makes this instance's own temporary folder (unique name, private to the
    // user) with its sub-folders "Cache", "Toolbox" and "Temp".
    void SetupDirectories(const QString &tempRoot = QString());
    void StartLogging();
    // Writes the close-down lines to the log: that the program closes and the
    // memory it held at the end.
    void LogOnCloseDown();
    // The editor registry's key of the general settings dialog (a part form
    // of TekKalvoraGlobal, run modally).
    static QString GeneralSettingsEditorKey();
    // Shows the general settings dialog (when the program has one) and writes
    // the general settings whatever button closed it.
    void ShowEditor();
    void InitProgressBar(int min, int max);
    void ResetProgressBar();
    void IncProgressbar();
    // The progress bar stands at its maximum.
    bool ProgressBarFull() const;
    void ShowStatusText(const QString &text);
    void ShowScreenText(const QString &text) { FScreenText = text; }
    // Repaints the current viewer (through the scene's user-interface service).
    void RefreshCurrentViewer();
    void UpdateNewVersionInfo();
    void UpdatePerformanceInfo();

    TqmLogFile *LogFile() const { return FLogFile.get(); }

    void LoadGeneralSettings();
    void SaveGeneralSettings();
    static QString GeneralSettingsKey() { return QStringLiteral("\\GeneralSettings"); }

private:
    void setBuiltInAddresses();

    QList<QLabel *> FStatusPanels;
    std::shared_ptr<TekKalvoraInterpolation> FKalvoraInterpolation;
    std::shared_ptr<TekKvToolBase> FActiveTool;
    std::shared_ptr<TqmLogFile> FLogFile;
    std::unique_ptr<QTemporaryDir> FTempDirHolder;

    QString FProgramBaseName;
    QString FStatusText;
    QString FScreenText;
    QString FTempDir;
    QString FTempDirCache;
    QString FTempDirToolbox;
    QString FTempDirTemp;
    QString FTempDirDownload;
    QString FTempFileRefreshErrors;
    QString FPublicDocDir;
    QString FXMLTemplateFileName;

    qint64 FKBTotalPhys = 0;
    qint64 FKBAvailPhys = 0;
    qint64 FKBTotalPageFile = 0;
    qint64 FKBAvailPageFile = 0;
    qint64 FKBTotalVirtual = 0;
    qint64 FKBAvailVirtual = 0;
    qint64 FKBWorkingSetSize = 0;
    TColor FSystemMemoryColor;
    TColor FProcessMemoryColor;
    TColor FFPSColor;
};

#undef KV_GLOBAL_PROP
#undef KV_GLOBAL_PROP_REF

// The program's instance; nullptr before it is created and after it is freed.
TekKalvoraGlobal *KalvoraGlobal();
// The program-wide settings store rooted at "Software\Ekor\Kalvora3D"; nullptr
// while no global object exists.
TqmRegistry *ProgramRegistry();
// The program-wide host check cache: the program-wide object makes it when it
// starts (with OnlineTimeout as its time-out) and frees it with itself;
// nullptr while no program-wide object exists. The database online checks and
// the cloud client ask it, so that one unreachable server is waited for once
// a minute, whichever source asks. A worker thread holds the shared form, so
// the cache outlives it.
TqmHostInfos *HostInfos();
std::shared_ptr<TqmHostInfos> SharedHostInfos();
void SetHostInfos(std::shared_ptr<TqmHostInfos> hostInfos);
// Writes a line to the program's log (nothing before StartLogging).
void WriteLogLine(const QString &text);
