/*
 * Maps key paths and typed values to entries of INI files read and written through QSettings. A
 * path is split into a file and a group; opening a key looks up the stored spelling of that group
 * and remembers it with the file's QSettings. Typed reads and writes work on that pair through two
 * raw helpers, which strip or add the type tag. A process-wide, locked register of stores lets the
 * exit hooks write what is still pending. Value calls need an open key: without one, writes do
 * nothing and typed reads throw.
 */
#include "kvSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace kv {

namespace {

// Both kinds of slash separate and empty parts vanish, so "\Software\Ekor\\App/View" gives Ekor,
// App, View. "Software" is dropped only at the front, and only once.
QStringList keyParts(const QString &keyPath)
{
    QStringList parts =
        QString(keyPath).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    return parts;
}

QString configRoot()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir;
}

struct TagInfo
{
    const char *tag;
    SettingsDataType type;
};
// No tag is the beginning of another, so their order does not affect the match in readRaw.
constexpr TagInfo kTags[] = {
    {"sz:", SettingsDataType::String},     {"expand_sz:", SettingsDataType::ExpandString},
    {"dword:", SettingsDataType::DWord},   {"qword:", SettingsDataType::QWord},
    {"binary:", SettingsDataType::Binary},
};

QString invalidType(const QString &name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

} // namespace

// Each store keeps one QSettings per file it has opened, from the first
// OpenKey until it is flushed or destroyed, so writing a value only changes
// memory: QSettings writes the file back on Flush, when the store goes, and at
// program exit. QSettings objects of one process on one file share their
// unsaved changes, so every store sees every write at once.
struct SettingsStore::Impl
{
    // Owns the QSettings by file path. The pointer below refers into this map, so it must be reset
    // before the map is cleared.
    std::map<QString, std::unique_ptr<QSettings>> files;
    QSettings *settings = nullptr; // of the open key
    QString group;                 // resolved group of the open key ('/'-separated, may be empty)

    QSettings &fileSettings(const QString &file);
    void syncAll()
    {
        for (auto &f : files)
            f.second->sync();
    }
};

namespace {

// Every live store, so that their changes are written when the program ends
// even for a store that is never destroyed (or destroyed after Qt's own
// globals are gone).
struct LiveStores
{
    // Guards both the set and the hooked flag.
    std::mutex mutex;
    std::set<SettingsStore::Impl *> stores;
    bool hooked = false;
};

LiveStores &liveStores()
{
    static LiveStores *live = new LiveStores; // never freed: used until the very end
    return *live;
}

// Writes but releases nothing, so stores can still be used after the application object is gone.
void syncLiveStores()
{
    LiveStores &live = liveStores();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (SettingsStore::Impl *impl : live.stores)
        impl->syncAll();
}

// Also drops the QSettings once written. A store that outlives this hook has no key open and finds
// an empty map in its destructor.
void releaseLiveStores()
{
    LiveStores &live = liveStores();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (SettingsStore::Impl *impl : live.stores) {
        impl->syncAll();
        impl->settings = nullptr;
        impl->group.clear();
        impl->files.clear();
    }
}

} // namespace

QSettings &SettingsStore::Impl::fileSettings(const QString &file)
{
    auto it = files.find(file);
    if (it != files.end())
        return *it->second;
    // The map holds a pointer to the QSettings, so the reference returned here stays valid while
    // further files are opened.
    QSettings *s = files.emplace(file, std::make_unique<QSettings>(file, QSettings::IniFormat)).first->second.get();
    LiveStores &live = liveStores();
    std::lock_guard<std::mutex> lock(live.mutex);
    if (!live.hooked) {
        // Registered after the first QSettings exists, so the exit hook runs
        // while Qt's settings machinery is still there.
        live.hooked = true;
        std::atexit(releaseLiveStores);
        if (QCoreApplication::instance())
            qAddPostRoutine(syncLiveStores);
    }
    return *s;
}

SettingsStore::SettingsStore() : d(std::make_unique<Impl>())
{
    LiveStores &live = liveStores();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.stores.insert(d.get());
}

