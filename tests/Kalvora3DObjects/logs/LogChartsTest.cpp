// The log charts as data: a chart prepared for a log (axes by scale mode,
// labels by position, title rule, points from the samples), the placeholder
// series, the value under the curve, and the chart definitions on the
// project node: written and read back equal, older chart streams read for
// their title, axes and series colours, unreadable streams giving defaults.
#include "kvLogs.h"

#include "kvCacheManager.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A log 20 deep whose top lies at 50, with two series.
TekKvLog *AddLog(TekKvLogs &ALogs)
{
    // Ownership passes to the TekKvLogs list with the last line; the raw pointer returned there is
    // what the tests go on using.
    auto l = std::make_unique<TekKvLog>(&ALogs);
    l->IDStr = "L1";
    // Elevation falls from here as depth grows: the sample at depth 5 lies at elevation 45, and
    // the bottom at depth 20 lies at 30.
    l->Elevation = l->OrigElevation = 50;
    l->LogValuesList.resize(2);
    l->LogValuesList[0].SeriesName = "GR";
    l->LogValuesList[1].SeriesName = "RES";
    // Five samples per series at depths 0, 5, 10, 15 and 20: GR rises from 10 to 30, RES falls
    // from 100 to 80. Opposite slopes let a mix-up of the two series show in the points.
    for (int i = 0; i <= 20; i += 5) {
        l->AddLogData("GR", i, 10 + i);
        l->AddLogData("RES", i, 100 - i);
    }
    // The depth is set by hand and is needed: preparing charts for a log without depth only clears
    // their series.
    l->LogDepth = 20;
    return ALogs.AddLog(std::move(l));
}

// Puts the two placeholders in first, so the named series start at index 2. The tests rely on this
// when they read Series[2] and Series[3].
TekKvLogChartDef *AddChart(TekKvLogCharts &ACharts, const QStringList &ASeries)
{
    TekKvLogChartDef *c = ACharts.AddNew();
    TekKvLogs::DummySeriesAdd(*c);
    for (const QString &s : ASeries)
        TekKvLogs::AddSeries(*c, s);
    return c;
}

// Titles in series order, so one comparison checks presence, spelling, count and position
// together.
QStringList Titles(const TekKvLogChartDef &AChart)
{
    QStringList r;
    for (const TekKvLogChartSeries &s : AChart.Series)
        r << s.Title;
    return r;
}

