#include "ekThemeControllerFactory.h"

#include "ekThemeControllers.h"
#include "ekThemesDBImportViews.h"
#include "ekThemesDDView.h"
#include "ekThemesIntpQCWizardView.h"
#include "ekThemesInterpretDBsToolView.h"
#include "ekThemesThickQCWizardView.h"
#include "ekThemesWellQCWizardView.h"
#include "ekThemesWLWizardView.h"
#include "kvKalvoraGlobal.h"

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
    AGlobal.SetThickQCFactory(std::make_shared<TThickQCControllerFactory>());
    AGlobal.SetIntpQCFactory(std::make_shared<TIntpQCControllerFactory>());
    AGlobal.SetWellQCFactory(std::make_shared<TWellQCControllerFactory>());
    AGlobal.SetInterpretDBsToolFactory(std::make_shared<TInterpretDBsToolControllerFactory>());
    AGlobal.SetDBImportFactory(std::make_shared<TDBImportControllerFactory>());
}
