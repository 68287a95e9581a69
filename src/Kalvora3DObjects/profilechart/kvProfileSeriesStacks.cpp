/*
 * Shows wells and 1D models in the profile chart as columns of bars and turns a click or the mouse
 * position into a stack and layer. The base builder's UpdateSeries places the stacks on the
 * profile, and AddStackSeries fills a series from CreateStackSeries, where the 1D-model and well
 * builders supply their own type with its own label texts. Labels and outlines are painted by
 * AfterDrawValues, straight from the stack the series points to. The derived mouse methods run the
 * base version first and work on what it found.
 */
#include "kvProfileSeriesStacks.h"

#include "kvFormatSettings.h"
#include "kvCylinderStacks.h"
#include "kvFenceProfile.h"
#include "kvODVModels.h"
#include "kvProfileChartCore.h"
#include "kvWells.h"
#include "qmSymbols.h"

#include <QFontMetrics>

#include <cmath>

namespace {

constexpr TColor kDisabledColor = 0x808080;

// A font of the given character height in pixels (negative heights are
// character heights, as the profile settings store them).
QFont LabelFont(const QPainter &APainter, int AHeight)
{
    QFont f = APainter.font();
    f.setPixelSize(std::max(1, std::abs(AHeight)));
    return f;
}

// Text reading upwards whose start lies at the point, centred across it.
void DrawUpText(QPainter &APainter, double X, double Y, const QString &AText)
{
    const QFontMetricsF fm(APainter.font());
    APainter.save();
    APainter.translate(X, Y);
    APainter.rotate(-90);
    // After the rotation x runs up the screen and y to the right, so this offset moves the
    // baseline to the right of the point. With an ascent of 10 and a descent of 2 it is 4, and the
    // text spans 6 pixels to either side.
    APainter.drawText(QPointF(0, (fm.ascent() - fm.descent()) / 2), AText);
    APainter.restore();
}

// A nonzero ProAttribOffset turns off the labels of the whole set, the other two conditions those
// of a single stack.
bool LabelsAllowed(const TekKvCylinderStack *AStack)
{
    return AStack->CylinderStacks()->ProAttribOffset == 0 && !AStack->Disabled() && !AStack->HideLabels();
}

// Compares pointers, not contents, and so turns the layer found by GetLayer into the index that
// ShowInfoLayer takes.
int LayerIndexOf(const TekKvCylinderStack *AStack, const TekKvCylinderLayerInfo *ALayer)
{
    const TekKvCylinderLayerInfos *infos = AStack->CylinderLayerInfos();
    for (int i = 0; i < infos->Count(); ++i)
        if (infos->Items(i) == ALayer)
            return i;
    return -1;
}

} // namespace

// ---- stack series -------------------------------------------------------------------

QString TekChartSeriesCylinderStack::GetTopLabelText() const
{
    return CylinderStack ? CylinderStack->TopLabelText() : QString();
}

// No text here, so the layer loop of AfterDrawValues draws nothing for a plain stack.
QString TekChartSeriesCylinderStack::GetLayerLabelText(int) const
{
    return QString();
}

