#pragma once
// Borehole transfer functions: from the wells inside a 3D grid, how many
// metres of each material category (a group of lithology symbols) fall in
// the cells of each value bin of the grid; normalised bin by bin these are
// the transfer functions, and the grid becomes one probability grid per
// category by looking up its nodes' bins.
#include "kvSimInterfaces.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class TekKvFenceRegion;
class TekKvGrid3D;
class TekKvWells;

class TKvTRANSFERFUNCTION
{
public:
    explicit TKvTRANSFERFUNCTION(const QString &AName) : Name(AName) {}
    void InitializeWellCountArray(int ABins, int AWells)
    {
        WellCountMatrix.assign(size_t(ABins), std::vector<int>(size_t(AWells), 0));
    }
    QString Name;
    double MinValue = 0;
    double MaxValue = 0;
    std::vector<double> Values;
    std::vector<std::vector<int>> WellCountMatrix; // [bin][well]
};

using TKvTRANSFERFUNCTIONs = std::vector<std::unique_ptr<TKvTRANSFERFUNCTION>>;
using TOnTransferFunctionsComplete =
    std::function<void(const TKvTRANSFERFUNCTIONs &ATransferFunctions, const TKvTRANSFERFUNCTIONs &AHistograms)>;

class TTRANSBORHOLEModel
{
public:
    void AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack);
    void RemoveCalculationCompleteListener(const QString &AKey);
    void AddTransferFunctionsCompleteListener(const QString &AKey, TOnTransferFunctionsComplete ACallBack);
    void RemoveTransferFunctionsCompleteListener(const QString &AKey);
    void SetOnSTDTextChanged(TStringCallBack ACallBack) { FOnSTDTextChanged = std::move(ACallBack); }
    // Forgets the 3D grid the histogram was computed on (the wizard closed).
    void ClearGrid3D() { FGrid3D = nullptr; }
    void CancelSimulation(bool) {}

    // ACategories: "name:value;value;..." per category (the symbol values of
    // the wells object). Nothing happens without a wells object.
    void ComputeHistogram(TekKvWells *AWells, TekKvGrid3D *AGrid3D, const QStringList &ACategories, int ABinCount,
                          const TekKvFenceRegion *ARegion);
    // One probability grid per category of the last histogram, written as
    // prefix + "_" + name + ".grd3" and added under the group.
    void ExecuteCalculation(const QString &AFolder, const QString &APrefix, const QString &AGroup, int ABinCount);

    const TKvTRANSFERFUNCTIONs &TransferFunctions() const { return FTransferFunctions; }
    const TKvTRANSFERFUNCTIONs &Histograms() const { return FOrigTransferFunctions; }

private:
    void NormalizeTransferFunctions(double ADz);

    std::map<QString, TBooleanCallBack> FCalcCompleteListeners;
    std::map<QString, TOnTransferFunctionsComplete> FTransferFunctionsCompleteListeners;
    TekKvGrid3D *FGrid3D = nullptr;
    TStringCallBack FOnSTDTextChanged;
    TKvTRANSFERFUNCTIONs FTransferFunctions;
    TKvTRANSFERFUNCTIONs FOrigTransferFunctions;
};
