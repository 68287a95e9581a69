// The well-logs object: resampling and smoothing against a direct
// computation (small cases, and a 100,000-sample LAS series read through a
// LAS source and the logs dataset), the grouping of rows into logs, print
// headers across refreshes, the cache record at its version gates, and a
// refresh that cannot read keeps the cache.
#include "kvLogs.h"

#include "dataset/kvClientDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvDatasetLogs.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvSourceLAS.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDataStream>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The direct reading of the two rules, value by value.
std::vector<TekKvLogValue> DirectResample(const std::vector<TekKvLogValue> &A, double r, double D)
{
    std::vector<TekKvLogValue> out;
    // The number of bins is rounded up and is at least one. Depth 0.9 with interval 10 gives
    // ceil(0.09) = 1, and depth 0 would give no bin at all without the maximum.
    const long n = std::max(1L, long(std::ceil(D / r)));
    for (long i = 0; i < n; ++i) {
        double sum = 0;
        int c = 0;
        for (const TekKvLogValue &v : A) {
            const double d = v.Depth;
            // A bin includes its upper end of the log but not its lower one, so with interval 1 a
            // sample at depth 1.0 belongs to bin 1 and not to bin 0. Negative depths fall in no
            // bin.
            const bool inBin = double(i) * r <= d && d < double(i + 1) * r;
            // Without this the deepest sample would be lost when it lies exactly on the last edge.
            // With interval 1 and log depth 2, a sample at 2.0 goes into bin 1, from 1 to 2.
            const bool deepest = i == n - 1 && d == double(n) * r && d <= D;
            if (inBin || deepest) {
                sum += v.Value;
                ++c;
            }
        }
        // A bin without samples gives no value, so gaps stay gaps. The others give their mean at
        // the middle of the bin, such as depth 0.75 for the bin from 0.5 to 1.0.
        if (c > 0)
            out.push_back({float((double(i) * r + double(i + 1) * r) / 2), float(sum / c)});
    }
    return out;
}

// Smoothing by its definition; for a series sorted by depth only the
// neighbours up to the window's ends are looked at.
std::vector<TekKvLogValue> DirectSmooth(const std::vector<TekKvLogValue> &A, double w, bool ASorted)
{
    // Results go to a separate list, so each mean is taken from the original values and not from
    // neighbours already smoothed.
    std::vector<TekKvLogValue> out(A.size());
    for (size_t k = 0; k < A.size(); ++k) {
        const double dk = A[k].Depth;
        double sum = 0;
        int c = 0;
        // The result tells whether the sample was inside the window, which lets the sorted walks
        // below stop at the first one outside.
        auto take = [&](size_t j) {
            const double d = A[j].Depth;
            // The window is half open: a sample exactly half a width above is counted, one exactly
            // half a width below is not. For a width above 0 the sample itself is inside, so the
            // count cannot be 0 in the division.
            if (dk - w / 2 <= d && d < dk + w / 2) {
                sum += A[j].Value;
                ++c;
                return true;
            }
            return false;
        };
        // The full scan works for depths in any order, but for 100,000 samples it would mean ten
        // thousand million comparisons. With samples 0.01 apart and a window of 0.5, the walk
        // looks at about 50 neighbours.
        if (!ASorted)
            for (size_t j = 0; j < A.size(); ++j)
                take(j);
        else {
            // Depths ascend: walk down and up from k while inside the window.
            for (size_t j = k; j < A.size() && take(j); ++j) {}
            // The test comes before the decrement, so the walk starts at k - 1, ends after 0, and
            // leaves out k itself, which the loop above has counted. At k = 0 it takes nothing.
            for (size_t j = k; j-- > 0 && take(j);) {}
        }
        out[k] = {A[k].Depth, float(sum / c)};
    }
    return out;
}

// Depths must agree to within a few float steps. Values may differ by 1e-5 of their size, or by
// 1e-5 outright below 1, because the order of summing can change the last digits; for a value of
// 60 that is 0.0006.
void ExpectSame(const std::vector<TekKvLogValue> &A, const std::vector<TekKvLogValue> &B, const char *AWhat)
{
    ASSERT_EQ(A.size(), B.size()) << AWhat;
    for (size_t i = 0; i < A.size(); ++i) {
        ASSERT_FLOAT_EQ(A[i].Depth, B[i].Depth) << AWhat << " at " << i;
        ASSERT_NEAR(A[i].Value, B[i].Value, 1e-5 * std::max(1.0f, std::abs(B[i].Value))) << AWhat << " at " << i;
    }
}

