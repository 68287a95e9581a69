#pragma once
// The GIS layer underneath the map objects: extents, shapes with parts and
// fields, vector layers read and written through OGR, pixel layers read through
// GDAL, coordinate systems by EPSG code transformed through PROJ, and a viewer
// that keeps the layers in drawing order and paints them with QPainter.
//
// Everything here is free of widgets: the map window wraps a viewer in a
// canvas widget, tests and the export paint the same viewer into images.
#include "kvErrors.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TekKvMapLayer;

// A failure of the GIS layer (a file or service that cannot be opened or written).
class EKvGisError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

struct TkvGisPoint
{
    double X = 0;
    double Y = 0;
};

struct TkvGisExtent
{
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;

    static TkvGisExtent Empty() { return {1e308, 1e308, -1e308, -1e308}; }
    bool IsEmpty() const { return XMax < XMin || YMax < YMin; }
    double Width() const { return XMax - XMin; }
    double Height() const { return YMax - YMin; }
    void Include(double x, double y)
    {
        if (x < XMin)
            XMin = x;
        if (x > XMax)
            XMax = x;
        if (y < YMin)
            YMin = y;
        if (y > YMax)
            YMax = y;
    }
    void Include(const TkvGisExtent &e)
    {
        if (e.IsEmpty())
            return;
        Include(e.XMin, e.YMin);
        Include(e.XMax, e.YMax);
    }
    bool Intersects(const TkvGisExtent &e) const
    {
        return !(e.XMin > XMax || e.XMax < XMin || e.YMin > YMax || e.YMax < YMin);
    }
    bool Contains(double x, double y) const { return x >= XMin && x <= XMax && y >= YMin && y <= YMax; }
    TkvGisExtent Intersected(const TkvGisExtent &e) const
    {
        return {std::max(XMin, e.XMin), std::max(YMin, e.YMin), std::min(XMax, e.XMax), std::min(YMax, e.YMax)};
    }
};

enum class TkvGisShapeType { stUnknown, stPoint, stMultiPoint, stArc, stPolygon };
enum class TkvGisFieldType { ftString, ftNumber, ftFloat, ftBoolean, ftDate };

struct TkvGisField
{
    QString Name;
    TkvGisFieldType Type = TkvGisFieldType::ftString;
    int Width = 0;
    int Precision = 0; // decimals of a real field as its file defines them (0: unknown)
};

// One shape: parts of points, field values in the layer's field order.
class TkvGisShape
{
public:
    TkvGisShapeType ShapeType = TkvGisShapeType::stUnknown;
    std::vector<int> PartStarts;     // index of each part's first point
    std::vector<TkvGisPoint> Points; // all parts, one after the other
    std::vector<QVariant> Values;    // by field index
    std::int64_t Uid = 0;
    bool IsSelected = false;
    bool IsDeleted = false;
    void *Tag = nullptr; // the scene object a shape stands for, when any
    TkvGisExtent Extent = TkvGisExtent::Empty();
    QColor Color; // the colour of the object a point stands for; invalid: the layer's marker colour

    int PartCount() const { return static_cast<int>(PartStarts.size()); }
    int PartSize(int part) const;
    const TkvGisPoint &PartPoint(int part, int index) const { return Points[PartStarts[part] + index]; }
    void AddPart() { PartStarts.push_back(static_cast<int>(Points.size())); }
    void AddPoint(double x, double y);
    void RecalcExtent();
    // Lies at least partly inside the extent / the circle (exact geometry test:
    // rings by even-odd rule, lines by their segments).
    bool IsInsideExtentPartial(const TkvGisExtent &e) const;
    bool IsInsideCirclePartial(const TkvGisPoint &center, double radius) const;
    // Distance from a point to the shape (0 inside a polygon).
    double Distance(const TkvGisPoint &p) const;
    TkvGisPoint Centroid() const;
};

// Styling of a layer; turned into our own configuration text and back.
struct TkvGisParamSection
{
    QString Field;             // the field compared
    QString Match;             // the value it must have (compared as text)
    bool MatchByValue = false; // compare as integer instead of text
    QColor Color;
    QString Legend;
    bool MarkerLegend = false;
    bool AreaLegend = false;
};

