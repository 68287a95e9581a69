/*
 * Reads the two end nodes, the middle of the first segment and the current chart ranges, then lets
 * the chosen step alter either the plan positions A and B or the profile's top and bottom. Each
 * step records in dx, dy0 and dy1 how far the axis ends must follow. The common tail writes the
 * nodes back, announces the profile, renews the blanking and lastly sets the chart ranges.
 */
#include "kvProfileNavigation.h"

#include "kvFenceProfile.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvProfileChartCore.h"

#include <cmath>
#include <numbers>

namespace {

struct TNaviXY
{
    double X = 0, Y = 0;
};

// With X to the east and Y to the north, positive degrees turn counterclockwise: (10, 0) about (0,
// 0) by 90 gives (0, 10).
TNaviXY RotateAbout(const TNaviXY &P, const TNaviXY &ACentre, double ADegrees)
{
    const double a = ADegrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double dx = P.X - ACentre.X, dy = P.Y - ACentre.Y;
    return {ACentre.X + dx * c - dy * s, ACentre.Y + dx * s + dy * c};
}

} // namespace

bool NavigateProfile(TekKvFenceProfile &AProfile, TekKvProfileNaviType AType, TekKvProfileChartCore &AMainChart,
                     TekKvProfileChartCore *AOrthoChart)
{
    // Must come before the reads of nodes 0 and 1 below, which rely on there being a segment.
    if (!AProfile.GetIsMovable() || AProfile.SegmentCount() < 1)
        return false;
    using N = TekKvProfileNaviType;
    const TekKvFenceProfile::TSettings &s = AProfile.Settings();
    const TqmCoord *n0 = *AProfile.FenceNodes()->begin();
    const TqmCoord *n1 = *(AProfile.FenceNodes()->begin() + 1);
    TNaviXY A{n0->Easting(), n0->Northing()}, B{n1->Easting(), n1->Northing()};
    const double zA = n0->Elevation(), zB = n1->Elevation();
    const TekKvFenceSegment *s0 = AProfile.Segment(0);
    const TNaviXY M{(s0->BeginX() + s0->EndX()) / 2, (s0->BeginY() + s0->EndY()) / 2};
    const TNaviXY w{std::cos(s0->CompasAngleRad()), std::sin(s0->CompasAngleRad())};
    // The unit direction A -> B taken in 3D, times d, in single precision.
    auto sideVector = [&](double d) {
        // The elevation difference counts in the length, so a sloping pair of nodes steps less in
        // plan: with dx 3, dy 0, dz 4 and d 10 the length is 5 and the step is 6.
        const float dx = float(B.X - A.X), dy = float(B.Y - A.Y), dz = float(zB - zA);
        const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Coinciding nodes give a zero step instead of a division by zero.
        if (l == 0)
            return TNaviXY{};
        return TNaviXY{double(dx / l * float(d)), double(dy / l * float(d))};
    };
    auto move = [&](double ADx, double ADy) {
        A = {A.X + ADx, A.Y + ADy};
        B = {B.X + ADx, B.Y + ADy};
    };

    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Read before the profile changes, since the final ranges are these values plus the deltas.
    AMainChart.GetBottomRange(x0, x1);
    AMainChart.GetLeftRange(y0, y1);
    double dx = 0, dy0 = 0, dy1 = 0;
    bool vertical = false;
    switch (AType) {
    case N::pntForward: {
        const TNaviXY v = sideVector(s.WinOffset);
        // The side vector turned a quarter left: for a profile running east, (10, 0) becomes (0,
        // 10), a step north.
        move(-v.Y, v.X);
        break;
    }
    case N::pntBack: {
        const TNaviXY v = sideVector(s.WinOffset);
        move(v.Y, -v.X);
        break;
    }
    case N::pntLeft: {
        const TNaviXY v = sideVector(s.WinSlide);
        move(-v.X, -v.Y);
        break;
    }
    case N::pntRight: {
        const TNaviXY v = sideVector(s.WinSlide);
        move(v.X, v.Y);
        break;
    }
    case N::pntUp:
    case N::pntDown: {
        const double e = AType == N::pntUp ? s.WinElevate : -s.WinElevate;
        AProfile.SetTop(AProfile.Top() + e);
        AProfile.SetBottom(AProfile.Bottom() + e);
        dy0 = dy1 = e;
        vertical = true;
        break;
    }
    case N::pntRotateLeft:
    case N::pntRotateRight: {
        const double deg = AType == N::pntRotateLeft ? s.WinRotate : -s.WinRotate;
        A = RotateAbout(A, M, deg);
        B = RotateAbout(B, M, deg);
        break;
    }
    case N::pntCenterMouse: move(AMainChart.MouseEasting - M.X, AMainChart.MouseNorthing - M.Y); break;
    case N::pntCenterObject: {
        double e = 0, n = 0;
        // Without an object centre A and B stay put, yet the tail still runs and the result is
        // true.
        if (AMainChart.GetMouseObjectCenter(e, n))
            move(e - M.X, n - M.Y);
        break;
    }
    case N::pntExpandHorizPos: {
        // Both ends move outward by h, so the length grows by 2h, and the right end of the axis
        // takes the whole growth: with h 50, a range of 0 to 400 becomes 0 to 500.
        const double h = s.WinExpandHoriz;
        A = {A.X - h * w.X, A.Y - h * w.Y};
        B = {B.X + h * w.X, B.Y + h * w.Y};
        dx = 2 * h;
        break;
    }
    case N::pntExpandHorizNeg: {
        const double h = s.WinExpandHoriz;
        // The ends must not meet or cross: with h 50, a segment of length 100 is left as it is.
        if (s0->LengthSegment() > 2 * h) {
            A = {A.X + h * w.X, A.Y + h * w.Y};
            B = {B.X - h * w.X, B.Y - h * w.Y};
            dx = -2 * h;
        }
        break;
    }
    case N::pntExpandVertPos: {
        // Half the amount goes to each edge: 20 turns top 100 and bottom 0 into 110 and -10.
        const double e = s.WinExpandVert / 2;
        AProfile.SetTop(AProfile.Top() + e);
        AProfile.SetBottom(AProfile.Bottom() - e);
        dy0 = -e;
        dy1 = e;
        vertical = true;
        break;
    }
    case N::pntExpandVertNeg: {
        if (s.WinExpandVert < AProfile.Top() - AProfile.Bottom()) {
            const double e = s.WinExpandVert / 2;
            AProfile.SetTop(AProfile.Top() - e);
            AProfile.SetBottom(AProfile.Bottom() + e);
            dy0 = e;
            dy1 = -e;
            vertical = true;
        }
        break;
    }
    case N::pntNone: break;
    }
    if (vertical)
        AProfile.UpdateVerticalScale();

    TqmCoords nodes;
    nodes.AddNew(A.X, A.Y, zA);
    nodes.AddNew(B.X, B.Y, zB);
    AProfile.SetNodes(nodes);
    // Passes the unchanged position through its setter once the new nodes are in place, so this
    // must stay after SetNodes.
    AProfile.SetOrthoPos(AProfile.OrthoPos());
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(&AProfile);
    if (AProfile.BlankingActive()) {
        // Blank again along the moved profile.
        AProfile.SetBlankingActive(false);
        AProfile.SetBlankingActive(true);
    }

    AMainChart.SetBottomRange(x0, x1 + dx);
    AMainChart.SetLeftRange(y0 + dy0, y1 + dy1);
    if (AOrthoChart)
        AOrthoChart->SetLeftRange(y0 + dy0, y1 + dy1);
    AMainChart.InvalidateChart();
    if (AOrthoChart)
        AOrthoChart->InvalidateChart();
    return true;
}
