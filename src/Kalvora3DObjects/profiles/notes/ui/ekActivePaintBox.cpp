/*
 * Lets the user draw, select, move and resize objects on a widget and renders them to an image.
 * Mouse events are reduced to plain values for DoMouseDown, DoMouseMove and DoMouseUp, which act
 * by mode: in paint mode a drag creates an object, in browse mode it changes the selected one. The
 * object list is also the drawing order, and its first entry is treated as the background, which
 * HitTest never returns. FSelected is a borrowed pointer into that list, so code that removes
 * objects has to reset it.
 */
#include "ekActivePaintBox.h"

#include "kvColor.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

QRect BoxOf(const tPaintObject &AObject)
{
    // QRect includes both corner points, while X2 and Y2 lie just past the object, hence the - 1:
    // X = 10 and X2 = 30 give columns 10 to 29, width 20. Min and max are needed for lines, which
    // may run backwards.
    return QRect(QPoint(std::min(AObject.X(), AObject.X2()), std::min(AObject.Y(), AObject.Y2())),
                 QPoint(std::max(AObject.X(), AObject.X2()) - 1, std::max(AObject.Y(), AObject.Y2()) - 1));
}

int Round10(double AValue)
{
    // Rounds to the nearest ten, halves away from zero: 14 gives 10, 15 gives 20.
    return int(std::lround(AValue / 10.0)) * 10;
}

double Dist(const QPoint &A, const QPoint &B)
{
    return std::hypot(double(A.x() - B.x()), double(A.y() - B.y()));
}

} // namespace

QFont PaintObjectFont(const tPaintObject &AObject)
{
    QFont f(AObject.FontName());
    // The sign of the height is dropped, so -13 gives 13 pixels. Qt needs a size above zero, so 0
    // becomes 1.
    f.setPixelSize(std::max(1, std::abs(AObject.FontHeight())));
    f.setBold(AObject.FontBold());
    f.setItalic(AObject.FontItalic());
    f.setUnderline(AObject.FontUnderline());
    f.setStrikeOut(AObject.FontStrikeOut());
    return f;
}

void UpdateTextExtent(tPaintObject &AObject)
{
    if (AObject.Typ() != ptText)
        return;
    // The far corner of a text follows from its font and wording, so this has to run again after
    // either changes; a size dragged by hand does not last.
    const QFontMetrics fm(PaintObjectFont(AObject));
    AObject.SetX2(AObject.X() + fm.horizontalAdvance(AObject.Text()));
    AObject.SetY2(AObject.Y() + fm.height());
}

void PaintObjectXY(QPainter &APainter, const tPaintObject &o, int AOffsetX, int AOffsetY)
{
    APainter.save();
    APainter.setBrush(o.Transparent() ? QBrush(Qt::NoBrush) : QBrush(kv::toQColor(TColor(o.BackColor()))));
    QPen pen(kv::toQColor(TColor(o.PenColor())));
    pen.setWidth(o.PenWidth());
    // Qt draws a pen of width 0 as a one-pixel line, so no outline has to be asked for with NoPen.
    APainter.setPen(o.PenWidth() > 0 ? pen : QPen(Qt::NoPen));
    const QRect box =
        QRect(QPoint(o.X() + AOffsetX, o.Y() + AOffsetY), QPoint(o.X2() + AOffsetX - 1, o.Y2() + AOffsetY - 1));
    // Called after the picture, which would otherwise cover the outline. The brush is removed so
    // that the rectangle does not fill over the picture.
    auto frame = [&] {
        if (!o.FrameImg() || o.PenWidth() <= 0)
            return;
        APainter.setBrush(Qt::NoBrush);
        APainter.setPen(pen);
        APainter.drawRect(box);
    };
    auto picture = [&](bool AStretch) {
        const QImage img = o.Picture();
        if (img.isNull())
            return;
        if (AStretch)
            APainter.drawImage(box, img);
        else
            APainter.drawImage(QPoint(o.X() + AOffsetX, o.Y() + AOffsetY), img);
    };
    switch (o.Typ()) {
    case ptLine: APainter.drawLine(o.X() + AOffsetX, o.Y() + AOffsetY, o.X2() + AOffsetX, o.Y2() + AOffsetY); break;
    case ptCirc: APainter.drawEllipse(box); break;
    case ptText: {
        APainter.setFont(PaintObjectFont(o));
        APainter.setPen(kv::toQColor(TColor(o.FontColor())));
        const QFontMetrics fm(APainter.font());
        // drawText places the baseline, so the ascent is added to make Y the top of the text.
        APainter.drawText(QPoint(o.X() + AOffsetX, o.Y() + AOffsetY + fm.ascent()), o.Text());
        break;
    }
    case ptRoudRect:
        // RndRect is the full width of the corner curve and Qt takes radii, so 30 gives a radius
        // of 15. The picture is always stretched here, whatever StretchImg says.
        APainter.drawRoundedRect(box, o.RndRect() / 2.0, o.RndRect() / 2.0);
        picture(true);
        frame();
        break;
    case ptRect:
    case ptImg:
        // A picture object without a pen gets no rectangle, and so no background fill either.
        if (o.Typ() == ptRect || o.PenWidth() > 0)
            APainter.drawRect(box);
        picture(o.StretchImg());
        frame();
        break;
    case ptBorder: {
        APainter.setBrush(Qt::NoBrush);
        const QPalette pal;
        APainter.setPen(QPen(pal.color(QPalette::Light), 1));
        APainter.drawRect(box.translated(1, 1));
        APainter.setPen(QPen(pal.color(QPalette::Dark), 1));
        APainter.drawRect(box);
        break;
    }
    }
    APainter.restore();
}

