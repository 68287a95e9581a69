/*
 * Builds the pages of a wizard that searches 1D models or wells for layers, and turns the settings
 * into filter records for the calculation callbacks. The Object Type page decides which one of
 * three search pages is enabled, and the Input Object page loads the chosen wells' symbols into
 * the search page that follows. The Next handlers prepare what later pages read, so their order
 * matters. Finish ends in RunSearch, which fills a filter from the search page in use and calls
 * the model or the well callback. Whether a CSV persister callback was passed in decides which of
 * two variants is built.
 */
#include "ekThemesLLWizardView.h"

#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "ekThemesWizardFrames.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Range and decimals come before the value because a new QDoubleSpinBox runs from 0 to 99.99 with
// two decimals, and setValue clamps and rounds to the limits in force at that moment. With the
// default range, the start value 100 used below would end up as 99.99. The box has no parent until
// it is added to a layout.
QDoubleSpinBox *LLWizardSpin(double AValue)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(-1e9, 1e9);
    s->setDecimals(3);
    s->setValue(AValue);
    return s;
}

// Shows a message with a single OK button and returns nothing, so a Next handler must itself
// return false after calling it to stay on its page. The text is read as UTF-8.
void LLWizardInform(const char *AText)
{
    AskUser(QString::fromUtf8(AText), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// A direction group with "Bottom-Up" and "Top-Down" (top-down checked).
QGroupBox *LLWizardDirection(QRadioButton *&ABottomUp, QRadioButton *&ATopDown)
{
    // The box is returned without a parent, so the caller must add it to a layout to give it an
    // owner. The two buttons are handed back through the reference arguments and belong to the
    // box.
    auto *g = new QGroupBox(QStringLiteral("Search Direction"));
    auto *l = new QHBoxLayout(g);
    // Radio buttons exclude each other among the children of one parent. A group box of their own
    // keeps this pair independent of other radio buttons on the same page, such as the value below
    // and above pairs.
    ABottomUp = new QRadioButton(QStringLiteral("Bottom-Up"));
    ATopDown = new QRadioButton(QStringLiteral("Top-Down"));
    ATopDown->setChecked(true);
    l->addWidget(ABottomUp);
    l->addWidget(ATopDown);
    return g;
}

} // namespace

// ---------------------------------------------------------------- 1D model frame

TfrmThemesLLODVSearchFrameView::TfrmThemesLLODVSearchFrameView(QWidget *AParent) : QWidget(AParent)
{
    // The target and previous layer pairs sit in separate group boxes, so choosing in one does not
    // clear the other. Start values are set before the signals are connected, and a single
    // UpdateEnabled at the end brings the spin boxes in line with them.
    auto *root = new QVBoxLayout(this);
    auto *target = new QGroupBox(QStringLiteral("Target Layer Properties"));
    auto *tg = new QGridLayout(target);
    rbValueBelow = new QRadioButton(QStringLiteral("Value Below"));
    rbValueAbove = new QRadioButton(QStringLiteral("Value Above"));
    rbValueBelow->setChecked(true);
    seValueBelow = LLWizardSpin(50);
    seValueAbove = LLWizardSpin(100);
    chkMinThick = new QCheckBox(QStringLiteral("Min.Thickness"));
    chkMaxThick = new QCheckBox(QStringLiteral("Max. Thickness"));
    seMinThick = LLWizardSpin(0);
    seMaxThick = LLWizardSpin(100);
    tg->addWidget(rbValueBelow, 0, 0);
    tg->addWidget(seValueBelow, 0, 1);
    tg->addWidget(rbValueAbove, 1, 0);
    tg->addWidget(seValueAbove, 1, 1);
    tg->addWidget(chkMinThick, 2, 0);
    tg->addWidget(seMinThick, 2, 1);
    tg->addWidget(chkMaxThick, 3, 0);
    tg->addWidget(seMaxThick, 3, 1);
    root->addWidget(target);
    auto *prev = new QGroupBox(QStringLiteral("Previous Layer Properties"));
    auto *pg = new QGridLayout(prev);
    chkUsePrev =
        new QCheckBox(QStringLiteral("Use Previous Layer Properties (Above or Below Depending on Search Dir.)"));
    rbPrevValueBelow = new QRadioButton(QStringLiteral("Value Below"));
    rbPrevValueAbove = new QRadioButton(QStringLiteral("Value Above"));
    // The previous layer starts on above 100 while the target starts on below 50, so ticking
    // chkUsePrev on an untouched page describes a low-value layer next to a high-value one.
    rbPrevValueAbove->setChecked(true);
    sePrevValueBelow = LLWizardSpin(50);
    sePrevValueAbove = LLWizardSpin(100);
    chkPrevMinThick = new QCheckBox(QStringLiteral("Min. Thickness"));
    chkPrevMaxThick = new QCheckBox(QStringLiteral("Max. Thickness"));
    sePrevMinThick = LLWizardSpin(0);
    sePrevMaxThick = LLWizardSpin(100);
    pg->addWidget(chkUsePrev, 0, 0, 1, 2);
    pg->addWidget(rbPrevValueBelow, 1, 0);
    pg->addWidget(sePrevValueBelow, 1, 1);
    pg->addWidget(rbPrevValueAbove, 2, 0);
    pg->addWidget(sePrevValueAbove, 2, 1);
    pg->addWidget(chkPrevMinThick, 3, 0);
    pg->addWidget(sePrevMinThick, 3, 1);
    pg->addWidget(chkPrevMaxThick, 4, 0);
    pg->addWidget(sePrevMaxThick, 4, 1);
    root->addWidget(prev);
    root->addWidget(LLWizardDirection(rbBottomUp, rbTopDown));
    // This list holds the buttons that UpdateEnabled reads. A new check box with a dependent spin
    // box has to be added both here and there, or its spin box will not follow the tick. The
    // direction buttons are left out because no control depends on them.
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{rbValueBelow, rbValueAbove, chkMinThick, chkMaxThick, chkUsePrev,
                                                  rbPrevValueBelow, rbPrevValueAbove, chkPrevMinThick, chkPrevMaxThick})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

// Loads no data and only matches the enabled states to the current ticks. The wizard's constructor
// calls it once.
void TfrmThemesLLODVSearchFrameView::Initialize()
{
    UpdateEnabled();
}

// Recomputes the states from the buttons instead of tracking changes, so it can be called at any
// time and repeatedly. A previous layer spin box needs both the master tick and its own: with
// chkPrevMinThick ticked and chkUsePrev not, sePrevMinThick stays disabled.
void TfrmThemesLLODVSearchFrameView::UpdateEnabled()
{
    seValueBelow->setEnabled(rbValueBelow->isChecked());
    seValueAbove->setEnabled(rbValueAbove->isChecked());
    seMinThick->setEnabled(chkMinThick->isChecked());
    seMaxThick->setEnabled(chkMaxThick->isChecked());
    const bool prev = chkUsePrev->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{rbPrevValueBelow, rbPrevValueAbove, chkPrevMinThick, chkPrevMaxThick})
        w->setEnabled(prev);
    sePrevValueBelow->setEnabled(prev && rbPrevValueBelow->isChecked());
    sePrevValueAbove->setEnabled(prev && rbPrevValueAbove->isChecked());
    sePrevMinThick->setEnabled(prev && chkPrevMinThick->isChecked());
    sePrevMaxThick->setEnabled(prev && chkPrevMaxThick->isChecked());
}

