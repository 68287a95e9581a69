// The map layers' access to the program's datasets: grids, grid series and
// point datasets of the dataset manager. Installed at start-up in every
// program that links the maps.
#include "kvDataset.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvMapDataSources.h"
#include "qmGrid.h"
#include "qmTypes.h"

namespace {
TekKvDataset *Dataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dm->GetDataset(AName) : nullptr;
}

class TMapDatasets : public IekKvMapDatasets
{
public:
    bool DatasetExists(const QString &ADatasetName) override { return Dataset(ADatasetName) != nullptr; }

    bool DatasetOnline(const QString &ADatasetName) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        return d && d->GetOnLine();
    }

    int DatasetType(const QString &ADatasetName) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        return d ? static_cast<int>(d->DatasetType()) : 0;
    }

    int MapDataType(const QString &ADatasetName) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        return d ? static_cast<int>(d->GetMapDataType()) : 0;
    }

    std::unique_ptr<TGrid> GetGrid(const QString &ADatasetName) override
    {
        auto *d = dynamic_cast<TekKvDatasetGrid *>(Dataset(ADatasetName));
        return d ? d->GetData() : nullptr;
    }

    bool GetPoints(const QString &ADatasetName, TqmCoords &ACoords) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        if (!d || d->GetMapDataType() != TekKvMapDataType::mdtPoints)
            return false;
        std::unique_ptr<TqmCoords> points = d->GetData_Points();
        if (!points)
            return false;
        ACoords.Assign(points.get(), true);
        return true;
    }

    bool GetGridSteps(const QString &ADatasetName, std::vector<TekKvMapGridStep> &ASteps, int &AFirst,
                      int &ALast) override
    {
        ASteps.clear();
        auto *d = dynamic_cast<TekKvDatasetGridTS *>(Dataset(ADatasetName));
        if (!d)
            return false;
        TekGridTimeStepList list;
        d->GetData(list);
        for (const auto &step : list)
            ASteps.push_back({step->StepIndex, kv::dateTimeToDays(step->DateTime)});
        if (d->UseAllSteps) {
            AFirst = 0;
            ALast = d->GridCount() - 1;
        } else {
            AFirst = d->FirstStep;
            ALast = d->LastStep;
        }
        return true;
    }

    std::unique_ptr<TGrid> GetGridStep(const QString &ADatasetName, int AStepIndex) override
    {
        auto *d = dynamic_cast<TekKvDatasetGridTS *>(Dataset(ADatasetName));
        if (!d)
            return nullptr;
        TekGridTimeStepList list;
        d->GetData(list);
        for (const auto &step : list)
            if (step->StepIndex == AStepIndex)
                return d->GetData(*step);
        return nullptr;
    }
};

struct TInstall
{
    TMapDatasets Datasets;
    TInstall() { SetKvMapDatasets(&Datasets); }
    ~TInstall()
    {
        if (KvMapDatasets() == &Datasets)
            SetKvMapDatasets(nullptr);
    }
} gInstall;
static_assert(static_cast<int>(TekKvMapDatasetKind::GridTS) == static_cast<int>(TekKvMapDataType::mdtGridTS));
static_assert(static_cast<int>(TekKvMapDatasetKind::Shapes) == static_cast<int>(TekKvMapDataType::mdtShapes));
} // namespace
