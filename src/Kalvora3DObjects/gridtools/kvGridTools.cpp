/*
 * Adjusts stacks of surface grids, combines pairs of grids by arithmetic, and offers both kinds of
 * work on single grids in memory. The adjustment takes a matrix of limits, one row and one column
 * per grid, copies the source files to destination files, and then moves those copies in a
 * downward and an upward pass. The math engine reads the overlap of two files, combines the nodes
 * and writes a grid and a volume report. The controllers tie the settings and engines together. In
 * the shared helpers, blanks of other value types become the Surfer blank, so the inner loops test
 * for one blank only.
 */
#include "kvGridTools.h"

#include "kvFormatSettings.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmGridRows.h"
#include "qmProgress.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

const QString kGTAdjustSettings = QStringLiteral("GTAdjustSettings");

// A silent run must not wait for a user, so its text goes to the log and the dialog type is
// dropped.
void gtInform(bool ASilent, const QString &AText, TMsgDlgType AType = TMsgDlgType::mtInformation)
{
    if (ASilent)
        WriteLog(QStringLiteral("Grid tools: ") + AText);
    else
        AskUser(AText, AType, {TMsgDlgBtn::mbOK});
}

// Has no silent form. Its callers, CheckExecute and CheckGridInfos, return before reaching it when
// the run is silent.
bool gtConfirm(const QString &AText)
{
    return AskUser(AText, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == TModalResult::mrYes;
}

// Runs ABody(firstRow, lastRowExclusive) over the rows on a few threads.
template <class TBody> void gtForRows(std::int32_t ARows, std::int64_t ANodes, TBody &&ABody)
{
    // The count may be reported as 0 when it is not known; the clamp turns that into 1 and caps it
    // at 8.
    unsigned n = std::thread::hardware_concurrency();
    n = std::clamp(n, 1u, 8u);
    // Small grids run on the calling thread, where starting workers would cost more than it gains.
    // With 8 workers, at least 16 rows and 200000 nodes are needed.
    if (ANodes < 200000 || ARows < 2 * static_cast<std::int32_t>(n))
        n = 1;
    if (n == 1) {
        ABody(0, ARows);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(n);
    // Rounded up, so the chunks cover the last rows. With 17 rows and 8 workers a chunk is 3 rows:
    // six workers get rows 0-2 up to 15-16, and the seventh would start at 18, which ends the
    // loop.
    const std::int32_t chunk = (ARows + static_cast<std::int32_t>(n) - 1) / static_cast<std::int32_t>(n);
    for (unsigned t = 0; t < n; ++t) {
        const std::int32_t r0 = static_cast<std::int32_t>(t) * chunk;
        const std::int32_t r1 = std::min(ARows, r0 + chunk);
        if (r0 >= r1)
            break;
        try {
            // The bounds are captured by value because they change with each turn. The body is
            // shared by reference, which holds because the workers are joined before the function
            // returns. It has to keep to its own rows and must not throw, since an exception
            // leaving a thread ends the program.
            workers.emplace_back([&ABody, r0, r1] { ABody(r0, r1); });
        } catch (const std::system_error &) {
            // No thread to be had (no memory for its stack): the rows left
            // are done here, and the workers started are waited for.
            LogCaught(QStringLiteral("Grid tools"), QStringLiteral("start a worker thread"));
            ABody(r0, ARows);
            break;
        }
    }
    for (std::thread &w : workers)
        w.join();
}

// The node of the grid whose cell holds each coordinate, -1 outside the grid
// (the direct, not interpolated, lookup of GetValueAt).
void gtColumnMap(const TGrid &AGrid, double AMin, double ASpacing, std::int32_t ACount, std::vector<std::int32_t> &AMap)
{
    // One entry per target column, so the inner loops replace a coordinate lookup per node by an
    // array access.
    AMap.resize(static_cast<std::size_t>(ACount));
    for (std::int32_t j = 0; j < ACount; ++j) {
        // Computed from the index instead of adding up the spacing, so rounding errors do not grow
        // along the row.
        const double x = AMin + j * ASpacing;
        // The range test comes first, because the clamp alone would map far-off points to the edge
        // node. Inside the range, the clamp keeps the index between 0 and the last column.
        AMap[static_cast<std::size_t>(j)] = (AGrid.MinX() <= x && x <= AGrid.MaxX())
                                                ? std::clamp(AGrid.GetValueColumn(x), 0, AGrid.NumNodesX() - 1)
                                                : -1;
    }
}

// Works like gtColumnMap along Y. Columns and rows can be mapped apart because the grid axes are
// independent of each other.
void gtRowMap(const TGrid &AGrid, double AMin, double ASpacing, std::int32_t ACount, std::vector<std::int32_t> &AMap)
{
    AMap.resize(static_cast<std::size_t>(ACount));
    for (std::int32_t i = 0; i < ACount; ++i) {
        const double y = AMin + i * ASpacing;
        AMap[static_cast<std::size_t>(i)] =
            (AGrid.MinY() <= y && y <= AGrid.MaxY()) ? std::clamp(AGrid.GetValueRow(y), 0, AGrid.NumNodesY() - 1) : -1;
    }
}

// The values of a 2D grid as doubles, blanks as the Surfer blank: the grid's
// own buffer when it holds doubles, else a converted copy in AStore.
const double *gtDoubleValues(const TGrid &AGrid, std::vector<double> &AStore)
{
    // The pointer returned here belongs to the grid and AStore stays empty. Callers must therefore
    // use the returned pointer and keep both the grid and AStore alive while they read through it.
    if (AGrid.GridValueType() == TGridValueType::gvtDouble && AGrid.ValuesDouble())
        return AGrid.ValuesDouble();
    const std::int64_t n = static_cast<std::int64_t>(AGrid.NumNodesX()) * AGrid.NumNodesY();
    AStore.resize(static_cast<std::size_t>(n));
    for (std::int32_t y = 0; y < AGrid.NumNodesY(); ++y)
        for (std::int32_t x = 0; x < AGrid.NumNodesX(); ++x) {
            const double v = AGrid.GetValue(x, y);
            // Each value type may have its own blank, so it is replaced here by the one blank the
            // math and adjustment loops test for.
            AStore[static_cast<std::size_t>(AGrid.NodeIndex(x, y, 0))] = AGrid.IsBlankValue(v) ? TGrid::DoubleBlank : v;
        }
    return AStore.data();
}

// Makes sure a grid holds its values as doubles (the adjusted grids are written as Surfer 7 grids).
void gtMakeDouble(TGrid &AGrid)
{
    // Besides saving work, this return guarantees that gtDoubleValues below fills the store
    // instead of handing out the grid's own buffer.
    if (AGrid.GridValueType() == TGridValueType::gvtDouble)
        return;
    std::vector<double> store;
    gtDoubleValues(AGrid, store);
    TGrid copy(TGridValueType::gvtDouble);
    // The copy has the same 2D geometry, so its buffer has as many nodes as the store and the
    // values can be copied straight across.
    copy.InitGrid(AGrid.MinX(), AGrid.MinY(), AGrid.MaxX(), AGrid.MaxY(), AGrid.NumNodesX(), AGrid.NumNodesY());
    std::copy(store.begin(), store.end(), copy.ValuesDouble());
    // Set on the copy because the grid is then overwritten from it as a whole.
    copy.SetFileName(AGrid.FileName());
    AGrid.Assign(copy);
}

QString gtNamesList(const QStringList &ANames)
{
    QString s;
    for (const QString &n : ANames)
        s += n + QLatin1Char('\n');
    return s;
}

} // namespace

// ---- Lists and cells ----------------------------------------------------------

TekGTGridInfoAdjust *TekGTGridInfoAdjustList::Add()
{
    // The list owns the item. Items are held by pointer, so the returned address stays valid when
    // the list grows.
    FItems.push_back(std::make_unique<TekGTGridInfoAdjust>());
    return FItems.back().get();
}

// Names are compared without regard to case, and the first match wins when two grids share a name.
// Null means no grid has that name.
TekGTGridInfoAdjust *TekGTGridInfoAdjustList::GetGridInfo(const QString &ADisplayName) const
{
    for (const auto &i : FItems)
        if (i->DisplayName.compare(ADisplayName, Qt::CaseInsensitive) == 0)
            return i.get();
    return nullptr;
}

// Appends copies of the source items behind those already in this list.
void TekGTGridInfoAdjustList::Assign(const TekGTGridInfoAdjustList &ASource)
{
    for (const auto &i : ASource.FItems)
        Add()->Assign(*i);
}

// The limit for downward moves is negative, as moves are signed: -10000 allows lowering by up to
// 10000.
void TekGTAdjustSettingsCell::InitDefault()
{
    MinDiff = 0.1;
    MaxDiff = 9999;
    MaxMoveUp = 10000;
    MaxMoveDown = -10000;
}

// Allows no move in either direction. The difference limits keep their values.
void TekGTAdjustSettingsCell::InitLock()
{
    MaxMoveUp = 0;
    MaxMoveDown = 0;
}

// Copies the four limits. The enabled flags are left alone, as EnableDisableCells derives them
// from the position of the cell in the matrix.
void TekGTAdjustSettingsCell::Assign(const TekGTAdjustSettingsCell &ASource)
{
    MinDiff = ASource.MinDiff;
    MaxDiff = ASource.MaxDiff;
    MaxMoveUp = ASource.MaxMoveUp;
    MaxMoveDown = ASource.MaxMoveDown;
}

TekGTAdjustSettingsCell *TekGTAdjustSettingsRow::Add()
{
    FCells.push_back(std::make_unique<TekGTAdjustSettingsCell>());
    return FCells.back().get();
}

TekGTAdjustSettingsCell *TekGTAdjustSettingsRow::Insert(int AIndex)
{
    // The index is clamped, so a value past the end appends and a negative one inserts in front.
    auto it =
        FCells.insert(FCells.begin() + std::clamp(AIndex, 0, Count()), std::make_unique<TekGTAdjustSettingsCell>());
    return it->get();
}

void TekGTAdjustSettingsRow::Delete(int AIndex)
{
    // An index outside the row is ignored. DeleteRow relies on this when a row is empty and it
    // passes -1.
    if (AIndex >= 0 && AIndex < Count())
        FCells.erase(FCells.begin() + AIndex);
}

// Linking copies the name into the row, and unlinking with null keeps it. That name is what finds
// the grid again in LinkGridInfos.
void TekGTAdjustSettingsRow::SetGridInfo(TekGTGridInfoAdjust *AInfo)
{
    FGridInfo = AInfo;
    if (AInfo)
        FDisplayName = AInfo->DisplayName;
}

// One cell that can move is enough. The engine uses this to tell grids that may change from those
// that serve as reference only.
bool TekGTAdjustSettingsRow::Adjustable() const
{
    return std::any_of(FCells.begin(), FCells.end(), [](const auto &c) { return c->Adjustable(); });
}

void TekGTAdjustSettingsRow::InitLock()
{
    for (auto &c : FCells)
        c->InitLock();
}

// The copy points to the same grid info as the source row, which neither row owns, while the cells
// are duplicated.
void TekGTAdjustSettingsRow::Assign(const TekGTAdjustSettingsRow &ASource)
{
    FCells.clear();
    FGridInfo = ASource.FGridInfo;
    FDisplayName = ASource.DisplayName();
    for (const auto &c : ASource.FCells)
        Add()->Assign(*c);
}

// ---- Settings matrix -----------------------------------------------------------

void TekGTAdjustSettings::Assign(const TekGTAdjustSettings &ASource)
{
    // Without this test, assigning an object to itself would clear the rows before they are
    // copied.
    if (&ASource == this)
        return;
    FRows.clear();
    for (const auto &r : ASource.FRows) {
        FRows.push_back(std::make_unique<TekGTAdjustSettingsRow>());
        FRows.back()->Assign(*r);
    }
    FillBlanks = ASource.FillBlanks;
}

// Finds the grid of each row by name. Rows without a match end up with a null info but keep their
// name, so CheckExecute can list them for the user.
void TekGTAdjustSettings::LinkGridInfos(const TekGTGridInfoAdjustList &AGridInfos)
{
    for (auto &r : FRows) {
        // A copy taken before relinking, so the name can be put back when no grid is found.
        const QString name = r->DisplayName();
        r->SetGridInfo(AGridInfos.GetGridInfo(name));
        if (!r->GridInfo())
            r->SetDisplayName(name);
    }
}

void TekGTAdjustSettings::ClearAdjustGridInfos()
{
    // The rows keep the name they took when they were linked; the infos may be gone already.
    for (auto &r : FRows)
        r->SetGridInfo(nullptr);
}

// Rows and columns follow the order of the stack, and the cell in row r and column c limits how
// grid r moves against grid c. Row 1, column 0 may move down only, and row 0, column 1 may move up
// only. The diagonal is off, as a grid is not adjusted against itself.
void TekGTAdjustSettings::EnableDisableCells()
{
    for (int r = 0; r < Count(); ++r)
        for (int c = 0; c < Items(r)->Count(); ++c) {
            TekGTAdjustSettingsCell *cell = Items(r)->Items(c);
            cell->Enabled = r != c;
            cell->EnabledUp = r < c;
            cell->EnabledDown = r > c;
        }
}

// Rebuilds one row so that a grid works against its direct neighbours. In row 2 of 5, columns 1 to
// 3 keep the values of a new cell and columns 0 and 4 are locked. A row that is not part of this
// matrix is left untouched.
void TekGTAdjustSettings::InitDefault(TekGTAdjustSettingsRow *AAdjustRow)
{
    int r = -1;
    for (int i = 0; i < Count(); ++i)
        if (Items(i) == AAdjustRow)
            r = i;
    if (r < 0)
        return;
    AAdjustRow->Clear();
    for (int c = 0; c < Count(); ++c) {
        TekGTAdjustSettingsCell *cell = AAdjustRow->Add();
        if (c < r - 1 || c > r + 1)
            cell->InitLock();
    }
}

void TekGTAdjustSettings::InitDefault()
{
    for (auto &r : FRows)
        InitDefault(r.get());
}

// Two steps are needed: the number of cells in a row is the number of rows, so the rows must exist
// before their cells are made.
void TekGTAdjustSettings::InitDefault(const TekGTGridInfoAdjustList &AGridInfos)
{
    FRows.clear();
    for (int i = 0; i < AGridInfos.Count(); ++i) {
        FRows.push_back(std::make_unique<TekGTAdjustSettingsRow>());
        FRows.back()->SetGridInfo(AGridInfos.Items(i));
    }
    InitDefault();
}

void TekGTAdjustSettings::InitLock()
{
    for (auto &r : FRows)
        r->InitLock();
}

// Writes to each cell, locked or not, unlike the setters for the moves below.
void TekGTAdjustSettings::InitMinDiff(double AMinDiff)
{
    for (auto &r : FRows)
        for (int c = 0; c < r->Count(); ++c)
            r->Items(c)->MinDiff = AMinDiff;
}

void TekGTAdjustSettings::InitMaxDiff(double AMaxDiff)
{
    for (auto &r : FRows)
        for (int c = 0; c < r->Count(); ++c)
            r->Items(c)->MaxDiff = AMaxDiff;
}

// Cells that cannot move up keep their value, so locks survive a change of the common limit.
void TekGTAdjustSettings::InitMaxMoveUp(double AMaxMoveUp)
{
    for (auto &r : FRows)
        for (int c = 0; c < r->Count(); ++c)
            if (r->Items(c)->AdjustableUp())
                r->Items(c)->MaxMoveUp = AMaxMoveUp;
}

// The counterpart for downward moves. The value is expected as a negative number, as the engine
// compares it with a signed move.
void TekGTAdjustSettings::InitMaxMoveDown(double AMaxMoveDown)
{
    for (auto &r : FRows)
        for (int c = 0; c < r->Count(); ++c)
            if (r->Items(c)->AdjustableDown())
                r->Items(c)->MaxMoveDown = AMaxMoveDown;
}

// Keeps the matrix square: the old rows get a cell for the new column first, then the new row is
// added with a full set of cells.
void TekGTAdjustSettings::AddRow()
{
    for (int r = 0; r < Count(); ++r) {
        TekGTAdjustSettingsCell *cell = Items(r)->Add();
        // Only the former last row is a neighbour of the new grid, so the others get a locked
        // cell.
        if (r != Count() - 1)
            cell->InitLock();
    }
    FRows.push_back(std::make_unique<TekGTAdjustSettingsRow>());
    InitDefault(FRows.back().get());
}

// Inserts before an existing row; an index equal to the count is refused, as AddRow serves that
// case.
void TekGTAdjustSettings::InsertRow(int AIndex)
{
    if (AIndex < 0 || AIndex > Count() - 1)
        return;
    for (int r = 0; r < Count(); ++r) {
        // Rows above grow at the end and rows from AIndex on grow at the front. Inserting at 1
        // moves old row 1 to row 2, and its cell from column 1 moves to column 2 with it, so the
        // diagonal and its neighbours keep their settings.
        TekGTAdjustSettingsCell *cell = r < AIndex ? Items(r)->Add() : Items(r)->Insert(0);
        cell->InitLock();
    }
    auto it = FRows.insert(FRows.begin() + AIndex, std::make_unique<TekGTAdjustSettingsRow>());
    // Has to follow the insertion, because the position of the row decides which cells are locked.
    InitDefault(it->get());
}

// Reverses the shift of InsertRow: rows above lose their last cell and the rest lose their first,
// so the diagonal stays in place. The row at AIndex loses a cell too, which does not matter
// because it is erased afterwards.
void TekGTAdjustSettings::DeleteRow(int AIndex)
{
    if (AIndex < 0 || AIndex > Count() - 1)
        return;
    for (int r = 0; r < Count(); ++r) {
        TekGTAdjustSettingsRow *row = Items(r);
        if (r < AIndex)
            row->Delete(row->Count() - 1);
        else
            row->Delete(0);
    }
    FRows.erase(FRows.begin() + AIndex);
}

// Searches by address, not by content, as many cells hold equal limits. Both indexes are -1 when
// the cell is not in the matrix.
void TekGTAdjustSettings::GetIndexes(const TekGTAdjustSettingsCell *AAdjustCell, int &Col, int &Row) const
{
    Col = -1;
    Row = -1;
    for (int r = 0; r < Count(); ++r)
        for (int c = 0; c < Items(r)->Count(); ++c)
            if (Items(r)->Items(c) == AAdjustCell) {
                Col = c;
                Row = r;
                return;
            }
}

void TekGTAdjustSettings::SaveXML(QDomDocument &AXMLDocument, QDomElement ASettingsNode) const
{
    // The separator is stored beside the numbers, so LoadXML can read them on a machine with
    // another decimal setting.
    XMLWriteChar(ASettingsNode, QStringLiteral("DecimalSep"), ProgramFormatSettings().DecimalSeparator);
    XMLWriteBool(ASettingsNode, QStringLiteral("FillBlanks"), FillBlanks);
    QDomElement rows = AXMLDocument.createElement(QStringLiteral("Rows"));
    ASettingsNode.appendChild(rows);
    for (const auto &r : FRows) {
        QDomElement row = AXMLDocument.createElement(QStringLiteral("Row"));
        rows.appendChild(row);
        XMLWriteString(row, QStringLiteral("DisplayName"), r->DisplayName());
        QDomElement cells = AXMLDocument.createElement(QStringLiteral("Cells"));
        row.appendChild(cells);
        for (int c = 0; c < r->Count(); ++c) {
            const TekGTAdjustSettingsCell *cell = r->Items(c);
            QDomElement n = AXMLDocument.createElement(QStringLiteral("Cell"));
            cells.appendChild(n);
            XMLWriteFloat(n, QStringLiteral("MinDiff"), cell->MinDiff);
            XMLWriteFloat(n, QStringLiteral("MaxDiff"), cell->MaxDiff);
            XMLWriteFloat(n, QStringLiteral("MaxMoveUp"), cell->MaxMoveUp);
            XMLWriteFloat(n, QStringLiteral("MaxMoveDown"), cell->MaxMoveDown);
            // The two direction flags are not written; EnableDisableCells sets them again from the
            // positions.
            XMLWriteBool(n, QStringLiteral("Enabled"), cell->Enabled);
        }
    }
}

void TekGTAdjustSettings::LoadXML(const QDomDocument &, const QDomElement &ASettingsNode)
{
    // The rows are replaced, not merged. They come back with names but without grid infos, so
    // LinkGridInfos has to run before they are used for an adjustment.
    FRows.clear();
    const QChar sep =
        XMLReadChar(ASettingsNode, QStringLiteral("DecimalSep"), ProgramFormatSettings().DecimalSeparator);
    // The present setting is the fallback when the node is missing.
    FillBlanks = XMLReadBool(ASettingsNode, QStringLiteral("FillBlanks"), FillBlanks);
    const QDomElement rows = XMLFindChildNode(ASettingsNode, QStringLiteral("Rows"));
    for (QDomElement rn = rows.firstChildElement(); !rn.isNull(); rn = rn.nextSiblingElement()) {
        FRows.push_back(std::make_unique<TekGTAdjustSettingsRow>());
        TekGTAdjustSettingsRow *row = FRows.back().get();
        row->SetDisplayName(XMLReadString(rn, QStringLiteral("DisplayName"), QString()));
        const QDomElement cells = XMLFindChildNode(rn, QStringLiteral("Cells"));
        for (QDomElement cn = cells.firstChildElement(); !cn.isNull(); cn = cn.nextSiblingElement()) {
            // A new cell supplies the fallback for each limit, so a missing field keeps its start
            // value. The number of cells comes from the file and need not equal the number of
            // rows, which is why ExecutePasses checks it.
            TekGTAdjustSettingsCell *cell = row->Add();
            cell->MinDiff = XMLReadFloat(cn, QStringLiteral("MinDiff"), cell->MinDiff, sep);
            cell->MaxDiff = XMLReadFloat(cn, QStringLiteral("MaxDiff"), cell->MaxDiff, sep);
            cell->MaxMoveUp = XMLReadFloat(cn, QStringLiteral("MaxMoveUp"), cell->MaxMoveUp, sep);
            cell->MaxMoveDown = XMLReadFloat(cn, QStringLiteral("MaxMoveDown"), cell->MaxMoveDown, sep);
            cell->Enabled = XMLReadBool(cn, QStringLiteral("Enabled"), cell->Enabled);
        }
    }
}

void TekGTAdjustSettings::SaveXML(const QString &AFileName) const
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = doc.createElement(kGTAdjustSettings);
    doc.appendChild(root);
    SaveXML(doc, root);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier file as it was.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(doc.toByteArray(2)) < 0 || !f.commit())
        throw EGridToolsError(
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(AFileName), f.errorString()));
}

