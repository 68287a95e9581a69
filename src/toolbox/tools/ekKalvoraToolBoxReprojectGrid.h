#pragma once
// The toolbox's "Reproject Grid" tool: a raster file the map shows by itself
// turned into a Surfer 7 grid in another coordinate system at a chosen spacing.
#include "ekToolboxItems.h"

#include <QDialog>

#include <functional>

class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The input, the output system and spacing, and the conversion.
class TReprojectGridController
{
public:
    void SetInputFilename(const QString &AFileName);
    const QString &InputFilename() const { return FInputFileName; }
    const QStringList &InputGridInfo() const { return FInputGridInfo; }
    const QStringList &OutputGridInfo() const { return FOutputGridInfo; }
    int OutputCSEPSG() const { return FOutputEpsg; }
    void SetOutputCSEPSG(int AEpsg) { FOutputEpsg = AEpsg < 0 ? 0 : AEpsg; }
    QString OutputCSDescription() const;
    QString OutputFileName;
    double OutputNodeSpacing = 50.0;
    bool HasInputData() const { return FHasInput; }
    bool HasOutEpsg() const { return FOutputEpsg > 0; }
    bool HasCellSpacing() const { return OutputNodeSpacing > 0; }
    bool IsReadyToExecute() const { return HasInputData() && HasOutEpsg() && HasCellSpacing(); }
    // Writes the grid; false (with the reason) when the conversion fails.
    bool DoOperation(QString &AError);

private:
    QString FInputFileName;
    QStringList FInputGridInfo, FOutputGridInfo;
    int FOutputEpsg = 0;
    bool FHasInput = false;
};

class TfKalvoraToolBoxReprojectGrid : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxReprojectGrid(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxReprojectGrid() override;

    TekToolboxItem *ItemGridTatuk = nullptr;
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;
    // The coordinate-system choice (the window's dialog): the chosen EPSG code, negative when cancelled.
    std::function<int(int ACurrentEpsg, QWidget *AOwner)> SelectCS;
    TReprojectGridController &Controller() { return FController; }

    void bSelectCSClick();
    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void RefreshControls();

    TReprojectGridController FController;
    QLineEdit *leInput = nullptr;
    QListWidget *lbInputGridInfo = nullptr;
    QLineEdit *leOutCordSys = nullptr;
    QPushButton *bSelectCS = nullptr;
    QDoubleSpinBox *seNodeSpacing = nullptr;
    QLineEdit *leOutput = nullptr;
    QListWidget *lbOutputGridInfo = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
