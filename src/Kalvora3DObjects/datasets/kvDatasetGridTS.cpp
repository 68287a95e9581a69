/*
 * Lists and reads a series of 2D grids over time from a CSV table or a DFS file. The list
 * overloads of GetData open the source and fill a TekGridTimeStepList; the overload taking a
 * TekGridTimeStepInfo then reads the single grid that entry refers to. When MetaDataMustUpdate()
 * says so, listing the steps also stores the grid count and the source extent. UpdateMetaData
 * forces the same listing and then saves the cache. Exceptions raised while a source is opened or
 * read end in ShowGetDataError, so callers see an incomplete list or nullptr instead of an
 * exception.
 */
#include "kvDatasetGridTS.h"

#include "kvLog.h"
#include "kvSQLDialects.h"
#include "kvSqlConnection.h"
#include "kvWaitCursor.h"
#include "qmDFS.h"
#include "qmXMLUtils.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// An EKvError carries its own message, while what() of other exceptions is a char string that is
// decoded with the local 8-bit encoding.
QString GridTSErrorText(const std::exception &AError)
{
    const auto *kvErr = dynamic_cast<const kv::EKvError *>(&AError);
    return kvErr ? kvErr->Message() : QString::fromLocal8Bit(AError.what());
}

// Never returns nullptr: a file that cannot be opened throws, and the GetData method that called
// it reports the message in its catch block.
std::unique_ptr<TDFSFile> OpenDFS(const TekKvSource &ASource)
{
    auto dfs = std::make_unique<TDFSFile>(ASource.Source());
    if (!dfs->Open())
        throw kv::EKvError(QStringLiteral("The DFS file could not be opened (is the DFS library installed?)"));
    return dfs;
}
} // namespace

TekKvDatasetGridTS::TekKvDatasetGridTS()
{
    using SS = TekKvSourceSubType;
    FDatasetType = TekKvDatasetType::dstGridTS;
    // The GetData overloads branch on these two source types. A type added here needs a branch in
    // both, otherwise the step list stays unfilled and the single-grid read returns nullptr.
    FSourceTypeSet = {TekKvSourceType::stCSV, TekKvSourceType::stDFS};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SS::sstCSVCSV, SS::sstCSVTXT, SS::sstDFS2, SS::sstDFS3};
}

void TekKvDatasetGridTS::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    // The cast gives nullptr for a null Other as well as for another dataset class; in those cases
    // just the base part above has been applied.
    const auto *g = dynamic_cast<const TekKvDatasetGridTS *>(Other);
    if (!g || g == this)
        return;
    FGridCount = g->FGridCount;
    UseAllSteps = g->UseAllSteps;
    FirstStep = g->FirstStep;
    LastStep = g->LastStep;
    ItemIndex = g->ItemIndex;
    ItemName = g->ItemName;
    LayerIndex = g->LayerIndex;
}

QString TekKvDatasetGridTS::GetInfoString() const
{
    // Builds text such as "Grids=12;First=3;Last=8". First and Last appear only for a restricted
    // range, Item and Layer only for a DFS source, as a table series uses neither.
    QString s = QStringLiteral("Grids=") + QString::number(FGridCount);
    if (!UseAllSteps)
        s += QStringLiteral(";First=") + QString::number(FirstStep) + QStringLiteral(";Last=")
             + QString::number(LastStep);
    if (TekKvSource *src = GetSource(); src && src->SourceType() == TekKvSourceType::stDFS)
        s += QStringLiteral(";Item=") + ItemName + QStringLiteral(";Layer=") + QString::number(LayerIndex);
    return s;
}

