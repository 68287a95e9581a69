#include "kvSubObjectPlaneForms.h"

#include "dataset/kvDataSet.h"
#include "kvCapabilities.h"
#include "kvDatasetFrames.h"
#include "kvDatasetTabular.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "qmCustomChart.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kNone = QStringLiteral("(none)");

void fillList(QComboBox *ABox, const QStringList &ANames, const QString &AKeep)
{
    ABox->clear();
    ABox->addItem(kNone);
    ABox->addItems(ANames);
    const int i = ABox->findText(AKeep);
    ABox->setCurrentIndex(i < 0 ? 0 : i);
}

QStringList withoutNone(const QComboBox *ABox)
{
    QStringList r;
    for (int i = 0; i < ABox->count(); ++i)
        if (ABox->itemText(i) != kNone)
            r << ABox->itemText(i);
    return r;
}

TekPlaneDocInsertHandler &insertHandler()
{
    static TekPlaneDocInsertHandler h;
    return h;
}

void restorePlacement(QWidget *AWidget)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(AWidget);
}

void storePlacement(QWidget *AWidget)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(AWidget);
}

} // namespace

// ---------------------------------------------------------------- sub-object dialog

TfSubObjectPlaneDocEditor::TfSubObjectPlaneDocEditor(TekSubObjectPlaneDoc *ASubObject, TNotifyEvent AOnApply,
                                                     QWidget *parent)
    : QDialog(parent, Qt::Window), FSubObject(ASubObject), FOnApply(std::move(AOnApply))
{
    setObjectName(QStringLiteral("fSubObjectPlaneDocEditor"));
    setWindowTitle(QStringLiteral("Image Plane Doc Editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(386, 342);
    auto *layout = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    layout->addWidget(pcPages);

    auto *general = new QWidget(pcPages);
    auto *gl = new QFormLayout(general);
    eName = new QLineEdit(general);
    cbActive = new QCheckBox(QStringLiteral("Active"), general);
    gl->addRow(QStringLiteral("Name:"), eName);
    gl->addRow(cbActive);
    pcPages->addTab(general, QStringLiteral("General"));

    auto *data = new QWidget(pcPages);
    auto *dl = new QVBoxLayout(data);
    frDataset = new TfrKalvoraDataset(data);
    dl->addWidget(frDataset);
    auto *fields = new QGroupBox(QStringLiteral("Fields"), data);
    auto *fl = new QFormLayout(fields);
    cboURL = new QComboBox(fields);
    cboZMax = new QComboBox(fields);
    cboZMin = new QComboBox(fields);
    fl->addRow(QStringLiteral("URL:"), cboURL);
    fl->addRow(QStringLiteral("Top Elevation:"), cboZMax);
    fl->addRow(QStringLiteral("Bottom Elevation:"), cboZMin);
    dl->addWidget(fields);
    pcPages->addTab(data, QStringLiteral("Data"));

    auto *geometry = new QWidget(pcPages);
    auto *geo = new QFormLayout(geometry);
    cbGeometryVisible = new QCheckBox(QStringLiteral("Visible"), geometry);
    seOffset = new QDoubleSpinBox(geometry);
    seOffset->setRange(-1e9, 1e9);
    seOffset->setDecimals(3);
    geo->addRow(cbGeometryVisible);
    geo->addRow(QStringLiteral("Center Offset:"), seOffset);
    pcPages->addTab(geometry, QStringLiteral("Geometry"));

    auto *profile = new QWidget(pcPages);
    auto *pl = new QVBoxLayout(profile);
    cbProfileVisible = new QCheckBox(QStringLiteral("Visible"), profile);
    pl->addWidget(cbProfileVisible);
    auto *pos = new QGroupBox(QStringLiteral("Horizontal Position"), profile);
    auto *posl = new QHBoxLayout(pos);
    rbLeft = new QRadioButton(QStringLiteral("Left"), pos);
    rbCenter = new QRadioButton(QStringLiteral("Center"), pos);
    rbRight = new QRadioButton(QStringLiteral("Right"), pos);
    posl->addWidget(rbLeft);
    posl->addWidget(rbCenter);
    posl->addWidget(rbRight);
    pl->addWidget(pos);
    pl->addStretch();
    pcPages->addTab(profile, QStringLiteral("Profile"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &TfSubObjectPlaneDocEditor::bOKClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] {
        if (!FFilling)
            RefreshFieldLists();
    });
    for (QComboBox *box : {cboURL, cboZMax, cboZMin})
        connect(box, &QComboBox::activated, this, [this] { FieldPicked(); });
    restorePlacement(this);
}

TfSubObjectPlaneDocEditor::~TfSubObjectPlaneDocEditor()
{
    storePlacement(this);
}

void TfSubObjectPlaneDocEditor::showEvent(QShowEvent *AEvent)
{
    if (!AEvent->spontaneous())
        FillControls();
    QDialog::showEvent(AEvent);
}

void TfSubObjectPlaneDocEditor::FillControls()
{
    if (!FSubObject)
        return;
    FFilling = true;
    pcPages->setCurrentIndex(0);
    fillList(cboZMax, FSubObject->FieldNamesNum(), FSubObject->FieldZMax);
    fillList(cboZMin, FSubObject->FieldNamesNum(), FSubObject->FieldZMin);
    fillList(cboURL, FSubObject->FieldNamesStr(), FSubObject->FieldURL);
    eName->setText(FSubObject->DisplayName());
    cbActive->setChecked(FSubObject->Active());
    frDataset->InitControls(FSubObject->DatasetName(), TekKvDatasetType::dstTabular);
    FFilling = false;
    if (FSubObject->FieldNamesNum().isEmpty() && FSubObject->FieldNamesStr().isEmpty())
        RefreshFieldLists();
    FFilling = true;
    auto select = [](QComboBox *ABox, const QString &AName) {
        const int i = ABox->findText(AName);
        ABox->setCurrentIndex(i < 0 ? 0 : i);
    };
    select(cboURL, FSubObject->FieldURL);
    select(cboZMax, FSubObject->FieldZMax);
    select(cboZMin, FSubObject->FieldZMin);
    cbGeometryVisible->setChecked(FSubObject->GeometryVisible());
    seOffset->setValue(FSubObject->GeometryOffsetH);
    cbProfileVisible->setChecked(FSubObject->ProfileVisible());
    switch (FSubObject->ProfilePositionH) {
    case TekSubPlanePositionH::spphLeft: rbLeft->setChecked(true); break;
    case TekSubPlanePositionH::spphCenter: rbCenter->setChecked(true); break;
    default: rbRight->setChecked(true); break;
    }
    FFilling = false;
}

void TfSubObjectPlaneDocEditor::RefreshFieldLists()
{
    auto *tabular = dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset());
    if (!tabular || !tabular->GetOnLine())
        return;
    QStringList numeric, text;
    tabular->GetFieldNames(numeric, {TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftFloat});
    tabular->GetFieldNames(text, {TFieldType::ftString, TFieldType::ftWideString});
    const bool filling = FFilling;
    FFilling = true;
    fillList(cboZMax, numeric, cboZMax->currentText());
    fillList(cboZMin, numeric, cboZMin->currentText());
    fillList(cboURL, text, cboURL->currentText());
    FFilling = filling;
}

void TfSubObjectPlaneDocEditor::FieldPicked()
{
    if (!FFilling)
        AskUser(QStringLiteral("When selecting a field you may need to refresh data"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
}

void TfSubObjectPlaneDocEditor::bOKClick()
{
    if (FSubObject) {
        FSubObject->FieldNamesNum() = withoutNone(cboZMax);
        FSubObject->FieldNamesStr() = withoutNone(cboURL);
        FSubObject->SetDisplayName(eName->text());
        FSubObject->SetActive(cbActive->isChecked());
        FSubObject->SetDatasetName(frDataset->GetDatasetName());
        FSubObject->FieldURL = cboURL->currentText();
        FSubObject->FieldZMax = cboZMax->currentText();
        FSubObject->FieldZMin = cboZMin->currentText();
        FSubObject->SetGeometryVisible(cbGeometryVisible->isChecked());
        FSubObject->GeometryOffsetH = seOffset->value();
        FSubObject->SetProfileVisible(cbProfileVisible->isChecked());
        FSubObject->ProfilePositionH = rbLeft->isChecked()     ? TekSubPlanePositionH::spphLeft
                                       : rbCenter->isChecked() ? TekSubPlanePositionH::spphCenter
                                                               : TekSubPlanePositionH::spphRight;
        if (FOnApply)
            FOnApply();
    }
    accept();
}

// ---------------------------------------------------------------- sub-item window

TfSubObjectPlaneDocItemEditor::TfSubObjectPlaneDocItemEditor(TekSubItemPlaneDoc *AItem, QWidget *parent)
    : QWidget(parent, Qt::Window), FItem(AItem)
{
    setObjectName(QStringLiteral("fSubObjectPlaneDocItemEditor"));
    setWindowTitle(QStringLiteral("Image Plane Item Editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(315, 440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FChart = new TqmCustomChart(this);
    FChart->legend->setVisible(false);
    FChart->xAxis->setVisible(false);
    FChart->setInteractions({});
    FChart->addGraph();
    FChart->setBackgroundScaled(true);
    FChart->setMouseTracking(true);
    layout->addWidget(FChart);
    FChart->OnMouseMove(this, [this](QMouseEvent *e) { ChartMouseMove(int(e->position().y()), e->modifiers()); });
    restorePlacement(this);
}

TfSubObjectPlaneDocItemEditor::~TfSubObjectPlaneDocItemEditor()
{
    storePlacement(this);
}

void TfSubObjectPlaneDocItemEditor::showEvent(QShowEvent *AEvent)
{
    if (!AEvent->spontaneous())
        LoadPicture();
    QWidget::showEvent(AEvent);
}

void TfSubObjectPlaneDocItemEditor::LoadPicture()
{
    FPicture = QImage();
    if (FItem && !FItem->URL.isEmpty() && QFileInfo(FItem->URL).isFile()) {
        FPicture.load(FItem->URL);
        if (!FPicture.isNull() && qMax(FPicture.width(), FPicture.height()) >= 2048)
            AskUser(FItem->URL
                        + QStringLiteral(" should have dimension lower than 2048x2048 pixels for better performance"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    // The picture is stretched over the plot rectangle.
    FChart->axisRect()->setBackground(QPixmap::fromImage(FPicture), true, Qt::IgnoreAspectRatio);
    if (FItem)
        FChart->yAxis->setRange(FItem->ZMin, FItem->ZMax);
    FChart->xAxis->setRange(0, 1);
    FChart->replot();
}

double TfSubObjectPlaneDocItemEditor::ElevationAt(int AY) const
{
    return FChart->yAxis->pixelToCoord(AY);
}

void TfSubObjectPlaneDocItemEditor::ChartMouseMove(int AY, Qt::KeyboardModifiers AModifiers)
{
    if (!FItem)
        return;
    TekKalvoraEditor *editor = KalvoraEditor();
    if (!editor)
        return;
    const double z = ElevationAt(AY);
    editor->MouseMoved(this, FItem->Easting(), FItem->Northing(), z, true);
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (editor->EditingXYZPoints() && g && g->ActiveToolType() == TekKvToolType::ttXYZInsert
        && !(AModifiers & Qt::ControlModifier) && insertHandler())
        insertHandler()(editor->EditedObject(), FItem->Easting(), FItem->Northing(), z);
}

void SetPlaneDocInsertHandler(TekPlaneDocInsertHandler AHandler)
{
    insertHandler() = std::move(AHandler);
}

void InstallSubObjectPlaneForms()
{
    KvObjectEditors().RegisterPartOf<TekSubObjectPlaneDoc>(
        QStringLiteral("TekSubObjectPlaneDoc"),
        [](TekSubObjectPlaneDoc *ASubObject, const TekKvApplyEvent &AOnApply) -> QObject * {
            return new TfSubObjectPlaneDocEditor(ASubObject, AOnApply);
        });
    KvObjectEditors().RegisterPartOf<TekSubItemPlaneDoc>(
        QStringLiteral("TekSubItemPlaneDoc"), [](TekSubItemPlaneDoc *AItem, const TekKvApplyEvent &) -> QObject * {
            return new TfSubObjectPlaneDocItemEditor(AItem);
        });
    // The placed documents' editors open from the 3D view and the profile
    // windows on a point of a set.
    KvCapabilities().Provide(kvcap::ViewerPlaneDocEditor);
    KvCapabilities().Provide(kvcap::PointSubItemEditor);
}
