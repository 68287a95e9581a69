#pragma once
// Text labels in the scene: a top label stands above an object (a well's
// name), a depth label beside a vertical object at a depth below its top (a
// layer boundary along a well). All labels of one owner share one settings
// object, which the owner keeps in its project XML. A label is drawn only
// while the camera is nearer than the settings' visible distance, and only
// once the program has a viewer.
#include "kvColor.h"
#include "kvFontStyles.h"
#include "kvGLWrappers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>

class TekKvLabelTopSettings
{
public:
    bool Visible = false;
    bool UseEndNodesOnly = false; // not stored
    bool EndNodesOnly = true;
    TGLTextHorzAdjust AdjustHoriz = TGLTextHorzAdjust::haCenter;
    TGLTextVertAdjust AdjustVert = TGLTextVertAdjust::vaBaseLine;
    double Extrusion = 0;
    TColor Color = clBlack;
    double Oblique = 0;
    double PositionY = 1;
    double ScaleX = 1, ScaleY = 1, ScaleZ = 1;
    double TextHeight = 20;
    QString FontName = QStringLiteral("Arial Narrow");
    TFontStyles FontStyles;
    double MaxDist = 3000;
    bool Rotate = false;
    double Direction = 0;

    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    // A horizontal alignment above 2 becomes haLeft; missing font flags are off.
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);
};

class TekKvLabelDepthSettings
{
public:
    bool Visible = false;
    TColor Color = clBlack;
    double TextHeight = 8;
    QString FontName = QStringLiteral("Arial Narrow");
    TFontStyles FontStyles;
    double MaxDist = 500;
    bool Rotate = true;
    double Offset = 1;

    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);
};

// True when a label at APosition is drawn for a camera at ACamera: the
// distance must be below AMaxDist (strictly) and a viewer must exist.
bool LabelInSight(const osg::Vec3d &APosition, const osg::Vec3d &ACamera, double AMaxDist);
// The compass angle (radians) of a camera with that viewing direction and up
// vector (scene coordinates), as the camera reports it.
double CameraCompassAngleRad(const osg::Vec3d &ADirection, const osg::Vec3d &AUp);
// Points the label at the camera with the camera's up vector, then stands it
// upright (up vector 0, 1, 0).
void TurnLabelToCamera(TGLBaseSceneObject &ALabel, const TRenderContextInfo &rci);

class TekKvLabelTop : public TekGLSpaceText
{
public:
    using TOnGetLabelText = std::function<void(TekKvLabelTop *ASender, QString &AText)>;
    TekKvLabelTop(TComponent *AOwner, TekKvLabelTopSettings *ASettings);
    QString ClassName() const override { return QStringLiteral("TekKvLabelTop"); }

    TekKvLabelTopSettings *Settings() const { return FSettings; }
    bool HandlePositionY = true;
    bool HandleElevation = false;
    TOnGetLabelText OnGetLabelText;
    double Elevation() const { return FElevation; }
    void SetElevation(double AValue);
    // World coordinates of the label's position.
    double Easting() const;
    void SetEasting(double AValue);
    double Northing() const;
    void SetNorthing(double AValue);

    void UpdateverticalScale();
    void UpdateSettings();

private:
    TekKvLabelTopSettings *FSettings;
    double FElevation = 0;
};

class TekKvLabelDepth : public TekGLSpaceText
{
public:
    TekKvLabelDepth(TComponent *AOwner, TekKvLabelDepthSettings *ASettings);
    QString ClassName() const override { return QStringLiteral("TekKvLabelDepth"); }

    TekKvLabelDepthSettings *Settings() const { return FSettings; }
    float Depth() const { return FDepth; }
    void SetDepth(float AValue);
    float Offset() const { return FOffset; }
    void SetOffset(float AValue);

    void UpdateverticalScale();
    void UpdateverticalScale(double AVerticalScale);
    void UpdateSettings();
    // What a render of the current viewer does with a rotating label: places
    // it Offset to the side of the axis as seen from a camera of that compass
    // angle, and turns it toward the camera.
    void PlaceBesideAxis(double ACompasAngleRad, const TRenderContextInfo &rci);

private:
    TekKvLabelDepthSettings *FSettings;
    float FDepth = 0;
    float FOffset = 0;
};