// The symbol a point layer draws its points with.
enum class TkvGisMarkerShape { msSquare, msCircle, msTriangle, msDiamond };

// Where a label stands against its shape: above, beside or below, to the
// left, in the middle or to the right. A layer's label positions are a set of
// these (bit i for position i); the first of the set is used.
enum class TkvGisLabelPosition {
    lpUpLeft,
    lpUpCenter,
    lpUpRight,
    lpMiddleLeft,
    lpMiddleCenter,
    lpMiddleRight,
    lpDownLeft,
    lpDownCenter,
    lpDownRight
};
constexpr unsigned KvGisLabelPositionBit(TkvGisLabelPosition APosition)
{
    return 1u << static_cast<unsigned>(APosition);
}

struct TkvGisParams
{
    QColor MarkerColor = QColor(255, 0, 0);
    TkvGisMarkerShape MarkerShape = TkvGisMarkerShape::msSquare;
    int MarkerSize = 7;
    bool MarkerShowLegend = false;
    QColor LineColor = QColor(0, 0, 160);
    int LineWidth = 1;
    bool LineShowLegend = false;
    QColor AreaColor = QColor(200, 200, 120);
    QColor AreaOutlineColor = QColor(60, 60, 60);
    bool AreaShowLegend = false;
    int Transparency = 100; // percent opacity
    double MinScale = 0;    // zoom range in which the layer draws (0 = no limit)
    double MaxScale = 0;
    // Labels: the text of a field beside each shape, in the label colour
    // (black when none is set). Without a position a point's label stands
    // above to its right, a line's and an area's in its middle. Following
    // the line, a line's label is turned along the line at the middle of
    // its length. A label that would cover one drawn before is left out.
    QString LabelField;
    QColor LabelColor;           // invalid: black
    unsigned LabelPositions = 0; // set of TkvGisLabelPosition, bit i for position i
    bool LabelFollowLine = false;
    // Pie charts of point layers: the fields charted ("::" and the field
    // names), the fields the slice sizes come from, and the legend texts.
    // A point whose chart fields hold values above zero is drawn as a pie of
    // those values (in the order of the fields, clockwise from the top, each
    // in its colour of KvGisChartColor) instead of its marker.
    QString ChartRender;
    QString ChartValues;
    QString ChartLegend;
    bool ChartShowLegend = false;
    // Markers coloured by the value of an expression in RenderZones zones
    // from RenderMin to RenderMax (start to end colour; the default colour
    // outside the range). Off while the expression is empty. The expression
    // names a field of the layer; shapes without a number there take the
    // default colour.
    QString RenderExpression;
    int RenderZones = 0;
    QColor RenderDefaultColor;
    QColor RenderStartColor;
    QColor RenderEndColor;
    double RenderMin = 0;
    double RenderMax = 0;
    // Altitude zones of grid layers: "low,high,colour,legend" lines.
    QStringList AltitudeMapZones;
};

// A value matches a section when it equals the section's text exactly (or, by
// value, the same number). Compared in code: no query text is ever built.
bool SectionMatches(const TkvGisParamSection &section, const QVariant &value);

// The colour of slice AIndex of a pie chart.
QColor KvGisChartColor(int AIndex);
// What a pie chart text ("min:max:" and the values, "::" for no size range)
// charts: the values, field names or numbers, separated by ':' or ';'. The
// size range is not used: every pie has the same size.
QStringList KvGisChartValues(const QString &AChart);
// The colour a value takes under a layer's value colours: RenderZones zones
// from RenderMin to RenderMax, the first zone in the start colour, the last
// in the end colour and those between evenly between them; a value outside
// the range (or none) takes the default colour, the marker colour when no
// default colour is set.
QColor KvGisRenderColor(const TkvGisParams &AParams, const QVariant &AValue);

