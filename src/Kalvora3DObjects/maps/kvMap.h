#pragma once
// Map objects as the scene object model calls them: drawing and zooming to the
// extents of other objects in the map window.
#include "scene/kvObject.h"

#include <stdexcept>

class TekKvMap : public TekKvObject
{
public:
    explicit TekKvMap(TComponent *AOwner = nullptr) : TekKvObject(AOwner) { FObjectType = TekKvObjectType::otMap; }
    QString ClassName() const override { return QStringLiteral("TekKvMap"); }

    // Draw an object's extent, respectively its source-data extent, in the map window.
    virtual void DrawExtentObject(const TqmExtent *AExtent) { NoMapWindow(); }
    virtual void DrawExtentSource(const TqmExtent *AExtent) { NoMapWindow(); }
    // Centres and zooms the map window on the extent.
    virtual void ZoomToExtent(const TqmExtent *AExtent) { NoMapWindow(); }

private:
    [[noreturn]] static void NoMapWindow()
    {
        throw std::logic_error("Map windows are not available in this build");
    }
};
