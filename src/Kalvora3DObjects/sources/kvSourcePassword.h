#pragma once
// Passwords of sources in project files: never in clear text. The protected
// form is "KVPW1:" followed by base64 of a random nonce, the encrypted text
// and an authentication tag, made with a per-user secret kept in the user's
// configuration folder (readable by the user only). Only the same user on a
// machine that holds the secret turns it back.
#include <QString>

namespace kv::sources {

QString ProtectPassword(const QString &APassword);

enum class TPasswordRead { prPlain, prProtected, prUnreadable };
// Turns a stored value back into the password. A value that is no protected
// form is a clear-text password of an older project (prPlain). A protected
// value that cannot be turned back here (another user, another machine, a
// Windows-protected blob) gives prUnreadable and an empty password: the user
// must enter it again.
TPasswordRead UnprotectPassword(const QString &AStored, QString &APassword);

// ODBC connection strings ("DRIVER={...};UID=u;PWD=secret"): the value of a
// PWD or PASSWORD key (plain or in braces) in protected form for project
// files, turned back on loading (a value that cannot be turned back stays in
// its protected form). Log lines are masked with every other secret
// (kv::MaskSecrets).
QString ProtectConnectionPassword(const QString &AConnection);
QString UnprotectConnectionPassword(const QString &AConnection);
QString MaskConnectionPassword(const QString &AConnection);

// Folder of the per-user secret (tests point it at a temporary folder).
void SetPasswordKeyDir(const QString &ADir);

} // namespace kv::sources
