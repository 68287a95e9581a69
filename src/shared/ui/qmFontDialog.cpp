/*
 * Lets the user choose a font and, depending on the parts asked for, its size, effects and colour,
 * with a live sample. SetFont and SetColor load the controls and remember the values they were
 * given; Font and Color lay the controls' state over those values, so parts that are not offered
 * come back as they were. Changes in the controls lead to UpdateSample, which shows the result of
 * the same Font and Color. Execute runs the whole cycle and writes to the caller's variables only
 * after OK.
 */
#include "qmFontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {
// One entry of the colour list: Name is the text shown, and Color becomes the item's data, by
// which SetColor finds the entry and Color reads the choice.
struct TNamedColor
{
    const char *Name;
    TColor Color;
};

// The colours of the "Color" list, as a font colour is usually chosen.
constexpr TNamedColor kFontColors[] = {
    {"Black", clBlack},
    {"Maroon", kv::rgbColor(128, 0, 0)},
    {"Green", clGreen},
    {"Olive", kv::rgbColor(128, 128, 0)},
    {"Navy", kv::rgbColor(0, 0, 128)},
    {"Purple", clPurple},
    {"Teal", kv::rgbColor(0, 128, 128)},
    {"Gray", clGray},
    {"Silver", clSilver},
    {"Red", clRed},
    {"Lime", clLime},
    {"Yellow", clYellow},
    {"Blue", clBlue},
    {"Fuchsia", kv::rgbColor(255, 0, 255)},
    {"Aqua", clAqua},
    {"White", clWhite},
};

// The order is an encoding: italic counts 1 and bold counts 2, so "Bold Italic" is index 3.
// SetFont and Font calculate with these positions, so reordering the names would break both.
const char *const kStyleNames[] = {"Regular", "Italic", "Bold", "Bold Italic"};

QPixmap ColorSwatch(TColor AColor)
{
    QPixmap p(16, 12);
    p.fill(kv::toQColor(AColor));
    return p;
}
} // namespace

