/*
 * Shows the scene's object hierarchy as a tree with marks: nodes mirror the objects, the model
 * hands the nodes to Qt as raw pointers inside its indexes, and the view handles clicks, drags and
 * expansion itself. RefreshTree is the centre of it: it throws the node tree away, rebuilds it
 * from the scene's root objects, then restores expansion and the current node. Node pointers
 * therefore die with a refresh, so code that spans one keeps the object and looks its node up
 * again. A mark travels from the node's state index to the object's visibility, and expansion is
 * written back to the object; FRefreshing mutes the model signals and these expansion writes
 * during a rebuild.
 */
#include "kvKalvoraManagerTree.h"

#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "profiles/kvFence.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

namespace {

// Only identifies a drag as one of node type. The payload stays empty, because the dragged nodes
// themselves travel in FDraggedNodes.
const char *const NodeMimeType = "application/x-kalvora-manager-nodes";

// Draws one state picture: check box (off/on), radio button (off/on) or none.
QIcon MakeStateImage(int AState)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    // State 5, given to nodes without a mark, skips the drawing and yields a transparent picture
    // that is still a valid 16 pixel icon.
    if (AState >= 1 && AState <= 4) {
        // The painter lives in this block so that it has finished with the pixmap before the icon
        // is made from it.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        if (AState <= 2)
            p.drawRect(2, 2, 11, 11);
        else
            p.drawEllipse(2, 2, 11, 11);
        if (AState == 2) {
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(4, 8, 7, 11);
            p.drawLine(7, 11, 12, 4);
        } else if (AState == 4) {
            p.setBrush(Qt::black);
            p.drawEllipse(5, 5, 5, 5);
        }
    }
    return QIcon(pm);
}

// A null parent is fine here, since the cast then gives null and the answer is false. The class
// name is compared exactly, so a derived class reporting another name does not count as a group.
bool IsAttributeGroup(TGLBaseSceneObject *AObject)
{
    auto *o = dynamic_cast<TekKvObject *>(AObject);
    return o && o->ClassName() == QLatin1String("TekKvAttributeGroup");
}

} // namespace

// ---------------------------------------------------------------- TekKvNode

TekKvNode::TekKvNode(TekKalvoraManagerTree *AOwner, TekKvObject *AKvObject) : FOwner(AOwner), FKvObject(AKvObject)
{
    // The first state is not chosen here: InitializeSelect does that once AddChild has set the
    // parent, on which the choice between check box and radio button depends.
    if (FKvObject) {
        FText = FKvObject->DisplayName();
        FImageIndex = FKvObject->ImageIndex();
        SetHasCheckbox(FKvObject->HasVisibleProperty());
    } else {
        FText = QStringLiteral("New TekKvNode");
    }
}

// Searches the owning list on each call instead of storing a position, so the cost grows with the
// number of siblings. A node that is not in its list yet gives -1.
int TekKvNode::Index() const
{
    const auto &list = FParent ? FParent->FChildren : FOwner->FTopNodes;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return -1;
}

