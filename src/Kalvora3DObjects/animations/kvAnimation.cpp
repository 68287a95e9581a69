/*
 * Plays an animation by counting the render cadencer's progress calls and running DoAnimationStep
 * at a set spacing, optionally together with a movement path and a camera target. Start looks up
 * the objects by their stored names, starts the movement and then takes over the cadencer mode;
 * Stop and Pause give that mode back. The cadencer and the count of running interval timers are
 * shared by the whole program, so each takeover must be paired with a restore. Referenced objects
 * are watched through free notifications, so deleting one clears the pointer to it. The movement
 * reports its end back here, which either stops the animation or starts it again.
 */
#include "kvAnimation.h"
#include "kvAnimationGroup.h"
#include "kvAnimationSkyTEM.h"
#include "kvAnimationTimeSeries.h"

#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvCapabilities.h"
#include "kvClassRegistry.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraViewer.h"
#include "kvLog.h"
#include "kvMovement.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QTimer>

namespace {

// The cadencer reaches the animation's frame steps through this behaviour.
class TAnimationStepper : public TGLBehaviour
{
public:
    // The pointer is not owned. The behaviour sits on a child node of the animation, so it is not
    // meant to outlive it.
    explicit TAnimationStepper(TekKvAnimation *AAnimation) : FAnimation(AAnimation) {}
    QString FriendlyName() const override { return QStringLiteral("Animation Steps"); }
    void DoProgress(const TGLProgressTimes &progressTime) override { FAnimation->FrameProgress(progressTime); }

private:
    TekKvAnimation *FAnimation;
};

// Ignores case, and two empty names count as equal.
bool AnimSameName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

void AnimNotFound(const QString &AKind, const QString &AName)
{
    AskUser(AKind + QStringLiteral(": \"") + AName + QStringLiteral("\" not found?"), TMsgDlgType::mtInformation,
            {TMsgDlgBtn::mbOK});
}

} // namespace

TekKvAnimation::TekKvAnimation(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otAnimation;
    FImageIndex = 9;
    FDisplayName = QStringLiteral("New Animation");
    // The steps ride on a node of their own: a movement path that moves the
    // animation itself replaces the animation's behaviours.
    auto *stepNode = new TGLDummyCube(this);
    AddChild(stepNode);
    stepNode->AddBehaviour(std::make_unique<TAnimationStepper>(this));
    FAnimationTimer = std::make_unique<QTimer>();
    // In milliseconds: 500 gives two cadencer steps a second. With FDelayFrames at 3 and no other
    // source of progress, DoAnimationStep then runs every fourth tick, once in two seconds.
    FAnimationTimer->setInterval(500);
    // The lambda captures nothing and looks the cadencer up at each tick, so it neither depends on
    // this animation nor fails when the global object or the cadencer is gone.
    QObject::connect(FAnimationTimer.get(), &QTimer::timeout, [] {
        // One progress step of the render cadencer: the whole scene advances.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TGLCadencer *c = g->Cadencer())
                c->Progress();
    });
}

TekKvAnimation::~TekKvAnimation()
{
    // A running animation stops before it goes: no timer and no cadencer mode stay behind.
    OnAnimationStart = nullptr;
    // The handlers are cleared before Stop() below, which would otherwise call listeners with an
    // object that is already being destroyed.
    OnAnimationStop = nullptr;
    OnMovementEvent = nullptr;
    // FTimerModeApplied is tested as well because Resume applies the timer mode without looking at
    // FRunning.
    if (FRunning || FPaused || FTimerModeApplied) {
        // An exception leaving a destructor ends the program, so it is logged here instead.
        try {
            Stop();
        } catch (...) {
            LogCaught(QStringLiteral("TekKvAnimation"), QStringLiteral("Destroy"));
        }
    }
    // Repeated for the case where Stop() was skipped or threw: a timer destroyed while active
    // would leave AnimationsOnTimer one too high for good. It does nothing if the timer is already
    // stopped.
    SetTimerRunning(false);
    CloseEditor();
}

int TekKvAnimation::AnimationInterval() const
{
    return FAnimationTimer->interval();
}

// The timer itself is the only store of the interval. Setting it on an active timer takes effect
// at once and begins a new wait; 0 makes it fire whenever the event loop is idle.
void TekKvAnimation::SetAnimationInterval(int AValue)
{
    FAnimationTimer->setInterval(AValue);
}

