#pragma once
// MIME base64 (RFC 2045): standard alphabet, "=" padding, lines of 76
// characters separated by CR LF, no line break after the last line. The
// decoder skips every character outside the alphabet (line breaks, blanks,
// padding).
#include <QByteArray>
#include <QIODevice>
#include <QString>

QString MimeEncode(const QByteArray &data);
QByteArray MimeDecode(const QString &text);

// The base64 text of the stream's whole content, read from position 0; the
// stream's position is restored afterwards.
QString StreamToMimeString(QIODevice &AStream);
// Decodes the text and writes the bytes into the stream from position 0 on
// (the stream is not truncated first); the position is then restored to where
// it was before the call. False when the stream cannot be written.
bool MimeStringToStream(const QString &AText, QIODevice &AStream);