int TekKvNode::Level() const
{
    int level = 0;
    for (TekKvNode *p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// Takes ownership. The returned pointer stays good while more children are added, because the
// vector moves the owning pointers and not the nodes.
TekKvNode *TekKvNode::AddChild(std::unique_ptr<TekKvNode> ANode)
{
    ANode->FParent = this;
    FChildren.push_back(std::move(ANode));
    return FChildren.back().get();
}

void TekKvNode::SetHasCheckbox(bool Value)
{
    FHasCheckbox = Value;
    // Switching the mark off forces the blank state 5, while switching it on leaves the state
    // alone until InitializeSelect or a later change sets it.
    if (!Value)
        FStateIndex = 5;
}

// A node without a check box counts as checked, and so CheckedCount includes it: children in
// states 2 and 1 plus one without a box give 2.
bool TekKvNode::Checked() const { return !FHasCheckbox || FStateIndex == 2 || FStateIndex == 4; }

int TekKvNode::CheckedCount() const
{
    int n = 0;
    for (const auto &c : FChildren)
        if (c->Checked())
            ++n;
    return n;
}

// Governs the space key only. A click on the state picture goes straight to ToggleChecked, which
// asks just for a check box.
bool TekKvNode::Selectable() const { return FHasCheckbox && FParent && FParent->FChildsSelectable; }

// The result includes this node itself, so callers that reset a radio group must set their own
// state after the loop.
std::vector<TekKvNode *> TekKvNode::Siblings() const
{
    std::vector<TekKvNode *> r;
    const auto &list = FParent ? FParent->FChildren : FOwner->FTopNodes;
    for (const auto &n : list)
        r.push_back(n.get());
    return r;
}

// Pushes the mark to the object and returns true only if the visibility really changed. Both
// callers leave early for nodes without a check box; otherwise state 5 would read as off and hide
// the object.
bool TekKvNode::SyncObjectVisible()
{
    if (!FKvObject)
        return false;
    const bool on = FStateIndex == 2 || FStateIndex == 4;
    if (on == FKvObject->Visible())
        return false;
    FKvObject->SetVisible(on);
    return true;
}

void TekKvNode::SetChecked(bool Value)
{
    if (!FHasCheckbox)
        return;
    // States come in pairs, 1/2 for a check box and 3/4 for a radio button, with the even one
    // marked. A change stays inside its pair, so the kind of mark chosen by InitializeSelect is
    // kept.
    if (FStateIndex == 1 || FStateIndex == 2) {
        FStateIndex = Value ? 2 : 1;
    } else if (FStateIndex == 3 || FStateIndex == 4) {
        for (TekKvNode *s : Siblings())
            if (s->FStateIndex == 3 || s->FStateIndex == 4)
                s->FStateIndex = 3;
        FStateIndex = Value ? 4 : 3;
    }
    SyncObjectVisible();
    // During a rebuild the model is in the middle of a reset and the node lists are incomplete, so
    // no change may be signalled then.
    if (!FOwner->FRefreshing)
        FOwner->FModel->NodeChanged(this);
}

void TekKvNode::ToggleChecked()
{
    if (!FHasCheckbox)
        return;
    switch (FStateIndex) {
    case 1: FStateIndex = 2; break;
    case 2: FStateIndex = 1; break;
    case 3:
        // Choosing a radio button drops the whole group to 3 first, telling the model about each
        // reset node so that its picture is redrawn. With siblings in states 4, 3, 3, toggling the
        // last one ends in 3, 3, 4.
        for (TekKvNode *s : Siblings())
            if (s->FStateIndex == 3 || s->FStateIndex == 4) {
                s->FStateIndex = 3;
                FOwner->FModel->NodeChanged(s);
            }
        FStateIndex = 4;
        break;
    // A second toggle clears a chosen radio button, so a group may end up with nothing chosen.
    case 4: FStateIndex = 3; break;
    default: break;
    }
    FOwner->FModel->NodeChanged(this);
    // Unlike SetChecked, a toggle also reports the visibility change to the tree, and only if
    // there was one.
    if (SyncObjectVisible())
        FOwner->ObjectVisibleChanged(FKvObject);
}

void TekKvNode::InitializeSelect()
{
    // The state must be picked before SetChecked runs, because that method branches on it. Under a
    // selectable parent without multi-select the node starts at 3, and a visible object then lifts
    // it to 4.
    if (!FHasCheckbox)
        FStateIndex = 5;
    else if (!FParent)
        FStateIndex = 1;
    else if (FParent->FChildsSelectable)
        FStateIndex = FParent->FMultiSelect ? 1 : 3;
    if (FKvObject)
        SetChecked(FKvObject->Visible());
}

// BuildChildren appends without clearing, so this is meant for a node that has no children yet; a
// second call would list them twice.
void TekKvNode::RefreshNodes() { FOwner->BuildChildren(this); }

bool TekKvNode::AcceptDrop(const std::vector<TekKvNode *> &ASource)
{
    // Only the first dragged node is judged here. Drop therefore tests the remaining objects for
    // cycles again, one by one.
    if (ASource.empty() || !ASource.front())
        return false;
    TekKvObject *dragged = ASource.front()->FKvObject;
    if (!dragged || !FKvObject || dragged == FKvObject)
        return false;
    if (dragged->ClassName() == QLatin1String("TekKvObject"))
        return false;
    // Members of an attribute group stay where they are, whatever the target would say.
    if (IsAttributeGroup(dragged->Parent()))
        return false;
    // Never into itself or one of its own descendants.
    if (dragged->IsAncestorOf(FKvObject))
        return false;
    return FKvObject->AcceptDrop(dragged);
}

void TekKvNode::Drop(const std::vector<TekKvNode *> &ASource)
{
    if (ASource.empty() || !ASource.front() || !FKvObject)
        return;
    // The nodes go away with the rebuild: take the objects first.
    std::vector<TekKvObject *> objects;
    // ASource can be the tree's own FDraggedNodes, which RefreshTree clears, so neither the list
    // nor its nodes may be used after this copy.
    for (TekKvNode *n : ASource)
        if (n && n->FKvObject)
            objects.push_back(n->FKvObject);
    // Target and owner are copied for the same reason: this node is itself one of those a rebuild
    // destroys.
    TekKvObject *target = FKvObject;
    TekKalvoraManagerTree *owner = FOwner;
    for (TekKvObject *o : objects) {
        if (o == target || o->IsAncestorOf(target))
            continue;
        // Read before AddChild gets a chance to change the parent, so that the former parent can
        // be told as well.
        auto *oldParent = dynamic_cast<TekKvObject *>(o->Parent());
        target->AddChild(o);
        owner->ObjectChanged(target);
        if (oldParent)
            owner->ObjectChanged(oldParent);
    }
    // This node no longer exists after the call, so nothing of it may be touched from here on.
    owner->RefreshTree();
}

void TekKvNode::SelectInOnObjectManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->SelectObjectOn3DClick())
        return;
    // Qt may open the parents of an item when it scrolls to it as the new current one. With
    // FCanExpand off, OnExpanded closes such a parent again, so the branch stays shut unless
    // automatic expansion is wanted.
    const bool autoExpand = g->AutoExpandNode();
    for (TekKvNode *p = FParent; p; p = p->FParent)
        p->FCanExpand = autoExpand;
    FOwner->ClearObjectSelection();
    FOwner->SelectNode(this);
    if (autoExpand)
        for (TekKvNode *p = FParent; p; p = p->FParent)
            FOwner->expand(FOwner->FModel->IndexOf(p));
    // Lifts the block again so that the user can open these parents by hand.
    for (TekKvNode *p = FParent; p; p = p->FParent)
        p->FCanExpand = true;
}

