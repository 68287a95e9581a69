/*
 * Computes how far a pumped well lowers a water table and stores the result as grids. The free
 * functions nest: the drawdown at a point calls W_1, which calls ExponentialIntegral, all in
 * metres and minutes. ExecuteDrawDownCalc converts its inputs to those units, fills two member
 * grids shaped like the water table, then calls the private methods, which save them as files and
 * register them through the facade factories. Those methods read the member grids, so the node
 * loop has to run first.
 */
#include "ekThemesDDModel.h"

#include "ekThemeFacade.h"
#include "kvDataset.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "qmColorScale.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

double ExponentialIntegral(double x)
{
    // The negated test also catches NaN. Zero gives infinity, the limit of E1 there, so a caller
    // that wants a finite value has to keep x above 0.
    if (!(x > 0))
        return std::numeric_limits<double>::infinity();
    // The polynomial and rational approximations of the well function used
    // in hydrogeology (absolute error below 2e-7 up to 1, relative error of
    // x e^x E1(x) below 5e-5 above).
    if (x <= 1)
        return -std::log(x) - 0.57721566
               + x * (0.99999193 + x * (-0.24991055 + x * (0.05519968 + x * (-0.00976004 + x * 0.00107857))));
    // num and den are nested quartics with leading coefficient 1, so for large x their ratio tends
    // to 1 and the result to exp(-x) / x.
    const double num = 0.2677737343 + x * (8.6347608925 + x * (18.059016973 + x * (8.5733287401 + x)));
    const double den = 3.9584969228 + x * (21.0996530827 + x * (25.6329561486 + x * (9.5733223454 + x)));
    return num / den * std::exp(-x) / x;
}

double W_1(double r, double t)
{
    // Before pumping starts there is no drawdown; returning here also keeps a zero out of the
    // division below.
    if (t <= 0)
        return 0;
    // With r = 100 and t = 7.2e10, u is 10000 / 2.88e11, about 3.5e-8; E1 is then about 16.6 and
    // the result about 1.32. The divisor below is 4 pi.
    const double u = r * r / (4 * t);
    return ExponentialIntegral(u) / 12.566370614359172;
}

double dist(double X_Pump, double Y_Pump, double X_Calc, double Y_Calc)
{
    return std::sqrt((X_Pump - X_Calc) * (X_Pump - X_Calc) + (Y_Pump - Y_Calc) * (Y_Pump - Y_Calc));
}

double Theis_Aquifer_Drawdown(double Q, double T, double time, double S, double X_Pump, double Y_Pump, double X_Calc,
                              double Y_Calc, double ACellSize)
{
    // A pump lying on a node would give r = 0, u = 0 and an infinite drawdown. The lower bound
    // prevents that: with a cell size of 25 the distance counts as at least 0.025.
    const double r0 = ACellSize / 1000;
    const double r = std::max(dist(X_Pump, Y_Pump, X_Calc, Y_Calc), r0);
    return Q / T * W_1(r, time * T / S);
}

TDrawDownModel::TDrawDownModel() = default;

QString TDrawDownModel::BuildRemark(const TDrawDownParams &AParams, double APumpX, double APumpY)
{
    const QStringList parts = {
        QStringLiteral("Water table grid = ") + AParams.AGrid,
        QStringLiteral("Pump name = ") + AParams.APumpCyl,
        QStringLiteral("Pump UTMX = ") + FloatToStrGeneral(APumpX),
        QStringLiteral("Pump UTMY = ") + FloatToStrGeneral(APumpY),
        QStringLiteral("Flow rate = ") + FloatToStrGeneral(AParams.AQ),
        QStringLiteral("Transmissivity = ") + FloatToStrGeneral(AParams.AT),
        QStringLiteral("Storage coefficient = ") + FloatToStrGeneral(AParams.Ast),
        QStringLiteral("Pumping time = ") + FloatToStrGeneral(AParams.Atime),
    };
    return QStringLiteral("Theis drawdown calculation: ") + parts.join(QStringLiteral(" | "));
}