namespace {
// Changed only in SetTimerRunning, so it matches the number of active animation timers. Starting
// or stopping FAnimationTimer elsewhere would break that.
int AnimationsOnTimer = 0; // interval animations whose timer drives the cadencer now
} // namespace

bool TekKvAnimation::DrivesCadencer() const
{
    return FAnimationTimer->isActive();
}

// Stays true until the last interval animation has stopped its timer: with two playing, stopping
// one takes the count from 2 to 1.
bool TekKvAnimation::AnyDrivesCadencer()
{
    return AnimationsOnTimer > 0;
}

void TekKvAnimation::SetTimerRunning(bool AValue)
{
    // Only a real change gets past this test, which keeps the count exact: Pause followed by Stop
    // asks for a stop twice but lowers the count once.
    if (AValue == FAnimationTimer->isActive())
        return;
    if (AValue) {
        FAnimationTimer->start();
        ++AnimationsOnTimer;
    } else {
        FAnimationTimer->stop();
        --AnimationsOnTimer;
    }
}

// Null while there is no global object or no viewer, so callers test the result. It is looked up
// on each call and not kept.
TekKvCamera *TekKvAnimation::ViewerCamera()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr;
    return viewer ? viewer->KvCamera() : nullptr;
}

// Call it after the field has been given its new value. If the field still held AOld,
// HoldsReference would find it there and the old notification would never be removed.
void TekKvAnimation::Rewatch(TComponent *AOld, TComponent *ANew)
{
    if (AOld == ANew)
        return;
    if (ANew)
        FreeNotification(ANew);
    // One object can fill several roles. If the terrain is also the object pointed at, changing
    // the terrain must keep the notification, because FCamPointToObject still needs it.
    if (AOld && !HoldsReference(AOld))
        RemoveFreeNotification(AOld);
}

// Has to list every watched field. A new reference needs an entry here and in Notification, or its
// notification could be dropped while the pointer is still in use.
bool TekKvAnimation::HoldsReference(const TComponent *AObject) const
{
    return AObject == FCamMov || AObject == FCamPointToObject || AObject == FCamMovTerrain || AObject == FFlownCamera;
}

void TekKvAnimation::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove) {
        // The tests below are separate and not an else chain, since one component may be held in
        // several fields and each of them has to be cleared.
        const bool camera = AComponent == FFlownCamera;
        if (AComponent == FCamMov)
            FCamMov = nullptr;
        if (AComponent == FCamPointToObject)
            FCamPointToObject = nullptr;
        if (AComponent == FCamMovTerrain)
            FCamMovTerrain = nullptr;
        if (camera) {
            // The camera that flies goes: the animation stops without touching
            // it (it is being freed) and puts the cadencer back.
            FFlownCamera = nullptr;
            // No stop event: the scene around may be going as a whole.
            if (FRunning || FPaused) {
                // Stands in for Stop(), which would also call the movement and raise
                // OnAnimationStop. Only the cadencer mode and the flags are put right here.
                RestoreTimerMode();
                FRunning = false;
                FPaused = false;
            }
        }
    }
    TekKvObject::Notification(AComponent, Operation);
}

void TekKvAnimation::ObjectDeleting(TekKvObject *AKvObject)
{
    TekKvObject::ObjectDeleting(AKvObject);
    // A paused animation passes this test too, as Pause leaves FRunning set. The full Stop() is
    // used here, so the movement is halted and listeners hear of it; the reference fields are
    // cleared later, in Notification.
    if (!AKvObject || !FRunning)
        return;
    // The animation itself, its movement path, the object it points at, its
    // surface or the camera it flies is deleted: it stops first.
    if (AKvObject == this || AKvObject == FCamMov || AKvObject == FCamPointToObject || AKvObject == FCamMovTerrain
        || AKvObject == FFlownCamera)
        Stop();
}

// ---------------------------------------------------------------- frame pacing

