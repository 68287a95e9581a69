#pragma once
// Reader of the well configuration of pfs parameter files: wells with their
// coordinates, ground level, depth and screens, as tables and an extent.
#include "qmPFSdllWrapper.h"

#include <QString>

#include <memory>
#include <vector>

#include <dataset/kvClientDataSet.h>

// One well of the file as read (values default when their keyword is missing).
struct TPFSWellRow
{
    QString ID;
    double XCOR = 0.0;
    double YCOR = 0.0;
    double WELLDEPTH1 = 0.0;
    double LEVEL = 0.0;
    int FILTERNO = -1;
    double TOP = 0.0;
    double BOTTOM = 0.0;
};

class TPFSFile
{
public:
    TPFSFile();
    explicit TPFSFile(const QString &AFileName);
    virtual ~TPFSFile();
    TPFSFile(const TPFSFile &) = delete;
    TPFSFile &operator=(const TPFSFile &) = delete;

    // Loads the file; Open tells whether it could be read.
    void OpenFile(const QString &AFileName);
    void CloseFile();
    bool Open() const { return FOpen; }

    // Extent of the wells that have both coordinates; false (outputs untouched)
    // without a well configuration, false with +-1e100 when no well counts.
    bool GetExtent(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY);
    // Tables of the wells inside the box (bounds included); nullptr without a
    // well configuration. The caller owns the result.
    std::unique_ptr<TClientDataSet> GetWellDataset(double AMinX, double AMaxX, double AMinY, double AMaxY);
    std::unique_ptr<TClientDataSet> GetDatasetLayers(double AMinX, double AMaxX, double AMinY, double AMaxY);
    std::unique_ptr<TClientDataSet> GetDatasetFilters(double AMinX, double AMaxX, double AMinY, double AMaxY);

    // The rows of the three tables (false without a well configuration).
    bool ReadWellRows(double AMinX, double AMaxX, double AMinY, double AMaxY, std::vector<TPFSWellRow> &ARows);
    bool ReadLayerRows(double AMinX, double AMaxX, double AMinY, double AMaxY, std::vector<TPFSWellRow> &ARows);
    bool ReadFilterRows(double AMinX, double AMaxX, double AMinY, double AMaxY, std::vector<TPFSWellRow> &ARows);

private:
    // The "WELLDATA" section and the number of wells; nullptr when missing.
    void *WellData(int &ANoWells);
    // Visits the sections "WELLNO_1" ... "WELLNO_<n>" that exist.
    template <typename F> void ForEachWell(void *AWellData, int ANoWells, F &&AVisit);
    bool ReadFloat(void *ANode, const char *AKeyword, double &AValue);
    bool ReadInt(void *ANode, const char *AKeyword, int &AValue);
    bool ReadString(void *ANode, const char *AKeyword, QString &AValue);
    // Counts read from the file are bounded by its size: a file cannot hold
    // more wells or screens than it has bytes.
    int BoundedCount(int ACount) const;

    std::unique_ptr<TPFSdllWrapper> FPFSdll;
    void *FFileHandle = nullptr;
    bool FOpen = false;
    qint64 FFileSize = 0;
};
