// Project container and project zip archives: layout, round trips, hostile
// names, failed writes, archives written into the container and unpacked from
// it in place, and the archives checked with Info-ZIP's unzip.
#include "kvObjectArchive.h"
#include "kvAnsiCodec.h"
#include "kvProjectContainer.h"
#include "kvZipStream.h"

#include "kvKalvoraGlobal.h"

#include "TestUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated. Noise like this
// hardly deflates, which the tests of stored entries count on.
QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>(gen.bounded(256));
    return b;
}

// The low byte comes first whatever the machine: 10 becomes 0A 00 00 00. Versions, entry counts
// and name lengths in a container have this form.
QByteArray le32(qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}
// The length of an entry's data takes eight bytes, while the length of its name takes four.
QByteArray le64(qint64 v)
{
    char b[8];
    qToLittleEndian<qint64>(v, b);
    return QByteArray(b, 8);
}

// A container made by hand from (name, content) pairs.
QByteArray makeContainer(const std::vector<std::pair<QByteArray, QByteArray>> &entries, qint32 version = 10)
{
    // The header has 13 bytes: five of magic, four of version and four of entry count. The tests
    // that cut files short rely on this number.
    QByteArray out = "KvMOD" + le32(version) + le32(static_cast<qint32>(entries.size()));
    // An entry is the name length, the name, the data length and the data, without padding.
    // CA_a.dat holding abc takes 4 + 8 + 8 + 3 = 23 bytes.
    for (const auto &[name, data] : entries)
        out += le32(static_cast<qint32>(name.size())) + name + le64(data.size()) + data;
    return out;
}

// Hidden files are listed too, so a leftover temporary file with a leading dot is seen. Subfolders
// are not listed, and a missing folder gives an empty list.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class ProjectContainer : public ::testing::Test
{
protected:
    // A fresh folder for each test, removed with its content when the fixture goes.
    QTemporaryDir tmp;
    QString path(const QString &name) const { return tmp.filePath(name); }
    // Makes the folders on the way and returns the full path. A failed write is recorded with
    // EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    QString write(const QString &name, const QByteArray &data) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(kvtest::writeFile(p, data));
        return p;
    }
};

} // namespace

TEST_F(ProjectContainer, LayoutIsByteExact)
{
    const QString a = write(QStringLiteral("src/CA_a.dat"), "abc");
    const QString b = write(QStringLiteral("src/Project.kvpro"), QByteArray());
    const QString target = path(QStringLiteral("p.kvmod"));
    // The sources lie in a subfolder, yet the expected bytes hold bare file names: the container
    // keeps no folders. The empty second file still gets a full record with a data length of 0.
    WriteProjectContainer(target, {a, b});
    EXPECT_EQ(kvtest::readFile(target), makeContainer({{"CA_a.dat", "abc"}, {"Project.kvpro", QByteArray()}}));
}

TEST_F(ProjectContainer, RoundTripWithStartupDocument)
{
    const QByteArray big = randomBytes(9 * 1024 * 1024 + 17, 1); // crosses the copy block
    const QString a = write(QStringLiteral("src/CA_big.dat"), big);
    const QString b = write(QStringLiteral("src/Object_1.kvobj"), "x");
    const QString target = path(QStringLiteral("p.kvmod"));
    WriteProjectContainer(target, {a, b});
    EXPECT_EQ(ReadProjectContainerVersion(target), 10);

    const QString cache = path(QStringLiteral("cache"));
    auto r = ReadProjectContainer(target, cache);
    EXPECT_EQ(r.VersionRead, 10);
    EXPECT_EQ(r.Files, QStringList({QDir(cache).filePath(QStringLiteral("CA_big.dat")),
                                    QDir(cache).filePath(QStringLiteral("Object_1.kvobj"))}));
    EXPECT_EQ(kvtest::readFile(r.Files[0]), big);
    // The file ends exactly with the last entry's data, so there is nothing to take for a startup
    // document.
    EXPECT_FALSE(r.StartupCacheBlock);
    EXPECT_TRUE(r.StartupFileName.isEmpty());

    // Trailing bytes become Startup.xml, byte for byte.
    const QByteArray startup = "<Startup><Extent/></Startup>";
    {
        // The bytes go behind the last entry while the header still counts two. The reader can
        // tell them from an entry just by their position after the counted ones.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(startup);
    }
    // Read into the same folder as before, so files already there from the first read must not
    // stop the second one.
    r = ReadProjectContainer(target, cache);
    EXPECT_TRUE(r.StartupCacheBlock);
    EXPECT_EQ(r.StartupFileName, QDir(cache).filePath(QStringLiteral("Startup.xml")));
    EXPECT_EQ(kvtest::readFile(r.StartupFileName), startup);
}

TEST_F(ProjectContainer, OldAndShortFilesAreVersion7)
{
    // A zip signature, a magic cut short and an empty file. None has a full container header, and
    // asking for the version reports 7 for them without throwing.
    for (const QByteArray &data : {QByteArray("PK\x03\x04 rest of a zip"), QByteArray("KvM"), QByteArray()}) {
        const QString p = write(QStringLiteral("old.kvmod"), data);
        EXPECT_EQ(ReadProjectContainerVersion(p), 7) << data.constData();
        if (data.startsWith("KvM"))
            continue; // a container cut short: see FilesEndingInsideTheHeaderAreDamaged
        const auto r = ReadProjectContainer(p, path(QStringLiteral("cache")));
        EXPECT_EQ(r.VersionRead, 7);
        EXPECT_TRUE(r.Files.isEmpty());
    }
    // A bare header of 13 bytes with a count of 0 is a whole container. It gives version 10,
    // unlike the empty file above, though both yield no files.
    const QString empty = write(QStringLiteral("empty.kvmod"), makeContainer({}));
    const auto r = ReadProjectContainer(empty, path(QStringLiteral("cache2")));
    EXPECT_EQ(r.VersionRead, 10);
    EXPECT_TRUE(r.Files.isEmpty());
}

