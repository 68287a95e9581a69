/*
 * Lets the user edit one voxel model in a tabbed dialog, with side dialogs for a single slice and
 * for the octree. InitControls copies the model into the widgets and ReadControls copies them
 * back; FInitializing keeps signals fired by loading from counting as edits. The main form checks
 * its input, reads the controls and then rebuilds what its FMustUpdate flags ask for. Material
 * frames wait for Apply, while slice rows write a new position or active state to their slice at
 * once. SetKvVoxels has to come first, as it binds the frames to the model's materials and slice
 * lists.
 */
#include "kvVoxelsEditor.h"
#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"

#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvUserQuestion.h"
#include "kvVoxelEditParams.h"
#include "kvVoxels.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"
#include "qmVoxels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The colour scale editor and the symbol editor both keep their last folder under this key, each
// with a value name of its own.
const QString kVoxelsGeneralKey = QStringLiteral("\\GeneralSettings");
// First entry of the field combos, standing for an empty field name. FillField puts it at index 0,
// and ReadControls turns that index back into an empty string.
const QString kVoxelsNoField = QStringLiteral("(none)");
// Stands for "no limit" in the spin boxes: positions and margins run from minus to plus this
// value, distances and scales from 0 up to it.
constexpr double kVoxelsHuge = std::numeric_limits<double>::max();

QDoubleSpinBox *VoxelsSpin(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setRange(AMin, AMax);
    s->setSingleStep(AStep);
    s->setDecimals(ADecimals);
    return s;
}

void VoxelsPaintPanel(QFrame *AFrame, TColor AColor)
{
    QPalette p = AFrame->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    AFrame->setPalette(p);
    // A plain frame does not fill its own background, so without this the palette colour set above
    // would not show.
    AFrame->setAutoFillBackground(true);
}

// "Min Horizontal LOD:": its arrows double and halve the value.
class TVoxelsLodSpin : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Moves by factors of two instead of the single step: from 100, two steps up give 400 and one
    // step down gives 50. The sign of ASteps is the direction and its size the number of steps;
    // setValue then holds the result within the box's range.
    void stepBy(int ASteps) override
    {
        double v = value();
        for (int i = 0; i < std::abs(ASteps); ++i)
            v = ASteps > 0 ? v * 2 : v / 2;
        setValue(v);
    }
};

// A colour box that tells OnClick when the left button presses it.
class TVoxelsClickPanel : public QFrame
{
public:
    using QFrame::QFrame;
    // May stay empty; a left press then goes on to QFrame like a press of another button.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton && OnClick)
            OnClick();
        else
            QFrame::mousePressEvent(AEvent);
    }
};

// Starts the dialog with AColor and writes AColor only when the user accepts. A caller can
// therefore pass the value it is keeping: after a cancel it is unchanged and the result is false.
bool VoxelsPickColor(QWidget *AOwner, TColor &AColor)
{
    QColorDialog dialog(kv::toQColor(AColor), AOwner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AColor = kv::fromQColor(dialog.selectedColor());
    return true;
}

} // namespace

// ---------------------------------------------------------------- material frame

TfrKvVoxelsMaterialFrame::TfrKvVoxelsMaterialFrame(QWidget *AParent) : QGroupBox(QStringLiteral("Material"), AParent)
{
    // Builds one row per material mode, each a radio button with the controls that belong to it,
    // then the opacity and legend rows. No material is known yet, so the handlers for scale,
    // symbols and legend return until Bind has been called.
    auto *f = new QFormLayout(this);
    rbSingleColor = new QRadioButton(QStringLiteral("Single Color"), this);
    rbColorScale = new QRadioButton(QStringLiteral("Color Scale"), this);
    rbSymbols = new QRadioButton(QStringLiteral("Symbols"), this);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *r : {rbSingleColor, rbColorScale, rbSymbols})
        group->addButton(r);
    auto *h1 = new QHBoxLayout;
    pColor = new QFrame(this);
    pColor->setFrameShape(QFrame::Box);
    pColor->setFixedSize(24, 18);
    bColor = new QPushButton(QStringLiteral("Color..."), this);
    h1->addWidget(rbSingleColor);
    h1->addWidget(pColor);
    h1->addWidget(bColor);
    h1->addStretch();
    f->addRow(h1);
    auto *h2 = new QHBoxLayout;
    bColorScale = new QPushButton(QStringLiteral("Colors..."), this);
    cboColorScaleField = new QComboBox(this);
    h2->addWidget(rbColorScale);
    h2->addWidget(bColorScale);
    h2->addWidget(cboColorScaleField, 1);
    f->addRow(h2);
    auto *h3 = new QHBoxLayout;
    bSymbols = new QPushButton(QStringLiteral("Symbols..."), this);
    cboSymbolsField = new QComboBox(this);
    h3->addWidget(rbSymbols);
    h3->addWidget(bSymbols);
    h3->addWidget(cboSymbolsField, 1);
    f->addRow(h3);
    lAlpha = new QLabel(QStringLiteral("Opacity:"), this);
    seAlpha = VoxelsSpin(this, 0, 1, 0.1, 2);
    f->addRow(lAlpha, seAlpha);
    bLegend = new QPushButton(QStringLiteral("Show Legend"), this);
    f->addRow(bLegend);
    // The toggled signal also fires when InitControls checks a button from code, so the enabled
    // state follows loading as well as clicks. A switch of mode fires it for the button going off
    // and for the one coming on; the later call sees the final state.
    for (QRadioButton *r : {rbSingleColor, rbColorScale, rbSymbols})
        connect(r, &QRadioButton::toggled, this, [this] { EnableDisable(); });
    // A picked colour goes to FColor and the painted panel; the material itself gets it in
    // ReadControls.
    connect(bColor, &QPushButton::clicked, this, [this] {
        TColor c = FColor;
        if (VoxelsPickColor(this, c))
            SetPanelColor(c);
    });
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        if (!FMaterial)
            return;
        // The registry may be absent. The editor then starts in the current directory, and the
        // folder it ends in is not remembered.
        TqmRegistry *reg = ProgramRegistry();
        TfColorScaleEditor editor(this);
        editor.setWindowTitle(QStringLiteral("Color Scale Editor"));
        editor.SetLastDir(
            reg ? reg->GetValue(kVoxelsGeneralKey, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                : QDir::currentPath());
        // The editor receives the address of the material's own colour scale, unlike the single
        // colour, which this frame holds back in FColor. The symbol list below is passed in the
        // same way.
        editor.SetColorScale(&FMaterial->ColorScale());
        editor.SetMinValue(0);
        editor.SetMaxValue(0);
        editor.exec();
        if (reg)
            reg->SetValue(kVoxelsGeneralKey, QStringLiteral("LastDirColorScale"), editor.LastDir());
    });
    connect(bSymbols, &QPushButton::clicked, this, [this] {
        if (!FMaterial)
            return;
        TqmRegistry *reg = ProgramRegistry();
        TfSymbolsEditor editor(this);
        editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
        editor.SetLastDir(reg ? reg->GetValue(kVoxelsGeneralKey, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                              : QDir::currentPath());
        editor.SetSymbols(&FMaterial->Symbols());
        editor.exec();
        if (reg)
            reg->SetValue(kVoxelsGeneralKey, QStringLiteral("LastDirSymbols"), editor.LastDir());
    });
    connect(bLegend, &QPushButton::clicked, this, [this] {
        if (!FModel || !FMaterial)
            return;
        // A single colour has no legend, so neither branch runs in that mode, and EnableDisable
        // keeps the button disabled there too.
        if (rbColorScale->isChecked())
            FModel->ShowLegendColorScale(&FMaterial->ColorScale());
        else if (rbSymbols->isChecked())
            FModel->ShowLegendSymbols(&FMaterial->Symbols());
    });
}

