/*
 * Draws experimental and model variograms and lets the user choose automatic or fixed limits for
 * each axis. The choice is stored as a property on the axis itself, so the drawing code, the
 * editor and the registry functions share it without a separate settings object.
 * UpdateVariogramChart refills the series and then rescales the automatic axes; the editor changes
 * the same property and limits and runs the same rescaling. The chart window owns a chart, opens
 * the editor from its context menu, and loads and saves the axes under its form key.
 */
#include "kvVariogramChart.h"

#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const char *const kAutoProperty = "kvVariogramAxisAuto";

// Points and lines are separate graphs with separate styles, so data wanted in both forms has to
// be added twice.
QCPGraph *AddVariogramSeries(TqmCustomChart *AChart, const QString &ATitle, const QColor &AColor, bool ALine)
{
    QCPGraph *g = AChart->addGraph();
    g->setName(ATitle);
    if (ALine) {
        g->setLineStyle(QCPGraph::lsLine);
        g->setPen(QPen(AColor, 2));
        g->setScatterStyle(QCPScatterStyle::ssNone);
    } else {
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, AColor, AColor, 4));
    }
    return g;
}

void FillFromLags(QCPGraph *AGraph, const TekVarioLagList *ALags)
{
    QVector<double> x, y;
    x.reserve(ALags->Count());
    y.reserve(ALags->Count());
    for (int i = 0; i < ALags->Count(); ++i) {
        const TekVarioLag *l = ALags->GetItem(i);
        x << l->Lag();
        y << l->Variance();
    }
    // Passing true skips QCustomPlot's sorting, so the list must already be in ascending lag
    // order.
    AGraph->setData(x, y, true);
}

// Fits each automatic axis to the combined range of all graphs and leaves fixed axes alone. Empty
// graphs report no range and are skipped; if none has data, the axis keeps its limits.
void RescaleVariogramAxes(TqmCustomChart *AChart)
{
    for (QCPAxis *a : {AChart->BottomAxis(), AChart->LeftAxis()})
        if (VariogramAxisAuto(a)) {
            bool found = false;
            QCPRange r;
            for (int i = 0; i < AChart->graphCount(); ++i) {
                bool f = false;
                QCPRange gr =
                    a == AChart->BottomAxis() ? AChart->graph(i)->getKeyRange(f) : AChart->graph(i)->getValueRange(f);
                if (f) {
                    r = found ? QCPRange(std::min(r.lower, gr.lower), std::max(r.upper, gr.upper)) : gr;
                    found = true;
                }
            }
            if (found) {
                // Zero is kept in view and 5 percent is added at the top: data from 2 to 40 gives
                // an axis from 0 to 42. If all values are 0, the upper limit becomes 1, because an
                // axis needs a range wider than zero.
                const double lower = std::min(0.0, r.lower);
                const double upper = r.upper > lower ? r.upper * 1.05 : lower + 1;
                a->setRange(lower, upper);
            }
        }
}

} // namespace

// An axis on which the property was never set counts as automatic, so a new chart scales itself
// without any setup.
bool VariogramAxisAuto(const QCPAxis *AAxis)
{
    const QVariant v = AAxis->property(kAutoProperty);
    return !v.isValid() || v.toBool();
}

// Stores the choice only. The limits change at the next rescaling or when a caller sets them.
void SetVariogramAxisAuto(QCPAxis *AAxis, bool AAuto)
{
    AAxis->setProperty(kAutoProperty, AAuto);
}

TqmCustomChart *NewVariogramChart(QWidget *AParent, const QString &AObjectName)
{
    auto *c = new TqmCustomChart(AParent);
    c->setObjectName(AObjectName);
    c->SetColorSceme(TqmChartColorSceme::ccsWhite);
    c->legend->setVisible(false);
    // An empty flag set turns off QCustomPlot's own dragging, zooming and selecting with the
    // mouse.
    c->setInteractions(QCP::Interactions());
    c->BottomAxis()->setLabel("Lag");
    c->LeftAxis()->setLabel("Variance");
    c->setMinimumSize(320, 220);
    return c;
}

// Switches a field together with its label. The label is found through the form layout of the
// field's direct parent; with another layout, or a row without a label, just the field changes.
void SetFormRowEnabled(QWidget *AField, bool AEnabled)
{
    AField->setEnabled(AEnabled);
    QWidget *parent = AField->parentWidget();
    if (auto *form = parent ? qobject_cast<QFormLayout *>(parent->layout()) : nullptr)
        if (QWidget *label = form->labelForField(AField))
            label->setEnabled(AEnabled);
}

