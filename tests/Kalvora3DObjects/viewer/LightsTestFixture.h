#pragma once
// A program-wide object, project settings, a scene with both roots and a
// recording object manager for the light source and sky dome tests; messages
// are answered and recorded instead of shown.
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLightSource.h"
#include "kvObjectUtils.h"
#include "kvToolBase.h"
#include "qmUtils.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lightstest {

class RecordingManager : public TekKalvoraManager
{
public:
    void RefreshTree() override { ++TreeRefreshes; }
    void PostMessage(int AMsg) override { Posted << AMsg; }
    int TreeRefreshes = 0;
    QList<int> Posted;
};

// A mouse tool of a chosen type.
class TestTool : public TekKvToolBase
{
public:
    explicit TestTool(TekKvToolType AType) : TekKvToolBase(AType, 0) {}
};

class LightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(567000);
        ProjectSettings()->SetFalseNorthing(6210000);
        ProjectSettings()->SetVerticalScale(1);
        KalvoraFilerEditor()->SetIsLoading(false);
        KalvoraFilerEditor()->SetKvMODVersionRead(TfKalvoraFilerEditor::KvMODVersionWrite);
        FGlobal->SetKalvoraManager(&FManager);
        FPreviousHandler = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType AType, TMsgDlgButtons) {
            FMessages << AText;
            FMessageTypes.push_back(AType);
            return TModalResult::mrOk;
        });
        RegisterLightKvObjectClasses();
    }
    void TearDown() override
    {
        SetScreenPlaneIntersector({});
        SetMessageDlgHandler(FPreviousHandler);
        FScene.reset();
        FGlobal->SetKalvoraManager(nullptr);
        KalvoraFilerEditor()->SetIsLoading(false);
        ResetProjectSettings();
        FGlobal.reset();
    }

    // A scene with the map root and the object root, as the program's scene.
    TekKvRootObject *MakeScene()
    {
        FScene = std::make_unique<TekKalvora>(nullptr, true);
        FGlobal->SetKalvora(FScene.get());
        auto *maps = new TekKvRootMap(FScene.get());
        FScene->RootObjects()->AddChild(maps);
        auto *objects = new TekKvRootObject(FScene.get());
        FScene->RootObjects()->AddChild(objects);
        return objects;
    }

    void SetTool(TekKvToolType AType) { FGlobal->SetActiveTool(std::make_shared<TestTool>(AType)); }

    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;
    RecordingManager FManager;
    std::unique_ptr<TekKalvora> FScene;
    QStringList FMessages;
    std::vector<TMsgDlgType> FMessageTypes;
    TMessageDlgHandler FPreviousHandler;
    TScopedDecimalSeparator FDecimal{QLatin1Char('.')};
};

} // namespace lightstest
