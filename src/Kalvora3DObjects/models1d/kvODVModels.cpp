/*
 * Builds resistivity models, stacks of layered cylinders, from a dataset's rows or a portal's JSON
 * reply, and supplies their colours, info texts, statistics, samples and stored settings.
 * RefreshData drives a load: it picks a loader by source type, then renews what depends on the
 * models, and saves the cache only after a complete read. For row sets, a reader gathers the rows
 * of one location into layer records and AddModelsFromGroup turns these into one or several
 * models. JSON replies are turned into models directly. Resistivity range and layer statistics are
 * kept between calls and computed on demand, so they must be reset whenever the models change.
 */
#include "kvODVModels.h"

#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvRestResources.h"
#include "kvSource.h"
#include "kvSourceGeoSoft.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QFile>
#include <QObject>
#include <QVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Separates the lines of the info texts: a bare carriage return without a line feed.
const QChar CR(13);

// Numbers in the info texts carry one decimal, so 12.34 reads 12.3.
QString N1(double v)
{
    return FloatToStrFixed(v, 1);
}

// A field of the row set by name; -1 when the name is empty or missing.
int FieldOf(TDataSet *AData, const QString &AName)
{
    // An unmapped field ends as -1 without a lookup; FloatOr0 and the readers take any negative
    // index as an absent column.
    return AName.isEmpty() ? -1 : AData->FindFieldIndex(AName);
}

// An absent column and a null value both come out as 0.0. A caller that must tell null from a real
// zero has to test IsNull itself, as the readers do for elevations.
double FloatOr0(TDataSet *AData, int AField)
{
    return (AField < 0 || AData->IsNull(AField)) ? 0.0 : AData->AsFloat(AField);
}

// A group key as a whole number: its digits ("L100" gives 100); 0 without digits.
std::int32_t GroupNumber(const QString &AText)
{
    QString digits = AText;
    // Separate runs of digits are joined and a minus sign is lost: "L12-3" becomes "123".
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]*")));
    bool ok = false;
    // Nine digits give at most 999999999, which fits the 32-bit result; a longer key is cut to its
    // first nine digits.
    const qint64 v = digits.left(9).toLongLong(&ok);
    return ok ? std::int32_t(v) : 0;
}

} // namespace

// ================================================================= layer records

QString TekKvCylinderLayerODVInfo::GetLabelText() const
{
    return FloatToStrFixed(Rho, 0);
}

void TekKvCylinderLayerODVInfo::LoadXML(const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    TekKvCylinderLayerInfo::LoadXML(LayerNode, AXMLDecimalSep);
    Rho = float(XMLReadFloat(LayerNode, QStringLiteral("Rho"), Rho, AXMLDecimalSep));
}

// The stream is written without field names, so LoadStream must read in this same order and with
// the matching types: the base layer first, then Rho in single precision.
void TekKvCylinderLayerODVInfo::SaveStream(TekKvCacheFile *ACacheFile) const
{
    TekKvCylinderLayerInfo::SaveStream(ACacheFile);
    ACacheFile->WriteSin(Rho);
}

void TekKvCylinderLayerODVInfo::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekKvCylinderLayerInfo::LoadStream(ACacheFile);
    Rho = ACacheFile->ReadSin();
}

// ================================================================= one model

TekKvODVModel::TekKvODVModel(TekKvODVModels *AModels) : TekKvCylinderStack(AModels)
{
    // AddModelLayers and LoadModelsFromJson cast each newly added layer to
    // TekKvCylinderLayerODVInfo without a check; that cast relies on this record class being set.
    SetLayerRecordClass<TekKvCylinderLayerODVInfo>();
}

TekKvODVModel::~TekKvODVModel()
{
    // Deleting a null pointer does nothing, so a model without an inspector needs no test here.
    delete FInspector.data();
}

QString TekKvODVModel::InspectorKey()
{
    return QStringLiteral("TekKvODVModel");
}

// Asks for the same key that ShowInspector creates the inspector with, so the two agree on whether
// one can be shown.
bool TekKvODVModel::InspectEnabled() const
{
    return KvObjectEditors().Has(InspectorKey());
}

void TekKvODVModel::ShowInspector()
{
    KvObjectEditors().CreatePart<TekKvODVModel>(InspectorKey(), this);
}

// Null when the model has no owner or belongs to stacks of another class. UpdateColors and the
// info texts test for that before using the result.
TekKvODVModels *TekKvODVModel::ODVModels() const
{
    return dynamic_cast<TekKvODVModels *>(CylinderStacks());
}

// Model 12 at position 3 gives "12_3". The underscore keeps pairs apart whose digits would
// otherwise run together, such as 1 and 23 against 12 and 3.
QString TekKvODVModel::GetMetaTableKey()
{
    return QString::number(ModelID) + QLatin1Char('_') + QString::number(ModelPOS);
}

// ModelCount and Cluster are not read from XML; LoadStream restores them from the cache.
void TekKvODVModel::LoadXML(const QDomElement &ODVModelNode, QChar AXMLDecimalSep)
{
    TekKvCylinderStack::LoadXML(ODVModelNode, AXMLDecimalSep);
    ModelID = XMLReadInteger(ODVModelNode, QStringLiteral("ModelID"), ModelID);
    ModelPOS = XMLReadInteger(ODVModelNode, QStringLiteral("ModelPOS"), ModelPOS);
    ModelName = XMLReadString(ODVModelNode, QStringLiteral("ModelName"), ModelName);
    Dataset = XMLReadInteger(ODVModelNode, QStringLiteral("Dataset"), Dataset);
    DaPosition = XMLReadInteger(ODVModelNode, QStringLiteral("DaPosition"), DaPosition);
    Tag = XMLReadString(ODVModelNode, QStringLiteral("Tag"), Tag);
}

// Order and types must match LoadStream field by field, and MinRecordSize must count the same
// fields. A further field belongs at the end and may be read only from the version that introduced
// it, as is done for Cluster.
void TekKvODVModel::SaveStream(TekKvCacheFile *ACacheFile)
{
    TekKvCylinderStack::SaveStream(ACacheFile);
    ACacheFile->WriteInt(ModelID);
    ACacheFile->WriteInt(ModelPOS);
    ACacheFile->WriteStr(ModelName);
    ACacheFile->WriteInt(Dataset);
    ACacheFile->WriteInt(DaPosition);
    ACacheFile->WriteStr(Tag);
    // The record keeps one byte: counts above 255 are stored as 255.
    ACacheFile->WriteByt(std::uint8_t(std::clamp(ModelCount, 0, 255)));
    ACacheFile->WriteInt(Cluster);
}

void TekKvODVModel::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekKvCylinderStack::LoadStream(ACacheFile);
    // The version of the file being read decides which fields exist: the count from version 2 on,
    // the cluster from version 13 on. Reading a field that an older file lacks would shift
    // everything after it, so such fields become 0 without a read.
    const int v = ACacheFile->VersionRead();
    ModelID = ACacheFile->ReadInt();
    ModelPOS = ACacheFile->ReadInt();
    ModelName = ACacheFile->ReadStr();
    Dataset = ACacheFile->ReadInt();
    DaPosition = ACacheFile->ReadInt();
    Tag = ACacheFile->ReadStr();
    ModelCount = v >= 2 ? ACacheFile->ReadByt() : 0;
    Cluster = v >= 13 ? ACacheFile->ReadInt() : 0;
}

// Adds this class's fields to the base size in the order of SaveStream: 4 for each whole number
// and 2 for each string, its least size. Version 1 adds 20, version 2 adds 21 and version 13 adds
// 25. Keep it in step when the record changes.
int TekKvODVModel::MinRecordSize(int AVersion) const
{
    return TekKvCylinderStack::MinRecordSize(AVersion) + 4 + 4 + 2 + 4 + 4 + 2 + (AVersion >= 2 ? 1 : 0)
           + (AVersion >= 13 ? 4 : 0);
}

void TekKvODVModel::UpdateColors()
{
    // The base colours come first and are then replaced layer by layer according to Rho. Without
    // an ODV owner there is no colour scale, so the base colours stand.
    TekKvCylinderStack::UpdateColors();
    TekKvODVModels *m = ODVModels();
    if (!m)
        return;
    const TqmColorScale *scale = m->ColorScale();
    for (int i = 0; i < CylinderLayerInfos()->Count(); ++i) {
        TekKvCylinderLayerODVInfo *l = Layer(i);
        l->Color = scale->GetColor(l->Rho);
    }
}

QString TekKvODVModel::InfoText() const
{
    TekKvODVModels *m = ODVModels();
    // The heading stays blank when the model has no ODV owner; the other lines come from the model
    // itself.
    QString s = (m ? m->DisplayName() : QString()) + CR + CR;
    s += QStringLiteral("Model Name: ") + ModelName + CR;
    s += QStringLiteral("Model Ident: ") + IDStr() + CR;
    s += QStringLiteral("Model Model: ") + QString::number(ModelID) + CR;
    s += QStringLiteral("Model Position: ") + QString::number(ModelPOS) + CR;
    s += QStringLiteral("Model Count: ") + QString::number(ModelCount) + CR;
    s += QStringLiteral("Model Easting: ") + N1(Easting()) + CR;
    s += QStringLiteral("Model Northing: ") + N1(Northing()) + CR;
    s += QStringLiteral("Model Elevation: ") + N1(Elevation());
    return s;
}

