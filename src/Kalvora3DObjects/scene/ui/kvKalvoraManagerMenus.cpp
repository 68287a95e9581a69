/*
 * Builds the named commands of the object tree's menus, connects handlers that act on the
 * selection, and keeps captions, visibility and enabled states in step with it. The constructor
 * registers the actions in FActions before it connects them, because handlers and menus find them
 * by name. The popup menus wait for EnsurePopups; until then FManager is null, which
 * UpdateManagerActions takes as the sign to leave them out. Popups share the same QAction objects,
 * so one state change shows wherever the command appears. UpdateManagerActions ends by giving the
 * tree its right-click menu and calling OnAfterUpdate.
 */
#include "kvKalvoraManagerMenus.h"

#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <initializer_list>

namespace {

// Compares the exact class name, so a subclass such as an attribute group is not a plain group and
// counts as a leaf in UpdateManagerActions. Null gives false, which lets callers pass an empty
// selection.
bool IsPlainGroup(const TekKvObject *AObject)
{
    return AObject && AObject->ClassName() == QLatin1String("TekKvObject");
}

// Takes the scene base class because that is what Parent() returns. The cast yields null for a
// null parent or for a node that is not a TekKvObject, and both give false.
bool IsAttributeGroup(const TGLBaseSceneObject *AObject)
{
    auto *o = dynamic_cast<const TekKvObject *>(AObject);
    return o && o->ClassName() == QLatin1String("TekKvAttributeGroup");
}

// Object kinds stand for the classes of later subsystems (a class test
// includes the subclasses, which have kinds of their own).
TekKalvoraManager::Predicate OfKinds(std::initializer_list<TekKvObjectType> AKinds)
{
    // The kinds are copied into a vector that the lambda then holds by value. The array behind an
    // initializer_list ends with the calling expression, so a predicate that kept the list itself
    // would read dead memory when run later. The predicate dereferences its object unchecked, so
    // callers test for null first.
    std::vector<TekKvObjectType> kinds(AKinds);
    return [kinds](TekKvObject *o) { return std::find(kinds.begin(), kinds.end(), o->OwnObjectType()) != kinds.end(); };
}

// The new-object commands: caption and class name ("-" a separator; a
// caption ending in ">" opens a submenu that the following rows fill until "<").
struct TNewObjectItem
{
    const char *Caption;
    const char *ClassName;
    // The default lets a row leave out its hint; Add then sets no tooltip.
    const char *Hint = "";
};
// Row order is menu order. BuildMenus turns a class name into both the action's data and, through
// NewObjectActionName, its name, so changing one here also changes the name by which
// UpdateManagerActions looks up the camera and sky dome commands. Rows with a control caption, and
// the wizard row, leave the class name empty.
const TNewObjectItem NewObjectItems[] = {
    {"Add Data Wizard...", ""},
    {"-", ""},
    {"Group Object (branch node)", "TekKvObject"},
    {"-", ""},
    {"Surface", "TekKvSurface"},
    {"Surface Time Series", "TekKvSurfaceTimeSeries"},
    {"3D Grid", "TekKvGrid3D"},
    {"Voxels", "TekKvVoxels"},
    {"Solid Layer", "TekKvFreeformLayer"},
    {"Wells", "TekKvWells"},
    {"Well Logs", "TekKvLogs"},
    {"Graphs", "TekKvGraphs"},
    {"ODV Models (1D Geophysics)", "TekKvODVModels"},
    {"TDV Models (2D Geophysics)", "TekKvTDVModels"},
    {"XYZ Points", "TekKvXYZPoints"},
    {"Signs", "TekKvSigns"},
    {"Chem5 Water Chemistry", "TekKvChem5"},
    {"-", ""},
    {"Profile", "TekKvFenceProfile"},
    {"Segy Profile", "TekKvFenceProfileSegy"},
    {"Region", "TekKvFenceRegion"},
    {"Freeform File", "TekKvFreeformFile"},
    {"Vector Theme", "TekKvVectorTheme"},
    {"3D Geometries>", ""},
    {"Plane", "TekKvPlane", "Create new plane"},
    {"Horizontal Plane", "TekKvPlaneXY", "Create new horizontal plane"},
    {"Vertical Plane", "TekKvPlaneVertical", "Create new vertical plane"},
    {"Vertical Cylinder", "TekKvCylinderZ"},
    {"Simple Objects", "TekKvSimpleObjects"},
    {"<", ""},
    {"Generic Data>", ""},
    {"Generic Text", "TekKvGenericTexts"},
    {"Generic Chart", "TekKvGenericCharts"},
    {"<", ""},
    {"-", ""},
    {"Camera", "TekKvCamera"},
    {"Movement Path", "TekKvMovement"},
    {"Animation>", ""},
    {"Camera Animation", "TekKvAnimationCamera", "Create new camera animation"},
    {"Time Series Animation", "TekKvAnimationTimeSeries", "Create new time series animation"},
    {"SkyTEM Animation", "TekKvAnimationSkyTEM", "Create new SkyTEM animation"},
    {"Group Animation", "TekKvAnimationGroup", "Create new group animation"},
    {"<", ""},
    {"-", ""},
    {"Other>", ""},
    {"Coordinate System", "TekKvCoordsys", "Create new coordinate system"},
    {"Light Source", "TekKvLightSource"},
    {"Earth Sky Dome (scene background)", "TekKvEarthSkyDome"},
    {"<", ""},
};

// The action name of a new-object command.
QString NewObjectActionName(const QString &AClassName)
{
    // Three classes have fixed action names that do not follow the general pattern below.
    if (AClassName == QLatin1String("TekKvObject"))
        return QStringLiteral("aKvObjectsNewObject");
    if (AClassName == QLatin1String("TekKvGenericTexts"))
        return QStringLiteral("aGenericText");
    if (AClassName == QLatin1String("TekKvGenericCharts"))
        return QStringLiteral("aGenericChart");
    // Cuts the first five characters and adds the rest to the prefix: "TekKvCamera" gives
    // "aKvObjectsNewCamera". The prefix is not checked, so a class name that starts differently
    // would lose its own first letters.
    return QStringLiteral("aKvObjectsNew") + AClassName.mid(5); // after "TekKv"
}

} // namespace

