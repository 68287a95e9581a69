#pragma once
// The commands of a main window's menu bar, as a test finds them to run them
// the way the user does.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace kvtest {

// The command with the object name AName in the menu AMenu (by its text) of
// AWindow's menu bar; nullptr when there is none.
inline QAction *MenuCommand(QMainWindow &AWindow, const QString &AMenu, const QString &AName)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == AMenu && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->objectName() == AName)
                    return a;
    return nullptr;
}

} // namespace kvtest
