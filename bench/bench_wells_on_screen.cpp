// What a user waits for with a national borehole database (250,000
// boreholes, 4,800,000 lithology rows, the schema's column types, drilling
// dates without a time of day) in the running program: "Add Data Wizard..."
// of the main window with the database as wells, from the click on Finish
// (every step it runs: the source, the dataset, the rows with the rock
// symbols and the extent, the wells built, the cache written) to the first
// frame of the 3D view with the wells drawn; then the project saved and
// opened again to its first frame with the wells. Each step's share (the
// steps the progress window of Finish names) and the peak memory of each
// part are printed. The peer is the layer statement the wells were read
// with, run through SQLite's C interface in the same run: Finish (to the wizard
// closed, and to the first frame) is printed as a ratio to it, and the wells
// made are checked against the wells in its rows.
// Needs a display; run it pinned to two cores as a user's machine:
//   taskset -c 2,3 xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_wells_on_screen [boreholes]
#include "kvAddDataWizard.h"
#include "kvAppDialogs.h"
#include "kvDatasetSegy.h"
#include "kvDatasetWells.h"
#include "kvDateTime.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvMessages.h"
#include "kvProgramClasses.h"
#include "kvSource.h"
#include "kvSourceManagerEditor.h"
#include "kvSourcesInProgram.h"
#include "kvUserQuestion.h"
#include "kvViewerForm.h"
#include "kvWells.h"
#include "kvWelcome.h"
#include "kvSqlConnection.h"
#include "qmProgress.h"

#include "bench_wells_sums.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

int LayersOf(int ABorehole)
{
    return ABorehole % 5 == 0 ? 20 : 19; // 19.2 on average
}