TEST(LogCharts, PreparedForALogByScaleMode)
{
    // The expected ranges follow from a top at 50 and a depth of 20: depth runs 0..20 and
    // elevation 50 - 20 = 30 to 50. With the common print depth of 35 the lower end moves to 50 -
    // 35 = 15, although the log itself stays 20 deep. The scale mode decides which of the two
    // ranges goes on the left axis.
    struct Case
    {
        TekKvZScaleMode Mode;
        bool SameDepth;
        double LeftMin, LeftMax, RightMin, RightMax;
        bool LeftInverted;
        QString LeftTitle, RightTitle;
    } cases[] = {
        {TekKvZScaleMode::zsmDepth, false, 0, 20, 30, 50, true, "Depth", "Elevation"},
        {TekKvZScaleMode::zsmElevation, false, 30, 50, 0, 20, false, "Elevation", "Depth"},
        {TekKvZScaleMode::zsmDepth, true, 0, 35, 15, 50, true, "Depth", "Elevation"},
        {TekKvZScaleMode::zsmElevation, true, 15, 50, 0, 35, false, "Elevation", "Depth"},
    };
    for (const Case &c : cases) {
        // Folds the case into one number for the failure message: the mode times ten, plus 1 when
        // the common depth applies.
        SCOPED_TRACE(int(c.Mode) * 10 + int(c.SameDepth));
        TekKvLogs logs;
        logs.ZScaleMode = c.Mode;
        logs.ShowRightAxis = true;
        // Switched on in every case, also for the 3D charts. Their rows still expect the log's own
        // 20, which shows that the common depth acts on the printed charts alone.
        logs.PrintSameDepthUse = true;
        logs.PrintSameDepth = 35;
        TekKvLog *log = AddLog(logs);
        TekKvLogCharts &list = c.SameDepth ? logs.ChartsPrint() : logs.Charts3D();
        AddChart(list, {"GR"});
        // Two named series in the middle chart, at index 2 and 3. The log has no series NONE, so
        // that one must come out without points.
        AddChart(list, {"RES", "NONE"});
        AddChart(list, {"GR"});
        if (c.SameDepth)
            log->PrepareChartsPrint();
        else
            log->PrepareCharts3D();
        // What depends on position differs by k: the first chart carries the left labels, the last
        // one the right axis, and the middle one neither. The ranges are the same for all three,
        // so neighbouring columns line up.
        for (int k = 0; k < 3; ++k) {
            const TekKvLogChartDef &ch = *list.Items(k);
            EXPECT_EQ(ch.LeftAxis.Minimum, c.LeftMin);
            EXPECT_EQ(ch.LeftAxis.Maximum, c.LeftMax);
            EXPECT_EQ(ch.RightAxis.Minimum, c.RightMin);
            EXPECT_EQ(ch.RightAxis.Maximum, c.RightMax);
            EXPECT_EQ(ch.LeftAxis.Inverted, c.LeftInverted);
            // The two axes run in opposite directions because elevation falls where depth grows;
            // this way both describe the same point of the plot at the same height.
            EXPECT_EQ(ch.RightAxis.Inverted, !c.LeftInverted);
            EXPECT_FALSE(ch.LeftAxis.Automatic || ch.RightAxis.Automatic);
            EXPECT_EQ(ch.LeftAxis.Title, c.LeftTitle);
            EXPECT_EQ(ch.RightAxis.Title, c.RightTitle);
            EXPECT_FALSE(ch.LeftAxis.TitleVisible);
            EXPECT_EQ(ch.LeftAxis.LabelsVisible, k == 0) << k;
            EXPECT_EQ(ch.RightAxis.Visible, k == 2) << k;
            EXPECT_EQ(ch.RightAxis.LabelsVisible, k == 2) << k;
        }
        // The series values are the log's samples at their depth or elevation.
        const bool depth = c.Mode == TekKvZScaleMode::zsmDepth;
        const TekKvLogChartDef &res = *list.Items(1);
        // Equal sizes are asserted before the loop, which indexes the log's samples by the chart's
        // point count.
        ASSERT_EQ(res.Series[2].Points.size(), log->LogValuesList[1].Items.size());
        for (size_t i = 0; i < res.Series[2].Points.size(); ++i) {
            const TekKvLogValue &v = log->LogValuesList[1].Items[i];
            // The value is the x and the position the y. RES at depth 5 has the value 95, giving
            // (95, 5) in depth mode and (95, 45) in elevation mode.
            EXPECT_EQ(res.Series[2].Points[i], QPointF(v.Value, depth ? v.Depth : 50 - v.Depth));
        }
        EXPECT_TRUE(res.Series[3].Points.empty()) << "a chart series no log series fills";
        EXPECT_TRUE(res.Series[0].Points.empty() && res.Series[1].Points.empty());
    }
}

