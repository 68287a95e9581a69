#pragma once
// Runs of an interpolation: the algorithm objects, the grid loops of the
// inverse-distance and nearest-neighbour algorithms, the result grid and its
// file (full write or partial update of an existing file), the full run, the
// local run after point edits, and the hand-over of the result to the scene
// objects that show it.
//
// The grid loops estimate the nodes on several threads; the calling (UI)
// thread shows progress, lets pending input run and watches Stop meanwhile.
// Every node is estimated on its own, so the grid does not depend on the
// number of threads.
//
// What lies in later layers comes through installed hooks:
// - the scene objects that show results and the grids of the objects a run
//   replaces (SetInterpolationResultObjects);
// - the polygons of the regions of region constraints come from the scene's
//   regions by identifier (kvSceneLookups.h);
// - the kriging algorithm objects (SetKrigingInterpolatorMaker).
#include "kvInterpolation.h"
#include "kvInterpolationEstimators.h"
#include "qmGrid.h"

#include <QDomDocument>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TqmCoords;
class TqmExtent;
class TqmQuadTree;
class TqmOcTree;

// The scene objects behind a run: the grid of the surface or 3D grid object
// a run replaces, and the objects that show the result.
class IekInterpolationResultObjects
{
public:
    virtual ~IekInterpolationResultObjects() = default;
    // The grid (header at least) of the surface (2D) or 3D grid object (3D)
    // named AName; nullptr when there is none.
    virtual std::unique_ptr<TGrid> ReplaceTargetGrid(bool A3D, const QString &AName) = 0;
    // Creates (idNew, then switches ASettings to idReplace) or refreshes
    // (idReplace) the surfaces of a 2D result and its extra grids by key.
    virtual void Update2D(TekKalvoraInterpolation &ASettings, bool ALocalRun, TGrid &AGrid,
                          const std::map<QString, TGrid *> &AExtras) = 0;
    // The same for the 3D grid objects of a 3D result (the main object reads
    // its own file).
    virtual void Update3D(TekKalvoraInterpolation &ASettings, bool ALocalRun,
                          const std::map<QString, TGrid *> &AExtras) = 0;
};
// Installs the result objects (nullptr removes them). Without them a run in
// object mode fails after writing its grid file, naming the missing class.
void SetInterpolationResultObjects(std::shared_ptr<IekInterpolationResultObjects> AObjects);
IekInterpolationResultObjects *InterpolationResultObjects();

// Worker threads of the grid loops (0: one per available core).
void SetInterpolationThreadCount(int ACount);
int InterpolationThreadCount();

// The sub-grid of AGrid that a partial run recomputes for AExtent: from one
// node before the node cell holding the extent's lower corner to the node of
// its upper corner, clipped to the grid (so it never starts before the first
// column or row).
TekPartialGridGeometry GetPartialGridGeometry(const TGrid &AGrid, const TqmExtent &AExtent);

// Writes the nodes of ASubGrid into the existing grid file AFileName: Surfer 7
// binary and GRD3 binary files in place, Surfer ASCII, Arc ASCII and GRD3
// ASCII files read whole, pasted into and written again. Other formats are
// refused (EGridError) and the file is left as it was.
void WriteGridIntoFile(const TGrid &ASubGrid, const QString &AFileName);

// "Interpolating nodes in layer k of n" for the zero-based layer ALayer.
QString LayerStatusText(int ALayer, int ALayerCount);

// The grid value type of new 2D result grids (the program's setting).
TGridValueType InterpolationGridValueType();

class TekKvInterpolator
{
public:
    TekKvInterpolator(TekKalvoraInterpolation *ASettings, const QString &AFolder);
    virtual ~TekKvInterpolator();
    TekKvInterpolator(const TekKvInterpolator &) = delete;
    TekKvInterpolator &operator=(const TekKvInterpolator &) = delete;

    virtual void Assign(const TekKvInterpolator *ASource) { (void)ASource; }
    virtual void SaveXML(QDomDocument &AXMLDocument, QDomElement AAlgorithmNode) const;
    virtual void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AAlgorithmNode, QChar ADecimalSep);
    virtual void AddInterpolationSettings(QStringList &AStrings) const;
    // Runs the grid loop, saves the grid, updates the objects and fires
    // OnInterpolationStop.
    virtual void Execute() = 0;
    // False with the reason when a local run must not start.
    virtual bool CanRunLocal(QString &AReason) const
    {
        (void)AReason;
        return true;
    }
    // The variograms of algorithms that work with one (kriging): forget the
    // experimental lags (new points), and the experimental lags and the
    // model's curve as (distance, semivariance) pairs. False when the
    // algorithm has no variograms.
    virtual void ClearExperimentalLags() {}
    virtual bool VariogramCurves(std::vector<QPointF> &AExperimental, std::vector<QPointF> &AModel) const
    {
        (void)AExperimental;
        (void)AModel;
        return false;
    }

    TekKalvoraInterpolation *Settings() const { return FSettings; }
    const QString &Folder() const { return FFolder; }
    bool LocalRun = false;

    std::function<void(TekKvInterpolator *)> OnInterpolationStop;
    // Before a 2D grid file is written / after any grid file is written.
    std::function<void(const QString &AFileName)> OnFileHide;
    std::function<void(const QString &AFileName)> OnFileSaved;

