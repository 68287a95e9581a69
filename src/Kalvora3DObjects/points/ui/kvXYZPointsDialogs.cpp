#include "kvXYZPointsDialogs.h"

#include "kvErrors.h"
#include "kvUserQuestion.h"
#include "qmUtilsCSV.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const TFieldTypeSet &NumericTypes()
{
    static const TFieldTypeSet t{TFieldType::ftSmallint, TFieldType::ftInteger,  TFieldType::ftWord,
                                 TFieldType::ftFloat,    TFieldType::ftBCD,      TFieldType::ftLargeint,
                                 TFieldType::ftLongWord, TFieldType::ftShortint, TFieldType::ftByte,
                                 TFieldType::ftExtended, TFieldType::ftSingle};
    return t;
}

QChar FirstChar(const QLineEdit *AEdit)
{
    const QString t = AEdit->text();
    return t.isEmpty() ? QChar() : t.at(0);
}

void Fill(QComboBox *ABox, const QStringList &ANames, bool ANone, const QString &APreferred)
{
    ABox->clear();
    if (ANone)
        ABox->addItem(QStringLiteral("(none)"));
    ABox->addItems(ANames);
    int i = -1;
    for (int k = 0; k < ABox->count(); ++k)
        if (ABox->itemText(k).compare(APreferred, Qt::CaseInsensitive) == 0)
            i = k;
    ABox->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

TfKvXYZPointsImport::TfKvXYZPointsImport(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Import XYZ Points"));
    auto *form = new QFormLayout(this);
    edFile = new QLineEdit;
    auto *browse = new QPushButton(QStringLiteral("..."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Delimited File (*.csv;*.txt)"), fileRow);
    edDelimiter = new QLineEdit(QStringLiteral(";"));
    edDelimiter->setMaxLength(1);
    edDecimal = new QLineEdit(QStringLiteral("."));
    edDecimal->setMaxLength(1);
    form->addRow(QStringLiteral("Delimiter"), edDelimiter);
    form->addRow(QStringLiteral("Decimal Separator:"), edDecimal);
    cbX = new QComboBox;
    cbY = new QComboBox;
    cbZ = new QComboBox;
    cbZSTD = new QComboBox;
    form->addRow(QStringLiteral("X:"), cbX);
    form->addRow(QStringLiteral("Y:"), cbY);
    form->addRow(QStringLiteral("Z:"), cbZ);
    form->addRow(QStringLiteral("Z STD:"), cbZSTD);
    auto *buttons = new QDialogButtonBox;
    QPushButton *import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    import->setDefault(true);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(import, &QPushButton::clicked, this, [this] {
        if (Import())
            accept();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        TFileNameQuestion q;
        q.Title = QStringLiteral("Select Text Table");
        q.NameFilters = {QStringLiteral("Delimited File (*.csv)")};
        if (AskFileName(q))
            edFile->setText(q.FileName);
    });
    for (QLineEdit *e : {edFile, edDelimiter, edDecimal})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateColumns(); });
}

void TfKvXYZPointsImport::SetFileName(const QString &AFileName)
{
    edFile->setText(AFileName);
}

void TfKvXYZPointsImport::UpdateColumns()
{
    const QString file = edFile->text();
    if (!QFileInfo(file).isFile())
        return;
    QStringList names;
    try {
        if (!GetCSVFieldNames(file, FirstChar(edDelimiter), FirstChar(edDecimal), names, NumericTypes()))
            return;
    } catch (const kv::EKvError &) {
        return; // the lists stay as they were
    }
    Fill(cbX, names, false, QStringLiteral("X"));
    Fill(cbY, names, false, QStringLiteral("Y"));
    Fill(cbZ, names, true, QStringLiteral("Z"));
    Fill(cbZSTD, names, true, QStringLiteral("ZSTD"));
}

bool TfKvXYZPointsImport::Import()
{
    auto refuse = [](QWidget *AControl, const QString &AText) {
        AControl->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    if (!QFileInfo(edFile->text()).isFile())
        return refuse(edFile, QStringLiteral("Filename is missing"));
    if (cbX->currentText().isEmpty())
        return refuse(cbX, QStringLiteral("X coordinate column is missing"));
    if (cbY->currentText().isEmpty())
        return refuse(cbY, QStringLiteral("Y coordinate column is missing"));
    if (!FKvXYZPoints)
        return false;
    try {
        FKvXYZPoints->ImportCSVFile(edFile->text(), FirstChar(edDelimiter), FirstChar(edDecimal), cbX->currentText(),
                                    cbY->currentText(), cbZ->currentText(), cbZSTD->currentText());
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

TfrmKvXYZPointsValueChangeForm::TfrmKvXYZPointsValueChangeForm(TekKvXYZPoints *AOwner, QWidget *AParent)
    : QDialog(AParent)
{
    Q_UNUSED(AOwner);
    setWindowTitle(QStringLiteral("Change Point Properties"));
    auto *root = new QVBoxLayout(this);
    auto *value = new QGroupBox(QStringLiteral("Property Name and New Value"));
    auto *vf = new QFormLayout(value);
    cbProperty = new QComboBox;
    cbProperty->addItems({QStringLiteral("Type"), QStringLiteral("Quality"), QStringLiteral("Remark"),
                          QStringLiteral("Elevation STD"), QStringLiteral("Value"), QStringLiteral("Value STD")});
    cbProperty->setCurrentIndex(3);
    seNumber = new QDoubleSpinBox;
    edText = new QLineEdit;
    vf->addRow(cbProperty);
    vf->addRow(seNumber);
    vf->addRow(edText);
    root->addWidget(value);
    auto *cons = new QGroupBox(QStringLiteral("Constrains (if None, All Points are Changed)"));
    auto *cf = new QFormLayout(cons);
    ckProfile = new QCheckBox(QStringLiteral("Within Buffer Zone of Profile:"));
    ckRegion = new QCheckBox(QStringLiteral("Within Region:"));
    cbProfile = new QComboBox;
    cbRegion = new QComboBox;
    const TekXYZPointEditServices &s = TekKvXYZPoints::EditServices();
    if (s.ProfileNames)
        cbProfile->addItems(s.ProfileNames());
    if (s.RegionNames)
        cbRegion->addItems(s.RegionNames());
    cf->addRow(ckProfile, cbProfile);
    cf->addRow(ckRegion, cbRegion);
    root->addWidget(cons);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbProperty, &QComboBox::currentIndexChanged, this, [this] { EnableControls(); });
    connect(ckProfile, &QCheckBox::toggled, this, [this] { EnableControls(); });
    connect(ckRegion, &QCheckBox::toggled, this, [this] { EnableControls(); });
    EnableControls();
}

void TfrmKvXYZPointsValueChangeForm::EnableControls()
{
    ckProfile->setEnabled(cbProfile->count() > 0);
    ckRegion->setEnabled(cbRegion->count() > 0);
    cbProfile->setEnabled(ckProfile->isChecked());
    cbRegion->setEnabled(ckRegion->isChecked());
    seNumber->setEnabled(false);
    edText->setEnabled(false);
    switch (cbProperty->currentIndex()) {
    case 0:
    case 1:
        seNumber->setDecimals(0);
        seNumber->setRange(0, 10);
        seNumber->setEnabled(true);
        seNumber->setFocus();
        break;
    case 2:
        edText->setEnabled(true);
        edText->setFocus();
        break;
    case 3:
    case 5:
        seNumber->setDecimals(4);
        seNumber->setRange(0.01, 100000000);
        seNumber->setEnabled(true);
        seNumber->setFocus();
        break;
    default:
        seNumber->setDecimals(4);
        seNumber->setRange(-1e12, 1e12);
        seNumber->setEnabled(true);
        seNumber->setFocus();
        break;
    }
}

void TfrmKvXYZPointsValueChangeForm::GetSettings(TekXYZMultiProps &AProps) const
{
    AProps.ItemIndex = cbProperty->currentIndex();
    AProps.StrVal = edText->text();
    AProps.IntVal = int(std::lround(seNumber->value()));
    AProps.FloatVal = seNumber->value();
    AProps.Profile = ckProfile->isChecked() ? cbProfile->currentText() : QString();
    AProps.Region = ckRegion->isChecked() ? cbRegion->currentText() : QString();
}
