/*
 * Implements the program-wide object that holds the general settings, the working folders, the log
 * file, the links to the status display and the memory figures. The first instance constructed
 * becomes the shared one; it creates the settings registry and the host check cache that the free
 * functions hand out, and its destructor saves the settings and takes both down again.
 * Construction runs in a fixed order: folders, registration, registry, settings, host checks,
 * figures. Logging starts separately through StartLogging. Progress and status calls pass on to
 * the scene's user interface when there is one.
 */
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvErrors.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"

#include "qmGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/resource.h>

#include "qmHostValidation.h"
#include "qmRegistry.h"
#include "qmLogFile.h"
#include "qmUtils.h"

namespace {

// Points to the first instance constructed, without owning it; that instance's destructor clears
// it.
TekKalvoraGlobal *gInstance = nullptr;
std::unique_ptr<TqmRegistry> gProgramRegistry;
// Shared ownership lets a caller that took a copy through SharedHostInfos go on using it after the
// destructor has reset this pointer. The raw pointer from HostInfos gives no such guarantee.
std::shared_ptr<TqmHostInfos> gHostInfos;

TekKalvoraGlobal::InterpolationMaker &interpolationMaker()
{
    // A local static is built on first use, so a maker can be set even while other units are still
    // running their static initialisers.
    static TekKalvoraGlobal::InterpolationMaker maker;
    return maker;
}

const QString kRegistryRoot = QStringLiteral("Software\\Ekor\\Kalvora3D");
// A second root beside the program's own; here it holds just the user's colour and symbol folders.
const QString kSharedRoot = QStringLiteral("Software\\Ekor\\Shared");

// Built-in service addresses. Only the paths and query keys are fixed; the
// hosts are this installation's, and every address is https.
const QString kJupiterHost = QStringLiteral("https://jupiter.kalvora3d.net/");
const QString kEkorHost = QStringLiteral("nimbora.kalvora3d.net");
const QString kGeusNimboraHost = QStringLiteral("nimbora-survey.kalvora3d.net");

constexpr TColor kLime = clLime;
constexpr TColor kYellow = kv::rgbColor(255, 255, 0);
constexpr TColor kRed = clRed;

} // namespace

// ---------------------------------------------------------------------------

TekKalvoraGlobal *KalvoraGlobal()
{
    return gInstance;
}

TqmRegistry *ProgramRegistry()
{
    return gProgramRegistry.get();
}

TqmHostInfos *HostInfos()
{
    return gHostInfos.get();
}

std::shared_ptr<TqmHostInfos> SharedHostInfos()
{
    return gHostInfos;
}

void SetHostInfos(std::shared_ptr<TqmHostInfos> hostInfos)
{
    gHostInfos = std::move(hostInfos);
}

// Without an instance or before StartLogging the line is dropped silently. The writer installed
// below makes the same test first, so that it can send such lines to the debug output instead.
void WriteLogLine(const QString &text)
{
    if (gInstance && gInstance->LogFile())
        gInstance->LogFile()->WriteString(text, TLoggingLevel::llAllways);
}

namespace {
// Code of the lower layers writes its log lines (kvLog.h) to the program's log
// file while the program-wide object lives, else to the debug output.
[[maybe_unused]] const bool gLogWriterInstalled = [] {
    // The lambda captures nothing and looks up gInstance on each call, so it can be installed
    // before the program-wide object exists and stays valid after it is gone.
    SetLogWriter([](const QString &ALine) {
        if (gInstance && gInstance->LogFile())
            WriteLogLine(ALine);
        else
            qWarning("%s", qPrintable(ALine));
    });
    return true;
}();
} // namespace

// Throws instead of returning an empty path, which a caller could join to a file name and so write
// outside the instance's folder.
QString TekKalvoraGlobal::CacheFolder()
{
    if (!gInstance)
        throw kv::EKvError("The program-wide object does not exist: no cache folder");
    return gInstance->TempDirCache();
}

