// The facade's lookups that the wizards use: point sets and their spatial
// index, fitting of wells, cluster sets, 3D grid cells, resampled polylines,
// the project's attribute grid file, and the small actions on profiles and
// the visibility of named objects.
#include "ekThemeFacade.h"

#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvFenceProfile.h"
#include "kvFilerEditor.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvODVModels.h"
#include "kvSource.h"
#include "kvTDVModels.h"
#include "kvUnitHandling.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmSpatialIndex.h"
#include "qmTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTextStream>

#include <algorithm>

namespace {

// Null covers both a program without its global object and a global without a manager, so callers
// need only one test.
TekKalvoraManager *WizardLookupManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

// The class test goes into the manager's search itself, and the outer cast then turns the base
// pointer it returns into T. A null result passes through the cast as null, so callers test only
// the returned pointer.
template <class T> T *WizardLookupNamed(const QString &AName)
{
    if (!WizardLookupManager())
        return nullptr;
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

// The project's units; plain metres without a project.
const TekKvUnitHandling &WizardLookupUnits()
{
    // The function returns a reference, so the fallback has to outlive the call; a plain local
    // would leave the caller with a dangling reference.
    static const TekKvUnitHandling metres;
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->UnitHandling() : metres;
}

// Shared filling for the list methods below: AKeep receives each object already typed as T and
// decides whether it is listed under its display name. The requested clearing comes before the
// manager test, so a list is emptied even when there is nothing to fill it from.
template <class T, class TKeep> void WizardLookupFill(TObjectList &AList, bool AClear, TKeep AKeep)
{
    if (AClear)
        AList.Clear();
    if (!WizardLookupManager())
        return;
    const std::vector<T *> all = TekKalvoraManager::GetKvObjectsOf<T>();
    // Walks backwards, so entries appear in the reverse of the manager's order.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (AKeep(*it))
            AList.Add((*it)->DisplayName(), *it);
}

} // namespace

// APoints is written only on success. A caller has to set it to null beforehand to be able to tell
// that no point set was found.
void TObjHandlingUtils::GetXYXPoints(const QString &AName, TekKvXYZPoints *&APoints)
{
    if (TekKvXYZPoints *p = WizardLookupNamed<TekKvXYZPoints>(AName))
        APoints = p;
}

void TObjHandlingUtils::GetXYXPointsFromGUID(const QUuid &AUid, TekKvXYZPoints *&APoints)
{
    // A null GUID means no point set was chosen, so it ends here without a search and leaves
    // APoints as the caller set it.
    if (AUid.isNull() || !WizardLookupManager())
        return;
    if (auto *p = dynamic_cast<TekKvXYZPoints *>(TekKalvoraManager::GetKvObject(
            AUid, [](TekKvObject *o) { return dynamic_cast<TekKvXYZPoints *>(o) != nullptr; })))
        APoints = p;
}

// The tree and the GUID are set together or not at all, so the two outputs always belong to the
// same point set. On failure both keep the caller's values.
void TObjHandlingUtils::GetClusterQuadTree(const QString &APointsName, TqmQuadTree *&AQuadTree, QUuid &APointsUid)
{
    TekKvXYZPoints *p = nullptr;
    GetXYXPoints(APointsName, p);
    if (!p)
        return;
    APointsUid = p->Uid();
    AQuadTree = p->QuadTree();
}

void TObjHandlingUtils::GetClusterQuadTreeFromGUID(const QUuid &APointsUid, TqmQuadTree *&AQuadTree)
{
    TekKvXYZPoints *p = nullptr;
    GetXYXPointsFromGUID(APointsUid, p);
    if (p)
        AQuadTree = p->QuadTree();
}

// False means that the wells are unknown or that fitting is on but its surface cannot be loaded;
// in the second case both flags have already been set. With fitting off the answer is true and
// AFitGrid is not touched, so read the grid only when AFitToSurface is true.
bool TObjHandlingUtils::GetFitToSurfaceProps(const QString &AWellsName, bool &AFitToSurface, bool &AFitOnlyNull,
                                             TGrid &AFitGrid)
{
    TekKvWells *w = WizardLookupNamed<TekKvWells>(AWellsName);
    if (!w)
        return false;
    AFitToSurface = w->FitToSurface;
    AFitOnlyNull = w->FitToSurfaceOnlyNull;
    if (!AFitToSurface)
        return true;
    return GetGrid(w->FitToSurfaceName, AFitGrid);
}

bool TObjHandlingUtils::GetIsClusterApplied(const QString &AModelsName, const QUuid &AClusterUid, int &ANoClusters)
{
    // Set before the checks, so a false answer comes with -1 and never with a count left over from
    // the caller.
    ANoClusters = -1;
    TekKvODVModels *m = WizardLookupNamed<TekKvODVModels>(AModelsName);
    // The null test comes before the comparison, because models whose ClusterGUID is null would
    // otherwise match a request that names no cluster set.
    if (!m || AClusterUid.isNull() || m->ClusterGUID != AClusterUid)
        return false;
    ANoClusters = m->NoClusters;
    return true;
}

// Follows the wells to their dataset, and the dataset's source name to the source. A null at one
// step makes the following ones null too, so a broken chain simply answers false.
bool TObjHandlingUtils::GetIsJupFirebird(const QString &AWellsName)
{
    TekKvWells *w = WizardLookupNamed<TekKvWells>(AWellsName);
    TekKvDatasetWells *ds = w ? w->Dataset() : nullptr;
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    TekKvSource *source = ds && sm ? sm->GetSource_Name(ds->SourceName()) : nullptr;
    return source && source->SourceSubType() == TekKvSourceSubType::sstFirebirdJupiter;
}

// The smallest of the three node spacings in metres, or 0 when the object or its grid is missing;
// a caller that divides by the result must handle that 0.
double TObjHandlingUtils::GetMinGridDimension(const QString &AGrid3DName)
{
    auto *g = WizardLookupNamed<TekKvGrid3D>(AGrid3DName);
    if (!g || !g->Grid())
        return 0;
    const TekKvUnitHandling &u = WizardLookupUnits();
    // Each axis is converted with its own unit before the comparison, since raw numbers in
    // different units cannot be compared. Spacings of 25, 25 and 2 metres give 2.
    return std::min({u.ConvertXToMeter(g->Grid()->NodeSpacingX()), u.ConvertYToMeter(g->Grid()->NodeSpacingY()),
                     u.ConvertZToMeter(g->Grid()->NodeSpacingZ())});
}

void TObjHandlingUtils::GetAttributeGridListFromFile(QStringList &AList)
{
    // Emptied first, so every early return below leaves an empty list and not the caller's old
    // entries.
    AList.clear();
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    if (!filer || filer->FileName().isEmpty())
        return;
    // The file is looked for beside the project file, which is why an empty project file name ends
    // the method before this point.
    QFile file(QFileInfo(filer->FileName()).dir().filePath(QStringLiteral("AttributeGrids.txt")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // Lines are taken as they are: blank ones become entries too, and nothing is trimmed.
    while (!in.atEnd())
        AList << in.readLine();
    // The user is told whenever at least one line was read, so each call on a filled file shows
    // the message again.
    if (!AList.isEmpty())
        AskUser(QStringLiteral("Running with attribute grids: \r") + AList.join(QLatin1Char('\n')),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Keeps every vertex of the polyline and adds points between them at ADistance metres, counted
// anew from the start of each segment. A 10 m segment with a distance of 4 gives points at 0, 4
// and 8 m, followed by its end vertex at 10 m.
void TObjHandlingUtils::GetResampleCoords(TqmCoords *ACoords, const TqmCoords &APolyline, double ADistance, bool AClear)
{
    if (!ACoords)
        return;
    if (AClear)
        ACoords->Clear();
    const int n = APolyline.Count();
    if (n == 0)
        return;
    const TekKvUnitHandling &u = WizardLookupUnits();
    for (int i = 0; i + 1 < n; ++i) {
        const TqmCoord *a = APolyline.GetItem(i);
        const TqmCoord *b = APolyline.GetItem(i + 1);
        ACoords->AddNew(a->Easting(), a->Northing(), a->Elevation(), 0.0);
        // The negated test also catches NaN. Without a usable distance only the vertices are
        // copied.
        if (!(ADistance > 0))
            continue;
        const double length = u.DistanceXYZTwoPointsInMeters(a->Easting(), a->Northing(), a->Elevation(), b->Easting(),
                                                             b->Northing(), b->Elevation());
        // Interpolation is done in metres because ADistance is in metres and the axes may have
        // different units; the results are converted back axis by axis below.
        const double x0 = u.ConvertXToMeter(a->Easting()), dx = u.ConvertXToMeter(b->Easting()) - x0;
        const double y0 = u.ConvertYToMeter(a->Northing()), dy = u.ConvertYToMeter(b->Northing()) - y0;
        const double z0 = u.ConvertZToMeter(a->Elevation()), dz = u.ConvertZToMeter(b->Elevation()) - z0;
        // The strict comparison leaves out a point that would fall on the end vertex: with length
        // 8 and distance 4 only the one at 4 m is added, as the end is added separately. A segment
        // of zero length never enters the loop, so the division by length is not reached.
        // Multiplying k avoids the rounding drift of a running sum.
        for (long long k = 1; length > double(k) * ADistance; ++k) {
            const double t = double(k) * ADistance / length;
            ACoords->AddNew(u.ConvertXToActualUnit(x0 + dx * t), u.ConvertYToActualUnit(y0 + dy * t),
                            u.ConvertZToActualUnit(z0 + dz * t), 0.0);
        }
    }
    // The loop adds only the start of each segment, so the final vertex is still missing here.
    // This also handles a polyline of one point, for which the loop does not run.
    const TqmCoord *last = APolyline.GetItem(n - 1);
    ACoords->AddNew(last->Easting(), last->Northing(), last->Elevation(), 0.0);
}

void TObjHandlingUtils::RefreshProfiles()
{
    if (!WizardLookupManager())
        return;
    const std::vector<TekKvFenceProfile *> profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    if (!profiles.empty()) {
        // The text is shown as soon as the project has a profile, even if none of the profile
        // windows is visible.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowStatusText(QStringLiteral("Refreshing all profile windows"));
        for (TekKvFenceProfile *p : profiles)
            if (p->GetProfileWindowVisible())
                p->RefreshProfileWindow();
    }
    // Handles the events that are pending, such as repaints, before returning. Other handlers may
    // therefore run inside this call, and a caller must not rely on the program's state being
    // unchanged after it.
    QCoreApplication::processEvents();
}

void TObjHandlingUtils::EnableDisableOpenProfiles(bool AEnable)
{
    if (!WizardLookupManager())
        return;
    // The slot is called by name through the meta-object system, so the window's own class need
    // not be known here. The direct connection runs it at once, so all visible windows have
    // changed state when the method returns.
    for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>())
        if (p->GetProfileWindowVisible() && p->ProfileWindow())
            QMetaObject::invokeMethod(p->ProfileWindow(), "setEnabled", Qt::DirectConnection, Q_ARG(bool, AEnable));
}

// AClass takes part in the search, so it decides which object is meant when the name alone is not
// enough. An unknown name changes nothing and refreshes nothing.
void TObjHandlingUtils::SetVisibility(bool AVisible, const QString &AObjectName, const TObjectClassTest &AClass)
{
    TekKalvoraManager *m = WizardLookupManager();
    if (!m)
        return;
    TekKvObject *o = TekKalvoraManager::GetKvObject(AObjectName, AClass);
    if (!o)
        return;
    // The object changes first and the manager, viewer and tree follow, so each of them sees the
    // new state.
    o->SetVisible(AVisible);
    m->ObjectVisibleChanged(o);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
    m->RefreshTree();
}

void TObjHandlingUtils::FillTDVList(TObjectList &AList, bool AClearList)
{
    WizardLookupFill<TekKvTDVModels>(AList, AClearList, [](TekKvObject *o) { return o->Online() && o->Enabled(); });
}

// Unlike the other lists this one is always cleared first. It asks for a visible window but does
// not test whether the profile is enabled.
void TObjHandlingUtils::FillOpenProfileList(TObjectList &AList)
{
    WizardLookupFill<TekKvFenceProfile>(
        AList, true, [](TekKvFenceProfile *p) { return p->Online() && p->GetProfileWindowVisible(); });
}

void TObjHandlingUtils::FillGrid3DListColorScaleMode(TObjectList &AList, bool AWithColorScale, bool AClearList)
{
    WizardLookupFill<TekKvGrid3D>(AList, AClearList, [AWithColorScale](TekKvGrid3D *g) {
        // Discrete grids are left out only when a colour scale is asked for; otherwise both kinds
        // are listed.
        return g->Online() && g->Enabled() && (!AWithColorScale || !g->Discrete());
    });
}

// Every call passes false for clearing, so the three groups are appended one after another and the
// caller's earlier entries stay. Passing true in a later call would drop the groups before it.
void TObjHandlingUtils::FillColorScaleObjectList(TObjectList &AList)
{
    FillODVList(AList, false);
    FillTDVList(AList, false);
    FillGrid3DListColorScaleMode(AList, true, false);
}
