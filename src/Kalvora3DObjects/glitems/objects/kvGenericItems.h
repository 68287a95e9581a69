#pragma once
// Generic item containers: a scene object that shows one small item (a text,
// a chart) for each row, or group of rows, of a tabular dataset. The
// container owns the settings shared by its items and the settings of what
// it reads; an item factory turns dataset rows into items and keeps them in
// the container's cache file; the position engine held by the container
// settings places every item (from X/Y/Z fields, draped on a surface, at a
// layer of a well) and gives it a position item that places it again later.
//
// A row whose engine finds no place for it (no surface under it, a well or a
// layer that does not exist) gets no item: the factory counts these rows and
// reports the count in the log, so no item stands at 0 by mistake.
#include "kvGLWrappers.h"
#include "kvObject.h"

#include <QDomElement>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QUrl;
class TDataSet;
class TekKvCacheFile;
class TekKvDatasetTabular;
class TekKvWell;
class TekKvWells;
class TekKvCylinderLayerInfo;
class IekKvElevationSurface;

// The kind of a link; it selects only the icon shown for it.
enum class TLinkStyle { lsDefault, lsWeb, lsImage, lsTextFile, lsPdf };
TLinkStyle LinkStyleOf(int AValue);

// ---------------------------------------------------------------- settings

// Display settings shared by all items of one container.
class TekKvGenericItemSettings
{
public:
    virtual ~TekKvGenericItemSettings() = default;
    QString DisplayName = QStringLiteral("Generic Item");
    double CenterOffset = 0;
    double MaxDist = 5000;
    QChar XMLDecimalSep = QLatin1Char('.');

    virtual void SaveXML(QDomElement &ANode) const;
    virtual void LoadXML(const QDomElement &ANode);
    virtual void CopyFrom(const TekKvGenericItemSettings &AValue);
    virtual void SetDefault();
};

// One external link of one item. Only web addresses (http, https) are
// opened, handed to the desktop as one address; any other target is refused.
class TUrlLinkItem
{
public:
    TUrlLinkItem(const QString &AName, const QString &AValue, TLinkStyle AStyle = TLinkStyle::lsDefault)
        : UrlName(AName), UrlValue(AValue), LinkStyle(AStyle)
    {
    }
    QString UrlName;
    QString UrlValue;
    TLinkStyle LinkStyle;
    QString ToString() const { return UrlName; }
    // Whether the target is an address that may be opened.
    static bool IsOpenable(const QString &AValue);
    // Opens the target; false (and a log line) when it is refused or fails.
    bool Execute() const;
    // What opens an address (the desktop's browser; replaceable for tests).
    static std::function<bool(const QUrl &)> &Opener();
};

// One link definition of a container: the field whose value is the target.
struct TUrlFieldItem
{
    QString UrlName;
    QString FieldName;
    TLinkStyle LinkStyle = TLinkStyle::lsDefault;
};

class IKvGenericPositionEngine;
using TKvPositionEnginePtr = std::shared_ptr<IKvGenericPositionEngine>;

// What a container reads and how its items are placed.
class TekKvGenericContainerSettings
{
public:
    TekKvGenericContainerSettings();
    virtual ~TekKvGenericContainerSettings() = default;
    bool Visible = true;
    QString DisplayName;
    QString DatasetName;
    QChar XMLDecimalSep = QLatin1Char('.');
    std::vector<TUrlFieldItem> UrlFieldItems;

    const TKvPositionEnginePtr &PositioningEngine() const { return FEngine; }
    // Keeps a copy of the engine (never the caller's instance); nil is ignored.
    void SetPositioningEngine(const TKvPositionEnginePtr &AEngine);
    void AddUrlFieldItem(const QString &AUrlName, const QString &AFieldName, TLinkStyle AStyle = TLinkStyle::lsDefault);
    void RemoveUrlFieldItem(int AIndex);

    virtual void CopyFrom(const TekKvGenericContainerSettings &AValue);
    virtual void SaveXML(QDomElement &ANode) const;
    virtual void LoadXML(const QDomElement &ANode);

private:
    TKvPositionEnginePtr FEngine;
};

// ------------------------------------------------------------------- items

class TekKvGenericItemTemplate;
class TekKvGenericContainerTemplate;

// Places its item again when asked.
class IKvGenericPositionItem
{
public:
    virtual ~IKvGenericPositionItem() = default;
    // False when no place was found (the item is left where it is).
    virtual bool Execute() = 0;
    virtual void SaveStream(TekKvCacheFile *ACacheFile) = 0;
    virtual void LoadStream(TekKvCacheFile *ACacheFile) = 0;
    virtual QString FitToObjectName() const = 0;
};
using TKvPositionItemPtr = std::shared_ptr<IKvGenericPositionItem>;

