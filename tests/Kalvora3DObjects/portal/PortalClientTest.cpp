// The portal client against a loopback stub of the portal's web API, and the
// 1D-model dataset's grouped read through it.
#include "StubPortal.h"
#include "TestAnswers.h"
#include "kvDatasetODV.h"
#include "kvLog.h"
#include "kvRestResources.h"
#include "kvSettings.h"
#include "kvSource.h"
#include "kvSourcePassword.h"
#include "kvSourceRemote.h"
#include "qmTypes.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Runs the portal client against a stub server on this machine and checks the requests it sends,
// the data it returns and the settings it stores. PortalTest starts the stub, writes an endpoint
// file that points to it and fills in the role IDs and logins; a test then sets the stub's answers
// and calls the client directly or through a dataset. A download goes through four requests in
// order: is the portal public, log in, ask for the role, fetch the data. The log writer, the
// endpoint folder and the login dialog are shared by the whole program, so TearDown puts them
// back.
const QString BasicRole = QStringLiteral("0b6f3c1e-5a2d-4f70-9c11-2a7d8e4b9f01");
const QString ViewerRole = QStringLiteral("7d2e9a40-1c3b-4e8f-a5d6-0f9b8c7e6d02");
const QString GuestUser = QStringLiteral("guest@example.org");
const QString GuestPwd = QStringLiteral("Gu3st!pw");
const QString SavedUser = QStringLiteral("me@example.org");
const QString SavedPwd = QStringLiteral("S3cret pw&1");

const QByteArray Profiles = R"({"result":{"count":4,"maxElev":42.5,"minElev":null,"maxBtm":null,"maxTop":180,
  "mdls":[{"lName":"L100","x":1.5,"y":2.5},{"lName":"L100","x":3,"y":4},
          {"lName":"Line 200","x":5,"y":6},{"lName":"L-200","x":7,"y":8}]}})";

// A missing key and a missing value both give an empty string, so a test cannot tell them apart
// from an empty stored text.
QString ReadSetting(const QString &AKey, const QString &AName)
{
    kv::SettingsStore reg;
    if (!reg.OpenKey(TfRestResources::SettingsKey + AKey, false) || !reg.ValueExists(AName))
        return {};
    return reg.ReadString(AName);
}

void WriteSetting(const QString &AKey, const QString &AName, const QString &AValue)
{
    kv::SettingsStore reg;
    ASSERT_TRUE(reg.OpenKey(TfRestResources::SettingsKey + AKey, true));
    reg.WriteString(AName, AValue);
    // Flushed at once, so that the client, which opens a store of its own, finds the value.
    reg.Flush();
}

class PortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stub.Start());
        // The key that protects saved passwords is kept in a temporary folder, separate from the
        // endpoint folder.
        kv::sources::SetPasswordKeyDir(keys.path());
        QSettings ini(dir.filePath(QStringLiteral("NimboraServer.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("NIMBORA_ENDPOINT/URL"), stub.Base());
        // The client reads this file through another object, so the address must be on disk before
        // the first request. The stub has to be started earlier still, because its address is what
        // is written here.
        ini.sync();
        oldFolder = TfRestResources::SetEndpointFolder(dir.path());
        WriteSetting(QStringLiteral("Roles"), QStringLiteral("Basic"), BasicRole);
        WriteSetting(QStringLiteral("Roles"), QStringLiteral("Viewer"), ViewerRole);
        WriteSetting(QStringLiteral("Guest"), QStringLiteral("User"), GuestUser);
        WriteSetting(QStringLiteral("Guest"), QStringLiteral("Pwd"), GuestPwd);
        WriteSetting(QStringLiteral("Misc"), QStringLiteral("User"), SavedUser);
        WriteSetting(QStringLiteral("Misc"), QStringLiteral("Pwd"), SavedPwd);
        stub.RoleId = BasicRole;
        stub.ProfileJson = Profiles;
        // The writer holds a pointer to this fixture and adds to its list. It must be replaced
        // before the fixture is destroyed, which TearDown does.
        oldWriter = SetLogWriter([this](const QString &ALine) { logLines << ALine; });
    }
    void TearDown() override
    {
        SetLogWriter(oldWriter);
        TfRestResources::SetEndpointFolder(oldFolder);
        // An empty function removes the dialog. The tests install lambdas that refer to their own
        // local variables, and these are gone by now.
        TfRestResources::SetPortalLoginUi({});
    }
    // Gives the request paths in the order of arrival, so a comparison with a list checks the
    // order and that nothing else was asked for.
    QStringList Paths() const
    {
        QStringList paths;
        for (const auto &r : stub.Requests)
            paths << r.Path;
        return paths;
    }

    QTemporaryDir dir;
    QTemporaryDir keys;
    TStubPortal stub;
    QString oldFolder;
    TLogWriter oldWriter;
    QStringList logLines;
    kvtest::TAnswers answers;
};

using TQuery = QList<std::pair<QString, QString>>;

// Splits a query or a form body into names and decoded values, keeping order and duplicates. Names
// are left as they are sent. An empty text gives no pairs, where splitting it would give one empty
// part.
TQuery DecodedPairs(const QString &AText)
{
    TQuery items;
    if (AText.isEmpty())
        return items;
    for (QString part : AText.split(QLatin1Char('&'))) {
        // Plus signs become blanks before the percent codes are decoded. In the other order a real
        // plus would be lost: x+y%2Bz must give x y+z.
        part.replace(QLatin1Char('+'), QLatin1Char(' '));
        // Only the first equals sign separates, so a value may contain more of them. A part
        // without one has eq at -1 and comes back as both name and value.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        items.append({part.left(eq), QUrl::fromPercentEncoding(part.mid(eq + 1).toUtf8())});
    }
    return items;
}

TQuery DecodedQuery(const TStubPortal::TRequest &ARequest)
{
    return DecodedPairs(ARequest.Query);
}

TQuery DecodedBody(const TStubPortal::TRequest &ARequest)
{
    return DecodedPairs(QString::fromLatin1(ARequest.Body));
}

} // namespace

