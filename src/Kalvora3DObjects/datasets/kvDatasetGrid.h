#pragma once
// The dataset of a regular 2D grid, cut to the dataset's extent. Grid files
// are opened header-only and only the nodes inside the extent are read.
#include "kvDataset.h"
#include "qmGrid.h"
#include "kvSourceMappings.h"

#include <memory>

class TSqlQuery;

class TekKvDatasetGrid : public TekKvDataset
{
public:
    TekKvDatasetGrid();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetGrid"); }

    int NodesX() const { return FNodesX; }
    int NodesY() const { return FNodesY; }
    int ModDBModelID = -1;
    int ModDBGridID = -1;
    int ModDBBandID = -1;
    int DFSStepIndex = 0;
    int DFSItemIndex = 1;
    int DFSLayerIndex = 0;
    QString DFSItemName;
    QString WSGuid;
    QString WSGridName;
    QString WSCacheFileName() const { return FWSCacheFileName; }
    // The grid can be written back: online, a grid file source holding a
    // Surfer 7 binary grid.
    bool Editable() const;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override;
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtGrid; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;

    // The grid inside the dataset's extent (widened by ExtentBuffer), owned by
    // the caller; nullptr without a readable source.
    std::unique_ptr<TGrid> GetData(TGridValueType AValueType);
    std::unique_ptr<TGrid> GetData() { return GetData(TGridValueType::gvtDouble); }
    // The time steps of a table of grid files or of a DFS file.
    void GetData(TekGridTimeStepList &AStepList);
    // Writes an edited grid into the source file (Surfer ASCII and Surfer 7
    // binary files; other formats are left as they are). False on an error.
    bool SetData(const TGrid *AModifiedGrid);
    // Deletes the grid file last downloaded from the web service.
    void DeleteCacheFile();
    // The grid file of one row of a table of grid files; empty without that row.
    QString GetStepFileName(int AIndex);

    void UpdateMetaDataFromGrid(const TGrid *AGrid);
    void ExtentSourceFromGrid(const TGrid &AGrid);

    // Opens a grid file header-only and reads only the nodes inside the box.
    // AWholeExtent (when given) receives the node extent of the whole grid.
    static std::unique_ptr<TGrid> ReadGridFileExtract(const QString &AFileName, TGridValueType AValueType, double AMinX,
                                                      double AMaxX, double AMinY, double AMaxY,
                                                      TqmExtent *AWholeExtent = nullptr);

private:
    int FNodesX = 0;
    int FNodesY = 0;
    QString FWSCacheFileName;
};

// Registers the dataset classes this library builds with the dataset manager.
void RegisterDatasetClasses();
