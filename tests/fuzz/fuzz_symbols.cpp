// Symbol tables: the first byte picks the CSV file form or the XML form; the
// rest is the content.
#include "FuzzSupport.h"
#include "qmSymbols.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    const char *body = reinterpret_cast<const char *>(AData + 1);
    const std::size_t size = ASize - 1;
    TqmSymbols symbols;
    if (AData[0] % 2 == 0) {
        fuzz::Guarded([&] { symbols.OpenCSV(fuzz::Write(QStringLiteral("s.csv"), body, size)); });
    } else {
        QDomDocument doc;
        if (!doc.setContent(QByteArray(body, static_cast<qsizetype>(size))))
            return 0;
        fuzz::Guarded(
            [&] { symbols.LoadXML(doc, doc.documentElement(), QStringLiteral("Symbols"), QLatin1Char('.')); });
    }
    fuzz::Guarded([&] {
        symbols.SortValue();
        symbols.GetText(symbols.MinValue());
        symbols.GetValue(QStringLiteral("A"));
    });
    return 0;
}
