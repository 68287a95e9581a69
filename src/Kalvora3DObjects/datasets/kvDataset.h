#pragma once
// The base of every dataset: a named, persistent description of one kind of
// data read from one source of the source manager, with its extents, its
// preview picture (kept in a cache file of the dataset manager) and the
// services every dataset type shares (XML keys, the SQL log line, the
// source-extent result, the read-error report).
#include "kvDatasetInfo.h"
#include "qmTypes.h"
#include "kvSource.h"
#include "kvColor.h"

#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <memory>

class QSqlQuery;
class TDataSet;
class TSqlQuery;
class TGrid;
class TqmCoords;

// TekKvDatasetType and DatasetTypeToString come with the source layer.
using TekKvDatasetTypeSet = kv::EnumSet<TekKvDatasetType>;

enum class TekKvDatasetSubType : std::uint8_t { dsstNone, dsstAttributeWell };

enum class TekKvMapDataType : std::uint8_t {
    mdtNone,
    mdtPoints,
    mdtLines,
    mdtPolygons,
    mdtGrid,
    mdtGraphic,
    mdtShapes,
    mdtGrid3D,
    mdtGridTS
};

class TekKvDataset
{
public:
    TekKvDataset();
    virtual ~TekKvDataset();
    TekKvDataset(const TekKvDataset &) = delete;
    TekKvDataset &operator=(const TekKvDataset &) = delete;

    // Class name written to and read from "ClassName".
    virtual QString ClassName() const { return QStringLiteral("TekKvDataset"); }

    TekKvDatasetType DatasetType() const { return FDatasetType; }
    TekKvDatasetSubType DatasetSubType() const { return FDatasetSubType; }
    void SetDatasetSubType(TekKvDatasetSubType Value) { FDatasetSubType = Value; }
    QString TypeAsString() const { return DatasetTypeToString(FDatasetType); }
    QString DatasetName() const { return FDatasetName; }
    void SetDatasetName(const QString &Value) { FDatasetName = Value; }
    const TekKvSourceTypeSet &SourceTypeSet() const { return FSourceTypeSet; }
    const TekKvSourceSubTypeSet &SourceSubTypeSet() const { return FSourceSubTypeSet; }
    QString SourceName() const { return FSourceName; }
    virtual void SetSourceName(const QString &Value) { FSourceName = Value; }
    // The source of that name in the program's source manager (looked up at every call).
    TekKvSource *GetSource() const;
    bool InUse() const;
    QString InUseAsString() const { return InUse() ? QStringLiteral("Yes") : QStringLiteral("No"); }
    virtual bool GetConfigEditorEnabled() const { return false; }
    virtual QString GetInfoString() const { return QStringLiteral("Info string..."); }
    virtual TekKvMapDataType GetMapDataType() const { return TekKvMapDataType::mdtNone; }
    virtual bool GetOnLine() const;
    // Colour of the source text in the dialogs: none without a source, red
    // when the source is offline, blue when it was found beside the project.
    virtual TColor GetOnLineColor() const;
    QString OnlineAsString() const;

    TqmExtent &ExtentFixed() { return FExtentFixed; }
    const TqmExtent &ExtentFixed() const { return FExtentFixed; }
    // The extent reads are limited to: the stored one when fixed, else the scene extent.
    virtual const TqmExtent &GetExtent() const;
    double ExtentBuffer() const { return FExtentBuffer; }
    void SetExtentBuffer(double Value) { FExtentBuffer = Value; }
    bool ExtentIsFixed() const { return FExtentIsFixed; }
    void SetExtentIsFixed(bool Value) { FExtentIsFixed = Value; }
    TqmExtent &ExtentSource() { return FExtentSource; }
    const TqmExtent &ExtentSource() const { return FExtentSource; }
    const QImage &PreviewBitmap() const { return FPreviewBitmap; }
    bool MetaDataMustUpdate() const { return FMetaDataMustUpdate; }
    void SetMetaDataMustUpdate(bool Value) { FMetaDataMustUpdate = Value; }
    bool HasBeenChanged() const { return FHasBeenChanged; }
    void SetHasBeenChanged(bool Value) { FHasBeenChanged = Value; }
    QString CacheFileNameShort() const { return FCacheFileNameShort; }
    int RecordCount() const { return FRecordCount; }
    void SetRecordCount(int Value) { FRecordCount = Value; }
    int SrcMaxLimit() const { return FSrcMaxLimit; }
    bool SrcMaxLimited() const { return FSrcMaxLimited; }
    TekKvDatasetNbPortalSettings &NbSettings() { return FNbSettings; }
    const TekKvDatasetNbPortalSettings &NbSettings() const { return FNbSettings; }

