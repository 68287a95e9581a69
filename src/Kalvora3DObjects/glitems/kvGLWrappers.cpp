/*
 * Decides whether a mouse release counts as an information click, and builds the wire-frame box
 * from a world extent as one continuous line. The box is not live: a changed extent or colour
 * shows after the next UpdateLines.
 */
#include "kvGLWrappers.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

bool ekKvIsInfoClick(Qt::MouseButton AButton)
{
    if (AButton != Qt::LeftButton)
        return false;
    const TekKalvoraGlobal *global = KalvoraGlobal();
    // Without a global object no tool can be active, so the answer is false.
    return global && global->ActiveToolType() == TekKvToolType::ttInfo;
}

// ---- bounding box -----------------------------------------------------------

TekGLBoundingBox::TekGLBoundingBox(TComponent *AOwner) : TGLLines(AOwner), FExtent(std::make_unique<TqmExtent>())
{
    SetNodesAspect(TGLLineNodesAspect::lnaInvisible);
}

TekGLBoundingBox::~TekGLBoundingBox() = default;

void TekGLBoundingBox::UpdateLines()
{
    // Old nodes go before the extent is checked, so an unpopulated extent removes the box.
    ClearNodes();
    SetLineColor(kv::toQColor(FColor));
    const TqmExtent &e = *FExtent;
    if (!e.Populated3D())
        return;
    const TekKalvoraSettings *s = ProjectSettings();
    const double x0 = s->EastingToSceneX(e.MinX()), x1 = s->EastingToSceneX(e.MaxX());
    const double z0 = s->NorthingToSceneZ(e.MinY()), z1 = s->NorthingToSceneZ(e.MaxY());
    const double y0 = s->ElevationToSceneY(e.MinZ()), y1 = s->ElevationToSceneY(e.MaxZ());
    // (easting, northing, elevation) corners as E0/E1, N0/N1, Z0/Z1.
    struct Corner
    {
        bool e, n, z;
    };
    // Sixteen nodes make fifteen segments: the twelve edges plus three verticals drawn twice to
    // return to the top.
    static const Corner path[16] = {
        {false, false, false}, {true, false, false}, {true, true, false}, {false, true, false},
        {false, false, false}, {false, false, true}, {true, false, true}, {true, false, false},
        {true, false, true},   {true, true, true},   {true, true, false}, {true, true, true},
        {false, true, true},   {false, true, false}, {false, true, true}, {false, false, true},
    };
    for (const Corner &c : path)
        AddNode(c.e ? x1 : x0, c.z ? y1 : y0, c.n ? z1 : z0);
}
