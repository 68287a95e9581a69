#pragma once
// Shared set-up of the reader harnesses: a Qt application, private settings
// and temporary folders, questions answered without a window, and the input
// written to a file of a chosen name (the readers take file names).
#include "qmUtils.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace fuzz {

// The folder a harness works in, emptied by Reset.
inline QTemporaryDir &Folder()
{
    static QTemporaryDir *dir = [] {
        static QTemporaryDir config, data, cache;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        // Never destroyed: its exit routines would run after the global state
        // of Qt's SQL module is gone.
        static QApplication *app = new QApplication(argc, argv);
        (void)app;
        QCoreApplication::setOrganizationName(QStringLiteral("Ekor"));
        QCoreApplication::setApplicationName(QStringLiteral("Kalvora3DFuzz"));
        // Every message box and question is answered with its default.
        SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
        // The folder goes when the process exits (without Qt: its globals
        // may be gone by then); a crash leaves it for the reproduction.
        auto *folder = new QTemporaryDir;
        static const std::string folderPath = folder->path().toStdString();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folderPath, ec);
        });
        return folder;
    }();
    return *dir;
}

inline QString Path(const QString &AName)
{
    return Folder().filePath(AName);
}

// Removes everything a run left in the folder.
inline void Reset()
{
    QDir dir(Folder().path());
    for (const QString &e : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        QFileInfo(dir.filePath(e)).isDir() ? static_cast<void>(QDir(dir.filePath(e)).removeRecursively())
                                           : static_cast<void>(dir.remove(e));
}

inline QString Write(const QString &AName, const char *AData, std::size_t ASize)
{
    const QString p = Path(AName);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(AData, static_cast<qint64>(ASize));
    return p;
}

inline QString Write(const QString &AName, const QByteArray &ABytes)
{
    return Write(AName, ABytes.constData(), static_cast<std::size_t>(ABytes.size()));
}

// Splits the input at the first line that is exactly "----": the part before
// goes to one file, the rest to another (no marker: all of it is the second).
inline std::pair<QByteArray, QByteArray> SplitInput(const std::uint8_t *AData, std::size_t ASize)
{
    const QByteArray all(reinterpret_cast<const char *>(AData), static_cast<qsizetype>(ASize));
    const qsizetype at = all.indexOf("\n----\n");
    if (at < 0)
        return {QByteArray(), all};
    return {all.left(at + 1), all.mid(at + 6)};
}

// Runs a read: an exception is the reader's way to refuse bad input.
template <typename F> void Guarded(F &&ARun)
{
    try {
        ARun();
    } catch (const std::exception &) {
    }
}

} // namespace fuzz
