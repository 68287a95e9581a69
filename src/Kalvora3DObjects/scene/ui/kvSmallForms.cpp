/*
 * Implements a coordinate statistics dialog and several small settings panels, together with the
 * histogram and number formatting that the statistics use. The statistics dialog does its work
 * when it is first shown: it gathers the coordinate values, computes their statistics and bins,
 * and fills the summary and both charts, so the coordinates have to be set before that. The
 * settings parts start from defaults or values passed in, let the user edit them in spin boxes and
 * text fields, and hand them back through a getter or a write to the bound dataset.
 */
#include "kvSmallForms.h"

#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "qmCustomChart.h"
#include "qmMath.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEvenInt(double value)
{
    return static_cast<int>(RoundHalfEven(value));
}

// A QDoubleSpinBox always has a range, by default 0 to 99.99, so fields without a real limit get
// this wide one instead.
constexpr double kNoLimit = 1e15;

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kNavy(0x00, 0x00, 0x80);

QDoubleSpinBox *floatSpin(QWidget *parent, double min, double max, int decimals, double step = 1)
{
    auto *se = new QDoubleSpinBox(parent);
    // The decimals go first, because setRange rounds its limits to the decimals in force, two by
    // default.
    se->setDecimals(decimals);
    se->setRange(min, max); // values beyond the limits are cropped when the edit is left
    se->setSingleStep(step);
    return se;
}

} // namespace

// ---------------------------------------------------------------- statistics

TKvHistogram ComputeHistogram(const std::vector<double> &AValues, double AMin, double AMax, double AStdDev)
{
    TKvHistogram h;
    const std::size_t n = AValues.size();
    // No values give an empty histogram, which DrawHistogram has to allow for.
    if (n == 0)
        return h;
    // Scott's rule: the bins get wider with the spread and narrower with the cube root of the
    // count. Eight values with a deviation of 2 give 3.5 * 2 / 2 = 3.5.
    const double w = 3.5 * AStdDev / std::cbrt(double(n));
    // Written as negated comparisons so that NaN ends up here too, and not in the bin count below.
    if (!(w > 0) || !(AMax > AMin)) {
        // No spread: a single bar at the value.
        h.Centers.push_back(AMin);
        h.Counts.push_back(int(n));
        h.Cumulative.push_back(int(n));
        return h;
    }
    h.BinWidth = w;
    // Rounded up so that the bins cover the whole range: 0 to 10 with a width of 3.5 is 2.86
    // widths, hence 3 bins reaching to 10.5.
    const auto bins = std::max<std::size_t>(1, std::size_t(std::ceil((AMax - AMin) / w)));
    h.Counts.assign(bins, 0);
    for (double v : AValues) {
        // Index of the bin counted from AMin. With a width of 3.5, the value 8 gives floor(2.29) =
        // 2, the third bin. For a range of 0 to 7 there are two bins, and the maximum, at position
        // 2, is put back into bin 1.
        double pos = std::floor((v - AMin) / w);
        // The maximum closes the last bin (it would fall just past it when the
        // range is a whole number of bins).
        std::size_t i = pos <= 0 ? 0 : std::min(bins - 1, std::size_t(pos));
        ++h.Counts[i];
    }
    h.Centers.resize(bins);
    h.Cumulative.resize(bins);
    int total = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        // The middle of the bin: from AMin 0 and width 3.5 the centres are 1.75, 5.25 and 8.75.
        h.Centers[i] = AMin + (double(i) + 0.5) * w;
        // Running sum, so counts of 3, 4 and 1 accumulate to 3, 7 and 8; the last entry equals the
        // number of values.
        total += h.Counts[i];
        h.Cumulative[i] = total;
    }
    return h;
}

