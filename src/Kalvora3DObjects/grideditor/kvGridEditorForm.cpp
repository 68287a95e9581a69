/*
 * Runs a tool window in which the user shapes an edit and applies it to a 3D grid or a surface.
 * Its tab pages mirror one settings object: InitControls fills the controls from it and
 * ReadControls writes them back. User changes reach the grid object as preview updates, after
 * which EnableDisable recomputes the state of commands and fields. FInitializing mutes the preview
 * while code sets controls, and FUpdatingSlice holds back the linked map slices. Tool changes
 * arrive as messages and mouse events through the viewer service. SetEditedObject comes before
 * show, since showEvent works on the bound grid.
 */
#include "kvGridEditorForm.h"
#include "qmHelp.h"

#include "kvObjectEditors.h"
#include "kvCapabilities.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvSource.h"
#include "kvGridEditorPreviewForm.h"
#include "kvGridEditorFills.h"
#include "kvGridEditorSettingsForm.h"
#include "qmTypes.h"

#include "kvEditor.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvCameraServices.h"
#include "kvMessages.h"
#include "kvObject.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmActionShortcutsEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Stands for "no limit" in the number fields: it is the upper bound Spin gives, and its negative
// is the lower bound of fields that may go below zero.
constexpr double kBig = 1e30;
// The numbers have to match those the rest of the program sends. The tool message carries the new
// tool in its first parameter; the other two are handled without looking at their parameters.
constexpr unsigned kMsgToolChanged = 0x419;
constexpr unsigned kMsgDigiChanged = 0x41B;
constexpr unsigned kMsgEditorRefresh = 0x7E9;
// The first entry of the field and object combos. ReadControls stores the shown text, so this word
// also ends up as a name in the settings, and InitControls finds it again as entry 0.
const QString kNone = QStringLiteral("(none)");

const QString kNeedsGrid3D = QStringLiteral("Only for 3D grids");
// The point shape of themes drawn as pipes (see IekGridEditVectorTheme::PointType).
constexpr int kPipePointType = 10;
const QString kNoProfilePolygon = QStringLiteral(
    "Digitize a polygon of at least three points in a profile window with the Vertical Polygon Tool first");
const QString kNeedsShape = QStringLiteral("Only for the shape geometries: the selections have no centre to move");
const QString kNoDigitizedPoints = QStringLiteral("There are no digitized points to clear");
const QString kNoGrid = QStringLiteral("Open a grid or surface in the editor first");
const QString kApplyByClick =
    QStringLiteral("With the Move and Apply Grid Edit Tool a click in the view applies the edit");

// A command's state with what it misses while it is disabled (its own
// caption while it is enabled).
void EnableWithReason(QAction *AAction, bool AEnabled, const QString &AMissing)
{
    AAction->setEnabled(AEnabled);
    AAction->setToolTip(AEnabled ? AAction->text() : AMissing);
    AAction->setStatusTip(AEnabled ? QString() : AMissing);
}

// The order of the calls matters. A new spin box holds two decimals and a range of 0 to 99.99, and
// setValue clamps and rounds to what is set at that moment: a start value of 100000 set before the
// range would become 99.99. No handler is connected yet, so the start value sets off nothing.
QDoubleSpinBox *Spin(QWidget *AParent, double AMin, double AStep, int ADecimals, double AValue)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, kBig);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    e->setValue(AValue);
    return e;
}

// Gives a command its disabled state until EnableDisable first decides about it.
void Unavailable(QAction *AAction, const QString &AReason)
{
    AAction->setEnabled(false);
    AAction->setToolTip(AReason);
}

// These texts double as keys: GeometryOfText compares them letter by letter. A text changed here
// alone would silently turn into the ellipse or the ellipsoid.
const char *const kShapes2D[] = {"Ellipsis", "Rectangle"};
const char *const kShapes3D[] = {"Ellipsoid", "Cylinder", "Box"};
const char *const kSelections3D[] = {"Profile Polygon", "Map Polygon", "Eye Dropper", "Vector Theme", "3D Grid"};
// The order is that of the pages in pgAlgorithm, because the combo's index is used as the page
// index. The first five are offered for all grids, the last two (Gaussian and Smooth) only for
// shape geometries on grids that are not discrete.
const char *const kAlgorithms[] = {"Set Value",      "Add Value", "Multiply Value", "Blend Value",
                                   "Blend Multiple", "Gaussian",  "Smooth"};

} // namespace

// ---------------------------------------------------------------- building

TfKvGridEditorForm::TfKvGridEditorForm(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10173);
    setObjectName(QStringLiteral("fKvGridEditorForm"));
    setWindowTitle(QStringLiteral("Grid Editor"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);
    // SetEditedObject appends the object's name to this text, so that binding a second object does
    // not pile one name on another.
    FBaseCaption = windowTitle();
    SettingsForm = new TfKvGridEditorFormSettings(this);
    // The actions have to exist before the controls, since the pages connect their buttons to them
    // and the menu and tool bar are filled with them. The stored shortcuts are read after both, so
    // they replace the default keys set in BuildActions.
    BuildActions();
    BuildControls();
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        // The shortcuts the user chose ("Edit Shortcuts...").
        reg->GetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
    }
    // The window sees every key first (see eventFilter).
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The loop above reaches the widgets that exist at this point, nested ones included. A control
    // created later needs the filter installed separately, or its keys bypass eventFilter.
    installEventFilter(this);
    // When the log window is closed from outside, its check box has to follow. FInitializing is
    // raised meanwhile, because unticking fires the toggled handler, which would otherwise tell
    // the editor to hide the log it is just closing.
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->OnLogEditorClose = [this](TekKalvoraEditor *) {
            const bool was = FInitializing;
            FInitializing = true;
            cbLog->setChecked(false);
            FInitializing = was;
        };
    // Digitized points change the preview only while one of the two polygon tools is active, but
    // the commands are refreshed in either case: "Clear Digitized Points" depends on whether there
    // are points.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr AWParam, qintptr) {
        if (AMsg == kMsgToolChanged)
            ToolChanged(static_cast<TekKvToolType>(AWParam));
        else if (AMsg == kMsgDigiChanged) {
            const TekKvToolType t = KalvoraGlobal() ? KalvoraGlobal()->ActiveToolType() : TekKvToolType::ttNone;
            if ((t == TekKvToolType::ttGridPolyHori || t == TekKvToolType::ttGridPolyVert) && FGridObject)
                FGridObject->EditUpdatePreview();
            EnableDisable();
        } else if (AMsg == kMsgEditorRefresh)
            EnableDisable();
    });
}

// Cuts the ties to objects that outlive the form, then stores its state. The child controls can
// still be read here, because their deletion by QObject starts after this body.
TfKvGridEditorForm::~TfKvGridEditorForm()
{
    UnregisterMessageWindow(this);
    if (TekKalvoraEditor *editor = KalvoraEditor()) {
        // The callback holds this form's pointer, so it must not stay behind. The menu is taken
        // back only if it is still this form's; one set by another window in the meantime is left
        // alone.
        editor->OnLogEditorClose = nullptr;
        if (editor->EditorActionsMenu() == pmActions)
            editor->SetEditorActionsMenu(nullptr);
    }
    // The bound settings get the last state of the controls, so the settings object, and with it
    // the edited object, must still exist when the form is destroyed.
    if (FEditSettings)
        ReadControls(*FEditSettings);
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
        // showEvent reads these four values back under the same names; a name changed in one place
        // has to be changed in the other.
        reg->SetValue(this, QStringLiteral("IncrementXY"), seIncXY->value());
        reg->SetValue(this, QStringLiteral("IncrementZ"), seIncZ->value());
        reg->SetValue(this, QStringLiteral("ShowLog"), cbLog->isChecked());
        reg->SetValue(this, QStringLiteral("ShowPreview"), cbPreview->isChecked());
    }
}

