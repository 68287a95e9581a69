/*
 * Holds a collection of cylinder stacks, where a stack is a position in plan, an elevation and a
 * list of depth layers, and draws, saves, fits, blanks and reports them. Records come in through
 * XML or the cache and pass through AddStack, which numbers the stack, scales it and marks the
 * grid for rebuilding. Later changes to a stack do not draw anything themselves: the setters flag
 * the stack's cell or decision in the collection, and a later update pass rebuilds the meshes.
 * Labels and sub-items are real scene nodes under the collection's GLStacks node, made when first
 * needed. After a load the order is fit, inclination, vertical scale, because the scale step works
 * on the inclined axis.
 */
#include "kvCylinderStacks.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvAnsiCodec.h"
#include "kvFilerEditor.h"
#include "kvFitSurfaceLinks.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvMaterialSettings.h"
#include "kvSubObjects.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <osg/MatrixTransform>

#include <algorithm>
#include <cmath>

namespace {

// A count read from the cache file that its remaining bytes can hold (it
// is checked for every stack: the stream knows its size, the file is not
// asked again).
void CheckCount(TekKvCacheFile *ACacheFile, qint64 ACount, qint64 AMinSize, const char *AWhat)
{
    // The minimum size is a lower bound, so passing this test does not prove that the records fit,
    // only that the count is not absurd. With 15-byte layers a count of 1,000 needs at least
    // 15,000 bytes left. The product is formed in 64 bits, so a large 32-bit count cannot wrap
    // round and slip through.
    if (ACount < 0 || ACount * AMinSize > ACacheFile->StreamBytesLeft())
        throw ECacheFileException(QStringLiteral("The %1 count %2 does not fit the cache file: %3")
                                      .arg(QString::fromLatin1(AWhat))
                                      .arg(ACount)
                                      .arg(ACacheFile->FileNameFull()));
}

} // namespace

// Returns false both when the user cancels and when no scene UI is installed, so callers treat a
// run without a UI as a cancelled question.
bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue)
{
    IekKvSceneUi *ui = SceneUi();
    return ui && ui->AskText(ACaption, APrompt, AValue);
}

// The scene has its height on Y: easting goes to X, elevation to Y and northing to Z. Anything
// that places nodes for a stack has to keep this order.
osg::Vec3d TekKvCylinderStack::StackScenePosition() const
{
    const TekKalvoraSettings *p = ProjectSettings();
    return osg::Vec3d(p->EastingToSceneX(FEasting), p->ElevationToSceneY(FElevation), p->NorthingToSceneZ(FNorthing));
}

// ================================================================= layer records

void TekKvCylinderLayerInfo::LoadXML(const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    // The present field values serve as fallbacks for missing elements, so a partial record keeps
    // what it had. The colour is the exception: it falls back to white.
    LayerNumber = std::uint16_t(XMLReadInteger(LayerNode, QStringLiteral("LayerNumber"), LayerNumber));
    Top = float(XMLReadFloat(LayerNode, QStringLiteral("Top"), Top, AXMLDecimalSep));
    Bottom = float(XMLReadFloat(LayerNode, QStringLiteral("Bottom"), Bottom, AXMLDecimalSep));
    Infinite = XMLReadBool(LayerNode, QStringLiteral("Infinite"), Infinite);
    Color = XMLReadInteger(LayerNode, QStringLiteral("Color"), clWhite);
}

// The order and widths written here are the record format. LoadStream must read the same sequence,
// and MinRecordSize must follow when a field is added.
void TekKvCylinderLayerInfo::SaveStream(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteWor(LayerNumber);
    ACacheFile->WriteSin(Top);
    ACacheFile->WriteSin(Bottom);
    ACacheFile->WriteBoo(Infinite);
    ACacheFile->WriteInt(Color);
}

void TekKvCylinderLayerInfo::LoadStream(TekKvCacheFile *ACacheFile)
{
    LayerNumber = ACacheFile->ReadWor();
    Top = ACacheFile->ReadSin();
    Bottom = ACacheFile->ReadSin();
    Infinite = ACacheFile->ReadBoo();
    Color = ACacheFile->ReadInt();
}

// Two bytes of layer number, two singles, one flag byte and a four-byte colour make 15 bytes. The
// count check before loading relies on this never being larger than a real record.
int TekKvCylinderLayerInfo::MinRecordSize(int) const
{
    return 2 + 4 + 4 + 1 + 4;
}

TekKvCylinderLayerInfos::~TekKvCylinderLayerInfos()
{
    Clear();
}

// The records are constructed in raw memory from Room, so their destructors are called by hand
// before the memory is returned. Resetting the block leaves it empty, which lets Clear run again
// on the same container.
void TekKvCylinderLayerInfos::FreeBlock(TBlock &ABlock)
{
    for (int i = 0; i < ABlock.Used; ++i)
        ABlock.At(i)->~TekKvCylinderLayerInfo();
    ::operator delete(ABlock.Memory);
    ABlock = TBlock();
}

// Also forgets the reserved count, so a container filled again after this grows by the default
// steps unless Reserve is called anew. Record pointers handed out earlier are invalid afterwards.
void TekKvCylinderLayerInfos::Clear()
{
    FreeBlock(FFirst);
    if (FMore)
        for (TBlock &b : FMore->Blocks)
            FreeBlock(b);
    FMore.reset();
    FPlanned = 0;
}

// ACount is the planned total, not an extra amount, which is why LoadStream passes Count() plus
// the new records. No record memory is allocated here: Room makes a block of the planned size at
// the next request. A smaller later plan does not lower an earlier one.
void TekKvCylinderLayerInfos::Reserve(int ACount)
{
    if (FMore)
        FMore->Items.reserve(size_t(std::max(ACount, 0)));
    FPlanned = std::max(FPlanned, ACount);
}

// While the records fit the first block, their place in it is their order and no pointer list is
// kept. A second block or a sort needs the list, which starts as the first block's records in
// order. The records themselves stay where they are, so pointers to them remain valid.
void TekKvCylinderLayerInfos::MakeIndex()
{
    if (FMore)
        return;
    FMore = std::make_unique<TMore>();
    FMore->Items.reserve(size_t(std::max(FPlanned, FFirst.Used)));
    for (int i = 0; i < FFirst.Used; ++i)
        FMore->Items.push_back(FFirst.At(i));
}

// Returns raw memory for one record of ASize bytes. The slot counts as used from here on, and
// FreeBlock destroys each used slot, so the caller must construct a record in it at once.
void *TekKvCylinderLayerInfos::Room(std::size_t ASize)
{
    // A block starts at the strictest alignment and its records follow each
    // other at their own size, which keeps their alignment.
    TBlock *last = !FMore || FMore->Blocks.empty() ? &FFirst : &FMore->Blocks.back();
    // A record of another size needs its own block, since slots are found by multiplying the index
    // by the block's single item size.
    if (!last->Memory || last->Used == last->Capacity || last->ItemSize != ASize) {
        // A reserved count gets its block at once; otherwise blocks double.
        const int have = Count();
        // With a plan of 10 and nothing stored, the block holds 10. Without a plan the blocks hold
        // 4, 4, 8, 16 and so on, each as large as what is already stored, up to 256 records;
        // beyond that the container grows by 256 at a time.
        const int capacity = FPlanned > have ? FPlanned - have : std::max(4, std::min(have, 256));
        TBlock b;
        b.Memory = static_cast<std::byte *>(::operator new(ASize *size_t(capacity)));
        b.ItemSize = ASize;
        b.Capacity = capacity;
        if (!FFirst.Memory) {
            FFirst = b;
            last = &FFirst;
        } else {
            // The index must exist before a further block is stored, because the list of blocks
            // lives in the same FMore structure. The block is then addressed through back(), as
            // adding it may have moved the block list.
            MakeIndex();
            FMore->Blocks.push_back(b);
            last = &FMore->Blocks.back();
        }
    }
    return last->Memory + size_t(last->Used++) * last->ItemSize;
}

// Most useful for input that is already in order: one scan finds that out and returns without
// building the pointer index. Otherwise only the pointers are exchanged, not the records.
void TekKvCylinderLayerInfos::SortByLayerNumber()
{
    const int n = Count();
    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i)
        sorted = !(Items(i)->LayerNumber < Items(i - 1)->LayerNumber);
    if (sorted)
        return;
    MakeIndex();
    std::vector<TekKvCylinderLayerInfo *> &items = FMore->Items;
    bool swapped = true;
    // Neighbours are swapped until a pass changes nothing. Numbers 3, 1, 2 become 1, 3, 2 and then
    // 1, 2, 3 in the first pass, and the second pass ends the loop. The strict comparison leaves
    // layers with equal numbers in their given order, and it is also what makes the loop end.
    while (swapped) {
        swapped = false;
        for (size_t i = 1; i < items.size(); ++i)
            if (items[i]->LayerNumber < items[i - 1]->LayerNumber) {
                std::swap(items[i], items[i - 1]);
                swapped = true;
            }
    }
}

