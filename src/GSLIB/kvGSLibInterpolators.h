#pragma once
// The kriging algorithms of an interpolation: each owns a geostatistics
// session (variograms, 2D or 3D mode) and runs kriging through a session of
// its own in a private folder made for the run, then places the results at
// the destination and hands them to the result objects.
#include "kvGSLibKrigingRun.h"
#include "kvGSLibSession.h"
#include "kvInterpolationRuns.h"

#include <memory>

class TekGSLibNormalScoreDataTransform;

class TekKvInterpolatorGSLIBBase : public TekKvInterpolator, public IKrigingRunHost
{
public:
    TekKvInterpolatorGSLIBBase(TekKalvoraInterpolation *ASettings, const QString &AFolder, TekGSLibMode AMode);
    ~TekKvInterpolatorGSLIBBase() override;

    TekGSLibSession *Session() const { return FSession.get(); }

    void Assign(const TekKvInterpolator *ASource) override;
    // The session's "Experimental" and "Model" variogram nodes.
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AAlgorithmNode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AAlgorithmNode, QChar ADecimalSep) override;
    void Execute() override;
    // False while the variogram model has no structure with a contribution.
    bool CanRunLocal(QString &AReason) const override;
    bool IdenticalTo(const TekKvInterpolatorGSLIBBase *ASource) const;
    void ClearExperimentalLags() override;
    // The experimental lags and the model sampled over the chart's range
    // (the longest lag or the model's lag range).
    bool VariogramCurves(std::vector<QPointF> &AExperimental, std::vector<QPointF> &AModel) const override;

    // ---- IKrigingRunHost ----
    TekKrigingRunSettings KrigingRunSettings() const override;
    const TqmCoords *CoordsAll() const override;
    TBackTransCallBack BackTransRoutine() override;
    void ResultsReady(TGrid *AEstimate, const std::map<QString, TGrid *> &AExtras) override;
    void InterpolationStop() override;
    void FileSaved(const QString &AFileName) override;
    void WriteIntoDestination(const TGrid &ASubGrid, const QString &AFileName) override;

private:
    std::unique_ptr<TekGSLibSession> FSession;
};

class TekKvInter2DKriging : public TekKvInterpolatorGSLIBBase
{
public:
    TekKvInter2DKriging(TekKalvoraInterpolation *ASettings, const QString &AFolder)
        : TekKvInterpolatorGSLIBBase(ASettings, AFolder, TekGSLibMode::gsli2D)
    {
    }
};

class TekKvInter3DKriging : public TekKvInterpolatorGSLIBBase
{
public:
    TekKvInter3DKriging(TekKalvoraInterpolation *ASettings, const QString &AFolder)
        : TekKvInterpolatorGSLIBBase(ASettings, AFolder, TekGSLibMode::gsli3D)
    {
    }
};

// The normal-score transform of a settings object (made by the settings'
// NormalScoreTransform hook on its first use); nullptr when none was made.
std::shared_ptr<TekGSLibNormalScoreDataTransform>
InterpolationNormalScoreTransform(const TekKalvoraInterpolation *ASettings);

// Gives ASettings its normal-score transform (nscore in AFolder) unless it
// has one.
void InstallInterpolationNormalScore(TekKalvoraInterpolation *ASettings, const QString &AFolder);

// Lets interpolations make kriging algorithm objects. Also gives every
// settings object that a kriging object is made for its normal-score hook.
void InstallKrigingInterpolators();
