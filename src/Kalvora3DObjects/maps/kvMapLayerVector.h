#pragma once
#include <vector>
// Map layers whose GIS layer holds vector shapes: shapes built from datasets and
// scene objects, external shape and MapInfo files, and web feature services.
#include "kvMapLayer.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

class TekXYZPoint;
class TekKvXYZPoints;

class TekKvFenceProfile;

class TekKvMapLayerVector : public TekKvMapLayer
{
public:
    explicit TekKvMapLayerVector(TekKvMap *AKvMap);
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerVector"); }

    void InitGISLayer() override;
    void RefreshDataDataset() override;
    void RefreshDataObject() override;
    bool GetEditorEnabled() const override;
    void SaveCache() override;
    void LoadCache() override;

    TkvGisLayerVector *GISLayerVector() const { return dynamic_cast<TkvGisLayerVector *>(FGISLayer.get()); }
    // Marker colour of the GIS layer; QColor() (none) without a GIS layer.
    QColor Color() const;
    void SetColor(const QColor &AColor);

    struct TFieldDef
    {
        const char *Name;
        TkvGisFieldType Type;
    };
    // One point shape at the position with the given field values.
    static TkvGisShape *AddPointShape(TkvGisLayerVector *ALayer, double AEasting, double ANorthing,
                                      std::initializer_list<std::pair<const char *, QVariant>> AValues);
    // The point shape of a point of an XYZ point set, with its 17 fields.
    // A point set's point, drawn in the set's colour of that point.
    static TkvGisShape *AddXYZPointShape(TkvGisLayerVector *ALayer, const TekXYZPoint &APoint,
                                         const TekKvXYZPoints *APoints = nullptr);
    // The map symbol of a point set's shape kind.
    static TkvGisMarkerShape MarkerShapeOf(int APointType);

protected:
    // Opens a cached shape file set into a plain in-memory vector layer.
    void LoadCacheFrom(const QString &AFileName);
    // Unloads, makes a new point layer in the viewer and adds the fields.
    TkvGisLayerVector *BeginPointLayer(std::initializer_list<TFieldDef> AFields);
};

// All profiles of one plain group object as lines labelled with their names,
// each line linked with its profile both ways.
class TekKvMapLayerVectorProfiles : public TekKvMapLayerVector
{
public:
    using TekKvMapLayerVector::TekKvMapLayerVector;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerVectorProfiles"); }
    void RefreshDataObject() override;
    // The group itself, or a profile of the group, changed or goes.
    void ObjectChanged(TekKvObject *AKvObject) override;
    void ObjectDeleting(TekKvObject *AKvObject) override;
    // The group's profiles that are not being deleted, in child order.
    std::vector<TekKvFenceProfile *> GroupProfiles() const;

private:
    bool IsOfGroup(const TekKvObject *AKvObject) const;
};

class TekKvMapLayerVectorSHP : public TekKvMapLayerVector
{
public:
    explicit TekKvMapLayerVectorSHP(TekKvMap *AKvMap);
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerVectorSHP"); }
    void RefreshDataExternal() override;
    void SaveCache() override;
    // Pending edits of the external file: asks whether to write them into the
    // file; answered No they stay pending (nothing is written without asking).
    void SaveEditsPromt();
    // Writes pending edits into the external file (the Save Edits command).
    void SaveEdits();
    bool HasPendingEdits() const;
};

class TekKvMapLayerVectorTAB : public TekKvMapLayerVector
{
public:
    using TekKvMapLayerVector::TekKvMapLayerVector;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerVectorTAB"); }
};

class TekKvMapLayerVectorWFS : public TekKvMapLayerVector
{
public:
    explicit TekKvMapLayerVectorWFS(TekKvMap *AKvMap);
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerVectorWFS"); }
};
