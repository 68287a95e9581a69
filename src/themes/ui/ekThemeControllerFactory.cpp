#include "ekThemeControllerFactory.h"

#include "ekThemeControllers.h"
#include "ekThemesAquiferWizardView.h"
#include "ekThemesCCTWizard.h"
#include "ekThemesClusterView.h"
#include "ekThemesDBImportViews.h"
#include "ekThemesDDView.h"
#include "ekThemesFeflowWizardView.h"
#include "ekThemesHistoWizardView.h"
#include "ekThemesInterpretDBsToolView.h"
#include "ekThemesIntpQCWizardView.h"
#include "ekThemesScreenWizard.h"
#include "ekThemesThickQCWizardView.h"
#include "ekThemesWellQCWizardView.h"
#include "ekThemesWLWizardView.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvODVModels.h"
#include "kvUserQuestion.h"

#include <QDir>
#include <QTemporaryDir>

TDrawDownController::TDrawDownController(TekKalvoraManager *AKalvoraManager)
    : FID(QUuid::createUuid()), FKalvoraManager(AKalvoraManager), FModel(std::make_unique<TDrawDownModel>())
{
}

bool TDrawDownController::ShowView(QObject * /*AOwner*/)
{
    TDrawDownModel *model = FModel.get();
    ShowThemeModalView<TfrmThemesDDView>(
        nullptr,
        [model] {
            return std::make_unique<TfrmThemesDDView>(
                nullptr, [model](const TDrawDownParams &AParams, const TqmColorScale *AColorScale) {
                    return model->ExecuteDrawDownCalc(AParams, AColorScale);
                });
        },
        [](TfrmThemesDDView &AView) {
            AView.exec();
            return true;
        });
    return true;
}

std::shared_ptr<IDrawdownInterface> TDrawDownControllerFactory::GetDrawdownController()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return std::make_shared<TDrawDownController>(g ? g->KalvoraManager() : nullptr);
}

TWaterLevelController::TWaterLevelController(TekKalvoraManager *AKalvoraManager)
    : FID(QUuid::createUuid()), FKalvoraManager(AKalvoraManager), FModel(std::make_unique<TWaterLevelModel>())
{
}

bool TWaterLevelController::ShowView(QObject *AOwner, TOnInsertAllPoints AOnInsertAllPoints)
{
    TWaterLevelModel *model = FModel.get();
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmThemesWLWizardView>(
        nullptr,
        [model, owner, AOnInsertAllPoints] {
            return std::make_unique<TfrmThemesWLWizardView>(
                owner,
                [model](const TWaterLevelParams &AParams, TOnInsertAllPoints AInsert) {
                    model->ExecuteWaterLevelCalc(AParams, AInsert);
                },
                AOnInsertAllPoints);
        },
        [](TfrmThemesWLWizardView &AView) {
            AView.exec();
            return true;
        });
    return true;
}

std::shared_ptr<IWaterLevelInterface> TWaterLevelControllerFactory::GetWaterLevelController()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return std::make_shared<TWaterLevelController>(g ? g->KalvoraManager() : nullptr);
}

TCCTController::TCCTController(TekKalvoraManager *AKalvoraManager)
    : FID(QUuid::createUuid()), FKalvoraManager(AKalvoraManager), FModel(std::make_unique<TCCTModel>())
{
}

bool TCCTController::ShowView(QObject * /*AOwner*/)
{
    TCCTModel *model = FModel.get();
    const TekKalvoraSettings *settings = ProjectSettings();
    const QString terrain = settings ? settings->TerrainModelName() : QString();
    ShowThemeModalView<TfrmCCTWizard>(
        nullptr,
        [model, terrain] {
            return std::make_unique<TfrmCCTWizard>(
                nullptr, terrain, [model](const TCCTParams &AParams) { model->ExecuteCCTCalc(AParams); });
        },
        [](TfrmCCTWizard &AView) {
            AView.exec();
            return true;
        });
    return true;
}