QString TekKvODVModel::InfoTextLayer(int LayerIndex) const
{
    TekKvODVModels *m = ODVModels();
    QString s = (m ? m->DisplayName() : QString()) + CR + CR;
    s += QStringLiteral("Model Name: ") + ModelName + CR;
    s += QStringLiteral("Model Ident: ") + IDStr() + CR;
    s += QStringLiteral("Model Model: ") + QString::number(ModelID) + CR;
    s += QStringLiteral("Model Position: ") + QString::number(ModelPOS) + CR;
    s += QStringLiteral("Model Count: ") + QString::number(ModelCount) + CR;
    // ReadModelGerda stores -1 when a row has no dataset number or position in it, so the line is
    // left out rather than showing -1.
    if (Dataset != -1)
        s += QStringLiteral("Model Dataset: ") + QString::number(Dataset) + CR;
    if (DaPosition != -1)
        s += QStringLiteral("Model DaPosition: ") + QString::number(DaPosition) + CR;
    s += CR;
    s += QStringLiteral("Model Easting: ") + N1(Easting()) + CR;
    s += QStringLiteral("Model Northing: ") + N1(Northing()) + CR;
    s += QStringLiteral("Model Elevation: ") + N1(Elevation()) + CR;
    // An index outside the layers still gives the model's part of the text, while ShowInfoLayer
    // shows nothing for it.
    if (LayerIndex < 0 || LayerIndex >= CylinderLayerInfos()->Count())
        return s;
    const TekKvCylinderLayerODVInfo *l = Layer(LayerIndex);
    s += CR;
    s += QStringLiteral("Layer nr: ") + QString::number(l->LayerNumber) + CR;
    s += QStringLiteral("Layer Top (depth): ") + N1(l->Top) + CR;
    s += QStringLiteral("Layer Bottom (depth): ") + N1(l->Bottom) + CR;
    s += QStringLiteral("Layer Thickness: ") + N1(l->Bottom - l->Top) + CR;
    s += QStringLiteral("Layer Resistivity: ") + N1(l->Rho) + CR;
    s += CR;
    // Depths count downwards from the model's elevation: a top at depth 5 under elevation 30 is
    // shown as 25.0.
    s += QStringLiteral("Layer Top (elevation): ") + N1(Elevation() - l->Top) + CR;
    s += QStringLiteral("Layer Bottom (elevation): ") + N1(Elevation() - l->Bottom);
    return s;
}

