#pragma once
// Hourglass cursor while a long operation runs: set on construction, restored
// on destruction (also when an exception leaves the scope). Only where a GUI
// application runs; a no-op in command-line programs and headless tests.
#include <QCursor>
#include <QGuiApplication>

namespace kv {

class TWaitCursor
{
public:
    explicit TWaitCursor(bool AShow = true)
    {
        FOn = AShow && qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (FOn)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (FOn)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    bool FOn = false;
};

} // namespace kv
