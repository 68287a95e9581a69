// Editing operations of the voxel model: single voxels and their records,
// voxelation, cut-out, cell merging and joins.
#include "qmVoxels.h"

#include "kvWaitCursor.h"

#include "kvFormatSettings.h"
#include "qmProgress.h"

#include "kvUserQuestion.h"
#include <QCursor>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

using kv::TWaitCursor;

// Data-set controls disabled while alive.
class TControlsOff
{
public:
    // Accepts null and then does nothing. Guards can nest, for example JoinVoxels holds one while
    // UpdateVoxelRecord takes another, so every disable has to be matched by exactly one enable.
    explicit TControlsOff(TDataSet *ADataSet) : FDataSet(ADataSet)
    {
        if (FDataSet)
            FDataSet->DisableControls();
    }
    ~TControlsOff()
    {
        if (FDataSet)
            FDataSet->EnableControls();
    }
    // A copied guard would call EnableControls a second time for a single DisableControls.
    TControlsOff(const TControlsOff &) = delete;
    TControlsOff &operator=(const TControlsOff &) = delete;

private:
    // Borrowed pointer; the data set has to outlive the guard.
    TDataSet *FDataSet;
};

// Formats with one decimal, then swaps the point that QString::number writes for the separator
// from the program settings: 12.34 gives "12.3", or "12,3" where the separator is a comma.
QString Percent(double AValue)
{
    QString s = QString::number(AValue, 'f', 1);
    s.replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
    return s;
}

// A confirm callback takes precedence and its answer is final; the message box is used only when
// there is no callback and a user can be asked.
bool AskYesNo(const TqmVoxels::TConfirmEvent &AConfirm, const QString &AText)
{
    if (AConfirm)
        return AConfirm(AText);
    // Nobody to ask: the answer is No.
    if (!CanAskUser())
        return false;
    return AskUser(AText, TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

} // namespace

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. nearbyint follows the current
// floating-point rounding mode, so the result depends on that mode being left at its default.
std::int64_t TqmVoxels::RoundHalfEven(double AValue)
{
    return static_cast<std::int64_t>(std::nearbyint(AValue)); // default rounding: halves to even
}

// Multiplies the rounded number of cells per axis. With a 10 by 10 by 3 extent, H = 4 and V = 1,
// each horizontal axis gives 2.5, rounded to 2, so the result is 2 * 2 * 3 = 12. Negative sizes
// count as 0 cells.
std::int64_t TqmVoxels::LatticeCellCount(const TqmExtent &E, double H, double V)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(H > 0) || !(V > 0))
        return 0;
    const std::int64_t nx = std::max<std::int64_t>(0, RoundHalfEven(E.Width() / H));
    const std::int64_t ny = std::max<std::int64_t>(0, RoundHalfEven(E.Height() / H));
    const std::int64_t nz = std::max<std::int64_t>(0, RoundHalfEven(E.Depth() / V));
    return nx * ny * nz;
}

// ======================================================================== single voxels

TqmVoxel *TqmVoxels::CreateVoxel(std::uint32_t AID, double AX, double AY, double AZ, double ADX, double ADY, double ADZ)
{
    // Creates the object only: no record is written and the voxel is not yet in FVoxelDict. The
    // caller takes it over and is expected to add it.
    auto *v = new TqmVoxel(this);
    v->SetID(AID);
    v->InitExtent(AX, AY, AZ, ADX, ADY, ADZ);
    return v;
}

// Writes the record for a voxel that need not exist as an object yet. With an inactive data set it
// returns silently, so a model can hold voxels without records.
void TqmVoxels::AppendVoxelRecord(std::uint32_t AID, double AX, double AY, double AZ, double ADX, double ADY,
                                  double ADZ)
{
    TClientDataSet *ds = FClientDataset.get();
    if (!ds->Active())
        return;
    TControlsOff off(ds);
    ds->Append();
    try {
        ds->SetAsLargeInt(FFieldID, AID);
        ds->SetAsFloat(FFieldX, AX);
        ds->SetAsFloat(FFieldY, AY);
        ds->SetAsFloat(FFieldZ, AZ);
        // The size columns are optional; a negative index means the data set has no such field. ID
        // and centre are written without that test.
        if (FFieldDX >= 0)
            ds->SetAsFloat(FFieldDX, ADX);
        if (FFieldDY >= 0)
            ds->SetAsFloat(FFieldDY, ADY);
        if (FFieldDZ >= 0)
            ds->SetAsFloat(FFieldDZ, ADZ);
        // Preset attribute values for new voxels. Names that the data set does not have are
        // skipped.
        for (int i = 0; i < FNewVoxelFieldValues.Count(); ++i) {
            const TqmVoxelFieldValue &fv = FNewVoxelFieldValues.Items(i);
            const int f = ds->FindFieldIndex(fv.FieldName);
            if (f >= 0)
                ds->SetValue(f, fv.FieldValue);
        }
        ds->Post();
    } catch (...) {
        // Drops the half-filled row, so that the data set is not left in insert state when the
        // exception reaches the caller.
        ds->Cancel();
        throw;
    }
}

