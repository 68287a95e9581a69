// Pictures of grids: node values to colours (colour scale, symbol list or grey)
// written row by row into image scanlines, in parallel where nothing of the
// caller is called back.
#include "kvUserQuestion.h"
#include "kvLog.h"
#include "qmGrid.h"

#include "qmColorScale.h"
#include "qmSymbols.h"
#include "qmUtils.h"

#include <kvColor.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A system colour is resolved to a plain one before its channels are read. qRgb sets alpha to 255,
// so the result can go straight into a Format_RGB32 scanline.
inline QRgb toRgb(TColor c)
{
    const TColor plain = kv::isSystemColor(c) ? kv::colorToRGB(c) : c;
    return qRgb(kv::redOf(plain), kv::greenOf(plain), kv::blueOf(plain));
}

// Value to colour for one picture: colour scale first, then symbols, else grey.
class TValueColors
{
public:
    // Both pointers are kept, not copied, so the scale and the symbols must outlive this object.
    // The table is built only when there is no scale, because Color() would never reach it
    // otherwise.
    TValueColors(const TqmColorScale *AScale, const TqmSymbols *ASymbols, double AMin, double ARange)
        : FScale(AScale), FSymbols(ASymbols), FMin(AMin), FRange(ARange)
    {
        if (!FScale && FSymbols && FSymbols->Count() > 0) {
            // A table over the symbols' value range answers each node without a search.
            const std::int64_t lo = FSymbols->MinValue(), hi = FSymbols->MaxValue();
            // The span is capped at 2^20 codes, which is at most 4 MB of QRgb entries. With a
            // wider span FLut stays empty and Color() asks the symbols for each value. Codes from
            // 3 to 7 give five entries, and code 5 is then read at index 2.
            if (hi >= lo && hi - lo < (1 << 20)) {
                FLutMin = lo;
                FLut.resize(size_t(hi - lo + 1));
                for (std::int64_t v = lo; v <= hi; ++v)
                    FLut[size_t(v - lo)] = toRgb(FSymbols->GetColor(std::int32_t(v)));
            }
            FWhite = toRgb(clWhite);
        }
    }

    // One object serves all the row threads at once, so this method must go on reading the members
    // without changing them.
    QRgb Color(double v) const
    {
        if (FScale)
            return toRgb(FScale->GetColor(v));
        if (FSymbols) {
            // Class codes are rounded, halves to even.
            const double r = std::nearbyint(v);
            // The test is written as a negated range so that NaN fails it too and comes out white.
            // Converting NaN or a number beyond 32 bits to an integer would be undefined.
            if (!(r >= -2147483648.0 && r <= 2147483647.0))
                return FWhite;
            const std::int64_t code = std::int64_t(r);
            if (!FLut.empty()) {
                const std::int64_t k = code - FLutMin;
                return (k >= 0 && k < std::int64_t(FLut.size())) ? FLut[size_t(k)] : FWhite;
            }
            return toRgb(FSymbols->GetColor(std::int32_t(code)));
        }
        // Grey: values outside the range are held at black or white.
        int level = 255;
        // A grid with a single value has a range of 0 and is painted white, which also avoids the
        // division. With minimum 10 and range 40, the value 20 gives 63.75, cut to grey level 63.
        if (FRange > 0) {
            const double t = std::trunc((v - FMin) / FRange * 255.0);
            level = t <= 0 ? 0 : (t >= 255 ? 255 : int(t));
        }
        return qRgb(level, level, level);
    }

private:
    const TqmColorScale *FScale;
    const TqmSymbols *FSymbols;
    double FMin;
    double FRange;
    std::vector<QRgb> FLut;
    std::int64_t FLutMin = 0;
    QRgb FWhite = 0xFFFFFFFF;
};

// The last pixel column and row lie exactly on MaxX and MaxY, where the
// triangle lookup finds no cell: the triangle is found a hair inside and its
// plane is taken at the exact position.
double EdgeValue(const TGrid &AGrid, double x, double y, double z, double dX, double dY, bool lastColumn, bool lastRow)
{
    // The shift is one millionth of a pixel step and serves only the triangle lookup. The height
    // further down uses the unshifted x and y.
    const double xs = lastColumn ? x - 1e-6 * dX : x;
    const double ys = lastRow ? y - 1e-6 * dY : y;
    double px[3], py[3], pz[3];
    if (!AGrid.GetInterpolationTriangle(xs, ys, z, px, py, pz))
        return AGrid.BlankValue();
    // Two edges from the first corner, whose cross product is the normal of the triangle's plane.
    const double ax = px[1] - px[0], ay = py[1] - py[0], az = pz[1] - pz[0];
    const double bx = px[2] - px[0], by = py[2] - py[0], bz = pz[2] - pz[0];
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    // A zero nz means the triangle has no area seen from above, so its plane has no single height
    // at x, y. The node counts as blank instead of dividing by zero.
    if (nz == 0)
        return AGrid.BlankValue();
    // Solves the plane equation for z. Corners (0,0,10), (1,0,12) and (0,1,14) give the normal
    // (-2,-4,1), so at (1, 0.5) the result is 10 + 4 = 14.
    return pz[0] - (nx * (x - px[0]) + ny * (y - py[0])) / nz;
}

