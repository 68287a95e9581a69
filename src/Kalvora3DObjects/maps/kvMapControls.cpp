/*
 * Puts draggable markers for a camera and a light source, and a resizable frame for the scene
 * extent, on top of a GIS viewer as small shaped child widgets. Map coordinates become a widget
 * position through SetCenter, and a drag goes the other way: the base class moves the widget, then
 * Easting and Northing read its centre back into map units. UpdatePosition puts a control back on
 * its stored coordinates and does nothing during a drag. The extent frame also keeps an exact
 * result extent, which its edit dialog and handles change, and tells the map window by message
 * when it is finished.
 */
#include "kvMapControls.h"

#include "kvFormatSettings.h"
#include "kvCamera.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvLightSource.h"
#include "kvLog.h"
#include "kvMapMessages.h"
#include "kvMessages.h"
#include "kvKalvoraSettings.h"
#include "kvUnitHandling.h"
#include "qmUtils.h"

#include "kvExtentFrame.h"
#include "kvExtentMove.h"
#include "kvUserQuestion.h"

#include <QLabel>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// An odd size gives the marker a true centre pixel: 101 / 2 is 50, with 50 pixels on each side. At
// a drawing scale of 1 the camera's farthest corner lies about 42 pixels from the centre, so it
// fits at every angle; anything beyond 50 pixels is cut off by the widget's edge.
constexpr int kMapControlSize = 101;

// Selects the object in the object manager; a failure there is only logged.
void MapControlSelectObject(TekKvObject *AObject)
{
    // This runs inside mouse event handlers, and Qt does not support exceptions that leave an
    // event handler, so they are stopped here.
    try {
        if (AObject && AObject->TreeNode())
            AObject->TreeNode()->SelectInOnObjectManager();
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("Map control"), QString::fromUtf8(e.what()));
    }
}

// The lowest byte is red: $000000FF becomes QColor(255, 0, 0). The top byte is ignored.
QColor MapControlColor(TColor AColor)
{
    // TColor is $00BBGGRR.
    return QColor(int(AColor & 0xFF), int((AColor >> 8) & 0xFF), int((AColor >> 16) & 0xFF));
}

} // namespace

// ---- base ---------------------------------------------------------------------------

TekKvMapControl::TekKvMapControl(TkvGisViewerWnd *AGIS, QWidget *AMapWindow)
    : QWidget(AGIS), FGIS(AGIS), FMapWindow(AMapWindow)
{
    resize(kMapControlSize, kMapControlSize);
    setAttribute(Qt::WA_NoSystemBackground);
}

// geometry() is in the coordinates of the parent, which is the viewer, so it can be passed to
// ScreenToMap directly. Halving the size with the same integer division as SetCenter makes the two
// methods refer to the same pixel; a value set and read back differs only by the rounding to whole
// pixels.
double TekKvMapControl::Easting() const
{
    return FGIS->Viewer()->ScreenToMap(geometry().topLeft() + QPointF(width() / 2, height() / 2)).X;
}

double TekKvMapControl::Northing() const
{
    return FGIS->Viewer()->ScreenToMap(geometry().topLeft() + QPointF(width() / 2, height() / 2)).Y;
}

void TekKvMapControl::SetScale(double AValue)
{
    FScale = AValue;
    update();
}

// Rounds to the nearest pixel before the half size is taken off: a screen point of (200.4, 99.6)
// puts a 101-pixel marker at (150, 50). When the marker is already there, move() would do nothing,
// so a repaint is requested to show a changed angle, colour or state.
void TekKvMapControl::SetCenter(double AEasting, double ANorthing)
{
    const QPointF p = FGIS->Viewer()->MapToScreen({AEasting, ANorthing});
    const QPoint topLeft(int(std::lround(p.x())) - width() / 2, int(std::lround(p.y())) - height() / 2);
    if (topLeft == pos())
        update();
    else
        move(topLeft);
}

// The mask limits mouse input as well as drawing, so clicks beside the shape reach the map below.
// The polygons are united, so parts that touch or overlap form one area.
void TekKvMapControl::ApplyShape(const std::vector<QPolygon> &APolygons)
{
    QRegion r;
    for (const QPolygon &p : APolygons)
        r = r.united(QRegion(p, Qt::WindingFill));
    setMask(r);
}

