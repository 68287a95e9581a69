// Edit sessions: starting, switching, pausing and stopping; the save question;
// undo and redo positions; the edit log file; relays to the editor forms; the
// "Edit Log" window; editable objects and editor actions.
#include "SceneObjectFixtures.h"
#include "TestUtils.h"

#include "kvEditor.h"
#include "kvEditorLogEditor.h"
#include "kvFilerEditor.h"
#include "kvMessages.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

#include <deque>

using namespace scenetest;
using namespace kvtest;

namespace {

// An editable object that records what the editor asks of it.
class EditableObject : public TestObject
{
public:
    EditableObject(TComponent *AOwner, const QString &AName, TekKvObjectType AType) : TestObject(AOwner, AName, AType)
    {
    }
    // The form has no parent widget, so it is deleted here; it is still null if no session ever
    // asked for it.
    ~EditableObject() override { delete FForm; }
    bool GetEditable() override { return IsEditableFlag; }
    bool GetEditBackupOK() override { return BackupOK; }
    void StartEditing() override { Calls << QStringLiteral("Start"); }
    // Unlike the other recorded calls, this one also runs the stop of the base class.
    void StopEditing() override
    {
        Calls << QStringLiteral("Stop");
        TestObject::StopEditing();
    }
    void PauseEditing() override { Calls << QStringLiteral("Pause"); }
    void SaveEdits() override { Calls << QStringLiteral("Save"); }
    void RestoreEditBackup() override { Calls << QStringLiteral("Restore"); }
    // Creates the form on first use and returns the same one afterwards. Returning null is how the
    // object refuses to open a form, which must prevent a session.
    QWidget *ShowEditorForm() override
    {
        if (!OpensForm)
            return nullptr;
        if (!FForm)
            FForm = new QWidget;
        return FForm;
    }
    // Tests change these switches before starting a session or refreshing the editable objects; by
    // default the object agrees to everything.
    bool IsEditableFlag = true;
    bool BackupOK = true;
    bool OpensForm = true;
    // Names of the calls in the order they came, so tests can check the sequence as well as the
    // calls themselves.
    QStringList Calls;

private:
    QWidget *FForm = nullptr;
};

// A window that takes part in editing.
class RecordingForm : public QWidget, public IekEditorForm
{
public:
    // The editor is optional. With one, the form also notes SwitchingSame() each time an object is
    // being stopped.
    explicit RecordingForm(TekKalvoraEditor *AEditor = nullptr) : FEditor(AEditor) {}
    void EditorStarting(TekKvObject *AEditedObject) override
    {
        Events << QStringLiteral("Starting ") + AEditedObject->DisplayName();
    }
    void EditorStopping(TekKvObject *AEditedObject) override
    {
        Events << QStringLiteral("Stopping ") + AEditedObject->DisplayName();
        // Has to be read during the call: the flag is false again once StartSession has returned,
        // so a test could not see it from outside.
        if (FEditor)
            SwitchingSameSeen.push_back(FEditor->SwitchingSame());
    }
    // QString::arg writes a double with six significant digits and a bool as 0 or 1, so expected
    // texts show 5999980 as 5.99998e+06.
    void CursorMoved(QObject *, double AEasting, double ANorthing, double AElevation, bool AElevationKnown) override
    {
        Events
            << QStringLiteral("Cursor %1 %2 %3 %4").arg(AEasting).arg(ANorthing).arg(AElevation).arg(AElevationKnown);
    }
    void ElevationMoved(QObject *, double AElevation) override
    {
        Events << QStringLiteral("Elevation %1").arg(AElevation);
    }
    void ProfileAction(TekKvFenceProfile *, TekKvProfileAction ActionType) override
    {
        Events << QStringLiteral("Profile %1").arg(static_cast<int>(ActionType));
    }
    QStringList Events;
    std::vector<bool> SwitchingSameSeen;

private:
    TekKalvoraEditor *FEditor;
};

// Answers the message boxes from a queue and keeps their texts.
class Answers
{
public:
    Answers()
    {
        // Replaces the program's message boxes for as long as this object lives. With an empty
        // queue the answer is Cancel, so an unexpected question makes a stop fail visibly instead
        // of waiting for a user.
        FOld = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            Texts << AText;
            if (Queue.empty())
                return TModalResult::mrCancel;
            const TModalResult r = Queue.front();
            Queue.pop_front();
            return r;
        });
    }
    // The handler captures this object, so the previous one must be back in place before the
    // object is gone.
    ~Answers() { SetMessageDlgHandler(FOld); }
    std::deque<TModalResult> Queue;
    QStringList Texts;

private:
    TMessageDlgHandler FOld;
};

