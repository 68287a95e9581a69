#include "kvCommandReasons.h"

#include "kvCapabilities.h"

#include <QAction>
#include <QVariant>

namespace {
const char *const kHint = "kvHint";
const char *const kShownReason = "kvStateReason";
} // namespace

void KvShowStateReason(QAction *AAction, const QString &AReason)
{
    if (!AAction || !KvCapabilities().Missing(KvCommandNeeds(AAction)).isEmpty())
        return;
    const QString tip = AAction->toolTip();
    const QString shown = AAction->property(kShownReason).toString();
    // Without a tool tip of its own a command shows its caption.
    QString caption = AAction->text();
    caption.remove(QLatin1Char('&'));
    const bool isCaption = tip == caption || tip == QString(caption).remove(QStringLiteral("..."));
    if (tip != AReason && tip != shown && !isCaption)
        AAction->setProperty(kHint, tip);
    if (AAction->isEnabled()) {
        AAction->setProperty(kShownReason, QVariant());
        AAction->setToolTip(AAction->property(kHint).toString());
    } else {
        AAction->setProperty(kShownReason, AReason);
        AAction->setToolTip(AReason);
    }
}

void KvShowStateReasons(const std::function<QAction *(const QString &)> &ACommand, const TKvStateReason *ARows,
                        std::size_t ACount)
{
    for (std::size_t i = 0; i < ACount; ++i)
        KvShowStateReason(ACommand(QString::fromLatin1(ARows[i].first)), QString::fromLatin1(ARows[i].second));
}