// ================================================================= one stack

TekKvCylinderStack::TekKvCylinderStack(TekKvCylinderStacks *ACylinderStacks) : FCylinderStacks(ACylinderStacks)
{
    // A stack without a collection does not ask the project settings and keeps the default scale.
    if (FCylinderStacks)
        FIncScale = float(ProjectSettings()->VerticalScale());
}

// Freeing the detail node reports back to the collection through DecisionChanged, so stacks must
// go while their collection still exists; the collection's destructor clears them first for that
// reason.
TekKvCylinderStack::~TekKvCylinderStack()
{
    FreeDetailNode();
    delete FSubItemsHost;
}

// ---- sub-items ----------------------------------------------------------------

TekKvStackSubItemsHost::TekKvStackSubItemsHost(TComponent *AOwner, TekKvCylinderStack *AStack)
    : TekKvObjectBase(AOwner), FStack(AStack)
{
}

// Sub-items act like the stack's labels: the host hands its mouse events to the stack, so both
// kinds of part share one set of handlers. Button and position are dropped on mouse down, since
// selecting needs only the shift state.
void TekKvStackSubItemsHost::SubI_MouseDblClick(TComponent *Sender)
{
    FStack->LabelMouseDblClick();
}

void TekKvStackSubItemsHost::SubI_MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FStack->LabelMouseDown(Shift);
}

void TekKvStackSubItemsHost::SubI_MouseMove(TShiftState Shift, int X, int Y)
{
    FStack->StackMouseMove(Shift, X, Y);
}

void TekKvStackSubItemsHost::SubI_MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FStack->StackMouseUp(Button, Shift, X, Y);
}

void TekKvStackSubItemsHost::SubI_MouseShowInfo()
{
    FStack->ShowInfo();
}

// With ACreate false this is a plain lookup that may return null. With true the host is made on
// first use, so stacks without sub-items cost no scene node.
TekKvStackSubItemsHost *TekKvCylinderStack::SubItemsHost(bool ACreate)
{
    if (!FSubItemsHost && ACreate) {
        // The items are placed at their own world positions, so the part stays
        // at the origin of the stacks' node.
        TGLDummyCube *parent = FCylinderStacks ? FCylinderStacks->GLStacks() : nullptr;
        FSubItemsHost = new TekKvStackSubItemsHost(parent, this);
        if (parent)
            parent->AddChild(FSubItemsHost);
        // The ID and visibility are copied at creation. SetVisible and SetBeyondMaxDist pass later
        // changes on to an existing host, but SetIDStr does not, so code that changes the ID under
        // an existing host has to set it there too.
        FSubItemsHost->SetIDStr(FIDStr);
        FSubItemsHost->SetVisible(FVisible && !FDisplay.BeyondMaxDist);
    }
    return FSubItemsHost;
}

// Zero covers both a stack without a host and a host whose item list was never made, so callers
// may use SubItems() directly once the count is above zero.
int TekKvCylinderStack::SubItemCount() const
{
    TekSubItems *items = FSubItemsHost ? FSubItemsHost->SubItems() : nullptr;
    return items ? items->ItemCount() : 0;
}

// Undoes a SubItemsHost(true) that led to no items. Pointers to the host obtained before this call
// may be dangling afterwards.
void TekKvCylinderStack::FreeEmptySubItemsHost()
{
    if (FSubItemsHost && SubItemCount() == 0) {
        delete FSubItemsHost;
        FSubItemsHost = nullptr;
    }
}

// The node sits at the stack's top with its up axis along the stack, so labels and extra parts
// below it can use depths along the axis. It returns null only when the stack has no collection
// and no node yet.
TGLDummyCube *TekKvCylinderStack::EnsureDetailNode()
{
    if (!FDetailNode && FCylinderStacks) {
        FDetailNode = new TGLDummyCube(FCylinderStacks->GLStacks());
        FCylinderStacks->GLStacks()->AddChild(FDetailNode);
        FDetailNode->SetPosition(StackScenePosition());
        FDetailNode->SetUp(FAxisUp);
        FDetailNode->SetVisible(FVisible && !FDisplay.BeyondMaxDist);
        DecisionChanged();
    }
    return FDetailNode;
}

// Removes the labels but keeps the detail node and its extra parts. Clearing the display flags is
// what allows SetVisible_Detail_On to make the labels again.
void TekKvCylinderStack::FreeLabels()
{
    delete FTopLabel;
    FTopLabel = nullptr;
    delete FLayerLabels;
    FLayerLabels = nullptr;
    FDisplay.TopLabel = false;
    FDisplay.DepthLabels = false;
}

// The labels belong to the detail node and go with it, so their pointers are only cleared here;
// deleting them as well would free them twice. The extras are switched off first, while the node
// they may hang on still exists.
void TekKvCylinderStack::FreeDetailNode()
{
    DetailExtrasOff();
    FTopLabel = nullptr;
    FLayerLabels = nullptr;
    delete FDetailNode;
    FDetailNode = nullptr;
    FDisplay.TopLabel = false;
    FDisplay.DepthLabels = false;
    DecisionChanged();
}

// A double click brings no shift state of its own, so the one kept by the preceding LabelMouseDown
// decides. With Ctrl the sub-items editor opens; otherwise a message is posted and handled later,
// outside this mouse event. Exceptions are logged and do not leave the handler.
void TekKvCylinderStack::LabelMouseDblClick()
{
    try {
        if (FMouseDownShift.contains(TShiftStateItem::ssCtrl)) {
            if (FSubItemsHost)
                FSubItemsHost->SubI_ShowEditor();
            return;
        }
        PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
    } catch (...) {
        LogCaught(QStringLiteral("TekKvCylinderStack"), QStringLiteral("LabelMouseDblClick"));
    }
}

// Stores the shift state for a following double click and selects the whole collection, not the
// single stack, in the object manager.
void TekKvCylinderStack::LabelMouseDown(TShiftState Shift)
{
    FMouseDownShift = Shift;
    try {
        if (IekKvSceneUi *ui = SceneUi())
            ui->SelectInObjectManager(FCylinderStacks);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvCylinderStack"), QStringLiteral("LabelMouseDown"));
    }
}

// For changes that alter what is drawn: the cell's mesh is marked for rebuilding and the display
// decision for this stack is taken again. A negative cell or slot means the stack has none yet,
// and then there is nothing to mark.
void TekKvCylinderStack::CellChanged()
{
    if (FCylinderStacks && FCell >= 0)
        FCylinderStacks->MarkCellDirty(FCell);
    DecisionChanged();
}

// The lighter notice, for changes that affect what should be shown but not the mesh already built.
void TekKvCylinderStack::DecisionChanged()
{
    if (FCylinderStacks && FSlot >= 0)
        FCylinderStacks->InvalidateDecision(FSlot);
}

namespace {

// Whether ALabel is AID with its spaces taken out (nothing is made).
bool IsIDWithoutSpaces(const QString &AID, const QString &ALabel)
{
    // Both texts are walked once, with k as the place in the label. For the ID "B 12 a" the label
    // "B12a" matches; "B12" fails when the ID still has an "a" to give, and "B12ab" fails at the
    // end because k stops at 4 of 5 characters.
    qsizetype k = 0;
    for (const QChar c : AID) {
        if (c == QLatin1Char(' '))
            continue;
        if (k >= ALabel.size() || ALabel[k] != c)
            return false;
        ++k;
    }
    return k == ALabel.size();
}

} // namespace

void TekKvCylinderStack::SetIDStr(const QString &Value)
{
    // A label made of the old ID stays what it was.
    if (FTopLabelIsID) {
        // This has to run before FIDStr changes, since TopLabelText derives the label from it.
        // With ID "MW 1" and label "MW1", a new ID "MW 2" leaves the label at "MW1", now stored as
        // a text of its own.
        FTopLabelText = TopLabelText();
        FTopLabelIsID = false;
    }
    FIDStr = Value;
}

// A label that is merely the ID without its spaces is not stored but formed on each call.
// FTopLabelText is empty in that state, so readers must come through here instead of using the
// field.
QString TekKvCylinderStack::TopLabelText() const
{
    if (!FTopLabelIsID)
        return FTopLabelText;
    QString label = FIDStr;
    label.remove(QLatin1Char(' '));
    return label;
}

// Uses the present ID, so loaders set the ID first. An empty label is excluded because an ID made
// of spaces alone would match it and equally because it must remain empty.
void TekKvCylinderStack::SetTopLabelText(const QString &Value)
{
    // An ID without spaces is its own label already (the texts share their data).
    FTopLabelIsID = !Value.isEmpty() && Value.size() != FIDStr.size() && IsIDWithoutSpaces(FIDStr, Value);
    FTopLabelText = FTopLabelIsID ? QString() : Value;
}