// Keeps the three pointers and touches no control, so InitControls has to follow. The names are
// read through the pointer each time a combo is filled: the owner may change its list in place and
// call InitControls again without a new Bind, but the list must stay alive as long as the frame
// uses it.
void TfrKvVoxelsMaterialFrame::Bind(TekKvVoxels *AModel, TekKvVoxelMaterial *AMaterial, const QStringList *AFieldNames)
{
    FModel = AModel;
    FMaterial = AMaterial;
    FFieldNames = AFieldNames;
}

// Keeps FColor and the painted panel in step. ReadControls takes the colour from FColor, so
// painting the panel alone would lose the choice.
void TfrKvVoxelsMaterialFrame::SetPanelColor(TColor AColor)
{
    FColor = AColor;
    VoxelsPaintPanel(pColor, AColor);
}

// EnableDisable leaves the opacity controls alone, so the state set here lasts when the user
// changes the material mode.
void TfrKvVoxelsMaterialFrame::SetAlphaEnabled(bool AValue)
{
    lAlpha->setEnabled(AValue);
    seAlpha->setEnabled(AValue);
}

// Refills the combo with the no-field entry followed by the field names and selects AName. With
// the fields A and B the entries are 0 for no field, 1 for A and 2 for B; without a list only the
// first entry is there.
void TfrKvVoxelsMaterialFrame::FillField(QComboBox *ACombo, const QString &AName)
{
    ACombo->clear();
    ACombo->addItem(kVoxelsNoField);
    if (FFieldNames)
        ACombo->addItems(*FFieldNames);
    ACombo->setCurrentIndex(AName.isEmpty() ? 0 : ACombo->findText(AName));
}

void TfrKvVoxelsMaterialFrame::InitControls()
{
    if (!FMaterial)
        return;
    SetPanelColor(FMaterial->Color);
    switch (FMaterial->MaterialMode) {
    // A material without a mode is shown as a single colour, so the next ReadControls stores
    // mmColor for it.
    case TekVoxelMaterialMode::mmNone:
    case TekVoxelMaterialMode::mmColor: rbSingleColor->setChecked(true); break;
    case TekVoxelMaterialMode::mmColorScale: rbColorScale->setChecked(true); break;
    case TekVoxelMaterialMode::mmSymbols: rbSymbols->setChecked(true); break;
    }
    FillField(cboColorScaleField, FMaterial->FieldNameColorScale);
    FillField(cboSymbolsField, FMaterial->FieldNameSymbols);
    seAlpha->setValue(FMaterial->Alpha);
    // Needed although the radio buttons call it too: checking a button that is already checked
    // fires no signal, and the enabled state would then stay as it was.
    EnableDisable();
}

void TfrKvVoxelsMaterialFrame::ReadControls()
{
    if (!FMaterial)
        return;
    // The buttons are asked in turn, and mmNone results only when none of the three is checked.
    FMaterial->MaterialMode = rbSingleColor->isChecked()  ? TekVoxelMaterialMode::mmColor
                              : rbColorScale->isChecked() ? TekVoxelMaterialMode::mmColorScale
                              : rbSymbols->isChecked()    ? TekVoxelMaterialMode::mmSymbols
                                                          : TekVoxelMaterialMode::mmNone;
    FMaterial->Color = FColor;
    // Index 0 is the no-field entry and -1 means that nothing is selected; both are stored as an
    // empty name.
    auto field = [](const QComboBox *ACombo) {
        return ACombo->currentIndex() <= 0 ? QString() : ACombo->currentText();
    };
    FMaterial->FieldNameColorScale = field(cboColorScaleField);
    FMaterial->FieldNameSymbols = field(cboSymbolsField);
    FMaterial->Alpha = seAlpha->value();
}

void TfrKvVoxelsMaterialFrame::EnableDisable()
{
    // No checked button counts as single colour, so the colour controls are usable even before
    // InitControls has checked one.
    const bool single = rbSingleColor->isChecked() || (!rbColorScale->isChecked() && !rbSymbols->isChecked());
    pColor->setEnabled(single);
    bColor->setEnabled(single);
    bColorScale->setEnabled(rbColorScale->isChecked());
    cboColorScaleField->setEnabled(rbColorScale->isChecked());
    bSymbols->setEnabled(rbSymbols->isChecked());
    cboSymbolsField->setEnabled(rbSymbols->isChecked());
    bLegend->setEnabled(rbColorScale->isChecked() || rbSymbols->isChecked());
}

// ---------------------------------------------------------------- slice settings

