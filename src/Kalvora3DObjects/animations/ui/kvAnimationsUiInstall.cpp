// Installs, in every program that links this library, the editors of the
// camera, time-series, group and airborne-survey animations in the one editor registry.
#include "kvAnimation.h"
#include "kvAnimationCameraEditor.h"
#include "kvAnimationGroup.h"
#include "kvAnimationGroupEditor.h"
#include "kvAnimationSkyTEM.h"
#include "kvAnimationSkyTEMEditor.h"
#include "kvAnimationTimeSeries.h"
#include "kvAnimationTimeSeriesEditor.h"
#include "kvObjectEditors.h"

namespace {
// The initializer is a lambda that is called on the spot, so the four registrations run while this
// file's static data is initialized and need no call from elsewhere. The bool only gives the
// lambda a value to return.
const bool installed = [] {
    KvObjectEditors().RegisterOf<TekKvAnimationCamera>(
        QStringLiteral("TekKvAnimationCamera"),
        [](TekKvAnimationCamera *AAnimation) -> QObject * { return new TfKvAnimationCameraEditor(AAnimation); });
    // The factory receives the animation already as its own class, so it needs no cast, and hands
    // back a plain new editor as a QObject. Nothing here keeps or deletes that editor; it is left
    // to the calling side.
    KvObjectEditors().RegisterOf<TekKvAnimationTimeSeries>(QStringLiteral("TekKvAnimationTimeSeries"),
                                                           [](TekKvAnimationTimeSeries *AAnimation) -> QObject * {
                                                               return new TfKvAnimationTimeSeriesEditor(AAnimation);
                                                           });
    KvObjectEditors().RegisterOf<TekKvAnimationGroup>(
        QStringLiteral("TekKvAnimationGroup"),
        [](TekKvAnimationGroup *AAnimation) -> QObject * { return new TTekKvAnimationGroupEditor(AAnimation); });
    KvObjectEditors().RegisterOf<TekKvAnimationSkyTEM>(
        QStringLiteral("TekKvAnimationSkyTEM"),
        [](TekKvAnimationSkyTEM *AAnimation) -> QObject * { return new TfKvAnimationSkyTEMEditor(AAnimation); });
    return true;
}();
} // namespace