// Coordinate systems by EPSG code, and point transforms between them through
// PROJ (traditional GIS axis order: easting/longitude first).
class TkvGisCS
{
public:
    static bool IsKnown(int epsg);
    static bool IsGeographic(int epsg);
    static QString Wkt(int epsg);
    // EPSG code of a WKT text (a .prj file); 0 when none is found.
    static int EpsgFromWkt(const QString &wkt);
    // The coordinate systems PROJ knows by an EPSG code (deprecated ones left
    // out), ordered by code; read once.
    struct TEntry
    {
        int Code;
        QString Name;
    };
    static const std::vector<TEntry> &EpsgList();
    // The name of an EPSG coordinate system; empty when PROJ does not know it.
    static QString Name(int epsg);
};

class TkvGisTransform
{
public:
    TkvGisTransform(int fromEpsg, int toEpsg);
    // From a WKT definition (a file's own system) to an EPSG code.
    TkvGisTransform(const QString &fromWkt, int toEpsg);
    ~TkvGisTransform();
    TkvGisTransform(const TkvGisTransform &) = delete;
    TkvGisTransform &operator=(const TkvGisTransform &) = delete;
    bool IsIdentity() const { return !FHandle; }
    bool Transform(double &x, double &y) const;
    bool Transform(std::vector<TkvGisPoint> &points) const;

private:
    void *FHandle = nullptr; // OGRCoordinateTransformation
};

class TkvGisViewer;

// What all layers have in common.
class TkvGisLayer
{
public:
    virtual ~TkvGisLayer() = default;

    QString Name;
    QString Caption;
    QString Path;
    bool Active = true;          // drawn
    bool HideFromLegend = false; // not listed in legends and layer lists
    bool Collapsed = false;
    int Epsg = 0; // the layer's own coordinate system; 0 = the viewer's
    TekKvMapLayer *Tag = nullptr;
    TkvGisParams Params;
    // Further styling sections: shapes whose field matches take the section's colour.
    std::vector<TkvGisParamSection> ParamsList;
    TkvGisViewer *Viewer = nullptr;

    virtual bool IsVector() const { return false; }
    virtual bool IsPixel() const { return false; }
    virtual TkvGisExtent Extent() const = 0;
    virtual void RecalcExtent() {}
    // Opens Path (file or service); throws EKvGisError.
    virtual void Open() {}
    // Paints itself; toScreen maps map coordinates to device pixels.
    virtual void Paint(QPainter &painter, const TkvGisExtent &visible, double zoom, double originX, double originY) = 0;

    // Styling as text in our own written form, and back. The key "CS.EPSG"
    // holds the layer's coordinate system.
    QString ConfigText() const;
    void ApplyConfigText(const QString &text);
    static QString ConfigValue(const QString &text, const QString &key);
};

class TkvGisLayerVector : public TkvGisLayer
{
public:
    TkvGisLayerVector();
    ~TkvGisLayerVector() override;

    bool IsVector() const override { return true; }
    TkvGisExtent Extent() const override { return FExtent; }
    void RecalcExtent() override;
    // Reads every feature of the OGR data source at Path (SHP, TAB, CSV, WFS
    // ...), transformed into the viewer's system when both are known.
    void Open() override;
    // When set before Open, only the features OGR's spatial filter (the
    // rectangle, in the file's coordinates) and attribute filter (an OGR SQL
    // condition) let through are read.
    bool UseSpatialFilter = false;
    TkvGisExtent SpatialFilter;
    QString AttributeFilter;
    void Paint(QPainter &painter, const TkvGisExtent &visible, double zoom, double originX, double originY) override;

    // Fields.
    const std::vector<TkvGisField> &Fields() const { return FFields; }
    int FieldIndex(const QString &name) const;
    void AddField(const QString &name, TkvGisFieldType type, int width = 0);
    void ClearFields();
    void ImportStructure(const TkvGisLayerVector &source);

