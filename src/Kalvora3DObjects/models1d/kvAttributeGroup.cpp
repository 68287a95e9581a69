/*
 * Keeps the children of an attribute group in step with the attribute list of one wells dataset.
 * An edit starts in BeginEditAttributeWells(), which picks that dataset; LayerFieldsUpdated()
 * turns the edited layer map into three name lists, ApplyAttributeChanges() carries them out on
 * datasets and objects, and AfterAttributeChanges() reloads and redraws. The calls have to come in
 * this order, because they pass their state on through FDSWells and the three lists. The primary
 * wells object is found by position at each call, so adding or deleting children can change which
 * object it is.
 */
#include "kvAttributeGroup.h"

#include "kvClassRegistry.h"
#include "kvDatasetInfo.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVFieldInfo.h"
#include "kvDatasetWells.h"
#include "kvDatasetWellsFieldInfo.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObjectEditors.h"
#include "kvODVModels.h"
#include "kvWells.h"

#include <algorithm>

TekKvAttributeGroup::TekKvAttributeGroup(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otAttributeGroup;
    FImageIndex = 0;
    FHasVisibleProperty = true;
}

// Indexes in this class count in this filtered list and not in Children(): a child that is not a
// TekKvObject is left out, which shifts the ones after it.
std::vector<TekKvObject *> TekKvAttributeGroup::ChildObjects() const
{
    std::vector<TekKvObject *> r;
    for (int i = 0; i < Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(Children(i)))
            r.push_back(o);
    return r;
}

// Searches from the end, so the children wells, 1D models, wells give 2. A result of 0 can also
// mean that no wells object was found, even in an empty group, so callers test the range and the
// class again.
int TekKvAttributeGroup::GetPrimaryWellsIndex() const
{
    const std::vector<TekKvObject *> children = ChildObjects();
    for (int i = int(children.size()) - 1; i >= 0; --i)
        if (dynamic_cast<TekKvWells *>(children[size_t(i)]))
            return i;
    return 0;
}

TekKvWells *TekKvAttributeGroup::GetPrimaryWells() const
{
    const std::vector<TekKvObject *> children = ChildObjects();
    const int at = GetPrimaryWellsIndex();
    auto *w = at < int(children.size()) ? dynamic_cast<TekKvWells *>(children[size_t(at)]) : nullptr;
    if (!w)
        throw kv::EKvError(QStringLiteral("The attribute group \"%1\" holds no wells object").arg(FDisplayName));
    return w;
}

void TekKvAttributeGroup::GetAttributeWellsInGroup(std::vector<TekKvObject *> &AKvObjects, bool ASkipPrimary) const
{
    const std::vector<TekKvObject *> children = ChildObjects();
    const int primary = GetPrimaryWellsIndex();
    // Without this test the fallback index 0 would leave out the first child of a group that has
    // no wells object.
    const bool hasPrimary = primary < int(children.size()) && dynamic_cast<TekKvWells *>(children[size_t(primary)]);
    for (int i = int(children.size()) - 1; i >= 0; --i)
        if (!(ASkipPrimary && hasPrimary && i == primary))
            AKvObjects.push_back(children[size_t(i)]);
}

QObject *TekKvAttributeGroup::CreateEditor()
{
    // A group without a wells object has no settings of wells to show: it
    // gets the form of plain groups.
    const std::vector<TekKvObject *> children = ChildObjects();
    const bool hasWells = std::any_of(children.begin(), children.end(),
                                      [](TekKvObject *o) { return dynamic_cast<TekKvWells *>(o) != nullptr; });
    if (hasWells && KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

namespace {

// Null when there is no global object; the callers then go on without tree and profiles, whereas a
// missing dataset manager raises below.
TekKalvoraManager *AttributeGroupManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

TekKalvoraDatasetManager *AttributeGroupDatasets()
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm)
        throw kv::EKvError(QStringLiteral("No dataset manager"));
    return dm;
}

// The wells dataset an object reads, or the 1D-model dataset (one of them is nil).
TekKvDatasetWells *AttributeWellsDatasetOf(TekKvObject *AObject)
{
    auto *w = dynamic_cast<TekKvWells *>(AObject);
    return w ? w->Dataset() : nullptr;
}
TekKvDatasetODV *AttributeODVDatasetOf(TekKvObject *AObject)
{
    auto *m = dynamic_cast<TekKvODVModels *>(AObject);
    return m ? m->Dataset() : nullptr;
}

} // namespace

