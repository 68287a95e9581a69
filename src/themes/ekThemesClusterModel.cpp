/*
 * Carries a clustering run from its settings to a stored result: ExecuteClusterCalc picks the
 * models, turns each into a vector of layer resistivities, standardises the vectors, hands them to
 * KMeans and writes the cluster numbers back into the models. FSelected, the vectors and the
 * per-vector lists of FResult share one index, so position i must mean the same model from
 * selection to export. AddClusterToProject then takes the result through a temporary CSV file into
 * a database the user saves, and AddSourceDatasetObject shows that as points.
 * ApplyClustersToModels goes the other way, from a stored point set back to the models, and leaves
 * FSelected and FResult as they were.
 */
#include "ekThemesClusterModel.h"

#include "ekThemeFacade.h"
#include "kvDataset.h"
#include "kvDatabaseUtils.h"
#include "kvDatasetManager.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvODVModels.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvXYZPoints.h"
#include "qmMath.h"
#include "qmSpatialIndex.h"
#include "qmTypes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// ---- TDoubleVector ----

void TDoubleVector::Add(const TDoubleVector &AVector)
{
    for (std::size_t i = 0; i < Vector.size(); ++i)
        Vector[i] += AVector.Vector[i];
}

// Copies value by value over this vector's own length and does not resize it. A vector that has
// not been sized beforehand stays empty.
void TDoubleVector::AssignValues(const TDoubleVector &AVector)
{
    for (std::size_t i = 0; i < Vector.size(); ++i)
        Vector[i] = AVector.Vector[i];
}

// Euclidean distance: for (0, 0) and (3, 4) the squares 9 and 16 add up to 25, and the result is
// 5. The attributes weigh equally, which is why ExecuteClusterCalc standardises them first.
double TDoubleVector::Dist(const TDoubleVector &AVector) const
{
    double s = 0;
    for (std::size_t i = 0; i < Vector.size(); ++i) {
        const double d = Vector[i] - AVector.Vector[i];
        s += d * d;
    }
    return std::sqrt(s);
}

// Shifts and scales each attribute to mean 0 and deviation 1. AttribSTD must hold no 0;
// CalcAttributeMeanAndSTD sees to that by putting 1 in its place.
void TDoubleVector::Normalize(const TDoubleVector &AttribMean, const TDoubleVector &AttribSTD)
{
    for (std::size_t i = 0; i < Vector.size(); ++i)
        Vector[i] = (Vector[i] - AttribMean.Vector[i]) / AttribSTD.Vector[i];
}

void TDoubleVector::Fill(double AValue)
{
    std::fill(Vector.begin(), Vector.end(), AValue);
}

void TDoubleVector::Scale(double AValue)
{
    for (double &v : Vector)
        v *= AValue;
}

// Works in place, so the old values are lost: 5 against 2 becomes 9.
void TDoubleVector::SquaredDiff(const TDoubleVector &AVector)
{
    for (std::size_t i = 0; i < Vector.size(); ++i) {
        const double d = Vector[i] - AVector.Vector[i];
        Vector[i] = d * d;
    }
}

void TDoubleVector::SqrtValues()
{
    for (double &v : Vector)
        v = std::sqrt(v);
}

// ---- the k-means core ----

namespace {

// Formats numbers for the statistics text, which goes to the log and the description. Numbers
// meant for files go through ClusterPlain instead.
QString ClusterNumber(double AValue)
{
    return FloatToStrGeneral(AValue);
}

// Fixes the decimal separator to a dot. The CSV files separate their columns with semicolons, and
// the database import is told to expect a dot, so this must change together with that call.
QString ClusterPlain(double AValue)
{
    return FloatToStrGeneral(AValue, QLatin1Char('.'));
}

} // namespace

TClusterModel::TClusterModel(QString AWorkFolder) : FWorkFolder(std::move(AWorkFolder)) {}

// Spreads the starts evenly over the model order: with AN = 10 and AK = 4 the clusters 0 to 3
// start on the vectors 0, 2, 5 and 7. With more clusters than models some starts coincide; AN = 2
// and AK = 4 give 0, 0, 1, 1.
int TClusterModel::GetStartIndex(int AN, int Ak, int AK, bool ARandomize)
{
    // The upper bound is exclusive, so the index is valid for any AN above 0. Draws are
    // independent, and two clusters can get the same start.
    if (ARandomize)
        return int(QRandomGenerator::global()->bounded(AN));
    return int(std::trunc(double(AN) * (double(Ak) / double(AK))));
}

