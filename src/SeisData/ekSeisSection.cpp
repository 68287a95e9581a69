/*
 * Loads a SEG-Y file into a list of trace objects and answers questions about the section's
 * extent, numbering and timing from their headers. ReadSEGY and ReadHeaders both go through Read,
 * which must read the file header first because ReadTraces takes the default sample count from it.
 * ReadTraces lets ReadTracesInBlocks take what it can and reads the remaining traces singly; both
 * pass finished traces to Keep, which updates the statistics. Samples are placed in the shared
 * buffer FSamples, which ConvertToDepth releases once the conversion has succeeded.
 */
#include "ekSeisSection.h"

#include "ekSeisSegyCommon.h"
#include "ekSeisT2Z.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

void TekSeisSection::Clear()
{
    // The traces go before the buffer their samples were placed in. FSegyMainHeader is left alone,
    // which lets ReadTraces call this after the file header has been read.
    FTraces.clear();
    FSamples.reset();
    FSampleCapacity = 0;
    // The extremes start inverted, so the first value compared replaces both; until then the
    // minimum is larger than the maximum.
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
    // A step of 0 would divide by zero in ReadTraces. The check follows Clear, so a refused call
    // leaves the section empty.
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
    // ReadTraces starts at the stream's current position, so it has to be put on the first trace
    // here. A headers-only read passes a trace step of 1 and so keeps every header, whatever step
    // an earlier ReadSEGY stored.
    file.seek(FSegyMainHeader.FirstTraceOffset());
    ReadTraces(&file, ASkipData, AIsBigEndian, count, FSegyMainHeader.DataSampleFormat(), ASkipData ? 1 : FTraceStep,
               FSampleStep, AUseGroupXYCoords);
}

void TekSeisSection::ReadTraces(QIODevice *AStream, bool ASkipData, bool AIsBigEndian, qint64 ACount,
                                int ADataSampleFormat, int ATraceStep, int ASampleStep, bool AUseGroupXYCoords)
{
    Clear();
    // Rounded up because trace 0 is always kept: 10 traces with a step of 3 keep 0, 3, 6 and 9,
    // and (10 + 2) / 3 = 4.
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
    // Counts the floats of FSamples already taken. The block reader advances it too, so the loop
    // below goes on filling the buffer where that reader stopped.
    qint64 used = 0;
    // The block reader returns the index of the first trace it did not handle and leaves the
    // stream at that trace's start. The loop below then covers the rest, or all traces for a
    // headers-only read or a sequential device.
    qint64 i = 0;
    // With samples, the file is read in large blocks and the traces are taken
    // from there: one copy of the bytes and no call to the device per trace.
    if (!ASkipData && !AStream->isSequential())
        i = ReadTracesInBlocks(AStream, AIsBigEndian, ACount, ADataSampleFormat, ATraceStep, AUseGroupXYCoords, used);
    TekSeisSegyTrace skipped;
    for (; i < ACount; ++i) {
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
            // The trace is offered only the room left after the earlier ones; the returned count
            // moves the start for the next trace.
            used += trace->ReadInto(AStream, AIsBigEndian, ADataSampleFormat, AUseGroupXYCoords, defaultSamples,
                                    FSamples ? FSamples.get() + used : nullptr, FSampleCapacity - used);
            trace->ReleaseReadBuffer();
        }
        Keep(std::move(trace), !ASkipData);
    }
}