bool Exec(sqlite3 *ADb, const char *ASql)
{
    char *error = nullptr;
    if (sqlite3_exec(ADb, ASql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", ASql, error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Boreholes 40 m apart on a square around the centre, the column types and
// keys of the national schema (numbers as NUMERIC, so whole values are stored
// as integers; the drilling date as DATE holding "yyyy-MM-dd"; a sample and a
// screen are keyed by borehole and number), six rock symbols.
bool MakeDatabase(const QString &AFile, int ABoreholes, double ACentreX, double ACentreY)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(AFile.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const int side = int(std::ceil(std::sqrt(double(ABoreholes))));
    const double x0 = ACentreX - side * 20.0, y0 = ACentreY - side * 20.0;
    bool ok = Exec(db, "CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM NUMERIC(12,2), "
                       "YUTM NUMERIC(12,2), ELEVATION NUMERIC(8,2), PURPOSE VARCHAR(2), DRILENDATE DATE)")
              && Exec(db, "CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP "
                          "NUMERIC(8,2), BOTTOM NUMERIC(8,2), ROCKSYMBOL VARCHAR(10), PRIMARY KEY (BOREHOLENO, "
                          "SAMPLENO))")
              && Exec(db, "CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT NULL, INTAKENO "
                          "INTEGER, TOP NUMERIC(8,2), BOTTOM NUMERIC(8,2), PRIMARY KEY (BOREHOLENO, SCREENNO))")
              && Exec(db, "CREATE TABLE WATLEVEL (BOREHOLENO VARCHAR(20) NOT NULL, INTAKENO INTEGER, TIMEOFMEAS DATE, "
                          "WATLEVMSL NUMERIC(8,2), SITUATION INTEGER)")
              && Exec(db, "BEGIN");
    sqlite3_stmt *b = nullptr, *l = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, ?, ?)", -1, &b, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "INSERT INTO LITHSAMP VALUES (?, ?, ?, ?, ?)", -1, &l, nullptr) == SQLITE_OK;
    const char *rocks[] = {"ML", "DS", "GS", "PL", "KS", "ZK"};
    const char *purposes[] = {"V", "A", "G", "O"};
    char no[32], date[32];
    for (int i = 0; ok && i < ABoreholes; ++i) {
        std::snprintf(no, sizeof no, "%d. %d", 100 + i / 1000, i);
        const int day = (i * 7919) % 25567; // days after 1950-01-01
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1950 + day / 365, 1 + (day / 28) % 12, 1 + day % 28);
        sqlite3_bind_text(b, 1, no, -1, SQLITE_STATIC);
        sqlite3_bind_double(b, 2, x0 + (i % side) * 40.0 + 0.25);
        sqlite3_bind_double(b, 3, y0 + (i / side) * 40.0 + 0.75);
        sqlite3_bind_double(b, 4, (i % 900) / 10.0);
        sqlite3_bind_text(b, 5, purposes[i % 4], -1, SQLITE_STATIC);
        if (i % 50 == 0)
            sqlite3_bind_null(b, 6);
        else
            sqlite3_bind_text(b, 6, date, -1, SQLITE_STATIC);
        ok = sqlite3_step(b) == SQLITE_DONE;
        sqlite3_reset(b);
        for (int k = 1; ok && k <= LayersOf(i); ++k) {
            sqlite3_bind_text(l, 1, no, -1, SQLITE_STATIC);
            sqlite3_bind_int(l, 2, k);
            sqlite3_bind_double(l, 3, (k - 1) * 2.5);
            sqlite3_bind_double(l, 4, k * 2.5);
            sqlite3_bind_text(l, 5, rocks[(i + k / 3) % 6], -1, SQLITE_STATIC);
            ok = sqlite3_step(l) == SQLITE_DONE;
            sqlite3_reset(l);
        }
    }
    sqlite3_finalize(b);
    sqlite3_finalize(l);
    // A screen in every fourth borehole, at the foot of its layers, with
    // the water level measured on its drilling date.
    ok =
        ok
        && Exec(db, "INSERT INTO SCREEN SELECT BOREHOLENO, 1, 1, MAX(BOTTOM) - 5, MAX(BOTTOM) FROM LITHSAMP "
                    "WHERE CAST(substr(BOREHOLENO, instr(BOREHOLENO, ' ') + 1) AS INTEGER) % 4 = 0 GROUP BY BOREHOLENO")
        && Exec(db, "INSERT INTO WATLEVEL SELECT S.BOREHOLENO, 1, B.DRILENDATE, B.ELEVATION - 3, 0 FROM SCREEN S, "
                    "BOREHOLE B WHERE B.BOREHOLENO = S.BOREHOLENO AND B.DRILENDATE IS NOT NULL");
    ok = ok && Exec(db, "COMMIT") && Exec(db, "CREATE INDEX WATLEVEL_NO ON WATLEVEL (BOREHOLENO, TIMEOFMEAS)")
         && Exec(db, "ANALYZE");
    sqlite3_close(db);
    return ok;
}

long HeapMB(bool AInUse)
{
    const struct mallinfo2 m = mallinfo2();
    return long((AInUse ? m.uordblks + m.hblkhd : m.fordblks) >> 20);
}

long StatusKB(const char *AKey)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(AKey))
            return line.mid(int(qstrlen(AKey))).trimmed().split(' ').first().toLong();
    return 0;
}

