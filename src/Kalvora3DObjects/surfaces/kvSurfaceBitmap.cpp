/*
 * Builds the square image that covers a surface, from a single colour, from colours computed per
 * grid value, or from a supplied picture. GetSurfaceBitmap picks the source by mode,
 * DrawSourceBitmap scales it into place within the virtual extent, and DrawBlankMask finally
 * blacks out the blank nodes. Pure black is the shared marker for transparent and blank pixels, so
 * source pixels that are merely black are shifted to a nearly black red. Grid rows run upwards and
 * image scan lines downwards, so each step that maps one to the other flips y.
 */
#include "kvSurfaceBitmap.h"

#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmMath.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Red sits in the lowest byte of a TColor and blue in the third: 0xFF8000 gives red 0, green 128,
// blue 255. The result is opaque.
QRgb SurfaceRgb(TColor AColor)
{
    return qRgb(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kVisibleBlack = 0xFF010000u; // RGB(1, 0, 0)

// Maps a world x to a pixel edge. With an extent of 0 to 100 and AR 512, x = 25 gives 128. The
// width of AV must not be zero; DrawSourceBitmap checks this before calling.
int Px(double AX, const TqmExtent &AV, int AR)
{
    return int(RoundHalfEven((AX - AV.MinX()) / AV.Width() * AR));
}

// As Px, but measured down from the top: in the same extent y = 25 gives 512 - 128 = 384.
int Py(double AY, const TqmExtent &AV, int AR)
{
    return AR - int(RoundHalfEven((AY - AV.MinY()) / AV.Height() * AR));
}

bool IsSymbolProvider(const TqmGridColorFactory &AProvider)
{
    return dynamic_cast<const TqmGridColorFactorySymbols *>(&AProvider) != nullptr;
}

} // namespace

// Expects a square target, since its width alone scales both axes. A null image or an extent
// without area leaves the target untouched.
void DrawSourceBitmap(QImage &ATarget, const QImage &ASource, const TqmExtent &AG, const TqmExtent &AV,
                      const TGrid &AGrid, TColor AColor, TColor ATransparentColor, bool AApplyTransparent)
{
    if (ATarget.isNull() || ASource.isNull() || AV.Width() <= 0 || AV.Height() <= 0)
        return;
    const int r = ATarget.width();
    // QRect includes its bottom right corner, hence the - 1: edges at 128 and 256 cover pixels 128
    // to 255, so an area starting at 256 does not overlap.
    const QRect target(QPoint(Px(AG.MinX(), AV, r), Py(AG.MaxY(), AV, r)),
                       QPoint(Px(AG.MaxX(), AV, r) - 1, Py(AG.MinY(), AV, r) - 1));
    const QRect gridRect(QPoint(Px(AGrid.MinX(), AV, r), Py(AGrid.MaxY(), AV, r)),
                         QPoint(Px(AGrid.MaxX(), AV, r) - 1, Py(AGrid.MinY(), AV, r) - 1));
    QImage src = ASource.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = SurfaceRgb(ATransparentColor);
    // When black itself is the transparent colour, black pixels must stay black to match the test
    // below; otherwise they are moved off the marker value first.
    const bool keepBlack = !(AApplyTransparent && (transparent & 0xFFFFFF) == 0);
    for (int y = 0; y < src.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(src.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            QRgb p = line[x] | 0xFF000000u;
            if (keepBlack && (p & 0xFFFFFF) == 0)
                p = kVisibleBlack;
            if (AApplyTransparent && (p & 0xFFFFFF) == (transparent & 0xFFFFFF))
                p = kBlack;
            line[x] = p;
        }
    }
    QPainter painter(&ATarget);
    // The grid's rectangle gets the plain colour first, so parts of it that the picture does not
    // reach still show a surface. The clip then keeps a larger picture from spilling outside the
    // grid.
    painter.fillRect(gridRect, QColor::fromRgb(SurfaceRgb(AColor)));
    painter.setClipRect(gridRect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(target.left(), target.top(), target.width(), target.height()), src);
}

QImage CreateColorBitmap(const TGrid &AGrid, TColor AColor)
{
    QImage img(std::max(1, AGrid.NumNodesX()), std::max(1, AGrid.NumNodesY()), QImage::Format_ARGB32);
    img.fill(SurfaceRgb(AColor));
    return img;
}

// Colours come from AValueGrid if given, while AGrid still decides the geometry and which nodes
// are blank. Returns a null image for a grid without nodes or a subsampled size too small to use,
// which DrawSourceBitmap then ignores.
QImage CreateColorFactoryBitmap(const TGrid &AGrid, const TqmGridColorFactory &AProvider, int ASubSampling,
                                TColor AColor, const TGrid *AValueGrid)
{
    const TGrid &w = AValueGrid ? *AValueGrid : AGrid;
    const bool own = &w == &AGrid;
    // Symbol factories are sampled with interpolation off, so that no value between two
    // neighbouring nodes gets looked up as a symbol.
    const bool interpolate = !IsSymbolProvider(AProvider);
    const QRgb fill = SurfaceRgb(AColor);
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    if (nx <= 0 || ny <= 0)
        return QImage();
    auto colorOf = [&](double v) -> QRgb {
        if (w.IsBlankValue(v))
            return fill;
        return SurfaceRgb(AProvider.GetColor(v)) | 0xFF000000u;
    };
    // Returns the blank value of w, not of AGrid, because colorOf tests against w and the two
    // grids may mark blanks differently.
    auto valueAtNearest = [&](int i, int j) -> double {
        // W at the position of the nearest non-blank node within 2 nodes.
        int xx = 0, yy = 0;
        const double v = AGrid.GetClosestValue(i, j, 2, xx, yy);
        if (AGrid.IsBlankValue(v))
            return w.BlankValue();
        return own ? v : w.GetValueAt(AGrid.CellMidX(xx), AGrid.CellMidY(yy), interpolate);
    };
    const int s = std::max(1, ASubSampling);
    if (s == 1) {
        QImage img(nx, ny, QImage::Format_ARGB32);
        for (int j = 0; j < ny; ++j) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(ny - 1 - j));
            for (int i = 0; i < nx; ++i) {
                const double v = AGrid.GetValue(i, j);
                if (AGrid.IsBlankValue(v))
                    line[i] = colorOf(valueAtNearest(i, j));
                else
                    line[i] = colorOf(own ? v : w.GetValueAt(AGrid.CellMidX(i), AGrid.CellMidY(j), interpolate));
            }
        }
        return img;
    }
    // Ten nodes at subsampling 4 give 39 pixels, whose 38 steps run from MinX to MaxX inclusive.
    // The check below also keeps pw - 1 and ph - 1 from being zero as divisors.
    const int pw = int(std::lround(double(nx) * s)) - 1, ph = int(std::lround(double(ny) * s)) - 1;
    if (pw <= 1 || ph <= 1)
        return QImage();
    QImage img(pw, ph, QImage::Format_ARGB32);
    for (int j = 0; j < ph; ++j) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(ph - 1 - j));
        const double y = AGrid.MinY() + j * AGrid.Height() / (ph - 1);
        for (int i = 0; i < pw; ++i) {
            const double x = AGrid.MinX() + i * AGrid.Width() / (pw - 1);
            const int ni = std::min(i / s, nx - 1), nj = std::min(j / s, ny - 1);
            double v;
            // Near blanks the sample itself can be blank, so the closest node value fills in. This
            // carries colour under the edge of the mask, which is cut later at the target's
            // resolution.
            if (own) {
                v = w.GetValueAt(x, y, interpolate);
                if (w.IsBlankValue(v))
                    v = AGrid.GetClosestValue(ni, nj, 2);
            } else if (AGrid.NodeIsBlank(ni, nj)) {
                v = valueAtNearest(ni, nj);
            } else {
                v = w.GetValueAt(x, y, interpolate);
            }
            line[i] = colorOf(v);
        }
    }
    return img;
}