// A scene with two surfaces and one point set below the root, a project file name in a temporary
// folder, and an editor that knows these objects. A and B have the same type and P another, which
// the switching tests rely on.
class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
    {
        A = new EditableObject(Fx.Scene.get(), QStringLiteral("Surface A"), TekKvObjectType::otSurface);
        B = new EditableObject(Fx.Scene.get(), QStringLiteral("Surface B"), TekKvObjectType::otSurface);
        P = new EditableObject(Fx.Scene.get(), QStringLiteral("Points P"), TekKvObjectType::otXYZPoints);
        Fx.RootObject->AddChild(A);
        Fx.RootObject->AddChild(B);
        Fx.RootObject->AddChild(P);
        // The filer editor is shared by the whole program. Its file name decides where the edit
        // log goes, so it must point into the temporary folder before a session is saved.
        KalvoraFilerEditor()->SetFileName(Fx.TempRoot.filePath(QStringLiteral("Project.kvmod")));
        KalvoraFilerEditor()->SetMustSaveProject(false);
        // Collects the editable objects from the tree, so it comes after the children have been
        // added.
        Editor.UpdateEditableObjects();
    }
    // Services and the filer editor outlive a single test. The services hold lambdas that refer to
    // locals of the test, and they are cleared here, before the editor member is destroyed.
    ~EditorTest() override
    {
        TekKalvoraEditor::SetServices({});
        KalvoraFilerEditor()->ResetFileName();
        KalvoraFilerEditor()->SetMustSaveProject(false);
    }
    // Matches the project name set in the constructor: Project.kvmod gives Project_EditLog.xml.
    QString LogPath() const { return Fx.TempRoot.filePath(QStringLiteral("Project_EditLog.xml")); }

    static std::unique_ptr<TekKvEditLogEntry> Entry(const QString &AType, bool AUndo = false, bool ARedo = false)
    {
        auto e = std::make_unique<TekKvEditLogEntry>();
        e->EntryType = AType;
        e->Undo = AUndo;
        e->Redo = ARedo;
        return e;
    }

    // The order of these members matters. They are destroyed from the bottom up: first the message
    // handler is put back, then the editor goes, and the scene its objects belong to goes last.
    SceneFixture Fx;
    TekKalvoraEditor Editor;
    Answers Ask;
    EditableObject *A = nullptr;
    EditableObject *B = nullptr;
    EditableObject *P = nullptr;
};

// Returns an empty document if the file cannot be opened, so callers check the root element before
// they read on.
QDomDocument ReadXml(const QString &APath)
{
    QDomDocument doc;
    QFile f(APath);
    if (f.open(QIODevice::ReadOnly))
        doc.setContent(&f);
    return doc;
}

} // namespace

// ---- session state machine ----

TEST_F(EditorTest, StartingRunsOneSessionAndRefusesTheSameObjectTwice)
{
    RecordingForm form;
    Editor.AddInterface(&form);
    TekKalvoraEditorServices s;
    // The form is known to the editor twice, through AddInterface and as a map window. The events
    // checked below show that it is still told only once.
    s.MapWindows = [&] { return std::vector<QWidget *>{&form}; };
    TekKalvoraEditor::SetServices(s);

    ASSERT_TRUE(Editor.StartSession(A));
    EXPECT_TRUE(Editor.Editing());
    EXPECT_EQ(Editor.EditedObject(), A);
    ASSERT_NE(Editor.LogSession(), nullptr);
    EXPECT_EQ(Editor.LogSession()->ObjectName, QStringLiteral("Surface A"));
    EXPECT_EQ(Editor.LogSession()->ObjectType, QStringLiteral("Grid"));
    EXPECT_TRUE(Editor.EditingSurface());
    EXPECT_FALSE(Editor.EditingXYZPoints());
    EXPECT_EQ(form.Events, QStringList{QStringLiteral("Starting Surface A")});
    // The default passed here is false, so true can only come from a stored value.
    EXPECT_TRUE(
        ProgramRegistry()->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("GridEdgeWarning"), false));

    // The object already being edited is refused quietly: no question is asked and its
    // StartEditing is not called a second time.
    EXPECT_FALSE(Editor.StartSession(A));
    EXPECT_TRUE(Ask.Texts.isEmpty());
    EXPECT_EQ(A->Calls, QStringList{QStringLiteral("Start")});
}

TEST_F(EditorTest, ObjectThatRefusesStartsNoSession)
{
    struct Case
    {
        bool BackupOK;
        bool OpensForm;
    };
    // One row refuses because the backup is not possible, the other because no form opens. Neither
    // may leave an edited object, a log session or an entry in the editor log, so the second pass
    // starts as clean as the first.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        A->BackupOK = c.BackupOK;
        A->OpensForm = c.OpensForm;
        EXPECT_FALSE(Editor.StartSession(A));
        EXPECT_FALSE(Editor.Editing());
        EXPECT_EQ(Editor.EditedObject(), nullptr);
        EXPECT_EQ(Editor.LogSession(), nullptr);
        EXPECT_EQ(Editor.EditorLog()->Count(), 0);
    }
}

