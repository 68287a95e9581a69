#pragma once
// Moving a straight profile through its window: one step forward, back,
// sideways, up, down, turned, centred or stretched, with the main chart's
// view kept in step so that the picture moves with the profile.
class TekKvFenceProfile;
class TekKvProfileChartCore;

enum class TekKvProfileNaviType {
    pntNone,
    pntForward,
    pntBack,
    pntLeft,
    pntRight,
    pntUp,
    pntDown,
    pntRotateLeft,
    pntRotateRight,
    pntCenterMouse,
    pntCenterObject,
    pntExpandHorizPos,
    pntExpandHorizNeg,
    pntExpandVertPos,
    pntExpandVertNeg
};

// Moves a movable profile (two nodes, handles visible) one step of its
// window settings; the main chart's axes follow the step and the orthogonal
// chart takes the main chart's vertical range. False when the profile cannot
// move (then nothing changes).
bool NavigateProfile(TekKvFenceProfile &AProfile, TekKvProfileNaviType AType, TekKvProfileChartCore &AMainChart,
                     TekKvProfileChartCore *AOrthoChart);
