/*
 * Edits a rectangular map extent through four coordinate spin boxes, in a reusable frame and in a
 * dialog built around it. The frame emits ExtentChanged when an edit changes, and its Validate
 * methods test the values and report a failure through fail(). The dialog answers that signal by
 * updating width, height and area, and turns a typed size back into a maximum; two flags stop
 * these updates from chasing each other. Favorites live in the project settings: the handlers
 * change that list, then rebuild the table with FillFavorites and refresh the buttons with
 * UpdateEnabledStates, in that order.
 */
#include "kvExtentFrame.h"
#include "qmHelp.h"

#include "kvAnsiCodec.h"
#include "kvDialogButtons.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Three decimals mean that setValue rounds to 0.001. With keyboard tracking off, typing 1500
// reports one change when the entry is finished, not also 1, 15 and 150.
QDoubleSpinBox *makeCoordEdit(QWidget *parent, const char *name)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(3);
    e->setRange(-1e12, 1e12);
    e->setKeyboardTracking(false);
    e->setSingleStep(100);
    return e;
}

} // namespace

// ---------------------------------------------------------------- frame

TfrKalvoraExtent::TfrKalvoraExtent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frKalvoraExtent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    gbMapping = new QGroupBox(QStringLiteral("Mapping Coordinates"), this);
    outer->addWidget(gbMapping);
    auto *grid = new QGridLayout(gbMapping);
    seMinX = makeCoordEdit(gbMapping, "seMinX");
    seMaxX = makeCoordEdit(gbMapping, "seMaxX");
    seMinY = makeCoordEdit(gbMapping, "seMinY");
    seMaxY = makeCoordEdit(gbMapping, "seMaxY");
    seMaxX->setMaximum(1e9);
    seMaxY->setMaximum(1e9);
    grid->addWidget(new QLabel(QStringLiteral("X Min:"), gbMapping), 0, 0);
    grid->addWidget(seMinX, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("X Max:"), gbMapping), 0, 2);
    grid->addWidget(seMaxX, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Y Min:"), gbMapping), 1, 0);
    grid->addWidget(seMinY, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y Max:"), gbMapping), 1, 2);
    grid->addWidget(seMaxY, 1, 3);
    bGetDefault = new QPushButton(QStringLiteral("Scene Extent"), gbMapping);
    bGetDefault->setObjectName(QStringLiteral("bGetDefault"));
    grid->addWidget(bGetDefault, 2, 3);

    connect(bGetDefault, &QPushButton::clicked, this, [this] { GetDefault(); });
    for (QDoubleSpinBox *e : {seMinX, seMaxX, seMinY, seMaxY})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { emit ExtentChanged(); });
    SetAllowChange(true);
}

// Takes both colours from the frame's own palette, which is not altered here, so switching back
// and forth keeps giving the same two colours.
void TfrKalvoraExtent::paintEdits(bool AWindowColour)
{
    for (QDoubleSpinBox *e : {seMinX, seMaxX, seMinY, seMaxY}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, AWindowColour ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        e->setPalette(p);
    }
}

