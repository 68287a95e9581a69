#pragma once
// The layer model QC theme: for each 1D model of a 1D-model object, or each
// well of a wells object, the cumulated thickness of the layers that meet a
// criterion (a resistivity in [min, max) or a lithology of a set), counted
// between an optional upper and lower surface and for stacks inside an
// optional region, with its percentage of the stack's length between the
// surfaces. The rows go to the table "LayerQC" of a result database the user
// saves, shown as a point set coloured by the percentage.
#include "qmColorScale.h"
#include "qmGrid.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace WellQC {

// The settings of one run, as the wizard collects them.
struct TCalcParams
{
    bool FWellMode = false;
    QString FModelName;
    double FMinRes = 0;    // inclusive
    double FMaxRes = 1000; // exclusive
    QString FWellName;
    QStringList FSymbolList; // legend texts "value_CODE_text"
    QString FUpperSurface;   // empty when not used
    QString FLowerSurface;
    QString FRegionIn;
    QString FPointName;
    QString FPointGroup;
    TqmColorScale FColorScale;

    void SetColorScale(const TqmColorScale *AValue) { FColorScale.Assign(AValue); }
    // The remark of the result point set.
    QString GetRemarkText() const;
};

// One result row.
struct TRow
{
    QString ObjectID;
    double X = 0, Y = 0, TotOverlap = 0, PctOverlap = 0;
};

} // namespace WellQC

class TWellQCModel
{
public:
    TWellQCModel();

    // One run: the rows, the result database and its point set. False with a
    // message when the stacks, a surface or the region named is missing.
    bool ExecuteWellQCCalc(const WellQC::TCalcParams &AParams);

    // The part of the interval from bottom ABottom to top ATop (elevations)
    // between the constraining surfaces at (AE, AN).
    double GetIntervalOverlap(double AE, double AN, double ABottom, double ATop) const;

    // The rows of the last run.
    const std::vector<WellQC::TRow> &Rows() const { return FRows; }

private:
    bool CollectRows(const WellQC::TCalcParams &AParams);

    TGrid FUpperGrid2D;
    TGrid FLowerGrid2D;
    bool FUpperConstrain = false;
    bool FLowerConstrain = false;
    std::vector<WellQC::TRow> FRows;
    QStringList FFieldList;
    QStringList FTypeList;
};
