/*
 * Reads an HTTP/1.x answer piece by piece: feed() drives a state machine over the bytes of FBuf,
 * line() cuts whole lines off it, header() keeps the few headers that matter, and body() counts
 * the body bytes and hands them on. Whoever reads the socket asks Room() how much to read, feeds
 * that, stops at Done or TooLarge, and calls ended() when the connection closes. An incomplete
 * line stays in FBuf for the next piece.
 */
#include "kvNbHttpAnswer.h"

#include "kvNbServerMethods.h"

#include <algorithm>
#include <limits>

namespace {

[[noreturn]] void NbNoHttpAnswer()
{
    throw ENbTransportError(QStringLiteral("the answer is no HTTP answer"));
}

} // namespace

// With 100 bytes of a first status line in FBuf and nothing counted yet, the line may take 16384 +
// 1 - 100 = 16285 more bytes and the header 65437, so 16285 is given. The lower bound of 1 keeps a
// reader from asking for nothing and stalling.
qsizetype TNbHttpAnswer::Room() const
{
    if (!inHeader())
        return std::numeric_limits<qsizetype>::max();
    // What is left in the buffer is the line begun; one byte more than a
    // limit allows is enough to refuse it.
    const qsizetype line = MaxLineBytes + 1 - FBuf.size();
    const qsizetype header = MaxHeaderBytes + 1 - FHeaderBytes - FBuf.size();
    return std::max<qsizetype>(1, std::min(line, header));
}

// The piece that crosses MaxBytes is counted but not delivered; earlier pieces have gone out
// already. The body of a status other than 200 stays in Body, where the caller can find its error
// text.
void TNbHttpAnswer::body(const char *AData, qsizetype ASize)
{
    Received += ASize;
    if (MaxBytes > 0 && Received > MaxBytes) {
        TooLarge = true;
        return;
    }
    if (Status == 200 && Sink && *Sink)
        (*Sink)(AData, ASize);
    else
        Body.append(AData, ASize);
}

// A line of the buffer from APos (without its CR LF), or false when it has not all come.
bool TNbHttpAnswer::line(qsizetype &APos, QByteArray &ALine)
{
    // Chunk sizes are limited one by one, not in total, since a body may have any number of them.
    const bool counted = inHeader() || State == TState::Trailer;
    const qsizetype e = FBuf.indexOf('\n', APos + FScanned);
    const qsizetype length = e < 0 ? FBuf.size() - APos : e - APos;
    if (length > MaxLineBytes)
        throw ENbTransportError(
            QStringLiteral("The answer of the service has a header line longer than %1 bytes").arg(MaxLineBytes));
    if (counted && FHeaderBytes + length > MaxHeaderBytes)
        throw ENbTransportError(
            QStringLiteral("The header of the service's answer is longer than %1 bytes").arg(MaxHeaderBytes));
    if (e < 0) {
        FScanned = length; // the next piece is searched from here on
        return false;
    }
    FScanned = 0;
    if (counted)
        FHeaderBytes += length + 1;
    ALine = FBuf.mid(APos, length);
    if (ALine.endsWith('\r'))
        ALine.chop(1);
    APos = e + 1;
    return true;
}

void TNbHttpAnswer::header(const QByteArray &ALine)
{
    const qsizetype colon = ALine.indexOf(':');
    if (colon <= 0)
        NbNoHttpAnswer();
    const QByteArray name = ALine.left(colon).trimmed().toLower();
    const QByteArray value = ALine.mid(colon + 1).trimmed();
    if (name == "content-length") {
        bool ok = false;
        Left = value.toLongLong(&ok);
        if (!ok || Left < 0)
            NbNoHttpAnswer();
    } else if (name == "transfer-encoding") {
        Chunked = value.toLower().contains("chunked");
    } else if (name == "content-type") {
        ContentType = value;
    } else if (name == "connection") {
        Close = Close || value.toLower().contains("close");
    }
}

void TNbHttpAnswer::ended()
{
    // A body with an announced length or in chunks stays short of Done here, which is how a
    // cut-off answer is recognised.
    if (State == TState::Body && Left < 0)
        State = TState::Done;
}

void TNbHttpAnswer::feed(const char *AData, qsizetype ASize)
{
    Any = Any || ASize > 0;
    if (State == TState::Body && !Chunked && FBuf.isEmpty()) {
        // Straight from the socket's bytes.
        const qsizetype n = Left < 0 ? ASize : qsizetype(std::min<qint64>(Left, ASize));
        body(AData, n);
        if (Left >= 0 && (Left -= n) == 0)
            State = TState::Done;
        // With Left 10 and 12 bytes given, 10 go to the body and 2 wait in FBuf.
        if (n < ASize)
            FBuf.append(AData + n, ASize - n);
        return;
    }
    FBuf.append(AData, ASize);
    qsizetype pos = 0;
    QByteArray l;
    while (!TooLarge && State != TState::Done) {
        if (State == TState::StatusLine) {
            if (!line(pos, l))
                break;
            // HTTP/1.x NNN text
            if (!l.startsWith("HTTP/1.") || l.size() < 12)
                NbNoHttpAnswer();
            // In "HTTP/1.1 200 OK" the code starts at index 9, so a line needs 12 characters to
            // hold it.
            Status = l.mid(9, 3).toInt();
            Close = l.startsWith("HTTP/1.0");
            State = TState::Headers;
        } else if (State == TState::Headers) {
            if (!line(pos, l))
                break;
            if (!l.isEmpty()) {
                header(l);
                continue;
            }
            if (Status >= 100 && Status < 200) {
                State = TState::StatusLine; // an interim answer
                continue;
            }
            // Chunks win over an announced length: each chunk size then overwrites Left.
            if (Chunked) {
                State = TState::ChunkSize;
            } else if (MaxBytes > 0 && Left > MaxBytes) {
                TooLarge = true; // announced: nothing of it is read
            } else {
                if (Left < 0)
                    Close = true; // the body ends with the connection
                State = Left == 0 ? TState::Done : TState::Body;
            }
            if (!TooLarge && Status == 200 && Begin && *Begin)
                (*Begin)(*this);
        } else if (State == TState::Body || State == TState::ChunkData) {
            const qsizetype have = FBuf.size() - pos;
            if (have == 0)
                break;
            const qsizetype n = Left < 0 ? have : qsizetype(std::min<qint64>(Left, have));
            body(FBuf.constData() + pos, n);
            pos += n;
            if (Left >= 0 && (Left -= n) == 0)
                State = State == TState::Body ? TState::Done : TState::ChunkEnd;
        } else if (State == TState::ChunkSize) {
            if (!line(pos, l))
                break;
            bool ok = false;
            const qsizetype semi = l.indexOf(';');
            // The size is hexadecimal and an extension after ';' is dropped: "1a;x=1" gives 26.
            Left = (semi < 0 ? l : l.left(semi)).trimmed().toLongLong(&ok, 16);
            if (!ok || Left < 0)
                NbNoHttpAnswer();
            State = Left == 0 ? TState::Trailer : TState::ChunkData;
        } else if (State == TState::ChunkEnd) {
            if (!line(pos, l))
                break;
            if (!l.isEmpty())
                NbNoHttpAnswer();
            State = TState::ChunkSize;
        } else if (State == TState::Trailer) {
            if (!line(pos, l))
                break;
            if (l.isEmpty())
                State = TState::Done;
        }
    }
    // Cutting at pos puts an unfinished line at the start of FBuf, where FScanned counts from.
    FBuf.remove(0, pos);
}
