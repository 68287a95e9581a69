#pragma once
// The graticules of a map: a square grid of straight lines at a fixed spacing
// in map units, clipped to the project's scene extent, with coordinate labels
// on up to four sides, outside or inside that extent. The settings are saved
// with the map in the project; the working values are recomputed at every
// draw.
#include "kvFontStyles.h"
#include "qmTypes.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QPoint>
#include <QString>

#include <cmath>
#include <memory>

class QPainter;
class TkvGisViewer;

class TekKvMapGratuculeSettings
{
public:
    bool Visible = false;
    QColor FPenColor = Qt::black; // kept in the project, not edited
    int PenWidth = 1;
    QString FontName = QStringLiteral("Arial Narrow");
    int FontSize = 8;
    TFontStyles FontStyles;
    QColor FFontColor = Qt::black; // neither saved nor edited
    bool HasRigthLabels = true;
    bool HasBottomLabels = true;
    bool HasLeftLabels = true;
    bool HasTopLabels = true;
    double LineSpacing = 1000.0;
    bool HasWhiteBox = true;
    bool HasLabelPositionOutside = true;
};

// Map coordinates to whole device pixels: X to the right from XMin, Y
// downwards from YMax, Zoom pixels per map unit.
struct TkvGraticuleMapping
{
    double XMin = 0;
    double YMax = 0;
    double Zoom = 1;
    QPoint operator()(double AEasting, double ANorthing) const
    {
        return {static_cast<int>(std::lround((AEasting - XMin) * Zoom)),
                static_cast<int>(std::lround((YMax - ANorthing) * Zoom))};
    }
};

class TekKvMapGraticules
{
public:
    TekKvMapGraticules();
    ~TekKvMapGraticules();
    TekKvMapGraticules(const TekKvMapGraticules &) = delete;
    TekKvMapGraticules &operator=(const TekKvMapGraticules &) = delete;

    TekKvMapGratuculeSettings *GratuculeSettings() const { return FGratuculeSettings.get(); }
    void SetGraticulusVisible(bool AValue) { FGratuculeSettings->Visible = AValue; }

    // The settings as children of the map's own node.
    void SaveXML(QDomDocument &XMLDocument, QDomElement MapNode) const;
    // Missing or empty children keep the current values; the spacing is read
    // with the decimal separator the map node recorded.
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &MapNode, QChar AXMLDecimalSep);

    // Draws over the viewer's layers for the extent (map units); nothing at
    // all while the graticules are off.
    void DrawOnGIS(QPainter &APainter, const TkvGisViewer &AGIS, const TqmExtent &AExtent);
    // The same with an explicit mapping (a printed page, an image).
    void Draw(QPainter &APainter, const TkvGraticuleMapping &AMapToScreen, const TqmExtent &AExtent);

    // The label text of a value: a blank, the value in general form, a blank.
    static QString LabelText(double AValue);

    // ---- working values of the last draw ----
    const TqmExtent &GraticulesExtent() const { return FGraticulesExtent; }
    double YMinCalculated() const { return FYMinCalculated; }
    double XMinCalculated() const { return FXMinCalculated; }
    double YMaxCalculated() const { return FYMaxCalculated; }
    double XMaxCalculated() const { return FXMaxCalculated; }
    int XNoLines() const { return FXNoLines; }
    int YNoLines() const { return FYNoLines; }
    int YLabelForEach() const { return FYLabelForEach; }
    int XLabelForEach() const { return FXLabelForEach; }

private:
    std::unique_ptr<TekKvMapGratuculeSettings> FGratuculeSettings;
    TqmExtent FGraticulesExtent;
    int FLabelOffsetPixels = 0;
    double FYMinCalculated = 0, FXMinCalculated = 0;
    double FYMaxCalculated = 0, FXMaxCalculated = 0;
    int FXNoLines = -1, FYNoLines = -1;
    int FYLabelForEach = 1, FXLabelForEach = 1;
    int FLabelTextWidth = 0;
    int FLabelTextHeigth = 0;
    int FXLineDistancePixels = 0, FYLineDistancePixels = 0;
    int FExtentXMaxScreenPos = 0;
    int FExtentYMaxScreenPos = 0;
    int FExtentYMinScreenPos = 0;
};