// Works in pixels: x is the middle of the column and b its width, while elevations go through the
// axis map. Pixel y grows downwards, so adding an offset moves down.
void TekChartSeriesCylinderStack::AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    if (!CylinderStack || !Active)
        return;
    const TekKvCylinderStacks *stacks = CylinderStack->CylinderStacks();
    const double x = AMap.XToPixel(FencePos);
    const double b = BarWidth;
    const double E = CylinderStack->Elevation();
    const double D = CylinderStack->Depth();
    const bool labels = LabelsAllowed(CylinderStack);
    APainter.save();
    APainter.setClipRect(AMap.PlotRect());
    APainter.setBrush(Qt::NoBrush);
    APainter.setPen(Qt::black);
    if (labels && stacks->ProLabelID) {
        APainter.setFont(LabelFont(APainter, stacks->ProLabelIDHeight));
        DrawUpText(APainter, x, AMap.YToPixel(E) - stacks->ProLabelIDOffset, GetTopLabelText());
    }
    if (labels && stacks->ProLabelProj) {
        APainter.setFont(LabelFont(APainter, stacks->ProLabelProjHeight));
        const QString text = QString::number(std::round(ProjDist), 'f', 0);
        const double w = QFontMetricsF(APainter.font()).horizontalAdvance(text);
        // The text reads upwards from its start, so the start is put a text width further down to
        // keep the upper end clear of the column. With the bottom at pixel 300, a width of 20 and
        // an offset of 5, it runs from 325 up to 305.
        DrawUpText(APainter, x, AMap.YToPixel(E - D) + w + stacks->ProLabelProjOffset, text);
    }
    if (labels && stacks->ProLabelLayer) {
        APainter.setFont(LabelFont(APainter, stacks->ProLabelLayerHeight));
        const QFontMetricsF fm(APainter.font());
        QString previous;
        const TekKvCylinderLayerInfos *infos = CylinderStack->CylinderLayerInfos();
        for (int i = 0; i < infos->Count(); ++i) {
            const QString text = GetLayerLabelText(i);
            // A run of layers with the same text is labelled once, at its top layer. An empty text
            // ends the run: A, A, empty, A gives labels at the first and the fourth layer.
            if (text.isEmpty() || text == previous) {
                previous = text;
                continue;
            }
            previous = text;
            const double w = fm.horizontalAdvance(text);
            const double top = AMap.YToPixel(E - infos->Items(i)->Top) - 4;
            APainter.drawText(QPointF(x - b / 2 - w - stacks->ProLabelLayerOffset, top + fm.ascent()), text);
        }
    }
    if (!CylinderStack->Disabled() && stacks->ProModelsOutline) {
        APainter.setPen(QPen(kv::toQColor(clGray), 1, Qt::SolidLine));
        const double top = AMap.YToPixel(E), bottom = AMap.YToPixel(E - D) - 1;
        APainter.drawLine(QPointF(x - b / 2, top), QPointF(x + b / 2, top));
        APainter.drawLine(QPointF(x + b / 2, top), QPointF(x + b / 2, bottom));
        APainter.drawLine(QPointF(x + b / 2, bottom), QPointF(x - b / 2, bottom));
        APainter.drawLine(QPointF(x - b / 2, bottom), QPointF(x - b / 2, top));
    }
    APainter.restore();
}

QString TekChartSeriesWell::GetLayerLabelText(int ALayerIndex) const
{
    if (!CylinderStack)
        return QString();
    const auto *layer =
        dynamic_cast<const TekKvCylinderLayerWellInfo *>(CylinderStack->CylinderLayerInfos()->Items(ALayerIndex));
    return layer ? layer->Code() : QString();
}

// The base version runs first, so filters and water levels lie on top of its labels and outline.
// It restores the painter, so clipping, pens and brushes are set anew here. Top, Bottom and Depth
// count down from the well's elevation.
void TekChartSeriesWell::AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    TekChartSeriesCylinderStack::AfterDrawValues(APainter, AMap);
    if (!KvWell || !Active || KvWell->Disabled())
        return;
    TekKvWells *wells = KvWell->Wells();
    const double x = AMap.XToPixel(FencePos);
    const double b = BarWidth;
    const double E = KvWell->Elevation();
    APainter.save();
    APainter.setClipRect(AMap.PlotRect());
    if (wells->ProFilterVisible) {
        for (const TekKvWellFilterInfo &f : KvWell->FilterInfos()) {
            const double t = AMap.YToPixel(E - f.Top), u = AMap.YToPixel(E - f.Bottom);
            if (wells->ProFilterStyle == TekKvFilterProStyle::pfsSolidLine) {
                APainter.setPen(Qt::NoPen);
                APainter.setBrush(Qt::black);
                // A strip beside the column: for b = 12 it runs from x + 7 to x + 12, which leaves
                // one pixel free.
                APainter.drawRect(QRectF(QPointF(x + b / 2 + 1, t), QPointF(x + b / 2 + std::trunc(b * 0.5), u)));
            } else {
                APainter.setPen(QPen(Qt::gray, 1));
                APainter.setBrush(QBrush(Qt::gray, Qt::DiagCrossPattern));
                APainter.drawRect(QRectF(QPointF(x - b / 2 - 2, t), QPointF(x + b / 2 + 3, u)));
            }
        }
    }
    if (wells->WaterLevelProVisible) {
        for (const TekKvWellWaterLevelInfo &w : KvWell->WaterLevelInfos()) {
            const double a = x + b / 2, c = AMap.YToPixel(E - w.Depth);
            APainter.setPen(Qt::NoPen);
            APainter.setBrush(Qt::blue);
            // The tip touches the column's right edge at the water level and the base lies 6
            // pixels further right.
            const QPointF tri[3] = {{a, c}, {a + 6, c - 3}, {a + 6, c + 3}};
            APainter.drawPolygon(tri, 3);
            if (wells->ProWaterLevelLabelVisible) {
                APainter.setBrush(Qt::NoBrush);
                APainter.setPen(Qt::black);
                const QString text = GetTopLabelText();
                const double tw = QFontMetricsF(APainter.font()).horizontalAdvance(text);
                APainter.drawText(QPointF(a + tw / 2 + 12, c - 6), text);
            }
        }
    }
    const TekKvCylinderLayerInfo *last = KvWell->CylinderLayerInfos()->Last();
    if (last && last->Infinite && !wells->IsAttributeWell()) {
        APainter.setPen(QPen(Qt::black, 1));
        const double t = AMap.YToPixel(E - last->Top), u = AMap.YToPixel(E - last->Bottom);
        // One stroke: down the first diagonal of the layer, through a tip half a column width
        // below its bottom, and back up the other diagonal. At b = 10 the tip lies 5 pixels below,
        // marking the column as open downwards.
        const QPointF p[5] = {{x - b / 2, t}, {x + b / 2, u}, {x, u + b / 2}, {x - b / 2, u}, {x + b / 2, t}};
        APainter.drawPolyline(p, 5);
    }
    APainter.restore();
}