// Positions are kept in the parent's coordinates because the widget itself moves during a drag,
// which would shift its local coordinates under the pointer. FMousePos follows each move, while
// FMouseDownPos stays put so that a release can tell a click from a drag. No button is singled
// out, so the right one starts a drag too.
void TekKvMapControl::mousePressEvent(QMouseEvent *AEvent)
{
    FIsDragging = true;
    FMouseDownPos = FMousePos = mapToParent(AEvent->position().toPoint());
}

void TekKvMapControl::mouseMoveEvent(QMouseEvent *AEvent)
{
    const QPoint p = mapToParent(AEvent->position().toPoint());
    if (FIsDragging) {
        move(pos() + (p - FMousePos));
        FMousePos = p;
    }
}

void TekKvMapControl::mouseReleaseEvent(QMouseEvent *)
{
    FIsDragging = false;
}

// ---- camera -------------------------------------------------------------------------

TekKvMapCamera::TekKvMapCamera(TkvGisViewerWnd *AGIS, QWidget *AMapWindow, TekKvCamera *ACamera)
    : TekKvMapControl(AGIS, AMapWindow), FKvCamera(ACamera)
{
    setObjectName(QStringLiteral("MapCamera"));
    FScale = 1;
    // Ctrl turns the camera also while no button is held.
    setMouseTracking(true);
    setToolTip(ACamera ? ACamera->DisplayName() : QString());
}

TekKvObject *TekKvMapCamera::KvObject() const
{
    return FKvCamera;
}

// The camera outline reaches 30 units from its centre and the light's star only 10, so dividing by
// 3 makes both equally large at the same scale. A value of 3 gives a camera and a star that are
// each 60 pixels wide.
void TekKvMapCamera::SetScale(double AValue)
{
    FScale = AValue / 3;
    update();
}

// During a drag the pointer decides the position. The camera's coordinates may be clamped to the
// fly extent meanwhile, and centring on them would pull the marker away from the pointer.
void TekKvMapCamera::UpdatePosition()
{
    if (FKvCamera && !FIsDragging)
        SetCenter(FKvCamera->Easting(), FKvCamera->Northing());
}

// Needs a camera, which paintEvent checks before it asks for the outlines. With a CompasAngleRad()
// of 0 the lens tip (0, 30) lands at (30, 0), pointing right; with pi / 2 it lands at (0, -30),
// pointing up. Larger angles therefore turn the outline counter-clockwise on the screen.
QPolygon TekKvMapCamera::Turned(const std::vector<QPoint> &APoints) const
{
    const double a = FKvCamera->CompasAngleRad() + M_PI / 2;
    const double c = std::cos(a), s = std::sin(a);
    QPolygon r;
    r.reserve(int(APoints.size()));
    for (const QPoint &p : APoints) {
        const double x = p.x() * c + p.y() * s, y = p.y() * c - p.x() * s;
        r << QPoint(width() / 2 + int(std::nearbyint(x * FScale)), height() / 2 + int(std::nearbyint(y * FScale)));
    }
    return r;
}

// Before turning, the body covers y from -30 to 10 and the lens continues from 10 to 30. They
// share an edge, and the whole outline turns about its middle.
QPolygon TekKvMapCamera::Body() const
{
    return Turned({{30, 10}, {30, -30}, {-30, -30}, {-30, 10}});
}

QPolygon TekKvMapCamera::Lens() const
{
    return Turned({{10, 10}, {-10, 10}, {-10, 20}, {-20, 20}, {-20, 30}, {20, 30}, {20, 20}, {10, 20}});
}