// Writes up to 8 significant digits without trailing zeros, in plain form from 0.00001 up to just
// below 1E8 and in scientific form outside that. So 1234.5 stays "1234.5", 123456789 becomes
// "1.2345679E8" and 0.000001 becomes "1E-6", each with the program's decimal separator.
QString FloatToStrGeneral8(double AValue)
{
    // NaN and the infinities leave first, since their printed form has no exponent to look for.
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    // Negative zero compares equal to 0 as well, so it never shows a sign.
    if (AValue == 0)
        return QStringLiteral("0");
    // Round to 8 significant digits first; the exponent of the rounded value
    // decides between the plain and the scientific form.
    char buf[64];
    // One digit before the point and seven after it make the 8 significant digits. Rounding can
    // raise the exponent: 99999999.6 prints as 1.0000000e+08 and so takes the scientific form
    // "1E8".
    std::snprintf(buf, sizeof buf, "%.7e", AValue);
    QString s = QString::fromLatin1(buf);
    const int ePos = s.indexOf(QLatin1Char('e'));
    // Reads the signed part after the e, so "+03" gives 3 and "-06" gives -6.
    const int exponent = s.mid(ePos + 1).toInt();
    QString text;
    if (exponent >= 8 || std::fabs(AValue) < 0.00001) {
        QString mantissa = s.left(ePos);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        text = mantissa + QStringLiteral("E") + QString::number(exponent);
    } else {
        // Keeps 8 significant digits in plain form: 1234.5 has exponent 3, gets 4 decimals and is
        // printed as 1234.5000 before trimming. Small values get more, so exponent -5 gives 12
        // decimals.
        const int decimals = std::max(0, 7 - exponent);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, AValue);
        text = QString::fromLatin1(buf);
        // Zeros are cut only behind a decimal point; without this test 10000000, printed with no
        // decimals, would shrink to 1.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    // Comes last, because the trimming above looks for a point.
    text.replace(QLatin1Char('.'), sep);
    return text;
}

TfKalvoraStatisticsCoords::TfKalvoraStatisticsCoords(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fKalvoraStatisticsCoords"));
    setWindowTitle(QStringLiteral("XYZ Statistics"));
    setMinimumSize(400, 300);
    resize(392, 284);
    auto *layout = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    layout->addWidget(pcPages);

    mSummary = new QPlainTextEdit(pcPages);
    mSummary->setReadOnly(true);
    pcPages->addTab(mSummary, QStringLiteral("Summary"));

    chFrequency = new TqmCustomChart(pcPages);
    chFrequency->legend->setVisible(false);
    pcPages->addTab(chFrequency, QStringLiteral("Frequency"));

    auto *pScatter = new QWidget(pcPages);
    auto *lScatter = new QVBoxLayout(pScatter);
    chScatter = new TqmCustomChart(pScatter);
    chScatter->legend->setVisible(false);
    lScatter->addWidget(chScatter, 1);
    auto *radios = new QHBoxLayout;
    rbXY = new QRadioButton(QStringLiteral("XY"), pScatter);
    rbXVal = new QRadioButton(QStringLiteral("XVal"), pScatter);
    rbYVal = new QRadioButton(QStringLiteral("YVal"), pScatter);
    rbZVal = new QRadioButton(QStringLiteral("ZVal"), pScatter);
    // Set before the buttons are connected; clicked is sent for user clicks only, so the first
    // drawing is left to FillForm.
    rbXY->setChecked(true);
    for (QRadioButton *rb : {rbXY, rbXVal, rbYVal, rbZVal}) {
        radios->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, &TfKalvoraStatisticsCoords::DrawScatter);
    }
    radios->addStretch();
    lScatter->addLayout(radios);
    pcPages->addTab(pScatter, QStringLiteral("Scatter"));

    for (TqmCustomChart *chart : {chFrequency, chScatter}) {
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both charts share this menu. PrintChart doesn't get the chart passed but takes it from
        // the current page, which is the one the menu was opened on.
        connect(chart, &QWidget::customContextMenuRequested, this, [this, chart](const QPoint &pos) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("Print..."), this, &TfKalvoraStatisticsCoords::PrintChart);
            menu.exec(chart->mapToGlobal(pos));
        });
    }

    auto *buttons = new QHBoxLayout;
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after the pages and controls are built; the destructor makes the matching SetValue
    // call.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraStatisticsCoords::~TfKalvoraStatisticsCoords()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKalvoraStatisticsCoords::showEvent(QShowEvent *event)
{
    // The flag limits the filling to the first show by the program, so hiding and showing the
    // dialog again keeps what was computed. It is set before FillForm, which therefore can't be
    // entered a second time from here.
    if (!FFilled && !event->spontaneous()) {
        FFilled = true;
        FillForm();
    }
    QDialog::showEvent(event);
}

