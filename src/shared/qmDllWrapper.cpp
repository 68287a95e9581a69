/*
 * Finds a library file, opens it with QLibrary and resolves its entry points for derived wrappers.
 * LoadDll builds the full path from the library folder, loads the file and lets the derived class
 * bind its functions through GetProcAddress. FDllHandle serves as the usable flag behind OK(),
 * while FLibrary owns the loaded object. The folder override is shared by all wrappers.
 */
#include "qmDllWrapper.h"
#include "kvLog.h"

#include "kvUserQuestion.h"
#include "qmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <exception>

namespace {

// A function-local static is created at first use, so wrappers built during static initialisation
// find it ready.
QString &libraryFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

TdllWrapper::TdllWrapper() = default;

TdllWrapper::~TdllWrapper()
{
    // Destroying a QLibrary does not unload its file, so this is done explicitly.
    if (FLibrary && FLibrary->isLoaded())
        FLibrary->unload();
}

QString TdllWrapper::LibraryFolder()
{
    if (!libraryFolderOverride().isEmpty())
        return libraryFolderOverride();
    // Without an application object the program folder is unknown: no folder
    // (never the current one).
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}

void TdllWrapper::SetLibraryFolder(const QString &AFolder)
{
    // Affects later loads only; libraries already open stay as they are.
    libraryFolderOverride() = AFolder;
}

QString TdllWrapper::LibraryFilePath(const QString &ADllName)
{
    QString base = ADllName;
#if defined(Q_OS_WIN)
    const QString file = base;
#else
    // The ending is dropped whatever its case: "UFS.DLL" gives libUFS.so on Linux and libUFS.dylib
    // on macOS.
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        base.chop(4);
#if defined(Q_OS_MACOS)
    const QString file = QStringLiteral("lib") + base + QStringLiteral(".dylib");
#else
    const QString file = QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
#endif
    // An empty folder would make QDir use the current directory, hence the separate folder test in
    // LoadDll.
    return QDir(LibraryFolder()).absoluteFilePath(file);
}

QByteArray TdllWrapper::PlatformSymbolName(const char *AExportedName)
{
    QByteArray name(AExportedName);
#if !defined(Q_OS_WIN)
    // The decoration of the Windows calling convention ("_name@bytes") does not
    // exist elsewhere: the library exports the plain name.
    if (name.startsWith('_'))
        name.remove(0, 1);
    const qsizetype at = name.indexOf('@');
    // A name without '@' gives -1 and is kept whole.
    if (at >= 0)
        name.truncate(at);
#endif
    return name;
}

void TdllWrapper::LoadDll()
{
    FDllHandle = 0;
    bool ok = false;
    try {
        const QString folder = LibraryFolder();
        const QString path = LibraryFilePath(FDllName);
        // Only the file in the library folder is accepted: a library found
        // through the search path could be anybody's.
        if (!folder.isEmpty() && QFileInfo(folder).isAbsolute() && QFileInfo(path).isFile()) {
            FLibrary = std::make_unique<QLibrary>(path);
            if (FLibrary->load()) {
                // The address of the QLibrary object, not a system module handle.
                FDllHandle = reinterpret_cast<quintptr>(FLibrary.get());
                LoadFunctions();
                ok = true;
            }
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TdllWrapper"), QStringLiteral("LoadDll"));
        ok = false;
    }
    if (!ok) {
        if (FLibrary) {
            if (FLibrary->isLoaded())
                FLibrary->unload();
            // Dropping the object makes later GetProcAddress calls return nullptr.
            FLibrary.reset();
        }
        FDllHandle = 0;
        ShowLoadError();
    }
}

QFunctionPointer TdllWrapper::GetProcAddress(const char *AExportedName) const
{
    // QLibrary::resolve would try to load the file by itself; this test prevents that.
    if (!FLibrary || !FLibrary->isLoaded())
        return nullptr;
    try {
        return FLibrary->resolve(PlatformSymbolName(AExportedName).constData());
    } catch (...) {
        LogCaught(QStringLiteral("TdllWrapper"), QStringLiteral("GetProcAddress"));
        return nullptr;
    }
}

void TdllWrapper::SetBuiltIn()
{
    // Any nonzero value makes OK() true.
    FDllHandle = reinterpret_cast<quintptr>(this);
}

void TdllWrapper::ShowLoadError() const
{
    AskUser(FErrorMsgLine1 + QLatin1Char('\n') + FErrorMsgLine2, TMsgDlgType::mtError,
            TMsgDlgButtons{TMsgDlgBtn::mbOK});
}
