/*
 * Turns dataset rows into scene items, each a plate textured with the picture of a chart. The
 * container's settings hold a template chart and series definitions matched to its series by
 * title; the factory walks the rows, gathers points per group, paints a picture and hands the item
 * to the container. Items also keep their values, which go to a cache file and come back without
 * the picture. A cached item therefore asks for a refresh when drawn in range, and the container
 * bundles such requests into one.
 */
#include "kvGenericCharts.h"

#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvErrors.h"
#include "kvLog.h"
#include "qmXMLUtils.h"

#include <QDataStream>
#include <QIODevice>
#include <QTimer>

namespace {

// A field that was not found (index below 0), a null and a value that does not convert count as 0,
// so the row still gives a point: the text "abc" is charted as 0, not skipped.
double GenericChartNumber(TDataSet *DS, int AField)
{
    if (AField < 0 || DS->IsNull(AField))
        return 0;
    bool ok = false;
    const double v = DS->Value(AField).toDouble(&ok);
    return ok ? v : 0;
}

QString GenericChartGroupKey(TDataSet *DS, int AField)
{
    return AField < 0 || DS->IsNull(AField) ? QString() : DS->AsString(AField);
}

} // namespace

// ============================================================ definitions

void TekKvGenericChartSeries::SaveXML(QDomElement &N) const
{
    XMLWriteString(N, QStringLiteral("CSSeriesName"), SeriesName);
    XMLWriteString(N, QStringLiteral("CSFieldNameX"), FieldNameX);
    XMLWriteString(N, QStringLiteral("CSFieldNameY"), FieldNameY);
    XMLWriteInteger(N, QStringLiteral("CSXValueType"), int(XSeriesValueType));
}

void TekKvGenericChartSeries::LoadXML(const QDomElement &N)
{
    SeriesName = XMLReadString(N, QStringLiteral("CSSeriesName"), SeriesName);
    FieldNameX = XMLReadString(N, QStringLiteral("CSFieldNameX"), FieldNameX);
    FieldNameY = XMLReadString(N, QStringLiteral("CSFieldNameY"), FieldNameY);
    const int t = XMLReadInteger(N, QStringLiteral("CSXValueType"), 0);
    // The kind is stored as its number; one outside 0 to 3, say 7, becomes svtNone, which gives
    // the series no points.
    XSeriesValueType = t >= 0 && t <= 3 ? TGenericSeriesValueTypes(t) : TGenericSeriesValueTypes::svtNone;
}

bool TekKvGenericChart::SeriesExists(const QString &AName) const
{
    for (const TekKvGenericChartSerie &s : Series)
        if (s.Title == AName)
            return true;
    return false;
}

// The pointer leads into the Series vector, so adding or removing a series can leave it dangling.
// Of two series with the same title the first is found; AddSerie does not keep titles unique.
TekKvGenericChartSerie *TekKvGenericChart::Serie(const QString &AName)
{
    for (TekKvGenericChartSerie &s : Series)
        if (s.Title == AName)
            return &s;
    return nullptr;
}

TekKvGenericChartSerie &TekKvGenericChart::AddSerie(const QString &ATitle, TekKvGenericSeriesKind AKind)
{
    static const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::darkYellow, Qt::magenta, Qt::cyan};
    TekKvGenericChartSerie s;
    s.Title = ATitle;
    s.Kind = AKind;
    // The colour follows the count before the new series is added and starts again after six. It
    // can repeat after a removal: red, green and blue without the first leave a count of 2, so the
    // next series is blue again.
    s.Color = colors[Series.size() % 6];
    // Sample points give the series a shape before data arrives. The first series gets the Y
    // values 0, 7, 4, 1, 8, 5, 2, 9, 6, 3; the second starts 1, 8, 5.
    for (int i = 0; i < 10; ++i)
        s.Points.push_back({double(i), double((i * 37 + int(Series.size()) * 11) % 10), QString()});
    Series.push_back(std::move(s));
    return Series.back();
}

