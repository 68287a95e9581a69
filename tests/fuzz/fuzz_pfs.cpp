// pfs parameter files: the well configuration read as extent and tables.
#include "FuzzSupport.h"
#include "qmPFS.h"

// Runs the input, written out as a file, through one TPFSFile: the extent first, then the row
// readers and the dataset, so an exception in one call skips those after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    const QString path = fuzz::Write(QStringLiteral("w.pfs"), reinterpret_cast<const char *>(AData), ASize);
    fuzz::Guarded([&] {
        TPFSFile pfs(path);
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        pfs.GetExtent(minX, maxX, minY, maxY);
        std::vector<TPFSWellRow> rows;
        // The three row readers share this vector, not cleared between calls.
        pfs.ReadWellRows(-1e300, 1e300, -1e300, 1e300, rows);
        pfs.ReadLayerRows(-1e300, 1e300, -1e300, 1e300, rows);
        pfs.ReadFilterRows(-1e300, 1e300, -1e300, 1e300, rows);
        pfs.GetWellDataset(-1e300, 1e300, -1e300, 1e300);
    });
    return 0;
}
