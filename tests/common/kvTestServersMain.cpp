// kv_test_servers start|stop FILE: the database servers shared by every db
// test of one ctest run (fixture DbServers).
#include "kvTestServers.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: kv_test_servers start|stop FILE\n");
        return 2;
    }
    if (args[1] == QLatin1String("stop")) {
        kvtest::stopSharedServers(args[2]);
        return 0;
    }
    if (!kvtest::startSharedServers(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    // A server that cannot start here is reported by each test that needs it.
    for (const kvtest::DbServer *s : {&kvtest::firebirdServer(), &kvtest::postgresServer()})
        std::printf("%s\n", s->Ok ? qPrintable(QStringLiteral("listening on %1").arg(s->Port)) : qPrintable(s->Error));
    return 0;
}
