// The edit session of a voxel model: its start and end, the write-back to the
// voxel dataset, the session's selectors and box, the selection of voxels and
// the editing operations.
//
// The backup of a session is the model's cache file: RefreshData and a
// successful SaveEdits write it, and a session that ends without saving reads
// it back, so unsaved changes never stay in memory to be cached later.
#include "kvVoxels.h"
#include "kvSceneUi.h"
#include "kvVoxelSelectorsScene.h"

#include "kvCacheFile.h"
#include "kvFormatSettings.h"
#include "kvObjectEditors.h"
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>

namespace {

constexpr unsigned kMsgEditStarted = 0x402;  // to the main form: a session started
constexpr unsigned kMsgRefreshForms = 0x7E9; // to all forms: refresh after an edit
// Passed to TqmVoxels::Shrunk both when a voxel goes into the octree and when Edit_ToolInsert
// looks for overlaps. The voxel's own extent is not changed by it.
constexpr double kShrink = 0.01;

// Asked anew on every call, so the answer follows the registry: a window class registered later
// makes the model editable without a restart of anything here.
bool HasEditWindow()
{
    return KvObjectEditors().Has(TekKvVoxels::EditWindowKey());
}

// Calls AVisit for every voxel editor among the edit session's windows.
template <typename F> void VisitVoxelsEditors(F AVisit)
{
    // Without a scene user-interface service nobody is told. Windows that do not implement the
    // interface fail the cast and are skipped, so the list may hold windows of any kind.
    if (IekKvSceneUi *ui = SceneUi())
        for (QObject *w : ui->EditorWindows())
            if (auto *e = dynamic_cast<IekKvVoxelsEditor *>(w))
                AVisit(e);
}

// A static inside a function is built on first use, so the program can install its provider during
// start-up whatever the order of initialisation. The reference serves both the setter and the
// readers, and every model shares the one provider.
TekKvVoxels::TDigitizedPoints &DigitizedPoints()
{
    static TekKvVoxels::TDigitizedPoints points;
    return points;
}

// Shared and built on first use in the same way as DigitizedPoints;
// Edit_SelectorFreeformVertUpdate hands it to the vertical selector.
TekProfileSegmentLookup &SegmentLookup()
{
    static TekProfileSegmentLookup lookup;
    return lookup;
}

// Gives nullptr for an empty name, for a missing manager and for a dataset of another type, so
// callers need a single null check.
TekKvDatasetVoxels *VoxelDataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm && !AName.isEmpty() ? dynamic_cast<TekKvDatasetVoxels *>(dm->GetDataset(AName)) : nullptr;
}

void NotifyObjectChanged(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(AObject);
}

void RefreshViewer()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
}

} // namespace

QString TekKvVoxels::EditWindowKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvVoxels"), QStringLiteral("EditWindow"));
}

void TekKvVoxels::SetDigitizedPoints(TDigitizedPoints APoints)
{
    DigitizedPoints() = std::move(APoints);
}

void TekKvVoxels::SetProfileSegmentLookup(TekProfileSegmentLookup ALookup)
{
    SegmentLookup() = std::move(ALookup);
}

bool TekKvVoxels::Grid3DPickDialogInstalled()
{
    return KvObjectEditors().Has(TekKvGrid3DPickRequest::Key());
}

bool TekKvVoxels::VoxelsPickDialogInstalled()
{
    return KvObjectEditors().Has(TekKvVoxelsPickRequest::Key());
}

// ---------------------------------------------------------------- session

bool TekKvVoxels::GetEditable()
{
    // Without the editor window a session would have nothing to edit with.
    return HasEditWindow() && DatasetEditable();
}

// FEdit_Window is a plain interface pointer into the object that FEdit_WindowObject guards. The
// QPointer turns null when the window is destroyed elsewhere, so testing it first keeps a dangling
// interface pointer from being handed out. Callers should use this method, not FEdit_Window.
IekVoxelsEditorWindow *TekKvVoxels::Edit_EditorWindow() const
{
    return FEdit_WindowObject ? FEdit_Window : nullptr;
}