void TekKvAnimation::ApplyTimerMode()
{
    // Without a cadencer nothing is saved or changed, and RestoreTimerMode then has no mode to put
    // back.
    TekKalvoraGlobal *g = KalvoraGlobal();
    TGLCadencer *c = g ? g->Cadencer() : nullptr;
    if (!c)
        return;
    // Expects that no mode is applied at this point. A second call without RestoreTimerMode
    // between would save the animation's own mode as the old one, and the earlier mode would be
    // lost.
    FOldCadencerMode = c->Mode();
    FTimerModeApplied = true;
    switch (FAnimationTimerMode) {
    default: break; // another value: the mode is only saved
    case TAnimationTimerMode::atmMaxPerformance:
        c->SetMode(TGLCadencerMode::cmApplicationIdle);
        SetTimerRunning(false);
        break;
    case TAnimationTimerMode::atmInterval:
        // The interval timer drives the steps (the program's own render clock
        // holds off while an interval animation plays).
        c->SetMode(TGLCadencerMode::cmManual);
        // In manual mode the cadencer moves on only when Progress() is called, which the timer's
        // handler does at each tick.
        SetTimerRunning(true);
        break;
    }
}

void TekKvAnimation::RestoreTimerMode()
{
    // Comes before the flag test, so the timer stops even when no mode was saved.
    SetTimerRunning(false);
    if (!FTimerModeApplied)
        return;
    // Clearing the flag makes a second call harmless: when Stop follows Pause, the cadencer keeps
    // whatever mode it was given in the meantime.
    FTimerModeApplied = false;
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    if (TGLCadencer *c = g->Cadencer())
        c->SetMode(FOldCadencerMode);
}

void TekKvAnimation::FrameProgress(const TGLProgressTimes &progressTime)
{
    Q_UNUSED(progressTime);
    if (!FRunning || FPaused)
        return;
    // The counter runs from -1, so a step falls on every frame number FDelayFrames + 1. With
    // FDelayFrames at 2 it reads 0, 1, 2 and steps on the third frame; with 0 it steps on each
    // frame. FDelayFrames must not be negative, as the counter would not meet it.
    ++FDelayFrameCounter;
    if (FDelayFrameCounter == FDelayFrames) {
        FDelayFrameCounter = -1;
        DoAnimationStep();
    }
}

// ---------------------------------------------------------------- operations

bool TekKvAnimation::PrepareStart()
{
    FDelayFrameCounter = -1;
    if (FCamMovUse) {
        // The filter accepts movements only, so the name is resolved to an object of the right
        // class. The name is looked up at each start, which picks up objects created or replaced
        // since the last one.
        auto *mov = dynamic_cast<TekKvMovement *>(TekKalvoraManager::GetKvObject(
            FCamMovName, [](TekKvObject *o) { return dynamic_cast<TekKvMovement *>(o) != nullptr; }));
        if (!mov) {
            AnimNotFound(QStringLiteral("Movement object"), FCamMovName);
            return false;
        }
        TekKvObject *terrain = nullptr;
        if (FCamMovUseTerrain) {
            terrain = TekKalvoraManager::GetKvObject(FCamMovTerrainName,
                                                     [](TekKvObject *o) { return TekKvCameraServices::IsSurface(o); });
            // Both lookups finish before any field is changed, so a missing movement or terrain
            // leaves the references of the previous run as they were.
            if (!terrain) {
                AnimNotFound(QStringLiteral("Terrain object"), FCamMovTerrainName);
                return false;
            }
        }
        // The old pointer is saved, the field assigned and only then Rewatch called; that order is
        // what Rewatch relies on. The terrain and the flown object below follow it too.
        TComponent *old = FCamMov;
        FCamMov = mov;
        Rewatch(old, mov);
        old = FCamMovTerrain;
        FCamMovTerrain = terrain;
        Rewatch(old, terrain);
        mov->Reset();
        TekKvCamera *camera = ViewerCamera();
        // The viewer camera is only a default: a movement that already has an object to move keeps
        // it.
        if (!mov->ObjectToMove() && camera)
            mov->SetObjectToMove(camera);
        old = FFlownCamera;
        // Read back from the movement and not taken from the viewer, so it is the object that
        // really moves. It can be null when there is no viewer camera either.
        FFlownCamera = mov->ObjectToMove();
        Rewatch(old, FFlownCamera);
        // Assigning replaces any handlers the movement had, so when two animations share one
        // movement, the last one prepared gets its events.
        mov->OnMovementEvent = [this](TekKvMovement *, double ATime) { DoMovementEvent(ATime); };
        mov->OnMovementStop = [this](TekKvMovement *) { DoMovementStop(); };
        mov->SetMoveXYOnly(FCamMovMoveXYOnly);
        mov->SetUseTerrain(FCamMovUseTerrain);
        mov->SetTerrain(terrain);
        mov->SetHeight(FCamMovHeight);
        mov->SetSpeedFactor(FCamMovSpeedFactor);
        mov->SetAlignDirection(FCamMovAlignDirection);
        mov->SetAlignDirectionXYOnly(FCamMovAlignDirectionXYOnly);
        mov->SetStartTime(FCamMovStartTime);
    } else {
        TComponent *old = FCamMov;
        FCamMov = nullptr;
        Rewatch(old, nullptr);
    }
    TekKvCamera *camera = ViewerCamera();
    // Having no viewer camera is no failure: the movement can still run, and the target is not
    // even looked up.
    if (!camera)
        return true;
    // The movement is fully set up by now but not started; Start does that after this method
    // succeeds, so a missing target never leaves it running.
    if (FCamPointTo) {
        TekKvObject *target = TekKalvoraManager::GetKvObject(FCamPointToName);
        if (!target) {
            AnimNotFound(QStringLiteral("Object"), FCamPointToName);
            return false;
        }
        TComponent *old = FCamPointToObject;
        FCamPointToObject = target;
        Rewatch(old, target);
        camera->SetPointToObject(target);
        camera->SetPointToHorizOnly(FCamPointToHorizOnly);
    } else {
        // Releases a target that an earlier run or another animation may have left on the camera.
        camera->SetPointToObject(nullptr);
    }
    return true;
}

