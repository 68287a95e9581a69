/*
 * Declares a dialog that owns its list of input items and two point lists for the preview, one for
 * the original line and one for the simplified line. The click handlers and the point lists are
 * public, so other code can start either action and read the preview without going through the
 * widgets.
 */
#pragma once
// The toolbox's "Simplify Polyline" dialog: polylines in text files thinned
// out with a distance tolerance, each written beside its input as "_simp".
#include "ekToolboxGridEngines.h"
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

class TfKalvoraToolBoxSimplifyPolyline : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxSimplifyPolyline(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxSimplifyPolyline() override;

    // Ownership stays with the dialog, so the pointer must not be deleted or kept beyond the
    // dialog's life.
    TekToolboxItems *ItemsCSV() const { return FItemsCSV.get(); }
    TOnToolboxFileEvent OnFileSaved;

    void bSketchClick();
    void bExecuteClick();
    // The preview's lines in screen points.
    const std::vector<TekPreviewPoint> &DrawOrigList() const { return FDrawOrigList; }
    const std::vector<TekPreviewPoint> &DrawSimpleList() const { return FDrawSimpleList; }

protected:
    void showEvent(QShowEvent *AEvent) override;
    // Qt calls this for objects the dialog is installed on as a filter; returning true keeps the
    // event from them.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    bool CheckSettings(bool AExecute);
    bool SimplifyFile(TekToolboxItem *AItem, bool AWrite, bool APreview);
    void RefreshButtons();
    void PaintPreview();

    std::unique_ptr<TekToolboxItems> FItemsCSV;
    // Handed out by reference, so a caller that needs the points after a later change has to copy
    // them.
    std::vector<TekPreviewPoint> FDrawOrigList, FDrawSimpleList;
    QLineEdit *eDelimiter = nullptr;
    QLineEdit *eDecimalSeparator = nullptr;
    QComboBox *cboFieldX = nullptr;
    QComboBox *cboFieldY = nullptr;
    QListWidget *lbFiles = nullptr;
    QSpinBox *sePrecision = nullptr;
    QSpinBox *sePenWidth = nullptr;
    QLabel *lOrigCount = nullptr;
    QLabel *lSimpleCount = nullptr;
    QPushButton *bSketch = nullptr;
    QWidget *pbPreview = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
