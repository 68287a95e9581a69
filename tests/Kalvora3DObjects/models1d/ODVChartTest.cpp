// The charts of one 1D model: layer labels by resistivity, the data chart's
// curves per segment or merged model read from the GERDA fixture in SQLite
// (values against a direct query), its messages, axis settings by quantity
// name, and the settings form and what it keeps.
#include "ODVGerdaProject.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvODVChart.h"
#include "kvODVChartSettingsEditor.h"
#include "kvODVModels.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include "TestAnswers.h"

#include <QCheckBox>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives each test its own temporary folder and SQLite file with the GERDA fixture, and a model
// collection that is online against it. Tests add models and, where the fixture's rows do not
// suit, their own data rows, and then hand a model to a chart.
class ODVChart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.filePath("gerda.sqlite");
        // A fatal failure here makes the framework skip the test body, so tests can rely on the
        // tables and the datasets.
        ASSERT_NE(odvfixture::AddGerdaModels(conn, file, sources, datasets), nullptr);
        models.SetDatasetName("Models");
        models.UpdateOnline();
    }
    void TearDown() override
    {
        // The global managers are cleared while the fixture's own sources and datasets still
        // exist, so that no global pointer outlives them.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // A model of the collection with the identity and count the data are read by.
    TekKvODVModel *AddModel(int AModelID, int APos, int ACount)
    {
        std::unique_ptr<TekKvCylinderStack> s = models.CreateStack();
        // The plain pointer is taken before ownership moves into the collection. It stays usable
        // only as long as the collection keeps the stack.
        auto *m = static_cast<TekKvODVModel *>(s.get());
        m->ModelID = AModelID;
        m->ModelPOS = APos;
        m->ModelCount = ACount;
        models.AddStack(std::move(s));
        return m;
    }
    // Rows of data for model AModel: (position, segment, x, measured, std).
    void AddData(int AModel, const std::vector<std::tuple<int, int, double, double, double>> &ARows)
    {
        QSqlQuery q(conn.Database());
        // Numbering starts at 1 on every call, so a second call for the same model and position
        // would repeat sequence numbers.
        int seq = 0;
        for (const auto &[pos, seg, x, y, std] : ARows) {
            q.prepare("INSERT INTO ODVFWRES VALUES (?, 1, ?, 1, ?, ?, ?, ?, ?, ?, 0, 0, 0)");
            // The insert names no columns, so the order of these eight values must follow the
            // table's. The forward response is made up as 0.9 times the measured one: a measured
            // 10 is stored with a forward 9.
            for (const QVariant &v : {QVariant(AModel), QVariant(pos), QVariant(++seq), QVariant(x), QVariant(seg),
                                      QVariant(y * 0.9), QVariant(y), QVariant(std)})
                q.addBindValue(v);
            // A failed ASSERT leaves only this helper, not the calling test, which goes on with
            // the rows added so far.
            ASSERT_TRUE(q.exec());
        }
    }
    void AddUnits(int AModel, const QString &AX, const QString &AY)
    {
        QSqlQuery q(conn.Database());
        q.prepare("INSERT INTO ODVPDSEP VALUES (?, 1, 1, 1, ?, ?, '')");
        q.addBindValue(AModel);
        q.addBindValue(AX);
        q.addBindValue(AY);
        ASSERT_TRUE(q.exec());
    }

    // Members are built in this order and destroyed in reverse. The folder comes first because
    // global needs its path, and so it is removed last, after the connection to the file in it is
    // gone.
    QTemporaryDir dir;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvODVModels models;
    kvtest::TAnswers answers{TModalResult::mrOk};
};