// Moving a stack in plan can put it in another grid cell, so the grid is marked rather than a
// single cell. A stack not yet added has a negative index and needs no mark, as StackAdded sets
// it.
void TekKvCylinderStack::SetEasting(double Value)
{
    FEasting = Value;
    if (FCylinderStacks && FIndex >= 0)
        FCylinderStacks->MarkGridDirty();
}

void TekKvCylinderStack::SetNorthing(double Value)
{
    FNorthing = Value;
    if (FCylinderStacks && FIndex >= 0)
        FCylinderStacks->MarkGridDirty();
}

// A change of height leaves the stack in the same grid cell, so moving the detail node and
// rebuilding that cell's mesh is enough.
void TekKvCylinderStack::SetElevation(double Value)
{
    FElevation = Value;
    if (FDetailNode)
        FDetailNode->SetPosition(StackScenePosition());
    CellChanged();
}

// Blanking or the user's choice sets this flag, the distance limit sets BeyondMaxDist, and a part
// is shown only when both allow it. Both setters combine the two flags, so neither can bring back
// a stack that the other one hides.
void TekKvCylinderStack::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    if (FDetailNode)
        FDetailNode->SetVisible(Value && !FDisplay.BeyondMaxDist);
    if (FSubItemsHost)
        FSubItemsHost->SetVisible(Value && !FDisplay.BeyondMaxDist);
    CellChanged();
}

void TekKvCylinderStack::SetBeyondMaxDist(bool Value)
{
    if (FDisplay.BeyondMaxDist == Value)
        return;
    FDisplay.BeyondMaxDist = Value;
    if (FDetailNode)
        FDetailNode->SetVisible(FVisible && !Value);
    if (FSubItemsHost)
        FSubItemsHost->SetVisible(FVisible && !Value);
    CellChanged();
}

// Labels already made do not follow the flag, so the detail is dropped and comes back with or
// without them at the next decision. While a project is being loaded this step is skipped.
void TekKvCylinderStack::SetHideLabels(bool Value)
{
    FHideLabels = Value;
    DecisionChanged();
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    if (!(filer && filer->IsLoading()))
        SetVisible_Detail_Off();
}

// Takes the bottom of the last record, so the layers are expected in order of depth. Without
// layers the depth is 0.
double TekKvCylinderStack::Depth() const
{
    const TekKvCylinderLayerInfo *last = FCylinderLayerInfos.Last();
    return last ? double(last->Bottom) : 0.0;
}

// The top belongs to a layer and the bottom to the next one, so a depth on a boundary gives one
// answer. With layers 0 to 2 and 2 to 5, depth 2 finds the second layer and depth 5 finds none.
TekKvCylinderLayerInfo *TekKvCylinderStack::GetLayerFromDepth(double ADepth) const
{
    for (int i = 0; i < FCylinderLayerInfos.Count(); ++i) {
        TekKvCylinderLayerInfo *l = FCylinderLayerInfos.Items(i);
        if (l->Top <= ADepth && ADepth < l->Bottom)
            return l;
    }
    return nullptr;
}

// The same rule as GetLayerFromDepth, written in elevations. For a stack at 100 with layers 0 to 2
// and 2 to 5, elevation 98 belongs to the second layer and 95 to none.
TekKvCylinderLayerInfo *TekKvCylinderStack::GetLayer(double AElevation) const
{
    for (int i = 0; i < FCylinderLayerInfos.Count(); ++i) {
        TekKvCylinderLayerInfo *l = FCylinderLayerInfos.Items(i);
        if (FElevation - l->Bottom < AElevation && AElevation <= FElevation - l->Top)
            return l;
    }
    return nullptr;
}

// Only the last layer can run on without a known bottom; it is drawn with the collection's
// thickness. A top of 12 and a thickness of 50 give a bottom of 62. Starting from the top each
// time keeps repeated calls from adding up.
void TekKvCylinderStack::UpdateInfiniteLayer()
{
    TekKvCylinderLayerInfo *last = FCylinderLayerInfos.Last();
    if (last && last->Infinite && FCylinderStacks)
        last->Bottom = float(last->Top + FCylinderStacks->InifiniteThickness());
    CellChanged();
}

void TekKvCylinderStack::UpdateColors()
{
    // The drawn layers take the infos' colours at the next mesh build.
    if (FDisplay.Layers)
        CellChanged();
}

// The vertical exaggeration stretches only the height part of an inclined axis, so both its length
// and its direction change. A normal of (0.6, 0.8, 0) at scale 2 becomes (0.6, 1.6, 0): the scale
// along the axis is about 1.71 and the new direction about (0.35, 0.94, 0). A zero normal falls
// back to the vertical.
void TekKvCylinderStack::UpdateVerticalScale()
{
    const double vs = ProjectSettings()->VerticalScale();
    if (FCylinderStacks && FCylinderStacks->IncActive) {
        const osg::Vec3d v(FIncNormal.x(), FIncNormal.y() * vs, FIncNormal.z());
        const double len = v.length();
        FIncScale = float(len);
        FAxisUp = len > 0 ? v / len : osg::Vec3d(0, 1, 0);
    } else {
        FIncScale = float(vs);
        FAxisUp = osg::Vec3d(0, 1, 0);
    }
    if (FDetailNode) {
        // The labels and extra parts are made again at the new scale.
        FreeDetailNode();
        // Without clearing this flag the next SetVisible_Detail_On would take the layers as
        // already shown.
        FDisplay.Layers = false;
    }
    CellChanged();
}

// ---- part builders (what the update pass shows) ----

bool TekKvCylinderStack::SetVisible_Detail_On()
{
    // Adds only the parts that are missing according to the display flags, so it can be called
    // again at any time; the result tells whether something new was made. Labels are left out
    // while ProAttribOffset is not 0, and labels made before that are removed first.
    bool built = false;
    TekKvCylinderStacks *c = FCylinderStacks;
    if (c && c->ProAttribOffset != 0 && (FTopLabel || FLayerLabels))
        FreeLabels();
    if (!FDisplay.Layers && FCylinderLayerInfos.Count() >= 1) {
        // The layer cylinders are no nodes of the stack: the flag makes the cell's mesh include
        // them, which is why CellChanged follows at the end.
        FDisplay.Layers = true;
        built = true;
    }
    if (c && !FHideLabels && c->FLabelTopSettings.Visible && c->ProAttribOffset == 0 && !FDisplay.TopLabel) {
        // EnsureDetailNode also fills FDetailNode, which the lines below use without a test. That
        // holds because the collection was checked in the condition above.
        FTopLabel = new TekKvLabelTop(EnsureDetailNode(), &c->FLabelTopSettings);
        FTopLabel->OnMouseDblClick = [this](TGLBaseSceneObject *) { LabelMouseDblClick(); };
        FTopLabel->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState AShift, int, int) {
            LabelMouseDown(AShift);
        };
        FTopLabel->OnMouseUp = [this](TGLBaseSceneObject *, Qt::MouseButton B, TShiftState AShift, int X, int Y) {
            StackMouseUp(B, AShift, X, Y);
        };
        FTopLabel->OnMouseMove = [this](TGLBaseSceneObject *, TShiftState AShift, int X, int Y) {
            StackMouseMove(AShift, X, Y);
        };
        FTopLabel->OnMouseShowInfo = [this](TGLBaseSceneObject *) { ShowInfo(); };
        // The text is fetched through this callback, which asks the stack, so the label keeps no
        // copy that has to be set here.
        FTopLabel->OnGetLabelText = [this](TekKvLabelTop *, QString &AText) { AText = GetTopLabelText(); };
        FDetailNode->AddChild(FTopLabel);
        FTopLabel->UpdateSettings();
        FDisplay.TopLabel = true;
        built = true;
    }
    if (c && !FHideLabels && c->FLabelLayerSettings.Visible && c->ProAttribOffset == 0 && !FDisplay.DepthLabels) {
        FLayerLabels = new TGLDummyCube(EnsureDetailNode());
        FDetailNode->AddChild(FLayerLabels);
        QString prev;
        for (int i = 0; i < FCylinderLayerInfos.Count(); ++i) {
            const TekKvCylinderLayerInfo *info = FCylinderLayerInfos.Items(i);
            const QString text = info->GetLabelText();
            // A run of neighbouring layers with the same text gets one label, at the top of the
            // first. Sand, Sand, Clay, Sand gives three labels, since only direct neighbours are
            // compared. A first layer without text gets none, because prev starts empty.
            if (text == prev)
                continue;
            prev = text;
            auto *label = new TekKvLabelDepth(FLayerLabels, &c->FLabelLayerSettings);
            label->SetDepth(info->Top);
            label->OnMouseDblClick = [this](TGLBaseSceneObject *) { LabelMouseDblClick(); };
            label->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState AShift, int, int) {
                LabelMouseDown(AShift);
            };
            label->OnMouseUp = [this](TGLBaseSceneObject *, Qt::MouseButton B, TShiftState AShift, int X, int Y) {
                StackMouseUp(B, AShift, X, Y);
            };
            label->OnMouseMove = [this](TGLBaseSceneObject *, TShiftState AShift, int X, int Y) {
                StackMouseMove(AShift, X, Y);
            };
            label->OnMouseShowInfo = [this](TGLBaseSceneObject *) { ShowInfo(); };
            // The offset setting counts from the cylinder's surface, so the radius is added to get
            // the distance from the axis.
            label->SetOffset(float(c->Radius + c->FLabelLayerSettings.Offset));
            FLayerLabels->AddChild(label);
            // The font and height first: the text is laid out once, in them.
            label->UpdateSettings();
            label->SetText(text);
            label->UpdateverticalScale(FIncScale);
        }
        FDisplay.DepthLabels = true;
        built = true;
    }
    // Called on each pass whatever the flags say, so it has to notice by itself what it has
    // already built.
    if (DetailExtrasOn())
        built = true;
    if (built)
        CellChanged();
    return built;
}

