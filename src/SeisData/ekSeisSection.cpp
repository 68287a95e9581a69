#include "ekSeisSection.h"

#include "ekSeisSegyCommon.h"
#include "ekSeisT2Z.h"

#include <QFile>

#include <algorithm>
#include <cmath>

void TekSeisSection::Clear()
{
    FTraces.clear();
    FSamples.reset();
    FSampleCapacity = 0;
    FMinValue = std::numeric_limits<double>::max();
    FMaxValue = -std::numeric_limits<double>::max();
    FMeanValue = 0;
    FMinCoordX = std::numeric_limits<double>::max();
    FMinCoordY = std::numeric_limits<double>::max();
    FMaxCoordX = -std::numeric_limits<double>::max();
    FMaxCoordY = -std::numeric_limits<double>::max();
}

void TekSeisSection::ReadSEGY(const QString &AFileName, int ATraceStep, int ASampleStep, bool AIsBigEndian,
                              bool AUseGroupXYCoords)
{
    Clear();
    if (ATraceStep < 1)
        throw ESeisSegyError(QStringLiteral("The trace step must be at least 1 (it is %1)").arg(ATraceStep));
    FTraceStep = ATraceStep;
    FSampleStep = ASampleStep;
    FIsBigEndian = AIsBigEndian;
    Read(AFileName, false, AIsBigEndian, AUseGroupXYCoords);
}

void TekSeisSection::ReadHeaders(const QString &AFileName, bool AIsBigEndian, bool AUseGroupXYCoords)
{
    Clear();
    FIsBigEndian = AIsBigEndian;
    Read(AFileName, true, AIsBigEndian, AUseGroupXYCoords);
}

void TekSeisSection::Read(const QString &AFileName, bool ASkipData, bool AIsBigEndian, bool AUseGroupXYCoords)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ESeisSegyError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    FSegyMainHeader.ReadSegyHeader(&file, AIsBigEndian, true);
    const qint64 count = FSegyMainHeader.GetNumberOfTraces(&file);
    file.seek(FSegyMainHeader.FirstTraceOffset());
    ReadTraces(&file, ASkipData, AIsBigEndian, count, FSegyMainHeader.DataSampleFormat(), ASkipData ? 1 : FTraceStep,
               FSampleStep, AUseGroupXYCoords);
}

void TekSeisSection::ReadTraces(QIODevice *AStream, bool ASkipData, bool AIsBigEndian, qint64 ACount,
                                int ADataSampleFormat, int ATraceStep, int ASampleStep, bool AUseGroupXYCoords)
{
    Clear();
    const qint64 kept = (ACount + ATraceStep - 1) / ATraceStep;
    FTraces.reserve(size_t(kept));
    const int defaultSamples = FSegyMainHeader.TraceSampleCount();
    // The kept samples go into one buffer, trace after trace, sized for the
    // file header's samples per trace (the trace count comes from the file's
    // size, so the buffer is never larger than the file warrants). A trace
    // longer than the room left keeps its samples itself.
    if (!ASkipData && defaultSamples > 0 && kept > 0) {
        FSampleCapacity = kept * qint64(defaultSamples);
        FSamples.reset(new float[size_t(FSampleCapacity)]);
    }
    qint64 used = 0;
    TekSeisSegyTrace skipped;
    for (qint64 i = 0; i < ACount; ++i) {
        if (i % ATraceStep != 0) {
            // Not kept: its header tells how far its samples reach.
            skipped.Read(AStream, true, AIsBigEndian, ADataSampleFormat, ASampleStep, AUseGroupXYCoords,
                         defaultSamples);
            continue;
        }
        auto trace = std::make_unique<TekSeisSegyTrace>();
        if (ASkipData) {
            trace->Read(AStream, true, AIsBigEndian, ADataSampleFormat, ASampleStep, AUseGroupXYCoords, defaultSamples);
        } else {
            used += trace->ReadInto(AStream, AIsBigEndian, ADataSampleFormat, AUseGroupXYCoords, defaultSamples,
                                    FSamples ? FSamples.get() + used : nullptr, FSampleCapacity - used);
            trace->ReleaseReadBuffer();
            const double j = double(FTraces.size());
            FMaxValue = std::max(FMaxValue, trace->MaxValue());
            FMinValue = std::min(FMinValue, trace->MinValue());
            FMeanValue = (FMeanValue * j + trace->MeanValue()) / (j + 1);
        }
        const TekSeisSegyTraceHeader &h = trace->TraceHeader();
        if (h.CoordX() > 0) {
            FMinCoordX = std::min(FMinCoordX, h.CoordX());
            FMaxCoordX = std::max(FMaxCoordX, h.CoordX());
            FMinCoordY = std::min(FMinCoordY, h.CoordY());
            FMaxCoordY = std::max(FMaxCoordY, h.CoordY());
        }
        FTraces.push_back(std::move(trace));
    }
}

