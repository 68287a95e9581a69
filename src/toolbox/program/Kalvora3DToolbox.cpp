// The grid toolbox: started by Kalvora3D with the hand-over file as its only
// argument (or alone, then with an empty list), it shows its window and ends
// when the window closes.
//
// The program links Qt only. The toolbox itself, with the libraries it reads
// and draws with (GDAL, OpenSceneGraph and their dependencies), is the module
// next to the program; loading it takes longer than the rest of the start, so
// it is loaded on a thread of its own once the application object and the
// hidden main object exist, while the main object's timer runs. Its start
// (the application-wide object and the registrations) runs on the UI thread
// as soon as it is loaded; the first tick waits for it if it is not there yet.
#include "ekToolboxMain.h"
#include "ekToolboxProgram.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMessageBox>

#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

const char kModuleFile[] = "libkv_toolbox_program.so";

// The module's path: next to the program's own file.
std::string ModulePath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return kModuleFile;
    const std::string exe(self, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string() : exe.substr(0, slash + 1)) + kModuleFile;
}

class TToolboxModuleLoader
{
public:
    // The module's start runs on AReceiver's (the UI) thread, from the event
    // loop, as soon as the module is loaded.
    explicit TToolboxModuleLoader(QObject *AReceiver) : FPath(ModulePath()), FReceiver(AReceiver) {}
    ~TToolboxModuleLoader()
    {
        if (FThread.joinable())
            FThread.join();
    }

    void BeginLoading()
    {
        FThread = std::thread([this] { Load(); });
    }

    // The tool window's calls; waits for the module and starts it if its
    // start has not run yet. Empty, after an error message (a message box,
    // and on the error output), when the module cannot be loaded or started.
    TToolboxWindowCalls Window()
    {
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FDoneChanged.wait(lock, [this] { return FDone; });
        }
        if (!Start()) {
            ShowError();
            return {};
        }
        return FProgram->Window();
    }

    // Ends what the module's start made (after the main object is gone).
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FReceiver = nullptr;
        }
        if (FStarted)
            FProgram->Stop();
    }

private:
    void Load()
    {
        const TToolboxProgram *program = nullptr;
        std::string error;
        // Functions are bound when first called, as they were when the
        // libraries came with the program: binding all of them here would make
        // the loading longer by more than the few the window calls cost it.
        if (void *module = dlopen(FPath.c_str(), RTLD_LAZY | RTLD_LOCAL)) {
            auto entry = reinterpret_cast<TToolboxProgramEntry>(dlsym(module, KV_TOOLBOX_PROGRAM_ENTRY));
            if (entry)
                program = entry();
        }
        if (!program) {
            const char *e = dlerror();
            error = e ? e : "no entry " KV_TOOLBOX_PROGRAM_ENTRY;
        }
        std::lock_guard<std::mutex> lock(FMutex);
        FProgram = program;
        FError = QString::fromStdString(error);
        FDone = true;
        FDoneChanged.notify_all();
        if (FReceiver)
            PostStart();
    }

    // Under FMutex.
    void PostStart()
    {
        QMetaObject::invokeMethod(
            FReceiver, [this] { Start(); }, Qt::QueuedConnection);
    }

    // On the UI thread, once FDone: starts the module (once). What fails
    // is told when the window is asked for, at the first tick.
    bool Start()
    {
        if (FStartAsked)
            return FStarted;
        FStartAsked = true;
        if (!FProgram) {
            FError = QStringLiteral("The toolbox's module %1 could not be loaded: %2")
                         .arg(QFile::decodeName(FPath.c_str()), FError);
            return false;
        }
        QString error;
        FStarted = FProgram->Start(&error);
        if (!FStarted)
            FError = QStringLiteral("The toolbox could not start: ") + error;
        return FStarted;
    }

    void ShowError() const
    {
        std::fprintf(stderr, "%s\n", qPrintable(FError));
        std::fflush(stderr);
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), FError);
    }

    const std::string FPath;
    std::mutex FMutex;
    QObject *FReceiver;
    std::condition_variable FDoneChanged;
    bool FDone = false;
    const TToolboxProgram *FProgram = nullptr;
    QString FError;
    bool FStartAsked = false;
    bool FStarted = false;
    std::thread FThread;
};

} // namespace

int main(int argc, char *argv[])
{
    // With TZ unset the C library looks at the machine's zone file again for
    // every local date-time it makes; named here, before any thread starts,
    // it is read once (as the modelling program does).
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Kalvora3DToolbox"));
        QApplication::setApplicationDisplayName(QStringLiteral("Kalvora3D Toolbox"));
        QLocale::setDefault(QLocale::system());
        TToolboxModuleLoader module(&app);
        const QStringList args = QApplication::arguments();
        {
            TfToolboxMain main(args.size() > 1 ? args.at(1) : QString(), [&module] { return module.Window(); });
            // While a library is being loaded no thread can start (the C
            // library holds its lock on thread-local storage), and loading a
            // library waits as well. So the loading begins only after the
            // application object (which loads its platform plugin and starts
            // the X connection's thread), and what the event loop's start
            // would make, the accessibility bridge with its D-Bus connection
            // and thread, is made before it (the timer already runs).
            QAccessible::setRootObject(&app);
            module.BeginLoading();
            result = QApplication::exec();
        }
        module.Stop();
    }
    return result;
}