// Returns one byte per node, row by row from j = 0, with 1 for blank. The margin is limited to 0
// to 2 nodes.
std::vector<std::uint8_t> BlankMaskNodes(const TGrid &AGrid, int AMargin)
{
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    std::vector<std::uint8_t> mask(std::size_t(std::max(0, nx)) * std::size_t(std::max(0, ny)), 0);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            mask[std::size_t(j) * nx + i] = AGrid.NodeIsBlank(i, j) ? 1 : 0;
    const int r = std::clamp(AMargin, 0, 2);
    if (r == 0)
        return mask;
    // Dilation by a (2r + 1) square, one axis after the other.
    std::vector<std::uint8_t> tmp(mask.size(), 0);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            std::uint8_t m = 0;
            for (int d = std::max(0, i - r); d <= std::min(nx - 1, i + r) && !m; ++d)
                m = mask[std::size_t(j) * nx + d];
            // Writing to a second buffer keeps fresh marks from spreading further in the same
            // pass. With r = 1, a blank at (3, 3) marks columns 2 to 4 here, and the column pass
            // extends them to rows 2 to 4, nine nodes in all.
            tmp[std::size_t(j) * nx + i] = m;
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            std::uint8_t m = 0;
            for (int d = std::max(0, j - r); d <= std::min(ny - 1, j + r) && !m; ++d)
                m = tmp[std::size_t(d) * nx + i];
            mask[std::size_t(j) * nx + i] = m;
        }
    return mask;
}

