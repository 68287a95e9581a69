#pragma once
// The input of a smart interpretation run: which interpretation points are
// observations, which 1D model is nearest to each, at which models new points
// are to be computed, and the five semicolon-separated hand-over files the
// calculator reads (d_obs.csv, d_std.csv, M_obs.csv, M.csv, Limits.csv).
#include <QString>
#include <QStringList>

#include <vector>

class TekKalvoraManager;
class TekKvODVModels;
class TekKvXYZPoints;

class TDataFileEngines
{
public:
    explicit TDataFileEngines(TekKalvoraManager *AKalvoraManager) : FKalvoraManager(AKalvoraManager) {}
    TekKalvoraManager *KalvoraManager() const { return FKalvoraManager; }

    // The interpretation point set of that display name, nil when none.
    void GetXYZPoints(const QString &APointObjectName, TekKvXYZPoints *&AXYZPoints) const;
    // The 1D model object of that display name, nil when none.
    static TekKvODVModels *GetODVModels(const QString &AName);

    // Chooses the input; an empty result lets the run go on, else it is the
    // message that stops it. AClusterID -1 takes every model.
    QString GetConstraintIndices(int AClusterID, const QString &AModelDataKey, TekKvXYZPoints *XYZPoints,
                                 double AMaxPointModelDist, double AOutRadius, const QStringList &AProfileDataKeyList,
                                 int AOutputEvery, std::vector<int> &PointObsIndices, std::vector<int> &ModelIndicesObs,
                                 std::vector<int> &ModelIndicesAll) const;
    // In depth mode, drops the observations whose terrain value is missing
    // (outside the terrain grid or over a blank node), in both lists.
    static void DropPointsWithoutTerrain(const TekKvXYZPoints *XYZPoints, std::vector<int> &PointObsIndices,
                                         std::vector<int> &ModelIndicesObs);

    // d_obs.csv and d_std.csv; nothing in depth mode without a terrain model.
    void WritePointData(const QString &AFileNameZs, const QString &AFileNameSTDs, bool AIsElevationMode,
                        double AInputZSTD, const TekKvXYZPoints *XYZPoints,
                        const std::vector<int> &APointIndexObs) const;
    // M_obs.csv or M.csv; nothing when the 1D model object is not found.
    void WriteModelData(const QString &AFileName, const QString &AStackDataKey, const std::vector<int> &ModelIndices,
                        const QStringList &GridNames) const;
    // Limits.csv; nothing when the 1D model object is not found.
    void WriteLimits(const QString &AFileName, const QString &AStackDataKey, const std::vector<int> &ModelIndices,
                     const QString &AUpperLimitGridName, const QString &ALowerGridLimitName, double AZSTDLimit) const;

    // A number in general notation with at most 15 significant digits ("1E-5",
    // "1.79769313486232E308").
    static QString FormatNumber(double AValue);
    // The value of the named surface at the position (interpolated); false
    // (and 0) when there is no such surface, or the value there is blank.
    static bool GridValueAt(const QString &ASurfaceName, double AEasting, double ANorthing, double &AValue);

private:
    // Writes the lines (CR LF after each), replacing an existing file; raises kv::EKvError.
    static void WriteLines(const QString &AFileName, const QStringList &ALines);

    TekKalvoraManager *FKalvoraManager;
};