void TekKvCylinderStack::SetVisible_Detail_Off()
{
    // Only a stack with layer cylinders drops its detail (a label of a stack
    // without layers stays).
    if (!FDisplay.Layers)
        return;
    FDisplay.Layers = false;
    FreeDetailNode();
    CellChanged();
}

// The indicator stands for a stack whose layers are not drawn, so it is refused while the layers
// are on.
void TekKvCylinderStack::SetVisible_Indicator_On()
{
    if (FDisplay.Indicator || FDisplay.Layers)
        return;
    FDisplay.Indicator = true;
    CellChanged();
}

void TekKvCylinderStack::SetVisible_Indicator_Off()
{
    if (!FDisplay.Indicator)
        return;
    FDisplay.Indicator = false;
    CellChanged();
}

// The question follows the present Disabled state, so a caller that toggles it does so before
// asking. Cancelling keeps the old remark.
void TekKvCylinderStack::ShowIncExcEditor()
{
    QString text = FIncExcRemark;
    const QString prompt =
        FDisabled ? QStringLiteral("Why is data excluded?") : QStringLiteral("Why is data included?");
    if (InputQuery(QStringLiteral("Data use remark"), prompt, text))
        FIncExcRemark = text;
}

// ---- XML and cache records ----

void TekKvCylinderStack::LoadXML(const QDomElement &WellNode, QChar AXMLDecimalSep)
{
    // The ID has to be read before the label text, because SetTopLabelText compares the two.
    FIDStr = XMLReadString(WellNode, QStringLiteral("IDStr"), FIDStr);
    FEasting = XMLReadFloat(WellNode, QStringLiteral("KvX"), FEasting, AXMLDecimalSep);
    FNorthing = XMLReadFloat(WellNode, QStringLiteral("KvY"), FNorthing, AXMLDecimalSep);
    FElevation = XMLReadFloat(WellNode, QStringLiteral("KvZ"), FElevation, AXMLDecimalSep);
    SetTopLabelText(XMLReadString(WellNode, QStringLiteral("TopLabelText"), QString()));
    FOrigElevation = float(XMLReadFloat(WellNode, QStringLiteral("OrigElevation"), FOrigElevation, AXMLDecimalSep));
    // A loaded stack starts at its original elevation; a height taken from a surface is found
    // again later by UpdateFit.
    FElevation = FOrigElevation;
    FDisabled = XMLReadBool(WellNode, QStringLiteral("Disabled"), FDisabled);
    FIncExcRemark = XMLReadString(WellNode, QStringLiteral("IncExcRemark"), FIncExcRemark);
    FNullElevation = XMLReadBool(WellNode, QStringLiteral("NullElevation"), FNullElevation);
    const QDomElement layers = XMLFindChildNode(WellNode, QStringLiteral("Layers"));
    for (QDomElement n = layers.firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
        FCylinderLayerInfos.Add(this)->LoadXML(n, AXMLDecimalSep);
}

// The sub-item count is written even when it is 0, so the reader knows whether item records follow
// without any host having to exist. Plan coordinates are doubles, the elevation a single.
void TekKvCylinderStack::SaveObjectBase(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteStr(FIDStr);
    ACacheFile->WriteDbl(FEasting);
    ACacheFile->WriteDbl(FNorthing);
    ACacheFile->WriteSin(float(FElevation));
    const int items = SubItemCount();
    ACacheFile->WriteInt(items);
    if (items > 0)
        FSubItemsHost->SubItems()->SaveStream(ACacheFile);
}

void TekKvCylinderStack::LoadObjectBase(TekKvCacheFile *ACacheFile)
{
    const int v = ACacheFile->VersionRead();
    FIDStr = ACacheFile->ReadStr();
    // Records up to version 3 hold the coordinates as singles, and reading them as doubles would
    // shift every field that follows. The sub-item count below exists from version 9 on.
    if (v <= 3) {
        FEasting = ACacheFile->ReadSin();
        FNorthing = ACacheFile->ReadSin();
    } else {
        FEasting = ACacheFile->ReadDbl();
        FNorthing = ACacheFile->ReadDbl();
    }
    FElevation = ACacheFile->ReadSin();
    if (v > 8) {
        const int s = ACacheFile->ReadInt();
        if (s < 0)
            throw ECacheFileException(QStringLiteral("Stack %1 has a negative number of sub-items: %2")
                                          .arg(FIDStr, ACacheFile->FileNameFull()));
        if (s > 0) {
            TekKvStackSubItemsHost *host = SubItemsHost(true);
            // Creating the host already copies the ID, but a host that existed before this load
            // still carries the old one.
            host->SetIDStr(FIDStr);
            host->SubI_InitItems();
            host->SubItems()->LoadStream(ACacheFile, s);
        }
    }
}

// Writes the fields in the order that LoadStream reads them. The label goes out as its full text,
// and whether it equals the ID without spaces is worked out again on loading.
void TekKvCylinderStack::SaveStream(TekKvCacheFile *ACacheFile)
{
    SaveObjectBase(ACacheFile);
    ACacheFile->WriteStr(TopLabelText());
    ACacheFile->WriteSin(FOrigElevation);
    ACacheFile->WriteBoo(FDisabled);
    ACacheFile->WriteStr(FIncExcRemark);
    ACacheFile->WriteBoo(FNullElevation);
    ACacheFile->WriteBoo(FHideLabels);
    ACacheFile->WriteSin(FIncDirection);
    ACacheFile->WriteSin(FIncAngle);
    // The count is stored in 16 bits: 65,536 layers would be written as 0 and their records then
    // read as the next stack.
    if (FCylinderLayerInfos.Count() > 65535)
        throw ECacheFileException(QStringLiteral("Stack %1 has more than 65535 layers").arg(FIDStr));
    ACacheFile->WriteWor(std::uint16_t(FCylinderLayerInfos.Count()));
    for (int i = 0; i < FCylinderLayerInfos.Count(); ++i)
        FCylinderLayerInfos.Items(i)->SaveStream(ACacheFile);
}

// Fields that came later are read only from versions that have them: the label switch from 3 on,
// the inclination from 6 on. Older records leave those members at their present values. The
// members are set directly, so no scene update runs during the load.
void TekKvCylinderStack::LoadStream(TekKvCacheFile *ACacheFile)
{
    const int v = ACacheFile->VersionRead();
    LoadObjectBase(ACacheFile);
    SetTopLabelText(ACacheFile->ReadStr());
    FOrigElevation = ACacheFile->ReadSin();
    FDisabled = ACacheFile->ReadBoo();
    FIncExcRemark = ACacheFile->ReadStr();
    FNullElevation = ACacheFile->ReadBoo();
    if (v > 2)
        FHideLabels = ACacheFile->ReadBoo();
    if (v > 5) {
        FIncDirection = ACacheFile->ReadSin();
        FIncAngle = ACacheFile->ReadSin();
    }
    const int n = ACacheFile->ReadWor();
    if (n > 0) {
        // One block for the stack's layers (a count read from a damaged file
        // is at most 65,535 records, and the check below refuses it).
        FCylinderLayerInfos.Reserve(FCylinderLayerInfos.Count() + n);
        // The first record is added before the count is checked, because a real record is needed
        // to tell its smallest size. It is then loaded as an ordinary layer, and the loop goes on
        // from the second.
        TekKvCylinderLayerInfo *probe = FCylinderLayerInfos.Add(this);
        CheckCount(ACacheFile, n, probe->MinRecordSize(v), "layer");
        probe->LoadStream(ACacheFile);
        for (int i = 1; i < n; ++i)
            FCylinderLayerInfos.Add(this)->LoadStream(ACacheFile);
    }
}

// An empty string counts as 2 bytes. Version 9 gives 22 for the base, 4 for the sub-item count, 10
// for the fixed fields, 1 and 8 for the later ones and 2 for the layer count: 47 bytes. Version 3
// gives 27. A new field in SaveStream needs its size here under the same version test.
int TekKvCylinderStack::MinRecordSize(int AVersion) const
{
    int n = 2 + (AVersion <= 3 ? 8 : 16) + 4; // ID, position, elevation
    if (AVersion > 8)
        n += 4;
    n += 2 + 4 + 1 + 2 + 1; // label text, original elevation, disabled, remark, null elevation
    if (AVersion > 2)
        n += 1;
    if (AVersion > 5)
        n += 8;
    return n + 2; // layer count
}

// ================================================================= meta table rows

QString TekMetaTableItemCylinderStack::InitFromStr(const QString &AStr, QStringList &AStrs, const TFormatSettings &AFS)
{
    // Splits a text line of key, disabled flag, easting, northing and remark, and returns the key.
    // "B1;1;100.5;200;dry" gives the key B1, disabled, at 100.5 and 200, with the remark dry.
    // Missing fields keep the defaults set here, and a coordinate that is no number ends the
    // reading with the later fields at their defaults.
    Disabled = false;
    Easting = 0;
    Northing = 0;
    Remark.clear();
    QString result;
    AStrs.clear();
    AStrs = AStr.split(QLatin1Char(';'));
    if (AStrs.size() > 0)
        result = AStrs[0];
    if (AStrs.size() > 1)
        Disabled = AStrs[1] == QLatin1String("1");
    double v = 0;
    if (AStrs.size() > 2) {
        if (!TryStrToFloat(AStrs[2].trimmed(), v, AFS.DecimalSeparator))
            return result;
        Easting = v;
    }
    if (AStrs.size() > 3) {
        if (!TryStrToFloat(AStrs[3].trimmed(), v, AFS.DecimalSeparator))
            return result;
        Northing = v;
    }
    if (AStrs.size() > 4)
        Remark = AStrs[4];
    return result;
}

void TekMetaTableItemCylinderStack::SaveStream(TekKvCacheFile *ACacheFile)
{
    ACacheFile->WriteBoo(Disabled);
    ACacheFile->WriteDbl(Easting);
    ACacheFile->WriteDbl(Northing);
    ACacheFile->WriteStr(Remark);
}

// The counterpart of SaveStream. The key is no part of this record, and versions up to 3 hold the
// coordinates as singles.
void TekMetaTableItemCylinderStack::LoadStream(TekKvCacheFile *ACacheFile)
{
    Disabled = ACacheFile->ReadBoo();
    if (ACacheFile->VersionRead() > 3) {
        Easting = ACacheFile->ReadDbl();
        Northing = ACacheFile->ReadDbl();
    } else {
        Easting = ACacheFile->ReadSin();
        Northing = ACacheFile->ReadSin();
    }
    Remark = ACacheFile->ReadStr();
}

// ================================================================= the collection

TekKvCylinderStacks::TekKvCylinderStacks(TComponent *AOwner)
    : TekKvObject(AOwner),
      FDSStacks(std::make_unique<TekDatasetHandle>()),
      FMetaTable(std::make_unique<TekMetaTable>(this))
{
    FObjectType = TekKvObjectType::otCylStacks;
    FDisplayName = QStringLiteral("New Cylinder Stacks");
    FImageIndex = 1;
    // The handle is registered with the object here and taken out again in the destructor, before
    // its owner frees it.
    DatasetHandles().Add(FDSStacks.get());
    FGLStacks = new TGLDummyCube(this);
    AddChild(FGLStacks);
    FStacksMaterial.SetBlendingMode(TBlendingMode::bmOpaque);
    // The frame's camera is taken in the draw pass (which may not change the
    // scene); the decision and the meshes follow in the next update pass.
    FGLStacks->SetOnVisibilityDetermination([this](TGLBaseSceneObject *, const TRenderContextInfo &rci) {
        RecordView(rci);
        return true;
    });
    // The view is taken whether or not the meshes built so far lie in it:
    // culled by their bound (a camera that turned or moved away from them),
    // the group would keep the old camera, and the stacks where the camera
    // looks now would never be decided. The group bounds all stacks (see
    // UpdateStacksBound), its meshes are culled one by one.
    FGLStacks->Node()->setCullingActive(false);
    InstallUpdatePass();
}

TekKvCylinderStacks::~TekKvCylinderStacks()
{
    FStacks.clear(); // their detail nodes are children of GLStacks
    DatasetHandles().Remove(FDSStacks.get());
}

// Takes ownership and returns a plain pointer that stays valid while the stack is in the
// collection, as a growing vector moves only the owning pointers. The index is set before
// StackAdded, since a stack with a negative index is taken as not yet added.
TekKvCylinderStack *TekKvCylinderStacks::AddStack(std::unique_ptr<TekKvCylinderStack> AStack)
{
    TekKvCylinderStack *s = AStack.get();
    s->FIndex = int(FStacks.size());
    FStacks.push_back(std::move(AStack));
    StackAdded(s);
    return s;
}

// The new stack gets its scale and axis at once, while the grid is only marked, so that loading
// many stacks does not rebuild it for each one.
void TekKvCylinderStacks::StackAdded(TekKvCylinderStack *AStack)
{
    AStack->UpdateVerticalScale();
    FGridDirty = true;
}

std::unique_ptr<TekKvCylinderStack> TekKvCylinderStacks::CreateStack()
{
    return std::make_unique<TekKvCylinderStack>(this);
}

void TekKvCylinderStacks::Clear()
{
    kv::TWaitCursor wait;
    FStacks.clear();
    FActive.clear();
    FGridDirty = true;
    // The grid is rebuilt at once here instead of waiting for the mark, so nothing built from the
    // removed stacks remains.
    RebuildGrid();
}

void TekKvCylinderStacks::UpdateSettings()
{
    // Colours come first: a stack takes note of them only while its layers are shown, and
    // UpdateCommonSettings switches the layers off.
    UpdateColors();
    UpdateCommonSettings();
    UpdateCommonMaterial();
}

// Labels and extra parts take their settings when they are made, so the detail is dropped and
// built again by the next update pass with the new ones.
void TekKvCylinderStacks::UpdateCommonSettings()
{
    for (auto &s : FStacks)
        s->SetVisible_Detail_Off();
    InvalidateMeshes();
}

void TekKvCylinderStacks::UpdateCommonMaterial()
{
    InvalidateMeshes();
}

void TekKvCylinderStacks::UpdateColors()
{
    for (auto &s : FStacks)
        s->UpdateColors();
}

void TekKvCylinderStacks::UpdateInfiniteLayer()
{
    for (auto &s : FStacks)
        s->UpdateInfiniteLayer();
}

void TekKvCylinderStacks::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    for (auto &s : FStacks)
        s->UpdateVerticalScale();
    InvalidateMeshes();
    UpdateStacksBound();
}