qint64 TekSeisSection::ReadTracesInBlocks(QIODevice *AStream, bool AIsBigEndian, qint64 ACount, int ADataSampleFormat,
                                          int ATraceStep, bool AUseGroupXYCoords, qint64 &AUsed)
{
    // For a format without a known sample size nothing has been read yet, so returning 0 lets the
    // caller start at trace 0 with the stream unmoved.
    const int bytes = ekSeisSegy::BytesPerSample(ADataSampleFormat);
    if (bytes == 0)
        return 0; // the trace read names the format
    constexpr qint64 Header = TekSeisSegyTraceHeader::Size;
    // Room for many traces, and always for the longest one (65535 samples).
    constexpr qint64 BlockBytes = qint64(4) << 20;
    // A request is met by one refill at most, so a trace larger than the block would be mistaken
    // for the end of the file.
    static_assert(BlockBytes >= Header + 65535 * 4);
    const std::unique_ptr<unsigned char[]> block = std::make_unique_for_overwrite<unsigned char[]>(BlockBytes);
    const int defaultSamples = FSegyMainHeader.TraceSampleCount();
    qint64 blockStart = AStream->pos(); // the file offset of block[0]
    // The unread bytes are block[at .. have), and block[at] corresponds to file offset blockStart
    // + at. The refill below preserves both.
    qint64 have = 0, at = 0;
    bool ended = false;
    // Makes ANeed bytes from `at` on available; false when the file ends first.
    const auto available = [&](qint64 ANeed) {
        if (have - at >= ANeed)
            return true;
        if (ended)
            return false;
        // Moves the unread tail to the front and fills the space behind it. With a full block of
        // 4194304 bytes, at = 4190000 and 6240 bytes needed, the 4304 bytes left are moved and up
        // to 4190000 more are read. Since this changes `at`, pointers into the block must be
        // formed anew after each call.
        std::memmove(block.get(), block.get() + at, size_t(have - at));
        blockStart += at;
        have -= at;
        at = 0;
        const qint64 got = ekSeisSegy::ReadUpTo(AStream, block.get() + have, BlockBytes - have);
        have += got;
        // A block that could not be filled means the stream has no more bytes, so later requests
        // do not read again.
        ended = have < BlockBytes;
        return have >= ANeed;
    };
    TekSeisSegyTrace skipped;
    qint64 i = 0;
    for (; i < ACount; ++i) {
        const bool keep = i % ATraceStep == 0;
        if (!available(Header))
            break;
        // Skipped traces share one object and need no allocation; their headers are still parsed,
        // because the sample count gives the distance to the next trace.
        auto trace = keep ? std::make_unique<TekSeisSegyTrace>() : nullptr;
        TekSeisSegyTrace &t = keep ? *trace : skipped;
        t.TakeHeader(block.get() + at, AIsBigEndian, ADataSampleFormat, AUseGroupXYCoords, defaultSamples);
        // Uses each trace's own sample count, so traces of different lengths can follow one
        // another.
        const qint64 need = qint64(t.TraceHeader().NumberOfSamples()) * bytes;
        if (!available(Header + need))
            break;
        if (keep) {
            AUsed += trace->TakeSamples(block.get() + at + Header, AIsBigEndian, ADataSampleFormat,
                                        FSamples ? FSamples.get() + AUsed : nullptr, FSampleCapacity - AUsed);
            Keep(std::move(trace), true);
        }
        at += Header + need;
    }
    // A trace the file does not hold whole is read from its start the usual
    // way (which tells what is missing).
    AStream->seek(blockStart + at);
    // Counts skipped traces as well as kept ones. It is less than ACount when a trace was
    // incomplete; AUsed and `at` were not advanced for that trace, so it can be read again in
    // full.
    return i;
}

void TekSeisSection::Keep(std::unique_ptr<TekSeisSegyTrace> ATrace, bool AWithSamples)
{
    if (AWithSamples) {
        // The number of traces before this one, so it must be taken before the push_back below.
        // The mean gives each trace equal weight whatever its length: trace means 2, 4 and 6 give
        // 2, then 3, then (3 * 2 + 6) / 3 = 4.
        const double j = double(FTraces.size());
        FMaxValue = std::max(FMaxValue, ATrace->MaxValue());
        FMinValue = std::min(FMinValue, ATrace->MinValue());
        FMeanValue = (FMeanValue * j + ATrace->MeanValue()) / (j + 1);
    }
    const TekSeisSegyTraceHeader &h = ATrace->TraceHeader();
    // An X of zero or less counts as no position, and Y is then ignored too, so empty headers do
    // not pull the extent towards the origin.
    if (h.CoordX() > 0) {
        FMinCoordX = std::min(FMinCoordX, h.CoordX());
        FMaxCoordX = std::max(FMaxCoordX, h.CoordX());
        FMinCoordY = std::min(FMinCoordY, h.CoordY());
        FMaxCoordY = std::max(FMaxCoordY, h.CoordY());
    }
    FTraces.push_back(std::move(ATrace));
}

std::vector<double> TekSeisSection::GetData() const
{
    // Every trace gets a row of s values: sample j of trace i is at i * s + j, so with s = 1000
    // sample 5 of trace 2 is at 2005. Shorter traces are padded with zeros, longer ones cut off,
    // and NaN samples become 0.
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
    // On failure the exception leaves before the shared buffer is released, so traces whose
    // samples are still there keep them.
    if (!TekSeisT2Z::T2Z(*this, Ts, Vs, message))
        throw ESeisDepthConversionError(message);
    // Every trace holds its depth samples itself now.
    FSamples.reset();
    FSampleCapacity = 0;
}

int TekSeisSection::GetNumberOfSamples() const
{
    // The first trace stands for the whole section, though other traces may have a different
    // length.
    return FTraces.empty() ? 0 : FTraces.front()->TraceHeader().NumberOfSamples();
}

int TekSeisSection::d1() const
{
    if (FTraces.empty())
        return 0;
    // The interval in the file header takes precedence, with the first trace's as the fallback;
    // GetSampleInterval reads the trace header only.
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
    // Taken from the first trace in reading order, not searched for. Without a positive number
    // here and in GetMaxCdp, the range runs from 1 to the number of traces.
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
    // Any non-zero cross-line counts, even a negative one, while the sequence numbers must be
    // positive. The first and last trace are tested separately, so the two ends of the range can
    // come from different header fields.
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
    // Starts at 0, so a section whose receivers all lie below zero elevation gives 0 and not a
    // negative value.
    double result = 0;
    for (const auto &t : FTraces)
        result = std::max(result, t->TraceHeader().ReceiverGroupElevation_Scaled());
    return result;
}

double TekSeisSection::MinX() const
{
    // With coordinates this is the true extreme over the traces Keep accepted; otherwise it is the
    // CDP position of the first trace, and MaxX takes that of the last.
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
