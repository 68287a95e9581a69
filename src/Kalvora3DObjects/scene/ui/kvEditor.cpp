#include "kvEditor.h"

#include "kvUserQuestion.h"
#include "kvDateTime.h"
#include "kvEditorLogEditor.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvMessages.h"
#include "kvObject.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"
#include "qmXMLUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QToolBar>

#include <algorithm>

namespace {

TekKalvoraEditorServices &services()
{
    static TekKalvoraEditorServices s;
    return s;
}

double nowDays()
{
    return kv::dateTimeToDays(QDateTime::currentDateTime());
}

// Date as yyyy-mm-dd, a blank and the time in the long time format; the time
// is left out at exactly midnight.
QString dateTimeText(double ADays, const TFormatSettings &AFormat)
{
    const QDateTime dt = kv::daysToDateTime(ADays);
    QString s = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (dt.time() != QTime(0, 0))
        s += QLatin1Char(' ') + dt.time().toString(AFormat.LongTimeFormat);
    return s;
}

QString logObjectType(TekKvObject *AObject)
{
    switch (AObject->ObjectType()) {
    case TekKvObjectType::otGrid3D: return QStringLiteral("Grd3");
    case TekKvObjectType::otSurface: return QStringLiteral("Grid");
    case TekKvObjectType::otXYZPoints: return QStringLiteral("XYZ");
    default: return QStringLiteral("Unknown");
    }
}

QString boolText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

bool isXYZPointsType(TekKvObjectType t)
{
    return t == TekKvObjectType::otXYZPoints || t == TekKvObjectType::otXYZPointsChem5
           || t == TekKvObjectType::otXYZPointsVectorTheme;
}

} // namespace

// ---------------------------------------------------------------------------
// TekKvEditLogEntry

void TekKvEditLogEntry::SaveXML(QDomDocument &, QDomElement &LogEntryNode, const TFormatSettings &ALogFormat)
{
    XMLWriteFloat(LogEntryNode, QStringLiteral("DateTime"), DateTime);
    XMLWriteString(LogEntryNode, QStringLiteral("DateTimeTxt"), dateTimeText(DateTime, ALogFormat));
    XMLWriteString(LogEntryNode, QStringLiteral("Comment"), Comment);
    XMLWriteString(LogEntryNode, QStringLiteral("Undo"), boolText(Undo));
    XMLWriteString(LogEntryNode, QStringLiteral("Redo"), boolText(Redo));
    XMLWriteString(LogEntryNode, QStringLiteral("EntryType"), EntryType);
}

void TekKvEditLogEntry::LoadXML(QDomDocument &, QDomElement &, QChar) {}

// ---------------------------------------------------------------------------
// TekKvEditLogSession

int TekKvEditLogSession::Add(std::unique_ptr<TekKvEditLogEntry> LogEntry, bool ResetUndoRedo)
{
    TekKvEditLogEntry *entry = LogEntry.get();
    FItems.push_back(std::move(LogEntry));
    if (ResetUndoRedo) {
        // Edits undone before this one are no longer in effect.
        FUndoStack.resize(static_cast<size_t>(std::max(FUndoIndex + 1, 0)));
        FUndoStack.push_back(entry);
        FUndoIndex = static_cast<int>(FUndoStack.size()) - 1;
        FRedoCount = 0;
    }
    return Count() - 1;
}

TekKvEditLogEntry *TekKvEditLogSession::UndoItem() const
{
    if (FUndoIndex < 0 || FUndoIndex >= static_cast<int>(FUndoStack.size()))
        return nullptr;
    return FUndoStack[static_cast<size_t>(FUndoIndex)];
}

