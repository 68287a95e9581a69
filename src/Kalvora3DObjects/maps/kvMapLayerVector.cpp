/*
 * Fills vector map layers from datasets, scene objects, groups of fence profiles, shape files and
 * the map's cache. A refresh generally unloads the old GIS layer, creates or installs a new one,
 * adds it to the viewer and then adds fields and shapes. The base of the vector layers also writes
 * its shapes to a cached shape file and reads them back into memory when the source is not loaded
 * directly. The shape-file variant adds user edits, which stay pending in the GIS layer's MustSave
 * flag until they are written to the source file. FEditable, set during the refreshes, tells
 * whether the shapes may be changed.
 */
#include "kvMapLayerVector.h"
#include "kvFenceProfile.h"

#include "kvMap.h"
#include "kvMapDataSources.h"
#include "kvMapFenceShapes.h"
#include "kvUserQuestion.h"
#include "qmTatukUtils.h"
#include "qmTypes.h"
#include "kvCacheFile.h"
#include "kvColor.h"
#include "kvCacheManager.h"
#include "kvObject.h"
#include "kvLogs.h"
#include "kvODVModels.h"
#include "kvWells.h"
#include "kvXYZPoints.h"

#include <QFileInfo>

TekKvMapLayerVector::TekKvMapLayerVector(TekKvMap *AKvMap) : TekKvMapLayer(AKvMap)
{
    FSelectable = true;
}

// Creates a layer only when there is none. RefreshDataDataset depends on this: it installs a
// filled table first and then calls here, and a replacement would throw the rows away.
void TekKvMapLayerVector::InitGISLayer()
{
    if (!FGISLayer)
        SetGISLayer(std::make_unique<TkvGisLayerVector>());
    TekKvMapLayer::InitGISLayer();
}

// Object and web layers, and layers without a source kind, report false.
bool TekKvMapLayerVector::GetEditorEnabled() const
{
    return FMapLayerBase == TekKvMapLayerBase::mlbDataset || FMapLayerBase == TekKvMapLayerBase::mlbExternal;
}

// The marker colour stands for the whole layer. Without a GIS layer the result is an invalid
// QColor, so callers can tell "no colour" from black.
QColor TekKvMapLayerVector::Color() const
{
    return FGISLayer ? FGISLayer->Params.MarkerColor : QColor();
}

// The colour is stored only in the GIS layer's parameters, so a call made before that layer exists
// has no effect.
void TekKvMapLayerVector::SetColor(const QColor &AColor)
{
    if (FGISLayer)
        FGISLayer->Params.MarkerColor = AColor;
}

void TekKvMapLayerVector::RefreshDataDataset()
{
    // These checks come before anything is unloaded. A dataset that is missing, offline or of type
    // 0 therefore leaves the layer as it was.
    IekKvMapDatasets *d = KvMapDatasets();
    if (!d || !d->DatasetExists(FDatasetName) || !d->DatasetOnline(FDatasetName) || d->DatasetType(FDatasetName) == 0)
        return;
    try {
        // Wells: one point per well; point tables: one per row with its
        // columns; 1D models: one per model.
        auto table = std::make_unique<TkvGisLayerVector>();
        // The three readers are tried in turn and the first that returns true wins, because ||
        // stops there. They fill a separate table, so the current layer stays in place while the
        // data is being read.
        if (d->GetWells(FDatasetName, FDisplayName, *table) || d->GetTable(FDatasetName, FDisplayName, *table)
            || d->GetModels(FDatasetName, FDisplayName, *table)) {
            table->SupportedShapes = {TkvGisShapeType::stPoint};
            table->DefaultShapeType = TkvGisShapeType::stPoint;
            // The order matters: the old layer is unloaded, the filled table takes its place, and
            // InitGISLayer then finds a layer and keeps it. The table pointer is empty after the
            // move, so later steps go through FGISLayer.
            UnloadData();
            SetGISLayer(std::move(table));
            InitGISLayer();
            AddGISLayerToViewer(FGISLayer.get());
            return;
        }
        // Reached when none of the three readers took the dataset. Points and shapes are fetched
        // before the old layer is unloaded.
        const auto kind = static_cast<TekKvMapDatasetKind>(d->MapDataType(FDatasetName));
        TqmCoords coords;
        const bool hasPoints = kind == TekKvMapDatasetKind::Points && d->GetPoints(FDatasetName, coords);
        std::unique_ptr<TkvGisLayerVector> shapes =
            kind == TekKvMapDatasetKind::Shapes ? d->GetShapes(FDatasetName) : nullptr;
        // If neither points nor shapes came back, the steps below leave an empty layer in the
        // viewer.
        UnloadData();
        InitGISLayer();
        AddGISLayerToViewer(FGISLayer.get());
        if (hasPoints) {
            GISLayerVector()->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString, 256);
            AddCoordsAsShapes(GISLayerVector(), &coords, true, TkvGisShapeType::stPoint, QString());
        } else if (shapes) {
            // The source layer is still owned by the local pointer and goes away at the end of
            // this block, so its shapes are copied rather than linked.
            CopyShapesFrom(GISLayerVector(), shapes.get(), true);
        }
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("dataset ") + FDatasetName, e);
    }
}

