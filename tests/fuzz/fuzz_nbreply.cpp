// Answers of the cloud data service as the client reads them: the rows of a
// "DatasetProvider" answer (JSON) into a client dataset.
#include "FuzzSupport.h"
#include "dataset/kvClientDataSet.h"
#include "kvNbServerMethods.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    fuzz::Folder();
    const QByteArray reply(reinterpret_cast<const char *>(AData), static_cast<qsizetype>(ASize));
    fuzz::Guarded([&] {
        const std::unique_ptr<TClientDataSet> rows = NbRowsOfReply(QJsonDocument::fromJson(reply).object());
        for (rows->First(); !rows->Eof(); rows->Next())
            for (int i = 0; i < rows->FieldCount(); ++i)
                (void)rows->AsString(i);
    });
    return 0;
}