// ---------------------------------------------------------------- model

TekKalvoraManagerModel::TekKalvoraManagerModel(TekKalvoraManagerTree *ATree) : QAbstractItemModel(ATree), FTree(ATree) {}

// An index is only as good as the node pointer in it. This is why RefreshTree brackets the
// destruction of the nodes with a model reset, which makes the view drop its indexes.
TekKvNode *TekKalvoraManagerModel::NodeAt(const QModelIndex &AIndex)
{
    return AIndex.isValid() ? static_cast<TekKvNode *>(AIndex.internalPointer()) : nullptr;
}

QModelIndex TekKalvoraManagerModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent index stands for the invisible root, whose rows are the top nodes. A row
    // beyond the end gives an invalid index.
    TekKvNode *p = NodeAt(parent);
    if (p)
        return row < p->Count() ? createIndex(row, 0, p->Child(row)) : QModelIndex();
    return row < FTree->TopCount() ? createIndex(row, 0, FTree->TopNode(row)) : QModelIndex();
}

QModelIndex TekKalvoraManagerModel::parent(const QModelIndex &child) const
{
    TekKvNode *n = NodeAt(child);
    return n ? IndexOf(n->Parent()) : QModelIndex();
}

QModelIndex TekKalvoraManagerModel::IndexOf(const TekKvNode *ANode) const
{
    if (!ANode)
        return {};
    // Qt wants a non-const pointer in the index. The row is searched anew by Index, so it reflects
    // the node's present place.
    return createIndex(ANode->Index(), 0, const_cast<TekKvNode *>(ANode));
}

int TekKalvoraManagerModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    TekKvNode *p = NodeAt(parent);
    return p ? p->Count() : FTree->TopCount();
}

int TekKalvoraManagerModel::columnCount(const QModelIndex &) const { return 1; }