// Has to be called before the first KalvoraInterpolation call of an instance: that call keeps the
// object it made, and a maker set later does not replace it.
void TekKalvoraGlobal::SetInterpolationMaker(InterpolationMaker maker)
{
    interpolationMaker() = std::move(maker);
}

QString TekKalvoraGlobal::GeneralSettingsEditorKey()
{
    return QStringLiteral("TekKalvoraGlobal");
}

// ---------------------------------------------------------------------------

TekKalvoraGlobal::TekKalvoraGlobal(const QString &programBaseName, const QString &tempRoot)
{
    // The name is the one given, else that of the executable without its last suffix, else a fixed
    // one. It must be settled before SetupDirectories, which builds the folder name from it.
    FProgramBaseName = programBaseName;
    if (FProgramBaseName.isEmpty())
        FProgramBaseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (FProgramBaseName.isEmpty())
        FProgramBaseName = QStringLiteral("Kalvora3D");

    FReleaseDate = QDate(2026, 6, 26);
    FAppTitle = QStringLiteral("Kalvora3D");
    SetupDirectories(tempRoot);

    // Registration waits until SetupDirectories has succeeded. That call can throw, and a
    // constructor that throws runs no destructor, so an earlier assignment would leave gInstance
    // pointing to a dead object.
    if (!gInstance)
        gInstance = this;

    // A further instance leaves the registry and the host checks alone; its LoadGeneralSettings
    // reads through the first instance's registry.
    if (gInstance == this)
        gProgramRegistry = std::make_unique<TqmRegistry>(kRegistryRoot);
    // Must come after the registry exists and before the host checks are made, since these take
    // their timeout from FOnlineTimeout as loaded here.
    LoadGeneralSettings();
    if (gInstance == this) {
        // One cache of host checks for the whole run, shared by every online check.
        auto hosts = std::make_shared<TqmHostInfos>();
        hosts->SetTimeout(FOnlineTimeout);
        SetHostInfos(std::move(hosts));
    }
    UpdatePerformanceInfo();
}

TekKalvoraGlobal::~TekKalvoraGlobal()
{
    // The interpolation object was made with the path of the temporary folder, so it is released
    // well before that folder is removed.
    FKalvoraInterpolation.reset();
    FActiveTool.reset();
    // Only the shared instance saves. This has to happen before the registry is reset, and before
    // FLogFile is reset too, because SaveGeneralSettings stores the log file's name and state.
    if (gInstance == this) {
        SaveGeneralSettings();
        gHostInfos.reset();
        gProgramRegistry.reset();
    }
    FLogFile.reset();
    // The instance's temporary folder goes with it, with everything in it.
    FTempDirHolder.reset();
    if (gInstance == this)
        gInstance = nullptr;
}

// --- folders ------------------------------------------------------------------

