// The recent-files list as menu items.
#include "qmRecentFiles.h"

#include <QAction>
#include <QMenu>

// Rebuilds the menu from the stored list, one action per path, each passing itself to the reopen
// handler when triggered.
void TqmRecentFiles::AddToMenuItem(QMenu *MenuItem)
{
    if (!MenuItem)
        return;
    MenuItem->clear(); // deletes the actions the menu owns
    QStringList list;
    GetListRegistry(list);
    for (const QString &path : list) {
        auto *item = new QAction(path, MenuItem);
        item->setData(path);
        // Held weakly: an item that outlives the handler does nothing when triggered.
        std::weak_ptr<TNotifyEvent> handler = FOnReopenClick;
        QObject::connect(item, &QAction::triggered, item, [handler, item]() {
            if (const auto h = handler.lock(); h && *h)
                (*h)(item);
        });
        MenuItem->addAction(item);
    }
}
