#pragma once
// The coordinate-system choices of the map window and of the dialogs that ask
// for an EPSG code.
#include "kvGis.h"

class QWidget;

class TTatukUtils
{
public:
    // Asks for a coordinate system; its EPSG code, 0 when cancelled.
    static int Tatuk_SelectCS_Epsg(QWidget *AParent = nullptr, int AInitial = 0);
};

// Asks for the viewer's coordinate system and sets it. Layers without a system
// of their own may take it too (a Yes/No question lists them). Result: 0
// cancelled, 1 projected, 2 geographic, 3 other (unknown to PROJ).
int Tatuk_SelectCS_Viewer(TkvGisViewer *AViewer, QWidget *AParent = nullptr);
