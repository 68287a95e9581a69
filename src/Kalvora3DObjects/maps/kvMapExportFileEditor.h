#pragma once
// The export dialog of a map: the destination image file (BMP, JPEG, TIFF or
// PNG), the extent (the scene extent or the map window's visible extent), the
// length of the image's longer side and the JPEG quality. Export writes the
// settings into the map and runs OnApply (the map's export with its world
// file); the dialog stays open for further exports.
#include <QDialog>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TekKvMap;

class TfKvMapExportFileEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvMapExportFileEditor(QWidget *AOwner = nullptr);
    ~TfKvMapExportFileEditor() override;

    TekKvMap *KvMap = nullptr;
    std::function<void()> OnApply;

    QLineEdit *eFileName = nullptr;
    QPushButton *bFileName = nullptr;
    QButtonGroup *rbExtent = nullptr;
    QRadioButton *rbSceneExtent = nullptr;
    QRadioButton *rbMapWindow = nullptr;
    QSpinBox *seBitmapSize = nullptr;
    QLabel *lBitmapQuality = nullptr;
    QSpinBox *seBitmapQuality = nullptr;
    QPushButton *bExport = nullptr;
    QPushButton *bClose = nullptr;

    // Asks for the destination file with the save dialog.
    void ChooseFileName();
    // Quality only for ".jpg"; Export only for ".bmp", ".jpg", ".tif", ".png".
    void UpdateControls();
    // False (after telling the user) for a missing file name or a folder that
    // does not exist; an existing file is overwritten only when the user agrees.
    bool ValidateFileName();
    void bExportClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    QString FLastDir;
    bool FShown = false;
};

// Opens the export dialog modally on the map; its exports run the map's
// export with the dialog's settings.
void RunMapExportFileEditor(QWidget *AOwner, TekKvMap *AKvMap);
