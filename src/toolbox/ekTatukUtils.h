#pragma once
// Map layers of the toolbox and the routines the window, its items and the
// grid tools share: a layer for a file by its extension, adding a file to a
// map once, colouring a grid layer from a symbol list.
//
// The layers are the map's GIS layers (vector layers read through OGR, pixel
// layers through GDAL); the toolbox map owns them and shows them on a GIS
// viewer: the one of the window's map canvas, or one of its own without a
// window.
#include "kvGis.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TqmSymbols;

using TGIS_Layer = TkvGisLayer;

// The kind of file a layer was made for.
enum class TGIS_LayerKind { lkSHP, lkTAB, lkBMP, lkJPG, lkTIFF, lkGRD, lkDEM, lkSDTS, lkVector, lkUnknown };

// The kind of a file's layer by its extension (compared without case);
// lkUnknown for extensions no layer opens.
TGIS_LayerKind Tatuk_LayerKindForFile(const QString &AFileName);
// The kind of a layer: by the extension of its file; a vector layer without
// a file is an in-memory layer.
TGIS_LayerKind Tatuk_LayerKind(const TGIS_Layer *ALayer);

// The map: its layers in drawing order (first drawn first, at the bottom). It
// owns them and keeps the GIS viewer's layer list equal to its own.
class TGIS_Viewer
{
public:
    // A map on a GIS viewer of its own.
    TGIS_Viewer();
    // A map on the given GIS viewer (a canvas's), which must outlive it and
    // hold no other layers.
    explicit TGIS_Viewer(TkvGisViewer *AViewer);
    ~TGIS_Viewer();
    TGIS_Viewer(const TGIS_Viewer &) = delete;
    TGIS_Viewer &operator=(const TGIS_Viewer &) = delete;

    TkvGisViewer &Gis() const { return *FGis; }
    int Count() const { return int(FItems.size()); }
    TGIS_Layer *Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    // Adds the layer on top.
    TGIS_Layer *Add(std::unique_ptr<TGIS_Layer> ALayer);
    // Takes the layer out and frees it.
    void Delete(TGIS_Layer *ALayer);
    int IndexOf(const TGIS_Layer *ALayer) const;
    void Move(TGIS_Layer *ALayer, int ANewIndex);
    // The extent is that of the layers: nothing to recalculate.
    void RecalcExtent() {}
    void InvalidateWholeMap();
    int Repaints() const { return FRepaints; }
    TkvGisExtent Extent() const { return FGis->Extent(); }
    TkvGisExtent VisibleExtent() const { return FGis->VisibleExtent(); }
    void SetVisibleExtent(const TkvGisExtent &AExtent) { FGis->SetVisibleExtent(AExtent); }
    void FullExtent() { FGis->FullExtent(); }

private:
    std::unique_ptr<TkvGisViewer> FOwnGis;
    TkvGisViewer *FGis;
    std::vector<std::unique_ptr<TGIS_Layer>> FItems;
    int FRepaints = 0;
};

// A new, unopened layer for an existing file of a known extension, else nil.
std::unique_ptr<TGIS_Layer> Tatuk_CreateLayerForFile(const QString &AFileName);
// Opens a layer for the map (reading its file); False, with the reason in the
// log, when the file cannot be read.
bool Tatuk_OpenLayer(TGIS_Viewer &AViewer, TGIS_Layer *ALayer);
// True when a layer of the viewer has exactly this file (Linux file names are
// case-sensitive: "A.grd" and "a.grd" are two files).
bool Tatuk_LayerFileLoaded(const TGIS_Viewer &AViewer, const QString &AFileName);
// Adds a layer for the file unless one is there already; the new layer, or
// nil when the file is shown already, of no known kind or unreadable.
TGIS_Layer *Tatuk_AddLayerFile(TGIS_Viewer &AViewer, const QString &AFileName);
// Altitude zones from a symbol list (two symbols at least), in reverse order;
// a grid layer is coloured by them at once.
void Tatuk_ApplySymbols(TGIS_Layer *ALayer, const TqmSymbols &ASymbols);
// One zone line: "low,high,colour,legend" with the shortest exact numbers.
QString Tatuk_ZoneLine(double ALow, double AHigh, int AColor, const QString &ALegend);
// Same file: exact path comparison (after making both absolute and clean).
bool SameFileName(const QString &A, const QString &B);
