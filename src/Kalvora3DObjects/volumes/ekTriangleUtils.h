#pragma once
// Triangulation of a planar ring through the outside triangulator.
#include "qmMath.h"

#include <QString>

class TqmCoords;

// Triangulates the closed ring (Easting, Northing; the last point is joined to
// the first) in the work folder (no trailing delimiter): writes
// "<work>/Triangle.poly", runs the triangulator on it and reads the triangles
// back, every corner at Z = 0. True on success. Errors with a message (an old
// input that cannot be deleted, a write error, unreadable results) are shown
// to the user; a triangulator that is missing, fails or runs out of time
// gives False without a message. Blocks until the triangulator has ended.
bool TriangulatePolygon(const QString &AWorkFolder, const TqmCoords *ARing, TTriangles &ATriangles);
// The same with the triangulator program given (tests).
bool TriangulatePolygon(const QString &AWorkFolder, const TqmCoords *ARing, TTriangles &ATriangles,
                        const QString &ATriangleExeName);
