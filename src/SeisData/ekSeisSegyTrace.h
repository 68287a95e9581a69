#pragma once
// One SEG-Y trace: its header and its samples as doubles.
#include "ekSeisSegyTraceHeader.h"

#include <limits>
#include <vector>

class QIODevice;

class TekSeisSegyTrace
{
public:
    // Reads the trace header at the stream's position, then the samples
    // (ReadTraceData) or, with ASkipData, seeks past them (SkipTraceData).
    // ASampleStep is accepted for callers and has no effect. A trace header
    // that gives no sample count takes ADefaultSamples (the file header's
    // samples per trace), which then becomes its NumberOfSamples. Raises
    // ESeisSegyError for an unknown sample format and for samples that do not
    // fit in the rest of the file.
    void Read(QIODevice *AFileStream, bool ASkipData, bool AIsBigEndian, int ADataSampleFormat, int ASampleStep,
              bool AUseGroupXYCoords, int ADefaultSamples = 0);
    void ReadTraceData(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat);
    void SkipTraceData(QIODevice *AFileStream, int ADataSampleFormat);
    // Frees the raw sample bytes kept for the next read (a trace kept in a
    // section is not read again).
    void ReleaseReadBuffer() { std::vector<unsigned char>().swap(FBuffer); }
    // Replaces the samples and sets the header's sample count to their number.
    void SetTraceData(const std::vector<double> &ANewData);
    // SEG-Y is not written by this system.
    void Write(QIODevice *) const {}

    TekSeisSegyTraceHeader &TraceHeader() { return FTraceHeader; }
    const TekSeisSegyTraceHeader &TraceHeader() const { return FTraceHeader; }
    const std::vector<double> &TraceData() const { return FTraceData; }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    double MeanValue() const { return FMeanValue; }

private:
    qint64 CheckedSampleBytes(QIODevice *AFileStream, int ADataSampleFormat) const;

    TekSeisSegyTraceHeader FTraceHeader;
    std::vector<double> FTraceData;
    std::vector<unsigned char> FBuffer;
    double FMinValue = std::numeric_limits<double>::max();
    double FMaxValue = -std::numeric_limits<double>::max();
    double FMeanValue = 0;
};
