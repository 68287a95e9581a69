#pragma once
// The scene's cameras and light sources as small shaped controls standing on
// the map canvas at their plan positions. Dragging a camera moves the 3D
// camera in the plan (clamped to the fly extent), Ctrl turns it towards the
// pointer, a click on a camera that is not current activates it; dragging a
// light moves the light.
#include <QPoint>
#include <QPolygon>
#include <QWidget>

#include <vector>

class TekKvCamera;
class TekKvLightSource;
class TekKvObject;
class TkvGisViewerWnd;

class TekKvMapControl : public QWidget
{
public:
    TekKvMapControl(TkvGisViewerWnd *AGIS, QWidget *AMapWindow);

    TkvGisViewerWnd *GIS() const { return FGIS; }
    QWidget *MapWindow() const { return FMapWindow; }
    // Map X and Y of the control's centre.
    double Easting() const;
    double Northing() const;
    bool IsDragging() const { return FIsDragging; }
    virtual TekKvObject *KvObject() const = 0;
    virtual void SetScale(double AValue);
    virtual double Scale() const { return FScale; }
    // Places the control centred on a map point.
    void SetCenter(double AEasting, double ANorthing);
    // Moves the control to what it shows.
    virtual void UpdatePosition() = 0;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    // The symbol's outline in pixels, taken as the window region.
    void ApplyShape(const std::vector<QPolygon> &APolygons);

    bool FIsDragging = false;
    QPoint FMousePos;     // last drag position, parent pixels
    QPoint FMouseDownPos; // position at the last press, viewer pixels
    double FScale = 1;

private:
    TkvGisViewerWnd *FGIS;
    QWidget *FMapWindow;
};

class TekKvMapCamera : public TekKvMapControl
{
public:
    TekKvMapCamera(TkvGisViewerWnd *AGIS, QWidget *AMapWindow, TekKvCamera *ACamera);
    TekKvCamera *KvCamera() const { return FKvCamera; }
    TekKvObject *KvObject() const override;
    // The scale a map passes is three times the drawing scale.
    void SetScale(double AValue) override;
    double Scale() const override { return FScale * 3; }
    void UpdatePosition() override;
    // Turns the camera towards a pixel of the control (nothing within 20 pixels of its centre).
    void PointToMouse(int AMouseX, int AMouseY);
    // The body and lens outlines in pixels for the camera's heading.
    QPolygon Body() const;
    QPolygon Lens() const;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    QPolygon Turned(const std::vector<QPoint> &APoints) const;
    TekKvCamera *FKvCamera;
};

class TekKvMapLightSource : public TekKvMapControl
{
public:
    TekKvMapLightSource(TkvGisViewerWnd *AGIS, QWidget *AMapWindow, TekKvLightSource *ALight);
    TekKvLightSource *KvLightSource() const { return FKvLightSource; }
    TekKvObject *KvObject() const override;
    void SetScale(double AValue) override;
    void UpdatePosition() override;
    QPolygon Star() const;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    TekKvLightSource *FKvLightSource;
};