TEST_F(ProjectContainer, HostileOrDamagedContainersAreRefusedWhole)
{
    // Steps to the parent with both kinds of separator, a subfolder, an absolute path, a drive
    // letter and a zero byte. The last needs its length spelled out, or the literal would end at
    // the zero.
    const std::vector<QByteArray> badNames = {"../evil.txt",   "..",         "sub/evil.txt",       "..\\evil.txt",
                                              "/tmp/evil.txt", "C:evil.txt", QByteArray("a\0b", 3)};
    // The cache lies one level down in box, so a file written through ../ would land in box, where
    // the test can look for it.
    const QString cache = path(QStringLiteral("box/cache"));
    for (const QByteArray &bad : badNames) {
        // Emptied for each name, so a file left by one case cannot be blamed on the next.
        QDir(path(QStringLiteral("box"))).removeRecursively();
        QDir().mkpath(cache);
        // A good entry first: it must not be written either.
        const QString p = write(QStringLiteral("bad.kvmod"), makeContainer({{"CA_ok.dat", "ok"}, {bad, "pwned"}}));
        try {
            ReadProjectContainer(p, cache);
            ADD_FAILURE() << "accepted " << bad.constData();
        } catch (const EKvProjectFileError &e) {
            // The text is checked as well as the type, because damage of other kinds throws the
            // same exception and would hide a name that got through.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("invalid name"))) << e.what();
        }
        // The good entry stands before the bad one, so an empty folder means the names were
        // checked before the first file was left in place.
        EXPECT_TRUE(filesIn(cache).isEmpty()) << bad.constData();
        EXPECT_EQ(filesIn(path(QStringLiteral("box"))), QStringList()) << bad.constData();
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil.txt")));
    }

    // Sizes that run past the end, a missing count, negative sizes.
    QByteArray truncated = makeContainer({{"CA_a.dat", "abcdef"}});
    // The entry still claims six bytes of data, but four are left.
    truncated.chop(2);
    // A valid name of three bytes followed by a data length of -5. Such a length must not pass a
    // check that merely compares it with the bytes left.
    QByteArray negative = "KvMOD" + le32(10) + le32(1) + le32(3) + "a.b" + le64(-5);
    // The name length is the largest a signed 32-bit number can hold, and no byte follows. The
    // length has to be compared with the file before it is used.
    QByteArray hugeName = "KvMOD" + le32(10) + le32(1) + le32(0x7fffffff);
    for (const QByteArray &data : {truncated, QByteArray("KvMOD") + le32(10), negative, hugeName}) {
        QDir(cache).removeRecursively();
        const QString p = write(QStringLiteral("damaged.kvmod"), data);
        EXPECT_THROW(ReadProjectContainer(p, cache), EKvProjectFileError);
        EXPECT_TRUE(filesIn(cache).isEmpty());
    }
}

TEST_F(ProjectContainer, FilesEndingInsideTheHeaderAreDamaged)
{
    const QByteArray whole = makeContainer({{"Project.xml", "<x/>"}});
    // Every cut inside the magic, version and count; an empty file too.
    for (int cut = 0; cut < 13; ++cut) {
        const QString p = write(QStringLiteral("cut%1.kvmod").arg(cut), whole.left(cut));
        // Both entry points are tried on the same file. They differ on an empty one: the check
        // refuses it, while reading accepts it.
        for (int check = 0; check < 2; ++check) {
            try {
                if (check == 0)
                    CheckProjectContainer(p);
                else if (cut > 0)
                    ReadProjectContainer(p, path(QStringLiteral("cache")));
                else
                    continue; // an empty file reads as an old project with nothing in it
                ADD_FAILURE() << "accepted a file cut at " << cut;
            } catch (const EKvProjectFileError &e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String("damaged or truncated"))) << e.what();
            }
        }
    }
    // None of the refused reads may have left a file behind, and the folder was shared by all
    // cuts.
    EXPECT_TRUE(filesIn(path(QStringLiteral("cache"))).isEmpty());
    // Whole files pass the check: a container and a zip project.
    EXPECT_NO_THROW(CheckProjectContainer(write(QStringLiteral("whole.kvmod"), whole)));
    const QString x = write(QStringLiteral("old/Old.xml"), "<Project/>");
    const QString zip = path(QStringLiteral("old.kvmod"));
    // The zip gets the container's extension, so the check has to tell the two formats apart by
    // content.
    ZipArchiveAddFiles(zip, {x});
    EXPECT_NO_THROW(CheckProjectContainer(zip));
    // The zip signature alone is not enough to pass: the rest must be readable as an archive.
    EXPECT_THROW(CheckProjectContainer(write(QStringLiteral("nozip.kvmod"), "PK\x03\x04 no zip")), EKvProjectFileError);
}

TEST_F(ProjectContainer, EntryNamesRoundTripInTheAnsiCodePage)
{
    // Names outside Latin-1 but inside Windows-1252: the euro sign, curly quotes, the OE ligature.
    const QString name = QString::fromUtf8("CA_Kosten \u20ac \u201cPl\u00e4ne\u201d \u0152.dat");
    const QString src = write(QStringLiteral("src/") + name, "payload");
    const QString file = path(QStringLiteral("names.kvmod"));
    WriteProjectContainer(file, {src});
    // Looks for the converted name in the raw bytes. Reading the file back would also work if
    // writer and reader shared another encoding, but other programs could then not read the name.
    EXPECT_TRUE(kvtest::readFile(file).contains(kv::toAnsi(name)));
    const auto r = ReadProjectContainer(file, path(QStringLiteral("out")));
    ASSERT_EQ(r.Files.size(), 1);
    EXPECT_EQ(QFileInfo(r.Files[0]).fileName(), name);
    EXPECT_EQ(kvtest::readFile(r.Files[0]), QByteArray("payload"));
}

