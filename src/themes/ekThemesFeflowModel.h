#pragma once
// The FEFLOW theme: reads the node points of one slice of a FEFLOW mesh from
// its exported text file and writes, for each chosen surface (top first) and
// each point, the surface's value there as one line of an elevation file
// FEFLOW imports to set its layer elevations.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TFeflowParams
{
    QString InputMeshFilePath;
    QString OutputMeshFilePath;
    QStringList SurfaceList; // display names, top first
};

using TOnExecuteFeflow = std::function<void(const TFeflowParams &AParams)>;

struct TFeflowSamplePoint
{
    double X = 0;
    double Y = 0;
};

class TFeflowModel
{
public:
    // One run: reads the node file and, when that succeeds, writes the output
    // file; afterwards shows the notes of the run (when there are any) as an
    // information message. False when the node file could not be read or the
    // output file not written (nothing is written then).
    bool ExecuteFeflowCalc(const TFeflowParams &AParams);

    // The points of the first slice of the node file; false (with the reason
    // in Message) when the file cannot be opened or a coordinate is not a number.
    bool ReadInputMesh(const QString &AFileName);
    // Writes the header and one slice per surface; false when the file cannot be written.
    bool WriteOutputFile(const QString &AFileName, const QStringList &ASurfaces);

    // The number written the way the output file writes X, Y and Z: plain
    // fixed notation with 10 decimals, "." as decimal separator and no
    // thousands separator, so that blank-separated readers take it whole.
    static QString FormatCoordinate(double AValue);

    const std::vector<TFeflowSamplePoint> &SampleCoords() const { return FSampleCoords; }
    const QString &Message() const { return FMessage; }

private:
    TFeflowParams FCalcParams;
    std::vector<TFeflowSamplePoint> FSampleCoords;
    QString FMessage;
};
