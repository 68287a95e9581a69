// The SOAP web service's client against a stand-in service on the loopback:
// the envelopes it sends, the user validation, the lists, the project and
// grid downloads, and the refusals of hostile replies and unsafe addresses.
#include "StubSoapService.h"
#include "TestAnswers.h"
#include "kvRestResources.h"
#include "kvServiceSoap.h"
#include "kvWebService.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

// Builds a zip archive in a temporary folder and returns its bytes, or an empty array when the
// archive or an entry cannot be opened. Entry names are handed over as given, so a test can ask
// for one such as "../evil.grd".
QByteArray WsZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    QByteArray bytes;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.zip"));
    {
        // The block ends the archive's life before the file is read back: a zip's central
        // directory is written on closing, and without it the bytes are no usable archive.
        QuaZip zip(name);
        if (!zip.open(QuaZip::mdCreate))
            return {};
        for (const auto &entry : AEntries) {
            QuaZipFile f(&zip);
            if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
                return {};
            f.write(entry.second);
            f.close();
        }
        zip.close();
    }
    QFile f(name);
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    return bytes;
}

// Lists the files below a folder as sorted relative paths, so a test can compare the whole content
// with one list. Hidden files count too; empty folders do not show.
QStringList WsFilesUnder(const QString &AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(AFolder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Gives each test a started service, a client and two empty folders. The folders lie two levels
// below Box, so a name like "../../outside.kvmod" that was followed from the download folder would
// land in Box itself, where WsFilesUnder(Box.path()) still finds it.
class WebServiceClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running against a service without a
        // port.
        ASSERT_TRUE(Stub.Start());
        Download = Box.filePath(QStringLiteral("box/download"));
        Temp = Box.filePath(QStringLiteral("box/temp"));
        QDir().mkpath(Download);
        QDir().mkpath(Temp);
        Client.SetFolders(Download, Temp);
    }

    QTemporaryDir Box;
    QString Download;
    QString Temp;
    // Declared before Client, so the service is still there while the client is destroyed.
    TStubSoapService Stub;
    TekKvWebService Client;
};

} // namespace

// Rows are texts separated by semicolons. Too few fields make the parser return False, whereas a
// full row with an unreadable number or date raises EConvertError.
TEST(WebServiceLists, EntriesNeedAllTheirFieldsAndReadNumbersLeniently)
{
    TWSProjectEntry p;
    EXPECT_FALSE(ParseWSProjectEntry(QStringLiteral("1;A;B;01-02-2020;5"), p)) << "five fields are skipped";
    // Blanks around the fields are dropped and a seventh field is ignored. Dates are
    // day-month-year: 3-11-2021 14:05 is the 3rd of November, five past two in the afternoon.
    ASSERT_TRUE(ParseWSProjectEntry(QStringLiteral(" 7 ; Ribe ; Models ; 3-11-2021 14:05 ; 812 ; Owner ; extra"), p));
    EXPECT_EQ(p.ID, 7);
    EXPECT_EQ(p.Name, QStringLiteral("Ribe"));
    EXPECT_EQ(p.Date, QDateTime(QDate(2021, 11, 3), QTime(14, 5)));
    EXPECT_EQ(p.SizeKB, 812);
    EXPECT_EQ(p.Role, QStringLiteral("Owner"));
    // Six fields are present in both rows, so the count passes and the content fails: first an ID
    // that is no number, then a date in year-first order.
    EXPECT_THROW(ParseWSProjectEntry(QStringLiteral("x;A;B;01-02-2020;5;R"), p), EConvertError);
    EXPECT_THROW(ParseWSProjectEntry(QStringLiteral("1;A;B;2020/02/01;5;R"), p), EConvertError);

    const QString grid17 = QStringLiteral("1;g;N;G;D;01-01-2020;02-01-2020;3;f.grd;1;2;3;4;10;20;0.5");
    TWSGridEntry g;
    EXPECT_FALSE(ParseWSGridEntry(grid17, g)) << "seventeen fields are skipped";
    // The row has eighteen fields. "1 234,5" loses its blank and takes the comma as the decimal
    // point, giving 1234.5. MinY comes from the twelfth field, 3000 after its tab is trimmed;
    // reading the eleventh instead would give 2000.
    ASSERT_TRUE(ParseWSGridEntry(
        QStringLiteral("4;{ab-12};Top;Geo;Desc;01-01-2020 10:00:30;garbage;3;top.grd;1 234,5;2000;\t3000 ;4000;10;20;"
                       "0,5;;Reader"),
        g));
    EXPECT_EQ(g.GUID, QStringLiteral("{ab-12}"));
    EXPECT_DOUBLE_EQ(g.MinX, 1234.5);
    EXPECT_DOUBLE_EQ(g.MinY, 3000);
    EXPECT_DOUBLE_EQ(g.CellSizeX, 0.5);
    EXPECT_DOUBLE_EQ(g.CellSizeY, 0) << "an empty number reads as 0";
    // Unlike the project row's date above, which raises, this one is left invalid and the rest of
    // the row is kept.
    EXPECT_FALSE(g.DateModify.isValid()) << "an unreadable DateModify leaves the row";
    EXPECT_EQ(g.Date, QDateTime(QDate(2020, 1, 1), QTime(10, 0, 30)));
    EXPECT_EQ(g.Role, QStringLiteral("Reader"));
}