// The peak resident memory starts again from the present one.
void ResetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The resident memory every few milliseconds (by a thread of its own), so
// that each step's peak can be told.
class TResidentSampler
{
public:
    explicit TResidentSampler(std::function<double()> AClock) : FClock(std::move(AClock))
    {
        FThread = std::thread([this] {
            while (!FStop.load()) {
                const long kb = ResidentKB();
                {
                    const std::lock_guard<std::mutex> lock(FMutex);
                    FSamples.push_back({FClock(), kb});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~TResidentSampler()
    {
        FStop = true;
        FThread.join();
    }
    // The highest resident memory sampled in [AFrom, ATo), in MB; -1 without samples.
    long PeakMB(double AFrom, double ATo) const
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        long peak = -1;
        for (const auto &s : FSamples)
            if (s.first >= AFrom && s.first < ATo)
                peak = std::max(peak, s.second / 1024);
        return peak;
    }

private:
    static long ResidentKB()
    {
        long pages = 0, resident = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }
    std::function<double()> FClock;
    mutable std::mutex FMutex;
    std::vector<std::pair<double, long>> FSamples;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
TResidentSampler *gResident = nullptr;

// Whether a step notes the heap: not while Finish is timed against the peer
// (a look at the heap walks all of it).
bool gNoteHeap = false;

// The steps as the progress window of Finish names them, with the time each began.
struct TStep
{
    QString Text;
    double At;
    // The heap when the step began: in use and held free (MB); -1 when not noted.
    long HeapUsedMB = gNoteHeap ? HeapMB(true) : -1;
    long HeapFreeMB = gNoteHeap ? HeapMB(false) : -1;
};
QElapsedTimer gClock;
std::vector<TStep> gSteps;

double Now()
{
    return double(gClock.nsecsElapsed()) / 1e9;
}

// The program's progress window, noting every step it is shown with.
class TNotingWindow final : public IqmProgressWindow
{
public:
    explicit TNotingWindow(std::unique_ptr<IqmProgressWindow> AWindow) : FWindow(std::move(AWindow)) {}
    void Start(const QString &AText, bool AStopEnabled, bool AShowBar) override
    {
        if (gSteps.empty() || gSteps.back().Text != AText)
            gSteps.push_back({AText, Now()});
        FWindow->Start(AText, AStopEnabled, AShowBar);
    }
    void ShowStatus(const QString &AStatusText) override { FWindow->ShowStatus(AStatusText); }
    void ShowPosition(int APosition, const QString &AStatusText) override
    {
        FWindow->ShowPosition(APosition, AStatusText);
    }
    void Hide() override { FWindow->Hide(); }
    bool IsVisible() const override { return FWindow->IsVisible(); }
    QObject *Window() const override { return FWindow->Window(); }
    QObject *StopButton() const override { return FWindow->StopButton(); }

private:
    std::unique_ptr<IqmProgressWindow> FWindow;
};

// Steps of less than a hundredth of the whole are summed into one line.
void PrintSteps(double AStart, double AEnd)
{
    const double total = AEnd - AStart;
    auto line = [&](double AFrom, double ATo, const QString &AText) {
        std::printf("  %6.3f s %5.1f %% %5ld MB  %s\n", ATo - AFrom, total > 0 ? 100 * (ATo - AFrom) / total : 0.0,
                    gResident ? gResident->PeakMB(AFrom, ATo) : -1L, qPrintable(AText));
    };
    double shortFrom = -1, shortTo = -1;
    int shorts = 0;
    for (std::size_t i = 0; i < gSteps.size(); ++i) {
        const double from = gSteps[i].At, to = i + 1 < gSteps.size() ? gSteps[i + 1].At : AEnd;
        if (to - from < total / 100) {
            if (shorts++ == 0)
                shortFrom = from;
            shortTo = to;
            continue;
        }
        if (shorts > 0)
            line(shortFrom, shortTo, shorts == 1 ? gSteps[i - 1].Text : QStringLiteral("%1 shorter steps").arg(shorts));
        shorts = 0;
        line(from, to, gSteps[i].Text);
    }
    if (shorts > 0)
        line(shortFrom, shortTo, shorts == 1 ? gSteps.back().Text : QStringLiteral("%1 shorter steps").arg(shorts));
}

// Events run until the view has drawn a frame with the wells' geometry in
// it (or the time runs out); the time of that frame.
double WaitForFrameWithWells(TekKalvoraViewer *AView, const std::function<bool()> &AShown, double ALimit)
{
    double at = -1;
    const QMetaObject::Connection c = QObject::connect(AView, &QOpenGLWidget::frameSwapped, AView, [&] {
        if (at < 0 && AShown())
            at = Now();
    });
    AView->update();
    const double until = Now() + ALimit;
    while (at < 0 && Now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        AView->update();
    }
    QObject::disconnect(c);
    return at;
}

// The first frame with the wells that any 3D view made from now on draws:
// a view opened by the program is watched from before it first paints.
class TFirstFrameOfNewViews final : public QObject
{
public:
    explicit TFirstFrameOfNewViews(std::function<bool()> AShown) : FShown(std::move(AShown))
    {
        qApp->installEventFilter(this);
    }
    ~TFirstFrameOfNewViews() override { qApp->removeEventFilter(this); }
    double At() const { return FAt; }
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Polish)
            if (auto *view = dynamic_cast<TekKalvoraViewer *>(AWatched); view && !FWatched.contains(view)) {
                FWatched.append(view);
                QObject::connect(view, &QOpenGLWidget::frameSwapped, this, [this] {
                    if (FAt < 0 && FShown())
                        FAt = Now();
                });
            }
        return false;
    }

private:
    std::function<bool()> FShown;
    QList<QObject *> FWatched;
    double FAt = -1;
};

} // namespace

int main(int argc, char **argv)
{
    // As the program starts.
    kv::nameLocalTimeZone();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int boreholes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 250000;
    gClock.start();
    TResidentSampler sampler([] { return Now(); });
    gResident = &sampler;
    QTemporaryDir root, dir;
    // A failure ends the program at once (the windows and objects left as
    // they are), its files removed.
    auto fail = [&](const QString &AText) {
        std::fprintf(stderr, "%s\n", qPrintable(AText));
        std::fflush(stdout);
        root.remove();
        dir.remove();
        std::_Exit(1);
    };
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DBench"), root.path()};
    RegisterProgramClasses();
    InstallDatasetsInProgram();
    RegisterGeoDatasetClasses();
    InstallSourcesInProgram();
    InstallSourceDialogs();
    SetMessageDlgHandler([](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(AText));
        return TModalResult::mrNo;
    });
    SetModelessHandler([](QDialog &) { return int(QDialog::Rejected); });
    TqmProgressWindowFactory real = SetProgressWindowFactory({});
    SetProgressWindowFactory([real](TfProgress *AForm, QObject *AOwner) -> std::unique_ptr<IqmProgressWindow> {
        return std::make_unique<TNotingWindow>(real(AForm, AOwner));
    });

    // A new project in the program's main window, its 3D view maximised.
    std::function<int(QDialog &)> onDialog = [](QDialog &d) {
        if (auto *w = qobject_cast<TfWelcome *>(&d))
            return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        return int(QDialog::Rejected);
    };
    SetModalHandler([&](QDialog &d) { return onDialog(d); });
    auto main = std::make_unique<TfMain>();
    main->resize(1280, 960);
    main->show();
    main->LoadTimerTimer();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    TfViewer *viewer = ViewerWindows(main->MdiArea()).value(0);
    if (!viewer) {
        fail(QStringLiteral("no 3D view"));
    }
    viewer->showMaximized();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    TekKalvoraViewer *view = viewer->KalvoraViewer();

    // The database, on the scene extent of the new project (made wide enough).
    TqmExtent &extent = ProjectSettings()->SceneExtent();
    const double cx = (extent.MinX() + extent.MaxX()) / 2, cy = (extent.MinY() + extent.MaxY()) / 2;
    const double half = std::ceil(std::sqrt(double(boreholes))) * 20.0 + 1000;
    if (extent.MaxX() - extent.MinX() < 2 * half || extent.MaxY() - extent.MinY() < 2 * half)
        extent = TqmExtent(cx - half, cx + half, cy - half, cy + half);
    const QString file = dir.filePath(QStringLiteral("jupiter.sqlite"));
    double t = Now();
    qint64 layers = 0;
    for (int i = 0; i < boreholes; ++i)
        layers += LayersOf(i);
    if (!MakeDatabase(file, boreholes, cx, cy)) {
        fail(QStringLiteral("could not make the database"));
    }
    std::printf("database: %d boreholes, %lld lithology rows, made in %.1f s\n", boreholes, layers, Now() - t);

    // "Add Data Wizard..." with the Data group chosen: Local Source, the
    // file, Access-kind database, the national layout's wells, Finish.
    double finishAt = 0, closedAt = 0;
    long residentBefore = 0, heapBefore = 0;
    QString message;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->show();
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({file});
        auto click = [w](const char *AName) {
            if (auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(AName)); b && b->isEnabled())
                b->click();
        };
        click("rbAccessDatabase");
        w->NextClick();
        click("rbAccessJupiter");
        w->NextClick();
        w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Boreholes"));
        QCoreApplication::processEvents();
        gSteps.clear();
        ResetPeakMemory();
        residentBefore = StatusKB("VmRSS:");
        heapBefore = HeapMB(true);
        finishAt = Now();
        const bool ok = w->FinishClick();
        message = w->LastMessage();
        w->hide();
        closedAt = Now();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    main->EnableDisable(true);
    QAction *add = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
    if (!add || !add->isEnabled()) {
        fail(QStringLiteral("Add Data Wizard... is not available: ") + (add ? add->toolTip() : QString()));
    }
    add->trigger();
    const auto made = TekKalvoraManager::GetKvObjectsOf<TekKvWells>();
    if (made.size() != 1) {
        fail(QStringLiteral("Finish made no wells: ") + message);
    }
    TekKvWells *wells = made[0];
    auto drawn = [&] {
        const auto now = TekKalvoraManager::GetKvObjectsOf<TekKvWells>();
        return now.size() == 1 && now[0]->StackCount() > 0 && now[0]->MeshVertexCount() > 0;
    };
    const double frameAt = WaitForFrameWithWells(view, drawn, 120);
    if (frameAt < 0) {
        fail(QStringLiteral("no frame with the wells"));
    }
    const long peakFinish = StatusKB("VmHWM:");
    std::printf("Finish to wells on screen: %d wells, %zu vertices in %.3f s (goal 10 s; the wizard closed after "
                "%.3f s)\n",
                wells->StackCount(), wells->MeshVertexCount(), frameAt - finishAt, closedAt - finishAt);
    gSteps.push_back({QStringLiteral("the wizard closed: to the first frame with the wells"), closedAt});
    PrintSteps(finishAt, frameAt);
    std::printf("  peak memory %ld MB (goal 1024 MB; %ld MB before Finish, %ld MB of the heap in use then)\n",
                peakFinish / 1024, residentBefore / 1024, heapBefore);
    // What the first frame built: the wells near the camera with their
    // layers and labels, the others as indicators.
    {
        int detail = 0, labels = 0;
        for (int i = 0; i < wells->StackCount(); ++i) {
            const TekKvCylinderStack *s = wells->Stacks(i);
            detail += s->DisplayState().Layers ? 1 : 0;
            labels += (s->TopLabel() ? 1 : 0) + (s->LayerLabels() ? s->LayerLabels()->Count() : 0);
        }
        std::printf("  the first frame: %d wells with their layers, %d labels\n", detail, labels);
    }
    const int wellsFinish = wells->StackCount();

