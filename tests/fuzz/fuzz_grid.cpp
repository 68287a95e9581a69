// Grid files: the first byte picks the file name extension (.grd for the
// Surfer and Vertical Mapper formats, .grd3, .asc); the rest is the file. It is
// read header only, then a box and a layer from the file, then in full.
#include "FuzzSupport.h"
#include "qmGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    static const char *const kNames[] = {"g.grd", "g.grd3", "g.asc"};
    const QString path =
        fuzz::Write(QString::fromLatin1(kNames[AData[0] % 3]), reinterpret_cast<const char *>(AData + 1), ASize - 1);
    fuzz::Guarded([&] {
        TGrid header(path, true);
        const double w = header.MaxX() - header.MinX(), h = header.MaxY() - header.MinY();
        fuzz::Guarded([&] {
            header.ExtractGrid(header.MinX() + w / 4, header.MaxX() - w / 4, header.MinY() + h / 4,
                               header.MaxY() - h / 4, true);
        });
        fuzz::Guarded([&] { header.ExtractGridSlice(0); });
    });
    fuzz::Guarded([&] {
        TGrid full(path);
        full.UpdateValueProperties(true);
    });
    return 0;
}