// Creates record and voxel together. Returns null when no ID source is set, or when the ID it
// delivers is 0 or already taken. The voxel is not placed in the octree here; the callers run
// UpdateTree once after adding their whole batch.
TqmVoxel *TqmVoxels::AddNewVoxel(const TqmExtent &E)
{
    if (!OnGetNextID)
        return nullptr;
    std::uint32_t id = 0;
    OnGetNextID(this, id);
    if (id == 0 || FVoxelDict.ContainsVoxel(id))
        return nullptr;
    // The record comes first: if writing it throws, no voxel object has been created that would
    // need cleaning up.
    AppendVoxelRecord(id, E.MidX(), E.MidY(), E.MidZ(), E.Width(), E.Height(), E.Depth());
    TqmVoxel *v = CreateVoxel(id, E.MidX(), E.MidY(), E.MidZ(), E.Width(), E.Height(), E.Depth());
    FVoxelDict.Add(v);
    // One extent grows by the centre point, the other by the whole box, so the two differ at the
    // model's edge by half a voxel.
    FVoxelExtentC.ExpandToContain(v->X(), v->Y(), v->Z());
    FVoxelExtentV.ExpandToContain(&v->Extent());
    return v;
}

// Writes position and size back to the voxel's record and leaves the attribute fields alone. Does
// nothing if the record cannot be made current.
void TqmVoxels::UpdateVoxelRecord(TqmVoxel *AVoxel)
{
    if (!AVoxel || !ActivateVoxelRecord(AVoxel->ID()))
        return;
    TClientDataSet *ds = FClientDataset.get();
    TControlsOff off(ds);
    ds->Edit();
    try {
        ds->SetAsFloat(FFieldX, AVoxel->X());
        ds->SetAsFloat(FFieldY, AVoxel->Y());
        ds->SetAsFloat(FFieldZ, AVoxel->Z());
        if (FFieldDX >= 0)
            ds->SetAsFloat(FFieldDX, AVoxel->DX());
        if (FFieldDY >= 0)
            ds->SetAsFloat(FFieldDY, AVoxel->DY());
        if (FFieldDZ >= 0)
            ds->SetAsFloat(FFieldDZ, AVoxel->DZ());
        ds->Post();
    } catch (...) {
        ds->Cancel();
        throw;
    }
}

// Changes the centre and the record, but not the voxel's place in the octree; that is left to the
// caller.
void TqmVoxels::MoveToCoord(TqmVoxel *AVoxel, double AX, double AY, double AZ)
{
    if (!AVoxel)
        return;
    AVoxel->MoveTo(AX, AY, AZ);
    UpdateVoxelRecord(AVoxel);
}

void TqmVoxels::MoveToExtent(TqmVoxel *AVoxel, const TqmExtent &AExtent)
{
    if (!AVoxel)
        return;
    // Replaces centre and size at once. As with MoveToCoord, the octree is not updated here.
    AVoxel->Extent() = AExtent;
    UpdateVoxelRecord(AVoxel);
}

void TqmVoxels::DeleteVoxelRecord(std::uint32_t AID)
{
    if (ActivateVoxelRecord(AID))
        FClientDataset->Delete();
}

// The order matters: selection, tree and overlap lists let go of the voxel first, the event then
// still receives a live object, and the record is deleted while the ID can still be read. The
// pointer is invalid after the call.
void TqmVoxels::DeleteVoxel(TqmVoxel *AVoxel, bool ADeleteVoxelRecord)
{
    if (!AVoxel)
        return;
    AVoxel->SetSelected(false);
    UpdateTree_Remove(AVoxel);
    // Its overlap-list entries must not outlive it.
    UpdateTree_RemoveOverlaps(AVoxel);
    if (OnDeletingVoxel)
        OnDeletingVoxel(AVoxel);
    if (ADeleteVoxelRecord)
        DeleteVoxelRecord(AVoxel->ID());
    // Voxels that were never put into the dictionary, or were already taken out of it, have no
    // other owner here and are deleted directly.
    if (FVoxelDict.Contains(AVoxel))
        FVoxelDict.Remove(AVoxel); // frees it
    else
        delete AVoxel;
}

void TqmVoxels::DeleteVoxels(const std::vector<std::uint32_t> &AIDs)
{
    TWaitCursor cursor(FVoxelDictSelected.Count() > 100);
    TControlsOff off(FClientDataset.get());
    // Each ID is looked up at the moment of its deletion, so unknown and repeated IDs are simply
    // passed over.
    for (std::uint32_t id : AIDs)
        if (TqmVoxel *v = FVoxelDict.GetVoxel(id))
            DeleteVoxel(v);
    // Run once after the whole batch instead of after each voxel.
    UpdateTree();
}

