// The start of the toolbox program against a bare Qt window: each program is
// started on a private X server (Xvfb) and timed from its start until its
// first top-level window is mapped; then it is ended. One warm-up start of
// each, then five starts of each, interleaved; prints the best time of both,
// the ratio and the peak resident memory of both processes, and the
// toolbox's time less its 100 ms start timer against the bare window. Fails when a
// program shows no window within a minute or the toolbox's window is not
// its tool window ("Kalvora3D Toolbox").
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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
};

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
            }
        }
        std::free(e);
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    s.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return s;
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
    const std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + configHome,
                                          "HOME=" + home.path().toStdString()};
    TStart bestOurs, bestPeer;
    bool failed = false;
    for (int round = 0; round < 6; ++round) {
        const TStart p = benchStart(conn, {bare}, env);
        const TStart o = benchStart(conn, {toolbox}, env);
        if (p.Seconds < 0 || o.Seconds < 0) {
            std::printf("FAILED: %s showed no window\n", p.Seconds < 0 ? "the bare Qt window" : "the toolbox");
            failed = true;
            break;
        }
        if (o.Title != "Kalvora3D Toolbox") {
            std::printf("FAILED: the toolbox's first window is \"%s\"\n", o.Title.c_str());
            failed = true;
        }
        if (round == 0)
            continue; // warm-up
        if (bestPeer.Seconds < 0 || p.Seconds < bestPeer.Seconds)
            bestPeer = p;
        if (bestOurs.Seconds < 0 || o.Seconds < bestOurs.Seconds)
            bestOurs = o;
    }
    xcb_disconnect(conn);
    stopXvfb();
    if (!failed) {
        std::printf("start until the first window is mapped (best of five, Xvfb)\n");
        std::printf("  bare Qt window %.3f s  peak %.0f MB\n", bestPeer.Seconds, bestPeer.PeakMB);
        std::printf("  toolbox        %.3f s  peak %.0f MB\n", bestOurs.Seconds, bestOurs.PeakMB);
        std::printf("  ratio toolbox / bare Qt window %.2f (goal 2.0)\n", bestOurs.Seconds / bestPeer.Seconds);
        // The toolbox's hidden main object makes its window on the first tick
        // of its 100 ms timer; what is left is the wait the program adds.
        const double rest = bestOurs.Seconds - 0.1;
        std::printf("  toolbox less its 100 ms start timer %.3f s, ratio to the bare Qt window %.2f\n", rest,
                    rest / bestPeer.Seconds);
    }
    std::printf(failed ? "FAILED\n" : "ok\n");
    return failed ? 1 : 0;
}
