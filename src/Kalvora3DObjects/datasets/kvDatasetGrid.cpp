/*
 * Reads a regular 2D grid from grid files, model databases, DFS files, a web service or a cloud
 * service and hands it to the caller. The typed GetData opens the source, branches on its type
 * and, when metadata is due, passes the result to UpdateMetaDataFromGrid and notes how far the
 * uncut grid reaches. For a table of grid files it first asks GetStepFileName, which runs the
 * step-list GetData. SetData goes the other way and writes an edited grid into the source file.
 * The web-service download is shared between reads through FWSCacheFileName. Read and write errors
 * are shown to the user and come back as null or false.
 */
#include "kvDatasetGrid.h"
#include "kvModelDB.h"
#include "kvDatasetTabular.h"

#include "kvDatasetGrid3D.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"

#include "kvLog.h"
#include "kvSQLDialects.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmDFS.h"
#include "qmProgress.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvNbClient.h"
#include "kvSourceRemote.h"
#include "kvWebService.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QFile>
#include <QFileInfo>

// The two sets name the source types and subtypes this dataset works with. A further kind of
// source needs its type and subtype here and a branch in the typed GetData, whose default branch
// yields no grid.
TekKvDatasetGrid::TekKvDatasetGrid()
{
    using S = TekKvSourceType;
    using SS = TekKvSourceSubType;
    FDatasetType = TekKvDatasetType::dstGrid;
    FSourceTypeSet = {S::stFile, S::stAccess,     S::stCSV,    S::stFirebird,
                      S::stDFS,  S::stWebService, S::stNbFile, S::stMSSQL};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{
        SS::sstFileGRD, SS::sstAccessModel,    SS::sstCSVCSV,        SS::sstCSVTXT,    SS::sstDFS2,      SS::sstDFS3,
        SS::sstFileASC, SS::sstWebServiceEkor, SS::sstFirebirdModel, SS::sstNbFileGRD, SS::sstMSSQLModel};
}

// Copies the common part first, then the grid fields if Other is a grid dataset too. With another
// dataset class, or null, the cast gives null and the grid fields keep their values.
void TekKvDatasetGrid::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    const auto *g = dynamic_cast<const TekKvDatasetGrid *>(Other);
    if (!g || g == this)
        return;
    FNodesX = g->FNodesX;
    FNodesY = g->FNodesY;
    ModDBModelID = g->ModDBModelID;
    ModDBGridID = g->ModDBGridID;
    ModDBBandID = g->ModDBBandID;
    DFSStepIndex = g->DFSStepIndex;
    DFSItemIndex = g->DFSItemIndex;
    DFSLayerIndex = g->DFSLayerIndex;
    DFSItemName = g->DFSItemName;
    WSGuid = g->WSGuid;
    WSGridName = g->WSGridName;
    // Only the name is copied, so both datasets now point at one file on disk. After
    // DeleteCacheFile on either of them, the other finds no file and downloads again on its next
    // read.
    FWSCacheFileName = g->FWSCacheFileName;
}

bool TekKvDatasetGrid::GetConfigEditorEnabled() const
{
    using S = TekKvSourceType;
    TekKvSource *s = GetSource();
    if (!s || !s->OnLine())
        return false;
    switch (s->SourceType()) {
    case S::stFile:
    case S::stNbFile:
    case S::stDFS:
    case S::stCSV:
    case S::stGeoSoft:
    case S::stAccess:
    case S::stFirebird:
    case S::stMSSQL:
    case S::stWebService: return true;
    default: return false;
    }
}

// The node counts are those of the last metadata update, so no source is opened here. A grid of
// 101 by 51 nodes starts the text with "NX=101;NY=51;".
QString TekKvDatasetGrid::GetInfoString() const
{
    return QStringLiteral("NX=") + QString::number(FNodesX) + QStringLiteral(";NY=") + QString::number(FNodesY)
           + QLatin1Char(';') + GetInfoStringExtent() + GetInfoStringLimited();
}

