/*
 * Shows the scene's objects as a tree: each node wraps one object, a Qt item model reads the
 * nodes, and the view handles mouse, keys, drag and drop itself. RefreshTree is the centre: it
 * throws all nodes away and builds new ones from the scene, so structural changes alter the
 * objects first and then rebuild. Node pointers therefore live only until the next rebuild, and
 * code that must carry on across one holds the object and looks its node up again. Objects and
 * nodes point at each other; a watcher cuts the link when an object is freed, and FRefreshing
 * keeps a rebuild from writing back into the objects.
 */
#include "kvKalvoraManagerTree.h"

#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "qmWidgetUtils.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

namespace {

// Marks a drag as one of this tree's own. The data under it stays empty, since the nodes travel in
// FDraggedNodes.
const char *const NodeMimeType = "application/x-kalvora-manager-nodes";

// Draws one state picture: check box (off/on), radio button (off/on) or none.
QIcon MakeStateImage(int AState)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    // States 1 and 2 are the box, 3 and 4 the circle, with the even number meaning on. State 5
    // draws nothing and yields a transparent picture of the same size.
    if (AState >= 1 && AState <= 4) {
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

bool IsTreeAttributeGroup(TGLBaseSceneObject *AObject)
{
    // A null object gives a null cast and so false, which lets callers pass a parent that may be
    // missing.
    auto *o = dynamic_cast<TekKvObject *>(AObject);
    return o && o->ClassName() == QLatin1String("TekKvAttributeGroup");
}

// How the picture of an image index is drawn.
enum class TGlyph {
    Folder,
    Cylinders,
    Surface,
    Sign,
    Points,
    Plane,
    PlaneXY,
    PlaneVertical,
    Fence,
    Profile,
    Region,
    Grid3D,
    Logs,
    Arrows,
    RootObjects,
    RootMaps,
    Map,
    Axes,
    Voxels,
    Text,
    Chart,
    Wiggles,
    Camera,
    Light,
    Sky,
    Path,
    Mesh,
    Flask,
    Generic
};

struct TPictureSpec
{
    // Several table entries share a glyph and differ in colour alone: 1, 10 and 15 are all drawn
    // as cylinders.
    TGlyph Glyph;
    QColor Color;
};

// One entry per image index the object kinds use.
const TPictureSpec PictureSpecs[] = {
    {TGlyph::Folder, QColor(230, 190, 60)},         // 0 groups
    {TGlyph::Cylinders, QColor(160, 100, 50)},      // 1 cylinder stacks and wells
    {TGlyph::Surface, QColor(60, 160, 70)},         // 2 surfaces
    {TGlyph::Sign, QColor(210, 40, 40)},            // 3 signs
    {TGlyph::Path, QColor(200, 90, 30)},            // 4 movement paths
    {TGlyph::Sky, QColor(90, 160, 230)},            // 5 sky domes
    {TGlyph::Light, QColor(240, 210, 40)},          // 6 light sources
    {TGlyph::Camera, QColor(70, 70, 70)},           // 7 cameras
    {TGlyph::Points, QColor(40, 90, 210)},          // 8 point sets
    {TGlyph::Mesh, QColor(150, 120, 190)},          // 9 freeform meshes
    {TGlyph::Cylinders, QColor(120, 120, 200)},     // 10 cylinders
    {TGlyph::Plane, QColor(140, 140, 140)},         // 11 planes
    {TGlyph::PlaneXY, QColor(140, 140, 140)},       // 12 horizontal planes
    {TGlyph::Generic, QColor(100, 150, 150)},       // 13
    {TGlyph::Generic, QColor(150, 100, 150)},       // 14
    {TGlyph::Cylinders, QColor(140, 60, 160)},      // 15 1D models
    {TGlyph::PlaneVertical, QColor(140, 140, 140)}, // 16 vertical planes
    {TGlyph::Mesh, QColor(90, 130, 90)},            // 17 simple objects
    {TGlyph::Generic, QColor(150, 150, 100)},       // 18
    {TGlyph::Fence, QColor(150, 100, 40)},          // 19 fences
    {TGlyph::Surface, QColor(40, 140, 140)},        // 20 surface time series
    {TGlyph::Path, QColor(60, 60, 180)},            // 21 animations
    {TGlyph::Profile, QColor(200, 60, 40)},         // 22 profiles
    {TGlyph::Flask, QColor(40, 140, 200)},          // 23 water chemistry
    {TGlyph::Region, QColor(220, 120, 30)},         // 24 regions
    {TGlyph::Mesh, QColor(180, 140, 80)},           // 25 solid layers
    {TGlyph::Profile, QColor(120, 60, 160)},        // 26 2D models
    {TGlyph::Grid3D, QColor(50, 110, 180)},         // 27 3D grids
    {TGlyph::Logs, QColor(30, 120, 60)},            // 28 well logs
    {TGlyph::Arrows, QColor(170, 40, 120)},         // 29 vector themes
    {TGlyph::Chart, QColor(80, 80, 160)},           // 30 graphs
    {TGlyph::RootObjects, QColor(60, 100, 170)},    // 31 root "Objects"
    {TGlyph::RootMaps, QColor(60, 150, 90)},        // 32 root "Maps"
    {TGlyph::Map, QColor(80, 170, 110)},            // 33 maps
    {TGlyph::Axes, QColor(40, 40, 40)},             // 34 coordinate systems
    {TGlyph::Voxels, QColor(200, 120, 40)},         // 35 voxel models
    {TGlyph::Text, QColor(30, 30, 30)},             // 36 generic texts
    {TGlyph::Chart, QColor(40, 120, 200)},          // 37 generic charts
    {TGlyph::Wiggles, QColor(60, 60, 60)},          // 38 SEG-Y profiles
    {TGlyph::Generic, QColor(120, 120, 120)},       // 39
};

// The shapes use fixed coordinates on a grid of about 16 pixels; just the canvas and the text
// rectangles follow PictureSize. Changing that constant would not scale the shapes.
QPixmap DrawObjectPicture(int AIndex, const TPictureSpec &ASpec)
{
    const int n = TekKalvoraManagerModel::PictureSize;
    QPixmap pm(n, n);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = ASpec.Color;
    const QPen outline(c.darker(160), 1);
    p.setPen(outline);
    p.setBrush(c);
    switch (ASpec.Glyph) {
    case TGlyph::Folder:
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    case TGlyph::Cylinders:
        // The remainder staggers the tops while the feet stay level: x = 2 gives top 5 and height
        // 9, x = 7 gives 4 and 10, x = 12 gives 3 and 11, so all three end at 14.
        for (int x : {2, 7, 12}) {
            p.drawRect(x - 1, 3 + (x % 3), 3, 11 - (x % 3));
        }
        break;
    case TGlyph::Surface: {
        QPainterPath path;
        path.moveTo(1, 10);
        path.cubicTo(5, 4, 9, 14, 15, 7);
        path.lineTo(15, 14);
        path.lineTo(1, 14);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case TGlyph::Sign:
        p.drawLine(4, 2, 4, 14);
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 5), QPoint(4, 8)}));
        break;
    case TGlyph::Points:
        for (const QPoint &pt :
             {QPoint(3, 4), QPoint(9, 3), QPoint(6, 8), QPoint(12, 9), QPoint(4, 12), QPoint(10, 13)})
            p.drawEllipse(pt, 1, 1);
        break;
    case TGlyph::Plane: p.drawPolygon(QPolygon({QPoint(1, 11), QPoint(6, 4), QPoint(15, 4), QPoint(10, 11)})); break;
    case TGlyph::PlaneXY: p.drawPolygon(QPolygon({QPoint(1, 12), QPoint(5, 7), QPoint(15, 7), QPoint(11, 12)})); break;
    case TGlyph::PlaneVertical: p.drawRect(5, 1, 6, 13); break;
    case TGlyph::Fence:
        p.setPen(QPen(c, 2));
        p.drawLine(1, 12, 6, 5);
        p.drawLine(6, 5, 10, 10);
        p.drawLine(10, 10, 15, 3);
        break;
    case TGlyph::Profile:
        p.drawRect(1, 5, 14, 7);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(1, 8, 15, 9);
        break;
    case TGlyph::Region:
        p.drawPolygon(QPolygon({QPoint(2, 4), QPoint(9, 2), QPoint(14, 7), QPoint(11, 14), QPoint(3, 12)}));
        break;
    case TGlyph::Grid3D:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 1));
        // Steps of 4 from 0 to 12 put lines at 2, 6, 10 and 14 in both directions, which makes
        // three by three cells.
        for (int i = 0; i <= 12; i += 4) {
            p.drawLine(2 + i, 2, 2 + i, 14);
            p.drawLine(2, 2 + i, 14, 2 + i);
        }
        break;
    case TGlyph::Logs: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 2));
        QPainterPath path;
        path.moveTo(8, 1);
        path.cubicTo(2, 5, 14, 9, 6, 15);
        p.drawPath(path);
        break;
    }
    case TGlyph::Arrows:
        p.setPen(QPen(c, 2));
        p.drawLine(2, 13, 12, 3);
        p.drawLine(12, 3, 7, 4);
        p.drawLine(12, 3, 11, 8);
        break;
    case TGlyph::RootObjects:
        p.drawRect(2, 5, 9, 9);
        p.setBrush(c.lighter(140));
        p.drawPolygon(QPolygon({QPoint(2, 5), QPoint(6, 1), QPoint(15, 1), QPoint(11, 5)}));
        p.setBrush(c.darker(130));
        p.drawPolygon(QPolygon({QPoint(11, 5), QPoint(15, 1), QPoint(15, 10), QPoint(11, 14)}));
        break;
    case TGlyph::RootMaps:
    case TGlyph::Map:
        p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 1), QPoint(10, 3), QPoint(15, 1), QPoint(15, 13),
                                QPoint(10, 15), QPoint(6, 13), QPoint(1, 15)}));
        p.drawLine(6, 1, 6, 13);
        p.drawLine(10, 3, 10, 15);
        // The root shares the folded sheet with the single maps and is told apart by its colour
        // and this extra white line.
        if (ASpec.Glyph == TGlyph::RootMaps) {
            p.setPen(QPen(Qt::white, 1));
            p.drawLine(2, 8, 14, 8);
        }
        break;
    case TGlyph::Axes:
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(3, 13, 14, 13);
        p.setPen(QPen(Qt::darkGreen, 2));
        p.drawLine(3, 13, 3, 2);
        p.setPen(QPen(Qt::blue, 2));
        p.drawLine(3, 13, 10, 6);
        break;
    case TGlyph::Voxels:
        for (const QPoint &pt : {QPoint(1, 8), QPoint(8, 8), QPoint(4, 1)})
            p.drawRect(pt.x(), pt.y(), 6, 6);
        break;
    case TGlyph::Text: {
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, n, n), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case TGlyph::Chart:
        p.drawRect(2, 9, 3, 6);
        p.drawRect(7, 4, 3, 11);
        p.drawRect(12, 7, 3, 8);
        break;
    case TGlyph::Wiggles: {
        p.setBrush(Qt::NoBrush);
        for (int x : {3, 8, 13}) {
            QPainterPath path;
            path.moveTo(x, 1);
            path.cubicTo(x - 3, 5, x + 3, 10, x, 15);
            p.drawPath(path);
        }
        break;
    }
    case TGlyph::Camera:
        p.drawRect(1, 5, 10, 8);
        p.drawPolygon(QPolygon({QPoint(11, 8), QPoint(15, 5), QPoint(15, 13), QPoint(11, 10)}));
        break;
    case TGlyph::Light:
        p.drawEllipse(3, 1, 10, 10);
        p.setBrush(Qt::gray);
        p.drawRect(6, 11, 4, 4);
        break;
    // Qt counts angles in sixteenths of a degree. The span of 180 degrees keeps the upper half of
    // an ellipse centred at y = 14, so the part that would leave the canvas is not drawn.
    case TGlyph::Sky: p.drawChord(1, 3, 14, 22, 0, 180 * 16); break;
    case TGlyph::Path:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 2, Qt::DashLine));
        // Starts at 30 degrees and runs 300 degrees counterclockwise, ending at 330, which leaves
        // a gap of 60 degrees on the right.
        p.drawArc(2, 2, 12, 12, 30 * 16, 300 * 16);
        break;
    case TGlyph::Mesh:
        p.drawPolygon(QPolygon({QPoint(1, 12), QPoint(5, 3), QPoint(11, 5), QPoint(15, 13)}));
        p.drawLine(5, 3, 8, 13);
        p.drawLine(11, 5, 8, 13);
        break;
    case TGlyph::Flask:
        p.drawPolygon(
            QPolygon({QPoint(6, 1), QPoint(10, 1), QPoint(10, 6), QPoint(14, 14), QPoint(2, 14), QPoint(6, 6)}));
        break;
    // Prints the image index into the box, so that kinds without a shape of their own can still be
    // told apart.
    case TGlyph::Generic: {
        p.drawRoundedRect(1, 1, 14, 14, 3, 3);
        QFont f = p.font();
        f.setPixelSize(8);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, n, n), Qt::AlignCenter, QString::number(AIndex));
        break;
    }
    }
    return pm;
}

} // namespace