namespace {
using TFieldDef = TekKvMapLayerVector::TFieldDef;
// Short names for the three field types, so that the field lists below can be read as tables.
constexpr TkvGisFieldType S = TkvGisFieldType::ftString, F = TkvGisFieldType::ftFloat, N = TkvGisFieldType::ftNumber;
} // namespace

// Replaces the current GIS layer with an empty point layer that has the given fields. The pointer
// returned is owned by FGISLayer and must not be kept beyond the next refresh or unload.
TkvGisLayerVector *TekKvMapLayerVector::BeginPointLayer(std::initializer_list<TFieldDef> AFields)
{
    UnloadData();
    InitGISLayer();
    AddGISLayerToViewer(FGISLayer.get());
    TkvGisLayerVector *v = GISLayerVector();
    v->SupportedShapes = {TkvGisShapeType::stPoint};
    v->DefaultShapeType = TkvGisShapeType::stPoint;
    // The width depends on the type: 256 for text, 10 for whole numbers and 0 for floating-point
    // fields.
    for (const TFieldDef &f : AFields)
        v->AddField(QLatin1String(f.Name), f.Type, f.Type == S ? 256 : (f.Type == N ? 10 : 0));
    return v;
}

// Adds one point with its attribute values. The part has to exist before the point is added to it,
// and the keys in AValues should be fields the layer was given beforehand. The shape belongs to
// the layer; the pointer is returned so that the caller can set its colour.
TkvGisShape *TekKvMapLayerVector::AddPointShape(TkvGisLayerVector *ALayer, double AEasting, double ANorthing,
                                                std::initializer_list<std::pair<const char *, QVariant>> AValues)
{
    TkvGisShape *shape = ALayer->CreateShape(TkvGisShapeType::stPoint);
    shape->AddPart();
    shape->AddPoint(AEasting, ANorthing);
    for (const auto &v : AValues)
        ALayer->SetField(shape, QLatin1String(v.first), v.second);
    return shape;
}

// Reduces the scene's solid symbols to flat ones: a sphere or disk becomes a circle, a cone a
// triangle. An unlisted or unknown value gives a square, so the result is always drawable.
TkvGisMarkerShape TekKvMapLayerVector::MarkerShapeOf(int APointType)
{
    switch (APointType) {
    case pskSphere:
    case pskCylinder:
    case pskDisk:
    case pskPipe: return TkvGisMarkerShape::msCircle;
    case pskCone: return TkvGisMarkerShape::msTriangle;
    case pskDodecahedron:
    case pskIcosahedron: return TkvGisMarkerShape::msDiamond;
    default: return TkvGisMarkerShape::msSquare;
    }
}