// Read-only instead of disabled: the user can still select and copy the numbers, and InitControls
// can still fill a locked frame.
void TfrKalvoraExtent::SetAllowChange(bool Value)
{
    FAllowChange = Value;
    for (QDoubleSpinBox *e : {seMinX, seMaxX, seMinY, seMaxY}) {
        e->setReadOnly(!Value);
        e->setButtonSymbols(Value ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    }
    paintEdits(Value);
    bGetDefault->setEnabled(Value);
}

// Differs from Qt's setEnabled by case alone; that one isn't virtual, and calling it directly
// skips the recolouring of the edits.
void TfrKalvoraExtent::SetEnabled(bool AEnabled)
{
    QWidget::setEnabled(AEnabled);
    for (QWidget *w : gbMapping->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(AEnabled);
    paintEdits(AEnabled);
}

// True when both spans reach 0.001, the smallest step the edits can hold. The sign is ignored, so
// X from 10 to 5 counts as populated; ValidateMinMax is what rejects it.
bool TfrKalvoraExtent::GetPopulated() const
{
    return std::fabs(MaxX() - MinX()) >= 0.001 && std::fabs(MaxY() - MinY()) >= 0.001;
}

double TfrKalvoraExtent::MinX() const
{
    return seMinX->value();
}
double TfrKalvoraExtent::MaxX() const
{
    return seMaxX->value();
}
double TfrKalvoraExtent::MinY() const
{
    return seMinY->value();
}
double TfrKalvoraExtent::MaxY() const
{
    return seMaxY->value();
}

// Each setValue that changes an edit emits ExtentChanged at once, so listeners see mixes of old
// and new sides. Replacing X 0 to 100 by X 500 to 900 passes through 500 to 100; the last signal
// sees the final values.
void TfrKalvoraExtent::InitControls(const TqmExtent &Extent)
{
    seMinX->setValue(Extent.MinX());
    seMaxX->setValue(Extent.MaxX());
    seMinY->setValue(Extent.MinY());
    seMaxY->setValue(Extent.MaxY());
}

void TfrKalvoraExtent::InitControls(const TfrKalvoraExtent &ExtentFrame)
{
    seMinX->setValue(ExtentFrame.MinX());
    seMaxX->setValue(ExtentFrame.MaxX());
    seMinY->setValue(ExtentFrame.MinY());
    seMaxY->setValue(ExtentFrame.MaxY());
}

void TfrKalvoraExtent::InitControls(const TGrid &Grid)
{
    seMinX->setValue(Grid.MinX());
    seMaxX->setValue(Grid.MaxX());
    seMinY->setValue(Grid.MinY());
    seMaxY->setValue(Grid.MaxY());
}

void TfrKalvoraExtent::ReadControls(TqmExtent &Extent) const
{
    Extent.SetMinX(MinX());
    Extent.SetMaxX(MaxX());
    Extent.SetMinY(MinY());
    Extent.SetMaxY(MaxY());
}

void TfrKalvoraExtent::GetDefault()
{
    InitControls(ProjectSettings()->SceneExtent());
}

void TfrKalvoraExtent::bringIntoView()
{
    // Tab sheets and wizard pages are pages of a stacked widget: make the
    // page holding the frame the current one, from the inside out.
    QWidget *child = this;
    // child stays one step below p, so at a stack it is the page itself, which setCurrentWidget
    // needs. With no stack among the parents nothing is switched.
    for (QWidget *p = parentWidget(); p; child = p, p = p->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(p)) {
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(child); // keeps the tab bar in step
            else
                stack->setCurrentWidget(child);
        }
}

// Returns false in every case, so a check can be written as test || fail(edit, message) and the
// message appears only when the test fails. The page is switched first so that the edit given the
// focus can be seen.
bool TfrKalvoraExtent::fail(QDoubleSpinBox *AEdit, const QString &AMessage)
{
    bringIntoView();
    AEdit->setFocus();
    MessageDlgOwnerCentered(this, AMessage, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return false;
}

// Equal values fail too. X is tested before Y and the first failure returns, so a call shows at
// most one message.
bool TfrKalvoraExtent::ValidateMinMax()
{
    if (!(MinX() < MaxX()))
        return fail(seMinX, QStringLiteral("Min X must be less than Max X!"));
    if (!(MinY() < MaxY()))
        return fail(seMinY, QStringLiteral("Min Y must be less than Max Y!"));
    return true;
}

// Two rectangles miss each other only if one lies wholly beyond a side of the other. Touching
// counts as overlap: with the frame ending at X 100 and the other starting there, 100 < 100 is
// false. Both need min <= max for this to hold.
bool TfrKalvoraExtent::overlaps(double AMinX, double AMaxX, double AMinY, double AMaxY) const
{
    return !(MinX() > AMaxX || MaxX() < AMinX || MinY() > AMaxY || MaxY() < AMinY);
}

// True when the given rectangle lies inside the frame widened by Margin on each side. With X 0 to
// 100 and Margin 5, -3 to 104 passes, while a minimum of -6 fails against -5.
bool TfrKalvoraExtent::contains(double AMinX, double AMaxX, double AMinY, double AMaxY, double Margin) const
{
    return AMinX >= MinX() - Margin && AMaxX <= MaxX() + Margin && AMinY >= MinY() - Margin && AMaxY <= MaxY() + Margin;
}

bool TfrKalvoraExtent::ValidateOverlap(const TqmExtent &Extent, const QString &ErrorMsg)
{
    return overlaps(Extent.MinX(), Extent.MaxX(), Extent.MinY(), Extent.MaxY()) || fail(seMinX, ErrorMsg);
}

bool TfrKalvoraExtent::ValidateOverlap(const TfrKalvoraExtent &ExtentFrame, const QString &ErrorMsg)
{
    return overlaps(ExtentFrame.MinX(), ExtentFrame.MaxX(), ExtentFrame.MinY(), ExtentFrame.MaxY())
           || fail(seMinX, ErrorMsg);
}

bool TfrKalvoraExtent::ValidateOverlap(const TGrid &Grid, const QString &ErrorMsg)
{
    return overlaps(Grid.MinX(), Grid.MaxX(), Grid.MinY(), Grid.MaxY()) || fail(seMinX, ErrorMsg);
}

bool TfrKalvoraExtent::ValidateContain(const TGrid &Grid, const QString &ErrorMsg, double Margin)
{
    return contains(Grid.MinX(), Grid.MaxX(), Grid.MinY(), Grid.MaxY(), Margin) || fail(seMinX, ErrorMsg);
}

bool TfrKalvoraExtent::ValidateContain(const TfrKalvoraExtent &ExtentFrame, const QString &ErrorMsg, double Margin)
{
    return contains(ExtentFrame.MinX(), ExtentFrame.MaxX(), ExtentFrame.MinY(), ExtentFrame.MaxY(), Margin)
           || fail(seMinX, ErrorMsg);
}

// Compares the lengths of the sides, not their positions: X 0 to 300 with Y 100 to 400 passes,
// both being 300 long. Whether min lies below max is left to ValidateMinMax.
bool TfrKalvoraExtent::ValidateSquare()
{
    if (MaxX() - MinX() == MaxY() - MinY())
        return true;
    return fail(seMinX, QStringLiteral("Extent must be a square!"));
}

// ---------------------------------------------------------------- editor

namespace {

// One function object shared by all dialogs, created on first use; while it is empty,
// AddFavoriteClick asks with an input dialog.
TfKalvoraExtentEditor::TNameQuery &nameQuery()
{
    static TfKalvoraExtentEditor::TNameQuery query;
    return query;
}

// The range starts at 1, so a zero or negative span from the extent shows as 1 here.
QDoubleSpinBox *makeSizeEdit(QWidget *parent, const char *name)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(3);
    e->setRange(1, 1e12);
    e->setSingleStep(100);
    e->setKeyboardTracking(false);
    return e;
}

QPushButton *makeButton(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Hands back the previous query so that a caller can restore it afterwards; an empty one brings
// back the input dialog.
TfKalvoraExtentEditor::TNameQuery TfKalvoraExtentEditor::SetFavoriteNameQuery(TNameQuery AQuery)
{
    TNameQuery old = std::move(nameQuery());
    nameQuery() = std::move(AQuery);
    return old;
}

TfKalvoraExtentEditor::TfKalvoraExtentEditor(QWidget *parent) : QDialog(parent)
{
    SetHelpContext(this, 10265);
    setObjectName(QStringLiteral("fKalvoraExtentEditor"));
    setWindowTitle(QStringLiteral("Scene Extent"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedWidth(400);
    setMinimumHeight(600);
    auto *main = new QVBoxLayout(this);

    frSceneExtent = new TfrKalvoraExtent(this);
    frSceneExtent->setObjectName(QStringLiteral("frSceneExtent"));
    frSceneExtent->gbMapping->setTitle(QStringLiteral("Scene Extent Coordinates"));
    main->addWidget(frSceneExtent);

    auto *gbSize = new QGroupBox(QStringLiteral("Scene Size"), this);
    auto *sizeGrid = new QGridLayout(gbSize);
    seWidth = makeSizeEdit(gbSize, "seWidth");
    seHeight = makeSizeEdit(gbSize, "seHeight");
    seArea = new QDoubleSpinBox(gbSize);
    seArea->setObjectName(QStringLiteral("seArea"));
    seArea->setDecimals(0);
    seArea->setRange(0, 1e30);
    seArea->setReadOnly(true);
    seArea->setButtonSymbols(QAbstractSpinBox::NoButtons);
    bRound = makeButton(gbSize, QStringLiteral("Round"), "bRound");
    sizeGrid->addWidget(new QLabel(QStringLiteral("Width:"), gbSize), 0, 0);
    sizeGrid->addWidget(seWidth, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Height:"), gbSize), 1, 0);
    sizeGrid->addWidget(seHeight, 1, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Area:"), gbSize), 2, 0);
    sizeGrid->addWidget(seArea, 2, 1);
    sizeGrid->addWidget(bRound, 0, 2);
    main->addWidget(gbSize);

    auto *gbFavorites = new QGroupBox(QStringLiteral("Favorites"), this);
    auto *favLayout = new QHBoxLayout(gbFavorites);
    sgFavorites = new QTableWidget(1, 1, gbFavorites);
    sgFavorites->setObjectName(QStringLiteral("sgFavorites"));
    sgFavorites->horizontalHeader()->hide();
    sgFavorites->verticalHeader()->hide();
    sgFavorites->horizontalHeader()->setStretchLastSection(true);
    sgFavorites->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFavorites->setSelectionMode(QAbstractItemView::SingleSelection);
    sgFavorites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFavorites->setContextMenuPolicy(Qt::CustomContextMenu);
    favLayout->addWidget(sgFavorites, 1);
    auto *favButtons = new QVBoxLayout;
    bAddFavorite = makeButton(gbFavorites, QStringLiteral("Add to List..."), "bAddFavorite");
    bUseSelected = makeButton(gbFavorites, QStringLiteral("Use Selected"), "bUseSelected");
    bClearAll = makeButton(gbFavorites, QStringLiteral("Clear All"), "bClearAll");
    bDelete = makeButton(gbFavorites, QStringLiteral("Delete"), "bDelete");
    bFileImport = makeButton(gbFavorites, QStringLiteral("File Import..."), "bFileImport");
    bFileExport = makeButton(gbFavorites, QStringLiteral("File Export..."), "bFileExport");
    for (QPushButton *b : {bAddFavorite, bUseSelected, bClearAll, bDelete, bFileImport, bFileExport})
        favButtons->addWidget(b);
    favButtons->addStretch();
    favLayout->addLayout(favButtons);
    main->addWidget(gbFavorites, 1);

    pmFavorites = new QMenu(this);
    aAddFavorite = pmFavorites->addAction(QStringLiteral("Add to List..."));
    aUse = pmFavorites->addAction(QStringLiteral("Use"));
    aDelete = pmFavorites->addAction(QStringLiteral("Delete"));
    // Attached to the table with the context set below, the key works as a shortcut only while the
    // table has the focus, so it still erases digits in the spin boxes.
    aDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    aDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    sgFavorites->addAction(aDelete);
    aFileImport = pmFavorites->addAction(QStringLiteral("File Import..."));
    aFileExport = pmFavorites->addAction(QStringLiteral("File Export..."));

    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    main->addLayout(buttons.Layout);

    connect(frSceneExtent, &TfrKalvoraExtent::ExtentChanged, this, [this] { extentChanged(); });
    connect(seWidth, &QDoubleSpinBox::valueChanged, this, [this] { widthChanged(); });
    connect(seHeight, &QDoubleSpinBox::valueChanged, this, [this] { heightChanged(); });
    connect(seArea, &QDoubleSpinBox::valueChanged, this, [this] { widthChanged(); });
    connect(bRound, &QPushButton::clicked, this, [this] { RoundClick(); });
    connect(bAddFavorite, &QPushButton::clicked, this, [this] { AddFavoriteClick(); });
    connect(aAddFavorite, &QAction::triggered, this, [this] { AddFavoriteClick(); });
    connect(bUseSelected, &QPushButton::clicked, this, [this] { UseSelectedClick(); });
    connect(aUse, &QAction::triggered, this, [this] { UseSelectedClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(aDelete, &QAction::triggered, this, [this] { DeleteClick(); });
    connect(bClearAll, &QPushButton::clicked, this, [this] { ClearAllClick(); });
    connect(bFileExport, &QPushButton::clicked, this, [this] { exportClick(); });
    connect(aFileExport, &QAction::triggered, this, [this] { exportClick(); });
    connect(bFileImport, &QPushButton::clicked, this, [this] { importClick(); });
    connect(aFileImport, &QAction::triggered, this, [this] { importClick(); });
    connect(sgFavorites, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmFavorites->popup(sgFavorites->viewport()->mapToGlobal(pos)); });
    connect(sgFavorites, &QTableWidget::itemSelectionChanged, this, [this] { UpdateEnabledStates(); });
    // The row is selected first because UseSelectedClick works on the selection and takes no row.
    connect(sgFavorites, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        sgFavorites->selectRow(row);
        UseSelectedClick();
    });
    // OK doesn't call OnApply; it centres the map and reports through the Accepted result, which
    // the code that opened the dialog has to act on.
    connect(bOK, &QPushButton::clicked, this, [this] {
        CentreMapOnExtent();
        done(QDialog::Accepted);
    });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraExtentEditor::~TfKalvoraExtentEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Refills the table at each show, so favorites changed since the last one appear. FFilling makes
// FillFavorites skip the preselection, so no row is selected at that point.
void TfKalvoraExtentEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FFilling = true;
    FillFavorites();
    UpdateEnabledStates();
    FFilling = false;
}

// Derives the size from the extent: X 200 to 700 and Y 100 to 400 give width 500, height 300 and
// area 150000. While InitControls is half done a span can be negative; the size edit then shows 1
// until the remaining sides arrive.
void TfKalvoraExtentEditor::extentChanged()
{
    FExtentChanging = true;
    const double w = frSceneExtent->MaxX() - frSceneExtent->MinX();
    const double h = frSceneExtent->MaxY() - frSceneExtent->MinY();
    // When a typed size started this change, the size edits are left alone, so the number just
    // entered isn't overwritten; the area is still updated.
    if (!FSizeChanging) {
        seWidth->setValue(w);
        seHeight->setValue(h);
    }
    seArea->setValue(w * h);
    FExtentChanging = false;
}

// Keeps X Min and moves X Max: with X Min 200, a width of 500 sets 700. Setting seMaxX runs
// extentChanged before it returns, which is why FSizeChanging is raised around it. The early
// return covers the opposite case, a width written by extentChanged.
void TfKalvoraExtentEditor::widthChanged()
{
    if (FExtentChanging)
        return;
    FSizeChanging = true;
    frSceneExtent->seMaxX->setValue(frSceneExtent->MinX() + seWidth->value());
    FSizeChanging = false;
}

void TfKalvoraExtentEditor::heightChanged()
{
    if (FExtentChanging)
        return;
    FSizeChanging = true;
    frSceneExtent->seMaxY->setValue(frSceneExtent->MinY() + seHeight->value());
    FSizeChanging = false;
}

// Works on a copy and writes it back through InitControls, so width, height and area follow by way
// of ExtentChanged.
void TfKalvoraExtentEditor::RoundClick()
{
    TqmExtent e;
    frSceneExtent->ReadControls(e);
    e.RoundExtent2D(100);
    frSceneExtent->InitControls(e);
}

// Leaves the dialog open. The map is centred last, when OnApply has already run.
void TfKalvoraExtentEditor::ApplyClick()
{
    if (OnApply)
        OnApply(this);
    CentreMapOnExtent();
}

void TfKalvoraExtentEditor::CentreMapOnExtent()
{
    if (CentreMap)
        CentreMap((frSceneExtent->MinX() + frSceneExtent->MaxX()) / 2,
                  (frSceneExtent->MinY() + frSceneExtent->MaxY()) / 2);
}

namespace {

TfKalvoraExtentEditor::TLocationSearch &InstalledLocationSearch()
{
    static TfKalvoraExtentEditor::TLocationSearch search;
    return search;
}

} // namespace

TfKalvoraExtentEditor::TLocationSearch TfKalvoraExtentEditor::SetLocationSearch(TLocationSearch ASearch)
{
    TLocationSearch old = std::move(InstalledLocationSearch());
    InstalledLocationSearch() = std::move(ASearch);
    return old;
}

// Refers to the shared object itself, so later replacements show through it too. It can be empty
// and has to be tested before it is called.
const TfKalvoraExtentEditor::TLocationSearch &TfKalvoraExtentEditor::LocationSearch()
{
    return InstalledLocationSearch();
}

// Gives the list index of the selected row, or -1. The count test matters because the table keeps
// one blank row for an empty list, and selecting that row 0 must not count as a favorite.
int TfKalvoraExtentEditor::SelectedFavorite() const
{
    const int count = ProjectSettings()->ExtentFavorites().Count();
    const QList<QTableWidgetSelectionRange> ranges = sgFavorites->selectedRanges();
    if (count == 0 || ranges.isEmpty())
        return -1;
    const int row = ranges.first().topRow();
    return row >= 0 && row < count ? row : -1;
}

// Rebuilds the table so that row i shows favorite i, which SelectedFavorite depends on, then
// selects the favorite that matches the edits.
void TfKalvoraExtentEditor::FillFavorites()
{
    const TekKvExtentFavorites &favs = ProjectSettings()->ExtentFavorites();
    // Selection signals are held back during the refill, so UpdateEnabledStates doesn't run by
    // itself; callers have to call it next.
    const QSignalBlocker block(sgFavorites);
    sgFavorites->clearSelection();
    sgFavorites->setRowCount(std::max(1, favs.Count()));
    if (favs.Count() == 0)
        sgFavorites->setItem(0, 0, new QTableWidgetItem(QString()));
    // The first favorite whose four sides all lie within 0.01 of the edits wins, so of two equal
    // ones the upper is selected. The tolerance absorbs the rounding of the edits: a stored
    // 100.0004 shows as 100.000 and still matches.
    int match = -1;
    for (int i = 0; i < favs.Count(); ++i) {
        const TekKvExtentFavorite *f = favs.Items(i);
        sgFavorites->setItem(i, 0, new QTableWidgetItem(f->DisplayName));
        const TqmExtent &e = f->Extent();
        if (match < 0 && std::fabs(e.MinX() - frSceneExtent->MinX()) <= 0.01
            && std::fabs(e.MaxX() - frSceneExtent->MaxX()) <= 0.01
            && std::fabs(e.MinY() - frSceneExtent->MinY()) <= 0.01
            && std::fabs(e.MaxY() - frSceneExtent->MaxY()) <= 0.01)
            match = i;
    }
    if (!FFilling && match >= 0)
        sgFavorites->selectRow(match);
}

// Sets each button together with its menu action. Disabling aDelete also switches off its shortcut
// key.
void TfKalvoraExtentEditor::UpdateEnabledStates()
{
    const bool any = ProjectSettings()->ExtentFavorites().Count() > 0;
    const bool selected = SelectedFavorite() >= 0;
    bDelete->setEnabled(selected);
    aDelete->setEnabled(selected);
    bUseSelected->setEnabled(selected);
    aUse->setEnabled(selected);
    bClearAll->setEnabled(any);
    bFileExport->setEnabled(any);
    aFileExport->setEnabled(any);
}

void TfKalvoraExtentEditor::AddFavoriteClick()
{
    QString name;
    // An empty name asks again and a cancel leaves without adding. An installed query has to
    // return false or a non-empty name at some point, or this loop doesn't end.
    for (;;) {
        name.clear();
        bool ok = false;
        if (nameQuery())
            ok = nameQuery()(name);
        else
            name = QInputDialog::getText(this, QStringLiteral("Save Scene Extent Favorite"),
                                         QStringLiteral("Extent Favorite Name:"), QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
        if (!name.isEmpty())
            break;
    }
    auto item = std::make_unique<TekKvExtentFavorite>();
    item->DisplayName = name;
    item->Extent() =
        TqmExtent(frSceneExtent->MinX(), frSceneExtent->MaxX(), frSceneExtent->MinY(), frSceneExtent->MaxY(), 0, 0);
    // The list takes over the item. The refill then selects the first favorite with this extent,
    // which can be an older one stored under another name.
    ProjectSettings()->ExtentFavorites().Add(std::move(item));
    FillFavorites();
    UpdateEnabledStates();
}

// Copies the favorite into the edits; no callback runs until Apply or OK is clicked.
void TfKalvoraExtentEditor::UseSelectedClick()
{
    const int i = SelectedFavorite();
    if (i < 0)
        return;
    frSceneExtent->InitControls(ProjectSettings()->ExtentFavorites().Items(i)->Extent());
    UpdateEnabledStates();
}

void TfKalvoraExtentEditor::DeleteClick()
{
    const int i = SelectedFavorite();
    if (i < 0)
        return;
    // Rebuild the list without the selected item.
    TekKvExtentFavorites &favs = ProjectSettings()->ExtentFavorites();
    // The other items are copied before Clear, because the list still owns the originals. Deleting
    // index 1 of A, B, C leaves A, C in their order. Only DisplayName and Extent are copied, so a
    // new field of TekKvExtentFavorite has to be added here as well.
    std::vector<std::unique_ptr<TekKvExtentFavorite>> keep;
    for (int k = 0; k < favs.Count(); ++k)
        if (k != i) {
            auto copy = std::make_unique<TekKvExtentFavorite>();
            copy->DisplayName = favs.Items(k)->DisplayName;
            copy->Extent() = favs.Items(k)->Extent();
            keep.push_back(std::move(copy));
        }
    favs.Clear();
    for (auto &f : keep)
        favs.Add(std::move(f));
    FillFavorites();
    UpdateEnabledStates();
}

// Acts on the project's list at once, as adding and deleting do; leaving the dialog with Close
// doesn't bring the entries back.
void TfKalvoraExtentEditor::ClearAllClick()
{
    ProjectSettings()->ExtentFavorites().Clear();
    FillFavorites();
    UpdateEnabledStates();
}

bool TfKalvoraExtentEditor::ExportFavorites(const QString &AFileName)
{
    QStringList lines;
    ProjectSettings()->ExtentFavorites().ToStringList(lines);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += kv::toAnsi(line) + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target in commit, so after a failed or
    // short write an existing file keeps its old content.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        MessageDlgOwnerCentered(this, QStringLiteral("Could not write the file %1: %2").arg(AFileName, f.errorString()),
                                TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Returns false if the file can't be opened or if FromStringList returns false. The table is
// refilled in both cases, so it shows whatever the list now holds.
bool TfKalvoraExtentEditor::ImportFavorites(const QString &AFileName)
{
    bool ok = false;
    QFile f(AFileName);
    if (f.open(QIODevice::ReadOnly)) {
        const QString text = kv::fromAnsi(f.readAll());
        // Splitting at LF and then dropping a trailing CR accepts both kinds of line ending.
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &l : lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        // ExportFavorites ends the last line with CR LF too, which leaves an empty last piece: a
        // CR LF b CR LF splits into a, b and an empty string. Blank lines further up are passed
        // on.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        ok = ProjectSettings()->ExtentFavorites().FromStringList(lines);
    } else {
        MessageDlgOwnerCentered(this, QStringLiteral("Could not read the file %1: %2").arg(AFileName, f.errorString()),
                                TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    FillFavorites();
    UpdateEnabledStates();
    return ok;
}

// Uses a dialog object instead of getSaveFileName because a default suffix can be set on it:
// entering list then gives list.txt.
void TfKalvoraExtentEditor::exportClick()
{
    QFileDialog dlg(this, QStringLiteral("Export Favorites"), QString(), QStringLiteral("text file (*.txt)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        ExportFavorites(dlg.selectedFiles().first());
}

void TfKalvoraExtentEditor::importClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import Favorites"), QString(),
                                                      QStringLiteral("text file (*.txt)"));
    if (!file.isEmpty())
        ImportFavorites(file);
}
