#pragma once
// The time-series animation: plays the time-series objects it names step by
// step, all in lockstep, optionally while the camera flies along a movement
// path. The steps come from the objects (the largest step count of them).
#include "kvAnimation.h"

#include <QStringList>

#include <functional>
#include <vector>

class IekKvTimeSeries;

class TekKvAnimationTimeSeries : public TekKvAnimation
{
public:
    using TAnimationStartedEvent = std::function<void(TekKvAnimationTimeSeries *Sender, int NumerOfSteps)>;
    using TAnimationStepShowedEvent =
        std::function<void(TekKvAnimationTimeSeries *Sender, int NumerOfSteps, int StepIndex)>;

    explicit TekKvAnimationTimeSeries(TComponent *AOwner = nullptr);
    ~TekKvAnimationTimeSeries() override;
    QString ClassName() const override { return QStringLiteral("TekKvAnimationTimeSeries"); }

    // Display names of the objects to play, in playing order.
    QStringList &TimeSeriesNames() { return FTimeSeriesNames; }
    const QStringList &TimeSeriesNames() const { return FTimeSeriesNames; }
    bool StopSignalTimeSeries() const { return FStopSignalTimeSeries; }
    void SetStopSignalTimeSeries(bool AValue) { FStopSignalTimeSeries = AValue; }
    // Only every n-th step index is shown (at least 1).
    int ShowEvery() const { return FShowEvery; }
    void SetShowEvery(int AValue) { FShowEvery = AValue < 1 ? 1 : AValue; }
    // The largest step count of the played objects (0: not yet counted).
    int NumberOfSteps() const { return FNumberOfSteps; }
    // The index of the step last advanced to; -1 after the preparation.
    int StepIndex() const { return FStepIndex; }
    // The objects found for the names (rebuilt when empty).
    const std::vector<IekKvTimeSeries *> &TimeSeriesList() const { return FTimeSeriesList; }

    TAnimationStartedEvent OnAnimationStarted;
    TAnimationStepShowedEvent OnAnimationStepShowed;
    // The time scale window's arrow: called with the date of every step
    // (days since 1899-12-30) while a time scale is shown.
    std::function<void(double ADateTime)> OnTimeScaleDateTime;

    // The date range of a time scale: the objects' first date and interval,
    // the step count raised to the objects' largest; first .. first + interval x (steps + 1).
    void TimeScaleRange(double &AStart, double &AStop);
    double FirstDateTime() const { return FFirstDateTime; }
    double Interval() const { return FInterval; }

    bool Start() override;
    void Stop() override;
    void Reset() override;

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvAnimation::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    QObject *CreateEditor() override;
    void ObjectDeleting(TekKvObject *AKvObject) override;

protected:
    bool PrepareStart() override;
    void DoAnimationStep() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    bool HoldsReference(const TComponent *AObject) const override;

private:
    void BuildTimeSeriesList();
    void ClearTimeSeriesList();
    int LargestStepCount() const;

    QStringList FTimeSeriesNames;
    bool FStopSignalTimeSeries = true;
    int FShowEvery = 1;
    std::vector<IekKvTimeSeries *> FTimeSeriesList;
    std::vector<TekKvObject *> FTimeSeriesObjects; // the same objects, watched for being freed
    int FNumberOfSteps = 0;
    int FStepIndex = -1;
    double FFirstDateTime = 0;
    double FInterval = 0;
};
