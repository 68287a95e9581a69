#pragma once
// The chart every chart of the program derives from: a QCustomPlot with the
// program's defaults, its own mouse handling (drag box that zooms or marks,
// panning, chart tools with their cursors), colour schemes, printing and
// image export; plus the named axis ranges kept in the settings store.
#include "kvErrors.h"
#include "kvColor.h"

#include "qmQCustomPlot.h"

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPrinter;
class TqmRegistry;

// Raised by chart operations the chart refuses (a logarithmic axis over
// values below 0, an image that cannot be written).
class EChartException : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// A pixel rectangle whose Right and Bottom lie one past the last pixel, so
// that Width is Right - Left; the plotting area's Right is Left + width.
struct TqmChartRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TqmChartRect &) const = default;
};

enum class TqmChartColorSceme { ccsDefault, ccsBlack, ccsWhite };

enum class TqmChartTool {
    ctDefault,
    ctZoomIn,
    ctZoomOut,
    ctPan,
    ctXYZInsert,
    ctXYZMove,
    ctGridMove,
    ctGridMoveApply,
    ctSounding,
    ctDigitizer,
    ctGridPolyHori,
    ctGridPolyVert,
    ctGridEyeDropper,
    ctEyeDropper,
    ctMeasure,
    ctVoxelMoveFreeform,
    ctVoxelEyeDropperGrid,
    ctVoxelEyeDropperVoxels
};

// Screen cursor number of a chart tool (0 is the normal arrow), and the
// cursor registered under a number (101 to 115; others give the arrow).
int ChartToolCursorId(TqmChartTool tool);
QCursor ChartScreenCursor(int cursorId);
// Registers the 15 chart cursors as screen cursors 101 to 115.
void RegisterChartCursors();

class TqmCustomChart : public QCustomPlot
{
    Q_OBJECT
public:
    using TMouseMoveEvent = std::function<void(TqmCustomChart *sender, Qt::KeyboardModifiers shift, int x, int y)>;
    using TAfterDrawEvent = std::function<void(TqmCustomChart *sender, QPainter *canvas)>;

    explicit TqmCustomChart(QWidget *owner = nullptr);
    ~TqmCustomChart() override;

    // --- tools, schemes, state
    TqmChartTool ChartTool() const { return FChartTool; }
    virtual void SetChartTool(TqmChartTool tool);
    TqmChartColorSceme ColorSceme() const { return FChartColorSceme; }
    void SetColorSceme(TqmChartColorSceme scheme);
    int ZoomClickPixels() const { return FZoomClickPixels; }
    void SetZoomClickPixels(int pixels) { FZoomClickPixels = pixels; }
    bool BoxDragging() const { return FBoxDragging; }
    bool DragboxActive() const { return FBoxDragging; }
    bool PanDragging() const { return FPanDragging; }
    bool MouseIsDown() const { return FMouseIsDown; }
    void SetMouseIsDown(bool value) { FMouseIsDown = value; }

    // Rectangle between the drag box's start corner and (x, y), normalised.
    TqmChartRect GetBoxRect(int x, int y) const;

    // --- series
    // Removes and frees every series of the chart.
    virtual void Clear();
    int SeriesCount() const { return plottableCount(); }
    QCPGraph *AddLineSeries(const QString &title, TColor color);
    QCPGraph *AddPointSeries(const QString &title, TColor color);

    // --- axes
    QCPAxis *BottomAxis() const { return xAxis; }
    QCPAxis *LeftAxis() const { return yAxis; }
    QCPAxis *TopAxis() const { return xAxis2; }
    QCPAxis *RightAxis() const { return yAxis2; }
    // A further axis on a side of the plotting area.
    QCPAxis *AddCustomAxis(QCPAxis::AxisType side);
    // Every axis: bottom, left, top, right and the custom ones.
    QList<QCPAxis *> AllAxes() const;
    // Switches an axis between linear and logarithmic scale; a logarithmic
    // axis refuses a range below 0 with EChartException.
    static void SetAxisLogarithmic(QCPAxis *axis, bool logarithmic);
    // Pixel of a value on an axis, and value of a pixel.
    static int CalcPosValue(const QCPAxis *axis, double value);
    static double CalcPosPoint(const QCPAxis *axis, int pixel);
    // The plotting area in widget pixels (after the last layout).
    TqmChartRect ChartRect() const;
    int ChartWidth() const { return ChartRect().Width(); }
    int ChartHeight() const { return ChartRect().Height(); }
    // Lays the chart out for its present size and draws it.
    void Repaint();
    // Every axis takes the values at the edges of a pixel rectangle as its range.
    void ZoomRect(const TqmChartRect &rect);
    void ZoomIn(int x, int y);
    void ZoomOut(int x, int y);

    // --- fitting axes
    void AdjustOrthoAxis();
    void AdjustLogAxes();

    // --- title, margins, wall
    QCPTextElement *Title() const { return FTitle; }
    // Margins in percent of the chart's size.
    void SetMargins(int left, int top, int right, int bottom);
    QColor BackWallColor() const { return FBackWallColor; }
    QColor BackWallPenColor() const { return FBackWallPen; }

