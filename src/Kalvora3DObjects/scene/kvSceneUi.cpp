/*
 * Holds one global, unowned interface pointer, null until SetSceneUi stores one.
 */
#include "kvSceneUi.h"

namespace {
IekKvSceneUi *gSceneUi = nullptr;
}

IekKvSceneUi *SceneUi()
{
    return gSceneUi;
}

IekKvSceneUi *SetSceneUi(IekKvSceneUi *AUi)
{
    IekKvSceneUi *old = gSceneUi;
    gSceneUi = AUi;
    return old;
}
