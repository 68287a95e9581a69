/*
 * Draws a value grid as a textured terrain and lets the user edit its nodes. Values come from the
 * grid dataset or the cache into FGrid; UpdateAfterGridUpdate then passes sizes, height scale and
 * position to the terrain renderer, which is given a plain pointer to the grid, so a swapped FGrid
 * needs that call. CreateSurfaceBitmap turns grid, colours or a picture into the texture, and
 * ShowTexture records it in FTexture. An edit session runs from StartEditing, which makes the
 * backup, through EditUpdatePreview and EditApply to SaveEdits or RestoreEditBackup, and ends with
 * StopEditing.
 */
#include "kvSurface.h"

#include "kvObjectEditors.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetFiles.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvObjectUtils.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Indexed by the CacheIndex constants, so the order here has to match theirs. The constructor adds
// the names to the cache manager in the same order, and CacheFileName falls back to this table
// when the manager's list is too short.
const char *const kCacheNames[] = {"SUR_Grid.grd", "SUR_Bitmap.bmp", "SUR_MapBitmap.bmp"};
const QString kNewScaleName = QStringLiteral("Terrain 0-175 (blue sea)");

// Not owned; set through SetGridEditLog. Null means that EditApply applies changes with the log
// flag off.
IekGridEditLog *gGridEditLog = nullptr;

// The function object lives in a local static, so it is constructed at the first call, whichever
// module installs it first. It is returned by reference for SetGridEditReplay to replace. Until
// then it is empty, and calling an empty std::function throws, which is why EditUndo and EditRedo
// test it first.
TekKvSurface::TGridEditReplay &GridEditReplay()
{
    static TekKvSurface::TGridEditReplay replay;
    return replay;
}

// Same pattern as the edit replay. The renderer fills an image and its four map limits; when none
// is installed, it returns false or the image is null, CreateSurfaceBitmap keeps the picture the
// surface already shows.
TekKvSurface::TMapPictureRenderer &MapPictureRenderer()
{
    static TekKvSurface::TMapPictureRenderer renderer;
    return renderer;
}

// Empty until installed. SetEnabled tests it before the call and then asks no question about map
// layers.
std::function<int(TekKvSurface *)> &MapLayersOfSurfaceCounter()
{
    static std::function<int(TekKvSurface *)> counter;
    return counter;
}

// The value type for grids created here. Loading, clearing and refreshing all use it, so a
// replaced FGrid keeps to the program's setting; without the global object it is single precision.
TGridValueType AppGridValueType()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        return g->GridValueTypeKv();
    return TGridValueType::gvtSingle;
}

// A factor of 1 without project settings leaves heights as they are in the grid.
double VerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

// Writes a grid as a Surfer 7 binary file through a temporary name.
void SaveGridAtomically(TGrid &AGrid, const QString &AFileName)
{
    // The grid is first written completely under a second name in the same folder, so a save that
    // throws leaves the existing file untouched. A temporary file left from an earlier attempt is
    // removed beforehand.
    const QString tmp = AFileName + QStringLiteral(".tmp");
    QFile::remove(tmp);
    // The name is put back after the save, so that InfoText goes on showing where the grid came
    // from and not the temporary file.
    const QString oldName = AGrid.FileName();
    AGrid.SaveSurferBinary7(tmp);
    AGrid.SetFileName(oldName);
    // QFile::rename does not overwrite, so the old file has to go before the new one can take its
    // name.
    QFile::remove(AFileName);
    if (!QFile::rename(tmp, AFileName)) {
        QFile::remove(tmp);
        throw kv::EKvError(QStringLiteral("The grid cache could not be written: ") + AFileName);
    }
}

} // namespace

// ---------------------------------------------------------------- life

TekKvSurface::TekKvSurface(TComponent *AOwner)
    : TekKvObject(AOwner),
      FGrid(std::make_unique<TGrid>(AppGridValueType())),
      FColorScale(std::make_unique<TqmColorScale>()),
      FSymbols(std::make_unique<TqmSymbols>()),
      FDSGrid(std::make_unique<TekDatasetHandle>()),
      FDSGraphic(std::make_unique<TekDatasetHandle>()),
      FAttributeColorScale(std::make_unique<TqmColorScale>()),
      FAttributeSymbols(std::make_unique<TqmSymbols>()),
      FEditSettings(std::make_unique<TekGridEditorSettings>()),
      FEditNodeChanges(std::make_unique<TekEditNodeChanges>())
{
    // Both scales start from the same predefined one. LoadXML, AssignSettings or FitToMinMax may
    // change them later.
    FColorScale->InitPredefined(kNewScaleName);
    FAttributeColorScale->InitPredefined(kNewScaleName);
    // The registry gets plain pointers to handles owned by this object; the destructor takes them
    // out again before the handles are freed.
    DatasetHandles().Add(FDSGrid.get());
    DatasetHandles().Add(FDSGraphic.get());
    // Four texture units are enough for shading, and a negative count means that the number is not
    // known, which counts as enough. So 2 units give false, 4 give true and -1 gives true. LoadXML
    // applies the same rule to the stored flag.
    FShading = TextureUnits() >= 4 || TextureUnits() < 0;
    if (const TekKalvoraSettings *s = ProjectSettings()) {
        FGraphicExtent.Assign(&s->SceneExtent());
        FGraphicMapExtent.Assign(&s->SceneExtent());
    }
    FObjectType = TekKvObjectType::otSurface;
    FDisplayName = QStringLiteral("New Surface");
    FUseFalseCoords = false;
    FImageIndex = 2;
    FEnabledSupported = true;
    SetMaxCameraDistance(1000000);

    FMaterialGround.SetBlendingMode(TBlendingMode::bmTransparency);
    // The renderer has to exist before any of the shading setters, the material callback or the
    // visibility calls run, because they use this pointer without a test.
    FGLTerrainRenderer = new TekGLTerrainRenderer(this);
    AddChild(FGLTerrainRenderer);
    // Called on the renderer directly: SetShading of this class returns at once when the value
    // equals FShading, so it would pass nothing on here.
    FGLTerrainRenderer->SetShading(FShading);
    // The terrain is as opaque as its "ground" material: a material that
    // blends draws it with the alpha of its diffuse colour.
    FMaterialGround.SetOnChange([this] {
        FGLTerrainRenderer->SetOpacity(FMaterialGround.BlendingMode() == TBlendingMode::bmTransparency
                                           ? double(FMaterialGround.FrontProperties().DiffuseAlpha())
                                           : 1.0);
    });
    // Goes through the setter so that the field and the renderer start with the same brightness.
    SetShadingBrightness(10);
    // There are no nodes to draw yet. UpdateTerrainGeometry and SetIsTopPlot show the terrain once
    // the grid holds data.
    FGLTerrainRenderer->SetVisible(false);
    FGLTerrainRenderer->OnRayPick = [this](const osg::Vec3d &AStart, const osg::Vec3d &ADirection, osg::Vec3d &AHit) {
        return RayIntersect(AStart, ADirection, AHit);
    };
    FGLTerrainRenderer->OnMouseStatusText = [this](double AEasting, double ANorthing) {
        return GetMouseStatusText(AEasting, ANorthing);
    };
    // This callback and the two below are run by scene mouse events. They log whatever is thrown
    // and let nothing out, so an error in a dialog or the object manager does not pass through the
    // event code.
    FGLTerrainRenderer->OnMouseShowInfo = [this] {
        try {
            ShowInfo();
        } catch (...) {
            LogCaught(QStringLiteral("TekKvSurface"), QStringLiteral("ShowInfo"));
        }
    };
    FGLTerrainRenderer->OnMouseDown = [this] {
        try {
            if (IekKvSceneUi *ui = SceneUi())
                ui->SelectInObjectManager(this);
        } catch (...) {
            LogCaught(QStringLiteral("TekKvSurface"), QStringLiteral("MouseDown"));
        }
    };
    FGLTerrainRenderer->OnMouseDblClick = [this] {
        try {
            ShowEditor();
        } catch (...) {
            LogCaught(QStringLiteral("TekKvSurface"), QStringLiteral("MouseDblClick"));
        }
    };

    // Makes the cache files of a surface known to the cache manager. CacheFileName and
    // DropCacheEntry look the names up in this list by index.
    QStringList &names = CacheManager()->FileNamesShort();
    for (const char *n : kCacheNames)
        names << QString::fromLatin1(n);
}

TekKvSurface::~TekKvSurface()
{
    FreeEditorWindow();
    // The property form belongs to the surface: it goes with it.
    delete Editor();
    // Takes the preview objects out of the scene and destroys the timers. Their callbacks hold a
    // pointer to this surface and must not fire after it is gone.
    EditFreePreview();
    // The handles are members and are freed after this body has run, so the registry has to forget
    // them here.
    DatasetHandles().Remove(FDSGrid.get());
    DatasetHandles().Remove(FDSGraphic.get());
}

// Returns -1 when there is no global object to ask. Callers treat that as unknown and not as zero
// units.
int TekKvSurface::TextureUnits()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        return g->TextureUnits();
    return -1;
}

void TekKvSurface::SetGridEditLog(IekGridEditLog *ALog)
{
    gGridEditLog = ALog;
}

// ---------------------------------------------------------------- properties

void TekKvSurface::SetAttributeSurfaceName(const QString &Value)
{
    // A name that is not in the list selects nothing, so names have to be added before one is made
    // active. LoadXML and AssignSettings write the field directly, which is why
    // GetAttributeSurface checks the list again.
    FAttributeSurfaceName = ContainsAttributeSurfaceName(Value) ? Value : QString();
}

void TekKvSurface::SetShading(bool Value)
{
    // Without a change there is no need to mark the terrain dirty. AssignSettings copies the flag
    // without coming through here, so after it the renderer can still hold its earlier value.
    if (Value == FShading)
        return;
    FShading = Value;
    FGLTerrainRenderer->SetShading(Value);
    FGLTerrainRenderer->MarkDirty();
    UpdateTextureMapping();
}

void TekKvSurface::SetShadingBrightness(int Value)
{
    FShadingBrightness = Value;
    FGLTerrainRenderer->SetShadingBrightness(Value);
}

double TekKvSurface::ShadingContrast() const
{
    // The contrast has no field of its own: it is the renderer's bump scale times 128. A contrast
    // of 64 is stored as 0.5 and read back as 64.
    return FGLTerrainRenderer->BumpScale() * 128;
}

void TekKvSurface::SetShadingContrast(double Value)
{
    FGLTerrainRenderer->SetBumpScale(Value / 128);
}

int TekKvSurface::ShadingSubSampling() const
{
    return FShadingSubSamplingExp;
}

// The remainder in C++ keeps the sign of the dividend, so 32 is added and the remainder taken
// again. The result lies in 0 to 31: 33 gives 1, 32 gives 0, and -1 gives -1 + 32 = 31.
void TekKvSurface::SetShadingSubSampling(int Value)
{
    // The sub-sampling is 2^(value mod 32); it is read back as its exponent.
    FShadingSubSamplingExp = ((Value % 32) + 32) % 32;
}

int TekKvSurface::Resolution() const
{
    using M = TekKvSurfaceBitmapMode;
    switch (SurfaceBitmapMode) {
    case M::sbmDataset: return ResolDataset;
    case M::sbmColorScale:
    case M::sbmAttribute: return ResolColorScale;
    case M::sbmColor: return ResolColor;
    case M::sbmMap: return ResolMap;
    case M::sbmSymbols: return ResolSymbols;
    }
    // Reached when the mode holds none of the enumerators above. LoadXML keeps such numbers out by
    // its range test.
    return 1024;
}

// ---------------------------------------------------------------- attribute surfaces

bool kv::ContainsAttributeName(const QStringList &ANames, const QString &AName)
{
    // Names are compared without regard to case throughout: adding "Depth" to a list that holds
    // "depth" changes nothing.
    return ANames.contains(AName, Qt::CaseInsensitive);
}

void kv::AddAttributeName(QStringList &ANames, const QString &AName)
{
    if (!ContainsAttributeName(ANames, AName))
        ANames.append(AName);
}

void kv::RemoveAttributeName(QStringList &ANames, QString &AActive, const QString &AName)
{
    for (int i = 0; i < ANames.size(); ++i)
        if (ANames[i].compare(AName, Qt::CaseInsensitive) == 0) {
            // The loop stops after the first match because the list has just become shorter, and
            // AddAttributeName lets no second spelling in. AName must not refer to an element of
            // ANames, since it is read again after the removal.
            ANames.removeAt(i);
            break;
        }
    // The active name is cleared even if the list did not hold it, so a removed name cannot stay
    // selected.
    if (AName.compare(AActive, Qt::CaseInsensitive) == 0)
        AActive.clear();
}

void TekKvSurface::AddAttributeSurfaceName(const QString &AName)
{
    kv::AddAttributeName(FAttributeSurfaceNames, AName);
}

bool TekKvSurface::ContainsAttributeSurfaceName(const QString &AName) const
{
    return kv::ContainsAttributeName(FAttributeSurfaceNames, AName);
}

