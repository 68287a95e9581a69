#pragma once
// Questions with a help page behind their "Help" button. Model code asks them
// through AskUser as any question; the page opens through the program's help,
// which the programs' help installs at start (SetUserHelpUi).
#include "kvUserQuestion.h"

#include <functional>

// Asks as AskUser does, with the help page of AHelpContext behind the
// question's "Help" button (mbHelp among AButtons): that answer opens the
// page and is returned as mrHelp.
TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext);

// What opens a help page of the program, given its help context number.
// Returns the previous one.
using TUserHelpHandler = std::function<bool(int AHelpContext)>;
TUserHelpHandler SetUserHelpUi(TUserHelpHandler AUi);
