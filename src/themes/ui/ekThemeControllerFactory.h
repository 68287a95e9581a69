#pragma once
// The factories of the analysis themes this program holds, and their
// controllers. The main window creates the factories at start-up and hands
// them to the program-wide object (CreateThemeFactories); every factory call
// gives a new controller, which owns its model and shows the theme's view.
#include "ekKalvoraTheme.h"
#include "ekThemesAquiferModel.h"
#include "ekThemesCCTModel.h"
#include "ekThemesClusterModel.h"
#include "ekThemesDBImportModel.h"
#include "ekThemesDDModel.h"
#include "ekThemesFeflowModel.h"
#include "ekThemesHistoModel.h"
#include "ekThemesInterpretDBsToolModel.h"
#include "ekThemesIntpQCModel.h"
#include "ekThemesLLModel.h"
#include "ekThemesLSIDataFileEngines.h"
#include "ekThemesLSIModel.h"
#include "ekThemesScreenModel.h"
#include "ekThemesThickQCModel.h"
#include "ekThemesWellQCModel.h"
#include "ekThemesWLModel.h"

#include <QUuid>

#include <memory>

class TekKalvoraGlobal;
class TekKalvoraManager;

class TDrawDownController : public IDrawdownInterface
{
public:
    explicit TDrawDownController(TekKalvoraManager *AKalvoraManager);
    // The "Drawdown Theis Calculation" dialog, modal, on the model; always true.
    bool ShowView(QObject *AOwner) override;
    TDrawDownModel *Model() const { return FModel.get(); }
    const QUuid &ID() const { return FID; }
    TekKalvoraManager *KalvoraManager() const { return FKalvoraManager; }

private:
    QUuid FID;
    TekKalvoraManager *FKalvoraManager;
    std::unique_ptr<TDrawDownModel> FModel;
};

class TDrawDownControllerFactory : public IDrawdownFactory
{
public:
    std::shared_ptr<IDrawdownInterface> GetDrawdownController() override;
};

class TWaterLevelController : public IWaterLevelInterface
{
public:
    explicit TWaterLevelController(TekKalvoraManager *AKalvoraManager);
    // The "Water Level Wizard", modal, on the model and the receiver; always true.
    bool ShowView(QObject *AOwner, TOnInsertAllPoints AOnInsertAllPoints) override;
    const QUuid &ID() const { return FID; }
    TekKalvoraManager *KalvoraManager() const { return FKalvoraManager; }

private:
    QUuid FID;
    TekKalvoraManager *FKalvoraManager;
    std::unique_ptr<TWaterLevelModel> FModel;
};

class TWaterLevelControllerFactory : public IWaterLevelFactory
{
public:
    std::shared_ptr<IWaterLevelInterface> GetWaterLevelController() override;
};

class TCCTController : public ICCTInterface
{
public:
    explicit TCCTController(TekKalvoraManager *AKalvoraManager);
    // The "Cumulative Layer Thickness Theme" wizard, modal, on the model with
    // the project's terrain surface; always true.
    bool ShowView(QObject *AOwner) override;
    const QUuid &ID() const { return FID; }
    TekKalvoraManager *KalvoraManager() const { return FKalvoraManager; }

private:
    QUuid FID;
    TekKalvoraManager *FKalvoraManager;
    std::unique_ptr<TCCTModel> FModel;
};

class TCCTControllerFactory : public ICCTFactory
{
public:
    std::shared_ptr<ICCTInterface> GetCCTController() override;
};

class TScreenController : public IScreenInterface
{
public:
    TScreenController();
    // The "Screen Theme Wizard", modal, on the model; always true.
    bool ShowView(QObject *AOwner) override;
    const QUuid &ID() const { return FID; }

private:
    QUuid FID;
    std::unique_ptr<TScreenModel> FModel;
};

class TScreenControllerFactory : public IScreenFactory
{
public:
    std::shared_ptr<IScreenInterface> GetScreenController() override;
};