protected:
    TekKalvoraInterpolation *FSettings;
    QString FFolder;
};

// Shared by the inverse-distance and nearest-neighbour algorithms: the
// search and weighting settings, the result grid and its saving.
class TekKvInterpolatorIDWBase : public TekKvInterpolator
{
public:
    using TekKvInterpolator::TekKvInterpolator;
    TekIDWParameters Parameters() const;

protected:
    // The result grid by destination; nullptr when the object to replace is
    // missing or for idSettings.
    std::unique_ptr<TGrid> CreateResultGrid(bool A3D) const;
    // Runs ANode for every node on the worker threads; false when stopped.
    // ANode(i, j, k, scratch) returns the node's value.
    bool RunNodes(TGrid &AGrid, const std::function<double(int, int, int, TekEstimatorScratch &)> &ANode);
    // The question after a stop; true to save anyway.
    static bool SaveStoppedGrid();
    void CheckParameters() const;
};

class TekKvInter2DIDW : public TekKvInterpolatorIDWBase
{
public:
    using TekKvInterpolatorIDWBase::TekKvInterpolatorIDWBase;
    void Execute() override;
    // The point estimate of a node from the candidates of the quad tree
    // (one call per node; the scratch objects are reused).
    virtual double GetInterpolatedValue(double X, double Y, double ABlankValue, TqmCoords *ACoordsUse, double &ADX,
                                        double &ADY, TqmExtent *ASearchExtent, TqmQuadTree *AQuadTree);

protected:
    // The same estimate on the flat point index (used by the grid loop).
    virtual double Estimate(const TekInterpolationPoints &APoints, double X, double Y, double ABlankValue,
                            TekEstimatorScratch &AScratch, const std::uint8_t *ARegionMask) const;
    virtual bool UsesRegionFilter() const { return true; }

private:
    struct Region
    {
        const TekRegionConstraint *Constraint;
        std::shared_ptr<TqmCoords> Polygon;
        std::vector<std::uint8_t> Members; // by index in CoordsAll
    };
    void PrepareRegions();
    const Region *RegionAt(double X, double Y) const;
    std::vector<Region> FRegions;
};

class TekKvInter2DNN : public TekKvInter2DIDW
{
public:
    using TekKvInter2DIDW::TekKvInter2DIDW;
    double GetInterpolatedValue(double X, double Y, double ABlankValue, TqmCoords *ACoordsUse, double &ADX, double &ADY,
                                TqmExtent *ASearchExtent, TqmQuadTree *AQuadTree) override;

protected:
    double Estimate(const TekInterpolationPoints &APoints, double X, double Y, double ABlankValue,
                    TekEstimatorScratch &AScratch, const std::uint8_t *ARegionMask) const override;
    bool UsesRegionFilter() const override { return false; }
};

class TekKvInter3DIDW : public TekKvInterpolatorIDWBase
{
public:
    using TekKvInterpolatorIDWBase::TekKvInterpolatorIDWBase;
    void Execute() override;
    virtual double GetInterpolatedValue(double X, double Y, double Z, double ABlankValue, TqmCoords *ACoordsUse,
                                        TqmExtent *ASearchExtent, TqmOcTree *AOcTree);

protected:
    virtual double Estimate(const TekInterpolationPoints &APoints, double X, double Y, double Z, double ABlankValue,
                            TekEstimatorScratch &AScratch) const;
};

class TekKvInter3DNN : public TekKvInter3DIDW
{
public:
    using TekKvInter3DIDW::TekKvInter3DIDW;
    double GetInterpolatedValue(double X, double Y, double Z, double ABlankValue, TqmCoords *ACoordsUse,
                                TqmExtent *ASearchExtent, TqmOcTree *AOcTree) override;

protected:
    double Estimate(const TekInterpolationPoints &APoints, double X, double Y, double Z, double ABlankValue,
                    TekEstimatorScratch &AScratch) const override;
};

// Makes the kriging algorithm object of AType (it2DKriging or it3DKriging);
// installed by the geostatistics layer.
using TekInterpolatorMaker = std::function<std::unique_ptr<TekKvInterpolator>(
    TekKalvoraInterpolation *ASettings, TekInterpolationType AType, const QString &AFolder)>;
void SetKrigingInterpolatorMaker(TekInterpolatorMaker AMaker);
bool KrigingInterpolatorsAvailable();

// A new algorithm object of AType (of the settings' interpolation type
// without AType) on the settings' folder; kriging types raise kv::EKvError
// while no kriging maker is installed.
std::unique_ptr<TekKvInterpolator> CreateInterpolator(TekKalvoraInterpolation *ASettings, TekInterpolationType AType);
std::unique_ptr<TekKvInterpolator> CreateInterpolator(TekKalvoraInterpolation *ASettings);

// The full run: Stop reset, CoordsAll rebuilt, gone regions dropped, the
// algorithm run, the side-car written (also after a stopped run).
// AAlgorithm: the object to run (the settings' own object when null).
void ExecuteInterpolation(TekKalvoraInterpolation &ASettings, TekKvInterpolator *AAlgorithm = nullptr);
// The local run after point edits: refused with a message for kriging without
// a variogram model and for destinations other than idReplace; failures are
// reported, not raised. True when the run went through.
bool ExecuteInterpolationLocal(TekKalvoraInterpolation &ASettings, TekKvInterpolator *AAlgorithm = nullptr);