// Replaces all graphs on each call. The model lags are drawn twice, as points and as a connecting
// line. A null session leaves three empty series, so the axes keep their limits.
void UpdateVariogramChart(TqmCustomChart *AChart, TekGSLibSession *ASession)
{
    AChart->clearGraphs();
    QCPGraph *exp = AddVariogramSeries(AChart, "Experimental", Qt::black, false);
    QCPGraph *modPoints = AddVariogramSeries(AChart, "Model", Qt::red, false);
    QCPGraph *modLine = AddVariogramSeries(AChart, "Model", Qt::red, true);
    if (ASession) {
        FillFromLags(exp, ASession->VarioExp()->VarioLags());
        FillFromLags(modPoints, ASession->VarioMod()->VarioLags());
        FillFromLags(modLine, ASession->VarioMod()->VarioLags());
    }
    RescaleVariogramAxes(AChart);
    AChart->replot();
}

void SaveChartAxes(TqmCustomChart *AChart, TqmRegistry *ARegistry, const QString &AKey)
{
    if (!ARegistry)
        return;
    ARegistry->SetValue(AKey, "LeftAuto", VariogramAxisAuto(AChart->LeftAxis()));
    // Limits are saved for automatic axes too, although LoadChartAxes applies them only to fixed
    // ones.
    ARegistry->SetValue(AKey, "LeftMin", AChart->LeftAxis()->range().lower);
    ARegistry->SetValue(AKey, "LeftMax", AChart->LeftAxis()->range().upper);
    ARegistry->SetValue(AKey, "BottomAuto", VariogramAxisAuto(AChart->BottomAxis()));
    ARegistry->SetValue(AKey, "BottomMin", AChart->BottomAxis()->range().lower);
    ARegistry->SetValue(AKey, "BottomMax", AChart->BottomAxis()->range().upper);
}

void LoadChartAxes(TqmCustomChart *AChart, TqmRegistry *ARegistry, const QString &AKey)
{
    if (!ARegistry)
        return;
    // The chart's present state serves as the default, so a missing entry changes nothing. The
    // names put together here, such as "LeftAuto", must match those written by SaveChartAxes.
    auto load = [&](QCPAxis *a, const QString &AName) {
        const bool autoScale = ARegistry->GetValue(AKey, AName + "Auto", VariogramAxisAuto(a));
        const double lo = ARegistry->GetValue(AKey, AName + "Min", a->range().lower);
        const double hi = ARegistry->GetValue(AKey, AName + "Max", a->range().upper);
        SetVariogramAxisAuto(a, autoScale);
        if (!autoScale)
            a->setRange(lo, hi);
    };
    load(AChart->LeftAxis(), "Left");
    load(AChart->BottomAxis(), "Bottom");
}

// ---------------------------------------------------------------- chart editor

