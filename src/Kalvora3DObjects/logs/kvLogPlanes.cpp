// The charts prepared for one log, and the pictures of the logs: the 3D
// charts painted side by side into the shared bitmap, copied to a plane that hangs from the log top beside the
// log, exists only near the camera and turns to it about the vertical axis.
#include "kvLogs.h"

#include "kvCameraFacingPlanes.h"
#include "kvFilerEditor.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvMessages.h"
#include "kvUserQuestion.h"
#include "qmMath.h"
#include "qmUtils.h"
#include "kvSceneUi.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// ================================================================= the charts

TekKvLogs::TLogChartPainter &TekKvLogs::ChartPainter()
{
    // Created on the first call and shared by all logs objects. The reference lets the
    // user-interface library put its painter in; while it is empty, PaintBitmap leaves the picture
    // white.
    static TLogChartPainter painter;
    return painter;
}

// The charts belong to the logs object, not to this log, so each call overwrites the axes and
// points the previous log put there. It must run right before this log's charts are painted.
void TekKvLog::PrepareCharts3D()
{
    if (!KvLogs)
        return;
    TekKvLogCharts &charts = KvLogs->Charts3D();
    for (int k = 0; k < charts.Count(); ++k)
        PrepareChart(*charts.Items(k), k, charts.Count(), LogDepth);
}

void TekKvLog::PrepareChartsPrint()
{
    if (!KvLogs)
        return;
    TekKvLogCharts &charts = KvLogs->ChartsPrint();
    // With a common depth the axes of every printed log span the same length, whatever the log's
    // own depth.
    const double d = KvLogs->PrintSameDepthUse ? KvLogs->PrintSameDepth : double(LogDepth);
    for (int k = 0; k < charts.Count(); ++k)
        PrepareChart(*charts.Items(k), k, charts.Count(), d);
}

void TekKvLog::PrepareChart(TekKvLogChartDef &AChart, int AIndex, int ACount, double ADepth)
{
    // Written as a negation so that a NaN depth is caught too. The points are dropped, the axes
    // stay as they were.
    if (!(LogDepth > 0)) {
        for (TekKvLogChartSeries &s : AChart.Series)
            s.Points.clear();
        return;
    }
    TekKvLogChartAxis &left = AChart.LeftAxis, &right = AChart.RightAxis;
    left.Automatic = right.Automatic = false;
    // Both axes describe the same stretch of ground, one in depth and one in elevation, and the
    // ZScaleMode decides which is on the left. With elevation 50 and ADepth 20, depth mode gives
    // left 0 to 20 inverted and right 30 to 50; the other mode gives left 30 to 50 and right 0 to
    // 20 inverted.
    if (KvLogs->ZScaleMode == TekKvZScaleMode::zsmDepth) {
        left.Inverted = true;
        right.Inverted = false;
        left.Minimum = 0;
        left.Maximum = ADepth;
        right.Minimum = Elevation - left.Maximum;
        right.Maximum = Elevation;
    } else {
        left.Inverted = false;
        right.Inverted = true;
        left.Minimum = Elevation - ADepth;
        left.Maximum = Elevation;
        right.Minimum = 0;
        right.Maximum = left.Maximum - left.Minimum;
    }
    SetupChartAxes(AChart, AIndex, ACount);
    FillSeries(AChart);
}

void TekKvLog::SetupChartAxes(TekKvLogChartDef &AChart, int AIndex, int ACount)
{
    const bool depth = KvLogs->ZScaleMode == TekKvZScaleMode::zsmDepth;
    AChart.LeftAxis.Title = depth ? KvLogs->VertTitleDepth : KvLogs->VertTitleElev;
    AChart.RightAxis.Title = depth ? KvLogs->VertTitleElev : KvLogs->VertTitleDepth;
    AChart.LeftAxis.TitleVisible = false;
    AChart.LeftAxis.LabelsVisible = AIndex == 0;
    // The charts stand side by side, so only the outer edges carry labels: the left axis of the
    // first chart and, if wanted, the right axis of the last.
    const bool right = AIndex == ACount - 1 && KvLogs->ShowRightAxis;
    AChart.RightAxis.Visible = right;
    AChart.RightAxis.LabelsVisible = right;
    // Only a blank title is filled in, so a title set by the user stays. The count of three makes
    // index 2 valid, the same position the colour fill uses.
    if (TekKvLogs::ChartIsEmpty(AChart))
        AChart.TitleText = QStringLiteral(" ");
    else if ((AChart.TitleText.isEmpty() || AChart.TitleText == QLatin1String(" ")) && AChart.SeriesCount() == 3)
        AChart.TitleText = AChart.Series[2].Title;
}

