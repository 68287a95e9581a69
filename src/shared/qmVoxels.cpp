/*
 * Keeps a set of voxels (boxes with an ID) read from a data set and answers spatial questions
 * through an octree over them. UpdateVoxels creates the voxels from the records and the voxel
 * dictionary owns them; UpdateTree then spreads them over the leaves, and the query routines walk
 * down from a given node and collect hits. A leaf keeps two lists: voxels whose centre lies in it,
 * and voxels that only reach into it. Each voxel mirrors this with its leaf pointer and a count of
 * its overlap entries, so whatever changes the lists must change these too.
 */
#include "qmVoxels.h"

#include "kvWaitCursor.h"

#include "qmProgress.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

using kv::TWaitCursor;

// Turns the address into the integer key of the position map, so two entries are the same only
// when they are the same object.
inline std::int64_t PtrKey(const void *p)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p));
}

// Non-strict box test: the boxes meet (touching counts).
inline bool Meets3D(const TqmExtent &a, const TqmExtent &b)
{
    return a.MinX() <= b.MaxX() && b.MinX() <= a.MaxX() && a.MinY() <= b.MaxY() && b.MinY() <= a.MaxY()
           && a.MinZ() <= b.MaxZ() && b.MinZ() <= a.MaxZ();
}

} // namespace

// ======================================================================== TqmVoxParams

void TqmVoxParams::Assign(const TqmVoxParams *ASource)
{
    // A null source leaves the current parameters unchanged.
    if (ASource)
        *this = *ASource;
}

// ======================================================================== field values

TqmVoxelFieldValue &TqmVoxelFieldValues::Add(const QString &AFieldName, const QVariant &AValue)
{
    FItems.push_back({AFieldName, AValue, nullptr, -1});
    return FItems.back();
}

// ======================================================================== TqmVoxel

TqmVoxel::TqmVoxel(TqmVoxels *AVoxels) : FVoxels(AVoxels) {}

// Only raises the event. The voxel does not take itself out of the selection, the dictionary or
// the octree, so whoever frees it must clear those references first, as TqmVoxels::Clear does.
TqmVoxel::~TqmVoxel()
{
    if (FEvents && FEvents->OnDestroy)
        FEvents->OnDestroy(this);
}

// The flag changes before the selection dictionary and the events, so a handler sees the new
// state, and a handler that sets the same value again returns at once. A voxel with ID 0 gets the
// flag and the events but no entry in the dictionary, because TqmVoxelDict::Add refuses that ID.
void TqmVoxel::SetSelected(bool AValue)
{
    if (AValue == FSelected)
        return;
    FSelected = AValue;
    if (AValue) {
        if (FVoxels)
            FVoxels->VoxelDictSelected().Add(this);
        if (FEvents && FEvents->OnSelect)
            FEvents->OnSelect(this);
    } else {
        if (FVoxels)
            FVoxels->VoxelDictSelected().Remove(this);
        if (FEvents && FEvents->OnUnSelect)
            FEvents->OnUnSelect(this);
    }
}

// Takes a centre and full edge lengths: AX = 100 with ADX = 10 gives 95 to 105.
void TqmVoxel::InitExtent(double AX, double AY, double AZ, double ADX, double ADY, double ADZ)
{
    FExtent = TqmExtent(AX - ADX / 2, AX + ADX / 2, AY - ADY / 2, AY + ADY / 2, AZ - ADZ / 2, AZ + ADZ / 2);
}

// Shifts the box by the distance from the present centre, so its size stays the same. The octree
// is not told: the voxel remains listed at its old place until it is removed and added again.
void TqmVoxel::MoveTo(double AX, double AY, double AZ)
{
    FExtent.MoveX(AX - X());
    FExtent.MoveY(AY - Y());
    FExtent.MoveZ(AZ - Z());
}

// Reads the record the data set stands on, so the caller must position it first. Without a data
// set nothing changes.
void TqmVoxel::UpdateFromData()
{
    if (!FVoxels || !FVoxels->ClientDataset())
        return;
    const TClientDataSet *ds = FVoxels->ClientDataset();
    // A column that does not exist (index below 0) counts as 0, so a table without size columns
    // gives boxes of no size.
    auto num = [ds](int f) { return f >= 0 ? ds->AsFloat(f) : 0.0; };
    FID = FVoxels->FieldID() >= 0 ? static_cast<std::uint32_t>(ds->AsLargeInt(FVoxels->FieldID())) : 0;
    InitExtent(num(FVoxels->FieldX()), num(FVoxels->FieldY()), num(FVoxels->FieldZ()), num(FVoxels->FieldDX()),
               num(FVoxels->FieldDY()), num(FVoxels->FieldDZ()));
}

// Changes in the X, Y or Z column make the voxel read its record again; other columns only raise
// the event. The event comes last, so its handler already sees the moved box.
void TqmVoxel::FieldUpdated(int AField)
{
    // Missing columns have a negative index too; without the test for AField >= 0 an unknown field
    // would match a missing column.
    if (FVoxels && AField >= 0
        && (AField == FVoxels->FieldX() || AField == FVoxels->FieldY() || AField == FVoxels->FieldZ()))
        UpdateFromData();
    if (FEvents && FEvents->OnFieldChange)
        FEvents->OnFieldChange(this, AField);
}

// ======================================================================== TqmVoxelList

TqmVoxelList::TqmVoxelList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

// Gaps are null entries, and deleting a null pointer does nothing, so no Compact is needed here.
TqmVoxelList::~TqmVoxelList()
{
    if (FOwnsObjects)
        for (TqmVoxel *v : FItems)
            delete v;
}

// Removal leaves null gaps, which are squeezed out here in one pass when a real index is needed.
// That makes a long run of removals linear instead of moving the tail each time. Slots shift, so
// physical positions obtained earlier no longer hold; the position map is dropped, and Compacted
// lets a derived list renew its own.
void TqmVoxelList::Compact() const
{
    if (FGaps == 0)
        return;
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
    FGaps = 0;
    FPositions.reset();
    Compacted();
}

// Counts voxels, not slots: 10 slots with 3 gaps give 7.
int TqmVoxelList::Count() const
{
    return static_cast<int>(FItems.size() - FGaps);
}

// Compacts first, because only without gaps does the caller's index equal the slot. Raises
// EListError outside 0 to Count - 1.
TqmVoxel *TqmVoxelList::Items(int AIndex) const
{
    Compact();
    if (AIndex < 0 || AIndex >= static_cast<int>(FItems.size()))
        throw EListError::IndexOutOfBounds(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)];
}

