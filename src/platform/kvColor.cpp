/*
 * Resolves stored colour values to plain red, green and blue, looking system colours up in the
 * current palette, and converts them to and from QColor.
 */
#include "kvColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace kv {

namespace {
QPalette currentPalette()
{
    // Without a GUI application object a default palette stands in.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return QPalette();
}
} // namespace

TColor colorToRGB(TColor c)
{
    // Just a full 0xFF top byte counts as a system colour, so clNone (0x1FFFFFFF) comes out as
    // white.
    if (!isSystemColor(c))
        return c & 0x00FFFFFF;
    const QPalette pal = currentPalette();
    QColor q;
    switch (static_cast<std::uint32_t>(c) & 0xFFu) {
    case 0x05: q = pal.color(QPalette::Base); break;       // window background
    case 0x08: q = pal.color(QPalette::Text); break;       // window text
    case 0x0F: q = pal.color(QPalette::Button); break;     // button face
    case 0x12: q = pal.color(QPalette::ButtonText); break; // button text
    case 0x0D: q = pal.color(QPalette::Highlight); break;
    case 0x0E: q = pal.color(QPalette::HighlightedText); break;
    default: q = pal.color(QPalette::Window); break;
    }
    return rgbColor(q.red(), q.green(), q.blue());
}

QColor toQColor(TColor c)
{
    const TColor rgb = colorToRGB(c);
    return QColor(redOf(rgb), greenOf(rgb), blueOf(rgb));
}

TColor fromQColor(const QColor &c)
{
    // Colours in other models, such as HSV, are converted first; alpha is dropped.
    const QColor rgb = c.toRgb();
    return rgbColor(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace kv
