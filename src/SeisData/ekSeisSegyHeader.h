#pragma once
// The textual and binary file header of a SEG-Y file.
#include <QString>
#include <QStringList>

class QIODevice;

// clang-format off
#define KV_SEGY_BINARY_HEADER_FIELDS(X) \
    X(Job, 0, 4) \
    X(Line, 4, 4) \
    X(Reel, 8, 4) \
    X(DataTracePerEnsemble, 12, 2) \
    X(AuxiliaryTracePerEnsemble, 14, 2) \
    X(dt, 16, 2) \
    X(dtOrig, 18, 2) \
    X(SamplesPerTrace, 20, 2) \
    X(SamplesPerTraceOrig, 22, 2) \
    X(DataSampleFormat, 24, 2) \
    X(EnsembleFold, 26, 2) \
    X(TraceSorting, 28, 2) \
    X(VerticalSumCode, 30, 2) \
    X(SweepFrequencyStart, 32, 2) \
    X(SweepFrequencyEnd, 34, 2) \
    X(SweepLength, 36, 2) \
    X(SweepType, 38, 2) \
    X(SweepChannel, 40, 2) \
    X(SweepTaperlengthStart, 42, 2) \
    X(SweepTaperLengthEnd, 44, 2) \
    X(TaperType, 46, 2) \
    X(CorrelatedDataTraces, 48, 2) \
    X(BinaryGain, 50, 2) \
    X(AmplitudeRecoveryMethod, 52, 2) \
    X(MesurementSystem, 54, 2) \
    X(ImpulseSignalPolarity, 56, 2) \
    X(VibratoryPolarityCode, 58, 2) \
    X(SegyFormatRevisionNumber, 300, 2) \
    X(FixedLengthTraceFlag, 302, 2) \
    X(NumberOfTexturalHeaders, 304, 2)
// clang-format on

class TSegyHeader
{
public:
    static constexpr int TextualHeaderSize = 3200;
    static constexpr int BinaryHeaderSize = 400;

    // Reads the textual header (an error when the file is shorter than it) and
    // the binary header (fields past the end of the file keep their values),
    // then leaves the stream at the first trace: byte 3600 plus the extended
    // textual headers the binary header announces.
    void ReadSegyHeader(QIODevice *AFileStream, bool AIsBigEndian, bool AIsEBCDIC);
    // The number of whole traces the file holds, from its size. Raises
    // ESeisSegyError for a sample format the reader does not know and for a file
    // whose samples per trace cannot be worked out.
    qint64 GetNumberOfTraces(QIODevice *AFileStream);

#define KV_SEGY_DECLARE(Name, Offset, Width)                                                                           \
    int Name() const                                                                                                   \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }
    KV_SEGY_BINARY_HEADER_FIELDS(KV_SEGY_DECLARE)
#undef KV_SEGY_DECLARE

    // The textual header split into lines at every CR and every LF.
    QStringList TextualFileHeader() const;
    const QString &TextualFileHeaderText() const
    {
        return FTextualFileHeader;
    }
    // Byte offset of the first trace.
    qint64 FirstTraceOffset() const
    {
        return FFirstTraceOffset;
    }
    // Samples per trace used for the trace count (from the first trace header
    // when the binary header gives none); set by GetNumberOfTraces.
    int TraceSampleCount() const
    {
        return FTraceSampleCount;
    }

private:
#define KV_SEGY_FIELD(Name, Offset, Width) int F##Name = 0;
    KV_SEGY_BINARY_HEADER_FIELDS(KV_SEGY_FIELD)
#undef KV_SEGY_FIELD
    QString FTextualFileHeader;
    qint64 FFirstTraceOffset = 3600;
    int FTraceSampleCount = 0;
    bool FIsBigEndian = true;
};
