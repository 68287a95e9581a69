// Programs that link the map windows edit map features and show the layers'
// attribute tables.
#include "kvCapabilities.h"

namespace {
struct TInstallFeatureEditing
{
    TInstallFeatureEditing()
    {
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapFeatureEditing));
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapAttributeTables));
    }
} gInstallFeatureEditing;
} // namespace
