// Client data set files: loaded, then every record and field read.
#include "FuzzSupport.h"
#include "dataset/kvClientDataSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    const QString path = fuzz::Write(QStringLiteral("t.bin"), reinterpret_cast<const char *>(AData), ASize);
    TClientDataSet ds;
    fuzz::Guarded([&] {
        ds.LoadFromFile(path);
        for (ds.First(); !ds.Eof(); ds.Next())
            for (int f = 0; f < ds.FieldCount(); ++f)
                ds.Value(f);
        ds.ChangeCount();
        ds.CancelUpdates();
    });
    return 0;
}
