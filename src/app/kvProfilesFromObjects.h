#pragma once
// Profiles along the lines of geophysical models: one line profile per line
// of every 1D model object given, and one per model (or profile line) of
// every 2D model object, under the group "Profiles".
#include <vector>

class TekKvObject;

// Returns the profiles made; false in AStopped when the user declined a large
// count (nothing more is made then).
std::vector<TekKvObject *> CreateProfilesFromObjects(const std::vector<TekKvObject *> &AObjects,
                                                     bool *AStopped = nullptr);
