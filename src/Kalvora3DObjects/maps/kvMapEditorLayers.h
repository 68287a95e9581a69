#pragma once
// The layer manager of a map: the layers in drawing order and in their legend
// groups, with their visibility, order, symbology, names, refreshing, export
// and removal. One per map window, not modal; the map window forgets it when
// it closes.
#include <QDialog>

#include <functional>

class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TekKvMap;
class TekKvMapLayer;
class TkvGisLayer;

class TfKvMapEditorLayers : public QDialog
{
    Q_OBJECT
public:
    TfKvMapEditorLayers(TekKvMap *AKvMap, QWidget *AParent);
    ~TfKvMapEditorLayers() override;

    // Answers the name prompts (rename, new group) instead of the input box
    // (tests, batch runs); false means Cancel.
    using TInputBoxHandler = std::function<bool(const QString &ACaption, const QString &APrompt, QString &AValue)>;
    static TInputBoxHandler SetInputBoxHandler(TInputBoxHandler AHandler);
    // Runs the symbology dialog on a layer instead of showing it (tests);
    // true when the layer took new settings.
    using TSymbologyHandler = std::function<bool(TkvGisLayer *ALayer)>;
    static TSymbologyHandler SetSymbologyHandler(TSymbologyHandler AHandler);

    TekKvMap *KvMap() const { return FKvMap; }
    QAction *Action(const QString &AName) const;
    QTabWidget *Pages() const { return FPages; }
    // "Layer Order": the layers, topmost first; "Layer Groups": the groups and their layers.
    QTreeWidget *LayerList() const { return FLayerList; }
    QTreeWidget *GroupList() const { return FGroupList; }

    // The selection of the page shown: the GIS layer and the map layer that
    // wraps it, or a group (on "Layer Groups").
    TkvGisLayer *SelectedGisLayer() const;
    TekKvMapLayer *SelectedLayer() const;
    QString SelectedGroup() const;
    // Selects the layer on the page shown.
    void SelectLayer(const TekKvMapLayer *ALayer);
    void SelectGroup(const QString &AName);

    // Fills both lists from the viewer and keeps the selection.
    void RefreshLists();
    void UpdateActions();

signals:
    // Layers were added, removed, renamed, reordered, regrouped or restyled.
    void LayersChanged();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    QAction *MakeAction(const QString &AName, const QString &ACaption, const QString &AHint);
    void Disable(const QString &AName, const QString &ANeed);
    QTreeWidget *ActiveList() const;
    void Changed();
    void ListItemChanged(QTreeWidgetItem *AItem);
    void LayerSymbology();
    void AddLayer();
    void RemoveLayer();
    void MoveLayer(int ADelta);
    void RefreshLayer();
    void LayerProperties();
    void LayerData();
    void ShowLegend();
    void RenameLayer();
    void ExportLayer();
    void AddGroup();
    void DeleteGroup();

    TekKvMap *FKvMap;
    QTabWidget *FPages = nullptr;
    QTreeWidget *FLayerList = nullptr;
    QTreeWidget *FGroupList = nullptr;
    bool FInitializing = false;
    QString FOrigCaption;
};