    // --- drawing hook: runs after the chart is drawn, also into images and print
    void SetOnAfterDraw(TAfterDrawEvent handler);
    void SetOnMouseMove(TMouseMoveEvent handler) { FOnMouseMove = std::move(handler); }

    // --- QCustomPlot's signals, for the code outside the charts' library
    // (which the programs load at their first chart, with QCustomPlot): a
    // connection by member function names the signal's class's meta-object,
    // which is QCustomPlot's data. Each runs function while context lives.
    QMetaObject::Connection OnMouseMove(QObject *context, std::function<void(QMouseEvent *)> function);
    QMetaObject::Connection OnMouseRelease(QObject *context, std::function<void(QMouseEvent *)> function);
    QMetaObject::Connection OnAfterReplot(QObject *context, std::function<void()> function);
    // When the range of an axis (of any chart) changes.
    static QMetaObject::Connection OnRangeChanged(QCPAxis *axis, QObject *context, std::function<void()> function);
    // Axis tickers, made here for the same reason: a ticker made in place
    // names its class's vtable.
    static QSharedPointer<QCPAxisTickerText> NewTextTicker();
    static QSharedPointer<QCPAxisTickerDateTime> NewDateTimeTicker();

    // --- printing and images
    void Print();
    void PrintPreview();
    // Draws the chart onto a printer's page (what Print and PrintPreview do).
    void PrintTo(QPrinter &printer);
    // Renders the chart at width x height pixels without disturbing its
    // place on screen. Raise EChartException when the file cannot be written.
    QImage RenderImage(int width, int height);
    void SaveChartToFileBMP(const QString &fileName, int width, int height);
    void SaveChartToFileGIF(const QString &fileName, int width, int height);
    void SaveChartToFilePCX(const QString &fileName, int width, int height);
    void SaveChartToFilePNG(const QString &fileName, int width, int height);
    // Adds ".jpg" when the name has no extension.
    void SaveChartToFileJPG(const QString &fileName, int width, int height, int quality);
    // A Windows metafile of the chart at that size in pixels.
    void SaveChartToFileWMF(const QString &fileName, int width, int height);

    // --- mouse handling; subclasses call these first from their own overrides
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void DblClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class AfterDrawLayer;
    bool InsideChart(int x, int y) const;
    void ApplyMargins();
    void ApplyAxisColors(QCPAxis *axis, const QColor &line, const QColor &text);
    void SaveImage(const QString &fileName, int width, int height, const char *format, int quality = -1);

    bool FBoxDragging = false;
    bool FPanDragging = false;
    QPoint FPanStart;
    int FBoxX1 = 0;
    int FBoxX2 = 0;
    int FBoxY1 = 0;
    int FBoxY2 = 0;
    bool FBoxFinal = false; // the box is drawn in its final pen
    TqmChartTool FChartTool = TqmChartTool::ctDefault;
    int FZoomClickPixels = 20;
    TqmChartColorSceme FChartColorSceme = TqmChartColorSceme::ccsDefault;
    bool FDoubleClicked = false;
    bool FMouseIsDown = false;

    QCPTextElement *FTitle = nullptr;
    AfterDrawLayer *FAfterDraw = nullptr;
    QColor FBackWallColor;
    QColor FBackWallPen;
    int FMarginLeft = 1;
    int FMarginTop = 2;
    int FMarginRight = 1;
    int FMarginBottom = 2;
    TMouseMoveEvent FOnMouseMove;
};

// Named axis ranges of the 1D charts.
class TqmAxisSettings
{
public:
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { FName = v; }
    double Minimum() const { return FMinimum; }
    void SetMinimum(double v) { FMinimum = v; }
    double Maximum() const { return FMaximum; }
    void SetMaximum(double v) { FMaximum = v; }
    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool v) { FLogarithmic = v; }
    const QString &ValuesFormat() const { return FValuesFormat; }
    void SetValuesFormat(const QString &v) { FValuesFormat = v; }
    bool CanDelete() const { return FCanDelete; }
    void SetCanDelete(bool v) { FCanDelete = v; }

private:
    QString FName;
    double FMinimum = 1.0;
    double FMaximum = 10.0;
    bool FLogarithmic = true;
    QString FValuesFormat = QStringLiteral("0E+0");
    bool FCanDelete = true;
};

class TqmAxisSettingsList
{
public:
    TqmAxisSettingsList() = default;
    TqmAxisSettingsList(const TqmAxisSettingsList &) = delete;
    TqmAxisSettingsList &operator=(const TqmAxisSettingsList &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(TqmAxisSettings *settings); // takes ownership
    TqmAxisSettings *AddNew(const QString &name, double minimum, double maximum, bool logarithmic, bool canDelete);
    // Raises EListError for an index outside 0 .. Count - 1.
    TqmAxisSettings *GetItem(int index) const;
    void Delete(int index);
    void Clear() { FItems.clear(); }
    // The last item of that name (letter case ignored); nullptr when none.
    TqmAxisSettings *GetSettings(const QString &name) const;

    void SaveSettings(TqmRegistry *registry, const QString &keyName) const;
    void LoadSettings(TqmRegistry *registry, const QString &keyName);

private:
    std::vector<std::unique_ptr<TqmAxisSettings>> FItems;
};
