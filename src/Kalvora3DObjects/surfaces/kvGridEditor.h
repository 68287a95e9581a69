#pragma once
// The grid editor engine: turns the settings of one edit into the list of
// node changes for a 2D or 3D grid (the shapes ellipse, rectangle, cylinder,
// ellipsoid and box with every algorithm and the node limits), and applies
// such a list to the grid with the edge guard for grids cut out of a larger
// one, handing the applied edit to the edit log.
//
// One engine exists in the program (GridEditor()); it holds two shadow grids
// of the edited grid between the start and the end of an edit session.
#include "kvGridEditorSettings.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class TGrid;
class TGLBaseSceneObject;
class TGLMaterial;
class TekKvObject;
struct TekMultiBlendRun;

// Receives the applied edits that go into the edit log (the edit session
// manager's current log session). Takes ownership of settings and changes.
class IekGridEditLog
{
public:
    virtual ~IekGridEditLog() = default;
    virtual void AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings,
                              std::unique_ptr<TekEditNodeChanges> AEditNodeChanges, bool AUndoing, bool ARedoing) = 0;
};

class TqmSymbol;
class TqmSymbols;

// How the grid editor window drives the edited surface or 3D grid.
class IekKvGridObject
{
public:
    virtual ~IekKvGridObject() = default;
    virtual TekGridEditorSettings *EditGetSettings() = 0;
    virtual void EditSettingsChanged() = 0;
    virtual void EditUpdatePreview() = 0;
    virtual void EditShowSelection() = 0;
    virtual void EditClearSelection() = 0;
    virtual void EditApply() = 0;
    virtual void EditUndo() = 0;
    virtual void EditRedo() = 0;
    virtual void EditMoveTo(double AEasting, double ANorthing, double AElevation) = 0;
    virtual bool EditPreviewFormGetVisible() = 0;
    virtual void EditPreviewFormSetVisible(bool AVisible) = 0;
    virtual bool EditLinkedFormGetVisible() = 0;
    virtual void EditLinkedFormSetVisible(bool AVisible) = 0;
    virtual void EditSelectNodes(double AEasting, double ANorthing, double AElevation, TekKvObject *AKvObject) = 0;
    virtual void EditPickValue(double AValue) = 0;
    virtual void EditPickSymbol(const TqmSymbol *ASymbol) = 0;
    // The edited grid (a surface's or a 3D grid's); nullptr when none.
    virtual TGrid *EditGrid() { return nullptr; }
    // The name of the dataset whose file holds the edited grid; empty when none.
    virtual QString EditGridDatasetName() const { return QString(); }
    // The scene objects that show the edit's shape in the 3D view (a 3D
    // grid's sphere, box and cylinder), and the one of them shown now; the
    // window's mouse tools never take a point picked on them.
    virtual std::vector<TGLBaseSceneObject *> EditPreviewShapes() const { return {}; }
    virtual TGLBaseSceneObject *EditPreviewObject() const { return nullptr; }
};

// A discrete grid object (its values are symbol codes) that can repeat the
// edits of another grid of the same geometry with a symbol of its own. 3D
// grid objects implement it; the linked-grids window drives it.
class IekLinkedGridObject
{
public:
    virtual ~IekLinkedGridObject() = default;
    virtual bool EditIsLinked() const = 0;
    virtual void SetEditIsLinked(bool AValue) = 0;
    // The symbols offered, as (value, name), and the symbol the last edit of
    // this grid set (false when there was none).
    virtual std::vector<std::pair<int, QString>> LinkedSymbols() const = 0;
    virtual bool LastEditedSymbol(int &AValue) const = 0;
    // Repeats the edited grid's last edit on this grid with ASymbol as the
    // value (no edit-log entry).
    virtual void EditApplyLinked(int ASymbol) = 0;
    // Appends a symbol to the grid's own list and recomputes the symbols the
    // grid uses; false when the grid keeps no list of its own.
    virtual bool AddLinkedSymbol(const TqmSymbol & /*ASymbol*/) { return false; }
    // The grid's own symbol list (colours and legend texts for the symbol
    // lists of the linked-grids window); null when the grid keeps none.
    virtual const TqmSymbols *LinkedSymbolList() const { return nullptr; }
};

