/*
 * Implements a closed fence that shows an optional wall in the mesh layers, blanks other objects
 * with its polygon and answers point and area queries. All of these work from the shared node list
 * FFenceNodes, which is copied into whatever form the geometry helpers or the blanked objects
 * take. The wall follows FSolidPolyline and the region's visibility, while blanking has its own
 * state in FBlankingActive and FHiddenActive.
 */
#include "kvFenceRegion.h"

#include "kvObjectEditors.h"

#include "kvFenceGeometry.h"
#include "kvFormatSettings.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "qmMath.h"
#include "qmXMLUtils.h"

#include <cmath>

TekKvFenceRegion::TekKvFenceRegion(TComponent *AOwner) : TekKvFence(AOwner)
{
    FObjectType = TekKvObjectType::otFenceRegion;
    FImageIndex = 24;
    FDisplayName = QStringLiteral("New Region");
    FFenceClosed = true;
    RegisterFenceCacheFiles();
}

namespace {
// The mesh is stored in a layer under this name together with the region, so updating and removing
// must use the same one.
const QString MeshPolyline = QStringLiteral("Polyline");

} // namespace

TekKvFenceRegion::~TekKvFenceRegion()
{
    // An exception that left a destructor would end the program, so a failing layer is logged and
    // dropped here.
    try {
        RemoveFreeformLayers();
    } catch (const std::exception &) {
        LogCaught(FDisplayName, QStringLiteral("RemoveFreeformLayers"));
    }
}

void TekKvFenceRegion::UpdateFreeformLayers(IekKvFenceMeshLayer *AFreeformLayer)
{
    if (!FenceMeshLayersInUse())
        return;
    // An unseen region loses its wall in every layer, even when the caller named just one.
    if (!Visible() || Hidden()) {
        RemoveFreeformLayers();
        return;
    }
    const std::vector<IekKvFenceMeshLayer *> layers =
        AFreeformLayer ? std::vector<IekKvFenceMeshLayer *>{AFreeformLayer} : FenceMeshLayers();
    for (IekKvFenceMeshLayer *layer : layers) {
        if (FSolidPolyline)
            layer->UpdateMeshPolyline(this, MeshPolyline, FFenceNodes, true);
        else
            layer->RemoveMesh(this, MeshPolyline);
    }
}

void TekKvFenceRegion::RemoveFreeformLayers()
{
    for (IekKvFenceMeshLayer *layer : FenceMeshLayers())
        layer->RemoveMesh(this, MeshPolyline);
}

void TekKvFenceRegion::NodesChanged()
{
    // The base class handles the change first, so the editor is filled after that; with no editor
    // open the cast gives null and nothing happens.
    TekKvFence::NodesChanged();
    if (auto *editor = dynamic_cast<IekKvFenceNodesEditor *>(Editor()))
        editor->InitControlsNodes();
}

QObject *TekKvFenceRegion::CreateEditor()
{
    return KvObjectEditors().Create(QStringLiteral("TekKvFenceRegion"), this);
}

bool TekKvFenceRegion::HasEditorFactory()
{
    return KvObjectEditors().Has(QStringLiteral("TekKvFenceRegion"));
}

void TekKvFenceRegion::SetSolidLayersShown(bool ABuffer, bool AValue)
{
    // Requests for the buffer walls are ignored, and an unchanged value does not rebuild the
    // meshes.
    if (ABuffer || AValue == FSolidPolyline)
        return;
    FSolidPolyline = AValue;
    UpdateFreeformLayers();
}

bool TekKvFenceRegion::PointWithin(double AEasting, double ANorthing) const
{
    std::vector<TCoordDblXY> nodes;
    nodes.reserve(std::size_t(FFenceNodes.Count()));
    for (int i = 0; i < FFenceNodes.Count(); ++i)
        nodes.push_back({FFenceNodes[i]->Easting(), FFenceNodes[i]->Northing()});
    return PointInFencePolygon(AEasting, ANorthing, nodes);
}

