/*
 * Runs feature editing on the vector layers of a map window, from choosing a layer in a combo box
 * to carrying the edited shape back to the scene object behind it. Actions set the mode, Filter
 * turns left clicks into StartEditShape or a new shape, and both StopEditing and DeleteEditedShape
 * finish through EndEditShape, which updates a linked fence or makes a new profile.
 * FSelectedLayer, FSelectedShape and FEditedShape are borrowed pointers to things the viewer can
 * drop, so the layer is looked up with IndexOf before use and ShapesFreed clears the shapes.
 * UpdateActionStates derives what is enabled from this shared state and has to run after changes
 * to it. The same selection feeds the two attribute windows.
 */
#include "kvMapFeatureEditing.h"

#include "kvCapabilities.h"
#include "kvEarthSkyDome.h"
#include "kvFence.h"
#include "kvFenceProfile.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerObjects.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraTools.h"
#include "kvLog.h"
#include "kvMapFenceShapes.h"
#include "kvMapLayerVector.h"
#include "kvMapLayerXYZ.h"
#include "kvMapMessages.h"
#include "kvMapWindow.h"
#include "kvUserQuestion.h"
#include "qmTatukAttributes.h"
#include "qmTatukFeatureEditor.h"
#include "qmTypes.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {
// Caption of combo entry 0, which stands for no layer; real layers start at index 1, and the code
// tests for that.
constexpr char kNoneLayer[] = "(none)";
// Pick distance on the screen. Filter converts it to map units for each click, so it feels the
// same at every zoom.
constexpr double kPickPixels = 5;
} // namespace

TekKvMapFeatureEditing::TekKvMapFeatureEditing(TfKvMapWindow *AWindow) : QObject(AWindow), FWindow(AWindow)
{
    RegisterGisShapeHolder(this);
}

// Pairs with the registration in the constructor, so the holder list keeps no pointer to a
// destroyed object.
TekKvMapFeatureEditing::~TekKvMapFeatureEditing()
{
    UnregisterGisShapeHolder(this);
}

// ALayer is only compared, not used. The layer choice stays, but the shape pointers are dropped,
// and FIsAddingShape is cleared so that EndEditShape does not count the vertices of a shape that
// is gone.
void TekKvMapFeatureEditing::ShapesFreed(const TkvGisLayerVector *ALayer)
{
    if (ALayer != FSelectedLayer)
        return;
    FSelectedShape = nullptr;
    FEditedShape = nullptr;
    FIsAddingShape = false;
}

// Returns the first shape in layer order that is selected and not flagged as deleted, or null. The
// IndexOf test comes before any access because the layer may have left the viewer since it was
// chosen.
const TkvGisShape *TekKvMapFeatureEditing::FirstSelectedShape() const
{
    if (!FSelectedLayer || FWindow->GIS()->IndexOf(FSelectedLayer) < 0)
        return nullptr;
    for (int i = 0; i < FSelectedLayer->ShapeCount(); ++i)
        if (const TkvGisShape *s = FSelectedLayer->Shape(i); s->IsSelected && !s->IsDeleted)
            return s;
    return nullptr;
}

// Turns the selected lines into profiles or the selected polygons into regions through a
// registered dialog function; without that function, or without a selection, nothing happens.
// Parts count one by one: a polygon with two parts and another with one give three point lists.
void TekKvMapFeatureEditing::CreateObjectsFromSelection()
{
    const TkvGisShape *first = FirstSelectedShape();
    const auto &create = TekKvDigitizerDialogs::Instance().CreateObjectsFromLists;
    if (!first || !create)
        return;
    // One kind of feature only: a selection of lines and polygons makes nothing.
    const TkvGisShapeType type = first->ShapeType;
    if (type != TkvGisShapeType::stArc && type != TkvGisShapeType::stPolygon)
        return;
    std::vector<std::unique_ptr<TqmCoords>> lists;
    for (int i = 0; i < FSelectedLayer->ShapeCount(); ++i) {
        const TkvGisShape *s = FSelectedLayer->Shape(i);
        if (!s->IsSelected || s->IsDeleted)
            continue;
        // Gives up everything gathered so far, so two lines followed by a polygon create no
        // objects at all.
        if (s->ShapeType != type)
            return;
        // Every part of every feature is one list of points at elevation 0.
        for (int part = 0; part < s->PartCount(); ++part) {
            auto coords = std::make_unique<TqmCoords>();
            for (int k = 0; k < s->PartSize(part); ++k)
                coords->AddNew(s->PartPoint(part, k).X, s->PartPoint(part, k).Y, 0);
            if (coords->Count() > 0)
                lists.push_back(std::move(coords));
        }
    }
    if (lists.empty())
        return;
    // The callee gets plain pointers while lists keeps ownership; the points are freed when this
    // function returns.
    std::vector<const TqmCoords *> view;
    view.reserve(lists.size());
    for (const auto &l : lists)
        view.push_back(l.get());
    create(type == TkvGisShapeType::stArc ? TekKvObjectType::otFenceProfile : TekKvObjectType::otFenceRegion, view,
           false);
    FWindow->UpdateActionStates();
}

// The result can be null, so callers test it before use.
QAction *TekKvMapFeatureEditing::Act(const char *AName) const
{
    return FWindow->Action(QString::fromLatin1(AName));
}

