#pragma once
// The coordinate-system choice for a grid layer of the toolbox.
#include <functional>

class QWidget;
class TkvGisLayer;
using TGIS_Layer = TkvGisLayer;

// Answers the choice instead of the dialog (tests, batch runs): returns false
// for Cancel, else sets AEpsg.
using TSelectCSHandler = std::function<bool(int ACurrentEpsg, int &AEpsg)>;
TSelectCSHandler SetSelectCSHandler(TSelectCSHandler AHandler);

// Lets the user pick a coordinate system by EPSG code, starting from the
// layer's; gives its code (and, with AAssign, sets it on the layer), or -999
// when the choice is cancelled or empty.
int Tatuk_SelectCS_Layer(TGIS_Layer *ALayer, bool AAssign, QWidget *AParent = nullptr);
