// Portal replies (JSON): the first byte picks the reader, the 1D models of a
// reply or the dataset's points grouped by line; the rest is the reply.
#include "FuzzSupport.h"
#include "kvDatasetODV.h"
#include "kvODVModels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char *>(AData + 1), static_cast<qsizetype>(ASize - 1));
    fuzz::Guarded([&] {
        if (AData[0] & 1) {
            TekKvDatasetODV dataset;
            TekKvODVModels models;
            models.LoadModelsFromJson(&dataset, reply);
            for (int i = 0; i < models.StackCount(); ++i)
                (void)models.Model(i)->Elevation();
        } else {
            double maxElevation = 0, minElevation = 0, maxDepth = 0;
            const auto groups =
                TekKvDatasetODV::GetData_Points_Grouped_From_JSon(reply, maxElevation, minElevation, maxDepth);
            for (const QString &key : groups->Keys)
                (void)groups->Find(key)->Count();
        }
    });
    return 0;
}