// Watches the objects that have nodes and tells the tree when one is freed.
class TekKalvoraManagerTree::TObjectWatch : public TComponent
{
public:
    explicit TObjectWatch(TekKalvoraManagerTree *ATree) : FTree(ATree) {}
    ~TObjectWatch() override { BeginDestroy(); }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        if (Operation == TOperation::opRemove && FTree)
            FTree->ObjectFreed(AComponent);
        TComponent::Notification(AComponent, Operation);
    }

private:
    // Not owned. The tree owns this watch and destroys it in its own destructor, so the pointer
    // stays valid for the watch's whole life.
    TekKalvoraManagerTree *FTree;
};

// ---------------------------------------------------------------- TekKvNode

TekKvNode::TekKvNode(TekKalvoraManagerTree *AOwner, TekKvObject *AKvObject) : FOwner(AOwner), FKvObject(AKvObject)
{
    // Text, picture index and the presence of a mark are read from the object at construction. A
    // rebuild creates new nodes and so reads them afresh.
    if (FKvObject) {
        FText = FKvObject->DisplayName();
        FImageIndex = FKvObject->ImageIndex();
        SetHasCheckbox(FKvObject->HasVisibleProperty());
    } else {
        FText = QStringLiteral("New TekKvNode");
    }
}

// Searches by identity in the list that owns the node: the parent's children, or the tree's top
// nodes when there is no parent. The result is -1 if the node is in neither, and the cost grows
// with the number of siblings.
int TekKvNode::Index() const
{
    const auto &list = FParent ? FParent->FChildren : FOwner->FTopNodes;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return -1;
}

