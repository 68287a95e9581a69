/*
 * Reads a 3D grid from a local file or the cloud service, cuts it to the dataset's extent in X and
 * Y and keeps the full height. GetData opens the source, lets CheckAsciiFormat offer the
 * conversion of a local ASCII file, and extracts the nodes into a grid of their own, so that a
 * downloaded file can be deleted. When metadata is due, it passes the cut grid to
 * UpdateMetaDataFromGrid, while the source extent comes from the uncut grid or the catalogue
 * record. SetData writes edits back into a local file, and Editable tells whether its format
 * allows that.
 */
#include "kvDatasetGrid3D.h"

#include "kvLog.h"
#include "kvNbClient.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Removes a downloaded file when the read that needed it ends, however it ends.
struct TRemoveDownload
{
    // A reference, not a copy: the string must be declared before this guard in the same scope and
    // outlive it. Its value at the end of the scope decides which file goes.
    const QString &File;
    // Runs on a normal exit and while an exception unwinds, so the error checks after a download
    // need no clean-up of their own. An empty name means that nothing was written.
    ~TRemoveDownload()
    {
        if (!File.isEmpty())
            QFile::remove(File);
    }
};

QString Grid3DErrorText(const std::exception &AError)
{
    const auto *kvErr = dynamic_cast<const kv::EKvError *>(&AError);
    return kvErr ? kvErr->Message() : QString::fromLocal8Bit(AError.what());
}
} // namespace

TekKvDatasetGrid3D::TekKvDatasetGrid3D()
{
    FDatasetType = TekKvDatasetType::dstGrid3D;
    FSourceTypeSet = {TekKvSourceType::stFile, TekKvSourceType::stNbFile};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{TekKvSourceSubType::sstFileGRD3, TekKvSourceSubType::sstNbFileGRD3};
}

// A dataset of another class, or null, passes only through the base Assign. The cast then gives
// null and the 3D fields stay as they are.
void TekKvDatasetGrid3D::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    const auto *g = dynamic_cast<const TekKvDatasetGrid3D *>(Other);
    if (!g || g == this)
        return;
    FNodesX = g->FNodesX;
    FNodesY = g->FNodesY;
    FNodesZ = g->FNodesZ;
    FValueType = g->FValueType;
    FValueTypeStr = g->FValueTypeStr;
    FDiscrete = g->FDiscrete;
}

// Built from the stored fields alone, without opening the file. A grid of 50 by 40 by 11 nodes
// starts the text with "NX=50;NY=40;NZ=11;Type=".
QString TekKvDatasetGrid3D::GetInfoString() const
{
    return QStringLiteral("NX=") + QString::number(FNodesX) + QStringLiteral(";NY=") + QString::number(FNodesY)
           + QStringLiteral(";NZ=") + QString::number(FNodesZ) + QStringLiteral(";Type=") + FValueTypeStr
           + QLatin1Char(';') + GetInfoStringExtent() + GetInfoStringLimited();
}

void TekKvDatasetGrid3D::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteInteger(DatasetNode, QStringLiteral("NodesX"), FNodesX);
    XMLWriteInteger(DatasetNode, QStringLiteral("NodesY"), FNodesY);
    XMLWriteInteger(DatasetNode, QStringLiteral("NodesZ"), FNodesZ);
    // Stored as the number of the enumerator, so the order of TGridValueType must not change, or
    // older projects would load another type.
    XMLWriteInteger(DatasetNode, QStringLiteral("ValueType"), int(FValueType));
    XMLWriteString(DatasetNode, QStringLiteral("ValueTypeStr"), FValueTypeStr);
    XMLWriteBool(DatasetNode, QStringLiteral("Discrete"), FDiscrete);
}