TEST_F(EditorTest, SwitchingPausesTheFirstObjectAndCancelKeepsIt)
{
    RecordingForm form(&Editor);
    TekKalvoraEditorServices s;
    // This form is reachable only through MapWindows and is never added with AddInterface, yet it
    // must be told about each stop.
    s.MapWindows = [&] { return std::vector<QWidget *>{&form}; };
    TekKalvoraEditor::SetServices(s);
    ASSERT_TRUE(Editor.StartSession(A));

    // Cancel: A keeps running, B is not started.
    Ask.Queue = {TModalResult::mrCancel};
    // The question is about the object being left, so cancelling it keeps A running and B is never
    // asked to start.
    EXPECT_FALSE(Editor.StartSession(B));
    EXPECT_EQ(Ask.Texts.value(0), QStringLiteral("Save possible edits in: Surface A source?"));
    EXPECT_EQ(Editor.EditedObject(), A);
    EXPECT_TRUE(B->Calls.isEmpty());

    // No: A's backup is restored and A paused; B runs.
    Ask.Queue = {TModalResult::mrNo};
    EXPECT_TRUE(Editor.StartSession(B));
    EXPECT_EQ(Editor.EditedObject(), B);
    EXPECT_EQ(A->Calls, (QStringList{"Start", "Restore", "Pause"}));
    EXPECT_TRUE(A->EditingPaused());
    EXPECT_FALSE(B->EditingPaused());
    EXPECT_EQ(form.SwitchingSameSeen, std::vector<bool>{true}); // two surfaces
    EXPECT_FALSE(Editor.SwitchingSame());
    // A paused object keeps its session, so both count.
    EXPECT_EQ(Editor.SessionCount(), 2);

    // Resuming A pauses B (a point set next: not the same type).
    Ask.Queue = {TModalResult::mrNo};
    EXPECT_TRUE(Editor.StartSession(A));
    EXPECT_EQ(Editor.EditedObject(), A);
    EXPECT_FALSE(A->EditingPaused());
    EXPECT_TRUE(B->EditingPaused());
    Ask.Queue = {TModalResult::mrNo};
    EXPECT_TRUE(Editor.StartSession(P));
    // One value for each object left: A to B and B to A are surface to surface, hence true twice,
    // and A to P goes from a surface to a point set, hence false.
    EXPECT_EQ(form.SwitchingSameSeen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Editor.LogSession()->ObjectType, QStringLiteral("XYZ"));
    EXPECT_EQ(Editor.SessionCount(), 3);

    // Stopping a paused object asks nothing.
    const int asked = Ask.Texts.size();
    // B's edits were settled when it was paused, so it can be stopped without a question and
    // without affecting P, which is still running.
    EXPECT_TRUE(Editor.StopSession(B));
    EXPECT_EQ(Ask.Texts.size(), asked);
    EXPECT_FALSE(B->EditingPaused());
    EXPECT_EQ(B->Calls.last(), QStringLiteral("Stop"));
    EXPECT_EQ(Editor.EditedObject(), P);

    // Stop all: a cancelled question does not end the loop.
    Ask.Queue = {TModalResult::mrCancel};
    // The loop stops A, which is paused, without asking. Then the cancelled question keeps P
    // running, so one answer in the queue is enough.
    Editor.StopAllSessions();
    EXPECT_FALSE(A->EditingPaused());
    EXPECT_EQ(A->Calls.last(), QStringLiteral("Stop"));
    EXPECT_EQ(Editor.EditedObject(), P);
    Ask.Queue = {TModalResult::mrNo};
    Editor.StopAllSessions();
    EXPECT_FALSE(Editor.Editing());
    EXPECT_EQ(Editor.SessionCount(), 0);
}

TEST_F(EditorTest, SessionMessagesArePostedToEveryForm)
{
    QObject window;
    std::vector<unsigned> seen;
    // The handler refers to the local vector, so the window is unregistered before the test ends.
    RegisterMessageWindow(&window, [&](unsigned Msg, quintptr, qintptr) { seen.push_back(Msg); });
    ASSERT_TRUE(Editor.StartSession(A));
    Ask.Queue = {TModalResult::mrNo};
    ASSERT_TRUE(Editor.StopSession(A));
    // The messages are posted and not delivered at once; without this pass through the event
    // queue, seen would still be empty.
    QCoreApplication::processEvents();
    UnregisterMessageWindow(&window);
    EXPECT_EQ(seen, (std::vector<unsigned>{0x417, 0x418}));
}

// ---- the save question ----

