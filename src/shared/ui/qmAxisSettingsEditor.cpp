/*
 * Formats numbers through picture strings and uses that in a dialog that edits the entries of an
 * axis settings list in place. FormatFloat picks a section by the sign of the value, parses it
 * into a TPicture and builds the digits in fixed or scientific form. In the dialog, FAxisSettings
 * is the entry whose values are in the edits, which can differ for a moment from the selected row.
 * Changing rows therefore validates, commits to the old entry and then shows the new one, in that
 * order. The list belongs to the caller and has to be set before the dialog is shown.
 */
#include "qmAxisSettingsEditor.h"
#include "qmHelp.h"

#include "qmCustomChart.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <kvFormatSettings.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One format section in parsed form. For "#,##0.0#" it holds IntPlaces 4, IntZeros 1, FracZeros 1,
// FracMax 2 and Thousands true.
struct TPicture
{
    QString Prefix;
    QString Suffix;
    int IntZeros = 0;  // required integer digits
    int FracZeros = 0; // required decimals
    int FracMax = 0;   // decimals at most
    bool Thousands = false;
    bool Scientific = false;
    bool ExpPlusSign = false;
    // Least number of exponent digits: "E+00" gives 2, and a longer exponent is not cut.
    int ExpDigits = 0;
    int IntPlaces = 0; // integer placeholders (digits of a scientific mantissa)
    bool HasDigits = false;
};

// Splits at semicolons outside quotes, so 0;"a;b" gives two sections. The quote characters stay in
// the text because parsePicture needs them to find the literals. The result has at least one
// element, which FormatFloat relies on when it takes the first.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        // Inside a quote, just the same quote character ends it; the other kind and semicolons are
        // plain text.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!quote.isNull())
        throw EFormatFloatError("Invalid numeric format string");
    sections << current;
    return sections;
}