// The result is the index the voxel has once the gaps are gone, while the map records the slot it
// occupies now.
int TqmVoxelList::Add(TqmVoxel *AVoxel)
{
    FItems.push_back(AVoxel);
    if (FPositions)
        FPositions->insert(PtrKey(AVoxel), static_cast<std::uint32_t>(FItems.size() - 1));
    return Count() - 1;
}

// Returns a slot in FItems, gaps included, or -1. It does not compact, so the result is an index
// for callers only after Compact, as in IndexOf.
std::int64_t TqmVoxelList::FindPhysical(TqmVoxel *AVoxel) const
{
    if (!AVoxel)
        return -1;
    // Short lists: a scan from the end (recent items are removed most often).
    if (FItems.size() < 64) {
        for (std::size_t i = FItems.size(); i-- > 0;)
            if (FItems[i] == AVoxel)
                return static_cast<std::int64_t>(i);
        return -1;
    }
    // The map is built at the first search in a list of 64 slots or more. From then on Add and
    // RemoveAt keep it up to date until Compact or Clear drops it.
    if (!FPositions) {
        FPositions = std::make_unique<kv::TIntHashMap>();
        FPositions->reserve(FItems.size());
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i])
                FPositions->insert(PtrKey(FItems[i]), static_cast<std::uint32_t>(i));
    }
    const std::uint32_t p = FPositions->find(PtrKey(AVoxel));
    return p == kv::TIntHashMap::npos ? -1 : static_cast<std::int64_t>(p);
}

// Expects a physical slot. The last slot is popped; one further up becomes a gap, so the slots of
// the other voxels, and the maps holding them, stay valid. An owning list frees the voxel, so the
// caller must not use it afterwards.
void TqmVoxelList::RemoveAt(std::size_t APhysical)
{
    TqmVoxel *v = FItems[APhysical];
    if (!v)
        return;
    // Must come before the slot changes, or the map would still lead to a removed voxel.
    if (FPositions)
        FPositions->erase(PtrKey(v));
    if (APhysical + 1 == FItems.size()) {
        FItems.pop_back();
    } else {
        FItems[APhysical] = nullptr;
        ++FGaps;
    }
    if (FOwnsObjects)
        delete v;
}

void TqmVoxelList::Delete(int AIndex)
{
    Compact();
    if (AIndex < 0 || AIndex >= static_cast<int>(FItems.size()))
        throw EListError::IndexOutOfBounds(AIndex);
    RemoveAt(static_cast<std::size_t>(AIndex));
}

// AIndex is only a hint: it is used when the voxel really is at that index, and otherwise the
// voxel is searched for. A voxel that is not in the list is ignored.
void TqmVoxelList::Delete(TqmVoxel *AVoxel, int AIndex)
{
    if (!AVoxel)
        return;
    if (AIndex >= 0) {
        // The hint counts voxels without gaps, so it can be compared with a slot only after
        // compacting.
        Compact();
        if (AIndex < static_cast<int>(FItems.size()) && FItems[static_cast<std::size_t>(AIndex)] == AVoxel) {
            RemoveAt(static_cast<std::size_t>(AIndex));
            return;
        }
    }
    const std::int64_t p = FindPhysical(AVoxel);
    if (p >= 0)
        RemoveAt(static_cast<std::size_t>(p));
}

void TqmVoxelList::Clear()
{
    if (FOwnsObjects)
        for (TqmVoxel *v : FItems)
            delete v;
    FItems.clear();
    FGaps = 0;
    FPositions.reset();
}

int TqmVoxelList::IndexOf(TqmVoxel *AVoxel) const
{
    Compact();
    const std::int64_t p = FindPhysical(AVoxel);
    return static_cast<int>(p);
}

bool TqmVoxelList::Contains(TqmVoxel *AVoxel) const
{
    return FindPhysical(AVoxel) >= 0;
}

int TqmVoxelList::SelectedCount() const
{
    int n = 0;
    ForEach([&](TqmVoxel *v) { n += v->Selected() ? 1 : 0; });
    return n;
}

double TqmVoxelList::Volume() const
{
    double sum = 0;
    ForEach([&](TqmVoxel *v) {
        // A voxel with a zero or negative edge adds nothing. Without this test two negative edges
        // would multiply to a positive volume.
        if (v->DX() > 0 && v->DY() > 0 && v->DZ() > 0)
            sum += v->DX() * v->DY() * v->DZ();
    });
    return sum;
}

// AExtentC spans the centres and AExtentV the whole boxes. A single voxel from 95 to 105 in X
// gives 100 to 100 in the first and 95 to 105 in the second.
void TqmVoxelList::GetExtent(TqmExtent &AExtentC, TqmExtent &AExtentV) const
{
    AExtentC.Clear();
    AExtentV.Clear();
    // An empty list returns both extents cleared instead of the start values MinMaxInit3D sets for
    // the search.
    if (Count() == 0)
        return;
    AExtentC.MinMaxInit3D();
    AExtentV.MinMaxInit3D();
    ForEach([&](TqmVoxel *v) {
        AExtentC.ExpandToContain(v->X(), v->Y(), v->Z());
        AExtentV.ExpandToContain(&v->Extent());
    });
}

std::vector<std::uint32_t> TqmVoxelList::GetIDs() const
{
    std::vector<std::uint32_t> ids;
    ids.reserve(static_cast<std::size_t>(Count()));
    ForEach([&](TqmVoxel *v) { ids.push_back(v->ID()); });
    return ids;
}

void TqmVoxelList::SelectAll()
{
    FIsSelectingAll = true;
    TWaitCursor cursor(Count() > 100);
    // Works on a copy, because SetSelected changes the selection dictionary and its handlers may
    // change this list. Compact runs first so that the copy holds no null entries.
    const std::vector<TqmVoxel *> items = (Compact(), FItems);
    for (TqmVoxel *v : items)
        v->SetSelected(true);
    FIsSelectingAll = false;
}

void TqmVoxelList::UnSelectAll()
{
    FIsUnselectingAll = true;
    TWaitCursor cursor(Count() > 100);
    // The copy is essential when this list is the selection dictionary itself: each
    // SetSelected(false) then removes an entry from the list being emptied.
    const std::vector<TqmVoxel *> items = (Compact(), FItems);
    for (TqmVoxel *v : items)
        v->SetSelected(false);
    FIsUnselectingAll = false;
}

