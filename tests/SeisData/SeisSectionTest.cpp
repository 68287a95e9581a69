// The seismic section on files written by segyio: the samples and statistics
// it keeps, its extent and header getters, the time-to-depth conversion
// against a direct computation of the depth sampling, and the numerical
// routines underneath.
#include "ekSeisInt8r.h"
#include "ekSeisSUUtils.h"
#include "ekSeisSection.h"
#include "ekSeisSegyCommon.h"
#include "ekSeisT2Z.h"

#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double MaxDouble = std::numeric_limits<double>::max();

// The signal the fixture script writes into the located and delayed files.
double Signal(int ATrace, double ATime)
{
    return (1.0 + 0.1 * ATrace) * std::sin(2 * std::numbers::pi * 6.0 * ATime + 0.3 * ATrace) + 0.05 * ATrace;
}

class SectionFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"), QStringLiteral("import segyio")})
            != 0)
            return;
        FDir = new QTemporaryDir;
        QString out;
        const int rc = kvtest::runProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral(KV_SECTION_FIXTURE_SCRIPT), FDir->path()},
            &out);
        ASSERT_EQ(rc, 0) << out.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete FDir;
        FDir = nullptr;
    }
    void SetUp() override
    {
        if (!FDir)
            GTEST_SKIP() << "python3-segyio is not installed: the section files cannot be written";
    }
    static QString File(const char *AName) { return FDir->filePath(QString::fromLatin1(AName) + ".sgy"); }
    // segyio's samples of a file, trace after trace.
    static std::vector<double> SegyioSamples(const char *AName)
    {
        const QByteArray bytes = kvtest::readFile(FDir->filePath(QString::fromLatin1(AName) + ".f64"));
        std::vector<double> v(size_t(bytes.size()) / 8);
        std::memcpy(v.data(), bytes.constData(), v.size() * 8);
        return v;
    }
    static QTemporaryDir *FDir;
};
QTemporaryDir *SectionFiles::FDir = nullptr;