    // Shapes.
    int ShapeCount() const { return static_cast<int>(FShapes.size()); }
    TkvGisShape *Shape(int index) { return FShapes[index].get(); }
    const TkvGisShape *Shape(int index) const { return FShapes[index].get(); }
    TkvGisShape *ShapeByUid(std::int64_t uid);
    TkvGisShape *CreateShape(TkvGisShapeType type);
    TkvGisShape *AddShapeCopy(const TkvGisShape &source, const TkvGisLayerVector *sourceLayer);
    void DeleteShape(TkvGisShape *shape);
    void SetField(TkvGisShape *shape, const QString &field, const QVariant &value);
    QVariant GetField(const TkvGisShape *shape, const QString &field) const;
    // Live shapes at least partly inside the extent, in layer order.
    std::vector<TkvGisShape *> FindInExtent(const TkvGisExtent &e);
    // Nearest live shape within the tolerance (map units); nil when none.
    TkvGisShape *Locate(const TkvGisPoint &p, double tolerance);
    void ClearShapes();

    std::vector<TkvGisShapeType> SupportedShapes;
    TkvGisShapeType DefaultShapeType = TkvGisShapeType::stUnknown;
    bool MustSave() const { return FMustSave; }
    void SetMustSave(bool v) { FMustSave = v; }

    // Writes the live shapes (optionally only those inside clip) and fields as
    // an ESRI shape file set (a MapInfo TAB set for a name ending in .tab),
    // through a temporary name renamed into place.
    void SaveShapeFile(const QString &fileName, const TkvGisExtent *clip = nullptr, int epsg = 0) const;
    // Writes the edits back to Path (the file the layer was opened from).
    void SaveData();

    // The file's own coordinate system as WKT (empty when unknown).
    QString SourceWkt;

private:
    std::vector<TkvGisField> FFields;
    std::vector<std::unique_ptr<TkvGisShape>> FShapes;
    // The picture small shapes and point markers are stamped into while painting.
    mutable QImage FStamp;
    TkvGisExtent FExtent = TkvGisExtent::Empty();
    std::int64_t FNextUid = 1;
    bool FMustSave = false;
};

// Whoever keeps pointers to shapes (a fence keeps the shapes that stand for
// it) registers as a holder; a vector layer tells every holder before it frees
// its shapes, so that no freed shape is ever examined.
class IekGisShapeHolder
{
public:
    virtual ~IekGisShapeHolder() = default;
    virtual void ShapesFreed(const TkvGisLayerVector *ALayer) = 0;
};
void RegisterGisShapeHolder(IekGisShapeHolder *AHolder);
void UnregisterGisShapeHolder(IekGisShapeHolder *AHolder);

class TkvGisLayerPixel : public TkvGisLayer
{
public:
    bool IsPixel() const override { return true; }
    TkvGisExtent Extent() const override { return FExtent; }
    // Reads Path through GDAL: images in their colours (world file or
    // georeference of the file), single-band grids coloured by the altitude
    // zones or grey from minimum to maximum; no-data cells transparent.
    void Open() override;
    void Paint(QPainter &painter, const TkvGisExtent &visible, double zoom, double originX, double originY) override;

    // Picture and where it lies. The picture is kept as ARGB32: alpha 0 is transparent.
    void SetPicture(const QImage &image, const TkvGisExtent &extent);
    const QImage &Picture() const { return FImage; }
    void SetExtent(const TkvGisExtent &e) { FExtent = e; }
    // The part of the picture inside the extent, resampled to w x h pixels
    // (transparent where the layer has no picture).
    QImage GetBitmap(const TkvGisExtent &extent, int w, int h) const;
    // Recolours a grid read from a file by the current altitude zones (grey
    // when there are none).
    void ApplyZones();
    bool IsGrid() const { return !FGridValues.empty(); }
    double GridMin() const { return FGridMin; }
    double GridMax() const { return FGridMax; }

private:
    QImage FImage;
    TkvGisExtent FExtent;
    std::vector<float> FGridValues; // grid files: values row by row from the top, NaN = blank
    int FGridW = 0, FGridH = 0;
    double FGridMin = 0, FGridMax = 0;
};

// Legend groups of the viewer: named groups holding layer names in order.
struct TkvGisHierarchyGroup
{
    QString Name;
    bool Collapsed = false;
    QStringList Layers;
};

