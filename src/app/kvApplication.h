#pragma once
// The program's application object: an exception that leaves an event
// handler is shown in an error message and written to the log; the program
// goes on.
#include <QApplication>

class TKvApplication : public QApplication
{
public:
    // Also installs the message box that answers the questions of model code
    // and the programs' style (TKvApplicationStyle).
    TKvApplication(int &argc, char **argv);
    // The message box of the questions, centred on the active window.
    static void InstallUserQuestions();
    bool notify(QObject *receiver, QEvent *event) override;
    // Shows the message of an exception that no handler caught.
    static void HandleException(const QString &AMessage);
};
