#pragma once
// The model of the "Export to Files" wizard: what can be exported (the online
// surfaces, 3D grids and XYZ point objects of the scene, one export item
// each) and the export of the lines the user checked into the sub-folders
// "2D Grids", "3D Grids" and "Points" of an output folder, in the chosen
// format. Existing files are never overwritten: a name in use gets a counter,
// "Top_Layer(1).grd".
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TekKalvoraManager;
class TekKvObject;
class TekKvSurface;
class TekKvGrid3D;
class TekKvXYZPoints;
class TGrid;
class TqmExtent;

enum class TGridExportFileFormat {
    expSurferBin7,
    expSurferASCII,
    expArcASCII,
    expCSV,
    expSpace,
    expVerticalMapper,
    expTriplet,
    expGRD3Binary
};

enum class TPointExportFileFormat { pExpCSV, pExpSpace, pExpPoint, pExpTriplet };

// The extension of a format's files (".grd", ".csv", ...).
QString GridExportExtension(TGridExportFileFormat AFormat);
QString PointExportExtension(TPointExportFileFormat AFormat);
// Writes a grid (2D or 3D) in the format to the file.
void SaveGridInExportFormat(TGrid &AGrid, TGridExportFileFormat AFormat, const QString &AFileName);
// A display name as the name of one file: the folder separators ("/" and
// "\\") become "_", so that an object's name never leads out of the folder
// its files are written to.
QString ExportFileNamePart(const QString &ADisplayName);
// The free file name for an object in the folder: the display name with blanks
// (and folder separators) replaced by "_" and the extension; when that
// exists, "name(1)", "name(2)", ...
QString FreeExportFileName(const QString &AFolder, const QString &ADisplayName, const QString &AExtension);
// Prepares a sub-folder of the output folder: an empty one is removed and
// made again, one that holds files stays. Returns its path.
QString PrepareExportFolder(const QString &AOutputFolder, const QString &ASubFolder);

class TFileExportItem
{
public:
    virtual ~TFileExportItem() = default;
    virtual TekKvObject *KvObject() const = 0;
    QString DisplayName() const;
};

class TSurfaceExportItem : public TFileExportItem
{
public:
    explicit TSurfaceExportItem(TekKvSurface *ASurface) : FSurface(ASurface) {}
    TekKvObject *KvObject() const override;
    TekKvSurface *Surface() const { return FSurface; }
    // Writes one file into the folder; returns it (empty when nothing was
    // written: with an extent and no grid dataset).
    QString SaveFile(const QString &AFolder, TGridExportFileFormat AFormat, const TqmExtent *AExtent) const;

private:
    TekKvSurface *FSurface;
};

class TGrid3DExportItem : public TFileExportItem
{
public:
    explicit TGrid3DExportItem(TekKvGrid3D *AGrid3D) : FGrid3D(AGrid3D) {}
    TekKvObject *KvObject() const override;
    TekKvGrid3D *Grid3D() const { return FGrid3D; }
    QString SaveFile(const QString &AFolder, TGridExportFileFormat AFormat, const TqmExtent *AExtent) const;

private:
    TekKvGrid3D *FGrid3D;
};

class TPointsExportItem : public TFileExportItem
{
public:
    explicit TPointsExportItem(TekKvXYZPoints *APoints) : FPoints(APoints) {}
    TekKvObject *KvObject() const override;
    TekKvXYZPoints *Points() const { return FPoints; }
    // Writes the point object's data source (not the points drawn) into the
    // folder; empty when its dataset is missing or not tabular.
    QString SaveFile(const QString &AFolder, TPointExportFileFormat AFormat, const TqmExtent *AExtent) const;

private:
    TekKvXYZPoints *FPoints;
};

// One line of a list: the display name and its item (owned by the model).
using TFileExportLine = std::pair<QString, TFileExportItem *>;
using TFileExportLines = std::vector<TFileExportLine>;

using TExportGridsCallBack = std::function<void(const QString &AOutputFolder, const TFileExportLines &AGrids,
                                                TGridExportFileFormat AFormat, const TqmExtent *AExtent)>;
using TExportPointsCallBack = std::function<void(const QString &AOutputFolder, const TFileExportLines &APoints,
                                                 TPointExportFileFormat AFormat, const TqmExtent *AExtent)>;

class TFileExportModel
{
public:
    // Raises "KalvoraManager not assigned" without an object manager.
    explicit TFileExportModel(TekKalvoraManager *AKalvoraManager);
    ~TFileExportModel();
    TFileExportModel(const TFileExportModel &) = delete;
    TFileExportModel &operator=(const TFileExportModel &) = delete;

    const TFileExportLines &Grids2D() const { return FGrids2D; }
    const TFileExportLines &Grids3D() const { return FGrids3D; }
    const TFileExportLines &Points() const { return FPoints; }

    void ExportSurfaces(const QString &AOutputFolder, const TFileExportLines &AGrids, TGridExportFileFormat AFormat,
                        const TqmExtent *AExtent);
    void Export3DGrids(const QString &AOutputFolder, const TFileExportLines &AGrids, TGridExportFileFormat AFormat,
                       const TqmExtent *AExtent);
    void ExportPoints(const QString &AOutputFolder, const TFileExportLines &APoints, TPointExportFileFormat AFormat,
                      const TqmExtent *AExtent);

private:
    std::vector<std::unique_ptr<TFileExportItem>> FItems;
    TFileExportLines FGrids2D;
    TFileExportLines FGrids3D;
    TFileExportLines FPoints;
};
