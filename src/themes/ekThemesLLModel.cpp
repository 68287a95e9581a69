/*
 * Searches stacks of layers for the first layer, or run of layers, that meets the conditions and
 * gives at most one point per stack. The resistivity search and the single-code well search share
 * ScanStacks and differ only in the test they pass in, while the search for a group of codes reads
 * the wells directly and adds up neighbouring layers. Both ways collect through TLLOutput, which
 * must be started, filled and finished in that order and serves either a persister or the caller's
 * insert function. A description of the settings goes along with the insert call.
 */
#include "ekThemesLLModel.h"

#include "ekThemeFacade.h"
#include "kvErrors.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWells.h"

#include <QLocale>

#include <cmath>

namespace {

// For descriptions, in the user's number format. Values for the persister go through LLPlain,
// whose decimal sign does not depend on the locale.
QString LLNumber(double AValue)
{
    return QLocale().toString(AValue, 'g', 15);
}

QString LLPlain(double AValue)
{
    return QString::number(AValue, 'g', 15);
}

QString LLDirection(bool ATopDown)
{
    return ATopDown ? QStringLiteral(" | Search from top") : QStringLiteral(" | Search from bottom");
}

// ", Min thick: 2, Max thick: 5" (1D models) or " | Min Thick: 2 | Max Thick: 5" (wells).
QString LLLimits(double AMin, double AMax, bool AWells)
{
    QString s;
    // A limit that does not restrict is left out of the text: a minimum of 0 or less, or a maximum
    // from LLOpenMax on.
    if (AMin > 0)
        s += (AWells ? QStringLiteral(" | Min Thick: ") : QStringLiteral(", Min thick: ")) + LLNumber(AMin);
    if (AMax < LLOpenMax)
        s += (AWells ? QStringLiteral(" | Max Thick: ") : QStringLiteral(", Max thick: ")) + LLNumber(AMax);
    return s;
}

bool LLThicknessWithin(double AThickness, double AMin, double AMax)
{
    // Both limits are exclusive: with 2 and 5, a thickness of 2 or 5 fails and 3 passes. A minimum
    // of 0 still keeps out layers without thickness.
    return AThickness > AMin && AThickness < AMax;
}

// The output of a search: the persister or the arrays handed over at the end.
struct TLLOutput
{
    // The persister takes precedence; Insert is used only without one, and with neither the points
    // are dropped. Insert points to the caller's function, which must outlive this object.
    IPointPersister *Persister = nullptr;
    const TOnInsertAllPoints *Insert = nullptr;
    TArrayOfDouble X, Y, Z;
    QStringList IDs;
    void Start(int AStacks)
    {
        if (Persister)
            Persister->Initialize();
        else if (Insert && *Insert) {
            // AStacks is enough room, as a stack adds at most one point.
            X.reserve(size_t(AStacks));
            Y.reserve(size_t(AStacks));
            Z.reserve(size_t(AStacks));
        }
    }
    void Add(double AX, double AY, double AZ, const QString &AValue, const QString &AID)
    {
        // The two targets get different details: the persister receives the value but not the ID,
        // the arrays the ID but not the value. X, Y, Z and IDs grow together, so one index means
        // the same point in all four.
        if (Persister)
            Persister->AddPoint(LLPlain(AX), LLPlain(AY), LLPlain(AZ), QString(), AValue, QString());
        else if (Insert && *Insert) {
            X.push_back(AX);
            Y.push_back(AY);
            Z.push_back(AZ);
            IDs << AID;
        }
    }
    void Finish(TThemeOrigin AOrigin, const QString &ADescription)
    {
        // The insert function is called even when no point was found, with empty arrays.
        if (!Persister && Insert && *Insert)
            (*Insert)(X, Y, Z, TArrayOfDouble(), &IDs, AOrigin, true, QString(), ADescription);
        if (Persister)
            Persister->Persist();
    }
};

} // namespace

QString TThemesLLModel::ModeName(TLLLayerValue AValue)
{
    switch (AValue) {
    case TLLLayerValue::llTop: return QStringLiteral("Top");
    case TLLLayerValue::llMiddle: return QStringLiteral("Middle");
    case TLLLayerValue::llBottom: return QStringLiteral("Bottom");
    }
    // Reached only by a value outside the enumeration; a new enumerator needs its own case above,
    // or descriptions show an empty name.
    return QString();
}

