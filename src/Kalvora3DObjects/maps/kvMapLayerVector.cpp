#include "kvMapLayerVector.h"

#include "kvMap.h"
#include "kvMapDataSources.h"
#include "kvUserQuestion.h"
#include "qmTatukUtils.h"
#include "qmTypes.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvObject.h"
#include "kvWells.h"

#include <QFileInfo>

TekKvMapLayerVector::TekKvMapLayerVector(TekKvMap *AKvMap) : TekKvMapLayer(AKvMap)
{
    FSelectable = true;
}

void TekKvMapLayerVector::InitGISLayer()
{
    if (!FGISLayer)
        SetGISLayer(std::make_unique<TkvGisLayerVector>());
    TekKvMapLayer::InitGISLayer();
}

bool TekKvMapLayerVector::GetEditorEnabled() const
{
    return FMapLayerBase == TekKvMapLayerBase::mlbDataset || FMapLayerBase == TekKvMapLayerBase::mlbExternal;
}

QColor TekKvMapLayerVector::Color() const
{
    return FGISLayer ? FGISLayer->Params.MarkerColor : QColor();
}

void TekKvMapLayerVector::SetColor(const QColor &AColor)
{
    if (FGISLayer)
        FGISLayer->Params.MarkerColor = AColor;
}

void TekKvMapLayerVector::RefreshDataDataset()
{
    IekKvMapDatasets *d = KvMapDatasets();
    if (!d || !d->DatasetExists(FDatasetName) || !d->DatasetOnline(FDatasetName))
        return;
    try {
        // Wells: one point per well; point tables: one per row with its columns.
        auto table = std::make_unique<TkvGisLayerVector>();
        if (d->GetWells(FDatasetName, FDisplayName, *table) || d->GetTable(FDatasetName, FDisplayName, *table)) {
            UnloadData();
            SetGISLayer(std::move(table));
            InitGISLayer();
            AddGISLayerToViewer(FGISLayer.get());
            return;
        }
        TqmCoords coords;
        const bool hasPoints = d->GetPoints(FDatasetName, coords);
        UnloadData();
        InitGISLayer();
        AddGISLayerToViewer(FGISLayer.get());
        if (hasPoints) {
            GISLayerVector()->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString, 256);
            AddCoordsAsShapes(GISLayerVector(), &coords, true, TkvGisShapeType::stPoint, QString());
        }
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("dataset ") + FDatasetName, e);
    }
}

void TekKvMapLayerVector::RefreshDataObject()
{
    TekKvObject *obj = FindKvObject();
    if (!obj)
        return;
    if (auto *wells = dynamic_cast<TekKvWells *>(obj)) {
        // One point per well.
        try {
            UnloadData();
            InitGISLayer();
            AddGISLayerToViewer(FGISLayer.get());
            TkvGisLayerVector *v = GISLayerVector();
            v->SupportedShapes = {TkvGisShapeType::stPoint};
            v->DefaultShapeType = TkvGisShapeType::stPoint;
            v->AddField(QStringLiteral("BoreholeName"), TkvGisFieldType::ftString, 256);
            v->AddField(QStringLiteral("Borehole"), TkvGisFieldType::ftString, 256);
            v->AddField(QStringLiteral("XUTM"), TkvGisFieldType::ftFloat);
            v->AddField(QStringLiteral("YUTM"), TkvGisFieldType::ftFloat);
            v->AddField(QStringLiteral("Elevation"), TkvGisFieldType::ftFloat);
            for (int i = 0; i < wells->StackCount(); ++i) {
                const TekKvCylinderStack *well = wells->Stacks(i);
                TkvGisShape *shape = v->CreateShape(TkvGisShapeType::stPoint);
                shape->AddPart();
                shape->AddPoint(well->Easting(), well->Northing());
                v->SetField(shape, QStringLiteral("BoreholeName"), well->TopLabelText());
                v->SetField(shape, QStringLiteral("Borehole"), well->IDStr());
                v->SetField(shape, QStringLiteral("XUTM"), well->Easting());
                v->SetField(shape, QStringLiteral("YUTM"), well->Northing());
                v->SetField(shape, QStringLiteral("Elevation"), well->Elevation());
            }
        } catch (const std::exception &e) {
            UnloadAfterError(QStringLiteral("object ") + FObjectDisplayName, e);
        }
        return;
    }
    FEditable = false;
    QString info;
    std::unique_ptr<TqmCoords> coords(obj->GetPointData(false, info));
    if (!coords)
        return;
    try {
        UnloadData();
        InitGISLayer();
        AddGISLayerToViewer(FGISLayer.get());
        GISLayerVector()->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString, 256);
        TkvGisShapeType type = TkvGisShapeType::stUnknown;
        switch (FObjectType) {
        case TekKvObjectType::otCylinderZ:
        case TekKvObjectType::otPseudoWell: type = TkvGisShapeType::stPoint; break;
        case TekKvObjectType::otFence:
        case TekKvObjectType::otFenceProfile:
        case TekKvObjectType::otMovement:
        case TekKvObjectType::otFenceProfileSegy: type = TkvGisShapeType::stArc; break;
        case TekKvObjectType::otFenceRegion: type = TkvGisShapeType::stPolygon; break;
        default: break;
        }
        if (type == TkvGisShapeType::stUnknown)
            return;
        TkvGisShape *shape = AddCoordsAsShapes(GISLayerVector(), coords.get(), true, type, obj->DisplayName());
        if (shape) {
            shape->Tag = obj;
            FEditable = FObjectType == TekKvObjectType::otFenceProfile || FObjectType == TekKvObjectType::otFenceRegion;
        }
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("object ") + FObjectDisplayName, e);
    }
}

