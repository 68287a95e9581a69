#pragma once
// The program's log, for code of every layer. The program-wide object of the
// scene installs its log file as the writer (SetLogWriter); without a writer
// lines go to the debug output. Writing is safe from any thread.
//
// A catch that carries on writes what it caught:
//
//   } catch (...) {
//       LogCaught(QStringLiteral("TqmGrid"), QStringLiteral("SaveCache"));
//   }
//
// and one in a paint handler or a timer, which would repeat every frame,
// writes only the first failure of that object and action:
//
//   } catch (...) {
//       LogCaughtOnce(QStringLiteral("TekKalvoraViewer"), QStringLiteral("paintGL"));
//   }
#include <QString>

#include <functional>

using TLogWriter = std::function<void(const QString &ALine)>;

// Installs the writer of log lines; returns the previous one.
TLogWriter SetLogWriter(TLogWriter AWriter);
void WriteLog(const QString &ALine);

// What the exception being handled says ("unknown exception" when it is no
// std::exception); empty outside a catch block.
QString CaughtMessage();
// Inside a catch block: writes "<object>: <action> failed: <message>".
void LogCaught(const QString &AObject, const QString &AAction);
// As LogCaught, but only the first time for this object and action.
void LogCaughtOnce(const QString &AObject, const QString &AAction);
