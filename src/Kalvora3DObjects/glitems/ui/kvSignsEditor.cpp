/*
 * Edits a signs object through a tabbed dialog. SetKvSigns attaches the object and InitControls
 * loads it; Apply, OK and Refresh Data each run ValidateControls before ReadControls writes the
 * controls back. The list of text fields depends on the dataset chosen, so FillTextFieldNames
 * rebuilds it whenever the dataset frame reports a change. The font name and styles have no
 * control of their own and wait in FFontName and FFontStyles between FontClick and ReadControls.
 * The signs object isn't owned here, and the destructor tells it about the closing only if it
 * still names this dialog as its editor.
 */
#include "kvSignsEditor.h"
#include "qmFontDialog.h"

#include "kvDecorationWidgets.h"

#include "kvCylinderStacks.h"
#include "kvFitSurfaceLinks.h"
#include "kvDatasetFrames.h"
#include "kvDatasetTabular.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvSigns.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "kvSceneUi.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The default minimum of 0 keeps distances, heights, radii and the scale from going negative; a
// field that may be negative passes its own minimum.
QDoubleSpinBox *SignsEdFloat(QWidget *AParent, double AMin = 0, double AMax = 1e9)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setDecimals(2);
    return e;
}

} // namespace

TfKvSignsEditor::TfKvSignsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvSignsEditor"));
    setWindowTitle(QStringLiteral("Signs"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);
    // Returns only the form layout of the new page. The widgets below are created without a parent
    // because addRow hands them to the page.
    auto page = [this](const QString &ACaption, const QString &AName) {
        auto *w = new QWidget(pcMain);
        w->setObjectName(AName);
        pcMain->addTab(w, ACaption);
        return new QFormLayout(w);
    };
    QFormLayout *f = page(QStringLiteral("General"), QStringLiteral("tsGeneral"));
    eName = new QLineEdit;
    f->addRow(QStringLiteral("Name:"), eName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"));
    f->addRow(cbVisible);
    seMaxDist = SignsEdFloat(nullptr);
    f->addRow(QStringLiteral("Visible Distance:"), seMaxDist);
    cbSymbolType = new QComboBox;
    cbSymbolType->addItems({QStringLiteral("None"), QStringLiteral("House")});
    f->addRow(QStringLiteral("Symbol Type"), cbSymbolType);

    f = page(QStringLiteral("Fit To Surface"), QStringLiteral("tsFitToSurface"));
    cbSurface = new QComboBox;
    f->addRow(QStringLiteral("Surface:"), cbSurface);
    cbFitActive = new QCheckBox(QStringLiteral("Active"));
    f->addRow(cbFitActive);

    f = page(QStringLiteral("Background"), QStringLiteral("tsBackground"));
    cbBackVisible = new QCheckBox(QStringLiteral("Visible"));
    f->addRow(cbBackVisible);
    // APanel must be a member of the dialog, not a local: the click handlers keep its address and
    // read the pointer when clicked, long after this constructor has ended.
    auto colorRow = [this](QFormLayout *AForm, QFrame *&APanel) {
        auto *row = new QHBoxLayout;
        QFrame **panel = &APanel;
        APanel = new TekDecorationColorPanel(nullptr, [this, panel] { SelectColor(*panel); });
        auto *b = new QPushButton(QStringLiteral("Color"));
        connect(b, &QPushButton::clicked, this, [this, panel] { SelectColor(*panel); });
        row->addWidget(APanel);
        row->addWidget(b);
        AForm->addRow(row);
    };
    colorRow(f, pBackColor);

    f = page(QStringLiteral("Text"), QStringLiteral("tsText"));
    seTextHeight = SignsEdFloat(nullptr);
    // The background offset may be negative, unlike the height and the scale around it.
    seBackOffset = SignsEdFloat(nullptr, -1e9);
    seScale = SignsEdFloat(nullptr);
    f->addRow(QStringLiteral("Text Height:"), seTextHeight);
    f->addRow(QStringLiteral("Background Offset:"), seBackOffset);
    f->addRow(QStringLiteral("Scale:"), seScale);
    colorRow(f, pFontColor);
    bFont = new QPushButton(QStringLiteral("Font"));
    f->addRow(bFont);
    connect(bFont, &QPushButton::clicked, this, [this] { FontClick(); });

    f = page(QStringLiteral("Poles"), QStringLiteral("tsPoles"));
    cbPoleVisible = new QCheckBox(QStringLiteral("Visible"));
    f->addRow(cbPoleVisible);
    sePoleHeight = SignsEdFloat(nullptr);
    sePoleRadius = SignsEdFloat(nullptr);
    f->addRow(QStringLiteral("Height:"), sePoleHeight);
    f->addRow(QStringLiteral("Radius:"), sePoleRadius);

    f = page(QStringLiteral("Data"), QStringLiteral("tsData"));
    // Takes the page added last, so this must stay right after the page() call for Data and before
    // another page is added.
    tsData = pcMain->widget(pcMain->count() - 1);
    frDataset = new TfrKalvoraDataset;
    f->addRow(frDataset);
    cbTextField = new QComboBox;
    f->addRow(QStringLiteral("Text Field Name (in above dataset)"), cbTextField);
    // Another dataset has other fields, so the list is rebuilt at each change.
    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] { FillTextFieldNames(); });

    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    // The surfaces of the project.
    cbSurface->addItems(FitSurfaceNames());
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