// Copies the controls into the filter but leaves the object name and the result point mode to
// RunSearch. There is no failing path, so the result is always true.
bool TfrmThemesLLODVSearchFrameView::GetValues(TLLODVSearch &F) const
{
    F.ATargetLayerResIsbelow = rbValueBelow->isChecked();
    // One number is passed on and the flag tells how to read it: the start values give 50 with the
    // flag true, and switching to above gives 100 with the flag false.
    F.ATargetLayerResistivity = F.ATargetLayerResIsbelow ? seValueBelow->value() : seValueAbove->value();
    // A limit that is not ticked is written as an open bound, -1 or LLOpenMax, and the number left
    // in the disabled box is dropped. Ticking only the minimum, with 5 in it, gives the range 5 to
    // LLOpenMax.
    F.ATargetLayerMinThickness = chkMinThick->isChecked() ? seMinThick->value() : -1;
    F.ATargetLayerMaxThickness = chkMaxThick->isChecked() ? seMaxThick->value() : LLOpenMax;
    F.AUsePrevProps = chkUsePrev->isChecked();
    F.APrevLayerResIsbelow = rbPrevValueBelow->isChecked();
    // The previous layer's value and flag are filled in even when AUsePrevProps is false, while
    // its thickness limits then fall back to open bounds. Code that reads the filter has to look
    // at AUsePrevProps first.
    F.APreviousLayerResistivity = F.APrevLayerResIsbelow ? sePrevValueBelow->value() : sePrevValueAbove->value();
    F.APrevLayerMinThickness = F.AUsePrevProps && chkPrevMinThick->isChecked() ? sePrevMinThick->value() : -1;
    F.APrevLayerMaxThickness = F.AUsePrevProps && chkPrevMaxThick->isChecked() ? sePrevMaxThick->value() : LLOpenMax;
    F.ASearchTopDown = rbTopDown->isChecked();
    return true;
}

