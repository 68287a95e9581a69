#pragma once
// The airborne-survey animation: a helicopter carrying a transmitter loop on
// a tow cable flies along a movement path at a height over a surface; rings
// fall from the loop and widen with depth, and the footprint they reach is
// painted onto the picture of a second surface (the good conductor), so the
// flown coverage builds up on screen.
#include "kvAnimation.h"
#include "kvGLWrappers.h"
#include "scene/kvGLPrimitives.h"

#include <QImage>

#include <vector>

class TekKvAnimationSkyTEM;
class TekKvSurface;

// The tow cable, the suspension wires, the loop frame and the rings.
class TekSkyTEMLoop : public TekKvObjectBase
{
public:
    explicit TekSkyTEMLoop(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekSkyTEMLoop"); }

    // The depth below the loop's origin at which the rings start.
    static constexpr double FramePosition() { return 34; }
    bool Running() const { return FRunning; }
    void Start();
    void Stop();
    // The ground radius of a ring ARingDist (scene units) below the start depth.
    double GetFootprintRadius(double ARingDist) const;

    int RingCount() const { return FRingCount; }
    void SetRingCount(int AValue);
    double RingSpeed() const { return FRingSpeed; }
    void SetRingSpeed(double AValue);
    double RingSlope() const { return FRingSlope; }
    void SetRingSlope(double AValue);
    double RingMaxDist() const { return FRingMaxDist; }
    void SetRingMaxDist(double AValue);
    double RingMinorRadius() const { return FRingMinorRadius; }
    void SetRingMinorRadius(double AValue);
    const std::vector<TGLTorus *> &Rings() const { return FRings; }
    TekGLPipe *Frame() const { return FFrame; }
    int WireCount() const;
    // The cable, wires and frame send their mouse events to the animation.
    void AssignMouseEvents(TekKvAnimationSkyTEM *AAnimation);

    // One cadencer step: the rings fall, wrap and widen.
    void FrameProgress(double ADeltaTime);
    void UpdateVerticalScale() override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode, QChar AXMLDecimalSep) override;

private:
    void BuildFrame();
    void CreateRings();

    TekGLPipe *FWire = nullptr;
    TekKvObjectBase *FFrameWires = nullptr;
    TekGLPipe *FFrame = nullptr;
    bool FRunning = false;
    std::vector<TGLTorus *> FRings;
    int FRingCount = 8;
    double FRingSpeed = 30;
    double FRingSlope = 2;
    double FRingMaxDist = 200;
    double FRingMinorRadius = 1;
};

// The helicopter: its mesh (read from a mesh-file dataset) and the rotor disk.
class TekSkyTEMHelicopter : public TekKvObjectBase
{
public:
    explicit TekSkyTEMHelicopter(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekSkyTEMHelicopter"); }

    TekGLFreeform *GLHelicopter() const { return FGLHelicopter; }
    TekGLDisk *GLDisk() const { return FGLDisk; }
    // The mesh and the rotor send their mouse events to the animation.
    void AssignMouseEvents(TekKvAnimationSkyTEM *AAnimation);
    QString DatasetName() const { return FDatasetName; }
    void SetDatasetName(const QString &AValue) { FDatasetName = AValue; }
    // Loads the mesh from the dataset (keeping the mesh's placement) and
    // saves the animation's cache; true without a dataset name, false when
    // there is no such mesh-file dataset or it is offline.
    bool RefreshData();

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode, QChar AXMLDecimalSep) override;

private:
    // The mesh read (or kept while its dataset is offline) goes to the
    // owning animation's cache.
    void SaveAnimationCache();

    TekGLFreeform *FGLHelicopter = nullptr;
    TekGLDisk *FGLDisk = nullptr;
    QString FDatasetName;
};

class TekKvAnimationSkyTEM : public TekKvAnimation
{
public:
    explicit TekKvAnimationSkyTEM(TComponent *AOwner = nullptr);
    ~TekKvAnimationSkyTEM() override;
    QString ClassName() const override { return QStringLiteral("TekKvAnimationSkyTEM"); }