// ---- meta table ----

void TekKvCylinderStacks::UpdateMetaTable()
{
    for (auto &s : FStacks) {
        // An empty table has no entry to update: only a stack with a remark
        // or disabled gets one.
        if (FMetaTable->Count() == 0 && s->IncExcRemark().isEmpty() && !s->Disabled())
            continue;
        const QString key = s->GetMetaTableKey();
        auto *item = static_cast<TekMetaTableItemCylinderStack *>(FMetaTable->GetMetaTableItem(key));
        // A new entry is made only for a stack that has something to keep. The raw pointer is
        // taken before the entry moves into the table, and the block below fills old and new
        // entries alike.
        if (!item && (!s->IncExcRemark().isEmpty() || s->Disabled())) {
            auto fresh = std::unique_ptr<TekMetaTableItemCylinderStack>(
                static_cast<TekMetaTableItemCylinderStack *>(CreateMetaTableItem()));
            item = fresh.get();
            FMetaTable->Add(key, std::move(fresh));
        }
        if (item) {
            item->Easting = s->Easting();
            item->Northing = s->Northing();
            item->Disabled = s->Disabled();
            item->Remark = s->IncExcRemark();
        }
    }
    // Entries whose stack was enabled again and lost its remark were updated above and are now
    // empty, so they go. Running backwards keeps a deletion from shifting entries not yet visited.
    // An entry with content stays even if its stack is not in the collection at present.
    for (int i = FMetaTable->Count() - 1; i >= 0; --i) {
        const auto *item = static_cast<const TekMetaTableItemCylinderStack *>(FMetaTable->Items(i));
        if (item->Remark.isEmpty() && !item->Disabled)
            FMetaTable->Delete(i);
    }
}