SettingsStore::~SettingsStore()
{
    CloseKey();
    {
        // Leaves the register first, under its lock, so that an exit hook cannot reach an Impl
        // that is being torn down.
        LiveStores &live = liveStores();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.stores.erase(d.get());
    }
    d->syncAll();
    d->files.clear();
}

// "Software\Ekor\App\View\Grid" gives Ekor/App.ini, with View/Grid from groupForKey;
// "Software\View" has one part left and gives Ekor/Settings.ini with the group View. The file
// parts are used as written, without the case matching that groups get.
QString SettingsStore::fileForKey(const QString &keyPath)
{
    const QStringList parts = keyParts(keyPath);
    if (parts.size() < 2)
        return configRoot() + QStringLiteral("/Ekor/Settings.ini");
    return configRoot() + QLatin1Char('/') + parts[0] + QLatin1Char('/') + parts[1] + QStringLiteral(".ini");
}

QString SettingsStore::groupForKey(const QString &keyPath)
{
    QStringList parts = keyParts(keyPath);
    // This limit must agree with fileForKey, or the parts that name the file would turn up again
    // as groups inside it.
    if (parts.size() >= 2)
        parts = parts.mid(2);
    return parts.join(QLatin1Char('/'));
}

namespace {

// Finds the stored spelling of a group path, comparing each part without
// regard to case (as keys of a typed store are). Empty when a part is missing.
bool resolveGroup(QSettings &s, const QString &group, QString &resolved)
{
    resolved.clear();
    // The root of a file resolves even when the file is empty; OpenKey and KeyExists test allKeys
    // for that case.
    if (group.isEmpty())
        return true;
    const QStringList parts = group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList done;
    for (const QString &part : parts) {
        // childGroups lists what lies below the current group. The QSettings stays in use
        // afterwards, so each beginGroup needs its endGroup, or later names would be taken
        // relative to the wrong group.
        s.beginGroup(done.join(QLatin1Char('/')));
        const QStringList children = s.childGroups();
        s.endGroup();
        QString found;
        for (const QString &c : children)
            if (c.compare(part, Qt::CaseInsensitive) == 0) {
                // An exact match ends the search; otherwise the last spelling that differs only in
                // case wins.
                found = c;
                if (c == part)
                    break;
            }
        if (found.isEmpty())
            return false;
        done << found;
    }
    resolved = done.join(QLatin1Char('/'));
    return true;
}

} // namespace

// The key open before is closed even when this fails. Creating a key stores nothing: QSettings
// knows a group only by the values in it, so KeyExists finds a new key once a value has been
// written there.
bool SettingsStore::OpenKey(const QString &keyPath, bool canCreate)
{
    CloseKey();
    const QString file = fileForKey(keyPath);
    const QString group = groupForKey(keyPath);
    QSettings *s = &d->fileSettings(file);
    QString resolved;
    if (!resolveGroup(*s, group, resolved)) {
        if (!canCreate)
            return false;
        // Keep the parts that exist in their stored spelling, add the rest.
        const QStringList parts = group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QStringList have;
        QString probe;
        // Tries ever longer paths until one is missing. With View/Colors stored,
        // "view/colors/Dark" resolves to View, then to View/Colors; the third step fails and
        // appends Dark, giving View/Colors/Dark rather than a second group that differs only in
        // case.
        for (int i = 0; i < parts.size(); ++i) {
            QStringList trial = have;
            trial << parts[i];
            if (resolveGroup(*s, trial.join(QLatin1Char('/')), probe)) {
                have = probe.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            } else {
                have << parts.mid(i);
                break;
            }
        }
        resolved = have.join(QLatin1Char('/'));
    } else if (!canCreate && group.isEmpty() && s->allKeys().isEmpty()) {
        // The root of a file without any value counts as a missing key.
        return false;
    }
    d->settings = s;
    d->group = resolved;
    FCurrentPath = keyPath;
    return true;
}

// Writes nothing to disk: the QSettings stays in files with its pending changes.
void SettingsStore::CloseKey()
{
    d->settings = nullptr;
    d->group.clear();
    FCurrentPath.clear();
}

bool SettingsStore::KeyIsOpen() const
{
    return d->settings != nullptr;
}