// Builds the session step by step: dataset, refreshed data, cache, private backup copy, ID
// counter, selectors. FEdit_Started becomes true as the very last step, so each early return
// leaves a model for which ShowEditorForm gives no window and StopEditing restores no backup.
void TekKvVoxels::StartEditing()
{
    TekKvObject::StartEditing();
    FEdit_Started = false;
    // Without an online dataset there is nothing to write to: the session
    // does not start (the session manager ends it).
    TekKvDatasetVoxels *ds = VoxelDataset(DatasetName());
    if (!ds || !ds->GetOnLine() || !HasEditWindow())
        return;
    FEdit_DatasetVoxels = ds;
    // The callback holds this model's address. Both the abort branch below and StopEditing clear
    // it before they drop the dataset pointer; another way out of the session must do so too.
    ds->OnStatusText = [this](const QString &AText) { Edit_StatusText(AText); };
    ds->BackupSource();
    // The visibility is remembered before the node cubes are hidden, so that StopEditing shows
    // them again only if they were on.
    FEdit_OldNodeCubesVisible = FNodeCubes->Visible();
    FNodeCubes->SetVisible(false);
    // Data already refreshed in this program session needs just its octree and node cubes brought
    // up to date. Otherwise the rows are read from the dataset first, and the manager is told
    // because the model's content may differ from what was shown.
    if (FRefreshedInSession) {
        FVoxels->UpdateTree();
        UpdateNodeCubes();
    } else {
        RefreshData();
        NotifyObjectChanged(this);
    }
    // The cache is the session's backup; without it the session does not
    // start (the session manager then ends it without stopping the model).
    if (!GetEditBackupOK())
        SaveCache();
    // The session keeps its own copy of the cache: a project save during the
    // session writes the cache.
    if (GetEditBackupOK()) {
        // The copy gets a random name, so two models edited at once, or a file left behind by an
        // earlier run, cannot collide with it. That matters because QFile::copy refuses to
        // overwrite an existing file.
        const QString cache = CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), false)->FileNameFull();
        FEdit_BackupFile =
            QDir(QDir::tempPath())
                .filePath(QStringLiteral("EditBackupVoxels-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                          + QStringLiteral(".cache"));
        // The program's own temporary folder takes precedence over the system's when it is set;
        // the generated file name stays the same.
        if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->TempDirTemp().isEmpty())
            FEdit_BackupFile = QDir(g->TempDirTemp()).filePath(QFileInfo(FEdit_BackupFile).fileName());
        // An empty FEdit_BackupFile is the sign for "no backup": the check that follows then gives
        // up the session, and the later code tests the name before it touches the file.
        if (!QFile::copy(cache, FEdit_BackupFile)) {
            WriteLog(DisplayName() + QStringLiteral(": no edit backup could be made of ") + cache);
            FEdit_BackupFile.clear();
        }
    }
    // Takes back the status callback, the dataset pointer and the hidden node cubes, the steps
    // this method has done so far on the model. FEdit_OldNodeCubesVisible is reset as well, or a
    // later StopEditing would act on a stale value.
    if (!GetEditBackupOK() || FEdit_BackupFile.isEmpty()) {
        ds->OnStatusText = nullptr;
        FEdit_DatasetVoxels = nullptr;
        if (FEdit_OldNodeCubesVisible)
            FNodeCubes->SetVisible(true);
        FEdit_OldNodeCubesVisible = false;
        return;
    }
    // Edit_GetNextID increments before it returns, so the counter holds the last ID in use. With a
    // highest table ID of 41 the first new voxel gets 42; an empty table, or a negative answer,
    // gives 0 here and 1 for the first voxel.
    FEdit_HighestID = 0;
    if (ds->GetOnLine()) {
        const int highest = ds->GetMaxIDInt();
        FEdit_HighestID = highest > 0 ? std::uint32_t(highest) : 0;
    }
    // Voxels made in the session continue after the table's highest ID.
    FVoxels->OnGetNextID = [this](TqmVoxels *, std::uint32_t &AID) { AID = Edit_GetNextID(); };
    PostMessageToMainForm(kMsgEditStarted, 0, 0);
    Edit_CreateSelectors(true);
    // Set after everything else is in place, because StopEditing takes this flag as proof that a
    // backup exists to go back to.
    FEdit_Started = true;
}

// The window is made on the first call and handed out again on later ones. If the user interface
// destroyed it in the meantime, Edit_EditorWindow returns nullptr and a new one is made.
QObject *TekKvVoxels::ShowEditorForm()
{
    if (!FEdit_Started || !HasEditWindow())
        return nullptr;
    if (!Edit_EditorWindow()) {
        QObject *window = KvObjectEditors().Create(TekKvVoxels::EditWindowKey(), this);
        // Both members are set together: an object that does not implement the interface leaves
        // both null, and the caller gets nullptr.
        FEdit_Window = dynamic_cast<IekVoxelsEditorWindow *>(window);
        FEdit_WindowObject = FEdit_Window ? window : nullptr;
    }
    return FEdit_WindowObject.data();
}

// Ends the session in a fixed order: outside callbacks and the selection first, then the window
// and the selectors, then the data, and the backup file last, since RestoreEditBackup still reads
// it. Surfaces are hidden during this work and shown again at the end.
void TekKvVoxels::StopEditing()
{
    TekKvObject::StopEditing();
    Edit_HideSurfaces();
    if (FEdit_DatasetVoxels)
        FEdit_DatasetVoxels->OnStatusText = nullptr;
    // From here on SaveEdits returns at its null check, so nothing that runs during the rest of
    // the shutdown can write to the dataset.
    FEdit_DatasetVoxels = nullptr;
    Edit_UnSelectAll(true);
    // The members are cleared before the window is deleted. Code that runs from its destructor and
    // asks for Edit_EditorWindow then gets nullptr instead of a half-destroyed object.
    if (QObject *w = FEdit_WindowObject.data()) {
        FEdit_WindowObject = nullptr;
        FEdit_Window = nullptr;
        delete w;
    }
    FEdit_Window = nullptr;
    Edit_FreeSelectors();
    // New IDs come from the session's counter, which is meaningless after its end; the callback
    // also holds this model's address.
    FVoxels->OnGetNextID = nullptr;
    // Unsaved changes must not stay in memory: the next project save would
    // write them into the cache, which is the backup.
    if (Edited() && FEdit_Started)
        RestoreEditBackup();
    else
        FVoxels->UpdateTree();
    // Comes after the restore or tree update above, so the node cubes are built from the final
    // octree and not from dropped edits.
    if (FEdit_OldNodeCubesVisible) {
        FNodeCubes->SetVisible(true);
        UpdateNodeCubes();
    }
    FEdit_OldNodeCubesVisible = false;
    FEdit_Started = false;
    if (!FEdit_BackupFile.isEmpty())
        QFile::remove(FEdit_BackupFile);
    FEdit_BackupFile.clear();
    // RestoreEditBackup clears the mark on its own path; this covers the other one. The restore of
    // hidden surfaces that follows is likewise harmless when repeated, as it returns at once on an
    // empty list.
    SetEdited(false);
    Edit_RestoreHiddenObjects();
}

// A pause is a full end of the session. The selection is cleared quietly first; StopEditing clears
// it again and tells the editors.
void TekKvVoxels::PauseEditing()
{
    TekKvObject::PauseEditing();
    Edit_UnSelectAll(false);
    StopEditing();
}