    // The helicopter's mesh in our own mesh-list form (see KvSaveMeshList).
    static QString CacheFileName() { return QStringLiteral("ANS_Helicopter.glsm"); }

    TekSkyTEMHelicopter *Helicopter() const { return FHelicopter; }
    TekSkyTEMLoop *SkyTEMLoop() const { return FSkyTEMLoop; }
    QString AnimMovementName() const { return FAnimMovementName; }
    void SetAnimMovementName(const QString &AValue) { FAnimMovementName = AValue; }
    double AnimSpeedFactor() const { return FAnimSpeedFactor; }
    void SetAnimSpeedFactor(double AValue) { FAnimSpeedFactor = AValue; }
    double Height() const { return FHeight; }
    void SetHeight(double AValue) { FHeight = AValue; }
    bool UseTerrain() const { return FUseTerrain; }
    void SetUseTerrain(bool AValue) { FUseTerrain = AValue; }
    bool MoveXYOnly() const { return FMoveXYOnly; }
    void SetMoveXYOnly(bool AValue) { FMoveXYOnly = AValue; }
    bool AlignDirection() const { return FAlignDirection; }
    void SetAlignDirection(bool AValue) { FAlignDirection = AValue; }
    QString TerrainName() const { return FTerrainName; }
    void SetTerrainName(const QString &AValue) { FTerrainName = AValue; }
    QString KGLTerrainName() const { return FKGLTerrainName; }
    void SetKGLTerrainName(const QString &AValue) { FKGLTerrainName = AValue; }
    double ExtraFootprint() const { return FExtraFootprint; }
    void SetExtraFootprint(double AValue) { FExtraFootprint = AValue; }
    TekKvMovement *AnimMovement() const { return FAnimMovement; }
    // The painted footprint picture (in the conductor surface's texture layout).
    const QImage &ResultBitmap() const { return FResultBitmap; }
    // The ground and painted radius of the footprint at the current position.
    double PaintedFootprintRadius() const;

    bool Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void Reset() override;
    bool RefreshData() override;
    // Online while the helicopter's mesh-file dataset is (offline without one).
    void UpdateOnline() override;

    // The parts' mouse events: a press selects the animation in the object
    // manager, a double click opens its editor, the information click shows
    // its name and position.
    virtual void ObjectMouseDblClick(TGLBaseSceneObject *Sender);
    virtual void ObjectMouseDown(TGLBaseSceneObject *Sender);
    virtual void ObjectMouseShowInfo(TGLBaseSceneObject *Sender);

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvAnimation::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    QObject *CreateEditor() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    // The helicopter's mesh goes to the cache file (created when missing).
    void SaveCache() override;
    // Cache version 1: the mesh from the cache file when it is there. Older
    // projects (version 0) kept it in "~Freeform.glsm" in the object's
    // folder: when that file is there the mesh is read from it, the file is
    // deleted and the cache is written anew.
    void LoadCache() override;

protected:
    bool PrepareStart() override;
    void DoAnimationStep() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    bool HoldsReference(const TComponent *AObject) const override;

private:
    void PathEnded();
    void RestoreConductor();

    TekSkyTEMHelicopter *FHelicopter = nullptr;
    TekSkyTEMLoop *FSkyTEMLoop = nullptr;
    TekKvMovement *FAnimMovement = nullptr;
    QString FAnimMovementName;
    double FAnimSpeedFactor = 1.0;
    double FHeight = 50;
    bool FUseTerrain = true;
    bool FMoveXYOnly = true;
    bool FAlignDirection = true;
    TekKvSurface *FTerrain = nullptr;
    QString FTerrainName;
    TekKvSurface *FKGLTerrain = nullptr;
    QString FKGLTerrainName;
    QImage FSourceBitmap;
    QImage FResultBitmap;
    double FMinKGLTerrainX = 0, FMaxKGLTerrainX = 0, FMinKGLTerrainY = 0, FMaxKGLTerrainY = 0;
    double FExtraFootprint = 25;
    bool FPainted = false;
};