namespace {

// "Voxel Slice Settings": position, step, opacity and margins of one slice.
class TfVoxelsEditorSliceSettings : public QDialog
{
public:
    // ASlice must be set and must outlive the dialog, because the handlers and InitControls use it
    // without a null check.
    TfVoxelsEditorSliceSettings(TekKvVoxelSlice *ASlice, QWidget *AParent) : QDialog(AParent), FSlice(ASlice)
    {
        setObjectName(QStringLiteral("fVoxelsEditorSliceSettings"));
        setWindowTitle(QStringLiteral("Voxel Slice Settings"));
        auto *v = new QVBoxLayout(this);
        auto *gp = new QGroupBox(QStringLiteral("Position"), this);
        auto *fp = new QFormLayout(gp);
        sePosition = VoxelsSpin(gp, -kVoxelsHuge, kVoxelsHuge, 10, 1);
        seIncrement = VoxelsSpin(gp, 0, kVoxelsHuge, 1, 1);
        fp->addRow(QStringLiteral("Position:"), sePosition);
        fp->addRow(QStringLiteral("Inc:"), seIncrement);
        v->addWidget(gp);
        auto *gm = new QGroupBox(QStringLiteral("Material"), this);
        auto *fm = new QFormLayout(gm);
        seOpacity = VoxelsSpin(gm, 0, 1, 0.1, 2);
        fm->addRow(QStringLiteral("Opacity:"), seOpacity);
        bAdvanced = new QPushButton(QStringLiteral("Advanced..."), gm);
        bAdvanced->setObjectName(QStringLiteral("bAdvanced"));
        fm->addRow(bAdvanced);
        // The button is bound to the same page key that AdvancedClick later asks the editor
        // registry for.
        KvBindCommand(bAdvanced, {TekKvObjectEditors::CapabilityKey(KvMaterialGeneralPageKey())});
        v->addWidget(gm);
        auto *gg = new QGroupBox(QStringLiteral("Geometry"), this);
        auto *fg = new QFormLayout(gg);
        const char *names[3] = {"Margin X:", "Margin Y:", "Margin Z:"};
        for (int i = 0; i < 3; ++i) {
            seMargin[i] = VoxelsSpin(gg, -kVoxelsHuge, kVoxelsHuge, 0.1, 3);
            fg->addRow(QString::fromLatin1(names[i]), seMargin[i]);
        }
        v->addWidget(gg);
        auto *h = new QHBoxLayout;
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setDefault(true);
        auto *apply = new QPushButton(QStringLiteral("Apply"), this);
        auto *close = new QPushButton(QStringLiteral("Close"), this);
        h->addStretch();
        h->addWidget(ok);
        h->addWidget(apply);
        h->addWidget(close);
        v->addLayout(h);
        // There is no FInitializing check here on purpose of loading: the increment set by
        // InitControls has to become the step of the position box as well. With an increment of 0
        // the position arrows have no effect.
        connect(seIncrement, &QDoubleSpinBox::valueChanged, this,
                [this](double AValue) { sePosition->setSingleStep(AValue); });
        // The position acts at once.
        connect(sePosition, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
            // While InitControls fills the box, its signal would otherwise write the loaded
            // position back to the slice, rounded to one decimal, and update the slice for
            // nothing.
            if (FInitializing)
                return;
            FSlice->Position = AValue;
            FSlice->UpdateSlice();
        });
        connect(ok, &QPushButton::clicked, this, [this] {
            Apply();
            accept();
        });
        connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
        // Closing drops the fields that were not applied. A position changed before that stays,
        // since its handler has already put it into the slice.
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        connect(bAdvanced, &QPushButton::clicked, this, [this] { AdvancedClick(); });
        // Comes after the widgets exist and before InitControls, so that the boxes end up with the
        // slice's own values.
        if (TqmRegistry *reg = ProgramRegistry())
            reg->GetValue(this);
        InitControls();
    }
    ~TfVoxelsEditorSliceSettings() override
    {
        // An exception that leaves a destructor ends the program, so a failure while saving is
        // logged and goes no further.
        try {
            if (TqmRegistry *reg = ProgramRegistry())
                reg->SetValue(this);
        } catch (...) {
            LogCaught(QStringLiteral("TfVoxelsEditorSliceSettings"), QStringLiteral("Destroy"));
        }
    }
    TfVoxelsEditorSliceSettings(const TfVoxelsEditorSliceSettings &) = delete;
    TfVoxelsEditorSliceSettings &operator=(const TfVoxelsEditorSliceSettings &) = delete;
    void InitControls()
    {
        FInitializing = true;
        seIncrement->setValue(FSlice->Increment);
        sePosition->setValue(FSlice->Position);
        seOpacity->setValue(FSlice->Material().FrontProperties().DiffuseAlpha());
        // The opacity can be changed only while the material blends by transparency; in other
        // modes the box still shows the value but is disabled.
        seOpacity->setEnabled(FSlice->Material().BlendingMode() == TBlendingMode::bmTransparency);
        const double margins[3] = {FSlice->MarginX, FSlice->MarginY, FSlice->MarginZ};
        for (int i = 0; i < 3; ++i)
            seMargin[i]->setValue(margins[i]);
        FInitializing = false;
    }
    // The material editor on the slice's material (general page only, no
    // colour or opacity); its apply rebuilds the slice.
    void AdvancedClick()
    {
        // The callback captures the slice and not the dialog, so it depends on nothing but the
        // slice staying alive.
        TekKvVoxelSlice *slice = FSlice;
        QObject *editor = KvObjectEditors().CreatePart<TGLMaterial>(KvMaterialGeneralPageKey(), &slice->Material(),
                                                                    [slice] { slice->UpdateSlice(); });
        if (!editor)
            return;
        // The scene's own dialog runner is preferred; without it the editor is run directly,
        // provided it is a QDialog. The delete below relies on either call returning only after
        // the editor has been closed.
        if (IekKvSceneUi *ui = SceneUi())
            ui->RunDialog(editor);
        else if (auto *d = qobject_cast<QDialog *>(editor))
            d->exec();
        delete editor;
        // The material editor works on the slice's own material, so the opacity and the blending
        // mode that enables its box are loaded again.
        InitControls();
    }
    // Writes all fields first and updates the slice last, so it is updated once with the complete
    // set of values. The position is written again here, though its own handler has normally
    // stored it before.
    void Apply()
    {
        FSlice->Position = sePosition->value();
        FSlice->Increment = seIncrement->value();
        FSlice->Material().FrontProperties().SetDiffuseAlpha(float(seOpacity->value()));
        FSlice->MarginX = seMargin[0]->value();
        FSlice->MarginY = seMargin[1]->value();
        FSlice->MarginZ = seMargin[2]->value();
        FSlice->UpdateSlice();
    }

    QDoubleSpinBox *sePosition = nullptr, *seIncrement = nullptr, *seOpacity = nullptr, *seMargin[3] = {};
    QPushButton *bAdvanced = nullptr;

private:
    TekKvVoxelSlice *FSlice;
    // True while InitControls fills the boxes; the position handler then leaves the slice alone.
    bool FInitializing = false;
};

} // namespace

// ---------------------------------------------------------------- slice rows