// The order carries the meaning: dataset first, then the edited mark, then the cache, then the
// session's backup. If SetData returns false or throws, none of the later steps run, so the model
// stays marked as edited and a stop still goes back to the former state.
void TekKvVoxels::SaveEdits()
{
    TekKvObject::SaveEdits();
    if (!FEdit_DatasetVoxels)
        return;
    try {
        kv::TWaitCursor wait;
        if (!FEdit_DatasetVoxels->SetData(*FVoxels->ClientDataset()))
            return; // nothing was written: the changes stay pending
        // Saved changes belong in the cache (and the project) now.
        SetEdited(false);
        SaveCache();
        // What is saved is what a later stop without saving goes back to.
        if (!FEdit_BackupFile.isEmpty() && GetEditBackupOK()) {
            // QFile::copy does not replace an existing file, so the old backup has to go first.
            QFile::remove(FEdit_BackupFile);
            QFile::copy(CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), false)->FileNameFull(),
                        FEdit_BackupFile);
        }
        ClearExtents();
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Brings back the state of the last successful save, or of the session's start when nothing was
// saved. The private copy replaces the cache file and the cache is then loaded the normal way,
// since a project save may have overwritten the cache with unsaved rows in between.
void TekKvVoxels::RestoreEditBackup()
{
    TekKvObject::RestoreEditBackup();
    Edit_UnSelectAll(false);
    // The session's own copy goes back into the cache first.
    if (!FEdit_BackupFile.isEmpty() && QFileInfo::exists(FEdit_BackupFile)) {
        if (TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), true)) {
            // The target must be gone for QFile::copy to succeed.
            QFile::remove(cf->FileNameFull());
            if (!QFile::copy(FEdit_BackupFile, cf->FileNameFull()))
                WriteLog(DisplayName() + QStringLiteral(": the edit backup could not be restored"));
        }
    }
    // Loads also when there was no private copy to put back; the cache as it stands is then the
    // best state available.
    if (GetEditBackupOK()) {
        LoadCache();
        AfterLoadObject();
    }
    SetEdited(false);
    NotifyObjectChanged(this);
    Edit_RestoreHiddenObjects();
}

// StartEditing sets the counter; the voxel table reaches this method through OnGetNextID. IDs are
// not handed back when a voxel is deleted, so gaps are normal.
std::uint32_t TekKvVoxels::Edit_GetNextID()
{
    return ++FEdit_HighestID;
}

// The text goes to three places: the member that Edit_LastStatusText returns, the main window and
// the open voxel editors. During a session the dataset's own messages arrive here too.
void TekKvVoxels::Edit_StatusText(const QString &AText)
{
    FEdit_LastStatus = AText;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(AText);
    VisitVoxelsEditors([this, &AText](IekKvVoxelsEditor *e) { e->VoxelStatusText(this, AText); });
}

void TekKvVoxels::EditorUpdate_SelectionChanged()
{
    VisitVoxelsEditors([this](IekKvVoxelsEditor *e) { e->VoxelSelectionChanged(this); });
}

void TekKvVoxels::EditorUpdate_VoxelChanged(TqmVoxel *AVoxel)
{
    VisitVoxelsEditors([AVoxel](IekKvVoxelsEditor *e) { e->VoxelChanged(AVoxel); });
}

// Remembers just the surfaces it hides itself. One the user had already hidden is not in the list
// and so stays hidden after Edit_RestoreHiddenObjects. Each call starts a new list, so every call
// needs its restore before the next one.
void TekKvVoxels::Edit_HideSurfaces()
{
    FEdit_HiddenObjects.clear();
    std::vector<TekKvObject *> surfaces;
    TekKalvoraManager::GetKvObjects(surfaces,
                                    [](TekKvObject *o) { return o->ObjectType() == TekKvObjectType::otSurface; });
    for (TekKvObject *o : surfaces)
        if (o->Enabled() && o->Visible()) {
            o->SetVisible(false);
            FEdit_HiddenObjects.push_back(o);
        }
}

void TekKvVoxels::Edit_RestoreHiddenObjects()
{
    if (FEdit_HiddenObjects.empty())
        return;
    // Only objects that are still in the scene.
    std::vector<TekKvObject *> all;
    // A remembered object may have been deleted since it was hidden. Its pointer is therefore
    // compared with the current objects and used only if it is among them.
    TekKalvoraManager::GetKvObjects(all);
    for (TekKvObject *o : FEdit_HiddenObjects)
        if (std::find(all.begin(), all.end(), o) != all.end())
            o->SetVisible(true);
    FEdit_HiddenObjects.clear();
}

// ---------------------------------------------------------------- selectors

void TekKvVoxels::Edit_SelectorFreeformFileUpdatePosition()
{
    // This is the cheap path for a mesh that is already loaded: it is moved, not read again.
    // Edit_SelectorFreeformFileUpdate is the one that renews the mesh itself.
    IekVoxelsEditorWindow *w = Edit_EditorWindow();
    if (!w || !FEdit_SelectorSet)
        return;
    // The selectors work from the edit parameters, not from the window, so the controls must be
    // copied over before any selector is updated. The same step opens each of the selector updates
    // below.
    w->ReadControls(*FEdit_Params);
    FEdit_SelectorSet->FreeformFile().UpdatePosition();
    FEdit_SelectorSet->UpdateMeshes();
    RefreshViewer();
}

