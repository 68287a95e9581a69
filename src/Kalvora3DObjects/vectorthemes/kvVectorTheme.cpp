/*
 * Turns the shapes of a GIS vector layer into theme features and draws line and polygon features
 * as one batched triangle mesh, while point layers keep the shapes of the base class. A refresh
 * fills two lists that share one index: the points of the base and FThemePoints with the plan
 * geometry. Fitting then gives the vertices their heights, and the mesh build writes the triangles
 * of each feature as one unbroken run of vertices, so it has to follow the fit. The detail pass
 * shows and hides features near the camera by rewriting the index list alone. A picked scene point
 * is traced back through the same runs to a feature index, which the mouse events then carry to
 * the theme.
 */
#include "kvVectorTheme.h"

#include "kvCacheFile.h"
#include "dataset/kvDataSet.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvGis.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMeshObject.h"
#include "kvObjectEditors.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXYZPointsRender.h"
#include "qmProgress.h"
#include "qmMath.h"
#include "qmXMLUtils.h"

#include <QDate>
#include <QTime>

#include <osg/Camera>
#include <osg/MatrixTransform>
#include <osgUtil/CullVisitor>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// The field name settings hold this text when no field is chosen. It is compared literally, so the
// other spelling that LoadXML meets is turned into it there.
const QString kNone = QStringLiteral("(none)");

bool IsNone(const QString &AName)
{
    return AName.isEmpty() || AName == kNone;
}

// The result is not zero: missing settings or a stored scale of 0 both give 1, so heights are not
// flattened to a plane.
double ThemeVerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s && s->VerticalScale() != 0 ? s->VerticalScale() : 1.0;
}

// clNone carries no colour of its own and becomes black. Channels are brought from 0..255 to 0..1,
// so 51 gives 0.2; the alpha is passed on as it comes, without clamping.
osg::Vec4f ToRGBAf(TColor AColor, double AAlpha)
{
    const TColor c = AColor == clNone ? clBlack : kv::colorToRGB(AColor);
    return osg::Vec4f(float(kv::redOf(c)) / 255.0f, float(kv::greenOf(c)) / 255.0f, float(kv::blueOf(c)) / 255.0f,
                      float(AAlpha));
}

// The attribute rows of a theme's dataset by feature ID, read once; the
// queries only read, so worker threads may ask at the same time.
class TVectorThemeAttributes : public IekVectorThemeAttributes
{
public:
    TVectorThemeAttributes(const TkvGisLayerVector &ALayer, const QString &AIDField) : FIDField(AIDField)
    {
        const auto &fields = ALayer.Fields();
        // Names are stored in upper case and NumberById looks them up the same way, so the case of
        // a field name does not matter. Of two names that differ in case only, emplace keeps the
        // first.
        for (size_t f = 0; f < fields.size(); ++f)
            FFields.emplace(fields[f].Name.toUpper(), int(f));
        const int id = ALayer.FieldIndex(AIDField);
        // Without the ID field no row is stored, and NumberById then answers false to every query.
        if (id < 0)
            return;
        FRows.reserve(size_t(ALayer.ShapeCount()));
        for (int k = 0; k < ALayer.ShapeCount(); ++k) {
            const TkvGisShape *s = ALayer.Shape(k);
            if (!s || s->IsDeleted || size_t(id) >= s->Values.size())
                continue;
            // The row number is the size of FRows before the push below, not the shape index k,
            // since skipped shapes leave no row. For a repeated ID emplace keeps the first row, so
            // the later ones are stored but not found.
            FById.emplace(s->Values[size_t(id)].toString(), int(FRows.size()));
            FRows.push_back(s->Values);
        }
    }
    QString IDFieldName() const override { return FIDField; }
    // The ID has to match exactly, the field name in any case. AValue is written only when the
    // result is true, so a caller's default survives a miss.
    bool NumberById(const QString &AId, const QString &AField, double &AValue) const override
    {
        const auto row = FById.find(AId);
        const auto field = FFields.find(AField.toUpper());
        if (row == FById.end() || field == FFields.end())
            return false;
        const std::vector<QVariant> &values = FRows[size_t(row->second)];
        // The row is checked by its own length, as it may hold fewer values than the layer has
        // fields.
        if (size_t(field->second) >= values.size() || values[size_t(field->second)].isNull())
            return false;
        const QVariant &value = values[size_t(field->second)];
        bool ok = false;
        // The number is tried before the dates, so a text that reads as a plain number is taken as
        // that number.
        const double v = value.toDouble(&ok);
        if (ok) {
            AValue = v;
            return true;
        }
        // Dates (a blend order) count as days: the layer gives them as text.
        const QString text = value.toString().trimmed();
        for (const char *format : {"yyyy/MM/dd", "yyyy-MM-dd"}) {
            const QDate d = QDate::fromString(text.left(10), QLatin1String(format));
            if (!d.isValid())
                continue;
            // Position 10 holds the separator and is skipped, whichever character it is. A missing
            // or unreadable time counts as midnight.
            const QTime t = text.size() > 10 ? QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss")) : QTime();
            // The whole part is the Julian day and the fraction the time of day: "2000/01/01
            // 12:00:00" gives 2451545.5. Dates with and without a time therefore sort on one
            // scale.
            AValue = double(d.toJulianDay()) + (t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0);
            return true;
        }
        return false;
    }

private:
    QString FIDField;
    std::map<QString, int> FFields;
    std::map<QString, int> FById;
    std::vector<std::vector<QVariant>> FRows;
};

// The dataset is looked up by name at each call and no pointer is kept. The result is null without
// a manager, for an unknown name and for a dataset of another type, so callers test it.
TekKvDatasetVectorTheme *ThemeDataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetVectorTheme *>(dm->GetDataset(AName)) : nullptr;
}

// The squared distance from P to the triangle ABC.
float PointTriangleDistance2(const osg::Vec3f &P, const osg::Vec3f &A, const osg::Vec3f &B, const osg::Vec3f &C)
{
    // The closest point by the Voronoi regions of the triangle's corners,
    // edges and face.
    const osg::Vec3f ab = B - A, ac = C - A, ap = P - A;
    // The product of two OSG vectors is their dot product, so d1 to d6 are the projections of P,
    // seen from each corner, on the edges AB and AC.
    const float d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0)
        return ap.length2();
    const osg::Vec3f bp = P - B;
    const float d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3)
        return bp.length2();
    // vc, vb and va are the unscaled weights of the corners C, B and A; one that is not positive
    // puts P beyond the opposite edge. With A (0,0,0), B (2,0,0), C (0,2,0) and P (1,-1,0), vc is
    // -8 and v is 0.5, so the closest point is (1,0,0) and the result 1.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const float v = d1 / (d1 - d3);
        return (P - (A + ab * v)).length2();
    }
    const osg::Vec3f cp = P - C;
    const float d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6)
        return cp.length2();
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const float w = d2 / (d2 - d6);
        return (P - (A + ac * w)).length2();
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return (P - (B + (C - B) * w)).length2();
    }
    const float sum = va + vb + vc;
    if (sum == 0) // a degenerate triangle: its corners decide
        return std::min({ap.length2(), bp.length2(), cp.length2()});
    const float v = vb / sum, w = vc / sum;
    return (P - (A + ab * v + ac * w)).length2();
}

} // namespace