// Slashes, backslashes and a drive prefix are cut on whatever platform the test runs, because the
// name comes from the server's side. An empty result means that no file name was left, and the
// project download below refuses such a name.
TEST(WebServiceNames, ServerFileNamesKeepOnlyTheirLastComponent)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral(" abc.grd "), QStringLiteral("abc.grd")},
        {QStringLiteral("../../outside.kvmod"), QStringLiteral("outside.kvmod")},
        {QStringLiteral("..\\..\\outside.kvmod"), QStringLiteral("outside.kvmod")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:evil.kvmod"), QStringLiteral("evil.kvmod")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("sub/"), QString()},
    };
    for (const auto &[given, kept] : cases)
        EXPECT_EQ(KvServerFileNamePart(given), kept) << given.toStdString();
}

TEST(WebServiceAddresses, PlainHttpIsRefusedOutsideTheLoopback)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("https://ws.example.org/KvWS/service.asmx"), true},
        {QStringLiteral("http://127.0.0.1:8080/KvWS/service.asmx"), true},
        {QStringLiteral("http://localhost/KvWS/service.asmx"), true},
        {QStringLiteral("http://ws.example.org/KvWS/service.asmx"), false},
        {QStringLiteral("ftp://ws.example.org/KvWS/service.asmx"), false},
        {QStringLiteral("https:///KvWS/service.asmx"), false},
    };
    for (const auto &[url, safe] : cases)
        EXPECT_EQ(KvIsSafeServiceUrl(url), safe) << url.toStdString();

    // The client says so and sends nothing.
    kvtest::TAnswers answers;
    TekKvWebService client;
    QString file;
    // Both calls fail, but together they give a single message, which points the user to https.
    EXPECT_FALSE(client.ServiceAlive(QStringLiteral("http://ws.example.org/KvWS/service.asmx")));
    EXPECT_FALSE(client.DownloadProject(QStringLiteral("http://ws.example.org/KvWS/service.asmx"),
                                        QStringLiteral("KvPublic"), QString(), QStringLiteral("1"), file));
    // Fatal on purpose, since the next line reads the first text.
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("https://"))) << answers.Texts[0].toStdString();
}