// The element names must match those in LoadXML. The cache file name is not written, so a dataset
// loaded from a project starts without a cached web grid and downloads it on the first read.
void TekKvDatasetGrid::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteInteger(DatasetNode, QStringLiteral("NodesX"), FNodesX);
    XMLWriteInteger(DatasetNode, QStringLiteral("NodesY"), FNodesY);
    XMLWriteInteger(DatasetNode, QStringLiteral("ModDBModelID"), ModDBModelID);
    XMLWriteInteger(DatasetNode, QStringLiteral("ModDBGridID"), ModDBGridID);
    XMLWriteInteger(DatasetNode, QStringLiteral("ModDBBandID"), ModDBBandID);
    XMLWriteInteger(DatasetNode, QStringLiteral("DFSStepIndex"), DFSStepIndex);
    XMLWriteInteger(DatasetNode, QStringLiteral("DFSItemIndex"), DFSItemIndex);
    XMLWriteInteger(DatasetNode, QStringLiteral("DFSLayerIndex"), DFSLayerIndex);
    XMLWriteString(DatasetNode, QStringLiteral("DFSItemName"), DFSItemName);
    XMLWriteString(DatasetNode, QStringLiteral("WSGuid"), WSGuid);
    XMLWriteString(DatasetNode, QStringLiteral("WSGridName"), WSGridName);
}

// The present value of a field goes in as the fallback for its element. A project without these
// elements thus keeps the defaults, such as -1 for the model database numbers and 1 for
// DFSItemIndex.
void TekKvDatasetGrid::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    FNodesX = XMLReadInteger(DatasetNode, QStringLiteral("NodesX"), FNodesX);
    FNodesY = XMLReadInteger(DatasetNode, QStringLiteral("NodesY"), FNodesY);
    ModDBModelID = XMLReadInteger(DatasetNode, QStringLiteral("ModDBModelID"), ModDBModelID);
    ModDBGridID = XMLReadInteger(DatasetNode, QStringLiteral("ModDBGridID"), ModDBGridID);
    ModDBBandID = XMLReadInteger(DatasetNode, QStringLiteral("ModDBBandID"), ModDBBandID);
    DFSStepIndex = XMLReadInteger(DatasetNode, QStringLiteral("DFSStepIndex"), DFSStepIndex);
    DFSItemIndex = XMLReadInteger(DatasetNode, QStringLiteral("DFSItemIndex"), DFSItemIndex);
    DFSLayerIndex = XMLReadInteger(DatasetNode, QStringLiteral("DFSLayerIndex"), DFSLayerIndex);
    DFSItemName = XMLReadString(DatasetNode, QStringLiteral("DFSItemName"), DFSItemName);
    WSGuid = XMLReadString(DatasetNode, QStringLiteral("WSGuid"), WSGuid);
    WSGridName = XMLReadString(DatasetNode, QStringLiteral("WSGridName"), WSGridName);
}

std::unique_ptr<TGrid> TekKvDatasetGrid::ReadGridFileExtract(const QString &AFileName, TGridValueType AValueType,
                                                             double AMinX, double AMaxX, double AMinY, double AMaxY,
                                                             TqmExtent *AWholeExtent)
{
    TGrid whole(AFileName, true, AValueType);
    // Taken from the uncut grid, because the extract returned below knows only the nodes inside
    // the box. Callers that don't need the full range pass null.
    if (AWholeExtent)
        whole.GetExtentNodes(AWholeExtent);
    return whole.ExtractGrid(AMinX, AMaxX, AMinY, AMaxY, true);
}

namespace {
// An EKvError carries its text as a QString, which is taken unchanged. Other exceptions offer only
// what(), whose bytes are decoded with the local 8-bit encoding.
QString ErrorText(const std::exception &AError)
{
    const auto *kvErr = dynamic_cast<const kv::EKvError *>(&AError);
    return kvErr ? kvErr->Message() : QString::fromLocal8Bit(AError.what());
}

// A file named in a table of grid files: as it stands, else beside the table.
QString FindStepFile(const QString &AFile, const QString &ATableFile)
{
    if (AFile.isEmpty())
        return QString();
    // The name as written wins. A relative name is tested against the working directory of the
    // process here, before the folder of the table is tried.
    if (QFileInfo::exists(AFile))
        return AFile;
    // With the table D:/grids/steps.csv and the entry a.grd this gives D:/grids/a.grd. If that is
    // missing too, the empty result tells GetData that there is no file to read.
    const QString beside = QFileInfo(ATableFile).absolutePath() + QLatin1Char('/') + AFile;
    return QFileInfo::exists(beside) ? beside : QString();
}
} // namespace

