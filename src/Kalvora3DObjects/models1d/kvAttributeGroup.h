#pragma once
// An attribute-well group: a group object whose children are one scene
// object per attribute of an attribute-well table, a wells object for each
// category attribute and a 1D models object for each number attribute. The
// primary wells object (the last wells child) carries the display settings
// the group's form edits for all of them.
#include "kvObject.h"
#include "kvSceneInterfaces.h"

#include <QStringList>

#include <functional>
#include <vector>

class TekKvDatasetWells;
class TekKvDatasetWellsLayerFieldInfo;
class TekKvWells;

class TekKvAttributeGroup : public TekKvObject, public IekKvProfileAttributeOffsets
{
public:
    explicit TekKvAttributeGroup(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvAttributeGroup"); }

    // The child scene objects, in child order.
    std::vector<TekKvObject *> ChildObjects() const;
    // The index of the last child that is a wells object; 0 when none is.
    int GetPrimaryWellsIndex() const;
    // That child as a wells object; raises when it is of another class
    // (a group without wells).
    TekKvWells *GetPrimaryWells() const;
    // Appends the children from the last to the first; with ASkipPrimary the
    // primary wells object is left out.
    void GetAttributeWellsInGroup(std::vector<TekKvObject *> &AKvObjects, bool ASkipPrimary) const;

    bool GetBlankable() override { return true; }
    bool AcceptDrop(TekKvObject *) override { return false; }
    // The wells form in its attribute-group variant, when the program
    // registered it and the group holds wells; the group form otherwise.
    QObject *CreateEditor() override;

    // ---- the edit of the attribute lists ----
    // The primary's wells dataset becomes DSWells; raises when the group has
    // no wells object or the primary has no wells dataset.
    TekKvDatasetWells *BeginEditAttributeWells();
    TekKvDatasetWells *DSWells() const { return FDSWells; }
    // The edited layer map: for an attribute-well dataset the names kept,
    // removed and added are listed (added as name=N or name=C); then the
    // dataset's layer map becomes a copy of AFieldInfo.
    void LayerFieldsUpdated(const TekKvDatasetWellsLayerFieldInfo &AFieldInfo);
    const QStringList &UpdateDatasets() const { return FUpdateDatasets; }
    const QStringList &DeleteDatasets() const { return FDeleteDatasets; }
    const QStringList &AddDatasets() const { return FAddDatasets; }
    // Writes the primary's display settings into the objects (the wells
    // form in its group variant does that).
    using TPrimarySettings = std::function<void(TekKvWells *APrimary, const std::vector<TekKvObject *> &AObjects)>;
    // Updates the datasets of the kept attributes, adds a dataset and object
    // per added attribute, copies the primary's settings to all others, then
    // deletes the object and dataset of every removed attribute.
    void ApplyAttributeChanges(const TPrimarySettings &APrimarySettings);
    // Every child reads its data, the tree is rebuilt, the profile offsets
    // are renumbered (the last child gets 0) and the profiles are redrawn.
    void AfterAttributeChanges();
    // The cylinder stacks children get ProAttribOffset = children - index - 1.
    void UpdateProAttribOffset() override;

private:
    void UpdateAttributeDataset(const QString &AName, const std::vector<TekKvObject *> &AObjects);
    TekKvObject *AddAttributeObject(TekKvWells *APrimary, const QString &AName, bool AIsCategory);
    // Deletes the object whose dataset takes the attribute (and the dataset)
    // and drops it from AObjects; false when none does.
    bool DeleteAttributeObject(const QString &AName, std::vector<TekKvObject *> &AObjects);

    QStringList FUpdateDatasets;
    QStringList FDeleteDatasets;
    QStringList FAddDatasets;
    TekKvDatasetWells *FDSWells = nullptr;
};

void RegisterAttributeGroupKvObjectClasses();
