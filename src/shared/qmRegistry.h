#pragma once
// Typed per-user settings of the program: values, fonts, form placement,
// grid column widths and action shortcuts under a root key.
//
// Roots in use: "Software\Ekor\Kalvora3D" (the program-wide store) and
// "Software\Ekor\Shared" (the library dialogs, under "\<program>\<form>").
// Key names passed by callers begin with "\" ("\GeneralSettings"); the empty
// key name is the root itself. Values live in the settings files of
// kvSettings.h (one INI file per root, keys as groups, types kept).
//
// Every call opens its key, works and closes it again. A key that cannot be
// opened makes a write do nothing and a read return its default. A value that
// exists with another data type than the read expects raises
// ERegistryException ("Invalid data type for '<name>'"); the key is closed
// first.
//
// 64-bit integers are stored with all their bits and read back whole (a value
// stored by an older 32-bit write reads as that 32-bit number).
#include "kvColor.h"
#include "kvSettings.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>

class QAction;
class QFont;
class QWidget;

class TqmRegistry
{
public:
    TqmRegistry();
    explicit TqmRegistry(const QString &ARootKeyName);
    ~TqmRegistry();
    TqmRegistry(const TqmRegistry &) = delete;
    TqmRegistry &operator=(const TqmRegistry &) = delete;

    QString RootKeyName() const { return FRootKeyName; }
    void SetRootKeyName(const QString &AValue) { FRootKeyName = AValue; }
    // Result of the last key opening.
    bool KeyGood() const { return FKeyGood; }

    // "\" + the form's object name cut before its first "_"; "\" for no form.
    static QString GetFormKeyName(const QWidget *AForm);

    // ---- typed values ----
    void SetValue(const QString &AKeyName, const QString &AValueName, int AValue);
    void SetValue(const QString &AKeyName, const QString &AValueName, std::int64_t AValue);
    void SetValue(const QString &AKeyName, const QString &AValueName, const QString &AValue);
    void SetValue(const QString &AKeyName, const QString &AValueName, const char *AValue);
    void SetValue(const QString &AKeyName, const QString &AValueName, double AValue);
    void SetValue(const QString &AKeyName, const QString &AValueName, bool AValue);

    void SetValue(const QWidget *AForm, const QString &AValueName, int AValue);
    void SetValue(const QWidget *AForm, const QString &AValueName, std::int64_t AValue);
    void SetValue(const QWidget *AForm, const QString &AValueName, const QString &AValue);
    void SetValue(const QWidget *AForm, const QString &AValueName, const char *AValue);
    void SetValue(const QWidget *AForm, const QString &AValueName, double AValue);
    void SetValue(const QWidget *AForm, const QString &AValueName, bool AValue);

    int GetValue(const QString &AKeyName, const QString &AValueName, int ADefault);
    std::int64_t GetValue(const QString &AKeyName, const QString &AValueName, std::int64_t ADefault);
    QString GetValue(const QString &AKeyName, const QString &AValueName, const QString &ADefault);
    QString GetValue(const QString &AKeyName, const QString &AValueName, const char *ADefault);
    double GetValue(const QString &AKeyName, const QString &AValueName, double ADefault);
    bool GetValue(const QString &AKeyName, const QString &AValueName, bool ADefault);

    int GetValue(const QWidget *AForm, const QString &AValueName, int ADefault);
    std::int64_t GetValue(const QWidget *AForm, const QString &AValueName, std::int64_t ADefault);
    QString GetValue(const QWidget *AForm, const QString &AValueName, const QString &ADefault);
    QString GetValue(const QWidget *AForm, const QString &AValueName, const char *ADefault);
    double GetValue(const QWidget *AForm, const QString &AValueName, double ADefault);
    bool GetValue(const QWidget *AForm, const QString &AValueName, bool ADefault);