std::shared_ptr<ICCTInterface> TCCTControllerFactory::GetCCTController()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return std::make_shared<TCCTController>(g ? g->KalvoraManager() : nullptr);
}

TScreenController::TScreenController() : FID(QUuid::createUuid()), FModel(std::make_unique<TScreenModel>()) {}

bool TScreenController::ShowView(QObject * /*AOwner*/)
{
    TScreenModel *model = FModel.get();
    ShowThemeModalView<TfrmScreenWizard>(
        nullptr,
        [model] {
            return std::make_unique<TfrmScreenWizard>(
                nullptr, [model](const TScreenParams &AParams) { model->ExecuteScreenCalc(AParams); });
        },
        [](TfrmScreenWizard &AView) {
            AView.exec();
            return true;
        });
    return true;
}

std::shared_ptr<IScreenInterface> TScreenControllerFactory::GetScreenController()
{
    return std::make_shared<TScreenController>();
}

TFeflowController::TFeflowController() : FID(QUuid::createUuid()), FModel(std::make_unique<TFeflowModel>()) {}

void TFeflowController::ShowView(QObject *AOwner)
{
    TFeflowModel *model = FModel.get();
    TFeflowParams *params = &FCalcParams;
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmFeflowWizard>(
        nullptr,
        [model, params, owner] {
            return std::make_unique<TfrmFeflowWizard>(
                owner, params, [model](const TFeflowParams &AParams) { model->ExecuteFeflowCalc(AParams); });
        },
        [](TfrmFeflowWizard &AView) {
            AView.exec();
            return true;
        });
}

std::shared_ptr<IFeflowInterface> TFeflowControllerFactory::GetFeflowController()
{
    return std::make_shared<TFeflowController>();
}

THistoController::THistoController()
    : FID(QUuid::createUuid()),
      FModel(std::make_unique<THistoModel>()),
      FCalcParams(std::make_unique<TCalcParamsAndResult>())
{
}

void THistoController::ShowView(QObject *AOwner)
{
    THistoModel *model = FModel.get();
    TCalcParamsAndResult *params = FCalcParams.get();
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmHistoWizard>(
        nullptr,
        [model, params, owner] {
            return std::make_unique<TfrmHistoWizard>(
                owner, params, [model](TCalcParamsAndResult &AParams) { return model->ExecuteHistoCalc(AParams); });
        },
        [model](TfrmHistoWizard &AView) {
            TfrmHistoWizard *view = &AView;
            model->AddHistoCompleteListener(
                view->ID(), [view](TCalcParamsAndResult &AResult) { view->OnHistoResultComplete(AResult); });
            AView.exec();
            model->RemoveHistoCompleteListener(view->ID());
            return true;
        });
}

std::shared_ptr<IHistoInterface> THistoControllerFactory::GetHistoController()
{
    return std::make_shared<THistoController>();
}

TClusterController::TClusterController() : FModel(std::make_unique<TClusterModel>()) {}

void TClusterController::ShowView(QObject *AOwner)
{
    // A private folder: the program's temporary folder is shared with other work.
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString temp = g && !g->TempDirTemp().isEmpty() ? g->TempDirTemp() : QDir::tempPath();
    QDir().mkpath(temp);
    QTemporaryDir work(QDir(temp).filePath(QStringLiteral("Cluster_XXXXXX")));
    if (!work.isValid())
        WriteLog(QStringLiteral("Cluster: no private folder under %1: %2").arg(temp, work.errorString()));
    FModel->SetWorkFolder(work.isValid() ? work.path() : QString());
    TClusterModel *model = FModel.get();
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmThemesClusterView>(
        nullptr,
        [model, owner] {
            return std::make_unique<TfrmThemesClusterView>(owner, [model](const TClusterParams &AParams) {
                try {
                    model->ExecuteClusterCalc(AParams);
                } catch (const kv::EKvError &e) {
                    WriteLog(QStringLiteral("Cluster run failed: ") + e.Message());
                    AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                }
            });
        },
        [](TfrmThemesClusterView &AView) {
            AView.exec();
            return true;
        });
    FModel->SetWorkFolder(QString());
}

