/*
 * Connects the grid adjustment and grid math engines to the open scene and to the project file.
 * Surfaces marked adjustable are first collected into a list of grid files. Once the adjusted
 * files exist, result surfaces are created or reused for them, and difference and isopach grids
 * are made from the same files. Each of these steps ends by refreshing what the scene draws from
 * the files written. A second controller computes area, volume and thickness between two named
 * surfaces and writes no grid. Both controllers exist once per program, and their settings travel
 * through handlers registered with the project filer.
 */
#include "kvGridToolsProject.h"

#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFenceCommands.h"
#include "kvFenceRegion.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvSource.h"
#include "kvFilerEditor.h"
#include "kvClassRegistry.h"
#include "kvKalvoraManager.h"
#include "kvSceneInterfaces.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QFileInfo>

namespace {

// SaveXML and LoadXML share this node name, so changing it would leave the node of already saved
// projects unfound.
const QString kGridAdjustmentController = QStringLiteral("GridAdjustmentController");

// The file's path without its extension.
QString gtpWithoutExtension(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    // The suffix is what follows the last dot of the file's name, and the extra 1 takes the dot
    // itself. "C:/g/top.grd" loses 3 + 1 characters and becomes "C:/g/top", while a dot in a
    // folder name is left alone because the suffix is then empty.
    return fi.suffix().isEmpty() ? AFileName : AFileName.left(AFileName.size() - fi.suffix().size() - 1);
}

} // namespace

// ---- Grid adjustment controller ---------------------------------------------------------

TekKalvoraGridAdjustmentController::TekKalvoraGridAdjustmentController()
    : FGTAdjustController(std::make_unique<TekGTAdjustController>()),
      FGTMathController(std::make_unique<TekGTMathController>())
{
}

void TekKalvoraGridAdjustmentController::ClearGridInfos()
{
    // The matrix lets go of the grids before they are freed.
    FGTAdjustController->AdjustSettings()->ClearAdjustGridInfos();
    // Any pointer to an item of these lists is dangling from here on, since each list owns its
    // items.
    FGridInfosAdjust.Clear();
    FGridInfosDiff.Clear();
    FGridInfosIsopach.Clear();
}

namespace {

// The path of the online Surfer or ArcInfo ASCII grid file a surface draws; empty for any other source.
QString gtpSurfaceGridFile(const TekKvSurface *ASurface)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    auto *ds = m ? dynamic_cast<TekKvDatasetGrid *>(m->GetDataset(ASurface->GridDatasetName())) : nullptr;
    TekKvSource *src = ds ? ds->GetSource() : nullptr;
    // A null dataset also gives a null src, so this test must come first: it keeps GetOnLine from
    // being called on a null ds.
    if (!src || !ds->GetOnLine())
        return QString();
    const TekKvSourceSubType t = src->SourceSubType();
    if (t != TekKvSourceSubType::sstFileGRD && t != TekKvSourceSubType::sstFileASC)
        return QString();
    return src->Source();
}

// Does nothing while the program has no global object or no manager, so callers need not check for
// them.
void gtpObjectChanged(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(AObject);
}

void gtpRefreshTree()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

} // namespace

// Rebuilds the list of adjustable grids from the scene. Afterwards the rows of the settings matrix
// have no grid until they are linked again, and ExecuteIsopach skips rows without one.
void TekKalvoraGridAdjustmentController::CollectAdjustGridInfos()
{
    FGTAdjustController->AdjustSettings()->ClearAdjustGridInfos();
    FGridInfosAdjust.Clear();
    const std::vector<TekKvSurface *> surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    // Walked from last to first, so the list holds the reverse of the manager's order.
    // CreateAdjustedSurfaces relies on this when it inserts each new surface at the front.
    for (auto it = surfaces.rbegin(); it != surfaces.rend(); ++it) {
        TekKvSurface *s = *it;
        if (!s->Adjustable)
            continue;
        const QString file = gtpSurfaceGridFile(s);
        if (file.isEmpty())
            continue;
        TekGTGridInfoAdjust *info = FGridInfosAdjust.Add();
        info->DisplayName = s->DisplayName();
        info->FileNameSrc = file;
        // The cast to TekKvObject comes before the conversion to void* because
        // CreateAdjustedSurfaces casts back to exactly that type; another type here could give a
        // wrong address. The surface is not owned and must still exist when that method runs.
        info->OwnerObject = static_cast<TekKvObject *>(s);
    }
}