// The tree is both the QObject parent, which deletes this object with it, and the source of the
// selection. BuildMenus has to come first, since ConnectCommands looks up the actions it
// registers.
TekKalvoraManagerMenus::TekKalvoraManagerMenus(TekKalvoraManagerTree *ATree) : QObject(ATree), FTree(ATree)
{
    BuildMenus();
    ConnectCommands();
}

// The menus held by smart pointers go with the members. The actions are QObject children of this
// object and are deleted afterwards by the base destructor.
TekKalvoraManagerMenus::~TekKalvoraManagerMenus() = default;

// An unknown name gives null. Code in this class that uses the result directly relies on the name
// having been registered in BuildMenus.
QAction *TekKalvoraManagerMenus::Action(const QString &AName) const
{
    const auto it = FActions.find(AName);
    return it == FActions.end() ? nullptr : it->second;
}

// Registering a name twice returns the first action and ignores the new caption and hint, so a
// command keeps one QAction and its connections are not split. The action belongs to this object,
// not to a menu, which lets several menus show it.
QAction *TekKalvoraManagerMenus::Add(const QString &AName, const QString &ACaption, const QString &AHint)
{
    if (QAction *a = Action(AName))
        return a;
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    if (!AHint.isEmpty())
        a->setToolTip(AHint);
    FActions[AName] = a;
    return a;
}

void TekKalvoraManagerMenus::BuildMenus()
{
    // Commands and their captions.
    const std::pair<const char *, const char *> commands[] = {
        {"aKvObjectsAddDataWizard", "Add Data Wizard..."},
        {"aKvObjectsSetupModelDataWizard", "Setup Model Data Wizard..."},
        {"aManagerStopAllEditSessions", "Stop All Edit Sessions"},
        {"aFileDatasetManager", "Dataset Manager..."},
        {"aFileSourceManager", "Source Manager..."},
        {"aFileGeneralSettings", "General Settings..."},
        {"aFileProjectSettings", "Project Settings..."},
        {"aFileVerticalScale", "Vertical Scale..."},
        {"aManagerRefreshAll", "Refresh All From Source Data..."},
        {"aManagerRefreshObjects", "Refresh Data In All Objects"},
        {"aManagerRefreshMaps", "Refresh Data In All Maps"},
        {"aManagerRefreshObject", "Refresh Data In Object"},
        {"aManagerRefreshMap", "Refresh Data In Map"},
        {"aManagerInterpolateXYZ", "Interpolate XYZ Point Objects..."},
        {"aManagerProfilesEditor", "Multiple Object Properties..."},
        {"aManagerProfilesGenerate", "Generate Profile Group..."},
        {"aManagerProfilesImport", "Import Profiles..."},
        {"aManagerRegionsImport", "Import Regions..."},
        {"aManagerObjectImport", "Import Object..."},
        {"aManagerProfilesExport", "Export Profiles..."},
        {"aManagerObjectExport", "Export Object..."},
        {"aManagerObjectProperties", "Object Properties..."},
        {"aManagerObjectDelete", "Delete Selected Object..."},
        {"aManagerObjectClone", "Clone Object..."},
        {"aManagerDatasetClone", "Clone Dataset and Object..."},
        {"aManagerObjectMoveUp", "Move Object Up"},
        {"aManagerObjectMoveDown", "Move Object Down"},
        {"aManagerEditAttributeWells", "Edit Attribute Wells..."},
        {"aManagerShowProfileWindow", "Show Profile Window"},
        {"aManagerShowPseudoWell", "Show or Update Pseudo Well Chart"},
        {"aManagerAssociatedObjectColor", "Change Multiple Objects Color..."},
        {"aManagerObjectLegend", "Show Legend"},
        {"aManagerStartEditSession", "Start Edit Session"},
        {"aManagerStopEditSession", "Stop Edit Session"},
        {"aManagerObjectEnabled", "Disable Object"},
        {"aManagerObjectsDisable", "Disable Objects (unload data)"},
        {"aManagerObjectsEnable", "Enable Objects (load data)"},
        {"aManagerProfilesFromObject", "Profiles From Object"},
        {"aManagerInterpolate", "Interpolate..."},
        {"aManagerSimulate3DGrid", "Simulate Grid Values..."},
        {"aBlankingActive", "Blanking Active"},
        {"aManagerShowSolidPolyline", "Show Solid Layers At Polyline"},
        {"aManagerShowSolidBuffer", "Show Solid Layers At Buffer"},
        {"aManagerShowAll", "Show All Objects"},
        {"aManagerHideAll", "Hide All Objects"},
        {"aManagerShowSelected", "Show Selected Objects"},
        {"aManagerHideSelected", "Hide Selected Objects"},
        {"aManagerLocate", "Locate..."},
        {"aManagerActivateCamera", "Activate Camera"},
        {"aManagerObjectZoomCamera", "Move Camera To Object Position"},
        {"aManagerObjectZoomMapExtentObject", "Zoom Maps To Object Extent"},
        {"aManagerObjectZoomMapExtentSource", "Zoom Maps To Object Source Data Extent"},
        {"aManagerAnimStart", "Start Animation"},
        {"aManagerAnimPause", "Pause Animation"},
        {"aManagerAnimStop", "Stop Animation"},
        {"aManagerAnimStopAll", "Stop All Animations"},
        {"aKvObjectsNewMap", "New Map"},
    };
    // These commands must exist before the lines below adjust some of them, and before the
    // new-object table is read, since its wizard row reuses one of them.
    for (const auto &[name, caption] : commands)
        Add(QString::fromLatin1(name), QString::fromLatin1(caption));
    Action(QStringLiteral("aManagerInterpolate"))->setToolTip(QStringLiteral("Interpolate Scattered XYZ Data"));
    Action(QStringLiteral("aManagerDatasetClone"))
        ->setToolTip(QStringLiteral("Clone the dataset and create a new object"));
    // The check mark of these three mirrors the selected fence: UpdateManagerActions sets it from
    // the object's state.
    for (const char *checkable : {"aBlankingActive", "aManagerShowSolidPolyline", "aManagerShowSolidBuffer"})
        Action(QString::fromLatin1(checkable))->setCheckable(true);
    // Carries its class name as data like the commands of the table below, though it is not in
    // that table and so does not appear in the New Object menu.
    Action(QStringLiteral("aKvObjectsNewMap"))->setData(QStringLiteral("TekKvMap"));

    // New-object commands; the action data is the class name.
    FAddNewObject = std::make_unique<QMenu>();
    // The menu that receives the next row: the top menu, or the submenu opened last.
    QMenu *target = FAddNewObject.get();
    for (const TNewObjectItem &item : NewObjectItems) {
        const QString caption = QString::fromLatin1(item.Caption);
        if (caption == QLatin1String("-")) {
            target->addSeparator();
        } else if (caption == QLatin1String("<")) {
            // Returns to the top menu rather than one level up, so the table supports a single
            // level of submenus.
            target = FAddNewObject.get();
        } else if (caption.endsWith(QLatin1Char('>'))) {
            // The marker is cut from the caption: "Animation>" opens a submenu titled "Animation",
            // and later rows go there until "<".
            target = target->addMenu(caption.chopped(1));
        } else if (caption == QLatin1String("Add Data Wizard...")) {
            // Recognised by its caption, because the row has no class name. It shows the command
            // registered above instead of making a new-object action, so changing the caption in
            // the table means changing it here too.
            target->addAction(Action(QStringLiteral("aKvObjectsAddDataWizard")));
        } else {
            const QString cls = QString::fromLatin1(item.ClassName);
            // The name is derived from the class name, so a class listed twice would share one
            // action and keep its first caption.
            QAction *a = Add(NewObjectActionName(cls), caption, QString::fromLatin1(item.Hint));
            a->setData(cls);
            target->addAction(a);
        }
    }
}

