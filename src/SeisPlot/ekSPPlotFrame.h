#pragma once
// The seismic plot: a frame holding a scroll box with the picture of its plot
// actors (variable density and/or wiggles) for a window of traces and times,
// with the mouse tools zoom in, zoom out, pan, read value and info.
#include "ekSPActor.h"
#include "ekSPCallBackEvents.h"

#include <QFrame>
#include <QImage>
#include <QPoint>

#include <map>
#include <memory>
#include <vector>

class QScrollArea;

// The image control of the frame: the picture and the rubber band over it.
class TSPImageView : public QWidget
{
    Q_OBJECT
public:
    explicit TSPImageView(QWidget *AParent = nullptr);
    void SetImage(const QImage &AImage);
    const QImage &Image() const { return FImage; }
    // The band: a line for panning, a rectangle otherwise; hidden when not shown.
    void SetBand(bool AShown, bool ALine, const QPoint &AFrom, const QPoint &ATo);

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QImage FImage;
    bool FBandShown = false;
    bool FBandLine = false;
    QPoint FFrom, FTo;
};

class TTSPPlotFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TTSPPlotFrame(QWidget *AOwner = nullptr);
    ~TTSPPlotFrame() override;

    // Takes the actor; an actor of the same key is freed first.
    void AddActor(std::unique_ptr<TekSPActor> Actor);
    void RemoveActor(const QString &AKey);
    void RemoveAllActors();
    TekSPActor *GetActor(const QString &AKey) const;
    TekSPActor *GetFirstActor() const;
    int GetActorCount() const { return int(FActors.size()); }
    // The picture of the last rendering.
    const QImage &GetImage() const;
    TSPImageView *ImageControl() const { return iSegyImage; }

    // Adding a key that is present raises EListError.
    void AddBufferChangeListener(const QString &AKey, TOnBufferChangedEvent ACallback);
    void AddCurrentValueListener(const QString &AKey, TOnDoubleEvent ACallback);
    void AddToolChangeListener(const QString &AKey, TOnToolStateEvent ACallback);
    void RemoveBufferChangeListener(const QString &AKey);
    void RemoveCurrentValueListener(const QString &AKey);
    void RemoveToolChange(const QString &AKey);
    // Only one callback: setting a second one raises EInvalidArgument (an
    // empty callback clears it).
    void SetOnShowInfo(TOnShowInfoEvent ACallback);

    // Renders the stored window (or, while none is stored, the first visible
    // actor's full extent).
    void UpdateImage();
    // Stores the window and renders it.
    void UpdateImage(double TMin, double TMax, double CdpMin, double CdpMax);
    void ZoomExtent();
    void ResetTools();
    void StrechImage();

    bool EnableZoomIn() const { return FTools.contains(TSPToolState::psZoomIn); }
    bool EnableZoomOut() const { return FTools.contains(TSPToolState::psZoomOut); }
    bool EnablePan() const { return FTools.contains(TSPToolState::psPan); }
    bool EnableReadValue() const { return FTools.contains(TSPToolState::psReadValue); }
    bool EnableInfoTool() const { return FTools.contains(TSPToolState::psInfo); }
    void SetEnableZoomIn(bool AOn) { SetTool(TSPToolState::psZoomIn, AOn); }
    void SetEnableZoomOut(bool AOn) { SetTool(TSPToolState::psZoomOut, AOn); }
    void SetEnablePan(bool AOn) { SetTool(TSPToolState::psPan, AOn); }
    void SetEnableReadValue(bool AOn) { SetTool(TSPToolState::psReadValue, AOn); }
    void SetEnableInfoTool(bool AOn) { SetTool(TSPToolState::psInfo, AOn); }
    TSPToolStateSet Tools() const { return FTools; }

    double BufferMinX() const;
    double BufferMaxX() const;
    double BufferMinTWT() const;
    double BufferMaxTWT() const;

    // The mouse on the image (pixel positions of the picture).
    void ImageMouseDown(const QPoint &APos);
    void ImageMouseMove(const QPoint &APos);
    void ImageMouseUp(const QPoint &APos);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void SetTool(TSPToolState ATool, bool AOn);
    void UpdateCursor();
    void NotifyTools();
    QSize BoxSize() const;
    void Render(double TMin, double TMax, double CdpMin, double CdpMax, bool AFirstKeepsWindow);

    QScrollArea *sbSegyImage = nullptr;
    TSPImageView *iSegyImage = nullptr;
    std::vector<std::unique_ptr<TekSPActor>> FActors;
    std::map<QString, TOnBufferChangedEvent> FBufferListeners;
    std::map<QString, TOnDoubleEvent> FValueListeners;
    std::map<QString, TOnToolStateEvent> FToolListeners;
    TOnShowInfoEvent FOnShowInfo;
    double FTMin = std::numeric_limits<double>::max();
    double FTMax = 0;
    double FCdpMin = 0;
    double FCdpMax = 0;
    TSPToolStateSet FTools;
    bool FBandDrawing = false;
    QPoint FBandStart;
    QPoint FBandEnd;
};