void TfKvGridEditorForm::BuildActions()
{
    // Adding the action to the window makes its shortcut work there even if no menu or tool bar
    // shows it. It also puts it into actions(), the list from which the shortcuts are edited,
    // loaded and stored.
    auto make = [this](const char *AName, const QString &AText, const QKeySequence &AKey = {}) {
        auto *a = new QAction(AText, this);
        a->setObjectName(QString::fromLatin1(AName));
        if (!AKey.isEmpty())
            a->setShortcut(AKey);
        addAction(a);
        return a;
    };
    aEditUndo = make("aEditUndo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    aEditRedo = make("aEditRedo", QStringLiteral("Redo"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
    aEditApply = make("aEditApply", QStringLiteral("Apply Edit"));
    aEditGridOperation = make("aEditGridOperation", QStringLiteral("Grid Operation..."));
    aFileSaveSnapShot = make("aFileSaveSnapShot", QStringLiteral("Save Snapshot..."));
    aSettingsPreview = make("aSettingsPreview", QStringLiteral("Tool Preview 3D Settings..."));
    aSettingsElevationUp = make("aSettingsElevationUp", QStringLiteral("Move Elevation Interval Up"));
    aSettingsElevationDown = make("aSettingsElevationDown", QStringLiteral("Move Elevation Interval Down"));
    aSettingsSave = make("aSettingsSave", QStringLiteral("Save Settings To File..."));
    aSettingsLoad = make("aSettingsLoad", QStringLiteral("Load Settings From File..."));
    aSettingsShortcuts = make("aSettingsShortcuts", QStringLiteral("Edit Shortcuts..."));
    // Has no caption and is put in no menu. It gives the exclusive group something to check when
    // the active tool is not one of this window's, which is how ToolChanged uses it.
    aToolNone = make("aToolNone", QString());
    aToolDefault =
        make("aToolDefault", QStringLiteral("Default Pointer Tool"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    aToolGridMove =
        make("aToolGridMove", QStringLiteral("Move Grid Edit Tool"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    aToolGridMoveApply = make("aToolGridMoveApply", QStringLiteral("Move and Apply Grid Edit Tool"),
                              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    aToolGridPolyHori = make("aToolGridPolyHori", QStringLiteral("Horizontal Polygon Tool (map)"));
    aToolGridPolyVert = make("aToolGridPolyVert", QStringLiteral("Vertical Polygon Tool (profile)"));
    aToolGridEyeDropper = make("aToolGridEyeDropper", QStringLiteral("Pick Value Tool (profile)"));
    aToolGridEyeDropperGrid = make("aToolGridEyeDropperGrid", QStringLiteral("Pick Grid Nodes Tool (profile)"));
    aDigiClear = make("aDigiClear", QStringLiteral("Clear Digitized Points..."));
    // Where the session manager repeats them (menus 2, tool bars 4,
    // editable shortcut 8, map windows 16, profile windows 32).
    const std::pair<QAction *, int> tags[] = {{aEditUndo, 54},
                                              {aEditRedo, 54},
                                              {aEditApply, 54},
                                              {aEditGridOperation, 50},
                                              {aSettingsElevationUp, 62},
                                              {aSettingsElevationDown, 62},
                                              {aToolDefault, 54},
                                              {aToolGridMove, 62},
                                              {aToolGridMoveApply, 62},
                                              {aToolGridPolyHori, 30},
                                              {aToolGridPolyVert, 46},
                                              {aToolGridEyeDropper, 38},
                                              {aToolGridEyeDropperGrid, 38},
                                              {aDigiClear, 54}};
    // Each tag is a sum of the bits listed above. 62 is 2+4+8+16+32, so it has them all; 54 lacks
    // the 8 for the editable shortcut; 30 is 2+4+8+16 and keeps the map polygon out of profile
    // windows; 46 is 2+4+8+32 and keeps the vertical polygon out of map windows.
    for (const auto &[a, tag] : tags)
        SetActionTag(a, std::uint8_t(tag));
    // An action group is exclusive by default, so checking one tool unchecks the one before. That
    // is why ToolChanged only ever sets checks and clears none.
    auto *tools = new QActionGroup(this);
    for (QAction *a : {aToolNone, aToolDefault, aToolGridMove, aToolGridMoveApply, aToolGridPolyHori, aToolGridPolyVert,
                       aToolGridEyeDropper, aToolGridEyeDropperGrid}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    aToolNone->setChecked(true);
    const std::pair<QAction *, TekKvToolType> toolTypes[] = {
        {aToolNone, TekKvToolType::ttNone},
        {aToolDefault, TekKvToolType::ttDefault},
        {aToolGridMove, TekKvToolType::ttGridMove},
        {aToolGridMoveApply, TekKvToolType::ttGridMoveApply},
        {aToolGridPolyHori, TekKvToolType::ttGridPolyHori},
        {aToolGridPolyVert, TekKvToolType::ttGridPolyVert},
        {aToolGridEyeDropper, TekKvToolType::ttGridEyeDropper},
        {aToolGridEyeDropperGrid, TekKvToolType::ttGridEyeDropperGrid}};
    // The handlers hang on triggered, which setChecked does not emit. ToolChanged can therefore
    // check an action to show the active tool without setting that tool a second time and going
    // round in a circle.
    for (const auto &entry : toolTypes) {
        const TekKvToolType t = entry.second;
        connect(entry.first, &QAction::triggered, this, [t] { SetActiveTool(t); });
    }
    connect(aEditUndo, &QAction::triggered, this, [this] {
        // The state is worked out again after the step, since an undo can use up the last edit and
        // gives redo something to do.
        if (FGridObject && aEditUndo->isEnabled())
            FGridObject->EditUndo();
        EnableDisable();
    });
    connect(aEditRedo, &QAction::triggered, this, [this] {
        if (FGridObject && aEditRedo->isEnabled())
            FGridObject->EditRedo();
        EnableDisable();
    });
    connect(aEditApply, &QAction::triggered, this, [this] {
        if (FGridObject) {
            // The edit comes first, then the listener, if one is set. It is called whatever
            // geometry was applied, and gets a pointer to the shared digitized points rather than
            // a copy.
            FGridObject->EditApply();
            if (GridEditorAppliedPolygonListener())
                GridEditorAppliedPolygonListener()(&SharedDigiCoords().Coords());
        }
        EnableDisable();
    });
    connect(aSettingsSave, &QAction::triggered, this, [this] { SaveSettingsToFile(); });
    connect(aSettingsLoad, &QAction::triggered, this, [this] { LoadSettingsFromFile(); });
    connect(aSettingsShortcuts, &QAction::triggered, this, [this] {
        TfActionShortcutsEditor editor(this);
        editor.SetActionList(actions());
        // An accepted change is stored at once and not just when the window is destroyed. A
        // cancelled dialog stores nothing.
        if (editor.exec() == QDialog::Accepted)
            if (TqmRegistry *reg = ProgramRegistry())
                reg->SetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
    });
    // The number is the direction: MoveInterval multiplies it by the step, so 1 moves the
    // elevation interval up and -1 down.
    connect(aSettingsElevationUp, &QAction::triggered, this, [this] { MoveInterval(1); });
    connect(aSettingsElevationDown, &QAction::triggered, this, [this] { MoveInterval(-1); });
    connect(aDigiClear, &QAction::triggered, this, [this] {
        SharedDigiCoords().Clear();
        EnableDisable();
    });
    connect(aSettingsPreview, &QAction::triggered, this, [this] { ShowPreviewSettings(); });
    connect(aFileSaveSnapShot, &QAction::triggered, this, [this] { SaveSnapshot(); });
    connect(aEditGridOperation, &QAction::triggered, this, [this] { GridOperation(); });
    // Without a bound grid there is nothing to operate on; EnableDisable replaces this state as
    // soon as it runs.
    Unavailable(aEditGridOperation, kNeedsGrid3D);
}

void TfKvGridEditorForm::BuildControls()
{
    auto *top = new QVBoxLayout(this);
    // The order of the tabs is fixed by use: EnableDisable hides the Position page as tab 1 for
    // geometries without a centre. A page inserted before it would be hidden in its place.
    pcPages = new QTabWidget(this);
    pcPages->addTab(BuildToolsPage(), QStringLiteral("Tools"));
    pcPages->addTab(BuildPositionPage(), QStringLiteral("Position"));
    pcPages->addTab(BuildAlgorithmPage(), QStringLiteral("Algorithm"));
    pcPages->addTab(BuildBoundariesPage(), QStringLiteral("Boundaries"));
    pcPages->addTab(BuildSettingsPage(), QStringLiteral("Settings"));
    top->addWidget(pcPages, 1);

    auto *bottom = new QHBoxLayout();
    bActions = new QPushButton(QStringLiteral("Actions..."), this);
    // The same menu serves the button below and, from showEvent on, the other windows of the
    // editor. The destructor therefore withdraws it there before it is deleted with the form.
    pmActions = new QMenu(this);
    // A disabled command says in its tip what it misses.
    pmActions->setToolTipsVisible(true);
    const QList<QList<QAction *>> groups = {{aToolDefault},
                                            {aToolGridMove, aToolGridMoveApply, aToolGridPolyHori},
                                            {aToolGridPolyVert, aToolGridEyeDropperGrid, aToolGridEyeDropper},
                                            {aDigiClear},
                                            {aEditApply},
                                            {aEditUndo, aEditRedo},
                                            {aEditGridOperation},
                                            {aSettingsSave, aSettingsLoad, aSettingsPreview, aSettingsShortcuts},
                                            {aFileSaveSnapShot}};
    for (int i = 0; i < groups.size(); ++i) {
        if (i > 0)
            pmActions->addSeparator();
        pmActions->addActions(groups[i]);
    }
    connect(bActions, &QPushButton::clicked, this,
            [this] { pmActions->popup(bActions->mapToGlobal(QPoint(0, bActions->height()))); });
    tbTools = new QToolBar(this);
    tbTools->addAction(aToolDefault);
    tbTools->addAction(aDigiClear);
    tbTools->addSeparator();
    tbTools->addAction(aToolGridPolyHori);
    tbTools->addAction(aToolGridPolyVert);
    tbTools->addSeparator();
    tbTools->addAction(aToolGridEyeDropper);
    tbTools->addAction(aToolGridEyeDropperGrid);
    tbTools->addSeparator();
    tbTools->addAction(aEditUndo);
    tbTools->addAction(aEditRedo);
    tbTools->addSeparator();
    tbTools->addAction(aEditApply);
    bShowSelection = new QPushButton(QStringLiteral("Preview selection"), this);
    bClearSelection = new QPushButton(QStringLiteral("Clear"), this);
    // The test is needed because the window can be without a grid object: SetEditedObject leaves
    // the pointer null for an object of another kind.
    connect(bShowSelection, &QPushButton::clicked, this, [this] {
        if (FGridObject)
            FGridObject->EditShowSelection();
    });
    connect(bClearSelection, &QPushButton::clicked, this, [this] {
        if (FGridObject)
            FGridObject->EditClearSelection();
    });
    bottom->addWidget(bActions);
    bottom->addWidget(tbTools, 1);
    bottom->addWidget(bShowSelection);
    bottom->addWidget(bClearSelection);
    top->addLayout(bottom);
}

// Builds the geometry combo and one stacked page per geometry. The pages have to be added in the
// order GeometryPage counts them: 0 to 4 the shapes, 5 profile polygon, 6 map polygon, 7 eye
// dropper, 8 vector theme, 9 3D grid. The combos stay empty here and are filled when an object is
// bound.
QWidget *TfKvGridEditorForm::BuildToolsPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Tool:"), page));
    cbGeometry = new QComboBox(page);
    row->addWidget(cbGeometry, 1);
    l->addLayout(row);
    pgGeometry = new QStackedWidget(page);
    // One page per shape: ellipse, rectangle (X, Y), ellipsoid, cylinder, box (X, Y, Z).
    for (int i = 0; i < 5; ++i) {
        auto *p = new QWidget(pgGeometry);
        auto *f = new QFormLayout(p);
        // These fields show full sizes while the settings hold half sizes, so the minimum of 1
        // keeps a half size at 0.5 or more.
        seSizeX[i] = Spin(p, 1, 100, 2, 100000);
        seSizeY[i] = Spin(p, 1, 100, 2, 100000);
        f->addRow(QStringLiteral("Size X:"), seSizeX[i]);
        f->addRow(QStringLiteral("Size Y:"), seSizeY[i]);
        // The two flat shapes have no height, so entries 0 and 1 stay null. Code that loops over
        // the array has to test for that, as the loop below and InitControls do.
        seSizeZ[i] = nullptr;
        if (i >= 2) {
            seSizeZ[i] = Spin(p, 1, 10, 2, 100000);
            f->addRow(QStringLiteral("Size Z:"), seSizeZ[i]);
        }
        for (QDoubleSpinBox *e : {seSizeX[i], seSizeY[i], seSizeZ[i]})
            if (e)
                connect(e, &QDoubleSpinBox::valueChanged, this, [this] { ValueChanged(); });
        // The box page alone has the button that fits the shape to the whole grid, see BoxAll.
        if (i == 4) {
            bBoxAll = new QPushButton(QStringLiteral("All"), p);
            f->addRow(bBoxAll);
            connect(bBoxAll, &QPushButton::clicked, this, [this] { BoxAll(); });
        }
        pgGeometry->addWidget(p);
    }
    // The polygon and eye-dropper pages only tell how the tool is used.
    auto instructions = [this](const QString &AText) {
        auto *label = new QLabel(AText, pgGeometry);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pgGeometry->addWidget(label);
        return label;
    };
    lbPolyVert = instructions(
        QStringLiteral("Digitize a polygon in a profile window with the Vertical Polygon Tool. The nodes inside the "
                       "polygon are edited."));
    lbPolyHori = instructions(
        QStringLiteral("Click the corners of a polygon in the 3D view with the Horizontal Polygon Tool. Every node "
                       "column inside the polygon is edited, within the boundaries."));
    lbEyeDropper = instructions(
        QStringLiteral("Click a 3D grid of the same geometry with the Pick Grid Nodes Tool and choose which nodes "
                       "are picked. The picked nodes are edited."));
    // Vector theme.
    auto *vector = new QWidget(pgGeometry);
    auto *vf = new QFormLayout(vector);
    cbVectorTheme = new QComboBox(vector);
    vf->addRow(QStringLiteral("Available Vector Themes:"), cbVectorTheme);
    // Both buttons have the page as their parent, and Qt makes radio buttons of one parent exclude
    // each other. No button group is needed as long as no other radio button is added to this
    // page.
    rbPipe = new QRadioButton(QStringLiteral("Pipe"), vector);
    rbBox = new QRadioButton(QStringLiteral("Box"), vector);
    auto *pipeBox = new QHBoxLayout();
    pipeBox->addWidget(rbPipe);
    pipeBox->addWidget(rbBox);
    vf->addRow(pipeBox);
    seVectorHoriz = Spin(vector, 0, 1, 1, 0);
    seVectorUp = Spin(vector, 0, 1, 1, 0);
    seVectorDown = Spin(vector, 0, 1, 1, 0);
    lbVectorHoriz = new QLabel(QStringLiteral("Horizontal:"), vector);
    lbVectorUp = new QLabel(QStringLiteral("Up:"), vector);
    lbVectorDown = new QLabel(QStringLiteral("Down:"), vector);
    vf->addRow(lbVectorHoriz, seVectorHoriz);
    vf->addRow(lbVectorUp, seVectorUp);
    vf->addRow(lbVectorDown, seVectorDown);
    cbVectorRel = new QCheckBox(QStringLiteral("Rel"), vector);
    vf->addRow(cbVectorRel);
    // Ties the page to the vector theme capability. EnableDisable later sets the state of some of
    // these widgets by its own rules and then applies the binding again.
    for (QWidget *w : std::initializer_list<QWidget *>{cbVectorTheme, rbPipe, rbBox, seVectorHoriz, seVectorUp,
                                                       seVectorDown, cbVectorRel})
        KvBindCommand(w, {kvcap::VectorThemes});
    // A new theme takes the same route as a new geometry. GeometryChanged stores the name and
    // looks up the theme in ReadControls, and InitControls then fills the field combos from that
    // theme.
    connect(cbVectorTheme, &QComboBox::currentIndexChanged, this, [this] { GeometryChanged(); });
    // Radio buttons and check boxes are mostly connected by clicked, which is emitted for the
    // user's clicks but not for setChecked in code. Spin boxes and combos signal both, which is
    // why their handlers depend on FInitializing.
    for (QRadioButton *rb : {rbPipe, rbBox})
        connect(rb, &QRadioButton::clicked, this, [this] { PipeModeClicked(); });
    for (QDoubleSpinBox *e : {seVectorHoriz, seVectorUp, seVectorDown})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { ValueChanged(); });
    connect(cbVectorRel, &QCheckBox::clicked, this, [this] { ValueChanged(); });
    pgGeometry->addWidget(vector);
    // 3D grid mask.
    auto *grid3D = new QWidget(pgGeometry);
    auto *gf = new QFormLayout(grid3D);
    cbGrid3D = new QComboBox(grid3D);
    gf->addRow(QStringLiteral("Available 3D Grids:"), cbGrid3D);
    cbUpperLimit = new QCheckBox(QStringLiteral("Upper Limit :"), grid3D);
    cbLowerLimit = new QCheckBox(QStringLiteral("Lower Limit :"), grid3D);
    cbUpperLimit->setChecked(true);
    // Limits may be negative and take six decimals, as they are compared with grid values of
    // unknown scale.
    seUpperLimit = Spin(grid3D, -kBig, 1, 6, 0);
    seLowerLimit = Spin(grid3D, -kBig, 1, 6, 0);
    gf->addRow(cbUpperLimit, seUpperLimit);
    gf->addRow(cbLowerLimit, seLowerLimit);
    for (QCheckBox *c : {cbUpperLimit, cbLowerLimit})
        connect(c, &QCheckBox::clicked, this, [this] { ValueChanged(); });
    for (QDoubleSpinBox *e : {seUpperLimit, seLowerLimit})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { ValueChanged(); });
    // Goes through GeometryChanged so that the name of the chosen source grid is stored and its
    // object looked up before the preview is updated.
    connect(cbGrid3D, &QComboBox::currentIndexChanged, this, [this] { GeometryChanged(); });
    pgGeometry->addWidget(grid3D);
    l->addWidget(pgGeometry, 1);
    connect(cbGeometry, &QComboBox::currentIndexChanged, this, [this] { GeometryChanged(); });
    return page;
}

QWidget *TfKvGridEditorForm::BuildPositionPage()
{
    auto *page = new QWidget(this);
    auto *l = new QGridLayout(page);
    bMoveTool = new QPushButton(QStringLiteral("Move Grid Edit Tool"), page);
    bMoveApplyTool = new QPushButton(QStringLiteral("Move and Apply Grid Edit Tool"), page);
    bPreviewSettings = new QPushButton(QStringLiteral("3D Preview Settings..."), page);
    connect(bPreviewSettings, &QPushButton::clicked, this, [this] { ShowPreviewSettings(); });
    // The buttons trigger the actions instead of setting the tool themselves, so the tool is
    // changed in one place and a disabled action also keeps its button from working.
    connect(bMoveTool, &QPushButton::clicked, aToolGridMove, &QAction::trigger);
    connect(bMoveApplyTool, &QPushButton::clicked, aToolGridMoveApply, &QAction::trigger);
    seCenterX = Spin(page, -kBig, 100, 1, 0);
    seCenterY = Spin(page, -kBig, 100, 1, 0);
    seCenterZ = Spin(page, -kBig, 100, 1, 0);
    seIncXY = Spin(page, 0, 100, 1, 1000);
    seIncZ = Spin(page, 0, 10, 1, 1000);
    l->addWidget(bMoveTool, 0, 0);
    l->addWidget(bMoveApplyTool, 0, 1);
    l->addWidget(bPreviewSettings, 0, 2);
    const std::pair<const char *, QDoubleSpinBox *> edits[] = {{"Center X:", seCenterX},
                                                               {"Center Y:", seCenterY},
                                                               {"Center Z:", seCenterZ},
                                                               {"XY Inc.:", seIncXY},
                                                               {"Z Inc.:", seIncZ}};
    // The five fields take rows 1 to 5, below the buttons in row 0. After the loop r is 6, and the
    // stretch set on that empty row further down keeps the fields together at the top.
    int r = 1;
    for (const auto &[label, edit] : edits) {
        l->addWidget(new QLabel(QString::fromLatin1(label), page), r, 0);
        l->addWidget(edit, r++, 1);
    }
    for (QDoubleSpinBox *e : {seCenterX, seCenterY, seCenterZ})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { ValueChanged(); });
    // The increment serves twice: as the step of the compass buttons, which read it at the click,
    // and as the step of the centre fields' own arrows, set here.
    connect(seIncXY, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        seCenterX->setSingleStep(AValue);
        seCenterY->setSingleStep(AValue);
    });
    connect(seIncZ, &QDoubleSpinBox::valueChanged, this, [this](double AValue) { seCenterZ->setSingleStep(AValue); });
    auto *arrows = new QGridLayout();
    bNorth = new QPushButton(QStringLiteral("N"), page);
    bSouth = new QPushButton(QStringLiteral("S"), page);
    bEast = new QPushButton(QStringLiteral("E"), page);
    bWest = new QPushButton(QStringLiteral("W"), page);
    bUp = new QPushButton(QStringLiteral("Up"), page);
    bDown = new QPushButton(QStringLiteral("Down"), page);
    arrows->addWidget(bNorth, 0, 1);
    arrows->addWidget(bWest, 1, 0);
    arrows->addWidget(bEast, 1, 2);
    arrows->addWidget(bSouth, 2, 1);
    arrows->addWidget(bUp, 0, 3);
    arrows->addWidget(bDown, 2, 3);
    l->addLayout(arrows, 1, 2, 4, 1);
    l->setRowStretch(r, 1);
    // East and north are the positive directions of X and Y, so west and south pass the negative
    // increment. MoveCenter gets all three offsets and adds zero to those that do not move.
    connect(bEast, &QPushButton::clicked, this, [this] { MoveCenter(seIncXY->value(), 0, 0); });
    connect(bWest, &QPushButton::clicked, this, [this] { MoveCenter(-seIncXY->value(), 0, 0); });
    connect(bNorth, &QPushButton::clicked, this, [this] { MoveCenter(0, seIncXY->value(), 0); });
    connect(bSouth, &QPushButton::clicked, this, [this] { MoveCenter(0, -seIncXY->value(), 0); });
    connect(bUp, &QPushButton::clicked, this, [this] { MoveCenter(0, 0, seIncZ->value()); });
    connect(bDown, &QPushButton::clicked, this, [this] { MoveCenter(0, 0, -seIncZ->value()); });
    return page;
}

// Builds the algorithm combo and its pages in the order of kAlgorithms: Set, Add, Multiply, Blend,
// Blend Multiple, Gaussian, Smooth. AlgorithmChanged uses the combo's index as the page index, so
// a page moved here would show under the wrong name.
QWidget *TfKvGridEditorForm::BuildAlgorithmPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Name:"), page));
    cbAlgorithm = new QComboBox(page);
    row->addWidget(cbAlgorithm, 1);
    l->addLayout(row);
    pgAlgorithm = new QStackedWidget(page);
    l->addWidget(pgAlgorithm, 1);

    // A value/field pair with its combo: "Value" and "Field" radio buttons.
    auto valueField = [this](QWidget *AParent, QFormLayout *AForm, QRadioButton *&AValue, QRadioButton *&AField,
                             QDoubleSpinBox *&AEdit, QComboBox *&ACombo, double AMin) {
        // The members are passed as references to pointers, so the lambda creates the widgets and
        // fills the form's members in one go. Value and Field exclude each other because they
        // share AParent, which is a page of its own for each call.
        AValue = new QRadioButton(QStringLiteral("Value"), AParent);
        AField = new QRadioButton(QStringLiteral("Field"), AParent);
        AValue->setChecked(true);
        AEdit = Spin(AParent, AMin, 1, 2, 0);
        ACombo = new QComboBox(AParent);
        // Filled before the signals are connected, since adding the first entry selects it and
        // would fire currentIndexChanged.
        ACombo->addItem(kNone);
        AForm->addRow(AValue, AEdit);
        AForm->addRow(AField, ACombo);
        connect(AEdit, &QDoubleSpinBox::valueChanged, this, [this] { ValueChanged(); });
        connect(ACombo, &QComboBox::currentIndexChanged, this, [this] { ValueChanged(); });
        for (QRadioButton *rb : {AValue, AField})
            connect(rb, &QRadioButton::clicked, this, [this] { ModeClicked(); });
    };

    auto *set = new QWidget(pgAlgorithm);
    auto *sf = new QFormLayout(set);
    valueField(set, sf, rbSetValue, rbSetField, seSetValue, cbSetField, -kBig);
    cbBlank = new QCheckBox(QStringLiteral("Blank"), set);
    cbSymbol = new QComboBox(set);
    sf->addRow(cbBlank, cbSymbol);
    // The group box is the parent of the three overwrite buttons. This keeps them an exclusive
    // group of their own; with the page as parent, choosing one would uncheck Value or Field.
    gbOverwrite = new QGroupBox(set);
    auto *ol = new QVBoxLayout(gbOverwrite);
    rbOverwriteAll = new QRadioButton(QStringLiteral("Overwrite All"), gbOverwrite);
    rbOverwriteNonBlanks = new QRadioButton(QStringLiteral("Overwrite Non Blanks Value"), gbOverwrite);
    rbOverwriteBlanks = new QRadioButton(QStringLiteral("Overwrite Only Blanks Value"), gbOverwrite);
    rbOverwriteAll->setChecked(true);
    for (QRadioButton *rb : {rbOverwriteAll, rbOverwriteNonBlanks, rbOverwriteBlanks}) {
        ol->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this] { ValueChanged(); });
    }
    sf->addRow(gbOverwrite);
    connect(cbBlank, &QCheckBox::clicked, this, [this] {
        if (!FInitializing)
            ValueChanged();
        EnableDisable();
    });
    connect(cbSymbol, &QComboBox::currentIndexChanged, this, [this] { SymbolChanged(); });
    pgAlgorithm->addWidget(set);

    // Add, Multiply and Blend have equal pages, so one loop builds them. The four arrays hold the
    // addresses of the members and have to keep the same order: entry 0 is Add in each, 1
    // Multiply, 2 Blend. This gives the pages 1 to 3.
    QRadioButton **values[] = {&rbAddValue, &rbMulValue, &rbBlendValue};
    QRadioButton **fields[] = {&rbAddField, &rbMulField, &rbBlendField};
    QDoubleSpinBox **edits[] = {&seAddValue, &seMulValue, &seBlendValue};
    QComboBox **combos[] = {&cbAddField, &cbMulField, &cbBlendField};
    for (int i = 0; i < 3; ++i) {
        auto *p = new QWidget(pgAlgorithm);
        auto *f = new QFormLayout(p);
        valueField(p, f, *values[i], *fields[i], *edits[i], *combos[i], -kBig);
        pgAlgorithm->addWidget(p);
    }

    auto *multi = new QWidget(pgAlgorithm);
    auto *ml = new QVBoxLayout(multi);
    auto *mf = new QFormLayout();
    // The value, field and order of this page are not read by ReadControls. They count at the
    // moment Add is pressed, when BlendAdd writes them into a line, and the lines of the list are
    // what goes into the settings.
    valueField(multi, mf, rbMultiValue, rbMultiField, seMultiValue, cbMultiField, -kBig);
    cbBlendOrder = new QComboBox(multi);
    cbBlendOrder->addItem(kNone);
    mf->addRow(QStringLiteral("Blend Order"), cbBlendOrder);
    ml->addLayout(mf);
    lbBlendMultiple = new QListWidget(multi);
    ml->addWidget(lbBlendMultiple, 1);
    auto *mb = new QHBoxLayout();
    bBlendAdd = new QPushButton(QStringLiteral("Add"), multi);
    bBlendDelete = new QPushButton(QStringLiteral("Del."), multi);
    bBlendLoad = new QPushButton(QStringLiteral("Load"), multi);
    bBlendSave = new QPushButton(QStringLiteral("Save"), multi);
    for (QPushButton *b : {bBlendAdd, bBlendDelete, bBlendLoad, bBlendSave})
        mb->addWidget(b);
    ml->addLayout(mb);
    connect(bBlendAdd, &QPushButton::clicked, this, [this] { BlendAdd(); });
    connect(bBlendDelete, &QPushButton::clicked, this, [this] { BlendDelete(); });
    connect(bBlendLoad, &QPushButton::clicked, this, [this] { BlendLoad(); });
    connect(bBlendSave, &QPushButton::clicked, this, [this] { BlendSave(); });
    pgAlgorithm->addWidget(multi);

    // The first round builds the Gaussian page, the second the Smooth page, and the conditional
    // expressions choose which member takes the new field. The variance starts at 0.1, so it
    // cannot be set to zero; the scale may be negative.
    for (int i = 0; i < 2; ++i) {
        auto *p = new QWidget(pgAlgorithm);
        auto *f = new QFormLayout(p);
        QDoubleSpinBox *variance = Spin(p, 0.1, 10, 2, 10);
        QDoubleSpinBox *scale = Spin(p, -kBig, 1000, 2, 500000);
        f->addRow(QStringLiteral("Variance:"), variance);
        f->addRow(QStringLiteral("Scale:"), scale);
        for (QDoubleSpinBox *e : {variance, scale})
            connect(e, &QDoubleSpinBox::valueChanged, this, [this] { ValueChanged(); });
        (i == 0 ? seGaussVariance : seSmoothVariance) = variance;
        (i == 0 ? seGaussScale : seSmoothScale) = scale;
        pgAlgorithm->addWidget(p);
    }
    connect(cbAlgorithm, &QComboBox::currentIndexChanged, this, [this] { AlgorithmChanged(); });
    return page;
}