// Compares the complete traffic of one download for the two kinds of source. A public portal is
// entered with the guest login, a private one with the saved login. The stub accepts only the
// login named in the row, so the wrong choice fails at once.
TEST_F(PortalTest, DownloadsRequestThePathsAndValuesOfTheirMode)
{
    // Method and Body have defaults that suit a plain GET, so only the database row has to give
    // them.
    struct Case
    {
        const char *Name;
        bool Public;
        bool Gerda;
        QString LoginUser;
        QString LoginPwd;
        QString Path;
        TQuery Query;
        const char *Method = "GET";
        TQuery Body = {};
    };
    const Case cases[] = {
        {"model group of a public portal",
         true,
         false,
         GuestUser,
         GuestPwd,
         "ModelGroup/ModelsProfile",
         {{"modelGroupId", "8f1c-22 x/y"}, {"isPortalCoords", "True"}, {"loadEvery", "1"}}},
        {"database of a private portal",
         false,
         true,
         SavedUser,
         SavedPwd,
         "ModelGroup/ProfileWithModelsFB",
         {{"database", "srv\\gerda.fdb"},
          {"type", "'TEM'"},
          {"subType", "Empty"},
          {"edition", "3"},
          {"loadEvery", "5"}},
         // The database login goes in the body, not in the address.
         "POST",
         {{"login", "dbuser"}, {"pwd", "db pw&1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The stub keeps adding requests over all rows. The fixed positions used below are right
        // only if the list starts empty.
        stub.Requests.clear();
        stub.PublicAnswer = c.Public ? QStringLiteral("true") : QStringLiteral("false");
        stub.AcceptedUser = c.LoginUser;
        stub.AcceptedPassword = c.LoginPwd;
        TfRestResources rest(nullptr, 5000);
        QString json;
        QString url;
        const bool ok = c.Gerda ? rest.Get_Points_Grouped_GERDA("srv\\gerda.fdb", 7, "dbuser", "db pw&1", "3", "'TEM'",
                                                                "Empty", 5, json, url)
                                : rest.GetData_Points_Grouped(7, "Ribe", "8f1c-22 x/y", true, 1, 1, json, url);
        ASSERT_TRUE(ok);
        EXPECT_EQ(json.toUtf8(), Profiles);
        // The whole list is compared before single entries are read by index, though a mismatch
        // here does not stop the row.
        EXPECT_EQ(Paths(), QStringList({"Kv3d/isportalpublic", "Kv3d/Login", "user/getroleforuser", c.Path}));
        EXPECT_EQ(stub.Requests[0].Query, "portalId=7");
        const auto &login = stub.Requests[1];
        EXPECT_EQ(login.Method, "POST");
        // The credentials go in the body, never in the address.
        EXPECT_TRUE(login.Query.isEmpty()) << login.Query.toStdString();
        EXPECT_EQ(DecodedBody(login), TQuery({{"username", c.LoginUser}, {"password", c.LoginPwd}, {"portalId", "7"}}));
        const auto &download = stub.Requests[3];
        EXPECT_EQ(download.Method, c.Method);
        EXPECT_TRUE(download.HasSession) << "the login's cookie goes with the download";
        // Compared after decoding, so the blank and the slash in the group ID have to survive the
        // encoding while the way they are encoded is left open.
        EXPECT_EQ(DecodedQuery(download), c.Query);
        EXPECT_EQ(DecodedBody(download), c.Body);
        EXPECT_FALSE(url.contains(c.LoginPwd)) << url.toStdString();
        // The database password also contains pw, so this one search covers it in plain as well as
        // in encoded form.
        EXPECT_FALSE(url.contains("pw")) << url.toStdString();
        // The address handed back to the caller must be the one that was really requested, down to
        // the encoding of its query.
        EXPECT_EQ(url, stub.Base() + c.Path + "?" + download.Query);
    }
}

// Goes through the dataset instead of the client: the dataset finds its source by name, downloads
// the profiles, groups the points by the number in the line name and returns three limits through
// its arguments.
TEST_F(PortalTest, DatasetGroupsThePortalsProfilesByLineNumber)
{
    stub.AcceptedUser = GuestUser;
    stub.AcceptedPassword = GuestPwd;
    TekKalvoraSourceManager sources;
    // The manager is a local object made known to the whole program. It is taken out again right
    // after the call and before the first assertion, since a failing one leaves the test and would
    // leave a pointer to a destroyed object.
    SetKalvoraSourceManager(&sources);
    auto cloud = std::make_unique<TekKvSourceNimbora>();
    cloud->SetSourceName("Portal");
    cloud->SetSourceSubType(TekKvSourceSubType::sstNbPostGreSQL);
    cloud->SetDataName("Ribe");
    sources.Add(std::move(cloud));
    TekKvDatasetODV ds;
    ds.SetDatasetName("Models");
    ds.SetSourceName("Portal");
    ds.NbSettings().PortalID = 12;
    // Two groups are listed, but the request is expected to carry only the first.
    ds.NbSettings().SetIDList({"grp-1", "grp-2"});
    ds.NbSettings().CoordMode = TNbCoordMode::cmPortal;
    // The limits start at 1, a value that none of the expected results has, so an argument that is
    // not written is noticed.
    double maxElev = 1;
    double minElev = 1;
    double maxDepth = 1;
    auto groups = ds.GetData_Points_Grouped(maxElev, minElev, maxDepth);
    SetKalvoraSourceManager(nullptr);
    ASSERT_TRUE(groups) << answers.Texts.join('\n').toStdString();
    const TStubPortal::TRequest *download = stub.Find("ModelGroup/ModelsProfile");
    ASSERT_TRUE(download);
    EXPECT_EQ(DecodedQuery(*download),
              TQuery({{"modelGroupId", "grp-1"}, {"isPortalCoords", "True"}, {"loadEvery", "1"}}));
    EXPECT_EQ(stub.Requests.front().Query, "portalId=12");
    // Three spellings of the names come down to two keys with the digits alone.
    EXPECT_EQ(groups->Keys, QStringList({"100", "200"}));
    const std::vector<std::pair<double, double>> line100{{1.5, 2.5}, {3, 4}}, line200{{5, 6}, {7, 8}};
    for (const auto &[key, expected] : {std::pair{"100", line100}, std::pair{"200", line200}}) {
        const TqmCoords *points = groups->Find(key);
        ASSERT_TRUE(points);
        ASSERT_EQ(points->Count(), int(expected.size()));
        for (int i = 0; i < points->Count(); ++i) {
            EXPECT_EQ(points->GetItem(i)->Easting(), expected[i].first);
            EXPECT_EQ(points->GetItem(i)->Northing(), expected[i].second);
        }
    }
    EXPECT_EQ(maxElev, 42.5);
    // The answer has null as the lowest elevation, and the dataset puts -100 in its place rather
    // than leaving the 1 from above.
    EXPECT_EQ(minElev, -100) << "a null lowest elevation";
    // The greatest depth would come from maxBtm. As that is null, maxTop with its 180 is used.
    EXPECT_EQ(maxDepth, 180) << "the greatest top when the bottom is null";
}

// The same failure is seen at two levels. The client throws an exception with the status in its
// text; the dataset catches it, shows the text in one message and returns nothing.
TEST_F(PortalTest, FailedDownloadRaisesWithItsStatusAndTheDatasetReportsIt)
{
    stub.AcceptedUser = GuestUser;
    stub.AcceptedPassword = GuestPwd;
    // Only the download fails. The login is accepted, so the error must come from the last step.
    stub.DownloadStatus = 500;
    const QString expected = QStringLiteral("Nimbora profiles from object download failed, with status code: 500");
    {
        TfRestResources rest(nullptr, 5000);
        QString json = "untouched";
        QString url;
        try {
            rest.GetData_Points_Grouped(7, "Ribe", "g", false, 1, 1, json, url);
            ADD_FAILURE() << "no exception";
        } catch (const NimboraException &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        // The caller's text is left alone on failure, so an error page from the server cannot be
        // taken for data.
        EXPECT_EQ(json, "untouched");
    }
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto cloud = std::make_unique<TekKvSourceNimbora>();
    cloud->SetSourceName("Portal");
    cloud->SetSourceSubType(TekKvSourceSubType::sstNbPostGreSQL);
    sources.Add(std::move(cloud));
    TekKvDatasetODV ds;
    ds.SetSourceName("Portal");
    ds.NbSettings().SetIDList({"g"});
    double a = 0, b = 0, c = 0;
    EXPECT_FALSE(ds.GetData_Points_Grouped(a, b, c));
    SetKalvoraSourceManager(nullptr);
    // Exactly one message: the failure may not be reported by both the client and the dataset. The
    // size is asserted because the first entry is read next.
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains(expected)) << answers.Texts[0].toStdString();
}

// Covers the way from a refused login to the dialog and on. The saved password is wrong in each
// row, so the first login is refused and the dialog, if there is one, decides what follows.
TEST_F(PortalTest, LoginRetriesThroughTheDialogAndRefusalsGiveNothing)
{
    struct Case
    {
        const char *Name;
        QString Role;
        int DialogAnswers; // how many times the dialog gives the right password; -1: no dialog
        bool Expected;
        int Logins;
        bool ViewerMessage;
    };
    // The number of logins follows from the dialog: without an answer it stays at the one refused
    // try, and with the right password a second try makes it two. The viewer also gets in at the
    // second try but is stopped by the role, so no data is fetched.
    const Case cases[] = {
        {"refused, no dialog installed", BasicRole, -1, false, 1, false},
        {"refused, dialog cancelled", BasicRole, 0, false, 1, false},
        {"refused, then accepted through the dialog", BasicRole, 1, true, 2, false},
        {"accepted viewer", ViewerRole, 1, false, 2, true},
    };
    stub.PublicAnswer = "false";
    stub.AcceptedUser = SavedUser;
    stub.AcceptedPassword = QStringLiteral("the right one");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        stub.Requests.clear();
        answers.Texts.clear();
        stub.RoleId = c.Role;
        // The dialog function refers to this list and to the row. Both live for one round only, so
        // each round installs a new function or removes the old one before the client is used.
        QStringList prompted;
        if (c.DialogAnswers >= 0)
            TfRestResources::SetPortalLoginUi([&](TPortalLoginPrompt &APrompt) {
                // Records what the dialog was given before anything is typed in, which is what the
                // check of the empty password box relies on.
                prompted << APrompt.PortalName + "|" + APrompt.User + "|" + APrompt.Password;
                // Returning false stands for a cancelled dialog. The client must then give up and
                // not log in again with the same password.
                if (c.DialogAnswers == 0)
                    return false;
                APrompt.Password = QStringLiteral("the right one");
                return true;
            });
        else
            TfRestResources::SetPortalLoginUi({});
        TfRestResources rest(nullptr, 5000);
        QString json;
        QString url;
        EXPECT_EQ(rest.GetData_Points_Grouped(7, "Ribe", "g", false, 1, 1, json, url), c.Expected);
        EXPECT_EQ(int(Paths().count("Kv3d/Login")), c.Logins);
        EXPECT_EQ(stub.Find("ModelGroup/ModelsProfile") != nullptr, c.Expected) << "nothing requested after a refusal";
        if (c.DialogAnswers >= 0)
            EXPECT_EQ(prompted.value(0), "Ribe|" + SavedUser + "|") << "the password box starts empty";
        // The message must appear for the viewer and in no other row, so both its presence and its
        // absence are checked.
        EXPECT_EQ(answers.Texts.contains("Nimbora viewers cannot access data. Contact your portal administrator."),
                  c.ViewerMessage);
    }
}

// No dialog is installed, so the refusal is final. Unlike a failed download it is not reported as
// an error: the dataset returns nothing and shows no message.
TEST_F(PortalTest, DatasetGivesNothingWhenThePortalRefusesTheLogin)
{
    stub.PublicAnswer = "false";
    stub.AcceptedUser = SavedUser;
    stub.AcceptedPassword = QStringLiteral("not the saved one");
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto cloud = std::make_unique<TekKvSourceNimbora>();
    cloud->SetSourceName("Portal");
    cloud->SetSourceSubType(TekKvSourceSubType::sstNbPostGreSQL);
    sources.Add(std::move(cloud));
    TekKvDatasetODV ds;
    ds.SetSourceName("Portal");
    ds.NbSettings().SetIDList({"g"});
    double a = 0, b = 0, c = 0;
    EXPECT_FALSE(ds.GetData_Points_Grouped(a, b, c));
    SetKalvoraSourceManager(nullptr);
    // The list ends at the login. Neither the role nor the data may be requested once the login
    // has been refused.
    EXPECT_EQ(Paths(), QStringList({"Kv3d/isportalpublic", "Kv3d/Login"}));
    EXPECT_TRUE(answers.Texts.isEmpty()) << "a refused login is no error";
}

// Makes the client fail in two ways, with a refused login and with a connection dropped during the
// download, and then searches everything logged or shown for the password.
TEST_F(PortalTest, PasswordsNeverReachTheLogOrMessages)
{
    const QString secret = QStringLiteral("Xq9!secret");
    WriteSetting(QStringLiteral("Misc"), QStringLiteral("Pwd"), secret);
    stub.PublicAnswer = "false";
    stub.AcceptedUser = SavedUser;
    stub.AcceptedPassword = QStringLiteral("another");
    {
        TfRestResources rest(nullptr, 5000);
        QString json, url;
        EXPECT_FALSE(rest.GetData_Points_Grouped(7, "Ribe", "g", false, 1, 1, json, url));
    }
    // Now the login must succeed, or the dropped download would not be reached. The same text is
    // also used as the database password, so one search covers both.
    stub.AcceptedPassword = secret;
    stub.DropDownload = true;
    {
        TfRestResources rest(nullptr, 5000);
        QString json, url;
        EXPECT_THROW(
            rest.Get_Points_Grouped_GERDA("srv\\db.fdb", 7, "dbuser", secret, "Empty", "'TEM'", "Empty", 1, json, url),
            NimboraException);
    }
    // Without this check the searches below would also pass on an empty log and prove nothing.
    ASSERT_FALSE(logLines.isEmpty()) << "the refusal and the failed request are logged";
    const QString all = logLines.join('\n') + answers.Texts.join('\n');
    // The exclamation mark is written as %21 in an address, so the encoded text differs from the
    // plain one and both have to be searched for.
    for (const QString &form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret))})
        EXPECT_FALSE(all.contains(form)) << all.toStdString();
    EXPECT_FALSE(all.contains("pwd=")) << "no password in any address: " << all.toStdString();
}

