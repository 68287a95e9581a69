// The DHI file sources (opening and closing their file), the SEG-Y file
// source (its reading options kept in the project and giving the trace
// positions segyio reads) and the network sources, which keep their settings
// but never open in this version.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "ekSeisSegyHeader.h"
#include "ekSeisSegyTrace.h"
#include "kvSource.h"
#include "kvSourceDHI.h"
#include "kvSourceRemote.h"
#include "kvSourceSegy.h"
#include "kvXmlNode.h"
#include "qmDFS.h"
#include "qmDllWrapper.h"
#include "qmPFS.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The project's "Sources" section written by one manager and read by another.
struct TProjectRoundTrip
{
    // The document owns the tree and `root` is a handle into it, since copies of a QDomElement
    // share one node. What Save writes under `root` is therefore what Load, SourceNode and Element
    // find, and a node removed through such a handle is gone from the project too.
    QDomDocument doc;
    QDomElement root;
    TProjectRoundTrip() { root = doc.appendChild(doc.createElement(QStringLiteral("Kalvora"))).toElement(); }
    void Save(TekKalvoraSourceManager &AManager) { AManager.SaveXML(doc, root); }
    // Loads the section as if the project had been written with AContainerVersion. The version
    // comes from a hook in the shared source context, so the hook is replaced for the length of
    // the call. Nothing in the document itself changes, and the same saved project can be loaded
    // again with another version.
    void Load(TekKalvoraSourceManager &AManager, int AContainerVersion)
    {
        // A full copy of the context, taken before the hook is replaced, so that the other hooks
        // come back unchanged as well.
        TekSourceContext saved = SourceContext();
        SourceContext().KvMODVersionRead = [AContainerVersion] { return AContainerVersion; };
        AManager.LoadXML(doc, root, QLatin1Char('.'));
        SourceContext() = saved;
    }
    // AIndex counts the children of "Sources" from 0, in the order the sources were added to the
    // manager. The element returned still belongs to the document and can be used to edit it.
    QDomElement SourceNode(int AIndex) const
    {
        return kv::xml::child(kv::xml::findChild(root, QStringLiteral("Sources")), AIndex);
    }
    // Text of one stored setting. AHas, where given, tells whether the element was there at all,
    // which the text alone cannot tell for an element that is stored empty.
    QString Element(int AIndex, const QString &AName, bool *AHas = nullptr) const
    {
        return kv::xml::text(kv::xml::findChild(SourceNode(AIndex), AName), AHas);
    }
};

// Gives the interpreter's path only if it can import segyio (exit code 0), otherwise an empty
// string, which the caller takes as the sign to skip.
QString python()
{
    const QString p = QStringLiteral("/usr/bin/python3");
    return kvtest::runProgram(p, {QStringLiteral("-c"), QStringLiteral("import segyio")}) == 0 ? p : QString();
}

