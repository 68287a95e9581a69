/*
 * Puts a textured rectangle into the 3D scene and keeps its picture, geometry and stored state in
 * step. The base class owns the rectangle and a dataset handle: a refresh looks the dataset up by
 * name, converts its picture, hands it to the texture and writes the cache, from which a later
 * load restores it without the dataset. The horizontal plane expresses the same centre and size as
 * limits. The vertical plane holds a line and two elevations and derives centre, size and
 * orientation from them, so code that writes those fields directly must run UpdatePlacement and
 * UpdateVerticalScale afterwards.
 */
#include "kvImagePlanes.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvDecorationObjects.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvObjectEditors.h"
#include "kvObjectUtils.h"
#include "kvUserQuestion.h"
#include "qmMath.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Without project settings the factor is 1.0, so heights stay unscaled.
double PlaneVerticalScale()
{
    const TekKalvoraSettings *p = ProjectSettings();
    return p ? p->VerticalScale() : 1.0;
}

// Without project settings a default-built extent comes back, so the constructors need no null
// check of their own.
TqmExtent PlaneSceneExtent()
{
    const TekKalvoraSettings *p = ProjectSettings();
    return p ? p->SceneExtent() : TqmExtent();
}

// "0.0" in the program's number format.
QString PlaneOneDecimal(double AValue)
{
    // QString::number writes a point and no digit grouping, so one replace is enough: 1234.56
    // becomes 1234.6, or 1234,6 when the separator is a comma.
    return QString::number(AValue, 'f', 1).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
}

// Two decimals go into the project file, so a value such as 12.345 does not come back exactly
// after a save and a load.
void PlaneWF(QDomElement N, const char *AName, double AValue)
{
    XMLWriteFloatDecimals(N, QString::fromLatin1(AName), AValue, 2);
}

// Callers that pass the current value as ADefault keep it when the node is missing. ASep is the
// decimal separator for parsing, which the callers take from XMLDecimalSep().
double PlaneRF(const QDomElement &N, const char *AName, double ADefault, QChar ASep)
{
    return XMLReadFloat(N, QString::fromLatin1(AName), ADefault, ASep);
}

// Turns the rectangle so that its normal is ADirection and its picture's top
// edge points to AUp (both in the object's frame, at right angles).
void PlaneOrient(TGLBaseSceneObject *APlane, const osg::Vec3d &ADirection, const osg::Vec3d &AUp)
{
    // The normal is set before and again after the up vector, so ADirection has the last word even
    // if SetUp adjusts the direction.
    APlane->SetDirection(ADirection);
    APlane->SetUp(AUp);
    APlane->SetDirection(ADirection);
}

} // namespace

// ================================================================= TekKvPlane

TekKvPlane::TekKvPlane(TComponent *AOwner) : TekKvObject(AOwner), FDSGraphic(std::make_unique<TekDatasetHandle>())
{
    FObjectType = TekKvObjectType::otPlane;
    FImageIndex = 11;
    FDisplayName = QStringLiteral("New Plane");
    FUseFalseCoords = false;

    FGLPlane = new TekGLPlane(this);
    // Lying flat, facing up, the picture's top edge to the north and its left
    // edge to the west.
    PlaneOrient(FGLPlane, osg::Vec3d(0, 1, 0), osg::Vec3d(0, 0, -1));
    // The handlers go through virtual methods, so a derived plane can change a reaction without
    // binding the events again.
    FGLPlane->OnMouseDblClick = [this](TGLBaseSceneObject *S) { MouseDblClick(S); };
    FGLPlane->OnMouseUp = [this](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
        MouseUp(S, B, Sh, X, Y);
    };
    FGLPlane->OnMouseDown = [this](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
        MouseDown(S, B, Sh, X, Y);
    };
    FGLPlane->OnMouseShowInfo = [this](TGLBaseSceneObject *S) { MouseShowInfo(S); };
    TGLMaterial &m = FGLPlane->Material();
    // There is no picture yet, so the texture starts switched off; SetTexture turns it on with the
    // first image.
    m.Texture().SetDisabled(true);
    m.SetBlendingMode(TBlendingMode::bmTransparency);
    m.Texture().SetTextureMode(TGLTextureMode::tmDecal);
    AddChild(FGLPlane);

    // The plane starts centred on the scene extent and as large as it: MinX 100 and a width of 200
    // give easting 200.
    const TqmExtent e = PlaneSceneExtent();
    SetEasting(e.MinX() + e.Width() / 2);
    SetNorthing(e.MinY() + e.Height() / 2);
    SetElevation(0);
    SetWidth(e.Width());
    SetHeight(e.Height());
    // The list receives a raw pointer to a handle that this object owns, so the destructor has to
    // take it out again.
    DatasetHandles().Add(FDSGraphic.get());
    CacheManager()->FileNamesShort().append(CacheFileName());
}

