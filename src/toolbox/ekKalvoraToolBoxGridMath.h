#pragma once
// The toolbox's "Grid Math" dialog: two grid items of identical geometry
// combined node by node into a new grid file, and the "Adjust Grid
// Difference" dialog that keeps the difference of a higher and a lower grid
// within limits by moving the nodes of one of them.
#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TekToolboxItem;
class TekToolboxItemGrid;

using TOnToolboxFileEvent = std::function<void(TekToolboxItem *AItem, const QString &AFileName)>;

class TfKalvoraToolBoxGridMath : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridMath(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridMath() override;

    TekToolboxItemGrid *ItemGrid1 = nullptr;
    TekToolboxItemGrid *ItemGrid2 = nullptr;
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;

    // The operation code of the chosen entry (1 "Sum" to 6).
    int OperationCode() const;
    void SetOperationCode(int ACode);
    TekToolboxItemGrid *ItemFirst() const { return FItemFirst; }
    void bSwitchClick();
    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    bool CheckGeometry();
    void RefreshControls();

    TekToolboxItemGrid *FItemFirst = nullptr;
    TekToolboxItemGrid *FItemSecond = nullptr;
    QLineEdit *leGrid1 = nullptr;
    QLineEdit *leGrid2 = nullptr;
    QPushButton *bSwitch = nullptr;
    QButtonGroup *rgBlank = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
    bool FGeometryWarned = false;
};

class TfKalvoraToolBoxGridDifference : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridDifference(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridDifference() override;

    TekToolboxItemGrid *ItemGrid1 = nullptr;
    TekToolboxItemGrid *ItemGrid2 = nullptr;
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;

    TekToolboxItemGrid *ItemUpper() const { return FItemUpper; }
    TekToolboxItemGrid *ItemModify() const { return FItemModify; }
    void bSwitchClick();
    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ApplyModifyChoice();
    void RefreshControls();

    TekToolboxItemGrid *FItemUpper = nullptr;
    TekToolboxItemGrid *FItemLower = nullptr;
    TekToolboxItemGrid *FItemConst = nullptr;
    TekToolboxItemGrid *FItemModify = nullptr;
    QLabel *lGrid1 = nullptr;
    QLabel *lGrid2 = nullptr;
    QLineEdit *leGrid1 = nullptr;
    QLineEdit *leGrid2 = nullptr;
    QPushButton *bSwitch = nullptr;
    QCheckBox *cbMin = nullptr;
    QCheckBox *cbMax = nullptr;
    QDoubleSpinBox *seMin = nullptr;
    QDoubleSpinBox *seMax = nullptr;
    QRadioButton *rbModify1 = nullptr;
    QRadioButton *rbModify2 = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
