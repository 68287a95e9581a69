#pragma once
// Image file writers for the formats Qt does not write: GIF (8-bit palette,
// LZW) and PCX (24-bit, run-length coded). Both return false when the file
// cannot be written; nothing is left behind in that case.
#include <QImage>
#include <QString>

namespace kv {

// GIF89a with one global palette: the image's own colours when it has 256 or
// fewer, otherwise a uniform 6 x 7 x 6 colour cube.
bool writeGif(const QImage &image, const QString &fileName);
QByteArray encodeGif(const QImage &image);

// PCX version 5, three 8-bit planes (red, green, blue).
bool writePcx(const QImage &image, const QString &fileName);
QByteArray encodePcx(const QImage &image);

// Writes data to a temporary file beside fileName and renames it into place.
bool writeFileAtomically(const QString &fileName, const QByteArray &data);

} // namespace kv
