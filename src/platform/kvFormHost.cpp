/*
 * Keeps the current window host and puts a do-nothing one in its place while none is installed.
 */
#include "kvFormHost.h"

namespace {
class TNoFormHost final : public IKvFormHost
{
public:
    QString Caption(QObject *) override { return QString(); }
    void SetCaption(QObject *, const QString &) override {}
    void Show(QObject *) override {}
    void BringToFront(QObject *) override {}
    void Close(QObject *) override {}
    bool SelectPage(QObject *, const QString &) override { return false; }
    int Height(QObject *) override { return 0; }
    bool IsVisible(QObject *) override { return false; }
};

TNoFormHost gNoHost;
IKvFormHost *gHost = nullptr;
} // namespace

IKvFormHost *FormHost()
{
    return gHost ? gHost : &gNoHost;
}

// Returns nullptr, not the do-nothing host, when none was installed; passing that back restores
// the same state.
IKvFormHost *SetFormHost(IKvFormHost *AHost)
{
    IKvFormHost *old = gHost;
    gHost = AHost;
    return old;
}
