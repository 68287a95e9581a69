/*
 * Builds an editable layout of a text file beside a preview of its first lines, and hands the
 * result to a settings object. The dialog hosts the frame, fills it once from the settings or from
 * a guess, and copies the values back only when OK passes the checks. Inside the frame, the
 * preview text, the line number and the separator buttons drive each other through Qt signals, so
 * the slots can also run while code sets the controls. The preview must be loaded before the
 * column-names line can be shown or checked, because that check reads the previewed text.
 */
#include "kvASCIISourceSettingsForm.h"
#include "qmHelp.h"

#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvSourceASCII.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QVBoxLayout>

// ---- frame --------------------------------------------------------------------------------

TFrmASCIISourceSettingFrame::TFrmASCIISourceSettingFrame(QWidget *AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("FrmASCIISourceSettingFrame"));
    seColNamesLine = new QSpinBox(this);
    seColNamesLine->setObjectName(QStringLiteral("seColNamesLine"));
    // Lines count from 1 here. The spin box clamps what it is given, so a stored 0 is shown as 1.
    seColNamesLine->setRange(1, 1 << 30);
    eColNameTxt = new QLineEdit(this);
    eColNameTxt->setObjectName(QStringLiteral("eColNameTxt"));
    // Read-only because it mirrors one line of the preview; ValidateControls relies on that to
    // judge the chosen line.
    eColNameTxt->setReadOnly(true);
    eComment = new QLineEdit(this);
    eComment->setObjectName(QStringLiteral("eComment"));
    eNull = new QLineEdit(this);
    eNull->setObjectName(QStringLiteral("eNull"));
    rbSpace = new QRadioButton(QStringLiteral("Space and/or Tabulator"), this);
    rbSpace->setObjectName(QStringLiteral("rbSpace"));
    rbChar = new QRadioButton(QStringLiteral("Character"), this);
    rbChar->setObjectName(QStringLiteral("rbChar"));
    eChar = new QLineEdit(this);
    eChar->setObjectName(QStringLiteral("eChar"));
    eChar->setMaximumWidth(40);
    rbDot = new QRadioButton(QStringLiteral("Dot ( . )"), this);
    rbDot->setObjectName(QStringLiteral("rbDot"));
    rbComma = new QRadioButton(QStringLiteral("Comma ( , )"), this);
    rbComma->setObjectName(QStringLiteral("rbComma"));
    chLineIntersperced = new QCheckBox(QStringLiteral("Lines Interspersed (GeoSoft)"), this);
    chLineIntersperced->setObjectName(QStringLiteral("chLineIntersperced"));
    mmPreview = new QPlainTextEdit(this);
    mmPreview->setObjectName(QStringLiteral("mmPreview"));
    mmPreview->setReadOnly(true);
    // Without wrapping, each line of the file stays one row on screen, so long records keep their
    // columns in place.
    mmPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    bMoreLines = new QPushButton(QStringLiteral("Read More Lines"), this);
    bMoreLines->setObjectName(QStringLiteral("bMoreLines"));

    auto *settings = new QGroupBox(QStringLiteral("File Settings"), this);
    auto *form = new QFormLayout(settings);
    auto *names = new QHBoxLayout;
    names->addWidget(seColNamesLine);
    names->addWidget(eColNameTxt, 1);
    form->addRow(QStringLiteral("Column Names Line"), names);
    form->addRow(QStringLiteral("Comment Lines"), eComment);
    form->addRow(QStringLiteral("Null Character"), eNull);
    // The separators: each pair in a group of its own, so each keeps one choice.
    auto *data = new QGroupBox(QStringLiteral("Data Separator"), settings);
    auto *dl = new QHBoxLayout(data);
    dl->addWidget(rbSpace);
    dl->addWidget(rbChar);
    dl->addWidget(eChar);
    dl->addStretch();
    auto *dec = new QGroupBox(QStringLiteral("Decimal Separator"), settings);
    auto *decl = new QHBoxLayout(dec);
    decl->addWidget(rbDot);
    decl->addWidget(rbComma);
    decl->addStretch();
    // Auto-exclusive radio buttons exclude each other among siblings of one parent. If all four
    // stood directly under the frame, checking rbDot would uncheck rbSpace.
    rbSpace->setParent(data);
    rbChar->setParent(data);
    eChar->setParent(data);
    rbDot->setParent(dec);
    rbComma->setParent(dec);
    form->addRow(data);
    form->addRow(dec);
    form->addRow(chLineIntersperced);
    auto *more = new QHBoxLayout;
    more->addWidget(bMoreLines);
    more->addStretch();
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(settings);
    main->addWidget(mmPreview, 1);
    main->addLayout(more);

    connect(bMoreLines, &QPushButton::clicked, this, [this] { bMoreLinesClick(); });
    // Typing, the arrows and setValue all arrive here, but only when the number really changes;
    // code that changes the preview must call seColNamesLineChange itself.
    connect(seColNamesLine, &QSpinBox::valueChanged, this, [this] { seColNamesLineChange(); });
    // toggled, unlike clicked, also fires when SetControls checks a button. A switch within a pair
    // fires twice, once for each button, which does no harm because the slot only derives the
    // edit's state from rbChar.
    for (QRadioButton *r : {rbSpace, rbChar, rbDot, rbComma})
        connect(r, &QRadioButton::toggled, this, [this] { rbSpaceClick(); });
    // No separator is checked yet, so the character edit starts disabled.
    UpdateCharEdit();
}