TEST_F(SectionFiles, SamplesAndStatisticsEqualSegyioForEveryTraceStep)
{
    struct Case
    {
        const char *Name;
        int Traces;
        int Samples;
        int Step;
        int Dt;
        int Delay;
    } cases[] = {
        {"located", 10, 250, 1, 4000, 0}, {"located", 10, 250, 3, 4000, 0},  {"located", 10, 250, 4, 4000, 0},
        {"negative", 4, 60, 1, 2000, 0},  {"delayed", 3, 200, 1, 4000, 100}, {"delayed", 3, 200, 5, 4000, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " step " + std::to_string(c.Step));
        const std::vector<double> all = SegyioSamples(c.Name);
        ASSERT_EQ(all.size(), size_t(c.Traces * c.Samples));
        TekSeisSection section;
        section.ReadSEGY(File(c.Name), c.Step, 1, true, false);
        const int kept = (c.Traces + c.Step - 1) / c.Step;
        ASSERT_EQ(section.GetNumberOfTraces(), kept);
        EXPECT_EQ(section.n1(), c.Samples);
        EXPECT_EQ(section.d1(), c.Dt);
        EXPECT_EQ(section.GetSampleInterval(), double(c.Dt));
        EXPECT_EQ(section.f1(), c.Delay);

        // The kept traces' samples (NaN as 0) and their statistics, computed here.
        std::vector<double> expected;
        double lo = MaxDouble, hi = -MaxDouble, mean = 0;
        for (int k = 0; k < kept; ++k) {
            const int t = k * c.Step;
            double sum = 0;
            int count = 0;
            for (int j = 0; j < c.Samples; ++j) {
                const double v = all[size_t(t * c.Samples + j)];
                expected.push_back(std::isnan(v) ? 0.0 : v);
                if (!std::isnan(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    sum += v;
                    ++count;
                }
            }
            mean += sum / count;
            if (QByteArray(c.Name) == "located")
                EXPECT_EQ(section.Traces()[size_t(k)]->TraceHeader().CDP(), 100 + t);
        }
        EXPECT_EQ(section.GetData(), expected);
        EXPECT_EQ(section.MinValue(), lo);
        EXPECT_EQ(section.MaxValue(), hi);
        EXPECT_NEAR(section.MeanValue(), mean / kept, 1e-12);
    }
}

TEST_F(SectionFiles, ExtentAndHeaderGetters)
{
    TekSeisSection located;
    located.ReadSEGY(File("located"), 1, 1, true, false);
    // Source coordinates with scalar -10.
    EXPECT_DOUBLE_EQ(located.MinX(), 5000.0);
    EXPECT_DOUBLE_EQ(located.MaxX(), 5090.0);
    EXPECT_DOUBLE_EQ(located.MinY(), 6973.0);
    EXPECT_DOUBLE_EQ(located.MaxY(), 7000.0);
    EXPECT_EQ(located.GetMinCdp(), 100);
    EXPECT_EQ(located.GetMaxCdp(), 109);
    EXPECT_EQ(located.GetMinCdpX(), 700);
    EXPECT_EQ(located.GetMaxCdpY(), 809);
    EXPECT_EQ(located.GetMinInline(), 7);
    EXPECT_EQ(located.GetMinCrossLine(), 30);
    EXPECT_EQ(located.GetMaxCrossLine(), 39);
    EXPECT_DOUBLE_EQ(located.GetMaxElevation(), 124.5);

    // Header-only mode: every trace, no samples, no value statistics, the extent
    // (here of the group coordinates) filled.
    TekSeisSection headers;
    headers.ReadHeaders(File("located"), true, true);
    ASSERT_EQ(headers.GetNumberOfTraces(), 10);
    EXPECT_EQ(headers.MinValue(), MaxDouble);
    EXPECT_EQ(headers.MaxValue(), -MaxDouble);
    EXPECT_DOUBLE_EQ(headers.MinX(), 9000.0);
    EXPECT_DOUBLE_EQ(headers.MaxX(), 9090.0);
    EXPECT_DOUBLE_EQ(headers.MinY(), 1000.0);
    EXPECT_DOUBLE_EQ(headers.MaxY(), 1090.0);
    for (const auto &t : headers.Traces())
        EXPECT_TRUE(t->TraceData().empty());
    EXPECT_EQ(headers.GetData(), std::vector<double>(2500, 0.0));

    // No positions, no CDP numbers, negative elevations and samples.
    TekSeisSection negative;
    negative.ReadSEGY(File("negative"), 1, 1, true, false);
    EXPECT_LT(negative.MaxValue(), 0.0);
    EXPECT_EQ(negative.MinX(), -300.0);
    EXPECT_EQ(negative.MaxX(), -279.0);
    EXPECT_EQ(negative.MinY(), 400.0);
    EXPECT_EQ(negative.MaxY(), 379.0);
    EXPECT_EQ(negative.GetMinCdp(), 1);
    EXPECT_EQ(negative.GetMaxCdp(), 4);
    EXPECT_EQ(negative.GetMinCrossLine(), 1);
    EXPECT_EQ(negative.GetMaxCrossLine(), 4);
    EXPECT_EQ(negative.GetMaxElevation(), 0.0);

    // Clear puts everything back to the start values.
    located.Clear();
    EXPECT_EQ(located.GetNumberOfTraces(), 0);
    EXPECT_EQ(located.MinValue(), MaxDouble);
    EXPECT_EQ(located.MaxCoordX(), -MaxDouble);
    EXPECT_EQ(located.n1(), 0);
    EXPECT_TRUE(located.GetData().empty());
    EXPECT_EQ(located.GetFirstTrace(), nullptr);
}

TEST_F(SectionFiles, UnreadableFilesAndTraceStepsAreErrors)
{
    TekSeisSection section;
    EXPECT_THROW(section.ReadSEGY(FDir->filePath("missing.sgy"), 1, 1, true, false), ESeisSegyError);
    EXPECT_THROW(section.ReadSEGY(File("located"), 0, 1, true, false), ESeisSegyError);
    // A file cut inside its last trace: the traces before it stay.
    const QString cut = FDir->filePath("cut.sgy");
    QFile::remove(cut);
    ASSERT_TRUE(QFile::copy(File("located"), cut));
    ASSERT_TRUE(QFile::resize(cut, 3600 + 9 * (240 + 1000) + 500));
    // The count from the size leaves the cut trace out.
    TekSeisSection partial;
    partial.ReadSEGY(cut, 1, 1, true, false);
    EXPECT_EQ(partial.GetNumberOfTraces(), 9);
}

// Time-to-depth by a direct computation of the depth sampling: v(t) at the
// sample times, depths of the time samples by the half-interval sums, and the
// time of each depth sample by linear inversion (straight rays outside).
struct TDirect
{
    int nz;
    double dz, fz;
    std::vector<double> Times;
};

double ModelVelocity(const std::vector<double> &T, const std::vector<double> &V, double t)
{
    if (T.empty())
        return 1500.0;
    if (t <= T.front())
        return V.front();
    if (t >= T.back())
        return V.back();
    for (size_t i = 0; i + 1 < T.size(); ++i)
        if (t >= T[i] && t <= T[i + 1])
            return V[i] + (t - T[i]) / (T[i + 1] - T[i]) * (V[i + 1] - V[i]);
    return V.back();
}

TDirect Direct(int nt, double dt, double ft, const std::vector<double> &T, const std::vector<double> &V)
{
    std::vector<double> v(static_cast<size_t>(nt)), z(static_cast<size_t>(nt));
    for (int i = 0; i < nt; ++i)
        v[size_t(i)] = ModelVelocity(T, V, i * dt);
    const double vmin = *std::min_element(v.begin(), v.end());
    const double vmax = *std::max_element(v.begin(), v.end());
    TDirect d;
    d.dz = vmin * dt / 2;
    d.nz = int(1 + (nt - 1) * dt * vmax / (2 * d.dz));
    d.fz = v[0] * ft / 2;
    z[0] = ft * v[0] / 2;
    for (int i = 1; i < nt; ++i)
        z[size_t(i)] = z[size_t(i - 1)] + dt * v[size_t(i - 1)] / 2;
    for (int iz = 0; iz < d.nz; ++iz) {
        const double depth = d.fz + iz * d.dz;
        double t;
        if (depth <= z[0])
            t = 2 * depth / v[0];
        else if (depth >= z.back())
            t = ft + (nt - 1) * dt + 2 * (depth - z.back()) / v.back();
        else {
            const size_t k = size_t(std::upper_bound(z.begin(), z.end(), depth) - z.begin()) - 1;
            t = ft + k * dt + (depth - z[k]) / (z[k + 1] - z[k]) * dt;
        }
        d.Times.push_back(t);
    }
    return d;
}

TEST_F(SectionFiles, TimeToDepthEqualsADirectComputation)
{
    struct Model
    {
        const char *Name;
        std::vector<double> T, V;
    } models[] = {
        {"default 1500", {}, {}},
        {"constant 2000", {0.0}, {2000.0}},
        {"gradient", {0.0, 0.3}, {1500.0, 2500.0}},
        {"held before and after", {0.1, 0.4, 0.6}, {1800.0, 1800.0, 3500.0}},
    };
    for (const char *file : {"located", "delayed"}) {
        for (const Model &m : models) {
            SCOPED_TRACE(std::string(file) + ", " + m.Name);
            TekSeisSection section;
            section.ReadSEGY(File(file), 1, 1, true, false);
            const int nt = section.n1();
            const double dt = section.GetSampleInterval() / 1e6;
            const double ft = section.f1() / 1000.0;
            const TDirect d = Direct(nt, dt, ft, m.T, m.V);
            section.ConvertToDepth(m.T, m.V);

            for (int i = 0; i < section.GetNumberOfTraces(); ++i) {
                const TekSeisSegyTrace &trace = *section.Traces()[size_t(i)];
                ASSERT_EQ(trace.TraceHeader().NumberOfSamples(), d.nz);
                ASSERT_EQ(int(trace.TraceData().size()), d.nz);
                EXPECT_EQ(trace.TraceHeader().Dt(), int(d.dz * 1000));
                EXPECT_EQ(trace.TraceHeader().DelayRecordingTime(), int(d.fz * 1000));
                // Inside the recorded times (away from the zero padding at the
                // ends) the depth sample is the signal at its time.
                int compared = 0;
                for (int iz = 0; iz < d.nz; ++iz) {
                    const double t = d.Times[size_t(iz)];
                    if (t < ft + 4 * dt || t > ft + (nt - 5) * dt)
                        continue;
                    if (QByteArray(file) == "located" && i == 2 && std::abs(t - 5 * dt) < 5 * dt)
                        continue; // the NaN sample (read as 0)
                    // The 8-point interpolator itself is good to about 0.2 % of
                    // the amplitude (its gain at low frequencies is 0.998).
                    EXPECT_NEAR(trace.TraceData()[size_t(iz)], Signal(i, t), 4e-3) << "depth sample " << iz;
                    ++compared;
                }
                EXPECT_GT(compared, d.nz / 3);
                // A NaN sample counts as 0: it spreads to no depth sample.
                EXPECT_TRUE(std::none_of(trace.TraceData().begin(), trace.TraceData().end(),
                                         [](double v) { return std::isnan(v); }));
            }
        }
    }
    // The default model on 1000 samples at 4 ms: 1000 depth samples, 3 m apart.
    const TDirect d = Direct(1000, 0.004, 0, {}, {});
    EXPECT_EQ(d.nz, 1000);
    TekSeisT2Z::TDepthSampling s;
    QString message;
    ASSERT_TRUE(TekSeisT2Z::DepthSampling(1000, 0.004, 0, {}, {}, s, message));
    EXPECT_EQ(s.nz, 1000);
    EXPECT_DOUBLE_EQ(s.dz, 3.0);
    for (int iz = 0; iz < s.nz; ++iz)
        ASSERT_NEAR(s.Times[size_t(iz)], iz * 0.004, 1e-12);
}

TEST_F(SectionFiles, BadVelocityModelsAndIntervalsAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *File;
        std::vector<double> T, V;
        const char *Message; // the start of the message
    } cases[] = {
        {"located", {0.0, 1.0}, {1500.0}, "number of t and v values must be equal"},
        {"located", {0.0, 0.5, 0.5}, {1500, 1600, 1700}, "Time must must increase monotonically in the velocity model"},
        {"located", {0.0, nan}, {1500, 1600}, "Time must must increase monotonically in the velocity model"},
        {"located", {0.0}, {0.0}, "every velocity of the model must be positive"},
        {"located", {0.0, 0.5}, {1500.0, -2000.0}, "every velocity of the model must be positive"},
        {"located", {0.0, 0.5}, {1500.0, nan}, "every velocity of the model must be positive"},
        {"located", {0.0}, {std::numeric_limits<double>::infinity()}, "every velocity of the model must be positive"},
        // A velocity range so wide that a depth trace would not fit its header.
        {"located", {0.0, 0.1}, {1.0, 1e6}, "the depth traces would need"},
        // A depth step below what the sample interval field can hold.
        {"located", {0.0}, {0.1}, "the depth step"},
        {"nointerval", {}, {}, "the sample interval must be positive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message);
        TekSeisSection section;
        section.ReadSEGY(File(c.File), 1, 1, true, false);
        const std::vector<double> before = section.GetData();
        const int samples = section.n1();
        try {
            section.ConvertToDepth(c.T, c.V);
            ADD_FAILURE() << "converted";
        } catch (const ESeisDepthConversionError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(c.Message))) << e.Message().toStdString();
        }
        EXPECT_EQ(section.GetData(), before);
        EXPECT_EQ(section.n1(), samples);
    }
    TekSeisSection empty;
    try {
        empty.ConvertToDepth({}, {});
        ADD_FAILURE() << "converted";
    } catch (const ESeisDepthConversionError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot get the first trace"));
    }
}

