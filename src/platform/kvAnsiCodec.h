#pragma once
// Text stored in the ANSI code page (Windows-1252): logs, CSV and colour files,
// world files, cache strings. One encoder and decoder for the whole program.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace kv {

// Windows-1252 bytes to text. Bytes the code page leaves undefined map to the
// C1 control of the same number, as Windows does.
QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *data, qsizetype size);

// Text to Windows-1252 bytes; characters the code page lacks become '?'.
QByteArray toAnsi(const QString &text);
// The same into a buffer of at least text.size() bytes (one byte a character).
void toAnsi(QStringView text, char *out);

} // namespace kv