double TekKvFenceRegion::GetArea() const
{
    const int n = FFenceNodes.Count();
    if (n < 3)
        return 0;
    try {
        TCoordsDblXY ring;
        ring.reserve(std::size_t(n + 1));
        for (int i = 0; i < n; ++i)
            ring.push_back({FFenceNodes[i]->Easting(), FFenceNodes[i]->Northing()});
        // The ring is closed by repeating the first point, so four nodes give five points, which
        // is why n + 1 are reserved.
        ring.push_back(ring.front());
        double factor = 1;
        if (TekKalvoraSettings *s = ProjectSettings())
            factor = s->UnitHandling().GetXYAreaConversionFactor();
        // The absolute value makes the result independent of the direction in which the nodes run
        // around the region.
        return std::abs(PolygonArea(ring)) * factor;
    } catch (const std::exception &) {
        LogCaught(FDisplayName, QStringLiteral("Area"));
        return 0;
    }
}

void TekKvFenceRegion::SetBlankingActive(bool Value)
{
    // Setting the same value again does nothing, except while FHiddenActive is set, when the
    // blanking is carried out anew.
    if (Value == FBlankingActive && !FHiddenActive)
        return;
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    std::vector<TekKvObject *> blankable;
    int activeFences = 0;
    for (TekKvObject *o : objects) {
        // Fences are counted here and never join the blankable list, even if they report
        // themselves as blankable.
        if (auto *f = dynamic_cast<IekKvFence *>(o)) {
            if (f->BlankingActive())
                ++activeFences;
        } else if (o->Blankable()) {
            blankable.push_back(o);
        }
    }
    // When this region is the last active fence, no other polygon has to be preserved, so each
    // object's blanking is lifted as a whole. In other cases the objects are blanked with this
    // region's polygon.
    if (!Value && activeFences == 1 && FBlankingActive) {
        for (TekKvObject *o : blankable)
            o->BlankUnBlank();
    } else {
        const TekKalvoraSettings *s = ProjectSettings();
        const bool inversed = s && s->BlankingInversed();
        // The flag is true when exactly one of Value and inversed is true: switching on gives true
        // normally and false with inversed blanking, and switching off gives the opposite.
        const bool setVisible = Value ? !inversed : inversed;
        TqmCoords polygon;
        for (int i = 0; i < FFenceNodes.Count(); ++i)
            polygon.AddNew(FFenceNodes[i]->Easting(), FFenceNodes[i]->Northing(), FFenceNodes[i]->Elevation());
        // Repeats the first node to close the polygon; the check is needed because an empty list
        // has no node 0.
        if (!FFenceNodes.IsEmpty())
            polygon.AddNew(FFenceNodes[0]->Easting(), FFenceNodes[0]->Northing(), FFenceNodes[0]->Elevation());
        for (TekKvObject *o : blankable) {
            if (Value && !o->ObjectBlanked())
                o->Blank();
            o->Blank(BlankerObject(), &polygon, setVisible);
        }
    }
    // While FHiddenActive is set the stored state stays as it was, so the pass above changes the
    // objects but not FBlankingActive.
    if (!FHiddenActive)
        FBlankingActive = Value;
}

QString TekKvFenceRegion::InfoText()
{
    // Above 1000000 the area is written with an exponent, so 2500000 gives 2.50000E+06 with the
    // user's separator; exactly 1000000 is still written in full without decimals.
    const double area = GetArea();
    // In the number format of the user's settings.
    QString areaText =
        area > 1000000
            ? QString::asprintf("%.5E", area).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator)
            : FloatToStrFixed(area, 0);
    QString unit;
    if (const TekKalvoraSettings *s = ProjectSettings())
        unit = s->UnitHandling().AreaLabel();
    return TekKvFence::InfoText() + QLatin1Char('\r') + QStringLiteral("Area: ") + areaText + QLatin1Char(' ') + unit;
}

void TekKvFenceRegion::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvFence::SaveXML(XMLDocument, ObjectNode);
    XMLWriteBool(ObjectNode, QStringLiteral("SolidPolyLine"), FSolidPolyline);
}

void TekKvFenceRegion::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    // Read before the base class loads, so whatever that load sets off already sees the stored
    // wall setting.
    FSolidPolyline = XMLReadBool(ObjectNode, QStringLiteral("SolidPolyLine"), FSolidPolyline);
    TekKvFence::LoadXML(XMLDocument, ObjectNode);
}
