/*
 * Plots one 1D model in two ways: as labelled layers, and as response curves read from the model's
 * dataset. Setting a model on the data chart triggers a refresh, which first loads the data and
 * units records, then sets the axes from the units, and finally turns the records into curves. The
 * settings object decides which responses are drawn and supplies the axis ranges. The loaded
 * datasets stay in the chart between refreshes, but each refresh drops them and queries the source
 * again. The model is held as a plain pointer that the charts never delete.
 */
#include "kvODVChart.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvODVChartSettingsEditor.h"
#include "kvODVModels.h"
#include "kvUserQuestion.h"
#include "qmAxisSettingsEditor.h"
#include "qmRegistry.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

void Inform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Series colours beyond the eight fixed segment colours.
constexpr TColor kPalette[] = {clRed,    clGreen,  clYellow, clBlue,   clWhite,  clGray,   0xFF00FF, 0x808000,
                               0x800000, 0x000080, clLime,   0x008080, clPurple, clSilver, clAqua,   clBlack};

} // namespace

// ---------------------------------------------------------------- layer chart

TekKvODVLayerChart::TekKvODVLayerChart(QWidget *AOwner) : TekKvCylinderStackChart(AOwner) {}

TekKvODVLayerChart::~TekKvODVLayerChart() = default;

void TekKvODVLayerChart::SetKvODVModel(TekKvODVModel *AValue)
{
    // Must be set before the base class gets the stack: GetLayerLabel reads this member, so labels
    // requested while the stack is being plotted would otherwise come from the previous model.
    FKvODVModel = AValue;
    SetKvCylinderStack(AValue);
}

void TekKvODVLayerChart::RefreshChart()
{
    TekKvCylinderStackChart::RefreshChart();
}

QString TekKvODVLayerChart::GetLayerLabel(int ALayerIndex)
{
    if (!FKvODVModel || ALayerIndex < 0 || ALayerIndex >= FKvODVModel->CylinderLayerInfos()->Count())
        return QString();
    // A layer record of another type has no resistivity and gets an empty label. Otherwise the
    // value is rounded to a whole number, so 47.6 is shown as 48 and 0.4 as 0.
    const auto *layer =
        dynamic_cast<const TekKvCylinderLayerODVInfo *>(FKvODVModel->CylinderLayerInfos()->Items(ALayerIndex));
    return layer ? FloatToStrFixed(std::round(double(layer->Rho)), 0) : QString();
}

// ---------------------------------------------------------------- settings

const QString &TekKvODVDataChartSettings::RegistryKey()
{
    static const QString key = QStringLiteral("\\fKvODVDataChartSettings\\");
    return key;
}

// The names entered here are the keys ApplyAxisSettings looks up, both for the chart's starting
// axes and for the unit names read from a dataset. LoadSettings comes last because the kept values
// have to go over a complete set of defaults.
TekKvODVDataChartSettings::TekKvODVDataChartSettings() : FAxisSettingsList(std::make_unique<TqmAxisSettingsList>())
{
    FAxisSettingsList->AddNew(QStringLiteral("Rhoa"), 1, 10000, true, false);
    FAxisSettingsList->AddNew(QStringLiteral("Db/Dt"), 1e-10, 0.001, true, false);
    FAxisSettingsList->AddNew(QStringLiteral("Time"), 1e-6, 0.01, true, false);
    FAxisSettingsList->AddNew(QStringLiteral("FocusDepth"), 0.1, 1000, true, false);
    FAxisSettingsList->AddNew(QStringLiteral("LHalf"), 0.1, 1000, true, false);
    FAxisSettingsList->AddNew(QStringLiteral("Channel"), 1, 30, false, false);
    LoadSettings();
}

TekKvODVDataChartSettings::~TekKvODVDataChartSettings() = default;

void TekKvODVDataChartSettings::SaveSettings()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(RegistryKey(), QStringLiteral("Proportional"), Proportional);
    reg->SetValue(RegistryKey(), QStringLiteral("ShowMeasured"), ShowMeasured);
    reg->SetValue(RegistryKey(), QStringLiteral("ShowForward"), ShowForward);
    reg->SetValue(RegistryKey(), QStringLiteral("ShowErrors"), ShowErrors);
    FAxisSettingsList->SaveSettings(reg, RegistryKey() + QStringLiteral("AxisSettings\\"));
}

void TekKvODVDataChartSettings::LoadSettings()
{
    // Without a program registry the defaults stay in force and nothing is reported.
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    Proportional = reg->GetValue(RegistryKey(), QStringLiteral("Proportional"), Proportional);
    ShowMeasured = reg->GetValue(RegistryKey(), QStringLiteral("ShowMeasured"), ShowMeasured);
    ShowForward = reg->GetValue(RegistryKey(), QStringLiteral("ShowForward"), ShowForward);
    ShowErrors = reg->GetValue(RegistryKey(), QStringLiteral("ShowErrors"), ShowErrors);
    FAxisSettingsList->LoadSettings(reg, RegistryKey() + QStringLiteral("AxisSettings\\"));
}

