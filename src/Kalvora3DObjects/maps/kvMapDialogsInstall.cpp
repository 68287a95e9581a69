// The map dialogs in every program that links the map windows: the map's
// property form (its editor), printing, the graticules and the coordinate-system
// picker.
#include "kvCapabilities.h"
#include "kvMap.h"
#include "kvMapEditorProperties.h"
#include "kvEpsgRequest.h"
#include "kvObjectEditors.h"
#include "qmTatukDialogs.h"

#include <QApplication>

namespace {
struct TekMapDialogsInstaller
{
    TekMapDialogsInstaller()
    {
        KvObjectEditors().RegisterOf<TekKvMap>(
            QStringLiteral("TekKvMap"), [](TekKvMap *AMap) -> QObject * { return CreateMapEditorProperties(AMap); });
        // The coordinate-system picker for the dialogs that ask for an EPSG code.
        KvObjectEditors().RegisterRunOf<TekKvEpsgRequest>(KvEpsgPickerKey(), [](TekKvEpsgRequest *ARequest) {
            const int code = TTatukUtils::Tatuk_SelectCS_Epsg(QApplication::activeModalWidget(), ARequest->EPSG);
            if (code <= 0)
                return false;
            ARequest->EPSG = code;
            return true;
        });
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapPropertiesDialog));
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapPrinting));
        KvCapabilities().Provide(QString::fromLatin1(kvcap::MapGraticules));
    }
} installer;
} // namespace
