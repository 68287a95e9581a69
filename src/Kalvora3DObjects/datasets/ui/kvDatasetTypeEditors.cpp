#include "kvDatasetTypeEditors.h"

#include "kvDatasetFiles.h"
#include "kvDatasetSegy.h"
#include "kvDatasetTabular.h"
#include "kvDatasetVectorTheme.h"
#include "kvDatasetVoxels.h"

#include "dataset/kvDataSet.h"
#include "kvKalvoraGlobal.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"
#include "kvSQLDialects.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The one-line WHERE edit and the stored (delimited) form the readers split.
QString StoredWhere(const QLineEdit *AEdit)
{
    return SQLWhereLinesToText({AEdit->text().trimmed()});
}

void ShowWhere(QLineEdit *AEdit, const QString &AStored)
{
    AEdit->setText(SQLWhereTextToLines(AStored).join(QLatin1Char(' ')));
}
} // namespace

namespace {
QComboBox *NamesCombo(QWidget *AParent, const QStringList &ANames, const QString &AValue)
{
    auto *c = new QComboBox(AParent);
    c->setEditable(true);
    c->addItem(QString());
    c->addItems(ANames);
    c->setCurrentText(AValue);
    return c;
}
QDoubleSpinBox *TypeCoordEdit(QWidget *AParent)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(-1e12, 1e12);
    e->setDecimals(3);
    return e;
}
bool Refuse(QWidget *AFocus, const QString &AText)
{
    if (AFocus)
        AFocus->setFocus();
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return false;
}
} // namespace

// ---------------------------------------------------------------- base