// Builds the limits that narrow an edit. The region boundaries serve surfaces and 3D grids alike,
// while EnableDisable switches the other three groups off for anything but a 3D grid.
QWidget *TfKvGridEditorForm::BuildBoundariesPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *regions = new QGroupBox(QStringLiteral("Region Boundaries"), page);
    auto *rf = new QFormLayout(regions);
    cbRegionInside = new QComboBox(regions);
    cbRegionOutside = new QComboBox(regions);
    rf->addRow(QStringLiteral("Inside:"), cbRegionInside);
    rf->addRow(QStringLiteral("Outside:"), cbRegionOutside);
    gbSurfaces = new QGroupBox(QStringLiteral("Surface Boundaries"), page);
    auto *sf = new QFormLayout(gbSurfaces);
    cbSurfaceTop = new QComboBox(gbSurfaces);
    cbSurfaceBottom = new QComboBox(gbSurfaces);
    sf->addRow(QStringLiteral("Top:"), cbSurfaceTop);
    sf->addRow(QStringLiteral("Bottom:"), cbSurfaceBottom);
    gbValues = new QGroupBox(QStringLiteral("Value Boundaries"), page);
    auto *vf = new QFormLayout(gbValues);
    cbValueAbove = new QCheckBox(QStringLiteral("Above:"), gbValues);
    cbValueBelow = new QCheckBox(QStringLiteral("Below:"), gbValues);
    seValueAbove = Spin(gbValues, -kBig, 1, 2, 0);
    seValueBelow = Spin(gbValues, -kBig, 1, 2, 0);
    vf->addRow(cbValueAbove, seValueAbove);
    vf->addRow(cbValueBelow, seValueBelow);
    gbElevations = new QGroupBox(QStringLiteral("Elevation Boundaries"), page);
    auto *ef = new QGridLayout(gbElevations);
    cbElevationBottom = new QCheckBox(QStringLiteral("Bottom:"), gbElevations);
    cbElevationTop = new QCheckBox(QStringLiteral("Top:"), gbElevations);
    seElevationBottom = Spin(gbElevations, -kBig, 1, 2, 1);
    seElevationTop = Spin(gbElevations, -kBig, 1, 2, 0);
    seElevationStep = Spin(gbElevations, -kBig, 5, 1, 0);
    bIntervalUp = new QPushButton(QStringLiteral("Up"), gbElevations);
    bIntervalDown = new QPushButton(QStringLiteral("Down"), gbElevations);
    ef->addWidget(cbElevationBottom, 0, 0);
    ef->addWidget(seElevationBottom, 0, 1);
    ef->addWidget(cbElevationTop, 1, 0);
    ef->addWidget(seElevationTop, 1, 1);
    ef->addWidget(bIntervalUp, 0, 2);
    ef->addWidget(bIntervalDown, 1, 2);
    ef->addWidget(new QLabel(QStringLiteral("Step:"), gbElevations), 2, 0);
    ef->addWidget(seElevationStep, 2, 1);
    // The buttons go through the actions, so a click and a shortcut take the same path to
    // MoveInterval.
    connect(bIntervalUp, &QPushButton::clicked, aSettingsElevationUp, &QAction::trigger);
    connect(bIntervalDown, &QPushButton::clicked, aSettingsElevationDown, &QAction::trigger);
    for (QWidget *w : std::initializer_list<QWidget *>{regions, gbSurfaces, gbValues, gbElevations})
        l->addWidget(w);
    l->addStretch();
    for (QComboBox *c : {cbRegionInside, cbRegionOutside, cbSurfaceTop, cbSurfaceBottom})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ValueChanged(); });
    for (QDoubleSpinBox *e : {seValueAbove, seValueBelow, seElevationStep})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { ValueChanged(); });
    // Typing a new bottom or top also moves the linked map slices. MoveInterval raises
    // FUpdatingSlice to hold this back, because it changes both fields and wants one slice update
    // with the final pair.
    for (QDoubleSpinBox *e : {seElevationBottom, seElevationTop})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FUpdatingSlice)
                LinkMapLayerSlices();
            ValueChanged();
        });
    for (QCheckBox *c : {cbValueAbove, cbValueBelow, cbElevationBottom, cbElevationTop})
        connect(c, &QCheckBox::clicked, this, [this] {
            ValueChanged();
            EnableDisable();
        });
    return page;
}