void TekKvSurface::RemoveAttributeSurfaceName(const QString &AName)
{
    kv::RemoveAttributeName(FAttributeSurfaceNames, FAttributeSurfaceName, AName);
}

TekKvSurface *TekKvSurface::GetAttributeSurface() const
{
    // The surface is looked up by name at each call and no pointer is kept, so a deleted attribute
    // surface cannot leave a stale one. The filter skips objects of another kind with the same
    // name. Callers have to expect null.
    if (FAttributeSurfaceName.isEmpty() || !ContainsAttributeSurfaceName(FAttributeSurfaceName))
        return nullptr;
    return dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        FAttributeSurfaceName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
}

// ---------------------------------------------------------------- project XML

void TekKvSurface::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    // The element names are the contract with LoadXML, and enumerations are written as their
    // numbers. Renaming a key or reordering an enumeration changes the meaning of projects already
    // saved.
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    const TekTerrainLodSettings &r = FGLTerrainRenderer->Settings();
    FColorScale->SaveXML(XMLDocument, ObjectNode, QStringLiteral("ColorScale"));
    FSymbols->SaveXML(XMLDocument, ObjectNode, QStringLiteral("Symbols"));
    XMLWriteInteger(ObjectNode, QStringLiteral("ColorScaleSubSamp"), ColorScaleSubSamp);
    XMLWriteInteger(ObjectNode, QStringLiteral("BackColor"), Color);
    XMLWriteInteger(ObjectNode, QStringLiteral("TransparentColor"), TransparentColor);
    XMLWriteBool(ObjectNode, QStringLiteral("ApplyTransparent"), ApplyTransparent);
    XMLWriteInteger(ObjectNode, QStringLiteral("BlankAreaMargin"), BlankAreaMargin);
    XMLWriteBool(ObjectNode, QStringLiteral("Adjustable"), Adjustable);
    XMLWriteString(ObjectNode, QStringLiteral("GridDatasetName"), GridDatasetName());
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("QualityDistance"), r.QualityDistance, 2);
    XMLWriteInteger(ObjectNode, QStringLiteral("QualityStyle"), int(r.QualityStyle));
    XMLWriteInteger(ObjectNode, QStringLiteral("MaxCLODTriangles"), r.MaxCLODTriangles);
    XMLWriteInteger(ObjectNode, QStringLiteral("CLODPrecision"), r.CLODPrecision);
    XMLWriteInteger(ObjectNode, QStringLiteral("OcclusionFrameSkip"), r.OcclusionFrameSkip);
    XMLWriteInteger(ObjectNode, QStringLiteral("OcclusionTesselate"), int(r.OcclusionTesselate));
    FGraphicExtent.SaveXML(XMLDocument, ObjectNode, QStringLiteral("GraphicExtent"));
    XMLWriteString(ObjectNode, QStringLiteral("GraphicDatasetName"), GraphicDatasetName());
    XMLWriteInteger(ObjectNode, QStringLiteral("TerrainBitmapMode"), int(SurfaceBitmapMode));
    XMLWriteString(ObjectNode, QStringLiteral("FromMapName"), FromMapName);
    XMLWriteInteger(ObjectNode, QStringLiteral("ResolDataset"), ResolDataset);
    XMLWriteInteger(ObjectNode, QStringLiteral("ResolColorScale"), ResolColorScale);
    XMLWriteInteger(ObjectNode, QStringLiteral("ResolColor"), ResolColor);
    XMLWriteInteger(ObjectNode, QStringLiteral("ResolMap"), ResolMap);
    XMLWriteInteger(ObjectNode, QStringLiteral("ResolSymbols"), ResolSymbols);
    XMLWriteMaterial(XMLDocument, ObjectNode, FMaterialGround, QStringLiteral("MaterialGround"));
    XMLWriteInteger(ObjectNode, QStringLiteral("ShadingBrightness"), FShadingBrightness);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ShadingContrast"), ShadingContrast(), 1);
    // Written as the exponent, since that is what ShadingSubSampling returns; the setter used by
    // LoadXML takes the exponent as well.
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ShadingSubSampling"), ShadingSubSampling(), 0);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ShadingVectorX"), ShadingVectorX, 1);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ShadingVectorY"), ShadingVectorY, 1);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ShadingVectorZ"), ShadingVectorZ, 1);
    XMLWriteBool(ObjectNode, QStringLiteral("Shading"), FShading);
    FEditSettings->SaveXML(XMLDocument, ObjectNode, QStringLiteral("EditSettings"));
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLineWidth"), ProLineWidth);
    XMLWriteBool(ObjectNode, QStringLiteral("ProLineVisible"), ProLineVisible);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLineStyle"), ProLineStyle);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProColorMode"), int(ProColorMode));
    // One child element per name, in list order. The active name is stored separately below,
    // because the list may hold names while none is selected.
    QDomElement attributes = XMLDocument.createElement(QStringLiteral("Attributes"));
    ObjectNode.appendChild(attributes);
    for (const QString &name : FAttributeSurfaceNames) {
        QDomElement a = XMLDocument.createElement(QStringLiteral("Attribute"));
        attributes.appendChild(a);
        XMLWriteString(a, QStringLiteral("SurfaceName"), name);
    }
    XMLWriteInteger(ObjectNode, QStringLiteral("AttributeMode"), int(AttributeMode));
    XMLWriteString(ObjectNode, QStringLiteral("ActiveAttributeSurfaceName"), FAttributeSurfaceName);
    FAttributeColorScale->SaveXML(XMLDocument, ObjectNode, QStringLiteral("AttributeColorScale"));
    XMLWriteInteger(ObjectNode, QStringLiteral("AttributeColorScaleSub"), AttributeColorScaleSub);
    FAttributeSymbols->SaveXML(XMLDocument, ObjectNode, QStringLiteral("AttributeSymbols"));
}

void TekKvSurface::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    // Whatever elevation the base class has read is reset: UpdateTerrainGeometry places the
    // terrain by easting and northing, and the heights come from the grid values.
    SetElevation(0);
    // A document that names no decimal separator is read with a point.
    const QChar sep = XMLDecimalSep().isNull() ? QLatin1Char('.') : XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    TekTerrainLodSettings &r = FGLTerrainRenderer->Settings();
    // A stored number outside 0 to ACount - 1 keeps the current value, so no cast below can
    // produce an unknown enumerator. With a count of 2, a stored 1 is taken and a stored 5 is
    // ignored. ACount has to grow when an enumerator is added.
    auto readEnum = [&](const QString &AName, int ACurrent, int ACount) {
        const int v = XMLReadInteger(n, AName, ACurrent);
        return v >= 0 && v < ACount ? v : ACurrent;
    };
    FColorScale->LoadXML(XMLDocument, n, QStringLiteral("ColorScale"), sep);
    FSymbols->LoadXML(XMLDocument, n, QStringLiteral("Symbols"), sep);
    ColorScaleSubSamp = XMLReadInteger(n, QStringLiteral("ColorScaleSubSamp"), ColorScaleSubSamp);
    Color = XMLReadInteger(n, QStringLiteral("BackColor"), Color);
    TransparentColor = XMLReadInteger(n, QStringLiteral("TransparentColor"), TransparentColor);
    ApplyTransparent = XMLReadBool(n, QStringLiteral("ApplyTransparent"), ApplyTransparent);
    BlankAreaMargin = XMLReadInteger(n, QStringLiteral("BlankAreaMargin"), BlankAreaMargin);
    Adjustable = XMLReadBool(n, QStringLiteral("Adjustable"), Adjustable);
    SetGridDatasetName(XMLReadString(n, QStringLiteral("GridDatasetName"), GridDatasetName()));
    r.QualityDistance = XMLReadFloat(n, QStringLiteral("QualityDistance"), r.QualityDistance, sep);
    r.QualityStyle = TekTerrainQualityStyle(readEnum(QStringLiteral("QualityStyle"), int(r.QualityStyle), 2));
    r.MaxCLODTriangles = XMLReadInteger(n, QStringLiteral("MaxCLODTriangles"), r.MaxCLODTriangles);
    r.CLODPrecision = XMLReadInteger(n, QStringLiteral("CLODPrecision"), r.CLODPrecision);
    r.OcclusionFrameSkip = XMLReadInteger(n, QStringLiteral("OcclusionFrameSkip"), r.OcclusionFrameSkip);
    r.OcclusionTesselate =
        TekTerrainOcclusionTesselate(readEnum(QStringLiteral("OcclusionTesselate"), int(r.OcclusionTesselate), 2));
    {
        TqmExtent def;
        // The fallback for a project without a graphic extent: the picture is then taken to cover
        // the project's scene extent, or an empty one without settings.
        if (const TekKalvoraSettings *s = ProjectSettings())
            def.Assign(&s->SceneExtent());
        if (!XMLFindChildNode(n, QStringLiteral("GraphicExtent")).isNull())
            FGraphicExtent.LoadXML(XMLDocument, n, QStringLiteral("GraphicExtent"), sep);
        else
            FGraphicExtent.Assign(&def);
    }
    FDSGraphic->DatasetName = XMLReadString(n, QStringLiteral("GraphicDatasetName"), GraphicDatasetName());
    SurfaceBitmapMode =
        TekKvSurfaceBitmapMode(readEnum(QStringLiteral("TerrainBitmapMode"), int(SurfaceBitmapMode), 6));
    FromMapName = XMLReadString(n, QStringLiteral("FromMapName"), FromMapName);
    ResolDataset = XMLReadInteger(n, QStringLiteral("ResolDataset"), ResolDataset);
    ResolColorScale = XMLReadInteger(n, QStringLiteral("ResolColorScale"), ResolColorScale);
    ResolColor = XMLReadInteger(n, QStringLiteral("ResolColor"), ResolColor);
    ResolMap = XMLReadInteger(n, QStringLiteral("ResolMap"), ResolMap);
    ResolSymbols = XMLReadInteger(n, QStringLiteral("ResolSymbols"), ResolSymbols);
    // Older projects keep one texture size for the mode just read.
    if (const int size = XMLReadInteger(n, QStringLiteral("GroundBitmapSize"), 0); size != 0) {
        using M = TekKvSurfaceBitmapMode;
        // Zero means that the key is missing. The mode has to be read before this switch, because
        // it decides which field takes the size: 2048 with the colour scale mode goes to
        // ResolColorScale and leaves the other sizes alone. The attribute mode takes nothing from
        // it, although Resolution gives it ResolColorScale.
        switch (SurfaceBitmapMode) {
        case M::sbmDataset: ResolDataset = size; break;
        case M::sbmColorScale: ResolColorScale = size; break;
        case M::sbmColor: ResolColor = size; break;
        case M::sbmMap: ResolMap = size; break;
        case M::sbmSymbols: ResolSymbols = size; break;
        case M::sbmAttribute: break;
        }
    }
    XMLReadMaterial(XMLDocument, n, FMaterialGround, QStringLiteral("MaterialGround"), sep);
    SetShadingBrightness(XMLReadInteger(n, QStringLiteral("ShadingBrightness"), FShadingBrightness));
    SetShadingContrast(XMLReadFloat(n, QStringLiteral("ShadingContrast"), ShadingContrast(), sep));
    // Read as a floating-point number because SaveXML writes it with the float writer, then cut to
    // an integer. The setter brings it into range.
    SetShadingSubSampling(int(XMLReadFloat(n, QStringLiteral("ShadingSubSampling"), ShadingSubSampling(), sep)));
    ShadingVectorX = XMLReadFloat(n, QStringLiteral("ShadingVectorX"), ShadingVectorX, sep);
    ShadingVectorY = XMLReadFloat(n, QStringLiteral("ShadingVectorY"), ShadingVectorY, sep);
    ShadingVectorZ = XMLReadFloat(n, QStringLiteral("ShadingVectorZ"), ShadingVectorZ, sep);
    // The three vector parts are plain fields without a setter, so the renderer has to be told
    // after they are read.
    FGLTerrainRenderer->SetShadingVector(ShadingVectorX, ShadingVectorY, ShadingVectorZ);
    const bool shading = XMLReadBool(n, QStringLiteral("Shading"), FShading);
    const int units = TextureUnits();
    // Hardware known to have fewer than four units switches shading off whatever the project says.
    // With an unknown count (-1) the stored flag stands.
    SetShading(units >= 0 && units < 4 ? false : shading);
    FEditSettings->LoadXML(n, QStringLiteral("EditSettings"), sep);
    ProLineWidth = XMLReadInteger(n, QStringLiteral("ProLineWidth"), ProLineWidth);
    ProLineVisible = XMLReadBool(n, QStringLiteral("ProLineVisible"), ProLineVisible);
    ProLineStyle = XMLReadInteger(n, QStringLiteral("ProLineStyle"), ProLineStyle);
    ProColorMode = TekKvSurfaceProColorMode(readEnum(QStringLiteral("ProColorMode"), int(ProColorMode), 2));
    const QDomElement attributes = XMLFindChildNode(n, QStringLiteral("Attributes"));
    // The names are added to those already there, and duplicates are skipped, so loading the same
    // node again does not double the list.
    if (!attributes.isNull())
        for (QDomElement a = attributes.firstChildElement(); !a.isNull(); a = a.nextSiblingElement()) {
            const QString name = XMLReadString(a, QStringLiteral("SurfaceName"), QString());
            if (!name.isEmpty())
                AddAttributeSurfaceName(name);
        }
    AttributeMode = TekKvSurfaceAttributeMode(readEnum(QStringLiteral("AttributeMode"), int(AttributeMode), 2));
    // Taken as stored, past the check in SetAttributeSurfaceName. The surface it names may not be
    // loaded yet; AfterLoadProject builds the attribute texture.
    FAttributeSurfaceName = XMLReadString(n, QStringLiteral("ActiveAttributeSurfaceName"), QString());
    FAttributeColorScale->LoadXML(XMLDocument, n, QStringLiteral("AttributeColorScale"), sep);
    AttributeColorScaleSub = XMLReadInteger(n, QStringLiteral("AttributeColorScaleSub"), AttributeColorScaleSub);
    FAttributeSymbols->LoadXML(XMLDocument, n, QStringLiteral("AttributeSymbols"), sep);
}

