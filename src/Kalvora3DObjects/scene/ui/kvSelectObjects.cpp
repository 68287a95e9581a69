/*
 * Lets the user pick scene objects from a two-column grid, a type picture and a name. The caller
 * fills Objects() first; showing the dialog copies that list into rows, each carrying its object's
 * address in the first cell. Painting and the OK button both go back from a row to its object
 * through RowObject. OK collects the picked rows in SelectedObjects() and accepts, while Cancel
 * leaves that list untouched.
 */
#include "kvSelectObjects.h"

#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data role under which the first cell of a row keeps its object's address.
constexpr int kObjectRole = Qt::UserRole + 1;

QPixmap makePicture(int AIndex)
{
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before the shape is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (AIndex == 0) {
        // region: an outlined area
        QPainterPath path;
        path.moveTo(2, 5);
        path.lineTo(8, 1);
        path.lineTo(14, 4);
        path.lineTo(13, 13);
        path.lineTo(4, 14);
        path.closeSubpath();
        p.setPen(QPen(QColor(0, 100, 0), 1.2));
        p.setBrush(QColor(140, 200, 120));
        p.drawPath(path);
    } else {
        // profile: a vertical section with layers
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 170, 110));
        p.drawRect(1, 3, 14, 4);
        p.setBrush(QColor(110, 150, 200));
        p.drawRect(1, 7, 14, 4);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(1, 11, 14, 3);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 3, 14, 11);
    }
    return pm;
}

} // namespace

TfKvSelectObjectsEditor::TfKvSelectObjectsEditor(QWidget *parent)
    : QDialog(parent),
      FKvObjects(std::make_unique<TekKvObjects>(false)),
      FSelectedObjects(std::make_unique<TekKvObjects>(false))
{
    setObjectName(QStringLiteral("fKvSelectObjectsEditor"));
    setWindowTitle(QStringLiteral("Select Objects"));
    auto *layout = new QVBoxLayout(this);
    sgObjects = new TqmStringGrid(this);
    sgObjects->setObjectName(QStringLiteral("sgObjects"));
    sgObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgObjects->SetColCount(2);
    // One row for the header; FillGrid adds the object rows below it.
    sgObjects->SetRowCount(1);
    sgObjects->SetColWidths(0, 30);
    sgObjects->SetColWidths(1, 400);
    sgObjects->SetOnDrawCell([this](int ACol, int ARow, const QRect &ARect, QPainter &ACanvas) {
        sgObjectsDrawCell(ACol, ARow, ARect, ACanvas);
    });
    layout->addWidget(sgObjects);

    pButtons = new QWidget(this);
    auto *buttons = new QHBoxLayout(pButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    bOK = new QPushButton(QStringLiteral("OK"), pButtons);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), pButtons);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addWidget(pButtons);
    connect(bOK, &QPushButton::clicked, this, &TfKvSelectObjectsEditor::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &TfKvSelectObjectsEditor::bCancelClick);

    // Needs the grid to exist, and brings its selection mode in line with the flag from the start.
    SetAllowMultiSelect(false);
    resize(460, 320);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvSelectObjectsEditor::~TfKvSelectObjectsEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKvSelectObjectsEditor::SetAllowMultiSelect(bool AValue)
{
    FAllowMultiSelect = AValue;
    sgObjects->setSelectionMode(AValue ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

void TfKvSelectObjectsEditor::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Filling again then would throw away the user's selection.
    if (!event->spontaneous())
        FillGrid();
    QDialog::showEvent(event);
}

void TfKvSelectObjectsEditor::FillGrid()
{
    sgObjects->clearSelection();
    // Cutting back to the header drops the rows of an earlier fill, so a second call doesn't list
    // objects twice.
    sgObjects->SetRowCount(1);
    for (int i = 0; i < FKvObjects->Count(); ++i) {
        TekKvObject *obj = FKvObjects->GetItem(i);
        // The old row count is the index of the new row, so object 0 lands in row 1, below the
        // header.
        const int row = sgObjects->RowCount();
        sgObjects->SetRowCount(row + 1);
        sgObjects->SetCells(0, row, QString());
        // The address sits behind an empty text; sgObjectsDrawCell turns it into a picture.
        if (QTableWidgetItem *it = sgObjects->item(row, 0))
            it->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(obj)));
        sgObjects->SetCells(1, row, obj ? obj->DisplayName() : QString());
    }
    // The header becomes a fixed row only when an object row follows it; the first object is then
    // made the current row.
    if (sgObjects->RowCount() > 1) {
        sgObjects->SetFixedRows(1);
        sgObjects->SetRow(1);
    }
    sgObjects->SetCells(0, 0, QStringLiteral("Type"));
    sgObjects->SetCells(1, 0, QStringLiteral("Name"));
}

