#include "ekSeisSegyTrace.h"

#include "ekSeisSegyCommon.h"

#include <QIODevice>

#include <cmath>

using namespace ekSeisSegy;

void TekSeisSegyTrace::Read(QIODevice *AFileStream, bool ASkipData, bool AIsBigEndian, int ADataSampleFormat,
                            int ASampleStep, bool AUseGroupXYCoords, int ADefaultSamples)
{
    if (!IsSupportedFormat(ADataSampleFormat))
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(ADataSampleFormat));
    FTraceHeader.Read(AFileStream, AIsBigEndian, AUseGroupXYCoords);
    if (FTraceHeader.NumberOfSamples() == 0 && ADefaultSamples > 0)
        FTraceHeader.SetNumberOfSamples(ADefaultSamples);
    if (ASkipData)
        SkipTraceData(AFileStream, ADataSampleFormat);
    else
        ReadTraceData(AFileStream, AIsBigEndian, ADataSampleFormat);
}

qint64 TekSeisSegyTrace::CheckedSampleBytes(QIODevice *AFileStream, int ADataSampleFormat) const
{
    const int bytes = BytesPerSample(ADataSampleFormat);
    if (bytes == 0)
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(ADataSampleFormat));
    const qint64 need = qint64(FTraceHeader.NumberOfSamples()) * bytes;
    if (need < 0 || AFileStream->pos() + need > AFileStream->size())
        throw ESeisSegyError(
            QStringLiteral("Stream read error: the SEG-Y trace of %1 samples ends after the end of the file")
                .arg(FTraceHeader.NumberOfSamples()));
    return need;
}

void TekSeisSegyTrace::ReadTraceData(QIODevice *AFileStream, bool AIsBigEndian, int ADataSampleFormat)
{
    const qint64 need = CheckedSampleBytes(AFileStream, ADataSampleFormat);
    const qint64 n = FTraceHeader.NumberOfSamples();
    FBuffer.resize(size_t(need));
    ReadExactly(AFileStream, FBuffer.data(), need, "trace samples");
    FTraceData.resize(size_t(n));
    ConvertSamples(FBuffer.data(), n, ADataSampleFormat, AIsBigEndian, FTraceData.data());
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    double sum = 0;
    qint64 count = 0;
    // Comparisons with NaN are false: NaN samples change neither bound.
    for (const double v : FTraceData) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        const bool number = v == v;
        sum += number ? v : 0.0;
        count += number;
    }
    FMinValue = lo;
    FMaxValue = hi;
    // The mean of the samples that are numbers (NaN samples are not counted).
    FMeanValue = count > 0 ? sum / double(count) : 0.0;
}

void TekSeisSegyTrace::SkipTraceData(QIODevice *AFileStream, int ADataSampleFormat)
{
    const qint64 need = CheckedSampleBytes(AFileStream, ADataSampleFormat);
    FMinValue = 0;
    FMaxValue = 0;
    FTraceData.clear();
    AFileStream->seek(AFileStream->pos() + need);
}

void TekSeisSegyTrace::SetTraceData(const std::vector<double> &ANewData)
{
    FTraceData = ANewData;
    FTraceHeader.SetNumberOfSamples(int(ANewData.size()));
}