void TekKalvoraGlobal::SetupDirectories(const QString &tempRoot)
{
    const QString root = tempRoot.isEmpty() ? QDir::tempPath() : tempRoot;
    // QTemporaryDir does not create missing parent folders, so the root must exist first. The
    // XXXXXX in its template is replaced with random characters, which makes the name unique.
    QDir().mkpath(root);

    // A fresh folder with a unique name for this instance only, private to the
    // user; folders of other instances and other users are never touched.
    auto holder = std::make_unique<QTemporaryDir>(QDir(root).filePath(FProgramBaseName + QStringLiteral("_XXXXXX")));
    if (!holder->isValid())
        throw kv::EKvError(QStringLiteral("Cannot create the temporary folder in %1: %2")
                               .arg(QDir::toNativeSeparators(root), holder->errorString())
                               .toStdString());
    holder->setAutoRemove(true);
    // From here the folder lives exactly as long as the holder: resetting FTempDirHolder deletes
    // it from the disk, and the paths derived below become invalid.
    FTempDirHolder = std::move(holder);
    FTempDir = FTempDirHolder->path();

    QDir dir(FTempDir);
    for (const char *sub : {"Cache", "Toolbox", "Temp"})
        dir.mkpath(QString::fromLatin1(sub));
    FTempDirCache = dir.filePath(QStringLiteral("Cache"));
    FTempDirToolbox = dir.filePath(QStringLiteral("Toolbox"));
    FTempDirTemp = dir.filePath(QStringLiteral("Temp"));
    // The refresh-error file lies in this instance's own folder (a bare
    // "/NimboraErrors.log" would be the file system's root, shared by every
    // instance).
    FTempFileRefreshErrors = QDir(FTempDirTemp).filePath(QStringLiteral("NimboraErrors.log"));

    // Downloads are kept across runs in the user's own cache folder.
    QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The fallback is the root, not FTempDir, so downloads are not deleted together with this
    // instance's folder.
    if (cacheRoot.isEmpty())
        cacheRoot = root;
    FTempDirDownload = QDir(cacheRoot).filePath(QStringLiteral("KalvoraDownload"));
    QDir().mkpath(FTempDirDownload);

    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder both paths stay empty, so that no path relative to the current
    // folder is formed.
    if (docs.isEmpty()) {
        FPublicDocDir.clear();
        FXMLTemplateFileName.clear();
    } else {
        FPublicDocDir = QDir(docs).filePath(QStringLiteral("Kalvora3D"));
        FXMLTemplateFileName = QDir(FPublicDocDir).filePath(QStringLiteral("Templates/Ekor_ReportTemplate.xml"));
    }
}

// --- general settings -----------------------------------------------------------

void TekKalvoraGlobal::setBuiltInAddresses()
{
    FURL_GEUS_JupiterHTML = kJupiterHost + QStringLiteral("JupiterWWW/borerapport.jsp?redel=borerapport&dgunr=");
    FURL_GEUS_JupiterPDF = kJupiterHost + QStringLiteral("cgi-bin/svgrapport.dll?format=pdf&dgunr=");
    FURL_Ekor_WebService = QStringLiteral("https://") + kEkorHost + QStringLiteral("/KvWS/service.asmx");
    FURL_Ekor_Nimbora = kEkorHost;
    FURL_Ekor_OpenStreetMap_DK = QStringLiteral("https://") + kEkorHost + QStringLiteral("/wms/osm");
    FURL_Ekor_OpenStreetMap_SE = QStringLiteral("https://") + kEkorHost + QStringLiteral("/wms/osm/sweden");
    FURL_Ekor_OpenStreetMap_TH = QStringLiteral("https://") + kEkorHost + QStringLiteral("/wms/osm/thailand");
    FURL_GEUS_Nimbora = kGeusNimboraHost;
    FNAME_OpenStreetMap_World = QStringLiteral("OpenStreetMap");
    // The world tile address carries the installation's account token: it comes
    // from the installation, never from the program.
    FURL_OpenStreetMap_World.clear();
    // Only the first line of a file beside the executable is read, and trimmed() takes off its
    // line end. If the file cannot be opened, the address stays empty.
    const QString tileFile =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("OpenStreetMapWorld.url"));
    QFile f(tileFile);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        FURL_OpenStreetMap_World = QString::fromUtf8(f.readLine()).trimmed();
}