// Null has several meanings: no source, a source that doesn't open, nothing to read, a cancelled
// login, or an error that was already shown. Callers must test the result and need not report the
// failure again.
std::unique_ptr<TGrid> TekKvDatasetGrid::GetData(TGridValueType AValueType)
{
    using S = TekKvSourceType;
    TekKvSource *source = GetSource();
    if (!source)
        return nullptr;
    std::unique_ptr<TGrid> result;
    try {
        source->SetOpen(true);
        if (!source->Open())
            return nullptr;
        // The limit is taken afresh from the source and the flag cleared on each read, so that a
        // mark left by an earlier read does not linger.
        FSrcMaxLimit = source->SrcMaxLimit();
        FSrcMaxLimited = false;
        const TqmExtent e(GetExtent());
        const double b = ExtentBuffer();
        // Receives the extent of the uncut grid in the branches that can tell it. They set
        // fromWhole, and without that flag the value must not be used, as it was never filled.
        TqmExtent whole;
        bool fromWhole = false;
        bool fromService = false;
        switch (source->SourceType()) {
        case S::stFile: {
            const QString file = source->Source();
            if (QFileInfo::exists(file)) {
                // The box is widened by the buffer on all four sides. With X from 100 to 200 and a
                // buffer of 10, nodes from 90 to 210 are read.
                result = ReadGridFileExtract(file, AValueType, e.MinX() - b, e.MaxX() + b, e.MinY() - b, e.MaxY() + b,
                                             &whole);
                fromWhole = true;
            }
            break;
        }
        case S::stAccess:
        case S::stFirebird:
        case S::stMSSQL: {
            // A grid of the model database: the whole band, cut without buffer.
            auto *db = dynamic_cast<TekKvSourceDatabase *>(source);
            std::unique_ptr<TSqlQuery> q = db ? db->GetQuery() : nullptr;
            if (!q)
                break;
            // The query is handed over with std::move, so q is empty from here on and must not be
            // used again in this branch.
            std::unique_ptr<TGrid> band =
                ModelDBReadGrid(std::move(q), ModDBModelID, ModDBGridID, ModDBBandID, AValueType);
            band->GetExtentNodes(&whole);
            result = band->ExtractGrid(e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), true);
            fromWhole = true;
            break;
        }
        case S::stCSV: {
            // The step index picks a row of the table, and that row names the grid file.
            // GetStepFileName runs the table query under its own error handler, so a failing query
            // is reported there and arrives here as an empty name, which ends the read without a
            // second message.
            const QString file = FindStepFile(GetStepFileName(DFSStepIndex), source->Source());
            if (file.isEmpty())
                break;
            result =
                ReadGridFileExtract(file, TGridValueType::gvtDouble, e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), &whole);
            fromWhole = true;
            break;
        }
        case S::stDFS: {
            TDFSFile dfs(source->Source());
            if (!dfs.Open())
                throw kv::EKvError(QStringLiteral("The DFS file could not be opened (is the DFS library installed?)"));
            double time = 0;
            // Layer, step and item together pick one grid out of the file. If there is none for
            // them, the result stays null and no message appears. The time variable only fills the
            // parameter and is not used afterwards.
            std::unique_ptr<TGrid> step = dfs.GetGrid(time, DFSLayerIndex, DFSStepIndex, DFSItemIndex);
            if (!step)
                break;
            step->GetExtentNodes(&whole);
            result = step->ExtractGrid(e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), true);
            fromWhole = true;
            break;
        }
        case S::stWebService: {
            auto *ws = dynamic_cast<TekKvSourceWebService *>(source);
            // The source type alone doesn't prove the class of the object, and the login below
            // needs the address, user and password that only the web-service class offers.
            if (!ws)
                throw kv::EKvError(QStringLiteral("The source %1 is no web-service source").arg(source->SourceName()));
            fromService = true;
            // A grid downloaded before serves every read until the cache is deleted.
            if (!FWSCacheFileName.isEmpty() && QFileInfo::exists(FWSCacheFileName)) {
                result = std::make_unique<TGrid>(FWSCacheFileName, false, AValueType);
                break;
            }
            TekKvWebService client;
            // This timeout holds for checking the account and logging in. Without the global
            // object it falls back to 5000.
            client.SetConnectTimeOut(KalvoraGlobal() ? KalvoraGlobal()->OnlineTimeout() : 5000);
            if (!client.ValidateUser(ws->Source(), ws->UserName(), ws->Password(), false)) {
                // The stored account is refused (a project keeps no password):
                // the login dialog asks, and the account it gets accepted goes
                // back into the source, in memory only.
                if (!client.HasLoginDialog())
                    throw kv::EKvError(QStringLiteral("The web service %1 does not accept the user \"%2\": change "
                                                      "the login in the settings of the source %3")
                                           .arg(ws->Source(), ws->UserName(), ws->SourceName()));
                // Login works on copies, and the source takes them over only after it succeeds. A
                // cancelled dialog therefore leaves the stored account as it was.
                QString user = ws->UserName(), password = ws->Password();
                if (!client.Login(ws->Source(), user, password))
                    break; // cancelled: no grid, nothing more to say
                ws->SetUserName(user);
                ws->SetPassword(password);
            }
            // The download's timeout is the service's own: grids take time to prepare.
            client.SetConnectTimeOut(0);
            QString file;
            // The client tells why a download fails.
            if (!client.DownloadGrid(ws->Source(), ws->UserName(), ws->Password(), WSGuid, file, e.MinX(), e.MaxX(),
                                     e.MinY(), e.MaxY()))
                break;
            // The file moves to the application's temporary folder. Without the global object it
            // stays in the folder it was downloaded to.
            const QString folder = KalvoraGlobal() ? KalvoraGlobal()->TempDir() : QFileInfo(file).absolutePath();
            const QString cache = GetUniqueTempFileName(folder, QStringLiteral("~WS"), QStringLiteral(".grd"));
            // QFile::rename refuses to overwrite, so a file already standing under the new name
            // has to go before the move.
            QFile::remove(cache);
            if (!QFile::rename(file, cache))
                throw kv::EKvError(QStringLiteral("Cannot move the downloaded grid %1 to %2").arg(file, cache));
            // Set only once the move has succeeded, so a failed move leaves no name of a file that
            // was never put there.
            FWSCacheFileName = cache;
            // The extent already went into the download request, so the file is read in full and
            // not cut again.
            result = std::make_unique<TGrid>(cache, false, AValueType);
            break;
        }
        case S::stNbFile: {
            auto *cloud = dynamic_cast<TekKvSourceNimbora *>(source);
            if (!cloud || !cloud->NimboraClient())
                throw kv::EKvError(QStringLiteral("The source %1 is no cloud source").arg(source->SourceName()));
            // The extent shrinks to the entry's node limit before the download.
            const TekNbTOCRecord &rec = cloud->TOCRecord();
            const TqmExtent fit = CloudGridExtent(e, b, rec.Info, false);
            QString file;
            std::unique_ptr<TGrid> downloaded =
                cloud->NimboraClient()->GetGrid(cloud->DataType(), cloud->DataName(), cloud->DataVersion(), fit,
                                                QStringLiteral(".grd"), QString(), &file);
            if (!downloaded)
                throw kv::EKvError(
                    QStringLiteral("The cloud data service has no nodes of %1 in the extent").arg(cloud->DataName()));
            // The grid returned by the client only serves as proof that nodes came. The result is
            // read anew from the downloaded file, with its nodes (false for header-only), to get
            // the value type the caller asked for. That must happen before the file is removed.
            result = std::make_unique<TGrid>(file, false, AValueType);
            QFile::remove(file); // the grid is in memory; the download goes
            // The downloaded grid covers just the requested part, so the full range comes from the
            // catalogue record of the entry.
            whole = TqmExtent(rec.MinX, rec.MaxX, rec.MinY, rec.MaxY);
            fromWhole = true;
            break;
        }
        case S::stNbPostGreSQL: {
            // A grid of the portal's grid list: the service's stored file of
            // the dataset's grid, cut to the extent here.
            auto *cloud = dynamic_cast<TekKvSourceNimbora *>(source);
            if (!cloud || !cloud->NimboraClient())
                throw kv::EKvError(QStringLiteral("The source %1 is no cloud source").arg(source->SourceName()));
            // Only the first ID of the list is used, and calling first() on an empty list is not
            // allowed in Qt, hence the test.
            if (NbSettings().IDList().isEmpty())
                throw kv::EKvError(QStringLiteral("The dataset names no portal grid"));
            // Asked for and cut with the buffer, within the entry's node limit.
            const TqmExtent fit = CloudGridExtent(e, b, cloud->TOCRecord().Info, false);
            QString file;
            // Only the file is wanted here. The returned grid is dropped at once, so it is gone
            // before the file is opened again below and then removed.
            cloud->DownloadPortalGrid(NbSettings().IDList().first(), fit, QStringLiteral(".grd"), file).reset();
            result = ReadGridFileExtract(file, AValueType, fit.MinX(), fit.MaxX(), fit.MinY(), fit.MaxY(), &whole);
            QFile::remove(file); // the grid is in memory; the download goes
            fromWhole = true;
            break;
        }
        default: break;
        }
        // Node counts and preview describe the cut grid, while ExtentSource describes the uncut
        // one. For a file reaching from 0 to 1000 that was cut to 90 to 210, the counts cover 90
        // to 210 and ExtentSource gets 0 to 1000.
        if (MetaDataMustUpdate() && result) {
            UpdateMetaDataFromGrid(result.get());
            if (fromWhole) {
                ExtentSource().Clear();
                ExtentSource().SetMinX(whole.MinX());
                ExtentSource().SetMaxX(whole.MaxX());
                ExtentSource().SetMinY(whole.MinY());
                ExtentSource().SetMaxY(whole.MaxY());
            }
            // The service delivers only the requested part, so the full range of its grid is
            // unknown. ExtentSource is emptied rather than left with the range of an earlier
            // source.
            if (fromService)
                ExtentSource().Clear();
        }
        return result;
    } catch (const std::exception &ex) {
        ShowGetDataError(source, ErrorText(ex));
        return nullptr;
    }
}

