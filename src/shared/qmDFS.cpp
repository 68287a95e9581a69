/*
 * Opens a grid file through the wrapped dfs library and turns single layers of its records into
 * TGrid objects. OpenFile reads the header, then the geometry of item 1, and only then marks the
 * file open. The item sizes kept in the object shape each later read: they set the buffer length,
 * the layer offset and the grid extent. Both GetGrid forms go through ReadGrid, which fills a
 * whole record, and ValuesToGrid, which cuts out one layer and places it by the origin from the
 * header. The library handles live from ReadHeader until CloseFile.
 */
#include "qmDFS.h"
#include "kvLog.h"
#include "kvErrors.h"

#include "qmGrid.h"

#include <kvAnsiCodec.h>

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <stdexcept>

namespace {

const float GridBlankSingle = TGrid::SingleBlank;

// Copies the library's zero-terminated ANSI text into a QString; a null pointer gives an empty
// string.
QString textOf(const char *AText)
{
    return AText ? kv::fromAnsi(AText, qsizetype(qstrlen(AText))) : QString();
}

} // namespace

TDFSFile::TDFSFile() : FDFSdll(std::make_unique<TDFSdllWrapper>()) {}

// Delegating matters here: once the default constructor has finished, an exception from OpenFile
// still runs the destructor, which closes a file handle already obtained.
TDFSFile::TDFSFile(const QString &AFileName) : TDFSFile()
{
    OpenFile(AFileName);
}

TDFSFile::~TDFSFile()
{
    CloseFile();
}

void TDFSFile::OpenFile(const QString &AFileName)
{
    // FOpen turns true only at the very end. If a later check raises, the object counts as closed
    // but keeps its handles until CloseFile or the destructor runs.
    FOpen = false;
    if (!FDFSdll->OK())
        return;
    FDFSdll->dfsInitSystem();
    FFileName = AFileName;
    if (!ReadHeader())
        return;
    InitItemProperties(1);
    // The item sizes decide the size of every record buffer: a file cannot hold
    // records larger than itself.
    const qint64 fileSize = QFileInfo(FFileName).size();
    // The signs are tested before the product, since two negative sizes would multiply to a
    // positive one. RecordSize counts values while fileSize counts bytes, so this is a loose upper
    // bound: 2000 values pass for any file of 2000 bytes or more.
    if (FItemNCellsX < 0 || FItemNCellsY < 0 || FItemNCellsZ < 0 || RecordSize() > fileSize)
        throw kv::EKvError("DHI file item size does not fit the file: " + QFile::encodeName(FFileName).toStdString());
    FOpen = true;
}

bool TDFSFile::ReadHeader()
{
    // Starting values: the unit and projection texts stay in place when the library hands back
    // null for them further down.
    FEumUnitDesc = QStringLiteral("unit_test");
    FStartDateS.clear();
    FStartTimeS.clear();
    FProjectionID = QStringLiteral("UTM_test");

    // Held in a local variable so that the pointer from constData stays valid during the call.
    const QByteArray path = QFile::encodeName(FFileName);
    if (FDFSdll->dfsFileRead(path.constData(), &FFileHeader, &FFilePointer) != 0)
        return false;

    FTitle = textOf(FDFSdll->dfsGetFileTitle(FFileHeader));
    FDeleteValue = double(FDFSdll->dfsGetDeleteValFloat(FFileHeader));

    FNItems = FDFSdll->dfsGetNoOfItems(FFileHeader);
    // Checked before the list is allocated, so a damaged count cannot request more entries than
    // the file has bytes.
    if (FNItems < 0 || FNItems > QFileInfo(FFileName).size())
        throw kv::EKvError("DHI file item count does not fit the file: " + path.toStdString());
    FItemInfos.assign(size_t(FNItems), TItemInfo());
    // The library numbers items from 1 and the list from 0, so item 1 fills entry 0.
    for (int i = 1; i <= FNItems; ++i) {
        void *item = FDFSdll->dfsItemD(FFileHeader, i);
        int typeCode = 0, unitCode = 0, dataType = 0;
        const char *typeText = nullptr, *name = nullptr, *unitText = nullptr;
        FDFSdll->dfsGetItemInfo(item, &typeCode, &typeText, &name, &unitCode, &unitText, &dataType);
        TItemInfo &info = FItemInfos[size_t(i - 1)];
        info.ItemName = textOf(name);
        info.ItemType = textOf(typeText);
        info.ItemUnit = textOf(unitText);
    }

    // Texts the library hands out stay its own: they are copied at once.
    const char *startDate = nullptr, *startTime = nullptr, *unitDesc = nullptr, *proj = nullptr;
    FDFSdll->dfsGetEqCalendarAxis(FFileHeader, &startDate, &startTime, &FEumUnit, &unitDesc, &FStartTimeD,
                                  &FTimeStepLength, &FNTimeSteps, &FFirstTimeStepIndex);
    if (startDate)
        FStartDateS = textOf(startDate);
    if (startTime)
        FStartTimeS = textOf(startTime);
    if (unitDesc)
        FEumUnitDesc = textOf(unitDesc);
    FDFSdll->dfsGetGeoInfoUTMProj(FFileHeader, &proj, &FXMin, &FYMin, &FOrientation);
    if (proj)
        FProjectionID = textOf(proj);

    // The type checks come after the header members are filled, so they raise with those members
    // set and the handles still held.
    FFileType = static_cast<::FileType>(FDFSdll->dfsGetFileType(FFileHeader));
    if (FFileType != ::FileType::F_EQTIME_FIXEDSPACE_ALLITEMS)
        throw kv::EKvError("DHI files (dfs2 and dfs3) must be of type F_EQTIME_FIXEDSPACE_ALLITEMS");
    FTimeAxisType = static_cast<::TimeAxisType>(FDFSdll->dfsGetTimeAxisType(FFileHeader));
    if (FTimeAxisType != ::TimeAxisType::F_CAL_EQ_AXIS)
        throw kv::EKvError("DHI files (dfs2 and dfs3) calendar axis must be of type F_CAL_EQ_AXIS");
    return true;
}