// A big-endian IEEE-float file whose second trace is shorter than the first:
// 20, 12 and 20 samples, with padding so that the size gives three traces.
QByteArray ShortTraceFile(const std::vector<std::vector<float>> &ATraces)
{
    QByteArray b(3200, '\x40');
    b.append(QByteArray(400, '\0'));
    auto put16 = [&b](qsizetype at, int v) {
        b[at] = char((v >> 8) & 0xFF);
        b[at + 1] = char(v & 0xFF);
    };
    put16(3200 + 16, 4000);
    put16(3200 + 20, int(ATraces.front().size()));
    put16(3200 + 24, 5);
    qsizetype padding = 0;
    for (const std::vector<float> &t : ATraces) {
        const qsizetype at = b.size();
        b.append(QByteArray(240, '\0'));
        put16(at + 114, int(t.size()));
        put16(at + 116, 4000);
        for (const float v : t) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, 4);
            for (int k = 3; k >= 0; --k)
                b.append(char((bits >> (8 * k)) & 0xFF));
        }
        padding += qsizetype(ATraces.front().size() - t.size()) * 4;
    }
    b.append(QByteArray(padding, '\0'));
    return b;
}

TEST(SeisSection, TracesShorterThanTheFirstAreReadByTheirOwnLength)
{
    std::vector<std::vector<float>> traces(3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < (i == 1 ? 12 : 20); ++j)
            traces[size_t(i)].push_back(float(Signal(i, j * 0.004) + 100 * i));
    // The short trace's own last sample differs from what follows in the file.
    QTemporaryDir dir;
    const QString path = dir.filePath("short.sgy");
    ASSERT_TRUE(kvtest::writeFile(path, ShortTraceFile(traces)));

    TekSeisSection section;
    section.ReadSEGY(path, 1, 1, true, false);
    ASSERT_EQ(section.GetNumberOfTraces(), 3);
    const std::vector<double> data = section.GetData();
    ASSERT_EQ(data.size(), 60u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 20; ++j)
            EXPECT_EQ(data[size_t(i * 20 + j)], j < int(traces[size_t(i)].size()) ? traces[size_t(i)][size_t(j)] : 0.0)
                << "trace " << i << " sample " << j;

    // Depth conversion of the short trace uses its own 12 samples: where the
    // interpolator sees only them it matches a full trace of the same start.
    TekSeisSection full;
    std::vector<std::vector<float>> same = traces;
    same[1].resize(20);
    for (int j = 12; j < 20; ++j)
        same[1][size_t(j)] = 12345.0f;
    const QString fullPath = dir.filePath("full.sgy");
    ASSERT_TRUE(kvtest::writeFile(fullPath, ShortTraceFile(same)));
    full.ReadSEGY(fullPath, 1, 1, true, false);
    section.ConvertToDepth({0.0}, {1500.0});
    full.ConvertToDepth({0.0}, {1500.0});
    const std::span<const float> shortDepth = section.Traces()[1]->TraceData();
    const std::span<const float> fullDepth = full.Traces()[1]->TraceData();
    ASSERT_EQ(shortDepth.size(), 20u);
    // Constant velocity: depth sample k is time sample k.
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(shortDepth[size_t(k)], traces[1][size_t(k)], 1e-9) << k;
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(shortDepth[size_t(k)], fullDepth[size_t(k)]) << k;
    for (int k = 12; k < 20; ++k)
        EXPECT_EQ(shortDepth[size_t(k)], 0.0) << k;
}

