#pragma once
// The scene's cameras and light sources as small shaped controls standing on
// the map canvas at their plan positions, and the frame of a new scene
// extent while the user moves it. Dragging a camera moves the 3D
// camera in the plan (clamped to the fly extent), Ctrl turns it towards the
// pointer, a click on a camera that is not current activates it; dragging a
// light moves the light.
#include "kvGis.h"

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QPolygon>
#include <QWidget>

#include <array>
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

// The frame of the scene extent being chosen: a red band with eight resize
// handles, dragged as a whole or by a handle; "Edit..." types the extent,
// "OK..." moves the scene extent there, "Cancel" ends the move mode.
class TekKvMapExtent : public TekKvMapControl
{
public:
    enum THandle { hNW, hN, hNE, hE, hSE, hS, hSW, hW };
    TekKvMapExtent(TkvGisViewerWnd *AGIS, QWidget *AMapWindow);
    ~TekKvMapExtent() override;
    TekKvObject *KvObject() const override { return nullptr; }
    void UpdatePosition() override;
    // Places the frame over a map extent and makes it the result.
    void FitToExtent(double AMinX, double AMaxX, double AMinY, double AMaxY);
    const TkvGisExtent &ResultExtent() const { return FResultExtent; }
    bool SizeDragging() const { return FSizeDragging; }
    QWidget *Handle(THandle AHandle) const { return FHandles[size_t(AHandle)]; }
    QPushButton *ButtonEdit() const { return FButtonEdit; }
    QPushButton *ButtonOK() const { return FButtonOK; }
    QPushButton *ButtonCancel() const { return FButtonCancel; }
    // The seven lines of the info panel.
    QString InfoText() const;
    // A handle moved by (dx, dy) frame pixels while pressed.
    void HandleDrag(THandle AHandle, int ADX, int ADY);
    // The result extent taken from where the frame stands now.
    void TakeResultFromFrame();
    void OKClick();
    void CancelClick();
    void EditClick();

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void moveEvent(QMoveEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void LayoutParts();
    QRegion BandRegion() const;

    double FOldEasting = 0, FOldNorthing = 0;
    TkvGisExtent FOldGISExtent;
    TkvGisExtent FResultExtent;
    std::array<QWidget *, 8> FHandles{};
    bool FSizeDragging = false;
    QPoint FSizeDragPos;
    QPointer<QPushButton> FButtonEdit, FButtonOK, FButtonCancel;
    QPointer<QLabel> FInfo;
};
