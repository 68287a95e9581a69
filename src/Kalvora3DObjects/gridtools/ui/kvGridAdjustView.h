#pragma once
// The grid adjustment dialogs: "Grid Adjustment", the editor of the settings
// matrix of a stack of grids that starts the adjustment, and "Grid Adjustment
// and Evaluation", the project's tool that adjusts the adjustable surfaces and
// makes their difference and isopach grids.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class TekGTAdjustEngine;
class TekGTAdjustSettings;
class TekGTAdjustSettingsCell;
class TekGTAdjustSettingsRow;
class TekGTGridInfoAdjustList;
class TekKalvoraGridAdjustmentController;

class TfGridAdjustView : public QDialog
{
    Q_OBJECT
public:
    TfGridAdjustView(TekGTGridInfoAdjustList *AGridInfos, TekGTAdjustSettings *AAdjustSettings,
                     TekGTAdjustEngine *AAdjustEngine, const QString &APostFix, QWidget *AParent = nullptr);
    ~TfGridAdjustView() override;

    // The working copy every edit changes.
    TekGTAdjustSettings *WorkingSettings() const { return FCopy.get(); }
    // Makes (column, row) of the matrix the current position (row and column 0 are the headers).
    void SelectPosition(int ACol, int ARow);
    void Refresh();
    void ExecuteClick();

    QTableWidget *sgMatrix = nullptr;
    QDoubleSpinBox *seMin = nullptr;
    QDoubleSpinBox *seMax = nullptr;
    QDoubleSpinBox *seUp = nullptr;
    QDoubleSpinBox *seDown = nullptr;
    QComboBox *cbGrid = nullptr;
    QCheckBox *cbFillBlanks = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bImport = nullptr;
    QPushButton *bExport = nullptr;
    QPushButton *bCancel = nullptr;
    QMenu *pmMatrix = nullptr;
    // "Cell (adjustment of grid pair)": usable while the current cell can be adjusted.
    QWidget *cellGroup = nullptr;

private:
    void FillControls();
    void WriteBack();
    void UpdateControlStates();
    void RepaintMatrix();
    bool NameCheck();
    void TakeOptions();
    void SetAll(const QString &ACaption, const QString &APrompt, const QString &AInitial, bool ANegative,
                const QString &AMessage, int AWhich);
    QAction *AddAction(const char *AName, const QString &ACaption, std::function<void()> AOnExecute);

    TekGTGridInfoAdjustList *FGridInfos;
    TekGTAdjustSettings *FAdjustSettings;
    TekGTAdjustEngine *FAdjustEngine;
    QString FPostfix;
    std::unique_ptr<TekGTAdjustSettings> FCopy;
    TekGTAdjustSettingsRow *FRow = nullptr;
    TekGTAdjustSettingsCell *FCell = nullptr;
    TekGTAdjustSettingsCell *FMirror = nullptr;
    int FCol = -1;
    int FRowIndex = -1;
    bool FInitializing = false;
};

class TfKalvoraGridAdjustmentView : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraGridAdjustmentView(QWidget *AParent = nullptr);
    ~TfKalvoraGridAdjustmentView() override;

    TekKalvoraGridAdjustmentController *KvGridAdjustment = nullptr;
    // Fills the postfixes and the buttons' states; called before showing.
    void FormShow();
    void SetupExecuteClick();
    void DifferenceExecuteClick();
    void IsopachExecuteClick();
    void OKClick();

    QLineEdit *edPostfixAdjust = nullptr;
    QLineEdit *edPostfixDiff = nullptr;
    QLineEdit *edPostfixIsopach = nullptr;
    QPushButton *bSetupExecute = nullptr;
    QCheckBox *cbRunDiffIsopach = nullptr;
    QPushButton *bDiffExecute = nullptr;
    QPushButton *bIsopachExecute = nullptr;
    QPushButton *bCancel = nullptr;
    QPushButton *bOK = nullptr;

private:
    bool CheckPostfix(const QLineEdit *AEdit, const QString &AMessage);
    void Store();
    void UpdateButtons();
};

// The project tool's adjustment: the adjustable surfaces into the editor;
// true when the editor closed with OK after a completed run.
bool ExecuteProjectGridAdjustment(TekKalvoraGridAdjustmentController *AController, QWidget *AParent);