// Counts the parents, so a top node is level 0 and its children are level 1.
int TekKvNode::Level() const
{
    int level = 0;
    for (TekKvNode *p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// Takes ownership and returns a plain pointer, which stays valid while the list grows because only
// the owning pointers move. No row signals are sent to the view, so the call belongs between the
// model's BeginReset and EndReset, as in RefreshTree.
TekKvNode *TekKvNode::AddChild(std::unique_ptr<TekKvNode> ANode)
{
    ANode->FParent = this;
    FChildren.push_back(std::move(ANode));
    return FChildren.back().get();
}

// Taking the mark away forces state 5. Giving one leaves the state as it is; InitializeSelect then
// chooses between box and circle.
void TekKvNode::SetHasCheckbox(bool Value)
{
    FHasCheckbox = Value;
    if (!Value)
        FStateIndex = 5;
}

// A node without a mark counts as checked, and CheckedCount therefore includes such children too.
bool TekKvNode::Checked() const
{
    return !FHasCheckbox || FStateIndex == 2 || FStateIndex == 4;
}

int TekKvNode::CheckedCount() const
{
    int n = 0;
    for (const auto &c : FChildren)
        if (c->Checked())
            ++n;
    return n;
}

// Decides whether the space key may toggle the node. A top node has no parent and is never
// selectable in this sense, although a click on its mark still reaches ToggleChecked.
bool TekKvNode::Selectable() const
{
    return FHasCheckbox && FParent && FParent->FChildsSelectable;
}

// The node itself is part of the result, so callers that reset a whole group must set their own
// state afterwards.
std::vector<TekKvNode *> TekKvNode::Siblings() const
{
    std::vector<TekKvNode *> r;
    const auto &list = FParent ? FParent->FChildren : FOwner->FTopNodes;
    for (const auto &n : list)
        r.push_back(n.get());
    return r;
}

// Carries the mark over to the object and returns true only if the object's visibility had to
// change. State 5 would read as off and hide the object, which is why both callers return early
// for a node without a mark.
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
    if (FStateIndex == 1 || FStateIndex == 2) {
        FStateIndex = Value ? 2 : 1;
    } else if (FStateIndex == 3 || FStateIndex == 4) {
        for (TekKvNode *s : Siblings())
            if (s->FStateIndex == 3 || s->FStateIndex == 4)
                s->FStateIndex = 3;
        FStateIndex = Value ? 4 : 3;
    }
    SyncObjectVisible();
    // During a rebuild the model is in the middle of a reset, where row indexes must not be
    // announced. The view reads everything again once the reset ends.
    if (!FOwner->FRefreshing)
        FOwner->FModel->NodeChanged(this);
}

void TekKvNode::ToggleChecked()
{
    if (!FHasCheckbox)
        return;
    // Handles a click or the space key. A box flips between 1 and 2. A circle goes from 3 to 4
    // after the others in its group drop to 3, and a second toggle takes it from 4 back to 3, so a
    // group can end with nothing chosen.
    switch (FStateIndex) {
    case 1: FStateIndex = 2; break;
    case 2: FStateIndex = 1; break;
    case 3:
        for (TekKvNode *s : Siblings())
            if (s->FStateIndex == 3 || s->FStateIndex == 4) {
                s->FStateIndex = 3;
                FOwner->FModel->NodeChanged(s);
            }
        FStateIndex = 4;
        break;
    case 4: FStateIndex = 3; break;
    default: break;
    }
    FOwner->FModel->NodeChanged(this);
    // The tree hears of the change only if the object really switched; a mark that merely caught
    // up with its object announces nothing.
    if (SyncObjectVisible())
        FOwner->ObjectVisibleChanged(FKvObject);
}

// Picks the kind of mark and then copies the object's visibility into it: a top node with a mark
// starts at 1 and becomes 2 if its object is visible. The parent decides between box and circle,
// so the node must already be attached when this runs.
void TekKvNode::InitializeSelect()
{
    if (!FHasCheckbox)
        FStateIndex = 5;
    else if (!FParent)
        FStateIndex = 1;
    else if (FParent->FChildsSelectable)
        FStateIndex = FParent->FMultiSelect ? 1 : 3;
    if (FKvObject)
        SetChecked(FKvObject->Visible());
}

// Recurses through the tree: BuildChildren calls this again for each child it creates. It only
// appends, so it expects a node that has no children yet.
void TekKvNode::RefreshNodes()
{
    FOwner->BuildChildren(this);
}

bool TekKvNode::AcceptDrop(const std::vector<TekKvNode *> &ASource)
{
    if (ASource.empty() || !ASource.front())
        return false;
    TekKvObject *dragged = ASource.front()->FKvObject;
    if (!dragged || !FKvObject || dragged == FKvObject)
        return false;
    // The name is compared exactly, so an object of the plain base class stays where it is while
    // derived classes go on to the next tests.
    if (dragged->ClassName() == QLatin1String("TekKvObject"))
        return false;
    // Members of an attribute group cannot be dragged out of it.
    if (IsTreeAttributeGroup(dragged->Parent()))
        return false;
    // Never into itself or one of its own descendants.
    if (dragged->IsAncestorOf(FKvObject))
        return false;
    // The target object has the last word; the tests above merely rule out moves that no target
    // may take.
    return FKvObject->AcceptDrop(dragged);
}

void TekKvNode::Drop(const std::vector<TekKvNode *> &ASource)
{
    if (ASource.empty() || !ASource.front() || !FKvObject)
        return;
    // The nodes go away with the rebuild: take the objects first.
    std::vector<TekKvObject *> objects;
    for (TekKvNode *n : ASource)
        if (n && n->FKvObject)
            objects.push_back(n->FKvObject);
    // Copied for the same reason: RefreshTree destroys this very node, so its members must not be
    // read after that call.
    TekKvObject *target = FKvObject;
    TekKalvoraManagerTree *owner = FOwner;
    for (TekKvObject *o : objects) {
        // AcceptDrop looked at the first dragged node alone. Repeating the test for each object
        // keeps a multiple drop from hanging an object below itself, which would close a loop in
        // the scene.
        if (o == target || o->IsAncestorOf(target))
            continue;
        // Must be read before AddChild gives the object its new parent; afterwards the old one
        // could no longer be told of its loss.
        auto *oldParent = dynamic_cast<TekKvObject *>(o->Parent());
        target->AddChild(o);
        owner->ObjectChanged(target);
        if (oldParent)
            owner->ObjectChanged(oldParent);
    }
    owner->RefreshTree();
}

// Follows a selection made elsewhere, provided the global option allows it. QTreeView opens the
// parents of an item it scrolls to. With automatic expansion off, the parents refuse that for the
// moment: OnExpanded sees the flag and collapses them again.
void TekKvNode::SelectInOnObjectManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->SelectObjectOn3DClick())
        return;
    const bool autoExpand = g->AutoExpandNode();
    for (TekKvNode *p = FParent; p; p = p->FParent)
        p->FCanExpand = autoExpand;
    FOwner->ClearObjectSelection();
    FOwner->SelectNode(this);
    if (autoExpand)
        for (TekKvNode *p = FParent; p; p = p->FParent)
            FOwner->expand(FOwner->FModel->IndexOf(p));
    // The refusal lasts for this call only; left in place, the user could no longer open these
    // nodes by hand.
    for (TekKvNode *p = FParent; p; p = p->FParent)
        p->FCanExpand = true;
}