void TfKalvoraStatisticsCoords::FillForm()
{
    // Without coordinates the count is 0, and the rest runs on an empty array.
    const int n = FCoords ? FCoords->Count() : 0;
    TArrayOfDouble values;
    values.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        values.push_back(FCoords->GetItem(i)->Value());
    ArrayStatistics(values, FDataSum, FDataMean, FDataStdDev, FDataMin, FDataMax, FDataSampVar);

    // These stay 0 without coordinates, and the ranges then read as 0 to 0 with one decimal.
    double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    if (FCoords)
        FCoords->GetExtent(minX, maxX, minY, maxY, minZ, maxZ);
    auto range = [](double a, double b) {
        return FloatToStrFixed(a, 1) + QStringLiteral(" - ") + FloatToStrFixed(b, 1);
    };
    QStringList lines;
    lines << QStringLiteral("Count: ") + QString::number(n) << QStringLiteral("Sum: ") + FloatToStrGeneral8(FDataSum)
          << QStringLiteral("Min: ") + FloatToStrGeneral8(FDataMin)
          << QStringLiteral("Max: ") + FloatToStrGeneral8(FDataMax)
          << QStringLiteral("Mean: ") + FloatToStrGeneral8(FDataMean)
          << QStringLiteral("Standard Deviation: ") + FloatToStrGeneral8(FDataStdDev)
          << QStringLiteral("Sample Variance: ") + FloatToStrGeneral8(FDataSampVar)
          << QStringLiteral("MinX - MaxX: ") + range(minX, maxX) << QStringLiteral("MinY - MaxY: ") + range(minY, maxY)
          << QStringLiteral("MinZ - MaxZ: ") + range(minZ, maxZ);
    mSummary->clear();
    mSummary->setPlainText(lines.join(QLatin1Char('\n')));

    // Needs the minimum, maximum and deviation that ArrayStatistics has just filled in, and must
    // itself precede DrawHistogram, which reads FHistogram.
    FHistogram = ComputeHistogram(values, FDataMin, FDataMax, FDataStdDev);
    DrawHistogram();
    DrawScatter();
}

void TfKalvoraStatisticsCoords::DrawHistogram()
{
    QCustomPlot *c = chFrequency;
    // Removes the bars and the line of an earlier call, which would otherwise lie under the new
    // ones.
    c->clearPlottables();
    c->xAxis->setLabel(QStringLiteral("Value"));
    c->yAxis->setLabel(QStringLiteral("Frequency"));
    // The cumulative counts grow up to the total, far above a single bar, so they get the
    // right-hand axis with a scale of its own. Its grid stays hidden to keep the two from mixing.
    c->yAxis2->setVisible(true);
    c->yAxis2->setLabel(QStringLiteral("Cumulative Frequency"));
    c->yAxis2->grid()->setVisible(false);

    auto *bars = new QCPBars(c->xAxis, c->yAxis);
    bars->setPen(QPen(Qt::black));
    bars->setBrush(kSkyBlue);
    // A single bar for values without spread has no bin width to go by, so it is drawn one unit
    // wide.
    const double width = FHistogram.BinWidth > 0 ? FHistogram.BinWidth : 1;
    bars->setWidth(width);
    auto *line = c->addGraph(c->xAxis, c->yAxis2);
    line->setPen(QPen(kNavy, 2));
    line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, kNavy, kNavy, 2));

    QVector<double> x, counts, cumulative;
    for (std::size_t i = 0; i < FHistogram.Centers.size(); ++i) {
        x << FHistogram.Centers[i];
        counts << FHistogram.Counts[i];
        cumulative << FHistogram.Cumulative[i];
    }
    // The true promises QCustomPlot that the keys are already sorted; the centres are, as they
    // rise bin by bin.
    bars->setData(x, counts, true);
    line->setData(x, cumulative, true);
    // An empty histogram must skip this block: first(), last() and the maximum all need at least
    // one element.
    if (!x.isEmpty()) {
        // Leaves one bar width free at both ends; the vertical axes get 5 percent above the
        // highest value, so a tallest bar of 20 gives an axis up to 21.
        c->xAxis->setRange(x.first() - width, x.last() + width);
        c->yAxis->setRange(0, *std::max_element(counts.begin(), counts.end()) * 1.05);
        c->yAxis2->setRange(0, cumulative.last() * 1.05);
    }
    // Queued, so the drawing waits for the event loop and repeated requests in between merge into
    // one.
    c->replot(QCustomPlot::rpQueuedReplot);
}

