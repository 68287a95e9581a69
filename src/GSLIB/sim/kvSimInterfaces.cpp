/*
 * Holds the program's one simulation factory and keeps the simulation capability in step with
 * whether one is installed.
 */
#include "kvSimInterfaces.h"

#include "kvCapabilities.h"

#include <QUuid>

namespace {

std::shared_ptr<ISimFactory> &SimFactorySlot()
{
    // Created on first use, so it does not depend on the initialization order of other statics.
    static std::shared_ptr<ISimFactory> f;
    return f;
}

} // namespace

ISimFactory *SimFactory()
{
    return SimFactorySlot().get();
}

void SetSimFactory(std::shared_ptr<ISimFactory> AFactory)
{
    SimFactorySlot() = std::move(AFactory);
    KvCapabilities().Provide(kvcap::Simulation, bool(SimFactorySlot()));
}

QString NewViewKey()
{
    return QUuid::createUuid().toString();
}