// The base of every item of a generic container.
class TekKvGenericItemTemplate : public TekKvObjectBase
{
public:
    TekKvGenericItemTemplate(TComponent *AOwner, TekKvGenericItemSettings *ASettings);
    ~TekKvGenericItemTemplate() override;

    TekKvGenericItemSettings *ItemSettings() const { return FItemSettings; }
    const std::map<QString, std::unique_ptr<TUrlLinkItem>> &UrlItems() const { return FUrlItems; }
    const TKvPositionItemPtr &PositionItem() const { return FPositionItem; }
    void SetPositionItem(TKvPositionItemPtr AItem) { FPositionItem = std::move(AItem); }

    // Adds a link unless one of that name exists (the first one stays).
    void AddUrl(const QString &AUrlName, const QString &AUrlValue, TLinkStyle AStyle = TLinkStyle::lsDefault);

    virtual QString ItemDisplayName() const = 0;
    virtual void SettingsUpdated() = 0;
    // The lines shown under "Item Information:".
    virtual QString ToString() const = 0;

    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;

    // The mouse: a press selects the container, a double click opens its
    // editor, a click with the information tool shows the item's information.
    void ObjectMouseDblClick();
    void ObjectMouseDown();
    void ObjectMouseShowInfo();
    // Routes the mouse events of a part to the item.
    template <typename T> void BindMouse(T *APart)
    {
        APart->OnMouseDblClick = [this](TGLBaseSceneObject *) { ObjectMouseDblClick(); };
        APart->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
            ObjectMouseDown();
        };
        APart->OnMouseShowInfo = [this](TGLBaseSceneObject *) { ObjectMouseShowInfo(); };
    }

    // Whether the item is drawn in a frame seen from the camera position:
    // only while nearer than the visible distance.
    bool WithinDistance(const osg::Vec3d &ACameraPosition);
    // Turns the plate about the vertical to the camera (only when the turn
    // is more than a fraction of a degree).
    void FacePlate(TGLBaseSceneObject *APlate, const osg::Vec3d &ACameraPosition);

private:
    TekKvGenericItemSettings *FItemSettings;
    TekKvGenericContainerTemplate *FContainer; // the owner, when it is a container
    osg::Vec3d FFacing;                        // the plate's last direction
    std::map<QString, std::unique_ptr<TUrlLinkItem>> FUrlItems;
    TKvPositionItemPtr FPositionItem;
};

// The key of the item information window in the editor registry (a part
// form of TekKvGenericItemTemplate); without one the information goes to a
// message box.
inline QString GenericItemInfoKey()
{
    return QStringLiteral("TekKvGenericItemTemplate.Info");
}
// "[x, y, z]" with one decimal and the program-wide decimal separator.
QString GenericItemPositionText(TekKvGenericItemTemplate *AItem);
// The information as text: name, position, item lines, links.
QString GenericItemInfoText(TekKvGenericItemTemplate *AItem);

// --------------------------------------------------------- position engines

// Where the items of a container stand.
class IKvGenericPositionEngine
{
public:
    virtual ~IKvGenericPositionEngine() = default;
    virtual void SetFitObjectName(const QString &ANewName) { FFitToObjectName = ANewName; }
    QString GetFitObjectName() const { return FFitToObjectName; }
    virtual TekKvObjectType GetFitObjectType() const = 0;
    // Places the item from the current row and gives it a position item;
    // false when no place was found.
    virtual bool PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS) = 0;
    // Gives the item an empty position item of this engine's kind.
    virtual void AppendPositionItem(TekKvGenericItemTemplate *AItem) = 0;
    virtual void SaveXML(QDomElement &ANode) const;
    virtual void LoadXML(const QDomElement &ANode);
    virtual TKvPositionEnginePtr GetNewCopy() const = 0;
    virtual QString GetEngineName() const = 0;

protected:
    QString FFitToObjectName;
};

class TekKvGenericDummyPositionEngine : public IKvGenericPositionEngine
{
public:
    TekKvObjectType GetFitObjectType() const override { return TekKvObjectType::otObject; }
    bool PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS) override;
    void AppendPositionItem(TekKvGenericItemTemplate *AItem) override;
    TKvPositionEnginePtr GetNewCopy() const override;
    QString GetEngineName() const override { return QStringLiteral("TekKvGenericDummyPositionEngine"); }
};

class TekKvGenericXYPositionEngine : public IKvGenericPositionEngine
{
public:
    TekKvGenericXYPositionEngine(const QString &AFieldNameX = {}, const QString &AFieldNameY = {})
        : FieldNameX(AFieldNameX), FieldNameY(AFieldNameY)
    {
    }
    QString FieldNameX, FieldNameY;
    double DefaultVertical = 0;
    TekKvObjectType GetFitObjectType() const override { return TekKvObjectType::otXYZPoints; }
    bool PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS) override;
    void AppendPositionItem(TekKvGenericItemTemplate *AItem) override;
    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
    TKvPositionEnginePtr GetNewCopy() const override;
    QString GetEngineName() const override { return QStringLiteral("TekKvGenericXYPositionEngine"); }

