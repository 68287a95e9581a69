/*
 * Connects the decoration objects to the rest of the program: factories go into the class registry
 * under their class names, and mouse actions on shapes go on to the object manager. The two mouse
 * functions hold no state and look up their target anew at each call. Both do nothing when that
 * target is not there, so shapes can call them without a check first.
 */
#include "kvDecorationObjects.h"

#include "kvClassRegistry.h"
#include "kvCoordsys.h"
#include "kvGenericCharts.h"
#include "kvGenericTexts.h"
#include "kvImagePlanes.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSceneUi.h"
#include "kvSigns.h"
#include "kvSimpleObjects.h"

// Registering creates no object; each lambda makes one, with the given owner, when it is called.
void RegisterDecorationKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvSimpleObjects"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvSimpleObjects(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvCoordsys"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvCoordsys(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvSigns"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvSigns(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvGenericTexts"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvGenericTexts(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvGenericCharts"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvGenericCharts(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvPlane"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvPlane(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvPlaneXY"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvPlaneXY(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvPlaneVertical"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvPlaneVertical(o); });
}

void DecorationSelectInObjectManager(TekKvObject *AObject)
{
    if (IekKvSceneUi *ui = SceneUi(); ui && AObject)
        ui->SelectInObjectManager(AObject);
}

void DecorationShowSelectedEditor()
{
    // The message carries no object, so the selection must have been made before this call.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->PostMessage(KvMsgShowEditor);
}