void TekKvGenericChart::RemoveSerie(int AIndex)
{
    if (AIndex >= 0 && AIndex < int(Series.size()))
        Series.erase(Series.begin() + AIndex);
}

namespace {

// Version 1 held the title and each series' title, kind and colour; version 2
// adds the panel colour, the title's and the legend's visibility, the two
// axes and each series' visibility and pen width.
constexpr qint32 kGenericChartStreamVersion = 2;

// The order of the fields is the stored format: the reading operator below must take them in the
// same order and types, and a new field needs a new stream version.
QDataStream &operator<<(QDataStream &AOut, const TekKvGenericChartAxis &AAxis)
{
    return AOut << AAxis.Visible << AAxis.Automatic << AAxis.Logarithmic << AAxis.Grid << AAxis.Title << AAxis.Minimum
                << AAxis.Maximum;
}

QDataStream &operator>>(QDataStream &AIn, TekKvGenericChartAxis &AAxis)
{
    return AIn >> AAxis.Visible >> AAxis.Automatic >> AAxis.Logarithmic >> AAxis.Grid >> AAxis.Title >> AAxis.Minimum
           >> AAxis.Maximum;
}

} // namespace

// The points are not written: the stream holds the look of the chart, and the data comes from the
// dataset.
QByteArray TekKvGenericChart::SaveStream() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << kGenericChartStreamVersion << Title << qint32(Series.size());
    for (const TekKvGenericChartSerie &s : Series)
        out << s.Title << qint32(s.Kind) << s.Color << s.Visible << s.Width;
    out << Color << TitleVisible << LegendVisible << LeftAxis << BottomAxis;
    return data;
}

// Reads into locals and takes them over after the last status check, so a damaged stream never
// leaves a half-loaded chart.
void TekKvGenericChart::LoadStream(const QByteArray &AData)
{
    QDataStream in(AData);
    qint32 version = 0, n = 0;
    QString title;
    in >> version >> title >> n;
    // The count is checked before the loop, since a damaged number could ask for a huge number of
    // series. A newer version is refused because its layout is not known here.
    if (in.status() != QDataStream::Ok || version < 1 || version > kGenericChartStreamVersion || n < 0 || n > 1000) {
        WriteLog(QStringLiteral("Generic chart: the stored chart could not be read; the chart is left unchanged"));
        return;
    }
    std::vector<TekKvGenericChartSerie> series;
    for (int i = 0; i < n; ++i) {
        TekKvGenericChartSerie s;
        qint32 kind = 0;
        in >> s.Title >> kind >> s.Color;
        // In version 1 the next title follows directly after the colour, so reading these two
        // there would put the stream out of step.
        if (version >= 2)
            in >> s.Visible >> s.Width;
        s.Kind = kind >= 0 && kind <= 2 ? TekKvGenericSeriesKind(kind) : TekKvGenericSeriesKind::gskLine;
        series.push_back(std::move(s));
    }
    // A chart of version 1 keeps the defaults of what it did not hold.
    TekKvGenericChart rest;
    if (version >= 2)
        in >> rest.Color >> rest.TitleVisible >> rest.LegendVisible >> rest.LeftAxis >> rest.BottomAxis;
    if (in.status() != QDataStream::Ok) {
        WriteLog(QStringLiteral("Generic chart: the stored chart is cut short; the chart is left unchanged"));
        return;
    }
    Title = title;
    Series = std::move(series);
    Color = rest.Color;
    TitleVisible = rest.TitleVisible;
    LegendVisible = rest.LegendVisible;
    LeftAxis = rest.LeftAxis;
    BottomAxis = rest.BottomAxis;
}

// ================================================================ settings

void TekKvGenericChartItemSettings::SaveXML(QDomElement &N) const
{
    TekKvGenericItemSettings::SaveXML(N);
    XMLWriteFloatDecimals(N, QStringLiteral("ChartScale"), ChartScale, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("ChartWidth"), ChartWidth, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("ChartHeight"), ChartHeight, 2);
}