void TekKvMapCamera::paintEvent(QPaintEvent *)
{
    if (!FKvCamera)
        return;
    // The outlines are worked out once and used for both the mask and the drawing, so the two
    // agree for the present angle and scale.
    const QPolygon body = Body(), lens = Lens();
    ApplyShape({body, lens});
    QPainter p(this);
    const bool current = FKvCamera->Current();
    const QColor color = MapControlColor(FKvCamera->Color());
    p.setPen(Qt::black);
    // The camera's own colour shows in either state: on the body when it is the current camera, on
    // the lens when it is not.
    p.setBrush(current ? color : QColor(0x80, 0x80, 0x80));
    p.drawPolygon(body, Qt::WindingFill);
    p.setBrush(current ? QColor(Qt::black) : color);
    p.drawPolygon(lens, Qt::WindingFill);
}

// Takes widget coordinates. dy is reversed because screen y grows downwards, and atan2 gets dx
// first so that 0 is up and angles grow clockwise. With the centre at (50, 50), a mouse at (100,
// 50) gives 90, and one straight to the left gives -90, which becomes 270. Within 20 pixels of the
// centre nothing changes, since there a tiny movement would swing the angle widely.
void TekKvMapCamera::PointToMouse(int AMouseX, int AMouseY)
{
    const double dx = AMouseX - width() / 2, dy = height() / 2 - AMouseY;
    if (std::sqrt(dx * dx + dy * dy) <= 20)
        return;
    // Clockwise from north.
    double az = std::atan2(dx, dy) * 180 / M_PI;
    if (az < 0)
        az += 360;
    FKvCamera->SetCompasAngle(az);
    update();
}

void TekKvMapCamera::mouseMoveEvent(QMouseEvent *AEvent)
{
    // The base class has to move the marker first, because Easting() and Northing() below read its
    // new position.
    TekKvMapControl::mouseMoveEvent(AEvent);
    if (!FKvCamera)
        return;
    if (AEvent->modifiers() & Qt::ControlModifier) {
        // Turning ends the drag, so letting go of Ctrl does not resume it; moving the camera again
        // takes a new press.
        FIsDragging = false;
        PointToMouse(AEvent->position().toPoint().x(), AEvent->position().toPoint().y());
        return;
    }
    if (!FIsDragging)
        return;
    double x = Easting(), y = Northing();
    const TqmExtent &fly = ProjectSettings()->FlyExtent();
    // Only the camera's coordinates are limited, not the marker: with a MaxX of 5000, a marker
    // dragged to 5200 sets 5000. The check also matters because std::clamp requires a lower limit
    // that is not above the upper one.
    if (fly.Populated2D()) {
        x = std::clamp(x, fly.MinX(), fly.MaxX());
        y = std::clamp(y, fly.MinY(), fly.MaxY());
    }
    FKvCamera->SetEasting(x);
    FKvCamera->SetNorthing(y);
}

void TekKvMapCamera::mouseReleaseEvent(QMouseEvent *AEvent)
{
    TekKvMapControl::mouseReleaseEvent(AEvent);
    if (!FKvCamera)
        return;
    const QPoint p = mapToParent(AEvent->position().toPoint());
    if (AEvent->button() == Qt::LeftButton) {
        // A release on exactly the pixel of the press counts as a click and activates the camera.
        // Otherwise it ends a move, and NotifyMoveXY is called once here rather than at every
        // mouse move.
        if (p == FMouseDownPos) {
            if (!FKvCamera->Current())
                PostMessageToMainForm(KvMapMsg::ActivateCamera, quintptr(FKvCamera), 0);
        } else {
            FKvCamera->NotifyMoveXY();
        }
        MapControlSelectObject(FKvCamera);
    } else if (AEvent->button() == Qt::RightButton) {
        QMenu menu(this);
        TekKvCamera *camera = FKvCamera;
        menu.addAction(QStringLiteral("Camera Properties..."), this, [camera] { camera->ShowEditor(); });
        // Current() is asked again when the action runs, because the menu has its own event loop
        // and another camera may have become current while it was open.
        QAction *activate = menu.addAction(QStringLiteral("Activate Camera"), this, [camera] {
            if (!camera->Current())
                PostMessageToMainForm(KvMapMsg::ActivateCamera, quintptr(camera), 0);
        });
        activate->setEnabled(!camera->Current());
        menu.exec(AEvent->globalPosition().toPoint());
    }
}

// ---- light source -------------------------------------------------------------------