TekKvDatasetWells *TekKvAttributeGroup::BeginEditAttributeWells()
{
    TekKvWells *primary = GetPrimaryWells();
    TekKvDataset *d = AttributeGroupDatasets()->GetDataset(primary->GetDatasetName());
    // A null dataset and one of another class both cast to null and end in the same error.
    // FDSWells is then null, and LayerFieldsUpdated() and ApplyAttributeChanges() do nothing.
    FDSWells = dynamic_cast<TekKvDatasetWells *>(d);
    if (!FDSWells)
        throw kv::EKvError(QStringLiteral("The wells object \"%1\" of the attribute group \"%2\" has no wells dataset")
                               .arg(primary->DisplayName(), FDisplayName));
    return FDSWells;
}

void TekKvAttributeGroup::LayerFieldsUpdated(const TekKvDatasetWellsLayerFieldInfo &AFieldInfo)
{
    if (!FDSWells)
        return;
    TekKvDatasetWellsLayerFieldInfo *current = FDSWells->FieldInfoLayers();
    if (current->IsAttributeWell) {
        // The names are compared before Assign() below overwrites the old map; afterwards there
        // would be no difference left to find.
        current->GetAttributeWellDifferences(&AFieldInfo, FUpdateDatasets, FDeleteDatasets, FAddDatasets);
    } else {
        // Emptied so that the names of an earlier edit are not applied a second time.
        FUpdateDatasets.clear();
        FDeleteDatasets.clear();
        FAddDatasets.clear();
    }
    current->Assign(&AFieldInfo);
}

// Finds the first object whose dataset holds the attribute and gives that dataset the edited layer
// map. Nothing happens when none matches, as with the attribute of the primary itself, whose
// dataset already got the map in LayerFieldsUpdated().
void TekKvAttributeGroup::UpdateAttributeDataset(const QString &AName, const std::vector<TekKvObject *> &AObjects)
{
    const TekKvDatasetWellsLayerFieldInfo *source = FDSWells->FieldInfoLayers();
    for (TekKvObject *o : AObjects) {
        if (TekKvDatasetWells *w = AttributeWellsDatasetOf(o);
            w && w != FDSWells && w->FieldInfoLayers()->FieldNameRockSymbol == AName) {
            w->FieldInfoLayers()->Assign(source);
            // Set again after the copy, so that the dataset keeps its own attribute and not that
            // of the source.
            w->FieldInfoLayers()->FieldNameRockSymbol = AName;
            return;
        }
        if (TekKvDatasetODV *m = AttributeODVDatasetOf(o); m && m->FieldInfoLayers()->FieldNameLayerValue == AName) {
            m->FieldInfoLayers()->AssignFromWellLayerFieldInfo(source);
            m->FieldInfoLayers()->FieldNameLayerValue = AName;
            return;
        }
    }
}

TekKvObject *TekKvAttributeGroup::AddAttributeObject(TekKvWells *APrimary, const QString &AName, bool AIsCategory)
{
    TekKalvoraDatasetManager *dm = AttributeGroupDatasets();
    const TekKvDatasetWellsLayerFieldInfo *source = FDSWells->FieldInfoLayers();
    TekKvObject *made = nullptr;
    if (AIsCategory) {
        auto *d = dynamic_cast<TekKvDatasetWells *>(dm->AddNewDataset(TekKvDatasetType::dstWells));
        if (!d)
            throw kv::EKvError(QStringLiteral("No wells dataset could be made for the attribute ") + AName);
        // The name has to be unique before the object below is made, because the object is tied to
        // its dataset by this name.
        d->SetDatasetName(dm->GetUniqueName(QStringLiteral("Wells")));
        d->SetDatasetSubType(TekKvDatasetSubType::dsstAttributeWell);
        // Source name and source layer info are those of the edited dataset; the attribute field
        // is what sets the new dataset apart.
        d->SetSourceName(FDSWells->SourceName());
        d->FieldInfoLayers()->Assign(source);
        d->FieldInfoLayers()->FieldNameRockSymbol = AName;
        d->SourceInfoLayers()->Assign(FDSWells->SourceInfoLayers());
        auto *w = new TekKvWells(this);
        w->SetDatasetName(d->DatasetName());
        w->SetSilentDisplayName(AName);
        made = w;
    } else {
        auto *d = dynamic_cast<TekKvDatasetODV *>(dm->AddNewDataset(TekKvDatasetType::dstODV));
        if (!d)
            throw kv::EKvError(QStringLiteral("No 1D model dataset could be made for the attribute ") + AName);
        d->SetDatasetName(dm->GetUniqueName(QStringLiteral("ODV")));
        d->SetDatasetSubType(TekKvDatasetSubType::dsstAttributeWell);
        d->SetSourceName(FDSWells->SourceName());
        d->FieldInfoLayers()->AssignFromWellLayerFieldInfo(source);
        d->FieldInfoLayers()->FieldNameLayerValue = AName;
        d->SourceInfoLayers()->Assign(FDSWells->SourceInfoLayers());
        auto *m = new TekKvODVModels(this);
        m->SetDatasetName(d->DatasetName());
        m->SetSilentDisplayName(AName);
        m->ColorScale()->InitPredefined(QStringLiteral("TEM Mean Resistivity"));
        m->UpdateSettingsAttributeWell(APrimary);
        made = m;
    }
    // The last child: a new wells object is the primary from now on.
    if (made->Parent() != this)
        Insert(Count(), made);
    return made;
}

