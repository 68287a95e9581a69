/*
 * Builds and runs the tool window in which one XYZ point set is edited, and registers it with the
 * program together with its dialogs, attributes table and snapping service. Commands are named
 * actions shared by the popup menu, tool bar and shortcuts, and they act on the set currently held
 * in FKvXYZPoints. SetKvXYZPoints fills the controls from the set's edit settings, the control
 * handlers write changes back, and FInitializing keeps a fill from being taken for user input.
 * UpdateControls derives the enabled and checked states from the set, the edit log and the active
 * tool. Viewer mouse and key events steer an insert marker, at which new points are created.
 * InstallXYZPointsEditing has to run before the editor form can be requested by its key.
 */
#include "kvXYZPointsEditorForm.h"
#include "kvCommandReasons.h"
#include "qmHelp.h"

#include "kvFormatSettings.h"
#include "kvObjectEditors.h"
#include "kvXYZPointsEditorGenerator.h"

#include "ekKalvoraTheme.h"
#include "kvCapabilities.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMessages.h"
#include "kvODVModels.h"
#include "kvSceneLookups.h"
#include "kvWells.h"
#include "kvUserQuestion.h"
#include "kvKalvoraSettings.h"
#include "qmActionShortcutsEditor.h"
#include "qmRegistry.h"
#include "qmUtils.h"
#include "kvXYZInsertPoint.h"
#include "kvXYZPointEditLogSession.h"
#include "kvXYZPointsAttributesEditor.h"
#include "kvXYZPointsDialogs.h"
#include "qmWidgetUtils.h"
#include "scene/kvGLScene.h"

#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The decimals also limit what the box can hold: with 3 decimals a stored 0.0004 is shown as
// 0.000. Filling the box does not change the setting, because the handlers ignore changes while
// FInitializing is set; the rounded number is stored only once the user changes the box.
QDoubleSpinBox *Spin(double AMin, double AMax, int ADecimals, double AStep)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(AMin, AMax);
    s->setDecimals(ADecimals);
    s->setSingleStep(AStep);
    return s;
}

} // namespace

// The build order matters. The pages look their actions up by name, so BuildMenu comes first, and
// the stored geometry and shortcuts can only be applied to a window and actions that exist. No
// point set is attached here; the creator calls SetKvXYZPoints afterwards, and until then the
// action handlers skip their command.
TfKvYZPointsEditorForm::TfKvYZPointsEditorForm(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10176);
    setObjectName(QStringLiteral("TfKvYZPointsEditorForm"));
    setWindowTitle(QStringLiteral("XYZ Points Editor"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FBaseCaption = windowTitle();
    BuildMenu();
    BuildPages();
    resize(417, 261);
    // The window comes back where the user left it (quick menu collapsed).
    if (TqmRegistry *reg = ProgramRegistry()) {
        // Comes after the default resize, so a stored size replaces 417 x 261 and the default
        // stays when nothing is stored.
        reg->GetValue(this);
        // The shortcuts the user chose ("Edit Shortcuts...").
        reg->GetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
    }
    // From here on the filter sees the events of the whole application, not just those of this
    // window. It compares the receiver with the line edits of cbType and cbQuality, so the pages
    // have to be built before it is installed.
    qApp->installEventFilter(this);
    // The tool actions follow the program's tool; a refresh asked of every window refreshes this one.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr AWParam, qintptr) {
        if (AMsg == KvMsgToolChanged || AMsg == KvMsgEnableDisable)
            UpdateControls();
    });
    if (TekKalvoraEditor *editor = KalvoraEditor()) {
        editor->SetEditorActionsMenu(FPopup);
        // When the log window closes by itself, the box is unticked to match. FInitializing keeps
        // the box's handler from answering with another SetLogEditorVisible call on a window that
        // is already closing.
        editor->OnLogEditorClose = [this](TekKalvoraEditor *) {
            FInitializing = true;
            cbShowLog->setChecked(false);
            FInitializing = false;
        };
    }
}

// Takes back what the constructor handed out: the message handler, the application-wide filter,
// the actions menu and the log callback, each of which points into this form. The first two go
// first, so that no event or message reaches a form that is half torn down. The rest saves state
// that is still held by the controls, which exist until the body ends.
TfKvYZPointsEditorForm::~TfKvYZPointsEditorForm()
{
    UnregisterMessageWindow(this);
    qApp->removeEventFilter(this);
    // The smart interpretation wizard never outlives its editor.
    if (FLSICrtl)
        FLSICrtl->OnCloseView();
    // Stored with the quick menu collapsed, as the window is made.
    if (TqmRegistry *reg = ProgramRegistry()) {
        // Collapsing takes the 268 pixels of the panel off the width again. Without it the wide
        // size would be stored, and the next form, which starts with the panel hidden, would open
        // too wide.
        if (QuickMenuExpanded())
            SetQuickMenuExpanded(false);
        reg->SetValue(this);
        reg->SetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
    }
    // The texts of the quick menu become the project's point definitions.
    if (TekKalvoraSettings *ps = ProjectSettings())
        for (int q = 0; q < 2; ++q) {
            // The reference leads into the project settings, so the assignments below change them
            // directly. The list is padded to ten entries first, because writing defs[i] past the
            // end of a shorter list is not allowed.
            QStringList &defs = q ? ps->PointQualityDefinitions() : ps->PointTypeDefinitions();
            while (defs.size() < 10)
                defs << QString();
            // Cuts the item number off again: "3: Sand" gives the section after the colon, "
            // Sand", and trimming leaves "Sand". This is the reverse of how BuildQuickMenu and
            // LoadPointDefinitions put the text together.
            for (int i = 0; i < 10; ++i)
                defs[i] = FQuickItems[q][i]->text().section(QLatin1Char(':'), 1, 1).trimmed();
        }
    if (TekKalvoraEditor *editor = KalvoraEditor()) {
        editor->OnLogEditorClose = nullptr;
        // The menu is withdrawn only if it is still this form's; a menu that something else has
        // set in the meantime stays in place.
        if (editor->EditorActionsMenu() == FPopup)
            editor->SetEditorActionsMenu(nullptr);
    }
    if (FKvXYZPoints) {
        // The two increments have no change handler, unlike the other number boxes. Their values
        // go into the settings here, provided a set is still attached.
        FKvXYZPoints->EditSettings().IncrementXY = seIncXY->value();
        FKvXYZPoints->EditSettings().IncrementZ = seIncZ->value();
    }
}

// Central factory for the commands. The name is the key under which menus, tool bar, capability
// binding and state reasons find the action later, so it has to be unique: a second action of the
// same name would take the first one's place in FActions. An empty key means no shortcut, and an
// empty function gives an action whose work is connected separately.
QAction *TfKvYZPointsEditorForm::AddAction(const QString &AName, const QString &ACaption, const QKeySequence &AKey,
                                           std::function<void()> AOnExecute)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    if (!AKey.isEmpty()) {
        a->setShortcut(AKey);
        // The shortcut fires while the focus is in this window or one of its children. Keys such
        // as Delete or Ctrl+Z pressed in another window therefore do not reach the point set.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Attaching the action to the form is what makes its shortcut work without a menu. It also
    // puts the action into actions(), the list from which shortcuts are edited, stored and
    // restored.
    addAction(a);
    connect(a, &QAction::triggered, this, [this, f = std::move(AOnExecute)] {
        if (FKvXYZPoints && f)
            f();
        // Runs even when the command was skipped for lack of a point set. A click on a checkable
        // tool action has already moved its check mark by then, and the refresh sets it back to
        // the tool that is really active.
        UpdateControls();
    });
    FActions[AName] = a;
    return a;
}

// Gives nullptr for an unknown name. Many callers use the result without a test, so a name in
// their lists has to match one passed to AddAction exactly.
QAction *TfKvYZPointsEditorForm::Action(const QString &AName) const
{
    const auto it = FActions.find(AName);
    return it == FActions.end() ? nullptr : it->second;
}

// Does not switch the action off by itself: it hands the action and the list of what it needs to
// KvBindCommand. The action has to exist already, since it is looked up by name here.
void TfKvYZPointsEditorForm::Disable(const QString &AName, const QStringList &ANeeds)
{
    KvBindCommand(Action(AName), ANeeds);
}

