#pragma once
// MapInfo raster .tab files: the control points that tie pixel positions of an
// image to map coordinates, and the image edges they give.
#include <QString>

#include <memory>
#include <vector>

// The .tab name of an image: its extension replaced by ".tab" (added when there
// is none).
QString GetTabFileName(const QString &AFileName);

class TqmTabFileRasterPoint
{
public:
    double CoordX() const { return FCoordX; }
    void SetCoordX(double AValue) { FCoordX = AValue; }
    double CoordY() const { return FCoordY; }
    void SetCoordY(double AValue) { FCoordY = AValue; }
    double PixelX() const { return FPixelX; }
    void SetPixelX(double AValue) { FPixelX = AValue; }
    double PixelY() const { return FPixelY; }
    void SetPixelY(double AValue) { FPixelY = AValue; }
    QString LabelText() const { return FLabelText; }
    void SetLabelText(const QString &AValue) { FLabelText = AValue; }

private:
    double FCoordX = 0.0;
    double FCoordY = 0.0;
    double FPixelX = 0.0;
    double FPixelY = 0.0;
    QString FLabelText;
};

// Owns its points.
class TqmTabFileRasterPoints
{
public:
    void Add(std::unique_ptr<TqmTabFileRasterPoint> APoint);
    TqmTabFileRasterPoint *AddNew(double ACoordX, double ACoordY, double APixelX, double APixelY,
                                  const QString &ALabelText);
    TqmTabFileRasterPoint *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }
    TqmTabFileRasterPoint *Items(int Index) const { return GetItem(Index); }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

    // Smallest value over the points, 1e101 for an empty list.
    double MinCoordX() const;
    double MinCoordY() const;
    double MinPixelX() const;
    double MinPixelY() const;
    // Largest value over the points, -1e101 for an empty list.
    double MaxCoordX() const;
    double MaxCoordY() const;
    double MaxPixelX() const;
    double MaxPixelY() const;
    // Map units per pixel between the outermost points; 0 when the points share
    // one pixel column (row), so that no size can be told.
    double PixelSizeX() const;
    double PixelSizeY() const;

private:
    std::vector<std::unique_ptr<TqmTabFileRasterPoint>> FItems;
};

class TqmTabFile
{
public:
    TqmTabFile();
    explicit TqmTabFile(const QString &AFileName);

    void Clear();
    // Clears, then reads the control points after the raster Type line; lines
    // that cannot be read are skipped.
    void Open(const QString &AFileName);

    double GetMinXEdge() const;
    double GetMaxXEdge(int BitmapPixelWidth) const;
    double GetMinYEdge(int BitmapPixelHeight) const;
    double GetMaxYEdge() const;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &AValue) { FFileName = AValue; }
    TqmTabFileRasterPoints &RasterPoints() { return FRasterPoints; }
    const TqmTabFileRasterPoints &RasterPoints() const { return FRasterPoints; }

private:
    QString FFileName;
    TqmTabFileRasterPoints FRasterPoints;
};