TEST(LogCharts, EdgesOfPreparing)
{
    TekKvLogs logs;
    logs.ShowRightAxis = true;
    TekKvLog *log = AddLog(logs);
    // One chart shows the left labels and the right axis.
    TekKvLogChartDef *only = AddChart(logs.Charts3D(), {"GR"});
    // With a single chart the first and the last position coincide, so it takes on both roles.
    log->PrepareCharts3D();
    EXPECT_TRUE(only->LeftAxis.LabelsVisible);
    EXPECT_TRUE(only->RightAxis.Visible && only->RightAxis.LabelsVisible);
    // Makes sure there are points now; otherwise the later check that a log without depth clears
    // them would prove nothing.
    ASSERT_FALSE(only->Series[2].Points.empty());
    // Without ShowRightAxis no chart has the right axis.
    logs.ShowRightAxis = false;
    // The same chart is prepared a second time, so the right axis shown by the first run has to be
    // switched off again and not merely left alone.
    log->PrepareCharts3D();
    EXPECT_FALSE(only->RightAxis.Visible);
    // A log without depth clears every series and changes nothing else.
    only->LeftAxis.Maximum = 77;
    // This log is never added to the list. It reaches the charts through the TekKvLogs given to
    // its constructor, and its depth is left unset.
    auto empty = std::make_unique<TekKvLog>(&logs);
    empty->PrepareCharts3D();
    EXPECT_TRUE(only->Series[2].Points.empty());
    EXPECT_EQ(only->LeftAxis.Maximum, 77);

    // The title: blank takes the only value series' title; a user's stays;
    // an empty chart is blank.
    struct TitleCase
    {
        QString Caption;
        QStringList Series;
        QString Expected;
    } titles[] = {{" ", {"GR"}, "GR"},       {"", {"GR"}, "GR"}, {"Gamma", {"GR"}, "Gamma"},
                  {" ", {"GR", "RES"}, " "}, {"Gamma", {}, " "}, {"PID", {"RES"}, "PID"}};
    // Two value series offer no single name to take, so a blank title stays blank. A chart without
    // value series loses even a title typed by the user: "Gamma" turns into " ". Each case gets
    // its own TekKvLogs, so the chart is always alone in its list.
    for (const TitleCase &t : titles) {
        TekKvLogs l2;
        TekKvLog *lg = AddLog(l2);
        TekKvLogChartDef *ch = AddChart(l2.Charts3D(), t.Series);
        ch->TitleText = t.Caption;
        lg->PrepareCharts3D();
        EXPECT_EQ(ch->TitleText, t.Expected) << t.Caption.toStdString() << " " << t.Series.join(',').toStdString();
    }
}

TEST(LogCharts, PlaceholderSeriesAndNames)
{
    TekKvLogChartDef c;
    TekKvLogs::AddSeries(c, "GR");
    TekKvLogChartSeries lower;
    lower.Title = "~dummyright"; // already there in other letter case
    c.Series.push_back(lower);
    // Looking for existing placeholders ignores letter case, so only the left one is added here.
    // The second call finds both and adds nothing, which makes the call repeatable.
    TekKvLogs::DummySeriesAdd(c);
    TekKvLogs::DummySeriesAdd(c);
    EXPECT_EQ(Titles(c), QStringList({"~DummyLeft", "GR", "~dummyright"}));
    TekKvLogs::DummySeriesRemove(c);
    EXPECT_EQ(Titles(c), QStringList({"GR", "~dummyright"})) << "removal compares exactly";

    TekKvLogChartDef d;
    TekKvLogs::AddSeries(d, "GR");
    // Placeholders go to the front even when value series are already there: GR moves from index 0
    // to index 2.
    TekKvLogs::DummySeriesAdd(d);
    EXPECT_EQ(Titles(d), QStringList({"~DummyLeft", "~DummyRight", "GR"}));
    EXPECT_EQ(d.Series[0].Color, clNone);
    EXPECT_FALSE(d.Series[0].RightAxis);
    EXPECT_TRUE(d.Series[1].RightAxis);
    EXPECT_EQ(d.Series[2].Color, clRed);
    EXPECT_EQ(d.Series[2].Kind, TekKvLogSeriesKind::lskHorizLine);
    EXPECT_FALSE(TekKvLogs::ChartIsEmpty(d));
    // The two placeholders remain after this, yet the chart counts as empty, because only other
    // series count.
    TekKvLogs::RemoveSeries(d, "GR");
    EXPECT_TRUE(TekKvLogs::ChartIsEmpty(d));

    // The series names of a refresh: 3D charts, then printed charts, each once.
    TekKvLogs logs;
    // RES comes again in the second chart and GR in the printed one; each keeps the place of its
    // first appearance. The placeholders, present in every chart, are left out of the names.
    AddChart(logs.Charts3D(), {"GR", "RES"});
    AddChart(logs.Charts3D(), {"RES", "SP"});
    AddChart(logs.ChartsPrint(), {"CAL", "GR"});
    logs.UpdateSeriesNames();
    EXPECT_EQ(logs.SeriesNames, QStringList({"GR", "RES", "SP", "CAL"}));
    // Names without charts (a new object of the Add Data wizard) make one 3D chart each.
    TekKvLogs fresh;
    fresh.SeriesNames = {"GR", "RES"};
    // The return value holds the charts just made. A second call finds charts in the list and
    // returns nothing, so repeating it doubles no charts.
    EXPECT_EQ(fresh.MakeChartsForSeriesNames().size(), 2u);
    ASSERT_EQ(fresh.Charts3D().Count(), 2);
    EXPECT_EQ(Titles(*fresh.Charts3D().Items(1)), QStringList({"~DummyLeft", "~DummyRight", "RES"}));
    EXPECT_TRUE(fresh.MakeChartsForSeriesNames().empty()) << "only an object without charts";
}