TEST(LogValues, ResampleAndSmoothEqualTheDirectRules)
{
    struct Case
    {
        const char *Name;
        std::vector<TekKvLogValue> Values;
        double Interval, LogDepth;
        // The count is stated by hand, so a mistake shared by the code and the direct reading
        // would still show. In the first case the bins hold 1 and 2, then 3 and 7, giving 1.5 at
        // depth 0.5 and 5 at depth 1.5. In the last, four samples in six bins leave two values: 3
        // at 1.25 and 9 at 2.75.
        size_t ResampledCount;
    } cases[] = {
        {"deepest value at a bin edge", {{0, 1}, {0.5f, 2}, {1.0f, 3}, {2.0f, 7}}, 1.0, 2.0, 2},
        {"interval beyond the depth", {{0, 1}, {0.5f, 3}, {0.9f, 5}}, 10, 0.9, 1},
        {"log depth 0", {{0, 4}, {0, 6}}, 0.5, 0, 1},
        {"negative depth dropped", {{-1, 100}, {0.2f, 2}}, 1, 0.2, 1},
        {"equal depths", {{1, 1}, {1, 3}, {1.2f, 5}, {3, 9}}, 0.5, 3, 2},
    };
    for (const Case &c : cases) {
        TekKvLogValues v;
        v.Items = c.Values;
        v.Resample(c.Interval, c.LogDepth);
        EXPECT_EQ(v.Items.size(), c.ResampledCount) << c.Name;
        ExpectSame(v.Items, DirectResample(c.Values, c.Interval, c.LogDepth), c.Name);
        TekKvLogValues s;
        // Smoothing starts from the case's own values again, not from the resampled ones, and the
        // unsorted scan serves as the reference.
        s.Items = c.Values;
        s.Smooth(0.5);
        ExpectSame(s.Items, DirectSmooth(c.Values, 0.5, false), c.Name);
    }
    // Values of equal depth all take the mean of the window.
    TekKvLogValues s;
    s.Items = {{1, 1}, {1, 3}, {1.2f, 5}, {3, 9}};
    s.Smooth(0.5);
    // The window around depth 1 runs from 0.75 to 1.25 and holds 1, 3 and 5, with the mean 3. The
    // sample at depth 3 is alone in its window and keeps 9.
    EXPECT_FLOAT_EQ(s.Items[0].Value, 3);
    EXPECT_FLOAT_EQ(s.Items[1].Value, 3);
    EXPECT_FLOAT_EQ(s.Items[3].Value, 9);
}

// A flat terrain at one elevation.
struct FlatSurface : IekKvElevationSurface
{
    double Level = 50;
    // The position is ignored and the call succeeds everywhere, so a log's elevation depends on
    // Level and its depths alone.
    bool ElevationAt(double, double, double &AElevation) override
    {
        AElevation = Level;
        return true;
    }
};