// Checks both directions of the wire: what the service records of a call, and what the client
// makes of the reply, be it a result, a fault or an empty text.
TEST_F(WebServiceClient, CallsAreDocumentLiteralEnvelopesInTheServiceNamespace)
{
    Stub.Results[QStringLiteral("KvServiceAlive")] = QStringLiteral("alive");
    Stub.Results[QStringLiteral("KvGetProjectList")] =
        TStubSoapService::Strings({QStringLiteral("1;A & B;<d>;01-01-2020;5;R")});
    EXPECT_TRUE(Client.ServiceAlive(Stub.Url()));
    // Used up before the next call is sent, because recording that one may move the elements of
    // Calls.
    const TStubSoapService::TCall *alive = Stub.Find(QStringLiteral("KvServiceAlive"));
    ASSERT_TRUE(alive);
    // The action is the namespace with the operation's name put directly behind it; the operation
    // element carries the same namespace.
    EXPECT_EQ(alive->SoapAction, ServiceSoap::ServiceNamespace() + QStringLiteral("KvServiceAlive"));
    EXPECT_EQ(alive->Namespace, ServiceSoap::ServiceNamespace());
    EXPECT_EQ(alive->Target, QStringLiteral("/KvWS/service.asmx"));

    // Parameters in their order, texts escaped and read back whole.
    ServiceSoap soap(Stub.Url());
    // The arguments hold the characters XML reserves. They are escaped by the client and read back
    // by the service's XML parser, so a missed or doubled escape shows as a different text. The
    // reply's "A & B;<d>" makes the same trip the other way.
    const ArrayOfString list = soap.KvGetProjectList(QStringLiteral("user <&>"), QStringLiteral("p\"w'd"));
    const TStubSoapService::TCall *call = Stub.Find(QStringLiteral("KvGetProjectList"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->ParamOrder, QStringList({QStringLiteral("Username"), QStringLiteral("Pwd")}));
    EXPECT_EQ(call->Params.value(QStringLiteral("Username")), QStringLiteral("user <&>"));
    EXPECT_EQ(call->Params.value(QStringLiteral("Pwd")), QStringLiteral("p\"w'd"));
    EXPECT_EQ(list, QStringList({QStringLiteral("1;A & B;<d>;01-01-2020;5;R")}));

    // A fault reaches the caller with its text; an empty alive text means down.
    Stub.Faults[QStringLiteral("KvGetProjectList")] = QStringLiteral("Database offline");
    try {
        // The Results entry from above is still set, but the fault comes first in the service.
        // ADD_FAILURE lets the test go on to its last check, where FAIL would leave it.
        soap.KvGetProjectList(QString(), QString());
        ADD_FAILURE() << "a fault was taken as an answer";
    } catch (const EKvWebServiceError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Database offline"));
    }
    Stub.Results[QStringLiteral("KvServiceAlive")] = QString();
    // The service does answer here, with status 200, so it is the empty text alone that counts as
    // down.
    EXPECT_FALSE(Client.ServiceAlive(Stub.Url()));
}

// The last argument decides whether a refusal is told to the user; the returned value is the same
// either way.
TEST_F(WebServiceClient, ValidateUserTellsEachRefusalOnlyWhenAsked)
{
    struct TCase
    {
        QString Answer;
        bool Valid;
        QString Message;
    };
    // Just "1" is a valid login. "-2" and "-1" have messages that name the user, while other
    // numbers such as 0 and 2 share the general one, so a positive number is not enough.
    const std::vector<TCase> cases = {
        {QStringLiteral("1"), true, QString()},
        {QStringLiteral("-2"), false, QStringLiteral("Invalid user name: bob")},
        {QStringLiteral("-1"), false, QStringLiteral("Invalid password for user: bob")},
        {QStringLiteral("0"), false, QStringLiteral("Invalid service login")},
        {QStringLiteral("2"), false, QStringLiteral("Invalid service login")},
    };
    for (const TCase &c : cases) {
        // With this entry the service skips its own comparison of the login, so "bob" gets
        // whichever answer the case wants.
        Stub.Results[QStringLiteral("KvValidateUser")] = c.Answer;
        {
            // The block ends this recorder before the silent half starts its own, so the texts of
            // the two calls are not mixed.
            kvtest::TAnswers answers;
            EXPECT_EQ(Client.ValidateUser(Stub.Url(), QStringLiteral("bob"), QStringLiteral("pw"), true), c.Valid);
            EXPECT_EQ(answers.Texts, c.Message.isEmpty() ? QStringList() : QStringList{c.Message})
                << c.Answer.toStdString();
        }
        kvtest::TAnswers silent;
        EXPECT_EQ(Client.ValidateUser(Stub.Url(), QStringLiteral("bob"), QStringLiteral("pw"), false), c.Valid);
        EXPECT_TRUE(silent.Texts.isEmpty());
    }
    // The service down: False, with the failure's text only when asked.
    TekKvWebService client;
    // Port 1 of the loopback stands for a service that is down; the test relies on nothing
    // listening there.
    const QString down = QStringLiteral("http://127.0.0.1:1/KvWS/service.asmx");
    kvtest::TAnswers answers;
    EXPECT_FALSE(client.ValidateUser(down, QStringLiteral("bob"), QString(), false));
    EXPECT_TRUE(answers.Texts.isEmpty());
    EXPECT_FALSE(client.ValidateUser(down, QStringLiteral("bob"), QString(), true));
    // The same recorder serves both calls: still empty after the silent one, it holds one text
    // after the second.
    EXPECT_EQ(answers.Texts.size(), 1);
}

// KvValidateUser has no Results entry here, so the service itself compares the login with the
// accepted user and password.
TEST_F(WebServiceClient, ListsAskTheLoginUntilTheServiceAcceptsOrTheUserCancels)
{
    Stub.AcceptedUser = QStringLiteral("ann");
    Stub.AcceptedPassword = QStringLiteral("secret");
    Stub.Results[QStringLiteral("KvGetProjectList")] =
        TStubSoapService::Strings({QStringLiteral("1;A;B;01-01-2020;5;R")});
    // The passwords the simulated user types, taken from the front. Once they are used up, the
    // login window counts as cancelled.
    QStringList tries = {QStringLiteral("wrong"), QStringLiteral("secret")};
    TWebServiceUi ui;
    int asked = 0;
    // Returning false is the cancel. It happens before the count and before the user and password
    // are touched, so those keep their values.
    ui.AskLogin = [&](const QString &, QString &AUser, QString &APassword) {
        if (tries.isEmpty())
            return false;
        ++asked;
        AUser = QStringLiteral("ann");
        APassword = tries.takeFirst();
        return true;
    };
    TekKvWebService client(nullptr, ui);
    kvtest::TAnswers answers;
    QString user;
    QString password;
    // Starts with an old entry, to show that the call replaces the list's content instead of
    // adding to it.
    ArrayOfString list{QStringLiteral("stale")};
    EXPECT_TRUE(client.GetProjectList(Stub.Url(), user, password, list));
    // "wrong" is refused with one message and the question comes again; "secret" is accepted. The
    // empty user and password the call started with give no message of their own.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Invalid password for user: ann")});
    EXPECT_EQ(user, QStringLiteral("ann"));
    EXPECT_EQ(password, QStringLiteral("secret"));
    EXPECT_EQ(list.size(), 1);
    // The list is asked for with the accepted password, not with the first one typed, and the
    // caller's variables hold the same login afterwards.
    EXPECT_EQ(Stub.Find(QStringLiteral("KvGetProjectList"))->Params.value(QStringLiteral("Pwd")),
              QStringLiteral("secret"));

    // A cancelled login: False and an empty list.
    list = {QStringLiteral("stale")};
    // No passwords are left, so a question for the login is now answered with a cancel. The list
    // has to come back empty, or the caller could take the old entry for an answer.
    EXPECT_FALSE(client.GetGridList(Stub.Url(), user, password, list));
    EXPECT_TRUE(list.isEmpty());
}

// The file name comes from the service's reply. The client keeps its last component and writes
// below the download folder, or refuses the download when nothing is left of the name.
TEST_F(WebServiceClient, ProjectsAreWrittenOnlyInsideTheDownloadFolder)
{
    const QByteArray project = "KvMOD project bytes";
    struct TCase
    {
        QString ServerName;
        QString Stored; // empty: refused
    };
    // A path in the name is cut off, not refused: "../../outside.kvmod" is stored as
    // outside.kvmod. The backslash case has a name of its own, so the file of the case before
    // cannot make it pass.
    const std::vector<TCase> cases = {
        {QStringLiteral(" Ribe.kvmod "), QStringLiteral("Ribe.kvmod")},
        {QStringLiteral("../../outside.kvmod"), QStringLiteral("outside.kvmod")},
        {QStringLiteral("..\\..\\outside2.kvmod"), QStringLiteral("outside2.kvmod")},
        {QStringLiteral(".."), QString()},
    };
    for (const TCase &c : cases) {
        Stub.Results[QStringLiteral("KvProjGetProject")] = TStubSoapService::ProjectReturn(project, c.ServerName);
        kvtest::TAnswers answers;
        QString file;
        const bool ok =
            Client.DownloadProject(Stub.Url(), QStringLiteral("KvPublic"), QString(), QStringLiteral(" 42 "), file);
        // Success is expected exactly where the case names a stored file.
        EXPECT_EQ(ok, !c.Stored.isEmpty()) << c.ServerName.toStdString();
        if (ok) {
            EXPECT_EQ(file, QDir(Download).filePath(c.Stored));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), project);
        } else {
            // A refused name is told once.
            EXPECT_EQ(answers.Texts.size(), 1);
        }
        // Checked for the refused name too: the name arrives with the reply, so the call has been
        // made by then. The blanks of " 42 " are trimmed before sending.
        EXPECT_EQ(Stub.Find(QStringLiteral("KvProjGetProject"))->Params.value(QStringLiteral("ProjID")),
                  QStringLiteral("42"));
    }
    // Nothing anywhere but in the download folder.
    EXPECT_EQ(WsFilesUnder(Box.path()),
              QStringList({QStringLiteral("box/download/Ribe.kvmod"), QStringLiteral("box/download/outside.kvmod"),
                           QStringLiteral("box/download/outside2.kvmod")}));

    // The service's own refusal, and an ID that is no integer.
    Stub.Results[QStringLiteral("KvProjGetProject")] =
        TStubSoapService::ProjectReturn({}, {}, 3, QStringLiteral("No access to project 42"));
    kvtest::TAnswers answers;
    QString file;
    // The reply has result code 3, no bytes and no file name. The client passes on the service's
    // own Result text.
    EXPECT_FALSE(Client.DownloadProject(Stub.Url(), QStringLiteral("KvPublic"), QString(), QStringLiteral("42"), file));
    // The message quotes '4x', which the service's prepared text does not contain, so it is the
    // client that rejects the ID.
    EXPECT_FALSE(Client.DownloadProject(Stub.Url(), QStringLiteral("KvPublic"), QString(), QStringLiteral("4x"), file));
    ASSERT_EQ(answers.Texts.size(), 2);
    EXPECT_EQ(answers.Texts[0], QStringLiteral("No access to project 42"));
    EXPECT_TRUE(answers.Texts[1].contains(QStringLiteral("'4x'")));
}