// The settings are saved while the controls still exist. Exceptions are logged, since one that
// escaped a destructor would end the program.
TfKvSignsEditor::~TfKvSignsEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FKvSigns && FKvSigns->Editor() == this)
            FKvSigns->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvSignsEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvSignsEditor::SetKvSigns(TekKvSigns *AValue)
{
    FKvSigns = AValue;
    InitControls();
}

// Offers only integer and string fields as sign text. Without a tabular dataset, or with one that
// is not online, the list stays empty and ValidateControls then refuses it. Filling an empty combo
// box makes Qt select its first entry, so after a change of dataset the first field is the current
// one.
void TfKvSignsEditor::FillTextFieldNames()
{
    cbTextField->clear();
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset());
    if (!ds || !ds->GetOnLine())
        return;
    QStringList names;
    ds->GetFieldNames(names, TFieldTypeSet{TFieldType::ftInteger, TFieldType::ftWideString, TFieldType::ftString});
    cbTextField->addItems(names);
}

// Loads the controls from the object and does nothing without one. No loading flag is needed, as
// no control here writes to the object when its value changes.
void TfKvSignsEditor::InitControls()
{
    TekKvSigns *o = FKvSigns;
    if (!o)
        return;
    eName->setText(o->DisplayName());
    cbVisible->setChecked(o->Visible());
    seMaxDist->setValue(o->SignMaxDist);
    // Types other than 1 are shown as "None"; a stored 5 would therefore be written back as 0 by
    // ReadControls.
    cbSymbolType->setCurrentIndex(o->SignSymbolType == 1 ? 1 : 0);
    // MatchFixedString ignores case, so a stored "TOPO" finds "Topo". Without a match the index is
    // -1, the box is blank and ReadControls stores an empty surface name.
    const int s = cbSurface->findText(o->FitToSurfaceName, Qt::MatchFixedString);
    cbSurface->setCurrentIndex(s);
    cbFitActive->setChecked(o->FitToSurface);
    cbBackVisible->setChecked(o->SignBackVisible);
    SetDecorationPanelColor(pBackColor, o->SignBackColor);
    seTextHeight->setValue(o->SignTextHeight);
    seBackOffset->setValue(o->SignBackOffset);
    seScale->setValue(o->SignScale);
    SetDecorationPanelColor(pFontColor, o->FontColor);
    FFontName = o->FontName;
    FFontStyles = o->FontStyles;
    cbPoleVisible->setChecked(o->SignPoleVisible);
    sePoleHeight->setValue(o->SignPoleHeight);
    sePoleRadius->setValue(o->SignPoleRadius);
    frDataset->InitControls(o->DatasetName(), TekKvDatasetType::dstTabular);
    // The order matters: the dataset must be in the frame before its fields can be listed, and the
    // list must be filled before the stored field is looked up. A field that is not found gives
    // -1, which also clears Qt's automatic choice of the first entry.
    FillTextFieldNames();
    cbTextField->setCurrentIndex(cbTextField->findText(o->FieldNameText));
}