void TekKvGenericChartItemSettings::LoadXML(const QDomElement &N)
{
    TekKvGenericItemSettings::LoadXML(N);
    ChartScale = XMLReadFloat(N, QStringLiteral("ChartScale"), ChartScale, XMLDecimalSep);
    ChartWidth = XMLReadFloat(N, QStringLiteral("ChartWidth"), ChartWidth, XMLDecimalSep);
    ChartHeight = XMLReadFloat(N, QStringLiteral("ChartHeight"), ChartHeight, XMLDecimalSep);
}

void TekKvGenericChartItemSettings::CopyFrom(const TekKvGenericItemSettings &AValue)
{
    TekKvGenericItemSettings::CopyFrom(AValue);
    if (const auto *o = dynamic_cast<const TekKvGenericChartItemSettings *>(&AValue)) {
        ChartScale = o->ChartScale;
        ChartWidth = o->ChartWidth;
        ChartHeight = o->ChartHeight;
    }
}

void TekKvGenericChartItemSettings::SetDefault()
{
    TekKvGenericItemSettings::SetDefault();
    ChartScale = 1;
    ChartWidth = 40;
    ChartHeight = 40;
}

// Refuses settings of another kind before anything is copied, so the target is unchanged when it
// throws. The item settings are more lenient: they copy the common part and leave the chart sizes
// alone.
void TekKvGenericChartContainerSettings::CopyFrom(const TekKvGenericContainerSettings &AValue)
{
    if (&AValue == this)
        return;
    const auto *o = dynamic_cast<const TekKvGenericChartContainerSettings *>(&AValue);
    if (!o)
        throw kv::EKvError(QStringLiteral("Generic chart settings copied from other settings"));
    TekKvGenericContainerSettings::CopyFrom(AValue);
    Chart = o->Chart;
    // The definitions are merged: one with the same name is overwritten, while one that the source
    // lacks stays. LoadXML, in contrast, replaces the whole list.
    for (const auto &[name, def] : o->GenericChartSeries)
        GenericChartSeries[name] = def;
    FieldNamePrimOrder = o->FieldNamePrimOrder;
    FieldNameSecOrder = o->FieldNameSecOrder;
}

void TekKvGenericChartContainerSettings::SaveXML(QDomElement &N) const
{
    TekKvGenericContainerSettings::SaveXML(N);
    XMLWriteStream(N, QStringLiteral("ChartSettings"), Chart.SaveStream());
    XMLWriteString(N, QStringLiteral("ChartPrimOrder"), FieldNamePrimOrder);
    XMLWriteString(N, QStringLiteral("ChartSecOrder"), FieldNameSecOrder);
    if (N.isNull())
        return;
    // The series definitions, one node each.
    QDomDocument doc = N.ownerDocument();
    QDomElement list = doc.createElement(QStringLiteral("GenericChartSeries"));
    N.appendChild(list);
    for (const auto &[name, def] : GenericChartSeries) {
        QDomElement e = doc.createElement(QStringLiteral("ChartSeries"));
        list.appendChild(e);
        def.SaveXML(e);
    }
}

void TekKvGenericChartContainerSettings::LoadXML(const QDomElement &N)
{
    TekKvGenericContainerSettings::LoadXML(N);
    QByteArray chart;
    if (XMLReadStream(N, QStringLiteral("ChartSettings"), chart))
        Chart.LoadStream(chart);
    FieldNamePrimOrder = XMLReadString(N, QStringLiteral("ChartPrimOrder"), FieldNamePrimOrder);
    FieldNameSecOrder = XMLReadString(N, QStringLiteral("ChartSecOrder"), FieldNameSecOrder);
    const QDomElement list = XMLFindChildNode(N, QStringLiteral("GenericChartSeries"));
    // An element without the list keeps the present definitions; an empty list clears them.
    if (list.isNull())
        return;
    GenericChartSeries.clear();
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        TekKvGenericChartSeries d;
        d.LoadXML(e);
        // Of two stored definitions with one name the later wins. The name has to equal the title
        // of a chart series, or CreateNewItems does not find it.
        GenericChartSeries[d.SeriesName] = d;
    }
}