void TDFSFile::CloseFile()
{
    // The destructor calls this, and an exception leaving a destructor would end the program; a
    // failure is logged instead. The handles are cleared either way, so a second call does not
    // close the file again. Title, item list and sizes keep their last values.
    try {
        if (FFileHeader)
            FDFSdll->dfsFileClose(FFileHeader, &FFilePointer);
    } catch (...) {
        LogCaught(QStringLiteral("TDFSFile"), QStringLiteral("CloseFile"));
    }
    FFileHeader = nullptr;
    FFilePointer = nullptr;
    FFileName.clear();
    FOpen = false;
}

// Sets the sizes that RecordSize, LayerValues and ValuesToGrid work with, so it decides how the
// next records are read.
void TDFSFile::InitItemProperties(int ItemIndex)
{
    if (!FDFSdll->OK())
        return;
    void *item = FDFSdll->dfsItemD(FFileHeader, ItemIndex);
    // A file without that item (no items at all) has no item geometry.
    if (!item)
        return;
    FItemNCellsX = FDFSdll->dfsGetItemXSize(item);
    // The library gives the size of the XY plane, so the row count is derived: 2000 cells with 50
    // in X give 40. The test avoids a division by zero.
    FItemNCellsY = FItemNCellsX != 0 ? FDFSdll->dfsGetItemXYSize(item) / FItemNCellsX : 0;

    // Only the call that fits the item's axis writes its outputs.
    const char *unitDesc = nullptr;
    // Both axis calls are tried in turn, each in its own try block, so that a failure of the
    // two-dimensional one does not keep the three-dimensional one from running.
    try {
        FDFSdll->dfsGetItemAxisEqD2(item, &FEumUnit, &unitDesc, &FItemNCellsX, &FItemNCellsY, &FItemOriginOffsetX,
                                    &FItemOriginOffsetY, &FItemCellSizeX, &FItemCellSizeY);
    } catch (...) {
        LogCaught(QStringLiteral("TDFSFile"), QStringLiteral("InitItemProperties"));
    }
    try {
        FDFSdll->dfsGetItemAxisEqD3(item, &FEumUnit, &unitDesc, &FItemNCellsX, &FItemNCellsY, &FItemNCellsZ,
                                    &FItemOriginOffsetX, &FItemOriginOffsetY, &FItemOriginOffsetZ, &FItemCellSizeX,
                                    &FItemCellSizeY, &FItemCellSizeZ);
    } catch (...) {
        LogCaught(QStringLiteral("TDFSFile"), QStringLiteral("InitItemProperties"));
    }
    if (unitDesc)
        FEumUnitDesc = textOf(unitDesc);

    const char *typeDesc = nullptr, *name = nullptr, *itemUnitDesc = nullptr;
    FDFSdll->dfsGetItemInfo(item, &FItemEumType, &typeDesc, &name, &FItemEumUnit, &itemUnitDesc, &FItemDataType);
    FItemEumTypeDesc = textOf(typeDesc);
    FItemName = textOf(name);
    FItemEumUnitDesc = textOf(itemUnitDesc);
}

