// Triangle meshes: the first byte picks STL (binary or ASCII, told apart by
// the reader) or OBJ; the rest is the file, read from memory.
#include "FuzzSupport.h"
#include "kvObjectIO.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    QByteArray bytes(reinterpret_cast<const char *>(AData + 1), static_cast<qsizetype>(ASize - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    fuzz::Guarded([&] {
        if (AData[0] & 1)
            KvObjectIO::ImportOBJ(buffer);
        else
            KvObjectIO::ImportSTL(buffer);
    });
    return 0;
}