void TekKvVoxels::Edit_SelectorFreeformFileUpdate()
{
    IekVoxelsEditorWindow *w = Edit_EditorWindow();
    if (!w || !FEdit_SelectorSet)
        return;
    w->ReadControls(*FEdit_Params);
    try {
        // An EKvError from the mesh update is shown to the user and goes no further. The view is
        // redrawn in either case, because the selector may have changed before the failure.
        FEdit_SelectorSet->UpdateFreeformFile();
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    RefreshViewer();
}

void TekKvVoxels::Edit_SelectorFreeformFileMoveTo(double AEasting, double ANorthing, double AElevation)
{
    IekVoxelsEditorWindow *w = Edit_EditorWindow();
    if (!w)
        return;
    // The new centre is written into the window, not into the parameters: the update called next
    // reads the controls back and would overwrite a value set in the parameters alone.
    w->InitFreeformFilePosition(AEasting, ANorthing, AElevation);
    Edit_SelectorFreeformFileUpdatePosition();
}

void TekKvVoxels::Edit_SelectorFreeformHoriUpdate()
{
    IekVoxelsEditorWindow *w = Edit_EditorWindow();
    if (!w || !FEdit_SelectorSet)
        return;
    w->ReadControls(*FEdit_Params);
    // The argument false asks for the map polygon. The selector gets nullptr when no provider is
    // installed, so it has to cope with a missing outline.
    const TqmCoords *outline = DigitizedPoints() ? DigitizedPoints()(false) : nullptr;
    FEdit_SelectorSet->FreeformHori().UpdateFreeform(outline);
    FEdit_SelectorSet->UpdateMeshes();
    RefreshViewer();
}

void TekKvVoxels::Edit_SelectorFreeformVertUpdate()
{
    IekVoxelsEditorWindow *w = Edit_EditorWindow();
    if (!w || !FEdit_SelectorSet)
        return;
    w->ReadControls(*FEdit_Params);
    // The argument true asks for the profile polygon. The selector also needs the segment lookup,
    // because points digitised on a profile have to be related to the profile's course.
    const TqmCoords *points = DigitizedPoints() ? DigitizedPoints()(true) : nullptr;
    FEdit_SelectorSet->FreeformVert().UpdateFreeform(SegmentLookup(), points);
    FEdit_SelectorSet->UpdateMeshes();
    RefreshViewer();
}

void TekKvVoxels::Edit_SelectorGrid3DsUpdate()
{
    IekVoxelsEditorWindow *w = Edit_EditorWindow();
    if (!w || !FEdit_SelectorSet)
        return;
    w->ReadControls(*FEdit_Params);
    // The selection is updated before its status lines are fetched, so the window shows the result
    // of the values just read.
    FEdit_SelectorSet->Grid3Ds().UpdateSelection();
    QStringList lines;
    FEdit_SelectorSet->Grid3Ds().GetStatusText(lines);
    w->InitGrid3DsStatusText(lines);
}

void TekKvVoxels::Edit_SelectorVoxelsUpdate()
{
    IekVoxelsEditorWindow *w = Edit_EditorWindow();
    if (!w || !FEdit_SelectorSet)
        return;
    w->ReadControls(*FEdit_Params);
    // Works as in Edit_SelectorGrid3DsUpdate, with the lines going to the window's voxel status
    // field.
    FEdit_SelectorSet->Voxels().UpdateSelection();
    QStringList lines;
    FEdit_SelectorSet->Voxels().GetStatusText(lines);
    w->InitVoxelsStatusText(lines);
}

void TekKvVoxels::Edit_SelectorGrid3DsShowEditor(TekKvObject *AKvGrid3D, double AEasting, double ANorthing,
                                                 double AElevation)
{
    TekVoxelSelectorParams &params = FEdit_Params->SelectorParamsGrid3Ds();
    if (params.Count() == 0 || !AKvGrid3D || !Grid3DPickDialogInstalled())
        return;
    // A pick fills the first parameter entry; further entries are left alone. With an empty list
    // there is nothing to fill, and the method has already returned.
    auto *p = params.Item<TekVoxelSelectorParamGrid3D>(0);
    if (!p)
        return;
    p->SrcGrid3D = AKvGrid3D;
    // The profile whose chart the pick came from: the dialog offers its
    // buffer, which the 3D-grid selector applies.
    TekKvObject *profile = FEdit_Params->EditedProfileChart ? FEdit_Params->EditedProfile : nullptr;
    TekKvGrid3DPickRequest pick{AKvGrid3D, &p->EyeDropSettings(), AEasting, ANorthing, AElevation, profile};
    // The request points at the parameter's own settings, so the dialog's values land there
    // directly. The follow-up keeps its order: the selector first, then the limited box, which is
    // computed from the selectors.
    KvObjectEditors().RunPartFollowed(TekKvGrid3DPickRequest::Key(), &pick, [this] {
        Edit_SelectorGrid3DsUpdate();
        Edit_SelectorsLimitExtent(true);
    });
}

void TekKvVoxels::Edit_SelectorVoxelsShowEditor(TekKvVoxels *AKvVoxels, double AEasting, double ANorthing,
                                                double AElevation)
{
    TekVoxelSelectorParams &params = FEdit_Params->SelectorParamsVoxels();
    if (params.Count() == 0 || !AKvVoxels || !VoxelsPickDialogInstalled())
        return;
    auto *p = params.Item<TekVoxelSelectorParamVoxels>(0);
    if (!p)
        return;
    // The source model is stored before the dialog runs, so the settings name the clicked model
    // even while the dialog is open. The follow-up has the same order as for 3D grids.
    p->EyeDropSettings().SrcVoxels = AKvVoxels;
    TekKvVoxelsPickRequest pick{AKvVoxels, &p->EyeDropSettings(), AEasting, ANorthing, AElevation};
    KvObjectEditors().RunPartFollowed(TekKvVoxelsPickRequest::Key(), &pick, [this] {
        Edit_SelectorVoxelsUpdate();
        Edit_SelectorsLimitExtent(true);
    });
}

bool TekKvVoxels::Edit_SelectorsLimitExtent(TqmExtent &AExtent, bool ARefresh)
{
    // Without an active selector there is no limited volume (never the
    // whole scene).
    if (ARefresh) {
        // The active count is tested first, so LimitExtent is not asked when no selector is
        // active. On failure the session's box falls back to an empty default extent, and a box
        // from earlier selectors cannot be used by the next operation.
        const bool ok = FEdit_Selectors.ActiveCount() > 0 && FEdit_Selectors.LimitExtent(AExtent);
        FEdit_SelectorExtent = ok ? AExtent : TqmExtent();
        if (FEdit_SelectorBox) {
            FEdit_SelectorBox->Extent() = FEdit_SelectorExtent;
            FEdit_SelectorBox->SetColor(FEdit_Params->SelectorColor);
            FEdit_SelectorBox->UpdateLines();
        }
        if (ok)
            Edit_StatusText(QStringLiteral("Limited volume: ") + FloatToStrGeneral(AExtent.Volume()));
        return ok;
    }
    // Without a refresh the box of the last refresh is returned as it is. The volume operations
    // use this path, so selector changes count for them only after a call with ARefresh set.
    AExtent = FEdit_SelectorExtent;
    return FEdit_Selectors.ActiveCount() > 0 && AExtent.Volume() > 0;
}

bool TekKvVoxels::Edit_SelectorsLimitExtent(bool ARefresh)
{
    TqmExtent e;
    return Edit_SelectorsLimitExtent(e, ARefresh);
}

// ---------------------------------------------------------------- selection

void TekKvVoxels::Edit_SelectionDone(bool AFireUpdateEvent)
{
    // Every change of selection ends here. The points are rebuilt at once, while clearing
    // FCubesBuilt leaves the cubes to the next update pass, so several changes in a row cost one
    // cube rebuild.
    UpdateVoxelPoints();
    FCubesBuilt = false; // the cubes show the selection too
    if (AFireUpdateEvent)
        EditorUpdate_SelectionChanged();
}

void TekKvVoxels::Edit_SelectAll(bool AFireUpdateEvent)
{
    FVoxels->VoxelDict().SelectAll();
    Edit_SelectionDone(AFireUpdateEvent);
}

void TekKvVoxels::Edit_UnSelectAll(bool AFireUpdateEvent)
{
    // Both sides are reset, the set of selected voxels and the state held through the full
    // dictionary, so that the two agree afterwards.
    FVoxels->VoxelDictSelected().Clear();
    FVoxels->VoxelDict().UnSelectAll();
    Edit_SelectionDone(AFireUpdateEvent);
}

void TekKvVoxels::Edit_InverseSelection(bool AFireUpdateEvent)
{
    FVoxels->VoxelDict().InverseSelection();
    Edit_SelectionDone(AFireUpdateEvent);
}

void TekKvVoxels::Edit_SelectVoxels(const std::vector<std::uint32_t> &AIDs, bool AFireUpdateEvent)
{
    FVoxels->VoxelDict().SelectVoxels(AIDs);
    Edit_SelectionDone(AFireUpdateEvent);
}

void TekKvVoxels::Edit_SelectVoxels(TqmVoxelList &AVoxelList, bool AFireUpdateEvent)
{
    Edit_SelectVoxels(AVoxelList.GetIDs(), AFireUpdateEvent);
}

void TekKvVoxels::Edit_SelectRectangleV(TShiftState AShift, const TqmExtent &AExtent)
{
    if (!AShift.contains(TShiftStateItem::ssCtrl))
        Edit_UnSelectAll(false);
    TqmVoxelDict found(false);
    // The elevation limits of AExtent are ignored: -1e100 to 1e100 stands for an unlimited column.
    // Without a root node nothing is found, yet the selection has already been cleared if Ctrl was
    // not held.
    if (TqmVoxelOctreeNode *root = FVoxels->RootNode())
        FVoxels->QueryVoxelsV_Extent(
            found, root, TqmExtent(AExtent.MinX(), AExtent.MaxX(), AExtent.MinY(), AExtent.MaxY(), -1e100, 1e100));
    Edit_SelectVoxels(found, true);
}

void TekKvVoxels::Edit_SelectCircleV(TShiftState AShift, double ACenterX, double ACenterY, double ARadius)
{
    if (!AShift.contains(TShiftStateItem::ssCtrl))
        Edit_UnSelectAll(false);
    TqmVoxelDict found(false);
    // Uses the same unlimited column as the rectangle, here with a round base.
    if (TqmVoxelOctreeNode *root = FVoxels->RootNode())
        FVoxels->QueryVoxelsV_VerticalCylinder(found, root, ACenterX, ACenterY, -1e100, 1e100, ARadius);
    Edit_SelectVoxels(found, true);
}

void TekKvVoxels::Edit_SelectUsingSelectorsC(bool AFireUpdateEvent)
{
    TqmExtent box;
    TqmVoxelOctreeNode *root = FVoxels->RootNode();
    // An empty box or a missing octree leaves the present selection untouched. The box is the one
    // of the last refresh, and unlike the map selections this method does not clear the selection
    // first.
    if (!Edit_SelectorsLimitExtent(box, false) || !root)
        return;
    TqmVoxelDict found(false);
    FVoxels->QueryVoxelsC_Extent(found, root, box, true);
    Edit_SelectVoxels(found, true);
    if (AFireUpdateEvent)
        EditorUpdate_SelectionChanged();
}

void TekKvVoxels::Edit_SelectUsingSelectorsV(bool AFireUpdateEvent)
{
    TqmExtent box;
    TqmVoxelOctreeNode *root = FVoxels->RootNode();
    if (!Edit_SelectorsLimitExtent(box, false) || !root)
        return;
    TqmVoxelDict found(false);
    // Differs from the C variant in the query: a voxel is judged by its volume, so one whose
    // centre lies outside can still be taken.
    FVoxels->QueryVoxelsV_Extent(found, root, box, true);
    Edit_SelectVoxels(found, true);
    if (AFireUpdateEvent)
        EditorUpdate_SelectionChanged();
}

void TekKvVoxels::Edit_CubeMouseDown(TMouseButton AButton, TShiftState AShift, TqmVoxel *AVoxel)
{
    if (!Editing() || !AVoxel || AButton != Qt::LeftButton || !AShift.contains(TShiftStateItem::ssCtrl))
        return;
    // Changes the one voxel and leaves the rest of the selection as it is, then tells the editors.
    AVoxel->SetSelected(!AVoxel->Selected());
    Edit_SelectionDone(true);
}

// ---------------------------------------------------------------- operations

bool TekKvVoxels::Edit_ConfirmSaved(const QString &AQuestion)
{
    // With nothing pending there is no question and the caller may go on.
    if (!Edited())
        return true;
    // Cancel leaves everything as it is.
    if (AskUser(AQuestion, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel})
        != TModalResult::mrYes)
        return false;
    // SaveEdits reports a failure by leaving the edited mark set. The mark is therefore read
    // again: after a failed save the operation does not start, although the user agreed.
    SaveEdits();
    return !Edited();
}