// Fills the list for a table of grid files or a DFS file. Other source types leave it untouched,
// and so does a source that is missing or doesn't open.
void TekKvDatasetGrid::GetData(TekGridTimeStepList &AStepList)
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
            // The source is queried as a database in which the file name is the table name. For
            // D:/grids/steps.csv the table is steps.csv, and it needs quoting because of the dot.
            q->SQL() << QStringLiteral("SELECT * FROM ") + SQLQuoteName(source, QFileInfo(source->Source()).fileName());
            q->Open();
            TimeStepListFromDataSet(AStepList, q.get());
        } else if (source->SourceType() == TekKvSourceType::stDFS) {
            TDFSFile dfs(source->Source());
            if (!dfs.Open())
                throw kv::EKvError(QStringLiteral("The DFS file could not be opened (is the DFS library installed?)"));
            // The steps follow from the start, the step length and the number of steps, so no grid
            // has to be read from the DFS file.
            TekDFSTimeAxis axis;
            axis.StartDate = dfs.StartDate();
            axis.StartTime = dfs.StartTime();
            axis.TimeStepSeconds = dfs.TimeStepLength();
            axis.NumberOfTimeSteps = dfs.NTimeSteps();
            TimeStepListFromDFS(AStepList, axis);
        }
    } catch (const std::exception &ex) {
        ShowGetDataError(source, ErrorText(ex));
    }
}

