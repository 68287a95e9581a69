// The pictures of the graphs: the shared chart filled with one graph's points
// and painted into the object's picture buffer, copied to an upright plane
// that stands on the graph's point beside it, exists only near the camera and
// turns to it about the vertical axis.
#include "kvGraphs.h"

#include "kvCameraFacingPlanes.h"
#include "kvCylinderStacks.h"
#include "kvFitSurfaceLinks.h"
#include "kvFilerEditor.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvMaterialSettings.h"
#include "kvMessages.h"
#include "kvUserQuestion.h"
#include "qmMath.h"
#include "qmUtils.h"
#include "kvSceneUi.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Textures have a size limit.
constexpr int MaxPictureSide = 8192;

} // namespace

// ================================================================= one graph

void TekKvGraph::PaintBitmap(int AResolW, int AResolH, double ARelMinX, double ARelMaxX, double ARelMinY,
                             double ARelMaxY, QImage &ABitmap, int &AMarginTop, int &AMarginBot)
{
    AMarginTop = AMarginBot = 0;
    // Has to run before the ranges are used below: it works out MinX to MaxY from the points and
    // leaves MinY at 1e100 when no charted series has a point.
    UpdateChart();
    if (AResolW <= 0 || AResolH <= 0 || !KvGraphs) {
        ABitmap = QImage();
        return;
    }
    // A small picture is enlarged until its larger side is 256, keeping its proportions: 100 by 50
    // gives s = 2.56 and a picture of 256 by 128. The result can therefore be larger than the size
    // asked for.
    double s = 1;
    const int larger = std::max(AResolW, AResolH);
    if (larger < 256)
        s = 256.0 / larger;
    const int w = int(std::clamp(RoundHalfEven(AResolW * s), 1.0, double(MaxPictureSide)));
    const int h = int(std::clamp(RoundHalfEven(AResolH * s), 1.0, double(MaxPictureSide)));
    TekKvGraphChart &chart = KvGraphs->KvGraphChart();
    ABitmap = QImage(w, h, QImage::Format_ARGB32);
    ABitmap.fill(chart.Color.isValid() ? chart.Color : QColor(Qt::white));
    // Each picture shows its own graph's range (a part of it), the chart's
    // own settings being put back afterwards.
    const TekKvGraphChartAxis left = chart.LeftAxis, bottom = chart.BottomAxis;
    if (MinY != 1e100) {
        auto fix = [](TekKvGraphChartAxis &AAxis, double AMin, double AMax, double ARelMin, double ARelMax) {
            // An automatic axis starts from the range of the points, a fixed one from its own
            // limits. With points from 10 to 30 and the part 0.25 to 0.75 the axis runs from 15 to
            // 25. When all points share one value, nmin equals nmax and the axis is left as it
            // was.
            const double lo = AAxis.Automatic ? AMin : AAxis.Minimum;
            const double hi = AAxis.Automatic ? AMax : AAxis.Maximum;
            const double nmin = lo + ARelMin * (hi - lo), nmax = lo + ARelMax * (hi - lo);
            if (nmin < nmax) {
                AAxis.Automatic = false;
                AAxis.Minimum = nmin;
                AAxis.Maximum = nmax;
            }
        };
        fix(chart.LeftAxis, MinY, MaxY, ARelMinY, ARelMaxY);
        fix(chart.BottomAxis, MinX, MaxX, ARelMinX, ARelMaxX);
    }
    try {
        if (const auto &paint = TekKvGraphs::ChartPainter())
            paint(chart, ABitmap, AMarginTop, AMarginBot);
    } catch (...) {
        // The chart outlives this picture, so a painter that throws must not leave this graph's
        // axis limits behind for the next graph.
        chart.LeftAxis = left;
        chart.BottomAxis = bottom;
        throw;
    }
    chart.LeftAxis = left;
    chart.BottomAxis = bottom;
    if (chart.Selected && !ABitmap.isNull()) {
        QPainter p(&ABitmap);
        p.setPen(QPen(QColor(0, 255, 0), 3));
        // The corners lie one unit inside the picture so that most of the pen's width of 3 falls
        // within it.
        const QPointF frame[] = {{1, 1}, {w - 1.0, 1}, {w - 1.0, h - 1.0}, {1, h - 1.0}, {1, 1}};
        p.drawPolyline(frame, 5);
    }
}

