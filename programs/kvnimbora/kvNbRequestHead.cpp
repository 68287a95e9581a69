/*
 * Reads a request's first bytes up to the empty line that ends its header, keeping only what
 * Content-Length and Transfer-Encoding say of the body. Nothing is remembered between calls: an
 * incomplete header comes back with Whole false, and the caller passes the bytes again from the
 * start once more have come.
 */
#include "kvNbRequestHead.h"

#include <QByteArrayView>

namespace {

// A Content-Length's value: digits only, read no further than AMax.
void NbReadLength(QByteArrayView AValue, qint64 AMax, TNbRequestHead &AHead)
{
    if (AValue.isEmpty()) {
        AHead.BadLength = true;
        return;
    }
    for (const char c : AValue)
        if (c < '0' || c > '9') {
            AHead.BadLength = true;
            return;
        }
    qint64 n = 0;
    for (const char c : AValue) {
        const int digit = c - '0';
        // Tested before the multiplication, so n never passes AMax and cannot overflow. With AMax
        // 1048576, n is 104857 after six digits: a last digit 6 is taken, a 7 is TooLarge.
        if (n > AMax / 10 || (n == AMax / 10 && digit > AMax % 10)) {
            AHead.TooLarge = true;
            AHead.LengthText = AValue.toByteArray();
            return;
        }
        n = n * 10 + digit;
    }
    AHead.BodyBytes = n;
}

} // namespace

TNbRequestHead NbReadHead(const QByteArray &AData, qint64 AMaxBodyBytes)
{
    TNbRequestHead h;
    const qint64 max = AMaxBodyBytes < 0 ? 0 : AMaxBodyBytes;
    qsizetype pos = 0;
    while (pos < AData.size() && (AData[pos] == '\r' || AData[pos] == '\n'))
        ++pos;
    bool requestLine = true, length = false;
    for (;;) {
        const qsizetype end = AData.indexOf('\n', pos);
        if (end < 0)
            return h;
        QByteArrayView line(AData.constData() + pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if (requestLine) {
            requestLine = false;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            // A second Content-Length is bad even when it repeats the first one's value.
            if (length)
                h.BadLength = true;
            else
                NbReadLength(value, max, h);
            length = true;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0
                   && value.compare("identity", Qt::CaseInsensitive) != 0) {
            h.Chunked = true;
        }
    }
    h.Whole = true;
    // Counted from the start of AData, so empty lines skipped before the request line are
    // included.
    h.HeadBytes = pos;
    if (h.BadLength || h.TooLarge)
        h.BodyBytes = 0;
    return h;
}