void TekKalvoraGlobal::LoadGeneralSettings()
{
    // This must run first: the reads below pass the current address fields as defaults, so a value
    // absent from the registry falls back to the built-in address. Without a registry the built-in
    // addresses are all that is set here.
    setBuiltInAddresses();
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    const QString key = GeneralSettingsKey();
    // A missing value reads as true, which marks the first run. Writing false straight away makes
    // the next run an ordinary one, even if this one ends without saving.
    FNewInstall = reg->GetValue(key, QStringLiteral("NewInstall"), true);
    reg->SetValue(key, QStringLiteral("NewInstall"), false);
    // On a first run the stored addresses are ignored and the built-in ones stay in force. The
    // settings after this block are read in either case.
    if (!FNewInstall) {
        FURL_GEUS_JupiterHTML = reg->GetValue(key, QStringLiteral("URL_GEUS_JupiterHTML"), FURL_GEUS_JupiterHTML);
        // The value name says SVG although the field holds the PDF address. SaveGeneralSettings
        // uses the same name, so both must change together, and a new name would lose the
        // addresses already stored.
        FURL_GEUS_JupiterPDF = reg->GetValue(key, QStringLiteral("URL_GEUS_JupiterSVG"), FURL_GEUS_JupiterPDF);
        FURL_Ekor_WebService = reg->GetValue(key, QStringLiteral("URL_Ekor_WebService"), FURL_Ekor_WebService);
        FURL_Ekor_Nimbora = reg->GetValue(key, QStringLiteral("URL_Ekor_Nimbora"), FURL_Ekor_Nimbora);
        FURL_Ekor_OpenStreetMap_DK =
            reg->GetValue(key, QStringLiteral("URL_Ekor_OpenStreetMap_DK"), FURL_Ekor_OpenStreetMap_DK);
        FURL_Ekor_OpenStreetMap_SE =
            reg->GetValue(key, QStringLiteral("URL_Ekor_OpenStreetMap_SE"), FURL_Ekor_OpenStreetMap_SE);
        FURL_Ekor_OpenStreetMap_TH =
            reg->GetValue(key, QStringLiteral("URL_Ekor_OpenStreetMap_TH"), FURL_Ekor_OpenStreetMap_TH);
    }
    FAutoFreezeViewers = reg->GetValue(key, QStringLiteral("AutoFreezeViewers"), true);
    FAutoUpdateFrozenViewers = reg->GetValue(key, QStringLiteral("AutoUpdateFrozenViewers"), true);
    FStopCadencerOnDeactivate = reg->GetValue(key, QStringLiteral("StopCadencerOnDeactivate"), true);
    FMouse3DSize = reg->GetValue(key, QStringLiteral("Mouse3DSize"), 200.0);
    FMouse3DWidth = reg->GetValue(key, QStringLiteral("Mouse3DWidth"), 1.0);
    FMouseMapSize = reg->GetValue(key, QStringLiteral("MouseMapSize"), 50);
    FMouseMapWidth = reg->GetValue(key, QStringLiteral("MouseMapWidth"), 1);
    FMouseProSize = reg->GetValue(key, QStringLiteral("MouseProSize"), 50);
    FMouseProWidth = reg->GetValue(key, QStringLiteral("MouseProWidth"), 1);
    FBackupDelete = reg->GetValue(key, QStringLiteral("BackupDelete"), true);
    FBackupKeep = reg->GetValue(key, QStringLiteral("BackupKeep"), 5);
    FShowObjectColorInManager = reg->GetValue(key, QStringLiteral("ShowObjectColorInManager"), true);
    FSelectObjectOn3DClick = reg->GetValue(key, QStringLiteral("SelectObjectOn3DClick"), false);
    FAutoAddEditedToMap = reg->GetValue(key, QStringLiteral("AutoAddEditedToMap"), true);
    FAutoOpenAttribOnEdit = reg->GetValue(key, QStringLiteral("AutoOpenAttribOnEdit"), false);
    FMultiThreading = reg->GetValue(key, QStringLiteral("MultiThreading"), true);
    FSaveProjectRestore = reg->GetValue(key, QStringLiteral("SaveProjectRestore"), true);
    FTrimMemoryBeforeSave = reg->GetValue(key, QStringLiteral("TrimMemoryBeforeSave"), true);
    FEditActionsMain = reg->GetValue(key, QStringLiteral("EditActionsMain"), true);
    FEditActionsProfile = reg->GetValue(key, QStringLiteral("EditActionsProfile"), false);
    FEditActionsMap = reg->GetValue(key, QStringLiteral("EditActionsMap"), false);
    FOnlineTimeout = reg->GetValue(key, QStringLiteral("OnlineTimeout"), 5000);
    FOnlineTimeoutNb = reg->GetValue(key, QStringLiteral("OnlineTimeoutNb"), 60000);
    FPortalOnlineTimeout = reg->GetValue(key, QStringLiteral("PortalOnlineTimeout"), 60000);
    FAutoExpandNode = reg->GetValue(key, QStringLiteral("AutoExpandNode"), false);
    FSelectObjectOnProfClick = reg->GetValue(key, QStringLiteral("SelectObjectOnProfClick"), false);
    // The enum is stored as its number, so the numeric values of TGridValueType are part of the
    // stored format; renumbering them would change the meaning of saved settings.
    FGridValueTypeKv = static_cast<TGridValueType>(reg->GetValue(key, QStringLiteral("GridValueTypeKv"), 0));
    FGridValueTypeTB = static_cast<TGridValueType>(reg->GetValue(key, QStringLiteral("GridValueTypeTB"), 1));
    FNewVersionCheckDate = reg->GetValue(key, QStringLiteral("NewVersionCheckDate"), 0.0);
    FNewVersionNumber = reg->GetValue(key, QStringLiteral("NewVersionNumber"), QString());
    FNewVersionName = reg->GetValue(key, QStringLiteral("NewVersionName"), QString());
    FNewVersionDate = reg->GetValue(key, QStringLiteral("NewVersionDate"), 0.0);
    FNewVersionMessage = reg->GetValue(key, QStringLiteral("NewVersionMessage"), QString());
    FNewVersionString = reg->GetValue(key, QStringLiteral("NewVersionString"), QString());

    // The same key is used under the shared root, apart from the program's own values.
    TqmRegistry shared(kSharedRoot);
    FUserColorDir = shared.GetValue(key, QStringLiteral("UserColorDir"), QString());
    FUSerSymbolDir = shared.GetValue(key, QStringLiteral("UserSymbolDir"), QString());
}