void TekKvGenericChartSeriesValues::Clear()
{
    XTexts.clear();
    XValues.clear();
    YValues.clear();
}

// Writes a tag for the kind of X, the name, the count, then X and Y pair by pair;
// TekKvChartItem::LoadStream reads in exactly this order. The X list picked by TextX must hold as
// many entries as YValues, since one index runs over both.
void TekKvGenericChartSeriesValues::SaveStream(TekKvCacheFile *F, const QString &AName) const
{
    F->WriteStr(TextX ? QStringLiteral("TekKvGenericChartSeriesTextValues")
                      : QStringLiteral("TekKvGenericChartSeriesDoubleValues"));
    F->WriteStr(AName);
    F->WriteInt(Count());
    for (int i = 0; i < Count(); ++i) {
        if (TextX)
            F->WriteStr(XTexts[size_t(i)]);
        else
            F->WriteDbl(XValues[size_t(i)]);
        F->WriteDbl(YValues[size_t(i)]);
    }
}

// ==================================================================== item

TekKvChartItem::TekKvChartItem(TComponent *AOwner, TekKvGenericChartItemSettings *ASettings)
    : TekKvGenericItemTemplate(AOwner, ASettings)
{
    FPlane = new TekGLPlane(this);
    FPlane->SetUp(osg::Vec3d(0, 1, 0));
    FPlane->SetWidth(float(ASettings->ChartWidth));
    FPlane->SetHeight(float(ASettings->ChartHeight));
    FPlane->Material().SetNoLighting(true);
    FPlane->Material().Texture().SetDisabled(true);
    BindMouse(FPlane);
    AddChild(FPlane);
    SetOnVisibilityDetermination(
        [this](TGLBaseSceneObject *, const TRenderContextInfo &rci) { return DetermineFrame(rci.cameraPosition); });
    SettingsUpdated();
}

void TekKvChartItem::AssignChartGraphic(const QImage &APicture)
{
    TGLTexture &t = FPlane->Material().Texture();
    t.SetImage(APicture);
    t.SetDisabled(APicture.isNull());
}

// Runs while visibility is determined, which makes it the place where a cached item asks for its
// data. The distance test comes first: an item out of range neither turns its plate nor starts a
// refresh.
bool TekKvChartItem::DetermineFrame(const osg::Vec3d &ACameraPosition)
{
    if (!WithinDistance(ACameraPosition))
        return false;
    FacePlate(FPlane, ACameraPosition);
    if (NeedsRefresh && DoRefreshAllDataEvent)
        DoRefreshAllDataEvent();
    return true;
}

// Size and scale are set before UpdateVerticalScale, which works out the position from them. The
// constructor calls this last, as FPlane must exist.
void TekKvChartItem::SettingsUpdated()
{
    const auto &s = static_cast<const TekKvGenericChartItemSettings &>(*ItemSettings());
    FPlane->SetScale(s.ChartScale, s.ChartScale, s.ChartScale);
    FPlane->SetHeight(float(s.ChartHeight));
    FPlane->SetWidth(float(s.ChartWidth));
    UpdateVerticalScale();
}

void TekKvChartItem::UpdateVerticalScale()
{
    TekKvGenericItemTemplate::UpdateVerticalScale();
    const auto &s = static_cast<const TekKvGenericChartItemSettings &>(*ItemSettings());
    // The plate is lifted by half its scaled height: height 40 and scale 2 give 40 / 2 * 2 = 40,
    // which puts the lower edge of a plate centred on its position at 0.
    FPlane->SetPosition(FPlane->Width() / 2 + s.CenterOffset, FPlane->Height() / 2 * FPlane->Scale().y(), 0);
}

