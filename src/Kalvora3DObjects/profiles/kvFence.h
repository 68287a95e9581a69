#pragma once
// Fences as the scene object model sees them: their blanking of other objects.
#include "scene/kvObject.h"

class TekKvFence : public TekKvObject
{
public:
    explicit TekKvFence(TComponent *AOwner = nullptr) : TekKvObject(AOwner) { FObjectType = TekKvObjectType::otFence; }
    QString ClassName() const override { return QStringLiteral("TekKvFence"); }

    // Blanking of other objects by this fence is switched on.
    bool BlankingActive() const { return FBlankingActive; }
    // Switches the blanking on or off; nothing when the value is unchanged.
    virtual void SetBlankingActive(bool Value)
    {
        if (Value != FBlankingActive)
            FBlankingActive = Value;
    }
    // The blanking state read with the project.
    bool BlankingActiveLoad = false;

protected:
    bool FBlankingActive = false;
};