// Value names must match those in LoadGeneralSettings, as a mismatch makes the next run fall back
// to the default without any error. Does nothing when there is no registry.
void TekKalvoraGlobal::SaveGeneralSettings()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    const QString key = GeneralSettingsKey();
    reg->SetValue(key, QStringLiteral("URL_GEUS_JupiterHTML"), FURL_GEUS_JupiterHTML);
    reg->SetValue(key, QStringLiteral("URL_GEUS_JupiterSVG"), FURL_GEUS_JupiterPDF);
    reg->SetValue(key, QStringLiteral("URL_GEUS_Nimbora"), FURL_GEUS_Nimbora);
    reg->SetValue(key, QStringLiteral("URL_Ekor_WebService"), FURL_Ekor_WebService);
    reg->SetValue(key, QStringLiteral("URL_Ekor_Nimbora"), FURL_Ekor_Nimbora);
    reg->SetValue(key, QStringLiteral("URL_Ekor_OpenStreetMap_DK"), FURL_Ekor_OpenStreetMap_DK);
    reg->SetValue(key, QStringLiteral("URL_Ekor_OpenStreetMap_SE"), FURL_Ekor_OpenStreetMap_SE);
    reg->SetValue(key, QStringLiteral("URL_Ekor_OpenStreetMap_TH"), FURL_Ekor_OpenStreetMap_TH);
    reg->SetValue(key, QStringLiteral("AutoFreezeViewers"), FAutoFreezeViewers);
    reg->SetValue(key, QStringLiteral("AutoUpdateFrozenViewers"), FAutoUpdateFrozenViewers);
    reg->SetValue(key, QStringLiteral("StopCadencerOnDeactivate"), FStopCadencerOnDeactivate);
    reg->SetValue(key, QStringLiteral("Mouse3DSize"), FMouse3DSize);
    reg->SetValue(key, QStringLiteral("Mouse3DWidth"), FMouse3DWidth);
    reg->SetValue(key, QStringLiteral("MouseMapSize"), FMouseMapSize);
    reg->SetValue(key, QStringLiteral("MouseMapWidth"), FMouseMapWidth);
    reg->SetValue(key, QStringLiteral("MouseProSize"), FMouseProSize);
    reg->SetValue(key, QStringLiteral("MouseProWidth"), FMouseProWidth);
    reg->SetValue(key, QStringLiteral("BackupDelete"), FBackupDelete);
    reg->SetValue(key, QStringLiteral("BackupKeep"), FBackupKeep);
    reg->SetValue(key, QStringLiteral("ShowObjectColorInManager"), FShowObjectColorInManager);
    reg->SetValue(key, QStringLiteral("SelectObjectOn3DClick"), FSelectObjectOn3DClick);
    reg->SetValue(key, QStringLiteral("AutoAddEditedToMap"), FAutoAddEditedToMap);
    reg->SetValue(key, QStringLiteral("AutoOpenAttribOnEdit"), FAutoOpenAttribOnEdit);
    reg->SetValue(key, QStringLiteral("MultiThreading"), FMultiThreading);
    reg->SetValue(key, QStringLiteral("SaveProjectRestore"), FSaveProjectRestore);
    reg->SetValue(key, QStringLiteral("TrimMemoryBeforeSave"), FTrimMemoryBeforeSave);
    reg->SetValue(key, QStringLiteral("EditActionsMain"), FEditActionsMain);
    reg->SetValue(key, QStringLiteral("EditActionsProfile"), FEditActionsProfile);
    reg->SetValue(key, QStringLiteral("EditActionsMap"), FEditActionsMap);
    reg->SetValue(key, QStringLiteral("OnlineTimeout"), FOnlineTimeout);
    reg->SetValue(key, QStringLiteral("OnlineTimeoutNb"), FOnlineTimeoutNb);
    reg->SetValue(key, QStringLiteral("PortalOnlineTimeout"), FPortalOnlineTimeout);
    reg->SetValue(key, QStringLiteral("AutoExpandNode"), FAutoExpandNode);
    reg->SetValue(key, QStringLiteral("SelectObjectOnProfClick"), FSelectObjectOnProfClick);
    reg->SetValue(key, QStringLiteral("GridValueTypeKv"), static_cast<int>(FGridValueTypeKv));
    reg->SetValue(key, QStringLiteral("GridValueTypeTB"), static_cast<int>(FGridValueTypeTB));
    // If StartLogging never ran there is no log file object, and the name and state stored by an
    // earlier run are left as they are.
    if (FLogFile) {
        reg->SetValue(key, QStringLiteral("LogFileName"), FLogFile->FileName());
        reg->SetValue(key, QStringLiteral("LogFileEnabled"), FLogFile->Enabled());
    }
    TqmRegistry shared(kSharedRoot);
    shared.SetValue(key, QStringLiteral("UserColorDir"), FUserColorDir);
    shared.SetValue(key, QStringLiteral("UserSymbolDir"), FUSerSymbolDir);
}

