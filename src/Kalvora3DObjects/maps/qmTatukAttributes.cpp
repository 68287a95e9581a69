/*
 * Shows the attribute values of map features in three dialogs: one feature as name and value rows,
 * the features of a layer within the visible extent as a table, and a list to pick one field from.
 * Typed text takes the same path in both editors: cellChanged, TatukAttributeValue, SetField on
 * the layer, then the value read back with GetField and written into the cell. A flag, FFilling,
 * is raised while the code itself changes cells or selection, so that the signals this causes are
 * not taken for user input. Both editors register as shape holders and let go of shape pointers in
 * ShapesFreed. The dialogs read their state from the registry when built and write it back when
 * destroyed.
 */
#include "qmTatukAttributes.h"
#include "qmHelp.h"

#include "kvFormatSettings.h"
#include "kvGisViewerWnd.h"
#include "kvLog.h"
#include "qmRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace {
// The item role under which the first cell of a table row keeps its shape's Uid. Rows hold this
// number and no shape pointer, so a row stays harmless after the layer has freed its shapes; the
// shape is looked up again with ShapeByUid.
constexpr int kTatukAttrUidRole = Qt::UserRole + 1;

// The stretch goes in after the widgets already in AButtons, so those stay left and the button
// sits at the right edge. The button calls close rather than reject, so the dialog's closeEvent
// runs with its callbacks and stored widths.
QPushButton *AttrCloseButton(QDialog *ADialog, QVBoxLayout *ALayout, QHBoxLayout *AButtons)
{
    auto *close = new QPushButton(QStringLiteral("Close"), ADialog);
    close->setObjectName(QStringLiteral("bClose"));
    AButtons->addStretch();
    AButtons->addWidget(close);
    ALayout->addLayout(AButtons);
    QObject::connect(close, &QPushButton::clicked, ADialog, &QDialog::close);
    return close;
}
} // namespace

QString TatukAttributeRegistryRoot()
{
    return QStringLiteral("Software\\Ekor\\Shared");
}

// The key is built from the program's file name without extension and the form's object name: a
// program file viewer.exe and an object name fForm give "\viewer\fForm". The object name must
// therefore be set before the key is asked for, and renaming a form loses its stored state.
QString TatukAttributeFormKey(const QWidget *AForm)
{
    return QStringLiteral("\\") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
           + QStringLiteral("\\") + AForm->objectName();
}

// The counterpart of TatukAttributeValue: booleans and dates are written in a form that function
// reads back. An invalid or null value becomes empty text, which is read back as null again.
QString TatukAttributeText(const QVariant &AValue, TkvGisFieldType AType)
{
    if (!AValue.isValid() || AValue.isNull())
        return {};
    switch (AType) {
    case TkvGisFieldType::ftFloat: return FloatToStrGeneral(AValue.toDouble());
    case TkvGisFieldType::ftNumber: return QString::number(AValue.toLongLong());
    case TkvGisFieldType::ftBoolean: return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TkvGisFieldType::ftDate: return AValue.toDate().toString(Qt::ISODate);
    default: return AValue.toString();
    }
}

// Turns typed text into a value of the field's type. Empty text counts as valid for numbers,
// booleans and dates and yields a null value, which is how a user clears a field. A null result
// alone thus says nothing about failure; the caller must look at AOk.
QVariant TatukAttributeValue(const QString &AText, TkvGisFieldType AType, bool *AOk)
{
    bool ok = true;
    QVariant v;
    const QString t = AText.trimmed();
    switch (AType) {
    case TkvGisFieldType::ftFloat: {
        double d = 0;
        // The number is read with the program's decimal separator, not the system's.
        ok = t.isEmpty() || TryStrToFloat(t, d, ProgramFormatSettings().DecimalSeparator);
        v = t.isEmpty() || !ok ? QVariant() : QVariant(d);
        break;
    }
    // When the text is empty the conversion is not run and ok keeps its true from above. Text such
    // as 12.5 is no whole number and fails.
    case TkvGisFieldType::ftNumber: v = t.isEmpty() ? QVariant() : QVariant(t.toLongLong(&ok)); break;
    case TkvGisFieldType::ftBoolean:
        // Accepts true and false in any case as well as 1 and 0; a word such as yes is refused.
        ok = t.isEmpty() || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
             || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
             || t == QLatin1String("0");
        v = t.isEmpty() ? QVariant()
                        : QVariant(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == u'1');
        break;
    case TkvGisFieldType::ftDate: {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        ok = t.isEmpty() || d.isValid();
        v = d.isValid() ? QVariant(d) : QVariant();
        break;
    }
    // Other types keep the text as typed, outer blanks included, and cannot fail.
    default: v = AText; break;
    }
    if (AOk)
        *AOk = ok;
    return ok ? v : QVariant();
}

