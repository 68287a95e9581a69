#pragma once
// Meta table: per-part metadata of a scene object, keyed by text, read from a
// text file and kept in the object's cache.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TFormatSettings;
class TekKvCacheFile;
class TekKvObject;
class IekKvMetaTable;

// One row; the object kinds derive their rows from it.
class TekMetaTableItem
{
public:
    TekMetaTableItem() = default;
    virtual ~TekMetaTableItem() = default;

    // Parses one text line and returns the row's key (empty in the base).
    virtual QString InitFromStr(const QString &AStr, QStringList &AStrs, const TFormatSettings &AFS)
    {
        return QString();
    }
    virtual void SaveStream(TekKvCacheFile *ACacheFile) {}
    virtual void LoadStream(TekKvCacheFile *ACacheFile) {}
};

class TekMetaTable
{
public:
    // AKvObject makes the rows; it must implement IekKvMetaTable.
    explicit TekMetaTable(TekKvObject *AKvObject);
    ~TekMetaTable();
    TekMetaTable(const TekMetaTable &) = delete;
    TekMetaTable &operator=(const TekMetaTable &) = delete;

    TekKvObject *KvObject() const { return FKvObject; }
    int Count() const { return int(FKeys.size()); }
    QString Keys(int Index) const { return FKeys.at(Index); }
    TekMetaTableItem *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    // Index of the first key equal to AKey ignoring case; -1 when none.
    int IndexOf(const QString &AKey) const;
    void Add(const QString &AKey, std::unique_ptr<TekMetaTableItem> AItem);
    // Removes and frees the row at AIndex.
    void Delete(int AIndex);
    void Clear();

    TekMetaTableItem *GetMetaTableItem(const QString &AKeyString) const;
    void LoadFromFile(const QString &AFileName);
    void SaveStream(TekKvCacheFile *ACacheFile);
    void LoadStream(TekKvCacheFile *ACacheFile);

private:
    std::unique_ptr<TekMetaTableItem> NewItem();

    TekKvObject *FKvObject;
    QStringList FKeys;
    std::vector<std::unique_ptr<TekMetaTableItem>> FItems;
};
