#pragma once
// The window of one profile: the main chart along the profile, the
// orthogonal chart across it at the slider's position, the two top plots
// above them, tool bars, actions and the two context menus. The profile makes
// it through the factory this library installs and tells it about changes in
// the scene.
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileChart.h"
#include "kvProfileNavigation.h"
#include "kvToolBase.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <map>

class QAction;
class QMenu;
class QSlider;
class QScrollArea;
class QSplitter;
class QToolBar;
class QWidget;

class TfKvFenceProfileWindow : public QMainWindow, public IekKvProfileWindow, public IekEditorForm
{
    Q_OBJECT
public:
    explicit TfKvFenceProfileWindow(TekKvFenceProfile *AProfile, QWidget *AParent = nullptr);
    ~TfKvFenceProfileWindow() override;

    TekKvFenceProfile *Profile() const { return FProfile; }
    TekKvFenceProfileChart *Chart1() const { return FChart1; }
    TekKvFenceProfileChart *Chart2() const { return FChart2; }
    TqmCustomChart *TopPlotChartLeft() const { return FTopPlotChartLeft; }
    TqmCustomChart *TopPlotChartRight() const { return FTopPlotChartRight; }
    // The chart the object commands act on.
    TekKvFenceProfileChart *ClickedChart() const { return FClickedChart; }
    void SetClickedChart(TekKvFenceProfileChart *AChart) { FClickedChart = AChart; }
    QAction *Action(const QString &AName) const;

    // Updates the state of every action.
    void EnableDisable();
    void UpdateSlider();
    // Sizes the main chart for the profile's fixed vertical scale (pixels per
    // unit of elevation and vertical exaggeration); the window then scrolls.
    void UpdateFixedScale();
    QWidget *MainChartPanel() const { return FPChart1; }
    // One step of a movable profile; false when the profile cannot move.
    bool Navigate(TekKvProfileNaviType AType);
    void RefreshTopPlot();

    // ---- what the profile tells ----
    void ProfileObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ProfileObjectChanged(TekKvObject *AKvObject) override;
    void ProfileObjectDeleting(TekKvObject *AKvObject) override;
    void ProfileObjectVisibleChanged(TekKvObject *AKvObject) override;
    void RefreshProfileWindow() override;
    bool MainChartPixel(double AFencePos, double AElevation, double &X, double &Y) override;
    void RepaintMainChart() override;
    bool MainChartAxisRange(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY) override;
    int DigitizedPointCount(bool AOrtho) const override;
    void ProfileChartSettingsChanged() override;
    void ProfileFixedScaleChanged() override { UpdateFixedScale(); }

    // ---- what the edit session tells ----
    void EditorStarting(TekKvObject *AEditedObject) override;
    void EditorStopping(TekKvObject *AEditedObject) override;
    // The marks of the cursor and elevation of other views are drawn by the
    // chart's own drawing, which comes later.
    void CursorMoved(QObject *, double, double, double, bool) override {}
    void ElevationMoved(QObject *, double) override {}
    void ProfileAction(TekKvFenceProfile *, TekKvProfileAction) override {}

    // Gives both charts the chart tool of the program's active tool.
    void ApplyTool(TekKvToolType ATool);

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    QAction *AddAction(const QString &AName, const QString &ACaption, std::function<void()> AWork = {});
    // An action whose work lies in a part of the program not built yet.
    QAction *AddLater(const QString &AName, const QString &ACaption, const QString &AReason);
    void BuildActions();
    // "Annotation Draw": a note drawn over the picture of the main chart.
    void DrawNote();
    void BuildLayout();
    void BuildMenus();
    void SetChartTool(TqmChartTool ATool, const QString &AActionName);
    void HandleMessage(unsigned AMsg, quintptr AWParam);
    void ShowContextMenu(TekKvFenceProfileChart *AChart, QMenu *AMenu, const QPoint &APos);
    TekKvProfileSeries *ClickedBuilder() const;
    QString SettingsKey() const;

    TekKvFenceProfile *FProfile;
    TekKvFenceProfileChart *FChart1 = nullptr;
    TekKvFenceProfileChart *FChart2 = nullptr;
    TqmCustomChart *FTopPlotChartLeft = nullptr;
    TqmCustomChart *FTopPlotChartRight = nullptr;
    TekKvFenceProfileChart *FClickedChart = nullptr;
    QWidget *FTopPlot = nullptr;
    QWidget *FPChart1 = nullptr;
    QWidget *FPChart2 = nullptr;
    QScrollArea *FScrollBox = nullptr;
    QSlider *FOrthoSlider = nullptr;
    QSplitter *FMainSplitter = nullptr;
    QSplitter *FChartSplitter = nullptr;
    QMenu *FPumChart1 = nullptr;
    QMenu *FPumChart2 = nullptr;
    QMenu *FNavigateMenu = nullptr;
    QToolBar *FNavigateBar = nullptr;
    std::map<QString, QAction *> FActions;
    std::map<QString, QString> FLater;
    QTimer FOrthoTimer;
};
