/*
 * Separates the dialogs from the model: no dialog class here has a model or session member, and
 * user actions go out through public std::function members. Results come back through the
 * On...Updated methods, which receive the session as an argument. The controller holds the model
 * and the dialogs together, so it is the place where the two directions meet. The main view
 * belongs to it outright, while the advanced and simulation dialogs are held by QPointer and may
 * vanish on their own.
 */
#pragma once
// The variogram editor: the main view (chart, structures, nugget, fit), the
// advanced settings dialog (every setting, import and export of the model),
// the simulation previews and the controller that wires them to the editor
// model of a geostatistics session.
#include "kvVariogramEditorModel.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TqmColorScale;
class TqmCustomChart;
class TqmStringGrid;

using TVarioEmptyCallBack = std::function<void()>;
using TSimpleVarioStructureCallBack = std::function<void(int, TekVarioStructureType, double)>;
using TFullVarioStructureCallBack =
    std::function<void(int, TekVarioStructureType, double, double, double, double, double, double, double)>;
using TVarioModSpecsCallBack = std::function<void(double, double, double, double, int)>;
using TVarioExpSpecsCallBack =
    std::function<void(double, double, double, double, double, double, double, double, double, double, int)>;
using TSimulationSpecsCallBack = std::function<void(int, int, int, double, double, double, bool)>;

// Fills an 8-column structure grid from the session's model (title row 0).
void FillVariogramStructureGrid(TqmStringGrid *AGrid, const TekVarioModStructures *AStructures);

class TTfGSLibVariogramEditorView : public QDialog
{
    Q_OBJECT
public:
    TTfGSLibVariogramEditorView(QWidget *AOwner, TekGSLibMode AMode);
    ~TTfGSLibVariogramEditorView() override;

    // The session comes as a reference to a pointer, so a caller must pass a pointer variable of
    // exactly this type; a temporary or a pointer to const does not bind.
    void OnVariogramUpdated(TekGSLibSession *&ASession);
    void OnModelUpdated(TekGSLibSession *&ASession);

    // These start empty, and calling an empty std::function throws std::bad_function_call, so each
    // needs a target or a test before it is called.
    TVarioEmptyCallBack FOnExecuteExpCalculate, FOnEditVariogramAdvanced, FOnShowSimDlg, FOnExecuteModelCalculate,
        FOnExecuteModelFit;
    // Carries one double next to the index and type, where the advanced dialog's structure
    // callbacks carry seven.
    TSimpleVarioStructureCallBack FOnAddModelStructure;
    std::function<void(int)> FOnDeleteModelStructure;
    TVarioModSpecsCallBack FOnVarioModSpecsUpdate;

    TqmCustomChart *Chart() const { return chartVariogram; }
    TqmStringGrid *StructureGrid() const { return sgModStructures; }

private:
    void Refill(TekGSLibSession *ASession);
    void UpdateButtons();
    void ShowStructures(bool AShow);
    void NuggetClicked();
    void NuggetEdited();
    void StructureEdited();

    TekGSLibMode FGSLibMode;
    bool FSuspend = false;
    // Unlike the flag above, these pointers have no initial value, so the constructor has to
    // assign them before any handler or fill method can run.
    TqmCustomChart *chartVariogram;
    QPushButton *btnShowHide, *btnAdvanced, *btnOK, *btnSimulation, *btnAdd, *btnDelete, *btnFit;
    QGroupBox *grpModProperties;
    QComboBox *cbbModType;
    QDoubleSpinBox *edtModContribution, *edtModNugget;
    QCheckBox *chkNugget;
    TqmStringGrid *sgModStructures;
};

class TTfGSLibVariogramEditorAdvanced : public QDialog
{
    Q_OBJECT
public:
    TTfGSLibVariogramEditorAdvanced(QWidget *AOwner, TekGSLibMode AMode);
    ~TTfGSLibVariogramEditorAdvanced() override;
    void ShowFrom(TekGSLibSession *ASession);
    void OnVariogramUpdated(TekGSLibSession *&ASession);
    void OnModelUpdated(TekGSLibSession *&ASession);

    TVarioEmptyCallBack FOnExecuteExpCalculate, FOnExecuteModelCalculate, FOnExecuteModelFit;
    // Adding and editing share one signature with seven doubles in a row. The compiler cannot
    // notice two swapped values, so the caller and the receiver must agree on their order.
    TFullVarioStructureCallBack FOnAddModelStructure, FOnEditModelStructure;
    std::function<void(int)> FOnDeleteModelStructure;
    TVarioModSpecsCallBack FOnVarioModSpecsUpdate;
    // Ten doubles and one int. Lag count, trimming, direction, bandwidth and lag editors supply
    // that number without edtLagTotalDistance, which has no slot of its own here.
    TVarioExpSpecsCallBack FOnVarioExpSpecsUpdate;
    std::function<void(const QString &)> FOnImport, FOnExport;
    std::function<void()> FOnClosed;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void Fill(TekGSLibSession *ASession);
    void UpdateEnabled();
    void ModSpecsUpdate(double ANugget);
    void ExpSpecsUpdate();
    void RecomputeLags();
    void StructureEdited();
    // Takes the callback as an argument, so the add and the edit path can share one piece of code
    // that reads the editors; only the callback and the index differ.
    void CallStructure(const TFullVarioStructureCallBack &ACallBack, int AIndex);