// Call this after construction, when the registry exists; otherwise the log gets the default name
// beside the executable and stays off. Logging is also off by default with a registry, until
// LogFileEnabled is stored as true. Each call replaces the former log file object.
void TekKalvoraGlobal::StartLogging()
{
    FLogFile = std::make_shared<TqmLogFile>();
    FLogFile->SetHeader(QStringLiteral("Kalvora3D log file\r\n") + QString(82, QLatin1Char('=')));
    FLogFile->SetFooter(QString(82, QLatin1Char('-')));
    QString fileName = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalvora3D.log"));
    bool enabled = false;
    if (TqmRegistry *reg = ProgramRegistry()) {
        fileName = reg->GetValue(GeneralSettingsKey(), QStringLiteral("LogFileName"), fileName);
        enabled = reg->GetValue(GeneralSettingsKey(), QStringLiteral("LogFileEnabled"), false);
    }
    FLogFile->SetFileName(fileName);
    FLogFile->SetEnabled(enabled);
}

void TekKalvoraGlobal::LogOnCloseDown()
{
    // Refreshes the figures first, so that the working set logged is the current one and not that
    // of the last update. It must run before the destructor, since the lines need the log file.
    UpdatePerformanceInfo();
    WriteLogLine(QStringLiteral("Closing down %1").arg(FProgramBaseName));
    WriteLogLine(QStringLiteral("Working set at close down: %1 KB").arg(FKBWorkingSetSize));
}