// Works in two rounds, since the deviations need the finished mean. For the values 1 and 3 the
// mean is 2, the squares sum to 2, and dividing by n - 1 = 1 gives a deviation of about 1.41.
void TClusterModel::CalcAttributeMeanAndSTD(const std::vector<TDoubleVector> &AVectors, TDoubleVector &AMean,
                                            TDoubleVector &ASTD)
{
    const std::size_t d = AVectors.empty() ? 0 : AVectors.front().Vector.size();
    // Both results must get their length before the sums start, because Add runs over the length
    // of the vector it is called on and would add nothing to an empty one.
    AMean.Vector.assign(d, 0);
    ASTD.Vector.assign(d, 0);
    const double n = double(AVectors.size());
    // Without vectors both results stay empty, and 1 / n is not reached with n = 0.
    if (AVectors.empty())
        return;
    for (const TDoubleVector &v : AVectors)
        AMean.Add(v);
    AMean.Scale(1 / n);
    for (const TDoubleVector &v : AVectors)
        for (std::size_t i = 0; i < d; ++i) {
            const double e = v.Vector[i] - AMean.Vector[i];
            ASTD.Vector[i] += e * e;
        }
    for (std::size_t i = 0; i < d; ++i) {
        // The n - 1 divisor would be 0 for a single vector, so that case is set to 0 here and
        // becomes 1 below.
        const double s = AVectors.size() > 1 ? std::sqrt(ASTD.Vector[i] / (n - 1)) : 0;
        // An attribute all models share (or a single model) would divide by 0.
        ASTD.Vector[i] = s > 0 && std::isfinite(s) ? s : 1;
    }
}