// ---------------------------------------------------------------- caches

QString TekKvSurface::CacheFileName(int AIndex, bool ACreate) const
{
    // AIndex has to be a valid index of kCacheNames, because the fallback reads the table without
    // a test. With ACreate false this is a lookup. The result is empty when the manager gives no
    // cache file, and callers treat that as no cache.
    const QStringList &names = CacheManager()->FileNamesShort();
    const QString shortName =
        AIndex >= 0 && AIndex < names.size() ? names[AIndex] : QString::fromLatin1(kCacheNames[AIndex]);
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(shortName, ACreate);
    return cf ? cf->FileNameFull() : QString();
}

void TekKvSurface::DropCacheEntry(int AIndex)
{
    // Picks the name by the same rule as CacheFileName, so the entry removed is the one whose file
    // was written.
    const QStringList &names = CacheManager()->FileNamesShort();
    CacheManager()->DeleteCacheFile(AIndex >= 0 && AIndex < names.size() ? names[AIndex]
                                                                         : QString::fromLatin1(kCacheNames[AIndex]));
}

void TekKvSurface::SaveCache()
{
    TekKvObject::SaveCache();
    // Grid and texture are written here. The map picture is not part of it, because SetMapBitmap
    // saves that file as soon as it receives the picture.
    SaveCacheGrid();
    SaveCacheBitmap();
}

void TekKvSurface::SaveCacheGrid()
{
    const QString file = CacheFileName(CacheIndexGrid, true);
    if (file.isEmpty() || !FGrid)
        return;
    if (FGrid->Empty()) {
        // An empty grid has no file form; a stale cache would come back. The
        // entry goes too, so that a project saved now does not look for it.
        QFile::remove(file);
        DropCacheEntry(CacheIndexGrid);
        return;
    }
    SaveGridAtomically(*FGrid, file);
}

void TekKvSurface::SaveCacheBitmap()
{
    const QString file = CacheFileName(CacheIndexBitmap, true);
    if (file.isEmpty())
        return;
    // While the surface is blanked, FTexture holds the masked picture. The unblanked one is saved
    // instead, so that blanking does not get into the cache and come back with the next load.
    const QImage img = ObjectBlanked() && !FUnBlankedBitmap.isNull() ? FUnBlankedBitmap : FTexture;
    if (img.isNull()) {
        QFile::remove(file);
        DropCacheEntry(CacheIndexBitmap);
        return;
    }
    const QString tmp = file + QStringLiteral(".tmp");
    // A failed write raises. UpdateSurfaceBitmap catches and logs it, while SaveCache lets it
    // through to its caller.
    if (!img.convertToFormat(QImage::Format_ARGB32).save(tmp, "BMP"))
        throw kv::EKvError(QStringLiteral("The texture cache could not be written: ") + file);
    QFile::remove(file);
    QFile::rename(tmp, file);
}

void TekKvSurface::LoadCache()
{
    TekKvObject::LoadCache();
    // Version 0 is the older layout, which is read and rewritten in the present one; version 1 is
    // read as it is; any other number loads nothing.
    const int version = CacheManager()->VersionRead();
    if (version == 0) {
        // Caches of the older layout: plain files in the object's folder.
        const QString oldGrid = LocalDir() + QStringLiteral("/~Grid.grd");
        const QString oldBitmap = LocalDir() + QStringLiteral("/~Bitmap.bmp");
        bool gridRead = false;
        if (QFileInfo::exists(oldGrid)) {
            try {
                // The file is read into a separate grid that replaces FGrid only after Open has
                // succeeded. If Open throws, the surface keeps the grid it had.
                auto g = std::make_unique<TGrid>(AppGridValueType());
                g->Open(oldGrid);
                FGrid = std::move(g);
                UpdateAfterGridUpdate();
                gridRead = true;
            } catch (const std::exception &) {
                // The old file stays where it is: it may be the only copy.
                LogCaught(DisplayName(), QStringLiteral("LoadCache ~Grid.grd"));
            }
            if (gridRead)
                QFile::remove(oldGrid);
        }
        if (QFileInfo::exists(oldBitmap)) {
            QImage img(oldBitmap);
            if (!img.isNull()) {
                // The old picture is deleted only after it could be read and shown, as with the
                // grid above.
                SetSurfaceTexture(&img);
                QFile::remove(oldBitmap);
            }
        }
        // Writes what was just read under the present cache names, so that the data is still there
        // after the old files have been deleted.
        SaveCache();
        return;
    }
    // A disabled surface holds an empty grid, so its cache is left unread until SetEnabled calls
    // LoadCache again.
    if (version != 1 || !Enabled())
        return;
    const QString gridFile = CacheFileName(CacheIndexGrid, false);
    if (!gridFile.isEmpty() && QFileInfo::exists(gridFile)) {
        auto g = std::make_unique<TGrid>(AppGridValueType());
        // Unlike the older layout above, an unreadable file raises here and reaches the caller.
        // FGrid is still the previous grid then.
        g->Open(gridFile);
        FGrid = std::move(g);
        UpdateAfterGridUpdate();
    }
    const QString bitmapFile = CacheFileName(CacheIndexBitmap, false);
    if (!bitmapFile.isEmpty() && QFileInfo::exists(bitmapFile)) {
        QImage img(bitmapFile);
        if (!img.isNull()) {
            // UpdateSurfaceTextureRegion can change a part of the texture only when it is in this
            // format; otherwise it replaces the whole picture.
            img = img.convertToFormat(QImage::Format_ARGB32);
            SetSurfaceTexture(&img);
        }
    }
}

// ---------------------------------------------------------------- refresh

bool TekKvSurface::RefreshData()
{
    TekKvObject::RefreshData();
    // New dataset values would overwrite edits that are not saved yet, so the refresh is refused
    // with a message.
    if (Edited()) {
        AskUser(QStringLiteral("Can not refresh data for object being edited (") + DisplayName() + QLatin1Char(')'),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The grid comes first because the colours of the texture are computed from it. If no new grid
    // was read, the picture is not rebuilt.
    if (!RefreshDataGrid())
        return false;
    RefreshDataBitmap();
    RefreshGrid();
    // StartEditing then does not refresh a second time, and SetEnabled does not ask for a refresh.
    FRefreshedInSession = true;
    return true;
}

bool TekKvSurface::RefreshDataGrid()
{
    // Tested again because this method can be called without RefreshData.
    if (Edited()) {
        AskUser(QStringLiteral("Can not refresh data for object being edited (") + DisplayName() + QLatin1Char(')'),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (GridDatasetName().isEmpty())
        return false;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    TekKvDataset *ds = dm ? dm->GetDataset(GridDatasetName()) : nullptr;
    if (!ds)
        return false;
    auto *grid = dynamic_cast<TekKvDatasetGrid *>(ds);
    // A dataset of another kind raises, while a missing name or a missing dataset above just
    // returns false.
    if (!grid)
        throw kv::EKvError(QStringLiteral("The dataset ") + GridDatasetName() + QStringLiteral(" is no grid dataset"));
    ClearExtents();
    // While the scene extent is being moved, the old grid is dropped even if the dataset turns out
    // to be offline. In other cases an offline dataset leaves the old values in place.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent())
        FGrid = std::make_unique<TGrid>(AppGridValueType());
    bool result = false;
    // Online and enabled takes the data; online but disabled, or without data, gives an empty grid
    // and still counts as success. Offline returns false, although the steps below run all the
    // same.
    if (grid->GetOnLine()) {
        std::unique_ptr<TGrid> data;
        if (Enabled())
            data = grid->GetData(AppGridValueType());
        FGrid = data ? std::move(data) : std::make_unique<TGrid>(AppGridValueType());
        result = true;
    }
    // Also needed when the grid was only emptied, because the renderer still refers to the earlier
    // one.
    UpdateAfterGridUpdate();
    SaveCacheGrid();
    return result;
}

bool TekKvSurface::RefreshDataBitmap()
{
    UpdateSurfaceBitmap(true);
    return true;
}

void TekKvSurface::SetGrid(std::unique_ptr<TGrid> AGrid)
{
    // Takes ownership. Null becomes an empty grid, so FGrid points to a grid afterwards. Neither
    // the texture nor the cache is updated here; that is left to the caller.
    FGrid = AGrid ? std::move(AGrid) : std::make_unique<TGrid>(AppGridValueType());
    ClearExtents();
    UpdateAfterGridUpdate();
}

void TekKvSurface::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    FOnline = false;
    FOnlineColor = QColor();
    auto colorOf = [](TColor c) { return QColor::fromRgb(SurfaceRgb(c)); };
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (TekKvDataset *ds = dm ? dm->GetDataset(GridDatasetName()) : nullptr) {
        FOnline = ds->GetOnLine();
        FOnlineColor = colorOf(ds->GetOnLineColor());
    }
    // With a dataset picture both datasets are needed. If the grid dataset is online, the state
    // and colour of the graphic dataset decide; if the grid dataset is offline, the surface stays
    // offline with that dataset's colour. A graphic dataset that is not found gives offline and no
    // colour.
    if (FOnline && SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmDataset && !GraphicDatasetName().isEmpty()) {
        FOnline = false;
        FOnlineColor = QColor();
        if (TekKvDataset *g = dm ? dm->GetDataset(GraphicDatasetName()) : nullptr) {
            FOnline = g->GetOnLine();
            FOnlineColor = colorOf(g->GetOnLineColor());
        }
    }
}

void TekKvSurface::UpdateExtentObject()
{
    if (FUpdatingExtent)
        return; // ExtentObject() below asks again while the extent is empty
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    // The extent is cleared first, so an empty grid leaves an empty extent and not the limits of
    // the grid before it.
    e->Clear();
    if (FGrid && !FGrid->Empty()) {
        e->SetMinX(FGrid->MinX());
        e->SetMaxX(FGrid->MaxX());
        e->SetMinY(FGrid->MinY());
        e->SetMaxY(FGrid->MaxY());
    }
    FUpdatingExtent = false;
}

void TekKvSurface::UpdateExtentSource()
{
    // Shares its flag with UpdateExtentObject, so neither of the two runs inside the other.
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentSource();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (TekKvDataset *ds = dm ? dm->GetDataset(GridDatasetName()) : nullptr)
        ExtentSource()->Assign(&ds->ExtentSource());
    FUpdatingExtent = false;
}

void TekKvSurface::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    // The texture shows the values of another surface in this mode, so that surface has to load
    // its data for the new extent. Its change then reaches this one through ObjectChanged.
    if (SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmAttribute)
        if (TekKvSurface *a = GetAttributeSurface())
            a->RefreshData();
}

void TekKvSurface::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (AKvObject && AKvObject->ClassName().compare(QStringLiteral("TekKvMap"), Qt::CaseInsensitive) == 0
        && AOldName.compare(FromMapName, Qt::CaseInsensitive) == 0)
        FromMapName = ANewName;
}

void TekKvSurface::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    // The texture depends on the active attribute surface, so it is rebuilt when that one reports
    // a change. The surface's own notifications are left out, since it sends them itself after
    // edits and refreshes.
    if (dynamic_cast<TekKvSurface *>(AKvObject) && AKvObject != this && !FAttributeSurfaceNames.isEmpty()
        && AKvObject->DisplayName().compare(FAttributeSurfaceName, Qt::CaseInsensitive) == 0)
        UpdateSurfaceBitmap(true);
}

void TekKvSurface::ObjectDeleting(TekKvObject *AKvObject)
{
    TekKvObject::ObjectDeleting(AKvObject);
    if (AKvObject == this || !dynamic_cast<TekKvSurface *>(AKvObject))
        return;
    const QString name = AKvObject->DisplayName();
    if (!ContainsAttributeSurfaceName(name))
        return;
    // Has to be found out before the removal, because RemoveAttributeSurfaceName clears the active
    // name and the comparison would fail afterwards.
    const bool active = name.compare(FAttributeSurfaceName, Qt::CaseInsensitive) == 0;
    RemoveAttributeSurfaceName(name);
    if (active) {
        FAttributeSurfaceName.clear();
        // With no active name left, GetAttributeSurface returns null, and in attribute mode
        // CreateSurfaceBitmap paints the single colour.
        UpdateSurfaceBitmap(true);
    }
}