void TekKvDatasetGridTS::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteInteger(DatasetNode, QStringLiteral("GridCount"), FGridCount);
    XMLWriteBool(DatasetNode, QStringLiteral("UseAllSteps"), UseAllSteps);
    XMLWriteInteger(DatasetNode, QStringLiteral("FirstStep"), FirstStep);
    XMLWriteInteger(DatasetNode, QStringLiteral("LastStep"), LastStep);
    XMLWriteInteger(DatasetNode, QStringLiteral("ItemIndex"), ItemIndex);
    XMLWriteString(DatasetNode, QStringLiteral("ItemName"), ItemName);
    XMLWriteInteger(DatasetNode, QStringLiteral("LayerIndex"), LayerIndex);
}

// The current value is handed over as the default of each read, so an absent element is meant to
// leave the field as it is: without a LayerIndex element a new dataset stays at 1. The element
// names have to match those in SaveXML.
void TekKvDatasetGridTS::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    FGridCount = XMLReadInteger(DatasetNode, QStringLiteral("GridCount"), FGridCount);
    UseAllSteps = XMLReadBool(DatasetNode, QStringLiteral("UseAllSteps"), UseAllSteps);
    FirstStep = XMLReadInteger(DatasetNode, QStringLiteral("FirstStep"), FirstStep);
    LastStep = XMLReadInteger(DatasetNode, QStringLiteral("LastStep"), LastStep);
    ItemIndex = XMLReadInteger(DatasetNode, QStringLiteral("ItemIndex"), ItemIndex);
    ItemName = XMLReadString(DatasetNode, QStringLiteral("ItemName"), ItemName);
    LayerIndex = XMLReadInteger(DatasetNode, QStringLiteral("LayerIndex"), LayerIndex);
}

QString TekKvDatasetGridTS::StepFileName(const QString &AFileName, const QString &ATableFile)
{
    if (AFileName.isEmpty())
        return QString();
    // The name is tried as given first, so a relative one is resolved against the working
    // directory before the table's folder. With the table /data/heads.csv, the name s1.grd becomes
    // /data/s1.grd if nothing is found under s1.grd itself.
    if (QFileInfo::exists(AFileName))
        return AFileName;
    const QString beside = QFileInfo(ATableFile).absolutePath() + QLatin1Char('/') + AFileName;
    return QFileInfo::exists(beside) ? beside : QString();
}

void TekKvDatasetGridTS::GetData(TekGridTimeStepList &AStepList)
{
    GetData(AStepList, UseAllSteps, FirstStep, LastStep);
}

// The range comes from the arguments, not from the dataset's own fields, so a caller can list
// other steps without changing the settings. Without a source, or when it does not open, AStepList
// is left untouched and no message is shown here.
void TekKvDatasetGridTS::GetData(TekGridTimeStepList &AStepList, bool AUseAllSteps, int AFirstStep, int ALastStep)
{
    TekKvSource *source = GetSource();
    if (!source)
        return;
    try {
        source->SetOpen(true);
        if (!source->Open())
            return;
        if (source->SourceType() == TekKvSourceType::stCSV) {
            auto *db = dynamic_cast<TekKvSourceDatabase *>(source);
            std::unique_ptr<TSqlQuery> q = db ? db->GetQuery() : nullptr;
            if (!q)
                return;
            // The table name is the bare file name of the source, quoted because its dot and
            // possible spaces would break the statement: /data/heads.csv is queried as the quoted
            // name heads.csv.
            q->SQL() << QStringLiteral("SELECT * FROM ") + SQLQuoteName(source, QFileInfo(source->Source()).fileName());
            q->Open();
            TimeStepListFromDataSet(AStepList, AUseAllSteps, AFirstStep, ALastStep, q.get());
            if (MetaDataMustUpdate()) {
                // The list must be filled before this point, because both the count and the extent
                // are derived from its entries.
                UpdateMetaDataFromSteps(&AStepList);
                UpdateExtentSourceFromGrids(source, AStepList);
            }
        } else if (source->SourceType() == TekKvSourceType::stDFS) {
            std::unique_ptr<TDFSFile> dfs = OpenDFS(*source);
            // The steps are listed from the file's start and step length alone; no grid is read
            // until a single step is requested.
            TekDFSTimeAxis axis;
            axis.StartDate = dfs->StartDate();
            axis.StartTime = dfs->StartTime();
            axis.TimeStepSeconds = dfs->TimeStepLength();
            axis.NumberOfTimeSteps = dfs->NTimeSteps();
            TimeStepListFromDFS(AStepList, AUseAllSteps, AFirstStep, ALastStep, axis);
            if (MetaDataMustUpdate()) {
                UpdateMetaDataFromSteps(&AStepList);
                // A DFS series keeps no source extent, since the steps name no grid files whose
                // headers could supply one.
                ExtentSource().Clear();
            }
        }
    } catch (const std::exception &ex) {
        ShowGetDataError(source, GridTSErrorText(ex));
    }
}

