#pragma once
// "Layer Manager": the layers of a toolbox map, topmost first, to add,
// remove, reorder and style.
#include <QDialog>

#include <functional>

class QAction;
class QListWidget;
class TGIS_Viewer;
class TkvGisLayer;

class TfTatukLayerManager : public QDialog
{
    Q_OBJECT
public:
    explicit TfTatukLayerManager(TGIS_Viewer *AGIS, QWidget *AParent = nullptr);
    ~TfTatukLayerManager() override;

    // Whether the layer may be removed here (the remove command follows it;
    // all layers may when it is not set).
    std::function<bool(TkvGisLayer *ALayer)> OnCanRemoveLayer;
    // Answers "Layer Symbology..." instead of the layer properties dialog
    // (tests); true when the layer took new settings.
    using TSymbologyHandler = std::function<bool(TkvGisLayer *ALayer)>;
    static TSymbologyHandler SetSymbologyHandler(TSymbologyHandler AHandler);
    // Disables the grid page of the layer properties for raster layers.
    bool HideGridTab = false;

    QListWidget *LayerList() const { return FList; }
    QAction *Action(const QString &AName) const;
    // The selected layer (nullptr when none).
    TkvGisLayer *SelectedLayer() const;
    void SelectLayer(const TkvGisLayer *ALayer);
    void RefreshList();
    void UpdateActions();

private:
    void AddLayer();
    void RemoveLayer();
    void MoveLayer(int ADelta);
    void LayerSymbology();

    TGIS_Viewer *FGIS;
    QListWidget *FList = nullptr;
};
