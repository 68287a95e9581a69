#pragma once
// Small operations on the map's GIS layers that several windows share: the
// filter of addable layer files, deleting a shape file set, the EPSG code of a
// web-service address, shape selection, shapes to coordinate lists, grid
// colouring by value zones, vector styling from a symbol list and legend
// switches by shape type. The coordinate-system dialogs live with the map window.
#include "kvGis.h"

class TqmColorScale;
class TqmCoordsList;
class TqmSymbols;

QString Tatuk_LayerFileFilter();
// The same filter in the form of Qt's file dialogs ("Name (*.a *.b);;...").
QString Tatuk_LayerFileFilterQt();
void Tatuk_DeleteShapeFiles(const QString &AFileName);
int Tatuk_EPSGFromURL(const QString &AURL);
int Tatuk_SelectedShapeCount(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer);
TkvGisShape *Tatuk_FirstSelectedShape(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer);
void Tatuk_SelectShapesInCircle(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer, const TkvGisPoint &ACenter,
                                double ARadius);
void Tatuk_SelectShapesInExtent(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer, const TkvGisExtent &AExtent);
void Tatuk_ShapeToCoordsList(const TkvGisShape *AShape, TqmCoordsList &ACoordsList);
void Tatuk_ApplyGreyScale(TkvGisLayerPixel *ALayer, double AMin, double AMax);
void Tatuk_ApplyColorScale(TkvGisLayerPixel *ALayer, const TqmColorScale *AColorScale);
// Styles the layer by symbols: one section per (used) symbol, matching the
// field's value against the symbol's code as text (AMatchByValue False) or its
// value as integer (True). The values are compared in code.
void Tatuk_ApplySymbols(TkvGisLayerVector *ALayer, const TqmSymbols *ASymbols, const QString &AFieldName,
                        bool AOnlyUsed, bool AMatchByValue);
void Tatuk_SetLegendByShapeType(TkvGisLayer *ALayer);