// A table step is found through Filename, a DFS step through StepIndex together with the dataset's
// ItemIndex and LayerIndex. The step should therefore come from a list made for the current
// source.
std::unique_ptr<TGrid> TekKvDatasetGridTS::GetData(const TekGridTimeStepInfo &AStepInfo)
{
    TekKvSource *source = GetSource();
    if (!source)
        return nullptr;
    try {
        source->SetOpen(true);
        if (!source->Open())
            return nullptr;
        if (source->SourceType() == TekKvSourceType::stCSV) {
            const QString file = StepFileName(AStepInfo.Filename, source->Source());
            if (file.isEmpty())
                return nullptr;
            // Only the nodes inside the extent are read.
            const TqmExtent &e = GetExtent();
            TGrid whole(file, true);
            return whole.ExtractGrid(e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), true);
        }
        if (source->SourceType() == TekKvSourceType::stDFS) {
            std::unique_ptr<TDFSFile> dfs = OpenDFS(*source);
            double time = 0;
            return dfs->GetGrid(time, LayerIndex, AStepInfo.StepIndex, ItemIndex);
        }
        return nullptr;
    } catch (const std::exception &ex) {
        ShowGetDataError(source, GridTSErrorText(ex));
        return nullptr;
    }
}

void TekKvDatasetGridTS::UpdateMetaDataFromSteps(const TekGridTimeStepList *AList)
{
    MetaDataUpdated();
    kv::TWaitCursor wait;
    FGridCount = AList ? int(AList->size()) : 0;
}

void TekKvDatasetGridTS::UpdateExtentSourceFromGrids(const TekKvSource *ASource, const TekGridTimeStepList &AList)
{
    TqmExtent &e = ExtentSource();
    // The loop only widens the bounds, so they must be reset first or an earlier extent would
    // survive. Two headers with X from 0 to 100 and from 50 to 180 give 0 to 180.
    e.MinMaxInit2D();
    try {
        for (const auto &step : AList) {
            const QString file = StepFileName(step->Filename, ASource ? ASource->Source() : QString());
            // A step whose file is not found is skipped and does not stop the others from
            // contributing.
            if (file.isEmpty())
                continue;
            // The header alone gives the step's extent.
            const TGrid header(file, true);
            e.SetMinX(std::min(e.MinX(), header.MinX()));
            e.SetMaxX(std::max(e.MaxX(), header.MaxX()));
            e.SetMinY(std::min(e.MinY(), header.MinY()));
            e.SetMaxY(std::max(e.MaxY(), header.MaxY()));
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKvDatasetGridTS"), QStringLiteral("extent of the step grids"));
        // The bounds may be half built when a header fails, so the check for an extent without
        // area runs here too, before the exception goes on to the caller.
        ClearExtentSourceWithoutArea();
        throw;
    }
    ClearExtentSourceWithoutArea();
}

void TekKvDatasetGridTS::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    TekGridTimeStepList list;
    GetData(list, UseAllSteps, FirstStep, LastStep);
    // GetData updates the count only when an update is due and may return early, so it is set here
    // in every case. SaveCache comes last in order to store the new values.
    UpdateMetaDataFromSteps(&list);
    SaveCache();
}