// ---------------------------------------------------------------- model

TekKalvoraManagerModel::TekKalvoraManagerModel(TekKalvoraManagerTree *ATree) : QAbstractItemModel(ATree), FTree(ATree)
{
}

// An index carries the plain address of its node. A QModelIndex kept across RefreshTree would thus
// lead to a destroyed node, so take a new one after a rebuild.
TekKvNode *TekKalvoraManagerModel::NodeAt(const QModelIndex &AIndex)
{
    return AIndex.isValid() ? static_cast<TekKvNode *>(AIndex.internalPointer()) : nullptr;
}

QModelIndex TekKalvoraManagerModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    TekKvNode *p = NodeAt(parent);
    if (p)
        return row < p->Count() ? createIndex(row, 0, p->Child(row)) : QModelIndex();
    return row < FTree->TopCount() ? createIndex(row, 0, FTree->TopNode(row)) : QModelIndex();
}

// A top node has no parent, and IndexOf turns that null into the invalid index by which Qt means
// the root.
QModelIndex TekKalvoraManagerModel::parent(const QModelIndex &child) const
{
    TekKvNode *n = NodeAt(child);
    return n ? IndexOf(n->Parent()) : QModelIndex();
}

QModelIndex TekKalvoraManagerModel::IndexOf(const TekKvNode *ANode) const
{
    if (!ANode)
        return {};
    // A node missing from its list has row -1, and Qt treats such an index as invalid.
    return createIndex(ANode->Index(), 0, const_cast<TekKvNode *>(ANode));
}

int TekKalvoraManagerModel::rowCount(const QModelIndex &parent) const
{
    // Qt asks for children below column 0 only. The root's invalid index has column -1, passes
    // this test and yields the number of top nodes.
    if (parent.column() > 0)
        return 0;
    TekKvNode *p = NodeAt(parent);
    return p ? p->Count() : FTree->TopCount();
}

int TekKalvoraManagerModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TekKalvoraManagerModel::data(const QModelIndex &index, int role) const
{
    TekKvNode *n = NodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return n->Text();
    // Mark and object picture come as one image. No check state role is answered, so the view adds
    // no check box of its own and clicks on the mark are found by position in OnStatePicture.
    case Qt::DecorationRole: return FTree->NodePicture(n);
    case StateIndexRole: return n->StateIndex();
    case ImageIndexRole: return n->ImageIndex();
    default: return {};
    }
}

bool TekKalvoraManagerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TekKvNode *n = NodeAt(index);
    if (!n || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    // The node takes the text first, and the object is renamed only if its name differs, which
    // spares all objects the notice when an edit ends without a change.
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
    // The invalid index stands for the empty area. dragMoveEvent still refuses a drop there,
    // because it needs a node.
    if (!n)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // A node without an object can be edited too, in which case just its own text changes. Drag is
    // not among the flags because the tree starts drags itself.
    if (!n->KvObject() || n->KvObject()->AllowRename())
        f |= Qt::ItemIsEditable;
    return f;
}

// Makes the view fetch text and picture for this row again. The node must be part of the tree at
// that moment.
void TekKalvoraManagerModel::NodeChanged(TekKvNode *ANode)
{
    const QModelIndex i = IndexOf(ANode);
    emit dataChanged(i, i);
}

void TekKalvoraManagerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    TekKvNode *n = TekKalvoraManagerModel::NodeAt(index);
    if (!n || !n->KvObject())
        return;
    // The object draws over the finished row and may change pen, brush or clipping; restoring the
    // painter keeps that from spilling into the rows painted next.
    painter->save();
    n->KvObject()->TreeNodePostPaint(*painter, option.rect);
    painter->restore();
}

