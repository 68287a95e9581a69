#pragma once
// A fence for the scene tests: the scene calls it through IekKvFence.
#include "kvObject.h"
#include "kvSceneInterfaces.h"

class TekKvFence : public TekKvObject, public IekKvFence
{
public:
    explicit TekKvFence(TComponent *AOwner = nullptr) : TekKvObject(AOwner) { FObjectType = TekKvObjectType::otFence; }
    QString ClassName() const override { return QStringLiteral("TekKvFence"); }

    bool BlankingActive() const override { return FBlankingActive; }
    void SetBlankingActive(bool Value) override
    {
        if (Value != FBlankingActive)
            FBlankingActive = Value;
    }
    bool BlankingActiveLoad() const override { return FBlankingActiveLoad; }
    void SetBlankingActiveLoad(bool Value) { FBlankingActiveLoad = Value; }

protected:
    bool FBlankingActive = false;
    bool FBlankingActiveLoad = false;
};
