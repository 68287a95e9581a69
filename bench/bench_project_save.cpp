// Saving and loading a project whose object caches total 500 MB: the whole
// save (object archives written into the container, each entry stored or
// deflated as pays, project document) and the whole load (container
// extraction, archives, objects), against `cp -r` of the same cache files run
// in the same benchmark, pinned to two or three cores as users have them:
//   taskset -c 13,14 build/bin/bench_project_save
//   taskset -c 12-14 build/bin/bench_project_save
// The copy, the save and the load take turns for five rounds; the medians
// are compared. Every cache the load gives must hold the bytes it was saved
// with (checked after the timed rounds).
#include "kvBaseProject.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "qmUtils.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/resource.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

// Processor time of the process (all threads, user and system) so far.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor time of the finished child processes so far.
double ChildCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The machine's load average over the last minute.
QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0) : QByteArray("?");
}

// Grid-like cache content: single-precision elevations of a smooth surface
// with noise, so that deflate has something to do but not everything.
void FillCache(TekKvObject *AObject, int AIndex, qint64 ABytes)
{
    TekKvCacheFile *f = AObject->CacheManager()->GetCacheFile(QStringLiteral("GRD_Values%1.kvdat").arg(AIndex), true);
    f->StreamCreate();
    const int chunk = 1 << 20; // floats per block
    std::vector<float> values(chunk);
    quint32 seed = 12345u + AIndex;
    qint64 written = 0;
    qint64 n = 0;
    while (written < ABytes) {
        const qint64 count = std::min<qint64>(chunk, (ABytes - written) / 4);
        for (qint64 i = 0; i < count; ++i, ++n) {
            seed = seed * 1664525u + 1013904223u;
            values[i] = 50.0f + 20.0f * std::sin(n * 0.001f) + float(seed >> 24) * 0.01f;
        }
        f->WriteBytes(values.data(), count * 4);
        written += count * 4;
    }
    f->StreamFree();
}

