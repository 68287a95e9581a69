#pragma once
// The vector theme: the features of a GIS vector dataset (a shape file or a
// GIS table file) in the 3D scene. It is a point set whose points are the
// features: each sits at the centre of its feature's plan extent and carries
// the feature's values; everything a point set draws applies (shapes of
// point layers, simple dots, lines, labels, colours, scaling, fit modes).
// What the theme adds is the feature geometry (kept beside the point array,
// same index, and stored behind each point's cache record) and its shapes:
//
//   features               ShapeType      point type   LineGeometry  shape
//   points                 stPoint        any          any           the point set's own
//   polygons               stPolygon      8            any           extruded outline, holes open
//   polygons as lines      stPolygon      9            vlgFence      fence along every ring
//   lines                  stPolyline     9            vlgFence      fence along every part
//   lines                  stPolyline     10           vlgPipe       pipe along the first part
//   lines                  stPolylineBox  9            vlgBox        box beam along every part
//
// The shapes of line and polygon features are drawn as one batched mesh for
// the whole theme (one vertex buffer, rebuilt when the geometry, fit,
// colours or vertical scale change), not as one scene node per feature. Each
// feature still has its own detail: while the main view draws, a feature
// whose plan extent (its centre and four corners) has a point in front of the
// camera nearer than PointMaxDist is drawn with its label, any other is left
// out of the mesh's triangle list (only that list changes). A click on the
// mesh finds the feature under the mouse and shows its information.
#include "kvDatasetVectorTheme.h"
#include "kvFenceProfile.h"
#include "kvGridEditorFills.h"
#include "kvVectorThemeShapes.h"
#include "kvXYZPoints.h"

#include <QString>

#include <osg/BoundingBox>
#include <osg/ref_ptr>

#include <cstdint>
#include <memory>
#include <vector>

class TekGLFreeform;
class TekVectorThemeFeatureMesh;
class TekVectorThemeDetailCallback;
class TkvGisLayerVector;

enum class TekKvVectorLineGeometry { vlgNone, vlgFence, vlgPipe, vlgBox };

class TekKvVectorTheme : public TekKvXYZPoints, public IekGridEditVectorTheme, public IekKvProfileBackdropObject
{
public:
    explicit TekKvVectorTheme(TComponent *AOwner = nullptr);
    ~TekKvVectorTheme() override;
    QString ClassName() const override { return QStringLiteral("TekKvVectorTheme"); }

    // ---- settings (project XML keys of the same names) ----
    TekKvShapeType ThemeShapeType = TekKvShapeType::stNull; // "ShapeType"
    bool PolygonsAsLines = false;
    TekKvVectorLineGeometry LineGeometry = TekKvVectorLineGeometry::vlgFence;
    double ThemePipeRadius = 1.0; // "PipeRadius"
    QString PipeRadiusField = QStringLiteral("(none)");
    int PipeSlices = 6;
    double BoxUp = 0;
    QString BoxUpField;
    double BoxDown = 0;
    QString BoxDownField;
    double BoxHorizontal = 0;
    QString BoxHorizontalField;

    // The point set's settings the grid editor's interface shadows by name.
    TekKvXYZPoints &Set() { return *this; }
    const TekKvXYZPoints &Set() const { return *this; }

    // ---- features ----
    // The geometry of point AIndex.
    TekVectorThemePoint &ThemePoint(int AIndex) { return FThemePoints.at(size_t(AIndex)); }
    const TekVectorThemePoint &ThemePoint(int AIndex) const { return FThemePoints.at(size_t(AIndex)); }
    // Replaces points and geometry together (same length; the display follows).
    void SetFeatures(std::vector<TekXYZPoint> &&APoints, std::vector<TekVectorThemePoint> &&AThemePoints);

    // Turns the shapes of a layer into points: a part is accepted when one of
    // its points lies inside AArea (inclusive, plan only); a feature without
    // an accepted part is dropped. ATerrain, when given, turns the Z field's
    // depth into an elevation below the terrain. False when stopped (the
    // points built so far stay in the out lists).
    bool BuildPointsFromLayer(const TkvGisLayerVector &ALayer, const TqmExtent &AArea, const QString &AIDField,
                              const QString &AZField, TekKvObject *ATerrain, std::vector<TekXYZPoint> &APoints,
                              std::vector<TekVectorThemePoint> &AThemePoints);

