#pragma once
// "Grid Tool Preview": one section through the edited area, the node values
// before the edit (blue) and what the edit would give (red, dashed), along
// the row, the column or (3D grids) the node column through the change
// nearest the edit centre. Only the nodes of the change list are drawn.
#include "kvGridEditor.h"

#include <QDialog>

class QCPGraph;
class QRadioButton;
class TqmCustomChart;

class TfKvGridEditorPreviewForm : public QDialog, public IekGridPreviewWindow
{
    Q_OBJECT
public:
    explicit TfKvGridEditorPreviewForm(QWidget *AParent = nullptr);
    ~TfKvGridEditorPreviewForm() override;

    // ---- IekGridPreviewWindow ----
    void SetPreviewSources(const TGrid *AGrid, const TekGridEditorSettings *ASettings,
                           const TekEditNodeChanges *AChanges) override;
    void UpdatePreview() override;
    void SetPreviewVisible(bool AVisible) override { setVisible(AVisible); }
    bool PreviewVisible() const override { return isVisible(); }
    QObject *WindowObject() override { return this; }

    // The grid: "B->T" only for 3D grids (its check goes to "S->N" for a 2D grid).
    void SetGrid(const TGrid *AGrid);

    TqmCustomChart *Chart() const { return FChart; }
    QCPGraph *BeforeSeries() const { return FBefore; }
    QCPGraph *AfterSeries() const { return FAfter; }
    QRadioButton *rbEW, *rbNS, *rbBT;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    const TGrid *FGrid = nullptr;
    const TekGridEditorSettings *FSettings = nullptr;
    const TekEditNodeChanges *FChanges = nullptr;
    TqmCustomChart *FChart = nullptr;
    QCPGraph *FBefore = nullptr;
    QCPGraph *FAfter = nullptr;
};