QWidget *TfKvGridEditorForm::BuildSettingsPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    cbLinkSlices = new QCheckBox(QStringLiteral("Link Map Layer Slices"), page);
    cbShowLinked = new QCheckBox(QStringLiteral("Show Linked Grids"), page);
    cbLog = new QCheckBox(QStringLiteral("Log"), page);
    cbPreview = new QCheckBox(QStringLiteral("Preview"), page);
    bToolsMaterial = new QPushButton(QStringLiteral("Tools Material"), page);
    for (QWidget *w : std::initializer_list<QWidget *>{cbLinkSlices, cbShowLinked, cbLog, cbPreview, bToolsMaterial})
        l->addWidget(w);
    l->addStretch();
    connect(cbLinkSlices, &QCheckBox::clicked, this, [this] { LinkMapLayerSlices(); });
    // The probe answers whether a preview window is installed, and the check box is bound to that
    // answer. showEvent relies on it: it leaves the stored tick alone while the box is disabled.
    KvCapabilities().SetProbe(kvcap::GridPreviewWindow, &GridPreviewWindowInstalled);
    KvBindCommand(cbPreview, {kvcap::GridPreviewWindow});
    connect(bToolsMaterial, &QPushButton::clicked, this, [this] { ShowPreviewSettings(); });
    // Connected by toggled, so that unticking in code counts too: PreviewWindowClosed depends on
    // it. During start-up and loading FInitializing blocks it, and showEvent opens the window
    // itself.
    connect(cbPreview, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!FGridObject || FInitializing)
            return;
        FGridObject->EditPreviewFormSetVisible(AOn);
        // The window is asked whether it is really visible instead of trusting AOn, so nothing is
        // drawn after hiding it or when it did not open.
        if (FGridObject->EditPreviewFormGetVisible())
            FGridObject->EditUpdatePreview();
    });
    connect(cbShowLinked, &QCheckBox::toggled, this, [this](bool AOn) {
        if (FGridObject && !FInitializing)
            FGridObject->EditLinkedFormSetVisible(AOn);
    });
    connect(cbLog, &QCheckBox::toggled, this, [this](bool AOn) {
        if (FInitializing)
            return;
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->SetLogEditorVisible(AOn);
    });
    return page;
}

// ---------------------------------------------------------------- binding

bool TfKvGridEditorForm::Is3D() const
{
    // Without a grid the answer is false, so the form then behaves as for a 2D grid.
    return FGrid && FGrid->Is3D();
}

// Needs a 3D grid, discrete values and an object that offers symbols. A dynamic_cast of a null
// object gives null, so an unbound form is not discrete. InitControls relies on the last condition
// when it uses the cast object without a test of its own.
bool TfKvGridEditorForm::IsDiscrete() const
{
    // Symbol grids are edited as 3D grid objects (they offer their symbols).
    return Is3D() && FGrid->Discrete() && dynamic_cast<IekLinkedGridObject *>(FEditedObject) != nullptr;
}

// Binds the form to one object, or to none. The pointers are cleared first, so that an early
// return for null or for an object that is not a grid leaves nothing of the previous binding
// behind.
void TfKvGridEditorForm::SetEditedObject(TekKvObject *AObject)
{
    FSurface = nullptr;
    FGrid = nullptr;
    FEditSettings = nullptr;
    FEditedObject = AObject;
    FGridObject = dynamic_cast<IekKvGridObject *>(AObject);
    if (!FGridObject) {
        FEditedObject = nullptr;
        return;
    }
    // The settings are edited in place through this pointer; the form does not delete them. A null
    // result is allowed, and the code that uses them tests for it.
    FEditSettings = FGridObject->EditGetSettings();
    // Stays null for a 3D grid object. Later code uses this to tell a surface from a 3D grid, for
    // example to decide what a click in the viewer means.
    FSurface = dynamic_cast<TekKvSurface *>(AObject);
    FGrid = FGridObject->EditGrid();
    setWindowTitle(FBaseCaption + QStringLiteral(": ") + AObject->DisplayName());
    SettingsForm->SetEditedObject(AObject);
    // Must come before InitControls, which selects the stored theme and source grid by looking
    // their names up in these combos.
    FillSourceCombos();
    if (FEditSettings)
        InitControls(*FEditSettings);
    EnableDisable();
}

// Lists the vector themes and 3D grids now in the scene. Clearing a combo and adding its first
// entry both signal a change of index, which would run GeometryChanged on half-filled controls and
// switch the tool, so FInitializing is raised meanwhile.
void TfKvGridEditorForm::FillSourceCombos()
{
    // The old value is restored at the end instead of false, so that the method can be called
    // while another one is already filling controls. The other methods that raise the flag use the
    // same pattern.
    const bool was = FInitializing;
    FInitializing = true;
    cbVectorTheme->clear();
    std::vector<TekKvObject *> themes;
    TekKalvoraManager::GetKvObjects(
        themes, [](TekKvObject *AObject) { return dynamic_cast<IekGridEditVectorTheme *>(AObject) != nullptr; });
    for (TekKvObject *o : themes)
        cbVectorTheme->addItem(o->DisplayName());
    cbGrid3D->clear();
    std::vector<TekKvObject *> grids;
    // Compares the exact class name, unlike the themes above, which are found by the interface
    // they offer. An object of a derived class with another name is not listed.
    TekKalvoraManager::GetKvObjects(
        grids, [](TekKvObject *AObject) { return AObject->ClassName() == QLatin1String("TekKvGrid3D"); });
    for (TekKvObject *o : grids)
        cbGrid3D->addItem(o->DisplayName(), QVariant::fromValue<void *>(o));
    FInitializing = was;
}

// Finds an object by class and display name. If several objects share the name the first one found
// is taken; if there is none the result is null, which is how a removed source grid is noticed.
TekKvObject *TfKvGridEditorForm::ObjectOfName(const QString &AClassName, const QString &AName) const
{
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects, [&](TekKvObject *AObject) {
        return AObject->ClassName() == AClassName && AObject->DisplayName() == AName;
    });
    return objects.empty() ? nullptr : objects.front();
}

void TfKvGridEditorForm::GridOperation()
{
    // The dialog is supplied from outside and is an empty function until then; calling it in that
    // state would throw.
    if (!FEditedObject || !Is3D() || !GridOperationDialog())
        return;
    GridOperationDialog()(FEditedObject, this);
    EnableDisable();
}

// Chooses a symbol from outside by its value; a value that is not in the list changes nothing.
void TfKvGridEditorForm::SelectSymbol(int AValue)
{
    const int i = cbSymbol->findData(AValue);
    if (i < 0)
        return;
    // Setting the index a combo already has emits no signal, so in that case the handler is called
    // by hand. Otherwise the listener would not hear of a symbol that is chosen again.
    if (i == cbSymbol->currentIndex())
        SymbolChanged();
    else
        cbSymbol->setCurrentIndex(i); // runs SymbolChanged
}

// Runs on a new symbol and at the end of InitControls. A combo without a selection, as for a grid
// that is not discrete, ends it here.
void TfKvGridEditorForm::SymbolChanged()
{
    if (cbSymbol->currentIndex() < 0)
        return;
    const int value = cbSymbol->currentData().toInt();
    // A symbol chosen by the user becomes the value to set, which in turn updates the preview.
    // While controls are being loaded the stored value has to stand, so only the listener below is
    // told.
    if (!FInitializing)
        seSetValue->setValue(value);
    if (dynamic_cast<IekLinkedGridObject *>(FEditedObject) && GridEditorSymbolListener())
        GridEditorSymbolListener()(FEditedObject, value);
}

// Passes the middle of the elevation interval to the listener for the 3D grids of the scene, not
// just the edited one. With a top of 20 and a bottom of 10 they get 15. Nothing happens while the
// option is off or disabled, or no listener is set.
void TfKvGridEditorForm::LinkMapLayerSlices()
{
    if (!cbLinkSlices->isEnabled() || !cbLinkSlices->isChecked() || !GridEditorElevationListener())
        return;
    const double elevation = (seElevationTop->value() + seElevationBottom->value()) / 2;
    std::vector<TekKvObject *> grids;
    TekKalvoraManager::GetKvObjects(
        grids, [](TekKvObject *AObject) { return AObject->ClassName() == QLatin1String("TekKvGrid3D"); });
    for (TekKvObject *g : grids)
        GridEditorElevationListener()(g, elevation);
}

// Fits the box to the whole grid. One node spacing is added to the extent, so the box reaches half
// a spacing past the ends: for X from 0 to 100 with spacing 10 the centre is 50 and the size 110,
// which covers -5 to 105.
void TfKvGridEditorForm::BoxAll()
{
    if (!Is3D())
        return;
    const TGrid &g = *FGrid;
    const double w = g.MaxX() - g.MinX(), h = g.MaxY() - g.MinY(), d = g.MaxZ() - g.MinZ();
    // Six fields change here. The flag keeps them from updating the preview with a half-moved box,
    // and the call at the end does it once.
    const bool was = FInitializing;
    FInitializing = true;
    seCenterX->setValue(g.MinX() + w / 2);
    seCenterY->setValue(g.MinY() + h / 2);
    seCenterZ->setValue(g.MinZ() + d / 2);
    seSizeX[4]->setValue(w + g.NodeSpacingX());
    seSizeY[4]->setValue(h + g.NodeSpacingY());
    seSizeZ[4]->setValue(d + g.NodeSpacingZ());
    FInitializing = was;
    ValueChanged();
}

// Returns the reason why a geometry cannot be used, or an empty text if it can. Callers test for
// the empty text. The shapes and the eye dropper need no capability and end in the default.
QString TfKvGridEditorForm::GeometryUnavailableReason(TekGridEditGeometry AGeometry)
{
    switch (AGeometry) {
    case TekGridEditGeometry::gegVector: return KvCapabilities().Reason({kvcap::VectorThemes});
    case TekGridEditGeometry::gegPolyHori: return KvCapabilities().Reason({kvcap::GridPolygonSelection});
    case TekGridEditGeometry::gegPolyVert: return KvCapabilities().Reason({kvcap::ProfilePolygonMarking});
    case TekGridEditGeometry::geg3DGrid: return KvCapabilities().Reason({kvcap::Grid3DSelection});
    default: return QString();
    }
}

void TfKvGridEditorForm::ShowPreviewSettings()
{
    // The dialog is bound again before each opening, so it shows the object that is edited now.
    SettingsForm->SetEditedObject(FEditedObject);
    SettingsForm->exec();
}

// A copy of the edited grid in a file of the user's choice; never over the
// grid file being edited.
QString TfKvGridEditorForm::SaveSnapshot()
{
    // An empty text tells the caller that there was no grid to save.
    if (!FGridObject || !FGrid)
        return QString();
    // A surface's grid in the 2D export dialog, a 3D grid's in the 3D one.
    return SaveGridSnapshot(*FGrid, FGridObject->EditGridDatasetName(), !FSurface);
}

void TfKvGridEditorForm::PreviewWindowClosed()
{
    // Unticking fires the toggled handler, which also tells the grid object that the preview is no
    // longer visible.
    cbPreview->setChecked(false);
}

void TfKvGridEditorForm::SetShowLinkedGrids(bool AChecked)
{
    // If the state changes, the toggled handler shows or hides the linked grids window; with an
    // equal state nothing is emitted and nothing happens.
    cbShowLinked->setChecked(AChecked);
}

// ---------------------------------------------------------------- geometry and algorithm texts

TekGridEditGeometry TfKvGridEditorForm::GeometryOfText(const QString &AText, bool A3D)
{
    // A text that is not in the table, an empty one included, falls through to the first shape of
    // the grid's dimension, so the result is always a usable geometry. Code that must not take
    // this fallback for a choice has to check that the combo has entries, as InitControls does.
    static const std::pair<const char *, TekGridEditGeometry> map[] = {
        {"Ellipsis", TekGridEditGeometry::gegEllipsis},
        {"Rectangle", TekGridEditGeometry::gegRectangle},
        {"Ellipsoid", TekGridEditGeometry::gegEllipsoid},
        {"Cylinder", TekGridEditGeometry::gegCylinder},
        {"Box", TekGridEditGeometry::gegBox},
        {"Profile Polygon", TekGridEditGeometry::gegPolyVert},
        {"Map Polygon", TekGridEditGeometry::gegPolyHori},
        {"Eye Dropper", TekGridEditGeometry::gegEyeDropper},
        {"Vector Theme", TekGridEditGeometry::gegVector},
        {"3D Grid", TekGridEditGeometry::geg3DGrid}};
    for (const auto &[text, g] : map)
        if (AText == QLatin1String(text))
            return g;
    return A3D ? TekGridEditGeometry::gegEllipsoid : TekGridEditGeometry::gegEllipsis;
}

// Set Value is both the last case and the answer for an unknown or empty text.
TekGridEditAlgorithm TfKvGridEditorForm::AlgorithmOfText(const QString &AText)
{
    if (AText == QLatin1String("Smooth"))
        return TekGridEditAlgorithm::geaSmooth;
    if (AText == QLatin1String("Gaussian"))
        return TekGridEditAlgorithm::geaGaussian;
    if (AText == QLatin1String("Blend Multiple"))
        return TekGridEditAlgorithm::geaBlendMultiple;
    if (AText == QLatin1String("Blend Value"))
        return TekGridEditAlgorithm::geaBlendValue;
    if (AText == QLatin1String("Multiply Value"))
        return TekGridEditAlgorithm::geaMulValue;
    if (AText == QLatin1String("Add Value"))
        return TekGridEditAlgorithm::geaAddValue;
    return TekGridEditAlgorithm::geaSetValue;
}

// Gives the index in pgGeometry, in the order in which BuildToolsPage adds the pages. The ellipse
// is page 0 and is covered by the default.
int TfKvGridEditorForm::GeometryPage(TekGridEditGeometry AGeometry)
{
    switch (AGeometry) {
    case TekGridEditGeometry::gegRectangle: return 1;
    case TekGridEditGeometry::gegEllipsoid: return 2;
    case TekGridEditGeometry::gegCylinder: return 3;
    case TekGridEditGeometry::gegBox: return 4;
    case TekGridEditGeometry::gegPolyVert: return 5;
    case TekGridEditGeometry::gegPolyHori: return 6;
    case TekGridEditGeometry::gegEyeDropper: return 7;
    case TekGridEditGeometry::gegVector: return 8;
    case TekGridEditGeometry::geg3DGrid: return 9;
    default: return 0;
    }
}