tActivePaintBox::tActivePaintBox(QWidget *AParent) : QWidget(AParent)
{
    // Without tracking, Qt reports moves only while a button is held, and OnMouseAt would miss the
    // rest.
    setMouseTracking(true);
    // Qt no longer clears the widget before painting, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void tActivePaintBox::SetMode(tMode AMode)
{
    if (FMode == AMode)
        return;
    FMode = AMode;
    if (OnChangeMode)
        OnChangeMode();
    update();
}

void tActivePaintBox::SetShowLines(bool AValue)
{
    FData.SetShowLines(AValue);
    update();
}

void tActivePaintBox::SetSelectedObj(tPaintObject *AObject)
{
    FSelected = AObject;
    if (OnSelectedItem)
        OnSelectedItem(AObject);
    update();
}

void tActivePaintBox::SetupBackground(const QImage &AProfileBitmap, int APixelWidth, int APixelHeight)
{
    FProfileBitmap = AProfileBitmap.copy();
    FData.SetBackColor(0xFFFFFF);
    FData.SetWidth(APixelWidth);
    FData.SetHeight(APixelHeight);
    Objects().clear();
    // The selected object has just been destroyed, so the pointer is reset before SetMode can call
    // out.
    FSelected = nullptr;
    SetMode(tmPaint);
    const tPaintTyp typ = NewTyp;
    const bool back = BackToBrowse;
    NewTyp = ptRect;
    BackToBrowse = true;
    // The background is created by a simulated drag over the full size, which needs paint mode and
    // the temporary settings above. It therefore passes through OnNewPaint like a drawn object,
    // and BackToBrowse leaves the widget in browse mode.
    DoMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    DoMouseUp(Qt::NoModifier, QPoint(APixelWidth, APixelHeight));
    NewTyp = typ;
    BackToBrowse = back;
    if (!Objects().empty())
        Objects().front()->LoadImg(FProfileBitmap);
    SetSelectedObj(nullptr);
}

QImage tActivePaintBox::SaveToBmp() const
{
    // Without a stored size the widget's own is used; at least 1, because a QImage of size zero
    // cannot be painted on.
    const int w = std::max(1, FData.Width() > 0 ? FData.Width() : width());
    const int h = std::max(1, FData.Height() > 0 ? FData.Height() : height());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kv::toQColor(TColor(FData.BackColor())));
    QPainter p(&img);
    PaintAll(p, false);
    return img;
}

QImage tActivePaintBox::CreateResultBitmap()
{
    if (!Objects().empty()) {
        // Reset before the erase below destroys the object. The first object leaves the list for
        // good, so the result shows the remaining ones on the plain back colour.
        if (FSelected == Objects().front().get())
            FSelected = nullptr;
        Objects().erase(Objects().begin());
    }
    FProfileBitmap = SaveToBmp();
    return FProfileBitmap;
}

void tActivePaintBox::DeleteSelected()
{
    auto &list = Objects();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == FSelected) {
            list.erase(it);
            break;
        }
    // FSelected still holds the address of the erased object up to this point. With nothing
    // selected the loop finds no match, and listeners are still told.
    SetSelectedObj(nullptr);
}