// ---------------------------------------------------------------- one feature

TfTatukAttributesFeatureEditor::TfTatukAttributesFeatureEditor(QWidget *AOwner) : QDialog(AOwner, Qt::Tool)
{
    // The object name set below must come before the registry is read at the end, because it is
    // part of the key. The window deletes itself on closing, so an owner has to drop its pointer
    // in OnBeforeClose.
    SetHelpContext(this, 5006);
    setObjectName(QStringLiteral("fTatukAttributesFeatureEditor"));
    setWindowTitle(QStringLiteral("Feature Attributes"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(300, 360);
    auto *layout = new QVBoxLayout(this);
    FTable = new QTableWidget(0, 2, this);
    FTable->setObjectName(QStringLiteral("ControlAttributes"));
    FTable->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->verticalHeader()->hide();
    layout->addWidget(FTable);
    AttrCloseButton(this, layout, new QHBoxLayout());
    connect(FTable, &QTableWidget::cellChanged, this, &TfTatukAttributesFeatureEditor::CellChanged);
    TqmRegistry reg(TatukAttributeRegistryRoot());
    reg.GetValue(TatukAttributeFormKey(this), this);
    // From here on the window is told when a layer frees its shapes; the destructor takes it off
    // again.
    RegisterGisShapeHolder(this);
}

// FShape points into the layer, so it must not outlive the layer's shapes. The table is emptied
// and both pointers are dropped; notices about other layers are ignored.
void TfTatukAttributesFeatureEditor::ShapesFreed(const TkvGisLayerVector *ALayer)
{
    if (ALayer == FLayer)
        ShowAttributes(nullptr, nullptr, FGIS);
}

TfTatukAttributesFeatureEditor::~TfTatukAttributesFeatureEditor()
{
    // Taken off first, so that no notice can reach a window that is being torn down. The widget
    // itself still exists here, so its state can still be written.
    UnregisterGisShapeHolder(this);
    TqmRegistry reg(TatukAttributeRegistryRoot());
    reg.SetValue(TatukAttributeFormKey(this), this);
}

void TfTatukAttributesFeatureEditor::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose();
    // Cleared after its call, so a second close event does not notify the owner twice.
    OnBeforeClose = nullptr;
    QDialog::closeEvent(AEvent);
}

void TfTatukAttributesFeatureEditor::SetAllowEdit(bool AValue)
{
    FAllowEdit = AValue;
    // The triggers only stop the user from opening a cell editor; CellChanged checks FAllowEdit as
    // well before it writes to the layer.
    FTable->setEditTriggers(AValue ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

// Row 0 holds the Uid and field i stands in row i + 1, a mapping CellChanged relies on. A shape
// given without its layer is treated as no shape, since its fields could not be read, and the
// table is left empty.
void TfTatukAttributesFeatureEditor::ShowAttributes(TkvGisShape *AShape, TkvGisLayerVector *ALayer,
                                                    TkvGisViewerWnd *AGIS)
{
    FGIS = AGIS;
    FShape = ALayer ? AShape : nullptr;
    FLayer = ALayer;
    // Each setItem below reports cellChanged; without the flag, filling the table would write
    // every value back to the layer.
    FFilling = true;
    FTable->setRowCount(0);
    if (FShape) {
        const auto &fields = FLayer->Fields();
        FTable->setRowCount(static_cast<int>(fields.size()) + 1);
        auto *uidName = new QTableWidgetItem(QStringLiteral("GIS_UID"));
        auto *uid = new QTableWidgetItem(QString::number(FShape->Uid));
        for (QTableWidgetItem *i : {uidName, uid})
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        FTable->setItem(0, 0, uidName);
        FTable->setItem(0, 1, uid);
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            auto *name = new QTableWidgetItem(fields[std::size_t(i)].Name);
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            FTable->setItem(i + 1, 0, name);
            FTable->setItem(i + 1, 1,
                            new QTableWidgetItem(TatukAttributeText(
                                FLayer->GetField(FShape, fields[std::size_t(i)].Name), fields[std::size_t(i)].Type)));
        }
    }
    FFilling = false;
}

void TfTatukAttributesFeatureEditor::CellChanged(int ARow, int AColumn)
{
    // Row 0 is the Uid and column 0 the field names, neither of which belongs to a field's value.
    // Past this check ARow - 1 is a valid field index: row 1 is field 0.
    if (FFilling || !FAllowEdit || !FShape || !FLayer || AColumn != 1 || ARow < 1)
        return;
    const TkvGisField &f = FLayer->Fields()[std::size_t(ARow - 1)];
    bool ok = false;
    const QVariant v = TatukAttributeValue(FTable->item(ARow, 1)->text(), f.Type, &ok);
    // The setText below reports cellChanged again and would otherwise re-enter this method.
    FFilling = true;
    if (ok)
        FLayer->SetField(FShape, f.Name, v);
    // A text that is no value of the field's type shows the value kept.
    FTable->item(ARow, 1)->setText(TatukAttributeText(FLayer->GetField(FShape, f.Name), f.Type));
    FFilling = false;
    if (FGIS)
        FGIS->update();
}

// ---------------------------------------------------------------- a layer's table

TfTatukAttributesDatasetEditor::TfTatukAttributesDatasetEditor(QWidget *AOwner) : QDialog(AOwner, Qt::Tool)
{
    // The grid and filter box are built before SetAllowEdit and the registry are used, and the
    // object name is set before the key is formed.
    SetHelpContext(this, 5005);
    setObjectName(QStringLiteral("fTatukAttributesDatasetEditor"));
    setWindowTitle(QStringLiteral("Layer Attributes"));
    // Kept as the base of the title, so that showing one layer after another does not pile up
    // captions.
    FOrigCaption = windowTitle();
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);
    FGrid = new QTableWidget(this);
    FGrid->setObjectName(QStringLiteral("DBGrid"));
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the grid's own actions, added below, form its right-click menu.
    FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(FGrid);
    auto *selectAll = new QAction(QStringLiteral("Select All"), this);
    selectAll->setObjectName(QStringLiteral("aSelectAll"));
    connect(selectAll, &QAction::triggered, this, &TfTatukAttributesDatasetEditor::SelectAll);
    auto *sep = new QAction(this);
    sep->setSeparator(true);
    auto *filterSelected = new QAction(QStringLiteral("Filter: All Selected Shapes"), this);
    filterSelected->setObjectName(QStringLiteral("aFilterSelected"));
    connect(filterSelected, &QAction::triggered, this, &TfTatukAttributesDatasetEditor::FilterSelected);
    FGrid->addActions({selectAll, sep, filterSelected});
    auto *buttons = new QHBoxLayout();
    FFilterEdit = new QLineEdit(this);
    FFilterEdit->setObjectName(QStringLiteral("eFilter"));
    FFilterEdit->setToolTip(QStringLiteral("Filter condition, for example GIS_SELECTED = True"));
    FFilterBox = new QCheckBox(QStringLiteral("Filter"), this);
    FFilterBox->setObjectName(QStringLiteral("cbFilter"));
    buttons->addWidget(FFilterEdit, 1);
    buttons->addWidget(FFilterBox);
    AttrCloseButton(this, layout, buttons);
    connect(FFilterBox, &QCheckBox::toggled, this, &TfTatukAttributesDatasetEditor::FilterToggled);
    // Enter switches the filter on through the check box, so FilterToggled is the one place where
    // a typed condition is checked and applied.
    connect(FFilterEdit, &QLineEdit::returnPressed, this, [this] { FFilterBox->setChecked(true); });
    // Editing the condition switches the filter off and shows the unfiltered rows until Enter or
    // the box applies the new text. textEdited reports only the user's typing, so the setText in
    // FilterSelected does not end up here.
    connect(FFilterEdit, &QLineEdit::textEdited, this, [this] {
        if (FFilterBox->isChecked())
            FFilterBox->setChecked(false);
    });
    connect(FGrid, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!FFilling)
            UpdateShapesFromGrid();
    });
    connect(FGrid, &QTableWidget::cellChanged, this, &TfTatukAttributesDatasetEditor::CellChanged);
    // A new table widget allows editing by default; this makes the table read-only until the owner
    // permits changes.
    SetAllowEdit(false);
    TqmRegistry reg(TatukAttributeRegistryRoot());
    reg.GetValue(TatukAttributeFormKey(this), this);
    RegisterGisShapeHolder(this);
}

