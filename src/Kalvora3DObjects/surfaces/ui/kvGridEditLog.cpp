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
    TekKvEditLogEntry::LoadXML(XMLDocument, LogEntryNode, AXMLDecimalSep);
}

void TekGridEditSessionLog::AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings,
                                         std::unique_ptr<TekEditNodeChanges> AEditNodeChanges, bool AUndoing,
                                         bool ARedoing)
{
    TekKvEditLogSession *session = FSession;
    if (!session && KalvoraEditor())
        session = KalvoraEditor()->LogSession();
    if (!session)
        return;
    auto entry = std::make_unique<TekKvEditLogEntryGrid>();
    entry->Undo = AUndoing;
    entry->Redo = ARedoing;
    entry->EntryType = AUndoing ? QStringLiteral("Undo") : (ARedoing ? QStringLiteral("Redo") : QString());
    entry->DateTime = kv::dateTimeToDays(QDateTime::currentDateTime());
    entry->Settings = std::move(ASettings);
    entry->EditNodeChanges = std::move(AEditNodeChanges);
    session->Add(std::move(entry), !AUndoing && !ARedoing);
}