class TFeflowController : public IFeflowInterface
{
public:
    TFeflowController();
    // The "Export Layer Model File to FEFLOW" wizard, modal, on the model.
    void ShowView(QObject *AOwner) override;
    TFeflowModel *Model() const { return FModel.get(); }
    const QUuid &ID() const { return FID; }

private:
    QUuid FID;
    std::unique_ptr<TFeflowModel> FModel;
    TFeflowParams FCalcParams;
};

class TFeflowControllerFactory : public IFeflowFactory
{
public:
    std::shared_ptr<IFeflowInterface> GetFeflowController() override;
};

class THistoController : public IHistoInterface
{
public:
    THistoController();
    // The histogram wizard, modal, following the model's results.
    void ShowView(QObject *AOwner) override;
    THistoModel *Model() const { return FModel.get(); }
    const QUuid &ID() const { return FID; }

private:
    QUuid FID;
    std::unique_ptr<THistoModel> FModel;
    std::unique_ptr<TCalcParamsAndResult> FCalcParams;
};

class THistoControllerFactory : public IHistoFactory
{
public:
    std::shared_ptr<IHistoInterface> GetHistoController() override;
};

class TClusterController : public IClusterInterface
{
public:
    TClusterController();
    // The "Cluster 1D Models" dialog, modal; the run's temporary files go to a
    // folder of its own under the program's temporary folder, removed afterwards.
    void ShowView(QObject *AOwner) override;
    // Applies the cluster result unless the models carry it already.
    void ApplyClustersToModels(const QString &AModels, const QUuid &AClusterGUID, int &AClusterNo) override;
    TClusterModel *Model() const { return FModel.get(); }

private:
    std::unique_ptr<TClusterModel> FModel;
};

class TClusterControllerFactory : public IClusterFactory
{
public:
    std::shared_ptr<IClusterInterface> GetClusterController() override;
};

class TAquiferController : public IAquiferInterface
{
public:
    TAquiferController();
    // The "Aquifer Vulnerability Maps" wizard, modal, on the model.
    void ShowView(QObject *AOwner) override;
    TAquiferModel *Model() const { return FModel.get(); }
    const QUuid &ID() const { return FID; }

private:
    QUuid FID;
    std::unique_ptr<TAquiferModel> FModel;
    std::unique_ptr<TAquiferParams> FCalcParams;
};

class TAquiferControllerFactory : public IAquiferFactory
{
public:
    std::shared_ptr<IAquiferInterface> GetAquiferController() override;
};

class TThickQCController : public IThickQCInterface
{
public:
    // The "Voxel Model Quality Control" wizard, modal, on the model.
    void ShowView(QObject *AOwner) override;

    const QUuid &ID() const { return FID; }

private:
    QUuid FID = QUuid::createUuid();
    ThickQC::TCalcParams FCalcParams;
    TThickQCModel FModel;
};

class TThickQCControllerFactory : public IThickQCFactory
{
public:
    std::shared_ptr<IThickQCInterface> GetThickQCController() override;
};

class TIntpQCController : public IIntpQCInterface
{
public:
    // The "Interpretation Database Quality Control" wizard, modal, on the model.
    void ShowView(QObject *AOwner) override;

    const QUuid &ID() const { return FID; }

private:
    QUuid FID = QUuid::createUuid();
    IntpQC::TCalcParams FCalcParams;
    TIntpQCModel FModel;
};

class TIntpQCControllerFactory : public IIntpQCFactory
{
public:
    std::shared_ptr<IIntpQCInterface> GetintpQCController() override;
};

class TWellQCController : public IWellQCInterface
{
public:
    // The "Layer Model Quality Control" wizard, modal, on the model.
    void ShowView(QObject *AOwner) override;

    const QUuid &ID() const { return FID; }

private:
    QUuid FID = QUuid::createUuid();
    WellQC::TCalcParams FCalcParams;
    TWellQCModel FModel;
};

class TWellQCControllerFactory : public IWellQCFactory
{
public:
    std::shared_ptr<IWellQCInterface> GetWellQCController() override;
};

class TInterpretDBsToolController : public IInterpretDBsToolInterface
{
public:
    // The "Interpretation Databases Tool" dialog, modal, on the model.
    void ShowView(QObject *AOwner) override;

