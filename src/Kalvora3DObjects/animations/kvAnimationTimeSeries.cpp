/*
 * Turns a stored list of object names into live time-series objects and plays them under one
 * shared step index. The names are what gets saved; two parallel vectors, holding interface and
 * object pointers, are rebuilt from them on demand and dropped on stop, reset, load or when a
 * played object goes. PrepareStart fills the list, counts the steps and readies the objects,
 * DoAnimationStep advances the index, and Stop calls AfterAnimation before it lets the list go.
 */
#include "kvAnimationTimeSeries.h"

#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "kvObjectInterfaces.h"
#include "kvUserQuestion.h"
#include "qmXMLUtils.h"

#include <QDomDocument>

#include <algorithm>

TekKvAnimationTimeSeries::TekKvAnimationTimeSeries(TComponent *AOwner) : TekKvAnimation(AOwner)
{
    FObjectType = TekKvObjectType::otAnimationTimeSeries;
    FImageIndex = 41;
    FDisplayName = QStringLiteral("New Time Series Animation");
    FHasVisibleProperty = false;
    FStopSignalCamera = true;
}

TekKvAnimationTimeSeries::~TekKvAnimationTimeSeries()
{
    // The editor refers to this animation's own members: it goes first.
    CloseEditor();
    OnAnimationStarted = nullptr;
    OnAnimationStepShowed = nullptr;
    OnTimeScaleDateTime = nullptr;
    // An exception leaving a destructor would end the program, so a failure is logged and the list
    // is still cleared below.
    try {
        // Played objects freed before the animation have left the list already.
        if (FRunning || FPaused)
            Stop();
        Reset();
    } catch (...) {
        LogCaught(QStringLiteral("TekKvAnimationTimeSeries"), QStringLiteral("Destroy"));
    }
    ClearTimeSeriesList();
}

void TekKvAnimationTimeSeries::ClearTimeSeriesList()
{
    std::vector<TekKvObject *> objects;
    // The member is emptied first because HoldsReference searches it: with the entries still
    // there, no notification would be removed. An object the base class still refers to keeps its
    // notification.
    objects.swap(FTimeSeriesObjects);
    FTimeSeriesList.clear();
    for (TekKvObject *o : objects)
        if (!HoldsReference(o))
            RemoveFreeNotification(o);
}

bool TekKvAnimationTimeSeries::HoldsReference(const TComponent *AObject) const
{
    return TekKvAnimation::HoldsReference(AObject)
           || std::find(FTimeSeriesObjects.begin(), FTimeSeriesObjects.end(), AObject) != FTimeSeriesObjects.end();
}

void TekKvAnimationTimeSeries::BuildTimeSeriesList()
{
    ClearTimeSeriesList();
    for (const QString &name : FTimeSeriesNames) {
        TekKvObject *o = TekKalvoraManager::GetKvObject(name);
        // A null pointer and an object of another kind both cast to null and are skipped, so the
        // list can be shorter than the names. The two pushes go in pairs: one index means the same
        // object in both vectors.
        if (auto *ts = dynamic_cast<IekKvTimeSeries *>(o)) {
            FTimeSeriesObjects.push_back(o);
            FTimeSeriesList.push_back(ts);
            FreeNotification(o);
        }
    }
}

void TekKvAnimationTimeSeries::Notification(TComponent *AComponent, TOperation Operation)
{
    // Walking backwards keeps the indices still to be visited valid after an erase, and removes an
    // object that was named twice. Only addresses are compared; the leaving object is not called.
    if (Operation == TOperation::opRemove)
        for (std::size_t i = FTimeSeriesObjects.size(); i-- > 0;)
            if (FTimeSeriesObjects[i] == AComponent) {
                FTimeSeriesObjects.erase(FTimeSeriesObjects.begin() + std::ptrdiff_t(i));
                FTimeSeriesList.erase(FTimeSeriesList.begin() + std::ptrdiff_t(i));
            }
    TekKvAnimation::Notification(AComponent, Operation);
}

int TekKvAnimationTimeSeries::LargestStepCount() const
{
    // Starting at 0 gives 0 for an empty list; objects with 10, 25 and 7 steps give 25.
    int n = 0;
    for (IekKvTimeSeries *ts : FTimeSeriesList)
        n = std::max(n, ts->GetNumberOfSteps());
    return n;
}

void TekKvAnimationTimeSeries::ObjectDeleting(TekKvObject *AKvObject)
{
    TekKvAnimation::ObjectDeleting(AKvObject);
    // A played object that goes: the animation stops and forgets its list.
    auto *ts = dynamic_cast<IekKvTimeSeries *>(AKvObject);
    if (!ts || std::find(FTimeSeriesList.begin(), FTimeSeriesList.end(), ts) == FTimeSeriesList.end())
        return;
    // Stop must come before the clearing, since it walks the list to call AfterAnimation. The
    // clearing below also covers a list that TimeScaleRange built without any playback.
    if (FRunning || FPaused)
        Stop();
    ClearTimeSeriesList();
    FNumberOfSteps = 0;
}

bool TekKvAnimationTimeSeries::PrepareStart()
{
    if (!TekKvAnimation::PrepareStart())
        return false;
    // One before the first step, because DoAnimationStep increments before it shows.
    FStepIndex = -1;
    if (FTimeSeriesList.empty())
        BuildTimeSeriesList();
    // A count from an earlier run is kept; Reset, LoadXML and ObjectDeleting set it to 0 to force
    // a new count here.
    if (FNumberOfSteps == 0)
        FNumberOfSteps = LargestStepCount();
    for (IekKvTimeSeries *ts : FTimeSeriesList) {
        ts->Initialize();
        ts->BeforeAnimation();
    }
    return true;
}

