#pragma once
// The base of every map layer: where the layer's data comes from (nothing, a
// dataset, a scene object, an external file, a web service), the GIS layer it
// fills from there, its styling kept as text, its legend group and its cache.
#include "kvGis.h"
#include "kvObjectInterfaces.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPointer>

#include <memory>

class TekKvMap;
class TekKvObject;
class TqmColorScale;
class TqmCoords;
class TqmSymbols;

enum class TekKvMapLayerBase { mlbNone, mlbDataset, mlbObject, mlbExternal, mlbWeb };
enum class TekKvMapWebType { mwtNone, mwtWMS, mwtWFS };

class TekKvMapLayer
{
public:
    explicit TekKvMapLayer(TekKvMap *AKvMap);
    virtual ~TekKvMapLayer();
    TekKvMapLayer(const TekKvMapLayer &) = delete;
    TekKvMapLayer &operator=(const TekKvMapLayer &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TekKvMapLayer"); }

    // ---- virtual operations ----
    virtual void InitGISLayer();
    virtual void RefreshDataNone() {}
    virtual void RefreshDataDataset() {}
    virtual void RefreshDataObject() {}
    virtual void RefreshDataExternal();
    virtual void RefreshDataWeb();
    virtual QString GetCacheFileName(const QString &AExtension) const;
    virtual TkvGisExtent GetSceneExtent() const;
    virtual bool GetEditorEnabled() const { return false; }
    virtual void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode);
    virtual void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep);
    virtual void SaveCache() {}
    virtual void LoadCache() {}
    // Opens the layer's dialog, found in the editor registry by the layer's
    // class name (kvObjectEditors.h, a part form of TekKvMapLayer): modal
    // ones run at once; a modeless one is shown once per layer, brought to
    // the front while it is open.
    virtual void ShowEditor();
    // Whether the layer's dialog is modal (the 3D grid and model group
    // dialogs stay open beside the map).
    virtual bool EditorModal() const { return true; }
    // A modeless dialog of the layer closes: the layer may open another one.
    void EditorStopping();
    bool EditorShown() const { return FEditorShown; }
    // Opens the "Layer Source Data" dialog (registry key DataEditorKey).
    void ShowDataEditor();
    static QString DataEditorKey() { return QStringLiteral("TekKvMapLayer.DataEditor"); }
    // The layer paints with its own colour scale, which the user may edit.
    virtual bool ColorScaleEnabled() const { return false; }
    // The colour-scale legend window of the layer while it is open.
    QObject *LegendWindow() const { return FLegendWindow.data(); }
    void SetLegendWindow(QObject *AWindow) { FLegendWindow = AWindow; }
    void OnBeforeLegendClose() { FLegendWindow = nullptr; }
    void UnloadData();
    virtual void ShowInfo() {}
    virtual void GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing) {}
    virtual void GISMouseMove(int Shift, int X, int Y, double Easting, double Northing) {}
    virtual void GISMouseUp(int Button, int Shift, int X, int Y, double Easting, double Northing) {}
    virtual int GISMouseSelectBox(int Button, int Shift, int X, int Y, const TkvGisExtent &Extent) { return 0; }
    virtual void GISMouseSelectCircle(int Button, int Shift, int X, int Y, const TkvGisPoint &Center, double Radius) {}
    virtual void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName);
    virtual void ObjectChanged(TekKvObject *AKvObject);
    virtual void ObjectDeleting(TekKvObject *AKvObject) {}

    // ---- operations ----
    void RefreshData();
    virtual bool GetOnline() const;
    QString GetExternalFileName() const;
    QString GetExternalFileNameInProjectDir() const;
    bool GetSourceFoundLocal() const;
    QString GetDisplayName();
    void SetDisplayName(const QString &Value);
    void UdateDisplayNameFromGIS();
    void SaveGISConfig();
    void LoadGISConfig();
    void StoreHierarchyGroup();
    void RestoreHierarchyGroup();
    void AddGISLayerToViewer(TkvGisLayer *ALayer);
    QString GetUniqueGISLayerName(const QString &ABaseName) const;
    void InitGISLayerNames(TkvGisLayer *ALayer);
    TkvGisShape *AddCoordsAsShapes(TkvGisLayerVector *ALayer, const TqmCoords *ACoords, bool AClear,
                                   TkvGisShapeType AShapeType, const QString &AID);
    void CopyShapesFrom(TkvGisLayerVector *ALayer, const TkvGisLayerVector *ASource, bool AClear);
    static void LimitBitmapSize(int &AWidth, int &AHeight);
    // Equal when both give the same text with 8 decimals.
    static bool SameFloat8(double a, double b);
    // The scene object of an object-based layer; nil when absent.
    TekKvObject *FindKvObject() const;

    // ---- properties ----
    TekKvMap *KvMap() const { return FKvMap; }
    void SetKvMap(TekKvMap *v) { FKvMap = v; }
    QString DisplayName() { return GetDisplayName(); }
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool v) { FCollapsed = v; }
    TekKvMapLayerBase MapLayerBase() const { return FMapLayerBase; }
    void SetMapLayerBase(TekKvMapLayerBase v) { FMapLayerBase = v; }
    TkvGisLayer *GISLayer() const { return FGISLayer.get(); }
    bool Online() const { return GetOnline(); }
    bool EditorEnabled() const { return GetEditorEnabled(); }
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    int ColorScaleSubSamp() const { return FColorScaleSubSamp; }
    void SetColorScaleSubSamp(int v) { FColorScaleSubSamp = v; }
    QString CacheFileNameShort() const { return FCacheFileNameShort; }
    void SetCacheFileNameShort(const QString &v) { FCacheFileNameShort = v; }
    QString CacheFileNameLoad() const { return FCacheFileNameLoad; }
    bool Selectable() const { return FSelectable; }
    bool Editable() const { return FEditable; }
    QString ExternalFileNameOrig() const { return FExternalFileName; }
    QString ExternalFileName() const { return GetExternalFileName(); }
    void SetExternalFileName(const QString &v) { FExternalFileName = v; }
    double ExternalAge() const { return FExternalAge; }
    qint64 ExternalSize() const { return FExternalSize; }
    QString DatasetName() const { return FDatasetName; }
    void SetDatasetName(const QString &v) { FDatasetName = v; }
    int DatasetType() const { return FDatasetType; }
    void SetDatasetType(int v) { FDatasetType = v; }
    QString ObjectDisplayName() const { return FObjectDisplayName; }
    void SetObjectDisplayName(const QString &v) { FObjectDisplayName = v; }
    QString ObjectClassName() const { return FObjectClassName; }
    void SetObjectClassName(const QString &v) { FObjectClassName = v; }
    TekKvObjectType ObjectType() const { return FObjectType; }
    void SetObjectType(TekKvObjectType v) { FObjectType = v; }
    bool SourceFoundLocal() const { return GetSourceFoundLocal(); }
    TekKvMapWebType MapWebType() const { return FMapWebType; }
    QString URL() const { return FURL; }
    void SetURL(const QString &v) { FURL = v; }
    QString ConfigText() const { return FConfigText; }
    void SetConfigText(const QString &v) { FConfigText = v; }
    QString GroupName() const { return FGroupName; }
    int GroupIndex() const { return FGroupIndex; }

