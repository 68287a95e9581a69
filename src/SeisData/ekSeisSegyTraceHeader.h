/*
 * Holds one trace header as plain integers and offers each of them raw, and some also scaled or as
 * text. A single field list drives the storage, the accessors and the parsing, so the three cannot
 * drift apart. The _Scaled methods work from the current fields at every call, while CoordX,
 * CoordY and the two texts are stored by Parse and stay the same until the next Parse. Setters
 * change just their own field.
 */
#pragma once
// The 240-byte header in front of every SEG-Y trace, with the scaled
// coordinates and code texts derived from it.
#include <QString>

#include <cstdint>

// A forward declaration is enough here, as the class handles the device by pointer only.
class QIODevice;

// Name, byte offset (from 0) and width in bytes of every field, in file order.
// clang-format off
#define KV_SEGY_TRACE_HEADER_FIELDS(X) \
    X(TraceSequenceLine, 0, 4) \
    X(TraceSequenceFile, 4, 4) \
    X(FieldRecord, 8, 4) \
    X(TraceNumber, 12, 4) \
    X(EnergySourcePoint, 16, 4) \
    X(CDP, 20, 4) \
    X(CdpTrace, 24, 4) \
    X(TraceIdenitifactionCode, 28, 2) \
    X(NSummedTraces, 30, 2) \
    X(NStackedTraces, 32, 2) \
    X(DataUse, 34, 2) \
    X(Offset, 36, 4) \
    X(ReceiverGroupElevation, 40, 4) \
    X(SourceSurfaceElevation, 44, 4) \
    X(SourceDepth, 48, 4) \
    X(ReceiverDatumElevation, 52, 4) \
    X(SourceDatumElevation, 56, 4) \
    X(SourceWaterDepth, 60, 4) \
    X(GroupWaterDepth, 64, 4) \
    X(ElevationScalar, 68, 2) \
    X(SourceGroupScalar, 70, 2) \
    X(SourceX, 72, 4) \
    X(SourceY, 76, 4) \
    X(GroupX, 80, 4) \
    X(GroupY, 84, 4) \
    X(CoordinateUnits, 88, 2) \
    X(WeatheringVelocity, 90, 2) \
    X(SubWeatheringVelocity, 92, 2) \
    X(SourceUpholeTime, 94, 2) \
    X(GroupUpholeTime, 96, 2) \
    X(SourceStaticCorrection, 98, 2) \
    X(GroupStaticCorrection, 100, 2) \
    X(TotalStaticApplied, 102, 2) \
    X(LagTimeA, 104, 2) \
    X(LagTimeB, 106, 2) \
    X(DelayRecordingTime, 108, 2) \
    X(MuteTimeStart, 110, 2) \
    X(MuteTimeEND, 112, 2) \
    X(NumberOfSamples, 114, 2) \
    X(SampleInterval, 116, 2) \
    X(GainType, 118, 2) \
    X(InstrumentGainConstant, 120, 2) \
    X(InstrumentInitialGain, 122, 2) \
    X(Correlated, 124, 2) \
    X(SweepFrequenceStart, 126, 2) \
    X(SweepFrequenceEnd, 128, 2) \
    X(SweepLength, 130, 2) \
    X(SweepType, 132, 2) \
    X(SweepTraceTaperLengthStart, 134, 2) \
    X(SweepTraceTaperLengthEnd, 136, 2) \
    X(TaperType, 138, 2) \
    X(AliasFilterFrequency, 140, 2) \
    X(AliasFilterSlope, 142, 2) \
    X(NotchFilterFrequency, 144, 2) \
    X(NotchFilterSlope, 146, 2) \
    X(LowCutFrequency, 148, 2) \
    X(HighCutFrequency, 150, 2) \
    X(LowCutSlope, 152, 2) \
    X(HighCutSlope, 154, 2) \
    X(YearDataRecorded, 156, 2) \
    X(DayOfYear, 158, 2) \
    X(HourOfDay, 160, 2) \
    X(MinuteOfHour, 162, 2) \
    X(SecondOfMinute, 164, 2) \
    X(TimeBaseCode, 166, 2) \
    X(TraceWeightningFactor, 168, 2) \
    X(GeophoneGroupNumberRoll1, 170, 2) \
    X(GeophoneGroupNumberFirstTraceOrigField, 172, 2) \
    X(GeophoneGroupNumberLastTraceOrigField, 174, 2) \
    X(GapSize, 176, 2) \
    X(OverTravel, 178, 2) \
    X(CdpX, 180, 4) \
    X(CdpY, 184, 4) \
    X(Inline3D, 188, 4) \
    X(CrossLine3D, 192, 4) \
    X(ShotPoint, 196, 4) \
    X(ShotPointScalar, 200, 2) \
    X(TraceValueMeasurementUnit, 202, 2) \
    X(TransductionConstantMantissa, 204, 4) \
    X(TransductionConstantPower, 208, 2) \
    X(TransductionUnit, 210, 2) \
    X(TraceIdentifier, 212, 2) \
    X(ScalarTraceHeader, 214, 2) \
    X(SourceType, 216, 2) \
    X(SourceEnergyDirectionMantissa, 218, 4) \
    X(SourceEnergyDirectionExponent, 222, 2) \
    X(SourceMeasurementMantissa, 224, 4) \
    X(SourceMeasurementExponent, 228, 2) \
    X(SourceMeasurementUnit, 230, 2) \
    X(UnassignedInt1, 232, 4) \
    X(UnassignedInt2, 236, 4)
