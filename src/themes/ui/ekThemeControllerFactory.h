#pragma once
// The factories of the analysis themes this program holds, and their
// controllers. The main window creates the factories at start-up and hands
// them to the program-wide object (CreateThemeFactories); every factory call
// gives a new controller, which owns its model and shows the theme's view.
#include "ekKalvoraTheme.h"
#include "ekThemesDBImportModel.h"
#include "ekThemesDDModel.h"
#include "ekThemesIntpQCModel.h"
#include "ekThemesInterpretDBsToolModel.h"
#include "ekThemesThickQCModel.h"
#include "ekThemesWLModel.h"
#include "ekThemesWellQCModel.h"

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

// Creates one factory of every theme this program holds and stores it in the
// program-wide object (the commands of the themes come alive with them).
void CreateThemeFactories(TekKalvoraGlobal &AGlobal);
