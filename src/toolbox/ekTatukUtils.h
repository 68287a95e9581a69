#pragma once
// Map layers of the toolbox and the routines the window, its items and the
// grid tools share: a layer for a file by its extension, adding a file to a
// map once, colouring a grid layer from a symbol list.
//
// The layers and the map here are the toolbox's own light model: what a layer
// shows (its file, name, caption, altitude zones, coordinate system) and the
// map's drawing order. Painting them is the map pane's job.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TqmSymbols;

enum class TGIS_LayerKind { lkSHP, lkTAB, lkBMP, lkJPG, lkTIFF, lkGRD, lkDEM, lkSDTS, lkVector };

class TGIS_Layer
{
public:
    explicit TGIS_Layer(TGIS_LayerKind AKind) : Kind(AKind) {}
    virtual ~TGIS_Layer() = default;
    TGIS_LayerKind Kind;
    QString Path;
    QString Name;
    QString Caption;
    // Altitude map zones: "low,high,colour,legend" lines.
    QStringList AltitudeMapZones;
    bool GridShadow = false;
    int EPSG = 0;
    bool IsPixel() const
    {
        return Kind != TGIS_LayerKind::lkSHP && Kind != TGIS_LayerKind::lkTAB && Kind != TGIS_LayerKind::lkVector;
    }
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    bool Locked() const { return FLockCount > 0; }

private:
    int FLockCount = 0;
};

// The map: its layers in drawing order (it owns them).
class TGIS_Viewer
{
public:
    int Count() const { return int(FItems.size()); }
    TGIS_Layer *Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TGIS_Layer *Add(std::unique_ptr<TGIS_Layer> ALayer);
    // Takes the layer out and frees it.
    void Delete(TGIS_Layer *ALayer);
    int IndexOf(const TGIS_Layer *ALayer) const;
    void Move(TGIS_Layer *ALayer, int ANewIndex);
    void RecalcExtent() {}
    void InvalidateWholeMap() { ++FRepaints; }
    int Repaints() const { return FRepaints; }

private:
    std::vector<std::unique_ptr<TGIS_Layer>> FItems;
    int FRepaints = 0;
};

// A new, unopened layer for an existing file of a known extension, else nil.
std::unique_ptr<TGIS_Layer> Tatuk_CreateLayerForFile(const QString &AFileName);
// True when a layer of the viewer has exactly this file (Linux file names are
// case-sensitive: "A.grd" and "a.grd" are two files).
bool Tatuk_LayerFileLoaded(const TGIS_Viewer &AViewer, const QString &AFileName);
// Adds a layer for the file unless one is there already; the new layer or nil.
TGIS_Layer *Tatuk_AddLayerFile(TGIS_Viewer &AViewer, const QString &AFileName);
// Altitude zones from a symbol list (two symbols at least), in reverse order.
void Tatuk_ApplySymbols(TGIS_Layer *ALayer, const TqmSymbols &ASymbols);
// One zone line: "low,high,colour,legend" with the shortest exact numbers.
QString Tatuk_ZoneLine(double ALow, double AHigh, int AColor, const QString &ALegend);
// Same file: exact path comparison (after making both absolute and clean).
bool SameFileName(const QString &A, const QString &B);