// The table is read again on every call, so a loop over many steps should fetch the list once
// instead. With three rows, index 2 gives the last file, while 3 or -1 gives an empty name.
QString TekKvDatasetGrid::GetStepFileName(int AIndex)
{
    TekGridTimeStepList steps;
    GetData(steps);
    if (AIndex >= 0 && AIndex < int(steps.size()))
        return steps[size_t(AIndex)]->Filename;
    return QString();
}

// The name stays set after the file is gone. That does no harm, as GetData also checks that the
// file exists and otherwise downloads a new one.
void TekKvDatasetGrid::DeleteCacheFile()
{
    if (!FWSCacheFileName.isEmpty() && QFileInfo::exists(FWSCacheFileName))
        QFile::remove(FWSCacheFileName);
}

bool TekKvDatasetGrid::Editable() const
{
    TekKvSource *s = GetSource();
    if (!s || !GetOnLine() || s->SourceSubType() != TekKvSourceSubType::sstFileGRD)
        return false;
    try {
        // The format is read from the file itself, since the .grd subtype covers several formats.
        // Each call for an online .grd source thus opens the file.
        const TGrid header(s->Source(), true);
        return header.GridFileFormat() == TGridFileFormat::gffSurferBin7;
    } catch (const std::exception &) {
        // This is a mere query, so a file that can't be read is logged and counts as not editable,
        // with no message box.
        LogCaught(QStringLiteral("TekKvDatasetGrid"), QStringLiteral("Editable"));
        return false;
    }
}

