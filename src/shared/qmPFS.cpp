/*
 * Reads wells and their filters from a file through the library behind FPFSdll and returns them as
 * in-memory tables. OpenFile gets the handle, WellData finds the section holding the wells, and
 * ForEachWell hands each well found to a visitor. The Read...Rows methods collect the wells inside
 * a coordinate box as TPFSWellRow records, which the Get... methods copy into a new dataset owned
 * by the caller. Counts read from the file are capped by the file size noted in OpenFile, so that
 * must run before any reading.
 */
#include "qmPFS.h"

#include <dataset/kvClientDataSet.h>
#include <kvAnsiCodec.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// An empty, open table with the given fields.
std::unique_ptr<TClientDataSet> NewTable(std::initializer_list<std::pair<const char *, TFieldType>> AFields)
{
    // The order of AFields fixes the column numbers. The callers below fill columns by number, so
    // moving a field there means renumbering its SetAs... calls too.
    auto ds = std::make_unique<TClientDataSet>();
    for (const auto &[name, type] : AFields)
        ds->AddFieldDef(QString::fromLatin1(name), type);
    ds->CreateDataSet();
    return ds;
}

// The edges belong to the box. A NaN coordinate fails every comparison and so lies outside, and a
// box with its minimum above its maximum holds nothing.
bool inBox(double x, double y, double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    return AMinX <= x && x <= AMaxX && AMinY <= y && y <= AMaxY;
}

// Builds the name of a numbered section, without leading zeros: "WELLNO_" and 3 give "WELLNO_3".
QByteArray numbered(const char *APrefix, int ANumber)
{
    return QByteArray(APrefix) + QByteArray::number(ANumber);
}

} // namespace

TPFSFile::TPFSFile() : FPFSdll(std::make_unique<TPFSdllWrapper>()) {}

// Delegates first, so that the library wrapper exists when OpenFile uses it. A failed open throws
// nothing here; it shows in FOpen.
TPFSFile::TPFSFile(const QString &AFileName) : TPFSFile()
{
    OpenFile(AFileName);
}

TPFSFile::~TPFSFile()
{
    // Runs while FPFSdll still exists, as members are destroyed after this body; pfsClose needs
    // it.
    CloseFile();
}

void TPFSFile::OpenFile(const QString &AFileName)
{
    // Cleared first, so that the early return below also leaves the object marked as not open.
    FOpen = false;
    if (!FPFSdll->OK())
        return;
    const QByteArray path = QFile::encodeName(AFileName);
    FFileHandle = FPFSdll->pfsLoadFile(path.constData(), true);
    // Kept as the upper limit for the counts the file states, see BoundedCount.
    FFileSize = QFileInfo(AFileName).size();
    // A file that cannot be read is not reported open.
    FOpen = FFileHandle != nullptr;
}

void TPFSFile::CloseFile()
{
    // The handle is cleared after closing, so a second call, such as the destructor's after an
    // explicit CloseFile, does not close it again.
    if (FFileHandle) {
        FPFSdll->pfsClose(&FFileHandle);
        FFileHandle = nullptr;
    }
    FOpen = false;
}

// Keeps a damaged count from driving a loop for billions of rounds: a file of 5000 bytes cannot
// describe more than 5000 sections, so a stated 2000000000 becomes 5000. A negative count stays
// negative and the loops, starting at 1, do not run. The result never exceeds ACount, so it fits
// an int.
int TPFSFile::BoundedCount(int ACount) const
{
    return int(std::min<qint64>(qint64(ACount), FFileSize));
}

// Takes the first parameter of the first keyword with this name. Without the keyword AValue stays
// untouched, which lets callers preset a default and ignore the result; ReadInt and ReadString
// keep the same rule.
bool TPFSFile::ReadFloat(void *ANode, const char *AKeyword, double &AValue)
{
    void *kw = FPFSdll->pfsKeywordByNameNum(ANode, AKeyword, 1);
    if (!kw)
        return false;
    AValue = double(FPFSdll->pfsGetFloat(FPFSdll->pfsParamByNum(kw, 1)));
    return true;
}

