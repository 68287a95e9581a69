// Writes the seeds that only the program's own writers make (a client data
// set file, a KvDAT cache file, an object archive) into a corpus folder:
//   fuzz_seed_writer <tests/fuzz/corpus>
#include "dataset/kvClientDataSet.h"
#include "kvCacheFile.h"
#include "kvObjectArchive.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Makes three seeds in turn, each in its own subfolder of the corpus folder: a table with a
// pending edit, a cache file of typed values and a zipped object document. The corpus names need
// no extension, as the harnesses copy their input to a file name of their own.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Set before the QApplication is constructed, which picks its platform plugin then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QDir corpus(QString::fromLocal8Bit(argv[1]));

    TClientDataSet ds;
    ds.AddFieldDef("ID", TFieldType::ftInteger);
    ds.AddFieldDef("X", TFieldType::ftFloat);
    ds.AddFieldDef("Name", TFieldType::ftString, 20);
    ds.AddFieldDef("When", TFieldType::ftDate);
    ds.AddFieldDef("Data", TFieldType::ftBlob);
    ds.CreateDataSet();
    ds.AddIndex("ID", "ID", {true, true});
    ds.SetIndexName("ID");
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.SetValue("ID", i);
        ds.SetValue("X", i * 1.5);
        ds.SetValue("Name", QStringLiteral("n%1").arg(i));
        ds.SetValue("When", QDate(2024, 1, i));
        ds.SetValue("Data", QByteArray("\x01\x02", 2));
        ds.Post();
    }
    // Merging first makes the three appended rows the base data, so the edit below is the one
    // change left in the log when the file is saved.
    ds.MergeChangeLog();
    ds.First();
    ds.Edit();
    ds.SetValue("X", -1.0);
    ds.Post();
    QDir().mkpath(corpus.filePath("clientdataset"));
    ds.SaveToFile(corpus.filePath("clientdataset/table-with-change-log"));

    QDir().mkpath(corpus.filePath("kvdat"));
    TekKvCacheFile cache(QStringLiteral("TekKvObject"));
    cache.SetFileNameFull(corpus.filePath("kvdat/values"));
    cache.StreamCreate();
    cache.WriteHeader();
    // Kind bytes as the harness reads them, each followed by its value.
    cache.WriteByt(1);
    cache.WriteInt(42);
    cache.WriteByt(3);
    cache.WriteDbl(2.5);
    cache.WriteByt(5);
    cache.WriteStr(QStringLiteral("Brønd"));
    cache.WriteByt(6);
    cache.WriteStL({QStringLiteral("a"), QStringLiteral("b")});
    // Kind 7 is a raw block: the harness takes the next byte modulo 64 as the length, so 3 makes
    // it read exactly "xyz".
    cache.WriteByt(7);
    cache.WriteByt(3);
    cache.WriteBytes("xyz", 3);
    cache.StreamFree();

    QTemporaryDir tmp;
    const QString xml = tmp.filePath("Object_1.xml");
    QFile f(xml);
    f.open(QIODevice::WriteOnly);
    f.write("<TekKvObject><DisplayName>Wells</DisplayName></TekKvObject>");
    // Closing flushes the buffered text, so the archiver, which gets only the file name, finds the
    // whole document.
    f.close();
    QDir().mkpath(corpus.filePath("archive"));
    const QString archive = tmp.filePath("Object_1.kvobj");
    ZipArchiveAddFiles(archive, {xml});
    QFile::copy(archive, corpus.filePath("archive/object"));
    return 0;
}