TfrVoxelSliceFrame::TfrVoxelSliceFrame(QWidget *AParent) : QFrame(AParent)
{
    // A row starts without a slice. Its owner calls SetVoxelSlice and then InitControls, and until
    // then the handlers that need a slice return at their null checks.
    setFrameShape(QFrame::StyledPanel);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    cbActive = new QCheckBox(QStringLiteral("Active"), this);
    cbActive->setToolTip(QStringLiteral("Activate"));
    sePosition = VoxelsSpin(this, -kVoxelsHuge, kVoxelsHuge, 10, 1);
    sePosition->setToolTip(QStringLiteral("Position"));
    seIncrement = VoxelsSpin(this, 0, kVoxelsHuge, 1, 1);
    seIncrement->setToolTip(QStringLiteral("Increment"));
    bSettings = new QPushButton(QStringLiteral("..."), this);
    bSettings->setToolTip(QStringLiteral("Settings"));
    iRemove = new QPushButton(QStringLiteral("X"), this);
    iRemove->setToolTip(QStringLiteral("Remove"));
    h->addWidget(cbActive);
    h->addWidget(new QLabel(QStringLiteral("Pos:"), this));
    h->addWidget(sePosition, 1);
    h->addWidget(new QLabel(QStringLiteral("Inc:"), this));
    h->addWidget(seIncrement);
    h->addWidget(bSettings);
    h->addWidget(iRemove);
    connect(cbActive, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(sePosition, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
    // Here only the step of the position box changes. The increment itself reaches the slice with
    // the next ReadControls, either through Changed or when the form is applied.
    connect(seIncrement, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { sePosition->setSingleStep(AValue); });
    connect(bSettings, &QPushButton::clicked, this, [this] {
        if (!FSlice)
            return;
        TfVoxelsEditorSliceSettings dialog(FSlice, this);
        dialog.exec();
        // The dialog edits the same slice, so the row loads position and increment again to show
        // what was changed there.
        InitControls();
    });
    connect(iRemove, &QPushButton::clicked, this, [this] { Remove(); });
}

void TfrVoxelSliceFrame::InitControls()
{
    if (!FSlice)
        return;
    // Without the flag, checking the Active box would fire Changed, and ReadControls would
    // overwrite the slice's position with the old number in the box before the right one had been
    // loaded.
    FInitializing = true;
    cbActive->setChecked(FSlice->Active);
    seIncrement->setValue(FSlice->Increment);
    sePosition->setValue(FSlice->Position);
    FInitializing = false;
}

void TfrVoxelSliceFrame::ReadControls()
{
    if (!FSlice)
        return;
    FSlice->Active = cbActive->isChecked();
    FSlice->Position = sePosition->value();
    FSlice->Increment = seIncrement->value();
}

// Serves the Active box and the position box: the whole row is written and its slice updated at
// once, with no wait for Apply. A row whose slice has been taken away does nothing.
void TfrVoxelSliceFrame::Changed()
{
    if (FInitializing || !FSlice)
        return;
    ReadControls();
    FSlice->UpdateSlice();
}

void TfrVoxelSliceFrame::Remove()
{
    // The owner comes first: its callback unlinks the row and deletes the slice while the row
    // still exists.
    if (OnBeforeFree)
        OnBeforeFree(this);
    hide();
    // This runs inside the click signal of a button that belongs to the row, so deleting the row
    // here would destroy the sender in the middle of its signal. The event loop deletes it later,
    // and hide takes it off the screen until then.
    deleteLater();
}

TfrVoxelSlicesFrame::TfrVoxelSlicesFrame(QWidget *AParent) : QFrame(AParent)
{
    auto *v = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    // Lets the inner widget follow the width of the scroll area, so the rows use the room there
    // is.
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    FRowsLayout = new QVBoxLayout(inner);
    bAddSlice = new QPushButton(QStringLiteral("Add"), inner);
    bAddSlice->setToolTip(QStringLiteral("Add slice"));
    FRowsLayout->addWidget(bAddSlice, 0, Qt::AlignLeft);
    FRowsLayout->addStretch();
    scroll->setWidget(inner);
    v->addWidget(scroll);
    connect(bAddSlice, &QPushButton::clicked, this, [this] { AddSlice(); });
}

// Throws the present rows away and builds one per slice in list order. Without a slice list the
// frame is left with the Add button alone.
void TfrVoxelSlicesFrame::InitControls()
{
    for (TfrVoxelSliceFrame *row : FRows) {
        // Only the widget is removed here; the slice behind it stays in the list and gets a new
        // row below.
        row->OnBeforeFree = nullptr;
        delete row;
    }
    FRows.clear();
    if (!FSlices)
        return;
    for (int i = 0; i < FSlices->Count(); ++i) {
        auto *row = new TfrVoxelSliceFrame(this);
        row->setObjectName(QStringLiteral("Frame") + QString::number(i));
        row->SetVoxelSlice(FSlices->GetItem(i));
        // Called from the row's Remove. The slice pointer is fetched before the row is cut off
        // from it. The row then leaves FRows, so that InitControls and ReadControls no longer
        // touch a widget waiting for deletion, and the slice is deleted last, when this row no
        // longer refers to it.
        row->OnBeforeFree = [this](TfrVoxelSliceFrame *ARow) {
            TekKvVoxelSlice *slice = ARow->VoxelSlice();
            ARow->SetVoxelSlice(nullptr);
            std::erase(FRows, ARow);
            if (FSlices && slice)
                FSlices->DeleteSlice(slice);
        };
        // Inserting at i keeps the rows above the Add button: with two slices the layout holds the
        // rows at 0 and 1, the button at 2 and the stretch at 3.
        FRowsLayout->insertWidget(i, row);
        row->InitControls();
        FRows.push_back(row);
    }
}

void TfrVoxelSlicesFrame::ReadControls()
{
    for (TfrVoxelSliceFrame *row : FRows)
        row->ReadControls();
}

void TfrVoxelSlicesFrame::AddSlice()
{
    if (!FSlices)
        return;
    TekKvVoxelSlice *slice = FSlices->AddNew();
    // Rebuilds the rows so that the new slice gets one. This is possible within the click of the
    // Add button because the button is not part of a row and survives the rebuild.
    InitControls();
    slice->UpdateSlice();
}

// ---------------------------------------------------------------- advanced

TfKvVoxelsEditorAdvanced::TfKvVoxelsEditorAdvanced(TekKvVoxels *AModel, QWidget *AParent)
    : QDialog(AParent), FModel(AModel)
{
    // The dialog reads and writes the voxels of AModel directly, so the model must be set and must
    // outlive it. Nothing is written until OK or Apply is pressed.
    setObjectName(QStringLiteral("fKvVoxelsEditorAdvanced"));
    setWindowTitle(QStringLiteral("Voxels Advanced"));
    auto *v = new QVBoxLayout(this);
    auto *gc = new QGroupBox(QStringLiteral("Octree Center"), this);
    auto *fc = new QFormLayout(gc);
    seCenterX = VoxelsSpin(gc, -kVoxelsHuge, kVoxelsHuge, 100, 3);
    seCenterY = VoxelsSpin(gc, -kVoxelsHuge, kVoxelsHuge, 100, 3);
    seCenterZ = VoxelsSpin(gc, -kVoxelsHuge, kVoxelsHuge, 1, 3);
    fc->addRow(QStringLiteral("X:"), seCenterX);
    fc->addRow(QStringLiteral("Y:"), seCenterY);
    fc->addRow(QStringLiteral("Z:"), seCenterZ);
    v->addWidget(gc);
    auto *gg = new QGroupBox(QStringLiteral("Octree Geometry"), this);
    auto *fg = new QFormLayout(gg);
    seMaxVoxelCount = new QSpinBox(gg);
    // The lower bound of 1 here and for the ratio below keeps zero and negative numbers from being
    // entered.
    seMaxVoxelCount->setRange(1, std::numeric_limits<int>::max());
    seRootRatio = new QSpinBox(gg);
    seRootRatio->setRange(1, std::numeric_limits<int>::max());
    fg->addRow(QStringLiteral("Max Voxels Per Node:"), seMaxVoxelCount);
    fg->addRow(QStringLiteral("Node Width/Height Ratio:"), seRootRatio);
    v->addWidget(gg);
    auto *h = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    h->addStretch();
    h->addWidget(bOK);
    h->addWidget(bApply);
    h->addWidget(bClose);
    v->addLayout(h);
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    InitControls();
}

TfKvVoxelsEditorAdvanced::~TfKvVoxelsEditorAdvanced()
{
    // Saving may throw, and an exception must not leave a destructor, so it is caught and logged
    // here.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvVoxelsEditorAdvanced"), QStringLiteral("Destroy"));
    }
}

void TfKvVoxelsEditorAdvanced::InitControls()
{
    TqmVoxels &t = FModel->Voxels();
    seCenterX->setValue(t.CenterX());
    seCenterY->setValue(t.CenterY());
    seCenterZ->setValue(t.CenterZ());
    seMaxVoxelCount->setValue(t.MaxVoxelCount());
    seRootRatio->setValue(t.RootRatio());
    // While the model is in an edit session the child widgets are disabled, apart from OK and
    // Close. OK then merely closes the dialog, because Apply returns at once. The search covers
    // nested widgets, so the boxes inside the groups are reached too.
    const bool free = !FModel->Editing();
    for (QWidget *w : findChildren<QWidget *>())
        if (w != bClose)
            w->setEnabled(free || w == bOK);
}

void TfKvVoxelsEditorAdvanced::Apply()
{
    // The session is tested again here and not only in InitControls, since OK stays enabled during
    // one.
    if (FModel->Editing())
        return;
    TqmVoxels &t = FModel->Voxels();
    t.SetCenterX(seCenterX->value());
    t.SetCenterY(seCenterY->value());
    t.SetCenterZ(seCenterZ->value());
    t.SetMaxVoxelCount(seMaxVoxelCount->value());
    t.SetRootRatio(seRootRatio->value());
    // The callback comes after the five values are stored, because the main form uses it to
    // rebuild the tree from them.
    if (OnApply)
        OnApply();
}

// ---------------------------------------------------------------- the form

TfKvVoxelsEditor::TfKvVoxelsEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditor"));
    setWindowTitle(QStringLiteral("Voxels"));
    // The form deletes itself when it is closed, so it has to be created with new, and a pointer
    // kept to it is invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain, 1);
    // Adds its tabs to pcMain, which must exist by now.
    BuildPages();
    auto *buttons = new QHBoxLayout;
    bRefresh = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(bRefresh);
    buttons->addStretch();
    buttons->addWidget(bApply);
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    // A failed check keeps the form open, so nothing typed is lost.
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (Apply())
            close();
    });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshData(); });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // An edit session can start or end while the form is open, and the locked controls follow
    // these two messages. One may arrive before a model is set; EnableDisable returns in that
    // case.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr, qintptr) {
        if (AMsg == KvMsgEditSessionStarted || AMsg == KvMsgEditSessionEnded)
            EnableDisable();
    });
    // Set after the registry has been read, so the form opens on its first page.
    pcMain->setCurrentIndex(0);
}

