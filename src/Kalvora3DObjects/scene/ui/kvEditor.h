#pragma once
// Edit sessions: the program's single session manager (TekKalvoraEditor)
// binds one editable scene object (surface, 3D grid, point set, voxel model)
// to its editor tool window, tells the windows that take part in editing
// that a session started or ended, relays the 3D cursor and the working
// elevation to them, keeps the log of the session's edits with undo and redo
// positions and, when the edits are saved, appends the session to
// "<project>_EditLog.xml".
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvSceneInterfaces.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QComboBox;
class QDomDocument;
class QDomElement;
class QMenu;
class QToolBar;
class TekKvFenceProfile;
class TekKvObject;
class TfKalvoraEditorLogEditor;

// What happened in a profile window.
enum class TekKvProfileAction { paNone, paClicked, paOrthoMoved };

// What SavePromt does to the object after the user answered.
enum class TekEditorSaveAction { esaNone, esaStop, esaPause };
// The kind of window that asks for the editor actions.
enum class TekEditorWindowType { ewtNone, ewtMain, ewtViewer, ewtMap, ewtProfile };

// Implemented by the windows that take part in editing (map windows, profile
// windows and charts, the editors' own forms).
class IekEditorForm
{
public:
    virtual ~IekEditorForm() = default;
    virtual void EditorStarting(TekKvObject *AEditedObject) = 0;
    virtual void EditorStopping(TekKvObject *AEditedObject) = 0;
    virtual void CursorMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation,
                             bool AElevationKnown) = 0;
    virtual void ElevationMoved(QObject *ASender, double AElevation) = 0;
    virtual void ProfileAction(TekKvFenceProfile *FenceProfile, TekKvProfileAction ActionType) = 0;
};

// Raised when the log file cannot be read or written.
class EKvEditLogError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// ---------------------------------------------------------------------------
// The log

// One logged edit. Whoever makes an entry sets DateTime (now), EntryType,
// Undo, Redo and an empty Comment before adding it to the session.
class TekKvEditLogEntry
{
public:
    TekKvEditLogEntry() = default;
    virtual ~TekKvEditLogEntry() = default;

    double DateTime = 0; // days since 1899-12-30
    QString Comment;
    bool Undo = false; // the entry records an undo step
    bool Redo = false; // the entry records a redo step
    QString EntryType;

    // Writes the entry's values into the "LogEntry" node; a subclass calls
    // this first and then adds its own children.
    virtual void SaveXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode, const TFormatSettings &ALogFormat);
    // A log is never read back.
    virtual void LoadXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode, QChar AXMLDecimalSep);
};

// The entries of one session, in the order they were added. The list is
// append-only: every entry stays in it (and in the log file), also the ones
// that were undone. The undo positions run over the edits that are in
// effect: a new edit drops the undone ones from there (not from the list),
// so a later undo never reverts an entry twice.
class TekKvEditLogSession
{
public:
    TekKvEditLogSession() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    TekKvEditLogEntry *GetItem(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    TekKvEditLogEntry *Items(int Index) const { return GetItem(Index); }
    // Appends the entry (the session owns it) and returns its index. With
    // ResetUndoRedo the entry is a new edit: it becomes the one the next undo
    // reverts and nothing is left to redo. Without it (records of undo and
    // redo steps) the undo positions stay as they are.
    int Add(std::unique_ptr<TekKvEditLogEntry> LogEntry, bool ResetUndoRedo);

    // Position in the edits in effect of the edit that the next undo reverts;
    // -1: nothing to undo.
    int UndoIndex() const { return FUndoIndex; }
    // How many edits after UndoIndex the next redos re-apply.
    int RedoCount() const { return FRedoCount; }
    bool UndoEnabled() const { return FUndoIndex >= 0; }
    bool RedoEnabled() const { return FRedoCount > 0; }
    // The edit at UndoIndex (the one an undo reverts, or after IncUndoIndex
    // the one a redo re-applies); nil when there is none.
    TekKvEditLogEntry *UndoItem() const;
    // The edits the undo positions run over (oldest first).
    int UndoCount() const { return static_cast<int>(FUndoStack.size()); }
    TekKvEditLogEntry *UndoItems(int Index) const { return FUndoStack.at(static_cast<size_t>(Index)); }
    // No bounds checks: callers test UndoEnabled and RedoEnabled first.
    void IncUndoIndex() { ++FUndoIndex; }
    void DecUndoIndex() { --FUndoIndex; }
    void IncRedoCount() { ++FRedoCount; }
    void DecRedoCount() { --FRedoCount; }

    double DateTimeBegin = 0;
    double DateTimeEnd = 0;
    QString UserName;
    QString ObjectName;
    QString ObjectType;

    void SaveXML(QDomDocument &XMLDocument, QDomElement &SessionNode, const TFormatSettings &ALogFormat);
    // A log is never read back.
    void LoadXML(QDomDocument &XMLDocument, QDomElement &SessionNode, QChar AXMLDecimalSep);

private:
    std::vector<std::unique_ptr<TekKvEditLogEntry>> FItems;
    std::vector<TekKvEditLogEntry *> FUndoStack; // entries of FItems
    int FUndoIndex = -1;
    int FRedoCount = 0;
};

// The log of the editor: holds the current session only.
class TekKalvoraEditorLog
{
public:
    TekKalvoraEditorLog();

