/*
 * Keeps a seismic panel, stored trace after trace, together with the window of it that is shown,
 * and answers questions about pixels, samples and values. SetData supplies the panel and resets
 * the window, SetViewport narrows it, and the pixel methods translate through that window. Lookups
 * by data coordinates go through IndexAt, which stays inside the panel. Changes to data or view
 * set FImageOutdated. Bad input to SetData raises ESeisPlotError, while applyGain shows a warning
 * and returns false.
 */
#include "ekSPActor.h"

#include "kvUserQuestion.h"

#include <algorithm>
#include <cmath>

void TekSPActor::SetData(std::shared_ptr<std::vector<double>> pData, const std::vector<double> &, double, int pN1,
                         double pF1, double pD1, int pN2, double pF2, double pD2)
{
    // All checks come before the first assignment, so a refused call keeps the earlier data. The
    // negated form refuses NaN too.
    if (!(pD1 > 0) || !(pD2 > 0))
        throw ESeisPlotError(
            QStringLiteral("The sample interval (%1) and the trace interval (%2) must be positive").arg(pD1).arg(pD2));
    if (pN1 < 0 || pN2 < 0)
        throw ESeisPlotError(QStringLiteral("Negative sample or trace count (%1, %2)").arg(pN1).arg(pN2));
    // Widened before multiplying: 50000 traces of 50000 samples make 2500000000, which is more
    // than an int can hold.
    const qsizetype need = qsizetype(pN1) * qsizetype(pN2);
    // An empty panel may come without data; a larger vector than needed is accepted.
    if (need > 0 && (!pData || qsizetype(pData->size()) < need))
        throw ESeisPlotError(QStringLiteral("%1 traces of %2 samples need %3 values, the data hold %4")
                                 .arg(pN2)
                                 .arg(pN1)
                                 .arg(need)
                                 .arg(pData ? qsizetype(pData->size()) : 0));
    // The vector is shared, not copied, so applyGain changes the values for every other holder as
    // well.
    FData = std::move(pData);
    FN1 = pN1;
    FF1 = pF1;
    FD1 = pD1;
    FN2 = pN2;
    FF2 = pF2;
    FD2 = pD2;
    // The window goes back to the whole panel, and a viewport set earlier is lost.
    FBufferMinTWT = FF1;
    FBufferMaxTWT = GetMaxTWT();
    FBufferMinTrace = FF2;
    FBufferMaxTrace = GetMaxTrace();
    FImageOutdated = true;
}

void TekSPActor::SetViewport(int x, int y, int width, int height, double xmin, double xmax, double ymin, double ymax)
{
    FPixelX = x;
    FPixelY = y;
    FPixelWidth = width;
    FPixelHeight = height;
    // In style 1 time runs along x and traces along y; in other styles it is the reverse.
    if (FStyle == 1) {
        FBufferMinTWT = xmin;
        FBufferMaxTWT = xmax;
        FBufferMinTrace = ymin;
        FBufferMaxTrace = ymax;
    } else {
        FBufferMinTWT = ymin;
        FBufferMaxTWT = ymax;
        FBufferMinTrace = xmin;
        FBufferMaxTrace = xmax;
    }
    FImageOutdated = true;
}

// Leaves the data window and the pixel origin alone, so the same part of the panel is drawn at a
// new size.
void TekSPActor::SetPixelSize(int width, int height)
{
    FPixelWidth = width;
    FPixelHeight = height;
    FImageOutdated = true;
}

int TekSPActor::GetTraceSequenceNo(int PixX) const
{
    // Avoids a division by zero before a size has been set.
    if (FPixelWidth <= 0)
        return 0;
    return int(std::lround((FBufferMinTrace + (FBufferMaxTrace - FBufferMinTrace) / FPixelWidth * PixX) / FD2));
}

int TekSPActor::GetTraceNo(int PixX) const
{
    return int(std::lround(GetTraceSequenceNo(PixX) * FD2)) + 1;
}