TfKvVoxelsEditor::~TfKvVoxelsEditor()
{
    try {
        // Done first, so that no message reaches the form while it is being taken down. As the
        // calls share one try block, a failure in one of them skips those after it and is logged.
        UnregisterMessageWindow(this);
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        // The form may never have been given a model, or may have been set to null, and then there
        // is nobody to tell.
        if (FKvVoxels)
            FKvVoxels->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvVoxelsEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvVoxelsEditor::BuildPages()
{
    // Creates one page and stores it in the member passed by reference, using the member's name as
    // object name. The order of the calls below is the order of the tabs.
    auto page = [this](QWidget *&APage, const char *AName, const QString &ACaption) {
        APage = new QWidget(pcMain);
        APage->setObjectName(QString::fromLatin1(AName));
        pcMain->addTab(APage, ACaption);
    };
    page(tsGeneral, "tsGeneral", QStringLiteral("General"));
    page(tsData, "tsData", QStringLiteral("Data"));
    page(tsVoxelPoints, "tsVoxelPoints", QStringLiteral("Voxel Points"));
    page(tsVoxelCubes, "tsVoxelCubes", QStringLiteral("Voxel Cubes"));
    page(tsOctree, "tsOctree", QStringLiteral("Octree"));
    page(tsSlices, "tsSlices", QStringLiteral("Slices"));
    page(tsProfile, "tsProfile", QStringLiteral("Profile"));

    auto *fg = new QFormLayout(tsGeneral);
    leName = new QLineEdit(tsGeneral);
    fg->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
    fg->addRow(cbVisible);
    mRemark = new QPlainTextEdit(tsGeneral);
    connect(mRemark, &QPlainTextEdit::textChanged, this, [this] {
        // Holds the remark at 255 characters. Setting the text fires this handler again: with 300
        // characters the first call cuts to 255, and the nested one finds 255, does nothing and so
        // ends the recursion.
        if (mRemark->toPlainText().size() > 255)
            mRemark->setPlainText(mRemark->toPlainText().left(255));
    });
    fg->addRow(QStringLiteral("Remark:"), mRemark);
    cbEditorBlocked = new QCheckBox(QStringLiteral("Not Editable"), tsGeneral);
    cbEditorBlocked->setToolTip(QStringLiteral("Block editing this object"));
    fg->addRow(cbEditorBlocked);

    auto *fd = new QVBoxLayout(tsData);
    frDataset = new TfrKalvoraDataset(tsData);
    fd->addWidget(frDataset);
    bExport = new QPushButton(QStringLiteral("Export To File..."), tsData);
    bExport->setToolTip(QStringLiteral("Export snapshot"));
    fd->addWidget(bExport, 0, Qt::AlignLeft);
    fd->addStretch();
    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] {
        // InitControls sets the dataset as well. Without this check, opening the form would count
        // as choosing another dataset, and the next Apply would rebuild the whole tree.
        if (!FInitializing)
            DatasetChanged();
    });
    connect(bExport, &QPushButton::clicked, this, [this] { ExportClick(); });

    auto *vp = new QVBoxLayout(tsVoxelPoints);
    cbPoints = new QCheckBox(QStringLiteral("Visible"), tsVoxelPoints);
    vp->addWidget(cbPoints);
    auto *fp = new QFormLayout;
    sePointSize = new QSpinBox(tsVoxelPoints);
    sePointSize->setRange(1, 100);
    sePointSize->setValue(5);
    fp->addRow(QStringLiteral("Size [pixels]:"), sePointSize);
    vp->addLayout(fp);
    frPointMaterial = new TfrKvVoxelsMaterialFrame(tsVoxelPoints);
    vp->addWidget(frPointMaterial);
    vp->addStretch();

    auto *vc = new QVBoxLayout(tsVoxelCubes);
    cbCubes = new QCheckBox(QStringLiteral("Visible"), tsVoxelCubes);
    cbCubesHideBehind = new QCheckBox(QStringLiteral("Hide Behind Camera"), tsVoxelCubes);
    vc->addWidget(cbCubes);
    vc->addWidget(cbCubesHideBehind);
    auto *fc = new QFormLayout;
    const char *scales[3] = {"Scale X:", "Scale Y:", "Scale Z:"};
    const char *margins[3] = {"Margin X:", "Margin Y:", "Margin Z:"};
    for (int i = 0; i < 3; ++i) {
        seCubeScale[i] = VoxelsSpin(tsVoxelCubes, 0, kVoxelsHuge, 0.01, 3);
        fc->addRow(QString::fromLatin1(scales[i]), seCubeScale[i]);
    }
    for (int i = 0; i < 3; ++i) {
        seCubeMargin[i] = VoxelsSpin(tsVoxelCubes, -kVoxelsHuge, kVoxelsHuge, 0.1, 3);
        fc->addRow(QString::fromLatin1(margins[i]), seCubeMargin[i]);
    }
    seCubeMaxDist = VoxelsSpin(tsVoxelCubes, 0, kVoxelsHuge, 100, 1);
    fc->addRow(QStringLiteral("Max Visible Distance:"), seCubeMaxDist);
    vc->addLayout(fc);
    frCubeMaterial = new TfrKvVoxelsMaterialFrame(tsVoxelCubes);
    vc->addWidget(frCubeMaterial);
    vc->addStretch();
    // The clicked signal fires for the user and not for setChecked, so loading the model does not
    // mark the cubes for an update.
    connect(cbCubes, &QCheckBox::clicked, this, [this] { FMustUpdateVoxelCubes = true; });

    auto *vo = new QVBoxLayout(tsOctree);
    cbNodeCubes = new QCheckBox(QStringLiteral("Visible"), tsOctree);
    cbNodeCubesHideBehind = new QCheckBox(QStringLiteral("Hide Behind Camera"), tsOctree);
    cbShowEmpty = new QCheckBox(QStringLiteral("Show Empty Nodes"), tsOctree);
    vo->addWidget(cbNodeCubes);
    vo->addWidget(cbNodeCubesHideBehind);
    vo->addWidget(cbShowEmpty);
    auto *fo = new QFormLayout;
    seVisiFactor = new QSpinBox(tsOctree);
    seVisiFactor->setRange(1, std::numeric_limits<int>::max());
    fo->addRow(QStringLiteral("Visible Distance Factor:"), seVisiFactor);
    seLodMin = new TVoxelsLodSpin(tsOctree);
    seLodMin->setRange(0, kVoxelsHuge);
    seLodMin->setDecimals(3);
    seLodMin->setToolTip(QStringLiteral("Maximum horizontal node size"));
    fo->addRow(QStringLiteral("Min Horizontal LOD:"), seLodMin);
    seNodeMinDist = VoxelsSpin(tsOctree, 0, kVoxelsHuge, 100, 1);
    fo->addRow(QStringLiteral("Min Visible Distance:"), seNodeMinDist);
    for (int i = 0; i < 3; ++i) {
        seNodeMargin[i] = VoxelsSpin(tsOctree, -kVoxelsHuge, kVoxelsHuge, 0.1, 3);
        fo->addRow(QString::fromLatin1(margins[i]), seNodeMargin[i]);
    }
    vo->addLayout(fo);
    auto *hm = new QHBoxLayout;
    // These two exclude each other because they share the page as parent. The radio buttons of the
    // material frame belong to that frame and form a set of their own.
    rbLines = new QRadioButton(QStringLiteral("Lines"), tsOctree);
    rbSolids = new QRadioButton(QStringLiteral("Solids"), tsOctree);
    hm->addWidget(rbLines);
    hm->addWidget(rbSolids);
    hm->addStretch();
    vo->addLayout(hm);
    frNodeMaterial = new TfrKvVoxelsMaterialFrame(tsOctree);
    vo->addWidget(frNodeMaterial);
    bAdvanced = new QPushButton(QStringLiteral("Advanced..."), tsOctree);
    vo->addWidget(bAdvanced, 0, Qt::AlignLeft);
    vo->addStretch();
    // Besides marking the node cubes for an update, the box decides whether Lines and Solids can
    // be used, so the enabled state is worked out again.
    connect(cbNodeCubes, &QCheckBox::clicked, this, [this] {
        FMustUpdateNodeCubes = true;
        EnableDisable();
    });
    connect(cbShowEmpty, &QCheckBox::clicked, this, [this] { FMustUpdateNodeCubes = true; });
    connect(bAdvanced, &QPushButton::clicked, this, [this] { ShowAdvanced(); });
    auto *vs = new QVBoxLayout(tsSlices);
    auto *tabs = new QTabWidget(tsSlices);
    frSlicesXY = new TfrVoxelSlicesFrame(tabs);
    frSlicesZX = new TfrVoxelSlicesFrame(tabs);
    frSlicesZY = new TfrVoxelSlicesFrame(tabs);
    tabs->addTab(frSlicesXY, QStringLiteral("Horizontal XY"));
    tabs->addTab(frSlicesZX, QStringLiteral("Vertical ZX"));
    tabs->addTab(frSlicesZY, QStringLiteral("Vertical ZY"));
    vs->addWidget(tabs);

    auto *vpr = new QVBoxLayout(tsProfile);
    auto *gn = new QGroupBox(QStringLiteral("Nodes"), tsProfile);
    auto *fn = new QFormLayout(gn);
    seProPercentFill = new QSpinBox(gn);
    seProPercentFill->setRange(10, 100);
    seProPercentFill->setSingleStep(10);
    seProOpacity = VoxelsSpin(gn, 0, 1, 0.1, 2);
    fn->addRow(QStringLiteral("Percent Fill:"), seProPercentFill);
    fn->addRow(QStringLiteral("Opacity:"), seProOpacity);
    vpr->addWidget(gn);
    auto *go = new QGroupBox(QStringLiteral("Outline"), tsProfile);
    auto *fo2 = new QFormLayout(go);
    cbProOutline = new QCheckBox(QStringLiteral("Visible"), go);
    fo2->addRow(cbProOutline);
    seProOutlineWidth = new QSpinBox(go);
    seProOutlineWidth->setRange(1, 100);
    fo2->addRow(QStringLiteral("Width:"), seProOutlineWidth);
    auto *hc = new QHBoxLayout;
    bProOutlineColor = new QPushButton(QStringLiteral("Color..."), go);
    // Kept in a variable of its own class because OnClick is not a member of QFrame.
    auto *outlinePanel = new TVoxelsClickPanel(go);
    pProOutlineColor = outlinePanel;
    pProOutlineColor->setFrameShape(QFrame::Box);
    pProOutlineColor->setFixedSize(24, 18);
    hc->addWidget(bProOutlineColor);
    hc->addWidget(pProOutlineColor);
    hc->addStretch();
    fo2->addRow(hc);
    vpr->addWidget(go);
    vpr->addStretch();
    // The button and the colour box both open the colour dialog.
    const auto pickOutlineColor = [this] {
        // The new colour is held in FProOutlineColor and reaches the model in ReadControls. After
        // a cancel neither the colour nor the box changes.
        if (VoxelsPickColor(this, FProOutlineColor))
            VoxelsPaintPanel(pProOutlineColor, FProOutlineColor);
    };
    connect(bProOutlineColor, &QPushButton::clicked, this, pickOutlineColor);
    outlinePanel->OnClick = pickOutlineColor;
}

