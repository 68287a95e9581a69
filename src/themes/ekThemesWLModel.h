#pragma once
// The water level theme: the water-level measurements of a wells object
// turned into interpretation points, one per screen or per borehole, whose
// elevation is one level computed from the measurements (mean, lowest,
// highest, earliest or latest) and whose standard deviation is fixed or
// computed. The points go to the receiver with the origin porWellWaterLevel.
#include "ekKalvoraTheme.h"
#include "kvDatasetWells.h"

#include <QDateTime>
#include <QDomDocument>
#include <QString>

#include <functional>
#include <memory>

class TDataSet;

enum class TWLCalcType { ctMean, ctMin, ctMax, ctEarly, ctLate };

// The settings of one run, as the wizard collects them.
struct TWaterLevelParams
{
    TWLThemeType AThemeType = TWLThemeType::ttScreenWL;
    QString AWells;
    QString AUpperGrid; // top surface; empty for none
    QString ALowerGrid; // bottom surface; empty for none
    QString ARegion;    // empty for none
    int APercentageBelow = 50;
    int APercentegeAbove = 50;
    QDateTime ADateFrom; // both null: no time filter
    QDateTime ADateTo;
    bool ASeasonFilter = false;
    int DayFrom = 1, DayTo = 1, MonthFrom = 2, MonthTo = 3;
    TWLCalcType ACalcType = TWLCalcType::ctMean;
    QString AComment;
    bool ACalcSTD = false;
    double AFixedSTD = 0.01;
    double ADefaultSTD = 1;
    bool APrioSitu0 = false;
    double AMinLayerThick = 0;
};

// The filtered water-level records of a wells object (the caller owns them),
// or none when the object or its wells dataset is missing.
class TGetTDatasetUtils
{
public:
    static std::unique_ptr<TDataSet> GetDatasetFilterWaterLevels(bool &AShowProgress, const TWaterLevelParams &AParams);
    static bool GetIsWLThemeSupported(TWLThemeType AThemeType, const QString &AWells);
};

using TOnExecuteWaterLevel =
    std::function<void(const TWaterLevelParams &AParams, TOnInsertAllPoints AOnInsertAllPoints)>;

class TWaterLevelModel
{
public:
    // One run; the points go to AOnInsertAllPoints once at the end (empty
    // arrays when none). Nothing happens without a receiver; no points are
    // handed over when the measurements cannot be read.
    void ExecuteWaterLevelCalc(const TWaterLevelParams &AParams, const TOnInsertAllPoints &AOnInsertAllPoints);
};

// The settings file: a fixed root element (its name is not read back) with
// the elements Wells, Spatial, Temporal and Output. Months are 1 to 12; the
// dates are written only with the time filter, the season only with the
// season filter. ATimeFilter is the absolute time interval.
QDomDocument WaterLevelSettingsXml(const TWaterLevelParams &AParams, bool ATimeFilter);
// Reads a settings file over AParams; false with the reason when it cannot be read.
bool ReadWaterLevelSettingsXml(const QString &AFileName, TWaterLevelParams &AParams, bool &ATimeFilter,
                               QString &AError);
// The description text that travels with the points.
QString WaterLevelDescription(const TWaterLevelParams &AParams, bool ATimeFilter);
