#pragma once
// An HTTP/1.1 answer of the cloud data service read as it arrives: the status
// line, the headers and a body of a known length, in chunks, or up to the end
// of the connection. The body of a 200 answer goes to the sink when there is
// one, any other is kept. A line of the status, the headers, a chunk size or
// the trailer is at most MaxLineBytes long and the status line with the
// headers at most MaxHeaderBytes: a longer one is refused as soon as that many
// bytes have come without its end, and the search for a line's end goes on
// from where the last piece stopped.
#include <QByteArray>

#include <functional>

struct TNbHttpAnswer
{
    static constexpr qsizetype MaxLineBytes = 16 * 1024;
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024;

    enum class TState { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };
    TState State = TState::StatusLine;
    int Status = 0;
    QByteArray ContentType;
    qint64 Left = -1; // bytes of the body (or of the chunk) still to come; -1: up to the end
    bool Chunked = false;
    bool Close = false;
    bool Any = false;    // a byte of the answer came
    qint64 Received = 0; // bytes of the body
    QByteArray Body;
    const std::function<void(const char *, qsizetype)> *Sink = nullptr;
    // Told once the headers of a 200 answer are in, before any byte of its
    // body (ContentType and Left, the announced length or -1, are known).
    const std::function<void(const TNbHttpAnswer &)> *Begin = nullptr;
    qint64 MaxBytes = 0;
    bool TooLarge = false;

    // The next piece of the answer; raises ENbTransportError for an answer
    // that is no HTTP answer or whose header lines are too long.
    void feed(const char *AData, qsizetype ASize);
    // The connection ended: the end of a body that runs up to it.
    void ended();
    // How many bytes the answer takes at most in its next piece: while the
    // status line and the headers come, no more than lets it see that they
    // are too long; then any number.
    qsizetype Room() const;

private:
    void body(const char *AData, qsizetype ASize);
    bool line(qsizetype &APos, QByteArray &ALine);
    void header(const QByteArray &ALine);
    bool inHeader() const { return State == TState::StatusLine || State == TState::Headers; }

    QByteArray FBuf;
    // Bytes of the line begun at the start of FBuf that were searched for its end already.
    qsizetype FScanned = 0;
    // Bytes of the status line and headers (or of the trailer) so far.
    qsizetype FHeaderBytes = 0;
};