// Trace positions of a SEG-Y file as the reader gives them with a source's
// options.
std::vector<std::pair<double, double>> readPositions(const QString &AFile, const TekKvSourceFileSegy &ASource)
{
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that gives back a vector.
    QFile f(AFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    TSegyHeader header;
    // The file header has to be read first: the trace count, the sample format and the samples per
    // trace used below all come from it.
    header.ReadSegyHeader(&f, ASource.IsBigEndian(), true);
    const qint64 count = header.GetNumberOfTraces(&f);
    std::vector<std::pair<double, double>> out;
    // Read gets no trace index, so the loop depends on each call leaving the file at the start of
    // the next trace. That is also why the sample format and count must be right, although only
    // positions are wanted.
    for (qint64 t = 0; t < count; ++t) {
        TekSeisSegyTrace trace;
        trace.Read(&f, true, ASource.IsBigEndian(), header.DataSampleFormat(), 1, ASource.UseGroupXYCoords(),
                   header.TraceSampleCount());
        // segyioPositions gives positions with the scalar applied, so these have to come out of
        // the trace header already scaled to compare equal.
        out.emplace_back(trace.TraceHeader().CoordX(), trace.TraceHeader().CoordY());
    }
    return out;
}

// segyio's trace positions (group or source coordinates, with the scalar
// applied as the SEG-Y standard says) of a file of the given byte order.
std::vector<std::pair<double, double>> segyioPositions(const QString &APython, const QString &AFile, bool AGroup,
                                                       const QString &AEndian)
{
    const QString script = QStringLiteral(R"(
import sys, segyio
F = segyio.TraceField
with segyio.open(sys.argv[1], ignore_geometry=True, endian=sys.argv[3]) as f:
    for i in range(f.tracecount):
        h = f.header[i]
        s = h[F.SourceGroupScalar]
        k = 1.0 if s == 0 else (1.0 / -s if s < 0 else float(s))
        x, y = (h[F.GroupX], h[F.GroupY]) if sys.argv[2] == 'group' else (h[F.SourceX], h[F.SourceY])
        print(repr(x * k), repr(y * k))
)");
    QString out;
    // A failing script is reported together with its output, but the function goes on and returns
    // what it could parse. The caller's comparison of the sizes then stops the test.
    EXPECT_EQ(kvtest::runProgram(APython,
                                 {QStringLiteral("-c"), script, AFile,
                                  AGroup ? QStringLiteral("group") : QStringLiteral("source"), AEndian},
                                 &out),
              0)
        << out.toStdString();
    std::vector<std::pair<double, double>> result;
    // The last line ends with a newline, which would otherwise give an empty piece. Lines that do
    // not split into exactly two words are passed over and not turned into positions.
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList v = line.split(QLatin1Char(' '));
        if (v.size() == 2)
            result.emplace_back(v[0].toDouble(), v[1].toDouble());
    }
    return result;
}

} // namespace

// Checks the same settings three ways: on a new source, after saving and loading, and after
// loading a project in which their elements are absent. The first and the last must agree.
TEST(SegySource, OptionsKeptInTheProjectAndDefaults)
{
    TekKvSourceFileSegy fresh;
    EXPECT_EQ(fresh.SourceType(), TekKvSourceType::stFileSegy);
    EXPECT_TRUE(fresh.IsBigEndian());
    EXPECT_TRUE(fresh.UseGroupXYCoords());
    EXPECT_FALSE(fresh.TransformCoords());
    EXPECT_EQ(fresh.FromEPSG(), -1);
    EXPECT_EQ(fresh.ToEPSG(), -1);

    TekKalvoraSourceManager written;
    // The manager keeps the new source and the test only borrows the pointer, so it is not deleted
    // here.
    auto *s = dynamic_cast<TekKvSourceFileSegy *>(written.AddNewSource(TekKvSourceType::stFileSegy));
    ASSERT_NE(s, nullptr);
    s->SetSourceName(QStringLiteral("line E"));
    s->SetSource(QStringLiteral("/data/lineE.sgy"));
    s->SetSourceSubType(TekKvSourceSubType::sstFileSegy_SGY);
    // The five options all get values other than their defaults. One that was lost in saving or
    // loading would come back as its default and fail below, where an unchanged default would pass
    // by chance.
    s->SetIsBigEndian(false);
    s->SetUseGroupXYCoords(false);
    s->SetTransformCoords(true);
    s->SetFromEPSG(4326);
    s->SetToEPSG(25832);
    // Switched on so that its absence from the XML and from the loaded source shows that it is
    // left out on purpose.
    s->SetEditorInImportMode(true);
    TProjectRoundTrip project;
    project.Save(written);
    // The stored class name is what a project load creates the source from.
    EXPECT_EQ(project.Element(0, QStringLiteral("ClassName")), "TekKvSourceFileSegy");
    EXPECT_EQ(project.Element(0, QStringLiteral("IsBigEndian")), "false");
    EXPECT_EQ(project.Element(0, QStringLiteral("FromEPSG")), "4326");
    // Starts as true, so the check passes only if Element really reports the element as missing.
    bool has = true;
    project.Element(0, QStringLiteral("EditorInImportMode"), &has);
    EXPECT_FALSE(has) << "the import mode belongs to one dialog, not to the project";

    TekKalvoraSourceManager read;
    project.Load(read, 10);
    ASSERT_EQ(read.Count(), 1);
    auto *r = dynamic_cast<TekKvSourceFileSegy *>(read.Items(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->SourceName(), "line E");
    // The path as it was set, which need not exist on this machine.
    EXPECT_EQ(r->SourceOrig(), "/data/lineE.sgy");
    EXPECT_EQ(r->SourceSubType(), TekKvSourceSubType::sstFileSegy_SGY);
    EXPECT_FALSE(r->IsBigEndian());
    EXPECT_FALSE(r->UseGroupXYCoords());
    EXPECT_TRUE(r->TransformCoords());
    EXPECT_EQ(r->FromEPSG(), 4326);
    EXPECT_EQ(r->ToEPSG(), 25832);
    EXPECT_FALSE(r->EditorInImportMode());

    // An older project without the five elements: the defaults stand.
    QDomElement node = project.SourceNode(0);
    // `node` shares its data with the project's document, so removing the children here changes
    // what the next Load reads.
    for (const char *name : {"IsBigEndian", "UseGroupXYCoords", "TransformCoords", "FromEPSG", "ToEPSG"})
        node.removeChild(kv::xml::findChild(node, QString::fromLatin1(name)));
    // A new manager, so that no value from the earlier load can stand in for a default.
    TekKalvoraSourceManager old;
    project.Load(old, 10);
    auto *o = dynamic_cast<TekKvSourceFileSegy *>(old.Items(0));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsBigEndian());
    EXPECT_TRUE(o->UseGroupXYCoords());
    EXPECT_FALSE(o->TransformCoords());
    EXPECT_EQ(o->FromEPSG(), -1);
    EXPECT_EQ(o->ToEPSG(), -1);
}