void TekKvLog::FillSeries(TekKvLogChartDef &AChart)
{
    const bool depth = KvLogs->ZScaleMode == TekKvZScaleMode::zsmDepth;
    for (const TekKvLogValues &values : LogValuesList) {
        // Values are matched to series by exact title. A name this chart lacks is skipped, since
        // it may belong to another column.
        TekKvLogChartSeries *s = AChart.GetSeries(values.SeriesName);
        if (!s)
            continue;
        s->Points.clear();
        s->Points.reserve(values.Items.size());
        // Y must be in the units of the left axis: with elevation 50, a depth of 12.5 is stored as
        // 12.5 in depth mode and as 37.5 otherwise.
        for (const TekKvLogValue &v : values.Items)
            s->Points.emplace_back(double(v.Value), depth ? double(v.Depth) : Elevation - double(v.Depth));
    }
}

// ================================================================= the picture

void TekKvLog::PaintBitmap(int AResolW, int AResolH, QImage &ABitmap, int &AMarginTop, int &AMarginBot) const
{
    // Set first, so the caller gets defined margins on every early return.
    AMarginTop = AMarginBot = 0;
    if (!KvLogs)
        return;
    const_cast<TekKvLog *>(this)->PrepareCharts3D();
    TekKvLogCharts &charts = KvLogs->Charts3D();
    const int n = charts.Count();
    if (!(LogDepth > 0) || AResolH <= 0 || AResolW <= 0 || n == 0)
        return;
    // Whole pixels only: 1000 pixels for 3 charts gives 333 each, and the last pixel column stays
    // white.
    const int w = AResolW / n;
    ABitmap = QImage(AResolW, AResolH, QImage::Format_ARGB32);
    ABitmap.fill(Qt::white);
    const TekKvLogs::TLogChartPainter &painter = TekKvLogs::ChartPainter();
    if (w <= 0 || !painter)
        return;
    QPainter p(&ABitmap);
    for (int k = 0; k < n; ++k) {
        TekKvLogChartDef &chart = *charts.Items(k);
        // The selection frame belongs to the setup editor, so it is switched off while painting
        // and put back afterwards, also when the painter throws.
        const bool selected = chart.Selected;
        chart.Selected = false;
        QImage picture;
        QRect plot;
        bool painted = false;
        try {
            painted = painter(chart, w, AResolH, picture, plot);
        } catch (...) {
            LogCaughtOnce(QStringLiteral("TekKvLog"), QStringLiteral("PaintBitmap"));
        }
        chart.Selected = selected;
        if (!painted || picture.isNull())
            continue;
        p.drawImage(QRect(k * w, 0, w, AResolH), picture);
        // The painter may return a picture of another height. One of 1000 rows with its plot
        // starting at row 50, drawn into 500 rows, gives a top margin of 25.
        const double scale = double(AResolH) / picture.height();
        AMarginTop = int(plot.top() * scale);
        // Uses top plus height because QRect::bottom() is one pixel less. The margins of the last
        // chart painted are the ones handed back.
        AMarginBot = int((picture.height() - (plot.top() + plot.height())) * scale);
    }
}

