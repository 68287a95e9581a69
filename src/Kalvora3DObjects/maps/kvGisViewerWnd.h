#pragma once
// The map canvas: a widget that paints a viewer's layers with QPainter and
// turns mouse input into zoom, pan, rubber-band zoom and picking. It draws the
// scale bar, a north arrow, extent outlines and temporary coordinates on top.
#include "kvGis.h"
#include "kvGisEditor.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class TkvGisViewerWnd : public QWidget
{
    Q_OBJECT
public:
    // gisZoomEx: dragging up zooms in around the press point, down zooms out.
    // gisEdit: the editor's shape takes the pointer: a vertex is dragged to a
    // new place, a click adds a vertex to a shape being drawn.
    enum class TMode { gisSelect, gisDrag, gisZoom, gisZoomEx, gisEdit };

    explicit TkvGisViewerWnd(QWidget *AParent = nullptr);
    ~TkvGisViewerWnd() override;

    TkvGisViewer *Viewer() { return &FViewer; }
    TkvGisEditor *Editor() { return &FEditor; }
    TMode Mode() const { return FMode; }
    void SetMode(TMode AMode) { FMode = AMode; }

    bool ShowScale() const { return FShowScale; }
    void SetShowScale(bool v)
    {
        FShowScale = v;
        update();
    }
    bool ShowNorthArrow() const { return FShowNorthArrow; }
    void SetShowNorthArrow(bool v)
    {
        FShowNorthArrow = v;
        update();
    }
    // Length unit of the scale bar: "m" or "ft".
    void SetScaleUnit(const QString &AUnit)
    {
        FScaleUnit = AUnit;
        update();
    }

    // Outlines drawn over the layers (empty extents are not drawn).
    void SetExtentObject(const TkvGisExtent &e)
    {
        FExtentObject = e;
        update();
    }
    void SetExtentSource(const TkvGisExtent &e)
    {
        FExtentSource = e;
        update();
    }
    void SetSceneExtent(const std::optional<TkvGisExtent> &e)
    {
        FSceneExtent = e;
        update();
    }
    void SetTmpCoords(const std::vector<TkvGisPoint> &p) { FTmpCoords = p; }
    void ClearTmpCoords() { FTmpCoords.clear(); }

    // Picking: the shapes of selectable vector layers within APixels of the
    // screen point, topmost layer first; the first hit is selected (Ctrl adds
    // to the selection or removes from it).
    TkvGisShape *Pick(const QPointF &AScreen, double APixels, TkvGisLayerVector **ALayer = nullptr);
    // Layers taking part in picking; all vector layers when not set.
    std::function<bool(TkvGisLayerVector *)> IsSelectable;
    // Draws right over the layers, below the outlines (graticules).
    std::function<void(QPainter &)> OnAfterLayersPaint;
    // Draws over the layers and outlines after every repaint (frames, marks).
    std::function<void(QPainter &)> OnAfterPaint;

    // The zoom factor of one wheel step away from the user (up) and towards
    // the user (down), about the mouse position; 1.25 and 0.8 unless set.
    void SetWheelZoomFactors(double AStepUp, double AStepDown)
    {
        FWheelZoomUp = AStepUp;
        FWheelZoomDown = AStepDown;
    }
    double WheelZoomUp() const { return FWheelZoomUp; }
    double WheelZoomDown() const { return FWheelZoomDown; }

    // The scale bar's length in map units and its label for the current zoom.
    static double NiceScaleLength(double AMaxMapUnits);

signals:
    void MapMouseMove(double AEasting, double ANorthing);
    void MapClicked(double AEasting, double ANorthing, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers);
    void VisibleExtentChanged();
    // The shown part of the map moved or was zoomed, by the pointer or by a
    // command ("Full Extent", back, zoom to an extent).
    void ViewChanged();
    void ShapeSelected(TkvGisShape *AShape, TkvGisLayerVector *ALayer);
    // The editor's shape changed by the pointer (a vertex moved or added).
    void EditChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    double FWheelZoomUp = 1.25;
    double FWheelZoomDown = 0.8;
    // While the user drags or wheels the map, the layers are shown from the
    // picture of the last full drawing, moved and scaled to the new view; the
    // layers are drawn again once the view has settled.
    void ViewMovedByUser();
    void PaintLayers(QPainter &p);
    void DrawScaleBar(QPainter &p);
    void DrawNorthArrow(QPainter &p);
    void DrawOutline(QPainter &p, const TkvGisExtent &e, const QColor &c, Qt::PenStyle s);
    void DrawEditedShape(QPainter &p);

    TkvGisViewer FViewer;
    TkvGisEditor FEditor;
    TMode FMode = TMode::gisSelect;
    bool FShowScale = false;
    bool FShowNorthArrow = false;
    QString FScaleUnit = QStringLiteral("m");
    TkvGisExtent FExtentObject{0, 0, 0, 0};
    TkvGisExtent FExtentSource{0, 0, 0, 0};
    std::optional<TkvGisExtent> FSceneExtent;
    std::vector<TkvGisPoint> FTmpCoords;
    bool FMouseDown = false;
    QPoint FPressPos;
    QPoint FLastPos;
    QRect FRubberBand;
    // The view last told with ViewChanged.
    double FToldZoom = 0;
    TkvGisPoint FToldCenter;
    bool FMoving = false;
    QTimer FSettle;
    QImage FLayersPicture;
    TkvGisExtent FLayersPictureExtent{0, 0, 0, 0};
};
