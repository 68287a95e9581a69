/*
 * Shows two one-character edits and keeps what they hold only when OK passes both checks.
 * showEvent copies the stored characters into the edits, bOKClick copies them back, and Close
 * leaves them as they were. The constructor and the destructor exchange the dialog's placement
 * with the registry store under one key built from the object name.
 */
#include "qmCSVFileFormatDialog.h"

#include "qmRegistry.h"
#include "qmTextEditor.h"
#include "qmWidgetUtils.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfCSVFileFormatDialog::TfCSVFileFormatDialog(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared")))
{
    // The name must be set before the end of the constructor, where SharedDialogKeyName turns it
    // into the storage key.
    setObjectName(QStringLiteral("fCSVFileFormatDialog"));
    setWindowTitle(QStringLiteral("CSV File Formatting"));

    eSourceTypeCSVDelimiter = new QLineEdit(this);
    eSourceTypeCSVDelimiter->setObjectName(QStringLiteral("eSourceTypeCSVDelimiter"));
    // The limit of one character is what lets bOKClick take at(0) as the whole entry.
    eSourceTypeCSVDelimiter->setMaxLength(1);
    eSourceTypeCSVDecimalSeparator = new QLineEdit(this);
    eSourceTypeCSVDecimalSeparator->setObjectName(QStringLiteral("eSourceTypeCSVDecimalSeparator"));
    eSourceTypeCSVDecimalSeparator->setMaxLength(1);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Close"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Delimiter"), eSourceTypeCSVDelimiter);
    form->addRow(QStringLiteral("Decimal Separator:"), eSourceTypeCSVDecimalSeparator);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(sizeHint()); // fixed dialog border: only the position is kept
    FRegistry->GetValue(SharedDialogKeyName(objectName()), this);
}

TfCSVFileFormatDialog::~TfCSVFileFormatDialog()
{
    // FRegistry is still alive here, since members are destroyed after the destructor body.
    FRegistry->SetValue(SharedDialogKeyName(objectName()), this);
}

void TfCSVFileFormatDialog::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The edits are filled on showing, not in the constructor, so characters set through the
    // setters in between appear.
    eSourceTypeCSVDecimalSeparator->setText(QString(FDecimalSeperator));
    eSourceTypeCSVDelimiter->setText(QString(FDelimiter));
}

void TfCSVFileFormatDialog::bOKClick()
{
    const QString delimiter = eSourceTypeCSVDelimiter->text();
    const QString decimal = eSourceTypeCSVDecimalSeparator->text();
    // trimmed() makes a blank or a tab count as no entry, so at(0) further down finds a visible
    // character.
    if (delimiter.trimmed().isEmpty()) {
        eSourceTypeCSVDelimiter->setFocus();
        MessageDlgOwnerCentered(this, QStringLiteral("Enter a valid delimiter character"), TMsgDlgType::mtCustom,
                                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    if (decimal.trimmed().isEmpty()) {
        eSourceTypeCSVDecimalSeparator->setFocus();
        MessageDlgOwnerCentered(this, QStringLiteral("Enter a valid decimal separator character"),
                                TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    FDelimiter = delimiter.at(0);
    FDecimalSeperator = decimal.at(0);
    accept();
}
