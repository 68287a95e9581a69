#include "ekThemeControllerFactory.h"

#include "ekThemeControllers.h"
#include "ekThemesCCTWizard.h"
#include "ekThemesScreenWizard.h"
#include "kvKalvoraSettings.h"
#include "ekThemesDDView.h"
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

void CreateThemeFactories(TekKalvoraGlobal &AGlobal)
{
    AGlobal.SetDrawDownFactory(std::make_shared<TDrawDownControllerFactory>());
    AGlobal.SetWaterLevelFactory(std::make_shared<TWaterLevelControllerFactory>());
    AGlobal.SetCCTFactory(std::make_shared<TCCTControllerFactory>());
    AGlobal.SetScreenFactory(std::make_shared<TScreenControllerFactory>());
}
