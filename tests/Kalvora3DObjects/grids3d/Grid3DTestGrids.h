#pragma once
// Grids and a project set-up shared by the 3D grid object tests.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvGrid3D.h"
#include "kvSource.h"
#include "qmGrid.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace grid3dtest {

// A Single grid of nx x ny x nz nodes from (1000, 2000, -100) with spacings
// 10, 10, 2 holding AValue(i, j, k).
template <class F>
std::unique_ptr<TGrid> MakeGrid(int ANx, int ANy, int ANz, F AValue, TGridValueType AType = TGridValueType::gvtSingle)
{
    auto g = std::make_unique<TGrid>(AType);
    g->InitGrid(1000, 2000, -100, 1000 + 10.0 * (ANx - 1), 2000 + 10.0 * (ANy - 1), -100 + 2.0 * (ANz - 1), ANx, ANy,
                ANz, AType);
    for (int k = 0; k < ANz; ++k)
        for (int j = 0; j < ANy; ++j)
            for (int i = 0; i < ANx; ++i)
                g->SetValue(i, j, k, AValue(i, j, k));
    g->UpdateValueProperties();
    return g;
}

// A smooth field: the distance from a point inside the grid.
inline std::unique_ptr<TGrid> Ball(int ANx, int ANy, int ANz)
{
    return MakeGrid(ANx, ANy, ANz, [&](int i, int j, int k) {
        return std::sqrt(std::pow(i - ANx * 0.45, 2) + std::pow(j - ANy * 0.55, 2) + std::pow((k - ANz * 0.5) * 2, 2));
    });
}

// A project with false coordinates, a vertical scale and data managers.
struct TProject
{
    kvtest::TAnswers Answers{TModalResult::mrOk};
    scenetest::SceneFixture Fx;
    QTemporaryDir Dir;
    TekKalvoraSourceManager Sources;
    TekKalvoraDatasetManager Datasets;

    TProject()
    {
        RegisterBaseKvObjectClasses();
        RegisterGrid3DKvObjectClasses();
        RegisterDatasetClasses();
        CreateBaseProject(Fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(-200000, 200000, -130000, 130000));
        Datasets.CacheManager()->SetCacheFolder(Dir.path());
        SetKalvoraSourceManager(&Sources);
        SetKalvoraDatasetManager(&Datasets);
    }
    ~TProject()
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    TekKvObject *Root() const { return static_cast<TekKvObject *>(Fx.Scene->KvRootObject()); }
};

} // namespace grid3dtest
