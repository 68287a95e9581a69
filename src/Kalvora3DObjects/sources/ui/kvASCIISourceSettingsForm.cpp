#include "kvASCIISourceSettingsForm.h"

#include "kvSourceASCII.h"
#include "kvUserQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmASCIISourceSettingsForm::TfrmASCIISourceSettingsForm(QWidget *AOwner, const QString &AFileName,
                                                         TekKvSourceASCIISettings *ASettings)
    : QDialog(AOwner), FFileName(AFileName), FSettings(ASettings)
{
    setObjectName(QStringLiteral("frmASCIISourceSettingsForm"));
    setWindowTitle(QStringLiteral("ASCII Source Settings"));
    resize(820, 560);
    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(AFileName, this));
    FPreview = new QPlainTextEdit(this);
    FPreview->setReadOnly(true);
    FPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    FPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    main->addWidget(FPreview, 1);
    FReadMore = new QPushButton(QStringLiteral("Read More Lines"), this);
    auto *more = new QHBoxLayout;
    more->addWidget(FReadMore);
    more->addStretch();
    main->addLayout(more);

    auto *form = new QFormLayout;
    FHeaderLine = new QLineEdit(this);
    FHeaderLine->setValidator(new QIntValidator(1, 1 << 30, FHeaderLine));
    form->addRow(QStringLiteral("Line with column names"), FHeaderLine);
    FNull = new QLineEdit(this);
    form->addRow(QStringLiteral("Null value"), FNull);
    FComment = new QLineEdit(this);
    form->addRow(QStringLiteral("Comment lines begin with"), FComment);
    FDataSep = new QComboBox(this);
    FDataSep->setEditable(true);
    FDataSep->addItems({SpaceOrTabText(), QStringLiteral(";"), QStringLiteral(","), QStringLiteral("|")});
    form->addRow(QStringLiteral("Data separator"), FDataSep);
    FDecimalSep = new QComboBox(this);
    FDecimalSep->addItems({QStringLiteral("."), QStringLiteral(",")});
    form->addRow(QStringLiteral("Decimal separator"), FDecimalSep);
    FIntersperced = new QCheckBox(QStringLiteral("Line records among the data lines"), this);
    form->addRow(QString(), FIntersperced);
    main->addLayout(form);

    auto *buttons = new QHBoxLayout;
    FOK = new QPushButton(QStringLiteral("OK"), this);
    FOK->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(FOK);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    connect(FOK, &QPushButton::clicked, this, &TfrmASCIISourceSettingsForm::bOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FReadMore, &QPushButton::clicked, this, &TfrmASCIISourceSettingsForm::bReadMoreClick);

    FillPreview();
    int colLine = 1;
    QString null, comment, dataSep, decSep = QStringLiteral(".");
    bool inter = false;
    if (FSettings && FSettings->HasValues()) {
        colLine = FSettings->HeaderLineNumber;
        null = FSettings->Null;
        comment = FSettings->Comment;
        dataSep = FSettings->DataDelimiter;
        decSep = FSettings->DecimalDelimiter;
        inter = FSettings->IsLineIntersperced;
    } else {
        TKalvoraASCIIFileUtils::AnalyzeLines(AFileName, 500, colLine, null, comment, dataSep, decSep, inter);
    }
    FHeaderLine->setText(QString::number(colLine));
    FNull->setText(null);
    FComment->setText(comment);
    FDataSep->setCurrentText(dataSep.isEmpty() ? SpaceOrTabText() : dataSep);
    FDecimalSep->setCurrentIndex(decSep == QLatin1String(",") ? 1 : 0);
    FIntersperced->setChecked(inter);
}

void TfrmASCIISourceSettingsForm::FillPreview()
{
    QStringList lines;
    TKalvoraASCIIFileUtils::ReadPreviewLines(FFileName, lines, FPreviewCount);
    QString text;
    for (int i = 0; i < lines.size(); ++i)
        text += QStringLiteral("%1: ").arg(i + 1, 5) + lines[i] + QLatin1Char('\n');
    FPreview->setPlainText(text);
}

void TfrmASCIISourceSettingsForm::bReadMoreClick()
{
    FPreviewCount *= 2;
    FillPreview();
}

QString TfrmASCIISourceSettingsForm::CheckEntries()
{
    QString err;
    const QString dataSep = FDataSep->currentText() == SpaceOrTabText() ? QString() : FDataSep->currentText();
    if (FHeaderLine->text().trimmed().isEmpty())
        err = QStringLiteral("Please enter the number of the line with the column names.");
    else if (FComment->text().contains(QLatin1Char(' ')) || FComment->text().contains(QLatin1Char('\t')))
        err = QStringLiteral("The comment text may not contain blanks.");
    else if (FNull->text().contains(QLatin1Char(' ')) || FNull->text().contains(QLatin1Char('\t')))
        err = QStringLiteral("The null value may not contain blanks.");
    else if (dataSep.size() > 1)
        err = QStringLiteral("The data separator must be one character (or \"Space and/or Tabulator\").");
    else if (dataSep == FDecimalSep->currentText())
        err = QStringLiteral("The data separator and the decimal separator must be different.");
    if (!err.isEmpty())
        AskUser(err, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    return err;
}

void TfrmASCIISourceSettingsForm::bOKClick()
{
    if (!CheckEntries().isEmpty())
        return;
    if (FSettings) {
        FSettings->HeaderLineNumber = FHeaderLine->text().trimmed().toInt();
        FSettings->Null = FNull->text();
        FSettings->Comment = FComment->text();
        FSettings->DataDelimiter = FDataSep->currentText() == SpaceOrTabText() ? QString() : FDataSep->currentText();
        FSettings->DecimalDelimiter = FDecimalSep->currentText();
        FSettings->IsLineIntersperced = FIntersperced->isChecked();
    }
    accept();
}
