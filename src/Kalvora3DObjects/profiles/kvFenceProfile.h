#pragma once
// Profiles: fences that a profile window shows as a vertical section. The
// profile keeps the window's settings, a buffer width per scene object, the
// crossings with other fences and the orthogonal segment across it. The
// window itself belongs to the profile chart library; without it the profile
// keeps its settings and answers its geometry.
#include "kvFence.h"
#include "kvCacheManager.h"
#include "kvFenceGeometry.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TekKvFenceProfileAnnotations;

class TekKvFenceProfile : public TekKvFence, public IekKvProfileWindowOwner
{
public:
    static constexpr int CacheIndexBuffer = 2;

    explicit TekKvFenceProfile(TComponent *AOwner = nullptr);
    ~TekKvFenceProfile() override;
    QString ClassName() const override { return QStringLiteral("TekKvFenceProfile"); }
    bool SolidLayersShown(bool ABuffer) const override;
    void SetSolidLayersShown(bool ABuffer, bool AValue) override;

    // ---- window and chart settings (persisted) ----
    struct TSettings
    {
        bool RoundedBuffers = false;
        bool WinShowNodes = false;
        bool WinShowCrossPro = false;
        bool WinShowCrossReg = false;
        bool WinShowScale = true;
        double WinOffset = 100;
        double WinSlide = 100;
        double WinRotate = 5;
        double WinElevate = 5;
        double WinExpandHoriz = 50;
        double WinExpandVert = 5;
        bool WinScaleFixed = false;
        double WinScaleValue = 5;
        double WinScalePPU = 1;
        bool WinCameraBitmap = false;
        int WinOrthoSliderLeft = 0;
        int WinTopPlotSliderTop = 0;
        bool OrthoVisible = true;
        bool ChartGridBottom = false;
        bool ChartGridLeft = true;
        bool SolidPolyline = false;
        bool SolidBuffer = false;
        double MaxBuffer = 0;
        bool OrthoFixedBuffer = false;
        double OrthoBufferFixed = 200;
        QString TitleFontName = QStringLiteral("Arial");
        int TitleFontSize = 8;
        QStringList TitleFontStyles;
        QString AxisFontName = QStringLiteral("Arial");
        int AxisFontSize = 8;
        QStringList AxisFontStyles;
        bool AxeEasting = false;
        bool AxeNorthing = false;
        bool UseLeftTitle = false;
        QString LeftTitle = QStringLiteral("Elevation");
        bool UseBottomTitle = false;
        QString BottomTitle = QStringLiteral("Distance");
        QString TopTitle = QStringLiteral("UTM");
        bool TopPlotVisible = false;
        bool TopPlotLeftLog = false;
        double TopPlotLeftTop = 100;
        double TopPlotLeftBottom = -100;
        bool TopPlotRightLog = false;
        double TopPlotRightTop = 100;
        double TopPlotRightBottom = -100;
        bool UseTopPlotLeftTitle = false;
        QString TopPlotLeftTitle = QStringLiteral("Y Left Values");
        bool UseTopPlotRightTitle = false;
        QString TopPlotRightTitle = QStringLiteral("Y Right Values");
        double BitmapLeft = 0;
        double BitmapRigth = 0;
        double BitmapTop = 0;
        double BitmapBottom = 0;
    };
    TSettings &Settings() { return FSettings; }
    const TSettings &Settings() const { return FSettings; }
    double MaxBuffer() const { return FSettings.MaxBuffer; }
    bool MaxBufferUpdated() const { return FMaxBufferUpdated; }

    // ---- buffers and crossings ----
    // Changes through it are written to the buffer cache at the next save.
    TekKvBufferInfos *BufferInfos()
    {
        CacheManager()->SetMustUpdateCache(true);
        return &FBufferInfos;
    }
    TekKvFenceCrossings *CrossingsMain() { return &FCrossingsMain; }
    TekKvFenceCrossings *CrossingsOrtho() { return &FCrossingsOrtho; }
    // Per-user default buffer ("\GeneralSettings", "DefaultBuffer", 200).
    double GetDefaultBuffer() const;
    // The link that objects made from one attribute group share in the
    // buffer list: for wells and 1D models that show attribute wells the Uid
    // of their parent object, for an attribute group its own Uid, else empty.
    QUuid GetBufferLink(TekKvObject *AObject) const;
    void UpdateBufferInfos();
    void UpdateCrossings(bool AMain, bool AOrtho);

    // ---- orthogonal profile ----
    TekKvFenceSegmentOrtho *OrthoSegment() { return &FOrthoSegment; }
    double OrthoPos() const { return FOrthoPos; }
    virtual void SetOrthoPos(double Value);
    virtual void SetOrthoVisible(bool Value);
    double OrthoBuffer() const { return FOrthoBuffer; }
    void SetOrthoBuffer(double Value);