// ---------------------------------------------------------------- single lithology frame

TfrmThemesLLWellSearchFrameView::TfrmThemesLLWellSearchFrameView(QWidget *AParent) : QWidget(AParent)
{
    // Built like the model page, with symbol lists in place of resistivity values. The combo boxes
    // stay empty until Initialize is called with the symbols of the chosen wells.
    auto *root = new QVBoxLayout(this);
    auto *target = new QGroupBox(QStringLiteral("Target Layer Properties"));
    auto *tg = new QGridLayout(target);
    cbSymbol = new QComboBox;
    chkMinThick = new QCheckBox(QStringLiteral("Min. Thickness"));
    chkMaxThick = new QCheckBox(QStringLiteral("Max. Thickness"));
    seMinThick = LLWizardSpin(0);
    seMaxThick = LLWizardSpin(100);
    tg->addWidget(new QLabel(QStringLiteral("Well Symbol")), 0, 0);
    tg->addWidget(cbSymbol, 0, 1);
    tg->addWidget(chkMinThick, 1, 0);
    tg->addWidget(seMinThick, 1, 1);
    tg->addWidget(chkMaxThick, 2, 0);
    tg->addWidget(seMaxThick, 2, 1);
    root->addWidget(target);
    auto *prev = new QGroupBox(QStringLiteral("Previous Layer Properties"));
    auto *pg = new QGridLayout(prev);
    chkUsePrev =
        new QCheckBox(QStringLiteral("Use Previous Layer Properties (Above or Below Depending on Search Dir.)"));
    cbPrevSymbol = new QComboBox;
    chkPrevMinThick = new QCheckBox(QStringLiteral("Min. Thickness"));
    chkPrevMaxThick = new QCheckBox(QStringLiteral("Max. Thickness"));
    sePrevMinThick = LLWizardSpin(0);
    sePrevMaxThick = LLWizardSpin(100);
    pg->addWidget(chkUsePrev, 0, 0, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("Well Symbol")), 1, 0);
    pg->addWidget(cbPrevSymbol, 1, 1);
    pg->addWidget(chkPrevMinThick, 2, 0);
    pg->addWidget(sePrevMinThick, 2, 1);
    pg->addWidget(chkPrevMaxThick, 3, 0);
    pg->addWidget(sePrevMaxThick, 3, 1);
    root->addWidget(prev);
    root->addWidget(LLWizardDirection(rbBottomUp, rbTopDown));
    for (QCheckBox *b : {chkMinThick, chkMaxThick, chkUsePrev, chkPrevMinThick, chkPrevMaxThick})
        connect(b, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

// Refills both combo boxes from one symbol list and selects the first entry, so an earlier choice
// is lost when Next on the Input Object page is pressed again. A null list is accepted and leaves
// the page as empty as a list without symbols.
void TfrmThemesLLWellSearchFrameView::Initialize(const TqmSymbols *ASymbols)
{
    FCodes.clear();
    cbSymbol->clear();
    cbPrevSymbol->clear();
    for (int i = 0; ASymbols && i < ASymbols->Count(); ++i) {
        const TqmSymbol *s = ASymbols->Items(i);
        const QString text =
            s->GetLegendText(TqmSymbolFieldTypes{TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText});
        // Row i of both combo boxes belongs to entry i of FCodes. The three must be filled in
        // step, because GetValues finds the code by row and not from the displayed text.
        FCodes << s->Code();
        cbSymbol->addItem(text);
        cbPrevSymbol->addItem(text);
    }
    cbSymbol->setCurrentIndex(FCodes.isEmpty() ? -1 : 0);
    cbPrevSymbol->setCurrentIndex(FCodes.isEmpty() ? -1 : 0);
    UpdateEnabled();
}

// Changes only the enabled states. Ticks and numbers are kept, so switching chkUsePrev off and on
// again brings back the earlier previous layer settings.
void TfrmThemesLLWellSearchFrameView::UpdateEnabled()
{
    seMinThick->setEnabled(chkMinThick->isChecked());
    seMaxThick->setEnabled(chkMaxThick->isChecked());
    const bool prev = chkUsePrev->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cbPrevSymbol, chkPrevMinThick, chkPrevMaxThick})
        w->setEnabled(prev);
    sePrevMinThick->setEnabled(prev && chkPrevMinThick->isChecked());
    sePrevMaxThick->setEnabled(prev && chkPrevMaxThick->isChecked());
}

