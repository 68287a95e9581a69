// The source manager, the source base and the project XML of sources.
#include "TestUtils.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourceRemote.h"
#include "kvSourcePassword.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvXmlNode.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SourceContextGuard
{
public:
    SourceContextGuard() : saved(SourceContext()) {}
    ~SourceContextGuard() { SourceContext() = saved; }

private:
    TekSourceContext saved;
};

TEST(SourceTexts, TypesSubtypesAndDatasetTypes)
{
    using T = TekKvSourceType;
    EXPECT_EQ(SourceTypeToString(T::stNbAccess), " Nimbora");
    EXPECT_EQ(SourceTypeToString(T::stKvDAT_Old), "");
    EXPECT_EQ(SourceTypeToString(T::stDirFiles_Old), "None");
    EXPECT_EQ(SourceTypeToString(T::stSpatiaLite), "SpatiaLite");
    EXPECT_EQ(SourceTypeToString(T(200)), "None");
    EXPECT_EQ(SourceSubTypeToString(TekKvSourceSubType::sstSpatiaLiteInterpretation), "SpatiaLite Interpretation");
    EXPECT_EQ(SourceSubTypeToString(TekKvSourceSubType::sstNbPostGreSQL), "Portal");
    EXPECT_EQ(SourceSubTypeToString(TekKvSourceSubType::sstDirFilesLAS), "");
    EXPECT_EQ(DatasetTypeToString(TekKvDatasetType::dstGrid3D), "3D Grid");
    EXPECT_EQ(DatasetTypeToString(TekKvDatasetType::dstDHIWells), "");
    EXPECT_EQ(SourceDomainOf(T::stNbPostGreSQL), TekSourceDomainType::sdtNimbora);
    EXPECT_EQ(SourceDomainOf(T::stOracle), TekSourceDomainType::sdtLocal);
    const TekKvSourceSubTypeSet def = DefaultSourceSubTypeSet();
    EXPECT_FALSE(def.contains(TekKvSourceSubType::sstTmpDB_GDB));
    EXPECT_FALSE(def.contains(TekKvSourceSubType::sstKvDATGrid3D_Old));
    EXPECT_TRUE(def.contains(TekKvSourceSubType::sstSpatiaLiteInterpretation));
}

TEST(SourceManager, NamesAndCreation)
{
    TekKalvoraSourceManager m;
    EXPECT_EQ(TekKalvoraSourceManager::CreateNewSource(TekKvSourceType::stKvDAT_Old), nullptr);
    m.AddNewSource(TekKvSourceType::stAccess)->SetSourceName("wells");
    m.AddNewSource(TekKvSourceType::stCSV)->SetSourceName("Wells1");
    EXPECT_EQ(m.GetUniqueName("Wells"), "Wells2");
    EXPECT_EQ(m.GetUniqueName("Logs"), "Logs");
    EXPECT_EQ(m.GetSource_Name("WELLS"), m.Items(0));
    EXPECT_EQ(m.GetSource_Name(""), nullptr);
    EXPECT_TRUE(m.SourceNameExists("WELLS1", nullptr));
    EXPECT_FALSE(m.SourceNameExists("WELLS1", m.Items(1)));
    EXPECT_EQ(m.SourceTypeCount(TekKvSourceType::stCSV), 1);
    EXPECT_THROW(m.Items(5), EListError);
}