// Checks only the Data page and stops at the first problem.
bool TfKvSignsEditor::ValidateControls()
{
    // Brings the Data page to the front before setting the focus, because the user may be on
    // another page and would not see the control. Returning false lets each check end with a
    // single return.
    auto fail = [this](QWidget *AFocus, const QString &AText) {
        pcMain->setCurrentWidget(tsData);
        AFocus->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    // A dataset that is absent or offline leaves this list empty, so this message comes first in
    // those cases. The two checks below matter when the dataset disappears or goes offline after
    // the list was filled.
    if (cbTextField->currentText().isEmpty())
        return fail(cbTextField, QStringLiteral("Name of text field in dataset is missing!"));
    TekKvDataset *ds = frDataset->Dataset();
    if (!ds)
        return fail(frDataset->bSelect, QStringLiteral("Could not find tabular dataset!"));
    if (!ds->GetOnLine())
        return fail(frDataset->bSelect, QStringLiteral("Selected tabular dataset is not available!"));
    return true;
}

// Writes without validating; the three button handlers do that beforehand.
void TfKvSignsEditor::ReadControls()
{
    TekKvSigns *o = FKvSigns;
    if (!o)
        return;
    o->SetDisplayName(eName->text());
    o->SetVisible(cbVisible->isChecked());
    o->SignMaxDist = seMaxDist->value();
    o->SignSymbolType = cbSymbolType->currentIndex();
    o->FitToSurfaceName = cbSurface->currentText();
    o->FitToSurface = cbFitActive->isChecked();
    o->SignBackVisible = cbBackVisible->isChecked();
    o->SignBackColor = DecorationPanelColor(pBackColor);
    o->SignTextHeight = seTextHeight->value();
    o->SignBackOffset = seBackOffset->value();
    o->SignScale = seScale->value();
    o->FontColor = DecorationPanelColor(pFontColor);
    o->FontName = FFontName;
    o->FontStyles = FFontStyles;
    o->SignPoleVisible = cbPoleVisible->isChecked();
    o->SignPoleHeight = sePoleHeight->value();
    o->SignPoleRadius = sePoleRadius->value();
    o->SetDatasetName(frDataset->GetDatasetName());
    o->FieldNameText = cbTextField->currentText();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    // Must come last: most settings above are plain fields that trigger nothing when assigned, so
    // this call has to find them complete.
    o->UpdateCommonSettings();
}

void TfKvSignsEditor::ApplyClick()
{
    if (!FKvSigns || !ValidateControls())
        return;
    ReadControls();
    // The fit and the vertical scale depend on settings that ReadControls has just stored, such as
    // the surface name and the Active flag, so they are updated after it.
    FKvSigns->UpdateFit();
    FKvSigns->UpdateVerticalScale();
}

// Validates here although ApplyClick does so too, because ApplyClick returns nothing and this
// method must know whether it may close.
void TfKvSignsEditor::OKClick()
{
    if (!FKvSigns || !ValidateControls())
        return;
    ApplyClick();
    close();
}

void TfKvSignsEditor::RefreshDataClick()
{
    if (!FKvSigns || !ValidateControls())
        return;
    // The new dataset and field names have to be in the object before it reloads its data.
    ReadControls();
    FKvSigns->RefreshData();
}

// Recolours the panel only; the object receives the colour in ReadControls. Without a scene UI, or
// if AskColor returns false, the panel keeps its colour.
void TfKvSignsEditor::SelectColor(QFrame *APanel)
{
    TColor c = DecorationPanelColor(APanel);
    if ((SceneUi() && SceneUi()->AskColor(c)))
        SetDecorationPanelColor(APanel, c);
}

// Builds a QFont from the stored name and styles, lets the dialog change it in place and takes the
// result apart again. Cancelling returns before anything is stored, so name, styles and colour
// change together or not at all.
void TfKvSignsEditor::FontClick()
{
    QFont f(FFontName);
    f.setBold(FFontStyles.contains(TFontStyle::fsBold));
    f.setItalic(FFontStyles.contains(TFontStyle::fsItalic));
    f.setUnderline(FFontStyles.contains(TFontStyle::fsUnderline));
    f.setStrikeOut(FFontStyles.contains(TFontStyle::fsStrikeOut));
    // The size is not a sign setting (the text height is); the font's colour
    // is the font colour panel's.
    TColor color = DecorationPanelColor(pFontColor);
    if (!TqmFontDialog::Execute(this, f, TqmFontDialog::fdEffects | TqmFontDialog::fdColor, &color))
        return;
    const QFont &chosen = f;
    SetDecorationPanelColor(pFontColor, color);
    FFontName = chosen.family();
    // The set is emptied first, otherwise a style switched off in the dialog would remain: from
    // bold and italic to italic alone, fsBold has to go.
    FFontStyles.clear();
    if (chosen.bold())
        FFontStyles.insert(TFontStyle::fsBold);
    if (chosen.italic())
        FFontStyles.insert(TFontStyle::fsItalic);
    if (chosen.underline())
        FFontStyles.insert(TFontStyle::fsUnderline);
    if (chosen.strikeOut())
        FFontStyles.insert(TFontStyle::fsStrikeOut);
}
