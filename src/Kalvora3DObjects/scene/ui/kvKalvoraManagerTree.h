#pragma once
// The object manager's tree window: one node per scene object, rebuilt from
// the scene on every structural change, with visibility marks, in-place
// renaming, sibling multi-selection and drag and drop of objects.
#include "kvKalvoraManager.h"
#include "kvObjectInterfaces.h"

#include <QAbstractItemModel>
#include <QDomDocument>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QMenu;
class TComponent;
class TekKalvoraManagerMenus;
class TekKalvoraManagerTree;
class TekKvObjects;
class TekKvRootMap;
class TekKvRootObject;

enum class TekKvRootType { rtNone, rtObjects, rtMaps };

// One node of the tree; points at one scene object (may be nil).
class TekKvNode
{
public:
    // State pictures: 1 check box off, 2 on, 3 radio off, 4 on, 5 no mark.
    TekKvNode(TekKalvoraManagerTree *AOwner, TekKvObject *AKvObject);
    virtual ~TekKvNode() = default;

    TekKvObject *KvObject() const { return FKvObject; }
    TekKvNode *Parent() const { return FParent; }
    int Count() const { return int(FChildren.size()); }
    TekKvNode *Child(int Index) const { return FChildren[std::size_t(Index)].get(); }
    int Index() const;
    int Level() const;
    TekKvNode *AddChild(std::unique_ptr<TekKvNode> ANode);

    QString Text() const { return FText; }
    void SetText(const QString &Value) { FText = Value; }
    int ImageIndex() const { return FImageIndex; }
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int Value) { FStateIndex = Value; }

    bool ChildsSelectable() const { return FChildsSelectable; }
    void SetChildsSelectable(bool Value) { FChildsSelectable = Value; }
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    bool HasCheckbox() const { return FHasCheckbox; }
    void SetHasCheckbox(bool Value);
    bool CanExpand() const { return FCanExpand; }
    void SetCanExpand(bool Value) { FCanExpand = Value; }
    bool CanCollapse() const { return FCanCollapse; }
    void SetCanCollapse(bool Value) { FCanCollapse = Value; }

    bool Checked() const;
    virtual void SetChecked(bool Value);
    int CheckedCount() const;
    bool Selectable() const;

    void InitializeSelect();
    virtual void RefreshNodes();
    virtual void ToggleChecked();
    virtual bool AcceptDrop(const std::vector<TekKvNode *> &ASource);
    virtual void Drop(const std::vector<TekKvNode *> &ASource);
    void SelectInOnObjectManager();

private:
    // The sibling nodes (children of the parent, or the top-level nodes).
    std::vector<TekKvNode *> Siblings() const;
    // Brings the object's visibility in line with the mark; true when changed.
    bool SyncObjectVisible();

    TekKalvoraManagerTree *FOwner;
    TekKvNode *FParent = nullptr;
    std::vector<std::unique_ptr<TekKvNode>> FChildren;
    TekKvObject *FKvObject;
    QString FText;
    int FImageIndex = -1;
    int FStateIndex = 0;
    bool FChildsSelectable = true;
    bool FMultiSelect = true;
    bool FHasCheckbox = true;
    bool FCanExpand = true;
    bool FCanCollapse = true;

    friend class TekKalvoraManagerTree;
};

// Item model over the manager's nodes (one column).
class TekKalvoraManagerModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int StateIndexRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;
    // The decoration is the state picture followed by the object picture.
    static constexpr int PictureSize = 16;
    static constexpr int PictureGap = 2;

    explicit TekKalvoraManagerModel(TekKalvoraManagerTree *ATree);
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QModelIndex IndexOf(const TekKvNode *ANode) const;
    static TekKvNode *NodeAt(const QModelIndex &AIndex);

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void NodeChanged(TekKvNode *ANode);

private:
    TekKalvoraManagerTree *FTree;
};

// Lets each object draw its own marks after the item was painted.
class TekKalvoraManagerDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TekKalvoraManagerTree : public QTreeView, public TekKalvoraManager
{
    Q_OBJECT
public:
    explicit TekKalvoraManagerTree(QWidget *AParent = nullptr);
    ~TekKalvoraManagerTree() override;
    // The family of the font the tree draws its nodes with.
    static QString CanvasFontFamily() { return QStringLiteral("Ariel"); }

    TekKalvoraManagerModel *Model() const { return FModel; }
    int TopCount() const { return int(FTopNodes.size()); }
    TekKvNode *TopNode(int Index) const { return FTopNodes[std::size_t(Index)].get(); }
    const std::vector<std::unique_ptr<TekKvNode>> &TopNodes() const { return FTopNodes; }

    bool InversedNodeOrder() const { return FInversedNodeOrder; }
    void SetInversedNodeOrder(bool Value) { FInversedNodeOrder = Value; }
    TekKvRootObject *KvRootObject() const { return FKvRootObject; }
    TekKvRootMap *KvRootMap() const { return FKvRootMap; }
    TekKvObjects &Animations() { return *FAnimations; }
    TekKvObjects &FreeformLayers() { return *FFreeformLayers; }
    TekKvObjects &Fences() { return *FFences; }
    TekKvObjects &SelectedObjects() { return *FSelectedObjects; }
    const std::vector<TekKvNode *> &DraggedNodes() const { return FDraggedNodes; }
    bool Dragging() const { return FDragging; }