// Safe to call repeatedly: the first call builds the popups together and later calls return at
// once. The update after building is needed because earlier updates skipped the submenu and
// separator states and gave the tree a null popup menu.
void TekKalvoraManagerMenus::EnsurePopups()
{
    if (FManager)
        return;
    BuildPopups();
    // The menus take the state of the tree's selection.
    UpdateManagerActions();
}

void TekKalvoraManagerMenus::BuildPopups()
{
    // A "New Object" submenu holding the same commands (one level of submenus).
    auto copyNewObjectMenu = [this](QMenu *AInto) {
        // The submenus are made anew for each popup, but the entries are the same QAction objects
        // as in FAddNewObject. Enabling, hiding or triggering a command therefore works alike in
        // each copy. Separators are created again instead of shared.
        QMenu *sub = AInto->addMenu(QStringLiteral("New Object"));
        for (QAction *a : FAddNewObject->actions()) {
            if (QMenu *m = a->menu()) {
                QMenu *copy = sub->addMenu(a->text());
                // The cast to void gives both arms of the conditional the same type, since
                // addSeparator returns the new action and addAction returns nothing.
                for (QAction *s : m->actions())
                    s->isSeparator() ? (void)copy->addSeparator() : copy->addAction(s);
            } else if (a->isSeparator()) {
                sub->addSeparator();
            } else {
                sub->addAction(a);
            }
        }
        return sub;
    };
    auto add = [this](QMenu *AMenu, std::initializer_list<const char *> ANames) {
        for (const char *n : ANames)
            AMenu->addAction(Action(QString::fromLatin1(n)));
    };

    // FManager doubles as the flag that the popups exist, for EnsurePopups and
    // UpdateManagerActions. The other popups and the pointers into them must therefore be set
    // within this same call.
    FManager = std::make_unique<QMenu>();
    add(FManager.get(), {"aKvObjectsAddDataWizard", "aKvObjectsSetupModelDataWizard", "aManagerStopAllEditSessions",
                         "aFileDatasetManager", "aFileSourceManager", "aFileGeneralSettings", "aFileProjectSettings",
                         "aFileVerticalScale", "aManagerRefreshAll"});

    FObjects = std::make_unique<QMenu>();
    add(FObjects.get(), {"aKvObjectsAddDataWizard", "aKvObjectsSetupModelDataWizard", "aManagerRefreshObjects",
                         "aManagerInterpolateXYZ", "aManagerProfilesEditor", "aManagerProfilesGenerate"});
    // The returned pointers to submenus and separators do not own them; they belong to the popup
    // they were added to and stay valid as long as it does.
    FObjectsNewObject = copyNewObjectMenu(FObjects.get());
    add(FObjects->addMenu(QStringLiteral("Import")),
        {"aManagerProfilesImport", "aManagerRegionsImport", "aManagerObjectImport"});
    FObjectsExport = FObjects->addMenu(QStringLiteral("Export"));
    add(FObjectsExport, {"aManagerProfilesExport"});

    FMaps = std::make_unique<QMenu>();
    add(FMaps.get(), {"aManagerRefreshMaps", "aKvObjectsNewMap"});
    add(FMaps->addMenu(QStringLiteral("Import")), {"aManagerObjectImport"});

    FMap = std::make_unique<QMenu>();
    add(FMap.get(), {"aManagerObjectProperties", "aManagerRefreshMap", "aManagerObjectDelete", "aManagerObjectClone"});
    add(FMap->addMenu(QStringLiteral("Export")), {"aManagerObjectExport"});

    FObject = std::make_unique<QMenu>();
    QMenu *o = FObject.get();
    add(o, {"aManagerObjectProperties", "aManagerEditAttributeWells", "aManagerShowProfileWindow",
            "aManagerShowPseudoWell", "aManagerAssociatedObjectColor", "aManagerObjectLegend",
            "aManagerStartEditSession", "aManagerStopEditSession", "aManagerStopAllEditSessions",
            "aManagerObjectEnabled", "aManagerObjectsDisable", "aManagerObjectsEnable", "aManagerRefreshObject"});
    // Kept so that UpdateManagerActions can hide the separator together with the command that
    // follows it.
    FProfilesFromObjectSeparator = o->addSeparator();
    add(o, {"aManagerProfilesFromObject", "aManagerInterpolate", "aManagerInterpolateXYZ", "aManagerSimulate3DGrid",
            "aManagerProfilesEditor", "aManagerProfilesGenerate", "aBlankingActive", "aManagerShowSolidPolyline",
            "aManagerShowSolidBuffer"});
    FObjectNewObject = copyNewObjectMenu(o);
    add(o, {"aManagerObjectDelete", "aManagerObjectClone", "aManagerDatasetClone"});
    add(o->addMenu(QStringLiteral("Import")),
        {"aManagerProfilesImport", "aManagerRegionsImport", "aManagerObjectImport"});
    add(o->addMenu(QStringLiteral("Export")), {"aManagerProfilesExport", "aManagerObjectExport"});
    add(o, {"aManagerShowAll", "aManagerHideAll", "aManagerShowSelected", "aManagerHideSelected", "aManagerLocate",
            "aManagerActivateCamera", "aManagerObjectZoomCamera", "aManagerObjectZoomMapExtentObject",
            "aManagerObjectZoomMapExtentSource"});
    add(o->addMenu(QStringLiteral("Animation")),
        {"aManagerAnimStart", "aManagerAnimPause", "aManagerAnimStop", "aManagerAnimStopAll"});
}