// ---------------------------------------------------------------- data chart

TekKvODVDataChart::TekKvODVDataChart(QWidget *AOwner)
    : TqmCustomChart(AOwner), FSettings(std::make_unique<TekKvODVDataChartSettings>())
{
    SetColorSceme(TqmChartColorSceme::ccsWhite);
    ApplyAxisSettings(LeftAxis(), QStringLiteral("Rhoa"));
    ApplyAxisSettings(BottomAxis(), QStringLiteral("Time"));
    // Runs on every draw, but the text appears only when a draw happens while LoadData holds the
    // flag.
    SetOnAfterDraw([this](TqmCustomChart *, QPainter *ACanvas) {
        if (FUpdatingData)
            ACanvas->drawText(50, 50, QStringLiteral("Retrieving data from source - please wait!"));
    });
}

// Defined here because the header only forward-declares TDataSet, and deleting the two dataset
// pointers needs the complete type.
TekKvODVDataChart::~TekKvODVDataChart() = default;

// Passing null empties the chart: LoadData then returns without a message and no curves are added.
void TekKvODVDataChart::SetKvODVModel(TekKvODVModel *AValue)
{
    FKvODVModel = AValue;
    RefreshChart();
}

void TekKvODVDataChart::ApplyAxisSettings(QCPAxis *AAxis, const QString &AName)
{
    const TqmAxisSettings *s = FSettings->AxisSettingsList()->GetSettings(AName);
    if (!s || !AAxis)
        return;
    // Linear over 1..10 first, so that switching between linear and
    // logarithmic never meets a range the new scale cannot take.
    SetAxisLogarithmic(AAxis, false);
    AAxis->setRange(1, 10);
    AAxis->setLabel(s->Name());
    SetAxisLogarithmic(AAxis, s->Logarithmic());
    // In QCustomPlot "eb" writes decimal powers as 10 with a raised exponent, which suits a
    // logarithmic axis, while "g" picks the shorter of plain and exponent notation.
    AAxis->setNumberFormat(s->Logarithmic() ? QStringLiteral("eb") : QStringLiteral("g"));
    AAxis->setRange(s->Minimum(), s->Maximum());
}