TekKvPlane::~TekKvPlane()
{
    // This has to happen while FDSGraphic still exists. Members are destroyed after this body, and
    // the list would otherwise be left with a dangling pointer.
    DatasetHandles().Remove(FDSGraphic.get());
}

double TekKvPlane::Width() const
{
    return FGLPlane->Width();
}

// The value is narrowed to float, so Width() may differ from AValue in the last digits.
void TekKvPlane::SetWidth(double AValue)
{
    FGLPlane->SetWidth(float(AValue));
}

double TekKvPlane::Height() const
{
    return FGLPlane->Height();
}

void TekKvPlane::SetHeight(double AValue)
{
    FGLPlane->SetHeight(float(AValue));
}

void TekKvPlane::SetTexture(const QImage &AGraphic)
{
    TGLTexture &t = FGLPlane->Material().Texture();
    if (AGraphic.isNull()) {
        // Dropping the image matters as well as the disabled flag, because SaveCache goes by the
        // image and does not look at the flag.
        t.SetImage(QImage());
        t.SetDisabled(true);
    } else {
        t.SetImage(AGraphic);
        t.SetDisabled(false);
    }
}

void TekKvPlane::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteString(ObjectNode, QStringLiteral("GraphicDatasetName"), GraphicDatasetName());
    PlaneWF(ObjectNode, "RotateX", KvRotateX());
    PlaneWF(ObjectNode, "RotateY", KvRotateY());
    PlaneWF(ObjectNode, "RotateZ", KvRotateZ());
    PlaneWF(ObjectNode, "Width", Width());
    PlaneWF(ObjectNode, "Height", Height());
    XMLWriteMaterial(XMLDocument, ObjectNode, FGLPlane->Material(), QStringLiteral("Material"));
}

void TekKvPlane::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    // Each value below falls back to the current one, so a missing node leaves that property as it
    // was. Setting the dataset name fetches nothing; the picture comes from LoadCache or
    // RefreshData.
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    SetGraphicDatasetName(XMLReadString(ObjectNode, QStringLiteral("GraphicDatasetName"), GraphicDatasetName()));
    SetKvRotateX(PlaneRF(ObjectNode, "RotateX", KvRotateX(), S));
    SetKvRotateY(PlaneRF(ObjectNode, "RotateY", KvRotateY(), S));
    SetKvRotateZ(PlaneRF(ObjectNode, "RotateZ", KvRotateZ(), S));
    SetWidth(PlaneRF(ObjectNode, "Width", Width(), S));
    SetHeight(PlaneRF(ObjectNode, "Height", Height(), S));
    XMLReadMaterial(XMLDocument, ObjectNode, FGLPlane->Material(), QStringLiteral("Material"), S);
}

void TekKvPlane::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheFile *f = CacheManager()->GetCacheFile(CacheFileName(), true);
    if (!f)
        return;
    const QString file = f->FileNameFull();
    if (file.isEmpty())
        return;
    // QImage::save does not create folders, so the cache folder is made first if it is missing.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QImage &image = FGLPlane->Material().Texture().Image();
    // A null image cannot be saved, so a single pixel stands for "no picture". Its colour does not
    // matter, since LoadCache recognises it by its size.
    const QImage bmp =
        image.isNull() ? QImage(1, 1, QImage::Format_ARGB32) : image.convertToFormat(QImage::Format_ARGB32);
    if (!bmp.save(file, "BMP"))
        WriteLog(QStringLiteral("TekKvPlane.SaveCache: the texture could not be written to ") + file);
}

void TekKvPlane::LoadCache()
{
    TekKvObject::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    // Version 0 keeps the picture under another file name. It is taken over into the texture, the
    // old file is removed and SaveCache stores the picture under CacheFileName(). The method
    // returns here even when no such file exists.
    if (cm->VersionRead() == 0) {
        const QString legacy = QDir(cm->CacheFolder()).filePath(QStringLiteral("~Plane.bmp"));
        QImage image;
        if (QFileInfo::exists(legacy) && image.load(legacy)) {
            SetTexture(image);
            QFile::remove(legacy);
            SaveCache();
        }
        return;
    }
    // A cache of another version is not interpreted; the texture stays as it is.
    if (cm->VersionRead() != 1)
        return;
    TekKvCacheFile *f = cm->GetCacheFile(CacheFileName(), false);
    if (!f || !QFileInfo::exists(f->FileNameFull()))
        return;
    QImage image;
    if (!image.load(f->FileNameFull(), "BMP")) {
        WriteLog(QStringLiteral("TekKvPlane.LoadCache: the texture cache could not be read: ") + f->FileNameFull());
        return;
    }
    // The empty texture is stored as one pixel.
    if (image.width() > 1 || image.height() > 1)
        SetTexture(image);
}