// With A selected and B not, A ends up off and B on. Voxels that were selected raise OnUnSelect,
// the others OnSelect.
void TqmVoxelList::InverseSelection()
{
    TWaitCursor cursor(Count() > 100);
    Compact();
    const std::vector<TqmVoxel *> items = FItems;
    // The old states have to be noted before UnSelectAll, which wipes them.
    std::vector<std::uint8_t> was(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        was[i] = items[i]->Selected() ? 1 : 0;
    UnSelectAll();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!was[i])
            items[i]->SetSelected(true);
}

// ======================================================================== TqmVoxelDict

TqmVoxelDict::TqmVoxelDict(bool AOwnsObjects) : TqmVoxelList(AOwnsObjects) {}

TqmVoxelDict::~TqmVoxelDict() = default;

// Refuses null, ID 0 and an ID already present with -1. A refused voxel is not taken over, even by
// an owning dictionary, so the caller still has to free it.
int TqmVoxelDict::Add(TqmVoxel *AVoxel)
{
    if (!AVoxel || AVoxel->ID() == 0 || FDict.contains(AVoxel->ID()))
        return -1;
    FItems.push_back(AVoxel);
    FDict.insert(AVoxel->ID(), static_cast<std::uint32_t>(FItems.size() - 1));
    return Count() - 1;
}

// Finds the slot by ID, then checks that this very object is there, since another voxel may carry
// the same ID. The ID must therefore not change while the voxel is listed, or it is no longer
// found.
std::int64_t TqmVoxelDict::FindPhysical(TqmVoxel *AVoxel) const
{
    if (!AVoxel)
        return -1;
    const std::uint32_t p = FDict.find(AVoxel->ID());
    if (p == kv::TIntHashMap::npos || FItems[p] != AVoxel)
        return -1;
    return static_cast<std::int64_t>(p);
}

// Compacting moved the voxels to new slots, so the ID map is filled again. No entry is null at
// this point, which is why ID() can be read without a test.
void TqmVoxelDict::Compacted() const
{
    FDict.clear();
    FDict.reserve(FItems.size());
    for (std::size_t i = 0; i < FItems.size(); ++i)
        FDict.insert(FItems[i]->ID(), static_cast<std::uint32_t>(i));
}

// Goes through the overload below so that the ID map loses its entry as well. Items raises
// EListError for a bad index.
void TqmVoxelDict::Delete(int AIndex)
{
    Delete(Items(AIndex), AIndex);
}

// The index hint is not needed, because the ID map leads straight to the slot.
void TqmVoxelDict::Delete(TqmVoxel *AVoxel, int AIndex)
{
    (void)AIndex;
    const std::int64_t p = FindPhysical(AVoxel);
    if (p < 0)
        return;
    // The ID is read before RemoveAt, which frees the voxel when the dictionary owns it.
    FDict.erase(AVoxel->ID());
    RemoveAt(static_cast<std::size_t>(p));
}

void TqmVoxelDict::Clear()
{
    FDict.clear();
    TqmVoxelList::Clear();
}

// AVoxel is always written, with nullptr when the ID is unknown.
bool TqmVoxelDict::GetVoxel(std::uint32_t AID, TqmVoxel *&AVoxel) const
{
    const std::uint32_t p = FDict.find(AID);
    AVoxel = p == kv::TIntHashMap::npos ? nullptr : FItems[p];
    return AVoxel != nullptr;
}

TqmVoxel *TqmVoxelDict::GetVoxel(std::uint32_t AID) const
{
    TqmVoxel *v = nullptr;
    GetVoxel(AID, v);
    return v;
}

bool TqmVoxelDict::ContainsVoxel(std::uint32_t AID) const
{
    return FDict.contains(AID);
}

// Adds to the present selection; voxels already selected stay so, and unknown IDs are skipped.
void TqmVoxelDict::SelectVoxels(const std::vector<std::uint32_t> &AIDs)
{
    TWaitCursor cursor(AIDs.size() > 101);
    for (std::uint32_t id : AIDs)
        if (TqmVoxel *v = GetVoxel(id))
            v->SetSelected(true);
}

// ======================================================================== node list

bool TqmVoxelNodeList::Remove(TqmVoxel *AVoxel)
{
    for (std::size_t i = FItems.size(); i-- > 0;)
        if (FItems[i] == AVoxel) {
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

int TqmVoxelNodeList::IndexOf(TqmVoxel *AVoxel) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == AVoxel)
            return static_cast<int>(i);
    return -1;
}

// ======================================================================== TqmVoxelOctreeNode

TqmVoxelOctreeNode::TqmVoxelOctreeNode(TqmVoxels *AVoxelOctree, TqmVoxelOctreeNode *AParentNode, std::uint16_t ADepth)
{
    Init(AVoxelOctree, AParentNode, ADepth);
}

void TqmVoxelOctreeNode::Init(TqmVoxels *AVoxelOctree, TqmVoxelOctreeNode *AParentNode, std::uint16_t ADepth)
{
    FVoxelOctree = AVoxelOctree;
    FParentNode = AParentNode;
    FDepth = ADepth;
}

// The event is raised while the children still exist. Freeing them runs this destructor for each
// child, so the whole subtree is taken down.
TqmVoxelOctreeNode::~TqmVoxelOctreeNode()
{
    if (FEvents && FEvents->OnDestroy)
        FEvents->OnDestroy(this);
    FreeChildren();
}

void TqmVoxelOctreeNode::SetSelected(bool AValue)
{
    if (AValue == FSelected)
        return;
    FSelected = AValue;
    if (FEvents) {
        if (AValue && FEvents->OnSelect)
            FEvents->OnSelect(this);
        if (!AValue && FEvents->OnUnSelect)
            FEvents->OnUnSelect(this);
    }
}

// Looks at the direct children and counts those with entries in FVoxelListOL; voxels in FVoxelList
// make no difference here.
int TqmVoxelOctreeNode::ActiveNodes() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Items(i)->FVoxelListOL.IsEmpty() ? 0 : 1;
    return n;
}

int TqmVoxelOctreeNode::ActiveNodesRecursive() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += (Items(i)->FVoxelListOL.IsEmpty() ? 0 : 1) + Items(i)->ActiveNodesRecursive();
    return n;
}