TEST_F(EditorTest, SaveQuestionAnswers)
{
    // One row for each answer and way of leaving. Yes saves, marks the project as changed and
    // writes the log; No restores the backup and does neither. Cancel and a box closed without an
    // answer leave everything as it was and report false.
    struct Case
    {
        TModalResult Answer;
        TekEditorSaveAction Action;
        bool Result;
        QStringList Calls; // after "Start"
        bool MustSave;
        bool Logged;
    };
    const Case cases[] = {
        {TModalResult::mrYes, TekEditorSaveAction::esaStop, true, {"Save", "Stop"}, true, true},
        {TModalResult::mrYes, TekEditorSaveAction::esaPause, true, {"Save", "Pause"}, true, true},
        {TModalResult::mrNo, TekEditorSaveAction::esaStop, true, {"Restore", "Stop"}, false, false},
        {TModalResult::mrNo, TekEditorSaveAction::esaPause, true, {"Restore", "Pause"}, false, false},
        {TModalResult::mrCancel, TekEditorSaveAction::esaStop, false, {}, false, false},
        {TModalResult::mrNone, TekEditorSaveAction::esaPause, false, {}, false, false},
    };
    for (const Case &c : cases) {
        // Combines answer and action into one number, which identifies the failing row in the
        // output.
        SCOPED_TRACE(static_cast<int>(c.Answer) * 10 + static_cast<int>(c.Action));
        // Undoes what the previous row left behind: the log file, the mark on the project, the
        // recorded calls, and the paused state that an esaPause row leaves on A.
        QFile::remove(LogPath());
        KalvoraFilerEditor()->SetMustSaveProject(false);
        A->Calls.clear();
        A->SetEditingPaused(false);
        ASSERT_TRUE(Editor.StartSession(A));
        A->SetEdited(true);
        Ask.Queue = {c.Answer};
        // Stopping and pausing are separate entry points that lead to the same question; the
        // action in the row picks one.
        const bool r = c.Action == TekEditorSaveAction::esaStop ? Editor.StopSession(A) : Editor.PauseSession();
        EXPECT_EQ(r, c.Result);
        // The first call is the "Start" of this row, so it is skipped.
        EXPECT_EQ(A->Calls.mid(1), c.Calls);
        EXPECT_EQ(Editor.MustSaveProject(), c.MustSave);
        EXPECT_EQ(KalvoraFilerEditor()->MustSaveProject(), c.MustSave);
        EXPECT_EQ(QFile::exists(LogPath()), c.Logged);
        // The session goes on exactly when the question was cancelled.
        EXPECT_EQ(Editor.Editing(), !c.Result);
        if (c.Answer == TModalResult::mrYes)
            EXPECT_FALSE(A->Edited());
        // A cancelled row leaves A in its session. It has to be ended here, because the next row's
        // StartSession(A) would be refused for an object already being edited.
        if (!c.Result) {
            Ask.Queue = {TModalResult::mrNo};
            ASSERT_TRUE(Editor.StopSession(A));
        }
    }
}

// With esaNone the question only offers to save. No keeps the unsaved edits, with neither a
// restore nor a stop, and still returns true; Yes saves. The session continues in both cases.
TEST_F(EditorTest, SaveEditsAnsweredNoKeepsEditsAndSessionRuns)
{
    ASSERT_TRUE(Editor.StartSession(A));
    Ask.Queue = {TModalResult::mrNo};
    EXPECT_TRUE(Editor.SavePromt(false, TekEditorSaveAction::esaNone));
    EXPECT_EQ(A->Calls, QStringList{QStringLiteral("Start")});
    EXPECT_TRUE(Editor.Editing());
    Ask.Queue = {TModalResult::mrYes};
    EXPECT_TRUE(Editor.SavePromt(false, TekEditorSaveAction::esaNone));
    EXPECT_EQ(A->Calls, (QStringList{"Start", "Save"}));
    EXPECT_TRUE(Editor.Editing());
    EXPECT_TRUE(Editor.MustSaveProject());
}

// ---- undo and redo ----

TEST(EditLogSessionTest, UndoRedoWalkTheEditsInEffect)
{
    // Works on a log session alone, without an editor, so the test itself has to do the steps an
    // editor would do around an undo or redo.
    TekKvEditLogSession s;
    EXPECT_FALSE(s.UndoEnabled());
    EXPECT_FALSE(s.RedoEnabled());
    for (const char *t : {"e0", "e1", "e2"}) {
        auto e = std::make_unique<TekKvEditLogEntry>();
        e->EntryType = QString::fromLatin1(t);
        // True marks an edit that can be undone and moves the undo position to it, so three edits
        // leave the position at 2. False, used further down, adds a mere record that does not move
        // it.
        s.Add(std::move(e), true);
    }
    EXPECT_EQ(s.UndoIndex(), 2);
    // Two undos, as the grid editor does them (with a record of each step).
    QStringList reverted;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(s.UndoEnabled());
        reverted << s.UndoItem()->EntryType;
        // The session does not change its counters by itself: whoever undoes a step moves the undo
        // position down and the redo count up, always as a pair.
        s.DecUndoIndex();
        s.IncRedoCount();
        auto rec = std::make_unique<TekKvEditLogEntry>();
        rec->EntryType = QStringLiteral("Undo");
        rec->Undo = true;
        // This record must not count as a new edit, otherwise it would clear the redo count just
        // raised. After both passes the list holds e0, e1, e2 and two undo records, with the undo
        // position at 0 and two steps to redo.
        s.Add(std::move(rec), false);
    }
    EXPECT_EQ(reverted, (QStringList{"e2", "e1"}));
    EXPECT_EQ(s.UndoIndex(), 0);
    EXPECT_EQ(s.RedoCount(), 2);

    // Redo re-applies e1.
    ASSERT_TRUE(s.RedoEnabled());
    // A redo moves the counters the other way: the position goes from 0 to 1, which is e1, and one
    // step, e2, is left to redo.
    s.IncUndoIndex();
    s.DecRedoCount();
    EXPECT_EQ(s.UndoItem()->EntryType, QStringLiteral("e1"));

    // A new edit: nothing to redo, the next undos revert e3, e1, e0 - never
    // e2 again, which stays undone; every entry stays in the list.
    auto e3 = std::make_unique<TekKvEditLogEntry>();
    e3->EntryType = QStringLiteral("e3");
    // Add returns the position in the full list, 5, because five entries came before. The undo
    // position counts only the edits in effect, now e0, e1 and e3, so the two numbers differ.
    EXPECT_EQ(s.Add(std::move(e3), true), 5);
    EXPECT_EQ(s.RedoCount(), 0);
    EXPECT_EQ(s.UndoIndex(), s.UndoCount() - 1);
    EXPECT_EQ(s.Count(), 6);
    reverted.clear();
    // Runs until the position has moved below the first edit, which is when UndoEnabled turns
    // false. Three steps are undone, so three can be redone.
    while (s.UndoEnabled()) {
        reverted << s.UndoItem()->EntryType;
        s.DecUndoIndex();
        s.IncRedoCount();
    }
    EXPECT_EQ(reverted, (QStringList{"e3", "e1", "e0"}));
    EXPECT_EQ(s.RedoCount(), 3);
}

