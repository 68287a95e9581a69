#pragma once
// Fixtures of the tests that work with the program's map window (they link
// its user interface, which the map tests of the model do not).
#include <QString>

class TekKvRootMap;
class TfKvMapWindow;

namespace maptest {

// A map "Squares" in EPSG:25832 under AMaps (its cache files in ACacheFolder)
// whose window shows the squares of writeSquaresShapefile(.., 2, AEast - 100,
// ANorth - 100) in AShapeFile over AEast, ANorth +-150, with the square at
// AEast - 60, ANorth - 60 deleted through the feature editor: the layer holds
// an unsaved edit. Returns the map's window; nullptr, the failure noted, when
// a step did not come about.
TfKvMapWindow *openMapWithDeletedSquare(TekKvRootMap *AMaps, const QString &ACacheFolder, const QString &AShapeFile,
                                        double AEast, double ANorth);

} // namespace maptest
