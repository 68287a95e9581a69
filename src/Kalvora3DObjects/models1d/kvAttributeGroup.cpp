#include "kvAttributeGroup.h"

#include "kvClassRegistry.h"
#include "kvErrors.h"
#include "kvObjectEditors.h"
#include "kvWells.h"

#include <algorithm>

TekKvAttributeGroup::TekKvAttributeGroup(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otAttributeGroup;
    FImageIndex = 0;
    FHasVisibleProperty = true;
}

std::vector<TekKvObject *> TekKvAttributeGroup::ChildObjects() const
{
    std::vector<TekKvObject *> r;
    for (int i = 0; i < Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(Children(i)))
            r.push_back(o);
    return r;
}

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

void RegisterAttributeGroupKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvAttributeGroup"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvAttributeGroup(o); });
}
