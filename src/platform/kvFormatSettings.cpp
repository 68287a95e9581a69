/*
 * Holds the process-wide format record and converts floating-point numbers to and from text, and
 * date-times to text. The record starts as a copy of the user's locale settings. Overloads without
 * a separator or settings argument read it at the moment of the call, so the scoped classes change
 * their output until they put the saved copy back. Number text is built and parsed with "."
 * inside, and the caller's separator is exchanged at the edge.
 */
#include "kvFormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// A locale gives its separators as strings, while the record holds one QChar, so just the first is
// kept.
QChar firstChar(const QString &s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.at(0);
}

// Built on the first call as a separate copy, so changes to it leave UserLocaleFormatSettings() as
// it was.
TFormatSettings &globalSettings()
{
    static TFormatSettings settings = UserLocaleFormatSettings();
    return settings;
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings fs;
    fs.DecimalSeparator = firstChar(locale.decimalPoint(), QLatin1Char('.'));
    fs.ThousandSeparator = firstChar(locale.groupSeparator(), QLatin1Char(','));
    fs.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    fs.LongTimeFormat = locale.timeFormat(QLocale::LongFormat);
    // Time-zone names in a long time pattern are no part of the time text.
    fs.LongTimeFormat.remove(QLatin1Char('t'));
    // Removing the zone letter can leave a blank behind: "HH:mm:ss t" becomes "HH:mm:ss".
    fs.LongTimeFormat = fs.LongTimeFormat.trimmed();
    if (fs.ShortDateFormat.isEmpty())
        fs.ShortDateFormat = QStringLiteral("dd-MM-yyyy");
    if (fs.LongTimeFormat.isEmpty())
        fs.LongTimeFormat = QStringLiteral("HH:mm:ss");
    return fs;
}

TFormatSettings TFormatSettings::Invariant()
{
    // The member defaults of the struct are the invariant settings, so changing a default changes
    // this result too.
    return TFormatSettings();
}

// The system locale is read once; a later change of it is not seen.
const TFormatSettings &UserLocaleFormatSettings()
{
    static const TFormatSettings settings = TFormatSettings::FromLocale(QLocale::system());
    return settings;
}

TFormatSettings &ProgramFormatSettings()
{
    return globalSettings();
}

void ResetProgramFormatSettings()
{
    globalSettings() = UserLocaleFormatSettings();
}

// The whole record is saved before the body changes it. A null separator keeps the current decimal
// separator but still sets the thousands separator to match. With a decimal separator other than
// "." or "," the thousands separator stays as it was.
TScopedDecimalSeparator::TScopedDecimalSeparator(QChar decimalSeparator) : FSaved(globalSettings())
{
    TFormatSettings &fs = globalSettings();
    if (!decimalSeparator.isNull())
        fs.DecimalSeparator = decimalSeparator;
    if (fs.DecimalSeparator == QLatin1Char('.'))
        fs.ThousandSeparator = QLatin1Char(',');
    else if (fs.DecimalSeparator == QLatin1Char(','))
        fs.ThousandSeparator = QLatin1Char('.');
}

// Puts back the whole record, so other changes made to it meanwhile are lost too. Nested objects
// must end in reverse order of creation, as local variables do.
TScopedDecimalSeparator::~TScopedDecimalSeparator()
{
    globalSettings() = FSaved;
}

TScopedFormatSettings::TScopedFormatSettings(const TFormatSettings &settings) : FSaved(globalSettings())
{
    globalSettings() = settings;
}

TScopedFormatSettings::~TScopedFormatSettings()
{
    globalSettings() = FSaved;
}

// Rounds once to 15 digits in scientific form, then lays those digits out again: 1234.5 gives
// digits "12345" and exponent 3, hence "1234.5".
QString FloatToStrGeneral(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal as well and loses its sign.
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits: [-]d.dddddddddddddde[+-]xx
    char buf[64];
    // One digit before the point and 14 after it make the 15. The longest result, with a
    // three-digit exponent, is far shorter than the buffer.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const char *p = buf;
    const char *const end = res.ptr;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && n < 15)
            digits[n++] = *p;
    int exponent = 0;
    if (p < end && *p == 'e') {
        ++p;
        // from_chars accepts a minus sign but no plus sign.
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    // At least one digit stays, since the layouts below read digits[0].
    while (n > 1 && digits[n - 1] == '0')
        --n;

    // Assembled in bytes with '.' first; the separator is put in at the end.
    char out[48];
    int k = 0;
    int dot = -1;
    if (negative)
        out[k++] = '-';
    // The exponent is that of the rounded value. 0.00001 (exponent -5) is still written out, while
    // 0.000001 gives "1E-6" and 1e15, with 16 integer digits, gives "1E15".
    if (exponent < -5 || exponent >= 15) {
        out[k++] = digits[0];
        if (n > 1) {
            dot = k;
            out[k++] = '.';
            for (int i = 1; i < n; ++i)
                out[k++] = digits[i];
        }
        out[k++] = 'E';
        const auto e = std::to_chars(out + k, out + sizeof out, exponent);
        k = static_cast<int>(e.ptr - out);
    } else if (exponent < 0) {
        out[k++] = '0';
        dot = k;
        out[k++] = '.';
        // 0.00125 has digits "125" and exponent -3, so two zeros follow the point.
        for (int i = 0; i < -exponent - 1; ++i)
            out[k++] = '0';
        for (int i = 0; i < n; ++i)
            out[k++] = digits[i];
    } else {
        // Zeros dropped above are filled in again up to the units: "12" with exponent 3 gives
        // "1200".
        for (int i = 0; i <= exponent; ++i)
            out[k++] = i < n ? digits[i] : '0';
        if (n > exponent + 1) {
            dot = k;
            out[k++] = '.';
            for (int i = exponent + 1; i < n; ++i)
                out[k++] = digits[i];
        }
    }
    QString text = QString::fromLatin1(out, k);
    // Each byte became one QChar, so the byte position of the point is also its position in the
    // text.
    if (dot >= 0 && decimalSeparator != QLatin1Char('.'))
        text[dot] = decimalSeparator;
    return text;
}