// A big-endian IBM-float file of several megabytes whose traces are 700, 1000
// and 1300 samples long (the binary header says 1000; the lengths even out so
// that the size gives the trace count), each trace's CDP its number.
QByteArray MixedLengthIbmFile(int ATraces, int ALastTraceSamples)
{
    QByteArray b(3200, '\x40');
    b.append(QByteArray(400, '\0'));
    auto put = [&b](qsizetype at, std::uint32_t v, int ABytes) {
        for (int i = 0; i < ABytes; ++i)
            b[at + i] = char((v >> (8 * (ABytes - 1 - i))) & 0xFF);
    };
    put(3200 + 16, 4000, 2);
    put(3200 + 20, 1000, 2);
    put(3200 + 24, 1, 2);
    std::uint32_t state = 12345;
    for (int t = 0; t < ATraces; ++t) {
        const int n = t == ATraces - 1 ? ALastTraceSamples : (t % 10 == 3 ? 700 : (t % 10 == 7 ? 1300 : 1000));
        const qsizetype at = b.size();
        b.append(QByteArray(240 + 4 * n, '\0'));
        put(at + 20, std::uint32_t(t), 4);
        put(at + 114, std::uint32_t(n), 2);
        for (int j = 0; j < n; ++j) {
            state = state * 1664525u + 1013904223u;
            // Sign, an exponent around 16^0 and a random fraction.
            put(at + 240 + 4 * j, (state & 0x80000000u) | ((0x3E + (state >> 28) % 5) << 24) | (state >> 4 & 0xFFFFFF),
                4);
        }
    }
    return b;
}