protected:
    // Installs a new GIS layer (the old one is unloaded first by the callers).
    void SetGISLayer(std::unique_ptr<TkvGisLayer> ALayer);
    TkvGisViewer *Viewer() const;
    // A refresh that failed while reading its source: logged, the layer unloaded.
    void UnloadAfterError(const QString &ASource, const std::exception &AError);
    // Reports a failure to the user, or to the refresh-errors file while all
    // data is refreshed or a project loads.
    void ReportError(const QString &AText) const;

    TekKvMap *FKvMap = nullptr;
    QString FDisplayName = QStringLiteral("New Layer");
    bool FCollapsed = false;
    QString FConfigText;
    QString FGroupName;
    int FGroupIndex = 0;
    TekKvMapLayerBase FMapLayerBase = TekKvMapLayerBase::mlbNone;
    bool FNotFoundShown = false;
    std::unique_ptr<TkvGisLayer> FGISLayer;
    std::unique_ptr<TqmColorScale> FColorScale;
    int FColorScaleSubSamp = 1;
    bool FSelectable = false;
    bool FEditable = false;
    QString FDatasetName;
    int FDatasetType = 0;
    QString FObjectClassName;
    QString FObjectDisplayName;
    TekKvObjectType FObjectType = TekKvObjectType::otObject;
    QString FExternalFileName;
    double FExternalAge = 0;
    double FExternalAgeTmp = 0;
    qint64 FExternalSize = 0;
    qint64 FExternalSizeTmp = 0;
    TekKvMapWebType FMapWebType = TekKvMapWebType::mwtNone;
    QString FURL;
    QString FCacheFileNameLoad;
    QString FCacheFileNameShort;
    bool FEditorShown = false;
    QPointer<QObject> FEditorForm;
    QPointer<QObject> FLegendWindow;
};

// Writes a line to the program's log (catch blocks that carry on use it).
void KvMapLog(const QString &AText);