    // The 5 state pictures, indexed 1..5 (index 0 unused); drawn when first
    // asked for (the program starts with an empty tree).
    const std::vector<QIcon> &StateImages() const;
    // The object pictures (ilKvObjects), one per image index of the object kinds.
    static const std::vector<QPixmap> &ObjectImages();
    // The node's decoration: state picture and object picture side by side.
    QPixmap NodePicture(const TekKvNode *ANode) const;

    // The popup menus of the tree and the actions they show.
    TekKalvoraManagerMenus *Menus() const { return FMenus; }
    // The menu a right click opens (nil: none); the popup menus are made
    // when first asked for.
    QMenu *PopupMenu() const;
    void SetPopupMenu(QMenu *AMenu) { FPopupMenu = AMenu; }

    void RefreshTree() override;
    void Repaint() override { viewport()->update(); }

    TekKvNode *SelectedNode() const;
    void SelectNode(TekKvNode *ANode, bool AAdd = false);
    std::vector<TekKvNode *> SelectedNodes() const;
    TekKvObject *SelectedKvObject() const override;
    void SelectKvObject(TekKvObject *AKvObject) override;
    TekKvObject *SelectedRootObject() const;
    TekKvRootType SelectedRootType() const;
    TekKvNode *NodeOfObject(TekKvObject *AKvObject) const;
    TekKvNode *NodeAt(const QPoint &APos) const;

    // Move the selected object one row up or down in the tree; the wells of
    // an attribute group take their new places on the profiles, which redraw.
    void MoveUp();
    void MoveDown();
    // Renumbers the profile offsets of the wells in the selected attribute
    // group (or in the group that holds the selected object).
    void UpdateProAttribOffset();
    void ShowEditor() override;
    void ShowLegend();
    // Asks the selected wells (or other stacks) object for a key and flies there.
    void Locate();
    // Writes the tree as "Tree" / "Object" ("Name", "ClassName") elements.
    bool AddTreeToXML(QDomDocument &XMLDocument);
    void DeleteKvObjects();
    void DeleteKvMaps();
    void ClearObjectSelection();

    // Deferred work, run after the current event has finished.
    void PostMessage(int AMsg) override;
    void PostRefreshTree() { PostMessage(KvMsgRefreshTree); }
    void PostShowEditor() { PostMessage(KvMsgShowEditor); }

signals:
    // An object whose editing is paused was double-clicked: resume its session.
    void StartEditSession(TekKvObject *AKvObject);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Starts the drag of FDraggedNodes (runs the platform drag loop).
    virtual void StartNodeDrag();
    // True when the position is on the node's state picture.
    bool OnStatePicture(const QModelIndex &AIndex, const QPoint &APos) const;
    // Opens the menu at the screen position (runs the menu loop).
    virtual void PopupMenuAt(QMenu *AMenu, const QPoint &AGlobalPos);

private:
    void DblClickTimerFired();
    // A message posted to the manager's window.
    void WindowMessage(unsigned AMsg);
    void ClassifyObject(TekKvObject *AKvObject);
    void BuildChildren(TekKvNode *ANode);
    void ApplyExpansion(TekKvNode *ANode);
    void OnExpanded(const QModelIndex &AIndex);
    void OnCollapsed(const QModelIndex &AIndex);
    void AddNodeXML(QDomDocument &ADoc, QDomElement &AParent, TekKvNode *ANode);
    bool IsDropSource(const QDropEvent *AEvent) const;
    // Objects with a node are watched, so that a node never points at a freed object.
    void WatchObject(TekKvObject *AKvObject, TekKvNode *ANode);
    void ObjectFreed(TComponent *AComponent);
    // Forgets the nodes a rebuild is about to free (objects keep no pointer to them).
    void ReleaseNodes();

    TekKalvoraManagerModel *FModel;
    std::vector<std::unique_ptr<TekKvNode>> FTopNodes;
    mutable std::vector<QIcon> FStateImages;
    bool FDragging = false;
    bool FDragUnderWay = false;
    std::vector<TekKvNode *> FDraggedNodes;
    int FMouseDownX = 0;
    int FMouseDownY = 0;
    Qt::MouseButton FMouseDownButton = Qt::NoButton;
    Qt::KeyboardModifiers FMouseDownShift;
    bool FInversedNodeOrder = true;
    TekKvRootObject *FKvRootObject = nullptr;
    TekKvRootMap *FKvRootMap = nullptr;
    std::unique_ptr<TekKvObjects> FSelectedObjects;
    void AfterOrderChanged();
    std::unique_ptr<TekKvObjects> FAnimations;
    std::unique_ptr<TekKvObjects> FFreeformLayers;
    std::unique_ptr<TekKvObjects> FFences;
    bool FDblClicking = false;
    QTimer FDblClickTimer;
    TekKvObject *FDblClickObject = nullptr;
    bool FRefreshing = false;
    // The node the last left press was on, for the click on its mark.
    QPersistentModelIndex FPressIndex;
    bool FPressOnMark = false;
    class TObjectWatch;
    std::unique_ptr<TObjectWatch> FWatch;
    std::unordered_map<const TComponent *, std::pair<TekKvObject *, TekKvNode *>> FObjectNodes;
    std::unordered_set<const TComponent *> FWatched;
    mutable QHash<int, QPixmap> FNodePictures;
    TekKalvoraManagerMenus *FMenus = nullptr;
    QMenu *FPopupMenu = nullptr;
    int FVerticalScaleListener = -1;

    friend class TekKvNode;
    friend class TekKalvoraManagerModel;
};
