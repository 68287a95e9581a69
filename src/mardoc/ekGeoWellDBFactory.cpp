/*
 * Maps a model-type name to a well database model, and a table name to the fields that a row of
 * that table must have filled before it is posted.
 */
#include "ekGeoWellDBFactory.h"

#include "ekGeoWellDBAccess.h"
#include "kvUserQuestion.h"

namespace mardoc {

std::shared_ptr<IGeoWellDBInterface> TekGeoWellFactory::CreateWellDBModel(const QString &AModelType)
{
    if (AModelType == QLatin1String("Access"))
        return std::make_shared<TGeoWellDBAccess>();
    AskUser(QStringLiteral("ModelType: ") + AModelType
                + QStringLiteral(" is not implemented in TekWellFactory.CreateWellDBModel"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return nullptr;
}

QStringList RequiredFieldsOf(const QString &ATable)
{
    // The name is upper-cased before it is compared; an unknown table gives an empty list, so no
    // field is required of it.
    const QString t = ATable.toUpper();
    if (t == cBOREHOLE)
        return RequiredWells;
    if (t == cLITHSAMP)
        return RequiredLayers;
    if (t == cSCREEN)
        return RequiredScreens;
    if (t == cWATLEVEL)
        return RequiredWatLev;
    return {};
}

} // namespace mardoc