// The grid editor window as the edited object sees it: the object takes the
// controls into its settings before every preview and apply, shows settings
// in them, and moves the centre controls. The window lives in a user-
// interface library; the program installs its maker.
class IekGridEditorWindow
{
public:
    virtual ~IekGridEditorWindow() = default;
    virtual void ReadControls(TekGridEditorSettings &ASettings) = 0;
    virtual void InitControls(const TekGridEditorSettings &ASettings) = 0;
    virtual void EnableDisable() = 0;
    virtual void SetNonPolygonGeometry() = 0;
    // Writes the centre controls without their change events.
    virtual void SetCenter(double AEasting, double ANorthing, double AElevation) = 0;
    // The window itself (freed by the edited object when its session ends).
    virtual QObject *WindowObject() = 0;
    // The preview window was closed by the user: "Preview" goes off.
    virtual void PreviewWindowClosed() {}
    // "Show Linked Grids" set from outside (the linked mode of a 3D grid
    // session ticks it, closing the linked-grids window clears it); the box
    // then shows or hides that window as a click would.
    virtual void SetShowLinkedGrids(bool /*AChecked*/) {}
};
// The small section preview of a grid edit ("Grid Tool Preview"): the nodes
// of the current change list before and after the edit, through the change
// nearest the edit centre. The edited object owns one per session.
class IekGridPreviewWindow
{
public:
    virtual ~IekGridPreviewWindow() = default;
    // The sources (not owned) and the redraw.
    virtual void SetPreviewSources(const TGrid *AGrid, const TekGridEditorSettings *ASettings,
                                   const TekEditNodeChanges *AChanges) = 0;
    virtual void UpdatePreview() = 0;
    virtual void SetPreviewVisible(bool AVisible) = 0;
    virtual bool PreviewVisible() const = 0;
    // Called when the user closes the window.
    std::function<void()> OnBeforeClose;
    // The window itself (freed by the edited object when its session ends).
    virtual QObject *WindowObject() = 0;
};
// The material of the 3D grids' edit preview shapes, as the "3D Preview
// Settings" dialog last set it (transparent aqua at start).
TGLMaterial &GridPreviewMaterial();

// The preview window is the window "TekKvObject.GridPreviewWindow" of the
// editor registry (made for no object; it implements IekGridPreviewWindow).
QString GridPreviewWindowKey();
// A new preview window, or nullptr when the program has none.
IekGridPreviewWindow *MakeGridPreviewWindow();
bool GridPreviewWindowInstalled();

// The preview window of one edit session, as the edited object keeps it:
// made when first shown, redrawn while shown, freed with the session.
class TekGridPreviewWindowHolder
{
public:
    IekGridPreviewWindow *Window() const { return FObject ? FWindow : nullptr; }
    bool Visible() const;
    // AOnClosed runs when the user closes the window.
    void SetVisible(bool AVisible, const TGrid *AGrid, const TekGridEditorSettings *ASettings,
                    const TekEditNodeChanges *AChanges, std::function<void()> AOnClosed);
    // Redraws from the sources when the window is shown.
    void Update(const TGrid *AGrid, const TekGridEditorSettings *ASettings, const TekEditNodeChanges *AChanges);
    void Free();

private:
    IekGridPreviewWindow *FWindow = nullptr;
    QPointer<QObject> FObject;
};

// The grid editor window is the window "TekKvObject.GridEditorWindow" of the
// editor registry: made for an edited object (it implements IekKvGridObject)
// and shown, it implements IekGridEditorWindow.
QString GridEditorWindowKey();
// The window for the edited object; nullptr when the program has none.
IekGridEditorWindow *MakeGridEditorWindow(TekKvObject *AEditedObject);
// Whether the program has installed a grid editor window.
bool GridEditorWindowInstalled();

