#pragma once
// Keyboard and mouse-button state that goes with a mouse event: which of
// Shift, Alt and Ctrl are down, which mouse buttons are held, and whether the
// event belongs to a double click.
#include "kvEnumSet.h"

#include <Qt>

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

using TShiftState = kv::EnumSet<TShiftStateItem>;

// The shift state of a Qt mouse event.
inline TShiftState ShiftStateFromQt(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons,
                                    bool ADoubleClick = false)
{
    TShiftState s;
    if (AModifiers & Qt::ShiftModifier)
        s += TShiftStateItem::ssShift;
    if (AModifiers & Qt::AltModifier)
        s += TShiftStateItem::ssAlt;
    if (AModifiers & Qt::ControlModifier)
        s += TShiftStateItem::ssCtrl;
    if (AButtons & Qt::LeftButton)
        s += TShiftStateItem::ssLeft;
    if (AButtons & Qt::RightButton)
        s += TShiftStateItem::ssRight;
    if (AButtons & Qt::MiddleButton)
        s += TShiftStateItem::ssMiddle;
    if (ADoubleClick)
        s += TShiftStateItem::ssDouble;
    return s;
}