TekKvMapLightSource::TekKvMapLightSource(TkvGisViewerWnd *AGIS, QWidget *AMapWindow, TekKvLightSource *ALight)
    : TekKvMapControl(AGIS, AMapWindow), FKvLightSource(ALight)
{
    setObjectName(QStringLiteral("MapLightSource"));
    setToolTip(ALight ? ALight->DisplayName() : QString());
}

TekKvObject *TekKvMapLightSource::KvObject() const
{
    return FKvLightSource;
}

void TekKvMapLightSource::SetScale(double AValue)
{
    FScale = AValue;
    update();
}

void TekKvMapLightSource::UpdatePosition()
{
    if (FKvLightSource && !FIsDragging)
        SetCenter(FKvLightSource->Easting(), FKvLightSource->Northing());
}

QPolygon TekKvMapLightSource::Star() const
{
    static const int pts[16][2] = {{0, 10},  {2, 5},   {7, 7},   {5, 2},   {10, 0},  {5, -2}, {7, -7}, {2, -5},
                                   {0, -10}, {-2, -5}, {-7, -7}, {-5, -2}, {-10, 0}, {-5, 2}, {-7, 7}, {-2, 5}};
    QPolygon r;
    for (const auto &p : pts)
        r << QPoint(width() / 2 + int(std::nearbyint(p[0] * FScale)),
                    height() / 2 + int(std::nearbyint(p[1] * FScale)));
    return r;
}

void TekKvMapLightSource::paintEvent(QPaintEvent *)
{
    if (!FKvLightSource)
        return;
    const QPolygon star = Star();
    ApplyShape({star});
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(FKvLightSource->Shining() ? QColor(0xFF, 0xFF, 0) : QColor(0x80, 0x80, 0x80));
    p.drawPolygon(star, Qt::WindingFill);
}

// As with the camera, the marker moves first and is then read back, but the light is not limited
// to the fly extent.
void TekKvMapLightSource::mouseMoveEvent(QMouseEvent *AEvent)
{
    TekKvMapControl::mouseMoveEvent(AEvent);
    if (FKvLightSource && FIsDragging) {
        FKvLightSource->SetEasting(Easting());
        FKvLightSource->SetNorthing(Northing());
    }
}

void TekKvMapLightSource::mouseReleaseEvent(QMouseEvent *AEvent)
{
    TekKvMapControl::mouseReleaseEvent(AEvent);
    if (!FKvLightSource)
        return;
    if (AEvent->button() == Qt::LeftButton) {
        // A plain click only selects the light; NotifyMoveXY is kept for a release away from the
        // point of the press.
        if (mapToParent(AEvent->position().toPoint()) != FMouseDownPos)
            FKvLightSource->NotifyMoveXY();
        MapControlSelectObject(FKvLightSource);
    } else if (AEvent->button() == Qt::RightButton) {
        QMenu menu(this);
        TekKvLightSource *light = FKvLightSource;
        menu.addAction(QStringLiteral("LightSource Properties..."), this, [light] { light->ShowEditor(); });
        menu.exec(AEvent->globalPosition().toPoint());
    }
}

// ---- scene extent frame -------------------------------------------------------------

namespace {
constexpr int kExtentBand = 6;    // FW
constexpr int kExtentHandle = 12; // FW2
// Room for three handles along a side, at both corners and the middle, with 2 pixels between them:
// 3 * 12 + 4 = 40. It limits handle drags only; an extent shown at a small map scale may make the
// frame smaller.
constexpr int kExtentMinSide = 3 * kExtentHandle + 4;

QString MapExtentNumber(double AValue)
{
    return FloatToStrFixed(AValue, 0);
}
} // namespace

