// The toolbox's files: the first byte picks a probe log (an INF file with its
// DAT and GAS data, an NFO file with its MIP data, or a data file alone) or
// the hand-over file the toolbox is started with. For a probe log, the input
// up to a line "----" is the INF/NFO text and the rest the data file(s).
#include "FuzzSupport.h"
#include "ekToolboxHandOver.h"
#include "kvObject.h"
#include "qmGeoProbeData.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    fuzz::Reset();
    const std::uint8_t pick = AData[0];
    const std::pair<QByteArray, QByteArray> parts = fuzz::SplitInput(AData + 1, ASize - 1);
    const QByteArray &head = parts.first, &data = parts.second;
    fuzz::Guarded([&] {
        QStringList out;
        switch (pick % 4) {
        case 0: {
            fuzz::Write(QStringLiteral("log.dat"), data);
            fuzz::Write(QStringLiteral("log.gas"), data);
            TqmGeoProbeINF inf(fuzz::Write(QStringLiteral("log.inf"), head));
            inf.AddExportHeaderCSV(out);
            inf.AddExportLinesCSV(out, 1, 2, QStringLiteral("W"));
            break;
        }
        case 1: {
            fuzz::Write(QStringLiteral("log.mip"), data);
            TqmGeoProbeNFO nfo(fuzz::Write(QStringLiteral("log.nfo"), head));
            nfo.AddExportHeaderCSV(out);
            nfo.AddExportLinesCSV(out, 1, 2, QStringLiteral("W"));
            break;
        }
        case 2: {
            TqmGeoProbeDataFile f;
            f.Open(fuzz::Write(QStringLiteral("log.dat"), data), pick & 4);
            NameGeoProbeColumns(f, QString::fromUtf8(head), (pick & 8) ? QLatin1Char('(') : QLatin1Char('\t'),
                                pick & 16, pick & 32);
            (void)f.GetColIndex(QStringLiteral("Depth"));
            break;
        }
        default: {
            const QString path = fuzz::Write(QStringLiteral("handover.xml"), data);
            TToolboxHandOver h = ReadToolboxHandOver(QLatin1Char('"') + path + QLatin1Char('"'));
            for (const TToolboxSource &s : h.Sources)
                (void)s.IsToolboxFile();
            for (TekKvObject *o : h.Objects)
                delete o;
            break;
        }
        }
    });
    return 0;
}