// A cloud source is found by its server and entry, letter case ignored, its
// version exact; a file source with the same text is no cloud source.
TEST(SourceManager, CloudSourcesAreFoundByServerAndEntry)
{
    TekKalvoraSourceManager m;
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(m.AddNewSource(TekKvSourceType::stNbFile));
    ASSERT_NE(cloud, nullptr);
    cloud->SetSource("nimbora.example.invalid");
    cloud->SetDataType("Grid2D");
    cloud->SetDataName("Terrain");
    cloud->SetDataVersion(2);
    TekKvSource *file = m.AddNewSource(TekKvSourceType::stFile);
    file->SetSource("Terrain");
    const struct
    {
        const char *Server, *Type, *Name;
        int Version;
        bool Found;
    } cases[] = {
        {"nimbora.example.invalid", "Grid2D", "Terrain", 2, true},
        {"NIMBORA.example.invalid", "grid2d", "TERRAIN", 2, true},
        {"nimbora.example.invalid", "Grid2D", "Terrain", 1, false},
        {"nimbora.example.invalid", "Grid3D", "Terrain", 2, false},
        {"other.example.invalid", "Grid2D", "Terrain", 2, false},
        {"nimbora.example.invalid", "Grid2D", "Heads", 2, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.GetSource_Nimbora(c.Server, c.Type, c.Name, c.Version), c.Found ? cloud : nullptr)
            << c.Server << " " << c.Type << " " << c.Name << " " << c.Version;
}

TEST(SourceManager, UnusedSourcesGoAfterAYes)
{
    SourceContextGuard guard;
    SourceContext().SourceInUse = [](const QString &n) { return n == "used"; };
    TekKalvoraSourceManager m;
    m.AddNewSource(TekKvSourceType::stFile)->SetSourceName("used");
    m.AddNewSource(TekKvSourceType::stFile)->SetSourceName("free");
    EXPECT_EQ(m.GetNotInUseCount(), 1);
    auto prev = SetMessageDlgHandler([](auto, auto, auto) { return TModalResult::mrNo; });
    m.DeleteAllUnused(true);
    EXPECT_EQ(m.Count(), 2);
    SetMessageDlgHandler([](auto, auto, auto) { return TModalResult::mrYes; });
    m.DeleteAllUnused(true);
    SetMessageDlgHandler(prev);
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.Items(0)->SourceName(), "used");
}

TEST(SourcePaths, ProjectFolderCopyWins)
{
    SourceContextGuard guard;
    QTemporaryDir elsewhere, project;
    kvtest::writeFile(elsewhere.filePath("wells.mdb"), "x");
    kvtest::writeFile(project.filePath("wells.mdb"), "x");
    SourceContext().ProjectDir = [&] { return project.path(); };
    SourceContext().CheckOnline = [] { return true; };
    TekKvSourceAccess s;
    s.SetSource(elsewhere.filePath("wells.mdb"));
    EXPECT_EQ(s.Source(), project.filePath("wells.mdb"));
    EXPECT_TRUE(s.SourceFoundRelative());
    EXPECT_EQ(s.SourceDisplay(), ".." + QString(QDir::separator()) + "wells.mdb");
    EXPECT_EQ(s.PathColor(), clBlue);
    s.MakeRelativePermanent();
    EXPECT_FALSE(s.SourceFoundRelative());
    // Unreachable: red. With CheckOnline off a new source is online without a look at the disk.
    TekKvSourceFile f;
    f.SetSource("/nowhere/x.grd");
    EXPECT_EQ(f.PathColor(), clRed);
    SourceContext().CheckOnline = [] { return false; };
    TekKvSourceFile g;
    g.SetSource("/nowhere/y.grd");
    EXPECT_TRUE(g.OnLine());
    // An ODBC name is never a path.
    TekKvSourceODBC o;
    o.SetSource("wells.mdb");
    EXPECT_FALSE(o.SourceFoundRelative());
}

QDomElement roundTrip(TekKalvoraSourceManager &m, QDomDocument &doc)
{
    QDomElement root;
    doc = kv::xml::newDocument("Kalvora", &root);
    m.SaveXML(doc, root);
    return root;
}

