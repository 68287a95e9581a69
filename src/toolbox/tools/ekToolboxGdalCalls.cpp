// The tool engines that work on GDAL, through libkv_toolbox_gdal.so: the
// library is loaded on the first call of one of them (from the folder of this
// library, else along the usual search path) and stays loaded.
#include "ekToolboxGdalModule.h"

#include "kvLog.h"

#include <dlfcn.h>

#include <QFileInfo>

namespace {

// Returns the table of calls obtained from the library's entry function, or throws
// EToolboxToolError if the library or that entry cannot be found.
const TekToolboxGdalCalls *gdalCallsLoad()
{
    QString file = QString::fromLatin1(ToolboxGdalLibraryFile);
    Dl_info self{};
    // The function's own address tells dladdr which loaded file contains it. With that file at
    // /opt/app/lib/a.so, the folder tried is /opt/app/lib, whatever the working directory is.
    if (dladdr(reinterpret_cast<void *>(&gdalCallsLoad), &self) && self.dli_fname) {
        const QString beside =
            QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QLatin1Char('/') + file;
        if (QFileInfo::exists(beside))
            file = beside;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails with a
    // message now and not in the middle of a tool's run. RTLD_LOCAL keeps its symbols from
    // resolving references in libraries loaded later.
    void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading dlerror clears it, so the text is kept for both the log and the exception.
        const QString why = QString::fromLocal8Bit(dlerror());
        WriteLog(QStringLiteral("The grid tools cannot load %1: %2").arg(file, why));
        throw EToolboxToolError(QStringLiteral("The grid tools cannot load %1: %2").arg(file, why));
    }
    using TEntry = const TekToolboxGdalCalls *(*)();
    // dlsym knows only the name: the cast is unchecked, and the exported function must match
    // TEntry exactly.
    const auto entry = reinterpret_cast<TEntry>(dlsym(handle, ToolboxGdalCallsEntry));
    if (!entry) {
        const QString why = QString::fromLocal8Bit(dlerror());
        WriteLog(
            QStringLiteral("The grid tools find no %1 in %2: %3").arg(QLatin1String(ToolboxGdalCallsEntry), file, why));
        throw EToolboxToolError(
            QStringLiteral("The grid tools find no %1 in %2: %3").arg(QLatin1String(ToolboxGdalCallsEntry), file, why));
    }
    return entry();
}

// Loaded once; a failed load is tried again on the next call.
const TekToolboxGdalCalls &gdalCalls()
{
    // Threads arriving together on the first call wait here for a single load.
    static const TekToolboxGdalCalls *calls = gdalCallsLoad();
    return *calls;
}

} // namespace

// Even this plain query can throw EToolboxToolError, since it may be the call that loads the
// library.
QString ContourOutputDriver(const QString &AOutput)
{
    return gdalCalls().ContourOutputDriver(AOutput);
}

// False means the user stopped the run; failures arrive as exceptions.
bool ToolboxContourFile(const QString &AGridFile, const QString &AOutput, const TekContourSettings &ASettings,
                        TfProgress *AProgress)
{
    return gdalCalls().ToolboxContourFile(AGridFile, AOutput, ASettings, AProgress);
}

QString ToolboxEpsgName(int AEpsg)
{
    return gdalCalls().ToolboxEpsgName(AEpsg);
}

TekRasterFileInfo ToolboxRasterFileInfo(const QString &AFileName)
{
    return gdalCalls().ToolboxRasterFileInfo(AFileName);
}

QStringList ToolboxRasterInfoLines(const QString &AFileName, const TekRasterFileInfo &AInfo)
{
    return gdalCalls().ToolboxRasterInfoLines(AFileName, AInfo);
}

// A failed library load is thrown and does not come back through AError.
bool ToolboxRasterToGrid(const QString &AFileName, double ANodeSpacing, int AOutputEpsg, TGrid &AGrid, QString &AError,
                         TToolboxGridRowSink *ARows)
{
    return gdalCalls().ToolboxRasterToGrid(AFileName, ANodeSpacing, AOutputEpsg, AGrid, AError, ARows);
}