// Binds the form to a model and loads it; RefreshData calls it again with the same model to reload
// the controls. With null the controls keep what they show, and Apply, RefreshData, ShowAdvanced
// and ExportClick do nothing.
void TfKvVoxelsEditor::SetKvVoxels(TekKvVoxels *AValue)
{
    FKvVoxels = AValue;
    if (AValue)
        InitControls();
}

void TfKvVoxelsEditor::InitControls()
{
    // Needs a model; SetKvVoxels calls this only when it has one.
    TekKvVoxels &m = *FKvVoxels;
    FInitializing = true;
    leName->setText(m.DisplayName());
    cbVisible->setChecked(m.Visible());
    mRemark->setPlainText(m.Remark());
    cbEditorBlocked->setChecked(m.EditorBlocked());
    frDataset->InitControls(m.DatasetName(), TekKvDatasetType::dstVoxels);
    // The form works on its own copies of both lists. Choosing another dataset thus changes the
    // model's lists only when ReadControls writes them back.
    FFieldNamesAll = m.FieldNamesAll();
    FFieldNamesNum = m.FieldNamesNum();
    cbPoints->setChecked(m.VoxelPoints()->Visible());
    // The box holds whole pixels: a size of 4.6 is shown as 5, and the next ReadControls stores 5.
    sePointSize->setValue(int(std::lround(m.VoxelPoints()->PointSize())));
    cbCubes->setChecked(m.VoxelCubes()->Visible());
    cbCubesHideBehind->setChecked(m.VoxelCubeHideBehind);
    const double scale[3] = {m.VoxelCubeScaleX, m.VoxelCubeScaleY, m.VoxelCubeScaleZ};
    const double cubeMargin[3] = {m.VoxelCubeMarginX, m.VoxelCubeMarginY, m.VoxelCubeMarginZ};
    const double nodeMargin[3] = {m.NodeCubeMarginX, m.NodeCubeMarginY, m.NodeCubeMarginZ};
    for (int i = 0; i < 3; ++i) {
        seCubeScale[i]->setValue(scale[i]);
        seCubeMargin[i]->setValue(cubeMargin[i]);
        seNodeMargin[i]->setValue(nodeMargin[i]);
    }
    seCubeMaxDist->setValue(m.VoxelCubeMaxDist);
    cbNodeCubes->setChecked(m.NodeCubes()->Visible());
    cbNodeCubesHideBehind->setChecked(m.NodeCubeHideBehind);
    seVisiFactor->setValue(int(std::lround(m.NodeCubeVisiFactor)));
    seLodMin->setValue(m.NodeCubeVisiLodMin);
    seNodeMinDist->setValue(m.NodeCubeMinDist);
    (m.NodeCubePolygonMode == TekVoxelBatch::pmLines ? rbLines : rbSolids)->setChecked(true);
    cbShowEmpty->setChecked(m.NodeCubeShowEmpty);
    // The three frames share the form's list of number fields by pointer, so DatasetChanged can
    // refill that list and merely call InitControls on them. Bind has to come first, because
    // InitControls of a frame returns when there is no material.
    frPointMaterial->Bind(&m, &m.VoxelPointMaterial(), &FFieldNamesNum);
    frCubeMaterial->Bind(&m, &m.VoxelCubeMaterial(), &FFieldNamesNum);
    frNodeMaterial->Bind(&m, &m.NodeCubeMaterial(), &FFieldNamesNum);
    for (TfrKvVoxelsMaterialFrame *f : {frPointMaterial, frCubeMaterial, frNodeMaterial})
        f->InitControls();
    // Opacity stays editable for the node cubes alone. The disabled boxes keep their values, which
    // ReadControls still writes back.
    frPointMaterial->SetAlphaEnabled(false);
    frCubeMaterial->SetAlphaEnabled(false);
    // The lists are handed over before InitControls, which makes one row for each slice it finds.
    frSlicesXY->SetVoxelSlices(&m.VoxelSlicesXY());
    frSlicesZX->SetVoxelSlices(&m.VoxelSlicesZX());
    frSlicesZY->SetVoxelSlices(&m.VoxelSlicesZY());
    for (TfrVoxelSlicesFrame *f : {frSlicesXY, frSlicesZX, frSlicesZY})
        f->InitControls();
    seProPercentFill->setValue(int(std::lround(m.ProNodesPercentFill)));
    seProOpacity->setValue(m.ProNodesOpacity);
    cbProOutline->setChecked(m.ProNodesOutline);
    seProOutlineWidth->setValue(m.ProNodesOutlineWidth);
    FProOutlineColor = m.ProNodesOutlineColor;
    VoxelsPaintPanel(pProOutlineColor, FProOutlineColor);
    // The controls now agree with the model, so no rebuild is due, whatever was marked before.
    FMustUpdateTree = FMustUpdateVoxelCubes = FMustUpdateNodeCubes = false;
    FInitializing = false;
    // Called last, when the node cube box has its loaded state, on which Lines and Solids depend.
    EnableDisable();
}

