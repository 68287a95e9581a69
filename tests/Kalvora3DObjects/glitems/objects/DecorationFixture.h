/*
 * Gives each test its own scene: SetUp builds the global object first, then the settings, the
 * scene and its root, and TearDown drops the scene before the global object goes. Objects enter
 * the scene through Add, which hangs them below the root, and XmlOf and ReloadCopy turn them into
 * XML and back for comparison. Message dialogs that reach the handler are answered with OK and
 * their texts gathered in FMessages.
 */
#pragma once
// A scene with a root, project settings with a false origin and a recording
// object manager and message box, for the decoration objects.
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvUserQuestion.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace decorationfixture {

class TRecordingManager : public TekKalvoraManager
{
public:
    void RefreshTree() override {}
    void PostMessage(int AMsg) override { Posted << AMsg; }
    QList<int> Posted;
};

class TDecorationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        // The settings are reached through a global accessor, so they are reset before and after a
        // test; otherwise one test's vertical scale or terrain model name could reach the next.
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(567000);
        ProjectSettings()->SetFalseNorthing(6210000);
        ProjectSettings()->SetVerticalScale(1);
        KalvoraFilerEditor()->SetKvMODVersionRead(TfKalvoraFilerEditor::KvMODVersionWrite);
        FGlobal->SetKalvoraManager(&FManager);
        FPreviousHandler = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            FMessages << AText;
            return TModalResult::mrOk;
        });
        FScene = std::make_unique<TekKalvora>(nullptr, true);
        FGlobal->SetKalvora(FScene.get());
        FRoot = new TekKvRootObject(FScene.get());
        FScene->RootObjects()->AddChild(FRoot);
    }
    void TearDown() override
    {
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

    // The object's node of the project XML, as text.
    static QString XmlOf(TekKvObject *AObject, QDomDocument *ADoc = nullptr, QDomElement *ANode = nullptr)
    {
        QDomDocument doc;
        QDomElement n = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(n);
        AObject->SaveXML(doc, n);
        // The Qt DOM classes are shared handles, so the document and node handed out refer to the
        // same tree the text is made from.
        if (ADoc)
            *ADoc = doc;
        if (ANode)
            *ANode = n;
        return doc.toString();
    }

    // A new object of the same class read from the XML of AObject.
    template <typename T> T *ReloadCopy(T *AObject)
    {
        QDomDocument doc;
        QDomElement n;
        XmlOf(AObject, &doc, &n);
        T *copy = Add<T>();
        copy->LoadXML(doc, n);
        copy->AfterLoadObject();
        return copy;
    }

    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;
    TRecordingManager FManager;
    std::unique_ptr<TekKalvora> FScene;
    TekKvRootObject *FRoot = nullptr;
    QStringList FMessages;
    TMessageDlgHandler FPreviousHandler;
    // Numbers use a dot for the life of the fixture; a test may set another separator in a smaller
    // scope.
    TScopedDecimalSeparator FDecimal{QLatin1Char('.')};
};

} // namespace decorationfixture