TEST(LogCharts, ValueUnderTheCurve)
{
    auto series = [](std::initializer_list<QPointF> APoints) {
        TekKvLogChartSeries s;
        s.Points = APoints;
        return s;
    };
    // E is the depth or elevation looked up, and Inverted tells which way the points must run:
    // upward in y when true, downward when false. The value is interpolated between two
    // neighbouring points: at 5 between (10, 0) and (30, 10) it is 10 + 20 * 5 / 10 = 20. Without
    // a fitting pair the result is 0, which is also the answer for a single point, even when E
    // hits it exactly.
    struct Case
    {
        const char *Name;
        TekKvLogChartSeries Series;
        double E;
        bool Inverted;
        double Expected;
    } cases[] = {
        {"between two depths", series({{10, 0}, {30, 10}}), 5, true, 20},
        {"on a point", series({{10, 0}, {30, 10}}), 10, true, 30},
        {"elevations going down", series({{10, 50}, {30, 40}}), 45, false, 20},
        {"wrong direction gives none", series({{10, 0}, {30, 10}}), 5, false, 0},
        {"outside", series({{10, 0}, {30, 10}}), 11, true, 0},
        {"one point", series({{10, 5}}), 5, true, 0},
        {"last bracketing pair wins", series({{10, 0}, {30, 10}, {50, 0}, {70, 10}}), 5, true, 60},
        {"equal depths: the later point", series({{10, 0}, {30, 5}, {40, 5}}), 5, true, 40},
    };
    // In the case with four points, the first pair gives 20 and the last one 60; the pair between
    // them runs the wrong way and is passed over. With equal depths the pair (30, 5), (40, 5) has
    // no height to interpolate over and yields the later value, 40.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TekKvLogChartDef::SeriesValueAt(c.Series, c.E, c.Inverted), c.Expected) << c.Name;

    // Only the series at position 2 is filled, when it is a value series.
    TekKvLogChartDef d;
    // A chart without series gives null, so the result has to be checked before use.
    EXPECT_EQ(d.FillSeries(), nullptr);
    TekKvLogs::AddSeries(d, "GR");
    TekKvLogs::AddSeries(d, "RES");
    TekKvLogs::DummySeriesAdd(d);
    ASSERT_NE(d.FillSeries(), nullptr);
    EXPECT_EQ(d.FillSeries()->Title, "GR");
    // RES at index 3 is still a value series, but no search goes on to it: position 2 alone
    // decides.
    d.Series[2].Kind = TekKvLogSeriesKind::lskLine;
    EXPECT_EQ(d.FillSeries(), nullptr);
}

