#pragma once
// Animations: scene objects that, once started, are stepped frame by frame by
// the render cadencer. The base class owns the state machine (stopped,
// running, paused), the frame pacing (what drives the cadencer while the
// animation plays and how many frames lie between two steps) and an optional
// camera flight along a movement path, at a height over a surface and pointed
// at another object. The camera animation is the base with the flight on.
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "scene/kvGLCadencer.h"

#include <functional>
#include <memory>

class QTimer;
class TekKvCamera;
class TekKvMovement;

enum class TAnimationTimerMode { atmMaxPerformance = 0, atmInterval = 1 };

class TekKvAnimation : public TekKvObject, public IekKvAnimation
{
public:
    using TNotifyEvent = std::function<void(TekKvAnimation *Sender)>;
    using TekKvMovementEvent = std::function<void(TekKvAnimation *Sender, double TavelledTime)>;

    explicit TekKvAnimation(TComponent *AOwner = nullptr);
    ~TekKvAnimation() override;
    QString ClassName() const override { return QStringLiteral("TekKvAnimation"); }

    // ---- state ----
    bool Running() const { return FRunning; }
    bool Paused() const { return FPaused; }
    bool RepeatMode() const { return FRepeatMode; }
    void SetRepeatMode(bool AValue) { FRepeatMode = AValue; }
    bool StopSignalCamera() const { return FStopSignalCamera; }
    void SetStopSignalCamera(bool AValue) { FStopSignalCamera = AValue; }

    // ---- frame pacing ----
    int DelayFrames() const { return FDelayFrames; }
    void SetDelayFrames(int AValue) { FDelayFrames = AValue; }
    TAnimationTimerMode AnimationTimerMode() const { return FAnimationTimerMode; }
    void SetAnimationTimerMode(TAnimationTimerMode AValue) { FAnimationTimerMode = AValue; }
    // The interval timer's interval in milliseconds (used in atmInterval mode).
    int AnimationInterval() const;
    void SetAnimationInterval(int AValue);
    // The interval timer (enabled only while an interval-mode animation plays).
    QTimer *AnimationTimer() const { return FAnimationTimer.get(); }
    // The interval timer drives the cadencer (running in atmInterval mode, not paused).
    bool DrivesCadencer() const;
    // Some animation's interval timer drives the cadencer now.
    static bool AnyDrivesCadencer();

    // ---- camera flight ----
    bool CamMovUse() const { return FCamMovUse; }
    void SetCamMovUse(bool AValue) { FCamMovUse = AValue; }
    QString CamMovName() const { return FCamMovName; }
    void SetCamMovName(const QString &AValue) { FCamMovName = AValue; }
    bool CamPointTo() const { return FCamPointTo; }
    void SetCamPointTo(bool AValue) { FCamPointTo = AValue; }
    bool CamPointToHorizOnly() const { return FCamPointToHorizOnly; }
    void SetCamPointToHorizOnly(bool AValue) { FCamPointToHorizOnly = AValue; }
    QString CamPointToName() const { return FCamPointToName; }
    void SetCamPointToName(const QString &AValue) { FCamPointToName = AValue; }
    bool CamMovMoveXYOnly() const { return FCamMovMoveXYOnly; }
    void SetCamMovMoveXYOnly(bool AValue) { FCamMovMoveXYOnly = AValue; }
    bool CamMovUseTerrain() const { return FCamMovUseTerrain; }
    void SetCamMovUseTerrain(bool AValue) { FCamMovUseTerrain = AValue; }
    QString CamMovTerrainName() const { return FCamMovTerrainName; }
    void SetCamMovTerrainName(const QString &AValue) { FCamMovTerrainName = AValue; }
    double CamMovHeight() const { return FCamMovHeight; }
    void SetCamMovHeight(double AValue) { FCamMovHeight = AValue; }
    double CamMovSpeedFactor() const { return FCamMovSpeedFactor; }
    void SetCamMovSpeedFactor(double AValue) { FCamMovSpeedFactor = AValue; }
    bool CamMovAlignDirection() const { return FCamMovAlignDirection; }
    void SetCamMovAlignDirection(bool AValue) { FCamMovAlignDirection = AValue; }
    bool CamMovAlignDirectionXYOnly() const { return FCamMovAlignDirectionXYOnly; }
    void SetCamMovAlignDirectionXYOnly(bool AValue) { FCamMovAlignDirectionXYOnly = AValue; }
    double CamMovStartTime() const { return FCamMovStartTime; }
    void SetCamMovStartTime(double AValue) { FCamMovStartTime = AValue; }
    // The objects found by name at the last preparation (not owned; forgotten when freed).
    TekKvMovement *CamMov() const { return FCamMov; }
    TekKvObject *CamPointToObject() const { return FCamPointToObject; }