TEST_F(EditorTest, UndoIsOffWhileGridsAreLinked)
{
    // These locals take the place of the program's list of linked grids; the services below fill,
    // count and clear them.
    int linkedCount = 0;
    std::vector<std::pair<TekKvObject *, bool>> linkFlags;
    QStringList shownLinked;
    auto *g1 = new EditableObject(Fx.Scene.get(), QStringLiteral("Layer 1"), TekKvObjectType::otGrid3D);
    auto *g2 = new EditableObject(Fx.Scene.get(), QStringLiteral("Layer 2"), TekKvObjectType::otGrid3D);
    auto *g3 = new EditableObject(Fx.Scene.get(), QStringLiteral("Other geometry"), TekKvObjectType::otGrid3D);
    auto *group = new TestObject(Fx.Scene.get(), QStringLiteral("Model"));
    Fx.RootObject->AddChild(group);
    group->AddChild(g1);
    group->AddChild(g2);
    group->AddChild(g3);
    TekKalvoraEditorServices s;
    s.IsDiscreteGrid3D = [](TekKvObject *o) { return o->ObjectType() == TekKvObjectType::otGrid3D; };
    // Every grid matches except g3, which must therefore stay unlinked although it sits in the
    // same group.
    s.SameGridGeometry = [g3](TekKvObject *, TekKvObject *b) { return b != g3; };
    s.ClearLinkedGrids = [&] { linkedCount = 0; };
    s.AddLinkedGrid = [&](TekKvObject *) { ++linkedCount; };
    s.LinkedGridCount = [&] { return linkedCount; };
    s.SetEditIsLinked = [&](TekKvObject *o, bool v) { linkFlags.emplace_back(o, v); };
    s.ShowEditorFormLinked = [&](TekKvObject *o) { shownLinked << o->DisplayName(); };
    TekKalvoraEditor::SetServices(s);

    ASSERT_TRUE(Editor.StartSession(g1));
    EXPECT_EQ(Editor.LogSession()->ObjectType, QStringLiteral("Grd3"));
    // Two of the three grids in the group are linked. The linked flag is set on Layer 2 first and
    // then cleared on Layer 1, the one being edited; the grid with another geometry gets neither
    // call.
    EXPECT_EQ(linkedCount, 2);
    EXPECT_EQ(linkFlags, (std::vector<std::pair<TekKvObject *, bool>>{{g2, true}, {g1, false}}));
    EXPECT_EQ(shownLinked, QStringList{QStringLiteral("Layer 1")});
    Editor.AddLogEntry(Entry(QString()), true);
    // The log session has an edit that could be undone, but the editor still says no while grids
    // are linked. Callers therefore have to ask the editor and not the session.
    EXPECT_TRUE(Editor.LogSession()->UndoEnabled());
    EXPECT_FALSE(Editor.UndoEnabled());
    EXPECT_FALSE(Editor.RedoEnabled());
    Ask.Queue = {TModalResult::mrNo};
    ASSERT_TRUE(Editor.StopSession(g1));
    // Ending the session must clear the links, or they would carry over into the next one.
    EXPECT_EQ(linkedCount, 0);
}

// Voxels have no type name of their own in the log, but the editor still recognizes the session as
// a voxel one.
TEST_F(EditorTest, VoxelSessionIsLoggedAsUnknown)
{
    auto *v = new EditableObject(Fx.Scene.get(), QStringLiteral("Voxels"), TekKvObjectType::otVoxels);
    Fx.RootObject->AddChild(v);
    ASSERT_TRUE(Editor.StartSession(v));
    EXPECT_EQ(Editor.LogSession()->ObjectType, QStringLiteral("Unknown"));
    EXPECT_TRUE(Editor.EditingVoxels());
}

// ---- the log file ----