void TekKvODVModel::ShowInfo()
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TekKvODVModel::ShowInfoLayer(int LayerIndex)
{
    if (LayerIndex >= 0 && LayerIndex < CylinderLayerInfos()->Count())
        AskUser(InfoTextLayer(LayerIndex), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ================================================================= the object

TekKvODVModels::TekKvODVModels(TComponent *AOwner) : TekKvCylinderStacks(AOwner)
{
    FObjectType = TekKvObjectType::otCylStacksODV;
    FDisplayName = QStringLiteral("New ODV Models");
    FImageIndex = 15;
    FEnabledSupported = true;
    Slices = 3;
    // Thickness assumed for a layer that has no bottom. AddModelLayers, ReadModelGeoSoft and
    // LoadModelsFromJson add it to a depth so that such a layer still gets a finite extent.
    SetInifiniteThickness(20);
    FitToSurfaceName = ProjectSettings()->TerrainModelName();
    FitToSurface = true;
    FitToSurfaceOnlyNull = true;
    ProWidth = 4;
    CacheManager()->FileNamesShort().append(StacksCacheName());
    // The cylinders start hidden; LoadXML can show them again through the stored StacksVisible
    // setting.
    GLStacks()->SetVisible(false);
    // Has a visibility of its own, so cylinders and meshes can be switched separately; both states
    // are stored by SaveXML.
    FGLMeshes = new TGLDummyCube(this);
    AddChild(FGLMeshes);
    FMeshesMaterial.SetBlendingMode(TBlendingMode::bmTransparency);
    InstallMeshPass();
}

TekKvODVModels::~TekKvODVModels()
{
    // The body of a destructor runs before the members are destroyed, so the meshes go while
    // FGLMeshes and the material still exist.
    FMeshes.clear();
}

std::unique_ptr<TekKvCylinderStack> TekKvODVModels::CreateStack()
{
    // CreateModelFromRecord and LoadModelsFromJson cast the created stack to TekKvODVModel without
    // a check, so this must keep returning that class or one derived from it.
    return std::make_unique<TekKvODVModel>(this);
}

// Looked up by name on each call rather than held, so no pointer can outlive its dataset. Null
// when there is no manager, no such dataset, or one of another kind; callers must test.
TekKvDatasetODV *TekKvODVModels::Dataset()
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetODV *>(dm->GetDataset(GetDatasetName())) : nullptr;
}

bool TekKvODVModels::IsAttributeWell()
{
    // Without a dataset or its layer fields the answer is false, and the models are then treated
    // as ordinary resistivity models.
    TekKvDatasetODV *d = Dataset();
    return d && d->FieldInfoLayers() && d->FieldInfoLayers()->IsAttributeWell;
}

void TekKvODVModels::Clear()
{
    TekKvCylinderStacks::Clear();
    ClearMeshes();
    // The known extremes belong to the removed models; the next call of MinRho or MaxRho searches
    // anew.
    ResetRhoRange();
}

void TekKvODVModels::UpdateOnline()
{
    UpdateOnlineFromDataset(Dataset());
}

void TekKvODVModels::SetEnabled(bool Value)
{
    SetEnabledFromCache(Value);
}

void TekKvODVModels::AfterEnabledFromCache()
{
    TekKvCylinderStacks::AfterEnabledFromCache();
    // Models that arrive from the cache do not pass through RefreshData, so their meshes and
    // resistivity range are renewed here.
    UpdateMeshes();
    ResetRhoRange();
}

void TekKvODVModels::SetLegendVisible(bool Value)
{
    TekKvCylinderStacks::SetLegendVisible(Value);
    // Only switching on reaches the scene from here; switching off is left to the base call.
    if (Value)
        if (IekKvSceneUi *ui = SceneUi())
            ui->ShowColorScaleLegend(this, &FColorScale);
}

TekKvODVModels::TekSurfaceNormalFn &TekKvODVModels::SurfaceNormal()
{
    // One function is shared by all objects of the class and returned by reference, so code
    // outside can install it. It is empty until then, which UpdateInclination tests before calling
    // it.
    static TekSurfaceNormalFn f;
    return f;
}

// ---- loading ----

bool TekKvODVModels::RefreshData()
{
    // Reads the models again when the dataset is online and then renews everything that depends on
    // them. The result is true only after a complete read, so an offline dataset gives false
    // although the display steps have run.
    if (!TekKvObject::RefreshData())
        return false;
    TekKvDatasetODV *ds = Dataset();
    if (!ds)
        return false;
    ClearExtents();
    DataType = ds->DataType;
    FLastLoadComplete = true;
    bool result = false;
    bool reread = false;
    const bool wasVisible = Visible();
    SetVisible(false); // no frame draws half-built models
    TekKvSource *source = ds->GetSource();
    // Used on both ways out, after a normal end and after an exception, so the visibility is
    // restored and a GeoSoft source closed either way. Closing comes before removing the file,
    // because some systems refuse to delete a file that is still open.
    auto finish = [&] {
        SetVisible(wasVisible);
        if (auto *geo = dynamic_cast<TekKvSourceGeoSoft *>(source)) {
            geo->SetOpen(false);
            const QString temp = geo->DBFileName();
            if (!temp.isEmpty() && QFile::exists(temp))
                QFile::remove(temp);
        }
    };
    try {
        kv::TWaitCursor wait;
        // UpdateMetaTable has to run while the old models still exist, hence before Clear, here
        // and in the online case below. UpdateFromMetaTable further down then meets the new
        // models.
        if (KalvoraGlobal() && KalvoraGlobal()->MovingSceneExtent()) {
            UpdateMetaTable();
            Clear();
        }
        if (ds->GetOnLine()) {
            UpdateMetaTable();
            Clear();
            if (Enabled()) {
                // A dataset without a source counts as stNone and so takes the last branch, which
                // reads rows.
                const TekKvSourceType type = source ? source->SourceType() : TekKvSourceType::stNone;
                if (type == TekKvSourceType::stNbPostGreSQL) {
                    reread = true;
                    result = LoadModelsFromPortal(ds);
                } else if (type == TekKvSourceType::stNbFirebird && ds->SourceMode() == TekKvSourceModeODV::smoGerda) {
                    reread = true;
                    result = LoadModelsFromPortalGerda(ds);
                } else {
                    reread = true;
                    // Only the PACES data type, compared without regard to case, makes
                    // CreateModelFromRecord add the position to the identifier.
                    result = LoadModelsFromDataset(
                        ds, ds->DataType.compare(QStringLiteral("PACES"), Qt::CaseInsensitive) == 0);
                }
            }
        }
        // The order matters: the settings decide whether the radius follows the slope, then the
        // models are placed by fit, inclination and vertical scale, and only then are the meshes
        // updated. Range and statistics are reset last, so the next question about them is
        // answered from the new models.
        UpdateSettings();
        UpdateFit();
        UpdateIndicators();
        UpdateInclination();
        UpdateVerticalScale();
        UpdateFromMetaTable();
        UpdateMeshes();
        ResetRhoRange();
        ResetLayerStatistics();
        // The cache holds the last complete read: a refresh that read nothing
        // (offline dataset, moved extent, failed or stopped read) keeps it.
        if (reread && result)
            SaveCache();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // The message waits until finish has restored the visibility and closed the source, so the
    // user sees the models that were read while answering.
    if (reread && !FLastLoadComplete)
        AskUser(QStringLiteral("The load of %1 was stopped after %2 models. The models read are shown; the "
                               "models saved with the project stay as they were.")
                    .arg(DisplayName())
                    .arg(StackCount()),
                TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return result;
}

// Each turn of the loop lets a reader take the rows of one location and hands the records to
// AddModelsFromGroup. A reader leaves the cursor on the first row it did not use and must move it
// forward at least once per call, or the loop would never end.
bool TekKvODVModels::LoadModelsFromDataset(TekKvDatasetODV *ADataset, bool IsPaces)
{
    NoClusters = -1;
    ClusterGUID = QUuid();
    FLastLoadComplete = true;
    if (!TekKvObject::RefreshData())
        return false;
    // The row set is owned here and freed on each way out, including an exception.
    std::unique_ptr<TDataSet> data = ADataset->GetData(false);
    if (!data)
        return false;
    TDataSet *d = data.get();
    const TekKvSourceModeODV mode = ADataset->SourceMode();
    d->First();
    // Has to be paired with EnableControls on the normal path and in the catch block alike.
    d->DisableControls();
    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), ADataset->ModelCount, 1000,
                          ADataset->ModelCount > 5000, true);
    // Declared outside the loop so that their memory is reused. The readers append and report the
    // size of the whole array as their count, so records must be cleared before each call or the
    // previous location would be counted again.
    TLayerArray records, mean;
    records.reserve(64);
    try {
        while (!d->Eof() && !fProgress->Stopped()) {
            int n = 0, m = 0;
            bool nullElevation = true;
            records.clear();
            switch (mode) {
            case TekKvSourceModeODV::smoGerda: ReadModelGerda(d, records, n, m, nullElevation); break;
            case TekKvSourceModeODV::smoNbPortal: {
                const TekKvDatasetNbPortalSettings &nb = ADataset->NbSettings();
                ReadModelPortalTable(d, nb.X_Field(), nb.Y_Field(), records, n, m);
                // ReadModelPortalTable does not report null elevations but reads them as 0, so
                // these models count as having an elevation.
                nullElevation = false;
                break;
            }
            case TekKvSourceModeODV::smoGeoSoft:
                // With column information one row holds a whole model, a column per layer. With
                // field information each row is one layer, which is the job of the generic reader
                // in the default case.
                if (!ADataset->UseLayerFieldInfo) {
                    ReadModelGeoSoft(d, *ADataset->LayerColumnInfo(), records, n, m, nullElevation);
                    break;
                }
                [[fallthrough]];
            default: ReadModelGeneric(d, *ADataset->FieldInfoLayers(), records, n, m, nullElevation); break;
            }
            AddModelsFromGroup(records, n, m, nullElevation, IsPaces, mean);
            fProgress->UpdateStatus();
        }
        // A stop requested while the last rows were read still counts as complete, because nothing
        // was left unread.
        FLastLoadComplete = !fProgress->Stopped() || d->Eof();
    } catch (...) {
        d->EnableControls();
        fProgress->Hide();
        throw;
    }
    d->EnableControls();
    fProgress->Hide();
    return FLastLoadComplete;
}

// One position gives one model. Several positions with equal layer counts are averaged into a
// single model, and positions with differing counts give a model each. So two positions of 3
// layers make one mean model of 3 layers, while positions of 3 and 4 layers make two models.
void TekKvODVModels::AddModelsFromGroup(const TLayerArray &ARecords, int ACount, int AModels, bool ANullElevation,
                                        bool IsPaces, TLayerArray &AMean)
{
    // Taking the smaller of the two counts keeps the indexes below inside the array.
    const int n = std::min(ACount, int(ARecords.size()));
    if (AModels <= 0 || n <= 0)
        return;
    if (AModels == 1) {
        TekKvODVModel *model = CreateModelFromRecord(ARecords[0], 1, IsPaces);
        model->SetNullElevation(ANullElevation);
        AddModelLayers(model, ARecords, 0, n);
        return;
    }
    // Runs of one position each; a mean model needs runs of equal length.
    std::vector<std::pair<int, int>> runs; // first, count
    for (int i = 0; i < n; ++i)
        if (i == 0 || ARecords[size_t(i)].Position != ARecords[size_t(i - 1)].Position)
            runs.emplace_back(i, 1);
        else
            ++runs.back().second;
    const bool equal =
        std::all_of(runs.begin(), runs.end(), [&](const auto &r) { return r.second == runs.front().second; });
    // The number of runs must also agree with the reader's model count, since CreateMeanModel
    // steps through the records with a fixed stride: 12 records in 3 runs give a stride of 4.
    if (equal && int(runs.size()) == AModels) {
        const int L = n / AModels;
        TekKvODVModel *model = CreateMeanModel(ARecords, L, AMean, AModels);
        AddModelLayers(model, AMean, 0, L);
        model->SetNullElevation(ANullElevation);
        return;
    }
    // Models of differing layer counts are not averaged: each position stays
    // a model of its own.
    for (const auto &[first, count] : runs) {
        TekKvODVModel *model = CreateModelFromRecord(ARecords[size_t(first)], 1, IsPaces);
        model->SetNullElevation(ANullElevation);
        AddModelLayers(model, ARecords, first, count);
    }
}

// Pads to three digits, so that identifiers of equal length sort by position: 7 gives ".007", 42
// gives ".042" and 123 gives ".123".
QString TekKvODVModels::PositionSuffix(int APosition)
{
    if (APosition >= 0 && APosition <= 9)
        return QStringLiteral(".00") + QString::number(APosition);
    if (APosition >= 10 && APosition <= 99)
        return QStringLiteral(".0") + QString::number(APosition);
    return QStringLiteral(".") + QString::number(APosition);
}

// Adds a model without layers; the caller fills them in with AddModelLayers. The collection takes
// over ownership through AddStack, and the returned pointer only refers to the model.
TekKvODVModel *TekKvODVModels::CreateModelFromRecord(const TLayerRec &R, int AModelCount, bool IsPaces)
{
    auto s = CreateStack();
    auto *m = static_cast<TekKvODVModel *>(s.get());
    m->SetIDStr(IsPaces ? R.Ident + PositionSuffix(R.Position) : R.Ident);
    m->ModelID = R.Model;
    m->ModelPOS = R.Position;
    m->ModelCount = AModelCount;
    m->ModelName = R.Name;
    m->SetEasting(R.Easting);
    m->SetNorthing(R.Northing);
    m->SetElevation(R.Elevation);
    m->SetOrigElevation(float(R.Elevation));
    m->SetTopLabelText(R.Name);
    m->Dataset = R.Dataset;
    m->DaPosition = R.DaPosition;
    m->Tag = R.Tag;
    AddStack(std::move(s));
    return m;
}

// Averages layer by layer across the positions, stepping ALayers records at a time. With 3 layers
// and 2 models, layer 0 comes from records 0 and 3, and resistivities 10 and 30 give 20. This
// needs the records sorted by position in runs of equal length, which AddModelsFromGroup checks
// first.
TekKvODVModel *TekKvODVModels::CreateMeanModel(const TLayerArray &ARecords, int ALayers, TLayerArray &AMean,
                                               int AModelCount)
{
    // The buffer only grows, so it can hold older records beyond ALayers; the caller passes the
    // layer count on to AddModelLayers for that reason.
    if (int(AMean.size()) < ALayers)
        AMean.resize(size_t(ALayers));
    for (int i = 0; i < ALayers; ++i) {
        TLayerRec &r = AMean[size_t(i)];
        // Values that are not averaged, such as the layer number and tag, come from the first
        // model.
        r = ARecords[size_t(i)];
        double rho = 0, thick = 0, top = 0, bottom = 0;
        bool open = false; // a bottom of 0 marks a layer without bottom
        int k = 0;
        for (int j = i; j < int(ARecords.size()) && k < AModelCount; j += ALayers, ++k) {
            const TLayerRec &q = ARecords[size_t(j)];
            rho += q.Rho;
            thick += q.Thickness;
            top += q.DepTop;
            bottom += q.DepBottom;
            open = open || q.DepBottom == 0;
        }
        if (k > 0) {
            r.Rho = rho / k;
            r.Thickness = thick / k;
            r.DepTop = top / k;
            // One open layer makes the mean layer open. Averaging the mark as if it were a depth,
            // say 0 and 40, would give a bottom of 20 that none of the models has.
            r.DepBottom = open ? 0 : bottom / k;
        }
    }
    TLayerRec first = ARecords[0];
    // A mean stands for several positions, so it gets position 0 and no position suffix;
    // ModelCount tells how many were averaged.
    first.Position = 0;
    TekKvODVModel *m = CreateModelFromRecord(first, AModelCount, false);
    m->SetIDStr(ARecords[0].Ident);
    return m;
}

// Replaces the model's layers. With UseDepths tops and bottoms come from the records; otherwise
// thicknesses are stacked from depth 0. A bottom or thickness of 0 marks an open layer, which gets
// the assumed thickness and the Infinite flag. Thicknesses 5, 8 and 0 with an assumed 20 give 0 to
// 5, 5 to 13 and 13 to 33, the last one infinite.
void TekKvODVModels::AddModelLayers(TekKvODVModel *AModel, const TLayerArray &ARecords, int AFirst, int ACount)
{
    TekKvCylinderLayerInfos *infos = AModel->CylinderLayerInfos();
    infos->Clear();
    const double inf = InifiniteThickness();
    double t = 0;
    for (int i = AFirst; i < AFirst + ACount && i < int(ARecords.size()); ++i) {
        const TLayerRec &r = ARecords[size_t(i)];
        auto *l = static_cast<TekKvCylinderLayerODVInfo *>(infos->Add(AModel));
        l->Rho = float(r.Rho);
        // The number is stored in 16 bits; clamping keeps a value outside that range from wrapping
        // round to a wrong but plausible layer.
        l->LayerNumber = std::uint16_t(std::clamp(r.Layer, 0, 65535));
        if (UseDepths) {
            l->Top = float(r.DepTop);
            l->Bottom = float(r.DepBottom);
            l->Infinite = false;
            if (r.DepBottom == 0) {
                l->Bottom = float(r.DepTop + inf);
                l->Infinite = true;
            }
        } else {
            l->Top = float(t);
            if (r.Thickness != 0) {
                l->Bottom = float(t + r.Thickness);
                l->Infinite = false;
            } else {
                l->Bottom = float(t + inf);
                l->Infinite = true;
            }
            // The next layer starts where this one ended, also when that end was only assumed.
            t = l->Bottom;
        }
    }
}

// ---- readers ----

void TekKvODVModels::ReadModelGerda(TDataSet *d, TLayerArray &ALayers, int &ACount, int &AModels, bool &ANullElevation)
{
    // Collects consecutive rows that share model and coordinates with the first row, and stops on
    // the first that differs, leaving it for the next call. Models are counted by changes of
    // POSITION, so the rows must arrive sorted by model and position.
    ACount = 0;
    AModels = 0;
    ANullElevation = true;
    if (d->Eof())
        return;
    const int fModel = d->FindFieldIndex(QStringLiteral("MODEL"));
    const int fPos = d->FindFieldIndex(QStringLiteral("POSITION"));
    const int fX = d->FindFieldIndex(QStringLiteral("XUTM"));
    const int fY = d->FindFieldIndex(QStringLiteral("YUTM"));
    const int fName = d->FindFieldIndex(QStringLiteral("NAME"));
    const int fIdent = d->FindFieldIndex(QStringLiteral("IDENT"));
    const int fNum = d->FindFieldIndex(QStringLiteral("NUMVALUE"));
    // Two column layouts are accepted: NUMVALUE with SUPPLLAYER, or RHO with LAYER. The presence
    // of NUMVALUE decides for both columns, so value and layer number come from the same layout.
    const int fRho = fNum >= 0 ? fNum : d->FindFieldIndex(QStringLiteral("RHO"));
    const int fLayer = d->FindFieldIndex(fNum >= 0 ? QStringLiteral("SUPPLLAYER") : QStringLiteral("LAYER"));
    const int fElev = d->FindFieldIndex(QStringLiteral("ELEVATION"));
    const int fThick = d->FindFieldIndex(QStringLiteral("THICKNESS"));
    const int fTop = d->FindFieldIndex(QStringLiteral("DEPTOP"));
    const int fBottom = d->FindFieldIndex(QStringLiteral("DEPBOTTOM"));
    const int fDataset = d->FindFieldIndex(QStringLiteral("DATASET"));
    const int fDaPos = d->FindFieldIndex(QStringLiteral("DAPOSITION"));
    const int fTag = d->FindFieldIndex(QStringLiteral("TAG"));
    // Only the columns that delimit a group are required. Any other missing column gives 0, -1 or
    // an empty text in the records.
    if (fModel < 0 || fPos < 0 || fX < 0 || fY < 0)
        throw kv::EKvError(QStringLiteral("The model rows lack one of the columns MODEL, POSITION, XUTM and YUTM"));
    auto intOf = [d](int f) { return (f < 0 || d->IsNull(f)) ? 0 : d->AsInteger(f); };
    const int model0 = intOf(fModel);
    const double x0 = FloatOr0(d, fX), y0 = FloatOr0(d, fY);
    int prevPos = 0;
    for (; !d->Eof(); d->Next()) {
        // Coordinates are compared exactly, so the rows of one location must repeat the very same
        // values; a difference in the last digit starts a new group.
        if (intOf(fModel) != model0 || FloatOr0(d, fX) != x0 || FloatOr0(d, fY) != y0)
            break;
        TLayerRec r;
        r.Position = intOf(fPos);
        if (r.Position != prevPos)
            ++AModels;
        prevPos = r.Position;
        r.Model = model0;
        r.Name = (fName < 0 || d->IsNull(fName)) ? QString() : d->AsString(fName);
        r.Ident = (fIdent < 0 || d->IsNull(fIdent)) ? QString() : d->AsString(fIdent);
        r.Easting = x0;
        r.Northing = y0;
        r.Rho = FloatOr0(d, fRho);
        r.Layer = intOf(fLayer);
        // The flag follows the last row read, as it is set again on each one. Without an elevation
        // column it keeps its starting value of true.
        if (fElev >= 0) {
            if (d->IsNull(fElev)) {
                r.Elevation = 0;
                ANullElevation = true;
            } else {
                r.Elevation = d->AsFloat(fElev);
                ANullElevation = false;
            }
        }
        r.Thickness = FloatOr0(d, fThick);
        r.DepTop = FloatOr0(d, fTop);
        r.DepBottom = FloatOr0(d, fBottom);
        r.Dataset = (fDataset < 0 || d->IsNull(fDataset)) ? -1 : d->AsInteger(fDataset);
        r.DaPosition = (fDaPos < 0 || d->IsNull(fDaPos)) ? -1 : d->AsInteger(fDaPos);
        r.Tag = (fTag < 0 || d->IsNull(fTag)) ? QString() : d->AsString(fTag);
        ALayers.push_back(std::move(r));
    }
    ACount = int(ALayers.size());
}

// Serves three layouts of one layer per row. Attribute wells are named by their primary key;
// grouped rows have a group key, with the primary key as position; ungrouped rows take the primary
// key as the group and 1 as position. A change of group, X or Y ends the call on that row.
void TekKvODVModels::ReadModelGeneric(TDataSet *d, const TekKvDatasetODVLayerFieldInfo &AMap, TLayerArray &ALayers,
                                      int &ACount, int &AModels, bool &ANullElevation)
{
    ACount = 0;
    AModels = 0;
    ANullElevation = true;
    const int fKey = FieldOf(d, AMap.FieldNamePrimaryKey);
    const int fLayerKey = FieldOf(d, AMap.FieldNameLayerKey);
    const int fGroup = FieldOf(d, AMap.FieldNameGroupKey);
    const int fX = FieldOf(d, AMap.FieldNameXPosition);
    const int fY = FieldOf(d, AMap.FieldNameYPosition);
    const int fElev = FieldOf(d, AMap.FieldNameElevation);
    const int fTop = FieldOf(d, AMap.FieldNameLayerTop);
    const int fBottom = FieldOf(d, AMap.FieldNameLayerBottom);
    const int fValue = FieldOf(d, AMap.FieldNameLayerValue);
    if (fKey < 0)
        throw kv::EKvError(
            QStringLiteral("The layer rows have no primary key field \"%1\"").arg(AMap.FieldNamePrimaryKey));
    const bool attrib = AMap.IsAttributeWell;
    const bool grouped = !attrib && AMap.HasGrouping() && fGroup >= 0;
    bool first = true;
    double x0 = 0, y0 = 0;
    QString prevGroup;
    qint64 prevModelKey = 0;
    int running = 0;
    for (; !d->Eof(); d->Next()) {
        // Rows without a key, and outside attribute wells those without a value, are passed over
        // before the group test, so they neither start nor end a group.
        if (d->IsNull(fKey))
            continue;
        const bool valueNull = fValue < 0 || d->IsNull(fValue);
        if (valueNull && !attrib)
            continue;
        const double x = FloatOr0(d, fX), y = FloatOr0(d, fY);
        QString group;
        qint64 modelKey = 1;
        if (attrib) {
            // The constant group means that only a change of coordinates separates one well from
            // the next.
            group = QStringLiteral("0");
            modelKey = 0;
        } else if (grouped) {
            group = d->IsNull(fGroup) ? QStringLiteral("0") : d->AsString(fGroup);
            modelKey = d->AsLargeInt(fKey);
        } else
            group = d->AsString(fKey);
        if (first) {
            x0 = x;
            y0 = y;
        } else if (group != prevGroup || x != x0 || y != y0)
            break;
        // Within a group a change of the primary key counts a further model at the same location.
        // Without grouping all rows up to the break form one model.
        if (grouped) {
            if (first ? modelKey != 0 : modelKey != prevModelKey)
                ++AModels;
        } else
            AModels = 1;
        first = false;
        prevGroup = group;
        prevModelKey = modelKey;
        TLayerRec r;
        if (attrib) {
            r.Name = r.Ident = d->AsString(fKey);
            // An attribute layer without a value is kept, so that its depths remain. NaN marks it,
            // and ComputeRhoRange leaves it out of the range.
            r.Rho = valueNull ? std::numeric_limits<double>::quiet_NaN() : d->AsFloat(fValue);
        } else {
            r.Name = QStringLiteral("Group no.") + group;
            r.Ident = QStringLiteral("Position no. ") + QString::number(modelKey);
            r.Rho = d->AsFloat(fValue);
        }
        r.Model = grouped ? GroupNumber(group) : (attrib ? 0 : GroupNumber(group));
        r.Position = std::int32_t(modelKey);
        r.Easting = x;
        r.Northing = y;
        ++running;
        // Rows without a layer number are numbered by a running count that starts at 1 for each
        // call.
        r.Layer = (fLayerKey >= 0 && !d->IsNull(fLayerKey)) ? d->AsInteger(fLayerKey) : running;
        if (fElev >= 0 && !d->IsNull(fElev)) {
            r.Elevation = d->AsFloat(fElev);
            ANullElevation = false;
        } else {
            r.Elevation = 0;
            ANullElevation = true;
        }
        r.DepTop = FloatOr0(d, fTop);
        r.DepBottom = FloatOr0(d, fBottom);
        // Thickness 0 repeats the mark of an open layer, so AddModelLayers treats a layer without
        // a bottom as open whether or not it works with depths.
        r.Thickness = r.DepBottom != 0 ? std::abs(r.DepBottom - r.DepTop) : 0;
        r.Tag = QStringLiteral("0");
        ALayers.push_back(std::move(r));
    }
    // Bottoms are derived only when the whole column is absent. A null in an existing column stays
    // 0 and so marks an open layer.
    if (fBottom < 0)
        FillLayerBottoms(ALayers);
    ACount = int(ALayers.size());
    if (ACount == 0)
        AModels = 0;
}

// Takes each bottom from the top of the next record, so the records must be in order of depth.
// Tops 0, 4 and 10 give bottoms 4, 10 and 10; the last record ends at its own top with thickness
// 0.
void TekKvODVModels::FillLayerBottoms(TLayerArray &ALayers)
{
    for (size_t i = 0; i < ALayers.size(); ++i) {
        TLayerRec &r = ALayers[i];
        if (i + 1 < ALayers.size()) {
            r.DepBottom = ALayers[i + 1].DepTop;
            r.Thickness = std::abs(r.DepBottom - r.DepTop);
        } else {
            r.DepBottom = r.DepTop;
            r.Thickness = 0;
        }
    }
}

// Each row is a whole model with one column per layer. Rows at the first row's coordinates form a
// group, and each of them adds one model and the same number of layer records, which lets
// AddModelsFromGroup average them.
void TekKvODVModels::ReadModelGeoSoft(TDataSet *d, const TekKvDatasetODVLayerColumnInfo &AMap, TLayerArray &ALayers,
                                      int &ACount, int &AModels, bool &ANullElevation)
{
    ACount = 0;
    AModels = 0;
    ANullElevation = true;
    if (d->Eof())
        return;
    const TArrayOfInteger &tops = AMap.ColLayerTopArray();
    const TArrayOfInteger &bottoms = AMap.ColLayerBottomArray();
    const TArrayOfInteger &values = AMap.ColLayerValueArray();
    // Without a stated number of layers, the number of value columns decides.
    const int nLayers = AMap.NoLayers > 0 ? AMap.NoLayers : int(values.size());
    const int nf = d->FieldCount();
    // Gives the column of layer i, or -1 when the list is too short or points outside the row set;
    // isNull then treats that like a null value.
    auto col = [nf](const TArrayOfInteger &A, int i) {
        return i < int(A.size()) && A[i] >= 0 && A[i] < nf ? A[i] : -1;
    };
    auto isNull = [d](int f) { return f < 0 || d->IsNull(f); };
    // A column number past the last field becomes -1. Negative numbers pass through, as FloatOr0
    // and isNull already take them as absent.
    const int fX = AMap.ColXPosition < nf ? AMap.ColXPosition : -1;
    const int fY = AMap.ColYPosition < nf ? AMap.ColYPosition : -1;
    const int fElev = AMap.HasElevation() && AMap.ColElevation < nf ? AMap.ColElevation : -1;
    const int fModel = AMap.ColModelKey < nf ? AMap.ColModelKey : -1;
    const int fGroup = AMap.HasGrouping() && AMap.ColGroupKey < nf ? AMap.ColGroupKey : -1;
    const double inf = InifiniteThickness();
    const double x0 = FloatOr0(d, fX), y0 = FloatOr0(d, fY);
    // A group whose very first value is null makes no model.
    if (isNull(col(values, 0))) {
        // The row must still be passed over, or the caller's loop would meet it again without end.
        // With both counts at 0 AddModelsFromGroup adds nothing.
        d->Next();
        return;
    }
    for (; !d->Eof(); d->Next()) {
        if (FloatOr0(d, fX) != x0 || FloatOr0(d, fY) != y0)
            break;
        const int key = isNull(fModel) ? 0 : d->AsInteger(fModel);
        TLayerRec base;
        // Without a group column the model key becomes the model number and the position is 1.
        // With one, the group gives the model number and the key becomes the position.
        if (fGroup < 0) {
            base.Model = key;
            base.Position = 1;
        } else {
            base.Model = isNull(fGroup) ? 0 : GroupNumber(d->AsString(fGroup));
            base.Position = key;
        }
        base.Name = QStringLiteral("Group no. ") + QString::number(base.Model);
        base.Ident = QStringLiteral("Position no. ") + QString::number(base.Position);
        base.Easting = x0;
        base.Northing = y0;
        if (fElev >= 0 && !d->IsNull(fElev)) {
            base.Elevation = d->AsFloat(fElev);
            ANullElevation = false;
        } else
            ANullElevation = true;
        for (int i = 0; i < nLayers; ++i) {
            TLayerRec r = base;
            r.Layer = i + 1;
            r.Tag = QString::number(i + 1);
            const int fv = col(values, i);
            // A null value repeats that of the record before it, or gives 0 when there is none.
            if (!isNull(fv))
                r.Rho = d->AsFloat(fv);
            else
                r.Rho = ALayers.empty() ? 0 : ALayers.back().Rho;
            const int ft = col(tops, i);
            // A layer without a top is placed one assumed thickness below the previous record's
            // top and ends another one deeper: after a top of 30, with an assumed 20, it runs from
            // 50 to 70. Its bottom column is not consulted. Only the very first record starts at 0
            // and goes on to the normal bottom rules.
            if (isNull(ft)) {
                if (ALayers.empty())
                    r.DepTop = 0;
                else {
                    r.DepTop = ALayers.back().DepTop + inf;
                    r.DepBottom = r.DepTop + inf;
                }
                if (!ALayers.empty()) {
                    r.Thickness = std::abs(r.DepBottom - r.DepTop);
                    ALayers.push_back(std::move(r));
                    continue;
                }
            } else
                r.DepTop = d->AsFloat(ft);
            // With bottom columns a null leaves 0, the mark of an open layer. Without them the
            // next layer's top closes this one, and the last layer, or one followed by a null top,
            // gets the assumed thickness.
            if (AMap.UseLayerBottoms) {
                const int fb = col(bottoms, i);
                r.DepBottom = isNull(fb) ? 0 : d->AsFloat(fb);
            } else if (i == nLayers - 1)
                r.DepBottom = r.DepTop + inf;
            else {
                const int fn = col(tops, i + 1);
                r.DepBottom = isNull(fn) ? r.DepTop + inf : d->AsFloat(fn);
            }
            r.Thickness = std::abs(r.DepBottom - r.DepTop);
            ALayers.push_back(std::move(r));
        }
        ++AModels;
    }
    ACount = int(ALayers.size());
}

// The rows sharing one id make exactly one model, so rows of the same id must be adjacent. The
// model count is therefore 0 or 1 and AddModelsFromGroup never averages here.
void TekKvODVModels::ReadModelPortalTable(TDataSet *d, const QString &AXField, const QString &AYField,
                                          TLayerArray &ALayers, int &ACount, int &AModels)
{
    ACount = 0;
    AModels = 0;
    if (d->Eof())
        return;
    const int fId = d->FindFieldIndex(QStringLiteral("id"));
    const int fLine = d->FindFieldIndex(QStringLiteral("line"));
    const int fLinePos = d->FindFieldIndex(QStringLiteral("lineposition"));
    const int fX = FieldOf(d, AXField);
    const int fY = FieldOf(d, AYField);
    const int fValue = d->FindFieldIndex(QStringLiteral("value"));
    const int fLayer = d->FindFieldIndex(QStringLiteral("layernum"));
    const int fElev = d->FindFieldIndex(QStringLiteral("elevation"));
    const int fTop = d->FindFieldIndex(QStringLiteral("layertop"));
    const int fBottom = d->FindFieldIndex(QStringLiteral("layerbottom"));
    if (fId < 0)
        throw kv::EKvError(QStringLiteral("The portal layer rows have no column \"id\""));
    const QString id0 = d->AsString(fId);
    for (; !d->Eof(); d->Next()) {
        if (d->AsString(fId) != id0)
            break;
        TLayerRec r;
        int group = 0, pos = 0;
        // Line and position are used only as a pair; when either is missing, both numbers stay 0.
        if (fLine >= 0 && fLinePos >= 0 && !d->IsNull(fLine) && !d->IsNull(fLinePos)) {
            group = GroupNumber(d->AsString(fLine));
            pos = d->AsInteger(fLinePos);
        }
        r.Name = QStringLiteral("Group no.") + QString::number(group);
        r.Ident = QStringLiteral("Position no. ") + QString::number(pos);
        r.Model = group;
        r.Position = pos;
        r.Easting = FloatOr0(d, fX);
        r.Northing = FloatOr0(d, fY);
        // The value is read as text and converted with a decimal point whatever the system's
        // locale. A missing value counts as 0, while text that is no number becomes -999999.
        const QString vt = (fValue < 0 || d->IsNull(fValue)) ? QStringLiteral("0") : d->AsString(fValue);
        bool ok = false;
        const double v = vt.trimmed().toDouble(&ok);
        r.Rho = ok ? v : -999999;
        r.Layer = (fLayer < 0 || d->IsNull(fLayer)) ? 0 : d->AsInteger(fLayer);
        r.Elevation = FloatOr0(d, fElev);
        // The sign of a depth is dropped, so -12.5 and 12.5 mean the same depth.
        r.DepTop = std::abs(FloatOr0(d, fTop));
        // Here -999999 marks a missing bottom until the loop below replaces it; 0 could not serve,
        // as it can also be read from a row.
        r.DepBottom = (fBottom < 0 || d->IsNull(fBottom)) ? -999999 : std::abs(d->AsFloat(fBottom));
        r.Tag = QStringLiteral("0");
        ALayers.push_back(std::move(r));
    }
    // A second pass is needed because a missing bottom depends on the following row. With tops 0
    // and 6 and no bottoms, the first layer ends at 6 with thickness 6, and the last gets 0, which
    // marks it as open. Rounding before the comparison makes the test independent of small
    // floating-point differences.
    for (size_t i = 0; i < ALayers.size(); ++i) {
        TLayerRec &r = ALayers[i];
        if (std::llround(r.DepBottom) == -999999)
            r.DepBottom = i + 1 < ALayers.size() ? ALayers[i + 1].DepTop : 0;
        r.Thickness = r.DepBottom != 0 ? std::abs(r.DepBottom - r.DepTop) : 0;
    }
    ACount = int(ALayers.size());
    AModels = ACount > 0 ? 1 : 0;
}

// ---- the portal's web API ----

bool TekKvODVModels::LoadModelsFromPortal(TekKvDatasetODV *ADataset)
{
    // A standard exception is logged, shown to the user and turned into false, so RefreshData
    // still carries out its display steps and leaves the cache as it was.
    try {
        const TekKalvoraGlobal *global = KalvoraGlobal();
        TfRestResources rest(nullptr, global ? global->PortalOnlineTimeout() : 60000);
        int portalId = 0;
        QString portalName, modelGuid, json, url;
        bool portalCoords = false;
        ADataset->GetPortalSettings(portalId, portalName, modelGuid, portalCoords);
        // The layers of the models inside the dataset's extent; the profiles
        // request serves the dataset's line profiles, not the models.
        const TqmExtent &extent = ADataset->GetExtent();
        WriteLogLine(QStringLiteral("Start API load: ") + DisplayName());
        if (!rest.GetODVModels(portalId, portalName, modelGuid, extent.MinX(), extent.MaxX(), extent.MinY(),
                               extent.MaxY(), portalCoords, ADataset->LoadEvery, 1, json, url))
            return false;
        return LoadModelsFromJson(ADataset, json);
    } catch (const std::exception &e) {
        WriteLogLine(
            QStringLiteral("The portal load of %1 failed: %2").arg(DisplayName(), QString::fromUtf8(e.what())));
        ADataset->ShowGetDataError(ADataset->GetSource(), QString::fromUtf8(e.what()));
    }
    return false;
}

// Follows the same course as LoadModelsFromPortal, but first needs the access settings of the
// GERDA source. When they cannot be had, the reason is shown and no request is sent.
bool TekKvODVModels::LoadModelsFromPortalGerda(TekKvDatasetODV *ADataset)
{
    try {
        const TekKalvoraGlobal *global = KalvoraGlobal();
        TfRestResources rest(nullptr, global ? global->PortalOnlineTimeout() : 60000);
        int portalId = 0;
        QString path, user, pwd, type, subType, edition, whyNot, json, url;
        if (!ADataset->GetNbSettingsGERDA(portalId, path, user, pwd, type, subType, edition, whyNot)) {
            ADataset->ShowGetDataError(ADataset->GetSource(), whyNot);
            return false;
        }
        const TqmExtent &extent = ADataset->GetExtent();
        WriteLogLine(QStringLiteral("Start API load: ") + DisplayName());
        if (!rest.GetODVModelsGERDA(path, portalId, user, pwd, edition, type, subType, extent.MinX(), extent.MaxX(),
                                    extent.MinY(), extent.MaxY(), ADataset->LoadEvery, json, url))
            return false;
        return LoadModelsFromJson(ADataset, json);
    } catch (const std::exception &e) {
        WriteLogLine(
            QStringLiteral("The portal load of %1 failed: %2").arg(DisplayName(), QString::fromUtf8(e.what())));
        ADataset->ShowGetDataError(ADataset->GetSource(), QString::fromUtf8(e.what()));
    }
    return false;
}

// ---- the portal's reply ----

namespace {

// The value at a path of the reply ("result.mdls[3].x"); raises naming the path.
QJsonValue JsonAt(const QJsonValue &ARoot, const QString &APath)
{
    // Walks down one step per match: "result.mdls[3]" takes member result, then member mdls, then
    // element 3. The first step that does not fit raises an error with the whole path, so the
    // message tells what was asked for.
    QJsonValue v = ARoot;
    static const QRegularExpression part(QStringLiteral("([^.\\[\\]]+)|\\[(\\d+)\\]"));
    auto it = part.globalMatch(APath);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The first group holds a member name, the second the digits of an index; each match fills
        // just one of them.
        if (!m.captured(1).isEmpty()) {
            if (!v.isObject() || !v.toObject().contains(m.captured(1)))
                throw kv::EKvError(QStringLiteral("The reply has no value at \"%1\"").arg(APath));
            v = v.toObject().value(m.captured(1));
        } else {
            const int i = m.captured(2).toInt();
            if (!v.isArray() || i >= v.toArray().size())
                throw kv::EKvError(QStringLiteral("The reply has no value at \"%1\"").arg(APath));
            v = v.toArray().at(i);
        }
    }
    return v;
}

// A number of the reply; null when the value is empty, "NaN" or "null".
bool JsonNumber(const QJsonValue &AValue, double &ANumber)
{
    // A member missing from a JSON object comes as undefined, so absent and null are treated
    // alike. Whenever the result is false, ANumber keeps the value it had.
    if (AValue.isNull() || AValue.isUndefined())
        return false;
    if (AValue.isDouble()) {
        ANumber = AValue.toDouble();
        return true;
    }
    // Numbers sent as text are accepted, so "12.5" gives 12.5. Text that is neither a number nor
    // one of the empty forms raises instead of passing as null.
    const QString t = AValue.toVariant().toString().trimmed();
    if (t.isEmpty() || t.compare(QStringLiteral("NaN"), Qt::CaseInsensitive) == 0
        || t.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    ANumber = t.toDouble(&ok);
    if (!ok)
        throw kv::EKvError(QStringLiteral("The reply holds \"%1\" where a number belongs").arg(t));
    return true;
}

// For numbers the reply must hold: a missing path and a null value both raise here, whereas
// JsonNumber lets its caller choose a substitute.
double JsonNumberAt(const QJsonValue &ARoot, const QString &APath)
{
    double v = 0;
    if (!JsonNumber(JsonAt(ARoot, APath), v))
        throw kv::EKvError(QStringLiteral("The reply has no number at \"%1\"").arg(APath));
    return v;
}

} // namespace

// Count, list and extent are checked before the first model is built, so a reply with a faulty
// head adds no models. Errors are raised to the portal loaders, which report them.
bool TekKvODVModels::LoadModelsFromJson(TekKvDatasetODV *ADataset, const QString &AText)
{
    NoClusters = -1;
    ClusterGUID = QUuid();
    FLastLoadComplete = true;
    if (!TekKvObject::RefreshData())
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8(), &err);
    if (doc.isNull())
        throw kv::EKvError(QStringLiteral("The reply is no JSON text: %1").arg(err.errorString()));
    const QJsonValue root(doc.object());
    // The count is checked as a number before it is made an integer: a count
    // that is no whole number of at most the models listed is refused.
    const double countValue = JsonNumberAt(root, QStringLiteral("result.count"));
    // Refuses 2.5, -1 and anything beyond the integer range. The range test must precede the
    // conversion, because converting a double that does not fit into an int is undefined in C++.
    if (!std::isfinite(countValue) || countValue < 0 || countValue != std::floor(countValue)
        || countValue > double(std::numeric_limits<int>::max()))
        throw kv::EKvError(
            QStringLiteral("The reply holds the model count %1, which is no whole number of models").arg(countValue));
    const int count = int(countValue);
    // The list is looked up only for a count above 0, so a reply without models may leave it out.
    // A value that is no array becomes an empty one and fails the next test.
    const QJsonArray mdls = count > 0 ? JsonAt(root, QStringLiteral("result.mdls")).toArray() : QJsonArray();
    if (count > mdls.size())
        throw kv::EKvError(QStringLiteral("The reply has no value at \"result.mdls[%1]\"").arg(mdls.size()));
    ADataset->ExtentSource() =
        TqmExtent(JsonNumberAt(root, QStringLiteral("result.minX")), JsonNumberAt(root, QStringLiteral("result.maxX")),
                  JsonNumberAt(root, QStringLiteral("result.minY")), JsonNumberAt(root, QStringLiteral("result.maxY")));
    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), count, 1000, count > 5000, true);
    const double inf = InifiniteThickness();
    try {
        for (int i = 0; i < count; ++i) {
            const QJsonObject p = mdls.at(i).toObject();
            const QString path = QStringLiteral("result.mdls[%1]").arg(i);
            const double x = JsonNumberAt(mdls.at(i), QStringLiteral("x"));
            const double y = JsonNumberAt(mdls.at(i), QStringLiteral("y"));
            double e = 0;
            if (!JsonNumber(p.value(QStringLiteral("e")), e))
                e = 0;
            auto s = CreateStack();
            auto *m = static_cast<TekKvODVModel *>(s.get());
            // The index in the list serves as the model number, so GetMetaTableKey gives "0_1",
            // "1_1" and so on. These keys match between loads only while the reply keeps its
            // order.
            m->ModelID = i;
            m->ModelPOS = 1;
            m->SetEasting(x);
            m->SetNorthing(y);
            m->SetElevation(e);
            m->SetOrigElevation(float(e));
            const QJsonArray lyrs = p.value(QStringLiteral("lyrs")).toArray();
            for (int j = 0; j < lyrs.size(); ++j) {
                const QJsonObject q = lyrs.at(j).toObject();
                double top = 0, bottom = 0, v = 0;
                if (!JsonNumber(q.value(QStringLiteral("t")), top))
                    throw kv::EKvError(QStringLiteral("The reply has no number at \"%1.lyrs[%2].t\"").arg(path).arg(j));
                bool infinite = false;
                // A missing bottom in the last layer makes it open, with the assumed thickness.
                // Any other layer ends at the top of the next one, so tops 0 and 7 give a bottom
                // of 7; if that top is missing too, the assumed thickness is used without the
                // Infinite flag.
                if (!JsonNumber(q.value(QStringLiteral("b")), bottom)) {
                    if (j == lyrs.size() - 1) {
                        bottom = top + inf;
                        infinite = true;
                    } else if (!JsonNumber(lyrs.at(j + 1).toObject().value(QStringLiteral("t")), bottom))
                        bottom = top + inf;
                }
                if (!JsonNumber(q.value(QStringLiteral("v")), v))
                    continue; // no layer, but its number is counted
                auto *l = static_cast<TekKvCylinderLayerODVInfo *>(m->CylinderLayerInfos()->Add(m));
                l->Rho = float(v);
                l->LayerNumber = std::uint16_t(j + 1);
                l->Top = float(top);
                l->Bottom = float(bottom);
                l->Infinite = infinite;
            }
            // Until here the model is owned by the local pointer, so an error in one of its layers
            // discards the half-built model instead of leaving it among the others.
            AddStack(std::move(s));
            fProgress->UpdateStatus();
            if (fProgress->Stopped()) {
                // A stop on the last model leaves nothing out, so the load still counts as
                // complete.
                FLastLoadComplete = i == count - 1;
                break;
            }
        }
    } catch (...) {
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
    // Takes the count from the reply, also after a stop, when fewer models were built.
    ADataset->ModelCount = count;
    return FLastLoadComplete;
}

