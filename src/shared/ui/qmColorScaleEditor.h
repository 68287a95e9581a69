#pragma once
// Modal dialog that edits a colour scale in place: a grid of nodes (highest
// value on top), a preview bar, the Discrete switch, linear or logarithmic
// spreading of the values, fitting to a data range, and colour files and
// built-in scales in and out. Cancel puts the scale back as it came in.
#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TqmColorBar;
class TqmColorScale;
class TqmRegistry;

class TfColorScaleEditor : public QDialog
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;
    // Answers the name prompt of the user-defined export (tests, batch runs);
    // false means the user cancelled.
    using TInputBoxHandler = std::function<bool(const QString &caption, const QString &prompt, QString &value)>;
    static TInputBoxHandler SetInputBoxHandler(TInputBoxHandler AHandler);

    explicit TfColorScaleEditor(QWidget *AOwner = nullptr);
    ~TfColorScaleEditor() override;

    TqmColorScale *ColorScale() const { return FColorScale; }
    void SetColorScale(TqmColorScale *AScale);
    double MinValue() const;
    void SetMinValue(double AValue);
    double MaxValue() const;
    void SetMaxValue(double AValue);
    const TNotifyEvent &OnApply() const { return FOnApply; }
    void SetOnApply(TNotifyEvent AHandler) { FOnApply = std::move(AHandler); }
    const QString &LastDir() const { return FLastDir; }
    void SetLastDir(const QString &AValue) { FLastDir = AValue; }
    bool AllowChange() const { return FAllowChange; }
    void SetAllowChange(bool AValue);
    bool AllowApply() const { return FAllowApply; }
    void SetAllowApply(bool AValue);
    bool StandAlone() const { return FStandAlone; }
    void SetStandAlone(bool AValue);

    QString GetRegistryKeyName() const;
    // Node index shown in a grid row.
    int RowToNodeIndex(int ARow) const;
    // The Lin/Log choice shown (0 linear, 1 spread logarithmically, 2 shown logarithmic).
    int LinLogChoice() const;
    // Shows a choice as the editor's own change: runs the click handling when it differs.
    void SetLinLogChoice(int AChoice);

    // Controls.
    QTableWidget *Grid = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bInsert = nullptr;
    QPushButton *bDelete = nullptr;
    QPushButton *bClear = nullptr;
    QPushButton *bFlip = nullptr;
    QCheckBox *cbDiscrete = nullptr;
    QGroupBox *rgLinLog = nullptr;
    QButtonGroup *rgLinLogButtons = nullptr;
    QGroupBox *gbData = nullptr;
    QLabel *lMaxValueName = nullptr;
    QLabel *lMinValueName = nullptr;
    QDoubleSpinBox *seMaxValue = nullptr;
    QDoubleSpinBox *seMinValue = nullptr;
    QPushButton *bFitToData = nullptr;
    TqmColorBar *ColorBar = nullptr;
    QPushButton *bImport = nullptr;
    QPushButton *bExport = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bCancel = nullptr;

    // Handlers.
    void FillGrid();
    void ReadGrid();
    bool ValidateGrid();
    void UpdateControls();
    void ColorScaleChanged();
    void DistributeLog();
    void bAddClick();
    void bInsertClick();
    void bDeleteClick();
    void bClearClick();
    void bFlipClick();
    void cbDiscreteClick();
    void rgLinLogClick();
    void bFitToDataClick();
    void GridCellClicked(int ARow, int ACol);
    void GridCellChanged();
    void bImportClick();
    void bExportClick();
    void ImportFileClick();
    void PredefinedClick(const QString &AName);
    void UserFileClick(const QString &AFileName);
    void ExportFileClick();
    void SaveUserDefinedClick();
    void SaveDefaultClick();
    void bOKClick();
    void bApplyClick();
    void bCancelClick();
    // The menus as last built (for the buttons' popups).
    QMenu *ImportMenu() const { return FImportMenu.get(); }
    QMenu *ExportMenu() const { return FExportMenu.get(); }
    void BuildImportMenu();
    void BuildExportMenu();
    // Full paths of the "*.lvl" then "*.clr" files of a folder.
    void CollectColorFiles(const QString &AFolder);
    const QStringList &UseColorFiles() const { return FUseColorFiles; }

    // Title bar, Escape: the same as the cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void SetGridHeaders();
    void SaveToUserFolder(bool AAsDefault);
    QString UserColorDir();
    void ShowMissingFolderMessage();
    void FireApply();

    std::unique_ptr<TqmRegistry> FRegistry;
    TqmColorScale *FColorScale = nullptr;
    std::unique_ptr<TqmColorScale> FOrig;
    TNotifyEvent FOnApply;
    QString FLastDir;
    std::unique_ptr<QMenu> FPredefinedMenu;
    std::unique_ptr<QMenu> FImportMenu;
    std::unique_ptr<QMenu> FExportMenu;
    QStringList FUseColorFiles;
    bool FAllowChange = true;
    bool FAllowApply = true;
    bool FStandAlone = false;
    bool FInitializing = false;
    bool FGridUpdating = false;
    bool FStartup = true;
    bool FInCancel = false;
    int FLastLinLogSelected = 0;
};

class QObject;
// A stand-alone editor on a new empty scale, for making colour files; the
// colour file folder is read from and written back to the settings value.
void ShowStandAloneColorScaleEditor(TqmRegistry *ARegistry, const QString &AKey, const QString &AValueName);