// A cancel and a failure both return False. The caller tells them apart by Cancelled(), and a
// cancel leaves neither a message nor a file.
TEST_F(WebServiceClient, CancelInTheStatusWindowEndsTheDownloadWithoutAMessage)
{
    struct TStopAtOnce : IWebServiceProgress
    {
        // The list belongs to the test, because the progress object is handed over in a unique_ptr
        // and may be gone before the test looks at what it saw.
        QStringList *Seen;
        explicit TStopAtOnce(QStringList *ASeen) : Seen(ASeen) {}
        void Start(const QString &AService, const QString &AStatus, const QString &ATitle, const QString &) override
        {
            *Seen << AService << AStatus << ATitle;
        }
        void Update(int, const QString &) override {}
        // True from the first question on, as if the user had pressed Cancel when the window
        // opened.
        bool Stopped() const override { return true; }
    };
    QStringList seen;
    TWebServiceUi ui;
    // The client takes its status window from this factory, so the test needs no real window.
    ui.MakeProgress = [&seen]() -> std::unique_ptr<IWebServiceProgress> {
        return std::make_unique<TStopAtOnce>(&seen);
    };
    TekKvWebService client(nullptr, ui);
    client.SetFolders(Download, Temp);
    // 200000 bytes become 266668 characters of base64, so there is a sizeable transfer to break
    // off.
    Stub.Results[QStringLiteral("KvProjGetProject")] =
        TStubSoapService::ProjectReturn(QByteArray(200000, 'x'), QStringLiteral("big.kvmod"));
    kvtest::TAnswers answers;
    QString file;
    EXPECT_FALSE(client.DownloadProject(Stub.Url(), QStringLiteral("KvPublic"), QString(), QStringLiteral("1"), file));
    EXPECT_TRUE(client.Cancelled());
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('|').toStdString();
    EXPECT_TRUE(WsFilesUnder(Box.path()).isEmpty());
    // Exactly these three texts also mean that Start ran once.
    EXPECT_EQ(seen, QStringList({QStringLiteral("Service: ") + Stub.Url(),
                                 QStringLiteral("Server is preparing project for download"),
                                 QStringLiteral("Downloading Web Project - Please Wait!")}));
}

