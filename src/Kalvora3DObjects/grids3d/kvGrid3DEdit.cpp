// Node editing of 3D grids through the grid editor engine, the edit session
// overrides, making 3D grid objects from files, and the class registration.
#include "kvGrid3D.h"

#include "kvClassRegistry.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetManager.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

IekGridEditLog *gGridEditLog = nullptr;

TekKvGrid3D::TGridEditReplay &GridEditReplay()
{
    static TekKvGrid3D::TGridEditReplay replay;
    return replay;
}

std::function<QObject *(TekKvGrid3D *)> &EditorFormFactory()
{
    static std::function<QObject *(TekKvGrid3D *)> factory;
    return factory;
}

void EditNotifyChanged(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(AObject);
}

TekKvDatasetGrid3D *Grid3DDataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetGrid3D *>(dm->GetDataset(AName)) : nullptr;
}

// Runs AStep with the applying flag up, also when it raises.
template <class F> void Applying(bool &AFlag, F AStep)
{
    AFlag = true;
    try {
        AStep();
    } catch (...) {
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

void TekKvGrid3D::SetEditorFormFactory(std::function<QObject *(TekKvGrid3D *)> AFactory)
{
    EditorFormFactory() = std::move(AFactory);
}

// ---------------------------------------------------------------- session

bool TekKvGrid3D::GetEditable()
{
    if (EditorBlocked() || !Online())
        return false;
    TekKvDatasetGrid3D *ds = Grid3DDataset(GridDatasetName());
    return ds && ds->Editable();
}

bool TekKvGrid3D::GetEditBackupOK()
{
    // Only a session that really started has its backup: the grid's cache.
    return !FEditBackupFilename.isEmpty() && !FGrid->CacheFileName().isEmpty()
           && QFileInfo::exists(FGrid->CacheFileName());
}

void TekKvGrid3D::StartEditing()
{
    TekKvObject::StartEditing();
    if (!ValidateSymbolRange(true)) {
        const TModalResult answer =
            AskUser(QStringLiteral("Beware that symbols exceeding grid value range will not be applied!") + QChar(13)
                        + QChar(13) + QStringLiteral("Edit anyway?"),
                    TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        if (answer != TModalResult::mrYes)
            return; // no backup: the session manager ends the session
    }
    if (!FRefreshedInSession && !Edited())
        RefreshData();
    // The cache is the backup a stop without saving goes back to.
    if (FGrid->CacheFileName().isEmpty() || !QFileInfo::exists(FGrid->CacheFileName()))
        SaveCache();
    QString dir = QDir::tempPath();
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->TempDirTemp().isEmpty())
        dir = g->TempDirTemp();
    FEditBackupFilename = QDir(dir).filePath(QStringLiteral("EditBackupGrid3D.grd3"));
    QFile::remove(FEditBackupFilename);
    EditNotifyChanged(this);
    if (!FEditIsLinked) {
        if (!FGrid->Empty() && FGrid->HasValues())
            GridEditor()->InitShadowGrids(*FGrid);
        CreateEditPreview();
    }
}

void TekKvGrid3D::StopEditing()
{
    TekKvObject::StopEditing();
    // Unsaved edits must not stay in memory: the next project save would
    // write them into the cache, which is the backup.
    if (Edited() && !FEditBackupFilename.isEmpty())
        RestoreEditBackup();
    FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    if (!FEditBackupFilename.isEmpty())
        QFile::remove(FEditBackupFilename);
    FEditBackupFilename.clear();
    FreeEditPreview();
    if (!FEditIsLinked)
        GridEditor()->FreeShadowGrids();
    UpdateSelectionPoints();
    SetEdited(false);
    FEditIsLinked = false;
}

void TekKvGrid3D::PauseEditing()
{
    TekKvObject::PauseEditing();
    StopEditing();
}

void TekKvGrid3D::SaveEdits()
{
    TekKvObject::SaveEdits();
    TekKvDatasetGrid3D *ds = Grid3DDataset(GridDatasetName());
    if (!ds || !ds->SetData(FGrid.get()))
        return; // the edits stay in the object
    SaveCache();
    ClearExtents();
    SetEdited(false);
}

void TekKvGrid3D::RestoreEditBackup()
{
    TekKvObject::RestoreEditBackup();
    SetEdited(false);
    const QString cache = FGrid->CacheFileName();
    if (cache.isEmpty() || !QFileInfo::exists(cache))
        return;
    auto g = std::make_unique<TGrid>(cache, false, FGrid->GridValueType());
    g->SetCacheFileName(cache);
    FGrid = std::move(g);
    UpdateAll(true);
    EditNotifyChanged(this);
}

QObject *TekKvGrid3D::ShowEditorForm()
{
    FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    return EditorFormFactory() ? EditorFormFactory()(this) : nullptr;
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
    FreeEditPreview();
    TekKalvora *scene = TekKalvoraManager::Scene();
    // Owned by the grid object, drawn from the scene's temporary root; told
    // when the scene frees it first.
    FEditGLPreview = new TGLDummyCube(this);
    FEditGLPreview->FreeNotification(this);
    if (scene && scene->RootTemp())
        scene->RootTemp()->AddChild(FEditGLPreview);
    FEditGLPreviewRoot = new TGLDummyCube(FEditGLPreview);
    FEditGLPreview->AddChild(FEditGLPreviewRoot);
    FEditGLPreviewSphere = new TekEditPreviewSphere(FEditGLPreviewRoot);
    FEditGLPreviewSphere->SetRadius(1);
    FEditGLPreviewSphere->SetSlices(24);
    FEditGLPreviewBox = new TekEditPreviewBox(FEditGLPreviewRoot);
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
        shape->SetVisible(false);
        shape->Material().SetBlendingMode(TBlendingMode::bmTransparency);
        shape->Material().FrontProperties().SetDiffuse(clAqua);
        shape->Material().FrontProperties().SetDiffuseAlpha(0.3f);
    }
}

void TekKvGrid3D::Notification(TComponent *AComponent, TOperation Operation)
{
    TekKvObject::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FEditGLPreview) {
        FEditGLPreview = nullptr;
        FEditGLPreviewRoot = nullptr;
        FEditGLPreviewSphere = nullptr;
        FEditGLPreviewBox = nullptr;
        FEditGLPreviewCylinder = nullptr;
    }
}