void TekKvChartItem::SaveStream(TekKvCacheFile *F)
{
    TekKvGenericItemTemplate::SaveStream(F);
    F->WriteInt(int(GenericChartSeriesValues.size()));
    for (const auto &[name, values] : GenericChartSeriesValues)
        values.SaveStream(F, name);
}

// Mirrors SaveStream: the common part, the number of series, then their values. No picture is in
// the cache, so the plate is still untextured afterwards.
void TekKvChartItem::LoadStream(TekKvCacheFile *F)
{
    TekKvGenericItemTemplate::LoadStream(F);
    GenericChartSeriesValues.clear();
    const int n = F->ReadInt();
    for (int i = 0; i < n; ++i) {
        TekKvGenericChartSeriesValues v;
        // The tag has to be known before the values, since texts and numbers are read by different
        // calls. Any tag other than the text one is read as numbers.
        v.TextX = F->ReadStr() == QLatin1String("TekKvGenericChartSeriesTextValues");
        const QString name = F->ReadStr();
        const int count = F->ReadInt();
        if (count < 0)
            throw kv::EKvError(QStringLiteral("Generic chart cache: negative value count"));
        for (int j = 0; j < count; ++j) {
            if (v.TextX)
                v.XTexts.push_back(F->ReadStr());
            else
                v.XValues.push_back(F->ReadDbl());
            v.YValues.push_back(F->ReadDbl());
        }
        GenericChartSeriesValues[name] = std::move(v);
    }
}

// ================================================================= factory

bool TekKvTabularChartItemFactory::ContainsFields(TDataSet *DS, bool AShow)
{
    const auto *s = static_cast<TekKvGenericChartContainerSettings *>(FContainerSettings);
    if (s->FieldNamePrimOrder.isEmpty() || DS->FindFieldIndex(s->FieldNamePrimOrder) < 0)
        return MissingField(s->FieldNamePrimOrder, AShow);
    if (!s->FieldNameSecOrder.isEmpty() && DS->FindFieldIndex(s->FieldNameSecOrder) < 0)
        return MissingField(s->FieldNameSecOrder, AShow);
    for (const auto &[name, d] : s->GenericChartSeries) {
        // FieldNameX is looked up as a column for svtFieldName alone. An empty FieldNameY is
        // allowed and later gives Y = 0.
        if (d.XSeriesValueType == TGenericSeriesValueTypes::svtFieldName && DS->FindFieldIndex(d.FieldNameX) < 0)
            return MissingField(d.FieldNameX, AShow);
        if (!d.FieldNameY.isEmpty() && DS->FindFieldIndex(d.FieldNameY) < 0)
            return MissingField(d.FieldNameY, AShow);
    }
    return true;
}

// One item takes in several rows here, so the work is done in CreateNewItems instead.
TekKvGenericItemTemplate *TekKvTabularChartItemFactory::CreateNewItem(TekKvGenericContainerTemplate *, TDataSet *)
{
    throw kv::EKvError(QStringLiteral("This method should never be called"));
}

