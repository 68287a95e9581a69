/*
 * Thins the polylines in delimited text files, either as a drawn preview of the selected file or
 * as one output file per input. Showing the dialog fills the file list and the X and Y columns
 * from FItemsCSV, so the items must be added before that. Both buttons go through CheckSettings
 * first and then SimplifyFile, which reads the settings from the widgets. A preview leaves its
 * points in two lists that PaintPreview draws whenever the preview widget has to be painted.
 */
#include "ekKalvoraToolBoxSimplifyPolyline.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "qmUtilsCSV.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The columns offered for X and Y.
const TFieldTypeSet kSimplifyNumericTypes{TFieldType::ftSmallint, TFieldType::ftInteger,  TFieldType::ftWord,
                                          TFieldType::ftFloat,    TFieldType::ftBCD,      TFieldType::ftLargeint,
                                          TFieldType::ftLongWord, TFieldType::ftShortint, TFieldType::ftByte,
                                          TFieldType::ftExtended, TFieldType::ftSingle};

void simplifyInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

} // namespace

TfKalvoraToolBoxSimplifyPolyline::TfKalvoraToolBoxSimplifyPolyline(QWidget *AParent)
    : QDialog(AParent), FItemsCSV(std::make_unique<TekToolboxItems>(false))
{
    setObjectName(QStringLiteral("fKalvoraToolBoxSimplifyPolyline"));
    setWindowTitle(QStringLiteral("Simplify Polyline"));
    auto named = [](auto *AWidget, const char *AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    auto *input = new QGroupBox(QStringLiteral("Input Text Files (all files must have the same format)"));
    auto *il = new QFormLayout(input);
    eDelimiter = named(new QLineEdit(QStringLiteral(";")), "eDelimiter");
    eDecimalSeparator = named(new QLineEdit(QStringLiteral(".")), "eDecimalSeparator");
    cboFieldX = named(new QComboBox, "cboFieldX");
    cboFieldY = named(new QComboBox, "cboFieldY");
    lbFiles = named(new QListWidget, "lbFiles");
    il->addRow(QStringLiteral("Delimiter"), eDelimiter);
    il->addRow(QStringLiteral("Decimal Separator:"), eDecimalSeparator);
    il->addRow(QStringLiteral("X Field:"), cboFieldX);
    il->addRow(QStringLiteral("Y Field:"), cboFieldY);
    il->addRow(lbFiles);
    auto *simp = new QGroupBox(QStringLiteral("Simplify"));
    auto *sl = new QFormLayout(simp);
    sePrecision = named(new QSpinBox, "sePrecision");
    sePrecision->setRange(1, 1000000000);
    sePenWidth = named(new QSpinBox, "sePenWidth");
    sePenWidth->setRange(1, 100);
    lOrigCount = named(new QLabel(QStringLiteral("0")), "lOrigCount");
    lSimpleCount = named(new QLabel(QStringLiteral("0")), "lSimpleCount");
    bSketch = named(new QPushButton(QStringLiteral("Preview Selected File")), "bSketch");
    sl->addRow(QStringLiteral("Precision:"), sePrecision);
    sl->addRow(QStringLiteral("Line Width:"), sePenWidth);
    sl->addRow(QStringLiteral("Original point count:"), lOrigCount);
    sl->addRow(QStringLiteral("Resulting point count:"), lSimpleCount);
    sl->addRow(bSketch);
    auto *preview = new QGroupBox(QStringLiteral("Preview (rounded to whole numbers)"));
    auto *pl = new QVBoxLayout(preview);
    pbPreview = named(new QWidget, "pbPreview");
    pbPreview->setMinimumSize(200, 160);
    // The preview is a plain QWidget without a paint method of its own, so this dialog catches its
    // paint events in eventFilter.
    pbPreview->installEventFilter(this);
    pl->addWidget(pbPreview);
    bExecute = named(new QPushButton(QStringLiteral("Execute")), "bExecute");
    bClose = named(new QPushButton(QStringLiteral("Close")), "bClose");
    auto *left = new QVBoxLayout;
    left->addWidget(input);
    left->addWidget(simp);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(preview, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    connect(lbFiles, &QListWidget::itemSelectionChanged, this, &TfKalvoraToolBoxSimplifyPolyline::RefreshButtons);
    connect(bSketch, &QPushButton::clicked, this, &TfKalvoraToolBoxSimplifyPolyline::bSketchClick);
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxSimplifyPolyline::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // The width affects only how the stored points are drawn, so a repaint is enough and the file
    // is not simplified again. The empty qOverload picks the update() that takes no arguments.
    connect(sePenWidth, &QSpinBox::valueChanged, pbPreview, qOverload<>(&QWidget::update));
    // These values hold when there is no registry. The ranges were set earlier, so a stored number
    // outside them is clamped, for example a line width of 500 to 100.
    int width = 1, precision = 30;
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
        width = reg->GetValue(this, QStringLiteral("LineWidth"), 1);
        precision = reg->GetValue(this, QStringLiteral("Precision"), 30);
    }
    sePenWidth->setValue(width);
    sePrecision->setValue(precision);
}

TfKalvoraToolBoxSimplifyPolyline::~TfKalvoraToolBoxSimplifyPolyline()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        reg->SetValue(this, QStringLiteral("LineWidth"), sePenWidth->value());
        reg->SetValue(this, QStringLiteral("Precision"), sePrecision->value());
    }
}

