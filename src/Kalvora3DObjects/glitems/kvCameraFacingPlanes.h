#pragma once
// The per-frame pass of objects that show one picture plane per item (well
// logs, graphs): a plane exists only while its item is visible and within
// AMaxDist of the camera in plan; beyond AMinTurnDist it turns about the
// vertical to face the camera. Items out of reach free their planes.
//
// An item offers Easting, Northing, Visible, GLNode (its plane's holder, or
// none), IsUpdated(), UpdateCharts3D(bool) and FreePlane().
#include "kvKalvoraSettings.h"

#include <osg/Vec3d>

#include <cmath>

template <typename TItems>
void UpdateCameraFacingPlanes(TItems &AItems, const osg::Vec3d &ACameraPosition, double AMaxDist, double AMinTurnDist)
{
    const TekKalvoraSettings *p = ProjectSettings();
    if (!p)
        return;
    const double cx = ACameraPosition.x(), cz = ACameraPosition.z();
    for (auto &item : AItems) {
        const double x = p->EastingToSceneX(item->Easting), z = p->NorthingToSceneZ(item->Northing);
        const double d = std::hypot(cx - x, cz - z);
        if (d >= AMaxDist || !item->Visible) {
            item->FreePlane();
            continue;
        }
        if (!item->IsUpdated())
            item->UpdateCharts3D(true);
        if (d > AMinTurnDist && item->GLNode) {
            const osg::Vec3d at = item->GLNode->Position();
            item->GLNode->PointTo(osg::Vec3d(cx, at.y(), cz), osg::Vec3d(0, 1, 0));
        }
    }
}