// Cores this process may run on (taskset).
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The filer shows its status window: an application without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });

    QTemporaryDir work;
    auto global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DBench"), work.path());
    auto scene = std::make_unique<TekKalvora>(nullptr, true);
    CreateBaseProject(scene.get(), true, false, false, false, false, true);

    const int objects = 10;
    const qint64 perObject = 50LL * 1000 * 1000;
    TekKvObject *root = scene->KvRootObject();
    TekKvObject *parent = dynamic_cast<TekKvObject *>(root->Children(0));
    QStringList cacheFiles;
    for (int i = 0; i < objects; ++i) {
        auto *o = new TekKvObject(parent);
        o->SetSilentDisplayName(QStringLiteral("Surface %1").arg(i + 1));
        parent->AddChild(o);
        FillCache(o, i, perObject);
        cacheFiles << o->CacheManager()->Items(0)->FileNameFull();
    }
    const double totalMB = double(objects * perObject) / 1e6;
    // What each cache holds, by its object's name.
    const auto digests = [](const std::vector<TekKvObject *> &AObjects) {
        std::vector<std::pair<QString, QByteArray>> out;
        for (TekKvObject *o : AObjects) {
            if (!o->CacheManager() || o->CacheManager()->Count() == 0)
                continue;
            QFile f(o->CacheManager()->Items(0)->FileNameFull());
            QCryptographicHash h(QCryptographicHash::Sha256);
            if (f.open(QIODevice::ReadOnly))
                h.addData(&f);
            out.emplace_back(o->DisplayName(), h.result());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<std::pair<QString, QByteArray>> saved;
    {
        std::vector<TekKvObject *> all;
        TekKalvoraManager::GetKvObjects(all);
        saved = digests(all);
    }

    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    constexpr int Rounds = 5;
    std::vector<double> copyTimes, saveTimes, loadTimes;
    double copyCpu = 0, saveCpu = 0, loadCpu = 0;
    double fileMB = 0;
    int loadedObjects = 0;
    for (int round = 0; round < Rounds; ++round) {
        // The peer: cp -r of the same cache files into a folder of their own.
        const QString copyDir = work.filePath(QStringLiteral("copy"));
        QDir(copyDir).removeRecursively();
        QDir().mkpath(copyDir);
        QProcess cp;
        double c0 = ChildCpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        cp.start(QStringLiteral("cp"), QStringList{QStringLiteral("-r")} + cacheFiles + QStringList{copyDir});
        if (!cp.waitForFinished(-1) || cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0) {
            std::printf("cp -r failed: %s\n", cp.readAllStandardError().constData());
            return 1;
        }
        const double copyS = Seconds(t0);
        const double copyC = ChildCpuSeconds() - c0;
        copyTimes.push_back(copyS);
        copyCpu += copyC / Rounds;
        QDir(copyDir).removeRecursively();

        const QString project = work.filePath(QStringLiteral("project%1/bench.kvmod").arg(round));
        c0 = CpuSeconds();
        t0 = std::chrono::steady_clock::now();
        const bool saved = filer->Save(project, false);
        const double saveS = Seconds(t0);
        const double saveC = CpuSeconds() - c0;
        if (!saved) {
            std::printf("save failed: %s\n", qPrintable(filer->LastError()));
            return 1;
        }
        saveTimes.push_back(saveS);
        saveCpu += saveC / Rounds;
        fileMB = double(QFileInfo(project).size()) / 1e6;

        c0 = CpuSeconds();
        t0 = std::chrono::steady_clock::now();
        const bool loaded = filer->Load(project);
        const double loadS = Seconds(t0);
        const double loadC = CpuSeconds() - c0;
        if (!loaded) {
            std::printf("load failed: %s\n", qPrintable(filer->LastError()));
            return 1;
        }
        loadTimes.push_back(loadS);
        loadCpu += loadC / Rounds;
        std::vector<TekKvObject *> all;
        TekKalvoraManager::GetKvObjects(all);
        loadedObjects = static_cast<int>(all.size());
        // The loaded objects' caches are what the next round copies and saves.
        cacheFiles.clear();
        for (TekKvObject *o : all)
            if (o->CacheManager() && o->CacheManager()->Count() > 0)
                cacheFiles << o->CacheManager()->Items(0)->FileNameFull();
        if (cacheFiles.size() != objects) {
            std::printf("load gave %d cache files, %d expected\n", int(cacheFiles.size()), objects);
            return 1;
        }
        QFile::remove(project);
    }

    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double copySeconds = median(copyTimes), saveSeconds = median(saveTimes), loadSeconds = median(loadTimes);
    std::vector<TekKvObject *> loaded;
    TekKalvoraManager::GetKvObjects(loaded);
    const bool same = digests(loaded) == saved;
    std::printf("caches: %d objects, %.0f MB; container %.1f MB (%.0f%%); cores usable: %d; medians of %d rounds\n",
                objects, totalMB, fileMB, 100.0 * fileMB / totalMB, UsableCores(), Rounds);
    std::printf("cp -r      : %7.3f s  %7.1f MB/s  (processor %.2f s, mean)\n", copySeconds, totalMB / copySeconds,
                copyCpu);
    std::printf("save       : %7.3f s  %7.1f MB/s  (processor %.2f s)\n", saveSeconds, totalMB / saveSeconds, saveCpu);
    std::printf("load       : %7.3f s  %7.1f MB/s  (processor %.2f s), %d scene objects loaded\n", loadSeconds,
                totalMB / loadSeconds, loadCpu, loadedObjects);
    std::printf("ratio save / cp -r: %.2f (goal: at most 1.1)\n", saveSeconds / copySeconds);
    std::printf("ratio load / cp -r: %.2f (goal: at most 1.2)\n", loadSeconds / copySeconds);
    std::printf("caches read back: %s\n", same ? "every one equal to what was saved" : "DIFFERENT");
    std::printf("machine load average (1 min): %s\n", LoadAverage().constData());
    scene.reset();
    global.reset();
    return same ? 0 : 1;
}
