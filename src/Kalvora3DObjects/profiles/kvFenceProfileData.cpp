/*
 * Keeps a profile's data positions apart from the fence nodes derived from them. SetDataNodes or
 * LoadCache fills the positions, UpdateNodes turns them into nodes, and a refresh runs the whole
 * chain from the dataset check to the cache and the open window. The positions themselves go to a
 * cache file of their own, while the XML holds just the dataset name, the precision and, for the
 * line profile, the group name.
 */
#include "kvFenceProfileData.h"

#include "kvCacheFile.h"
#include "kvClassRegistry.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvKalvoraGlobal.h"
#include "kvWaitCursor.h"
#include "qmXMLUtils.h"

#include <QDomElement>
#include <QFileInfo>

namespace {

const char *const kNodesDataFile = "FEN_NodesData.kvdat";

} // namespace

// ---------------------------------------------------------------- data profile

TekKvFenceProfileData::TekKvFenceProfileData(TComponent *AOwner) : TekKvFenceProfile(AOwner)
{
    FDisplayName = QStringLiteral("New Data Profile");
    FDSGraphicInUse = false;
    CacheManager()->FileNamesShort() << QString::fromLatin1(kNodesDataFile);
}

TekKvFenceProfileData::~TekKvFenceProfileData() = default;

void TekKvFenceProfileData::SetDataNodes(const TqmCoords &ANodes)
{
    FDataNodes.Clear();
    for (int i = 0; i < ANodes.Count(); ++i)
        FDataNodes.AddNew(ANodes[i]->Easting(), ANodes[i]->Northing(), 0);
    // Marks the cache as outdated but leaves the fence nodes as they are; UpdateNodes has to
    // follow before the profile takes the new course.
    CacheManager()->SetMustUpdateCache(true);
}

void TekKvFenceProfileData::UpdateNodes()
{
    // The nodes are built in a separate list and FDataNodes stays complete, so a later, finer
    // precision can still start from every position.
    TqmCoords nodes;
    if (FSimplifyPrecision > 0)
        SimplifyFenceNodes(FDataNodes, nodes, FSimplifyPrecision);
    else
        for (int i = 0; i < FDataNodes.Count(); ++i)
            nodes.AddNew(FDataNodes[i]->Easting(), FDataNodes[i]->Northing(), 0);
    SetNodes(nodes);
}

bool TekKvFenceProfileData::RefreshData()
{
    // The order matters: a disabled profile stops before the base class refresh runs at all.
    if (!Enabled() || !TekKvFenceProfile::RefreshData() || FNodesDataSetName.isEmpty())
        return false;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    TekKvDataset *ds = dm ? dm->GetDataset(FNodesDataSetName) : nullptr;
    if (!ds || !ds->GetOnLine())
        return false;
    kv::TWaitCursor wait;
    // Each step uses the result of the one before: positions, nodes, segments, settings, and then
    // the cache that stores them.
    LoadDataNodes();
    UpdateNodes();
    UpdateSegments();
    UpdateSettings();
    SaveCache();
    if (ProfileWindow()) {
        UpdateBitmapWin();
        UpdateBitmapWinZoom();
        SetOrthoPos(0);
    }
    return true;
}

void TekKvFenceProfileData::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    SaveCacheDataNodes(); // before the cache list is written
    TekKvFenceProfile::SaveXML(XMLDocument, ObjectNode);
    XMLWriteString(ObjectNode, QStringLiteral("NodesDatasetName"), FNodesDataSetName);
    XMLWriteFloat(ObjectNode, QStringLiteral("SimplifyPrecision"), FSimplifyPrecision);
}

void TekKvFenceProfileData::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvFenceProfile::LoadXML(XMLDocument, ObjectNode);
    FNodesDataSetName = XMLReadString(ObjectNode, QStringLiteral("NodesDatasetName"), FNodesDataSetName);
    FSimplifyPrecision =
        XMLReadFloat(ObjectNode, QStringLiteral("SimplifyPrecision"), FSimplifyPrecision, XMLDecimalSep());
}

void TekKvFenceProfileData::SaveCache()
{
    TekKvFenceProfile::SaveCache();
    SaveCacheDataNodes();
}

void TekKvFenceProfileData::SaveCacheDataNodes()
{
    SaveCacheCoords(CacheManager()->GetCacheFile(QString::fromLatin1(kNodesDataFile), true), FDataNodes);
}

void TekKvFenceProfileData::LoadCache()
{
    TekKvFenceProfile::LoadCache();
    // Cleared before the file is looked for, so without a cache file the list ends up empty
    // instead of keeping earlier positions.
    FDataNodes.Clear();
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(kNodesDataFile), false);
    if (cf && QFileInfo::exists(cf->FileNameFull()))
        LoadCacheCoords(cf, FDataNodes);
}

// ---------------------------------------------------------------- 1D model line profile

TekKvFenceProfileDataODV::TekKvFenceProfileDataODV(TComponent *AOwner) : TekKvFenceProfileData(AOwner)
{
    // Runs after the base constructor, which has just set the flag to false.
    FDSGraphicInUse = true;
}

void TekKvFenceProfileDataODV::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvFenceProfileData::SaveXML(XMLDocument, ObjectNode);
    XMLWriteString(ObjectNode, QStringLiteral("ODVGroupName"), FODVGroupName);
}

void TekKvFenceProfileDataODV::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvFenceProfileData::LoadXML(XMLDocument, ObjectNode);
    FODVGroupName = XMLReadString(ObjectNode, QStringLiteral("ODVGroupName"), FODVGroupName);
}

void RegisterFenceProfileDataKvObjectClasses()
{
    // The base class is not registered because its LoadDataNodes is pure virtual and it cannot be
    // created.
    RegisterKvObjectClass(QStringLiteral("TekKvFenceProfileDataODV"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFenceProfileDataODV(o); });
}