QString TThemesLLModel::DescriptionODV(const TLLODVSearch &F)
{
    const auto side = [](bool ABelow) {
        return ABelow ? QStringLiteral("value below: ") : QStringLiteral("value above: ");
    };
    QString s = QStringLiteral("Models: ") + F.AODVObjectName + LLDirection(F.ASearchTopDown)
                + QStringLiteral(" | Z at ") + ModeName(F.AResultXYZPointValue) + QStringLiteral(" | Target layer ")
                + side(F.ATargetLayerResIsbelow) + LLNumber(F.ATargetLayerResistivity)
                + LLLimits(F.ATargetLayerMinThickness, F.ATargetLayerMaxThickness, false);
    if (F.AUsePrevProps)
        s += QStringLiteral(" | Previous layer ") + side(F.APrevLayerResIsbelow) + LLNumber(F.APreviousLayerResistivity)
             + LLLimits(F.APrevLayerMinThickness, F.APrevLayerMaxThickness, false);
    return s;
}

QString TThemesLLModel::DescriptionWell(const TLLWellSearch &F)
{
    QString s = QStringLiteral("Wells: ") + F.AWellObjectName + QStringLiteral(" | Lith: ")
                + (F.AGroupMode ? F.ATargetLayerCodeList.join(QLatin1Char(',')) : F.ATargetLayerCode)
                + LLDirection(F.ASearchTopDown) + QStringLiteral(" | Z at ") + ModeName(F.AResultMode)
                + LLLimits(F.ATargetLayerMinThickness, F.ATargetLayerMaxThickness, true);
    // The group search tests no previous layer, so the text leaves those settings out even when
    // they are switched on.
    if (F.AUsePrevProps && !F.AGroupMode)
        s += QStringLiteral(" | Prev Lith: ") + F.APreviousLayerCode
             + LLLimits(F.APrevLayerMinThickness, F.APrevLayerMaxThickness, true);
    return s;
}

