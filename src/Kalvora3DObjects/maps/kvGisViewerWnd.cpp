/*
 * Shows the viewer's layers in a widget and turns mouse and wheel input into panning, zooming,
 * selecting and vertex editing. Input handlers change the view through FViewer, whose OnChanged
 * callback schedules a repaint and reports a changed centre or zoom. While the user moves the
 * view, FMoving lets painting reuse the last layer picture; a short timer or the end of the drag
 * brings back the full drawing. Press, move and release share FMouseDown, FPressPos and FLastPos,
 * and the mode decides what they do.
 */
#include "kvGisViewerWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

TkvGisViewerWnd::TkvGisViewerWnd(QWidget *AParent) : QWidget(AParent)
{
    // Without tracking, move events come only while a button is held, and MapMouseMove would fall
    // silent in between.
    setMouseTracking(true);
    setMinimumSize(100, 80);
    // Qt no longer clears the background, so PaintLayers has to cover the whole widget in both of
    // its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    FViewer.OnChanged = [this] {
        update();
        const TkvGisPoint c = FViewer.Center();
        // Other changes, such as an added layer, only repaint. The new values are stored before
        // the signal, so a slot that changes the view again is compared with the current state.
        if (FViewer.Zoom() != FToldZoom || c.X != FToldCenter.X || c.Y != FToldCenter.Y) {
            FToldZoom = FViewer.Zoom();
            FToldCenter = c;
            emit ViewChanged();
        }
    };
    // Each start restarts the timer, so the full drawing waits until 200 ms have passed since the
    // last movement.
    FSettle.setSingleShot(true);
    FSettle.setInterval(200);
    connect(&FSettle, &QTimer::timeout, this, [this] {
        FMoving = false;
        update();
    });
}

TkvGisViewerWnd::~TkvGisViewerWnd()
{
    // The callback captures this widget, and FViewer outlives this body by a moment, so it must
    // not be able to call back any more.
    FViewer.OnChanged = nullptr;
}

// Finds the largest 1, 2 or 5 times a power of ten that fits: 80 gives 50, 130 gives 100. Zero,
// negative and NaN input gives 0. The last return covers rounding that puts the power itself just
// above the limit.
double TkvGisViewerWnd::NiceScaleLength(double AMaxMapUnits)
{
    if (!(AMaxMapUnits > 0))
        return 0;
    const double p = std::pow(10.0, std::floor(std::log10(AMaxMapUnits)));
    for (double f : {5.0, 2.0, 1.0})
        if (f * p <= AMaxMapUnits)
            return f * p;
    return p;
}

void TkvGisViewerWnd::ViewMovedByUser()
{
    FMoving = true;
    FSettle.start();
}

void TkvGisViewerWnd::PaintLayers(QPainter &p)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The old picture is reused only if it still matches the widget in device pixels, so a resize
    // or a move to a screen with another ratio forces a new drawing.
    if (FMoving && !FLayersPicture.isNull() && FLayersPicture.size() == pixels && !FLayersPictureExtent.IsEmpty()
        && FLayersPictureExtent.Width() > 0 && FLayersPictureExtent.Height() > 0) {
        // The last drawing where its extent lies in the view now.
        const QPointF a = FViewer.MapToScreen({FLayersPictureExtent.XMin, FLayersPictureExtent.YMax});
        const QPointF b = FViewer.MapToScreen({FLayersPictureExtent.XMax, FLayersPictureExtent.YMin});
        // After panning or zooming out the old picture no longer fills the widget, and the
        // uncovered strips need the background colour.
        p.fillRect(rect(), FViewer.Color);
        p.drawImage(QRectF(a, b), FLayersPicture);
        return;
    }
    FLayersPicture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // The picture has device pixels, 600 x 450 for a widget of 400 x 300 at ratio 1.5, yet the
    // layers are still painted in widget coordinates.
    FLayersPicture.setDevicePixelRatio(dpr);
    FLayersPicture.fill(FViewer.Color);
    {
        // The painter has to end before the picture is drawn on the widget, hence the inner block.
        QPainter layers(&FLayersPicture);
        FViewer.Paint(layers);
    }
    FLayersPictureExtent = FViewer.VisibleExtent();
    p.drawImage(QPointF(0, 0), FLayersPicture);
}