// The combo box is created after the actions and filled last, since filling it runs LayerChosen
// and with it UpdateActionStates, which looks the actions up by name.
void TekKvMapFeatureEditing::CreateActions()
{
    TfKvMapWindow *w = FWindow;
    const auto make = [w](const char *AName, const char *ACaption, const char *AHint, bool ACheckable) {
        QAction *a = w->MakeAction(QString::fromLatin1(AName), QString::fromLatin1(ACaption),
                                   QString::fromLatin1(AHint), ACheckable);
        // Ties the action to the feature editing capability; UpdateActionStates applies this
        // binding again after it changes the enabled state.
        KvBindCommand(a, {QString::fromLatin1(kvcap::MapFeatureEditing)});
        return a;
    };
    QAction *select = make("aEditSelect", "Select and Edit Feature", "Select feature and start editing", true);
    connect(select, &QAction::triggered, this, [this, select] {
        if (!CanEditLayer(FSelectedLayer)) {
            // The click has already ticked the action, so a refusal has to untick it; otherwise
            // Filter would go on to treat map clicks as picks.
            select->setChecked(false);
            return;
        }
        FWindow->FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
        FWindow->FGISWnd->setCursor(ToolCursor(214));
        FWindow->UpdateActionStates();
    });
    connect(make("aEditStop", "Stop Editing", "Stop editing feature", false), &QAction::triggered, this,
            &TekKvMapFeatureEditing::StopEditing);
    QAction *add = make("aEditAddFeature", "Add New Feature", "Add new feature in layer using mouse", true);
    // Switching on only arms the tool: the shape itself is made by Filter at the next click on the
    // map. Switching off, or a layer that cannot be edited, disarms it.
    connect(add, &QAction::triggered, this, [this, add](bool AOn) {
        if (!AOn || !IsEditable()) {
            add->setChecked(false);
            FAddShape = false;
            // While a shape is being edited the viewer stays in edit mode; only StopEditing or a
            // deletion ends that edit.
            if (!FWindow->FGISWnd->Editor()->InEdit())
                FWindow->FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
            FWindow->UpdateActionStates();
            return;
        }
        FWindow->FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisEdit);
        FAddShape = true;
        FWindow->UpdateActionStates();
    });
    connect(make("aEditAddFeatureEditor", "Edit Feature Vertices...", "Edit feature vertices using editor", false),
            &QAction::triggered, this, &TekKvMapFeatureEditing::EditFeatureVertices);
    // Builds a slot that runs one parameterless editor method and then redraws and updates the
    // actions. Undo, redo, revert and winding differ only in the method passed in.
    const auto editorStep = [this](void (TkvGisEditor::*AStep)()) {
        return [this, AStep] {
            (FWindow->FGISWnd->Editor()->*AStep)();
            FWindow->FGISWnd->update();
            FWindow->UpdateActionStates();
        };
    };
    connect(make("aEditUndo", "Undo", "Undo edit", false), &QAction::triggered, this, editorStep(&TkvGisEditor::Undo));
    connect(make("aEditRedo", "Redo", "Redo edit", false), &QAction::triggered, this, editorStep(&TkvGisEditor::Redo));
    connect(make("aEditRevert", "Cancel Changes To Feature", "Cancel changes to feature", false), &QAction::triggered,
            this, editorStep(&TkvGisEditor::RevertShape));
    connect(make("aEditDelete", "Delete Selected Feature", "Delete selected feature", false), &QAction::triggered, this,
            &TekKvMapFeatureEditing::DeleteEditedShape);
    connect(make("aEditWinding", "Revert Winding", "Revert feature node winding", false), &QAction::triggered, this,
            editorStep(&TkvGisEditor::ChangeWinding));
    QAction *feature =
        make("aSelectionAttrFeature", "Selected Feature Attributes...", "Selected feature attributes", true);
    connect(feature, &QAction::triggered, this, &TekKvMapFeatureEditing::ToggleFeatureWindow);
    QAction *dataset = make("aSelectionAttrDataset", "Layer Attributes...", "Map layer attributes", true);
    connect(dataset, &QAction::triggered, this, &TekKvMapFeatureEditing::ToggleDatasetWindow);
    // The probe is set before the action is bound to the capability, and it reports true only
    // while a CreateObjectsFromLists function is present.
    KvCapabilities().SetProbe(QString::fromLatin1(kvcap::MapObjectsFromSelection),
                              [] { return bool(TekKvDigitizerDialogs::Instance().CreateObjectsFromLists); });
    QAction *fromSelection =
        w->MakeAction(QStringLiteral("aSelectionCreateObject"), QStringLiteral("Create Objects From Selection..."),
                      QStringLiteral("Create profiles or regions from the selected lines or polygons"));
    // The slot is connected only when the binding succeeds.
    if (KvBindCommand(fromSelection, {QString::fromLatin1(kvcap::MapObjectsFromSelection)}))
        connect(fromSelection, &QAction::triggered, this, &TekKvMapFeatureEditing::CreateObjectsFromSelection);

    FCombo = new QComboBox(FWindow);
    FCombo->setObjectName(QStringLiteral("cboLayerSelected"));
    FCombo->setToolTip(QStringLiteral("Selectable focused layer"));
    FCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FCombo->setMinimumContentsLength(12);
    // activated fires for a choice by the user, not for setCurrentIndex, so SelectLayer,
    // ShowAttributes and UpdateLayerCombo call LayerChosen themselves.
    connect(FCombo, &QComboBox::activated, this, [this] { LayerChosen(); });
    connect(FWindow->FGISWnd, &TkvGisViewerWnd::EditChanged, this, [this] {
        FWindow->UpdateActionStates();
        ShowFeatureAttributes(FSelectedShape);
    });
    UpdateLayerCombo();
}

