#pragma once
// The user interface of the graphs object: the chart painter (the chart
// definition drawn by the program's chart) and the property form.
#include <QImage>

class TekKvGraphChart;
class TqmCustomChart;

// Draws the chart into ABitmap at its size; AMarginTop and AMarginBot are the
// pixels above and below the plotting area.
void PaintGraphChart(const TekKvGraphChart &AChart, QImage &ABitmap, int &AMarginTop, int &AMarginBot);

// Sets up the program's chart to show the definition (series, axes, title,
// legend, panel colour), and reads back what the chart settings editor
// changed: title, legend, panel colour, axis titles, ranges the user set
// (the axis then is no longer automatic) and the series colours.
void BuildGraphChart(const TekKvGraphChart &AChart, TqmCustomChart &AProgramChart);
void ReadBackGraphChart(TqmCustomChart &AProgramChart, TekKvGraphChart &AChart);

// Installs the chart painter and the property form of the graphs object.
void InstallGraphsUi();