// The order of the calls is the stacking order: layers at the bottom, then outlines, the temporary
// line and the edited shape, with the rubber band, scale bar and north arrow on top. The two
// callbacks draw in between.
void TkvGisViewerWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintLayers(p);
    if (OnAfterLayersPaint)
        OnAfterLayersPaint(p);
    if (FSceneExtent)
        DrawOutline(p, *FSceneExtent, QColor(0, 128, 0), Qt::DashLine);
    DrawOutline(p, FExtentObject, Qt::blue, Qt::SolidLine);
    DrawOutline(p, FExtentSource, Qt::magenta, Qt::DashLine);
    if (!FTmpCoords.empty()) {
        p.setPen(QPen(Qt::red, 2));
        QPolygonF poly;
        for (const TkvGisPoint &c : FTmpCoords)
            poly << FViewer.MapToScreen(c);
        p.drawPolyline(poly);
    }
    DrawEditedShape(p);
    if (OnAfterPaint)
        OnAfterPaint(p);
    if (!FRubberBand.isNull()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(FRubberBand.normalized());
    }
    if (FShowScale)
        DrawScaleBar(p);
    if (FShowNorthArrow)
        DrawNorthArrow(p);
}

void TkvGisViewerWnd::DrawEditedShape(QPainter &p)
{
    const TkvGisShape *s = FEditor.CurrentShape();
    if (!s || FViewer.Zoom() <= 0)
        return;
    p.setPen(QPen(Qt::red, 1));
    for (int part = 0; part < s->PartCount(); ++part) {
        QPolygonF poly;
        for (int i = 0; i < s->PartSize(part); ++i)
            poly << FViewer.MapToScreen(s->PartPoint(part, i));
        p.setBrush(Qt::NoBrush);
        if (s->ShapeType == TkvGisShapeType::stPolygon)
            p.drawPolygon(poly);
        else if (s->ShapeType == TkvGisShapeType::stArc)
            p.drawPolyline(poly);
        // Handles are 6 pixels wide at any zoom. For shapes that are neither polygon nor arc they
        // are all that is drawn.
        p.setBrush(Qt::white);
        for (const QPointF &v : poly)
            p.drawRect(QRectF(v.x() - 3, v.y() - 3, 6, 6));
    }
}

void TkvGisViewerWnd::DrawOutline(QPainter &p, const TkvGisExtent &e, const QColor &c, Qt::PenStyle s)
{
    if (e.Width() <= 0 || e.Height() <= 0 || FViewer.Zoom() <= 0)
        return;
    // Map y grows upwards, so the upper left corner on screen is XMin with YMax.
    const QPointF a = FViewer.MapToScreen({e.XMin, e.YMax}), b = FViewer.MapToScreen({e.XMax, e.YMin});
    p.setPen(QPen(c, 2, s));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(a, b));
}

