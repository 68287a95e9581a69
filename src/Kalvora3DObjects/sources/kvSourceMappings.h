#pragma once
// Translations between outside names and the source enumerations (cloud
// driver and data-type names, file extensions, open-dialog filters), and the
// time-step lists of grid time series.
#include "kvSource.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TDataSet;

TekKvSourceType NbDriverNameToSourceType(const QString &ADriverName);
TekKvSourceSubType NbDriverNameToSourceSubType(const QString &ADriverName, const QString &ADataType);
QString DatasetTypeToNbDataType(TekKvDatasetType ADatasetType);
TekKvSourceSubType FileNameToSourceSubType(const QString &AFileName);
// "desc|patterns|" entries for the subtypes of the set that belong to the
// type; with AWithAllFormats an "All formats" entry first when more than one
// pattern was collected.
QString SourceTypeFileFilter(TekKvSourceType ASourceType, const TekKvSourceSubTypeSet &ASubTypes, bool AWithAllFormats);

struct TekGridTimeStepInfo
{
    QString Filename;
    QDateTime DateTime;
    int StepIndex = 0;
    QString Text;
};
using TekGridTimeStepList = std::vector<std::unique_ptr<TekGridTimeStepInfo>>;

// One row per step: FileName, Year, Month, Day, Hour, Minute, Second,
// MilliSecond, Text. Rows that cannot be read are skipped (still counted).
void TimeStepListFromDataSet(TekGridTimeStepList &AList, bool AAllSteps, int AFirstStep, int ALastStep,
                             TDataSet *ADataSet);
void TimeStepListFromDataSet(TekGridTimeStepList &AList, TDataSet *ADataSet);

// The time axis of a DHI dfs file: start date "YYYY-MM-DD", start time
// "HH:MM:SS", step in seconds, number of steps.
struct TekDFSTimeAxis
{
    QString StartDate;
    QString StartTime;
    double TimeStepSeconds = 0;
    int NumberOfTimeSteps = 0;
};
// Raises EConvertError for a start date or time that does not parse.
void TimeStepListFromDFS(TekGridTimeStepList &AList, bool AAllSteps, int AFirstStep, int ALastStep,
                         const TekDFSTimeAxis &AAxis);
void TimeStepListFromDFS(TekGridTimeStepList &AList, const TekDFSTimeAxis &AAxis);