TPicture parsePicture(const QString &section)
{
    TPicture p;
    bool afterPoint = false;
    bool seenDigit = false;
    bool inNumber = true;
    QString *literal = &p.Prefix;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // The closing quote must exist: splitSections has already thrown for an unterminated
            // one, and it never cuts a section inside quotes. Without that, end would be -1 and
            // the loop would start over.
            const qsizetype end = section.indexOf(c, i + 1);
            *literal += section.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (inNumber && (c == QLatin1Char('0') || c == QLatin1Char('#'))) {
            seenDigit = true;
            p.HasDigits = true;
            literal = &p.Suffix;
            if (afterPoint) {
                ++p.FracMax;
                // A required decimal makes those before it required too: ".0#0" needs three
                // decimals, ".0##" one.
                if (c == QLatin1Char('0'))
                    p.FracZeros = p.FracMax;
            } else {
                ++p.IntPlaces;
                // From the first "0" on, every integer placeholder is a required digit: "#0#"
                // gives IntZeros 2.
                if (c == QLatin1Char('0') || p.IntZeros > 0)
                    ++p.IntZeros;
            }
            continue;
        }
        if (inNumber && c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            literal = &p.Suffix;
            continue;
        }
        if (inNumber && c == QLatin1Char(',') && !afterPoint) {
            p.Thousands = true;
            continue;
        }
        // An E counts as an exponent after a digit and with a sign behind it; otherwise it falls
        // through to the literals, so "0E" appends a plain "E".
        if (inNumber && seenDigit && (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < section.size()
            && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            p.Scientific = true;
            p.ExpPlusSign = section[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < section.size() && section[i] == QLatin1Char('0')) {
                ++p.ExpDigits;
                ++i;
            }
            // Steps back onto the last character used, because the for loop advances once more.
            --i;
            inNumber = false;
            continue;
        }
        if (seenDigit)
            inNumber = false;
        *literal += c;
    }
    return p;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes where the digits still to come are a multiple of three: "1234567" gets one
        // before the 2 and one before the 5, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString formatFixedPart(double value, const TPicture &p, QChar sep)
{
    // value >= 0
    QString text = QString::number(value, 'f', p.FracMax);
    // QString::number writes "." in any locale, so the text is split there and joined again with
    // sep.
    QString intPart = text;
    QString frac;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = text.left(dot);
        frac = text.mid(dot + 1);
    }
    // Optional decimals go when they are trailing zeros: 1.5 with "0.0##" becomes "1.500" and then
    // "1.5".
    while (frac.size() > p.FracZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Without a required integer digit, 0.5 shows as ".5" for "#.##".
    if (intPart == QLatin1String("0") && p.IntZeros == 0)
        intPart.clear();
    // Padding comes before grouping so that added zeros are grouped too: 5 with "0,000" becomes
    // "0005" and then "0,005".
    while (intPart.size() < p.IntZeros)
        intPart.prepend(QLatin1Char('0'));
    if (p.Thousands)
        intPart = groupThousands(intPart);
    QString out = intPart;
    if (!frac.isEmpty())
        out += sep + frac;
    // Zero with "#.##" has lost all its digits by now, so one "0" is put back.
    if (out.isEmpty())
        out = QStringLiteral("0");
    return out;
}

// The mantissa gets as many integer digits as the picture has integer placeholders: 12345 gives
// "1.23E+04" for "0.00E+00" and "12.3E+3" for "00.0E+0".
QString formatScientific(double value, const TPicture &p, QChar sep)
{
    // value >= 0
    const int places = std::max(1, p.IntPlaces);
    int exponent = 0;
    double mantissa = 0.0;
    // Zero has no logarithm, so it keeps mantissa 0 and exponent 0.
    if (value > 0.0) {
        exponent = static_cast<int>(std::floor(std::log10(value))) - (places - 1);
        mantissa = value / std::pow(10.0, exponent);
        const double scale = std::pow(10.0, p.FracMax);
        mantissa = std::round(mantissa * scale) / scale;
        // Rounding can add a digit: 9999 with "0.00E+00" has mantissa 9.999, which rounds to 10,
        // so it becomes 1 with exponent 4 instead of 3.
        if (mantissa >= std::pow(10.0, places)) {
            mantissa /= 10.0;
            ++exponent;
        }
    }
    TPicture fixed = p;
    // formatFixedPart would otherwise put commas into a mantissa of four or more digits.
    fixed.Thousands = false;
    QString out = formatFixedPart(mantissa, fixed, sep);
    out += QLatin1Char('E');
    if (exponent < 0)
        out += QLatin1Char('-');
    else if (p.ExpPlusSign)
        out += QLatin1Char('+');
    QString digits = QString::number(std::abs(exponent));
    while (digits.size() < p.ExpDigits)
        digits.prepend(QLatin1Char('0'));
    return out + digits;
}

QString axisEditorProgramBaseName()
{
    // Drops the directory and the last extension, so "app.v2.exe" gives "app.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

QString FormatFloat(const QString &AFormat, double AValue, QChar ADecimalSeparator)
{
    if (AFormat.isEmpty())
        return FloatToStrGeneral(AValue, ADecimalSeparator);
    const QStringList sections = splitSections(AFormat);
    QString section = sections[0];
    // The minus sign is added here unless a negative section is used, which carries its own
    // marking: -2.5 with "0.0;(0.0)" gives "(2.5)". An empty section counts as absent, so the
    // first one serves with a minus sign.
    bool addMinus = AValue < 0;
    if (AValue < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        addMinus = false;
    } else if (AValue == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    const TPicture p = parsePicture(section);
    // A section without placeholders is shown as plain text, for instance a third section "none"
    // for zero.
    if (!p.HasDigits)
        return p.Prefix + p.Suffix;
    const double magnitude = std::fabs(AValue);
    QString number = p.Scientific ? formatScientific(magnitude, p, ADecimalSeparator)
                                  : formatFixedPart(magnitude, p, ADecimalSeparator);
    // No sign for a value that shows as zero.
    bool allZero = true;
    for (const QChar c : number)
        if (c.isDigit() && c != QLatin1Char('0')) {
            allZero = false;
            break;
        }
    // -0.04 with "0.0" shows "0.0", not "-0.0". The sign stands after the prefix, directly before
    // the digits.
    if (addMinus && !(allZero && !p.Scientific))
        number.prepend(QLatin1Char('-'));
    return p.Prefix + number + p.Suffix;
}

// ---------------------------------------------------------------- the editor

TfAxisSettingsEditor::TfAxisSettingsEditor(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared")))
{
    SetHelpContext(this, 5016);
    setObjectName(QStringLiteral("fAxisSettingsEditor"));
    setWindowTitle(QStringLiteral("Axis Settings Editor"));

    GroupBox1 = new QGroupBox(QStringLiteral("Axis Units"), this);
    lbAxisNames = new QListWidget(GroupBox1);
    lbAxisNames->setObjectName(QStringLiteral("lbAxisNames"));
    bAdd = new QPushButton(QStringLiteral("Add"), GroupBox1);
    bDelete = new QPushButton(QStringLiteral("Delete"), GroupBox1);
    auto *unitsLayout = new QVBoxLayout(GroupBox1);
    unitsLayout->addWidget(lbAxisNames);
    auto *unitButtons = new QHBoxLayout;
    unitButtons->addWidget(bAdd);
    unitButtons->addWidget(bDelete);
    unitsLayout->addLayout(unitButtons);

    gbSettings = new QGroupBox(QStringLiteral("Settings"), this);
    lMinimum = new QLabel(QStringLiteral("Minimum:"), gbSettings);
    eMinimum = new QLineEdit(gbSettings);
    eMinimum->setObjectName(QStringLiteral("eMinimum"));
    Label1 = new QLabel(QStringLiteral("Maximum:"), gbSettings);
    eMaximum = new QLineEdit(gbSettings);
    eMaximum->setObjectName(QStringLiteral("eMaximum"));
    lValuesFormat = new QLabel(QStringLiteral("Format:"), gbSettings);
    eValuesFormat = new QLineEdit(gbSettings);
    eValuesFormat->setObjectName(QStringLiteral("eValuesFormat"));
    cbLogarithmic = new QCheckBox(QStringLiteral("Logarithmic"), gbSettings);
    auto *grid = new QGridLayout(gbSettings);
    grid->addWidget(lMinimum, 0, 0);
    grid->addWidget(eMinimum, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(eMaximum, 1, 1);
    grid->addWidget(lValuesFormat, 2, 0);
    grid->addWidget(eValuesFormat, 2, 1);
    grid->addWidget(cbLogarithmic, 3, 1);

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    auto *top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(gbSettings);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    // itemClicked is not emitted when code sets the current row, so FillList and bAddClick call
    // lbAxisNamesClick themselves.
    connect(lbAxisNames, &QListWidget::itemClicked, this, [this] { lbAxisNamesClick(); });
    connect(bAdd, &QPushButton::clicked, this, [this] { bAddClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { bDeleteClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });

    // Needs the finished layouts, since the size hint is computed from them.
    setFixedSize(sizeHint());
    FRegistry->GetValue(SettingsKey(), this);
}

TfAxisSettingsEditor::~TfAxisSettingsEditor()
{
    FRegistry->SetValue(SettingsKey(), this);
}

QString TfAxisSettingsEditor::SettingsKey() const
{
    // The constructor and destructor both use this key. The program name in it gives each program
    // its own entry below the shared registry path.
    return QLatin1Char('\\') + axisEditorProgramBaseName() + TqmRegistry::GetFormKeyName(this);
}

void TfAxisSettingsEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    FillList();
}

TqmAxisSettings *TfAxisSettingsEditor::selectedSettings() const
{
    // Rows and list entries share the same index because FillList adds one item per entry in list
    // order. No list, no current row or a row past the end gives nullptr.
    if (!FAxisSettingsList)
        return nullptr;
    const int row = lbAxisNames->currentRow();
    if (row < 0 || row >= FAxisSettingsList->Count())
        return nullptr;
    return FAxisSettingsList->GetItem(row);
}

void TfAxisSettingsEditor::FillList()
{
    // While this flag is set ValidateSettings passes without a check, so refilling never opens a
    // message box. The call to lbAxisNamesClick still commits the edits to the entry shown before,
    // if there is one.
    FInitializing = true;
    lbAxisNames->clear();
    if (FAxisSettingsList) {
        for (int i = 0; i < FAxisSettingsList->Count(); ++i)
            lbAxisNames->addItem(FAxisSettingsList->GetItem(i)->Name());
        if (FAxisSettingsList->Count() > 0) {
            lbAxisNames->setCurrentRow(0);
            lbAxisNamesClick();
        }
    }
    FInitializing = false;
    UpdateDeleteButton();
}

void TfAxisSettingsEditor::lbAxisNamesClick()
{
    // The current row is already the new one here, but FAxisSettings still points to the old
    // entry. Committing first saves the edits there; ShowSettings then moves the pointer and
    // overwrites the edits. If validation fails, both stay with the old entry.
    if (ValidateSettings()) {
        CommitSettings();
        ShowSettings();
    }
    UpdateDeleteButton();
}

bool TfAxisSettingsEditor::ValidateSettings()
{
    if (FInitializing || !FAxisSettings)
        return true;
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    // Puts the focus on the edit at fault and returns false, so each check can return its result
    // directly.
    auto fail = [this](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        MessageDlgOwnerCentered(this, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    };
    double minimum = 0.0;
    double maximum = 0.0;
    if (!TryStrToFloat(eMinimum->text(), minimum, sep))
        return fail(eMinimum, QStringLiteral("Invalid numeric format"));
    if (!TryStrToFloat(eMaximum->text(), maximum, sep))
        return fail(eMaximum, QStringLiteral("Invalid numeric format"));
    try {
        // The result is dropped; the call is made for its exception. The value 1.0 does not
        // matter, because quotes are checked across all sections before one is chosen.
        FormatFloat(eValuesFormat->text(), 1.0, sep);
    } catch (const EFormatFloatError &) {
        return fail(eValuesFormat, QStringLiteral("Invalid numeric format string"));
    }
    // Equal limits are refused as well, as they would leave an empty range.
    if (minimum >= maximum)
        return fail(eMinimum, QStringLiteral("Minimum must be smaller that maximum"));
    // The maximum needs no test of its own, being larger than the minimum by now.
    if (cbLogarithmic->isChecked() && minimum <= 0.0)
        return fail(eMinimum, QStringLiteral("Minimum must be larger than zero on a logarithmic scale"));
    return true;
}

void TfAxisSettingsEditor::CommitSettings()
{
    // Null until an entry has been shown, and again after a deletion; there is nothing to write to
    // then.
    if (!FAxisSettings)
        return;
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    double value = 0.0;
    // An edit that holds no number leaves that value as it was.
    if (TryStrToFloat(eMinimum->text(), value, sep))
        FAxisSettings->SetMinimum(value);
    if (TryStrToFloat(eMaximum->text(), value, sep))
        FAxisSettings->SetMaximum(value);
    FAxisSettings->SetValuesFormat(eValuesFormat->text());
    FAxisSettings->SetLogarithmic(cbLogarithmic->isChecked());
}

void TfAxisSettingsEditor::ShowSettings()
{
    FAxisSettings = selectedSettings();
    if (!FAxisSettings)
        return;
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    auto show = [&](double v) {
        // A stored format may have an unterminated quote; the limits then appear in general form
        // and the format text can still be corrected in its edit.
        try {
            return FormatFloat(FAxisSettings->ValuesFormat(), v, sep);
        } catch (const EFormatFloatError &) {
            return FloatToStrGeneral(v, sep);
        }
    };
    eMinimum->setText(show(FAxisSettings->Minimum()));
    eMaximum->setText(show(FAxisSettings->Maximum()));
    eValuesFormat->setText(FAxisSettings->ValuesFormat());
    cbLogarithmic->setChecked(FAxisSettings->Logarithmic());
}

void TfAxisSettingsEditor::UpdateDeleteButton()
{
    TqmAxisSettings *s = selectedSettings();
    bDelete->setEnabled(s && s->CanDelete());
}

void TfAxisSettingsEditor::bAddClick()
{
    if (!FAxisSettingsList)
        return;
    // The shown values are committed when the list is refilled: refuse to go
    // on with edits that do not hold numbers.
    if (!ValidateSettings()) {
        UpdateDeleteButton();
        return;
    }
    QString name;
    bool ok = false;
    if (FAskName)
        ok = FAskName(name);
    else
        name = QInputDialog::getText(this, QStringLiteral("Unit Name"), QStringLiteral("Name of Unit"),
                                     QLineEdit::Normal, QString(), &ok);
    // Cancel, an empty name or a name that GetSettings already finds adds nothing.
    if (ok && !name.isEmpty() && !FAxisSettingsList->GetSettings(name)) {
        auto *s = new TqmAxisSettings;
        s->SetName(name);
        FAxisSettingsList->Add(s);
        FillList();
        // FillList has selected the first entry, so the new one, expected at the end of the list,
        // is selected and loaded separately.
        lbAxisNames->setCurrentRow(lbAxisNames->count() - 1);
        lbAxisNamesClick();
    }
    UpdateDeleteButton();
}

void TfAxisSettingsEditor::bDeleteClick()
{
    const int row = lbAxisNames->currentRow();
    TqmAxisSettings *s = selectedSettings();
    if (s && s->CanDelete()) {
        FAxisSettingsList->Delete(row);
        // Must be cleared before FillList, whose commit would otherwise write the edits into the
        // entry just removed.
        FAxisSettings = nullptr;
        FillList();
    }
    UpdateDeleteButton();
}

void TfAxisSettingsEditor::bOKClick()
{
    if (!ValidateSettings())
        return;
    CommitSettings();
    // The callback runs after the commit and before the dialog closes, so it finds the new values
    // in the list.
    if (FOnApply)
        FOnApply(this);
    done(QDialog::Accepted);
}

void TfAxisSettingsEditor::bApplyClick()
{
    if (!ValidateSettings())
        return;
    CommitSettings();
    if (FOnApply)
        FOnApply(this);
}

void TfAxisSettingsEditor::bCloseClick()
{
    // Drops the edits not yet committed, but does not undo what Apply or a change of row has
    // already written to the list.
    done(QDialog::Rejected);
}
