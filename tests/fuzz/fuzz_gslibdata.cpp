// GSLIB point data files (title, variable count, names, rows): the input is the
// file, read into coordinates.
#include "FuzzSupport.h"
#include "kvGSLibDataFile.h"
#include "qmTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    const QString path = fuzz::Write(QStringLiteral("data.dat"), reinterpret_cast<const char *>(AData), ASize);
    fuzz::Guarded([&] {
        TqmCoords coords;
        TekGSLibDataFile::ReadFile(&coords, path);
    });
    return 0;
}