// Rebuilds the box and keeps the choice by layer name, since layer objects may have been replaced.
// If the name is gone, the choice falls back to entry 0 and LayerChosen clears the selected layer.
void TekKvMapFeatureEditing::UpdateLayerCombo()
{
    if (!FCombo)
        return;
    TkvGisViewer *gis = FWindow->GIS();
    const QString current = FCombo->currentIndex() > 0 ? FCombo->currentData().toString() : QString();
    // LayerChosen returns at once while this is set, so a half-filled list cannot change the
    // selection. It must be cleared before the final call below.
    FFillingCombo = true;
    FCombo->clear();
    FCombo->addItem(QString::fromLatin1(kNoneLayer), QString());
    int chosen = 0;
    // Runs from the last viewer item to the first and skips layers that are not vector. With items
    // 0 to 2 where item 1 is a raster, the box holds "(none)", item 2, item 0; if item 0 was
    // chosen before, chosen becomes 2.
    for (int i = gis->ItemCount() - 1; i >= 0; --i)
        if (gis->Item(i)->IsVector()) {
            FCombo->addItem(gis->Item(i)->Caption, gis->Item(i)->Name);
            if (gis->Item(i)->Name == current)
                chosen = FCombo->count() - 1;
        }
    FCombo->setCurrentIndex(chosen);
    FFillingCombo = false;
    LayerChosen();
}

// Finds the layer that draws exactly this point set, by comparing pointers rather than names.
// Without a match the box goes to "(none)", and an index that is already right is not set again.
void TekKvMapFeatureEditing::SelectComboLayerOfObject(const TekKvXYZPoints *APoints)
{
    if (!FCombo || !APoints)
        return;
    int found = -1;
    for (int i = 1; i < FCombo->count() && found < 0; ++i) {
        auto *v = dynamic_cast<TkvGisLayerVector *>(FWindow->GIS()->Get(FCombo->itemData(i).toString()));
        if (auto *xyz = dynamic_cast<TekKvMapLayerVectorXYZ *>(MapLayerOf(v)); xyz && xyz->KvXYZPoints() == APoints)
            found = i;
    }
    if (found > 0 && FCombo->currentIndex() != found)
        FCombo->setCurrentIndex(found);
    else if (found < 0 && FCombo->currentIndex() != 0)
        FCombo->setCurrentIndex(0);
}

void TekKvMapFeatureEditing::SelectLayer(TkvGisLayerVector *ALayer)
{
    if (!FCombo)
        return;
    // A null layer and a name that is not in the box both lead to entry 0.
    const int i = ALayer ? FCombo->findData(ALayer->Name) : 0;
    FCombo->setCurrentIndex(i < 0 ? 0 : i);
    LayerChosen();
}

void TekKvMapFeatureEditing::LayerChosen()
{
    if (FFillingCombo)
        return;
    TkvGisViewer *gis = FWindow->GIS();
    // The previous layer may have been removed from the viewer; its shapes are deselected only if
    // it is still listed there.
    TkvGisLayerVector *old = gis->IndexOf(FSelectedLayer) >= 0 ? FSelectedLayer : nullptr;
    TkvGisLayerVector *now = nullptr;
    if (FCombo->currentIndex() > 0)
        now = dynamic_cast<TkvGisLayerVector *>(gis->Get(FCombo->currentData().toString()));
    if (old != now) {
        if (old) {
            for (int k = 0; k < old->ShapeCount(); ++k)
                old->Shape(k)->IsSelected = false;
            FWindow->FGISWnd->update();
        }
        // Both pointers refer to shapes of the layer being left.
        FSelectedShape = nullptr;
        FEditedShape = nullptr;
    }
    // Has to be set before the calls below, which all work from FSelectedLayer.
    FSelectedLayer = now;
    ReportReadOnly();
    FWindow->UpdateActionStates();
    ShowLayerAttributes();
    ShowFeatureAttributes(nullptr);
}

// Reports only an external SHP layer that is not editable although its file exists, so a file that
// is not there is not called read-only. The combo tool tip returns to its normal text in other
// cases, but the status line is only ever written, not cleared.
void TekKvMapFeatureEditing::ReportReadOnly()
{
    TekKvMapLayer *l = MapLayerOf(FSelectedLayer);
    const bool readOnly = l && l->MapLayerBase() == TekKvMapLayerBase::mlbExternal && !l->Editable()
                          && dynamic_cast<TekKvMapLayerVectorSHP *>(l) && QFileInfo::exists(l->ExternalFileName());
    const QString text = readOnly ? QStringLiteral("The file %1 is read-only: the layer is open for viewing only.")
                                        .arg(QDir::toNativeSeparators(l->ExternalFileName()))
                                  : QString();
    FCombo->setToolTip(readOnly ? text : QStringLiteral("Selectable focused layer"));
    if (readOnly)
        FWindow->FStatus->setText(text);
}