void TekKalvoraGlobal::ShowEditor()
{
    // Tested up front so that a program without this dialog gets a clear message. The dialog has
    // to be registered under the key that GeneralSettingsEditorKey returns.
    if (!KvObjectEditors().Has(GeneralSettingsEditorKey()))
        throw kv::EKvError("The general settings dialog is not available in this program");
    // The dialog applies its values itself; closing it without OK still
    // writes the settings as they stand.
    KvObjectEditors().RunPart<TekKalvoraGlobal>(GeneralSettingsEditorKey(), this);
    SaveGeneralSettings();
}

// --- progress and status ------------------------------------------------------------

void TekKalvoraGlobal::InitProgressBar(int min, int max)
{
    // The progress calls do nothing unless both a progress bar and a scene user interface are
    // present, so long-running code can call them without testing for either.
    if (FProgressBar && SceneUi())
        SceneUi()->InitProgress(FProgressBar, min, max);
}

void TekKalvoraGlobal::ResetProgressBar()
{
    if (FProgressBar && SceneUi())
        SceneUi()->ResetProgress(FProgressBar);
}

void TekKalvoraGlobal::IncProgressbar()
{
    if (FProgressBar && SceneUi())
        SceneUi()->IncProgress(FProgressBar);
}

bool TekKalvoraGlobal::ProgressBarFull() const
{
    // Without a bar or a user interface the answer is false, the same as for a bar that is not yet
    // full.
    return FProgressBar && SceneUi() && SceneUi()->ProgressFull(FProgressBar);
}

void TekKalvoraGlobal::ShowStatusText(const QString &text)
{
    // The text is stored before anything is shown, so a handler of OnShowStatusText can read it
    // from the object. That handler is called even when there is no status bar or the panel index
    // is out of range.
    FStatusText = text;
    if (FStatusBar && FStatusTextIndex >= 0 && FStatusTextIndex < FStatusPanels.size()) {
        QLabel *panel = FStatusPanels.at(FStatusTextIndex);
        if (panel && SceneUi())
            SceneUi()->ShowStatusText(FStatusBar, panel, text);
    }
    if (OnShowStatusText)
        OnShowStatusText(this);
}

void TekKalvoraGlobal::RefreshCurrentViewer()
{
    // Requests made during start-up or while the scene extent is being moved are dropped, not
    // queued; whoever ends such a phase has to ask for a repaint again.
    if (!FKalvoraViewer || FIsStartingUp || FMovingSceneExtent)
        return;
    if (IekKvSceneUi *ui = SceneUi())
        ui->RepaintViewer(FKalvoraViewer);
}

void TekKalvoraGlobal::UpdateNewVersionInfo()
{
    FNewVersionString = QCoreApplication::applicationVersion();
    FNewVersionMessage.clear();
}

TekKalvoraInterpolation *TekKalvoraGlobal::KalvoraInterpolation()
{
    // Made on first use and then kept, so later calls return the same object. The pointer stays
    // owned by this instance and is valid until its destructor runs.
    if (!FKalvoraInterpolation) {
        if (!interpolationMaker())
            throw kv::EKvError("The interpolation settings are not available in this program");
        FKalvoraInterpolation = interpolationMaker()(FTempDir);
    }
    return FKalvoraInterpolation.get();
}

// --- memory and frame rate ------------------------------------------------------------

