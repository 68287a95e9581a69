#pragma once
// Number text of the geostatistics parameter and data files: always "." as
// decimal separator, whatever the user's locale.
#include <QString>

namespace kvgslib {

// Shortest general form, up to 15 significant digits ("1E21", "0.5", "150").
QString G(double AValue);
// Fixed with N decimals; magnitudes of 1E18 or more in the general form.
QString F(double AValue, int ADecimals);
// "############.##########": up to ten decimals, trailing zeros and a bare
// point dropped, no zero before the point (".5", "500"); 0 gives "0".
QString H(double AValue);
// "0.##############": at least one integer digit, up to 14 decimals.
QString TablePicture(double AValue);
// One digit, 14 decimals, "E", sign and at least three exponent digits:
// "1.50000000000000E+000".
QString E15(double AValue);
// The same into a buffer of at least 32 characters; returns the length.
int E15(double AValue, char *ABuffer);
// Scientific right-aligned in 23 characters with four exponent digits:
// " 1.00000000000000E+0002".
QString E23(double AValue);

} // namespace kvgslib
