// The toolbox's memory monitor of its Utilities menu: closed with its close
// box, it goes, and the menu opens a new one.
#include "ekKalvoraToolBox.h"
#include "kvKalvoraGlobal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Counts the monitor dialogs among the toolbox's children before and after a close. The lambda
// searches afresh on each call, so each count holds for that moment, and the second trigger must
// give a visible dialog again, not just an object.
TEST(ToolboxMemoryMonitor, AClosedMonitorGoesAndTheMenuOpensANewOne)
{
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("ToolboxMemoryMonitorTest"), dir.filePath("tmp"));
    TfKalvoraToolBox tb;
    tb.show();
    QAction *command = nullptr;
    for (QAction *m : tb.menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Utilities"))
            for (QAction *a : m->menu()->actions())
                if (a->text() == QLatin1String("Memory Monitor..."))
                    command = a;
    ASSERT_NE(command, nullptr);
    const auto monitors = [&tb] { return tb.findChildren<QDialog *>(QStringLiteral("fKalvoraMemoryMonitor")); };
    command->trigger();
    ASSERT_EQ(monitors().size(), 1);
    QPointer<QDialog> first = monitors().first();
    first->close();
    // A dialog that is removed with deleteLater() is destroyed when its DeferredDelete event is
    // delivered, which processEvents() alone does not do. The events are therefore sent by hand
    // before the QPointer is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(monitors().isEmpty());
    command->trigger();
    ASSERT_EQ(monitors().size(), 1);
    EXPECT_TRUE(monitors().first()->isVisible());
}