// ---------------------------------------------------------------- tree

TekKalvoraManagerTree::TekKalvoraManagerTree(QWidget *AParent)
    : QTreeView(AParent),
      FModel(new TekKalvoraManagerModel(this)),
      FSelectedObjects(std::make_unique<TekKvObjects>()),
      FAnimations(std::make_unique<TekKvObjects>()),
      FFreeformLayers(std::make_unique<TekKvObjects>()),
      FFences(std::make_unique<TekKvObjects>())
{
    setModel(FModel);
    setItemDelegate(new TekKalvoraManagerDelegate(this));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::NoSelection); // selection is handled here
    // A click selects and a double click opens the properties; the name is
    // edited in place with F2 only, so that no click starts a rename.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(false); // drags start by hand after the threshold
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    QFont f = font();
    f.setFamily(CanvasFontFamily());
    setFont(f);
    FDblClickTimer.setInterval(200);
    FDblClickTimer.setSingleShot(true);
    connect(&FDblClickTimer, &QTimer::timeout, this, [this] { DblClickTimerFired(); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) { OnExpanded(i); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &i) { OnCollapsed(i); });
    // Has to match the size of the pixmap from NodePicture. A smaller size would shrink the
    // picture and move the mark away from the area that OnStatePicture tests.
    setIconSize(QSize(2 * TekKalvoraManagerModel::PictureSize + TekKalvoraManagerModel::PictureGap,
                      TekKalvoraManagerModel::PictureSize));
    // The tree opens its own menu on the right-button release.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Needed before the first node is built, because WatchObject registers the objects with it.
    FWatch = std::make_unique<TObjectWatch>(this);
    FMenus = new TekKalvoraManagerMenus(this);
    FVerticalScaleListener = TekKalvoraSettings::AddVerticalScaleListener([this](double) { UpdateVerticalScale(); });
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr, qintptr) { WindowMessage(AMsg); });
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetKalvoraManager(this);
}

TekKalvoraManagerTree::~TekKalvoraManagerTree()
{
    UnregisterMessageWindow(this);
    // Signs off only if this tree is still the registered one, so that a manager which took its
    // place stays registered.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->KalvoraManager() == this)
        g->SetKalvoraManager(nullptr);
    TekKalvoraSettings::RemoveVerticalScaleListener(FVerticalScaleListener);
    // Messages and scale changes are cut off by now. The objects outlive the tree, so their
    // pointers to nodes are cleared while the nodes still exist.
    ReleaseNodes();
    FTopNodes.clear();
    // Done here and not left to the member destructors, so that no notice of a freed object can
    // reach a tree whose members are partly gone.
    FWatch.reset();
}

void TekKalvoraManagerTree::WatchObject(TekKvObject *AKvObject, TekKvNode *ANode)
{
    // Keyed by the base class address, since that is what ObjectFreed receives; the two addresses
    // of one object need not be equal.
    const TComponent *key = AKvObject;
    FObjectNodes[key] = {AKvObject, ANode};
    // FWatched survives a rebuild while FObjectNodes is emptied, so an object asks for its free
    // notification once, however often its node is created anew.
    if (FWatched.insert(key).second)
        FWatch->FreeNotification(AKvObject);
}

// The address leaves FWatched even if no node is known for it. A later object may be created at
// the same address and would otherwise never be registered.
void TekKalvoraManagerTree::ObjectFreed(TComponent *AComponent)
{
    // Only the pointer is compared: the object is being destroyed.
    FWatched.erase(AComponent);
    const auto it = FObjectNodes.find(AComponent);
    if (it == FObjectNodes.end())
        return;
    // The typed pointer was stored while the object was whole; a cast from the component would no
    // longer be valid during its destruction.
    TekKvObject *o = it->second.first;
    // The node itself stays in the tree until the next rebuild. This is why code that goes through
    // a node has to expect a null object.
    it->second.second->FKvObject = nullptr;
    FObjectNodes.erase(it);
    FSelectedObjects->Remove(o);
    if (FDblClickObject == o)
        FDblClickObject = nullptr;
    if (static_cast<TekKvObject *>(FKvRootObject) == o)
        FKvRootObject = nullptr;
    if (static_cast<TekKvObject *>(FKvRootMap) == o)
        FKvRootMap = nullptr;
}

// Freed objects have already left the map, so the remaining ones can be used. A back pointer is
// cleared only if it still names this tree's node, since someone else may have set it in the
// meantime.
void TekKalvoraManagerTree::ReleaseNodes()
{
    for (const auto &[key, entry] : FObjectNodes)
        if (entry.first->TreeNode() == entry.second)
            entry.first->SetTreeNode(nullptr);
    FObjectNodes.clear();
}

// Drawn on the first call and shared by all trees. Pixmaps need a running Qt application, so this
// must not be called before there is one. The position in the list is the image index.
const std::vector<QPixmap> &TekKalvoraManagerTree::ObjectImages()
{
    static const std::vector<QPixmap> images = [] {
        std::vector<QPixmap> r;
        int i = 0;
        for (const TPictureSpec &spec : PictureSpecs)
            r.push_back(DrawObjectPicture(i++, spec));
        return r;
    }();
    return images;
}

QPixmap TekKalvoraManagerTree::NodePicture(const TekKvNode *ANode) const
{
    const int state = ANode->StateIndex();
    const int image = ANode->ImageIndex();
    // One cached picture per pair of state and image: state 2 with image 0 gives 2001, and with
    // image -1 gives 2000. The pairs stay distinct while image indexes are below 999.
    const int key = state * 1000 + (image + 1);
    if (const auto it = FNodePictures.constFind(key); it != FNodePictures.constEnd())
        return *it;
    const int n = TekKalvoraManagerModel::PictureSize;
    QPixmap pm(2 * n + TekKalvoraManagerModel::PictureGap, n);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the cache. A state or
        // image outside its range leaves that half transparent.
        QPainter p(&pm);
        if (state >= 1 && state <= 5)
            p.drawPixmap(0, 0, StateImages()[std::size_t(state)].pixmap(n, n));
        const auto &images = ObjectImages();
        if (image >= 0 && image < int(images.size()))
            p.drawPixmap(n + TekKalvoraManagerModel::PictureGap, 0, images[std::size_t(image)]);
    }
    FNodePictures.insert(key, pm);
    return pm;
}

