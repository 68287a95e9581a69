// Generic texts and charts from a tabular dataset of 10,000 rows (SQLite,
// 100 km x 100 km, 10 rows a station for the charts): the time to build all
// items from the dataset, and the per-frame update (what each item decides
// for the frame: nothing beyond the visible distance, the plate turned to
// the camera near it, after the node's matrix the viewer's cull pass works
// out for every node) with the camera flying across the area.
//
//   bench_generic_items [rows] [frames]
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvGenericCharts.h"
#include "kvGenericEditors.h"
#include "kvGenericTexts.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSourceADO.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <osg/MatrixTransform>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

bool BenchGenericMakeDb(const QString &AFile, int ARows)
{
    // A named connection leaves the application's default database connection alone.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(AFile);
    if (!db.open())
        return false;
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE ROWS (id TEXT, x REAL, y REAL, z REAL, v REAL)"));
    // One transaction around all inserts; otherwise SQLite would commit each row by itself and
    // filling the table would take far longer.
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO ROWS VALUES (?, ?, ?, ?, ?)"));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ux(0, 100000), uy(0, 100000), uv(0, 50);
    double x = 0, y = 0;
    for (int i = 0; i < ARows; ++i) {
        // Draws a new position for every tenth row only, in step with the id below: rows 20 to 29
        // all carry S2 and the same x and y, while v differs from row to row.
        if (i % 10 == 0) {
            x = ux(rng);
            y = uy(rng);
        }
        // Values bind by position, so these calls must keep the column order id, x, y, z, v.
        q.addBindValue(QStringLiteral("S%1").arg(i / 10));
        q.addBindValue(x);
        q.addBindValue(y);
        q.addBindValue(10.0);
        q.addBindValue(uv(rng));
        q.exec();
    }
    db.commit();
    db.close();
    return true;
}

