#pragma once
// The toolbox's "Blank Grid  Using Geometry" dialog: the nodes of grids
// blanked inside or outside points with a radius, a buffered line or a polygon.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfKalvoraToolBoxGridBlankGeometry : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridBlankGeometry(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridBlankGeometry() override;

    TekToolboxItemGeometry *ItemGeometry = nullptr;
    TekToolboxItems *ItemsGrid() const { return FItemsGrid.get(); }
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;

    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void RefreshControls();
    bool BlankOne(TekToolboxItemGrid *AItem);

    std::unique_ptr<TekToolboxItems> FItemsGrid;
    QListWidget *lbGridFiles = nullptr;
    QLineEdit *leGeometry = nullptr;
    QButtonGroup *rgGeometry = nullptr;
    QButtonGroup *rgBlank = nullptr;
    QGroupBox *gbSettings = nullptr;
    QDoubleSpinBox *seRadius = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
