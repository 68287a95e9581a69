#pragma once
// Sub-objects and sub-items.
//
// A sub-object (TekSubObject) is content defined once for a whole scene object
// (its host, IekSubObjectsHost) and shown at many of its parts; the object
// keeps its sub-objects in a TekSubObjects list and saves them in its XML. A
// sub-item (TekSubItem) is the GL piece of one sub-object at one part; a part
// (IekSubItemsHost) keeps its sub-items in a TekSubItems container, a scene
// child of the part, and saves them in its cache record. Sub-items find their
// sub-object by its 16-bit identifier.
#include "kvObjectInterfaces.h"

#include "kvDatasetClient.h"
#include "scene/kvGLScene.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class TekKvCacheFile;

// Called when an editor applies its changes.
using TNotifyEvent = std::function<void()>;

class TekSubObject : public TComponent
{
public:
    explicit TekSubObject(IekSubObjectsHost *ASubObjectsHost);
    ~TekSubObject() override;
    QString ClassName() const override { return QStringLiteral("TekSubObject"); }

    std::uint16_t SubObjectID() const { return FSubObjectID; }
    void SetSubObjectID(std::uint16_t Value) { FSubObjectID = Value; }
    QString DisplayName() const { return FDisplayName; }
    void SetDisplayName(const QString &Value) { FDisplayName = Value; }
    bool Active() const { return FActive; }
    QObject *Editor() const { return FEditor.data(); }
    QString DatasetName() { return GetDatasetName(); }
    TekDatasetHandles &DatasetHandles() { return FDatasetHandles; }
    QStringList &FieldNamesNum() { return FFieldNamesNum; }
    QStringList &FieldNamesStr() { return FFieldNamesStr; }
    IekSubObjectsHost *SubObjectsHost() const { return FSubObjectsHost; }
    bool GeometryVisible() const { return FGeometryVisible; }
    void SetGeometryVisible(bool Value) { FGeometryVisible = Value; }
    bool ProfileVisible() const { return FProfileVisible; }
    void SetProfileVisible(bool Value) { FProfileVisible = Value; }

    virtual QString GetDatasetName() { return FDS->DatasetName; }
    virtual void SetDatasetName(const QString &Value) { FDS->DatasetName = Value; }
    // The editor window of the class; nil in the base.
    virtual QObject *CreateEditor(TNotifyEvent AOnApply) { return nullptr; }
    virtual void SetActive(bool Value) { FActive = Value; }
    virtual void ShowEditor(TNotifyEvent AOnApply);
    virtual void SaveXML(QDomDocument &AXMLDocument, QDomElement ASubObjectNode);
    virtual void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ASubObjectNode, QChar AXMLDecimalSep);
    virtual void RefreshData() {}

private:
    std::uint16_t FSubObjectID = 0;
    QString FDisplayName = QStringLiteral("Sub Object");
    bool FActive = true;
    std::unique_ptr<TekDatasetHandle> FDS;
    QPointer<QObject> FEditor;
    TekDatasetHandles FDatasetHandles;
    QStringList FFieldNamesNum;
    QStringList FFieldNamesStr;
    IekSubObjectsHost *FSubObjectsHost = nullptr;
    bool FGeometryVisible = true;
    bool FProfileVisible = true;
};

// The sub-objects of one scene object; owns them.
class TekSubObjects
{
public:
    explicit TekSubObjects(IekSubObjectsHost *ASubObjectsHost) : FSubObjectsHost(ASubObjectsHost) {}
    ~TekSubObjects();

    IekSubObjectsHost *SubObjectsHost() const { return FSubObjectsHost; }
    int Count() const { return int(FItems.size()); }
    TekSubObject *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    int IndexOf(const TekSubObject *ASubObject) const;
    int Add(std::unique_ptr<TekSubObject> ASubObject);
    // Removes the sub-object and frees it.
    void Remove(TekSubObject *ASubObject);
    void Clear();

    void SaveXML(QDomDocument &AXMLDocument, QDomElement AObjectNode, const QString &ANodeName);
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AObjectNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);
    void RefreshData();

private:
    IekSubObjectsHost *FSubObjectsHost;
    std::vector<std::unique_ptr<TekSubObject>> FItems;
};

class TekSubItem : public TGLDummyCube
{
public:
    TekSubItem(TComponent *AOwner, IekSubItemsHost *ASubItemsHost);
    ~TekSubItem() override;
    QString ClassName() const override { return QStringLiteral("TekSubItem"); }