    // qint64 (long long) forms of the 64-bit overloads, where std::int64_t is long.
    template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<T, std::int64_t>) void SetValue(const QString &AKeyName,
                                                                                             const QString &AValueName,
                                                                                             T AValue)
    {
        SetValue(AKeyName, AValueName, static_cast<std::int64_t>(AValue));
    }
    template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<T, std::int64_t>) void SetValue(const QWidget *AForm,
                                                                                             const QString &AValueName,
                                                                                             T AValue)
    {
        SetValue(AForm, AValueName, static_cast<std::int64_t>(AValue));
    }
    template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<T, std::int64_t>) T
        GetValue(const QString &AKeyName, const QString &AValueName, T ADefault)
    {
        return static_cast<T>(GetValue(AKeyName, AValueName, static_cast<std::int64_t>(ADefault)));
    }
    template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<T, std::int64_t>) T
        GetValue(const QWidget *AForm, const QString &AValueName, T ADefault)
    {
        return static_cast<T>(GetValue(AForm, AValueName, static_cast<std::int64_t>(ADefault)));
    }

    // ---- fonts: sub-key <key>\<value name> with "Name", "Color", "Size",
    // "Bold", "Italic", "UnderLine", "StrikeOut". The colour is the font's
    // colour as a 32-bit integer (red + 256 green + 65536 blue).
    void SetValue(const QString &AKeyName, const QString &AValueName, const QFont &AFont, TColor AFontColor = clBlack);
    void SetValue(const QWidget *AForm, const QString &AValueName, const QFont &AFont, TColor AFontColor = clBlack);
    // Reads into the font (and the colour when given); the current name,
    // colour and size are the defaults; the style is cleared and set from the
    // stored flags.
    void GetValue(const QString &AKeyName, const QString &AValueName, QFont &AFont, TColor *AFontColor = nullptr);
    void GetValue(const QWidget *AForm, const QString &AValueName, QFont &AFont, TColor *AFontColor = nullptr);

    // ---- form placement: "FormTop", "FormLeft", "FormWidth", "FormHeight",
    // "FormWindowState" (1 byte: 0 normal, 1 minimised, 2 maximised).
    // A form whose minimum and maximum sizes are equal counts as a fixed-size
    // dialog: only its position is restored.
    void SetValue(const QString &AKeyName, const QWidget *AForm);
    void SetValue(const QWidget *AForm);
    void GetValue(const QString &AKeyName, QWidget *AForm);
    void GetValue(QWidget *AForm);

    // ---- column widths "Col <i>" of a table view (QTableView or QTableWidget);
    // any other widget raises "TqmRegistry.SetColWidths: Unsupported grid type"
    // (or GetColWidths) when its key opens.
    void SetColWidths(const QString &AKeyName, QWidget *AGrid);
    void SetColWidths(const QWidget *AForm, const QString &GridName, QWidget *AGrid);
    void GetColWidths(const QString &AKeyName, QWidget *AGrid);
    void GetColWidths(const QWidget *AForm, const QString &GridName, QWidget *AGrid);

    // ---- shortcuts "Action_<object name>" of the actions whose tag byte has
    // the flag 8, as portable text ("Ctrl+S"; "" for none).
    void SetActionShortcuts(const QString &AKeyName, const QList<QAction *> &AActionList);
    void SetActionShortcuts(const QWidget *AForm, const QString &AKeyName, const QList<QAction *> &AActionList);
    void GetActionShortcuts(const QString &AKeyName, const QList<QAction *> &AActionList);
    void GetActionShortcuts(const QWidget *AForm, const QString &AKeyName, const QList<QAction *> &AActionList);

private:
    bool openKey(const QString &AKeyName, bool ACanCreate);
    void closeKey();
    // Closes the store's key on every way out of an operation.
    class TKeyCloser
    {
    public:
        explicit TKeyCloser(kv::SettingsStore &s) : FStore(s) {}
        ~TKeyCloser() { FStore.CloseKey(); }

    private:
        kv::SettingsStore &FStore;
    };
    template <typename F> void writeValue(const QString &AKeyName, F &&write)
    {
        TKeyCloser closer(*FRegistry);
        if (openKey(AKeyName, true))
            write(*FRegistry);
    }

    std::unique_ptr<kv::SettingsStore> FRegistry;
    QString FRootKeyName;
    bool FKeyGood = false;
};