// Relies on the order of the enumeration: the shapes have to come first and the box last among
// them. A selection numbered before the box would count as a shape and get a centre and the move
// tools.
bool TfKvGridEditorForm::IsShape(TekGridEditGeometry AGeometry)
{
    return static_cast<int>(AGeometry) <= static_cast<int>(TekGridEditGeometry::gegBox);
}

// ---------------------------------------------------------------- controls <-> settings

void TfKvGridEditorForm::FillObjectCombo(QComboBox *ACombo, const QString &AClassName, const QString &ASelect)
{
    // Callers have to hold FInitializing, since refilling a combo that is connected to
    // ValueChanged signals several times. The entries carry the object pointer as data, with null
    // for "(none)", which ReadControls reads back.
    ACombo->clear();
    ACombo->addItem(kNone, QVariant::fromValue<void *>(nullptr));
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects,
                                    [&AClassName](TekKvObject *AObject) { return AObject->ClassName() == AClassName; });
    for (TekKvObject *o : objects)
        if (o != FEditedObject)
            ACombo->addItem(o->DisplayName(), QVariant::fromValue<void *>(o));
    // The edited object is left out of the list, so a surface cannot be its own boundary. A stored
    // name that is no longer listed falls back to "(none)".
    const int i = ACombo->findText(ASelect);
    ACombo->setCurrentIndex(i >= 0 ? i : 0);
}

// Loads S into the controls, rebuilding the combos whose entries depend on the grid, the geometry
// or the theme. It runs again after each change of geometry, so what the user has typed must be in
// S before, see GeometryChanged.
void TfKvGridEditorForm::InitControls(const TekGridEditorSettings &S)
{
    const bool was = FInitializing;
    FInitializing = true;
    const bool is3D = Is3D();
    // Read before the combo is cleared. The last shape shown is remembered, so that
    // SetNonPolygonGeometry can return to it after a polygon or the eye dropper. The count is
    // tested because an empty combo would pass for an ellipse or ellipsoid.
    const TekGridEditGeometry shown = GeometryOfText(cbGeometry->currentText(), is3D);
    if (cbGeometry->count() > 0 && IsShape(shown))
        FPrevGeometry = shown;
    cbGeometry->clear();
    // Disabling a single entry is possible only through the standard item model, which a combo has
    // by default. An unavailable geometry stays visible, greyed, with the reason as its tip.
    auto *items = qobject_cast<QStandardItemModel *>(cbGeometry->model());
    auto addGeometry = [&](const char *AText) {
        const QString text = QString::fromLatin1(AText);
        cbGeometry->addItem(text);
        const QString why = GeometryUnavailableReason(GeometryOfText(text, is3D));
        if (!why.isEmpty() && items) {
            QStandardItem *item = items->item(cbGeometry->count() - 1);
            item->setEnabled(false);
            item->setToolTip(why);
        }
    };
    if (is3D) {
        for (const char *t : kShapes3D)
            addGeometry(t);
        for (const char *t : kSelections3D)
            addGeometry(t);
    } else {
        for (const char *t : kShapes2D)
            addGeometry(t);
        // For a 2D grid the map polygon is not offered as a choice; it appears when the Horizontal
        // Polygon Tool has already put it into the settings.
        if (S.Geometry == TekGridEditGeometry::gegPolyHori)
            addGeometry("Map Polygon");
    }
    // A geometry this version cannot fill is never shown as chosen.
    int g = -1;
    for (int i = 0; i < cbGeometry->count(); ++i)
        if (GeometryOfText(cbGeometry->itemText(i), is3D) == S.Geometry
            && GeometryUnavailableReason(S.Geometry).isEmpty())
            g = i;
    cbGeometry->setCurrentIndex(g >= 0 ? g : 0);
    // The controls show full sizes; the settings hold half sizes.
    const std::pair<double, double> xy[] = {{S.EllipsisRadiusX, S.EllipsisRadiusY},
                                            {S.RectangleRadiusX, S.RectangleRadiusY},
                                            {S.EllipsoidRadiusX, S.EllipsoidRadiusY},
                                            {S.CylinderRadiusX, S.CylinderRadiusY},
                                            {S.BoxRadiusX, S.BoxRadiusY}};
    const double z[] = {0, 0, S.EllipsoidRadiusZ, S.CylinderRadiusZ, S.BoxRadiusZ};
    // A stored half size of 250 is shown as 500, and ReadControls halves it again.
    for (int i = 0; i < 5; ++i) {
        seSizeX[i]->setValue(2 * xy[i].first);
        seSizeY[i]->setValue(2 * xy[i].second);
        if (seSizeZ[i])
            seSizeZ[i]->setValue(2 * z[i]);
    }
    cbAlgorithm->clear();
    for (int i = 0; i < 5; ++i)
        cbAlgorithm->addItem(QString::fromLatin1(kAlgorithms[i]));
    // Gaussian and Smooth are left out for selections and discrete grids. The pages behind them
    // stay in the stack, which does no harm because they are the last two.
    if (IsShape(S.Geometry) && !IsDiscrete())
        for (int i = 5; i < 7; ++i)
            cbAlgorithm->addItem(QString::fromLatin1(kAlgorithms[i]));
    // If the stored algorithm is not among the entries, for example Gaussian after a change to a
    // polygon, the choice falls back to entry 0, Set Value.
    int a = 0;
    for (int i = 0; i < cbAlgorithm->count(); ++i)
        if (AlgorithmOfText(cbAlgorithm->itemText(i)) == S.Algorithm)
            a = i;
    cbAlgorithm->setCurrentIndex(a);
    // Vector theme and 3D grid sources: the stored names when they are listed.
    const TekKvGridVectorSettings &vs = S.VectorSettings;
    // A stored theme that is not in the list leaves the combo as it is.
    if (cbVectorTheme->currentText() != vs.SrcName && cbVectorTheme->findText(vs.SrcName) >= 0)
        cbVectorTheme->setCurrentIndex(cbVectorTheme->findText(vs.SrcName));
    rbPipe->setChecked(vs.PipeMode == TekGridEditPipeMode::gepmPipe);
    rbBox->setChecked(vs.PipeMode == TekGridEditPipeMode::gepmBox);
    cbVectorRel->setChecked(vs.Relative);
    seVectorHoriz->setValue(vs.PipeBoxHoriz);
    seVectorUp->setValue(vs.PipeBoxUp);
    seVectorDown->setValue(vs.PipeBoxDown);
    // The theme's fields: numeric attributes for the values, dates for the
    // blend order (its first date field is chosen again each time).
    // (Only a theme still in the scene: the reference may be older than it.)
    std::vector<TekKvObject *> themes;
    TekKalvoraManager::GetKvObjects(
        themes, [](TekKvObject *AObject) { return dynamic_cast<IekGridEditVectorTheme *>(AObject) != nullptr; });
    // The stored pointer may belong to a deleted object, so it is only compared with the objects
    // of the scene here. It is used, and cast, after it has been found among them.
    const bool themeListed = vs.SrcObject && std::find(themes.begin(), themes.end(), vs.SrcObject) != themes.end();
    if (const auto *theme = themeListed ? dynamic_cast<const IekGridEditVectorTheme *>(vs.SrcObject) : nullptr) {
        cbBlendOrder->clear();
        cbBlendOrder->addItem(kNone);
        cbBlendOrder->addItems(theme->DateFieldNames());
        cbBlendOrder->setCurrentIndex(cbBlendOrder->count() > 1 ? 1 : -1);
        const QStringList numeric = theme->NumericFieldNames();
        // Both blend pages start with the field stored for Blend Value. The choice on the Blend
        // Multiple page is not written back to it.
        const std::pair<QComboBox *, const QString *> fields[] = {{cbSetField, &S.SetField},
                                                                  {cbAddField, &S.AddField},
                                                                  {cbMulField, &S.MulField},
                                                                  {cbBlendField, &S.BlendField},
                                                                  {cbMultiField, &S.BlendField}};
        for (const auto &[combo, name] : fields) {
            combo->clear();
            combo->addItem(kNone);
            combo->addItems(numeric);
            // findText gives -1 for a field the new theme does not have; the maximum turns that
            // into 0, the "(none)" entry.
            combo->setCurrentIndex(std::max(combo->findText(*name), 0));
        }
    }
    const TekKvGrid3DGridSettings &gs = S.Grid3DSettings;
    if (cbGrid3D->currentText() != gs.SrcName && cbGrid3D->findText(gs.SrcName) >= 0)
        cbGrid3D->setCurrentIndex(cbGrid3D->findText(gs.SrcName));
    cbUpperLimit->setChecked(gs.UseUpperLimit);
    seUpperLimit->setValue(gs.UpperLimitValue);
    cbLowerLimit->setChecked(gs.UseLowerLimit);
    seLowerLimit->setValue(gs.LowerLimitValue);
    // A discrete 3D grid takes its Set Value from its symbols and shows whole
    // numbers.
    cbSymbol->clear();
    const bool discrete = IsDiscrete();
    if (discrete) {
        for (const auto &[value, name] : dynamic_cast<IekLinkedGridObject *>(FEditedObject)->LinkedSymbols())
            cbSymbol->addItem(name, value);
        // Symbols are stored by whole numbers, so a set value of 2.9998 finds the symbol of 3. If
        // there is no such symbol nothing is selected, and SymbolChanged then does nothing.
        cbSymbol->setCurrentIndex(cbSymbol->findData(int(std::lround(S.SetValue))));
    }
    for (QDoubleSpinBox *e : {seSetValue, seAddValue, seMulValue, seBlendValue})
        e->setDecimals(discrete ? 0 : 2);
    // Limits count only if the lower one is really below the upper one; equal limits mean that
    // there are none. The range has to be set before the value further down, or the new value
    // would be clamped to the range of the previous grid.
    if (FGrid && FGrid->ValueLimitMin() < FGrid->ValueLimitMax())
        seSetValue->setRange(FGrid->ValueLimitMin(), FGrid->ValueLimitMax());
    else
        seSetValue->setRange(-kBig, kBig);
    // Another mode than value or field leaves both buttons as they are.
    auto mode = [](TekGridEditValueMode AMode, QRadioButton *AValue, QRadioButton *AField) {
        if (AMode == TekGridEditValueMode::gevmValue)
            AValue->setChecked(true);
        else if (AMode == TekGridEditValueMode::gevmField)
            AField->setChecked(true);
    };
    mode(S.SetMode, rbSetValue, rbSetField);
    mode(S.AddMode, rbAddValue, rbAddField);
    mode(S.MulMode, rbMulValue, rbMulField);
    mode(S.BlendMode, rbBlendValue, rbBlendField);
    seSetValue->setValue(S.SetValue);
    cbBlank->setChecked(S.SetBlank);
    // Two stored flags make three choices. SetBlanks alone means all nodes, without it the
    // non-blank ones, and SetBlanksOnly overrides both. ReadControls stores SetBlanks as true for
    // the blanks-only choice as well.
    rbOverwriteAll->setChecked(S.SetBlanks);
    rbOverwriteNonBlanks->setChecked(!S.SetBlanks);
    if (S.SetBlanksOnly)
        rbOverwriteBlanks->setChecked(true);
    seAddValue->setValue(S.AddValue);
    seMulValue->setValue(S.MulValue);
    seBlendValue->setValue(S.BlendValue);
    seGaussVariance->setValue(S.GaussianVariance);
    seGaussScale->setValue(S.GaussianScale);
    seSmoothVariance->setValue(S.SmoothVariance);
    seSmoothScale->setValue(S.SmoothScale);
    seCenterX->setValue(S.CenterX);
    seCenterY->setValue(S.CenterY);
    seCenterZ->setValue(S.CenterZ);
    FillObjectCombo(cbRegionInside, QStringLiteral("TekKvFenceRegion"), S.RegionInsideName);
    FillObjectCombo(cbRegionOutside, QStringLiteral("TekKvFenceRegion"), S.RegionOutsideName);
    // The names cross over on purpose of meaning: the settings say where the edited nodes lie, the
    // form names the limit. The top surface is the one the nodes lie below, the bottom elevation
    // the one they lie above.
    FillObjectCombo(cbSurfaceTop, QStringLiteral("TekKvSurface"), S.SurfaceBelowName);
    FillObjectCombo(cbSurfaceBottom, QStringLiteral("TekKvSurface"), S.SurfaceAboveName);
    cbValueAbove->setChecked(S.ValueAboveApply);
    seValueAbove->setValue(S.ValueAbove);
    cbValueBelow->setChecked(S.ValueBelowApply);
    seValueBelow->setValue(S.ValueBelow);
    cbElevationBottom->setChecked(S.ElevationAboveApply);
    seElevationBottom->setValue(S.ElevationAbove);
    cbElevationTop->setChecked(S.ElevationBelowApply);
    seElevationTop->setValue(S.ElevationBelow);
    cbLinkSlices->setChecked(S.ElevationLink);
    seElevationStep->setValue(S.ElevationIncrement);
    // The page follows the combo and not S.Geometry, because the combo may have fallen back to its
    // first entry.
    pgGeometry->setCurrentIndex(GeometryPage(GeometryOfText(cbGeometry->currentText(), is3D)));
    pgAlgorithm->setCurrentIndex(cbAlgorithm->currentIndex());
    SymbolChanged(); // passes the symbol on to the linked-grids window
    // Both ends of the interval are loaded by now, so the slices get the final middle. The flag is
    // tested first, so a caller that is moving the interval itself keeps control of the slices.
    if (!FUpdatingSlice) {
        FUpdatingSlice = true;
        LinkMapLayerSlices();
        FUpdatingSlice = false;
    }
    // The flag is restored before the states are worked out, when all controls hold their final
    // values.
    FInitializing = was;
    EnableDisable();
}