bool TekKvDatasetGrid::SetData(const TGrid *AModifiedGrid)
{
    if (!AModifiedGrid)
        return false;
    try {
        TekKvSource *s = GetSource();
        if (s && s->SourceSubType() == TekKvSourceSubType::sstFileGRD) {
            const QString file = s->Source();
            // The header alone is enough to tell the format, which decides how the edit is
            // written.
            TGrid header(file, true);
            if (header.GridFileFormat() == TGridFileFormat::gffSurferASCII) {
                // A text file can't be patched in place, because numbers differ in length. All
                // nodes are loaded, the edited ones merged in, and the whole file is written
                // again.
                TGrid full(file, false);
                full.UpdateSource(*AModifiedGrid);
                full.Save();
            } else if (header.GridFileFormat() == TGridFileFormat::gffSurferBin7) {
                // Here the header object is enough: UpdateSource puts the edited nodes into the
                // binary file, and no Save follows.
                header.UpdateSource(*AModifiedGrid);
            }
            UpdateMetaDataFromGrid(AModifiedGrid);
            return true;
        }
        return false;
    } catch (const std::exception &ex) {
        AskUser(ErrorText(ex), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

// Node counts are zeroed first, so a null grid leaves the dataset at 0 by 0 nodes instead of
// showing old numbers.
void TekKvDatasetGrid::UpdateMetaDataFromGrid(const TGrid *AGrid)
{
    MetaDataUpdated();
    FNodesX = 0;
    FNodesY = 0;
    if (!AGrid)
        return;
    FNodesX = AGrid->NumNodesX();
    FNodesY = AGrid->NumNodesY();
    TqmExtent nodes;
    AGrid->GetExtentNodes(&nodes);
    TekKalvoraGlobal *g = KalvoraGlobal();
    TqmExtent &scene = ProjectSettings()->SceneExtent();
    // In the new-project wizard the first grid with an area sets the scene. A scene of 100 by 50
    // stays as it is, while one with zero width or height takes the node extent of this grid.
    if (g && g->NewProjectWizardActive() && !(scene.Width() > 0 && scene.Height() > 0))
        scene.Assign(&nodes);
    QImage bitmap;
    // PaintToBitmap is not const, hence the cast. The typed null pointer selects the overload that
    // takes a color scale.
    const_cast<TGrid *>(AGrid)->PaintToBitmap(bitmap, 0x800080, static_cast<const TqmColorScale *>(nullptr), 1);
    DrawPreviewGraphic(bitmap, nodes);
}

void TekKvDatasetGrid::ExtentSourceFromGrid(const TGrid &AGrid)
{
    ExtentSourceFromGridNodes(AGrid);
}

// GetData already refreshes the metadata if it is marked as due. The call below makes sure it also
// happens when it is not. If the read fails, the former values stay and no cache is saved.
void TekKvDatasetGrid::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    std::unique_ptr<TGrid> grid = GetData(TGridValueType::gvtSingle);
    if (grid) {
        UpdateMetaDataFromGrid(grid.get());
        SaveCache();
    }
}

// Ties a class name and dataset type to a factory, so the manager can create a dataset from either
// registration key. The name for this class equals what its ClassName() returns, and the two must
// stay the same.
void RegisterDatasetClasses()
{
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetGrid"), TekKvDatasetType::dstGrid,
                                                   [] { return std::make_unique<TekKvDatasetGrid>(); });
    RegisterTabularDatasetClasses();
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetGrid3D"), TekKvDatasetType::dstGrid3D,
                                                   [] { return std::make_unique<TekKvDatasetGrid3D>(); });
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetGridTS"), TekKvDatasetType::dstGridTS,
                                                   [] { return std::make_unique<TekKvDatasetGridTS>(); });
}