// The common frame of the large operations. ABody does the work and returns whether it changed
// anything; the frame holds the applying flag, the hidden surfaces, the edited mark and the
// notifications. An EKvError ends the operation here, while other exceptions pass through without
// the clean-up.
template <typename F> void TekKvVoxels::Edit_VolumeOperation(F ABody)
{
    kv::TWaitCursor wait;
    FEdit_IsApplying = true;
    Edit_HideSurfaces();
    bool changed = false;
    try {
        changed = ABody();
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvVoxels"), e.Message());
        FEdit_IsApplying = false;
        // ABody may have changed rows before it threw, and its return value is lost. The table's
        // count of pending changes tells instead whether the model must be marked as edited.
        SetEdited(Edited() || FVoxels->ClientDataset()->ChangeCount() > 0);
        // ABody may have failed before its own display update, so the displays are rebuilt here
        // from whatever the table now holds.
        UpdateObjects();
        Edit_RestoreHiddenObjects();
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // Pending edits stay marked, whatever this operation added.
    SetEdited(Edited() || changed);
    FEdit_IsApplying = false;
    RefreshViewer();
    NotifyObjectChanged(this);
    PostMessageToAllForms(kMsgRefreshForms, 0, 0);
    Edit_RestoreHiddenObjects();
}

void TekKvVoxels::Edit_Voxelate()
{
    TqmExtent box;
    if (!Edit_SelectorsLimitExtent(box, false))
        return;
    if (!Edit_ConfirmSaved(QStringLiteral("Save changes and start voxelation?")))
        return;
    Edit_VolumeOperation([&] {
        // The values of an earlier run are cleared first. Without an editor window, or with one
        // that adds nothing, new voxels start with no values from here.
        FVoxels->NewVoxelFieldValues().Clear();
        if (IekVoxelsEditorWindow *w = Edit_EditorWindow())
            w->ReadNewVoxelFieldValues(FVoxels->NewVoxelFieldValues());
        TqmVoxelList added(false);
        QString snapshot;
        const TqmVoxParams &vp = FEdit_Params->VoxParams();
        struct TRemove
        {
            // A reference, not a copy: the name is still empty when the object is built and is set
            // further down. The destructor sees the final name and removes the file on normal
            // return and on an exception alike; without joining the name stays empty and nothing
            // is removed.
            QString &File;
            ~TRemove()
            {
                if (!File.isEmpty())
                    QFile::remove(File);
            }
        } remove{snapshot};
        if (vp.JoinVoxels()) {
            QString dir = QDir::tempPath();
            if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->TempDirTemp().isEmpty())
                dir = g->TempDirTemp();
            snapshot = QDir(dir).filePath(QStringLiteral("~Voxels.bin"));
            // Must come before Voxelate, so that the file holds the rows as they were without the
            // new voxels; JoinVoxels gets it below.
            FVoxels->ClientDataset()->SaveToFile(snapshot);
        }
        FVoxels->Voxelate(box, vp, added);
        if (vp.JoinVoxels()) {
            added.ForEach([](TqmVoxel *v) { v->SetSelected(true); });
            FVoxels->JoinVoxels(vp, added, true, snapshot);
        }
        UpdateObjects();
        Edit_SelectVoxels(added, true);
        // Counted after the join, which is given the list, so the number describes the list as the
        // join left it.
        Edit_StatusText(QStringLiteral("Voxels added: ") + QString::number(added.Count()));
        return added.Count() > 0;
    });
}