// The source's byte order and coordinate choice, read back from a project,
// give the reader the positions segyio reads: on a little-endian file written
// by segyio with different group and source positions, and on the real
// big-endian line of the shared data.
TEST(SegySource, OptionsGiveTheTracePositionsSegyioReads)
{
    const QString py = python();
    if (py.isEmpty())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    const QString little = dir.filePath(QStringLiteral("little.sgy"));
    // Four traces of 10 samples each: range(0, 40, 4) has 10 entries, matching TRACE_SAMPLE_COUNT
    // and arange(10). With the scalar of -100, trace 0 has its group at 512345.67, 6210000.00 and
    // its source at 510000.00, 6200000.00. The group X grows by 2.50 per trace and the source X by
    // 0.10, so traces read in the wrong order show up as well.
    const QString writer = QStringLiteral(R"(
import sys, numpy as np, segyio
spec = segyio.spec()
spec.format = 5
spec.samples = list(range(0, 40, 4))
spec.tracecount = 4
spec.endian = 'little'
F = segyio.TraceField
with segyio.create(sys.argv[1], spec) as f:
    for i in range(4):
        f.header[i] = {F.SourceGroupScalar: -100, F.GroupX: 51234567 + 250 * i, F.GroupY: 621000000 - 75 * i,
                       F.SourceX: 51000000 + 10 * i, F.SourceY: 620000000 + 3 * i, F.TRACE_SAMPLE_COUNT: 10}
        f.trace[i] = np.arange(10, dtype=np.float32) + i
)");
    QString out;
    // Fatal, because the cases below need this file.
    ASSERT_EQ(kvtest::runProgram(py, {QStringLiteral("-c"), writer, little}, &out), 0) << out.toStdString();

    struct Case
    {
        QString file;
        bool bigEndian, group;
    };
    const QString lineE = kvtest::sharedTestDataDir() + QStringLiteral("/real/segy/lineE.sgy");
    // Both files are read with both coordinate choices. The byte order has to match the file, as
    // it is an option of the source here and is also passed on to segyio.
    const Case cases[] = {{little, false, true}, {little, false, false}, {lineE, true, false}, {lineE, true, true}};
    for (const Case &c : cases) {
        // Adds the file and the coordinate choice to each failure message of this round.
        SCOPED_TRACE(c.file.toStdString() + (c.group ? " group" : " source"));
        TekKalvoraSourceManager written;
        auto *s = static_cast<TekKvSourceFileSegy *>(written.AddNewSource(TekKvSourceType::stFileSegy));
        s->SetSource(c.file);
        s->SetIsBigEndian(c.bigEndian);
        s->SetUseGroupXYCoords(c.group);
        TProjectRoundTrip project;
        // The options go through the project first, so that the reader below uses the values of
        // the loaded source and not those just set.
        project.Save(written);
        TekKalvoraSourceManager read;
        project.Load(read, 10);
        auto *r = static_cast<TekKvSourceFileSegy *>(read.Items(0));
        // Tests opening by itself: readPositions opens the file a second time with its own QFile
        // and takes only the path and options from the source.
        r->SetOpen(true);
        EXPECT_TRUE(r->Open()) << "a file that exists opens like any data file";

        const auto expected = segyioPositions(py, c.file, c.group, c.bigEndian ? "big" : "little");
        const auto got = readPositions(r->Source(), *r);
        // The sizes must agree before the loop indexes `expected`, and an empty result has to
        // fail, since the loop would then compare nothing and pass.
        ASSERT_EQ(got.size(), expected.size());
        ASSERT_FALSE(got.empty());
        for (size_t i = 0; i < got.size(); ++i) {
            // Neighbouring doubles near 6.2 million are about 1e-9 apart, so 1e-6 allows for
            // rounding in the scaling but not for a position that is off by a centimetre.
            EXPECT_NEAR(got[i].first, expected[i].first, 1e-6) << "trace " << i;
            EXPECT_NEAR(got[i].second, expected[i].second, 1e-6) << "trace " << i;
        }
    }
    // The fixture really tells group from source positions apart.
    EXPECT_NE(segyioPositions(py, little, true, "little")[0], segyioPositions(py, little, false, "little")[0]);
}