// ---- statistics ----

void TekKvODVModels::ResetRhoRange()
{
    // The crossed limits mark a range not yet computed: the first real value replaces both. MinRho
    // and MaxRho search the models when they find these marks, and do so again on each call while
    // there is no value at all.
    FMinRho = 1e100;
    FMaxRho = -1e100;
}

void TekKvODVModels::ComputeRhoRange()
{
    ResetRhoRange();
    for (int i = 0; i < StackCount(); ++i) {
        const TekKvODVModel *m = Model(i);
        for (int l = 0; l < m->CylinderLayerInfos()->Count(); ++l) {
            const double r = m->Layer(l)->Rho;
            // NaN marks a layer without a value and takes no part in the range.
            if (std::isnan(r))
                continue;
            FMinRho = std::min(FMinRho, r);
            FMaxRho = std::max(FMaxRho, r);
        }
    }
}

double TekKvODVModels::MinRho()
{
    if (FMinRho >= 1e100)
        ComputeRhoRange();
    return FMinRho;
}

double TekKvODVModels::MaxRho()
{
    if (FMaxRho <= -1e100)
        ComputeRhoRange();
    return FMaxRho;
}

void TekKvODVModels::ResetLayerStatistics()
{
    // Here -999 means not computed yet; it differs from -1, which is a result of
    // ComputeLayerStatistics.
    FNoLayers = -999;
    FMaxNoLayers = -999;
    FLSIThicknessAllowed = false;
}

