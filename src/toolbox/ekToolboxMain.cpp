#include "ekToolboxMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>

namespace {
TToolboxWindowCalls &InstalledWindowCalls()
{
    static TToolboxWindowCalls calls;
    return calls;
}
} // namespace

void SetToolboxWindowCalls(const TToolboxWindowCalls &ACalls)
{
    InstalledWindowCalls() = ACalls;
}

const TToolboxWindowCalls &ToolboxWindowCalls()
{
    return InstalledWindowCalls();
}

TfToolboxMain::TfToolboxMain(const QString &AArgument, QObject *AParent)
    : TfToolboxMain(
        AArgument, [] { return ToolboxWindowCalls(); }, AParent)
{
}

TfToolboxMain::TfToolboxMain(const QString &AArgument, TWindowSource AWindow, QObject *AParent)
    : QObject(AParent), FArgument(AArgument), FWindowSource(std::move(AWindow))
{
    FTimer.setInterval(100);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TfToolboxMain::TimerTimer);
    FTimer.start();
    // While the timer runs, the font and the style the tool window draws
    // with are made ready (the font configuration is read once), so that the
    // window is built sooner when the timer fires.
    QTimer::singleShot(0, this, [] {
        static_cast<void>(QFontMetrics(QApplication::font()).height());
        static_cast<void>(QApplication::style());
    });
}

TfToolboxMain::~TfToolboxMain()
{
    if (FToolBox)
        FWindow.Free(FToolBox);
}

const TToolboxWindowCalls &TfToolboxMain::Window()
{
    if (!FWindowAsked) {
        FWindowAsked = true;
        if (FWindowSource)
            FWindow = FWindowSource();
    }
    return FWindow;
}

TfKalvoraToolBox *TfToolboxMain::CreateToolBox()
{
    // A window made before the timer fired (by a caller of its own) is the
    // window: the timer would free it, maybe while one of its dialogs runs.
    FTimer.stop();
    if (!Window().IsSet())
        return nullptr;
    if (FToolBox)
        FWindow.Free(FToolBox);
    FToolBox = nullptr;
    FToolBox = FWindow.Create(FArgument);
    return FToolBox;
}

void TfToolboxMain::TimerTimer()
{
    if (!CreateToolBox()) {
        emit Finished();
        QCoreApplication::exit(1);
        return;
    }
    FWindow.ShowModal(FToolBox);
    emit Finished();
    QCoreApplication::quit();
}