// The reply holds a zip archive, the name the grid is to get, and the server's path of the file
// inside the archive. The client stores the archive, looks for the entry and writes it under the
// new name.
TEST_F(WebServiceClient, GridsAreUnpackedOnlyInsideTheTemporaryFolder)
{
    const QByteArray grid = "DSAA\n2 2\n0 1\n0 1\n0 1\n0 1\n0 1\n";
    // The entry is found by the last component of "C:\srv\tmp123.grd" and ends up as abc.grd, with
    // the blanks of the given name trimmed.
    Stub.Results[QStringLiteral("KvGetGRID")] =
        TStubSoapService::GridReturn(WsZip({{QStringLiteral("tmp123.grd"), grid}}), QStringLiteral(" abc.grd "),
                                     QStringLiteral("C:\\srv\\tmp123.grd"));
    kvtest::TAnswers answers;
    QString file;
    ASSERT_TRUE(Client.DownloadGrid(Stub.Url(), QStringLiteral("KvPublic"), QString(), QStringLiteral(" {g-1} "), file,
                                    1, 2.5, -3, 4))
        << answers.Texts.join('|').toStdString();
    EXPECT_EQ(file, QDir(Temp).filePath(QStringLiteral("abc.grd")));
    // The archive stays beside the grid, named after it with the ending zip.
    EXPECT_EQ(WsFilesUnder(Box.path()),
              QStringList({QStringLiteral("box/temp/abc.grd"), QStringLiteral("box/temp/abc.zip")}));
    const TStubSoapService::TCall *call = Stub.Find(QStringLiteral("KvGetGRID"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Params.value(QStringLiteral("KvGUID")), QStringLiteral("{g-1}"));
    // The extent is passed as xmin, xmax, ymin, ymax, so 2.5 must arrive as xmax and -3 as ymin;
    // exchanged pairs would show here. The values are compared as numbers, which leaves the client
    // free in how it writes them.
    EXPECT_EQ(call->Params.value(QStringLiteral("xmax")).toDouble(), 2.5);
    EXPECT_EQ(call->Params.value(QStringLiteral("ymin")).toDouble(), -3);

    // An archive with an entry outside its folder is refused before anything is unpacked.
    QDir(Temp).removeRecursively();
    // The folder starts empty again, so the grid of the first download cannot hide what a refused
    // one leaves behind. It has to exist, as the client still holds its path.
    QDir().mkpath(Temp);
    // One entry climbs out by a relative path, the other is absolute. The good entry comes first
    // in the archive, so checking entry by entry while unpacking would already have left a file in
    // the temporary folder.
    for (const QString &bad : {QStringLiteral("../evil.grd"), QStringLiteral("/tmp/evil-ws.grd")}) {
        Stub.Results[QStringLiteral("KvGetGRID")] =
            TStubSoapService::GridReturn(WsZip({{QStringLiteral("tmp123.grd"), grid}, {bad, "pwned"}}),
                                         QStringLiteral("abc.grd"), QStringLiteral("tmp123.grd"));
        // The recorder is shared by the whole test, so it is emptied to count this download's
        // messages alone.
        answers.Texts.clear();
        EXPECT_FALSE(Client.DownloadGrid(Stub.Url(), QStringLiteral("KvPublic"), QString(), QStringLiteral("g"), file,
                                         0, 1, 0, 1));
        EXPECT_EQ(answers.Texts.size(), 1) << bad.toStdString();
        EXPECT_EQ(WsFilesUnder(Box.path()), QStringList({QStringLiteral("box/temp/abc.zip")})) << bad.toStdString();
        // This path lies outside Box, where the file list above cannot see it.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil-ws.grd")));
    }
    // An archive without the grid it names: False, the archive stays.
    Stub.Results[QStringLiteral("KvGetGRID")] = TStubSoapService::GridReturn(
        WsZip({{QStringLiteral("other.grd"), grid}}), QStringLiteral("abc.grd"), QStringLiteral("tmp123.grd"));
    // The archive opens and its entry lies inside the folder, but tmp123.grd is not in it.
    EXPECT_FALSE(
        Client.DownloadGrid(Stub.Url(), QStringLiteral("KvPublic"), QString(), QStringLiteral("g"), file, 0, 1, 0, 1));
    // The call returns False, yet the file argument is set to the archive, so a caller must go by
    // the returned value and not by a filled path.
    EXPECT_EQ(file, QDir(Temp).filePath(QStringLiteral("abc.zip")));
}

// The version check fails quietly: with the service down it returns False and shows nothing,
// though it is given no argument that asks for silence.
TEST_F(WebServiceClient, VersionInfoIsSilentWhenTheServiceIsDown)
{
    Stub.Results[QStringLiteral("KvReturnKv3DVersion")] =
        QStringLiteral("<VersionNumber>4.2</VersionNumber><VersionName>Spring</VersionName>"
                       "<VersionDate>2024-03-01T00:00:00</VersionDate>");
    QString number;
    QString name;
    // Filled beforehand, so the check below proves that the client clears the text when the reply
    // has no element for it.
    QString message = QStringLiteral("old");
    ASSERT_TRUE(Client.GetNewVersionInfo(Stub.Url(), number, name, message));
    EXPECT_EQ(number, QStringLiteral("4.2"));
    EXPECT_EQ(name, QStringLiteral("Spring"));
    EXPECT_EQ(message, QString()) << "an absent optional text reads as empty";
    kvtest::TAnswers answers;
    EXPECT_FALSE(
        Client.GetNewVersionInfo(QStringLiteral("http://127.0.0.1:1/KvWS/service.asmx"), number, name, message));
    EXPECT_TRUE(answers.Texts.isEmpty());
}

// The operations of the service's interface that the program does not call
// itself: each goes with its SOAPAction and its parameters in the
// description's order, and its reply records are read with "Name" for the
// members called Name_; absent optional members stay empty.
TEST_F(WebServiceClient, EveryOperationOfTheInterfaceSendsItsParametersAndReadsItsRecords)
{
    // The calls go straight to the SOAP layer, without the client class, so an unexpected fault
    // would leave the test as an exception.
    ServiceSoap soap(Stub.Url());
    const QString b64 = QString::fromLatin1(QByteArray("bytes").toBase64());
    // One operation: the inner XML the service returns, the parameter names in the order expected
    // on the wire, and the call itself with the checks of its reply.
    struct TCase
    {
        const char *Operation;
        QString Result;
        QStringList Params;
        std::function<void()> Run;
    };
    // The login pair is joined in by hand for each case, because its place differs: before
    // IDGroup, but after ProjID, VideoID and KvGUID.
    const QStringList login{QStringLiteral("Username"), QStringLiteral("Pwd")};
    const TCase cases[] = {
        {"KvServiceDBAlive",
         QStringLiteral("db up"),
         {},
         [&] { EXPECT_EQ(soap.KvServiceDBAlive(), QStringLiteral("db up")); }},
        {"KvGetProjectGroup",
         QStringLiteral("<Name>Group A</Name><ShortDesc>s</ShortDesc><CenterLat>55.5</CenterLat><CenterLong>9.25</"
                        "CenterLong><Zoom>2.5</Zoom><Zoomlevel>7</Zoomlevel><ResultCode>3</ResultCode>"),
         login + QStringList{QStringLiteral("IDGroup")},
         [&] {
             const WSKvProjectGroupReturn g = soap.KvGetProjectGroup(QStringLiteral("u"), QStringLiteral("p"), 12);
             EXPECT_EQ(g.Name_, QStringLiteral("Group A"));
             EXPECT_EQ(g.ShortDesc, QStringLiteral("s"));
             // These elements are missing from the reply; the record must still be read, with
             // empty texts for them.
             EXPECT_TRUE(g.Descrip.isEmpty() && g.Heading1.isEmpty() && g.Result.isEmpty());
             EXPECT_DOUBLE_EQ(g.CenterLat, 55.5);
             EXPECT_DOUBLE_EQ(g.CenterLong, 9.25);
             EXPECT_DOUBLE_EQ(g.Zoom, 2.5);
             EXPECT_EQ(g.Zoomlevel, 7);
             EXPECT_EQ(g.ResultCode, 3);
             EXPECT_EQ(Stub.Find(QStringLiteral("KvGetProjectGroup"))->Params.value(QStringLiteral("IDGroup")),
                       QStringLiteral("12"));
         }},
        {"KvGetProjectMetaFromGroup",
         QStringLiteral("<WSKvProjectMeta><ProjID>4</ProjID><Name>P4</Name><thumbimage>%1</thumbimage>"
                        "<InsDate>2024-05-01T06:30:00</InsDate><xmin>1.5</xmin><longmax>12</longmax>"
                        "</WSKvProjectMeta><WSKvProjectMeta><ProjID>5</ProjID></WSKvProjectMeta>")
             .arg(b64),
         login + QStringList{QStringLiteral("IDGroup")},
         [&] {
             const ArrayOfWSKvProjectMeta m =
                 soap.KvGetProjectMetaFromGroup(QStringLiteral("u"), QStringLiteral("p"), 1);
             // A fatal check leaves just this lambda, not the test; the loop goes on and still
             // compares what was sent.
             ASSERT_EQ(m.size(), 2);
             EXPECT_EQ(m[0].ProjID, 4);
             EXPECT_EQ(m[0].Name_, QStringLiteral("P4"));
             EXPECT_EQ(m[0].thumbimage, QByteArray("bytes"));
             // The reply's date has no zone, so it is compared with a plain local date and time.
             EXPECT_EQ(m[0].InsDate, QDateTime(QDate(2024, 5, 1), QTime(6, 30)));
             EXPECT_DOUBLE_EQ(m[0].xmin, 1.5);
             EXPECT_DOUBLE_EQ(m[0].longmax, 12);
             EXPECT_EQ(m[1].ProjID, 5);
             // The second record has nothing but its ProjID, so a value carried over from the
             // first one would show here.
             EXPECT_TRUE(m[1].Name_.isEmpty() && m[1].thumbimage.isEmpty() && !m[1].Datemodify.isValid());
         }},
        {"KvReturnKvRunXML",
         QStringLiteral("&lt;run/&gt;"),
         {QStringLiteral("ProjID"), QStringLiteral("Username"), QStringLiteral("Pwd"), QStringLiteral("FlythroughID")},
         [&] {
             // The result is one text that happens to be XML. It is prepared with escaped
             // brackets, since bare ones would make a child element of it, and the caller gets it
             // unescaped.
             EXPECT_EQ(soap.KvReturnKvRunXML(3, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("F1")),
                       QStringLiteral("<run/>"));
         }},
        {"KvGetVideoMetaFromProject",
         QStringLiteral("<WSKvVideoMeta><Name>V</Name><Descript>d</Descript><IDVideo>9</IDVideo>"
                        "<KvDateModify>2023-01-02T03:04:05</KvDateModify></WSKvVideoMeta>"),
         QStringList{QStringLiteral("ProjID")} + login,
         [&] {
             const ArrayOfWSKvVideoMeta v = soap.KvGetVideoMetaFromProject(3, QStringLiteral("u"), QStringLiteral("p"));
             ASSERT_EQ(v.size(), 1);
             EXPECT_EQ(v[0].Name_, QStringLiteral("V"));
             EXPECT_EQ(v[0].Descript, QStringLiteral("d"));
             EXPECT_EQ(v[0].IDVideo, 9);
             // The reply leaves out KvDate and sends KvDateModify, so filling one from the other
             // would be noticed.
             EXPECT_FALSE(v[0].KvDate.isValid());
             EXPECT_EQ(v[0].KvDateModify, QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
         }},
        {"KvGetSingleVideo", QStringLiteral("<Name>Clip</Name><VideoBytes>%1</VideoBytes>").arg(b64),
         QStringList{QStringLiteral("VideoID")} + login,
         [&] {
             const WSGWVideoReturn v = soap.KvGetSingleVideo(9, QStringLiteral("u"), QStringLiteral("p"));
             EXPECT_EQ(v.Name_, QStringLiteral("Clip"));
             EXPECT_EQ(v.VideoBytes, QByteArray("bytes"));
         }},
        {"KvGetFlythroughsFromProject",
         QStringLiteral("<WSKvFlythrougs><Name>F1</Name><Descript>over</Descript></WSKvFlythrougs>"
                        "<WSKvFlythrougs><Name>F2</Name></WSKvFlythrougs>"),
         {QStringLiteral("ProjID")},
         [&] {
             const ArrayOfWSKvFlythrougs f = soap.KvGetFlythroughsFromProject(3);
             ASSERT_EQ(f.size(), 2);
             EXPECT_EQ(f[0].Name_, QStringLiteral("F1"));
             EXPECT_EQ(f[0].Descript, QStringLiteral("over"));
             EXPECT_EQ(f[1].Name_, QStringLiteral("F2"));
             EXPECT_TRUE(f[1].Descript.isEmpty());
         }},
        {"KvGetObjectList", TStubSoapService::Strings({QStringLiteral("a"), QStringLiteral("b")}), login,
         [&] {
             EXPECT_EQ(soap.KvGetObjectList(QStringLiteral("u"), QStringLiteral("p")),
                       QStringList({QStringLiteral("a"), QStringLiteral("b")}));
         }},
        {"KvGetKvObject",
         QStringLiteral("<KvObjectsBytes>%1</KvObjectsBytes><KvObjectsFilename>o.kvobj</KvObjectsFilename>"
                        "<CanEdit>true</CanEdit><ResultCode>0</ResultCode>")
             .arg(b64),
         QStringList{QStringLiteral("KvGUID")} + login,
         [&] {
             const WSKvObjectReturn o =
                 soap.KvGetKvObject(QStringLiteral("{G}"), QStringLiteral("u"), QStringLiteral("p"));
             EXPECT_EQ(o.KvObjectsBytes, QByteArray("bytes"));
             EXPECT_EQ(o.KvObjectsFilename, QStringLiteral("o.kvobj"));
             EXPECT_TRUE(o.CanEdit);
             EXPECT_TRUE(o.Result.isEmpty());
             EXPECT_EQ(o.ResultCode, 0);
         }},
        {"KvUploadKvObject", QStringLiteral("stored"),
         login
             + QStringList{QStringLiteral("KvObjectName"), QStringLiteral("KvGroup"), QStringLiteral("Description"),
                           QStringLiteral("thumbimage"), QStringLiteral("KvType"), QStringLiteral("KvObjectFilename"),
                           QStringLiteral("KvObject"), QStringLiteral("KvObjectFileSizeKilobytes"),
                           QStringLiteral("EPGS"), QStringLiteral("xmin"), QStringLiteral("xmax"),
                           QStringLiteral("ymin"), QStringLiteral("ymax")},
         [&] {
             EXPECT_EQ(soap.KvUploadKvObject(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("Obj"),
                                             QStringLiteral("Grp"), QStringLiteral("Desc"), QByteArray("thumb"), 2,
                                             QStringLiteral("o.kvobj"), QByteArray("bytes"), 1, QStringLiteral("25832"),
                                             500000.5, 510000, 6100000, 6110000.25),
                       QStringLiteral("stored"));
             const TStubSoapService::TCall *c = Stub.Find(QStringLiteral("KvUploadKvObject"));
             // Byte arrays travel as base64, so the parameter is decoded before it is compared.
             EXPECT_EQ(QByteArray::fromBase64(c->Params.value(QStringLiteral("KvObject")).toLatin1()),
                       QByteArray("bytes"));
             EXPECT_EQ(c->Params.value(QStringLiteral("xmin")).toDouble(), 500000.5);
             // The coordinate needs nine significant digits: written with six it would arrive as
             // 6110000 and lose its quarter.
             EXPECT_EQ(c->Params.value(QStringLiteral("ymax")).toDouble(), 6110000.25);
         }},
    };
    for (const TCase &c : cases) {
        // Names the operation in each failure, as the lines reported from the shared checks are
        // the same for all cases.
        SCOPED_TRACE(c.Operation);
        const QString op = QString::fromLatin1(c.Operation);
        // Has to be set before the call, or the service answers with the fault for an unknown
        // operation.
        Stub.Results[op] = c.Result;
        c.Run();
        const TStubSoapService::TCall *call = Stub.Find(op);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->SoapAction, ServiceSoap::ServiceNamespace() + op);
        EXPECT_EQ(call->Namespace, ServiceSoap::ServiceNamespace());
        // Params is a map sorted by name, so the order on the wire can be checked only through
        // this list.
        EXPECT_EQ(call->ParamOrder, c.Params);
    }
}
