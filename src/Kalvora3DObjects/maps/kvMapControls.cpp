#include "kvMapControls.h"

#include "kvCamera.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvLightSource.h"
#include "kvLog.h"
#include "kvMapMessages.h"
#include "kvMessages.h"
#include "qmUtils.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMapControlSize = 101;

// Selects the object in the object manager; a failure there is only logged.
void MapControlSelectObject(TekKvObject *AObject)
{
    try {
        if (AObject && AObject->TreeNode())
            AObject->TreeNode()->SelectInOnObjectManager();
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("Map control"), QString::fromUtf8(e.what()));
    }
}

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

void TekKvMapControl::SetCenter(double AEasting, double ANorthing)
{
    const QPointF p = FGIS->Viewer()->MapToScreen({AEasting, ANorthing});
    const QPoint topLeft(int(std::lround(p.x())) - width() / 2, int(std::lround(p.y())) - height() / 2);
    if (topLeft == pos())
        update();
    else
        move(topLeft);
}

void TekKvMapControl::ApplyShape(const std::vector<QPolygon> &APolygons)
{
    QRegion r;
    for (const QPolygon &p : APolygons)
        r = r.united(QRegion(p, Qt::WindingFill));
    setMask(r);
}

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

void TekKvMapCamera::SetScale(double AValue)
{
    FScale = AValue / 3;
    update();
}

void TekKvMapCamera::UpdatePosition()
{
    if (FKvCamera && !FIsDragging)
        SetCenter(FKvCamera->Easting(), FKvCamera->Northing());
}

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
    const QPolygon body = Body(), lens = Lens();
    ApplyShape({body, lens});
    QPainter p(this);
    const bool current = FKvCamera->Current();
    const QColor color = MapControlColor(FKvCamera->Color());
    p.setPen(Qt::black);
    p.setBrush(current ? color : QColor(0x80, 0x80, 0x80));
    p.drawPolygon(body, Qt::WindingFill);
    p.setBrush(current ? QColor(Qt::black) : color);
    p.drawPolygon(lens, Qt::WindingFill);
}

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
    TekKvMapControl::mouseMoveEvent(AEvent);
    if (!FKvCamera)
        return;
    if (AEvent->modifiers() & Qt::ControlModifier) {
        FIsDragging = false;
        PointToMouse(AEvent->position().toPoint().x(), AEvent->position().toPoint().y());
        return;
    }
    if (!FIsDragging)
        return;
    double x = Easting(), y = Northing();
    const TqmExtent &fly = ProjectSettings()->FlyExtent();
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
