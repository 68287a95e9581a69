#include "kvProgramUrls.h"

#include "kvKalvoraGlobal.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
TWebOpener &Opener()
{
    static TWebOpener opener = [](const QUrl &AUrl) { return QDesktopServices::openUrl(AUrl); };
    return opener;
}
} // namespace

QString HomePageAddress()
{
    return QStringLiteral("https://www.kalvora3d.example");
}

bool OpenWebAddress(const QString &AAddress)
{
    const QUrl url(AAddress.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        WriteLogLine(QStringLiteral("Not opened (only http and https addresses open): ") + AAddress);
        return false;
    }
    return Opener() && Opener()(url);
}

TWebOpener SetWebOpener(TWebOpener AOpener)
{
    TWebOpener old = Opener();
    Opener() = std::move(AOpener);
    return old;
}