protected:
    // Easting and northing from the row (read errors leave them).
    void PlaceXY(TekKvGenericItemTemplate *AItem, TDataSet *DS) const;
};

class TekKvGenericXYZPositionEngine : public TekKvGenericXYPositionEngine
{
public:
    TekKvGenericXYZPositionEngine(const QString &AX = {}, const QString &AY = {}, const QString &AZ = {},
                                  bool AZIsDepth = false)
        : TekKvGenericXYPositionEngine(AX, AY), FieldNameZ(AZ), ZIsDepth(AZIsDepth)
    {
    }
    QString FieldNameZ;
    bool ZIsDepth = false;
    bool PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS) override;
    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
    TKvPositionEnginePtr GetNewCopy() const override;
    QString GetEngineName() const override { return QStringLiteral("TekKvGenericXYZPositionEngine"); }
};

class TekKvGenericSurfacePositionEngine : public TekKvGenericXYPositionEngine
{
public:
    TekKvGenericSurfacePositionEngine(const QString &ASurface = {}, const QString &AX = {}, const QString &AY = {},
                                      const QString &AZ = {}, bool AUseDepth = false)
        : TekKvGenericXYPositionEngine(AX, AY), FieldNameZ(AZ), UseDepth(AUseDepth)
    {
        FFitToObjectName = ASurface;
    }
    QString FieldNameZ;
    bool UseDepth = false;
    TekKvObjectType GetFitObjectType() const override { return TekKvObjectType::otSurface; }
    bool PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS) override;
    void AppendPositionItem(TekKvGenericItemTemplate *AItem) override;
    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
    TKvPositionEnginePtr GetNewCopy() const override;
    QString GetEngineName() const override { return QStringLiteral("TekKvGenericSurfacePositionEngine"); }
};

enum class TLayerPosition { lpTop, lpCenter, lpBottom };

class TekKvGenericWellLayerPositionEngine : public IKvGenericPositionEngine,
                                            public std::enable_shared_from_this<TekKvGenericWellLayerPositionEngine>
{
public:
    TekKvGenericWellLayerPositionEngine(const QString &AWells = {}, const QString &ABoreholeNo = {},
                                        const QString &ALayerNo = {})
        : FieldNameBoreholeNo(ABoreholeNo), FieldNameLayerNo(ALayerNo)
    {
        FFitToObjectName = AWells;
    }
    QString FieldNameBoreholeNo, FieldNameLayerNo, FieldNameZ;
    bool ZIsDepth = false;
    TLayerPosition LayerPosition = TLayerPosition::lpCenter;
    TekKvObjectType GetFitObjectType() const override { return TekKvObjectType::otCylStacksWellsJupiter; }
    bool PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS) override;
    void AppendPositionItem(TekKvGenericItemTemplate *AItem) override;
    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
    TKvPositionEnginePtr GetNewCopy() const override;
    QString GetEngineName() const override { return QStringLiteral("TekKvGenericWellLayerPositionEngine"); }
};

// Lookups of the engines (by display name, any case; nil when none).
IekKvElevationSurface *GenericFindSurface(const QString &AName);
TekKvWells *GenericFindWells(const QString &AName);
// The well of the borehole number (as it is, then trimmed without blanks).
TekKvWell *GenericFindWell(TekKvWells *AWells, const QString &ABoreholeNo);
// The elevation of a layer (numbered from 1) of the well at the position;
// false when the well has no such layer.
bool GenericLayerElevation(TekKvWell *AWell, int ALayerNo, TLayerPosition APosition, double &AElevation);

// ------------------------------------------------------------------ factory

class TekKvGenericContainerTemplate;

// Turns the rows of the container's tabular dataset into items, writes and
// reads the item cache and stores the engine in the project XML.
class TekKvGenericTabularItemFactoryTemplate
{
public:
    TekKvGenericTabularItemFactoryTemplate(TekKvGenericItemSettings *AItemSettings,
                                           TekKvGenericContainerSettings *AContainerSettings)
        : FItemSettings(AItemSettings), FContainerSettings(AContainerSettings)
    {
    }
    virtual ~TekKvGenericTabularItemFactoryTemplate() = default;

    bool GetOnlineState(QColor &AOnlineColor) const;
    TekKvDatasetTabular *Dataset() const;
    bool FillContainer(TekKvGenericContainerTemplate *AContainer);
    virtual void LoadCache(TekKvGenericContainerTemplate *AContainer, TekKvCacheFile *ACacheFile);
    virtual void SaveCache(TekKvGenericContainerTemplate *AContainer, TekKvCacheFile *ACacheFile);
    TKvPositionEnginePtr LoadEngineFromXML(const QDomElement &ANode) const;
    void SaveEngineToXML(const TKvPositionEnginePtr &AEngine, QDomElement &ANode) const;