void TekKvVoxels::Edit_Cutout()
{
    TqmExtent box;
    if (!Edit_SelectorsLimitExtent(box, false))
        return;
    if (!Edit_ConfirmSaved(QStringLiteral("Save changes and start voxelation?")))
        return;
    Edit_VolumeOperation([&] {
        // The old selection is dropped before the cut, so that the selection afterwards consists
        // of the voxels the cut made.
        Edit_UnSelectAll(false);
        TqmVoxelList added(false);
        int deleted = 0;
        const TqmVoxParams &vp = FEdit_Params->VoxParams();
        FVoxels->CutOut(box, vp, added, deleted);
        UpdateObjects();
        Edit_SelectVoxels(added, true);
        // Displays and selection are already up to date from the cut itself. The join works on the
        // new voxels again, so both are renewed once more after it.
        if (vp.JoinVoxels()) {
            added.ForEach([](TqmVoxel *v) { v->SetSelected(true); });
            FVoxels->JoinVoxels(vp, added, false, QString());
            UpdateObjects();
            Edit_SelectVoxels(added, true);
        }
        Edit_StatusText(QStringLiteral("Voxels added: ") + QString::number(added.Count()));
        // A cut can remove voxels without making new ones. The deleted count keeps such a result
        // marked as an edit: 0 added and 5 deleted still returns true.
        return added.Count() > 0 || deleted > 0;
    });
}

void TekKvVoxels::Edit_JoinSelected()
{
    if (!Edit_ConfirmSaved(QStringLiteral("Save changes and start voxel join?")))
        return;
    Edit_VolumeOperation([&] {
        TqmVoxelList list(false);
        // The selected voxels are copied into a list of their own, so the join works on that list
        // and not on the dictionary of selected voxels, which may change during it.
        FVoxels->VoxelDictSelected().ForEach([&](TqmVoxel *v) { list.Add(v); });
        FVoxels->JoinVoxels(FEdit_Params->VoxParams(), list, false, QString());
        UpdateObjects();
        Edit_StatusText(QStringLiteral("Voxels joined: ") + QString::number(list.Count()));
        return true;
    });
}