// All controls are created whatever AParts says, and unwanted ones are merely hidden. The other
// methods can thus read and set them without null checks.
TqmFontDialog::TqmFontDialog(QWidget *AOwner, int AParts) : QDialog(AOwner), FParts(AParts)
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("Font"));
    auto *main = new QVBoxLayout(this);
    auto *choice = new QHBoxLayout;
    main->addLayout(choice);

    auto *nameBox = new QVBoxLayout;
    nameBox->addWidget(new QLabel(QStringLiteral("&Font:"), this));
    cbFontName = new QComboBox(this);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    // The user may type a family that is not in the list. It is used as typed, and NoInsert keeps
    // it from being added as an entry.
    cbFontName->setEditable(true);
    cbFontName->setInsertPolicy(QComboBox::NoInsert);
    cbFontName->addItems(QFontDatabase::families());
    cbFontName->setMinimumWidth(180);
    nameBox->addWidget(cbFontName);
    // Item 0 is the label, because it was added to this layout first; the cast depends on that
    // order.
    static_cast<QLabel *>(nameBox->itemAt(0)->widget())->setBuddy(cbFontName);
    choice->addLayout(nameBox, 2);

    auto *styleBox = new QVBoxLayout;
    auto *styleLabel = new QLabel(QStringLiteral("Font st&yle:"), this);
    styleBox->addWidget(styleLabel);
    cbFontStyle = new QComboBox(this);
    cbFontStyle->setObjectName(QStringLiteral("cbFontStyle"));
    for (const char *name : kStyleNames)
        cbFontStyle->addItem(QString::fromLatin1(name));
    styleLabel->setBuddy(cbFontStyle);
    styleBox->addWidget(cbFontStyle);
    choice->addLayout(styleBox, 1);

    auto *sizeBox = new QVBoxLayout;
    auto *sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
    sizeBox->addWidget(sizeLabel);
    seSize = new QSpinBox(this);
    seSize->setObjectName(QStringLiteral("seSize"));
    // The lower bound of 1 matters because QFont accepts only point sizes above 0.
    seSize->setRange(1, 1638);
    sizeLabel->setBuddy(seSize);
    sizeBox->addWidget(seSize);
    choice->addLayout(sizeBox, 1);
    sizeLabel->setVisible(FParts & fdSize);
    seSize->setVisible(FParts & fdSize);

    auto *lower = new QHBoxLayout;
    main->addLayout(lower);
    gbEffects = new QGroupBox(QStringLiteral("Effects"), this);
    gbEffects->setObjectName(QStringLiteral("gbEffects"));
    auto *effects = new QFormLayout(gbEffects);
    chkStrikeOut = new QCheckBox(QStringLiteral("Stri&keout"), gbEffects);
    chkStrikeOut->setObjectName(QStringLiteral("chkStrikeOut"));
    chkUnderline = new QCheckBox(QStringLiteral("&Underline"), gbEffects);
    chkUnderline->setObjectName(QStringLiteral("chkUnderline"));
    effects->addRow(chkStrikeOut);
    effects->addRow(chkUnderline);
    cbColor = new QComboBox(gbEffects);
    cbColor->setObjectName(QStringLiteral("cbColor"));
    for (const TNamedColor &c : kFontColors)
        cbColor->addItem(ColorSwatch(c.Color), QString::fromLatin1(c.Name), c.Color);
    effects->addRow(QStringLiteral("&Color:"), cbColor);
    lower->addWidget(gbEffects);
    // The group holds both effects and colour, so it disappears only when neither is wanted; the
    // lines below hide the unwanted half.
    gbEffects->setVisible(FParts & (fdEffects | fdColor));
    chkStrikeOut->setVisible(FParts & fdEffects);
    chkUnderline->setVisible(FParts & fdEffects);
    // Hiding the row also hides its "Color:" label, which hiding the combo box alone would not do.
    effects->setRowVisible(cbColor, FParts & fdColor);

    auto *sampleBox = new QGroupBox(QStringLiteral("Sample"), this);
    auto *sample = new QVBoxLayout(sampleBox);
    lSample = new QLabel(QStringLiteral("AaBbYyZz"), sampleBox);
    lSample->setObjectName(QStringLiteral("lSample"));
    lSample->setAlignment(Qt::AlignCenter);
    lSample->setMinimumSize(160, 60);
    sample->addWidget(lSample);
    lower->addWidget(sampleBox, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    main->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Connected after the lists are filled and lSample exists, since UpdateSample reads the
    // controls and writes to that label.
    connect(cbFontName, &QComboBox::currentTextChanged, this, &TqmFontDialog::UpdateSample);
    connect(cbFontStyle, &QComboBox::currentIndexChanged, this, &TqmFontDialog::UpdateSample);
    connect(seSize, &QSpinBox::valueChanged, this, &TqmFontDialog::UpdateSample);
    connect(chkStrikeOut, &QCheckBox::toggled, this, &TqmFontDialog::UpdateSample);
    connect(chkUnderline, &QCheckBox::toggled, this, &TqmFontDialog::UpdateSample);
    connect(cbColor, &QComboBox::currentIndexChanged, this, &TqmFontDialog::UpdateSample);
    // Starts from the dialog's own font, so that the start values and the controls agree even
    // before a caller sets a font.
    SetFont(font());
}

// The size in whole points to show for a font. QFont gives -1 for the unit that was not used to
// set the size, so each is tried in turn, with 8 as the last resort.
int TqmFontDialog::ShownSize(const QFont &AFont) const
{
    if (AFont.pointSize() > 0)
        return AFont.pointSize();
    if (AFont.pointSizeF() > 0)
        return int(std::lround(AFont.pointSizeF()));
    // Pixels are converted at 96 per inch and 72 points per inch: 16 pixels show as 12 points.
    if (AFont.pixelSize() > 0)
        return int(std::lround(AFont.pixelSize() * 72 / 96.0));
    return 8;
}

