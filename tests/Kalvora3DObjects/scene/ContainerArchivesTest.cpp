// Object archives written straight into the project container and unpacked
// straight from it: Info-ZIP's unzip and the QuaZip reader open them with the
// password, entries are stored or deflated as pays, damage is detected.
#include "kvObjectArchive.h"
#include "kvProjectContainer.h"

#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Random bytes do not compress, so they make the writer store an entry instead of deflating it.
// The fixed seed gives the same bytes on every run, and the loop fills the whole uninitialized
// buffer.
QByteArray noise(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>(gen.bounded(256));
    return b;
}

// Keeps all files of a test below one temporary folder, which is deleted together with the
// fixture.
struct TFixture
{
    QTemporaryDir Tmp;
    QString Path(const QString &name) const { return Tmp.filePath(name); }
    // Creates missing parent folders first, so names such as "cache/x" work. The path is returned
    // even if writing failed; the failure is then already recorded.
    QString Write(const QString &name, const QByteArray &data) const
    {
        const QString p = Path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(kvtest::writeFile(p, data));
        return p;
    }
};

// Contents by entry: text that deflates, noise that does not, an empty file,
// a file larger than one read block.
const std::vector<std::pair<QString, QByteArray>> &Contents()
{
    // Built once and kept, so the bytes written to the archive and those compared after unpacking
    // are the same objects.
    static const std::vector<std::pair<QString, QByteArray>> c = [] {
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += "<Node X=\"" + QByteArray::number(i) + "\" Y=\"12.5\"/>\n";
        // The odd 17 bytes keep the size off a round block boundary, so the last block read is a
        // partial one.
        QByteArray large = noise(9 * 1024 * 1024 + 17, 3);
        return std::vector<std::pair<QString, QByteArray>>{
            {QStringLiteral("Object_1.xml"), text},
            {QStringLiteral("CA_Noise_1.dat"), noise(300001, 1)},
            {QStringLiteral("CA_Empty_1.dat"), QByteArray()},
            {QStringLiteral("CA_Large_1.dat"), large},
        };
    }();
    return c;
}

} // namespace

TEST(ContainerArchives, WrittenInPlaceAndReadByUnzipQuaZipAndInPlace)
{
    TFixture f;
    QStringList inputs, removed;
    for (const auto &[name, data] : Contents())
        inputs << f.Write(QStringLiteral("cache/") + name, data);
    const QString plain = f.Write(QStringLiteral("cache/Project.kvpro"), "not an archive");
    const QString archive = f.Path(QStringLiteral("cache/Object_1.kvobj"));
    TekArchiveBatch batch;
    // The second list names the inputs to delete once they are in the container; here that is only
    // the first one. The batch just notes the archive, and no archive file exists at this point.
    batch.Add(archive, inputs, {inputs[0]});
    ASSERT_NE(batch.FilesOf(archive), nullptr);
    const QString container = f.Path(QStringLiteral("out/p.kvmod"));
    // The plain file is not part of the batch and goes in as it is, while the archive's entries
    // are written directly into the container. The batch is empty afterwards.
    WriteProjectContainerWithArchives(container, {archive, plain}, batch);
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(inputs[0])); // listed for removal
    EXPECT_FALSE(QFileInfo::exists(archive));  // never made as a file

    // Plain extraction gives the archive as a file: unzip and QuaZip read it.
    const QString extracted = f.Path(QStringLiteral("x"));
    const TekContainerReadResult plainRead = ReadProjectContainer(container, extracted);
    ASSERT_EQ(plainRead.Files.size(), 2);
    EXPECT_EQ(kvtest::readFile(plainRead.Files[1]), QByteArray("not an archive"));
    const QString kvobj = plainRead.Files[0];
    QStringList names;
    for (const auto &c : Contents())
        names << c.first;
    // Entries keep the order in which the inputs were added.
    EXPECT_EQ(ZipArchiveEntryNames(kvobj), names);
    // The text is deflated, the noise stored: the archive is smaller than the
    // inputs by about what the text saves.
    qint64 inputBytes = 0;
    for (const auto &c : Contents())
        inputBytes += c.second.size();
    // The text is 528890 bytes and all inputs together 10266092. The archive must therefore be
    // smaller than 10001647 bytes, which takes a text deflated to less than half, and larger than
    // 9737202, since the noise cannot shrink.
    EXPECT_LT(QFileInfo(kvobj).size(), inputBytes - Contents()[0].second.size() / 2);
    EXPECT_GT(QFileInfo(kvobj).size(), inputBytes - Contents()[0].second.size());

    const QString byQuaZip = f.Path(QStringLiteral("q"));
    UnzipArchive(kvobj, byQuaZip);
    // The external program is optional: where it is not installed, its checks are skipped and the
    // other two readers still run.
    if (kvtest::haveProgram(QStringLiteral("unzip"))) {
        QString output;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"), {QStringLiteral("-P"), DefaultArchivePassword(), kvobj,
                                                              QStringLiteral("-d"), f.Path(QStringLiteral("u"))},
                                     &output),
                  0)
            << output.toStdString();
        // A wrong password must give an exit code other than zero. It unpacks into a folder of its
        // own so that it cannot disturb the files compared below, and -o keeps unzip from stopping
        // to ask about overwriting.
        EXPECT_NE(kvtest::runProgram(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-P"),
                                                              QStringLiteral("000000"), kvobj, QStringLiteral("-d"),
                                                              f.Path(QStringLiteral("u2"))},
                                     &output),
                  0);
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-P"),
                                                              DefaultArchivePassword(), kvobj},
                                     &output),
                  0)
            << output.toStdString();
    }

    // Unpacked in place: no archive file, the same bytes.
    const QString inPlace = f.Path(QStringLiteral("p"));
    const TekContainerReadResult read = ReadProjectContainerUnpacking(container, inPlace, DefaultArchivePassword().toLatin1());
    // The list holds the path the archive would have had. No file is there, yet Files still counts
    // it, so both members of the container are accounted for.
    EXPECT_EQ(read.UnpackedArchives, QStringList({QDir(inPlace).filePath(QStringLiteral("Object_1.kvobj"))}));
    EXPECT_EQ(read.Files.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(read.UnpackedArchives.value(0)));
    for (const auto &[name, data] : Contents()) {
        EXPECT_EQ(kvtest::readFile(QDir(byQuaZip).filePath(name)), data) << name.toStdString();
        EXPECT_EQ(kvtest::readFile(QDir(inPlace).filePath(name)), data) << name.toStdString();
        if (kvtest::haveProgram(QStringLiteral("unzip")))
            EXPECT_EQ(kvtest::readFile(f.Path(QStringLiteral("u/")) + name), data) << name.toStdString();
    }
}