void TkvGisViewerWnd::DrawScaleBar(QPainter &p)
{
    if (FViewer.Zoom() <= 0)
        return;
    // Map units are taken as metres, and the length is chosen in the displayed unit. At zoom 0.5,
    // 80 pixels are 160 m, giving 100 m and a bar of 50 pixels; in feet they are about 525, giving
    // 500 ft and 76 pixels.
    const double unitFactor = FScaleUnit == QLatin1String("ft") ? 0.3048 : 1.0;
    const double maxUnits = FViewer.PixelsToMapUnits(80) / unitFactor;
    const double len = NiceScaleLength(maxUnits);
    const int px = static_cast<int>(std::lround(len * unitFactor * FViewer.Zoom()));
    const QRect box(0, height() - 20, 100, 20);
    p.fillRect(box, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(5, height() - 6, 5 + px, height() - 6);
    p.drawLine(5, height() - 10, 5, height() - 3);
    p.drawLine(5 + px, height() - 10, 5 + px, height() - 3);
    QString label = len >= 1000 && FScaleUnit == QLatin1String("m") ? QStringLiteral("%1 km").arg(len / 1000)
                                                                    : QStringLiteral("%1 %2").arg(len).arg(FScaleUnit);
    p.drawText(QRect(8, height() - 20, 95, 12), Qt::AlignLeft | Qt::AlignVCenter, label);
}

// The arrow is fixed, since MapToScreen has no rotation and north is up.
void TkvGisViewerWnd::DrawNorthArrow(QPainter &p)
{
    const QPointF top(width() - 20, 8);
    QPainterPath arrow;
    arrow.moveTo(top);
    arrow.lineTo(top + QPointF(8, 24));
    arrow.lineTo(top + QPointF(0, 18));
    arrow.lineTo(top + QPointF(-8, 24));
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    p.drawText(QRectF(top.x() - 8, top.y() + 24, 16, 14), Qt::AlignCenter, QStringLiteral("N"));
}

// Centre and zoom stay, so a larger widget shows more of the map. OnChanged does not report a
// change of size alone, hence the signal here.
void TkvGisViewerWnd::resizeEvent(QResizeEvent *)
{
    FViewer.Lock();
    FViewer.SetSize(width(), height());
    FViewer.Unlock();
    emit VisibleExtentChanged();
}

// Searches from the last layer to the first, so the shape drawn on top wins. The tolerance is
// given in pixels and converted at the current zoom. ALayer is written only on a hit, so the
// caller has to preset it.
TkvGisShape *TkvGisViewerWnd::Pick(const QPointF &AScreen, double APixels, TkvGisLayerVector **ALayer)
{
    const TkvGisPoint c = FViewer.ScreenToMap(AScreen);
    const double tol = FViewer.PixelsToMapUnits(APixels);
    for (int i = FViewer.ItemCount() - 1; i >= 0; --i) {
        auto *v = dynamic_cast<TkvGisLayerVector *>(FViewer.Item(i));
        if (!v || !v->Active || (IsSelectable && !IsSelectable(v)))
            continue;
        if (TkvGisShape *s = v->Locate(c, tol)) {
            if (ALayer)
                *ALayer = v;
            return s;
        }
    }
    return nullptr;
}

void TkvGisViewerWnd::mousePressEvent(QMouseEvent *e)
{
    FMouseDown = true;
    FPressPos = FLastPos = e->position().toPoint();
    // A rectangle from a point to itself is 1 x 1 and not null, so a plain click also reaches the
    // zoom branch on release.
    if (FMode == TMode::gisZoom && e->button() == Qt::LeftButton)
        FRubberBand = QRect(FPressPos, FPressPos);
    // A vertex of the edited shape under the pointer is dragged.
    if (FMode == TMode::gisEdit && e->button() == Qt::LeftButton && FEditor.InEdit() && !FEditor.IsAdding())
        FEditor.BeginVertexDrag(FEditor.VertexAt(FViewer.ScreenToMap(FPressPos), FViewer.PixelsToMapUnits(5)));
}

void TkvGisViewerWnd::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const TkvGisPoint m = FViewer.ScreenToMap(pos);
    emit MapMouseMove(m.X, m.Y);
    if (FMouseDown && (e->buttons() & Qt::LeftButton)) {
        if (FMode == TMode::gisEdit && FEditor.IsDragging()) {
            FEditor.DragVertex(m);
            update();
        } else if (FMode == TMode::gisDrag) {
            // Set before the pan, so that a repaint it causes already uses the old picture.
            ViewMovedByUser();
            FViewer.PanBy(pos.x() - FLastPos.x(), pos.y() - FLastPos.y());
        } else if (FMode == TMode::gisZoom) {
            FRubberBand.setBottomRight(pos);
            update();
        } else if (FMode == TMode::gisZoomEx && pos.y() != FLastPos.y()) {
            ViewMovedByUser();
            // Each pixel upwards zooms by 1 percent, about double after 70. Exponents add up, so
            // the result does not depend on how many events the drag is split into. The pressed
            // point stays in place.
            FViewer.ZoomBy(std::pow(1.01, FLastPos.y() - pos.y()), FPressPos);
            update();
        }
    }
    FLastPos = pos;
}

