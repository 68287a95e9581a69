// Settings: the program-wide settings object writing about 40 values one at a
// time (each opens its key, writes, closes it), then going away; and the
// same values read back through a new object.
#include "qmRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

// Runs five timed rounds of writing and reading settings in a temporary folder and checks part of
// what comes back. The first TqmRegistry of a round is destroyed before a second one reads, so the
// values have to outlive the object that wrote them. Wrong values are counted and printed, but the
// exit code stays 0.
int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QString root = QStringLiteral("Software\\Ekor\\BenchSettings");
    const int nValues = 40;
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            TqmRegistry reg(root);
            for (int i = 0; i < nValues; ++i) {
                const QString key = QStringLiteral("\\Group%1").arg(i % 5);
                const QString name = QStringLiteral("Value%1").arg(i);
                switch (i % 4) {
                case 0: reg.SetValue(key, name, i + round); break;
                case 1: reg.SetValue(key, name, QStringLiteral("text %1").arg(i + round)); break;
                case 2: reg.SetValue(key, name, (i + round) * 0.5); break;
                default: reg.SetValue(key, name, (i + round) % 2 == 0); break;
                }
            }
        }
        // Read after the closing brace, so whatever the destructor of reg does counts as write
        // time.
        const qint64 write = t.elapsed();
        t.restart();
        int bad = 0;
        {
            TqmRegistry reg(root);
            // Steps of 4 visit the indices written by case 0, the integers: 0, 4 .. 36, ten reads.
            // Adding round exposes a value left from the round before: Value8 is 9 in round 1 and
            // 10 in round 2. The default -1 can't match, since i + round is never negative.
            for (int i = 0; i < nValues; i += 4)
                if (reg.GetValue(QStringLiteral("\\Group%1").arg(i % 5), QStringLiteral("Value%1").arg(i), -1)
                    != i + round)
                    ++bad;
        }
        std::printf("round %d: %d writes and save %lld ms; %d reads %lld ms (%d wrong)\n", round, nValues, write,
                    nValues / 4, t.elapsed(), bad);
    }
    return 0;
}
