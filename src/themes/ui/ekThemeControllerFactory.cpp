#include "ekThemeControllerFactory.h"

#include "ekThemeControllers.h"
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

void CreateThemeFactories(TekKalvoraGlobal &AGlobal)
{
    AGlobal.SetDrawDownFactory(std::make_shared<TDrawDownControllerFactory>());
    AGlobal.SetWaterLevelFactory(std::make_shared<TWaterLevelControllerFactory>());
}
