/*
 * Builds the two label settings panels, one for top labels and one for depth labels, and moves
 * values between their controls and a settings record. The base frame creates the controls both
 * panels share, and each derived constructor moves them into its own group boxes. InitControls
 * loads the record into the controls and ReadControls writes it back; both do nothing while
 * Settings is null. Font name, styles and colour have no editable control of their own, so they
 * are held in fields that the font and colour dialogs change between those two calls.
 */
#include "kvLabelFrames.h"
#include "qmFontDialog.h"

#include "kvLabels.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {
// Two-decimal spin box with an upper limit of 1e9. The default minimum allows negative input;
// callers pass 0 for sizes that cannot be negative.
QDoubleSpinBox *Double(QWidget *AParent, double AMin = -1e9)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setRange(AMin, 1e9);
    s->setDecimals(2);
    return s;
}
} // namespace

// Creates the shared controls without a layout. FGroups is filled by the derived constructors,
// which also decide where each control sits.
TfrKalvoraLabelBase::TfrKalvoraLabelBase(QWidget *AOwner) : QFrame(AOwner)
{
    cbVisible = new QCheckBox(QStringLiteral("Visible"), this);
    seMaxDist = new QSpinBox(this);
    seMaxDist->setRange(1, std::numeric_limits<int>::max());
    seMaxDist->setSingleStep(100);
    seTextHeight = Double(this, 0);
    bFont = new QPushButton(QStringLiteral("Font..."), this);
    bColor = new QPushButton(QStringLiteral("Color..."), this);
    pColor = new QFrame(this);
    pColor->setFrameShape(QFrame::Box);
    pColor->setMinimumSize(40, 20);
    // A plain QFrame has no clicked signal, so clicks on the colour panel are caught in
    // eventFilter.
    pColor->installEventFilter(this);
    cbRotate = new QCheckBox(QStringLiteral("Rotate Towards Camera"), this);
    // clicked fires only on user action, not on setChecked. Loading settings therefore does not
    // call OnVisibleClick, and InitControls has to apply the enabling rule itself.
    connect(cbVisible, &QCheckBox::clicked, this, [this] {
        ApplyEnablingRule();
        if (OnVisibleClick)
            OnVisibleClick(cbVisible);
    });
    connect(cbRotate, &QCheckBox::clicked, this, [this] { ApplyEnablingRule(); });
    connect(bFont, &QPushButton::clicked, this, [this] { ChooseFont(); });
    connect(bColor, &QPushButton::clicked, this, [this] { ChooseColor(); });
}

// Keeps FColor and the painted panel in step, so colour changes should go through here rather than
// set the field alone.
void TfrKalvoraLabelBase::SetPanelColor(TColor AColor)
{
    FColor = AColor;
    QPalette p = pColor->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    pColor->setPalette(p);
    // Without auto fill the widget would not paint its Window colour as background.
    pColor->setAutoFillBackground(true);
}

// Takes over family, styles and colour only; the size of AFont is dropped.
void TfrKalvoraLabelBase::TakeFont(const QFont &AFont, TColor AColor)
{
    FFontName = AFont.family();
    FFontStyles = FontStylesOf(AFont);
    SetPanelColor(AColor);
}

// Opens the font dialog on the current family, styles and colour. The dialog works on local
// copies, so nothing changes unless Execute returns true.
void TfrKalvoraLabelBase::ChooseFont()
{
    QFont f(FFontName);
    SetFontStyles(f, FFontStyles);
    // The size is not a label setting (the text height is); the font's
    // colour is the colour panel's.
    TColor color = FColor;
    if (TqmFontDialog::Execute(this, f, TqmFontDialog::fdEffects | TqmFontDialog::fdColor, &color))
        TakeFont(f, color);
}

void TfrKalvoraLabelBase::ChooseColor()
{
    const QColor c = QColorDialog::getColor(kv::toQColor(FColor), this);
    // Cancelling the colour dialog returns an invalid colour, which leaves the current one in
    // place.
    if (c.isValid())
        SetPanelColor(kv::fromQColor(c));
}

// Makes the colour panel act like the Color button. The enabled check matters because
// ApplyEnablingRule disables the panel while the label is not visible. A handled release is
// consumed; every other event goes on to QFrame.
bool TfrKalvoraLabelBase::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == pColor && AEvent->type() == QEvent::MouseButtonRelease && pColor->isEnabled()) {
        ChooseColor();
        return true;
    }
    return QFrame::eventFilter(AObject, AEvent);
}

// Enables or disables everything inside the groups according to the Visible box. That box itself
// is skipped, otherwise unchecking it would leave no way to check it again.
void TfrKalvoraLabelBase::ApplyEnablingRule()
{
    const bool on = cbVisible->isChecked();
    for (QGroupBox *g : FGroups)
        for (QWidget *w : g->findChildren<QWidget *>())
            if (w != cbVisible)
                w->setEnabled(on);
}

// ---------------------------------------------------------------- top labels

