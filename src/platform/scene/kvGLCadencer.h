#pragma once
// The render clock of a scene.
//
// The cadencer keeps the current time in seconds: its clock's raw reference
// time minus the origin time, times the time multiplier. Each Progress step
// reads the clock, stores the new current time and hands the time passed
// since the previous step to the scene's behaviours (through the node tree)
// and to the progress listeners.
//
// Modes (cmManual at creation): in cmManual the owner calls Progress itself (a timer of its own, an
// animation, a test); in cmASAP and cmApplicationIdle a timer of the cadencer
// calls Progress while the cadencer is enabled, as often as the event loop
// allows. Tests replace the clock by one they step by hand.
#include "scene/kvComponent.h"

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TGLScene;
class TGLBaseSceneObject;

enum class TGLCadencerMode { cmManual, cmASAP, cmApplicationIdle };

class TGLCadencer : public TComponent
{
public:
    explicit TGLCadencer(TComponent *AOwner = nullptr);
    ~TGLCadencer() override;
    QString ClassName() const override { return QStringLiteral("TGLCadencer"); }

    // The clock in seconds; the default counts from the cadencer's creation.
    using TClock = std::function<double()>;
    // An empty clock puts the default back. The current time stays as it was.
    void SetClock(TClock AClock);
    // The clock's reading, in seconds.
    double GetRawReferenceTime() const;

    // The scene whose nodes the steps reach (not owned; forgotten when freed).
    TGLScene *Scene() const { return FScene; }
    void SetScene(TGLScene *AScene);

    // Stepping stops while disabled (the clock goes on; the next step after
    // enabling again carries the whole time passed).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    TGLCadencerMode Mode() const { return FMode; }
    void SetMode(TGLCadencerMode AValue);

    double TimeMultiplier() const { return FTimeMultiplier; }
    // Keeps the current time and goes on at the new rate.
    void SetTimeMultiplier(double AValue);
    double OriginTime() const { return FOriginTime; }
    void SetOriginTime(double AValue) { FOriginTime = AValue; }

    // The time of the last step (or as set).
    double CurrentTime() const { return FCurrentTime; }
    // Sets the current time; the clock goes on from there.
    void SetCurrentTime(double AValue);
    // The clock's current time: (raw reference time - origin) * multiplier.
    double GetCurrentTime() const;
    // Reads the clock's current time and stores it as the current time.
    double UpdateCurrentTime();

    // One step: new time from the clock, delta to the previous step; the
    // scene's behaviours, then the progress listeners. Nothing while disabled
    // and nothing when called from inside a step.
    void Progress();
    bool IsBusy() const { return FProgressing; }

    // Listeners of every step (sender, delta time, new time).
    using TProgressEvent = std::function<void(TGLCadencer *Sender, double deltaTime, double newTime)>;
    int AddOnProgress(TProgressEvent AEvent);
    void RemoveOnProgress(int AId);

    // Nodes stepped besides the scene (objects outside the scene tree); nodes
    // in the scene must not be added again. Forgotten when they are freed.
    void Subscribe(TGLBaseSceneObject *AObject);
    void UnSubscribe(TGLBaseSceneObject *AObject);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void UpdateTimer();

    TClock FClock;
    TGLScene *FScene = nullptr;
    bool FEnabled = true;
    TGLCadencerMode FMode = TGLCadencerMode::cmManual;
    double FTimeMultiplier = 1;
    double FOriginTime = 0;
    double FCurrentTime = 0;
    bool FProgressing = false;
    std::unique_ptr<QTimer> FTimer;
    struct Listener
    {
        int Id;
        std::shared_ptr<TProgressEvent> Event;
    };
    std::vector<Listener> FListeners;
    int FNextListenerId = 1;
    std::vector<TGLBaseSceneObject *> FSubscribers;
};
