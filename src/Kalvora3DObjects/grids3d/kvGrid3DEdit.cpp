// Node editing of 3D grids through the grid editor engine, the edit session
// overrides, making 3D grid objects from files, and the class registration.
#include "kvGrid3D.h"

#include "kvFormatSettings.h"
#include "kvClassRegistry.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetManager.h"
#include "kvFenceCommands.h"
#include "kvGridEditProfileChart.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvObjectUtils.h"
#include "kvSceneUi.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvToolBase.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "scene/kvGLMaterial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// Shared by every 3D grid object and not owned here. While it is null, EditApply changes the grid
// without logging the step.
IekGridEditLog *gGridEditLog = nullptr;

// A function-local static, so it is built on first use and does not depend on the order in which
// other units set up their globals. Until SetGridEditReplay fills it, the function is empty and
// EditUndo and EditRedo return at their first test.
TekKvGrid3D::TGridEditReplay &GridEditReplay()
{
    static TekKvGrid3D::TGridEditReplay replay;
    return replay;
}

// Without a global object the answer is ttNone, which matches none of the tools the mouse handlers
// ask for, so they do nothing.
TekKvToolType ActiveTool()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->ActiveToolType() : TekKvToolType::ttNone;
}

void EditNotifyChanged(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(AObject);
}

// Null stands for three cases: no dataset manager, no dataset of that name, or a dataset of
// another kind. Callers need one test for them.
TekKvDatasetGrid3D *Grid3DDataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetGrid3D *>(dm->GetDataset(AName)) : nullptr;
}

// Runs AStep with the applying flag up, also when it raises.
template <class F> void Applying(bool &AFlag, F AStep)
{
    // The flag is a plain bool and not a counter: a nested call would lower it while the outer
    // step still runs. Callers therefore test the flag before they come here. A return inside
    // AStep leaves just the step, so the flag is lowered on that path too.
    AFlag = true;
    try {
        AStep();
    } catch (...) {
        // If the flag stayed up after an exception, each later apply, undo or redo would stop at
        // its guard for the rest of the object's life.
        AFlag = false;
        throw;
    }
    AFlag = false;
}

} // namespace

void TekKvGrid3D::SetGridEditLog(IekGridEditLog *ALog)
{
    gGridEditLog = ALog;
}

void TekKvGrid3D::SetGridEditReplay(TGridEditReplay AReplay)
{
    GridEditReplay() = std::move(AReplay);
}

// The key that MakeLinkedWindow looks up in KvObjectEditors. Whoever supplies the window has to
// register its maker under this same key, or no linked window is made.
QString TekKvGrid3D::LinkedWindowKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvGrid3D"), QStringLiteral("LinkedWindow"));
}

// ---------------------------------------------------------------- session

bool TekKvGrid3D::GetEditable()
{
    if (EditorBlocked() || !Online())
        return false;
    // Being online is not enough: SaveEdits writes the nodes into this dataset, so it has to exist
    // as a 3D grid dataset and allow editing itself.
    TekKvDatasetGrid3D *ds = Grid3DDataset(GridDatasetName());
    return ds && ds->Editable();
}

namespace {
// Copies a file over another (the target removed first).
bool CopyGrid3DFileOver(const QString &AFrom, const QString &ATo)
{
    // QFile::copy does not overwrite an existing file, so without this the second and later copies
    // to the same target would fail.
    QFile::remove(ATo);
    return QFile::copy(AFrom, ATo);
}
} // namespace

bool TekKvGrid3D::GetEditBackupOK()
{
    // Only a session that really started has its backup: a copy of the cache
    // made at its start, apart from the cache (a project save writes the
    // cache during the session).
    return !FEditBackupFilename.isEmpty() && QFileInfo::exists(FEditBackupFilename);
}