void TekKvSurface::AssignSettings(const TekKvSurface *ASource)
{
    // Copies how the surface looks and is edited, not what it shows: the grid and the name of its
    // dataset stay as they are. Nothing is redrawn here, so the caller has to rebuild the texture
    // and refresh the terrain.
    if (!ASource || ASource == this)
        return;
    FColorScale->Assign(ASource->FColorScale.get());
    FSymbols->Assign(ASource->FSymbols.get());
    ColorScaleSubSamp = ASource->ColorScaleSubSamp;
    Color = ASource->Color;
    TransparentColor = ASource->TransparentColor;
    ApplyTransparent = ASource->ApplyTransparent;
    BlankAreaMargin = ASource->BlankAreaMargin;
    Adjustable = ASource->Adjustable;
    SetQualityPerformance(ASource->QualityPerformance());
    // Copied after SetQualityPerformance, so that the exact renderer settings of the source have
    // the last word over anything that setter changed.
    FGLTerrainRenderer->Settings() = ASource->FGLTerrainRenderer->Settings();
    FGraphicExtent.Assign(&ASource->FGraphicExtent);
    SetGraphicDatasetName(ASource->GraphicDatasetName());
    SurfaceBitmapMode = ASource->SurfaceBitmapMode;
    FromMapName = ASource->FromMapName;
    ResolDataset = ASource->ResolDataset;
    ResolColorScale = ASource->ResolColorScale;
    ResolColor = ASource->ResolColor;
    ResolMap = ASource->ResolMap;
    ResolSymbols = ASource->ResolSymbols;
    AssignMaterialSettings(FMaterialGround, ASource->FMaterialGround);
    // Brightness and shading flag as values only (the renderer is switched by
    // the setters).
    FShadingBrightness = ASource->FShadingBrightness;
    // Goes through the setter because the renderer holds the only copy of the contrast.
    SetShadingContrast(ASource->ShadingContrast());
    ShadingVectorX = ASource->ShadingVectorX;
    ShadingVectorY = ASource->ShadingVectorY;
    ShadingVectorZ = ASource->ShadingVectorZ;
    FShading = ASource->FShading;
    // Copies the settings but not the entries of Blend Multiple; this surface keeps its own list.
    FEditSettings->Assign(ASource->FEditSettings.get());
    ProLineWidth = ASource->ProLineWidth;
    ProLineVisible = ASource->ProLineVisible;
    ProLineStyle = ASource->ProLineStyle;
    AttributeMode = ASource->AttributeMode;
    FAttributeSurfaceName = ASource->FAttributeSurfaceName;
    FAttributeSurfaceNames = ASource->FAttributeSurfaceNames;
    FAttributeColorScale->Assign(ASource->FAttributeColorScale.get());
    AttributeColorScaleSub = ASource->AttributeColorScaleSub;
    FAttributeSymbols->Assign(ASource->FAttributeSymbols.get());
}

// ---------------------------------------------------------------- state

void TekKvSurface::SetEnabled(bool Value)
{
    // Map layers of solid layers built on this surface go with it.
    if (!Value && MapLayersOfSurfaceCounter() && MapLayersOfSurfaceCounter()(this) > 0
        && AskUser(QStringLiteral("The layers corresponding to this surface will be PERMANENTLY deleted from the "
                                  "maps! Do you want to continue?"),
                   TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    if (Enabled() == Value)
        return;
    TekKvObject::SetEnabled(Value);
    if (!Value) {
        // Disabling gives the memory of the nodes back. The cache files are not touched here, so
        // enabling the surface again can read them.
        FGrid = std::make_unique<TGrid>(AppGridValueType());
        UpdateAfterGridUpdate();
        RefreshGrid();
    } else if (UpgradedKvmod7()) {
        kv::TWaitCursor wait;
        // LoadCache would take version 0 as the older layout and look for files with the old
        // names. Setting it to 1 sends it to the present cache files.
        if (CacheManager()->VersionRead() == 0)
            CacheManager()->SetVersionRead(1);
        LoadCache();
        RefreshGrid();
    } else if (!FRefreshedInSession) {
        UpgradeRefreshPromt();
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(this);
}

bool TekKvSurface::GetLegendEnabled()
{
    using M = TekKvSurfaceBitmapMode;
    // These are the modes for which SetLegendVisible has a legend to show; keep the two in step.
    return SurfaceBitmapMode == M::sbmColorScale || SurfaceBitmapMode == M::sbmAttribute
           || SurfaceBitmapMode == M::sbmSymbols;
}

void TekKvSurface::SetLegendVisible(bool Value)
{
    TekKvObject::SetLegendVisible(Value);
    IekKvSceneUi *ui = SceneUi();
    // The base class has stored the flag already. Without a user interface, or when the legend is
    // switched off, there is nothing to open.
    if (!Value || !ui)
        return;
    using M = TekKvSurfaceBitmapMode;
    if (SurfaceBitmapMode == M::sbmColorScale)
        ui->ShowColorScaleLegend(this, FColorScale.get());
    else if (SurfaceBitmapMode == M::sbmAttribute) {
        if (AttributeMode == TekKvSurfaceAttributeMode::samColorScale)
            ui->ShowColorScaleLegend(this, FAttributeColorScale.get());
        else
            ui->ShowSymbolsLegend(this, FAttributeSymbols.get());
    } else if (SurfaceBitmapMode == M::sbmSymbols)
        ui->ShowSymbolsLegend(this, FSymbols.get());
}

void TekKvSurface::SetIsTopPlot(bool Value)
{
    TekKvObject::SetIsTopPlot(Value);
    // The terrain is drawn only when it is not a top plot and has nodes. RefreshGrid calls this
    // method with the present value to apply the rule again after the grid has changed.
    FGLTerrainRenderer->SetVisible(!Value && FGrid && !FGrid->Empty());
}

void TekKvSurface::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    // In attribute mode the texture needs another surface of the project, which may not be loaded
    // at this point. AfterLoadProject builds it then.
    if (SurfaceBitmapMode != TekKvSurfaceBitmapMode::sbmAttribute)
        UpdateSurfaceBitmap(false);
}

void TekKvSurface::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    if (SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmAttribute)
        UpdateSurfaceBitmap(false);
    UpdateVerticalScale();
}

void TekKvSurface::AfterClone(TekKvObject *AClonedFrom)
{
    TekKvObject::AfterClone(AClonedFrom);
    // The clone's renderer has to be set up for the clone's own grid.
    UpdateAfterGridUpdate();
}

void TekKvSurface::TreeNodePostPaint(QPainter &Canvas, const QRect &Rect)
{
    TekKvObject::TreeNodePostPaint(Canvas, Rect);
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ShowObjectColorInManager())
        DrawTreeNodeColorBox(Canvas, Rect, QColor::fromRgb(SurfaceRgb(Color)));
}

QObject *TekKvSurface::CreateEditor()
{
    return KvObjectEditors().Create(QStringLiteral("TekKvSurface"), this);
}

// ---------------------------------------------------------------- terrain

void TekKvSurface::UpdateHDSScale()
{
    const bool empty = !FGrid || FGrid->Empty() || !FGrid->HasValues();
    // FHDSScale is the factor handed to the renderer's height source together with the grid.
    // Without values there is no range to derive it from, and 1 keeps the division in
    // UpdateVerticalScale valid.
    FHDSScale = empty ? 1 : SurfaceHeightScale(FGrid->MinValue(), FGrid->MaxValue(), false);
    FGLTerrainRenderer->HeightSource().Reset(FGrid.get(), FHDSScale, FVirtualNodeCount);
    UpdateVerticalScale();
}

void TekKvSurface::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    // The scaling below divides by the factor and reads the node spacing from the grid.
    if (FHDSScale == 0 || !FGrid)
        return;
    // Dividing by FHDSScale undoes the factor given to the height source. With a factor of 4 and a
    // vertical scale of 2, the renderer scales heights by 0.5.
    FGLTerrainRenderer->SetScaling(FGrid->NodeSpacingX(), FGrid->NodeSpacingY(), VerticalScale() / FHDSScale);
}

void TekKvSurface::UpdateTerrainGeometry()
{
    FGLTerrainRenderer->MarkDirty();
    // An empty grid has no spacing or origin to pass on, so the terrain is hidden and the
    // remaining values are left alone.
    if (!FGrid || FGrid->Empty()) {
        FGLTerrainRenderer->SetVisible(false);
        return;
    }
    // The pool is bounded to 64 bytes per grid node.
    FGLTerrainRenderer->SetMaxPoolSize(std::int64_t(FGrid->NumNodesX()) * 8 * std::int64_t(FGrid->NumNodesY()) * 8);
    FGLTerrainRenderer->SetTileSize(FVirtualTileSize);
    FGLTerrainRenderer->SetScaling(FGrid->NodeSpacingX(), FGrid->NodeSpacingY(), VerticalScale() / FHDSScale);
    // The terrain is placed by its south-west corner, the lowest X and Y of the grid.
    SetEasting(FGrid->MinX());
    SetNorthing(FGrid->MinY());
    FGLTerrainRenderer->SetVisible(!IsTopPlot());
}

void TekKvSurface::UpdateTextureMapping()
{
    // Texture coordinates are node column and row over N - 1: the image
    // spans the whole virtual grid whatever the shading.
    FGLTerrainRenderer->MarkDirty();
}

void TekKvSurface::UpdateAfterGridUpdate()
{
    // Has to run first: it fills the virtual node count that UpdateHDSScale passes to the height
    // source and the tile size that UpdateTerrainGeometry uses. UpdateTerrainGeometry in turn
    // needs the FHDSScale just computed. The texture picture is not rebuilt in this chain.
    CalculateVirtualGridExtent(FGrid.get(), &FVirtualExtent, FVirtualNodeCount, FVirtualTileSize, FVirtualTileCount);
    UpdateHDSScale();
    UpdateTerrainGeometry();
    UpdateTextureMapping();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
}

void TekKvSurface::UpdateAfterGridUpdateLocal(const TGrid *)
{
    // For node values changed in place. The smallest and largest value are brought up to date
    // first, because the height scale is derived from them. The virtual extent is not computed
    // again, so the number of nodes and the grid's position must be unchanged. The argument is not
    // used.
    if (FGrid)
        FGrid->UpdateValueProperties();
    UpdateHDSScale();
    UpdateTerrainGeometry();
    UpdateSurfaceBitmap(true);
    SaveCacheGrid();
}

void TekKvSurface::RefreshGrid()
{
    kv::TWaitCursor wait;
    // Looks as if it sets nothing, but it makes the visibility follow the present grid.
    SetIsTopPlot(IsTopPlot());
    UpdateHDSScale();
    FGLTerrainRenderer->MarkDirty();
}

// ---------------------------------------------------------------- textures

TqmExtent TekKvSurface::CellExtent() const
{
    TqmExtent e;
    if (FGrid && !FGrid->Empty())
        FGrid->GetExtentCells(&e);
    return e;
}

std::unique_ptr<TqmGridColorFactory> TekKvSurface::GetGridColorFactory() const
{
    using M = TekKvSurfaceBitmapMode;
    // The factories are given plain pointers to the grid and the scale or symbols, so use one at
    // once and do not keep it across a grid change. For the dataset and map modes
    // CreateSurfaceBitmap works from a picture and does not ask for a factory.
    switch (SurfaceBitmapMode) {
    case M::sbmDataset:
    case M::sbmColorScale:
    case M::sbmMap: return std::make_unique<TqmGridColorFactoryScale>(FGrid.get(), FColorScale.get());
    case M::sbmColor: return std::make_unique<TqmGridColorFactorySingle>(FGrid.get(), Color);
    case M::sbmAttribute: {
        // The colours come from the grid of the other surface here. Null means that there is no
        // such surface, and the caller has to handle it.
        TekKvSurface *a = GetAttributeSurface();
        if (!a)
            return nullptr;
        if (AttributeMode == TekKvSurfaceAttributeMode::samSymbols)
            return std::make_unique<TqmGridColorFactorySymbols>(a->Grid(), FAttributeSymbols.get());
        return std::make_unique<TqmGridColorFactoryScale>(a->Grid(), FAttributeColorScale.get());
    }
    case M::sbmSymbols: return std::make_unique<TqmGridColorFactorySymbols>(FGrid.get(), FSymbols.get());
    }
    return nullptr;
}

QImage TekKvSurface::CreateSurfaceBitmap(bool ARefresh)
{
    return CreateSurfaceBitmap(ARefresh, FVirtualExtent);
}

