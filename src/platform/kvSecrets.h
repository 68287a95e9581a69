#pragma once
// Secrets in texts that leave the program's memory: connection strings
// ("Password=...;", "PWD={...}", "Jet OLEDB:Database Password=...", libpq's
// "password=..." between blanks), addresses with a "user:password@" part or a
// password parameter, and XML elements named like a secret. One routine finds
// them all; the toolbox hand-over file strips them, log lines mask them.
#include <QString>

namespace kv {

// True for an element name or a key of a connection string that carries a
// secret: names holding "passw", "pwd", "passcode", "secret", "token",
// "credential" or "apikey", the names "PW" and "Key", and "Jet
// OLEDB:Database Password" (case does not matter).
bool IsSecretName(const QString &AName);

// The text without its secrets: a secret key goes with its value (and the
// separator after it), an address keeps its user without the password, an
// element keeps no text.
QString StripSecrets(const QString &AText);
// The text with each secret value replaced by "***" (empty values stay empty).
QString MaskSecrets(const QString &AText);

} // namespace kv