bool TDrawDownModel::ExecuteDrawDownCalc(const TDrawDownParams &AParams, const TqmColorScale *AColorScale)
{
    // A transmissivity or storage coefficient of 0 would give grids of Inf and NaN.
    if (!(AParams.AT > 0))
        throw kv::EKvError(QStringLiteral("The transmissivity must be above 0"));
    if (!(AParams.Ast > 0))
        throw kv::EKvError(QStringLiteral("The storage coefficient must be above 0"));
    // Metres and minutes.
    const double Q = AParams.AQ / 60;
    // The default inputs become Q = 5 / 60 = 0.0833 m3 per minute, T = 60 m2 per minute and t =
    // 60000 minutes, which makes the time factor t T / S 7.2e10.
    const double T = AParams.AT * 60;
    const double t = AParams.Atime * 60;
    const double S = AParams.Ast;
    // Cleared before the first early return, so a run that stops there does not leave the previous
    // run's file name behind.
    FDrawdownFileName.clear();
    if (!TObjHandlingUtils::GetGrid(AParams.AGrid, FWaterTableGrid))
        return false;
    FCalcGrid.InitGrid(FWaterTableGrid, TGridValueType::gvtDouble);
    FMapLayerGrid.InitGrid(FWaterTableGrid, TGridValueType::gvtDouble);
    // Both grids start blank because the loop skips blank water table nodes; those nodes then stay
    // blank in the results.
    FCalcGrid.FillBlanks();
    FMapLayerGrid.FillBlanks();
    double px = 0;
    double py = 0;
    if (!TObjHandlingUtils::GetCylinderXY(AParams.APumpCyl, px, py))
        return false;
    const double cell = FWaterTableGrid.NodeSpacingX();
    for (std::int32_t y = 0; y < FWaterTableGrid.NumNodesY(); ++y)
        for (std::int32_t x = 0; x < FWaterTableGrid.NumNodesX(); ++x) {
            if (FWaterTableGrid.NodeIsBlank(x, y))
                continue;
            const double h = FWaterTableGrid.GetValue(x, y);
            const double s = Theis_Aquifer_Drawdown(Q, T, t, S, px, py, FWaterTableGrid.CellMidX(x),
                                                    FWaterTableGrid.CellMidY(y), cell);
            FMapLayerGrid.SetValue(x, y, s);
            FCalcGrid.SetValue(x, y, h - s);
        }
    FCalcGrid.UpdateValueProperties();
    FMapLayerGrid.UpdateValueProperties();
    const QString remark = BuildRemark(AParams, px, py);
    QString folder = AParams.AGridFolder;
    if (AParams.AReplace) {
        // The drawdown grid goes beside the replaced surface's file.
        QString file;
        if (TObjHandlingUtils::GetSurfaceGridFileName(AParams.AObjectName, file) && !file.isEmpty())
            folder = QFileInfo(file).absolutePath();
        ReplaceSurface(AParams, remark);
    } else
        AddNewSurface(AParams, remark);
    if (folder.isEmpty())
        throw kv::EKvError(QStringLiteral("No folder for the drawdown grid file"));
    AddDrawdownMapLayer(AParams, folder, AColorScale);
    return true;
}

void TDrawDownModel::ReplaceSurface(const TDrawDownParams &AParams, const QString &ARemark)
{
    QString file;
    if (!TObjHandlingUtils::GetSurfaceGridFileName(AParams.AObjectName, file) || file.isEmpty())
        return;
    FCalcGrid.SaveSurferBinary7(file);
    TObjHandlingUtils::RefreshSurface(AParams.AObjectName, ARemark);
}

void TDrawDownModel::AddNewSurface(const TDrawDownParams &AParams, const QString &ARemark)
{
    const QString file = QDir(AParams.AGridFolder).filePath(AParams.AObjectName + QStringLiteral(".grd"));
    FCalcGrid.SaveSurferBinary7(file);
    bool existing = false;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(file, existing);
    if (!source)
        throw kv::EKvError(QStringLiteral("No data source for ") + file);
    // The grid file was overwritten just above, so objects that already use this source are
    // updated before the new object is added.
    if (existing)
        TFacadeSourceFactory().UpdateObjectUsedBySource(source);
    TekKvDataset *ds = TFacadeDatasetFactory().GetDatasetGrid(AParams.AObjectName, source);
    if (!ds)
        throw kv::EKvError(QStringLiteral("Grid datasets are not available in this program"));
    const TekKalvoraSettings *settings = ProjectSettings();
    TFacadeObjectFactory().AddGridObject(AParams.AObjGroup, AParams.AObjectName, ds->DatasetName(),
                                         settings ? &settings->SceneExtent() : nullptr, ARemark, nullptr, false);
}

void TDrawDownModel::AddDrawdownMapLayer(const TDrawDownParams &AParams, const QString &AFolder,
                                         const TqmColorScale *AColorScale)
{
    const QString name = AParams.AObjectName + QStringLiteral("_drawdown.grd");
    FDrawdownFileName = QDir(AFolder).filePath(name);
    FMapLayerGrid.SaveSurferBinary7(FDrawdownFileName);
    // An empty map name means no layer is added; the grid file is still written and its path kept
    // in FDrawdownFileName.
    if (!AParams.AMapName.isEmpty())
        TFacadeMapFactory().AddorReplaceGridMapLayer(AParams.AMapName, name, FDrawdownFileName, AColorScale);
}