// ---- stacks builder -----------------------------------------------------------------

void TekKvProfileSeriesCylinderStacks::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    FKvCylinderStacks = dynamic_cast<TekKvCylinderStacks *>(AObject);
}

void TekKvProfileSeriesCylinderStacks::Clear()
{
    TekKvProfileSeries::Clear();
}

void TekKvProfileSeriesCylinderStacks::UpdateSeries()
{
    ClickedCylinderStack = nullptr;
    ClickedLayerInfo = nullptr;
    ClickedLayerIndex = -1;
    ChartSeriesList().Clear();
    if (!FKvCylinderStacks || !Profile)
        return;
    const double buffer = GetBuffer();
    const std::vector<const TekKvFenceSegment *> segments = Segments();
    const double shift = XShift();
    for (int i = 0; i < FKvCylinderStacks->StackCount(); ++i) {
        TekKvCylinderStack *stack = FKvCylinderStacks->Stacks(i);
        const TekProfilePlacement p = PlaceOnProfile(segments, stack->Easting(), stack->Northing(), buffer, shift);
        if (p.Placed)
            AddStackSeries(stack, p.X, p.Distance);
    }
}

std::unique_ptr<TekChartSeriesCylinderStack>
TekKvProfileSeriesCylinderStacks::CreateStackSeries(TekKvCylinderStack *AStack)
{
    auto s = std::make_unique<TekChartSeriesCylinderStack>(this);
    s->Title = AStack->IDStr();
    return s;
}

void TekKvProfileSeriesCylinderStacks::AddStackSeries(TekKvCylinderStack *AStack, double AX, double ADistance)
{
    const TekKvCylinderLayerInfos *layers = AStack->CylinderLayerInfos();
    // Also makes sure that Last() and Items(0) below have a layer to return.
    if (layers->Count() == 0)
        return;
    std::unique_ptr<TekChartSeriesCylinderStack> made = CreateStackSeries(AStack);
    made->FencePos = AX;
    made->ProjDist = ADistance;
    made->OffsetPercent = FKvCylinderStacks->ProAttribOffset * 100;
    made->BarWidth = FKvCylinderStacks->ProWidth;
    made->PenVisible = FKvCylinderStacks->ProLayersOutline;
    made->YOrigin = AStack->Elevation();
    made->CylinderStack = AStack;
    // Disabled stacks are 80 percent transparent whatever the set's opacity; otherwise an opacity
    // of 0.7 gives 30.
    made->Transparency = AStack->Disabled() ? 80 : int(std::lround(100 - FKvCylinderStacks->ProOpacity * 100));
    TekChartSeriesCylinderStack *s = ChartSeriesList().Add(std::move(made));
    // max keeps the remainder below from dividing by zero. With 3, the stacks of index 0, 3, 6 and
    // so on get bars; the others keep a series without bars.
    const int every = std::max(1, FKvCylinderStacks->ProShowEvery);
    if (AStack->Index() % every != 0)
        return;
    const double E = AStack->Elevation();
    if (AStack->Disabled()) {
        s->AddBar(AX, E - layers->Last()->Bottom, kDisabledColor);
        return;
    }
    // The deepest layer first; each shallower bar covers the deeper ones
    // above its own bottom, so the column shows every layer in its range.
    for (int i = layers->Count() - 1; i >= 0; --i)
        s->AddBar(AX, E - layers->Items(i)->Bottom, layers->Items(i)->Color);
    // The bars share one origin. A first layer whose top is 2 below an elevation of 50 moves it to
    // 48, which leaves the gap above undrawn.
    if (layers->Items(0)->Top > 0)
        s->YOrigin = E - layers->Items(0)->Top;
}