TekKvObject *TfKvSelectObjectsEditor::RowObject(int ARow) const
{
    if (ARow < 1 || ARow >= sgObjects->RowCount())
        return nullptr;
    const QTableWidgetItem *it = sgObjects->item(ARow, 0);
    // The grid holds a bare address, so the listed objects must stay alive while the dialog uses
    // its rows.
    return it ? reinterpret_cast<TekKvObject *>(it->data(kObjectRole).value<quintptr>()) : nullptr;
}

int TfKvSelectObjectsEditor::TypePictureIndex(const TekKvObject *AObject)
{
    // Rows without an object, the header among them, get no picture.
    if (!AObject)
        return -1;
    switch (AObject->OwnObjectType()) {
    case TekKvObjectType::otFenceProfile:
    case TekKvObjectType::otFenceProfileSegy: return 1;
    case TekKvObjectType::otFenceRegion: return 0;
    default: return -1;
    }
}

QPixmap TfKvSelectObjectsEditor::TypePicture(int AIndex)
{
    // Built at the first call instead of at program start, because a QPixmap needs a running
    // QGuiApplication.
    static const QPixmap pictures[2] = {makePicture(0), makePicture(1)};
    return (AIndex == 0 || AIndex == 1) ? pictures[AIndex] : QPixmap();
}

void TfKvSelectObjectsEditor::sgObjectsDrawCell(int ACol, int ARow, const QRect &ARect, QPainter &ACanvas)
{
    // Fixed cells keep the button colour and never count as selected.
    const bool fixed = ARow < sgObjects->FixedRows() || ACol < sgObjects->FixedCols();
    const bool selected = !fixed && sgObjects->selectionModel()
                          && sgObjects->selectionModel()->isSelected(sgObjects->model()->index(ARow, ACol));
    const QPalette &pal = sgObjects->palette();
    const QColor back = fixed      ? pal.color(QPalette::Button)
                        : selected ? pal.color(QPalette::Highlight)
                                   : pal.color(QPalette::Base);
    const QColor fore = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    sgObjects->PaintCell(ACanvas, ACol, ARow, ARect, back, fore);
    // Drawn after PaintCell, whose background would otherwise cover the picture.
    if (ACol == 0 && ARow >= 1) {
        const int index = TypePictureIndex(RowObject(ARow));
        if (index >= 0)
            ACanvas.drawPixmap(ARect.left() + 5, ARect.top() + 2, TypePicture(index));
    }
}

void TfKvSelectObjectsEditor::bOKClick()
{
    // Clears the picks of an earlier OK, so that they don't add up when the dialog is used again.
    FSelectedObjects->Clear();
    // Without a current row this is -1; the loop below then runs from 1 to -1, adds nothing, and
    // the dialog is still accepted with an empty list.
    int top = sgObjects->currentRow();
    int bottom = top;
    if (FAllowMultiSelect) {
        // Joins all ranges into one span from the topmost to the lowest row: 2-3 and 4-6 give 2-6.
        // With no range selected, the current row stands.
        const QList<QTableWidgetSelectionRange> ranges = sgObjects->selectedRanges();
        if (!ranges.isEmpty()) {
            top = ranges.first().topRow();
            bottom = ranges.first().bottomRow();
            for (const QTableWidgetSelectionRange &r : ranges) {
                top = std::min(top, r.topRow());
                bottom = std::max(bottom, r.bottomRow());
            }
        }
    }
    // Starts at row 1 to skip the header, so a span of 0-2 yields rows 1 and 2.
    for (int row = std::max(1, top); row <= bottom && row < sgObjects->RowCount(); ++row)
        if (TekKvObject *obj = RowObject(row))
            FSelectedObjects->Add(obj);
    accept();
}

void TfKvSelectObjectsEditor::bCancelClick()
{
    reject();
}