void TekKvAnimation::StartFailed()
{
    if (TekKvCamera *camera = ViewerCamera())
        camera->SetPointToObject(nullptr);
}

bool TekKvAnimation::Start()
{
    // A restart goes through the full Stop() first, so the cadencer mode is given back before it
    // is saved again, and listeners get a stop event before the new start event.
    if (FRunning)
        Stop();
    const bool ok = PrepareStart();
    if (ok) {
        // The movement starts before the cadencer mode is taken over, so an exception from it
        // leaves the mode untouched and FRunning false.
        if (FCamMovUse && FCamMov)
            FCamMov->Start();
        ApplyTimerMode();
        FRunning = true;
    } else {
        StartFailed();
    }
    FPaused = false;
    // Raised after a failed start as well. A listener that needs to know the outcome must look at
    // the running state, which is false in that case.
    if (OnAnimationStart)
        OnAnimationStart(this);
    return ok;
}

// There is no test for a running animation, so each call goes through all steps and raises
// OnAnimationStop, even when nothing was playing.
void TekKvAnimation::Stop()
{
    RestoreTimerMode();
    // Cleared before the movement is stopped: if that call signals the movement's end,
    // DoMovementStop finds FRunning false and cannot begin a repeat.
    FRunning = false;
    FPaused = false;
    if (FCamMovUse && FCamMov)
        FCamMov->Stop();
    if (FCamPointTo)
        if (TekKvCamera *camera = ViewerCamera())
            camera->SetPointToObject(nullptr);
    if (OnAnimationStop)
        OnAnimationStop(this);
}

// Gives the cadencer back for the length of the pause but leaves FRunning set, so Start and
// ObjectDeleting still treat the animation as active.
void TekKvAnimation::Pause()
{
    RestoreTimerMode();
    if (FCamMovUse && FCamMov)
        FCamMov->Pause();
    FPaused = true;
}

void TekKvAnimation::Resume()
{
    // Saves the cadencer mode afresh, so a mode changed during the pause is the one restored
    // later. FDelayFrameCounter is kept, and the count goes on where it stood.
    ApplyTimerMode();
    if (FCamMovUse && FCamMov)
        FCamMov->Resume();
    FPaused = false;
}

void TekKvAnimation::Reset()
{
    FPaused = false;
}

void TekKvAnimation::DoMovementEvent(double ATravelledTime)
{
    if (OnMovementEvent)
        OnMovementEvent(this, ATravelledTime);
}

void TekKvAnimation::DoMovementStop()
{
    // Without this flag the end of the path is ignored and the animation keeps stepping until
    // something else stops it.
    if (!FStopSignalCamera)
        return;
    if (FRepeatMode && FRunning) {
        try {
            // FRunning is still true here, so Start first calls Stop: each round raises a stop and
            // a start event. The catch keeps a failed repeat from throwing into the movement that
            // sent the signal.
            Start();
        } catch (...) {
            LogCaught(QStringLiteral("TekKvAnimation"), QStringLiteral("Repeat"));
        }
    } else {
        Stop();
    }
}

