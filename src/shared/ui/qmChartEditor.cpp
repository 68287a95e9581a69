/*
 * Edits a chart in place: a change in a widget is written to the chart at once and followed by a
 * replot, so Close has nothing left to confirm. refresh fills the pages from the chart, ShowSeries
 * and ShowAxis load the item picked in their combo box, and the Apply methods carry the widgets
 * back. FUpdating separates the two directions: while it is set, the Show and Apply methods return
 * at once, so filling a widget does not write to the chart. The chart and the registry store are
 * plain pointers that this code does not delete.
 */
#include "qmChartEditor.h"

#include "qmCustomChart.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cfloat>

namespace {

// The classes are told by name: the charts' library and QCustomPlot, which
// hold their meta-objects, load at the first chart.
QCPTextElement *chartTitle(QCustomPlot *chart)
{
    // The charts' own class hands out its title directly. For a plain QCustomPlot the first text
    // element in the layout stands for the title, and without one the result is null.
    if (chart && chart->inherits("TqmCustomChart"))
        return static_cast<TqmCustomChart *>(chart)->Title();
    // elementAt gives null for an empty layout cell, hence the test of e before inherits.
    for (int i = 0; chart && i < chart->plotLayout()->elementCount(); ++i)
        if (QCPLayoutElement *e = chart->plotLayout()->elementAt(i); e && e->inherits("QCPTextElement"))
            return static_cast<QCPTextElement *>(e);
    return nullptr;
}

// The dynamic property holds the colour that swatch reads back; the style sheet only shows it.
// color.name() gives the #rrggbb form, so alpha survives in the property but not in the picture.
void setSwatch(QToolButton *button, const QColor &color)
{
    button->setProperty("swatchColor", color);
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

QColor swatch(const QToolButton *button)
{
    return button->property("swatchColor").value<QColor>();
}

// A new spin box accepts only 0 to 99.99 and setValue clamps silently, so the range is opened
// before an axis limit is loaded.
QDoubleSpinBox *makeRangeSpin(QWidget *parent)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setRange(-DBL_MAX, DBL_MAX);
    s->setDecimals(6);
    return s;
}

} // namespace