TekKvMapExtent::TekKvMapExtent(TkvGisViewerWnd *AGIS, QWidget *AMapWindow) : TekKvMapControl(AGIS, AMapWindow)
{
    setObjectName(QStringLiteral("MapExtent"));
    resize(10, 10);
    // The order, clockwise from the top left, must match the positions in LayoutParts and the
    // values of THandle, because eventFilter turns a handle's index directly into a THandle.
    static const char *names[] = {"HandleNW", "HandleN", "HandleNE", "HandleE",
                                  "HandleSE", "HandleS", "HandleSW", "HandleW"};
    for (size_t i = 0; i < FHandles.size(); ++i) {
        auto *h = new QWidget(this);
        h->setObjectName(QString::fromLatin1(names[i]));
        h->setAutoFillBackground(true);
        QPalette pal = h->palette();
        pal.setColor(QPalette::Window, Qt::black);
        h->setPalette(pal);
        h->resize(kExtentHandle, kExtentHandle);
        h->installEventFilter(this);
        FHandles[i] = h;
    }
    // The buttons and the info panel are children of the viewer because they stand beside the
    // frame, where the frame's own bounds and mask would cut them off. They need show() since a
    // child added to a visible parent starts hidden.
    const auto button = [&](const char *AName, const char *ACaption) {
        auto *b = new QPushButton(QString::fromLatin1(ACaption), AGIS);
        b->setObjectName(QString::fromLatin1(AName));
        b->setFixedHeight(20);
        b->show();
        return b;
    };
    FButtonEdit = button("bExtentEdit", "Edit...");
    FButtonOK = button("bExtentOK", "OK...");
    FButtonCancel = button("bExtentCancel", "Cancel");
    connect(FButtonEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(FButtonOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(FButtonCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    FInfo = new QLabel(AGIS);
    FInfo->setObjectName(QStringLiteral("lExtentInfo"));
    FInfo->setAutoFillBackground(true);
    FInfo->setFixedSize(100, 110);
    QFont f = FInfo->font();
    f.setPointSize(8);
    FInfo->setFont(f);
    FInfo->show();
}

// Being children of the viewer, these widgets do not go with the frame and are deleted here. A
// pointer whose widget the viewer has already destroyed is null, and deleting null does nothing.
TekKvMapExtent::~TekKvMapExtent()
{
    // The buttons and the panel stand on the canvas, which may be going already.
    delete FButtonEdit.data();
    delete FButtonOK.data();
    delete FButtonCancel.data();
    delete FInfo.data();
}

// Builds the frame as the full rectangle minus its inside, so the map stays visible and clickable
// through the middle. The handles are children and are clipped by this mask, so their squares must
// be part of it. The tabs are centred on the quarter points of the top edge: for a width of 200
// they cover 38 to 62 and 138 to 162. The std::max calls keep the inner size from going negative
// when a side is under 12 pixels.
QRegion TekKvMapExtent::BandRegion() const
{
    const int w = width(), h = height(), wd2 = w / 2, hd2 = h / 2, q = wd2 / 2;
    QRegion r(0, 0, w, h);
    r -= QRegion(kExtentBand, kExtentBand, std::max(0, w - 2 * kExtentBand), std::max(0, h - 2 * kExtentBand));
    // Corner and edge-midpoint squares where the handles sit, and two tabs on top.
    for (const QPoint &c : {QPoint(0, 0), QPoint(w - kExtentHandle, 0), QPoint(0, h - kExtentHandle),
                            QPoint(w - kExtentHandle, h - kExtentHandle), QPoint(wd2 - 6, 0),
                            QPoint(wd2 - 6, h - kExtentHandle), QPoint(0, hd2 - 6), QPoint(w - kExtentHandle, hd2 - 6)})
        r += QRegion(c.x(), c.y(), kExtentHandle, kExtentHandle);
    r += QRegion(q - 12, 0, 24, kExtentHandle);
    r += QRegion(wd2 + q - 12, 0, 24, kExtentHandle);
    return r;
}

void TekKvMapExtent::paintEvent(QPaintEvent *)
{
    setMask(BandRegion());
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::red);
    // The whole rectangle is filled, and the mask leaves only the band visible. The 1 is taken off
    // because drawRect's outline extends one pixel beyond the given size.
    p.drawRect(0, 0, width() - 1, height() - 1);
}

// The handles are placed in the frame's coordinates, but the buttons and the panel in the
// viewer's, so they must be placed again whenever the frame moves as well as when it is resized.
void TekKvMapExtent::LayoutParts()
{
    const int w = width(), h = height(), wd2 = w / 2, hd2 = h / 2;
    const QPoint at[8] = {{0, 0},
                          {wd2 - 6, 0},
                          {w - kExtentHandle, 0},
                          {w - kExtentHandle, hd2 - 6},
                          {w - kExtentHandle, h - kExtentHandle},
                          {wd2 - 6, h - kExtentHandle},
                          {0, h - kExtentHandle},
                          {0, hd2 - 6}};
    for (size_t i = 0; i < FHandles.size(); ++i)
        FHandles[i]->move(at[i]);
    int top = y();
    const int left = x() + w + 8;
    for (QWidget *b : {static_cast<QWidget *>(FButtonEdit.data()), static_cast<QWidget *>(FButtonOK.data()),
                       static_cast<QWidget *>(FButtonCancel.data()), static_cast<QWidget *>(FInfo.data())}) {
        // A missing part ends the layout. FInfo comes last in the list, so the setText below is
        // reached only when it exists.
        if (!b)
            return;
        b->move(left, top);
        top += b->height() + 4;
    }
    FInfo->setText(InfoText());
}

QString TekKvMapExtent::InfoText() const
{
    const TkvGisExtent &e = FResultExtent;
    const double w = e.XMax - e.XMin, h = e.YMax - e.YMin;
    TekKvUnitHandling &units = ProjectSettings()->UnitHandling();
    // Up to 1000000 the converted area is written as a whole number, above that in scientific
    // form: 2500000 becomes 2.50000E+06. QString::number always writes a point, which is replaced
    // by the program's decimal separator.
    const double area = w * h * units.GetXYAreaConversionFactor();
    const QString areaText =
        area <= 1000000
            ? FloatToStrFixed(area, 0)
            : QString::number(area, 'E', 5).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
    return QStringList{QStringLiteral("Min X: ") + MapExtentNumber(e.XMin),
                       QStringLiteral("Max X: ") + MapExtentNumber(e.XMax),
                       QStringLiteral("Min Y: ") + MapExtentNumber(e.YMin),
                       QStringLiteral("Max Y: ") + MapExtentNumber(e.YMax),
                       QStringLiteral("Width: ") + MapExtentNumber(w),
                       QStringLiteral("Height: ") + MapExtentNumber(h),
                       QStringLiteral("A: ") + areaText + u' ' + units.AreaLabel()}
        .join(u'\n');
}

void TekKvMapExtent::resizeEvent(QResizeEvent *)
{
    LayoutParts();
}

void TekKvMapExtent::moveEvent(QMoveEvent *)
{
    LayoutParts();
}

// Stores the given limits exactly; only the widget is rounded to pixels. Screen y runs downwards,
// so the top left corner is (AMinX, AMaxY). The result is set before resize(), whose event
// rewrites the info text, and resize() comes before SetCenter, which uses the size to find the top
// left corner.
void TekKvMapExtent::FitToExtent(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    FResultExtent = {AMinX, AMinY, AMaxX, AMaxY};
    FOldEasting = AMinX + (AMaxX - AMinX) / 2;
    FOldNorthing = AMinY + (AMaxY - AMinY) / 2;
    const QPointF a = GIS()->Viewer()->MapToScreen({AMinX, AMaxY}), b = GIS()->Viewer()->MapToScreen({AMaxX, AMinY});
    resize(std::max(1, int(std::lround(b.x() - a.x()))), std::max(1, int(std::lround(b.y() - a.y()))));
    SetCenter(FOldEasting, FOldNorthing);
    FOldGISExtent = FResultExtent;
    LayoutParts();
}

// Works from the stored map extent and not from the present pixels, so repeated zooming does not
// add up rounding errors. It holds off during a move or a handle drag, when the frame's pixels are
// what counts.
void TekKvMapExtent::UpdatePosition()
{
    if (FIsDragging || FSizeDragging)
        return;
    const TkvGisExtent e = FOldGISExtent;
    const QPointF a = GIS()->Viewer()->MapToScreen({e.XMin, e.YMax}),
                  b = GIS()->Viewer()->MapToScreen({e.XMax, e.YMin});
    resize(std::max(1, int(std::lround(b.x() - a.x()))), std::max(1, int(std::lround(b.y() - a.y()))));
    SetCenter(FOldEasting, FOldNorthing);
    LayoutParts();
}

// Reads the frame's corners back as map coordinates, but replaces a limit of the result only when
// it differs by more than one pixel's worth of map units. With 1000 units over 200 pixels that is
// 5 units: an exact minimum of 1003 survives a frame edge at 1000, while an edge at 990 replaces
// it. A mere click on the frame thus does not spoil typed values.
void TekKvMapExtent::TakeResultFromFrame()
{
    FOldEasting = Easting();
    FOldNorthing = Northing();
    const TkvGisPoint a = GIS()->Viewer()->ScreenToMap(geometry().topLeft());
    const TkvGisPoint b = GIS()->Viewer()->ScreenToMap(geometry().topLeft() + QPoint(width(), height()));
    FOldGISExtent = {a.X, b.Y, b.X, a.Y};
    // A side moved by a pixel or less keeps its exact value.
    const double s = (FOldGISExtent.XMax - FOldGISExtent.XMin) / std::max(1, width());
    const auto take = [s](double &AResult, double AFrame) {
        if (std::fabs(AResult - AFrame) > s)
            AResult = AFrame;
    };
    take(FResultExtent.XMin, FOldGISExtent.XMin);
    take(FResultExtent.XMax, FOldGISExtent.XMax);
    take(FResultExtent.YMin, FOldGISExtent.YMin);
    take(FResultExtent.YMax, FOldGISExtent.YMax);
    LayoutParts();
}

// Dragging a left or top handle shifts the origin and changes the size by the opposite amount, so
// the far side stays in place: 10 pixels to the right on hW gives dl = 10 and dw = -10.
void TekKvMapExtent::HandleDrag(THandle AHandle, int ADX, int ADY)
{
    int dl = 0, dt = 0, dw = 0, dh = 0;
    switch (AHandle) {
    case hNW: dl = ADX, dt = ADY, dw = -ADX, dh = -ADY; break;
    case hN: dt = ADY, dh = -ADY; break;
    case hNE: dt = ADY, dw = ADX, dh = -ADY; break;
    case hE: dw = ADX; break;
    case hSE: dw = ADX, dh = ADY; break;
    case hS: dh = ADY; break;
    case hSW: dl = ADX, dw = -ADX, dh = ADY; break;
    case hW: dl = ADX, dw = -ADX; break;
    }
    // A step that would make a side too short is dropped for that axis only. The shift is cleared
    // along with the size, or the frame would slide instead of stopping.
    if (width() + dw < kExtentMinSide)
        dl = dw = 0;
    if (height() + dh < kExtentMinSide)
        dt = dh = 0;
    setGeometry(x() + dl, y() + dt, width() + dw, height() + dh);
    TakeResultFromFrame();
    // The handle moved with the frame's own shift.
    if (AHandle == hNW || AHandle == hN || AHandle == hNE)
        FSizeDragPos.ry() += dh;
    // The stored pointer position is relative to the frame, so it must change when the frame's
    // origin does. If hW moves the origin 10 pixels right, a pointer stored at 15 is now at 5, and
    // dw = -10 makes that correction. Without it the next step would count the shift again.
    if (AHandle == hNW || AHandle == hSW || AHandle == hW)
        FSizeDragPos.rx() += dw;
}

// Handle positions are converted to the frame's coordinates, since the handle moves under the
// pointer. Returning true keeps the mouse events from the frame, which would otherwise start
// moving as a whole.
bool TekKvMapExtent::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    const auto it = std::find(FHandles.begin(), FHandles.end(), AWatched);
    if (it == FHandles.end())
        return TekKvMapControl::eventFilter(AWatched, AEvent);
    auto *handle = static_cast<QWidget *>(AWatched);
    const auto which = THandle(it - FHandles.begin());
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
        FSizeDragging = true;
        FSizeDragPos = handle->mapToParent(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        return true;
    case QEvent::MouseMove:
        if (FSizeDragging) {
            const QPoint p = handle->mapToParent(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
            const QPoint d = p - FSizeDragPos;
            FSizeDragPos = p;
            HandleDrag(which, d.x(), d.y());
        }
        return true;
    case QEvent::MouseButtonRelease: FSizeDragging = false; return true;
    default: return TekKvMapControl::eventFilter(AWatched, AEvent);
    }
}

void TekKvMapExtent::mouseMoveEvent(QMouseEvent *AEvent)
{
    TekKvMapControl::mouseMoveEvent(AEvent);
    // While the whole frame is being moved, the info panel keeps its old figures, because the
    // result extent is read from the frame only on release.
    LayoutParts();
}

void TekKvMapExtent::mouseReleaseEvent(QMouseEvent *AEvent)
{
    TekKvMapControl::mouseReleaseEvent(AEvent);
    // The result is taken before the menu opens, so that Edit starts from where the frame was just
    // dropped.
    TakeResultFromFrame();
    if (AEvent->button() == Qt::RightButton) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Edit..."), this, [this] { EditClick(); });
        menu.addAction(QStringLiteral("Current Scene Extent..."), this, [this] {
            if (AskUser(QStringLiteral("Fit to current scene extent?"), TMsgDlgType::mtConfirmation,
                        {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel})
                == TModalResult::mrYes) {
                const TqmExtent &s = ProjectSettings()->SceneExtent();
                FitToExtent(s.MinX(), s.MaxX(), s.MinY(), s.MaxY());
            }
        });
        menu.exec(AEvent->globalPosition().toPoint());
    }
}

void TekKvMapExtent::EditClick()
{
    TfKalvoraExtentEditor editor(this);
    // The search finds places in the map's coordinate system; OK and Apply centre the map.
    if (const TfKalvoraExtentEditor::TLocationSearch &search = TfKalvoraExtentEditor::LocationSearch())
        search(editor, GIS()->Viewer()->Epsg());
    // The callback holds a guarded pointer to the viewer, which becomes null if the viewer is
    // destroyed, and does not depend on this frame.
    editor.CentreMap = [gis = QPointer<TkvGisViewerWnd>(GIS())](double AEasting, double ANorthing) {
        if (!gis)
            return;
        gis->Viewer()->SetCenter({AEasting, ANorthing});
        gis->update();
    };
    editor.frSceneExtent->seMinX->setValue(FResultExtent.XMin);
    editor.frSceneExtent->seMaxX->setValue(FResultExtent.XMax);
    editor.frSceneExtent->seMinY->setValue(FResultExtent.YMin);
    editor.frSceneExtent->seMaxY->setValue(FResultExtent.YMax);
    // Apply and OK share this step. Apply refits the frame while the dialog is still open, and
    // nothing here takes that back if the dialog is then cancelled.
    const auto apply = [this](TfKalvoraExtentEditor *AEditor) {
        TfrKalvoraExtent *f = AEditor->frSceneExtent;
        FitToExtent(f->MinX(), f->MaxX(), f->MinY(), f->MaxY());
    };
    editor.OnApply = apply;
    if (editor.exec() == QDialog::Accepted)
        apply(&editor);
}

void TekKvMapExtent::OKClick()
{
    // TqmExtent takes both X limits first and then both Y limits, whereas the braces that fill a
    // TkvGisExtent go XMin, YMin, XMax, YMax.
    TqmExtent e(FResultExtent.XMin, FResultExtent.XMax, FResultExtent.YMin, FResultExtent.YMax);
    // Without confirmation the frame stays as it is, ready for further changes.
    if (!ConfirmSceneExtentMove(e))
        return;
    TfKalvoraExtentMoveEditor move(this);
    move.SetMinX(e.MinX());
    move.SetMaxX(e.MaxX());
    move.SetMinY(e.MinY());
    move.SetMaxY(e.MaxY());
    move.exec();
    // Sent whatever way the move editor was closed, since its result is not looked at.
    PostMessageToWindow(MapWindow(), KvMapMsg::MoveExtentOff, 0, 0);
    RestoreAfterStoppedExtentMove();
}

// Leaves the scene extent alone and only tells the map window; the frame does not remove itself.
void TekKvMapExtent::CancelClick()
{
    PostMessageToWindow(MapWindow(), KvMapMsg::MoveExtentOff, 0, 0);
}
