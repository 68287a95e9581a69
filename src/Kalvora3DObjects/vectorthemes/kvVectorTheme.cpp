#include "kvVectorTheme.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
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
#include "qmXMLUtils.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QString kNone = QStringLiteral("(none)");

bool IsNone(const QString &AName)
{
    return AName.isEmpty() || AName == kNone;
}

double ThemeVerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s && s->VerticalScale() != 0 ? s->VerticalScale() : 1.0;
}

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
        for (size_t f = 0; f < fields.size(); ++f)
            FFields.emplace(fields[f].Name.toUpper(), int(f));
        const int id = ALayer.FieldIndex(AIDField);
        if (id < 0)
            return;
        FRows.reserve(size_t(ALayer.ShapeCount()));
        for (int k = 0; k < ALayer.ShapeCount(); ++k) {
            const TkvGisShape *s = ALayer.Shape(k);
            if (!s || s->IsDeleted || size_t(id) >= s->Values.size())
                continue;
            FById.emplace(s->Values[size_t(id)].toString(), int(FRows.size()));
            FRows.push_back(s->Values);
        }
    }
    QString IDFieldName() const override { return FIDField; }
    bool NumberById(const QString &AId, const QString &AField, double &AValue) const override
    {
        const auto row = FById.find(AId);
        const auto field = FFields.find(AField.toUpper());
        if (row == FById.end() || field == FFields.end())
            return false;
        const std::vector<QVariant> &values = FRows[size_t(row->second)];
        if (size_t(field->second) >= values.size() || values[size_t(field->second)].isNull())
            return false;
        bool ok = false;
        const double v = values[size_t(field->second)].toDouble(&ok);
        if (ok)
            AValue = v;
        return ok;
    }

private:
    QString FIDField;
    std::map<QString, int> FFields;
    std::map<QString, int> FById;
    std::vector<std::vector<QVariant>> FRows;
};

TekKvDatasetVectorTheme *ThemeDataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetVectorTheme *>(dm->GetDataset(AName)) : nullptr;
}

} // namespace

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
    FGLFeatures = new TekGLFreeform(this);
    AddChild(FGLFeatures);
    FGLFeatures->OnMouseDblClick = [this](TGLBaseSceneObject *) {
        if (PointCount() > 0)
            PointMouseDblClick(0);
    };
}

TekKvVectorTheme::~TekKvVectorTheme() = default;

// ---------------------------------------------------------------- features

void TekKvVectorTheme::SetFeatures(std::vector<TekXYZPoint> &&APoints, std::vector<TekVectorThemePoint> &&AThemePoints)
{
    AThemePoints.resize(APoints.size());
    FThemePoints = std::move(AThemePoints);
    SetPoints(std::move(APoints));
    UpdateGeometry();
}