// The connection uses this object as context, so it ends when the object is destroyed. The handler
// is moved into the lambda and lives as long as the connection. The action must already be
// registered under the name.
void TekKalvoraManagerMenus::Connect(const QString &AName, std::function<void()> AHandler)
{
    connect(Action(AName), &QAction::triggered, this, [handler = std::move(AHandler)] {
        // A command runs from the event loop: nothing above could report its error.
        try {
            // Exceptions derived from std::exception stop here: the text is written to the log
            // first and then shown in a message box, so it is on record before the user closes the
            // box.
            handler();
        } catch (const std::exception &e) {
            const QString text = QString::fromStdString(e.what());
            WriteLogLine(text);
            MessageDlgOwnerCentered(nullptr, text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    });
}

// Handlers read the selection when they run, not when they are connected, and those that use the
// selected object test it for null. The ones that change something on which captions or enabled
// states depend call UpdateManagerActions afterwards; those that change visibility or data refresh
// the tree.
void TekKalvoraManagerMenus::ConnectCommands()
{
    TekKalvoraManagerTree *t = FTree;
    Connect(QStringLiteral("aManagerObjectProperties"), [t] { t->ShowEditor(); });
    Connect(QStringLiteral("aManagerObjectLegend"), [t] { t->ShowLegend(); });
    Connect(QStringLiteral("aManagerObjectMoveUp"), [this, t] {
        t->MoveUp();
        // The move changes the object's index, which decides whether it can move further. Without
        // this update the command would stay enabled for an object that has just reached the end.
        UpdateManagerActions();
    });
    Connect(QStringLiteral("aManagerObjectMoveDown"), [this, t] {
        t->MoveDown();
        UpdateManagerActions();
    });
    Connect(QStringLiteral("aManagerShowAll"), [t] {
        if (TekKvObject *s = t->SelectedKvObject()) {
            s->ShowChildren();
            t->RefreshTree();
        }
    });
    Connect(QStringLiteral("aManagerHideAll"), [t] {
        if (TekKvObject *s = t->SelectedKvObject()) {
            s->HideChildren();
            t->RefreshTree();
        }
    });
    Connect(QStringLiteral("aManagerLocate"), [t] { t->Locate(); });
    Connect(QStringLiteral("aManagerShowSelected"), [this] { ShowSelected(true); });
    Connect(QStringLiteral("aManagerHideSelected"), [this] { ShowSelected(false); });
    Connect(QStringLiteral("aManagerRefreshAll"), [t] {
        t->RefreshData();
        t->RefreshTree();
    });
    Connect(QStringLiteral("aManagerRefreshObjects"), [t] {
        t->RefreshDataObjects();
        t->RefreshTree();
    });
    Connect(QStringLiteral("aManagerRefreshMaps"), [t] {
        t->RefreshDataMaps();
        t->RefreshTree();
    });
    // Both names run the same refresh of the selected object. They are separate actions so that
    // UpdateManagerActions can enable one under the objects root and the other under the maps
    // root.
    for (const char *name : {"aManagerRefreshObject", "aManagerRefreshMap"})
        Connect(QString::fromLatin1(name), [t] {
            t->RefreshDataObject();
            t->RefreshTree();
        });
    Connect(QStringLiteral("aManagerObjectEnabled"), [this, t] {
        TekKvObject *s = t->SelectedKvObject();
        if (!s)
            return;
        // An object in an edit session keeps its state, and the user is told why. The check comes
        // before the change, so nothing is altered when it refuses.
        if (s->Editing()) {
            MessageDlgOwnerCentered(
                nullptr, QStringLiteral("Can not change enabled state for objects that are currently being edited"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return;
        }
        s->SetEnabled(!s->Enabled());
        // The tree is told of the new state before the update, which then switches the caption
        // between disabling and enabling.
        t->ObjectChanged(s);
        UpdateManagerActions();
    });
    Connect(QStringLiteral("aManagerObjectsDisable"), [this] { SetObjectsEnabled(false); });
    Connect(QStringLiteral("aManagerObjectsEnable"), [this] { SetObjectsEnabled(true); });
    Connect(QStringLiteral("aManagerObjectZoomMapExtentObject"), [t] {
        if (TekKvObject *s = t->SelectedKvObject())
            s->ExtentObjectMapZoomTo();
    });
    Connect(QStringLiteral("aManagerObjectZoomMapExtentSource"), [t] {
        if (TekKvObject *s = t->SelectedKvObject())
            s->ExtentSourceMapZoomTo();
    });
    Connect(QStringLiteral("aBlankingActive"), [this, t] {
        // The cast goes across from the object to the fence interface and gives null for no
        // selection or for another kind of object, so the toggle is then skipped. The new state is
        // taken from the fence and not from the action, whose check mark the click has already
        // flipped.
        if (auto *f = dynamic_cast<IekKvFence *>(t->SelectedKvObject()))
            f->SetBlankingActive(!f->BlankingActive());
        // Sets check mark and caption from the fence again. Changing the check mark in code does
        // not emit triggered, so this handler is not entered a second time.
        UpdateManagerActions();
        t->Repaint();
    });
}

// Works on the direct children of the selected object, not on deeper levels. Children that do not
// support the state or already have it are passed over. With A enabled, B disabled and C enabled
// but being edited, disabling changes A, passes over B and leaves C as it is.
void TekKalvoraManagerMenus::SetObjectsEnabled(bool AEnable)
{
    TekKvObject *s = FTree->SelectedKvObject();
    if (!s)
        return;
    QString message;
    for (int i = 0; i < s->Count(); ++i) {
        auto *c = dynamic_cast<TekKvObject *>(s->Children(i));
        if (!c || !c->EnabledSupported() || c->Enabled() == AEnable)
            continue;
        if (c->Editing()) {
            // Only remembered here and shown after the loop, so several children in edit sessions
            // lead to one message and do not hold up the remaining ones.
            message = AEnable ? QStringLiteral("Can not enable objects that are currently being edited")
                              : QStringLiteral("Can not disable objects that are currently being edited");
            continue;
        }
        c->SetEnabled(AEnable);
        FTree->ObjectChanged(c);
    }
    if (!message.isEmpty())
        MessageDlgOwnerCentered(nullptr, message, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    UpdateManagerActions();
    FTree->Repaint();
}

// Sets the visibility only where it differs, so objects already in the wanted state get no
// needless call. The tree is refreshed once, after the last change.
void TekKalvoraManagerMenus::ShowSelected(bool AVisible)
{
    std::vector<TekKvObject *> list;
    GetSelectedSiblings(list);
    if (list.empty() || IsPlainGroup(list.front()))
        return;
    // The parent shows or hides its children whose nodes are selected.
    for (TekKvObject *o : list)
        if (o->Visible() != AVisible)
            o->SetVisible(AVisible);
    FTree->RefreshTree();
}

// Appends to AList without clearing it. A selected plain group stands for its direct children,
// whether their nodes are selected or not. Otherwise the selected nodes among the object's
// siblings are taken, the object included. If the object fails ATest or has no parent, its own
// children are searched for selected nodes instead. An empty ATest accepts every object.
void TekKalvoraManagerMenus::GetSelectedSiblings(std::vector<TekKvObject *> &AList,
                                                 const TekKalvoraManager::Predicate &ATest) const
{
    TekKvObject *s = FTree->SelectedKvObject();
    if (!s)
        return;
    std::vector<TekKvNode *> selected = FTree->SelectedNodes();
    auto isSelected = [&](TekKvObject *o) {
        // An object without a tree node cannot be selected; the test also keeps a null node out of
        // the search.
        return o->TreeNode() && std::find(selected.begin(), selected.end(), o->TreeNode()) != selected.end();
    };
    TGLBaseSceneObject *base = s;
    bool all = false;
    if (IsPlainGroup(s))
        all = true;
    else if ((!ATest || ATest(s)) && s->Parent())
        base = s->Parent();
    for (int i = 0; i < base->Count(); ++i) {
        auto *c = dynamic_cast<TekKvObject *>(base->Children(i));
        if (!c || (ATest && !ATest(c)))
            continue;
        // Inserting at the front reverses the child order: children 0, 2 and 3 end up as 3, 2, 0.
        if (all || isSelected(c))
            AList.insert(AList.begin(), c);
    }
}

// Collects the objects a multi-object command would apply to. A plain group or the objects root
// contributes its matching direct children without regard to their selection. Any other object
// contributes the selected siblings that match, itself included, but only if it matches too. With
// a surface as the selected object and a profile selected beside it, a test for profiles finds
// nothing. Unlike in GetSelectedSiblings, ATest must not be empty.
std::vector<TekKvObject *> TekKalvoraManagerMenus::SelectedOfClass(const TekKalvoraManager::Predicate &ATest) const
{
    std::vector<TekKvObject *> found;
    TekKvObject *s = FTree->SelectedKvObject();
    if (!s)
        return found;
    if (IsPlainGroup(s) || dynamic_cast<TekKvRootObject *>(s))
        for (int i = 0; i < s->Count(); ++i)
            if (auto *c = dynamic_cast<TekKvObject *>(s->Children(i)); c && ATest(c))
                found.push_back(c);
    const std::vector<TekKvNode *> selected = FTree->SelectedNodes();
    if (ATest(s) && !selected.empty() && s->Parent()) {
        TGLBaseSceneObject *parent = s->Parent();
        for (int i = 0; i < parent->Count(); ++i)
            if (auto *c = dynamic_cast<TekKvObject *>(parent->Children(i));
                c && ATest(c) && c->TreeNode()
                && std::find(selected.begin(), selected.end(), c->TreeNode()) != selected.end())
                found.push_back(c);
    }
    return found;
}

int TekKalvoraManagerMenus::CountSelectedOfClass(const TekKalvoraManager::Predicate &ATest) const
{
    return static_cast<int>(SelectedOfClass(ATest).size());
}

// Hidden first, so that no selection or an object of another kind leaves the command hidden.
// UpdateManagerActions does not touch this command, so its state changes only when this method
// runs.
void TekKalvoraManagerMenus::UpdateAssociatedColorAction()
{
    QAction *a = Action(QStringLiteral("aManagerAssociatedObjectColor"));
    a->setVisible(false);
    TekKvObject *s = FTree->SelectedKvObject();
    if (s
        && OfKinds({TekKvObjectType::otFreeFormLayer, TekKvObjectType::otSurface, TekKvObjectType::otXYZPoints,
                    TekKvObjectType::otXYZPointsChem5})(s)) {
        a->setVisible(true);
        a->setEnabled(true);
    }
}

// Recomputes command states from the current selection and may be called at any time, also before
// the popups exist. Many commands are first switched off and then on where the selection allows,
// so a state from the previous selection does not linger. S is the selected object and may be
// null, while n counts the selected nodes; commands for a single object also require n to be 1.
void TekKalvoraManagerMenus::UpdateManagerActions()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // During shutdown nothing is read from the tree and OnAfterUpdate is not called.
    if (g && g->IsShuttingDown())
        return;
    // The result is used without a null check throughout this method, so a name that BuildMenus
    // does not register would crash here.
    auto A = [this](const char *AName) { return Action(QString::fromLatin1(AName)); };
    TekKvObject *S = FTree->SelectedKvObject();
    const int n = int(FTree->SelectedNodes().size());
    const TekKvRootType RT = FTree->SelectedRootType();
    const bool ObjectsRoot = dynamic_cast<TekKvRootObject *>(S) != nullptr;
    const bool MapsRoot = dynamic_cast<TekKvRootMap *>(S) != nullptr;
    const bool Root = ObjectsRoot || MapsRoot;
    const bool Group = IsPlainGroup(S);
    // A leaf is neither a root nor a plain group. The leading test of S keeps an empty selection
    // from counting as one, so code under Leaf can use S freely.
    const bool Leaf = S && !Root && !Group;
    const bool Edited = S && S->Editing();
    const bool one = n == 1;

    // Captions by root type.
    if (RT == TekKvRootType::rtObjects) {
        // Both branches set the same captions, so moving between the two roots replaces them
        // completely. With another root type the last wording stays. The delete caption is
        // singular for zero or one selected node and plural from two.
        A("aManagerObjectExport")->setText(QStringLiteral("Export Object To File..."));
        A("aManagerObjectExport")->setToolTip(QStringLiteral("Export selected object to object file (*.kvobj)"));
        A("aManagerObjectImport")->setText(QStringLiteral("Import Object From File..."));
        A("aManagerObjectImport")->setToolTip(QStringLiteral("Import object from object file (*.kvobj)"));
        A("aManagerObjectClone")->setText(QStringLiteral("Clone Object..."));
        A("aManagerObjectDelete")
            ->setText(n < 2 ? QStringLiteral("Delete Selected Object...")
                            : QStringLiteral("Delete Selected Objects..."));
        A("aManagerObjectMoveUp")->setText(QStringLiteral("Move Object Up"));
        A("aManagerObjectMoveDown")->setText(QStringLiteral("Move Object Down"));
    } else if (RT == TekKvRootType::rtMaps) {
        A("aManagerObjectExport")->setText(QStringLiteral("Export Map To File..."));
        A("aManagerObjectExport")->setToolTip(QStringLiteral("Export selected map to object file (*.kvobj)"));
        A("aManagerObjectImport")->setText(QStringLiteral("Import Map From File..."));
        A("aManagerObjectImport")->setToolTip(QStringLiteral("Import map from object file (*.kvobj)"));
        A("aManagerObjectClone")->setText(QStringLiteral("Clone Map..."));
        A("aManagerObjectDelete")
            ->setText(n < 2 ? QStringLiteral("Delete Selected Map...") : QStringLiteral("Delete Selected Maps..."));
        A("aManagerObjectMoveUp")->setText(QStringLiteral("Move Map Up"));
        A("aManagerObjectMoveDown")->setText(QStringLiteral("Move Map Down"));
    }

    // Blanking of a fence.
    QAction *blanking = A("aBlankingActive");
    // Off unless the selection is a visible fence. The check mark is set before the caption,
    // because the caption is read from it: a fence with active blanking offers to deactivate it.
    blanking->setEnabled(false);
    if (auto *fence = dynamic_cast<IekKvFence *>(S); fence && S->Visible()) {
        blanking->setEnabled(one);
        blanking->setChecked(fence->BlankingActive());
        blanking->setText(blanking->isChecked() ? QStringLiteral("Deactivate Blanking")
                                                : QStringLiteral("Activate Blanking"));
    }
    // Solid layers at profiles (polyline and buffer) and regions (polyline),
    // when the program has solid layers.
    {
        // Profiles get both commands and regions only the polyline one. SolidLayersShown is asked
        // with false for the polyline and true for the buffer. Enabled state and check mark are
        // set only when the program has solid layers and a fence is selected, as both commands are
        // hidden otherwise.
        const bool layers = KvCapabilities().Has(QString::fromLatin1(kvcap::SolidLayers));
        const QString kind = S ? S->ClassName() : QString();
        const bool profile = kind == QLatin1String("TekKvFenceProfile");
        const bool region = kind == QLatin1String("TekKvFenceRegion");
        auto *fence = dynamic_cast<IekKvFence *>(S);
        QAction *polyline = A("aManagerShowSolidPolyline");
        QAction *buffer = A("aManagerShowSolidBuffer");
        polyline->setVisible(layers && fence && (profile || region));
        buffer->setVisible(layers && fence && profile);
        if (layers && fence) {
            polyline->setEnabled(one && (profile || region));
            buffer->setEnabled(one && profile);
            polyline->setChecked(fence->SolidLayersShown(false));
            buffer->setChecked(fence->SolidLayersShown(true));
        }
    }

    if (S) {
        QAction *enabled = A("aManagerObjectEnabled");
        enabled->setVisible(S->EnabledSupported());
        enabled->setEnabled(S->EnabledSupported() && one);
        enabled->setText(S->Enabled() ? QStringLiteral("Disable Object (unload data)")
                                      : QStringLiteral("Enable Object (load data)"));
        enabled->setToolTip(S->Enabled() ? QStringLiteral("Disable object and unload data")
                                         : QStringLiteral("Enable object and load data"));
    }

    // Children of a plain group.
    bool childEnabled = false, childDisabled = false, childVisible = false, childHidden = false;
    if (Group)
        for (int i = 0; i < S->Count(); ++i)
            if (auto *c = dynamic_cast<TekKvObject *>(S->Children(i))) {
                // Each flag means that at least one child is in that state, so opposite flags can
                // both be true. With two visible children and one hidden, Show All and Hide All
                // are both enabled; with three visible, only Hide All is. Children that do not
                // support enabling count for visibility alone.
                childVisible = childVisible || c->Visible();
                childHidden = childHidden || !c->Visible();
                if (c->EnabledSupported()) {
                    childEnabled = childEnabled || c->Enabled();
                    childDisabled = childDisabled || !c->Enabled();
                }
            }
    A("aManagerObjectsDisable")->setVisible(Group);
    A("aManagerObjectsEnable")->setVisible(Group);
    A("aManagerObjectsDisable")->setEnabled(Group && one && childEnabled);
    A("aManagerObjectsEnable")->setEnabled(Group && one && childDisabled);
    A("aManagerShowAll")->setVisible(Group && one);
    A("aManagerHideAll")->setVisible(Group && one);
    A("aManagerShowAll")->setEnabled(Group && one && childHidden);
    A("aManagerHideAll")->setEnabled(Group && one && childVisible);

    bool siblingVisible = false, siblingHidden = false;
    if (Leaf) {
        std::vector<TekKvObject *> siblings;
        // For a leaf with a parent this gives the selected nodes under the same parent. Show is
        // offered if at least one of them is hidden, Hide if at least one is visible, so a mixed
        // selection offers both.
        GetSelectedSiblings(siblings);
        for (TekKvObject *o : siblings) {
            siblingVisible = siblingVisible || o->Visible();
            siblingHidden = siblingHidden || !o->Visible();
        }
    }
    A("aManagerShowSelected")->setVisible(Leaf);
    A("aManagerHideSelected")->setVisible(Leaf);
    A("aManagerShowSelected")->setEnabled(Leaf && siblingHidden);
    A("aManagerHideSelected")->setEnabled(Leaf && siblingVisible);

    // The popup menus are made when one is first shown or asked for.
    const bool popups = FManager != nullptr;
    // New objects, generated profiles and these imports go into a plain group or the objects root,
    // so exactly one such node must be selected.
    const bool groupOrObjects = (Group || ObjectsRoot) && one;
    if (popups)
        FObjectNewObject->menuAction()->setEnabled(groupOrObjects);
    A("aManagerProfilesGenerate")->setVisible(groupOrObjects);
    A("aManagerProfilesImport")->setVisible(groupOrObjects);
    A("aManagerRegionsImport")->setVisible(groupOrObjects);

    // Switched off first because the block below runs only with a selection.
    A("aManagerProfilesEditor")->setVisible(false);
    A("aManagerProfilesExport")->setVisible(false);
    A("aManagerInterpolateXYZ")->setVisible(false);
    if (S) {
        // Segy profiles are included in P and also counted alone in Y. For a plain group or the
        // objects root, the matching children count without being selected themselves.
        const int P =
            CountSelectedOfClass(OfKinds({TekKvObjectType::otFenceProfile, TekKvObjectType::otFenceProfileSegy}));
        const int Y = CountSelectedOfClass(OfKinds({TekKvObjectType::otFenceProfileSegy}));
        const int X = CountSelectedOfClass(OfKinds({TekKvObjectType::otXYZPoints, TekKvObjectType::otXYZPointsChem5,
                                                    TekKvObjectType::otXYZPointsVectorTheme}));
        const int F = CountSelectedOfClass(OfKinds({TekKvObjectType::otSurface}));
        const int O = CountSelectedOfClass(OfKinds({TekKvObjectType::otCylStacksODV}));
        const int T = CountSelectedOfClass(OfKinds({TekKvObjectType::otTDV}));
        A("aManagerShowProfileWindow")->setEnabled(P > 0 || Y > 0);
        // Editing several objects needs two of the same family. A group with two surfaces gives F
        // = 2 and shows the command; one profile beside one surface gives P = 1 and F = 1 and does
        // not.
        A("aManagerProfilesEditor")->setVisible(P > 1 || X > 1 || F > 1);
        A("aManagerProfilesExport")->setVisible(P > 0);
        A("aManagerInterpolateXYZ")->setVisible(X > 1);
        A("aManagerProfilesFromObject")->setVisible(O > 0 || T > 0);
        if (popups)
            FProfilesFromObjectSeparator->setVisible(O > 0 || T > 0);
    }

    A("aKvObjectsNewCamera")->setEnabled(ObjectsRoot && one);
    A("aKvObjectsNewEarthSkyDome")->setEnabled(ObjectsRoot && one);
    A("aKvObjectsNewMap")->setEnabled(MapsRoot && one);

    // Delete accepts several selected nodes, unlike the single-object commands around it. Roots,
    // objects being edited and children of an attribute group are excluded. The order matters: S
    // is tested before its parent is read.
    A("aManagerObjectDelete")->setEnabled(S && !Root && !Edited && n >= 1 && !IsAttributeGroup(S->Parent()));
    // An object in an edit session stays until its session ends.
    A("aManagerObjectDelete")
        ->setToolTip(Edited ? QStringLiteral("The object is being edited: stop its edit session to delete it")
                            : QString());
    A("aManagerObjectClone")->setEnabled(RT != TekKvRootType::rtNone && Leaf && one);
    A("aManagerDatasetClone")->setEnabled(Leaf && one);

    A("aManagerObjectMoveUp")->setEnabled(false);
    A("aManagerObjectMoveDown")->setEnabled(false);
    // Moving up means a higher index. Of three siblings, index 0 can only move up, index 2 only
    // down and index 1 both ways. An only child can do neither.
    if (S && one && !Root && S->Parent() && S->Parent()->Count() > 1) {
        const int index = S->Index();
        A("aManagerObjectMoveUp")->setEnabled(index < S->Parent()->Count() - 1);
        A("aManagerObjectMoveDown")->setEnabled(index > 0);
    }

    if (popups)
        FObjectsExport->menuAction()->setVisible(!Root);
    A("aManagerObjectExport")->setEnabled(S && !Root && one);
    A("aManagerObjectImport")->setEnabled((Group || ObjectsRoot || MapsRoot) && one);
    for (const char *name :
         {"aManagerObjectZoomCamera", "aManagerObjectZoomMapExtentObject", "aManagerObjectZoomMapExtentSource"})
        A(name)->setEnabled(Leaf && one);

    QAction *properties = A("aManagerObjectProperties");
    properties->setEnabled(S && !Root && one);
    // Objects whose property form lives in the editor registry: without it
    // the command names the missing form.
    QStringList formNeeds;
    // A key is added only for a single selected 3D grid or fence profile. For other selections the
    // list passed to KvBindCommand is empty.
    if (S && one
        && (S->OwnObjectType() == TekKvObjectType::otGrid3D || S->OwnObjectType() == TekKvObjectType::otFenceProfile))
        formNeeds << TekKvObjectEditors::CapabilityKey(S->OwnObjectType() == TekKvObjectType::otGrid3D
                                                           ? QStringLiteral("TekKvGrid3D")
                                                           : QStringLiteral("TekKvFenceProfile"));
    KvBindCommand(properties, formNeeds);
    // The name follows the caption in brackets and quotes, so an object named Top gives: Object
    // Properties... ("Top"). With no selection the addition is empty.
    const QString quoted = S ? QStringLiteral(" (\"") + S->DisplayName() + QStringLiteral("\")") : QString();
    if (RT == TekKvRootType::rtObjects)
        properties->setText(QStringLiteral("Object Properties...") + quoted);
    else if (RT == TekKvRootType::rtMaps)
        properties->setText(QStringLiteral("Map Properties...") + (S ? quoted : QStringLiteral(" ")));

    A("aManagerRefreshAll")->setEnabled(true);
    A("aManagerRefreshObjects")->setEnabled(ObjectsRoot && one);
    A("aManagerRefreshMaps")->setEnabled(MapsRoot && one);
    // A disabled object cannot be refreshed. The root type separates the two commands, so at most
    // one of them is enabled at a time.
    A("aManagerRefreshObject")->setEnabled(S && one && RT == TekKvRootType::rtObjects && S->Enabled());
    A("aManagerRefreshMap")->setEnabled(S && one && RT == TekKvRootType::rtMaps && S->Enabled());

    // Whether a camera is the current one is the viewer's knowledge.
    A("aManagerActivateCamera")->setEnabled(false);
    A("aManagerObjectLegend")->setVisible(S && !ObjectsRoot && one && S->LegendEnabled());
    A("aManagerLocate")
        ->setVisible(S && one
                     && OfKinds({TekKvObjectType::otCylStacks, TekKvObjectType::otCylStacksODV,
                                 TekKvObjectType::otCylStacksWells, TekKvObjectType::otCylStacksWellsJupiter,
                                 TekKvObjectType::otCylStacksWellsDHI})(S));
    // Edit sessions and interpolation owners: the main window decides. Animations: by their state.
    for (const char *name : {"aManagerStartEditSession", "aManagerStopEditSession", "aManagerStopAllEditSessions"}) {
        // Reset on each update, so code that wants these commands shown has to set them again
        // after it, as OnAfterUpdate allows.
        A(name)->setVisible(false);
        A(name)->setEnabled(false);
    }
    for (const char *name : {"aManagerAnimStart", "aManagerAnimPause", "aManagerAnimStop", "aManagerAnimStopAll"})
        A(name)->setEnabled(false);
    if (auto *anim = dynamic_cast<IekKvAnimation *>(S); anim && one) {
        // A paused animation still counts as running. It can therefore be started again or stopped
        // but not paused, while a playing one can be paused or stopped and a stopped one only
        // started.
        const bool playing = anim->AnimationRunning() && !anim->AnimationPaused();
        A("aManagerAnimStart")->setEnabled(!playing);
        A("aManagerAnimPause")->setEnabled(playing);
        A("aManagerAnimStop")->setEnabled(anim->AnimationRunning());
    }
    // Looks through the tree's whole list of animations, not just the selection, so one running
    // animation is enough to offer stopping them all.
    for (int i = 0; i < FTree->Animations().Count(); ++i)
        if (auto *anim = dynamic_cast<IekKvAnimation *>(FTree->Animations()[i]); anim && anim->AnimationRunning())
            A("aManagerAnimStopAll")->setEnabled(true);
    // When neither stop command is available but the tree has animations, starting is offered even
    // if the selected object is not an animation. This must follow the loop above, which decides
    // the state of the stop-all command.
    if (A("aManagerAnimStop")->isEnabled() == false && A("aManagerAnimStopAll")->isEnabled() == false
        && FTree->Animations().Count() > 0)
        A("aManagerAnimStart")->setEnabled(true);
    A("aManagerInterpolate")->setEnabled(false);
    A("aManagerShowPseudoWell")->setVisible(S && one && OfKinds({TekKvObjectType::otPseudoWell})(S));
    A("aManagerEditAttributeWells")->setVisible(S && one && IsAttributeGroup(S));
    A("aKvObjectsSetupModelDataWizard")->setEnabled(true);

    // The menu a right click opens (none until the menus are made).
    QMenu *menu = FManager.get();
    // The roots are tested before the root type, so they get their own menus whatever that type
    // is. Plain groups and leaves then share the menu of their root type, and an object with
    // neither type keeps the manager menu.
    if (!S)
        menu = FManager.get();
    else if (ObjectsRoot)
        menu = FObjects.get();
    else if (MapsRoot)
        menu = FMaps.get();
    else if (RT == TekKvRootType::rtObjects)
        menu = FObject.get();
    else if (RT == TekKvRootType::rtMaps)
        menu = FMap.get();
    FTree->SetPopupMenu(menu);
    // Called last, so that the states its owner sets are not overwritten by this method. It may be
    // empty, and it does not run when the method returned early for a shutdown.
    if (OnAfterUpdate)
        OnAfterUpdate();
}
