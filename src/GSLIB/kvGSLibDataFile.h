#pragma once
// Point data files of the geostatistics programs (GEO-EAS layout): a title,
// the number of variables, one name line per variable and one line per point
// with X, Y, Z, value and the variance of the value.
#include <QString>

class TqmCoords;

class TekGSLibDataFile
{
public:
    TekGSLibDataFile() = default;
    TqmCoords *Coords() const { return FCoords; }
    void SetCoords(TqmCoords *ACoords) { FCoords = ACoords; }
    double DefaultStdDev() const { return FDefaultStdDev; }
    void SetDefaultStdDev(double v)
    {
        FDefaultStdDev = v;
        FDefaultVariance = v * v;
    }
    double DefaultVariance() const { return FDefaultVariance; }

    // Writes the points (temporary file renamed into place). Raises
    // kv::EKvError when the file cannot be written.
    void SaveAs(const QString &AFileName) const;
    static void SaveGslibDataFile(const QString &FileName, TqmCoords *Coords);
    // Fills the (cleared) list; False, list untouched, for a missing file.
    static bool ReadFile(TqmCoords *ACoords, const QString &AFileName);

private:
    TqmCoords *FCoords = nullptr;
    double FDefaultStdDev = 0.01;
    double FDefaultVariance = 0.0001;
};