TEST(ContainerArchives, DamagedOrWronglyLockedArchivesAreExtractedAsFilesInstead)
{
    TFixture f;
    // Noise is stored without compression, so the archive is slightly larger than 200000 bytes and
    // a position 150000 bytes from the end falls inside the entry's data.
    const QString a = f.Write(QStringLiteral("cache/CA_A_1.dat"), noise(200000, 9));
    const QString archive = f.Path(QStringLiteral("cache/Object_1.kvobj"));
    TekArchiveBatch batch;
    batch.Add(archive, {a}, {});
    const QString container = f.Path(QStringLiteral("p.kvmod"));
    WriteProjectContainerWithArchives(container, {archive}, batch);

    struct Case
    {
        const char *What;
        qint64 FlipAt; // from the end of the file; 0: none
        QByteArray Password;
    };
    // The directory offset adds the 22 bytes of a ZIP end record, the 46 fixed bytes of a central
    // header and the 10 characters of CA_A_1.dat, 78 in all. An entry with a longer name would
    // need a larger number.
    const Case cases[] = {
        {"wrong password", 0, "000000"},
        {"damaged data", 150000, "583016"},
        {"damaged directory", 22 + 46 + 10, "583016"}, // the central header's signature
    };
    for (const Case &c : cases) {
        // The length of the description makes the file name, giving 14, 12 and 17 for the three
        // rows. A new row needs a description of another length, or it shares its output folder
        // with an earlier one.
        const QString copy = f.Path(QStringLiteral("%1.kvmod").arg(QLatin1String(c.What).size()));
        // QFile::copy does not overwrite, so an older copy has to go first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(container, copy));
        if (c.FlipAt) {
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(file.size() - c.FlipAt);
            char b = 0;
            file.getChar(&b);
            // Reading the byte moved the position forward, so the file is positioned again before
            // writing. XOR with a value other than zero is certain to change the byte.
            file.seek(file.size() - c.FlipAt);
            file.putChar(static_cast<char>(b ^ 0x5A));
        }
        const QString out = f.Path(QStringLiteral("out_%1").arg(QLatin1String(c.What).size()));
        const TekContainerReadResult read = ReadProjectContainerUnpacking(copy, out, c.Password);
        // A failed archive raises no exception here. It is left out of the unpacked list and is
        // written out as a file instead.
        EXPECT_TRUE(read.UnpackedArchives.isEmpty()) << c.What;
        ASSERT_EQ(read.Files.size(), 1) << c.What;
        EXPECT_TRUE(QFileInfo::exists(read.Files[0])) << c.What; // left for the single extraction to report
    }
}