    const QUuid &ID() const { return FID; }

private:
    QUuid FID = QUuid::createUuid();
    InterpretDBsTool::TCalcParams FCalcParams;
    TInterpretDBsToolModel FModel;
};

class TInterpretDBsToolControllerFactory : public IInterpretDBsToolFactory
{
public:
    std::shared_ptr<IInterpretDBsToolInterface> GetInterpretDBsToolController() override;
};

class TDBImportController : public IDBImportInterface
{
public:
    // The import dialogs, modal, on the base point set; always true.
    bool ShowPointView(QObject *AOwner, const QUuid &APointsBaseUid) override;
    bool ShowSurfaceView(QObject *AOwner, const QUuid &APointsBaseUid) override;
    // No vector theme objects exist in this program: no view (the command
    // waits for them); false.
    bool ShowVectorThemeView(QObject *AOwner, const QUuid &APointsBaseUid, int APointType) override;

    const QUuid &ID() const { return FID; }

private:
    QUuid FID = QUuid::createUuid();
    TDBImportModel FModel;
};

class TDBImportControllerFactory : public IDBImportFactory
{
public:
    std::shared_ptr<IDBImportInterface> GetDBImportController() override;
};

class TfrmThemesLSIWizardViewPython;

// Smart interpretation: the modeless wizard on the point editor's point set
// and the delete-or-accept form.
class TThemeLSIController : public IThemeInterface
{
public:
    explicit TThemeLSIController(TekKalvoraManager *AKalvoraManager);
    ~TThemeLSIController() override;
    // Opens nothing.
    bool ShowWizardView(QObject *AOwner) override;
    bool ShowWizardView(QObject *AOwner, const QString &AXYZPointsName, TOnInsertAllPoints AOnInsertAllPoints,
                        TOnDeleteLSIPoints AOnDeleteLSIPoints) override;
    bool ShowDeleteOrAcceptView(QObject *AOwner, TThemeOrigin AOriginType, const QString &AInputPoints,
                                TOnDeleteLSIPoints AOnDeleteLSIPoints, TOnAccept OnAccept) override;
    void OnCloseView() override;
    TThemesLSIModel *Model() const { return FModel.get(); }
    TfrmThemesLSIWizardViewPython *WizardView() const;
    const QUuid &ID() const { return FID; }

private:
    QUuid FID;
    // Shared with the wizard's execute event: a run outlives a controller freed during it.
    std::shared_ptr<TDataFileEngines> FDataFileEngine;
    std::shared_ptr<TThemesLSIModel> FModel;
    std::unique_ptr<TThemeModelessView<TfrmThemesLSIWizardViewPython>> FWizardView;
};

// Locate layer: the modal wizard of the main window (a new point object) or
// of the point editor (points into the edited set).
class TThemeLLController : public IThemeInterface
{
public:
    explicit TThemeLLController(TekKalvoraManager *AKalvoraManager);
    bool ShowWizardView(QObject *AOwner) override;
    bool ShowWizardView(QObject *AOwner, const QString &AXYZPointsName, TOnInsertAllPoints AOnInsertAllPoints,
                        TOnDeleteLSIPoints AOnDeleteLSIPoints) override;
    // Does nothing.
    bool ShowDeleteOrAcceptView(QObject *AOwner, TThemeOrigin AOriginType, const QString &AInputPoints,
                                TOnDeleteLSIPoints AOnDeleteLSIPoints, TOnAccept OnAccept) override;
    TThemesLLModel *Model() const { return FModel.get(); }
    // The stacks of a 1D model object or (preferred) a wells object of that name.
    static void GetSimpleStacks(const QString &AObjectName, std::unique_ptr<ISimpleStacksIterator> &AStacks);

private:
    bool ShowWizard(QObject *AOwner, TOnInsertAllPoints AOnInsertAllPoints, bool AFromEditor);

    std::unique_ptr<TThemesLLModel> FModel;
};

class TThemeControllerFactory : public IThemeFactory
{
public:
    std::shared_ptr<IThemeInterface> GetThemeController(TThemeType AThemeType) override;
};

// Creates one factory of every theme this program holds and stores it in the
// program-wide object (the commands of the themes come alive with them).
void CreateThemeFactories(TekKalvoraGlobal &AGlobal);
