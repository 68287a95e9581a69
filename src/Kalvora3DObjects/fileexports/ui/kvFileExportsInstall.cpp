// The exports to files in every program that links their user-interface
// library: the "Export to Files" wizard and the export of profiles.
#include "kvCapabilities.h"

namespace {
struct TekFileExportsInstaller
{
    TekFileExportsInstaller()
    {
        KvCapabilities().Provide(QString::fromLatin1(kvcap::FileExport));
        KvCapabilities().Provide(QString::fromLatin1(kvcap::ProfileTools));
    }
} installer;
} // namespace