TEST_F(ProjectContainer, ArchiveWithADirectoryEntryPastItsEndIsRefused)
{
    // An entry of the central directory claims 65535 bytes of extra field in a
    // file of 195 bytes: refused at once instead of being walked for seconds.
    const QString bad = QDir(QStringLiteral(KV_TEST_DATA_DIR "/../fuzz/corpus/archive"))
                            .filePath(QStringLiteral("extra-field-past-directory"));
    // Checked first because a missing archive throws EKvZipError too, and the test would then pass
    // without having read the damaged file.
    ASSERT_TRUE(QFileInfo::exists(bad));
    // Extracting, listing and finding the class each open the archive on their own, so each of
    // them has to refuse it.
    EXPECT_THROW(UnzipArchive(bad, path(QStringLiteral("o"))), EKvZipError);
    EXPECT_THROW(ZipArchiveEntryNames(bad), EKvZipError);
    EXPECT_THROW(GetKvObjFileClassName(bad), EKvZipError);
    EXPECT_TRUE(filesIn(path(QStringLiteral("o"))).isEmpty());
}

TEST_F(ProjectContainer, FailedWriteKeepsTheEarlierFile)
{
    const QString a = write(QStringLiteral("src/CA_a.dat"), randomBytes(100000, 2));
    const QString b = write(QStringLiteral("src/CA_b.dat"), randomBytes(1000, 3));
    const QString target = path(QStringLiteral("out/p.kvmod"));
    QDir().mkpath(path(QStringLiteral("out")));
    WriteProjectContainer(target, {a});
    // The bytes of a good container. After each failed write to the same target they are compared
    // again, so new content may not go straight over the old file.
    const QByteArray before = kvtest::readFile(target);

    // A file that cannot be read part-way through the list.
    EXPECT_THROW(WriteProjectContainer(target, {a, path(QStringLiteral("src/missing.dat")), b}), EKvProjectFileError);
    EXPECT_EQ(kvtest::readFile(target), before);

    // A write that fails after some entries (the progress callback stands in
    // for a full disk).
    EXPECT_THROW(WriteProjectContainer(target, {b, a}, KvMODVersionCurrent,
                                       [](int index, int) {
                                           // The exception leaves the callback and passes through
                                           // the writer to the caller, which must clean up on its
                                           // way out.
                                           if (index == 0)
                                               throw EKvProjectFileError(QStringLiteral("disk full"));
                                       }),
                 EKvProjectFileError);
    EXPECT_EQ(kvtest::readFile(target), before);
    EXPECT_EQ(filesIn(path(QStringLiteral("out"))), QStringList({QStringLiteral("p.kvmod")})); // no temp left

    // A target that cannot be written at all.
    QDir().mkpath(path(QStringLiteral("out/dir.kvmod")));
    // Here the target is an existing folder.
    EXPECT_THROW(WriteProjectContainer(path(QStringLiteral("out/dir.kvmod")), {a}), EKvProjectFileError);
    // Here the folder of the target is in fact a file, so nothing can be created under it.
    EXPECT_THROW(WriteProjectContainer(path(QStringLiteral("src/CA_a.dat/x.kvmod")), {b}), EKvProjectFileError);
}

// --- zip archives -----------------------------------------------------------------

TEST_F(ProjectContainer, ArchivesOpenWithUnzipAndThePassword)
{
    // The point is a second, independent reader. Without it the test is skipped rather than
    // passed.
    if (!kvtest::haveProgram(QStringLiteral("unzip")))
        GTEST_SKIP() << "unzip missing";
    const QByteArray xml = "<TekKvObject><Objects/></TekKvObject>";
    const QByteArray cacheData = randomBytes(300000, 4);
    const QString x = write(QStringLiteral("src/Object_1.xml"), xml);
    const QString c = write(QStringLiteral("src/CA_Points_1.dat"), cacheData);
    const QString archive = path(QStringLiteral("src/Object_1.kvobj"));
    ZipArchiveAddFiles(archive, {x, c});
    // Entries are listed in the order in which the files were given, by bare name.
    EXPECT_EQ(ZipArchiveEntryNames(archive),
              QStringList({QStringLiteral("Object_1.xml"), QStringLiteral("CA_Points_1.dat")}));

    const QString out = path(QStringLiteral("unz"));
    QString output;
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                 {QStringLiteral("-P"), DefaultArchivePassword(), archive, QStringLiteral("-d"), out},
                                 &output),
              0)
        << output.toStdString();
    EXPECT_EQ(kvtest::readFile(out + QStringLiteral("/Object_1.xml")), xml);
    EXPECT_EQ(kvtest::readFile(out + QStringLiteral("/CA_Points_1.dat")), cacheData);
    // Encrypted: a wrong password fails.
    EXPECT_NE(kvtest::runProgram(QStringLiteral("unzip"),
                                 {QStringLiteral("-o"), QStringLiteral("-P"), QStringLiteral("000000"), archive,
                                  QStringLiteral("-d"), path(QStringLiteral("unz2"))},
                                 &output),
              0);

    // Our reader gives the same bytes back.
    const QString ours = path(QStringLiteral("ours"));
    UnzipArchive(archive, ours);
    EXPECT_EQ(kvtest::readFile(ours + QStringLiteral("/CA_Points_1.dat")), cacheData);
}