    // ---- events ----
    TNotifyEvent OnAnimationStart;
    TNotifyEvent OnAnimationStop;
    TekKvMovementEvent OnMovementEvent;

    // ---- operations ----
    // Starts (or restarts) the animation; true when the preparation succeeded.
    virtual bool Start();
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();
    virtual void Reset();

    // ---- IekKvAnimation ----
    bool AnimationRunning() const override { return FRunning; }
    bool AnimationPaused() const override { return FPaused; }
    void StopAnimation() override { Stop(); }

    // ---- overrides ----
    // One cadencer step (through the animation's own behaviour).
    void FrameProgress(const TGLProgressTimes &progressTime);
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectDeleting(TekKvObject *AKvObject) override;

protected:
    // Looks the named objects up and sets the movement path up; false (after
    // an information message) when a named object is not in the scene.
    virtual bool PrepareStart();
    virtual void StartFailed();
    virtual void DoMovementEvent(double ATravelledTime);
    // The camera's movement path reached its end.
    virtual void DoMovementStop();
    // One step of the animation (every DelayFrames + 1 frames while running).
    virtual void DoAnimationStep() {}
    void Notification(TComponent *AComponent, TOperation Operation) override;

    void ApplyTimerMode();
    void SetTimerRunning(bool AValue);
    void RestoreTimerMode();
    // The camera of the current viewer; nil without one.
    static TekKvCamera *ViewerCamera();
    // Watches ANew for being freed and lets go of AOld unless another reference holds it.
    void Rewatch(TComponent *AOld, TComponent *ANew);
    // The animation refers to the object (and watches it for being freed).
    virtual bool HoldsReference(const TComponent *AObject) const;

    bool FRunning = false;
    bool FPaused = false;
    bool FRepeatMode = false;
    bool FStopSignalCamera = true;
    int FDelayFrames = 0;
    TAnimationTimerMode FAnimationTimerMode = TAnimationTimerMode::atmMaxPerformance;
    int FDelayFrameCounter = -1;
    std::unique_ptr<QTimer> FAnimationTimer;
    TGLCadencerMode FOldCadencerMode = TGLCadencerMode::cmManual;
    bool FTimerModeApplied = false;
    TekKvMovement *FCamMov = nullptr;
    TekKvObject *FCamPointToObject = nullptr;
    TekKvObject *FCamMovTerrain = nullptr;
    TGLBaseSceneObject *FFlownCamera = nullptr;
    bool FCamMovUse = false;
    QString FCamMovName;
    bool FCamPointTo = false;
    bool FCamPointToHorizOnly = false;
    QString FCamPointToName;
    bool FCamMovMoveXYOnly = false;
    bool FCamMovUseTerrain = false;
    QString FCamMovTerrainName;
    double FCamMovHeight = 0;
    double FCamMovSpeedFactor = 1.0;
    bool FCamMovAlignDirection = true;
    bool FCamMovAlignDirectionXYOnly = false;
    double FCamMovStartTime = 0;
};

// Flies the viewer's camera along a movement path; its editor has a small
// player and a read-out of the travelled time.
class TekKvAnimationCamera : public TekKvAnimation
{
public:
    explicit TekKvAnimationCamera(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvAnimationCamera"); }
    QObject *CreateEditor() override;
};

// Registers the animation classes of the object manager's new-object menu.
void RegisterAnimationKvObjectClasses();
