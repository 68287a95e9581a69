#pragma once
// The scene-wide fence routines behind the main window's "Blanking" menu, and
// the two routines with which objects made of many child items blank the
// children that lie inside a polygon or along a buffered polyline.
#include <vector>

class TGLBaseSceneObject;
class TekKvFence;
class TqmCoords;

// Every direct child of AObject whose absolute position lies inside the
// polygon in plan (crossing-number test) gets the visibility ASetVisible and,
// when it carries a blanked flag, the opposite of it as Blanked. Children
// outside are left alone.
void BlankChildrenInPolygon(TGLBaseSceneObject *AObject, const TqmCoords &APolygonCoords, bool ASetVisible);
// The same for the children within ARadius of the polyline: round joints at
// the inner nodes, round ends only with ARoundedEnds.
void BlankChildrenAlongPolyline(TGLBaseSceneObject *AObject, const TqmCoords &APolylineCoords, bool ASetVisible,
                                double ARadius, bool ARoundedEnds);

// The fences of the scene in tree order. With ASelectedBranch the search
// starts at the object selected in the object manager (the scene's roots when
// nothing is selected); a selected branch without any fence gives every fence
// of the scene.
void GetFences(std::vector<TekKvFence *> &AList, bool ASelectedBranch);

// Status text "Activates blanking"; switches blanking on in every fence of
// the selected branch (or the scene) that has it off; rebuilds the tree.
void ActivateAllBlanking();
// Status text "Deactivating blanking"; every fence of the branch with blanking
// on is made visible when hidden, then its blanking is switched off.
void DeactivateAllBlanking();
// Status text "Refreshing blanking"; every fence of the scene with blanking on
// that is not hidden is switched off, all of them first, then on again in the
// same order.
void RefreshAllBlanking();
void ShowAllFences();
// Status text "Closing all profile windows"; every profile of the scene whose
// window is shown hides it. Nothing when the scene holds no profile.
void CloseAllProfileWindows();
// Status text "Refreshing all profile windows"; every profile of the scene
// whose window is shown redraws it. Nothing when the scene holds no profile.
void RefreshAllProfileWindows();
void HideAllFences();