// The names used here match the field list that RefreshDataObject passes to BeginPointLayer for
// point sets. A field added, renamed or removed in one place has to be changed in the other too.
// Elevation carries OrigElevation, and Accepted is written as 1 or 0 because its field is numeric.
TkvGisShape *TekKvMapLayerVector::AddXYZPointShape(TkvGisLayerVector *ALayer, const TekXYZPoint &APoint,
                                                   const TekKvXYZPoints *APoints)
{
    TkvGisShape *shape = AddPointShape(ALayer, APoint.Easting, APoint.Northing,
                                       {{"UID", APoint.Uid.toString(QUuid::WithBraces).toUpper()},
                                        {"ID", APoint.IDStr},
                                        {"Easting", APoint.Easting},
                                        {"Northing", APoint.Northing},
                                        {"Elevation", double(APoint.OrigElevation)},
                                        {"ElevationSTD", APoint.ElevationSTD},
                                        {"ValueColor", double(APoint.ValueColor)},
                                        {"ValueScaleX", double(APoint.ValueScaleX)},
                                        {"ValueScaleY", double(APoint.ValueScaleY)},
                                        {"ValueScaleZ", double(APoint.ValueScaleZ)},
                                        {"PointType", int(APoint.PointType)},
                                        {"OriginType", int(APoint.OriginType)},
                                        {"Accepted", APoint.Accepted ? 1 : 0},
                                        {"Quality", int(APoint.Quality)},
                                        {"SnapID", APoint.SnapID},
                                        {"Remark", APoint.Remark},
                                        {"ImportDescription", APoint.ImportDescription}});
    // The colour depends on the set's settings as well as the point, so without a set the shape
    // keeps the colour it was created with.
    if (APoints)
        shape->Color = kv::toQColor(APoints->PointColorOf(APoint));
    return shape;
}

// Models, wells, logs and point sets each get their own table of points and return early. Other
// objects go on to the general part, which asks the object for its coordinates and draws them as
// points, a line or a polygon, depending on FObjectType.
void TekKvMapLayerVector::RefreshDataObject()
{
    // The object is looked up anew on each refresh. When it cannot be found the layer keeps what
    // it shows.
    TekKvObject *obj = FindKvObject();
    if (!obj)
        return;
    try {
        if (auto *models = dynamic_cast<TekKvODVModels *>(obj)) {
            // One point per 1D model.
            TkvGisLayerVector *v = BeginPointLayer(
                {{"Ident", S}, {"Name", S}, {"XUTM", F}, {"YUTM", F}, {"Elevation", F}, {"Model", N}, {"Position", N}});
            for (int i = 0; i < models->StackCount(); ++i) {
                const TekKvODVModel *m = models->Model(i);
                AddPointShape(v, m->Easting(), m->Northing(),
                              {{"Ident", m->IDStr()},
                               {"Name", m->ModelName},
                               {"XUTM", m->Easting()},
                               {"YUTM", m->Northing()},
                               {"Elevation", m->Elevation()},
                               {"Model", m->ModelID},
                               {"Position", m->ModelPOS}});
            }
            return;
        }
        if (auto *wells = dynamic_cast<TekKvWells *>(obj)) {
            // One round symbol per well, in the colour of its top layer as the
            // scene shows it (a well without layers in the indicator colour).
            TkvGisLayerVector *v =
                BeginPointLayer({{"BoreholeName", S}, {"Borehole", S}, {"XUTM", F}, {"YUTM", F}, {"Elevation", F}});
            v->Params.MarkerShape = TkvGisMarkerShape::msCircle;
            for (int i = 0; i < wells->StackCount(); ++i) {
                const TekKvCylinderStack *well = wells->Stacks(i);
                TkvGisShape *shape = AddPointShape(v, well->Easting(), well->Northing(),
                                                   {{"BoreholeName", well->TopLabelText()},
                                                    {"Borehole", well->IDStr()},
                                                    {"XUTM", well->Easting()},
                                                    {"YUTM", well->Northing()},
                                                    {"Elevation", well->Elevation()}});
                // The layer list can be missing or empty, so both are tested before the first
                // layer is read.
                const TekKvCylinderLayerInfos *layers = well->CylinderLayerInfos();
                shape->Color =
                    kv::toQColor(layers && layers->Count() > 0 ? layers->Items(0)->Color : wells->IndicatorColor);
            }
            return;
        }
        if (auto *logs = dynamic_cast<TekKvLogs *>(obj)) {
            // One point per well log.
            TkvGisLayerVector *v = BeginPointLayer({{"Ident", S}, {"XUTM", F}, {"YUTM", F}, {"Elevation", F}});
            for (int i = 0; i < logs->LogCount(); ++i) {
                const TekKvLog *log = logs->Logs(i);
                AddPointShape(v, log->Easting, log->Northing,
                              {{"Ident", log->IDStr},
                               {"XUTM", log->Easting},
                               {"YUTM", log->Northing},
                               {"Elevation", log->Elevation}});
            }
            return;
        }
        if (auto *points = dynamic_cast<TekKvXYZPoints *>(obj)) {
            // One point per visible point of the set.
            TkvGisLayerVector *v = BeginPointLayer({{"UID", S},
                                                    {"ID", S},
                                                    {"Easting", F},
                                                    {"Northing", F},
                                                    {"Elevation", F},
                                                    {"ElevationSTD", F},
                                                    {"ValueColor", F},
                                                    {"ValueScaleX", F},
                                                    {"ValueScaleY", F},
                                                    {"ValueScaleZ", F},
                                                    {"PointType", N},
                                                    {"OriginType", N},
                                                    {"Accepted", N},
                                                    {"Quality", N},
                                                    {"SnapID", S},
                                                    {"Remark", S},
                                                    {"ImportDescription", S}});
            // Each point in the set's symbol and its colour of that point.
            v->Params.MarkerShape = MarkerShapeOf(points->PointType);
            // Hidden points are skipped, so a shape's position in the layer is not the index of
            // its point: with point 1 hidden, point 2 becomes the second shape. The UID field is
            // what ties a shape to its point.
            for (int i = 0; i < points->PointCount(); ++i)
                if (points->Point(i).Visible)
                    AddXYZPointShape(v, points->Point(i), points);
            return;
        }
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("object ") + FObjectDisplayName, e);
        return;
    }
    // Editing is switched off first and comes back only at the end, once a shape has been made, so
    // the early returns below leave the layer not editable.
    FEditable = false;
    QString info;
    // The unique_ptr takes over the coordinate list. A null result returns before the unload, so
    // the old shapes stay.
    std::unique_ptr<TqmCoords> coords(obj->GetPointData(false, info));
    if (!coords)
        return;
    try {
        UnloadData();
        InitGISLayer();
        AddGISLayerToViewer(FGISLayer.get());
        GISLayerVector()->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString, 256);
        // stUnknown means the object type has no map form. The method then returns with a layer
        // that has the ID field but no shapes.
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
            // The tag leads from the shape back to its scene object.
            shape->Tag = obj;
            // A fence lists the shapes that stand for it.
            if (auto *fence = dynamic_cast<TekKvFence *>(obj))
                LinkFenceShape(GISLayerVector(), shape, fence);
            // Fences, movements and the other line objects are drawn too, but only fence profiles
            // and fence regions may be edited on the map.
            FEditable = FObjectType == TekKvObjectType::otFenceProfile || FObjectType == TekKvObjectType::otFenceRegion;
        }
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("object ") + FObjectDisplayName, e);
    }
}