void TClusterController::ApplyClustersToModels(const QString &AModels, const QUuid &AClusterGUID, int &AClusterNo)
{
    AClusterNo = -1;
    if (TekKvODVModels *m = TObjHandlingUtils::GetModels(AModels); m && m->ClusterGUID == AClusterGUID) {
        AClusterNo = m->NoClusters;
        return;
    }
    FModel->ApplyClustersToModels(AModels, AClusterGUID, AClusterNo);
}

std::shared_ptr<IClusterInterface> TClusterControllerFactory::GetClusterController()
{
    return std::make_shared<TClusterController>();
}

TAquiferController::TAquiferController()
    : FID(QUuid::createUuid()),
      FModel(std::make_unique<TAquiferModel>()),
      FCalcParams(std::make_unique<TAquiferParams>())
{
}

void TAquiferController::ShowView(QObject *AOwner)
{
    TAquiferModel *model = FModel.get();
    TAquiferParams *params = FCalcParams.get();
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmAquiferWizard>(
        nullptr,
        [model, params, owner] {
            return std::make_unique<TfrmAquiferWizard>(owner, params, [model](TAquiferParams &AParams) {
                try {
                    return model->ExecuteAquiferCalc(AParams);
                } catch (const kv::EKvError &e) {
                    WriteLog(QStringLiteral("Aquifer vulnerability run failed: ") + e.Message());
                    AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                    return false;
                }
            });
        },
        [](TfrmAquiferWizard &AView) {
            AView.exec();
            return true;
        });
}

std::shared_ptr<IAquiferInterface> TAquiferControllerFactory::GetAquiferController()
{
    return std::make_shared<TAquiferController>();
}

void TThickQCController::ShowView(QObject * /*AOwner*/)
{
    TThickQCModel *model = &FModel;
    ThickQC::TCalcParams *params = &FCalcParams;
    ShowThemeModalView<TfrmThickQCWizard>(
        nullptr,
        [model, params] {
            return std::make_unique<TfrmThickQCWizard>(nullptr, params, [model](const ThickQC::TCalcParams &AParams) {
                return model->ExecuteThickQCCalc(AParams);
            });
        },
        [](TfrmThickQCWizard &AView) {
            AView.exec();
            return true;
        });
}

std::shared_ptr<IThickQCInterface> TThickQCControllerFactory::GetThickQCController()
{
    return std::make_shared<TThickQCController>();
}

void TIntpQCController::ShowView(QObject * /*AOwner*/)
{
    TIntpQCModel *model = &FModel;
    IntpQC::TCalcParams *params = &FCalcParams;
    ShowThemeModalView<TfrmIntpQCWizard>(
        nullptr,
        [model, params] {
            return std::make_unique<TfrmIntpQCWizard>(nullptr, params, [model](const IntpQC::TCalcParams &AParams) {
                return model->ExecuteIntpQCCalc(AParams);
            });
        },
        [](TfrmIntpQCWizard &AView) {
            AView.exec();
            return true;
        });
}

std::shared_ptr<IIntpQCInterface> TIntpQCControllerFactory::GetintpQCController()
{
    return std::make_shared<TIntpQCController>();
}

void TWellQCController::ShowView(QObject * /*AOwner*/)
{
    TWellQCModel *model = &FModel;
    WellQC::TCalcParams *params = &FCalcParams;
    ShowThemeModalView<TfrmWellQCWizard>(
        nullptr,
        [model, params] {
            return std::make_unique<TfrmWellQCWizard>(nullptr, params, [model](const WellQC::TCalcParams &AParams) {
                return model->ExecuteWellQCCalc(AParams);
            });
        },
        [](TfrmWellQCWizard &AView) {
            AView.exec();
            return true;
        });
}

std::shared_ptr<IWellQCInterface> TWellQCControllerFactory::GetWellQCController()
{
    return std::make_shared<TWellQCController>();
}

