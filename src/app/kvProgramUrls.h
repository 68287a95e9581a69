#pragma once
// Web addresses the program opens (help pages, home page). Only http and
// https addresses are ever handed to the desktop.
#include <QString>

#include <functional>

class QUrl;

QString HomePageAddress();
// Opens an http(s) address in the user's browser; anything else (files,
// programs, other schemes) is refused and written to the log. True when opened.
bool OpenWebAddress(const QString &AAddress);
// Tests replace the browser; returns the previous opener.
using TWebOpener = std::function<bool(const QUrl &AUrl)>;
TWebOpener SetWebOpener(TWebOpener AOpener);
