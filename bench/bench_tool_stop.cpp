// How soon a long run ends once the user presses Stop. Two runs of the
// toolbox's "Grid Value Operations..." with "Fill Down" on a 3D symbol grid
// of 200 x 200 x 400 nodes with values in its top layer only (argument 1 sets
// the side): one to its end, the reference, and one whose progress form's Stop
// is pressed a fifth of that time in. Prints the time from the press to the
// end of the run against the goal of half a second, and its share of the whole
// run; fails when the stopped run was not stopped (it wrote every layer) or
// took longer than the goal.
#include "ekKalvoraToolBox.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kLayers = 400;

struct TStopRun
{
    double Seconds = 0;      // the whole run, from Execute to its end
    double StopSeconds = -1; // from the press of Stop to the end (-1: not pressed)
};

// Presses Stop on the progress form once it shows the operation, AAfterMs
// into the run, and measures from the press.
void benchPressStopWhenShown(QElapsedTimer &AClock, qint64 AAfterMs, qint64 &APressedAt)
{
    if (AClock.elapsed() >= AAfterMs)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("fProgress") && w->isVisible())
                if (auto *stop = w->findChild<QPushButton *>(QStringLiteral("bStop"));
                    stop
                    && w->findChild<QLabel *>(QStringLiteral("lProgress"))->text()
                           == QStringLiteral("Applying grid operation")) {
                    APressedAt = AClock.nsecsElapsed();
                    stop->click();
                    return;
                }
    QTimer::singleShot(5, qApp,
                       [&AClock, AAfterMs, &APressedAt] { benchPressStopWhenShown(AClock, AAfterMs, APressedAt); });
}

TStopRun benchRun(const QString &ASource, const QString &AOut, qint64 AStopAfterMs)
{
    TStopRun run;
    TfKalvoraToolBox tb;
    tb.AddFile(ASource, false);
    tb.PrepareShow();
    QListWidget *list = tb.ItemList();
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (QFileInfo(list->item(i)->text()).fileName() == QFileInfo(ASource).fileName())
            list->item(i)->setSelected(true);
    QAction *ops = tb.Action(QStringLiteral("aGridValueOperations"));
    if (!ops->isEnabled()) {
        std::fprintf(stderr, "Grid Value Operations... is disabled: %s\n", qPrintable(ops->toolTip()));
        std::exit(1);
    }
    SetFileNameUi([AOut](TFileNameQuestion &AQuestion) {
        AQuestion.FileName = AOut;
        return true;
    });
    QElapsedTimer clock;
    qint64 pressedAt = -1, endedAt = -1;
    std::function<void()> answer = [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(5, qApp, answer);
            return;
        }
        d->findChild<QComboBox *>(QStringLiteral("cboOperation"))->setCurrentText(QStringLiteral("Fill Down"));
        clock.start();
        if (AStopAfterMs >= 0)
            QTimer::singleShot(0, qApp, [&] { benchPressStopWhenShown(clock, AStopAfterMs, pressedAt); });
        d->findChild<QPushButton *>(QStringLiteral("bExecute"))->click();
        endedAt = clock.nsecsElapsed();
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    };
    QTimer::singleShot(0, qApp, answer);
    ops->trigger();
    run.Seconds = double(endedAt) / 1e9;
    if (pressedAt >= 0)
        run.StopSeconds = double(endedAt - pressedAt) / 1e9;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    QTemporaryDir dir(QStringLiteral("/tmp/kv-bench-stop-XXXXXX"));
    const QString src = dir.filePath(QStringLiteral("column.grd3"));
    {
        TGrid g(TGridValueType::gvtByte);
        g.InitGrid(0, 0, 0, (n - 1) * 10.0, (n - 1) * 10.0, (kLayers - 1) * 5.0, n, n, kLayers, true,
                   TGridValueType::gvtByte);
        g.FillBlanks();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                g.SetValue(x, y, kLayers - 1, 5.0);
        g.SaveGRD3(src);
    }
    const TekKalvoraGlobal global(QStringLiteral("BenchToolStop"), dir.filePath(QStringLiteral("tmp")));
    SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    const QString full = dir.filePath(QStringLiteral("full.grd3"));
    const QString stopped = dir.filePath(QStringLiteral("stopped.grd3"));
    const TStopRun whole = benchRun(src, full, -1);
    const TStopRun cut = benchRun(src, stopped, qint64(whole.Seconds * 1000 / 5));
    bool wroteAll = true;
    {
        const TGrid r(stopped);
        wroteAll = !r.NodeIsBlank(n - 1, n - 1, kLayers - 2);
    }
    constexpr double kGoal = 0.5;
    std::printf("Fill Down of %d x %d x %d nodes\n", n, n, kLayers);
    std::printf("  whole run        %.3f s\n", whole.Seconds);
    std::printf("  Stop to the end  %.3f s (goal %.1f s), %.1f %% of the whole run; the stopped run %.3f s\n",
                cut.StopSeconds, kGoal, 100 * cut.StopSeconds / whole.Seconds, cut.Seconds);
    bool failed = false;
    if (cut.StopSeconds < 0) {
        std::printf("FAILED: Stop was never pressed\n");
        failed = true;
    } else if (wroteAll) {
        std::printf("FAILED: the stopped run went on to its end\n");
        failed = true;
    } else if (cut.StopSeconds > kGoal) {
        std::printf("FAILED: Stop took longer than the goal\n");
        failed = true;
    }
    std::printf(failed ? "FAILED\n" : "ok\n");
    return failed ? 1 : 0;
}
