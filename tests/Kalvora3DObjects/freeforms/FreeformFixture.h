/*
 * Sets up the program's global state before each test and takes it down afterwards, so that tests
 * do not see each other's settings or objects. The manager and the message handler are in place
 * before the scene is made, and Add then puts objects under the scene's root. Texts meant for the
 * user collect in Messages, where a test can check them.
 */
#pragma once
// A scene with a root, project settings with a false origin, a recording
// object manager and message box, for the mesh and freeform tests.
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvUserQuestion.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace freeformfixture {

class TFreeformManager : public TekKalvoraManager
{
public:
    void RefreshTree() override {}
    void PostMessage(int AMsg) override { Posted << AMsg; }
    QList<int> Posted;
};

class TFreeformTest : public ::testing::Test
{
protected:
    static constexpr double FalseE = 567000;
    static constexpr double FalseN = 6210000;

    void SetUp() override
    {
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(FalseE);
        ProjectSettings()->SetFalseNorthing(FalseN);
        ProjectSettings()->SetVerticalScale(1);
        KalvoraFilerEditor()->SetKvMODVersionRead(TfKalvoraFilerEditor::KvMODVersionWrite);
        FGlobal->SetKalvoraManager(&FManager);
        // The handler answers OK at once, so no dialog waits for a user. It captures this, so
        // TearDown must put the previous handler back before the fixture is destroyed.
        FPreviousHandler = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            Messages << AText;
            return TModalResult::mrOk;
        });
        FScene = std::make_unique<TekKalvora>(nullptr, true);
        FGlobal->SetKalvora(FScene.get());
        FRoot = new TekKvRootObject(FScene.get());
        FScene->RootObjects()->AddChild(FRoot);
    }
    void TearDown() override
    {
        // The scene goes while the global object and its manager still exist, the reverse of
        // SetUp. The global object holds a pointer to the member FManager, which is cleared before
        // the global object itself is released.
        SetMessageDlgHandler(FPreviousHandler);
        FScene.reset();
        FGlobal->SetKalvoraManager(nullptr);
        ResetProjectSettings();
        FGlobal.reset();
    }

    template <typename T> T *Add()
    {
        auto *o = new T(FRoot);
        FRoot->AddChild(o);
        return o;
    }

    QStringList Messages;
    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;
    TFreeformManager FManager;
    std::unique_ptr<TekKalvora> FScene;
    TekKvRootObject *FRoot = nullptr;
    TMessageDlgHandler FPreviousHandler;
};

} // namespace freeformfixture
