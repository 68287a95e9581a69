/*
 * Walks stacks and their layers with two indexes held in the base class, while the two subclasses
 * only add the value of a layer. Moving does not check bounds; reading does, and raises when an
 * index lies outside. Moving to another stack leaves the layer index alone, so FirstLayer has to
 * be called for each stack before its layers are read. The direction should be set before
 * FirstLayer, since it determines both the starting layer and the end test.
 */
#include "ekThemeStacksIterator.h"

#include "kvErrors.h"
#include "kvODVModels.h"
#include "kvWells.h"

int TKvStacksIteratorBase::CountStack() const
{
    // A missing stack object counts as zero stacks, so a walk from FirstStack is done at once.
    return FStacks ? FStacks->StackCount() : 0;
}

const TekKvCylinderStack &TKvStacksIteratorBase::Stack(const char *AOperation) const
{
    // The count is 0 without a stack object, so this test also guards the dereference of FStacks
    // below.
    if (FCurrentStack < 0 || FCurrentStack >= CountStack())
        throw kv::EKvError(QString::fromLatin1(FClassName) + QLatin1Char('.') + QString::fromLatin1(AOperation)
                           + QStringLiteral(" Out of bounds"));
    return *FStacks->Stacks(FCurrentStack);
}

const TekKvCylinderLayerInfo &TKvStacksIteratorBase::Layer(const char *AOperation) const
{
    const TekKvCylinderStack &s = Stack(AOperation);
    const TekKvCylinderLayerInfos *infos = s.CylinderLayerInfos();
    if (!infos || FCurrentLayer < 0 || FCurrentLayer >= infos->Count())
        throw kv::EKvError(s.IDStr() + QLatin1Char(' ') + QString::fromLatin1(FClassName) + QLatin1Char('.')
                           + QString::fromLatin1(AOperation) + QStringLiteral(" Out of bounds"));
    return *infos->Items(FCurrentLayer);
}

double TKvStacksIteratorBase::GetStackX() const
{
    return Stack("GetStackX").Easting();
}

double TKvStacksIteratorBase::GetStackY() const
{
    return Stack("GetStackY").Northing();
}

QString TKvStacksIteratorBase::GetStackID() const
{
    return Stack("GetStackID").IDStr();
}

void TKvStacksIteratorBase::FirstLayer()
{
    // Going upwards in a stack without layers gives -1, which IsDoneLayer already treats as the
    // end; going downwards gives 0, which equals the count.
    FCurrentLayer = FIterateLayersFromTop ? 0 : CountLayer() - 1;
}

int TKvStacksIteratorBase::CountLayer() const
{
    const TekKvCylinderLayerInfos *infos = Stack("CountLayer").CylinderLayerInfos();
    return infos ? infos->Count() : 0;
}

bool TKvStacksIteratorBase::IsDoneLayer() const
{
    // Downwards, the count is read from the current stack and raises if there is none; upwards,
    // only the index is looked at.
    return FIterateLayersFromTop ? FCurrentLayer == CountLayer() : FCurrentLayer < 0;
}

float TKvStacksIteratorBase::GetCurrentStackLayerTop() const
{
    const TekKvCylinderLayerInfo &l = Layer("GetCurrentStackLayerTop");
    // Layers store depths below the stack's elevation, which are turned into elevations here: with
    // the stack at 50 and Top at 3 the answer is 47.
    return float(Stack("GetCurrentStackLayerTop").Elevation() - l.Top);
}

float TKvStacksIteratorBase::GetCurrentStackLayerBottom() const
{
    const TekKvCylinderLayerInfo &l = Layer("GetCurrentStackLayerBottom");
    return float(Stack("GetCurrentStackLayerBottom").Elevation() - l.Bottom);
}

TKvModelStacksIterator::TKvModelStacksIterator(const TekKvODVModels *AModels)
    : TKvStacksIteratorBase(AModels, "TKvModelStacksIterator")
{
}

double TKvModelStacksIterator::GetCurrentStackLayerValueFloat() const
{
    // A layer of another class gives 0, which cannot be told from a stored value of 0.
    const auto *l = dynamic_cast<const TekKvCylinderLayerODVInfo *>(&Layer("GetCurrentStackLayerValueFloat"));
    return l ? l->Rho : 0;
}

TKvWellStacksIterator::TKvWellStacksIterator(const TekKvWells *AWells)
    : TKvStacksIteratorBase(AWells, "TKvWellStacksIterator")
{
}

QString TKvWellStacksIterator::GetCurrentStackLayerValuestring() const
{
    const auto *l = dynamic_cast<const TekKvCylinderLayerWellInfo *>(&Layer("GetCurrentStackLayerValuestring"));
    // A layer that is not a well layer gives an empty code and raises nothing.
    return l ? l->Code() : QString();
}