void SettingsStore::Flush()
{
    d->syncAll();
}

namespace {

QString fullName(const QString &group, const QString &name)
{
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

} // namespace

// Stored spelling of a value name (case ignored); empty when absent.
static QString findValueName(QSettings &s, const QString &group, const QString &name)
{
    // The exact spelling has precedence; only without it does the first name that differs in case
    // alone count.
    if (s.contains(fullName(group, name)))
        return name;
    s.beginGroup(group);
    const QStringList keys = s.childKeys();
    s.endGroup();
    for (const QString &k : keys)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}

// When this returns false, type is None and payload is left untouched.
bool SettingsStore::readRaw(const QString &name, SettingsDataType &type, QString &payload) const
{
    type = SettingsDataType::None;
    if (!d->settings)
        return false;
    const QString stored = findValueName(*d->settings, d->group, name);
    if (stored.isEmpty())
        return false;
    const QVariant v = d->settings->value(fullName(d->group, stored));
    // QSettings reads an unquoted 1,2,3 in an INI file as a list; joining it gives the text
    // "1,2,3" again.
    const QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    for (const TagInfo &t : kTags) {
        const qsizetype n = qsizetype(std::strlen(t.tag));
        if (text.startsWith(QLatin1String(t.tag, n))) {
            type = t.type;
            payload = text.mid(n);
            return true;
        }
    }
    type = SettingsDataType::String;
    payload = text;
    return true;
}

void SettingsStore::writeRaw(const QString &name, const QString &tagged)
{
    if (!d->settings)
        return;
    QString stored = findValueName(*d->settings, d->group, name);
    // An existing value keeps its stored spelling: writing "width" where "Width" exists changes
    // that entry and adds no second one.
    if (stored.isEmpty())
        stored = name;
    const QString key = fullName(d->group, stored);
    // The same value again leaves the file as it is: every value set makes
    // the settings write their whole file anew.
    const QVariant old = d->settings->value(key); // invalid where there is none
    if (old.typeId() == QMetaType::QString && old.toString() == tagged)
        return;
    d->settings->setValue(key, tagged);
}

bool SettingsStore::ValueExists(const QString &name) const
{
    return d->settings && !findValueName(*d->settings, d->group, name).isEmpty();
}

SettingsDataType SettingsStore::GetDataType(const QString &name) const
{
    // Needs no initial value: readRaw sets the type before it can fail, so a closed key or a
    // missing value gives None.
    SettingsDataType t;
    QString p;
    readRaw(name, t, p);
    return t;
}

// Gives the stored spellings of this group's own values; names inside sub-groups are not listed.
QStringList SettingsStore::GetValueNames() const
{
    if (!d->settings)
        return {};
    d->settings->beginGroup(d->group);
    QStringList keys = d->settings->childKeys();
    d->settings->endGroup();
    return keys;
}

QStringList SettingsStore::GetKeyNames() const
{
    if (!d->settings)
        return {};
    d->settings->beginGroup(d->group);
    QStringList groups = d->settings->childGroups();
    d->settings->endGroup();
    return groups;
}

bool SettingsStore::DeleteValue(const QString &name)
{
    if (!d->settings)
        return false;
    const QString stored = findValueName(*d->settings, d->group, name);
    if (stored.isEmpty())
        return false;
    d->settings->remove(fullName(d->group, stored));
    return true;
}

void SettingsStore::WriteString(const QString &name, const QString &value)
{
    // The tag precedes whatever the text holds, so "dword:5" is stored as "sz:dword:5" and reads
    // back as text, not as a number.
    writeRaw(name, QStringLiteral("sz:") + value);
}

void SettingsStore::WriteInteger(const QString &name, std::int32_t value)
{
    writeRaw(name, QStringLiteral("dword:") + QString::number(value));
}

void SettingsStore::WriteInt64(const QString &name, std::int64_t value)
{
    writeRaw(name, QStringLiteral("qword:") + QString::number(qint64(value)));
}

void SettingsStore::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void SettingsStore::WriteFloat(const QString &name, double value)
{
    unsigned char bytes[8];
    // The bytes are stored lowest first whatever the machine's own order, so 1.0 becomes
    // "binary:000000000000f03f".
    std::memcpy(bytes, &value, 8);
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + 8);
    WriteBinaryData(name, QByteArray(reinterpret_cast<const char *>(bytes), 8));
}

