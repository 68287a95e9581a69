#pragma once
// The toolbox items: every file or handed-over scene object the toolbox lists,
// with its file, its row in the item list, its map layer and what it can do.
#include "ekTatukUtils.h"
#include "qmGeoProbeData.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TGrid;
class TqmColorScale;
class TqmSymbols;
class TqmCoords;
class TekKvObject;
enum class TGridValueType : std::uint8_t;

enum class TekGeometryType { gtPoint, gtLine, gtPolygon };

class TekToolboxItem;
// A tool reports a file it wrote (OnFileSaved) or is about to rewrite (OnFileHide).
using TOnToolboxFileEvent = std::function<void(TekToolboxItem *ToolboxItem, const QString &AFileName)>;

// The item list's side of an item: the row's check box and selection.
class IToolboxItemList
{
public:
    virtual ~IToolboxItemList() = default;
    virtual bool RowSelected(int ARow) const = 0;
    virtual void SetRowSelected(int ARow, bool AValue) = 0;
    virtual bool RowChecked(int ARow) const = 0;
    virtual void SetRowChecked(int ARow, bool AValue) = 0;
};

class TekToolboxItem
{
public:
    TekToolboxItem() = default;
    virtual ~TekToolboxItem();
    TekToolboxItem(const TekToolboxItem &) = delete;
    TekToolboxItem &operator=(const TekToolboxItem &) = delete;

    const QString &FileName() const { return FFileName; }
    virtual void SetFileName(const QString &AValue);
    TGIS_Viewer *GIS() const { return FGIS; }
    void SetGIS(TGIS_Viewer *AValue) { FGIS = AValue; }
    IToolboxItemList *ListBox() const { return FListBox; }
    void SetListBox(IToolboxItemList *AValue) { FListBox = AValue; }
    int ListBoxIndex() const { return FListBoxIndex; }
    void SetListBoxIndex(int AValue) { FListBoxIndex = AValue; }
    bool Selected() const;
    void SetSelected(bool AValue);
    const QString &DisplayName() const { return FDisplayName; }
    void SetDisplayName(const QString &AValue) { FDisplayName = AValue; }
    bool GISLayerVisible() const { return FGISLayer != nullptr; }
    virtual void SetGISLayerVisible(bool AValue);
    const QString &GISLayerName() const { return FGISLayerName; }
    TGIS_Layer *GISLayer() const { return FGISLayer; }
    bool EditorEnabled() const { return GetEditorEnabled(); }
    bool ViewFileEnabled() const { return GetViewFileEnabled(); }
    bool Configured() const { return FConfigured; }
    void SetConfigured(bool AValue) { FConfigured = AValue; }
    bool IsReplasing() const { return FIsReplacing; }
    void SetIsReplasing(bool AValue) { FIsReplacing = AValue; }
    bool SelectedOld() const { return FSelectedOld; }
    void SetSelectedOld(bool AValue) { FSelectedOld = AValue; }
    bool VisibleOld() const { return FVisibleOld; }
    void SetVisibleOld(bool AValue) { FVisibleOld = AValue; }

    virtual bool GetEditorEnabled() const { return false; }
    virtual bool GetViewFileEnabled() const;
    virtual void ShowEditor() {}
    // Opens the file in the program's text viewer (through the scene's user-interface service).
    virtual void ViewFile();
    virtual void UpdateGISLayer(bool ACanCreateNew) {}
    virtual void ExportDialog() {}
    virtual TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) { return nullptr; }
    // One line that describes the item's content (kind, size, extent, values).
    virtual QString Description() const { return FFileName; }

protected:
    void FreeLayer();

    QString FFileName;
    TGIS_Viewer *FGIS = nullptr;
    IToolboxItemList *FListBox = nullptr;
    int FListBoxIndex = -1;
    QString FDisplayName;
    TGIS_Layer *FGISLayer = nullptr;
    QString FGISLayerName;
    bool FConfigured = false;
    bool FSelectedOld = false;
    bool FVisibleOld = false;
    bool FIsReplacing = false;
};

class TekToolboxItemGrid : public TekToolboxItem
{
public:
    TekToolboxItemGrid();
    ~TekToolboxItemGrid() override;
    void SetFileName(const QString &AValue) override;
    void UpdateGISLayer(bool ACanCreateNew) override;
    // Writes the grid in another format (never over its own file).
    void ExportDialog() override;
    // The grid editor (slice, colour scale, symbols, info, statistics) from
    // the editor registry, when the file exists and a grid is open.
    bool GetEditorEnabled() const override;
    void ShowEditor() override;
    QString Description() const override;

    TGrid *Grid() const { return FGrid.get(); }
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    TqmSymbols *Symbols() const { return FSymbols.get(); }
    int SliceIndex() const { return FSliceIndex; }
    void SetSliceIndex(int AValue) { FSliceIndex = AValue; }
    int MeanSearchRad = 0;
    double MeanSearchDist = 0;
    // Value type grids are opened with: single or double by the toolbox's
    // general setting "Single Precision. Uses less memory (recommended)".
    static TGridValueType ToolboxValueType();

private:
    std::unique_ptr<TGrid> FGrid;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TqmSymbols> FSymbols;
    int FSliceIndex = 0;
};

// The value distribution of a grid's non-blank nodes: the total, the count
// and the share of each class between the bounds -25 ... 25, 100000, and the
// shares of the bands around 0 (one text line each).
QStringList ToolboxGridStatistics(const TGrid &AGrid);

class TekToolboxItemTatukGrid : public TekToolboxItem
{
public:
    void ShowEditor() override { UpdateGISLayer(true); }
    void UpdateGISLayer(bool ACanCreateNew) override;
};