void TInterpretDBsToolController::ShowView(QObject * /*AOwner*/)
{
    TInterpretDBsToolModel *model = &FModel;
    InterpretDBsTool::TCalcParams *params = &FCalcParams;
    ShowThemeModalView<TfrmInterpretDBsToolWiev>(
        nullptr,
        [model, params] {
            return std::make_unique<TfrmInterpretDBsToolWiev>(nullptr, params,
                                                              [model](const InterpretDBsTool::TCalcParams &AParams) {
                                                                  return model->ExecuteInterpretDBsToolCalc(AParams);
                                                              });
        },
        [](TfrmInterpretDBsToolWiev &AView) {
            AView.exec();
            return true;
        });
}

std::shared_ptr<IInterpretDBsToolInterface> TInterpretDBsToolControllerFactory::GetInterpretDBsToolController()
{
    return std::make_shared<TInterpretDBsToolController>();
}

bool TDBImportController::ShowPointView(QObject *AOwner, const QUuid &APointsBaseUid)
{
    TDBImportModel *model = &FModel;
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmPointView>(
        nullptr,
        [model, owner, APointsBaseUid] {
            return std::make_unique<TfrmPointView>(
                owner, APointsBaseUid,
                [model](const QUuid &AUid, const QString &APoints, const QString &ARegion, const QString &ADesc) {
                    model->ExecutePointsDBImport(AUid, APoints, ARegion, ADesc);
                });
        },
        [](TfrmPointView &AView) {
            AView.exec();
            return true;
        });
    return true;
}

bool TDBImportController::ShowSurfaceView(QObject *AOwner, const QUuid &APointsBaseUid)
{
    TDBImportModel *model = &FModel;
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmSurfaceView>(
        nullptr,
        [model, owner, APointsBaseUid] {
            return std::make_unique<TfrmSurfaceView>(
                owner, APointsBaseUid,
                [model](const QUuid &AUid, const QString &ASurface, const QString &ARegion, double AX, double AY,
                        const QString &ADesc,
                        int AType) { model->ExecuteSurfaceDBImport(AUid, ASurface, ARegion, AX, AY, ADesc, AType); });
        },
        [](TfrmSurfaceView &AView) {
            AView.exec();
            return true;
        });
    return true;
}

bool TDBImportController::ShowVectorThemeView(QObject * /*AOwner*/, const QUuid & /*APointsBaseUid*/,
                                              int /*APointType*/)
{
    return false;
}

std::shared_ptr<IDBImportInterface> TDBImportControllerFactory::GetDBImportController()
{
    return std::make_shared<TDBImportController>();
}

void CreateThemeFactories(TekKalvoraGlobal &AGlobal)
{
    AGlobal.SetDrawDownFactory(std::make_shared<TDrawDownControllerFactory>());
    AGlobal.SetWaterLevelFactory(std::make_shared<TWaterLevelControllerFactory>());
    AGlobal.SetCCTFactory(std::make_shared<TCCTControllerFactory>());
    AGlobal.SetScreenFactory(std::make_shared<TScreenControllerFactory>());
    AGlobal.SetFeflowFactory(std::make_shared<TFeflowControllerFactory>());
    AGlobal.SetHistoFactory(std::make_shared<THistoControllerFactory>());
    AGlobal.SetClusterFactory(std::make_shared<TClusterControllerFactory>());
    AGlobal.SetAquiferFactory(std::make_shared<TAquiferControllerFactory>());
    AGlobal.SetThickQCFactory(std::make_shared<TThickQCControllerFactory>());
    AGlobal.SetIntpQCFactory(std::make_shared<TIntpQCControllerFactory>());
    AGlobal.SetWellQCFactory(std::make_shared<TWellQCControllerFactory>());
    AGlobal.SetInterpretDBsToolFactory(std::make_shared<TInterpretDBsToolControllerFactory>());
    AGlobal.SetDBImportFactory(std::make_shared<TDBImportControllerFactory>());
}