TfChartEditor::TfChartEditor(QWidget *AOwner, TqmRegistry *AKvReg) : QDialog(AOwner), FKvReg(AKvReg)
{
    setObjectName(QStringLiteral("fChartEditor"));
    setWindowTitle(QStringLiteral("Chart Editor"));
    setSizeGripEnabled(true);

    ChartEditorPanel = new QTabWidget(this);
    ChartEditorPanel->setObjectName(QStringLiteral("ChartEditorPanel"));
    ChartEditorPanel->setDocumentMode(true);

    auto *seriesPage = new QWidget;
    cbSeries = new QComboBox(seriesPage);
    cbSeriesVisible = new QCheckBox(QStringLiteral("Visible"), seriesPage);
    bSeriesColor = new QToolButton(seriesPage);
    seSeriesWidth = new QDoubleSpinBox(seriesPage);
    seSeriesWidth->setRange(0.0, 20.0);
    seSeriesWidth->setSingleStep(0.5);
    auto *seriesForm = new QFormLayout(seriesPage);
    seriesForm->addRow(QStringLiteral("Series:"), cbSeries);
    seriesForm->addRow(QString(), cbSeriesVisible);
    seriesForm->addRow(QStringLiteral("Color:"), bSeriesColor);
    seriesForm->addRow(QStringLiteral("Width:"), seSeriesWidth);
    ChartEditorPanel->addTab(seriesPage, QStringLiteral("Series"));

    auto *axisPage = new QWidget;
    cbAxis = new QComboBox(axisPage);
    cbAxisVisible = new QCheckBox(QStringLiteral("Visible"), axisPage);
    eAxisTitle = new QLineEdit(axisPage);
    cbAxisAutomatic = new QCheckBox(QStringLiteral("Automatic"), axisPage);
    seAxisMinimum = makeRangeSpin(axisPage);
    seAxisMaximum = makeRangeSpin(axisPage);
    cbAxisLogarithmic = new QCheckBox(QStringLiteral("Logarithmic"), axisPage);
    cbAxisGrid = new QCheckBox(QStringLiteral("Grid"), axisPage);
    auto *axisForm = new QFormLayout(axisPage);
    axisForm->addRow(QStringLiteral("Axis:"), cbAxis);
    axisForm->addRow(QString(), cbAxisVisible);
    axisForm->addRow(QStringLiteral("Title:"), eAxisTitle);
    axisForm->addRow(QString(), cbAxisAutomatic);
    axisForm->addRow(QStringLiteral("Minimum:"), seAxisMinimum);
    axisForm->addRow(QStringLiteral("Maximum:"), seAxisMaximum);
    axisForm->addRow(QString(), cbAxisLogarithmic);
    axisForm->addRow(QString(), cbAxisGrid);
    ChartEditorPanel->addTab(axisPage, QStringLiteral("Axis"));

    auto *titlePage = new QWidget;
    cbTitleVisible = new QCheckBox(QStringLiteral("Visible"), titlePage);
    eTitle = new QLineEdit(titlePage);
    auto *titleForm = new QFormLayout(titlePage);
    titleForm->addRow(QString(), cbTitleVisible);
    titleForm->addRow(QStringLiteral("Text:"), eTitle);
    ChartEditorPanel->addTab(titlePage, QStringLiteral("Titles"));

    auto *legendPage = new QWidget;
    cbLegendVisible = new QCheckBox(QStringLiteral("Visible"), legendPage);
    auto *legendForm = new QFormLayout(legendPage);
    legendForm->addRow(QString(), cbLegendVisible);
    ChartEditorPanel->addTab(legendPage, QStringLiteral("Legend"));

    auto *panelPage = new QWidget;
    bPanelColor = new QToolButton(panelPage);
    auto *panelForm = new QFormLayout(panelPage);
    panelForm->addRow(QStringLiteral("Color:"), bPanelColor);
    ChartEditorPanel->addTab(panelPage, QStringLiteral("Panel"));

    bClose = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(ChartEditorPanel, 1);
    main->addLayout(buttons);

    connect(bClose, &QPushButton::clicked, this, [this] { accept(); });
    connect(cbSeries, &QComboBox::currentIndexChanged, this, [this] { ShowSeries(); });
    connect(cbAxis, &QComboBox::currentIndexChanged, this, [this] { ShowAxis(); });
    for (QCheckBox *b : {cbSeriesVisible})
        connect(b, &QCheckBox::toggled, this, [this] { ApplySeries(); });
    connect(seSeriesWidth, &QDoubleSpinBox::valueChanged, this, [this] { ApplySeries(); });
    for (QCheckBox *b : {cbAxisVisible, cbAxisAutomatic, cbAxisLogarithmic, cbAxisGrid})
        connect(b, &QCheckBox::toggled, this, [this] { ApplyAxis(); });
    connect(eAxisTitle, &QLineEdit::textChanged, this, [this] { ApplyAxis(); });
    connect(seAxisMinimum, &QDoubleSpinBox::valueChanged, this, [this] { ApplyAxis(); });
    connect(seAxisMaximum, &QDoubleSpinBox::valueChanged, this, [this] { ApplyAxis(); });
    connect(cbTitleVisible, &QCheckBox::toggled, this, [this] { ApplyChart(); });
    connect(eTitle, &QLineEdit::textChanged, this, [this] { ApplyChart(); });
    connect(cbLegendVisible, &QCheckBox::toggled, this, [this] { ApplyChart(); });
    // An invalid colour means the user cancelled, and then neither swatch nor chart changes. The
    // swatch has to be set first, because ApplySeries and ApplyChart read the colour from it.
    auto pickColor = [this](QToolButton *button, bool series) {
        const QColor c = QColorDialog::getColor(swatch(button), this);
        if (!c.isValid())
            return;
        setSwatch(button, c);
        series ? ApplySeries() : ApplyChart();
    };
    // pickColor is a local of the constructor, so [=] copies it into the slot; a reference would
    // dangle once the constructor returns.
    connect(bSeriesColor, &QToolButton::clicked, this, [=, this] { pickColor(bSeriesColor, true); });
    connect(bPanelColor, &QToolButton::clicked, this, [=, this] { pickColor(bPanelColor, false); });

    // The default size comes first, so that a placement found in the store can replace it.
    resize(420, 360);
    if (FKvReg)
        FKvReg->GetValue(this);
}

