#pragma once
// Several existing files asked of the user at once (an open dialog with
// multi-selection). The user-interface library installs the dialog; tests may
// install their own answer. Without a handler of its own the one-file
// question of kvUserQuestion.h is asked, so a single file can still be chosen.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

struct TFileNamesQuestion
{
    QString Title;
    QStringList NameFilters;  // "Shape File (*.shp)", ...
    int FilterIndex = 0;      // 1-based: the filter chosen when the dialog opens; 0: the first
    QObject *Owner = nullptr; // the window the dialog belongs to; nullptr: the active one
    QString Directory;        // the folder the dialog starts in; empty: the dialog's own
    QStringList FileNames;    // the answer, in the dialog's order
};
using TFileNamesHandler = std::function<bool(TFileNamesQuestion &AQuestion)>;

// Installs the dialog; returns the previous one.
TFileNamesHandler SetFileNamesUi(TFileNamesHandler AUi);
// True with AQuestion.FileNames set (at least one) when the user chose files;
// false when the dialog was cancelled or nobody can be asked.
bool AskFileNames(TFileNamesQuestion &AQuestion);
