// Readers of outside files on inputs that grow: each size is doubled twice,
// and a reader that scales linearly takes about twice as long per step.
// CSV files with many columns, pfs files with many wells, .tab files with
// many raster type lines, colour scale documents with many nodes.
#include "dataset/kvCsvDataSet.h"
#include "qmColorScale.h"
#include "qmPFS.h"
#include "qmTabFile.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Opening with WriteOnly truncates, so each size replaces the file of the size before it. The
// bytes are flushed when f is destroyed on return, before the caller's reader opens the path.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Runs three sizes, the last one included: first = 50000 gives 50000, 100000 and 200000. The time
// covers all of run, so building the input and writing it to disk count along with the reading.
void series(const char *what, int first, const std::function<void(int)> &run)
{
    std::printf("%s\n", what);
    for (int n = first; n <= first * 4; n *= 2) {
        QElapsedTimer t;
        t.start();
        run(n);
        std::printf("  n = %8d: %8lld ms\n", n, static_cast<long long>(t.elapsed()));
    }
}

} // namespace

int main()
{
    QTemporaryDir dir;
    series("CSV columns (header and two records)", 50000, [&](int n) {
        QByteArray header, row;
        for (int i = 0; i < n; ++i) {
            // Names repeat after 1000 columns: at n = 50000 each of C0 to C999 occurs 50 times, so
            // the reader also meets duplicate names.
            header += (i ? "," : "") + QByteArray("C") + QByteArray::number(i % 1000);
            row += (i ? "," : "") + QByteArray::number(i);
        }
        const QString path = dir.filePath("wide.csv");
        write(path, header + "\n" + row + "\n" + row + "\n");
        TCsvFormat fmt;
        fmt.Delimiter = ',';
        TCsvDataSet ds(path, fmt, false);
        // A mismatch is only printed; the series goes on and the exit code stays 0.
        if (ds.FieldCount() != n)
            std::printf("  wrong field count\n");
    });
    series("pfs wells", 20000, [&](int n) {
        QByteArray text = "[WEL_CFG]\n[WELLDATA]\nNoWells = " + QByteArray::number(n) + "\n";
        for (int i = 1; i <= n; ++i)
            text += "[WELLNO_" + QByteArray::number(i) + "]\nXCOR = " + QByteArray::number(i) + "\nYCOR = 1\nEndSect\n";
        // Each well closed its own section above; these two close WELLDATA and then WEL_CFG.
        text += "EndSect\nEndSect\n";
        const QString path = dir.filePath("wells.pfs");
        write(path, text);
        TPFSFile pfs(path);
        double a, b, c, d;
        pfs.GetExtent(a, b, c, d);
    });
    series(".tab raster type lines", 20000, [&](int n) {
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += "Type \"RASTER\"\n(1,2) (3,4) Label \"p\"\n";
        const QString path = dir.filePath("many.tab");
        write(path, text);
        TqmTabFile tab(path);
    });
    series("colour scale nodes in XML", 2000, [&](int n) {
        QByteArray text = "<R><CS><ColorCount>" + QByteArray::number(n) + "</ColorCount>";
        // The index is part of the element name, so n = 2000 puts 4000 differently named elements
        // beside ColorCount.
        for (int i = 0; i < n; ++i)
            text += "<CSColor" + QByteArray::number(i) + ">1</CSColor" + QByteArray::number(i) + "><CSValue"
                    + QByteArray::number(i) + ">" + QByteArray::number(i) + "</CSValue" + QByteArray::number(i) + ">";
        text += "</CS></R>";
        QDomDocument doc;
        // Parsing the text into the document is timed together with LoadXML.
        doc.setContent(text);
        TqmColorScale s;
        s.LoadXML(doc, doc.documentElement(), "CS", QLatin1Char('.'));
    });
    return 0;
}