void TekKvProfileSeriesCylinderStacks::SeriesMouseDown(TekChartSeries *ASeries, int, Qt::MouseButton,
                                                       Qt::KeyboardModifiers, int, int Y)
{
    ClickedCylinderStack = nullptr;
    ClickedLayerInfo = nullptr;
    ClickedLayerIndex = -1;
    auto *s = dynamic_cast<TekChartSeriesCylinderStack *>(ASeries);
    if (!s || !s->CylinderStack || !ProfileChart)
        return;
    ClickedCylinderStack = s->CylinderStack;
    // The layer is found from the elevation of the click and not from the value index: the bars
    // overlap, so the one that was hit need not belong to the layer seen there.
    const double elevation = ProfileChart->AxisMapFor(s)->PixelToY(Y);
    ClickedLayerInfo = ClickedCylinderStack->GetLayer(elevation);
    // Stays -1 where the click met no layer. The stack is kept all the same, so that ShowInfo can
    // still show it as a whole.
    ClickedLayerIndex = ClickedLayerInfo ? LayerIndexOf(ClickedCylinderStack, ClickedLayerInfo) : -1;
}

void TekKvProfileSeriesCylinderStacks::ShowMouseStatus()
{
    if (!IsBelowMouse || !ProfileChart)
        return;
    auto *s = dynamic_cast<TekChartSeriesCylinderStack *>(ProfileChart->MouseChartSeries());
    // Another builder's series may lie under the mouse; only a stack of this set is taken.
    if (!s || !s->CylinderStack || s->CylinderStack->CylinderStacks() != FKvCylinderStacks)
        return;
    ProfileChart->MouseObject = s->CylinderStack->GetLayer(ProfileChart->MouseElevation);
    if (ProfileChart->MouseObject)
        ProfileChart->SetMouseObjectCenter(s->CylinderStack->Easting(), s->CylinderStack->Northing());
}

void TekKvProfileSeriesCylinderStacks::BeforePrint()
{
    for (int i = 0; i < ChartSeriesList().Count(); ++i)
        if (auto *s = dynamic_cast<TekChartSeriesCylinderStack *>(ChartSeriesList().Items(i)))
            if (s->CylinderStack && s->CylinderStack->Disabled())
                s->Active = false;
}

void TekKvProfileSeriesCylinderStacks::AfterPrint()
{
    for (int i = 0; i < ChartSeriesList().Count(); ++i)
        ChartSeriesList().Items(i)->Active = true;
}

int TekKvProfileSeriesCylinderStacks::SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *) const
{
    auto *s = dynamic_cast<const TekChartSeriesCylinderStack *>(ASeries);
    // Group 4 for disabled stacks and 7 for everything else, including a series without a stack;
    // the 2D sections use 6, between the two.
    return s && s->CylinderStack && s->CylinderStack->Disabled() ? 4 : 7;
}

// ---- 1D models ----------------------------------------------------------------------

QString TekChartSeriesODV::GetTopLabelText() const
{
    return KvODVModel ? KvODVModel->ModelName : QString();
}

QString TekChartSeriesODV::GetLayerLabelText(int ALayerIndex) const
{
    if (!CylinderStack)
        return QString();
    const auto *layer =
        dynamic_cast<const TekKvCylinderLayerODVInfo *>(CylinderStack->CylinderLayerInfos()->Items(ALayerIndex));
    if (!layer)
        return QString();
    // Two decimals below 10, none from 10 up: 8.25 keeps its decimals while 45.6 is shown as a
    // whole number. Neighbouring layers whose formatted texts are equal are then labelled once.
    return FloatToStrFixed(double(layer->Rho), std::abs(layer->Rho) < 10 ? 2 : 0);
}

void TekKvProfileSeriesODV::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeriesCylinderStacks::SetKvObject(AObject);
    FKvODVModels = dynamic_cast<TekKvODVModels *>(AObject);
}

std::unique_ptr<TekChartSeriesCylinderStack> TekKvProfileSeriesODV::CreateStackSeries(TekKvCylinderStack *AStack)
{
    auto s = std::make_unique<TekChartSeriesODV>(this);
    s->KvODVModel = dynamic_cast<TekKvODVModel *>(AStack);
    s->Title = s->KvODVModel ? s->KvODVModel->ModelName : AStack->IDStr();
    return s;
}

