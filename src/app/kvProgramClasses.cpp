#include "kvProgramClasses.h"
#include "kvMainForm.h"
#include "kvCapabilities.h"
#include "kvGridAdjustView.h"
#include "kvGridToolsProject.h"
#include "kvSelectObjects.h"
#include "kvAppDialogs.h"
#include "kvPortalLogin.h"

#include "kvAddDataWizard.h"
#include "kvModelDBExport.h"
#include "kvDatasetSegy.h"
#include "kvErrors.h"
#include "kvKalvoraSettings.h"
#include "kvBaseProject.h"
#include "kvCylinders.h"
#include "kvPseudoWell.h"
#include "kvPseudoWellsForm.h"
#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvEditor.h"
#include "kvFence.h"
#include "kvFenceRegion.h"
#include "kvFenceProfileEditor.h"
#include "kvFenceRegionEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileSegy.h"
#include "kvGSLibInterpolators.h"
#include "kvGlobalEditor.h"
#include "kvGrid3D.h"
#include "kvGrid3DEditWindows.h"
#include "kvGrid3DEditor.h"
#include "kvGrid3DEyeDropEditor.h"
#include "kvGridEditLog.h"
#include "kvInterpolation.h"
#include "kvInterpolationResults.h"
#include "kvInterpolationRuns.h"
#include "kvInterpolationSources.h"
#include "kvInterpolationWizard.h"
#include "kvGridEditorForm.h"
#include "kvExtentFrame.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvLocationSearch.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvLightSource.h"
#include "kvLogChart.h"
#include "kvGraphs.h"
#include "kvGraphsUi.h"
#include "kvDecorationObjects.h"
#include "kvFreeform.h"
#include "kvFreeformEditors.h"
#include "kvFreeformLayer.h"
#include "kvVectorTheme.h"
#include "kvVectorThemeEditor.h"
#include "kvDecorationUi.h"
#include "kvLogs.h"
#include "kvTDVModels.h"
#include "kvTDVModelsEditor.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvMovement.h"
#include "kvODVModelInspector.h"
#include "kvODVModelsEditor.h"
#include "kvLogsEditor.h"
#include "kvWellsEditor.h"
#include "kvAttributeGroup.h"
#include "kvODVModels.h"
#include "kvObjectEditor.h"
#include "kvObjectEditors.h"
#include "kvSceneUiWidgets.h"
#include "kvSegySectionPlotHost.h"
#include "kvSmallForms.h"
#include "kvSqlConnection.h"
#include "kvStartupLoad.h"
#include "kvToolboxHandOver.h"
#include "qmRegistry.h"
#include "kvSubObjectPlanes.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvMaterialEditor.h"
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "kvKalvoraTools.h"
#include "qmSpatialIndex.h"
#include "kvSurfaceEditor.h"
#include "kvSurfaceTimeSeries.h"
#include "kvSurfaceTimeSeriesEditor.h"
#include "kvWells.h"
#include "kvVoxelSelectors.h"
#include "kvVoxels.h"
#include "kvVoxelsEditor.h"
#include "kvVoxelsEditorForm.h"
#include "kvVoxelsDataForms.h"
#include "kvVoxelsEyeDropEditor.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsEditorForm.h"
#include "kvXYZPointsPropertyForm.h"
#include "kvChem5PropertyForm.h"
#include "qmGrid.h"
#include "kvAnimation.h"
#include "qmTypes.h"

#include <algorithm>
#include <QApplication>