void TqmVoxels::DeleteVoxels(TqmVoxelList &AVoxelList)
{
    TWaitCursor cursor(AVoxelList.Count() > 100);
    TControlsOff off(FClientDataset.get());
    // Works from a copy of the pointers, because DeleteVoxel changes the containers that the list
    // may be or depend on.
    std::vector<TqmVoxel *> items;
    items.reserve(static_cast<std::size_t>(AVoxelList.Count()));
    AVoxelList.ForEach([&](TqmVoxel *v) { items.push_back(v); });
    // The main dictionary is exempt: DeleteVoxel still needs to find each voxel there in order to
    // free it.
    if (!AVoxelList.OwnsObjects() && &AVoxelList != &FVoxelDict)
        AVoxelList.Clear(); // its voxels are freed below
    for (std::size_t i = items.size(); i-- > 0;)
        DeleteVoxel(items[i]);
    UpdateTree();
}

// Copies the selection before deleting, since DeleteVoxel deselects each voxel as it goes and the
// selection must not change while it is being walked.
void TqmVoxels::DeleteSelectedVoxels()
{
    TqmVoxelList list(false);
    std::vector<TqmVoxel *> sel;
    FVoxelDictSelected.ForEach([&](TqmVoxel *v) { sel.push_back(v); });
    for (std::size_t i = sel.size(); i-- > 0;)
        if (sel[i]->Selected())
            list.Add(sel[i]);
    DeleteVoxels(list);
}

