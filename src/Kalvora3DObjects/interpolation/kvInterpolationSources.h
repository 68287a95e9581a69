#pragma once
// The interpolation role of scene objects. Objects that implement
// IekKvInterpolation themselves answer for themselves; point sets, whose
// library lies below this one, get their role here: one settings object per
// point set, made on first use and freed with the set, whose points come from
// the set's GetPointData.
#include "kvInterpolation.h"

class TekKvObject;

// The interpolation role of AObject, or nullptr when it has none.
IekKvInterpolation *InterpolationSourceOf(TekKvObject *AObject);
