#pragma once
// The toolbox window: the items grouped by category in a check list, the
// actions enabled by what is selected, and the files tools write taken back
// into the list.
#include "ekToolboxHandOver.h"
#include "ekToolboxItems.h"
#include "kvGis.h"
#include "qmHelp.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QPainter;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QSplitter;
class TkvGisViewerWnd;
class TekKalvoraInterpolation;
class TekKvObject;
class TekKvObjects;
class TqmColorScale;
class TqmSymbols;

class TfKalvoraToolBox : public QMainWindow, public IToolboxItemList
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBox(QWidget *AParent = nullptr);
    ~TfKalvoraToolBox() override;

    // The handed-over scene objects (owned) and sources.
    TekKvObjects *KvObjects() const { return FKvObjects.get(); }
    QList<TToolboxSource> &Sources() { return FSources; }
    // The handed-over sources as source objects: what the Source Manager
    // dialog of "Add Files From Source Manager..." offers.
    TekKalvoraSourceManager *SourceManager() const { return FSourceManager.get(); }
    void SetSourceManager(std::shared_ptr<TekKalvoraSourceManager> AManager);

    // Counts what the hand-over offers, rebuilds the list and the actions
    // (what showing the window does).
    void PrepareShow();
    // Shows the window and waits until it is closed.
    void ShowModal();

    TekToolboxItem *AddFile(const QString &AFileName, bool AReturnExisting);
    void AddKvObject(TekKvObject *AObject);
    // What "Add Files From Source Manager..." does with the chosen sources.
    void AddSourceFiles(const QList<TToolboxSource> &ASources);
    void RemoveSelectedItems();
    void RefreshItemList();
    void UpdateSelection();
    void UpdateActions();
    // Opens the "Grid Math" (AMath) or the "Adjust Grid Difference" dialog for the first two selected grids.
    void RunTwoGridTool(bool AMath);
    void FileSaved(TekToolboxItem *ToolboxItem, const QString &AFileName);
    // Frees the node values of every grid item (their headers stay).
    void UnloadGrids();
    void FileHide(TekToolboxItem *ToolboxItem, const QString &AFileName);

    // The list rows: header rows carry no item.
    QListWidget *ItemList() const { return FListBox; }
    TekToolboxItem *RowItem(int ARow) const;
    QAction *Action(const QString &AName) const;
    // Opens the memory monitor window (one at a time), refreshed by the status timer.
    void ShowMemoryMonitor();
    const TekToolboxItems &SelectedItems() const { return *FSelectedItems; }
    TGIS_Viewer &Map() { return *FGIS; }
    // The map pane: the canvas that draws the layers of the shown items.
    TkvGisViewerWnd *MapCanvas() const { return FMapPane; }
    // The text beside the list that describes the selected items.
    QString DetailsText() const;
    // The points of the digitizer tool, in click order.
    const std::vector<TkvGisPoint> &DigitizedPoints() const { return FDigiCoords; }
    // The lines of the digitizer's text block ("Length: ", "Count:  ", the points).
    QStringList DigitizedPointsText() const;

    // Help pages from "HelpIds.txt" (context number = address) in AFolder;
    // F1 on any window opens the page of its form.
    void InitHelpIds(const QString &AFolder);
    // The page of a help context, else that of the toolbox window (10308).
    QString HelpURL(int AHelpContext) const;
    void ApplicationHelp(int AHelpContext);

    // IToolboxItemList
    bool RowSelected(int ARow) const override;
    void SetRowSelected(int ARow, bool AValue) override;
    bool RowChecked(int ARow) const override;
    void SetRowChecked(int ARow, bool AValue) override;

    int FSelCountGrid2D = 0, FSelCountJupiter = 0, FSelCountGrid3D = 0, FSelCountGridTatuk = 0, FSelCountCSV = 0,
        FSelCountRegion = 0, FSelCountProfile = 0, FSelCountGeometry = 0, FSelCountINF = 0, FSelCountNFO = 0,
        FSelCountFloating = 0, FSelCountDiscrete = 0;
    bool FRefreshBlocked = false;

    // The tool tip of a command that waits for a selection: what to select,
    // and that the highlighted rows count, not the checked ones.
    static QString SelectionTip(const QString &AWhat);

    // Appends the map's visible extent to the extent history (dropping the
    // extents after the current position).
    void AddExtentToHistory();
    // Whether the layer manager may remove the layer: not when an item of the
    // list shows it (items are switched off in the list).
    bool CanRemoveLayer(const TkvGisLayer *ALayer) const;
    // The interpolation wizard in toolbox mode on the selected text files.
    void RunInterpolation();
    // The interpolation settings of the toolbox: read from "~Toolbox.xml" in
    // the toolbox temporary folder when the window is made, written there
    // when it is destroyed.
    TekKalvoraInterpolation *Interpolation() const { return FInterpolation.get(); }
    QString InterpolationSettingsFile() const;
    // The probe-log import of the selected INF (ANfo false) or NFO items.
    void RunProbeImport(bool ANfo);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    // Tool dialogs and editors of this window open wholly on the screen.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    struct Category;
    // The probe-log editors and import (ekKalvoraToolBoxProbe.cpp).
    void InstallProbeForms();
    void UninstallProbeForms();
    // "Interpolate..." (ekKalvoraToolBoxInterpolate.cpp).
    void InstallInterpolationLaunch();
    void UninstallInterpolationLaunch();
    // The "Map" menu, its tool bar and the canvas pop-up (ekKalvoraToolBoxMap.cpp).
    void CreateMapActions();
    void UpdateProbeAndMapActions();
    // Draws the digitized points, their polyline and the text block of
    // length, count and coordinates on the map.
    void DrawDigitizedPoints(QPainter &APainter) const;
    void SaveDigitizedPoints();
    std::vector<TkvGisExtent> FExtentHistory;
    int FExtentHistoryPos = -1;
    std::vector<TkvGisPoint> FDigiCoords;
    bool FDigitizing = false;
    QPointer<QWidget> FMemoryMonitor;
    void CreateActions();
    void AddFilesDialog();
    void AddSourcesDialog();
    void AddObjectsDialog(bool ARegions);
    void ShowSelectedLayers(bool AShow);
    void UpdateDetails();
    // The frames of the selected grids, drawn over the map's layers.
    void DrawSelectedGridExtents(QPainter &APainter) const;
    // Colour scale and symbols applied to the grid items' layers.
    void RecolorGridLayer(TekToolboxItemGrid *AItem);
    void ItemsColorScaleApply();
    void ItemsSymbolsApply();

    std::vector<Category> FCategories;
    std::unique_ptr<TekToolboxItems> FSelectedItems;
    TekToolboxItem *FSelectedItem = nullptr;
    std::unique_ptr<TekKvObjects> FKvObjects;
    QList<TToolboxSource> FSources;
    std::shared_ptr<TekKalvoraSourceManager> FSourceManager;
    int FAvailableSource = 0, FAvailableRegion = 0, FAvailableProfile = 0;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TqmSymbols> FSymbols;
    QListWidget *FListBox = nullptr;
    QSplitter *FSplitter = nullptr;
    TkvGisViewerWnd *FMapPane = nullptr;
    // The layers of the items on the map pane's viewer (made after the pane,
    // freed before it).
    std::unique_ptr<TGIS_Viewer> FGIS;
    QPlainTextEdit *FDetails = nullptr;
    bool FRebuilding = false;
    bool FClosed = false;
    TqmHelpIds FHelpIds;
    std::unique_ptr<TekKalvoraInterpolation> FInterpolation;
};
