// "Create Isoline..." of the toolbox, on a Surfer 7 grid of 4,000 x 4,000
// nodes (argument 1 sets the side): the grid file added to the toolbox window
// and drawn on its map, selected, the tool started from its action, "Execute"
// in the "Isoline Generator" and the question whether to show the contours
// answered No; against gdal_contour run by itself with the same options on
// the same file. The runs are interleaved, best of three each. The ratio is
// the tool's wall time (from its action to the answered question) against
// gdal_contour's whole run (goal at most 1.0); the whole step with the
// loading of the grid and the peak memory of both are printed beside it. Both
// shape files are read back with OGR and the bench fails unless they hold
// the same lines: the feature count, the level of every line and every
// vertex within 1e-6 of the grid's units.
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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The lines of a shape file in their order: the level and the vertices of each.
struct TBenchLine
{
    double Elev = 0;
    std::vector<double> Xyz;
};

std::vector<TBenchLine> benchContours(const QString &AFile)
{
    std::vector<TBenchLine> out;
    GDALDatasetH ds = GDALOpenEx(AFile.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!ds)
        return out;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGR_L_ResetReading(layer);
    const int elevField = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "elev");
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        TBenchLine l;
        l.Elev = elevField >= 0 ? OGR_F_GetFieldAsDouble(f, elevField) : NAN;
        if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
            const int n = OGR_G_GetPointCount(g);
            l.Xyz.resize(static_cast<std::size_t>(n) * 3);
            for (int i = 0; i < n; ++i)
                OGR_G_GetPoint(g, i, &l.Xyz[3 * i], &l.Xyz[3 * i + 1], &l.Xyz[3 * i + 2]);
        }
        out.push_back(std::move(l));
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return out;
}

// Empty when both hold the same lines, else the first difference.
std::string benchCompare(const std::vector<TBenchLine> &AOurs, const std::vector<TBenchLine> &ATheirs,
                         double ATolerance)
{
    char msg[256];
    if (AOurs.empty())
        return "no lines written";
    if (AOurs.size() != ATheirs.size()) {
        std::snprintf(msg, sizeof msg, "%zu lines against %zu", AOurs.size(), ATheirs.size());
        return msg;
    }
    for (std::size_t i = 0; i < AOurs.size(); ++i) {
        const TBenchLine &a = AOurs[i], &b = ATheirs[i];
        if (a.Elev != b.Elev) {
            std::snprintf(msg, sizeof msg, "line %zu: level %.17g against %.17g", i, a.Elev, b.Elev);
            return msg;
        }
        if (a.Xyz.size() != b.Xyz.size()) {
            std::snprintf(msg, sizeof msg, "line %zu: %zu vertices against %zu", i, a.Xyz.size() / 3, b.Xyz.size() / 3);
            return msg;
        }
        for (std::size_t k = 0; k < a.Xyz.size(); ++k)
            if (!(std::fabs(a.Xyz[k] - b.Xyz[k]) <= ATolerance)) {
                std::snprintf(msg, sizeof msg, "line %zu vertex %zu: %.17g against %.17g", i, k / 3, a.Xyz[k],
                              b.Xyz[k]);
                return msg;
            }
    }
    return {};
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
    // The tool alone, from its action to the answered question: the best of the runs.
    double toolSeconds = 1e100;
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
        if (r.Seconds < bestOurs.Seconds)
            bestOurs = r;
        toolSeconds = std::min(toolSeconds, tool);
    }
    const auto o = benchContours(ours), t = benchContours(theirs);
    std::set<double> levels;
    long vertices = 0;
    for (const TBenchLine &l : o) {
        levels.insert(l.Elev);
        vertices += static_cast<long>(l.Xyz.size() / 3);
    }
    std::printf("isolines of %d x %d nodes every %.0f: %zu levels, %zu lines, %ld vertices\n", n, n, interval,
                levels.size(), o.size(), vertices);
    std::printf("  the tool     %.3f s (from its action to the answered question)\n", toolSeconds);
    std::printf("  whole step   %.3f s  peak %+.0f MB (this process above the start, with the loading of the grid)\n",
                bestOurs.Seconds, bestOurs.PeakMB);
    std::printf("  gdal_contour %.3f s  peak %.0f MB (the whole process)\n", bestPeer.Seconds, bestPeer.PeakMB);
    std::printf("  ratio tool / gdal_contour %.2f (goal at most 1.0)\n", toolSeconds / bestPeer.Seconds);
    const std::string diff = benchCompare(o, t, 1e-6);
    if (diff.empty())
        std::printf("  the same %zu lines as gdal_contour: levels and every vertex within 1e-6\n", o.size());
    else
        std::printf("FAILED: the contour lines differ from gdal_contour's: %s\n", diff.c_str());
    const bool failed = !diff.empty();
    std::printf(failed ? "FAILED\n" : "ok\n");
    return failed ? 1 : 0;
}
