#pragma once
// Map layers whose GIS layer holds vector shapes: shapes built from datasets and
// scene objects, external shape and MapInfo files, and web feature services.
#include "kvMapLayer.h"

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

protected:
    // Opens a cached shape file set into a plain in-memory vector layer.
    void LoadCacheFrom(const QString &AFileName);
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
