/*
 * Supplies a map object that the scene can hold and call through IekKvMap without a map window:
 * construction marks it with the map object type, and its drawing and zooming calls end in one
 * helper that throws EKvError.
 */
#pragma once
// A map object for the scene tests: the scene calls it through IekKvMap.
#include "kvObject.h"
#include "kvSceneInterfaces.h"

#include <stdexcept>

class TekKvMap : public TekKvObject, public IekKvMap
{
public:
    explicit TekKvMap(TComponent *AOwner = nullptr) : TekKvObject(AOwner) { FObjectType = TekKvObjectType::otMap; }
    QString ClassName() const override { return QStringLiteral("TekKvMap"); }

    void DrawExtentObject(const TqmExtent *AExtent) override { NoMapWindow(); }
    void DrawExtentSource(const TqmExtent *AExtent) override { NoMapWindow(); }
    void ZoomToExtent(const TqmExtent *AExtent) override { NoMapWindow(); }
    void ZoomToSceneExtent() override { NoMapWindow(); }

private:
    [[noreturn]] static void NoMapWindow() { throw kv::EKvError("Map windows are not available in this build"); }
};
