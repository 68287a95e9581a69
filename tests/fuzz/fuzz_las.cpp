// LAS well-log files: the input is the file. It is opened as a source (read,
// converted to its table) and every value of the table is read.
#include "FuzzSupport.h"
#include "kvConvertedFiles.h"
#include "kvSourceLAS.h"
#include "kvSourcePassword.h"
#include "kvSqlConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    static const bool once = [] {
        const QString conv = fuzz::Folder().filePath(QStringLiteral("conv"));
        kv::sources::SetConversionDirFn([conv] { return conv; });
        kv::sources::SetPasswordKeyDir(fuzz::Folder().filePath(QStringLiteral("keys")));
        return true;
    }();
    (void)once;
    fuzz::Reset();
    const QString path = fuzz::Write(QStringLiteral("well.las"), reinterpret_cast<const char *>(AData), ASize);
    fuzz::Guarded([&] {
        TekKvSourceLAS source;
        source.SetSource(path);
        source.SetOpen(true);
        if (!source.Open())
            return;
        auto query = source.GetQuery();
        if (!query)
            return;
        query->SQL() << QStringLiteral("SELECT * FROM [") + source.CSVTableName() + QStringLiteral("]");
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            for (int f = 0; f < query->FieldCount(); ++f)
                query->AsString(f);
    });
    return 0;
}