TfChartEditor::~TfChartEditor()
{
    if (FKvReg)
        FKvReg->SetValue(this);
}

QStringList TfChartEditor::PageNames() const
{
    QStringList names;
    for (int i = 0; i < ChartEditorPanel->count(); ++i)
        names << ChartEditorPanel->tabText(i);
    return names;
}

void TfChartEditor::SetChart(QCustomPlot *AChart)
{
    FChart = AChart;
    refresh();
}

// Rebuilds the pages from FChart. The combo entries are taken only here, so series or axes added
// to the chart later appear after another SetChart.
void TfChartEditor::refresh()
{
    // clear, addItem, setChecked and setText fire the signals connected in the constructor.
    // Without the flag ApplyChart would write half-filled pages over the chart.
    FUpdating = true;
    cbSeries->clear();
    cbAxis->clear();
    if (FChart) {
        // Entries are added in plottable order with none skipped, so the combo index is the
        // plottable index that ShowSeries and ApplySeries use.
        for (int i = 0; i < FChart->plottableCount(); ++i)
            cbSeries->addItem(FChart->plottable(i)->name());
        // Only the main axis rect is offered; a chart without one gives an empty list.
        const QList<QCPAxis *> axes = FChart->axisRect() ? FChart->axisRect()->axes() : QList<QCPAxis *>();
        for (QCPAxis *a : axes) {
            QString side;
            switch (a->axisType()) {
            case QCPAxis::atLeft: side = QStringLiteral("Left"); break;
            case QCPAxis::atRight: side = QStringLiteral("Right"); break;
            case QCPAxis::atTop: side = QStringLiteral("Top"); break;
            case QCPAxis::atBottom: side = QStringLiteral("Bottom"); break;
            }
            // A left axis labelled Depth is listed as "Left (Depth)", one without a label as
            // "Left". The axis pointer travels as item data for currentAxis, so it is good only as
            // long as the chart keeps that axis.
            cbAxis->addItem(a->label().isEmpty() ? side : side + QStringLiteral(" (") + a->label() + QLatin1Char(')'),
                            QVariant::fromValue(static_cast<void *>(a)));
        }
        QCPTextElement *title = chartTitle(FChart);
        cbTitleVisible->setEnabled(title != nullptr);
        eTitle->setEnabled(title != nullptr);
        if (title) {
            cbTitleVisible->setChecked(title->visible());
            eTitle->setText(title->text());
        }
        cbLegendVisible->setChecked(FChart->legend && FChart->legend->visible());
        const QVariant panel = FChart->property("kvPanelColor");
        // An unset property shows as white, the colour that ApplyChart then treats as no choice
        // made.
        setSwatch(bPanelColor, panel.isValid() ? panel.value<QColor>() : QColor(Qt::white));
    }
    // The flag has to drop before ShowSeries and ShowAxis, which return at once while it is set.
    // They are called by hand because the signals sent during the refill were ignored.
    FUpdating = false;
    ShowSeries();
    ShowAxis();
}

// An empty combo gives an invalid QVariant, whose void pointer value is null, so callers must test
// the result.
QCPAxis *TfChartEditor::currentAxis() const
{
    return static_cast<QCPAxis *>(cbAxis->currentData().value<void *>());
}

void TfChartEditor::ShowSeries()
{
    if (FUpdating || !FChart)
        return;
    const int i = cbSeries->currentIndex();
    // The index is -1 with no series, and the count is asked again because the chart may have lost
    // series since the combo was filled.
    const bool has = i >= 0 && i < FChart->plottableCount();
    for (QWidget *w : {static_cast<QWidget *>(cbSeriesVisible), static_cast<QWidget *>(bSeriesColor),
                       static_cast<QWidget *>(seSeriesWidth)})
        w->setEnabled(has);
    if (!has)
        return;
    FUpdating = true;
    QCPAbstractPlottable *p = FChart->plottable(i);
    cbSeriesVisible->setChecked(p->visible());
    setSwatch(bSeriesColor, p->pen().color());
    seSeriesWidth->setValue(p->pen().widthF());
    FUpdating = false;
}

