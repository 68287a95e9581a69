/*
 * Asks for several files through the installed handler, or through the one-file question when
 * there is none.
 */
#include "kvFileNamesQuestion.h"

#include "kvUserQuestion.h"

#include <utility>

namespace {
TFileNamesHandler &FileNamesUi()
{
    static TFileNamesHandler ui;
    return ui;
}
} // namespace

TFileNamesHandler SetFileNamesUi(TFileNamesHandler AUi)
{
    return std::exchange(FileNamesUi(), std::move(AUi));
}

bool AskFileNames(TFileNamesQuestion &AQuestion)
{
    // Names left from an earlier question must not pass for an answer.
    AQuestion.FileNames.clear();
    // A handler that returns true without names counts as cancelled.
    if (const TFileNamesHandler &ui = FileNamesUi())
        return ui(AQuestion) && !AQuestion.FileNames.isEmpty();
    TFileNameQuestion one;
    one.Title = AQuestion.Title;
    one.NameFilters = AQuestion.NameFilters;
    one.Owner = AQuestion.Owner;
    if (!AskFileName(one))
        return false;
    AQuestion.FileNames = {one.FileName};
    return true;
}
