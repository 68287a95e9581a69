/*
 * Loads one trace, header and samples, either from a stream (Read, ReadInto) or from bytes already
 * in memory (TakeHeader, then TakeSamples). The samples end up in the trace's own FOwned or in a
 * buffer lent by the caller, and FData points to whichever holds them. Both routes meet in the
 * member ConvertSamples, which sets FData, FCount and the statistics together. The header always
 * comes first, because its sample count sizes everything after it.
 */
#include "ekSeisSegyTrace.h"

#include "ekSeisSegyCommon.h"

#include <QIODevice>

#include <cmath>

using namespace ekSeisSegy;

// FData is first copied as a plain pointer and then redirected if it pointed into the other's
// FOwned, whose copy lies at a new address. For shared samples the lent buffer must outlive the
// copy as well.
TekSeisSegyTrace::TekSeisSegyTrace(const TekSeisSegyTrace &AOther)
    : FTraceHeader(AOther.FTraceHeader),
      FOwned(AOther.FOwned),
      FData(AOther.FData),
      FCount(AOther.FCount),
      FMinValue(AOther.FMinValue),
      FMaxValue(AOther.FMaxValue),
      FMeanValue(AOther.FMeanValue)
{
    // Samples of the other's own go with the copy; samples in a section's
    // buffer stay shared.
    if (AOther.FData != nullptr && AOther.FData == AOther.FOwned.data())
        FData = FOwned.data();
}

// The copy is made first, so a failed allocation leaves this trace unchanged. The inner assignment
// needs a move assignment operator; without one it would call this operator again without end.
TekSeisSegyTrace &TekSeisSegyTrace::operator=(const TekSeisSegyTrace &AOther)
{
    if (this != &AOther) {
        TekSeisSegyTrace copy(AOther);
        *this = std::move(copy);
    }
    return *this;
}

// The format is checked before any byte is consumed. ADefaultSamples steps in only for a header
// count of 0; if both are 0 the trace has no samples.
void TekSeisSegyTrace::ReadHeader(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat,
                                  bool AUseGroupXYCoords, int ADefaultSamples)
{
    if (!IsSupportedFormat(ADataSampleFormat))
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(ADataSampleFormat));
    FTraceHeader.Read(AFileStream, AIsBigEndian, AUseGroupXYCoords);
    if (FTraceHeader.NumberOfSamples() == 0 && ADefaultSamples > 0)
        FTraceHeader.SetNumberOfSamples(ADefaultSamples);
}

void TekSeisSegyTrace::Read(QIODevice *AFileStream, bool ASkipData, bool AIsBigEndian, int ADataSampleFormat,
                            int ASampleStep, bool AUseGroupXYCoords, int ADefaultSamples)
{
    Q_UNUSED(ASampleStep);
    ReadHeader(AFileStream, AIsBigEndian, ADataSampleFormat, AUseGroupXYCoords, ADefaultSamples);
    if (ASkipData)
        SkipTraceData(AFileStream, ADataSampleFormat);
    else
        ReadTraceData(AFileStream, AIsBigEndian, ADataSampleFormat);
}

// Returns how many floats of ATarget the trace now occupies. 0 means that ATarget was not used,
// because it is null or too small and the samples went into FOwned, or that the trace is empty.
qint64 TekSeisSegyTrace::ReadInto(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat,
                                  bool AUseGroupXYCoords, int ADefaultSamples, float *ATarget, qint64 ACapacity)
{
    ReadHeader(AFileStream, AIsBigEndian, ADataSampleFormat, AUseGroupXYCoords, ADefaultSamples);
    const qint64 n = FTraceHeader.NumberOfSamples();
    if (ATarget == nullptr || n > ACapacity) {
        ReadTraceData(AFileStream, AIsBigEndian, ADataSampleFormat);
        return 0;
    }
    // Swapping with an empty vector releases the memory, whereas clear() would keep the capacity.
    // FData may be stale until ReadSamplesTo resets it.
    std::vector<float>().swap(FOwned);
    ReadSamplesTo(AFileStream, AIsBigEndian, ADataSampleFormat, ATarget);
    return n;
}

// Expects the stream at the first sample and does not move it. 1000 two-byte samples need 2000
// bytes between there and the end of the file.
qint64 TekSeisSegyTrace::CheckedSampleBytes(QIODevice *AFileStream, int ADataSampleFormat) const
{
    const int bytes = BytesPerSample(ADataSampleFormat);
    if (bytes == 0)
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(ADataSampleFormat));
    const qint64 need = qint64(FTraceHeader.NumberOfSamples()) * bytes;
    if (need < 0 || AFileStream->pos() + need > AFileStream->size())
        throw EndsAfterTheFile();
    return need;
}

// Builds the error without throwing it, so that each caller has its own throw statement.
ESeisSegyError TekSeisSegyTrace::EndsAfterTheFile() const
{
    return ESeisSegyError(
        QStringLiteral("Stream read error: the SEG-Y trace of %1 samples ends after the end of the file")
            .arg(FTraceHeader.NumberOfSamples()));
}

void TekSeisSegyTrace::ReadTraceData(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat)
{
    // The samples must lie in the file before a buffer is sized for them (a
    // damaged count asks for up to 65535). Most traces fit the buffer of the
    // trace before; their reads tell a short file by themselves.
    if (size_t(FTraceHeader.NumberOfSamples()) > FOwned.capacity())
        CheckedSampleBytes(AFileStream, ADataSampleFormat);
    // May move the buffer; ConvertSamples sets FData to the new address once the samples are in.
    FOwned.resize(size_t(FTraceHeader.NumberOfSamples()));
    ReadSamplesTo(AFileStream, AIsBigEndian, ADataSampleFormat, FOwned.data());
}

