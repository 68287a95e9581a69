#include "kvDatasetGrid.h"
#include "kvDatasetTabular.h"

#include "kvDatasetManager.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmXMLUtils.h"

#include <QFileInfo>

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

QString TekKvDatasetGrid::GetInfoString() const
{
    return QStringLiteral("NX=") + QString::number(FNodesX) + QStringLiteral(";NY=") + QString::number(FNodesY)
           + QLatin1Char(';') + GetInfoStringExtent() + GetInfoStringLimited();
}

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
    if (AWholeExtent)
        whole.GetExtentNodes(AWholeExtent);
    return whole.ExtractGrid(AMinX, AMaxX, AMinY, AMaxY, true);
}

std::unique_ptr<TGrid> TekKvDatasetGrid::GetData(TGridValueType AValueType)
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
        const double b = ExtentBuffer();
        TqmExtent whole;
        bool fromWhole = false;
        switch (source->SourceType()) {
        case TekKvSourceType::stFile: {
            const QString file = source->Source();
            if (QFileInfo::exists(file)) {
                result = ReadGridFileExtract(file, AValueType, e.MinX() - b, e.MaxX() + b, e.MinY() - b, e.MaxY() + b,
                                             &whole);
                fromWhole = true;
            }
            break;
        }
        default:
            // The database, table-of-files, DFS, web-service and cloud readers
            // are not part of this library yet.
            break;
        }
        if (MetaDataMustUpdate() && result) {
            UpdateMetaDataFromGrid(result.get());
            if (fromWhole) {
                ExtentSource().Clear();
                ExtentSource().SetMinX(whole.MinX());
                ExtentSource().SetMaxX(whole.MaxX());
                ExtentSource().SetMinY(whole.MinY());
                ExtentSource().SetMaxY(whole.MaxY());
            }
        }
        return result;
    } catch (const std::exception &ex) {
        const auto *kvErr = dynamic_cast<const kv::EKvError *>(&ex);
        ShowGetDataError(source, kvErr ? kvErr->Message() : QString::fromLocal8Bit(ex.what()));
        return nullptr;
    }
}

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
    if (g && g->NewProjectWizardActive() && !(scene.Width() > 0 && scene.Height() > 0))
        scene.Assign(&nodes);
    QImage bitmap;
    const_cast<TGrid *>(AGrid)->PaintToBitmap(bitmap, 0x800080, static_cast<const TqmColorScale *>(nullptr), 1);
    DrawPreviewGraphic(bitmap, nodes);
}

void TekKvDatasetGrid::ExtentSourceFromGrid(const TGrid &AGrid)
{
    ExtentSource().Clear();
    TqmExtent nodes;
    AGrid.GetExtentNodes(&nodes);
    ExtentSource().SetMinX(nodes.MinX());
    ExtentSource().SetMaxX(nodes.MaxX());
    ExtentSource().SetMinY(nodes.MinY());
    ExtentSource().SetMaxY(nodes.MaxY());
}

void TekKvDatasetGrid::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    std::unique_ptr<TGrid> grid = GetData(TGridValueType::gvtSingle);
    if (grid) {
        UpdateMetaDataFromGrid(grid.get());
        SaveCache();
    }
}

void RegisterDatasetClasses()
{
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetGrid"), TekKvDatasetType::dstGrid,
                                                   [] { return std::make_unique<TekKvDatasetGrid>(); });
    RegisterTabularDatasetClasses();
}