void tActivePaintBox::SelBringToFront()
{
    auto &list = Objects();
    auto it = std::find_if(list.begin(), list.end(), [this](const auto &o) { return o.get() == FSelected; });
    if (it == list.end())
        return;
    // Only ownership moves, the object keeps its address, so FSelected stays valid.
    std::unique_ptr<tPaintObject> o = std::move(*it);
    list.erase(it);
    list.push_back(std::move(o));
    update();
}

void tActivePaintBox::SelSendToBack()
{
    auto &list = Objects();
    auto it = std::find_if(list.begin(), list.end(), [this](const auto &o) { return o.get() == FSelected; });
    if (it == list.end() || it == list.begin())
        return;
    // With background, a, b and b selected, the list shrinks to background, a and then becomes
    // background, b, a.
    std::unique_ptr<tPaintObject> o = std::move(*it);
    list.erase(it);
    // Right above the background, never under it.
    list.insert(list.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(list.size())), std::move(o));
    update();
}

QString tActivePaintBox::SaveToFile(const QString &AFile)
{
    if (FData.Width() <= 0 || FData.Height() <= 0) {
        FData.SetWidth(width());
        FData.SetHeight(height());
    }
    return FData.SaveToFile(AFile);
}

void tActivePaintBox::LoadFromFile(const QString &AFile)
{
    // Loading replaces the objects, so the selection is dropped first. If it fails, the list is
    // empty, and the widget is repainted before the error goes on.
    FSelected = nullptr;
    try {
        FData.LoadFromFile(AFile);
    } catch (...) {
        update();
        throw;
    }
    // The stored extents may come from other fonts, so texts are measured again with the ones
    // available here.
    for (auto &o : Objects())
        UpdateTextExtent(*o);
    if (FData.Width() > 0 && FData.Height() > 0)
        setFixedSize(FData.Width(), FData.Height());
    SetSelectedObj(nullptr);
}

tPaintObject *tActivePaintBox::HitTest(const QPoint &P) const
{
    if (FMode != tmBrowse || Readonly)
        return nullptr;
    const auto &list = FData.Objects();
    // Runs from the topmost object down, so the one seen in front wins, and stops at 1 to spare
    // the background. The signed index lets an empty list start at -1 and skip the loop.
    for (int i = int(list.size()) - 1; i >= 1; --i) {
        const tPaintObject &o = *list[std::size_t(i)];
        if (o.Typ() == ptLine) {
            const QPoint p1(o.X(), o.Y()), p2(o.X2(), o.Y2());
            // A point is on the line when its distances to both ends add up to the length, in
            // rounded tens. For a line from (0, 0) to (100, 0), (40, 3) gives 60 = 100 - 40, a
            // hit; (40, 30) gives 70 against 100 - 50, a miss.
            if (Round10(Dist(P, p2)) == Round10(Dist(p1, p2)) - Round10(Dist(p1, P)))
                return list[std::size_t(i)].get();
            continue;
        }
        const QRect b = BoxOf(o);
        // Allows 2 pixels before the box and 3 past X2 and Y2: X = 10 and X2 = 30 accept 8 to 33.
        if (P.x() >= b.left() - 2 && P.x() <= b.right() + 1 + 3 && P.y() >= b.top() - 2 && P.y() <= b.bottom() + 1 + 3)
            return list[std::size_t(i)].get();
    }
    return nullptr;
}

int tActivePaintBox::HandleAt(const QPoint &APoint) const
{
    if (!FSelected)
        return -1;
    const auto h = FSelected->Handles();
    for (int i = 0; i < 8; ++i)
        if (!h[std::size_t(i)].isEmpty() && h[std::size_t(i)].contains(APoint))
            return i;
    return -1;
}

QPoint tActivePaintBox::Constrained(const QPoint &AFrom, const QPoint &ATo, Qt::KeyboardModifiers AShift,
                                    bool ALine) const
{
    QPoint p = ATo;
    if (ALine) {
        if (AShift & Qt::ShiftModifier)
            p.setY(AFrom.y());
        else if (AShift & Qt::ControlModifier)
            p.setX(AFrom.x());
    } else if (AShift & Qt::ShiftModifier) {
        // The height sets the side and the horizontal direction is kept: from (10, 10) to (50, 30)
        // the side is 20 and the end becomes (30, 30).
        const int side = std::abs(p.y() - AFrom.y());
        p.setX(AFrom.x() + (p.x() >= AFrom.x() ? side : -side));
    }
    return p;
}