QImage TekKvSurface::CreateSurfaceBitmap(bool ARefresh, const TqmExtent &AVirtualExtent)
{
    using M = TekKvSurfaceBitmapMode;
    // Needs a grid: FGrid is used below without a test, and UpdateSurfaceBitmap checks it
    // beforehand. ARefresh decides whether a picture is fetched anew or an existing one is used
    // again.
    const int r = Resolution();
    if (SurfaceBitmapMode == M::sbmDataset || SurfaceBitmapMode == M::sbmMap) {
        QImage source;
        // In dataset mode the source is read on refresh only. Without it, source stays null and
        // the current texture is returned as it is. The extent is taken over together with the
        // picture, since the two belong together.
        if (SurfaceBitmapMode == M::sbmDataset && ARefresh) {
            TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
            if (auto *ds = dm ? dynamic_cast<TekKvDatasetGraphic *>(dm->GetDataset(GraphicDatasetName())) : nullptr)
                if (std::unique_ptr<QImage> img = ds->GetData(); img && !img->isNull()) {
                    source = img->convertToFormat(QImage::Format_ARGB32);
                    FGraphicExtent.Assign(&ds->GetExtent());
                }
        }
        if (SurfaceBitmapMode == M::sbmMap && ARefresh && MapPictureRenderer()) {
            QImage img;
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            if (MapPictureRenderer()(FromMapName, ResolMap, img, x0, x1, y0, y1) && !img.isNull()) {
                source = img.convertToFormat(QImage::Format_ARGB32);
                // Stores the picture and its extent, so that a later call without refresh finds
                // both.
                SetMapBitmap(source, x0, x1, y0, y1);
            }
        }
        if (SurfaceBitmapMode == M::sbmMap && !ARefresh) {
            const QString file = CacheFileName(CacheIndexMapBitmap, false);
            if (!file.isEmpty() && QFileInfo::exists(file))
                source.load(file);
        }
        // Without a source image the surface keeps its picture.
        if (source.isNull())
            return CurrentTexture();
        // The picture is placed by its own extent, which may be larger or smaller than the grid's.
        const TqmExtent &g = SurfaceBitmapMode == M::sbmDataset ? FGraphicExtent : FGraphicMapExtent;
        return GetSurfaceBitmap(*FGrid, &source, r, int(SurfaceBitmapMode), g, AVirtualExtent, nullptr, Color,
                                TransparentColor, ApplyTransparent, BlankAreaMargin, 1, nullptr);
    }
    const TqmExtent cells = CellExtent();
    std::unique_ptr<TqmGridColorFactory> provider = GetGridColorFactory();
    // An attribute surface that cannot be found is shown in the plain colour, not as an error.
    if (SurfaceBitmapMode == M::sbmAttribute && !provider)
        return GetSurfaceBitmap(*FGrid, nullptr, r, int(M::sbmColor), cells, AVirtualExtent, nullptr, Color,
                                TransparentColor, ApplyTransparent, BlankAreaMargin, 1, nullptr);
    int sub = 1;
    // Set for attribute mode only, where the values to be coloured come from a grid other than
    // FGrid, possibly with other nodes.
    const TGrid *valueGrid = nullptr;
    if (SurfaceBitmapMode == M::sbmColorScale)
        sub = ColorScaleSubSamp;
    else if (SurfaceBitmapMode == M::sbmAttribute) {
        sub = AttributeColorScaleSub;
        valueGrid = provider->Grid();
    }
    return GetSurfaceBitmap(*FGrid, nullptr, r, int(SurfaceBitmapMode), cells, AVirtualExtent, provider.get(), Color,
                            TransparentColor, ApplyTransparent, BlankAreaMargin, sub, valueGrid);
}

QImage TekKvSurface::CurrentTexture() const
{
    return FTexture.isNull() ? QImage() : FTexture.convertToFormat(QImage::Format_ARGB32);
}

void TekKvSurface::ShowTexture(const QImage &AImage)
{
    // FTexture mirrors what the renderer shows; CurrentTexture and SaveCacheBitmap read it. A null
    // image takes the texture off the terrain.
    FTexture = AImage;
    FGLTerrainRenderer->SetTexture(AImage.isNull() ? nullptr : &AImage);
}

void TekKvSurface::SetSurfaceTexture(const QImage *ABitmap)
{
    ShowTexture(ABitmap ? *ABitmap : QImage());
}

void TekKvSurface::UpdateSurfaceTextureRegion(const QImage &ABitmap, const QRect &ARect)
{
    // A part can be replaced only if old and new picture agree in size and both are ARGB32. The
    // renderer is asked last, so it is not touched when the pictures do not match. If it refuses,
    // the whole picture is shown instead.
    if (FTexture.size() != ABitmap.size() || FTexture.format() != QImage::Format_ARGB32
        || ABitmap.format() != QImage::Format_ARGB32 || !FGLTerrainRenderer->UpdateTextureRegion(ABitmap, ARect)) {
        ShowTexture(ABitmap);
        // The shown picture keeps its own copy, so later changes touch only their rectangle.
        FTexture = ABitmap.copy();
        return;
    }
    // Clipped to the image, since the copy below works on raw rows. A rectangle outside gives an
    // empty one, and the loop does not run. For columns 10 to 19, each row copies 10 pixels of 4
    // bytes, 40 bytes from column 10 on.
    const QRect r = ARect & ABitmap.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(FTexture.scanLine(y)) + r.left(),
                    reinterpret_cast<const QRgb *>(ABitmap.constScanLine(y)) + r.left(),
                    std::size_t(r.width()) * sizeof(QRgb));
}

void TekKvSurface::UpdateSurfaceBitmap(bool ARefresh)
{
    if (!FGrid)
        return;
    QImage img = CreateSurfaceBitmap(ARefresh);
    SetSurfaceTexture(&img);
    // While blanked, the new picture also becomes the unblanked one: SaveCacheBitmap writes that
    // copy, and BlankUnBlank goes back to it.
    if (ObjectBlanked() && !FUnBlankedBitmap.isNull())
        FUnBlankedBitmap = img;
    // The picture is already on the screen, so a cache that cannot be written is logged and does
    // not fail the update.
    try {
        SaveCacheBitmap();
    } catch (const std::exception &) {
        LogCaught(DisplayName(), QStringLiteral("SaveCacheBitmap"));
    }
}

const TGrid *TekKvSurface::MeshExportGrid()
{
    return FGrid && !FGrid->Empty() ? FGrid.get() : nullptr;
}

void TekKvSurface::SetAssociableColor(TColor AColor)
{
    Color = AColor;
    SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
    // No refresh is needed, because the single colour mode reads no picture from outside.
    UpdateSurfaceBitmap(false);
}

void TekKvSurface::SetMapPictureRenderer(TMapPictureRenderer ARenderer)
{
    MapPictureRenderer() = std::move(ARenderer);
}

void TekKvSurface::SetMapLayersOfSurfaceCounter(std::function<int(TekKvSurface *)> ACounter)
{
    MapLayersOfSurfaceCounter() = std::move(ACounter);
}

void TekKvSurface::SetMapBitmap(const QImage &ABitmap, double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    // Saved at once so that CreateSurfaceBitmap can show the map without a refresh, for instance
    // after a project has been loaded.
    const QString file = CacheFileName(CacheIndexMapBitmap, true);
    if (!file.isEmpty())
        ABitmap.save(file, "BMP");
    FGraphicMapExtent = TqmExtent(AMinX, AMaxX, AMinY, AMaxY);
    if (GraphicDatasetName().startsWith(QLatin1Char('~')))
        SetGraphicDatasetName(QString());
}

// ---------------------------------------------------------------- blanking

void TekKvSurface::Blank()
{
    TekKvObject::Blank();
    // Three pictures of equal size are kept while blanking: the full one, a black one and the mix
    // that is shown. The polygon and polyline overloads copy areas from the first two into the
    // third, so this method has to run before them.
    FUnBlankedBitmap = CreateSurfaceBitmap(false);
    if (FUnBlankedBitmap.isNull())
        return;
    FBlackBitmap = QImage(FUnBlankedBitmap.size(), QImage::Format_ARGB32);
    FBlackBitmap.fill(0xFF000000u);
    // QImage shares its pixels until one copy is written to, so painting into the blanked picture
    // leaves the black one as it is.
    FBlankedBitmap = FBlackBitmap;
    const TekKalvoraSettings *s = ProjectSettings();
    // Inverse blanking starts with everything visible and the overloads then take areas away;
    // normal blanking starts black and they uncover areas.
    if (s && s->BlankingInversed()) {
        FBlankedBitmap = FUnBlankedBitmap;
        ShowTexture(FUnBlankedBitmap);
    } else {
        ShowTexture(FBlankedBitmap);
    }
}

void TekKvSurface::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvObject::Blank(Blanker, PolygonCoords, ASetVisible);
    // Nothing to paint on when Blank() has not run or gave no picture. The width test also keeps
    // the division below from dividing by zero.
    if (FUnBlankedBitmap.isNull() || FBlankedBitmap.isNull() || !PolygonCoords || FVirtualExtent.Width() <= 0)
        return;
    kv::TWaitCursor wait;
    const int w = FBlankedBitmap.width(), h = FBlankedBitmap.height();
    QPolygonF poly;
    // The last coordinate is left out; filling a path closes it back to its first point by itself.
    for (int i = 0; i + 1 < PolygonCoords->Count(); ++i) {
        const TqmCoord *c = (*PolygonCoords)[i];
        // Map position to pixel. Rows count downwards in an image while northing grows upwards,
        // hence the subtraction from h. With 1000 pixels over an extent of 500 each way, a point
        // 125 east and 125 north of the corner falls on column 250 and row 1000 - 250 = 750.
        poly << QPointF(std::round(w * (c->Easting() - FVirtualExtent.MinX()) / FVirtualExtent.Width()),
                        h - std::round(h * (c->Northing() - FVirtualExtent.MinY()) / FVirtualExtent.Height()));
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(poly);
    QPainter p(&FBlankedBitmap);
    // Replaces the pixels instead of blending them, so the alpha of the source picture arrives
    // unchanged. The clip path keeps the copy inside the polygon.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipPath(path);
    p.drawImage(0, 0, ASetVisible ? FUnBlankedBitmap : FBlackBitmap);
    p.end();
    ShowTexture(FBlankedBitmap);
}

void TekKvSurface::Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
                         bool RoundedPolylineEnds)
{
    TekKvObject::Blank(Blanker, PolylineCoords, ASetVisible, Radius, RoundedPolylineEnds);
    if (FUnBlankedBitmap.isNull() || FBlankedBitmap.isNull() || !PolylineCoords || FVirtualExtent.Width() <= 0)
        return;
    const int w = FBlankedBitmap.width(), h = FBlankedBitmap.height();
    auto px = [&](double x) { return std::round(w * (x - FVirtualExtent.MinX()) / FVirtualExtent.Width()); };
    auto py = [&](double y) { return h - std::round(h * (y - FVirtualExtent.MinY()) / FVirtualExtent.Height()); };
    QPainterPath path;
    // The strips and circles overlap at the vertices and turn the same way round, so with the
    // winding rule the overlaps stay filled. With the odd-even rule they would become holes.
    path.setFillRule(Qt::WindingFill);
    const int n = PolylineCoords->Count();
    for (int i = 0; i < n; ++i) {
        const TqmCoord *c = (*PolylineCoords)[i];
        // A circle at each inner vertex fills the wedge between two strips. The first and last
        // point get one only when rounded ends are wanted; otherwise the strip ends square.
        if (RoundedPolylineEnds || (i > 0 && i < n - 1))
            path.addEllipse(QRectF(QPointF(px(c->Easting() - Radius), py(c->Northing() + Radius)),
                                   QPointF(px(c->Easting() + Radius), py(c->Northing() - Radius))));
        if (i > 0) {
            const TqmCoord *b = (*PolylineCoords)[i - 1];
            const double dx = c->Easting() - b->Easting(), dy = c->Northing() - b->Northing();
            const double len = std::hypot(dx, dy);
            // Two equal points in a row have no direction, and the next line would divide by zero.
            if (len <= 0)
                continue;
            // The offset is perpendicular to the segment and Radius long. For a segment running
            // east with dx 10, dy 0 and Radius 2 it is (0, 2), so the strip reaches 2 to the north
            // and 2 to the south.
            const double ox = -dy / len * Radius, oy = dx / len * Radius;
            QPolygonF q;
            q << QPointF(px(b->Easting() + ox), py(b->Northing() + oy))
              << QPointF(px(c->Easting() + ox), py(c->Northing() + oy))
              << QPointF(px(c->Easting() - ox), py(c->Northing() - oy))
              << QPointF(px(b->Easting() - ox), py(b->Northing() - oy));
            path.addPolygon(q);
            path.closeSubpath();
        }
    }
    QPainter p(&FBlankedBitmap);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipPath(path);
    p.drawImage(0, 0, ASetVisible ? FUnBlankedBitmap : FBlackBitmap);
    p.end();
    ShowTexture(FBlankedBitmap);
}