void TfTatukAttributesDatasetEditor::ShapesFreed(const TkvGisLayerVector *ALayer)
{
    if (ALayer != FLayerVector)
        return;
    // The layer reads its features anew: the table follows once they are there.
    FSelectedShape = nullptr;
    // Runs once control is back in the event loop. With this window as the timer's context the
    // call is dropped if the window is destroyed first. Until then the rows hold only Uids, so
    // nothing in the table points to a freed shape.
    QTimer::singleShot(0, this, [this] {
        // A layer no longer in the viewer has gone.
        if (FLayerVector && (!FGIS || FGIS->Viewer()->IndexOf(FLayerVector) < 0))
            FLayerVector = nullptr;
        Fill();
    });
}

TfTatukAttributesDatasetEditor::~TfTatukAttributesDatasetEditor()
{
    UnregisterGisShapeHolder(this);
    TqmRegistry reg(TatukAttributeRegistryRoot());
    reg.SetValue(TatukAttributeFormKey(this), this);
}

// A width is stored under the column's title, for example CW_Depth, and not under the layer.
// Layers with a field of the same name therefore share its width.
void TfTatukAttributesDatasetEditor::StoreColumnWidths()
{
    if (FGrid->columnCount() == 0)
        return;
    TqmRegistry reg(TatukAttributeRegistryRoot());
    const QString key = TatukAttributeFormKey(this);
    for (int c = 0; c < FGrid->columnCount(); ++c)
        if (const QTableWidgetItem *h = FGrid->horizontalHeaderItem(c))
            reg.SetValue(key, QStringLiteral("CW_") + h->text(), FGrid->columnWidth(c));
}

