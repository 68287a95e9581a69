// The memory monitor of the main window's Utilities menu: closed with its
// close box, it goes (the status timer updates no hidden window), and the
// menu opens a new one; its "Trim" hands the heap's unused memory back to the
// system (the C library's trim call, counted on its way there).
#include "AppFixture.h"

#include "kvMainForm.h"
#include "kvMemoryMonitor.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <atomic>

#include <dlfcn.h>
#include <malloc.h>

namespace {
std::atomic<int> gMallocTrims{0};
} // namespace

// The C library's trim call as the program makes it: counted, then passed on.
extern "C" int malloc_trim(size_t APad) noexcept
{
    ++gMallocTrims;
    using TTrim = int (*)(size_t);
    static const auto real = reinterpret_cast<TTrim>(dlsym(RTLD_NEXT, "malloc_trim"));
    return real ? real(APad) : 0;
}

class MonitorWindows : public AppFixture
{
protected:
    static QAction *MemoryMonitorCommand(TfMain &AMain)
    {
        for (QAction *m : AMain.menuBar()->actions())
            if (m->menu() && m->text() == QLatin1String("Utilities"))
                for (QAction *a : m->menu()->actions())
                    if (a->text() == QLatin1String("Memory Monitor..."))
                        return a;
        return nullptr;
    }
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

TEST_F(MonitorWindows, TrimHandsTheUnusedHeapBackAndGivesTheFocusToTheProcessGroup)
{
    TfMain main;
    main.NewProject(false);
    QAction *command = MemoryMonitorCommand(main);
    ASSERT_NE(command, nullptr);
    command->trigger();
    auto *monitor = dynamic_cast<TfKalvoraMemoryMonitor *>(main.MemoryMonitor());
    ASSERT_NE(monitor, nullptr);
    auto *trim = monitor->findChild<QPushButton *>(QStringLiteral("bTrim"));
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->text(), QStringLiteral("Trim"));
    EXPECT_EQ(trim->toolTip(), QStringLiteral("Trim process memory (experimental)"));
    ASSERT_TRUE(trim->isEnabled());
    EXPECT_EQ(trim->parentWidget(), monitor->gbProcess) << "the button belongs to the process figures";
    trim->setFocus();
    const int before = gMallocTrims.load();
    trim->click();
    EXPECT_EQ(gMallocTrims.load() - before, 1);
    EXPECT_EQ(monitor->focusWidget(), monitor->gbProcess);
    // The window goes on showing its figures.
    main.StatusTimerTimer();
    EXPECT_FALSE(monitor->lWorkingSet->text().isEmpty());
}