// Creates the actions first, then tags them for other windows, and last arranges them in the
// popup. That order is needed because tags and submenus find the actions by name.
void TfKvYZPointsEditorForm::BuildMenu()
{
    // The three tools share an exclusive group, so a click checks one and clears the others. The
    // click asks the program for the tool; the lasting check mark is set in UpdateControls from
    // the tool the program reports.
    auto tool = [this](const QString &AName, const QString &ACaption, const QKeySequence &AKey, TekKvToolType AType) {
        QAction *a = AddAction(AName, ACaption, AKey, [AType] { SetActiveTool(AType); });
        a->setCheckable(true);
        return a;
    };
    auto *tools = new QActionGroup(this);
    tools->addAction(
        tool("aToolDefault", "Default Pointer Tool", QKeySequence("Ctrl+Alt+H"), TekKvToolType::ttDefault));
    tools->addAction(
        tool("aToolXYZInsert", "Insert Points Tool", QKeySequence("Ctrl+Alt+N"), TekKvToolType::ttXYZInsert));
    tools->addAction(tool("aToolXYZMove", "Move Points Tool", QKeySequence("Ctrl+Alt+M"), TekKvToolType::ttXYZMove));
    // The lambdas keep the address of the member, not the set it holds now. At this time there is
    // usually no set yet, and each click reads whichever one is attached then. Dereferencing needs
    // no test of its own, because AddAction's handler does not call the function while
    // FKvXYZPoints is null.
    TekKvXYZPoints *const *set = &FKvXYZPoints;
    AddAction("aSelect", "Select Points...", {}, [set] { (*set)->ShowSelectEditor(); });
    AddAction("aSelectAll", "Select All", {}, [set] { (*set)->SelectAll(true); });
    AddAction("aSelectUnSelect", "Unselect All Selected Points", QKeySequence("Ctrl+Alt+U"),
              [set] { (*set)->UnselectAll(true); });
    AddAction("aSelectInverse", "Inverse Selection", {}, [set] { (*set)->EditInverseSelection(); });
    AddAction("aSelectSetType", "Set Point Type For Selected Points...", QKeySequence("Ctrl+Alt+T"),
              [set] { (*set)->EditSetPointTypeDlg(); });
    AddAction("aSelectSetQuality", "Set Point Quality For Selected Points...", QKeySequence("Ctrl+Alt+Q"),
              [set] { (*set)->EditSetPointQualityDlg(); });
    AddAction("aSelectSetRemark", "Set Point Remark For Selected Points...", QKeySequence("Ctrl+Alt+R"),
              [set] { (*set)->EditSetPointRemarkDlg(); });
    AddAction("aSelectSetElevation", "Set Elevation For Selected Points...", {},
              [set] { (*set)->EditSetPointElevationDlg(); });
    AddAction("aSelectSetElevationSTD", "Set Elevation STD For Selected Points...", {},
              [set] { (*set)->EditSetPointElevationSTDDlg(); });
    AddAction("aSelectSetPointValue", "Set Point Value For Selected Points...", {},
              [set] { (*set)->EditSetPointValueDlg(); });
    AddAction("aSelectSetPointValueSTD", "Set Point Value STD For Selected Points...", {},
              [set] { (*set)->EditSetPointValueSTDDlg(); });
    AddAction("aSelectSetPointAccepted", "Accept Selected Points", {}, [set] { (*set)->EditSetPointAccepted(); });
    AddAction("aSelectFitToSurface", "Fit Selected Points To Surface...", {}, [set] { (*set)->EditFitToSurface(); });
    AddAction("aSelectRemoveSnap", "Remove Snap...", QKeySequence("Ctrl+Alt+S"),
              [set] { (*set)->EditRemoveSnapDlg(); });
    AddAction("aSelectDelete", "Delete Selected Points", QKeySequence(Qt::Key_Delete),
              [set] { (*set)->EditDeleteSelected(); });
    AddAction("aEditUndo", "Undo", QKeySequence("Ctrl+Z"), [set] { (*set)->EditUndo(); });
    AddAction("aEditRedo", "Redo", QKeySequence("Shift+Ctrl+Z"), [set] { (*set)->EditRedo(); });
    // The generator dialog lives on the stack and exec() blocks until it closes, so the refresh in
    // AddAction's handler already sees the generated points. The set has to be given to it before
    // FormShow.
    AddAction("aEditGenerate", "Generate Points...", QKeySequence("Ctrl+Alt+G"), [this, set] {
        TfKvXYZPointsEditorGenerator generator(this);
        generator.SetKvXYZPoints(*set);
        generator.FormShow();
        generator.exec();
    });
    AddAction("aMultiChangeProps", "Set Properties for Multiple Points... ", {},
              [set] { (*set)->EditMultiPropsDlg(); });
    // The set is not saved here; the main form is sent a message instead. That is why this
    // function, unlike its neighbours, does not use the set at all.
    AddAction("aFileSaveEdits", "Save Edits", QKeySequence("Shift+Ctrl+S"), [] { PostMessageToMainForm(0x413, 0, 0); });
    AddAction("aFileSaveSnapShot", "Save Snapshot...", {}, [set] {
        (*set)->ExportDialog(QStringLiteral("Save XYZ Points Snapshot"), TekXYZPointExportType::petEditDataset, {});
    });
    AddAction("aFileImportFromCSV", "Import Points From CSV File...", {}, [set] { (*set)->ShowImportEditor(); });
    AddAction("aFileExportToCSV", "Export Selected Points to CSV...", {}, [set] { (*set)->EditExportSelected(); });
    AddAction("aInterpolateFast", "Fast Interpolation", QKeySequence("Ctrl+Alt+I"),
              [set] { (*set)->InterpShowWizardFast(); });
    AddAction("aInterpolateWizard", "Interpolate Using Wizard...", {}, [set] { (*set)->InterpShowWizard(); });
    // The program's grid adjustment: its adjustment editor at once.
    AddAction("aGridAdjust", "Grid Adjustment", {}, [this] {
        KvObjectEditors().RunRequest<QWidget>(
            TekKvObjectEditors::WindowKey(QStringLiteral("TekKalvoraGridAdjustmentController"),
                                          QStringLiteral("ExecuteAdjust")),
            this);
    });
    AddAction("aSettings", "Settings...", {}, [set] { (*set)->ShowEditingSettings(); });
    AddAction("aSettingsShortcuts", "Edit Shortcuts...", {}, [this] {
        TfActionShortcutsEditor editor(this);
        editor.SetActionList(actions());
        // Shortcuts are stored right after the dialog is accepted, and again when the form is
        // destroyed. The constructor reads them back under the same "Shortcuts" key.
        if (editor.exec() == QDialog::Accepted)
            if (TqmRegistry *reg = ProgramRegistry())
                reg->SetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
    });
    // Created without a function and with the name as a provisional caption; the work is connected
    // in the next loop and the real captions are set further down.
    for (const char *n : {"aThemeDBImportPoints", "aThemeDBImportSurface", "aThemeDBImportVectorTheme"})
        AddAction(n, n, {}, {});
    // The database import theme fills this point set from another point set,
    // a surface or the lines of a vector theme.
    for (const char *n : {"aThemeDBImportPoints", "aThemeDBImportSurface", "aThemeDBImportVectorTheme"}) {
        const QString name = QString::fromLatin1(n);
        // A second connection on the same signal. Qt calls slots in the order they were connected,
        // so AddAction's handler with its refresh has already run when this one starts. Hence the
        // own test for the set and the own UpdateControls at the end.
        connect(Action(name), &QAction::triggered, this, [this, name] {
            TekKalvoraGlobal *g = KalvoraGlobal();
            std::shared_ptr<IDBImportFactory> factory = g ? g->DBImportFactory() : nullptr;
            std::shared_ptr<IDBImportInterface> c = factory ? factory->GetDBImportController() : nullptr;
            // Without a global object, an import factory or a controller the command does nothing.
            // The controller is held by a local shared pointer, so this form keeps no reference to
            // it after the click.
            if (!c || !FKvXYZPoints)
                return;
            if (name == QLatin1String("aThemeDBImportSurface"))
                c->ShowSurfaceView(this, FKvXYZPoints->Uid());
            else if (name == QLatin1String("aThemeDBImportVectorTheme"))
                c->ShowVectorThemeView(this, FKvXYZPoints->Uid(), FKvXYZPoints->PointType);
            else
                c->ShowPointView(this, FKvXYZPoints->Uid());
            UpdateControls();
        });
    }
    // Locate layer on this point set: the found layers come in as points.
    AddAction("aThemeLocateLayer", "aThemeLocateLayer", {}, [this] {
        if (IThemeInterface *c = ThemeController(TThemeType::ttLocateLayer))
            c->ShowWizardView(this, FKvXYZPoints->DisplayName(), ThemeInsertHandler(), ThemeDeleteHandler());
    });
    // Smart interpretation and the delete-or-accept forms of the theme origins.
    AddAction("aThemeLSIWizard", "Smart Interpretation Wizard...", {}, [this] {
        if (IThemeInterface *c = ThemeController(TThemeType::ttLSI))
            c->ShowWizardView(this, FKvXYZPoints->DisplayName(), ThemeInsertHandler(), ThemeDeleteHandler());
    });
    const std::tuple<const char *, const char *, TThemeOrigin, bool> deleteOrAccept[] = {
        {"aThemeLSIDelete", "Smart Interpretation Delete...", TThemeOrigin::porLSIODVModels, true},
        {"aThemeLSIAccept", "Smart Interpretation Accept...", TThemeOrigin::porLSIODVModels, false},
        {"aThemeWLDelete", "Delete Water Levels", TThemeOrigin::porWellWaterLevel, true},
        {"aThemeWLAccept", "Accept Water Levels", TThemeOrigin::porWellWaterLevel, false},
        {"aThemeDeletePoints", "Delete Points", TThemeOrigin::porManually, true}};
    // One table gives five commands. All of them go through the smart interpretation controller,
    // also those for water levels and for manually entered points; they differ in the origin they
    // name and in whether they delete or accept.
    for (const auto &[name, caption, origin, del] : deleteOrAccept) {
        // Copied into plain variables because a C++17 lambda cannot capture names that come from a
        // structured binding.
        const TThemeOrigin o = origin;
        const bool d = del;
        AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), {}, [this, o, d] {
            // Exactly one of the two handlers is filled in, and the other is passed default
            // constructed. For "aThemeWLAccept" d is false, so the delete handler is empty and the
            // accept handler is the one that works on the set.
            if (IThemeInterface *c = ThemeController(TThemeType::ttLSI))
                c->ShowDeleteOrAcceptView(this, o, FKvXYZPoints->DisplayName(),
                                          d ? ThemeDeleteHandler() : TOnDeleteLSIPoints(),
                                          d ? TOnAccept() : ThemeAcceptHandler());
        });
    }
    // The water level theme on this point set: the levels come in as points of their own origin.
    AddAction("aThemeWaterLevelCalc", "Calculate Water Levels", {}, [this] {
        TekKalvoraGlobal *g = KalvoraGlobal();
        std::shared_ptr<IWaterLevelFactory> factory = g ? g->WaterLevelFactory() : nullptr;
        if (!factory)
            return;
        // The controller is fetched at the first use and then kept, so later clicks show the view
        // of the same one. If the factory gives none, the next click tries again.
        if (!FWaterLevelCrtl)
            FWaterLevelCrtl = factory->GetWaterLevelController();
        if (!FWaterLevelCrtl)
            return;
        // The view may report its levels after this form has been destroyed. The QPointer turns
        // null in that case, and a form that has merely let go of its set is caught by the second
        // test.
        QPointer<TfKvYZPointsEditorForm> self(this);
        FWaterLevelCrtl->ShowView(this, [self](const TArrayOfDouble &AEastings, const TArrayOfDouble &ANorthings,
                                               const TArrayOfDouble &AElevations, const TArrayOfDouble &ASTDs,
                                               const QStringList *ASnapID, TThemeOrigin AOrigin, bool AAccepted,
                                               const QString &AComment, const QString &AImportDescription) {
            if (!self || !self->FKvXYZPoints)
                return;
            self->FKvXYZPoints->EditAddThemeAllPoints(AEastings, ANorthings, AElevations, ASTDs, ASnapID, AOrigin,
                                                      AAccepted, AComment, AImportDescription);
            // Added points would go unnoticed in a hidden set, so the set is switched visible
            // after an import.
            self->FKvXYZPoints->SetVisible(true);
        });
    });
    Action("aThemeLocateLayer")->setText(QStringLiteral("Locate Layer Wizard..."));
    Action("aThemeDBImportPoints")->setText(QStringLiteral("Import from Points"));
    Action("aThemeDBImportSurface")->setText(QStringLiteral("Import from Surface"));
    Action("aThemeDBImportVectorTheme")->setText(QStringLiteral("Import from Vector Theme"));

    // Flags read by the session manager when it builds the editing menus and
    // tool bars of other windows: 2 menu entry, 4 tool button, 8 editable
    // shortcut, 16 map windows, 32 profile windows.
    // The names are held by value: a brace list taken by a pair's constructor
    // would be gone before the loop reads it.
    const std::pair<std::uint8_t, std::vector<const char *>> tags[] = {
        {62,
         {"aToolDefault", "aToolXYZInsert", "aToolXYZMove", "aSelectUnSelect", "aSelectSetType", "aSelectSetQuality",
          "aSelectSetRemark", "aSelectRemoveSnap", "aInterpolateFast", "aInterpolateWizard"}},
        {58, {"aSelect", "aSelectAll", "aSelectInverse", "aEditGenerate"}},
        {54, {"aSelectDelete", "aEditUndo", "aEditRedo"}},
        {50, {"aSelectSetElevation", "aSelectFitToSurface", "aFileSaveEdits"}},
        {1, {"aSettings"}}};
    // The tag is the sum of the flags above. 62 is 2+4+8+16+32, all five; 58 leaves out 4, so
    // there is no tool button; 54 leaves out 8, so the shortcut is not editable; 50 is 2+16+32, a
    // menu entry for map and profile windows.
    for (const auto &[tag, names] : tags)
        for (const char *n : names)
            SetActionTag(Action(QString::fromLatin1(n)), tag);
    FPopup = new QMenu(this);
    // Builds one submenu from action names, with "-" standing for a separator. A name without an
    // action is left out silently, so a misspelt entry shows up as a missing line and not as a
    // crash.
    auto sub = [this](const QString &ATitle, std::initializer_list<const char *> ANames, bool AEnabled = true) {
        QMenu *m = FPopup->addMenu(ATitle);
        for (const char *n : ANames) {
            if (QString::fromLatin1(n) == QLatin1String("-"))
                m->addSeparator();
            else if (QAction *a = Action(QString::fromLatin1(n)))
                m->addAction(a);
        }
        m->setEnabled(AEnabled);
        m->setToolTipsVisible(true);
        return m;
    };
    sub(QStringLiteral("Smart Interpretation"), {"aThemeLSIWizard", "aThemeLSIDelete", "aThemeLSIAccept"});
    sub(QStringLiteral("Locate Layer"), {"aThemeLocateLayer"});
    sub(QStringLiteral("Water Level Theme"), {"aThemeWaterLevelCalc", "aThemeWLDelete", "aThemeWLAccept"});
    sub(QStringLiteral("Database Tools"),
        {"aThemeDBImportPoints", "aThemeDBImportSurface", "aThemeDBImportVectorTheme", "aThemeDeletePoints"});
    FPopup->addSeparator();
    FPopup->addAction(Action("aMultiChangeProps"));
    sub(QStringLiteral("Point Tools"), {"aToolDefault", "aToolXYZInsert", "aToolXYZMove"});
    sub(QStringLiteral("Point Selection"),
        {"aSelect", "aSelectAll", "aSelectInverse", "aSelectUnSelect", "-", "aSelectRemoveSnap", "aSelectDelete"});
    sub(QStringLiteral("Set Selected Point Properties"),
        {"aSelectSetPointAccepted", "-", "aSelectSetElevation", "aSelectSetElevationSTD", "-", "aSelectSetType",
         "aSelectSetQuality", "aSelectSetRemark", "-", "aSelectSetPointValue", "aSelectSetPointValueSTD", "-",
         "aSelectFitToSurface"});
    FPopup->addSeparator();
    sub(QStringLiteral("Save"), {"aFileSaveEdits", "aFileSaveSnapShot"});
    FPopup->addSeparator();
    sub(QStringLiteral("Interpolate Points"), {"aInterpolateWizard", "aInterpolateFast"});
    FPopup->addSeparator();
    sub(QStringLiteral("Import/Export"), {"aFileImportFromCSV", "aFileExportToCSV"});
    FPopup->addSeparator();
    FPopup->addAction(Action("aEditUndo"));
    FPopup->addAction(Action("aEditRedo"));
    FPopup->addSeparator();
    sub(QStringLiteral("Edit Options"), {"aSettings", "aSettingsShortcuts"});
    FPopup->setToolTipsVisible(true);
}

