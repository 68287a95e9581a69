#pragma once
// The program-wide number format and the number-text helpers of the whole
// program.
//
// One process-wide record holds the decimal separator (and thousands
// separator, date and time patterns) taken from the user's locale at first
// use. Code that must write "." for a while switches it with
// TScopedDecimalSeparator, which restores the previous separator when it goes
// out of scope. The record is changed on the UI thread only; worker threads
// take a copy (ProgramFormatSettings() by value) before they start.
#include "kvErrors.h"

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>

struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString ShortDateFormat = QStringLiteral("dd-MM-yyyy"); // QDate::toString pattern
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");    // QTime::toString pattern

    // The settings of a locale, taken as they are.
    static TFormatSettings FromLocale(const QLocale &locale);
    // Invariant settings: "." decimal separator, "," thousands separator.
    static TFormatSettings Invariant();
};

// The process-wide record (initialised from QLocale::system() on first use).
TFormatSettings &ProgramFormatSettings();
// Sets the record back to the user's locale.
void ResetProgramFormatSettings();
// The locale settings of the user, unchanged by the program (what the record
// started from).
const TFormatSettings &UserLocaleFormatSettings();

// Sets the program-wide decimal separator for the lifetime of the object; the
// thousands separator follows the rule of MakeFormatSettings ("." -> ",",
// "," -> "."). The previous settings come back on destruction.
class TScopedDecimalSeparator
{
public:
    explicit TScopedDecimalSeparator(QChar decimalSeparator);
    ~TScopedDecimalSeparator();
    TScopedDecimalSeparator(const TScopedDecimalSeparator &) = delete;
    TScopedDecimalSeparator &operator=(const TScopedDecimalSeparator &) = delete;

private:
    TFormatSettings FSaved;
};

// Replaces the whole program-wide record for the lifetime of the object.
class TScopedFormatSettings
{
public:
    explicit TScopedFormatSettings(const TFormatSettings &settings);
    ~TScopedFormatSettings();
    TScopedFormatSettings(const TScopedFormatSettings &) = delete;
    TScopedFormatSettings &operator=(const TScopedFormatSettings &) = delete;

private:
    TFormatSettings FSaved;
};

// General float form: rounded to 15 significant digits, the fewest digits that
// show that rounding, no trailing zeros, no thousands separator; scientific
// ("1.5E-6", "1E20") when the magnitude is below 0.00001 or the integer part
// needs more than 15 digits. NaN and infinities give "NAN", "INF", "-INF".
QString FloatToStrGeneral(double value, QChar decimalSeparator);
QString FloatToStrGeneral(double value); // program-wide separator

// Fixed form with exactly `decimals` decimals (at least one integer digit);
// `decimals` 0 gives a rounded whole number.
QString FloatToStrFixed(double value, int decimals, QChar decimalSeparator);
QString FloatToStrFixed(double value, int decimals); // program-wide separator

// Strict conversion: surrounding blanks, an optional sign, digits with at most
// one decimal separator, an optional exponent ("e"/"E", optional sign, digits);
// "INF", "-INF", "NAN" in any case. No thousands separators. False (value
// untouched) for anything else, the empty text included.
bool TryStrToFloat(const QString &text, double &value, QChar decimalSeparator);
// The same, raising EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString &text, QChar decimalSeparator);
double StrToFloat(const QString &text, const TFormatSettings &settings);

// Date and time as "<short date> <long time>" in the given settings.
QString DateTimeToStr(const QDateTime &dateTime, const TFormatSettings &settings);
QString DateTimeToStr(const QDateTime &dateTime); // program-wide settings
