#pragma once
// Import of profiles and regions from map files: every line or polygon of a
// shape file (.shp) or a MapInfo table (.tab), read through OGR and brought
// into the project's coordinate system through PROJ, and every run of rows
// with the same "ID" in a semicolon-separated text file (.csv) with the
// columns "ID", "X" and "Y", becomes one profile or region of a new group.
#include <QString>

#include <vector>

class TekKvFence;
class TekKvObject;

// The fences one file gave, in reading order (each inserted as the group's
// first child, Top 100 and Bottom -100, segments and settings updated).
// Shapes are named "Profile_" / "Region_" + their number in the file; with a
// name field, by its value (an empty value: the field name + "_" + number).
// ATargetEpsg 0 keeps the file's coordinates. A file with no line or polygon
// raises EKvError with the message "No lines or polygons found in <file>".
std::vector<TekKvFence *> ImportFencesFromShapeFile(TekKvObject *AGroup, const QString &AFileName, bool ARegions,
                                                    const QString &ANameField, int ATargetEpsg);
// CSV input; false (with the reason shown) when the file cannot be read.
bool ImportFencesFromCSVFile(TekKvObject *AGroup, const QString &AFileName, bool ARegions,
                             std::vector<TekKvFence *> &AFences);
// Buffers of imported profiles: the first gets the default list when its own
// is empty, the others copy the first's; every profile updates its orthogonal
// segment.
void FinishImportedProfiles(const std::vector<TekKvFence *> &AFences);

// The commands "Import Profiles..." and "Import Regions...": asks for the
// files (several at once), checks their names (one refused name imports
// nothing), asks for the name field of shape files and imports into a
// new group "Imported Profiles" / "Imported Regions" under AParent. A run that
// imports nothing leaves no group behind. Errors are shown.
void ImportFences(TekKvObject *AParent, bool ARegions);