void TekKvEditLogSession::SaveXML(QDomDocument &XMLDocument, QDomElement &SessionNode,
                                  const TFormatSettings &ALogFormat)
{
    XMLWriteString(SessionNode, QStringLiteral("ObjectName"), ObjectName);
    XMLWriteString(SessionNode, QStringLiteral("ObjectType"), ObjectType);
    XMLWriteString(SessionNode, QStringLiteral("UserName"), UserName);
    XMLWriteFloat(SessionNode, QStringLiteral("DateTimeBegin"), DateTimeBegin);
    XMLWriteString(SessionNode, QStringLiteral("DateTimeBeginTxt"), dateTimeText(DateTimeBegin, ALogFormat));
    XMLWriteFloat(SessionNode, QStringLiteral("DateTimeEnd"), DateTimeEnd);
    XMLWriteString(SessionNode, QStringLiteral("DateTimeEndTxt"), dateTimeText(DateTimeEnd, ALogFormat));
    QDomElement entries = XMLDocument.createElement(QStringLiteral("LogEntries"));
    SessionNode.appendChild(entries);
    for (const auto &e : FItems) {
        QDomElement node = XMLDocument.createElement(QStringLiteral("LogEntry"));
        entries.appendChild(node);
        e->SaveXML(XMLDocument, node, ALogFormat);
    }
}

void TekKvEditLogSession::LoadXML(QDomDocument &, QDomElement &, QChar) {}

// ---------------------------------------------------------------------------
// TekKalvoraEditorLog

TekKalvoraEditorLog::TekKalvoraEditorLog() : FormatSettings(UserLocaleFormatSettings())
{
    FormatSettings.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
}

TekKvEditLogSession *TekKalvoraEditorLog::AddNew()
{
    FItems.push_back(std::make_unique<TekKvEditLogSession>());
    return FItems.back().get();
}

int TekKalvoraEditorLog::Add(std::unique_ptr<TekKvEditLogSession> LogSession)
{
    FItems.push_back(std::move(LogSession));
    return Count() - 1;
}

void TekKalvoraEditorLog::Save()
{
    TekKvEditLogSession *session = Last();
    if (!session)
        return;
    QDomDocument doc;
    QFile in(FileName);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            throw EKvEditLogError(
                QStringLiteral("Cannot read the edit log %1: %2").arg(FileName, in.errorString()).toStdString());
        const QByteArray data = in.readAll();
        in.close();
        if (!data.trimmed().isEmpty()) {
            QString message;
            int line = 0;
            if (!doc.setContent(data, &message, &line))
                throw EKvEditLogError(QStringLiteral("The edit log %1 is damaged (line %2): %3")
                                          .arg(FileName)
                                          .arg(line)
                                          .arg(message)
                                          .toStdString());
        }
    }
    QDomElement root = doc.documentElement();
    if (root.isNull()) {
        if (doc.childNodes().isEmpty())
            doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                            QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        root = doc.createElement(QStringLiteral("Kalvora3D_Edit_Log"));
        doc.appendChild(root);
        XMLWriteChar(root, QStringLiteral("DecimalSep"), FormatSettings.DecimalSeparator);
    }
    QDomElement sessionNode = doc.createElement(QStringLiteral("Session"));
    root.appendChild(sessionNode);
    session->SaveXML(doc, sessionNode, FormatSettings);

    QSaveFile out(FileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(doc.toByteArray(2)) < 0 || !out.commit())
        throw EKvEditLogError(
            QStringLiteral("Cannot write the edit log %1: %2").arg(FileName, out.errorString()).toStdString());
}

// ---------------------------------------------------------------------------
// TekKalvoraEditor

TekKalvoraEditor::TekKalvoraEditor() = default;

TekKalvoraEditor::~TekKalvoraEditor()
{
    CloseLogEditor(false);
}

void TekKalvoraEditor::SetServices(TekKalvoraEditorServices AServices)
{
    services() = std::move(AServices);
}

const TekKalvoraEditorServices &TekKalvoraEditor::Services()
{
    return services();
}

bool TekKalvoraEditor::MustSaveProject() const
{
    return KalvoraFilerEditor()->MustSaveProject();
}