void TfTatukAttributesDatasetEditor::RestoreColumnWidths()
{
    TqmRegistry reg(TatukAttributeRegistryRoot());
    const QString key = TatukAttributeFormKey(this);
    // The current width is the default, so a column never stored before keeps its size.
    for (int c = 0; c < FGrid->columnCount(); ++c)
        if (const QTableWidgetItem *h = FGrid->horizontalHeaderItem(c))
            FGrid->setColumnWidth(c, reg.GetValue(key, QStringLiteral("CW_") + h->text(), FGrid->columnWidth(c)));
}

void TfTatukAttributesDatasetEditor::closeEvent(QCloseEvent *AEvent)
{
    // The widths come first, while the columns are still there. The layer and viewer are then
    // dropped before the owner is called, so a Fill that ShapesFreed has left pending finds no
    // layer and only empties the table.
    StoreColumnWidths();
    FLayerVector = nullptr;
    FGIS = nullptr;
    if (OnBeforeClose)
        OnBeforeClose();
    OnBeforeClose = nullptr;
    // Cleared so that later selection changes in the closing window no longer call the owner.
    OnShapesSelected = nullptr;
    QDialog::closeEvent(AEvent);
}

void TfTatukAttributesDatasetEditor::SetAllowEdit(bool AValue)
{
    FAllowEdit = AValue;
    // A single click is left out, because in this table it selects the row.
    FGrid->setEditTriggers(AValue ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
}

// The condition and the state of the filter box carry over to the new layer, and Fill checks the
// condition against that layer's fields. If it names a field the layer lacks, the rows are shown
// unfiltered.
void TfTatukAttributesDatasetEditor::ShowAttributes(TkvGisLayerVector *ALayer, TkvGisViewerWnd *AGIS,
                                                    bool ASelectAllowed)
{
    FLayerVector = ALayer;
    FSelectAllowed = ASelectAllowed;
    FGIS = AGIS;
    FSelectedShape = nullptr;
    setWindowTitle(ALayer ? FOrigCaption + QStringLiteral(": ") + ALayer->Caption : FOrigCaption);
    Fill();
}

// Reads one condition of the form field, operator, value. Field becomes an index into the layer's
// fields, -1 for GIS_UID or -2 for GIS_SELECTED. For example, Depth >= 12.5 gives the index of
// Depth, the operator >= and the value 12.5. Returns false without a layer, for an unknown field
// or for text of another form.
bool TfTatukAttributesDatasetEditor::ParseFilter(const QString &AText, TCondition &ACondition) const
{
    // The two-character operators stand before the single ones: were < tried first, Depth <= 5
    // would be split into < and the value "= 5".
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(<>|<=|>=|=|<|>)\\s*(.*?)\\s*$"));
    const QRegularExpressionMatch m = re.match(AText);
    if (!m.hasMatch() || !FLayerVector)
        return false;
    const QString field = m.captured(1);
    if (field.compare(QLatin1String("GIS_UID"), Qt::CaseInsensitive) == 0)
        ACondition.Field = -1;
    else if (field.compare(QLatin1String("GIS_SELECTED"), Qt::CaseInsensitive) == 0)
        ACondition.Field = -2;
    else {
        // -3 marks a name not found and never leaves this method with a true result.
        ACondition.Field = -3;
        for (int i = 0; i < static_cast<int>(FLayerVector->Fields().size()); ++i)
            if (FLayerVector->Fields()[std::size_t(i)].Name.compare(field, Qt::CaseInsensitive) == 0)
                ACondition.Field = i;
        if (ACondition.Field == -3)
            return false;
    }
    ACondition.Op = m.captured(2);
    QString v = m.captured(3);
    // Quotes around a value are optional and removed as a pair; the size check keeps a lone quote
    // from counting as both.
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
        v = v.mid(1, v.size() - 2);
    ACondition.Value = v;
    return true;
}

// Compares as numbers only if the field is numeric and the condition's value reads as a number,
// otherwise as text without regard to case. So 9 passes "< 10" in a number field, while in a text
// field "9" sorts after "10" and fails.
bool TfTatukAttributesDatasetEditor::Passes(const TkvGisShape &AShape, const TCondition &ACondition) const
{
    QVariant value;
    bool numeric = false;
    if (ACondition.Field == -1) {
        value = qlonglong(AShape.Uid);
        numeric = true;
    } else if (ACondition.Field == -2) {
        // Spelled as words to be compared as text: True and TRUE match a selected shape, 1 does
        // not.
        value = AShape.IsSelected ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        const TkvGisField &f = FLayerVector->Fields()[std::size_t(ACondition.Field)];
        // A shape may hold fewer values than the layer has fields; a missing one stays an invalid
        // value, which compares as 0 or as empty text.
        if (std::size_t(ACondition.Field) < AShape.Values.size())
            value = AShape.Values[std::size_t(ACondition.Field)];
        numeric = f.Type == TkvGisFieldType::ftFloat || f.Type == TkvGisFieldType::ftNumber;
    }
    int cmp = 0;
    bool ok = false;
    const double want = ACondition.Value.toDouble(&ok);
    if (numeric && ok) {
        const double have = value.toDouble();
        cmp = have < want ? -1 : (have > want ? 1 : 0);
    } else {
        cmp = value.toString().compare(ACondition.Value, Qt::CaseInsensitive);
    }
    const QString &op = ACondition.Op;
    if (op == QLatin1String("="))
        return cmp == 0;
    if (op == QLatin1String("<>"))
        return cmp != 0;
    if (op == QLatin1String("<"))
        return cmp < 0;
    if (op == QLatin1String(">"))
        return cmp > 0;
    if (op == QLatin1String("<="))
        return cmp <= 0;
    // Only >= is left, since the expression in ParseFilter admits just these six operators.
    return cmp >= 0;
}

// Rebuilds the whole table from the layer. Rows are the shapes that FindInExtent gives for the
// extent visible at this moment and that pass the filter; column 0 is the Uid and field c stands
// in column c + 1. Without a layer or viewer the table stays empty.
void TfTatukAttributesDatasetEditor::Fill()
{
    // Must come before the clearing, as the titles and widths are read from the columns about to
    // vanish.
    StoreColumnWidths();
    FFilling = true;
    FGrid->clear();
    FGrid->setRowCount(0);
    FGrid->setColumnCount(0);
    if (FLayerVector && FGIS) {
        const auto &fields = FLayerVector->Fields();
        QStringList headers{QStringLiteral("GIS_UID")};
        for (const TkvGisField &f : fields)
            headers << f.Name;
        FGrid->setColumnCount(static_cast<int>(headers.size()));
        FGrid->setHorizontalHeaderLabels(headers);
        TCondition condition;
        const bool filtered = FFilterBox->isChecked() && ParseFilter(FFilterEdit->text(), condition);
        std::vector<TkvGisShape *> rows;
        for (TkvGisShape *s : FLayerVector->FindInExtent(FGIS->Viewer()->VisibleExtent()))
            if (!filtered || Passes(*s, condition))
                rows.push_back(s);
        FGrid->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const TkvGisShape *s = rows[std::size_t(r)];
            auto *uid = new QTableWidgetItem(QString::number(s->Uid));
            uid->setData(kTatukAttrUidRole, qlonglong(s->Uid));
            uid->setFlags(uid->flags() & ~Qt::ItemIsEditable);
            FGrid->setItem(r, 0, uid);
            for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
                const TkvGisField &f = fields[std::size_t(c)];
                const QVariant v = std::size_t(c) < s->Values.size() ? s->Values[std::size_t(c)] : QVariant();
                // Real numbers are shown with two decimals, right-aligned.
                const bool real = f.Type == TkvGisFieldType::ftFloat && v.isValid() && !v.isNull();
                // The rounding is for display only. A stored 12.3456 appears with two decimals,
                // while Passes compares the full value, so the condition "= 12.35" does not find
                // it.
                auto *item =
                    new QTableWidgetItem(real ? FloatToStrFixed(v.toDouble(), 2) : TatukAttributeText(v, f.Type));
                if (real)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                FGrid->setItem(r, c + 1, item);
            }
        }
        // Only now do the columns have the titles under which their widths are stored.
        RestoreColumnWidths();
    }
    FFilling = false;
}

