#pragma once
// The list of an owner's cache files (a scene object or the dataset manager).
// The list is kept in the owner's XML node ("Cache"); the files live in the
// running instance's cache folder under unique names.
#include "kvCacheFile.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;

class TekKvCacheManager
{
public:
    static constexpr int CacheListVersion = 1;

    explicit TekKvCacheManager(TekKvOwnerClassNameFn ownerClassName);
    explicit TekKvCacheManager(const QString &ownerClassName);
    ~TekKvCacheManager();

    TekKvCacheManager(const TekKvCacheManager &) = delete;
    TekKvCacheManager &operator=(const TekKvCacheManager &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TekKvCacheFile *Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }

    int VersionRead() const { return FVersionRead; }
    void SetVersionRead(int value) { FVersionRead = value; }
    int VersionWrite() const { return FVersionWrite; }
    void SetVersionWrite(int value) { FVersionWrite = value; }
    bool MustUpdateCache() const { return FMustUpdateCache; }
    void SetMustUpdateCache(bool value) { FMustUpdateCache = value; }
    // The short names the owner class declares, in a fixed order.
    QStringList &FileNamesShort() { return FFileNamesShort; }
    const QStringList &FileNamesShort() const { return FFileNamesShort; }

    // The folder new items are placed in; by default the instance's cache folder.
    QString CacheFolder() const;
    void SetCacheFolder(const QString &folder) { FCacheFolder = folder; }

    // XML form under the owner's node: "Cache" with "Version" and "CacheFiles".
    void SaveXML(QDomDocument &doc, QDomElement &parentNode) const;
    void LoadXML(const QDomDocument &doc, const QDomElement &parentNode, QChar xmlDecimalSep = QLatin1Char('.'));

    void Clear();
    void Add(std::unique_ptr<TekKvCacheFile> cacheFile);
    TekKvCacheFile *AddNew(const QString &fileNameShort);
    // First item of that short name (ignoring case); with canCreate a new item
    // is added when none exists, and a file already at its name is removed.
    TekKvCacheFile *GetCacheFile(const QString &fileNameShort, bool canCreate);
    bool CacheFileExists(const QString &fileNameShort);
    // Removes the item; its file stays on disk.
    void DeleteCacheFile(const QString &fileNameShort);
    // Copies the names and every file (with new unique names) into another manager.
    // Shapefile items take all their companion files along.
    void Clone(TekKvCacheManager &newCacheManager) const;

private:
    TekKvOwnerClassNameFn FOwnerClassName;
    std::vector<std::unique_ptr<TekKvCacheFile>> FItems;
    int FVersionRead = 0;
    int FVersionWrite = CacheListVersion;
    bool FMustUpdateCache = false;
    QStringList FFileNamesShort;
    QString FCacheFolder;
};
