/*
 * Joins the theme calculation models to their dialogs: a controller holds a model, and often its
 * parameters, and hands the dialog callbacks that run the model. Modal wizards go through
 * ShowThemeModalView, which receives one callable that builds the dialog and one that runs it. The
 * LSI wizard is modeless instead, so its model and file engine are shared pointers that a running
 * calculation keeps alive. The factory getters create a new controller on each call, so two
 * callers do not share a model or settings. CreateThemeFactories hands the factories to the global
 * object, which has to happen before a theme can be fetched from it.
 */
#include "ekThemeControllerFactory.h"

#include "ekThemeControllers.h"
#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "ekThemesAquiferWizardView.h"
#include "ekThemesCCTWizard.h"
#include "ekThemesClusterView.h"
#include "ekThemesDBImportViews.h"
#include "ekThemesDDView.h"
#include "ekThemesFeflowWizardView.h"
#include "ekThemesHistoWizardView.h"
#include "ekThemesInterpretDBsToolView.h"
#include "ekThemesIntpQCWizardView.h"
#include "ekThemesLLWizardView.h"
#include "ekThemesLSIWizardView.h"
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
#include "kvWells.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

// The manager may be null, as the factory passes null when there is no global object. The
// controller keeps the pointer without owning it.
TDrawDownController::TDrawDownController(TekKalvoraManager *AKalvoraManager)
    : FID(QUuid::createUuid()), FKalvoraManager(AKalvoraManager), FModel(std::make_unique<TDrawDownModel>())
{
}

// Refuses with false before a dialog is built when the drawdown need is not met. Otherwise the
// result is true, whether the user ran the calculation or closed the dialog.
bool TDrawDownController::ShowView(QObject * /*AOwner*/)
{
    if (!ThemeNeedMet(TThemeNeed::Drawdown))
        return false;
    // The callbacks capture this raw pointer and not the controller. FModel owns the model, so the
    // controller must stay alive until the dialog has closed.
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

// The global object is looked up at the time of the call, so a manager set after the factories
// were registered is still picked up.
std::shared_ptr<IDrawdownInterface> TDrawDownControllerFactory::GetDrawdownController()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return std::make_shared<TDrawDownController>(g ? g->KalvoraManager() : nullptr);
}

TWaterLevelController::TWaterLevelController(TekKalvoraManager *AKalvoraManager)
    : FID(QUuid::createUuid()), FKalvoraManager(AKalvoraManager), FModel(std::make_unique<TWaterLevelModel>())
{
}

// The insert callback travels in a circle: it is copied into the dialog, which hands it back as
// AInsert together with the parameters when it starts the model.
bool TWaterLevelController::ShowView(QObject *AOwner, TOnInsertAllPoints AOnInsertAllPoints)
{
    TWaterLevelModel *model = FModel.get();
    // The cast gives null for a null owner or one that is not a widget, and the wizard then opens
    // without a parent.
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
    // The terrain model name is read once, before the wizard is built, and copied into the
    // builder. Without project settings it is empty.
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

// The simplest form of the pattern: no need to check, no settings kept in the controller and no
// manager.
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
    // The wizard gets a pointer to the controller's own parameters, not a copy. They outlive the
    // dialog, so what it writes there is still present when ShowView is called again on the same
    // controller. A controller newly fetched from the factory starts with its own set.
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

// The parameters are held through a pointer of their own, and the same object takes both the
// settings and the result of a run, which is why the run callback gets it by non-const reference.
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
            // The listener is added once the view exists and before its event loop starts, so no
            // result of a run started in the dialog is missed. It is filed under the view's ID.
            model->AddHistoCompleteListener(
                view->ID(), [view](TCalcParamsAndResult &AResult) { view->OnHistoResultComplete(AResult); });
            AView.exec();
            // The listener holds a raw pointer to the view. It has to go before the view is
            // destroyed, or the model, which lives on in the controller, would call into a dead
            // dialog at the next result.
            model->RemoveHistoCompleteListener(view->ID());
            return true;
        });
}