TfrKalvoraLabelTop::TfrKalvoraLabelTop(QWidget *AOwner) : TfrKalvoraLabelBase(AOwner)
{
    auto *align = new QGroupBox(QStringLiteral("Text Alignment"), this);
    cbHorizontal = new QComboBox(align);
    cbHorizontal->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    cbVertical = new QComboBox(align);
    cbVertical->addItems(
        {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom"), QStringLiteral("BaseLine")});
    auto *la = new QFormLayout(align);
    la->addRow(QStringLiteral("Horizontal:"), cbHorizontal);
    la->addRow(QStringLiteral("Vertical:"), cbVertical);

    auto *scale = new QGroupBox(QStringLiteral("Scale"), this);
    seScaleX = Double(scale);
    seScaleY = Double(scale);
    seScaleZ = Double(scale);
    auto *ls = new QFormLayout(scale);
    ls->addRow(QStringLiteral("Horizontal:"), seScaleX);
    ls->addRow(QStringLiteral("Vertical:"), seScaleY);
    ls->addRow(QStringLiteral("Depth:"), seScaleZ);

    auto *font = new QGroupBox(QStringLiteral("Font"), this);
    seExtrusion = Double(font, 0);
    // Moving the shared controls into the group makes findChildren on that group reach them, which
    // the enabling rule depends on.
    seTextHeight->setParent(font);
    bFont->setParent(font);
    bColor->setParent(font);
    pColor->setParent(font);
    auto *lf = new QFormLayout(font);
    lf->addRow(QStringLiteral("Text Height:"), seTextHeight);
    lf->addRow(QStringLiteral("Extrusion:"), seExtrusion);
    auto *colour = new QHBoxLayout;
    colour->addWidget(bFont);
    colour->addWidget(bColor);
    colour->addWidget(pColor);
    lf->addRow(colour);

    auto *pos = new QGroupBox(QStringLiteral("Position and Angle"), this);
    sePositionY = Double(pos);
    seOblique = Double(pos);
    seDirection = new QSpinBox(pos);
    seDirection->setRange(0, 360);
    seDirection->setSingleStep(45);
    lDirection = new QLabel(QStringLiteral("Rotation Angle:"), pos);
    cbRotate->setParent(pos);
    auto *lp = new QFormLayout(pos);
    lp->addRow(QStringLiteral("Vertical Offset:"), sePositionY);
    lp->addRow(QStringLiteral("Vertical Angle:"), seOblique);
    lp->addRow(lDirection, seDirection);
    lp->addRow(cbRotate);

    auto *vis = new QGroupBox(QStringLiteral("Visibility"), this);
    cbVisible->setParent(vis);
    cbEndNodesOnly = new QCheckBox(QStringLiteral("End Nodes Only"), vis);
    seMaxDist->setParent(vis);
    auto *lv = new QFormLayout(vis);
    lv->addRow(cbVisible);
    lv->addRow(cbEndNodesOnly);
    lv->addRow(QStringLiteral("Visible Distance:"), seMaxDist);
    connect(cbEndNodesOnly, &QCheckBox::clicked, this, [this] { ApplyEnablingRule(); });

    // This list sets both the top-to-bottom order and the reach of ApplyEnablingRule and
    // SetEnable. A new group has to be added here to be laid out and enabled with the rest.
    FGroups = {align, scale, font, pos, vis};
    auto *main = new QVBoxLayout(this);
    for (QGroupBox *g : FGroups)
        main->addWidget(g);
    main->addStretch();
}

void TfrKalvoraLabelTop::InitControls()
{
    if (!Settings)
        return;
    const TekKvLabelTopSettings &s = *Settings;
    cbVisible->setChecked(s.Visible);
    cbEndNodesOnly->setVisible(s.UseEndNodesOnly);
    // Set even when the box is hidden, so ReadControls writes the stored value back unchanged.
    cbEndNodesOnly->setChecked(s.EndNodesOnly);
    // Limited as a double before the cast, since converting an out-of-range double to int is
    // undefined. A distance of 0 becomes 1, and 5e9 becomes 2147483647.
    seMaxDist->setValue(int(std::min<double>(std::max(1.0, s.MaxDist), std::numeric_limits<int>::max())));
    // The combo index is the enum value itself, and ReadControls casts it back, so the item order
    // must follow the enum. Clamping keeps a valid row selected: a stored 7 would select row 2.
    cbHorizontal->setCurrentIndex(std::clamp(int(s.AdjustHoriz), 0, 2));
    cbVertical->setCurrentIndex(std::clamp(int(s.AdjustVert), 0, 3));
    seScaleX->setValue(s.ScaleX);
    seScaleY->setValue(s.ScaleY);
    seScaleZ->setValue(s.ScaleZ);
    seTextHeight->setValue(s.TextHeight);
    seExtrusion->setValue(s.Extrusion);
    FFontName = s.FontName;
    FFontStyles = s.FontStyles;
    SetPanelColor(s.Color);
    sePositionY->setValue(s.PositionY);
    seOblique->setValue(s.Oblique);
    seDirection->setValue(int(s.Direction));
    cbRotate->setChecked(s.Rotate);
    ApplyEnablingRule();
}

void TfrKalvoraLabelTop::ReadControls()
{
    if (!Settings)
        return;
    TekKvLabelTopSettings &s = *Settings;
    s.Visible = cbVisible->isChecked();
    s.EndNodesOnly = cbEndNodesOnly->isChecked();
    s.MaxDist = seMaxDist->value();
    s.AdjustHoriz = TGLTextHorzAdjust(cbHorizontal->currentIndex());
    s.AdjustVert = TGLTextVertAdjust(cbVertical->currentIndex());
    s.ScaleX = seScaleX->value();
    s.ScaleY = seScaleY->value();
    s.ScaleZ = seScaleZ->value();
    s.TextHeight = seTextHeight->value();
    s.Extrusion = seExtrusion->value();
    s.FontName = FFontName;
    s.FontStyles = FFontStyles;
    s.Color = PanelColor();
    s.PositionY = sePositionY->value();
    s.Oblique = seOblique->value();
    s.Direction = seDirection->value();
    s.Rotate = cbRotate->isChecked();
}

// Switches every control in the groups, including the Visible box that ApplyEnablingRule leaves
// alone.
void TfrKalvoraLabelTop::SetEnable(bool AIsEnable)
{
    for (QGroupBox *g : FGroups)
        for (QWidget *w : g->findChildren<QWidget *>())
            w->setEnabled(AIsEnable);
}

void TfrKalvoraLabelTop::ApplyEnablingRule()
{
    // The base rule must run first because it enables all group children. With Visible and Rotate
    // both checked, it turns the rotation angle on and the lines below turn it off again: a label
    // that follows the camera takes no fixed angle.
    TfrKalvoraLabelBase::ApplyEnablingRule();
    const bool angle = cbVisible->isChecked() && !cbRotate->isChecked();
    seDirection->setEnabled(angle);
    lDirection->setEnabled(angle);
}

// ---------------------------------------------------------------- depth labels

TfrKalvoraLabelDepth::TfrKalvoraLabelDepth(QWidget *AOwner) : TfrKalvoraLabelBase(AOwner)
{
    auto *vis = new QGroupBox(QStringLiteral("Visibility"), this);
    cbVisible->setParent(vis);
    seMaxDist->setParent(vis);
    auto *lv = new QFormLayout(vis);
    lv->addRow(cbVisible);
    lv->addRow(QStringLiteral("Visible Distance:"), seMaxDist);

    auto *pos = new QGroupBox(QStringLiteral("Position and Angle"), this);
    seOffset = Double(pos);
    cbRotate->setParent(pos);
    auto *lp = new QFormLayout(pos);
    lp->addRow(QStringLiteral("Offset:"), seOffset);
    lp->addRow(cbRotate);

    auto *font = new QGroupBox(QStringLiteral("Font"), this);
    seTextHeight->setParent(font);
    bFont->setParent(font);
    bColor->setParent(font);
    pColor->setParent(font);
    auto *lf = new QFormLayout(font);
    lf->addRow(QStringLiteral("Text Height:"), seTextHeight);
    auto *colour = new QHBoxLayout;
    colour->addWidget(bFont);
    colour->addWidget(bColor);
    colour->addWidget(pColor);
    lf->addRow(colour);

    // Same double role as in the top label frame: layout order and the set of groups the enabling
    // rule covers.
    FGroups = {vis, pos, font};
    auto *main = new QVBoxLayout(this);
    for (QGroupBox *g : FGroups)
        main->addWidget(g);
    main->addStretch();
}

void TfrKalvoraLabelDepth::InitControls()
{
    if (!Settings)
        return;
    const TekKvLabelDepthSettings &s = *Settings;
    cbVisible->setChecked(s.Visible);
    // Same limiting as for top labels, done before the cast to int.
    seMaxDist->setValue(int(std::min<double>(std::max(1.0, s.MaxDist), std::numeric_limits<int>::max())));
    seTextHeight->setValue(s.TextHeight);
    FFontName = s.FontName;
    FFontStyles = s.FontStyles;
    SetPanelColor(s.Color);
    cbRotate->setChecked(s.Rotate);
    seOffset->setValue(s.Offset);
    // Comes last because the rule reads the Visible box set above.
    ApplyEnablingRule();
}

void TfrKalvoraLabelDepth::ReadControls()
{
    if (!Settings)
        return;
    TekKvLabelDepthSettings &s = *Settings;
    s.Visible = cbVisible->isChecked();
    s.MaxDist = seMaxDist->value();
    s.TextHeight = seTextHeight->value();
    s.FontName = FFontName;
    s.FontStyles = FFontStyles;
    s.Color = PanelColor();
    s.Rotate = cbRotate->isChecked();
    s.Offset = seOffset->value();
}
