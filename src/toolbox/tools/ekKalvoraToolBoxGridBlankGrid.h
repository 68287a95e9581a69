#pragma once
// The toolbox's "Blank Grid Using Grid" dialog: one grid's nodes blanked where
// a second grid lies above or below them.
#include "ekToolboxItems.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class TfKalvoraToolBoxGridBlankGrid : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridBlankGrid(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridBlankGrid() override;

    TekToolboxItemGrid *ItemGrid1 = nullptr;
    TekToolboxItemGrid *ItemGrid2 = nullptr;
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;

    void bSwitchClick();
    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void RefreshControls();

    TekToolboxItemGrid *FItemModify = nullptr;
    TekToolboxItemGrid *FItemConst = nullptr;
    QLineEdit *leGrid1 = nullptr;
    QLineEdit *leGrid2 = nullptr;
    QPushButton *bSwitch = nullptr;
    QRadioButton *rbBelow = nullptr;
    QRadioButton *rbAbove = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