// Builds the widgets first and connects the handlers at the end, so that the default values set
// during construction do not run them. The capability bindings come last and rely on the actions
// made by BuildMenu.
void TfKvYZPointsEditorForm::BuildPages()
{
    auto *outer = new QHBoxLayout(this);
    outer->addWidget(BuildQuickMenu());
    auto *root = new QVBoxLayout;
    outer->addLayout(root, 1);
    auto *bar = new QToolBar(this);
    // Here the looked-up action is added without a test, unlike in the submenus. A name in this
    // list therefore has to belong to an existing action.
    for (const char *n : {"aToolDefault", "aToolXYZInsert", "aToolXYZMove", "-", "aSelectUnSelect", "aSelectRemoveSnap",
                          "-", "aInterpolateWizard", "aInterpolateFast", "-", "aEditUndo", "aEditRedo", "aSelectDelete",
                          "-", "aGridAdjust", "aSettings", "aFileSaveEdits"}) {
        if (QString::fromLatin1(n) == QLatin1String("-"))
            bar->addSeparator();
        else
            bar->addAction(Action(QString::fromLatin1(n)));
    }
    auto *actions = new QPushButton(QStringLiteral("Actions..."), this);
    // The states are brought up to date before the menu opens, so it shows what is possible at
    // this moment even if no message announced the last change.
    connect(actions, &QPushButton::clicked, this, [this, actions] {
        UpdateControls();
        FPopup->popup(actions->mapToGlobal(QPoint(0, actions->height())));
    });
    auto *top = new QHBoxLayout;
    top->addWidget(bar, 1);
    top->addWidget(actions);
    root->addLayout(top);
    FPages = new QTabWidget(this);
    root->addWidget(FPages);

    // General
    auto *general = new QWidget;
    auto *gl = new QGridLayout(general);
    auto *props = new QGroupBox(QStringLiteral("New Point Properties"));
    auto *pf = new QFormLayout(props);
    cbType = new QComboBox;
    cbQuality = new QComboBox;
    // Both combos are editable and offer 0 to 10, but larger whole numbers can be typed. Being
    // editable also gives them the line edit that the event filter watches.
    for (QComboBox *c : {cbType, cbQuality}) {
        c->setEditable(true);
        for (int i = 0; i <= 10; ++i)
            c->addItem(QString::number(i));
    }
    seElevSTD = Spin(0, 1e8, 3, 0.5);
    seValue = Spin(-1e12, 1e12, 3, 1);
    seValueSTD = Spin(0, 1e8, 3, 0.005);
    edAuthor = new QLineEdit;
    lbState = new QLabel;
    lbState->setObjectName(QStringLiteral("lbState"));
    // "Snapped" blinks: its text comes and goes twice a second.
    FBlink = new QTimer(this);
    FBlink->setInterval(500);
    // The text is the blink state: an empty label becomes "Snapped" and any other text becomes
    // empty. UpdateControls starts the timer for a snapped selection and has to stop it otherwise,
    // or "Movable" would be blinked away too.
    connect(FBlink, &QTimer::timeout, lbState,
            [this] { lbState->setText(lbState->text().isEmpty() ? QStringLiteral("Snapped") : QString()); });
    pf->addRow(QStringLiteral("Type:"), cbType);
    pf->addRow(QStringLiteral("Quality:"), cbQuality);
    pf->addRow(QStringLiteral("Elev. STD:"), seElevSTD);
    pf->addRow(QStringLiteral("Value:"), seValue);
    pf->addRow(QStringLiteral("Value STD:"), seValueSTD);
    pf->addRow(QStringLiteral("Author:"), edAuthor);
    pf->addRow(lbState);
    gl->addWidget(props, 0, 0, 2, 1);
    auto *settings = new QGroupBox(QStringLiteral("Settings"));
    auto *sl = new QVBoxLayout(settings);
    cbAttributes = new QCheckBox(QStringLiteral("Attributes Table"));
    cbShowLog = new QCheckBox(QStringLiteral("Show Log"));
    cbAutoInterp = new QCheckBox(QStringLiteral("Auto Interpolation"));
    cbAutoInterp->setObjectName(QStringLiteral("cbAutoInterp"));
    for (QCheckBox *c : {cbAttributes, cbShowLog, cbAutoInterp})
        sl->addWidget(c);
    gl->addWidget(settings, 0, 1);
    auto *map = new QGroupBox(QStringLiteral("Interpret in Map (XYZ points must be added as Objects in the Map!)"));
    auto *ml = new QFormLayout(map);
    rbFixed = new QRadioButton(QStringLiteral("Fixed Elevation"));
    rbSurface = new QRadioButton(QStringLiteral("Elevation from Surface"));
    rbFixed->setChecked(true);
    rbFixed->setObjectName(QStringLiteral("rbFixedElevation"));
    rbSurface->setObjectName(QStringLiteral("rbSurfaceElevation"));
    seMapElevation = Spin(-1e8, 1e8, 2, 1);
    cbSurface = new QComboBox;
    seOffset = Spin(-1e8, 1e8, 2, 1);
    seMapElevation->setObjectName(QStringLiteral("seMapElevation"));
    cbSurface->setObjectName(QStringLiteral("cbSurface"));
    seOffset->setObjectName(QStringLiteral("seOffset"));
    ml->addRow(rbFixed, seMapElevation);
    ml->addRow(rbSurface, cbSurface);
    ml->addRow(QStringLiteral("Vertical Offset from Surface"), seOffset);
    gl->addWidget(map, 1, 1);
    FPages->addTab(general, QStringLiteral("General"));

    // Move
    auto *move = new QWidget;
    auto *mvl = new QHBoxLayout(move);
    auto *horiz = new QGroupBox(QStringLiteral("Move Horizontally"));
    auto *hl = new QGridLayout(horiz);
    seIncXY = Spin(0, 1e8, 2, 1);
    // A starting value, replaced by the set's own increment as soon as SetKvXYZPoints runs. The
    // same holds for the vertical increment below.
    seIncXY->setValue(10);
    hl->addWidget(seIncXY, 1, 1);
    // Makes a move button and remembers it in FMoveButtons, through which UpdateControls switches
    // the whole group. The flag chooses the increment: seIncZ for a vertical move, seIncXY for a
    // horizontal one.
    auto button = [this](const QString &AText, TekXYZPointTranslateDir ADir, bool AVertical) {
        auto *b = new QPushButton(AText);
        connect(b, &QPushButton::clicked, this, [this, ADir, AVertical] { Move(ADir, AVertical); });
        FMoveButtons.push_back(b);
        return b;
    };
    hl->addWidget(button(QStringLiteral("North"), TekXYZPointTranslateDir::ptdNorth, false), 0, 1);
    hl->addWidget(button(QStringLiteral("West"), TekXYZPointTranslateDir::ptdWest, false), 1, 0);
    hl->addWidget(button(QStringLiteral("East"), TekXYZPointTranslateDir::ptdEast, false), 1, 2);
    hl->addWidget(button(QStringLiteral("South"), TekXYZPointTranslateDir::ptdSouth, false), 2, 1);
    auto *vert = new QGroupBox(QStringLiteral("Move Vertically"));
    auto *vl = new QVBoxLayout(vert);
    seIncZ = Spin(0, 1e8, 2, 1);
    seIncZ->setValue(1);
    vl->addWidget(button(QStringLiteral("Up"), TekXYZPointTranslateDir::ptdUp, true));
    vl->addWidget(seIncZ);
    vl->addWidget(button(QStringLiteral("Down"), TekXYZPointTranslateDir::ptdDown, true));
    mvl->addWidget(horiz);
    mvl->addWidget(vert);
    FPages->addTab(move, QStringLiteral("Move"));

    // Snap
    auto *snap = new QWidget;
    auto *snl = new QVBoxLayout(snap);
    // The key ties a snap box to its setting. The same ten keys appear in the toggle handler
    // below, in SetKvXYZPoints, in UpdateControls and partly in UpdateSnapControls; those that use
    // at() throw std::out_of_range for a key that is missing, so a new box has to be entered in
    // each of these places.
    auto box = [this](QLayout *AL, const QString &AKey, const QString &AText) {
        auto *c = new QCheckBox(AText);
        AL->addWidget(c);
        FSnapBoxes[AKey] = c;
        return c;
    };
    box(snl, "SnapActive", QStringLiteral("Active"));
    auto *gp = new QGroupBox(QStringLiteral("XYZ Point"));
    auto *gpl = new QVBoxLayout(gp);
    box(gpl, "SnapXYZ", QStringLiteral("Snap To XYZ Points"));
    box(gpl, "SnapXYZSTD", QStringLiteral("Use Snap STD"));
    box(gpl, "InheritSnapID", QStringLiteral("Inherit Snap ID"));
    auto *gw = new QGroupBox(QStringLiteral("Well"));
    auto *gwl = new QVBoxLayout(gw);
    box(gwl, "SnapWellXY", QStringLiteral("Snap To XY Coordinate"));
    box(gwl, "SnapWellLayer", QStringLiteral("Snap To Layer"));
    seWellDist = Spin(0, 1e6, 0, 1);
    lbWellDist = new QLabel(QStringLiteral("Vertical Layer Dist."));
    gwl->addWidget(lbWellDist);
    gwl->addWidget(seWellDist);
    box(gwl, "SnapWellSTD", QStringLiteral("Use Snap STD"));
    auto *go = new QGroupBox(QStringLiteral("ODV (1D Geophysics)"));
    auto *gol = new QVBoxLayout(go);
    box(gol, "SnapODVXY", QStringLiteral("Snap To XY Coordinate"));
    box(gol, "SnapODVLayer", QStringLiteral("Snap To Layer"));
    seODVDist = Spin(0, 1e6, 0, 1);
    lbODVDist = new QLabel(QStringLiteral("Vertical Layer Dist."));
    gol->addWidget(lbODVDist);
    gol->addWidget(seODVDist);
    box(gol, "SnapODVSTD", QStringLiteral("Use Snap STD"));
    auto *groups = new QHBoxLayout;
    groups->addWidget(gp);
    groups->addWidget(gw);
    groups->addWidget(go);
    snl->addLayout(groups);
    FPages->addTab(snap, QStringLiteral("Snap"));

    // Controls write their settings at once (except while being filled).
    auto whole = [this](QComboBox *ACombo, bool AQuality) {
        connect(ACombo, &QComboBox::currentTextChanged, this, [this, AQuality](const QString &AText) {
            if (FInitializing || !FKvXYZPoints)
                return;
            bool ok = true;
            const int v = AText.trimmed().isEmpty() ? 0 : AText.trimmed().toInt(&ok);
            if (!ok || v < 0) {
                AskUser(AQuality ? QStringLiteral("Point quality must be a whole number value!")
                                 : QStringLiteral("Point type must be a whole number value!"),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                return;
            }
            (AQuality ? FKvXYZPoints->EditSettings().NewPointQuality : FKvXYZPoints->EditSettings().NewPointType) = v;
        });
    };
    whole(cbType, false);
    whole(cbQuality, true);
    // The setting is passed as a pointer to member and applied to whichever set is attached when
    // the value changes, so the connection stays valid when the form changes to another set.
    auto real = [this](QDoubleSpinBox *ABox, double TekXYZEditSettings::*AMember) {
        connect(ABox, &QDoubleSpinBox::valueChanged, this, [this, AMember](double v) {
            if (!FInitializing && FKvXYZPoints)
                FKvXYZPoints->EditSettings().*AMember = v;
        });
    };
    real(seElevSTD, &TekXYZEditSettings::NewPointElevationSTD);
    real(seValue, &TekXYZEditSettings::NewPointValue);
    real(seValueSTD, &TekXYZEditSettings::NewPointValueSTD);
    real(seWellDist, &TekXYZEditSettings::SnapWellLayerDistance);
    real(seODVDist, &TekXYZEditSettings::SnapODVLayerDistance);
    connect(edAuthor, &QLineEdit::textChanged, this, [this](const QString &AText) {
        if (FKvXYZPoints && !FInitializing)
            FKvXYZPoints->EditSettings().Author = AText;
    });
    // The enabling of dependent controls is refreshed before the FInitializing test, so it follows
    // the boxes also while they are being filled. Only the writing of the setting is held back
    // then.
    for (auto &[key, c] : FSnapBoxes)
        connect(c, &QCheckBox::toggled, this, [this, k = key](bool AOn) {
            UpdateSnapControls();
            if (FInitializing || !FKvXYZPoints)
                return;
            TekXYZEditSettings &s = FKvXYZPoints->EditSettings();
            // Built anew at each toggle, because the addresses point into the settings of the set
            // that is attached at that time. A map kept across toggles would go on writing into
            // the previous set.
            const std::map<QString, bool *> members = {
                {"SnapActive", &s.SnapActive},       {"SnapXYZ", &s.SnapXYZ},       {"SnapXYZSTD", &s.SnapXYZSTD},
                {"InheritSnapID", &s.InheritSnapID}, {"SnapWellXY", &s.SnapWellXY}, {"SnapWellLayer", &s.SnapWellLayer},
                {"SnapWellSTD", &s.SnapWellSTD},     {"SnapODVXY", &s.SnapODVXY},   {"SnapODVLayer", &s.SnapODVLayer},
                {"SnapODVSTD", &s.SnapODVSTD}};
            if (auto it = members.find(k); it != members.end())
                *it->second = AOn;
        });
    // The cast picks the change signal that fits the type of control. rbSurface is not in the
    // list: the two radio buttons exclude each other within their group box, so any change of
    // choice also toggles rbFixed.
    for (QObject *o : {static_cast<QObject *>(rbFixed), static_cast<QObject *>(seMapElevation),
                       static_cast<QObject *>(cbSurface), static_cast<QObject *>(seOffset)}) {
        if (auto *r = qobject_cast<QRadioButton *>(o))
            connect(r, &QRadioButton::toggled, this, [this] { StoreMapSettings(); });
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(o))
            connect(d, &QDoubleSpinBox::valueChanged, this, [this] { StoreMapSettings(); });
        else if (auto *c = qobject_cast<QComboBox *>(o))
            connect(c, &QComboBox::currentTextChanged, this, [this] { StoreMapSettings(); });
    }
    // FInitializing is tested because UpdateControls and AttributesClosed tick this box just to
    // mirror the table. Acting on that would open or close the table a second time.
    connect(cbAttributes, &QCheckBox::toggled, this, [this](bool AOn) {
        if (FInitializing || !FKvXYZPoints)
            return;
        if (AOn)
            FKvXYZPoints->ShowAttributes(true);
        else
            FKvXYZPoints->HideAttributes();
    });
    // The wizard is opened only for a tick made outside a fill, but the setting is stored in
    // either case. During a fill this writes back the value that was just read. When
    // UpdateControls clears the box for 2D kriging, AOn is false, so no wizard appears and the
    // setting goes off.
    connect(cbAutoInterp, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!FKvXYZPoints)
            return;
        if (AOn && !FInitializing)
            FKvXYZPoints->InterpShowWizardFast();
        FKvXYZPoints->EditSettings().InterpAuto = AOn;
    });
    // The log belongs to the editor and not to the point set, so no attached set is required here.
    connect(cbShowLog, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!FInitializing && KalvoraEditor())
            KalvoraEditor()->SetLogEditorVisible(AOn);
    });

    Disable("aGridAdjust", {kvcap::GridAdjustment});
    Disable("aThemeLocateLayer", {kvcap::ThemeLocateLayer});
    for (const char *n : {"aThemeDBImportPoints", "aThemeDBImportSurface"})
        Disable(QString::fromLatin1(n), {kvcap::ThemeDBImport});
    // Points from a vector theme: the import views and the theme class.
    Disable("aThemeDBImportVectorTheme", {kvcap::ThemeDBImport, QStringLiteral("class:TekKvVectorTheme")});
    Disable("aThemeWaterLevelCalc", {kvcap::ThemeWaterLevels});
    for (const char *n : {"aThemeLSIWizard", "aThemeLSIDelete", "aThemeLSIAccept", "aThemeWLDelete", "aThemeWLAccept",
                          "aThemeDeletePoints"})
        Disable(QString::fromLatin1(n), {kvcap::ThemeSmartInterpretation});
}