// The way back from the table to the stacks. A stack without an entry is reset, so flags left from
// earlier do not survive. With an empty table the keys need not be formed at all.
void TekKvCylinderStacks::UpdateFromMetaTable()
{
    if (FMetaTable->Count() == 0) {
        for (auto &s : FStacks) {
            s->SetDisabled(false);
            s->SetIncExcRemark(QString());
        }
        return;
    }
    for (auto &s : FStacks) {
        const auto *item =
            static_cast<const TekMetaTableItemCylinderStack *>(FMetaTable->GetMetaTableItem(s->GetMetaTableKey()));
        s->SetDisabled(item ? item->Disabled : false);
        s->SetIncExcRemark(item ? item->Remark : QString());
    }
}

// ---- XML ----

void TekKvCylinderStacks::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    // Only settings are written here; the stacks themselves go to the cache through
    // SaveStacksStream. The element names are the file format and differ in places from the
    // members, such as ProLabelsID for ProLabelID, so LoadXML has to use the same ones.
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteInteger(ObjectNode, QStringLiteral("Slices"), Slices);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("Radius"), Radius, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("MaxDist"), MaxDist, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("LayersDist"), LayersDist, 2);
    XMLWriteInteger(ObjectNode, QStringLiteral("ShowEvery"), ShowEvery);
    XMLWriteBool(ObjectNode, QStringLiteral("ShowAllClose"), ShowAllClose);
    XMLWriteInteger(ObjectNode, QStringLiteral("IndicatorColor"), IndicatorColor);
    XMLWriteString(ObjectNode, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    XMLWriteBool(ObjectNode, QStringLiteral("FitToSurface"), FitToSurface);
    XMLWriteBool(ObjectNode, QStringLiteral("FitToSurfaceOnlyNull"), FitToSurfaceOnlyNull);
    XMLWriteString(ObjectNode, QStringLiteral("DatasetName"), GetDatasetName());
    XMLWriteFloat(ObjectNode, QStringLiteral("InfiniteThickness"), FInfiniteThickness);
    XMLWriteMaterial(XMLDocument, ObjectNode, FStacksMaterial, QStringLiteral("Material"));
    FLabelTopSettings.SaveXML(XMLDocument, ObjectNode, QStringLiteral("LabelSettings"));
    FLabelLayerSettings.SaveXML(XMLDocument, ObjectNode, QStringLiteral("LabelLayerSettings"));
    XMLWriteBool(ObjectNode, QStringLiteral("IncActive"), IncActive);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProWidth"), ProWidth);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProShowEvery"), ProShowEvery);
    XMLWriteBool(ObjectNode, QStringLiteral("ProLayersOutline"), ProLayersOutline);
    XMLWriteBool(ObjectNode, QStringLiteral("ProModelsOutline"), ProModelsOutline);
    XMLWriteBool(ObjectNode, QStringLiteral("ProLabelsID"), ProLabelID);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLabelsIDHeight"), ProLabelIDHeight);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLabelsIDOffset"), ProLabelIDOffset);
    XMLWriteBool(ObjectNode, QStringLiteral("ProLabelsLayer"), ProLabelLayer);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLabelsLayerHeight"), ProLabelLayerHeight);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLabelsLayerOffset"), ProLabelLayerOffset);
    XMLWriteBool(ObjectNode, QStringLiteral("ProLabelsProj"), ProLabelProj);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLabelsProjHeight"), ProLabelProjHeight);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProLabelsProjOffset"), ProLabelProjOffset);
    XMLWriteFloat(ObjectNode, QStringLiteral("ProOpacity"), ProOpacity);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProAttribOffset"), ProAttribOffset);
    // The interpolation settings belong to the interpolation tools; they are
    // written back as they were read.
    const QDomElement interp = FInterpolationDoc.documentElement();
    // A node belongs to its document, so a deep copy is imported into the target before it is
    // appended.
    if (!interp.isNull())
        ObjectNode.appendChild(XMLDocument.importNode(interp, true));
}

void TekKvCylinderStacks::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    // Present values serve as fallbacks, so a setting missing in the file keeps what the object
    // had.
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    Slices = XMLReadInteger(n, QStringLiteral("Slices"), Slices);
    Radius = XMLReadFloat(n, QStringLiteral("Radius"), Radius, sep);
    MaxDist = XMLReadFloat(n, QStringLiteral("MaxDist"), MaxDist, sep);
    LayersDist = XMLReadFloat(n, QStringLiteral("LayersDist"), LayersDist, sep);
    // A step below 1 in the file is raised to 1, which shows each stack.
    ShowEvery = std::max(1, XMLReadInteger(n, QStringLiteral("ShowEvery"), ShowEvery));
    ShowAllClose = XMLReadBool(n, QStringLiteral("ShowAllClose"), ShowAllClose);
    IndicatorColor = XMLReadInteger(n, QStringLiteral("IndicatorColor"), IndicatorColor);
    FitToSurfaceName = XMLReadString(n, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    FitToSurface = XMLReadBool(n, QStringLiteral("FitToSurface"), FitToSurface);
    FitToSurfaceOnlyNull = XMLReadBool(n, QStringLiteral("FitToSurfaceOnlyNull"), FitToSurfaceOnlyNull);
    SetDatasetName(XMLReadString(n, QStringLiteral("DatasetName"), GetDatasetName()));
    FInfiniteThickness = XMLReadFloat(n, QStringLiteral("InfiniteThickness"), FInfiniteThickness, sep);
    XMLReadMaterial(XMLDocument, n, FStacksMaterial, QStringLiteral("Material"), sep);
    FLabelTopSettings.LoadXML(XMLDocument, n, QStringLiteral("LabelSettings"), sep);
    FLabelLayerSettings.LoadXML(XMLDocument, n, QStringLiteral("LabelLayerSettings"), sep);
    IncActive = XMLReadBool(n, QStringLiteral("IncActive"), IncActive);
    ProWidth = XMLReadInteger(n, QStringLiteral("ProWidth"), ProWidth);
    ProShowEvery = XMLReadInteger(n, QStringLiteral("ProShowEvery"), ProShowEvery);
    ProLayersOutline = XMLReadBool(n, QStringLiteral("ProLayersOutline"), ProLayersOutline);
    ProModelsOutline = XMLReadBool(n, QStringLiteral("ProModelsOutline"), ProModelsOutline);
    ProLabelID = XMLReadBool(n, QStringLiteral("ProLabelsID"), ProLabelID);
    ProLabelIDHeight = XMLReadInteger(n, QStringLiteral("ProLabelsIDHeight"), ProLabelIDHeight);
    ProLabelIDOffset = XMLReadInteger(n, QStringLiteral("ProLabelsIDOffset"), ProLabelIDOffset);
    ProLabelLayer = XMLReadBool(n, QStringLiteral("ProLabelsLayer"), ProLabelLayer);
    ProLabelLayerHeight = XMLReadInteger(n, QStringLiteral("ProLabelsLayerHeight"), ProLabelLayerHeight);
    ProLabelLayerOffset = XMLReadInteger(n, QStringLiteral("ProLabelsLayerOffset"), ProLabelLayerOffset);
    ProLabelProj = XMLReadBool(n, QStringLiteral("ProLabelsProj"), ProLabelProj);
    ProLabelProjHeight = XMLReadInteger(n, QStringLiteral("ProLabelsProjHeight"), ProLabelProjHeight);
    ProLabelProjOffset = XMLReadInteger(n, QStringLiteral("ProLabelsProjOffset"), ProLabelProjOffset);
    ProOpacity = XMLReadFloat(n, QStringLiteral("ProOpacity"), ProOpacity, sep);
    ProAttribOffset = XMLReadInteger(n, QStringLiteral("ProAttribOffset"), ProAttribOffset);
    const QDomElement interp = XMLFindChildNode(n, QStringLiteral("InterpolationSettings"));
    // Starting from a new document drops settings of an earlier load when this file has none. The
    // deep copy makes the element independent of the document being read.
    FInterpolationDoc = QDomDocument();
    if (!interp.isNull())
        FInterpolationDoc.appendChild(FInterpolationDoc.importNode(interp, true));

    const QDomElement stacks = XMLFindChildNode(n, QStringLiteral("Stacks"));
    // The stacks are optional in the XML, and without this element only the settings are loaded.
    if (stacks.isNull())
        return;
    const int total = stacks.childNodes().count();
    fProgress->Initialize(QStringLiteral("Loading ") + DisplayName(), total, 200, true, true);
    try {
        for (QDomElement s = stacks.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
            std::unique_ptr<TekKvCylinderStack> stack = CreateStack();
            stack->LoadXML(s, sep);
            AddStack(std::move(stack));
            fProgress->UpdateStatus();
            // Stopping is no error: the stacks read so far stay in the collection.
            if (fProgress->Stopped())
                break;
        }
    } catch (...) {
        // The progress window has to be closed on the failing path too, before the exception goes
        // on to the caller.
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
}

// ---- caches ----

void TekKvCylinderStacks::SaveStacksStream(TekKvCacheFile *ACacheFile)
{
    ACacheFile->WriteInt(StackCount());
    for (auto &s : FStacks)
        s->SaveStream(ACacheFile);
}

void TekKvCylinderStacks::LoadStacksStream(TekKvCacheFile *ACacheFile)
{
    const int n = ACacheFile->ReadInt();
    // The probe comes from CreateStack, as the real stacks do, so its smallest record size fits
    // what is about to be read. At 47 bytes, a count of 1,000 needs at least 47,000 bytes left in
    // the stream.
    std::unique_ptr<TekKvCylinderStack> probe = CreateStack();
    CheckCount(ACacheFile, n, probe->MinRecordSize(ACacheFile->VersionRead()), "stack");
    probe.reset();
    // About fifty refreshes of the progress window whatever the count (each
    // repaints it and runs the pending events).
    fProgress->Initialize(QStringLiteral("Loading ") + DisplayName(), n, std::max(1000, n / 50), n > 10000, true);
    try {
        // The loaded stacks are added to those already present. The count was checked above, so a
        // damaged value does not lead to a huge reservation here.
        FStacks.reserve(FStacks.size() + size_t(n));
        for (int i = 0; i < n; ++i) {
            // A stack joins the collection only after its record was read completely; if reading
            // throws, the half-filled one is freed and the earlier ones stay.
            std::unique_ptr<TekKvCylinderStack> s = CreateStack();
            s->LoadStream(ACacheFile);
            AddStack(std::move(s));
            fProgress->UpdateStatus();
            if (fProgress->Stopped())
                break;
        }
    } catch (...) {
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
}

// The stacks go to the first file of the cache manager's list and the meta table to a file of its
// own. If the list is empty, only the table is written.
void TekKvCylinderStacks::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheManager *cm = CacheManager();
    if (!cm->FileNamesShort().isEmpty()) {
        TekKvCacheFile *f = cm->GetCacheFile(cm->FileNamesShort().first(), true);
        TekKvCacheStreamGuard guard(f);
        f->StreamCreate();
        f->WriteHeader();
        SaveStacksStream(f);
        f->StreamFree();
    }
    // Must come before the table is written, since remarks and disabled flags are changed on the
    // stacks and reach the table only here.
    UpdateMetaTable();
    TekKvCacheFile *m = cm->GetCacheFile(MetaTableCacheName(), true);
    TekKvCacheStreamGuard guard(m);
    m->StreamCreate();
    m->WriteHeader();
    FMetaTable->SaveStream(m);
    m->StreamFree();
}

void TekKvCylinderStacks::LoadCache()
{
    TekKvObject::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    // This is the cache manager's version, not that of the records, which the stream functions ask
    // from the file. Version 0 has no binary table: a text table found in the local folder is
    // taken over, removed and written as cache, so the next load no longer comes this way.
    if (cm->VersionRead() == 0) {
        const QString legacy = QDir(LocalDir()).filePath(QStringLiteral("~MetaTable.txt"));
        if (!LocalDir().isEmpty() && QFileInfo::exists(legacy)) {
            try {
                FMetaTable->LoadFromFile(legacy);
            } catch (...) {
                LogCaught(QStringLiteral("TekKvCylinderStacks"), QStringLiteral("LoadCache"));
            }
            QFile::remove(legacy);
            SaveCache();
        }
        return;
    }
    // A disabled object loads no records; AfterEnabledFromCache brings a later enabled one up to
    // date.
    if (cm->VersionRead() != 1 || !Enabled())
        return;
    if (!cm->FileNamesShort().isEmpty())
        if (TekKvCacheFile *f = cm->GetCacheFile(cm->FileNamesShort().first(), false);
            f && QFileInfo::exists(f->FileNameFull())) {
            TekKvCacheStreamGuard guard(f);
            f->StreamOpen();
            f->ReadHeader();
            LoadStacksStream(f);
            f->StreamFree();
        }
    if (TekKvCacheFile *m = cm->GetCacheFile(MetaTableCacheName(), false); m && QFileInfo::exists(m->FileNameFull())) {
        TekKvCacheStreamGuard guard(m);
        m->StreamOpen();
        m->ReadHeader();
        const int count = m->ReadInt();
        CheckCount(m, count, 2 + 1 + (m->VersionRead() > 3 ? 16 : 8) + 2, "meta-table entry");
        // The count was read only to check it. The stream goes back by its 4 bytes because the
        // table's LoadStream reads it again. An entry takes at least 2 for the key, 1 for the
        // flag, 16 or 8 for the coordinates and 2 for the remark: 21 or 13 bytes.
        m->SetStreamPosition(m->StreamPosition() - 4);
        FMetaTable->LoadStream(m);
        m->StreamFree();
    }
}

void TekKvCylinderStacks::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    UpdateIndicators();
    UpdateSettings();
}

