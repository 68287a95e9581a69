#pragma once
// The node coordinates of profiles as one CSV file: the header "ID;X;Y" and
// one line per node (display name, Easting, Northing) in profile and node
// order; CR LF lines in the ANSI code page, numbers with a point and up to 15
// significant digits. Written under a temporary name and renamed, so a failed
// export leaves no half-written file.
#include <QString>

#include <vector>

class TekKvFenceProfile;

// Raises kv::EKvError when the file cannot be written.
void WriteProfileNodesCSV(const std::vector<TekKvFenceProfile *> &AProfiles, const QString &AFileName);
