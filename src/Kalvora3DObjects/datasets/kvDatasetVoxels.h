#pragma once
// The dataset behind a voxel model: a Firebird table with one row per voxel
// (ID, centre X, Y, Z, sizes DX, DY, DZ and attribute columns), read for the
// dataset's extent into the voxel octree's client data set, and the edits of
// that client data set written back.
//
// Writing back is one transaction: the deleted and the modified voxels are
// removed by ID (1,000 IDs per statement), the modified and the added voxels
// inserted with bound values; any error rolls the whole save back and the
// table stays as it was.
#include "kvDataset.h"
#include "kvDatasetInfo.h"

#include "dataset/kvDataSet.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TClientDataSet;
class TSqlQuery;
class TqmCoords;

enum class TekKvSourceModeVoxels { smvNone, smvTabular, smvGrid3D };

class TekKvDatasetVoxels : public TekKvDataset
{
public:
    TekKvDatasetVoxels();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetVoxels"); }

    bool Editable() const { return FEditable; }
    bool DoUpdateEditable = true;
    TekDSSetTabular &DSSetTabular() { return FDSSetTabular; }
    const TekDSSetTabular &DSSetTabular() const { return FDSSetTabular; }
    // Progress texts of SetData.
    std::function<void(const QString &)> OnStatusText;
    TekKvSourceModeVoxels SourceMode() const;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override { return GetOnLine(); }
    QString GetInfoString() const override;
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;
    // The "Voxel Dataset" dialog; True on OK.
    bool ShowConfigEditor() override;

    std::unique_ptr<TSqlQuery> GetData();
    std::unique_ptr<TSqlQuery> GetData(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular);
    // Fills the client data set with the voxels of the dataset's extent (its
    // change log starts empty); False when nothing could be read.
    bool GetData(TClientDataSet &AClientDataset);
    // Writes the logged changes of the client data set to the table in one
    // transaction; True when they were written (the change log is then
    // merged), False when nothing was written.
    bool SetData(TClientDataSet &AClientDataset);
    // How SetData inserts modified and added voxels: through a temporary
    // external table over a data file the table writer fills (the default,
    // the faster one), or one bound INSERT per row. Rows the external file
    // cannot carry (fields other than fixed-width numbers, nulls) and a
    // database that cannot read the file take the bound inserts.
    enum class TVoxelsBulkInsert { vbiExternalTable, vbiBoundInserts };
    static TVoxelsBulkInsert &BulkInsert();

    void GetFieldNames(QStringList &AStrings);
    void GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes);
    void GetFieldNames(QString &AID, QString &AX, QString &AY, QString &AZ, QString &ADX, QString &ADY,
                       QString &ADZ) const;
    int GetMaxIDInt();
    void UpdateEditable();
    void BackupSource();

    QStringList PreviewSQLLines(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular);
    void PreviewSQL(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular);
    // The voxel rows of these settings in the "Dataset Viewer"; nothing when
    // the read gives no rows (its error is reported).
    void PreviewData(const TqmExtent &AExtent, const TekDSSetTabular &ASetTabular);

    // ---- statement builders (the names as they go into the text) ----
    void GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                     const TekDSSetTabular &ASet) const;
    QString GenerateSQL_MinMaxXY(const TekKvSource *ASource, const TekDSSetTabular &ASet) const;
    // One DELETE statement per 1,000 IDs.
    static QList<QStringList> GenerateSQL_Delete(const QString &AQuotedFrom, const QString &AQuotedID,
                                                 const QList<qint64> &AIDs);
    // The column type of a field; raises ESourceError for a type the table
    // cannot take.
    static QString ColumnType(const TFieldDef &ADef);
    // The column set with its table and columns checked against the source's
    // catalogue and quoted; raises ESourceError for a name it does not have.
    TekDSSetTabular ResolveSet(TekKvSource *ASource, const TekDSSetTabular &ASet) const;

    void UpdateMetaDataFromData(TDataSet *AData);
    std::unique_ptr<TqmCoords> DataSetToCoords(TDataSet *AData) const;

private:
    void Status(const QString &AText) const;
    bool FEditable = false;
    TekDSSetTabular FDSSetTabular;
};