// Fetches the controller at the first use and keeps it in the form, which shares its ownership;
// the caller gets a plain pointer and must not delete it. The result is null while there is no
// factory, and the next call tries again. There are just two slots: any type other than ttLSI uses
// the one for locate layer, so a third type would need a slot of its own.
IThemeInterface *TfKvYZPointsEditorForm::ThemeController(TThemeType AType)
{
    std::shared_ptr<IThemeInterface> &c = AType == TThemeType::ttLSI ? FLSICrtl : FLLCrtl;
    if (!c) {
        TekKalvoraGlobal *g = KalvoraGlobal();
        if (std::shared_ptr<IThemeFactory> f = g ? g->ThemeFactory() : nullptr)
            c = f->GetThemeController(AType);
    }
    return c.get();
}

// Gives the callback by which a theme view hands its points over. It holds the form through a
// QPointer and reads the set at the moment of the call, so a late result is dropped once the form
// is gone or has let go of its set, and goes to the new set if another was attached.
TOnInsertAllPoints TfKvYZPointsEditorForm::ThemeInsertHandler()
{
    QPointer<TfKvYZPointsEditorForm> self(this);
    return [self](const TArrayOfDouble &AEastings, const TArrayOfDouble &ANorthings, const TArrayOfDouble &AElevations,
                  const TArrayOfDouble &ASTDs, const QStringList *ASnapID, TThemeOrigin AOrigin, bool AAccepted,
                  const QString &AComment, const QString &AImportDescription) {
        if (!self || !self->FKvXYZPoints)
            return;
        self->FKvXYZPoints->EditAddThemeAllPoints(AEastings, ANorthings, AElevations, ASTDs, ASnapID, AOrigin,
                                                  AAccepted, AComment, AImportDescription);
        self->FKvXYZPoints->SetVisible(true);
    };
}