void TekKvMapLayerVector::SaveCache()
{
    TkvGisLayerVector *v = GISLayerVector();
    if (!v || !FKvMap)
        return;
    FKvMap->InitCacheFileNameShort(FCacheFileNameShort, QStringLiteral(".shp"));
    TekKvCacheManager *cm = FKvMap->CacheManager();
    if (!cm)
        return;
    TekKvCacheFile *cf = cm->GetCacheFile(FCacheFileNameShort, true);
    const QString full = cf->FileNameFull();
    Tatuk_DeleteShapeFiles(full);
    // Only what lies in the scene is cached.
    const TkvGisExtent scene = GetSceneExtent();
    const bool clip = scene.Width() > 0 && scene.Height() > 0;
    v->SaveShapeFile(full, clip ? &scene : nullptr, FKvMap->GIS() ? FKvMap->GIS()->Epsg() : 0);
    const QFileInfo fi(full);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    QFile::remove(base + QStringLiteral(".fld"));
    QFile::remove(base + QStringLiteral(".rtree"));
}

void TekKvMapLayerVector::LoadCacheFrom(const QString &AFileName)
{
    TkvGisLayerVector shp;
    shp.Path = AFileName;
    shp.Open();
    auto mem = std::make_unique<TkvGisLayerVector>();
    SetGISLayer(std::move(mem));
    InitGISLayerNames(FGISLayer.get());
    CopyShapesFrom(GISLayerVector(), &shp, true);
    GISLayerVector()->SetMustSave(false);
    AddGISLayerToViewer(FGISLayer.get());
    LoadGISConfig();
    RestoreHierarchyGroup();
}

void TekKvMapLayerVector::LoadCache()
{
    if (FGISLayer || !FKvMap)
        return;
    TekKvCacheManager *cm = FKvMap->CacheManager();
    const int version = cm ? cm->VersionRead() : 1;
    if (version == 1) {
        if (FMapLayerBase == TekKvMapLayerBase::mlbExternal && GetOnline()) {
            RefreshData();
            return;
        }
        if (cm && !FCacheFileNameShort.isEmpty() && cm->CacheFileExists(FCacheFileNameShort))
            LoadCacheFrom(cm->GetCacheFile(FCacheFileNameShort, false)->FileNameFull());
    } else if (version == 0) {
        const QString old = GetCacheFileName(QStringLiteral(".shp"));
        if (QFileInfo::exists(old)) {
            LoadCacheFrom(old);
            Tatuk_DeleteShapeFiles(old);
            SaveCache();
        }
    }
}

TekKvMapLayerVectorSHP::TekKvMapLayerVectorSHP(TekKvMap *AKvMap) : TekKvMapLayerVector(AKvMap)
{
    FEditable = false;
}

void TekKvMapLayerVectorSHP::RefreshDataExternal()
{
    TekKvMapLayerVector::RefreshDataExternal();
    const QFileInfo fi(FExternalFileName);
    FEditable = fi.exists() && fi.isWritable();
}

bool TekKvMapLayerVectorSHP::HasPendingEdits() const
{
    TkvGisLayerVector *v = GISLayerVector();
    return v && v->MustSave() && FMapLayerBase == TekKvMapLayerBase::mlbExternal;
}

void TekKvMapLayerVectorSHP::SaveEdits()
{
    if (!HasPendingEdits())
        return;
    TkvGisLayerVector *v = GISLayerVector();
    v->Path = GetExternalFileName();
    v->SaveData();
}

void TekKvMapLayerVectorSHP::SaveEditsPromt()
{
    if (!HasPendingEdits())
        return;
    const TModalResult r = AskUser(QStringLiteral("The map layer \"%1\" has unsaved edits.\r\rSave them into %2?")
                                       .arg(GetDisplayName(), GetExternalFileName()),
                                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    if (r != TModalResult::mrYes)
        return;
    try {
        SaveEdits();
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Map layer %1: edits not saved: %2").arg(FDisplayName, QString::fromUtf8(e.what())));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TekKvMapLayerVectorSHP::SaveCache()
{
    SaveEditsPromt();
    TekKvMapLayerVector::SaveCache();
}

TekKvMapLayerVectorWFS::TekKvMapLayerVectorWFS(TekKvMap *AKvMap) : TekKvMapLayerVector(AKvMap)
{
    FMapLayerBase = TekKvMapLayerBase::mlbWeb;
    FMapWebType = TekKvMapWebType::mwtWFS;
}