// Works from the current row to the end and closes an item when a group key changes between
// neighbouring rows. The rows must therefore come sorted by the order fields: keys A, A, B, B give
// two charts, but A, B, A gives three.
void TekKvTabularChartItemFactory::CreateNewItems(TekKvGenericContainerTemplate *AContainer, TDataSet *DS)
{
    auto *settings = static_cast<TekKvGenericChartContainerSettings *>(FContainerSettings);
    auto *container = static_cast<TekKvGenericCharts *>(AContainer);
    TekKvGenericChart chart = settings->Chart; // the template keeps its look
    const int fP = DS->FindFieldIndex(settings->FieldNamePrimOrder);
    const int fQ = settings->FieldNameSecOrder.isEmpty() ? -1 : DS->FindFieldIndex(settings->FieldNameSecOrder);
    // Field indexes of every series of the chart, once.
    struct TSeriesFields
    {
        const TekKvGenericChartSeries *Def = nullptr;
        int X = -1, Y = -1;
    };
    // Runs parallel to chart.Series by index. A series without a definition keeps Def null and is
    // passed over below, so it is painted with whatever points the template has.
    std::vector<TSeriesFields> fields(chart.Series.size());
    for (size_t k = 0; k < chart.Series.size(); ++k) {
        const auto it = settings->GenericChartSeries.find(chart.Series[k].Title);
        if (it == settings->GenericChartSeries.end())
            continue;
        fields[k].Def = &it->second;
        fields[k].Y = it->second.FieldNameY.isEmpty() ? -1 : DS->FindFieldIndex(it->second.FieldNameY);
        if (it->second.XSeriesValueType == TGenericSeriesValueTypes::svtFieldName)
            fields[k].X = DS->FindFieldIndex(it->second.FieldNameX);
    }
    QString p = GenericChartGroupKey(DS, fP), q = GenericChartGroupKey(DS, fQ);
    int i = 0;
    TekKvChartItem *item = nullptr;
    // Owns the item until the container takes it, so an exception in between frees it; item is a
    // plain alias of the same object.
    std::unique_ptr<TekKvChartItem> pending;
    bool placed = true;
    while (!DS->Eof()) {
        if (i == 0) {
            pending = std::make_unique<TekKvChartItem>(AContainer,
                                                       static_cast<TekKvGenericChartItemSettings *>(FItemSettings));
            item = pending.get();
            // The position comes from the first row of the group. When none is found, the rows are
            // still read up to the end of the group, where the item is dropped and counted once.
            placed = FContainerSettings->PositioningEngine()->PositionItem(item, DS);
        }
        for (size_t k = 0; k < chart.Series.size(); ++k) {
            const TSeriesFields &sf = fields[k];
            if (!sf.Def || sf.Def->XSeriesValueType == TGenericSeriesValueTypes::svtNone) {
                if (sf.Def && i == 0)
                    chart.Series[k].Points.clear();
                continue;
            }
            TekKvGenericChartSerie &s = chart.Series[k];
            TekKvGenericChartSeriesValues &v = item->GenericChartSeriesValues[sf.Def->SeriesName];
            v.TextX = sf.Def->XSeriesValueType == TGenericSeriesValueTypes::svtText;
            if (i == 0) {
                s.Points.clear();
                v.Clear();
            }
            const double y = GenericChartNumber(DS, sf.Y);
            switch (sf.Def->XSeriesValueType) {
            // X is the row's place within its group: 0, 1, 2, starting again with the next group.
            case TGenericSeriesValueTypes::svtSequential:
                s.Points.push_back({double(i), y, QString()});
                v.XValues.push_back(i);
                v.YValues.push_back(y);
                break;
            case TGenericSeriesValueTypes::svtText:
                s.Points.push_back({double(i), y, sf.Def->FieldNameX});
                v.XTexts.push_back(sf.Def->FieldNameX);
                v.YValues.push_back(y);
                break;
            case TGenericSeriesValueTypes::svtFieldName: {
                const double x = GenericChartNumber(DS, sf.X);
                s.Points.push_back({x, y, QString()});
                v.XValues.push_back(x);
                v.YValues.push_back(y);
                break;
            }
            case TGenericSeriesValueTypes::svtNone: break;
            }
        }
        DS->Next();
        // At the end of the data p and q keep their values, since no row is left to read; the Eof
        // test below then closes the last group.
        const QString pp = p, qq = q;
        if (!DS->Eof()) {
            p = GenericChartGroupKey(DS, fP);
            q = GenericChartGroupKey(DS, fQ);
        }
        if (p != pp || (fQ >= 0 && q != qq) || DS->Eof()) {
            if (placed) {
                QImage picture(100, 100, QImage::Format_ARGB32);
                picture.fill(Qt::white);
                // The one working copy of the chart serves all groups, so it is painted now,
                // before the next group clears its points. Without a painter the picture stays
                // white.
                if (TekKvGenericCharts::ChartPainter())
                    TekKvGenericCharts::ChartPainter()(chart, picture);
                item->AssignChartGraphic(picture);
                item->DoRefreshAllDataEvent = [container] { container->DoRefreshData(); };
                AContainer->AddChild(pending.release());
            } else {
                ++FNoPlaceRows;
                pending.reset();
            }
            item = nullptr;
            i = 0;
        } else {
            ++i;
        }
    }
}