QObject *TekKvPlane::CreateEditor()
{
    // ClassName() is virtual, so a derived plane gets the editor registered under its own name
    // although its override merely forwards to this method.
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

bool TekKvPlane::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    // An empty name is a valid state that means "no picture": the texture is cleared and the call
    // succeeds. A name that leads to no graphic dataset fails further down and leaves the texture
    // alone.
    if (GraphicDatasetName().isEmpty()) {
        SetTexture(QImage());
        return true;
    }
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetGraphic *>(dm->GetDataset(GraphicDatasetName())) : nullptr;
    if (!ds)
        return false;
    // A picture replaces the texture only once it was read; an offline
    // dataset, an unreadable picture or a move of the scene extent keeps the
    // texture and its cache as they were.
    if (!ds->GetOnLine())
        return false;
    std::unique_ptr<QImage> picture = ds->GetData();
    if (!picture || picture->isNull())
        return false;
    // The resize changes the image in place and therefore works on this converted copy. Width and
    // height of the plane do not depend on the picture's size and are not touched.
    QImage texture = picture->convertToFormat(QImage::Format_ARGB32);
    ResizeGraphicToPowerOfTwo(texture);
    SetTexture(texture);
    // Stored right after a successful read, so that LoadCache can show the picture later without
    // the dataset.
    SaveCache();
    return true;
}

void TekKvPlane::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    // Without a dataset name the state set by the base class stands. With one, the plane counts as
    // offline until the dataset is found, so a name that no longer exists shows as offline.
    if (GraphicDatasetName().isEmpty())
        return;
    FOnline = false;
    FOnlineColor = QColor();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (TekKvDataset *ds = dm ? dm->GetDataset(GraphicDatasetName()) : nullptr) {
        FOnline = ds->GetOnLine();
        FOnlineColor = kv::toQColor(ds->GetOnLineColor());
    }
}

void TekKvPlane::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    if (!OldExtent || !NewExtent)
        return;
    // The plane shifts against the move of the extent's minimum: when MinX goes from 1000 to 1200,
    // an easting of 1500 becomes 1300. A change of the maximum alone moves nothing.
    SetEasting(Easting() - (NewExtent->MinX() - OldExtent->MinX()));
    SetNorthing(Northing() - (NewExtent->MinY() - OldExtent->MinY()));
}

void TekKvPlane::ReloadDatasets()
{
    // The result is dropped; a refresh that fails leaves the old texture in place.
    RefreshData();
}

void TekKvPlane::MouseDblClick(TGLBaseSceneObject *)
{
    DecorationShowSelectedEditor();
}