bool TPFSFile::ReadInt(void *ANode, const char *AKeyword, int &AValue)
{
    void *kw = FPFSdll->pfsKeywordByNameNum(ANode, AKeyword, 1);
    if (!kw)
        return false;
    AValue = FPFSdll->pfsGetInt(FPFSdll->pfsParamByNum(kw, 1));
    return true;
}

bool TPFSFile::ReadString(void *ANode, const char *AKeyword, QString &AValue)
{
    void *kw = FPFSdll->pfsKeywordByNameNum(ANode, AKeyword, 1);
    if (!kw)
        return false;
    const char *text = FPFSdll->pfsGetString(FPFSdll->pfsParamByNum(kw, 1));
    // A null text counts as found and gives an empty string; otherwise the bytes are converted
    // from the ANSI code page.
    AValue = text ? kv::fromAnsi(text, qsizetype(qstrlen(text))) : QString();
    return true;
}

// Goes from the target WEL_CFG to its section WELLDATA and reads the stated number of wells. Null
// when any of these is absent. ANoWells is the raw number from the file; ForEachWell caps it.
void *TPFSFile::WellData(int &ANoWells)
{
    if (!FPFSdll->OK())
        return nullptr;
    void *target = FPFSdll->pfsTargetByNameNum(FFileHandle, "WEL_CFG", 1);
    if (!target)
        return nullptr;
    void *wellData = FPFSdll->pfsSectionByNameNum(target, "WELLDATA", 1);
    if (!wellData)
        return nullptr;
    if (!ReadInt(wellData, "NoWells", ANoWells))
        return nullptr;
    return wellData;
}

// Sections are numbered from 1. A missing number is skipped rather than ending the loop, so wells
// after a gap are still visited. AVisit runs during the call, so visitors may capture locals by
// reference, and a return inside one skips just that well.
template <typename F> void TPFSFile::ForEachWell(void *AWellData, int ANoWells, F &&AVisit)
{
    const int n = BoundedCount(ANoWells);
    for (int i = 1; i <= n; ++i) {
        void *well = FPFSdll->pfsSectionByNameNum(AWellData, numbered("WELLNO_", i).constData(), 1);
        if (well)
            AVisit(well);
    }
}

bool TPFSFile::GetExtent(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY)
{
    int noWells = 0;
    void *wellData = WellData(noWells);
    if (!wellData)
        return false;
    // Start values beyond real coordinates, so the first well replaces them all. Wells at (10, 5)
    // and (20, 3) give X 10 to 20 and Y 3 to 5. When no well has both coordinates these start
    // values remain in the arguments and the result is false, so callers must check it.
    AMinX = AMinY = 1e100;
    AMaxX = AMaxY = -1e100;
    bool result = false;
    ForEachWell(wellData, noWells, [&](void *well) {
        double x = 0.0, y = 0.0;
        if (ReadFloat(well, "XCOR", x) && ReadFloat(well, "YCOR", y)) {
            AMinX = std::min(AMinX, x);
            AMaxX = std::max(AMaxX, x);
            AMinY = std::min(AMinY, y);
            AMaxY = std::max(AMaxY, y);
            result = true;
        }
    });
    return result;
}

bool TPFSFile::ReadLayerRows(double AMinX, double AMaxX, double AMinY, double AMaxY, std::vector<TPFSWellRow> &ARows)
{
    ARows.clear();
    int noWells = 0;
    void *wellData = WellData(noWells);
    if (!wellData)
        return false;
    // The results of the reads are ignored: a missing keyword leaves the field as TPFSWellRow set
    // it, and the box test then uses that value.
    ForEachWell(wellData, noWells, [&](void *well) {
        TPFSWellRow row;
        ReadString(well, "ID", row.ID);
        ReadFloat(well, "XCOR", row.XCOR);
        ReadFloat(well, "YCOR", row.YCOR);
        ReadFloat(well, "WELLDEPTH1", row.WELLDEPTH1);
        ReadFloat(well, "LEVEL", row.LEVEL);
        if (!inBox(row.XCOR, row.YCOR, AMinX, AMaxX, AMinY, AMaxY))
            return;
        // One layer from the ground (depth 0) down to the well's depth.
        row.FILTERNO = 1;
        // Both are depths here, not elevations as in ReadFilterRows: a WELLDEPTH1 of 25 gives a
        // layer from 0 to 25.
        row.TOP = 0.0;
        row.BOTTOM = row.WELLDEPTH1;
        ARows.push_back(row);
    });
    return true;
}