// ---- profiles of a group ----

std::vector<TekKvFenceProfile *> TekKvMapLayerVectorProfiles::GroupProfiles() const
{
    std::vector<TekKvFenceProfile *> profiles;
    TekKvObject *group = FindKvObject();
    if (!group)
        return profiles;
    // Looks at direct children only. Profiles being deleted are left out, which is how a refresh
    // during a deletion drops the line of the vanishing profile.
    for (int i = 0; i < group->Count(); ++i)
        if (auto *p = dynamic_cast<TekKvFenceProfile *>(group->Children(i)); p && !p->IsDeleting())
            profiles.push_back(p);
    return profiles;
}

// Draws one line per profile of the group in a single layer. Each line carries its profile as tag
// and is linked to it, so an edit can be traced to the right profile.
void TekKvMapLayerVectorProfiles::RefreshDataObject()
{
    if (!FindKvObject())
        return;
    FEditable = false;
    try {
        // The list is collected inside the try block and before the unload, so the old lines
        // remain until the new set of profiles is known.
        const std::vector<TekKvFenceProfile *> profiles = GroupProfiles();
        UnloadData();
        InitGISLayer();
        GISLayerVector()->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString, 256);
        // Each line labelled with its profile's name in its middle, along the line.
        TkvGisParams &params = GISLayerVector()->Params;
        // The label field is the ID field added just above, and AddCoordsAsShapes is given the
        // profile's display name for each line.
        params.LabelField = QStringLiteral("ID");
        params.LabelPositions = KvGisLabelPositionBit(TkvGisLabelPosition::lpMiddleCenter);
        params.LabelFollowLine = true;
        AddGISLayerToViewer(FGISLayer.get());
        int lines = 0;
        for (TekKvFenceProfile *p : profiles) {
            QString info;
            std::unique_ptr<TqmCoords> coords(p->GetPointData(false, info));
            // A profile without coordinates is skipped and the rest are still drawn.
            if (!coords || coords->Count() == 0)
                continue;
            TkvGisShape *shape =
                AddCoordsAsShapes(GISLayerVector(), coords.get(), false, TkvGisShapeType::stArc, p->DisplayName());
            if (!shape)
                continue;
            shape->Tag = p;
            LinkFenceShape(GISLayerVector(), shape, p);
            ++lines;
        }
        // Counts the lines really made, not the profiles. With three profiles of which one is
        // empty, lines is 2 and the layer is editable; a group with no drawable profile stays
        // locked.
        FEditable = lines > 0;
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("profiles of ") + FObjectDisplayName, e);
    }
}