void TekKvGrid3D::StartEditing()
{
    // The steps below build on each other: symbol check, data, cache, backup copy, then preview
    // and linked grids. A session counts as started once FEditBackupFilename names an existing
    // file. The early returns leave it empty, and GetEditBackupOK reports that.
    TekKvObject::StartEditing();
    if (!ValidateSymbolRange(true)) {
        const TModalResult answer =
            AskUser(QStringLiteral("Beware that symbols exceeding grid value range will not be applied!") + QChar(13)
                        + QChar(13) + QStringLiteral("Edit anyway?"),
                    TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        if (answer != TModalResult::mrYes)
            return; // no backup: the session manager ends the session
    }
    // A grid with edits is not read again, since that would replace the edited nodes with those of
    // the dataset.
    if (!FRefreshedInSession && !Edited())
        RefreshData();
    // The cache is the backup a stop without saving goes back to.
    if (FGrid->CacheFileName().isEmpty() || !QFileInfo::exists(FGrid->CacheFileName()))
        SaveCache();
    QString dir = QDir::tempPath();
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->TempDirTemp().isEmpty())
        dir = g->TempDirTemp();
    // The UUID gives each session its own file. The main grid and its linked grids are in session
    // at the same time and would otherwise overwrite each other's backup.
    FEditBackupFilename =
        QDir(dir).filePath(QStringLiteral("EditBackupGrid3D-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                           + QStringLiteral(".grd3"));
    // Read after the SaveCache above, so that a cache file written a moment ago is found as well.
    const QString cache = FGrid->CacheFileName();
    if (cache.isEmpty() || !CopyGrid3DFileOver(cache, FEditBackupFilename)) {
        WriteLog(DisplayName() + QStringLiteral(": no edit backup could be made of ") + cache);
        // Removes what a failed copy may have left. Clearing the name then makes GetEditBackupOK
        // false and keeps StopEditing from restoring out of a bad file.
        QFile::remove(FEditBackupFilename);
        FEditBackupFilename.clear();
        return; // no backup: the session manager ends the session
    }
    EditNotifyChanged(this);
    // A linked grid ends here: it has its own backup, but no shadow grids, preview shapes or
    // followers. This also ends the recursion, because TakeLinkedGrid below calls StartEditing on
    // each follower with the linked flag already set.
    if (!FEditIsLinked) {
        if (!FGrid->Empty() && FGrid->HasValues())
            GridEditor()->InitShadowGrids(*FGrid);
        CreateEditPreview();
        // Discrete grids of the same geometry under the same parent follow
        // the edits of this one, each with its own symbol.
        StopLinkedGrids();
        // Two lists are kept. The engine's list includes this grid, while FEditLinkedGrids holds
        // just the followers, since TakeLinkedGrid turns this grid away. With two matching grids
        // beside this one, the engine gets three entries and FEditLinkedGrids two.
        GridEditor()->LinkedGrids().clear();
        const std::vector<TekKvGrid3D *> linkable = LinkableGrids();
        // LinkableGrids puts this grid first, so a size of 1 means there is nothing to link.
        if (linkable.size() > 1)
            for (TekKvGrid3D *g : linkable) {
                GridEditor()->LinkedGrids().push_back(g);
                TakeLinkedGrid(g);
            }
    }
}

// Gives an empty list for an empty or non-discrete grid, and just this grid when it has no parent
// to search under. Otherwise this grid comes first, followed by the discrete grids below the
// parent whose geometry equals its own.
std::vector<TekKvGrid3D *> TekKvGrid3D::LinkableGrids()
{
    std::vector<TekKvGrid3D *> out;
    if (FGrid->Empty() || !FGrid->Discrete())
        return out;
    out.push_back(this);
    if (!Parent())
        return out;
    std::vector<TekKvObject *> grids;
    TekKalvoraManager::GetKvObjects(
        grids, [](TekKvObject *o) { return dynamic_cast<TekKvGrid3D *>(o) != nullptr; }, Parent());
    for (TekKvObject *o : grids) {
        // The filter above has already tested the type with dynamic_cast, so a static_cast is
        // enough.
        auto *g = static_cast<TekKvGrid3D *>(o);
        if (g != this && !g->Grid()->Empty() && g->Grid()->Discrete() && g->Grid()->SameGeometryAs(*FGrid))
            out.push_back(g);
    }
    return out;
}

void TekKvGrid3D::TakeLinkedGrid(TekKvGrid3D *AGrid)
{
    // A linked grid cannot take followers of its own, so links are one level deep. A grid already
    // in the list is not started a second time.
    if (!AGrid || AGrid == this || FEditIsLinked
        || std::find(FEditLinkedGrids.begin(), FEditLinkedGrids.end(), AGrid) != FEditLinkedGrids.end())
        return;
    // Must be set before StartEditing, which reads it to leave out the shadow grids, the preview
    // and the search for further linked grids.
    AGrid->SetEditIsLinked(true);
    // EditApplyLinked reads the edit settings through this pointer, so the follower edits the same
    // place with the same tool as the main grid.
    AGrid->FEditLinkMain = this;
    AGrid->StartEditing();
    // Asks to be told when the follower is destroyed. Notification then takes it out of
    // FEditLinkedGrids, so later loops do not reach a dead object.
    AGrid->FreeNotification(this);
    FEditLinkedGrids.push_back(AGrid);
}

void TekKvGrid3D::StopLinkedGrids()
{
    std::vector<TekKvGrid3D *> grids;
    // The member list is emptied before the first grid stops, so whatever calls back during a stop
    // finds no linked grids and cannot change the list being walked.
    grids.swap(FEditLinkedGrids);
    for (TekKvGrid3D *g : grids) {
        g->RemoveFreeNotification(this);
        g->SetEditIsLinked(true); // stops as a linked grid (no shadow grids to free)
        g->StopEditing();
    }
}

std::vector<std::pair<int, QString>> TekKvGrid3D::LinkedSymbols() const
{
    std::vector<std::pair<int, QString>> out;
    for (int i = 0; i < FSymbols->Count(); ++i) {
        const TqmSymbol *sym = FSymbols->Items(i);
        out.emplace_back(int(sym->Value()), sym->Text());
    }
    return out;
}

bool TekKvGrid3D::AddLinkedSymbol(const TqmSymbol &ASymbol)
{
    // The caller keeps ASymbol. The list gets its own copy, and the symbols in use are worked out
    // again so that they take the new one into account.
    auto *sym = new TqmSymbol;
    sym->Assign(&ASymbol);
    FSymbols->Add(sym);
    UpdateSymbolsUsed();
    return true;
}

bool TekKvGrid3D::LastEditedSymbol(int &AValue) const
{
    // A symbol chosen for linked editing goes before the last one set, and may be 0 because the
    // flag says that it counts. Without the flag, 0 in FEditLastSymbol means that no symbol was
    // set yet: a chosen 0 gives true with AValue 0, an unset last symbol gives false.
    if (FEditHasLinkedSymbol) {
        AValue = FEditLinkedSymbol;
        return true;
    }
    AValue = FEditLastSymbol;
    return FEditLastSymbol != 0;
}

void TekKvGrid3D::ShowEditorFormLinked()
{
    // Made before the editor window's EnableDisable runs, so that its controls are set with the
    // linked window already there.
    MakeLinkedWindow();
    if (IekGridEditorWindow *w = EditorWindow())
        w->EnableDisable();
    if (IekGrid3DLinkedWindow *w = LinkedWindow()) {
        w->SetWindowVisible(true);
        w->SelectSymbol(FEditLastSymbol);
        // The linked mode shows the window with "Show Linked Grids" ticked.
        if (IekGridEditorWindow *e = EditorWindow())
            e->SetShowLinkedGrids(true);
    }
}

void TekKvGrid3D::StopEditing()
{
    TekKvObject::StopEditing();
    // The linked flag decides several steps of this method. A linked grid has no editor windows,
    // followers or shadow grids of its own to clean up. The windows go first because they hold
    // this grid object, whose contents the restore below replaces.
    if (!FEditIsLinked) {
        FreeEditorWindows();
        StopLinkedGrids();
        GridEditor()->LinkedGrids().clear();
    }
    FEditDraggedObject = nullptr;
    FEditHasLinkedSymbol = false;
    // From here EditApplyLinked would fall back to this grid's own settings, so no pointer to a
    // main grid outlives the session.
    FEditLinkMain = nullptr;
    // Unsaved edits must not stay in memory: the next project save would
    // write them into the cache, which is the backup.
    if (Edited() && !FEditBackupFilename.isEmpty())
        RestoreEditBackup();
    // The marked nodes belong to the session that ends. An empty set takes their place before
    // UpdateSelectionPoints runs below.
    FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    // Deleted after the restore above, which reads this file.
    if (!FEditBackupFilename.isEmpty())
        QFile::remove(FEditBackupFilename);
    FEditBackupFilename.clear();
    FreeEditPreview();
    if (!FEditIsLinked)
        GridEditor()->FreeShadowGrids();
    UpdateSelectionPoints();
    SetEdited(false);
    // Reset last, because the tests above still have to know whether this was a linked session.
    FEditIsLinked = false;
}

void TekKvGrid3D::PauseEditing()
{
    TekKvObject::PauseEditing();
    // A pause is a full stop: unsaved edits are put back from the backup, the windows and the
    // preview go, and the backup file is removed.
    StopEditing();
}

void TekKvGrid3D::SaveEdits()
{
    TekKvObject::SaveEdits();
    TekKvDatasetGrid3D *ds = Grid3DDataset(GridDatasetName());
    // On failure the method leaves before the edited flag is lowered. The grid still counts as
    // edited, and a later stop goes back to the backup.
    if (!ds || !ds->SetData(FGrid.get()))
        return; // the edits stay in the object
    // Saved edits belong in the cache (and the project) now.
    SetEdited(false);
    SaveCache();
    // What is saved is what a later stop without saving goes back to.
    if (!FEditBackupFilename.isEmpty() && !FGrid->CacheFileName().isEmpty())
        CopyGrid3DFileOver(FGrid->CacheFileName(), FEditBackupFilename);
    ClearExtents();
    // Linked grids keep what they received (also a grid unlinked after an
    // edit: its edits are not dropped silently).
    if (!FEditIsLinked)
        for (TekKvGrid3D *g : FEditLinkedGrids)
            if (g->Edited())
                g->SaveEdits();
}

void TekKvGrid3D::RestoreEditBackup()
{
    TekKvObject::RestoreEditBackup();
    SetEdited(false);
    // Remembered before Assign and set again after it, so the grid keeps pointing at its own cache
    // file and not at the temporary backup, whatever Assign brings along.
    const QString cache = FGrid->CacheFileName();
    // The session's own backup; the cache only when there is none.
    const QString from = GetEditBackupOK() ? FEditBackupFilename : cache;
    if (from.isEmpty() || !QFileInfo::exists(from))
        return;
    // Read into the same grid object: the session's windows and pickers hold it.
    const TGrid backup(from, false, FGrid->GridValueType());
    FGrid->Assign(backup);
    FGrid->SetCacheFileName(cache);
    // The cache holds the grid as it is again (a project save may have
    // written the edits into it).
    if (from != cache && !cache.isEmpty())
        CopyGrid3DFileOver(from, cache);
    UpdateAll(true);
    EditNotifyChanged(this);
    if (!FEditIsLinked)
        for (TekKvGrid3D *l : FEditLinkedGrids)
            if (l->Edited())
                l->RestoreEditBackup();
}

QObject *TekKvGrid3D::ShowEditorForm()
{
    // Each opening of the editor starts with no marked nodes. The linked window is made before the
    // editor window but shown after it, because ShowEditorFormLinked ticks a box in the editor
    // window.
    FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    if (!FEditLinkedGrids.empty())
        MakeLinkedWindow();
    if (!EditorWindow()) {
        FEditorWindow = MakeGridEditorWindow(this);
        FEditorWindowObject = FEditorWindow ? FEditorWindow->WindowObject() : nullptr;
    }
    if (!FEditLinkedGrids.empty())
        ShowEditorFormLinked();
    // Null when no editor window could be made.
    return FEditorWindowObject.data();
}

void TekKvGrid3D::MakeLinkedWindow()
{
    if (LinkedWindow())
        return;
    QObject *made = KvObjectEditors().Create(LinkedWindowKey(), this);
    // The registry returns a plain QObject. An object that is not a linked window is deleted
    // below, since no member would keep hold of it.
    FLinkedWindow = dynamic_cast<IekGrid3DLinkedWindow *>(made);
    if (made && !FLinkedWindow)
        delete made;
    FLinkedWindowObject = FLinkedWindow ? FLinkedWindow->WindowObject() : nullptr;
}

void TekKvGrid3D::FreeEditorWindows()
{
    // Both objects are moved into locals and the members cleared before anything is deleted. Code
    // that runs while a window is destroyed and asks for EditorWindow or LinkedWindow then finds
    // none. Deleting a null pointer does nothing, so a window that was never made needs no test.
    QObject *editor = FEditorWindowObject.data();
    QObject *linked = FLinkedWindowObject.data();
    FEditorWindowObject = nullptr;
    FEditorWindow = nullptr;
    FLinkedWindowObject = nullptr;
    FLinkedWindow = nullptr;
    FPreviewWindow.Free();
    delete linked;
    delete editor;
}

bool TekKvGrid3D::EditPreviewFormGetVisible()
{
    return FPreviewWindow.Visible();
}

void TekKvGrid3D::EditPreviewFormSetVisible(bool AVisible)
{
    // The preview window is handed the raw pointer to the changes, so there has to be an object,
    // even an empty one.
    if (!FEditNodeChanges)
        FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    // The window gets pointers to the grid, settings and changes of this object, not ownership.
    // The callback lets the editor window follow when the preview window is closed from its own
    // side.
    FPreviewWindow.SetVisible(AVisible, FGrid.get(), FEditSettings.get(), FEditNodeChanges.get(), [this] {
        if (IekGridEditorWindow *e = EditorWindow())
            e->PreviewWindowClosed();
    });
}

void TekKvGrid3D::ReadEditorControls()
{
    // Without an editor window FEditSettings stays as it is, so edits driven from code can fill
    // the settings directly.
    if (IekGridEditorWindow *w = EditorWindow())
        w->ReadControls(*FEditSettings);
}

bool TekKvGrid3D::EditLinkedFormGetVisible()
{
    IekGrid3DLinkedWindow *w = LinkedWindow();
    return w && w->WindowVisible();
}

void TekKvGrid3D::EditLinkedFormSetVisible(bool AVisible)
{
    if (IekGrid3DLinkedWindow *w = LinkedWindow())
        w->SetWindowVisible(AVisible);
}

// ---------------------------------------------------------------- preview shapes

namespace {

double PreviewVerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

} // namespace

void TekKvGrid3D::CreateEditPreview()
{
    // A second start replaces the earlier shapes instead of adding another set to the scene.
    FreeEditPreview();
    TekKalvora *scene = TekKalvoraManager::Scene();
    // Owned by the grid object, drawn from the scene's temporary root; told
    // when the scene frees it first.
    FEditGLPreview = new TGLDummyCube(this);
    FEditGLPreview->FreeNotification(this);
    // Without a temporary root the shapes still exist, so the code that uses them works, but they
    // hang in no scene.
    if (scene && scene->RootTemp())
        scene->RootTemp()->AddChild(FEditGLPreview);
    // The holder ties the shapes to the scene and to this object. This inner root carries the
    // position, so moving it moves the three shapes together.
    FEditGLPreviewRoot = new TGLDummyCube(FEditGLPreview);
    FEditGLPreview->AddChild(FEditGLPreviewRoot);
    FEditGLPreviewSphere = new TekEditPreviewSphere(FEditGLPreviewRoot);
    FEditGLPreviewSphere->SetRadius(1);
    FEditGLPreviewSphere->SetSlices(24);
    FEditGLPreviewBox = new TekEditPreviewBox(FEditGLPreviewRoot);
    // The base sizes let EditUpdatePreviewShapes use radii as scale factors. Width and depth are
    // 2, so a radius of 50 gives a box 100 wide. The height is 1, so the vertical factor has to
    // double the radius: radius 5 at vertical scale 2 gives 1 * 5 * 2 * 2 = 20.
    FEditGLPreviewBox->SetCubeWidth(2);
    FEditGLPreviewBox->SetCubeHeight(1);
    FEditGLPreviewBox->SetCubeDepth(2);
    FEditGLPreviewCylinder = new TekEditPreviewCylinder(FEditGLPreviewRoot);
    FEditGLPreviewCylinder->SetTopRadius(1);
    FEditGLPreviewCylinder->SetBottomRadius(1);
    FEditGLPreviewCylinder->SetHeight(1);
    FEditGLPreviewCylinder->SetSlices(24);
    for (TGLCustomSceneObject *shape : std::initializer_list<TGLCustomSceneObject *>{
             FEditGLPreviewSphere, FEditGLPreviewBox, FEditGLPreviewCylinder}) {
        FEditGLPreviewRoot->AddChild(shape);
        // Hidden until EditUpdatePreviewShapes shows the one that fits the chosen geometry.
        shape->SetVisible(false);
        shape->Material().SetBlendingMode(TBlendingMode::bmTransparency);
        shape->Material().FrontProperties().SetDiffuse(clAqua);
        shape->Material().FrontProperties().SetDiffuseAlpha(0.3f);
    }
    // A generic lambda, because the three shapes are different types that each have these event
    // members. The handlers capture this object, which also owns the shapes through the holder.
    auto bind = [this](auto *AShape) {
        AShape->OnMouseDown = [this](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                     int Y) {
            // Other buttons do not start a drag, so EditPreviewMouseMove has no dragged object and
            // leaves the shape in place.
            if (AButton == Qt::LeftButton)
                EditPreviewMouseDown(ASender, AShift, X, Y);
        };
        AShape->OnMouseMove = [this](TGLBaseSceneObject *, TShiftState AShift, int X, int Y) {
            EditPreviewMouseMove(AShift, X, Y);
        };
        AShape->OnMouseUp = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
            EditPreviewMouseUp();
        };
        AShape->OnMouseDblClick = [this](TGLBaseSceneObject *) { EditApply(); };
        AShape->OnMouseShowInfo = [this](TGLBaseSceneObject *) {
            AskUser(EditPreviewInfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        };
    };
    bind(FEditGLPreviewSphere);
    bind(FEditGLPreviewBox);
    bind(FEditGLPreviewCylinder);
}

void TekKvGrid3D::Notification(TComponent *AComponent, TOperation Operation)
{
    TekKvObject::Notification(AComponent, Operation);
    // Erases by pointer value, without using the object that is being destroyed. For a component
    // that is not in the list nothing happens.
    if (Operation == TOperation::opRemove)
        std::erase(FEditLinkedGrids, AComponent);
    // When the scene frees the holder, the shapes below it go as well, so their pointers and the
    // drag are cleared together.
    if (Operation == TOperation::opRemove && AComponent == FEditGLPreview) {
        FEditGLPreview = nullptr;
        FEditGLPreviewRoot = nullptr;
        FEditGLPreviewSphere = nullptr;
        FEditGLPreviewBox = nullptr;
        FEditGLPreviewCylinder = nullptr;
        FEditDraggedObject = nullptr;
    }
}

void TekKvGrid3D::FreeEditPreview()
{
    // The holder frees its shapes.
    TGLDummyCube *holder = FEditGLPreview;
    // Cleared before the delete, so that the removal message for the holder no longer matches in
    // Notification and the pointers are cleared once, here.
    FEditGLPreview = nullptr;
    FEditDraggedObject = nullptr;
    delete holder;
    FEditGLPreviewRoot = nullptr;
    FEditGLPreviewSphere = nullptr;
    FEditGLPreviewBox = nullptr;
    FEditGLPreviewCylinder = nullptr;
}

// EditUpdatePreviewShapes shows one shape at most, so the first visible one is the current one.
// Null when the geometry has no shape, or before the preview exists.
TGLBaseSceneObject *TekKvGrid3D::EditPreviewObject() const
{
    for (TGLBaseSceneObject *shape :
         std::initializer_list<TGLBaseSceneObject *>{FEditGLPreviewSphere, FEditGLPreviewBox, FEditGLPreviewCylinder})
        if (shape && shape->Visible())
            return shape;
    return nullptr;
}

std::vector<TGLBaseSceneObject *> TekKvGrid3D::EditPreviewShapes() const
{
    std::vector<TGLBaseSceneObject *> shapes;
    for (TGLBaseSceneObject *shape :
         std::initializer_list<TGLBaseSceneObject *>{FEditGLPreviewSphere, FEditGLPreviewBox, FEditGLPreviewCylinder})
        if (shape)
            shapes.push_back(shape);
    return shapes;
}

void TekKvGrid3D::EditUpdatePreviewShapes(bool AMaterial)
{
    if (!FEditGLPreviewRoot)
        return;
    const TekGridEditorSettings &s = *FEditSettings;
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    const double vs = PreviewVerticalScale();
    // Starts from the present position, so the height stays as it is for a geometry without a
    // shape.
    osg::Vec3d p = FEditGLPreviewRoot->Position();
    // Scene x is the easting less the false easting, and scene z runs against the northing. With
    // false values 1000 and 2000, a centre at easting 1250 and northing 2300 lies at x = 250, z =
    // -300.
    p.x() = s.CenterX - fe;
    p.z() = fn - s.CenterY;
    using G = TekGridEditGeometry;
    // The cylinder is placed half a unit lower. SceneYOfCentre adds that half again when a drag is
    // read back, so the two have to change together.
    if (s.Geometry == G::gegCylinder)
        p.y() = s.CenterZ * vs - 0.5;
    else if (s.Geometry == G::gegEllipsoid || s.Geometry == G::gegBox)
        p.y() = s.CenterZ * vs;
    FEditGLPreviewRoot->SetPosition(p);
    // The shapes take the material of the "3D Preview Settings" (only when
    // asked: not while the shape is dragged).
    if (AMaterial)
        for (TGLCustomSceneObject *shape : std::initializer_list<TGLCustomSceneObject *>{
                 FEditGLPreviewSphere, FEditGLPreviewBox, FEditGLPreviewCylinder})
            shape->Material().Assign(GridPreviewMaterial());
    // At most one of the three conditions holds. For another geometry all three shapes are hidden
    // and the scales below are left alone.
    FEditGLPreviewCylinder->SetVisible(s.Geometry == G::gegCylinder);
    FEditGLPreviewSphere->SetVisible(s.Geometry == G::gegEllipsoid);
    FEditGLPreviewBox->SetVisible(s.Geometry == G::gegBox);
    // In the scene y points up, so the grid's Z radius goes into the second factor and its Y
    // radius into the third. The sphere has a base radius of 1 and takes its Z radius once, while
    // cylinder and box have a base height of 1 and need it twice.
    if (s.Geometry == G::gegCylinder)
        FEditGLPreviewCylinder->SetScale(s.CylinderRadiusX, s.CylinderRadiusZ * 2 * vs, s.CylinderRadiusY);
    else if (s.Geometry == G::gegEllipsoid)
        FEditGLPreviewSphere->SetScale(s.EllipsoidRadiusX, s.EllipsoidRadiusZ * vs, s.EllipsoidRadiusY);
    else if (s.Geometry == G::gegBox)
        FEditGLPreviewBox->SetScale(s.BoxRadiusX, s.BoxRadiusZ * 2 * vs, s.BoxRadiusY);
}

// ---------------------------------------------------------------- edits

namespace {

// A vector theme blends by covered fraction (relative weights) when its
// features are solids: extruded or freeform points, or boxes along lines.
bool BlendsRelative(const TekGridEditorSettings &S)
{
    if (S.Geometry != TekGridEditGeometry::gegVector || S.Algorithm != TekGridEditAlgorithm::geaBlendValue)
        return false;
    // With no source object, or one that is not a theme, the cast gives null and the blend is not
    // relative.
    auto *theme = dynamic_cast<const IekGridEditVectorTheme *>(S.VectorSettings.SrcObject);
    if (!theme)
        return false;
    const int pointType = theme->PointType();
    return theme->ShapeType() == TekVectorShapeType::stPolylineBox || pointType == 8 || pointType == 9;
}

bool BlendsMultiple(const TekGridEditorSettings &S)
{
    return S.Geometry == TekGridEditGeometry::gegVector && S.Algorithm == TekGridEditAlgorithm::geaBlendMultiple;
}

} // namespace

void TekKvGrid3D::FillNodeChanges(const TekGridEditorSettings &ASettings, TekEditNodeChanges &AChanges)
{
    // Preview and apply both get their nodes here, so what is shown is what would be changed. The
    // set is emptied first, so an early return leaves no changes from the settings used before.
    AChanges.Clear();
    if (FGrid->Empty() || !FGrid->HasValues())
        return;
    // Blend Multiple asks for its run parameters: it runs on Apply only.
    if (BlendsMultiple(ASettings))
        return;
    TekKvGridEditor &ge = *GridEditor();
    // The eye dropper keeps the nodes the pick dialog marked in the engine's
    // on/off grid; every other geometry selects anew.
    if (ASettings.Geometry != TekGridEditGeometry::gegEyeDropper)
        ge.SetOnOffGridFilled(false);
    else if (TekKvObject *src = ASettings.EyeDropSettings.SrcGrid3D; src && src != this) {
        // The picked grid may have left the scene since.
        std::vector<TekKvObject *> alive;
        // The stored pointer may be stale, so it is compared with the live objects and not used
        // before it is found among them. If it is missing, the method leaves with no changes.
        TekKalvoraManager::GetKvObjects(alive, [src](TekKvObject *o) { return o == src; });
        if (alive.empty())
            return;
    }
    const bool relative = BlendsRelative(ASettings);
    // The settings are used directly when their flag already fits. Otherwise a copy carries the
    // worked-out flag, and the caller's settings keep their own.
    if (relative == ASettings.VectorSettings.Relative) {
        ge.FillEditNodeChanges(*FGrid, ASettings, AChanges);
        return;
    }
    TekGridEditorSettings s;
    s.Assign(&ASettings);
    s.VectorSettings.Relative = relative;
    ge.FillEditNodeChanges(*FGrid, s, AChanges);
}

void TekKvGrid3D::EditUpdatePreview()
{
    if (!FEditNodeChanges)
        FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    // During an apply the settings in use must not change, so the controls are left unread.
    if (!FEditIsApplying)
        ReadEditorControls();
    // The changes come first: the selection points, the preview window and the editor windows told
    // at the end show this set.
    FillNodeChanges(*FEditSettings, *FEditNodeChanges);
    UpdateSelectionPoints();
    EditUpdatePreviewShapes();
    FPreviewWindow.Update(FGrid.get(), FEditSettings.get(), FEditNodeChanges.get());
    EditorUpdatePreviewChanged();
}

void TekKvGrid3D::EditorUpdatePreviewChanged()
{
    IekKvSceneUi *ui = SceneUi();
    if (!ui)
        return;
    // The list can hold editors of other kinds. The cast leaves them out, and the others learn
    // which grid changed.
    for (QObject *w : ui->EditorWindows())
        if (auto *e = dynamic_cast<IekGrid3DEditor *>(w))
            e->Grid3DPreviewChanged(this);
}

void TekKvGrid3D::EditStartPreviewTimer()
{
    if (!FEditUpdatePreviewTimer1) {
        FEditUpdatePreviewTimer1 = std::make_unique<QTimer>();
        FEditUpdatePreviewTimer1->setSingleShot(true);
        FEditUpdatePreviewTimer1->setInterval(250);
        QObject::connect(FEditUpdatePreviewTimer1.get(), &QTimer::timeout, [this] { EditPreviewTimer1(); });
    }
    // Quick algorithms follow the mouse more closely than smoothing.
    using A = TekGridEditAlgorithm;
    switch (FEditSettings->Algorithm) {
    case A::geaSmooth: FEditUpdatePreviewTimer1->setInterval(200); break;
    case A::geaSetValue:
    case A::geaAddValue:
    case A::geaGaussian: FEditUpdatePreviewTimer1->setInterval(50); break;
    default: break;
    }
    // Starting a running QTimer begins its interval again, so a stream of mouse moves ends in one
    // update. With an interval of 50 ms and moves 20 ms apart, the nodes are worked out 50 ms
    // after the last move.
    FEditUpdatePreviewTimer1->start();
}

void TekKvGrid3D::EditPreviewTimer1()
{
    // EditRunPendingPreview calls this directly while the timer may still run. Stopping it first
    // keeps the same work from being done again when the interval ends.
    if (FEditUpdatePreviewTimer1)
        FEditUpdatePreviewTimer1->stop();
    if (!FEditNodeChanges)
        FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    // The settings are used without reading the controls, because the drag that started the timer
    // had just read them and put in the new centre.
    FillNodeChanges(*FEditSettings, *FEditNodeChanges);
    UpdateSelectionPoints();
    EditUpdatePreviewShapes(false);
    FPreviewWindow.Update(FGrid.get(), FEditSettings.get(), FEditNodeChanges.get());
    EditorUpdatePreviewChanged();
}

void TekKvGrid3D::EditStartPreviewTimer2()
{
    if (!FEditUpdatePreviewTimer2) {
        FEditUpdatePreviewTimer2 = std::make_unique<QTimer>();
        FEditUpdatePreviewTimer2->setSingleShot(true);
        FEditUpdatePreviewTimer2->setInterval(250);
        QObject::connect(FEditUpdatePreviewTimer2.get(), &QTimer::timeout, [this] { EditPreviewTimer2(); });
    }
    // Several undo or redo steps within 250 ms restart the wait and lead to one refresh after the
    // last of them.
    FEditUpdatePreviewTimer2->start();
}

void TekKvGrid3D::EditPreviewTimer2()
{
    if (FEditUpdatePreviewTimer2)
        FEditUpdatePreviewTimer2->stop();
    // This can run straight from the event loop, where no caller could handle an exception and Qt
    // does not support one passing through. Errors of this kind are logged, and the edit itself
    // stays as it was made.
    try {
        // A linked grid has no preview or editor window of its own. For it, the notice to the
        // views is the one step left.
        if (!FEditIsLinked)
            EditUpdatePreview();
        // Views, maps and charts of this grid follow the edit, and the
        // blanking fences blank the changed nodes again.
        EditNotifyChanged(this);
        if (!FEditIsLinked)
            RefreshAllBlanking();
        if (IekGridEditorWindow *w = EditorWindow(); w && !FEditIsLinked)
            w->EnableDisable();
    } catch (const kv::EKvError &) {
        LogCaught(DisplayName(), QStringLiteral("refresh after an apply, undo or redo"));
    }
}

bool TekKvGrid3D::EditPreviewPending() const
{
    return (FEditUpdatePreviewTimer1 && FEditUpdatePreviewTimer1->isActive())
           || (FEditUpdatePreviewTimer2 && FEditUpdatePreviewTimer2->isActive());
}

// Does at once what the timers would do later, for callers that need the result now. Each handler
// stops its own timer first.
void TekKvGrid3D::EditRunPendingPreview()
{
    if (FEditUpdatePreviewTimer1 && FEditUpdatePreviewTimer1->isActive())
        EditPreviewTimer1();
    if (FEditUpdatePreviewTimer2 && FEditUpdatePreviewTimer2->isActive())
        EditPreviewTimer2();
}

void TekKvGrid3D::EditClearSelection()
{
    // Takes away the marks only. Grid and settings are untouched, and the next preview update
    // fills the set again.
    if (FEditNodeChanges)
        FEditNodeChanges->Clear();
    UpdateSelectionPoints();
    EditorUpdatePreviewChanged();
}

void TekKvGrid3D::AfterEdit()
{
    TGrid &g = *FGrid;
    if (g.Discrete()) {
        // For symbols the limits are taken from the values in use now, so they can become narrower
        // as well as wider. First and Last give the lowest and highest value as long as
        // FSymbolsUsed is kept in value order. With no symbol in use the old limits stay.
        UpdateSymbolsUsed();
        if (FSymbolsUsed->Count() >= 1) {
            LimitsValueMin = FSymbolsUsed->First()->Value();
            LimitsValueMax = FSymbolsUsed->Last()->Value();
        }
    } else {
        g.UpdateValueProperties();
        // Continuous limits only widen. With limits 10 to 50 and new values from 5 to 40 they
        // become 5 to 50.
        LimitsValueMin = std::min(LimitsValueMin, g.MinValue());
        LimitsValueMax = std::max(LimitsValueMax, g.MaxValue());
    }
    UpdateAll(true);
    // SaveEdits and StopEditing go by this flag, and EditApplyAtPoints uses it to tell whether an
    // apply went through.
    SetEdited(true);
}

void TekKvGrid3D::ApplyToLinkedGrids()
{
    // A linked grid stops here, so an edit does not travel on from follower to follower.
    if (FEditIsLinked || FEditLinkedGrids.empty())
        return;
    // With the linked window open, the window carries out the linked edits. Without it, each
    // follower with a chosen symbol gets that symbol.
    if (IekGrid3DLinkedWindow *w = LinkedWindow()) {
        w->ApplyLinked();
        return;
    }
    for (TekKvGrid3D *g : FEditLinkedGrids)
        if (g->EditIsLinked() && g->FEditHasLinkedSymbol)
            g->EditApplyLinked(g->FEditLinkedSymbol);
}

void TekKvGrid3D::EditApply()
{
    if (FEditIsApplying || FGrid->Empty() || !FGrid->HasValues())
        return;
    // Set as the very last act of the step. A cancelled dialog or a refused change returns
    // earlier, and then neither the linked grids nor the preview are touched.
    bool applied = false;
    Applying(FEditIsApplying, [&] {
        ReadEditorControls();
        // ApplyEditNodeChanges takes over settings and changes, so it gets a copy and the
        // session's own settings stay here.
        auto settings = std::make_unique<TekGridEditorSettings>();
        settings->Assign(FEditSettings.get());
        // Both values are read now because the settings pointer is empty after the move below.
        const bool setValue = settings->Algorithm == TekGridEditAlgorithm::geaSetValue && !settings->SetBlank;
        const double value = settings->SetValue;
        auto changes = std::make_unique<TekEditNodeChanges>();
        if (BlendsMultiple(*settings)) {
            // Rows of themes, each blended by the covered fraction; nothing
            // changes when the user cancels the run parameters. (The rows
            // are read from the session's settings: a settings copy does not
            // carry them.)
            GridEditor()->SetOnOffGridFilled(false);
            if (!GridEditor()->BlendMultiFillEditNodeChanges(*FGrid, *FEditSettings, *changes))
                return;
        } else
            FillNodeChanges(*settings, *changes);
        const bool log = !FEditIsLinked && gGridEditLog != nullptr;
        if (!GridEditor()->ApplyEditNodeChanges(*FGrid, std::move(settings), std::move(changes), false, false, log,
                                                gGridEditLog))
            return;
        // Rounded, not cut: a value stored as 2.9999 gives symbol 3, where a plain cast would give
        // 2.
        if (FGrid->Discrete() && setValue)
            FEditLastSymbol = int(std::nearbyint(value));
        AfterEdit();
        applied = true;
    });
    // Runs after the main grid was changed and its flag lowered. Each follower guards its own
    // apply with its own flag.
    if (applied && FGrid->Discrete())
        ApplyToLinkedGrids();
    // The nodes have new values, so the changes shown are worked out again. This waits until the
    // flag is down, because EditUpdatePreview does not read the controls during an apply.
    if (applied)
        EditUpdatePreview();
}

void TekKvGrid3D::EditApplyLinked(int ASymbol)
{
    if (FEditIsApplying || FGrid->Empty() || !FGrid->HasValues())
        return;
    // The settings of the grid being edited in the session.
    const TekGridEditorSettings *source = FEditLinkMain ? FEditLinkMain->EditSettings() : FEditSettings.get();
    Applying(FEditIsApplying, [&] {
        auto settings = std::make_unique<TekGridEditorSettings>();
        settings->Assign(source);
        // The one setting that differs from the main grid's: same place and same algorithm, but
        // the follower's own symbol.
        settings->SetValue = ASymbol;
        auto changes = std::make_unique<TekEditNodeChanges>();
        // The main grid's node pick is reused as it stands.
        FillNodeChanges(*settings, *changes);
        const bool setValue = settings->Algorithm == TekGridEditAlgorithm::geaSetValue && !settings->SetBlank;
        // No log is passed, so the step recorded for the main grid is not followed by one for each
        // linked grid.
        if (!GridEditor()->ApplyEditNodeChanges(*FGrid, std::move(settings), std::move(changes), false, false, false,
                                                nullptr))
            return;
        if (setValue)
            FEditLastSymbol = ASymbol;
        // Marks this grid as edited, which is how SaveEdits and RestoreEditBackup of the main grid
        // know to include it.
        AfterEdit();
    });
}

int TekKvGrid3D::EditApplyAtPoints(const std::vector<osg::Vec3d> &AWorldPoints)
{
    int n = 0;
    for (const osg::Vec3d &p : AWorldPoints) {
        // A call from within a running apply changes nothing and gives the count so far.
        if (FEditIsApplying)
            break;
        EditMoveTo(p.x(), p.y(), p.z());
        // The edited flag serves as the signal: it is lowered, and AfterEdit raises it when the
        // apply went through. If it stays down, the earlier state is put back so that older edits
        // are not forgotten. With three points of which the second is not applied, the result is
        // 2.
        const bool wasEdited = Edited();
        SetEdited(false);
        EditApply();
        if (Edited())
            ++n;
        else
            SetEdited(wasEdited);
    }
    return n;
}

void TekKvGrid3D::EditUndo()
{
    if (FEditIsApplying || !GridEditReplay())
        return;
    Applying(FEditIsApplying, [&] {
        // False asks for undo, true in EditRedo for redo. The limits, the symbols in use and the
        // edited flag are renewed only when the replay reports success.
        if (GridEditReplay()(*FGrid, false))
            AfterEdit();
    });
    if (IekGridEditorWindow *w = EditorWindow())
        w->EnableDisable();
    // The preview follows the replayed grid a moment later.
    EditStartPreviewTimer2();
}

void TekKvGrid3D::EditRedo()
{
    if (FEditIsApplying || !GridEditReplay())
        return;
    Applying(FEditIsApplying, [&] {
        if (GridEditReplay()(*FGrid, true))
            AfterEdit();
    });
    if (IekGridEditorWindow *w = EditorWindow())
        w->EnableDisable();
    // The preview follows the replayed grid a moment later.
    EditStartPreviewTimer2();
}

void TekKvGrid3D::EditSetNonPolygonGeometry()
{
    if (FEditIsApplying)
        return;
    if (IekGridEditorWindow *w = EditorWindow())
        w->SetNonPolygonGeometry();
}

void TekKvGrid3D::EditMoveTo(double AEasting, double ANorthing, double AElevation)
{
    // Read before the centre is set, so that values typed into the window are kept and the old
    // centre does not replace the new one.
    ReadEditorControls();
    FEditSettings->CenterX = AEasting;
    FEditSettings->CenterY = ANorthing;
    FEditSettings->CenterZ = AElevation;
    // The window has to show the new centre before EditUpdatePreview, which reads the controls
    // again and would otherwise bring the old one back.
    if (IekGridEditorWindow *w = EditorWindow())
        w->SetCenter(AEasting, ANorthing, AElevation);
    EditUpdatePreview();
}

void TekKvGrid3D::EditPickValue(double AValue)
{
    // A plain number is no choice of symbol, so a discrete grid ignores it and takes its value
    // from EditPickSymbol instead.
    if (FGrid->Discrete())
        return;
    FEditSettings->SetValue = AValue;
    if (IekGridEditorWindow *w = EditorWindow())
        w->InitControls(*FEditSettings);
}

void TekKvGrid3D::EditPickSymbol(const TqmSymbol *ASymbol)
{
    // Null arrives when the clicked value has no symbol in the source grid, and the set value then
    // stays as it was.
    if (!FGrid->Discrete() || !ASymbol)
        return;
    FEditSettings->SetValue = ASymbol->Value();
    if (IekGridEditorWindow *w = EditorWindow())
        w->InitControls(*FEditSettings);
}

// ---------------------------------------------------------------- node picking

void TekKvGrid3D::SelectEyeDropNodes(const TGrid &ASource, const TekKvGrid3DEyeDropSettings &ASettings, TGrid &AOnOff,
                                     IekGridEditProfileChart *AProfileChart, const TGrid *AChartGrid)
{
    // The selection loops use one node index for both grids, so the node counts have to match.
    // Each byte is a mark: 0 is no candidate, 1 a candidate, 2 or more a picked node.
    if (AOnOff.NumNodesX() != ASource.NumNodesX() || AOnOff.NumNodesY() != ASource.NumNodesY()
        || AOnOff.NumNodesZ() != ASource.NumNodesZ())
        AOnOff.InitGrid(ASource, TGridValueType::gvtByte);
    if (ASettings.UseProfile && AProfileChart) {
        // Only the nodes within the profile's buffer are candidates.
        AOnOff.Fill(0);
        TekGridIndexBox box;
        // When the chart gives no profile, the result is an empty selection and not the whole
        // grid.
        if (!AProfileChart->GetGrid3DProfile(AChartGrid ? *AChartGrid : ASource, AOnOff, box)) {
            AOnOff.Fill(0);
            return;
        }
    } else
        AOnOff.Fill(1);
    // Mode 1 picks by value range, mode 2 grows a region from the seed node. Another mode, or a
    // seed outside the grid, picks nothing, and the loop at the end then clears the candidates.
    switch (ASettings.EyeDropMode) {
    case 1: ASource.SelectNodesValue(AOnOff, ASettings.ValueMin, ASettings.ValueMax); break;
    case 2:
        if (ASource.NodeIndexValid(ASettings.SeedIndexX, ASettings.SeedIndexY, ASettings.SeedIndexZ))
            ASource.SelectNodesRegionGrow(AOnOff, ASettings.ValueMin, ASettings.ValueMax, ASettings.SeedIndexX,
                                          ASettings.SeedIndexY, ASettings.SeedIndexZ,
                                          TGrid::TRegionGrowMode(std::clamp(ASettings.GrowMode, 0, 2)));
        break;
    default: break;
    }
    // Candidates that were not picked are not part of the selection.
    std::uint8_t *b = AOnOff.ValuesByte();
    // Marks of 0, 1 and 2 become 0, 0 and 2, so what is left above zero was really picked.
    for (std::int64_t n = 0; n < AOnOff.NumNodes(); ++n)
        if (b[n] < 2)
            b[n] = 0;
}

void TekKvGrid3D::EditSelectNodes(double AEasting, double ANorthing, double AElevation, TekKvObject *AKvObject)
{
    auto *src = dynamic_cast<TekKvGrid3D *>(AKvObject);
    if (!src || src->Grid()->Empty())
        return;
    // The picked nodes are carried over by index, without looking at coordinates, so both grids
    // need the same geometry.
    if (!src->Grid()->SameGeometryAs(*FGrid)) {
        AskUser(QStringLiteral("The edited grid does not have the same geometry as the clicked grid"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    ReadEditorControls();
    // A reference into the session's settings: what the dialog changes here is what the preview
    // below and a later apply use.
    TekKvGrid3DEyeDropSettings &eye = FEditSettings->EyeDropSettings;
    eye.SrcGrid3D = src;
    // The buffer of the profile being edited limits the pick while its chart is open.
    IekGridEditProfileChart *chart = FEditSettings->EditedProfile ? FEditSettings->EditedProfileChart : nullptr;
    TekKvGrid3DPickRequest pick{src,       &eye,       AEasting,
                                ANorthing, AElevation, chart ? FEditSettings->EditedProfile : nullptr};
    // The preview shows the nodes the dialog's settings pick (RunPartFollowed).
    const auto preview = [this, src, &eye, chart] {
        TekKvGridEditor &ge = *GridEditor();
        // StartEditing makes no shadow grids for a grid without nodes or values, so they may have
        // to be made here.
        if (!ge.OnOffGrid())
            ge.InitShadowGrids(*FGrid);
        SelectEyeDropNodes(*src->Grid(), eye, *ge.OnOffGrid(), chart, FGrid.get());
        // FillNodeChanges keeps these marks only while the geometry is the eye dropper, so the
        // marks, the geometry and the controls are set before the update. Without InitControls the
        // update would read the former geometry back from the window.
        ge.SetOnOffGridFilled(true);
        FEditSettings->Geometry = TekGridEditGeometry::gegEyeDropper;
        if (IekGridEditorWindow *w = EditorWindow())
            w->InitControls(*FEditSettings);
        EditUpdatePreview();
    };
    // The request lives on this stack frame and must not be used after the call returns.
    KvObjectEditors().RunPartFollowed(TekKvGrid3DPickRequest::Key(), &pick, preview);
}

// ---------------------------------------------------------------- preview dragging

namespace {

// The reverse of the placing in EditUpdatePreviewShapes. For CenterZ 10 at vertical scale 2 a
// cylinder's root sits at 19.5; adding 0.5 gives 20, and the caller divides by 2 to get 10 again.
double SceneYOfCentre(TekGridEditGeometry AGeometry, double ASceneY)
{
    // The cylinder stands on its centre less half its own height.
    return AGeometry == TekGridEditGeometry::gegCylinder ? ASceneY + 0.5 : ASceneY;
}

} // namespace

void TekKvGrid3D::EditPreviewMouseDown(TGLBaseSceneObject *AShape, TShiftState AShift, int X, int Y)
{
    // A press that does not hit the visible shape also ends a drag that was left over.
    FEditDraggedObject = nullptr;
    if (!AShape || AShape != EditPreviewObject() || !FEditGLPreviewRoot)
        return;
    FEditDraggedObject = AShape;
    const osg::Vec3d r = FEditGLPreviewRoot->Position();
    // Both planes through the root get a reference point, because Alt can be pressed or released
    // at any time during the drag.
    ScreenPointToPlaneXZ(X, Y, r.y(), FLastMouseWorldPosXZ);
    ScreenPointToPlaneXY(X, Y, r.z(), FLastMouseWorldPosXY);
    FEditLastAlt = AShift.contains(TShiftStateItem::ssAlt);
}

void TekKvGrid3D::EditPreviewMouseMove(TShiftState AShift, int X, int Y)
{
    if (!FEditDraggedObject || !FEditGLPreviewRoot || ActiveTool() != TekKvToolType::ttDefault)
        return;
    const bool alt = AShift.contains(TShiftStateItem::ssAlt);
    osg::Vec3d r = FEditGLPreviewRoot->Position();
    if (alt != FEditLastAlt) {
        // Alt changed: both reference points anew, so the shape does not jump.
        ScreenPointToPlaneXZ(X, Y, r.y(), FLastMouseWorldPosXZ);
        ScreenPointToPlaneXY(X, Y, r.z(), FLastMouseWorldPosXY);
    }
    FEditLastAlt = alt;
    osg::Vec3d p;
    if (alt) {
        // When the mouse ray gives no point on the plane, the move is dropped and the reference
        // points stay as they were.
        if (!ScreenPointToPlaneXY(X, Y, r.z(), p))
            return;
        // Only the difference to the last point is added, so the shape keeps its distance to the
        // mouse. A root at 100 grabbed at 103 moves to 105 when the mouse point reaches 108.
        r.y() += p.y() - FLastMouseWorldPosXY.y();
        FLastMouseWorldPosXY = p;
    } else {
        if (!ScreenPointToPlaneXZ(X, Y, r.y(), p))
            return;
        if (const TekKalvoraSettings *ps = ProjectSettings(); ps && ps->SceneExtent().Width() > 0) {
            const TqmExtent &e = ps->SceneExtent();
            p.x() = std::clamp(p.x(), ps->EastingToSceneX(e.MinX()), ps->EastingToSceneX(e.MaxX()));
            // Scene z falls as the northing rises, so MaxY gives the lower bound. std::clamp needs
            // its bounds in that order.
            p.z() = std::clamp(p.z(), ps->NorthingToSceneZ(e.MaxY()), ps->NorthingToSceneZ(e.MinY()));
        }
        r.x() += p.x() - FLastMouseWorldPosXZ.x();
        r.z() += p.z() - FLastMouseWorldPosXZ.z();
        FLastMouseWorldPosXZ = p;
    }
    FEditGLPreviewRoot->SetPosition(r);
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    // The centre follows at once; the node changes when the mouse rests.
    ReadEditorControls();
    // The reverse of the mapping in EditUpdatePreviewShapes. The height is also divided by the
    // vertical scale, so the settings hold real elevations.
    FEditSettings->CenterX = r.x() + fe;
    FEditSettings->CenterY = fn - r.z();
    FEditSettings->CenterZ = SceneYOfCentre(FEditSettings->Geometry, r.y()) / PreviewVerticalScale();
    // Writes the new centre into the controls, since the next mouse move reads them again before
    // it sets its own.
    if (IekGridEditorWindow *w = EditorWindow())
        w->SetCenter(FEditSettings->CenterX, FEditSettings->CenterY, FEditSettings->CenterZ);
    EditStartPreviewTimer();
}

QString TekKvGrid3D::EditPreviewInfoText()
{
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    const osg::Vec3d c = FEditGLPreviewRoot ? FEditGLPreviewRoot->Position() : osg::Vec3d();
    return QStringLiteral("Grid Editor Tool (") + DisplayName() + QStringLiteral(")\r\r") + QStringLiteral("X: ")
           + FloatToStrFixed(c.x() + fe, 1) + QStringLiteral("\r") + QStringLiteral("Y: ")
           + FloatToStrFixed(fn - c.z(), 1);
}

// ---------------------------------------------------------------- mesh mouse

void TekKvGrid3D::BindMeshMouse(TekGrid3DMesh *AMesh)
{
    // A press selects the grid in the object manager; a double click opens
    // the editor of the selected object.
    AMesh->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
        if (IekKvSceneUi *ui = SceneUi())
            ui->SelectInObjectManager(this);
    };
    // Posted, not called directly, so the editor opens after this mouse event has been handled.
    AMesh->OnMouseDblClick = [](TGLBaseSceneObject *) { PostMessageToAllForms(KV_WM_USER + 6, 0, 0); };
    AMesh->OnMouseUp = [this, AMesh](TGLBaseSceneObject *, Qt::MouseButton AButton, TShiftState AShift, int, int) {
        NodeMeshMouseUp(AButton, AShift, AMesh->PickPoint());
    };
    AMesh->OnMouseShowInfo = [this, AMesh](TGLBaseSceneObject *) {
        QString text;
        if (auto *slice = dynamic_cast<TekGrid3DSlice *>(AMesh))
            text = SliceInfoText(slice);
        else if (auto *iso = dynamic_cast<TekGrid3DIsoSurface *>(AMesh))
            text = IsoSurfaceInfoText(iso);
        else {
            // Neither slice nor isosurface: the text describes the node at the picked point.
            // Without project settings the scene point is used unscaled, with the northing as
            // minus z.
            const TekKalvoraSettings *ps = ProjectSettings();
            const osg::Vec3d &p = AMesh->PickPoint();
            text =
                ps ? NodeInfoText(ps->SceneXToEasting(p.x()), ps->SceneZToNorthing(p.z()), ps->SceneYToElevation(p.y()))
                   : NodeInfoText(p.x(), -p.z(), p.y());
        }
        AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    };
}

void TekKvGrid3D::NodeMeshMouseUp(Qt::MouseButton AButton, TShiftState, const osg::Vec3d &AScenePoint)
{
    if (AButton != Qt::LeftButton)
        return;
    const TekKvToolType tool = ActiveTool();
    if (tool != TekKvToolType::ttGridEyeDropper && tool != TekKvToolType::ttGridEyeDropperGrid)
        return;
    IekKvSceneUi *ui = SceneUi();
    // The grid being edited receives the pick, while this grid is the one clicked. They can be two
    // different objects.
    auto *edited = dynamic_cast<IekKvGridObject *>(ui ? ui->EditedObject() : nullptr);
    const TekKalvoraSettings *ps = ProjectSettings();
    if (!edited || !ps)
        return;
    const double e = ps->SceneXToEasting(AScenePoint.x()), n = ps->SceneZToNorthing(AScenePoint.z());
    const double z = ps->SceneYToElevation(AScenePoint.y());
    if (tool == TekKvToolType::ttGridEyeDropperGrid) {
        edited->EditSelectNodes(e, n, z, this);
        return;
    }
    const TGrid &g = *FGrid;
    const int i = g.GetValueColumn(e), j = g.GetValueRow(n), k = g.GetValueLayer(z);
    // A click outside the nodes or on a blank node picks nothing, and the set value of the edited
    // grid stays.
    if (!g.NodeIndexValid(i, j, k) || g.IsBlankValue(g.GetValue(i, j, k)))
        return;
    const double v = g.GetValue(i, j, k);
    if (g.Discrete())
        edited->EditPickSymbol(FSymbols->GetSymbol(int(std::nearbyint(v))));
    else
        edited->EditPickValue(v);
}

QString TekKvGrid3D::NodeInfoText(double AEasting, double ANorthing, double AElevation)
{
    const QString br = QStringLiteral("\r");
    const TGrid &g = *FGrid;
    const int i = g.GetValueColumn(AEasting), j = g.GetValueRow(ANorthing), k = g.GetValueLayer(AElevation);
    QString t = DisplayName() + br + br;
    t += QStringLiteral("X: ") + FloatToStrFixed(AEasting, 1) + br;
    t += QStringLiteral("Y: ") + FloatToStrFixed(ANorthing, 1) + br;
    t += QStringLiteral("Z: ") + FloatToStrFixed(AElevation, 1) + br;
    t += QStringLiteral("Column (X): ") + QString::number(i) + br;
    t += QStringLiteral("Row    (Y): ") + QString::number(j) + br;
    t += QStringLiteral("Layer  (Z): ") + QString::number(k) + br;
    // Stays empty when the point lies outside the grid, so the text then has a value line without
    // a value.
    QString value;
    if (g.NodeIndexValid(i, j, k)) {
        const double v = g.GetValue(i, j, k);
        if (g.Discrete()) {
            const TqmSymbol *sym = FSymbols->GetSymbol(int(std::nearbyint(v)));
            // A value without a symbol is shown as its whole number, for example 7.
            value = sym ? sym->Text() : QString::number(std::nearbyint(v), 'f', 0);
        } else
            value = FloatToStrFixed(v, 1);
    }
    t += QStringLiteral("Value: ") + value + br + br;
    AddShowInfoStrings(t);
    return t;
}

QString TekKvGrid3D::SliceInfoText(const TekGrid3DSlice *ASlice)
{
    const QString br = QStringLiteral("\r");
    QString t = DisplayName() + br + br;
    t += QStringLiteral("Slice Index: ") + QString::number(ASlice->SliceIndex()) + br;
    t += QStringLiteral("Slice Position: ") + FloatToStrFixed(ASlice->SlicePosition(), 1) + br + br;
    AddShowInfoStrings(t);
    return t;
}

QString TekKvGrid3D::IsoSurfaceInfoText(const TekGrid3DIsoSurface *AIsoSurface)
{
    const QString br = QStringLiteral("\r");
    QString t = DisplayName() + br + br;
    QString value = FloatToStrFixed(AIsoSurface->Value(), 1);
    // For a discrete grid the surface value stands for a symbol and its text is shown. The number
    // with one decimal stays when no symbol has that value.
    if (FGrid->Discrete())
        if (const TqmSymbol *sym = FSymbols->GetSymbol(int(std::nearbyint(AIsoSurface->Value()))))
            value = sym->Text();
    t += QStringLiteral("Value: ") + value + br + br;
    AddShowInfoStrings(t);
    return t;
}

// ---------------------------------------------------------------- creation

TekKvGrid3D *CreateGrid3DFromGridFile(const QString &AFileName, const QString &ADisplayName, TekKvObject *AParent,
                                      QString *AError)
{
    auto fail = [&](const QString &AText) -> TekKvGrid3D * {
        if (AError)
            *AError = AText;
        return nullptr;
    };
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvObject *root = scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr;
    TekKvObject *parent = AParent;
    if (!parent && root) {
        parent = root;
        // Looks just at direct children of the root, and for a plain TekKvObject with exactly this
        // display name. Without such a folder the grid goes under the root itself.
        for (int i = 0; i < root->Count(); ++i)
            if (auto *c = dynamic_cast<TekKvObject *>(root->Children(i));
                c && c->ClassName() == QLatin1String("TekKvObject") && c->DisplayName() == QLatin1String("3D Grids"))
                parent = c;
    }
    TGridFileDataset made;
    QString error;
    if (!AddGridFileDataset(AFileName, true, ADisplayName, parent != nullptr, made, error))
        return fail(error);
    const QString &base = made.BaseName;
    auto *ds = static_cast<TekKvDatasetGrid3D *>(made.Dataset);

    auto *grid = new TekKvGrid3D(parent);
    grid->SetSilentDisplayName(TekKalvoraManager::GetUniqueObjectName(
        base, [](TekKvObject *o) { return dynamic_cast<TekKvGrid3D *>(o) != nullptr; }));
    parent->AddChild(grid);
    // The name has to be set before the online state is updated and the data is read, since both
    // rest on the dataset it refers to.
    grid->SetGridDatasetName(ds->DatasetName());
    grid->UpdateOnline();
    // An empty grid counts as a failed read. The object is deleted and the dataset added above is
    // taken out again, so a failed call leaves neither behind.
    if (!grid->RefreshData() || grid->Grid()->Empty()) {
        delete grid;
        made.Remove();
        return fail(QStringLiteral("The 3D grid could not be read from ") + AFileName);
    }
    TGrid *g = grid->Grid();
    g->UpdateValueProperties();
    // A discrete grid is shown by its symbols, so only continuous values need the colour scale
    // fitted to their range.
    if (!g->Discrete())
        grid->ColorScale()->FitToMinMax(g->MinValue(), g->MaxValue());
    // The limits start at the full range of the file, and AfterEdit later adjusts them from here.
    grid->LimitsValueMin = g->MinValue();
    grid->LimitsValueMax = g->MaxValue();
    grid->SetNodeCubesVisible(true);
    grid->UpdateAll(true);
    return grid;
}

void RegisterGrid3DKvObjectClasses()
{
    // Ties the class name to a maker, so that the registry can create the object by name with the
    // given owner. The string has to match the name under which the class is looked up.
    RegisterKvObjectClass(QStringLiteral("TekKvGrid3D"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvGrid3D(o); });
}
