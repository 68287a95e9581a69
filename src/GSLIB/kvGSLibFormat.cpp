/*
 * Turns doubles into text for GSLIB files. The fixed forms start from F, and StripZeros shortens
 * them for H and TablePicture. The scientific forms start from a 14-decimal snprintf and then
 * adjust the number of exponent digits.
 */
#include "kvGSLibFormat.h"

#include "kvFormatSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kvgslib {

QString G(double AValue)
{
    return FloatToStrGeneral(AValue, QLatin1Char('.'));
}

QString F(double AValue, int ADecimals)
{
    if (std::abs(AValue) >= 1e18)
        return G(AValue);
    return FloatToStrFixed(AValue, ADecimals, QLatin1Char('.'));
}

namespace {
QString StripZeros(QString s)
{
    // "500.0000000000" loses its zeros and then the bare point, while "500" has no point and keeps
    // its zeros.
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    if (s == "-0")
        s = "0";
    return s;
}

// Scientific text with the given exponent width.
QString Scientific(double AValue, int AExpDigits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14E", AValue);
    QString s = QString::fromLatin1(buf);
    int e = s.indexOf('E');
    if (e < 0)
        return s; // inf, nan
    QString mant = s.left(e);
    QChar sign = s.at(e + 1);
    QString digits = s.mid(e + 2);
    // Cuts or pads the exponent to the wanted width: with four digits "02" becomes "0002".
    while (digits.size() > AExpDigits && digits.startsWith('0'))
        digits.remove(0, 1);
    while (digits.size() < AExpDigits)
        digits.prepend('0');
    return mant + 'E' + sign + digits;
}
} // namespace

QString H(double AValue)
{
    QString s = StripZeros(F(AValue, 10));
    if (s.startsWith("0."))
        s.remove(0, 1);
    else if (s.startsWith("-0."))
        s.remove(1, 1);
    return s;
}

QString TablePicture(double AValue)
{
    return StripZeros(F(AValue, 14));
}

QString E15(double AValue)
{
    char buf[40];
    return QString::fromLatin1(buf, E15(AValue, buf));
}

int E15(double AValue, char *ABuffer)
{
    int n = std::snprintf(ABuffer, 32, "%.14E", AValue);
    // "d.ddddddddddddddE+dd": widen a two-digit exponent to three digits.
    if (n > 4 && ABuffer[n - 3] != 'E' && ABuffer[n - 4] == 'E') {
        // Shifting starts at the end so that no digit is overwritten: "E+02" becomes "E+002".
        ABuffer[n + 1] = '\0';
        ABuffer[n] = ABuffer[n - 1];
        ABuffer[n - 1] = ABuffer[n - 2];
        ABuffer[n - 2] = '0';
        ++n;
    }
    return n;
}

QString E23(double AValue)
{
    QString s = Scientific(AValue, 4);
    // A positive finite number takes 22 characters and gets one blank; a minus sign fills that
    // place.
    return s.rightJustified(23, ' ');
}

} // namespace kvgslib