TColor TekKalvoraGlobal::SystemMemoryColorFor(qint64 kbAvailPhys, qint64 kbTotalPhys)
{
    // An unknown total (below 1) counts as nothing free and gives red. With 2000000 of 16000000 KB
    // free the ratio is 0.125, which is yellow; exactly 0.1 is yellow as well, and exactly 0.3 is
    // lime.
    const double ratio = kbTotalPhys < 1 ? 0.0 : double(kbAvailPhys) / double(kbTotalPhys);
    if (ratio < 0.1)
        return kRed;
    if (ratio < 0.3)
        return kYellow;
    return kLime;
}

TColor TekKalvoraGlobal::ProcessMemoryColorFor(qint64 kbAvailPhys, qint64 kbTotalVirtual, qint64 kbWorkingSet)
{
    // Scarce physical memory decides first, whatever the process itself uses: below 10000 KB is
    // red, below 100000 KB yellow.
    if (kbAvailPhys < 10000)
        return kRed;
    if (kbAvailPhys < 100000)
        return kYellow;
    // The working set is then compared with tenths of the address space. For a total of 4000000 KB
    // a tenth is 400000, so it turns yellow above 2800000 and red above 3600000. Dividing before
    // multiplying keeps the products within the size of the total.
    const qint64 q = kbTotalVirtual / 10;
    if (kbWorkingSet > 9 * q)
        return kRed;
    if (kbWorkingSet > 7 * q)
        return kYellow;
    return kLime;
}

TColor TekKalvoraGlobal::FPSColorFor(double fps)
{
    // Both limits are exclusive: 26 is still yellow and 12 is already red. A frame rate of 0 gives
    // red.
    if (fps > 26)
        return kLime;
    if (fps > 12)
        return kYellow;
    return kRed;
}

namespace {

// The address space the process may use and what of it is still free, in
// bytes: the address-space limit (the 47-bit user space of a 64-bit process
// without one) and the process's virtual size.
void virtualMemory(quint64 &total, quint64 &avail)
{
    total = quint64(1) << 47;
    struct rlimit rl
    {
    };
    // rlim_cur is the soft limit, the one the system enforces. An unlimited process keeps the
    // 47-bit total, as RLIM_INFINITY is a marker and not a usable size.
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        total = rl.rlim_cur;
    quint64 used = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("VmSize:")) {
                used = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
                break;
            }
        }
    }
    // The values are unsigned, so usage above the total must be caught here; the subtraction would
    // otherwise wrap round to a huge free amount.
    avail = used < total ? total - used : 0;
}

} // namespace

void TekKalvoraGlobal::UpdatePerformanceInfo()
{
    // The figures are replaced one by one, so a failure in GetProcessMemoryCounters leaves the
    // physical and page file values already renewed and only the working set old. The exception
    // goes no further, which matters because the constructor calls this too.
    try {
        const TMemoryStatus ms = GetMemoryStatus();
        FKBTotalPhys = qint64(ms.TotalPhys / 1024);
        FKBAvailPhys = qint64(ms.AvailPhys / 1024);
        FKBTotalPageFile = qint64(ms.TotalPageFile / 1024);
        FKBAvailPageFile = qint64(ms.AvailPageFile / 1024);
        FKBWorkingSetSize = qint64(GetProcessMemoryCounters().WorkingSetSize / 1024);
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKalvoraGlobal"), QStringLiteral("UpdatePerformanceInfo"));
        // The figures stay as they were; the indicators follow them.
    }
    // The virtual figures come from a separate source and are renewed even after a failure above.
    // The colours are set last, because they are computed from the fields filled before; FFPS is
    // only read here, not measured.
    quint64 totalVirtual = 0, availVirtual = 0;
    virtualMemory(totalVirtual, availVirtual);
    FKBTotalVirtual = qint64(totalVirtual / 1024);
    FKBAvailVirtual = qint64(availVirtual / 1024);
    FSystemMemoryColor = SystemMemoryColorFor(FKBAvailPhys, FKBTotalPhys);
    FProcessMemoryColor = ProcessMemoryColorFor(FKBAvailPhys, FKBTotalVirtual, FKBWorkingSetSize);
    FFPSColor = FPSColorFor(FFPS);
}