// Same guard as the insert callback: the deletion goes to the set attached when the view calls,
// and does nothing without a form or a set.
TOnDeleteLSIPoints TfKvYZPointsEditorForm::ThemeDeleteHandler()
{
    QPointer<TfKvYZPointsEditorForm> self(this);
    return [self](TThemeOrigin AOriginType, const QString &AProfile, const QString &ARegion, bool AInside) {
        if (self && self->FKvXYZPoints)
            self->FKvXYZPoints->EditDeleteLSIPoints(AOriginType, AProfile, ARegion, AInside);
    };
}

// Accepting changes points from one origin to another, so both origins are handed on. The form and
// its set are tested at the time of the call, as in the other two callbacks.
TOnAccept TfKvYZPointsEditorForm::ThemeAcceptHandler()
{
    QPointer<TfKvYZPointsEditorForm> self(this);
    return [self](const QString &AProfile, const QString &ARegion, bool AInside, TThemeOrigin AFrom, TThemeOrigin ATo) {
        if (self && self->FKvXYZPoints)
            self->FKvXYZPoints->EditAccept(AProfile, ARegion, AInside, AFrom, ATo);
    };
}

// Builds the collapsible column with ten types and ten qualities. The index q is 0 for type and 1
// for quality throughout, and item i stands for the number i + 1. The texts are read from the
// project once, here, and go back to it when the form is destroyed.
QWidget *TfKvYZPointsEditorForm::BuildQuickMenu()
{
    auto *column = new QWidget(this);
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    bQuickMenu = new QPushButton(QStringLiteral("Point Properties Quick Menu"), column);
    bQuickMenu->setCheckable(true);
    l->addWidget(bQuickMenu);
    FQuickPanel = new QWidget(column);
    auto *pl = new QHBoxLayout(FQuickPanel);
    TekKalvoraSettings *ps = ProjectSettings();
    for (int q = 0; q < 2; ++q) {
        auto *g = new QGroupBox(q ? QStringLiteral("Point Quality") : QStringLiteral("Point Type"), FQuickPanel);
        g->setToolTip(q ? QStringLiteral("Hotkeys: Q + 1,2,..0") : QStringLiteral("Hotkeys: 1,2,..0"));
        auto *gl = new QVBoxLayout(g);
        const QStringList defs = !ps ? QStringList() : q ? ps->PointQualityDefinitions() : ps->PointTypeDefinitions();
        auto *group = new QButtonGroup(g);
        // With "Sand" as the third definition the item reads "3: Sand"; where the list is too
        // short, value() supplies the default and it reads "3: Type 3". The number and colon are
        // not decoration: QuickItemClicked reads the number back out of the text, and the
        // destructor reads the rest.
        for (int i = 0; i < 10; ++i) {
            const QString text =
                defs.value(i, (q ? QStringLiteral("Quality ") : QStringLiteral("Type ")) + QString::number(i + 1));
            FQuickItems[q][i] = new QRadioButton(QString::number(i + 1) + QStringLiteral(": ") + text, g);
            group->addButton(FQuickItems[q][i], i);
            gl->addWidget(FQuickItems[q][i]);
            // clicked is sent for a click by the user but not by setChecked. Marking an item from
            // code therefore does not write to the combo in return.
            connect(FQuickItems[q][i], &QRadioButton::clicked, this, [this, q, i] { QuickItemClicked(q == 1, i); });
        }
        pl->addWidget(g);
    }
    l->addWidget(FQuickPanel);
    auto *load = new QPushButton(QStringLiteral("Load Point Definitions from File..."), FQuickPanel);
    // Adding the button to the column's layout makes it a child of the column, although it was
    // created with the panel as parent. It therefore does not vanish with the panel, and the
    // toggle handler has to show and hide it separately.
    l->addWidget(load);
    l->addStretch(1);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString section = QStringLiteral("\\GeneralSettings");
        TqmRegistry *reg = ProgramRegistry();
        TFileNameQuestion fq;
        fq.Title = QStringLiteral("Import Point Definitions");
        fq.NameFilters << QStringLiteral("CSV File (*.csv)");
        fq.Directory = reg ? reg->GetValue(section, QStringLiteral("LastDirKvOBJ"), QString()) : QString();
        fq.Owner = this;
        if (!AskFileName(fq))
            return;
        // The folder is remembered whether or not the load succeeds, so the next question starts
        // where the user last picked a file.
        LoadPointDefinitions(fq.FileName);
        if (reg)
            reg->SetValue(section, QStringLiteral("LastDirKvOBJ"), QFileInfo(fq.FileName).absolutePath());
    });
    FQuickPanel->setVisible(false);
    load->setVisible(false);
    connect(bQuickMenu, &QPushButton::toggled, this, [this, load](bool AOn) {
        load->setVisible(AOn);
        SetQuickMenuExpanded(AOn);
    });
    return column;
}

// Asks isHidden and not isVisible, because a child of a window that is not on screen counts as not
// visible even when it has been switched on. The answer thus stays right before the form is shown
// and while it is being destroyed.
bool TfKvYZPointsEditorForm::QuickMenuExpanded() const
{
    return FQuickPanel && !FQuickPanel->isHidden();
}

// An index outside 0 to 9 gives nullptr, which QuickItemClicked takes as nothing to do.
QRadioButton *TfKvYZPointsEditorForm::QuickItem(bool AQuality, int AIndex) const
{
    return AIndex >= 0 && AIndex < 10 ? FQuickItems[AQuality ? 1 : 0][AIndex] : nullptr;
}

// The button's checked state and the panel are kept equal by going through the button. Called with
// true while the button is up, it presses the button; the toggle handler shows the load button and
// calls back here, and this second pass does the work. The test at the top ends any further call.
void TfKvYZPointsEditorForm::SetQuickMenuExpanded(bool AValue)
{
    if (AValue == QuickMenuExpanded())
        return;
    if (bQuickMenu->isChecked() != AValue) {
        bQuickMenu->setChecked(AValue); // comes back here through its toggle
        return;
    }
    FQuickPanel->setVisible(AValue);
    // While the menu is out the combos only show its choice.
    cbType->setEnabled(!AValue);
    cbQuality->setEnabled(!AValue);
    // The window grows by 268 when the panel opens and shrinks by the same amount when it closes,
    // so opening and closing once returns to the old width.
    resize(width() + (AValue ? 268 : -268), height());
    if (AValue) {
        ShowQuickItemOfCombo(false);
        ShowQuickItemOfCombo(true);
    }
}

// Marks the item whose number is in the combo: "3" marks item 2, while "0", "12" or empty text
// marks none. The settings are not touched, since setChecked does not send clicked.
void TfKvYZPointsEditorForm::ShowQuickItemOfCombo(bool AQuality)
{
    QRadioButton *const *items = FQuickItems[AQuality ? 1 : 0];
    bool ok = false;
    const int n = (AQuality ? cbQuality : cbType)->currentText().trimmed().toInt(&ok);
    QButtonGroup *group = items[0]->group();
    // An exclusive group does not let its checked button be unchecked without another taking its
    // place. Exclusiveness is lifted for the loop so that the result can be no item at all.
    group->setExclusive(false);
    for (int i = 0; i < 10; ++i)
        items[i]->setChecked(ok && n == i + 1);
    group->setExclusive(true);
}

// Common end of a mouse click and a hotkey. For the hotkey the radio button is not yet checked, so
// it is checked here. Setting the combo works although it is disabled while the menu is out, and
// if the combo already holds the number, nothing changes and nothing is stored again.
void TfKvYZPointsEditorForm::QuickItemClicked(bool AQuality, int AIndex)
{
    QRadioButton *item = QuickItem(AQuality, AIndex);
    if (!item)
        return;
    item->setChecked(true);
    // The number before ":" goes to the combo, whose handler stores it.
    (AQuality ? cbQuality : cbType)->setCurrentText(item->text().section(QLatin1Char(':'), 0, 0).trimmed());
}

// Answers whether the key was used as a hotkey. The panel has to be out, the program has to be
// editing XYZ points and this form has to be the active editor form; otherwise digits typed
// elsewhere, or meant for another set's form, would change the settings here. Key 5 gives index 4,
// so the number 5 is chosen.
bool TfKvYZPointsEditorForm::QuickMenuKey(int AKey, bool AQHeld)
{
    TekKalvoraEditor *editor = KalvoraEditor();
    if (!QuickMenuExpanded() || !editor || !editor->EditingXYZPoints() || editor->ActiveEditorForm() != this)
        return false;
    if (AKey < Qt::Key_0 || AKey > Qt::Key_9)
        return false;
    // "1".."9" are items 0..8, "0" the tenth.
    const int index = AKey == Qt::Key_0 ? 9 : AKey - Qt::Key_1;
    QuickItemClicked(AQHeld, index);
    return true;
}

