// The dialogs that answer model code's questions for file names, installed
// in every program that links the shared user-interface library.
#include "kvFileNamesQuestion.h"
#include "kvUserQuestion.h"

#include <QApplication>
#include <QFileDialog>

namespace {
// Asks the user for one file name or several with Qt's file dialog and writes the answer into the
// question object passed in. A static object registers both functions at static initialisation.
// Each returns true only when a file was chosen, and returns false before any widget is made when
// the program has no QApplication, since widgets need one.
bool askFileName(TFileNameQuestion &AQuestion)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QWidget *owner = qobject_cast<QWidget *>(AQuestion.Owner);
    // Without a widget as owner the dialog belongs to the active window and blocks that one.
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, AQuestion.Title);
    dialog.setAcceptMode(AQuestion.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!AQuestion.Save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    // The option is the negative of the question's field, hence the "!".
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !AQuestion.ConfirmOverwrite);
    dialog.setNameFilters(AQuestion.NameFilters);
    // FilterIndex counts from 1: 2 selects NameFilters[1]. With 0 or a number past the end the
    // dialog's own choice stays.
    if (AQuestion.FilterIndex >= 1 && AQuestion.FilterIndex <= AQuestion.NameFilters.size())
        dialog.selectNameFilter(AQuestion.NameFilters[AQuestion.FilterIndex - 1]);
    if (!AQuestion.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(AQuestion.DefaultSuffix);
    if (!AQuestion.Directory.isEmpty())
        dialog.setDirectory(AQuestion.Directory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    AQuestion.FileName = dialog.selectedFiles().constFirst();
    // Back to counting from 1; a filter not in the list gives -1 + 1 = 0.
    AQuestion.FilterIndex = static_cast<int>(AQuestion.NameFilters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

bool askFileNames(TFileNamesQuestion &AQuestion)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QWidget *owner = qobject_cast<QWidget *>(AQuestion.Owner);
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, AQuestion.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(AQuestion.NameFilters);
    if (AQuestion.FilterIndex >= 1 && AQuestion.FilterIndex <= AQuestion.NameFilters.size())
        dialog.selectNameFilter(AQuestion.NameFilters[AQuestion.FilterIndex - 1]);
    if (!AQuestion.Directory.isEmpty())
        dialog.setDirectory(AQuestion.Directory);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Unlike askFileName, this leaves FilterIndex as it was given.
    AQuestion.FileNames = dialog.selectedFiles();
    return !AQuestion.FileNames.isEmpty();
}

struct TInstall
{
    TInstall()
    {
        SetFileNameUi(askFileName);
        SetFileNamesUi(askFileNames);
    }
} gInstall;
} // namespace
