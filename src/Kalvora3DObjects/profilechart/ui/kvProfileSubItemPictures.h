#pragma once
// Pictures of the document planes in profile windows: beside each stack (a
// well, a 1D model) of the profile, every picture of a document sub-object
// that is active and shown in profiles, between the chart heights of its top
// and bottom elevation, as wide as its aspect ratio makes it.
#include "kvSubObjectPlanes.h"

#include <QRectF>

class IekChartAxisMap;
class QPainter;
class TekChartSeries;

// Pixels between a stack's bar and the pictures beside it.
constexpr double ProfilePictureGap = 4;

// Where a picture of APictureWidth x APictureHeight pixels goes: from ATop
// to ABottom (chart pixels) and, by APosition, left of, centred on or right
// of (also for spphNone) the bar of width ABarWidth centred at AX. Empty for
// an empty picture.
QRectF ProfilePictureRect(TekSubPlanePositionH APosition, double AX, double ABarWidth, double ATop, double ABottom,
                          int APictureWidth, int APictureHeight);

// Draws the pictures of a stack series (nothing for other series).
void DrawSubItemPictures(const TekChartSeries &ASeries, QPainter &APainter, const IekChartAxisMap &AMap);
