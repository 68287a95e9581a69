#pragma once
// The toolbox's "Resample and Mosaic Grids" dialog: one or more grids sampled
// onto a new geometry and combined node by node.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;
class TfrKalvoraGridGeometry;

class TfKalvoraToolBoxGridResample : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridResample(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridResample() override;

    // The grid items, filled by the caller after creating the form (not owned).
    TekToolboxItems *ItemsGrid() const { return FItemsGrid.get(); }
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;

    TfrKalvoraGridGeometry *GeometryFrame() const { return frGridGeometry; }
    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FillList();
    void RefreshControls();
    void MoveSource(int ADelta);
    void UseSelectedGeometry();
    void AllGridsBoundingBox();

    std::unique_ptr<TekToolboxItems> FItemsGrid;
    bool FIs2D = true;
    QTableWidget *sgGrids = nullptr;
    QAction *aMoveUp = nullptr;
    QAction *aMoveDown = nullptr;
    QAction *aSelectedGeometry = nullptr;
    QAction *aBoundingBox = nullptr;
    TfrKalvoraGridGeometry *frGridGeometry = nullptr;
    QGroupBox *rgMethod = nullptr;
    QButtonGroup *FMethods = nullptr;
    QCheckBox *cbResampling = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