TEST(SourceXml, SaveLoadAndOlderForms)
{
    SourceContextGuard guard;
    QTemporaryDir keys;
    kv::sources::SetPasswordKeyDir(keys.path());
    TekKalvoraSourceManager m;
    auto *fb = static_cast<TekKvSourceFirebird *>(m.AddNewSource(TekKvSourceType::stFirebird));
    fb->SetSourceName("fb");
    fb->SetHostName("127.0.0.1");
    fb->SetDatabase("/data/wells.fdb");
    fb->SetPassword("s3cret!");
    fb->SetSrcMaxLimit(500);
    auto *csv = m.AddNewSource(TekKvSourceType::stCSV);
    csv->SetSourceName("points");
    QDomDocument doc;
    QDomElement root = roundTrip(m, doc);
    const QString xml = doc.toString();
    EXPECT_FALSE(xml.contains("s3cret!")) << "clear-text password in the project";
    EXPECT_TRUE(xml.contains("<ClassName>TekKvSourceFirebird</ClassName>"));

    TekKalvoraSourceManager loaded;
    loaded.LoadXML(doc, root, '.');
    ASSERT_EQ(loaded.Count(), 2);
    auto *fb2 = dynamic_cast<TekKvSourceFirebird *>(loaded.Items(0));
    ASSERT_NE(fb2, nullptr);
    EXPECT_EQ(fb2->Password(), "s3cret!");
    EXPECT_EQ(fb2->Source(), "127.0.0.1:/data/wells.fdb");
    EXPECT_EQ(fb2->SrcMaxLimit(), 500);
    EXPECT_NE(dynamic_cast<TekKvSourceCSV *>(loaded.Items(1)), nullptr);

    // Another user (another secret) cannot read it: the password must be entered again.
    QTemporaryDir otherKeys;
    kv::sources::SetPasswordKeyDir(otherKeys.path());
    TekKalvoraSourceManager other;
    other.LoadXML(doc, root, '.');
    auto *fb3 = dynamic_cast<TekKvSourceFirebird *>(other.Items(0));
    EXPECT_TRUE(fb3->PasswordNeedsEntry());
    EXPECT_EQ(fb3->Password(), "");
    kv::sources::SetPasswordKeyDir(keys.path());

    // Version 1 names, older class names, clear-text passwords, version-8 Firebird paths.
    const QByteArray old = R"(<Kalvora><Connections>
      <Source><ClassName>TekKvSourceTextTable</ClassName><ConnectionName>pts</ConnectionName><ConnectionSubType>12</ConnectionSubType></Source>
      <Source><ClassName>TekKvSourceUnknown</ClassName></Source>
      <Source><ClassName>TekKvSourceInterbase</ClassName><ConnectionName>ib</ConnectionName><Source>C:\models\wells.fdb</Source><Password>plain</Password></Source>
    </Connections></Kalvora>)";
    QDomDocument oldDoc;
    ASSERT_TRUE(kv::xml::parseDocument(old, oldDoc));
    SourceContext().KvMODVersionRead = [] { return 1; };
    TekKalvoraSourceManager v1;
    v1.LoadXML(oldDoc, oldDoc.documentElement(), '.');
    ASSERT_EQ(v1.Count(), 2);
    EXPECT_EQ(v1.Items(0)->SourceName(), "pts");
    EXPECT_EQ(v1.Items(0)->SourceSubType(), TekKvSourceSubType::sstCSVCSV);
    auto *ib = dynamic_cast<TekKvSourceFirebird *>(v1.Items(1));
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib->Password(), "plain");
    EXPECT_EQ(ib->Database(), "C:\\models\\wells.fdb");
    EXPECT_EQ(ib->SourceOrig(), "127.0.0.1:C:\\models\\wells.fdb");
    // Saved again: the current element names.
    SourceContext().KvMODVersionRead = [] { return 10; };
    QDomDocument again;
    roundTrip(v1, again);
    EXPECT_TRUE(again.toString().contains("<Sources>"));
    EXPECT_TRUE(again.toString().contains("<SourceName>pts</SourceName>"));
    EXPECT_FALSE(again.toString().contains("plain"));
}

TEST(SourcePassword, WindowsBlobAsksAgain)
{
    QString pwd;
    EXPECT_EQ(kv::sources::UnprotectPassword(
                  "01000000D08C9DDF0115D1118C7A00C04FC297EB0100000012345678901234567890123456789012", pwd),
              kv::sources::TPasswordRead::prUnreadable);
    EXPECT_EQ(kv::sources::UnprotectPassword("KVPW1:AAAA", pwd), kv::sources::TPasswordRead::prUnreadable);
    EXPECT_EQ(pwd, "");
}

TEST(CsvSource, SchemaIniAndFileNameRules)
{
    QTemporaryDir dir;
    kvtest::writeFile(dir.filePath("wells.csv"), "ID;X;Y\n1;10.5;20\n2;11;21.25\n");
    TekKvSourceCSV s;
    s.SetSource(dir.filePath("wells.csv"));
    const QString ini = QString::fromUtf8(kvtest::readFile(dir.filePath("schema.ini")));
    EXPECT_TRUE(ini.contains("Format=Delimited(;)"));
    EXPECT_TRUE(ini.contains("DecimalSymbol=."));
    EXPECT_EQ(s.GetDelimiter(), ';');
    s.SetDelimiter('|');
    EXPECT_EQ(s.GetDelimiter(), '|');
    s.SetDelimiter(';');
    EXPECT_TRUE(s.GetConnectionString().contains(QDir(dir.path()).path() + "/;"));
    QStringList fields;
    s.GetFieldNames(fields, "ignored");
    EXPECT_EQ(fields, QStringList({"ID", "X", "Y"}));
    auto q = s.GetQuery();
    q->SQL() << "SELECT SUM(Y) AS S FROM [wells.csv]";
    q->Open();
    EXPECT_DOUBLE_EQ(q->AsFloat("S"), 41.25);

    bool asked = false;
    auto prev = SetMessageDlgHandler([&](auto, auto, auto) {
        asked = true;
        return TModalResult::mrOk;
    });
    TekKvSourceCSV bad;
    bad.SetSource(dir.filePath("my wells.csv"));
    SetMessageDlgHandler(prev);
    EXPECT_TRUE(asked);
    EXPECT_EQ(bad.SourceOrig(), dir.filePath("my wells.csv"));
    EXPECT_FALSE(QString::fromUtf8(kvtest::readFile(dir.filePath("schema.ini"))).contains("my wells"));
}