// ---- the definitions on the project node

// A chart whose every setting differs from a new one.
void Customise(TekKvLogChartDef &c)
{
    // Angle brackets, an ampersand and quotes have to survive being written as XML text and read
    // back.
    c.TitleText = "Gamma <&> \"ray\"";
    c.TitleVisible = false;
    c.TitleColor = kv::rgbColor(1, 2, 3);
    c.TitleFontSize = 11;
    c.Color = clWhite;
    c.BackWallColor = kv::rgbColor(250, 240, 230);
    c.MarginLeft = 3;
    c.MarginTop = 4;
    c.MarginRight = 6;
    c.MarginBottom = 7;
    c.BottomAxis.Title = "API";
    // A negative bound and, below, a very small one: 1e-7 would become 0 if numbers were written
    // with a few fixed decimals. The marker value further down, with 14 significant digits, tests
    // precision in the same way.
    c.BottomAxis.Minimum = -0.125;
    c.BottomAxis.Maximum = 1e-7;
    c.BottomAxis.Logarithmic = true;
    c.BottomAxis.Inverted = true;
    c.BottomAxis.GridVisible = false;
    c.BottomAxis.LabelSeparation = 33;
    c.LeftAxis.TitleAngle = 270;
    c.LeftAxis.MinorTicks = false;
    c.RightAxis.Automatic = true;
    c.RightAxis.Visible = false;
    c.VerticalLineActive = true;
    c.VerticalLineValue = 12.345678901234;
    c.FillActive = true;
    c.FillColorScale().ColorNodes().Clear();
    c.FillColorScale().ColorNodes().AddNew(0, clBlue);
    c.FillColorScale().ColorNodes().AddNew(100, clYellow);
    TekKvLogs::AddSeries(c, "GR");
    TekKvLogChartSeries s;
    s.Title = "RES 'deep'";
    s.Kind = TekKvLogSeriesKind::lskLine;
    s.Color = kv::rgbColor(0, 128, 255);
    s.LineWidth = 3;
    s.Visible = false;
    s.ShowInLegend = false;
    s.PointerVisible = true;
    s.RightAxis = true;
    s.Points = {{1, 2}}; // never saved
    c.Series.push_back(s);
    // Called last, this still leaves the order left placeholder, right placeholder, GR, RES
    // 'deep'. The round trip test finds the series with the unsaved point at index 3 for this
    // reason.
    TekKvLogs::DummySeriesAdd(c);
}

// A QDomElement is a shared handle, so the returned copy shows everything SaveXML has put below
// the node.
QDomElement SaveObject(TekKvLogs &ALogs, QDomDocument &ADoc)
{
    QDomElement node = ADoc.createElement("Object");
    ADoc.appendChild(node);
    ALogs.SaveXML(ADoc, node);
    return node;
}

