/*
 * Writes and plays Windows metafiles through Qt painting. On the writing side a paint device hands
 * QPainter an engine which, between begin() and end(), turns drawing calls into WMF records
 * collected in memory and saved to disk at the end. The engine compares the painter's pen, brush,
 * font and clip with what the records have already selected, and emits selection records just
 * before a drawing needs them. On the reading side a picture checks WMF or EMF bytes, works out a
 * logical frame and a pixel size, and keeps the bytes. Drawing it maps that frame onto a target
 * rectangle and walks the records again, with a device state and an object table that last for
 * that one playing.
 */
#include "qmMetafile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <uwmf.h>
}

namespace {

// Metafile logical units to a pixel: WMF coordinates are 16-bit, so a finer
// grid than pixels keeps lines and texts where the chart draws them.
int UnitsPerPixel(const QSize &ASize)
{
    // The 1 in the list keeps the division from failing on an empty size.
    const int largest = std::max({ASize.width(), ASize.height(), 1});
    // 32000 stays a little under the 16-bit limit of 32767. A picture of 800 by 600 gives 32000 /
    // 800 = 40, cut to 16 units a pixel; one 4000 pixels wide gives 8.
    return std::clamp(32000 / largest, 1, 16);
}

// Rounds to the nearest whole unit and pins the result to the 16-bit range, so that a point far
// outside the picture ends at its edge of the number range rather than wrapping round to the
// opposite side.
int16_t Clamp16(double AValue)
{
    return int16_t(std::clamp(std::lround(AValue), long(-32768), long(32767)));
}

// Metafile colours have no alpha. A half-transparent colour is therefore written opaque; the pen
// and brush code turns fully transparent ones into null objects before they matter here.
U_COLORREF ColorRef(const QColor &AColor)
{
    return U_RGB(uint8_t(AColor.red()), uint8_t(AColor.green()), uint8_t(AColor.blue()));
}

} // namespace

// ---- writing ----

class TqmWmfPaintEngine : public QPaintEngine
{
public:
    // Nothing is opened here: the file name is only kept until begin(). FScale is fixed for the
    // engine's life, so the header, the window extent and the coordinates agree on the units to a
    // pixel.
    TqmWmfPaintEngine(const QString &AFileName, const QSize &ASize)
        : QPaintEngine(QPaintEngine::AllFeatures), FFileName(AFileName), FSize(ASize), FScale(UnitsPerPixel(ASize))
    {
    }
    ~TqmWmfPaintEngine() override { Release(); }

    // Empty while things go well. It is cleared by begin() and left alone by Release(), so the
    // text can still be read after end() has freed the rest.
    QString Error;

