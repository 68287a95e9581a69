#pragma once
// E-type statistics: per-node statistics over a suite of 3D grids of the same
// topology (typically the realizations of a simulation), written as new 3D
// grids: mean, standard deviation, variance, skewness, mode, per-category
// probabilities, counts above, below or between thresholds and a percentile.
#include "kvSimInterfaces.h"

#include <QString>

#include <map>
#include <vector>

class TekKvGrid3D;

struct TETypeOptions
{
    bool GetMean = false, GetSTD = false, GetVariance = false, GetSkewness = false, GetMode = false,
         GetProbability = false, GetAbove = false, GetBelow = false, GetBetween = false, GetPercentile = false;
    bool NormalizeAbove = true, NormalizeBelow = true, NormalizeBetween = true;
    double Below = 0, Above = 0, BetweenLow = 0, BetweenHigh = 0, Percentile = 0.5;
};

// The statistics of one node's values (the values are sorted in place).
struct TETypeNodeStats
{
    double Mean = 0, Variance = 0, STD = 0, Skewness = 0, Mode = 0, Percentile = 0;
    double Above = 0, Below = 0, Between = 0;
};
void ComputeETypeNode(std::vector<double> &AValues, const TETypeOptions &AOptions, TETypeNodeStats &AStats);

class TETYPEModel
{
public:
    void AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack);
    void RemoveCalculationCompleteListener(const QString &AKey);
    void SetOnSTDTextChanged(TStringCallBack ACallBack) { FOnSTDTextChanged = std::move(ACallBack); }
    // Does nothing: a running calculation goes on to its end.
    void CancelSimulation(bool) {}

    // AGrids in the chosen order, the first the reference. Asks the user and
    // stops (returns false) with fewer than two grids or different node counts
    // or spacings; otherwise writes the requested results into AFolder as
    // APrefix + suffix + ".grd3", adds them to the scene under AGroup and
    // tells the listeners.
    bool ExecuteCalculation(const TETypeOptions &AOptions, const std::vector<TekKvGrid3D *> &AGrids,
                            const QString &AFolder, const QString &APrefix, const QString &AGroup);

private:
    void Status(const QString &AText);
    std::map<QString, TBooleanCallBack> FCalcCompleteListeners;
    TStringCallBack FOnSTDTextChanged;
};