class LogsLas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The terrain name is the one that FindSurface answers to in Configure, and the extent
        // holds the well position written by WriteLas.
        ProjectSettings()->SetTerrainModelName("Terrain");
        ProjectSettings()->SceneExtent() = TqmExtent(512000, 513000, 6212000, 6213000);
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
    }
    void TearDown() override
    {
        // The managers are members of the fixture and are about to be destroyed, so the process
        // must stop referring to them first.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // A LAS file of N samples every 0.01 m from 2 m, gamma with nulls.
    void WriteLas(int N)
    {
        // A fixed seed gives the same series on each run, so a failure can be repeated.
        std::mt19937 rng(11);
        std::normal_distribution<double> noise(0, 5);
        file = dir.filePath("long.las");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream t(&f);
        t << "~Version\nVERS. 2.0 : CWLS LAS 2.0\nWRAP. NO : one line per depth step\n"
          << "~Well\nSTRT.m 2.0 :\nWELL. B-7 : WELL\nX.m 512345.5 : X\nY. 6212000.5 : Y\nNULL. -999.25 : NULL\n"
          << "~Curve\nDEPT.m : depth\nGR.GAPI : gamma\n~A\n";
        for (int i = 0; i < N; ++i) {
            const double depth = 2.0 + i * 0.01;
            // Nulls are spread thinly: the first is at i = 13, the next at 1010. A file of 500
            // samples has one, a file of 100,000 has 101.
            const bool null = i % 997 == 13;
            const double gr = 60 + 20 * std::sin(i / 300.0) + noise(rng);
            t << QString::number(depth, 'f', 2) << "  " << (null ? QString("-999.25") : QString::number(gr, 'f', 3))
              << '\n';
            // The expected samples go through the same rounded text as the file, two decimals for
            // depth and three for gamma, before becoming floats. Comparing with the unrounded
            // numbers would show differences the reader did not make. Nulls are left out, as the
            // reader has to skip them.
            if (!null)
                samples.push_back(
                    {float(QString::number(depth, 'f', 2).toDouble()), float(QString::number(gr, 'f', 3).toDouble())});
        }
    }
    // Call WriteLas first, since it sets the file path that the source opens here.
    void UseLas()
    {
        auto las = std::make_unique<TekKvSourceLAS>();
        las->SetSourceName("Las");
        las->SetSourceSubType(TekKvSourceSubType::sstLasFile_ASCII);
        las->SetSource(file);
        las->SetOpen(true);
        // The table name is fetched before the move, after which las no longer points to the
        // source.
        const QString table = las->CSVTableName();
        sources.Add(std::move(las));
        auto ds = std::make_unique<TekKvDatasetLogs>();
        ds->SetDatasetName("Log");
        ds->SetSourceName("Las");
        ds->From = table;
        ds->FieldNameX = "X";
        ds->FieldNameY = "Y";
        ds->FieldNameZ = "DEPT";
        ds->FieldNameID = "Well";
        // The LAS column counts downwards, so a refresh needs the terrain elevation to place the
        // samples; one of the tests takes the terrain away to make it fail.
        ds->ZIsDepth = true;
        datasets.Add(std::move(ds));
    }
    void Configure(TekKvLogs &ALogs)
    {
        ALogs.SetDatasetName("Log");
        ALogs.SeriesNames = {"GR"};
        // The function refers to the fixture's terrain, so the logs must not be refreshed after
        // the fixture has gone. A second call of Configure brings the terrain back after a test
        // has replaced the function.
        ALogs.FindSurface = [this](const QString &AName) -> IekKvElevationSurface * {
            return AName == "Terrain" ? &terrain : nullptr;
        };
        ALogs.CacheManager()->SetCacheFolder(dir.path());
    }
    // Gives an empty array when there is no cache file, as opening an empty file name fails. Two
    // missing files would therefore compare equal, so the caller checks first that the good bytes
    // are not empty.
    QByteArray CacheBytes(TekKvLogs &ALogs)
    {
        TekKvCacheFile *f = ALogs.CacheManager()->GetCacheFile(TekKvLogs::DataCacheName(), false);
        QFile in(f ? f->FileNameFull() : QString());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString file;
    std::vector<TekKvLogValue> samples;
    FlatSurface terrain;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    kvtest::TAnswers answers;
};

TEST_F(LogsLas, AHundredThousandSamplesResampledAndSmoothedAsComputedDirectly)
{
    WriteLas(100000);
    UseLas();
    // Read as they are: every non-null sample, LAS nulls skipped.
    TekKvLogs raw;
    Configure(raw);
    ASSERT_TRUE(raw.RefreshData()) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(raw.LogCount(), 1);
    const TekKvLog *log = raw.Logs(0);
    EXPECT_EQ(log->IDStr, "B-7");
    EXPECT_DOUBLE_EQ(log->Easting, 512345.5);
    // The surface is at 50 and the first sample at 2 m, so the log's elevation is 48.
    EXPECT_DOUBLE_EQ(log->Elevation, 50 - 2.0) << "the terrain minus the first depth";
    // The last sample is not a null, so the depth is 1001.99. It is the depth as written in the
    // file, not the length from the first sample.
    EXPECT_FLOAT_EQ(log->LogDepth, 2.0f + 99999 * 0.01f);
    ASSERT_EQ(log->LogValuesList.size(), 1u);
    ExpectSame(log->LogValuesList[0].Items, samples, "as read");

    // Smoothed only: every sample, the window by its definition.
    TekKvLogs smooth;
    Configure(smooth);
    smooth.Smooth = true;
    smooth.SmoothInterval = 0.5;
    ASSERT_TRUE(smooth.RefreshData());
    // The samples ascend by depth, which the faster walk of the reference needs.
    ExpectSame(smooth.Logs(0)->LogValuesList[0].Items, DirectSmooth(samples, 0.5, true), "smoothed");

    // Resampled, then smoothed.
    TekKvLogs both;
    Configure(both);
    both.Resample = true;
    both.ResampleInterval = 0.25;
    both.Smooth = true;
    both.SmoothInterval = 1.0;
    ASSERT_TRUE(both.RefreshData());
    // The reference takes the log depth from the log itself, so both sides use the same float when
    // they count the bins.
    const auto resampled = DirectResample(samples, 0.25, both.Logs(0)->LogDepth);
    // ceil(1001.99 / 0.25) is 4008, and the eight bins between 0 and 2 m are empty, which leaves
    // 4000. The scattered nulls empty no bin, since a bin of 0.25 m holds about 25 samples.
    EXPECT_EQ(resampled.size(), size_t(std::ceil(both.Logs(0)->LogDepth / 0.25)) - 8) << "no bins above 2 m";
    // The order matters: smoothing runs over the bin means. The centres are 0.25 apart, so the
    // half-open window of 1.0 holds four of them away from the ends.
    ExpectSame(both.Logs(0)->LogValuesList[0].Items, DirectSmooth(resampled, 1.0, true), "resampled and smoothed");
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(LogsLas, SavedAndReopenedAndARefreshThatCannotReadKeepsTheCache)
{
    WriteLas(500);
    UseLas();
    TekKvLogs logs;
    Configure(logs);
    ASSERT_TRUE(logs.RefreshData());
    // The project keeps the cache's name; the cache reads back as saved.
    logs.Logs(0)->PrintHeader = "Bore B-7";
    logs.SaveCache();
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    logs.SaveXML(doc, node);
    // The cache manager's record is saved next to the object's own settings; a reopened project
    // needs both to find the cache files.
    logs.CacheManager()->SaveXML(doc, node);
    TekKvLogs again;
    again.CacheManager()->SetCacheFolder(dir.path());
    again.LoadXML(doc, node);
    again.CacheManager()->LoadXML(doc, node);
    // Version 1 shows that the cache record was read from the project. A manager that has read
    // none reports 0, which the tests for older projects rely on.
    ASSERT_EQ(again.CacheManager()->VersionRead(), 1);
    again.LoadCache();
    // The print headers are kept in the meta table apart from the logs, so they return to the logs
    // with this call, after the cache has been loaded.
    again.UpdateFromMetaTable();
    EXPECT_EQ(again.SeriesNames, QStringList({"GR"}));
    ASSERT_EQ(again.LogCount(), 1);
    EXPECT_EQ(again.Logs(0)->IDStr, "B-7");
    EXPECT_EQ(again.Logs(0)->LogValuesList[0].Count(), int(samples.size()));
    EXPECT_EQ(again.Logs(0)->PrintHeader, "Bore B-7");
    // Taken before the failing refreshes, as the state that both of them must leave untouched byte
    // for byte.
    const QByteArray good = CacheBytes(logs);
    ASSERT_FALSE(good.isEmpty());
    // Without the terrain the depths cannot be placed: nothing is written.
    logs.FindSurface = [](const QString &) -> IekKvElevationSurface * { return nullptr; };
    answers.Texts.clear();
    EXPECT_FALSE(logs.RefreshData());
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].startsWith("Z in log dataset is depth but terrain model can not be found!"));
    EXPECT_EQ(CacheBytes(logs), good);
    // The file goes away: the source is offline, the cache stays.
    Configure(logs);
    // The terrain has just been restored, so the missing file is what makes this refresh fail.
    QFile::rename(file, file + ".gone");
    sources.Items(0)->SetOpen(false);
    answers.Texts.clear();
    EXPECT_FALSE(logs.RefreshData());
    EXPECT_EQ(CacheBytes(logs), good);
}