bool TPFSFile::ReadFilterRows(double AMinX, double AMaxX, double AMinY, double AMaxY, std::vector<TPFSWellRow> &ARows)
{
    ARows.clear();
    int noWells = 0;
    void *wellData = WellData(noWells);
    if (!wellData)
        return false;
    ForEachWell(wellData, noWells, [&](void *well) {
        TPFSWellRow row;
        ReadString(well, "ID", row.ID);
        ReadFloat(well, "XCOR", row.XCOR);
        ReadFloat(well, "YCOR", row.YCOR);
        ReadFloat(well, "LEVEL", row.LEVEL);
        ReadFloat(well, "TOP", row.TOP);
        ReadFloat(well, "BOTTOM", row.BOTTOM);
        if (!inBox(row.XCOR, row.YCOR, AMinX, AMaxX, AMinY, AMaxY))
            return;
        // The elevations below are computed from LEVEL, so wells with these levels give no rows.
        // The exact comparison works because 9999 has an exact floating-point form.
        if (std::abs(row.LEVEL) == 9999.0 || row.LEVEL == 0.0)
            return;
        void *filterData = FPFSdll->pfsSectionByNameNum(well, "FILTERDATA", 1);
        int noFilters = 0;
        if (!filterData || !ReadInt(filterData, "NoFilters", noFilters))
            return;
        const int m = BoundedCount(noFilters);
        for (int j = 1; j <= m; ++j) {
            void *item = FPFSdll->pfsSectionByNameNum(filterData, numbered("FILTERITEM_", j).constData(), 1);
            if (!item)
                continue;
            row.FILTERNO = j;
            double depth = 0.0;
            // Screen depths below the ground become elevations.
            if (ReadFloat(item, "TOP", depth))
                row.TOP = row.LEVEL - depth;
            if (ReadFloat(item, "BOTTOM", depth))
                row.BOTTOM = row.LEVEL - depth;
            ARows.push_back(row);
        }
    });
    return true;
}

bool TPFSFile::ReadWellRows(double AMinX, double AMaxX, double AMinY, double AMaxY, std::vector<TPFSWellRow> &ARows)
{
    ARows.clear();
    int noWells = 0;
    void *wellData = WellData(noWells);
    if (!wellData)
        return false;
    ForEachWell(wellData, noWells, [&](void *well) {
        TPFSWellRow row;
        ReadString(well, "ID", row.ID);
        ReadFloat(well, "XCOR", row.XCOR);
        ReadFloat(well, "YCOR", row.YCOR);
        ReadFloat(well, "WELLDEPTH1", row.WELLDEPTH1);
        ReadFloat(well, "LEVEL", row.LEVEL);
        ReadFloat(well, "TOP", row.TOP);
        ReadFloat(well, "BOTTOM", row.BOTTOM);
        if (!inBox(row.XCOR, row.YCOR, AMinX, AMaxX, AMinY, AMaxY))
            return;
        void *filterData = FPFSdll->pfsSectionByNameNum(well, "FILTERDATA", 1);
        int noFilters = 0;
        // A well without filter data still gets one row, with the TOP and BOTTOM of the well
        // itself.
        if (!filterData || !ReadInt(filterData, "NoFilters", noFilters)) {
            ARows.push_back(row);
            return;
        }
        const int m = BoundedCount(noFilters);
        for (int j = 1; j <= m; ++j) {
            void *item = FPFSdll->pfsSectionByNameNum(filterData, numbered("FILTERITEM_", j).constData(), 1);
            if (item) {
                row.FILTERNO = j;
                // Taken as the file gives them, not turned into elevations as in ReadFilterRows.
                ReadFloat(item, "TOP", row.TOP);
                ReadFloat(item, "BOTTOM", row.BOTTOM);
            }
            ARows.push_back(row);
        }
    });
    return true;
}