// Refills the chart and, with AUpdatePlane, also the plane. The node and the plane are made on the
// first call and reused until FreePlane, so later calls only renew the picture, size, place and
// material.
void TekKvGraph::UpdateCharts3D(bool AUpdatePlane)
{
    UpdateChart();
    if (!AUpdatePlane || !KvGraphs)
        return;
    if (!GLNode) {
        TGLDummyCube *group = KvGraphs->GLGraphs();
        GLNode = new TGLDummyCube(group);
        group->AddChild(GLNode);
    }
    if (!GLPlane) {
        auto *plane = new TekGLPlane(GLNode);
        GLNode->AddChild(plane);
        plane->Material().SetMaterialOptions({TMaterialOption::moNoLighting});
        TekKvGraphs *graphs = KvGraphs;
        plane->OnMouseDown = [graphs](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
            if (IekKvSceneUi *ui = SceneUi())
                ui->SelectInObjectManager(graphs);
        };
        plane->OnMouseDblClick = [](TGLBaseSceneObject *) {
            PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
        };
        // Unlike the mouse-down handler, this one holds the graph itself, so the plane must not
        // outlive the graph; the destructor sees to that through FreePlane.
        plane->OnMouseShowInfo = [this](TGLBaseSceneObject *) {
            AskUser(InfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        };
        GLPlane = plane;
    }
    const double vs = ProjectSettings()->VerticalScale();
    const int W = std::clamp(KvGraphs->GraphResolution, 1, MaxPictureSide);
    // The picture gets the proportions of the plane: vertical scale 2, resolution 512, height 50
    // and width 100 give 512 rows. The lower bound on the width prevents a division by zero. A
    // height of 0 gives no picture, and the texture is then switched off below.
    const double Hexact = vs * W * KvGraphs->GraphHeight / std::max(1e-9, KvGraphs->GraphWidth);
    const int H = int(std::clamp(RoundHalfEven(Hexact), 0.0, double(MaxPictureSide)));
    int mt = 0, mb = 0;
    QImage &bitmap = KvGraphs->Bitmap();
    PaintBitmap(W, H, bitmap, mt, mb);
    // The plane's texture takes a copy of the picture.
    if (!bitmap.isNull()) {
        GLPlane->Material().Texture().SetDisabled(false);
        GLPlane->Material().Texture().SetImage(bitmap);
    } else
        GLPlane->Material().Texture().SetDisabled(true);
    UpdatePlaneDimensionAndPosition();
    // The elevation has to be settled before UpdateCommonSettings, which places the node at it.
    UpdateElevationFit();
    UpdateCommonSettings();
    UpdateCommonMaterial();
}

// Sets Elevation from the fit surface. Without fitting, when the surface is not found or when it
// gives no elevation at the point, the elevation that was read is used again. Fitting without a
// surface name leaves Elevation as it stands.
void TekKvGraph::UpdateElevationFit()
{
    if (!KvGraphs || !KvGraphs->FitToSurface) {
        Elevation = OrigElevation;
        return;
    }
    if (KvGraphs->FitToSurfaceName.isEmpty())
        return;
    IekKvElevationSurface *s = FindFitSurface(KvGraphs->FitToSurfaceName, KvGraphs->FindSurface);
    double e = 0;
    Elevation = (s && s->ElevationAt(Easting, Northing, e)) ? e : OrigElevation;
}

// Works in the coordinates of GLNode, whose origin is the graph's point, and places the plane by
// its centre. A width of 100 and an offset of 20 put the centre at 70, so the plane runs from 20
// to 120.
void TekKvGraph::UpdatePlaneDimensionAndPosition()
{
    if (!GLPlane || !KvGraphs)
        return;
    PlaneWidth = KvGraphs->GraphWidth;
    PlaneHeight = ProjectSettings()->VerticalScale() * KvGraphs->GraphHeight;
    GLPlane->SetWidth(PlaneWidth);
    GLPlane->SetHeight(PlaneHeight);
    // The bottom edge at the graph's point, the left edge the offset beside it.
    GLPlane->SetPosition(PlaneWidth / 2 + KvGraphs->GraphCenterOffset, PlaneHeight / 2, 0);
}

// Does nothing for a graph without a node. Changes of place or visibility made meanwhile are not
// lost, because UpdateCharts3D calls this after making the node.
void TekKvGraph::UpdateCommonSettings()
{
    if (!GLNode)
        return;
    const TekKalvoraSettings *p = ProjectSettings();
    GLNode->SetPosition(p->EastingToSceneX(Easting), p->ElevationToSceneY(Elevation), p->NorthingToSceneZ(Northing));
    GLNode->SetVisible(Visible);
    UpdatePlaneDimensionAndPosition();
}

void TekKvGraph::UpdateCommonMaterial()
{
    if (GLPlane && KvGraphs)
        AssignMaterialSettings(GLPlane->Material(), KvGraphs->Material());
}

// Dropping the plane loses no data: the points stay in GraphValuesList, and the picture can be
// painted again from them.
void TekKvGraph::SetIsUpdated(bool Value)
{
    if (Value)
        UpdateCharts3D(true);
    else
        FreePlane();
}

void TekKvGraph::FreePlane()
{
    if (GLNode) {
        delete GLNode; // frees the plane with it
        // Both pointers are cleared, since a null pointer is what makes UpdateCharts3D build a new
        // node and plane.
        GLNode = nullptr;
        GLPlane = nullptr;
    }
}

QString TekKvGraph::InfoText() const
{
    const QChar cr(13);
    return (KvGraphs ? KvGraphs->DisplayName() : QString()) + cr + cr + QStringLiteral("ID: ") + IDStr + cr
           + QStringLiteral("X: ") + FloatToStrFixed(Easting, 1) + cr + QStringLiteral("Y: ")
           + FloatToStrFixed(Northing, 1) + cr;
}

// ================================================================= the object

void TekKvGraphs::UpdateCharts3D()
{
    // Only graphs near the camera have a plane; the others get theirs when
    // they come within the visible distance.
    for (auto &g : FGraphs)
        if (g->IsUpdated())
            g->UpdateCharts3D(true);
}

void TekKvGraphs::UpdateCommonSettings()
{
    for (auto &g : FGraphs)
        g->UpdateCommonSettings();
}

void TekKvGraphs::UpdateCommonMaterial()
{
    for (auto &g : FGraphs)
        g->UpdateCommonMaterial();
}

// The rows of the picture and the height of the plane both depend on the vertical scale, so the
// planes are dropped and not stretched; the next build uses the new scale.
void TekKvGraphs::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    for (auto &g : FGraphs)
        g->FreePlane();
}

TekGraphViewInfo TekKvGraphs::GraphViewInfo() const
{
    TekGraphViewInfo v = FView;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // There is nothing to go by until a draw pass has recorded a camera, and no planes are handled
    // while a project is loading or without a viewer.
    v.Skip = !FViewRecorded || !g || (filer && filer->IsLoading()) || !g->KalvoraViewer();
    return v;
}

void TekKvGraphs::UpdateGraphPlanes(const TekGraphViewInfo &AView)
{
    if (!AView.Skip)
        UpdateCameraFacingPlanes(FGraphs, AView.CameraPosition, GraphMaxDist, GraphMinTurnDist);
}