class TkvGisViewer
{
public:
    TkvGisViewer();
    ~TkvGisViewer();

    // Layers, first drawn first (at the bottom).
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    TkvGisLayer *Item(int i) const { return FItems[i]; }
    int IndexOf(const TkvGisLayer *layer) const;
    TkvGisLayer *Get(const QString &name) const;
    void Add(TkvGisLayer *layer);    // not owned: map layers own their GIS layers
    void Remove(TkvGisLayer *layer); // does not free
    void Move(int from, int to);

    // Coordinate system of the map (EPSG code; 0 = none).
    int Epsg() const { return FEpsg; }
    void SetEpsg(int epsg) { FEpsg = epsg; }

    // View: size in pixels, zoom in pixels per map unit, centre in map units.
    void SetSize(int w, int h);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    double Zoom() const { return FZoom; }
    void SetZoom(double z);
    TkvGisPoint Center() const { return FCenter; }
    void SetCenter(const TkvGisPoint &c)
    {
        FCenter = c;
        Changed();
    }
    TkvGisExtent Extent() const; // all layers
    void RecalcExtent() {}
    TkvGisExtent VisibleExtent() const;
    void SetVisibleExtent(const TkvGisExtent &e);
    // All layers fill the view; AMarginPixels keeps that much room on each
    // side (for the symbols of points on the rim).
    void FullExtent(double AMarginPixels = 0);
    void ZoomBy(double factor, const QPointF &screenAnchor);
    void PanBy(double dxPixels, double dyPixels);
    QPointF MapToScreen(const TkvGisPoint &p) const;
    TkvGisPoint ScreenToMap(const QPointF &p) const;
    double PixelsToMapUnits(double pixels) const { return FZoom > 0 ? pixels / FZoom : 0; }

    // Paints all active layers onto a device of the viewer's size.
    void Paint(QPainter &painter) const;
    // Picture of an extent at w x h pixels, background transparent unless given.
    QImage PaintExtent(const TkvGisExtent &extent, int w, int h, QColor background = Qt::transparent) const;
    // Writes the picture of the extent at w x h pixels to an image file with its
    // world file (and .prj when the map has a coordinate system). Throws
    // EKvGisError when the image cannot be written.
    void ExportToImage(const QString &fileName, const TkvGisExtent &extent, int w, int h, int quality = 90) const;

    // The background colour of the map canvas.
    QColor Color = Qt::white;
    // What a printed page of the map shows above and below it (empty: nothing).
    QString PrintTitle;
    QString PrintSubtitle;
    QString PrintFooter;
    QFont PrintTitleFont;
    QFont PrintSubtitleFont;
    QFont PrintFooterFont;
    QColor PrintTitleColor = Qt::black;
    QColor PrintSubtitleColor = Qt::black;
    QColor PrintFooterColor = Qt::black;

    // Legend groups.
    std::vector<TkvGisHierarchyGroup> Groups;
    TkvGisHierarchyGroup *FindGroup(const QString &name);
    QString HierarchyToText() const;
    void HierarchyFromText(const QString &text);

    // Locking: while locked nothing repaints.
    void Lock() { ++FLock; }
    void Unlock()
    {
        if (FLock > 0 && --FLock == 0)
            Changed();
    }
    bool IsLocked() const { return FLock > 0; }
    void Update() { Changed(); }

    // Called whenever the view or the layers change (the canvas repaints).
    std::function<void()> OnChanged;

private:
    void Changed()
    {
        if (FLock == 0 && OnChanged)
            OnChanged();
    }
    std::vector<TkvGisLayer *> FItems;
    int FEpsg = 0;
    int FWidth = 500, FHeight = 400;
    double FZoom = 0;
    TkvGisPoint FCenter;
    int FLock = 0;
};

// Raw world file name of an image: .bmp -> .bpw, .jpg -> .jgw, .tif -> .tfw,
// .png -> .pgw; others get "w" appended to the extension.
QString KvGisWorldFileName(const QString &imageFileName);
