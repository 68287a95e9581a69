#pragma once
// "New Project Wizard": a starter project from a scene extent, a terrain grid
// (a local grid file, a grid of the cloud data service, a grid dataset, or
// none), a map with an optional
// OpenStreetMap background and its coordinate system, and the project units.
// Shown modeless by the main window; on every close it tells the main window,
// which builds a base project when the wizard was cancelled before building.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TekWizardControl;
class TfrKalvoraDataset;
class TfrKalvoraExtent;
class TfrKalvoraUnitFrame;
class TGrid;
class TekKvUnitHandling;
class TekKvSourceNimbora;

class TfKalvoraNewProjectWizard : public QDialog
{
    Q_OBJECT
public:
    enum TPage { wpWelcome, wpMode, wpAdvancedExtent, wpAdvancedTerrain, wpSimpleTerrain, wpData, wpUnits, wpFinish };

    explicit TfKalvoraNewProjectWizard(QWidget *AParent = nullptr);
    ~TfKalvoraNewProjectWizard() override;

    TekWizardControl *Wizard() const { return FWizard; }
    // Re-reads the terrain grid for the current choices; with AShowMessages
    // failures are told. True when a grid was found.
    bool UpdateTerrainGrid(bool AShowMessages);
    // Builds the project (Finish).
    void CreateNewProject();
    // Closes without the close question (the main window replaces the wizard).
    void CloseWithoutQuestion();
    // The extent window of one axis for a grid: 400 node spacings around the
    // centre for more than 401 nodes, else the grid's own range.
    static void ExtentWindow(double AMin, double AMax, int ANodes, double &AFrom, double &ATo);

    bool Finishing() const { return FFinishing; }
    bool HasTerrainGrid() const { return FGrid != nullptr; }
    int EPSG() const { return FEPSG; }
    // The cloud grid chosen on the simple terrain page (the copy Finish makes
    // the terrain's source from).
    TekKvSourceNimbora *TmpSourceGRD() const { return FTmpSourceGRD.get(); }

    // Asks for the map's coordinate system (EPSG code, 0 when cancelled);
    // replaceable (tests).
    using TEpsgQuery = std::function<int(QWidget *AParent, int AInitial)>;
    static TEpsgQuery SetEpsgQuery(TEpsgQuery AQuery);

    QRadioButton *rbModeSimple, *rbModeAdvanced, *rbModeEmpty;
    TfrKalvoraExtent *frExtent;
    TfrKalvoraDataset *frDataset;
    QRadioButton *rbLocalFile, *rbCloud;
    QLineEdit *eFileName;
    QPushButton *bBrowseFile;
    QLineEdit *eCloudServer, *eCloudName, *eCloudVersion;
    QPushButton *bCloud;
    QLabel *lCloudName, *lCloudVersion;
    QComboBox *cbOpenStreetMap;
    QPushButton *bEPSG;
    TfrKalvoraUnitFrame *frUnits;

signals:
    // Sent once, when the wizard closes for any reason.
    void WizardClosed();

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    QWidget *BuildModePage();
    QWidget *BuildSimpleTerrainPage();
    QWidget *BuildDataPage();
    void ApplyMode();
    void ApplyTerrainSourceEnabling();
    bool ExtentNext();
    bool SimpleTerrainNext();
    bool DataNext();
    void BrowseFile();
    void CloudClick();
    void FillCloudFields();
    void ReadCloudGridInfo();
    void SelectEpsg();
    void FinishClick();
    QString KeyName() const;

    TekWizardControl *FWizard = nullptr;
    bool FFinishing = false;
    bool FClosed = false;
    bool FNoQuestion = false;
    std::unique_ptr<TGrid> FGrid;
    int FEPSG = 0;
    // The cloud grid: its source, extent and node counts (the default
    // terrain's until a grid is read from the service).
    std::unique_ptr<TekKvSourceNimbora> FTmpSourceGRD;
    double FNbMinX = 434486.48, FNbMaxX = 762156.48;
    double FNbMinY = 5983571.83, FNbMaxY = 6435771.83;
    int FNbNodesX = 4682, FNbNodesY = 6461;
    // The project settings the pages change before Finish, put back when the
    // wizard is cancelled.
    void RestoreSettings();
    std::unique_ptr<TekKvUnitHandling> FSavedUnits;
    double FSavedExtent[6] = {};
    double FSavedFalseEasting = 0, FSavedFalseNorthing = 0;
};