void TkvGisViewerWnd::mouseReleaseEvent(QMouseEvent *e)
{
    if (!FMouseDown)
        return;
    FMouseDown = false;
    const QPoint pos = e->position().toPoint();
    if (FMode == TMode::gisEdit && FEditor.IsDragging()) {
        // The release position may differ from the last move, so the vertex is set once more
        // before the drag ends.
        FEditor.DragVertex(FViewer.ScreenToMap(pos));
        FEditor.EndVertexDrag();
        emit EditChanged();
        update();
        return;
    }
    if (FMode == TMode::gisZoom && !FRubberBand.isNull()) {
        const QRect r = FRubberBand.normalized();
        FRubberBand = QRect();
        // A box of at most 2 pixels either way counts as a click and doubles the zoom around it.
        if (r.width() > 2 && r.height() > 2) {
            const TkvGisPoint a = FViewer.ScreenToMap(r.topLeft()), b = FViewer.ScreenToMap(r.bottomRight());
            FViewer.SetVisibleExtent({a.X, b.Y, b.X, a.Y});
        } else {
            FViewer.ZoomBy(2.0, pos);
        }
        emit VisibleExtentChanged();
        update();
        return;
    }
    if (FMode == TMode::gisDrag || FMode == TMode::gisZoomEx) {
        // The drag is over: the layers are drawn for the new view at once.
        FSettle.stop();
        FMoving = false;
        update();
        emit VisibleExtentChanged();
        return;
    }
    // A click: moved less than 2 pixels.
    if ((pos - FPressPos).manhattanLength() > 2)
        return;
    // Both axes add up in the distance: 1 right and 1 down still make a click, 2 and 1 do not.
    const TkvGisPoint m = FViewer.ScreenToMap(pos);
    emit MapClicked(m.X, m.Y, e->button(), e->modifiers());
    if (FMode == TMode::gisEdit && e->button() == Qt::LeftButton && FEditor.IsAdding()) {
        FEditor.AddPoint(m);
        emit EditChanged();
        update();
        return;
    }
    if (FMode == TMode::gisSelect && e->button() == Qt::LeftButton) {
        TkvGisLayerVector *layer = nullptr;
        TkvGisShape *s = Pick(pos, 5, &layer);
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        // A click on a selected shape deselects it alone; on any other spot
        // the selection of the selectable layers starts anew unless Ctrl is
        // held.
        if (s && s->IsSelected) {
            s->IsSelected = false;
        } else {
            // Layers that are not active are cleared too, so no hidden selection remains in a
            // selectable layer.
            if (!ctrl)
                for (int i = 0; i < FViewer.ItemCount(); ++i)
                    if (auto *v = dynamic_cast<TkvGisLayerVector *>(FViewer.Item(i));
                        v && (!IsSelectable || IsSelectable(v)))
                        for (int k = 0; k < v->ShapeCount(); ++k)
                            v->Shape(k)->IsSelected = false;
            if (s)
                s->IsSelected = true;
        }
        // Also sent after a deselection, and with two null pointers when nothing was hit, so
        // receivers have to check the shape and its state.
        emit ShapeSelected(s, layer);
        update();
    }
}

void TkvGisViewerWnd::wheelEvent(QWheelEvent *e)
{
    // One wheel notch is 120. Finer devices send fractions: 60 gives half a step, and two of them
    // multiply to one full step. No release follows a wheel turn, so the timer ends the movement.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    ViewMovedByUser();
    FViewer.ZoomBy(steps > 0 ? std::pow(FWheelZoomUp, steps) : std::pow(FWheelZoomDown, -steps), e->position());
    emit VisibleExtentChanged();
}