// The section reads its file in large blocks: every trace, wherever it falls
// across the blocks, has the samples, header and statistics that reading the
// file trace by trace gives, at every trace step; a last trace longer than the
// file holds is an error, not a short trace.
TEST(SeisSection, BlockReadEqualsTheTraceByTraceRead)
{
    constexpr int Traces = 1500;
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.sgy");
    const QByteArray bytes = MixedLengthIbmFile(Traces, 1000);
    ASSERT_GT(bytes.size(), 6 << 20);
    ASSERT_TRUE(kvtest::writeFile(path, bytes));

    std::vector<TekSeisSegyTrace> one(Traces);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        f.seek(3600);
        for (TekSeisSegyTrace &t : one)
            t.Read(&f, false, true, 1, 1, false, 1000);
        EXPECT_EQ(f.pos(), f.size());
    }
    for (const int step : {1, 7}) {
        SCOPED_TRACE("step " + std::to_string(step));
        TekSeisSection section;
        section.ReadSEGY(path, step, 1, true, false);
        ASSERT_EQ(section.GetNumberOfTraces(), (Traces + step - 1) / step);
        double lo = MaxDouble, hi = -MaxDouble, mean = 0;
        for (int k = 0; k < section.GetNumberOfTraces(); ++k) {
            const TekSeisSegyTrace &want = one[size_t(k * step)];
            const TekSeisSegyTrace &got = *section.Traces()[size_t(k)];
            ASSERT_EQ(got.TraceHeader().CDP(), k * step);
            const std::span<const float> a = got.TraceData(), b = want.TraceData();
            ASSERT_EQ(a.size(), b.size()) << "trace " << k * step;
            EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "trace " << k * step;
            EXPECT_EQ(got.MinValue(), want.MinValue());
            EXPECT_EQ(got.MaxValue(), want.MaxValue());
            EXPECT_EQ(got.MeanValue(), want.MeanValue());
            lo = std::min(lo, want.MinValue());
            hi = std::max(hi, want.MaxValue());
            mean += want.MeanValue();
        }
        EXPECT_EQ(section.MinValue(), lo);
        EXPECT_EQ(section.MaxValue(), hi);
        EXPECT_NEAR(section.MeanValue(), mean / section.GetNumberOfTraces(), 1e-12);
    }

    const QString cut = dir.filePath("cut.sgy");
    ASSERT_TRUE(kvtest::writeFile(cut, MixedLengthIbmFile(Traces, 1300).chopped(1200)));
    TekSeisSection section;
    try {
        section.ReadSEGY(cut, 1, 1, true, false);
        ADD_FAILURE() << "read";
    } catch (const ESeisSegyError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ends after the end of the file")))
            << e.Message().toStdString();
    }
}