void TekKvGrid3D::FreeEditPreview()
{
    // The holder frees its shapes.
    TGLDummyCube *holder = FEditGLPreview;
    FEditGLPreview = nullptr;
    delete holder;
    FEditGLPreviewRoot = nullptr;
    FEditGLPreviewSphere = nullptr;
    FEditGLPreviewBox = nullptr;
    FEditGLPreviewCylinder = nullptr;
}

TGLBaseSceneObject *TekKvGrid3D::EditPreviewObject() const
{
    for (TGLBaseSceneObject *shape :
         std::initializer_list<TGLBaseSceneObject *>{FEditGLPreviewSphere, FEditGLPreviewBox, FEditGLPreviewCylinder})
        if (shape && shape->Visible())
            return shape;
    return nullptr;
}

void TekKvGrid3D::EditUpdatePreviewShapes()
{
    if (!FEditGLPreviewRoot)
        return;
    const TekGridEditorSettings &s = *FEditSettings;
    const TekKalvoraSettings *ps = ProjectSettings();
    const double fe = ps ? ps->FalseEasting() : 0, fn = ps ? ps->FalseNorthing() : 0;
    const double vs = PreviewVerticalScale();
    osg::Vec3d p = FEditGLPreviewRoot->Position();
    p.x() = s.CenterX - fe;
    p.z() = fn - s.CenterY;
    using G = TekGridEditGeometry;
    if (s.Geometry == G::gegCylinder)
        p.y() = s.CenterZ * vs - 0.5;
    else if (s.Geometry == G::gegEllipsoid || s.Geometry == G::gegBox)
        p.y() = s.CenterZ * vs;
    FEditGLPreviewRoot->SetPosition(p);
    FEditGLPreviewCylinder->SetVisible(s.Geometry == G::gegCylinder);
    FEditGLPreviewSphere->SetVisible(s.Geometry == G::gegEllipsoid);
    FEditGLPreviewBox->SetVisible(s.Geometry == G::gegBox);
    if (s.Geometry == G::gegCylinder)
        FEditGLPreviewCylinder->SetScale(s.CylinderRadiusX, s.CylinderRadiusZ * 2 * vs, s.CylinderRadiusY);
    else if (s.Geometry == G::gegEllipsoid)
        FEditGLPreviewSphere->SetScale(s.EllipsoidRadiusX, s.EllipsoidRadiusZ * vs, s.EllipsoidRadiusY);
    else if (s.Geometry == G::gegBox)
        FEditGLPreviewBox->SetScale(s.BoxRadiusX, s.BoxRadiusZ * 2 * vs, s.BoxRadiusY);
}