// Gives the map layer wrapping a viewer layer, or null. Looking the pointer up in the viewer first
// means a layer already removed is not passed on, which lets the other methods hand in
// FSelectedLayer unchecked.
TekKvMapLayer *TekKvMapFeatureEditing::MapLayerOf(TkvGisLayerVector *ALayer) const
{
    TekKvMap *map = FWindow->KvMap();
    if (!ALayer || !map || FWindow->GIS()->IndexOf(ALayer) < 0)
        return nullptr;
    return map->Layers()->GetKvMapLayer(ALayer);
}

// True while the window is editing the very point set that the chosen layer draws. IsEditable then
// refuses the layer and the combo box is disabled, so the points are not changed from two sides.
bool TekKvMapFeatureEditing::IsLocked() const
{
    TekKvXYZPoints *points = FWindow->EditedPointSet();
    auto *xyz = dynamic_cast<TekKvMapLayerVectorXYZ *>(MapLayerOf(FSelectedLayer));
    return points && xyz && xyz->KvXYZPoints() == points;
}

bool TekKvMapFeatureEditing::IsEditable() const
{
    TekKvMapLayer *l = MapLayerOf(FSelectedLayer);
    return l && l->Editable() && !IsLocked();
}

void TekKvMapFeatureEditing::UpdateActionStates()
{
    if (!FCombo)
        return;
    if (FWindow->GIS()->IndexOf(FSelectedLayer) < 0 && FSelectedLayer) {
        // A layer rebuilt from its scene objects (a profile added, say) is
        // still the one chosen in the box: go on with the new one.
        FSelectedLayer = FCombo->currentIndex() > 0
                             ? dynamic_cast<TkvGisLayerVector *>(FWindow->GIS()->Get(FCombo->currentData().toString()))
                             : nullptr;
        // The shapes belonged to the old layer object and do not carry over to the new one.
        FSelectedShape = nullptr;
        FEditedShape = nullptr;
    }
    const TkvGisEditor *editor = FWindow->FGISWnd->Editor();
    const bool inEdit = editor->InEdit();
    const bool editable = IsEditable();
    TekKvMapLayer *l = MapLayerOf(FSelectedLayer);
    // editable can be true only if l is not null, so l needs no test of its own here.
    const bool external = editable && l->MapLayerBase() == TekKvMapLayerBase::mlbExternal;
    // New features of object layers would stand for no scene object, except
    // on the profiles layer, where a new line becomes a profile.
    const bool region =
        l && l->MapLayerBase() == TekKvMapLayerBase::mlbObject && !dynamic_cast<TekKvMapLayerVectorProfiles *>(l);
    // The capability binding is applied after setEnabled so that it acts on top of the state just
    // set.
    const auto enable = [this](const char *AName, bool AOn) {
        if (QAction *a = Act(AName)) {
            a->setEnabled(AOn);
            KvReapplyBinding(a);
        }
    };
    // Changing the layer in the middle of an edit would part the edited shape from FSelectedLayer.
    FCombo->setEnabled(!IsLocked() && !inEdit && FWindow->GIS()->ItemCount() > 0);
    QAction *select = Act("aEditSelect");
    QAction *add = Act("aEditAddFeature");
    // Selecting and adding exclude each other: this needs the add tool unarmed, and adding below
    // needs the select action unticked.
    enable("aEditSelect", editable && !inEdit && FSelectedLayer && FSelectedLayer->ShapeCount() > 0 && !FAddShape);
    for (const char *n : {"aEditStop", "aEditDelete", "aEditWinding"})
        enable(n, editable && inEdit);
    enable("aEditAddFeature", editable && !inEdit && !(select && select->isChecked()) && !region);
    enable("aEditAddFeatureEditor",
           editable && !inEdit && !(select && select->isChecked()) && !(add && add->isChecked()) && !region);
    enable("aEditUndo", editable && editor->CanUndo());
    enable("aEditRedo", editable && editor->CanRedo());
    // Revert is offered only for layers that come from an external file.
    enable("aEditRevert", editable && inEdit && external);
    enable("aSelectionAttrFeature", true);
    enable("aSelectionAttrDataset", true);
    const TkvGisShape *first = FirstSelectedShape();
    enable("aSelectionCreateObject",
           first && (first->ShapeType == TkvGisShapeType::stArc || first->ShapeType == TkvGisShapeType::stPolygon));
    // One action does two jobs, and EditFeatureVertices decides by the same test: with a selected
    // shape it edits that shape, without one it creates a new one. The caption follows.
    if (QAction *a = Act("aEditAddFeatureEditor")) {
        const bool edit = FSelectedShape != nullptr;
        a->setText(edit ? QStringLiteral("Edit Feature Vertices...")
                        : QStringLiteral("New Feature From Coordinates..."));
        // Without the capability the tool tip and status tip are left as they are.
        if (KvCapabilities().Has(QString::fromLatin1(kvcap::MapFeatureEditing))) {
            a->setToolTip(edit ? QStringLiteral("Edit selected feature vertices using editor...")
                               : QStringLiteral("Create new feature from known coordinates using editor..."));
            a->setStatusTip(a->toolTip());
        }
    }
}