// Writes the controls into S, which may be the bound settings or another object.
void TfKvGridEditorForm::ReadControls(TekGridEditorSettings &S)
{
    // For another object the bound settings are copied first, so that values without a control of
    // their own are carried along. For the bound settings themselves there is nothing to copy.
    if (FEditSettings && &S != FEditSettings)
        S.Assign(FEditSettings);
    const bool is3D = Is3D();
    S.Geometry = GeometryOfText(cbGeometry->currentText(), is3D);
    S.Algorithm = AlgorithmOfText(cbAlgorithm->currentText());
    S.EllipsisRadiusX = seSizeX[0]->value() / 2;
    S.EllipsisRadiusY = seSizeY[0]->value() / 2;
    S.RectangleRadiusX = seSizeX[1]->value() / 2;
    S.RectangleRadiusY = seSizeY[1]->value() / 2;
    S.EllipsoidRadiusX = seSizeX[2]->value() / 2;
    S.EllipsoidRadiusY = seSizeY[2]->value() / 2;
    S.EllipsoidRadiusZ = seSizeZ[2]->value() / 2;
    S.CylinderRadiusX = seSizeX[3]->value() / 2;
    S.CylinderRadiusY = seSizeY[3]->value() / 2;
    S.CylinderRadiusZ = seSizeZ[3]->value() / 2;
    S.BoxRadiusX = seSizeX[4]->value() / 2;
    S.BoxRadiusY = seSizeY[4]->value() / 2;
    S.BoxRadiusZ = seSizeZ[4]->value() / 2;
    // If neither button is checked the stored mode is kept.
    auto mode = [](TekGridEditValueMode &AMode, const QRadioButton *AValue, const QRadioButton *AField) {
        if (AValue->isChecked())
            AMode = TekGridEditValueMode::gevmValue;
        else if (AField->isChecked())
            AMode = TekGridEditValueMode::gevmField;
    };
    mode(S.SetMode, rbSetValue, rbSetField);
    mode(S.AddMode, rbAddValue, rbAddField);
    mode(S.MulMode, rbMulValue, rbMulField);
    mode(S.BlendMode, rbBlendValue, rbBlendField);
    S.SetValue = seSetValue->value();
    S.SetField = cbSetField->currentText();
    S.AddValue = seAddValue->value();
    S.AddField = cbAddField->currentText();
    S.MulValue = seMulValue->value();
    S.MulField = cbMulField->currentText();
    S.BlendValue = seBlendValue->value();
    S.BlendField = cbBlendField->currentText();
    S.SetBlank = cbBlank->isChecked();
    // True for "Overwrite All" and for "Only Blanks"; the next flag tells these two apart.
    S.SetBlanks = !rbOverwriteNonBlanks->isChecked();
    S.SetBlanksOnly = rbOverwriteBlanks->isChecked();
    S.GaussianVariance = seGaussVariance->value();
    S.GaussianScale = seGaussScale->value();
    S.SmoothVariance = seSmoothVariance->value();
    S.SmoothScale = seSmoothScale->value();
    S.CenterX = seCenterX->value();
    S.CenterY = seCenterY->value();
    S.CenterZ = seCenterZ->value();
    TekKvGridVectorSettings &vs = S.VectorSettings;
    // The name is what is kept, and the object is looked up from it each time, so the pointer
    // stands for an object that is in the scene now. An empty combo gives null.
    vs.SrcName = cbVectorTheme->currentText();
    vs.SrcObject =
        vs.SrcName.isEmpty() ? nullptr : TekKalvoraManager::GetKvObject(vs.SrcName, [](TekKvObject *AObject) {
            return dynamic_cast<IekGridEditVectorTheme *>(AObject) != nullptr;
        });
    if (rbPipe->isChecked())
        vs.PipeMode = TekGridEditPipeMode::gepmPipe;
    else if (rbBox->isChecked())
        vs.PipeMode = TekGridEditPipeMode::gepmBox;
    vs.Relative = cbVectorRel->isChecked();
    vs.PipeBoxHoriz = seVectorHoriz->value();
    vs.PipeBoxUp = seVectorUp->value();
    vs.PipeBoxDown = seVectorDown->value();
    TekKvGrid3DGridSettings &gs = S.Grid3DSettings;
    gs.SrcName = cbGrid3D->currentText();
    gs.SrcObject = gs.SrcName.isEmpty() ? nullptr : ObjectOfName(QStringLiteral("TekKvGrid3D"), gs.SrcName);
    gs.UseUpperLimit = cbUpperLimit->isChecked();
    gs.UpperLimitValue = seUpperLimit->value();
    gs.UseLowerLimit = cbLowerLimit->isChecked();
    gs.LowerLimitValue = seLowerLimit->value();
    // An empty combo has no data, and the conversion then gives null, the same as "(none)".
    auto object = [](const QComboBox *ACombo) {
        return static_cast<TekKvObject *>(ACombo->currentData().value<void *>());
    };
    S.RegionInsideName = cbRegionInside->currentText();
    S.RegionOutsideName = cbRegionOutside->currentText();
    // The same crossing as in InitControls: the surface at the top is the one to stay below. Both
    // places have to be changed together.
    S.SurfaceBelowName = cbSurfaceTop->currentText();
    S.SurfaceAboveName = cbSurfaceBottom->currentText();
    S.RegionInside = object(cbRegionInside);
    S.RegionOutside = object(cbRegionOutside);
    S.SurfaceBelow = object(cbSurfaceTop);
    S.SurfaceAbove = object(cbSurfaceBottom);
    S.ValueAbove = seValueAbove->value();
    S.ValueAboveApply = cbValueAbove->isChecked();
    S.ValueBelow = seValueBelow->value();
    S.ValueBelowApply = cbValueBelow->isChecked();
    S.ElevationAbove = seElevationBottom->value();
    S.ElevationAboveApply = cbElevationBottom->isChecked();
    S.ElevationBelow = seElevationTop->value();
    S.ElevationBelowApply = cbElevationTop->isChecked();
    S.ElevationLink = cbLinkSlices->isChecked();
    S.ElevationIncrement = seElevationStep->value();
    // The list shows the blend lines as text, and they are parsed here. The decimal separator must
    // be the one BlendAdd wrote them with, or the numbers in them are split or misread.
    QStringList lines;
    for (int i = 0; i < lbBlendMultiple->count(); ++i)
        lines << lbBlendMultiple->item(i)->text();
    S.GridBlendSettings.ReadLines(lines, ProgramFormatSettings().DecimalSeparator);
}

// Works out the state of commands and fields from the controls, the active tool and the scene. It
// is cheap to repeat and is called after nearly every event. Besides the widgets it refreshes the
// source objects in the settings, which it looks up again by name.
void TfKvGridEditorForm::EnableDisable()
{
    TekKalvoraEditor *editor = KalvoraEditor();
    const bool linked = !GridEditor()->LinkedGrids().empty();
    // Undo and redo are taken out of the window while grids are linked, and the check box for the
    // linked grids is shown instead, see the end of this method.
    aEditUndo->setVisible(!linked);
    aEditRedo->setVisible(!linked);
    EnableWithReason(aEditUndo, editor && editor->UndoEnabled(), QStringLiteral("There is no edit to undo"));
    EnableWithReason(aEditRedo, editor && editor->RedoEnabled(), QStringLiteral("There is no undone edit to redo"));
    // Only 3D grids have linked grids.
    const bool linkable = dynamic_cast<IekLinkedGridObject *>(FEditedObject) != nullptr;
    cbShowLinked->setEnabled(linkable);
    cbShowLinked->setToolTip(linkable ? QString() : QStringLiteral("Only 3D grids are edited with linked grids"));
    aFileSaveSnapShot->setEnabled(FGridObject && FGrid);
    aFileSaveSnapShot->setToolTip(FGridObject && FGrid ? QString() : kNoGrid);
    const bool is3D = Is3D();
    const TekGridEditGeometry g = GeometryOfText(cbGeometry->currentText(), is3D);
    // Values from vector-theme fields need the vector geometry.
    const std::pair<QRadioButton *, QRadioButton *> modes[] = {
        {rbSetValue, rbSetField}, {rbAddValue, rbAddField}, {rbMulValue, rbMulField}, {rbBlendValue, rbBlendField}};
    // Leaving the vector geometry puts a chosen Field back to Value, since no theme would supply
    // the field. The buttons of Blend Multiple are not in this list: its lines name their own
    // theme and work with other geometries too.
    for (const auto &[value, field] : modes) {
        const bool vector = g == TekGridEditGeometry::gegVector;
        field->setEnabled(vector);
        if (!vector && field->isChecked())
            value->setChecked(true);
    }
    for (QComboBox *c : {cbSetField, cbAddField, cbMulField, cbBlendField})
        c->setEnabled(g == TekGridEditGeometry::gegVector);
    // Blend Multiple adds lines for the theme of the vector page (whatever
    // the geometry); with no theme there is nothing to add.
    const bool theme = !cbVectorTheme->currentText().isEmpty();
    bBlendAdd->setEnabled(theme);
    bBlendAdd->setToolTip(theme ? QString() : QStringLiteral("There is no vector theme in the scene to add"));
    bBlendDelete->setEnabled(lbBlendMultiple->currentRow() >= 0);
    // The selections have no centre to move and no shape material.
    pcPages->setTabVisible(1, IsShape(g));
    bToolsMaterial->setVisible(IsShape(g));
    // Grid operations work on 3D grids.
    aEditGridOperation->setEnabled(is3D && FEditedObject && GridOperationDialog());
    // The reasons are tested in order of weight: first the kind of grid, then the missing object,
    // then the missing dialog. An empty tip means that nothing is missing.
    aEditGridOperation->setToolTip(!is3D            ? kNeedsGrid3D
                                   : !FEditedObject ? kNoGrid
                                   : !GridOperationDialog()
                                       ? QStringLiteral("Grid operations are not set up for this editor")
                                       : QString());
    // For a 2D grid the list is empty, so the command is tied to no capability and the tip about
    // 3D grids set above remains the reason.
    KvBindCommand(aEditGridOperation, is3D ? QStringList{kvcap::GridOperations} : QStringList());
    // Pipe and box widen the line features of themes drawn as pipes or as
    // boxes along lines; the sizes are those of the box.
    if (g == TekGridEditGeometry::gegVector && FEditSettings && !FEditSettings->VectorSettings.SrcName.isEmpty()) {
        // Held by reference, so the object found next is stored in the bound settings and not in a
        // copy.
        TekKvGridVectorSettings &vs = FEditSettings->VectorSettings;
        vs.SrcObject = TekKalvoraManager::GetKvObject(vs.SrcName, [](TekKvObject *AObject) {
            return dynamic_cast<IekGridEditVectorTheme *>(AObject) != nullptr;
        });
        if (const auto *theme = dynamic_cast<const IekGridEditVectorTheme *>(vs.SrcObject)) {
            // Only themes drawn as pipes or as boxes along lines have a width to change. For
            // others both buttons are disabled, and BlendAdd then takes neither of them even if
            // one is checked.
            const bool widened =
                theme->PointType() == kPipePointType || theme->ShapeType() == TekVectorShapeType::stPolylineBox;
            const QString notWidened = QStringLiteral("Only the lines of a theme drawn as pipes or as boxes along "
                                                      "lines are widened by a pipe or a box");
            for (QRadioButton *rb : {rbPipe, rbBox}) {
                rb->setEnabled(widened);
                rb->setToolTip(widened ? QString() : notWidened);
            }
            const bool multi = cbAlgorithm->currentText() == QLatin1String("Blend Multiple");
            cbVectorRel->setEnabled(!multi);
            cbVectorRel->setToolTip(multi ? QStringLiteral("Blend Multiple weighs every node by its covered part")
                                          : QString());
            // The three sizes belong to the box. They open when the theme can be widened and Box
            // is chosen.
            const bool box = widened && rbBox->isChecked();
            for (QWidget *w : std::initializer_list<QWidget *>{seVectorHoriz, seVectorUp, seVectorDown, lbVectorHoriz,
                                                               lbVectorUp, lbVectorDown}) {
                w->setEnabled(box);
                w->setToolTip(box ? QString() : QStringLiteral("The sizes of the box: choose Box"));
            }
            // The calls above have overwritten the state and tip of these widgets by local rules
            // alone, so the capability binding is applied again on top.
            for (QWidget *w :
                 std::initializer_list<QWidget *>{rbPipe, rbBox, seVectorHoriz, seVectorUp, seVectorDown, cbVectorRel})
                KvReapplyBinding(w);
        }
    }
    cbVectorTheme->setToolTip(cbVectorTheme->currentText());
    // 3D grid mask: the source grid of the settings' name (a removed grid is
    // none), each limit with its check box.
    bool source3D = false;
    if (g == TekGridEditGeometry::geg3DGrid && FEditSettings && !FEditSettings->Grid3DSettings.SrcName.isEmpty()) {
        TekKvGrid3DGridSettings &gs = FEditSettings->Grid3DSettings;
        // Gives null once the grid has been removed from the scene, which also locks both limit
        // fields below.
        gs.SrcObject = ObjectOfName(QStringLiteral("TekKvGrid3D"), gs.SrcName);
        source3D = gs.SrcObject != nullptr;
    }
    const QString noSource = QStringLiteral("Choose a 3D grid of the scene as the source first");
    for (const auto &[edit, check] : {std::pair{seUpperLimit, cbUpperLimit}, std::pair{seLowerLimit, cbLowerLimit}}) {
        edit->setEnabled(source3D && check->isChecked());
        edit->setToolTip(source3D ? QString() : noSource);
    }
    cbLinkSlices->setEnabled(is3D);
    cbLinkSlices->setToolTip(is3D ? QString() : kNeedsGrid3D);
    for (QWidget *w : std::initializer_list<QWidget *>{seCenterZ, seIncZ, bUp, bDown})
        w->setEnabled(is3D);
    for (QWidget *w : std::initializer_list<QWidget *>{gbSurfaces, gbValues, gbElevations})
        w->setEnabled(is3D);
    // Each limit field opens with its check box, and only for 3D grids.
    seValueAbove->setEnabled(is3D && cbValueAbove->isChecked());
    seValueBelow->setEnabled(is3D && cbValueBelow->isChecked());
    seElevationBottom->setEnabled(is3D && cbElevationBottom->isChecked());
    seElevationTop->setEnabled(is3D && cbElevationTop->isChecked());
    EnableWithReason(aSettingsElevationUp, is3D, kNeedsGrid3D);
    EnableWithReason(aSettingsElevationDown, is3D, kNeedsGrid3D);
    const TekKvToolType tool = KalvoraGlobal() ? KalvoraGlobal()->ActiveToolType() : TekKvToolType::ttNone;
    // The profile polygon needs a polygon digitized in a profile window.
    const IekGridEditProfileChart *profileChart = FEditSettings ? FEditSettings->EditedProfileChart : nullptr;
    // Fewer than three points do not enclose an area. A missing settings object or profile chart
    // counts as no polygon.
    const bool noProfilePolygon =
        g == TekGridEditGeometry::gegPolyVert && (!profileChart || profileChart->GetPolygonPointCount() < 3);
    // With the Move and Apply tool the click in the view applies the edit, so the command itself
    // is off. The tip below tests the causes in a fixed order and names the first one that holds.
    aEditApply->setEnabled(FGridObject && tool != TekKvToolType::ttGridMoveApply && !noProfilePolygon);
    aEditApply->setToolTip(noProfilePolygon                         ? kNoProfilePolygon
                           : tool == TekKvToolType::ttGridMoveApply ? kApplyByClick
                           : !FGridObject                           ? kNoGrid
                                                                    : aEditApply->text());
    const bool blank = cbBlank->isChecked();
    // A blank needs no value, so field and symbols are both off. Otherwise exactly one of them is
    // open: the symbols for a discrete grid, the number field for the others.
    seSetValue->setEnabled(!blank && !IsDiscrete());
    cbSymbol->setEnabled(!blank && IsDiscrete());
    gbOverwrite->setEnabled(!blank);
    cbShowLinked->setVisible(linked);
    EnableWithReason(aToolGridMove, IsShape(g), kNeedsShape);
    EnableWithReason(aToolGridMoveApply, IsShape(g), kNeedsShape);
    bMoveTool->setEnabled(IsShape(g));
    bMoveApplyTool->setEnabled(IsShape(g));
    EnableWithReason(aDigiClear, !SharedDigiCoords().IsEmpty(), kNoDigitizedPoints);
    // The map polygon for every grid; the profile polygon and the eye
    // droppers (they pick from 3D grids) for 3D grids only.
    aToolGridPolyHori->setEnabled(FGridObject);
    aToolGridPolyHori->setToolTip(FGridObject ? aToolGridPolyHori->text() : kNoGrid);
    KvBindCommand(aToolGridPolyHori, {kvcap::GridPolygonSelection});
    aToolGridPolyVert->setEnabled(FGridObject && is3D);
    aToolGridPolyVert->setToolTip(!is3D ? kNeedsGrid3D : !FGridObject ? kNoGrid : aToolGridPolyVert->text());
    KvBindCommand(aToolGridPolyVert, is3D ? QStringList{kvcap::ProfilePolygonMarking} : QStringList());
    // The eye droppers need a 3D grid object; FSurface is null only if the edited object is not a
    // surface.
    const bool picks = FGridObject && !FSurface && is3D;
    for (QAction *a : {aToolGridEyeDropper, aToolGridEyeDropperGrid}) {
        a->setEnabled(picks);
        a->setToolTip(picks ? a->text() : kNeedsGrid3D);
    }
    // Node selections belong to 3D grid objects.
    bShowSelection->setEnabled(FGridObject && !FSurface);
    bClearSelection->setEnabled(FGridObject && !FSurface);
    for (QComboBox *c : {cbRegionInside, cbRegionOutside, cbSurfaceTop, cbSurfaceBottom})
        c->setToolTip(c->currentText());
}