// Puts a result surface into the scene for each adjusted grid file. Results go into a sibling of
// the source surface's group, named after the group plus PostfixAdjust. A surface that fails is
// skipped and the loop goes on with the others.
void TekKalvoraGridAdjustmentController::CreateAdjustedSurfaces()
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    QStringList files;
    for (int i = 0; i < FGridInfosAdjust.Count(); ++i) {
        const TekGTGridInfoAdjust *info = FGridInfosAdjust.Items(i);
        if (!QFileInfo::exists(info->FileNameDst) || !info->OwnerObject)
            continue;
        auto *surface = dynamic_cast<TekKvSurface *>(static_cast<TekKvObject *>(info->OwnerObject));
        auto *group = surface ? dynamic_cast<TekKvObject *>(surface->Parent()) : nullptr;
        auto *parent = group ? dynamic_cast<TekKvObject *>(group->Parent()) : nullptr;
        // The result group is inserted beside the source group, so the source group needs a parent
        // of its own. A surface directly under the scene's root has none that could take it.
        if (!surface || !parent || (scene && group == scene->KvRootObject())) {
            AskUser(QStringLiteral("All surfaces for adjustment must be located in group nodes"), TMsgDlgType::mtError,
                    {TMsgDlgBtn::mbOK});
            continue;
        }
        const QString groupName = group->DisplayName() + PostfixAdjust;
        // The search finds the group made for an earlier surface or in an earlier run, so the
        // surfaces of one source group share one result group.
        TekKvObject *resultGroup = TekKalvoraManager::GetKvObject(groupName, {}, parent);
        if (!resultGroup) {
            resultGroup = CreateKvObjectByClassName(QStringLiteral("TekKvObject"), parent);
            if (!resultGroup)
                continue;
            resultGroup->SetDisplayName(groupName);
            parent->Insert(parent->IndexOfChild(group), resultGroup);
            gtpRefreshTree();
        }
        const QString name = surface->DisplayName() + PostfixAdjust;
        TekKvSurface *result = nullptr;
        // Name and file must both match. A surface of the right name that draws another file is
        // not taken for the result, and a new one is created beside it.
        for (int c = 0; c < resultGroup->Count() && !result; ++c)
            if (auto *candidate = dynamic_cast<TekKvSurface *>(resultGroup->Children(c));
                candidate && candidate->DisplayName().compare(name, Qt::CaseInsensitive) == 0
                && QFileInfo(gtpSurfaceGridFile(candidate)) == QFileInfo(info->FileNameDst))
                result = candidate;
        // Without the Adjusted flag no surface is created, but one found above is still refreshed,
        // because its file exists.
        if (!result && info->Adjusted) {
            QString error;
            result = CreateSurfaceFromGridFile(info->FileNameDst, name, resultGroup, &error);
            if (!result) {
                AskUser(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                continue;
            }
            // The settings are copied first, so that the name and flags set below are not
            // overwritten by those of the source.
            result->AssignSettings(surface);
            result->SetDisplayName(name);
            result->ProLineStyle = 1;
            // Keeps the result out of the next CollectAdjustGridInfos, which would otherwise offer
            // it as a source to adjust again.
            result->Adjustable = false;
            // Shaded only where the graphics hardware has the texture units for it.
            const TekKalvoraGlobal *g = KalvoraGlobal();
            result->SetShading(g && g->TextureUnits() >= 4);
            // Moves the new surface to the front of its group. Surfaces the manager lists as A, B,
            // C are collected as C, B, A, and inserting each at 0 restores A, B, C.
            resultGroup->Remove(result, true);
            resultGroup->Insert(0, result);
        }
        if (result)
            files << info->FileNameDst;
    }
    gtpRefreshTree();
    RefreshSurfacesOfFiles(files);
}