QString FloatToStrGeneral(double value)
{
    return FloatToStrGeneral(value, globalSettings().DecimalSeparator);
}

QString FloatToStrFixed(double value, int decimals, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (decimals < 0)
        decimals = 0;
    // The limit bounds the text length: 309 integer digits at most, a point, 30 decimals and a
    // sign fit the buffer of 400.
    if (decimals > 30)
        decimals = 30;
    std::string buf(400, '\0');
    int len = std::snprintf(buf.data(), buf.size(), "%.*f", decimals, value);
    if (len < 0)
        return QString();
    if (static_cast<std::size_t>(len) >= buf.size()) {
        buf.resize(static_cast<std::size_t>(len) + 1);
        len = std::snprintf(buf.data(), buf.size(), "%.*f", decimals, value);
    }
    buf.resize(static_cast<std::size_t>(len));
    // "-0.00" reads better as "0.00"
    if (buf[0] == '-' && buf.find_first_not_of("-0.") == std::string::npos)
        buf.erase(0, 1);
    QString out = QString::fromLatin1(buf.data(), static_cast<qsizetype>(buf.size()));
    if (decimalSeparator != QLatin1Char('.')) {
        const qsizetype dot = out.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            out[dot] = decimalSeparator;
    }
    return out;
}

QString FloatToStrFixed(double value, int decimals)
{
    return FloatToStrFixed(value, decimals, globalSettings().DecimalSeparator);
}

// Checks the syntax by hand while copying the number to a plain form for from_chars: "-1,5e3" with
// separator "," is copied as "1.5e3", and the sign is applied last, giving -1500.
bool TryStrToFloat(const QString &text, double &value, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QString upper = t.toUpper();
    if (upper == QLatin1String("NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (upper == QLatin1String("INF") || upper == QLatin1String("+INF")) {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (upper == QLatin1String("-INF")) {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }

    std::string s;
    s.reserve(static_cast<std::size_t>(t.size()));
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    int mantissaDigits = 0;
    // Comparing with '0' to '9' refuses the digits of other scripts, so the cast to char loses
    // nothing.
    while (i < n && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9') {
        s += static_cast<char>(t.at(i).unicode());
        ++mantissaDigits;
        ++i;
    }
    if (i < n && t.at(i) == decimalSeparator) {
        s += '.';
        ++i;
        while (i < n && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9') {
            s += static_cast<char>(t.at(i).unicode());
            ++mantissaDigits;
            ++i;
        }
    }
    // Digits on both sides of the separator are counted together, so ".5" and "5." pass but "."
    // alone does not.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        s += 'e';
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
            s += static_cast<char>(t.at(i).unicode());
            ++i;
        }
        int expDigits = 0;
        while (i < n && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9') {
            s += static_cast<char>(t.at(i).unicode());
            ++expDigits;
            ++i;
        }
        // An exponent letter needs digits after it: "1e" and "1e+" are refused.
        if (expDigits == 0)
            return false;
    }
    // Whatever was not consumed makes the text invalid, such as the "," in "1,234.5" when the
    // separator is ".".
    if (i != n)
        return false;
    double v = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives an infinity, underflow 0, as the run-time library does.
        const bool tiny = s.find("e-") != std::string::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return false;
    }
    // Assigned only once everything has passed, so a failed call leaves the caller's variable
    // alone.
    value = negative ? -v : v;
    return true;
}

double StrToFloat(const QString &text, QChar decimalSeparator)
{
    double v = 0.0;
    if (!TryStrToFloat(text, v, decimalSeparator))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

double StrToFloat(const QString &text, const TFormatSettings &settings)
{
    return StrToFloat(text, settings.DecimalSeparator);
}

// An invalid date or time adds empty text, so a null date-time gives just the blank between them.
QString DateTimeToStr(const QDateTime &dateTime, const TFormatSettings &settings)
{
    return dateTime.date().toString(settings.ShortDateFormat) + QLatin1Char(' ')
           + dateTime.time().toString(settings.LongTimeFormat);
}

QString DateTimeToStr(const QDateTime &dateTime)
{
    return DateTimeToStr(dateTime, globalSettings());
}
