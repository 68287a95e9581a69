/*
 * Keeps one list of windows with their message handlers and delivers posted messages through Qt's
 * event loop. The posting functions choose the target windows at once, but the handler is fetched
 * when the message arrives. Windows are held by QPointer, so an entry whose window is gone reads
 * as null and is dropped at the next prune.
 */
#include "kvMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <vector>

namespace {

struct Window
{
    QPointer<QObject> Object;
    TekKvMessageHandler Handler;
    bool MainForm = false;
};

std::vector<Window> &windows()
{
    static std::vector<Window> list;
    return list;
}

void prune()
{
    auto &list = windows();
    std::erase_if(list, [](const Window &w) { return w.Object.isNull(); });
}

void post(QObject *target, unsigned Msg, quintptr WParam, qintptr LParam)
{
    // The handler is looked up on delivery, so a window that unregistered or
    // replaced its handler in between gets what is current.
    QPointer<QObject> guard(target);
    // The queued connection lets the poster go on before the handler runs, and the handler runs in
    // the thread the target window belongs to.
    QMetaObject::invokeMethod(
        target,
        [guard, Msg, WParam, LParam] {
            if (guard.isNull())
                return;
            for (const Window &w : windows())
                if (w.Object == guard) {
                    // The copy keeps the handler alive while it runs: it may register or
                    // unregister windows, which changes the list and can destroy the stored one.
                    // For the same reason the loop ends right after the call.
                    TekKvMessageHandler handler = w.Handler;
                    if (handler)
                        handler(Msg, WParam, LParam);
                    return;
                }
        },
        Qt::QueuedConnection);
}

} // namespace

void RegisterMessageWindow(QObject *AWindow, TekKvMessageHandler AHandler, bool AMainForm)
{
    if (!AWindow)
        return;
    prune();
    // A window registered again keeps its place in the order.
    for (Window &w : windows())
        if (w.Object == AWindow) {
            w.Handler = std::move(AHandler);
            w.MainForm = AMainForm;
            return;
        }
    windows().push_back({QPointer<QObject>(AWindow), std::move(AHandler), AMainForm});
}

void UnregisterMessageWindow(QObject *AWindow)
{
    std::erase_if(windows(), [AWindow](const Window &w) { return w.Object.isNull() || w.Object == AWindow; });
}

void PostMessageToAllForms(unsigned Msg, quintptr WParam, qintptr LParam)
{
    prune();
    for (const Window &w : windows())
        post(w.Object, Msg, WParam, LParam);
}

void PostMessageToWindow(QObject *AWindow, unsigned Msg, quintptr WParam, qintptr LParam)
{
    prune();
    for (const Window &w : windows())
        if (w.Object == AWindow) {
            post(w.Object, Msg, WParam, LParam);
            return;
        }
}

void PostMessageToMainForm(unsigned Msg, quintptr WParam, qintptr LParam)
{
    prune();
    for (const Window &w : windows())
        if (w.MainForm) {
            post(w.Object, Msg, WParam, LParam);
            return;
        }
}
