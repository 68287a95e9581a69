#pragma once
// The drawdown theme: the Theis solution for radial flow to a pumping well in
// a confined aquifer, evaluated at every node of a water table surface. The
// lowered water table becomes a new (or replaced) surface object, the
// drawdown a grid file shown as a layer of a map.
#include "qmGrid.h"

#include <QString>

#include <functional>
#include <memory>

class TqmColorScale;

// E1(x), the exponential integral, to double precision (x > 0).
double ExponentialIntegral(double x);
// The Theis well function divided by 4 pi for a distance and a time factor
// (t T / S); 0 for a time factor not above 0.
double W_1(double r, double t);
double dist(double X_Pump, double Y_Pump, double X_Calc, double Y_Calc);
// Drawdown at one point (Q, T, time in metres and minutes); distances below
// cell size / 1000 count as that much.
double Theis_Aquifer_Drawdown(double Q, double T, double time, double S, double X_Pump, double Y_Pump, double X_Calc,
                              double Y_Calc, double ACellSize);

// The inputs of one run, as the dialog collects them.
struct TDrawDownParams
{
    QString AGrid;    // water table surface
    QString APumpCyl; // pump cylinder
    double AQ = 5;    // flow rate, m3 per hour
    double AT = 1;    // transmissivity, m2 per second
    double Ast = 0.00005;
    double Atime = 1000; // hours
    QString AObjectName; // the new surface, or the one to replace
    QString AGridFolder;
    QString AObjGroup;
    QString AMapName;
    bool AReplace = false;
};

using TOnExecuteDrawdown = std::function<bool(const TDrawDownParams &AParams, const TqmColorScale *AColorScale)>;

class TDrawDownModel
{
public:
    TDrawDownModel();

    // One run: false (nothing written) when the water table surface or the
    // pump cylinder is missing. Raises kv::EKvError for a transmissivity or
    // storage coefficient not above 0 and for grid files that cannot be written.
    bool ExecuteDrawDownCalc(const TDrawDownParams &AParams, const TqmColorScale *AColorScale);
    // The remark stored with the lowered water table.
    static QString BuildRemark(const TDrawDownParams &AParams, double APumpX, double APumpY);

    const TGrid &CalcGrid() const { return FCalcGrid; }
    const TGrid &WaterTableGrid() const { return FWaterTableGrid; }
    const TGrid &MapLayerGrid() const { return FMapLayerGrid; }
    // Where the last run wrote the drawdown grid.
    const QString &DrawdownFileName() const { return FDrawdownFileName; }

private:
    void ReplaceSurface(const TDrawDownParams &AParams, const QString &ARemark);
    void AddNewSurface(const TDrawDownParams &AParams, const QString &ARemark);
    void AddDrawdownMapLayer(const TDrawDownParams &AParams, const QString &AFolder, const TqmColorScale *AColorScale);

    TGrid FCalcGrid;
    TGrid FWaterTableGrid;
    TGrid FMapLayerGrid;
    QString FDrawdownFileName;
};
