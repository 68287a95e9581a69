// Connections to signals by their signatures: the function runs for the
// signal, with its arguments; it stops with its context; a signal the sender
// does not have is an error.
#include "kvErrors.h"
#include "kvSignalConnect.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TProgressSender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void progress(qint64 ADone, qint64 ATotal);
};

} // namespace

TEST(SignalConnect, TheFunctionRunsForTheSignalWhileItsContextLives)
{
    QTimer timer;
    int fired = 0;
    auto context = std::make_unique<QObject>();
    ASSERT_TRUE(KvConnectSignal(&timer, "timeout()", context.get(), [&] { ++fired; }));
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
    EXPECT_EQ(fired, 1);
    context.reset();
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
    EXPECT_EQ(fired, 1);
}

TEST(SignalConnect, TheProgressReachesTheFunction)
{
    TProgressSender sender;
    qint64 done = -1, total = -1;
    // A signature as written by hand, spaces and all.
    ASSERT_TRUE(KvConnectSignal(&sender, "progress( qint64, qint64 )", nullptr,
                                [&](qint64 ADone, qint64 ATotal) { done = ADone, total = ATotal; }));
    emit sender.progress(5000000000, 7000000000);
    EXPECT_EQ(done, 5000000000);
    EXPECT_EQ(total, 7000000000);
    // A function without arguments takes any signal.
    int fired = 0;
    ASSERT_TRUE(KvConnectSignal(&sender, "progress(qint64,qint64)", nullptr, [&] { ++fired; }));
    emit sender.progress(1, 2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(done, 1);
}

TEST(SignalConnect, ASignalTheSenderLacksIsAnError)
{
    QTimer timer;
    for (const char *signal : {"finished()", "timeout(int)", ""}) {
        SCOPED_TRACE(signal);
        try {
            KvConnectSignal(&timer, signal, nullptr, [] {});
            ADD_FAILURE() << "no error";
        } catch (const kv::EKvError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("QTimer"))) << e.Message().toStdString();
        }
    }
    // No relay is left behind.
    EXPECT_TRUE(timer.children().isEmpty());
}

#include "SignalConnectTest.moc"