// dfs files through the stand-in of the dfs library that the tests build into
// the program folder.
TEST(DHISources, DfsSourceHoldsItsFileOpenUntilClosed)
{
    // Collects the messages shown to the user while it is alive, so the empty list checked at the
    // end covers the good file and both bad ones.
    kvtest::TAnswers answers;
    TdllWrapper::SetLibraryFolder(QString());
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("heads.dfs2"));
    // A grid of 3 by 2 with one item and one time step needs 6 values, which is just what the data
    // line holds.
    kvtest::writeFile(good, "KVFAKEDFS\ntitle Heads\ndelete -1e-35\nfiletype 1\ntimeaxis 3\n"
                            "start 2020-01-02 03:04:05\ntimeunit 1400 sec\ntime 0 3600 1 0\n"
                            "proj UTM-32 500000.0 6200000.0 0\naxis 1000 meter 3 2 0 0 0 0 100 50 1\n"
                            "items 1\nitem 100000 Water_Level Head 1000 m 1\ndata\n1 2 3 4 5 6\n");
    // Item sizes that the file cannot hold: the reader refuses the file.
    const QString oversized = dir.filePath(QStringLiteral("big.dfs2"));
    // 1000 by 1000 asks for a million values where the data line has one. The rest of the header
    // follows the good file's form, so the sizes are what it is refused for.
    kvtest::writeFile(oversized, "KVFAKEDFS\ntitle Big\ndelete -1e-35\nfiletype 1\ntimeaxis 3\n"
                                 "start 2020-01-02 03:04:05\ntimeunit 1400 sec\ntime 0 3600 1 0\n"
                                 "proj UTM-32 0.0 0.0 0\naxis 1000 meter 1000 1000 0 0 0 0 1 1 1\n"
                                 "items 1\nitem 100000 Water_Level Head 1000 m 1\ndata\n1\n");

    TekKvSourceDFS s;
    EXPECT_EQ(s.SourceType(), TekKvSourceType::stDFS);
    s.SetSource(good);
    s.SetOpen(true);
    ASSERT_TRUE(s.Open());
    // The source and the file object behind it each have an open state. Both are checked after
    // each change, since they must not drift apart.
    EXPECT_TRUE(s.DFSFile()->Open());
    // Comes from the "start" line of the file, so opening has read the header and not just found
    // the file.
    EXPECT_EQ(s.DFSFile()->StartDate(), "2020-01-02");
    EXPECT_EQ(s.DFSFile()->NTimeSteps(), 1);
    s.SetOpen(true); // already open: nothing changes
    EXPECT_TRUE(s.Open());
    s.SetOpen(false);
    EXPECT_FALSE(s.Open());
    // DFSFile() still gives an object after closing, one that reports itself closed.
    EXPECT_FALSE(s.DFSFile()->Open());

    for (const QString &bad : {dir.filePath(QStringLiteral("missing.dfs2")), oversized}) {
        SCOPED_TRACE(bad.toStdString());
        // A new source for each file, so that no state of the first failure reaches the second.
        TekKvSourceDFS b;
        b.SetSource(bad);
        b.SetOpen(true);
        EXPECT_FALSE(b.Open());
        EXPECT_FALSE(b.DFSFile()->Open());
    }
    EXPECT_TRUE(answers.Texts.isEmpty()) << "a file that cannot be opened is not reported to the user";
}

