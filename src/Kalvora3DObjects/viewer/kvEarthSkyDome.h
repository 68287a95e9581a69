#pragma once
// Sky dome scene object: the scene's background (sky gradient, sun and stars).
// Map windows hide it for a while (HiddenByMap); meanwhile it cannot be shown.
#include "kvObject.h"

#include "kvGLWrappers.h"

class TekKvEarthSkyDome : public TekKvObject
{
public:
    explicit TekKvEarthSkyDome(TComponent *AOwner = nullptr);
    ~TekKvEarthSkyDome() override;
    QString ClassName() const override { return QStringLiteral("TekKvEarthSkyDome"); }

    TekGLEarthSkyDome *GLEarthSkyDome() const { return FGLEarthSkyDome; }

    bool HiddenByMap() const { return FHiddenByMap; }
    void SetHiddenByMap(bool AValue) { FHiddenByMap = AValue; }

    // While hidden by a map, a request to show the dome only tells the user
    // why it stays hidden, and a request to hide it is ignored.
    void SetVisible(bool AValue) override;
    QObject *CreateEditor() override;
    // The dome uses no dataset.
    void ReloadDatasets() override {}

    // ---- handlers of the dome's mouse events ----
    void DomeMouseDblClick(TGLBaseSceneObject *Sender);
    void DomeMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void DomeMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) {}
    void DomeMouseShowInfo(TGLBaseSceneObject *Sender);

private:
    TekGLEarthSkyDome *FGLEarthSkyDome = nullptr; // a child of this object
    bool FHiddenByMap = false;
};
