#pragma once
// Dialog in which the user changes the keyboard shortcuts of the flagged
// actions (tag flag 8) of an editor.
#include <QDialog>
#include <QList>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class TqmRegistry;
class TqmStringGrid;

class TfActionShortcutsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfActionShortcutsEditor(QWidget *AOwner = nullptr);
    ~TfActionShortcutsEditor() override;

    const QList<QAction *> &ActionList() const { return FActionList; }
    void SetActionList(const QList<QAction *> &AValue) { FActionList = AValue; }
    // The action of a grid row (nullptr for the header row).
    QAction *RowAction(int ARow) const;

    void FormShow();
    void FormResize();
    void bOKClick();

    QLabel *Label1 = nullptr;
    TqmStringGrid *sgShortcuts = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    QList<QAction *> FActionList;
    QList<QAction *> FRowActions; // index = grid row - 1
};