// True only for a direct child of the group. The group itself, deeper descendants and null give
// false.
bool TekKvMapLayerVectorProfiles::IsOfGroup(const TekKvObject *AKvObject) const
{
    TekKvObject *group = FindKvObject();
    return group && AKvObject && AKvObject->Parent() == group;
}

void TekKvMapLayerVectorProfiles::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvMapLayerVector::ObjectChanged(AKvObject);
    // The object being edited on the map is left out, because RefreshData rebuilds the layer and
    // would replace the very shape the user is working on. Changes to other profiles of the group
    // rebuild the lines at once.
    if (IsOfGroup(AKvObject) && !(FKvMap && FKvMap->ObjectEdited() == AKvObject))
        RefreshData();
}

void TekKvMapLayerVectorProfiles::ObjectDeleting(TekKvObject *AKvObject)
{
    // The refresh drops the line through the IsDeleting test in GroupProfiles, so the object must
    // already report that it is being deleted when this is called.
    if (IsOfGroup(AKvObject))
        RefreshData();
}

// Writes the layer's shapes to a shape file in the map's cache. Without a GIS layer, a map or a
// cache manager nothing is written.
void TekKvMapLayerVector::SaveCache()
{
    TkvGisLayerVector *v = GISLayerVector();
    if (!v || !FKvMap)
        return;
    // Has to come before GetCacheFile, which looks the file up by this short name.
    FKvMap->InitCacheFileNameShort(FCacheFileNameShort, QStringLiteral(".shp"));
    TekKvCacheManager *cm = FKvMap->CacheManager();
    if (!cm)
        return;
    TekKvCacheFile *cf = cm->GetCacheFile(FCacheFileNameShort, true);
    const QString full = cf->FileNameFull();
    // A shape file is a set of files with one base name, so the old set is removed as a whole
    // before the new one is written.
    Tatuk_DeleteShapeFiles(full);
    // Only what lies in the scene is cached.
    const TkvGisExtent scene = GetSceneExtent();
    // A scene without width or height cannot serve as a clip area: it would cut away nearly
    // everything. In that case null is passed and the shapes are saved without clipping. The EPSG
    // code is 0 when the map has no GIS.
    const bool clip = scene.Width() > 0 && scene.Height() > 0;
    v->SaveShapeFile(full, clip ? &scene : nullptr, FKvMap->GIS() ? FKvMap->GIS()->Epsg() : 0);
    const QFileInfo fi(full);
    // completeBaseName cuts only the last suffix, so a.b.shp leads to a.b.fld and a.b.rtree, the
    // side files removed here.
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    QFile::remove(base + QStringLiteral(".fld"));
    QFile::remove(base + QStringLiteral(".rtree"));
}

// Opens the file in a temporary layer and copies its shapes into a memory layer, so the map layer
// does not work on the cache file itself. LoadCache makes use of this when it deletes the old file
// right after loading. The stored configuration is applied once the shapes and the viewer are in
// place.
void TekKvMapLayerVector::LoadCacheFrom(const QString &AFileName)
{
    TkvGisLayerVector shp;
    shp.Path = AFileName;
    shp.Open();
    auto mem = std::make_unique<TkvGisLayerVector>();
    SetGISLayer(std::move(mem));
    InitGISLayerNames(FGISLayer.get());
    CopyShapesFrom(GISLayerVector(), &shp, true);
    // Shapes copied from the cache are not user edits. Clearing the flag keeps HasPendingEdits
    // from reporting them and the user from being asked to save them.
    GISLayerVector()->SetMustSave(false);
    AddGISLayerToViewer(FGISLayer.get());
    LoadGISConfig();
    RestoreHierarchyGroup();
}