// Reloads each surface that draws one of the files, then brings map layers and profile windows up
// to date. Paths are compared as QFileInfo, so two spellings of one path can still match.
void TekKalvoraGridAdjustmentController::RefreshSurfacesOfFiles(const QStringList &AFileNames)
{
    if (AFileNames.isEmpty())
        return;
    std::vector<TekKvSurface *> hit;
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>()) {
        const QString file = gtpSurfaceGridFile(s);
        if (file.isEmpty())
            continue;
        for (const QString &f : AFileNames)
            if (QFileInfo(file) == QFileInfo(f)) {
                hit.push_back(s);
                // Stops at the first match, so a surface is listed once even when a file name
                // occurs twice.
                break;
            }
    }
    // All surfaces reload before the first change is announced, so whatever reacts to a change
    // finds new data in the others too.
    for (TekKvSurface *s : hit)
        s->RefreshData();
    for (TekKvSurface *s : hit) {
        s->SetEditorBlocked(true);
        gtpObjectChanged(s);
    }
    // The maps' layers drawn from the files and the open profiles follow.
    for (TekKvObject *o : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
        if (auto *map = dynamic_cast<IekKvMap *>(o))
            for (const QString &f : AFileNames)
                map->UpdateExternalLayers(f);
    RefreshAllProfileWindows();
}

// Writes one difference grid per adjusted grid. It uses the collected list and needs both files on
// disk; grids lacking either are left out.
bool TekKalvoraGridAdjustmentController::ExecuteDifference(bool AShowOverwriteMsg)
{
    if (!IsActiveDiff || !IsReadyDiff())
        return false;
    FGridInfosDiff.Clear();
    for (int i = 0; i < FGridInfosAdjust.Count(); ++i) {
        const TekGTGridInfoAdjust *info = FGridInfosAdjust.Items(i);
        if (!QFileInfo::exists(info->FileNameSrc) || !QFileInfo::exists(info->FileNameDst))
            continue;
        TekGTGridInfoMath *job = FGridInfosDiff.Add();
        // The adjusted grid is the first operand and the source the second, so a node moved from
        // 100 up to 103 gives 3 and a lowered node gives a negative value.
        job->FileNameSrc1 = info->FileNameDst;
        job->FileNameSrc2 = info->FileNameSrc;
        job->FileNameBase = info->FileNameSrc;
    }
    // Surfaces and map layers drawn from difference files of an earlier run
    // show the new ones.
    FGTMathController->OnAfterExecute = [this](TekGTMathEngine *) {
        // The math controller is shared with ExecuteIsopach, so each run sets its own handler
        // before Execute. The handler reads the member list, which must therefore stay filled
        // until Execute has returned.
        QStringList made;
        for (int i = 0; i < FGridInfosDiff.Count(); ++i)
            if (QFileInfo::exists(FGridInfosDiff.Items(i)->FileNameDst))
                made << FGridInfosDiff.Items(i)->FileNameDst;
        RefreshSurfacesOfFiles(made);
    };
    const bool ok =
        FGTMathController->Execute(&FGridInfosDiff, TekGridMathOperation::gmoSubtract, PostfixDiff, AShowOverwriteMsg);
    if (!ok)
        FGridInfosDiff.Clear();
    return ok;
}

