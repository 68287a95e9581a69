// Sources on servers that do not answer, as the main window's "Source
// Manager..." shows them and its "Update Online" checks them: the program's
// host-check cache checks each server once, so sources added later on the
// same servers and checks repeated within the minute are answered from it
// instead of waiting out the time-out again; database servers and the cloud
// data service go through the same cache. The servers are loopback ports
// whose connection queue is full: a connection neither succeeds nor fails.
#include "AppFixture.h"

#include "kvDatasetsInProgram.h"
#include "kvMainForm.h"
#include "kvModalSteps.h"
#include "kvSourceDBX.h"
#include "kvSourceManagerEditor.h"
#include "kvSourceRemote.h"
#include "kvSourcesInProgram.h"
#include "qmHostValidation.h"

#include <QPushButton>
#include <QTableWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <vector>

namespace {

// A loopback port whose connection queue is full.
class TSilentServer
{
public:
    TSilentServer()
    {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(FListener, 0);
        socklen_t len = sizeof a;
        ::getsockname(FListener, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
            FFillers.push_back(s);
        }
    }
    ~TSilentServer()
    {
        for (int s : FFillers)
            ::close(s);
        ::close(FListener);
    }
    TSilentServer(const TSilentServer &) = delete;
    TSilentServer &operator=(const TSilentServer &) = delete;
    int Port = 0;

private:
    int FListener = -1;
    std::vector<int> FFillers;
};

class HostCheckCache : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        InstallSourceDialogs(); // as the program's start-up does
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        TekKvSQLConnectionCheck::WaitForAll();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    void AddServerSource(const QString &AName, const QString &ADatabase)
    {
        auto *s =
            dynamic_cast<TekKvSourceFirebird *>(KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFirebird));
        ASSERT_NE(s, nullptr);
        s->SetSourceName(AName);
        s->SetHostName(QStringLiteral("127.0.0.1"));
        s->SetPort(database.Port);
        s->SetDatabase(ADatabase);
    }
    void AddCloudSource(const QString &AName, const QString &ADataName)
    {
        auto *s = dynamic_cast<TekKvSourceNimbora *>(KalvoraSourceManager()->AddNewSource(TekKvSourceType::stNb));
        ASSERT_NE(s, nullptr);
        s->SetSourceName(AName);
        s->SetSource(QStringLiteral("127.0.0.1"));
        s->SetPort(cloud.Port);
        s->SetDataType(QStringLiteral("Grid2D"));
        s->SetDataName(ADataName);
        s->SetDataVersion(1);
    }
    // "Source Manager...", "Update Online", "Close": the Online column of
    // every row.
    QStringList CheckInSourceManager()
    {
        QStringList online;
        kvtest::TModalSteps user({[&](QWidget *w) {
            auto *dlg = qobject_cast<TfKalvoraSourceManagerEditor *>(w);
            if (!dlg)
                return false;
            dlg->bUpdateOnline->click();
            for (int r = 0; r < dlg->sgSources->rowCount(); ++r)
                online << dlg->sgSources->item(r, TfKalvoraSourceManagerEditor::colOnline)->text();
            kvtest::TModalSteps::Post(dlg->bCancel);
            return true;
        }});
        QAction *a = main->Action(QStringLiteral("aFileSourceManager"));
        EXPECT_TRUE(a && a->isEnabled());
        if (a)
            a->trigger();
        EXPECT_TRUE(user.Done()) << user.Seen.join('|').toStdString();
        return online;
    }

    TSilentServer database, cloud;
    std::unique_ptr<TfMain> main;
    static constexpr int Timeout = 1500;
};

} // namespace

TEST_F(HostCheckCache, ServersThatDoNotAnswerAreWaitedForOnceAMinuteWhicheverSourceAsks)
{
    // The user's time-out, which the program's cache takes when it starts.
    global.SetOnlineTimeout(Timeout);
    ASSERT_NE(HostInfos(), nullptr) << "the program makes its host-check cache when it starts";
    HostInfos()->SetTimeout(Timeout);
    AddServerSource(QStringLiteral("Wells"), QStringLiteral("/data/wells.fdb"));
    AddCloudSource(QStringLiteral("Terrain"), QStringLiteral("Terrain"));

    EXPECT_EQ(CheckInSourceManager(), QStringList({QStringLiteral("No"), QStringLiteral("No")}));
    const struct
    {
        const char *Server;
        int Port;
    } servers[] = {{"database", database.Port}, {"cloud", cloud.Port}};
    std::vector<std::uint32_t> checkedAt;
    for (const auto &s : servers) {
        TqmHostInfo *entry = HostInfos()->FindHostInfo(QStringLiteral("127.0.0.1"), s.Port);
        ASSERT_NE(entry, nullptr) << s.Server << ": its check went through the program's cache";
        EXPECT_NE(entry->UpdateTick(), 0u) << s.Server;
        // The port never answered.
        EXPECT_EQ(entry->ErrorMsg(), QStringLiteral("Could not open port: %1").arg(s.Port)) << s.Server;
        checkedAt.push_back(entry->UpdateTick());
    }
    EXPECT_EQ(HostInfos()->Count(), 2);

    // Further sources on the same servers, checked again within the minute:
    // every answer comes from the cache, no server is checked again.
    AddServerSource(QStringLiteral("Logs"), QStringLiteral("/data/logs.fdb"));
    AddCloudSource(QStringLiteral("Heads"), QStringLiteral("Heads"));
    EXPECT_EQ(CheckInSourceManager(), QStringList(4, QStringLiteral("No")));
    for (size_t i = 0; i < std::size(servers); ++i) {
        SCOPED_TRACE(servers[i].Server);
        const TqmHostInfo *entry = HostInfos()->FindHostInfo(QStringLiteral("127.0.0.1"), servers[i].Port);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->UpdateTick(), checkedAt[i]) << "not checked again within the minute";
    }
    EXPECT_EQ(HostInfos()->Count(), 2);
}

TEST(HostCheckCacheOfTheProgram, MadeWithTheOnlineTimeoutAndFreedWithTheProgramWideObject)
{
    QTemporaryDir root;
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
        ASSERT_NE(HostInfos(), nullptr);
        EXPECT_EQ(HostInfos()->Timeout(), global.OnlineTimeout());
        EXPECT_TRUE(HostInfos()->Enabled());
        EXPECT_EQ(SharedHostInfos().get(), HostInfos());
    }
    EXPECT_EQ(HostInfos(), nullptr);
}