// Leaves a polygon or eye dropper geometry when a tool is chosen that does not digitize, and goes
// back to the last shape. The vector theme and 3D grid geometries stay, as they are chosen in the
// form and not drawn with a tool.
void TfKvGridEditorForm::SetNonPolygonGeometry()
{
    if (!FEditSettings)
        return;
    const TekGridEditGeometry shown = GeometryOfText(cbGeometry->currentText(), Is3D());
    if (shown != TekGridEditGeometry::gegPolyHori && shown != TekGridEditGeometry::gegPolyVert
        && shown != TekGridEditGeometry::gegEyeDropper)
        return;
    // The remembered shape may come from a grid of the other dimension. After a cylinder, a
    // surface cannot show it and gets the ellipse; a 3D grid after a rectangle gets the ellipsoid.
    const bool is3D = Is3D();
    const bool fits =
        is3D
            ? (FPrevGeometry == TekGridEditGeometry::gegCylinder || FPrevGeometry == TekGridEditGeometry::gegEllipsoid
               || FPrevGeometry == TekGridEditGeometry::gegBox)
            : (FPrevGeometry == TekGridEditGeometry::gegEllipsis || FPrevGeometry == TekGridEditGeometry::gegRectangle);
    FEditSettings->Geometry =
        fits ? FPrevGeometry : (is3D ? TekGridEditGeometry::gegEllipsoid : TekGridEditGeometry::gegEllipsis);
    InitControls(*FEditSettings);
    if (FGridObject)
        FGridObject->EditUpdatePreview();
}

// Hands out a reference to one shared function, which other code sets by assigning to it. It is
// empty until then, so callers test it before the call. The static inside the function is created
// at the first use, whatever the start order of the program.
std::function<void(TekKvObject *AGrid3D, double AElevation)> &GridEditorElevationListener()
{
    static std::function<void(TekKvObject *, double)> listener;
    return listener;
}

// Holds the flags that tell which selections can be filled. The first call also registers the
// probes for them, and the static initialiser makes sure that this happens once.
TGridEditorSelectionFills &GridEditorSelectionFills()
{
    static TGridEditorSelectionFills fills;
    // The fills the engine has are capabilities of the program.
    static const bool asked = [] {
        // The probes read the flags when they are asked, not now, so a flag set later still
        // counts. They can use fills without capturing it because it is static.
        KvCapabilities().SetProbe(kvcap::GridPolygonSelection, [] { return fills.MapPolygon; });
        KvCapabilities().SetProbe(kvcap::ProfilePolygonMarking, [] { return fills.ProfilePolygon; });
        KvCapabilities().SetProbe(kvcap::Grid3DSelection, [] { return fills.Grid3D; });
        return true;
    }();
    (void)asked;
    return fills;
}

// The pointer passed to this listener refers to the shared points; a listener that wants to keep
// them has to copy them.
std::function<void(const TqmCoords *ACoords)> &GridEditorAppliedPolygonListener()
{
    static std::function<void(const TqmCoords *)> listener;
    return listener;
}

TGridOperationDialog &GridOperationDialog()
{
    static TGridOperationDialog dialog;
    static const bool asked = [] {
        // Grid operations count as available as soon as a dialog has been assigned, even after
        // this registration.
        KvCapabilities().SetProbe(kvcap::GridOperations, [] { return bool(dialog); });
        return true;
    }();
    (void)asked;
    return dialog;
}

// Called with the edited object and the value of the chosen symbol, for objects that offer
// symbols. Empty until it is set.
std::function<void(TekKvObject *AEditedObject, int ASymbol)> &GridEditorSymbolListener()
{
    static std::function<void(TekKvObject *, int)> listener;
    return listener;
}

// Shows a centre that was decided elsewhere. The flag keeps the three fields from updating the
// preview, which is left to the caller.
void TfKvGridEditorForm::SetCenter(double AEasting, double ANorthing, double AElevation)
{
    const bool was = FInitializing;
    FInitializing = true;
    seCenterX->setValue(AEasting);
    seCenterY->setValue(ANorthing);
    seCenterZ->setValue(AElevation);
    FInitializing = was;
}

// ---------------------------------------------------------------- events

void TfKvGridEditorForm::ValueChanged()
{
    // The preview is skipped while code sets controls, but the states are worked out in both
    // cases, as they depend on values that have just changed.
    if (!FInitializing && FGridObject)
        FGridObject->EditUpdatePreview();
    EnableDisable();
}

// Also serves the theme and source grid combos, so it runs when the geometry itself is the same.
// It ends at once while the combos are being refilled, since that would otherwise start another
// refill.
void TfKvGridEditorForm::GeometryChanged()
{
    if (FInitializing)
        return;
    // Taken from the combo before the tool is set. A tool change may come back to this form as
    // ToolChanged, which can refill the combo.
    const TekGridEditGeometry g = GeometryOfText(cbGeometry->currentText(), Is3D());
    // The polygons and the eye dropper come with their tools.
    switch (g) {
    case TekGridEditGeometry::gegPolyVert: SetActiveTool(TekKvToolType::ttGridPolyVert); break;
    case TekGridEditGeometry::gegPolyHori: SetActiveTool(TekKvToolType::ttGridPolyHori); break;
    case TekGridEditGeometry::gegEyeDropper: SetActiveTool(TekKvToolType::ttGridEyeDropperGrid); break;
    default: SetActiveTool(TekKvToolType::ttDefault); break;
    }
    pgGeometry->setCurrentIndex(GeometryPage(g));
    if (!FEditSettings)
        return;
    // The order counts: first the typed values are saved, then the new geometry is fixed in the
    // settings, then everything is loaded again. Loading is needed because the list of algorithms
    // depends on the geometry and the field lists on the theme.
    ReadControls(*FEditSettings);
    FEditSettings->Geometry = g;
    InitControls(*FEditSettings);
    if (FGridObject)
        FGridObject->EditUpdatePreview();
}

// Every key pressed in the window keeps the 3D view rendering; Ctrl+Z undoes
// and Ctrl+Shift+Z redoes when they can, and the arrow keys are kept from the
// fields.
bool TfKvGridEditorForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
        const auto *k = static_cast<QKeyEvent *>(AEvent);
        // Other modifiers, such as the one for the keypad, are masked out and make no difference.
        const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (k->key() == Qt::Key_Z && (mods & Qt::ControlModifier)) {
            QAction *a = (mods & Qt::ShiftModifier) ? aEditRedo : aEditUndo;
            if (a->isEnabled())
                a->trigger();
            // The key is taken even if there is nothing to undo, so that a text field with the
            // focus does not undo its own typing instead.
            return true;
        }
        if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)
            return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfKvGridEditorForm::PipeModeClicked()
{
    if (FInitializing || !FEditSettings)
        return;
    // The mode goes straight into the settings, because loading them again would otherwise put the
    // old choice back. The reload ends in EnableDisable, which opens or closes the size fields.
    TekKvGridVectorSettings &vs = FEditSettings->VectorSettings;
    if (rbPipe->isChecked())
        vs.PipeMode = TekGridEditPipeMode::gepmPipe;
    else if (rbBox->isChecked())
        vs.PipeMode = TekGridEditPipeMode::gepmBox;
    InitControls(*FEditSettings);
    if (FGridObject)
        FGridObject->EditUpdatePreview();
}

void TfKvGridEditorForm::AlgorithmChanged()
{
    // A cleared combo reports index -1, which is no page; it is shown as page 0 until the entries
    // are back.
    pgAlgorithm->setCurrentIndex(std::max(cbAlgorithm->currentIndex(), 0));
    if (!FInitializing && FGridObject)
        FGridObject->EditUpdatePreview();
    EnableDisable();
}

void TfKvGridEditorForm::ModeClicked()
{
    // Switching between Value and Field changes the result of the edit, so the preview is updated
    // like after a new value.
    if (FInitializing)
        return;
    if (FGridObject)
        FGridObject->EditUpdatePreview();
    EnableDisable();
}

void TfKvGridEditorForm::MoveCenter(double ADX, double ADY, double ADZ)
{
    if (FInitializing)
        return;
    // The three fields change as one step: the flag holds back their own preview updates, and
    // ValueChanged makes a single one. The fields clamp and round the sums to their range and
    // decimals.
    const bool was = FInitializing;
    FInitializing = true;
    seCenterX->setValue(seCenterX->value() + ADX);
    seCenterY->setValue(seCenterY->value() + ADY);
    seCenterZ->setValue(seCenterZ->value() + ADZ);
    FInitializing = was;
    ValueChanged();
}

// Shifts both ends of the elevation interval by the step, so its height stays the same. From 10 to
// 20 with a step of 5 and ASign 1 it becomes 15 to 25, and linked slices go to 20. Without
// FUpdatingSlice they would first jump to 17.5, when only the top has moved.
void TfKvGridEditorForm::MoveInterval(double ASign)
{
    FUpdatingSlice = true;
    const bool was = FInitializing;
    FInitializing = true;
    seElevationTop->setValue(seElevationTop->value() + ASign * seElevationStep->value());
    seElevationBottom->setValue(seElevationBottom->value() + ASign * seElevationStep->value());
    FInitializing = was;
    LinkMapLayerSlices();
    FUpdatingSlice = false;
    ValueChanged();
}

// Brings the form in line with a tool that has become active, whether it was chosen here or
// elsewhere. The tool itself is not set here.
void TfKvGridEditorForm::ToolChanged(TekKvToolType ATool)
{
    switch (ATool) {
    case TekKvToolType::ttDefault:
        // The pointer and move tools do not draw a selection, so a polygon or eye dropper geometry
        // gives way to a shape before the tool is shown as checked.
        SetNonPolygonGeometry();
        aToolDefault->setChecked(true);
        break;
    case TekKvToolType::ttGridMove:
        SetNonPolygonGeometry();
        aToolGridMove->setChecked(true);
        break;
    case TekKvToolType::ttGridMoveApply:
        SetNonPolygonGeometry();
        aToolGridMoveApply->setChecked(true);
        break;
    case TekKvToolType::ttGridPolyHori:
    case TekKvToolType::ttGridPolyVert:
    case TekKvToolType::ttGridEyeDropperGrid: {
        // These three tools bring their geometry with them, the reverse of GeometryChanged, where
        // the geometry brings the tool.
        const TekGridEditGeometry g = ATool == TekKvToolType::ttGridPolyHori   ? TekGridEditGeometry::gegPolyHori
                                      : ATool == TekKvToolType::ttGridPolyVert ? TekGridEditGeometry::gegPolyVert
                                                                               : TekGridEditGeometry::gegEyeDropper;
        // The profile polygon and the picked nodes select in 3D grids only.
        const bool fits = Is3D() || g == TekGridEditGeometry::gegPolyHori;
        // If the geometry does not suit the grid or cannot be filled, the settings stay as they
        // are and the tool is still shown as checked.
        if (FEditSettings && fits && GeometryUnavailableReason(g).isEmpty()) {
            // InitControls reloads the fields from the settings, so what was typed is saved first.
            // ReadControls also stores the geometry still shown in the combo, which is why the new
            // one is assigned after it.
            if (FEditSettings->Geometry != g)
                ReadControls(*FEditSettings);
            FEditSettings->Geometry = g;
            InitControls(*FEditSettings);
            if (FGridObject)
                FGridObject->EditUpdatePreview();
        }
        (ATool == TekKvToolType::ttGridPolyHori   ? aToolGridPolyHori
         : ATool == TekKvToolType::ttGridPolyVert ? aToolGridPolyVert
                                                  : aToolGridEyeDropperGrid)
            ->setChecked(true);
        break;
    }
    // Picks a single value and no nodes, so the geometry is left alone.
    case TekKvToolType::ttGridEyeDropper: aToolGridEyeDropper->setChecked(true); break;
    default: aToolNone->setChecked(true); break;
    }
    EnableDisable();
}