// The camera flies diagonally across the area at 300 m, turning.
double BenchGenericFrames(TekKvGenericContainerTemplate &AContainer, int AFrames, int &AShown)
{
    // The box starts inside out, so the first position sets both corners.
    osg::Vec3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    std::vector<TekKvGenericItemTemplate *> items;
    std::vector<osg::Node *> nodes; // as the container's node lists them
    for (int i = 0; i < AContainer.ItemCount(); ++i) {
        items.push_back(AContainer.Item(i));
        nodes.push_back(items.back()->Node());
        const osg::Vec3d p = items.back()->AbsolutePosition();
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    QElapsedTimer t;
    t.start();
    // Adds up over all frames, so the caller divides by the frame count. Clearing it here lets
    // main pass the same variable for texts and charts.
    AShown = 0;
    TRenderContextInfo rci;
    for (int f = 0; f < AFrames; ++f) {
        // Runs from 0 at the first frame to 1 at the last: with 500 frames, f = 499 gives 499 /
        // 499. The max keeps a single frame from dividing by zero and leaves it at the start of
        // the path.
        const double s = double(f) / std::max(1, AFrames - 1);
        // Y is the height in the scene: x and z move from one corner of the box to the other while
        // y stays 300 above the highest item.
        rci.cameraPosition = osg::Vec3d(lo.x() + s * (hi.x() - lo.x()), hi.y() + 300, lo.z() + s * (hi.z() - lo.z()));
        // The draw pass: the container first, then each child node whose
        // mask lets it in, with the matrix the cull pass works out for it.
        AContainer.DetermineVisibility(rci);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->getNodeMask() == 0u)
                continue;
            // Worked out inside the timed loop on purpose, because its cost is part of a frame.
            // Nodes masked out above do not pay for it.
            const osg::Matrixd absolute = items[i]->AbsoluteMatrix();
            // Takes two parts of the direction from the item's own matrix, so the matrix is really
            // used and the direction can differ between items.
            rci.cameraDirection = osg::Vec3d(absolute(2, 0), absolute(2, 1), -1);
            if (items[i]->DetermineVisibility(rci))
                ++AShown;
        }
    }
    // Nanoseconds to milliseconds, then the mean over the frames; AFrames must not be 0.
    return double(t.nsecsElapsed()) / 1e6 / AFrames;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication is made, which picks its platform plugin then; offscreen
    // lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallGenericItemsUi(); // the charts' painter
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 500;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rows.sqlite"));
    if (!BenchGenericMakeDb(file, rows)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DBench"), dir.path());
    // The same 0 to 100000 range in both directions as the random positions in the table.
    ProjectSettings()->SceneExtent() = TqmExtent(0, 100000, 0, 100000);
    ProjectSettings()->SetVerticalScale(1);
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    auto *root = new TekKvRootObject(&scene);
    scene.RootObjects()->AddChild(root);
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    datasets.CacheManager()->SetCacheFolder(dir.path());
    // The globals point at objects on this stack frame, so they are set back to null before main
    // returns.
    SetKalvoraSourceManager(&sources);
    SetKalvoraDatasetManager(&datasets);
    auto access = std::make_unique<TekKvSourceAccess>();
    // The name Rows ties the chain together: the dataset finds this source by it, and the texts
    // and charts find the dataset by the same name.
    access->SetSourceName(QStringLiteral("Rows"));
    access->SetSource(file);
    sources.Add(std::move(access));
    auto ds = std::make_unique<TekKvDatasetTabular>();
    ds->SetDatasetName(QStringLiteral("Rows"));
    ds->SetSourceName(QStringLiteral("Rows"));
    ds->From = QStringLiteral("ROWS");
    ds->FieldNameX = QStringLiteral("x");
    ds->FieldNameY = QStringLiteral("y");
    ds->FieldNameZ = QStringLiteral("z");
    datasets.Add(std::move(ds));

    auto *texts = new TekKvGenericTexts(root);
    root->AddChild(texts);
    texts->CacheManager()->SetCacheFolder(dir.path());
    TekKvGenericTextContainerSettings ts;
    ts.DatasetName = QStringLiteral("Rows");
    ts.FieldNameText = QStringLiteral("v");
    ts.SetPositioningEngine(std::make_shared<TekKvGenericXYZPositionEngine>("x", "y", "z"));
    texts->UpdateSettings(ts);
    QElapsedTimer t;
    t.start();
    // Only the refresh is timed; the database, the managers and the settings are in place before
    // the clock starts.
    const bool textsOk = texts->RefreshData();
    const double textBuild = double(t.nsecsElapsed()) / 1e6;
    int shown = 0;
    // Runs after the build time has been taken, so flying the camera does not count as building.
    const double textFrame = BenchGenericFrames(*texts, frames, shown);
    std::printf("texts:  %d rows -> %d labels (%s), build %.1f ms (with cache), frame %.3f ms, %.1f drawn a frame\n",
                rows, texts->ItemCount(), textsOk ? "ok" : "FAILED", textBuild, textFrame, double(shown) / frames);

    auto *charts = new TekKvGenericCharts(root);
    root->AddChild(charts);
    charts->CacheManager()->SetCacheFolder(dir.path());
    // These settings are edited in place through the pointer, unlike the texts' settings, which
    // are filled apart and handed over. All edits must come before RefreshData.
    TekKvGenericChartContainerSettings *cs = charts->ChartContainerSettings();
    cs->DatasetName = QStringLiteral("Rows");
    // Ten rows in a row share an id, so the default 10,000 rows hold 1,000 distinct ids.
    cs->FieldNamePrimOrder = QStringLiteral("id");
    cs->SetPositioningEngine(std::make_shared<TekKvGenericXYZPositionEngine>("x", "y", "z"));
    cs->Chart.AddSerie(QStringLiteral("v"), TekKvGenericSeriesKind::gskLine);
    // The key must be the name given to AddSerie above, as it links the chart's series to its data
    // field.
    cs->GenericChartSeries[QStringLiteral("v")] = {"v", "", "v", TGenericSeriesValueTypes::svtSequential};
    t.restart();
    const bool chartsOk = charts->RefreshData();
    const double chartBuild = double(t.nsecsElapsed()) / 1e6;
    const double chartFrame = BenchGenericFrames(*charts, frames, shown);
    std::printf("charts: %d rows -> %d charts (%s), build %.1f ms (pictures painted), frame %.3f ms, "
                "%.1f drawn a frame\n",
                rows, charts->ItemCount(), chartsOk ? "ok" : "FAILED", chartBuild, chartFrame, double(shown) / frames);
    SetKalvoraDatasetManager(nullptr);
    SetKalvoraSourceManager(nullptr);
    // A failed refresh still prints its line with FAILED and then shows in the exit code.
    return textsOk && chartsOk ? 0 : 1;
}