// ---------------------------------------------------------------- edits

void TekKvGrid3D::EditUpdatePreview()
{
    if (!FEditNodeChanges)
        FEditNodeChanges = std::make_unique<TekEditNodeChanges>();
    FEditNodeChanges->Clear();
    if (!FGrid->Empty() && FGrid->HasValues()) {
        GridEditor()->SetOnOffGridFilled(false);
        GridEditor()->FillEditNodeChanges(*FGrid, *FEditSettings, *FEditNodeChanges);
    }
    UpdateSelectionPoints();
    EditUpdatePreviewShapes();
}

void TekKvGrid3D::EditClearSelection()
{
    if (FEditNodeChanges)
        FEditNodeChanges->Clear();
    UpdateSelectionPoints();
}

void TekKvGrid3D::AfterEdit()
{
    TGrid &g = *FGrid;
    if (g.Discrete()) {
        UpdateSymbolsUsed();
        if (FSymbolsUsed->Count() >= 1) {
            LimitsValueMin = FSymbolsUsed->First()->Value();
            LimitsValueMax = FSymbolsUsed->Last()->Value();
        }
    } else {
        g.UpdateValueProperties();
        LimitsValueMin = std::min(LimitsValueMin, g.MinValue());
        LimitsValueMax = std::max(LimitsValueMax, g.MaxValue());
    }
    UpdateAll(true);
    SetEdited(true);
}

void TekKvGrid3D::EditApply()
{
    if (FEditIsApplying || FGrid->Empty() || !FGrid->HasValues())
        return;
    Applying(FEditIsApplying, [&] {
        auto settings = std::make_unique<TekGridEditorSettings>();
        settings->Assign(FEditSettings.get());
        const bool setValue = settings->Algorithm == TekGridEditAlgorithm::geaSetValue;
        const double value = settings->SetValue;
        auto changes = std::make_unique<TekEditNodeChanges>();
        GridEditor()->SetOnOffGridFilled(false);
        GridEditor()->FillEditNodeChanges(*FGrid, *settings, *changes);
        const bool log = !FEditIsLinked && gGridEditLog != nullptr;
        if (!GridEditor()->ApplyEditNodeChanges(*FGrid, std::move(settings), std::move(changes), false, false, log,
                                                gGridEditLog))
            return;
        if (FGrid->Discrete() && setValue)
            FEditLastSymbol = int(std::nearbyint(value));
        AfterEdit();
    });
}

void TekKvGrid3D::EditUndo()
{
    if (FEditIsApplying || !GridEditReplay())
        return;
    Applying(FEditIsApplying, [&] {
        if (GridEditReplay()(*FGrid, false))
            AfterEdit();
    });
}

void TekKvGrid3D::EditRedo()
{
    if (FEditIsApplying || !GridEditReplay())
        return;
    Applying(FEditIsApplying, [&] {
        if (GridEditReplay()(*FGrid, true))
            AfterEdit();
    });
}

void TekKvGrid3D::EditMoveTo(double AEasting, double ANorthing, double AElevation)
{
    FEditSettings->CenterX = AEasting;
    FEditSettings->CenterY = ANorthing;
    FEditSettings->CenterZ = AElevation;
    EditUpdatePreview();
}

void TekKvGrid3D::EditPickValue(double AValue)
{
    if (!FGrid->Discrete())
        FEditSettings->SetValue = AValue;
}

void TekKvGrid3D::EditPickSymbol(const TqmSymbol *ASymbol)
{
    if (FGrid->Discrete() && ASymbol)
        FEditSettings->SetValue = ASymbol->Value();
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
    grid->SetGridDatasetName(ds->DatasetName());
    grid->UpdateOnline();
    if (!grid->RefreshData() || grid->Grid()->Empty()) {
        delete grid;
        made.Remove();
        return fail(QStringLiteral("The 3D grid could not be read from ") + AFileName);
    }
    TGrid *g = grid->Grid();
    g->UpdateValueProperties();
    if (!g->Discrete())
        grid->ColorScale()->FitToMinMax(g->MinValue(), g->MaxValue());
    grid->LimitsValueMin = g->MinValue();
    grid->LimitsValueMax = g->MaxValue();
    grid->SetNodeCubesVisible(true);
    grid->UpdateAll(true);
    return grid;
}

void RegisterGrid3DKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvGrid3D"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvGrid3D(o); });
}
