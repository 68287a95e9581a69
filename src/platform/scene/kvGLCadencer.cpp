/*
 * Turns clock readings into scene time and hands it out in steps. The time is computed from the
 * clock, FOriginTime and FTimeMultiplier rather than summed up, so a new clock, rate or time is
 * applied by solving for a new origin. Progress makes each step, called from outside or by the
 * timer that UpdateTimer starts and stops. Scene and subscribers are plain pointers, which
 * Notification forgets when they go.
 */
#include "scene/kvGLCadencer.h"

#include "scene/kvGLScene.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

TGLCadencer::TClock DefaultClock()
{
    // Shared because std::function copies its callable: all copies of the clock read one timer.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return double(timer->nsecsElapsed()) * 1e-9; };
}

} // namespace

TGLCadencer::TGLCadencer(TComponent *AOwner) : TComponent(AOwner), FClock(DefaultClock())
{
    FOriginTime = GetRawReferenceTime();
    UpdateTimer();
}

TGLCadencer::~TGLCadencer()
{
    // The scene may name another cadencer by now, so the back link is cleared only if it is ours.
    if (FScene && FScene->FCadencer == this)
        FScene->FCadencer = nullptr;
    BeginDestroy();
    FTimer.reset();
}

void TGLCadencer::SetClock(TClock AClock)
{
    // Read before the clock changes. At time 10 with multiplier 2, a new clock reading 0 gives
    // origin -5, and (0 + 5) * 2 is 10 again.
    const double current = GetCurrentTime();
    FClock = AClock ? std::move(AClock) : DefaultClock();
    // Keep the time where it was.
    FOriginTime = GetRawReferenceTime() - (FTimeMultiplier != 0 ? current / FTimeMultiplier : 0);
}

double TGLCadencer::GetRawReferenceTime() const
{
    return FClock();
}

void TGLCadencer::SetScene(TGLScene *AScene)
{
    if (FScene == AScene)
        return;
    if (FScene) {
        if (FScene->FCadencer == this)
            FScene->FCadencer = nullptr;
        RemoveFreeNotification(FScene);
    }
    FScene = AScene;
    if (FScene) {
        FScene->FCadencer = this;
        FreeNotification(FScene);
    }
}

void TGLCadencer::SetEnabled(bool AValue)
{
    FEnabled = AValue;
    UpdateTimer();
}

void TGLCadencer::SetMode(TGLCadencerMode AValue)
{
    FMode = AValue;
    UpdateTimer();
}

void TGLCadencer::SetTimeMultiplier(double AValue)
{
    if (AValue == FTimeMultiplier)
        return;
    // FCurrentTime stays, so time passed since the last step still counts at the old rate in the
    // next delta.
    const double current = GetCurrentTime();
    FTimeMultiplier = AValue;
    FOriginTime = GetRawReferenceTime() - (AValue != 0 ? current / AValue : 0);
}

void TGLCadencer::SetCurrentTime(double AValue)
{
    // Moves together with the origin, so the next delta counts from AValue and does not include
    // the jump.
    FCurrentTime = AValue;
    FOriginTime = GetRawReferenceTime() - (FTimeMultiplier != 0 ? AValue / FTimeMultiplier : 0);
}

double TGLCadencer::GetCurrentTime() const
{
    return (GetRawReferenceTime() - FOriginTime) * FTimeMultiplier;
}

double TGLCadencer::UpdateCurrentTime()
{
    // The next delta starts here: calling this after a pause keeps the pause out of the next step.
    FCurrentTime = GetCurrentTime();
    return FCurrentTime;
}

void TGLCadencer::Progress()
{
    // A listener that runs an event loop can let the timer fire inside a step; that inner call
    // ends here.
    if (!FEnabled || FProgressing)
        return;
    FProgressing = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FProgressing};
    const double newTime = GetCurrentTime();
    const double delta = newTime - FCurrentTime;
    FCurrentTime = newTime;
    const TGLProgressTimes times{delta, newTime};
    if (FScene && FScene->Objects())
        FScene->Objects()->DoProgress(times);
    // By index, with the size read each time, because a node may subscribe others while it is
    // stepped.
    for (std::size_t i = 0; i < FSubscribers.size(); ++i)
        FSubscribers[i]->DoProgress(times);
    // Listeners may add or remove listeners: walk by id (ids grow along the list).
    for (std::size_t i = 0; i < FListeners.size();) {
        const int id = FListeners[i].Id;
        std::shared_ptr<TProgressEvent> ev = FListeners[i].Event; // kept alive while it runs
        if (*ev)
            (*ev)(this, delta, newTime);
        // If listener 1 of 1, 2 and 3 removes itself and 2, this finds 3 at index 0. A listener
        // added meanwhile has a higher id and still runs in this step.
        auto next = std::find_if(FListeners.begin(), FListeners.end(), [id](const Listener &l) { return l.Id > id; });
        i = std::size_t(next - FListeners.begin());
    }
}

int TGLCadencer::AddOnProgress(TProgressEvent AEvent)
{
    // Ids are not reused, so removing by an outdated id does nothing.
    const int id = FNextListenerId++;
    FListeners.push_back({id, std::make_shared<TProgressEvent>(std::move(AEvent))});
    return id;
}

void TGLCadencer::RemoveOnProgress(int AId)
{
    auto it = std::find_if(FListeners.begin(), FListeners.end(), [AId](const Listener &l) { return l.Id == AId; });
    if (it != FListeners.end())
        FListeners.erase(it);
}

void TGLCadencer::Subscribe(TGLBaseSceneObject *AObject)
{
    if (!AObject || std::find(FSubscribers.begin(), FSubscribers.end(), AObject) != FSubscribers.end())
        return;
    FSubscribers.push_back(AObject);
    FreeNotification(AObject);
}

void TGLCadencer::UnSubscribe(TGLBaseSceneObject *AObject)
{
    auto it = std::find(FSubscribers.begin(), FSubscribers.end(), AObject);
    if (it == FSubscribers.end())
        return;
    FSubscribers.erase(it);
    // A pair shares one notice link, so it must stay if the object is also the scene.
    if (AObject != static_cast<TComponent *>(FScene))
        RemoveFreeNotification(AObject);
}

void TGLCadencer::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove) {
        if (AComponent == FScene)
            FScene = nullptr;
        auto it = std::find(FSubscribers.begin(), FSubscribers.end(), AComponent);
        if (it != FSubscribers.end())
            FSubscribers.erase(it);
    }
    TComponent::Notification(AComponent, Operation);
}

void TGLCadencer::UpdateTimer()
{
    const bool run = FEnabled && FMode != TGLCadencerMode::cmManual;
    if (!run) {
        if (FTimer)
            FTimer->stop();
        return;
    }
    // Created only when first needed. The interval of 0 fires whenever the event loop has handled
    // its pending events, and the connection ends with the timer.
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        FTimer->setInterval(0);
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Progress(); });
    }
    if (!FTimer->isActive())
        FTimer->start();
}
