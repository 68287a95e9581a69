#pragma once
// One SEG-Y trace: its header and its samples as single-precision floats (the
// precision of every sample format but 32-bit integers above 2^24). The
// samples are the trace's own, or lie in a buffer of a section that holds
// many traces (ReadInto).
#include "ekSeisSegyTraceHeader.h"

#include <limits>
#include <span>
#include <vector>

class QIODevice;
class ESeisSegyError;
namespace ekSeisSegy {
struct TSampleStats;
}

class TekSeisSegyTrace
{
public:
    TekSeisSegyTrace() = default;
    TekSeisSegyTrace(const TekSeisSegyTrace &AOther);
    TekSeisSegyTrace &operator=(const TekSeisSegyTrace &AOther);
    // A move keeps the samples where they are (a vector's buffer moves with it).
    TekSeisSegyTrace(TekSeisSegyTrace &&) noexcept = default;
    TekSeisSegyTrace &operator=(TekSeisSegyTrace &&) noexcept = default;

    // Reads the trace header at the stream's position, then the samples
    // (ReadTraceData) or, with ASkipData, seeks past them (SkipTraceData).
    // ASampleStep is accepted for callers and has no effect. A trace header
    // that gives no sample count takes ADefaultSamples (the file header's
    // samples per trace), which then becomes its NumberOfSamples. Raises
    // ESeisSegyError for an unknown sample format and for samples that do not
    // fit in the rest of the file.
    void Read(QIODevice *AFileStream, bool ASkipData, bool AIsBigEndian, int ADataSampleFormat, int ASampleStep,
              bool AUseGroupXYCoords, int ADefaultSamples = 0);
    // Reads the trace header and the samples like Read, the samples into
    // ATarget when they fit in its ACapacity (the trace then refers to them
    // there: the buffer must outlive it), else into storage of its own.
    // Returns the number of samples put into ATarget (0 when they went elsewhere).
    qint64 ReadInto(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat, bool AUseGroupXYCoords,
                    int ADefaultSamples, float *ATarget, qint64 ACapacity);
    // The same from bytes already in memory: the 240-byte trace header, then
    // (TakeSamples) all of its samples, which must be there.
    void TakeHeader(const unsigned char *AHeader, bool AIsBigEndian, int ADataSampleFormat, bool AUseGroupXYCoords,
                    int ADefaultSamples);
    qint64 TakeSamples(const unsigned char *ASamples, bool AIsBigEndian, int ADataSampleFormat, float *ATarget,
                       qint64 ACapacity);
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
    std::span<const float> TraceData() const { return {FData, FCount}; }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    double MeanValue() const { return FMeanValue; }

private:
    qint64 CheckedSampleBytes(QIODevice *AFileStream, int ADataSampleFormat) const;
    void ReadHeader(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat, bool AUseGroupXYCoords,
                    int ADefaultSamples);
    // Reads the samples into ATarget (room for all of them) and takes their statistics.
    void ReadSamplesTo(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat, float *ATarget);
    // Converts ACount samples of ASource into ATarget, which becomes the
    // trace's data, and takes their statistics.
    void ConvertSamples(const unsigned char *ASource, qint64 ACount, bool AIsBigEndian, int ADataSampleFormat,
                        float *ATarget);
    ESeisSegyError EndsAfterTheFile() const;

    TekSeisSegyTraceHeader FTraceHeader;
    std::vector<float> FOwned;
    const float *FData = nullptr;
    size_t FCount = 0;
    std::vector<unsigned char> FBuffer;
    double FMinValue = std::numeric_limits<double>::max();
    double FMaxValue = -std::numeric_limits<double>::max();
    double FMeanValue = 0;
};