TEST_F(ProjectContainer, ArchiveReplacesSameNamedEntriesAndReadsForeignZips)
{
    const QString a1 = write(QStringLiteral("one/a.txt"), "first");
    const QString b = write(QStringLiteral("one/b.txt"), "bee");
    const QString archive = path(QStringLiteral("x.kvobj"));
    ZipArchiveAddFiles(archive, {a1, b});
    // The name differs from a.txt in case alone and still counts as the same entry. The old one is
    // dropped and the new one goes to the end, hence b.txt before A.TXT.
    const QString a2 = write(QStringLiteral("two/A.TXT"), "second");
    ZipArchiveAddFiles(archive, {a2});
    EXPECT_EQ(ZipArchiveEntryNames(archive), QStringList({QStringLiteral("b.txt"), QStringLiteral("A.TXT")}));
    UnzipArchive(archive, path(QStringLiteral("out")));
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("out/A.TXT"))), "second");
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("out/b.txt"))), "bee");

    // A return and not a skip: the checks above have run and their result should stand.
    if (!kvtest::haveProgram(QStringLiteral("zip")))
        return;
    // An archive made by zip without a password is extracted too; one made
    // with folders in its names is refused whole.
    const QString plain = path(QStringLiteral("plain.zip"));
    // The option -j leaves out the folders, so the entry is plain b.txt and acceptable.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("zip"), {QStringLiteral("-j"), plain, b}), 0);
    UnzipArchive(plain, path(QStringLiteral("plainout")));
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("plainout/b.txt"))), "bee");

    QString output;
    const QString nested = path(QStringLiteral("nested.zip"));
    write(QStringLiteral("deep/sub/evil.txt"), "evil");
    // Changing folder before each call makes the stored names relative. The harmless b.txt goes in
    // first and sub/evil.txt second, so the refusal has to come before the first file is kept.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sh"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("cd '%1' && zip -q '%2' b.txt && cd '%3' && zip -q '%2' sub/evil.txt")
                                      .arg(path(QStringLiteral("one")), nested, path(QStringLiteral("deep")))},
                                 &output),
              0)
        << output.toStdString();
    const QString target = path(QStringLiteral("nestedout"));
    QDir().mkpath(target);
    try {
        UnzipArchive(nested, target);
        ADD_FAILURE() << "accepted a folder entry";
    } catch (const EKvZipError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("invalid name"))) << e.what();
    }
    // Even b.txt must be absent: one bad name refuses the archive as a whole.
    EXPECT_TRUE(filesIn(target).isEmpty());
}

TEST_F(ProjectContainer, ArchiveErrorsReachTheCaller)
{
    const QString notZip = write(QStringLiteral("broken.kvobj"), "this is no zip");
    EXPECT_THROW(UnzipArchive(notZip, path(QStringLiteral("o"))), EKvZipError);
    EXPECT_THROW(UnzipArchive(path(QStringLiteral("missing.kvobj")), path(QStringLiteral("o"))), EKvZipError);
    const QString a = write(QStringLiteral("a.txt"), "a");
    // The first file is readable and the second does not exist. The add must fail without leaving
    // an archive that holds just the first.
    EXPECT_THROW(ZipArchiveAddFiles(path(QStringLiteral("z.kvobj")), {a, path(QStringLiteral("nope.txt"))}),
                 EKvZipError);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("z.kvobj"))));
    // A failed add leaves the earlier archive as it was.
    ZipArchiveAddFiles(path(QStringLiteral("z.kvobj")), {a});
    // The earlier archive is compared by its bytes, as a rewritten one could hold the same entries
    // and still not be the same file.
    const QByteArray before = kvtest::readFile(path(QStringLiteral("z.kvobj")));
    EXPECT_THROW(ZipArchiveAddFiles(path(QStringLiteral("z.kvobj")), {path(QStringLiteral("nope.txt"))}), EKvZipError);
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("z.kvobj"))), before);
}

TEST_F(ProjectContainer, PasswordComesFromTheSettings)
{
    QTemporaryDir root;
    // This object holds the settings in which the password is kept. Before one is set,
    // ArchivePassword gives the default.
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"), root.path());
    EXPECT_EQ(ArchivePassword(), DefaultArchivePassword());
    const QString a = write(QStringLiteral("a.txt"), "secret data");
    // ZipArchiveAddFiles and UnzipArchive take no password. They use the one set at the time of
    // the call, so it must be set before them.
    SetArchivePassword(QStringLiteral("123456"));
    ZipArchiveAddFiles(path(QStringLiteral("p.kvobj")), {a});
    if (kvtest::haveProgram(QStringLiteral("unzip"))) {
        QString output;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                     {QStringLiteral("-p"), QStringLiteral("-P"), QStringLiteral("123456"),
                                      path(QStringLiteral("p.kvobj"))},
                                     &output),
                  0);
        // The option -p sends the entry's content to the output, so the text itself can be
        // compared without a file.
        EXPECT_EQ(output, QStringLiteral("secret data"));
    }
    // The archive keeps the password it was written with. After the change the reader tries the
    // new one and fails.
    SetArchivePassword(QStringLiteral("654321"));
    EXPECT_THROW(UnzipArchive(path(QStringLiteral("p.kvobj")), path(QStringLiteral("o"))), EKvZipError);
    // The other tests expect the default to be in force, so it is put back.
    SetArchivePassword(DefaultArchivePassword());
}