void TekKvODVDataChart::LoadData()
{
    // Dropped before any check, so that a load that ends early cannot leave the previous model's
    // records to be plotted under the new one.
    FDatasetData.reset();
    FDatasetUnits.reset();
    if (!FKvODVModel)
        return;
    auto *models = dynamic_cast<TekKvODVModels *>(FKvODVModel->CylinderStacks());
    if (!models || !models->Online()) {
        Inform(QStringLiteral("Data source must be online when inspecting ODV data"));
        return;
    }
    FUpdatingData = true;
    // Clears the flag on every way out of the function, including the early returns below and an
    // exception from the dataset.
    struct Done
    {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{FUpdatingData};
    TekKvDatasetODV *dataset = models->Dataset();
    if (!dataset)
        return;
    // Null means the source type offers no data reading, while an empty dataset means it does but
    // has no records for this model. Each case has its own message.
    FDatasetData = dataset->GetData_Data(FKvODVModel->ModelID, FKvODVModel->ModelPOS);
    if (!FDatasetData) {
        Inform(QStringLiteral("Data inspection is not implemented for this source type."));
        return;
    }
    if (FDatasetData->IsEmpty()) {
        Inform(QStringLiteral("No data could be found for this model. Make sure that the database contains raw data"));
        return;
    }
    FDatasetUnits = dataset->GetData_Units(FKvODVModel->ModelID, FKvODVModel->ModelPOS);
    if (FDatasetUnits && !FDatasetUnits->IsEmpty()) {
        // Only the first units record is used. Its two texts serve as axis setting names, so
        // "Time" selects the range and scale stored under that name.
        FDatasetUnits->First();
        FXUnit = FDatasetUnits->AsString(QStringLiteral("ABSCIPARAM"));
        FYUnit = FDatasetUnits->AsString(QStringLiteral("ORDIPARAM"));
    }
}

TColor TekKvODVDataChart::SegmentColor(int n)
{
    switch (n) {
    case 1: return 0xFF0000;
    case 2: return 0x00FF00;
    case 3: return 0x0000FF;
    case 4: return 0x000000;
    case 5: return 0xFFFF80;
    case 6: return 0x80FF80;
    case 7: return 0x8080FF;
    case 8: return 0xC0C0C0;
    default: break;
    }
    constexpr int count = int(std::size(kPalette));
    // The double remainder keeps the index inside the 16 entries for negative numbers too: 0 gives
    // entry 0, 17 gives entry 1 and -1 gives entry 15.
    return kPalette[((n % count) + count) % count];
}

void TekKvODVDataChart::AddDataSeries(const QString &AValueField, const QString &ATitle, bool AWithErrors,
                                      Qt::PenStyle APenStyle)
{
    if (!FDatasetData || !FKvODVModel)
        return;
    TDataSet &d = *FDatasetData;
    const int fSegment = d.FindFieldIndex(QStringLiteral("SEGMENT"));
    const int fPosition = d.FindFieldIndex(QStringLiteral("MOPOSITION"));
    const int fX = d.FindFieldIndex(QStringLiteral("ABSCIVAL"));
    const int fY = d.FindFieldIndex(AValueField);
    const int fStd = d.FindFieldIndex(QStringLiteral("ORDISTDVAL"));
    // The X and value fields are required. The others are optional: a missing segment or position
    // counts as 0, and a missing deviation as 1.
    if (fX < 0 || fY < 0)
        return;
    const int modelCount = FKvODVModel->ModelCount;
    d.DisableControls();
    // Turns the controls back on however the loop ends, pairing the DisableControls above.
    struct Enable
    {
        TDataSet &Data;
        ~Enable() { Data.EnableControls(); }
    } enable{d};
    int lastSegment = -1, lastPosition = 0;
    QCPGraph *series = nullptr;
    QCPErrorBars *errors = nullptr;
    for (d.First(); !d.Eof(); d.Next()) {
        const int segment = fSegment >= 0 ? d.AsInteger(fSegment) : 0;
        const int position = fPosition >= 0 ? d.AsInteger(fPosition) : 0;
        // A new curve starts when the key differs from the previous record's, so the records must
        // arrive grouped. For a single model, segments 1, 1, 2, 2 give two curves, but 1, 2, 1
        // gives three. The starting value of -1 lets segment 0 open a curve.
        if ((modelCount == 1 && segment != lastSegment) || (modelCount > 1 && position != lastPosition)) {
            // The colour follows the segment of the record that opens the curve, also in a mean
            // model, so positions that open with the same segment share a colour.
            const TColor color = SegmentColor(segment);
            series = AddLineSeries(ATitle, color);
            QPen pen = series->pen();
            pen.setStyle(APenStyle);
            series->setPen(pen);
            series->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
            FSeries.push_back(series);
            FSegmentColors.push_back(int(color));
            errors = nullptr;
            if (AWithErrors) {
                errors = new QCPErrorBars(BottomAxis(), LeftAxis());
                errors->setName(QStringLiteral("StdDev"));
                // QCustomPlot matches error bars to the curve's points by index, so every point
                // added to the series needs exactly one error value.
                errors->setDataPlottable(series);
                errors->setWhiskerWidth(6);
                errors->setPen(QPen(kv::toQColor(color)));
                FErrors.push_back(errors);
            }
            lastSegment = segment;
            lastPosition = position;
        }
        if (!series)
            continue;
        const double y = d.AsFloat(fY);
        series->addData(d.AsFloat(fX), y);
        if (errors) {
            // The standard deviation is a factor on the value.
            const double std = fStd >= 0 ? d.AsFloat(fStd) : 1.0;
            // A symmetric bar length: a value of 50 with a factor of 1.1 gives 5 either way, and a
            // factor of 1 gives no length.
            errors->addData(y * (std - 1));
        }
    }
}

void TekKvODVDataChart::RefreshChart()
{
    Clear();
    // AddDataSeries only appends, so the lists have to be emptied for each refresh.
    FSeries.clear();
    FErrors.clear();
    FSegmentColors.clear();
    LoadData();
    if (FDatasetData) {
        if (FDatasetUnits) {
            ApplyAxisSettings(LeftAxis(), FYUnit);
            ApplyAxisSettings(BottomAxis(), FXUnit);
        }
        // Both responses come from the same loaded records, as AddDataSeries goes back to the
        // first one on each call. Measured curves therefore precede forward ones in the series
        // list.
        if (FSettings->ShowMeasured)
            AddDataSeries(QStringLiteral("ORDIMEAVAL"), QStringLiteral("Measured"), FSettings->ShowErrors,
                          Qt::SolidLine);
        if (FSettings->ShowForward)
            AddDataSeries(QStringLiteral("ORDIRESVAL"), QStringLiteral("Forward"), false, Qt::DotLine);
    }
    DoAfterResize();
    Repaint();
}

void TekKvODVDataChart::ShowEditor()
{
    TfKvODVChartSettingsEditor editor;
    editor.SetODVDataChart(this);
    // Each Apply runs a full refresh, including a new query of the source, while the form is still
    // open.
    editor.OnApply = [this] { RefreshChart(); };
    editor.exec();
    // Saved whatever result the form returns.
    FSettings->SaveSettings();
}
