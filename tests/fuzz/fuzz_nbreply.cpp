// Answers of the cloud data service as the client reads them: the rows of a
// "DatasetProvider" answer (JSON) into a client dataset, read whole and
// while it arrives (in pieces of 13 bytes).
#include "FuzzSupport.h"
#include "dataset/kvClientDataSet.h"
#include "kvNbServerMethods.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

void ReadEveryValue(TClientDataSet &ARows)
{
    for (ARows.First(); !ARows.Eof(); ARows.Next())
        for (int i = 0; i < ARows.FieldCount(); ++i)
            (void)ARows.AsString(i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    fuzz::Folder();
    const QByteArray reply(reinterpret_cast<const char *>(AData), static_cast<qsizetype>(ASize));
    fuzz::Guarded([&] { ReadEveryValue(*NbRowsOfReply(QJsonDocument::fromJson(reply).object())); });
    fuzz::Guarded([&] {
        TNbRowsReader reader;
        constexpr qsizetype Piece = 13;
        for (qsizetype at = 0; at < reply.size(); at += Piece)
            reader.Feed(reply.constData() + at, std::min(Piece, reply.size() - at));
        ReadEveryValue(*reader.Finish());
    });
    return 0;
}