TEST(LogsRows, IdsThatComeBackAppendAndPrintHeadersOutliveARefresh)
{
    TClientDataSet d;
    for (const char *n : {"id", "x", "y", "z"})
        d.AddFieldDef(n, std::string(n) == "id" ? TFieldType::ftString : TFieldType::ftFloat);
    d.AddFieldDef("gr", TFieldType::ftFloat);
    d.AddFieldDef("res", TFieldType::ftFloat);
    d.CreateDataSet();
    // A comes back after B, its second row lacks res, and C has no X, so grouping, null values and
    // unreadable positions are tried in one pass.
    const QVariantList rows[] = {{"A", 1.0, 2.0, 10.0, 5.0, 1.0},
                                 {"A", 1.0, 2.0, 9.0, 6.0, QVariant()},
                                 {"B", 3.0, 4.0, 20.0, 7.0, 2.0},
                                 {"A", 1.0, 2.0, 7.5, 8.0, 3.0},
                                 {"C", QVariant(), 4.0, 20.0, 7.0, 2.0}};
    for (const QVariantList &r : rows) {
        d.Append();
        // Fields that are not set stay null in the posted row, which is how the gaps in the table
        // reach the dataset.
        for (int i = 0; i < r.size(); ++i)
            if (!r[i].isNull())
                d.SetValue(i, r[i]);
        d.Post();
    }
    TekKvDatasetLogs ds;
    ds.FieldNameID = "id";
    ds.FieldNameX = "x";
    ds.FieldNameY = "y";
    ds.FieldNameZ = "z"; // elevations
    TekKvLogs logs;
    // The third name has no column in the dataset. It still gets an empty list, so the lists of a
    // log stay in step with SeriesNames.
    logs.SeriesNames = {"gr", "res", "none"};
    logs.ReadLogsFromDataSet(&d, &ds);
    ASSERT_EQ(logs.LogCount(), 2) << "a group whose X cannot be read is skipped";
    const TekKvLog *a = logs.GetLog("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Elevation, 10);
    ASSERT_EQ(a->LogValuesList.size(), 3u);
    EXPECT_EQ(a->LogValuesList[0].Count(), 3) << "the second run of A appends";
    EXPECT_EQ(a->LogValuesList[1].Count(), 2) << "a null value is skipped";
    // Of the three rows of A one has no res, which leaves the values 1 and 3.
    EXPECT_EQ(a->LogValuesList[2].Count(), 0);
    // Z is an elevation here, so depth is the log top minus Z: 10 - 7.5 = 2.5.
    EXPECT_FLOAT_EQ(a->LogValuesList[0].Items[2].Depth, 2.5f);
    EXPECT_FLOAT_EQ(a->LogDepth, 2.5f);

    // Print headers go to the meta table before a clear and come back after.
    logs.Logs(0)->PrintHeader = "Well A";
    logs.Logs(0)->PrintHdrTexts[3] = "driller";
    // Reading the rows again makes new logs with blank headers, so the headers have to be in the
    // table before Clear removes the old logs.
    logs.UpdateMetaTable();
    logs.Clear();
    logs.ReadLogsFromDataSet(&d, &ds);
    logs.UpdateFromMetaTable();
    EXPECT_EQ(logs.GetLog("A")->PrintHeader, "Well A");
    EXPECT_EQ(logs.GetLog("A")->PrintHdrTexts[3], "driller");
    // B had no header, and must not pick up the one of A.
    EXPECT_EQ(logs.GetLog("B")->PrintHeader, "");

    // The older text form of the table: exactly 20 fields.
    TekMetaTableItemLog item;
    QStringList parts;
    TFormatSettings fs;
    // The fields are the numbers from 0 up, so the id returned for a good line is "0"; one field
    // too few or too many gives an empty id.
    for (int n : {19, 20, 21}) {
        QStringList f;
        for (int i = 0; i < n; ++i)
            f << QString::number(i);
        EXPECT_EQ(item.InitFromStr(f.join(';'), parts, fs), n == 20 ? "0" : "") << n;
    }
    // The same item is used for the three lines, and the good one has set its header to "1". The
    // refused line of 21 fields must have cleared it.
    EXPECT_EQ(item.PrintHeader, "");
}

// One log of one series with two values, as a cache of that version writes it.
QByteArray LegacyLogsFile(int v)
{
    QByteArray data;
    QDataStream s(&data, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, and it writes floats as doubles unless
    // set to single precision, so both settings are needed for the file's layout.
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Strings are a 16-bit byte count and the bytes. Streaming the QByteArray directly would write
    // a 32-bit count instead.
    auto str = [&](const QByteArray &t) {
        s << quint16(t.size());
        s.writeRawData(t.constData(), int(t.size()));
    };
    // Precision is a setting of the stream, so it is switched for one number and put back;
    // otherwise the floats after it would take 8 bytes.
    auto dbl = [&](double x) {
        s.setFloatingPointPrecision(QDataStream::DoublePrecision);
        s << x;
        s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    };
    s.writeRawData("KvDAT", 5);
    s << quint16(v);
    str("TekKvLogs");
    s << qint32(1);
    str("L1");
    // Positions are floats up to version 3 and doubles from 4 on. The northing 6100000.75 shows
    // the difference, since floats of that size are 0.5 apart and cannot hold it.
    if (v <= 3) {
        s << 512000.5f << 6100000.0f;
    } else {
        dbl(512000.25);
        dbl(6100000.75);
    }
    s << 12.5f;
    // From version 9 on there is another 32-bit number here. Reading it in an older file, or
    // missing it in a newer one, would shift the fields that follow.
    if (v > 8)
        s << qint32(0);
    s << 12.0f << 3.5f; // original elevation, log depth
    str("Header");
    // Captions and texts are each a 16-bit count followed by that many strings, and the series
    // list starts with a 16-bit count as well.
    s << quint16(1);
    str("cap");
    s << quint16(1);
    str("txt");
    s << quint16(1);
    str("GR");
    // The number of values takes 32 bits, unlike the counts before it.
    s << qint32(2);
    for (int i = 0; i < 2; ++i) {
        s << float(i * 3.5f);
        // Values have the same gate as the positions, so a pair takes 8 bytes up to version 3 and
        // 12 after it.
        if (v <= 3)
            s << float(40.25f + i);
        else
            dbl(40.25 + i);
    }
    return data;
}

TEST(LogsCache, EveryVersionGateReadsAndTheCurrentRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logs.kvdat");
    // Versions 3 and 4 lie on either side of the change to doubles, 9 is the first with the added
    // number, and 18 is the one the writer produces.
    for (int v : {2, 3, 4, 9, 18}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(LegacyLogsFile(v));
        f.close();
        TekKvCacheFile in(QStringLiteral("TekKvLogs"));
        in.SetFileNameFull(path);
        in.StreamOpen();
        // The header has to be read before the logs, as it holds the version that decides the
        // layout of what follows and leaves the stream at the log count.
        in.ReadHeader();
        TekKvLogs logs;
        logs.LoadLogsStream(&in);
        in.StreamFree();
        ASSERT_EQ(logs.LogCount(), 1) << v;
        const TekKvLog *l = logs.Logs(0);
        EXPECT_DOUBLE_EQ(l->Easting, v <= 3 ? 512000.5 : 512000.25) << v;
        EXPECT_EQ(l->OrigElevation, 12.0f) << v;
        EXPECT_EQ(l->LogDepth, 3.5f) << v;
        EXPECT_EQ(l->PrintHdrTexts, QStringList({"txt"})) << v;
        ASSERT_EQ(l->LogValuesList.size(), 1u) << v;
        EXPECT_EQ(l->LogValuesList[0].SeriesName, "GR");
        // The second value is the better check: it is wrong if the size of the first pair was
        // misjudged.
        EXPECT_EQ(l->LogValuesList[0].Items[1].Value, 41.25f) << v;
        // Older versions are read but not written, so the comparison of whole files is made for 18
        // alone. It covers the order and size of the fields, which reading back with the same code
        // could miss.
        if (v == 18) {
            const QString again = dir.filePath("again.kvdat");
            TekKvCacheFile out(QStringLiteral("TekKvLogs"));
            out.SetFileNameFull(again);
            out.StreamCreate();
            out.WriteHeader();
            logs.SaveLogsStream(&out);
            out.StreamFree();
            QFile a(again);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), LegacyLogsFile(18));
        }
    }
    // A value count beyond the file's end is refused.
    QByteArray bad = LegacyLogsFile(18);
    // The file ends with two pairs of 12 bytes, and the 32-bit count stands just before them. In
    // little-endian order this is its lowest byte, so the count goes from 2 to 127, asking for
    // 1524 bytes where 24 are left.
    bad[bad.size() - 2 * 12 - 4] = char(0x7F);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bad);
    f.close();
    TekKvCacheFile in(QStringLiteral("TekKvLogs"));
    in.SetFileNameFull(path);
    in.StreamOpen();
    in.ReadHeader();
    TekKvLogs logs;
    // The count has to be checked against the file instead of being used as it is to size or fill
    // the list.
    EXPECT_THROW(logs.LoadLogsStream(&in), ECacheFileException);
}