// The tests are independent, so one object can enter several lists. RefreshTree empties the lists
// first, otherwise objects would be entered twice.
void TekKalvoraManagerTree::ClassifyObject(TekKvObject *AKvObject)
{
    if (dynamic_cast<IekKvFence *>(AKvObject))
        FFences->Add(AKvObject);
    if (dynamic_cast<IekKvAnimation *>(AKvObject))
        FAnimations->Add(AKvObject);
    if (AKvObject->OwnObjectType() == TekKvObjectType::otFreeFormLayer)
        FFreeformLayers->Add(AKvObject);
}

void TekKalvoraManagerTree::BuildChildren(TekKvNode *ANode)
{
    TekKvObject *obj = ANode->FKvObject;
    if (!obj)
        return;
    const int count = obj->Count();
    for (int k = 0; k < count; ++k) {
        // With the inverted order and three children, k = 0, 1, 2 reads the children 2, 1, 0.
        const int i = FInversedNodeOrder ? count - 1 - k : k;
        // Children of other classes are left out together with all that hangs below them. A node's
        // row can therefore differ from the object's position in its parent.
        auto *child = dynamic_cast<TekKvObject *>(obj->Children(i));
        if (!child)
            continue;
        ClassifyObject(child);
        TekKvNode *n = ANode->AddChild(std::make_unique<TekKvNode>(this, child));
        // Comes after AddChild because the kind of mark depends on the parent.
        n->InitializeSelect();
        child->SetTreeNode(n);
        WatchObject(child, n);
        n->RefreshNodes();
    }
}

// Runs after the reset, when valid indexes exist again. It descends below closed nodes too, so
// their inner state is in place once they are opened.
void TekKalvoraManagerTree::ApplyExpansion(TekKvNode *ANode)
{
    if (ANode->FKvObject && ANode->FKvObject->TreeNodeExpanded())
        setExpanded(FModel->IndexOf(ANode), true);
    for (const auto &c : ANode->FChildren)
        ApplyExpansion(c.get());
}

void TekKalvoraManagerTree::RefreshTree()
{
    // Remembered as an object, since the selected node is about to be destroyed.
    TekKvObject *selected = SelectedKvObject();
    FAnimations->Clear();
    FFreeformLayers->Clear();
    FFences->Clear();
    // These are plain node pointers and would be left dangling by the rebuild.
    FDraggedNodes.clear();
    // Qt must hear of the reset before the first node goes; until EndReset the view does not rely
    // on its old indexes.
    FModel->BeginReset();
    FRefreshing = true;
    // Must precede the clearing of the nodes, or the objects would keep pointers to destroyed
    // ones.
    ReleaseNodes();
    FTopNodes.clear();
    FKvRootObject = nullptr;
    FKvRootMap = nullptr;
    // Without a scene the tree simply ends up empty.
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
            WatchObject(obj, n);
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
    // The remembered pointer is compared, not followed. If the object is no longer in the scene,
    // no node matches and nothing is selected.
    if (selected)
        if (TekKvNode *n = NodeOfObject(selected))
            SelectNode(n);
}

// This is the current item, the one acted on last. SelectedNodes gives the whole selection, which
// may hold more.
TekKvNode *TekKalvoraManagerTree::SelectedNode() const
{
    return TekKalvoraManagerModel::NodeAt(currentIndex());
}

