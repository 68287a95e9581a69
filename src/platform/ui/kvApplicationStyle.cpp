/*
 * Puts off reading two extension icons: standardIcon wraps a small engine in a QIcon, and the
 * engine asks the base style for the real icon at the first request that needs it, then answers
 * from the copy it keeps. Other icons come from the proxied style at once. Install puts this proxy
 * over the application's current style unless that style is already one.
 */
#include "kvApplicationStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <optional>

namespace {

// An icon of the style, asked of it when it is first painted or measured.
class TKvStyleIconEngine : public QIconEngine
{
public:
    TKvStyleIconEngine(QStyle *AStyle, QStyle::StandardPixmap AIcon, Qt::LayoutDirection ADirection)
        : FStyle(AStyle), FIcon(AIcon), FDirection(ADirection)
    {
    }

    void paint(QPainter *APainter, const QRect &ARect, QIcon::Mode AMode, QIcon::State AState) override
    {
        Icon().paint(APainter, ARect, Qt::AlignCenter, AMode, AState);
    }
    QSize actualSize(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().actualSize(ASize, AMode, AState);
    }
    QPixmap pixmap(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().pixmap(ASize, AMode, AState);
    }
    QPixmap scaledPixmap(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState, qreal AScale) override
    {
        return Icon().pixmap(ASize, AScale, AMode, AState);
    }
    QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().availableSizes(AMode, AState);
    }
    QString iconName() override { return Icon().name(); }
    // Not read for this: the styles' extension icons are never empty.
    bool isNull() override { return FRead ? FRead->isNull() : false; }
    QString key() const override { return QStringLiteral("TKvStyleIconEngine"); }
    // The copy takes FRead along: an engine cloned after its first read does not ask the style
    // again, one cloned before reads for itself.
    QIconEngine *clone() const override { return new TKvStyleIconEngine(*this); }

private:
    const QIcon &Icon()
    {
        // An empty icon counts as read too, so the style is asked once per engine.
        if (!FRead) {
            QStyleOption option;
            option.direction = FDirection;
            FRead = FStyle ? FStyle->standardIcon(FIcon, &option, nullptr) : QIcon();
        }
        return *FRead;
    }

    // Becomes null if the style is destroyed before the first read; Icon() then yields an empty
    // icon instead of following a dangling pointer.
    QPointer<QStyle> FStyle;
    QStyle::StandardPixmap FIcon;
    Qt::LayoutDirection FDirection;
    std::optional<QIcon> FRead;
};

} // namespace

TKvApplicationStyle::TKvApplicationStyle(QStyle *ABase) : QProxyStyle(ABase) {}

QIcon TKvApplicationStyle::standardIcon(StandardPixmap AIcon, const QStyleOption *AOption, const QWidget *AWidget) const
{
    if (AIcon == SP_ToolBarHorizontalExtensionButton || AIcon == SP_ToolBarVerticalExtensionButton) {
        const Qt::LayoutDirection direction = AOption ? AOption->direction : QGuiApplication::layoutDirection();
        // The engine must ask baseStyle(), not this proxy: asking the proxy would return another
        // deferred icon, and painting it would recurse without end. The QIcon owns the engine.
        return QIcon(new TKvStyleIconEngine(baseStyle(), AIcon, direction));
    }
    return QProxyStyle::standardIcon(AIcon, AOption, AWidget);
}

void TKvApplicationStyle::Install()
{
    QStyle *current = QApplication::style();
    if (dynamic_cast<TKvApplicationStyle *>(current))
        return;
    // The proxy takes the current style for its own, so that the application
    // does not delete it when the proxy takes its place.
    QApplication::setStyle(new TKvApplicationStyle(current));
}