QVariant TekKalvoraManagerModel::data(const QModelIndex &index, int role) const
{
    TekKvNode *n = NodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return n->Text();
    case Qt::DecorationRole: {
        // The state picture takes the decoration slot, while the object's own image number goes
        // out under ImageIndexRole. A state outside 1 to 5 shows no picture.
        const int s = n->StateIndex();
        return s >= 1 && s <= 5 ? QVariant(FTree->FStateImages[std::size_t(s)]) : QVariant();
    }
    case StateIndexRole: return n->StateIndex();
    case ImageIndexRole: return n->ImageIndex();
    default: return {};
    }
}

bool TekKalvoraManagerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TekKvNode *n = NodeAt(index);
    // The flags are checked again here, so an object that refuses renaming is also protected from
    // a direct call.
    if (!n || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    n->SetText(text);
    // The object's name writer tells every object about the rename.
    if (TekKvObject *o = n->KvObject(); o && text != o->DisplayName())
        o->SetDisplayName(text);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TekKalvoraManagerModel::flags(const QModelIndex &index) const
{
    TekKvNode *n = NodeAt(index);
    // The empty area counts as a drop zone in Qt's terms, yet dragMoveEvent still turns down
    // positions without a node.
    if (!n)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!n->KvObject() || n->KvObject()->AllowRename())
        f |= Qt::ItemIsEditable;
    return f;
}

void TekKalvoraManagerModel::NodeChanged(TekKvNode *ANode)
{
    const QModelIndex i = IndexOf(ANode);
    emit dataChanged(i, i);
}

// The object draws on top of the finished standard row. Saving and restoring the painter keeps its
// pen, brush or clip changes from leaking into the rows painted next.
void TekKalvoraManagerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    TekKvNode *n = TekKalvoraManagerModel::NodeAt(index);
    if (!n || !n->KvObject())
        return;
    painter->save();
    n->KvObject()->TreeNodePostPaint(*painter, option.rect);
    painter->restore();
}

// ---------------------------------------------------------------- tree

TekKalvoraManagerTree::TekKalvoraManagerTree(QWidget *AParent)
    : QTreeView(AParent), FModel(new TekKalvoraManagerModel(this)), FSelectedObjects(std::make_unique<TekKvObjects>()),
      FAnimations(std::make_unique<TekKvObjects>()), FFreeformLayers(std::make_unique<TekKvObjects>()),
      FFences(std::make_unique<TekKvObjects>())
{
    // An empty entry at 0 lets states 1 to 5 serve directly as indexes into the list.
    FStateImages.emplace_back();
    for (int s = 1; s <= 5; ++s)
        FStateImages.push_back(MakeStateImage(s));
    // The selection model used throughout this class comes into being with this call.
    setModel(FModel);
    setItemDelegate(new TekKalvoraManagerDelegate(this));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::NoSelection); // selection is handled here
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setDragEnabled(false); // drags start by hand after the threshold
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    QFont f = font();
    f.setFamily(QStringLiteral("Ariel"));
    setFont(f);
    FDblClickTimer.setInterval(200);
    FDblClickTimer.setSingleShot(true);
    connect(&FDblClickTimer, &QTimer::timeout, this, [this] { DblClickTimerFired(); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) { OnExpanded(i); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &i) { OnCollapsed(i); });
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetKalvoraManager(this);
}

TekKalvoraManagerTree::~TekKalvoraManagerTree()
{
    // Signs off only if this tree is still the registered one, so a tree that registered later
    // keeps its place.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->KalvoraManager() == this)
        g->SetKalvoraManager(nullptr);
    std::vector<std::unique_ptr<TekKvNode>> old;
    old.swap(FTopNodes);
    for (const auto &n : old)
        if (n->KvObject() && n->KvObject()->TreeNode() == n.get())
            n->KvObject()->SetTreeNode(nullptr);
}

// Appends without looking for duplicates, which holds because RefreshTree empties the list before
// it walks the objects.
void TekKalvoraManagerTree::ClassifyObject(TekKvObject *AKvObject)
{
    if (dynamic_cast<TekKvFence *>(AKvObject))
        FFences->Add(AKvObject);
}