void TekSeisSegyTrace::ReadSamplesTo(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat, float *ATarget)
{
    const qint64 n = FTraceHeader.NumberOfSamples();
    const int bytes = BytesPerSample(ADataSampleFormat);
    if (bytes == 0)
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(ADataSampleFormat));
    // Cleared before reading, so that a short file leaves a trace without samples rather than one
    // pointing at half-read bytes.
    FData = nullptr;
    FCount = 0;
    const unsigned char *source = nullptr;
    if (bytes == int(sizeof(float))) {
        // Four-byte samples are read straight into the target and converted
        // where they lie.
        if (ReadUpTo(AFileStream, ATarget, n * bytes) < n * bytes)
            throw EndsAfterTheFile();
        source = reinterpret_cast<const unsigned char *>(ATarget);
    } else {
        // Samples of one or two bytes are widened and cannot be converted where they lie: 1000
        // two-byte samples take 2000 bytes here and 4000 in the target.
        FBuffer.resize(size_t(n * bytes));
        if (ReadUpTo(AFileStream, FBuffer.data(), n * bytes) < n * bytes)
            throw EndsAfterTheFile();
        source = FBuffer.data();
    }
    ConvertSamples(source, n, AIsBigEndian, ADataSampleFormat, ATarget);
}

// The in-memory counterpart of ReadHeader. AHeader must hold TekSeisSegyTraceHeader::Size bytes.
void TekSeisSegyTrace::TakeHeader(const unsigned char *AHeader, bool AIsBigEndian, int ADataSampleFormat,
                                  bool AUseGroupXYCoords, int ADefaultSamples)
{
    if (!IsSupportedFormat(ADataSampleFormat))
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(ADataSampleFormat));
    FTraceHeader.Parse(AHeader, TekSeisSegyTraceHeader::Size, AIsBigEndian, AUseGroupXYCoords);
    if (FTraceHeader.NumberOfSamples() == 0 && ADefaultSamples > 0)
        FTraceHeader.SetNumberOfSamples(ADefaultSamples);
}

// Needs TakeHeader before it, since the sample count comes from the header. The caller guarantees
// that ASamples holds that many whole samples; nothing here checks it.
qint64 TekSeisSegyTrace::TakeSamples(const unsigned char *ASamples, bool AIsBigEndian, int ADataSampleFormat,
                                     float *ATarget, qint64 ACapacity)
{
    const qint64 n = FTraceHeader.NumberOfSamples();
    // A trace of 1500 samples with room for 1000 goes into FOwned, and the answer 0 tells the
    // caller that its buffer is still free.
    const bool inTarget = ATarget != nullptr && n <= ACapacity;
    if (inTarget) {
        std::vector<float>().swap(FOwned);
    } else {
        FOwned.resize(size_t(n));
        ATarget = FOwned.data();
    }
    ConvertSamples(ASamples, n, AIsBigEndian, ADataSampleFormat, ATarget);
    return inTarget ? n : 0;
}

// Takes the byte order before the format code, while the functions of the same name in ekSeisSegy
// take them the other way round. bool and int convert silently, so swapped arguments would
// compile.
void TekSeisSegyTrace::ConvertSamples(const unsigned char *ASource, qint64 ACount, bool AIsBigEndian,
                                      int ADataSampleFormat, float *ATarget)
{
    // Samples that are not finite numbers (NaN, and infinities, which IBM
    // floats beyond a float's range give) change neither bound nor the mean.
    TSampleStats stats;
    ConvertSamplesWithStats(ASource, ACount, ADataSampleFormat, AIsBigEndian, ATarget, stats);
    // The trace only refers to ATarget, which must stay in place as long as the samples are used.
    FData = ATarget;
    FCount = size_t(ACount);
    // With no finite sample the bounds get the largest and the lowest double, which change nothing
    // in a minimum or maximum taken over several traces.
    FMinValue = stats.Count > 0 ? double(stats.Min) : std::numeric_limits<double>::max();
    FMaxValue = stats.Count > 0 ? double(stats.Max) : -std::numeric_limits<double>::max();
    // The mean of the finite samples.
    FMeanValue = stats.Count > 0 ? stats.Sum / double(stats.Count) : 0.0;
}

void TekSeisSegyTrace::SkipTraceData(QIODevice *AFileStream, int ADataSampleFormat)
{
    // Checked before the seek, because a file device can be positioned past its end without an
    // error and a cut-off trace would go unnoticed.
    const qint64 need = CheckedSampleBytes(AFileStream, ADataSampleFormat);
    FMinValue = 0;
    FMaxValue = 0;
    FOwned.clear();
    FData = nullptr;
    FCount = 0;
    AFileStream->seek(AFileStream->pos() + need);
}

void TekSeisSegyTrace::SetTraceData(const std::vector<double> &ANewData)
{
    // The values are narrowed to float. From here on the trace owns its samples; a lent buffer it
    // referred to is left as it is.
    FOwned.assign(ANewData.begin(), ANewData.end());
    FData = FOwned.data();
    FCount = FOwned.size();
    FTraceHeader.SetNumberOfSamples(int(ANewData.size()));
}