std::vector<double> TekSeisSection::GetData() const
{
    const int s = n1();
    std::vector<double> data(size_t(s) * FTraces.size(), 0.0);
    for (size_t i = 0; i < FTraces.size(); ++i) {
        const std::span<const float> t = FTraces[i]->TraceData();
        const size_t n = std::min(t.size(), size_t(s));
        double *out = data.data() + i * size_t(s);
        for (size_t j = 0; j < n; ++j)
            out[j] = std::isnan(t[j]) ? 0.0 : double(t[j]);
    }
    return data;
}

void TekSeisSection::ConvertToDepth(const std::vector<double> &Ts, const std::vector<double> &Vs)
{
    QString message;
    if (!TekSeisT2Z::T2Z(*this, Ts, Vs, message))
        throw ESeisDepthConversionError(message);
    // Every trace holds its depth samples itself now.
    FSamples.reset();
    FSampleCapacity = 0;
}

int TekSeisSection::GetNumberOfSamples() const
{
    return FTraces.empty() ? 0 : FTraces.front()->TraceHeader().NumberOfSamples();
}

int TekSeisSection::d1() const
{
    if (FTraces.empty())
        return 0;
    return FSegyMainHeader.dt() > 0 ? FSegyMainHeader.dt() : FTraces.front()->TraceHeader().Dt();
}

double TekSeisSection::GetSampleInterval() const
{
    return FTraces.empty() ? 0.0 : double(FTraces.front()->TraceHeader().Dt());
}

int TekSeisSection::GetDelayRecordingTime() const
{
    return FTraces.empty() ? 0 : FTraces.front()->TraceHeader().DelayRecordingTime();
}

int TekSeisSection::GetMinCdp() const
{
    if (FTraces.empty())
        return 0;
    const int cdp = FTraces.front()->TraceHeader().CDP();
    return cdp > 0 ? cdp : 1;
}

int TekSeisSection::GetMaxCdp() const
{
    if (FTraces.empty())
        return 0;
    const int cdp = FTraces.back()->TraceHeader().CDP();
    return cdp > 0 ? cdp : GetNumberOfTraces();
}

int TekSeisSection::GetMinCdpX() const
{
    return FTraces.empty() ? 0 : FTraces.front()->TraceHeader().CdpX();
}

int TekSeisSection::GetMinCdpY() const
{
    return FTraces.empty() ? 0 : FTraces.front()->TraceHeader().CdpY();
}

int TekSeisSection::GetMaxCdpX() const
{
    return FTraces.empty() ? 0 : FTraces.back()->TraceHeader().CdpX();
}

int TekSeisSection::GetMaxCdpY() const
{
    return FTraces.empty() ? 0 : FTraces.back()->TraceHeader().CdpY();
}

int TekSeisSection::GetMinInline() const
{
    if (FTraces.empty())
        return 0;
    const int v = FTraces.front()->TraceHeader().Inline3D();
    return v > 0 ? v : 1;
}

int TekSeisSection::CrossLineOf(const TekSeisSegyTrace *ATrace, int AFallback) const
{
    const TekSeisSegyTraceHeader &h = ATrace->TraceHeader();
    if (h.CrossLine3D() != 0)
        return h.CrossLine3D();
    if (h.TraceSequenceLine() > 0)
        return h.TraceSequenceLine();
    if (h.TraceSequenceFile() > 0)
        return h.TraceSequenceFile();
    return AFallback;
}

int TekSeisSection::GetMinCrossLine() const
{
    return FTraces.empty() ? 0 : CrossLineOf(FTraces.front().get(), 1);
}

int TekSeisSection::GetMaxCrossLine() const
{
    return FTraces.empty() ? 0 : CrossLineOf(FTraces.back().get(), GetNumberOfTraces());
}

double TekSeisSection::GetMaxElevation() const
{
    double result = 0;
    for (const auto &t : FTraces)
        result = std::max(result, t->TraceHeader().ReceiverGroupElevation_Scaled());
    return result;
}

double TekSeisSection::MinX() const
{
    return HasCoords() ? FMinCoordX : GetMinCdpX();
}

double TekSeisSection::MinY() const
{
    return HasCoords() ? FMinCoordY : GetMinCdpY();
}

double TekSeisSection::MaxX() const
{
    return HasCoords() ? FMaxCoordX : GetMaxCdpX();
}

double TekSeisSection::MaxY() const
{
    return HasCoords() ? FMaxCoordY : GetMaxCdpY();
}