bool TekKvVectorTheme::BuildPointsFromLayer(const TkvGisLayerVector &ALayer, const TqmExtent &AArea,
                                            const QString &AIDField, const QString &AZField, TekKvObject *ATerrain,
                                            std::vector<TekXYZPoint> &APoints,
                                            std::vector<TekVectorThemePoint> &AThemePoints)
{
    const int n = ALayer.ShapeCount();
    APoints.reserve(APoints.size() + size_t(n));
    AThemePoints.reserve(AThemePoints.size() + size_t(n));
    const int idField = IsNone(AIDField) ? -1 : ALayer.FieldIndex(AIDField);
    const int zField = AZField.isEmpty() ? -1 : ALayer.FieldIndex(AZField);
    auto fieldOf = [&ALayer](const QString &AName) { return IsNone(AName) ? -1 : ALayer.FieldIndex(AName); };
    const int fScaleX = fieldOf(PointScaleFieldX), fScaleY = fieldOf(PointScaleFieldY),
              fScaleZ = fieldOf(PointScaleFieldZ), fColor = fieldOf(PointColorField),
              fOffset = fieldOf(PointOffsetZField), fFit = fieldOf(FitToFieldName), fRadius = fieldOf(PipeRadiusField),
              fUp = fieldOf(BoxUpField), fDown = fieldOf(BoxDownField), fHoriz = fieldOf(BoxHorizontalField),
              fLabel = fieldOf(LabelField);
    const TkvGisFieldType labelType = fLabel >= 0 ? ALayer.Fields()[size_t(fLabel)].Type : TkvGisFieldType::ftString;
    auto *terrain = dynamic_cast<TekKvSurface *>(ATerrain);

    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), n, 200, true, n > 1000);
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
                case TkvGisFieldType::ftFloat: p.LabelText = QString::number(v.toDouble(), 'f', 2); break;
                case TkvGisFieldType::ftBoolean:
                case TkvGisFieldType::ftDate: break;
                }
            }
            t.GISUID = std::int32_t(s->Uid);
            // The parts that touch the area, in their order.
            TekVectorThemeFeature &g = t.Geometry;
            for (int part = 0; part < s->PartCount(); ++part) {
                const int size = s->PartSize(part);
                bool inside = false;
                for (int i = 0; i < size && !inside; ++i) {
                    const TkvGisPoint &q = s->PartPoint(part, i);
                    const float x = float(q.X), y = float(q.Y);
                    inside = x >= AArea.MinX() && x <= AArea.MaxX() && y >= AArea.MinY() && y <= AArea.MaxY();
                }
                if (!inside)
                    continue;
                g.Parts.push_back(std::int32_t(g.VertexCount()));
                for (int i = 0; i < size; ++i) {
                    const TkvGisPoint &q = s->PartPoint(part, i);
                    g.Coords.push_back(float(q.X));
                    g.Coords.push_back(float(q.Y));
                }
            }
            if (!g.Parts.empty()) {
                t.SetNumberOfCoords(g.VertexCount());
                t.UpdateExtent();
                p.Easting = (double(g.MinX) + double(g.MaxX)) / 2;
                p.Northing = (double(g.MinY) + double(g.MaxY)) / 2;
                double z = value(zField, 0);
                if (terrain && zField >= 0) {
                    double top = 0;
                    if (terrain->ElevationAt(p.Easting, p.Northing, top))
                        z = top - z;
                }
                p.Elevation = z;
                p.OrigElevation = z;
                APoints.push_back(std::move(p));
                AThemePoints.push_back(std::move(t));
            }
        }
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
    return int(std::min(FThemePoints.size(), size_t(std::max(PointCount(), 0))));
}

const TekVectorThemeFeature &TekKvVectorTheme::Feature(int AIndex) const
{
    return FThemePoints.at(size_t(AIndex)).Geometry;
}

std::shared_ptr<const IekVectorThemeAttributes> TekKvVectorTheme::Attributes() const
{
    TekKvDatasetVectorTheme *ds = ThemeDataset(DatasetName());
    if (!ds || !ds->GetOnLine())
        return nullptr;
    std::unique_ptr<TkvGisLayerVector> layer = ds->GetData(false);
    if (!layer)
        return nullptr;
    return std::make_shared<TVectorThemeAttributes>(*layer, ds->FieldNameID);
}

// ---------------------------------------------------------------- fit

bool TekKvVectorTheme::LineShapes() const
{
    return ThemeShapeType != TekKvShapeType::stNull && ThemeShapeType != TekKvShapeType::stPoint;
}

bool TekKvVectorTheme::PlanExtentStored() const
{
    const int t = TekKvXYZPoints::PointType;
    return t == pskExtrusionSolid || t == pskFreeform || t == pskPipe;
}

double TekKvVectorTheme::FitHalfSize(int AIndex) const
{
    const TekVectorThemePoint &t = FThemePoints.at(size_t(AIndex));
    if (ThemeShapeType == TekKvShapeType::stPolylineBox)
        return (BoxUp * t.ValueBoxUp + BoxDown * t.ValueBoxDown) / 2;
    return ThemePipeRadius * t.Geometry.ValueRadius;
}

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
            for (int k = 0; k < coords; ++k) {
                double z = x, v = 0;
                if (surface && surface->ElevationAt(g.Coords[2 * size_t(k)], g.Coords[2 * size_t(k) + 1], v))
                    z = mode == M::pfmAllTopSurface ? v - a : mode == M::pfmAllBottomSurface ? v + a : v;
                g.ZFitted[size_t(k)] = float(z);
            }
            break;
        case M::pfmCenterElevation:
        case M::pfmCenterField: fill(x); break;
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
    int n = 0;
    for (int m = 0; m < FGLFeatures->MeshObjectCount(); ++m)
        n += FGLFeatures->MeshObjects(m)->TriangleCount();
    return n;
}