TEST_F(ODVChart, MeasuredCurvesEqualTheStoredResponsesWithTheirErrorBars)
{
    // Model 1 comes with the fixture, so no rows are added. Position 1 matches the MOPOSITION of
    // the query below.
    TekKvODVModel *m = AddModel(1, 1, 1);
    TekKvODVDataChart chart;
    // The settings must be made before SetKvODVModel, which reads the data and builds the curves.
    chart.Settings()->ShowForward = true;
    chart.SetKvODVModel(m);
    ASSERT_NE(chart.DatasetData(), nullptr) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(chart.XUnit(), "s");
    EXPECT_EQ(chart.YUnit(), "V/Am2");
    // One measured curve with its error bars, one dotted forward curve.
    ASSERT_EQ(chart.DataSeries().size(), 2u);
    ASSERT_EQ(chart.ErrorSeries().size(), 1u);
    QCPGraph *measured = chart.DataSeries()[0];
    QCPGraph *forward = chart.DataSeries()[1];
    EXPECT_EQ(measured->name(), "Measured");
    EXPECT_EQ(forward->name(), "Forward");
    EXPECT_EQ(forward->pen().style(), Qt::DotLine);
    EXPECT_EQ(measured->pen().color(), QColor(0, 0, 255)) << "segment 1 is blue";
    QSqlQuery q(conn.Database());
    ASSERT_TRUE(q.exec("SELECT ABSCIVAL, ORDIMEAVAL, ORDISTDVAL, ORDIRESVAL FROM ODVFWRES WHERE MODEL = 1 AND "
                       "MOPOSITION = 1 ORDER BY SEQUENCE"));
    int i = 0;
    for (; q.next(); ++i) {
        // Stops the test before at(i) could run past the curve when the query yields more rows
        // than the chart has points.
        ASSERT_LT(i, measured->dataCount());
        EXPECT_DOUBLE_EQ(measured->data()->at(i)->key, q.value(0).toDouble());
        EXPECT_DOUBLE_EQ(measured->data()->at(i)->value, q.value(1).toDouble());
        EXPECT_DOUBLE_EQ(forward->data()->at(i)->value, q.value(3).toDouble());
        // The stored deviation is a factor, not an amount: a value of 10 with a factor of 1.1 has
        // an error of 10 * (1.1 - 1) = 1.
        const double err = q.value(1).toDouble() * (q.value(2).toDouble() - 1);
        EXPECT_DOUBLE_EQ(chart.ErrorSeries()[0]->data()->at(i).errorPlus, err);
    }
    // The loop alone would miss surplus points in the curve, and with no rows at all it would
    // check nothing; these two lines catch both.
    EXPECT_EQ(i, measured->dataCount());
    EXPECT_GT(i, 0);
}

// One model's rows and display choice with the expected result. curvePoints and colors run in
// parallel, one entry per curve, and must have the same length.
struct SeriesCase
{
    const char *name;
    int count;
    int pos;
    std::vector<std::tuple<int, int, double, double, double>> rows;
    bool showMeasured;
    std::vector<int> curvePoints; // points per curve
    std::vector<TColor> colors;   // colour per curve
    int errorSeries;
};

TEST_F(ODVChart, CurvesFollowSegmentsOrMergedModels)
{
    // Colours hold red in the lowest byte, so 0xFF0000 is blue, the colour of segment 1. In the
    // mean model, rows are grouped by position: position 3 gives two points and position 4 one.
    // Position 3 starts with a row of segment 2, so its curve is green even though segment 1
    // follows, and position 4 is red for segment 3.
    const SeriesCase cases[] = {
        {"plain model: one curve per segment",
         1,
         1,
         {{1, 1, 1, 10, 1.1}, {1, 1, 2, 20, 1.1}, {1, 2, 3, 30, 1.2}, {1, 2, 4, 40, 1.2}},
         true,
         {2, 2},
         {0xFF0000, 0x00FF00},
         2},
        {"mean model: one curve per merged model, coloured by its first segment",
         2,
         0,
         {{3, 2, 1, 10, 1.1}, {3, 1, 2, 20, 1.1}, {4, 3, 3, 30, 1.1}},
         true,
         {2, 1},
         {0x00FF00, 0x0000FF},
         2},
        {"no measured response: no curve and no error bars", 1, 1, {{1, 1, 1, 10, 1.1}}, false, {}, {}, 0},
        {"segment nine takes the palette",
         1,
         1,
         {{1, 9, 1, 10, 1.1}},
         true,
         {1},
         {TekKvODVDataChart::SegmentColor(9)},
         1},
    };
    int model = 100;
    for (const SeriesCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own model number, from 101 on, so rows of earlier cases and of the
        // fixture's model 1 cannot mix in.
        ++model;
        AddData(model, c.rows);
        TekKvODVModel *m = AddModel(model, c.pos, c.count);
        TekKvODVDataChart chart;
        chart.Settings()->ShowMeasured = c.showMeasured;
        // Errors stay switched on in every case, so the one without a measured response shows that
        // its error bars vanish along with the curve.
        chart.Settings()->ShowErrors = true;
        chart.Settings()->ShowForward = false;
        chart.SetKvODVModel(m);
        ASSERT_EQ(chart.DataSeries().size(), c.curvePoints.size());
        for (std::size_t k = 0; k < c.curvePoints.size(); ++k) {
            EXPECT_EQ(chart.DataSeries()[k]->dataCount(), c.curvePoints[k]) << k;
            EXPECT_EQ(chart.DataSeries()[k]->pen().color(), kv::toQColor(c.colors[k])) << k;
        }
        EXPECT_EQ(int(chart.ErrorSeries().size()), c.errorSeries);
    }
    EXPECT_NE(TekKvODVDataChart::SegmentColor(9), TekKvODVDataChart::SegmentColor(1));
}