// Refuses a layer whose file is also open as an external vector layer in another map, and tells
// the user. IsEditable looks at FSelectedLayer, so ALayer is expected to be that layer.
bool TekKvMapFeatureEditing::CanEditLayer(TkvGisLayerVector *ALayer)
{
    if (!ALayer || !IsEditable())
        return false;
    TekKvMapLayer *mine = MapLayerOf(ALayer);
    const QString path =
        mine && mine->MapLayerBase() == TekKvMapLayerBase::mlbExternal ? mine->ExternalFileName() : ALayer->Path;
    // A layer without a file cannot be shared through one.
    if (path.isEmpty())
        return true;
    for (TekKvMap *map : TekKalvoraManager::GetKvObjectsOf<TekKvMap>()) {
        if (map == FWindow->KvMap())
            continue;
        for (int i = 0; i < map->Layers()->Count(); ++i) {
            TekKvMapLayer *other = map->Layers()->Items(i);
            // The names are compared as text without regard to case, so "C:/gis/Roads.shp" matches
            // "c:/GIS/roads.shp".
            if (other->MapLayerBase() == TekKvMapLayerBase::mlbExternal && other->GISLayer()
                && other->GISLayer()->IsVector() && other->ExternalFileName().compare(path, Qt::CaseInsensitive) == 0) {
                MessageDlgOwnerCentered(FWindow, QStringLiteral("Can not edit layer also open in another map"),
                                        TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
                return false;
            }
        }
    }
    return true;
}

// Opens one part of a shape in the editor. A shape linked to a fence stands for a scene object, so
// two checks come first: Segy profiles are refused, and a fence whose handles are hidden in 3D
// needs the user's consent.
void TekKvMapFeatureEditing::StartEditShape(TkvGisShape *AShape, int APart)
{
    TekKvFence *fence = nullptr;
    if (const TekKvMapFenceShape *link = FenceShapeOf(AShape))
        fence = link->Fence();
    if (fence) {
        if (fence->ClassName() == QLatin1String("TekKvFenceProfileSegy")) {
            MessageDlgOwnerCentered(FWindow, QStringLiteral("Segy profile can not be edited"), TMsgDlgType::mtError,
                                    {TMsgDlgBtn::mbOK});
            return;
        }
        if (!fence->HandlesVisible()
            && MessageDlgOwnerCentered(
                   FWindow, QStringLiteral("Object handles are not visible in 3D. Do you want to edit anyway?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                   != TModalResult::mrYes)
            return;
    }
    FWindow->FGISWnd->Editor()->EditShape(FSelectedLayer, AShape, APart);
    FWindow->FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisEdit);
    if (fence) {
        // The old state must be read before the handles are hidden; EndEditShape puts it back for
        // the edited fence.
        FOldHandlesVisible = fence->HandlesVisible();
        fence->SetHandlesVisible(false);
    }
    FWindow->FGISWnd->update();
    FWindow->UpdateActionStates();
}

// Ends the edit, returns the window to its default tool and carries the result to the scene. A
// null AShape does only the first two, which is what DeleteEditedShape needs. Callers clear
// FIsAddingShape afterwards, as it is read here.
void TekKvMapFeatureEditing::EndEditShape(TkvGisShape *AShape)
{
    // A new line needs two vertices and a new polygon three: with fewer it is dropped.
    TkvGisEditor *editor = FWindow->FGISWnd->Editor();
    if (AShape && FIsAddingShape && editor->IsAdding() && editor->CurrentShape() == AShape) {
        // A polygon closed after two clicks is deleted, one with three vertices is kept, and a
        // point needs just one.
        const std::size_t need = AShape->ShapeType == TkvGisShapeType::stPolygon ? 3
                                 : AShape->ShapeType == TkvGisShapeType::stArc   ? 2
                                                                                 : 1;
        if (AShape->Points.size() < need) {
            // The shape is removed while the editor still has it as its current shape, that is
            // before EndEdit.
            editor->DeleteShape();
            if (FSelectedShape == AShape)
                FSelectedShape = nullptr;
            AShape = nullptr;
        }
    }
    editor->EndEdit();
    QCoreApplication::processEvents();
    // setChecked does not emit triggered, so the handler of the select action does not run again.
    if (QAction *select = Act("aEditSelect"))
        select->setChecked(false);
    FWindow->FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
    FWindow->FGISWnd->unsetCursor();
    if (QAction *def = Act("aToolDefault"))
        def->setChecked(true);
    FWindow->FGISWnd->update();
    if (!AShape)
        return;
    TekKvFence *fence = nullptr;
    if (const TekKvMapFenceShape *link = FenceShapeOf(AShape))
        fence = link->Fence();
    // An existing fence takes over the new geometry and gets its handles back as they were; no new
    // object is made.
    if (fence) {
        UpdateFenceFromShape(AShape);
        fence->SetHandlesVisible(FOldHandlesVisible);
        return;
    }
    // A line drawn on the profiles layer becomes a new profile of its group.
    auto *profiles = dynamic_cast<TekKvMapLayerVectorProfiles *>(MapLayerOf(FSelectedLayer));
    TekKvObject *group = profiles ? profiles->FindKvObject() : nullptr;
    // Goes on only for a finished line on a profiles layer that has a group object; on other
    // layers the feature is complete as it stands.
    if (!group || AShape->IsDeleted || AShape->ShapeType != TkvGisShapeType::stArc || AShape->Points.size() < 2)
        return;
    auto *profile = new TekKvFenceProfile(group);
    // The name is made unique among the existing profiles.
    profile->SetSilentDisplayName(TekKalvoraManager::GetUniqueObjectName(
        QStringLiteral("Profile"), [](TekKvObject *o) { return dynamic_cast<TekKvFenceProfile *>(o) != nullptr; }));
    group->Insert(0, profile);
    // The drawn line gives only the course on the map, so the new profile starts with a vertical
    // range from 100 to -100.
    profile->SetTop(100);
    profile->SetBottom(-100);
    // The nodes are read first; segments, data and settings are brought up to date after them.
    profile->ReadNodesFromShape(ShapeParts(*AShape));
    profile->UpdateSegments();
    profile->RefreshData();
    profile->UpdateSettings();
    profile->SetHandlesVisible(true);
    profile->SetProfileWindowVisible(true);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(profile);
        }
    // The drawn line gives way to the profile's own line of the layer.
    profiles->ObjectChanged(profile);
    // The other windows are told last, when the profile has its geometry and the tree has been
    // refreshed.
    PostMessageToAllForms(KvMapMsg::ObjectAdded, quintptr(profile), 0);
}

// Does nothing when no shape is open and the add tool is not armed, so it can be called freely. An
// armed tool without a first click counts as active and is switched off too.
void TekKvMapFeatureEditing::StopEditing()
{
    if (!FEditedShape && !FWindow->FGISWnd->Editor()->InEdit() && !FAddShape)
        return;
    // Must run before the flags are reset: it needs FIsAddingShape to recognise a new shape with
    // too few vertices.
    EndEditShape(FEditedShape);
    FEditedShape = nullptr;
    FAddShape = false;
    FIsAddingShape = false;
    if (QAction *add = Act("aEditAddFeature"))
        add->setChecked(false);
    ShowLayerAttributes();
    FWindow->UpdateActionStates();
}

void TekKvMapFeatureEditing::DeleteEditedShape()
{
    // A shape may be open in the editor without being recorded in FEditedShape, so the editor's
    // current shape is the fallback.
    TkvGisShape *shape = FEditedShape ? FEditedShape : FWindow->FGISWnd->Editor()->CurrentShape();
    if (!shape)
        return;
    TekKvFence *fence = nullptr;
    if (const TekKvMapFenceShape *link = FenceShapeOf(shape))
        fence = link->Fence();
    if (fence) {
        // The scene object goes through the object manager, which asks first.
        TekKalvoraGlobal *g = KalvoraGlobal();
        auto *tree = g ? dynamic_cast<TekKalvoraManagerTree *>(g->KalvoraManager()) : nullptr;
        // Without the manager tree or a node for the fence the deletion cannot go through the
        // manager, and the edit is left running.
        if (!tree || !fence->TreeNode())
            return;
        // The edit ends with null so that the fence is not updated from the shape, and the shape
        // pointers are dropped before the object behind them may go.
        EndEditShape(nullptr);
        FEditedShape = nullptr;
        FSelectedShape = nullptr;
        // DeleteSelectedObject works on the tree's selection, so the fence has to be selected
        // first.
        fence->TreeNode()->SelectInOnObjectManager();
        DeleteSelectedObject(tree);
        FWindow->UpdateActionStates();
        return;
    }
    // A plain feature is deleted straight in the editor, before EndEditShape ends the edit.
    FWindow->FGISWnd->Editor()->DeleteShape();
    if (FSelectedShape == shape)
        FSelectedShape = nullptr;
    EndEditShape(nullptr);
    FEditedShape = nullptr;
    ShowFeatureAttributes(nullptr);
    ShowLayerAttributes();
    FWindow->UpdateActionStates();
}

void TekKvMapFeatureEditing::EditFeatureVertices()
{
    if (!IsEditable())
        return;
    // With no selected shape the dialog creates one, and the flag lets EndEditShape drop it if it
    // has too few vertices. It is reset only after that call.
    FIsAddingShape = FSelectedShape == nullptr;
    TfTatukFeatureEditor dialog(FWindow);
    dialog.SetGIS(FWindow->FGISWnd);
    dialog.SetLayerVector(FSelectedLayer);
    dialog.SetShape(FSelectedShape);
    dialog.exec();
    // The shape is taken from the dialog after it closes, because for a new feature it did not
    // exist before.
    EndEditShape(dialog.Shape());
    FIsAddingShape = false;
    ShowFeatureAttributes(FSelectedShape);
    ShowLayerAttributes();
    FWindow->UpdateActionStates();
}

// Sees the viewer's mouse events and returns true for those it has used up. Only left button
// releases and double clicks matter: a double click finishes a drawing, and a release picks a
// shape or starts a new one, depending on the mode.
bool TekKvMapFeatureEditing::Filter(QEvent *AEvent)
{
    const QEvent::Type t = AEvent->type();
    if (t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return false;
    const auto *me = static_cast<QMouseEvent *>(AEvent);
    if (me->button() != Qt::LeftButton)
        return false;
    TkvGisViewerWnd *wnd = FWindow->FGISWnd;
    TkvGisEditor *editor = wnd->Editor();
    QAction *select = Act("aEditSelect");
    QAction *add = Act("aEditAddFeature");
    const TkvGisPoint m = wnd->Viewer()->ScreenToMap(me->position());
    // At 2 map units per pixel the 5 pixels become 10 map units.
    const double tolerance = wnd->Viewer()->PixelsToMapUnits(kPickPixels);
    if (t == QEvent::MouseButtonDblClick) {
        // Only a drawing started with the add tool ends on a double click; for other edits the
        // event is passed on.
        if (!editor->InEdit() || !add || !add->isChecked())
            return false;
        StopEditing();
        SetActiveTool(TekKvToolType::ttDefault);
        add->setChecked(false);
        // Qt sends one more release after the double click; this marks that one to be swallowed.
        FDoubleClicked = true;
        FWindow->UpdateActionStates();
        return true;
    }
    // The release that ends a double click adds nothing.
    if (FDoubleClicked) {
        FDoubleClicked = false;
        return true;
    }
    if (!FSelectedLayer || FWindow->GIS()->IndexOf(FSelectedLayer) < 0)
        return false;
    if (select && select->isChecked() && wnd->Mode() == TkvGisViewerWnd::TMode::gisSelect && !editor->InEdit()) {
        TkvGisShape *s = FSelectedLayer->Locate(m, tolerance);
        // A click that hits nothing is passed on to the viewer.
        if (!s)
            return false;
        // Finds the part nearest to the click by measuring a one-part copy of each. A negative
        // best means none measured yet, and a tie keeps the earlier part: distances 4, 1, 1 give
        // part 1.
        int part = 0;
        double best = -1;
        for (int p = 0; p < s->PartCount(); ++p) {
            TkvGisShape one;
            one.ShapeType = s->ShapeType;
            one.AddPart();
            for (int i = 0; i < s->PartSize(p); ++i)
                one.AddPoint(s->PartPoint(p, i).X, s->PartPoint(p, i).Y);
            const double d = one.Distance(m);
            if (best < 0 || d < best) {
                best = d;
                part = p;
            }
        }
        FEditedShape = s;
        StartEditShape(s, part);
        return true;
    }
    // FIsAddingShape lets only the first click create a shape; later clicks of the same drawing
    // pass through.
    if (wnd->Mode() == TkvGisViewerWnd::TMode::gisEdit && FAddShape && !FIsAddingShape && IsEditable()) {
        TkvGisShapeType type = FSelectedLayer->DefaultShapeType;
        // A layer without a default type uses the first type it supports, or a point if it lists
        // none.
        if (type == TkvGisShapeType::stUnknown)
            type = FSelectedLayer->SupportedShapes.empty() ? TkvGisShapeType::stPoint
                                                           : FSelectedLayer->SupportedShapes.front();
        editor->CreateShape(FSelectedLayer, m, type);
        FIsAddingShape = true;
        FEditedShape = editor->CurrentShape();
        wnd->update();
        // A point is complete after one click and ends the edit at once. For lines and polygons
        // the tool is disarmed, while FIsAddingShape stays set until StopEditing has let
        // EndEditShape check the vertices.
        if (type == TkvGisShapeType::stPoint)
            StopEditing();
        else
            FAddShape = false;
        FWindow->UpdateActionStates();
        return true;
    }
    return false;
}

// Only a shape of the chosen layer that is really selected becomes the current one; a deselected
// shape or one of another layer clears it.
void TekKvMapFeatureEditing::ShapeSelected(TkvGisShape *AShape, TkvGisLayerVector *ALayer)
{
    if (!FSelectedLayer) {
        FSelectedShape = nullptr;
        ShowFeatureAttributes(nullptr);
    } else if (ALayer == FSelectedLayer) {
        FSelectedShape = AShape && AShape->IsSelected ? AShape : nullptr;
        ShowFeatureAttributes(FSelectedShape);
    } else {
        FSelectedShape = nullptr;
        ShowFeatureAttributes(nullptr);
    }
    ShowLayerAttributes();
    FWindow->UpdateActionStates();
}

// After a change to the selection as a whole no single shape is current. When shapes were added,
// the feature window keeps what it shows.
void TekKvMapFeatureEditing::SelectionChanged(bool AAdded)
{
    FSelectedShape = nullptr;
    if (FSelectedLayer && !AAdded)
        ShowFeatureAttributes(nullptr);
    ShowLayerAttributes();
    FWindow->UpdateActionStates();
}

void TekKvMapFeatureEditing::ShowFeatureAttributes(TkvGisShape *AShape)
{
    if (!FAttrEditorFeature)
        return;
    TekKvMapLayer *l = MapLayerOf(FSelectedLayer);
    // Attributes can be edited only where the map layer itself is editable; without a map layer
    // they are for viewing.
    FAttrEditorFeature->SetAllowEdit(l && l->Editable());
    FAttrEditorFeature->ShowAttributes(FSelectedLayer ? AShape : nullptr, FSelectedLayer, FWindow->FGISWnd);
}

void TekKvMapFeatureEditing::ShowLayerAttributes()
{
    if (!FAttrEditorDataset)
        return;
    TekKvMapLayer *l = MapLayerOf(FSelectedLayer);
    FAttrEditorDataset->SetAllowEdit(l && l->Editable());
    // The table is loaded again only when the layer has changed; other calls just renew the marked
    // rows.
    if (FAttrEditorDataset->LayerVector() != FSelectedLayer)
        FAttrEditorDataset->ShowAttributes(FSelectedLayer, FWindow->FGISWnd, true);
    std::vector<std::int64_t> uids;
    // Only selected shapes within the visible extent are marked in the table.
    if (FSelectedLayer)
        for (TkvGisShape *s : FSelectedLayer->FindInExtent(FWindow->GIS()->VisibleExtent()))
            if (s->IsSelected)
                uids.push_back(s->Uid);
    FAttrEditorDataset->SelectShapes(uids);
}

void TekKvMapFeatureEditing::ToggleFeatureWindow(bool AOn)
{
    if (!AOn) {
        if (FAttrEditorFeature)
            FAttrEditorFeature->close();
        return;
    }
    if (!FAttrEditorFeature) {
        FAttrEditorFeature = new TfTatukAttributesFeatureEditor(FWindow);
        // Runs however the window is closed. It unticks the action without triggering it and
        // forgets the pointer, so the next opening creates a new window.
        FAttrEditorFeature->OnBeforeClose = [this] {
            if (QAction *a = Act("aSelectionAttrFeature"))
                a->setChecked(false);
            FAttrEditorFeature = nullptr;
        };
    }
    FAttrEditorFeature->show();
    FAttrEditorFeature->raise();
    ShowFeatureAttributes(FSelectedShape);
}

void TekKvMapFeatureEditing::ToggleDatasetWindow(bool AOn)
{
    if (!AOn) {
        if (FAttrEditorDataset)
            FAttrEditorDataset->close();
        return;
    }
    if (!FAttrEditorDataset) {
        // The sky domes stay hidden as long as this window exists; its OnBeforeClose brings them
        // back.
        HideSkyDomes();
        FAttrEditorDataset = new TfTatukAttributesDatasetEditor(FWindow);
        FAttrEditorDataset->OnBeforeClose = [this] {
            if (QAction *a = Act("aSelectionAttrDataset"))
                a->setChecked(false);
            FAttrEditorDataset = nullptr;
            ShowSkyDomes();
        };
        // Selecting a row makes that shape the current one for the feature window and the actions
        // too.
        FAttrEditorDataset->OnShapesSelected = [this] {
            FSelectedShape = FAttrEditorDataset ? FAttrEditorDataset->SelectedShape() : nullptr;
            ShowFeatureAttributes(FSelectedShape);
            FWindow->UpdateActionStates();
        };
    }
    FAttrEditorDataset->show();
    FAttrEditorDataset->raise();
    ShowLayerAttributes();
}

// Marks just the domes that it hides itself. A visible dome is hidden and flagged, one the user
// had hidden stays unflagged, and one flagged earlier keeps its flag, so ShowSkyDomes restores the
// right ones.
void TekKvMapFeatureEditing::HideSkyDomes()
{
    bool any = false;
    for (TekKvEarthSkyDome *dome : TekKalvoraManager::GetKvObjectsOf<TekKvEarthSkyDome>()) {
        const bool shown = dome->Visible() && !dome->HiddenByMap();
        if (shown) {
            dome->SetVisible(false);
            any = true;
        }
        dome->SetHiddenByMap(shown || dome->HiddenByMap());
    }
    if (any)
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *m = g->KalvoraManager())
                m->RefreshTree();
}

void TekKvMapFeatureEditing::ShowSkyDomes()
{
    for (TekKvEarthSkyDome *dome : TekKalvoraManager::GetKvObjectsOf<TekKvEarthSkyDome>())
        if (dome->HiddenByMap()) {
            dome->SetHiddenByMap(false);
            dome->SetVisible(true);
        }
}

// Chooses the layer and opens the layer attribute window. With a null or unknown layer the box
// goes to "(none)"; if it is already there, nothing is opened.
void TekKvMapFeatureEditing::ShowAttributes(TkvGisLayerVector *ALayer)
{
    if (!FCombo)
        return;
    const int i = ALayer ? FCombo->findData(ALayer->Name) : -1;
    if (i > 0) {
        if (FCombo->currentIndex() != i)
            FCombo->setCurrentIndex(i);
    } else if (FCombo->currentIndex() != 0) {
        FCombo->setCurrentIndex(0);
    } else {
        return;
    }
    LayerChosen();
    if (QAction *a = Act("aSelectionAttrDataset")) {
        // Ticking the action does not emit triggered, so the window is opened by a direct call.
        a->setChecked(true);
        ToggleDatasetWindow(true);
    }
}

// Closes only the windows whose action is ticked. Unticking alone would not close them, hence the
// direct call to the matching toggle method.
void TekKvMapFeatureEditing::CloseAttributeEditors()
{
    for (const char *n : {"aSelectionAttrFeature", "aSelectionAttrDataset"})
        if (QAction *a = Act(n); a && a->isChecked()) {
            a->setChecked(false);
            if (QLatin1String(n) == QLatin1String("aSelectionAttrFeature"))
                ToggleFeatureWindow(false);
            else
                ToggleDatasetWindow(false);
        }
}