bool TfrmThemesLLWellSearchFrameView::GetValues(TLLWellSearch &F) const
{
    // An empty combo box has index -1, and QStringList::value then returns an empty string where
    // an indexed access would go out of range. The filter gets an empty code in that case.
    F.ATargetLayerCode = FCodes.value(cbSymbol->currentIndex());
    F.ATargetLayerMinThickness = chkMinThick->isChecked() ? seMinThick->value() : -1;
    F.ATargetLayerMaxThickness = chkMaxThick->isChecked() ? seMaxThick->value() : LLOpenMax;
    F.AUsePrevProps = chkUsePrev->isChecked();
    F.APreviousLayerCode = FCodes.value(cbPrevSymbol->currentIndex());
    F.APrevLayerMinThickness = F.AUsePrevProps && chkPrevMinThick->isChecked() ? sePrevMinThick->value() : -1;
    F.APrevLayerMaxThickness = F.AUsePrevProps && chkPrevMaxThick->isChecked() ? sePrevMaxThick->value() : LLOpenMax;
    F.ASearchTopDown = rbTopDown->isChecked();
    return true;
}

// ---------------------------------------------------------------- the wizard

TfrmThemesLLWizardView::TfrmThemesLLWizardView(QWidget *AOwner, const QStringList &AODVModels,
                                               const QStringList &AWells, const QStringList &AGroupList,
                                               TLLGetCSVPersister AOnGetCSVPersister,
                                               TLLWellThemeExeCallBack AOnExecuteWellThemeCalculation,
                                               TLLODVThemeExeCallBack AOnExecutODVThemeCalculation,
                                               std::function<void()> AOnCancelThemeCalculation,
                                               TOnInsertAllPoints AOnInsertAllPoints)
    : QDialog(AOwner),
      FID(QUuid::createUuid()),
      FODVModels(AODVModels),
      FWells(AWells),
      FGroups(AGroupList),
      FSymbols(std::make_unique<TqmSymbols>()),
      FOnExecuteWellThemeCalculation(std::move(AOnExecuteWellThemeCalculation)),
      FOnExecuteODVThemeCalculation(std::move(AOnExecutODVThemeCalculation)),
      FOnCancelThemeCalculation(std::move(AOnCancelThemeCalculation)),
      FOnGetCSVPersister(std::move(AOnGetCSVPersister)),
      FOnInsertAllPoints(std::move(AOnInsertAllPoints))
{
    // The member is tested because the parameter was moved from in the initialiser list and no
    // longer holds a dependable value. In the editor's variant no finish page is built, so
    // frmNewObject stays null and PageFinish stays -1.
    const bool editor = !FOnGetCSVPersister;
    setObjectName(QStringLiteral("frmThemesLLWizardView"));
    setWindowTitle(QStringLiteral("Locate Layer Wizard"));
    auto *root = new QVBoxLayout(this);
    SetHelpContext(this, 20037);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    root->addWidget(Wizard);

    auto *welcome = new QPlainTextEdit;
    welcome->setReadOnly(true);
    for (const char *line : {"Using the wizard a new point dataset is created and added to the project.", "",
                             "By a searching through a series of 1D models (e.g. AEM models) or wells for",
                             "layers fulfilling specified filter setting a suite of layers are located. A",
                             "new point dataset is then created and populated with the coordinates",
                             "and elevation of either the top, middle or bottom of these layers."})
        welcome->appendPlainText(QString::fromLatin1(line));
    auto *need = new TThemeNeedPanel(TThemeNeed::LocateLayer, welcome);
    const int pNeed = Wizard->AddPage(
        need, QStringLiteral("Welcome"),
        QStringLiteral("This theme wizard facilitates the creation of a new point object, based on a 1D "
                       "model or well search for layers."));

    auto *start = new QGroupBox(QStringLiteral("Object Types Available"));
    auto *sl = new QVBoxLayout(start);
    rbWells = new QRadioButton(QStringLiteral("Wells (Single Lithology Filter Mode)"));
    rbWells->setObjectName(QStringLiteral("rbWells"));
    rbODVs = new QRadioButton(QStringLiteral("1D Models"));
    rbODVs->setObjectName(QStringLiteral("rbODVs"));
    rbWellGroup = new QRadioButton(QStringLiteral("Wells (Lithology Group Filter Mode)"));
    rbWellGroup->setObjectName(QStringLiteral("rbWellGroup"));
    for (QRadioButton *b : {rbWells, rbODVs, rbWellGroup})
        sl->addWidget(b);
    sl->addStretch(1);
    const int pStart = Wizard->AddPage(start, QStringLiteral("Object Type"),
                                       QStringLiteral("Select the object type to search through for generating the "
                                                      "theme"));

    auto *select = new QWidget;
    auto *sel = new QVBoxLayout(select);
    sel->addWidget(new QLabel(QStringLiteral("Available Objects:")));
    lbObject = new QListWidget;
    lbObject->setObjectName(QStringLiteral("lbObject"));
    sel->addWidget(lbObject);
    const int pSelect = Wizard->AddPage(select, QStringLiteral("Input Object"),
                                        QStringLiteral("Select the input object from the list below"));

    // The three search pages are all built here and only switched on or off later. Their page
    // numbers therefore stay fixed, and settings made on one survive a change of object type.
    frmODVSearch = new TfrmThemesLLODVSearchFrameView;
    PageODVSearch = Wizard->AddPage(frmODVSearch, QStringLiteral("ODV Search"),
                                    QStringLiteral("Setup the search filter for locating the layer"));
    frmWellSearch = new TfrmThemesLLWellSearchFrameView;
    PageWellSearch = Wizard->AddPage(frmWellSearch, QStringLiteral("Well Search"),
                                     QStringLiteral("Setup the search filter for locating the layer"));

    auto *group = new QWidget;
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(LLWizardDirection(rbGroupBottomUp, rbGroupTopDown));
    auto *totals = new QGroupBox(QStringLiteral("Target Layer Group"));
    auto *tl = new QGridLayout(totals);
    chkGroupMin = new QCheckBox(QStringLiteral("Total Min. Thickness"));
    chkGroupMax = new QCheckBox(QStringLiteral("Total Max. Thickness"));
    seGroupMin = LLWizardSpin(0);
    seGroupMax = LLWizardSpin(100);
    tl->addWidget(chkGroupMin, 0, 0);
    tl->addWidget(seGroupMin, 0, 1);
    tl->addWidget(chkGroupMax, 1, 0);
    tl->addWidget(seGroupMax, 1, 1);
    frmGroupLiths = new TFrameSelectOrderedList;
    tl->addWidget(frmGroupLiths, 2, 0, 1, 2);
    gl->addWidget(totals);
    PageWellGroups = Wizard->AddPage(group, QStringLiteral("Well Group Search"),
                                     QStringLiteral("Setup the search filter for locating the layer"));

    auto *output = new QWidget;
    auto *ol = new QVBoxLayout(output);
    auto *zBox = new QGroupBox(QStringLiteral("Point Elevation Value"));
    auto *zl = new QVBoxLayout(zBox);
    rbTopLayer = new QRadioButton(QStringLiteral("Top Layer"));
    rbMidLayer = new QRadioButton(QStringLiteral("Mid Layer"));
    rbBottomLayer = new QRadioButton(QStringLiteral("Bottom Layer"));
    rbTopLayer->setChecked(true);
    for (QRadioButton *b : {rbTopLayer, rbMidLayer, rbBottomLayer})
        zl->addWidget(b);
    ol->addWidget(zBox);
    frmOutput = new TfrmThemesPointOutputFrameView;
    ol->addWidget(frmOutput);
    ol->addStretch(1);
    PageOutput = Wizard->AddPage(output, QStringLiteral("Theme Output"), QStringLiteral("Select the theme output"));
    if (!editor) {
        auto *finish = new QGroupBox(QStringLiteral("XYZ Point Object "));
        auto *fl = new QVBoxLayout(finish);
        frmNewObject = new TFrame2;
        frmNewObject->Initialize(TekKvObjectType::otXYZPoints);
        fl->addWidget(frmNewObject);
        PageFinish = Wizard->AddPage(finish, QStringLiteral("Finish"),
                                     QStringLiteral("Enter a name for the created point object and press \"Finish\" "
                                                    "to execute the theme. "));
    } else {
        frmOutput->hide();
        // The output page ends the editor's wizard: Back, Finish and Cancel only.
        Wizard->SetPageEndsWizard(PageOutput, true);
    }
    // Until Next on the Object Type page has run, the model search is the one search page that is
    // enabled.
    Wizard->SetPageEnabled(PageODVSearch, true);
    Wizard->SetPageEnabled(PageWellSearch, false);
    Wizard->SetPageEnabled(PageWellGroups, false);
    frmODVSearch->Initialize();

    // Returning false keeps the wizard on the page. The checks for a missing choice and for a
    // project without such objects come first, so a refused Next leaves the later pages untouched.
    Wizard->Events(pStart).Next = [this] {
        if (!rbWells->isChecked() && !rbODVs->isChecked() && !rbWellGroup->isChecked()) {
            LLWizardInform("Please select an object type");
            return false;
        }
        // Both lithology modes work on wells, so anything but the 1D model choice counts as wells
        // here and in the list filled below.
        const bool wells = !rbODVs->isChecked();
        if (wells && FWells.isEmpty()) {
            LLWizardInform("There are no wells in this project. No such theme can be created.");
            return false;
        }
        if (!wells && FODVModels.isEmpty()) {
            LLWizardInform("There are no 1D models in this project. No such theme can be created.");
            return false;
        }
        // The three buttons exclude each other and one is known to be ticked, so exactly one
        // search page ends up enabled.
        Wizard->SetPageEnabled(PageODVSearch, rbODVs->isChecked());
        Wizard->SetPageEnabled(PageWellSearch, rbWells->isChecked());
        Wizard->SetPageEnabled(PageWellGroups, rbWellGroup->isChecked());
        // The list is rebuilt on each accepted Next, so it cannot keep names of the other object
        // kind after a change of type. Row 0 exists because the empty lists were refused above.
        lbObject->clear();
        lbObject->addItems(wells ? FWells : FODVModels);
        lbObject->setCurrentRow(0);
        return true;
    };
    need->GuardNext(*Wizard, pNeed);
    Wizard->Events(pSelect).Next = [this] {
        if (!lbObject->currentItem()) {
            LLWizardInform("Please select an object");
            return false;
        }
        if (rbODVs->isChecked())
            return true;
        // Cleared before the lookup, so that a name for which GetWells returns null gives an empty
        // symbol list and not the symbols of the object chosen before.
        FSymbols->Clear();
        if (TekKvWells *w = TObjHandlingUtils::GetWells(lbObject->currentItem()->text()))
            FSymbols->Assign(w->Symbols());
        if (rbWells->isChecked()) {
            frmWellSearch->Initialize(FSymbols.get());
        } else {
            // The group page gets the same code and text labels as the single lithology page, but
            // no separate code list is kept for it; RunSearch takes the codes out of the labels.
            // One null object is added per name to keep both lists equally long.
            TOrderedItems items;
            for (int i = 0; i < FSymbols->Count(); ++i) {
                items.Names << FSymbols->Items(i)->GetLegendText(
                    TqmSymbolFieldTypes{TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText});
                items.Objects.push_back(nullptr);
            }
            frmGroupLiths->Initialize(&items, 1, nullptr, false, true);
        }
        return true;
    };
    Wizard->Events(PageWellGroups).Next = [this] {
        if (!frmGroupLiths->Validate())
            return false;
        // The limits are compared only when both are ticked, and equal values are refused too: 0
        // and 100 pass, 100 and 100 do not.
        if (chkGroupMin->isChecked() && chkGroupMax->isChecked() && !(seGroupMin->value() < seGroupMax->value())) {
            LLWizardInform("Max thickness must be larger than min thickness.");
            return false;
        }
        return true;
    };
    if (!editor)
        Wizard->Events(PageOutput).Next = [this] { return !frmOutput->FileCSV().isEmpty(); };
    // The lambda outlives the constructor, so the local flag is captured by value. It is tested
    // first because frmNewObject is null in the editor's variant. A failed validation leaves the
    // dialog open, and accept is called only after RunSearch has returned.
    connect(Wizard, &TekWizardControl::FinishClicked, this, [this, editor] {
        if (!editor && !frmNewObject->Validate())
            return;
        RunSearch();
        accept();
    });
    // The callback runs before the dialog is rejected, and it may be empty.
    connect(Wizard, &TekWizardControl::CancelClicked, this, [this] {
        if (FOnCancelThemeCalculation)
            FOnCancelThemeCalculation();
        reject();
    });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    Wizard->SetActivePage(0);
}