bool TekKvAnimationTimeSeries::Start()
{
    const bool ok = TekKvAnimation::Start();
    if (ok && OnAnimationStarted)
        OnAnimationStarted(this, FNumberOfSteps);
    return ok;
}

void TekKvAnimationTimeSeries::DoAnimationStep()
{
    if (FNumberOfSteps <= 0) {
        Stop();
        AskUser(QStringLiteral("No steps in time series!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // With 10 steps the index runs from 0 to 9; the next call falls through to the end handling.
    if (FStepIndex + 1 < FNumberOfSteps) {
        ++FStepIndex;
        // With FShowEvery at 5 and 12 steps, indices 0, 5 and 10 are shown, while the events below
        // are still raised for the others. SetShowEvery keeps the divisor at 1 or more.
        if (FStepIndex % FShowEvery == 0)
            for (IekKvTimeSeries *ts : FTimeSeriesList)
                ts->ShowStep(FStepIndex, true);
        if (OnAnimationStepShowed) {
            OnAnimationStepShowed(this, FNumberOfSteps, FStepIndex);
            if (OnTimeScaleDateTime) {
                try {
                    // First date 45000, interval 0.5 and index 3 give 45001.5. A listener that
                    // throws is logged and does not break the step.
                    OnTimeScaleDateTime(FFirstDateTime + FStepIndex * FInterval);
                } catch (...) {
                    LogCaught(QStringLiteral("TekKvAnimationTimeSeries"), QStringLiteral("TimeScale"));
                }
            }
        }
        return;
    }
    // Without this flag, running out of steps changes nothing here: the index stays on the last
    // step.
    if (FStopSignalTimeSeries) {
        if (FRepeatMode && FRunning)
            Start();
        else
            Stop();
    }
}

void TekKvAnimationTimeSeries::Stop()
{
    for (IekKvTimeSeries *ts : FTimeSeriesList)
        ts->AfterAnimation();
    // The next preparation looks the names up afresh, while the step count is kept.
    ClearTimeSeriesList();
    TekKvAnimation::Stop();
}

void TekKvAnimationTimeSeries::Reset()
{
    TekKvAnimation::Reset();
    for (IekKvTimeSeries *ts : FTimeSeriesList)
        ts->CleanUp();
    ClearTimeSeriesList();
    FNumberOfSteps = 0;
}

void TekKvAnimationTimeSeries::TimeScaleRange(double &AStart, double &AStop)
{
    if (FTimeSeriesList.empty())
        BuildTimeSeriesList();
    // The count is only ever raised here: 30 stays 30 when the objects now have 20 steps.
    FNumberOfSteps = std::max(FNumberOfSteps, LargestStepCount());
    if (!FTimeSeriesList.empty()) {
        // The first object found sets the dates for all; the start and interval of the others are
        // not read.
        FFirstDateTime = FTimeSeriesList.front()->GetStartDateTime();
        FInterval = FTimeSeriesList.front()->GetInterval();
    } else {
        FFirstDateTime = 0;
        FInterval = 0;
    }
    AStart = FFirstDateTime;
    // With first date 45000, interval 1 and 10 steps the range ends at 45011, while the last step
    // is dated 45009.
    AStop = FFirstDateTime + FInterval * (FNumberOfSteps + 1);
}

void TekKvAnimationTimeSeries::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvAnimation::SaveXML(XMLDocument, ObjectNode);
    XMLWriteBool(ObjectNode, QStringLiteral("StopSignalTimeSeries"), FStopSignalTimeSeries);
    XMLWriteInteger(ObjectNode, QStringLiteral("ShowEvery"), FShowEvery);
    XMLWriteInteger(ObjectNode, QStringLiteral("TimeSeriesCount"), int(FTimeSeriesNames.size()));
    for (int i = 0; i < FTimeSeriesNames.size(); ++i)
        XMLWriteString(ObjectNode, QStringLiteral("TimeSeriesName") + QString::number(i), FTimeSeriesNames.at(i));
}

void TekKvAnimationTimeSeries::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvAnimation::LoadXML(XMLDocument, ObjectNode);
    FStopSignalTimeSeries = XMLReadBool(ObjectNode, QStringLiteral("StopSignalTimeSeries"), FStopSignalTimeSeries);
    // The setter turns a stored 0 or negative number into 1, which the modulo in DoAnimationStep
    // relies on.
    SetShowEvery(XMLReadInteger(ObjectNode, QStringLiteral("ShowEvery"), FShowEvery));
    FTimeSeriesNames.clear();
    // The list and the count belong to the old names and must go with them.
    ClearTimeSeriesList();
    FNumberOfSteps = 0;
    const int count = XMLReadInteger(ObjectNode, QStringLiteral("TimeSeriesCount"), 0);
    for (int i = 0; i < count; ++i) {
        const QString name =
            XMLReadString(ObjectNode, QStringLiteral("TimeSeriesName") + QString::number(i), QString());
        if (!name.isEmpty())
            FTimeSeriesNames << name;
    }
}

QObject *TekKvAnimationTimeSeries::CreateEditor()
{
    return KvObjectEditors().Create(ClassName(), this);
}
