// "Create Isoline..." of the toolbox as a whole, on a Surfer 7 grid of
// 4,000 x 4,000 nodes (argument 1 sets the side): the grid file added to the
// toolbox window and drawn on its map, selected, the tool started from its action, "Execute" in
// the "Isoline Generator" and the question whether to show the contours
// answered No; against gdal_contour run by itself with the same command line
// on the same file. The runs are interleaved, best of three each. Prints both
// times, the ratio, the peak memory of both (ours: this process above the
// start, without the contour program it runs) and fails when the two shape
// files differ in their lines (count, levels, vertices).
#include "bench_peer.h"
#include "ekKalvoraToolBox.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// The lines of a shape file: per level, the number of lines and of vertices.
std::map<double, std::pair<long, long>> benchContours(const QString &AFile)
{
    std::map<double, std::pair<long, long>> out;
    GDALDatasetH ds = GDALOpenEx(AFile.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!ds)
        return out;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        const double elev = OGR_F_GetFieldAsDouble(f, OGR_F_GetFieldIndex(f, "elev"));
        auto &e = out[elev];
        ++e.first;
        if (OGRGeometryH g = OGR_F_GetGeometryRef(f))
            e.second += OGR_G_GetPointCount(g);
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return out;
}

void benchRemoveShape(const QString &AFile)
{
    for (const char *ext : {"shp", "shx", "dbf", "prj"})
        QFile::remove(QFileInfo(AFile).dir().filePath(QFileInfo(AFile).completeBaseName() + QStringLiteral(".")
                                                      + QString::fromLatin1(ext)));
}

// Presses "Execute" in the modal dialog once it is open.
void benchExecuteWhenOpen(int ATries = 20000)
{
    QTimer::singleShot(1, qApp, [ATries] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            if (auto *b = d->findChild<QPushButton *>(QStringLiteral("bExecute")))
                b->click();
            return;
        }
        if (ATries > 0)
            benchExecuteWhenOpen(ATries - 1);
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GDALAllRegister();
    const int n = argc > 1 ? std::atoi(argv[1]) : 4000;
    const double interval = 10;
    QTemporaryDir dir(QStringLiteral("/tmp/kv-bench-isoline-XXXXXX"));
    const QString grid = dir.filePath(QStringLiteral("hills.grd"));
    const QString ours = dir.filePath(QStringLiteral("ours.shp"));
    const QString theirs = dir.filePath(QStringLiteral("gdal.shp"));
    {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(400000, 6000000, 400000 + (n - 1) * 10.0, 6000000 + (n - 1) * 10.0, n, n);
        for (int y = 0; y < n; ++y) {
            double *row = g.RowDouble(y, 0);
            for (int x = 0; x < n; ++x)
                row[x] = (x < n / 20 && y < n / 20)
                             ? TGrid::DoubleBlank
                             : 200 + 80 * std::sin(x * 0.004) * std::cos(y * 0.005) + 20 * std::sin((x + y) * 0.02);
        }
        g.SaveSurferBinary7(grid);
    }
    const TekKalvoraGlobal global(QStringLiteral("BenchToolboxIsoline"), dir.filePath(QStringLiteral("tmp")));
    SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
    SetFileNameUi([&](TFileNameQuestion &AQuestion) {
        AQuestion.FileName = ours;
        return true;
    });
    // The tool alone, from its action to the answered question, of the best run.
    double toolSeconds = 0;
    const auto runOurs = [&](double &AToolSeconds) {
        benchRemoveShape(ours);
        TfKalvoraToolBox tb;
        return benchpeer::RunOurs([&] {
            tb.AddFile(grid, false);
            tb.PrepareShow();
            tb.show();
            QApplication::processEvents();
            QListWidget *list = tb.ItemList();
            list->clearSelection();
            for (int i = 0; i < list->count(); ++i)
                if (QFileInfo(list->item(i)->text()).fileName() == QFileInfo(grid).fileName())
                    list->item(i)->setSelected(true);
            QElapsedTimer tool;
            tool.start();
            benchExecuteWhenOpen();
            QAction *action = tb.Action(QStringLiteral("aGridIsoline"));
            if (!action->isEnabled())
                std::fprintf(stderr, "Create Isoline... is disabled: %s\n", qPrintable(action->toolTip()));
            action->trigger();
            AToolSeconds = static_cast<double>(tool.nsecsElapsed()) / 1e9;
        });
    };
    const QStringList peerArgs = {QStringLiteral("-a"),
                                  QStringLiteral("elev"),
                                  grid,
                                  theirs,
                                  QStringLiteral("-i"),
                                  QString::number(interval, 'g', 15),
                                  QStringLiteral("-3d")};
    benchpeer::TRun bestOurs, bestPeer;
    bestOurs.Seconds = bestPeer.Seconds = 1e100;
    for (int round = 0; round < 3; ++round) {
        benchRemoveShape(theirs);
        const benchpeer::TRun p = benchpeer::RunPeer(QStringLiteral("gdal_contour"), peerArgs);
        if (p.ExitCode != 0) {
            std::fprintf(stderr, "gdal_contour failed\n");
            return 1;
        }
        if (p.Seconds < bestPeer.Seconds)
            bestPeer = p;
        double tool = 0;
        const benchpeer::TRun r = runOurs(tool);
        if (r.Seconds < bestOurs.Seconds) {
            bestOurs = r;
            toolSeconds = tool;
        }
    }
    const auto o = benchContours(ours), t = benchContours(theirs);
    long lines = 0, vertices = 0;
    for (const auto &[elev, c] : o) {
        lines += c.first;
        vertices += c.second;
    }
    std::printf("isolines of %d x %d nodes every %.0f: %zu levels, %ld lines, %ld vertices\n", n, n, interval, o.size(),
                lines, vertices);
    std::printf("  ours         %.3f s  peak %+.0f MB (this process above the start); the tool alone %.3f s\n",
                bestOurs.Seconds, bestOurs.PeakMB, toolSeconds);
    std::printf("  gdal_contour %.3f s  peak %.0f MB (the whole process)\n", bestPeer.Seconds, bestPeer.PeakMB);
    std::printf("  ratio ours / gdal_contour %.2f (goal 1.0)\n", bestOurs.Seconds / bestPeer.Seconds);
    const bool failed = o.empty() || o != t;
    if (failed)
        std::printf("FAILED: the contour lines differ from gdal_contour's (%zu against %zu levels)\n", o.size(),
                    t.size());
    std::printf(failed ? "FAILED\n" : "ok\n");
    return failed ? 1 : 0;
}