// Runs APaintRow(i) for every row, on several threads when allowed and worth it.
template <typename F> void forEachRow(int AHeight, qint64 APixels, bool AParallel, F &&APaintRow)
{
    // hardware_concurrency() may return 0 when the count is unknown, hence the lower bound of 1.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Below 250000 pixels, for instance under 500 by 500, the rows run in ascending order on the
    // calling thread, and an exception leaves directly.
    if (!AParallel || cores < 2 || APixels < 250000 || AHeight < 2) {
        for (int i = 0; i < AHeight; ++i)
            APaintRow(i);
        return;
    }
    // The next row not yet taken, shared by all workers. Each fetch_add claims a block of 16 rows,
    // so no row is painted twice. A height of 40 is split into 0-15, 16-31 and 32-39.
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&]() {
        try {
            for (int i = next.fetch_add(16); i < AHeight; i = next.fetch_add(16))
                for (int k = i; k < std::min(i + 16, AHeight); ++k)
                    APaintRow(k);
        } catch (...) {
            // Handed to the calling thread, which rethrows it.
            std::lock_guard<std::mutex> lock(failureLock);
            // Only the first exception is kept; later ones from other workers are dropped.
            if (!failure)
                failure = std::current_exception();
            // Moving the counter to the end stops the other workers once they finish the block
            // they hold.
            next = AHeight;
        }
    };
    std::vector<std::thread> threads;
    const unsigned n = std::min<unsigned>(cores, 16);
    // Counting starts at 1 because the calling thread works as well: eight cores mean seven extra
    // threads.
    for (unsigned t = 1; t < n; ++t)
        threads.emplace_back(worker);
    worker();
    // All threads must be joined before the rethrow, since they use the counter, the lock and the
    // row function by reference.
    for (auto &t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Paints into a 32-bit work image, then hands it over in the caller's format.
// An ordinary exception is reported; the picture keeps what was painted.
template <typename F> void paintImage(QImage &ABitmap, int AWidth, int AHeight, F &&APaint)
{
    // The caller's format is noted before painting, because ABitmap is replaced at the end. A null
    // image has no format to keep and becomes RGB32.
    const QImage::Format format = ABitmap.isNull() ? QImage::Format_RGB32 : ABitmap.format();
    // Negative sizes are raised to 0. A zero size gives a null QImage, which skips painting and
    // leaves ABitmap null.
    QImage work(std::max(AWidth, 0), std::max(AHeight, 0), QImage::Format_RGB32);
    try {
        if (AWidth > 0 && AHeight > 0)
            APaint(work);
    } catch (const std::exception &e) {
        LogCaughtOnce(QStringLiteral("qmGridPaint"), QStringLiteral("paintImage"));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    if (format == QImage::Format_RGB32 || work.isNull())
        ABitmap = std::move(work);
    else
        ABitmap = work.convertToFormat(format);
}

} // namespace

void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, std::int32_t Color)
{
    PaintToBitmap(Bitmap, BlankColor, Color, 0.0);
}

// Paints a two-colour mask: each node that is visible and not blank gets Color, whatever its
// value. A grid that is not 3D is read at layer 0, and AtZ then only reaches the visibility
// callback.
void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, std::int32_t Color, double AtZ)
{
    const int width = FNumNodesX, height = FNumNodesY;
    const std::int32_t layer = FIs3D ? GetValueLayer(AtZ) : 0;
    const QRgb blank = toRgb(BlankColor), color = toRgb(Color);
    paintImage(Bitmap, width, height, [&](QImage &image) {
        // With a visibility callback set, the rows stay on the calling thread, so the callback is
        // never entered from a worker.
        forEachRow(height, qint64(width) * height, !FOnIsVisible, [&](int i) {
            // Image lines run downwards and grid rows upwards, so grid row 0 goes to the bottom
            // line. With a height of 10 it lands on scanline 9.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(height - 1 - i));
            for (int j = 0; j < width; ++j) {
                const double v = GetValue(j, i, layer);
                bool visible = true;
                if (FOnIsVisible)
                    visible = FOnIsVisible(CellMidX(j), CellMidY(i), AtZ, v, true, false, true);
                line[j] = (!visible || IsBlankValue(v)) ? blank : color;
            }
        });
    });
}

