#pragma once
// The dataset of point tables: which columns hold X, Y, Z, the point id and
// the unique row id, which further columns to read, the table and an extra
// condition. It builds the statement for the kind of source it reads
// (generic tables, the cloud portal's pivoted point files, SpatiaLite
// interpretation points, the model database's digitised points), cut to an
// outer extent and, optionally, leaving out an inner extent.
//
// Names from the project (table, columns, field list) are checked against the
// source's catalogue and quoted before they reach a statement; the condition
// text must be one condition and runs on a read-only connection.
#include "kvDataset.h"

#include <QString>
#include <QStringList>

#include <memory>

class TFieldTypeSet;
class TSqlQuery;
class TekKvSourceNimbora;
class TDataSet;
class TqmCoords;

// The names a points statement is built from (as they are written into it).
struct TekTabularNames
{
    QString X, Y, Z, ID, UID, Fields, From, Where;
};

class TekKvDatasetTabular : public TekKvDataset
{
public:
    TekKvDatasetTabular();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetTabular"); }

    QString FieldNameUID;
    QString FieldNameX;
    QString FieldNameY;
    QString FieldNameZ;
    QString FieldNameID;
    QString Fields = QStringLiteral("*");
    QString From;
    int EPSG = 0;
    QString SQLWhere;
    bool ZIsDepth = false;
    bool DoUpdateEditable = true;
    int ModDBModelID = 0;
    int ModDBDigiModelID = 0;
    bool Editable() const { return FEditable; }

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override { return GetOnLine(); }
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtPoints; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;
    // The points inside AExtentOuter and outside AExtentInner whose X, Y and
    // Z are all set; a point's value is the field AValueField (the elevation
    // when that is empty or null). AExtent grows over the points.
    std::unique_ptr<TqmCoords> GetData_PointsBetween(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner,
                                                     const QString &AValueField, TqmExtent &AExtent);
    // The "Tabular Dataset" dialog; True on OK.
    bool ShowConfigEditor() override;

    // A new opened data set owned by the caller, or nullptr. With
    // ACachedUpdate the rows may be edited (SpatiaLite interpretation points
    // write their edits back in a transaction of their own when applied).
    // AExtentOuter limits the rows to the extent (widened to whole numbers),
    // AExtentInner (when given) leaves out the points strictly inside it.
    std::unique_ptr<TSqlQuery> GetData(bool ACachedUpdate);
    std::unique_ptr<TSqlQuery> GetData(bool ACachedUpdate, const TqmExtent *AExtentOuter,
                                       const TqmExtent *AExtentInner);
    std::unique_ptr<TSqlQuery> GetData(bool ACachedUpdate, const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner,
                                       const QString &AFieldNameX, const QString &AFieldNameY,
                                       const QString &AFieldNameZ, const QString &AFieldNameID, const QString &AFields,
                                       const QString &AFrom, const QString &ASQLWhere);

    // The column list of the dataset's ASCII file source replaces AStrings'
    // content (nothing happens for other sources).
    void GetFieldNamesASCII(QStringList &AStrings);
    void GetFieldNames(QStringList &AStrings);
    void GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes);
    // The largest id; -1 when the dataset is not editable or its source does not open.
    int GetMaxIDInt();
    void UpdateEditable();

    // The points statement of these settings, as PreviewSQL shows it.
    QStringList PreviewSQLLines(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner,
                                const QString &AFieldNameX, const QString &AFieldNameY, const QString &AFieldNameZ,
                                const QString &AFieldNameID, const QString &AFields, const QString &AFrom,
                                const QString &ASQLWhere);
    void PreviewSQL(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner, const QString &AFieldNameX,
                    const QString &AFieldNameY, const QString &AFieldNameZ, const QString &AFieldNameID,
                    const QString &AFields, const QString &AFrom, const QString &ASQLWhere);
    // The rows GetData reads for these settings, in the "Dataset Viewer";
    // nothing when the read gives no rows (its error is reported). Stores
    // AFrom as the dataset's table, as PreviewSQL does.
    void PreviewData(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner, const QString &AFieldNameX,
                     const QString &AFieldNameY, const QString &AFieldNameZ, const QString &AFieldNameID,
                     const QString &AFields, const QString &AFrom, const QString &ASQLWhere);

    // ---- statement builders (the names as they go into the text) ----
    void GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent *AExtentOuter,
                     const TqmExtent *AExtentInner, const TekTabularNames &ANames) const;
    // The portal point file: statements separated into ASQL (the pivot calls,
    // each ending with ";") and the final SELECT as the last line group.
    void GenerateSQL_PortalPoints(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent *AExtent,
                                  const QString &ASuffix) const;
    void GenerateSQL_ModelDB(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent *AExtent,
                             const QString &AWhere) const;
    QString GenerateSQL_SpatiaLite(const TqmExtent *AExtent, const TekTabularNames &ANames) const;
    static QString SpatiaLiteExtentCondition(const TqmExtent &AExtent);
    QString GenerateSQL_MinMaxXY(const TekKvSource *ASource, const TekTabularNames &ANames) const;
    QString GenerateSQL_ModelDB_MinMaxXY(const QString &AWhere) const;
    static QString GenerateSQL_SpatiaLite_MinMaxXY(const QString &AQuotedFrom);
    // A suffix for the pivot tables of one read: unique per call and client.
    static QString NewPivotSuffix();

    static bool IsModelDBSubType(TekKvSourceSubType ASubType);
    static bool IsGerdaSubType(TekKvSourceSubType ASubType);
    static bool IsPortalPoints(const TekKvSource *ASource, const QString &AFrom);

    // Checks the names against the source's catalogue and quotes them;
    // raises ESourceError for a table or column the source does not have.
    TekTabularNames ResolveNames(TekKvSource *ASource, const TekTabularNames &ARaw) const;

    void UpdateMetaDataFromData(TDataSet *AData);
    std::unique_ptr<TqmCoords> DataSetToCoords(TDataSet *AData) const;
    void UpdateFromFileSource(const TekKvSource *ASource);

    // The rows of the dataset for reading: GetData's, or for a portal's
    // point file or depth-of-investigation points through the cloud data
    // service's statements (the point values one column each). Errors are
    // reported and give nullptr.
    std::unique_ptr<TDataSet> GetRows(bool ACachedUpdate);

private:
    std::unique_ptr<TSqlQuery> OpenPortalPoints(TekKvSource *ASource, const TqmExtent *AExtent);
    std::unique_ptr<TDataSet> ReadPortalService(TekKvSourceNimbora *ASource, const TqmExtent &AExtent);
    // The rows of the dataset's own table on a served database of the plain
    // form: the table, columns and box go to the service as values.
    std::unique_ptr<TDataSet> ReadCloudTable(TekKvSourceNimbora *ASource, const TqmExtent &AExtent);
    bool FEditable = false;
};

// Registers the dataset classes of tables, voxels, pictures and mesh files.
void RegisterTabularDatasetClasses();
