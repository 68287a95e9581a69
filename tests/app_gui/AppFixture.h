#pragma once
// The program-wide object, the scene classes and answers to every question
// and dialog, as a new user with no settings would start the program.
#include "kvAppDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvMessages.h"
#include "kvProgramClasses.h"
#include "qmUtils.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        oldModal = SetModalHandler([this](QDialog &d) {
            dialogs << d.metaObject()->className();
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        });
        old = SetMessageDlgHandler([this](const QString &text, TMsgDlgType type, TMsgDlgButtons) {
            asked << text;
            types.push_back(type);
            return answer;
        });
        // Modeless dialogs: the test's part, else cancelled at once, as a
        // user who closes them (after the New Project wizard the base project follows).
        oldModeless =
            SetModelessHandler([this](QDialog &d) { return onModeless ? onModeless(d) : int(QDialog::Rejected); });
        // The window that notes the messages posted to every window.
        RegisterMessageWindow(&listener, [this](unsigned m, quintptr w, qintptr) { messages.push_back({m, w}); });
    }
    void TearDown() override
    {
        UnregisterMessageWindow(&listener);
        SetMessageDlgHandler(old);
        SetModalHandler(oldModal);
        SetModelessHandler(oldModeless);
    }
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    bool posted(unsigned AMsg) const
    {
        for (const auto &m : messages)
            if (m.first == AMsg)
                return true;
        return false;
    }

    QTemporaryDir tempRoot;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    QTemporaryDir tmp;
    QObject listener;
    QStringList asked;
    std::vector<TMsgDlgType> types;
    QStringList dialogs;
    std::vector<std::pair<unsigned, quintptr>> messages;
    TModalResult answer = TModalResult::mrNo;
    std::function<int(QDialog &)> onDialog;
    TMessageDlgHandler old;
    TModalHandler oldModal;
    std::function<int(QDialog &)> onModeless;
    TModelessHandler oldModeless;
};