void TekKvVectorTheme::BuildFeatureMesh()
{
    FGLFeatures->ClearMeshObjects();
    const bool lines = LineShapes();
    // Line and polygon features are drawn by the mesh; the point shapes serve
    // point layers only.
    FGLFeatures->SetVisible(lines && PointVisible);
    GLPoints()->SetVisible(!lines && PointVisible);
    const size_t n = std::min(FThemePoints.size(), size_t(PointCount()));
    if (!lines || n == 0) {
        FGLFeatures->StructureChanged();
        return;
    }
    const TekKalvoraSettings *s = ProjectSettings();
    const double fe = s ? s->FalseEasting() : 0, fn = s ? s->FalseNorthing() : 0;
    const double vs = ThemeVerticalScale();
    const int type = TekKvXYZPoints::PointType;
    const double alpha = Material().FrontProperties().DiffuseAlpha();
    auto mesh = std::make_unique<TekMeshObject>();
    mesh->Name = QStringLiteral("Features");

    // The fence's surface and its mask, made once for all features.
    using M = TekXYZPointFitMode;
    TekKvSurface *surface = nullptr;
    if ((PointFitMode == M::pfmCenterSurface || PointFitMode == M::pfmTopSurface || PointFitMode == M::pfmBottomSurface)
        && !FitToSurfaceName.isEmpty())
        surface = dynamic_cast<TekKvSurface *>(FitToSurface());
    TekNextToBlankMask mask;
    if (surface && surface->Grid())
        mask = GetNextToBlankMask(*surface->Grid());

    TekMeshObject local;
    std::vector<TCoordDblXY> part;
    std::vector<osg::Vec3d> part3;
    for (size_t i = 0; i < n; ++i) {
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
            AddVectorThemeExtrusion(local, VectorThemeExtrusionContours(g, E, N), 0, 1, PointPolygonTop,
                                    PointPolygonBottom);
            baseHeight = (p.Elevation + GetOffsetZ(p)) * vs;
            heightScale = sc.y() * vs;
        } else if (type == pskPipe) {
            std::vector<osg::Vec3d> nodes = VectorThemePipeNodes(g, E, N, p.OrigElevation);
            for (size_t k = 0; k < nodes.size() && k < g.ZFitted.size(); ++k)
                nodes[k].y() = double(g.ZFitted[k]) * vs;
            const double r = ThemePipeRadius > 0 ? ThemePipeRadius * g.ValueRadius : ThemePipeRadius;
            // The pipe's frame (east, up, south) to the plan frame of the others.
            for (osg::Vec3d &v : nodes)
                v = osg::Vec3d(v.x(), -v.z(), v.y());
            AddVectorThemePipeTube(local, nodes, r, PipeSlices);
            scaled = false;
        } else if (type == pskFreeform && ThemeShapeType == TekKvShapeType::stPolylineBox) {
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
            local.BuildTriangleNormals();
            if (surface) {
                // The walls carry their fitted heights (already scaled).
                heightScale = 1;
            } else {
                baseHeight = (p.Elevation + GetOffsetZ(p)) * vs;
                heightScale = sc.y() * vs;
            }
        } else {
            continue;
        }
        const double sx = scaled ? sc.x() : 1, sy = scaled ? sc.z() : 1;
        const double cx = E - fe, cz = fn - N;
        const osg::Vec4f colour = ToRGBAf(PointColorOf(p), alpha);
        const bool normals = local.Normals.size() == local.Vertices.size();
        for (size_t v = 0; v < local.Vertices.size(); ++v) {
            const osg::Vec3f &l = local.Vertices[v];
            mesh->Indices.push_back(std::uint32_t(mesh->Vertices.size()));
            mesh->Vertices.emplace_back(float(cx + l.x() * sx), float(baseHeight + l.z() * heightScale),
                                        float(cz - l.y() * sy));
            if (normals) {
                const osg::Vec3f &nl = local.Normals[v];
                mesh->Normals.emplace_back(nl.x(), nl.z(), -nl.y());
            }
            mesh->Colors.push_back(colour);
        }
    }
    if (mesh->Normals.size() != mesh->Vertices.size())
        mesh->Normals.clear();
    FGLFeatures->AddMeshObject(std::move(mesh));
    FGLFeatures->Material().SetBlendingMode(Material().BlendingMode());
    FGLFeatures->StructureChanged();
}