// The batched mesh of a theme's line and polygon features. The viewer tells
// it where it was picked; the mouse events reach the theme as events of the
// feature drawn there.
class TekVectorThemeFeatureMesh : public TekGLFreeform, public IekKvMousePickPoint
{
public:
    TekVectorThemeFeatureMesh(TComponent *AOwner, TekKvVectorTheme *ATheme) : TekGLFreeform(AOwner), FTheme(ATheme) {}
    QString ClassName() const override { return QStringLiteral("TekVectorThemeFeatureMesh"); }

    // The viewer's pick has to come before the mouse events, as these go to the feature stored
    // here. A pick that meets no feature stores -1, and the events then stay with the base class.
    void MousePickPoint(const osg::Vec3d &AScenePoint) override { FPicked = FTheme->FeatureAt(AScenePoint); }
    void MouseDblClick() override
    {
        TekGLFreeform::MouseDblClick();
        if (FPicked >= 0)
            FTheme->PointMouseDblClick(FPicked);
    }
    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TekGLFreeform::MouseDown(Button, Shift, X, Y);
        if (FPicked >= 0)
            FTheme->PointMouseDown(FPicked, Button, Shift, X, Y);
    }
    void MouseMove(TShiftState Shift, int X, int Y) override
    {
        TekGLFreeform::MouseMove(Shift, X, Y);
        if (FPicked >= 0)
            FTheme->PointMouseMove(FPicked, Shift, X, Y);
    }
    // An information click shows the feature first (in the base's MouseUp).
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TekGLFreeform::MouseUp(Button, Shift, X, Y);
        if (FPicked >= 0)
            FTheme->PointMouseUp(FPicked, Button, Shift, X, Y);
    }
    void MouseShowInfo() override
    {
        TekGLFreeform::MouseShowInfo();
        if (FPicked >= 0)
            FTheme->PointMouseShowInfo(FPicked);
    }
    // The feature of the last pick (-1 when none).
    int Picked() const { return FPicked; }

private:
    TekKvVectorTheme *FTheme;
    int FPicked = -1;
};

// Records the camera in the cull pass of the main view and runs the detail
// pass in the update pass that follows, on the feature mesh's node (the
// point shapes' node, which does the same for point sets, is hidden for line
// and polygon features).
class TekVectorThemeDetailCallback : public osg::NodeCallback
{
public:
    explicit TekVectorThemeDetailCallback(TekKvVectorTheme *ATheme) : FTheme(ATheme) {}
    // After this call the callback only traverses, so a node that outlives the theme no longer
    // reaches the deleted object.
    void Forget() { FTheme = nullptr; }
    void operator()(osg::Node *ANode, osg::NodeVisitor *ANv) override
    {
        if (FTheme) {
            // One class serves both traversals and tells them apart by the visitor. The cull pass
            // only records the camera; the index list is changed in the update pass, where OSG
            // expects changes to the scene graph.
            if (ANv->getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
                FTheme->RunPendingDetailPass();
            } else if (auto *cv = ANv->asCullVisitor()) {
                if (osg::Camera *cam = cv->getCurrentCamera()) {
                    osg::Vec3d eye, centre, up;
                    // The centre lies at OSG's default look distance of 1 from the eye, so centre
                    // minus eye is the view direction.
                    cam->getViewMatrixAsLookAt(eye, centre, up);
                    FTheme->RecordCamera(eye, centre - eye, up);
                }
            }
        }
        // A node callback has to continue the traversal itself. Without this call the mesh below
        // the node would be neither culled nor drawn, and it has to run after Forget as well.
        traverse(ANode, ANv);
    }

private:
    TekKvVectorTheme *FTheme;
};

// ---------------------------------------------------------------- construction

TekKvVectorTheme::TekKvVectorTheme(TComponent *AOwner) : TekKvXYZPoints(AOwner)
{
    FObjectType = TekKvObjectType::otXYZPointsVectorTheme;
    FImageIndex = 29;
    FDisplayName = QStringLiteral("New Vector Theme");
    FEnabledSupported = true;
    TekKvXYZPoints::PointScaleX = 1.0;
    TekKvXYZPoints::PointScaleY = 1.0;
    TekKvXYZPoints::PointScaleZ = 1.0;
    GLPoints()->SetVisible(true);
    GLPointsSimple()->SetVisible(false);
    FGLFeatures = new TekVectorThemeFeatureMesh(this, this);
    AddChild(FGLFeatures);
    // Each traversal gets its own object. OSG keeps the chain of nested callbacks inside the
    // callback object, so a single one would share its chain between culling and updating.
    FDetailCull = new TekVectorThemeDetailCallback(this);
    FDetailUpdate = new TekVectorThemeDetailCallback(this);
    FGLFeatures->Node()->addCullCallback(FDetailCull.get());
    // The detail pass runs even when the features drawn now are all out of
    // the view (the features coming into it are not drawn yet); the mesh
    // itself is still culled below.
    FGLFeatures->Node()->setCullingActive(false);
    FGLFeatures->Node()->addUpdateCallback(FDetailUpdate.get());
}

TekKvVectorTheme::~TekKvVectorTheme()
{
    // The scene graph may hold the mesh's node a little longer.
    FDetailCull->Forget();
    FDetailUpdate->Forget();
}

TekGLFreeform *TekKvVectorTheme::GLFeatures() const
{
    return FGLFeatures;
}

// ---------------------------------------------------------------- features

void TekKvVectorTheme::SetFeatures(std::vector<TekXYZPoint> &&APoints, std::vector<TekVectorThemePoint> &&AThemePoints)
{
    // Both lists must have the same length, as one index serves both: missing theme parts are
    // filled with defaults and surplus ones cut. They are stored before SetPoints, so code that
    // runs from there already finds the new features.
    AThemePoints.resize(APoints.size());
    FThemePoints = std::move(AThemePoints);
    SetPoints(std::move(APoints));
    UpdateGeometry();
}

