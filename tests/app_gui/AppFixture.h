#pragma once
// The program-wide object, the scene classes and answers to every question
// and dialog, as a new user with no settings would start the program.
#include "kvAppDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvMainForm.h"
#include "kvMessages.h"
#include "kvProgramClasses.h"
#include "kvWelcome.h"
#include "qmUtils.h"

#include <QCoreApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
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
    // Runs the main window's start now, as its 200 ms timer does in the
    // program (the welcome dialog, closed as a user who closes it), so that it
    // cannot come at a random moment of a test on a busy machine. What the
    // start showed and asked is not the test's.
    template <class TMainWindow> void finishStart(TMainWindow &AMain)
    {
        const auto testsOwn = std::exchange(onDialog, nullptr);
        AMain.LoadTimerTimer();
        onDialog = testsOwn;
        dialogs.clear();
        asked.clear();
        types.clear();
    }
    // A new user's answer to the welcome dialog: the project list filled and
    // its default choice taken (a new project while there is no recent one),
    // or with AWizard "New Project Wizard" whatever the recent files hold.
    // Any other dialog is turned down.
    static int NewUserAnswer(QDialog &d, bool AWizard = false)
    {
        auto *w = qobject_cast<TfWelcome *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->FillProjectList();
        if (AWizard) {
            w->rbNewProjectWizard->setChecked(true);
            w->rbNewProjectWizardClick();
        }
        return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }
    // Starts the main window as the program starts: its start (the 200 ms
    // timer in the program, the welcome dialog) runs now with onDialog
    // answering, and the window settles.
    std::unique_ptr<TfMain> StartProgram()
    {
        auto main = std::make_unique<TfMain>();
        main->LoadTimerTimer();
        pump();
        return main;
    }
    // A new user's start: onDialog answers NewUserAnswer (and stays so).
    std::unique_ptr<TfMain> StartWithNewProject(bool AWizard = false)
    {
        onDialog = [AWizard](QDialog &d) { return NewUserAnswer(d, AWizard); };
        return StartProgram();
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