TEST(LogChartsXml, DefinitionsWrittenAndReadBackEqual)
{
    // Declared before the TekKvLogs objects that use it as cache folder, so it is destroyed after
    // them.
    QTemporaryDir dir;
    QDomDocument doc;
    TekKvLogs logs;
    logs.CacheManager()->SetCacheFolder(dir.path());
    TekKvLogChartDef *a = logs.Charts3D().AddNew();
    Customise(*a);
    TekKvLogChartDef *pid = AddChart(logs.ChartsPrint(), {"GR"});
    pid->TitleText = "pId MAX";
    AddChart(logs.ChartsPrint(), {"CAL"});
    const QDomElement node = SaveObject(logs, doc);
    // The charts in memory keep their placeholders; the saved ones have none.
    EXPECT_EQ(Titles(*a).mid(0, 2), QStringList({"~DummyLeft", "~DummyRight"}));
    // The stream is taken straight from the node. Going through LoadXML would hide whether
    // placeholders were saved, since loading puts them back.
    const QDomElement first = node.firstChildElement("Charts3D").firstChildElement("Chart");
    QByteArray text;
    ASSERT_TRUE(XMLReadStream(first, "ChartSettings", text));
    EXPECT_FALSE(text.contains("Dummy"));
    EXPECT_FALSE(text.contains("Points"));
    // Saving changes the chart in memory as well: "pId MAX" was set above, and no loading has
    // happened yet.
    EXPECT_EQ(pid->TitleText, "PID max.");

    TekKvLogs r;
    r.CacheManager()->SetCacheFolder(dir.path());
    r.LoadXML(doc, node);
    ASSERT_EQ(r.Charts3D().Count(), 1);
    ASSERT_EQ(r.ChartsPrint().Count(), 2);
    const TekKvLogChartDef &b = *r.Charts3D().Items(0);
    // The original still holds one point in its last series and the loaded chart has none, so
    // points do not count in this comparison.
    EXPECT_TRUE(b.SameDefinition(*a));
    EXPECT_TRUE(b.Series[3].Points.empty());
    EXPECT_EQ(Titles(b), Titles(*a));
    EXPECT_EQ(r.ChartsPrint().Items(0)->TitleText, "PID max.");
    EXPECT_TRUE(r.ChartsPrint().Items(1)->SameDefinition(*logs.ChartsPrint().Items(1)));
    // Loading fills the names by itself, without a call of UpdateSeriesNames. GR stands in both
    // lists and is named once.
    EXPECT_EQ(r.SeriesNames, QStringList({"GR", "RES 'deep'", "CAL"}));
    // Written again, the text is the same.
    QDomDocument again;
    TekKvLogs r2;
    r2.CacheManager()->SetCacheFolder(dir.path());
    // Saves the object that was read, not the original. Equal text means that a load and save
    // cycle leaves the definition unchanged, number formats included.
    const QDomElement n2 = SaveObject(r, again);
    QByteArray text2;
    ASSERT_TRUE(XMLReadStream(n2.firstChildElement("Charts3D").firstChildElement("Chart"), "ChartSettings", text2));
    EXPECT_EQ(text2, text);
}

// An older chart stream in its text form, as older projects carry it.
const char *kOldStream = R"(object LogChart: TekKvLogChart
  Left = 0
  Top = 0
  Width = 400
  Height = 250
  BackWall.Brush.Color = clWhite
  BackWall.Color = 15794175
  Title.Font.Color = clNavy
  Title.Font.Height = -16
  Title.Text.Strings = (
    'Gamma '#39'ray'#39)
  BottomAxis.Automatic = False
  BottomAxis.AutomaticMaximum = False
  BottomAxis.AutomaticMinimum = False
  BottomAxis.Maximum = 150.000000000000000000
  BottomAxis.Minimum = 2.500000000000000000
  BottomAxis.Title.Caption = 'API' +
    ' units'
  BottomAxis.Logarithmic = True
  LeftAxis.Inverted = True
  LeftAxis.Grid.Visible = False
  RightAxis.Title.Angle = 90
  RightAxis.Visible = False
  View3D = False
  Color = clWhite
  object Series1: TLineSeries
    Marks.Callout.Brush.Color = clBlack
    Marks.Visible = False
    SeriesColor = clNone
    Title = '~DummyLeft'
    Pointer.Visible = False
    XValues.Name = 'X'
    YValues.Name = 'Y'
  end
  object Series3: THorizLineSeries
    Marks.Visible = False
    SeriesColor = $00008000
    Title = 'GR_gamma'
    LinePen.Width = 2
    VertAxis = aRightAxis
    Data = {
      0001000000000000000000}
  end
  object Series4: THorizLineSeries
    SeriesColor = clBlue
    Active = False
    Gradient.Colors = <
      item
        Color = clRed
      end>
  end
end
)";

