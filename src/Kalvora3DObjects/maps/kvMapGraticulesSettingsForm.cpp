/*
 * Builds the graticule settings dialog in code, fills its controls from the settings object and
 * writes them back on OK. The dialog works directly on the caller's settings object, without a
 * copy. Spacing, thickness, label positions and the white box wait in the controls until
 * btnOKClick, while btnFontClick changes the font settings at once. The constructor and destructor
 * exchange the form with the program registry under the same key.
 */
#include "kvMapGraticulesSettingsForm.h"
#include "qmFontDialog.h"
#include "qmHelp.h"

#include "kvMapGraticules.h"
#include "qmRegistry.h"
#include "kvKalvoraGlobal.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// The settings pointer is borrowed and dereferenced without a test, so it must not be null and
// must outlive the dialog.
TMapGraticulesSettingsForm::TMapGraticulesSettingsForm(QWidget *AOwner,
                                                       TekKvMapGratuculeSettings *AMapGraticulesSettings)
    : QDialog(AOwner), FMapGraticulesSettings(AMapGraticulesSettings)
{
    SetHelpContext(this, 20024);
    setObjectName(QStringLiteral("MapGraticulesSettingsForm"));
    setWindowTitle(QStringLiteral("Map Graticules Settings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *main = new QVBoxLayout(this);

    auto *gbLines = new QGroupBox(QStringLiteral("Lines"), this);
    auto *lines = new QVBoxLayout(gbLines);
    lines->addWidget(new QLabel(QStringLiteral("Spacing Between Lines"), gbLines));
    seSpacing = new QDoubleSpinBox(gbLines);
    seSpacing->setObjectName(QStringLiteral("seSpacing"));
    // The lower limit keeps the spacing positive, as the drawing code requires. A stored spacing
    // of 0.5 would appear as 1 and be saved as 1 on OK.
    seSpacing->setRange(1, std::numeric_limits<double>::max());
    seSpacing->setDecimals(3);
    seSpacing->setSingleStep(500);
    // An out-of-range entry moves to the nearest limit instead of returning to the previous value.
    seSpacing->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lines->addWidget(seSpacing);
    lines->addWidget(new QLabel(QStringLiteral("Line Thickness"), gbLines));
    seThickness = new QSpinBox(gbLines);
    seThickness->setObjectName(QStringLiteral("seThickness"));
    seThickness->setRange(1, std::numeric_limits<int>::max());
    seThickness->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lines->addWidget(seThickness);
    main->addWidget(gbLines);

    auto *gbPos = new QGroupBox(QStringLiteral("Label Positions"), this);
    auto *pos = new QVBoxLayout(gbPos);
    // Both radio buttons share one parent, which makes them mutually exclusive without a button
    // group.
    rbOutside = new QRadioButton(QStringLiteral("Outside Scene Extent"), gbPos);
    rbOutside->setObjectName(QStringLiteral("rbOutside"));
    rbInside = new QRadioButton(QStringLiteral("Inside Scene Extent"), gbPos);
    rbInside->setObjectName(QStringLiteral("rbInside"));
    pos->addWidget(rbOutside);
    pos->addWidget(rbInside);
    // The pointer is taken by reference so that the helper fills the dialog's member itself. Call
    // order decides the order on screen.
    auto box = [&](QCheckBox *&ABox, const char *AName, const char *ACaption) {
        ABox = new QCheckBox(QString::fromLatin1(ACaption), gbPos);
        ABox->setObjectName(QString::fromLatin1(AName));
        pos->addWidget(ABox);
    };
    box(chkLeft, "chkLeft", "Show Left Labels");
    box(chkRigth, "chkRigth", "Show Right Labels");
    box(chkTop, "chkTop", "Show Top Labels");
    box(chkBottom, "chkBottom", "Show Bottom Labels");
    main->addWidget(gbPos);

    auto *gbText = new QGroupBox(QStringLiteral("Label Text"), this);
    auto *text = new QHBoxLayout(gbText);
    chkWhiteBox = new QCheckBox(QStringLiteral("White Box Behind Text"), gbText);
    chkWhiteBox->setObjectName(QStringLiteral("chkWhiteBox"));
    btnFont = new QPushButton(QStringLiteral("Font..."), gbText);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    text->addWidget(chkWhiteBox);
    text->addWidget(btnFont);
    main->addWidget(gbText);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);
    // The dialog follows the layout's size hint and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnFont, &QPushButton::clicked, this, &TMapGraticulesSettingsForm::btnFontClick);
    // OK goes through btnOKClick, which stores the values before it accepts. Cancel goes straight
    // to reject and touches no setting.
    connect(btnOK, &QPushButton::clicked, this, &TMapGraticulesSettingsForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The values go in after the ranges are set. With Qt's default upper limit of 99.99, a spacing
    // of 1000 would be cut down on the way in.
    const TekKvMapGratuculeSettings &s = *FMapGraticulesSettings;
    seSpacing->setValue(s.LineSpacing);
    seThickness->setValue(s.PenWidth);
    rbOutside->setChecked(s.HasLabelPositionOutside);
    rbInside->setChecked(!s.HasLabelPositionOutside);
    chkLeft->setChecked(s.HasLeftLabels);
    chkRigth->setChecked(s.HasRigthLabels);
    chkTop->setChecked(s.HasTopLabels);
    chkBottom->setChecked(s.HasBottomLabels);
    chkWhiteBox->setChecked(s.HasWhiteBox);

    // Comes last, when the object name and all controls exist. Without a registry the dialog keeps
    // its defaults.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Runs however the dialog was closed. The form is still complete here, because its child widgets
// go only with the base class.
TMapGraticulesSettingsForm::~TMapGraticulesSettingsForm()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TMapGraticulesSettingsForm::btnFontClick()
{
    TekKvMapGratuculeSettings &s = *FMapGraticulesSettings;
    // The font dialog works on this local font, so leaving it without confirming changes no
    // setting.
    QFont font(s.FontName, s.FontSize);
    SetFontStyles(font, s.FontStyles);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // Graticule labels are drawn without effects.
    if (!TqmFontDialog::Execute(this, font, TqmFontDialog::fdSize))
        return;
    const QFont &chosen = font;
    s.FontName = chosen.family();
    // Qt reports -1 as the point size of a font sized in pixels; the old size is kept then.
    s.FontSize = chosen.pointSize() > 0 ? chosen.pointSize() : s.FontSize;
    // Built from an empty set, so a style that was switched off in the font dialog does not
    // linger.
    TFontStyles styles;
    if (chosen.bold())
        styles += TFontStyle::fsBold;
    if (chosen.italic())
        styles += TFontStyle::fsItalic;
    s.FontStyles = styles;
}

// No checks are needed for the numbers, since the spin boxes have already held them within their
// ranges. The settings are complete before accept ends the dialog, so a caller that sees
// acceptance can redraw at once.
void TMapGraticulesSettingsForm::btnOKClick()
{
    TekKvMapGratuculeSettings &s = *FMapGraticulesSettings;
    s.LineSpacing = seSpacing->value();
    s.PenWidth = seThickness->value();
    s.HasLabelPositionOutside = rbOutside->isChecked();
    s.HasLeftLabels = chkLeft->isChecked();
    s.HasRigthLabels = chkRigth->isChecked();
    s.HasBottomLabels = chkBottom->isChecked();
    s.HasTopLabels = chkTop->isChecked();
    s.HasWhiteBox = chkWhiteBox->isChecked();
    accept();
}