TEST(SeisNumerics, InterpolationRoutines)
{
    EXPECT_EQ(TSUUtils::dsinc(0.0), 1.0);
    EXPECT_NEAR(TSUUtils::dsinc(1.0), 0.0, 1e-15);
    EXPECT_NEAR(TSUUtils::dsinc(0.5), 2 / std::numbers::pi, 1e-15);

    // intlin: inside, before, after, at the last point, decreasing abscissae.
    struct Case
    {
        std::vector<double> X, Y;
        double At, Expected;
    } cases[] = {
        {{0, 1}, {10, 20}, 0.5, 15}, {{0, 1}, {10, 20}, -1, -7},         {{0, 1}, {10, 20}, 2, 99},
        {{0, 1}, {10, 20}, 1, 20},   {{0, 1, 3}, {0, 10, 30}, 2, 20},    {{3, 1, 0}, {30, 10, 0}, 2, 20},
        {{5}, {42}, 5, 42},          {{0, 2, 4, 8}, {0, 1, 0, 4}, 6, 2},
    };
    for (const Case &c : cases) {
        std::vector<double> out(1);
        TSUUtils::intlin(c.X, c.Y, -7, 99, {c.At}, out);
        EXPECT_DOUBLE_EQ(out[0], c.Expected) << "at " << c.At;
    }
    std::vector<double> wrong(2);
    EXPECT_THROW(TSUUtils::intlin({0, 1}, {0, 1}, 0, 0, {0.5}, wrong), EInvalidArgument);

    // xindex from any start on increasing and decreasing arrays.
    const std::vector<double> up{0, 1, 2, 4, 8, 16, 32};
    const std::vector<double> down(up.rbegin(), up.rend());
    for (int start : {-5, 0, 3, 6, 40}) {
        int index = start;
        EXPECT_EQ(TSUUtils::xindex(int(up.size()), up.data(), 5.0, index), 3);
        index = start;
        EXPECT_EQ(TSUUtils::xindex(int(down.size()), down.data(), 5.0, index), 2);
    }

    // stoepd solves the Toeplitz system.
    const double r[4] = {4, 1, 0.5, 0.25};
    const double g[4] = {1, 2, 3, 4};
    double f[4], a[4];
    TSUUtils::stoepd(4, r, g, f, a);
    for (int i = 0; i < 4; ++i) {
        double s = 0;
        for (int j = 0; j < 4; ++j)
            s += r[std::abs(i - j)] * f[j];
        EXPECT_NEAR(s, g[i], 1e-12);
    }
    // mksinc against the least-squares system solved by elimination here.
    for (const double d : {0.25, 0.5, 0.9}) {
        const double fmax = 0.066 + 0.265 * std::log(8.0);
        double m[8][9];
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j)
                m[i][j] = TSUUtils::dsinc(fmax * std::abs(i - j));
            m[i][8] = TSUUtils::dsinc(fmax * (4 - i + d - 1));
        }
        for (int c = 0; c < 8; ++c)
            for (int i = c + 1; i < 8; ++i) {
                const double q = m[i][c] / m[c][c];
                for (int j = c; j < 9; ++j)
                    m[i][j] -= q * m[c][j];
            }
        double expected[8];
        for (int i = 7; i >= 0; --i) {
            double s = m[i][8];
            for (int j = i + 1; j < 8; ++j)
                s -= m[i][j] * expected[j];
            expected[i] = s / m[i][i];
        }
        double got[8];
        TSUUtils::mksinc(d, 8, got);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << "shift " << d << " coefficient " << i;
    }
    // mksinc without a shift is the unit impulse at the centre.
    double sinc[8];
    TSUUtils::mksinc(0.0, 8, sinc);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(sinc[i], i == 3 ? 1.0 : 0.0, 1e-12);

    // yxtoxy inverts y = x^2 + x on x = 0 .. 2 (step 0.25).
    std::vector<double> y;
    for (int i = 0; i <= 8; ++i)
        y.push_back(0.25 * i * 0.25 * i + 0.25 * i);
    std::vector<double> x(9);
    TSUUtils::yxtoxy(9, 0.25, 0, y.data(), 9, 1.0, -1.0, -5, 5, x.data());
    EXPECT_EQ(x[0], -5); // y = -1, below
    EXPECT_EQ(x[1], 0);  // y = 0, the first sample
    for (int j = 2; j < 7; ++j) {
        const double yj = j - 1.0;
        const double exact = (-1 + std::sqrt(1 + 4 * yj)) / 2;
        EXPECT_NEAR(x[size_t(j)], exact, 0.01) << yj;
    }
    EXPECT_DOUBLE_EQ(x[7], 2.0); // y = 6, the last sample
    EXPECT_EQ(x[8], 5);          // y = 7, above
}

