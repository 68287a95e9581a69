/*
 * Keeps a recent-files list in the settings store, without duplicates that differ only in case.
 * Insert, append and delete all go through ChangeList, which reads the list, edits it and writes
 * it back. Because reading filters out missing files, any such change also removes them from the
 * stored list.
 */
#include "qmRecentFiles.h"

#include "kvSettings.h"

#include <QFileInfo>

#include <algorithm>

TqmRecentFiles::TqmRecentFiles(const QString &ARootKeyName) : FRootKeyName(ARootKeyName) {}

TqmRecentFiles::~TqmRecentFiles() = default;

void TqmRecentFiles::GetListRegistry(QStringList &StringList)
{
    StringList.clear();
    kv::SettingsStore store;
    if (!store.OpenKey(FRootKeyName, false))
        return;
    try {
        if (!store.ValueExists(QStringLiteral("NFiles")))
            return;
        const int count = store.ReadInteger(QStringLiteral("NFiles"));
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("File") + QString::number(i);
            // A gap in the numbering is skipped and does not end the list.
            if (!store.ValueExists(name))
                continue;
            const QString path = store.ReadString(name);
            if (!path.isEmpty() && QFileInfo::exists(path))
                StringList.append(path);
        }
    } catch (const ERegistryException &) {
        // A list stored with other value types reads as far as it is readable.
    }
    store.CloseKey();
}

void TqmRecentFiles::SetListRegistry(const QStringList &StringList)
{
    kv::SettingsStore store;
    if (!store.OpenKey(FRootKeyName, true))
        return;
    // The full size is stored even when fewer names are. For 22 entries NFiles is 22 but File20 is
    // the last one written, and the reader skips the absent File21. After a shrink, old higher
    // entries stay stored but lie beyond NFiles.
    store.WriteInteger(QStringLiteral("NFiles"), static_cast<std::int32_t>(StringList.size()));
    const qsizetype last = std::min<qsizetype>(MaxFileIndex, StringList.size() - 1);
    for (qsizetype i = 0; i <= last; ++i)
        store.WriteString(QStringLiteral("File") + QString::number(i), StringList[i]);
    store.CloseKey();
}

void TqmRecentFiles::ChangeList(const QString &AFileName, TChange AChange)
{
    QStringList list;
    GetListRegistry(list);
    // The old entry goes first, so inserting "B.txt" into a.txt, b.txt gives B.txt, a.txt with the
    // new spelling.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(AFileName, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            break;
        }
    if (AChange == TChange::Insert)
        list.insert(0, AFileName);
    else if (AChange == TChange::Append)
        list.append(AFileName);
    SetListRegistry(list);
}

void TqmRecentFiles::InsertFileName(const QString &AFileName)
{
    ChangeList(AFileName, TChange::Insert);
}

void TqmRecentFiles::AppendFileName(const QString &AFileName)
{
    ChangeList(AFileName, TChange::Append);
}

void TqmRecentFiles::DeleteFileName(const QString &AFileName)
{
    ChangeList(AFileName, TChange::Delete);
}