void TekKvPlane::MouseUp(TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {}

void TekKvPlane::MouseDown(TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int)
{
    DecorationSelectInObjectManager(this);
}

void TekKvPlane::MouseShowInfo(TGLBaseSceneObject *)
{
    // InfoText is virtual, so the box shows limits for a horizontal plane and the line's ends for
    // a vertical one.
    AskUser(InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

QString TekKvPlane::InfoText()
{
    return DisplayName() + QStringLiteral("\r\rX: ") + PlaneOneDecimal(Easting()) + QStringLiteral("\rY: ")
           + PlaneOneDecimal(Northing()) + QStringLiteral("\rZ: ") + PlaneOneDecimal(Elevation())
           + QStringLiteral("\rWidth: ") + PlaneOneDecimal(Width()) + QStringLiteral("\rHeight: ")
           + PlaneOneDecimal(Height());
}

// ================================================================= TekKvPlaneXY

TekKvPlaneXY::TekKvPlaneXY(TComponent *AOwner) : TekKvPlane(AOwner)
{
    FObjectType = TekKvObjectType::otPlaneXY;
    FImageIndex = 12;
    FDisplayName = QStringLiteral("New Horizontal Plane");
    const TqmExtent e = PlaneSceneExtent();
    SetMinMaxX(e.MinX(), e.MaxX());
    SetMinMaxY(e.MinY(), e.MaxY());
}

// The limits are not stored. They live on as centre and size, from which MinX() and MaxX() work
// them out again: 100 to 300 gives width 200 and easting 200, and 200 - 200 / 2 is 100 again.
// Changing the width or the easting alone therefore moves both limits.
void TekKvPlaneXY::SetMinMaxX(double AMinX, double AMaxX)
{
    SetWidth(AMaxX - AMinX);
    SetEasting(AMinX + (AMaxX - AMinX) / 2);
    ClearExtents();
}

void TekKvPlaneXY::SetMinMaxY(double AMinY, double AMaxY)
{
    SetHeight(AMaxY - AMinY);
    SetNorthing(AMinY + (AMaxY - AMinY) / 2);
    ClearExtents();
}

void TekKvPlaneXY::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvPlane::SaveXML(XMLDocument, ObjectNode);
    PlaneWF(ObjectNode, "MinX", MinX());
    PlaneWF(ObjectNode, "MaxX", MaxX());
    PlaneWF(ObjectNode, "MinY", MinY());
    PlaneWF(ObjectNode, "MaxY", MaxY());
}

void TekKvPlaneXY::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvPlane::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    // These limits override the centre and size that the base class has just read. A missing node
    // counts as 0 here, whereas the base class keeps the current value.
    const double minX = PlaneRF(ObjectNode, "MinX", 0, S), maxX = PlaneRF(ObjectNode, "MaxX", 0, S);
    const double minY = PlaneRF(ObjectNode, "MinY", 0, S), maxY = PlaneRF(ObjectNode, "MaxY", 0, S);
    SetMinMaxX(minX, maxX);
    SetMinMaxY(minY, maxY);
}

QObject *TekKvPlaneXY::CreateEditor()
{
    return TekKvPlane::CreateEditor();
}

void TekKvPlaneXY::UpdateExtentObject()
{
    // Stops a nested call in case one of the calls below leads back here. The flag is reset by
    // hand at the end, so a return added in between would block later updates.
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    e->SetMinX(MinX());
    e->SetMaxX(MaxX());
    e->SetMinY(MinY());
    e->SetMaxY(MaxY());
    e->MinMaxFinalize2D();
    FUpdatingExtent = false;
}

void TekKvPlaneXY::UpdateExtentSource()
{
    TekKvObject::UpdateExtentSource();
}

QString TekKvPlaneXY::InfoText()
{
    return DisplayName() + QStringLiteral("\r\rMinX - MaxX: ") + PlaneOneDecimal(MinX()) + QStringLiteral(" - ")
           + PlaneOneDecimal(MaxX()) + QStringLiteral("\rMinY - MaxY: ") + PlaneOneDecimal(MinY())
           + QStringLiteral(" - ") + PlaneOneDecimal(MaxY()) + QStringLiteral("\rElevation: ")
           + PlaneOneDecimal(Elevation());
}

// ================================================================= TekKvPlaneVertical

TekKvPlaneVertical::TekKvPlaneVertical(TComponent *AOwner) : TekKvPlane(AOwner)
{
    FObjectType = TekKvObjectType::otPlaneVertical;
    FImageIndex = 16;
    FDisplayName = QStringLiteral("New Vertical Plane");
    const TqmExtent e = PlaneSceneExtent();
    // The default line runs from west to east through the middle of the extent: MinY 0 and MaxY
    // 400 put it at northing 200.
    const double midY = e.MinY() + (e.MaxY() - e.MinY()) / 2;
    FBeginX = e.MinX();
    FBeginY = midY;
    FEndX = e.MaxX();
    FEndY = midY;
    // SetElevation settles the centre elevation and the height, UpdatePlacement the width, the
    // position in plan and the orientation; both are needed for a complete plane.
    SetElevation(0, 100);
    UpdatePlacement();
}

void TekKvPlaneVertical::SetBegin(double AX, double AY)
{
    FBeginX = AX;
    FBeginY = AY;
    UpdatePlacement();
}

void TekKvPlaneVertical::SetEnd(double AX, double AY)
{
    FEndX = AX;
    FEndY = AY;
    UpdatePlacement();
}

void TekKvPlaneVertical::SetElevation(double ABottom, double ATop)
{
    FBottomElevation = ABottom;
    FTopElevation = ATop;
    // The call is qualified because the two-argument SetElevation of this class hides the
    // one-argument one. Bottom 20 and top 80 put the centre at 50.
    TekKvObject::SetElevation(ABottom + (ATop - ABottom) / 2);
    UpdateVerticalScale();
}

void TekKvPlaneVertical::UpdatePlacement()
{
    // A line going 300 east and 400 north gives width 500 and a centre 150 east and 200 north of
    // the begin point.
    const double dX = FEndX - FBeginX, dY = FEndY - FBeginY;
    SetWidth(std::sqrt(dX * dX + dY * dY));
    SetEasting(FBeginX + dX / 2);
    SetNorthing(FBeginY + dY / 2);
    // Upright along the line, the picture's left edge at the begin point.
    const double angle = SafeArcTan2(dX / 2, dY / 2);
    // East is +X and north is -Z in the scene. At angle 0 the line's direction is (1, 0, 0), and
    // its cross product with up is (0, 0, 1), a normal facing south. Swapping begin and end turns
    // the normal round, so the picture then faces the other side.
    const osg::Vec3d along(std::cos(angle), 0, -std::sin(angle)), up(0, 1, 0);
    PlaneOrient(FGLPlane, along ^ up, up);
    ClearExtents();
}

void TekKvPlaneVertical::UpdateVerticalScale()
{
    TekKvPlane::UpdateVerticalScale();
    // The height comes from the unscaled fields each time, so repeated calls do not pile up the
    // factor: 20 to 80 at scale 2 gives 120.
    SetHeight((FTopElevation - FBottomElevation) * PlaneVerticalScale());
}

void TekKvPlaneVertical::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvPlane::SaveXML(XMLDocument, ObjectNode);
    // The base class writes Width and Height too, but on loading these six values decide the size.
    PlaneWF(ObjectNode, "BeginX", FBeginX);
    PlaneWF(ObjectNode, "BeginY", FBeginY);
    PlaneWF(ObjectNode, "EndX", FEndX);
    PlaneWF(ObjectNode, "EndY", FEndY);
    PlaneWF(ObjectNode, "BottomElevation", FBottomElevation);
    PlaneWF(ObjectNode, "TopElevation", FTopElevation);
}