void TekKvVoxels::Edit_ShowImportEditor(bool AUseSelectors)
{
    TqmExtent box;
    // The box itself is not used further; the call serves as a test that the selectors bound a
    // volume. An import without selectors skips it.
    if (AUseSelectors && !Edit_SelectorsLimitExtent(box, false))
        return;
    if (!Edit_ConfirmSaved(QStringLiteral("Save changes and start import?")))
        return;
    Edit_VolumeOperation([&] {
        // All rows stay in the table until the session is saved: the import
        // never commits part of a session nor empties the table.
        TqmVoxelList added(false);
        FVoxels->ImportDialog(added, AUseSelectors);
        UpdateObjects();
        Edit_SelectVoxels(added, true);
        Edit_StatusText(QStringLiteral("Voxels added: ") + QString::number(added.Count()));
        return added.Count() > 0;
    });
}

void TekKvVoxels::Edit_DeleteSelected(bool AFireUpdateEvent)
{
    if (FVoxels->VoxelDictSelected().Count() == 0)
        return;
    // The status reports the difference of the counts, not the number requested: 500 voxels before
    // and 488 after gives 12.
    const int before = FVoxels->VoxelDict().Count();
    FVoxels->DeleteSelectedVoxels();
    UpdateVoxelPoints();
    FCubesBuilt = false;
    // AFireUpdateEvent governs the notifications alone. The edited mark and the status text follow
    // in both cases.
    if (AFireUpdateEvent) {
        EditorUpdate_SelectionChanged();
        NotifyObjectChanged(this);
        PostMessageToAllForms(kMsgRefreshForms, 0, 0);
    }
    SetEdited(true);
    Edit_StatusText(QStringLiteral("Voxels deleted: ") + QString::number(before - FVoxels->VoxelDict().Count()));
}

void TekKvVoxels::Edit_DeleteVoxels(const std::vector<std::uint32_t> &AIDs)
{
    if (AIDs.empty())
        return;
    // Taken before the deletion, so that IDs without a voxel do not count in the status text.
    const int before = FVoxels->VoxelDict().Count();
    FVoxels->DeleteVoxels(AIDs);
    UpdateVoxelPoints();
    FCubesBuilt = false;
    SetEdited(true);
    NotifyObjectChanged(this);
    PostMessageToAllForms(kMsgRefreshForms, 0, 0);
    Edit_StatusText(QStringLiteral("Voxels deleted: ") + QString::number(before - FVoxels->VoxelDict().Count()));
}