// Rebuilds the list and the columns at each show. The list gets its rows in item order, which lets
// bSketchClick use a row number as an item index.
void TfKalvoraToolBoxSimplifyPolyline::showEvent(QShowEvent *AEvent)
{
    lbFiles->clear();
    for (int i = 0; i < FItemsCSV->Count(); ++i)
        lbFiles->addItem(FItemsCSV->Items(i)->FileName());
    // Only the first file is read for column names, as all files must share one format. An empty
    // list or an item of another type gives null, and both column boxes stay empty.
    auto *first = FItemsCSV->Count() > 0 ? dynamic_cast<TekToolboxItemCSV *>(FItemsCSV->Items(0)) : nullptr;
    QString prefX = QStringLiteral("X"), prefY = QStringLiteral("Y");
    // An item that is not configured leaves the separators already in the edits and falls back to
    // columns named X and Y.
    if (first && first->Configured()) {
        eDelimiter->setText(QString(first->Delimiter));
        eDecimalSeparator->setText(QString(first->DecimalSeperator));
        prefX = first->FieldNameX;
        prefY = first->FieldNameY;
    }
    cboFieldX->clear();
    cboFieldY->clear();
    if (first && !eDelimiter->text().isEmpty() && !eDecimalSeparator->text().isEmpty()) {
        QStringList numeric;
        GetCSVFieldNames(first->FileName(), eDelimiter->text().at(0), eDecimalSeparator->text().at(0), numeric,
                         kSimplifyNumericTypes);
        // Blanks around the names would make the exact comparison in indexOf miss the preferred
        // column.
        for (QString &n : numeric)
            n = n.trimmed();
        cboFieldX->addItems(numeric);
        cboFieldY->addItems(numeric);
        // A name that is not found gives -1, which is raised to 0, the first column. With the
        // columns ID, X, Y and the preferred name X the index is 1; with ID, East, North it is -1
        // and ID is selected.
        cboFieldX->setCurrentIndex(std::max<qsizetype>(0, numeric.indexOf(prefX)));
        cboFieldY->setCurrentIndex(std::max<qsizetype>(0, numeric.indexOf(prefY)));
    }
    if (lbFiles->count() > 0)
        lbFiles->setCurrentRow(0);
    // Called directly because an empty list makes no selection, so no signal would be there to
    // disable the buttons.
    RefreshButtons();
    QDialog::showEvent(AEvent);
}

// A preview needs a current row, while Execute handles the whole list and needs only one file in
// it.
void TfKalvoraToolBoxSimplifyPolyline::RefreshButtons()
{
    bSketch->setEnabled(lbFiles->currentRow() >= 0);
    bExecute->setEnabled(lbFiles->count() > 0);
}