// FNoLayers becomes the layer count shared by all models, or -1 when counts differ or there are
// fewer than two models. The thickness flag is set only if each layer except the last differs from
// the first model by at least 0.001 somewhere. Thicknesses 5 and 8 in one model of three layers, 5
// and 9 in another, leave it false, as the first layer does not vary.
void TekKvODVModels::ComputeLayerStatistics()
{
    FLSIThicknessAllowed = false;
    const int count = StackCount();
    if (count <= 1) {
        FNoLayers = -1;
        if (count == 1)
            FMaxNoLayers = Stacks(0)->CylinderLayerInfos()->Count();
        return;
    }
    const TekKvCylinderLayerInfos *first = Stacks(0)->CylinderLayerInfos();
    const int n = first->Count();
    FNoLayers = FMaxNoLayers = n;
    std::vector<float> t(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        t[size_t(i)] = first->Items(i)->Thickness();
    std::vector<bool> varies(size_t(std::max(n - 1, 0)), false);
    // Needs a loop of its own: the next one returns at the first differing count, before all
    // models have been seen.
    for (int s = 1; s < count; ++s)
        FMaxNoLayers = std::max(FMaxNoLayers, Stacks(s)->CylinderLayerInfos()->Count());
    for (int s = 1; s < count; ++s) {
        const TekKvCylinderLayerInfos *infos = Stacks(s)->CylinderLayerInfos();
        if (infos->Count() != FNoLayers) {
            FNoLayers = -1;
            FLSIThicknessAllowed = false;
            return;
        }
        for (int i = 0; i + 1 < n; ++i)
            if (std::abs(infos->Items(i)->Thickness() - t[size_t(i)]) >= 0.001)
                varies[size_t(i)] = true;
    }
    // With one layer per model there is nothing to compare, and all_of on an empty list gives
    // true.
    FLSIThicknessAllowed = std::all_of(varies.begin(), varies.end(), [](bool b) { return b; });
}

int TekKvODVModels::NoLayers()
{
    if (FNoLayers == -999)
        ComputeLayerStatistics();
    return FNoLayers;
}

int TekKvODVModels::MaxNoLayers()
{
    if (FMaxNoLayers == -999)
        ComputeLayerStatistics();
    return FMaxNoLayers;
}

bool TekKvODVModels::LSIThicknessAllowed()
{
    // The flag has no value meaning unknown, so the layer count tells whether the statistics have
    // been computed.
    if (FNoLayers == -999)
        ComputeLayerStatistics();
    return FLSIThicknessAllowed;
}

// ---- display ----

void TekKvODVModels::UpdateColors()
{
    TekKvCylinderStacks::UpdateColors();
    UpdateMeshes();
}

void TekKvODVModels::UpdateSettings()
{
    // Attribute wells keep one radius at all depths. The flag is set before the base call so that
    // a radius asked for during it already follows the right rule.
    FSlopeActive = !IsAttributeWell();
    TekKvCylinderStacks::UpdateSettings();
}

float TekKvODVModels::LayerRadiusAt(float ADepth) const
{
    // Radius 10 with slope 0.5 gives 20 at depth 20; with the slope inactive it stays 10.
    return float(FSlopeActive ? Radius + Slope * ADepth : Radius);
}

void TekKvODVModels::UpdateInclination()
{
    TekKvCylinderStacks::UpdateInclination();
    if (!IncActive) {
        // Without inclination each model gets the upright normal; Y is the vertical axis here.
        for (int i = 0; i < StackCount(); ++i)
            Stacks(i)->SetIncNormal(osg::Vec4f(0, 1, 0, 0));
        return;
    }
    const TekSurfaceNormalFn &normalAt = SurfaceNormal();
    if (IncNormSurfaceName.isEmpty() || !normalAt)
        return;
    // The first model's location is tried before the progress display opens. If no normal is found
    // there, the models keep the inclination they had.
    osg::Vec3d probe;
    if (StackCount() > 0
        && !normalAt(IncNormSurfaceName, Stacks(0)->Easting(), Stacks(0)->Northing(), IncNormSurfaceRad, probe))
        return; // no surface of that name
    fProgress->Initialize(QStringLiteral("Updating inclination for ") + DisplayName(), StackCount(), 100, true, true);
    for (int i = 0; i < StackCount(); ++i) {
        TekKvCylinderStack *s = Stacks(i);
        // Angle and direction return to 0 first, so a model off the surface does not keep an
        // earlier inclination.
        s->SetIncAngle(0);
        s->SetIncDirection(0);
        osg::Vec3d n(0, 1, 0);
        if (normalAt(IncNormSurfaceName, s->Easting(), s->Northing(), IncNormSurfaceRad, n)) {
            s->SetIncNormal(osg::Vec4f(float(n.x()), float(n.y()), float(n.z()), 0));
            // h is the horizontal length of the normal, so atan2(h, n.y()) is its tilt from the
            // vertical: 0 for an upright normal and a quarter of pi for (1, 1, 0).
            const double h = std::sqrt(n.x() * n.x() + n.z() * n.z());
            const double angle = 90 - AngleToAzimuth(std::atan2(h, n.y()));
            // Rounding residue is set to exactly 0, because the next test compares with 0 and an
            // upright model has no direction.
            s->SetIncAngle(float(std::abs(angle) < 1e-9 ? 0 : angle));
            if (s->IncAngle() != 0)
                s->SetIncDirection(float(AngleToAzimuth(VectorAngle(-n.x(), n.z()))));
        }
        fProgress->UpdateStatus();
        // After a stop the remaining models keep their earlier inclination.
        if (fProgress->Stopped())
            break;
    }
    fProgress->Hide();
}

// Takes over display and surface fit settings only; data, colours and slope stay the object's own.
// Null changes nothing.
void TekKvODVModels::UpdateSettingsAttributeWell(TekKvCylinderStacks *AWells)
{
    if (!AWells)
        return;
    ProWidth = AWells->ProWidth;
    ProLayersOutline = AWells->ProLayersOutline;
    ProLabelLayer = AWells->ProLabelLayer;
    ProLabelProj = AWells->ProLabelProj;
    ProLabelID = AWells->ProLabelID;
    SetInifiniteThickness(AWells->InifiniteThickness());
    FitToSurface = AWells->FitToSurface;
    FitToSurfaceName = AWells->FitToSurfaceName;
    FitToSurfaceOnlyNull = AWells->FitToSurfaceOnlyNull;
    LabelTopSettings()->Visible = AWells->LabelTopSettings()->Visible;
    LabelTopSettings()->Rotate = AWells->LabelTopSettings()->Rotate;
    LabelLayerSettings()->Visible = AWells->LabelLayerSettings()->Visible;
}

void TekKvODVModels::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvCylinderStacks::ObjectChanged(AKvObject);
    if (!AKvObject || AKvObject->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) != 0)
        return;
    // The two tests are independent, since one surface can serve both for the fit and for the
    // inclination.
    if (AKvObject->DisplayName().compare(FitToSurfaceName, Qt::CaseInsensitive) == 0)
        UpdateMeshes();
    // An empty name means that no surface is chosen; without this test it would match a surface
    // whose display name is empty.
    if (!IncNormSurfaceName.isEmpty()
        && AKvObject->DisplayName().compare(IncNormSurfaceName, Qt::CaseInsensitive) == 0) {
        UpdateFit();
        UpdateInclination();
        UpdateVerticalScale();
    }
}

