// The portal login of the catalogue helpers: through the portal's web API client.
#include "kvKalvoraGlobal.h"
#include "kvNbUtils.h"
#include "kvRestResources.h"

bool TKalvoraNbUtils::PortalLoginAPI(const QString &APortalName, int APortalID, const QString &AUserName,
                                     const QString &APassword, QString &AUserRoleGuid)
{
    const TekKalvoraGlobal *global = KalvoraGlobal();
    // Without a global object the wait for an answer is 60000 ms, one minute.
    TfRestResources rest(nullptr, global ? global->PortalOnlineTimeout() : 60000);
    QString role;
    const bool result = rest.Login(AUserName, APassword, APortalID, APortalName, role);
    // Written after a failed login too, so no role of an earlier call stays in the caller's
    // variable.
    AUserRoleGuid = role;
    return result;
}

// The last two parameters are ignored, and the role found is dropped.
bool TKalvoraNbUtils::PortalLogin(const QString &APortalName, int APortalID, const QString &AUserName,
                                  const QString &APassword, int, const QString &)
{
    QString role;
    return PortalLoginAPI(APortalName, APortalID, AUserName, APassword, role);
}