TEST_F(EditorTest, SavedSessionsAreAppendedToTheLogFile)
{
    // Only the last suffix is replaced, so a dot inside the project name stays.
    EXPECT_EQ(TekKalvoraEditor::LogFileName(QStringLiteral("/p/My.Project.kvmod")),
              QStringLiteral("/p/My.Project_EditLog.xml"));

    ASSERT_TRUE(Editor.StartSession(A));
    Editor.AddLogEntry(Entry(QString()), true);
    Editor.AddLogEntry(Entry(QStringLiteral("Undo"), true), false);
    // Contains characters with a meaning in XML, so it shows that the text is escaped on writing
    // and comes back unchanged.
    Editor.LogSession()->GetItem(0)->Comment = QStringLiteral("raised <ridge> & co");
    Ask.Queue = {TModalResult::mrYes};
    ASSERT_TRUE(Editor.StopSession(A));

    QDomDocument doc = ReadXml(LogPath());
    QDomElement root = doc.documentElement();
    ASSERT_EQ(root.tagName(), QStringLiteral("Kalvora3D_Edit_Log"));
    // Only the length is checked, since the separator itself may depend on the locale.
    EXPECT_EQ(root.firstChildElement(QStringLiteral("DecimalSep")).text().size(), 1);
    QDomElement session = root.firstChildElement(QStringLiteral("Session"));
    ASSERT_FALSE(session.isNull());
    QStringList names;
    for (QDomElement e = session.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    // Both the names and the order of the elements are compared, so adding or moving one changes
    // the file format and fails here.
    EXPECT_EQ(names, (QStringList{"ObjectName", "ObjectType", "UserName", "DateTimeBegin", "DateTimeBeginTxt",
                                  "DateTimeEnd", "DateTimeEndTxt", "LogEntries"}));
    EXPECT_EQ(session.firstChildElement(QStringLiteral("ObjectName")).text(), QStringLiteral("Surface A"));
    EXPECT_EQ(session.firstChildElement(QStringLiteral("ObjectType")).text(), QStringLiteral("Grid"));
    // The time of day is not known to the test, so only the leading date is compared.
    EXPECT_TRUE(session.firstChildElement(QStringLiteral("DateTimeBeginTxt"))
                    .text()
                    .startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QDomElement entries = session.firstChildElement(QStringLiteral("LogEntries"));
    QDomElement e0 = entries.firstChildElement(QStringLiteral("LogEntry"));
    QDomElement e1 = e0.nextSiblingElement(QStringLiteral("LogEntry"));
    ASSERT_FALSE(e1.isNull());
    // Two entries were added, so nothing may follow the second one.
    EXPECT_TRUE(e1.nextSiblingElement().isNull());
    names.clear();
    for (QDomElement e = e0.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    EXPECT_EQ(names, (QStringList{"DateTime", "DateTimeTxt", "Comment", "Undo", "Redo", "EntryType"}));
    EXPECT_EQ(e0.firstChildElement(QStringLiteral("Comment")).text(), QStringLiteral("raised <ridge> & co"));
    // Flags are written as the words True and False, not as numbers.
    EXPECT_EQ(e1.firstChildElement(QStringLiteral("Undo")).text(), QStringLiteral("True"));
    EXPECT_EQ(e1.firstChildElement(QStringLiteral("Redo")).text(), QStringLiteral("False"));
    EXPECT_EQ(e1.firstChildElement(QStringLiteral("EntryType")).text(), QStringLiteral("Undo"));

    // A second saved session keeps the root and adds one more "Session"; an
    // unsaved one adds nothing.
    ASSERT_TRUE(Editor.StartSession(B));
    Ask.Queue = {TModalResult::mrYes};
    ASSERT_TRUE(Editor.StopSession(B));
    ASSERT_TRUE(Editor.StartSession(A));
    Ask.Queue = {TModalResult::mrNo};
    ASSERT_TRUE(Editor.StopSession(A));
    doc = ReadXml(LogPath());
    // Three sessions have ended by now: A and B were saved and the last one on A was discarded,
    // which leaves two in the file. The separator is written once for the file and not once for
    // each session.
    EXPECT_EQ(doc.documentElement().elementsByTagName(QStringLiteral("Session")).size(), 2);
    EXPECT_EQ(doc.documentElement().elementsByTagName(QStringLiteral("DecimalSep")).size(), 1);
    EXPECT_EQ(doc.documentElement()
                  .lastChildElement(QStringLiteral("Session"))
                  .firstChildElement(QStringLiteral("ObjectName"))
                  .text(),
              QStringLiteral("Surface B"));

    // An independent check that the file is well-formed XML, made only where the program is
    // installed.
    if (haveProgram(QStringLiteral("xmllint")))
        EXPECT_EQ(runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), LogPath()}), 0);
}