TEST(LogChartsXml, OlderStreamsGiveTitleAxesAndSeriesColours)
{
    TekKvLogChartDef d;
    ASSERT_TRUE(d.SetDefinitionText(kOldStream));
    // In the stream's text form #39 is the character with code 39, the apostrophe, written between
    // the quoted pieces.
    EXPECT_EQ(d.TitleText, "Gamma 'ray'");
    EXPECT_EQ(d.TitleColor, kv::rgbColor(0, 0, 128));
    // A negative font height is in pixels; at 96 pixels per inch 16 of them are 16 * 72 / 96 = 12
    // points.
    EXPECT_EQ(d.TitleFontSize, 12);
    // The stream also gives the wall a white brush colour; the wall's own colour is the one taken.
    EXPECT_EQ(d.BackWallColor, TColor(15794175));
    EXPECT_EQ(d.BottomAxis.Title, "API units");
    EXPECT_FALSE(d.BottomAxis.Automatic);
    EXPECT_EQ(d.BottomAxis.Minimum, 2.5);
    EXPECT_EQ(d.BottomAxis.Maximum, 150);
    EXPECT_TRUE(d.BottomAxis.Logarithmic);
    EXPECT_TRUE(d.LeftAxis.Inverted);
    EXPECT_FALSE(d.LeftAxis.GridVisible);
    EXPECT_FALSE(d.RightAxis.Visible);
    EXPECT_EQ(d.RightAxis.TitleAngle, 90);
    // The third series has no Title in the stream, so its object name, Series4, stands in for it.
    ASSERT_EQ(Titles(d), QStringList({"~DummyLeft", "GR_gamma", "Series4"}));
    EXPECT_EQ(d.Series[0].Color, clNone);
    EXPECT_EQ(d.Series[0].Kind, TekKvLogSeriesKind::lskLine);
    // The number form of a colour has blue in the high byte and red in the low one, so $00008000
    // is green 128.
    EXPECT_EQ(d.Series[1].Color, kv::rgbColor(0, 128, 0));
    EXPECT_EQ(d.Series[1].LineWidth, 2);
    EXPECT_TRUE(d.Series[1].RightAxis);
    EXPECT_EQ(d.Series[1].Kind, TekKvLogSeriesKind::lskHorizLine);
    // The nested gradient item has a colour of its own, red, which must not be mistaken for that
    // of the series.
    EXPECT_EQ(d.Series[2].Color, clBlue);
    EXPECT_FALSE(d.Series[2].Visible);

    // On a project node: the chart gets both placeholders and a white panel.
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    QDomElement list = doc.createElement("Charts3D");
    node.appendChild(list);
    QDomElement chart = doc.createElement("Chart");
    list.appendChild(chart);
    // The replacement turns every white in the stream red, the panel's included. The white panel
    // expected below can then only come from loading, not from the stream.
    XMLWriteStream(chart, "ChartSettings", QByteArray(kOldStream).replace("Color = clWhite", "Color = clRed"));
    XMLWriteBool(chart, "FillActive", true);
    TekKvLogs logs;
    logs.CacheManager()->SetCacheFolder(dir.path());
    logs.LoadXML(doc, node);
    ASSERT_EQ(logs.Charts3D().Count(), 1);
    const TekKvLogChartDef &c = *logs.Charts3D().Items(0);
    EXPECT_EQ(Titles(c), QStringList({"~DummyRight", "~DummyLeft", "GR_gamma", "Series4"}))
        << "the stream's left placeholder stays; the missing one is put first";
    EXPECT_EQ(c.Color, clWhite);
    EXPECT_TRUE(c.FillActive);
    EXPECT_EQ(logs.SeriesNames, QStringList({"GR_gamma", "Series4"}));
}