bool TfKvYZPointsEditorForm::LoadPointDefinitions(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        AskUser(QStringLiteral("Cannot open the file ") + AFileName, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    QTextStream in(&file);
    for (int i = 0; i < 10; ++i) {
        const QString line = in.readLine();
        QStringList fields;
        // A null string means the end of the file, while an empty line is not null. Both end in
        // the same message, the first by the null test and the second by its number of fields.
        if (!line.isNull())
            SplitToList(line, QLatin1Char(';'), fields);
        if (line.isNull() || fields.size() < 2) {
            AskUser(QStringLiteral("Line ") + QString::number(i + 1) + QStringLiteral(" of ") + AFileName
                        + QStringLiteral(" does not hold a point type and a point quality separated by \";\"."),
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        FQuickItems[0][i]->setText(QString::number(i + 1) + QStringLiteral(": ") + fields[0]);
        FQuickItems[1][i]->setText(QString::number(i + 1) + QStringLiteral(": ") + fields[1]);
    }
    return true;
}

// Nothing happens when the window loses activation or has no set. Returning to the window
// therefore switches the program back to the insert tool, even if another tool was chosen in
// between.
void TfKvYZPointsEditorForm::changeEvent(QEvent *AEvent)
{
    QDialog::changeEvent(AEvent);
    // Each time the window becomes the active one: refreshed, and points are inserted.
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow() && FKvXYZPoints) {
        UpdateControls();
        SetActiveTool(TekKvToolType::ttXYZInsert);
    }
}

// Watches the whole application for the quick menu's hotkeys and, separately, filters what may be
// typed into the two combos. Hotkeys are never swallowed here; the filter returns true, which
// stops the event, only for a character the combos do not take.
bool TfKvYZPointsEditorForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Keys pressed anywhere in the program reach the quick menu; they go on
    // to the focused control all the same. A key counts once: where it is
    // first delivered (the focused widget, or the window without focus).
    const auto *w = AWatched->isWidgetType() ? static_cast<QWidget *>(AWatched) : nullptr;
    const QWidget *focus = QApplication::focusWidget();
    // Qt offers an unhandled key to the parent widgets one after the other, and the filter sees
    // each of these deliveries. Without this test one press of "5" could be handled several times,
    // and a release could be counted in the wrong place.
    if ((AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease) && w
        && (focus ? w == focus : w->isWindow())) {
        auto *k = static_cast<QKeyEvent *>(AEvent);
        // Q is tracked as a held key so that Q and then 5 chooses quality 5, while 5 alone chooses
        // type 5. Repeats of a held Q are no state change and fall through to QuickMenuKey, which
        // refuses them because they are not digits.
        if (k->key() == Qt::Key_Q && !k->isAutoRepeat())
            FQIsDown = AEvent->type() == QEvent::KeyPress;
        else if (AEvent->type() == QEvent::KeyPress)
            QuickMenuKey(k->key(), FQIsDown);
    }
    // "Type:" and "Quality:" take digits, "-" and the decimal separator only.
    if (AEvent->type() == QEvent::KeyPress && w && (w == cbType->lineEdit() || w == cbQuality->lineEdit())) {
        const QString text = static_cast<QKeyEvent *>(AEvent)->text();
        // Keys without printable text, such as Backspace or the arrows, have to pass, or the text
        // could no longer be edited. The current text is handed to IsNumberKey along with the new
        // character.
        if (!text.isEmpty() && text.at(0).isPrint()
            && !IsNumberKey(text.at(0), static_cast<const QLineEdit *>(w)->text(), true))
            return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Sets which snap controls can be used, from the boxes alone; the settings are not read.
// "SnapActive" itself stays enabled, since it is the switch for the rest. With it on, "SnapWellXY"
// ticked and "SnapWellLayer" not, the well's STD box is available but its layer distance is not.
void TfKvYZPointsEditorForm::UpdateSnapControls()
{
    auto on = [this](const char *AKey) { return FSnapBoxes.at(QString::fromLatin1(AKey))->isChecked(); };
    auto enable = [this](const char *AKey, bool AValue) {
        FSnapBoxes.at(QString::fromLatin1(AKey))->setEnabled(AValue);
    };
    const bool active = on("SnapActive");
    for (const char *k :
         {"SnapXYZ", "SnapXYZSTD", "InheritSnapID", "SnapWellXY", "SnapWellLayer", "SnapODVXY", "SnapODVLayer"})
        enable(k, active);
    // Per group: the layer distance only with "Snap To Layer", the snap STD
    // only when the group snaps at all.
    lbWellDist->setEnabled(active && on("SnapWellLayer"));
    seWellDist->setEnabled(active && on("SnapWellLayer"));
    lbODVDist->setEnabled(active && on("SnapODVLayer"));
    seODVDist->setEnabled(active && on("SnapODVLayer"));
    enable("SnapWellSTD", active && (on("SnapWellXY") || on("SnapWellLayer")));
    enable("SnapODVSTD", active && (on("SnapODVXY") || on("SnapODVLayer")));
}

// Called while the attributes table is closing. FInitializing keeps the box's handler from calling
// HideAttributes on a table that is already on its way out.
void TfKvYZPointsEditorForm::AttributesClosed()
{
    FInitializing = true;
    cbAttributes->setChecked(false);
    FInitializing = false;
}

// Runs for a change of any of the four map controls. As it writes all of them, it must not run
// while only some have been filled: the rest would overwrite their settings with old or empty
// contents. The FInitializing test prevents that.
void TfKvYZPointsEditorForm::StoreMapSettings()
{
    // All four settings are shown and written together.
    if (FInitializing || !FKvXYZPoints)
        return;
    TekXYZEditSettings &s = FKvXYZPoints->EditSettings();
    s.FixedMapElevation = rbFixed->isChecked();
    s.NewPointMapElevation = seMapElevation->value();
    s.SurfaceName = cbSurface->currentText();
    s.Offset = seOffset->value();
}

// Editing of the set stopped or paused: the form leaves the edit session and
// goes (later: this may run inside one of its own handlers).
void TfKvYZPointsEditorForm::XYZEditingLeft(TekKvXYZPoints *AXYZPoints)
{
    // The notice may concern another set than the one edited here; then this form stays as it is.
    if (!AXYZPoints || AXYZPoints != FKvXYZPoints)
        return;
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->RemoveInterface(this);
    // Letting go of the set at once matters because the deletion is delayed. Until it happens the
    // commands find no set to act on, and FindForm no longer matches this form, so a new request
    // for the same set gets a fresh one.
    SetKvXYZPoints(nullptr);
    hide();
    deleteLater();
}

// Attaches a set, or detaches with nullptr. The fill runs entirely under FInitializing, since s
// refers to the live settings: without the flag, setting seMapElevation would run
// StoreMapSettings, which would write the surface name and offset of the old contents before they
// are read here. With nullptr the controls keep their contents and UpdateControls disables what
// depends on a set.
void TfKvYZPointsEditorForm::SetKvXYZPoints(TekKvXYZPoints *AValue)
{
    // The smart interpretation wizard works on the set being edited: it closes with its session.
    if (FLSICrtl && AValue != FKvXYZPoints)
        FLSICrtl->OnCloseView();
    FInitializing = true;
    FKvXYZPoints = AValue;
    if (AValue) {
        setWindowTitle(FBaseCaption + QStringLiteral(": ") + AValue->DisplayName());
        const TekXYZEditSettings &s = AValue->EditSettings();
        seIncXY->setValue(s.IncrementXY);
        seIncZ->setValue(s.IncrementZ);
        cbType->setCurrentText(QString::number(s.NewPointType));
        cbQuality->setCurrentText(QString::number(s.NewPointQuality));
        seMapElevation->setValue(s.NewPointMapElevation);
        seElevSTD->setValue(s.NewPointElevationSTD);
        seValue->setValue(s.NewPointValue);
        seValueSTD->setValue(s.NewPointValueSTD);
        cbAutoInterp->setChecked(s.InterpAuto);
        edAuthor->setText(s.Author);
        rbFixed->setChecked(s.FixedMapElevation);
        rbSurface->setChecked(!s.FixedMapElevation);
        cbSurface->clear();
        cbSurface->addItems(KvSurfaceNames());
        // A surface that is named in the settings but is not in the current list is added as an
        // extra entry. Otherwise the combo could not show it, and the next change of a map control
        // would replace the stored name with another one.
        if (!s.SurfaceName.isEmpty() && cbSurface->findText(s.SurfaceName) < 0)
            cbSurface->addItem(s.SurfaceName);
        cbSurface->setCurrentText(s.SurfaceName);
        seOffset->setValue(s.Offset);
        seWellDist->setValue(s.SnapWellLayerDistance);
        seODVDist->setValue(s.SnapODVLayerDistance);
        const std::map<QString, bool> values = {{"SnapActive", s.SnapActive},     {"SnapXYZ", s.SnapXYZ},
                                                {"SnapXYZSTD", s.SnapXYZSTD},     {"InheritSnapID", s.InheritSnapID},
                                                {"SnapWellXY", s.SnapWellXY},     {"SnapWellLayer", s.SnapWellLayer},
                                                {"SnapWellSTD", s.SnapWellSTD},   {"SnapODVXY", s.SnapODVXY},
                                                {"SnapODVLayer", s.SnapODVLayer}, {"SnapODVSTD", s.SnapODVSTD}};
        for (auto &[k, c] : FSnapBoxes)
            c->setChecked(values.at(k));
        UpdateSnapControls();
    }
    FInitializing = false;
    // The general setting "Automatically Open Attributes Table": the table
    // opens, ticked, as soon as the window has its point set.
    const TekKalvoraGlobal *g = KalvoraGlobal();
    // Has to come after FInitializing is cleared, because ticking the box opens the table through
    // its handler. If the box is still ticked from the previous set, setChecked would send no
    // signal, so the table is opened directly.
    if (AValue && g && g->AutoOpenAttribOnEdit()) {
        if (cbAttributes->isChecked())
            AValue->ShowAttributes(true);
        else
            cbAttributes->setChecked(true);
    }
    UpdateControls();
}

// Derives the state of the whole form anew, without relying on what it was before, so it can be
// called at any time and also without a set. It is called after each command, on tool and refresh
// messages, on activation and after a set is attached.
void TfKvYZPointsEditorForm::UpdateControls()
{
    TekKvXYZPoints *s = FKvXYZPoints;
    // A selected point index of 0 or more means there is a selection. Both flags are false without
    // a set, which is why the tests further down that use them need no null test of their own.
    const bool any = s && s->SelectedPoint() >= 0;
    const bool snapped = any && s->EditSelectedPointsSnapped();
    for (const char *n :
         {"aSelectUnSelect", "aSelectSetType", "aSelectSetQuality", "aSelectSetRemark", "aSelectSetElevation",
          "aSelectSetElevationSTD", "aSelectSetPointValue", "aSelectSetPointValueSTD", "aSelectSetPointAccepted",
          "aSelectFitToSurface", "aSelectDelete", "aFileExportToCSV"})
        Action(QString::fromLatin1(n))->setEnabled(any);
    // Inverting an empty selection selects every point.
    Action("aSelectInverse")->setEnabled(s);
    // Only a snapped point has a snap to remove.
    Action("aSelectRemoveSnap")->setEnabled(snapped);
    const bool surfaces = KvObjectEditors().Has(TekXYZPointsDialogRequest::SelectSurfaceKey());
    // Second decision on this action, after the loop above: besides a selection it needs a
    // registered surface selection dialog. It has to follow the loop, which would otherwise enable
    // it on the selection alone.
    Action("aSelectFitToSurface")->setEnabled(any && surfaces);
    // Undo and redo come from the editor's log session and not from the set, so without an editor
    // or a session both are off.
    const TekKvEditLogSession *session = KalvoraEditor() ? KalvoraEditor()->LogSession() : nullptr;
    Action("aEditUndo")->setEnabled(s && session && session->UndoEnabled());
    Action("aEditRedo")->setEnabled(s && session && session->RedoEnabled());
    Action("aFileSaveEdits")->setEnabled(s && s->Edited());
    Action("aFileSaveSnapShot")->setEnabled(s && s->EditDataset());
    Action("aFileImportFromCSV")->setEnabled(s && s->EditDataset());
    Action("aSelect")->setEnabled(s && KvObjectEditors().Has(TekXYZPointsDialogRequest::SelectKey()));
    Action("aSettings")->setEnabled(s && KvObjectEditors().Has(TekXYZPointsDialogRequest::EditingSettingsKey()));
    // The interpolation commands are offered only if a wizard service has been put into the edit
    // services; an empty one counts as false.
    const bool interp = s && TekKvXYZPoints::EditServices().InterpShowWizard;
    for (const char *n : {"aInterpolateFast", "aInterpolateWizard"}) {
        Action(QString::fromLatin1(n))->setEnabled(interp);
        KvBindCommand(Action(QString::fromLatin1(n)), {kvcap::Interpolation});
    }
    // 2D kriging has no local run: automatic interpolation goes off with it
    // (the box's handler stores the setting).
    const auto &possible = TekKvXYZPoints::EditServices().InterpLocalPossible;
    // Where no service can tell whether a local run is possible, the set is not taken for a 2D
    // kriging case, and the box depends on the local interpolation service alone.
    const bool kriging2D = s && possible && !possible(s);
    // The box is cleared before it is disabled, and outside the filling section below, so that its
    // handler runs and the setting goes off with it.
    if (kriging2D && cbAutoInterp->isChecked())
        cbAutoInterp->setChecked(false);
    cbAutoInterp->setEnabled(s && TekKvXYZPoints::EditServices().InterpLocal && !kriging2D);
    KvBindCommand(cbAutoInterp, {kvcap::LocalInterpolation});
    if (s) {
        // The Snap page and "Attributes Table" show the settings as they are now.
        const bool wasInitializing = FInitializing;
        FInitializing = true;
        const TekXYZEditSettings &es = s->EditSettings();
        const std::map<QString, bool> values = {{"SnapActive", es.SnapActive},     {"SnapXYZ", es.SnapXYZ},
                                                {"SnapXYZSTD", es.SnapXYZSTD},     {"InheritSnapID", es.InheritSnapID},
                                                {"SnapWellXY", es.SnapWellXY},     {"SnapWellLayer", es.SnapWellLayer},
                                                {"SnapWellSTD", es.SnapWellSTD},   {"SnapODVXY", es.SnapODVXY},
                                                {"SnapODVLayer", es.SnapODVLayer}, {"SnapODVSTD", es.SnapODVSTD}};
        for (auto &[k, c] : FSnapBoxes)
            c->setChecked(values.at(k));
        seWellDist->setValue(es.SnapWellLayerDistance);
        seODVDist->setValue(es.SnapODVLayerDistance);
        // The box follows the table's actual state, for instance when the table was opened from
        // elsewhere. Under FInitializing this does not open or close it.
        cbAttributes->setChecked(s->EditorAttributesVisible());
        FInitializing = wasInitializing;
        UpdateSnapControls();
    }
    // A snapped point is held by its snap, so the move buttons need a selection and no snap in it.
    for (QPushButton *b : FMoveButtons)
        b->setEnabled(any && !snapped);
    // A snapped selection blinks red; a movable one stands green.
    lbState->setText(!any ? QString() : (snapped ? QStringLiteral("Snapped") : QStringLiteral("Movable")));
    lbState->setStyleSheet(snapped ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    lbState->setVisible(any);
    if (snapped && !FBlink->isActive())
        FBlink->start();
    else if (!snapped)
        FBlink->stop();
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        const TekKvToolType t = g->ActiveToolType();
        const char *name = t == TekKvToolType::ttDefault     ? "aToolDefault"
                           : t == TekKvToolType::ttXYZInsert ? "aToolXYZInsert"
                           : t == TekKvToolType::ttXYZMove   ? "aToolXYZMove"
                                                             : nullptr;
        // With some other tool active, name is null and the three marks are cleared. setChecked
        // does not send triggered, so marking a tool does not activate it again.
        for (const char *n : {"aToolDefault", "aToolXYZInsert", "aToolXYZMove"})
            Action(QString::fromLatin1(n))->setChecked(name && QLatin1String(n) == QLatin1String(name));
    }
    ShowStateReasons();
}

namespace {
// What a command of the point editor waits for while the selection or the
// edit session leaves it disabled.
const TKvStateReason kPointsStateReasons[] = {
    {"aSelectUnSelect", "Select points first (in the table or with a selection tool)"},
    {"aSelectInverse", "Start an edit session on the points first"},
    {"aSelectSetType", "Select points first (in the table or with a selection tool)"},
    {"aSelectSetQuality", "Select points first (in the table or with a selection tool)"},
    {"aSelectSetRemark", "Select points first (in the table or with a selection tool)"},
    {"aSelectSetElevation", "Select points first (in the table or with a selection tool)"},
    {"aSelectSetElevationSTD", "Select points first (in the table or with a selection tool)"},
    {"aSelectSetPointValue", "Select points first (in the table or with a selection tool)"},
    {"aSelectSetPointValueSTD", "Select points first (in the table or with a selection tool)"},
    {"aSelectSetPointAccepted", "Select points first (in the table or with a selection tool)"},
    {"aSelectFitToSurface", "Select points first (in the table or with a selection tool)"},
    {"aSelectDelete", "Select points first (in the table or with a selection tool)"},
    {"aFileExportToCSV", "Select points first (in the table or with a selection tool)"},
    {"aSelectRemoveSnap", "Select points first (in the table or with a selection tool)"},
    {"aEditUndo", "There is no edit to undo"},
    {"aEditRedo", "There is no undone edit to redo"},
    {"aFileSaveEdits", "Edit the points first: there are no unsaved edits"},
    {"aFileSaveSnapShot", "Start an edit session on the points first"},
    {"aFileImportFromCSV", "Start an edit session on the points first"},
};
} // namespace

// Looks the table's names up among this form's actions. It runs at the end of UpdateControls, when
// the enabled states are final; a command newly disabled there by selection or session state needs
// an entry in the table to have its reason shown.
void TfKvYZPointsEditorForm::ShowStateReasons()
{
    KvShowStateReasons([this](const QString &AName) { return Action(AName); }, kPointsStateReasons);
}

// Shifts the selected points by one increment, with the translation enclosed by the prepare and
// finish calls. Only the set is tested here; that a selection exists and is not snapped is ensured
// by the buttons, which UpdateControls disables otherwise.
void TfKvYZPointsEditorForm::Move(TekXYZPointTranslateDir ADir, bool AVertical)
{
    if (!FKvXYZPoints)
        return;
    FKvXYZPoints->EditMovePrepare();
    FKvXYZPoints->EditTranslateSelected(ADir, AVertical ? seIncZ->value() : seIncXY->value());
    FKvXYZPoints->EditMoveFinish(false, false);
    UpdateControls();
}

// Climbs from the picked object through its parents, because a pick may return a part deep inside
// the set's points or labels. A null pick, meaning nothing under the mouse, ends the loop at once
// and gives false.
bool TfKvYZPointsEditorForm::IsOwnPoint(TGLBaseSceneObject *APicked) const
{
    if (!FKvXYZPoints)
        return false;
    for (TGLBaseSceneObject *o = APicked; o; o = o->Parent())
        if (o == FKvXYZPoints->GLPoints() || o == FKvXYZPoints->GLLabels() || o == FKvXYZPoints)
            return true;
    return false;
}

// Creates a point where the marker stands and tells whether one was made. It is refused over the
// set's own points, without a marker, and outside the scene's extent, whose borders still count as
// inside. With AMouse the marker also has to be locked, which holding Ctrl does; the space bar
// needs no lock.
bool TfKvYZPointsEditorForm::InsertPointAtMarker(bool AMouse)
{
    if (!FKvXYZPoints)
        return false;
    // One insertion per 500 ms (double clicks, key repeat); every try restarts the wait.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The time is noted before the other tests, so a refused try counts as well. Tries at 1000,
    // 1400 and 1800 ms give one chance at 1000 and two refusals, as each gap is 400; the next can
    // succeed from 2301 on, since a gap of exactly 500 is still too short.
    const bool tooSoon = now - FLastInsertTick <= 500;
    FLastInsertTick = now;
    if (tooSoon || IsOwnPoint(FPickedObject))
        return false;
    TekXYZInsertPoint *marker = FKvXYZPoints->EditInsertPoint();
    if (!marker || (AMouse && !marker->Locked()))
        return false;
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    const double e = marker->GetEasting(), n = marker->GetNorthing();
    if (e < scene.MinX() || e > scene.MaxX() || n < scene.MinY() || n > scene.MaxY())
        return false;
    const int i = FKvXYZPoints->EditInsertPointAtMarker();
    UpdateControls();
    return i >= 0;
}

void TfKvYZPointsEditorForm::ViewerMouseMove(TShiftState Shift, int, int, TGLBaseSceneObject *APickedObject)
{
    // Remembered even when the marker does not move, because an insertion by space bar comes with
    // a key event, which carries no picked object.
    FPickedObject = APickedObject;
    // The world position the viewer found under the mouse.
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (TekKalvoraViewer *v = g ? g->KalvoraViewer() : nullptr)
        MarkerFollowsMouse(Shift, APickedObject, v->ClickedKvX(), v->ClickedKvY(), v->ClickedKvZ());
}

// Places the marker for a mouse position given in world coordinates, while the insert tool is
// active. The picked object is passed on, so the set can take it into account for snapping.
void TfKvYZPointsEditorForm::MarkerFollowsMouse(TShiftState Shift, TGLBaseSceneObject *APickedObject, double AEasting,
                                                double ANorthing, double AElevation)
{
    FPickedObject = APickedObject;
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!FKvXYZPoints || !g || g->ActiveToolType() != TekKvToolType::ttXYZInsert)
        return;
    TekXYZInsertPoint *marker = FKvXYZPoints->EditInsertPoint();
    if (!marker)
        return;
    marker->SetVisible(true);
    // Over the marker itself: it stays.
    for (TGLBaseSceneObject *o = APickedObject; o; o = o->Parent())
        if (o == marker)
            return;
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    if (AEasting >= scene.MinX() && AEasting <= scene.MaxX() && ANorthing >= scene.MinY()
        && ANorthing <= scene.MaxY()) {
        // With Ctrl held the marker stays where it was locked.
        if (!Shift.contains(TShiftStateItem::ssCtrl))
            FKvXYZPoints->EditSetMouseSnapPosition(this, APickedObject, AEasting, ANorthing, AElevation);
    } else {
        // Outside the extent the marker keeps its last position, and the status text is cleared.
        g->ShowStatusText(QString());
    }
}

// Ctrl with the left button inserts a point, and a plain click is left to the viewer. The same
// Ctrl key has locked the marker in ViewerKeyDown, which InsertPointAtMarker demands for the
// mouse, and has kept it still in MarkerFollowsMouse, so the point lands where the marker was when
// Ctrl went down.
void TfKvYZPointsEditorForm::ViewerMouseUp(Qt::MouseButton Button, TShiftState Shift, int, int, double, double, double,
                                           TGLBaseSceneObject *APickedObject)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (Button == Qt::LeftButton && Shift.contains(TShiftStateItem::ssCtrl) && g
        && g->ActiveToolType() == TekKvToolType::ttXYZInsert) {
        FPickedObject = APickedObject;
        InsertPointAtMarker(true);
    }
}

// Ctrl locks the marker and the space bar inserts a point at it. The two flags let the first of a
// row of key-down events act and ignore the repeats. Where a repeat comes with its own key-up the
// flag is cleared each time, and the 500 ms wait in InsertPointAtMarker holds the repeats back.
void TfKvYZPointsEditorForm::ViewerKeyDown(int AKey, TShiftState)
{
    if (AKey == Qt::Key_Control && !FCtrlIsDown) {
        FCtrlIsDown = true;
        if (FKvXYZPoints)
            FKvXYZPoints->EditUpdateInsertPointLock(this, true);
    }
    if (AKey == Qt::Key_Space && !FSpaceIsDown) {
        FSpaceIsDown = true;
        TekKalvoraGlobal *g = KalvoraGlobal();
        if (!g || g->ActiveToolType() != TekKvToolType::ttXYZInsert || !FKvXYZPoints)
            return;
        // Insertion by space bar is a setting of the point set; when it is off the user is told so
        // in the status line instead of getting no reaction.
        if (!FKvXYZPoints->EditSettings().NewPointFast3D) {
            g->ShowStatusText(
                QStringLiteral("Insert new points using space bar in 3D window is not enabled for this object"));
            return;
        }
        InsertPointAtMarker(false);
    }
}

// Releasing the space bar while Ctrl is held keeps the lock, as the shift state still contains
// Ctrl. Releasing Ctrl itself unlocks even if the event's modifiers still list it, which is why
// the key is tested as well. Both flags are cleared for any key, so the next key-down acts again.
void TfKvYZPointsEditorForm::ViewerKeyUp(int AKey, TShiftState Shift)
{
    // The lock follows the Ctrl key: still held when another key went up.
    if (FKvXYZPoints)
        FKvXYZPoints->EditUpdateInsertPointLock(this,
                                                AKey != Qt::Key_Control && Shift.contains(TShiftStateItem::ssCtrl));
    FCtrlIsDown = false;
    FSpaceIsDown = false;
}

// Lets Ctrl and the space bar work while this window has the focus and not the viewer. The event
// still goes on to QDialog, which closes the window on Escape.
void TfKvYZPointsEditorForm::keyPressEvent(QKeyEvent *AEvent)
{
    ViewerKeyDown(AEvent->key(), ShiftStateFromQt(AEvent->modifiers(), Qt::NoButton));
    QDialog::keyPressEvent(AEvent);
}

// Counterpart of keyPressEvent; without it a Ctrl pressed here would leave the marker locked.
void TfKvYZPointsEditorForm::keyReleaseEvent(QKeyEvent *AEvent)
{
    ViewerKeyUp(AEvent->key(), ShiftStateFromQt(AEvent->modifiers(), Qt::NoButton));
    QDialog::keyReleaseEvent(AEvent);
}

// ---------------------------------------------------------------- installation

namespace {

// Finds the form that is editing the given set, shown or hidden, among the top-level windows. The
// search replaces a separate list of open forms that would have to be kept up to date.
TfKvYZPointsEditorForm *FindForm(TekKvXYZPoints *ASet)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TfKvYZPointsEditorForm *>(w); f && f->KvXYZPoints() == ASet)
            return f;
    return nullptr;
}

} // namespace

