#pragma once
// The factories of the analysis themes this program holds, and their
// controllers. The main window creates the factories at start-up and hands
// them to the program-wide object (CreateThemeFactories); every factory call
// gives a new controller, which owns its model and shows the theme's view.
#include "ekKalvoraTheme.h"
#include "ekThemesCCTModel.h"
#include "ekThemesDDModel.h"
#include "ekThemesScreenModel.h"
#include "ekThemesWLModel.h"
#include "ekThemesLLModel.h"
#include "ekThemesLSIDataFileEngines.h"
#include "ekThemesLSIModel.h"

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
