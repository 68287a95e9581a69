// The map dialogs in every program that links the map windows: the map's
// property form (its editor), printing and the graticules.
#include "kvCapabilities.h"
#include "kvMap.h"
#include "kvMapEditorProperties.h"
#include "kvObjectEditors.h"

namespace {
struct TekMapDialogsInstaller
{
    TekMapDialogsInstaller()
    {
        KvObjectEditors().RegisterOf<TekKvMap>(
            QStringLiteral("TekKvMap"), [](TekKvMap *AMap) -> QObject * { return CreateMapEditorProperties(AMap); });
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapPropertiesDialog));
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapPrinting));
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapGraticules));
    }
} installer;
} // namespace