void TqmFontDialog::SetFont(const QFont &AFont)
{
    FStart = AFont;
    cbFontName->setCurrentText(AFont.family());
    cbFontStyle->setCurrentIndex((AFont.bold() ? 2 : 0) + (AFont.italic() ? 1 : 0));
    // Stored before the spin box is set, because Font compares the two. A 16-pixel font shows 12:
    // left at 12 it stays 16 pixels, changed to 14 it becomes 14 points.
    FStartSize = ShownSize(AFont);
    seSize->setValue(FStartSize);
    chkStrikeOut->setChecked(AFont.strikeOut());
    chkUnderline->setChecked(AFont.underline());
    // The setters above may have updated the sample while only some controls were loaded, or not
    // at all if nothing changed. This call shows the final state.
    UpdateSample();
}

QFont TqmFontDialog::Font() const
{
    // Starting from the given font preserves attributes that have no control here, such as letter
    // spacing.
    QFont f = FStart;
    const QString name = cbFontName->currentText().trimmed();
    // A blank name keeps the start font's family.
    if (!name.isEmpty())
        f.setFamily(name);
    const int style = cbFontStyle->currentIndex();
    f.setBold(style >= 2);
    f.setItalic(style == 1 || style == 3);
    // A size left as it was keeps the font's own unit (pixels or points).
    if ((FParts & fdSize) && seSize->value() != FStartSize)
        f.setPointSize(seSize->value());
    if (FParts & fdEffects) {
        f.setStrikeOut(chkStrikeOut->isChecked());
        f.setUnderline(chkUnderline->isChecked());
    }
    return f;
}

void TqmFontDialog::SetColor(TColor AColor)
{
    FStartColor = AColor;
    // The list is searched by plain RGB value, while FStartColor keeps the colour exactly as given
    // so that Color can return it.
    const TColor rgb = kv::colorToRGB(AColor);
    int index = cbColor->findData(rgb);
    if (index < 0) {
        // A colour outside the list stays choosable as it was given.
        cbColor->addItem(ColorSwatch(rgb), QStringLiteral("Custom"), rgb);
        // The new entry was appended, so it is the last one. A later call with the same colour
        // finds it and adds no second one.
        index = cbColor->count() - 1;
    }
    cbColor->setCurrentIndex(index);
    // Selecting the entry that is already current emits no signal, so the sample is refreshed
    // explicitly.
    UpdateSample();
}

TColor TqmFontDialog::Color() const
{
    if (!(FParts & fdColor))
        return FStartColor;
    const QVariant v = cbColor->currentData();
    // The colour as given when the user kept it (a system colour stays one).
    const TColor chosen = v.isValid() ? TColor(v.toInt()) : FStartColor;
    // Both sides are compared as RGB, because the list holds RGB. Going to another entry and back
    // to the matching one also returns the start colour in its given form.
    return chosen == kv::colorToRGB(FStartColor) ? FStartColor : chosen;
}

void TqmFontDialog::UpdateSample()
{
    QFont f = Font();
    // When size is not offered, the sample is drawn at 12 points whatever the font's size. Only
    // this local copy changes, not what Font returns.
    if (!(FParts & fdSize))
        f.setPointSize(12);
    lSample->setFont(f);
    if (FParts & fdColor) {
        QPalette p = lSample->palette();
        p.setColor(QPalette::WindowText, kv::toQColor(Color()));
        lSample->setPalette(p);
    }
}

bool TqmFontDialog::Execute(QWidget *AOwner, QFont &AFont, int AParts, TColor *AColor)
{
    // Without a variable to receive the colour, the colour row is not offered.
    if (!AColor)
        AParts &= ~fdColor;
    TqmFontDialog dialog(AOwner, AParts);
    dialog.SetFont(AFont);
    if (AColor)
        dialog.SetColor(*AColor);
    // Cancelling leaves the caller's font and colour untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AFont = dialog.Font();
    // If the caller passed a colour but did not ask for the colour part, Color returns the start
    // colour and the variable keeps its value.
    if (AColor)
        *AColor = dialog.Color();
    return true;
}
