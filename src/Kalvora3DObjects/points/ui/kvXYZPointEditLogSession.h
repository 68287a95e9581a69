#pragma once
// Point-set entries in the edit session's log, and the log as the point sets
// see it (the session manager's current session, or a given one).
#include "kvEditor.h"
#include "kvXYZPointEditLog.h"

#include <memory>

class TekKvEditLogEntryXYZ : public TekKvEditLogEntry
{
public:
    std::unique_ptr<TekXYZPointEditLogData> Data;

    void SaveXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode, const TFormatSettings &ALogFormat) override;
};

class TekXYZPointSessionLog : public IekXYZPointEditLog
{
public:
    explicit TekXYZPointSessionLog(TekKvEditLogSession *ASession = nullptr) : FSession(ASession) {}
    TekXYZPointEditLogData *AddPointEntry(std::unique_ptr<TekXYZPointEditLogData> AData, bool AResetUndoRedo) override;
    bool UndoEnabled() const override;
    bool RedoEnabled() const override;
    TekXYZPointEditLogData *UndoItem() const override;
    void DecUndoIndex() override;
    void IncUndoIndex() override;
    void IncRedoCount() override;
    void DecRedoCount() override;

private:
    TekKvEditLogSession *Session() const;
    TekKvEditLogSession *FSession;
};