void SettingsStore::WriteBinaryData(const QString &name, const QByteArray &data)
{
    writeRaw(name, QStringLiteral("binary:") + QString::fromLatin1(data.toHex()));
}

QString SettingsStore::ReadString(const QString &name) const
{
    SettingsDataType t;
    QString p;
    if (!readRaw(name, t, p) || (t != SettingsDataType::String && t != SettingsDataType::ExpandString))
        throw ERegistryException(invalidType(name));
    return p;
}

std::int32_t SettingsStore::ReadInteger(const QString &name) const
{
    SettingsDataType t;
    QString p;
    if (!readRaw(name, t, p) || t != SettingsDataType::DWord)
        throw ERegistryException(invalidType(name));
    bool ok = false;
    const qint64 v = p.toLongLong(&ok);
    // Accepts signed and unsigned spellings of 32 bits: "-1" and "4294967295" both give -1, while
    // "4294967296" throws.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        throw ERegistryException(invalidType(name));
    return std::int32_t(std::uint32_t(v)); // an unsigned dword reads as its 32 bits
}

std::int64_t SettingsStore::ReadInt64(const QString &name) const
{
    SettingsDataType t;
    QString p;
    if (!readRaw(name, t, p))
        throw ERegistryException(invalidType(name));
    // ReadInteger yields a signed 32-bit number that is then widened, so a dword of 4294967295
    // gives -1 here too.
    if (t == SettingsDataType::DWord)
        return ReadInteger(name);
    if (t != SettingsDataType::QWord)
        throw ERegistryException(invalidType(name));
    bool ok = false;
    const qint64 v = p.toLongLong(&ok);
    if (!ok)
        throw ERegistryException(invalidType(name));
    return v;
}

bool SettingsStore::ReadBool(const QString &name) const
{
    return ReadInteger(name) != 0;
}

QByteArray SettingsStore::ReadBinaryData(const QString &name, int maxSize) const
{
    SettingsDataType t;
    QString p;
    if (!readRaw(name, t, p) || t != SettingsDataType::Binary)
        throw ERegistryException(invalidType(name));
    const QByteArray data = QByteArray::fromHex(p.toLatin1());
    // The limit applies to decoded bytes, not hex digits; data of exactly maxSize bytes passes.
    if (data.size() > maxSize)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    return data;
}

double SettingsStore::ReadFloat(const QString &name) const
{
    SettingsDataType t;
    QString p;
    if (!readRaw(name, t, p) || t != SettingsDataType::Binary)
        throw ERegistryException(invalidType(name));
    QByteArray data = QByteArray::fromHex(p.toLatin1());
    // The memcpy below takes exactly eight bytes, so any other length has to be refused first.
    if (data.size() != 8)
        throw ERegistryException(invalidType(name));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(data.begin(), data.end());
    double v;
    std::memcpy(&v, data.constData(), 8);
    return v;
}

// Leaves the open key as it is, but the file's QSettings is created if needed and stays in files.
bool SettingsStore::KeyExists(const QString &keyPath) const
{
    QSettings &s = d->fileSettings(fileForKey(keyPath));
    QString resolved;
    const QString group = groupForKey(keyPath);
    if (group.isEmpty())
        return !s.allKeys().isEmpty();
    return resolveGroup(s, group, resolved);
}

bool SettingsStore::DeleteKey(const QString &keyPath)
{
    const QString group = groupForKey(keyPath);
    QSettings &s = d->fileSettings(fileForKey(keyPath));
    QString resolved;
    if (!resolveGroup(s, group, resolved))
        return false;
    // An empty group stands for the whole file: "Software\Ekor\App" clears every value in
    // Ekor/App.ini.
    if (resolved.isEmpty())
        s.clear();
    else
        s.remove(resolved);
    // Unlike value changes, a deletion is written at once. An open key stays open, and a later
    // write to it creates its group anew.
    s.sync();
    return true;
}

} // namespace kv