// Writes a thickness grid for each pair of neighbouring rows in the settings matrix. It works from
// the rows and their linked grids, not from the collected list, because the rows hold the stack
// order.
bool TekKalvoraGridAdjustmentController::ExecuteIsopach(bool AShowOverwriteMsg)
{
    if (!IsActiveIsopach || !IsReadyIsopach())
        return false;
    FGridInfosIsopach.Clear();
    const TekGTAdjustSettings *s = FGTAdjustController->AdjustSettings();
    // Starts at 1 because each row is paired with the one above it: rows 0, 1, 2 give the pairs
    // 0-1 and 1-2, and a single row gives none.
    for (int r = 1; r < s->Count(); ++r) {
        const TekGTGridInfoAdjust *up = s->Items(r - 1)->GridInfo();
        const TekGTGridInfoAdjust *low = s->Items(r)->GridInfo();
        if (!up || !low || !QFileInfo::exists(up->FileNameDst) || !QFileInfo::exists(low->FileNameDst))
            continue;
        TekGTGridInfoMath *job = FGridInfosIsopach.Add();
        // Upper minus lower: nodes at 100 and 80 give a thickness of 20.
        job->FileNameSrc1 = up->FileNameDst;
        job->FileNameSrc2 = low->FileNameDst;
        // Only the postfix at the end of the file's name is taken off (folders keep their names).
        QString base = gtpWithoutExtension(low->FileNameDst);
        // With "_adj" as PostfixAdjust, "sand_adj.grd" gives the base "sand.grd", so the isopach
        // is named after the lower grid without the adjustment postfix.
        if (base.endsWith(PostfixAdjust, Qt::CaseInsensitive))
            base.chop(PostfixAdjust.size());
        job->FileNameBase = base + QStringLiteral(".grd");
    }
    // Two pairs that would write the same isopach file are refused.
    for (int i = 0; i < FGridInfosIsopach.Count(); ++i)
        for (int k = i + 1; k < FGridInfosIsopach.Count(); ++k)
            if (TekGTMathEngine::GetDestinationName(FGridInfosIsopach.Items(i)->FileNameBase, PostfixIsopach)
                    .compare(
                        TekGTMathEngine::GetDestinationName(FGridInfosIsopach.Items(k)->FileNameBase, PostfixIsopach),
                        Qt::CaseInsensitive)
                == 0) {
                AskUser(
                    QStringLiteral("Two isopach grids would be written to the same file:\n\n")
                        + TekGTMathEngine::GetDestinationName(FGridInfosIsopach.Items(i)->FileNameBase, PostfixIsopach),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                FGridInfosIsopach.Clear();
                return false;
            }
    FGTMathController->OnAfterExecute = [this](TekGTMathEngine *) {
        QStringList made;
        for (int i = 0; i < FGridInfosIsopach.Count(); ++i)
            if (QFileInfo::exists(FGridInfosIsopach.Items(i)->FileNameDst))
                made << FGridInfosIsopach.Items(i)->FileNameDst;
        RefreshSurfacesOfFiles(made);
    };
    const bool ok = FGTMathController->Execute(&FGridInfosIsopach, TekGridMathOperation::gmoSubtract, PostfixIsopach,
                                               AShowOverwriteMsg);
    if (!ok)
        FGridInfosIsopach.Clear();
    return ok;
}

void TekKalvoraGridAdjustmentController::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const
{
    QDomElement node = AXMLDocument.createElement(kGridAdjustmentController);
    AParentNode.appendChild(node);
    XMLWriteBool(node, QStringLiteral("IsActiveDiff"), IsActiveDiff);
    XMLWriteBool(node, QStringLiteral("IsActiveIsopach"), IsActiveIsopach);
    XMLWriteString(node, QStringLiteral("PostfixAdjust"), PostfixAdjust);
    XMLWriteString(node, QStringLiteral("PostfixDiff"), PostfixDiff);
    XMLWriteString(node, QStringLiteral("PostfixIsopach"), PostfixIsopach);
    FGTAdjustController->SaveXML(AXMLDocument, node);
    FGTMathController->SaveXML(AXMLDocument, node);
}

// Each current value is passed as the default for its entry. When the whole node is missing, the
// method returns before the two inner controllers are asked to load.
void TekKalvoraGridAdjustmentController::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode)
{
    const QDomElement node = XMLFindChildNode(AParentNode, kGridAdjustmentController);
    if (node.isNull())
        return;
    IsActiveDiff = XMLReadBool(node, QStringLiteral("IsActiveDiff"), IsActiveDiff);
    IsActiveIsopach = XMLReadBool(node, QStringLiteral("IsActiveIsopach"), IsActiveIsopach);
    PostfixAdjust = XMLReadString(node, QStringLiteral("PostfixAdjust"), PostfixAdjust);
    PostfixDiff = XMLReadString(node, QStringLiteral("PostfixDiff"), PostfixDiff);
    PostfixIsopach = XMLReadString(node, QStringLiteral("PostfixIsopach"), PostfixIsopach);
    FGTAdjustController->LoadXML(AXMLDocument, node);
    FGTMathController->LoadXML(AXMLDocument, node);
}

// ---- Grid difference controller ---------------------------------------------------------

