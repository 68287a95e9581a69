#pragma once
// The toolbox's "Grid Order Consistency" dialog: a stack of grids ordered
// from top to bottom checked against minimum and maximum differences; the
// result counts the pairs that break them at every node.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;

class TfKalvoraToolBoxGridConsistency : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridConsistency(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridConsistency() override;

    TekToolboxItems *ItemsGrid() const { return FItemsGrid.get(); }
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;

    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FillList();
    void RefreshControls();
    void MoveSource(int ADelta);
    TekToolboxItemGrid *GridItem(int AIndex) const;

    std::unique_ptr<TekToolboxItems> FItemsGrid;
    std::vector<TekToolboxItemGrid *> FOutputChoices; // the output box's items, in the order first shown
    QTableWidget *sgGrids = nullptr;
    QAction *aMoveUp = nullptr;
    QAction *aMoveDown = nullptr;
    QComboBox *cboOutputGrid = nullptr;
    QCheckBox *cbMin = nullptr;
    QCheckBox *cbMax = nullptr;
    QDoubleSpinBox *seMin = nullptr;
    QDoubleSpinBox *seMax = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
