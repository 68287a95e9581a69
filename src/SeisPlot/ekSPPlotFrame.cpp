/*
 * Paints the visible actors, in list order, into one white picture and hands it to the image view,
 * then tells the buffer listeners which window is shown. A window given to UpdateImage is stored
 * and used again by later calls without arguments. Mouse events on the view come in through an
 * event filter; press and move build a band, and release turns it into a new window by way of the
 * first actor's pixel conversions. Those conversions depend on the viewport that the last
 * rendering or stretching gave the actor.
 */
#include "ekSPPlotFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <limits>

TSPImageView::TSPImageView(QWidget *AParent) : QWidget(AParent) {}

void TSPImageView::SetImage(const QImage &AImage)
{
    FImage = AImage;
    // The widget takes exactly the picture's size, so a mouse position on it is also a pixel
    // position in the picture, as the frame's mouse methods expect.
    setFixedSize(FImage.size());
    update();
}

// The band is only kept here and drawn over the picture in paintEvent, never into FImage, so
// moving or hiding it needs no new rendering by the actors.
void TSPImageView::SetBand(bool AShown, bool ALine, const QPoint &AFrom, const QPoint &ATo)
{
    FBandShown = AShown;
    FBandLine = ALine;
    FFrom = AFrom;
    FTo = ATo;
    update();
}

void TSPImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, FImage);
    if (!FBandShown)
        return;
    if (FBandLine) {
        p.setPen(QPen(Qt::green, 0));
        p.drawLine(FFrom, FTo);
    } else {
        p.setPen(QPen(Qt::red, 0));
        p.setBrush(Qt::NoBrush);
        // A drag to the left or upwards gives a rectangle of negative size; normalized swaps its
        // corners.
        p.drawRect(QRect(FFrom, FTo).normalized());
    }
}

TTSPPlotFrame::TTSPPlotFrame(QWidget *AOwner) : QFrame(AOwner)
{
    sbSegyImage = new QScrollArea(this);
    sbSegyImage->setObjectName(QStringLiteral("sbSegyImage"));
    sbSegyImage->setFrameShape(QFrame::NoFrame);
    sbSegyImage->setWidgetResizable(false);
    iSegyImage = new TSPImageView;
    iSegyImage->setObjectName(QStringLiteral("iSegyImage"));
    // Without tracking, Qt sends move events only while a button is held, and the read-value tool
    // must follow the bare mouse.
    iSegyImage->setMouseTracking(true);
    iSegyImage->installEventFilter(this);
    // The scroll area takes ownership of the view, which is therefore not deleted by the frame.
    sbSegyImage->setWidget(iSegyImage);
    sbSegyImage->setGeometry(rect());
}

TTSPPlotFrame::~TTSPPlotFrame() = default;

// Only the scroll box follows the new size. The picture keeps its old size until UpdateImage
// renders it again or StrechImage scales it.
void TTSPPlotFrame::resizeEvent(QResizeEvent *AEvent)
{
    QFrame::resizeEvent(AEvent);
    sbSegyImage->setGeometry(rect());
}

QSize TTSPPlotFrame::BoxSize() const
{
    // The scroll box fills the frame (no frame lines of its own).
    return size();
}

// A null actor is ignored. A replacement goes to the end of the list, not to the old actor's
// place, so it is painted last and another actor may become the first one. Nothing is rendered
// here, unlike in the two remove methods.
void TTSPPlotFrame::AddActor(std::unique_ptr<TekSPActor> Actor)
{
    if (!Actor)
        return;
    const QString key = Actor->GetKey();
    FActors.erase(std::remove_if(FActors.begin(), FActors.end(), [&key](const auto &a) { return a->GetKey() == key; }),
                  FActors.end());
    FActors.push_back(std::move(Actor));
}

void TTSPPlotFrame::RemoveActor(const QString &AKey)
{
    FActors.erase(
        std::remove_if(FActors.begin(), FActors.end(), [&AKey](const auto &a) { return a->GetKey() == AKey; }),
        FActors.end());
    UpdateImage();
}

void TTSPPlotFrame::RemoveAllActors()
{
    FActors.clear();
    UpdateImage();
}