void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, const TqmSymbols *Symbols)
{
    PaintToBitmap(Bitmap, BlankColor, nullptr, 1, Symbols, 0.0, true, nullptr, 0.0);
}

void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, const TqmColorScale *ColorScale,
                          std::int32_t SubSamp)
{
    PaintToBitmap(Bitmap, BlankColor, ColorScale, SubSamp, nullptr, 0.0, true, nullptr, 0.0);
}

void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, const TqmColorScale *ColorScale,
                          std::int32_t SubSamp, const TqmSymbols *Symbols)
{
    // When both are given, the colour scale wins over the symbols; when both are null, the picture
    // is grey.
    PaintToBitmap(Bitmap, BlankColor, ColorScale, SubSamp, Symbols, 0.0, true, nullptr, 0.0);
}

// Full form, to which the symbol and colour scale overloads without a slice forward. A SubSamp of
// 1 paints one pixel per node from stored values, while larger values interpolate between nodes.
void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, const TqmColorScale *ColorScale,
                          std::int32_t SubSamp, const TqmSymbols *Symbols, double AtZ, bool AElevationMode,
                          const TGrid *ASliceing2DGrid, double AGridOffset)
{
    if (SubSamp < 1)
        SubSamp = 1;
    int width = FNumNodesX, height = FNumNodesY;
    double dX = 0, dY = 0;
    if (SubSamp > 1) {
        // Five nodes with SubSamp 4 give 19 pixels. These span 18 steps, so a Width() of 36 makes
        // dX 2. An empty grid keeps size 0 instead of becoming -1.
        width = FNumNodesX > 0 ? FNumNodesX * SubSamp - 1 : 0;
        height = FNumNodesY > 0 ? FNumNodesY * SubSamp - 1 : 0;
        // First and last pixel columns (rows) fall on the outer nodes.
        dX = width > 1 ? Width() / (width - 1) : 0.0;
        dY = height > 1 ? Height() / (height - 1) : 0.0;
    }
    const double range = MaxValue() - MinValue();
    const TValueColors colors(ColorScale, Symbols, FMinValue, range);
    const QRgb blank = toRgb(BlankColor);
    const std::int32_t elevationLayer = GetValueLayer(AtZ);
    // The slicing grid counts only outside elevation mode; otherwise each pixel is taken at AtZ.
    const bool followSurface = !AElevationMode && ASliceing2DGrid != nullptr;

    paintImage(Bitmap, width, height, [&](QImage &image) {
        forEachRow(height, qint64(width) * height, !FOnIsVisible, [&](int i) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(height - 1 - i));
            std::vector<double> rowValues;
            // The direct read goes through raw value pointers, so the layer is checked here first.
            // A surface slice is excluded because its layer can change from pixel to pixel.
            const bool rowFast =
                SubSamp == 1 && !followSurface && HasValues() && elevationLayer >= 0 && elevationLayer < FNumNodesZ;
            if (rowFast) {
                // The whole node row at once.
                rowValues.resize(size_t(width));
                // Copying width values from this index relies on the nodes of a row lying next to
                // each other in X. The type is chosen once per row and the values are widened to
                // double.
                const std::int64_t start = NodeIndex(0, i, elevationLayer);
                switch (FGridValueType) {
                case TGridValueType::gvtSingle: std::copy_n(ValuesSingle() + start, width, rowValues.begin()); break;
                case TGridValueType::gvtDouble: std::copy_n(ValuesDouble() + start, width, rowValues.begin()); break;
                case TGridValueType::gvtByte: std::copy_n(ValuesByte() + start, width, rowValues.begin()); break;
                case TGridValueType::gvtWord: std::copy_n(ValuesWord() + start, width, rowValues.begin()); break;
                }
            }
            if (rowFast && !FOnIsVisible) {
                // The common case: one pixel per node, nothing to ask the owner.
                if (Discrete()) {
                    // Discrete grids mark blanks by exact equality with FBlankValue; other grids
                    // use the IsSurferBlankValue test.
                    const double blankValue = FBlankValue;
                    for (int j = 0; j < width; ++j) {
                        const double v = rowValues[size_t(j)];
                        line[j] = v == blankValue ? blank : colors.Color(v);
                    }
                } else {
                    for (int j = 0; j < width; ++j) {
                        const double v = rowValues[size_t(j)];
                        line[j] = IsSurferBlankValue(v) ? blank : colors.Color(v);
                    }
                }
                return;
            }
            const double y = SubSamp == 1 ? CellMidY(i) : FMinY + i * dY;
            for (int j = 0; j < width; ++j) {
                const double x = SubSamp == 1 ? CellMidX(j) : FMinX + j * dX;
                double z = AtZ;
                std::int32_t layer = elevationLayer;
                if (followSurface) {
                    const double surface = ASliceing2DGrid->GetValueAt(x, y);
                    if (ASliceing2DGrid->IsBlankValue(surface)) {
                        // No surface here: nothing to show.
                        line[j] = blank;
                        // Pixels without a surface are skipped before the visibility callback,
                        // which is never asked about them.
                        continue;
                    }
                    // The offset is measured downwards: a surface at 120 with an offset of 5 is
                    // sampled at 115. The layer matters only for SubSamp 1, while interpolation
                    // uses z itself.
                    z = surface - AGridOffset;
                    layer = GetZIndexAtLayer(z);
                }
                double v;
                // Reached with rowFast only when a visibility callback is set, because the shorter
                // path above has already returned otherwise.
                if (rowFast)
                    v = rowValues[size_t(j)];
                else if (SubSamp == 1)
                    v = GetValue(j, i, layer);
                else if (j < width - 1 && i < height - 1)
                    v = FIs3D ? GetValueAt(x, y, z, true) : GetValueAt(x, y, true);
                else
                    v = EdgeValue(*this, x, y, FIs3D ? z : 0.0, dX, dY, j == width - 1, i == height - 1);
                bool visible = true;
                if (FOnIsVisible)
                    visible = FOnIsVisible(x, y, z, v, true, AElevationMode, true);
                // A blank value stays blank even if the callback calls it visible.
                line[j] = (!visible || IsBlankValue(v)) ? blank : colors.Color(v);
            }
        });
    });
}