// Number of values in a record, not bytes. A Z size of 0 counts as one layer, so 50 x 40 x 0 gives
// 2000. The factors are widened first: 50000 x 50000 would not fit an int.
qint64 TDFSFile::RecordSize() const
{
    const qint64 nz = FItemNCellsZ > 0 ? FItemNCellsZ : 1;
    return qint64(FItemNCellsX) * qint64(FItemNCellsY) * nz;
}

std::unique_ptr<TGrid> TDFSFile::GetGrid(double &TimeStep, int LayerIndex)
{
    if (!FDFSdll->OK())
        return nullptr;
    return ReadGrid(TimeStep, LayerIndex);
}

std::unique_ptr<TGrid> TDFSFile::GetGrid(double &TimeStep, int LayerIndex, int TimeStepIndex, int ItemIndex)
{
    if (!FDFSdll->OK())
        return nullptr;
    // Moves the library to the wanted record, turning the 0-based item into its 1-based number.
    // The sizes are not switched here: for an item shaped differently from the current one, call
    // InitItemProperties(ItemIndex + 1) first.
    FDFSdll->dfsFindItemDynamic(FFileHeader, FFilePointer, TimeStepIndex, ItemIndex + 1);
    return ReadGrid(TimeStep, LayerIndex);
}

std::unique_ptr<TGrid> TDFSFile::ReadGrid(double &TimeStep, int LayerIndex)
{
    const qint64 size = RecordSize();
    // The library call takes the length as an int, so a larger record is refused before anything
    // is allocated.
    if (size < 0 || size > std::numeric_limits<int>::max())
        return nullptr;
    TArrayOfSingle buffer(size_t(size), 0.0f);
    if (FDFSdll->dfsReadItemTimeStep(FFileHeader, FFilePointer, &TimeStep, buffer.data(), int(size)) != 0)
        return nullptr;
    return ValuesToGrid(buffer, LayerIndex);
}

std::vector<float> TDFSFile::LayerValues(const TArrayOfSingle &ABuffer, int LayerIndex) const
{
    const qint64 nx = FItemNCellsX, ny = FItemNCellsY;
    const qint64 layerSize = nx * ny;
    const qint64 layers = FItemNCellsZ > 0 ? FItemNCellsZ : 1;
    if (LayerIndex < 0)
        LayerIndex = 0;
    std::vector<float> values(size_t(layerSize), 0.0f);
    if (LayerIndex >= layers)
        return values;
    // Layers lie one after another: with 50 x 40 cells, layer 2 starts at value 4000 and ends
    // before 6000. A buffer too short for that gives zeros.
    const qint64 start = qint64(LayerIndex) * layerSize;
    if (start + layerSize > qint64(ABuffer.size()))
        return values;
    const float *src = ABuffer.data() + start;
    for (qint64 n = 0; n < layerSize; ++n) {
        const float v = src[n];
        // Exact comparison works because FDeleteValue was itself widened from a float, so equal
        // floats stay equal as doubles.
        values[size_t(n)] = (double(v) == FDeleteValue) ? GridBlankSingle : v;
    }
    return values;
}

std::unique_ptr<TGrid> TDFSFile::ValuesToGrid(const TArrayOfSingle &ABuffer, int LayerIndex) const
{
    const int nx = FItemNCellsX, ny = FItemNCellsY;
    TGridValuesSingle values;
    values.NumNodesX = nx;
    values.NumNodesY = ny;
    values.NumNodesZ = 1;
    const std::vector<float> layer = LayerValues(ABuffer, LayerIndex);
    values.Values.assign(layer.begin(), layer.end());

    // Nodes lie at the cell centres' spacing: n cells span (n - 1) cell sizes.
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    // With an origin of 1000, 50 cells of size 10 end at 1490. One cell or none gives a maximum
    // equal to the minimum instead of stepping back below it.
    const double maxX = FXMin + double(FItemCellSizeX) * (nx > 1 ? nx - 1 : 0);
    const double maxY = FYMin + double(FItemCellSizeY) * (ny > 1 ? ny - 1 : 0);
    grid->InitGrid(FXMin, FYMin, maxX, maxY, nx, ny, false);
    grid->SetGridValues(std::move(values));
    return grid;
}