// Registers the factories that make the dialogs, the editor form and the attributes table on
// request, and adds the edit log and the snap target to the point set's services. Afterwards a set
// can open its editors by key without knowing the window classes.
void InstallXYZPointsEditing()
{
    // The modal dialogs of point editing, on the request they answer.
    using TRequest = TekXYZPointsDialogRequest;
    TekKvObjectEditors &forms = KvObjectEditors();
    forms.RegisterPartOf<TRequest>(TRequest::ImportKey(), [](TRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
        auto *dlg = new TfKvXYZPointsImport;
        dlg->SetKvXYZPoints(ARequest->Set);
        return dlg;
    });
    forms.RegisterPartOf<TRequest>(TRequest::SelectKey(), [](TRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
        auto *dlg = new TfKvXYZPointsEditorSelect(ARequest->Regions);
        dlg->SetKvXYZPoints(ARequest->Set);
        return dlg;
    });
    forms.RegisterPartOf<TRequest>(TRequest::EditingSettingsKey(),
                                   [](TRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
                                       auto *dlg = new TfKvXYZPointsEditingSettingsEditor;
                                       // The dialog is given the address of the set's own settings
                                       // and not a copy, so the set has to exist as long as the
                                       // dialog.
                                       dlg->SetXYZEditSettings(&ARequest->Set->EditSettings());
                                       return dlg;
                                   });
    forms.RegisterPartOf<TRequest>(
        TRequest::MultiPropsKey(), [](TRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
            auto *dlg = new TfrmKvXYZPointsValueChangeForm(ARequest->Set);
            // The result goes back into the request, and only on acceptance; after a cancel the
            // request keeps its contents. The lambda holds a plain pointer, so the request has to
            // outlive the dialog.
            QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, ARequest] { dlg->GetSettings(ARequest->Props); });
            return dlg;
        });
    forms.RegisterPartOf<TRequest>(TRequest::PointDataKey(),
                                   [](TRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
                                       auto *dlg = new TfKvXYZPointsGetPointDataEditor;
                                       dlg->SetKvXYZPoints(ARequest->Set);
                                       // The info is an input as well as a result: it fills the
                                       // dialog first and is overwritten, together with the mode,
                                       // when the user accepts.
                                       dlg->SetPointDataInfo(ARequest->Info);
                                       QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, ARequest] {
                                           ARequest->Mode = dlg->ValueMode();
                                           ARequest->Info = dlg->PointDataInfo();
                                       });
                                       return dlg;
                                   });

    // Static because the services hand out its address for the rest of the program. It is a single
    // log shared by the point sets, so edits to different sets go through the same object.
    static TekXYZPointSessionLog log;
    // Starts from a copy of the present services, so entries that were set earlier, such as
    // interpolation, survive when the extended copy is put back at the end.
    TekXYZPointEditServices s = TekKvXYZPoints::EditServices();
    s.EditLog = []() -> IekXYZPointEditLog * { return &log; };
    KvObjectEditors().RegisterOf<TekKvXYZPoints>(TekKvXYZPoints::EditorFormKey(),
                                                 [](TekKvXYZPoints *ASet) -> QObject * {
                                                     // One form for each set: a second request shows the
                                                     // existing window instead of making another. The set
                                                     // is attached before the window is shown, so it
                                                     // never appears empty.
                                                     TfKvYZPointsEditorForm *form = FindForm(ASet);
                                                     if (!form) {
                                                         form = new TfKvYZPointsEditorForm(nullptr);
                                                         form->SetKvXYZPoints(ASet);
                                                     }
                                                     form->show();
                                                     if (TekKalvoraEditor *editor = KalvoraEditor())
                                                         editor->AddInterface(form);
                                                     return form;
                                                 });
    KvObjectEditors().RegisterPartOf<TekXYZPointsDialogRequest>(
        TekXYZPointsDialogRequest::AttributesKey(),
        [](TekXYZPointsDialogRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
            TekKvXYZPoints *set = ARequest->Set;
            TfKvXYZPointsAttributesEditor *w = nullptr;
            // The same search as for the form: a table already open for this set is reused and
            // merely shown. The edit permission, the close handler and the registration with the
            // editor are applied only to a newly made one.
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *a = qobject_cast<TfKvXYZPointsAttributesEditor *>(t); a && a->KvXYZPoints() == set)
                    w = a;
            if (!w) {
                w = new TfKvXYZPointsAttributesEditor(set);
                w->SetAllowEdit(ARequest->AllowEdit);
                // Closing takes the table out of the editor's list, lets the set refresh its
                // selection, and unticks "Attributes Table" if an editor form is open for the set.
                // The form is looked up at that moment, since it may have been closed before the
                // table.
                w->OnBeforeClose = [set](TfKvXYZPointsAttributesEditor *AWindow) {
                    if (TekKalvoraEditor *editor = KalvoraEditor())
                        editor->RemoveInterface(AWindow);
                    set->EditorUpdateSelectionChanged();
                    if (TfKvYZPointsEditorForm *f = FindForm(set))
                        f->AttributesClosed();
                };
                if (TekKalvoraEditor *editor = KalvoraEditor())
                    editor->AddInterface(w);
            }
            w->show();
            return w;
        });
    // Tells the snapping code what lies under the mouse if it is a well or an ODV model: position,
    // label, snap tolerance and, where one was hit, the layer. It returns false for any other
    // object and leaves the target untouched then.
    s.StackSnapTarget = [](TGLBaseSceneObject *APicked, TekXYZStackSnapTarget &ATarget) {
        int layer = -1;
        TekKvCylinderStack *stack = PickedCylinderStack(APicked, layer);
        if (!stack)
            return false;
        // The stack's owner decides the kind. At most one of the two casts is expected to succeed;
        // the conditional expressions below read from wells when it is set and from models
        // otherwise.
        auto *wells = dynamic_cast<TekKvWells *>(stack->CylinderStacks());
        auto *models = dynamic_cast<TekKvODVModels *>(stack->CylinderStacks());
        if (!wells && !models)
            return false;
        // Clears what an earlier pick left behind. HasLayer in particular is set only when a layer
        // was hit, so a leftover true would pass off old layer bounds as new.
        ATarget = {};
        ATarget.ODV = models != nullptr;
        ATarget.Owner = stack->CylinderStacks();
        ATarget.SnapSTD = wells ? wells->SnapSTD : models->SnapSTD;
        ATarget.SnapPrefix = wells ? wells->SnapPrefix : models->SnapPrefix;
        ATarget.Easting = stack->Easting();
        ATarget.Northing = stack->Northing();
        ATarget.Elevation = stack->Elevation();
        ATarget.Label = wells ? stack->TopLabelText() : stack->IDStr();
        TekKvCylinderLayerInfos *infos = stack->CylinderLayerInfos();
        // The layer stays at -1 unless the pick sets it. In that case, or with an index beyond the
        // list, the target still counts, but with its position alone.
        if (layer >= 0 && infos && layer < infos->Count()) {
            const TekKvCylinderLayerInfo *info = infos->Items(layer);
            ATarget.HasLayer = true;
            ATarget.LayerTop = info->Top;
            ATarget.LayerBottom = info->Bottom;
            ATarget.LayerNumber = info->LayerNumber;
            // The layer's text depends on its type: a well layer gives its code, with which the
            // symbol is looked up too, and an ODV layer gives its Rho value as a number. A layer
            // of neither type keeps its bounds and number without a text.
            if (auto *w = dynamic_cast<const TekKvCylinderLayerWellInfo *>(info)) {
                ATarget.LayerText = w->Code();
                ATarget.Symbol = wells->Symbols()->GetSymbol(w->Code());
            } else if (auto *o = dynamic_cast<const TekKvCylinderLayerODVInfo *>(info)) {
                ATarget.LayerText = FloatToStrFixed(double(o->Rho), 1);
            }
        }
        return true;
    };
    // Done last because s is a copy: the edit log and the snap target take effect with this call
    // and not before. s is not used afterwards, so it can be moved.
    TekKvXYZPoints::SetEditServices(std::move(s));
}
