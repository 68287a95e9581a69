#pragma once
// The source and dataset managers of a test of the modelling program, in the
// two ways the tests have them: the program's own, as its start installs
// them, or a pair of the test's own.
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"

#include <QString>

namespace kvtest {

// The program's source and dataset managers, installed as its start installs
// them and removed again at the end of the test.
class TProgramManagers
{
public:
    TProgramManagers()
    {
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
    }
    ~TProgramManagers()
    {
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    TProgramManagers(const TProgramManagers &) = delete;
    TProgramManagers &operator=(const TProgramManagers &) = delete;
};

// A source and a dataset manager of the test's own, the program's while they
// live; the datasets' cache files go to ACacheFolder.
class TOwnManagers
{
public:
    explicit TOwnManagers(const QString &ACacheFolder)
    {
        Datasets.CacheManager()->SetCacheFolder(ACacheFolder);
        SetKalvoraSourceManager(&Sources);
        SetKalvoraDatasetManager(&Datasets);
    }
    ~TOwnManagers()
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    TOwnManagers(const TOwnManagers &) = delete;
    TOwnManagers &operator=(const TOwnManagers &) = delete;

    TekKalvoraSourceManager Sources;
    TekKalvoraDatasetManager Datasets;
};

} // namespace kvtest