// ---- Tables ------------------------------------------------------------------

std::unique_ptr<TClientDataSet> TPFSFile::GetWellDataset(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    std::vector<TPFSWellRow> rows;
    // Null means the well section was not found; a box without wells gives an open table with no
    // records. The other two Get... methods do the same.
    if (!ReadWellRows(AMinX, AMaxX, AMinY, AMaxY, rows))
        return nullptr;
    auto ds = NewTable({{"ID", TFieldType::ftString},
                        {"XCOR", TFieldType::ftFloat},
                        {"YCOR", TFieldType::ftFloat},
                        {"WELLDEPTH1", TFieldType::ftFloat},
                        {"LEVEL", TFieldType::ftFloat},
                        {"FILTERNO", TFieldType::ftInteger},
                        {"TOP", TFieldType::ftFloat},
                        {"BOTTOM", TFieldType::ftFloat}});
    for (const TPFSWellRow &r : rows) {
        ds->Append();
        ds->SetAsString(0, r.ID);
        ds->SetAsFloat(1, r.XCOR);
        ds->SetAsFloat(2, r.YCOR);
        ds->SetAsFloat(3, r.WELLDEPTH1);
        ds->SetAsFloat(4, r.LEVEL);
        ds->SetAsInteger(5, r.FILTERNO);
        ds->SetAsFloat(6, r.TOP);
        ds->SetAsFloat(7, r.BOTTOM);
        ds->Post();
    }
    return ds;
}

std::unique_ptr<TClientDataSet> TPFSFile::GetDatasetLayers(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    std::vector<TPFSWellRow> rows;
    if (!ReadLayerRows(AMinX, AMaxX, AMinY, AMaxY, rows))
        return nullptr;
    auto ds = NewTable({{"BOREHOLENO", TFieldType::ftString},
                        {"ELEVATION", TFieldType::ftFloat},
                        {"XUTM", TFieldType::ftFloat},
                        {"YUTM", TFieldType::ftFloat},
                        {"SAMPLENO", TFieldType::ftInteger},
                        {"TOP", TFieldType::ftFloat},
                        {"BOTTOM", TFieldType::ftFloat},
                        {"ROCKSYMBOL", TFieldType::ftString}});
    for (const TPFSWellRow &r : rows) {
        ds->Append();
        ds->SetAsString(0, r.ID);
        ds->SetAsFloat(1, r.LEVEL);
        ds->SetAsFloat(2, r.XCOR);
        ds->SetAsFloat(3, r.YCOR);
        // Each well has a single layer, so the sample number is constantly 1.
        ds->SetAsInteger(4, 1);
        ds->SetAsFloat(5, r.TOP);
        ds->SetAsFloat(6, r.BOTTOM);
        ds->SetAsString(7, QString());
        ds->Post();
    }
    return ds;
}

std::unique_ptr<TClientDataSet> TPFSFile::GetDatasetFilters(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    std::vector<TPFSWellRow> rows;
    if (!ReadFilterRows(AMinX, AMaxX, AMinY, AMaxY, rows))
        return nullptr;
    auto ds = NewTable({{"BOREHOLENO", TFieldType::ftString},
                        {"SCREENNO", TFieldType::ftInteger},
                        {"TOP", TFieldType::ftFloat},
                        {"BOTTOM", TFieldType::ftFloat}});
    for (const TPFSWellRow &r : rows) {
        ds->Append();
        ds->SetAsString(0, r.ID);
        // The number from the section name, so a skipped item leaves a gap: with items 1 and 3
        // present, SCREENNO is 1 and 3.
        ds->SetAsInteger(1, r.FILTERNO);
        ds->SetAsFloat(2, r.TOP);
        ds->SetAsFloat(3, r.BOTTOM);
        ds->Post();
    }
    return ds;
}