bool TekKvAttributeGroup::DeleteAttributeObject(const QString &AName, std::vector<TekKvObject *> &AObjects)
{
    TekKalvoraDatasetManager *dm = AttributeGroupDatasets();
    for (auto it = AObjects.begin(); it != AObjects.end(); ++it) {
        TekKvObject *o = *it;
        QStringList used;
        o->GetUsedDatasets(used);
        for (const QString &name : used) {
            TekKvDataset *d = dm->GetDataset(name);
            auto *w = dynamic_cast<TekKvDatasetWells *>(d);
            auto *m = dynamic_cast<TekKvDatasetODV *>(d);
            const bool match = (w && w->FieldInfoLayers()->FieldNameRockSymbol == AName)
                               || (m && m->FieldInfoLayers()->FieldNameLayerValue == AName);
            if (!match)
                continue;
            // The entry leaves the list before the object is deleted, so the list keeps no dead
            // pointer. The iterator is no longer valid from here on, so this branch has to end
            // with the return.
            AObjects.erase(it);
            if (TekKalvoraManager *manager = AttributeGroupManager())
                manager->DeleteObject(o);
            else
                delete o;
            // Removing the primary's attribute takes the edited dataset along. The pointer is
            // cleared, and a further edit needs BeginEditAttributeWells() again.
            if (d == FDSWells)
                FDSWells = nullptr;
            dm->DeleteDataset(d);
            return true;
        }
    }
    return false;
}

void TekKvAttributeGroup::ApplyAttributeChanges(const TPrimarySettings &APrimarySettings)
{
    if (!FDSWells)
        return;
    std::vector<TekKvObject *> others;
    GetAttributeWellsInGroup(others, true);
    std::vector<TekKvObject *> all;
    GetAttributeWellsInGroup(all, false);
    // Fetched before the adds: a new category object becomes the last wells child, and
    // GetPrimaryWells() would then return it instead of the one that holds the settings.
    TekKvWells *primary = GetPrimaryWells();
    for (const QString &name : FUpdateDatasets)
        UpdateAttributeDataset(name, others);
    for (const QString &pair : FAddDatasets) {
        // The last equals sign splits the entry, so a name may contain one itself: "a=b=C" gives
        // the category attribute "a=b", and "Clay=N" the number attribute "Clay".
        const int eq = pair.lastIndexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        const bool category = eq >= 0 && pair.mid(eq + 1) == QLatin1String("C");
        TekKvObject *o = AddAttributeObject(primary, name, category);
        others.push_back(o);
        all.push_back(o);
    }
    // Runs before the deletions, since the primary may be among the removed attributes and its
    // settings are needed here. After the loop below, others can hold dead pointers, because
    // deleted objects are taken out of all only.
    if (APrimarySettings)
        APrimarySettings(primary, others);
    for (const QString &name : FDeleteDatasets)
        DeleteAttributeObject(name, all);
}

void TekKvAttributeGroup::UpdateProAttribOffset()
{
    const std::vector<TekKvObject *> children = ChildObjects();
    const int n = int(children.size());
    // With four cylinder stacks children the offsets run 3, 2, 1, 0. A child of another class gets
    // no offset but still counts, so its number stays unused.
    for (int i = 0; i < n; ++i)
        if (auto *s = dynamic_cast<TekKvCylinderStacks *>(children[size_t(i)]))
            s->ProAttribOffset = n - i - 1;
}

void TekKvAttributeGroup::AfterAttributeChanges()
{
    RefreshData();
    // Done before UpdateProfiles() below, so that the redraw finds the new offsets.
    UpdateProAttribOffset();
    if (TekKalvoraManager *manager = AttributeGroupManager()) {
        manager->RefreshTree();
        manager->SelectKvObject(this);
        manager->UpdateProfiles();
    }
}

void RegisterAttributeGroupKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvAttributeGroup"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvAttributeGroup(o); });
}
