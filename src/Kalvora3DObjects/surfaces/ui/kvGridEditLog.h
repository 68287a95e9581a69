#pragma once
// The grid entry of the edit log: the settings and the node changes of one
// applied grid edit, and the sink that hands the engine's applied edits to the
// edit session's log.
#include "kvEditor.h"
#include "kvGridEditor.h"

#include <functional>
#include <memory>

class TGrid;

class TekKvEditLogEntryGrid : public TekKvEditLogEntry
{
public:
    TekKvEditLogEntryGrid() = default;

    std::unique_ptr<TekGridEditorSettings> Settings;
    std::unique_ptr<TekEditNodeChanges> EditNodeChanges;
    bool SaveValues = false; // write every node change, not only their count

    void SaveXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode, const TFormatSettings &ALogFormat) override;
    void LoadXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode, QChar AXMLDecimalSep) override;
};

// Adds the applied edits to a log session (the edit session manager's
// current one when none is given). A plain edit becomes the undo position;
// undo and redo records leave the positions as they are.
class TekGridEditSessionLog : public IekGridEditLog
{
public:
    explicit TekGridEditSessionLog(TekKvEditLogSession *ASession = nullptr) : FSession(ASession) {}
    void AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings,
                      std::unique_ptr<TekEditNodeChanges> AEditNodeChanges, bool AUndoing, bool ARedoing) override;

private:
    TekKvEditLogSession *FSession;
};

// Undo and redo of a grid edit as the edited objects carry them out: a copy
// of the settings and the changes of the entry at the session's undo
// position is shown (AShowSettings, may be empty) and applied as an undo or
// redo with a log record; then the positions move. False when there is
// nothing to undo or redo, or the entry there is no grid entry.
bool GridEditUndo(TGrid &AGrid, TekKvEditLogSession &ASession, TekKvGridEditor &AEngine,
                  const std::function<void(const TekGridEditorSettings &)> &AShowSettings = {});
bool GridEditRedo(TGrid &AGrid, TekKvEditLogSession &ASession, TekKvGridEditor &AEngine,
                  const std::function<void(const TekGridEditorSettings &)> &AShowSettings = {});
