// Colour scales: the first byte picks a .clr file, a .lvl file or the XML
// form of a scale (as found in project documents); the rest is the content.
#include "FuzzSupport.h"
#include "qmColorScale.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    const char *body = reinterpret_cast<const char *>(AData + 1);
    const std::size_t size = ASize - 1;
    TqmColorScale scale;
    switch (AData[0] % 3) {
    case 0: fuzz::Guarded([&] { scale.Open(fuzz::Write(QStringLiteral("s.clr"), body, size)); }); break;
    case 1: fuzz::Guarded([&] { scale.Open(fuzz::Write(QStringLiteral("s.lvl"), body, size)); }); break;
    default: {
        QDomDocument doc;
        if (!doc.setContent(QByteArray(body, static_cast<qsizetype>(size))))
            return 0;
        fuzz::Guarded(
            [&] { scale.LoadXML(doc, doc.documentElement(), QStringLiteral("ColorScale"), QLatin1Char('.')); });
        break;
    }
    }
    for (int i = -2; i <= 2; ++i)
        scale.GetColor(scale.MinValue() + (scale.MaxValue() - scale.MinValue()) * i / 2.0);
    return 0;
}
