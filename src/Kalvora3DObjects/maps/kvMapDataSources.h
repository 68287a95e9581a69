#pragma once
// What map layers need of the datasets and of the scene objects that hold grids.
// The dataset manager and the surface, freeform-layer and grid-series classes
// implement these interfaces; until they are installed, layers built on them
// report themselves offline and the windows disable the choices that need them.
#include "kvSceneInterfaces.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class TGrid;
class TkvGisLayerVector;
struct TkvGisExtent;
class TqmCoords;
class TqmColorScale;

// Grid time-series steps of a dataset.
struct TekKvMapGridStep
{
    int Index = 0;
    double DateTime = 0; // days since 1899-12-30
};

// The kinds of map data a dataset gives, in the order of their ordinals.
enum class TekKvMapDatasetKind { None, Points, Lines, Polygons, Grid, Graphic, Shapes, Grid3D, GridTS };

class IekKvMapDatasets
{
public:
    virtual ~IekKvMapDatasets() = default;
    virtual bool DatasetExists(const QString &ADatasetName) = 0;
    virtual bool DatasetOnline(const QString &ADatasetName) = 0;
    // Ordinal of the dataset's type (0 = none).
    virtual int DatasetType(const QString &ADatasetName) = 0;
    // Ordinal of the kind of map data the dataset gives (TekKvMapDatasetKind).
    virtual int MapDataType(const QString &) { return 0; }
    // A new grid of a grid dataset (nil when it cannot be read).
    virtual std::unique_ptr<TGrid> GetGrid(const QString &ADatasetName) = 0;
    // A new 3D grid of a 3D grid dataset (nil when it cannot be read).
    virtual std::unique_ptr<TGrid> GetGrid3D(const QString &ADatasetName);
    // Points of a point dataset into ACoords; False when it has none.
    virtual bool GetPoints(const QString &ADatasetName, TqmCoords &ACoords) = 0;
    // The rows of a point table as point shapes in ALayer, with one field per
    // column that a field can hold; rows without X or Y make no shape. False
    // (and ALayer untouched) when the dataset is not a point table. Long reads
    // show their progress under the layer's name and may be stopped.
    virtual bool GetTable(const QString &, const QString & /*ALayerName*/, TkvGisLayerVector &) { return false; }
    // One point per well of a wells dataset with its number, position,
    // elevation, drilled depth (the sum of its layers) and layer count. False
    // (and ALayer untouched) when the dataset holds no wells.
    virtual bool GetWells(const QString &, const QString & /*ALayerName*/, TkvGisLayerVector &) { return false; }
    // One point per 1D model of a 1D-model dataset with its ident, name,
    // position, elevation, model and position numbers and layer count. False
    // (and ALayer untouched) when the dataset holds no 1D models.
    virtual bool GetModels(const QString &, const QString & /*ALayerName*/, TkvGisLayerVector &) { return false; }
    // The shapes of a vector-theme dataset; nil when the dataset gives none.
    virtual std::unique_ptr<TkvGisLayerVector> GetShapes(const QString &ADatasetName);
    // The picture of a picture dataset and the map extent it covers. A
    // picture without its place reads it from its world file or MapInfo tab
    // file and, with AAskGeoreference, when neither gives it, asks whether
    // to georeference the picture now. False when the dataset is no picture,
    // is offline, has no place or cannot be read.
    virtual bool GetPicture(const QString &, bool /*AAskGeoreference*/, QImage &, TkvGisExtent &) { return false; }
    // Time steps of a grid series and one step's grid.
    virtual bool GetGridSteps(const QString &ADatasetName, std::vector<TekKvMapGridStep> &ASteps, int &AFirst,
                              int &ALast) = 0;
    virtual std::unique_ptr<TGrid> GetGridStep(const QString &ADatasetName, int AStepIndex) = 0;
};

// The installed dataset access; nil until the dataset manager installs itself.
IekKvMapDatasets *KvMapDatasets();
void SetKvMapDatasets(IekKvMapDatasets *ADatasets);

// Reads the shapes of a vector-theme dataset (installed by the vector-theme
// dataset library, which lies above the maps): nil for other datasets.
using TekKvMapShapesReader = std::function<std::unique_ptr<TkvGisLayerVector>(const QString &ADatasetName)>;
void SetKvMapShapesReader(TekKvMapShapesReader AReader);
const TekKvMapShapesReader &KvMapShapesReader();

// The reason given on controls that need the dataset manager.
inline QString KvMapDatasetsMissingReason()
{
    return QStringLiteral("Dataset layers need the dataset manager, which this build does not contain yet");
}