class TekKvGridEditor
{
public:
    TekKvGridEditor();
    ~TekKvGridEditor();
    TekKvGridEditor(const TekKvGridEditor &) = delete;
    TekKvGridEditor &operator=(const TekKvGridEditor &) = delete;

    std::vector<TekKvObject *> &LinkedGrids() { return FLinkedGrids; }
    bool OnOffGridFilled() const { return FOnOffGridFilled; }
    void SetOnOffGridFilled(bool AValue) { FOnOffGridFilled = AValue; }
    int SampleFactor() const { return FSampleFactor; }
    void SetSampleFactor(int AValue) { FSampleFactor = AValue; }

    void InitShadowGrids(const TGrid &AGrid);
    void UpdateOrigGrid(const TGrid &AGrid);
    void FreeShadowGrids();
    TGrid *OrigGrid() const { return FOrigGrid.get(); }
    TGrid *OnOffGrid() const { return FOnOffGrid.get(); }

    // Clears the list and fills it with the changes of the settings' shape.
    // Geometries that need a selection (polygons, eye dropper, vector theme,
    // 3D grid) leave the list empty here.
    void FillEditNodeChanges(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                             TekEditNodeChanges &AEditNodeChanges);

    // Writes the changes into the grid. Returns false when the user declined
    // the edge question (grid unchanged, nothing logged). With AAddToLog the
    // settings and the changes go to ALog (when given); otherwise they are
    // released.
    bool ApplyEditNodeChanges(TGrid &AGrid, std::unique_ptr<TekGridEditorSettings> ASettings,
                              std::unique_ptr<TekEditNodeChanges> AEditNodeChanges, bool AUndoing, bool ARedoing,
                              bool AAddToLog, IekGridEditLog *ALog = nullptr);

    // Blend Multiple (kvGridEditorFills*.cpp): asks for the run parameters
    // (false and an empty list when cancelled), marks the nodes of every
    // blend row with the vector fill and blends the rows' features into the
    // nodes on worker threads. The second form runs with given parameters.
    bool BlendMultiFillEditNodeChanges(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                       TekEditNodeChanges &AEditNodeChanges);
    void BlendMultiFillEditNodeChanges(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                       TekEditNodeChanges &AEditNodeChanges, const TekMultiBlendRun &ARun);

    // The centre node of a position on an axis: the nearest node (rounded).
    static int CenterIndex(double ACenter, double AMin, double ASpacing);
    static bool EdgeNodeEditable(const TGrid &AGrid, const TekEditNodeChange &AChange);

private:
    // The selection fills (polygons, eye dropper, vector theme, 3D grid).
    void FillSelection(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                       TekEditNodeChanges &AEditNodeChanges);
    void FillVector(const TGrid &AGrid, const TekGridEditorSettings &ASettings, TekEditNodeChanges &AEditNodeChanges);
    void FillPolyHori(const TGrid &AGrid, const TekGridEditorSettings &ASettings, TekEditNodeChanges &AEditNodeChanges);
    void FillPolyVert(const TGrid &AGrid, const TekGridEditorSettings &ASettings, TekEditNodeChanges &AEditNodeChanges);
    void FillEyeDropper(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                        TekEditNodeChanges &AEditNodeChanges);
    void Fill3DGrid(const TGrid &AGrid, const TekGridEditorSettings &ASettings, TekEditNodeChanges &AEditNodeChanges);
    // Makes the on/off grid when it is missing or has another geometry.
    TGrid &EnsureOnOffGrid(const TGrid &AGrid);

    std::unique_ptr<TGrid> FOrigGrid;
    std::unique_ptr<TGrid> FOnOffGrid;
    std::vector<TekKvObject *> FLinkedGrids;
    bool FOnOffGridFilled = false;
    int FSampleFactor = 3;
    bool FMarkOnly = false; // the vector fill marks FOnOffGrid without listing changes
    // Work buffers of the fills, kept between fills (the preview refills on
    // every mouse move).
    std::vector<std::uint8_t> FMask;
    std::vector<std::int64_t> FRowCounts;
};

// The program's engine (made on first use).
TekKvGridEditor *GridEditor();