void TFrmASCIISourceSettingFrame::Initialize(const QString &AFileName, bool AHasValues, int AColNameLine,
                                             const QString &ANullValue, const QString &AComment,
                                             const QString &ADataSep, const QString &ADeciSep, bool ALinesIntersperced)
{
    // Must be set before the call below, which reads the file through this field.
    FFileName = AFileName;
    bMoreLinesClick();
    if (AHasValues) {
        SetControls(AColNameLine, ANullValue, AComment, ADataSep, ADeciSep, ALinesIntersperced);
    } else {
        // Used only when there are no stored values. The guess is made from the file by name, not
        // from the preview, and if it fails the controls keep what they hold.
        int colLine = 1;
        QString null, comment, dataSep, decSep;
        bool inter = false;
        if (TKalvoraASCIIFileUtils::AnalyzeLines(AFileName, 500, colLine, null, comment, dataSep, decSep, inter))
            SetControls(colLine, null, comment, dataSep, decSep, inter);
    }
    seColNamesLineChange();
    UpdateCharEdit();
}

void TFrmASCIISourceSettingFrame::SetControls(int AColNameLine, const QString &ANullValue, const QString &AComment,
                                              const QString &ADataSep, const QString &ADeciSep, bool ALinesIntersperced)
{
    // Changing the number runs seColNamesLineChange at once, which looks the line up in the
    // preview already loaded.
    seColNamesLine->setValue(AColNameLine);
    eNull->setText(ANullValue);
    eComment->setText(AComment);
    chLineIntersperced->setChecked(ALinesIntersperced);
    // An empty separator stands for spaces and tabs, the same coding ReadControls gives back. For
    // example ";" checks rbChar and fills eChar, while "" checks rbSpace and leaves the old text
    // of eChar alone.
    if (!ADataSep.isEmpty()) {
        rbChar->setChecked(true);
        eChar->setText(ADataSep);
    } else {
        rbSpace->setChecked(true);
    }
    // Any other decimal text leaves both unchecked.
    for (QRadioButton *r : {rbDot, rbComma})
        r->setAutoExclusive(false);
    // Qt ignores setChecked(false) on the checked button of an exclusive group, hence the
    // switch-off above. Otherwise a dot checked earlier would stay checked when ADeciSep is empty.
    rbDot->setChecked(ADeciSep == QLatin1String("."));
    rbComma->setChecked(ADeciSep == QLatin1String(","));
    // Exclusive again, so that a user's click on one button clears the other.
    for (QRadioButton *r : {rbDot, rbComma})
        r->setAutoExclusive(true);
}

void TFrmASCIISourceSettingFrame::bMoreLinesClick()
{
    // Each call reads again from the top and replaces the whole preview, so nothing is appended
    // and no file position is kept.
    QStringList lines;
    TKalvoraASCIIFileUtils::ReadPreviewLines(FFileName, lines, FNumberOfLines);
    mmPreview->setPlainText(lines.join(QLatin1Char('\n')));
    // The field holds the count for the next read, not the one on screen: the first call asks for
    // 50 lines and leaves 100, the second asks for 100 and leaves 200.
    FNumberOfLines *= 2;
    seColNamesLineChange();
}

void TFrmASCIISourceSettingFrame::seColNamesLineChange()
{
    const int line = seColNamesLine->value();
    const QTextBlock block = mmPreview->document()->findBlockByNumber(line - 1);
    eColNameTxt->setText(block.isValid() && !mmPreview->toPlainText().isEmpty() ? block.text() : QString());
}

void TFrmASCIISourceSettingFrame::rbSpaceClick()
{
    UpdateCharEdit();
}

void TFrmASCIISourceSettingFrame::UpdateCharEdit()
{
    eChar->setEnabled(rbChar->isChecked());
}