// The root element is checked before the rows are cleared, so the present settings survive when
// false is returned.
bool TekGTAdjustSettings::LoadXML(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&f))
        return false;
    const QDomElement root = doc.documentElement();
    if (root.tagName().compare(kGTAdjustSettings, Qt::CaseInsensitive) != 0)
        return false;
    LoadXML(doc, root);
    return true;
}

bool TekGTAdjustSettings::ImportDlg()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open Grid Adjustment Settings");
    q.NameFilters = {QStringLiteral("Grid adjustment settings file (*.xml)")};
    q.DefaultSuffix = QStringLiteral("xml");
    if (!AskFileName(q))
        return false;
    // False stands for a cancelled question as well as for a file that could not be read as
    // settings.
    return LoadXML(q.FileName);
}

void TekGTAdjustSettings::ExportDlg() const
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Grid Adjustment Settings");
    q.NameFilters = {QStringLiteral("Grid adjustment settings file (*.xml)")};
    q.DefaultSuffix = QStringLiteral("xml");
    q.ConfirmOverwrite = true;
    if (!AskFileName(q))
        return;
    // SaveXML reports a failure by throwing; here it becomes a message, since the export has no
    // result for the caller to test.
    try {
        SaveXML(q.FileName);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekGTAdjustSettings"), QStringLiteral("ExportDlg"));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// ---- Adjustment engine ---------------------------------------------------------

QString TekGTAdjustEngine::GetDestinationName(const QString &AFileNameSrc, const QString &APostfix)
{
    // Cuts off the last suffix only: "top.v2.dat" with the postfix "_adj" gives "top.v2_adj.grd",
    // and "top" gives "top_adj.grd".
    const QFileInfo fi(AFileNameSrc);
    const QString base =
        fi.suffix().isEmpty() ? AFileNameSrc : AFileNameSrc.left(AFileNameSrc.size() - fi.suffix().size() - 1);
    return base + APostfix + QStringLiteral(".grd");
}

// Moves the nodes of AB against the fixed reference AA. Downward, AA lies above and the difference
// is reference minus value; upward, AA lies below and the difference is value minus reference.
// Nodes outside AA, or blank in either grid, stay as they are.
void TekGTAdjustEngine::AdjustGridPair(const TekGTAdjustSettingsCell &ACell, const TGrid &AA, TGrid &AB, bool ADownward)
{
    // Must come before the buffer is taken, because the conversion replaces the grid's values.
    gtMakeDouble(AB);
    std::vector<double> storeA;
    const double *va = gtDoubleValues(AA, storeA);
    double *vb = AB.ValuesDouble();
    if (!va || !vb)
        return;
    std::vector<std::int32_t> cols, rows;
    // Maps the nodes of AB to those of AA by coordinates, so the two grids may differ in origin,
    // spacing and size.
    gtColumnMap(AA, AB.MinX(), AB.NodeSpacingX(), AB.NumNodesX(), cols);
    gtRowMap(AA, AB.MinY(), AB.NodeSpacingY(), AB.NumNodesY(), rows);
    const double minDiff = ACell.MinDiff, maxDiff = ACell.MaxDiff;
    const double moveUp = ACell.MaxMoveUp, moveDown = ACell.MaxMoveDown;
    const std::int32_t nxA = AA.NumNodesX(), nxB = AB.NumNodesX();
    // Each worker writes rows of AB that no other worker touches and reads AA only, so no lock is
    // needed.
    gtForRows(AB.NumNodesY(), AB.NumNodes(), [&](std::int32_t r0, std::int32_t r1) {
        for (std::int32_t i = r0; i < r1; ++i) {
            const std::int32_t ra = rows[static_cast<std::size_t>(i)];
            if (ra < 0)
                continue;
            const double *rowA = va + static_cast<std::int64_t>(ra) * nxA;
            double *rowB = vb + static_cast<std::int64_t>(i) * nxB;
            for (std::int32_t j = 0; j < nxB; ++j) {
                const std::int32_t ca = cols[static_cast<std::size_t>(j)];
                const double val = rowB[j];
                if (ca < 0 || TGrid::IsSurferBlankValue(val))
                    continue;
                const double ref = rowA[ca];
                if (TGrid::IsSurferBlankValue(ref))
                    continue;
                double m = 0;
                if (ADownward) {
                    // Downward with a reference of 100, a value of 99.95 and MinDiff 0.1, d is
                    // 0.05 and m is -0.05, which lowers the node to 99.9. With a value of 50 and
                    // MaxDiff 30, d is 50 and m is 20, which raises it to 70.
                    const double d = ref - val;
                    if (d < minDiff)
                        m = d - minDiff;
                    if (d > maxDiff)
                        m = d - maxDiff;
                } else {
                    // The mirror case: with a reference of 100, a value of 100.05 and MinDiff 0.1,
                    // m is 0.05 and the node rises to 100.1.
                    const double d = val - ref;
                    if (d < minDiff)
                        m = minDiff - d;
                    if (d > maxDiff)
                        m = maxDiff - d;
                }
                // Nodes already within the limits are not written, so their values stay bit for
                // bit the same.
                if (m == 0)
                    continue;
                // The cell limits the moves of its direction only: pulling a
                // too thick layer together is not limited.
                if (ADownward && m < moveDown)
                    m = moveDown;
                if (!ADownward && m > moveUp)
                    m = moveUp;
                rowB[j] = val + m;
            }
        }
    });
    // The buffer was changed directly, so properties derived from the old values have to be
    // dropped.
    AB.ResetValueProperties();
}

// Copies AA into the blank nodes of AB and leaves nodes that hold a value alone. A node blank in
// both grids stays blank. No distance is added, so the two surfaces meet at a filled node.
void TekGTAdjustEngine::FillBlankNodes(const TGrid &AA, TGrid &AB)
{
    gtMakeDouble(AB);
    std::vector<double> storeA;
    const double *va = gtDoubleValues(AA, storeA);
    double *vb = AB.ValuesDouble();
    if (!va || !vb)
        return;
    std::vector<std::int32_t> cols, rows;
    gtColumnMap(AA, AB.MinX(), AB.NodeSpacingX(), AB.NumNodesX(), cols);
    gtRowMap(AA, AB.MinY(), AB.NodeSpacingY(), AB.NumNodesY(), rows);
    const std::int32_t nxA = AA.NumNodesX(), nxB = AB.NumNodesX();
    for (std::int32_t i = 0; i < AB.NumNodesY(); ++i) {
        const std::int32_t ra = rows[static_cast<std::size_t>(i)];
        if (ra < 0)
            continue;
        for (std::int32_t j = 0; j < nxB; ++j) {
            const std::int32_t ca = cols[static_cast<std::size_t>(j)];
            double &val = vb[static_cast<std::int64_t>(i) * nxB + j];
            if (ca < 0 || !TGrid::IsSurferBlankValue(val))
                continue;
            const double ref = va[static_cast<std::int64_t>(ra) * nxA + ca];
            if (!TGrid::IsSurferBlankValue(ref))
                val = ref;
        }
    }
    AB.ResetValueProperties();
}

// Prepares the matrix, checks the input and runs the passes. OnAfterExecute is called only when
// both steps succeed, so it marks a completed run.
bool TekGTAdjustEngine::Execute(TekGTGridInfoAdjustList *AGridInfos, TekGTAdjustSettings *AAdjustSettings,
                                const QString &APostfix, bool AFillBlankValues, bool ARunSilentGC)
{
    GridInfos = AGridInfos;
    AdjustSettings = AAdjustSettings;
    Postfix = APostfix;
    FFillBlankValues = AFillBlankValues;
    FSilent = ARunSilentGC;
    if (!GridInfos || !AdjustSettings)
        return false;
    // Old links are dropped first, as they may point to infos that no longer exist. The flags are
    // set next, because the tests for adjustable rows and cells depend on them.
    AdjustSettings->ClearAdjustGridInfos();
    AdjustSettings->EnableDisableCells();
    AdjustSettings->LinkGridInfos(*GridInfos);
    // A silent run uses the destination names already present in the infos; otherwise they are
    // derived from the source name and the postfix.
    if (!FSilent)
        for (int r = 0; r < AdjustSettings->Count(); ++r)
            if (TekGTGridInfoAdjust *info = AdjustSettings->Items(r)->GridInfo()) {
                info->Adjusted = false;
                info->FileNameDst = GetDestinationName(info->FileNameSrc, Postfix);
            }
    if (!CheckExecute())
        return false;
    if (!ExecutePasses())
        return false;
    if (OnAfterExecute)
        OnAfterExecute(this);
    return true;
}

// Questions are ordered so that errors which rule out a run come first and confirmations last. A
// silent run skips them.
bool TekGTAdjustEngine::CheckExecute()
{
    if (FSilent)
        return true;
    if (AdjustSettings->Count() < 2) {
        gtInform(false, QStringLiteral("Grid adjustment must include at least two grids!"));
        return false;
    }
    QStringList unlinked, missing, existing;
    for (int r = 0; r < AdjustSettings->Count(); ++r) {
        const TekGTAdjustSettingsRow *row = AdjustSettings->Items(r);
        const TekGTGridInfoAdjust *info = row->GridInfo();
        if (!info) {
            unlinked << row->DisplayName();
            continue;
        }
        if (!QFileInfo::exists(info->FileNameSrc))
            missing << info->FileNameSrc;
        if (QFileInfo::exists(info->FileNameDst))
            existing << info->FileNameDst;
    }
    // Returning here also ensures that the loops below can use the info of each row without a null
    // test.
    if (!unlinked.isEmpty()) {
        gtInform(false, QStringLiteral("These grids could not be found: \n\n") + gtNamesList(unlinked));
        return false;
    }
    if (!missing.isEmpty()) {
        gtInform(false, QStringLiteral("These source grid files does not exist: \n\n") + gtNamesList(missing));
        return false;
    }
    // A destination that is also the source of a grid of the stack would be written over.
    for (int r = 0; r < AdjustSettings->Count(); ++r) {
        // Compared against the sources of the whole stack, not just the grid's own, since one
        // destination could hit another grid's source. QFileInfo compares the files rather than
        // the spelling of the paths.
        const TekGTGridInfoAdjust *info = AdjustSettings->Items(r)->GridInfo();
        for (int k = 0; k < AdjustSettings->Count(); ++k)
            if (QFileInfo(info->FileNameDst) == QFileInfo(AdjustSettings->Items(k)->GridInfo()->FileNameSrc)) {
                gtInform(false, QStringLiteral("The adjusted grid would be written over the source grid file:\n\n")
                                    + info->FileNameDst + QStringLiteral("\n\nChoose another postfix."));
                return false;
            }
    }
    if (!existing.isEmpty()
        && !gtConfirm(QStringLiteral("These destination grid files already exist: \n\n") + gtNamesList(existing)
                      + QStringLiteral("\nOverwrite files?")))
        return false;
    try {
        const TGrid first(AdjustSettings->Items(0)->GridInfo()->FileNameSrc, true);
        for (int r = 1; r < AdjustSettings->Count(); ++r) {
            const TGrid g(AdjustSettings->Items(r)->GridInfo()->FileNameSrc, true);
            if (!g.SameGeometryAs(first)) {
                // One differing grid is enough to ask, and the loop ends after the answer, so the
                // question appears once at most.
                if (!gtConfirm(QStringLiteral("The grids do not have the same geometry, Continue?")))
                    return false;
                break;
            }
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekGTAdjustEngine"), QStringLiteral("CheckExecute"));
        gtInform(false, QString::fromUtf8(e.what()), TMsgDlgType::mtError);
        return false;
    }
    return true;
}

// Creates the files the passes work on, so the sources are read and not changed. Grids that can
// move are copied whole, while pure reference grids are cut to the area of the moving grids, as
// the rest of them would not be looked up.
bool TekGTAdjustEngine::PrepareDestinations(const TqmExtent &AExtent)
{
    const int n = AdjustSettings->Count();
    for (int r = 0; r < n; ++r) {
        const TekGTAdjustSettingsRow *row = AdjustSettings->Items(r);
        const TekGTGridInfoAdjust *info = row->GridInfo();
        if (!info || !QFileInfo::exists(info->FileNameSrc))
            continue;
        if (row->Adjustable() || !AExtent.Populated2D()) {
            // Without an adjusted area the whole grid is copied (the choice left open).
            TGrid g(info->FileNameSrc);
            gtMakeDouble(g);
            g.SaveSurferBinary7(info->FileNameDst);
            continue;
        }
        TGrid head(info->FileNameSrc, true);
        TqmExtent nodes, overlap;
        head.GetExtentNodes(&nodes);
        TekExtentOverlapType type = TekExtentOverlapType::eotNone;
        nodes.GetOverlapExtent2D(&AExtent, &overlap, type);
        // The reference grid needs no cutting in these cases and is copied whole.
        if (type == TekExtentOverlapType::eotIdentical || type == TekExtentOverlapType::eotFullInside) {
            TGrid g(info->FileNameSrc);
            gtMakeDouble(g);
            g.SaveSurferBinary7(info->FileNameDst);
        } else {
            std::unique_ptr<TGrid> cut =
                head.ExtractGrid(overlap.MinX(), overlap.MaxX(), overlap.MinY(), overlap.MaxY(), true);
            cut->SaveSurferBinary7(info->FileNameDst);
        }
    }
    // The passes skip a row without a destination file, so a missing one is reported here instead
    // of thinning out the stack unnoticed.
    QStringList notMade;
    for (int r = 0; r < n; ++r)
        if (const TekGTGridInfoAdjust *info = AdjustSettings->Items(r)->GridInfo();
            info && !QFileInfo::exists(info->FileNameDst))
            notMade << info->FileNameDst;
    if (!notMade.isEmpty()) {
        gtInform(FSilent, QStringLiteral("Error creating destination grid files: \n\n") + gtNamesList(notMade),
                 TMsgDlgType::mtError);
        return false;
    }
    return true;
}

// Works in three stages: collect the area of the adjustable grids, create the destination files,
// then adjust those files pair by pair. An error in the first two stages ends the run before a
// node is moved.
bool TekGTAdjustEngine::ExecutePasses()
{
    const kv::TWaitCursor busy;
    const int n = AdjustSettings->Count();
    TqmExtent extent;
    try {
        // The extent grows by both corners of each adjustable grid and so becomes the rectangle
        // around them all. It is finalized only if a grid was added.
        extent.MinMaxInit2D();
        bool any = false;
        for (int r = 0; r < n; ++r) {
            const TekGTAdjustSettingsRow *row = AdjustSettings->Items(r);
            const TekGTGridInfoAdjust *info = row->GridInfo();
            if (!info || !row->Adjustable() || !QFileInfo::exists(info->FileNameSrc))
                continue;
            const TGrid head(info->FileNameSrc, true);
            extent.ExpandToContain(head.MinX(), head.MinY(), 0);
            extent.ExpandToContain(head.MaxX(), head.MaxY(), 0);
            any = true;
        }
        if (any)
            extent.MinMaxFinalize2D();
        else
            extent.Clear();
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekGTAdjustEngine"), QStringLiteral("GetAdjustExtent"));
        gtInform(FSilent, QString::fromUtf8(e.what()), TMsgDlgType::mtError);
        return false;
    }
    try {
        if (!PrepareDestinations(extent))
            return false;
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekGTAdjustEngine"), QStringLiteral("PrepareDestinations"));
        gtInform(FSilent, QString::fromUtf8(e.what()), TMsgDlgType::mtError);
        return false;
    }
    auto usable = [this](int r) {
        const TekGTGridInfoAdjust *info = AdjustSettings->Items(r)->GridInfo();
        return info && QFileInfo::exists(info->FileNameDst);
    };
    bool pairFailed = false;
    // Adjusts grid k against the loaded grid i and writes the result back to its file. Later pairs
    // read that file again, so they build on this change.
    auto runPair = [&](int i, int k, TGrid &A, bool downward, bool fill) {
        TekGTAdjustSettingsCell *c = AdjustSettings->Items(k)->Items(i);
        TekGTGridInfoAdjust *info = AdjustSettings->Items(k)->GridInfo();
        // Loading and saving stand outside the inner try block, so an error in them ends the whole
        // run through the outer handler.
        TGrid B(info->FileNameDst);
        try {
            if (OnBeforeExecuteCell)
                OnBeforeExecuteCell(c);
            if (downward ? c->AdjustableDown() : c->AdjustableUp())
                AdjustGridPair(*c, A, B, downward);
            // Filling follows the adjustment, so a node taken over from A is not moved by this
            // same pair. The callback fires again because filling counts as a step of its own.
            if (fill) {
                if (OnBeforeExecuteCell)
                    OnBeforeExecuteCell(c);
                FillBlankNodes(A, B);
            }
        } catch (const kv::EKvError &e) {
            // The pair is reported; the run goes on but does not count as completed.
            LogCaught(QStringLiteral("TekGTAdjustEngine"), QStringLiteral("AdjustGridPair"));
            gtInform(FSilent, QString::fromUtf8(e.what()), TMsgDlgType::mtError);
            pairFailed = true;
            // Leaves before the save, so the file keeps its state from before this pair.
            return;
        }
        B.SaveSurferBinary7(info->FileNameDst);
        info->Adjusted = true;
    };
    try {
        // First pass, from the top down. With 100, 100.5 and 99.95 at one node, MinDiff 0.1 and
        // cells that allow the moves, the second grid drops to 99.9 and the third, tested against
        // that new value, drops to 99.8.
        for (int i = 0; i < n; ++i) {
            if (!usable(i))
                continue;
            // Loaded at the start of each turn, so it contains the moves the grid received in
            // earlier turns.
            TGrid A(AdjustSettings->Items(i)->GridInfo()->FileNameDst);
            for (int k = 0; k < n; ++k) {
                // Rows read from a file may have fewer cells than there are grids, hence the test
                // of the column.
                if (i >= AdjustSettings->Items(k)->Count() || !usable(k))
                    continue;
                const TekGTAdjustSettingsCell *c = AdjustSettings->Items(k)->Items(i);
                // Blanks are filled from the grid directly above only. As the pass goes down,
                // values filled into one grid can be handed on to the next.
                const bool fill = FFillBlankValues && k == i + 1;
                if (c->AdjustableDown() || fill)
                    runPair(i, k, A, true, fill);
            }
        }
        // Second pass, from the bottom up. It starts from the files the first pass left and raises
        // the upper grids where the distance is still outside the limits.
        for (int i = n - 1; i >= 0; --i) {
            if (!usable(i))
                continue;
            TGrid A(AdjustSettings->Items(i)->GridInfo()->FileNameDst);
            for (int k = n - 1; k >= 0; --k) {
                if (i >= AdjustSettings->Items(k)->Count() || !usable(k))
                    continue;
                if (AdjustSettings->Items(k)->Items(i)->AdjustableUp())
                    runPair(i, k, A, false, false);
            }
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekGTAdjustEngine"), QStringLiteral("ExecutePasses"));
        gtInform(FSilent, QString::fromUtf8(e.what()), TMsgDlgType::mtError);
        return false;
    }
    // A failed pair does not stop the others, but the run then counts as failed and OnAfterExecute
    // is not called.
    return !pairFailed;
}

// ---- Grid math -----------------------------------------------------------------

TekGTGridInfoMath *TekGTGridInfoMathList::Add()
{
    FItems.push_back(std::make_unique<TekGTGridInfoMath>());
    return FItems.back().get();
}

QString TekGTMathEngine::GetDestinationName(const QString &AFileNameBase, const QString &APostfix)
{
    return TekGTAdjustEngine::GetDestinationName(AFileNameBase, APostfix);
}

QString TekGTMathEngine::GetTextFileName(const QString &AFileNameDst)
{
    // Swaps the last suffix for the text one, so the report stands beside its grid: "sum.grd"
    // gives "sum.txt".
    const QFileInfo fi(AFileNameDst);
    const QString base =
        fi.suffix().isEmpty() ? AFileNameDst : AFileNameDst.left(AFileNameDst.size() - fi.suffix().size() - 1);
    return base + QStringLiteral(".txt");
}

// The result takes its node spacing from AGrid2 and starts at the lower corner of the overlap.
// Both inputs are looked up by coordinates, without interpolation. False means there was no area
// or no values to combine.
bool TekGTMathEngine::CombineGrids(const TGrid &AGrid1, const TGrid &AGrid2, TekGridMathOperation AOperation,
                                   TGrid &AResult, const TqmExtent *AOverlap)
{
    TqmExtent e1, e2, o;
    AGrid1.GetExtentNodes(&e1);
    AGrid2.GetExtentNodes(&e2);
    // A caller that has cut the grids to an overlap passes it in, so the result follows that area
    // instead of one worked out again from the pieces.
    if (AOverlap)
        o.Assign(AOverlap);
    else
        e1.GetOverlapExtent2D(&e2, &o);
    const double dx = AGrid2.NodeSpacingX(), dy = AGrid2.NodeSpacingY();
    // A single row or column of overlap is still a grid of nodes.
    if (o.Width() < 0 || o.Height() < 0 || dx <= 0 || dy <= 0 || AGrid1.Empty() || AGrid2.Empty())
        return false;
    // Counts whole steps inside the overlap: a width of 105 with a spacing of 10 gives 10 steps
    // and 11 nodes. The small addend catches rounding, as 0.3 / 0.1 is slightly below 3 in doubles
    // and would be cut to 2.
    const auto nx = static_cast<std::int32_t>(std::trunc(o.Width() / dx + 1e-9));
    const auto ny = static_cast<std::int32_t>(std::trunc(o.Height() / dy + 1e-9));
    if (!o.Populated2D())
        return false;
    // The far corner is computed from the steps and not taken from the overlap, so the spacing
    // stays exactly that of AGrid2.
    AResult.InitGrid(o.MinX(), o.MinY(), 0, o.MinX() + nx * dx, o.MinY() + ny * dy, 0, nx + 1, ny + 1, 1, true,
                     TGridValueType::gvtDouble);
    double *vr = AResult.ValuesDouble();
    if (!vr)
        return false;
    std::vector<double> store1, store2;
    const double *v1 = gtDoubleValues(AGrid1, store1);
    const double *v2 = gtDoubleValues(AGrid2, store2);
    std::vector<std::int32_t> c1, c2, r1, r2;
    // The maps turn each result column and row into an index of either input, with -1 where the
    // input does not reach.
    gtColumnMap(AGrid1, AResult.MinX(), dx, nx + 1, c1);
    gtColumnMap(AGrid2, AResult.MinX(), dx, nx + 1, c2);
    gtRowMap(AGrid1, AResult.MinY(), dy, ny + 1, r1);
    gtRowMap(AGrid2, AResult.MinY(), dy, ny + 1, r2);
    const std::int32_t nx1 = AGrid1.NumNodesX(), nx2 = AGrid2.NumNodesX(), nxr = nx + 1;
    const double blank = TGrid::DoubleBlank;
    // Workers write separate rows of the result and share the inputs read-only.
    gtForRows(ny + 1, static_cast<std::int64_t>(nxr) * (ny + 1), [&](std::int32_t y0, std::int32_t y1) {
        for (std::int32_t i = y0; i < y1; ++i) {
            double *out = vr + static_cast<std::int64_t>(i) * nxr;
            const std::int32_t ra = r1[static_cast<std::size_t>(i)], rb = r2[static_cast<std::size_t>(i)];
            // A row outside either grid has no pair of values, so it is written as blank in one
            // go.
            if (ra < 0 || rb < 0 || AOperation == TekGridMathOperation::gmoNone) {
                std::fill(out, out + nxr, blank);
                continue;
            }
            const double *rowA = v1 + static_cast<std::int64_t>(ra) * nx1;
            const double *rowB = v2 + static_cast<std::int64_t>(rb) * nx2;
            for (std::int32_t j = 0; j < nxr; ++j) {
                const std::int32_t ca = c1[static_cast<std::size_t>(j)], cb = c2[static_cast<std::size_t>(j)];
                // Starts as blank, so a node missing or blank in either grid needs no branch of
                // its own.
                double v = blank;
                if (ca >= 0 && cb >= 0) {
                    const double a = rowA[ca], b = rowB[cb];
                    if (!TGrid::IsSurferBlankValue(a) && !TGrid::IsSurferBlankValue(b)) {
                        switch (AOperation) {
                        case TekGridMathOperation::gmoAdd: v = a + b; break;
                        case TekGridMathOperation::gmoSubtract: v = a - b; break;
                        case TekGridMathOperation::gmoDivide: v = a / b; break;
                        case TekGridMathOperation::gmoMultiply: v = a * b; break;
                        case TekGridMathOperation::gmoNone: break;
                        }
                        // A division by zero or an overflow leaves the node blank.
                        if (!std::isfinite(v) || TGrid::IsSurferBlankValue(v))
                            v = blank;
                        else if (v == 0)
                            v = 0.0; // never a negative zero
                    }
                }
                out[j] = v;
            }
        }
    });
    AResult.ResetValueProperties();
    return true;
}

// Checks the jobs before the first one starts. Missing sources and results that would hit a source
// of any job refuse the run; existing results are a question, and only when AShowOverwriteMsg is
// set.
bool TekGTMathEngine::CheckGridInfos(bool AShowOverwriteMsg) const
{
    if (FSilent)
        return true;
    QStringList missing, existing;
    for (int i = 0; i < GridInfos->Count(); ++i) {
        const TekGTGridInfoMath *job = GridInfos->Items(i);
        for (const QString &src : {job->FileNameSrc1, job->FileNameSrc2})
            if (!QFileInfo::exists(src))
                missing << src;
        if (QFileInfo::exists(job->FileNameDst))
            existing << job->FileNameDst;
        // The report is overwritten together with the grid, so it is listed too.
        if (QFileInfo::exists(GetTextFileName(job->FileNameDst)))
            existing << GetTextFileName(job->FileNameDst);
    }
    if (!missing.isEmpty()) {
        gtInform(false, QStringLiteral("These source grid files does not exist: \n\n") + gtNamesList(missing));
        return false;
    }
    // A result that would be written over one of the sources is refused.
    for (int i = 0; i < GridInfos->Count(); ++i) {
        const TekGTGridInfoMath *job = GridInfos->Items(i);
        for (int k = 0; k < GridInfos->Count(); ++k)
            for (const QString &src : {GridInfos->Items(k)->FileNameSrc1, GridInfos->Items(k)->FileNameSrc2})
                if (QFileInfo(src) == QFileInfo(job->FileNameDst)) {
                    gtInform(false, QStringLiteral("The result grid would be written over a source grid file:\n\n")
                                        + job->FileNameDst);
                    return false;
                }
    }
    if (existing.isEmpty() || !AShowOverwriteMsg)
        return true;
    return gtConfirm(QStringLiteral("These destination files already exist: \n\n") + gtNamesList(existing)
                     + QStringLiteral("\nOverwrite files?"));
}

// Runs one job: find the overlap, read both parts, combine them, then write the grid and its
// report. Errors are reported here and returned as false; grids that do not overlap return false
// without a message.
bool TekGTMathEngine::ExecuteGridInfo(TekGTGridInfoMath &AGridInfo)
{
    if (OnBeforeExecuteInfo)
        OnBeforeExecuteInfo(&AGridInfo);
    try {
        TGrid h1(AGridInfo.FileNameSrc1, true), h2(AGridInfo.FileNameSrc2, true);
        TqmExtent e1, e2, o;
        h1.GetExtentNodes(&e1);
        h2.GetExtentNodes(&e2);
        e1.GetOverlapExtent2D(&e2, &o);
        if (!o.Populated2D())
            return false;
        // Only the overlapping part of each file is read, both files at the same time.
        // Any failure of a read (the project's own errors, no memory for the
        // grid) becomes the message of this job; none leaves its thread.
        auto read = [&o](TGrid &AHeader, const QString &AFile, std::unique_ptr<TGrid> &AOut) -> QString {
            try {
                AOut = AHeader.ExtractGrid(o.MinX(), o.MaxX(), o.MinY(), o.MaxY(), false);
                return {};
            } catch (const kv::EKvError &e) {
                LogCaught(QStringLiteral("TekGTMathEngine"), QStringLiteral("ExecuteGridInfo"));
                return QString::fromUtf8(e.what());
            } catch (const std::bad_alloc &) {
                LogCaught(QStringLiteral("TekGTMathEngine"), QStringLiteral("ExecuteGridInfo"));
                return QStringLiteral("Not enough memory to read the grid %1").arg(QDir::toNativeSeparators(AFile));
            } catch (const std::length_error &) {
                LogCaught(QStringLiteral("TekGTMathEngine"), QStringLiteral("ExecuteGridInfo"));
                return QStringLiteral("Not enough memory to read the grid %1").arg(QDir::toNativeSeparators(AFile));
            } catch (const std::exception &e) {
                LogCaught(QStringLiteral("TekGTMathEngine"), QStringLiteral("ExecuteGridInfo"));
                return QStringLiteral("Could not read the grid %1: %2")
                    .arg(QDir::toNativeSeparators(AFile), QString::fromLocal8Bit(e.what()));
            }
        };
        std::unique_ptr<TGrid> a, b;
        QString secondError;
        // Declared outside the try block, so its state afterwards tells whether the second read
        // was started.
        std::thread second;
        try {
            // The worker writes only secondError and b, and neither is touched here until it has
            // been joined.
            second = std::thread([&] { secondError = read(h2, AGridInfo.FileNameSrc2, b); });
        } catch (const std::system_error &) {
            LogCaught(QStringLiteral("TekGTMathEngine"), QStringLiteral("ExecuteGridInfo")); // read in turn
        }
        // The read function turns its exceptions into text, so the join below is reached.
        // Destroying a thread that was not joined would end the program.
        const QString firstError = read(h1, AGridInfo.FileNameSrc1, a);
        if (second.joinable())
            second.join();
        else
            secondError = read(h2, AGridInfo.FileNameSrc2, b);
        // Thrown only after both reads are finished, so the errors are reported on the calling
        // thread and the first file has priority.
        if (!firstError.isEmpty())
            throw EGridToolsError(firstError);
        if (!secondError.isEmpty())
            throw EGridToolsError(secondError);
        TGrid r(TGridValueType::gvtDouble);
        // The overlap of the full files is passed on, so the result covers that area.
        if (a->Empty() || b->Empty() || !CombineGrids(*a, *b, Operation, r, &o))
            return false;
        // The inputs are no longer needed, and releasing them leaves more memory for the save and
        // the volume report.
        a.reset();
        b.reset();
        r.SaveSurferBinary7(AGridInfo.FileNameDst);
        QStringList lines;
        TGrid::GetGridVolumeInfo(lines, r);
        // Written after the grid. If this fails, the job counts as failed although the grid file
        // is already there.
        QSaveFile report(GetTextFileName(AGridInfo.FileNameDst));
        if (!report.open(QIODevice::WriteOnly | QIODevice::Text)
            || report.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !report.commit())
            throw EGridToolsError(QStringLiteral("Could not write %1: %2")
                                      .arg(QDir::toNativeSeparators(report.fileName()), report.errorString()));
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekGTMathEngine"), QStringLiteral("ExecuteGridInfo"));
        gtInform(FSilent, QString::fromUtf8(e.what()), TMsgDlgType::mtError);
        return false;
    } catch (const std::bad_alloc &) {
        LogCaught(QStringLiteral("TekGTMathEngine"), QStringLiteral("ExecuteGridInfo"));
        gtInform(FSilent,
                 QStringLiteral("Not enough memory to combine the grids %1 and %2")
                     .arg(QDir::toNativeSeparators(AGridInfo.FileNameSrc1),
                          QDir::toNativeSeparators(AGridInfo.FileNameSrc2)),
                 TMsgDlgType::mtError);
        return false;
    }
    return QFileInfo::exists(AGridInfo.FileNameDst);
}

// Runs the jobs in order and stops at the first failure; results of earlier jobs stay on disk.
// OnAfterExecute is called only after the last job succeeded.
bool TekGTMathEngine::Execute(TekGTGridInfoMathList *AGridInfos, TekGridMathOperation AOperation,
                              const QString &APostfix, bool ARunSilentGC, bool AShowOverwriteMsg)
{
    GridInfos = AGridInfos;
    Operation = AOperation;
    Postfix = APostfix;
    FSilent = ARunSilentGC;
    if (!GridInfos)
        return false;
    // As in the adjustment, a silent run relies on the destination names the caller has set.
    if (!FSilent)
        for (int i = 0; i < GridInfos->Count(); ++i)
            GridInfos->Items(i)->FileNameDst = GetDestinationName(GridInfos->Items(i)->FileNameBase, Postfix);
    if (!CheckGridInfos(AShowOverwriteMsg))
        return false;
    for (int i = 0; i < GridInfos->Count(); ++i)
        if (!ExecuteGridInfo(*GridInfos->Items(i)))
            return false;
    if (OnAfterExecute)
        OnAfterExecute(this);
    return true;
}

// ---- Controllers ---------------------------------------------------------------

TekGTAdjustController::TekGTAdjustController()
    : FAdjustSettings(std::make_unique<TekGTAdjustSettings>()), FAdjustEngine(std::make_unique<TekGTAdjustEngine>())
{
    // The engine calls this only after a completed run, so FHasExecuted cannot become true for one
    // that failed. The function holds the controller's address and looks up OnAfterExecute at call
    // time, so that can be set later.
    FAdjustEngine->OnAfterExecute = [this](TekGTAdjustEngine *ASender) {
        FHasExecuted = true;
        if (OnAfterExecute)
            OnAfterExecute(ASender);
    };
}

void TekGTAdjustController::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const
{
    QDomElement tools = AXMLDocument.createElement(QStringLiteral("GridToolsAdjust"));
    AParentNode.appendChild(tools);
    QDomElement settings = AXMLDocument.createElement(kGTAdjustSettings);
    tools.appendChild(settings);
    FAdjustSettings->SaveXML(AXMLDocument, settings);
}

void TekGTAdjustController::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode)
{
    const QDomElement tools = XMLFindChildNode(AParentNode, QStringLiteral("GridToolsAdjust"));
    const QDomElement settings = XMLFindChildNode(tools, kGTAdjustSettings);
    // A project without this node leaves the present settings unchanged.
    if (!settings.isNull())
        FAdjustSettings->LoadXML(AXMLDocument, settings);
}

bool TekGTAdjustController::Execute(TekGTGridInfoAdjustList *AGridInfos, const QString &APostfix, bool AFillBlankValues)
{
    // Cleared first, so a failed run does not keep the mark of an earlier one.
    FHasExecuted = false;
    return FAdjustEngine->Execute(AGridInfos, FAdjustSettings.get(), APostfix, AFillBlankValues, false);
}

TekGTMathController::TekGTMathController() : FMathEngine(std::make_unique<TekGTMathEngine>())
{
    FMathEngine->OnAfterExecute = [this](TekGTMathEngine *ASender) {
        if (OnAfterExecute)
            OnAfterExecute(ASender);
    };
}

void TekGTMathController::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const
{
    // Writes an empty node, as the math tool has no settings to keep.
    AParentNode.appendChild(AXMLDocument.createElement(QStringLiteral("GridToolsMath")));
}

void TekGTMathController::LoadXML(const QDomDocument &, const QDomElement &)
{
    // The node "GridToolsMath" holds nothing to read.
}

bool TekGTMathController::Execute(TekGTGridInfoMathList *AGridInfos, TekGridMathOperation AOperation,
                                  const QString &APostfix, bool AShowOverwriteMsg)
{
    return FMathEngine->Execute(AGridInfos, AOperation, APostfix, false, AShowOverwriteMsg);
}

// ---- Node operations of the toolbox's grid tools ---------------------------------

namespace {

// Advances the progress by one row of nodes; true when the user stopped the run.
bool gtRowDone(TfProgress *AProgress, std::int64_t ADone)
{
    if (!AProgress)
        return false;
    // The count is 64-bit but the progress takes an int, so it is capped: 3000000000 nodes are
    // passed as 2147483647 instead of wrapping round.
    AProgress->Update(static_cast<int>(std::min<std::int64_t>(ADone, std::numeric_limits<int>::max())));
    return AProgress->Stopped();
}

} // namespace

namespace {

// One row of "Grid Math": A and B hold doubles with blanks as the Surfer blank.
void gtMathRow(const double *a, const double *b, double *out, std::int32_t nx, TekToolboxGridMathCode ACode)
{
    for (std::int32_t x = 0; x < nx; ++x) {
        const double va = a[x], vb = b[x];
        const bool blankA = TGrid::IsSurferBlankValue(va), blankB = TGrid::IsSurferBlankValue(vb);
        double v = TGrid::DoubleBlank;
        // This code gives blanks a meaning and so has to be handled before the test that skips
        // them.
        if (ACode == TekToolboxGridMathCode::tgmCombineVulnerabilityNans) {
            if (!(blankA && blankB)) {
                // Classes are shifted to make room: a blank counts as 1, and a value that rounds
                // to 1 becomes 2. A blank with a 3 gives 3 * 1 + 3 = 6, and two ones give 3 * 2 +
                // 2 = 8.
                const double ca = blankA ? 1 : (std::nearbyint(va) == 1 ? 2 : va);
                const double cb = blankB ? 1 : (std::nearbyint(vb) == 1 ? 2 : vb);
                v = 3 * std::nearbyint(ca) + std::nearbyint(cb);
            }
        } else if (!blankA && !blankB) {
            switch (ACode) {
            case TekToolboxGridMathCode::tgmSum: v = va + vb; break;
            case TekToolboxGridMathCode::tgmDifference: v = va - vb; break;
            case TekToolboxGridMathCode::tgmDivision: v = va / vb; break;
            case TekToolboxGridMathCode::tgmMultiplication: v = va * vb; break;
            case TekToolboxGridMathCode::tgmCombineVulnerability:
                // Rounds both classes first, so 1 and 2 give 2 * 1 + 2 = 4.
                v = 2 * std::nearbyint(va) + std::nearbyint(vb);
                break;
            // Handled above and listed here so that the switch names each code.
            case TekToolboxGridMathCode::tgmCombineVulnerabilityNans: break;
            }
            // A division by zero or an overflow becomes a blank instead of an infinity in the
            // grid.
            if (!std::isfinite(v))
                v = TGrid::DoubleBlank;
        }
        out[x] = v;
    }
}

} // namespace

// Combines two grids of the same geometry in memory, layer by layer and row by row. False means
// the geometries differ. A run stopped by the user still returns true.
bool ToolboxGridMath(const TGrid &AFirst, const TGrid &ASecond, TekToolboxGridMathCode ACode, TGrid &AResult,
                     TfProgress *AProgress)
{
    if (!AFirst.SameGeometryAs(ASecond))
        return false;
    AResult.InitGrid(AFirst, TGridValueType::gvtDouble);
    // Rows not reached after a stop then read as blank and not as leftover memory.
    AResult.FillBlanks();
    const std::int32_t nx = AFirst.NumNodesX(), ny = AFirst.NumNodesY(), nz = std::max(AFirst.NumNodesZ(), 1);
    std::vector<double> rowA, rowB;
    rowA.resize(static_cast<std::size_t>(nx));
    rowB.resize(static_cast<std::size_t>(nx));
    // Tested once for both grids, so their rows can be used in place without a copy.
    const bool doubles = AFirst.GridValueType() == TGridValueType::gvtDouble
                         && ASecond.GridValueType() == TGridValueType::gvtDouble && AFirst.ValuesDouble()
                         && ASecond.ValuesDouble();
    std::int64_t done = 0;
    for (std::int32_t z = 0; z < nz; ++z)
        for (std::int32_t y = 0; y < ny; ++y) {
            const double *a = nullptr, *b = nullptr;
            if (doubles) {
                a = AFirst.RowDouble(y, z);
                b = ASecond.RowDouble(y, z);
            } else {
                // Other value types are read into doubles, blanks as the Surfer blank.
                for (std::int32_t x = 0; x < nx; ++x) {
                    const double va = AFirst.GetValue(x, y, z), vb = ASecond.GetValue(x, y, z);
                    rowA[static_cast<std::size_t>(x)] = AFirst.IsBlankValue(va) ? TGrid::DoubleBlank : va;
                    rowB[static_cast<std::size_t>(x)] = ASecond.IsBlankValue(vb) ? TGrid::DoubleBlank : vb;
                }
                a = rowA.data();
                b = rowB.data();
            }
            gtMathRow(a, b, AResult.RowDouble(y, z), nx, ACode);
            done += nx;
            if (gtRowDone(AProgress, done)) {
                // Also needed when stopping early, since some rows have been written by then.
                AResult.ResetValueProperties();
                return true;
            }
        }
    AResult.ResetValueProperties();
    return true;
}

// The test a caller can make before choosing between ToolboxGridMathToFile and the version in
// memory. It covers flat grids of equal geometry whose rows can be read by TGridRowSource.
bool ToolboxGridMathCanStream(const TGrid &AFirst, const TGrid &ASecond)
{
    return AFirst.Is2D() && ASecond.Is2D() && AFirst.SameGeometryAs(ASecond) && TGridRowSource::CanRead(AFirst)
           && TGridRowSource::CanRead(ASecond);
}

// Gives the same node values as ToolboxGridMath but keeps just one result row at a time, so the
// result need not fit in memory. False is returned before the file writer is created.
bool ToolboxGridMathToFile(const TGrid &AFirst, const TGrid &ASecond, TekToolboxGridMathCode ACode,
                           const QString &AFileName, TfProgress *AProgress)
{
    if (!ToolboxGridMathCanStream(AFirst, ASecond))
        return false;
    const std::int32_t nx = AFirst.NumNodesX(), ny = AFirst.NumNodesY();
    TGridRowSource first(AFirst), second(ASecond);
    TSurfer7RowWriter writer(AFileName, AFirst);
    std::vector<double> out(static_cast<std::size_t>(std::max(nx, 0)));
    std::int64_t done = 0;
    for (std::int32_t y = 0; y < ny; ++y) {
        // The row buffer is reused, so it has to be written out before the next row is computed.
        gtMathRow(first.Row(y), second.Row(y), out.data(), nx, ACode);
        writer.WriteRow(out.data());
        done += nx;
        // A stop only leaves the loop; the commit below still runs and the function returns true.
        if (gtRowDone(AProgress, done))
            break;
    }
    writer.Commit();
    return true;
}

// Moves the nodes of AModify until their distance to AKept lies within the limits, and leaves
// AKept unchanged. Blank nodes and nodes without a partner in AKept are skipped.
void ToolboxAdjustGridDifference(const TGrid &AKept, TGrid &AModify, const TekGridDifferenceLimits &ALimits,
                                 TfProgress *AProgress)
{
    const std::int32_t nx = AModify.NumNodesX(), ny = AModify.NumNodesY(), nz = std::max(AModify.NumNodesZ(), 1);
    // Layers are matched by elevation only if both grids are 3D. Otherwise each layer of AModify
    // is compared with layer 0 of AKept.
    const bool is3D = AModify.Is3D() && AKept.Is3D();
    std::int64_t done = 0;
    for (std::int32_t z = 0; z < nz; ++z)
        for (std::int32_t y = 0; y < ny; ++y) {
            for (std::int32_t x = 0; x < nx; ++x) {
                const double m = AModify.GetValue(x, y, z);
                if (AModify.IsBlankValue(m))
                    continue;
                // The partner is looked up at the middle of the cell by coordinates, so the grids
                // need not share a geometry.
                const double px = AModify.CellMidX(x), py = AModify.CellMidY(y), pz = AModify.CellMidZ(z);
                const std::int32_t kx = AKept.GetValueColumn(px), ky = AKept.GetValueRow(py);
                const std::int32_t kz = is3D ? AKept.GetValueLayer(pz) : 0;
                // The index test has to come first, because the blank test reads the node.
                if (!AKept.NodeIndexValid(kx, ky, kz) || AKept.NodeIsBlank(kx, ky, kz))
                    continue;
                const double k = is3D ? AKept.GetValueAt(px, py, pz) : AKept.GetValueAt(px, py);
                // Tested again because the value at a point is fetched by a different call than
                // the node tested above.
                if (AKept.IsBlankValue(k))
                    continue;
                // The distance is positive when the grids lie in the expected order. If AModify is
                // the upper grid, 102 over 100 gives 2; if it is the lower one, 98 under 100 gives
                // 2 as well.
                const double d = ALimits.ModifyHigher ? m - k : k - m;
                double adj = 0;
                // With a minimum of 5 and a distance of 2, adj is 3: an upper node goes from 102
                // to 105 and a lower one from 98 to 95.
                if (ALimits.UseMin && ALimits.Min > d)
                    adj = ALimits.Min - d;
                // With a maximum of 10 and a distance of 20, adj is -10 and the node moves closer.
                // If the maximum is set below the minimum and both tests hold, this later one
                // wins.
                if (ALimits.UseMax && ALimits.Max < d)
                    adj = ALimits.Max - d;
                if (adj != 0)
                    AModify.SetValue(x, y, z, ALimits.ModifyHigher ? m + adj : m - adj);
            }
            done += nx;
            // Stopping keeps the rows already moved, so the derived properties are reset on this
            // way out too.
            if (gtRowDone(AProgress, done)) {
                AModify.ResetValueProperties();
                return;
            }
        }
    AModify.ResetValueProperties();
}