void TekKvDatasetGrid3D::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    FNodesX = XMLReadInteger(DatasetNode, QStringLiteral("NodesX"), FNodesX);
    FNodesY = XMLReadInteger(DatasetNode, QStringLiteral("NodesY"), FNodesY);
    FNodesZ = XMLReadInteger(DatasetNode, QStringLiteral("NodesZ"), FNodesZ);
    const int vt = XMLReadInteger(DatasetNode, QStringLiteral("ValueType"), int(FValueType));
    // Only numbers from 0 to gvtWord are cast. A -1 or a larger number from a damaged project
    // leaves the field unchanged. An enumerator added after gvtWord would need this bound moved.
    if (vt >= 0 && vt <= int(TGridValueType::gvtWord))
        FValueType = TGridValueType(vt);
    FValueTypeStr = XMLReadString(DatasetNode, QStringLiteral("ValueTypeStr"), FValueTypeStr);
    FDiscrete = XMLReadBool(DatasetNode, QStringLiteral("Discrete"), FDiscrete);
}

// True means that reading can go on with AHeader, false that it must stop. The header is passed by
// reference because a conversion replaces the file under it, and the caller then needs a header of
// the new file.
bool TekKvDatasetGrid3D::CheckAsciiFormat(std::unique_ptr<TGrid> &AHeader, const QString &AFileName)
{
    if (AHeader->GridFileFormat() != TGridFileFormat::gffGRD3ASCII)
        return true;
    const TModalResult answer =
        AskUser(QStringLiteral("The 3D Grid source file is in ASCII format which is no longer supported in Kalvora3D")
                    + QLatin1Char('\n') + QDir::toNativeSeparators(AFileName) + QStringLiteral("\n\n")
                    + QStringLiteral("The file must be converted to binary format before it can be used.")
                    + QLatin1Char('\n') + QStringLiteral("Convert the file to binary format now?"),
                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    // After No the caller returns a null grid without an error message, since the user has just
    // made that choice.
    if (answer == TModalResult::mrNo)
        return false;
    if (answer != TModalResult::mrYes)
        return true; // closed without an answer: the ASCII file is read as it is
    const QFileInfo info(AFileName);
    // For /data/ore.grd3 this is /data/~ore.grd3. Staying in the same folder keeps the later
    // rename on one volume.
    const QString temp = info.absolutePath() + QStringLiteral("/~") + info.fileName();
    try {
        {
            // Loaded with its nodes, since they all have to be written again. The inner block ends
            // this object's life before the source file is replaced.
            TGrid whole(AFileName, false);
            // Clears what an interrupted conversion may have left under this name.
            QFile::remove(temp);
            if (!whole.SaveGRD3Binary(temp, true)) {
                QFile::remove(temp);
                return false;
            }
        }
        // Checked before the source file is deleted, so that the original never goes without a
        // converted file to take its place.
        if (!QFileInfo::exists(temp))
            throw kv::EKvError(QStringLiteral("The converted file was not written"));
        // The old header is released first, because Windows refuses to delete a file that is still
        // held open.
        AHeader.reset();
        if (!QFile::remove(AFileName) || !QFile::rename(temp, AFileName))
            throw kv::EKvError(QStringLiteral("The source file could not be replaced"));
        // The former header described the ASCII file, so the caller gets a fresh one, again
        // without the nodes.
        AHeader = std::make_unique<TGrid>(AFileName, true);
        return true;
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKvDatasetGrid3D"), QStringLiteral("convert ASCII file"));
        QFile::remove(temp);
        AskUser(QStringLiteral("Error converting 3D Grid file!"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

// Null stands for no source, no file, a refused conversion or an error already shown, so callers
// test the result and add no message.
std::unique_ptr<TGrid> TekKvDatasetGrid3D::GetData()
{
    TekKvSource *source = GetSource();
    if (!source)
        return nullptr;
    std::unique_ptr<TGrid> result;
    try {
        source->SetOpen(true);
        if (!source->Open())
            return nullptr;
        FSrcMaxLimit = source->SrcMaxLimit();
        FSrcMaxLimited = false;
        const TqmExtent e(GetExtent());
        switch (source->SourceType()) {
        case TekKvSourceType::stFile: {
            const QString file = source->Source();
            if (!QFileInfo::exists(file))
                break;
            auto header = std::make_unique<TGrid>(file, true);
            if (!CheckAsciiFormat(header, file))
                break;
            // A local file is cut to the plain extent, without the buffer that the portal branch
            // adds.
            result = header->ExtractGrid(e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), true);
            if (MetaDataMustUpdate() && result) {
                UpdateMetaDataFromGrid(result.get());
                // The header still knows the range of the whole file, while the result covers only
                // the cut part that the metadata call above describes.
                ExtentSourceFromGrid(*header);
            }
            break;
        }
        case TekKvSourceType::stNbPostGreSQL: {
            // A grid of the portal's grid list: the service's stored 3D grid
            // file of the dataset's grid, cut to the extent here.
            auto *cloud = dynamic_cast<TekKvSourceNimbora *>(source);
            if (!cloud || !cloud->NimboraClient())
                throw kv::EKvError(QStringLiteral("The source %1 is no cloud source").arg(source->SourceName()));
            // Only the first ID is used, and first() must not be called on an empty list.
            if (NbSettings().IDList().isEmpty())
                throw kv::EKvError(QStringLiteral("The dataset names no portal grid"));
            // Asked for and cut with the buffer, within the entry's node limit.
            const TqmExtent fit = CloudGridExtent(e, ExtentBuffer(), cloud->TOCRecord().Info, true);
            QString file;
            std::unique_ptr<TGrid> whole =
                cloud->DownloadPortalGrid(NbSettings().IDList().first(), fit, QStringLiteral(".grd3"), file);
            // The reader may read the nodes from the file on demand: the
            // download goes only once the cut grid holds them.
            const TRemoveDownload removeDownload{file};
            if (whole->Empty())
                throw kv::EKvError(
                    QStringLiteral("The cloud data service gave no nodes of the grid %1").arg(cloud->DataName()));
            // A stored file may hold a flat grid, which could not serve as a 3D dataset, so it is
            // refused with a clear message.
            if (!whole->Is3D())
                throw kv::EKvError(
                    QStringLiteral("The stored file of the grid %1 holds no 3D grid").arg(cloud->DataName()));
            result = whole->ExtractGrid(fit.MinX(), fit.MaxX(), fit.MinY(), fit.MaxY(), true);
            if (MetaDataMustUpdate() && result) {
                UpdateMetaDataFromGrid(result.get());
                ExtentSourceFromGrid(*whole);
            }
            // Locals are destroyed in reverse order, so the guard would delete the file while this
            // grid still exists and may hold it open. Resetting it here lets go of the file first.
            whole.reset();
            break;
        }
        case TekKvSourceType::stNbFile: {
            // A 3D grid file of the cloud service: the columns inside the
            // extent (no buffer), shrunk to the source's node limit first.
            auto *cloud = dynamic_cast<TekKvSourceNimbora *>(source);
            if (!cloud || !cloud->NimboraClient())
                throw kv::EKvError(QStringLiteral("The source %1 is no cloud source").arg(source->SourceName()));
            const TekNbTOCRecord &rec = cloud->TOCRecord();
            const TqmExtent fit = CloudGridExtent(e, 0, rec.Info, true);
            QString file;
            std::unique_ptr<TGrid> downloaded =
                cloud->NimboraClient()->GetGrid(cloud->DataType(), cloud->DataName(), cloud->DataVersion(), fit,
                                                QStringLiteral(".grd3"), QString(), &file);
            // The reader may read the nodes from the file on demand: the
            // download goes only once the grid in memory holds them.
            const TRemoveDownload removeDownload{file};
            // The null test comes first, as Empty() may only be called on an existing grid.
            if (!downloaded || downloaded->Empty())
                throw kv::EKvError(
                    QStringLiteral("The cloud data service has no nodes of %1 in the extent").arg(cloud->DataName()));
            if (!downloaded->Is3D())
                throw kv::EKvError(
                    QStringLiteral("The cloud data service gave no 3D grid for %1").arg(cloud->DataName()));
            // The box is the downloaded grid's own range, so nothing is cut away. The point is a
            // grid that holds its nodes in memory and no longer needs the file.
            result = downloaded->ExtractGrid(downloaded->MinX(), downloaded->MaxX(), downloaded->MinY(),
                                             downloaded->MaxY(), true);
            // As in the portal branch, the grid must go before the guard deletes its file.
            downloaded.reset();
            if (MetaDataMustUpdate() && result) {
                UpdateMetaDataFromGrid(result.get());
                // The download covers only the requested part, so the full range is taken from the
                // catalogue record.
                ExtentSource().Clear();
                ExtentSource().SetMinX(rec.MinX);
                ExtentSource().SetMaxX(rec.MaxX);
                ExtentSource().SetMinY(rec.MinY);
                ExtentSource().SetMaxY(rec.MaxY);
            }
            break;
        }
        default: break;
        }
        return result;
    } catch (const std::exception &ex) {
        ShowGetDataError(source, Grid3DErrorText(ex));
        return nullptr;
    }
}

// Writes only to a local 3D grid file. Null, a missing source or another subtype gives false
// without a message, while a failed write shows one.
bool TekKvDatasetGrid3D::SetData(const TGrid *AModifiedGrid)
{
    if (!AModifiedGrid)
        return false;
    try {
        TekKvSource *s = GetSource();
        if (!s || s->SourceSubType() != TekKvSourceSubType::sstFileGRD3)
            return false;
        TGrid header(s->Source(), true);
        // The header object is enough, as UpdateSource writes the edited nodes itself and no Save
        // follows.
        header.UpdateSource(*AModifiedGrid);
        UpdateMetaDataFromGrid(AModifiedGrid);
        return true;
    } catch (const std::exception &ex) {
        AskUser(Grid3DErrorText(ex), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

bool TekKvDatasetGrid3D::Editable() const
{
    TekKvSource *s = GetSource();
    if (!s || !GetOnLine() || s->SourceSubType() != TekKvSourceSubType::sstFileGRD3)
        return false;
    try {
        const TGrid header(s->Source(), true);
        // An ASCII file only becomes editable once CheckAsciiFormat has converted it to binary.
        return header.GridFileFormat() == TGridFileFormat::gffGRD3Binary;
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKvDatasetGrid3D"), QStringLiteral("Editable"));
        return false;
    }
}

void TekKvDatasetGrid3D::UpdateMetaDataFromGrid(const TGrid *AGrid)
{
    MetaDataUpdated();
    kv::TWaitCursor wait;
    // The fields are reset before the null test, so a null grid leaves an empty dataset and not
    // the numbers of the former one.
    FNodesX = FNodesY = FNodesZ = 0;
    FValueType = TGridValueType::gvtDouble;
    FValueTypeStr.clear();
    FDiscrete = false;
    if (!AGrid)
        return;
    FNodesX = AGrid->NumNodesX();
    FNodesY = AGrid->NumNodesY();
    FNodesZ = AGrid->NumNodesZ();
    FValueType = AGrid->GridValueType();
    FValueTypeStr = AGrid->GridValueTypeString();
    FDiscrete = AGrid->Discrete();
    // Without columns there is nothing to paint, so the former preview stays while the fields
    // above are already set.
    if (FNodesX <= 0 || FNodesY <= 0)
        return;
    QImage bitmap;
    // The preview shows the middle horizontal slice: 11 layers give slice 5, and a single layer
    // gives slice 0. The typed null pointer stands for no color scale and settles which overload
    // is called.
    const_cast<TGrid *>(AGrid)->PaintToBitmap(bitmap, 0x800080, TGrid::TGridSliceOrientation::gsoXY, FNodesZ / 2,
                                              static_cast<const TqmColorScale *>(nullptr));
    TqmExtent nodes;
    AGrid->GetExtentNodes(&nodes);
    DrawPreviewGraphic(bitmap, nodes);
}

void TekKvDatasetGrid3D::ExtentSourceFromGrid(const TGrid &AGrid)
{
    ExtentSourceFromGridNodes(AGrid);
}

// The update is called here as well because GetData does it only when metadata is marked as due. A
// failed read keeps the former values and saves no cache.
void TekKvDatasetGrid3D::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    std::unique_ptr<TGrid> grid = GetData();
    if (grid) {
        UpdateMetaDataFromGrid(grid.get());
        SaveCache();
    }
}
