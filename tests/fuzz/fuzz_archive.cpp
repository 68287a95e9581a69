// Object archives (".kvobj", zip files with the archive password): the class
// name of the archive's document, the entry list and the extraction.
#include "FuzzSupport.h"
#include "kvObjectArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    fuzz::Reset();
    const QString path = fuzz::Write(QStringLiteral("Object_1.kvobj"), reinterpret_cast<const char *>(AData), ASize);
    fuzz::Guarded([&] { GetKvObjFileClassName(path); });
    fuzz::Guarded([&] { ZipArchiveEntryNames(path); });
    fuzz::Guarded([&] { UnzipArchive(path, fuzz::Path(QStringLiteral("out"))); });
    return 0;
}