TfKalvoraDatasetTypeEditor::TfKalvoraDatasetTypeEditor(QWidget *AParent, const QString &AName, const QString &ACaption)
    : QDialog(AParent)
{
    setObjectName(AName);
    setWindowTitle(ACaption);
    auto *main = new QVBoxLayout(this);
    FForm = new QFormLayout;
    main->addLayout(FForm);
    FExtraButtons = new QHBoxLayout;
    main->addLayout(FExtraButtons);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    main->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { bOKClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraDatasetTypeEditor::~TfKalvoraDatasetTypeEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKalvoraDatasetTypeEditor::bOKClick()
{
    if (!Validate())
        return;
    WriteDataset();
    accept();
}

// ---------------------------------------------------------------- table

TfKalvoraDatasetTabularEditor::TfKalvoraDatasetTabularEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetTabularEditor"),
                                 QStringLiteral("Tabular Dataset"))
{
    edFrom = new QLineEdit(this);
    cbX = NamesCombo(this, {}, {});
    cbY = NamesCombo(this, {}, {});
    cbZ = NamesCombo(this, {}, {});
    cbID = NamesCombo(this, {}, {});
    cbUID = NamesCombo(this, {}, {});
    edFields = new QLineEdit(this);
    edWhere = new QLineEdit(this);
    seEPSG = new QSpinBox(this);
    seEPSG->setRange(0, 999999);
    cbZIsDepth = new QCheckBox(QStringLiteral("Z is depth"), this);
    Form()->addRow(QStringLiteral("Table:"), edFrom);
    Form()->addRow(QStringLiteral("X:"), cbX);
    Form()->addRow(QStringLiteral("Y:"), cbY);
    Form()->addRow(QStringLiteral("Z:"), cbZ);
    Form()->addRow(QStringLiteral("ID:"), cbID);
    Form()->addRow(QStringLiteral("Unique ID:"), cbUID);
    Form()->addRow(QStringLiteral("Fields:"), edFields);
    Form()->addRow(QStringLiteral("Where:"), edWhere);
    Form()->addRow(QStringLiteral("EPSG:"), seEPSG);
    Form()->addRow(QString(), cbZIsDepth);
    auto *bSQL = new QPushButton(QStringLiteral("Preview SQL"), this);
    auto *bData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bData->setObjectName(QStringLiteral("bPreviewData"));
    ExtraButtons()->addWidget(bSQL);
    ExtraButtons()->addWidget(bData);
    ExtraButtons()->addStretch();
    connect(bSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
}

void TfKalvoraDatasetTabularEditor::SetKvDatasetTabular(TekKvDatasetTabular *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    QStringList names;
    FDataset->GetFieldNames(names);
    for (QComboBox *c : {cbX, cbY, cbZ, cbID, cbUID}) {
        c->clear();
        c->addItem(QString());
        c->addItems(names);
    }
    edFrom->setText(FDataset->From);
    cbX->setCurrentText(FDataset->FieldNameX);
    cbY->setCurrentText(FDataset->FieldNameY);
    cbZ->setCurrentText(FDataset->FieldNameZ);
    cbID->setCurrentText(FDataset->FieldNameID);
    cbUID->setCurrentText(FDataset->FieldNameUID);
    edFields->setText(FDataset->Fields);
    ShowWhere(edWhere, FDataset->SQLWhere);
    seEPSG->setValue(FDataset->EPSG);
    cbZIsDepth->setChecked(FDataset->ZIsDepth);
}

bool TfKalvoraDatasetTabularEditor::Validate()
{
    if (edFrom->text().trimmed().isEmpty())
        return Refuse(edFrom, QStringLiteral("Set the table!"));
    if (cbX->currentText().trimmed().isEmpty())
        return Refuse(cbX, QStringLiteral("Set the X field!"));
    if (cbY->currentText().trimmed().isEmpty())
        return Refuse(cbY, QStringLiteral("Set the Y field!"));
    return true;
}

void TfKalvoraDatasetTabularEditor::WriteDataset()
{
    if (!FDataset)
        return;
    FDataset->From = edFrom->text().trimmed();
    FDataset->FieldNameX = cbX->currentText().trimmed();
    FDataset->FieldNameY = cbY->currentText().trimmed();
    FDataset->FieldNameZ = cbZ->currentText().trimmed();
    FDataset->FieldNameID = cbID->currentText().trimmed();
    FDataset->FieldNameUID = cbUID->currentText().trimmed();
    FDataset->Fields = edFields->text().trimmed();
    FDataset->SQLWhere = StoredWhere(edWhere);
    FDataset->EPSG = seEPSG->value();
    FDataset->ZIsDepth = cbZIsDepth->isChecked();
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

void TfKalvoraDatasetTabularEditor::bPreviewSQLClick()
{
    if (!FDataset)
        return;
    const TqmExtent &e = FDataset->GetExtent();
    FDataset->PreviewSQL(&e, nullptr, cbX->currentText().trimmed(), cbY->currentText().trimmed(),
                         cbZ->currentText().trimmed(), cbID->currentText().trimmed(), edFields->text().trimmed(),
                         edFrom->text().trimmed(), StoredWhere(edWhere));
}

void TfKalvoraDatasetTabularEditor::bPreviewDataClick()
{
    if (!FDataset)
        return;
    const TqmExtent &e = FDataset->GetExtent();
    FDataset->PreviewData(&e, nullptr, cbX->currentText().trimmed(), cbY->currentText().trimmed(),
                          cbZ->currentText().trimmed(), cbID->currentText().trimmed(), edFields->text().trimmed(),
                          edFrom->text().trimmed(), StoredWhere(edWhere));
}

// ---------------------------------------------------------------- voxels

TfKalvoraDatasetVoxelsEditor::TfKalvoraDatasetVoxelsEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetVoxelsEditor"),
                                 QStringLiteral("Voxel Dataset"))
{
    QLineEdit **edits[] = {&edFrom, &edID, &edX, &edY, &edZ, &edDX, &edDY, &edDZ, &edFields, &edWhere};
    const char *labels[] = {"Table:", "ID:", "X:", "Y:", "Z:", "DX:", "DY:", "DZ:", "Fields:", "Where:"};
    for (int i = 0; i < 10; ++i) {
        *edits[i] = new QLineEdit(this);
        Form()->addRow(QString::fromLatin1(labels[i]), *edits[i]);
    }
    auto *bSQL = new QPushButton(QStringLiteral("Preview SQL"), this);
    auto *bData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bData->setObjectName(QStringLiteral("bPreviewData"));
    ExtraButtons()->addWidget(bSQL);
    ExtraButtons()->addWidget(bData);
    ExtraButtons()->addStretch();
    connect(bSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
}

void TfKalvoraDatasetVoxelsEditor::SetKvDatasetVoxels(TekKvDatasetVoxels *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    const TekDSSetTabular &s = FDataset->DSSetTabular();
    edFrom->setText(s.From);
    edID->setText(s.FieldNameID);
    edX->setText(s.FieldNameX);
    edY->setText(s.FieldNameY);
    edZ->setText(s.FieldNameZ);
    edDX->setText(s.FieldNameDX);
    edDY->setText(s.FieldNameDY);
    edDZ->setText(s.FieldNameDZ);
    edFields->setText(s.Fields);
    ShowWhere(edWhere, s.SQLWhere);
}

bool TfKalvoraDatasetVoxelsEditor::Validate()
{
    for (QLineEdit *e : {edFrom, edID, edX, edY, edZ})
        if (e->text().trimmed().isEmpty())
            return Refuse(e, QStringLiteral("Set the table and the ID, X, Y and Z fields!"));
    return true;
}

void TfKalvoraDatasetVoxelsEditor::WriteDataset()
{
    if (!FDataset)
        return;
    TekDSSetTabular &s = FDataset->DSSetTabular();
    s.From = edFrom->text().trimmed();
    s.FieldNameID = edID->text().trimmed();
    s.FieldNameX = edX->text().trimmed();
    s.FieldNameY = edY->text().trimmed();
    s.FieldNameZ = edZ->text().trimmed();
    s.FieldNameDX = edDX->text().trimmed();
    s.FieldNameDY = edDY->text().trimmed();
    s.FieldNameDZ = edDZ->text().trimmed();
    s.Fields = edFields->text().trimmed();
    s.SQLWhere = StoredWhere(edWhere);
    FDataset->UpdateEditable();
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

TekDSSetTabular TfKalvoraDatasetVoxelsEditor::CurrentSet() const
{
    TekDSSetTabular s;
    s.Assign(&FDataset->DSSetTabular());
    s.From = edFrom->text().trimmed();
    s.FieldNameID = edID->text().trimmed();
    s.FieldNameX = edX->text().trimmed();
    s.FieldNameY = edY->text().trimmed();
    s.FieldNameZ = edZ->text().trimmed();
    s.FieldNameDX = edDX->text().trimmed();
    s.FieldNameDY = edDY->text().trimmed();
    s.FieldNameDZ = edDZ->text().trimmed();
    s.Fields = edFields->text().trimmed();
    s.SQLWhere = StoredWhere(edWhere);
    return s;
}

void TfKalvoraDatasetVoxelsEditor::bPreviewSQLClick()
{
    if (FDataset)
        FDataset->PreviewSQL(FDataset->GetExtent(), CurrentSet());
}

void TfKalvoraDatasetVoxelsEditor::bPreviewDataClick()
{
    if (FDataset)
        FDataset->PreviewData(FDataset->GetExtent(), CurrentSet());
}

// ---------------------------------------------------------------- vector theme

TfKalvoraDatasetVectorEditor::TfKalvoraDatasetVectorEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetVectorEditor"),
                                 QStringLiteral("Vector Theme Dataset"))
{
    lInfo = new QLabel(this);
    edFrom = new QLineEdit(this);
    edFields = new QLineEdit(this);
    edWhere = new QLineEdit(this);
    cbID = NamesCombo(this, {}, {});
    cbZ = NamesCombo(this, {}, {});
    cbZIsDepth = new QCheckBox(QStringLiteral("Z is depth"), this);
    Form()->addRow(QStringLiteral("Layer:"), lInfo);
    Form()->addRow(QStringLiteral("Table:"), edFrom);
    Form()->addRow(QStringLiteral("Fields:"), edFields);
    Form()->addRow(QStringLiteral("Where:"), edWhere);
    Form()->addRow(QStringLiteral("ID field:"), cbID);
    Form()->addRow(QStringLiteral("Z field:"), cbZ);
    Form()->addRow(QString(), cbZIsDepth);
    auto *bSQL = new QPushButton(QStringLiteral("Preview SQL"), this);
    auto *bData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bData->setObjectName(QStringLiteral("bPreviewData"));
    ExtraButtons()->addWidget(bSQL);
    ExtraButtons()->addWidget(bData);
    ExtraButtons()->addStretch();
    connect(bSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
}

void TfKalvoraDatasetVectorEditor::SetKvDatasetVector(TekKvDatasetVectorTheme *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    QStringList names;
    using F = TFieldType;
    FDataset->GetFieldNames(
        names, TFieldTypeSet{F::ftString, F::ftSmallint, F::ftInteger, F::ftWord, F::ftFloat, F::ftBoolean, F::ftDate});
    for (QComboBox *c : {cbID, cbZ}) {
        c->clear();
        c->addItem(QString());
        c->addItems(names);
    }
    lInfo->setText(FDataset->GetInfoString());
    edFrom->setText(FDataset->From);
    edFields->setText(FDataset->Fields);
    ShowWhere(edWhere, FDataset->SQLWhere);
    cbID->setCurrentText(FDataset->FieldNameID);
    cbZ->setCurrentText(FDataset->FieldNameZ);
    cbZIsDepth->setChecked(FDataset->ZIsDepth);
}

void TfKalvoraDatasetVectorEditor::WriteDataset()
{
    if (!FDataset)
        return;
    FDataset->From = edFrom->text().trimmed();
    FDataset->Fields = edFields->text().trimmed();
    FDataset->SQLWhere = StoredWhere(edWhere);
    FDataset->FieldNameID = cbID->currentText().trimmed();
    FDataset->FieldNameZ = cbZ->currentText().trimmed();
    FDataset->ZIsDepth = cbZIsDepth->isChecked();
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

void TfKalvoraDatasetVectorEditor::bPreviewSQLClick()
{
    if (FDataset)
        FDataset->PreviewSQL(FDataset->GetExtent(), edFields->text().trimmed(), edFrom->text().trimmed(),
                             StoredWhere(edWhere));
}

void TfKalvoraDatasetVectorEditor::bPreviewDataClick()
{
    if (FDataset)
        FDataset->PreviewData(FDataset->GetExtent(), edFields->text().trimmed(), edFrom->text().trimmed(),
                              StoredWhere(edWhere));
}

// ---------------------------------------------------------------- picture

TfKalvoraDatasetGraphicEditor::TfKalvoraDatasetGraphicEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetGraphicEditor"),
                                 QStringLiteral("Graphic Dataset"))
{
    lInfo = new QLabel(this);
    edMinX = TypeCoordEdit(this);
    edMaxX = TypeCoordEdit(this);
    edMinY = TypeCoordEdit(this);
    edMaxY = TypeCoordEdit(this);
    Form()->addRow(QStringLiteral("Picture:"), lInfo);
    Form()->addRow(QStringLiteral("Min X:"), edMinX);
    Form()->addRow(QStringLiteral("Max X:"), edMaxX);
    Form()->addRow(QStringLiteral("Min Y:"), edMinY);
    Form()->addRow(QStringLiteral("Max Y:"), edMaxY);
    auto *bRead = new QPushButton(QStringLiteral("Read World File"), this);
    bWorldFileEditor = new QPushButton(QStringLiteral("Worldfile Editor..."), this);
    bWorldFileEditor->setObjectName(QStringLiteral("bWorldFileEditor"));
    ExtraButtons()->addWidget(bRead);
    ExtraButtons()->addWidget(bWorldFileEditor);
    ExtraButtons()->addStretch();
    connect(bRead, &QPushButton::clicked, this, [this] { bReadGeoreferenceClick(); });
    connect(bWorldFileEditor, &QPushButton::clicked, this, [this] { WorldFileEditorClick(); });
}

void TfKalvoraDatasetGraphicEditor::SetKvDatasetGraphic(TekKvDatasetGraphic *ADataset)
{
    FDataset = ADataset;
    Fill();
}

void TfKalvoraDatasetGraphicEditor::Fill()
{
    if (!FDataset)
        return;
    lInfo->setText(FDataset->GetInfoString());
    const TqmExtent &e = FDataset->ExtentFixed();
    edMinX->setValue(e.MinX());
    edMaxX->setValue(e.MaxX());
    edMinY->setValue(e.MinY());
    edMaxY->setValue(e.MaxY());
    UpdateExtentEditing();
}

bool TfKalvoraDatasetGraphicEditor::Validate()
{
    if (!(edMinX->value() < edMaxX->value()))
        return Refuse(edMinX, QStringLiteral("Min X must be less that Max X!"));
    if (!(edMinY->value() < edMaxY->value()))
        return Refuse(edMinY, QStringLiteral("Min Y must be less that Max Y!"));
    return true;
}

void TfKalvoraDatasetGraphicEditor::WriteDataset()
{
    if (!FDataset)
        return;
    TqmExtent &e = FDataset->ExtentFixed();
    e.SetMinX(edMinX->value());
    e.SetMaxX(edMaxX->value());
    e.SetMinY(edMinY->value());
    e.SetMaxY(edMaxY->value());
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

QString TfKalvoraDatasetGraphicEditor::PictureFile() const
{
    TekKvSource *s = FDataset ? FDataset->GetSource() : nullptr;
    return s ? s->Source() : QString();
}

void TfKalvoraDatasetGraphicEditor::UpdateExtentEditing()
{
    const QString picture = PictureFile();
    const bool world =
        FDataset && FDataset->GetOnLine() && !picture.isEmpty() && QFileInfo::exists(GetWorldFileName(picture));
    for (QDoubleSpinBox *e : {edMinX, edMaxX, edMinY, edMaxY}) {
        e->setReadOnly(world);
        e->setToolTip(world ? QStringLiteral("The extent comes from the picture's world file") : QString());
    }
    bWorldFileEditor->setEnabled(!picture.isEmpty());
    bWorldFileEditor->setToolTip(picture.isEmpty() ? QStringLiteral("The dataset has no picture file") : QString());
}

void TfKalvoraDatasetGraphicEditor::WorldFileEditorClick()
{
    const QString picture = PictureFile();
    if (!FDataset || picture.isEmpty())
        return;
    TfWorldFileEditor editor(this);
    editor.SetGraphicFileName(picture);
    if (editor.exec() == QDialog::Accepted) {
        // The picture's size with the new world file gives the extent.
        FDataset->SetMetaDataMustUpdate(true);
        FDataset->UpdateMetaData();
        FDataset->UpdateExtent(false);
        Fill();
    }
}

void TfKalvoraDatasetGraphicEditor::bReadGeoreferenceClick()
{
    if (!FDataset)
        return;
    FDataset->UpdateExtent(false);
    Fill();
}

// ---------------------------------------------------------------- SEG-Y

TfKalvoraDatasetSegyEditor::TfKalvoraDatasetSegyEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetSegyEditor"), QStringLiteral("Segy Dataset"))
{
    lInfo = new QLabel(this);
    cbBigEndian = new QCheckBox(QStringLiteral("Big endian"), this);
    cbGroupXY = new QCheckBox(QStringLiteral("Use group X/Y coordinates"), this);
    Form()->addRow(QStringLiteral("File:"), lInfo);
    Form()->addRow(QString(), cbBigEndian);
    Form()->addRow(QString(), cbGroupXY);
}

void TfKalvoraDatasetSegyEditor::SetKvDatasetSegy(TekKvDatasetSegy *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    lInfo->setText(FDataset->GetInfoString());
    cbBigEndian->setChecked(FDataset->IsBigEndian);
    cbGroupXY->setChecked(FDataset->UseGroupXYCoords);
}

void TfKalvoraDatasetSegyEditor::WriteDataset()
{
    if (!FDataset)
        return;
    FDataset->IsBigEndian = cbBigEndian->isChecked();
    FDataset->UseGroupXYCoords = cbGroupXY->isChecked();
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}
