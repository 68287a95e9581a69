#pragma once
// The dataset of a series of 2D grids over time: a table (CSV) naming one grid
// file per time step with its date and time, or a DFS file whose item holds
// one grid per step. The extent of a table series comes from the headers of
// its grid files.
#include "kvDataset.h"
#include "kvSourceMappings.h"
#include "qmGrid.h"

#include <memory>

class TekKvDatasetGridTS : public TekKvDataset
{
public:
    TekKvDatasetGridTS();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetGridTS"); }

    int GridCount() const { return FGridCount; }
    bool UseAllSteps = true;
    int FirstStep = 0;
    int LastStep = 0;
    int ItemIndex = 1;
    QString ItemName;
    int LayerIndex = 1;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override { return GetOnLine(); }
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtGridTS; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;

    // The dataset's steps (all, or FirstStep to LastStep).
    void GetData(TekGridTimeStepList &AStepList);
    void GetData(TekGridTimeStepList &AStepList, bool AUseAllSteps, int AFirstStep, int ALastStep);
    // The grid of one step, owned by the caller, or nullptr. A table step is
    // cut to the dataset's extent; a DFS step is the whole grid.
    std::unique_ptr<TGrid> GetData(const TekGridTimeStepInfo &AStepInfo);

    void UpdateMetaDataFromSteps(const TekGridTimeStepList *AList);
    // The source extent of a table series from the headers of its grid files.
    void UpdateExtentSourceFromGrids(const TekKvSource *ASource, const TekGridTimeStepList &AList);

    // The grid file of a step: as named, else beside the table; empty when
    // neither exists.
    static QString StepFileName(const QString &AFileName, const QString &ATableFile);

private:
    int FGridCount = 0;
};
