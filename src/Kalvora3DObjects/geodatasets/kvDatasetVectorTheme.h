#pragma once
// The dataset of a vector file: an ESRI shape file (.shp) or a MapInfo TAB
// file (.tab) read through OGR. Only the shapes that touch the extent (OGR's
// spatial filter) and pass the attribute filter are read into the layer it
// hands out.
#include "kvDataset.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TClientDataSet;
class TFieldTypeSet;
class TkvGisLayerVector;
class TqmCoords;

enum class TekKvShapeType : std::uint8_t { stNull, stPoint, stPolyline, stPolygon, stPolylineBox };
QString ShapeTypeToString(TekKvShapeType AType);

class TekKvDatasetVectorTheme : public TekKvDataset
{
public:
    TekKvDatasetVectorTheme();
    ~TekKvDatasetVectorTheme() override;
    QString ClassName() const override { return QStringLiteral("TekKvDatasetVectorTheme"); }

    TekKvShapeType ShapeType = TekKvShapeType::stNull;
    QString Fields = QStringLiteral("*");
    QString From;
    // An OGR SQL condition on the attributes.
    QString SQLWhere;
    int ShapeCount = 0;
    QString FieldNameID;
    QString FieldNameZ;
    bool ZIsDepth = false;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override { return GetOnLine(); }
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtShapes; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;
    // The "Vector Theme Dataset" dialog; True on OK.
    bool ShowConfigEditor() override;

    // A new layer owned by the caller, or nullptr. Without AIncludeShapes it
    // carries only the attribute fields.
    std::unique_ptr<TkvGisLayerVector> GetData(bool AIncludeShapes);
    std::unique_ptr<TkvGisLayerVector> GetData(bool AIncludeShapes, const TqmExtent &AExtent, const QString &AFields,
                                               const QString &AFrom, const QString &ASQLWhere);
    void GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes);

    void UpdateMetaDataFromLayer(TkvGisLayerVector *ALayer);
    void DrawLayerPreview(TkvGisLayerVector *ALayer, const TqmExtent &AExtent);
    bool UpdateExtentSourceFromLayer(const TkvGisLayerVector *ALayer);
    std::unique_ptr<TqmCoords> LayerToCoords(const TkvGisLayerVector *ALayer) const;
    // The statement that describes the selection (reading uses the filters).
    static void GenerateSQL_Preview(const TqmExtent &AExtent, QStringList &AList, const QString &AFields,
                                    const QString &AFrom, const QString &ASQLWhere);
    void PreviewSQL(const TqmExtent &AExtent, const QString &AFields, const QString &AFrom, const QString &ASQLWhere);
    // The attribute rows of the shapes GetData selects with these settings,
    // in the "Dataset Viewer"; nothing when the layer cannot be read.
    void PreviewData(const TqmExtent &AExtent, const QString &AFields, const QString &AFrom, const QString &ASQLWhere);
    // The layer's attributes as a table: one row per shape, one column per
    // field (whole numbers, floats, the rest as text).
    static std::unique_ptr<TClientDataSet> LayerToDataSet(const TkvGisLayerVector &ALayer);
};