    QString FileName;
    // The user's locale settings with short date format "yyyy-mm-dd" and
    // short time format "hh:mm".
    TFormatSettings FormatSettings;

    int Count() const { return static_cast<int>(FItems.size()); }
    TekKvEditLogSession *GetItem(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    TekKvEditLogSession *Items(int Index) const { return GetItem(Index); }
    TekKvEditLogSession *AddNew();
    int Add(std::unique_ptr<TekKvEditLogSession> LogSession);
    TekKvEditLogSession *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    void Clear() { FItems.clear(); }
    // A log is never read back.
    void Open() {}
    // Appends the last session as one "Session" element to FileName (a new
    // file gets the root "Kalvora3D_Edit_Log" with "DecimalSep"). The file
    // is replaced through a temporary file; raises EKvEditLogError when the
    // existing file cannot be read or parsed (it is left as it was) or the
    // new one cannot be written.
    void Save();

private:
    std::vector<std::unique_ptr<TekKvEditLogSession>> FItems;
};

// ---------------------------------------------------------------------------
// The session manager

// What the editor needs of the object kinds and windows that live in other
// parts of the program (surfaces, 3D grids, maps, profiles, the viewer's
// tools). They register their services at start; until then the calls do
// nothing (or answer "none").
struct TekKalvoraEditorServices
{
    // The map windows of the map objects that have one.
    std::function<std::vector<QWidget *>()> MapWindows;
    // The profile windows that are shown.
    std::function<std::vector<QWidget *>()> ShownProfileWindows;
    // The object is a 3D grid with its Discrete flag set.
    std::function<bool(TekKvObject *)> IsDiscreteGrid3D;
    // The two 3D grids have node grids of the same geometry.
    std::function<bool(TekKvObject *, TekKvObject *)> SameGridGeometry;
    // The grid editor's list of linked grids.
    std::function<void()> ClearLinkedGrids;
    std::function<void(TekKvObject *)> AddLinkedGrid;
    std::function<int()> LinkedGridCount;
    std::function<void(TekKvObject *, bool)> SetEditIsLinked;
    std::function<void(TekKvObject *)> ShowEditorFormLinked;
    // The list of applied grid-edit polygons the map windows draw.
    std::function<void()> ClearAppliedGridEditPolygons;
    // Makes the default mouse tool the active one.
    std::function<void()> ActivateDefaultTool;
};

// The registered editor forms, each held once.
using TekEditorInterfaces = std::vector<QPointer<QWidget>>;

// Window messages posted to every form when a session started or ended.
constexpr unsigned KvMsgEditSessionStarted = 0x417;
constexpr unsigned KvMsgEditSessionEnded = 0x418;

class TekKalvoraEditor
{
public:
    TekKalvoraEditor();
    ~TekKalvoraEditor();
    TekKalvoraEditor(const TekKalvoraEditor &) = delete;
    TekKalvoraEditor &operator=(const TekKalvoraEditor &) = delete;

    static void SetServices(TekKalvoraEditorServices AServices);
    static const TekKalvoraEditorServices &Services();