    TekSubObject *SubObject() const { return FSubObject; }
    // Binds the sub-object and takes its identifier (0 for nil).
    void SetSubObject(TekSubObject *Value);
    IekSubItemsHost *SubItemsHost() const { return FSubItemsHost; }
    QObject *Editor() const { return FEditor.data(); }
    bool EditorVisible() const;
    void SetEditorVisible(bool Value);
    std::uint16_t SubObjectID() const { return FSubObjectID; }
    void SetSubObjectID(std::uint16_t Value) { FSubObjectID = Value; }
    double Easting() const { return FEasting; }
    void SetEasting(double Value) { FEasting = Value; }
    double Northing() const { return FNorthing; }
    void SetNorthing(double Value) { FNorthing = Value; }
    double Elevation() const { return FElevation; }
    void SetElevation(double Value) { FElevation = Value; }
    bool DetailOn() const { return FDetailOn; }
    float GLScaleX() const { return FGLScaleX; }
    float GLScaleY() const { return FGLScaleY; }
    float GLScaleZ() const { return FGLScaleZ; }

    virtual QObject *CreateEditor() { return nullptr; }
    // Mouse events of the GL parts a subclass creates; they go to the host.
    virtual void MouseDblClick(TComponent *Sender);
    virtual void MouseDown(TComponent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TComponent *Sender, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TComponent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseShowInfo(TComponent *Sender);
    virtual void SaveStream(TekKvCacheFile *ACacheFile);
    virtual void LoadStream(TekKvCacheFile *ACacheFile);
    virtual void ShowEditor() { SetEditorVisible(true); }
    virtual void SetVisible_Detail_On() { FDetailOn = true; }
    virtual void SetVisible_Detail_Off() { FDetailOn = false; }
    virtual void UpdateCommonSettings();
    virtual void UpdateCommonMaterial() {}
    virtual void UpdateVerticalScale() {}

    double HorizontalCameraDistance(const TRenderContextInfo &rci);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    std::uint16_t FSubObjectID = 0;
    double FEasting = 0;
    double FNorthing = 0;
    double FElevation = 0;
    osg::Vec3d FVDSelf;
    osg::Vec3d FVDCam;
    TekSubObject *FSubObject = nullptr;
    IekSubItemsHost *FSubItemsHost = nullptr;
    QPointer<QObject> FEditor;
    bool FDetailOn = false;
    float FGLScaleX = 1;
    float FGLScaleY = 1;
    float FGLScaleZ = 1;
};

// The sub-items of one part: a scene child of the part, the sub-items its children.
class TekSubItems : public TGLDummyCube
{
public:
    TekSubItems(TComponent *AOwner, IekSubItemsHost *ASubItemsHost);
    QString ClassName() const override { return QStringLiteral("TekSubItems"); }

    IekSubItemsHost *SubItemsHost() const { return FSubItemsHost; }
    int ItemCount() const;
    TekSubItem *Item(int Index) const;

    void SaveStream(TekKvCacheFile *ACacheFile);
    void LoadStream(TekKvCacheFile *ACacheFile, int ACount);
    void AssignSubObjects(TekSubObjects *ASubObjects);
    void DeletingSubObject(std::uint16_t ASubObjectID);
    void SetVisible_Detail_On();
    void SetVisible_Detail_Off();
    void UpdateCommonSettings();
    void UpdateCommonMaterial();
    void UpdateVerticalScale();

private:
    template <typename F> void ForEachItem(F f);
    IekSubItemsHost *FSubItemsHost;
};

// The parts of one scene object that can host sub-items, with their identifiers.
class TekSubItemsHosts
{
public:
    explicit TekSubItemsHosts(bool AOwnsObjects = false) : FOwnsObjects(AOwnsObjects) {}
    ~TekSubItemsHosts();
    TekSubItemsHosts(const TekSubItemsHosts &) = delete;
    TekSubItemsHosts &operator=(const TekSubItemsHosts &) = delete;

    int Count() const { return int(FItems.size()); }
    TComponent *Items(int Index) const { return FItems.at(size_t(Index)); }
    int Add(TComponent *AObject, const QString &AIDStr);
    // The part with that identifier (not case-sensitive, first match); nil when none.
    TComponent *GetItemHost(const QString &AIDStr) const;

private:
    bool FOwnsObjects;
    std::vector<TComponent *> FItems;
    QStringList FIDs;
    QHash<QString, int> FIndex; // lower-case identifier -> first index
};

// Sub-objects and sub-items by class name. The classes register themselves;
// names the program knows but that are not registered raise an error, other
// names give nil.
class TekSubObjectFactory
{
public:
    using Factory = std::function<TekSubObject *(IekSubObjectsHost *)>;
    static TekSubObject *CreateSubObject(const QString &AClassName, IekSubObjectsHost *ASubObjectsHost);
    static void RegisterClass(const QString &AClassName, Factory AFactory);
};

class TekSubItemFactory
{
public:
    using Factory = std::function<TekSubItem *(TComponent *, IekSubItemsHost *)>;
    static TekSubItem *CreateSubItem(const QString &AClassName, TComponent *AOwner, IekSubItemsHost *ASubItemsHost);
    static void RegisterClass(const QString &AClassName, Factory AFactory);
};