// Appends one entry to both lists for each live shape with a part in the area, so the lists stay
// parallel. False means the user stopped the progress; the features read up to then remain in the
// lists.
bool TekKvVectorTheme::BuildPointsFromLayer(const TkvGisLayerVector &ALayer, const TqmExtent &AArea,
                                            const QString &AIDField, const QString &AZField, TekKvObject *ATerrain,
                                            std::vector<TekXYZPoint> &APoints,
                                            std::vector<TekVectorThemePoint> &AThemePoints)
{
    const int n = ALayer.ShapeCount();
    APoints.reserve(APoints.size() + size_t(n));
    AThemePoints.reserve(AThemePoints.size() + size_t(n));
    // An index of -1 means that no field is set. The value lambda below then gives its default for
    // every shape.
    const int idField = IsNone(AIDField) ? -1 : ALayer.FieldIndex(AIDField);
    const int zField = AZField.isEmpty() ? -1 : ALayer.FieldIndex(AZField);
    auto fieldOf = [&ALayer](const QString &AName) { return IsNone(AName) ? -1 : ALayer.FieldIndex(AName); };
    const int fScaleX = fieldOf(PointScaleFieldX), fScaleY = fieldOf(PointScaleFieldY),
              fScaleZ = fieldOf(PointScaleFieldZ), fColor = fieldOf(PointColorField),
              fOffset = fieldOf(PointOffsetZField), fFit = fieldOf(FitToFieldName), fRadius = fieldOf(PipeRadiusField),
              fUp = fieldOf(BoxUpField), fDown = fieldOf(BoxDownField), fHoriz = fieldOf(BoxHorizontalField),
              fLabel = fieldOf(LabelField);
    const TkvGisFieldType labelType = fLabel >= 0 ? ALayer.Fields()[size_t(fLabel)].Type : TkvGisFieldType::ftString;
    // Without a surface here the Z values are taken as elevations; RefreshData passes a terrain
    // only when the dataset holds depths.
    auto *terrain = dynamic_cast<TekKvSurface *>(ATerrain);

    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), n, 200, true, n > 1000);
    // A new point theme with more than 10000 shapes starts with the simple points instead of the
    // full shapes. The flag is cleared below for small layers too, so later refreshes leave the
    // display as the user set it.
    if (FNewObject && n > 10000 && ThemeShapeType == TekKvShapeType::stPoint) {
        GLPoints()->SetVisible(false);
        PointVisible = false;
        GLPointsSimple()->SetVisible(true);
    }
    FNewObject = false;
    bool complete = true;
    for (int k = 0; k < n; ++k) {
        const TkvGisShape *s = ALayer.Shape(k);
        if (s && !s->IsDeleted) {
            // A missing field, a short row, a null and a text that is no number all give the
            // default. That is 1 for factors, so an unset radius field leaves the pipe radius as
            // it is, and 0 for the offset and the fit value.
            auto value = [s](int AField, double ADefault) {
                if (AField < 0 || size_t(AField) >= s->Values.size() || s->Values[size_t(AField)].isNull())
                    return ADefault;
                bool ok = false;
                const double v = s->Values[size_t(AField)].toDouble(&ok);
                return ok ? v : ADefault;
            };
            TekXYZPoint p = CreatePoint();
            TekVectorThemePoint t;
            if (idField >= 0 && size_t(idField) < s->Values.size() && !s->Values[size_t(idField)].isNull())
                p.IDStr = s->Values[size_t(idField)].toString();
            p.ValueScaleX = float(value(fScaleX, 1));
            p.ValueScaleY = float(value(fScaleY, 1));
            p.ValueScaleZ = float(value(fScaleZ, 1));
            p.ValueColor = float(value(fColor, 1));
            p.ValueOffsetZ = float(value(fOffset, 0));
            p.ValueFitField = float(value(fFit, 0));
            t.Geometry.ValueRadius = value(fRadius, 1);
            t.ValueBoxUp = value(fUp, 1);
            t.ValueBoxDown = value(fDown, 1);
            t.ValueBoxHorizontal = value(fHoriz, 1);
            if (fLabel >= 0 && size_t(fLabel) < s->Values.size() && !s->Values[size_t(fLabel)].isNull()) {
                const QVariant &v = s->Values[size_t(fLabel)];
                switch (labelType) {
                case TkvGisFieldType::ftString:
                case TkvGisFieldType::ftNumber: p.LabelText = v.toString(); break;
                // Fractional numbers are cut to two decimals, so 3.14159 reads 3.14. Boolean and
                // date fields give no label text.
                case TkvGisFieldType::ftFloat: p.LabelText = FloatToStrFixed(v.toDouble(), 2); break;
                case TkvGisFieldType::ftBoolean:
                case TkvGisFieldType::ftDate: break;
                }
            }
            t.GISUID = std::int32_t(s->Uid);
            // The parts that touch the area, in their order.
            TekVectorThemeFeature &g = t.Geometry;
            for (int part = 0; part < s->PartCount(); ++part) {
                const int size = s->PartSize(part);
                // One vertex inside the area, borders included, keeps the whole part unclipped.
                // The test looks at vertices, not at the segments between them, and uses the
                // single precision in which the coordinates are stored.
                bool inside = false;
                for (int i = 0; i < size && !inside; ++i) {
                    const TkvGisPoint &q = s->PartPoint(part, i);
                    const float x = float(q.X), y = float(q.Y);
                    inside = x >= AArea.MinX() && x <= AArea.MaxX() && y >= AArea.MinY() && y <= AArea.MaxY();
                }
                if (!inside)
                    continue;
                // Parts holds the first vertex of each part, so it is noted before the vertices
                // are added. Two kept parts with 4 and 3 vertices give 0 and 4; a skipped part
                // leaves no gap.
                g.Parts.push_back(std::int32_t(g.VertexCount()));
                for (int i = 0; i < size; ++i) {
                    const TkvGisPoint &q = s->PartPoint(part, i);
                    g.Coords.push_back(float(q.X));
                    g.Coords.push_back(float(q.Y));
                }
            }
            // A shape with no part in the area adds to neither list, so feature indices are not
            // the layer's shape indices; GISUID keeps the link to the shape.
            if (!g.Parts.empty()) {
                t.SetNumberOfCoords(g.VertexCount());
                // The extent has to be updated before the anchor is read from it. The anchor is
                // the middle of the extent, not the mean of the vertices: x from 100 to 300 gives
                // an easting of 200.
                t.UpdateExtent();
                p.Easting = (double(g.MinX) + double(g.MaxX)) / 2;
                p.Northing = (double(g.MinY) + double(g.MaxY)) / 2;
                double z = value(zField, 0);
                if (terrain && zField >= 0) {
                    double top = 0;
                    // Depth counts down from the terrain at the anchor: terrain at 120 and a depth
                    // of 30 give an elevation of 90. Where the terrain has no height, the value
                    // stays as read.
                    if (terrain->ElevationAt(p.Easting, p.Northing, top))
                        z = top - z;
                }
                p.Elevation = z;
                p.OrigElevation = z;
                APoints.push_back(std::move(p));
                AThemePoints.push_back(std::move(t));
            }
        }
        // Skipped shapes are counted as well, since the progress was set up for all n of them.
        fProgress->UpdateStatus();
        if (fProgress->Stopped()) {
            complete = false;
            break;
        }
    }
    fProgress->Hide();
    return complete;
}

int TekKvVectorTheme::FeatureCount() const
{
    // The smaller length is taken, so an index below it is valid in both lists even while only one
    // has been filled or cleared. A negative point count is raised to 0 first, as it would turn
    // into a huge size_t.
    return int(std::min(FThemePoints.size(), size_t(std::max(PointCount(), 0))));
}

// An index out of range throws std::out_of_range. The reference holds only until the features are
// next replaced.
const TekVectorThemeFeature &TekKvVectorTheme::Feature(int AIndex) const
{
    return FThemePoints.at(size_t(AIndex)).Geometry;
}

// The result is a snapshot with its own copies of the rows, so it outlives the layer read here and
// does not follow later changes of the dataset. It is null when the dataset is missing, offline or
// gives no layer.
std::shared_ptr<const IekVectorThemeAttributes> TekKvVectorTheme::Attributes() const
{
    TekKvDatasetVectorTheme *ds = ThemeDataset(DatasetName());
    if (!ds || !ds->GetOnLine())
        return nullptr;
    // The features' rows (the structure alone carries no feature).
    std::unique_ptr<TkvGisLayerVector> layer = ds->GetData(true);
    if (!layer)
        return nullptr;
    return std::make_shared<TVectorThemeAttributes>(*layer, ds->FieldNameID);
}