void TfKvVoxelsEditor::EnableDisable()
{
    if (!FKvVoxels)
        return;
    rbLines->setEnabled(cbNodeCubes->isChecked());
    rbSolids->setEnabled(cbNodeCubes->isChecked());
    // During an edit session the name, the visibility, the dataset, the node cube switch and
    // Refresh are locked. Apply, OK and the remaining settings can still be used.
    const bool free = !FKvVoxels->Editing();
    for (QWidget *w : std::initializer_list<QWidget *>{bRefresh, leName, cbVisible, frDataset, cbNodeCubes})
        w->setEnabled(free);
}

void TfKvVoxelsEditor::DatasetChanged()
{
    // The cast gives null when no dataset is chosen or when it is of another kind. In that case,
    // and when the dataset is not on line, the former field names stay in the combos.
    auto *ds = dynamic_cast<TekKvDatasetVoxels *>(frDataset->Dataset());
    if (ds && ds->GetOnLine()) {
        FFieldNamesAll.clear();
        FFieldNamesNum.clear();
        ds->GetFieldNames(FFieldNamesAll);
        ds->GetFieldNames(FFieldNamesNum, kv::fieldtypes::Numbers);
        for (TfrKvVoxelsMaterialFrame *f : {frPointMaterial, frCubeMaterial, frNodeMaterial})
            f->InitControls();
    }
    // Set even when the field names could not be read: the tree and the displays still belong to
    // the former dataset. The work itself waits for Apply.
    FMustUpdateTree = FMustUpdateVoxelCubes = FMustUpdateNodeCubes = true;
}