// Allows a split only if the halves are still at least the given size. With ALodMaxHori = 10, a
// node 20 wide may be split into halves of 10, one 19 wide may not. Depth() is the vertical size
// of the box, FDepth the level in the tree.
bool TqmVoxelOctreeNode::CanSplit(double ALodMaxHori, double ALodMaxVert) const
{
    return FExtent.Width() >= 2 * ALodMaxHori && FExtent.Height() >= 2 * ALodMaxHori
           && FExtent.Depth() >= 2 * ALodMaxVert && FDepth < TqmVoxels::MaxTreeDepth;
}

void TqmVoxelOctreeNode::Split()
{
    if (FVoxelOctree)
        FVoxelOctree->SplitNode(this);
}

// Takes the child nodes away together with the traces they left in the voxels, so no voxel keeps a
// pointer to a freed node. Only direct children are handled here; deeper levels follow as each
// child's destructor calls this again. The voxels themselves are not freed and have no place in
// the tree afterwards.
void TqmVoxelOctreeNode::FreeChildren()
{
    if (!FChildren)
        return;
    // Voxels listed below lose their tree membership.
    for (int i = 0; i < 8; ++i) {
        TqmVoxelOctreeNode &c = FChildren[static_cast<std::size_t>(i)];
        // The pointer is cleared only if it names this child, so a voxel already assigned to
        // another node keeps its place.
        for (TqmVoxel *v : c.FVoxelList.Vector())
            if (v->FOctreeNode == &c)
                v->FOctreeNode = nullptr;
        for (TqmVoxel *v : c.FVoxelListOL.Vector())
            --v->FOverlapEntries;
    }
    FChildren.reset();
}

// ======================================================================== TqmVoxels: setup

TqmVoxels::TqmVoxels(void *AOwner) : FClientDataset(std::make_unique<TClientDataSet>())
{
    (void)AOwner;
}

TqmVoxels::~TqmVoxels()
{
    Clear();
}

// Moves each face inwards by D. A box narrower than 2 * D would turn inside out.
TqmExtent TqmVoxels::Shrunk(const TqmExtent &E, double D)
{
    return TqmExtent(E.MinX() + D, E.MaxX() - D, E.MinY() + D, E.MaxY() - D, E.MinZ() + D, E.MaxZ() - D);
}

// The box used for placing voxels in the tree, slightly smaller so that a voxel touching a node
// with one face is not listed there. Each side gives up 0.01, but at most a quarter of the size:
// an edge of 10 becomes 9.98, one of 0.02 loses 0.005 per side and keeps 0.01. The box can
// therefore never turn inside out, and an edge of 0 stays as it is.
TqmExtent TqmVoxels::TreeExtent(const TqmExtent &E)
{
    auto tol = [](double size) { return size > 0 ? std::min(0.01, size / 4) : 0.0; };
    const double tx = tol(E.Width()), ty = tol(E.Height()), tz = tol(E.Depth());
    return TqmExtent(E.MinX() + tx, E.MaxX() - tx, E.MinY() + ty, E.MaxY() - ty, E.MinZ() + tz, E.MaxZ() - tz);
}

void TqmVoxels::StatusText(const QString &AText)
{
    if (OnStatusText)
        OnStatusText(this, AText);
}

// The order matters: the tree and the selection only refer to voxels, so they let go before
// FVoxelDict is cleared.
void TqmVoxels::Clear()
{
    if (FRootNode) {
        ResetTreeMembership();
        FRootNode.reset();
    }
    FRootExtent.Clear();
    FVoxelExtentC.Clear();
    FVoxelExtentV.Clear();
    FVoxelDictSelected.Clear();
    FVoxelDict.Clear();
    if (FClientDataset)
        FClientDataset->Close();
}

void TqmVoxels::ClearIndex()
{
    FClientDataset->SetIndexName(QString());
    FClientDataset->ClearIndexDefs();
}

// ActivateVoxelRecord depends on this index; without an ID column no index is set and that lookup
// returns False.
void TqmVoxels::UpdateIndex()
{
    ClearIndex();
    if (FClientDataset->FindFieldIndex(FFieldNameID) >= 0) {
        FClientDataset->AddIndex(QStringLiteral("ID"), FFieldNameID, {true, true});
        FClientDataset->SetIndexName(QStringLiteral("ID"));
    }
}

// Has to run again when the columns change, because voxels read their records through these
// indexes. ID, X, Y and Z are required and raise EVoxelError when absent; the size columns may be
// missing and then read as 0.
void TqmVoxels::UpdateFieldVars()
{
    const TClientDataSet *ds = FClientDataset.get();
    FFieldID = ds->FindFieldIndex(FFieldNameID);
    FFieldX = ds->FindFieldIndex(FFieldNameX);
    FFieldY = ds->FindFieldIndex(FFieldNameY);
    FFieldZ = ds->FindFieldIndex(FFieldNameZ);
    FFieldDX = ds->FindFieldIndex(FFieldNameDX);
    FFieldDY = ds->FindFieldIndex(FFieldNameDY);
    FFieldDZ = ds->FindFieldIndex(FFieldNameDZ);
    const std::pair<int, const char *> roles[] = {{FFieldID, "ID"}, {FFieldX, "X"}, {FFieldY, "Y"}, {FFieldZ, "Z"}};
    for (const auto &[f, role] : roles)
        if (f < 0)
            throw EVoxelError(QStringLiteral("Field not found: ") + QLatin1String(role));
}

// Moves the data set to the record with this ID. Returns False when the data set is closed, has no
// index or lacks the ID.
bool TqmVoxels::ActivateVoxelRecord(std::uint32_t AID)
{
    if (!FClientDataset->Active() || FClientDataset->IndexName().isEmpty())
        return false;
    return FClientDataset->FindKey(static_cast<qint64>(AID));
}

void TqmVoxels::UpdateVoxels()
{
    // The tree lists the voxels that are freed here: it goes first (its
    // nodes let go of their voxels as they are freed), and UpdateTree builds
    // it anew.
    if (FRootNode) {
        ResetTreeMembership();
        FRootNode.reset();
    }
    FVoxelDictSelected.Clear();
    FVoxelDict.Clear();
    TClientDataSet *ds = FClientDataset.get();
    if (ds->Active() && FFieldID >= 0) {
        TWaitCursor cursor;
        ds->DisableControls();
        const qint64 total = ds->RecordCount();
        fProgress->Initialize(QStringLiteral("Updating voxels"), static_cast<int>(total), 200, total > 1000, true);
        try {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                if (!ds->IsNull(FFieldID)) {
                    auto *v = new TqmVoxel(this);
                    v->UpdateFromData();
                    // Records with ID 0 or an ID already loaded are refused and the new voxel is
                    // freed at once, so the first record with an ID wins.
                    if (FVoxelDict.Add(v) < 0)
                        delete v;
                }
                fProgress->UpdateStatus();
                // When the user stops the run, the voxels loaded so far are kept and the extents
                // below cover just those.
                if (fProgress->Stopped())
                    break;
            }
        } catch (...) {
            // The controls must be enabled again and the progress hidden before the error goes on,
            // or the data set would stay disabled.
            fProgress->Hide();
            ds->First();
            ds->EnableControls();
            throw;
        }
        fProgress->Hide();
        ds->First();
        ds->EnableControls();
    }
    UpdateExtents();
}

