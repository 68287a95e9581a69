#pragma once
// The object group of a base project, for the tests that save and load one.
#include "kvKalvora.h"
#include "kvObject.h"

namespace pointsformtest {

inline TekKvObject *ObjectsGroup(TekKalvora *AScene)
{
    TGLBaseSceneObject *roots = AScene->RootObjects();
    for (int i = 0; i < roots->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(roots->Children(i)))
            if (o->ClassName() == QLatin1String("TekKvRootObject"))
                return o;
    return nullptr;
}

} // namespace pointsformtest
