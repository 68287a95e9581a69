// The memory a big grid takes in the toolbox window: a 10,000 x 10,000 grid
// (argument 1 sets the side) is opened as an item, drawn on the map, changed
// by "Grid Value Operations" and combined with a second grid by "Grid Math",
// once with the general setting "Single Precision" and once with double
// precision. For every step the peak resident memory above the start is
// printed in MB and in copies of the grid's node values (side x side values
// of the chosen precision, so a double result of a single-precision grid
// counts two copies); the run fails when opening holds values, the map more
// than a bounded picture, or a tool more than two copies of the grid, all it
// reads, holds and writes counted.
#include "bench_peer.h"
#include "ekKalvoraToolBox.h"
#include "ekKalvoraToolBoxGridMath.h"
#include "ekKalvoraToolBoxGridValueOperations.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Writes the two Surfer 7 grids in a child process, so that their values
// never count in this process's memory.
bool benchWriteGrids(int AN, const QString &AFileA, const QString &AFileB)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        for (int k = 0; k < 2; ++k) {
            TGrid g(TGridValueType::gvtDouble);
            g.InitGrid(500000, 6000000, 500000 + (AN - 1) * 10.0, 6000000 + (AN - 1) * 10.0, AN, AN);
            double *v = g.ValuesDouble();
            for (std::int64_t i = 0; i < static_cast<std::int64_t>(AN) * AN; ++i)
                v[i] = i % 97 == 0 ? TGrid::DoubleBlank : 100.0 + (k + 1) * 0.001 * static_cast<double>(i % 100003);
            g.SaveSurferBinary7(k == 0 ? AFileA : AFileB);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct TBenchStep
{
    const char *Name;
    double Copies;
};

} // namespace

int main(int argc, char **argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString fa = dir.filePath(QStringLiteral("a.grd")), fb = dir.filePath(QStringLiteral("b.grd"));
    if (!benchWriteGrids(n, fa, fb)) {
        std::fprintf(stderr, "could not write the grids\n");
        return 1;
    }
    QApplication app(argc, argv);
    TekKalvoraGlobal global(QStringLiteral("BenchToolboxMemory"), dir.filePath(QStringLiteral("tmp")));
    global.SetAppType(TAppType::atToolbox);
    SetMessageDlgHandler([](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        if (AText != QStringLiteral("Operation complete!"))
            std::fprintf(stderr, "message: %s\n", qPrintable(AText));
        return TModalResult::mrYes;
    });
    QString nextFile;
    SetFileNameUi([&nextFile](TFileNameQuestion &AQuestion) {
        AQuestion.FileName = nextFile;
        return !nextFile.isEmpty();
    });
    std::printf("toolbox grid of %d x %d nodes (%.0f MB in double precision)\n", n, n,
                static_cast<double>(n) * n * 8 / 1048576.0);
    bool failed = false;
    for (const TGridValueType type : {TGridValueType::gvtSingle, TGridValueType::gvtDouble}) {
        global.SetGridValueTypeTB(type);
        const double copyKB = static_cast<double>(n) * n * (type == TGridValueType::gvtSingle ? 4 : 8) / 1024.0;
        std::vector<TBenchStep> steps;
        TfKalvoraToolBox tb;
        tb.resize(1000, 700);
        tb.show();
        app.processEvents();
        malloc_trim(0);
        const long base = benchpeer::StatusKB("VmRSS:");
        const auto step = [&](const char *AName, const std::function<void()> &AWork) {
            // Memory freed by the step before goes back first: the peak counts what this step holds.
            malloc_trim(0);
            const long start = benchpeer::StatusKB("VmRSS:");
            benchpeer::ResetPeak();
            AWork();
            const double copies = static_cast<double>(benchpeer::StatusKB("VmHWM:") - start) / copyKB;
            steps.push_back({AName, copies});
            std::printf("  %-7s %-44s peak %+8.0f MB  %5.2f copies\n",
                        type == TGridValueType::gvtSingle ? "single" : "double", AName, copies * copyKB / 1024.0,
                        copies);
            std::fflush(stdout);
        };
        TekToolboxItemGrid *a = nullptr, *b = nullptr;
        step("open both grids as items", [&] {
            a = dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(fa, false));
            b = dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(fb, false));
            tb.PrepareShow();
        });
        if (!a || !b) {
            std::fprintf(stderr, "the grids did not open\n");
            return 1;
        }
        step("draw the first grid on the map", [&] {
            tb.ItemList()->item(a->ListBoxIndex())->setCheckState(Qt::Checked);
            QImage img(tb.MapCanvas()->size(), QImage::Format_ARGB32);
            tb.MapCanvas()->render(&img);
        });
        step("Grid Value Operations (add 1) on the first grid", [&] {
            TfToolBoxGridValueOperations dlg(&tb);
            dlg.ItemGrid = a;
            dlg.show();
            dlg.findChild<QComboBox *>(QStringLiteral("cboOperation"))
                ->setCurrentText(QStringLiteral("Add Fixed Value"));
            dlg.findChild<QDoubleSpinBox *>(QStringLiteral("seValue"))->setValue(1);
            nextFile = dir.filePath(QStringLiteral("plus.grd"));
            dlg.bExecuteClick();
            dlg.close();
            tb.UnloadGrids();
        });
        step("Grid Math (sum) of the two grids", [&] {
            TfKalvoraToolBoxGridMath dlg(&tb);
            dlg.ItemGrid1 = a;
            dlg.ItemGrid2 = b;
            dlg.show();
            nextFile = dir.filePath(QStringLiteral("sum.grd"));
            dlg.bExecuteClick();
            dlg.close();
            tb.UnloadGrids();
        });
        malloc_trim(0);
        const long after = benchpeer::StatusKB("VmRSS:");
        std::printf("  %-7s after the tools, with the node values freed: %+.0f MB\n",
                    type == TGridValueType::gvtSingle ? "single" : "double", (after - base) / 1024.0);
        if (!QFile::exists(dir.filePath(QStringLiteral("plus.grd")))
            || !QFile::exists(dir.filePath(QStringLiteral("sum.grd")))) {
            std::fprintf(stderr, "a tool wrote no grid\n");
            failed = true;
        }
        // Opening reads headers only; the map holds a picture of bounded size;
        // a tool holds at most two copies of the grid.
        failed =
            failed || steps[0].Copies > 0.05 || steps[1].Copies > 0.6 || steps[2].Copies > 2 || steps[3].Copies > 2;
        QFile::remove(dir.filePath(QStringLiteral("plus.grd")));
        QFile::remove(dir.filePath(QStringLiteral("sum.grd")));
    }
    std::printf(failed ? "FAILED: a step held more copies of the grid than allowed\n" : "ok\n");
    return failed ? 1 : 0;
}