void TekKvSurface::BlankUnBlank()
{
    TekKvObject::BlankUnBlank();
    if (!FUnBlankedBitmap.isNull())
        ShowTexture(FUnBlankedBitmap);
    // A null unblanked picture marks the end of blanking: the Blank overloads then paint nothing,
    // and UpdateSurfaceBitmap stops updating it.
    FUnBlankedBitmap = QImage();
    FBlankedBitmap = QImage();
    FBlackBitmap = QImage();
}

// ---------------------------------------------------------------- queries

bool TekKvSurface::ElevationAt(double AEasting, double ANorthing, double &AElevation, bool AInterpolated) const
{
    try {
        if (!FGrid || FGrid->Empty()) {
            AElevation = TGrid::DoubleBlank;
            return false;
        }
        const TGrid &g = *FGrid;
        // Positions computed from node indices may miss the last row or
        // column by a rounding error; they are on the grid.
        const double tx = 1e-9 * std::max(1.0, std::abs(g.NodeSpacingX()) * g.NumNodesX());
        const double ty = 1e-9 * std::max(1.0, std::abs(g.NodeSpacingY()) * g.NumNodesY());
        // The tolerances are a billionth of the grid's size, but at least 1e-9. With 4000 columns
        // of 25 the first is 0.0001, so a position 0.00005 beyond MaxX is moved onto MaxX and one
        // 0.001 beyond stays outside.
        double x = AEasting, y = ANorthing;
        if (x < g.MinX() && x > g.MinX() - tx)
            x = g.MinX();
        if (x > g.MaxX() && x < g.MaxX() + tx)
            x = g.MaxX();
        if (y < g.MinY() && y > g.MinY() - ty)
            y = g.MinY();
        if (y > g.MaxY() && y < g.MaxY() + ty)
            y = g.MaxY();
        const bool onMaxX = x >= g.MaxX() - tx && x <= g.MaxX();
        const bool onMaxY = y >= g.MaxY() - ty && y <= g.MaxY();
        if (AInterpolated && (onMaxX || onMaxY) && x >= g.MinX() && y >= g.MinY()) {
            // The triangles of the last row and column: along the edge the
            // value runs linearly between its two nodes.
            auto edge = [&](double AValue, double AMin, double ASpacing, int ACount, auto AAt) {
                // The position in units of nodes. With AMin 100, spacing 10 and AValue 134 it is
                // 3.4, so nodes 3 and 4 are used; values 20 and 30 give 20 + 10 * 0.4 = 24. At the
                // last node both indexes are the same and its value is returned.
                const double f = (AValue - AMin) / ASpacing;
                const int i0 = std::clamp(int(std::floor(f)), 0, ACount - 1);
                const int i1 = std::min(i0 + 1, ACount - 1);
                const double a = AAt(i0), b = AAt(i1);
                // One blank node is enough to make the stretch between the two blank, since there
                // is nothing to interpolate towards.
                if (g.IsBlankValue(a) || g.IsBlankValue(b))
                    return g.BlankValue();
                return a + (b - a) * std::clamp(f - i0, 0.0, 1.0);
            };
            const int lastX = g.NumNodesX() - 1, lastY = g.NumNodesY() - 1;
            // The corner belongs to both edges, and a single node decides it.
            if (onMaxX && onMaxY)
                AElevation = g.GetValue(lastX, lastY);
            else if (onMaxX)
                AElevation =
                    edge(y, g.MinY(), g.NodeSpacingY(), g.NumNodesY(), [&](int j) { return g.GetValue(lastX, j); });
            else
                AElevation =
                    edge(x, g.MinX(), g.NodeSpacingX(), g.NumNodesX(), [&](int i) { return g.GetValue(i, lastY); });
        } else {
            AElevation = g.GetValueAt(x, y, AInterpolated);
        }
        // On a blank place the result is false and AElevation holds the blank value, so callers
        // have to test the result before they use the number.
        return !g.IsBlankValue(AElevation);
    } catch (const std::exception &) {
        // Logged once only, because callers such as RayIntersect ask for many positions in a row
        // and would repeat the same message.
        LogCaughtOnce(QStringLiteral("TekKvSurface"), QStringLiteral("ElevationAt"));
        return false;
    }
}

osg::Vec4d TekKvSurface::GetNormalAt(double AEasting, double ANorthing, double ARadius) const
{
    // Straight up in the scene, where Y is the height; the fourth component 0 marks a direction
    // and not a point. Returned when the position is off the grid or no usable triangle is near.
    osg::Vec4d result(0, 1, 0, 0);
    try {
        const TGrid *g = FGrid.get();
        if (!g || g->Empty()
            || !(g->MinX() < AEasting && AEasting < g->MaxX() && g->MinY() < ANorthing && ANorthing < g->MaxY()))
            return result;
        const double dx = g->NodeSpacingX(), dy = g->NodeSpacingY();
        const int nx = g->NumNodesX(), ny = g->NumNodesY();
        // Only nodes whose triangles can lie within the radius.
        const int i0 = std::max(0, int(std::floor((AEasting - ARadius - g->MinX()) / dx)) - 1);
        // The range is widened by one node on each side and cut at the grid's edge. With MinX 0,
        // spacing 10, AEasting 52 and ARadius 15, the columns run from floor(3.7) - 1 = 2 to
        // ceil(6.7) + 1 = 8.
        const int i1 = std::min(nx - 1, int(std::ceil((AEasting + ARadius - g->MinX()) / dx)) + 1);
        const int j0 = std::max(0, int(std::floor((ANorthing - ARadius - g->MinY()) / dy)) - 1);
        const int j1 = std::min(ny - 1, int(std::ceil((ANorthing + ARadius - g->MinY()) / dy)) + 1);
        osg::Vec3d sum(0, 0, 0);
        int count = 0;
        auto add = [&](const osg::Vec3f &A, const osg::Vec3f &B, const osg::Vec3f &C) {
            // Gives a normal that points down for both kinds of triangle below, because their
            // corners are passed in the same turning order. A triangle without area has no
            // direction and is left out. Each normal has length 1, so large and small triangles
            // count the same.
            osg::Vec3f n = (B - C) ^ (A - C);
            if (n.length() == 0)
                return;
            n.normalize();
            sum += osg::Vec3d(n);
            ++count;
        };
        auto pt = [&](int i, int j) {
            return osg::Vec3f(float(g->CellMidX(i)), float(g->CellMidY(j)), float(g->GetValue(i, j)));
        };
        auto within = [&](double x, double y) { return std::hypot(x - AEasting, y - ANorthing) < ARadius; };
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double x = g->CellMidX(i), y = g->CellMidY(j);
                // Each cell consists of two triangles, one reached from its lower right node and
                // one from its upper left node, so no triangle is counted twice. The point a
                // quarter cell away from the node lies inside the triangle and stands for it in
                // the distance test.
                if (i > 0 && j < ny - 1 && within(x - dx / 4, y + dy / 4))
                    add(pt(i, j), pt(i, j + 1), pt(i - 1, j));
                if (i < nx - 1 && j > 0 && within(x + dx / 4, y - dy / 4))
                    add(pt(i, j), pt(i, j - 1), pt(i + 1, j));
            }
        if (count == 0)
            return result;
        const osg::Vec3d m = sum / double(count);
        // Turns the mean into scene axes and flips it upwards: east stays X, height becomes Y and
        // north becomes minus Z. Level ground has the mean (0, 0, -1) and gives (0, 1, 0).
        osg::Vec3d r(-m.x(), -m.z(), m.y());
        if (r.length() == 0)
            return result;
        r.normalize();
        result = osg::Vec4d(r, 0);
    } catch (const std::exception &) {
        LogCaughtOnce(QStringLiteral("TekKvSurface"), QStringLiteral("GetNormalAt"));
    }
    return result;
}

bool TekKvSurface::RayIntersect(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, osg::Vec3d &AScenePoint) const
{
    if (!FGrid || FGrid->Empty() || !FGrid->HasValues())
        return false;
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    const double vs = VerticalScale();
    osg::Vec3d d = ADirection;
    // A direction without length has no ray. With the normalised copy, t below is a distance in
    // scene units from AStart.
    if (d.normalize() <= 0)
        return false;
    // The ray's part over the grid's node extent (scene X east, Z south).
    const double lo[3] = {FGrid->MinX() - fe, std::min(FGrid->MinValue(), FGrid->MaxValue()) * vs, fn - FGrid->MaxY()};
    const double hi[3] = {FGrid->MaxX() - fe, std::max(FGrid->MinValue(), FGrid->MaxValue()) * vs, fn - FGrid->MinY()};
    // The ray is cut to the box axis by axis, keeping the part that lies inside all three ranges.
    // Starting t0 at 0 leaves out what is behind AStart.
    double t0 = 0, t1 = std::numeric_limits<double>::max();
    for (int a = 0; a < 3; ++a) {
        const double y0 = std::min(lo[a], hi[a]), y1 = std::max(lo[a], hi[a]);
        // Parallel to these two faces: the ray is either between them along its whole length or
        // misses the box. The test also avoids the division by nearly zero.
        if (std::abs(d[a]) < 1e-15) {
            if (AStart[a] < y0 || AStart[a] > y1)
                return false;
            continue;
        }
        // For a range of 0 to 100, a start at -50 and a direction part of 1, the ray is inside
        // from 50 to 150. A negative direction part gives the two in reverse order, hence the
        // swap.
        double ta = (y0 - AStart[a]) / d[a], tb = (y1 - AStart[a]) / d[a];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1)
        return false;
    // Height of the ray over the surface at t; false over blank nodes.
    auto above = [&](double t, double &AGap) {
        // Back from the scene to map coordinates: easting is X plus the false easting, and
        // northing is the false northing minus Z.
        const osg::Vec3d p = AStart + d * t;
        double e = 0;
        if (!ElevationAt(p.x() + fe, fn - p.z(), e))
            return false;
        AGap = p.y() - e * vs;
        return true;
    };
    // Steps of a quarter cell along the ground; a steep ray takes one cell
    // of height per step at most.
    const double cell = std::min(std::abs(FGrid->NodeSpacingX()), std::abs(FGrid->NodeSpacingY()));
    const double horizontal = std::hypot(d.x(), d.z());
    // With cells of 10 and a horizontal direction part of 0.5, a step of 5 covers 2.5 on the
    // ground, a quarter cell. A ray without a horizontal part stays over one spot, so its step
    // starts as the whole length.
    double step = horizontal > 1e-12 ? cell / 4 / horizontal : t1 - t0;
    // Limits the height covered in one step to 1/64 of the relief. A flat grid has no relief and
    // needs no such limit.
    const double relief = (hi[1] - lo[1]) / 64;
    if (relief > 0 && std::abs(d.y()) > 1e-12)
        step = std::min(step, relief / std::abs(d.y()));
    // A lower bound that keeps the loop to about ten million steps however small the cells are
    // compared with the ray.
    step = std::max(step, (t1 - t0) * 1e-7);
    bool havePrev = false;
    double prevT = 0;
    // The last step is shortened to end exactly on t1, so the far side of the box is sampled too.
    for (double t = t0;; t = std::min(t + step, t1)) {
        double gap = 0;
        const bool have = above(t, gap);
        if (have && gap <= 0) {
            if (!havePrev) {
                // The ray starts inside the relief here: this is the first point seen.
                AScenePoint = AStart + d * t;
                AScenePoint.y() -= gap;
                return true;
            }
            // The ray is above the surface at prevT and on or below it at t, so the crossing lies
            // between them and is found by halving. The limit of 60 rounds ends the search when
            // rounding keeps the interval from getting smaller. A blank place in between counts as
            // above.
            double a = prevT, b = t;
            for (int k = 0; k < 60 && b - a > 1e-12 * std::max(1.0, b); ++k) {
                const double m = (a + b) / 2;
                double g = 0;
                if (above(m, g) && g <= 0)
                    b = m;
                else
                    a = m;
            }
            double g = 0;
            above(b, g);
            AScenePoint = AStart + d * b;
            AScenePoint.y() -= g; // exactly on the surface
            return true;
        }
        // Over blank nodes this becomes false, so the search for a crossing does not run across a
        // hole.
        havePrev = have;
        prevT = t;
        if (t >= t1)
            break;
    }
    return false;
}

QString TekKvSurface::GetMouseStatusText(double AEasting, double ANorthing)
{
    if (!FGrid || FGrid->Empty())
        return QString();
    // Read without interpolation, because symbol codes of neighbouring nodes must not be mixed. A
    // blank node of this surface gives no text, even if the attribute surface has a value there.
    const double v = FGrid->GetValueAt(AEasting, ANorthing, false);
    if (FGrid->IsBlankValue(v))
        return QString();
    const TqmSymbolFieldTypes fields{TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText};
    if (SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmAttribute
        && AttributeMode == TekKvSurfaceAttributeMode::samSymbols) {
        if (TekKvSurface *a = GetAttributeSurface(); a && a->Grid() && !a->Grid()->Empty()) {
            const double av = a->Grid()->GetValueAt(AEasting, ANorthing, false);
            // The value is rounded to the nearest integer code, so 2.6 looks up symbol 3. A code
            // without a symbol gives an empty text.
            if (!a->Grid()->IsBlankValue(av))
                if (const TqmSymbol *s = FAttributeSymbols->GetSymbol(int(std::lround(av))))
                    return QStringLiteral(" ") + s->GetLegendText(fields);
        }
        return QString();
    }
    if (SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmSymbols)
        if (const TqmSymbol *s = FSymbols->GetSymbol(int(std::lround(v))))
            return QStringLiteral(" ") + s->GetLegendText(fields);
    return QString();
}