void DrawBlankMask(const TGrid &AGrid, QImage &ATarget, const TqmExtent &AV, int AMargin)
{
    auto &g = const_cast<TGrid &>(AGrid);
    if (ATarget.isNull() || AGrid.Empty() || !g.HasBlankValues())
        return;
    const std::vector<std::uint8_t> mask = BlankMaskNodes(AGrid, AMargin);
    const int w = ATarget.width(), h = ATarget.height();
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    // The node column of each pixel column is the same for all rows, so it is worked out once; -1
    // means outside the grid.
    std::vector<int> cols(std::size_t(w), -1);
    for (int i = 0; i < w; ++i) {
        const double x = AV.MinX() + AV.Width() * i / w;
        const double c = std::trunc((x - AGrid.CellsLeft()) / AGrid.NodeSpacingX());
        cols[std::size_t(i)] = (c >= 0 && c < nx) ? int(c) : -1;
    }
    for (int j = 0; j < h; ++j) {
        const double y = AV.MinY() + AV.Height() * j / h;
        const double rr = std::trunc((y - AGrid.CellsBottom()) / AGrid.NodeSpacingY());
        if (rr < 0 || rr >= ny)
            continue;
        const std::uint8_t *row = mask.data() + std::size_t(rr) * nx;
        // Pixel row j counts from the bottom of the extent, so j = 0 lands on the last scan line.
        auto *line = reinterpret_cast<QRgb *>(ATarget.scanLine(h - 1 - j));
        for (int i = 0; i < w; ++i)
            if (const int c = cols[std::size_t(i)]; c >= 0 && row[c])
                line[i] = kBlack;
    }
}

// A mode out of range gives a null image, whereas an empty grid, or a missing provider or source
// picture, gives an AR by AR image left black. AR is raised to at least 1.
QImage GetSurfaceBitmap(const TGrid &AGrid, const QImage *ASource, int AR, int AMode, const TqmExtent &AGraphicExtent,
                        const TqmExtent &AVirtualExtent, const TqmGridColorFactory *AProvider, TColor AColor,
                        TColor ATransparentColor, bool AApplyTransparent, int ABlankAreaMargin, int ASubSampling,
                        const TGrid *AValueGrid)
{
    using M = TekKvSurfaceBitmapMode;
    if (AMode < int(M::sbmDataset) || AMode > int(M::sbmSymbols))
        return QImage();
    const int r = std::max(1, AR);
    QImage img(r, r, QImage::Format_ARGB32);
    img.fill(kBlack);
    if (AGrid.Empty())
        return img;
    switch (M(AMode)) {
    case M::sbmColorScale:
    case M::sbmSymbols:
    case M::sbmAttribute:
        if (AProvider) {
            // Only the attribute mode uses the second grid; if it is null there too, the surface's
            // own values are coloured.
            const TGrid *valueGrid = M(AMode) == M::sbmAttribute ? AValueGrid : nullptr;
            const QImage src = CreateColorFactoryBitmap(AGrid, *AProvider, ASubSampling, AColor, valueGrid);
            DrawSourceBitmap(img, src, AGraphicExtent, AVirtualExtent, AGrid, AColor, ATransparentColor,
                             AApplyTransparent);
        }
        break;
    case M::sbmColor:
        DrawSourceBitmap(img, CreateColorBitmap(AGrid, AColor), AGraphicExtent, AVirtualExtent, AGrid, AColor,
                         ATransparentColor, AApplyTransparent);
        break;
    case M::sbmDataset:
    case M::sbmMap:
        if (ASource)
            DrawSourceBitmap(img, *ASource, AGraphicExtent, AVirtualExtent, AGrid, AColor, ATransparentColor,
                             AApplyTransparent);
        break;
    }
    // Must come last: drawing the picture afterwards would paint over the blank areas.
    DrawBlankMask(AGrid, img, AVirtualExtent, ABlankAreaMargin);
    return img;
}
