// CSV files with a schema.ini beside them: the input up to a line "----" is
// the schema.ini, the rest the file "data.csv". Read with and without the
// schema.ini, every record and field.
#include "FuzzSupport.h"
#include "dataset/kvCsvDataSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    const auto [ini, csv] = fuzz::SplitInput(AData, ASize);
    fuzz::Write(QStringLiteral("schema.ini"), ini);
    const QString path = fuzz::Write(QStringLiteral("data.csv"), csv);
    for (const bool useIni : {true, false}) {
        fuzz::Guarded([&] {
            TCsvFormat fmt;
            TCsvDataSet ds(path, fmt, useIni);
            for (ds.First(); !ds.Eof(); ds.Next())
                for (int f = 0; f < ds.FieldCount(); ++f)
                    fuzz::Guarded([&] { ds.Value(f); });
        });
    }
    return 0;
}
