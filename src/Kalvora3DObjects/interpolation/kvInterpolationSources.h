#pragma once
// The interpolation role of scene objects. Objects that implement
// IekKvInterpolation themselves answer for themselves; point sets and cylinder
// stacks (wells) and logs, whose libraries lie below this one, get their role here: one
// settings object per object, made on first use and freed with the object,
// whose points come from the object's GetPointData. The settings of stacks
// and point sets are read from and written back to their project XML.
#include "kvInterpolation.h"

class TekKvObject;

// The interpolation role of AObject, or nullptr when it has none.
IekKvInterpolation *InterpolationSourceOf(TekKvObject *AObject);

class TekKvXYZPoints;

// The margin points of a point set in an edit session: the source's points
// within twice the search radii around the dataset's extent, gathered once
// (nothing when all of the source's data lies within the extent).
void GatherPointSetMargin(TekKvXYZPoints *APoints);