// ---------------------------------------------------------------- names and XML

void TekKvAnimation::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (!AKvObject)
        return;
    // Objects are found by name at each start, so the stored names must follow a rename or the
    // next PrepareStart would report them as not found.
    const QString cls = AKvObject->ClassName();
    if (AnimSameName(FCamMovName, AOldName) && AnimSameName(cls, QStringLiteral("TekKvMovement")))
        FCamMovName = ANewName;
    // No class test here, as PrepareStart accepts an object of any class as the target.
    if (AnimSameName(FCamPointToName, AOldName))
        FCamPointToName = ANewName;
    if (AnimSameName(FCamMovTerrainName, AOldName) && AnimSameName(cls, QStringLiteral("TekKvSurface")))
        FCamMovTerrainName = ANewName;
}

void TekKvAnimation::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteBool(ObjectNode, QStringLiteral("RepeatMode"), FRepeatMode);
    XMLWriteBool(ObjectNode, QStringLiteral("StopSignalCamera"), FStopSignalCamera);
    XMLWriteInteger(ObjectNode, QStringLiteral("DelayFrames"), FDelayFrames);
    // Saved as the enumerator's number, so reordering TAnimationTimerMode would change the meaning
    // of stored files.
    XMLWriteInteger(ObjectNode, QStringLiteral("AnimationTimerMode"), int(FAnimationTimerMode));
    XMLWriteFloat(ObjectNode, QStringLiteral("AnimationInterval"), AnimationInterval());
    const osg::Vec3d s = Scale();
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ScaleX"), s.x(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ScaleY"), s.y(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ScaleZ"), s.z(), 2);
    XMLWriteBool(ObjectNode, QStringLiteral("CamMovUse"), FCamMovUse);
    // References are saved as names and resolved in PrepareStart, so the order in which the
    // objects are loaded does not matter.
    XMLWriteString(ObjectNode, QStringLiteral("CamMovName"), FCamMovName);
    XMLWriteBool(ObjectNode, QStringLiteral("CamPointTo"), FCamPointTo);
    XMLWriteBool(ObjectNode, QStringLiteral("CamPointToHorizOnly"), FCamPointToHorizOnly);
    XMLWriteString(ObjectNode, QStringLiteral("CamPointToName"), FCamPointToName);
    XMLWriteBool(ObjectNode, QStringLiteral("CamMovMoveXYOnly"), FCamMovMoveXYOnly);
    XMLWriteBool(ObjectNode, QStringLiteral("CamMovUseTerrain"), FCamMovUseTerrain);
    XMLWriteString(ObjectNode, QStringLiteral("CamMovTerrainName"), FCamMovTerrainName);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("CamMovHeight"), FCamMovHeight, 2);
    // Kept to two decimals: a factor of 1.234 comes back as about 1.23.
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("CamMovSpeedFactor"), FCamMovSpeedFactor, 2);
    XMLWriteBool(ObjectNode, QStringLiteral("CamMovAlignDirection"), FCamMovAlignDirection);
    XMLWriteBool(ObjectNode, QStringLiteral("CamMovAlignDirectionXYOnly"), FCamMovAlignDirectionXYOnly);
    XMLWriteFloat(ObjectNode, QStringLiteral("CamMovStartTime"), FCamMovStartTime);
}

