#pragma once
// Connections to signals named by their signatures, for the classes of
// libraries that load at their first use (kv_libs_on_demand): a connection by
// member function names the signal's address and the class's meta-object,
// which the stand-in of a library not yet loaded cannot give, and the stand-in
// has no entries for signals, so that a library loaded later that connects to
// them by member function gets their own addresses.
#include <QMetaObject>
#include <QObject>

#include <functional>

// Connects the signal of ASender with the signature ASignal ("finished()",
// as inside SIGNAL()) to AFunction, which runs in the thread of AContext and
// while AContext and ASender live; with no context, while ASender lives.
// Throws kv::EKvError when ASender has no such signal.
QMetaObject::Connection KvConnectSignal(QObject *ASender, const char *ASignal, QObject *AContext,
                                        std::function<void()> AFunction);
// The same for a signal with two 64-bit integers (progress: done, total).
QMetaObject::Connection KvConnectSignal(QObject *ASender, const char *ASignal, QObject *AContext,
                                        std::function<void(qint64, qint64)> AFunction);