    // The peer: the layer statement the wells were read with, on a
    // connection of its own through SQLite's C interface (best of three,
    // after Finish, so that both find the file in the system's cache).
    bool same = true;
    {
        TekKvDatasetWells *ds = wells->Dataset();
        auto *src = ds ? dynamic_cast<TekKvSourceDatabase *>(ds->GetSourceLayers()) : nullptr;
        if (!src || !src->MainConnection())
            fail(QStringLiteral("the wells have no dataset on a database"));
        QStringList lines;
        ds->GenerateSQL(src, lines, ds->GetExtent(), ds->SQLWhere, ds->SourceInfoLayers(), ds->FieldInfoLayers());
        const QString sql = src->MainConnection()->PrepareSQLText(lines.join(QLatin1Char('\n')));
        double bestPlain = 1e9;
        wellsums::TSums sums;
        for (int run = 0; run < 3; ++run) {
            const double p = wellsums::PlainQuery(file, sql, {}, sums);
            if (p < 0)
                fail(QStringLiteral("the plain query failed"));
            bestPlain = std::min(bestPlain, p);
        }
        same = sums.FirstColumnRuns == wellsFinish;
        std::printf("plain query: %lld rows of %lld wells in %.3f s (sqlite3 C interface, the same statement)\n",
                    sums.Rows, sums.FirstColumnRuns, bestPlain);
        std::printf("results: %s (%d wells made, %lld in the rows)\n", same ? "the same" : "DIFFERENT", wellsFinish,
                    sums.FirstColumnRuns);
        std::printf("ratio: %.2f (Finish, to the wizard closed / plain query; goal 1.20), %.2f to the first frame "
                    "with the wells\n",
                    (closedAt - finishAt) / bestPlain, (frameAt - finishAt) / bestPlain);
    }