void TqmVoxels::UpdateExtents()
{
    FVoxelDict.GetExtent(FVoxelExtentC, FVoxelExtentV);
}

// Doubles the box around the fixed centre until it takes in all voxel boxes. With FRootRatio = 4
// the half sizes run 8 by 2, 16 by 4, 32 by 8, so the ratio of width to height stays the same,
// also in the nodes, which are halved on every axis. The number of rounds is limited for an extent
// that no box passes.
void TqmVoxels::UpdateRootExtent()
{
    double h = FRootRatio, v = 1;
    for (int i = 0; i < 2100; ++i) {
        h *= 2;
        v *= 2;
        FRootExtent = TqmExtent(FCenterX - h, FCenterX + h, FCenterY - h, FCenterY + h, FCenterZ - v, FCenterZ + v);
        if (FRootExtent.ExtentWithin3D(&FVoxelExtentV))
            return;
    }
}

void TqmVoxels::ResetTreeMembership()
{
    FVoxelDict.ForEach([](TqmVoxel *v) {
        v->FOctreeNode = nullptr;
        v->FOverlapEntries = 0;
    });
}

void TqmVoxels::EnsureRoot()
{
    if (FRootNode) {
        // The root object itself is kept and only emptied, so pointers to it and its own state
        // survive a rebuild.
        FRootNode->FChildren.reset();
        FRootNode->FVoxelList.Clear();
        FRootNode->FVoxelListOL.Clear();
    } else {
        FRootNode = std::make_unique<TqmVoxelOctreeNode>(this, nullptr, 0);
    }
    // Comes after the old nodes are gone, because freeing them still lowers the overlap counts.
    // From here each voxel starts with no leaf and a count of 0.
    ResetTreeMembership();
    UpdateExtents();
    UpdateRootExtent();
    FRootNode->FExtent = FRootExtent;
}

// Builds the tree anew from the voxels in the dictionary, with both centre and overlap entries.
// Nodes are split as they fill up.
void TqmVoxels::UpdateTree()
{
    EnsureRoot();
    TqmVoxelOctreeNode *root = FRootNode.get();
    FVoxelDict.ForEach([&](TqmVoxel *v) { UpdateTree_Add(root, v, TreeExtent(v->Extent())); });
}

void TqmVoxels::UpdateTree(double ALodMinHori, double ALodMinVert)
{
    EnsureRoot();
    TqmVoxelOctreeNode *root = FRootNode.get();
    FVoxelDict.ForEach([&](TqmVoxel *v) { UpdateTree_Add(root, v, ALodMinHori, ALodMinVert); });
}

// Descends into every node the shrunken box overlaps. In a leaf the voxel goes to FVoxelList if
// its centre is there and to FVoxelListOL otherwise, so it has one home leaf and any number of
// overlap entries.
void TqmVoxels::UpdateTree_Add(TqmVoxelOctreeNode *N, TqmVoxel *V, const TqmExtent &AExtTol)
{
    if (!N || !V || !AExtTol.Overlaps3D(&N->FExtent))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            UpdateTree_Add(&N->FChildren[static_cast<std::size_t>(i)], V, AExtTol);
        return;
    }
    if (N->FExtent.PointWithin(V->X(), V->Y(), V->Z(), true)) {
        // A full leaf is split and the voxel tried again below it. With FMaxVoxelCount = 8 the
        // ninth centre causes the split. At MaxTreeDepth the leaf takes more than the maximum;
        // without that limit, voxels with the same centre would be split forever.
        if (N->FVoxelList.Count() < FMaxVoxelCount || N->FDepth >= MaxTreeDepth) {
            N->FVoxelList.Add(V);
            V->FOctreeNode = N;
        } else {
            SplitNode(N);
            UpdateTree_Add(N, V, AExtTol);
        }
    } else {
        N->FVoxelListOL.Add(V);
        ++V->FOverlapEntries;
    }
}

// Places a voxel by its centre alone and refines the tree only where voxels are. It writes no
// overlap entries itself; those arise only when SplitNode redistributes the voxels of a full leaf.
void TqmVoxels::UpdateTree_Add(TqmVoxelOctreeNode *N, TqmVoxel *V, double ALodMinHori, double ALodMinVert)
{
    if (!N || !V || !N->FExtent.PointWithin(V->X(), V->Y(), V->Z(), true))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            UpdateTree_Add(&N->FChildren[static_cast<std::size_t>(i)], V, ALodMinHori, ALodMinVert);
        return;
    }
    const TqmExtent &e = N->FExtent;
    // Splits until the leaf is no larger than the given sizes. With ALodMinHori = 10, a leaf 16
    // wide is split and one 8 wide is kept, provided height, depth and voxel count allow it.
    if (N->FDepth < MaxTreeDepth
        && (N->FVoxelList.Count() >= FMaxVoxelCount || ALodMinHori < e.Width() || ALodMinHori < e.Height()
            || ALodMinVert < e.Depth())) {
        SplitNode(N);
        UpdateTree_Add(N, V, ALodMinHori, ALodMinVert);
    } else {
        N->FVoxelList.Add(V);
        V->FOctreeNode = N;
    }
}