// Builds the subtree depth first, calling itself through RefreshNodes. Children of another class
// are skipped together with what lies below them, so a node's index can differ from its object's
// index in the scene.
void TekKalvoraManagerTree::BuildChildren(TekKvNode *ANode)
{
    TekKvObject *obj = ANode->FKvObject;
    if (!obj)
        return;
    const int count = obj->Count();
    for (int k = 0; k < count; ++k) {
        // With inverted order and three children, k = 0, 1, 2 visits 2, 1, 0.
        const int i = FInversedNodeOrder ? count - 1 - k : k;
        auto *child = dynamic_cast<TekKvObject *>(obj->Children(i));
        if (!child)
            continue;
        ClassifyObject(child);
        // The node has to be attached before InitializeSelect, which reads the parent's selection
        // mode.
        TekKvNode *n = ANode->AddChild(std::make_unique<TekKvNode>(this, child));
        n->InitializeSelect();
        child->SetTreeNode(n);
        n->RefreshNodes();
    }
}

// Has to run after EndReset, because a reset wipes the view's expansion state. The walk also goes
// below closed nodes, so an inner branch is open again once its parent is opened.
void TekKalvoraManagerTree::ApplyExpansion(TekKvNode *ANode)
{
    if (ANode->FKvObject && ANode->FKvObject->TreeNodeExpanded())
        setExpanded(FModel->IndexOf(ANode), true);
    for (const auto &c : ANode->FChildren)
        ApplyExpansion(c.get());
}

void TekKalvoraManagerTree::RefreshTree()
{
    // The object is kept, not the node, which is about to be destroyed.
    TekKvObject *selected = SelectedKvObject();
    FAnimations->Clear();
    FFreeformLayers->Clear();
    FFences->Clear();
    // These are raw node pointers and would dangle after the rebuild.
    FDraggedNodes.clear();
    FModel->BeginReset();
    // From here to the end of the reset, SetChecked must not emit dataChanged for the half-built
    // tree.
    FRefreshing = true;
    FTopNodes.clear();
    FKvRootObject = nullptr;
    FKvRootMap = nullptr;
    // Without a scene the tree stays empty and both root pointers stay null.
    if (TekKalvora *scene = Scene()) {
        TGLBaseSceneObject *roots = scene->RootObjects();
        const int count = roots->Count();
        for (int k = 0; k < count; ++k) {
            const int i = FInversedNodeOrder ? count - 1 - k : k;
            auto *obj = dynamic_cast<TekKvObject *>(roots->Children(i));
            if (!obj)
                continue;
            ClassifyObject(obj);
            FTopNodes.push_back(std::make_unique<TekKvNode>(this, obj));
            TekKvNode *n = FTopNodes.back().get();
            n->InitializeSelect();
            n->RefreshNodes();
            obj->SetTreeNode(n);
            if (auto *r = dynamic_cast<TekKvRootObject *>(obj))
                FKvRootObject = r;
            if (auto *r = dynamic_cast<TekKvRootMap *>(obj))
                FKvRootMap = r;
        }
    }
    FRefreshing = false;
    FModel->EndReset();
    // Expanding must not write back into the objects while restoring.
    FRefreshing = true;
    for (const auto &n : FTopNodes)
        ApplyExpansion(n.get());
    FRefreshing = false;
    Repaint();
    UpdateOnline();
    // The lookup merely compares addresses and does not follow the old pointer, so an object that
    // has left the scene is simply not found.
    if (selected)
        if (TekKvNode *n = NodeOfObject(selected))
            SelectNode(n);
}

// The current index decides, not the selection: after Ctrl clicks several nodes may be selected,
// but one is current.
TekKvNode *TekKalvoraManagerTree::SelectedNode() const
{
    return TekKalvoraManagerModel::NodeAt(currentIndex());
}