void TfKvGridEditorForm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The other windows repeat this window's commands from its action menu.
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->SetEditorActionsMenu(pmActions);
    if (TqmRegistry *reg = ProgramRegistry()) {
        // The stored states are only put into the controls here; the toggled handlers stay silent,
        // and the blocks below open the preview and the log once. A value that is not stored keeps
        // what the control has.
        const bool was = FInitializing;
        FInitializing = true;
        seIncXY->setValue(reg->GetValue(this, QStringLiteral("IncrementXY"), seIncXY->value()));
        seIncZ->setValue(reg->GetValue(this, QStringLiteral("IncrementZ"), seIncZ->value()));
        cbLog->setChecked(reg->GetValue(this, QStringLiteral("ShowLog"), cbLog->isChecked()));
        // Without an installed preview window the box is disabled, and a tick stored earlier is
        // not taken over.
        if (cbPreview->isEnabled())
            cbPreview->setChecked(reg->GetValue(this, QStringLiteral("ShowPreview"), cbPreview->isChecked()));
        FInitializing = was;
    }
    if (cbPreview->isChecked() && FGridObject) {
        FGridObject->EditPreviewFormSetVisible(true);
        if (FGridObject->EditPreviewFormGetVisible())
            FGridObject->EditUpdatePreview();
    }
    if (cbLog->isChecked())
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->SetLogEditorVisible(true);
    // A tool may have been active before this window was there to get the message, so its state is
    // fetched now.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ActiveToolType() != TekKvToolType::ttNone)
        ToolChanged(g->ActiveToolType());
    // Draws the first preview the first time the window is shown with a grid; FStartUp stays false
    // from then on.
    if (FStartUp && FGridObject) {
        FStartUp = false;
        FGridObject->EditUpdatePreview();
    }
}

// ---------------------------------------------------------------- viewer mouse

void TfKvGridEditorForm::ViewerMouseMove(TShiftState, int, int, TGLBaseSceneObject *APickedObject)
{
    // Moves the edit along with the mouse, but only with the Move and Apply tool. The coordinates
    // in the parameters are not used; the point comes from the editor.
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraEditor *editor = KalvoraEditor();
    if (!g || !editor || !FGridObject || g->ActiveToolType() != TekKvToolType::ttGridMoveApply)
        return;
    // A surface follows the mouse over its own terrain; a 3D grid over
    // anything but its own preview shapes (they move with the centre).
    if (FSurface) {
        if (APickedObject != static_cast<TGLBaseSceneObject *>(FSurface->GLTerrainRenderer()))
            return;
    } else {
        // Without this test the preview shape would be hit as soon as it lies under the mouse, and
        // the edit would follow its own surface.
        const std::vector<TGLBaseSceneObject *> shapes = FGridObject->EditPreviewShapes();
        if (!APickedObject || std::find(shapes.begin(), shapes.end(), APickedObject) != shapes.end())
            return;
    }
    // The point under the mouse, as the viewer last worked it out.
    const double x = editor->MouseCoordKv[0], y = editor->MouseCoordKv[1], z = editor->MouseCoordKv[2];
    TekKalvoraSettings *settings = ProjectSettings();
    if (settings) {
        // Points outside the scene are ignored in X and Y; the height is not tested. Without
        // project settings there is no limit.
        const TqmExtent &e = settings->SceneExtent();
        if (x < e.MinX() || x > e.MaxX() || y < e.MinY() || y > e.MaxY())
            return;
    }
    FGridObject->EditMoveTo(x, y, z);
}

void TfKvGridEditorForm::ViewerMouseUp(Qt::MouseButton Button, TShiftState Shift, int, int, double AEasting,
                                       double ANorthing, double AElevation, TGLBaseSceneObject *APickedObject)
{
    // Handles a click in the viewer: Ctrl places the centre, the Move tool moves the edit, and
    // Move and Apply also carries it out.
    if (Button != Qt::LeftButton || !FGridObject)
        return;
    // A 3D grid takes no click on its own preview shape.
    if (!FSurface && APickedObject && APickedObject == FGridObject->EditPreviewObject())
        return;
    const TekKvToolType tool = KalvoraGlobal() ? KalvoraGlobal()->ActiveToolType() : TekKvToolType::ttNone;
    const bool ctrl = Shift.contains(TShiftStateItem::ssCtrl);
    // Ctrl+click puts the centre on the clicked point (on a surface: a point
    // of its terrain).
    if (ctrl && (!FSurface || APickedObject == static_cast<TGLBaseSceneObject *>(FSurface->GLTerrainRenderer()))) {
        // The three fields are set silently and ValueChanged updates the preview once. The height
        // is taken for 3D grids only, since a surface edit has no centre in Z.
        const bool was = FInitializing;
        FInitializing = true;
        seCenterX->setValue(AEasting);
        seCenterY->setValue(ANorthing);
        if (Is3D())
            seCenterZ->setValue(AElevation);
        FInitializing = was;
        ValueChanged();
    }
    // With Ctrl the centre has just been set above, so the edit is not moved a second time.
    if (tool == TekKvToolType::ttGridMove && !ctrl)
        FGridObject->EditMoveTo(AEasting, ANorthing, AElevation);
    if (tool == TekKvToolType::ttGridMoveApply) {
        // A surface moves to the click and applies there; a 3D grid applies
        // where the mouse moves have put the centre.
        if (FSurface)
            FGridObject->EditMoveTo(AEasting, ANorthing, AElevation);
        // An applied edit can be undone, so the states are refreshed directly after it.
        FGridObject->EditApply();
        EnableDisable();
    }
}

// ---------------------------------------------------------------- files

void TfKvGridEditorForm::SaveSettingsToFile()
{
    if (!FGridObject)
        return;
    // A cancelled question writes nothing. The suffix is a default for names typed without one.
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Settings");
    q.NameFilters << QStringLiteral("XML File (*.xml)");
    q.DefaultSuffix = QStringLiteral("xml");
    q.Owner = this;
    if (AskFileName(q))
        FGridObject->EditGetSettings()->SaveToFile(q.FileName);
}

void TfKvGridEditorForm::LoadSettingsFromFile()
{
    if (!FGridObject)
        return;
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open Settings");
    q.NameFilters << QStringLiteral("XML File (*.xml)");
    q.Owner = this;
    if (!AskFileName(q))
        return;
    TekGridEditorSettings *s = FGridObject->EditGetSettings();
    // Loads into the settings object that is already bound, so the form's pointer to it stays
    // good. The controls are filled next, and the preview comes last, when both agree.
    s->LoadFromFile(q.FileName);
    InitControls(*s);
    FGridObject->EditUpdatePreview();
}

void TfKvGridEditorForm::BlendAdd()
{
    // The theme and its pipe or box from the vector page, the value or field
    // and the order from the Blend Multiple page.
    TekGridEditPipeMode pipe = TekGridEditPipeMode::gepmNone;
    // A button counts only if it is enabled as well as checked. For a theme that cannot be widened
    // both are disabled, and the line gets no pipe or box.
    if (rbPipe->isEnabled() && rbPipe->isChecked())
        pipe = TekGridEditPipeMode::gepmPipe;
    else if (rbBox->isEnabled() && rbBox->isChecked())
        pipe = TekGridEditPipeMode::gepmBox;
    // The line is written with the program's decimal separator, the same one ReadControls parses
    // it with.
    const QString line = TekKvGridBlendSettings::MakeLine(
        cbVectorTheme->currentText(), pipe, seVectorHoriz->value(), seVectorUp->value(), seVectorDown->value(),
        rbMultiValue->isChecked(), seMultiValue->value(), cbMultiField->currentText(), cbBlendOrder->currentText(),
        ProgramFormatSettings().DecimalSeparator);
    lbBlendMultiple->addItem(line);
    // Selecting the new line also enables the delete button, once ValueChanged has run
    // EnableDisable.
    lbBlendMultiple->setCurrentRow(lbBlendMultiple->count() - 1);
    WriteLogLine(line);
    ValueChanged();
}

void TfKvGridEditorForm::BlendDelete()
{
    const int row = lbBlendMultiple->currentRow();
    if (row >= 0) {
        // takeItem removes the entry from the list and hands it over, so it has to be deleted
        // here.
        delete lbBlendMultiple->takeItem(row);
        // The line above the deleted one is selected: after deleting row 2 that is row 1, after
        // row 0 it is row 0 again. An empty list is left without a selection.
        if (lbBlendMultiple->count() > 0)
            lbBlendMultiple->setCurrentRow(std::max(row - 1, 0));
        ValueChanged();
    }
}

namespace {

// Asks for the file of a blend list and returns false if the user cancels, with AFileName
// unchanged. The folder of the last file is offered first and stored again after a choice; without
// a registry both steps are left out.
bool AskBlendFile(QWidget *AOwner, bool ASave, QString &AFileName)
{
    const QString section = QStringLiteral("\\GeneralSettings");
    TqmRegistry *reg = ProgramRegistry();
    const QString folder = reg ? reg->GetValue(section, QStringLiteral("LastDirKvOBJ"), QString()) : QString();
    TFileNameQuestion q;
    q.Save = ASave;
    q.Title = ASave ? QStringLiteral("Save Multiblend Settings") : QStringLiteral("Load Multiblend Settings");
    q.NameFilters << QStringLiteral("CSV File (*.csv)");
    q.Directory = folder;
    q.Owner = AOwner;
    if (!AskFileName(q))
        return false;
    AFileName = q.FileName;
    // Any other ending is replaced when saving, and a missing one is added: "mix.v2.txt" becomes
    // "mix.v2.csv" and "mix" becomes "mix.csv". "MIX.CSV" stays as it is, since case is ignored. A
    // file to load keeps its name.
    if (ASave && QFileInfo(AFileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
        const QFileInfo fi(AFileName);
        AFileName = QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".csv"));
    }
    if (reg)
        reg->SetValue(section, QStringLiteral("LastDirKvOBJ"), QFileInfo(AFileName).absolutePath());
    return true;
}

} // namespace

void TfKvGridEditorForm::BlendSave()
{
    QString file;
    if (!AskBlendFile(this, true, file))
        return;
    // The lines go into the file as they stand in the list, decimal separator included.
    QStringList lines;
    for (int i = 0; i < lbBlendMultiple->count(); ++i)
        lines << lbBlendMultiple->item(i)->text();
    TekKvGridBlendSettings::SaveLines(file, lines);
}

void TfKvGridEditorForm::BlendLoad()
{
    QString file;
    if (!AskBlendFile(this, false, file))
        return;
    // The lines replace those in the list instead of being added to them. ReadControls parses them
    // later, when the settings are next read from the form.
    const QStringList lines = TekKvGridBlendSettings::LoadLines(file);
    lbBlendMultiple->clear();
    lbBlendMultiple->addItems(lines);
    ValueChanged();
}

// ---------------------------------------------------------------- installation

void InstallGridEditorForm()
{
    // The map polygon is the points digitized in the 3D view, in order.
    SetGridEditDigitizedPoints([] {
        // The points are copied as pairs of easting and northing at each call, so the caller works
        // on the polygon as it is at that moment and may keep the result.
        std::vector<std::pair<double, double>> points;
        const TqmCoords &c = SharedDigiCoords().Coords();
        for (int i = 0; i < c.Count(); ++i)
            points.emplace_back(c[i]->Easting(), c[i]->Northing());
        return points;
    });
    // Set once the points have a source. Calling the accessor also registers the probes of the
    // selection capabilities.
    GridEditorSelectionFills().MapPolygon = true;
    KvObjectEditors().Register(GridEditorWindowKey(), [](TekKvObject *AObject) -> QObject * {
        // Null tells the registry that this object has no grid editor.
        if (!dynamic_cast<IekKvGridObject *>(AObject))
            return nullptr;
        auto *form = new TfKvGridEditorForm(nullptr);
        // Closing only hides the window, so its settings and position in the session survive until
        // its owner deletes it.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Bound before it is shown, because showEvent opens the preview and reads the active tool
        // for the bound grid.
        form->SetEditedObject(AObject);
        form->show();
        // A new window does not start with a polygon or eye dropper left in the settings. It comes
        // after show, because showEvent may choose such a geometry for the active tool.
        form->SetNonPolygonGeometry();
        return form;
    });
    KvObjectEditors().Register(GridPreviewWindowKey(),
                               [](TekKvObject *) -> QObject * { return new TfKvGridEditorPreviewForm(nullptr); });
    // The viewer passes its mouse events to the session's editor window.
    TekKalvoraViewerServices &services = TekKalvoraViewerServices::Instance();
    // The provider installed before is copied, since the next line overwrites it; calling the
    // service from inside the new function would call itself without end. The old one is asked
    // first, and the grid editor answers only if it has nothing.
    auto previous = services.ActiveMouseEditor;
    services.ActiveMouseEditor = [previous]() -> IekKvMouseEditorEvents * {
        if (previous)
            if (IekKvMouseEditorEvents *e = previous())
                return e;
        // The active form may belong to another editor that takes no mouse events; the cast then
        // gives null, as does a missing editor.
        TekKalvoraEditor *editor = KalvoraEditor();
        return editor ? dynamic_cast<IekKvMouseEditorEvents *>(editor->ActiveEditorForm()) : nullptr;
    };
}
