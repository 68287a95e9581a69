#pragma once
// Small helpers of the fence tests: fences made from node lists.
#include "kvFence.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvKalvora.h"

#include <initializer_list>
#include <utility>

namespace fencetest {

template <typename T> void SetNodes(T &AFence, std::initializer_list<std::pair<double, double>> APoints)
{
    TqmCoords c;
    for (const auto &[x, y] : APoints)
        c.AddNew(x, y, 0);
    AFence.SetNodes(c);
}

// The "Objects" root of the scene.
inline TekKvObject *ObjectsRoot(TekKalvora *AScene)
{
    TGLBaseSceneObject *roots = AScene->RootObjects();
    for (int i = 0; i < roots->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(roots->Children(i)))
            if (o->ClassName() == QLatin1String("TekKvRootObject"))
                return o;
    return nullptr;
}

} // namespace fencetest