QString TekKvSurface::InfoText()
{
    if (!FGrid)
        return DisplayName();
    // Recomputed first, so that the smallest and largest value shown include node changes made
    // since the last update.
    FGrid->UpdateValueProperties();
    auto f = [](double v) { return FloatToStrFixed(v, 1); };
    const QString cr = QStringLiteral("\r");
    return DisplayName() + cr + cr + QStringLiteral("Columns: ") + QString::number(FGrid->NumNodesX()) + cr
           + QStringLiteral("Rows: ") + QString::number(FGrid->NumNodesY()) + cr + QStringLiteral("Cell size: ")
           + f(FGrid->NodeSpacingX()) + cr + QStringLiteral("Min value: ") + f(FGrid->MinValue()) + cr
           + QStringLiteral("Max value: ") + f(FGrid->MaxValue()) + cr + QStringLiteral("MinX - MaxX: ")
           + f(FGrid->MinX()) + QStringLiteral(" - ") + f(FGrid->MaxX()) + cr + QStringLiteral("MinY - MaxY: ")
           + f(FGrid->MinY()) + QStringLiteral(" - ") + f(FGrid->MaxY()) + cr + QStringLiteral("Source: ")
           + FGrid->FileName();
}

void TekKvSurface::ShowInfo()
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- editing

bool TekKvSurface::GetEditable()
{
    // All of these have to hold before a session can start. The dataset is tested last because
    // SaveEdits writes into it, so a grid dataset that cannot be edited makes the surface
    // read-only.
    if (!GridEditorFormMissingReason().isEmpty() || EditorBlocked() || !Online() || IsTopPlot())
        return false;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetGrid *>(dm->GetDataset(GridDatasetName())) : nullptr;
    return ds && ds->Editable();
}

bool TekKvSurface::GetEditBackupOK()
{
    // The file may be missing although a name is set, since StartEditing writes no backup of an
    // empty grid.
    return !FEditBackupFilename.isEmpty() && QFileInfo::exists(FEditBackupFilename);
}

void TekKvSurface::StartEditing()
{
    TekKvObject::StartEditing();
    if (!FGrid)
        return;
    // A resumed session keeps its edits: no refresh then (it would be refused).
    if (!FRefreshedInSession && !Edited()) {
        // The session should start from the dataset's present values if they have not been loaded
        // in this session.
        RefreshData();
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *m = g->KalvoraManager())
                m->ObjectChanged(this);
    }
    // A session resumed after a pause keeps its first backup. A new one would contain the edits
    // made so far, and RestoreEditBackup could no longer go back to the state before them.
    if (!EditingPaused() || FEditBackupFilename.isEmpty()) {
        QString dir = QDir::tempPath();
        if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->TempDirTemp().isEmpty())
            dir = g->TempDirTemp();
        FEditBackupFilename =
            QDir(dir).filePath(QStringLiteral("SurfaceEditBackup_")
                               + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + QStringLiteral(".grd"));
        // The unique part of the name keeps surfaces edited at the same time apart.
        QFile::remove(FEditBackupFilename);
        if (!FGrid->Empty())
            SaveGridAtomically(*FGrid, FEditBackupFilename);
    }
    SetEditingPaused(false);
    // Done before the preview is created, because EditCreatePreview ends by computing node changes
    // with the same grid editor.
    GridEditor()->InitShadowGrids(*FGrid);
    EditCreatePreview();
}

void TekKvSurface::StopEditing()
{
    // The preview window is freed with it. It was given a pointer to the list of changes, so it
    // has to go before that list is replaced below.
    FreeEditorWindow();
    TekKvObject::StopEditing();
    FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    // With the backup gone, RestoreEditBackup can do nothing more. This method neither saves nor
    // undoes, so SaveEdits or RestoreEditBackup has to be called before it.
    if (!FEditBackupFilename.isEmpty())
        QFile::remove(FEditBackupFilename);
    FEditBackupFilename.clear();
    EditFreePreview();
    GridEditor()->FreeShadowGrids();
    SetEdited(false);
    SetEditingPaused(false);
}

void TekKvSurface::PauseEditing()
{
    FreeEditorWindow();
    TekKvObject::PauseEditing();
    // Releases the same helpers as StopEditing but leaves the backup file and the edited flag
    // alone, so StartEditing can resume where the user stopped.
    FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    EditFreePreview();
    GridEditor()->FreeShadowGrids();
    SetEditingPaused(true);
}

void TekKvSurface::SaveEdits()
{
    TekKvObject::SaveEdits();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetGrid *>(dm->GetDataset(GridDatasetName())) : nullptr;
    // A dataset that does not take the values leaves the surface marked as edited, so the user can
    // try again.
    if (!ds || !FGrid || !ds->SetData(FGrid.get()))
        return; // the edits stay in the surface
    // The cache follows only after the dataset has been written, so the two hold the same values.
    SaveCache();
    ClearExtents();
    SetEdited(false);
}

void TekKvSurface::RestoreEditBackup()
{
    TekKvObject::RestoreEditBackup();
    SetEdited(false);
    if (!FGrid || !GetEditBackupOK())
        return;
    // Read in the grid's own value type: a Double grid comes back digit for digit.
    TGrid backup(FEditBackupFilename, false, FGrid->GridValueType());
    // Copied into the existing grid and not swapped, so the pointers to it that the renderer and
    // the preview window were given stay valid.
    FGrid->Assign(backup);
    UpdateSurfaceBitmap(false);
    RefreshGrid();
    if (TekKalvoraGlobal *gl = KalvoraGlobal())
        if (TekKalvoraManager *m = gl->KalvoraManager())
            m->ObjectChanged(this);
}

QObject *TekKvSurface::ShowEditorForm()
{
    // One window per surface: a second call returns the open one. The result is null when no
    // window could be made.
    if (!EditorWindow()) {
        FEditorWindow = MakeGridEditorWindow(this);
        FEditorWindowObject = FEditorWindow ? FEditorWindow->WindowObject() : nullptr;
    }
    return FEditorWindowObject.data();
}

void TekKvSurface::FreeEditorWindow()
{
    // Both references are cleared before the window is deleted, so code that runs while it closes
    // no longer finds it through them.
    QObject *window = FEditorWindowObject.data();
    FEditorWindowObject = nullptr;
    FEditorWindow = nullptr;
    delete window;
    FPreviewWindow.Free();
}

bool TekKvSurface::EditPreviewFormGetVisible()
{
    return FPreviewWindow.Visible();
}

void TekKvSurface::EditPreviewFormSetVisible(bool AVisible)
{
    FPreviewWindow.SetVisible(AVisible, FGrid.get(), FEditSettings.get(), FEditNodeChanges.get(), [this] {
        // Runs when the preview window is closed, so that the editor window can follow. The window
        // is asked for at that moment, because it may have been freed in the meantime.
        if (IekGridEditorWindow *e = EditorWindow())
            e->PreviewWindowClosed();
    });
}

void TekKvSurface::EditUpdatePreview()
{
    if (!FGrid)
        return;
    // The controls are read first, so the preview shows what the user sees in the window, even if
    // nothing was applied yet.
    if (IekGridEditorWindow *w = EditorWindow())
        w->ReadControls(*FEditSettings);
    // The lines still belong to the previous changes. They stay hidden until the second timer
    // redraws them.
    if (FEditGLLines)
        FEditGLLines->SetVisible(false);
    // The same list object is filled again, since the preview window works with it.
    FEditNodeChanges->Clear();
    GridEditor()->FillEditNodeChanges(*FGrid, *FEditSettings, *FEditNodeChanges);
    FPreviewWindow.Update(FGrid.get(), FEditSettings.get(), FEditNodeChanges.get());
    if (FEditGLPreview)
        EditUpdatePreviewObjects();
    // Starting a running timer begins its wait anew, so while the user drags the tool the lines
    // are not drawn; they appear 250 ms after the last update.
    if (FEditUpdatePreviewTimer2)
        FEditUpdatePreviewTimer2->start();
    EditorUpdatePreviewChanged();
}

void TekKvSurface::EditUpdatePreviewObjects()
{
    // The nodes at their new heights.
    std::vector<osg::Vec3f> dots;
    for (int k = 0; k < FEditNodeChanges->Count(); ++k) {
        const TekEditNodeChange &c = FEditNodeChanges->Items(k);
        if (c.CanPreview)
            dots.emplace_back(float(c.NodeGLX), float(c.NodeGLYPreview), float(c.NodeGLZ));
    }
    FEditGLPoints->SetMarks(std::move(dots), Preview3D.DotColor, Preview3D.DotSize);
    // The tool at the edit centre.
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    // The scene is shifted by the false origin and its Z axis points south. With a false origin of
    // (500000, 6200000), the centre (500100, 6200050) is placed at X 100 and Z -50. The root stays
    // at height 0; the height goes to its children.
    FEditGLPreviewRoot->SetPosition(FEditSettings->CenterX - fe, 0, fn - FEditSettings->CenterY);
    double e = 0;
    // Over a blank node or off the grid the tool stands at height 0 and stays visible.
    const double y = ElevationAt(FEditSettings->CenterX, FEditSettings->CenterY, e) ? e * VerticalScale() : 0;
    FEditGLCylinder->SetTopRadius(Preview3D.CylinderTopRadius);
    FEditGLCylinder->SetBottomRadius(Preview3D.CylinderBottomRadius);
    FEditGLCylinder->SetHeight(Preview3D.CylinderHeight);
    FEditGLCylinder->SetPosition(0, y, 0);
    const double r = Preview3D.SphereRadius;
    FEditGLSphereTop->SetRadius(r);
    FEditGLSphereBottom->SetRadius(r);
    // Each sphere touches one end of the cylinder. With y 10, a cylinder height of 20 and a radius
    // of 3, the centres are at 10 + 10 + 3 = 23 and 10 - 10 - 3 = -3.
    FEditGLSphereTop->SetPosition(0, y + Preview3D.CylinderHeight / 2 + r, 0);
    FEditGLSphereBottom->SetPosition(0, y - Preview3D.CylinderHeight / 2 - r, 0);
}

void TekKvSurface::EditUpdateChangeLines()
{
    // The method may also be called directly; a pending timer would then only repeat the work.
    if (FEditUpdatePreviewTimer2)
        FEditUpdatePreviewTimer2->stop();
    if (!FEditGLLines || !FGrid)
        return;
    try {
        std::vector<osg::Vec3f> segments;
        // The marks are drawn as lines, so the points go in pairs: the node at its present height
        // and at the height it would get. EditChangeLineIndexes selects the nodes that get one.
        for (int k : EditChangeLineIndexes(*FEditNodeChanges, FGrid->NodeSpacingX(), VerticalScale())) {
            const TekEditNodeChange &c = FEditNodeChanges->Items(k);
            segments.emplace_back(float(c.NodeGLX), float(c.NodeGLY), float(c.NodeGLZ));
            segments.emplace_back(float(c.NodeGLX), float(c.NodeGLYPreview), float(c.NodeGLZ));
        }
        FEditGLLines->SetMarks(std::move(segments), Preview3D.DotColor, 1);
        FEditGLLines->SetVisible(true);
    } catch (...) {
        // A failing preview never interrupts the user.
        LogCaught(QStringLiteral("TekKvSurface"), QStringLiteral("EditUpdateChangeLines"));
    }
}