void TekKvAnimation::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    // Each read passes the current value as its fallback, so a setting missing from the node keeps
    // what the object already has.
    FRepeatMode = XMLReadBool(ObjectNode, QStringLiteral("RepeatMode"), FRepeatMode);
    FStopSignalCamera = XMLReadBool(ObjectNode, QStringLiteral("StopSignalCamera"), FStopSignalCamera);
    FDelayFrames = XMLReadInteger(ObjectNode, QStringLiteral("DelayFrames"), FDelayFrames);
    const int mode = XMLReadInteger(ObjectNode, QStringLiteral("AnimationTimerMode"), int(FAnimationTimerMode));
    // Any integer is accepted; one that matches no enumerator ends in the default branch of
    // ApplyTimerMode, which leaves the cadencer's mode alone.
    FAnimationTimerMode = static_cast<TAnimationTimerMode>(mode);
    // The interval is stored as a float, and adding 0.5 before the cast rounds it: 499.9998
    // becomes 500, where plain truncation would give 499.
    SetAnimationInterval(
        int(XMLReadFloat(ObjectNode, QStringLiteral("AnimationInterval"), AnimationInterval(), sep) + 0.5));
    const osg::Vec3d s = Scale();
    SetScale(XMLReadFloat(ObjectNode, QStringLiteral("ScaleX"), s.x(), sep),
             XMLReadFloat(ObjectNode, QStringLiteral("ScaleY"), s.y(), sep),
             XMLReadFloat(ObjectNode, QStringLiteral("ScaleZ"), s.z(), sep));
    FCamMovUse = XMLReadBool(ObjectNode, QStringLiteral("CamMovUse"), FCamMovUse);
    FCamMovName = XMLReadString(ObjectNode, QStringLiteral("CamMovName"), FCamMovName);
    FCamPointTo = XMLReadBool(ObjectNode, QStringLiteral("CamPointTo"), FCamPointTo);
    FCamPointToHorizOnly = XMLReadBool(ObjectNode, QStringLiteral("CamPointToHorizOnly"), FCamPointToHorizOnly);
    FCamPointToName = XMLReadString(ObjectNode, QStringLiteral("CamPointToName"), FCamPointToName);
    FCamMovMoveXYOnly = XMLReadBool(ObjectNode, QStringLiteral("CamMovMoveXYOnly"), FCamMovMoveXYOnly);
    FCamMovUseTerrain = XMLReadBool(ObjectNode, QStringLiteral("CamMovUseTerrain"), FCamMovUseTerrain);
    FCamMovTerrainName = XMLReadString(ObjectNode, QStringLiteral("CamMovTerrainName"), FCamMovTerrainName);
    FCamMovHeight = XMLReadFloat(ObjectNode, QStringLiteral("CamMovHeight"), FCamMovHeight, sep);
    FCamMovSpeedFactor = XMLReadFloat(ObjectNode, QStringLiteral("CamMovSpeedFactor"), FCamMovSpeedFactor, sep);
    FCamMovAlignDirection = XMLReadBool(ObjectNode, QStringLiteral("CamMovAlignDirection"), FCamMovAlignDirection);
    FCamMovAlignDirectionXYOnly =
        XMLReadBool(ObjectNode, QStringLiteral("CamMovAlignDirectionXYOnly"), FCamMovAlignDirectionXYOnly);
    FCamMovStartTime = XMLReadFloat(ObjectNode, QStringLiteral("CamMovStartTime"), FCamMovStartTime, sep);
    // A loaded animation is stopped.
    FRunning = false;
    FPaused = false;
}

// ---------------------------------------------------------------- camera animation

TekKvAnimationCamera::TekKvAnimationCamera(TComponent *AOwner) : TekKvAnimation(AOwner)
{
    // The base constructor has already set its own type, image and name; these assignments replace
    // them.
    FObjectType = TekKvObjectType::otAnimationCamera;
    FImageIndex = 42;
    FDisplayName = QStringLiteral("New Camera Animation");
    FHasVisibleProperty = false;
    // Together with FCamMovUse this ties the animation to its path: it needs a movement to start,
    // and the end of the movement ends or repeats it.
    FStopSignalCamera = true;
    FCamMovUse = true;
}

QObject *TekKvAnimationCamera::CreateEditor()
{
    return KvObjectEditors().Create(ClassName(), this);
}

// ---------------------------------------------------------------- registration

void RegisterAnimationKvObjectClasses()
{
    // The explicit return type turns each new object into a TekKvObject pointer, so the four
    // factories have the same signature.
    RegisterKvObjectClass(QStringLiteral("TekKvAnimationCamera"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvAnimationCamera(AOwner); });
    RegisterKvObjectClass(QStringLiteral("TekKvAnimationTimeSeries"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvAnimationTimeSeries(AOwner); });
    RegisterKvObjectClass(QStringLiteral("TekKvAnimationGroup"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvAnimationGroup(AOwner); });
    RegisterKvObjectClass(QStringLiteral("TekKvAnimationSkyTEM"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvAnimationSkyTEM(AOwner); });
    // Comes last, so the classes above can already be created once the capability is announced.
    KvCapabilities().Provide(kvcap::Animations);
}