    // The project saved, then opened again.
    const QString project = dir.filePath(QStringLiteral("wells.kvproj"));
    if (!main->SaveProjectToFile(false, project)) {
        fail(QStringLiteral("the project could not be saved"));
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ResetPeakMemory();
    gSteps.clear();
    gNoteHeap = true;
    // The open's steps as its status line names them, beside those of its progress windows.
    global.OnShowStatusText = [](TekKalvoraGlobal *AGlobal) {
        const QString text = AGlobal->StatusText();
        if (!text.isEmpty() && (gSteps.empty() || gSteps.back().Text != text))
            gSteps.push_back({text, Now()});
    };
    TFirstFrameOfNewViews newViews(drawn);
    const double openAt = Now();
    if (!main->OpenProject(project))
        fail(QStringLiteral("the project could not be opened"));
    const double openedAt = Now();
    global.OnShowStatusText = nullptr;
    // The project's own 3D view, opened once the project is in.
    viewer = nullptr;
    for (const double until = Now() + 30; !viewer && Now() < until;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        viewer = ViewerWindows(main->MdiArea()).value(0);
    }
    if (!viewer)
        fail(QStringLiteral("no 3D view after the open"));
    // The view drew its first frame with the wells while it was opened, or draws it now.
    const double reopenFrameAt =
        newViews.At() >= 0 ? newViews.At() : WaitForFrameWithWells(viewer->KalvoraViewer(), drawn, 60);
    if (reopenFrameAt < 0) {
        const auto now = TekKalvoraManager::GetKvObjectsOf<TekKvWells>();
        fail(QStringLiteral("no frame with the wells after the open (%1 wells objects, %2 wells, %3 vertices)")
                 .arg(now.size())
                 .arg(now.empty() ? 0 : now[0]->StackCount())
                 .arg(now.empty() ? 0 : qulonglong(now[0]->MeshVertexCount())));
    }
    const auto reopened = TekKalvoraManager::GetKvObjectsOf<TekKvWells>();
    std::printf("reopen to wells on screen: %d wells in %.3f s (goal 3 s; the project open took %.3f s)\n",
                reopened.empty() ? 0 : reopened[0]->StackCount(), reopenFrameAt - openAt, openedAt - openAt);
    gSteps.insert(gSteps.begin(), {QStringLiteral("the old project cleared"), openAt});
    gSteps.push_back({QStringLiteral("the project open: to the first frame with the wells"), openedAt});
    PrintSteps(openAt, reopenFrameAt);
    std::printf("  peak memory %ld MB (goal 1024 MB)\n", StatusKB("VmHWM:") / 1024);
    if (gSteps.size() > 1)
        std::printf("  the old project cleared: %ld MB of the heap in use, %ld MB held free\n", gSteps[1].HeapUsedMB,
                    gSteps[1].HeapFreeMB);
    same = same && !reopened.empty() && reopened[0]->StackCount() == wellsFinish;
    gResident = nullptr;
    main.reset();
    SetModalHandler({});
    RemoveSourcesFromProgram();
    RemoveDatasetsFromProgram();
    return same ? 0 : 2;
}
