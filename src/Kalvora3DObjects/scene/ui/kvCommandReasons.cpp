#include "kvCommandReasons.h"

#include "kvCapabilities.h"

#include <QAction>
#include <QVariant>

namespace {
const char *const kHint = "kvHint";
const char *const kShownReason = "kvStateReason";
const char *const kSeen = "kvStateSeen";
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
    // A tool tip set by others: the command's hint when it comes with the
    // command or while the command works; set while the command is disabled
    // it is a reason more precise than the table's, and stays.
    const bool others = tip != AReason && tip != shown && !isCaption;
    const bool first = !AAction->property(kSeen).toBool();
    AAction->setProperty(kSeen, true);
    if (others && (first || AAction->isEnabled()))
        AAction->setProperty(kHint, tip);
    if (AAction->isEnabled()) {
        AAction->setProperty(kShownReason, QVariant());
        AAction->setToolTip(AAction->property(kHint).toString());
    } else if (!others || tip == AAction->property(kHint).toString()) {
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
