#pragma once
// An attribute-well group: a group object whose children are one scene
// object per attribute of an attribute-well table, a wells object for each
// category attribute and a 1D models object for each number attribute. The
// primary wells object (the last wells child) carries the display settings
// the group's form edits for all of them.
#include "kvObject.h"

#include <vector>

class TekKvWells;

class TekKvAttributeGroup : public TekKvObject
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
};

void RegisterAttributeGroupKvObjectClasses();