TEST(DHISources, PfsSourceOpensAndClosesItsWellFile)
{
    kvtest::TAnswers answers;
    TekKvSourcePFS s;
    EXPECT_EQ(s.SourceType(), TekKvSourceType::stPFS);
    s.SetSource(QDir(kvtest::dataDir()).filePath(QStringLiteral("dhi/wells.pfs")));
    s.SetOpen(true);
    ASSERT_TRUE(s.Open());
    // Zeros to start with, so a GetExtent that answered true without filling them in would fail on
    // minX below.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    EXPECT_TRUE(s.PFSFile()->GetExtent(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 500000.0);
    s.SetOpen(false);
    EXPECT_FALSE(s.Open());
    EXPECT_FALSE(s.PFSFile()->Open());

    TekKvSourcePFS missing;
    // A path that does not exist leaves the source closed, with neither an exception nor a
    // message.
    missing.SetSource(QStringLiteral("/no/such/wells.wel"));
    missing.SetOpen(true);
    EXPECT_FALSE(missing.Open());
    // Without a subtype set the pfs source shows nothing and answers True.
    EXPECT_TRUE(missing.ShowEditor());
    EXPECT_TRUE(answers.Texts.isEmpty());
}

TEST(DHISources, ProjectsCreateEveryClassByItsStoredName)
{
    // The lower-case "tekkvsourcepfs" is there to show that the lookup does not depend on upper
    // and lower case.
    const std::pair<const char *, TekKvSourceType> classes[] = {
        {"TekKvSourceDFS", TekKvSourceType::stDFS},
        {"tekkvsourcepfs", TekKvSourceType::stPFS},
        {"TekKvSourceFileSegy", TekKvSourceType::stFileSegy},
        {"TekKvSourceNimbora", TekKvSourceType::stNb},
        {"TekKvSourceWebService", TekKvSourceType::stWebService}};
    for (const auto &[name, type] : classes) {
        std::unique_ptr<TekKvSource> s = CreateSourceByClassName(QString::fromLatin1(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->SourceType(), type) << name;
        // Compared in lower case, because the source answers with its own spelling of the name and
        // not with the one it was asked for.
        EXPECT_EQ(s->ClassName().toLower(), QString::fromLatin1(name).toLower());
        // The same classes must also be reachable by their type, the way a manager adds a new
        // source.
        EXPECT_NE(TekKalvoraSourceManager::CreateNewSource(type), nullptr) << name;
    }
}

TEST(ServiceSources, SettingsSurviveTheProjectWithoutPasswords)
{
    TekKalvoraSourceManager written;
    // Added as stNbFirebird, while the class itself starts as stNb. The type therefore has to be
    // stored and copied as well, which the checks after loading and after Assign rely on.
    auto *nb = dynamic_cast<TekKvSourceNimbora *>(written.AddNewSource(TekKvSourceType::stNbFirebird));
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(nb->Port(), 50567);
    EXPECT_EQ(nb->UserName(), "KvPublic");
    nb->SetSourceName(QStringLiteral("wells"));
    nb->SetSource(QStringLiteral("nimbora.example.org"));
    // Not the default port, and the one value that loading an older project replaces, so the same
    // saved project serves for both outcomes below.
    nb->SetPort(50505);
    nb->SetUserName(QStringLiteral("ann"));
    nb->SetPassword(QStringLiteral("secret"));
    nb->SetDataType(QStringLiteral("WELLS"));
    nb->SetDataName(QStringLiteral("Wells"));
    nb->SetDataVersion(3);
    // Made of the address, the data name and the data version. The data type does not appear in
    // it.
    EXPECT_EQ(nb->SourceDisplay(), "nimbora.example.org:Wells;3");
    EXPECT_EQ(nb->Source(), "nimbora.example.org") << "a server address is never resolved as a file";
    auto *ws = dynamic_cast<TekKvSourceWebService *>(written.AddNewSource(TekKvSourceType::stWebService));
    ASSERT_NE(ws, nullptr);
    ws->SetSource(QStringLiteral("https://ws.example.org/service"));
    ws->SetUserName(QStringLiteral("bob"));
    // A different password from the first source's, so the search of the document tells which of
    // the two was written.
    ws->SetPassword(QStringLiteral("hunter2"));

    TProjectRoundTrip project;
    project.Save(written);
    for (int i : {0, 1})
        EXPECT_FALSE(kv::xml::findChild(project.SourceNode(i), QStringLiteral("Password")).isNull())
            << "an empty Password element is written";
    EXPECT_EQ(project.Element(0, QStringLiteral("Password")), "");
    // Searches the whole document text, so a password stored under some other element name would
    // be found too.
    EXPECT_FALSE(project.doc.toString().contains(QStringLiteral("secret")));
    EXPECT_FALSE(project.doc.toString().contains(QStringLiteral("hunter2")));

    // The stored port 50505 of the service moves to 50567 only in projects
    // written before container version 9.
    const std::pair<int, int> ports[] = {{8, 50567}, {9, 50505}, {10, 50505}};
    // One saved document is loaded with three versions, so a difference in the port can come only
    // from the version. 8 is the last version that moves the port and 9 the first that keeps it.
    for (const auto &[version, port] : ports) {
        TekKalvoraSourceManager read;
        project.Load(read, version);
        ASSERT_EQ(read.Count(), 2);
        auto *r = dynamic_cast<TekKvSourceNimbora *>(read.Items(0));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Port(), port) << "version " << version;
        EXPECT_EQ(r->SourceType(), TekKvSourceType::stNbFirebird);
        EXPECT_EQ(r->UserName(), "ann");
        EXPECT_EQ(r->Password(), "");
        EXPECT_EQ(r->SourceDisplay(), "nimbora.example.org:Wells;3");
        auto *w = dynamic_cast<TekKvSourceWebService *>(read.Items(1));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Source(), "https://ws.example.org/service");
        EXPECT_EQ(w->UserName(), "bob");
    }

    // Assign copies the service settings.
    TekKvSourceNimbora copy;
    // `nb` belongs to `written`, which is still alive here. The port stays 50505, as copying does
    // not apply the rule for older projects.
    copy.Assign(nb);
    EXPECT_EQ(copy.Port(), 50505);
    EXPECT_EQ(copy.DataVersion(), 3);
    EXPECT_EQ(copy.SourceType(), TekKvSourceType::stNbFirebird);
}