// clang-format on

class TekSeisSegyTraceHeader
{
public:
    // Equals the end of the last entry in the field list, 236 + 4. Read uses it both as its buffer
    // size and as the distance it moves the stream.
    static constexpr int Size = 240;

    // Reads 240 bytes at the stream's position (fields past the end of the file
    // keep their values), leaves the stream 240 bytes further on and computes
    // the derived values.
    void Read(QIODevice *AFileStream, bool AIsBigEndian, bool AUseGroupXYCoords);
    // Parses a header already in memory (240 bytes, or fewer: the missing
    // fields keep their values).
    void Parse(const unsigned char *ABytes, int ACount, bool AIsBigEndian, bool AUseGroupXYCoords);
    // SEG-Y is not written by this system.
    void Write(QIODevice *) const {}

// Makes a getter and a setter per entry; CDP, for example, gives CDP() and SetCDP(int). The setter
// stores any int without a range check, even for a field that is 2 bytes wide in the file, so a
// caller that cares about the stored width must check it first, as T2Z does for the sample
// interval.
#define KV_SEGY_DECLARE(Name, Offset, Width)                                                                           \
    int Name() const                                                                                                   \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(int AValue)                                                                                         \
    {                                                                                                                  \
        F##Name = AValue;                                                                                              \
    }
    // An entry added to the list gets its accessors here, its member below and its parsing in
    // Parse without further edits.
    KV_SEGY_TRACE_HEADER_FIELDS(KV_SEGY_DECLARE)
#undef KV_SEGY_DECLARE

    int Dt() const
    {
        // Microseconds for a time trace: 4000 is 0.004 s. After a depth conversion by TekSeisT2Z
        // the same field holds the depth step times 1000.
        return FSampleInterval;
    }

    // The seven elevation and depth values share one scalar: a raw 1234 with scalar -10 gives
    // 123.4, and with scalar 10 gives 12340.
    double ReceiverGroupElevation_Scaled() const
    {
        return FReceiverGroupElevation * ElevationFactor();
    }
    double SourceSurfaceElevation_Scaled() const
    {
        return FSourceSurfaceElevation * ElevationFactor();
    }
    double SourceDepth_Scaled() const
    {
        return FSourceDepth * ElevationFactor();
    }
    double ReceiverDatumElevation_Scaled() const
    {
        return FReceiverDatumElevation * ElevationFactor();
    }
    double SourceDatumElevation_Scaled() const
    {
        return FSourceDatumElevation * ElevationFactor();
    }
    double SourceWaterDepth_Scaled() const
    {
        return FSourceWaterDepth * ElevationFactor();
    }
    double GroupWaterDepth_Scaled() const
    {
        return FGroupWaterDepth * ElevationFactor();
    }
    // Source and group coordinates share the coordinate scalar, which is separate from the
    // elevation one. Parse picks one of the two pairs for CoordX and CoordY.
    double SourceX_Scaled() const
    {
        return FSourceX * CoordinateFactor();
    }
    double SourceY_Scaled() const
    {
        return FSourceY * CoordinateFactor();
    }
    double GroupX_Scaled() const
    {
        return FGroupX * CoordinateFactor();
    }
    double GroupY_Scaled() const
    {
        return FGroupY * CoordinateFactor();
    }
    // The group or source X, as chosen by AUseGroupXYCoords when the header was parsed.
    // SetSourceX, SetGroupX and SetSourceGroupScalar do not alter it.
    double CoordX() const
    {
        return FCoordX;
    }
    double CoordY() const
    {
        return FCoordY;
    }
    // Returned by reference, so it is valid while the header lives and changes with the next
    // Parse.
    const QString &TimeBaseCodeText() const
    {
        return FTimeBaseCodeText;
    }
    // Empty before the first Parse; after it there is a text for every code, as unknown codes map
    // to "Undefined".
    const QString &TraceValueMeasurementUnitText() const
    {
        return FTraceValueMeasurementUnitText;
    }

    // The factor of a SEG-Y scalar: s for s > 0, 1/|s| for s < 0, 1 for 0.
    static double ScalarFactor(int AScalar);

private:
    // Worked out at each call, so a new scalar takes effect at once in the _Scaled values. A
    // scalar of 0 counts as 1 and cannot wipe out the value.
    double ElevationFactor() const
    {
        return ScalarFactor(FElevationScalar);
    }
    double CoordinateFactor() const
    {
        return ScalarFactor(FSourceGroupScalar);
    }

// Starting at 0 matters for a truncated header: fields beyond its end are not assigned by Parse.
#define KV_SEGY_FIELD(Name, Offset, Width) int F##Name = 0;
    KV_SEGY_TRACE_HEADER_FIELDS(KV_SEGY_FIELD)
#undef KV_SEGY_FIELD
    double FCoordX = 0;
    // Already scaled; applying the coordinate scalar again would be wrong.
    double FCoordY = 0;
    // Not reset by Parse for an unlisted code, so a reused header can still carry the text of the
    // trace before.
    QString FTimeBaseCodeText;
    QString FTraceValueMeasurementUnitText;
};