void TekKvProfileSeriesODV::SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                                            Qt::KeyboardModifiers AShift, int X, int Y)
{
    TekKvProfileSeriesCylinderStacks::SeriesMouseDown(ASeries, AValueIndex, AButton, AShift, X, Y);
    // Taken from the base's result, so it must follow the base call; it becomes null when the
    // click hit no stack.
    ClickedODVModel = dynamic_cast<TekKvODVModel *>(ClickedCylinderStack);
}

void TekKvProfileSeriesODV::ShowMouseStatus()
{
    // Sets MouseObject to the layer under the mouse, which is read back below.
    TekKvProfileSeriesCylinderStacks::ShowMouseStatus();
    if (!IsBelowMouse || !ProfileChart || !FKvODVModels)
        return;
    auto *layer = static_cast<const TekKvCylinderLayerInfo *>(ProfileChart->MouseObject);
    auto *modelLayer = dynamic_cast<const TekKvCylinderLayerODVInfo *>(layer);
    if (!modelLayer)
        return;
    ShowStatusText(ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvODVModels->DisplayName()
                   + QStringLiteral(": ") + FloatToStrFixed(double(modelLayer->Rho), 1));
}

void TekKvProfileSeriesODV::ShowInfo()
{
    if (!ClickedODVModel)
        return;
    // An index of -1 means that the click was on the column but in no layer, so the whole model is
    // shown.
    if (ClickedLayerIndex >= 0)
        ClickedODVModel->ShowInfoLayer(ClickedLayerIndex);
    else
        ClickedODVModel->ShowInfo();
}

bool TekKvProfileSeriesODV::InspectEnabled() const
{
    return ClickedODVModel && ClickedODVModel->InspectEnabled();
}

void TekKvProfileSeriesODV::ShowInspector()
{
    if (ClickedODVModel)
        ClickedODVModel->ShowInspector();
}

// ---- wells builder --------------------------------------------------------------------

void TekKvProfileSeriesWells::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeriesCylinderStacks::SetKvObject(AObject);
    FKvWells = dynamic_cast<TekKvWells *>(AObject);
}

std::unique_ptr<TekChartSeriesCylinderStack> TekKvProfileSeriesWells::CreateStackSeries(TekKvCylinderStack *AStack)
{
    auto s = std::make_unique<TekChartSeriesWell>(this);
    s->KvWell = dynamic_cast<TekKvWell *>(AStack);
    s->Title = AStack->IDStr();
    return s;
}

void TekKvProfileSeriesWells::SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                                              Qt::KeyboardModifiers AShift, int X, int Y)
{
    TekKvProfileSeriesCylinderStacks::SeriesMouseDown(ASeries, AValueIndex, AButton, AShift, X, Y);
    // Null after a click that met no well, which makes ShowInfo and the two GEUS methods do
    // nothing.
    ClickedWell = dynamic_cast<TekKvWell *>(ClickedCylinderStack);
}

void TekKvProfileSeriesWells::ShowMouseStatus()
{
    TekKvProfileSeriesCylinderStacks::ShowMouseStatus();
    if (!IsBelowMouse || !ProfileChart || !FKvWells)
        return;
    auto *layer = static_cast<const TekKvCylinderLayerInfo *>(ProfileChart->MouseObject);
    auto *wellLayer = dynamic_cast<const TekKvCylinderLayerWellInfo *>(layer);
    if (!wellLayer)
        return;
    const TqmSymbol *symbol = FKvWells->Symbols()->GetSymbol(wellLayer->Code());
    // A code without a symbol leaves the status text as it was, though MouseObject stays set.
    if (!symbol)
        return;
    // arg works on the literal alone, before the texts are joined, so a percent sign in the
    // display name is not taken for a placeholder.
    ShowStatusText(ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvWells->DisplayName()
                   + QStringLiteral(": Layer %1, ").arg(wellLayer->LayerNumber)
                   + symbol->GetLegendText(
                       {TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText}));
}

void TekKvProfileSeriesWells::ShowInfo()
{
    if (!ClickedWell)
        return;
    if (ClickedLayerIndex >= 0)
        ClickedWell->ShowInfoLayer(ClickedLayerIndex);
    else
        ClickedWell->ShowInfo();
}

void TekKvProfileSeriesWells::JupiterGEUS_HTML()
{
    if (ClickedWell)
        ClickedWell->BrowseGEUS_HTML();
}

void TekKvProfileSeriesWells::JupiterGEUS_PDF()
{
    if (ClickedWell)
        ClickedWell->BrowseGEUS_PDF();
}