class TekToolboxItemGeometry : public TekToolboxItem
{
public:
    TekToolboxItemGeometry();
    ~TekToolboxItemGeometry() override;
    TqmCoords *Coords();
    TekGeometryType GeometryType() const { return FGeometryType; }
    void SetGeometryType(TekGeometryType AValue) { FGeometryType = AValue; }
    virtual bool ReadCoords();
    void UpdateGISLayer(bool ACanCreateNew) override;

protected:
    std::unique_ptr<TqmCoords> FCoords;
    TekGeometryType FGeometryType = TekGeometryType::gtPoint;
};

class TekToolboxItemCSV : public TekToolboxItemGeometry
{
public:
    // Whether the window registered the text-file editor (editor registry).
    bool GetEditorEnabled() const override;
    // The text-file editor (columns, format, geometry); "File does not
    // exist: " and the name when the file is gone.
    void ShowEditor() override;
    bool ReadCoords() override;
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    QString FieldNameID = QStringLiteral("ID");
    QString FieldNameX = QStringLiteral("X");
    QString FieldNameY = QStringLiteral("Y");
    QString FieldNameZ = QStringLiteral("Z");
    QString FieldNameV = QStringLiteral("Value");
    QChar Delimiter = u';';
    QChar DecimalSeperator = u'.';
};

class TekToolboxItemKvObject : public TekToolboxItemGeometry
{
public:
    TekKvObject *KvObject() const { return FKvObject; }
    void SetKvObject(TekKvObject *AValue);
    bool ReadCoords() override;

private:
    TekKvObject *FKvObject = nullptr;
};

// Probe-log items keep their well fields in an ".ini" file beside the log.
class TekToolboxItemProbe : public TekToolboxItem
{
public:
    QString BoreHoleNo, BoreHoleName;
    double Easting = 0, Northing = 0, Elevation = 0;
    void LoadIni();
    void SaveIni();
    QString IniFileName() const;
    bool ExportCSV(const QString &AFileName);
    // The export lines: the header of the log's columns, then one line per row.
    QStringList ExportLines() const
    {
        QStringList lines;
        AddExport(lines);
        return lines;
    }
    // Finds the companion files, reads the settings file (writing it when it
    // is missing) and opens the probe log.
    void SetFileName(const QString &AValue) override;
    // One point at the well.
    void UpdateGISLayer(bool ACanCreateNew) override;
    // The well editor of the probe log (editor registry, by the item's class
    // name); "File does not exist: " and the name when the file is gone.
    bool GetEditorEnabled() const override;
    void ShowEditor() override;
    virtual QString EditorKey() const = 0;

protected:
    virtual void AddExport(QStringList &ALines) const = 0;
    virtual void SetCompanions(const QString &AFileName) = 0;
    virtual void OpenLog(const QString &AFileName) = 0;
};

class TekToolboxItemINF : public TekToolboxItemProbe
{
public:
    QString FileNameGAS, FileNameDAT;
    TqmGeoProbeINF *GeoProbeINF() const { return FGeoProbeINF.get(); }
    QString EditorKey() const override { return QStringLiteral("TekToolboxItemINF"); }

protected:
    void AddExport(QStringList &ALines) const override;
    void SetCompanions(const QString &AFileName) override;
    void OpenLog(const QString &AFileName) override;

private:
    std::unique_ptr<TqmGeoProbeINF> FGeoProbeINF;
};

class TekToolboxItemNFO : public TekToolboxItemProbe
{
public:
    QString FileNameMIP;
    TqmGeoProbeNFO *GeoProbeNFO() const { return FGeoProbeNFO.get(); }
    QString EditorKey() const override { return QStringLiteral("TekToolboxItemNFO"); }

protected:
    void AddExport(QStringList &ALines) const override;
    void SetCompanions(const QString &AFileName) override;
    void OpenLog(const QString &AFileName) override;

private:
    std::unique_ptr<TqmGeoProbeNFO> FGeoProbeNFO;
};

// One CSV file of several probe logs: the header line once, then the lines
// of every log in order. When two neighbouring logs have other data columns
// (headers compared without regard to case) nothing is written and AError
// says so; also false when the file cannot be written.
bool ExportProbeLogsCSV(const std::vector<const TekToolboxItemProbe *> &AItems, const QString &AFileName,
                        QString &AError);
// Whether the probe logs can go into one file (the same data columns).
bool ProbeLogsHaveSameColumns(const std::vector<const TekToolboxItemProbe *> &AItems);

class TekToolboxItemJupiter : public TekToolboxItem
{
};

// A list of items; an owning list frees them.
class TekToolboxItems
{
public:
    explicit TekToolboxItems(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    ~TekToolboxItems() { Clear(); }
    TekToolboxItems(const TekToolboxItems &) = delete;
    TekToolboxItems &operator=(const TekToolboxItems &) = delete;
    int Add(TekToolboxItem *AItem);
    int Count() const { return int(FItems.size()); }
    TekToolboxItem *Items(int AIndex) const { return FItems.at(size_t(AIndex)); }
    // Takes the item out (an owning list frees it).
    void Remove(TekToolboxItem *AItem);
    void Clear();
    // The first item of exactly that file ("A.grd" and "a.grd" are two files).
    TekToolboxItem *GetToolboxItem(const QString &AFileName) const;
    TekToolboxItem *GetToolboxItem(const TekKvObject *AKvObject) const;

private:
    bool FOwnsObjects;
    std::vector<TekToolboxItem *> FItems;
};
