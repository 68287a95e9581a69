// Text sources converted into a database when opened: the first byte picks
// GeoSoft XYZ (raw data, well layers, 1D model layers, logs), ERT XYZ or
// delimited text (its separator, header line and line records also from that
// byte); the rest is the file. Every table of an opened source is read whole.
#include "FuzzSupport.h"
#include "kvConvertedFiles.h"
#include "kvSourceASCII.h"
#include "kvSourceGeoSoft.h"
#include "kvSqlConnection.h"

#include <memory>

namespace {

void FuzzTextSourceReadAll(TekKvSourceADO &ASource)
{
    ASource.SetOpen(true);
    if (!ASource.GetOpen())
        return;
    QStringList tables;
    ASource.GetTableNames(tables);
    for (const QString &t : tables.mid(0, 4)) {
        auto q = ASource.GetQuery();
        if (!q)
            return;
        q->SQL() << QStringLiteral("SELECT * FROM [") + t + QLatin1Char(']');
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            for (int f = 0; f < q->FieldCount(); ++f)
                (void)q->AsString(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    static const bool once = [] {
        kv::sources::SetConversionDirFn([] { return fuzz::Path(QStringLiteral("conv")); });
        return true;
    }();
    (void)once;
    fuzz::Reset();
    QDir().mkpath(fuzz::Path(QStringLiteral("conv")));
    const std::uint8_t pick = AData[0];
    const QString file = fuzz::Write(QStringLiteral("data.xyz"), reinterpret_cast<const char *>(AData + 1), ASize - 1);
    fuzz::Guarded([&] {
        switch (pick % 6) {
        case 0:
        case 1:
        case 2:
        case 3: {
            static const TekKvSourceSubType subs[] = {
                TekKvSourceSubType::sstGeoSoft_RawData, TekKvSourceSubType::sstGeoSoft_WellLayers,
                TekKvSourceSubType::sstGeoSoft_ODVLayers, TekKvSourceSubType::sstGeoSoft_Logs};
            TekKvSourceGeoSoft s;
            s.SetSourceSubType(subs[pick % 6]);
            s.SetSource(file);
            FuzzTextSourceReadAll(s);
            break;
        }
        case 4: {
            TekKvSourceERTXYZ s;
            s.SetSource(file);
            FuzzTextSourceReadAll(s);
            break;
        }
        default: {
            static const char *const separators[] = {",", ";", "\t", " "};
            TekKvSourceASCII s;
            s.SetSource(file);
            auto &st = s.SourceASCIISettings();
            st.DataDelimiter = QString::fromLatin1(separators[(pick >> 3) & 3]);
            st.HeaderLineNumber = (pick >> 5) & 3;
            st.IsLineIntersperced = pick & 0x80;
            st.Null = QStringLiteral("*");
            st.Comment = QStringLiteral("/");
            FuzzTextSourceReadAll(s);
            break;
        }
        }
    });
    return 0;
}