TEST(LogChartsXml, UnreadableStreamsGiveDefaults)
{
    const TekKvLogChartDef fresh;
    struct Case
    {
        const char *Name;
        QByteArray Text;
    } cases[] = {
        {"binary form", QByteArray("TPF0\x08LogChart", 13)},
        {"cut short", QByteArray(kOldStream).left(300)},
        {"not a chart", "Hello, world"},
        {"empty", ""},
        {"unclosed string", "object LogChart\n  Title.Text.Strings = (\n    'Gamma)\nend\n"},
        {"our root, no version", "<LogChartDefinition><Title Text=\"x\"/></LogChartDefinition>"},
        {"deep nesting", QByteArray("object A: TekKvLogChart\n").repeated(100)},
    };
    for (const Case &c : cases) {
        TekKvLogChartDef d;
        // The marker line is not part of the definition text, so a failed read must reset the
        // definition but leave this setting as it was.
        d.VerticalLineActive = true;
        EXPECT_FALSE(d.SetDefinitionText(c.Text)) << c.Name;
        EXPECT_EQ(d.TitleText, fresh.TitleText) << c.Name;
        EXPECT_TRUE(d.Series.empty()) << c.Name;
        EXPECT_TRUE(d.VerticalLineActive) << c.Name;
        EXPECT_TRUE(d.BottomAxis == fresh.BottomAxis && d.LeftAxis == fresh.LeftAxis) << c.Name;
    }
    // On the project node such a chart keeps the defaults and its placeholders,
    // and the settings beside it are still read.
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    QDomElement list = doc.createElement("ChartsPrint");
    node.appendChild(list);
    QDomElement chart = doc.createElement("Chart");
    list.appendChild(chart);
    XMLWriteStream(chart, "ChartSettings", cases[0].Text);
    XMLWriteFloat(chart, "VerticalLineValue", 4.5);
    TekKvLogs logs;
    logs.CacheManager()->SetCacheFolder(dir.path());
    logs.LoadXML(doc, node);
    ASSERT_EQ(logs.ChartsPrint().Count(), 1);
    const TekKvLogChartDef &c = *logs.ChartsPrint().Items(0);
    // With both placeholders missing they are added in their usual order. The older stream, which
    // brought its own left one, ends up with the right one in front.
    EXPECT_EQ(Titles(c), QStringList({"~DummyLeft", "~DummyRight"}));
    EXPECT_EQ(c.VerticalLineValue, 4.5);
    EXPECT_TRUE(c.BottomAxis == fresh.BottomAxis);
}

TEST(LogChartsXml, AnObjectLevelStreamOfOlderProjectsBecomesOne3DChart)
{
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    // The stream sits directly on the object's node, with no chart list around it.
    XMLWriteStream(node, "ChartSettings", QByteArray(kOldStream));
    TekKvLogs logs;
    logs.CacheManager()->SetCacheFolder(dir.path());
    logs.LoadXML(doc, node);
    ASSERT_EQ(logs.Charts3D().Count(), 1);
    const TekKvLogChartDef &c = *logs.Charts3D().Items(0);
    // The title in the stream, "Gamma 'ray'", is dropped for a blank. A blank title is the one
    // that preparing may replace with the name of an only value series.
    EXPECT_EQ(c.TitleText, " ");
    EXPECT_TRUE(c.TitleVisible);
    EXPECT_EQ(c.BottomAxis.Title, "API units");
    EXPECT_EQ(Titles(c), QStringList({"~DummyRight", "~DummyLeft", "GR_gamma", "Series4"}));
    // With chart lists on the node the object-level stream is not read.
    QDomElement lists = doc.createElement("Charts3D");
    // An empty list is enough: its mere presence marks the newer layout, though the old stream is
    // still on the same node. A new TekKvLogs reads it, so the chart from the first load cannot
    // affect the count.
    node.appendChild(lists);
    TekKvLogs newer;
    newer.CacheManager()->SetCacheFolder(dir.path());
    newer.LoadXML(doc, node);
    EXPECT_EQ(newer.Charts3D().Count(), 0);
}

} // namespace