// Turns a leaf into an inner node with eight children and moves its voxels down. Afterwards both
// of its lists are empty, and the other routines rely on voxels being listed only in leaves. A
// node that already has children is left alone.
void TqmVoxels::SplitNode(TqmVoxelOctreeNode *N)
{
    if (N->FChildren)
        return;
    const TqmExtent &e = N->FExtent;
    const double mx = e.MidX(), my = e.MidY(), mz = e.MidZ();
    N->FChildren.reset(new TqmVoxelOctreeNode[8]);
    for (int i = 0; i < 8; ++i) {
        TqmVoxelOctreeNode &c = N->FChildren[static_cast<std::size_t>(i)];
        c.Init(this, N, static_cast<std::uint16_t>(N->FDepth + 1));
        // The bits of the child number choose the half on each axis: child 5 (binary 101) gets the
        // upper X, lower Y and upper Z half.
        const bool ux = i & 1, uy = i & 2, uz = i & 4;
        c.FExtent = TqmExtent(ux ? mx : e.MinX(), ux ? e.MaxX() : mx, uy ? my : e.MinY(), uy ? e.MaxY() : my,
                              uz ? mz : e.MinZ(), uz ? e.MaxZ() : mz);
    }
    // Overlapping voxels go to the children they overlap.
    std::vector<TqmVoxel *> ol = N->FVoxelListOL.Vector();
    // The lists are copied and cleared before the voxels are placed again, so that no voxel is
    // listed both here and below.
    N->FVoxelListOL.Clear();
    for (std::size_t k = ol.size(); k-- > 0;) {
        TqmVoxel *v = ol[k];
        // Gives up the entry in this node; each child the box overlaps adds one. A voxel reaching
        // into three children goes from 1 to 3.
        --v->FOverlapEntries;
        const TqmExtent box = TreeExtent(v->Extent());
        for (int i = 8; i-- > 0;) {
            TqmVoxelOctreeNode &c = N->FChildren[static_cast<std::size_t>(i)];
            if (box.Overlaps3D(&c.FExtent)) {
                // The centre already failed the test for the parent, so it cannot lie in a child,
                // and the overlap list is the only choice.
                c.FVoxelListOL.Add(v);
                ++v->FOverlapEntries;
            }
        }
    }
    // Own voxels are added again below the node.
    std::vector<TqmVoxel *> own = N->FVoxelList.Vector();
    N->FVoxelList.Clear();
    for (std::size_t k = own.size(); k-- > 0;) {
        TqmVoxel *v = own[k];
        v->FOctreeNode = nullptr;
        // The node has children now, so this call passes the voxel on to them. If all centres fall
        // into one child, that child may be split in turn.
        UpdateTree_Add(N, v, TreeExtent(v->Extent()));
    }
}

// Takes the voxel out of its home leaf, found directly through its pointer. Overlap entries stay;
// UpdateTree_RemoveOverlaps clears those.
void TqmVoxels::UpdateTree_Remove(TqmVoxel *AVoxel)
{
    if (!AVoxel || !AVoxel->FOctreeNode)
        return;
    AVoxel->FOctreeNode->FVoxelList.Remove(AVoxel);
    AVoxel->FOctreeNode = nullptr;
}

// Follows only nodes the box meets, and stops as soon as the count says no entries are left.
// Touching nodes are visited as well, which the stricter test used for adding would leave out.
void TqmVoxels::RemoveOverlapsFrom(TqmVoxelOctreeNode *N, TqmVoxel *V, const TqmExtent &ABox)
{
    if (V->FOverlapEntries <= 0 || !Meets3D(ABox, N->FExtent))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            RemoveOverlapsFrom(&N->FChildren[static_cast<std::size_t>(i)], V, ABox);
        return;
    }
    while (N->FVoxelListOL.Remove(V))
        --V->FOverlapEntries;
}

// Searches all leaves, which costs far more, and likewise ends early once the count reaches 0.
void TqmVoxels::RemoveOverlapsEverywhere(TqmVoxelOctreeNode *N, TqmVoxel *V)
{
    if (V->FOverlapEntries <= 0)
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            RemoveOverlapsEverywhere(&N->FChildren[static_cast<std::size_t>(i)], V);
        return;
    }
    while (N->FVoxelListOL.Remove(V))
        --V->FOverlapEntries;
}

void TqmVoxels::UpdateTree_RemoveOverlaps(TqmVoxel *AVoxel)
{
    if (!AVoxel || AVoxel->FOverlapEntries <= 0 || !FRootNode)
        return;
    // First where its box says it is; a voxel moved since it entered the tree is
    // looked for everywhere.
    RemoveOverlapsFrom(FRootNode.get(), AVoxel, TreeExtent(AVoxel->Extent()));
    if (AVoxel->FOverlapEntries > 0)
        RemoveOverlapsEverywhere(FRootNode.get(), AVoxel);
    AVoxel->FOverlapEntries = 0;
}

// Splits evenly down to the given size, whether or not there are voxels. With ALodMaxHori = 10 a
// node 40 wide ends in leaves 10 wide, if the vertical size and the depth limit allow it. Nodes
// already split are kept and refined further below.
void TqmVoxels::SplitToLOD(TqmVoxelOctreeNode *N, double ALodMaxHori, double ALodMaxVert)
{
    if (!N || !N->CanSplit(ALodMaxHori, ALodMaxVert))
        return;
    SplitNode(N);
    for (int i = 0; i < 8; ++i) {
        TqmVoxelOctreeNode *c = &N->FChildren[static_cast<std::size_t>(i)];
        if (c->CanSplit(ALodMaxHori, ALodMaxVert))
            SplitToLOD(c, ALodMaxHori, ALodMaxVert);
    }
}

// ======================================================================== queries

void TqmVoxels::QueryNodesC(TqmVoxelOctreeNodes &R, TqmVoxelOctreeNode *N, int AMin, bool AIncHighLevel)
{
    if (!N)
        return;
    if (N->FChildren) {
        if (AIncHighLevel)
            R.Add(N);
        for (int i = 0; i < 8; ++i)
            QueryNodesC(R, &N->FChildren[static_cast<std::size_t>(i)], AMin, AIncHighLevel);
    } else if (N->FVoxelList.Count() >= AMin) {
        R.Add(N);
    }
}

// Like QueryNodesC, but a leaf also qualifies through its overlap entries. The two counts are
// compared separately: with AMin = 3, two centres and two overlaps are not enough.
void TqmVoxels::QueryNodesV(TqmVoxelOctreeNodes &R, TqmVoxelOctreeNode *N, int AMin, bool AIncHighLevel)
{
    if (!N)
        return;
    if (N->FChildren) {
        if (AIncHighLevel)
            R.Add(N);
        for (int i = 0; i < 8; ++i)
            QueryNodesV(R, &N->FChildren[static_cast<std::size_t>(i)], AMin, AIncHighLevel);
    } else if (N->FVoxelList.Count() >= AMin || N->FVoxelListOL.Count() >= AMin) {
        R.Add(N); // each leaf is visited once, so it is never in the result twice
    }
}