void TekKvPlaneVertical::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvPlane::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    FBeginX = PlaneRF(ObjectNode, "BeginX", FBeginX, S);
    FBeginY = PlaneRF(ObjectNode, "BeginY", FBeginY, S);
    FEndX = PlaneRF(ObjectNode, "EndX", FEndX, S);
    FEndY = PlaneRF(ObjectNode, "EndY", FEndY, S);
    FBottomElevation = PlaneRF(ObjectNode, "BottomElevation", FBottomElevation, S);
    FTopElevation = PlaneRF(ObjectNode, "TopElevation", FTopElevation, S);
    // Runs once the fields are read, replacing the width and height loaded by the base class;
    // without these two calls the rectangle would not match its line.
    UpdatePlacement();
    UpdateVerticalScale();
}

QObject *TekKvPlaneVertical::CreateEditor()
{
    return TekKvPlane::CreateEditor();
}

void TekKvPlaneVertical::UpdateExtentObject()
{
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    // Built from the line's ends, not from centre and width. Initialising comes first and
    // finalising last. Ends at (100, 50) and (40, 90) give 40 to 100 by 50 to 90, whichever of
    // them is the begin.
    e->MinMaxInit2D();
    e->ExpandToContain(FBeginX, FBeginY, 0);
    e->ExpandToContain(FEndX, FEndY, 0);
    e->MinMaxFinalize2D();
    FUpdatingExtent = false;
}

void TekKvPlaneVertical::UpdateExtentSource()
{
    TekKvObject::UpdateExtentSource();
}

TqmCoords *TekKvPlaneVertical::GetPointData(bool, QString &)
{
    auto *c = new TqmCoords;
    c->AddNew(FBeginX, FBeginY, 0);
    c->AddNew(FEndX, FEndY, 0);
    return c;
}

QString TekKvPlaneVertical::InfoText()
{
    return DisplayName() + QStringLiteral("\r\rBegin X, Y: ") + PlaneOneDecimal(FBeginX) + QStringLiteral(", ")
           + PlaneOneDecimal(FBeginY) + QStringLiteral("\rEnd X, Y: ") + PlaneOneDecimal(FEndX) + QStringLiteral(", ")
           + PlaneOneDecimal(FEndY) + QStringLiteral("\rBottom Elev: ") + PlaneOneDecimal(FBottomElevation)
           + QStringLiteral("\rTop Elev: ") + PlaneOneDecimal(FTopElevation);
}