TEST_F(ProjectContainer, ArchiveClassNameIsTheRootOfItsXml)
{
    // The stored cache files come first in this archive; the XML decides.
    const QString c = write(QStringLiteral("k/CA_Points_1.dat"), randomBytes(1000, 9));
    const QString x = write(QStringLiteral("k/Object_4.xml"),
                            "<?xml version=\"1.0\"?>\n<TekKvXYZPoints><Name>P</Name></TekKvXYZPoints>");
    const QString archive = path(QStringLiteral("k/Object_4.kvobj"));
    ZipArchiveAddFiles(archive, {c, x});
    // The answer is the name of the root element, TekKvXYZPoints, with the XML declaration before
    // it skipped.
    EXPECT_EQ(GetKvObjFileClassName(archive), QStringLiteral("TekKvXYZPoints"));
    EXPECT_TRUE(filesIn(path(QStringLiteral("k"))).contains(QStringLiteral("Object_4.kvobj")));

    // No XML entry, or one that is no XML document: no class.
    const QString noXml = path(QStringLiteral("k/none.kvobj"));
    ZipArchiveAddFiles(noXml, {c});
    // A readable archive without a usable document gives an empty string, whereas a file that is
    // no archive throws. Callers have to handle both.
    EXPECT_EQ(GetKvObjFileClassName(noXml), QString());
    const QString bad = write(QStringLiteral("b/Object_1.xml"), "not <xml");
    const QString badArchive = path(QStringLiteral("b/bad.kvobj"));
    ZipArchiveAddFiles(badArchive, {bad});
    EXPECT_EQ(GetKvObjFileClassName(badArchive), QString());
    EXPECT_THROW(GetKvObjFileClassName(write(QStringLiteral("nozip.kvobj"), "plain text")), EKvZipError);
}

// --- archives written into the container and unpacked from it in place ---------------

namespace {

// Contents of an object archive by entry: text that deflates, noise that does not, an empty file,
// a file larger than one read block.
const std::vector<std::pair<QString, QByteArray>> &archiveContents()
{
    // Built once on the first call and kept, so callers get the same bytes without making more
    // than nine megabytes again. They rely on the order too: entry 0 is the text.
    static const std::vector<std::pair<QString, QByteArray>> c = [] {
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += "<Node X=\"" + QByteArray::number(i) + "\" Y=\"12.5\"/>\n";
        QByteArray large = randomBytes(9 * 1024 * 1024 + 17, 3);
        return std::vector<std::pair<QString, QByteArray>>{
            {QStringLiteral("Object_1.xml"), text},
            {QStringLiteral("CA_Noise_1.dat"), randomBytes(300001, 1)},
            {QStringLiteral("CA_Empty_1.dat"), QByteArray()},
            {QStringLiteral("CA_Large_1.dat"), large},
        };
    }();
    return c;
}

} // namespace

TEST_F(ProjectContainer, ArchivesWrittenInPlaceReadByUnzipQuaZipAndInPlace)
{
    QStringList inputs, removed;
    for (const auto &[name, data] : archiveContents())
        inputs << write(QStringLiteral("cache/") + name, data);
    const QString plain = write(QStringLiteral("cache/Project.kvpro"), "not an archive");
    const QString archive = path(QStringLiteral("cache/Object_1.kvobj"));
    TekArchiveBatch batch;
    // The archive is just a name so far; no such file exists. The batch remembers which inputs
    // make it up and, in the third list, which of them to delete once they are written.
    batch.Add(archive, inputs, {inputs[0]});
    ASSERT_NE(batch.FilesOf(archive), nullptr);
    const QString container = path(QStringLiteral("out/p.kvmod"));
    // The list mixes both kinds: a path known to the batch is built inside the container, any
    // other is copied from disk. The batch is empty afterwards.
    WriteProjectContainerWithArchives(container, {archive, plain}, batch);
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(inputs[0])); // listed for removal
    EXPECT_FALSE(QFileInfo::exists(archive));   // never made as a file

    // Plain extraction gives the archive as a file: unzip and QuaZip read it.
    const QString extracted = path(QStringLiteral("x"));
    const TekContainerReadResult plainRead = ReadProjectContainer(container, extracted);
    ASSERT_EQ(plainRead.Files.size(), 2);
    // The results keep the order of the write, so the archive is at 0 and the plain file at 1.
    EXPECT_EQ(kvtest::readFile(plainRead.Files[1]), QByteArray("not an archive"));
    const QString kvobj = plainRead.Files[0];
    QStringList names;
    for (const auto &c : archiveContents())
        names << c.first;
    EXPECT_EQ(ZipArchiveEntryNames(kvobj), names);
    // The text is deflated, the noise stored: the archive is smaller than the
    // inputs by about what the text saves.
    qint64 inputBytes = 0;
    for (const auto &c : archiveContents())
        inputBytes += c.second.size();
    // Both limits count from the size of all inputs. The archive must save more than half the
    // text, yet less than the whole of it, since the deflated text and the headers still take
    // room.
    EXPECT_LT(QFileInfo(kvobj).size(), inputBytes - archiveContents()[0].second.size() / 2);
    EXPECT_GT(QFileInfo(kvobj).size(), inputBytes - archiveContents()[0].second.size());

    const QString byQuaZip = path(QStringLiteral("q"));
    UnzipArchive(kvobj, byQuaZip);
    if (kvtest::haveProgram(QStringLiteral("unzip"))) {
        QString output;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                     {QStringLiteral("-P"), DefaultArchivePassword(), kvobj, QStringLiteral("-d"),
                                      path(QStringLiteral("u"))},
                                     &output),
                  0)
            << output.toStdString();
        // Fails with a wrong password. If it succeeded, the entries would have been written
        // without encryption and the test before it would not show that.
        EXPECT_NE(kvtest::runProgram(QStringLiteral("unzip"),
                                     {QStringLiteral("-o"), QStringLiteral("-P"), QStringLiteral("000000"), kvobj,
                                      QStringLiteral("-d"), path(QStringLiteral("u2"))},
                                     &output),
                  0);
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                     {QStringLiteral("-t"), QStringLiteral("-P"), DefaultArchivePassword(), kvobj},
                                     &output),
                  0)
            << output.toStdString();
    }

    // Unpacked in place: no archive file, the same bytes.
    const QString inPlace = path(QStringLiteral("p"));
    const TekContainerReadResult read =
        ReadProjectContainerUnpacking(container, inPlace, DefaultArchivePassword().toLatin1());
    // The path is where the archive would have been. It is reported so that the caller can tell
    // which archives are already open, though no file exists there.
    EXPECT_EQ(read.UnpackedArchives, QStringList({QDir(inPlace).filePath(QStringLiteral("Object_1.kvobj"))}));
    // The unpacked archive still counts as a container entry, so with the plain file there are
    // two.
    EXPECT_EQ(read.Files.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(read.UnpackedArchives.value(0)));
    // The same content through each way out: QuaZip, the in-place reader and, where present,
    // unzip.
    for (const auto &[name, data] : archiveContents()) {
        EXPECT_EQ(kvtest::readFile(QDir(byQuaZip).filePath(name)), data) << name.toStdString();
        EXPECT_EQ(kvtest::readFile(QDir(inPlace).filePath(name)), data) << name.toStdString();
        if (kvtest::haveProgram(QStringLiteral("unzip")))
            EXPECT_EQ(kvtest::readFile(path(QStringLiteral("u/")) + name), data) << name.toStdString();
    }
}