TEST(LogsXml, SettingsRoundTrip)
{
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    {
        // The block destroys the first object before the second reads, so the settings can have
        // travelled through the XML alone.
        TekKvLogs l;
        l.CacheManager()->SetCacheFolder(dir.path());
        l.SetDatasetName("Log");
        l.Resample = true;
        // 0.125 is exact in binary and needs three decimals, so the exact comparison below fails
        // if the interval is written with two, as the log width is.
        l.ResampleInterval = 0.125;
        l.ZScaleMode = TekKvZScaleMode::zsmElevation;
        l.ProfilePosition = TekLogProPosH::lppLeft;
        l.PrintFtrTexts = {"one", "two", "three"};
        l.SeriesNames = {"GR", "RES"};
        l.LogWidth = 123.456;
        l.SaveXML(doc, node);
    }
    TekKvLogs r;
    r.CacheManager()->SetCacheFolder(dir.path());
    r.LoadXML(doc, node);
    EXPECT_EQ(r.GetDatasetName(), "Log");
    EXPECT_TRUE(r.Resample);
    EXPECT_EQ(r.ResampleInterval, 0.125);
    EXPECT_EQ(r.ZScaleMode, TekKvZScaleMode::zsmElevation);
    EXPECT_EQ(r.ProfilePosition, TekLogProPosH::lppLeft);
    EXPECT_EQ(r.PrintFtrTexts, QStringList({"one", "two", "three"}));
    EXPECT_EQ(r.SeriesNames, QStringList({"GR", "RES"}));
    EXPECT_DOUBLE_EQ(r.LogWidth, 123.46) << "two decimals";
}

