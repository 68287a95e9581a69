#pragma once
// One GL cylinder as a scene object at its own world position, and the
// vertical cylinder standing between two elevations (a marker and a sampling
// location, shown as a bar in profile windows).
#include "kvColor.h"
#include "kvGLWrappers.h"
#include "kvObject.h"
#include "kvPointObjects.h"

#include <functional>

class TekKvCylinder : public TekKvObject
{
public:
    explicit TekKvCylinder(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvCylinder"); }

    TekGLCylinder *GLCylinder() const { return FGLCylinder; }
    // The mean of the top and bottom radius; setting it sets both.
    double Radius() const;
    void SetRadius(double AValue);
    // In world units: the GL height without the project's vertical scale.
    double Height() const;
    void SetHeight(double AValue);

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void UpdateExtentObject() override;
    // Keeps the world position when the false origin moves with the extent.
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;
    void ReloadDatasets() override {}

    // ---- handlers of the cylinder's mouse events ----
    virtual void CylinderMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void CylinderMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) {}
    virtual void CylinderMouseDblClick(TGLBaseSceneObject *Sender);

protected:
    // The object extent: the square of half side AHalfSide around the
    // position, finalised as a 2D extent (a point gives zeros).
    void SetExtentAround(double AHalfSide);

    TekGLCylinder *FGLCylinder = nullptr; // a child of this object

private:
    bool FUpdatingExtent = false;
};

class TekKvCylinderZ : public TekKvCylinder, public IekKvPointPlacedObject
{
public:
    explicit TekKvCylinderZ(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvCylinderZ"); }

    double MinZ() const { return FMinZ; }
    double MaxZ() const { return FMaxZ; }
    TColor ProfileColor() const { return FProfileColor; }
    void SetProfileColor(TColor AValue) { FProfileColor = AValue; }

    // Spans AMinZ to AMaxZ: the GL height and the elevation (the middle) follow.
    void SetMinMaxZ(double AMinZ, double AMaxZ) override;
    void SetBodyColor(TColor AColor) override;

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void UpdateVerticalScale() override;
    void UpdateExtentObject() override;
    // One point: easting, northing and the middle elevation.
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    // The information box of the info tool (left button).
    void CylinderMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    // The lines of that box.
    QString InfoText();
    // The property form, made by the factory the program installs.
    QObject *CreateEditor() override;

private:
    double FMinZ = 0;
    double FMaxZ = 100;
    TColor FProfileColor = clRed;
};

void RegisterCylindersKvObjectClasses();