    virtual void Assign(const TekKvDataset *Other);
    virtual void MetaDataUpdated();
    virtual void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode);
    virtual void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep);
    virtual void SaveCache();
    virtual void LoadCache();
    virtual void UpdateMetaData() {}
    // The "Dataset Editor" on this dataset; True on OK.
    virtual bool ShowEditor();
    // The type's configuration dialog; False when the type has none.
    virtual bool ShowConfigEditor();
    // The dataset's points (caller owns them), or nullptr.
    virtual std::unique_ptr<TqmCoords> GetData_Points() { return nullptr; }
    virtual bool GetSourceInUse(const QString &ASourceName) const;

    QString GetInfoStringExtent() const;
    QString GetInfoStringLimited() const;

    // Preview drawing in scene-extent coordinates.
    void ClearPreviewBitmap();
    int PreviewX(double AEasting) const;
    int PreviewY(double ANorthing) const;
    void DrawPreviewPoint(int X, int Y);
    QRect ExtentToPreviewRect(const TqmExtent &AExtent) const;
    void DrawPreviewFrame(const QRect &ARect);
    virtual void DrawPreviewPoints(const TqmCoords *ACoordinates, const TqmExtent &AExtent);
    void DrawPreviewGraphic(const QImage &AGraphic, const TqmExtent &AExtent);

    // Sets ExtentSource from the first row's MINX, MAXX, MINY, MAXY of an
    // active query (a single point gets a 1-unit extent when not keeping).
    void ExtentSourceFromDataSet(QSqlQuery &AData, bool AKeepPrevious);
    void ExtentSourceFromDataSet(TDataSet &AData, bool AKeepPrevious);
    // Runs an extent statement on the source's connection (database sources)
    // and sets ExtentSource from its first row; errors are reported to the user.
    void UpdateExtentSource(TekKvSource *ASource, const QString &ASQL, bool AKeepPrevious = false);
    // The same in two halves, for a caller with other reads to go through
    // meanwhile: StartExtentSource clears ExtentSource and starts the
    // statement on a streamed read that takes even its first step on its own
    // thread; CompleteExtentSource sets ExtentSource from its row. A source
    // that cannot read so has ExtentSource set at once (and nullptr is
    // returned); errors are reported to the user as by UpdateExtentSource.
    std::unique_ptr<TSqlQuery> StartExtentSource(TekKvSource *ASource, const QString &ASQL);
    void CompleteExtentSource(std::unique_ptr<TSqlQuery> AQuery);
    // Clears ExtentSource when it has no area.
    void ClearExtentSourceWithoutArea();

    static void EndSQLStatement(QStringList &ASQLLines);
    // The SQL log line: "SQL;" + tag + ";" + source text + ";" + statement.
    QString SQLLogLine(const QStringList &ASQLLines, const QString &ATag) const;
    void LogSQL(const QStringList &ASQLLines, const QString &ATag) const;
    // The read-error report (log + information message); frees nothing itself.
    QString GetDataErrorText(const TekKvSource *ASource, const QString &AErrorMessage) const;
    // The read-error report. Called from the handler of a cloud-service
    // error while all data is refreshed, it appends the error to the
    // refresh-errors file instead of showing it.
    void ShowGetDataError(const TekKvSource *ASource, const QString &AErrorMessage);
    // Appends "<project file> | <status text>: <message>" to the refresh-errors
    // file and the log while all data is refreshed; false otherwise.
    static bool CollectRefreshError(const QString &AErrorMessage);

protected:
    // The source extent becomes the grid's node extent in X and Y (no Z).
    void ExtentSourceFromGridNodes(const TGrid &AGrid);
    // The extent a cloud grid is asked for: AExtent widened by ABuffer on
    // every side, then shrunk to SrcMaxLimit nodes of the grid AGridInfo
    // describes ("NodesX=..;SpaceX=.."); SrcMaxLimited says whether it had to
    // (and the user is told so).
    TqmExtent CloudGridExtent(const TqmExtent &AExtent, double ABuffer, const QString &AGridInfo, bool A3D);
    TekKvDatasetType FDatasetType = TekKvDatasetType::dstNone;
    TekKvSourceTypeSet FSourceTypeSet;
    TekKvSourceSubTypeSet FSourceSubTypeSet;
    int FSrcMaxLimit = 0;
    bool FSrcMaxLimited = false;

private:
    void ApplyExtentValues(const double *AValues[4], bool AKeepPrevious);
    TekKvDatasetSubType FDatasetSubType = TekKvDatasetSubType::dsstNone;
    QString FDatasetName;
    QString FSourceName;
    TqmExtent FExtentFixed;
    TqmExtent FExtentSource;
    double FExtentBuffer = 0;
    bool FExtentIsFixed = false;
    bool FMetaDataMustUpdate = true;
    bool FHasBeenChanged = false;
    QString FCacheFileNameShort;
    int FRecordCount = 0;
    QImage FPreviewBitmap;
    TekKvDatasetNbPortalSettings FNbSettings;
};