    // Rows of the last fill that got no item because no place was found.
    int NoPlaceRows() const { return FNoPlaceRows; }

    virtual void AddUrlLinks(TDataSet *DS, TekKvGenericItemTemplate *AItem);
    virtual void CreateNewItems(TekKvGenericContainerTemplate *AContainer, TDataSet *DS);
    virtual bool ContainsFields(TDataSet *ADataSet, bool AShowMissingDialog) = 0;
    // A new item from the current row; nullptr when no place was found.
    virtual TekKvGenericItemTemplate *CreateNewItem(TekKvGenericContainerTemplate *AContainer, TDataSet *DS) = 0;
    virtual TekKvGenericItemTemplate *NewItemFromCache(TekKvGenericContainerTemplate *AContainer,
                                                       TekKvCacheFile *ACacheFile) = 0;

protected:
    // "Field: [name] is not found in dataset: [dataset]" as an error box.
    bool MissingField(const QString &AFieldName, bool AShow) const;
    TekKvGenericItemSettings *FItemSettings;
    TekKvGenericContainerSettings *FContainerSettings;
    int FNoPlaceRows = 0;
};

// --------------------------------------------------------------- container

class TekKvGenericContainerTemplate : public TekKvObject
{
public:
    explicit TekKvGenericContainerTemplate(TComponent *AOwner = nullptr);
    ~TekKvGenericContainerTemplate() override;

    TekKvGenericTabularItemFactoryTemplate *ItemFactory() const { return FItemFactory.get(); }
    // Raises "IKvItemFactory not assigned" for nil.
    void SetItemFactory(std::unique_ptr<TekKvGenericTabularItemFactoryTemplate> AFactory);
    TekKvGenericItemSettings *ItemSettings() const { return FItemSettings.get(); }
    TekKvGenericContainerSettings *ContainerSettings() const { return FContainerSettings.get(); }

    int ItemCount() const;
    TekKvGenericItemTemplate *Item(int AIndex) const;
    void Clear();

    QString GetDisplayName() override;
    void SetDisplayName(const QString &Value) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadObject() override;
    void AfterLoadProject() override;
    bool RefreshData() override;
    void UpdateOnline() override;
    void UpdateVerticalScale() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void ReloadDatasets() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void ClearWhenDisabled() override { Clear(); }
    QObject *CreateEditor() override;

    virtual void UpdateSettings(const TekKvGenericContainerSettings &AValue);
    void UpdateItemSettings(const TekKvGenericItemSettings &AValue);
    // Takes both settings over and applies them to every item, placing the
    // items again (the dataset is not read).
    virtual void UpdateAll(const TekKvGenericItemSettings &AItemSettings,
                           const TekKvGenericContainerSettings &AContainerSettings);
    virtual void UpdateAll();
    virtual void UpdatePosition();

    // The camera in the container's own frame, worked out once per camera
    // position (all items of a frame ask with the same one), and the factor
    // from distances in that frame to scene distances.
    const osg::Vec3d &LocalCamera(const osg::Vec3d &ACameraPosition, double &AScale);
    // Once a frame: only the items in the cells of the item grid near the
    // camera take part in the frame (the others are skipped by the draw
    // pass without being visited), as the stacks do. The grid follows the
    // items and the visible distance.
    void CullItems(const osg::Vec3d &ACameraPosition);
    void InvalidateItemGrid() { FGridValid = false; }
    // Items taking part in the last frame.
    int CandidateCount() const { return int(FShown.size()); }

protected:
    QString CacheFileName() const;
    std::unique_ptr<TekKvGenericItemSettings> FItemSettings;
    std::unique_ptr<TekKvGenericContainerSettings> FContainerSettings;
    std::unique_ptr<TekDatasetHandle> FDS;

private:
    std::unique_ptr<TekKvGenericTabularItemFactoryTemplate> FItemFactory;
    bool FUpdatingExtent = false;
    void BuildItemGrid();
    void InstallCullHook();
    bool FHaveCamera = false;
    bool FGridValid = false;
    double FCellSize = 0;
    int FGridItems = -1;
    std::map<std::pair<int, int>, std::vector<TekKvGenericItemTemplate *>> FCells;
    std::vector<TekKvGenericItemTemplate *> FShown;
    osg::Vec3d FCamera, FLocalCamera;
    double FLocalScale = 1;
};

// Two names equal: the same, or both non-empty and equal ignoring case.
bool GenericNamesEqual(const QString &A, const QString &B);
