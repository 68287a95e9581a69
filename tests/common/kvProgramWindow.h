#pragma once
// The modelling program's main window as a test starts it, in two parts the
// test puts together: the answers it gives the program's windows for as long
// as the test runs, and the main window on a fresh project (within the
// answers' life, so that the window goes before they do).
#include "kvAppDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvUserQuestion.h"

#include <QDialog>
#include <QString>
#include <QStringList>

namespace kvtest {

// While it lives the program's classes are registered, every modal window is
// turned down (as a user who closes it) and every question is noted in Asked
// and answered with Answer; the handlers before are put back at its end.
class TProgramAnswers
{
public:
    explicit TProgramAnswers(TModalResult AAnswer) : Answer(AAnswer)
    {
        RegisterProgramClasses();
        FOldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        FOldQuestions = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            Asked << AText;
            return Answer;
        });
    }
    ~TProgramAnswers()
    {
        SetMessageDlgHandler(FOldQuestions);
        SetModalHandler(FOldModal);
    }
    TProgramAnswers(const TProgramAnswers &) = delete;
    TProgramAnswers &operator=(const TProgramAnswers &) = delete;

    QStringList Asked;
    TModalResult Answer;

private:
    TModalHandler FOldModal;
    TMessageDlgHandler FOldQuestions;
};

// The program-wide object of a new user with its settings in AFolder and the
// main window on a fresh project. The window's start (its 200 ms timer in the
// program: the welcome dialog, turned down by the answers) runs at once, so
// that it cannot come at a random moment of a slow run.
class TProgramWindow
{
public:
    explicit TProgramWindow(const QString &AFolder) : Global(QStringLiteral("Kalvora3DTest"), AFolder)
    {
        Main.LoadTimerTimer();
    }
    TProgramWindow(const TProgramWindow &) = delete;
    TProgramWindow &operator=(const TProgramWindow &) = delete;

    TekKalvoraGlobal Global;
    TfMain Main;
};

} // namespace kvtest