void TfKvVoxelsEditor::ReadControls()
{
    // Writes the whole form to the model without checking or rebuilding anything. Apply makes sure
    // beforehand that a model, a name and a dataset are there, and does the rebuilding afterwards.
    TekKvVoxels &m = *FKvVoxels;
    // Compared without outer blanks, so typing "Ore " over "Ore" is no change and the setter is
    // not called.
    if (leName->text().trimmed() != m.DisplayName())
        m.SetDisplayName(leName->text().trimmed());
    m.SetVisible(cbVisible->isChecked());
    m.SetEditorBlocked(cbEditorBlocked->isChecked());
    m.SetRemark(mRemark->toPlainText());
    m.SetDatasetName(frDataset->GetDatasetName());
    // The field names are stored along with the dataset name, so the model's lists fit the dataset
    // it now refers to.
    m.FieldNamesAll() = FFieldNamesAll;
    m.FieldNamesNum() = FFieldNamesNum;
    m.VoxelPoints()->SetPointSize(sePointSize->value());
    m.VoxelPoints()->SetVisible(cbPoints->isChecked());
    m.VoxelCubeScaleX = seCubeScale[0]->value();
    m.VoxelCubeScaleY = seCubeScale[1]->value();
    m.VoxelCubeScaleZ = seCubeScale[2]->value();
    m.VoxelCubeMarginX = seCubeMargin[0]->value();
    m.VoxelCubeMarginY = seCubeMargin[1]->value();
    m.VoxelCubeMarginZ = seCubeMargin[2]->value();
    m.VoxelCubes()->SetVisible(cbCubes->isChecked());
    m.VoxelCubeHideBehind = cbCubesHideBehind->isChecked();
    m.VoxelCubeMaxDist = seCubeMaxDist->value();
    m.NodeCubes()->SetVisible(cbNodeCubes->isChecked());
    m.NodeCubeHideBehind = cbNodeCubesHideBehind->isChecked();
    m.NodeCubeVisiFactor = seVisiFactor->value();
    m.NodeCubeVisiLodMin = seLodMin->value();
    m.NodeCubeMinDist = seNodeMinDist->value();
    m.NodeCubePolygonMode = rbLines->isChecked() ? TekVoxelBatch::pmLines : TekVoxelBatch::pmFill;
    m.NodeCubeShowEmpty = cbShowEmpty->isChecked();
    m.NodeCubeMarginX = seNodeMargin[0]->value();
    m.NodeCubeMarginY = seNodeMargin[1]->value();
    m.NodeCubeMarginZ = seNodeMargin[2]->value();
    for (TfrKvVoxelsMaterialFrame *f : {frPointMaterial, frCubeMaterial, frNodeMaterial})
        f->ReadControls();
    // The rows have written position and active state before; this call also brings in an
    // increment that was changed on its own.
    for (TfrVoxelSlicesFrame *f : {frSlicesXY, frSlicesZX, frSlicesZY})
        f->ReadControls();
    m.ProNodesPercentFill = seProPercentFill->value();
    m.ProNodesOpacity = seProOpacity->value();
    m.ProNodesOutline = cbProOutline->isChecked();
    m.ProNodesOutlineWidth = seProOutlineWidth->value();
    m.ProNodesOutlineColor = FProOutlineColor;
    // Refreshed once, after all fields are stored. The global object and its manager can each be
    // absent.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->RefreshTree();
}

// Checks the input, writes it and rebuilds, in that order. False means that a check failed and
// this call has changed nothing in the model; OK uses the result to decide whether the form may
// close.
bool TfKvVoxelsEditor::Apply()
{
    if (!FKvVoxels)
        return false;
    // Trimmed first, so a name made of blanks is refused like an empty one.
    if (leName->text().trimmed().isEmpty()) {
        AskUser(QStringLiteral("Enter object name"), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (frDataset->GetDatasetName().isEmpty()) {
        AskUser(QStringLiteral("Select a voxel dataset"), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return false;
    }
    ReadControls();
    TekKvVoxels &m = *FKvVoxels;
    // A due tree rebuild is followed by UpdateObjects, and the two smaller flags are then not
    // looked at. Only without it are the voxel cubes and the node cubes updated one by one, the
    // slices going along with the voxel cubes.
    if (FMustUpdateTree) {
        // The selection is cleared before the tree changes beneath it.
        m.Edit_UnSelectAll(false);
        m.Voxels().UpdateTree();
        m.UpdateObjects();
        FMustUpdateTree = false;
    } else {
        if (FMustUpdateVoxelCubes) {
            m.UpdateVoxelCubes();
            m.UpdateVoxelSlices();
        }
        if (FMustUpdateNodeCubes)
            m.UpdateNodeCubes();
    }
    // The materials and sizes reach every display.
    m.UpdateSettings();
    // The viewer and the manager hear of the change only now, when the model and its displays have
    // been updated.
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        g->RefreshCurrentViewer();
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->ObjectChanged(&m);
    }
    PostMessageToMainForm(2025, 1, 0);
    return true;
}

void TfKvVoxelsEditor::RefreshData()
{
    // Applying first lets the refresh work with the settings shown in the form, the chosen dataset
    // among them. A failed check stops the refresh. Apply also returns false without a model, so
    // FKvVoxels is known to be set below.
    if (!Apply())
        return;
    FKvVoxels->RefreshData();
    // Loads the controls again, so that they show whatever the refresh has changed in the model.
    SetKvVoxels(FKvVoxels);
}

void TfKvVoxelsEditor::ShowAdvanced()
{
    if (!FKvVoxels)
        return;
    TfKvVoxelsEditorAdvanced dialog(FKvVoxels, this);
    // The dialog has already stored the octree values when this runs. If Apply then fails one of
    // its checks, FMustUpdateTree stays set and the next successful Apply rebuilds the tree.
    dialog.OnApply = [this] {
        FMustUpdateTree = true;
        Apply();
    };
    dialog.exec();
}

void TfKvVoxelsEditor::ExportClick()
{
    if (!FKvVoxels)
        return;
    const QString file = FKvVoxels->Voxels().ExportDialog(QStringLiteral("Save voxels snapshot"), this);
    // The message needs both a name and a file that exists on disk, so a dialog that returns no
    // name, or an export that leaves no file, passes without one.
    if (!file.isEmpty() && QFileInfo::exists(file))
        AskUser(QStringLiteral("Export complete: ") + file, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void RegisterVoxelsEditor()
{
    // Registers the factory that makes an editor for a voxel model. The model is set before the
    // editor is handed out, so the caller gets a filled form; it has no parent and is deleted when
    // it is closed.
    KvObjectEditors().RegisterOf<TekKvVoxels>(QStringLiteral("TekKvVoxels"), [](TekKvVoxels *AModel) -> QObject * {
        auto *editor = new TfKvVoxelsEditor(nullptr);
        editor->SetKvVoxels(AModel);
        return editor;
    });
}
