/*
 * Reads and writes typed settings through one store object, with the key name appended to a root.
 * The overload chosen by the value's type picks the store's typed read or write. Writes go through
 * writeValue, which creates a missing key; reads open the key without creating it and fall back to
 * the default through readOr. Fonts are built on these calls, as a sub-key with one value per
 * property.
 */
#include "qmRegistry.h"

#include "qmUtils.h"

#include <QFont>

namespace {

QString subKey(const QString &AKeyName, const QString &ASub)
{
    // "\View" and "Font" give "\View\Font", so the result keeps the leading backslash that openKey
    // relies on.
    return AKeyName + QLatin1Char('\\') + ASub;
}

} // namespace

// The root stays empty until SetRootKeyName is called; key names are then taken as full paths.
TqmRegistry::TqmRegistry() : FRegistry(std::make_unique<kv::SettingsStore>()) {}

TqmRegistry::TqmRegistry(const QString &ARootKeyName)
    : FRegistry(std::make_unique<kv::SettingsStore>()), FRootKeyName(ARootKeyName)
{
}

TqmRegistry::~TqmRegistry() = default;

bool TqmRegistry::openKey(const QString &AKeyName, bool ACanCreate)
{
    // The names are joined as they stand: root "Base" with "\View" opens "Base\View", but with
    // "View" it would open "BaseView".
    FKeyGood = FRegistry->OpenKey(FRootKeyName + AKeyName, ACanCreate);
    return FKeyGood;
}

void TqmRegistry::closeKey()
{
    FRegistry->CloseKey();
}

// ---------------------------------------------------------------- typed values

void TqmRegistry::SetValue(const QString &AKeyName, const QString &AValueName, int AValue)
{
    // The lambda captures by reference, which is fine because writeValue runs it before returning.
    // It is not run when the key cannot be opened.
    writeValue(AKeyName, [&](kv::SettingsStore &s) { s.WriteInteger(AValueName, AValue); });
}

void TqmRegistry::SetValue(const QString &AKeyName, const QString &AValueName, std::int64_t AValue)
{
    writeValue(AKeyName, [&](kv::SettingsStore &s) { s.WriteInt64(AValueName, AValue); });
}

void TqmRegistry::SetValue(const QString &AKeyName, const QString &AValueName, const QString &AValue)
{
    writeValue(AKeyName, [&](kv::SettingsStore &s) { s.WriteString(AValueName, AValue); });
}

void TqmRegistry::SetValue(const QString &AKeyName, const QString &AValueName, const char *AValue)
{
    // Without this overload a string literal would pick the bool one, since pointer to bool is a
    // built-in conversion and ranks above the one to QString.
    SetValue(AKeyName, AValueName, QString::fromUtf8(AValue));
}

void TqmRegistry::SetValue(const QString &AKeyName, const QString &AValueName, double AValue)
{
    writeValue(AKeyName, [&](kv::SettingsStore &s) { s.WriteFloat(AValueName, AValue); });
}

void TqmRegistry::SetValue(const QString &AKeyName, const QString &AValueName, bool AValue)
{
    writeValue(AKeyName, [&](kv::SettingsStore &s) { s.WriteBool(AValueName, AValue); });
}

namespace {

template <typename T, typename R> T readOr(kv::SettingsStore &s, const QString &name, T def, R read)
{
    // Only a missing value gives the default. One that exists goes to the typed read, whose
    // exception passes through to the caller.
    if (!s.ValueExists(name))
        return def;
    return read(s);
}

} // namespace

int TqmRegistry::GetValue(const QString &AKeyName, const QString &AValueName, int ADefault)
{
    // Declared before the key is opened, so the key is closed on the default return, after the
    // read and when the read throws. The other reads follow the same pattern.
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, false))
        return ADefault;
    return readOr(*FRegistry, AValueName, ADefault, [&](kv::SettingsStore &s) { return s.ReadInteger(AValueName); });
}

std::int64_t TqmRegistry::GetValue(const QString &AKeyName, const QString &AValueName, std::int64_t ADefault)
{
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, false))
        return ADefault;
    return readOr(*FRegistry, AValueName, ADefault, [&](kv::SettingsStore &s) { return s.ReadInt64(AValueName); });
}

QString TqmRegistry::GetValue(const QString &AKeyName, const QString &AValueName, const QString &ADefault)
{
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, false))
        return ADefault;
    return readOr(*FRegistry, AValueName, ADefault, [&](kv::SettingsStore &s) { return s.ReadString(AValueName); });
}

QString TqmRegistry::GetValue(const QString &AKeyName, const QString &AValueName, const char *ADefault)
{
    // Needed for the same reason as the const char* SetValue: a literal default must not select
    // the bool overload.
    return GetValue(AKeyName, AValueName, QString::fromUtf8(ADefault));
}

double TqmRegistry::GetValue(const QString &AKeyName, const QString &AValueName, double ADefault)
{
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, false))
        return ADefault;
    return readOr(*FRegistry, AValueName, ADefault, [&](kv::SettingsStore &s) { return s.ReadFloat(AValueName); });
}

bool TqmRegistry::GetValue(const QString &AKeyName, const QString &AValueName, bool ADefault)
{
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, false))
        return ADefault;
    return readOr(*FRegistry, AValueName, ADefault, [&](kv::SettingsStore &s) { return s.ReadBool(AValueName); });
}

// ---------------------------------------------------------------- fonts

void TqmRegistry::SetValue(const QString &AKeyName, const QString &AValueName, const QFont &AFont, TColor AFontColor)
{
    const QString key = subKey(AKeyName, AValueName);
    SetValue(key, QStringLiteral("Name"), AFont.family());
    SetValue(key, QStringLiteral("Color"), AFontColor);
    // A font sized in pixels reports -1 for both sizes, so int(-1 + 0.5) stores 0, which the
    // reading side ignores.
    SetValue(key, QStringLiteral("Size"), AFont.pointSize() > 0 ? AFont.pointSize() : int(AFont.pointSizeF() + 0.5));
    SetValue(key, QStringLiteral("Bold"), AFont.bold());
    SetValue(key, QStringLiteral("Italic"), AFont.italic());
    SetValue(key, QStringLiteral("UnderLine"), AFont.underline());
    SetValue(key, QStringLiteral("StrikeOut"), AFont.strikeOut());
}

void TqmRegistry::GetValue(const QString &AKeyName, const QString &AValueName, QFont &AFont, TColor *AFontColor)
{
    const QString key = subKey(AKeyName, AValueName);
    // Each property is read by its own call. If a later one throws for a wrong data type, the
    // properties already set stay changed.
    AFont.setFamily(GetValue(key, QStringLiteral("Name"), AFont.family()));
    // The caller must set the colour beforehand, as it serves as the default.
    if (AFontColor)
        *AFontColor = GetValue(key, QStringLiteral("Color"), *AFontColor);
    // For a pixel-sized font with no stored size the default is -1, so the test below leaves its
    // pixel size alone.
    const int size = GetValue(key, QStringLiteral("Size"), AFont.pointSize());
    if (size > 0)
        AFont.setPointSize(size);
    // The default is false, not the current style: a bold font read from a missing key keeps its
    // family but comes back not bold.
    AFont.setBold(GetValue(key, QStringLiteral("Bold"), false));
    AFont.setItalic(GetValue(key, QStringLiteral("Italic"), false));
    AFont.setUnderline(GetValue(key, QStringLiteral("UnderLine"), false));
    AFont.setStrikeOut(GetValue(key, QStringLiteral("StrikeOut"), false));
}
