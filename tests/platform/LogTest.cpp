// The program's log as code of every layer writes to it.
#include "kvErrors.h"
#include "kvLog.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Redirects the log into Lines while the object lives. The destructor puts the previous writer
// back, even when a failed ASSERT leaves the test early. The writer holds this, so the object must
// stay where it was built.
class CapturedLog
{
public:
    CapturedLog()
    {
        FPrevious = SetLogWriter([this](const QString &ALine) { Lines << ALine; });
    }
    ~CapturedLog() { SetLogWriter(FPrevious); }
    QStringList Lines;

private:
    TLogWriter FPrevious;
};
} // namespace

TEST(Log, CaughtExceptionIsWrittenWithObjectActionAndMessage)
{
    CapturedLog log;
    struct Case
    {
        std::function<void()> Throw;
        QString Line;
    };
    // A thrown int carries no text, so its line ends in fixed words.
    const Case cases[] = {
        {[] { throw kv::EKvError(QStringLiteral("disk full")); },
         QStringLiteral("TqmGrid: SaveCache failed: disk full")},
        {[] { throw std::runtime_error("bad"); }, QStringLiteral("TqmGrid: SaveCache failed: bad")},
        {[] { throw 42; }, QStringLiteral("TqmGrid: SaveCache failed: unknown exception")},
    };
    for (const Case &c : cases) {
        try {
            c.Throw();
        } catch (...) {
            // No exception is passed in, so this must run inside the handler, while the exception
            // is still current.
            LogCaught(QStringLiteral("TqmGrid"), QStringLiteral("SaveCache"));
        }
    }
    // ASSERT stops the test before the loop could index past the end of Lines.
    ASSERT_EQ(log.Lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(log.Lines[i], cases[i].Line);
    EXPECT_TRUE(CaughtMessage().isEmpty()); // outside a catch block
}

TEST(Log, FailureInAPaintHandlerIsWrittenOnce)
{
    CapturedLog log;
    for (int frame = 0; frame < 50; ++frame) {
        try {
            throw kv::EKvError(QStringLiteral("no texture"));
        } catch (...) {
            LogCaughtOnce(QStringLiteral("TestViewer"), QStringLiteral("paintGL"));
        }
    }
    // The same object with another action still gets its line.
    try {
        throw kv::EKvError(QStringLiteral("stopped"));
    } catch (...) {
        LogCaughtOnce(QStringLiteral("TestViewer"), QStringLiteral("InfoTimer"));
    }
    EXPECT_EQ(log.Lines, (QStringList{QStringLiteral("TestViewer: paintGL failed: no texture"),
                                      QStringLiteral("TestViewer: InfoTimer failed: stopped")}));
}

TEST(Log, WriterThatFailsOrWritesTheLogAgainDoesNotRecurse)
{
    int calls = 0;
    TLogWriter previous = SetLogWriter([&](const QString &ALine) {
        ++calls;
        WriteLog(QStringLiteral("nested: ") + ALine); // goes to the debug output
        // Must not escape WriteLog.
        throw std::runtime_error("log file gone");
    });
    EXPECT_NO_THROW(WriteLog(QStringLiteral("line")));
    EXPECT_EQ(calls, 1);
    // The writer refers to the local calls, so it must not stay installed after the test returns.
    SetLogWriter(previous);
}
