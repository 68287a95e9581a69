/*
 * Stores point-set edits as entries of the editor's log and passes undo and redo requests on to
 * the session that holds them. The session is looked up anew on each call, so a log made without a
 * fixed session follows whichever one the editor has at that moment. When there is none, queries
 * answer false or null and the index and count calls do nothing.
 */
#include "kvXYZPointEditLogSession.h"

#include "kvDateTime.h"

#include <QDateTime>
#include <QDomDocument>

void TekKvEditLogEntryXYZ::SaveXML(QDomDocument &XMLDocument, QDomElement &LogEntryNode,
                                   const TFormatSettings &ALogFormat)
{
    TekKvEditLogEntry::SaveXML(XMLDocument, LogEntryNode, ALogFormat);
    if (Data)
        Data->SaveXML(XMLDocument, LogEntryNode);
}

TekKvEditLogSession *TekXYZPointSessionLog::Session() const
{
    if (FSession)
        return FSession;
    return KalvoraEditor() ? KalvoraEditor()->LogSession() : nullptr;
}

// The entry takes ownership of the data; the returned pointer only refers to it and must not be
// deleted.
TekXYZPointEditLogData *TekXYZPointSessionLog::AddPointEntry(std::unique_ptr<TekXYZPointEditLogData> AData,
                                                             bool AResetUndoRedo)
{
    TekKvEditLogSession *s = Session();
    if (!s || !AData)
        return nullptr;
    auto entry = std::make_unique<TekKvEditLogEntryXYZ>();
    entry->DateTime = kv::dateTimeToDays(QDateTime::currentDateTime());
    entry->Undo = AData->Undo;
    entry->Redo = AData->Redo;
    entry->EntryType = OperationAsText(AData->EditOperation);
    // Taken before the move, which leaves AData empty.
    TekXYZPointEditLogData *data = AData.get();
    entry->Data = std::move(AData);
    // Without a fixed session the entry goes through the editor instead of straight into the
    // session.
    if (!FSession && KalvoraEditor())
        KalvoraEditor()->AddLogEntry(std::move(entry), AResetUndoRedo);
    else
        s->Add(std::move(entry), AResetUndoRedo);
    return data;
}

bool TekXYZPointSessionLog::UndoEnabled() const
{
    TekKvEditLogSession *s = Session();
    return s && s->UndoEnabled();
}

bool TekXYZPointSessionLog::RedoEnabled() const
{
    TekKvEditLogSession *s = Session();
    return s && s->RedoEnabled();
}

// Null also when the entry to undo is not a point entry, so UndoEnabled can be true while this
// returns null.
TekXYZPointEditLogData *TekXYZPointSessionLog::UndoItem() const
{
    TekKvEditLogSession *s = Session();
    auto *e = s ? dynamic_cast<TekKvEditLogEntryXYZ *>(s->UndoItem()) : nullptr;
    return e ? e->Data.get() : nullptr;
}

void TekXYZPointSessionLog::DecUndoIndex()
{
    if (TekKvEditLogSession *s = Session())
        s->DecUndoIndex();
}

void TekXYZPointSessionLog::IncUndoIndex()
{
    if (TekKvEditLogSession *s = Session())
        s->IncUndoIndex();
}

void TekXYZPointSessionLog::IncRedoCount()
{
    if (TekKvEditLogSession *s = Session())
        s->IncRedoCount();
}

void TekXYZPointSessionLog::DecRedoCount()
{
    if (TekKvEditLogSession *s = Session())
        s->DecRedoCount();
}