TEST_F(ProjectContainer, DamagedOrWronglyLockedArchivesAreExtractedAsFilesInstead)
{
    // The object document is locked with the archive password whatever the
    // cache data is.
    const QString x = write(QStringLiteral("cache/Object_1.xml"), "<TekKvObject><Objects/></TekKvObject>");
    const QString a = write(QStringLiteral("cache/CA_A_1.dat"), randomBytes(200000, 9));
    const QString archive = path(QStringLiteral("cache/Object_1.kvobj"));
    TekArchiveBatch batch;
    // The list of files to delete is empty, so the inputs stay after the write.
    batch.Add(archive, {x, a}, {});
    const QString container = path(QStringLiteral("p.kvmod"));
    WriteProjectContainerWithArchives(container, {archive}, batch);

    struct Case
    {
        const char *What;
        // Counting from the end works because the archive is the last thing in the container. The
        // 150000 falls in the 200000 bytes of noise stored last, as the directory behind it is far
        // smaller than the rest.
        qint64 FlipAt; // from the end of the file; 0: none
        QByteArray Password;
    };
    // The directory offset is the 22 bytes of the end record plus a central header of 46 and its
    // name CA_A_1.dat of 10, which is 78 and the start of the last header.
    const Case cases[] = {
        {"wrong password", 0, "000000"},
        {"damaged data", 150000, "583016"},
        {"damaged directory", 22 + 46 + 10, "583016"}, // the central header's signature
    };
    for (const Case &c : cases) {
        // The names come from the length of the description: 14, 12 and 17. A new case needs a
        // length of its own, or it would share files and folders with another.
        const QString copy = path(QStringLiteral("%1.kvmod").arg(QLatin1String(c.What).size()));
        // QFile::copy does not overwrite, so a copy already there would make it fail.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(container, copy));
        if (c.FlipAt) {
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(file.size() - c.FlipAt);
            char b = 0;
            file.getChar(&b);
            // Reading the byte moved the position on by one, so it is set back to change that byte
            // and not the next.
            file.seek(file.size() - c.FlipAt);
            // Exclusive or with a value other than zero changes the byte whatever it was.
            file.putChar(static_cast<char>(b ^ 0x5A));
        }
        const QString out = path(QStringLiteral("out_%1").arg(QLatin1String(c.What).size()));
        const TekContainerReadResult read = ReadProjectContainerUnpacking(copy, out, c.Password);
        // The read does not throw for a bad archive. It reports nothing as unpacked and gives the
        // archive as a file.
        EXPECT_TRUE(read.UnpackedArchives.isEmpty()) << c.What;
        ASSERT_EQ(read.Files.size(), 1) << c.What;
        EXPECT_TRUE(QFileInfo::exists(read.Files[0])) << c.What; // left for the single extraction to report
    }
}

