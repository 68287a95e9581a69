#pragma once
// Reader of dfs2 and dfs3 grid files through the dfs file library: header,
// items, calendar time axis, geography, and one layer of one item at one time
// step as a single-precision grid.
#include "qmDFSdllWrapper.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TGrid;

struct TItemInfo
{
    QString ItemName;
    QString ItemType;
    QString ItemUnit;
};
using TArrayOfItemInfo = std::vector<TItemInfo>;

class TDFSFile
{
public:
    // Creates the library wrapper (which reports a missing library); closed.
    TDFSFile();
    // As above, then opens the file; an exception from opening passes on.
    explicit TDFSFile(const QString &AFileName);
    virtual ~TDFSFile();
    TDFSFile(const TDFSFile &) = delete;
    TDFSFile &operator=(const TDFSFile &) = delete;

    // Opens a file (callers open only a closed file). Stays closed when the
    // library is missing or cannot read the file; raises std::runtime_error for
    // a file type or time axis that cannot be read as grids, or for item sizes
    // that the file cannot hold.
    void OpenFile(const QString &AFileName);
    void CloseFile();
    // Reads the geometry and description of one item (1-based).
    void InitItemProperties(int ItemIndex);

    // Next record in the file's order, one layer of it; TimeStep receives the
    // record's time. nullptr when the library is not loaded or the record
    // cannot be read.
    std::unique_ptr<TGrid> GetGrid(double &TimeStep, int LayerIndex);
    // Record of a time step (as the library counts) and item (0-based).
    std::unique_ptr<TGrid> GetGrid(double &TimeStep, int LayerIndex, int TimeStepIndex, int ItemIndex);

    QString FileName() const { return FFileName; }
    bool Open() const { return FOpen; }
    void *FileHeader() const { return FFileHeader; }
    void *FilePointer() const { return FFilePointer; }
    double DeleteValue() const { return FDeleteValue; }
    QString Title() const { return FTitle; }
    int NItems() const { return FNItems; }
    const TArrayOfItemInfo &ItemInfos() const { return FItemInfos; }
    ::FileType FileType() const { return FFileType; }
    ::TimeAxisType TimeAxisType() const { return FTimeAxisType; }
    QString StartDate() const { return FStartDateS; }
    QString StartTime() const { return FStartTimeS; }
    int EumUnit() const { return FEumUnit; }
    QString EumUnitDesc() const { return FEumUnitDesc; }
    double StartTimeD() const { return FStartTimeD; }
    double TimeStepLength() const { return FTimeStepLength; }
    int NTimeSteps() const { return FNTimeSteps; }
    int FirstTimeStepIndex() const { return FFirstTimeStepIndex; }
    QString ProjectionID() const { return FProjectionID; }
    double XMin() const { return FXMin; }
    double YMin() const { return FYMin; }
    double Orientation() const { return FOrientation; }
    int ItemNCellsX() const { return FItemNCellsX; }
    int ItemNCellsY() const { return FItemNCellsY; }
    int ItemNCellsZ() const { return FItemNCellsZ; }
    int ItemEumType() const { return FItemEumType; }
    QString ItemEumTypeDesc() const { return FItemEumTypeDesc; }
    QString ItemName() const { return FItemName; }
    int ItemEumUnit() const { return FItemEumUnit; }
    QString ItemEumUnitDesc() const { return FItemEumUnitDesc; }
    int ItemDataType() const { return FItemDataType; }
    float ItemOriginOffsetX() const { return FItemOriginOffsetX; }
    float ItemOriginOffsetY() const { return FItemOriginOffsetY; }
    float ItemOriginOffsetZ() const { return FItemOriginOffsetZ; }
    float ItemCellSizeX() const { return FItemCellSizeX; }
    float ItemCellSizeY() const { return FItemCellSizeY; }
    float ItemCellSizeZ() const { return FItemCellSizeZ; }

    // The values of one layer of a record buffer (X fastest, then Y), with the
    // delete value replaced by the grid blank. Layers beyond the record give
    // zeros; a negative index counts as 0.
    std::vector<float> LayerValues(const TArrayOfSingle &ABuffer, int LayerIndex) const;

private:
    bool ReadHeader();
    std::unique_ptr<TGrid> ReadGrid(double &TimeStep, int LayerIndex);
    std::unique_ptr<TGrid> ValuesToGrid(const TArrayOfSingle &ABuffer, int LayerIndex) const;
    qint64 RecordSize() const;

    std::unique_ptr<TDFSdllWrapper> FDFSdll;
    QString FFileName;
    bool FOpen = false;
    void *FFileHeader = nullptr;
    void *FFilePointer = nullptr;
    double FDeleteValue = 0.0;
    QString FTitle;
    int FNItems = 0;
    TArrayOfItemInfo FItemInfos;
    ::FileType FFileType = ::FileType::F_UNDEFINED_FILE_TYPE;
    ::TimeAxisType FTimeAxisType = ::TimeAxisType::F_UNDEFINED_TAXIS;
    QString FStartDateS;
    QString FStartTimeS;
    int FEumUnit = 0;
    QString FEumUnitDesc;
    double FStartTimeD = 0.0;
    double FTimeStepLength = 0.0;
    int FNTimeSteps = 0;
    int FFirstTimeStepIndex = 0;
    QString FProjectionID;
    double FXMin = 0.0;
    double FYMin = 0.0;
    double FOrientation = 0.0;
    int FItemNCellsX = 0;
    int FItemNCellsY = 0;
    int FItemNCellsZ = 0;
    int FItemEumType = 0;
    QString FItemEumTypeDesc;
    QString FItemName;
    int FItemEumUnit = 0;
    QString FItemEumUnitDesc;
    int FItemDataType = 0;
    float FItemOriginOffsetX = 0.0f;
    float FItemOriginOffsetY = 0.0f;
    float FItemOriginOffsetZ = 0.0f;
    float FItemCellSizeX = 0.0f;
    float FItemCellSizeY = 0.0f;
    float FItemCellSizeZ = 0.0f;
};