void TekKvVectorTheme::UpdateGeometry()
{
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
    const int shape = XMLReadInteger(N, QStringLiteral("ShapeType"), int(ThemeShapeType));
    ThemeShapeType = shape >= 0 && shape <= 4 ? TekKvShapeType(shape) : TekKvShapeType::stNull;
    PolygonsAsLines = XMLReadBool(N, QStringLiteral("PolygonsAsLines"), PolygonsAsLines);
    const int geometry = XMLReadInteger(N, QStringLiteral("LineGeometry"), int(LineGeometry));
    LineGeometry =
        geometry >= 0 && geometry <= 3 ? TekKvVectorLineGeometry(geometry) : TekKvVectorLineGeometry::vlgFence;
    ThemePipeRadius = XMLReadFloat(N, QStringLiteral("PipeRadius"), ThemePipeRadius, sep);
    PipeRadiusField = XMLReadString(N, QStringLiteral("PipeRadiusField"), PipeRadiusField);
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
    if (Value == Enabled())
        return;
    // Enabling reloads the cache and rebuilds the geometry in the base.
    TekKvXYZPoints::SetEnabled(Value);
    if (!Value) {
        FThemePoints.clear();
        BuildFeatureMesh();
    }
}

QObject *TekKvVectorTheme::CreateEditor()
{
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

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
                SetVisible(false);
                std::vector<TekXYZPoint> points;
                std::vector<TekVectorThemePoint> features;
                try {
                    BuildPointsFromLayer(*layer, ds->GetExtent(), ds->FieldNameID, ds->FieldNameZ, terrain, points,
                                         features);
                } catch (const kv::EKvError &e) {
                    LogCaught(QStringLiteral("TekKvVectorTheme"), QStringLiteral("RefreshData"));
                    fProgress->Hide();
                    SetVisible(visible);
                    throw;
                }
                SetVisible(visible);
                FThemePoints = std::move(features);
                FThemePoints.resize(points.size());
                SetPoints(std::move(points));
                result = true;
            }
        }
    }
    if (LineGeometry == TekKvVectorLineGeometry::vlgBox && TekKvXYZPoints::PointType == pskFreeform)
        ThemeShapeType = TekKvShapeType::stPolylineBox;
    ResetMinMaxValues();
    UpdatePointsSimple();
    UpdateLines();
    UpdateCommonSettings();
    UpdateColors();
    UpdateCommonMaterial();
    UpdateFit();
    UpdateGeometry();
    if (CacheManager())
        SaveCache();
    return result;
}

void TekKvVectorTheme::UpdateOnline()
{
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
    if (FUpdatingThemeExtent)
        return;
    FUpdatingThemeExtent = true;
    TekKvXYZPoints::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    e->MinMaxInit2D();
    bool any = false;
    for (const TekVectorThemePoint &t : FThemePoints)
        for (size_t k = 0; k + 1 < t.Geometry.Coords.size(); k += 2) {
            e->ExpandToContain(t.Geometry.Coords[k], t.Geometry.Coords[k + 1], 0);
            any = true;
        }
    if (any)
        e->MinMaxFinalize2D();
    else
        e->Clear();
    FUpdatingThemeExtent = false;
}

// ---------------------------------------------------------------- cache

void TekKvVectorTheme::SaveCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex) const
{
    static const TekVectorThemePoint empty;
    const TekVectorThemePoint &t = size_t(AIndex) < FThemePoints.size() ? FThemePoints[size_t(AIndex)] : empty;
    t.SaveStream(ACacheFile, PlanExtentStored());
}

void TekKvVectorTheme::LoadCacheRecordsBegin(int ACount)
{
    FThemePoints.clear();
    FThemePoints.reserve(size_t(std::max(ACount, 0)));
}

void TekKvVectorTheme::LoadCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex)
{
    if (size_t(AIndex) >= FThemePoints.size())
        FThemePoints.resize(size_t(AIndex) + 1);
    FThemePoints[size_t(AIndex)].LoadStream(ACacheFile, PlanExtentStored());
}

// ---------------------------------------------------------------- registration

void RegisterVectorThemeKvObjectClass()
{
    RegisterKvObjectClass(QStringLiteral("TekKvVectorTheme"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvVectorTheme(o); });
}