// Many archives written and unpacked together: their entries are shared out
// among threads by size and several are encrypted or decrypted side by side,
// with blocks of different lengths. Every byte must come back, every archive
// must stay an ordinary one for unzip, and a damaged archive must fail alone.
TEST_F(ProjectContainer, ManyArchivesStreamedSideBySideRoundTrip)
{
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "<Node X=\"" + QByteArray::number(i) + "\"/>\n";
    // Sizes around and between the streaming blocks, so that the entries worked
    // on together end at different places.
    const qint64 sizes[] = {0, 1, 11, 4095, 524287, 524288, 524289, 1300001, 2097152 + 3, 3 * 524288 - 1};
    std::vector<std::vector<std::pair<QString, QByteArray>>> contents;
    QStringList archives;
    TekArchiveBatch batch;
    quint32 seed = 100;
    for (int a = 0; a < 7; ++a) {
        std::vector<std::pair<QString, QByteArray>> files;
        // The archive's number at the end makes the documents differ, so content that ends up in
        // the wrong archive is noticed.
        files.emplace_back(QStringLiteral("Object_%1.xml").arg(a + 1), text + QByteArray::number(a));
        // One, two or three data files in turn, 1 + a % 3, so the archives differ in their number
        // of entries.
        for (int f = 0; f < 1 + a % 3; ++f) {
            // For a = 2 this picks entries 6, 7 and 8: 524289, 1300001 and 2097155 bytes. For a =
            // 4 it wraps round to entries 2 and 3.
            const qint64 size = sizes[(a * 3 + f) % std::size(sizes)];
            // The seed moves on with each file, so no two share their noise and a mixed-up block
            // shows.
            files.emplace_back(QStringLiteral("CA_Data_%1_%2.dat").arg(a + 1).arg(f),
                               randomBytes(static_cast<int>(size), seed++));
        }
        QStringList inputs;
        for (const auto &[name, data] : files)
            inputs << write(QStringLiteral("cache/") + name, data);
        const QString archive = path(QStringLiteral("cache/Object_%1.kvobj").arg(a + 1));
        batch.Add(archive, inputs, {});
        archives << archive;
        contents.push_back(files);
    }
    const QString container = path(QStringLiteral("out/p.kvmod"));
    WriteProjectContainerWithArchives(container, archives, batch);

    // Each archive read by unzip as it stands in the container.
    const TekContainerReadResult plainRead = ReadProjectContainer(container, path(QStringLiteral("x")));
    // Must hold before the loop, or a missing archive would just mean fewer checks.
    ASSERT_EQ(plainRead.Files.size(), archives.size());
    if (kvtest::haveProgram(QStringLiteral("unzip")))
        for (const QString &kvobj : plainRead.Files) {
            QString output;
            EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                         {QStringLiteral("-t"), QStringLiteral("-P"), DefaultArchivePassword(), kvobj},
                                         &output),
                      0)
                << output.toStdString();
        }

    const QString inPlace = path(QStringLiteral("p"));
    const TekContainerReadResult read =
        ReadProjectContainerUnpacking(container, inPlace, DefaultArchivePassword().toLatin1());
    EXPECT_EQ(read.UnpackedArchives.size(), archives.size());
    for (const auto &files : contents)
        for (const auto &[name, data] : files)
            EXPECT_EQ(kvtest::readFile(QDir(inPlace).filePath(name)), data) << name.toStdString();

    // One archive damaged in the middle of its largest entry: it alone is left
    // as a file, the others are unpacked whole.
    const QString damaged = path(QStringLiteral("damaged.kvmod"));
    ASSERT_TRUE(QFile::copy(container, damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray all = file.readAll();
        // The last archive's name in the container, then a byte well inside it.
        const qsizetype at = all.lastIndexOf("Object_7.kvobj");
        ASSERT_GT(at, 0);
        // Skips the name of 14 bytes and the data length of 8, then goes 100000 into the archive.
        // The document is shorter than that even undeflated, so the byte lies in the noise of
        // 2097155 bytes.
        const qint64 flip = at + 14 + 8 + 100000;
        file.seek(flip);
        // The name, the length and the directory stay intact, so the damage shows only when the
        // entry's data is read.
        file.putChar(static_cast<char>(all[flip] ^ 0x21));
    }
    const QString out = path(QStringLiteral("d"));
    const TekContainerReadResult partial =
        ReadProjectContainerUnpacking(damaged, out, DefaultArchivePassword().toLatin1());
    EXPECT_EQ(partial.UnpackedArchives.size(), archives.size() - 1);
    EXPECT_FALSE(partial.UnpackedArchives.contains(QDir(out).filePath(QStringLiteral("Object_7.kvobj"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("Object_7.kvobj"))));
    // Stops before the last archive, which is the damaged one. The others have to come back whole
    // from the same read.
    for (std::size_t a = 0; a + 1 < contents.size(); ++a)
        for (const auto &[name, data] : contents[a])
            EXPECT_EQ(kvtest::readFile(QDir(out).filePath(name)), data) << name.toStdString();
}

// The object archives of a project save: the object document is always locked
// with the archive password; the cache data (stored where it does not shrink,
// deflated where it does) is locked only when the password is one the user
// set. zipinfo tells each entry's method and whether it is encrypted; unzip
// tests every entry with the password; the in-place reader gives the bytes back.
TEST_F(ProjectContainer, ProjectArchivesLockCachesOnlyWithAPasswordOfTheUsersOwn)
{
    if (!kvtest::haveProgram(QStringLiteral("zipinfo")) || !kvtest::haveProgram(QStringLiteral("unzip")))
        GTEST_SKIP() << "zipinfo or unzip missing";
    QTemporaryDir root;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"), root.path());
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "12.5 " + QByteArray::number(i) + " 3.25\n";
    const std::vector<std::pair<QString, QByteArray>> contents = {
        {QStringLiteral("Object_1.xml"), "<?xml version=\"1.0\"?>\n<TekKvObject><Objects/></TekKvObject>\n"},
        {QStringLiteral("CA_Grid_1.kvdat"), randomBytes(700001, 21)},
        {QStringLiteral("CA_Table_1.dat"), text},
    };
    struct Case
    {
        const char *Password; // nullptr: the default one
        // The expected state of the cache entries. The object document has no such field because
        // it is locked in both cases.
        bool CachesLocked;
    };
    const Case cases[] = {{nullptr, false}, {"271828", true}};
    int n = 0;
    for (const Case &c : cases) {
        const QString password = c.Password ? QString::fromLatin1(c.Password) : DefaultArchivePassword();
        // Set before the write, which takes no password of its own and has to decide from the
        // settings whether the caches are locked.
        SetArchivePassword(password);
        // Each case works in its own folder, so files of the first cannot stand in for missing
        // ones of the second.
        const QString dir = QStringLiteral("case%1/").arg(++n);
        QStringList inputs;
        for (const auto &[name, data] : contents)
            inputs << write(dir + QStringLiteral("cache/") + name, data);
        const QString archive = path(dir + QStringLiteral("cache/Object_1.kvobj"));
        TekArchiveBatch batch;
        batch.Add(archive, inputs, {});
        const QString container = path(dir + QStringLiteral("p.kvmod"));
        WriteProjectContainerWithArchives(container, {archive}, batch);
        const TekContainerReadResult plain = ReadProjectContainer(container, path(dir + QStringLiteral("x")));
        ASSERT_EQ(plain.Files.size(), 1);
        const QString kvobj = plain.Files[0];

        // "-rw-r--r--  4.5 unx   700001 bX stor 26-Dec-20 02:05 CA_Grid_1.kvdat": an upper-case
        // first letter of the text/binary field marks an encrypted entry.
        QString listing;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("zipinfo"), {kvobj}, &listing), 0) << listing.toStdString();
        std::map<QString, std::pair<bool, QString>> entries; // name: encrypted, method
        for (const QString &line : listing.split(QLatin1Char('\n'))) {
            // Runs of spaces are reduced to one before the split, so the columns have fixed
            // places: 4 the text or binary field, 5 the method, 8 the name.
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            // Entry lines have nine fields and begin with a dash. This leaves out the heading and
            // the totals, and it depends on names without spaces.
            if (f.size() == 9 && f[0].startsWith(QLatin1Char('-')))
                entries[f[8]] = {f[4].at(0).isUpper(), f[5]};
        }
        // If the listing had another form, the lookups below would add empty entries to the map
        // and mislead, so the count is checked first.
        ASSERT_EQ(entries.size(), contents.size()) << listing.toStdString();
        EXPECT_TRUE(entries[QStringLiteral("Object_1.xml")].first) << c.CachesLocked;
        EXPECT_EQ(entries[QStringLiteral("CA_Grid_1.kvdat")], std::make_pair(c.CachesLocked, QStringLiteral("stor")));
        EXPECT_EQ(entries[QStringLiteral("CA_Table_1.dat")].first, c.CachesLocked);
        // Just the start is compared, because zipinfo adds a letter for the kind of deflate.
        EXPECT_TRUE(entries[QStringLiteral("CA_Table_1.dat")].second.startsWith(QLatin1String("def")))
            << entries[QStringLiteral("CA_Table_1.dat")].second.toStdString();

        QString output;
        // Unlocked entries pass with a password given as well, so one call tests both cases.
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                     {QStringLiteral("-t"), QStringLiteral("-P"), password, kvobj}, &output),
                  0)
            << output.toStdString();
        // The cache entry read with the default password: only a locked one refuses it.
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                     {QStringLiteral("-p"), QStringLiteral("-P"), DefaultArchivePassword(), kvobj,
                                      QStringLiteral("CA_Grid_1.kvdat")},
                                     &output)
                      != 0,
                  c.CachesLocked);

        const QString inPlace = path(dir + QStringLiteral("p"));
        const TekContainerReadResult read = ReadProjectContainerUnpacking(container, inPlace, password.toLatin1());
        EXPECT_EQ(read.UnpackedArchives.size(), 1);
        for (const auto &[name, data] : contents)
            EXPECT_EQ(kvtest::readFile(QDir(inPlace).filePath(name)), data) << name.toStdString();
    }
    SetArchivePassword(DefaultArchivePassword());
}