void TqmVoxels::QueryNodesC(TqmVoxelOctreeNodes &R, TqmVoxelOctreeNode *N, int AMin, const TqmExtent &AExtent,
                            bool AUsePointInside, bool AUseExtentIntersect)
{
    if (!N || !N->FExtent.Overlaps3D(&AExtent))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            QueryNodesC(R, &N->FChildren[static_cast<std::size_t>(i)], AMin, AExtent, AUsePointInside,
                        AUseExtentIntersect);
        return;
    }
    if (N->FVoxelList.Count() < AMin)
        return;
    // The centre of the node is tested first, and OnExtentIntersects is asked only if that fails.
    // Without AUsePointInside every leaf passes here and AUseExtentIntersect has no effect.
    bool pass = true;
    if (AUsePointInside)
        pass = PointInside(N->FExtent.MidX(), N->FExtent.MidY(), N->FExtent.MidZ());
    if (!pass && AUseExtentIntersect) {
        bool intersects = false;
        if (OnExtentIntersects)
            OnExtentIntersects(N->FExtent, intersects);
        pass = intersects;
    }
    if (pass)
        R.Add(N);
}

void TqmVoxels::QueryNodes_NoChildren(TqmVoxelOctreeNodes &R, TqmVoxelOctreeNode *N)
{
    if (!N)
        return;
    if (!N->FChildren) {
        R.Add(N);
        return;
    }
    for (int i = 0; i < 8; ++i)
        QueryNodes_NoChildren(R, &N->FChildren[static_cast<std::size_t>(i)]);
}

bool TqmVoxels::PointInside(double AX, double AY, double AZ)
{
    bool inside = true; // without a region handler every point counts as inside
    if (OnPointInside) {
        // A handler has to set the value to true itself; if it leaves it alone, the point counts
        // as outside.
        inside = false;
        OnPointInside(AX, AY, AZ, inside);
    }
    return inside;
}

bool TqmVoxels::ExtentIsVoid1(const TqmExtent &AExtent)
{
    // True is the answer both without a handler and when the handler changes nothing, so a handler
    // has to clear it for an extent that is not void.
    bool isVoid = true;
    if (OnExtentIsVoid1)
        OnExtentIsVoid1(AExtent, isVoid);
    return isVoid;
}

// Collects the voxels whose centre lies in the extent. Overlap lists are not needed, because each
// centre is listed in its home leaf.
void TqmVoxels::QueryVoxelsC_Extent(TqmVoxelDict &D, TqmVoxelOctreeNode *N, const TqmExtent &E, bool AUsePointInside)
{
    // Centres on the border count, so nodes that only touch the extent are visited too.
    if (!N || !Meets3D(N->FExtent, E))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            QueryVoxelsC_Extent(D, &N->FChildren[static_cast<std::size_t>(i)], E, AUsePointInside);
        return;
    }
    for (TqmVoxel *v : N->FVoxelList.Vector()) {
        if (!E.PointWithin(v->X(), v->Y(), v->Z(), false))
            continue;
        if (AUsePointInside && !PointInside(v->X(), v->Y(), v->Z()))
            continue;
        // The dictionary refuses IDs it already holds, so results of several queries can be
        // gathered in one without duplicates; voxels with ID 0 are left out.
        D.Add(v);
    }
}

// Follows a single path to the one leaf holding the point and tests both of its lists, since a
// voxel covering the point may have its centre in another leaf. A point outside the start node
// finds nothing.
void TqmVoxels::QueryVoxelsV_Coord(TqmVoxelDict &D, TqmVoxelOctreeNode *N, const TqmCoord &C)
{
    const double x = C.Easting(), y = C.Northing(), z = C.Elevation();
    while (N && N->FExtent.PointWithin(x, y, z, true)) {
        if (!N->FChildren) {
            for (TqmVoxel *v : N->FVoxelList.Vector())
                if (v->Extent().PointWithin(x, y, z, true))
                    D.Add(v);
            for (TqmVoxel *v : N->FVoxelListOL.Vector())
                if (v->Extent().PointWithin(x, y, z, true))
                    D.Add(v);
            return;
        }
        TqmVoxelOctreeNode *next = nullptr;
        for (int i = 0; i < 8 && !next; ++i)
            if (N->FChildren[static_cast<std::size_t>(i)].FExtent.PointWithin(x, y, z, true))
                next = &N->FChildren[static_cast<std::size_t>(i)];
        N = next;
    }
}

// A large voxel can turn up in several leaves; the dictionary keeps it once.
void TqmVoxels::QueryVoxelsV_Extent(TqmVoxelDict &D, TqmVoxelOctreeNode *N, const TqmExtent &E)
{
    if (!N || !N->FExtent.Overlaps3D(&E))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            QueryVoxelsV_Extent(D, &N->FChildren[static_cast<std::size_t>(i)], E);
        return;
    }
    for (TqmVoxel *v : N->FVoxelList.Vector())
        if (v->Extent().Overlaps3D(&E))
            D.Add(v);
    for (TqmVoxel *v : N->FVoxelListOL.Vector())
        if (v->Extent().Overlaps3D(&E))
            D.Add(v);
}

void TqmVoxels::QueryVoxelsV_Extent(TqmVoxelDict &D, TqmVoxelOctreeNode *N, const TqmExtent &E, bool AUseOverlapAll)
{
    if (!N || !N->FExtent.Overlaps3D(&E))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            QueryVoxelsV_Extent(D, &N->FChildren[static_cast<std::size_t>(i)], E, AUseOverlapAll);
        return;
    }
    auto take = [&](TqmVoxel *v) {
        if (!v->Extent().Overlaps3D(&N->FExtent))
            return;
        if (AUseOverlapAll) {
            // Without a handler every voxel passes. With one, the value starts as false and the
            // handler must set it to true for the voxel to be taken.
            bool overlapAll = true, intersects = false;
            if (OnExtentOverlapAll) {
                overlapAll = false;
                OnExtentOverlapAll(v->Extent(), overlapAll, intersects);
            }
            if (!overlapAll)
                return;
        }
        D.Add(v);
    };
    for (TqmVoxel *v : N->FVoxelList.Vector())
        take(v);
    for (TqmVoxel *v : N->FVoxelListOL.Vector())
        take(v);
}