void tActivePaintBox::ReportPosition()
{
    if (!OnObjPosition)
        return;
    if (FSelected)
        OnObjPosition(FSelected->X(), FSelected->Y(), FSelected->X2(), FSelected->Y2());
    else
        OnObjPosition(0, 0, 0, 0);
}

void tActivePaintBox::DoMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers, const QPoint &APoint)
{
    FButtonDown = true;
    FStart = FLast = APoint;
    if (FMode == tmPaint) {
        FRubber = false;
        if (OnObjPosition)
            OnObjPosition(0, 0, 0, 0);
        return;
    }
    const int handle = HandleAt(APoint);
    // A grab square of the selected object takes precedence over objects lying above it.
    tPaintObject *hit = handle >= 0 ? FSelected : HitTest(APoint);
    SetSelectedObj(hit);
    if (AButton == Qt::RightButton && ItemPopupMenu && hit) {
        // The popup does not wait for a choice, so the press is ended here; otherwise later moves
        // would drag the object.
        FButtonDown = false;
        ItemPopupMenu->popup(mapToGlobal(APoint));
        return;
    }
    FHandle = handle;
    FMouseMode = handle >= 0 ? mmSize : (hit ? mmPosit : mmNone);
    ReportPosition();
}

void tActivePaintBox::DoMouseMove(Qt::KeyboardModifiers AShift, const QPoint &APoint)
{
    if (OnMouseAt)
        OnMouseAt(APoint.x(), APoint.y());
    if (!FButtonDown)
        return;
    if (FMode == tmPaint) {
        FRubber = true;
        FLast = Constrained(FStart, APoint, AShift, NewTyp == ptLine);
        if (OnObjPosition)
            OnObjPosition(FStart.x(), FStart.y(), FLast.x(), FLast.y());
        update();
        return;
    }
    if (!FSelected || FMouseMode == mmNone)
        return;
    tPaintObject &o = *FSelected;
    const bool line = o.Typ() == ptLine;
    if (FMouseMode == mmSize) {
        int mx = APoint.x(), my = APoint.y();
        // The numbers are those of Handles, clockwise from (X, Y): even ones are corners and move
        // two coordinates, odd ones are edge midpoints and move one.
        switch (FHandle) {
        case 0: o.SetX(mx), o.SetY(my); break;
        case 1: o.SetY(my); break;
        case 2: o.SetX2(mx), o.SetY(my); break;
        case 3: o.SetX2(mx); break;
        case 4: o.SetX2(mx), o.SetY2(my); break;
        case 5: o.SetY2(my); break;
        case 6: o.SetX(mx), o.SetY2(my); break;
        case 7: o.SetX(mx); break;
        default: break;
        }
        if (line && FHandle == 0) {
            if (AShift & Qt::ShiftModifier)
                o.SetY(o.Y2());
            else if (AShift & Qt::ControlModifier)
                o.SetX(o.X2());
        } else if (line && FHandle == 4) {
            if (AShift & Qt::ShiftModifier)
                o.SetY2(o.Y());
            else if (AShift & Qt::ControlModifier)
                o.SetX2(o.X());
        } else if (!line && (AShift & Qt::ShiftModifier) && FHandle % 2 == 0) {
            // The height again sets the side, and the vertical edge opposite the handle stays put:
            // from (10, 10), handle 4 dragged to (60, 40) gives side 30 and X2 = 40.
            const int side = std::abs(o.Y2() - o.Y());
            if (FHandle == 0 || FHandle == 6)
                o.SetX(o.X2() - side);
            else
                o.SetX2(o.X() + side);
        }
    } else {
        // The step is measured from the previous move, and FLast takes the full mouse point below.
        // Movement held back by a key is therefore not made up when the key is released.
        int dx = APoint.x() - FLast.x(), dy = APoint.y() - FLast.y();
        if (AShift & Qt::ShiftModifier)
            dy = 0;
        else if (AShift & Qt::ControlModifier)
            dx = 0;
        o.SetX(o.X() + dx);
        o.SetX2(o.X2() + dx);
        o.SetY(o.Y() + dy);
        o.SetY2(o.Y2() + dy);
    }
    // Dragging an edge past its opposite pushes that one along: X = 60 with X2 = 50 gives X2 = 70.
    // Texts are measured after this, so their real extent has the last word.
    o.KeepNonEmpty();
    UpdateTextExtent(o);
    FLast = APoint;
    update();
    ReportPosition();
}