// Runs for a finished as well as a cancelled wizard, so the settings are written either way. The
// controls still exist here, since Qt deletes child widgets later, in the base class destructor.
// It is defined in this file because FSymbols needs the complete TqmSymbols type.
TfrmThemesLLWizardView::~TfrmThemesLLWizardView()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfrmThemesLLWizardView::RunSearch()
{
    // Top is the fallback when neither of the other two buttons is ticked.
    const TLLLayerValue mode = rbBottomLayer->isChecked() ? TLLLayerValue::llBottom
                               : rbMidLayer->isChecked()  ? TLLLayerValue::llMiddle
                                                          : TLLLayerValue::llTop;
    const QString object = lbObject->currentItem() ? lbObject->currentItem()->text() : QString();
    // Stays null in the editor's variant, and the calculation then receives a null persister along
    // with the insert callback. Otherwise this local holds a reference until RunSearch returns, so
    // the raw pointer passed on is good during the call but must not be kept beyond it.
    std::shared_ptr<IPointPersister> persister;
    if (FOnGetCSVPersister && frmNewObject)
        FOnGetCSVPersister(frmOutput->FileCSV(), frmNewObject->GroupName(), frmNewObject->ObjectName(),
                           QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("ZSTD"),
                           QStringLiteral("V"), QStringLiteral("VSTD"), persister);
    // Models have their own filter type and callback, so this branch returns before the well
    // filter is built.
    if (rbODVs->isChecked()) {
        TLLODVSearch f;
        frmODVSearch->GetValues(f);
        f.AODVObjectName = object;
        f.AResultXYZPointValue = mode;
        if (FOnExecuteODVThemeCalculation)
            FOnExecuteODVThemeCalculation(f, persister.get(), FOnInsertAllPoints);
        return;
    }
    TLLWellSearch f;
    f.AWellObjectName = object;
    f.AResultMode = mode;
    if (rbWells->isChecked()) {
        frmWellSearch->GetValues(f);
    } else {
        // In group mode the filter comes from the wizard's own group controls and not from
        // frmWellSearch. The previous layer fields are not set here and keep the defaults of
        // TLLWellSearch.
        f.AGroupMode = true;
        for (const QString &item : frmGroupLiths->OutputItems())
            f.ATargetLayerCodeList << item.section(QLatin1Char('_'), 0, 0);
        f.ASearchTopDown = rbGroupTopDown->isChecked();
        // These bounds are meant for the total thickness of the group, with the same open values
        // as on the other pages when a box is not ticked.
        f.ATargetLayerMinThickness = chkGroupMin->isChecked() ? seGroupMin->value() : -1;
        f.ATargetLayerMaxThickness = chkGroupMax->isChecked() ? seGroupMax->value() : LLOpenMax;
    }
    if (FOnExecuteWellThemeCalculation)
        FOnExecuteWellThemeCalculation(f, persister.get(), FOnInsertAllPoints);
}
