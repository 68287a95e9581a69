#pragma once
// A walk over layer stacks that does not care whether a stack is a borehole
// with lithology layers or a 1D model with resistivity layers: per stack its
// position and identifier, per layer the elevations of top and bottom and a
// value. Readers outside the stacks or layers raise kv::EKvError
// ("<class>.<operation> Out of bounds").
#include <QString>

class TekKvCylinderStack;
class TekKvCylinderStacks;
class TekKvCylinderLayerInfo;
class TekKvODVModels;
class TekKvWells;

class ISimpleStacksIterator
{
public:
    virtual ~ISimpleStacksIterator() = default;
    virtual void FirstStack() = 0;
    virtual void NextStack() = 0;
    virtual int CountStack() const = 0;
    virtual bool IsDoneStack() const = 0;
    virtual double GetStackX() const = 0;
    virtual double GetStackY() const = 0;
    virtual QString GetStackID() const = 0;
    virtual void FirstLayer() = 0;
    virtual void NextLayer() = 0;
    virtual int CountLayer() const = 0;
    virtual bool IsDoneLayer() const = 0;
    virtual float GetCurrentStackLayerTop() const = 0;
    virtual float GetCurrentStackLayerBottom() const = 0;
    virtual double GetCurrentStackLayerValueFloat() const = 0;
    virtual QString GetCurrentStackLayerValuestring() const = 0;
    virtual void SetIterateLayersFromTop(bool AValue) = 0;
    virtual bool GetIterateLayersFromTop() const = 0;
};

// The walk shared by both kinds of stacks.
class TKvStacksIteratorBase : public ISimpleStacksIterator
{
public:
    void FirstStack() override { FCurrentStack = 0; }
    void NextStack() override { ++FCurrentStack; }
    int CountStack() const override;
    bool IsDoneStack() const override { return FCurrentStack == CountStack(); }
    double GetStackX() const override;
    double GetStackY() const override;
    QString GetStackID() const override;
    void FirstLayer() override;
    void NextLayer() override { FCurrentLayer += FIterateLayersFromTop ? 1 : -1; }
    int CountLayer() const override;
    bool IsDoneLayer() const override;
    float GetCurrentStackLayerTop() const override;
    float GetCurrentStackLayerBottom() const override;
    void SetIterateLayersFromTop(bool AValue) override { FIterateLayersFromTop = AValue; }
    bool GetIterateLayersFromTop() const override { return FIterateLayersFromTop; }

protected:
    TKvStacksIteratorBase(const TekKvCylinderStacks *AStacks, const char *AClassName)
        : FStacks(AStacks), FClassName(AClassName)
    {
    }
    // The current stack; raises for an index outside the stacks.
    const TekKvCylinderStack &Stack(const char *AOperation) const;
    // The current layer; raises for an index outside the current stack's layers.
    const TekKvCylinderLayerInfo &Layer(const char *AOperation) const;

private:
    const TekKvCylinderStacks *FStacks;
    const char *FClassName;
    int FCurrentStack = 0;
    int FCurrentLayer = 0;
    bool FIterateLayersFromTop = true;
};

// Over the 1D models of a 1D model object: the value is the resistivity.
class TKvModelStacksIterator : public TKvStacksIteratorBase
{
public:
    explicit TKvModelStacksIterator(const TekKvODVModels *AModels);
    double GetCurrentStackLayerValueFloat() const override;
    QString GetCurrentStackLayerValuestring() const override { return QString(); }
};

// Over the wells of a wells object: the value is the layer code.
class TKvWellStacksIterator : public TKvStacksIteratorBase
{
public:
    explicit TKvWellStacksIterator(const TekKvWells *AWells);
    double GetCurrentStackLayerValueFloat() const override { return 0; }
    QString GetCurrentStackLayerValuestring() const override;
};