void TekKalvoraManagerTree::SelectNode(TekKvNode *ANode, bool AAdd)
{
    // Works on the selection model directly, since the view's own NoSelection mode would not
    // select anything on a click.
    QItemSelectionModel *sm = selectionModel();
    if (!ANode) {
        sm->clearSelection();
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex i = FModel->IndexOf(ANode);
    if (AAdd) {
        // Only siblings of the present selection join it.
        for (TekKvNode *s : SelectedNodes())
            if (s->Parent() != ANode->Parent()) {
                // One selected node under another parent is enough to turn the addition into a
                // fresh selection of ANode alone.
                AAdd = false;
                break;
            }
    }
    sm->setCurrentIndex(i, AAdd ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

// The order is that of the selection model, which need not be the order on screen. It matters
// because AcceptDrop judges the first entry.
std::vector<TekKvNode *> TekKalvoraManagerTree::SelectedNodes() const
{
    std::vector<TekKvNode *> r;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        if (TekKvNode *n = TekKalvoraManagerModel::NodeAt(i))
            r.push_back(n);
    return r;
}

TekKvObject *TekKalvoraManagerTree::SelectedKvObject() const
{
    TekKvNode *n = SelectedNode();
    return n ? n->KvObject() : nullptr;
}

TekKvObject *TekKalvoraManagerTree::SelectedRootObject() const
{
    TekKvObject *o = SelectedKvObject();
    return o ? o->RootObject() : nullptr;
}

TekKvRootType TekKalvoraManagerTree::SelectedRootType() const
{
    TekKvObject *r = SelectedRootObject();
    // A null root fails both casts, so an empty selection ends at rtNone.
    if (dynamic_cast<TekKvRootObject *>(r))
        return TekKvRootType::rtObjects;
    if (dynamic_cast<TekKvRootMap *>(r))
        return TekKvRootType::rtMaps;
    return TekKvRootType::rtNone;
}

TekKvNode *TekKalvoraManagerTree::NodeOfObject(TekKvObject *AKvObject) const
{
    if (!AKvObject)
        return nullptr;
    // Walks the tree in display order with an explicit stack. Pushing in reverse makes the first
    // entry come off first: with top nodes P and Q, and R below P, the visits are P, R, Q.
    std::vector<TekKvNode *> stack;
    for (auto it = FTopNodes.rbegin(); it != FTopNodes.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TekKvNode *n = stack.back();
        stack.pop_back();
        if (n->KvObject() == AKvObject)
            return n;
        for (auto it = n->FChildren.rbegin(); it != n->FChildren.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

TekKvNode *TekKalvoraManagerTree::NodeAt(const QPoint &APos) const
{
    return TekKalvoraManagerModel::NodeAt(indexAt(APos));
}

void TekKalvoraManagerTree::MoveUp()
{
    TekKvObject *o = SelectedKvObject();
    if (!o)
        return;
    // Up means up on screen. With inverted order, objects 0, 1, 2 are shown as 2, 1, 0, so raising
    // object 1 on screen means moving it towards 2, which is MoveDown.
    if (FInversedNodeOrder)
        o->MoveDown();
    else
        o->MoveUp();
    // The rebuild replaces the nodes, so the moved object's new node is looked up afterwards.
    RefreshTree();
    SelectNode(NodeOfObject(o));
}

void TekKalvoraManagerTree::MoveDown()
{
    TekKvObject *o = SelectedKvObject();
    if (!o)
        return;
    if (FInversedNodeOrder)
        o->MoveUp();
    else
        o->MoveDown();
    RefreshTree();
    SelectNode(NodeOfObject(o));
}

void TekKalvoraManagerTree::ShowEditor()
{
    if (TekKvObject *o = SelectedKvObject())
        o->ShowEditor();
}

void TekKalvoraManagerTree::ShowLegend()
{
    if (TekKvObject *o = SelectedKvObject())
        o->SetLegendVisible(true);
}

// Child nodes become nested "Object" elements after the name and class. A node without an object
// still writes both, but empty, which keeps the structure uniform.
void TekKalvoraManagerTree::AddNodeXML(QDomDocument &ADoc, QDomElement &AParent, TekKvNode *ANode)
{
    QDomElement e = ADoc.createElement(QStringLiteral("Object"));
    QDomElement name = ADoc.createElement(QStringLiteral("Name"));
    QDomElement cls = ADoc.createElement(QStringLiteral("ClassName"));
    if (TekKvObject *o = ANode->KvObject()) {
        name.appendChild(ADoc.createTextNode(o->DisplayName()));
        cls.appendChild(ADoc.createTextNode(o->ClassName()));
    }
    e.appendChild(name);
    e.appendChild(cls);
    for (const auto &c : ANode->FChildren)
        AddNodeXML(ADoc, e, c.get());
    AParent.appendChild(e);
}

bool TekKalvoraManagerTree::AddTreeToXML(QDomDocument &XMLDocument)
{
    // Expects a document without a root element, as XML permits just one. The result is true in
    // each case.
    QDomElement root = XMLDocument.createElement(QStringLiteral("Tree"));
    XMLDocument.appendChild(root);
    for (const auto &n : FTopNodes)
        AddNodeXML(XMLDocument, root, n.get());
    return true;
}

void TekKalvoraManagerTree::DeleteKvObjects()
{
    FIsDeletingAll = true;
    try {
        if (FKvRootObject)
            FKvRootObject->DeleteChildren();
    } catch (...) {
        // A failed deletion may have removed part of the objects, so the flag is reset and the
        // tree rebuilt before the error goes on to the caller.
        FIsDeletingAll = false;
        RefreshTree();
        throw;
    }
    FIsDeletingAll = false;
    RefreshTree();
}

void TekKalvoraManagerTree::DeleteKvMaps()
{
    if (FKvRootMap)
        FKvRootMap->DeleteChildren();
    RefreshTree();
}

// The tree's object list and Qt's selection are separate stores, and both are emptied here to keep
// them in step.
void TekKalvoraManagerTree::ClearObjectSelection()
{
    FSelectedObjects->Clear();
    SelectNode(nullptr);
}

// Runs the refresh once control is back in the event loop, so it can be requested from code that
// still works with a node. Should the tree be destroyed first, Qt drops the pending call.
void TekKalvoraManagerTree::PostRefreshTree()
{
    QMetaObject::invokeMethod(this, [this] { RefreshTree(); }, Qt::QueuedConnection);
}

void TekKalvoraManagerTree::PostShowEditor()
{
    QMetaObject::invokeMethod(this, [this] { ShowEditor(); }, Qt::QueuedConnection);
}

bool TekKalvoraManagerTree::OnStatePicture(const QModelIndex &AIndex, const QPoint &APos) const
{
    if (!AIndex.isValid())
        return false;
    const QRect r = visualRect(AIndex);
    // The picture counts as at least 16 pixels wide, plus a margin of 4. For a row starting at x =
    // 40 with no icon size set, 40 to 59 hit the picture and 60 does not.
    const int w = iconSize().isValid() ? iconSize().width() : 16;
    return APos.y() >= r.top() && APos.y() <= r.bottom() && APos.x() >= r.left() &&
           APos.x() < r.left() + std::max(w, 16) + 4;
}

void TekKalvoraManagerTree::mousePressEvent(QMouseEvent *event)
{
    if (FDblClicking) {
        FDblClicking = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    FMouseDownButton = event->button();
    // The press position is the origin against which mouseMoveEvent measures the drag threshold.
    FMouseDownX = pos.x();
    FMouseDownY = pos.y();
    FMouseDownShift = event->modifiers();
    const QModelIndex idx = indexAt(pos);
    TekKvNode *node = TekKalvoraManagerModel::NodeAt(idx);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->button() == Qt::LeftButton && !ctrl)
        ClearObjectSelection();
    SelectNode(node, ctrl);
    if (TekKvObject *o = SelectedKvObject()) {
        // Ctrl clicks can reach an object again, and this test keeps it from being listed twice.
        if (FSelectedObjects->IndexOf(o) < 0)
            FSelectedObjects->Add(o);
        o->TreeNodeMouseDown(event->button(), ShiftStateFromQt(event->modifiers(), event->buttons()), pos.x(), pos.y());
    }
    if (event->button() == Qt::LeftButton)
        FDragging = true;
    // Click handling: the state picture toggles the mark; outside every item clears the selection.
    if (event->button() == Qt::LeftButton) {
        if (node && OnStatePicture(idx, pos))
            node->ToggleChecked();
        else if (!node)
            ClearObjectSelection();
    }
    // Expand/collapse arrows and editing go through the view (selection is ours).
    QTreeView::mousePressEvent(event);
    FDblClicking = false;
}

void TekKalvoraManagerTree::mouseMoveEvent(QMouseEvent *event)
{
    // Without the left button no drag can be in progress, so leftovers of a cancelled one are
    // dropped here.
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        FDragging = false;
        FDraggedNodes.clear();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // More than 5 pixels on one axis are needed: after a press at x = 100, a move to 105 does
    // nothing and 106 starts the drag.
    if (FDragging && !FDragUnderWay &&
        (std::abs(pos.x() - FMouseDownX) > 5 || std::abs(pos.y() - FMouseDownY) > 5)) {
        FDraggedNodes = SelectedNodes();
        if (!FDraggedNodes.empty()) {
            // StartNodeDrag returns only after the drop or cancel, and events keep arriving
            // meanwhile. The flag stops them from starting a second drag.
            FDragUnderWay = true;
            StartNodeDrag();
            FDragUnderWay = false;
            FDragging = false;
        }
    }
}

void TekKalvoraManagerTree::StartNodeDrag()
{
    // Qt disposes of the drag object itself, and the drag takes over the mime data, so nothing is
    // deleted here.
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(NodeMimeType), QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TekKalvoraManagerTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    FDragging = false;
    if (FMouseDownButton == Qt::RightButton && event->button() == Qt::RightButton &&
        contextMenuPolicy() != Qt::NoContextMenu)
        Repaint();
}

void TekKalvoraManagerTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    FDblClicking = true;
    FDblClickObject = nullptr;
    const QPoint pos = event->position().toPoint();
    TekKvNode *n = NodeAt(pos);
    // Opening an editor needs a double click on the current node, and the two root kinds are
    // excluded. The object is stored rather than the node, since the tree may be rebuilt before
    // the timer fires.
    if (n && n == SelectedNode() && n->KvObject() && !dynamic_cast<TekKvRootObject *>(n->KvObject()) &&
        !dynamic_cast<TekKvRootMap *>(n->KvObject())) {
        FDblClickObject = n->KvObject();
        FDblClickTimer.start();
    }
}

void TekKalvoraManagerTree::DblClickTimerFired()
{
    FDblClickTimer.stop();
    TekKvObject *o = FDblClickObject;
    if (o) {
        if (o->EditingPaused())
            emit StartEditSession(o);
        else
            o->ShowEditor();
        // Showing the editor may have led to a rebuild, so the node is looked up again; if it is
        // gone, the selection stays empty.
        ClearObjectSelection();
        SelectNode(NodeOfObject(o));
    }
    FDblClickObject = nullptr;
}

void TekKalvoraManagerTree::keyPressEvent(QKeyEvent *event)
{
    // Space toggles the mark; every key is consumed here.
    if (event->key() == Qt::Key_Space)
        if (TekKvNode *n = SelectedNode(); n && n->Selectable())
            n->ToggleChecked();
    event->accept();
}

// FDraggedNodes is meaningful only for a drag begun in this very widget, so a drag from another
// tree is refused despite the same format.
bool TekKalvoraManagerTree::IsDropSource(const QDropEvent *AEvent) const
{
    return AEvent->source() == this && AEvent->mimeData()->hasFormat(QString::fromLatin1(NodeMimeType));
}

void TekKalvoraManagerTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (IsDropSource(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TekKalvoraManagerTree::dragMoveEvent(QDragMoveEvent *event)
{
    TekKvNode *n = NodeAt(event->position().toPoint());
    if (n && IsDropSource(event) && n->AcceptDrop(FDraggedNodes))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TekKalvoraManagerTree::dropEvent(QDropEvent *event)
{
    TekKvNode *n = NodeAt(event->position().toPoint());
    if (!n)
        return;
    event->acceptProposedAction();
    // Drop rebuilds the tree, so n is dead after this statement.
    if (IsDropSource(event) && n->AcceptDrop(FDraggedNodes))
        n->Drop(FDraggedNodes);
    FDraggedNodes.clear();
    RefreshTree();
}

void TekKalvoraManagerTree::OnExpanded(const QModelIndex &AIndex)
{
    TekKvNode *n = TekKalvoraManagerModel::NodeAt(AIndex);
    if (!n)
        return;
    // Qt signals after the fact, so a refusal means closing the node again. A node must not refuse
    // both directions, or this handler and OnCollapsed would keep undoing each other.
    if (!n->CanExpand()) {
        collapse(AIndex);
        return;
    }
    if (!FRefreshing && n->KvObject())
        n->KvObject()->SetTreeNodeExpanded(true);
}

void TekKalvoraManagerTree::OnCollapsed(const QModelIndex &AIndex)
{
    TekKvNode *n = TekKalvoraManagerModel::NodeAt(AIndex);
    if (!n)
        return;
    if (!n->CanCollapse()) {
        expand(AIndex);
        return;
    }
    if (!FRefreshing && n->KvObject())
        n->KvObject()->SetTreeNodeExpanded(false);
}