std::shared_ptr<IHistoInterface> THistoControllerFactory::GetHistoController()
{
    return std::make_shared<THistoController>();
}

TClusterController::TClusterController() : FModel(std::make_unique<TClusterModel>()) {}

// Sets up a work folder for the model, runs the dialog and takes the folder away again. Nothing is
// created when the cluster need is not met.
void TClusterController::ShowView(QObject *AOwner)
{
    if (!ThemeNeedMet(TThemeNeed::Cluster))
        return;
    // A private folder: the program's temporary folder is shared with other work.
    TekKalvoraGlobal *g = KalvoraGlobal();
    // The program's temporary folder is preferred; without a global object, or when its path is
    // empty, the system's folder is used.
    const QString temp = g && !g->TempDirTemp().isEmpty() ? g->TempDirTemp() : QDir::tempPath();
    // QTemporaryDir does not create missing parent folders, so the parent is made first.
    QDir().mkpath(temp);
    // Qt replaces the six X characters with random letters, so several runs at once get different
    // folders. The object deletes the folder and its contents when this method returns, so results
    // must have been taken out of it by then.
    QTemporaryDir work(QDir(temp).filePath(QStringLiteral("Cluster_XXXXXX")));
    if (!work.isValid())
        WriteLog(QStringLiteral("Cluster: no private folder under %1: %2").arg(temp, work.errorString()));
    // A failure to create the folder is logged but does not stop the dialog; the model then gets
    // an empty path.
    FModel->SetWorkFolder(work.isValid() ? work.path() : QString());
    TClusterModel *model = FModel.get();
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmThemesClusterView>(
        nullptr,
        [model, owner] {
            return std::make_unique<TfrmThemesClusterView>(owner, [model](const TClusterParams &AParams) {
                // The error is logged and shown here instead of leaving the callback, because Qt
                // does not support exceptions that pass through its event handling.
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
    // The folder is about to be deleted with the local object, so the model must not keep its
    // path.
    FModel->SetWorkFolder(QString());
}

// Applying is skipped when this cluster set and number are already applied to the models, so
// repeating the call does not do the work twice.
void TClusterController::ApplyClustersToModels(const QString &AModels, const QUuid &AClusterGUID, int &AClusterNo)
{
    if (TObjHandlingUtils::GetIsClusterApplied(AModels, AClusterGUID, AClusterNo))
        return;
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

// Works on the parameters held by the controller, so they carry over between calls on the same
// object. The run callback takes them by non-const reference, which lets the model change them.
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
                    // A run that throws reports false, so the wizard gets an answer through the
                    // return value, just as from a run that ends normally.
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
    // Model and parameters are plain members here, so their addresses hold for as long as the
    // controller lives and is not moved.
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

// AOwner is ignored and the wizard has no parent. The boolean result of the run goes straight back
// to it.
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
    // TWellQCModel keeps the rows of its last run and the grids of its constraining surfaces. As a
    // member it holds them beyond the dialog, until the controller is destroyed.
    TWellQCModel *model = &FModel;
    WellQC::TCalcParams *params = &FCalcParams;
    ShowThemeModalView<TfrmWellQCWizard>(
        nullptr,
        [model, params] {
            return std::make_unique<TfrmWellQCWizard>(nullptr, params, [model](const WellQC::TCalcParams &AParams) {
                // False here means the run stopped, for instance because a named surface or region
                // is missing; the model has already told the user, so no message is added.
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

// Follows the same scheme as the QC controllers: the settings stay in the controller, the wizard
// edits them through the pointer, and the callback returns the outcome of the run.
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

// The id of the base point set is copied into the dialog, which passes an id back when the import
// starts. True says that the dialog was shown, not that anything was imported.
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

// Differs from the point import in what the dialog hands over: AX and AY as two numbers and AType
// as an integer, passed to the model unchanged and in this order.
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

bool TDBImportController::ShowVectorThemeView(QObject *AOwner, const QUuid &APointsBaseUid, int /*APointType*/)
{
    // The dialog takes the point type from the base set's edit settings.
    TDBImportModel *model = &FModel;
    auto *owner = qobject_cast<QWidget *>(AOwner);
    ShowThemeModalView<TfrmVectorThemeView>(
        nullptr,
        [model, owner, APointsBaseUid] {
            // The callback names its parameters in the order the model expects. Several of them
            // are strings, so swapping two would still compile.
            return std::make_unique<TfrmVectorThemeView>(
                owner, APointsBaseUid,
                [model](const QUuid &AUid, const QString &ATheme, const QString &ARegion, double AResample,
                        const QString &ADesc, int AType) {
                    model->ExecuteVectorThemeDBImport(AUid, ATheme, ARegion, AResample, ADesc, AType);
                });
        },
        [](TfrmVectorThemeView &AView) {
            AView.exec();
            return true;
        });
    return true;
}

std::shared_ptr<IDBImportInterface> TDBImportControllerFactory::GetDBImportController()
{
    return std::make_shared<TDBImportController>();
}

// The model is built from a raw pointer to the engine, so the engine must exist first. Members are
// initialised in the order of their declaration in the class, not of this list, so FDataFileEngine
// has to stay declared before FModel.
TThemeLSIController::TThemeLSIController(TekKalvoraManager *AKalvoraManager)
    : FID(QUuid::createUuid()),
      FDataFileEngine(std::make_shared<TDataFileEngines>(AKalvoraManager)),
      FModel(std::make_shared<TThemesLSIModel>(FDataFileEngine.get()))
{
    // The wizard is released through DisposeWhenIdle instead of a direct delete, since it may
    // still be inside a handler that started a run.
    FWizardView = std::make_unique<TThemeModelessView<TfrmThemesLSIWizardViewPython>>(
        FModel.get(), [](TfrmThemesLSIWizardViewPython *AWizard) { AWizard->DisposeWhenIdle(); });
    // The wizard keeps answering while the calculator runs (its stop button).
    FModel->SetOnWaiting([] { QApplication::processEvents(QEventLoop::AllEvents, 50); });
}

TThemeLSIController::~TThemeLSIController()
{
    // An open wizard is stopped and released after its handlers (never deleted under a run).
    OnCloseView();
}

// Null when no wizard is open, which callers must check.
TfrmThemesLSIWizardViewPython *TThemeLSIController::WizardView() const
{
    return FWizardView ? FWizardView->WizardView() : nullptr;
}

bool TThemeLSIController::ShowWizardView(QObject * /*AOwner*/)
{
    return true;
}

bool TThemeLSIController::ShowWizardView(QObject *AOwner, const QString &AXYZPointsName,
                                         TOnInsertAllPoints AOnInsertAllPoints, TOnDeleteLSIPoints AOnDeleteLSIPoints)
{
    // Copies of the shared pointers go into the run callback. The engine is needed as well as the
    // model, because the model refers to it by a raw pointer only.
    const std::shared_ptr<TThemesLSIModel> model = FModel;
    const std::shared_ptr<TDataFileEngines> engine = FDataFileEngine;
    // No parent: the wizard is released by the controller only, never under a run with its owner.
    Q_UNUSED(AOwner);
    QWidget *owner = nullptr;
    // The builder captures this method's locals by reference and so has to run before the method
    // returns. The callbacks it leaves in the wizard capture by value instead, as they are called
    // much later.
    FWizardView->ShowWizardView(
        [&](TOnCloseView AOnClose) -> TfrmThemesLSIWizardViewPython * {
            // The lists are filled inside the builder, so a newly built wizard shows the objects
            // present at that moment.
            TObjectList models, profiles, regions, grids;
            std::vector<int> clusters;
            TObjHandlingUtils::FillODVAndClusterList(models, clusters);
            TObjHandlingUtils::FillProfileList(profiles);
            TObjHandlingUtils::FillRegionList(regions);
            TObjHandlingUtils::FillGridList(grids);
            auto *w = new TfrmThemesLSIWizardViewPython(
                owner, clusters, models.Names, {AXYZPointsName}, profiles.Names, regions.Names, grids.Names,
                AOnDeleteLSIPoints, AOnInsertAllPoints,
                [model, engine](const TLSIRunParams &AParams, TOnInsertAllPoints AInsert) {
                    // Both stay alive while the run goes on.
                    const std::shared_ptr<TThemesLSIModel> running = model;
                    // The locals matter because the run processes events, during which the wizard,
                    // and with it this callback and its captured pointers, could be destroyed.
                    const std::shared_ptr<TDataFileEngines> files = engine;
                    running->ExecuteSITheme(AParams, std::move(AInsert));
                },
                std::move(AOnClose));
            // Closing the window must not make Qt delete it; the release is left to the
            // controller's view holder.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            // The stop handler holds a weak pointer, so it adds nothing to the model's lifetime
            // and does nothing once the model is gone.
            const std::weak_ptr<TThemesLSIModel> weak = model;
            w->SetOnCancelRun([weak] {
                if (std::shared_ptr<TThemesLSIModel> m = weak.lock())
                    m->CancelCurrentCalculation();
            });
            return w;
        },
        [](TfrmThemesLSIWizardViewPython &AWizard) { AWizard.ShowWizard(); },
        [](TfrmThemesLSIWizardViewPython &AWizard) { AWizard.ShowWizard(); });
    return true;
}

// The form lives on the stack and runs modally, so it is gone when the method returns. The result
// is true whichever way the user closed it; the outcome goes through the two callbacks.
bool TThemeLSIController::ShowDeleteOrAcceptView(QObject *AOwner, TThemeOrigin AOriginType, const QString &AInputPoints,
                                                 TOnDeleteLSIPoints AOnDeleteLSIPoints, TOnAccept OnAccept)
{
    TObjectList profiles, regions;
    TObjHandlingUtils::FillProfileList(profiles);
    TObjHandlingUtils::FillRegionList(regions);
    TfrmThemesLSIDeletePoints form(qobject_cast<QWidget *>(AOwner), AOriginType, profiles.Names, regions.Names,
                                   AInputPoints, std::move(AOnDeleteLSIPoints), std::move(OnAccept));
    form.exec();
    return true;
}

// Does nothing without an open wizard, so it can be called again from the destructor after an
// earlier close.
void TThemeLSIController::OnCloseView()
{
    if (TfrmThemesLSIWizardViewPython *w = WizardView()) {
        // The run is cancelled first, because the wizard is released when idle and would otherwise
        // wait for the calculation to finish. Hiding it makes it vanish at once, even while the
        // run is still winding down.
        if (FModel->Running())
            FModel->CancelCurrentCalculation();
        w->hide();
        FWizardView->OnCloseView();
    }
}

// ---------------------------------------------------------------- locate layer

TThemeLLController::TThemeLLController(TekKalvoraManager * /*AKalvoraManager*/)
    : FModel(std::make_unique<TThemesLLModel>(&TThemeLLController::GetSimpleStacks))
{
}

// The model calls this to turn an object name into an iterator over its stacks. AStacks is left
// empty when the name is neither a model object nor a wells object, so the caller has to check it.
void TThemeLLController::GetSimpleStacks(const QString &AObjectName, std::unique_ptr<ISimpleStacksIterator> &AStacks)
{
    AStacks.reset();
    try {
        if (TekKvODVModels *models = TDataFileEngines::GetODVModels(AObjectName))
            AStacks = std::make_unique<TKvModelStacksIterator>(models);
        // Both lookups are made, so if a name fits a model object and a wells object, the wells
        // replace the models.
        if (TekKvWells *wells = TObjHandlingUtils::GetWells(AObjectName))
            AStacks = std::make_unique<TKvWellStacksIterator>(wells);
    } catch (const kv::EKvError &e) {
        LogCaught(AObjectName, QStringLiteral("stacks of the locate layer search: ") + e.Message());
        // The second lookup can throw after the first has set an iterator. The reset drops it, so
        // an error gives no stacks at all instead of a partial answer.
        AStacks.reset();
    }
}

// Shared by both ShowWizardView overloads. AFromEditor tells whether the points go back to an
// editor through the callback or out through a CSV persister.
bool TThemeLLController::ShowWizard(QObject *AOwner, TOnInsertAllPoints AOnInsertAllPoints, bool AFromEditor)
{
    TObjectList models, wells, groups;
    TObjHandlingUtils::FillODVList(models);
    TObjHandlingUtils::FillWellList(wells);
    TObjHandlingUtils::FillGroupObjectList(groups);
    TThemesLLModel *model = FModel.get();
    // Stays empty when called from the editor, which the wizard must test before calling it.
    // Otherwise it hands back a persister for the file and field names chosen in the wizard.
    TLLGetCSVPersister persister;
    if (!AFromEditor)
        persister = [](const QString &ACSVFileName, const QString &AParentName, const QString &AObjectName,
                       const QString &AFieldX, const QString &AFieldY, const QString &AFieldZ,
                       const QString &AFieldZSTSD, const QString &AFieldV, const QString &AFieldVSTD,
                       std::shared_ptr<IPointPersister> &APointPerister) {
            APointPerister = TCSVPointThemePersister::GetCSVPointThemePersister(
                ACSVFileName, AParentName, AObjectName, AFieldX, AFieldY, AFieldZ, AFieldZSTSD, AFieldV, AFieldVSTD);
        };
    // Stays false unless the dialog runs and is accepted, so cancelling reports false. The other
    // modal wizards here return true or nothing at all.
    bool ok = false;
    ShowThemeModalView<TfrmThemesLLWizardView>(
        model,
        [&] {
            return std::make_unique<TfrmThemesLLWizardView>(
                qobject_cast<QWidget *>(AOwner), models.Names, wells.Names, groups.Names, persister,
                [model](const TLLWellSearch &F, IPointPersister *P, const TOnInsertAllPoints &I) {
                    model->ExecuteWellThemeCalculation(F, P, I);
                },
                [model](const TLLODVSearch &F, IPointPersister *P, const TOnInsertAllPoints &I) {
                    model->ExecuteODVThemeCalculation(F, P, I);
                },
                [model] { model->CancelCurrentCalculation(); }, AOnInsertAllPoints);
        },
        [&ok](TfrmThemesLLWizardView &AView) {
            ok = AView.exec() == QDialog::Accepted;
            return ok;
        });
    return ok;
}

// Without an insert callback the points can go out through the CSV persister alone, hence false
// for the editor flag.
bool TThemeLLController::ShowWizardView(QObject *AOwner)
{
    return ShowWizard(AOwner, {}, false);
}

// The points name and the delete callback belong to the common interface and are not used by this
// theme.
bool TThemeLLController::ShowWizardView(QObject *AOwner, const QString & /*AXYZPointsName*/,
                                        TOnInsertAllPoints AOnInsertAllPoints,
                                        TOnDeleteLSIPoints /*AOnDeleteLSIPoints*/)
{
    return ShowWizard(AOwner, std::move(AOnInsertAllPoints), true);
}

bool TThemeLLController::ShowDeleteOrAcceptView(QObject *, TThemeOrigin, const QString &, TOnDeleteLSIPoints, TOnAccept)
{
    return true;
}

// Any type other than ttLSI gets the locate layer controller, so a new theme type needs its own
// branch here. The manager may be null and is passed on as it is.
std::shared_ptr<IThemeInterface> TThemeControllerFactory::GetThemeController(TThemeType AThemeType)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    if (AThemeType == TThemeType::ttLSI)
        return std::make_shared<TThemeLSIController>(m);
    return std::make_shared<TThemeLLController>(m);
}

// Registers factories only; no model or dialog is built until a getter is called. The calls do not
// depend on one another, so their order is free. A new theme needs its line here as well as its
// controller and factory.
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
    AGlobal.SetThemeFactory(std::make_shared<TThemeControllerFactory>());
}
