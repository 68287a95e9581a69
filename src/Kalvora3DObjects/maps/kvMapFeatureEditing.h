#pragma once
// Feature editing in a map window: the layer chosen in the feature-editor
// toolbar's combo, selecting a feature and taking it into the viewer's editor,
// adding features with the mouse or from typed coordinates, undo, redo,
// cancelling the changes to a feature, reversing its winding, deleting it, and
// the two attribute windows (the layer's table and the selected feature's
// fields) kept in step with the selection. Edits change the layer's shapes
// only; the file behind the layer is written by Save Edits (or after asking).
#include "kvGis.h"
#include "qmTatukAttributes.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QComboBox;
class QEvent;
class TfKvMapWindow;
class TekKvMapLayer;
class TekKvXYZPoints;

class TekKvMapFeatureEditing : public QObject, public IekGisShapeHolder
{
    Q_OBJECT
public:
    explicit TekKvMapFeatureEditing(TfKvMapWindow *AWindow);
    ~TekKvMapFeatureEditing() override;

    // The window's commands (actions by object name) and the layer combo.
    void CreateActions();
    QComboBox *LayerCombo() const { return FCombo; }
    // Refills the combo from the viewer's vector layers (keeps the choice).
    void UpdateLayerCombo();
    // The enabled states of the commands (part of the window's states).
    void UpdateActionStates();
    // Pointer input of the viewer; true when the event was taken.
    bool Filter(QEvent *AEvent);
    // A click selected (or deselected) a shape of some layer.
    void ShapeSelected(TkvGisShape *AShape, TkvGisLayerVector *ALayer);
    // Features were selected by box or circle: no feature is the clicked one;
    // the feature window shows nothing unless Ctrl added to the selection, and
    // the layer window follows.
    void SelectionChanged(bool AAdded);

    TkvGisLayerVector *SelectedLayer() const { return FSelectedLayer; }
    TkvGisShape *SelectedShape() const { return FSelectedShape; }
    TkvGisShape *EditedShape() const { return FEditedShape; }
    // Chooses the layer in the combo ("(none)" for nil), as the user does.
    void SelectLayer(TkvGisLayerVector *ALayer);
    // The layer manager's attribute table command: the layer window on the layer.
    void ShowAttributes(TkvGisLayerVector *ALayer);
    void CloseAttributeEditors();
    TfTatukAttributesFeatureEditor *FeatureWindow() const { return FAttrEditorFeature; }
    TfTatukAttributesDatasetEditor *DatasetWindow() const { return FAttrEditorDataset; }
    // A point set's edit session starts: the combo shows the set's layer
    // ("(none)" when the map has none); the chosen layer follows at the
    // combo's next choice or refill.
    void SelectComboLayerOfObject(const TekKvXYZPoints *APoints);
    // Ends an edit in progress (before the layer is saved).
    void StopEditing();
    void ShapesFreed(const TkvGisLayerVector *ALayer) override;
    // "Create Objects From Selection...": profiles from the selected lines or
    // regions from the selected polygons of the chosen layer, one object per
    // part, through the dialog of digitized objects.
    void CreateObjectsFromSelection();

private:
    QAction *Act(const char *AName) const;
    // The first selected live feature of the chosen layer; nil when none.
    const TkvGisShape *FirstSelectedShape() const;
    TekKvMapLayer *MapLayerOf(TkvGisLayerVector *ALayer) const;
    bool IsLocked() const;
    bool IsEditable() const;
    bool CanEditLayer(TkvGisLayerVector *ALayer);
    void LayerChosen();
    void StartEditShape(TkvGisShape *AShape, int APart);
    void EndEditShape(TkvGisShape *AShape);
    void DeleteEditedShape();
    void EditFeatureVertices();
    void ShowFeatureAttributes(TkvGisShape *AShape);
    void ShowLayerAttributes();
    void ToggleFeatureWindow(bool AOn);
    void ToggleDatasetWindow(bool AOn);
    void ReportReadOnly();
    // The scene's sky domes stay hidden while the layer window is open.
    void HideSkyDomes();
    void ShowSkyDomes();

    TfKvMapWindow *FWindow;
    QComboBox *FCombo = nullptr;
    TkvGisLayerVector *FSelectedLayer = nullptr;
    TkvGisShape *FSelectedShape = nullptr;
    TkvGisShape *FEditedShape = nullptr;
    bool FAddShape = false;
    bool FIsAddingShape = false;
    bool FDoubleClicked = false;
    bool FOldHandlesVisible = true;
    bool FFillingCombo = false;
    QPointer<TfTatukAttributesFeatureEditor> FAttrEditorFeature;
    QPointer<TfTatukAttributesDatasetEditor> FAttrEditorDataset;
};