// A cloud source whose service does not answer and a web-service source
// without a service stay closed, offline, and tell why.
TEST(ServiceSources, WithoutTheirServiceStayClosedAndSayWhy)
{
    QStringList log;
    // The log hook set next holds a reference to the local `log`. The saved context must be put
    // back before the test ends, or later sources would write into a list that no longer exists.
    TekSourceContext saved = SourceContext();
    SourceContext().WriteLogLine = [&log](const QString &t) { log << t; };
    kvtest::TAnswers answers;
    TekKvSourceNimbora nb;
    nb.SetSource(QStringLiteral("127.0.0.1"));
    nb.SetPort(1); // nothing listens there
    nb.SetOpen(true);
    EXPECT_FALSE(nb.Open());
    EXPECT_FALSE(nb.OnLine());
    TekKvSourceWebService ws;
    ws.SetOpen(true);
    EXPECT_FALSE(ws.Open());
    EXPECT_FALSE(ws.OnLine());
    // One line for each failed SetOpen, the cloud source first. Fatal, because log[0] is read
    // next.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("SetOpen: 127.0.0.1:")));
    EXPECT_TRUE(log[0].contains(QStringLiteral("does not answer"))) << log[0].toStdString();
    EXPECT_FALSE(nb.LastError().isEmpty());

    EXPECT_FALSE(nb.ShowEditor());
    EXPECT_FALSE(ws.ShowEditor(DefaultSourceSubTypeSet()));
    // The order follows the two ShowEditor calls. As the list holds nothing else, it also shows
    // that the failed SetOpen calls went to the log and not to the user.
    EXPECT_EQ(answers.Texts,
              (QStringList{QStringLiteral("Not available in this version: the cloud source dialog is not installed"),
                           WebServiceSourceUnavailableReason()}));
    SourceContext() = saved;
}