// Assigns and moves in turn, with no test for convergence, so the cost is passes times vectors
// times clusters. With AIterations at 0 the centres stay on their start vectors, each vector is
// listed under cluster 0 and the counts are 0.
TKMeansResult TClusterModel::KMeans(const std::vector<TDoubleVector> &AVectors, const std::vector<int> &AStarts,
                                    int AIterations, const std::function<void(int, const TKMeansResult &)> &AOnPass)
{
    TKMeansResult r;
    const std::size_t n = AVectors.size();
    const std::size_t k = AStarts.size();
    const std::size_t d = n ? AVectors.front().Vector.size() : 0;
    r.Cluster.assign(n, 0);
    r.CenterDist.assign(n, 0);
    r.Counts.assign(k, 0);
    r.Centres.resize(k);
    // The centres are copies, because they move while the input vectors must stay unchanged. An
    // index outside the input makes at() throw std::out_of_range.
    for (std::size_t c = 0; c < k; ++c)
        r.Centres[c].Vector = AVectors.at(std::size_t(AStarts[c])).Vector;
    std::vector<TDoubleVector> sums(k);
    // The sums are sized once here; Add, Scale and Fill work on the existing length and would do
    // nothing on empty vectors.
    for (TDoubleVector &s : sums)
        s.Vector.assign(d, 0);
    for (int p = 0; p < AIterations; ++p) {
        // Counts belong to one pass. Without the reset the division below would use the members of
        // earlier passes as well.
        std::fill(r.Counts.begin(), r.Counts.end(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            double best = std::numeric_limits<double>::max();
            std::size_t bestC = 0;
            for (std::size_t c = 0; c < k; ++c) {
                const double dist = AVectors[i].Dist(r.Centres[c]);
                // The strict comparison lets the first of several equally near centres win. When
                // two clusters start on the same vector, the higher one therefore gets no member
                // in the first pass and keeps its centre until a later pass moves the lower one
                // away.
                if (dist < best) {
                    best = dist;
                    bestC = c;
                }
            }
            r.Cluster[i] = int(bestC);
            // This is the distance to the centre as it stood before this pass moves it. After the
            // last pass CenterDist therefore refers to the previous centres, not to those in
            // Centres.
            r.CenterDist[i] = best;
            ++r.Counts[bestC];
            // Summing during the assignment saves a second walk over the vectors when the means
            // are taken.
            sums[bestC].Add(AVectors[i]);
        }
        // Centres move only after all vectors are assigned, so the outcome of a pass does not
        // depend on the order in which vectors are compared.
        for (std::size_t c = 0; c < k; ++c) {
            // A cluster that received no model keeps its centre.
            if (r.Counts[c] > 0) {
                // Turns the sum into the mean: two members with 1 and 3 give 4, times 1/2 is 2.
                sums[c].Scale(1.0 / r.Counts[c]);
                r.Centres[c].AssignValues(sums[c]);
            }
            // Cleared for clusters without members too, so that each pass starts from 0.
            sums[c].Fill(0);
        }
        // The callback gets the live result rather than a copy, with the centres already moved. It
        // has to copy what it wants to keep beyond the call.
        if (AOnPass)
            AOnPass(p, r);
    }
    return r;
}

// Describes how tightly the members lie around their centres, from the distances KMeans stored.
// Each cluster walks the list twice, first for the mean and then for the deviations from it.
// Distances of 1 and 3 give a mean of 2 and an STD of about 1.41.
QString TClusterModel::GetClusterStatistics(const TKMeansResult &AResult, int AK)
{
    QString text;
    for (int c = 0; c < AK; ++c) {
        double sum = 0;
        int count = 0;
        for (std::size_t i = 0; i < AResult.Cluster.size(); ++i)
            if (AResult.Cluster[i] == c) {
                sum += AResult.CenterDist[i];
                ++count;
            }
        // A cluster without members reports 0 instead of dividing by 0.
        const double mean = count ? sum / count : 0;
        double var = 0;
        for (std::size_t i = 0; i < AResult.Cluster.size(); ++i)
            if (AResult.Cluster[i] == c)
                var += (AResult.CenterDist[i] - mean) * (AResult.CenterDist[i] - mean);
        const double std = count > 1 ? std::sqrt(var / (count - 1)) : mean;
        text += QStringLiteral("Cluster ") + QString::number(c) + QStringLiteral(" mean: ") + ClusterNumber(mean)
                + QStringLiteral(", STD: ") + ClusterNumber(std) + QStringLiteral(" | ");
    }
    return text;
}

// Builds the one-line account of the run that ends up as the remark of the point object. The layer
// range, region, logarithm and random start appear only when the run used them.
QString TClusterModel::GetClusterDescription(const TClusterParams &AParams, const QString &AStatistics)
{
    QString s = QString::number(AParams.ANoClusters) + QStringLiteral(" Clusters from: ") + AParams.AModels
                + QStringLiteral(" | ");
    if (!AParams.AUseAllLayers)
        s += QStringLiteral("From layer ") + QString::number(AParams.AFromLayer) + QStringLiteral(" to")
             + QString::number(AParams.AToLayer) + QStringLiteral(" | ");
    if (!AParams.AFenceRegion.isEmpty())
        s += QStringLiteral("Within region: ") + AParams.AFenceRegion + QStringLiteral(" | ");
    if (AParams.Alog)
        s += QStringLiteral("Logarithmic values | ");
    if (AParams.ARandomize)
        s += QStringLiteral("Randomized starting models | ");
    s += QString::number(AParams.AMaxIterations) + QStringLiteral(" iterations | ");
    return s + AStatistics;
}

// ---- the run ----

bool TClusterModel::GetModelsInRegion(const TClusterParams &AParams)
{
    // Cleared before the lookup, so a failed lookup does not leave the models of the previous run
    // selected.
    FSelected.clear();
    FModels = TObjHandlingUtils::GetModels(AParams.AModels);
    if (!FModels)
        return false;
    TqmCoords region;
    const bool useRegion =
        !AParams.AFenceRegion.isEmpty() && TObjHandlingUtils::GetRegionFenceNodes(AParams.AFenceRegion, region);
    for (int i = 0; i < FModels->StackCount(); ++i) {
        TekKvODVModel *m = FModels->Model(i);
        if (!useRegion || PointInPolygon(m->Easting(), m->Northing(), region))
            FSelected.push_back(m);
    }
    return true;
}

// AD is the number of layers to read, and the caller must have checked that the model has them
// all. With layers 2 to 4, AD is 3 and first is 1, so the 0-based layers 1, 2 and 3 are read.
TDoubleVector TClusterModel::GetAttributeVector(const TekKvODVModel *AModel, const TClusterParams &AParams,
                                                int AD) const
{
    TDoubleVector v;
    v.Vector.resize(std::size_t(AD));
    const int first = AParams.AUseAllLayers ? 0 : AParams.AFromLayer - 1;
    for (int i = 0; i < AD; ++i) {
        const float rho = AModel->Layer(first + i)->Rho;
        // With the logarithm, equal ratios count as equal distances: 10 to 100 is as far as 100 to
        // 1000.
        v.Vector[std::size_t(i)] = AParams.Alog ? double(std::log10(rho)) : double(rho);
    }
    return v;
}

// Does all checks before the first model is changed. The models then get their cluster numbers
// before anything is stored, so they keep them when the user cancels saving the database.
bool TClusterModel::ExecuteClusterCalc(const TClusterParams &AParams)
{
    // The milliseconds since midnight tell runs of one day apart. The name serves for both the
    // temporary CSV file and the database.
    FClusterDBName = QStringLiteral("Cluster_") + QString::number(QTime::currentTime().msecsSinceStartOfDay());
    // The accessors show the last run, so the old outcome is dropped here, before a check can end
    // the run early.
    FSavedDatabase.clear();
    FDescription.clear();
    FResult = TKMeansResult();
    // Shows the reason and returns false, so that each check can refuse in a single statement.
    auto refuse = [](const QString &AText) {
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    if (!GetModelsInRegion(AParams))
        return false;
    if (FSelected.empty())
        return refuse(QStringLiteral("No Models within the region"));
    const int n = int(FSelected.size());
    if (n < 2)
        return refuse(QStringLiteral("At least two models are needed to make clusters"));
    if (AParams.ANoClusters < 2)
        return refuse(QStringLiteral("At least two clusters are needed"));
    // With all layers in use, the first model of the stack sets the count, even when it lies
    // outside the region. The check below then holds the selected models to it.
    const int layers = FModels->Model(0)->CylinderLayerInfos()->Count();
    // Both ends count: layers 2 to 4 give d = 3 and last = 4. A range that ends before it starts
    // gives d below 1 and is refused.
    const int d = AParams.AUseAllLayers ? layers : AParams.AToLayer - AParams.AFromLayer + 1;
    const int last = AParams.AUseAllLayers ? layers : AParams.AToLayer;
    if (d < 1 || (!AParams.AUseAllLayers && AParams.AFromLayer < 1))
        return refuse(QStringLiteral("Layer from must be less than layer to"));
    // GetAttributeVector reads up to layer last without checking, so a single model with fewer
    // layers stops the run.
    for (const TekKvODVModel *m : FSelected)
        if (m->CylinderLayerInfos()->Count() < last)
            return refuse(QStringLiteral("Layer to must be less than the number of layers in the models, i.e. ")
                          + QString::number(m->CylinderLayerInfos()->Count()));

    // The standardised vectors are built once and reused by every pass.
    std::vector<TDoubleVector> vectors;
    vectors.reserve(std::size_t(n));
    for (const TekKvODVModel *m : FSelected)
        vectors.push_back(GetAttributeVector(m, AParams, d));
    TDoubleVector mean;
    TDoubleVector std;
    // Mean and deviation cover the selected models only, so changing the region changes the scale
    // on which distances are measured.
    CalcAttributeMeanAndSTD(vectors, mean, std);
    for (TDoubleVector &v : vectors)
        v.Normalize(mean, std);
    std::vector<int> starts;
    for (int k = 0; k < AParams.ANoClusters; ++k)
        starts.push_back(GetStartIndex(n, k, AParams.ANoClusters, AParams.ARandomize));
    const int K = AParams.ANoClusters;
    // Logs the passes 0, 10, 20 and so on, because the statistics walk all vectors for each
    // cluster.
    FResult = KMeans(vectors, starts, AParams.AMaxIterations, [K](int p, const TKMeansResult &r) {
        if (p % 10 == 0)
            WriteLog(QString::number(p) + QStringLiteral(", ") + GetClusterStatistics(r, K));
    });
    FDescription = GetClusterDescription(AParams, GetClusterStatistics(FResult, K));
    // Relies on FSelected still having the order in which the vectors were built.
    for (int i = 0; i < n; ++i)
        FSelected[std::size_t(i)]->Cluster = FResult.Cluster[std::size_t(i)];
    FModels->NoClusters = K;
    // Comes before the export, which asks for its own file names and can be cancelled without
    // affecting the stored result.
    AddClusterToProject(AParams);
    if (AParams.WriteResultCSV)
        ExportClusteredModelsToCSV(AParams);
    return true;
}

// Writes the clustered models to a CSV file, imports that into a new database and lets the user
// decide where the database goes. Failures to write are thrown as EKvError; cancelling is no error
// and simply adds nothing to the project.
void TClusterModel::AddClusterToProject(const TClusterParams &AParams)
{
    if (FWorkFolder.isEmpty() || !QDir().mkpath(FWorkFolder))
        throw kv::EKvError(QStringLiteral("No folder for the cluster result's temporary files"));
    const QDir work(FWorkFolder);
    const QString csvName = FClusterDBName + QStringLiteral(".csv");
    const QString dbName = FClusterDBName + QStringLiteral(".sqlite");
    // Only the files of this run are removed, before and after, whatever happens.
    struct TRemove
    {
        QStringList Files;
        ~TRemove()
        {
            for (const QString &f : Files)
                QFile::remove(f);
        }
    } remove{{work.filePath(csvName), work.filePath(dbName)}};
    // Leftovers with the same names would otherwise mix with the files about to be written.
    for (const QString &f : remove.Files)
        QFile::remove(f);
    {
        QSaveFile csv(work.filePath(csvName));
        if (!csv.open(QIODevice::WriteOnly))
            throw kv::EKvError(QStringLiteral("Cannot write ") + csv.fileName());
        // The column order here must match the rows below and the names and types given to the
        // table.
        csv.write(QStringList{FFieldID, FFieldGUID, FFieldX, FFieldY, FFieldCluster}.join(QLatin1Char(';')).toUtf8()
                  + '\n');
        for (std::size_t i = 0; i < FSelected.size(); ++i) {
            const TekKvODVModel *m = FSelected[i];
            QString uid = m->IDStr();
            // The UID column takes GUIDs only, so an ID that is not one is replaced by a
            // name-based UUID. The same ID and position give the same UUID again, and the position
            // keeps two models with equal IDs apart.
            if (QUuid(uid).isNull())
                uid = QUuid::createUuidV5(QUuid(), m->IDStr() + QString::number(i)).toString();
            csv.write(QStringList{QString::number(i), uid, ClusterPlain(m->Easting()), ClusterPlain(m->Northing()),
                                  QString::number(FResult.Cluster[i])}
                          .join(QLatin1Char(';'))
                          .toUtf8()
                      + '\n');
        }
        if (!csv.commit())
            throw kv::EKvError(QStringLiteral("Cannot write ") + csv.fileName());
    }
    const QStringList names = {FFieldID, FFieldGUID, FFieldX, FFieldY, FFieldCluster};
    const QStringList types = {QStringLiteral(" INTEGER"), QStringLiteral(" GUID NOT NULL"), QStringLiteral(" DOUBLE"),
                               QStringLiteral(" DOUBLE"), QStringLiteral(" INTEGER")};
    TKalvoraDatabaseUtils::CreateAccessDatabase(FWorkFolder, dbName);
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(FWorkFolder, dbName, FClusterTableName, names, types, true,
                                                       false);
    // The importer adds ".csv" to the name it is given.
    TKalvoraDatabaseUtils::ImportCSVFileToAccess(FWorkFolder, FClusterDBName, dbName, FClusterTableName,
                                                 QStringLiteral(";"), QStringLiteral("."), types);
    // An empty path means that the user cancelled. The database is then still in the work folder,
    // where the guard deletes it.
    FSavedDatabase = TKalvoraDatabaseUtils::MoveAndRenameFile(work.filePath(dbName));
    if (!FSavedDatabase.isEmpty())
        AddSourceDatasetObject(AParams, FSavedDatabase);
}

// Registers the saved database as a source, builds a tabular dataset on it and a point object on
// that. Each step needs the object from the one before, and a missing one is thrown as EKvError.
void TClusterModel::AddSourceDatasetObject(const TClusterParams &AParams, const QString &APath)
{
    const QString objectName = QFileInfo(APath).completeBaseName();
    bool existing = false;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(APath, existing);
    if (!source)
        throw kv::EKvError(QStringLiteral("No data source for ") + APath);
    // The source is already in the project, so the object that uses it is updated and no second
    // one is made. Colours, remark, ClusterGUID and map layer are not touched in this case.
    if (existing) {
        TFacadeSourceFactory().UpdateObjectUsedBySource(source);
        return;
    }
    // The cluster number takes the place after X and Y, where a height would go.
    // ApplyClustersToModels counts on this when it reads the number from a point's elevation.
    TekKvDataset *ds = TFacadeDatasetFactory().GetDatasetTabular(source, FFieldX, FFieldY, FFieldCluster, false,
                                                                 FFieldID, FClusterTableName);
    if (!ds)
        throw kv::EKvError(QStringLiteral("Tabular datasets are not available in this program"));
    TekKvXYZPoints *points =
        TFacadeObjectFactory().GetXYZPointObject(AParams.AModels, true, objectName, ds->DatasetName(), false);
    if (!points)
        throw kv::EKvError(QStringLiteral("No point object for the cluster result"));
    const int k = AParams.ANoClusters;
    points->PointColorField = FFieldCluster;
    points->PointColorMode = 0;
    points->ColorScale().InitPredefined(QStringLiteral("Elevation Of Good Conductor"));
    // The scale covers 0 to k while the cluster numbers run from 0 to k - 1: with k = 4 the values
    // 0 to 3 fall into the range 0 to 4. The map layer below gets the same limits.
    points->ColorScale().FitToMinMax(0, k);
    points->ColorScale().SetDiscrete(true);
    points->SetRemark(FDescription);
    points->SetIsTopPlot(true);
    points->SetIsTopPlotLeft(true);
    points->RefreshData();
    // Links the models to the point set that holds their clusters, as ApplyClustersToModels does
    // for a stored one.
    if (FModels)
        FModels->ClusterGUID = points->Uid();
    TObjHandlingUtils::RefreshXYZPoints(objectName);
    if (!AParams.AMap.isEmpty())
        TFacadeMapFactory().AddXYZPointObjectMapLayer(points, AParams.AMap, k, 0, k);
}

// Writes one file per cluster and one with all models. All files are opened before the first row
// is written, so one that cannot be opened ends the export without changing any existing file.
void TClusterModel::ExportClusteredModelsToCSV(const TClusterParams &AParams)
{
    if (FModels) {
        TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
        TekKvDataset *ds = dm ? dm->GetDataset(FModels->GetDatasetName()) : nullptr;
        TekKalvoraSourceManager *sm = KalvoraSourceManager();
        TekKvSource *src = ds && sm ? sm->GetSource_Name(ds->SourceName()) : nullptr;
        if (src && (src->SourceType() == TekKvSourceType::stNbPostGreSQL)) {
            AskUser(QStringLiteral("File export for models from Nimbora is not allowed"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return;
        }
    }
    if (FSelected.empty()) {
        AskUser(QStringLiteral("There are no models to export"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // The first selected model sets the number of layer columns for all files.
    const int layers = FSelected.front()->CylinderLayerInfos()->Count();
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export Models");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = QStringLiteral("csv");
    q.ConfirmOverwrite = true;
    if (!AskFileName(q))
        return;
    // The chosen file itself is left as it is; the results go beside it.
    const QFileInfo chosen(q.FileName);
    const QDir dir = chosen.absoluteDir();
    const int k = AParams.ANoClusters;
    QStringList files;
    // The order matters: file c belongs to cluster c and the file for all models comes last. For
    // run.csv and two clusters the names are 0_run.csv, 1_run.csv and All_run.csv.
    for (int c = 0; c < k; ++c)
        files << dir.filePath(QString::number(c) + QLatin1Char('_') + chosen.fileName());
    files << dir.filePath(QStringLiteral("All_") + chosen.fileName());
    QStringList existing;
    for (const QString &f : files)
        if (QFileInfo::exists(f))
            existing << QFileInfo(f).fileName();
    // The file dialog asked about the chosen name only, while the names actually written are
    // derived from it, so they need a question of their own.
    if (!existing.isEmpty()
        && AskUser(QStringLiteral("These files exist already: ") + existing.join(QStringLiteral(", "))
                       + QStringLiteral(". Overwrite them?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    QString header = QStringLiteral("/UID;ClusterID;CenterDist;X;Y;Elevation;");
    QStringList pairs;
    // Two layers give Res_1;Top_1;Res_2;Top_2. The rows below must keep this alternation.
    for (int j = 1; j <= layers; ++j)
        pairs << QStringLiteral("Res_%1;Top_%1").arg(j);
    header += pairs.join(QLatin1Char(';'));
    std::vector<std::unique_ptr<QSaveFile>> out;
    for (const QString &f : files) {
        auto file = std::make_unique<QSaveFile>(f);
        if (!file->open(QIODevice::WriteOnly)) {
            AskUser(QStringLiteral("The file ") + f + QStringLiteral(" cannot be written"), TMsgDlgType::mtError,
                    {TMsgDlgBtn::mbOK});
            // Leaving here destroys the files opened so far without a commit, and QSaveFile then
            // discards their content.
            return;
        }
        file->write(header.toUtf8() + '\n');
        out.push_back(std::move(file));
    }
    for (std::size_t i = 0; i < FSelected.size(); ++i) {
        const TekKvODVModel *m = FSelected[i];
        QStringList f = {m->IDStr(),
                         QString::number(m->Cluster),
                         ClusterPlain(FResult.CenterDist[i]),
                         ClusterPlain(m->Easting()),
                         ClusterPlain(m->Northing()),
                         ClusterPlain(m->Elevation())};
        // Models with more layers than the header are cut off, those with fewer give a shorter
        // row. The Top column holds an elevation: a model at 50 with a Top of 12 gives 38.
        for (int j = 0; j < layers && j < m->CylinderLayerInfos()->Count(); ++j)
            f << ClusterPlain(m->Layer(j)->Rho) << ClusterPlain(m->Elevation() - m->Layer(j)->Top);
        const QByteArray line = f.join(QLatin1Char(';')).toUtf8() + '\n';
        out.back()->write(line);
        // The upper limit matters because out has k + 1 entries; a number equal to k would put the
        // row into the file for all models a second time.
        if (m->Cluster >= 0 && m->Cluster < k)
            out[std::size_t(m->Cluster)]->write(line);
    }
    // Files are committed one by one. If one fails, those before it are already in place and the
    // rest are discarded.
    for (auto &f : out)
        if (!f->commit()) {
            AskUser(QStringLiteral("The file ") + f->fileName() + QStringLiteral(" cannot be written"),
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
    AskUser(QStringLiteral("Export complete"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Matches by position rather than by ID, so the stored result can be applied to models other than
// those it was made from, as long as they lie at the same places.
void TClusterModel::ApplyClustersToModels(const QString &AModels, const QUuid &AClusterGUID, int &AClusterNo)
{
    AClusterNo = -1;
    // The spatial index of the cluster point set: each model looks only at
    // the box of 0.1 around it.
    TqmQuadTree *index = nullptr;
    TObjHandlingUtils::GetClusterQuadTreeFromGUID(AClusterGUID, index);
    FModels = TObjHandlingUtils::GetModels(AModels);
    // The models keep their present clusters when either side is missing, and AClusterNo stays at
    // -1.
    if (!FModels || !index)
        return;
    int largest = -1;
    int uncovered = 0;
    TqmCoords found(false);
    TqmExtent box;
    for (int i = 0; i < FModels->StackCount(); ++i) {
        TekKvODVModel *m = FModels->Model(i);
        const double e = m->Easting();
        const double nn = m->Northing();
        box.SetMinX(e - 0.1);
        box.SetMaxX(e + 0.1);
        box.SetMinY(nn - 0.1);
        box.SetMaxY(nn + 0.1);
        // The list is reused for each model, so hits from the previous box must go first.
        found.Clear();
        index->GetCoords(&box, &found);
        // The nearest in XY; of equal distances the first found.
        double best = std::numeric_limits<double>::max();
        const TqmCoord *nearest = nullptr;
        for (int k = 0; k < found.Count(); ++k) {
            const TqmCoord *p = found.GetItem(k);
            // Squared distances are enough for finding the smallest and save the root. The box is
            // square, so a point in its corner, about 0.14 away, still counts.
            const double d = (p->Easting() - e) * (p->Easting() - e) + (p->Northing() - nn) * (p->Northing() - nn);
            if (d < best) {
                best = d;
                nearest = p;
            }
        }
        if (nearest) {
            // The cluster number is the point's elevation field.
            m->Cluster = int(std::lround(nearest->Elevation()));
            largest = std::max(largest, m->Cluster);
        } else {
            // Marks the model as belonging to no cluster, so that a number from an earlier run
            // does not linger.
            m->Cluster = -1;
            ++uncovered;
        }
    }
    if (uncovered > 0)
        AskUser(QString::number(uncovered) + QStringLiteral(" 1D models were not covered by the cluster!"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    // Cluster numbers start at 0, so the count is the largest plus 1: with 0 and 2 found it is 3,
    // and with no model covered it is 0.
    AClusterNo = largest + 1;
    FModels->NoClusters = largest + 1;
    FModels->ClusterGUID = AClusterGUID;
}