    // Starts a fresh recording, dropping one left over from before. The records written here come
    // ahead of any drawing and fix the coordinate system and the text and fill modes that the
    // later records count on.
    bool begin(QPaintDevice *) override
    {
        Error.clear();
        Release();
        // The library gets a first buffer of 1 MiB growing by 256 KiB, and a handle table of 256
        // entries growing by as many. If the second call fails after the first has succeeded,
        // Release() frees what the first one made.
        if (wmf_start(QFile::encodeName(FFileName).constData(), 1 << 20, 1 << 18, &FTrack) != 0
            || wmf_htable_create(256, 256, &FHandles) != 0) {
            Error = QStringLiteral("The metafile could not be started");
            Release();
            return false;
        }
        // The placeable header: the picture's frame, ScalePerPixel units a
        // pixel at 96 pixels to the inch.
        U_PAIRF *size = U_PAIRF_set(float(FSize.width() / 96.0), float(FSize.height() / 96.0));
        // The header's units per inch and the window extent below must describe the same grid.
        // With 800 pixels and 16 units a pixel, the frame is 800 / 96 = 8.333 inches at 1536 units
        // an inch, which is 12800 units, and the extent is 800 * 16 = 12800.
        Header(U_WMRHEADER_set(size, unsigned(96 * FScale)));
        std::free(size);
        // In the anisotropic mapping mode a player may stretch the window to whatever target it
        // has, independently in both directions.
        Append(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        Append(U_WMRSETWINDOWORG_set(U_POINT16{0, 0}));
        Append(U_WMRSETWINDOWEXT_set(U_POINT16{Clamp16(FSize.width() * FScale), Clamp16(FSize.height() * FScale)}));
        // With a transparent background the gaps of dashed lines and the cells behind letters
        // leave the drawing underneath visible.
        Append(U_WMRSETBKMODE_set(U_TRANSPARENT));
        Append(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
        // drawTextItem() passes the left end of the baseline, as Qt does, so the reference point
        // of the text records must mean the same.
        Append(U_WMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_LEFT));
        // A new metafile has none of the engine's objects selected, so the first drawing has to
        // create its own.
        FPenDirty = FBrushDirty = FFontDirty = true;
        return true;
    }

    // Closes the recording: balances a clip that is still saved, adds the end record, has the
    // library write the file and frees the buffers. It returns false when begin() did not succeed
    // or the file could not be written.
    bool end() override
    {
        if (!FTrack)
            return false;
        if (FClipSaved)
            Append(U_WMRRESTOREDC_set(-1));
        // The end record has to be the last one, which is why the restore goes before it.
        Append(U_WMREOF_set());
        const bool written = wmf_finish(FTrack) == 0;
        if (!written)
            Error = QStringLiteral("The metafile could not be written to ") + FFileName;
        Release();
        return written;
    }

    void updateState(const QPaintEngineState &AState) override
    {
        // The transform is taken over first because the clip further down is mapped with it when
        // both change in one call.
        const DirtyFlags flags = AState.state();
        if (flags & DirtyTransform)
            FTransform = AState.transform();
        if (flags & DirtyPen) {
            FPen = AState.pen();
            FPenDirty = true;
        }
        if (flags & DirtyBrush) {
            FBrush = AState.brush();
            FBrushDirty = true;
        }
        if (flags & DirtyFont) {
            FFont = AState.font();
            FFontDirty = true;
        }
        // The metafile pen has its width in page units, so a change of scale makes the selected
        // pen out of date even if the Qt pen is the same.
        if (flags & (DirtyTransform | DirtyPen))
            FPenDirty = true;
        if (flags & (DirtyClipEnabled | DirtyClipRegion | DirtyClipPath)) {
            // A clip is reduced to the bounding rectangle of its path or region, since the clip
            // record used by SetClip() takes a rectangle. It is mapped to page pixels here and
            // scaled to units there.
            QRectF clip;
            bool enabled = AState.isClipEnabled() && AState.clipOperation() != Qt::NoClip;
            if (enabled) {
                if (flags & DirtyClipPath)
                    clip = AState.clipPath().boundingRect();
                else if (flags & DirtyClipRegion)
                    clip = AState.clipRegion().boundingRect();
                else
                    enabled = false;
                clip = FTransform.mapRect(clip);
            }
            SetClip(enabled, clip);
        }
    }

    void drawPath(const QPainterPath &APath) override
    {
        if (FBrush.style() != Qt::NoBrush) {
            // The outline drawn with the filled polygons' own pen would show
            // their inner seams: fill without an outline, then stroke.
            const QPen pen = FPen;
            // Polygon() still fills a closed shape under Qt::NoPen, because SelectPen() then
            // selects a null pen. The dirty flag has to be set by hand both here and after the
            // loop, as this swap does not pass through updateState().
            FPen = QPen(Qt::NoPen);
            FPenDirty = true;
            for (const QPolygonF &p : APath.toFillPolygons())
                Polygon(p.constData(), int(p.size()), true);
            FPen = pen;
            FPenDirty = true;
        }
        if (FPen.style() != Qt::NoPen)
            for (const QPolygonF &p : APath.toSubpathPolygons())
                Polygon(p.constData(), int(p.size()), false);
    }

    void drawPolygon(const QPointF *APoints, int ACount, PolygonDrawMode AMode) override
    {
        // All modes but the polyline one are filled and closed.
        Polygon(APoints, ACount, AMode != PolylineMode);
    }

    void drawLines(const QLineF *ALines, int ACount) override
    {
        for (int i = 0; i < ACount; ++i) {
            const QPointF p[2] = {ALines[i].p1(), ALines[i].p2()};
            Polygon(p, 2, false);
        }
    }

    void drawRects(const QRectF *ARects, int ACount) override
    {
        for (int i = 0; i < ACount; ++i) {
            const QRectF &r = ARects[i];
            // The corners go through the transform one by one, so a rotated rectangle comes out
            // rotated; a rectangle record could hold an upright one only.
            const QPointF p[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
            Polygon(p, 4, true);
        }
    }

    void drawEllipse(const QRectF &ARect) override
    {
        // As a path the ellipse is flattened to polygons and follows a rotation or shear, which
        // the ellipse record could not express.
        QPainterPath path;
        path.addEllipse(ARect);
        drawPath(path);
    }

    // Writes the text as one record with its own font, so that it stays text in the metafile. The
    // font's height and direction come from the present transform, because the record itself
    // carries just a position.
    void drawTextItem(const QPointF &AOrigin, const QTextItem &AItem) override
    {
        const QString text = AItem.text();
        if (text.isEmpty())
            return;
        QFont font = AItem.font();
        // The square root of the determinant is the mean scale of the transform: scales of 2
        // across and 8 down give 4. A rotation alone leaves it at 1.
        const double scale = std::sqrt(std::abs(FTransform.determinant()));
        // A font set in points reports a pixel size of -1 and is converted at 96 dots an inch: 9
        // points are 12 pixels.
        const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        // The text's direction on the page: its escapement, in tenths of a
        // degree counter-clockwise.
        const double angle = std::atan2(-FTransform.m12(), FTransform.m11()) * 1800.0 / M_PI;
        // A negative height asks for the size of the letters themselves (the em), which is what
        // Qt's pixel size means; a positive one would include the internal leading.
        SelectFont(font, -pixels * scale * FScale, Clamp16(angle));
        SelectTextColor(FPen.color());
        const QPointF at = FTransform.map(AOrigin) * FScale;
        // The string is stored one byte a character in Latin-1, in keeping with the ANSI character
        // set given to the font. The length is cut to 32000 to fit the record's signed 16-bit
        // count.
        const QByteArray bytes = text.toLatin1();
        const U_RECT16 none{0, 0, 0, 0};
        Append(U_WMREXTTEXTOUT_set(U_POINT16{Clamp16(at.x()), Clamp16(at.y())},
                                   int16_t(std::min(bytes.size(), qsizetype(32000))), 0, bytes.constData(), nullptr,
                                   none));
    }

    void drawPixmap(const QRectF &ARect, const QPixmap &APixmap, const QRectF &ASource) override
    {
        drawImage(ARect, APixmap.toImage(), ASource, Qt::AutoColor);
    }

    void drawImage(const QRectF &ARect, const QImage &AImage, const QRectF &ASource, Qt::ImageConversionFlags) override
    {
        // The source part is cut out first, so the record can name the whole bitmap as its source
        // starting at (0, 0). The conversion to three bytes a pixel leaves no alpha channel.
        const QImage part = AImage.copy(ASource.toAlignedRect()).convertToFormat(QImage::Format_RGB888);
        if (part.isNull())
            return;
        // A 24-bit device-independent bitmap, rows from the bottom, each to a
        // multiple of four bytes.
        const int w = part.width();
        const int h = part.height();
        // Rounds the row up to four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives 16. The
        // padding stays zero from the vector's initial fill.
        const int stride = (w * 3 + 3) & ~3;
        std::vector<char> bits(size_t(stride) * size_t(h), 0);
        for (int y = 0; y < h; ++y) {
            const uchar *src = part.constScanLine(h - 1 - y);
            char *dst = bits.data() + size_t(y) * size_t(stride);
            for (int x = 0; x < w; ++x) {
                // Qt's RGB888 has red first, while the bitmap wants blue first, so the outer two
                // bytes change places.
                dst[3 * x] = char(src[3 * x + 2]);
                dst[3 * x + 1] = char(src[3 * x + 1]);
                dst[3 * x + 2] = char(src[3 * x]);
            }
        }
        U_BITMAPINFOHEADER header{};
        header.biSize = sizeof(U_BITMAPINFOHEADER);
        header.biWidth = w;
        // A positive height declares the rows as bottom-up, matching the reversed scan line order
        // of the loop above.
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = U_BI_RGB;
        header.biSizeImage = uint32_t(bits.size());
        // The target is the upright box around the mapped rectangle, because the record stretches
        // a bitmap but cannot turn it.
        const QRectF target = FTransform.mapRect(ARect);
        const QPointF at = target.topLeft() * FScale;
        Append(U_WMRSTRETCHDIB_set(U_POINT16{Clamp16(at.x()), Clamp16(at.y())},
                                   U_POINT16{Clamp16(target.width() * FScale), Clamp16(target.height() * FScale)},
                                   U_POINT16{0, 0}, U_POINT16{int16_t(w), int16_t(h)}, U_DIB_RGB_COLORS, U_SRCCOPY,
                                   reinterpret_cast<const U_BITMAPINFO *>(&header), uint32_t(bits.size()),
                                   bits.data()));
    }

    Type type() const override { return QPaintEngine::User; }

private:
    // Frees the recording and puts the bookkeeping back to nothing selected. It may be called at
    // any time and more than once: begin(), end() and the destructor all do so, and the pointers
    // are nulled after the free.
    void Release()
    {
        if (FTrack)
            wmf_free(&FTrack);
        if (FHandles)
            wmf_htable_free(&FHandles);
        FTrack = nullptr;
        FHandles = nullptr;
        FPen_ = FBrush_ = FFont_ = 0;
        FRetired.clear();
        FClipSaved = false;
        FTextColorSet = false;
    }
    // The header has its own library call since it is not laid out like an ordinary record and its
    // size is found differently. The last argument hands the record's memory over to the library
    // to free.
    void Header(char *ARecord)
    {
        if (ARecord && FTrack)
            wmf_header_append(reinterpret_cast<U_METARECORD *>(ARecord), FTrack, 1);
    }
    // Takes ownership of the record in every case: the library frees it after copying it, or it is
    // freed here when no recording is open. A null record, which the library's builders return on
    // failure, is skipped. The first failure keeps its message while later records are still
    // tried.
    void Append(char *ARecord)
    {
        if (!ARecord)
            return;
        if (!FTrack) {
            std::free(ARecord);
            return;
        }
        if (wmf_append(reinterpret_cast<U_METARECORD *>(ARecord), FTrack, 1) != 0 && Error.isEmpty())
            Error = QStringLiteral("A record could not be added to the metafile");
    }
    // A handle that is no longer selected; deleted when no saved state of the
    // device context can select it again.
    void Retire(uint32_t &AHandle)
    {
        if (!AHandle)
            return;
        if (FClipSaved)
            FRetired.push_back(AHandle);
        else
            Append(wdeleteobject_set(&AHandle, FHandles));
        AHandle = 0;
    }
    // Brings the metafile's pen in line with FPen, doing nothing if it already is. Polygon() calls
    // it just before adding a drawing record, so changes of pen between two drawings cost no
    // records.
    void SelectPen()
    {
        if (!FPenDirty)
            return;
        FPenDirty = false;
        uint16_t style = U_PS_SOLID;
        switch (FPen.style()) {
        case Qt::NoPen: style = U_PS_NULL; break;
        case Qt::DashLine: style = U_PS_DASH; break;
        case Qt::DotLine: style = U_PS_DOT; break;
        case Qt::DashDotLine: style = U_PS_DASHDOT; break;
        case Qt::DashDotDotLine: style = U_PS_DASHDOTDOT; break;
        default: break;
        }
        // A pen that would leave no mark in Qt becomes a null pen, for otherwise its colour would
        // be written as an opaque one.
        if (FPen.color().alpha() == 0 || FPen.brush().style() == Qt::NoBrush)
            style = U_PS_NULL;
        // A cosmetic pen keeps its width whatever the transform. Other widths scale with it: a pen
        // of 2 under a scale of 1.5 is 3 pixels, or 48 units at 16 units a pixel. Width 0 counts
        // as 1, and the result is at least one pixel wide.
        const double scale = FPen.isCosmetic() ? 1.0 : std::sqrt(std::abs(FTransform.determinant()));
        const double width = std::max(1.0, (FPen.widthF() > 0 ? FPen.widthF() : 1.0) * scale) * FScale;
        uint32_t pen = 0;
        Append(wcreatepenindirect_set(&pen, FHandles,
                                      U_PEN_set(style, uint16_t(std::min(width, 32000.0)), ColorRef(FPen.color()))));
        Append(wselectobject_set(pen, FHandles));
        Retire(FPen_);
        FPen_ = pen;
    }
    // Same pattern as SelectPen(), but reached for filled shapes only. A brush is written as solid
    // or null.
    void SelectBrush()
    {
        if (!FBrushDirty)
            return;
        FBrushDirty = false;
        QColor color = FBrush.color();
        // A gradient is represented by the colour of its first stop.
        if (const QGradient *g = FBrush.gradient(); g && !g->stops().isEmpty())
            color = g->stops().first().second;
        const bool none = FBrush.style() == Qt::NoBrush || color.alpha() == 0;
        uint32_t brush = 0;
        Append(wcreatebrushindirect_set(&brush, FHandles,
                                        U_WLOGBRUSH_set(none ? U_BS_NULL : U_BS_SOLID, ColorRef(color), 0)));
        Append(wselectobject_set(brush, FHandles));
        Retire(FBrush_);
        FBrush_ = brush;
    }
    // The cache compares the requested height and direction as well as the font, because these
    // depend on the transform and can change while the Qt font stays the same. Two labels in a row
    // with equal settings share one font object.
    void SelectFont(const QFont &AFont, double AHeight, int16_t AEscapement)
    {
        if (!FFontDirty && AFont == FFontOf && AHeight == FFontHeight && AEscapement == FFontEscapement)
            return;
        FFontDirty = false;
        FFontOf = AFont;
        FFontHeight = AHeight;
        FFontEscapement = AEscapement;
        // The face name field of a metafile font has 32 bytes including the closing zero, which
        // leaves 31 for the name.
        QByteArray face = AFont.family().toLatin1().left(31);
        // Escapement turns the line of text and orientation the single letters; with the same
        // value for both, the letters stand upright on the turned baseline.
        U_FONT *font = U_FONT_set(Clamp16(AHeight), 0, AEscapement, AEscapement, AFont.bold() ? U_FW_BOLD : U_FW_NORMAL,
                                  AFont.italic() ? 1 : 0, AFont.underline() ? 1 : 0, AFont.strikeOut() ? 1 : 0,
                                  U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
                                  U_DEFAULT_PITCH | U_FF_DONTCARE, face.data());
        uint32_t handle = 0;
        Append(wcreatefontindirect_set(&handle, FHandles, font));
        std::free(font);
        Append(wselectobject_set(handle, FHandles));
        Retire(FFont_);
        FFont_ = handle;
    }
    // The comparison ignores alpha, as rgb() does. FTextColorSet tells a colour already written
    // from the initial value of FTextColor, which no record has set.
    void SelectTextColor(const QColor &AColor)
    {
        if (FTextColorSet && AColor.rgb() == FTextColor.rgb())
            return;
        FTextColorSet = true;
        FTextColor = AColor;
        Append(U_WMRSETTEXTCOLOR_set(ColorRef(AColor)));
    }
    // Replaces the clip. A metafile clip can be narrowed by a record but not widened, so the state
    // is saved before the rectangle is applied and restored to get rid of it. There is never more
    // than one saved level, hence the fixed -1 for the latest one.
    void SetClip(bool AEnabled, const QRectF &AClip)
    {
        if (FClipSaved) {
            Append(U_WMRRESTOREDC_set(-1));
            FClipSaved = false;
            for (uint32_t &h : FRetired)
                Append(wdeleteobject_set(&h, FHandles));
            FRetired.clear();
            // The objects selected before the state was saved are back:
            // select the present ones again before the next drawing.
            FPenDirty = FBrushDirty = FFontDirty = true;
            // The restore also brought back the text colour of the saved state, so FTextColor no
            // longer tells what is current.
            FTextColorSet = false;
        }
        if (!AEnabled)
            return;
        Append(U_WMRSAVEDC_set());
        FClipSaved = true;
        const QRectF r(AClip.topLeft() * FScale, AClip.bottomRight() * FScale);
        Append(U_WMRINTERSECTCLIPRECT_set(
            U_RECT16{Clamp16(r.left()), Clamp16(r.top()), Clamp16(r.right()), Clamp16(r.bottom())}));
    }
    // The common end of the shape drawing. Points are mapped to page units, then written as a
    // filled polygon or as a polyline. A closed shape of two points is treated as a line, and
    // fewer than two points draw nothing.
    void Polygon(const QPointF *APoints, int ACount, bool AClosed)
    {
        if (ACount < 2)
            return;
        if (AClosed && ACount >= 3) {
            SelectBrush();
        } else if (FPen.style() == Qt::NoPen) {
            // An open line without a pen would be invisible, so no record is spent on it. A filled
            // shape goes on, because its interior still shows.
            return;
        }
        // This is needed even for a filled shape without an outline: until a null pen is selected,
        // the player would draw the edge with the pen selected before.
        SelectPen();
        std::vector<U_POINT16> &points = FPoints;
        points.clear();
        points.reserve(size_t(std::min(ACount, 32000)));
        // Points after the first 32000 are left out, which keeps the count within the record's
        // 16-bit field.
        for (int i = 0; i < ACount && i < 32000; ++i) {
            const QPointF p = FTransform.map(APoints[i]) * FScale;
            points.push_back(U_POINT16{Clamp16(p.x()), Clamp16(p.y())});
        }
        if (AClosed && ACount >= 3)
            Append(U_WMRPOLYGON_set(uint16_t(points.size()), points.data()));
        else
            Append(U_WMRPOLYLINE_set(uint16_t(points.size()), points.data()));
    }

    QString FFileName;
    QSize FSize;
    // Metafile units to a pixel, from 1 to 16.
    int FScale;
    WMFTRACK *FTrack = nullptr;
    WMFHANDLES *FHandles = nullptr;
    QTransform FTransform;
    QPen FPen;
    QBrush FBrush;
    QFont FFont;
    // FFontOf, FFontHeight and FFontEscapement describe the font object now selected in the
    // metafile, and serve SelectFont() as its cache key.
    QFont FFontOf;
    double FFontHeight = 0;
    int16_t FFontEscapement = 0;
    QColor FTextColor;
    bool FTextColorSet = false;
    bool FPenDirty = true;
    bool FBrushDirty = true;
    bool FFontDirty = true;
    bool FClipSaved = false;
    // Library handles of the objects now selected, as opposed to FPen and FBrush, which hold what
    // the painter asks for. 0 means none yet.
    uint32_t FPen_ = 0;
    uint32_t FBrush_ = 0;
    uint32_t FFont_ = 0;
    // Handles replaced while a clip was in force, waiting for their delete records.
    std::vector<uint32_t> FRetired;
    // Scratch buffer of Polygon(), a member so that its memory is reused from shape to shape.
    std::vector<U_POINT16> FPoints;
};

// The size is raised to at least 1 by 1 pixel, so an empty one still gives a frame with an extent.
// The engine receives the raised size, not the argument.
TqmMetafileWriter::TqmMetafileWriter(const QString &AFileName, const QSize &ASize)
    : FFileName(AFileName),
      FSize(ASize.expandedTo(QSize(1, 1))),
      FEngine(std::make_unique<TqmWmfPaintEngine>(AFileName, FSize))
{
}

// Defined here because destroying the engine through its smart pointer needs the complete engine
// class, which this unit alone defines.
TqmMetafileWriter::~TqmMetafileWriter() = default;

QPaintEngine *TqmMetafileWriter::paintEngine() const
{
    return FEngine.get();
}

// Worth reading after painting has ended, since the file is written in the engine's end() and a
// failure shows up there.
QString TqmMetafileWriter::Error() const
{
    return FEngine->Error;
}

// The resolution must stay at the 96 dots an inch that the engine puts in the header and uses for
// point sizes. An 800 pixel width is reported as 800 * 25.4 / 96 = 211.7, rounded to 212 mm.
int TqmMetafileWriter::metric(PaintDeviceMetric AMetric) const
{
    switch (AMetric) {
    case PdmWidth: return FSize.width();
    case PdmHeight: return FSize.height();
    case PdmWidthMM: return int(std::lround(FSize.width() * 25.4 / 96.0));
    case PdmHeightMM: return int(std::lround(FSize.height() * 25.4 / 96.0));
    case PdmNumColors: return 1 << 24;
    case PdmDepth: return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    // Qt expects this value as a fixed-point number, the ratio multiplied by its own scale
    // constant.
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

// ---- reading ----

namespace {

constexpr uint32_t WmfPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t EmfSignature = 0x464D4520u; // " EMF"

// Little-endian reads inside the bytes; out of range reads give 0.
struct TMetaBytes
{
    // A view that does not own the bytes, so the array behind it has to outlive it.
    const uchar *Data = nullptr;
    qsizetype Size = 0;
    // With 18 bytes, Has(16, 2) is true and Has(16, 4) false. Code that indexes Data directly
    // needs this check first, as only the reading methods make it themselves.
    bool Has(qsizetype AAt, qsizetype ACount) const { return AAt >= 0 && ACount >= 0 && AAt + ACount <= Size; }
    uint16_t U16(qsizetype AAt) const { return Has(AAt, 2) ? uint16_t(Data[AAt] | (Data[AAt + 1] << 8)) : 0; }
    int16_t S16(qsizetype AAt) const { return int16_t(U16(AAt)); }
    uint32_t U32(qsizetype AAt) const
    {
        // The bytes are widened to unsigned before shifting; a byte of 128 or more shifted by 24
        // as an int would run into the sign bit.
        return Has(AAt, 4) ? uint32_t(Data[AAt]) | (uint32_t(Data[AAt + 1]) << 8) | (uint32_t(Data[AAt + 2]) << 16)
                                 | (uint32_t(Data[AAt + 3]) << 24)
                           : 0;
    }
    int32_t S32(qsizetype AAt) const { return int32_t(U32(AAt)); }
    float F32(qsizetype AAt) const
    {
        const uint32_t u = U32(AAt);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    QColor Color(qsizetype AAt) const
    {
        // Colours are stored red, green, blue, then a spare byte that is not read.
        return Has(AAt, 3) ? QColor(Data[AAt], Data[AAt + 1], Data[AAt + 2]) : QColor(Qt::black);
    }
};

// One graphics object of the metafile's table.
struct TMetaObject
{
    // Tells which of the members below counts. okNone marks a free slot of the table.
    enum Kind { okNone, okPen, okBrush, okFont } Kind = okNone;
    QPen Pen;
    QBrush Brush;
    QFont Font;
    // In logical units and positive; the size inside Font is not used, as Text() sets its own.
    double FontHeight = 0;
    // In tenths of a degree counter-clockwise.
    double Escapement = 0;
};

// What the device context holds while the records play.
struct TMetaState
{
    // These are the values in force before a record changes them. A width of 0 is Qt's cosmetic
    // pen, one pixel wide at any scale.
    QPen Pen = QPen(Qt::black, 0);
    QBrush Brush = QBrush(Qt::white);
    TMetaObject Font;
    QColor TextColor = Qt::black;
    uint32_t TextAlign = 0;
    Qt::FillRule FillRule = Qt::OddEvenFill;
    // The current point, set by the move records and by the end of each line record, from which
    // the next line starts.
    QPointF Position;
    QRectF Clip;
};

// The style word is a set of bit fields: line style in the lowest four bits, end cap in 0x0F00,
// join in 0xF000. So 0x2201 is a dashed pen with flat caps and mitred joins, and 0 is a solid one
// with both round. Unlisted line styles are drawn solid.
QPen MetaPen(uint32_t AStyle, double AWidth, const QColor &AColor)
{
    Qt::PenStyle style = Qt::SolidLine;
    switch (AStyle & 0x0F) {
    case 1: style = Qt::DashLine; break;
    case 2: style = Qt::DotLine; break;
    case 3: style = Qt::DashDotLine; break;
    case 4: style = Qt::DashDotDotLine; break;
    case 5: style = Qt::NoPen; break;
    default: break;
    }
    // Widths of 1 and less become cosmetic, so that a thin line does not vanish when the picture
    // is scaled down.
    QPen pen(AColor, AWidth > 1 ? AWidth : 0, style);
    pen.setCapStyle((AStyle & 0x0F00) == 0x0200   ? Qt::FlatCap
                    : (AStyle & 0x0F00) == 0x0100 ? Qt::SquareCap
                                                  : Qt::RoundCap);
    pen.setJoinStyle((AStyle & 0xF000) == 0x2000   ? Qt::MiterJoin
                     : (AStyle & 0xF000) == 0x1000 ? Qt::BevelJoin
                                                   : Qt::RoundJoin);
    return pen;
}

// Style 0 is solid, 1 empty and 2 hatched, with the hatch number as index into the table. Other
// styles, and hatch numbers above 5, fall back to a solid fill in the given colour.
QBrush MetaBrush(uint32_t AStyle, const QColor &AColor, uint32_t AHatch)
{
    switch (AStyle) {
    case 0: return QBrush(AColor);
    case 1: return QBrush(Qt::NoBrush);
    case 2: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(AColor, AHatch < 6 ? hatches[AHatch] : Qt::SolidPattern);
    }
    default: return QBrush(AColor);
    }
}

TMetaObject MetaFont(double AHeight, double AEscapement, int AWeight, bool AItalic, bool AUnderline, bool AStrike,
                     const QString &AFace)
{
    TMetaObject o;
    o.Kind = TMetaObject::okFont;
    o.Font = QFont(AFace.isEmpty() ? QStringLiteral("Sans Serif") : AFace);
    o.Font.setWeight(AWeight >= 600 ? QFont::Bold : QFont::Normal);
    o.Font.setItalic(AItalic);
    o.Font.setUnderline(AUnderline);
    o.Font.setStrikeOut(AStrike);
    // The sign is dropped, so -12 and 12 give the same height, and a height of 0, which leaves the
    // choice to the player, becomes 12.
    o.FontHeight = std::abs(AHeight) > 0 ? std::abs(AHeight) : 12;
    o.Escapement = AEscapement;
    return o;
}

// Plays the records of a metafile on a painter whose transform maps the
// metafile's logical coordinates onto the target.
class TMetaPlayer
{
public:
    // Painter and bytes are held by reference and must outlive the player. Objects and state build
    // up as records play, so a second playing needs a new player.
    TMetaPlayer(QPainter &APainter, const TMetaBytes &ABytes) : P(APainter), B(ABytes) {}

    // AStart is where the standard header begins, 22 bytes in if a placeable header comes first.
    // That header's own size field leads to the first record: 9 words from offset 22 give 40.
    void PlayWmf(qsizetype AStart)
    {
        qsizetype at = AStart;
        // The header: its size in words.
        at += qsizetype(B.U16(at + 2)) * 2;
        while (B.Has(at, 6)) {
            const qsizetype words = qsizetype(B.U32(at));
            const uint16_t function = B.U16(at + 4);
            // A record's size counts words and includes its own 6 bytes of size and function, so 3
            // is the least. Stopping below that also keeps a size of 0 from looping for ever on
            // the same record. Function 0 is the end record.
            if (words < 3 || !B.Has(at, words * 2) || function == 0)
                break;
            // The handler gets the offset and byte length of the parameters alone: a record of 5
            // words passes 10 - 6 = 4 bytes.
            WmfRecord(function, at + 6, words * 2 - 6);
            at += words * 2;
        }
    }

    void PlayEmf()
    {
        // The EMF header is itself a record, so playing starts at offset 0 and the header falls
        // through the handler without effect.
        qsizetype at = 0;
        while (B.Has(at, 8)) {
            const uint32_t type = B.U32(at);
            const qsizetype size = qsizetype(B.U32(at + 4));
            // Sizes are in bytes here and include the 8 bytes of type and size; a smaller one
            // would stall the loop. Type 14 ends the file.
            if (size < 8 || !B.Has(at, size) || type == 14)
                break;
            EmfRecord(type, at, size);
            at += size;
        }
    }

private:
    // WMF create records carry no index: the object takes the lowest free slot, and later select
    // records count on that. With slots 0, 1 and 2 filled and 1 deleted, the next object must
    // become number 1.
    int AddObject(const TMetaObject &AObject)
    {
        for (size_t i = 0; i < FObjects.size(); ++i)
            if (FObjects[i].Kind == TMetaObject::okNone) {
                FObjects[i] = AObject;
                return int(i);
            }
        FObjects.push_back(AObject);
        return int(FObjects.size() - 1);
    }
    // EMF records name their slot themselves. The table grows as needed, leaving skipped slots
    // free, and the limit keeps a damaged index from asking for a huge table.
    void PutObject(uint32_t AIndex, const TMetaObject &AObject)
    {
        if (AIndex > 65535)
            return;
        if (FObjects.size() <= AIndex)
            FObjects.resize(AIndex + 1);
        FObjects[AIndex] = AObject;
    }
    // The state receives a copy, so an object may be deleted or its slot reused while what was
    // selected from it goes on being used.
    void Select(const TMetaObject &AObject)
    {
        switch (AObject.Kind) {
        case TMetaObject::okPen: S.Pen = AObject.Pen; break;
        case TMetaObject::okBrush: S.Brush = AObject.Brush; break;
        case TMetaObject::okFont: S.Font = AObject; break;
        default: break;
        }
    }
    void SelectIndex(uint32_t AIndex)
    {
        if (AIndex < FObjects.size())
            Select(FObjects[AIndex]);
    }
    // Stock objects are built in and have no slot in the table. 0 to 4 are brushes from white to
    // black, 5 the empty brush, 6 to 8 the white, black and empty pens; other numbers leave the
    // selection as it is.
    void SelectStock(uint32_t AStock)
    {
        TMetaObject o;
        switch (AStock) {
        case 0:
            o.Kind = TMetaObject::okBrush;
            o.Brush = QBrush(Qt::white);
            break;
        case 1:
            o.Kind = TMetaObject::okBrush;
            o.Brush = QBrush(QColor(192, 192, 192));
            break;
        case 2:
            o.Kind = TMetaObject::okBrush;
            o.Brush = QBrush(QColor(128, 128, 128));
            break;
        case 3:
            o.Kind = TMetaObject::okBrush;
            o.Brush = QBrush(QColor(64, 64, 64));
            break;
        case 4:
            o.Kind = TMetaObject::okBrush;
            o.Brush = QBrush(Qt::black);
            break;
        case 5:
            o.Kind = TMetaObject::okBrush;
            o.Brush = QBrush(Qt::NoBrush);
            break;
        case 6:
            o.Kind = TMetaObject::okPen;
            o.Pen = QPen(Qt::white, 0);
            break;
        case 7:
            o.Kind = TMetaObject::okPen;
            o.Pen = QPen(Qt::black, 0);
            break;
        case 8:
            o.Kind = TMetaObject::okPen;
            o.Pen = QPen(Qt::NoPen);
            break;
        default: return;
        }
        Select(o);
    }
    // The rectangle is kept in the state as well as set on the painter, so that Restore() can
    // bring it back together with pens and fonts.
    void Clip(const QRectF &ARect)
    {
        S.Clip = S.Clip.isNull() ? ARect.normalized() : S.Clip.intersected(ARect.normalized());
        P.setClipRect(S.Clip);
    }
    void Save() { FSaved.push_back(S); }
    // For a negative argument n is the number of levels to go back: -1 takes the latest saved
    // state, -2 throws that away and takes the one before. A count beyond what was saved changes
    // nothing.
    void Restore(int ARelative)
    {
        int n = ARelative < 0 ? -ARelative : int(FSaved.size()) - ARelative;
        if (n <= 0 || n > int(FSaved.size()))
            return;
        while (n-- > 1)
            FSaved.pop_back();
        S = FSaved.back();
        FSaved.pop_back();
        // Pen, brush and font are handed to the painter at each drawing, but the clip lives in the
        // painter and has to be put back at once.
        if (S.Clip.isNull())
            P.setClipping(false);
        else
            P.setClipRect(S.Clip);
    }
    // Selecting an object changes just S, so the painter gets its pen and brush here, at the
    // moment of drawing. An open line gets no brush.
    void Polygon(const QPolygonF &APolygon, bool AClosed)
    {
        P.setPen(S.Pen);
        if (AClosed) {
            P.setBrush(S.Brush);
            P.drawPolygon(APolygon, S.FillRule);
        } else {
            P.setBrush(Qt::NoBrush);
            P.drawPolyline(APolygon);
        }
    }
    void Rect(const QRectF &ARect, bool AEllipse)
    {
        P.setPen(S.Pen);
        P.setBrush(S.Brush);
        // Metafile corners may come in any order, so the rectangle is normalized to a positive
        // width and height.
        if (AEllipse)
            P.drawEllipse(ARect.normalized());
        else
            P.drawRect(ARect.normalized());
    }
    // Draws one line of text with AAt as its reference point, placed according to the alignment
    // bits and turned about that point by the font's escapement.
    void Text(const QPointF &AAt, const QString &AText)
    {
        if (AText.isEmpty())
            return;
        QFont font = S.Font.Kind == TMetaObject::okFont ? S.Font.Font : QFont();
        const double height = S.Font.Kind == TMetaObject::okFont ? S.Font.FontHeight : 12;
        // Drawn at one pixel an em unit and scaled to the font's height, so
        // that fonts of few logical units keep their shape.
        font.setPixelSize(100);
        const QFontMetricsF metrics(font);
        // A font of height 12 is laid out at 100 pixels and drawn with a scale of 0.12. The
        // offsets dx and dy are measured in the unscaled font and shrink along with it.
        const double k = height / 100.0;
        double dx = 0;
        double dy = 0;
        // Bits 2 and 4 hold the horizontal alignment: both set mean centred, 2 alone means right,
        // and otherwise the text starts at the point.
        const uint32_t horizontal = S.TextAlign & 6;
        if (horizontal == 6)
            dx = -metrics.horizontalAdvance(AText) / 2;
        else if (horizontal == 2)
            dx = -metrics.horizontalAdvance(AText);
        // 24 is the baseline, where drawText() puts the text anyway. With 0 the point is the top,
        // so the baseline moves down by the ascent; with 8 it is the bottom, so it moves up by the
        // descent.
        const uint32_t vertical = S.TextAlign & 24;
        if (vertical == 0)
            dy = metrics.ascent();
        else if (vertical == 8)
            dy = -metrics.descent();
        P.save();
        // The order matters: moving first and turning second makes the point the centre of
        // rotation, and scaling last leaves the position unscaled. Qt turns clockwise for positive
        // angles, hence the minus: 900 becomes -90 degrees.
        P.translate(AAt);
        P.rotate(-S.Font.Escapement / 10.0);
        P.scale(k, k);
        P.setFont(font);
        P.setPen(S.TextColor);
        P.drawText(QPointF(dx, dy), AText);
        P.restore();
    }
    void Bitmap(const QRectF &ATarget, qsizetype ADib, qsizetype ADibSize)
    {
        const QImage image = DibImage(ADib, ADibSize);
        if (!image.isNull())
            P.drawImage(ATarget.normalized(), image);
    }
    // A device-independent bitmap (header, colours, rows) of 1 to 32 bits.
    QImage DibImage(qsizetype AAt, qsizetype ASize) const
    {
        if (!B.Has(AAt, 40) || ASize < 40)
            return {};
        const qsizetype headerSize = qsizetype(B.U32(AAt));
        const int w = B.S32(AAt + 4);
        const int hRaw = B.S32(AAt + 8);
        const int bits = B.U16(AAt + 14);
        const uint32_t compression = B.U32(AAt + 16);
        uint32_t colors = B.U32(AAt + 32);
        const int h = std::abs(hRaw);
        if (w <= 0 || h <= 0 || w > 20000 || h > 20000 || compression != 0
            || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
            return {};
        // For paletted bitmaps a count of 0 stands for the full table, such as 16 entries at 4
        // bits. Deeper bitmaps are taken to have no table, so their rows follow the header
        // directly.
        if (bits <= 8 && colors == 0)
            colors = 1u << bits;
        if (bits > 8)
            colors = 0;
        const qsizetype palette = AAt + headerSize;
        const qsizetype rows = palette + qsizetype(colors) * 4;
        // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 = 4
        // words make 16 bytes.
        const qsizetype stride = ((qsizetype(w) * bits + 31) / 32) * 4;
        // This one check covers the direct reads of pixel bytes in the loops below.
        if (!B.Has(rows, stride * h))
            return {};
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            // A positive height means the bottom row is stored first, a negative one the top row.
            const qsizetype row = rows + stride * (hRaw > 0 ? h - 1 - y : y);
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                uint32_t index = 0;
                switch (bits) {
                // The leftmost pixel is in the highest bit. For x = 10 that is byte 1 shifted
                // right by 5; in the 4-bit case even pixels take the upper half of the byte.
                case 1: index = (B.Data[row + x / 8] >> (7 - x % 8)) & 1; break;
                case 4: index = (B.Data[row + x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
                case 8: index = B.Data[row + x]; break;
                case 24: {
                    const uchar *p = B.Data + row + 3 * x;
                    out[x] = qRgb(p[2], p[1], p[0]);
                    continue;
                }
                default: {
                    const uchar *p = B.Data + row + 4 * x;
                    out[x] = qRgb(p[2], p[1], p[0]);
                    continue;
                }
                }
                // An index beyond the palette is pulled back to its last entry. Entries are four
                // bytes: blue, green, red and a spare one.
                const qsizetype c = palette + qsizetype(std::min(index, colors ? colors - 1 : 0)) * 4;
                out[x] = B.Has(c, 4) ? qRgb(B.Data[c + 2], B.Data[c + 1], B.Data[c]) : qRgb(0, 0, 0);
            }
        }
        return image;
    }

    // A is the offset of the parameters and ALength their size in bytes. Single coordinates are
    // stored in reverse, y before x, whereas point arrays hold x before y, which is what pointAt
    // reads. Functions without a case are passed over.
    void WmfRecord(uint16_t AFunction, qsizetype A, qsizetype ALength)
    {
        const auto pointAt = [&](qsizetype AAt) { return QPointF(B.S16(AAt), B.S16(AAt + 2)); };
        switch (AFunction) {
        case 0x0201: break; // background colour: texts and hatches are drawn transparently
        case 0x0209: S.TextColor = B.Color(A); break;
        case 0x012E: S.TextAlign = B.U16(A); break;
        case 0x0106: S.FillRule = B.U16(A) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 0x02FA: // create pen
            if (ALength >= 10) {
                TMetaObject o;
                o.Kind = TMetaObject::okPen;
                // The width is stored as a point, of which x counts; the y at A + 4 is skipped.
                o.Pen = MetaPen(B.U16(A), B.S16(A + 2), B.Color(A + 6));
                AddObject(o);
            }
            break;
        case 0x02FC: // create brush
            if (ALength >= 8) {
                TMetaObject o;
                o.Kind = TMetaObject::okBrush;
                o.Brush = MetaBrush(B.U16(A), B.Color(A + 2), B.U16(A + 6));
                AddObject(o);
            }
            break;
        case 0x02FB: { // create font
            if (ALength < 18)
                break;
            QByteArray face;
            // The name ends at a zero byte, at the end of the record or after 32 bytes, whichever
            // comes first.
            for (qsizetype i = A + 18; i < A + ALength && i < A + 50 && B.Data[i]; ++i)
                face.append(char(B.Data[i]));
            AddObject(MetaFont(B.S16(A), B.S16(A + 4), B.S16(A + 8), B.Data[A + 10], B.Data[A + 11], B.Data[A + 12],
                               QString::fromLatin1(face)));
            break;
        }
        case 0x00F7: // palette, region and pattern objects take a slot of their own
        case 0x06FF:
        case 0x01F9:
        case 0x0142: AddObject(TMetaObject{}); break;
        case 0x012D: SelectIndex(B.U16(A)); break;
        case 0x01F0:
            // Emptying the slot makes its number available to AddObject(); the other objects keep
            // theirs.
            if (B.U16(A) < FObjects.size())
                FObjects[B.U16(A)] = TMetaObject{};
            break;
        case 0x0325:   // polyline
        case 0x0324: { // polygon
            const int n = B.S16(A);
            // The count is checked against the record's length before memory is reserved for it.
            if (n < 0 || ALength < 2 + qsizetype(n) * 4)
                break;
            QPolygonF poly;
            poly.reserve(n);
            for (int i = 0; i < n; ++i)
                poly << pointAt(A + 2 + qsizetype(i) * 4);
            Polygon(poly, AFunction == 0x0324);
            break;
        }
        case 0x0538: { // polypolygon
            const int polys = B.U16(A);
            // The point counts of the polygons come first, then their points without gaps. For two
            // polygons of 4 and 3 points the counts are at A + 2 and A + 4, and the points start
            // at A + 6 and A + 22.
            qsizetype points = A + 2 + qsizetype(polys) * 2;
            // One path holds the polygons together, so that the fill rule can make holes where
            // they overlap; drawn one at a time they would cover each other.
            QPainterPath path;
            path.setFillRule(S.FillRule);
            for (int k = 0; k < polys; ++k) {
                const int n = B.U16(A + 2 + qsizetype(k) * 2);
                if (!B.Has(points, qsizetype(n) * 4))
                    break;
                QPolygonF poly;
                for (int i = 0; i < n; ++i)
                    poly << pointAt(points + qsizetype(i) * 4);
                path.addPolygon(poly);
                path.closeSubpath();
                points += qsizetype(n) * 4;
            }
            P.setPen(S.Pen);
            P.setBrush(S.Brush);
            P.drawPath(path);
            break;
        }
        case 0x041B: // rectangle: bottom, right, top, left
        case 0x0418: // ellipse
            Rect(QRectF(QPointF(B.S16(A + 6), B.S16(A + 4)), QPointF(B.S16(A + 2), B.S16(A))), AFunction == 0x0418);
            break;
        case 0x0214: S.Position = QPointF(B.S16(A + 2), B.S16(A)); break;
        case 0x0213: {
            const QPointF to(B.S16(A + 2), B.S16(A));
            Polygon(QPolygonF{S.Position, to}, false);
            S.Position = to;
            break;
        }
        case 0x0521: { // text out: count, string, y, x
            const int n = B.S16(A);
            if (n <= 0 || !B.Has(A + 2, n))
                break;
            // The string is padded to an even length: after 5 characters the position is 6 bytes
            // on, at A + 8.
            const qsizetype xy = A + 2 + ((n + 1) & ~1);
            Text(QPointF(B.S16(xy + 2), B.S16(xy)),
                 QString::fromLatin1(reinterpret_cast<const char *>(B.Data + A + 2), n));
            break;
        }
        case 0x0A32: { // ext text out: y, x, count, options, [rect], string
            const int n = B.S16(A + 4);
            const uint16_t options = B.U16(A + 6);
            // Either of the two option bits, opaque or clipped, means that a rectangle of 8 bytes
            // stands before the string, which then starts at A + 16 instead of A + 8.
            const qsizetype text = A + 8 + ((options & 0x0006) ? 8 : 0);
            if (n <= 0 || !B.Has(text, n) || text + n > A + ALength)
                break;
            Text(QPointF(B.S16(A + 2), B.S16(A)),
                 QString::fromLatin1(reinterpret_cast<const char *>(B.Data + text), n));
            break;
        }
        case 0x001E: Save(); break;
        case 0x0127: Restore(B.S16(A)); break;
        case 0x0416: // intersect clip rectangle: bottom, right, top, left
            Clip(QRectF(QPointF(B.S16(A + 6), B.S16(A + 4)), QPointF(B.S16(A + 2), B.S16(A))));
            break;
        case 0x0F43: // stretch DIB: rop, usage, src h, w, y, x, dest h, w, y, x, bitmap
            if (ALength > 22)
                Bitmap(QRectF(B.S16(A + 20), B.S16(A + 18), B.S16(A + 16), B.S16(A + 14)), A + 22, ALength - 22);
            break;
        case 0x0B41: // DIB stretch blt: rop, src h, w, y, x, dest h, w, y, x, bitmap
            if (ALength > 20)
                Bitmap(QRectF(B.S16(A + 18), B.S16(A + 16), B.S16(A + 14), B.S16(A + 12)), A + 20, ALength - 20);
            break;
        default: break;
        }
    }

    // Offsets stored inside a record, such as those of strings and bitmaps, count from the
    // record's start, AAt, while the fixed fields are read from A, after type and size.
    // Coordinates come x first here, unlike the single ones of WMF.
    void EmfRecord(uint32_t AType, qsizetype AAt, qsizetype ASize)
    {
        const qsizetype A = AAt + 8;
        const auto rectAt = [&](qsizetype AAt2) {
            return QRectF(QPointF(B.S32(AAt2), B.S32(AAt2 + 4)), QPointF(B.S32(AAt2 + 8), B.S32(AAt2 + 12)));
        };
        switch (AType) {
        case 19: S.FillRule = B.U32(A) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 22: S.TextAlign = B.U32(A); break;
        case 24: S.TextColor = B.Color(A); break;
        case 27: S.Position = QPointF(B.S32(A), B.S32(A + 4)); break;
        case 54: {
            const QPointF to(B.S32(A), B.S32(A + 4));
            Polygon(QPolygonF{S.Position, to}, false);
            S.Position = to;
            break;
        }
        case 38: { // create pen: index, style, width, colour
            TMetaObject o;
            o.Kind = TMetaObject::okPen;
            o.Pen = MetaPen(B.U32(A + 4), B.S32(A + 8), B.Color(A + 16));
            PutObject(B.U32(A), o);
            break;
        }
        case 95: { // ext create pen: index, bitmap offsets, style, width, brush style, colour
            TMetaObject o;
            o.Kind = TMetaObject::okPen;
            o.Pen = MetaPen(B.U32(A + 20), B.U32(A + 24), B.Color(A + 32));
            // Brush style 1 is the empty brush: a pen made with it draws nothing.
            if (B.U32(A + 28) == 1)
                o.Pen = QPen(Qt::NoPen);
            PutObject(B.U32(A), o);
            break;
        }
        case 39: { // create brush: index, style, colour, hatch
            TMetaObject o;
            o.Kind = TMetaObject::okBrush;
            o.Brush = MetaBrush(B.U32(A + 4), B.Color(A + 8), B.U32(A + 12));
            PutObject(B.U32(A), o);
            break;
        }
        case 82: { // ext create font: index, LOGFONTW
            const qsizetype f = A + 4;
            QString face;
            // The face name is at most 32 UTF-16 units, 64 bytes, starting 28 bytes into the font
            // description, and ends early at a zero.
            for (qsizetype i = f + 28; i + 1 < AAt + ASize && i < f + 28 + 64; i += 2) {
                const uint16_t c = B.U16(i);
                if (!c)
                    break;
                face.append(QChar(c));
            }
            PutObject(B.U32(A), MetaFont(B.S32(f), B.S32(f + 8), B.S32(f + 16), B.Data[f + 20], B.Data[f + 21],
                                         B.Data[f + 22], face));
            break;
        }
        case 37: {
            const uint32_t index = B.U32(A);
            // The highest bit tells stock objects from table slots: 0x80000005 selects the empty
            // brush, 5 the object in slot 5.
            if (index & 0x80000000u)
                SelectStock(index & 0x7FFFFFFFu);
            else
                SelectIndex(index);
            break;
        }
        case 40:
            if (B.U32(A) < FObjects.size())
                FObjects[B.U32(A)] = TMetaObject{};
            break;
        case 3:   // polygon
        case 4: { // polyline: bounds, count, 32-bit points
            const uint32_t n = B.U32(A + 16);
            // The points must lie within both the file and this record before the count is trusted
            // for a reservation.
            if (!B.Has(A + 20, qsizetype(n) * 8) || A + 20 + qsizetype(n) * 8 > AAt + ASize)
                break;
            QPolygonF poly;
            poly.reserve(int(n));
            for (uint32_t i = 0; i < n; ++i)
                poly << QPointF(B.S32(A + 20 + qsizetype(i) * 8), B.S32(A + 24 + qsizetype(i) * 8));
            Polygon(poly, AType == 3);
            break;
        }
        case 86:   // polygon16
        case 87: { // polyline16: bounds, count, 16-bit points
            const uint32_t n = B.U32(A + 16);
            if (!B.Has(A + 20, qsizetype(n) * 4) || A + 20 + qsizetype(n) * 4 > AAt + ASize)
                break;
            QPolygonF poly;
            poly.reserve(int(n));
            for (uint32_t i = 0; i < n; ++i)
                poly << QPointF(B.S16(A + 20 + qsizetype(i) * 4), B.S16(A + 22 + qsizetype(i) * 4));
            Polygon(poly, AType == 86);
            break;
        }
        case 90:   // polypolyline16
        case 91: { // polypolygon16: bounds, polygons, points, counts, points
            const uint32_t polys = B.U32(A + 16);
            if (polys > 100000 || !B.Has(A + 24, qsizetype(polys) * 4))
                break;
            qsizetype points = A + 24 + qsizetype(polys) * 4;
            QPainterPath path;
            path.setFillRule(S.FillRule);
            for (uint32_t k = 0; k < polys; ++k) {
                const uint32_t n = B.U32(A + 24 + qsizetype(k) * 4);
                if (!B.Has(points, qsizetype(n) * 4) || points + qsizetype(n) * 4 > AAt + ASize)
                    break;
                QPolygonF poly;
                for (uint32_t i = 0; i < n; ++i)
                    poly << QPointF(B.S16(points + qsizetype(i) * 4), B.S16(points + 2 + qsizetype(i) * 4));
                path.addPolygon(poly);
                if (AType == 91)
                    path.closeSubpath();
                points += qsizetype(n) * 4;
            }
            P.setPen(S.Pen);
            // Polylines share this layout, but they are left open and get no fill.
            P.setBrush(AType == 91 ? S.Brush : QBrush(Qt::NoBrush));
            P.drawPath(path);
            break;
        }
        case 43: Rect(rectAt(A), false); break;
        case 42: Rect(rectAt(A), true); break;
        case 33: Save(); break;
        case 34: Restore(B.S32(A)); break;
        case 30: Clip(rectAt(A)); break;
        case 84: { // ext text out W: bounds, mode, scales, reference, count, offset, options, rect, dx offset
            // The text description starts after bounds, mode and the two scales, 16 + 4 + 8 = 28
            // bytes. It holds the reference point, the number of UTF-16 units and the offset of
            // the string.
            const qsizetype t = A + 28;
            const uint32_t n = B.U32(t + 8);
            const qsizetype offString = qsizetype(B.U32(t + 12));
            if (n == 0 || n > 100000 || !B.Has(AAt + offString, qsizetype(n) * 2)
                || offString + qsizetype(n) * 2 > ASize)
                break;
            QString text;
            text.reserve(int(n));
            for (uint32_t i = 0; i < n; ++i)
                text.append(QChar(B.U16(AAt + offString + qsizetype(i) * 2)));
            Text(QPointF(B.S32(t), B.S32(t + 4)), text);
            break;
        }
        case 81: { // stretch DI bits: bounds, dest x, y, src x, y, w, h, offBmi, cbBmi, offBits, cbBits, usage, rop,
                   // dest w, h
            const qsizetype offBmi = qsizetype(B.U32(A + 40));
            const qsizetype cbBmi = qsizetype(B.U32(A + 44));
            const qsizetype cbBits = qsizetype(B.U32(A + 52));
            if (offBmi <= 0 || !B.Has(AAt + offBmi, cbBmi + cbBits))
                break;
            Bitmap(QRectF(B.S32(A + 16), B.S32(A + 20), B.S32(A + 64), B.S32(A + 68)), AAt + offBmi, cbBmi + cbBits);
            break;
        }
        default: break;
        }
    }

    QPainter &P;
    const TMetaBytes &B;
    TMetaState S;
    // Copies of S, latest last, pushed by Save() and taken back by Restore().
    std::vector<TMetaState> FSaved;
    // The object table; its indices are the numbers used by select and delete records, so entries
    // are emptied but never removed.
    std::vector<TMetaObject> FObjects;
};

} // namespace

// Judges by the leading bytes alone, not by a file name. Short data reads as zeros and so matches
// nothing. A placeable WMF needs 22 bytes of its own header plus 18 of the standard one.
TqmMetafileKind MetafileKindOf(const QByteArray &AData)
{
    const TMetaBytes b{reinterpret_cast<const uchar *>(AData.constData()), AData.size()};
    if (b.U32(0) == WmfPlaceableKey && b.Has(22, 18))
        return TqmMetafileKind::mkWmf;
    if (b.U32(0) == 1 && b.U32(40) == EmfSignature)
        return TqmMetafileKind::mkEmf;
    // A WMF without its placeable header: type 1 or 2, a header of 9 words.
    if ((b.U16(0) == 1 || b.U16(0) == 2) && b.U16(2) == 9 && (b.U16(4) == 0x0100 || b.U16(4) == 0x0300) && b.Has(0, 18))
        return TqmMetafileKind::mkWmf;
    return TqmMetafileKind::mkNone;
}

// Works out the frame in logical units and the size in pixels without playing the drawing records.
// The members are assigned at the very end, so a failed load leaves the picture held before as it
// was. AError may be null.
bool TqmMetafilePicture::Load(const QByteArray &AData, QString *AError)
{
    const auto fail = [&](const QString &AWhy) {
        if (AError)
            *AError = AWhy;
        return false;
    };
    const TqmMetafileKind kind = MetafileKindOf(AData);
    if (kind == TqmMetafileKind::mkNone)
        return fail(QStringLiteral("The file is not a Windows metafile (WMF or EMF)."));
    const TMetaBytes b{reinterpret_cast<const uchar *>(AData.constData()), AData.size()};
    QRectF frame;
    QSizeF pixels;
    if (kind == TqmMetafileKind::mkEmf) {
        // The frame in logical units: the window when a record sets it,
        // else the bounds of the reference device.
        const QRectF bounds(QPointF(b.S32(8), b.S32(12)), QPointF(b.S32(16) + 1, b.S32(20) + 1));
        const QRectF mm100(QPointF(b.S32(24), b.S32(28)), QPointF(b.S32(32), b.S32(36)));
        QPointF org;
        QSizeF ext;
        qsizetype at = 0;
        while (b.Has(at, 8)) {
            const uint32_t type = b.U32(at);
            const qsizetype size = qsizetype(b.U32(at + 4));
            if (size < 8 || !b.Has(at, size) || type == 14)
                break;
            // The first window size that is not empty counts, as does the first origin other than
            // (0, 0); later ones do not change the frame.
            if (type == 9 && ext.isEmpty())
                ext = QSizeF(b.S32(at + 8), b.S32(at + 12));
            else if (type == 10 && org.isNull())
                org = QPointF(b.S32(at + 8), b.S32(at + 12));
            at += size;
        }
        frame = !ext.isEmpty() ? QRectF(org, ext) : bounds;
        // The header's frame is in hundredths of a millimetre, 2540 to an inch. 21167 of them are
        // 800 pixels at 96 to the inch. Without a usable frame one logical unit counts as one
        // pixel.
        pixels = mm100.isValid() && !mm100.isEmpty() ? mm100.size() * (96.0 / 2540.0) : frame.size();
    } else {
        qsizetype start = 0;
        if (b.U32(0) == WmfPlaceableKey) {
            const QRectF box(QPointF(b.S16(6), b.S16(8)), QPointF(b.S16(10), b.S16(12)));
            // A missing units-per-inch value is taken as 1440. A box 12800 units wide at 1536 to
            // the inch gives 12800 * 96 / 1536 = 800 pixels.
            const double inch = b.U16(14) > 0 ? b.U16(14) : 1440;
            frame = box.normalized();
            pixels = frame.size() * (96.0 / inch);
            start = 22;
        }
        if (frame.isEmpty()) {
            // The window the records set.
            QPointF org;
            QSizeF ext;
            // The same walk over the records as in PlayWmf(), with the same stopping rules, but
            // looking for the window size and origin only.
            qsizetype at = start + qsizetype(b.U16(start + 2)) * 2;
            while (b.Has(at, 6)) {
                const qsizetype words = qsizetype(b.U32(at));
                const uint16_t function = b.U16(at + 4);
                if (words < 3 || !b.Has(at, words * 2) || function == 0)
                    break;
                // Both window records store y before x, so x is read from the later offset.
                if (function == 0x020C && ext.isEmpty())
                    ext = QSizeF(b.S16(at + 8), b.S16(at + 6));
                else if (function == 0x020B && org.isNull())
                    org = QPointF(b.S16(at + 8), b.S16(at + 6));
                at += words * 2;
            }
            // A window may run backwards on an axis; normalizing gives a frame of positive size.
            frame = QRectF(org, ext).normalized();
            pixels = frame.size();
        }
    }
    // Draw() divides by the frame's width and height, so an empty frame must not get past this
    // point.
    if (frame.isEmpty() || pixels.isEmpty())
        return fail(QStringLiteral("The metafile gives no picture size."));
    FData = AData;
    FKind = kind;
    FFrame = frame;
    FSize = QSize(std::max(1, int(std::lround(pixels.width()))), std::max(1, int(std::lround(pixels.height()))));
    return true;
}

// If the file cannot be opened, the message is the system's own and the present picture is kept;
// everything else is left to Load().
bool TqmMetafilePicture::LoadFile(const QString &AFileName, QString *AError)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = file.errorString();
        return false;
    }
    return Load(file.readAll(), AError);
}

// Stretches the frame over the whole target, so the proportions are kept only if the target has
// those of the frame. The painter gets its own state back afterwards.
void TqmMetafilePicture::Draw(QPainter &APainter, const QRectF &ATarget) const
{
    if (IsNull() || ATarget.isEmpty())
        return;
    const TMetaBytes b{reinterpret_cast<const uchar *>(FData.constData()), FData.size()};
    APainter.save();
    APainter.setClipRect(ATarget, Qt::IntersectClip);
    QTransform t;
    // The steps apply to a point in reverse: shift by the frame's corner, scale, then move to the
    // target. With a frame 800 wide starting at -100 and a target 400 wide starting at 10, x = 300
    // goes to (300 + 100) * 0.5 + 10 = 210.
    t.translate(ATarget.left(), ATarget.top());
    t.scale(ATarget.width() / FFrame.width(), ATarget.height() / FFrame.height());
    t.translate(-FFrame.left(), -FFrame.top());
    // Combining, rather than replacing, keeps a transform the caller has already set on the
    // painter.
    APainter.setTransform(t, true);
    TMetaPlayer player(APainter, b);
    if (FKind == TqmMetafileKind::mkEmf)
        player.PlayEmf();
    else
        player.PlayWmf(b.U32(0) == WmfPlaceableKey ? 22 : 0);
    APainter.restore();
}

// Replays into a QPicture, so the result remains a list of drawing commands and can be scaled
// without pixel steps.
QPicture TqmMetafilePicture::Picture() const
{
    QPicture picture;
    QPainter painter(&picture);
    Draw(painter, QRectF(QPointF(0, 0), QSizeF(FSize)));
    painter.end();
    // The picture's frame, not only what its records cover.
    picture.setBoundingRect(QRect(QPoint(0, 0), FSize));
    return picture;
}

// An empty size asks for the picture's own size in pixels; another size stretches the picture to
// fill it. The result is a null image if nothing is loaded.
QImage TqmMetafilePicture::ToImage(QSize ASize) const
{
    if (ASize.isEmpty())
        ASize = FSize;
    if (IsNull() || ASize.isEmpty())
        return {};
    QImage image(ASize, QImage::Format_ARGB32);
    // A metafile paints no background of its own, so the image starts out white like paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Draw(painter, QRectF(QPointF(0, 0), QSizeF(ASize)));
    painter.end();
    return image;
}