TEST_F(ODVChart, QuantityNamesPickTheirAxisSettingsWhateverTheirCase)
{
    AddData(200, {{1, 1, 1e-5, 100, 1.1}});
    // The names are stored in lower case, yet the label comes out as "Rhoa", the spelling of the
    // settings. The range of 1 to 10000 also comes from there, as the single data value is 100.
    AddUnits(200, "time", "rhoa");
    TekKvODVDataChart chart;
    chart.SetKvODVModel(AddModel(200, 1, 1));
    EXPECT_EQ(chart.LeftAxis()->label(), "Rhoa");
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->range().lower, 1);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->range().upper, 10000);
    EXPECT_EQ(chart.LeftAxis()->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->range().upper, 0.01);
    // A name without settings leaves the axis as it is.
    chart.ApplyAxisSettings(chart.LeftAxis(), "Ohm");
    EXPECT_EQ(chart.LeftAxis()->label(), "Rhoa");
}

TEST_F(ODVChart, MessagesForOfflineSourcesAndModelsWithoutData)
{
    TekKvODVDataChart chart;
    // No rows exist for model 999, so the chart ends up without curves and tells the user.
    chart.SetKvODVModel(AddModel(999, 1, 1));
    EXPECT_EQ(chart.DataSeries().size(), 0u);
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_TRUE(answers.Texts.last().startsWith("No data could be found for this model."))
        << answers.Texts.last().toStdString();

    // This collection gets neither a dataset name nor a call to UpdateOnline, so it is offline.
    // The same chart is used again: it must hold no dataset afterwards, and its updating flag must
    // be down although the update was refused.
    TekKvODVModels offline;
    std::unique_ptr<TekKvCylinderStack> s = offline.CreateStack();
    auto *m = static_cast<TekKvODVModel *>(s.get());
    offline.AddStack(std::move(s));
    chart.SetKvODVModel(m);
    EXPECT_EQ(answers.Texts.last(), "Data source must be online when inspecting ODV data");
    EXPECT_EQ(chart.DatasetData(), nullptr);
    EXPECT_FALSE(chart.UpdatingData());
}

// Whole numbers in the program's number format: no thousands separator,
// whatever the locale groups.
TEST_F(ODVChart, LayerLabelsAreTheResistivitiesAsWholeNumbers)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale applies to the whole process, so the destructor restores it however the
    // test is left.
    struct TRestore
    {
        QLocale Locale;
        ~TRestore() { QLocale::setDefault(Locale); }
    } restore{before};
    // The values show rounding rather than cutting off: 250.6 becomes 251. With US grouping the
    // last one would read "12,346" if the locale were followed.
    const std::pair<float, const char *> layers[] = {{12.4f, "12"}, {250.6f, "251"}, {12345.6f, "12346"}};
    TekKvODVModel *m = AddModel(1, 1, 1);
    for (const auto &[rho, label] : layers) {
        auto *l = static_cast<TekKvCylinderLayerODVInfo *>(m->CylinderLayerInfos()->Add(m));
        l->Rho = rho;
        l->Top = 0;
        l->Bottom = 10;
    }
    TekKvODVLayerChart chart;
    chart.SetKvODVModel(m);
    EXPECT_EQ(chart.KvCylinderStack(), m);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chart.GetLayerLabel(i), layers[i].second) << layers[i].first;
    // An index just past the last layer gives an empty label.
    EXPECT_EQ(chart.GetLayerLabel(3), "");
}

TEST_F(ODVChart, SettingsFormWritesOnApplyAndTheSettingsAreKept)
{
    TekKvODVDataChart chart;
    TfKvODVChartSettingsEditor form;
    form.SetODVDataChart(&chart);
    int applied = 0;
    form.OnApply = [&] { ++applied; };
    // Fills the controls from the chart's settings; from here on, changes stay in the form until
    // Apply.
    form.ShowSettings();
    EXPECT_TRUE(form.cbMeasured->isChecked());
    EXPECT_TRUE(form.cbErrors->isEnabled());
    form.cbMeasured->setChecked(false);
    EXPECT_FALSE(form.cbErrors->isEnabled()) << "errors go with the measured response";
    form.cbForward->setChecked(true);
    form.bApply->click();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(chart.Settings()->ShowMeasured);
    EXPECT_TRUE(chart.Settings()->ShowForward);
    // Close writes nothing more.
    form.cbProportional->setChecked(false);
    form.bClose->click();
    // The box was cleared before closing, but the setting is still true, so Close discards what
    // was not applied.
    EXPECT_TRUE(chart.Settings()->Proportional);
    chart.Settings()->SaveSettings();
    // A newly created settings object picks up what was saved, which shows that the values outlive
    // the chart's own object.
    TekKvODVDataChartSettings again;
    EXPECT_FALSE(again.ShowMeasured);
    EXPECT_TRUE(again.ShowForward);
    EXPECT_EQ(again.AxisSettingsList()->Count(), 6);
    // Back to the defaults for other tests of this program.
    again.ShowMeasured = true;
    again.ShowForward = false;
    again.SaveSettings();
}

} // namespace