void TfChartEditor::ShowAxis()
{
    if (FUpdating || !FChart)
        return;
    QCPAxis *a = currentAxis();
    if (!a)
        return;
    // Loading fires toggled and textChanged one widget at a time. Unflagged, the first of them
    // would make ApplyAxis write the previous axis's title and range to the newly picked axis.
    FUpdating = true;
    cbAxisVisible->setChecked(a->visible());
    eAxisTitle->setText(a->label());
    // A chart that keeps the choice marks its axes; others show a fixed range.
    cbAxisAutomatic->setChecked(a->property("kvAutomatic").toBool());
    seAxisMinimum->setValue(a->range().lower);
    seAxisMaximum->setValue(a->range().upper);
    cbAxisLogarithmic->setChecked(a->scaleType() == QCPAxis::stLogarithmic);
    cbAxisGrid->setChecked(a->grid() && a->grid()->visible());
    FUpdating = false;
}

void TfChartEditor::ApplySeries()
{
    if (FUpdating || !FChart)
        return;
    const int i = cbSeries->currentIndex();
    if (i < 0 || i >= FChart->plottableCount())
        return;
    QCPAbstractPlottable *p = FChart->plottable(i);
    p->setVisible(cbSeriesVisible->isChecked());
    // Starting from the series' own pen keeps its line style, cap and join while colour and width
    // change.
    QPen pen = p->pen();
    pen.setColor(swatch(bSeriesColor));
    pen.setWidthF(seSeriesWidth->value());
    p->setPen(pen);
    FChart->replot();
}

void TfChartEditor::ApplyAxis()
{
    if (FUpdating || !FChart)
        return;
    QCPAxis *a = currentAxis();
    if (!a)
        return;
    a->setVisible(cbAxisVisible->isChecked());
    a->setLabel(eAxisTitle->text());
    if (a->grid())
        a->grid()->setVisible(cbAxisGrid->isChecked());
    // The choice is stored on the axis itself, where ShowAxis finds it again.
    a->setProperty("kvAutomatic", cbAxisAutomatic->isChecked());
    // Automatic fits the range to the data and ignores the two spin boxes. Otherwise the range is
    // set only when the minimum is below the maximum: with 10 and 5 entered, as can happen halfway
    // through typing, the axis keeps its last range.
    if (cbAxisAutomatic->isChecked()) {
        a->rescale();
    } else if (seAxisMinimum->value() < seAxisMaximum->value()) {
        a->setRange(seAxisMinimum->value(), seAxisMaximum->value());
    }
    const bool log = cbAxisLogarithmic->isChecked();
    // SetAxisLogarithmic runs only when the box and the axis differ, so other edits on the page do
    // not touch the scale type.
    if (log != (a->scaleType() == QCPAxis::stLogarithmic)) {
        try {
            TqmCustomChart::SetAxisLogarithmic(a, log);
        } catch (const EChartException &) {
            // A refused switch sets the box back to what the axis has. The flag keeps its toggled
            // signal from starting a second ApplyAxis inside this one.
            FUpdating = true;
            cbAxisLogarithmic->setChecked(!log);
            FUpdating = false;
        }
    }
    FChart->replot();
}

void TfChartEditor::ApplyChart()
{
    if (FUpdating || !FChart)
        return;
    if (QCPTextElement *title = chartTitle(FChart)) {
        title->setVisible(cbTitleVisible->isChecked());
        title->setText(eTitle->text());
    }
    if (FChart->legend)
        FChart->legend->setVisible(cbLegendVisible->isChecked());
    // The background is written only for a real change. With no property and a white swatch
    // nothing happens, so editing the title leaves a background set elsewhere alone. No property
    // and a red swatch writes red, and going from a stored red to white writes white.
    if (swatch(bPanelColor) != FChart->property("kvPanelColor").value<QColor>()
        && (FChart->property("kvPanelColor").isValid() || swatch(bPanelColor) != QColor(Qt::white))) {
        FChart->setBackground(QBrush(swatch(bPanelColor)));
        FChart->setProperty("kvPanelColor", swatch(bPanelColor));
    }
    FChart->replot();
}