TekKvGenericItemTemplate *TekKvTabularChartItemFactory::NewItemFromCache(TekKvGenericContainerTemplate *AContainer,
                                                                         TekKvCacheFile *ACacheFile)
{
    // If LoadStream throws on a damaged file, the unique_ptr frees the half-read item.
    auto item =
        std::make_unique<TekKvChartItem>(AContainer, static_cast<TekKvGenericChartItemSettings *>(FItemSettings));
    FContainerSettings->PositioningEngine()->AppendPositionItem(item.get());
    item->LoadStream(ACacheFile);
    // DetermineFrame acts on this flag through the event set below, so both are needed.
    item->NeedsRefresh = true;
    auto *container = static_cast<TekKvGenericCharts *>(AContainer);
    item->DoRefreshAllDataEvent = [container] { container->DoRefreshData(); };
    return item.release();
}

// =============================================================== container

TekKvGenericCharts::TekKvGenericCharts(TComponent *AOwner) : TekKvGenericContainerTemplate(AOwner)
{
    FObjectType = TekKvObjectType::otGenericChart;
    FDisplayName = QStringLiteral("Generic Chart");
    FImageIndex = 37;
    CacheManager()->FileNamesShort().append(CacheName());
    FItemSettings = std::make_unique<TekKvGenericChartItemSettings>();
    FItemSettings->DisplayName = QStringLiteral("Generic Chart");
    FContainerSettings = std::make_unique<TekKvGenericChartContainerSettings>();
    FDisplayName = FContainerSettings->DisplayName;
    // The factory gets bare pointers to both settings, so they must exist before this line and
    // outlive its use of them. It casts them to the chart types without a check, so no other kind
    // may be passed.
    SetItemFactory(std::make_unique<TekKvTabularChartItemFactory>(FItemSettings.get(), FContainerSettings.get()));
}

// Clears the flag tested by the timer lambda of DoRefreshData, so a refresh still queued returns
// without touching the container.
TekKvGenericCharts::~TekKvGenericCharts()
{
    *FAlive = false;
}

TekKvGenericChartItemSettings *TekKvGenericCharts::ChartItemSettings() const
{
    return static_cast<TekKvGenericChartItemSettings *>(ItemSettings());
}

TekKvGenericChartContainerSettings *TekKvGenericCharts::ChartContainerSettings() const
{
    return static_cast<TekKvGenericChartContainerSettings *>(ContainerSettings());
}

void TekKvGenericCharts::DoRefreshData()
{
    // Asked from within a frame being drawn, whose items the refresh
    // replaces: the refresh runs once, after the frame.
    if (FRefreshQueued)
        return;
    FRefreshQueued = true;
    // The marks come off at once, so items drawn again before the timer fires do not ask again:
    // with 50 cached charts in view, RefreshData runs once.
    for (int i = 0; i < ItemCount(); ++i)
        if (TekKvChartItem *c = ChartItem(i))
            c->NeedsRefresh = false;
    std::weak_ptr<bool> alive = FAlive;
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        // Reset before the call, so a request made during or after RefreshData can queue the next
        // one.
        FRefreshQueued = false;
        RefreshData();
    });
}

// One painter serves all the containers: callers assign it through the returned reference. It is
// empty until then, which is why CreateNewItems tests it before calling it.
TekKvGenericCharts::TChartPainter &TekKvGenericCharts::ChartPainter()
{
    static TChartPainter painter;
    return painter;
}
