#pragma once
// The cluster theme: groups the 1D resistivity models of one models object by
// k-means on the (standardised, optionally logarithmic) resistivities of their
// layers, writes each model's cluster number into it, stores the result as a
// CLUSTER table in a result database shown as a point object, and can export
// the clustered models to CSV files. A stored result (a cluster point object)
// can be applied to the models again.
#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

class TekKvODVModels;
class TekKvODVModel;

// A vector of attribute values with the operations of the k-means run; all
// run over this vector's length (the other one must be at least as long).
class TDoubleVector
{
public:
    std::vector<double> Vector;

    void Add(const TDoubleVector &AVector);
    void AssignValues(const TDoubleVector &AVector);
    double Dist(const TDoubleVector &AVector) const;
    void Normalize(const TDoubleVector &AttribMean, const TDoubleVector &AttribSTD);
    void Fill(double AValue);
    void Scale(double AValue);
    void SquaredDiff(const TDoubleVector &AVector);
    void SqrtValues();
};

// The settings of one run, as the dialog collects them.
struct TClusterParams
{
    QString AMap;         // map for the result layer, empty: none
    QString AModels;      // display name of the models object
    QString AFenceRegion; // region, empty: all models
    int ANoClusters = 4;
    int AMaxIterations = 100;
    int AFromLayer = 1; // 1-based, inclusive; used without AUseAllLayers
    int AToLayer = 1;
    bool Alog = true;
    bool ARandomize = true;
    bool AUseAllLayers = true;
    bool WriteResultCSV = false;
};

using TOnExecuteClustering = std::function<void(const TClusterParams &AParams)>;

// The outcome of the k-means passes over N standardised vectors.
struct TKMeansResult
{
    std::vector<int> Cluster;       // per vector: the index of its centre
    std::vector<double> CenterDist; // per vector: the distance to that centre
    std::vector<TDoubleVector> Centres;
    std::vector<int> Counts; // members per cluster in the last pass
};

class TClusterModel
{
public:
    // AWorkFolder: where the run writes its temporary files (a folder of its
    // own; the run removes only the files it wrote).
    explicit TClusterModel(QString AWorkFolder = QString());

    void SetWorkFolder(const QString &AFolder) { FWorkFolder = AFolder; }
    const QString &WorkFolder() const { return FWorkFolder; }

    // The whole run. False (with a message, nothing written) when no model
    // lies in the region, fewer than two models or clusters are asked for, or
    // the layer range does not fit the models.
    bool ExecuteClusterCalc(const TClusterParams &AParams);
    // Copies the cluster numbers of the cluster point object with that UID to
    // the models (nearest point within 0.1 in easting and northing, else -1);
    // AClusterNo := the number of clusters (-1 without such an object).
    void ApplyClustersToModels(const QString &AModels, const QUuid &AClusterGUID, int &AClusterNo);

    // The k-means passes: centres start on the vectors AStarts names; in each of
    // exactly AIterations passes every vector goes to its nearest centre (ties to
    // the lowest index) and every centre moves to the mean of its members (a
    // centre without members stays where it is). AOnPass is told after each pass.
    static TKMeansResult KMeans(const std::vector<TDoubleVector> &AVectors, const std::vector<int> &AStarts,
                                int AIterations, const std::function<void(int, const TKMeansResult &)> &AOnPass = {});
    // Mean and sample standard deviation per attribute; a deviation of 0 (or
    // one of a single vector) counts as 1, so that standardising keeps the values finite.
    static void CalcAttributeMeanAndSTD(const std::vector<TDoubleVector> &AVectors, TDoubleVector &AMean,
                                        TDoubleVector &ASTD);
    // "Cluster <k> mean: <m>, STD: <s> | " for every cluster.
    static QString GetClusterStatistics(const TKMeansResult &AResult, int AK);
    static QString GetClusterDescription(const TClusterParams &AParams, const QString &AStatistics);
    // The start vector of cluster k: trunc(N k / K), or a random one.
    static int GetStartIndex(int AN, int Ak, int AK, bool ARandomize);

    // Of the last run (for the views and tests).
    const std::vector<TekKvODVModel *> &SelectedModels() const { return FSelected; }
    const TKMeansResult &Result() const { return FResult; }
    const QString &Description() const { return FDescription; }
    // The result database the user saved (empty when cancelled).
    const QString &SavedDatabase() const { return FSavedDatabase; }

private:
    bool GetModelsInRegion(const TClusterParams &AParams);
    TDoubleVector GetAttributeVector(const TekKvODVModel *AModel, const TClusterParams &AParams, int AD) const;
    void AddClusterToProject(const TClusterParams &AParams);
    void AddSourceDatasetObject(const TClusterParams &AParams, const QString &APath);
    void ExportClusteredModelsToCSV(const TClusterParams &AParams);

    QString FWorkFolder;
    TekKvODVModels *FModels = nullptr;
    QString FClusterDBName = QStringLiteral("TmpCluster");
    const QString FClusterTableName = QStringLiteral("CLUSTER");
    const QString FFieldX = QStringLiteral("X");
    const QString FFieldY = QStringLiteral("Y");
    const QString FFieldCluster = QStringLiteral("POINTVALUE");
    const QString FFieldID = QStringLiteral("ID");
    const QString FFieldGUID = QStringLiteral("UID");
    std::vector<TekKvODVModel *> FSelected;
    TKMeansResult FResult;
    QString FDescription;
    QString FSavedDatabase;
};