QStringList TekKvVectorTheme::DateFieldNames() const
{
    QStringList names;
    TekKvDatasetVectorTheme *ds = ThemeDataset(DatasetName());
    if (ds && ds->GetOnLine())
        ds->GetFieldNames(names, TFieldTypeSet{TFieldType::ftDate, TFieldType::ftDateTime});
    return names;
}

// ---------------------------------------------------------------- fit

bool TekKvVectorTheme::LineShapes() const
{
    // Polygons and polyline boxes count as line shapes too: whatever is neither null nor a point
    // is drawn by the feature mesh.
    return ThemeShapeType != TekKvShapeType::stNull && ThemeShapeType != TekKvShapeType::stPoint;
}

// The flag handed to SaveStream and LoadStream for each cache record. PointType must therefore be
// the same at loading as at saving, and be set before the first record is read.
bool TekKvVectorTheme::PlanExtentStored() const
{
    const int t = TekKvXYZPoints::PointType;
    return t == pskExtrusionSolid || t == pskFreeform || t == pskPipe;
}

// Half the height of a box, or the radius otherwise, before the vertical scale. BoxUp 2 and
// BoxDown 1 with field values of 1 give 1.5.
double TekKvVectorTheme::FitHalfSize(int AIndex) const
{
    const TekVectorThemePoint &t = FThemePoints.at(size_t(AIndex));
    if (ThemeShapeType == TekKvShapeType::stPolylineBox)
        return (BoxUp * t.ValueBoxUp + BoxDown * t.ValueBoxDown) / 2;
    return ThemePipeRadius * t.Geometry.ValueRadius;
}

// Sets one height per vertex in ZFitted, without the vertical scale, which BuildFeatureMesh
// applies. It reads elevation, offset and scales from the points, so the base has to have updated
// them first.
void TekKvVectorTheme::FitFeatures()
{
    using M = TekXYZPointFitMode;
    const size_t n = std::min(FThemePoints.size(), size_t(PointCount()));
    auto *surface = dynamic_cast<TekKvSurface *>(FitToSurface());
    const M mode = PointFitMode;
    for (size_t i = 0; i < n; ++i) {
        TekXYZPoint &p = Point(int(i));
        TekVectorThemePoint &t = FThemePoints[i];
        TekVectorThemeFeature &g = t.Geometry;
        g.ValueScaleX = p.ValueScaleX;
        g.ValueScaleY = p.ValueScaleY;
        g.ValueScaleZ = p.ValueScaleZ;
        g.Elevation = p.Elevation;
        g.Offset = GetOffsetZ(p);
        g.IDStr = p.IDStr;
        const double a = FitHalfSize(int(i));
        const bool field = mode == M::pfmCenterField || mode == M::pfmTopField || mode == M::pfmBottomField;
        // The target height comes from the feature's own field in the field modes and from the
        // common setting otherwise. The surface modes fall back on it where there is no surface or
        // no height.
        const double x = field ? double(p.ValueFitField) : FitToElevation;
        const int coords = g.VertexCount();
        g.ZFitted.resize(size_t(coords));
        auto fill = [&g](double AValue) { std::fill(g.ZFitted.begin(), g.ZFitted.end(), float(AValue)); };
        switch (mode) {
        case M::pfmPointElevation: fill(p.OrigElevation); break;
        case M::pfmCenterSurface:
        case M::pfmTopSurface:
        case M::pfmBottomSurface: {
            double z = x;
            if (surface && coords > 0) {
                // The whole feature gets one height, read at the mean of its vertices. With the
                // surface at 50 and a half size of 2 the centre lies at 50, at 48 when the top is
                // to touch the surface and at 52 when the bottom is.
                double sx = 0, sy = 0;
                for (int k = 0; k < coords; ++k) {
                    sx += g.Coords[2 * size_t(k)];
                    sy += g.Coords[2 * size_t(k) + 1];
                }
                double v = 0;
                if (surface->ElevationAt(sx / coords, sy / coords, v))
                    z = mode == M::pfmTopSurface ? v - a : mode == M::pfmBottomSurface ? v + a : v;
            }
            fill(z);
            break;
        }
        case M::pfmAllCenterSurface:
        case M::pfmAllTopSurface:
        case M::pfmAllBottomSurface:
            // Here each vertex reads the surface at its own place, so the feature follows the
            // ground. Only the vertices without a surface height take the fallback.
            for (int k = 0; k < coords; ++k) {
                double z = x, v = 0;
                if (surface && surface->ElevationAt(g.Coords[2 * size_t(k)], g.Coords[2 * size_t(k) + 1], v))
                    z = mode == M::pfmAllTopSurface ? v - a : mode == M::pfmAllBottomSurface ? v + a : v;
                g.ZFitted[size_t(k)] = float(z);
            }
            break;
        case M::pfmCenterElevation:
        case M::pfmCenterField: fill(x); break;
        // The axis goes below the target so that the upper edge meets it: a target of 100 and a
        // half size of 5 give 95, and the bottom modes give 105.
        case M::pfmTopElevation:
        case M::pfmTopField: fill(x - a); break;
        case M::pfmBottomElevation:
        case M::pfmBottomField: fill(x + a); break;
        }
    }
}

// ---------------------------------------------------------------- the batched mesh

int TekKvVectorTheme::FeatureTriangleCount() const
{
    // The last entry is the total number of vertices, so 36 vertices mean 12 triangles, whether
    // their features are shown or not.
    return FFeatureVertexStart.empty() ? 0 : int(FFeatureVertexStart.back() / 3);
}

int TekKvVectorTheme::DrawnFeatureTriangleCount() const
{
    int n = 0;
    for (int m = 0; m < FGLFeatures->MeshObjectCount(); ++m)
        n += FGLFeatures->MeshObjects(m)->TriangleCount();
    return n;
}

bool TekKvVectorTheme::FeatureDetailVisible(int AIndex) const
{
    return AIndex >= 0 && size_t(AIndex) < FFeatureDetail.size() && FFeatureDetail[size_t(AIndex)] != 0;
}

void TekKvVectorTheme::ApplyFeatureDetail()
{
    if (FGLFeatures->MeshObjectCount() == 0)
        return;
    // Only the indices change and the vertices stay, so showing a feature needs no new mesh. With
    // starts 0, 6, 9 and only the second feature shown, the list becomes 6, 7, 8.
    std::vector<std::uint32_t> &ix = FGLFeatures->MeshObjects(0)->Indices;
    ix.clear();
    // The start list is cleared and completed together with the mesh object, so behind the check
    // above it has at least one entry and the subtraction does not wrap.
    const size_t n = std::min(FFeatureDetail.size(), FFeatureVertexStart.size() - 1);
    for (size_t i = 0; i < n; ++i)
        if (FFeatureDetail[i])
            for (std::uint32_t v = FFeatureVertexStart[i]; v < FFeatureVertexStart[i + 1]; ++v)
                ix.push_back(v);
    FGLFeatures->IndicesChanged();
}

