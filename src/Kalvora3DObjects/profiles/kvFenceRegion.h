#pragma once
// Regions: closed fences whose node polygon blanks the blankable objects of
// the scene and tells other subsystems whether a point lies inside.
#include "kvFence.h"
#include "kvGridEditorSettings.h"
#include "kvSceneInterfaces.h"

class TekKvFenceRegion : public TekKvFence, public IekKvRegionPolygon, public IekGridEditRegion
{
public:
    explicit TekKvFenceRegion(TComponent *AOwner = nullptr);
    ~TekKvFenceRegion() override;
    QString ClassName() const override { return QStringLiteral("TekKvFenceRegion"); }

    bool SolidPolyline() const { return FSolidPolyline; }
    void SetSolidPolyline(bool Value) { FSolidPolyline = Value; }
    // A region has walls along its polyline only.
    bool SolidLayersShown(bool ABuffer) const override { return !ABuffer && FSolidPolyline; }
    void SetSolidLayersShown(bool ABuffer, bool AValue) override;

    // The node polygon, for object kinds that clip to or select by regions.
    const TqmCoords *RegionPolygon() const override { return FenceNodes(); }

    // Crossing-number test in plan over the nodes (the last edge runs back to
    // the first node); fewer than three nodes contain nothing. The grid
    // editor's inside and outside limits ask it (IekGridEditRegion).
    bool PointWithin(double AEasting, double ANorthing) const override;
    // Area in the project's area unit; 0 for fewer than three nodes.
    double GetArea() const;
    double Area() const { return GetArea(); }

    void SetBlankingActive(bool Value) override;
    // With "Solid Layer At Polyline" every solid layer (or only
    // AFreeformLayer) gets the closed wall "Polyline" along the nodes; without
    // it, or while the region is invisible or hidden, the wall goes.
    using TekKvFence::UpdateFreeformLayers;
    void UpdateFreeformLayers(IekKvFenceMeshLayer *AFreeformLayer) override;
    void RemoveFreeformLayers() override;
    // An open editor lists the nodes again.
    void NodesChanged() override;
    // The region's property dialog, made by the factory the region dialogs'
    // library installs; nil without one.
    QObject *CreateEditor() override;
    static bool HasEditorFactory();
    QString InfoText() override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;

private:
    bool FSolidPolyline = false;
};
