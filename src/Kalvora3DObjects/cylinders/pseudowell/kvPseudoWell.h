#pragma once
// The pseudo well: a vertical cylinder the user drags by a handle on its top
// and reads out in a chart window. At the well's easting and northing, between
// its MinZ and MaxZ, the chart shows one column per chosen 3D grid (the node
// values as coloured blocks) and one dashed line per chosen surface at the
// surface's elevation. The choices are kept per object UID and saved with the
// project.
#include "kvColor.h"
#include "kvCylinders.h"

#include <QPointer>
#include <QStringList>

#include <osg/Vec3d>

#include <functional>
#include <vector>

class TekKvGrid3D;
class TekKvSurface;
class TekKvObject;

// ---------------------------------------------------------------- the chart's content

// One coloured block of a column (chart units: column index across, elevation up).
struct TekKvPseudoWellChartBlock
{
    double Left = 0, Right = 0, Bottom = 0, Top = 0;
    TColor Color = 0;
};

struct TekKvPseudoWellChartColumn
{
    QString Title;
    double Position = 0; // the column index, where its label stands
    std::vector<TekKvPseudoWellChartBlock> Blocks;
};

// A dashed horizontal line at a surface's elevation, from 0 to the last column index.
struct TekKvPseudoWellChartLine
{
    QString Title;
    double Value = 0;
    TColor Color = 0;
};

// What the chart window is given before each showing. The object lists are
// valid only while the chart is built.
struct TekKvPseudoWellChartInput
{
    double MinZ = 0, MaxZ = 0, Easting = 0, Northing = 0;
    int BarWidth = 6;
    std::vector<TekKvGrid3D *> Grids3DList;
    std::vector<bool> Grids3DCheckedList;
    std::vector<TekKvSurface *> Grids2DList;
    std::vector<bool> Grids2DCheckedList;
    // Plain groups that hold solid layers (IsSolidLayerModel).
    std::vector<TekKvObject *> LayerModelsList;
    std::vector<bool> LayerModelsCheckedList;
};

// A solid-layer model: an object of the plain group class with at least one
// solid layer among its children.
bool IsSolidLayerModel(const TekKvObject *AObject);

struct TekKvPseudoWellChartContent
{
    double MinZ = 0, MaxZ = 0;
    QString BottomTitle; // "(easting; northing)", truncated to integers
    std::vector<TekKvPseudoWellChartColumn> Columns;
    std::vector<TekKvPseudoWellChartLine> Lines;
    double BottomMaximum = 1; // one past the last column index
    bool GridColumnDrawn = false;
    // No surface line: the left axis gets one empty label far below, so it shows no numbers.
    bool EmptyLinePlaceholder = true;
    // An empty column series with an empty label at 1.
    bool EmptyColumnPlaceholder = true;
};

// The columns and lines of the chart for the checked objects of AInput.
TekKvPseudoWellChartContent BuildPseudoWellChart(const TekKvPseudoWellChartInput &AInput);

// ---------------------------------------------------------------- windows of the well

// The chart window as the well sees it (made by the factory the program installs).
class IekKvPseudoWellChartWindow
{
public:
    // Keeps the input for the next showing, which builds the chart.
    virtual void SetChartInput(const TekKvPseudoWellChartInput &AInput) = 0;

protected:
    ~IekKvPseudoWellChartWindow() = default;
};

// The well's property form: fills its controls from the well again.
class IekKvPseudoWellEditor
{
public:
    virtual void InitControls() = 0;

protected:
    ~IekKvPseudoWellEditor() = default;
};

// ---------------------------------------------------------------- the handle

// The drag handle on top of the well: the 3D mouse tools may drag it.
class TekKvPseudoWellHandle : public TekGLSphere
{
public:
    explicit TekKvPseudoWellHandle(TComponent *AOwner = nullptr) : TekGLSphere(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TekKvPseudoWellHandle"); }
    bool MouseMovable() override { return true; }
};

// ---------------------------------------------------------------- the well

class TekKvPseudoWell : public TekKvCylinderZ
{
public:
    explicit TekKvPseudoWell(TComponent *AOwner = nullptr);
    ~TekKvPseudoWell() override;
    QString ClassName() const override { return QStringLiteral("TekKvPseudoWell"); }

    bool HandlesVisible() const { return FHandlesVisible; }
    void SetHandlesVisible(bool AValue);
    double HandlesSize() const { return FHandlesSize; }
    void SetHandlesSize(double AValue);
    int BarWidth = 6;

    // UIDs of the objects offered last time and whether each is shown; the
    // two lists of a pair run in parallel.
    QStringList List3DGridsUID;
    std::vector<bool> ListChecked3DGrids;
    QStringList List2DGridsUID;
    std::vector<bool> ListChecked2DGrids;
    // Kept and saved as read; solid-layer models are not offered by this version.
    QStringList ListSLayersUID;
    std::vector<bool> ListCheckedSLayers;
    // Set by a creator while it shows the first chart: every object found is
    // then shown and the lists are filled from it.
    bool IsFirstTimeCreated = false;

    TGLDummyCube *GLHandles() const { return FGLHandles; }
    TekKvPseudoWellHandle *Handle() const;
    QObject *WellsChart() const { return FWellsChart.data(); }

    // The objects the chart offers now (enabled 3D grids and surfaces, from
    // the last scene object to the first) with their checks.
    TekKvPseudoWellChartInput CollectChartInput();
    // The stored check of an object (first match of its UID text); false when absent.
    static bool LookupCheck(const QString &AUID, const QStringList &AUIDs, const std::vector<bool> &AChecks);

    // Closes the chart window, gives it the well's data and the objects on
    // offer, and shows it again (which builds the chart).
    void ShowOrUpdateChart() override;
    void SetFirstTimeCreated(bool AValue) override { IsFirstTimeCreated = AValue; }
    void SetMinMaxZ(double AMinZ, double AMaxZ) override;
    // Rebuilds the handle on top of the cylinder.
    void UpdateHandle();

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    QObject *CreateEditor() override;
    void CylinderMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;

    // ---- dragging the handle (the drag plane is the horizontal scene plane at the cylinder top) ----
    void HandleMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void HandleMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y);
    virtual void HandleMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);

    // The chart window and the property form of a well are the editor
    // registry's (the chart under ChartEditorKey(), a window of the class).
    static QString ChartEditorKey();

private:
    double DragPlaneSceneY() const;
    QObject *EnsureChart();

    bool FHandlesVisible = true;
    double FHandlesSize = 50;
    TGLDummyCube *FGLHandles = nullptr;
    osg::Vec3d FLastDragPoint;
    QPointer<QObject> FWellsChart;
};

// "a;b;" -> {"a", "b"}: only entries closed by ";" count.
QStringList SplitPseudoWellList(const QString &AText);
// A Boolean text: a number (0 is false) or "True"/"False"; anything else is false.
bool PseudoWellCheckFromText(const QString &AText);

void RegisterPseudoWellKvObjectClasses();
