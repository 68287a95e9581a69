/*
 * Runs two modal operations on a pair of grids from the toolbox list: cell-wise math and limiting
 * the difference between an upper and a lower grid. Each dialog takes its two items from ItemGrid1
 * and ItemGrid2, which must be set before it is shown; showing copies them into role pointers that
 * the Switch button swaps without touching the originals. Execute asks for a result file, hides
 * the 2D layers, computes under a progress window and writes the file. After that the owner hears
 * of it through OnFileHide and OnFileSaved. The grid calculations themselves are calls to the
 * toolbox grid functions, so the code here handles order, display state and errors.
 */
#include "ekKalvoraToolBoxGridMath.h"
#include "qmHelp.h"

#include "ekToolboxItems.h"
#include "kvGridTools.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

void tbInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The result file, asked with the save dialog of the reference grid; empty when cancelled.
QString tbAskResultFile(QWidget *AOwner, bool A2D)
{
    // The filter offers one format per dimension, and it has to agree with the format
    // tbWriteResult picks from the result: .grd for 2D, .grd3 for 3D.
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Grid");
    q.NameFilters = {A2D ? QStringLiteral("Surfer Grid File (*.grd)") : QStringLiteral("Kalvora3D Grid File (*.grd3)")};
    q.DefaultSuffix = A2D ? QStringLiteral("grd") : QStringLiteral("grd3");
    q.ConfirmOverwrite = true;
    q.Owner = AOwner;
    return AskFileName(q) ? q.FileName : QString();
}

// The items of one run: their map layers hidden while it runs (2D grids) and
// shown again as they were afterwards, their values read when the item holds
// the header only (unless the run reads them row by row itself).
class TToolboxRunItems
{
public:
    // The previous visibility is kept in the item itself, not in this object, so two runs must not
    // overlap on one item: the second would record the hidden state as the one to restore.
    explicit TToolboxRunItems(std::initializer_list<TekToolboxItemGrid *> AItems, bool ARead = true) : FItems(AItems)
    {
        for (TekToolboxItemGrid *i : FItems) {
            // Recorded for 3D items too, although only 2D layers are hidden, because the
            // destructor compares this value for each item.
            i->SetVisibleOld(i->GISLayerVisible());
            if (i->Grid() && i->Grid()->Is2D() && i->GISLayerVisible())
                i->SetGISLayerVisible(false);
        }
        // A run that streams from the files passes false, so header-only grids stay header-only
        // and their node values never fill memory.
        if (!ARead)
            return;
        const kv::TWaitCursor busy;
        // Grids that already hold their values are not read again. Values read here stay loaded
        // after the run, as the destructor restores visibility only.
        for (TekToolboxItemGrid *i : FItems)
            if (i->Grid() && i->Grid()->HeaderOnly())
                i->Grid()->Open(i->FileName(), false);
    }
    // Runs when the operation's block is left, also through an exception thrown by the calculation
    // or the save. Layers whose visibility did not change are not touched.
    ~TToolboxRunItems()
    {
        for (TekToolboxItemGrid *i : FItems)
            if (i->GISLayerVisible() != i->VisibleOld())
                i->SetGISLayerVisible(i->VisibleOld());
    }
    // A copy would restore the layers when it is destroyed, possibly while the run is still going
    // on.
    TToolboxRunItems(const TToolboxRunItems &) = delete;
    TToolboxRunItems &operator=(const TToolboxRunItems &) = delete;

private:
    std::vector<TekToolboxItemGrid *> FItems;
};

// Writes the result (2D: Surfer 7 binary, after the hide event; 3D: binary GRD3).
void tbWriteResult(TGrid &AResult, const QString &AFileName, const TOnToolboxFileEvent &AOnFileHide)
{
    if (AResult.Is2D()) {
        // The event passes no item, so a receiver has to go by the file name. It is raised before
        // the save, and for 2D results only.
        if (AOnFileHide)
            AOnFileHide(nullptr, AFileName);
        AResult.SaveSurferBinary7(AFileName);
    } else {
        AResult.SaveGRD3(AFileName, true);
    }
}

// The step count is the number of nodes, which is 64 bit, while the progress window takes an int.
// A grid of 50,000 by 50,000 has 2,500,000,000 nodes and is capped at 2,147,483,647; a plain cast
// could turn negative.
void tbStartProgress(TfProgress &AProgress, const TGrid &AGrid)
{
    AProgress.Initialize(QStringLiteral("Applying grid operation"),
                         static_cast<int>(std::min<std::int64_t>(AGrid.NumNodes(), std::numeric_limits<int>::max())),
                         1000, true, true);
}

