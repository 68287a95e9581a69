#pragma once
// A SEG-Y file in memory: the file header, the kept traces (every n-th trace
// with its samples, or every trace header without them), the value range and
// mean of the samples and the map extent of the trace positions. The only
// entry to the SEG-Y reader for the rest of the system.
#include "ekSeisSegyHeader.h"
#include "ekSeisSegyTrace.h"

#include "kvErrors.h"

#include <QString>

#include <limits>
#include <memory>
#include <vector>

class QIODevice;

// A time-to-depth conversion that cannot be done (the message says why).
class ESeisDepthConversionError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

class TekSeisSection
{
public:
    TekSeisSection() = default;
    TekSeisSection(const TekSeisSection &) = delete;
    TekSeisSection &operator=(const TekSeisSection &) = delete;

    // Frees all traces and puts the statistics and bounds back to their start.
    void Clear();
    // Reads the file with samples, keeping every ATraceStep-th trace (at least
    // 1). Raises ESeisSegyError when the file cannot be opened or read; the
    // traces read so far stay.
    void ReadSEGY(const QString &AFileName, int ATraceStep, int ASampleStep, bool AIsBigEndian, bool AUseGroupXYCoords);
    // Every trace header without samples (the samples are stepped over).
    void ReadHeaders(const QString &AFileName, bool AIsBigEndian, bool AUseGroupXYCoords);
    // The samples of all traces, trace after trace: entry j + n1 x i is sample
    // j of trace i. A trace shorter than the first contributes its own
    // samples followed by zeros, a longer one its first n1; NaN gives 0.
    std::vector<double> GetData() const;
    // Converts every trace from time to depth with the interval velocities Vs
    // at the times Ts (seconds); empty arrays mean 1500 from time 0. Raises
    // ESeisDepthConversionError with the reason; the traces stay unchanged then.
    void ConvertToDepth(const std::vector<double> &Ts, const std::vector<double> &Vs);

    TSegyHeader &SegyMainHeader() { return FSegyMainHeader; }
    const TSegyHeader &SegyMainHeader() const { return FSegyMainHeader; }
    const std::vector<std::unique_ptr<TekSeisSegyTrace>> &Traces() const { return FTraces; }
    bool IsBigEndian() const { return FIsBigEndian; }
    int TraceStep() const { return FTraceStep; }
    int SampleStep() const { return FSampleStep; }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    double MeanValue() const { return FMeanValue; }
    double MinCoordX() const { return FMinCoordX; }
    double MinCoordY() const { return FMinCoordY; }
    double MaxCoordX() const { return FMaxCoordX; }
    double MaxCoordY() const { return FMaxCoordY; }

    int n1() const { return GetNumberOfSamples(); }
    int GetNumberOfSamples() const;
    // The binary header's sample interval when above 0, else the first
    // trace's (microseconds).
    int d1() const;
    double GetSampleInterval() const;
    int f1() const { return GetDelayRecordingTime(); }
    int GetDelayRecordingTime() const;
    int n2() const { return GetNumberOfTraces(); }
    int GetNumberOfTraces() const { return int(FTraces.size()); }
    int GetMinCdp() const;
    int GetMaxCdp() const;
    int GetMinCdpX() const;
    int GetMinCdpY() const;
    int GetMaxCdpX() const;
    int GetMaxCdpY() const;
    int GetMinInline() const;
    int GetMinCrossLine() const;
    int GetMaxCrossLine() const;
    double GetMaxElevation() const;
    double MinX() const;
    double MinY() const;
    double MaxX() const;
    double MaxY() const;
    TekSeisSegyTrace *GetFirstTrace() const { return FTraces.empty() ? nullptr : FTraces.front().get(); }
    TekSeisSegyTrace *GetLastTrace() const { return FTraces.empty() ? nullptr : FTraces.back().get(); }

private:
    void Read(const QString &AFileName, bool ASkipData, bool AIsBigEndian, bool AUseGroupXYCoords);
    void ReadTraces(QIODevice *AStream, bool ASkipData, bool AIsBigEndian, qint64 ACount, int ADataSampleFormat,
                    int ATraceStep, int ASampleStep, bool AUseGroupXYCoords);
    // Reads the traces with their samples from blocks of the file; answers the
    // number of traces read (fewer than ACount when one is not whole in the
    // file: the stream is then at its start). AUsed counts the samples in FSamples.
    qint64 ReadTracesInBlocks(QIODevice *AStream, bool AIsBigEndian, qint64 ACount, int ADataSampleFormat,
                              int ATraceStep, bool AUseGroupXYCoords, qint64 &AUsed);
    // Adds a read trace: its statistics (with samples) and its position.
    void Keep(std::unique_ptr<TekSeisSegyTrace> ATrace, bool AWithSamples);
    int CrossLineOf(const TekSeisSegyTrace *ATrace, int AFallback) const;
    bool HasCoords() const { return FMaxCoordX > 0; }

    TSegyHeader FSegyMainHeader;
    std::vector<std::unique_ptr<TekSeisSegyTrace>> FTraces;
    // The samples of the kept traces (each trace refers to its part).
    std::unique_ptr<float[]> FSamples;
    qint64 FSampleCapacity = 0;
    bool FIsBigEndian = true;
    int FTraceStep = 1;
    int FSampleStep = 1;
    double FMinValue = std::numeric_limits<double>::max();
    double FMaxValue = -std::numeric_limits<double>::max();
    double FMeanValue = 0;
    double FMinCoordX = std::numeric_limits<double>::max();
    double FMinCoordY = std::numeric_limits<double>::max();
    double FMaxCoordX = -std::numeric_limits<double>::max();
    double FMaxCoordY = -std::numeric_limits<double>::max();
};
