#pragma once
// The histogram theme: counts the values of 3D grid objects — a floating
// value grid in bins of a chosen start and width, a discrete value grid per
// code, or a floating value grid masked by the chosen codes of a discrete
// grid — limited, when asked, by an upper and a lower surface and a region.
// The bins and counts go into the shared request-and-result object and to
// the model's listeners.
#include "ekThemeListeners.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "qmTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TCalcParamsAndResult
{
public:
    TCalcParamsAndResult() = default;
    TCalcParamsAndResult(const TCalcParamsAndResult &) = delete;
    TCalcParamsAndResult &operator=(const TCalcParamsAndResult &) = delete;

    int CalcMode = 1; // 1 floating values, 2 discrete values, 3 floating values masked by lithology
    bool UpdateChartOnly = false;
    QString FloatGrid;
    QString ByteGrid;
    TqmSymbols Symbols;     // of the discrete grid
    QStringList SymbolList; // chosen codes of mode 3, each "<value>_..."
    std::vector<int> XIntegerValues;
    std::vector<int> YIntegerValues; // counts per bin (modes 1, 3) or per code value (mode 2)
    double BinSize = 10;
    std::vector<double> XFloatValues; // lower edge of each bin (modes 1, 3)
    std::vector<double> YFloatValues;
    QString LowerSurface;
    QString UpperSurface;
    QString RegionIn;
    double BinStart = 0;
};

using TOnExecuteHisto = std::function<bool(TCalcParamsAndResult &ACalcParams)>;
using TOnHistoResultComplete = std::function<void(TCalcParamsAndResult &ACalcParams)>;

class THistoModel
{
public:
    // The largest number of bins a run makes; more is refused with a message.
    static constexpr int MaxBinCount = 1000000;

    // One run: unless UpdateChartOnly is set, copies the grids and the limits
    // anew; then counts and tells every listener (also when the run failed,
    // with empty results). False with a message when a named grid, surface or
    // region is missing or the bins cannot be made.
    bool ExecuteHistoCalc(TCalcParamsAndResult &ACalcParams);
    void AddHistoCompleteListener(const QUuid &AKey, TOnHistoResultComplete AListener);
    void RemoveHistoCompleteListener(const QUuid &AKey);

    // The code of a lithology entry: the integer before its first "_" (the
    // whole entry without one); false when that is not an integer.
    static bool LithologyValue(const QString &AEntry, int &AValue);
    // Voxels of the last discrete count whose code had no place (below 0 or
    // above the largest symbol value); they are not counted.
    qint64 SkippedVoxels() const { return FSkippedVoxels; }

private:
    bool LoadGrids(const TCalcParamsAndResult &AParams, QString &AError);
    bool InitConstrains(const TCalcParamsAndResult &AParams, QString &AError);
    bool CalcHistogram(TCalcParamsAndResult &AParams, QString &AError);
    bool InitBins(TCalcParamsAndResult &AParams, QString &AError);
    // Per column of the counted grid: whether its nodes may count at all
    // (region and blank limits) and the limits' elevations there.
    void PrepareColumns(const TGrid &AGrid);
    void CountFloat(TCalcParamsAndResult &AParams, bool AMasked);

    TGrid FFloatingGrid;
    TGrid FByteGrid;
    bool FUpperConstrain = false;
    bool FLowerConstrain = false;
    bool FRegionConstrain = false;
    TGrid FUpperGrid2D;
    TGrid FLowerGrid2D;
    TqmCoords FFenceCoordsRegion;
    std::vector<int> FLithologyValues;
    std::vector<unsigned char> FColumnUsed;
    std::vector<double> FColumnUpper;
    std::vector<double> FColumnLower;
    qint64 FSkippedVoxels = 0;
    TThemeListeners<TOnHistoResultComplete> FHistoCompleteListeners;
};
