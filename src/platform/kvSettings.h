#pragma once
// Per-user settings store: keys holding typed values, kept in INI files under
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
//
// Key paths are written with backslashes, as "Software\Ekor\Kalvora3D\GeneralSettings".
// A leading "Software" is dropped; the next two parts name the file
// (<config>/<part1>/<part2>.ini, so "Software\Ekor\Kalvora3D" is
// Ekor/Kalvora3D.ini), and the remaining parts are groups inside it. A path
// of fewer parts uses <config>/Ekor/Settings.ini with the parts as groups.
//
// Every value carries its data type in the stored text, so that a read of the
// wrong type is detected as it would be in a typed store:
//   sz:<text>          text
//   expand_sz:<text>   text (read like sz)
//   dword:<n>          32-bit integer (decimal)
//   qword:<n>          64-bit integer (decimal)
//   binary:<hex>       bytes, two hex digits each
// A value stored without a known tag (edited by hand) reads as text.
//
// All stores of the process on one file see each other's writes at once.
// Writes are kept in memory and written to the file together: on Flush, when
// the store is destroyed, and when the program ends.
// A store is used by one thread at a time.
#include "kvErrors.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>

// Errors of typed reads: "Invalid data type for '<name>'" and
// "Failed to get data for '<name>'".
class ERegistryException : public kv::EKvError
{
public:
    explicit ERegistryException(const QString &message) : kv::EKvError(message) {}
};

namespace kv {

enum class SettingsDataType { None, String, ExpandString, DWord, QWord, Binary };

class SettingsStore
{
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // Opens a key (full path, backslashes). With canCreate the key is made
    // when missing; without it, opening fails when the key has no values and
    // no sub-keys. Closes any key open before.
    bool OpenKey(const QString &keyPath, bool canCreate);
    void CloseKey();
    bool KeyIsOpen() const;
    QString CurrentPath() const { return FCurrentPath; }

    // ---- on the open key ----
    bool ValueExists(const QString &name) const;
    SettingsDataType GetDataType(const QString &name) const;
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;
    bool DeleteValue(const QString &name);

    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, std::int32_t value);
    void WriteInt64(const QString &name, std::int64_t value);
    void WriteBool(const QString &name, bool value);
    void WriteFloat(const QString &name, double value); // 8 bytes binary, little-endian
    void WriteBinaryData(const QString &name, const QByteArray &data);

    // Raise ERegistryException when the value is missing or of another type.
    QString ReadString(const QString &name) const;       // sz or expand_sz
    std::int32_t ReadInteger(const QString &name) const; // dword
    std::int64_t ReadInt64(const QString &name) const;   // qword, or dword (sign-extended)
    bool ReadBool(const QString &name) const;            // dword, non-zero is true
    double ReadFloat(const QString &name) const;         // binary of exactly 8 bytes
    // Binary data of at most maxSize bytes ("Failed to get data" when larger).
    QByteArray ReadBinaryData(const QString &name, int maxSize) const;

    // ---- whole keys (full paths) ----
    bool KeyExists(const QString &keyPath) const;
    bool DeleteKey(const QString &keyPath);

    // Settings file and group of a full key path (see above).
    static QString fileForKey(const QString &keyPath);
    static QString groupForKey(const QString &keyPath);
    // Writes pending changes of every file this store has opened to disk.
    void Flush();

    struct Impl; // opaque

private:
    bool readRaw(const QString &name, SettingsDataType &type, QString &payload) const;
    void writeRaw(const QString &name, const QString &tagged);

    std::unique_ptr<Impl> d;
    QString FCurrentPath;
};

} // namespace kv