namespace {
// The modelling program's answers to what the scene asks of its windows: the
// scene's windows, and the 3D viewer's camera for the flights.
class TekKvProgramSceneUi final : public TekKvSceneWidgets
{
public:
    void FlyTo(double AEasting, double ANorthing, double AElevation) override
    {
        TekKalvoraGlobal *g = KalvoraGlobal();
        if (TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr)
            if (TekKvCamera *camera = viewer->KvCamera())
                camera->FlyToTarget(AEasting, ANorthing, AElevation, 100, true, 1, true);
    }
    // The main viewer renders when the rendering buffer is its own.
    std::optional<bool> RenderingMainView() override
    {
        TekKalvoraGlobal *g = KalvoraGlobal();
        return g && g->KalvoraViewer() && g->RenderingBuffer() == &g->KalvoraViewer()->Buffer();
    }
    // Emptying the scene first unbinds the camera of the current viewer.
    void ReleaseViewerCamera(TekKalvoraViewer *AViewer) override
    {
        if (AViewer)
            AViewer->SetKvCamera(nullptr);
    }
    void RepaintViewer(TekKalvoraViewer *AViewer) override
    {
        if (AViewer)
            AViewer->update();
    }
    // Scene changes made outside a command: the main window refreshes its
    // commands once the current event is done.
    void PostCommandStateUpdate() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *main = qobject_cast<TfMain *>(w))
                // Dropped when the window goes first (it is the context).
                QMetaObject::invokeMethod(
                    main, [main] { main->EnableDisable(true); }, Qt::QueuedConnection);
    }
};

struct TekKvProgramSceneUiInstall
{
    TekKvProgramSceneUi Ui;
    ~TekKvProgramSceneUiInstall()
    {
        if (SceneUi() == &Ui)
            SetSceneUi(nullptr);
    }
};
} // namespace

