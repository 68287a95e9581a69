#pragma once
// "Coordinate System": a reference point of the scene marked with three
// arrows along the project axes (X east, Y north, Z up), optional line grids
// in the horizontal plane and the two vertical planes through the point, and
// a sphere handle by which the user drags the point (without Alt
// horizontally, with Alt vertically). Stored on its node of the project XML.
#include "kvGLWrappers.h"
#include "kvObject.h"

#include <osg/Vec3d>
#include <osg/ref_ptr>

namespace osg {
class Geometry;
}

class TekKvCoordsys;

enum class TekAxisDir { adX, adY, adZ };
enum class TekGridDir { gdXY, gdXZ, gdYZ };

// The editor of the object refreshes its position fields after a drag.
class IekKvCoordsysEditor
{
public:
    virtual void InitControlsPosition() = 0;

protected:
    virtual ~IekKvCoordsysEditor() = default;
};

class TekCordsysHandle : public TekGLSphere
{
public:
    explicit TekCordsysHandle(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekCordsysHandle"); }
    bool MouseMovable() override { return true; }
    TColor Color() const;
    void SetColor(TColor AValue);

    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &ANodeName);
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);
};

class TekCordsysAxis : public TekGLArrowLine
{
public:
    explicit TekCordsysAxis(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekCordsysAxis"); }

    double Minimum() const { return FMinimum; }
    void SetMinimum(double AValue);
    double Maximum() const { return FMaximum; }
    void SetMaximum(double AValue);
    TekAxisDir AxisDir() const { return FAxisDir; }
    void SetAxisDir(TekAxisDir AValue);
    TColor Color() const;
    void SetColor(TColor AValue);
    double Radius() const { return BottomRadius(); }
    void SetRadius(double AValue);
    // Places the arrow from Minimum, Maximum and the direction.
    void UpdateMinMax();

    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &ANodeName);
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);

private:
    double FMinimum = 0;
    double FMaximum = 1000;
    TekAxisDir FAxisDir = TekAxisDir::adX;
};

// Lines at every multiple of the step (from the origin) inside the ranges of
// the grid's plane. A step below MinStep() is taken as MinStep(), and at most
// MaxLines() lines are drawn each way.
class TekCordsysGrid : public TGLBaseSceneObject
{
public:
    explicit TekCordsysGrid(TComponent *AOwner = nullptr);
    ~TekCordsysGrid() override;
    QString ClassName() const override { return QStringLiteral("TekCordsysGrid"); }

    static double MinStep() { return 1e-3; }
    static int MaxLines() { return 10000; }

    TekGridDir GridDir() const { return FGridDir; }
    void SetGridDir(TekGridDir AValue);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    // Steps of the scene X (east), Y (up) and Z (south) sampling.
    double StepX = 100, StepY = 100, StepZ = 100;
    // Ranges (scene units, relative to the origin) set by UpdateMinMax.
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinZ = 0, MaxZ = 0;

    // Ranges from the owner's axes, then the lines anew.
    void UpdateMinMax();
    void BuildLines();
    // Number of line segments drawn (for checks).
    int LineCount() const { return FLineCount; }

    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &ANodeName);
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);

private:
    TekGridDir FGridDir = TekGridDir::gdXY;
    TColor FColor = clWhite;
    int FLineCount = 0;
    osg::ref_ptr<osg::Geometry> FGeometry;
};

class TekKvCoordsys : public TekKvObject
{
public:
    explicit TekKvCoordsys(TComponent *AOwner = nullptr);
    ~TekKvCoordsys() override;
    QString ClassName() const override { return QStringLiteral("TekKvCoordsys"); }

    TekCordsysHandle *Handle() const { return FHandle; }
    TekCordsysAxis *AxisX() const { return FAxisX; }
    TekCordsysAxis *AxisY() const { return FAxisY; }
    TekCordsysAxis *AxisZ() const { return FAxisZ; }
    TekCordsysGrid *GridXY() const { return FGridXY; }
    TekCordsysGrid *GridXZ() const { return FGridXZ; }
    TekCordsysGrid *GridYZ() const { return FGridYZ; }

    // The grids' ranges from the axes.
    void UpdateSettings();

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void UpdateVerticalScale() override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void AfterLoadObject() override;
    QObject *CreateEditor() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;

    virtual void MouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void MouseDblClick(TGLBaseSceneObject *Sender);
    void HandleMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y);
    void MouseShowInfo(TGLBaseSceneObject *Sender);
    // "Coordinate System", two carriage returns, then X, Y and Z of the origin.
    QString InfoText();

private:
    void TakePicks(int X, int Y);

    TekCordsysHandle *FHandle = nullptr;
    TekCordsysAxis *FAxisY = nullptr, *FAxisX = nullptr, *FAxisZ = nullptr;
    TekCordsysGrid *FGridXY = nullptr, *FGridXZ = nullptr, *FGridYZ = nullptr;
    osg::Vec3d FLastMouseWorldPosXZ, FLastMouseWorldPosXY;
    bool FLastAlt = false;
    bool FUpdatingExtent = false;
};