void TekKvODVModels::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvCylinderStacks::ObjectNameChanged(AKvObject, AOldName, ANewName);
    // The surface is found by name, so the stored name must follow a renaming or UpdateInclination
    // would no longer reach it.
    if (AKvObject && AKvObject->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0
        && IncNormSurfaceName.compare(AOldName, Qt::CaseInsensitive) == 0)
        IncNormSurfaceName = ANewName;
}

QObject *TekKvODVModels::CreateEditor()
{
    // Without a registered editor for this class the one of the base class is used.
    if (KvObjectEditors().Has(QStringLiteral("TekKvODVModels")))
        return KvObjectEditors().Create(QStringLiteral("TekKvODVModels"), this);
    return TekKvCylinderStacks::CreateEditor();
}

// Cuts each model into slices of AInterval and gives each slice the resistivity weighted by
// thickness. With interval 5 and layers 0 to 3 of 10 and 3 to 20 of 50, the first slice gets 0.6 *
// 10 + 0.4 * 50 = 26. Blanked models, models without layers and models shallower than one interval
// give no samples.
std::unique_ptr<TqmCoords> TekKvODVModels::SampleModels(double AInterval) const
{
    auto r = std::make_unique<TqmCoords>();
    // Written as a negation so that NaN is refused as well, which a test for 0 or less would let
    // through.
    if (!(AInterval > 0))
        return r;
    const double d = AInterval;
    for (int i = 0; i < StackCount(); ++i) {
        const TekKvODVModel *m = Model(i);
        if (m->Blanked() || m->CylinderLayerInfos()->Count() == 0)
            continue;
        const double depth = m->Depth();
        if (depth < d)
            continue;
        // The number of slices is rounded: at interval 5 a depth of 12 gives 2 and a depth of 13
        // gives 3. An exact half goes to the even number, so 12.5 gives 2.
        const int k = int(RoundHalfEven(depth / d));
        for (int j = 0; j < k; ++j) {
            const double top = j * d, bottom = (j + 1) * d, mid = (top + bottom) / 2;
            double value = 0;
            for (int l = 0; l < m->CylinderLayerInfos()->Count(); ++l) {
                const TekKvCylinderLayerODVInfo *L = m->Layer(l);
                const double lt = L->Top, lb = L->Bottom;
                // The share of the slice that the layer fills. In order the cases are: the layer
                // ends inside the slice, covers it, lies within it, or starts inside it. A layer
                // that does not touch the slice keeps 0.
                double w = 0;
                if (lt <= top && lb > top && lb < bottom)
                    w = (lb - top) / d;
                else if (lt <= top && lb >= bottom)
                    w = 1;
                else if (lt > top && lb < bottom)
                    w = (lb - lt) / d;
                else if (lt > top && lt < bottom && lb >= bottom)
                    w = (bottom - lt) / d;
                value += L->Rho * w;
            }
            // The sample lies at the middle of its slice: under elevation 100, the slice from 0 to
            // 5 is placed at 97.5.
            r->AddNew(m->Easting(), m->Northing(), m->Elevation() - mid, value, m->ModelName);
        }
    }
    return r;
}