void TekKalvoraEditor::SetMustSaveProject(bool Value)
{
    KalvoraFilerEditor()->SetMustSaveProject(Value);
}

QMenu *TekKalvoraEditor::EditorActionsMenu() const
{
    return FEditorActionsMenu.data();
}

void TekKalvoraEditor::SetEditorActionsMenu(QMenu *Value)
{
    FEditorActionsMenu = Value;
}

int TekKalvoraEditor::SessionCount() const
{
    int n = 0;
    for (TekKvObject *o : FEditableObjects)
        if (o == FEditedObject || o->EditingPaused())
            ++n;
    return n;
}

bool TekKalvoraEditor::EditingXYZPoints() const
{
    return FEditing && FEditedObject && isXYZPointsType(FEditedObject->ObjectType());
}

bool TekKalvoraEditor::EditingSurface() const
{
    return FEditing && FEditedObject && FEditedObject->ObjectType() == TekKvObjectType::otSurface;
}

bool TekKalvoraEditor::EditingGrid3D() const
{
    return FEditing && FEditedObject && FEditedObject->ObjectType() == TekKvObjectType::otGrid3D;
}

bool TekKalvoraEditor::EditingVoxels() const
{
    return FEditing && FEditedObject && FEditedObject->ObjectType() == TekKvObjectType::otVoxels;
}

static bool gridsLinked()
{
    const auto &s = services();
    return s.LinkedGridCount && s.LinkedGridCount() >= 2;
}

bool TekKalvoraEditor::UndoEnabled() const
{
    return FLogSession && !gridsLinked() && FLogSession->UndoEnabled();
}

bool TekKalvoraEditor::RedoEnabled() const
{
    return FLogSession && !gridsLinked() && FLogSession->RedoEnabled();
}

template <typename F> void TekKalvoraEditor::ForEachForm(F AFunc)
{
    // A form may register or unregister others while it is told: go over a copy.
    const TekEditorInterfaces forms = FEditorInterfaces;
    for (const QPointer<QWidget> &w : forms)
        if (w)
            if (auto *f = dynamic_cast<IekEditorForm *>(w.data()))
                AFunc(f);
}

// ---- sessions ----

bool TekKalvoraEditor::StartSession(TekKvObject *AKvObject)
{
    if (!AKvObject)
        return false;
    struct ResetSwitching
    {
        bool &Flag;
        ~ResetSwitching() { Flag = false; }
    } resetSwitching{FSwitchingSame};

    FSwitchingSame = false;
    if (FEditing) {
        if (FEditedObject == AKvObject)
            return false;
        FSwitchingSame = FEditedObject && FEditedObject->ObjectType() == AKvObject->ObjectType();
        if (!PauseSession())
            return false;
    }

    FEditing = false;
    FActiveEditorForm = nullptr;
    FEditedObject = AKvObject;

    FEditorLog.Clear();
    FLogSession = FEditorLog.AddNew();
    FLogSession->DateTimeBegin = nowDays();
    FLogSession->UserName = GetWindowsUserName();
    FLogSession->ObjectName = AKvObject->DisplayName();
    FLogSession->ObjectType = logObjectType(AKvObject);

    FEditorInterfaces.clear();
    const auto &s = services();
    if (s.MapWindows)
        for (QWidget *w : s.MapWindows())
            AddInterface(w);
    if (s.ShownProfileWindows)
        for (QWidget *w : s.ShownProfileWindows())
            AddInterface(w);

    AKvObject->StartEditing();
    if (AKvObject->EditBackupOK()) {
        FActiveEditorForm = qobject_cast<QWidget *>(AKvObject->ShowEditorForm());
        FEditing = !FActiveEditorForm.isNull();
    }

    if (FEditing) {
        ForEachForm([this](IekEditorForm *f) { f->EditorStarting(FEditedObject); });
        if (!AKvObject->Visible()) {
            AKvObject->SetVisible(true);
            if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
                m->RefreshTree();
        }
        if (s.IsDiscreteGrid3D && s.IsDiscreteGrid3D(AKvObject))
            LinkDiscreteGrids();
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("GridEdgeWarning"), true);
    } else {
        FEditedObject = nullptr;
        FLogSession = nullptr;
        FEditorLog.Clear();
    }
    PostMessageToAllForms(KvMsgEditSessionStarted, 0, 0);

    if (FEditedObject)
        FEditedObject->SetEditingPaused(false);
    return FEditing;
}