TEST(SourceConnections, FailuresAreShownAndLoggedNotRaised)
{
    SourceContextGuard guard;
    QStringList log, shown;
    SourceContext().WriteLogLine = [&](const QString &l) { log << l; };
    auto prev = SetMessageDlgHandler([&](const QString &t, auto, auto) {
        shown << t;
        return TModalResult::mrOk;
    });
    QTemporaryDir dir;
    kvtest::writeFile(dir.filePath("broken.mdb"), "no access file");
    TekKvSourceAccess a;
    a.SetSource(dir.filePath("broken.mdb"));
    a.SetOpen(true);
    EXPECT_FALSE(a.GetOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Unable to connect to the database. Error reported :\n"));
    EXPECT_EQ(log.filter("SetOpen: ").size(), 3);
    TekKvSourceODBC o;
    o.SetSource("kv_no_such_dsn");
    EXPECT_FALSE(o.OnLine());
    EXPECT_EQ(shown.size(), 2);
    SetMessageDlgHandler(prev);
    // The schema of an Oracle source is a name, never SQL.
    TekKvSourceOracle ora;
    ora.SetSchema("JUP\"; DROP TABLE X; --");
    EXPECT_EQ(ora.SchemaStatement(), "ALTER SESSION SET CURRENT_SCHEMA = \"JUP\"\"; DROP TABLE X; --\"");
    ora.SetHostName("db.example");
    ora.SetDatabase("ORCL");
    EXPECT_EQ(ora.Source(), "db.example:1521/ORCL");
    // First-record statements per type.
    QStringList sql;
    TekKvSourceFirebird fb;
    fb.BuildFirstRecordSQL("WELLS", sql);
    EXPECT_EQ(sql, QStringList{"SELECT First 1 * FROM \"WELLS\""});
    ora.BuildFirstRecordSQL("WELLS", sql);
    EXPECT_EQ(sql, QStringList({"SELECT * FROM WELLS", "WHERE ROWNUM = 1"}));
    TekKvSourceCSV csv;
    csv.SetSource(dir.filePath("pts.csv"));
    csv.BuildFirstRecordSQL("ignored", sql);
    EXPECT_EQ(sql, QStringList{"SELECT TOP 1 * FROM [pts.csv]"});
}

} // namespace

#include "kvSourceASCII.h"

namespace {

// The text of the first element of that name below the node.
QString firstText(const QDomElement &ANode, const QString &AName)
{
    return ANode.elementsByTagName(AName).item(0).toElement().text();
}

} // namespace