TEST(SeisNumerics, EightPointSincInterpolation)
{
    // Samples of a smooth function; values between them and on them.
    const int n = 64;
    const double dx = 0.5, fx = 3.0;
    auto fn = [](double x) { return std::cos(0.3 * x) + 0.2 * std::sin(0.11 * x); };
    std::vector<double> yin;
    for (int i = 0; i < n; ++i)
        yin.push_back(fn(fx + i * dx));
    std::vector<double> xout, yout;
    for (double x = fx + 5 * dx; x < fx + (n - 6) * dx; x += 0.173)
        xout.push_back(x);
    xout.push_back(fx + 10 * dx);
    yout.resize(xout.size());
    TekSeisInt8r::ints8r(n, dx, fx, yin.data(), -1, 2, int(xout.size()), xout.data(), yout.data());
    for (size_t i = 0; i < xout.size(); ++i)
        EXPECT_NEAR(yout[i], fn(xout[i]), 2.5e-3) << xout[i];
    EXPECT_NEAR(yout.back(), yin[10], 1e-14);
    // Far outside the samples: the end values.
    const double outside[2] = {fx - 20 * dx, fx + (n + 20) * dx};
    double edge[2];
    TekSeisInt8r::ints8r(n, dx, fx, yin.data(), -1, 2, 2, outside, edge);
    EXPECT_NEAR(edge[0], -1.0, 1e-9);
    EXPECT_NEAR(edge[1], 2.0, 1e-9);
}

} // namespace