QString TekKvODVModels::SampleIntervalDialogKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvODVModels"), QStringLiteral("SampleInterval"));
}

double TekKvODVModels::StoredSampleInterval()
{
    // Stands when there is no registry to ask.
    double interval = 5;
    if (TqmRegistry *reg = ProgramRegistry())
        interval = reg->GetValue(SampleIntervalKey(), QStringLiteral("SampleInterval"), interval);
    return interval > 0 ? interval : 5; // a kept interval of 0 or less is not usable
}

// The caller owns the returned points. Null means that the dialog was cancelled; models that give
// no samples return an empty set instead.
TqmCoords *TekKvODVModels::GetPointData(bool ShowValueDialog, QString &GetPointDataInfo)
{
    double interval = StoredSampleInterval();
    if (ShowValueDialog)
        if (QObject *dialog = KvObjectEditors().Create(SampleIntervalDialogKey(), this)) {
            IekKvSceneUi *ui = SceneUi();
            // Without a scene interface the dialog cannot be run and counts as accepted, so its
            // preset interval is used. The value is read before the dialog is deleted.
            const bool ok = !ui || ui->RunDialog(dialog);
            if (ok)
                interval = dialog->property("sampleInterval").toDouble();
            delete dialog;
            if (!ok)
                return nullptr;
        }
    // Qt gives 0 for a property that is missing or no number; in that case the stored interval is
    // taken again.
    if (!(interval > 0))
        interval = StoredSampleInterval();
    GetPointDataInfo = QStringLiteral("Resistivity");
    return SampleModels(interval).release();
}

