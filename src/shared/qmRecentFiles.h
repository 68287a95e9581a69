#pragma once
// Most-recently-used file list kept in the settings store under one key
// ("NFiles", "File0", "File1", ...). There is no copy in memory: every
// operation reads the list, changes it and writes it back, so two objects on
// the same key see each other's changes at once. Files that no longer exist
// drop out when the list is read.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QObject;

class TqmRecentFiles
{
public:
    // The click handler receives the clicked menu action as sender; its text
    // (and data) is the path.
    using TNotifyEvent = std::function<void(QObject *ASender)>;

    // ARootKeyName: full key path, as "Software\Ekor\Kalvora3D\GeneralSettings\RecentFiles_KvMOD".
    explicit TqmRecentFiles(const QString &ARootKeyName);
    ~TqmRecentFiles();
    TqmRecentFiles(const TqmRecentFiles &) = delete;
    TqmRecentFiles &operator=(const TqmRecentFiles &) = delete;

    const QString &RootKeyName() const { return FRootKeyName; }
    const TNotifyEvent &OnReopenClick() const { return *FOnReopenClick; }
    void SetOnReopenClick(TNotifyEvent AValue) { *FOnReopenClick = std::move(AValue); }

    void InsertFileName(const QString &AFileName);
    void AppendFileName(const QString &AFileName);
    void DeleteFileName(const QString &AFileName);
    // Replaces the entries of the menu by one action per listed file.
    void AddToMenuItem(QMenu *MenuItem);
    void SetListRegistry(const QStringList &StringList);
    void GetListRegistry(QStringList &StringList);

    // Highest position written ("File0" .. "File20").
    static constexpr int MaxFileIndex = 20;

private:
    enum class TChange { Insert, Append, Delete };
    void ChangeList(const QString &AFileName, TChange AChange);

    QString FRootKeyName;
    // Shared with the menu actions, which hold it weakly: an action clicked
    // after this object is gone does nothing.
    std::shared_ptr<TNotifyEvent> FOnReopenClick = std::make_shared<TNotifyEvent>();
};
