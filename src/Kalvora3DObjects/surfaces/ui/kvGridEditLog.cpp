/*
 * Records applied grid edits in an edit session and replays them for undo and redo. AddGridEntry
 * wraps the settings and node changes it is given in an entry and adds that to the session.
 * ReplayEntry copies the entry at the session's undo position and passes the copies to the engine
 * together with a log on the same session. GridEditUndo replays before it moves the positions,
 * while GridEditRedo has to move them first and takes the move back when the replay fails.
 */
#include "kvGridEditLog.h"

#include "kvDateTime.h"
#include "qmXMLUtils.h"

#include <QDateTime>
#include <QDomDocument>

void TekKvEditLogEntryGrid::SaveXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode,
                                    const TFormatSettings &ALogFormat)
{
    TekKvEditLogEntry::SaveXML(XMLDocument, LogEntryNode, ALogFormat);
    XMLWriteInteger(LogEntryNode, QStringLiteral("NodeCount"), EditNodeChanges ? EditNodeChanges->Count() : 0);
    if (Settings)
        Settings->SaveXML(XMLDocument, LogEntryNode, QStringLiteral("Settings"));
    if (SaveValues) {
        if (EditNodeChanges)
            EditNodeChanges->SaveXML(XMLDocument, LogEntryNode, QStringLiteral("Values"));
        else
            TekEditNodeChanges().SaveXML(XMLDocument, LogEntryNode, QStringLiteral("Values"));
    }
}

void TekKvEditLogEntryGrid::LoadXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode, QChar AXMLDecimalSep)
{
    // Only the inherited part is read here. ReplayEntry turns down an entry that holds no node
    // changes.
    TekKvEditLogEntry::LoadXML(XMLDocument, LogEntryNode, AXMLDecimalSep);
}

void TekGridEditSessionLog::AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings,
                                         std::unique_ptr<TekEditNodeChanges> AEditNodeChanges, bool AUndoing,
                                         bool ARedoing)
{
    TekKvEditLogSession *session = FSession;
    if (!session && KalvoraEditor())
        session = KalvoraEditor()->LogSession();
    // Without a session the settings and changes are destroyed with the parameters and the edit
    // goes unrecorded.
    if (!session)
        return;
    auto entry = std::make_unique<TekKvEditLogEntryGrid>();
    entry->Undo = AUndoing;
    entry->Redo = ARedoing;
    entry->EntryType = AUndoing ? QStringLiteral("Undo") : (ARedoing ? QStringLiteral("Redo") : QString());
    entry->DateTime = kv::dateTimeToDays(QDateTime::currentDateTime());
    entry->Settings = std::move(ASettings);
    entry->EditNodeChanges = std::move(AEditNodeChanges);
    // The flag is true only for a plain edit, so records written during a replay do not become the
    // new undo position.
    session->Add(std::move(entry), !AUndoing && !ARedoing);
}

namespace {

bool ReplayEntry(TGrid &AGrid, TekKvEditLogSession &ASession, TekKvGridEditor &AEngine, bool AUndo,
                 const std::function<void(const TekGridEditorSettings &)> &AShowSettings)
{
    auto *entry = dynamic_cast<TekKvEditLogEntryGrid *>(ASession.UndoItem());
    if (!entry || !entry->EditNodeChanges)
        return false;
    auto settings = std::make_unique<TekGridEditorSettings>();
    if (entry->Settings)
        settings->Assign(entry->Settings.get());
    auto changes = std::make_unique<TekEditNodeChanges>();
    // The engine takes ownership of what it is given, while the entry stays in the log for later
    // replays, hence the copies.
    changes->Assign(entry->EditNodeChanges.get());
    if (AShowSettings)
        AShowSettings(*settings);
    TekGridEditSessionLog log(&ASession);
    return AEngine.ApplyEditNodeChanges(AGrid, std::move(settings), std::move(changes), AUndo, !AUndo, true, &log);
}

} // namespace

bool GridEditUndo(TGrid &AGrid, TekKvEditLogSession &ASession, TekKvGridEditor &AEngine,
                  const std::function<void(const TekGridEditorSettings &)> &AShowSettings)
{
    if (!ASession.UndoEnabled() || !ReplayEntry(AGrid, ASession, AEngine, true, AShowSettings))
        return false;
    ASession.DecUndoIndex();
    ASession.IncRedoCount();
    return true;
}

bool GridEditRedo(TGrid &AGrid, TekKvEditLogSession &ASession, TekKvGridEditor &AEngine,
                  const std::function<void(const TekGridEditorSettings &)> &AShowSettings)
{
    if (!ASession.RedoEnabled())
        return false;
    // ReplayEntry reads the item at the undo position, so the index must already stand on the
    // entry to redo.
    ASession.IncUndoIndex();
    ASession.DecRedoCount();
    if (ReplayEntry(AGrid, ASession, AEngine, false, AShowSettings))
        return true;
    ASession.DecUndoIndex(); // nothing replayed: positions as before
    ASession.IncRedoCount();
    return false;
}