TEST_F(EditorTest, DamagedLogFileIsKeptAndReported)
{
    // Cut off inside a closing tag, so it cannot be parsed and there is no complete root to append
    // a session to.
    const QByteArray damaged = "<Kalvora3D_Edit_Log><Session><ObjectName>x</Obj";
    {
        QFile f(LogPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    ASSERT_TRUE(Editor.StartSession(A));
    Editor.AddLogEntry(Entry(QString()), true);
    Ask.Queue = {TModalResult::mrYes};
    EXPECT_TRUE(Editor.StopSession(A));
    // The session ended all the same, the error was shown and the file is untouched.
    EXPECT_FALSE(Editor.Editing());
    EXPECT_EQ(Editor.LogSession(), nullptr);
    // The first text is the save question and the second the error. Only one answer was queued, so
    // the error box gets the default Cancel, which must not keep the session open.
    ASSERT_EQ(Ask.Texts.size(), 2);
    EXPECT_TRUE(Ask.Texts[1].contains(QStringLiteral("damaged")));
    EXPECT_EQ(readFile(LogPath()), damaged);

    // The log used directly throws for the same file. Within an editor session this error reaches
    // the user as a message instead.
    TekKalvoraEditorLog log;
    log.FileName = LogPath();
    log.AddNew();
    EXPECT_THROW(log.Save(), EKvEditLogError);
}

TEST(EditorLogTest, UnwritableFolderRaises)
{
    TekKalvoraEditorLog log;
    // The folder does not exist, so the file cannot be created; Save must raise this as its own
    // error type instead of losing the session silently.
    log.FileName = QStringLiteral("/nonexistent-folder/x_EditLog.xml");
    log.AddNew();
    EXPECT_THROW(log.Save(), EKvEditLogError);
}

// ---- relays ----

TEST_F(EditorTest, RelaysReachEachRegisteredEditorFormOnce)
{
    TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps->FalseEasting(), fn = ps->FalseNorthing(), vs = ps->VerticalScale();
    // The project settings are shared by the whole program. This guard puts the three values back
    // when the test is left, even if it ends early.
    struct Restore
    {
        TekKalvoraSettings *Ps;
        double Fe, Fn, Vs;
        ~Restore()
        {
            Ps->SetFalseEasting(Fe);
            Ps->SetFalseNorthing(Fn);
            Ps->SetVerticalScale(Vs);
        }
    } restore{ps, fe, fn, vs};
    ps->SetFalseEasting(500000);
    ps->SetFalseNorthing(6000000);
    ps->SetVerticalScale(2);
    RecordingForm f1, f2;
    QWidget plain;
    // Registering twice counts once, removing twice does no harm, and a plain widget is accepted
    // although it is not an editor form.
    Editor.AddInterface(&f1);
    Editor.AddInterface(&f1);
    Editor.AddInterface(&plain);
    Editor.AddInterface(&f2);
    Editor.RemoveInterface(&f2);
    Editor.RemoveInterface(&f2);
    {
        // Destroyed at the end of this block while still registered. It has to drop out of the
        // list by itself, or the relays below would call a dead form.
        RecordingForm gone;
        Editor.AddInterface(&gone);
    }
    Editor.AddInterface(&f2);
    // What remains is f1, the plain widget and f2, which was added again after its removal.
    EXPECT_EQ(Editor.EditorInterfaces().size(), 3u);

    Editor.MouseMoved(&plain, 500010, 5999980, 7, true);
    EXPECT_EQ(Editor.MouseSender(), &plain);
    EXPECT_TRUE(Editor.MouseElevKnown());
    // Offsets and scale are applied: 500010 - 500000 = 10 is the first value and the elevation 7 *
    // 2 = 14 the second. The northing comes last with its sign turned, 5999980 - 6000000 = -20
    // giving 20. MouseCoordKv keeps the northing as it was passed in.
    EXPECT_FLOAT_EQ(Editor.MouseCoordGL[0], 10);
    EXPECT_FLOAT_EQ(Editor.MouseCoordGL[1], 14);
    EXPECT_FLOAT_EQ(Editor.MouseCoordGL[2], 20);
    EXPECT_DOUBLE_EQ(Editor.MouseCoordKv[1], 5999980);
    Editor.ElevationMoved(nullptr, -12.5);
    Editor.ProfileAction(nullptr, TekKvProfileAction::paOrthoMoved);
    // Each form gets every event once and in order, although f1 was registered twice. The number
    // after "Profile" is the numeric value of the enumerator, so reordering the enum changes this
    // text.
    const QStringList expected{"Cursor 500010 5.99998e+06 7 1", "Elevation -12.5", "Profile 2"};
    EXPECT_EQ(f1.Events, expected);
    EXPECT_EQ(f2.Events, expected);
}

TEST_F(EditorTest, ElevationHandlerReachesTheProgramEditor)
{
    RecordingForm f;
    // The handler talks to the program's own editor and not to the one in the fixture. The form is
    // a local, so it is removed again, and the second call shows that nothing reaches it
    // afterwards.
    KalvoraEditor()->AddInterface(&f);
    EditorElevationMovedHandler()(42);
    KalvoraEditor()->RemoveInterface(&f);
    EditorElevationMovedHandler()(43);
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Elevation 42")});
}

// ---- the "Edit Log" window ----

TEST_F(EditorTest, EditLogWindowShowsEntriesAndStoresComments)
{
    ASSERT_TRUE(Editor.StartSession(A));
    int closedEvents = 0;
    // Counts how often the event fires and checks that the sender is the editor that owns the
    // window.
    Editor.OnLogEditorClose = [&](TekKalvoraEditor *ASender) {
        EXPECT_EQ(ASender, &Editor);
        ++closedEvents;
    };
    Editor.SetLogEditorVisible(true);
    ASSERT_TRUE(Editor.LogEditorVisible());
    TqmStringGrid *grid = Editor.LogEditor()->Grid();
    EXPECT_EQ(Editor.LogEditor()->windowTitle(), QStringLiteral("Edit Log"));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("#"));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Type"));
    EXPECT_EQ(grid->Cells(2, 0), QStringLiteral("Comment"));
    // A header and one blank row, although the session has no entries yet.
    EXPECT_EQ(grid->RowCount(), 2);

    Editor.AddLogEntry(Entry(QString()), true);
    // The first entry fills the blank row, so the count stays at 2; only the second one adds a
    // row. Entries are numbered from 0, so entry i is found in row i + 1.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("0"));
    Editor.AddLogEntry(Entry(QStringLiteral("Undo"), true), false);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("1"));
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("Undo"));
    // The selection moves to the comment cell of the newest entry, ready for typing.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);

    // Editing a cell writes straight to the session: row 1 is entry 0.
    grid->SetCells(2, 1, QStringLiteral("first step"));
    EXPECT_EQ(Editor.LogSession()->GetItem(0)->Comment, QStringLiteral("first step"));

    // Closing with the close button fires the event; ending the session does not.
    Editor.LogEditor()->close();
    EXPECT_FALSE(Editor.LogEditorVisible());
    EXPECT_EQ(closedEvents, 1);
    Editor.SetLogEditorVisible(true);
    // The reopened window is filled from the session again, with a header and two entries.
    EXPECT_EQ(Editor.LogEditor()->Grid()->RowCount(), 3);
    Ask.Queue = {TModalResult::mrNo};
    ASSERT_TRUE(Editor.StopSession(A));
    EXPECT_FALSE(Editor.LogEditorVisible());
    EXPECT_EQ(closedEvents, 1);
    // Carries out deletions postponed with deleteLater now, while the editor and the scene still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- editable objects ----