void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, TGridSliceOrientation SliceOrientation,
                          std::int32_t SliceIndex, const TqmColorScale *ColorScale)
{
    PaintToBitmap(Bitmap, BlankColor, SliceOrientation, SliceIndex, ColorScale, nullptr);
}

void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, TGridSliceOrientation SliceOrientation,
                          std::int32_t SliceIndex, const TqmSymbols *Symbols)
{
    PaintToBitmap(Bitmap, BlankColor, SliceOrientation, SliceIndex, nullptr, Symbols);
}

// Paints one node per pixel. SliceIndex is a node index along the axis that the orientation leaves
// out: Z for gsoXY, Y for gsoZX and X for gsoZY.
void TGrid::PaintToBitmap(QImage &Bitmap, std::int32_t BlankColor, TGridSliceOrientation SliceOrientation,
                          std::int32_t SliceIndex, const TqmColorScale *ColorScale, const TqmSymbols *Symbols)
{
    const double range = MaxValue() - MinValue();
    const TValueColors colors(ColorScale, Symbols, FMinValue, range);
    const QRgb blank = toRgb(BlankColor);
    int width = 0, height = 0;
    switch (SliceOrientation) {
    case TGridSliceOrientation::gsoXY:
        width = FNumNodesX;
        height = FNumNodesY;
        break;
    case TGridSliceOrientation::gsoZX:
        width = FNumNodesX;
        height = FNumNodesZ;
        break;
    case TGridSliceOrientation::gsoZY:
        width = FNumNodesY;
        height = FNumNodesZ;
        break;
    }
    paintImage(Bitmap, width, height, [&](QImage &image) {
        // Parallel running is always allowed here, because slices do not consult the visibility
        // callback.
        forEachRow(height, qint64(width) * height, true, [&](int i) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(i));
            for (int j = 0; j < width; ++j) {
                double v;
                switch (SliceOrientation) {
                case TGridSliceOrientation::gsoXY: v = GetValue(j, FNumNodesY - 1 - i, SliceIndex); break;
                case TGridSliceOrientation::gsoZX: v = GetValue(j, SliceIndex, FNumNodesZ - 1 - i); break;
                default: v = GetValue(SliceIndex, j, FNumNodesZ - 1 - i); break;
                }
                line[j] = IsBlankValue(v) ? blank : colors.Color(v);
            }
        });
    });
}