// A stored password that cannot be read on this machine goes back into the
// project file as it was, until the user types a new one.
TEST(SourceXml, UnreadablePasswordsAreKeptUntilANewOneIsTyped)
{
    SourceContextGuard guard;
    QTemporaryDir keys, otherKeys;
    struct Kind
    {
        const char *Name;
        TekKvSourceType Type;
        const char *Element;
        std::function<void(TekKvSource *, const QString &)> Set;
    } kinds[] = {
        {"Firebird", TekKvSourceType::stFirebird, "Password",
         [](TekKvSource *s, const QString &p) { static_cast<TekKvSourceDBX *>(s)->SetPassword(p); }},
        {"text file", TekKvSourceType::stASCIIFile, "FDBPwd",
         [](TekKvSource *s, const QString &p) { static_cast<TekKvSourceASCII *>(s)->SourceASCIISettings().DBPwd = p; }},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.Name);
        kv::sources::SetPasswordKeyDir(keys.path());
        TekKalvoraSourceManager m;
        TekKvSource *s = m.AddNewSource(k.Type);
        ASSERT_NE(s, nullptr);
        s->SetSourceName("src");
        k.Set(s, "s3cret!");
        QDomDocument doc;
        QDomElement root = roundTrip(m, doc);
        const QString stored = firstText(root, k.Element);
        ASSERT_TRUE(stored.startsWith("KVPW1:")) << stored.toStdString();

        // Here the password cannot be read: saving again keeps the stored form,
        // also after the editor hands back an empty entry.
        kv::sources::SetPasswordKeyDir(otherKeys.path());
        TekKalvoraSourceManager other;
        other.LoadXML(doc, root, '.');
        ASSERT_EQ(other.Count(), 1);
        if (auto *dbx = dynamic_cast<TekKvSourceDBX *>(other.Items(0)))
            dbx->SetPassword("");
        QDomDocument doc2;
        QDomElement root2 = roundTrip(other, doc2);
        EXPECT_EQ(firstText(root2, k.Element), stored);
        // Back on the first machine it still reads.
        kv::sources::SetPasswordKeyDir(keys.path());
        TekKalvoraSourceManager back;
        back.LoadXML(doc2, root2, '.');
        QString pwd;
        EXPECT_EQ(kv::sources::UnprotectPassword(firstText(root2, k.Element), pwd),
                  kv::sources::TPasswordRead::prProtected);
        EXPECT_EQ(pwd, "s3cret!");

        // A typed password replaces it.
        kv::sources::SetPasswordKeyDir(otherKeys.path());
        k.Set(other.Items(0), "typed");
        QDomDocument doc3;
        QDomElement root3 = roundTrip(other, doc3);
        EXPECT_EQ(kv::sources::UnprotectPassword(firstText(root3, k.Element), pwd),
                  kv::sources::TPasswordRead::prProtected);
        EXPECT_EQ(pwd, "typed");
    }
    kv::sources::SetPasswordKeyDir(keys.path());
}

// An ODBC connection string's password: protected in the project file, the
// same string after loading, and masked in every log line.
TEST(SourceXml, OdbcPasswordIsProtectedAndNeverLogged)
{
    SourceContextGuard guard;
    QTemporaryDir keys;
    kv::sources::SetPasswordKeyDir(keys.path());
    struct Case
    {
        const char *Connection;
        const char *Secret;
    } cases[] = {
        {"DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1;UID=sa;PWD=Plain-s3cret", "Plain-s3cret"},
        {"DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1;UID=sa;pwd={br;ace}}d-s3cret};DATABASE=x", "br;ace"},
        {"Driver=FreeTDS;Server=127.0.0.1;Port=1;User=sa;Password=Other-s3cret", "Other-s3cret"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Connection);
        TekKalvoraSourceManager m;
        auto *o = static_cast<TekKvSourceODBC *>(m.AddNewSource(TekKvSourceType::stODBC));
        ASSERT_NE(o, nullptr);
        o->SetSourceName("odbc");
        o->SetSource(c.Connection);
        QDomDocument doc;
        QDomElement root = roundTrip(m, doc);
        EXPECT_FALSE(doc.toString().contains(c.Secret)) << doc.toString().toStdString();
        EXPECT_TRUE(doc.toString().contains("KVPW1:"));
        TekKalvoraSourceManager loaded;
        loaded.LoadXML(doc, root, '.');
        ASSERT_EQ(loaded.Count(), 1);
        EXPECT_EQ(loaded.Items(0)->Source(), c.Connection);

        // A failed connection logs the source and the connection string.
        QStringList log;
        SourceContext().WriteLogLine = [&log](const QString &l) { log << l; };
        auto answers = SetMessageDlgHandler([](auto, auto, auto) { return TModalResult::mrOk; });
        loaded.Items(0)->SetOpen(true);
        SetMessageDlgHandler(answers);
        EXPECT_GE(log.size(), 2);
        for (const QString &l : log)
            EXPECT_FALSE(l.contains(c.Secret)) << l.toStdString();
        EXPECT_TRUE(log.join('\n').contains("127.0.0.1"));
    }
    // An older project's clear-text password still loads.
    EXPECT_EQ(kv::sources::UnprotectConnectionPassword("DSN=x;PWD=old"), "DSN=x;PWD=old");
    EXPECT_EQ(kv::sources::MaskConnectionPassword("SetOpen: Source: DSN=x;PWD=old;UID=u"),
              "SetOpen: Source: DSN=x;PWD=***;UID=u");
}