    // ---- the window ----
    // The window is made by the factory the profile chart library installs
    // (in the editor registry, under ProfileWindowKey()); without one the
    // profile has no window. The window is told about scene changes through
    // IekKvProfileWindow when it implements it.
    using TWindowFactory = std::function<QObject *(TekKvFenceProfile *)>;
    static QString ProfileWindowKey();
    static bool HasProfileWindowFactory();
    QObject *ProfileWindow() const { return FProfileWindow; }
    // Makes the window when there is none, shows it and brings it to the front.
    void ShowProfileWindow();
    void CloseProfileWindow();
    bool GetProfileWindowVisible() const override;
    // Opens the window (crossings, orthogonal profile, backdrop) or closes it.
    void SetProfileWindowVisible(bool Value) override;
    // Grid lines of both charts' axes; the setters apply them to an open window.
    void SetChartGridBottom(bool Value);
    void SetChartGridLeft(bool Value);
    void UpdateChartSettings();
    // The fixed vertical scale layout; the setter applies it at once.
    void SetWinScaleFixed(bool Value);
    void UpdateFixedScale();
    // The window is closing: the orthogonal profile hides, the backdrops go.
    void ProfileWindowBeforeClose();
    // With an open window: buffers, the orthogonal profile and the window.
    void UpdateOrtho();
    // Rebuilds what the window shows.
    void RefreshProfileWindow() override;
    // True while the window is being opened; the charts skip their refresh
    // meanwhile.
    bool SettingVisible() const { return FSettingVisible; }
    // The main chart's axis ranges (X = fence position, Y = elevation) as they
    // were when the profile itself last changed, and the main chart's zoom
    // history.
    TqmExtent *ExtentFull() { return &FExtentFull; }
    TqmExtentHistory *ExtentHistory() { return &FExtentHistory; }
    // Whether the window follows the mouse with the orthogonal profile.
    bool OrthoFollowMouse() const { return FOrthoFollowMouse; }
    void SetOrthoFollowMouse(bool Value) { FOrthoFollowMouse = Value; }
    // Points digitized in the window: the main chart's when it has any, else
    // the orthogonal chart's; 0 without window.
    int GetDigiCoordsFenceCount() const;
    // An open editor of the profile shows whether the window is open in its
    // check box "cbWinVisible".
    virtual void UpdateEditorWinVisible();

    // ---- the backdrop of the main chart ----
    // What the scene shows on the profile's wall, stretched by the chart from
    // fence position 0 to the length and from Top to Bottom; null when none.
    const QImage &BitmapWin() const { return FBitmapWin; }
    void ClearBitmapWin() { FBitmapWin = QImage(); }
    void UpdateBitmapWin() { UpdateBitmapWinCamera(); }
    // Renders the backdrop off screen, one segment at a time.
    void UpdateBitmapWinCamera();
    // Whether the backdrop can be rendered again for the chart's visible
    // extent ("Dynamic Bitmap Zoom"); only SEG-Y profiles can.
    virtual bool BitmapWinZoomable() const { return false; }
    bool BitmapWinZoomed() const { return FBitmapWinZoomed; }
    virtual void SetBitmapWinZoomed(bool Value);
    // Only SEG-Y profiles render zoomed backdrops; here it frees the picture.
    virtual void UpdateBitmapWinZoom(double AMinX, double AMaxX, double AMinY, double AMaxY, int ABitWidth,
                                     int ABitHeight);
    void UpdateBitmapWinZoom();
    const QImage &BitmapWinZoom() const { return FBitmapWinZoom; }
    // The extent (fence position, elevation) the zoomed backdrop covers.
    void BitmapWinZoomExtent(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY) const
    {
        AMinX = FBitmapWinZoomMinX;
        AMaxX = FBitmapWinZoomMaxX;
        AMinY = FBitmapWinZoomMinY;
        AMaxY = FBitmapWinZoomMaxY;
    }
    void ClearBitmapWinZoom() { FBitmapWinZoom = QImage(); }
    void SetBitmapWinZoom(const QImage &AImage) { FBitmapWinZoom = AImage; }
    void StoreBitmapWinZoomExtent(double AMinX, double AMaxX, double AMinY, double AMaxY, int ABitWidth, int ABitHeight)
    {
        FBitmapWinZoomMinX = AMinX;
        FBitmapWinZoomMaxX = AMaxX;
        FBitmapWinZoomMinY = AMinY;
        FBitmapWinZoomMaxY = AMaxY;
        FBitmapWinWidth = ABitWidth;
        FBitmapWinHeight = ABitHeight;
    }
    // The orthogonal profile in the scene: a vertical plane and its box.
    TGLDummyCube *GLOrtho() const { return FGLOrtho; }
    TekGLPlane *GLOrthoPlane() const { return FGLOrthoPlane; }
    TGLLines *GLOrthoBox() const { return FGLOrthoBox; }
    // Buffers for reading (BufferInfos marks the cache for rewriting).
    const TekKvBufferInfos *BufferInfosRead() const { return &FBufferInfos; }
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void ObjectDeleting(TekKvObject *AKvObject) override;
    void ObjectVisibleChanged(TekKvObject *AKvObject) override;

    // Whether the point lies to the right of the line through the first two
    // nodes moved AOffset to the left (negated with AInvert). A profile without
    // exactly two nodes is told about; with fewer than two nodes the answer is
    // False.
    bool GetIsPointOnLeftSide(double AEasting, double ANorthing, double AOffset, bool AInvert);
    bool GetIsMovable() const { return FFenceNodes.Count() == 2 && FHandlesVisible; }