void tActivePaintBox::DoMouseUp(Qt::KeyboardModifiers AShift, const QPoint &APoint)
{
    if (!FButtonDown)
        return;
    FButtonDown = false;
    if (FMode != tmPaint) {
        FMouseMode = mmNone;
        update();
        return;
    }
    FRubber = false;
    auto o = std::make_unique<tPaintObject>();
    o->SetBackColor(FData.BackColor());
    o->SetTyp(NewTyp);
    const QPoint end = Constrained(FStart, APoint, AShift, NewTyp == ptLine);
    o->SetX(FStart.x());
    o->SetY(FStart.y());
    o->SetX2(end.x());
    o->SetY2(end.y());
    // A click without a drag thus still gives a box of 10 by 10; a line is left as drawn.
    o->KeepNonEmpty();
    tPaintObject *made = o.get();
    Objects().push_back(std::move(o));
    // The listener may change the object but has to leave it in the list, since it is used further
    // on. Pen width and text extent are settled afterwards so that they reflect its changes.
    if (OnNewPaint)
        OnNewPaint(made);
    if (made->Typ() == ptImg)
        made->SetPenWidth(0);
    else if (made->PenWidth() == 0)
        made->SetPenWidth(1);
    UpdateTextExtent(*made);
    if (BackToBrowse)
        SetMode(tmBrowse);
    SetSelectedObj(made);
    ReportPosition();
}

void tActivePaintBox::PaintGuides(QPainter &APainter, const QRect &ABox) const
{
    if (!FData.ShowLines())
        return;
    APainter.save();
    APainter.setPen(QPen(QColor(0, 0, 128), 1, Qt::DotLine));
    APainter.drawLine(ABox.left(), 0, ABox.left(), height());
    APainter.drawLine(0, ABox.top(), width(), ABox.top());
    APainter.drawLine(ABox.right(), 0, ABox.right(), height());
    APainter.drawLine(0, ABox.bottom(), width(), ABox.bottom());
    APainter.restore();
}

void tActivePaintBox::PaintAll(QPainter &APainter, bool AMarks) const
{
    // Later objects cover earlier ones, which is what SelBringToFront and SelSendToBack rely on.
    for (const auto &o : FData.Objects())
        PaintObjectXY(APainter, *o);
    if (!AMarks || !FSelected)
        return;
    APainter.save();
    if (FSelected->Typ() != ptLine) {
        APainter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        APainter.setBrush(Qt::NoBrush);
        APainter.drawRect(BoxOf(*FSelected).adjusted(-1, -1, 1, 1));
    }
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(Qt::red);
    for (const QRect &h : FSelected->Handles())
        if (!h.isEmpty())
            APainter.drawRect(h);
    APainter.restore();
}

void tActivePaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kv::toQColor(TColor(FData.BackColor())));
    PaintAll(p, FMode == tmBrowse);
    // Needs at least one move since the press. FLast is already constrained, so the preview has
    // the corners the new object will get.
    if (FRubber && FButtonDown && FMode == tmPaint) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // A drag up or to the left gives reversed corners, which normalized puts in order.
        const QRect r = QRect(FStart, FLast).normalized();
        if (NewTyp == ptLine)
            p.drawLine(FStart, FLast);
        else if (NewTyp == ptCirc)
            p.drawEllipse(r);
        else
            p.drawRect(r);
        PaintGuides(p, r);
    } else if (FSelected && FButtonDown) {
        PaintGuides(p, BoxOf(*FSelected));
    }
    // Runs at the end of each paint, so a listener that calls update() on this widget would keep
    // it repainting.
    if (OnChangeDraw)
        OnChangeDraw();
}

void tActivePaintBox::mousePressEvent(QMouseEvent *AEvent)
{
    DoMouseDown(AEvent->button(), AEvent->modifiers(), AEvent->position().toPoint());
}

void tActivePaintBox::mouseMoveEvent(QMouseEvent *AEvent)
{
    DoMouseMove(AEvent->modifiers(), AEvent->position().toPoint());
}

void tActivePaintBox::mouseReleaseEvent(QMouseEvent *AEvent)
{
    DoMouseUp(AEvent->modifiers(), AEvent->position().toPoint());
}
