#pragma once
// The toolbox's "Isoline Generator": contour lines of a 2D grid file written
// to a shape file by the outside program gdal_contour.
#include <QDialog>
#include <QStringList>

class QDoubleSpinBox;
class QPushButton;
class TGrid;

class TfKalvoraToolBoxIsoline : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxIsoline(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxIsoline() override;

    TGrid *Grid = nullptr; // not owned
    bool Success() const { return FSuccess; }
    // The shape file written (without quotes: it goes to the program as one argument).
    const QString &OutputFilename() const { return FOutputFilename; }
    // The program's arguments for the grid, the output and the interval (3D lines, attribute "elev").
    static QStringList ContourArguments(const TGrid &AGrid, const QString &AOutput, double AInterval);

    void bExecuteClick();
    void bCancelClick();

private:
    // Runs the program with the arguments and waits, answering Cancel; its exit code, -1 when it did not run.
    int RunContourProgram(const QStringList &AArguments);

    bool FAbortCreateIsoline = false;
    bool FRunning = false;
    bool FSuccess = false;
    QString FOutputFilename;
    QDoubleSpinBox *seDistance = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bCancel = nullptr;
};
