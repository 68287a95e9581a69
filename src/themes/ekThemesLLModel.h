#pragma once
// The locate layer search: in every stack of a 1D model object or a wells
// object, the first layer (in search direction) that a filter describes, or
// in every well a run of adjacent layers of a lithology group; one point per
// stack at the top, middle or bottom of it, to a point persister (a new point
// object) or to the point set being edited.
#include "ekKalvoraTheme.h"
#include "ekThemeControllers.h"
#include "ekThemePointPersister.h"
#include "ekThemeStacksIterator.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

enum class TLLLayerValue { llTop, llMiddle, llBottom };

// The stacks of the object of that display name (nil when none).
using TLLGetSimpleStacks =
    std::function<void(const QString &AObjectName, std::unique_ptr<ISimpleStacksIterator> &AStacks)>;
using TLLGetCSVPersister = std::function<void(
    const QString &ACSVFileName, const QString &AParentName, const QString &AObjectName, const QString &AFieldX,
    const QString &AFieldY, const QString &AFieldZ, const QString &AFieldZSTSD, const QString &AFieldV,
    const QString &AFieldVSTD, std::shared_ptr<IPointPersister> &APointPerister)>;

constexpr double LLOpenMax = std::numeric_limits<double>::max();

// The filter of a 1D model search.
struct TLLODVSearch
{
    QString AODVObjectName;
    double ATargetLayerResistivity = 0;
    bool ATargetLayerResIsbelow = true;
    double ATargetLayerMinThickness = -1;
    double ATargetLayerMaxThickness = LLOpenMax;
    bool AUsePrevProps = false;
    double APreviousLayerResistivity = 0;
    bool APrevLayerResIsbelow = true;
    double APrevLayerMinThickness = -1;
    double APrevLayerMaxThickness = LLOpenMax;
    bool ASearchTopDown = true;
    TLLLayerValue AResultXYZPointValue = TLLLayerValue::llTop;
};

// The filter of a well search; ATargetLayerCodeList non-empty: lithology group mode.
struct TLLWellSearch
{
    QString AWellObjectName;
    QString ATargetLayerCode;
    QStringList ATargetLayerCodeList;
    bool AGroupMode = false;
    double ATargetLayerMinThickness = -1;
    double ATargetLayerMaxThickness = LLOpenMax;
    bool AUsePrevProps = false;
    QString APreviousLayerCode;
    double APrevLayerMinThickness = -1;
    double APrevLayerMaxThickness = LLOpenMax;
    bool ASearchTopDown = true;
    TLLLayerValue AResultMode = TLLLayerValue::llTop;
};

class TThemesLLModel : public TThemeModelListeners
{
public:
    explicit TThemesLLModel(TLLGetSimpleStacks GetSimpleModelStacksEvent)
        : FGetSimpleModel(std::move(GetSimpleModelStacksEvent))
    {
    }
    void ExecuteODVThemeCalculation(const TLLODVSearch &AFilter, IPointPersister *APointThemePersister,
                                    const TOnInsertAllPoints &AOnInsertAllPoints);
    void ExecuteWellThemeCalculation(const TLLWellSearch &AFilter, IPointPersister *APointThemePersister,
                                     const TOnInsertAllPoints &AOnInsertAllPoints);
    // The search cannot be interrupted: nothing happens.
    void CancelCurrentCalculation() {}

    // The import descriptions of the searches.
    static QString DescriptionODV(const TLLODVSearch &AFilter);
    static QString DescriptionWell(const TLLWellSearch &AFilter);
    // "Top", "Middle" or "Bottom".
    static QString ModeName(TLLLayerValue AValue);

    // The group search in one well's layers (tops and bottoms as depths):
    // true with the result depth of the run found.
    struct TLLLayer
    {
        double Top = 0, Bottom = 0;
        QString Code;
    };
    static bool FindGroupRun(const std::vector<TLLLayer> &ALayers, const QStringList &ACodes, double AMin, double AMax,
                             bool ASearchTopDown, TLLLayerValue AMode, double &ADepth);

private:
    void ExecuteGroupCalculation(const TLLWellSearch &AFilter, IPointPersister *APointThemePersister,
                                 const TOnInsertAllPoints &AOnInsertAllPoints);
    // The stack scan of both single-layer searches.
    // False when the object has no stacks to walk.
    template <class TTest>
    bool ScanStacks(const QString &AObjectName, bool AUsePrev, bool ASearchTopDown, TLLLayerValue AMode,
                    bool AValueIsCode, TTest ATest, IPointPersister *APersister,
                    const TOnInsertAllPoints &AOnInsertAllPoints, TThemeOrigin AOrigin, const QString &ADescription);

    TLLGetSimpleStacks FGetSimpleModel;
};
