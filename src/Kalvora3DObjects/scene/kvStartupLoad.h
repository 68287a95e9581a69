#pragma once
// The steps after a load that act on what the startup document of a project
// container asks for: profiles through its points and the cameras placed at
// the south edge of the scene extent; and the blanking of fences as read.
#include <QString>

#include <array>
#include <functional>
#include <vector>

struct TekStartupDocument;

// Creates a profile object through points (world easting, northing and
// elevation), with the per-user default buffer; the digitizer tools register it.
using TekStartupProfileCreator =
    std::function<void(const QString &AName, const std::vector<std::array<double, 3>> &APoints)>;
void SetStartupProfileCreator(TekStartupProfileCreator ACreator);

// The document's extent (all zero when it has none) offered as the new scene
// extent through the scene-extent move window, when it has a document element.
void StartupFileExtent(const TekStartupDocument &ADocument);

// Profiles of the document (when it has a document element), their points
// on the project's terrain surface where it has a value; then every visible
// map zoomed to the scene extent and refreshed; then every camera of the
// scene at the middle easting and minimum northing of the scene extent,
// heading north, tilted 20 degrees down, at elevation 200 above the highest
// value of the terrain surface (200 when the document lists no profiles or
// the project has no terrain surface).
void StartupFileAfterLoad(const TekStartupDocument &ADocument);

// Every fence of the scene takes the blanking state it was saved with.
void ApplyLoadedBlanking();
