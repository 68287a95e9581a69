/*
 * Draws the marker as two line pieces per axis plus a sphere, and switches it between an open
 * cross and a closed one. BuildPieces sets the shape from FLocked, SetLocked adds colour and
 * width, and Notification clears pointers to parts that are removed, which is why both test for
 * null.
 */
#include "kvXYZInsertPoint.h"

#include "kvColor.h"
#include "scene/kvGLLines.h"
#include "scene/kvGLPrimitives.h"

#include <initializer_list>

TekXYZInsertPoint::TekXYZInsertPoint(TComponent *AOwner) : TekKvObjectBase(AOwner)
{
    for (auto &axis : FPieces)
        for (TGLLines *&piece : axis) {
            piece = new TGLLines(this);
            piece->SetAntiAliased(true);
            piece->SetNodesAspect(TGLLineNodesAspect::lnaInvisible);
            piece->SetVisible(true);
            // Nodes are given in units of 1, so the scale makes an open arm run from 10 to 100
            // from the centre.
            piece->SetScale(100, 100, 100);
            piece->FreeNotification(this);
            AddChild(piece);
        }
    FSphere = new TGLSphere(this);
    FSphere->SetScale(10, 10, 10);
    FSphere->Material().SetBlendingMode(TBlendingMode::bmTransparency);
    FSphere->Material().FrontProperties().SetDiffuse(clRed);
    FSphere->Material().FrontProperties().SetAmbient(clRed);
    FSphere->Material().FrontProperties().SetDiffuseAlpha(0.5f);
    FSphere->FreeNotification(this);
    AddChild(FSphere);
    // Needed here because SetLocked(false) finds FLocked already false and rebuilds nothing; that
    // call only sets the first colour and width.
    BuildPieces();
    SetLocked(false);
}

TekXYZInsertPoint::~TekXYZInsertPoint() = default;

void TekXYZInsertPoint::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove) {
        for (auto &axis : FPieces)
            for (TGLLines *&piece : axis)
                if (piece == AComponent)
                    piece = nullptr;
        if (AComponent == FSphere)
            FSphere = nullptr;
        if (AComponent == SnapKvObject)
            SnapKvObject = nullptr;
    }
    TekKvObjectBase::Notification(AComponent, Operation);
}

// Unlocked: an open cross, each axis from 1 to 0.1 and from -1 to -0.1.
// Locked: one piece from 1 to -1 per axis, the second empty.
void TekXYZInsertPoint::BuildPieces()
{
    for (int axis = 0; axis < 3; ++axis) {
        osg::Vec3d unit(0, 0, 0);
        unit[axis] = 1;
        TGLLines *first = FPieces[axis][0], *second = FPieces[axis][1];
        if (!first || !second)
            continue;
        // Old nodes must go first, since AddNode appends and the previous shape would remain.
        first->ClearNodes();
        second->ClearNodes();
        if (FLocked) {
            first->AddNode(unit);
            first->AddNode(-unit);
        } else {
            first->AddNode(unit);
            first->AddNode(unit * 0.1);
            second->AddNode(-unit);
            second->AddNode(-unit * 0.1);
        }
    }
    if (FSphere)
        FSphere->SetVisible(FLocked);
}

void TekXYZInsertPoint::SetLocked(bool AValue)
{
    if (AValue != FLocked) {
        FLocked = AValue;
        BuildPieces();
    }
    // Locked takes priority over snapped. SetSnapped only stores its flag, so a new snap state
    // shows after the next SetLocked call, even one with an unchanged value.
    FLineColor = FLocked ? clRed : (FSnapped ? clBlue : clWhite);
    const double width = FLocked ? 2 : 1;
    for (auto &axis : FPieces)
        for (TGLLines *piece : axis)
            if (piece) {
                piece->SetLineColor(kv::toQColor(FLineColor));
                piece->SetLineWidth(width);
            }
}