void RegisterProgramClasses()
{
    static TekKvProgramSceneUiInstall sceneUi;
    SetSceneUi(&sceneUi.Ui);
    RegisterBaseKvObjectClasses();
    RegisterCameraKvObjectClasses();
    RegisterLightKvObjectClasses();
    RegisterMovementKvObjectClasses();
    RegisterAnimationKvObjectClasses();
    RegisterMapKvObjectClasses();
    RegisterFenceKvObjectClasses();
    RegisterSegyProfileKvObjectClasses();
    InstallSegyProfileUi();
    // The portal client asks again through its login dialog when a login is refused.
    InstallPortalLoginUi();
    // The model database export wizard and the Add Data wizard's model import.
    InstallModelDatabaseTransfer();
    // The scene extent editor of a map window searches places in the map's coordinate system.
    TfKalvoraExtentEditor::SetLocationSearch(
        [](TfKalvoraExtentEditor &AEditor, int AMapEpsg) { AddLocationSearch(AEditor, AMapEpsg); });
    // The Add Data wizard makes SEG-Y profiles of the SEG-Y datasets it adds.
    TfKalvoraAddDataWizard::SegyProfileMaker() = [](TekKvObject *, const QString &ADatasetName,
                                                    const TfKalvoraAddDataWizard::TBeforeRead &ABeforeRead) {
        bool read = false;
        TekKvFenceProfileSegy *p = CreateSegyProfile(
            ADatasetName, ADatasetName,
            [&ABeforeRead](TekKvFenceProfileSegy *AProfile) {
                if (ABeforeRead)
                    ABeforeRead(AProfile);
            },
            &read);
        // Traces all at one place (the coordinate columns read hold no
        // positions, all zero) make no line, inside the scene extent or not.
        const TekKvDatasetSegy *ds = p ? p->SegyDataset() : nullptr;
        const TqmExtent e = ds ? ds->ExtentSource() : TqmExtent();
        bool onePlace = e.MinX() == e.MaxX() && e.MinY() == e.MaxY();
        double placeX = e.MinX(), placeY = e.MinY();
        if (p && p->SegyNodes().Count() > 1) {
            const TqmCoord *first = p->SegyNodes().First();
            placeX = first->Easting();
            placeY = first->Northing();
            onePlace = std::all_of(p->SegyNodes().begin(), p->SegyNodes().end(), [first](const TqmCoord *c) {
                return c->Easting() == first->Easting() && c->Northing() == first->Northing();
            });
        }
        if (read && p && (onePlace || p->SegyNodes().Count() == 0)) {
            // No trace could be placed in the scene: say why rather than open
            // an empty profile.
            if (onePlace)
                throw kv::EKvError(
                    QStringLiteral("The traces of the SEG-Y file carry no coordinates (every trace lies at %1, %2), so "
                                   "the profile cannot be placed. When the other coordinate columns of the traces hold "
                                   "the positions, choose them (\"Group X and Group Y\" or \"Source X and Source "
                                   "Y\") with \"SEGY Source Setting...\" on the source settings page.")
                        .arg(placeX, 0, 'f', 2)
                        .arg(placeY, 0, 'f', 2));
            throw kv::EKvError(QStringLiteral("The SEG-Y line (X %1 - %2, Y %3 - %4) lies outside the scene extent.\r")
                                   .arg(e.MinX(), 0, 'f', 2)
                                   .arg(e.MaxX(), 0, 'f', 2)
                                   .arg(e.MinY(), 0, 'f', 2)
                                   .arg(e.MaxY(), 0, 'f', 2)
                               + SceneExtentMoveAdvice());
        }
        return read ? static_cast<TekKvObject *>(p) : nullptr;
    };
    RegisterXYZPointsKvObjectClasses();
    // The statistics form of the points an interpolation job holds.
    // Kriging jobs run through the geostatistics programs.
    InstallKrigingInterpolators();
    // Interpolation results become surfaces.
    InstallInterpolationResultObjects();
    // "Interpolate..." and the re-interpolations open the interpolation wizard.
    InstallInterpolationWizard();
    // Grid edit sessions of surfaces open the grid editor window.
    InstallGridEditorForm();
    // Point editing: its windows and dialogs, the session log, and the
    // regions and surfaces it looks up by name.
    InstallXYZPointsEditing();
    // "Properties..." of point sets; pointing at a document picture moves
    // the insert position of the set being edited.
    InstallXYZPointsPropertyForm();
    InstallChem5PropertyForm();
    InstallPlaneDocPointInsert();
    {
        TekXYZPointEditServices s = TekKvXYZPoints::EditServices();
        // Where points are fitted or draped onto a surface, its grid answers.
        TekKvXYZPoints::SetSurfaceElevationQuery(
            [](TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation) {
                auto *surface = dynamic_cast<TekKvSurface *>(ASurface);
                return surface && surface->ElevationAt(AEasting, ANorthing, AElevation);
            });
        // "Select Objects" with every surface, one pick.
        KvObjectEditors().RegisterPartOf<TekXYZPointsDialogRequest>(
            TekXYZPointsDialogRequest::SelectSurfaceKey(),
            [](TekXYZPointsDialogRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
                auto *dialog = new TfKvSelectObjectsEditor(QApplication::activeWindow());
                for (TekKvSurface *o : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
                    dialog->Objects()->Add(o);
                dialog->SetAllowMultiSelect(false);
                QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, ARequest] {
                    ARequest->Surface =
                        dialog->SelectedObjects()->Count() == 1 ? dialog->SelectedObjects()->GetItem(0) : nullptr;
                });
                return dialog;
            });
        // 2D kriging has no local run.
        s.InterpLocalPossible = [](TekKvXYZPoints *ASet) {
            IekKvInterpolation *src = InterpolationSourceOf(ASet);
            TekKalvoraInterpolation *ip = src ? src->InterpInterpolation() : nullptr;
            return !ip || ip->InterpolationType != TekInterpolationType::it2DKriging;
        };
        // Local re-interpolation after point edits: the partial extent is the
        // changed positions (and those before a move) widened by one search
        // radius; the points within two radii are interpolated into it.
        s.InterpLocal = [](TekKvXYZPoints *ASet, const TekXYZPointEditLogData &AEntry) {
            IekKvInterpolation *src = InterpolationSourceOf(ASet);
            TekKalvoraInterpolation *ip = src ? src->InterpInterpolation() : nullptr;
            if (!ip)
                return false;
            double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
            auto grow = [&](double x, double y) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            };
            for (int k = 0; k < AEntry.LogEntryPoints.Count(); ++k) {
                const TekKvEditLogEntryPoint &p = AEntry.LogEntryPoints.Items(k);
                grow(p.Easting, p.Northing);
                grow(p.Easting - p.EastingDiff, p.Northing - p.NorthingDiff);
            }
            ASet->EditGatherMargin();
            const TqmExtent partial(x0 - ip->SearchRadX, x1 + ip->SearchRadX, y0 - ip->SearchRadY, y1 + ip->SearchRadY);
            if (!partial.Populated2D())
                return false;
            const TqmExtent search(partial.MinX() - ip->SearchRadX, partial.MaxX() + ip->SearchRadX,
                                   partial.MinY() - ip->SearchRadY, partial.MaxY() + ip->SearchRadY);
            ip->PartialUpdate = true;
            ip->PartialExtent = partial;
            TqmCoords *coords = ip->Coords();
            coords->Clear();
            for (int i = 0; i < ASet->PointCount(); ++i) {
                const TekXYZPoint &p = ASet->Point(i);
                if (p.Easting >= search.MinX() && p.Easting <= search.MaxX() && p.Northing >= search.MinY()
                    && p.Northing <= search.MaxY())
                    coords->AddNew(p.Easting, p.Northing, p.Elevation, p.Elevation);
            }
            // The source's points around the edited extent, within the search extent.
            if (TqmCoords *margin = ip->CoordsMargin()) {
                margin->Clear();
                if (ASet->CoordsMargin()->Count() > 0) {
                    TqmCoords inSearch(false);
                    ASet->CoordsMarginOcTree()->GetCoords(&search, &inSearch);
                    for (TqmCoord *c : inSearch)
                        margin->AddNew(c->Easting(), c->Northing(), c->Elevation(), c->Elevation());
                }
            }
            return ip->ExecuteLocal();
        };
        s.GatherMargin = [](TekKvXYZPoints *ASet) { GatherPointSetMargin(ASet); };
        // Profile constraints: the fence profiles by display name, and a
        // profile's polyline with its buffer for the point set (its buffer
        // information brought up to date first).
        // The object manager's list walked from its last profile to its first.
        s.ProfileNames = [] {
            QStringList names;
            const std::vector<TekKvFenceProfile *> profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
            for (auto it = profiles.rbegin(); it != profiles.rend(); ++it)
                if ((*it)->GetOnline() && (*it)->Enabled())
                    names << (*it)->DisplayName();
            return names;
        };
        s.ProfileZone = [](const QString &AName, TekKvObject *AObject, TekXYZProfileZone &AZone) {
            for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>()) {
                if (p->DisplayName() != AName)
                    continue;
                p->UpdateBufferInfos();
                TekKvBufferInfo *info = nullptr;
                int index = -1;
                if (AObject)
                    p->BufferInfosRead()->GetBufferInfo(AObject, info, index);
                AZone.Buffer = info ? info->Buffer() : p->GetDefaultBuffer();
                AZone.Nodes.Assign(p->FenceNodes());
                return true;
            }
            return false;
        };
        // The grid an interpolation replaces should be online before the
        // points that feed it are edited.
        s.InterpDestinationCheck = [](TekKvXYZPoints *ASet) {
            IekKvInterpolation *src = InterpolationSourceOf(ASet);
            TekKalvoraInterpolation *ip = src ? src->InterpInterpolation() : nullptr;
            if (!ip || ip->DestinationMode != TekInterpolationDest::idReplace)
                return true;
            bool online = true;
            if (!ip->ReplaceName.isEmpty()) {
                TekKvObject *grid = nullptr;
                if (ip->Is2D()) {
                    for (TekKvSurface *o : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
                        if (!grid && o->DisplayName() == ip->ReplaceName)
                            grid = o;
                } else {
                    for (TekKvGrid3D *o : TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>())
                        if (!grid && o->DisplayName() == ip->ReplaceName)
                            grid = o;
                }
                if (grid)
                    online = grid->GetOnline();
            }
            if (online)
                return true;
            return AskUser(QStringLiteral("Interpolation destination grid (\"") + ip->ReplaceName
                               + QStringLiteral("\") is not online!\rProceed anyway?"),
                           TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                   == TModalResult::mrYes;
        };
        s.InterpShowWizard = [](TekKvXYZPoints *ASet, bool AFast) {
            IekKvInterpolation *src = InterpolationSourceOf(ASet);
            if (!src)
                return false;
            if (AFast)
                src->InterpShowWizardFast();
            else
                src->InterpShowWizard();
            return true;
        };
        s.InterpReplaceName = [](TekKvXYZPoints *ASet) {
            IekKvInterpolation *src = InterpolationSourceOf(ASet);
            TekKalvoraInterpolation *ip = src ? src->InterpInterpolation() : nullptr;
            return ip ? ip->ReplaceName : QString();
        };
        TekKvXYZPoints::SetEditServices(std::move(s));
    }
    // Point sets build and free their shapes only while the main view renders.
    RegisterSurfaceKvObjectClasses();
    RegisterSurfaceTimeSeriesKvObjectClasses();
    InstallSurfaceTimeSeriesEditor();
    InstallSurfaceEditor();
    InstallFenceRegionEditor();
    InstallFenceProfileEditor();
    // The camera and viewer reach surfaces through these services.
    TekKvCameraServices::SurfaceServices surfaces;
    surfaces.ElevationAt = [](TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation) {
        auto *s = dynamic_cast<TekKvSurface *>(ASurface);
        return s && s->ElevationAt(AEasting, ANorthing, AElevation);
    };
    surfaces.GridExtent = [](TekKvObject *ASurface, TqmExtent &AGridExtent) {
        auto *s = dynamic_cast<TekKvSurface *>(ASurface);
        if (!s || !s->Grid() || s->Grid()->Empty())
            return false;
        s->Grid()->GetExtentNodes(&AGridExtent);
        return true;
    };
    surfaces.MarkHeightDataDirty = [](TekKvObject *ASurface) {
        if (auto *s = dynamic_cast<TekKvSurface *>(ASurface))
            s->RefreshGrid();
    };
    TekKvCameraServices::SetSurfaceServices(std::move(surfaces));
    // Grid edits of surfaces go to the edit session's log and are replayed from it.
    static TekGridEditSessionLog gridEditLog;
    TekKvSurface::SetGridEditLog(&gridEditLog);
    TekKvSurface::SetGridEditReplay([](TGrid &AGrid, bool ARedo) {
        TekKvEditLogSession *session = KalvoraEditor() ? KalvoraEditor()->LogSession() : nullptr;
        if (!session)
            return false;
        return ARedo ? GridEditRedo(AGrid, *session, *GridEditor()) : GridEditUndo(AGrid, *session, *GridEditor());
    });
    RegisterGrid3DKvObjectClasses();
    TekKvGrid3D::SetGridEditLog(&gridEditLog);
    InstallGrid3DEditWindows();
    InstallGrid3DEditor();
    TekKvGrid3D::SetGridEditReplay([](TGrid &AGrid, bool ARedo) {
        TekKvEditLogSession *session = KalvoraEditor() ? KalvoraEditor()->LogSession() : nullptr;
        if (!session)
            return false;
        return ARedo ? GridEditRedo(AGrid, *session, *GridEditor()) : GridEditUndo(AGrid, *session, *GridEditor());
    });
    // The grid editor's digitized polygon is the program's digitized point list.
    SetGridEditDigitizedPoints([] {
        std::vector<std::pair<double, double>> points;
        const TqmCoords &coords = SharedDigiCoords().Coords();
        for (int i = 0; i < coords.Count(); ++i)
            points.emplace_back(coords[i]->Easting(), coords[i]->Northing());
        return points;
    });
    // Blend Multiple asks its run parameters in the "Multi Blend Settings" dialog.
    KvObjectEditors().RegisterPartOf<TekMultiBlendRun>(
        TekMultiBlendRun::Key(), [](TekMultiBlendRun *ARun, const TekKvApplyEvent &) -> QObject * {
            auto *dialog = new TTFrmMultiBlendSettings(QApplication::activeWindow());
            QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, ARun] {
                dialog->GetSettings(ARun->SampleFactor, ARun->BlockSize, ARun->BufferPercentage);
            });
            return dialog;
        });
    RegisterVoxelsKvObjectClasses();
    RegisterVoxelsEditor();
    InstallVoxelsEditorForm();
    InstallVoxelsEyeDropEditor();
    InstallVoxelsDataForms();
    RegisterWellsKvObjectClasses();
    RegisterODVModelsKvObjectClasses();
    RegisterCylindersKvObjectClasses();
    RegisterPseudoWellKvObjectClasses();
    InstallCylinderForms();
    RegisterLogsKvObjectClasses();
    // The log pictures are painted by the log charts.
    InstallLogChartsUi();
    RegisterGraphsKvObjectClasses();
    InstallGraphsUi();
    RegisterDecorationKvObjectClasses();
    InstallDecorationUi();
    RegisterFreeformKvObjectClasses();
    RegisterFreeformLayerKvObjectClasses();
    InstallFreeformUi();
    // Vector themes: the class, its dialog, and what waited for them (the
    // grid editor's vector-theme selection, the point import from themes).
    RegisterVectorThemeKvObjectClass();
    InstallVectorThemeUi();
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VectorThemes));
    RegisterTDVModelsKvObjectClasses();
    InstallTDVModelsEditor();
    InstallODVModelsUi();
    InstallODVModelsEditor();
    RegisterAttributeGroupKvObjectClasses();
    InstallWellsEditor();
    InstallLogsEditor();
    TekKvODVModels::SurfaceNormal() = [](const QString &AName, double AEasting, double ANorthing, double ARadius,
                                         osg::Vec3d &ANormal) {
        auto *s = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
            AName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
        if (!s)
            return false;
        const osg::Vec4d n = s->GetNormalAt(AEasting, ANorthing, ARadius);
        ANormal.set(n.x(), n.y(), n.z());
        return true;
    };
    RegisterMapWindowFactory();
    RegisterGeneralSettingsEditor();
    RegisterGroupObjectEditor();
    // Camera elevation changes reach the edit-session manager.
    TekKvCameraServices::SetElevationMovedHandler(EditorElevationMovedHandler());
    // The document planes read their rows from tabular datasets.
    TekSubObjectTableProvider tables;
    tables.GetTable = [](const QString &AName, TekSubObjectTable &ATable) {
        TekKalvoraDatasetManager *m = KalvoraDatasetManager();
        auto *tabular = m ? dynamic_cast<TekKvDatasetTabular *>(m->GetDataset(AName)) : nullptr;
        if (!tabular || !tabular->GetOnLine())
            return false;
        ATable.Data = tabular->GetData(false);
        ATable.FieldNameID = tabular->FieldNameID;
        ATable.FieldNameX = tabular->FieldNameX;
        ATable.FieldNameY = tabular->FieldNameY;
        ATable.FieldNameZ = tabular->FieldNameZ;
        return ATable.Data != nullptr;
    };
    SetSubObjectTableProvider(std::move(tables));
    // The project's interpolation settings, kept in the project document.
    InstallInterpolationMaker();
    // The project's grid tools, saved after the interpolation settings.
    InstallGridToolsProjectSections();
    KvCapabilities().Provide(QString::fromLatin1(kvcap::ProjectGridTools));
    KvCapabilities().Provide(QString::fromLatin1(kvcap::GridAdjustment));
    // The point editor runs the adjustment of the project's surfaces directly.
    KvObjectEditors().RegisterRunOf<QWidget>(
        TekKvObjectEditors::WindowKey(QStringLiteral("TekKalvoraGridAdjustmentController"),
                                      QStringLiteral("ExecuteAdjust")),
        [](QWidget *AParent) { return ExecuteProjectGridAdjustment(KvGridAdjustmentController(), AParent); });
    // Movement paths hold their object above the terrain surface: its
    // interpolated elevation under the object, in scene height.
    TekKvMovement::SetTerrainHeightReader([](TekKvObject *ATerrain, double ASceneX, double ASceneZ, double &AHeight) {
        auto *surface = dynamic_cast<TekKvSurface *>(ATerrain);
        TekKalvoraSettings *settings = ProjectSettings();
        if (!surface || !settings)
            return false;
        double elevation = 0;
        if (!surface->ElevationAt(settings->SceneXToEasting(ASceneX), settings->SceneZToNorthing(ASceneZ), elevation))
            return false;
        AHeight = settings->ElevationToSceneY(elevation);
        return true;
    });
    // Surfaces textured "From Map" take the picture of the named map over
    // the scene extent.
    TekKvSurface::SetMapPictureRenderer([](const QString &AMapName, int AResolution, QImage &AImage, double &AMinX,
                                           double &AMaxX, double &AMinY, double &AMaxY) {
        TekKalvora *scene = TekKalvoraManager::Scene();
        TekKvRootMap *maps = scene ? scene->KvRootMap() : nullptr;
        if (!maps)
            return false;
        for (int i = 0; i < maps->Count(); ++i)
            if (auto *map = dynamic_cast<TekKvMap *>(maps->Children(i));
                map && map->DisplayName().compare(AMapName, Qt::CaseInsensitive) == 0) {
                AImage = map->GetBitmap(AResolution, AMinX, AMaxX, AMinY, AMaxY);
                return !AImage.isNull();
            }
        return false;
    });
    // A surface about to be disabled counts the map layers of the solid
    // layers built on it: they go from the maps with it.
    TekKvSurface::SetMapLayersOfSurfaceCounter([](TekKvSurface *ASurface) {
        QStringList solids;
        for (TekKvFreeformLayer *l : TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>())
            if (l->TopSurfaceName() == ASurface->DisplayName() || l->BotSurfaceName() == ASurface->DisplayName())
                solids << l->DisplayName();
        TekKalvora *scene = TekKalvoraManager::Scene();
        TekKvRootMap *maps = scene ? scene->KvRootMap() : nullptr;
        int count = 0;
        for (int i = 0; maps && !solids.isEmpty() && i < maps->Count(); ++i)
            if (auto *map = dynamic_cast<TekKvMap *>(maps->Children(i)); map && map->Layers())
                for (int j = 0; j < map->Layers()->Count(); ++j)
                    if (const TekKvMapLayer *layer = map->Layers()->Items(j);
                        layer->ObjectType() == TekKvObjectType::otFreeFormLayer
                        && solids.contains(layer->ObjectDisplayName())) {
                        ++count;
                        break;
                    }
        return count;
    });
    // "Toolbox Standalone Application..." hands the project's sources over.
    InstallToolboxSourceCollector();
    // The profiles a project container's startup document lists are made as
    // the profile digitizer makes them: 100 above and below the points, the
    // top plot ranges the user last chose.
    SetStartupProfileCreator([](const QString &AName, const std::vector<std::array<double, 3>> &APoints) {
        TqmCoords coords;
        for (const auto &[x, y, z] : APoints)
            coords.AddNew(x, y, z);
        TqmRegistry *reg = ProgramRegistry();
        const QString key = TekKalvoraGlobal::GeneralSettingsKey();
        const auto value = [reg, &key](const char *AName, double ADefault) {
            return reg ? reg->GetValue(key, QString::fromLatin1(AName), ADefault) : ADefault;
        };
        CreateProfile(AName, coords, true, 100, -100, value("TopPlotLeftTopElevation", 100),
                      value("TopPlotLeftBottomElevation", -100), value("TopPlotRightTopElevation", 100),
                      value("TopPlotRightBottomElevation", -100));
    });
}