TEST(LogsXml, TheMaterialIsKeptAndLogsOfOlderProjectsAreRead)
{
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    {
        TekKvLogs l;
        l.CacheManager()->SetCacheFolder(dir.path());
        l.Material().SetBlendingMode(TBlendingMode::bmTransparency);
        l.Material().FrontProperties().SetDiffuseAlpha(0.35f);
        l.SaveXML(doc, node);
    }
    // An older project: the logs themselves in a "Logs" node.
    QDomDocument old;
    // The first log has a full set of fields and two series, one of them with a value that lacks
    // its number; the second has nothing but an id.
    ASSERT_TRUE(old.setContent(QStringLiteral(
        "<Object><Logs>"
        "<Log><IDStr>B-7</IDStr><KvX>512000.5</KvX><KvY>6110000.25</KvY><KvZ>31.5</KvZ>"
        "<LogDepth>12.5</LogDepth><OrigElevation>30</OrigElevation><PrintHeader>Old B-7</PrintHeader>"
        "<PrintHdrCaptions><Count>2</Count><Text0>Depth</Text0><Text1>Date</Text1></PrintHdrCaptions>"
        "<LogValuesList><Serie><SeriesName>GR</SeriesName><Values>"
        "<V><Z>0.5</Z><Value>11</Value></V><V><Z>1.5</Z><Value>12.25</Value></V></Values></Serie>"
        "<Serie><SeriesName>RES</SeriesName><Values><V><Z>2</Z></V></Values></Serie></LogValuesList></Log>"
        "<Log><IDStr>B-8</IDStr></Log>"
        "</Logs></Object>")));
    TekKvLogs r;
    r.CacheManager()->SetCacheFolder(dir.path());
    r.LoadXML(doc, node);
    EXPECT_EQ(r.Material().BlendingMode(), TBlendingMode::bmTransparency);
    EXPECT_NEAR(r.Material().FrontProperties().DiffuseAlpha(), 0.35f, 1e-6f);
    // The current form does not put logs into the XML, so reading these settings gives none.
    EXPECT_EQ(r.LogCount(), 0);

    TekKvLogs o;
    o.CacheManager()->SetCacheFolder(dir.path());
    o.LoadXML(old, old.documentElement());
    ASSERT_EQ(o.LogCount(), 2);
    const TekKvLog *b7 = o.GetLog("B-7");
    ASSERT_NE(b7, nullptr);
    EXPECT_DOUBLE_EQ(b7->Easting, 512000.5);
    EXPECT_DOUBLE_EQ(b7->Northing, 6110000.25);
    EXPECT_DOUBLE_EQ(b7->Elevation, 31.5);
    EXPECT_FLOAT_EQ(b7->LogDepth, 12.5f);
    EXPECT_FLOAT_EQ(b7->OrigElevation, 30.f);
    EXPECT_EQ(b7->PrintHeader, "Old B-7");
    // String lists are stored as a count and numbered text elements, and come back in the order of
    // the numbers.
    EXPECT_EQ(b7->PrintHdrCaptions, QStringList({"Depth", "Date"}));
    ASSERT_EQ(b7->LogValuesList.size(), 2u);
    EXPECT_EQ(b7->LogValuesList[0].SeriesName, "GR");
    ASSERT_EQ(b7->LogValuesList[0].Count(), 2);
    EXPECT_FLOAT_EQ(b7->LogValuesList[0].Items[1].Depth, 1.5f);
    EXPECT_FLOAT_EQ(b7->LogValuesList[0].Items[1].Value, 12.25f);
    ASSERT_EQ(b7->LogValuesList[1].Count(), 1);
    EXPECT_FLOAT_EQ(b7->LogValuesList[1].Items[0].Value, 0.f) << "a missing value reads as 0";
    // A log without position, depth or series is kept, not dropped.
    EXPECT_NE(o.GetLog("B-8"), nullptr);
}