void TfKalvoraStatisticsCoords::DrawScatter()
{
    QCustomPlot *c = chScatter;
    // Runs again at each click on a radio button, so the previous series has to go first.
    c->clearGraphs();
    QString xTitle = QStringLiteral("X"), yTitle = QStringLiteral("Y");
    // XY plots position against position, while the other choices plot the value against one
    // coordinate. For XVal the horizontal title stays X, as set above.
    if (rbXVal->isChecked())
        yTitle = QStringLiteral("Value");
    else if (rbYVal->isChecked()) {
        xTitle = QStringLiteral("Y");
        yTitle = QStringLiteral("Value");
    } else if (rbZVal->isChecked()) {
        xTitle = QStringLiteral("Z");
        yTitle = QStringLiteral("Value");
    }
    c->xAxis->setLabel(xTitle);
    c->yAxis->setLabel(yTitle);

    auto *series = c->addGraph(c->xAxis, c->yAxis);
    // Points only: a connecting line would join neighbours in the data that need not belong
    // together.
    series->setLineStyle(QCPGraph::lsNone);
    series->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kSkyBlue, kSkyBlue, 2));
    const int n = FCoords ? FCoords->Count() : 0;
    QVector<double> xs, ys;
    xs.reserve(n);
    ys.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TqmCoord *p = FCoords->GetItem(i);
        if (rbXY->isChecked()) {
            xs << p->Easting();
            ys << p->Northing();
        } else if (rbXVal->isChecked()) {
            xs << p->Easting();
            ys << p->Value();
        } else if (rbYVal->isChecked()) {
            xs << p->Northing();
            ys << p->Value();
        } else {
            xs << p->Elevation();
            ys << p->Value();
        }
    }
    // Pairs in point order (not sorted by x).
    QSharedPointer<QCPGraphDataContainer> data(new QCPGraphDataContainer);
    QVector<QCPGraphData> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i)
        points.append(QCPGraphData(xs[i], ys[i]));
    data->add(points, false);
    series->setData(data);
    // Fits both axes to the new data, since switching from XY to a value plot changes the scale
    // completely.
    series->rescaleAxes();
    c->replot(QCustomPlot::rpQueuedReplot);
}

void TfKalvoraStatisticsCoords::PrintChart()
{
    // The indices follow the order of the addTab calls: 1 is Frequency and 2 is Scatter. The
    // Summary page prints nothing; a new page put in front would shift these numbers.
    if (pcPages->currentIndex() == 1)
        chFrequency->PrintPreview();
    else if (pcPages->currentIndex() == 2)
        chScatter->PrintPreview();
}

// ---------------------------------------------------------------- value slider

TFrmKalvoraValueSliderFrame::TFrmKalvoraValueSliderFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmKalvoraValueSliderFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gbSettings = new QGroupBox(QStringLiteral("Settings for Slider and Value"), this);
    auto *form = new QFormLayout(gbSettings);
    form->setContentsMargins(6, 6, 6, 6);
    // The maximum can't go below 1 and the minimum not below 0, while the increment may be
    // negative.
    seMax = floatSpin(gbSettings, 1, kNoLimit, 6, 10);
    seMax->setValue(1);
    seMin = floatSpin(gbSettings, 0, kNoLimit, 6, 10);
    seInc = floatSpin(gbSettings, -kNoLimit, kNoLimit, 6);
    form->addRow(QStringLiteral("Slider Maximum"), seMax);
    form->addRow(QStringLiteral("Slider Minimum "), seMin);
    form->addRow(QStringLiteral("Value Increment"), seInc);
    layout->addWidget(gbSettings);
}

void TFrmKalvoraValueSliderFrame::Initialize(int AMin, int AMax, double AIncrement)
{
    // The spin boxes crop what lies outside their range, so an AMax of 0 is shown as 1.
    seMin->setValue(AMin);
    seMax->setValue(AMax);
    seInc->setValue(AIncrement);
}

void TFrmKalvoraValueSliderFrame::GetValues(int &AMin, int &AMax, double &AIncrement) const
{
    // The fields accept six decimals but the slider limits are whole numbers, so 2.5 comes back as
    // 2. The increment keeps its fraction.
    AMin = roundHalfEvenInt(seMin->value());
    AMax = roundHalfEvenInt(seMax->value());
    AIncrement = seInc->value();
}

