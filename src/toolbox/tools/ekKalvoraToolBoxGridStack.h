#pragma once
// The toolbox's stacking dialogs: "Stack 2D Grids to 3D Grid" builds one 3D
// grid from 2D grids of one geometry, the first on top; "Unstack 3D Grid to
// 2D Grids" writes every layer of a 3D grid as a 2D grid file.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QAction;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TfKalvoraToolBoxGridStack2D3D : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridStack2D3D(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridStack2D3D() override;

    TekToolboxItems *ItemsGrid() const { return FItemsGrid.get(); }
    TOnToolboxFileEvent OnFileSaved;
    QString FileName;

    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    bool CheckGeometry(bool AWarn);
    void FillList();
    void RefreshControls();
    void MoveSource(int ADelta);

    std::unique_ptr<TekToolboxItems> FItemsGrid;
    bool FWarned = false;
    QTableWidget *sgGrids = nullptr;
    QAction *aMoveUp = nullptr;
    QAction *aMoveDown = nullptr;
    QDoubleSpinBox *seBottomElev = nullptr;
    QDoubleSpinBox *seSpacing = nullptr;
    QRadioButton *rbSingle = nullptr;
    QRadioButton *rbDouble = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bCancel = nullptr;
};

class TfKalvoraToolBoxGridStack3D2D : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridStack3D2D(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridStack3D2D() override;

    TekToolboxItemGrid *ItemGrid = nullptr;
    TOnToolboxFileEvent OnFileSaved;

    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    QLineEdit *leSource = nullptr;
    QLineEdit *eDestination = nullptr;
    QPushButton *bDestination = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bCancel = nullptr;
};