// Sets the given values on the selected voxels. With AFireUpdateEvent each field is posted on its
// own and FieldUpdated is called after it, so three values mean three posts per voxel; without it,
// all values share one post.
void TqmVoxels::UpdateVoxelRecords(const TqmVoxelFieldValues &AFieldValues, bool AFireUpdateEvent)
{
    TClientDataSet *ds = FClientDataset.get();
    TControlsOff off(ds);
    std::vector<TqmVoxel *> sel;
    FVoxelDictSelected.ForEach([&](TqmVoxel *v) { sel.push_back(v); });
    fProgress->Initialize(QStringLiteral("Updating voxel attributes"), static_cast<int>(sel.size()), 200, true, true);
    try {
        for (TqmVoxel *v : sel) {
            if (ActivateVoxelRecord(v->ID())) {
                if (AFireUpdateEvent) {
                    for (int i = 0; i < AFieldValues.Count(); ++i) {
                        const TqmVoxelFieldValue &fv = AFieldValues.Items(i);
                        const int f = ds->FindFieldIndex(fv.FieldName);
                        if (f < 0)
                            continue;
                        ds->Edit();
                        ds->SetValue(f, fv.FieldValue);
                        ds->Post();
                        // Called after Post, so whatever reacts to the change finds the new value
                        // already stored.
                        v->FieldUpdated(f);
                    }
                } else {
                    ds->Edit();
                    for (int i = 0; i < AFieldValues.Count(); ++i) {
                        const TqmVoxelFieldValue &fv = AFieldValues.Items(i);
                        const int f = ds->FindFieldIndex(fv.FieldName);
                        if (f >= 0)
                            ds->SetValue(f, fv.FieldValue);
                    }
                    ds->Post();
                }
            }
            fProgress->UpdateStatus();
            // Stopping ends the loop between voxels; records already posted keep their new values.
            if (fProgress->Stopped())
                break;
        }
    } catch (...) {
        // Cancels only the edit in progress. Earlier posts remain.
        ds->Cancel();
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
}

// Copies the attribute fields from one voxel's record to the other's, leaving ID, centre and size
// of the target as they are.
void TqmVoxels::CopyParameters(TqmVoxel *AVoxelFrom, TqmVoxel *AVoxelTo)
{
    if (!AVoxelFrom || !AVoxelTo || !ActivateVoxelRecord(AVoxelFrom->ID()))
        return;
    TClientDataSet *ds = FClientDataset.get();
    TControlsOff off(ds);
    // Optional size fields that are absent contribute a negative index here, which matches no real
    // field and so has no effect on the filter.
    const int geometry[] = {FFieldID, FFieldX, FFieldY, FFieldZ, FFieldDX, FFieldDY, FFieldDZ};
    auto attribute = [&](int f) {
        return std::find(std::begin(geometry), std::end(geometry), f) == std::end(geometry);
    };
    // The data set has a single current record, so the source values are parked in a one-row
    // temporary set before the target record is made current.
    TClientDataSet tmp;
    tmp.CopyFieldDefs(*ds);
    tmp.CreateDataSet();
    tmp.Append();
    tmp.AssignFieldsByName(*ds, attribute);
    tmp.Post();
    if (!ActivateVoxelRecord(AVoxelTo->ID()))
        return;
    ds->Edit();
    try {
        ds->AssignFieldsByName(tmp, attribute);
        ds->Post();
    } catch (...) {
        ds->Cancel();
        throw;
    }
}

// ======================================================================== voxelation

void TqmVoxels::Voxelate(const TqmExtent &AExtent, const TqmVoxParams &P, TqmVoxelList &AVoxelsAdded)
{
    switch (P.VoxMethod()) {
    case TVoxlationMethod::ovmFill: VoxelateFill(AExtent, P, AVoxelsAdded); break;
    case TVoxlationMethod::ovmSplit: VoxelateSplit(AExtent, P, AVoxelsAdded); break;
    case TVoxlationMethod::ovmNone: break;
    }
}

// Passes on the centre and the status callback only. IDs in a scratch model are therefore numbered
// by the caller through CreateVoxel and do not use up IDs of the real model.
void TqmVoxels::InitScratchModel(TqmVoxels &AModel) const
{
    AModel.FCenterX = FCenterX;
    AModel.FCenterY = FCenterY;
    AModel.FCenterZ = FCenterZ;
    AModel.OnStatusText = OnStatusText;
}

// Fills a scratch model with equal cells on a regular lattice, optionally merges them through its
// octree, then turns the resulting nodes into real voxels. The real model is only read until that
// last stage.
void TqmVoxels::VoxelateFill(const TqmExtent &E, const TqmVoxParams &P, TqmVoxelList &AVoxelsAdded)
{
    const double h = P.LodMaxHori(), vz = P.LodMaxVert();
    if (!(h > 0) || !(vz > 0))
        return;
    TqmVoxels tmp;
    InitScratchModel(tmp);

    const std::int64_t nx = std::max<std::int64_t>(0, RoundHalfEven(E.Width() / h));
    const std::int64_t ny = std::max<std::int64_t>(0, RoundHalfEven(E.Height() / h));
    const std::int64_t nz = std::max<std::int64_t>(0, RoundHalfEven(E.Depth() / vz));
    // Centre of the first cell, half a cell in from the minimum corner: MinX = 100 and h = 10 give
    // 105.
    double sx = E.MinX() + h / 2, sy = E.MinY() + h / 2, sz = E.MinZ() + vz / 2;

    // Align the lattice with the cells of a level-of-detail tree.
    {
        // A single probe voxel shows where the tree puts a node of this size, and the lattice
        // starts from that node's centre. Cells lying off the node grid would not line up with the
        // eight-child groups that JoinNodesCycle merges.
        TqmVoxel *probe = tmp.CreateVoxel(1, sx, sy, sz, h, h, vz);
        tmp.FVoxelDict.Add(probe);
        tmp.UpdateTree(h, vz);
        if (TqmVoxelOctreeNode *leaf = probe->OctreeNode()) {
            sx = leaf->Extent().MidX();
            sy = leaf->Extent().MidY();
            sz = leaf->Extent().MidZ();
        }
        // Removes the probe, which also frees ID 1 for the first real cell.
        tmp.Clear();
    }

    const std::int64_t count = nx * ny * nz;
    // The count is an upper bound, before region and void tests: 200 by 200 by 30 cells make
    // 1,200,000 and trigger the question. Declining leaves the real model unchanged.
    if (count > 1000000
        && !AskYesNo(OnConfirm, QStringLiteral("Maximum number of temporary voxels: ") + QString::number(count)
                                    + QLatin1Char('\r') + QStringLiteral("Proceed anyway?")))
        return;
    StatusText(QStringLiteral("Voxelate fill: Maximum number of temporary voxels=") + QString::number(count));

    std::uint32_t n = 0;
    for (std::int64_t i = 0; i < nz; ++i) {
        const double z = sz + static_cast<double>(i) * vz;
        for (std::int64_t j = 0; j < ny; ++j) {
            const double y = sy + static_cast<double>(j) * h;
            for (std::int64_t k = 0; k < nx; ++k) {
                const double x = sx + static_cast<double>(k) * h;
                // The void test uses a slightly smaller box, so that existing voxels which merely
                // share a face with the cell do not make it count as occupied.
                const TqmExtent cell =
                    Shrunk(TqmExtent(x - h / 2, x + h / 2, y - h / 2, y + h / 2, z - vz / 2, z + vz / 2), 0.01);
                if (!PointInside(x, y, z) || !ExtentIsVoid1(cell))
                    continue;
                ++n;
                tmp.FVoxelDict.Add(tmp.CreateVoxel(n, x, y, z, h, h, vz));
                if (n % 100000 == 0)
                    StatusText(QStringLiteral("Voxelate fill: Temporary voxels added=") + QString::number(n));
            }
        }
    }
    tmp.UpdateTree(h, vz);
    if (P.JoinNodes())
        tmp.JoinNodes(P, tmp.RootNode());
    StatusText(QStringLiteral("Voxelate fill: Adding voxels"));
    TqmVoxelOctreeNodes leaves;
    // The voxels are built from node extents, not from the scratch voxels. A merged node thus
    // yields one voxel of the node's full size, although JoinNodesCycle moves only the centre of
    // the scratch voxel it keeps.
    tmp.QueryNodesC(leaves, tmp.RootNode(), 1, false);
    int m = 0;
    for (int i = 0; i < leaves.Count(); ++i) {
        const TqmExtent &le = leaves[i]->Extent();
        // Tested again because merging creates new centres: eight cells of 10 become one of 20
        // whose centre is their common corner, a point not checked before.
        if (!PointInside(le.MidX(), le.MidY(), le.MidZ()))
            continue;
        if (TqmVoxel *v = AddNewVoxel(le)) {
            AVoxelsAdded.Add(v);
            if (++m % 100000 == 0)
                StatusText(QStringLiteral("Voxelate fill: Voxels added=") + QString::number(m));
        }
    }
    StatusText(QStringLiteral("Voxelate fill: Voxels added=") + QString::number(m));
    tmp.Clear();
    UpdateTree();
}

// Refines a node top-down until CanSplit refuses. Nodes outside the region are left alone, and
// nodes crossed by its boundary are split. Nodes inside are split only when partly occupied, since
// a completely void or completely filled one gains nothing from smaller cells.
void TqmVoxels::SplitToLOD_Intersects(TqmVoxelOctreeNode *N, double H, double V)
{
    if (!N || !N->CanSplit(H, V))
        return;
    bool overlapAll = false, intersects = false;
    if (OnExtentOverlapAll)
        OnExtentOverlapAll(N->Extent(), overlapAll, intersects);
    else
        overlapAll = true; // no region: everything counts as inside
    if (!overlapAll)
        return;
    bool isVoid = true, isPartlyVoid = false;
    // Without a void callback the defaults stand, so a node that is not crossed by the boundary
    // counts as void and stays whole.
    if (!intersects && OnExtentIsVoid2)
        OnExtentIsVoid2(Shrunk(N->Extent(), 0.01), isVoid, isPartlyVoid);
    if (!intersects && (isVoid || !isPartlyVoid))
        return;
    N->VoxelOctree()->SplitNode(N);
    for (int i = 0; i < N->Count(); ++i)
        SplitToLOD_Intersects(N->Items(i), H, V);
}

// Works from coarse to fine, unlike VoxelateFill: starts with one root node, splits it where
// needed and turns each accepted leaf into a voxel, so the voxels can differ in size.
void TqmVoxels::VoxelateSplit(const TqmExtent &E, const TqmVoxParams &P, TqmVoxelList &AVoxelsAdded)
{
    const double h = P.LodMaxHori(), vz = P.LodMaxVert();
    if (!(h > 0) || !(vz > 0))
        return;
    TqmVoxels tmp;
    InitScratchModel(tmp);
    // A throwaway voxel at the middle of the extent makes UpdateTree work out a root extent. That
    // extent is saved before Clear and given to a new, empty root node for the splitting.
    tmp.FVoxelDict.Add(tmp.CreateVoxel(1, E.MidX(), E.MidY(), E.MidZ(), h, h, vz));
    tmp.UpdateTree();
    const TqmExtent rootExtent = tmp.RootExtent();
    tmp.Clear();
    tmp.FRootNode = std::make_unique<TqmVoxelOctreeNode>(&tmp, nullptr, 0);
    tmp.FRootNode->Extent() = rootExtent;
    tmp.FRootExtent = rootExtent;

    StatusText(QStringLiteral("Voxelate split: Splitting temporary nodes"));
    SplitToLOD_Intersects(tmp.RootNode(), h, vz);
    TqmVoxelOctreeNodes leaves;
    tmp.QueryNodes_NoChildren(leaves, tmp.RootNode());
    StatusText(QStringLiteral("Voxelate split: Max number of voxels=") + QString::number(leaves.Count()));
    int m = 0;
    for (int i = 0; i < leaves.Count(); ++i) {
        const TqmExtent &le = leaves[i]->Extent();
        // Leaves were kept whole for being outside, void or filled alike; here only those with
        // their centre inside and no existing voxel in them go on.
        if (!PointInside(le.MidX(), le.MidY(), le.MidZ()) || !ExtentIsVoid1(Shrunk(le, 0.01)))
            continue;
        if (TqmVoxel *v = AddNewVoxel(le)) {
            AVoxelsAdded.Add(v);
            if (++m % 100000 == 0)
                StatusText(QStringLiteral("Voxelate split: Voxels added=") + QString::number(m));
        }
    }
    StatusText(QStringLiteral("Voxelate split: Voxels added=") + QString::number(m));
    tmp.Clear();
    UpdateTree();
}

// ======================================================================== cut-out

void TqmVoxels::CutOut(const TqmExtent &AExtent, const TqmVoxParams &P, TqmVoxelList &AVoxelsAdded, int &AVoxelsDeleted)
{
    AVoxelsDeleted = 0;
    if (!OnPointInside || !OnExtentIntersects || !OnGetNextID)
        return;
    const double h = P.LodMaxHori(), vz = P.LodMaxVert();
    TqmVoxelDict candidates(false);
    // Queried before new cells are added, so the cells cannot end up among the voxels to delete.
    QueryVoxelsV_Extent(candidates, FRootNode.get(), AExtent, true);
    std::vector<TqmVoxel *> hit;
    candidates.ForEach([&](TqmVoxel *v) {
        bool intersects = false;
        OnExtentIntersects(v->Extent(), intersects);
        if (intersects)
            hit.push_back(v);
    });
    int n = 0;
    if (h > 0 && vz > 0) {
        for (TqmVoxel *v : hit) {
            // Only voxels that divide into whole cells are refined. With h = 10 and vz = 5, a 20
            // by 20 by 5 voxel gives 2 * 2 * 1 = 4 cells; one 25 wide has a ratio of 2.5, too far
            // from a whole number, and gets no replacement cells.
            const double rx = v->DX() / h, ry = v->DY() / h, rz = v->DZ() / vz;
            const std::int64_t nx = RoundHalfEven(rx), ny = RoundHalfEven(ry), nz = RoundHalfEven(rz);
            if (nx * ny * nz <= 1 || std::fabs(rx - nx) > 0.01 || std::fabs(ry - ny) > 0.01
                || std::fabs(rz - nz) > 0.01)
                continue;
            const TqmExtent ve = v->Extent();
            for (std::int64_t j = 0; j < nz; ++j)
                for (std::int64_t k = 0; k < ny; ++k)
                    for (std::int64_t l = 0; l < nx; ++l) {
                        const double x0 = ve.MinX() + static_cast<double>(l) * h;
                        const double y0 = ve.MinY() + static_cast<double>(k) * h;
                        const double z0 = ve.MinZ() + static_cast<double>(j) * vz;
                        const TqmExtent cell(x0, x0 + h, y0, y0 + h, z0, z0 + vz);
                        // Cells that the callback reports as overlapping are left out. With no
                        // callback the initial true stands and no cells are added.
                        bool overlapAll = true, intersects = false;
                        if (OnExtentOverlapAll) {
                            overlapAll = false;
                            OnExtentOverlapAll(cell, overlapAll, intersects);
                        }
                        if (overlapAll)
                            continue;
                        if (TqmVoxel *nv = AddNewVoxel(cell)) {
                            AVoxelsAdded.Add(nv);
                            // Reads the attributes from the old voxel's record, so it has to
                            // happen before the candidates are deleted below.
                            CopyParameters(v, nv);
                            if (++n % 100000 == 0)
                                StatusText(QStringLiteral("Voxelate Cutout: Voxels added=") + QString::number(n));
                        }
                    }
        }
    }
    // Taken now because DeleteVoxels empties the list it is given.
    AVoxelsDeleted = candidates.Count();
    DeleteVoxels(candidates);
}

// ======================================================================== merging cells

void TqmVoxels::JoinNodesCycle(TqmVoxelOctreeNode *N)
{
    // Handles the children first, so a child that has just been merged is already a leaf when its
    // parent is examined, and merging can climb several levels in one call.
    if (!N || N->IsLeaf())
        return;
    for (int i = 0; i < 8; ++i)
        if (!N->Items(i)->IsLeaf())
            JoinNodesCycle(N->Items(i));
    for (int i = 0; i < 8; ++i)
        if (!N->Items(i)->IsLeaf())
            return;
    std::vector<TqmVoxel *> own;
    for (int i = 0; i < 8; ++i)
        for (TqmVoxel *v : N->Items(i)->VoxelList().Vector())
            own.push_back(v);
    // Together the eight children must hold exactly eight voxels. With one cell missing, seven are
    // found and the node keeps its children.
    if (own.size() != 8)
        return;
    TqmVoxel *first = own[0];
    N->FVoxelList.Add(first);
    first->FOctreeNode = N;
    MoveToCoord(first, N->Extent().MidX(), N->Extent().MidY(), N->Extent().MidZ());
    first->SetSelected(false);
    first->SetSelected(true);
    // Stops before index 0, the voxel kept for the merged node. The others are detached from their
    // child nodes by hand before being freed.
    for (std::size_t i = own.size(); i-- > 1;) {
        own[i]->FOctreeNode->FVoxelList.Remove(own[i]);
        own[i]->FOctreeNode = nullptr;
        DeleteVoxel(own[i]);
    }
    // Has to come last, since the loop above still reaches the child nodes through the voxels.
    N->FreeChildren();
}

// Repeats the merge pass until the node count no longer changes, so the final pass is the one that
// finds nothing more to do.
void TqmVoxels::JoinNodes(const TqmVoxParams &AJoinParams, TqmVoxelOctreeNode *ARootNode)
{
    (void)AJoinParams;
    TWaitCursor cursor;
    auto countNodes = [&]() {
        TqmVoxelOctreeNodes nodes;
        QueryNodesC(nodes, ARootNode, 0, true);
        return nodes.Count();
    };
    const int start = countNodes();
    StatusText(QStringLiteral("Join nodes start: Start=") + QString::number(start));
    int before = start, after = start;
    for (;;) {
        JoinNodesCycle(ARootNode);
        after = countNodes();
        StatusText(QStringLiteral("Join nodes cycle: Before=") + QString::number(before) + QStringLiteral(", After=")
                   + QString::number(after) + QStringLiteral(", Diff= ") + QString::number(before - after));
        const bool changed = after != before;
        before = after;
        if (!changed)
            break;
    }
    // Share of nodes saved: from 200 down to 150 is 25.0 percent. An empty start is reported as 0
    // to avoid dividing by zero.
    const double p = start == 0 ? 0.0 : double(start - after) / start * 100.0;
    StatusText(QStringLiteral("Join nodes complete: Start=") + QString::number(start) + QStringLiteral(", Finish=")
               + QString::number(after) + QStringLiteral(", Diff=") + QString::number(start - after)
               + QStringLiteral(", Percent=") + Percent(p));
}

// ======================================================================== joins

void TqmVoxels::JoinVoxels(const TqmVoxParams &P, TqmVoxelList &AVoxels, TqmCubeTopology ADir, bool AAnySize)
{
    TClientDataSet *ds = FClientDataset.get();
    TControlsOff off(ds);
    const int before = AVoxels.Count();
    fProgress->Initialize(QStringLiteral("Joining voxels"), before, 100, before > 5000, true);
    const double tol = P.Tolerance();
    double tolX = tol, tolY = tol, tolZ = tol;
    // Lifts the size comparison along the join direction only; the other two axes must still match
    // within the tolerance, or the union would not be a plain box.
    if (AAnySize) {
        if (ADir == TqmCubeTopology::ctoNorth)
            tolY = 1e100;
        else if (ADir == TqmCubeTopology::ctoEast)
            tolX = 1e100;
        else if (ADir == TqmCubeTopology::ctoUp)
            tolZ = 1e100;
    }
    const int paramField = P.Parameter().isEmpty() ? -1 : ds->FindFieldIndex(P.Parameter());
    std::vector<TqmVoxel *> items;
    items.reserve(static_cast<std::size_t>(before));
    AVoxels.ForEach([&](TqmVoxel *v) { items.push_back(v); });
    std::vector<TqmVoxel *> doomed;
    try {
        for (std::size_t idx = items.size(); idx-- > 0;) {
            TqmVoxel *a = items[idx];
            if (a->Selected()) {
                TqmExtent offset;
                a->Extent().GetOffsetExtent(&offset, ADir);
                TqmExtent probe = Shrunk(offset, tol);
                // Narrows the probe to a thin slab next to the voxel. Above a voxel ending at 10,
                // neighbours at 10 to 13 and 13 to 20 would both be found by a full-size probe and
                // fail the single-hit test; the slab meets only the first.
                if (AAnySize) {
                    if (ADir == TqmCubeTopology::ctoNorth)
                        probe.SetMaxY(probe.MinY() + tol);
                    else if (ADir == TqmCubeTopology::ctoEast)
                        probe.SetMaxX(probe.MinX() + tol);
                    else if (ADir == TqmCubeTopology::ctoUp)
                        probe.SetMaxZ(probe.MinZ() + tol);
                }
                TqmVoxelDict found(false);
                QueryVoxelsV_Extent(found, FRootNode.get(), probe);
                TqmVoxel *b = found.Count() == 1 ? found.Items(0) : nullptr;
                bool go = b && b != a && b->Selected() && b->Extent().IdenticalTo3D(&offset, tolX, tolY, tolZ);
                TqmExtent uni;
                if (go) {
                    uni = a->Extent();
                    uni.ExpandToContain(&b->Extent());
                    go = uni.Width() > 0 && uni.Height() > 0 && uni.Depth() > 0;
                }
                if (go) {
                    TqmVoxelDict inUnion(false);
                    QueryVoxelsV_Extent(inUnion, FRootNode.get(), Shrunk(uni, tol));
                    // The two partners themselves account for two hits; a third means another
                    // voxel reaches into the combined box.
                    go = inUnion.Count() <= 2;
                }
                if (go && paramField >= 0 && ActivateVoxelRecord(a->ID())) {
                    // The value is copied out first, because activating the neighbour's record
                    // moves the data set away from this one.
                    const QVariant va = ds->Value(paramField);
                    if (ActivateVoxelRecord(b->ID()))
                        go = ds->Value(paramField) == va;
                }
                if (go) {
                    // Deselecting marks the neighbour as used up: its pointer is still in items,
                    // and the Selected test skips it later. For the same reason it is only freed
                    // after the loop, while its removal from the tree hides it from further
                    // queries at once.
                    b->SetSelected(false);
                    doomed.push_back(b);
                    UpdateTree_Remove(b);
                    UpdateTree_RemoveOverlaps(b);
                    a->Extent().ExpandToContain(&b->Extent());
                    UpdateVoxelRecord(a);
                    // Re-entered under its enlarged extent, so that later queries in this same
                    // pass see the joined box.
                    UpdateTree_Remove(a);
                    UpdateTree_RemoveOverlaps(a);
                    UpdateTree_Add(FRootNode.get(), a, TreeExtent(a->Extent()));
                }
            }
            fProgress->UpdateStatus();
            if (fProgress->Stopped())
                break;
        }
        const bool showing = fProgress->IsShowing();
        fProgress->Initialize(QStringLiteral("Deleting voxels"), static_cast<int>(doomed.size()), 100, showing, true);
        // Runs to the end even after a stop, because these voxels have already been absorbed and
        // would otherwise overlap their partners.
        for (std::size_t i = doomed.size(); i-- > 0;) {
            // The shrinking count of this list is what tells the repeating overload that a pass
            // achieved something.
            AVoxels.Remove(doomed[i]);
            DeleteVoxel(doomed[i]);
            fProgress->UpdateStatus();
        }
        const int after = AVoxels.Count();
        StatusText(QStringLiteral("Join voxels cycle: Before=") + QString::number(before) + QStringLiteral(", After=")
                   + QString::number(after) + QStringLiteral(", Diff= ") + QString::number(before - after));
        UpdateTree();
    } catch (...) {
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
}

// Runs the directional passes until they settle: vertical first, then horizontal, then vertical
// again, because horizontal joins can create columns with matching footprints. On request the data
// set is afterwards rebuilt so that it holds the final records without the intermediate edits.
void TqmVoxels::JoinVoxels(const TqmVoxParams &P, TqmVoxelList &AVoxels, bool ACanCancelChanges,
                           const QString &ATmpFileName)
{
    const int start = AVoxels.Count();
    StatusText(QStringLiteral("Join voxels start: Start=") + QString::number(start));
    fProgress->SetStopped(false);
    TWaitCursor cursor;
    // Ends when a pass leaves the count unchanged or the user stops.
    auto repeat = [&](const std::function<void()> &pass) {
        for (;;) {
            const int before = AVoxels.Count();
            pass();
            if (AVoxels.Count() == before || fProgress->Stopped())
                break;
        }
    };
    repeat([&]() { JoinVoxels(P, AVoxels, TqmCubeTopology::ctoUp, true); });
    // Horizontal joins demand equal size, and alternating the directions builds larger squares: a
    // 2 by 2 block of 10 by 10 cells becomes two of 10 by 20, then one of 20 by 20.
    repeat([&]() {
        JoinVoxels(P, AVoxels, TqmCubeTopology::ctoNorth, false);
        JoinVoxels(P, AVoxels, TqmCubeTopology::ctoEast, false);
    });
    repeat([&]() { JoinVoxels(P, AVoxels, TqmCubeTopology::ctoUp, true); });
    const int finish = AVoxels.Count();
    const double p = start == 0 ? 0.0 : double(start - finish) / start * 100.0;
    StatusText(QStringLiteral("Join voxels complete: Start=") + QString::number(start) + QStringLiteral(", Finish=")
               + QString::number(finish) + QStringLiteral(", Diff=") + QString::number(start - finish)
               + QStringLiteral(", Percent=") + Percent(p));
    if (!ACanCancelChanges)
        return;
    StatusText(QStringLiteral("Finalizing join"));
    TClientDataSet *ds = FClientDataset.get();
    TControlsOff off(ds);
    // Surviving records are saved first, since going back to the earlier state below discards them
    // from the data set.
    TClientDataSet kept;
    kept.CopyFieldDefs(*ds);
    kept.CreateDataSet();
    AVoxels.ForEach([&](TqmVoxel *v) {
        if (ActivateVoxelRecord(v->ID())) {
            kept.Append();
            kept.AssignFieldsByPosition(*ds);
            kept.Post();
        }
    });
    if (!ATmpFileName.isEmpty() && QFile::exists(ATmpFileName)) {
        // The index is dropped before the contents are replaced; field positions are looked up
        // again before it is rebuilt, as it may depend on them.
        ClearIndex();
        ds->LoadFromFile(ATmpFileName);
        UpdateFieldVars();
        UpdateIndex();
    } else {
        // Undoes the changes still pending in the client data set, including the deletions and
        // edits made by the joins.
        ds->CancelUpdates();
    }
    // Adds one row per saved voxel without looking for an existing row with the same ID, so the
    // restored state must not already contain these voxels. Copying by position also relies on the
    // same field order on both sides.
    for (kept.First(); !kept.Eof(); kept.Next()) {
        ds->Append();
        ds->AssignFieldsByPosition(kept);
        ds->Post();
    }
}

void TqmVoxels::JoinVoxels(const TqmVoxParams &P, TqmVoxelList &AVoxels, bool AAfterVoxelation)
{
    // The flag is passed on as ACanCancelChanges. With an empty file name, the rebuild goes
    // through CancelUpdates.
    JoinVoxels(P, AVoxels, AAfterVoxelation, QString());
}
