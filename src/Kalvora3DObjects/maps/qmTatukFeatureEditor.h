#pragma once
// The "Feature Editor": the vertices of one feature of an editable vector
// layer typed, edited, imported from and exported to a CSV file part by part,
// or a new feature of the layer's default type made from typed coordinates.
// It works on its own copy of the vertices and writes them into the feature
// only on "Apply" ("Create" for a new feature).
#include "kvGis.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;
class QTableWidget;
class TkvGisViewerWnd;

// The vertices of one part being edited.
using TqmTmpPart = std::vector<TkvGisPoint>;
using TqmTmpParts = std::vector<TqmTmpPart>;

class TfTatukFeatureEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfTatukFeatureEditor(QWidget *AOwner);
    ~TfTatukFeatureEditor() override;

    void SetGIS(TkvGisViewerWnd *AGIS) { FGIS = AGIS; }
    void SetLayerVector(TkvGisLayerVector *ALayer) { FLayerVector = ALayer; }
    void SetShape(TkvGisShape *AShape) { FShape = AShape; }
    // The edited or created feature (nil when "Create" was never pressed).
    TkvGisShape *Shape() const { return FShape; }

    QListWidget *Parts() const { return FParts; }
    QTableWidget *Vertexes() const { return FGrid; }
    const TqmTmpParts &TmpParts() const { return FTmpParts; }

    // The buttons' work.
    void AddPart();
    void DeletePart();
    void AddVertex();
    void InsertVertex();
    void DeleteVertex();
    void ImportCsv();
    void ExportCsv();
    void ApplyCreate();
    // Shows the part clicked in the list (after storing the grid).
    void PartClicked(int AIndex);

    // The vertex CSV: "X;Y" then one "x;y" line per vertex, "." as decimal sign.
    static QString VertexCsv(const TqmTmpPart &APart);
    // Reads a vertex CSV (the first line is the header); false at the first
    // line that is no vertex (the vertices before it are kept).
    static bool ReadVertexCsv(const QString &AText, TqmTmpPart &APart);

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void LoadParts();
    void FillPartList();
    void ShowPart(int AIndex);
    bool CheckGrid();
    bool StoreGrid();
    // The number in a grid cell: the full value of a shown vertex while its
    // cell still shows it, else the typed text (user's locale).
    bool CellValue(int ARow, int ACol, double &AValue) const;
    void UpdateCaption();
    TkvGisShapeType ShapeType() const;

    TkvGisViewerWnd *FGIS = nullptr;
    TkvGisLayerVector *FLayerVector = nullptr;
    TkvGisShape *FShape = nullptr;
    TqmTmpParts FTmpParts;
    int FOldPartIndex = -1;
    bool FShown = false;
    QListWidget *FParts = nullptr;
    QTableWidget *FGrid = nullptr;
    QPushButton *FAddPart = nullptr;
    QPushButton *FDeletePart = nullptr;
    QPushButton *FApply = nullptr;
};