    TekGSLibMode FGSLibMode;
    bool FSuspend = false;
    TqmStringGrid *sgModStructures;
    QSpinBox *edtModLags, *edtExpLags;
    QDoubleSpinBox *edtModLagSeparation, *edtModNugget, *edtModAzimuth, *edtModDip, *edtModContribution, *edtModAHMax,
        *edtModAHMin, *edtModAHVert, *edtModAngle1, *edtModAngle2, *edtModAngle3, *edtExpTrimLow, *edtExpTrimHigh,
        *edtExpAzimuth, *edtExpAzimuthTolerance, *edtExpHorizontalBandwidth, *edtExpDip, *edtExpDipTolerance,
        *edtExpVerticalBandwidth, *edtExpLagSeparation, *edtExpLagTolerance, *edtLagTotalDistance;
    QCheckBox *chkNugget, *chkEnableAnisotropy;
    QComboBox *cbbModType;
    QGroupBox *grpModRange, *grpTrim;
    QLabel *lblAHMax;
    // Qt makes radio buttons exclusive among siblings with the same parent, so these two must stay
    // under one parent or get a button group.
    QRadioButton *rbPairDistance, *rbLagTolerance;
    QPushButton *btnUpdate, *btnDelete, *btnFit;
};

class TTfGSLibVariogramSimulationView : public QDialog
{
    Q_OBJECT
public:
    TTfGSLibVariogramSimulationView(QWidget *AOwner, TekGSLibMode AMode);
    ~TTfGSLibVariogramSimulationView() override;
    // Returns a reference into the view, so copy the key if it is needed after the view is
    // destroyed, for example to find its map entry.
    const QString &Key() const { return FKey; }
    void OnSimulationUpdated(TekGSLibSession *&ASession);
    void Simulate();
    // "ColorScale...": the colour scale editor on the preview's scale.
    void EditColorScale();
    QString StatisticsText() const;
    // A borrowed pointer: the view keeps ownership, and the scale ends with it.
    const TqmColorScale *ColorScale() const { return FColorScale.get(); }

    TVarioEmptyCallBack FOnExecuteSimCalculate;
    TSimulationSpecsCallBack FOnSimulationSpecsUpdate;
    std::function<void()> FOnClosed;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    TekGSLibMode FGSLibMode;
    // TqmColorScale is only forward declared here, so the destructor must be defined where the
    // full type is known; an inline default destructor in this header would not compile.
    std::unique_ptr<TqmColorScale> FColorScale;
    double FMinValue = -5, FMaxValue = 5;
    QString FKey;
    bool FUpdateEnabled = false;
    QLabel *imgSimulation;
    QDoubleSpinBox *edtAreaScale, *edtVerticalScale, *seAtZ;
    QCheckBox *cbRandomSeed;
    QPlainTextEdit *memoStatistics;
};

// Works on one model under two kinds of ownership. FModel is the pointer handed out in both cases,
// while FOwnModel is there for the case where the controller must also free it.
class TVariogramEditorController
{
public:
    // Owns a new model on the data file and the session.
    TVariogramEditorController(QWidget *AOwner, const QString &ADataFileName, TekGSLibSession *ASession);
    // Works on a model another owner keeps (the simulation wizard's).
    TVariogramEditorController(QWidget *AOwner, TVariogramEditorModel *AModel);
    ~TVariogramEditorController();
    // With copying deleted no move is generated either, so a controller keeps its address for life
    // and callbacks may capture it.
    TVariogramEditorController(const TVariogramEditorController &) = delete;
    TVariogramEditorController &operator=(const TVariogramEditorController &) = delete;

    int ShowModal(bool ASetDefault);
    TVariogramEditorModel *Model() const { return FModel; }
    TTfGSLibVariogramEditorView *View() const { return FView.get(); }
    // Null before the dialog is created and again after it is destroyed, so test the result each
    // time.
    TTfGSLibVariogramEditorAdvanced *AdvancedDialog() const { return FAdvancedEditDlg; }
    // An entry can outlive its dialog: the QPointer turns null when the view is destroyed, but the
    // key stays until it is erased. Test each value when walking the map.
    const std::map<QString, QPointer<TTfGSLibVariogramSimulationView>> &SimulationDialogs() const
    {
        return FSimulationDialogs;
    }
    void OpenAdvanced();
    void OpenSimulation();

private:
    void Wire(QWidget *AOwner);

    // Members are destroyed in reverse order, so the view goes before an owned model. Keep this
    // one declared above FView, or the view would briefly outlive the model.
    std::unique_ptr<TVariogramEditorModel> FOwnModel;
    TVariogramEditorModel *FModel = nullptr;
    std::unique_ptr<TTfGSLibVariogramEditorView> FView;
    // QPointer does not delete its target; it only turns null when something else does.
    QPointer<TTfGSLibVariogramEditorAdvanced> FAdvancedEditDlg;
    std::map<QString, QPointer<TTfGSLibVariogramSimulationView>> FSimulationDialogs;
    QWidget *FOwner = nullptr;
};

// The session's variogram editing: its points written as "GSLIBData.dat" in
// its working folder, the editor shown modally with defaults on; the points
// are cleared afterwards. The editor's modal result.
int EditSessionVariogram(TekGSLibSession *ASession, QWidget *AOwner = nullptr);
