#pragma once
// The user interface of the graphs object: the chart painter (the chart
// definition drawn by the program's chart) and the property form.
#include <QImage>

class TekKvGraphChart;

// Draws the chart into ABitmap at its size; AMarginTop and AMarginBot are the
// pixels above and below the plotting area.
void PaintGraphChart(const TekKvGraphChart &AChart, QImage &ABitmap, int &AMarginTop, int &AMarginBot);

// Installs the chart painter and the property form of the graphs object.
void InstallGraphsUi();