void TekKvVoxels::Edit_UpdateVoxelData(const TqmVoxelFieldValues &AFieldValues)
{
    // Visible to others through Edit_UpdatingDataset while the records are written. The catch
    // below does not return, so the flag is also cleared after an EKvError.
    FEdit_UpdatingDataset = true;
    const int selected = FVoxels->VoxelDictSelected().Count();
    // Up to 999 selected voxels fire per-voxel updates, and afterwards just the cubes need a
    // rebuild. From 1000 on the updates are suppressed and UpdateObjects rebuilds all displays
    // once instead.
    const bool fire = selected < 1000;
    QString error;
    try {
        FVoxels->UpdateVoxelRecords(AFieldValues, fire);
        Edit_StatusText(QStringLiteral("Voxels updated: ") + QString::number(selected));
        SetEdited(true);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvVoxels"), e.Message());
        // Kept until the end, so the displays and forms are already refreshed when the message
        // appears.
        error = e.Message();
    }
    FEdit_UpdatingDataset = false;
    if (fire)
        FCubesBuilt = false;
    else
        UpdateObjects();
    NotifyObjectChanged(this);
    PostMessageToAllForms(kMsgRefreshForms, 0, 0);
    if (!error.isEmpty())
        AskUser(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

void TekKvVoxels::Edit_UpdateVoxelFromData(std::uint32_t AID, bool AFireUpdateEvent)
{
    TqmVoxel *v = FVoxels->VoxelDict().GetVoxel(AID);
    if (!v)
        return;
    // UpdateFromData reads from the record the table currently stands on, so the voxel's own
    // record has to be made current first. If that fails, its values stay as they are.
    if (FVoxels->ActivateVoxelRecord(AID)) {
        v->UpdateFromData();
        FCubesBuilt = false;
        if (AFireUpdateEvent)
            EditorUpdate_VoxelChanged(v);
    }
    SetEdited(true);
}

void TekKvVoxels::Edit_AddToTree(TqmVoxel *AVoxel)
{
    // The tree is given the reduced box, while the voxel keeps its full extent. Without a root
    // node the voxel is not entered at all.
    if (TqmVoxelOctreeNode *root = FVoxels->RootNode())
        FVoxels->UpdateTree_Add(root, AVoxel, TqmVoxels::Shrunk(AVoxel->Extent(), kShrink));
}

void TekKvVoxels::Edit_ToolDelete(TqmVoxel *AVoxel)
{
    if (!AVoxel)
        return;
    FVoxels->DeleteVoxel(AVoxel);
    UpdateVoxelPoints();
    FCubesBuilt = false;
    // A deletion is an edit like any other (it must be saved or dropped).
    SetEdited(true);
    EditorUpdate_SelectionChanged();
}

// Splits a voxel into eight at its middle. The clicked voxel is reused for the lowest octant and
// seven new ones take the others, with its parameters copied to them. All pieces end up selected.
void TekKvVoxels::Edit_ToolSplit(TqmVoxel *AVoxel)
{
    if (!AVoxel)
        return;
    // A copy on purpose: MoveToExtent changes the voxel's extent, while the octants must all come
    // from the original box.
    const TqmExtent e = AVoxel->Extent();
    const double lo[3] = {e.MinX(), e.MinY(), e.MinZ()};
    const double mid[3] = {e.MidX(), e.MidY(), e.MidZ()};
    const double hi[3] = {e.MaxX(), e.MaxY(), e.MaxZ()};
    auto octant = [&](bool hx, bool hy, bool hz) {
        // Each flag picks the upper half of its axis. For a box from 0 to 10 on all axes, (true,
        // false, false) gives X 5 to 10, Y 0 to 5 and Z 0 to 5.
        return TqmExtent(hx ? mid[0] : lo[0], hx ? hi[0] : mid[0], hy ? mid[1] : lo[1], hy ? hi[1] : mid[1],
                         hz ? mid[2] : lo[2], hz ? hi[2] : mid[2]);
    };
    const TqmExtent first = octant(false, false, false);
    FVoxels->MoveToExtent(AVoxel, first);
    AVoxel->SetSelected(true);
    // The octree still holds the voxel under its former size, so it is taken out and entered again
    // with the small box.
    FVoxels->UpdateTree_Remove(AVoxel);
    FVoxels->UpdateTree_RemoveOverlaps(AVoxel);
    Edit_AddToTree(AVoxel);
    // The seven octants besides (false, false, false), which the original voxel has taken.
    const bool order[7][3] = {{true, false, false}, {false, true, false}, {true, true, false}, {false, false, true},
                              {true, false, true},  {false, true, true},  {true, true, true}};
    for (const auto &o : order) {
        TqmVoxel *v = FVoxels->AddNewVoxel(octant(o[0], o[1], o[2]));
        if (!v)
            continue;
        FVoxels->CopyParameters(AVoxel, v);
        v->SetSelected(true);
        Edit_AddToTree(v);
    }
    UpdateVoxelPoints();
    FCubesBuilt = false;
    SetEdited(true);
}

void TekKvVoxels::Edit_ToolInsert(TqmVoxel *AVoxel, const osg::Vec3d &ANormal)
{
    if (!AVoxel)
        return;
    double dx = 0, dy = 0, dz = 0;
    const double w = AVoxel->DX(), h = AVoxel->DY(), d = AVoxel->DZ();
    // For a normal of length 1 at most one component can exceed 0.9, since two would need a
    // squared length above 1.62. The tests therefore cannot compete, and a face tilted more than
    // about 25 degrees from every axis inserts nothing.
    if (ANormal.x() > 0.9)
        dx = w;
    else if (ANormal.x() < -0.9)
        dx = -w;
    else if (ANormal.z() > 0.9)
        dy = -h; // scene Z points south
    else if (ANormal.z() < -0.9)
        dy = h;
    else if (ANormal.y() > 0.9)
        dz = d;
    else if (ANormal.y() < -0.9)
        dz = -d;
    else
        return; // an oblique face
    const TqmExtent &e = AVoxel->Extent();
    // The new box is the old one moved by its own size along one axis. A voxel from 100 to 110 in
    // X, clicked on its east face, gives 110 to 120.
    const TqmExtent s(e.MinX() + dx, e.MaxX() + dx, e.MinY() + dy, e.MaxY() + dy, e.MinZ() + dz, e.MaxZ() + dz);
    TqmVoxelDict found(false);
    // The new box shares a face with the clicked voxel. The query uses the reduced box so that
    // touching neighbours are not taken for voxels occupying the place.
    if (TqmVoxelOctreeNode *root = FVoxels->RootNode())
        FVoxels->QueryVoxelsV_Extent(found, root, TqmVoxels::Shrunk(s, kShrink));
    if (found.Count() == 0)
        if (TqmVoxel *v = FVoxels->AddNewVoxel(s)) {
            FVoxels->CopyParameters(AVoxel, v);
            v->SetSelected(true);
            Edit_AddToTree(v);
        }
    UpdateVoxelPoints();
    FCubesBuilt = false;
    SetEdited(true);
}

TqmVoxel *TekKvVoxels::Edit_PickedVoxel(TGLBaseSceneObject *APicked, double AEasting, double ANorthing,
                                        double AElevation)
{
    // Clicks on points, node cubes or slices give nullptr, since only the cube batch shows
    // individual voxel boxes.
    if (!APicked || APicked != FVoxelCubeBatch)
        return nullptr;
    const TekVoxelSceneFrame f = SceneFrame();
    // FBuiltEye is the camera position the drawn cubes were built for; VoxelAtScenePoint uses it
    // to choose the nearest voxel when several hold the point.
    return VoxelAtScenePoint(f.ToScene(AEasting, ANorthing, AElevation), FBuiltEye);
}

// Distances are taken relative to the voxel's size, so a flat voxel does not favour its top and
// bottom. With a width of 10 and a depth of 2, a point 0.5 from the east face and 0.2 below the
// top scores 0.05 against 0.1, and east wins. The lower bound of 1e-12 prevents a division by zero
// for a voxel without thickness.
osg::Vec3d TekKvVoxels::Edit_FaceNormal(const TqmVoxel &AVoxel, double AEasting, double ANorthing, double AElevation)
{
    const TqmExtent &e = AVoxel.Extent();
    // Distances to the six faces relative to the voxel's size.
    const double w = std::max(e.Width(), 1e-12), h = std::max(e.Height(), 1e-12), d = std::max(e.Depth(), 1e-12);
    // The normals use scene axes, so north is negative Z, as Edit_ToolInsert expects.
    const struct
    {
        double Dist;
        osg::Vec3d Normal;
    } faces[] = {
        {std::fabs(AEasting - e.MaxX()) / w, {1, 0, 0}},   {std::fabs(AEasting - e.MinX()) / w, {-1, 0, 0}},
        {std::fabs(ANorthing - e.MaxY()) / h, {0, 0, -1}}, {std::fabs(ANorthing - e.MinY()) / h, {0, 0, 1}},
        {std::fabs(AElevation - e.MaxZ()) / d, {0, 1, 0}}, {std::fabs(AElevation - e.MinZ()) / d, {0, -1, 0}},
    };
    // The comparison below is strict, so on a tie the face listed first wins.
    const auto *best = &faces[0];
    for (const auto &f : faces)
        if (f.Dist < best->Dist)
            best = &f;
    return best->Normal;
}