void TekKalvoraEditor::LinkDiscreteGrids()
{
    const auto &s = services();
    if (s.ClearLinkedGrids)
        s.ClearLinkedGrids();
    TekKvObject *edited = FEditedObject;
    std::vector<TekKvObject *> grids;
    TekKalvoraManager::GetKvObjects(
        grids, [](TekKvObject *o) { return o->ObjectType() == TekKvObjectType::otGrid3D; }, edited->Parent());
    int linked = 0;
    for (auto it = grids.rbegin(); it != grids.rend(); ++it) {
        TekKvObject *g = *it;
        if (!s.IsDiscreteGrid3D || !s.IsDiscreteGrid3D(g))
            continue;
        if (g != edited && (!s.SameGridGeometry || !s.SameGridGeometry(edited, g)))
            continue;
        if (s.AddLinkedGrid)
            s.AddLinkedGrid(g);
        if (s.SetEditIsLinked)
            s.SetEditIsLinked(g, g != edited);
        ++linked;
    }
    if (linked > 0 && s.ShowEditorFormLinked)
        s.ShowEditorFormLinked(edited);
}

void TekKalvoraEditor::EndSession()
{
    TekKvObject *obj = FEditedObject;
    FEditing = false;
    FEditedObject = nullptr;
    FActiveEditorForm = nullptr;
    FEditorActionsMenu = nullptr;
    ForEachForm([obj](IekEditorForm *f) { f->EditorStopping(obj); });
    CloseLogEditor(false);

    QString logError;
    if (FLogSession) {
        FLogSession->DateTimeEnd = nowDays();
        FEditorLog.FileName = LogFileName(KalvoraFilerEditor()->FileName());
        // A project that was never saved logs to the program's documents folder.
        if (FEditorLog.FileName.isEmpty() && KalvoraGlobal() && !KalvoraGlobal()->PublicDocDir().isEmpty()) {
            const QDir docs(KalvoraGlobal()->PublicDocDir());
            docs.mkpath(QStringLiteral("."));
            FEditorLog.FileName = docs.filePath(QStringLiteral("_EditLog.xml"));
        }
        if (FSaveLog) {
            try {
                FEditorLog.Save();
            } catch (const EKvEditLogError &e) {
                logError = QString::fromStdString(e.what());
            }
        }
    }
    FEditorLog.Clear();
    FLogSession = nullptr;
    const auto &s = services();
    if (s.ClearLinkedGrids)
        s.ClearLinkedGrids();
    if (s.ClearAppliedGridEditPolygons)
        s.ClearAppliedGridEditPolygons();
    if (!logError.isEmpty()) {
        WriteLogLine(logError);
        AskUser(logError, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

QString TekKalvoraEditor::LogFileName(const QString &AProjectFileName)
{
    if (AProjectFileName.isEmpty())
        return QString();
    const QFileInfo fi(AProjectFileName);
    QString base = fi.completeBaseName();
    if (fi.suffix().isEmpty())
        base = fi.fileName();
    return fi.dir().filePath(base + QStringLiteral("_EditLog.xml"));
}

bool TekKalvoraEditor::StopSession(TekKvObject *AKvObject)
{
    if (!AKvObject)
        return true;
    struct ResetStopping
    {
        bool &Flag;
        ~ResetStopping() { Flag = false; }
    } resetStopping{FStopping};
    FStopping = true;

    if (AKvObject == FEditedObject) {
        FSaveLog = false;
        if (!SavePromt(true, TekEditorSaveAction::esaStop))
            return false;
        EndSession();
        if (services().ActivateDefaultTool)
            services().ActivateDefaultTool();
        PostMessageToAllForms(KvMsgEditSessionEnded, 0, 0);
        return true;
    }
    AKvObject->StopEditing();
    AKvObject->SetEditingPaused(false);
    return true;
}

bool TekKalvoraEditor::PauseSession()
{
    if (!FEditedObject)
        return true;
    FSaveLog = false;
    if (!SavePromt(true, TekEditorSaveAction::esaPause))
        return false;
    EndSession();
    PostMessageToAllForms(KvMsgEditSessionEnded, 0, 0);
    return true;
}

void TekKalvoraEditor::StopAllSessions()
{
    const std::vector<TekKvObject *> objects = FEditableObjects;
    for (TekKvObject *o : objects) {
        // An earlier stop may have dropped the object from the list.
        if (std::find(FEditableObjects.begin(), FEditableObjects.end(), o) == FEditableObjects.end())
            continue;
        if (o == FEditedObject || o->EditingPaused())
            StopSession(o);
    }
}

bool TekKalvoraEditor::SavePromt(bool ARestoreBackUpIfNo, TekEditorSaveAction ASaveAction)
{
    TekKvObject *obj = FEditedObject;
    if (!obj)
        return false;
    const TModalResult answer = MessageDlgOwnerCentered(
        nullptr, QStringLiteral("Save possible edits in: ") + obj->DisplayName() + QStringLiteral(" source?"),
        TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    auto afterAnswer = [&] {
        switch (ASaveAction) {
        case TekEditorSaveAction::esaStop:
            obj->StopEditing();
            obj->SetEditingPaused(false);
            break;
        case TekEditorSaveAction::esaPause:
            obj->PauseEditing();
            obj->SetEditingPaused(true);
            break;
        case TekEditorSaveAction::esaNone: break;
        }
    };
    if (answer == TModalResult::mrYes) {
        obj->SaveEdits();
        afterAnswer();
        SetMustSaveProject(true);
        FSaveLog = true;
        obj->SetEdited(false);
        return true;
    }
    if (answer == TModalResult::mrNo) {
        if (ARestoreBackUpIfNo)
            obj->RestoreEditBackup();
        afterAnswer();
        return true;
    }
    return false;
}

// ---- editor forms ----

void TekKalvoraEditor::AddInterface(QWidget *EditorForm)
{
    if (!EditorForm)
        return;
    FEditorInterfaces.erase(std::remove_if(FEditorInterfaces.begin(), FEditorInterfaces.end(),
                                           [](const QPointer<QWidget> &p) { return p.isNull(); }),
                            FEditorInterfaces.end());
    for (const auto &p : FEditorInterfaces)
        if (p.data() == EditorForm)
            return;
    FEditorInterfaces.emplace_back(EditorForm);
}

void TekKalvoraEditor::RemoveInterface(QWidget *EditorForm)
{
    FEditorInterfaces.erase(
        std::remove_if(FEditorInterfaces.begin(), FEditorInterfaces.end(),
                       [EditorForm](const QPointer<QWidget> &p) { return p.isNull() || p.data() == EditorForm; }),
        FEditorInterfaces.end());
}

void TekKalvoraEditor::MouseMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation,
                                  bool AElevationKnown)
{
    FMouseSender = ASender;
    FMouseElevKnown = AElevationKnown;
    MouseCoordKv[0] = AEasting;
    MouseCoordKv[1] = ANorthing;
    MouseCoordKv[2] = AElevation;
    if (TekKalvoraSettings *ps = ProjectSettings()) {
        MouseCoordGL[0] = static_cast<float>(ps->EastingToSceneX(AEasting));
        MouseCoordGL[1] = static_cast<float>(ps->ElevationToSceneY(AElevation));
        MouseCoordGL[2] = static_cast<float>(ps->NorthingToSceneZ(ANorthing));
    }
    ForEachForm([&](IekEditorForm *f) { f->CursorMoved(ASender, AEasting, ANorthing, AElevation, AElevationKnown); });
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
    if (TekKalvora *scene = TekKalvoraManager::Scene())
        if (TekSceneMouse *m = scene->SceneMouse())
            m->CursorMoved(ASender, AEasting, ANorthing, AElevation, AElevationKnown);
}

void TekKalvoraEditor::ElevationMoved(QObject *ASender, double AElevation)
{
    ForEachForm([&](IekEditorForm *f) { f->ElevationMoved(ASender, AElevation); });
}

void TekKalvoraEditor::ProfileAction(TekKvFenceProfile *FenceProfile, TekKvProfileAction ActionType)
{
    ForEachForm([&](IekEditorForm *f) { f->ProfileAction(FenceProfile, ActionType); });
}

// ---- undo log ----

int TekKalvoraEditor::AddLogEntry(std::unique_ptr<TekKvEditLogEntry> LogEntry, bool ResetUndoRedo)
{
    if (!FLogSession || !LogEntry)
        return -1;
    TekKvEditLogEntry *entry = LogEntry.get();
    const int index = FLogSession->Add(std::move(LogEntry), ResetUndoRedo);
    if (FLogEditor)
        FLogEditor->LogAdded(entry, FLogSession);
    return index;
}

// ---- "Edit Log" window ----

bool TekKalvoraEditor::LogEditorVisible() const
{
    return !FLogEditor.isNull();
}

TfKalvoraEditorLogEditor *TekKalvoraEditor::LogEditor() const
{
    return FLogEditor.data();
}

void TekKalvoraEditor::SetLogEditorVisible(bool Value)
{
    if (Value) {
        if (FLogEditor)
            return;
        auto *w = new TfKalvoraEditorLogEditor(this);
        w->OnBeforeClose = [this] {
            FLogEditor = nullptr;
            if (OnLogEditorClose)
                OnLogEditorClose(this);
        };
        FLogEditor = w;
        w->show();
        w->FillFromSession(FLogSession);
    } else {
        CloseLogEditor(false);
    }
}

void TekKalvoraEditor::CloseLogEditor(bool AFireEvent)
{
    if (!FLogEditor)
        return;
    TfKalvoraEditorLogEditor *w = FLogEditor.data();
    FLogEditor = nullptr;
    w->OnBeforeClose = nullptr;
    delete w;
    if (AFireEvent && OnLogEditorClose)
        OnLogEditorClose(this);
}

// ---- editable objects ----

void TekKalvoraEditor::UpdateEditableObjects()
{
    FEditableObjects.clear();
    TekKalvoraManager::GetKvObjects(FEditableObjects, [](TekKvObject *o) { return o->Editable() && o->Enabled(); });
}

void TekKalvoraEditor::GetEditableObjects(QComboBox *ComboBox)
{
    if (!ComboBox)
        return;
    const QString remembered = ComboBox->currentText();
    ComboBox->clear();
    for (auto it = FEditableObjects.rbegin(); it != FEditableObjects.rend(); ++it)
        ComboBox->addItem((*it)->DisplayName(), QVariant::fromValue(static_cast<void *>(*it)));
    const int i = remembered.isEmpty() ? -1 : ComboBox->findText(remembered);
    if (i >= 0)
        ComboBox->setCurrentIndex(i);
    else if (ComboBox->count() > 0)
        ComboBox->setCurrentIndex(0);
}

bool TekKalvoraEditor::IsEditable(TekKvObject *KvObject) const
{
    if (!KvObject)
        return false;
    return std::find(FEditableObjects.begin(), FEditableObjects.end(), KvObject) != FEditableObjects.end()
           || KvObject->Editable();
}

void TekKalvoraEditor::ObjectDeleting(TekKvObject *AKvObject)
{
    FEditableObjects.erase(std::remove(FEditableObjects.begin(), FEditableObjects.end(), AKvObject),
                           FEditableObjects.end());
    if (FEditedObject == AKvObject) {
        // The object goes without a question: its session ends unsaved.
        FSaveLog = false;
        EndSession();
        PostMessageToAllForms(KvMsgEditSessionEnded, 0, 0);
    }
}

// ---- editor actions ----

namespace {

bool admits(TekEditorWindowType AWindowType, std::uint8_t ATag)
{
    switch (AWindowType) {
    case TekEditorWindowType::ewtMain:
    case TekEditorWindowType::ewtViewer: return true;
    case TekEditorWindowType::ewtMap: return (ATag & 16) != 0;
    case TekEditorWindowType::ewtProfile: return (ATag & 32) != 0;
    case TekEditorWindowType::ewtNone: break;
    }
    return false;
}

} // namespace

void TekKalvoraEditor::EditorActionsAdd(QMenu *AMenuItem, TekEditorWindowType AWindowType)
{
    if (!FEditorActionsMenu || !AMenuItem)
        return;
    for (QAction *a : FEditorActionsMenu->actions()) {
        if (a->isSeparator()) {
            AMenuItem->addSeparator();
            continue;
        }
        const std::uint8_t tag = GetActionTag(a);
        if ((tag & 2) && admits(AWindowType, tag))
            AMenuItem->addAction(a);
    }
}

void TekKalvoraEditor::EditorActionsAdd(QToolBar *AToolbar, TekEditorWindowType AWindowType)
{
    if (!FEditorActionsMenu || !AToolbar)
        return;
    // Taken from the last to the first, each put in front of the ones made.
    QAction *before = nullptr;
    bool made = false;
    bool lastIsSeparator = false;
    const QList<QAction *> items = FEditorActionsMenu->actions();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        QAction *a = *it;
        if (a->isSeparator()) {
            if (made && !lastIsSeparator) {
                before = AToolbar->insertSeparator(before);
                lastIsSeparator = true;
            }
            continue;
        }
        const std::uint8_t tag = GetActionTag(a);
        if ((tag & 4) && admits(AWindowType, tag)) {
            AToolbar->insertAction(before, a);
            before = a;
            made = true;
            lastIsSeparator = false;
        }
    }
    // No separator at the edge of the tool bar.
    if (lastIsSeparator && before) {
        AToolbar->removeAction(before);
        delete before;
    }
}

void TekKalvoraEditor::EditorToolbarActionsAdd(QToolBar *AToolbar, TekEditorWindowType AWindowType)
{
    if (!FEditorActionsMenu || !AToolbar)
        return;
    bool separate = false;
    std::function<void(QMenu *)> add = [&](QMenu *AMenu) {
        for (QAction *a : AMenu->actions()) {
            if (a->isSeparator()) {
                separate = true;
            } else if (a->menu()) {
                separate = true;
                add(a->menu());
                separate = true;
            } else if (const std::uint8_t tag = GetActionTag(a);
                       (tag & 4) && admits(AWindowType, tag) && !AToolbar->actions().contains(a)) {
                if (separate && !AToolbar->actions().isEmpty())
                    AToolbar->addSeparator();
                separate = false;
                AToolbar->addAction(a);
            }
        }
    };
    add(FEditorActionsMenu);
}

// ---------------------------------------------------------------------------

TekKalvoraEditor *KalvoraEditor()
{
    static TekKalvoraEditor editor;
    return &editor;
}

std::function<void(double AElevation)> EditorElevationMovedHandler()
{
    return [](double AElevation) { KalvoraEditor()->ElevationMoved(nullptr, AElevation); };
}