int TekSPActor::GetSampleNo(int PixY) const
{
    if (FPixelHeight <= 0)
        return 0;
    // With a window from 0 to 2 s over 500 pixels and a step of 0.004 s, pixel 100 is at 0.4 s,
    // which is sample 100.
    return int(std::lround((FBufferMinTWT + PixY * (FBufferMaxTWT - FBufferMinTWT) / FPixelHeight) / FD1));
}

double TekSPActor::GetTWT(int PixY) const
{
    // The time of the nearest sample, not of the pixel itself, so it moves in steps of FD1.
    return GetSampleNo(PixY) * FD1;
}

double TekSPActor::GetTraceAt(int PixX) const
{
    if (FPixelWidth <= 0)
        return FBufferMinTrace;
    const double x = FBufferMinTrace + (FBufferMaxTrace - FBufferMinTrace) / FPixelWidth * PixX;
    // Snaps to the trace grid, which starts at FF2: with FF2 1 and FD2 2, position 4.2 gives 5.
    // The result is not limited to existing traces.
    return FF2 + std::round((x - FF2) / FD2) * FD2;
}

qsizetype TekSPActor::IndexAt(double x1_cdp, double x2_twt) const
{
    // Each axis limited on its own: a time past the end of a trace stays on
    // that trace's last sample instead of running into the next trace.
    const double s = std::clamp(std::round((x2_twt - FF1) / FD1), 0.0, double(FN1 - 1));
    // Callers must make sure that both counts are at least 1, as clamp needs a lower bound no
    // greater than the upper. Limiting the doubles first keeps far-off positions from overflowing
    // the cast.
    const double t = std::clamp(std::round((x1_cdp - FF2) / FD2), 0.0, double(FN2 - 1));
    // With 1000 samples per trace, trace 2 and a time past the end give 999 + 2 * 1000 = 2999.
    return qsizetype(s) + qsizetype(t) * FN1;
}

double TekSPActor::getDataAt(double x1_cdp, double x2_twt) const
{
    if (!FData || FN1 <= 0 || FN2 <= 0)
        return 0.0;
    return (*FData)[size_t(IndexAt(x1_cdp, x2_twt))];
}

int TekSPActor::getTraceAt(double x1_cdp, double x2_twt) const
{
    if (FN1 <= 0 || FN2 <= 0)
        return 0;
    // Dividing by the trace length drops the sample part: 2999 / 1000 is trace 2, counted from 0.
    return int(IndexAt(x1_cdp, x2_twt) / FN1);
}

double TekSPActor::getMinimumDataValue() const
{
    // From the data themselves: no fixed start value that large data could pass.
    double result = std::numeric_limits<double>::quiet_NaN();
    if (FData)
        for (qsizetype i = 0, n = qsizetype(FN1) * FN2; i < n; ++i) {
            const double v = (*FData)[size_t(i)];
            // A comparison with NaN is false, so the first real number replaces the NaN start and
            // NaN samples are skipped: NaN, 3, -1 gives -1.
            if (!(v >= result))
                result = std::isnan(v) ? result : v;
        }
    // Still NaN means that there was no data or nothing but NaN; callers then get 0.
    return std::isnan(result) ? 0.0 : result;
}

double TekSPActor::getMaximumDataValue() const
{
    double result = std::numeric_limits<double>::quiet_NaN();
    if (FData)
        for (qsizetype i = 0, n = qsizetype(FN1) * FN2; i < n; ++i) {
            const double v = (*FData)[size_t(i)];
            if (!(v <= result))
                result = std::isnan(v) ? result : v;
        }
    return std::isnan(result) ? 0.0 : result;
}

