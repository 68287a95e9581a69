/*
 * Carries four style flags between a QFont and a bit set, in both directions.
 */
#pragma once
// Font style set (bold, italic, underline, strike-out; bit values 1, 2, 4, 8)
// and its mapping onto QFont.
#include "kvEnumSet.h"

#include <QFont>

// The order fixes the bit values: fsStrikeOut has ordinal 3, hence bit value 8.
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = kv::EnumSet<TFontStyle>;

inline TFontStyles FontStylesOf(const QFont &font)
{
    TFontStyles s;
    if (font.bold())
        s += TFontStyle::fsBold;
    if (font.italic())
        s += TFontStyle::fsItalic;
    if (font.underline())
        s += TFontStyle::fsUnderline;
    if (font.strikeOut())
        s += TFontStyle::fsStrikeOut;
    return s;
}

// Styles absent from the set are switched off; without bold the weight becomes normal, so a light
// weight is lost.
inline void SetFontStyles(QFont &font, TFontStyles s)
{
    font.setBold(s.contains(TFontStyle::fsBold));
    font.setItalic(s.contains(TFontStyle::fsItalic));
    font.setUnderline(s.contains(TFontStyle::fsUnderline));
    font.setStrikeOut(s.contains(TFontStyle::fsStrikeOut));
}