bool TFrmASCIISourceSettingFrame::ValidateControls()
{
    // Puts the focus on the offending control, shows the message and returns false, so that each
    // check can end the method in one statement. The first failure wins and the later checks do
    // not run.
    const auto refuse = [](QWidget *AFocus, const QString &AText) {
        AFocus->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    if (eColNameTxt->text().isEmpty())
        return refuse(seColNamesLine, QStringLiteral("Column names line is empty, please select the correct line!"));
    if (eComment->text().contains(u' '))
        return refuse(eComment, QStringLiteral("Cannot contain a space!"));
    if (eNull->text().contains(u' '))
        return refuse(eNull, QStringLiteral("Cannot contain a space!"));
    if (eChar->text().size() > 1)
        return refuse(eChar, QStringLiteral("Data separator can only be one character!"));
    // The clash counts only while rbChar is checked, since the edit keeps its text when spaces are
    // chosen. A "," in eChar is refused with rbComma but accepted with rbDot.
    if (rbChar->isChecked()
        && ((rbDot->isChecked() && eChar->text() == QLatin1String("."))
            || (rbComma->isChecked() && eChar->text() == QLatin1String(","))))
        return refuse(eChar, QStringLiteral("Decimal and data separator can not be the same!"));
    // An empty text equals neither "." nor ",", so it passes the comparison above and is caught
    // here.
    if (rbChar->isChecked() && eChar->text().isEmpty())
        return refuse(eChar, QStringLiteral("Please write the character data separator"));
    return true;
}

bool TFrmASCIISourceSettingFrame::ReadControls(int &AColNameLine, QString &ANullValue, QString &AComment,
                                               QString &ADataSep, QString &ADeciSep, bool &ALinesIntersperced)
{
    if (!ValidateControls())
        return false;
    AColNameLine = seColNamesLine->value();
    ANullValue = eNull->text();
    AComment = eComment->text();
    // Empty means spaces and tabs, whatever text is left in eChar; SetControls turns it back into
    // rbSpace.
    ADataSep = rbSpace->isChecked() ? QString() : eChar->text();
    ADeciSep = rbDot->isChecked() ? QStringLiteral(".") : QStringLiteral(",");
    // A disabled box counts as unchecked, even if it shows a mark.
    ALinesIntersperced = chLineIntersperced->isEnabled() && chLineIntersperced->isChecked();
    return true;
}

// ---- dialog -------------------------------------------------------------------------------

TfrmASCIISourceSettingsForm::TfrmASCIISourceSettingsForm(QWidget *AOwner, const QString &AFileName,
                                                         TekKvSourceASCIISettings *ASourceASCIISettings)
    : QDialog(AOwner), FSourceASCIISettings(ASourceASCIISettings)
{
    SetHelpContext(this, 10429);
    setObjectName(QStringLiteral("frmASCIISourceSettingsForm"));
    setWindowTitle(QStringLiteral("ASCII Source Settings"));
    resize(820, 600);
    frSettings = new TFrmASCIISourceSettingFrame(this);
    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    // Enter confirms the dialog. The other two buttons have auto-default off, so gaining the focus
    // does not make them the default button in its place.
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    bHelp = new QPushButton(QStringLiteral("&Help"), this);
    bHelp->setObjectName(QStringLiteral("bHelp"));
    bHelp->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    buttons->addWidget(bHelp);
    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(AFileName, this));
    main->addWidget(frSettings, 1);
    main->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &TfrmASCIISourceSettingsForm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bHelp, &QPushButton::clicked, this, &TfrmASCIISourceSettingsForm::Button1Click);
    // Runs after the resize above, so that the default size does not overwrite a restored one. An
    // EKvError is only logged and the dialog still opens.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->GetValue(this);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TfrmASCIISourceSettingsForm"), QStringLiteral("RestorePlacement"));
    }
    // The settings pointer may be null. Every read below is guarded by this flag, so null and
    // settings without values both lead to the guess.
    const bool has = FSourceASCIISettings && FSourceASCIISettings->HasValues();
    frSettings->Initialize(
        AFileName, has, has ? FSourceASCIISettings->HeaderLineNumber : 1, has ? FSourceASCIISettings->Null : QString(),
        has ? FSourceASCIISettings->Comment : QString(), has ? FSourceASCIISettings->DataDelimiter : QString(),
        has ? FSourceASCIISettings->DecimalDelimiter : QString(), has && FSourceASCIISettings->IsLineIntersperced);
}

TfrmASCIISourceSettingsForm::~TfrmASCIISourceSettingsForm()
{
    // Runs however the dialog was closed. The child widgets still exist here, as QWidget deletes
    // them after this body. The catch is needed because an exception leaving a destructor ends the
    // program.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TfrmASCIISourceSettingsForm"), QStringLiteral("SavePlacement"));
    }
}

void TfrmASCIISourceSettingsForm::Button1Click()
{
    ShowHelp(HelpContextOf(this));
}

void TfrmASCIISourceSettingsForm::bOKClick()
{
    int colLine = 0;
    QString null, comment, dataSep, decSep;
    bool inter = false;
    // A refused check has already told the user why; the dialog stays open and the settings are
    // untouched.
    if (!frSettings->ReadControls(colLine, null, comment, dataSep, decSep, inter))
        return;
    // The settings are written only here, after all checks, so Cancel leaves them as they were.
    // The object is not owned and must still exist at this point; without one the dialog is simply
    // accepted.
    if (FSourceASCIISettings) {
        FSourceASCIISettings->HeaderLineNumber = colLine;
        FSourceASCIISettings->Null = null;
        FSourceASCIISettings->Comment = comment;
        FSourceASCIISettings->DataDelimiter = dataSep;
        FSourceASCIISettings->DecimalDelimiter = decSep;
        FSourceASCIISettings->IsLineIntersperced = inter;
    }
    accept();
}