void TqmVoxels::QueryVoxelsV_HorizontalPlane(TqmVoxelDict &D, TqmVoxelOctreeNode *N, double AMinX, double AMaxX,
                                             double AMinY, double AMaxY, double AElevation)
{
    // The plane becomes a slab 0.02 thick, since a box without thickness has no volume to overlap.
    // At elevation 100 it runs from 99.99 to 100.01, so voxels from 90 to 100 and from 100 to 110
    // are both found.
    QueryVoxelsV_Extent(D, N, TqmExtent(AMinX, AMaxX, AMinY, AMaxY, AElevation - 0.01, AElevation + 0.01));
}

void TqmVoxels::QueryVoxelsV_VerticalPlane(TqmVoxelDict &D, TqmVoxelOctreeNode *N, const TqmCoord &Lo1,
                                           const TqmCoord &Lo2, const TqmCoord &Up1, const TqmCoord &Up2)
{
    // X and Y are sorted, but the elevations are used as given, so Lo1 must not lie above Up1. Up1
    // supplies nothing but its elevation.
    TqmExtent box(std::min(Lo1.Easting(), Lo2.Easting()), std::max(Lo1.Easting(), Lo2.Easting()),
                  std::min(Lo1.Northing(), Lo2.Northing()), std::max(Lo1.Northing(), Lo2.Northing()), Lo1.Elevation(),
                  Up1.Elevation());
    // A wall parallel to an axis has no thickness across it; widening gives the overlap test
    // something to meet. A width of 0 becomes 0.02.
    if (box.Width() <= 1) {
        box.SetMinX(box.MinX() - 0.01);
        box.SetMaxX(box.MaxX() + 0.01);
    }
    if (box.Height() <= 1) {
        box.SetMinY(box.MinY() - 0.01);
        box.SetMaxY(box.MaxY() + 0.01);
    }
    if (box.Depth() <= 1) {
        box.SetMinZ(box.MinZ() - 0.01);
        box.SetMaxZ(box.MaxZ() + 0.01);
    }
    // Subtracting in double before narrowing to float keeps small differences between large
    // coordinates.
    const float a[3] = {float(Lo2.Easting() - Lo1.Easting()), float(Lo2.Northing() - Lo1.Northing()),
                        float(Lo2.Elevation() - Lo1.Elevation())};
    const float b[3] = {float(Up2.Easting() - Lo1.Easting()), float(Up2.Northing() - Lo1.Northing()),
                        float(Up2.Elevation() - Lo1.Elevation())};
    // The cross product of the two edges from Lo1 is the normal of the plane. Lo1 (0,3,0), Lo2
    // (10,3,0) and Up2 (10,3,5) give (0,-50,0), scaled to (0,-1,0), and d = 3 below, so that
    // normal times point plus d is 0 on the plane.
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners on one line give length 0; the normal then stays zero instead of being divided by 0.
    if (len > 0)
        for (float &c : n)
            c /= len;
    const float d = -(n[0] * float(Lo1.Easting()) + n[1] * float(Lo1.Northing()) + n[2] * float(Lo1.Elevation()));
    QueryVoxelsV_ExtentPlane(D, N, box, n, d);
}

// The plane guides the descent and the box E limits the result to the wall's own area, because the
// plane itself has no end.
void TqmVoxels::QueryVoxelsV_ExtentPlane(TqmVoxelDict &D, TqmVoxelOctreeNode *N, const TqmExtent &E,
                                         const float APlaneNormal[3], float APlaneD)
{
    if (!N || !N->FExtent.Intersects(APlaneNormal, APlaneD))
        return;
    if (N->FChildren) {
        for (int i = 0; i < 8; ++i)
            QueryVoxelsV_ExtentPlane(D, &N->FChildren[static_cast<std::size_t>(i)], E, APlaneNormal, APlaneD);
        return;
    }
    auto take = [&](TqmVoxel *v) {
        if (v->Extent().Intersects(APlaneNormal, APlaneD) && v->Extent().Overlaps3D(&E))
            D.Add(v);
    };
    for (TqmVoxel *v : N->FVoxelList.Vector())
        take(v);
    for (TqmVoxel *v : N->FVoxelListOL.Vector())
        take(v);
}

void TqmVoxels::QueryVoxelsV_VerticalCylinder(TqmVoxelDict &D, TqmVoxelOctreeNode *N, double ACenterX, double ACenterY,
                                              double AMinZ, double AMaxZ, double ARadius)
{
    // Must not own its voxels, or they would be freed when it goes out of scope. It holds the hits
    // of the box around the cylinder, each once, for the exact test that follows.
    TqmVoxelDict tmp(false);
    QueryVoxelsV_Extent(
        tmp, N,
        TqmExtent(ACenterX - ARadius, ACenterX + ARadius, ACenterY - ARadius, ACenterY + ARadius, AMinZ, AMaxZ));
    tmp.ForEach([&](TqmVoxel *v) {
        if (v->Extent().Intersects(ACenterX, ACenterY, AMinZ, AMaxZ, ARadius))
            D.Add(v);
    });
}

TqmVoxel *TqmVoxels::GetVoxel(double AEasting, double ANorthing, double AElevation)
{
    // The first voxel the point query would return, without collecting the others.
    TqmVoxelOctreeNode *N = FRootNode.get();
    const double x = AEasting, y = ANorthing, z = AElevation;
    while (N && N->FExtent.PointWithin(x, y, z, true)) {
        if (!N->FChildren) {
            // Home voxels come before overlapping ones, the order of QueryVoxelsV_Coord. ID 0 is
            // skipped because a result dictionary would refuse it as well.
            for (TqmVoxel *v : N->FVoxelList.Vector())
                if (v->ID() != 0 && v->Extent().PointWithin(x, y, z, true))
                    return v;
            for (TqmVoxel *v : N->FVoxelListOL.Vector())
                if (v->ID() != 0 && v->Extent().PointWithin(x, y, z, true))
                    return v;
            return nullptr;
        }
        TqmVoxelOctreeNode *next = nullptr;
        for (int i = 0; i < 8 && !next; ++i)
            if (N->FChildren[static_cast<std::size_t>(i)].FExtent.PointWithin(x, y, z, true))
                next = &N->FChildren[static_cast<std::size_t>(i)];
        N = next;
    }
    return nullptr;
}

// Counts the node itself and everything below it: a root split once gives 9.
int TqmVoxels::CountNodes(TqmVoxelOctreeNode *N) const
{
    if (!N)
        return 0;
    int n = 1;
    for (int i = 0; i < N->Count(); ++i)
        n += CountNodes(N->Items(i));
    return n;
}