TEST_F(EditorTest, EditableObjectsComboIsInTreeOrderAndKeepsTheSelection)
{
    auto *off = new EditableObject(Fx.Scene.get(), QStringLiteral("Off"), TekKvObjectType::otSurface);
    // The flag is read when the list is collected, so it must be off before UpdateEditableObjects
    // runs.
    off->IsEditableFlag = false;
    Fx.RootObject->AddChild(off);
    Editor.UpdateEditableObjects();
    EXPECT_EQ(Editor.EditableObjects(), (std::vector<TekKvObject *>{A, B, P}));
    EXPECT_TRUE(Editor.IsEditable(A));
    EXPECT_FALSE(Editor.IsEditable(off));

    QComboBox combo;
    Editor.GetEditableObjects(&combo);
    ASSERT_EQ(combo.count(), 3);
    // The combo shows the list from its end: P comes first and A last, the reverse of
    // EditableObjects().
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Points P"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Surface A"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // The object is stored as a plain void pointer, so it must be read as exactly that type and
    // then cast back.
    EXPECT_EQ(static_cast<TekKvObject *>(combo.itemData(2).value<void *>()), A);
    combo.setCurrentIndex(1);
    // Filling the combo again rebuilds its items but must keep the chosen object, here Surface B
    // at index 1.
    Editor.GetEditableObjects(&combo);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Surface B"));
}

// ---- editor actions ----

TEST_F(EditorTest, EditorActionsAreCopiedByTheirFlags)
{
    QMenu source;
    // The tag is a set of bits. Going by the rows below, 2 allows menus, 4 tool bars, 16 map
    // windows and 32 profile windows, and an action may combine them.
    auto add = [&](const QString &AText, std::uint8_t ATag) {
        QAction *a = source.addAction(AText);
        SetActionTag(a, ATag);
        return a;
    };
    QAction *menuOnly = add(QStringLiteral("Menu only"), 2);
    QAction *both = add(QStringLiteral("Both, maps"), 2 | 4 | 16);
    source.addSeparator();
    QAction *toolProfile = add(QStringLiteral("Tool, profiles"), 4 | 32);
    source.addSeparator();

    QMenu menu;
    QToolBar bar;
    // Without a source menu there is nothing to copy, and the call must simply do nothing.
    Editor.EditorActionsAdd(&menu, TekEditorWindowType::ewtMain); // no actions menu yet
    EXPECT_TRUE(menu.actions().isEmpty());
    Editor.SetEditorActionsMenu(&source);

    Editor.EditorActionsAdd(&menu, TekEditorWindowType::ewtMap);
    // A map menu needs bits 2 and 16. "Menu only" lacks 16 and the tool action lacks both, so one
    // action remains, and a menu keeps both separators. The entries are the source's own actions,
    // not copies, so their state is shared.
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0], both);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_TRUE(menu.actions()[2]->isSeparator());

    Editor.EditorActionsAdd(&bar, TekEditorWindowType::ewtMain);
    // The main tool bar takes both actions with bit 4 and needs no window bit. Here the separator
    // between them stays, but the one at the end is left out.
    ASSERT_EQ(bar.actions().size(), 3);
    EXPECT_EQ(bar.actions()[0], both);
    EXPECT_TRUE(bar.actions()[1]->isSeparator());
    EXPECT_EQ(bar.actions()[2], toolProfile);

    QToolBar profileBar;
    Editor.EditorActionsAdd(&profileBar, TekEditorWindowType::ewtProfile);
    // Only the action with bits 4 and 32 fits. The separator before it and the one after it are
    // both dropped, so the bar holds a single action.
    EXPECT_EQ(profileBar.actions(), QList<QAction *>{toolProfile});
    QMenu none;
    Editor.EditorActionsAdd(&none, TekEditorWindowType::ewtNone);
    // For a window of no type, no command may be copied; separators are tolerated.
    for (QAction *a : none.actions())
        EXPECT_TRUE(a->isSeparator());
    (void)menuOnly;
}