namespace {

// Automatic gain control of one series with the half window iwagc.
void Agc(double *data, qsizetype n, qsizetype iwagc, std::vector<double> &out)
{
    if (n <= 0)
        return;
    // Results go to a separate buffer because the running sum still needs the unscaled samples
    // behind the current one.
    out.assign(size_t(n), 0.0);
    auto scaled = [](double v, double sum, double m) {
        const double rms = sum / m;
        // A silent window gives 0 instead of a division by zero, as does a sum that rounding has
        // pushed slightly below zero. A value of 6 in a window with mean square 4 becomes 3.
        return rms <= 0.0 ? 0.0 : v / std::sqrt(rms);
    };
    double sum = 0;
    for (qsizetype i = 0; i <= iwagc && i < n; ++i)
        sum += data[i] * data[i];
    double m = double(2 * iwagc + 1);
    out[0] = scaled(data[0], sum, m);
    // Ramping on.
    qsizetype i = 1;
    for (; i <= iwagc && i < n; ++i) {
        if (i + iwagc < n)
            sum += data[i + iwagc] * data[i + iwagc];
        m += 1;
        out[size_t(i)] = scaled(data[i], sum, m);
    }
    // The full window.
    for (; i <= n - iwagc - 1; ++i) {
        // The sum is carried along, so the cost does not grow with the window. With iwagc 2,
        // sample 5 adds sample 7 and drops sample 2, leaving 3 to 7.
        sum += data[i + iwagc] * data[i + iwagc];
        sum -= data[i - iwagc] * data[i - iwagc];
        out[size_t(i)] = scaled(data[i], sum, m);
    }
    // Ramping off.
    for (; i < n; ++i) {
        // Near the end nothing new enters the window; samples only leave it.
        if (i - iwagc >= 0)
            sum -= data[i - iwagc] * data[i - iwagc];
        m -= 1;
        out[size_t(i)] = m > 0 ? scaled(data[i], sum, m) : 0.0;
    }
    std::copy(out.begin(), out.end(), data);
}

bool Refuse(const QString &AText)
{
    // Returning false here lets each check warn and leave applyGain in one statement.
    AskUser(AText, TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return false;
}

} // namespace

bool TekSPActor::applyGain(int panel, double tpow, double epow, double gpow, bool agc, bool gagc, double wagc,
                           double trap, double clip, double qclip, bool qbal, bool pbal, bool mbal, bool maxbal,
                           double scale, double bias, bool jon)
{
    // The messages keep the two characters backslash and n as they are.
    if (trap < 0)
        return Refuse(QString::asprintf("trap = %f, must be positive.\\nGain will not be applied.", trap));
    if (clip < 0)
        return Refuse(QString::asprintf("clip = %f, must be positive.\\nGain will not be applied.", clip));
    if (qclip < 0 || qclip > 1)
        return Refuse(QString::asprintf("qclip = %f, must be between 0 and 1.\\nGain will not be applied.", qclip));
    qsizetype iwagc = 0;
    if (agc || gagc) {
        // The window length in whole samples: 0.5 s at 0.004 s is 125, which gives a half window
        // of 62. A window shorter than one sample is refused.
        const double n = std::trunc(wagc / FD1);
        if (!(n > 0))
            return Refuse(QString::asprintf(
                "wagc=%g must be positive and larger than samplingrate %g.\\nGain will not be applied.", wagc, FD1));
        if (n > FN1)
            return Refuse(QString::asprintf("wagc=%g too long for trace.\\nGain will not be applied.", wagc));
        iwagc = qsizetype(n) / 2;
    }
    if (jon) {
        // Sets the defaults of the joint options; none of them is applied here.
        tpow = 2;
        gpow = 0.5;
        qclip = 0.95;
    }
    Q_UNUSED(tpow)
    Q_UNUSED(gpow)
    if (agc && FData && FN1 > 0 && FN2 > 0) {
        std::vector<double> work;
        // Panel 0 scales each trace by itself. Other values treat the panel as one long series, so
        // windows near a trace's ends reach into its neighbours.
        if (panel == 0) {
            for (int t = 0; t < FN2; ++t)
                Agc(FData->data() + qsizetype(t) * FN1, FN1, iwagc, work);
        } else {
            Agc(FData->data(), qsizetype(FN1) * FN2, iwagc, work);
        }
        FImageOutdated = true;
    }
    return true;
}
