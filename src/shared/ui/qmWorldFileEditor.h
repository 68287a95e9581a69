#pragma once
// Dialog in which the user types an image's size and top left corner in map
// units and saves them as the image's world file.
#include <QDialog>

#include <memory>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TqmRegistry;
class TqmWorldFile;

class TfWorldFileEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfWorldFileEditor(QWidget *AOwner = nullptr);
    ~TfWorldFileEditor() override;

    QString GraphicFileName() const { return FGraphicFileName; }
    void SetGraphicFileName(const QString &AValue) { FGraphicFileName = AValue; }
    const TqmWorldFile &WorldFile() const { return *FWorldFile; }

    // Controls.
    QLabel *lFileName = nullptr;
    QLabel *Image = nullptr;
    QGroupBox *gbImageSize = nullptr;
    QDoubleSpinBox *seWidth = nullptr;
    QDoubleSpinBox *seHeight = nullptr;
    QGroupBox *gbTopLeftCoordinate = nullptr;
    QDoubleSpinBox *seEasting = nullptr;
    QDoubleSpinBox *seNorthing = nullptr;
    QGroupBox *gbFileValues = nullptr;
    QLabel *lFilePixelSizeX = nullptr;
    QLabel *lFileRotationCol = nullptr;
    QLabel *lFileRotationRow = nullptr;
    QLabel *lFilePixelSizeY = nullptr;
    QLabel *lFileTopLeftX = nullptr;
    QLabel *lFileTopLeftY = nullptr;
    QPushButton *bSave = nullptr;
    QPushButton *bCancel = nullptr;

    void LoadGraphic();
    void seWidthChange();
    void seHeightChange();
    void seEastingChange();
    void seNorthingChange();
    // False (focus on the edit, message shown) at the first value that is 0.
    bool ValidateValues();
    void bSaveClick();
    void bCancelClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    std::unique_ptr<TqmWorldFile> FWorldFile;
    QString FGraphicFileName;
    int FPictureWidth = 0;
    int FPictureHeight = 0;
    bool FShown = false;
};
