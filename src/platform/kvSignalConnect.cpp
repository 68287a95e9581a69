/*
 * Connects a signal, looked up by its signature at run time, to a std::function through a small
 * relay object with ordinary slots. KvConnectSignal creates the relay and gives it the function;
 * connectRelay finds the signal in the sender's meta-object and makes the connection, or deletes
 * the relay and throws.
 */
#include "kvSignalConnect.h"

#include "kvErrors.h"

#include <QMetaMethod>

namespace {

// Calls its function for the signal it is connected to; it goes with its
// parent, and its connections with it.
class TKvSignalRelay : public QObject
{
    Q_OBJECT
public:
    explicit TKvSignalRelay(QObject *AParent) : QObject(AParent) {}
    std::function<void()> Function;
    std::function<void(qint64, qint64)> Function2;

public Q_SLOTS:
    void Fire()
    {
        if (Function)
            Function();
    }
    void Fire2(qint64 A, qint64 B)
    {
        if (Function2)
            Function2(A, B);
    }
};

QMetaObject::Connection connectRelay(QObject *ASender, const char *ASignal, TKvSignalRelay *ARelay, const char *ASlot)
{
    const QMetaObject *meta = ASender->metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(ASignal).constData());
    if (index < 0) {
        delete ARelay;
        throw kv::EKvError(QStringLiteral("%1 has no signal %2")
                               .arg(QString::fromLatin1(meta->className()), QString::fromLatin1(ASignal)));
    }
    // ASlot is looked up as given, so callers must pass it in normalized form, without blanks.
    const QMetaMethod slot = ARelay->metaObject()->method(ARelay->metaObject()->indexOfSlot(ASlot));
    // A slot may take fewer arguments than its signal: Fire() also fits signals with parameters,
    // while Fire2 needs two leading qint64 ones.
    const QMetaObject::Connection c = QObject::connect(ASender, meta->method(index), ARelay, slot);
    if (!c) {
        delete ARelay;
        throw kv::EKvError(QStringLiteral("Cannot connect to %1::%2")
                               .arg(QString::fromLatin1(meta->className()), QString::fromLatin1(ASignal)));
    }
    // The relay goes with the sender too.
    if (ARelay->parent() != ASender)
        QObject::connect(ASender, &QObject::destroyed, ARelay, &QObject::deleteLater);
    // Disconnecting this stops the calls, but the relay keeps its function until its parent or the
    // sender goes.
    return c;
}

} // namespace

QMetaObject::Connection KvConnectSignal(QObject *ASender, const char *ASignal, QObject *AContext,
                                        std::function<void()> AFunction)
{
    // Qt wants a child created in its parent's thread, so call this in the thread of AContext, or
    // of ASender without one.
    auto *relay = new TKvSignalRelay(AContext ? AContext : ASender);
    relay->Function = std::move(AFunction);
    return connectRelay(ASender, ASignal, relay, "Fire()");
}

QMetaObject::Connection KvConnectSignal(QObject *ASender, const char *ASignal, QObject *AContext,
                                        std::function<void(qint64, qint64)> AFunction)
{
    auto *relay = new TKvSignalRelay(AContext ? AContext : ASender);
    relay->Function2 = std::move(AFunction);
    return connectRelay(ASender, ASignal, relay, "Fire2(qint64,qint64)");
}

#include "kvSignalConnect.moc"