// ---- persistence ----

void TekKvODVModels::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvCylinderStacks::SaveXML(XMLDocument, ObjectNode);
    QDomElement &n = ObjectNode;
    FColorScale.SaveXML(XMLDocument, n, QStringLiteral("ColorsScale"));
    XMLWriteFloatDecimals(n, QStringLiteral("Slope"), Slope, 2);
    // The fields are written as they stand, not through MinRho() or NoLayers(), so saving starts
    // no computation. A range not yet computed goes out with its mark values.
    XMLWriteFloatDecimals(n, QStringLiteral("MinRho"), FMinRho, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("MaxRho"), FMaxRho, 2);
    XMLWriteBool(n, QStringLiteral("UseDepths"), UseDepths);
    XMLWriteBool(n, QStringLiteral("StacksVisible"), GLStacks()->Visible());
    XMLWriteBool(n, QStringLiteral("MeshesVisible"), FGLMeshes->Visible());
    XMLWriteFloat(n, QStringLiteral("MeshesSearchRad"), MeshesSearchRad);
    XMLWriteFloat(n, QStringLiteral("MeshesMaxDist"), MeshesMaxDist);
    XMLWriteString(n, QStringLiteral("DataType"), DataType);
    XMLWriteString(n, QStringLiteral("DataSubType"), DataSubType);
    XMLWriteString(n, QStringLiteral("IncNormSurfaceName"), IncNormSurfaceName);
    XMLWriteFloat(n, QStringLiteral("IncNormSurfaceRad"), IncNormSurfaceRad);
    XMLWriteInteger(n, QStringLiteral("MeshesShowEvery"), MeshesShowEvery);
    XMLWriteBool(n, QStringLiteral("LSIThicknessAllowed"), FLSIThicknessAllowed);
    XMLWriteInteger(n, QStringLiteral("NoLayers"), FNoLayers);
    // The names in the file differ from the member names. LoadXML reads the same names, so
    // changing one side alone would lose the setting.
    XMLWriteFloat(n, QStringLiteral("FSnapSTD"), SnapSTD);
    XMLWriteString(n, QStringLiteral("FSnapPrefix"), SnapPrefix);
}

void TekKvODVModels::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvCylinderStacks::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    // An object stored without a colour scale keeps the present one.
    if (!XMLFindChildNode(n, QStringLiteral("ColorsScale")).isNull())
        FColorScale.LoadXML(XMLDocument, n, QStringLiteral("ColorsScale"), sep);
    Slope = XMLReadFloat(n, QStringLiteral("Slope"), Slope, sep);
    FMinRho = XMLReadFloat(n, QStringLiteral("MinRho"), FMinRho, sep);
    FMaxRho = XMLReadFloat(n, QStringLiteral("MaxRho"), FMaxRho, sep);
    UseDepths = XMLReadBool(n, QStringLiteral("UseDepths"), UseDepths);
    GLStacks()->SetVisible(XMLReadBool(n, QStringLiteral("StacksVisible"), GLStacks()->Visible()));
    FGLMeshes->SetVisible(XMLReadBool(n, QStringLiteral("MeshesVisible"), FGLMeshes->Visible()));
    MeshesSearchRad = XMLReadFloat(n, QStringLiteral("MeshesSearchRad"), MeshesSearchRad, sep);
    MeshesMaxDist = XMLReadFloat(n, QStringLiteral("MeshesMaxDist"), MeshesMaxDist, sep);
    DataType = XMLReadString(n, QStringLiteral("DataType"), DataType);
    DataSubType = XMLReadString(n, QStringLiteral("DataSubType"), DataSubType);
    IncNormSurfaceName = XMLReadString(n, QStringLiteral("IncNormSurfaceName"), IncNormSurfaceName);
    IncNormSurfaceRad = XMLReadFloat(n, QStringLiteral("IncNormSurfaceRad"), IncNormSurfaceRad, sep);
    MeshesShowEvery = XMLReadInteger(n, QStringLiteral("MeshesShowEvery"), MeshesShowEvery);
    FLSIThicknessAllowed = XMLReadBool(n, QStringLiteral("LSIThicknessAllowed"), FLSIThicknessAllowed);
    FNoLayers = XMLReadInteger(n, QStringLiteral("NoLayers"), FNoLayers);
    SnapSTD = XMLReadFloat(n, QStringLiteral("FSnapSTD"), SnapSTD, sep);
    SnapPrefix = XMLReadString(n, QStringLiteral("FSnapPrefix"), SnapPrefix);
}

void TekKvODVModels::AfterLoadObject()
{
    TekKvCylinderStacks::AfterLoadObject();
    // Comes after the base step, so the meshes are updated with the loaded settings, such as
    // search radius and largest distance, in place.
    UpdateMeshes();
}

void RegisterODVModelsKvObjectClasses()
{
    // The classes of the base stacks are registered along with this one, so a caller need not do
    // it separately. The factory below passes the given owner to the constructor.
    RegisterStacksKvObjectClasses();
    RegisterKvObjectClass(QStringLiteral("TekKvODVModels"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvODVModels(o); });
}
