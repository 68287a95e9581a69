#pragma once
// PNG files written by the program's own encoder: rows filtered and deflated in
// strips on every core, the strips joined into one zlib stream (each strip ends
// on a byte boundary, the checksums are combined), so the file is one ordinary
// PNG that every reader opens. Large pictures use the fastest compression level.
#include <QFuture>
#include <QString>

#include <functional>

class QImage;

namespace kv {

// Pictures of at least this many pixels are compressed at the fastest level.
constexpr qint64 PngLargePicturePixels = 1000000;

// The compression level used for a picture of that size: 1 (fastest) for large
// pictures, 6 (zlib's default) for the others.
int pngCompressionLevelFor(int width, int height);

// Called after each part of the picture has been written (done of total);
// returning false cancels the write (the target is left as it was).
using TPngProgress = std::function<bool(int done, int total)>;

// Writes the image as an 8-bit PNG: grey for Grayscale8 pictures, RGB for
// opaque ones, RGBA when the image has an alpha channel (others are converted
// to one of these first). level -1 chooses by size. The file is written beside
// the target and renamed into place. False with the reason in error when the
// file could not be written or the write was cancelled.
bool writePng(const QImage &image, const QString &fileName, int level = -1, const TPngProgress &progress = {},
              QString *error = nullptr);

// The same on a worker thread: the future reports the progress (0 to its
// progress maximum) and gives the error text, empty on success. Cancelling the
// future cancels the write.
QFuture<QString> writePngAsync(const QImage &image, const QString &fileName, int level = -1);

} // namespace kv
