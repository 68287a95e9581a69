#pragma once
// The start dialog: the New Project wizard, or a local project from the
// recent projects or a file dialog. It only returns the choice.
#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QRadioButton;
class TqmRecentFiles;

class TfWelcome : public QDialog
{
    Q_OBJECT
public:
    explicit TfWelcome(QWidget *AParent = nullptr);

    // 2 when "Open Local Project" is chosen, otherwise 0.
    int OptionIndex() const;
    QString FileName() const { return FFileName; }
    void SetRecentFiles(TqmRecentFiles *AValue) { FRecentFiles = AValue; }

    void FillProjectList();
    // True when the dialog may close with OK.
    bool AcceptChoice();
    void rbNewProjectWizardClick();
    void rbOpenLocalProjectClick();
    void ListBoxDeleteSelected();
    // The cancel question; true when the user cancels anyway.
    bool ConfirmCancel();
    // The file dialog of "Browse for project..." (tests replace it); the
    // chosen file or empty.
    std::function<QString(const QString &AStartFolder)> BrowseForProject;

    QLabel *iNewProjectWizard = nullptr;
    QLabel *iOpenLocalProject = nullptr;
    QRadioButton *rbNewProjectWizard = nullptr;
    QRadioButton *rbOpenLocalProject = nullptr;
    QListWidget *ListBox = nullptr;
    QLabel *lNewVersionString = nullptr;
    QLabel *lNewVersionMessage = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void reject() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void OKClick();

    QString FFileName;
    TqmRecentFiles *FRecentFiles = nullptr;
    int FPrevIndex = 0;
};
