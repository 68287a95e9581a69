#pragma once
// Questions with a help page behind their "Help" button. Model code asks them
// through AskUser as any question; the page opens through the program's help,
// which the programs' help installs at start (SetUserHelpUi).
#include "kvUserQuestion.h"

#include <functional>
#include <utility>
#include <vector>

// Asks as AskUser does, with the help page of AHelpContext behind the
// question's "Help" button (mbHelp among AButtons): that answer opens the
// page and is returned as mrHelp.
TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext);

// How a question's buttons show beyond their standard captions: captions of
// their own for some of them (at least ButtonWidth pixels wide when that is
// set) and the default button (else the answerer's own choice).
struct TUserQuestionLook
{
    std::vector<std::pair<TMsgDlgBtn, QString>> Captions;
    int ButtonWidth = 0;
    bool HasDefaultButton = false;
    TMsgDlgBtn DefaultButton = TMsgDlgBtn::mbOK;
    // The caption of the question's window; empty: the one of its kind.
    QString Title;
    // The caption of AButton; empty when it keeps its standard one.
    QString CaptionOf(TMsgDlgBtn AButton) const;
};
// Asks as the form above does, the buttons as ALook gives them: the answerer
// finds the look through CurrentUserQuestionLook while it answers.
TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext,
                     const TUserQuestionLook &ALook);
// The look of the question being answered now; nullptr while no question
// asked with a look is being answered.
const TUserQuestionLook *CurrentUserQuestionLook();
// Makes ALook the look of the questions asked while it lives, also of those
// asked straight to a message box (a question asked through AskUser has the
// look it was asked with, or none).
class TUserQuestionLookScope
{
public:
    explicit TUserQuestionLookScope(const TUserQuestionLook &ALook);
    ~TUserQuestionLookScope();
    TUserQuestionLookScope(const TUserQuestionLookScope &) = delete;
    TUserQuestionLookScope &operator=(const TUserQuestionLookScope &) = delete;

private:
    const TUserQuestionLook *FOuter;
};

// What opens a help page of the program, given its help context number.
// Returns the previous one.
using TUserHelpHandler = std::function<bool(int AHelpContext)>;
TUserHelpHandler SetUserHelpUi(TUserHelpHandler AUi);
