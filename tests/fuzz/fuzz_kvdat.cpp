// KvDAT cache files: the header, then values of every kind in the order the
// input's own bytes choose, until the file refuses to give more.
#include "FuzzSupport.h"
#include "kvCacheFile.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    const QString path = fuzz::Write(QStringLiteral("CA_Fuzz.kvdat"), reinterpret_cast<const char *>(AData), ASize);
    TekKvCacheFile file(QStringLiteral("TekKvObject"));
    file.SetFileNameFull(path);
    fuzz::Guarded([&] {
        file.StreamOpen();
        file.ReadHeader();
        for (std::size_t i = 0; i < 4096; ++i) {
            switch (file.ReadByt() % 8) {
            case 0: file.ReadWor(); break;
            case 1: file.ReadInt(); break;
            case 2: file.ReadSin(); break;
            case 3: file.ReadDbl(); break;
            case 4: file.ReadBoo(); break;
            case 5: file.ReadStr(); break;
            case 6: {
                QStringList list;
                file.ReadStL(list);
                break;
            }
            default: {
                char block[64];
                file.ReadBytes(block, file.ReadByt() % sizeof(block));
                break;
            }
            }
        }
    });
    file.StreamFree();
    return 0;
}
