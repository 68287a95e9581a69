/*
 * Lets the user pick one record of FDataset in a grid and keeps its id, name and type details in
 * members. The first show restores the placement and fills the grid and the type list; after that
 * a change of type or a search rebuilds the grid through UpdateGrid, which uses FillRow and
 * RowMatchesFilter for each candidate row. Column 0 holds the record's position in the dataset,
 * and bOKClick finds the record again by that number, so the dataset must keep its order
 * meanwhile. FObjType chooses the columns, whose order UpdateGrid, FillRow and FormResize must
 * share.
 */
#include "kvPortalDataSelect.h"

#include "dataset/kvDataSet.h"
#include "kvErrors.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Read in showEvent and written in done; both must use the same root or the saved placement is not
// found again.
const QString PickerPlacementRoot = QStringLiteral("Software\\Ekor\\Shared\\Kalvora3D");
// Used for the layout margins and again in FormResize, which takes it off twice to get the width
// left for the columns.
constexpr int PickerGridMargin = 6;

void PickerInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

} // namespace

TKvPortalDataSelectForm::TKvPortalDataSelectForm(QWidget *AOwner, TekObjectType AObjType, int AEpsg)
    : QDialog(AOwner), FObjType(AObjType), FEpsg(AEpsg)
{
    setObjectName(QStringLiteral("TKvPortalDataSelectForm"));
    setWindowTitle(QStringLiteral("Select Data"));
    setMinimumSize(550, 340);

    auto *top = new QVBoxLayout(this);
    auto *pType = new QWidget(this);
    pType->setObjectName(QStringLiteral("pType"));
    auto *typeRow = new QHBoxLayout(pType);
    lType = new QLabel(pType);
    lType->setObjectName(QStringLiteral("lType"));
    cbType = new QComboBox(pType);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->setMinimumWidth(120);
    lEpsg = new QLabel(pType);
    lEpsg->setObjectName(QStringLiteral("lEpsg"));
    eFilter = new QLineEdit(pType);
    eFilter->setObjectName(QStringLiteral("eFilter"));
    bSearch = new QPushButton(QStringLiteral("Search"), pType);
    bSearch->setObjectName(QStringLiteral("bSearch"));
    typeRow->addWidget(lType);
    typeRow->addWidget(cbType);
    typeRow->addWidget(lEpsg, 1);
    typeRow->addWidget(eFilter);
    typeRow->addWidget(bSearch);
    top->addWidget(pType);

    auto *pGrid = new QWidget(this);
    pGrid->setObjectName(QStringLiteral("pGrid"));
    auto *gridBox = new QVBoxLayout(pGrid);
    gridBox->setContentsMargins(PickerGridMargin, PickerGridMargin, PickerGridMargin, PickerGridMargin);
    sgSurveys = new TqmStringGrid(pGrid);
    sgSurveys->setObjectName(QStringLiteral("sgSurveys"));
    sgSurveys->SetFixedCols(0);
    sgSurveys->SetDefaultRowHeight(20);
    sgSurveys->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSurveys->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSurveys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSurveys->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gridBox->addWidget(sgSurveys);
    top->addWidget(pGrid, 1);

    auto *pFilters = new QWidget(this);
    pFilters->setObjectName(QStringLiteral("pFilters"));
    auto *filterRow = new QHBoxLayout(pFilters);
    lCellText = new QLabel(pFilters);
    lCellText->setObjectName(QStringLiteral("lCellText"));
    filterRow->addWidget(lCellText, 1);
    top->addWidget(pFilters);

    auto *pOK = new QWidget(this);
    pOK->setObjectName(QStringLiteral("pOK"));
    auto *okRow = new QHBoxLayout(pOK);
    bOK = new QPushButton(QStringLiteral("&OK"), pOK);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Cancel"), pOK);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    okRow->addStretch(1);
    okRow->addWidget(bOK);
    okRow->addWidget(bCancel);
    top->addWidget(pOK);

    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { cbTypeChange(); });
    connect(bSearch, &QPushButton::clicked, this, [this] { bSearchClick(); });
    connect(eFilter, &QLineEdit::returnPressed, this, [this] { bSearchClick(); });
    // The signal passes row before column, while sgSurveysSelectCell takes the column first, so
    // the arguments are swapped here.
    connect(sgSurveys, &QTableWidget::cellClicked, this,
            [this](int ARow, int ACol) { sgSurveysSelectCell(ACol, ARow); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TKvPortalDataSelectForm::~TKvPortalDataSelectForm() = default;

bool TKvPortalDataSelectForm::IsGridKind() const
{
    return FObjType == TekObjectType::otGrid || FObjType == TekObjectType::otGrid3D;
}

// Names the field behind the type list. FillType collects its values and UpdateGrid compares
// against it, so both have to ask here. For otODV this is the survey's type, not the model's,
// which is in "type".
QString TKvPortalDataSelectForm::TypeKey() const
{
    switch (FObjType) {
    case TekObjectType::otODV: return QStringLiteral("stype");
    case TekObjectType::otGrid:
    case TekObjectType::otGrid3D: return QStringLiteral("gtname");
    default: return QStringLiteral("type");
    }
}

void TKvPortalDataSelectForm::showEvent(QShowEvent *AEvent)
{
    // Done on the first show only: a dialog that is hidden and shown again keeps its rows, filter
    // and chosen type.
    if (!FPlacementRestored) {
        FPlacementRestored = true;
        TqmRegistry reg(PickerPlacementRoot);
        reg.GetValue(this);
        // The type list is still empty here, so its current index is -1 and no type filter
        // applies: the first fill offers the records of all types.
        UpdateGrid();
        FillType();
        // Column 2 holds a description for each supported type, and row 1 is the first row below
        // the headers.
        lCellText->setText(sgSurveys->Cells(2, 1));
        ShowEpsgInfo();
    }
    QDialog::showEvent(AEvent);
    FormResize();
}

// Both accept and reject end up here, so the placement is saved after Cancel as well as after OK.
void TKvPortalDataSelectForm::done(int AResult)
{
    TqmRegistry reg(PickerPlacementRoot);
    reg.SetValue(this);
    QDialog::done(AResult);
}

void TKvPortalDataSelectForm::resizeEvent(QResizeEvent *AEvent)
{
    QDialog::resizeEvent(AEvent);
    FormResize();
}

void TKvPortalDataSelectForm::FillType()
{
    // Filling the list changes its current index, which would call cbTypeChange and so UpdateGrid.
    // That walks the same FDataset and would move its cursor in the middle of the loop below.
    const QSignalBlocker block(cbType);
    switch (FObjType) {
    case TekObjectType::otODV: lType->setText(QStringLiteral("Survey Type")); break;
    case TekObjectType::otGrid:
    case TekObjectType::otGrid3D: lType->setText(QStringLiteral("Grid Type")); break;
    case TekObjectType::otWells: lType->setText(QStringLiteral("Well Type")); break;
    case TekObjectType::otXYZ: lType->setText(QStringLiteral("Point Type")); break;
    case TekObjectType::otLogs: lType->setText(QStringLiteral("Log Type")); break;
    default: lType->setText(QStringLiteral("Type not supported in TKvPortalDataSelectForm.FillType")); break;
    }
    cbType->clear();
    // Index 0 means "no type filter" to UpdateGrid. Grid kinds get no such entry, but their list
    // is disabled and stays on index 0, so their records are not filtered by type either.
    if (!IsGridKind())
        cbType->addItem(QStringLiteral("(All)"));
    if (FDataset) {
        const int key = FDataset->FindFieldIndex(TypeKey());
        if (key >= 0) {
            QStringList seen;
            // Lists each distinct value once, in the order of its first appearance. The comparison
            // is case-sensitive, as is the one in UpdateGrid, so "Seismic" and "seismic" are two
            // entries that select different records.
            for (FDataset->First(); !FDataset->Eof(); FDataset->Next()) {
                const QString v = FDataset->AsString(key);
                if (!seen.contains(v)) {
                    seen << v;
                    cbType->addItem(v);
                }
            }
        }
    }
    if (cbType->count() > 0)
        cbType->setCurrentIndex(0);
}

// Reads the current record and needs a dataset; UpdateGrid returns before its loop when there is
// none.
QString TKvPortalDataSelectForm::FieldText(const QString &AField) const
{
    return FDataset->AsString(AField);
}

// Writes the current record of FDataset into row ARow, which must already exist. ANo goes to
// column 0 and is what bOKClick later reads back. The cells of each case follow the headers of the
// same case in UpdateGrid; a field added to one list alone shifts the texts under the wrong
// headers.
void TKvPortalDataSelectForm::FillRow(int ARow, qint64 ANo)
{
    QStringList cells{QString::number(ANo)};
    // Prints the field as a 64-bit whole number instead of taking the dataset's own text for it.
    auto whole = [this](const QString &AField) { return QString::number(FDataset->AsLargeInt(AField)); };
    switch (FObjType) {
    case TekObjectType::otODV:
        cells << FieldText(QStringLiteral("sname")) << FieldText(QStringLiteral("sdesc"))
              << FieldText(QStringLiteral("stype")) << whole(QStringLiteral("sEPSG"))
              << FieldText(QStringLiteral("name")) << whole(QStringLiteral("version"))
              << FieldText(QStringLiteral("description")) << FieldText(QStringLiteral("type"))
              << FieldText(QStringLiteral("nummodels")) << FieldText(QStringLiteral("numlayers"))
              << FieldText(QStringLiteral("ispublished"));
        break;
    case TekObjectType::otGrid:
    case TekObjectType::otGrid3D: {
        // Halves go to the even neighbour (the default rounding mode).
        const double sizeX = std::nearbyint(FDataset->AsFloat(QStringLiteral("cellsizex")));
        cells << FieldText(QStringLiteral("name")) << FieldText(QStringLiteral("description"))
              << FieldText(QStringLiteral("gtname"))
              << (FDataset->AsInteger(QStringLiteral("griddatatype")) == 2 ? QStringLiteral("Float")
                                                                           : QStringLiteral("Int"))
              << FieldText(QStringLiteral("epsg")) << QString::number(qint64(sizeX))
              << FieldText(QStringLiteral("cellsizey")) << FieldText(QStringLiteral("cellsizez"))
              << FieldText(QStringLiteral("ispublished"));
        break;
    }
    case TekObjectType::otWells:
        cells << FieldText(QStringLiteral("name")) << FieldText(QStringLiteral("description"))
              << FieldText(QStringLiteral("type")) << FieldText(QStringLiteral("numwells"))
              << FieldText(QStringLiteral("epsg")) << FieldText(QStringLiteral("ispublished"));
        break;
    case TekObjectType::otLogs:
        cells << FieldText(QStringLiteral("name")) << FieldText(QStringLiteral("description"))
              << FieldText(QStringLiteral("type")) << FieldText(QStringLiteral("numlogs"))
              << FieldText(QStringLiteral("epsg")) << FieldText(QStringLiteral("ispublished"));
        break;
    case TekObjectType::otXYZ:
        cells << FieldText(QStringLiteral("name")) << FieldText(QStringLiteral("description"))
              << FieldText(QStringLiteral("type")) << FieldText(QStringLiteral("numpoints"))
              << FieldText(QStringLiteral("epsg"))
              << (FDataset->AsLargeInt(QStringLiteral("isdepth")) != 0 ? QStringLiteral("depth")
                                                                       : QStringLiteral("elev."))
              << FieldText(QStringLiteral("ispublished"));
        break;
    default: break;
    }
    // Bounded by both counts, so a surplus on either side is left out rather than written past the
    // last column.
    for (int c = 0; c < cells.size() && c < sgSurveys->ColCount(); ++c)
        sgSurveys->SetCells(c, ARow, cells[c]);
}

// Rebuilds the grid from the start: row 0 for the headers, then one row for each record that
// passes the type filter and the search text. It moves the cursor of FDataset and leaves it at the
// end, so code that needs a certain record must position it again, as bOKClick does.
void TKvPortalDataSelectForm::UpdateGrid()
{
    sgSurveys->SetFixedRows(0);
    sgSurveys->clearContents();
    sgSurveys->SetRowCount(1);
    if (IsGridKind()) {
        cbType->setEnabled(false);
        lType->setEnabled(false);
    }
    QStringList headers{QStringLiteral("No")};
    switch (FObjType) {
    case TekObjectType::otODV:
        headers << QStringLiteral("Survey") << QStringLiteral("Surv. Desc.") << QStringLiteral("Surv. Type")
                << QStringLiteral("EPSG") << QStringLiteral("Models") << QStringLiteral("Vers.")
                << QStringLiteral("Mod. Desc.") << QStringLiteral("Mod. Type") << QStringLiteral("Models")
                << QStringLiteral("Layers") << QStringLiteral("Publ.");
        break;
    case TekObjectType::otGrid:
    case TekObjectType::otGrid3D:
        headers << QStringLiteral("Grid") << QStringLiteral("Desc.") << QStringLiteral("Type") << QStringLiteral("Data")
                << QStringLiteral("EPSG") << QStringLiteral("Size X") << QStringLiteral("Size Y")
                << QStringLiteral("Size Z") << QStringLiteral("Publ.");
        break;
    case TekObjectType::otWells:
    case TekObjectType::otLogs:
        headers << (FObjType == TekObjectType::otWells ? QStringLiteral("Wells") : QStringLiteral("Logs"))
                << QStringLiteral("Desc.") << QStringLiteral("Type") << QStringLiteral("Data") << QStringLiteral("EPSG")
                << QStringLiteral("Publ.");
        break;
    case TekObjectType::otXYZ:
        headers << QStringLiteral("Points") << QStringLiteral("Desc.") << QStringLiteral("Type")
                << QStringLiteral("Data") << QStringLiteral("EPSG") << QStringLiteral("Z is")
                << QStringLiteral("Publ.");
        break;
    default: headers = QStringList{QStringLiteral("Type not supported in TKvPortalDataSelectForm.UpdateGrid")}; break;
    }
    sgSurveys->SetColCount(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c)
        sgSurveys->SetCells(c, 0, headers[c]);
    // An unsupported type leaves a single header, the message itself, so fewer than two headers
    // means there are no columns to fill.
    if (!FDataset || headers.size() < 2) {
        sgSurveys->SetFixedRows(0);
        return;
    }
    const int key = FDataset->FindFieldIndex(TypeKey());
    // Index 0 is "(All)" and -1 an empty list; neither filters. A dataset without the key field
    // also shows every type.
    const bool typeFilter = cbType->currentIndex() > 0 && key >= 0;
    const QString wanted = cbType->currentText();
    qint64 no = 0;
    // The number grows for skipped records too, because continue still runs the loop's increment.
    // If only the records 3 and 7 pass, the rows 1 and 2 carry "3" and "7", not "0" and "1".
    for (FDataset->First(); !FDataset->Eof(); FDataset->Next(), ++no) {
        if (typeFilter && FDataset->AsString(key) != wanted)
            continue;
        const int row = sgSurveys->RowCount();
        sgSurveys->SetRowCount(row + 1);
        FillRow(row, no);
        // The search looks at the finished cell texts, so the row is filled first and taken off
        // again when nothing matches. The next record then reuses the same row index.
        if (!RowMatchesFilter(row))
            sgSurveys->SetRowCount(row);
    }
    // The header row is fixed only when at least one data row follows it.
    sgSurveys->SetFixedRows(sgSurveys->RowCount() >= 2 ? 1 : 0);
    // Selects the first data row, so OK works without a click in the grid.
    if (sgSurveys->RowCount() >= 2)
        sgSurveys->SetRow(1);
    FormResize();
}

// Tests the text as shown, not the stored value: for points "elev" finds the rows whose isdepth is
// 0. The filter is not trimmed, so blanks in it count.
bool TKvPortalDataSelectForm::RowMatchesFilter(int ARow) const
{
    const QString filter = eFilter->text();
    if (filter.isEmpty())
        return true;
    // Starts at 1 to leave out the record number; otherwise a search for "7" would also find
    // record 17.
    for (int c = 1; c < sgSurveys->ColCount(); ++c)
        if (sgSurveys->Cells(c, ARow).contains(filter, Qt::CaseInsensitive))
            return true;
    return false;
}

void TKvPortalDataSelectForm::ShowEpsgInfo()
{
    if (FEpsg <= 0)
        lEpsg->setText(QStringLiteral("Data will be imported in the original EPSG. See the list below"));
    else
        lEpsg->setText(QStringLiteral("Data will be imported in the portal EPSG: ") + QString::number(FEpsg));
}

// Gives short columns a fixed 40 pixels and shares the rest among the text columns. The amount
// taken off the width covers the number column, the fixed columns and a small reserve.
void TKvPortalDataSelectForm::FormResize()
{
    if (!sgSurveys)
        return;
    // Measured on the panel around the grid, so it is the space available and does not depend on
    // the present column widths.
    const int w = sgSurveys->parentWidget()->width() - 2 * PickerGridMargin;
    const int cols = sgSurveys->ColCount();
    // Skips columns the grid does not have yet, since a resize can come before UpdateGrid has set
    // the headers, and turns a negative share in a narrow window into 0.
    auto set = [this, cols](int ACol, int AWidth) {
        if (ACol < cols)
            sgSurveys->SetColWidths(ACol, std::max(AWidth, 0));
    };
    set(0, 20);
    switch (FObjType) {
    case TekObjectType::otODV:
        for (int c : {4, 6, 9, 10, 11})
            set(c, 40);
        // 231 is 20 for the number, 5 * 40 for the fixed columns and 11 in reserve. With w = 831
        // each of the six text columns gets 600 / 6 = 100.
        for (int c : {1, 2, 3, 5, 7, 8})
            set(c, (w - 231) / 6);
        break;
    case TekObjectType::otGrid:
    case TekObjectType::otGrid3D:
        for (int c = 3; c <= 9; ++c)
            set(c, 40);
        // 320 is 20 + 7 * 40 and 20 in reserve.
        for (int c = 1; c <= 2; ++c)
            set(c, (w - 320) / 2);
        break;
    case TekObjectType::otWells:
    case TekObjectType::otLogs:
        for (int c = 4; c <= 6; ++c)
            set(c, 40);
        // 155 is 20 + 3 * 40 and 15 in reserve.
        for (int c = 1; c <= 3; ++c)
            set(c, (w - 155) / 3);
        break;
    case TekObjectType::otXYZ:
        for (int c = 4; c <= 7; ++c)
            set(c, 40);
        // 200 is 20 + 4 * 40 and 20 in reserve.
        for (int c = 1; c <= 3; ++c)
            set(c, (w - 200) / 3);
        break;
    default: WriteLog(QStringLiteral("Unsupported object type in TKvPortalDataSelectForm.FormResize")); break;
    }
}

// The rebuild applies the search text as well, so type and text narrow the list together.
void TKvPortalDataSelectForm::cbTypeChange()
{
    UpdateGrid();
}

// Typing alone changes nothing in the grid; the text takes effect here or with the next change of
// type.
void TKvPortalDataSelectForm::bSearchClick()
{
    UpdateGrid();
}

// Shows the clicked cell's full text below the grid, where a narrow column would cut it off.
void TKvPortalDataSelectForm::sgSurveysSelectCell(int ACol, int ARow)
{
    lCellText->setText(sgSurveys->Cells(ACol, ARow));
}

// Takes over the selected record and closes the dialog. Without a selected data row, or when an
// EKvError comes up, the user gets a message and the dialog stays open for another choice.
void TKvPortalDataSelectForm::bOKClick()
{
    const int row = sgSurveys->Row();
    // Row 0 holds the headers and a negative row means no selection, so only rows from 1 up name a
    // record.
    if (row <= 0 || row >= sgSurveys->RowCount() || !FDataset) {
        PickerInform(QStringLiteral("No data selected. Please remove some filtering and select data"));
        return;
    }
    try {
        // The grid row is no use as a position once filters have dropped records. A row showing
        // "7" is reached by First and seven steps of Next.
        const qint64 n = sgSurveys->Cells(0, row).toLongLong();
        FDataset->First();
        for (qint64 i = 0; i < n && !FDataset->Eof(); ++i)
            FDataset->Next();
        const QString idText = FDataset->AsString(QStringLiteral("id"));
        const QUuid id = QUuid::fromString(idText);
        // fromString gives a null id for text it cannot parse, so one test covers malformed, empty
        // and all-zero ids.
        if (id.isNull())
            throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(idText));
        // The type asked for is the starting value. For the grid kinds the record's gtname
        // decides, so a picker opened for otGrid can return otGrid3D.
        FObjTypeSelected = FObjType;
        // toString gives lower-case digits; the list keeps ids in braces and upper case.
        FIDList << id.toString(QUuid::WithBraces).toUpper();
        FDescription = FDataset->AsString(QStringLiteral("description"));
        FName = FDataset->AsString(QStringLiteral("name"));
        if (IsGridKind()) {
            const QString kind = FDataset->AsString(QStringLiteral("gtname"));
            if (kind == QLatin1String("Grid2D"))
                FObjTypeSelected = TekObjectType::otGrid;
            else if (kind == QLatin1String("Grid3D"))
                FObjTypeSelected = TekObjectType::otGrid3D;
            else
                PickerInform(QStringLiteral("Unsupported grid string TKvPortalModelsSelectForm.bOKClick"));
        } else {
            // For otODV this is the model's type, although the type list filters by the survey's.
            FDataType = FDataset->AsString(QStringLiteral("type"));
        }
        // Only point records are asked for these fields; for other types the four flags keep their
        // previous values.
        if (FObjType == TekObjectType::otXYZ) {
            FZIsDepth = FDataset->AsLargeInt(QStringLiteral("isdepth")) != 0;
            FHasInt = FDataset->AsLargeInt(QStringLiteral("hasint")) != 0;
            FHasDouble = FDataset->AsLargeInt(QStringLiteral("hasdouble")) != 0;
            FHasString = FDataset->AsLargeInt(QStringLiteral("hasstring")) != 0;
        }
    } catch (const kv::EKvError &E) {
        WriteLog(QStringLiteral("Portal data picker: ") + E.Message());
        AskUser(E.Message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    accept();
}
