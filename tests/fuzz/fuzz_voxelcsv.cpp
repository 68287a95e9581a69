// Voxel CSV files imported into a voxel model of the usual fields.
#include "FuzzSupport.h"
#include "qmVoxels.h"

// Builds a voxel table from nothing, then imports the input into it as a CSV file. Only the import
// runs guarded; the table's set-up does not depend on the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    const QString path = fuzz::Write(QStringLiteral("v.csv"), reinterpret_cast<const char *>(AData), ASize);
    TqmVoxels voxels;
    TClientDataSet *ds = voxels.ClientDataset();
    ds->AddFieldDef("ID", TFieldType::ftInteger);
    for (const char *n : {"X", "Y", "Z", "DX", "DY", "DZ"})
        ds->AddFieldDef(n, TFieldType::ftFloat);
    ds->AddFieldDef("Lith", TFieldType::ftString);
    ds->AddFieldDef("Value", TFieldType::ftInteger);
    ds->CreateDataSet();
    voxels.ClearIndex();
    voxels.UpdateFieldVars();
    voxels.UpdateIndex();
    std::uint32_t next = 1;
    // Ids run 1, 2, 3 and start again with each input, since the counter is local and captured by
    // reference.
    voxels.OnGetNextID = [&next](TqmVoxels *, std::uint32_t &id) { id = next++; };
    fuzz::Guarded([&] {
        TqmVoxelList added;
        QString error;
        voxels.ImportCSV(path, added, false, &error);
    });
    return 0;
}