// Applies or lifts the filter by filling the table again. An unusable condition unticks the box
// and leaves the rows as they are; only text that is not empty is logged.
void TfTatukAttributesDatasetEditor::FilterToggled(bool AOn)
{
    if (AOn) {
        TCondition condition;
        if (FFilterEdit->text().trimmed().isEmpty() || !ParseFilter(FFilterEdit->text(), condition)) {
            if (!FFilterEdit->text().trimmed().isEmpty())
                WriteLog(QStringLiteral("Layer Attributes: filter not understood: %1").arg(FFilterEdit->text()));
            // Without the blocker, unticking would call this method again with false and refill
            // the table.
            const QSignalBlocker block(FFilterBox);
            FFilterBox->setChecked(false);
            return;
        }
    }
    Fill();
}

// Brings a selection made elsewhere into the table. The flag keeps it from being written back to
// the shapes and reported through OnShapesSelected. Uids without a row, such as those filtered
// out, are passed over.
void TfTatukAttributesDatasetEditor::SelectShapes(const std::vector<std::int64_t> &AUIDs)
{
    const std::unordered_set<std::int64_t> wanted(AUIDs.begin(), AUIDs.end());
    FFilling = true;
    FGrid->clearSelection();
    for (int r = 0; r < FGrid->rowCount(); ++r)
        if (wanted.count(FGrid->item(r, 0)->data(kTatukAttrUidRole).toLongLong()))
            FGrid->selectionModel()->select(FGrid->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FFilling = false;
}

void TfTatukAttributesDatasetEditor::SelectAll()
{
    // The selection signal is held back and the shapes are updated by the one call below, which
    // also runs when the rows were already selected.
    FFilling = true;
    FGrid->selectAll();
    FFilling = false;
    UpdateShapesFromGrid();
}

void TfTatukAttributesDatasetEditor::FilterSelected()
{
    {
        // The box is unticked silently, without an extra fill. The blocker ends with this scope,
        // so the later setChecked(true) is a real change and applies the new condition even if a
        // filter was already on.
        const QSignalBlocker block(FFilterBox);
        FFilterBox->setChecked(false);
    }
    FFilterEdit->setText(QStringLiteral("GIS_SELECTED = True"));
    FFilterBox->setChecked(true);
    SelectAll();
}

// Carries the table's row selection over to the shapes. Shapes within the visible extent are
// deselected first, then those of the selected rows are marked; selected shapes outside the extent
// are not touched by the clearing. The owner is called even when selecting is not allowed, with
// FSelectedShape then null.
void TfTatukAttributesDatasetEditor::UpdateShapesFromGrid()
{
    FSelectedShape = nullptr;
    if (FSelectAllowed && FLayerVector && FGIS) {
        FIsSelecting = true;
        for (TkvGisShape *s : FLayerVector->FindInExtent(FGIS->Viewer()->VisibleExtent()))
            s->IsSelected = false;
        QList<int> rows;
        for (const QModelIndex &i : FGrid->selectionModel()->selectedRows())
            rows << i.row();
        // selectedRows promises no order. Sorting makes FSelectedShape the shape of the lowest
        // selected row in the table: rows 7, 2 and 4 become 2, 4, 7, and the shape of row 7 is
        // kept.
        std::sort(rows.begin(), rows.end());
        for (int r : rows)
            if (TkvGisShape *s = FLayerVector->ShapeByUid(FGrid->item(r, 0)->data(kTatukAttrUidRole).toLongLong())) {
                s->IsSelected = true;
                FSelectedShape = s;
            }
        FGIS->update();
        FIsSelecting = false;
    }
    if (OnShapesSelected)
        OnShapesSelected();
}

void TfTatukAttributesDatasetEditor::CellChanged(int ARow, int AColumn)
{
    // Column 0 is the Uid and belongs to no field; column 1 is field 0.
    if (FFilling || !FAllowEdit || !FLayerVector || AColumn < 1)
        return;
    // The row number says nothing about the shape's place in the layer, because rows are filtered,
    // so the shape is found by its Uid.
    TkvGisShape *s = FLayerVector->ShapeByUid(FGrid->item(ARow, 0)->data(kTatukAttrUidRole).toLongLong());
    if (!s)
        return;
    const TkvGisField &f = FLayerVector->Fields()[std::size_t(AColumn - 1)];
    bool ok = false;
    const QVariant v = TatukAttributeValue(FGrid->item(ARow, AColumn)->text(), f.Type, &ok);
    if (ok)
        FLayerVector->SetField(s, f.Name, v);
    // Guards the setText below, which reports cellChanged again. Text that was refused is replaced
    // by the value still kept, in the same format that Fill uses.
    FFilling = true;
    const QVariant kept = FLayerVector->GetField(s, f.Name);
    const bool real = f.Type == TkvGisFieldType::ftFloat && kept.isValid() && !kept.isNull();
    FGrid->item(ARow, AColumn)->setText(real ? FloatToStrFixed(kept.toDouble(), 2) : TatukAttributeText(kept, f.Type));
    FFilling = false;
    if (FGIS)
        FGIS->update();
}

// ---------------------------------------------------------------- one field of a layer

TfTatukSelectField::TfTatukSelectField(QWidget *AOwner) : QDialog(AOwner)
{
    // Unlike the two editors, this dialog does not delete itself on closing, so FieldInfo can
    // still be asked after it was accepted.
    SetHelpContext(this, 5023);
    setObjectName(QStringLiteral("fTatukSelectField"));
    setWindowTitle(QStringLiteral("Select Vector Layer Field"));
    auto *layout = new QVBoxLayout(this);
    FFields = new QListWidget(this);
    FFields->setObjectName(QStringLiteral("lbFields"));
    layout->addWidget(FFields);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bClose"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FFields, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    TqmRegistry reg(TatukAttributeRegistryRoot());
    reg.GetValue(TatukAttributeFormKey(this), this);
}

TfTatukSelectField::~TfTatukSelectField()
{
    TqmRegistry reg(TatukAttributeRegistryRoot());
    reg.SetValue(TatukAttributeFormKey(this), this);
}

void TfTatukSelectField::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Refilling then would lose the user's choice.
    if (AEvent->spontaneous())
        return;
    // The list is read at showing and not in the constructor, so it reflects the layer set by then
    // and its current fields.
    FFields->clear();
    if (FLayerVector)
        for (const TkvGisField &f : FLayerVector->Fields())
            FFields->addItem(f.Name);
}

// The list has the order of the layer's fields, so the row is also the field's index. The result
// points into the layer's own field list and holds only as long as that list is unchanged.
const TkvGisField *TfTatukSelectField::FieldInfo() const
{
    const int row = FFields->currentRow();
    // An entry can be current without being selected, which counts as no choice. The last test
    // covers a layer that has fewer fields now than when the list was filled.
    if (!FLayerVector || row < 0 || !FFields->currentItem() || !FFields->currentItem()->isSelected()
        || row >= static_cast<int>(FLayerVector->Fields().size()))
        return nullptr;
    return &FLayerVector->Fields()[std::size_t(row)];
}