    // ---- state ----
    const std::vector<TekKvObject *> &EditableObjects() const { return FEditableObjects; }
    bool Editing() const { return FEditing; }
    TekKvObject *EditedObject() const { return FEditedObject; }
    QWidget *ActiveEditorForm() const { return FActiveEditorForm.data(); }
    const TekEditorInterfaces &EditorInterfaces() const { return FEditorInterfaces; }
    TekKalvoraEditorLog *EditorLog() { return &FEditorLog; }
    TekKvEditLogSession *LogSession() const { return FLogSession; }
    bool LogEditorVisible() const;
    void SetLogEditorVisible(bool Value);
    TfKalvoraEditorLogEditor *LogEditor() const;
    std::function<void(TekKalvoraEditor *Sender)> OnLogEditorClose;
    // Set when edits were saved to a data source; the project filer clears
    // it after saving or loading a project; the main form warns on close.
    bool MustSaveProject() const;
    void SetMustSaveProject(bool Value);
    bool SwitchingSame() const { return FSwitchingSame; }
    bool Stopping() const { return FStopping; }
    QMenu *EditorActionsMenu() const;
    void SetEditorActionsMenu(QMenu *Value);
    double MouseCoordKv[3] = {0, 0, 0}; // easting, northing, elevation
    float MouseCoordGL[3] = {0, 0, 0};  // scene X, Y, Z
    QObject *MouseSender() const { return FMouseSender.data(); }
    bool MouseElevKnown() const { return FMouseElevKnown; }
    int SessionCount() const;
    bool EditingXYZPoints() const;
    bool EditingSurface() const;
    bool EditingGrid3D() const;
    bool EditingVoxels() const;
    bool UndoEnabled() const;
    bool RedoEnabled() const;

    // ---- sessions ----
    // Starts a session on the object, pausing another running session first.
    // True when a session runs on the object afterwards.
    bool StartSession(TekKvObject *AKvObject);
    // Stops the session of the object, or ends the paused edit state of
    // another object. False when the user cancelled.
    bool StopSession(TekKvObject *AKvObject);
    bool PauseSession();
    void StopAllSessions();
    // Asks whether to save the edits and acts on the answer; false when cancelled.
    bool SavePromt(bool ARestoreBackUpIfNo, TekEditorSaveAction ASaveAction);
    // The log file of the project: the project file without its extension,
    // followed by "_EditLog.xml".
    static QString LogFileName(const QString &AProjectFileName);

    // ---- editor forms ----
    void AddInterface(QWidget *EditorForm);
    void RemoveInterface(QWidget *EditorForm);
    void MouseMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation, bool AElevationKnown);
    void ElevationMoved(QObject *ASender, double AElevation);
    void ProfileAction(TekKvFenceProfile *FenceProfile, TekKvProfileAction ActionType);

    // ---- undo log ----
    // Appends an entry to the running session's log and shows it in the
    // "Edit Log" window; -1 (entry dropped) when no session runs.
    int AddLogEntry(std::unique_ptr<TekKvEditLogEntry> LogEntry, bool ResetUndoRedo);

    // ---- editable objects ----
    void UpdateEditableObjects();
    void GetEditableObjects(QComboBox *ComboBox);
    bool IsEditable(TekKvObject *KvObject) const;

    // ---- editor actions ----
    void EditorActionsAdd(QMenu *AMenuItem, TekEditorWindowType AWindowType);
    void EditorActionsAdd(QToolBar *AToolbar, TekEditorWindowType AWindowType);
    // The tool buttons for a window of the kind from the actions menu and its
    // submenus, in menu order; the menu's groups stay apart by separators.
    void EditorToolbarActionsAdd(QToolBar *AToolbar, TekEditorWindowType AWindowType);

    // Forgets the object (it is being freed).
    void ObjectDeleting(TekKvObject *AKvObject);

private:
    void EndSession();
    void LinkDiscreteGrids();
    void CloseLogEditor(bool AFireEvent);
    template <typename F> void ForEachForm(F AFunc);

    std::vector<TekKvObject *> FEditableObjects;
    bool FEditing = false;
    TekKvObject *FEditedObject = nullptr;
    QPointer<QWidget> FActiveEditorForm;
    TekEditorInterfaces FEditorInterfaces;
    TekKalvoraEditorLog FEditorLog;
    TekKvEditLogSession *FLogSession = nullptr;
    QPointer<TfKalvoraEditorLogEditor> FLogEditor;
    bool FSaveLog = false;
    bool FSwitchingSame = false;
    bool FStopping = false;
    QPointer<QMenu> FEditorActionsMenu;
    QPointer<QObject> FMouseSender;
    bool FMouseElevKnown = false;
};

// The program's session manager (made on first use, lives until the end).
TekKalvoraEditor *KalvoraEditor();

// The editor's ElevationMoved for callers without a sender window (the
// camera's vertical moves): register it at program start with
// TekKvCameraServices::SetElevationMovedHandler(EditorElevationMovedHandler()).
std::function<void(double AElevation)> EditorElevationMovedHandler();
