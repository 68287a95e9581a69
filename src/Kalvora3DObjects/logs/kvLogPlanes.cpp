// The pictures of the logs: one column per chart series painted into the
// shared bitmap, copied to a plane that hangs from the log top beside the
// log, exists only near the camera and turns to it about the vertical axis.
#include "kvLogs.h"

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

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Pixels above the plotting area (the series title) and below it.
constexpr int kTitleMargin = 16;
constexpr int kBottomMargin = 4;

} // namespace

// ================================================================= one log

void TekKvLog::PaintBitmap(int AResolW, int AResolH, QImage &ABitmap, int &AMarginTop, int &AMarginBot) const
{
    AMarginTop = AMarginBot = 0;
    const int charts = KvLogs ? int(KvLogs->SeriesNames.size()) : 0;
    if (!(LogDepth > 0) || AResolH <= 0 || AResolW <= 0 || charts == 0)
        return;
    const int w = AResolW / charts;
    ABitmap = QImage(AResolW, AResolH, QImage::Format_ARGB32);
    ABitmap.fill(Qt::white);
    if (w <= 0)
        return;
    const int mt = std::min(kTitleMargin, AResolH / 4), mb = std::min(kBottomMargin, AResolH / 8);
    const double plotH = AResolH - mt - mb;
    QPainter p(&ABitmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font = p.font();
    font.setPixelSize(std::max(6, mt - 4));
    p.setFont(font);
    for (int k = 0; k < charts; ++k) {
        const QRect column(k * w, 0, w, AResolH);
        const QRect plot(column.left() + 2, mt, w - 4, int(plotH));
        p.setPen(Qt::black);
        p.drawText(QRect(column.left(), 0, w, mt), Qt::AlignCenter, KvLogs->SeriesNames[k]);
        p.drawRect(plot);
        const TekKvLogValues *series = nullptr;
        for (const TekKvLogValues &v : LogValuesList)
            if (v.SeriesName == KvLogs->SeriesNames[k]) {
                series = &v;
                break;
            }
        if (!series || series->Items.empty())
            continue;
        float lo = series->Items.front().Value, hi = lo;
        for (const TekKvLogValue &v : series->Items) {
            lo = std::min(lo, v.Value);
            hi = std::max(hi, v.Value);
        }
        const double span = hi > lo ? hi - lo : 1.0;
        QPainterPath path;
        bool first = true;
        for (const TekKvLogValue &v : series->Items) {
            const double x = plot.left() + (v.Value - lo) / span * plot.width();
            const double y = mt + v.Depth / LogDepth * plotH;
            if (first)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
            first = false;
        }
        p.setPen(QPen(QColor(0, 0, 160), 1));
        p.drawPath(path);
    }
    AMarginTop = mt;
    AMarginBot = mb;
}

void TekKvLog::UpdateCharts3D(bool AUpdatePlane)
{
    if (!AUpdatePlane || !KvLogs)
        return;
    TGLDummyCube *group = KvLogs->GLLogs();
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
            if (const auto &select = TekKvCylinderStacks::SelectInObjectManager())
                select(logs);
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
    const double Hexact = W * double(LogDepth) * vs / std::max(1e-9, KvLogs->LogWidth);
    const int Hp = int(std::clamp(RoundHalfEven(Hexact), 0.0, double(TekKvLogs::MaxPictureHeight)));
    int mt = 0, mb = 0;
    QImage &bitmap = KvLogs->Bitmap();
    bitmap = QImage();
    if (LogDepth > 0)
        PaintBitmap(W, Hp, bitmap, mt, mb);
    const int h = bitmap.height();
    // The plotting area (h - mt - mb pixels) spans the log's depth.
    if (!bitmap.isNull() && h - mt - mb > 0) {
        GLPlane->Material().Texture().SetDisabled(false);
        GLPlane->Material().Texture().SetImage(bitmap);
        PlaneHeight = double(LogDepth) * vs * h / double(h - mt - mb);
        PlaneY = -PlaneHeight / 2 + PlaneHeight * mt / h;
        PlaneWidth = KvLogs->LogWidth;
    } else
        GLPlane->Material().Texture().SetDisabled(true);
    UpdateElevationFit();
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
    v.Skip = !FViewRecorded || !g || (filer && filer->IsLoading()) || !g->KalvoraViewer();
    return v;
}

void TekKvLogs::UpdateLogPlanes(const TekStackViewInfo &AView)
{
    if (AView.Skip)
        return;
    const TekKalvoraSettings *p = ProjectSettings();
    const double cx = AView.CameraPosition.x(), cz = AView.CameraPosition.z();
    for (auto &l : FLogs) {
        const double x = p->EastingToSceneX(l->Easting), z = p->NorthingToSceneZ(l->Northing);
        const double d = std::hypot(cx - x, cz - z);
        if (d >= LogMaxDist || !l->Visible) {
            l->FreePlane();
            continue;
        }
        if (!l->IsUpdated())
            l->UpdateCharts3D(true);
        if (d > LogMinTurnDist && l->GLNode) {
            const osg::Vec3d at = l->GLNode->Position();
            l->GLNode->PointTo(osg::Vec3d(cx, at.y(), cz), osg::Vec3d(0, 1, 0));
        }
    }
}