// Must succeed before SimplifyFile runs, which takes the first character of both separator edits
// and needs them not to be empty. With AExecute false the check ends there; otherwise it also asks
// about output files that already exist.
bool TfKalvoraToolBoxSimplifyPolyline::CheckSettings(bool AExecute)
{
    if (eDelimiter->text().isEmpty()) {
        eDelimiter->setFocus();
        simplifyInform(QStringLiteral("Select delimiter"));
        return false;
    }
    if (eDecimalSeparator->text().isEmpty()) {
        eDecimalSeparator->setFocus();
        simplifyInform(QStringLiteral("Select decimal separator"));
        return false;
    }
    if (!AExecute)
        return true;
    // All existing outputs are collected before anything is written, so the questions cover the
    // whole run. If two of three outputs exist, the message lists those two, one per line.
    QString existing;
    for (int i = 0; i < FItemsCSV->Count(); ++i) {
        const QString out = SimplifyPolylineOutputName(FItemsCSV->Items(i)->FileName());
        if (QFileInfo::exists(out))
            existing += out + u'\r';
    }
    if (existing.isEmpty())
        return true;
    if (AskUser(QStringLiteral("These destination files already exist and will be overwritten!\r\r") + existing,
                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
        != TModalResult::mrOk)
        return false;
    // Overwriting takes two agreements, OK and then Yes; any other answer to either question stops
    // the run with nothing written.
    return AskUser(QStringLiteral("These files will be lost! Do you still want to continue?\r\r") + existing,
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

// The file is simplified once, and the flags then choose what happens to the result: preview,
// writing or both. False means the user has already been told the reason, so callers just stop.
bool TfKalvoraToolBoxSimplifyPolyline::SimplifyFile(TekToolboxItem *AItem, bool AWrite, bool APreview)
{
    const kv::TWaitCursor busy;
    TekSimplifyFileSettings s;
    s.Delimiter = eDelimiter->text().at(0);
    s.DecimalSeparator = eDecimalSeparator->text().at(0);
    s.FieldX = cboFieldX->currentText();
    s.FieldY = cboFieldY->currentText();
    s.Precision = sePrecision->value();
    const TekSimplifyResult r = ToolboxSimplifyPolylineFile(AItem->FileName(), s);
    if (!r.Success) {
        simplifyInform(r.Message);
        return false;
    }
    if (APreview) {
        const int w = pbPreview->width(), h = pbPreview->height();
        // Both lists are scaled with the same bounds and widget size, so the simplified line lies
        // over the original one.
        FDrawOrigList = SimplifyPreviewPoints(r.OrigX, r.OrigY, r.MinX, r.MaxX, r.MinY, r.MaxY, w, h);
        FDrawSimpleList = SimplifyPreviewPoints(r.SimpleX, r.SimpleY, r.MinX, r.MaxX, r.MinY, r.MaxY, w, h);
        lOrigCount->setText(QString::number(FDrawOrigList.size()));
        lSimpleCount->setText(QString::number(FDrawSimpleList.size()));
        pbPreview->update();
    }
    if (AWrite) {
        const QString out = SimplifyPolylineOutputName(AItem->FileName());
        // An EKvError from writing is logged and shown here, and the return skips OnFileSaved, so
        // that handler hears only of files whose writing did not fail.
        try {
            ToolboxWriteSimplifiedPolyline(out, r);
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfKalvoraToolBoxSimplifyPolyline"), QStringLiteral("SimplifyFile"));
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        if (OnFileSaved)
            OnFileSaved(AItem, out);
    }
    return true;
}

void TfKalvoraToolBoxSimplifyPolyline::bSketchClick()
{
    if (!CheckSettings(false))
        return;
    const int row = lbFiles->currentRow();
    // The row comes from the list as it was at the last show; the upper bound guards against items
    // removed since then.
    if (row >= 0 && row < FItemsCSV->Count())
        SimplifyFile(FItemsCSV->Items(row), false, true);
}

void TfKalvoraToolBoxSimplifyPolyline::bExecuteClick()
{
    if (!CheckSettings(true))
        return;
    // Files are handled in order and the first failure ends the run with the dialog still open. If
    // the second of three fails, the first output stays on disk and the third file is not tried.
    for (int i = 0; i < FItemsCSV->Count(); ++i)
        if (!SimplifyFile(FItemsCSV->Items(i), true, false))
            return;
    simplifyInform(QStringLiteral("Operation complete!"));
    accept();
}

// Returning true keeps the widget's own paint handling from running after the preview is drawn.
// Other events go on to the base class.
bool TfKalvoraToolBoxSimplifyPolyline::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == pbPreview && AEvent->type() == QEvent::Paint) {
        PaintPreview();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

// Runs only from the paint event, the one time Qt lets a QPainter draw on a widget; code that
// changes the picture calls update() instead.
void TfKalvoraToolBoxSimplifyPolyline::PaintPreview()
{
    QPainter p(pbPreview);
    p.fillRect(pbPreview->rect(), Qt::white);
    auto draw = [&p](const std::vector<TekPreviewPoint> &APts) {
        // Starts at 1 because each step joins a point to the one before it: four points give three
        // lines, and an empty list or a single point gives none.
        for (std::size_t i = 1; i < APts.size(); ++i)
            p.drawLine(APts[i - 1].X, APts[i - 1].Y, APts[i].X, APts[i].Y);
    };
    // Until a preview has been made there is only the white background.
    if (FDrawOrigList.empty())
        return;
    // The original goes first in thin black, so the simplified line in red at the chosen width
    // stays visible on top.
    p.setPen(QPen(Qt::black, 1));
    draw(FDrawOrigList);
    if (!FDrawSimpleList.empty()) {
        p.setPen(QPen(Qt::red, sePenWidth->value()));
        draw(FDrawSimpleList);
    }
}