void TekKalvoraGridDifferenceController::Execute()
{
    // Cleared before the checks, so every early return leaves zeros and not the figures of an
    // earlier pair.
    FArea = FVolume = FThickness = 0;
    const kv::TWaitCursor busy;
    // The filter makes the lookup pass over an object of another type that happens to bear the
    // surface's name.
    auto isSurface = [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; };
    auto *top = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(SurfaceNameTop, isSurface));
    auto *bot = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(SurfaceNameBot, isSurface));
    if (!top || !bot)
        return;
    TqmCoords polygon(true);
    if (RegionActive) {
        auto *region = dynamic_cast<TekKvFenceRegion *>(TekKalvoraManager::GetKvObject(
            RegionName, [](TekKvObject *o) { return dynamic_cast<TekKvFenceRegion *>(o) != nullptr; }));
        if (region)
            for (int i = 0; i < region->FenceNodes()->Count(); ++i) {
                const TqmCoord *c = region->FenceNodes()->GetItem(i);
                // Only the plan position matters for the outline, so the height is set to 0.
                polygon.AddNew(c->Easting(), c->Northing(), 0);
            }
    }
    if (!top->Grid() || !bot->Grid())
        return;
    // An outline needs at least 3 nodes. With fewer, with the region switched off or with its name
    // not found, null is passed and no outline limits the calculation.
    TGrid::GetDifferenceVolume(top->Grid(), bot->Grid(), polygon.Count() >= 3 ? &polygon : nullptr, FArea, FVolume,
                               FThickness);
}

// Writes straight into the given node without one of its own, so these entry names must stay
// distinct from whatever else is stored there.
void TekKalvoraGridDifferenceController::SaveXML(QDomDocument &, QDomElement AParentNode) const
{
    XMLWriteString(AParentNode, QStringLiteral("SurfaceNameTop"), SurfaceNameTop);
    XMLWriteString(AParentNode, QStringLiteral("SurfaceNameBot"), SurfaceNameBot);
    XMLWriteBool(AParentNode, QStringLiteral("RegionActive"), RegionActive);
    XMLWriteString(AParentNode, QStringLiteral("RegionName"), RegionName);
}

void TekKalvoraGridDifferenceController::LoadXML(const QDomDocument &, const QDomElement &AParentNode)
{
    SurfaceNameTop = XMLReadString(AParentNode, QStringLiteral("SurfaceNameTop"), SurfaceNameTop);
    SurfaceNameBot = XMLReadString(AParentNode, QStringLiteral("SurfaceNameBot"), SurfaceNameBot);
    RegionActive = XMLReadBool(AParentNode, QStringLiteral("RegionActive"), RegionActive);
    RegionName = XMLReadString(AParentNode, QStringLiteral("RegionName"), RegionName);
}

// ---- The program's instances --------------------------------------------------------------

TekKalvoraGridAdjustmentController *KvGridAdjustmentController()
{
    // Built on the first call and kept until the program ends. Callers get a plain pointer and
    // must not delete it.
    static const auto instance = std::make_unique<TekKalvoraGridAdjustmentController>();
    return instance.get();
}

TekKalvoraGridDifferenceController *KvGridDifferenceController()
{
    static const auto instance = std::make_unique<TekKalvoraGridDifferenceController>();
    return instance.get();
}

// Registers the save and load handlers of both controllers. It has to run before a project is
// saved or opened, or these sections take no part.
void InstallGridToolsProjectSections()
{
    TekProjectSectionHandler adjust;
    adjust.Save = [](QDomDocument &doc, QDomElement &root, QStringList &) {
        // The controller is fetched when the handler runs, not when it is registered, so
        // installing the handlers creates neither controller.
        KvGridAdjustmentController()->SaveXML(doc, root);
    };
    adjust.Load = [](QDomDocument &doc, const QDomElement &root, QChar) {
        KvGridAdjustmentController()->LoadXML(doc, root);
    };
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psGridAdjustment, std::move(adjust));
    TekProjectSectionHandler difference;
    difference.Save = [](QDomDocument &doc, QDomElement &root, QStringList &) {
        KvGridDifferenceController()->SaveXML(doc, root);
    };
    difference.Load = [](QDomDocument &doc, const QDomElement &root, QChar) {
        KvGridDifferenceController()->LoadXML(doc, root);
    };
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psGridDifference, std::move(difference));
}