// The portal address from the file: https, or http on this machine's
// loopback only; any other is not used and nothing is sent.
TEST_F(PortalTest, AddressesMustBeHttpsOutsideLoopback)
{
    // Url goes into the endpoint file as it stands, and Used tells whether the client may take it.
    // The numeric address in the table belongs to another machine on a local network, so plain
    // http is refused for it.
    struct Case
    {
        QString Url;
        bool Used;
    } cases[] = {
        {"https://portal.example.com/api/v1/", true},
        {"http://portal.example.com/api/v1/", false},
        {"ftp://portal.example.com/api/v1/", false},
        {"portal.example.com/api/v1/", false},
        {"http://10.0.0.5/api/v1/", false},
        {"http://localhost:1/api/v1/", true},
        {"http://[::1]:1/api/v1/", true},
        {stub.Base(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        QSettings ini(dir.filePath(QStringLiteral("NimboraServer.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("NIMBORA_ENDPOINT/URL"), c.Url);
        ini.sync();
        // A new client is made after the file was rewritten, so each row is judged by its own
        // address.
        TfRestResources rest(nullptr, 2000);
        rest.SetupRequest();
        // A refused address leaves the base address empty. For an accepted one only the address is
        // compared; no request is made, so the named hosts need not exist.
        EXPECT_EQ(rest.BaseUrl(), c.Used ? c.Url : QString());
        if (!c.Used) {
            // Cleared here so that the message and the requests checked below come from the call
            // that follows and not from SetupRequest.
            logLines.clear();
            stub.Requests.clear();
            EXPECT_THROW(rest.IsPortalPublic(7), NimboraException);
            EXPECT_TRUE(stub.Requests.empty());
            EXPECT_TRUE(logLines.join('\n').contains("The portal address must start with https://"))
                << logLines.join('\n').toStdString();
        }
    }
}

// "Save Password on This PC" saves the password in protected form, the next
// login uses it without asking, and a clear-text password of an older
// version is replaced by the protected form.
TEST_F(PortalTest, SavedPasswordIsProtectedAndUsed)
{
    // The password that SetUp saved is not the one accepted here, so the first login is refused
    // and the dialog has to be asked.
    stub.PublicAnswer = "false";
    stub.AcceptedUser = SavedUser;
    stub.AcceptedPassword = QStringLiteral("typed pw");
    int asked = 0;
    TfRestResources::SetPortalLoginUi([&](TPortalLoginPrompt &APrompt) {
        ++asked;
        APrompt.Password = QStringLiteral("typed pw");
        APrompt.SavePassword = true;
        return true;
    });
    {
        TfRestResources rest(nullptr, 5000);
        QString json, url;
        ASSERT_TRUE(rest.GetData_Points_Grouped(7, "Ribe", "g", false, 1, 1, json, url));
    }
    EXPECT_EQ(asked, 1);
    const QString stored = ReadSetting(QStringLiteral("Misc"), QStringLiteral("Pwd"));
    // The stored text is recognised by its prefix. That is how a protected password can be told
    // from one kept as plain text.
    EXPECT_TRUE(stored.startsWith("KVPW1:")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("typed"));
    QString pwd;
    // Reading it back must give the typed password, so the protection has to be reversible with
    // the key in the temporary folder.
    EXPECT_EQ(kv::sources::UnprotectPassword(stored, pwd), kv::sources::TPasswordRead::prProtected);
    EXPECT_EQ(pwd, "typed pw");
    // The next download logs in with the saved password, without the dialog.
    {
        TfRestResources rest(nullptr, 5000);
        QString json, url;
        ASSERT_TRUE(rest.GetData_Points_Grouped(7, "Ribe", "g", false, 1, 1, json, url));
    }
    // Still 1 after the second download, although the dialog is installed and would have answered:
    // the saved password was enough.
    EXPECT_EQ(asked, 1);

    // A clear-text password of an older version.
    WriteSetting(QStringLiteral("Misc"), QStringLiteral("Pwd"), SavedPwd);
    TfRestResources rest(nullptr, 5000);
    QString user, saved;
    // Reading the credentials is enough to convert them. The caller gets the plain password, and
    // the stored value is replaced during the same call, without a login.
    rest.ReadSavedCredentials(user, saved);
    EXPECT_EQ(saved, SavedPwd);
    const QString replaced = ReadSetting(QStringLiteral("Misc"), QStringLiteral("Pwd"));
    EXPECT_TRUE(replaced.startsWith("KVPW1:")) << replaced.toStdString();
    EXPECT_EQ(kv::sources::UnprotectPassword(replaced, pwd), kv::sources::TPasswordRead::prProtected);
    EXPECT_EQ(pwd, SavedPwd);
}

TEST(PortalUtils, NullTextsAndMaskedAddresses)
{
    // The comparison is exact and minds the case: an empty text, NaN and null count as null, while
    // NULL and nan do not. The text 0 is a value and must not be dropped.
    for (const auto &[text, isNull] : {std::pair{"", true}, std::pair{"NaN", true}, std::pair{"null", true},
                                       std::pair{"NULL", false}, std::pair{"nan", false}, std::pair{"0", false}})
        EXPECT_EQ(TRestUtils::IsJsonValueNull(text), isNull) << text;
    // A password is replaced by five stars whatever its length, so the mask does not tell it. The
    // value ends at the next ampersand, and the name must match as a whole, which leaves pwdhint
    // alone. The password in front of a host name is masked too, even inside a longer message, but
    // a colon and an at sign in the path are left as they are.
    for (const auto &[url, masked] :
         {std::pair{"http://h/Kv3d/Login?username=a&password=p%20w&portalId=1",
                    "http://h/Kv3d/Login?username=a&password=*****&portalId=1"},
          std::pair{"http://h/x?database=d&login=u&pwd=s", "http://h/x?database=d&login=u&pwd=*****"},
          std::pair{"http://h/x?pwdhint=k&a=1", "http://h/x?pwdhint=k&a=1"},
          std::pair{"https://ann:s3cr%40t@h:8443/Kv3d/x?a=1", "https://ann:*****@h:8443/Kv3d/x?a=1"},
          std::pair{"https://ann:pw@h/x?password=p", "https://ann:*****@h/x?password=*****"},
          std::pair{"Error transferring https://ann:pw@h/x - server replied", "Error transferring "
                                                                              "https://ann:*****@h/x - server replied"},
          std::pair{"https://ann@h/x", "https://ann@h/x"}, std::pair{"https://h/a:b@c", "https://h/a:b@c"}})
        EXPECT_EQ(TfRestResources::MaskedUrl(url), masked);
}

TEST_F(PortalTest, LayerDownloadsSendTheExtentWithFourDecimalsWhateverTheLocale)
{
    // A default-constructed QLocale is a copy of the present default, which is put back after the
    // loop.
    const QLocale oldLocale;
    // German numbers have a decimal comma and points between thousands. Either would spoil the
    // values in the address if the client formatted them with the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    stub.PublicAnswer = QStringLiteral("true");
    stub.AcceptedUser = GuestUser;
    stub.AcceptedPassword = GuestPwd;
    // The inputs are chosen to show the rounding: 1234567.12349 becomes 1234567.1235, -0.5 is
    // filled up to -0.5000, and 6100000 gets four zeros and no separators.
    const TQuery extent = {
        {"xMin", "-0.5000"}, {"xMax", "1234567.1235"}, {"yMin", "-12.5000"}, {"yMax", "6100000.0000"}};
    struct Case
    {
        const char *Name;
        bool Gerda;
        QString Path;
        TQuery Query;
        const char *Method;
        TQuery Body;
    };
    // The extent stands in the middle of both queries, after the values that name the source and
    // before loadEvery. The lists are compared in order, so moving a value in the client's query
    // fails here.
    const Case cases[] = {
        {"model group",
         false,
         "ModelGroup/ModelsLayers",
         TQuery{{"modelGroupId", "grp-9"}} + extent + TQuery{{"isPortalCoords", "False"}, {"loadEvery", "2"}},
         "GET",
         {}},
        {"database",
         true,
         "ModelGroup/ModelsLayersFB",
         TQuery{{"database", "srv\\g.fdb"}, {"type", "'TEM'"}, {"subType", "Empty"}, {"edition", "Empty"}} + extent
             + TQuery{{"loadEvery", "3"}},
         "POST",
         {{"login", "dbuser"}, {"pwd", "secret"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        stub.Requests.clear();
        TfRestResources rest(nullptr, 5000);
        QString json;
        QString url;
        const bool ok = c.Gerda ? rest.GetODVModelsGERDA("srv\\g.fdb", 7, "dbuser", "secret", "Empty", "'TEM'", "Empty",
                                                         -0.5, 1234567.12349, -12.5, 6100000, 3, json, url)
                                : rest.GetODVModels(7, "Ribe", "grp-9", -0.5, 1234567.12349, -12.5, 6100000, false, 2,
                                                    1, json, url);
        ASSERT_TRUE(ok) << answers.Texts.join('|').toStdString();
        // The download is read at position 3, so there must be exactly the three steps of the
        // login in front of it.
        ASSERT_EQ(stub.Requests.size(), 4u);
        const auto &download = stub.Requests[3];
        EXPECT_EQ(download.Path, c.Path);
        EXPECT_EQ(download.Method, c.Method);
        EXPECT_EQ(DecodedQuery(download), c.Query);
        EXPECT_EQ(DecodedBody(download), c.Body);
        EXPECT_FALSE(url.contains("secret"));
    }
    QLocale::setDefault(oldLocale);

    // A refused download names its kind; the database kind gives no status.
    stub.DownloadStatus = 500;
    TfRestResources rest(nullptr, 5000);
    QString json;
    QString url;
    // Both calls must throw. ADD_FAILURE is reached only if one returns normally, as a plain
    // return value would otherwise go unnoticed.
    try {
        rest.GetODVModels(7, "Ribe", "grp-9", 0, 1, 0, 1, true, 1, 1, json, url);
        ADD_FAILURE() << "a refused download was taken";
    } catch (const NimboraException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nimbora 1D models download failed, with status code: 500"));
    }
    try {
        rest.GetODVModelsGERDA("d", 7, "u", "p", "1", "'T'", "Empty", 0, 1, 0, 1, 1, json, url);
        ADD_FAILURE() << "a refused download was taken";
    } catch (const NimboraException &e) {
        // The texts are compared in full, so a status added to the message of the database kind
        // would fail here.
        EXPECT_EQ(e.Message(), QStringLiteral("Nimbora 1D models download failed"));
    }
}

// Get is the simple call without a login. It reports success by its result and writes to the
// caller's text only when the status is 200.
TEST_F(PortalTest, PlainGetGivesTheBodyOnlyOnStatus200)
{
    // The page for the public check is used because the stub answers it with any text it is given.
    stub.PublicAnswer = QStringLiteral("found it");
    TfRestResources rest(nullptr, 5000);
    QString body = QStringLiteral("unchanged");
    EXPECT_TRUE(rest.Get(stub.Base() + QStringLiteral("Kv3d/isportalpublic?portalId=1"), body));
    EXPECT_EQ(body, QStringLiteral("found it"));
    // Set again because the successful call has overwritten it; the next checks need a known text
    // to show that nothing was written.
    body = QStringLiteral("unchanged");
    EXPECT_FALSE(rest.Get(stub.Base() + QStringLiteral("no/such/page"), body));
    EXPECT_EQ(body, QStringLiteral("unchanged"));
    // A connection that cannot be made must end like a bad status, with false and the text
    // untouched, and not with an exception.
    EXPECT_FALSE(rest.Get(QStringLiteral("http://127.0.0.1:1/nothing"), body));
    EXPECT_EQ(body, QStringLiteral("unchanged"));
    EXPECT_TRUE(answers.Texts.isEmpty()) << "Get never shows anything";
}
