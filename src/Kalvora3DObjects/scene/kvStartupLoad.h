#pragma once
// The steps after a load that act on what the startup document of a project
// container asks for: profiles through its points and the cameras placed at
// the south edge of the scene extent; and the blanking of fences as read.
#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct TekStartupDocument;

// Creates a profile object through points (world easting and northing), with
// the per-user default buffer; the digitizer tools register it.
using TekStartupProfileCreator =
    std::function<void(const QString &AName, const std::vector<std::pair<double, double>> &APoints)>;
void SetStartupProfileCreator(TekStartupProfileCreator ACreator);

// Profiles of the document (when it has a document element), then every
// camera of the scene at the middle easting and minimum northing of the scene
// extent, heading north, tilted 20 degrees down, at elevation 200 above the
// highest terrain value found (200 without one).
void StartupFileAfterLoad(const TekStartupDocument &ADocument);

// Every fence of the scene takes the blanking state it was saved with.
void ApplyLoadedBlanking();