QPushButton *tbButton(const QString &AText, const char *AName)
{
    auto *b = new QPushButton(AText);
    b->setObjectName(QString::fromLatin1(AName));
    return b;
}

} // namespace

// ---- Grid Math -------------------------------------------------------------------------

TfKalvoraToolBoxGridMath::TfKalvoraToolBoxGridMath(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridMath"));
    setWindowTitle(QStringLiteral("Grid Math"));
    SetHelpContext(this, 10319);
    auto *form = new QFormLayout;
    leGrid1 = new QLineEdit;
    leGrid1->setObjectName(QStringLiteral("leGrid1"));
    leGrid1->setReadOnly(true);
    leGrid2 = new QLineEdit;
    leGrid2->setObjectName(QStringLiteral("leGrid2"));
    leGrid2->setReadOnly(true);
    form->addRow(QStringLiteral("Grid 1:"), leGrid1);
    form->addRow(QStringLiteral("Grid 2:"), leGrid2);
    bSwitch = tbButton(QStringLiteral("Switch"), "bSwitch");
    auto *ops = new QGroupBox(QStringLiteral("Operation:"));
    ops->setObjectName(QStringLiteral("rgBlank"));
    auto *opsLayout = new QVBoxLayout(ops);
    rgBlank = new QButtonGroup(this);
    const char *entries[] = {"Sum",
                             "Difference (Grid 1 - Grid 2)",
                             "Division (Grid 1 / Grid 2)",
                             "Multiplication",
                             "Combine Aquifer Vulnerability Maps",
                             "Combine Aquifer Vulnerability Maps Including NaNs"};
    // The button ids start at 1 and are cast straight to TekToolboxGridMathCode on Execute, so the
    // order of the entries must follow that enumeration. Code 3, for example, shows entries[2],
    // the division.
    for (int code = 1; code <= 6; ++code) {
        auto *rb = new QRadioButton(QString::fromLatin1(entries[code - 1]));
        rb->setObjectName(QStringLiteral("rbOperation%1").arg(code));
        rgBlank->addButton(rb, code);
        opsLayout->addWidget(rb);
    }
    rgBlank->button(1)->setChecked(true);
    bExecute = tbButton(QStringLiteral("Execute"), "bExecute");
    bClose = tbButton(QStringLiteral("Close"), "bClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(bSwitch, 0, Qt::AlignLeft);
    top->addWidget(ops);
    top->addLayout(buttons);
    connect(bSwitch, &QPushButton::clicked, this, &TfKalvoraToolBoxGridMath::bSwitchClick);
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridMath::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked reports user clicks only, not setChecked calls, which is why SetOperationCode
    // refreshes the controls itself.
    connect(rgBlank, &QButtonGroup::idClicked, this, [this](int) { RefreshControls(); });
    // Comes after the widgets are built and the default operation is checked, so that stored state
    // can replace the defaults. The destructor writes the state back under the same key.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxGridMath::~TfKalvoraToolBoxGridMath()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

int TfKalvoraToolBoxGridMath::OperationCode() const
{
    return rgBlank->checkedId();
}

// A code without a button, such as 0 or 7, leaves the current choice as it is.
void TfKalvoraToolBoxGridMath::SetOperationCode(int ACode)
{
    if (QAbstractButton *b = rgBlank->button(ACode))
        b->setChecked(true);
    RefreshControls();
}

// Each showing starts from the unswitched order, so a switch made earlier is undone. The geometry
// check comes last because it may open a message box, which needs the texts filled in and the base
// class done.
void TfKalvoraToolBoxGridMath::showEvent(QShowEvent *AEvent)
{
    FItemFirst = ItemGrid1;
    FItemSecond = ItemGrid2;
    RefreshControls();
    QDialog::showEvent(AEvent);
    CheckGeometry();
}

// Checks the pair again when the window becomes active. Once the warning was given this stops,
// because closing the message box activates the dialog again and would otherwise bring up the same
// message in a loop.
void TfKalvoraToolBoxGridMath::changeEvent(QEvent *AEvent)
{
    QDialog::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow() && !FGeometryWarned)
        CheckGeometry();
}

// Needs only the grid geometry, not the node values, so it works on items that hold just their
// headers. A missing item or grid counts as a mismatch. The result also decides whether Execute is
// enabled, and the message appears once until FGeometryWarned is reset.
bool TfKalvoraToolBoxGridMath::CheckGeometry()
{
    const bool same = FItemFirst && FItemSecond && FItemFirst->Grid() && FItemSecond->Grid()
                      && FItemFirst->Grid()->SameGeometryAs(*FItemSecond->Grid());
    bExecute->setEnabled(same);
    bExecute->setToolTip(same ? QString() : QStringLiteral("The 2 grids must have identical geometry"));
    if (!same && !FGeometryWarned) {
        // Set before the message opens, since the activation change that follows its closing reads
        // this flag.
        FGeometryWarned = true;
        tbInform(QStringLiteral("The 2 grids must have identical geometry"));
    }
    return same;
}

void TfKalvoraToolBoxGridMath::RefreshControls()
{
    leGrid1->setText(FItemFirst ? FItemFirst->FileName() : QString());
    leGrid2->setText(FItemSecond ? FItemSecond->FileName() : QString());
    const int code = OperationCode();
    // Codes 1 and 4 are the sum and the product, where order does not matter. For the others it
    // does: with values 10 and 4, code 2 gives 6, and after a switch -6.
    bSwitch->setEnabled(code == 2 || code == 3 || code == 5 || code == 6);
    bSwitch->setToolTip(bSwitch->isEnabled()
                            ? QString()
                            : QStringLiteral("The sum and the product do not depend on the order of the grids: choose "
                                             "a difference, a division or a combination to switch them"));
}

// Toggles by comparing with ItemGrid1, so two clicks give the first order back. The geometry need
// not be checked again, as the pair stays the same.
void TfKalvoraToolBoxGridMath::bSwitchClick()
{
    if (FItemFirst == ItemGrid1) {
        FItemFirst = ItemGrid2;
        FItemSecond = ItemGrid1;
    } else {
        FItemFirst = ItemGrid1;
        FItemSecond = ItemGrid2;
    }
    RefreshControls();
}

// Checks the geometry, asks for the file and then takes one of two ways: streaming writes the file
// during the calculation, otherwise the result is built in memory and saved afterwards. The inner
// block ends before OnFileSaved, so the layers have their old visibility back by the time the
// owner handles the new file.
void TfKalvoraToolBoxGridMath::bExecuteClick()
{
    // Lets a mismatch found on this click be reported even if it was reported before.
    FGeometryWarned = false;
    if (!CheckGeometry())
        return;
    const QString file = tbAskResultFile(this, FItemFirst->Grid()->Is2D());
    if (file.isEmpty())
        return;
    const auto code = static_cast<TekToolboxGridMathCode>(OperationCode());
    try {
        {
            // Two 2D grids are combined a row at a time straight into the file,
            // read from their files when they hold their headers only.
            const bool rows = ToolboxGridMathCanStream(*FItemFirst->Grid(), *FItemSecond->Grid());
            TToolboxRunItems run({ItemGrid1, ItemGrid2}, !rows);
            TGrid result(TGridValueType::gvtDouble);
            {
                TfProgress progress(this);
                tbStartProgress(progress, *FItemFirst->Grid());
                // Declared after the progress window and therefore destroyed before it, so Hide is
                // called on a living object, also when the operation throws.
                struct THide
                {
                    TfProgress &P;
                    ~THide() { P.Hide(); }
                } hide{progress};
                if (rows) {
                    // The streaming call writes the file itself and bypasses tbWriteResult, so the
                    // hide event has to be raised here, before the first row is written.
                    if (OnFileHide)
                        OnFileHide(nullptr, file);
                    ToolboxGridMathToFile(*FItemFirst->Grid(), *FItemSecond->Grid(), code, file, &progress);
                } else {
                    ToolboxGridMath(*FItemFirst->Grid(), *FItemSecond->Grid(), code, result, &progress);
                }
            }
            // Saved after the progress window is gone but while the layers are still hidden.
            if (!rows)
                tbWriteResult(result, file, OnFileHide);
        }
        // Without a file at the chosen path the run ends with neither the saved event nor the
        // completion message. ItemGrid1 is the item reported, whether or not the grids were
        // switched.
        if (QFileInfo::exists(file)) {
            if (OnFileSaved)
                OnFileSaved(ItemGrid1, file);
            tbInform(QStringLiteral("Operation complete!"));
        }
    } catch (const kv::EKvError &e) {
        // An exception skips the saved event and the completion message; the user sees its text
        // instead.
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridMath"), QStringLiteral("bExecuteClick"));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// ---- Adjust Grid Difference -------------------------------------------------------------------

TfKalvoraToolBoxGridDifference::TfKalvoraToolBoxGridDifference(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridDifference"));
    setWindowTitle(QStringLiteral("Adjust Grid Difference"));
    SetHelpContext(this, 10321);
    auto *grid = new QGridLayout;
    lGrid1 = new QLabel;
    lGrid2 = new QLabel;
    leGrid1 = new QLineEdit;
    leGrid1->setObjectName(QStringLiteral("leGrid1"));
    leGrid1->setReadOnly(true);
    leGrid2 = new QLineEdit;
    leGrid2->setObjectName(QStringLiteral("leGrid2"));
    leGrid2->setReadOnly(true);
    grid->addWidget(lGrid1, 0, 0);
    grid->addWidget(leGrid1, 1, 0);
    grid->addWidget(lGrid2, 2, 0);
    grid->addWidget(leGrid2, 3, 0);
    bSwitch = tbButton(QStringLiteral("Switch"), "bSwitch");
    grid->addWidget(bSwitch, 1, 1, 2, 1);
    auto *settings = new QGroupBox(QStringLiteral("Settings"));
    auto *sl = new QGridLayout(settings);
    cbMin = new QCheckBox(QStringLiteral("Min Difference:"));
    cbMin->setObjectName(QStringLiteral("cbMin"));
    cbMax = new QCheckBox(QStringLiteral("Max Difference:"));
    cbMax->setObjectName(QStringLiteral("cbMax"));
    auto spin = [](const char *AName) {
        auto *s = new QDoubleSpinBox;
        s->setObjectName(QString::fromLatin1(AName));
        // The range includes negative limits, so a difference below zero can be allowed or
        // demanded. Values are rounded to four decimals: 0.00004 becomes 0.
        s->setRange(-1e12, 1e12);
        s->setDecimals(4);
        s->setValue(0);
        s->setEnabled(false);
        return s;
    };
    seMin = spin("seMin");
    seMax = spin("seMax");
    rbModify1 = new QRadioButton(QStringLiteral("Modify Grid 1 (higher)"));
    rbModify1->setObjectName(QStringLiteral("rbModify1"));
    rbModify2 = new QRadioButton(QStringLiteral("Modify Grid 2 (lower)"));
    rbModify2->setObjectName(QStringLiteral("rbModify2"));
    rbModify2->setChecked(true);
    sl->addWidget(cbMin, 0, 0);
    sl->addWidget(seMin, 0, 1);
    sl->addWidget(cbMax, 1, 0);
    sl->addWidget(seMax, 1, 1);
    sl->addWidget(rbModify1, 2, 0, 1, 2);
    sl->addWidget(rbModify2, 3, 0, 1, 2);
    bExecute = tbButton(QStringLiteral("Execute"), "bExecute");
    bClose = tbButton(QStringLiteral("Close"), "bClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(settings);
    top->addLayout(buttons);
    connect(bSwitch, &QPushButton::clicked, this, &TfKalvoraToolBoxGridDifference::bSwitchClick);
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridDifference::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // The spin boxes start disabled to match the unchecked boxes; from here on a limit can be
    // edited only while its box is checked.
    connect(cbMin, &QCheckBox::toggled, seMin, &QWidget::setEnabled);
    connect(cbMax, &QCheckBox::toggled, seMax, &QWidget::setEnabled);
    // The two radio buttons share a parent and exclude each other, so this one signal fires for
    // either choice: rbModify1 turns on or off whichever button is clicked.
    connect(rbModify1, &QRadioButton::toggled, this, [this] { ApplyModifyChoice(); });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxGridDifference::~TfKalvoraToolBoxGridDifference()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// The roles start as grid 1 upper and grid 2 lower at each showing. ApplyModifyChoice must follow,
// since the modify and constant pointers are derived from these roles.
void TfKalvoraToolBoxGridDifference::showEvent(QShowEvent *AEvent)
{
    FItemUpper = ItemGrid1;
    FItemLower = ItemGrid2;
    ApplyModifyChoice();
    QDialog::showEvent(AEvent);
    bSwitch->setFocus();
}

// The choice is bound to the role, not to the file. It has to run after each change of roles or
// radio button, or Execute would work with outdated pointers.
void TfKalvoraToolBoxGridDifference::ApplyModifyChoice()
{
    if (rbModify1->isChecked()) {
        FItemModify = FItemUpper;
        FItemConst = FItemLower;
    } else {
        FItemModify = FItemLower;
        FItemConst = FItemUpper;
    }
    RefreshControls();
}

void TfKalvoraToolBoxGridDifference::RefreshControls()
{
    leGrid1->setText(FItemUpper ? FItemUpper->FileName() : QString());
    leGrid2->setText(FItemLower ? FItemLower->FileName() : QString());
    // Builds texts such as "Grid 2 (lower elevation, modify):" for a 2D grid and "Grid 1 (higher
    // values):" for a 3D one. A missing item or grid is worded as 2D.
    auto label = [this](TekToolboxItemGrid *AItem, bool AHigher) {
        const bool is2D = !AItem || !AItem->Grid() || AItem->Grid()->Is2D();
        QString s = AHigher ? QStringLiteral("Grid 1 (higher ") : QStringLiteral("Grid 2 (lower ");
        s += is2D ? QStringLiteral("elevation") : QStringLiteral("values");
        // The null test keeps an empty slot from being marked when FItemModify is null as well.
        if (AItem && AItem == FItemModify)
            s += QStringLiteral(", modify");
        return s + QStringLiteral("):");
    };
    lGrid1->setText(label(FItemUpper, true));
    lGrid2->setText(label(FItemLower, false));
}

// With files A upper and B lower and "Modify Grid 2" chosen, B is changed; after a switch A is the
// lower one and ApplyModifyChoice makes it the grid to change.
void TfKalvoraToolBoxGridDifference::bSwitchClick()
{
    if (FItemUpper == ItemGrid1) {
        FItemUpper = ItemGrid2;
        FItemLower = ItemGrid1;
    } else {
        FItemUpper = ItemGrid1;
        FItemLower = ItemGrid2;
    }
    ApplyModifyChoice();
}

// Validates the limits before asking for a file, then adjusts a copy of the grid to modify against
// the constant one and saves that copy. Declining the file dialog leaves everything as it was.
void TfKalvoraToolBoxGridDifference::bExecuteClick()
{
    if (!cbMin->isChecked() && !cbMax->isChecked()) {
        tbInform(QStringLiteral("Min or max difference condition has not been set"));
        return;
    }
    // Compared only when both limits are in use, since an unchecked box still holds a value. A
    // minimum of 5 with a maximum of 3 is refused, while 5 and 5 passes.
    if (cbMin->isChecked() && cbMax->isChecked() && seMax->value() < seMin->value()) {
        tbInform(QStringLiteral("Max difference must be larger than min difference"));
        return;
    }
    if (!FItemModify || !FItemConst || !FItemModify->Grid() || !FItemConst->Grid())
        return;
    const QString file = tbAskResultFile(this, FItemModify->Grid()->Is2D());
    if (file.isEmpty())
        return;
    TekGridDifferenceLimits limits;
    // Both values are copied below whatever is checked; these two flags tell which of them count.
    limits.UseMin = cbMin->isChecked();
    limits.UseMax = cbMax->isChecked();
    limits.Min = seMin->value();
    limits.Max = seMax->value();
    // The calculation receives a constant grid and a grid to change, which does not say which one
    // lies above; this flag does.
    limits.ModifyHigher = FItemModify == FItemUpper;
    TekToolboxItemGrid *changed = FItemModify;
    try {
        {
            // Must come before the copy: it reads the node values of header-only grids, and
            // without them Assign would have only the header to copy.
            TToolboxRunItems run({ItemGrid1, ItemGrid2});
            TGrid result;
            // The calculation changes its second grid in place, so it is given a copy and the item
            // in the list keeps its own values.
            result.Assign(*FItemModify->Grid());
            {
                TfProgress progress(this);
                tbStartProgress(progress, result);
                struct THide
                {
                    TfProgress &P;
                    ~THide() { P.Hide(); }
                } hide{progress};
                ToolboxAdjustGridDifference(*FItemConst->Grid(), result, limits, &progress);
            }
            tbWriteResult(result, file, OnFileHide);
        }
        // The saved file is reported with the item whose copy was adjusted, which after a switch
        // or with "Modify Grid 1" can be either of the two.
        if (QFileInfo::exists(file)) {
            if (OnFileSaved)
                OnFileSaved(changed, file);
            tbInform(QStringLiteral("Operation complete!"));
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridDifference"), QStringLiteral("bExecuteClick"));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}
