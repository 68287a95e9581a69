#pragma once
// The dataset of a regular 3D grid (layers of nodes) in the binary GRD3
// format. Files are opened header-only and only the nodes inside the extent
// are read; files still in the older ASCII GRD3 format are offered for
// conversion first.
#include "kvDataset.h"
#include "qmGrid.h"

#include <memory>

class TekKvDatasetGrid3D : public TekKvDataset
{
public:
    TekKvDatasetGrid3D();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetGrid3D"); }

    int NodesX() const { return FNodesX; }
    int NodesY() const { return FNodesY; }
    int NodesZ() const { return FNodesZ; }
    TGridValueType ValueType() const { return FValueType; }
    QString ValueTypeStr() const { return FValueTypeStr; }
    bool Discrete() const { return FDiscrete; }
    // Online, a GRD3 file source, and the file is GRD3 binary.
    bool Editable() const;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override { return GetOnLine(); }
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtGrid3D; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;

    // The grid inside the dataset's extent, owned by the caller (a portal
    // grid's extent widened by ExtentBuffer; files and cloud files without);
    // nullptr without a readable source or when the conversion is refused.
    std::unique_ptr<TGrid> GetData();
    // Writes an edited grid into the GRD3 binary source file in place.
    bool SetData(const TGrid *AModifiedGrid);

    void UpdateMetaDataFromGrid(const TGrid *AGrid);
    void ExtentSourceFromGrid(const TGrid &AGrid);

private:
    // False when the file is GRD3 ASCII and the user refused (or the
    // conversion failed); AHeader is reopened after a conversion.
    bool CheckAsciiFormat(std::unique_ptr<TGrid> &AHeader, const QString &AFileName);

    int FNodesX = 0;
    int FNodesY = 0;
    int FNodesZ = 0;
    TGridValueType FValueType = TGridValueType::gvtSingle;
    QString FValueTypeStr;
    bool FDiscrete = false;
};