// The frame keeps ownership: the pointer ends with the actor's removal or its replacement under
// the same key. An unknown key gives null.
TekSPActor *TTSPPlotFrame::GetActor(const QString &AKey) const
{
    for (const auto &a : FActors)
        if (a->GetKey() == AKey)
            return a.get();
    return nullptr;
}

TekSPActor *TTSPPlotFrame::GetFirstActor() const
{
    return FActors.empty() ? nullptr : FActors.front().get();
}

const QImage &TTSPPlotFrame::GetImage() const
{
    return iSegyImage->Image();
}

namespace {

// The key is checked first because emplace on a map silently keeps the old entry when the key
// exists.
template <typename Map, typename Callback> void AddListener(Map &AMap, const QString &AKey, Callback ACallback)
{
    if (AMap.count(AKey))
        throw EListError(QStringLiteral("Duplicates not allowed: the listener \"%1\" is already added").arg(AKey));
    AMap.emplace(AKey, std::move(ACallback));
}

} // namespace

void TTSPPlotFrame::AddBufferChangeListener(const QString &AKey, TOnBufferChangedEvent ACallback)
{
    AddListener(FBufferListeners, AKey, std::move(ACallback));
}

void TTSPPlotFrame::AddCurrentValueListener(const QString &AKey, TOnDoubleEvent ACallback)
{
    AddListener(FValueListeners, AKey, std::move(ACallback));
}

void TTSPPlotFrame::AddToolChangeListener(const QString &AKey, TOnToolStateEvent ACallback)
{
    AddListener(FToolListeners, AKey, std::move(ACallback));
}

void TTSPPlotFrame::RemoveBufferChangeListener(const QString &AKey)
{
    FBufferListeners.erase(AKey);
}

void TTSPPlotFrame::RemoveCurrentValueListener(const QString &AKey)
{
    FValueListeners.erase(AKey);
}

void TTSPPlotFrame::RemoveToolChange(const QString &AKey)
{
    FToolListeners.erase(AKey);
}

// To replace a callback, clear it with an empty one first, then set the new one.
void TTSPPlotFrame::SetOnShowInfo(TOnShowInfoEvent ACallback)
{
    if (ACallback && FOnShowInfo)
        throw EInvalidArgument(QStringLiteral("The seismic plot already has its show-info callback"));
    FOnShowInfo = std::move(ACallback);
}