// Null clears both the selection and the current item. Because the view's own selection mode is
// switched off, changes of the selection run through here.
void TekKalvoraManagerTree::SelectNode(TekKvNode *ANode, bool AAdd)
{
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
                // One selected node with another parent is enough to drop the addition: with two
                // siblings selected, adding their parent leaves the parent alone selected.
                AAdd = false;
                break;
            }
    }
    sm->setCurrentIndex(i, AAdd ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

std::vector<TekKvNode *> TekKalvoraManagerTree::SelectedNodes() const
{
    std::vector<TekKvNode *> r;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        if (TekKvNode *n = TekKalvoraManagerModel::NodeAt(i))
            r.push_back(n);
    return r;
}

void TekKalvoraManagerTree::SelectKvObject(TekKvObject *AKvObject)
{
    // The node is looked up before anything is cleared, so an unknown object leaves the present
    // selection as it was.
    TekKvNode *node = AKvObject ? NodeOfObject(AKvObject) : nullptr;
    if (!node)
        return;
    ClearObjectSelection();
    SelectNode(node);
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
    if (dynamic_cast<TekKvRootObject *>(r))
        return TekKvRootType::rtObjects;
    if (dynamic_cast<TekKvRootMap *>(r))
        return TekKvRootType::rtMaps;
    return TekKvRootType::rtNone;
}

// Searches depth first in display order with its own stack; pushing in reverse makes the first
// child come off first. The object is only compared and never followed, so a remembered pointer
// may be passed.
TekKvNode *TekKalvoraManagerTree::NodeOfObject(TekKvObject *AKvObject) const
{
    if (!AKvObject)
        return nullptr;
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

// Up means up on the screen. In the inverted order the object must move down among its siblings to
// get there.
void TekKalvoraManagerTree::MoveUp()
{
    TekKvObject *o = SelectedKvObject();
    if (!o)
        return;
    if (FInversedNodeOrder)
        o->MoveDown();
    else
        o->MoveUp();
    RefreshTree();
    // The rebuild replaced the nodes, so the object's new node is selected. AfterOrderChanged
    // works on the selection and therefore has to come last.
    SelectNode(NodeOfObject(o));
    AfterOrderChanged();
}

void TekKalvoraManagerTree::MoveDown()
{
    TekKvObject *o = SelectedKvObject();
    if (!o)
        return;
    // Mirrors MoveUp, with the same order of rebuild, selection and update.
    if (FInversedNodeOrder)
        o->MoveUp();
    else
        o->MoveDown();
    RefreshTree();
    SelectNode(NodeOfObject(o));
    AfterOrderChanged();
}

void TekKalvoraManagerTree::AfterOrderChanged()
{
    UpdateProAttribOffset();
    UpdateProfiles();
}

void TekKalvoraManagerTree::UpdateProAttribOffset()
{
    TekKvObject *o = SelectedKvObject();
    if (!o)
        return;
    // A selected group updates itself, and a selected member has its direct parent do it. Higher
    // ancestors are not asked.
    if (auto *group = dynamic_cast<IekKvProfileAttributeOffsets *>(o))
        group->UpdateProAttribOffset();
    else if (auto *parent = dynamic_cast<IekKvProfileAttributeOffsets *>(o->Parent()))
        parent->UpdateProAttribOffset();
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

void TekKalvoraManagerTree::Locate()
{
    // With nothing selected the cast receives null and yields null, so nothing happens.
    if (auto *locatable = dynamic_cast<IekKvLocatable *>(SelectedKvObject()))
        locatable->LocateStackDlg();
}

// Writes the nodes and not the objects, so order and omissions are those of the tree. A node
// without an object still gets its Name and ClassName elements, both empty.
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

// Expects a document without a root element, as XML allows just one. The result is true in all
// cases.
bool TekKalvoraManagerTree::AddTreeToXML(QDomDocument &XMLDocument)
{
    QDomElement root = XMLDocument.createElement(QStringLiteral("Tree"));
    XMLDocument.appendChild(root);
    for (const auto &n : FTopNodes)
        AddNodeXML(XMLDocument, root, n.get());
    return true;
}

// Deletes what lies below the root and keeps the root itself. The flag is up during the deletion,
// and each freed object with a node reports through ObjectFreed.
void TekKalvoraManagerTree::DeleteKvObjects()
{
    FIsDeletingAll = true;
    try {
        ReleaseViewerCamera();
        if (FKvRootObject)
            FKvRootObject->DeleteChildren();
    } catch (...) {
        // A deletion that stops halfway still leaves the flag down and the tree in step with what
        // remains, before the caller gets the exception.
        FIsDeletingAll = false;
        RefreshTree();
        throw;
    }
    FIsDeletingAll = false;
    RefreshTree();
    UpdateMapObjectsList();
}

void TekKalvoraManagerTree::DeleteKvMaps()
{
    if (FKvRootMap)
        FKvRootMap->DeleteChildren();
    RefreshTree();
}

namespace {
// The fence of a profile (of any kind); nil for other objects.
IekKvFence *ProfileFence(TekKvObject *AObject)
{
    // The type is tested first, so a fence that is not itself a profile gives null although it may
    // offer the same interface.
    if (!AObject
        || (AObject->OwnObjectType() != TekKvObjectType::otFenceProfile
            && AObject->OwnObjectType() != TekKvObjectType::otFenceProfileSegy))
        return nullptr;
    return dynamic_cast<IekKvFence *>(AObject);
}
} // namespace

void TekKalvoraManagerTree::ClearObjectSelection()
{
    // The map shapes of profiles stay selected only while their window is open.
    try {
        for (int i = 0; i < FSelectedObjects->Count(); ++i)
            if (IekKvFence *f = ProfileFence(FSelectedObjects->GetItem(i)))
                f->SelectShapes(f->GetProfileWindowVisible(), true);
    } catch (const std::exception &) {
        // Trouble with the map shapes is logged and goes no further, so both selections below are
        // cleared all the same.
        LogCaught(QStringLiteral("Object manager"), QStringLiteral("ClearObjectSelection"));
    }
    // The tree keeps two selections, this list of objects gathered by mouse presses and the
    // selection of the view. They are cleared together.
    FSelectedObjects->Clear();
    SelectNode(nullptr);
}

void TekKalvoraManagerTree::PostMessage(int AMsg)
{
    // The message comes back later through WindowMessage, registered in the constructor, and so is
    // not handled inside this call.
    PostMessageToWindow(this, unsigned(AMsg), 0, 0);
}

void TekKalvoraManagerTree::WindowMessage(unsigned AMsg)
{
    try {
        HandleMessage(int(AMsg));
    } catch (const std::exception &e) {
        // Nothing above the event loop could report it.
        const QString text = QString::fromStdString(e.what());
        WriteLogLine(text);
        MessageDlgOwnerCentered(this, text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

bool TekKalvoraManagerTree::OnStatePicture(const QModelIndex &AIndex, const QPoint &APos) const
{
    if (!AIndex.isValid())
        return false;
    // The rectangle starts after the indentation, so the mark moves right with the level. With the
    // left edge at 40, x counts as a hit from 40 up to, but not including, 44 + PictureSize.
    const QRect r = visualRect(AIndex);
    // The state picture is the left part of the decoration (after the item margin).
    return APos.y() >= r.top() && APos.y() <= r.bottom() && APos.x() >= r.left()
           && APos.x() < r.left() + TekKalvoraManagerModel::PictureSize + 4;
}

void TekKalvoraManagerTree::mousePressEvent(QMouseEvent *event)
{
    if (FDblClicking) {
        FDblClicking = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Button, position and keys are kept for later events: the release compares the button, the
    // move measures its distance from here, and the popup opens at this point.
    FMouseDownButton = event->button();
    FMouseDownX = pos.x();
    FMouseDownY = pos.y();
    FMouseDownShift = event->modifiers();
    const QModelIndex idx = indexAt(pos);
    TekKvNode *node = TekKalvoraManagerModel::NodeAt(idx);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // A plain left click starts a new selection, while one with Ctrl adds to the old. Clearing
    // comes first because it also empties the selection that SelectNode sets next.
    if (event->button() == Qt::LeftButton && !ctrl)
        ClearObjectSelection();
    SelectNode(node, ctrl);
    if (TekKvObject *o = SelectedKvObject()) {
        // Keeps the list free of duplicates when a selected object is clicked again.
        if (FSelectedObjects->IndexOf(o) < 0)
            FSelectedObjects->Add(o);
        o->TreeNodeMouseDown(event->button(), ShiftStateFromQt(event->modifiers(), event->buttons()), pos.x(), pos.y());
        // Selected profiles select the map shapes that stand for them.
        for (int i = 0; i < FSelectedObjects->Count(); ++i)
            if (IekKvFence *f = ProfileFence(FSelectedObjects->GetItem(i)))
                f->SelectShapes(true, true);
    }
    if (event->button() == Qt::LeftButton)
        FDragging = true;
    // The click on the mark is finished by the release on the same mark.
    FPressIndex = idx;
    FPressOnMark = event->button() == Qt::LeftButton && node && OnStatePicture(idx, pos);
    // The menu entries are brought up to date at the press, so they fit the new selection when the
    // release opens the menu.
    if (event->button() == Qt::RightButton) {
        FMenus->UpdateManagerActions();
        FMenus->UpdateAssociatedColorAction();
    }
    // Expand/collapse arrows and editing go through the view (selection is ours).
    QTreeView::mousePressEvent(event);
    FDblClicking = false;
}

void TekKalvoraManagerTree::mouseMoveEvent(QMouseEvent *event)
{
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        FDragging = false;
        FDraggedNodes.clear();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Starts once the mouse is more than 5 pixels away on either axis: after a press at (100,
    // 100), (105, 105) is still a click and (106, 100) is a drag.
    if (FDragging && !FDragUnderWay && (std::abs(pos.x() - FMouseDownX) > 5 || std::abs(pos.y() - FMouseDownY) > 5)) {
        FDraggedNodes = SelectedNodes();
        if (!FDraggedNodes.empty()) {
            // A press on the mark that turns into a drag must not toggle the mark at the release.
            FPressOnMark = false;
            // StartNodeDrag runs its own event loop until the drop. The flag keeps moves that
            // arrive during that time from starting a second drag.
            FDragUnderWay = true;
            StartNodeDrag();
            FDragUnderWay = false;
            FDragging = false;
        }
    }
}

void TekKalvoraManagerTree::StartNodeDrag()
{
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(NodeMimeType), QByteArray());
    // Hands the data over to the drag, which deletes it.
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TekKalvoraManagerTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    FDragging = false;
    // Copied and reset at once, so that each way out of this method leaves no pending mark behind.
    const bool onMark = FPressOnMark;
    FPressOnMark = false;
    // The release that ends a double click is no click of its own.
    if (FDblClicking) {
        FDblClicking = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && FMouseDownButton == Qt::LeftButton) {
        const QModelIndex idx = indexAt(pos);
        TekKvNode *node = TekKalvoraManagerModel::NodeAt(idx);
        // The mark toggles only if press and release hit the same one; moving off before the
        // release cancels it. A click that begins and ends on empty space clears the selection
        // instead.
        if (onMark && node && idx == QModelIndex(FPressIndex) && OnStatePicture(idx, pos))
            node->ToggleChecked();
        else if (!node && !TekKalvoraManagerModel::NodeAt(FPressIndex))
            ClearObjectSelection();
        UpdateProfiles();
        FMenus->UpdateManagerActions();
    } else if (event->button() == Qt::RightButton && FMouseDownButton == Qt::RightButton) {
        FMenus->EnsurePopups();
        if (FPopupMenu)
            PopupMenuAt(FPopupMenu, viewport()->mapToGlobal(QPoint(FMouseDownX, FMouseDownY)));
        Repaint();
    }
}

const std::vector<QIcon> &TekKalvoraManagerTree::StateImages() const
{
    if (FStateImages.empty()) {
        // Slot 0 is an empty filler, so that a state from 1 to 5 can serve directly as the index.
        FStateImages.emplace_back();
        for (int s = 1; s <= 5; ++s)
            FStateImages.push_back(MakeStateImage(s));
    }
    return FStateImages;
}

QMenu *TekKalvoraManagerTree::PopupMenu() const
{
    if (FMenus)
        FMenus->EnsurePopups();
    return FPopupMenu;
}

void TekKalvoraManagerTree::PopupMenuAt(QMenu *AMenu, const QPoint &AGlobalPos)
{
    // Returns only after the menu has closed.
    AMenu->exec(AGlobalPos);
}

void TekKalvoraManagerTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class is not called, so the view does not expand the node by itself. The flag makes
    // the release that follows skip its click handling.
    FDblClicking = true;
    FDblClickObject = nullptr;
    // The second press of a double click arrives here: its keys decide.
    FMouseDownShift = event->modifiers();
    const QPoint pos = event->position().toPoint();
    TekKvNode *n = NodeAt(pos);
    // The first press has already selected the node, so a second one on another node opens
    // nothing. The two roots are left out as well.
    if (n && n == SelectedNode() && n->KvObject() && !dynamic_cast<TekKvRootObject *>(n->KvObject())
        && !dynamic_cast<TekKvRootMap *>(n->KvObject())) {
        FDblClickObject = n->KvObject();
        // The object is opened 200 ms later from the timer. ObjectFreed clears FDblClickObject, so
        // an object deleted in the meantime is not touched.
        FDblClickTimer.start();
    }
}

void TekKalvoraManagerTree::DblClickTimerFired()
{
    FDblClickTimer.stop();
    TekKvObject *o = FDblClickObject;
    if (o) {
        IekKvFence *profile = ProfileFence(o);
        // Ctrl on a profile opens its window. Otherwise an object whose editing is paused asks for
        // an edit session, and the remaining ones show their editor. The keys are those of the
        // second press.
        if (profile && FMouseDownShift.testFlag(Qt::ControlModifier))
            profile->SetProfileWindowVisible(true);
        else if (o->EditingPaused()) {
            emit StartEditSession(o);
            PostMessageToMainForm(KvMsgStartEditSession, quintptr(o), 0);
        } else
            o->ShowEditor();
        ClearObjectSelection();
        // Editing may have rebuilt the tree, so the node is looked up again; if there is none, the
        // selection stays empty.
        SelectNode(NodeOfObject(o));
    }
    FDblClickObject = nullptr;
}

// The base class never sees the keys, so its built-in navigation, such as the arrow keys, has no
// effect here.
void TekKalvoraManagerTree::keyPressEvent(QKeyEvent *event)
{
    // Space toggles the mark and F2 edits the name in place; every key is
    // consumed here.
    if (event->key() == Qt::Key_Space)
        if (TekKvNode *n = SelectedNode(); n && n->Selectable())
            n->ToggleChecked();
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier)
        if (TekKvNode *n = SelectedNode()) {
            // Rights are asked from the model, so an object that does not allow renaming stays
            // closed to F2 too.
            const QModelIndex i = FModel->IndexOf(n);
            if (FModel->flags(i).testFlag(Qt::ItemIsEditable))
                edit(i);
        }
    event->accept();
}

// Only a drag from this same tree counts, because FDraggedNodes holds nothing useful for drags
// that come from elsewhere.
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
    // Tested again for each position, so the cursor shows at once whether the node below it takes
    // the objects.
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
    // Drop rebuilds the tree, so n must not be used after this line.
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
    // Undoes an expansion that the node refuses, as during SelectInOnObjectManager. OnCollapsed
    // does the reverse, so a node may refuse one direction but not both, or the two would call
    // each other without end.
    if (!n->CanExpand()) {
        collapse(AIndex);
        return;
    }
    // Remembers the state in the object, where ApplyExpansion finds it after a rebuild. While a
    // rebuild restores the states, nothing is written back.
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
    // The same rule as in OnExpanded: only a change outside a rebuild is remembered.
    if (!FRefreshing && n->KvObject())
        n->KvObject()->SetTreeNodeExpanded(false);
}