TfGSLibVariogramChartEditor::TfGSLibVariogramChartEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName("fGSLibVariogramChartEditor");
    setWindowTitle("Variogram Chart Editor");
    auto *lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    auto spin = [this](const char *AName) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(AName);
        s->setRange(-1e12, 1e12);
        s->setDecimals(4);
        s->setSingleStep(10);
        return s;
    };
    auto group = [&](const QString &ATitle, QCheckBox *&AAuto, QDoubleSpinBox *&AMin, QDoubleSpinBox *&AMax,
                     const char *AAutoName, const char *AMinName, const char *AMaxName) {
        auto *g = new QGroupBox(ATitle, this);
        auto *f = new QFormLayout(g);
        AAuto = new QCheckBox("Auto Scale", g);
        AAuto->setObjectName(AAutoName);
        // The spin box is created as a child of the dialog, but addRow moves it to the group box.
        // SetFormRowEnabled depends on that parent to find the form layout.
        AMin = spin(AMinName);
        AMax = spin(AMaxName);
        f->addRow(AAuto);
        f->addRow("Min:", AMin);
        f->addRow("Max:", AMax);
        // UpdateEnabled reads the widgets of both groups, so no box may be toggled before the
        // second group exists. The registry values are therefore loaded at the end of the
        // constructor.
        connect(AAuto, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
        lay->addWidget(g);
    };
    group("Vertical Axis (Variance)", cbLeftAuto, seLeftMin, seLeftMax, "cbLeftAuto", "seLeftMin", "seLeftMax");
    group("Horizontal Axis (Lag)", cbBottomAuto, seBottomMin, seBottomMax, "cbBottomAuto", "seBottomMin",
          "seBottomMax");
    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    lay->addWidget(buttons);
    // OK applies and closes, while Apply leaves the dialog open. Cancel only closes and does not
    // take back what Apply has already changed.
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] {
        ApplySettings();
        accept();
    });
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { ApplySettings(); });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfGSLibVariogramChartEditor::~TfGSLibVariogramChartEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Copies the chart's state into the fields, replacing values restored from the registry. The chart
// is not owned and must outlive its use here; with null, ApplySettings does nothing.
void TfGSLibVariogramChartEditor::SetChart(TqmCustomChart *AChart)
{
    FChart = AChart;
    if (!FChart)
        return;
    cbLeftAuto->setChecked(VariogramAxisAuto(FChart->LeftAxis()));
    // The fields hold four decimals, so a limit of 12.345678 is shown, and later applied, as
    // 12.3457.
    seLeftMin->setValue(FChart->LeftAxis()->range().lower);
    seLeftMax->setValue(FChart->LeftAxis()->range().upper);
    cbBottomAuto->setChecked(VariogramAxisAuto(FChart->BottomAxis()));
    seBottomMin->setValue(FChart->BottomAxis()->range().lower);
    seBottomMax->setValue(FChart->BottomAxis()->range().upper);
    // Needed because setChecked sends no toggled signal when the state stays the same, and the
    // rows would then keep their old enabled state.
    UpdateEnabled();
}

void TfGSLibVariogramChartEditor::UpdateEnabled()
{
    SetFormRowEnabled(seLeftMin, !cbLeftAuto->isChecked());
    SetFormRowEnabled(seLeftMax, !cbLeftAuto->isChecked());
    SetFormRowEnabled(seBottomMin, !cbBottomAuto->isChecked());
    SetFormRowEnabled(seBottomMax, !cbBottomAuto->isChecked());
}

// The flags must be stored before the rescaling, which reads them to decide which axes to fit.
// QCPRange swaps limits entered the wrong way round, so 10 and 5 become 5 to 10; with equal limits
// QCustomPlot ignores the call and the old range stays.
void TfGSLibVariogramChartEditor::ApplySettings()
{
    if (!FChart)
        return;
    SetVariogramAxisAuto(FChart->LeftAxis(), cbLeftAuto->isChecked());
    if (!cbLeftAuto->isChecked())
        FChart->LeftAxis()->setRange(QCPRange(seLeftMin->value(), seLeftMax->value()));
    SetVariogramAxisAuto(FChart->BottomAxis(), cbBottomAuto->isChecked());
    if (!cbBottomAuto->isChecked())
        FChart->BottomAxis()->setRange(QCPRange(seBottomMin->value(), seBottomMax->value()));
    RescaleVariogramAxes(FChart);
    FChart->replot();
}

// ---------------------------------------------------------------- chart window

TfGSLibVariogramChart::TfGSLibVariogramChart(QWidget *AParent) : QDialog(AParent)
{
    setObjectName("fGSLibVariogramChart");
    setWindowTitle("Variogram Chart");
    auto *lay = new QVBoxLayout(this);
    FChart = NewVariogramChart(this, "Chart");
    lay->addWidget(FChart);
    FChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FChart, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        QMenu menu(this);
        menu.addAction("Properties...", this, [this] {
            // A new editor is built for each use and filled from the chart before it is shown, so
            // it starts with the current axes.
            TfGSLibVariogramChartEditor dlg(this);
            dlg.SetChart(FChart);
            dlg.exec();
        });
        menu.exec(FChart->mapToGlobal(APos));
    });
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        // The chart must exist by now, since the stored limits are written straight to its axes.
        // The destructor saves under the same form key.
        LoadChartAxes(FChart, reg, TqmRegistry::GetFormKeyName(this));
    }
}

TfGSLibVariogramChart::~TfGSLibVariogramChart()
{
    // The chart is a child widget that Qt deletes in the base class destructor, so its axes can
    // still be read here.
    if (TqmRegistry *reg = ProgramRegistry()) {
        SaveChartAxes(FChart, reg, TqmRegistry::GetFormKeyName(this));
        reg->SetValue(this);
    }
}