void TekKvLog::UpdateCharts3D(bool AUpdatePlane)
{
    if (!KvLogs)
        return;
    PrepareCharts3D();
    if (!AUpdatePlane)
        return;
    TGLDummyCube *group = KvLogs->GLLogs();
    // Node and plane are made on first need and again after FreePlane, so the handlers are
    // attached once per plane.
    if (!GLNode) {
        GLNode = new TGLDummyCube(group);
        group->AddChild(GLNode);
    }
    if (!GLPlane) {
        auto *plane = new TekGLPlane(GLNode);
        GLNode->AddChild(plane);
        plane->Material().SetMaterialOptions({TMaterialOption::moNoLighting});
        TekKvLogs *logs = KvLogs;
        plane->OnMouseDown = [logs](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
            if (IekKvSceneUi *ui = SceneUi())
                ui->SelectInObjectManager(logs);
        };
        plane->OnMouseDblClick = [](TGLBaseSceneObject *) {
            PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
        };
        plane->OnMouseShowInfo = [this](TGLBaseSceneObject *) {
            AskUser(InfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        };
        GLPlane = plane;
    }
    PlaneWidth = PlaneHeight = PlaneY = 0;
    const double vs = ProjectSettings()->VerticalScale();
    const int W = KvLogs->LogResolution;
    // Rows per scene unit equal columns per scene unit, so the picture is not distorted. With W
    // 512, depth 20, scale 2 and width 10 this gives 2048 rows. The lower bound prevents a
    // division by zero.
    const double Hexact = W * double(LogDepth) * vs / std::max(1e-9, KvLogs->LogWidth);
    // Clamped while still a double, because converting an out-of-range value to int is undefined.
    const int Hp = int(std::clamp(RoundHalfEven(Hexact), 0.0, double(TekKvLogs::MaxPictureHeight)));
    int mt = 0, mb = 0;
    QImage &bitmap = KvLogs->Bitmap();
    // The bitmap is shared by the logs; without this reset an early return in PaintBitmap would
    // leave the previous log's picture on this plane.
    bitmap = QImage();
    if (LogDepth > 0) {
        PaintBitmap(W, Hp, bitmap, mt, mb);
        // A shallow log's picture can be too low for the charts' title and
        // labels: then it is made taller by them, so its plotting area keeps
        // the rows the depth asks for.
        for (int grow = 0; grow < 3 && !bitmap.isNull() && bitmap.height() - mt - mb <= 0; ++grow) {
            // With 30 rows and margins of 40 the next try has 70 rows, which leaves 30 for the
            // plot if the margins stay the same. They may change with the height, hence several
            // tries.
            const int taller = std::min(TekKvLogs::MaxPictureHeight, bitmap.height() + std::max(1, mt + mb));
            if (taller <= bitmap.height())
                break;
            PaintBitmap(W, taller, bitmap, mt, mb);
        }
    }
    const int h = bitmap.height();
    // The plotting area (h - mt - mb pixels) spans the log's depth.
    if (!bitmap.isNull() && h - mt - mb > 0) {
        GLPlane->Material().Texture().SetDisabled(false);
        GLPlane->Material().Texture().SetImage(bitmap);
        // The plane is larger than the log by its margins. Depth 20, scale 1, 500 rows and margins
        // of 50 each give a height of 25.
        PlaneHeight = double(LogDepth) * vs * h / double(h - mt - mb);
        // Shifts the plane so that the top of the plotting area, not of the picture, lies at the
        // node. In the same example the centre is at -10, so the plot runs from 0 to -20.
        PlaneY = -PlaneHeight / 2 + PlaneHeight * mt / h;
        PlaneWidth = KvLogs->LogWidth;
    } else
        GLPlane->Material().Texture().SetDisabled(true);
    UpdateElevationFit();
    // Must follow the size calculation, as it passes PlaneWidth, PlaneHeight and PlaneY on to the
    // plane.
    UpdateCommonSettings();
    UpdateCommonMaterial();
}

void TekKvLog::UpdateCommonSettings()
{
    if (!GLPlane)
        return;
    const TekKalvoraSettings *p = ProjectSettings();
    GLNode->SetPosition(p->EastingToSceneX(Easting), p->ElevationToSceneY(Elevation), p->NorthingToSceneZ(Northing));
    GLNode->SetVisible(Visible);
    GLPlane->SetWidth(PlaneWidth);
    GLPlane->SetHeight(PlaneHeight);
    // The position is that of the plane's centre, relative to the node. Width 10 and offset 2 give
    // 7, so the near edge is 2 from the log.
    GLPlane->SetPosition(PlaneWidth > 0 ? PlaneWidth / 2 + KvLogs->LogCenterOffset : 0, PlaneY, 0);
}

void TekKvLog::UpdateCommonMaterial()
{
    if (GLPlane)
        AssignMaterialSettings(GLPlane->Material(), KvLogs->Material());
}

void TekKvLog::FreePlane()
{
    if (GLNode) {
        // Both pointers are cleared together; the other methods test only GLPlane before they use
        // GLNode.
        delete GLNode; // frees the plane with it
        GLNode = nullptr;
        GLPlane = nullptr;
    }
}

QString TekKvLog::InfoText() const
{
    const QChar cr(13);
    return (KvLogs ? KvLogs->DisplayName() : QString()) + cr + cr + QStringLiteral("ID: ") + IDStr + cr
           + QStringLiteral("X: ") + FloatToStrFixed(Easting, 1) + cr + QStringLiteral("Y: ")
           + FloatToStrFixed(Northing, 1) + cr + QStringLiteral("Depth: ") + FloatToStrFixed(LogDepth, 1);
}

// ================================================================= the object

void TekKvLogs::UpdateCharts3D()
{
    for (auto &l : FLogs)
        if (l->IsUpdated())
            l->UpdateCharts3D(true);
}

void TekKvLogs::UpdateCommonSettings()
{
    for (auto &l : FLogs)
        l->UpdateCommonSettings();
}

void TekKvLogs::UpdateCommonMaterial()
{
    for (auto &l : FLogs)
        l->UpdateCommonMaterial();
}

void TekKvLogs::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    // The pictures are made again for the new scale when next in view.
    for (auto &l : FLogs)
        l->FreePlane();
}

TekStackViewInfo TekKvLogs::LogViewInfo() const
{
    TekStackViewInfo v = FView;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // The null test of g comes before its viewer is asked for. A missing filer editor does not
    // cause a skip, only one that is loading.
    v.Skip = !FViewRecorded || !g || (filer && filer->IsLoading()) || !g->KalvoraViewer();
    return v;
}

void TekKvLogs::UpdateLogPlanes(const TekStackViewInfo &AView)
{
    // When skipped, the planes stay as they are until a later call.
    if (!AView.Skip)
        UpdateCameraFacingPlanes(FLogs, AView.CameraPosition, LogMaxDist, LogMinTurnDist);
}
