#include "kvMapLayerProperties.h"

#include "kvGis.h"
#include "qmHelp.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TfKvGisLayerProperties::TfKvGisLayerProperties(TkvGisLayer *ALayer, QWidget *AParent) : QDialog(AParent), FLayer(ALayer)
{
    SetHelpContext(this, 10282);
    setWindowTitle(QStringLiteral("Layer Symbology"));
    setObjectName(QStringLiteral("fKvGisLayerProperties"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto *general = new QWidget(tabs);
    auto *gl = new QFormLayout(general);
    FCaption = new QLineEdit(general);
    FVisible = new QCheckBox(QStringLiteral("Visible"), general);
    FOpacity = new QSpinBox(general);
    FOpacity->setRange(0, 100);
    FOpacity->setSuffix(QStringLiteral(" %"));
    gl->addRow(QStringLiteral("Caption:"), FCaption);
    gl->addRow(QString(), FVisible);
    gl->addRow(QStringLiteral("Opacity"), FOpacity);
    tabs->addTab(general, QStringLiteral("General"));

    auto *scale = new QWidget(tabs);
    auto *sl = new QFormLayout(scale);
    FMinScale = new QDoubleSpinBox(scale);
    FMaxScale = new QDoubleSpinBox(scale);
    for (QDoubleSpinBox *s : {FMinScale, FMaxScale}) {
        s->setDecimals(6);
        s->setRange(0, 1e9);
        s->setSpecialValueText(QStringLiteral("no limit"));
    }
    sl->addRow(QStringLiteral("Drawn from zoom (pixels per map unit):"), FMinScale);
    sl->addRow(QStringLiteral("Drawn up to zoom (pixels per map unit):"), FMaxScale);
    tabs->addTab(scale, QStringLiteral("Scale Range"));

    if (ALayer && ALayer->IsVector()) {
        auto *styles = new QWidget(tabs);
        auto *vl = new QVBoxLayout(styles);
        auto group = [&](const QString &ATitle) {
            auto *g = new QGroupBox(ATitle, styles);
            vl->addWidget(g);
            return new QFormLayout(g);
        };
        QFormLayout *marker = group(QStringLiteral("Marker"));
        FMarkerColor = MakeColorButton(QStringLiteral("MarkerColor"), styles);
        FMarkerSize = new QSpinBox(styles);
        FMarkerSize->setRange(1, 100);
        FMarkerLegend = new QCheckBox(QStringLiteral("Show in legend"), styles);
        marker->addRow(QStringLiteral("Color:"), FMarkerColor);
        marker->addRow(QStringLiteral("Size:"), FMarkerSize);
        marker->addRow(QString(), FMarkerLegend);
        QFormLayout *line = group(QStringLiteral("Line"));
        FLineColor = MakeColorButton(QStringLiteral("LineColor"), styles);
        FLineWidth = new QSpinBox(styles);
        FLineWidth->setRange(1, 50);
        FLineLegend = new QCheckBox(QStringLiteral("Show in legend"), styles);
        line->addRow(QStringLiteral("Color:"), FLineColor);
        line->addRow(QStringLiteral("Width:"), FLineWidth);
        line->addRow(QString(), FLineLegend);
        QFormLayout *area = group(QStringLiteral("Area"));
        FAreaColor = MakeColorButton(QStringLiteral("AreaColor"), styles);
        FAreaOutlineColor = MakeColorButton(QStringLiteral("AreaOutlineColor"), styles);
        FAreaLegend = new QCheckBox(QStringLiteral("Show in legend"), styles);
        area->addRow(QStringLiteral("Color:"), FAreaColor);
        area->addRow(QStringLiteral("Outline:"), FAreaOutlineColor);
        area->addRow(QString(), FAreaLegend);
        QFormLayout *label = group(QStringLiteral("Label"));
        FLabelField = new QComboBox(styles);
        label->addRow(QStringLiteral("Field:"), FLabelField);
        tabs->addTab(styles, QStringLiteral("Styles"));
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        ReadControls();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    InitControls();
}

QPushButton *TfKvGisLayerProperties::MakeColorButton(const QString &AName, QWidget *AParent)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(AName);
    b->setMinimumWidth(60);
    connect(b, &QPushButton::clicked, this, [this, b] {
        const QColor c = QColorDialog::getColor(ButtonColor(b), this);
        if (c.isValid())
            ShowColor(b, c);
    });
    return b;
}

void TfKvGisLayerProperties::ShowColor(QPushButton *AButton, const QColor &AColor)
{
    AButton->setProperty("kvColor", AColor);
    AButton->setStyleSheet(QStringLiteral("background-color: %1").arg(AColor.name()));
}

QColor TfKvGisLayerProperties::ButtonColor(const QPushButton *AButton)
{
    return AButton->property("kvColor").value<QColor>();
}

QPushButton *TfKvGisLayerProperties::ColorButton(const QString &AName) const
{
    for (QPushButton *b : {FMarkerColor, FLineColor, FAreaColor, FAreaOutlineColor})
        if (b && b->objectName() == AName)
            return b;
    return nullptr;
}

QCheckBox *TfKvGisLayerProperties::LegendCheck(const QString &AName) const
{
    if (AName == QLatin1String("Marker"))
        return FMarkerLegend;
    if (AName == QLatin1String("Line"))
        return FLineLegend;
    if (AName == QLatin1String("Area"))
        return FAreaLegend;
    return nullptr;
}

void TfKvGisLayerProperties::InitControls()
{
    if (!FLayer)
        return;
    const TkvGisParams &p = FLayer->Params;
    FCaption->setText(FLayer->Caption);
    FVisible->setChecked(FLayer->Active);
    FOpacity->setValue(p.Transparency);
    FMinScale->setValue(p.MinScale);
    FMaxScale->setValue(p.MaxScale);
    if (!FLayer->IsVector())
        return;
    ShowColor(FMarkerColor, p.MarkerColor);
    ShowColor(FLineColor, p.LineColor);
    ShowColor(FAreaColor, p.AreaColor);
    ShowColor(FAreaOutlineColor, p.AreaOutlineColor);
    FMarkerSize->setValue(p.MarkerSize);
    FLineWidth->setValue(p.LineWidth);
    FMarkerLegend->setChecked(p.MarkerShowLegend);
    FLineLegend->setChecked(p.LineShowLegend);
    FAreaLegend->setChecked(p.AreaShowLegend);
    FLabelField->clear();
    FLabelField->addItem(QString());
    for (const TkvGisField &f : static_cast<TkvGisLayerVector *>(FLayer)->Fields())
        FLabelField->addItem(f.Name);
    FLabelField->setCurrentIndex(std::max(0, FLabelField->findText(p.LabelField)));
}

void TfKvGisLayerProperties::ReadControls()
{
    if (!FLayer)
        return;
    TkvGisParams &p = FLayer->Params;
    if (!FCaption->text().trimmed().isEmpty())
        FLayer->Caption = FCaption->text().trimmed();
    FLayer->Active = FVisible->isChecked();
    p.Transparency = FOpacity->value();
    p.MinScale = FMinScale->value();
    p.MaxScale = FMaxScale->value();
    if (FLayer->IsVector()) {
        p.MarkerColor = ButtonColor(FMarkerColor);
        p.LineColor = ButtonColor(FLineColor);
        p.AreaColor = ButtonColor(FAreaColor);
        p.AreaOutlineColor = ButtonColor(FAreaOutlineColor);
        p.MarkerSize = FMarkerSize->value();
        p.LineWidth = FLineWidth->value();
        p.MarkerShowLegend = FMarkerLegend->isChecked();
        p.LineShowLegend = FLineLegend->isChecked();
        p.AreaShowLegend = FAreaLegend->isChecked();
        p.LabelField = FLabelField->currentText();
    }
    if (FLayer->Viewer)
        FLayer->Viewer->Update();
}
