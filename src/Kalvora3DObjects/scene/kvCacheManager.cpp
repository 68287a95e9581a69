/*
 * Keeps the list of one owner's cache files, saves it to XML and loads it back, and hands out the
 * files by short name. The XML holds names, while the contents stay in files in a cache folder, so
 * loading rebuilds the full paths from the folder in force at that time. New items are made by
 * AddNew, which GetCacheFile and Clone both use. The manager owns its items, and the plain
 * pointers it returns end with them.
 */
#include "kvCacheManager.h"

#include "kvKalvoraGlobal.h"
#include "kvXmlNode.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

TekKvCacheManager::TekKvCacheManager(TekKvOwnerClassNameFn ownerClassName) : FOwnerClassName(std::move(ownerClassName))
{
}

// The lambda holds its own copy of the name, so this form reports a fixed class name, while the
// other constructor's function is asked anew.
TekKvCacheManager::TekKvCacheManager(const QString &ownerClassName)
    : FOwnerClassName([ownerClassName] { return ownerClassName; })
{
}

TekKvCacheManager::~TekKvCacheManager() = default;

QString TekKvCacheManager::CacheFolder() const
{
    if (!FCacheFolder.isEmpty())
        return FCacheFolder;
    return TekKalvoraGlobal::CacheFolder();
}

void TekKvCacheManager::SaveXML(QDomDocument &doc, QDomElement &parentNode) const
{
    QDomElement cache = kv::xml::appendChild(parentNode, QStringLiteral("Cache"));
    XMLWriteInteger(cache, QStringLiteral("Version"), FVersionWrite);
    QDomElement files = kv::xml::appendChild(cache, QStringLiteral("CacheFiles"));
    for (const auto &item : FItems) {
        QDomElement node = kv::xml::appendChild(files, QStringLiteral("CacheFile"));
        item->SaveXML(doc, node);
    }
}

// Without a "Cache" node the present list and FVersionRead stay as they were. With one, the old
// items are dropped before the new ones are read, so pointers taken earlier become invalid.
void TekKvCacheManager::LoadXML(const QDomDocument &, const QDomElement &parentNode, QChar)
{
    const QDomElement cache = XMLFindChildNode(parentNode, QStringLiteral("Cache"));
    if (cache.isNull())
        return;
    // A missing version reads as 0, which differs from CacheListVersion (1).
    FVersionRead = XMLReadInteger(cache, QStringLiteral("Version"), 0);
    Clear();
    const QString folder = CacheFolder();
    const QDomElement files = XMLFindChildNode(cache, QStringLiteral("CacheFiles"));
    const int n = kv::xml::childCount(files);
    for (int i = 0; i < n; ++i) {
        const QDomElement node = kv::xml::child(files, i);
        auto item = std::make_unique<TekKvCacheFile>(FOwnerClassName);
        item->LoadXML(node, folder);
        FItems.push_back(std::move(item));
    }
}

void TekKvCacheManager::Clear()
{
    FItems.clear();
}

void TekKvCacheManager::Add(std::unique_ptr<TekKvCacheFile> cacheFile)
{
    if (cacheFile)
        FItems.push_back(std::move(cacheFile));
}

// Builds a unique file name around the short name and appends the item without looking for an
// existing one of that name. The pointer survives later additions, because the list stores owning
// pointers, not the items themselves.
TekKvCacheFile *TekKvCacheManager::AddNew(const QString &fileNameShort)
{
    const QFileInfo info(fileNameShort);
    // Splits at the last dot so that the extension stays at the end: "top.grid.dat" gives the stem
    // "top.grid" and the name "CA_top.grid_{GUID}.dat". Without an extension the stem is the whole
    // name.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = fileNameShort.left(fileNameShort.size() - suffix.size());
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString unique = QStringLiteral("CA_") + stem + QLatin1Char('_') + guid + suffix;

    auto item = std::make_unique<TekKvCacheFile>(FOwnerClassName);
    item->SetFileNameShort(fileNameShort);
    item->SetFileNameUnique(unique);
    // The path is fixed here; a later SetCacheFolder does not move items already in the list.
    item->SetFileNameFull(QDir(CacheFolder()).filePath(unique));
    TekKvCacheFile *result = item.get();
    FItems.push_back(std::move(item));
    return result;
}

TekKvCacheFile *TekKvCacheManager::GetCacheFile(const QString &fileNameShort, bool canCreate)
{
    for (const auto &item : FItems)
        if (item->FileNameShort().compare(fileNameShort, Qt::CaseInsensitive) == 0)
            return item.get();
    if (!canCreate)
        return nullptr;
    TekKvCacheFile *item = AddNew(fileNameShort);
    if (QFileInfo::exists(item->FileNameFull()))
        QFile::remove(item->FileNameFull());
    return item;
}

// True needs both a list entry and its file on disk: an item that was added but not yet written
// gives false.
bool TekKvCacheManager::CacheFileExists(const QString &fileNameShort)
{
    const TekKvCacheFile *item = GetCacheFile(fileNameShort, false);
    return item && QFileInfo::exists(item->FileNameFull());
}

void TekKvCacheManager::DeleteCacheFile(const QString &fileNameShort)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if ((*it)->FileNameShort().compare(fileNameShort, Qt::CaseInsensitive) == 0) {
            // Erasing invalidates the iterator, so the loop must end here. Of several items with
            // the same short name, the first goes.
            FItems.erase(it);
            return;
        }
    }
}

namespace {

bool copyOverwrite(const QString &source, const QString &target)
{
    // QFile::copy refuses to write over an existing file, so the target has to go first.
    if (QFileInfo::exists(target))
        QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

// Appends to whatever the target already holds. The target must be a different manager, since
// AddNew grows its list while this one is being walked.
void TekKvCacheManager::Clone(TekKvCacheManager &newCacheManager) const
{
    newCacheManager.FFileNamesShort = FFileNamesShort;
    for (const auto &item : FItems) {
        TekKvCacheFile *copy = newCacheManager.AddNew(item->FileNameShort());
        copyOverwrite(item->FileNameFull(), copy->FileNameFull());
        if (item->FileNameFull().endsWith(QStringLiteral(".shp"))) {
            // A shapefile is only whole with its companions (.dbf, .shx, .prj, ...):
            // every file of the same base name goes along under the new base name.
            const QFileInfo src(item->FileNameFull());
            const QFileInfo dst(copy->FileNameFull());
            const QString srcBase = src.completeBaseName();
            const QString dstBase = dst.completeBaseName();
            const QDir dir = src.absoluteDir();
            const QStringList companions = dir.entryList({srcBase + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            for (const QString &name : companions) {
                if (name == src.fileName())
                    continue;
                // The remainder keeps its dot and any further extensions: for the base
                // "CA_roads_{A}", the file "CA_roads_{A}.shp.xml" leaves ".shp.xml", which is put
                // behind the new base name.
                const QString rest = name.mid(srcBase.size());
                copyOverwrite(dir.filePath(name), dst.absoluteDir().filePath(dstBase + rest));
            }
        }
    }
}
