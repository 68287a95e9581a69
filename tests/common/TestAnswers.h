#pragma once
// One helper for tests that answer the program's questions: while it lives,
// every AskUser question (and every message box of the widget code, which
// goes through the same handler) is recorded and answered, and every file
// name question gets the file name set here.
#include "kvUserQuestion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvtest {

class TAnswers
{
public:
    // Answers every question with AAnswer.
    explicit TAnswers(TModalResult AAnswer = TModalResult::mrOk);
    // Answers with what AAnswerer returns for the question.
    explicit TAnswers(TMessageDlgHandler AAnswerer);
    ~TAnswers();
    TAnswers(const TAnswers &) = delete;
    TAnswers &operator=(const TAnswers &) = delete;

    void SetAnswer(TModalResult AAnswer) { FAnswer = AAnswer; }
    // The file name the next file dialogs choose; empty: they are cancelled.
    void SetFileName(const QString &AFileName) { FFileName = AFileName; }

    // The questions asked so far, in order.
    QStringList Texts;
    std::vector<TMsgDlgType> Types;
    std::vector<TMsgDlgButtons> Buttons;
    QList<TFileNameQuestion> FileQuestions;

private:
    TModalResult FAnswer = TModalResult::mrOk;
    TMessageDlgHandler FAnswerer;
    QString FFileName;
    TMessageDlgHandler FPreviousHandler;
    TFileNameHandler FPreviousFileUi;
};

} // namespace kvtest