// Projects written before the cache data was stored unlocked hold every entry
// locked with the default password: they open in place as they did.
TEST_F(ProjectContainer, ProjectsWithEveryEntryLockedStillOpenInPlace)
{
    const std::vector<std::pair<QString, QByteArray>> contents = {
        {QStringLiteral("Object_1.xml"), "<TekKvObject><Objects/></TekKvObject>"},
        {QStringLiteral("CA_Grid_1.kvdat"), randomBytes(600001, 5)},
    };
    QStringList inputs;
    for (const auto &[name, data] : contents)
        inputs << write(QStringLiteral("old/") + name, data);
    const QString archive = path(QStringLiteral("old/Object_1.kvobj"));
    {
        // The plan is given the password directly and used without the batch, which would leave
        // the caches unlocked under the default password.
        TekZipPlan plan(archive, inputs, DefaultArchivePassword().toLatin1());
        QFile out(archive);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Writes through the file handle from offset 0. The block around it closes the file before
        // zipinfo and the container writer open it.
        plan.WriteAt(out.handle(), 0);
    }
    if (kvtest::haveProgram(QStringLiteral("zipinfo"))) {
        QString listing;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("zipinfo"), {archive}, &listing), 0);
        // An upper-case "B" marks a locked binary entry.
        EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral(" B. stor .* CA_Grid_1.kvdat"))))
            << listing.toStdString();
    }
    const QString container = path(QStringLiteral("old.kvmod"));
    // The finished archive goes in as an ordinary file. For the reader it looks the same as one
    // built in the container.
    WriteProjectContainer(container, {archive});
    const QString inPlace = path(QStringLiteral("opened"));
    const TekContainerReadResult read =
        ReadProjectContainerUnpacking(container, inPlace, DefaultArchivePassword().toLatin1());
    // Unpacked in place and not left as a file: the reader has to go by each entry's own flag and
    // decrypt the cache data here, too.
    EXPECT_EQ(read.UnpackedArchives.size(), 1);
    for (const auto &[name, data] : contents)
        EXPECT_EQ(kvtest::readFile(QDir(inPlace).filePath(name)), data) << name.toStdString();
}