TEST(LogsCache, TheHeadersOfAProjectFromBeforeTheCachesAreReadOnce)
{
    QTemporaryDir dir;
    TekKvLogs l;
    // The old files are looked for in the local folder, the new ones go to the cache folder; here
    // both are the same place.
    l.SetLocalDir(dir.path());
    l.CacheManager()->SetCacheFolder(dir.path());
    const QString legacy = QDir(dir.path()).filePath("~MetaTable.txt");
    {
        QFile f(legacy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line has the 20 fields the older text form requires: id, header, nine captions and
        // nine texts.
        f.write("B1;Report B1;c1;c2;c3;c4;c5;c6;c7;c8;c9;t1;t2;t3;t4;t5;t6;t7;t8;t9\r\n");
    }
    // Version 0 means that no cache record was read from a project, which is what sends LoadCache
    // to the old file.
    ASSERT_EQ(l.CacheManager()->VersionRead(), 0);
    l.LoadCache();
    // The old file is taken away after reading, so a later load cannot put its headers over newer
    // ones.
    EXPECT_FALSE(QFile::exists(legacy));
    auto *item = static_cast<TekMetaTableItemLog *>(l.MetaTable()->GetMetaTableItem("B1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->PrintHeader, "Report B1");
    // value(8) gives an empty string when the list is too short, so a missing text fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(item->PrintHdrTexts.value(8), "t9");
    TekKvCacheFile *meta = l.CacheManager()->GetCacheFile(TekKvLogs::MetaTableCacheName(), false);
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(QFileInfo::exists(meta->FileNameFull())) << "written in the current form";
}

// A logo of those projects alone is kept in the logo cache file when its old
// file is taken away.
TEST(LogsCache, TheLogoOfAProjectFromBeforeTheCachesIsWrittenToItsCacheFile)
{
    QTemporaryDir dir;
    TekKvLogs l;
    l.SetLocalDir(dir.path());
    l.CacheManager()->SetCacheFolder(dir.path());
    const QString old = QDir(dir.path()).filePath("~LogoFile.wmf");
    QImage logo(8, 4, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    logo.fill(Qt::blue);
    // The format is given explicitly because the file's extension would otherwise choose it; the
    // content is PNG under the old name, and the load has to cope with that.
    ASSERT_TRUE(logo.save(old, "PNG"));
    ASSERT_EQ(l.CacheManager()->VersionRead(), 0);
    l.LoadCache();
    EXPECT_FALSE(QFile::exists(old));
    // The size shows that the logo was really decoded before its old file was removed.
    EXPECT_EQ(l.PrintLogoImage.size(), QSize(8, 4));
    TekKvCacheFile *cached = l.CacheManager()->GetCacheFile(TekKvLogs::LogoCacheName(), false);
    ASSERT_NE(cached, nullptr);
    EXPECT_GT(QFileInfo(cached->FileNameFull()).size(), 0) << "the logo is lost with its old file";
}

TEST(LogsBlanking, LogsNearAPolylineGetTheVisibility)
{
    // A polyline from (0, 0) to (100, 0) to (100, 100), radius 10.
    TqmCoords line;
    line.AddNew(0, 0, 0);
    line.AddNew(100, 0, 0);
    line.AddNew(100, 100, 0);
    struct Case
    {
        const char *Id;
        double X, Y;
        bool HiddenSquare, HiddenRounded; // blanked with square / rounded ends
    };
    // The point at the corner is about 9.9 from (100, 0), so it is within the radius of 10 with
    // either setting: rounding concerns the two ends, not the bends. The last two points lie 8 and
    // 9 beyond an end and are reached just by a rounded one.
    const Case cases[] = {
        {"on the first segment", 50, 5, true, true},     {"beside it, too far", 50, 15, false, false},
        {"round the inner corner", 107, -7, true, true}, {"past the first end", -8, 0, false, true},
        {"past the last end", 100, 109, false, true},
    };
    for (const bool rounded : {false, true}) {
        // Blanking changes the logs' visibility, so each setting starts with new logs; otherwise
        // those hidden by the first pass would stay hidden in the second.
        TekKvLogs logs;
        for (const Case &c : cases) {
            auto l = std::make_unique<TekKvLog>(&logs);
            l->IDStr = QString::fromLatin1(c.Id);
            l->Easting = c.X;
            l->Northing = c.Y;
            logs.AddLog(std::move(l));
        }
        // Logs within 10 of the line get the visibility false, and the others must keep the
        // visible state they were created with.
        logs.Blank(nullptr, &line, false, 10, rounded);
        for (const Case &c : cases)
            EXPECT_EQ(!logs.GetLog(QString::fromLatin1(c.Id))->Visible, rounded ? c.HiddenRounded : c.HiddenSquare)
                << c.Id << (rounded ? " (rounded)" : " (square)");
    }
}

} // namespace
