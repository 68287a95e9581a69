// The planes of sub-items (pictures at the parts of a scene object) are
// clickable: installed in every program that links the GL object wrappers,
// their mouse events go to the item, which passes them on to its part.
#include "kvGLWrappers.h"
#include "kvSubObjectPlanes.h"

namespace {

TGLPlane *MakeSubItemMousePlane(TekSubItemPlane *AItem)
{
    auto *plane = new TekGLPlane(AItem);
    plane->OnMouseDblClick = [AItem](TGLBaseSceneObject *ASender) { AItem->MouseDblClick(ASender); };
    plane->OnMouseDown = [AItem](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                 int Y) { AItem->MouseDown(ASender, AButton, AShift, X, Y); };
    plane->OnMouseMove = [AItem](TGLBaseSceneObject *ASender, TShiftState AShift, int X, int Y) {
        AItem->MouseMove(ASender, AShift, X, Y);
    };
    plane->OnMouseUp = [AItem](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X, int Y) {
        AItem->MouseUp(ASender, AButton, AShift, X, Y);
    };
    plane->OnMouseShowInfo = [AItem](TGLBaseSceneObject *ASender) { AItem->MouseShowInfo(ASender); };
    return plane;
}

struct TSubItemPlaneMouseInstall
{
    TSubItemPlaneMouseInstall() { SetSubItemPlaneGLMaker(MakeSubItemMousePlane); }
} gSubItemPlaneMouseInstall;

} // namespace