    // ---- shapes ----
    // The half-size of a feature's geometry for the top and bottom fits.
    double FitHalfSize(int AIndex) const;
    // Sets the fitted elevations of every feature by the fit mode.
    void FitFeatures();
    // Rebuilds the batched mesh of the line and polygon features (each
    // feature keeps its detail).
    void BuildFeatureMesh();
    TekGLFreeform *GLFeatures() const;
    // The features' triangles of the last build, drawn or not.
    int FeatureTriangleCount() const;

    // ---- detail ----
    // The horizontal distance from the camera (scene position) to the nearest
    // of the feature's five reference points (centre and corners of its plan
    // extent) that lie in front of it, looking along the compass angle
    // (degrees, east 90); 1e100 when none does.
    double FeatureCameraDistance(int AIndex, const osg::Vec3d &ACamera, double ACompassDeg) const;
    // Line and polygon features: each is drawn (with its label) when its
    // camera distance is below PointMaxDist, else left out. Point features:
    // the point set's rule.
    void UpdateDetailVisibility(const osg::Vec3d &ACamera, double ACompassDeg) override;
    // Whether the feature is drawn now (line and polygon features).
    bool FeatureDetailVisible(int AIndex) const;
    // The triangles the mesh draws now.
    int DrawnFeatureTriangleCount() const;
    // The drawn feature whose triangles lie nearest to a scene point (a point
    // picked on the mesh); -1 when no drawn feature is there.
    int FeatureAt(const osg::Vec3d &AScenePoint) const;
    // Name, ID, position, height above the terrain model, the colour value
    // (colour-scale mode) and the scale values of the fields in use.
    QString PointInfoText(int AIndex) override;

    // ---- object ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvXYZPoints::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void AfterLoadObject() override;
    bool GetEditable() override { return false; }
    void SetEnabled(bool Value) override;
    QObject *CreateEditor() override;
    bool RefreshData() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateVerticalScale() override;
    void UpdateGeometry() override;

    // ---- IekGridEditVectorTheme ----
    TekVectorShapeType ShapeType() const override { return TekVectorShapeType(int(ThemeShapeType)); }
    double PipeRadius() const override { return ThemePipeRadius; }
    int PointType() const override { return TekKvXYZPoints::PointType; }
    double PointScaleX() const override { return TekKvXYZPoints::PointScaleX; }
    double PointScaleY() const override { return TekKvXYZPoints::PointScaleY; }
    double PointScaleZ() const override { return TekKvXYZPoints::PointScaleZ; }
    int FeatureCount() const override;
    const TekVectorThemeFeature &Feature(int AIndex) const override;
    std::shared_ptr<const IekVectorThemeAttributes> Attributes() const override;
    QStringList NumericFieldNames() const override { return FieldNamesNum; }
    // Read from the dataset (empty while it is missing or offline).
    QStringList DateFieldNames() const override;

    // ---- IekKvProfileBackdropObject ----
    // Profile windows show the theme's shapes in their backdrop while its
    // "Visible" of the Profile page is ticked.
    bool ShownOnProfileBackdrop() const override { return VisibleOnProfile(); }

protected:
    void SaveCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex) const override;
    void LoadCacheRecordsBegin(int ACount) override;
    void LoadCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex) override;

private:
    bool PlanExtentStored() const;
    bool LineShapes() const;
    // The feature mesh's triangle list from the features drawn now.
    void ApplyFeatureDetail();
    std::vector<TekVectorThemePoint> FThemePoints;
    TekVectorThemeFeatureMesh *FGLFeatures = nullptr;
    // Feature i owns the mesh's vertices FFeatureVertexStart[i] to
    // FFeatureVertexStart[i + 1] - 1 (whole triangles; none when skipped),
    // within FFeatureBounds[i] (the mesh's frame).
    std::vector<std::uint32_t> FFeatureVertexStart;
    std::vector<osg::BoundingBoxf> FFeatureBounds;
    std::vector<std::uint8_t> FFeatureDetail;
    osg::ref_ptr<TekVectorThemeDetailCallback> FDetailCull, FDetailUpdate;
    bool FNewObject = true;
    bool FUpdatingThemeExtent = false;
};

// Registers the vector theme class.
void RegisterVectorThemeKvObjectClass();
