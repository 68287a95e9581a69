#include "ekSPColor.h"

#include "kvColor.h"

#include <QImage>

#include <algorithm>
#include <cmath>

TekSPColor::TekSPColor()
{
    FColorScale.InitPredefined(QStringLiteral("Seismic Gray Scale"));
}

void TekSPColor::SetColorScale(const TqmColorScale *AScale)
{
    FColorScale.Assign(AScale);
    FImageOutdated = true;
}

void TekSPColor::SetData(std::shared_ptr<std::vector<double>> pData, const std::vector<double> &pDepths,
                         double pMaxPixelDepths, int pN1, double pF1, double pD1, int pN2, double pF2, double pD2)
{
    TekSPActor::SetData(std::move(pData), pDepths, pMaxPixelDepths, pN1, pF1, pD1, pN2, pF2, pD2);
    FDepths = pDepths;
    FMaxPixelDepth = std::max(0.0, pMaxPixelDepths);
}

int TekSPColor::GetSampleNo(int PixY) const
{
    return TekSPActor::GetSampleNo(PixY);
}

namespace {

QRgb Rgb(TColor c)
{
    return qRgb(kv::redOf(c), kv::greenOf(c), kv::blueOf(c));
}

} // namespace

void TekSPColor::Paint(QImage &ACanvas)
{
    FImageOutdated = false;
    const int W = std::min(FPixelWidth, ACanvas.width() - FPixelX);
    const int H = std::min(FPixelHeight, ACanvas.height() - FPixelY);
    if (W <= 0 || H <= 0 || !FData || FN1 <= 0 || FN2 <= 0)
        return;
    if (ACanvas.format() != QImage::Format_RGB32 && ACanvas.format() != QImage::Format_ARGB32)
        ACanvas = ACanvas.convertToFormat(QImage::Format_RGB32);
    const double a = (FBufferMaxTrace - FBufferMinTrace) / FPixelWidth;
    const double c = (FBufferMaxTWT - FBufferMinTWT) / FPixelHeight;
    const QRgb zero = Rgb(FColorScale.GetColor(0.0));
    const int maxDepth = int(FMaxPixelDepth);

    // Per column: the first value of its trace and its depth offset.
    std::vector<qsizetype> traceStart(static_cast<size_t>(W));
    std::vector<int> depth(static_cast<size_t>(W));
    for (int k = 0; k < W; ++k) {
        const double x = FBufferMinTrace + k * a;
        const double number = std::trunc((x - FF2) / FD2);
        const double d = number >= 0 && number < double(FDepths.size()) ? FDepths[size_t(number)] : 0.0;
        depth[size_t(k)] = std::isfinite(d) ? std::max(0, int(d)) : 0;
        const double t = std::clamp(std::round((x - FF2) / FD2), 0.0, double(FN2 - 1));
        traceStart[size_t(k)] = qsizetype(t) * FN1;
    }
    // Per row of data (j = 0, 1, ...): the sample of time BufferMinTWT + j c.
    std::vector<qsizetype> sample(size_t(H) + 1);
    for (int j = 0; j <= H; ++j)
        sample[size_t(j)] =
            qsizetype(std::clamp(std::round((FBufferMinTWT + j * c - FF1) / FD1), 0.0, double(FN1 - 1)));

    // Column by column: each column reads its own trace's samples in order,
    // which keeps the reads of a large section in the cache.
    const double *data = FData->data();
    const qsizetype stride = ACanvas.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *origin = reinterpret_cast<QRgb *>(ACanvas.bits()) + qsizetype(FPixelY) * stride + FPixelX;
    for (int k = 0; k < W; ++k) {
        const int D = depth[size_t(k)];
        const double *trace = data + traceStart[size_t(k)];
        QRgb *pixel = origin + k;
        // The same trace and depth as the column before: the same pixels.
        if (k > 0 && traceStart[size_t(k)] == traceStart[size_t(k) - 1] && D == depth[size_t(k) - 1]) {
            for (int r = 0; r < H; ++r, pixel += stride)
                pixel[0] = pixel[-1];
            continue;
        }
        for (int r = 0; r < H; ++r, pixel += stride) {
            // The depth mask: above the trace's start and below its end.
            if (r <= D || r > H + D - maxDepth)
                *pixel = zero;
            else
                *pixel = Rgb(FColorScale.GetColor(trace[sample[size_t(r - D - 1)]]));
        }
    }
}
