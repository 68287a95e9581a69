// The memory monitor of the main window's Utilities menu: closed with its
// close box, it goes (the status timer updates no hidden window), and the
// menu opens a new one.
#include "AppFixture.h"

#include "kvMainForm.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

class MonitorWindows : public AppFixture
{
};

TEST_F(MonitorWindows, AClosedMemoryMonitorGoesAndTheMenuOpensANewOne)
{
    TfMain main;
    main.NewProject(false);
    QAction *command = nullptr;
    for (QAction *m : main.menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Utilities"))
            for (QAction *a : m->menu()->actions())
                if (a->text() == QLatin1String("Memory Monitor..."))
                    command = a;
    ASSERT_NE(command, nullptr);
    const auto open = [&main] {
        int n = 0;
        for (QDialog *d : main.findChildren<QDialog *>(QStringLiteral("fKalvoraMemoryMonitor")))
            n += d->isVisible();
        return n;
    };
    command->trigger();
    QPointer<QWidget> first = main.MemoryMonitor();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(open(), 1);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pump();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(main.MemoryMonitor(), nullptr);
    EXPECT_TRUE(main.findChildren<QDialog *>(QStringLiteral("fKalvoraMemoryMonitor")).isEmpty());
    main.StatusTimerTimer();

    command->trigger();
    ASSERT_NE(main.MemoryMonitor(), nullptr);
    EXPECT_EQ(open(), 1);
}
