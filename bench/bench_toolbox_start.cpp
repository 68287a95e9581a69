// The start of the suite's programs against their peers, each pair in one
// run: Kalvora3D and the toolbox against a bare Qt window, each started on a
// private X server (Xvfb) and timed from its start until its first top-level
// window is mapped, then ended; and a do-nothing tool linked with every
// library of the tree against a C program that does nothing, each timed from
// its start to its end. One warm-up start of each, then fifteen pairs,
// interleaved; prints the median of both, their ratio, the peak resident
// memory of the window programs when their window is mapped, the number of shared libraries each window
// program has loaded when its window is mapped (all, and the suite's own), and
// the toolbox's time less its 100 ms start timer against the bare window.
// Kalvora3D's rounds also time three windows that show where its time goes:
// a main window with one menu (text: the font configuration is read and a
// font loaded), and the bare and the one-menu window of a program linked with
// every library Kalvora3D loads at start. Fails when a program shows no window within
// a minute, Kalvora3D's first window is not its main window ("Kalvora3D") or
// the toolbox's is not its tool window ("Kalvora3D Toolbox").
// Run it pinned, so that both sides of a pair have the same cores:
//   taskset -c 2,3 build/bin/bench_toolbox_start
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

extern char **environ;

namespace {

// Starts a program (found on the search path) with its output discarded, with
// AEnv ("NAME=value") over this process's environment; open pipes are inherited.
pid_t benchSpawn(const std::vector<std::string> &AArgs, const std::vector<std::string> &AEnv)
{
    std::vector<std::string> args = AArgs, env;
    for (char **e = environ; *e; ++e) {
        const std::string s(*e);
        bool replaced = false;
        for (const std::string &n : AEnv)
            replaced = replaced || s.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(s);
    }
    env.insert(env.end(), AEnv.begin(), AEnv.end());
    std::vector<char *> argv, envp;
    for (std::string &s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::string benchWindowName(xcb_connection_t *AConn, xcb_window_t AWindow)
{
    const char *names[] = {"_NET_WM_NAME", "UTF8_STRING"};
    xcb_atom_t atoms[2] = {XCB_ATOM_WM_NAME, XCB_ATOM_STRING};
    for (int i = 0; i < 2; ++i) {
        xcb_intern_atom_reply_t *a =
            xcb_intern_atom_reply(AConn, xcb_intern_atom(AConn, 0, std::strlen(names[i]), names[i]), nullptr);
        if (a)
            atoms[i] = a->atom;
        std::free(a);
    }
    for (const auto &[prop, type] :
         {std::pair{atoms[0], atoms[1]}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(AConn, xcb_get_property(AConn, 0, AWindow, prop, type, 0, 1024), nullptr);
        std::string name;
        if (r) {
            name.assign(static_cast<const char *>(xcb_get_property_value(r)),
                        static_cast<std::size_t>(xcb_get_property_value_length(r)));
            std::free(r);
        }
        if (!name.empty())
            return name;
    }
    return {};
}

struct TStart
{
    double Seconds = -1; // -1: no window
    double PeakMB = 0;
    std::string Title;
    int Libraries = 0, SuiteLibraries = 0; // shared libraries mapped, and of them the suite's (libkv_*)
};

// The peak resident memory of a running process (VmHWM). The peak that wait4()
// reports after the end is no use here: it includes the memory of the
// spawning process, which the child shares until it runs its program.
double benchPeakMB(pid_t APid)
{
    std::FILE *status = std::fopen(("/proc/" + std::to_string(APid) + "/status").c_str(), "r");
    if (!status)
        return 0;
    char line[256];
    double mb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            mb = std::atof(line + 6) / 1024.0;
    std::fclose(status);
    return mb;
}

// Counts the shared library files a running process has mapped.
void benchCountLibraries(pid_t APid, TStart &AStart)
{
    std::FILE *maps = std::fopen(("/proc/" + std::to_string(APid) + "/maps").c_str(), "r");
    if (!maps)
        return;
    std::set<std::string> files;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        const char *path = std::strchr(line, '/');
        if (!path)
            continue;
        std::string file(path);
        while (!file.empty() && (file.back() == '\n' || file.back() == ' '))
            file.pop_back();
        const std::size_t slash = file.rfind('/');
        if (file.find(".so", slash) != std::string::npos)
            files.insert(file);
    }
    std::fclose(maps);
    AStart.Libraries = static_cast<int>(files.size());
    AStart.SuiteLibraries = static_cast<int>(std::count_if(files.begin(), files.end(), [](const std::string &AFile) {
        return AFile.compare(AFile.rfind('/') + 1, 6, "libkv_") == 0;
    }));
}

// Starts the program and waits for its first top-level window to be mapped.
TStart benchStart(xcb_connection_t *AConn, const std::vector<std::string> &AArgs, const std::vector<std::string> &AEnv)
{
    while (xcb_generic_event_t *e = xcb_poll_for_event(AConn))
        std::free(e);
    TStart s;
    QElapsedTimer t;
    t.start();
    const pid_t pid = benchSpawn(AArgs, AEnv);
    if (pid <= 0)
        return s;
    pollfd p{xcb_get_file_descriptor(AConn), POLLIN, 0};
    while (s.Seconds < 0 && t.elapsed() < 60000) {
        xcb_generic_event_t *e = xcb_poll_for_event(AConn);
        if (!e) {
            if (xcb_connection_has_error(AConn))
                break;
            poll(&p, 1, 100);
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
            if (!m->override_redirect) {
                s.Seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
                s.Title = benchWindowName(AConn, m->window);
                benchCountLibraries(pid, s);
                s.PeakMB = benchPeakMB(pid);
            }
        }
        std::free(e);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return s;
}

// Starts the program and waits for its end (no peak memory: see benchPeakMB).
TStart benchRun(const std::vector<std::string> &AArgs)
{
    TStart s;
    QElapsedTimer t;
    t.start();
    const pid_t pid = benchSpawn(AArgs, {});
    if (pid <= 0)
        return s;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        s.Seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    return s;
}

double benchMedian(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? -1 : AValues[AValues.size() / 2];
}

// One program against its peer: a warm-up start of each, then fifteen pairs
// (the machine's speed may change by a quarter within a minute).
struct TPair
{
    std::vector<double> Ours, Peer;
    double OursMB = 0, PeerMB = 0;
    int OursLibraries = 0, OursSuiteLibraries = 0, PeerLibraries = 0;
    double MedianOurs() const { return benchMedian(Ours); }
    double MedianPeer() const { return benchMedian(Peer); }
};

void benchPrint(const char *AOurs, const char *APeer, const TPair &APair, const char *AGoal)
{
    const double o = APair.MedianOurs(), p = APair.MedianPeer();
    for (const auto &[name, seconds, mb] : {std::tuple{APeer, p, APair.PeerMB}, std::tuple{AOurs, o, APair.OursMB}}) {
        if (mb > 0)
            std::printf("  %-26s %.3f s  peak %.0f MB at the window\n", name, seconds, mb);
        else
            std::printf("  %-26s %.3f s\n", name, seconds);
    }
    std::printf("  ratio %s / %s %.2f (%s)\n", AOurs, APeer, o / p, AGoal);
    if (APair.OursLibraries > 0)
        std::printf("  shared libraries loaded: %s %d, %d of them the suite's; %s %d\n", AOurs, APair.OursLibraries,
                    APair.OursSuiteLibraries, APeer, APair.PeerLibraries);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    const std::string toolbox = QDir(bin).filePath(QStringLiteral("Kalvora3DToolbox")).toStdString();
    const std::string bare = QDir(bin).filePath(QStringLiteral("bench_bare_qt_window")).toStdString();
    QTemporaryDir home(QStringLiteral("/tmp/kv-bench-start-XXXXXX"));
    // A private X server; it writes its display number to the pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    const pid_t xvfb = benchSpawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        {});
    close(fds[1]);
    char number[32] = {};
    pollfd pf{fds[0], POLLIN, 0};
    const bool ready = xvfb > 0 && poll(&pf, 1, 20000) == 1 && read(fds[0], number, sizeof number - 1) > 0;
    close(fds[0]);
    const auto stopXvfb = [xvfb] {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    };
    if (!ready) {
        std::fprintf(stderr, "Xvfb did not start\n");
        stopXvfb();
        return 1;
    }
    const std::string display = ":" + std::to_string(std::atoi(number));
    xcb_connection_t *conn = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "cannot connect to %s\n", display.c_str());
        stopXvfb();
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn);
    const std::string configHome = home.filePath(QStringLiteral("config")).toStdString();
    // The programs' temporary folders go to the private home: a program ended
    // by SIGTERM leaves its folder.
    const std::string tempDir = home.filePath(QStringLiteral("tmp")).toStdString();
    QDir().mkpath(QString::fromStdString(tempDir));
    const std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + configHome,
                                          "HOME=" + home.path().toStdString(), "TMPDIR=" + tempDir};
    const std::string suite = QDir(bin).filePath(QStringLiteral("Kalvora3D")).toStdString();
    const std::string emptyTool = QDir(bin).filePath(QStringLiteral("bench_empty_tool")).toStdString();
    const std::string emptyC = QDir(bin).filePath(QStringLiteral("bench_empty_c")).toStdString();
    const std::string onLibraries =
        QDir(bin).filePath(QStringLiteral("bench_qt_window_on_program_libraries")).toStdString();
    TPair main3d, tools, empty;
    // Where Kalvora3D's time goes, in the rounds of its pairs: a window that
    // shows text, the bare window with Kalvora3D's libraries loaded, and the
    // window with text and those libraries.
    struct TStep
    {
        const char *Name;
        std::vector<std::string> Args;
        std::vector<double> Seconds;
    };
    std::vector<TStep> steps = {
        {"Qt main window with one menu", {bare, "--menu"}, {}},
        {"bare Qt window on Kalvora3D's libraries", {onLibraries}, {}},
        {"one-menu window on Kalvora3D's libraries", {onLibraries, "--menu"}, {}},
    };
    bool failed = false;
    auto window = [&](TPair &APair, const std::string &AProgram, const char *AName, const char *ATitle, bool AKeep) {
        const TStart p = benchStart(conn, {bare}, env);
        const TStart o = benchStart(conn, {AProgram}, env);
        if (p.Seconds < 0 || o.Seconds < 0) {
            std::printf("FAILED: %s showed no window\n", p.Seconds < 0 ? "the bare Qt window" : AName);
            failed = true;
            return;
        }
        if (o.Title != ATitle) {
            std::printf("FAILED: the first window of %s is \"%s\"\n", AName, o.Title.c_str());
            failed = true;
        }
        if (!AKeep)
            return;
        APair.Peer.push_back(p.Seconds);
        APair.Ours.push_back(o.Seconds);
        APair.PeerMB = std::max(APair.PeerMB, p.PeakMB);
        APair.OursMB = std::max(APair.OursMB, o.PeakMB);
        APair.OursLibraries = o.Libraries;
        APair.OursSuiteLibraries = o.SuiteLibraries;
        APair.PeerLibraries = p.Libraries;
    };
    for (int round = 0; round < 16 && !failed; ++round) {
        const bool keep = round > 0; // the first round warms up
        window(main3d, suite, "Kalvora3D", "Kalvora3D", keep);
        for (TStep &step : steps) {
            const TStart w = benchStart(conn, step.Args, env);
            if (w.Seconds < 0) {
                std::printf("FAILED: the %s showed no window\n", step.Name);
                failed = true;
            } else if (keep) {
                step.Seconds.push_back(w.Seconds);
            }
        }
        window(tools, toolbox, "the toolbox", "Kalvora3D Toolbox", keep);
        const TStart p = benchRun({emptyC});
        const TStart o = benchRun({emptyTool});
        if (p.Seconds < 0 || o.Seconds < 0) {
            std::printf("FAILED: %s did not end well\n", p.Seconds < 0 ? "the C program" : "the do-nothing tool");
            failed = true;
        }
        if (keep) {
            empty.Peer.push_back(p.Seconds);
            empty.Ours.push_back(o.Seconds);
        }
    }
    xcb_disconnect(conn);
    stopXvfb();
    if (!failed) {
        std::printf("start until the first window is mapped (median of fifteen pairs, Xvfb)\n");
        benchPrint("Kalvora3D", "bare Qt window", main3d, "goal 2.0");
        std::printf("  where Kalvora3D's time goes (medians of the same rounds; the goal is %.3f s):\n",
                    2 * main3d.MedianPeer());
        std::printf("    %-42s %.3f s\n", "bare Qt window", main3d.MedianPeer());
        for (const TStep &step : steps)
            std::printf("    %-42s %.3f s\n", step.Name, benchMedian(step.Seconds));
        std::printf("    %-42s %.3f s\n", "Kalvora3D", main3d.MedianOurs());
        benchPrint("toolbox", "bare Qt window", tools, "goal 2.0");
        // The toolbox's hidden main object makes its window on the first tick
        // of its 100 ms timer; what is left is the wait the program adds.
        const double rest = tools.MedianOurs() - 0.1;
        std::printf("  toolbox less its 100 ms start timer %.3f s, ratio to the bare Qt window %.2f\n", rest,
                    rest / tools.MedianPeer());
        std::printf("start to end of a program that does nothing (median of fifteen pairs)\n");
        benchPrint("tool on every library", "C program", empty, "the libraries' loading and initialisation");
    }
    std::printf(failed ? "FAILED\n" : "ok\n");
    return failed ? 1 : 0;
}
