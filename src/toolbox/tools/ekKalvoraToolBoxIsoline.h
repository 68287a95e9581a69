#pragma once
// The toolbox's "Isoline Generator": contour lines of a 2D grid file written
// to a shape file by GDAL's contour generator, with progress and Stop.
#include <QDialog>
#include <QString>

class QDoubleSpinBox;
class QPushButton;
class TGrid;
class TfProgress;
struct TekContourSettings;

class TfKalvoraToolBoxIsoline : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxIsoline(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxIsoline() override;

    TGrid *Grid = nullptr; // not owned
    bool Success() const { return FSuccess; }
    // The shape file written.
    const QString &OutputFilename() const { return FOutputFilename; }
    // The contours of an interval: 3D lines with the fields "ID" and "elev",
    // the blank nodes those of the grid file's own no-data value.
    static TekContourSettings ContourSettings(double AInterval);

    void bExecuteClick();
    void bCancelClick();

private:
    // Writes the contours of the grid file to the output; false when they
    // could not be written (logged, the reason in FFailure) or when stopped
    // (FAbortCreateIsoline set).
    bool CreateContours(const QString &AGridFile, double AInterval);

    bool FAbortCreateIsoline = false;
    QString FFailure;
    bool FRunning = false;
    TfProgress *FProgress = nullptr; // while running
    bool FSuccess = false;
    QString FOutputFilename;
    QDoubleSpinBox *seDistance = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bCancel = nullptr;
};
