#pragma once
// The attribute windows of vector layers: "Layer Attributes" shows the table
// of a layer's features inside the viewer's extent, with a filter, and keeps
// its selected rows and the map's selected features in step; "Feature
// Attributes" shows the fields of one feature. Both edit the values only when
// allowed (the layer is editable); edits go into the layer's features and are
// written to the file with the layer's other edits.
#include "kvGis.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class TkvGisViewerWnd;

class TfTatukAttributesFeatureEditor : public QDialog, public IekGisShapeHolder
{
    Q_OBJECT
public:
    explicit TfTatukAttributesFeatureEditor(QWidget *AOwner);
    ~TfTatukAttributesFeatureEditor() override;

    // Shows the fields of the feature (nil: none).
    void ShowAttributes(TkvGisShape *AShape, TkvGisLayerVector *ALayer, TkvGisViewerWnd *AGIS);
    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool AValue);
    TkvGisShape *Shape() const { return FShape; }
    QTableWidget *ControlAttributes() const { return FTable; }
    std::function<void()> OnBeforeClose;
    // A layer that frees its features: the window forgets the one it shows.
    void ShapesFreed(const TkvGisLayerVector *ALayer) override;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void CellChanged(int ARow, int AColumn);

    QTableWidget *FTable = nullptr;
    TkvGisShape *FShape = nullptr;
    TkvGisLayerVector *FLayer = nullptr;
    TkvGisViewerWnd *FGIS = nullptr;
    bool FAllowEdit = false;
    bool FFilling = false;
};

class TfTatukAttributesDatasetEditor : public QDialog, public IekGisShapeHolder
{
    Q_OBJECT
public:
    explicit TfTatukAttributesDatasetEditor(QWidget *AOwner);
    ~TfTatukAttributesDatasetEditor() override;

    // Shows the layer's features inside the viewer's extent (nil: nothing).
    void ShowAttributes(TkvGisLayerVector *ALayer, TkvGisViewerWnd *AGIS, bool ASelectAllowed);
    // Marks the rows of those features.
    void SelectShapes(const std::vector<std::int64_t> &AUIDs);
    void SetAllowEdit(bool AValue);
    bool AllowEdit() const { return FAllowEdit; }
    TkvGisLayerVector *LayerVector() const { return FLayerVector; }
    // The last feature selected from the grid.
    TkvGisShape *SelectedShape() const { return FSelectedShape; }
    QTableWidget *Grid() const { return FGrid; }
    QLineEdit *FilterEdit() const { return FFilterEdit; }
    QCheckBox *FilterBox() const { return FFilterBox; }
    // "Select All" and "Filter: All Selected Shapes" of the grid's popup.
    void SelectAll();
    void FilterSelected();

    std::function<void()> OnBeforeClose;
    std::function<void()> OnShapesSelected;
    // A layer that frees its features: the table is filled again.
    void ShapesFreed(const TkvGisLayerVector *ALayer) override;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    struct TCondition
    {
        int Field = -1; // -1: GIS_UID, -2: GIS_SELECTED, else the layer's field
        QString Op;
        QString Value;
    };
    void Fill();
    bool ParseFilter(const QString &AText, TCondition &ACondition) const;
    bool Passes(const TkvGisShape &AShape, const TCondition &ACondition) const;
    void FilterToggled(bool AOn);
    void StoreColumnWidths();
    void RestoreColumnWidths();
    void UpdateShapesFromGrid();
    void CellChanged(int ARow, int AColumn);

    QTableWidget *FGrid = nullptr;
    QLineEdit *FFilterEdit = nullptr;
    QCheckBox *FFilterBox = nullptr;
    TkvGisLayerVector *FLayerVector = nullptr;
    TkvGisViewerWnd *FGIS = nullptr;
    TkvGisShape *FSelectedShape = nullptr;
    QString FOrigCaption;
    bool FSelectAllowed = false;
    bool FIsSelecting = false;
    bool FAllowEdit = false;
    bool FFilling = false;
};

// "Select Vector Layer Field": the fields of a vector layer to pick one from
// (modal). After OK, FieldInfo is the chosen field (nil when none is selected).
class TfTatukSelectField : public QDialog
{
    Q_OBJECT
public:
    explicit TfTatukSelectField(QWidget *AOwner);
    ~TfTatukSelectField() override;
    void SetLayerVector(TkvGisLayerVector *ALayer) { FLayerVector = ALayer; }
    const TkvGisField *FieldInfo() const;
    QListWidget *Fields() const { return FFields; }

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TkvGisLayerVector *FLayerVector = nullptr;
    QListWidget *FFields = nullptr;
};

// The key of an attribute window's settings (placement, column widths) below
// the shared root: "\" + the program file's name + "\" + the form's name.
QString TatukAttributeFormKey(const QWidget *AForm);
// The registry of the attribute windows' settings.
QString TatukAttributeRegistryRoot();

// The text a field value is shown and edited as, and the value a text gives
// for the field's type (invalid when the text is no value of that type).
QString TatukAttributeText(const QVariant &AValue, TkvGisFieldType AType);
QVariant TatukAttributeValue(const QString &AText, TkvGisFieldType AType, bool *AOk = nullptr);