// Hidden actors are skipped and keep the viewport they had. The window passed in is not stored
// here; that is left to UpdateImage with arguments.
void TTSPPlotFrame::Render(double TMin, double TMax, double CdpMin, double CdpMax, bool AFirstKeepsWindow)
{
    const QSize box = BoxSize();
    QImage image(box.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    image.fill(Qt::white);
    bool first = true;
    for (const auto &a : FActors) {
        if (!a->isVisible())
            continue;
        // Only the first visible actor can keep its own window; those after it are set to the
        // window passed in, so that all of them line up.
        if (first && AFirstKeepsWindow)
            a->SetPixelSize(image.width(), image.height());
        else
            a->SetViewport(0, 0, image.width(), image.height(), TMin, TMax, CdpMin, CdpMax);
        first = false;
        a->Paint(image);
    }
    // The picture is in place before the listeners run, so a callback that reads GetImage gets the
    // new one.
    iSegyImage->SetImage(image);
    // The loop runs over a copy, so a callback may add or remove listeners without invalidating
    // the iteration.
    const auto listeners = FBufferListeners;
    for (const auto &[key, callback] : listeners)
        if (callback)
            callback(CdpMin, CdpMax, TMin, TMax);
}

void TTSPPlotFrame::UpdateImage(double TMin, double TMax, double CdpMin, double CdpMax)
{
    FTMin = TMin;
    FTMax = TMax;
    FCdpMin = CdpMin;
    FCdpMax = CdpMax;
    Render(TMin, TMax, CdpMin, CdpMax, false);
}

void TTSPPlotFrame::UpdateImage()
{
    // FTMin starts as the largest double, which marks that no window is stored yet.
    if (FTMin < 0.9 * std::numeric_limits<double>::max()) {
        Render(FTMin, FTMax, FCdpMin, FCdpMax, false);
        return;
    }
    // No window yet: the first visible actor's full extent.
    TekSPActor *first = nullptr;
    for (const auto &a : FActors)
        if (a->isVisible()) {
            first = a.get();
            break;
        }
    // With no visible actor the view becomes plain white and the buffer listeners are not called.
    if (!first) {
        QImage image(BoxSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        iSegyImage->SetImage(image);
        return;
    }
    // This extent is not stored, so the next call without a stored window works it out again from
    // the actor that is then the first visible one.
    Render(first->MinTWT(), first->GetMaxTWT(), first->MinTrace(), first->GetMaxTrace(), true);
}

// Takes the extent of the first actor in the list and stores it as the window. Without actors it
// falls back to the plain update.
void TTSPPlotFrame::ZoomExtent()
{
    ResetTools();
    if (TekSPActor *a = GetFirstActor())
        UpdateImage(a->MinTWT(), a->GetMaxTWT(), a->MinTrace(), a->GetMaxTrace());
    else
        UpdateImage();
}

// Switches off all tools, read value included, and drops a band in progress. The tool listeners
// are not called.
void TTSPPlotFrame::ResetTools()
{
    FTools = {};
    FBandDrawing = false;
    iSegyImage->SetBand(false, false, {}, {});
    UpdateCursor();
}

// Scales the existing picture to the frame instead of painting the actors again, which also leaves
// the buffer listeners uncalled. It does nothing without a picture or with an empty frame.
void TTSPPlotFrame::StrechImage()
{
    const QImage &current = GetImage();
    const QSize box = BoxSize();
    if (current.isNull() || box.isEmpty())
        return;
    const QImage stretched = current.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (stretched.isNull())
        return;
    // The actors must learn the new pixel size, or their conversions from mouse position to trace
    // and time would still follow the old picture.
    for (const auto &a : FActors)
        if (a->isVisible())
            a->SetPixelSize(box.width(), box.height());
    iSegyImage->SetImage(stretched);
}

// Read value can be on together with one of the other tools. The listeners are called even if the
// set did not change.
void TTSPPlotFrame::SetTool(TSPToolState ATool, bool AOn)
{
    if (AOn && ATool != TSPToolState::psReadValue) {
        // Zoom in, zoom out, pan and info exclude each other.
        for (const TSPToolState t :
             {TSPToolState::psZoomIn, TSPToolState::psZoomOut, TSPToolState::psPan, TSPToolState::psInfo})
            FTools.remove(t);
    }
    if (AOn)
        FTools.insert(ATool);
    else
        FTools.remove(ATool);
    UpdateCursor();
    NotifyTools();
}

// Read value has no cursor of its own; alone it leaves the default one.
void TTSPPlotFrame::UpdateCursor()
{
    if (FTools.contains(TSPToolState::psZoomIn))
        iSegyImage->setCursor(Qt::SizeFDiagCursor);
    else if (FTools.contains(TSPToolState::psZoomOut))
        iSegyImage->setCursor(Qt::SizeBDiagCursor);
    else if (FTools.contains(TSPToolState::psPan))
        iSegyImage->setCursor(Qt::OpenHandCursor);
    else if (FTools.contains(TSPToolState::psInfo))
        iSegyImage->setCursor(Qt::CrossCursor);
    else
        iSegyImage->unsetCursor();
}

void TTSPPlotFrame::NotifyTools()
{
    const auto listeners = FToolListeners;
    for (const auto &[key, callback] : listeners)
        if (callback)
            callback(FTools);
}

// This and the three getters below report the first actor's window, visible or not, and 0 without
// actors.
double TTSPPlotFrame::BufferMinX() const
{
    return FActors.empty() ? 0.0 : FActors.front()->BufferMinTrace();
}

double TTSPPlotFrame::BufferMaxX() const
{
    return FActors.empty() ? 0.0 : FActors.front()->BufferMaxTrace();
}

double TTSPPlotFrame::BufferMinTWT() const
{
    return FActors.empty() ? 0.0 : FActors.front()->BufferMinTWT();
}

double TTSPPlotFrame::BufferMaxTWT() const
{
    return FActors.empty() ? 0.0 : FActors.front()->BufferMaxTWT();
}

// Zoom out and info need no band; they act on release alone.
void TTSPPlotFrame::ImageMouseDown(const QPoint &APos)
{
    if (FTools.contains(TSPToolState::psZoomIn) || FTools.contains(TSPToolState::psPan)) {
        FBandDrawing = true;
        FBandStart = APos;
        FBandEnd = APos;
    }
}

void TTSPPlotFrame::ImageMouseMove(const QPoint &APos)
{
    if (FBandDrawing) {
        FBandEnd = APos;
        iSegyImage->SetBand(true, FTools.contains(TSPToolState::psPan), FBandStart, FBandEnd);
    }
    TekSPActor *a = GetFirstActor();
    if (FTools.contains(TSPToolState::psReadValue) && a) {
        // The value of the trace under the mouse (its coordinate, not its
        // 1-based number).
        const double value = a->getDataAt(a->GetTraceAt(APos.x()), a->GetTWT(APos.y()));
        const auto listeners = FValueListeners;
        for (const auto &[key, callback] : listeners)
            if (callback)
                callback(value);
    }
}

void TTSPPlotFrame::ImageMouseUp(const QPoint &APos)
{
    // The flag is read before it is cleared, since zoom in and pan below act only if the press
    // started a band.
    const bool band = FBandDrawing;
    FBandDrawing = false;
    iSegyImage->SetBand(false, false, {}, {});
    TekSPActor *a = GetFirstActor();
    if (a) {
        if (FTools.contains(TSPToolState::psZoomIn) && band) {
            const int left = std::min(FBandStart.x(), APos.x());
            const int right = std::max(FBandStart.x(), APos.x());
            const int top = std::min(FBandStart.y(), APos.y());
            const int bottom = std::max(FBandStart.y(), APos.y());
            // Both corners are converted before UpdateImage, which changes the window that the
            // conversions rest on.
            const double t0 = a->GetTWT(top), t1 = a->GetTWT(bottom);
            const double x0 = a->GetTraceAt(left), x1 = a->GetTraceAt(right);
            // A click without a band's area does not zoom.
            if (t1 > t0 && x1 > x0)
                UpdateImage(t0, t1, x0, x1);
        } else if (FTools.contains(TSPToolState::psZoomOut)) {
            UpdateImage(a->MinTWT(), a->GetMaxTWT(), a->MinTrace(), a->GetMaxTrace());
        } else if (FTools.contains(TSPToolState::psPan) && band) {
            // A drag from trace 110 to 130 gives dx = -20, which moves a window of 100 to 200 to
            // 120 to 220. Each edge is limited to the data separately, so with data ending at 210
            // the window becomes 120 to 210.
            const double dx = a->GetTraceAt(FBandStart.x()) - a->GetTraceAt(APos.x());
            const double dt = a->GetTWT(FBandStart.y()) - a->GetTWT(APos.y());
            const double x0 = std::round(std::max(a->MinTrace(), a->BufferMinTrace() - dx));
            const double x1 = std::round(std::min(a->BufferMaxTrace() - dx, a->GetMaxTrace()));
            const double t0 = std::max(a->MinTWT(), a->BufferMinTWT() - dt);
            const double t1 = std::min(a->BufferMaxTWT() - dt, a->GetMaxTWT());
            UpdateImage(t0, t1, x0, x1);
        } else if (FTools.contains(TSPToolState::psInfo)) {
            FTools.remove(TSPToolState::psInfo);
            if (FOnShowInfo)
                FOnShowInfo(a->GetTraceNo(APos.x()), a->GetTWT(APos.y()),
                            a->getDataAt(a->GetTraceAt(APos.x()), a->GetTWT(APos.y())));
        }
    }
    // Each tool acts once.
    const TSPToolStateSet before = FTools;
    // Read value is not in this list and stays on until it is switched off. The others go off even
    // when the release changed nothing, such as after a click without a band.
    for (const TSPToolState t :
         {TSPToolState::psZoomIn, TSPToolState::psZoomOut, TSPToolState::psPan, TSPToolState::psInfo})
        FTools.remove(t);
    UpdateCursor();
    if (!(before == FTools))
        NotifyTools();
}

// Only the left button starts and ends a band, while moves count with any button or none. Events
// are passed on to the base class, so the view still gets them.
bool TTSPPlotFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == iSegyImage) {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton)
                ImageMouseDown(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
            break;
        case QEvent::MouseMove: ImageMouseMove(static_cast<QMouseEvent *>(AEvent)->position().toPoint()); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton)
                ImageMouseUp(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
            break;
        default: break;
        }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}