// Does nothing once a GIS layer exists, so a loaded layer is never overwritten from the cache.
void TekKvMapLayerVector::LoadCache()
{
    if (FGISLayer || !FKvMap)
        return;
    TekKvCacheManager *cm = FKvMap->CacheManager();
    // Without a cache manager the version counts as 1. An external layer that is online can then
    // still be read from its source, while the cache branch is skipped by the test of cm.
    const int version = cm ? cm->VersionRead() : 1;
    if (version == 1) {
        // A source that can be reached is preferred to its cached copy. The cache serves external
        // layers only while they are offline.
        if (FMapLayerBase == TekKvMapLayerBase::mlbExternal && GetOnline()) {
            RefreshData();
            return;
        }
        if (cm && !FCacheFileNameShort.isEmpty() && cm->CacheFileExists(FCacheFileNameShort))
            LoadCacheFrom(cm->GetCacheFile(FCacheFileNameShort, false)->FileNameFull());
    } else if (version == 0) {
        // Version 0 keeps the file under a different name. It is loaded into memory, its files are
        // deleted, and SaveCache then writes the shapes in the present form.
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
    // Not editable until RefreshDataExternal has checked the files on disk.
    FEditable = false;
}

namespace {
// A shape file set the user may change: every file of the set writable and
// not marked read-only (no write permission for anybody: even an account
// that may write anything leaves such a file alone), in a folder that takes
// the new files.
bool ShapeFileSetWritable(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    if (!fi.exists() || !QFileInfo(fi.absolutePath()).isWritable())
        return false;
    // Keeps inner dots: roads.v2.shp gives the base roads.v2, so its table is looked for as
    // roads.v2.dbf.
    const QString base = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    // The mode bits themselves (the user's own right is what isWritable tells).
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Members that do not exist are passed over, since the folder test above covers creating them.
    // A single locked member, for example a read-only .dbf beside a writable .shp, makes the whole
    // set read-only.
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        const QFileInfo f(base + QLatin1String(ext));
        if (f.exists() && (!f.isWritable() || !(f.permissions() & anyWrite)))
            return false;
    }
    return true;
}
} // namespace

void TekKvMapLayerVectorSHP::RefreshDataExternal()
{
    TekKvMapLayerVector::RefreshDataExternal();
    // Set after the base class has loaded the file, so this check has the last word on whether the
    // layer can be edited.
    FEditable = ShapeFileSetWritable(GetExternalFileName());
}

// Only external layers count, because only they have a source file to write the edits back to.
bool TekKvMapLayerVectorSHP::HasPendingEdits() const
{
    TkvGisLayerVector *v = GISLayerVector();
    return v && v->MustSave() && FMapLayerBase == TekKvMapLayerBase::mlbExternal;
}

// Throws EKvGisError when the files cannot be written, so callers must be ready to catch it, as
// SaveEditsPromt does. With nothing pending it returns quietly.
void TekKvMapLayerVectorSHP::SaveEdits()
{
    if (!HasPendingEdits())
        return;
    TkvGisLayerVector *v = GISLayerVector();
    v->Path = GetExternalFileName();
    // The file may have been made read-only since it was opened: the edits stay pending.
    if (!ShapeFileSetWritable(v->Path))
        throw EKvGisError(QStringLiteral("The file %1 is read-only: the edits are not saved.").arg(v->Path));
    v->SaveData();
}

// Asks the user and saves on Yes. Any other answer returns without touching the layer. A failed
// save is logged and shown but not passed on, so the caller carries on.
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

// The question comes first, so edits can reach the source file before the cache is written. The
// cache is written whatever the answer, and also after a save that failed with a message.
void TekKvMapLayerVectorSHP::SaveCache()
{
    SaveEditsPromt();
    TekKvMapLayerVector::SaveCache();
}

// The source kind and service type are fixed on construction, so the layer counts as a web feature
// layer before an address is set.
TekKvMapLayerVectorWFS::TekKvMapLayerVectorWFS(TekKvMap *AKvMap) : TekKvMapLayerVector(AKvMap)
{
    FMapLayerBase = TekKvMapLayerBase::mlbWeb;
    FMapWebType = TekKvMapWebType::mwtWFS;
}