// Fitting waits for the whole project because the surface is another object, found by name.
// Elevations come first and the scale last, as it works on the inclined axis and places stacks by
// their elevation.
void TekKvCylinderStacks::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    UpdateFit();
    UpdateInclination();
    UpdateVerticalScale();
}

void TekKvCylinderStacks::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
    UpdateSettings();
}

// ---- fitting, lookup, extents ----

void TekKvCylinderStacks::UpdateFit()
{
    // The leading colons pick the global function, since the member of the same name hides it
    // here. The surface is looked up once for the whole collection.
    IekKvElevationSurface *surface = ::FindFitSurface(FitToSurfaceName, FindFitSurface);
    for (auto &s : FStacks) {
        s->SetFitted(false);
        // Each fit starts from the original elevation, so repeated fits do not build on each
        // other. A stack at 10 on a surface at 12.5 gets 12.5 and counts as fitted; with fitting
        // switched off, or where the surface has no height, it returns to 10. With
        // FitToSurfaceOnlyNull only stacks without an elevation of their own are moved.
        double elevation = s->OrigElevation();
        if (FitToSurface && surface && (!FitToSurfaceOnlyNull || s->NullElevation())) {
            double z = 0;
            if (surface->ElevationAt(s->Easting(), s->Northing(), z)) {
                elevation = z;
                s->SetFitted(true);
            }
        }
        s->SetElevation(elevation);
    }
}

// The surface is kept by name, so a rename has to be followed here or the next UpdateFit would not
// find it.
void TekKvCylinderStacks::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    FollowFitSurfaceRename(FitToSurfaceName, AKvObject, TekKvFitSurfaceMatch::fsmElevationSurface, AOldName, ANewName);
}

void TekKvCylinderStacks::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    // Other objects' changes are ignored. When it is the fitted surface, the same three steps run
    // in the same order as after loading the project.
    if (IsNamedFitSurface(AKvObject, TekKvFitSurfaceMatch::fsmElevationSurface, FitToSurfaceName)) {
        UpdateFit();
        UpdateInclination();
        UpdateVerticalScale();
    }
}

