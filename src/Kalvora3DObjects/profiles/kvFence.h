#pragma once
// The fence object as the program knows it so far: a scene object that may
// blank others (the scene calls it through IekKvFence). Header only until the
// fence objects with their segments and profiles are built on it.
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