// ATest gets a flag (false for the layer itself, true for the one before it), the thickness, the
// value and the code. Returns false only when no iterator could be had for AObjectName; a scan
// without hits returns true.
template <class TTest>
bool TThemesLLModel::ScanStacks(const QString &AObjectName, bool AUsePrev, bool ASearchTopDown, TLLLayerValue AMode,
                                bool AValueIsCode, TTest ATest, IPointPersister *APersister,
                                const TOnInsertAllPoints &AOnInsertAllPoints, TThemeOrigin AOrigin,
                                const QString &ADescription)
{
    std::unique_ptr<ISimpleStacksIterator> it;
    if (FGetSimpleModel)
        FGetSimpleModel(AObjectName, it);
    if (!it)
        return false;
    TLLOutput out;
    out.Persister = APersister;
    out.Insert = &AOnInsertAllPoints;
    try {
        out.Start(it->CountStack());
        // Set before the layers of the first stack are visited, since it decides which layer comes
        // first and so which match wins.
        it->SetIterateLayersFromTop(ASearchTopDown);
        for (it->FirstStack(); !it->IsDoneStack(); it->NextStack()) {
            it->FirstLayer();
            double prevTop = 0, prevBottom = 0, prevValue = 0;
            QString prevCode;
            // "Previous" follows the search direction: searching from the bottom, it is the layer
            // below. The first layer has none, so it only fills the previous values and cannot be
            // a hit itself. An empty stack is skipped.
            if (AUsePrev) {
                if (it->IsDoneLayer())
                    continue;
                prevTop = it->GetCurrentStackLayerTop();
                prevBottom = it->GetCurrentStackLayerBottom();
                prevValue = it->GetCurrentStackLayerValueFloat();
                prevCode = it->GetCurrentStackLayerValuestring();
                it->NextLayer();
            }
            for (; !it->IsDoneLayer(); it->NextLayer()) {
                const double top = it->GetCurrentStackLayerTop(), bottom = it->GetCurrentStackLayerBottom();
                const double value = it->GetCurrentStackLayerValueFloat();
                const QString code = it->GetCurrentStackLayerValuestring();
                // Example: values 10, 50, 5 from the top, target above 40 and previous below 20.
                // The second layer passes because the first has 10. Searched from the bottom it
                // passes too, with 5 as its previous value.
                const bool pass = ATest(false, std::fabs(top - bottom), value, code)
                                  && (!AUsePrev || ATest(true, std::fabs(prevTop - prevBottom), prevValue, prevCode));
                if (pass) {
                    const double z = AMode == TLLLayerValue::llTop      ? top
                                     : AMode == TLLLayerValue::llBottom ? bottom
                                                                        : (top + bottom) / 2;
                    out.Add(it->GetStackX(), it->GetStackY(), z, AValueIsCode ? code : LLPlain(value),
                            it->GetStackID());
                    // The first hit ends this stack; later matches in it are not reported.
                    break;
                }
                prevTop = top;
                prevBottom = bottom;
                prevValue = value;
                prevCode = code;
            }
        }
    } catch (const kv::EKvError &e) {
        LogCaught(AObjectName, QStringLiteral("locate layer search"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    out.Finish(AOrigin, ADescription);
    return true;
}

void TThemesLLModel::ExecuteODVThemeCalculation(const TLLODVSearch &F, IPointPersister *APointThemePersister,
                                                const TOnInsertAllPoints &AOnInsertAllPoints)
{
    // The flag says that the model could be opened, not that a layer matched, so listeners also
    // hear of a search without hits.
    const bool found = ScanStacks(
        F.AODVObjectName, F.AUsePrevProps, F.ASearchTopDown, F.AResultXYZPointValue, false,
        [&F](bool APrevious, double AThickness, double AValue, const QString &) {
            // The comparisons are strict in both directions: a layer whose value equals the limit
            // matches neither "below" nor "above".
            if (APrevious)
                return (F.APrevLayerResIsbelow ? AValue < F.APreviousLayerResistivity
                                               : AValue > F.APreviousLayerResistivity)
                       && LLThicknessWithin(AThickness, F.APrevLayerMinThickness, F.APrevLayerMaxThickness);
            return (F.ATargetLayerResIsbelow ? AValue < F.ATargetLayerResistivity : AValue > F.ATargetLayerResistivity)
                   && LLThicknessWithin(AThickness, F.ATargetLayerMinThickness, F.ATargetLayerMaxThickness);
        },
        APointThemePersister, AOnInsertAllPoints, TThemeOrigin::porODVModelLayers, DescriptionODV(F));
    if (found)
        NotifyComplete(true);
}

void TThemesLLModel::ExecuteWellThemeCalculation(const TLLWellSearch &F, IPointPersister *APointThemePersister,
                                                 const TOnInsertAllPoints &AOnInsertAllPoints)
{
    if (F.AGroupMode) {
        ExecuteGroupCalculation(F, APointThemePersister, AOnInsertAllPoints);
        return;
    }
    ScanStacks(
        F.AWellObjectName, F.AUsePrevProps, F.ASearchTopDown, F.AResultMode, true,
        [&F](bool APrevious, double AThickness, double, const QString &ACode) {
            // Codes are compared without regard to case and must match in full.
            if (APrevious)
                return ACode.toLower() == F.APreviousLayerCode.toLower()
                       && LLThicknessWithin(AThickness, F.APrevLayerMinThickness, F.APrevLayerMaxThickness);
            return ACode.toLower() == F.ATargetLayerCode.toLower()
                   && LLThicknessWithin(AThickness, F.ATargetLayerMinThickness, F.ATargetLayerMaxThickness);
        },
        APointThemePersister, AOnInsertAllPoints, TThemeOrigin::porWellLayers, DescriptionWell(F));
}

// Joins consecutive layers whose codes are in ACodes into a run and judges its total thickness.
// The first run within the limits, in search direction, gives ADepth; without one the result is
// false and ADepth keeps its value. ALayers must be ordered from top to bottom, with depths
// growing downwards.
bool TThemesLLModel::FindGroupRun(const std::vector<TLLLayer> &ALayers, const QStringList &ACodes, double AMin,
                                  double AMax, bool ASearchTopDown, TLLLayerValue AMode, double &ADepth)
{
    const auto inList = [&ACodes](const QString &ACode) { return ACodes.contains(ACode, Qt::CaseInsensitive); };
    double total = 0, lastTop = 0, lastBottom = 0;
    bool open = false;
    // Only the edge of the last layer visited is known; the other edge follows from the total,
    // which presumes that the layers adjoin. Example: layers 0 to 2 and 2 to 5 searched from the
    // top give total 5, bottom 5 and top 0, so the middle is 2.5.
    const auto judge = [&]() {
        if (!(total > AMin && total < AMax))
            return false;
        double top, bottom;
        if (ASearchTopDown) {
            bottom = lastBottom;
            top = bottom - total;
        } else {
            top = lastTop;
            bottom = top + total;
        }
        ADepth = AMode == TLLLayerValue::llTop ? top : AMode == TLLLayerValue::llBottom ? bottom : top + total / 2;
        return true;
    };
    const int n = int(ALayers.size());
    for (int k = 0; k < n; ++k) {
        const TLLLayer &l = ALayers[size_t(ASearchTopDown ? k : n - 1 - k)];
        if (inList(l.Code)) {
            total += std::fabs(l.Bottom - l.Top);
            lastTop = l.Top;
            lastBottom = l.Bottom;
            open = true;
        } else if (open) {
            // A foreign layer closes the run. If the run is too thin or too thick, the sum starts
            // again at 0 so that it cannot leak into the next run.
            if (judge())
                return true;
            total = 0;
            open = false;
        }
    }
    // A run that reaches the end of the stack has no foreign layer after it and is judged here.
    return open && judge();
}

void TThemesLLModel::ExecuteGroupCalculation(const TLLWellSearch &F, IPointPersister *APointThemePersister,
                                             const TOnInsertAllPoints &AOnInsertAllPoints)
{
    TekKvWells *wells = TObjHandlingUtils::GetWells(F.AWellObjectName);
    // Without a wells object nothing is handed over and no listener is told.
    if (!wells)
        return;
    const QString description = DescriptionWell(F);
    TLLOutput out;
    out.Persister = APointThemePersister;
    out.Insert = &AOnInsertAllPoints;
    try {
        out.Start(wells->StackCount());
        std::vector<TLLLayer> layers;
        for (int w = 0; w < wells->StackCount(); ++w) {
            const TekKvCylinderStack *well = wells->Stacks(w);
            // The vector is reused from well to well; without this the layers of earlier wells
            // would be searched again.
            layers.clear();
            const TekKvCylinderLayerInfos *infos = well->CylinderLayerInfos();
            for (int l = 0; l < infos->Count(); ++l) {
                const auto *info = static_cast<const TekKvCylinderLayerWellInfo *>(infos->Items(l));
                layers.push_back({info->Top, info->Bottom, info->Code()});
            }
            double depth = 0;
            if (!FindGroupRun(layers, F.ATargetLayerCodeList, F.ATargetLayerMinThickness, F.ATargetLayerMaxThickness,
                              F.ASearchTopDown, F.AResultMode, depth))
                continue;
            // The code of the layer at the result depth, just inside the run.
            const double probe = F.AResultMode == TLLLayerValue::llTop      ? depth + 0.01
                                 : F.AResultMode == TLLLayerValue::llBottom ? depth - 0.01
                                                                            : depth;
            QString code;
            for (const TLLLayer &l : layers)
                if (probe >= std::min(l.Top, l.Bottom) && probe <= std::max(l.Top, l.Bottom)) {
                    code = l.Code.toUpper();
                    break;
                }
            // Layer depths count downwards from the well's elevation: a depth of 5 at elevation 30
            // gives Z 25. The value lists the codes searched for, while the ID names the code
            // found at the depth.
            out.Add(well->Easting(), well->Northing(), well->Elevation() - depth,
                    F.ATargetLayerCodeList.join(QLatin1Char(',')), well->IDStr() + QStringLiteral(" | Lith: ") + code);
        }
    } catch (const kv::EKvError &e) {
        LogCaught(F.AWellObjectName, QStringLiteral("locate layer group search"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    out.Finish(TThemeOrigin::porWellLayers, description);
    // Sent after Finish, so the points have been handed over by the time listeners react.
    NotifyComplete(true);
}