TfrmKalvoraValueSliderForm::TfrmKalvoraValueSliderForm(QWidget *AOwner, int AMin, int AMax, double AIncrement)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmKalvoraValueSliderForm"));
    setWindowTitle(QStringLiteral("Slider Settings"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    Frame = new TFrmKalvoraValueSliderFrame(this);
    layout->addWidget(Frame, 1);
    auto *buttons = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &TfrmKalvoraValueSliderForm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Takes the larger of a base size and the layout's own hint, so larger fonts don't cut off the
    // contents. The hint is right only once all rows are in the layout.
    setFixedSize(std::max(204, sizeHint().width()), std::max(163, sizeHint().height()));

    Frame->Initialize(AMin, AMax, AIncrement);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfrmKalvoraValueSliderForm::~TfrmKalvoraValueSliderForm()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfrmKalvoraValueSliderForm::bOKClick()
{
    // Copies the values before accept() ends the dialog, so the caller finds them ready. Cancel
    // skips this, and edits made before it never reach the result fields.
    Frame->GetValues(FMin, FMax, FIncrement);
    accept();
}

// ---------------------------------------------------------------- multi blend

TTFrmMultiBlendSettings::TTFrmMultiBlendSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmMultiBlendSettings"));
    setWindowTitle(QStringLiteral("Multi Blend Settings"));
    // Replaces the whole set of window flags; the title, system menu and close button are named
    // because CustomizeWindowHint turns off the default ones.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout(this);
    seBlock = floatSpin(this, 1, kNoLimit, 2);
    seBlock->setValue(100);
    seBuffer = floatSpin(this, 1, kNoLimit, 2);
    seBuffer->setValue(10);
    seFactor = new QSpinBox(this);
    seFactor->setRange(1, 5);
    seFactor->setValue(1);
    form->addRow(QStringLiteral("Block Size"), seBlock);
    form->addRow(QStringLiteral("Buffer Percentage"), seBuffer);
    form->addRow(QStringLiteral("Sample Factor"), seFactor);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    form->addRow(QString(), bOK);
    // OK stores nothing itself: the values stay in the controls, and GetSettings reads them after
    // the dialog has closed.
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(std::max(205, sizeHint().width()), std::max(140, sizeHint().height()));

    // Top-left corner at the middle of the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // On a screen of 1920 by 1080 the corner goes to 960, 540, so the dialog opens in the
        // lower right quarter.
        move(g.width() / 2, g.height() / 2);
    }
}

// Reads the controls whichever way the dialog was closed, so the caller has to check the dialog's
// result itself.
void TTFrmMultiBlendSettings::GetSettings(int &ASampleFactor, double &ABlock, double &ABufferPercentage) const
{
    ASampleFactor = seFactor->value();
    ABlock = seBlock->value();
    ABufferPercentage = seBuffer->value();
}

// ---------------------------------------------------------------- snap settings

TfrInterpretationSettings::TfrInterpretationSettings(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frInterpretationSettings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gbSnap = new QGroupBox(QStringLiteral("Snap Settings"), this);
    auto *form = new QFormLayout(gbSnap);
    form->setHorizontalSpacing(15);
    seSnapSTD = floatSpin(gbSnap, 0, kNoLimit, 6, 0.1);
    leSnapPrefix = new QLineEdit(gbSnap);
    form->addRow(QStringLiteral("Snap STD"), seSnapSTD);
    form->addRow(QStringLiteral("Snap Prefix"), leSnapPrefix);
    layout->addWidget(gbSnap);
}

void TfrInterpretationSettings::InitControls(IekKvSnappable *ADataset)
{
    // Remembered for ReadControls, so the dataset must live until then. Null leaves the controls
    // as they are and turns ReadControls into a no-op.
    FDataset = ADataset;
    if (!FDataset)
        return;
    seSnapSTD->setValue(FDataset->GetSnapSTD());
    leSnapPrefix->setText(FDataset->GetSnapPrefix());
}

// Writes both fields back to the dataset bound by InitControls; until this call the edits exist
// only in the controls.
void TfrInterpretationSettings::ReadControls()
{
    if (!FDataset)
        return;
    FDataset->SetSnapSTD(seSnapSTD->value());
    FDataset->SetSnapPrefix(leSnapPrefix->text());
}

// Needs no dataset, so the entered values can be fetched from an unbound frame as well.
void TfrInterpretationSettings::ReadSettings(double &ASnapSTD, QString &ASnapPrefix) const
{
    ASnapSTD = seSnapSTD->value();
    ASnapPrefix = leSnapPrefix->text();
}
