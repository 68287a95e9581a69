#pragma once
// The header of a request as the connections read it before the server
// does: where it ends and what it says of its body. Apart from the
// connections so that the request harness of tests/fuzz reads it too.
#include <QByteArray>

// What the header of a request says of its body.
struct TNbRequestHead
{
    bool Whole = false; // the header has ended
    bool Chunked = false;
    // A Content-Length that is not one whole number of digits (a sign, a
    // space or another byte in it, nothing at all), or more than one of them.
    bool BadLength = false;
    // A Content-Length of digits whose value is larger than the most the
    // service takes: its value is not read past that.
    bool TooLarge = false;
    QByteArray LengthText;   // the Content-Length's digits when TooLarge
    qint64 BodyBytes = 0;    // when neither BadLength nor TooLarge
    qsizetype HeadBytes = 0; // bytes of AData up to the body (when Whole)
};

// The header of the request that AData begins with (empty lines before it
// are no part of it); a body of more than AMaxBodyBytes is TooLarge.
TNbRequestHead NbReadHead(const QByteArray &AData, qint64 AMaxBodyBytes);