void TekKvSurface::EditCreatePreview()
{
    // Makes the method harmless to call again; EditFreePreview resets the pointer.
    if (FEditGLPreview)
        return;
    TekKalvora *scene = TekKalvoraManager::Scene();
    TGLBaseSceneObject *root = scene ? static_cast<TGLBaseSceneObject *>(scene->RootTemp()) : nullptr;
    // Without a scene nothing is created, the timers included. The other preview methods therefore
    // test the pointers they use.
    if (!root)
        return;
    FEditGLPreview = new TGLDummyCube(nullptr);
    root->AddChild(FEditGLPreview);
    FEditGLLines = new TekEditPreviewMarks(nullptr, true);
    FEditGLPreview->AddChild(FEditGLLines);
    FEditGLPoints = new TekEditPreviewMarks(nullptr, false);
    FEditGLPreview->AddChild(FEditGLPoints);
    // A node of its own for the tool, so that dragging moves cylinder and spheres together while
    // the dots and lines stay at their nodes.
    FEditGLPreviewRoot = new TGLDummyCube(nullptr);
    FEditGLPreview->AddChild(FEditGLPreviewRoot);
    FEditGLCylinder = new TekGLCylinder(nullptr);
    FEditGLPreviewRoot->AddChild(FEditGLCylinder);
    FEditGLSphereTop = new TekEditSurfaceSphere(nullptr);
    FEditGLPreviewRoot->AddChild(FEditGLSphereTop);
    FEditGLSphereBottom = new TekEditSurfaceSphere(nullptr);
    FEditGLPreviewRoot->AddChild(FEditGLSphereBottom);
    for (TGLCustomSceneObject *o :
         std::initializer_list<TGLCustomSceneObject *>{FEditGLCylinder, FEditGLSphereTop, FEditGLSphereBottom}) {
        o->Material().FrontProperties().SetDiffuse(clRed);
        o->Material().FrontProperties().SetAmbient(clRed);
    }
    for (TekEditSurfaceSphere *sphere : {FEditGLSphereTop, FEditGLSphereBottom}) {
        // The spheres are the handles of the tool: dragging moves the edit centre, and a double
        // click applies the edit. The callbacks hold this surface, so the spheres must not outlive
        // it.
        sphere->OnMouseDblClick = [this](TGLBaseSceneObject *) { EditApply(); };
        sphere->OnMouseDown = [this, sphere](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int X, int Y) {
            EditSphereMouseDown(sphere, X, Y);
        };
        sphere->OnMouseMove = [this](TGLBaseSceneObject *, TShiftState, int X, int Y) { EditSphereMouseMove(X, Y); };
        sphere->OnMouseShowInfo = [this](TGLBaseSceneObject *) { EditSphereShowInfo(); };
    }
    // Started by EditAfterApply. Several edits in quick succession lead to one new preview, 250 ms
    // after the last of them, and the other objects are told about the change at that point.
    FEditUpdatePreviewTimer1 = std::make_unique<QTimer>();
    FEditUpdatePreviewTimer1->setSingleShot(true);
    FEditUpdatePreviewTimer1->setInterval(250);
    QObject::connect(FEditUpdatePreviewTimer1.get(), &QTimer::timeout, [this] {
        try {
            EditUpdatePreview();
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                if (TekKalvoraManager *m = g->KalvoraManager())
                    m->ObjectChanged(this);
        } catch (...) {
            LogCaught(QStringLiteral("TekKvSurface"), QStringLiteral("EditUpdatePreviewTimer1"));
        }
    });
    FEditUpdatePreviewTimer2 = std::make_unique<QTimer>();
    FEditUpdatePreviewTimer2->setSingleShot(true);
    FEditUpdatePreviewTimer2->setInterval(250);
    QObject::connect(FEditUpdatePreviewTimer2.get(), &QTimer::timeout, [this] { EditUpdateChangeLines(); });
    EditUpdatePreview();
}

void TekKvSurface::EditFreePreview()
{
    // The timers go first, because their callbacks use the objects deleted below.
    FEditUpdatePreviewTimer1.reset();
    FEditUpdatePreviewTimer2.reset();
    if (FEditGLPreview) {
        if (TGLBaseSceneObject *parent = FEditGLPreview->Parent())
            parent->Remove(FEditGLPreview, false);
        delete FEditGLPreview;
    }
    FEditGLPreview = nullptr;
    // These objects are children of the node just deleted. The pointers are cleared so that later
    // calls see that there is no preview; calling the method twice does no harm.
    FEditGLLines = FEditGLPoints = nullptr;
    FEditGLPreviewRoot = nullptr;
    FEditGLCylinder = nullptr;
    FEditGLSphereTop = FEditGLSphereBottom = FEditDraggedSphere = nullptr;
}

void TekKvSurface::EditSphereMouseDown(TekEditSurfaceSphere *ASphere, int X, int Y)
{
    FEditDraggedSphere = ASphere;
    // Remembers the point under the pointer, in the horizontal plane at the sphere's height.
    // EditSphereMouseMove measures its movement from there.
    if (ASphere)
        ScreenPointToPlaneXZ(X, Y, ASphere->AbsolutePosition().y(), FEditLastMouseWorldPos);
}

void TekKvSurface::EditSphereMouseMove(int X, int Y)
{
    if (!FEditDraggedSphere || !FEditGLPreviewRoot)
        return;
    TekKalvoraGlobal *g = KalvoraGlobal();
    // With another tool active the mouse movement belongs to that tool and must not move the edit
    // centre.
    if (!g || g->ActiveToolType() != TekKvToolType::ttDefault)
        return;
    osg::Vec3d p;
    if (!ScreenPointToPlaneXZ(X, Y, FEditDraggedSphere->AbsolutePosition().y(), p))
        return;
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    // The pointer's position is kept inside the scene extent. In Z the limits change places,
    // because north is negative: MaxY gives the lower bound.
    if (ps && ps->SceneExtent().Width() > 0 && ps->SceneExtent().Height() > 0) {
        const TqmExtent &x = ps->SceneExtent();
        p.x() = std::clamp(p.x(), x.MinX() - fe, x.MaxX() - fe);
        p.z() = std::clamp(p.z(), fn - x.MaxY(), fn - x.MinY());
    }
    // The centre moves by the distance covered since the last event, not to the pointer itself.
    // Otherwise the tool would jump at the first movement, as the user seldom takes the sphere
    // exactly in its middle.
    const osg::Vec3d centre = FEditGLPreviewRoot->Position() + (p - FEditLastMouseWorldPos);
    FEditLastMouseWorldPos = p;
    FEditGLPreviewRoot->SetPosition(centre.x(), 0, centre.z());
    // The edit centre follows; the preview update places the tool there.
    EditMoveTo(centre.x() + fe, fn - centre.z(), FEditSettings->CenterZ);
}

QString TekKvSurface::EditSphereInfoText()
{
    QString text = QStringLiteral("Grid Editor Tool (") + DisplayName() + QStringLiteral(")\r\r");
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    const osg::Vec3d c = FEditGLPreviewRoot ? FEditGLPreviewRoot->Position() : osg::Vec3d();
    text += QStringLiteral("X: ") + FloatToStrFixed(c.x() + fe, 1) + QStringLiteral("\r");
    text += QStringLiteral("Y: ") + FloatToStrFixed(fn - c.z(), 1);
    return text;
}

void TekKvSurface::EditSphereShowInfo()
{
    AskUser(EditSphereInfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TekKvSurface::EditorUpdatePreviewChanged()
{
    IekKvSceneUi *ui = SceneUi();
    if (!ui)
        return;
    // Tells the open surface editors in the user interface that this surface's preview has
    // changed; windows of another kind are passed over.
    for (QObject *w : ui->EditorWindows())
        if (auto *e = dynamic_cast<IekSurfaceEditor *>(w))
            e->SurfacePreviewChanged(this);
}

QString TekKvSurface::GridEditorFormMissingReason()
{
    // An empty text means that the window is available; GetEditable relies on that.
    if (GridEditorWindowInstalled())
        return QString();
    return QStringLiteral("The grid editor window is not part of this version of the program.");
}

void TekKvSurface::EditApply()
{
    // The flag blocks a second edit, undo or redo that arrives while this one is still running.
    if (!FGrid || FEditIsApplying)
        return;
    FEditIsApplying = true;
    try {
        if (IekGridEditorWindow *w = EditorWindow())
            w->ReadControls(*FEditSettings);
        // Copies, because ApplyEditNodeChanges takes ownership of both. The members stay with the
        // surface for the next preview.
        auto settings = std::make_unique<TekGridEditorSettings>();
        settings->Assign(FEditSettings.get());
        auto changes = std::make_unique<TekEditNodeChanges>();
        // Computed anew and not taken from the preview, since the controls have just been read and
        // may differ from what the preview shows.
        GridEditor()->FillEditNodeChanges(*FGrid, *settings, *changes);
        // When nothing was applied, the texture, the terrain and the edited flag stay as they are.
        if (GridEditor()->ApplyEditNodeChanges(*FGrid, std::move(settings), std::move(changes), false, false,
                                               gGridEditLog != nullptr, gGridEditLog)) {
            UpdateSurfaceBitmap(true);
            RefreshGrid();
            SetEdited(true);
            EditAfterApply();
        }
    } catch (...) {
        // The flag has to be reset on an error too; otherwise no later edit, undo or redo would
        // get past the test at the top.
        FEditIsApplying = false;
        throw;
    }
    FEditIsApplying = false;
}

void TekKvSurface::EditAfterApply()
{
    if (FEditGLCylinder) {
        FEditGLCylinder->SetTopRadius(Preview3D.CylinderTopRadius);
        FEditGLCylinder->SetBottomRadius(Preview3D.CylinderBottomRadius);
    }
    // The preview is computed again after a short wait, now from the values just written.
    if (FEditUpdatePreviewTimer1)
        FEditUpdatePreviewTimer1->start();
}

void TekKvSurface::SetGridEditReplay(TGridEditReplay AReplay)
{
    GridEditReplay() = std::move(AReplay);
}

void TekKvSurface::EditUndo()
{
    if (!FGrid || FEditIsApplying || !GridEditReplay())
        return;
    FEditIsApplying = true;
    try {
        // The replay is called with false to undo and with true to redo. It returns true when it
        // has changed the grid, and only then is the display rebuilt.
        if (GridEditReplay()(*FGrid, false)) {
            UpdateSurfaceBitmap(true);
            RefreshGrid();
            // An undo counts as an edit as well, because the grid may differ from what the dataset
            // holds.
            SetEdited(true);
            if (IekGridEditorWindow *w = EditorWindow())
                w->EnableDisable();
            EditAfterApply();
        }
    } catch (...) {
        FEditIsApplying = false;
        throw;
    }
    FEditIsApplying = false;
}

void TekKvSurface::EditRedo()
{
    if (!FGrid || FEditIsApplying || !GridEditReplay())
        return;
    FEditIsApplying = true;
    try {
        // The counterpart of EditUndo: the same steps follow, so the two have to be changed
        // together.
        if (GridEditReplay()(*FGrid, true)) {
            UpdateSurfaceBitmap(true);
            RefreshGrid();
            SetEdited(true);
            if (IekGridEditorWindow *w = EditorWindow())
                w->EnableDisable();
            EditAfterApply();
        }
    } catch (...) {
        FEditIsApplying = false;
        throw;
    }
    FEditIsApplying = false;
}

void TekKvSurface::EditSetNonPolygonGeometry()
{
    // The window's controls must not change while an edit is being applied.
    if (FEditIsApplying)
        return;
    if (IekGridEditorWindow *w = EditorWindow())
        w->SetNonPolygonGeometry();
}

void TekKvSurface::EditMoveTo(double AEasting, double ANorthing, double AElevation)
{
    FEditSettings->CenterX = AEasting;
    FEditSettings->CenterY = ANorthing;
    FEditSettings->CenterZ = AElevation;
    // The window has to get the new centre before the update: EditUpdatePreview reads the controls
    // back into FEditSettings, and the old centre would return with them.
    if (IekGridEditorWindow *w = EditorWindow())
        w->SetCenter(AEasting, ANorthing, AElevation);
    EditUpdatePreview();
}

// ---------------------------------------------------------------- creation

TekKvSurface *CreateSurfaceFromGridFile(const QString &AFileName, const QString &ADisplayName, TekKvObject *AParent,
                                        QString *AError)
{
    auto fail = [&](const QString &AText) -> TekKvSurface * {
        if (AError)
            *AError = AText;
        return nullptr;
    };
    TekKalvora *scene = TekKalvoraManager::Scene();
    // Without a given parent the surface goes below the root object of the scene. Further down the
    // parent is used without a test, so AddGridFileDataset, which is told whether there is one,
    // has to fail when there is none.
    TekKvObject *parent = AParent ? AParent : (scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr);
    TGridFileDataset made;
    QString error;
    if (!AddGridFileDataset(AFileName, false, ADisplayName, parent != nullptr, made, error))
        return fail(error);
    const QString &base = made.BaseName;
    auto *ds = static_cast<TekKvDatasetGrid *>(made.Dataset);

    auto *surface = new TekKvSurface(parent);
    // The name has to be unique among surfaces only, since GetKvObject can tell objects of
    // different kinds apart by a filter.
    surface->SetSilentDisplayName(TekKalvoraManager::GetUniqueObjectName(
        base, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
    parent->AddChild(surface);
    surface->SetGridDatasetName(ds->DatasetName());
    surface->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    // The file is opened here once more, in double precision, to learn its range of values. The
    // colour scale has to be fitted before RefreshData, which builds the texture with it.
    TGrid values(AFileName, false, TGridValueType::gvtDouble);
    if (values.HasValues())
        surface->ColorScale()->FitToMinMax(values.MinValue(), values.MaxValue());
    surface->UpdateOnline();
    // A refresh can succeed with an empty grid, so both are tested. On failure the surface is
    // deleted before the dataset it refers to is removed, and the project is left without either.
    if (!surface->RefreshData() || surface->Grid()->Empty()) {
        delete surface;
        made.Remove();
        return fail(QStringLiteral("The grid could not be read from ") + AFileName);
    }
    return surface;
}

void RegisterSurfaceKvObjectClasses()
{
    // Lets a surface be created from its class name alone.
    RegisterKvObjectClass(QStringLiteral("TekKvSurface"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvSurface(o); });
}
