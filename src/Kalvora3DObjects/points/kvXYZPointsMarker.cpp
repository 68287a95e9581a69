// The insert marker of a point edit session, and the session's margin
// points (the source's points just outside the edited extent, which a local
// interpolation near the edge needs).
#include "kvXYZInsertPoint.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsEditState.h"

#include "kvFormatSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "qmSpatialIndex.h"

#include <QGuiApplication>

void TekKvXYZPoints::CreateInsertPoint()
{
    // Repeated calls keep the existing marker, so its position and snap data survive.
    if (FInsertPoint)
        return;
    FInsertPoint = new TekXYZInsertPoint(this);
    // If something else deletes the marker, Notification is called and clears FInsertPoint, which
    // would otherwise dangle.
    FInsertPoint->FreeNotification(this);
    FInsertPoint->SetVisible(false);
    // Without a scene or its temporary root the marker still exists and can hold a position, but
    // it has no parent in the scene.
    if (TekKalvora *scene = TekKalvoraManager::Scene(); scene && scene->RootTemp())
        scene->RootTemp()->AddChild(FInsertPoint);
}

void TekKvXYZPoints::FreeInsertPoint()
{
    // The member is cleared before the delete, so code that runs during destruction, Notification
    // included, already finds no marker. Deleting null is harmless, so the method may be called
    // without one.
    TekXYZInsertPoint *marker = FInsertPoint;
    FInsertPoint = nullptr;
    delete marker;
    if (FEditState)
        FEditState->SnapObject = nullptr;
}

void TekKvXYZPoints::Notification(TComponent *AComponent, TOperation Operation)
{
    // Both pointers are only compared and cleared here, never followed, since the component is on
    // its way out. The inherited handler runs for every operation.
    if (Operation == TOperation::opRemove) {
        if (AComponent == FInsertPoint)
            FInsertPoint = nullptr;
        if (FEditState && AComponent == FEditState->SnapObject)
            FEditState->SnapObject = nullptr;
    }
    TekKvObject::Notification(AComponent, Operation);
}

TekXYZInsertPoint *TekKvXYZPoints::EditInsertPoint() const
{
    return FInsertPoint;
}

TGLBaseSceneObject *TekKvXYZPoints::EditSnapObject() const
{
    return FEditState ? FEditState->SnapObject : nullptr;
}

bool TekKvXYZPoints::EditSnapTargetOf(TGLBaseSceneObject *APicked, TekKvXYZPoints *&ASet, int &AIndex,
                                      TekXYZStackSnapTarget &AStack) const
{
    // The outputs are reset first, so a false result leaves no target from an earlier call. True
    // with ASet filled means a point of a set; true with ASet null means the target is described
    // by AStack.
    ASet = nullptr;
    AIndex = -1;
    AStack = TekXYZStackSnapTarget();
    if (!APicked)
        return false;
    // An object that implements the snap interface answers for itself, and its answer is final
    // even when it is false.
    if (const auto *source = dynamic_cast<const IekXYZSnapSource *>(APicked))
        return source->XYZSnapTarget(ASet, AIndex, AStack);
    // A point's shape (or a part of it) under the set that owns it.
    for (TGLBaseSceneObject *o = APicked; o; o = o->Parent())
        if (auto *set = dynamic_cast<TekKvXYZPoints *>(o)) {
            // Each shape is compared with the picked object and its parents up to the set. If a
            // child of the shape of point 7 was picked, the climb meets that shape and AIndex
            // becomes 7. Points without a shape are skipped.
            for (int k = 0; k < set->PointCount(); ++k) {
                TGLBaseSceneObject *shape = set->Shape(k);
                if (!shape)
                    continue;
                for (TGLBaseSceneObject *c = APicked; c && c != set; c = c->Parent())
                    if (c == shape) {
                        ASet = set;
                        AIndex = k;
                        return true;
                    }
            }
            // Only the nearest enclosing set is searched. When none of its shapes match, the stack
            // service below still gets its chance.
            break;
        }
    const auto &stackTarget = EditServices().StackSnapTarget;
    return stackTarget && stackTarget(APicked, AStack);
}

