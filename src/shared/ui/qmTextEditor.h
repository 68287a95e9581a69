#pragma once
// Window that shows and edits one text file (8-bit Windows-1252 text).
#include <QMainWindow>

#include <memory>

class QAction;
class QCloseEvent;
class QPlainTextEdit;
class QToolBar;
class TqmRegistry;

class TfTextEditor : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfTextEditor(QWidget *AOwner = nullptr);
    ~TfTextEditor() override;

    const QString &FileName() const { return FFileName; }
    // Loads the file into the memo and shows its path as the caption; raises
    // kv::EKvError when the file cannot be read.
    void SetFileName(const QString &AValue);
    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool AValue);
    // Shows the window modally until it is closed.
    void ShowModal();

    // Writes the memo's lines to FileName (raises kv::EKvError on failure).
    void aFileSaveExecute();

    QPlainTextEdit *Memo = nullptr;
    QToolBar *tbFile = nullptr;
    QAction *EditCut = nullptr;
    QAction *EditCopy = nullptr;
    QAction *EditPaste = nullptr;
    QAction *EditSelectAll = nullptr;
    QAction *EditUndo = nullptr;
    QAction *EditDelete = nullptr;
    QAction *aFileSave = nullptr;
    QAction *Save1 = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    QString FFileName;
    bool FAllowEdit = true;
    bool FPlacementSaved = false;
    void SavePlacement();
};

// The key of a shared-library dialog's settings under "Software\Ekor\Shared":
// "\" + program file name without folder and extension + "\" + form name.
QString SharedDialogKeyName(const QString &AFormName);