    void SetBlankingActive(bool Value) override;
    // With "Solid Layer At Polyline" every solid layer (or only
    // AFreeformLayer) gets the open wall "Polyline" along the nodes, with
    // "Solid Layer At Buffer" and a positive MaxBuffer the wall "Buffer"
    // around them; each goes otherwise, both while the profile is invisible
    // or hidden.
    using TekKvFence::UpdateFreeformLayers;
    void UpdateFreeformLayers(IekKvFenceMeshLayer *AFreeformLayer) override;
    void RemoveFreeformLayers() override;
    // An open editor lists the nodes again.
    void NodesChanged() override;
    // The profile's property dialog, from the editor registry (key
    // "TekKvFenceProfile"); nullptr when no library registered one.
    QObject *CreateEditor() override;
    void FenceMouseDblClick(TGLBaseSceneObject *Sender) override;
    void HandleMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void UpdateVerticalScale() override;
    void SetEnabled(bool Value) override;
    bool RefreshData() override;
    void TreeNodeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void AddNode() override;
    void InsertNode(int ANodeIndex) override;
    void DeleteNode(int ANodeIndex) override;

    // ---- notes drawn over the profile ----
    TekKvFenceProfileAnnotations *Annotations() const { return FAnnotations.get(); }

    // ---- persistence ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadProject() override;
    void SaveCacheBufferInfos();

private:
    TSettings FSettings;
    TekKvBufferInfos FBufferInfos;
    TekKvFenceCrossings FCrossingsMain;
    TekKvFenceCrossings FCrossingsOrtho;
    TekKvFenceSegmentOrtho FOrthoSegment;
    double FOrthoPos = 0;
    double FOrthoBuffer = 0;
    bool FMaxBufferUpdated = false;
    QPointer<QObject> FProfileWindow;
    // Windows closed and waiting for their deletion; they go with the
    // profile if it goes first.
    std::vector<QPointer<QObject>> FClosedWindows;
    std::unique_ptr<TekKvFenceProfileAnnotations> FAnnotations;
    QImage FBitmapWin;
    QImage FBitmapWinZoom;
    bool FBitmapWinZoomed = false;
    bool FSettingVisible = false;
    bool FWindowClosing = false;
    bool FOrthoFollowMouse = false;
    TqmExtent FExtentFull;
    TqmExtentHistory FExtentHistory;
    double FBitmapWinZoomMinX = 0, FBitmapWinZoomMaxX = 0, FBitmapWinZoomMinY = 0, FBitmapWinZoomMaxY = 0;
    int FBitmapWinWidth = 0, FBitmapWinHeight = 0;
    TGLDummyCube *FGLOrtho = nullptr;
    TekGLPlane *FGLOrthoPlane = nullptr;
    TGLLines *FGLOrthoBox = nullptr;
    void UpdateGLOrtho();
};

// What a profile window is told by its profile.
class IekKvProfileWindow
{
public:
    virtual void ProfileObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) = 0;
    virtual void ProfileObjectChanged(TekKvObject *AKvObject) = 0;
    virtual void ProfileObjectDeleting(TekKvObject *AKvObject) = 0;
    virtual void ProfileObjectVisibleChanged(TekKvObject *AKvObject) = 0;
    virtual void RefreshProfileWindow() = 0;
    // The pixel of the main chart at a fence position and an elevation;
    // false while the chart has no layout.
    virtual bool MainChartPixel(double /*AFencePos*/, double /*AElevation*/, double & /*X*/, double & /*Y*/)
    {
        return false;
    }
    virtual void RepaintMainChart() {}
    // The chart settings (grids, fonts, titles) or the fixed scale changed.
    virtual void ProfileChartSettingsChanged() {}
    virtual void ProfileFixedScaleChanged() {}
    // The main chart's current axis ranges; false while it has none.
    virtual bool MainChartAxisRange(double & /*AMinX*/, double & /*AMaxX*/, double & /*AMinY*/, double & /*AMaxY*/)
    {
        return false;
    }
    // Points digitized in the main (AOrtho false) or the orthogonal chart.
    virtual int DigitizedPointCount(bool /*AOrtho*/) const { return 0; }

protected:
    ~IekKvProfileWindow() = default;
};

class TekKvFenceRegion;

// Objects made from digitized points. A profile goes into the group
// "Profiles" (as its first child) when that group exists, else at the end of
// the scene's objects; a region likewise with the group "Regions". The name is
// made unique among objects of the class. Nullptr without a scene.
TekKvFenceProfile *CreateProfile(const QString &ADisplayName, const TqmCoords &ACoords, bool AHandlesVisible,
                                 double ATop, double ABottom, double ATopPlotLeftTop, double ATopPlotLeftBottom,
                                 double ATopPlotRightTop, double ATopPlotRightBottom);
TekKvFenceRegion *CreateRegion(const QString &ADisplayName, const TqmCoords &ACoords, bool AHandlesVisible, double ATop,
                               double ABottom);
