/*
 * Keeps one process-wide factory for plot surfaces; creating one yields null while no factory is
 * installed or a side is not positive.
 */
#include "kvSegySectionPlot.h"

namespace {

TSegySectionPlotFactory &Factory()
{
    static TSegySectionPlotFactory factory;
    return factory;
}

} // namespace

void SetSegySectionPlotFactory(TSegySectionPlotFactory AFactory)
{
    Factory() = std::move(AFactory);
}

std::unique_ptr<IekSegySectionPlot> CreateSegySectionPlot(int AWidth, int AHeight)
{
    if (!Factory() || AWidth <= 0 || AHeight <= 0)
        return nullptr;
    return Factory()(AWidth, AHeight);
}