// Searches by label text, not by ID, without regard to case, and returns the first match. With
// ATrim spaces are taken out of both texts, so "mw 1" finds the label "MW1", which it does not
// without it. The returned stack stays owned by the collection.
TekKvCylinderStack *TekKvCylinderStacks::GetCylinderStack(const QString &AIDStr, bool ATrim) const
{
    auto prep = [ATrim](QString s) {
        if (ATrim) {
            s = s.trimmed();
            s.remove(QLatin1Char(' '));
        }
        return s;
    };
    const QString id = prep(AIDStr);
    for (const auto &s : FStacks)
        if (prep(s->TopLabelText()).compare(id, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

void TekKvCylinderStacks::LocateStackDlg()
{
    try {
        QString text;
        for (;;) {
            if (!InputQuery(QStringLiteral("ID"), QStringLiteral("Enter ID (top label text)"), text))
                return;
            // An empty entry asks again; only cancelling leaves the loop without a search.
            if (!text.isEmpty())
                break;
        }
        // The text as typed is tried first, so a label that matches exactly wins over one that
        // matches only without its spaces. If neither is found, the view stays where it is.
        TekKvCylinderStack *s = GetCylinderStack(text, false);
        if (!s)
            s = GetCylinderStack(text, true);
        if (IekKvSceneUi *ui = SceneUi(); ui && s)
            ui->FlyTo(s->Easting(), s->Northing(), s->Elevation());
    } catch (...) {
        LogCaught(QStringLiteral("TekKvCylinderStacks"), QStringLiteral("LocateStackDlg"));
    }
}

void TekKvCylinderStacks::UpdateExtentObject()
{
    UpdateExtentObjectInPlan(*this, FUpdatingExtent, [this](TqmExtent &e) {
        // The extent is needed in plan only, so the height is passed as 0.
        for (const auto &s : FStacks)
            e.ExpandToContain(s->Easting(), s->Northing(), 0);
    });
}

void TekKvCylinderStacks::UpdateExtentSource()
{
    UpdateExtentSourceFromDataset(*this, FUpdatingExtent, [this]() -> TekKvDataset * {
        TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
        return dm ? dm->GetDataset(GetDatasetName()) : nullptr;
    });
}

// ---- blanking ----

void TekKvCylinderStacks::Blank()
{
    TekKvObject::Blank();
    // Sets the starting state for blanking: hidden normally, shown when blanking is inversed. The
    // polygon and polyline overloads then change only the stacks they touch and leave the others
    // as set here.
    const bool visible = ProjectSettings()->BlankingInversed();
    for (auto &s : FStacks) {
        s->SetVisible(visible);
        s->SetBlanked(!visible);
    }
}

void TekKvCylinderStacks::BlankUnBlank()
{
    TekKvObject::BlankUnBlank();
    for (auto &s : FStacks) {
        s->SetVisible(true);
        s->SetBlanked(false);
    }
}

void TekKvCylinderStacks::UpdateOnlineFromDataset(TekKvDataset *ADataset)
{
    TekKvObject::UpdateOnline();
    // Without a dataset name the state left by the base class stands.
    if (GetDatasetName().isEmpty())
        return;
    OnlineStateFromDataset(ADataset, FOnline, FOnlineColor);
}

void TekKvCylinderStacks::ClearWhenDisabled()
{
    Clear();
}

// Brings stacks read late up to the state of the other load paths. The meta table comes last and
// decides over the disabled flags and remarks that the stack records brought along.
void TekKvCylinderStacks::AfterEnabledFromCache()
{
    UpdateSettings();
    UpdateFit();
    UpdateIndicators();
    UpdateInclination();
    UpdateVerticalScale();
    UpdateFromMetaTable();
}

void TekKvCylinderStacks::SubO_ClearItems()
{
    TekKvObject::SubO_ClearItems();
    for (auto &s : FStacks)
        if (TekKvStackSubItemsHost *host = s->SubItemsHost()) {
            host->SubI_ClearItems();
            // Once its items are gone the host has no use; the plain lookup in the loop creates
            // none for the stacks that never had one.
            s->FreeEmptySubItemsHost();
        }
}

void TekKvCylinderStacks::SubO_GetItemHosts(TekSubItemsHosts *ASubItemsHosts)
{
    TekKvObject::SubO_GetItemHosts(ASubItemsHosts);
    if (!ASubItemsHosts)
        return;
    // A host is created for each stack, since a refresh may put items on any of them. The empty
    // ones are freed again in SubO_AssignSubObjects, so the list handed out must not be used after
    // that.
    for (auto &s : FStacks)
        ASubItemsHosts->Add(s->SubItemsHost(true), s->IDStr());
}

void TekKvCylinderStacks::SubO_AssignSubObjects(TekSubObjects *ASubObjects)
{
    TekKvObject::SubO_AssignSubObjects(ASubObjects);
    for (auto &s : FStacks) {
        // Parts handed out for a refresh that got no items are dropped again.
        s->FreeEmptySubItemsHost();
        if (TekKvStackSubItemsHost *host = s->SubItemsHost())
            host->SubItems()->AssignSubObjects(ASubObjects);
    }
}

void TekKvCylinderStacks::SubO_DeletingObject(std::uint16_t ASubObjectID)
{
    TekKvObject::SubO_DeletingObject(ASubObjectID);
    // The count is tested first, so stacks without a host are passed over and the chained calls
    // below cannot meet a null.
    for (auto &s : FStacks)
        if (s->SubItemCount() > 0)
            s->SubItemsHost()->SubItems()->DeletingSubObject(ASubObjectID);
}

void TekKvCylinderStacks::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvObject::Blank(Blanker, PolygonCoords, ASetVisible);
    if (!PolygonCoords)
        return;
    // Stacks outside the polygon keep their state, so several polygons can be applied one after
    // the other. Visible and blanked are set as opposites.
    for (auto &s : FStacks)
        if (PointInPolygon(s->Easting(), s->Northing(), *PolygonCoords)) {
            s->SetVisible(ASetVisible);
            s->SetBlanked(!ASetVisible);
        }
}

// Tests the strip along each segment first, then circles around the vertices. For a line from (0,
// 0) to (10, 0) and radius 2, point (5, 1) lies at t = 0.5 and distance 1 and is near. Point (11,
// 1) has t = 1.1, past the end, and is near only with rounded ends, 1.41 from the last vertex.
bool KvPointNearPolyline(double AX, double AY, const TqmCoords &APolyline, double ARadius, bool ARoundedEnds)
{
    const int n = APolyline.Count();
    for (int i = 0; i + 1 < n; ++i) {
        const TqmCoord *a = APolyline[i];
        const TqmCoord *b = APolyline[i + 1];
        const double dx = b->Easting() - a->Easting(), dy = b->Northing() - a->Northing();
        const double len2 = dx * dx + dy * dy;
        // Two equal vertices would divide by zero below; the vertex test still covers that place.
        if (len2 <= 0)
            continue;
        const double t = ((AX - a->Easting()) * dx + (AY - a->Northing()) * dy) / len2;
        if (t < 0 || t > 1)
            continue;
        const double px = a->Easting() + t * dx, py = a->Northing() + t * dy;
        if (std::hypot(AX - px, AY - py) <= ARadius)
            return true;
    }
    for (int i = 0; i < n; ++i) {
        // Inner vertices are always tested, because the strips of two segments leave a gap on the
        // outer side of a bend. The two ends count only when they are rounded, so a single point
        // needs rounded ends to match at all.
        const bool inner = i > 0 && i < n - 1;
        if ((ARoundedEnds || inner)
            && std::hypot(AX - APolyline[i]->Easting(), AY - APolyline[i]->Northing()) <= ARadius)
            return true;
    }
    return false;
}

void TekKvCylinderStacks::Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double ARadius,
                                bool RoundedPolylineEnds)
{
    TekKvObject::Blank(Blanker, PolylineCoords, ASetVisible, ARadius, RoundedPolylineEnds);
    if (!PolylineCoords)
        return;
    for (auto &s : FStacks)
        if (KvPointNearPolyline(s->Easting(), s->Northing(), *PolylineCoords, ARadius, RoundedPolylineEnds)) {
            s->SetVisible(ASetVisible);
            s->SetBlanked(!ASetVisible);
        }
}

// ---- report ----

namespace {
// A field is quoted only when it holds a separator, a quote or a line break, and quotes inside it
// are doubled: 5" pipe becomes "5"" pipe". Without this a remark with a semicolon would shift the
// columns.
QString ReportField(const QString &AText)
{
    if (!AText.contains(QLatin1Char(';')) && !AText.contains(QLatin1Char('"')) && !AText.contains(QLatin1Char('\n'))
        && !AText.contains(QLatin1Char('\r')))
        return AText;
    QString t = AText;
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}
} // namespace

// Writes one line per stack with a decimal point whatever the regional settings. QSaveFile puts
// the new file in place only at commit, so a failed export leaves an existing report as it was and
// raises.
void TekKvCylinderStacks::WriteReport(const QString &AFileName) const
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot write the report ") + AFileName + QStringLiteral(": ")
                           + f.errorString());
    QByteArray out;
    out += "ID;X;Y;Z;Fitted;Disabled;Remark\r\n";
    const QChar dot = QLatin1Char('.');
    for (const auto &s : FStacks) {
        const QString line = QStringList{ReportField(s->IDStr()),
                                         FloatToStrGeneral(s->Easting(), dot),
                                         FloatToStrGeneral(s->Northing(), dot),
                                         FloatToStrGeneral(s->Elevation(), dot),
                                         s->Fitted() ? QStringLiteral("1") : QStringLiteral("0"),
                                         s->Disabled() ? QStringLiteral("1") : QStringLiteral("0"),
                                         ReportField(s->IncExcRemark())}
                                 .join(QLatin1Char(';'));
        out += kv::toAnsi(line);
        out += "\r\n";
    }
    // A short write and a failed commit are both errors; without the commit nothing would appear
    // under the file name.
    if (f.write(out) != out.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write the report ") + AFileName + QStringLiteral(": ")
                           + f.errorString());
}

void TekKvCylinderStacks::ExportReportDialog()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export Report");
    q.NameFilters = QStringList{QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = QStringLiteral("csv");
    q.ConfirmOverwrite = true;
    if (!AskFileName(q))
        return;
    // Raises when the file cannot be written, so the message below appears only after a finished
    // export.
    WriteReport(q.FileName);
    AskUser(QStringLiteral("Export complete"), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ================================================================= registration

void RegisterStacksKvObjectClasses()
{
    // Ties the class name to a factory, so that objects can be created from the name alone.
    // Projects that refer to the name depend on it staying as it is.
    RegisterKvObjectClass(QStringLiteral("TekKvCylinderStacks"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvCylinderStacks(o); });
}