void TekKvXYZPoints::EditSetMouseSnapPosition(QObject *ASender, TGLBaseSceneObject *ASnapObject, double AX, double AY,
                                              double AZ)
{
    TekXYZInsertPoint *marker = FInsertPoint;
    if (!marker)
        return;
    // The marker counts as not snapped while its fields are being replaced; the flag is set again
    // only after all of them are filled.
    marker->SetSnapped(false);
    // Never snapped to a point of this very set.
    TekKvXYZPoints *set = nullptr;
    int index = -1;
    TekXYZStackSnapTarget stack;
    const bool found = EditSnapTargetOf(ASnapObject, set, index, stack);
    // Own points are recognised in two ways: by the resolved set, or by finding this set or its
    // point or label nodes among the parents of the picked object.
    bool own = set == this;
    for (TGLBaseSceneObject *o = ASnapObject; o && !own; o = o->Parent())
        own = o == GLPoints() || o == GLLabels() || o == this;
    // The old registration must go before the pointer is overwritten, as the old object could not
    // be reached afterwards. The new object is registered so that Notification can clear the
    // pointer when it is deleted.
    if (FEditState->SnapObject)
        FEditState->SnapObject->RemoveFreeNotification(this);
    FEditState->SnapObject = own ? nullptr : ASnapObject;
    if (FEditState->SnapObject)
        FEditState->SnapObject->FreeNotification(this);

    // Where the marker goes and what it records.
    TekXYZStackSnapResult r;
    // A point target, a stack target, or neither. An own or unresolved object takes the last
    // branch, which passes no set and index -1.
    if (found && !own && set)
        r = EditPointSnap(set, index, AX, AY, AZ);
    else if (found && !own)
        r = EditStackSnap(stack, AX, AY, AZ);
    else
        r = EditPointSnap(nullptr, -1, AX, AY, AZ);
    // Each axis is taken from the snap result only if its bit is set. With just pstZ set, a
    // pointer at 10, 20, 5 and a snap elevation of 7.5 put the marker at 10, 20, 7.5.
    const double e = r.SnapType & pstX ? r.Easting : AX;
    const double n = r.SnapType & pstY ? r.Northing : AY;
    const double z = r.SnapType & pstZ ? r.Elevation : AZ;
    const bool snapped = r.Snapped;
    TekKvObject *owner = snapped ? (set ? set : stack.Owner) : nullptr;
    const QString info = snapped ? r.Info : QString();
    const TqmSymbol *symbol = snapped ? r.Symbol : nullptr;
    const double std = r.STD;
    const std::uint8_t snapType = r.SnapType;
    const QString snapID = r.SnapID;
    marker->SetEasting(e);
    marker->SetNorthing(n);
    marker->SetElevation(z);
    marker->SnapSTD = std;
    // The marker itself is registered with the owner of the snap target, and leaves the previous
    // owner only when the owner changes.
    if (marker->SnapKvObject && marker->SnapKvObject != owner)
        marker->SnapKvObject->RemoveFreeNotification(marker);
    marker->SnapKvObject = owner;
    if (owner)
        owner->FreeNotification(marker);
    marker->SnapInfo = info;
    marker->SnapSymbol = symbol;
    marker->SnapType = snapType;
    marker->SnapID = snapID;
    marker->SetSnapped(snapped);

    TekKalvoraGlobal *global = KalvoraGlobal();
    if (snapped && global) {
        QString text = QStringLiteral("X: ") + FloatToStrFixed(e, 1) + QStringLiteral("  Y: ") + FloatToStrFixed(n, 1)
                       + QStringLiteral("  Z: ") + FloatToStrFixed(z, 1);
        if (owner)
            text += QStringLiteral("  ") + owner->DisplayName() + QStringLiteral(": ") + info;
        global->ShowStatusText(text);
    }
    // Comes last because it also sends the preview, and the editor windows should receive the new
    // position.
    EditUpdateInsertPointLock(ASender);
}

void TekKvXYZPoints::EditUpdateInsertPointLock(QObject *ASender)
{
    // Asks for the present state of the keyboard, so the result does not depend on a key event
    // having been delivered first.
    EditUpdateInsertPointLock(ASender, QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
}

void TekKvXYZPoints::EditUpdateInsertPointLock(QObject *ASender, bool ACtrlDown)
{
    // The lock follows the Ctrl state on each call, so releasing the key unlocks at the next one.
    if (FInsertPoint)
        FInsertPoint->SetLocked(ACtrlDown);
    EditorUpdatePreviewChanged(ASender);
}

void TekKvXYZPoints::EditorUpdatePreviewChanged(QObject *ASender)
{
    TekXYZInsertPoint *marker = FInsertPoint;
    if (!marker)
        return;
    // The position is read back from the marker, so every window gets the values the marker really
    // holds.
    const double e = marker->GetEasting(), n = marker->GetNorthing(), z = marker->GetElevation();
    for (IekXYZPointEditor *w : EditorWindows())
        w->XYZPreviewChanged(ASender, this, e, n, z);
}

int TekKvXYZPoints::EditInsertPointAtMarker()
{
    TekXYZInsertPoint *marker = FInsertPoint;
    if (!marker)
        return -1;
    const double e = marker->GetEasting(), n = marker->GetNorthing(), z = marker->GetElevation();
    TekKvXYZPoints *set = nullptr;
    int index = -1;
    TekXYZStackSnapTarget stack;
    // Only the snapped object is stored, not its point index, so the target is resolved again at
    // the moment of insertion.
    const bool found = EditSnapTargetOf(EditSnapObject(), set, index, stack);
    // A target without a set is a stack. All else goes to EditInsertPointAt, with a null set and
    // index -1 when nothing was found.
    if (found && !set)
        return EditInsertPointAtStack(e, n, z, stack);
    return EditInsertPointAt(e, n, z, set, index);
}

// ---------------------------------------------------------------- margin points

void TekKvXYZPoints::EditGatherMargin()
{
    // A filled list is the sign that gathering was done; as long as it stays empty, each call asks
    // the service again.
    if (FCoordsMargin->Count() > 0)
        return; // once per session
    if (EditServices().GatherMargin)
        EditServices().GatherMargin(this);
}

bool TekKvXYZPoints::InterpDestinationCheck()
{
    // With no check installed the destination is accepted; otherwise the service decides.
    return !EditServices().InterpDestinationCheck || EditServices().InterpDestinationCheck(this);
}