// The shortest plan distance from the camera to the middle or a corner of the feature's extent,
// counting only points less than 90 degrees off the compass direction. With all five behind the
// camera it stays 1e100, which exceeds any usual maximum distance and hides the feature.
double TekKvVectorTheme::FeatureCameraDistance(int AIndex, const osg::Vec3d &ACamera, double ACompassDeg) const
{
    const TekVectorThemeFeature &g = FThemePoints.at(size_t(AIndex)).Geometry;
    const TekKalvoraSettings *s = ProjectSettings();
    const double fe = s ? s->FalseEasting() : 0, fn = s ? s->FalseNorthing() : 0;
    const double x0 = double(g.MinX), x1 = double(g.MaxX), y0 = double(g.MinY), y1 = double(g.MaxY);
    const double refs[5][2] = {{(x0 + x1) / 2, (y0 + y1) / 2}, {x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
    double best = 1e100;
    for (const auto &r : refs) {
        // Scene X grows east, scene Z south.
        const double dx = r[0] - fe - ACamera.x(), dz = fn - r[1] - ACamera.z();
        const double heading = AzimuthDeg(dx, -dz);
        if (std::abs(AngleDifference(ACompassDeg, heading)) < 90)
            best = std::min(best, std::hypot(dx, dz));
    }
    return best;
}

void TekKvVectorTheme::UpdateDetailVisibility(const osg::Vec3d &ACamera, double ACompassDeg)
{
    if (!LineShapes()) {
        TekKvXYZPoints::UpdateDetailVisibility(ACamera, ACompassDeg);
        return;
    }
    const size_t n = std::min({FThemePoints.size(), size_t(std::max(PointCount(), 0)), FFeatureDetail.size()});
    bool changed = false;
    for (size_t i = 0; i < n; ++i) {
        const TekXYZPoint &p = Point(int(i));
        // A feature exactly at PointMaxDist is already hidden. Switching PointVisible off hides
        // every feature here, whatever its distance.
        const bool want = p.Visible && !p.Blanked && PointVisible
                          && FeatureCameraDistance(int(i), ACamera, ACompassDeg) < PointMaxDist;
        // Only a change of state reaches the label and the index list, so a camera move that
        // alters nothing costs the loop alone.
        if (want != (FFeatureDetail[i] != 0)) {
            FFeatureDetail[i] = want ? 1 : 0;
            SetLabelDetail(int(i), want);
            changed = true;
        }
    }
    if (changed)
        ApplyFeatureDetail();
}

int TekKvVectorTheme::FeatureAt(const osg::Vec3d &AScenePoint) const
{
    if (FGLFeatures->MeshObjectCount() == 0)
        return -1;
    osg::Matrixd inverse;
    // A matrix without an inverse, such as one with a scale of 0, allows no way back to mesh
    // coordinates, so nothing is found.
    if (!inverse.invert(FGLFeatures->AbsoluteMatrix()))
        return -1;
    // OSG multiplies row vectors from the left. The division into mesh coordinates is done in
    // double precision and only the result is rounded to float.
    const osg::Vec3f q(AScenePoint * inverse);
    const std::vector<osg::Vec3f> &v = FGLFeatures->MeshObjects(0)->Vertices;
    // The picked point lies on a drawn triangle up to the rounding of single
    // precision at these coordinates.
    const float slack = 8 * std::numeric_limits<float>::epsilon()
                        * (1.0f + std::max({std::abs(q.x()), std::abs(q.y()), std::abs(q.z())}));
    int best = -1;
    float bestD2 = std::numeric_limits<float>::max();
    const size_t n = std::min({FFeatureDetail.size(), FFeatureBounds.size(), FFeatureVertexStart.size() - 1});
    for (size_t i = 0; i < n; ++i) {
        // Features hidden by the detail pass are not drawn and so cannot be picked.
        if (!FFeatureDetail[i])
            continue;
        const osg::BoundingBoxf &b = FFeatureBounds[i];
        // The box test spares most features the triangle loop. A feature without vertices has
        // invalid bounds and drops out here.
        if (!b.valid() || q.x() < b.xMin() - slack || q.x() > b.xMax() + slack || q.y() < b.yMin() - slack
            || q.y() > b.yMax() + slack || q.z() < b.zMin() - slack || q.z() > b.zMax() + slack)
            continue;
        for (std::uint32_t t = FFeatureVertexStart[i]; t + 2 < FFeatureVertexStart[i + 1] && t + 2 < v.size(); t += 3) {
            const float d2 = PointTriangleDistance2(q, v[t], v[t + 1], v[t + 2]);
            if (d2 < bestD2) {
                bestD2 = d2;
                best = int(i);
            }
        }
    }
    // The nearest triangle counts only within the tolerance; squares are compared, as the distance
    // is squared. Of features at equal distance the one with the lower index wins.
    return best >= 0 && bestD2 <= slack * slack ? best : -1;
}

QString TekKvVectorTheme::PointInfoText(int AIndex)
{
    const TekXYZPoint &p = Point(AIndex);
    const QChar cr(QLatin1Char('\r'));
    auto f1 = [](double v) { return FloatToStrFixed(v, 1); };
    QString t = DisplayName() + cr + cr;
    t += QStringLiteral("ID: ") + p.IDStr + cr;
    t += QStringLiteral("X: ") + f1(p.Easting) + cr + QStringLiteral("Y: ") + f1(p.Northing) + cr
         + QStringLiteral("Z: ") + f1(p.Elevation) + cr;
    t += QStringLiteral("Height: ") + f1(HeightAboveTerrain(p));
    if (PointColorMode == 0)
        t += cr + QStringLiteral("Color Value (") + PointColorField + QStringLiteral("): ") + f1(p.ValueColor);
    // The point's scaling along east, north-south and the vertical, per unit
    // of the set's scale.
    const osg::Vec3d sc = PointScaling(p);
    // Divides the common scale out again: a scaling of 6 with a set scale of 2 shows 3. A set
    // scale of 0 shows 0 instead of dividing by it.
    auto per = [](double AScaling, double AUnit) { return AUnit != 0 ? AScaling / AUnit : 0.0; };
    const struct
    {
        const QString &Field;
        const char *Caption;
        double Value;
    } scales[] = {{PointScaleFieldX, "X Scale Value (", per(sc.x(), TekKvXYZPoints::PointScaleX)},
                  {PointScaleFieldY, "Y Scale Value (", per(sc.z(), TekKvXYZPoints::PointScaleY)},
                  {PointScaleFieldZ, "Z Scale Value (", per(sc.y(), TekKvXYZPoints::PointScaleZ)}};
    for (const auto &sv : scales)
        if (sv.Field != kNone)
            t += cr + QString::fromLatin1(sv.Caption) + sv.Field + QStringLiteral("): ") + f1(sv.Value);
    return t;
}

// Rebuilds the whole batch from the features. FitFeatures has to have run for the same features,
// as the heights in ZFitted are read by vertex number.
void TekKvVectorTheme::BuildFeatureMesh()
{
    // Mesh, starts and bounds are cleared together. Picking and the detail pass take an empty mesh
    // list as the sign that there is nothing to index.
    FGLFeatures->ClearMeshObjects();
    FFeatureVertexStart.clear();
    FFeatureBounds.clear();
    const bool lines = LineShapes();
    // Line and polygon features are drawn by the mesh; the point shapes serve
    // point layers only.
    FGLFeatures->SetVisible(lines && PointVisible);
    GLPoints()->SetVisible(!lines && PointVisible);
    const size_t n = std::min(FThemePoints.size(), size_t(std::max(PointCount(), 0)));
    // A rebuild of the same features keeps what each one shows; new
    // features show nothing until the next frame decides.
    if (FFeatureDetail.size() != n)
        FFeatureDetail.assign(n, 0);
    if (!lines || n == 0) {
        // The change is reported on this way out as well, since the old mesh has just been
        // cleared.
        FGLFeatures->StructureChanged();
        return;
    }
    FFeatureVertexStart.reserve(n + 1);
    FFeatureBounds.reserve(n);
    const TekKalvoraSettings *s = ProjectSettings();
    const double fe = s ? s->FalseEasting() : 0, fn = s ? s->FalseNorthing() : 0;
    const double vs = ThemeVerticalScale();
    const int type = TekKvXYZPoints::PointType;
    const double alpha = Material().FrontProperties().DiffuseAlpha();
    auto mesh = std::make_unique<TekMeshObject>();
    mesh->Name = QStringLiteral("Features");

    // The fence's surface and its mask, made once for all features.
    using M = TekXYZPointFitMode;
    // Stays null outside the three modes that place a whole feature on a surface; the fence walls
    // then take their height from the elevation and scale of the point.
    TekKvSurface *surface = nullptr;
    if ((PointFitMode == M::pfmCenterSurface || PointFitMode == M::pfmTopSurface || PointFitMode == M::pfmBottomSurface)
        && !FitToSurfaceName.isEmpty())
        surface = dynamic_cast<TekKvSurface *>(FitToSurface());
    TekNextToBlankMask mask;
    if (surface && surface->Grid())
        mask = GetNextToBlankMask(*surface->Grid());

    // The buffers are shared by all features and cleared in each round, which saves new memory for
    // every one.
    TekMeshObject local;
    std::vector<TCoordDblXY> part;
    std::vector<osg::Vec3d> part3;
    for (size_t i = 0; i < n; ++i) {
        // Start and bounds are added before hidden features are skipped, so that entry i belongs
        // to feature i. Features with 6, no and 3 vertices give 0, 6, 6 and the closing 9; equal
        // neighbours mean an empty run.
        FFeatureVertexStart.push_back(std::uint32_t(mesh->Vertices.size()));
        FFeatureBounds.emplace_back();
        const TekXYZPoint &p = Point(int(i));
        if (!p.Visible || p.Blanked)
            continue;
        const TekVectorThemePoint &t = FThemePoints[i];
        const TekVectorThemeFeature &g = t.Geometry;
        const double E = p.Easting, N = p.Northing;
        const osg::Vec3d sc = PointScaling(p);
        // Local (x - E, y - N, height) to the scene; AScaled: the plan
        // offsets take the point's scaling; AHeight: the height as given.
        local.Vertices.clear();
        local.Normals.clear();
        local.Indices.clear();
        double baseHeight = 0, heightScale = 1;
        bool scaled = true;
        if (type == pskExtrusionSolid) {
            // The body is built from height 0 to 1 and stretched at the end. With elevation 100,
            // no offset, a vertical scaling of 20 and a vertical scale of 2 it reaches from 200 to
            // 240.
            AddVectorThemeExtrusion(local, VectorThemeExtrusionContours(g, E, N), 0, 1, PointPolygonTop,
                                    PointPolygonBottom);
            baseHeight = (p.Elevation + GetOffsetZ(p)) * vs;
            heightScale = sc.y() * vs;
        } else if (type == pskPipe) {
            std::vector<osg::Vec3d> nodes = VectorThemePipeNodes(g, E, N, p.OrigElevation);
            // The fitted heights replace the elevation the nodes were made with and take the
            // vertical scale here. The shorter of the two lists limits the loop.
            for (size_t k = 0; k < nodes.size() && k < g.ZFitted.size(); ++k)
                nodes[k].y() = double(g.ZFitted[k]) * vs;
            const double r = ThemePipeRadius > 0 ? ThemePipeRadius * g.ValueRadius : ThemePipeRadius;
            // The pipe's frame (east, up, south) to the plan frame of the others.
            for (osg::Vec3d &v : nodes)
                v = osg::Vec3d(v.x(), -v.z(), v.y());
            AddVectorThemePipeTube(local, nodes, r, PipeSlices);
            // The tube already has its true radius and heights. The scaling of the point would
            // distort it, so offsets and heights go to the scene unchanged.
            scaled = false;
        } else if (type == pskFreeform && ThemeShapeType == TekKvShapeType::stPolylineBox) {
            // The upward and downward sizes are heights and take the vertical scale, like the node
            // heights below; the horizontal size does not.
            const double w = BoxHorizontal * t.ValueBoxHorizontal, u = BoxUp * t.ValueBoxUp * vs,
                         d = BoxDown * t.ValueBoxDown * vs;
            for (int q = 0; q < int(g.Parts.size()); ++q) {
                int b = 0, e = 0;
                g.PartRange(q, b, e);
                part3.clear();
                for (int k = b; k < e; ++k)
                    part3.emplace_back(g.Coords[2 * size_t(k)], g.Coords[2 * size_t(k) + 1],
                                       double(g.ZFitted[size_t(k)]) * vs);
                AddVectorThemeBoxBeams(local, part3, E, N, w, u, d);
            }
            scaled = false;
        } else if (type == pskFreeform) {
            TekVectorThemeFenceFit fit;
            // The fit is handed on only when there is a surface; without one
            // AddVectorThemeFenceWalls gets a null pointer. Surface and mask are borrowed and
            // outlive the call.
            fit.Surface = surface;
            fit.Mask = &mask;
            fit.FitMode = PointFitMode;
            fit.HalfHeight = VectorThemeFenceHalfHeight(PointScaleMode, p.ValueScaleZ, MaxValueScaleZ(),
                                                        TekKvXYZPoints::PointScaleZ, vs);
            for (int q = 0; q < int(g.Parts.size()); ++q) {
                int b = 0, e = 0;
                g.PartRange(q, b, e);
                part.clear();
                for (int k = b; k < e; ++k)
                    part.push_back({g.Coords[2 * size_t(k)], g.Coords[2 * size_t(k) + 1]});
                // Fitting a long part splits every segment at every grid
                // line: the progress shows it and its Stop ends the part.
                const bool longPart = surface && part.size() > 100;
                if (longPart)
                    fProgress->Initialize(QStringLiteral("Fitting vector theme ") + DisplayName()
                                              + QStringLiteral(" to surface."),
                                          int(part.size()), 10, true, true);
                // The function stays empty for short parts, which then run without progress and
                // cannot be stopped halfway.
                std::function<bool()> stop;
                if (longPart)
                    stop = [] {
                        fProgress->UpdateStatus();
                        return fProgress->Stopped();
                    };
                AddVectorThemeFenceWalls(local, part, E, N, surface ? &fit : nullptr, stop);
                if (longPart)
                    fProgress->Hide();
            }
            // The normals are made once, after the walls of all parts are in place.
            local.BuildTriangleNormals();
            if (surface) {
                // The walls carry their fitted heights (already scaled).
                heightScale = 1;
            } else {
                baseHeight = (p.Elevation + GetOffsetZ(p)) * vs;
                heightScale = sc.y() * vs;
            }
        } else {
            // Other point types have no mesh form. The feature keeps its empty run, so it can be
            // neither drawn nor picked.
            continue;
        }
        const double sx = scaled ? sc.x() : 1, sy = scaled ? sc.z() : 1;
        // The anchor is taken relative to the false origin: easting 500200 with a false easting of
        // 500000 gives 200, northing 4000100 with 4000000 gives -100. A vertex 10 east and 5 north
        // of the anchor then lands at x 210, z -105. Large map coordinates thus cancel in double
        // precision before the cast to float.
        const double cx = E - fe, cz = fn - N;
        const osg::Vec4f colour = ToRGBAf(PointColorOf(p), alpha);
        const bool normals = local.Normals.size() == local.Vertices.size();
        osg::BoundingBoxf &bounds = FFeatureBounds.back();
        // Whole triangles only: the feature's vertices are its triangles in order.
        const size_t count = local.Vertices.size() - local.Vertices.size() % 3;
        for (size_t v = 0; v < count; ++v) {
            const osg::Vec3f &l = local.Vertices[v];
            mesh->Vertices.emplace_back(float(cx + l.x() * sx), float(baseHeight + l.z() * heightScale),
                                        float(cz - l.y() * sy));
            bounds.expandBy(mesh->Vertices.back());
            if (normals) {
                const osg::Vec3f &nl = local.Normals[v];
                // The normal takes the same turn of axes as the vertex, north becoming minus Z,
                // but not the scaling.
                mesh->Normals.emplace_back(nl.x(), nl.z(), -nl.y());
            }
            mesh->Colors.push_back(colour);
        }
    }
    // The closing entry gives n + 1 starts, so the run of feature i ends where entry i + 1 begins,
    // for the last feature too.
    FFeatureVertexStart.push_back(std::uint32_t(mesh->Vertices.size()));
    // Normals are matched to vertices by position. If a single feature came without them the lists
    // are out of step, so all normals are dropped.
    if (mesh->Normals.size() != mesh->Vertices.size())
        mesh->Normals.clear();
    FGLFeatures->AddMeshObject(std::move(mesh));
    FGLFeatures->Material().SetBlendingMode(Material().BlendingMode());
    // The new mesh has no indices yet, and they can be filled only once it belongs to FGLFeatures.
    // Until this call no triangle is listed for drawing.
    ApplyFeatureDetail();
    FGLFeatures->StructureChanged();
}

void TekKvVectorTheme::UpdateGeometry()
{
    // The order matters: the base brings the points up to date, the fit reads them, and the mesh
    // reads the fitted heights.
    TekKvXYZPoints::UpdateGeometry();
    FitFeatures();
    BuildFeatureMesh();
}

void TekKvVectorTheme::UpdateVerticalScale()
{
    TekKvXYZPoints::UpdateVerticalScale();
    UpdateCommonSettings();
    UpdateLabelPositions();
    UpdateCommonMaterial();
}

// ---------------------------------------------------------------- object

void TekKvVectorTheme::SaveXML(QDomDocument &XMLDocument, QDomElement N)
{
    TekKvXYZPoints::SaveXML(XMLDocument, N);
    // Shape type and line geometry are stored as plain numbers, so the numeric values of both
    // enums are part of the file format.
    XMLWriteInteger(N, QStringLiteral("ShapeType"), int(ThemeShapeType));
    XMLWriteBool(N, QStringLiteral("PolygonsAsLines"), PolygonsAsLines);
    XMLWriteInteger(N, QStringLiteral("LineGeometry"), int(LineGeometry));
    XMLWriteFloat(N, QStringLiteral("PipeRadius"), ThemePipeRadius);
    XMLWriteString(N, QStringLiteral("PipeRadiusField"), PipeRadiusField);
    XMLWriteInteger(N, QStringLiteral("PipeSlices"), PipeSlices);
    XMLWriteFloat(N, QStringLiteral("BoxUp"), BoxUp);
    XMLWriteString(N, QStringLiteral("BoxUpField"), BoxUpField);
    XMLWriteFloat(N, QStringLiteral("BoxDown"), BoxDown);
    XMLWriteString(N, QStringLiteral("BoxDownField"), BoxDownField);
    XMLWriteFloat(N, QStringLiteral("BoxHorizontal"), BoxHorizontal);
    XMLWriteString(N, QStringLiteral("BoxHorizontalField"), BoxHorizontalField);
}

void TekKvVectorTheme::LoadXML(const QDomDocument &XMLDocument, const QDomElement &N)
{
    TekKvXYZPoints::LoadXML(XMLDocument, N);
    const QChar sep = XMLDecimalSep();
    // The present value is the default for a missing entry. A number outside 0..4 becomes stNull,
    // for which no feature mesh is drawn; a new enum value needs this range widened.
    const int shape = XMLReadInteger(N, QStringLiteral("ShapeType"), int(ThemeShapeType));
    ThemeShapeType = shape >= 0 && shape <= 4 ? TekKvShapeType(shape) : TekKvShapeType::stNull;
    PolygonsAsLines = XMLReadBool(N, QStringLiteral("PolygonsAsLines"), PolygonsAsLines);
    const int geometry = XMLReadInteger(N, QStringLiteral("LineGeometry"), int(LineGeometry));
    // Unknown geometries fall back to the fence, so a stored 7 loads as vlgFence.
    LineGeometry =
        geometry >= 0 && geometry <= 3 ? TekKvVectorLineGeometry(geometry) : TekKvVectorLineGeometry::vlgFence;
    ThemePipeRadius = XMLReadFloat(N, QStringLiteral("PipeRadius"), ThemePipeRadius, sep);
    PipeRadiusField = XMLReadString(N, QStringLiteral("PipeRadiusField"), PipeRadiusField);
    // This spelling means no field as well. Left as it is, it would be looked up as a field name.
    if (PipeRadiusField == QLatin1String("(none = 1)"))
        PipeRadiusField = kNone;
    PipeSlices = XMLReadInteger(N, QStringLiteral("PipeSlices"), PipeSlices);
    BoxUp = XMLReadFloat(N, QStringLiteral("BoxUp"), BoxUp, sep);
    BoxUpField = XMLReadString(N, QStringLiteral("BoxUpField"), BoxUpField);
    BoxDown = XMLReadFloat(N, QStringLiteral("BoxDown"), BoxDown, sep);
    BoxDownField = XMLReadString(N, QStringLiteral("BoxDownField"), BoxDownField);
    BoxHorizontal = XMLReadFloat(N, QStringLiteral("BoxHorizontal"), BoxHorizontal, sep);
    BoxHorizontalField = XMLReadString(N, QStringLiteral("BoxHorizontalField"), BoxHorizontalField);
    // A stored theme is no new object: its first refresh keeps its display.
    FNewObject = false;
}

void TekKvVectorTheme::AfterLoadObject()
{
    // The base rebuilds the geometry through the vertical scale.
    TekKvXYZPoints::AfterLoadObject();
}

void TekKvVectorTheme::SetEnabled(bool Value)
{
    // Setting the same state again does nothing, which spares a reload of the cache.
    if (Value == Enabled())
        return;
    // Enabling reloads the cache and rebuilds the geometry in the base.
    TekKvXYZPoints::SetEnabled(Value);
    // Dropping the theme parts leaves no feature to build, so the rebuild empties the mesh, the
    // starts and the detail flags.
    if (!Value) {
        FThemePoints.clear();
        BuildFeatureMesh();
    }
}

QObject *TekKvVectorTheme::CreateEditor()
{
    // A form registered for the class name comes first; the general one of the base object is the
    // fallback.
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

// True only when a layer was read. With the dataset offline the present features stay, unless the
// scene extent is moving, and are fitted and drawn anew; online but disabled, the theme ends up
// empty.
bool TekKvVectorTheme::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    TekKvDatasetVectorTheme *ds = ThemeDataset(DatasetName());
    if (!ds)
        return false;
    ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent())
        SetFeatures({}, {});
    bool result = false;
    if (ds->GetOnLine()) {
        SetFeatures({}, {});
        ThemeShapeType = ds->ShapeType;
        if (Enabled()) {
            TekKvObject *terrain = nullptr;
            // Depths need the terrain named in the project settings. Without it the user is told
            // and the refresh ends here, with the old features already dropped but the cache not
            // rewritten.
            if (ds->ZIsDepth && !ds->FieldNameZ.isEmpty()) {
                const QString name = ProjectSettings() ? ProjectSettings()->TerrainModelName() : QString();
                terrain = name.isEmpty() ? nullptr : TekKalvoraManager::GetKvObject(name, [](TekKvObject *o) {
                    return dynamic_cast<TekKvSurface *>(o) != nullptr;
                });
                if (!terrain) {
                    AskUser(QStringLiteral("Z in vector theme dataset is depth but terrain model can not be found!\r"
                                           "Set name of terrain surface in \"Project Settings\""),
                            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                    return false;
                }
            }
            kv::TWaitCursor wait;
            std::unique_ptr<TkvGisLayerVector> layer = ds->GetData(true);
            if (layer) {
                // Reading the layer brings the dataset's shape type up to date.
                ThemeShapeType = ds->ShapeType;
                const bool visible = Visible();
                // The theme is hidden while the layer is read; its former state is restored both
                // after a normal read and in the handler below.
                SetVisible(false);
                std::vector<TekXYZPoint> points;
                std::vector<TekVectorThemePoint> features;
                try {
                    BuildPointsFromLayer(*layer, ds->GetExtent(), ds->FieldNameID, ds->FieldNameZ, terrain, points,
                                         features);
                } catch (const kv::EKvError &e) {
                    LogCaught(QStringLiteral("TekKvVectorTheme"), QStringLiteral("RefreshData"));
                    // An exception leaves BuildPointsFromLayer before its own Hide, so the
                    // progress is closed here before the error goes on to the caller.
                    fProgress->Hide();
                    SetVisible(visible);
                    throw;
                }
                SetVisible(visible);
                // SetFeatures is not used here because it would build the mesh at once; the fit
                // and the colours are updated first, and UpdateGeometry below builds it a single
                // time.
                FThemePoints = std::move(features);
                FThemePoints.resize(points.size());
                SetPoints(std::move(points));
                result = true;
            }
        }
    }
    // Boxes replace the dataset's shape type. This has to follow the assignments above, which
    // would overwrite it, and precede the fit and the mesh, which both ask for stPolylineBox.
    if (LineGeometry == TekKvVectorLineGeometry::vlgBox && TekKvXYZPoints::PointType == pskFreeform)
        ThemeShapeType = TekKvShapeType::stPolylineBox;
    ResetMinMaxValues();
    UpdatePointsSimple();
    UpdateLines();
    UpdateCommonSettings();
    UpdateColors();
    UpdateCommonMaterial();
    UpdateFit();
    // The mesh takes in colours, scales and heights as fixed values, so it is built after all of
    // them have been updated.
    UpdateGeometry();
    if (CacheManager())
        SaveCache();
    return result;
}

void TekKvVectorTheme::UpdateOnline()
{
    // An unset dataset name leaves the online state as it was. A name that finds no dataset gives
    // offline with an invalid colour.
    if (DatasetName().isEmpty())
        return;
    FOnline = false;
    FOnlineColor = QColor();
    if (TekKvDatasetVectorTheme *ds = ThemeDataset(DatasetName())) {
        FOnline = ds->GetOnLine();
        const TColor c = ds->GetOnLineColor();
        FOnlineColor = c == clNone ? QColor() : kv::toQColor(c);
    }
}

void TekKvVectorTheme::UpdateExtentObject()
{
    // A call that comes back here while the extent is being worked out returns at once, which
    // prevents an endless recursion.
    if (FUpdatingThemeExtent)
        return;
    FUpdatingThemeExtent = true;
    TekKvXYZPoints::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    // The base's result is replaced, as it knows only the anchors: a line from 0 to 100 has its
    // anchor at 50 but must give an extent of 0 to 100.
    e->MinMaxInit2D();
    bool any = false;
    for (const TekVectorThemePoint &t : FThemePoints)
        for (size_t k = 0; k + 1 < t.Geometry.Coords.size(); k += 2) {
            e->ExpandToContain(t.Geometry.Coords[k], t.Geometry.Coords[k + 1], 0);
            any = true;
        }
    // Without a single vertex the extent is cleared instead of keeping the starting values of the
    // search.
    if (any)
        e->MinMaxFinalize2D();
    else
        e->Clear();
    FUpdatingThemeExtent = false;
}

// ---------------------------------------------------------------- cache

void TekKvVectorTheme::SaveCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex) const
{
    // A point without a theme part still writes a default record. The loader reads one tail per
    // point, so a missing one would shift all that follows.
    static const TekVectorThemePoint empty;
    const TekVectorThemePoint &t = size_t(AIndex) < FThemePoints.size() ? FThemePoints[size_t(AIndex)] : empty;
    t.SaveStream(ACacheFile, PlanExtentStored());
}

void TekKvVectorTheme::LoadCacheRecordsBegin(int ACount)
{
    // Old features must go first, as the tails are then stored by index. The count only reserves
    // memory, and a negative one counts as 0.
    FThemePoints.clear();
    FThemePoints.reserve(size_t(std::max(ACount, 0)));
}

void TekKvVectorTheme::LoadCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex)
{
    // The list grows with the index, so loading does not depend on the announced count being
    // right.
    if (size_t(AIndex) >= FThemePoints.size())
        FThemePoints.resize(size_t(AIndex) + 1);
    FThemePoints[size_t(AIndex)].LoadStream(ACacheFile, PlanExtentStored());
}

// ---------------------------------------------------------------- registration

void RegisterVectorThemeKvObjectClass()
{
    // Once this has run, a theme can be created from its class name alone, with the owner the
    // caller passes in.
    RegisterKvObjectClass(QStringLiteral("TekKvVectorTheme"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvVectorTheme(o); });
}
