#pragma once
// "Export Map To File": the visible part of a map written to a bitmap file
// with its world file, its longest side at the chosen resolution.
#include <QDialog>

class QLineEdit;
class QSpinBox;
class TkvGisViewer;

class TfTatukExportMapEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfTatukExportMapEditor(TkvGisViewer *AGIS, QWidget *AParent = nullptr);
    ~TfTatukExportMapEditor() override;

    // The picture size for an extent: the longest side ASize, the other in
    // proportion (rounded to the nearest pixel).
    static QSize BitmapSize(double AWidth, double AHeight, int ASize);

    QLineEdit *eFileName = nullptr;
    QSpinBox *seBitmapSize = nullptr;
    void OKClick();
    void BrowseClick();

private:
    TkvGisViewer *FGIS;
};
