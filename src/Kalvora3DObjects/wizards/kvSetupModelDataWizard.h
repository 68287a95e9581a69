#pragma once
// "Setup Model Data Wizard": the skeleton of a geological model in one pass —
// named point sets with their point tables in a SpatiaLite database and,
// optionally, one blank surface per point set; or blank surfaces; or blank 3D
// grids. Every object gets its file, source and dataset, goes into a group
// found or made by name, and surfaces can be stacked into solid layers.
#include "kvModelInfos.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TekKvObject;
class TekKvSurface;
class TekWizardControl;
class TfrKalvoraGridGeometry;
class TqmColorScale;
class TqmExtent;
class TqmSymbols;

enum class TekModelType { mtNone, mtPoints, mtSurfaces, mtGrids3D };

class TfKalvoraSetupModelDataWizard : public QDialog
{
    Q_OBJECT
public:
    enum TPage {
        wpWelcome,
        wpModelType,
        wpXYZDatabase,
        wpXYZPoints,
        wpXYZInterpolation,
        wpSurfaces,
        wpGrids3D,
        wpColorScale,
        wpSymbols,
        wpGridGeometry,
        wpGridDirectory,
        wpLayers,
        wpGroups,
        wpFinish
    };
    enum TListKind { lkPoints, lkSurfaces, lkGrids3D };

    explicit TfKalvoraSetupModelDataWizard(QWidget *AParent = nullptr);
    ~TfKalvoraSetupModelDataWizard() override;

    TekWizardControl *Wizard() const { return FWizard; }
    TekModelType ModelType() const { return FModelType; }
    int EPSG() const { return FEPSG; }
    TekXYZInfos &XYZInfos() { return FXYZInfos; }
    TekSurfaceInfos &SurfaceInfos() { return FSurfaceInfos; }
    TekGrid3DInfos &Grid3DInfos() { return FGrid3DInfos; }
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    TqmSymbols *Symbols() const { return FSymbols.get(); }
    QString GetXYZDatabasePath() const;
    // The summary of the Finish page.
    QStringList Summary() const;

    // The builds of Finish; true closes the wizard with OK.
    bool CreatePointModel();
    bool CreateSurfaceModel();
    bool CreateGrid3DModel();
    // The group for new objects (a plain group of that name, else a new one
    // placed before the default group).
    // A group it makes is appended to AMade.
    static TekKvObject *FindOrCreateGroup(const QString &AName, const QString &ADefaultName,
                                          std::vector<TekKvObject *> *AMade = nullptr);

    // File names of the list import and export and of the databases, and the
    // grid output directory; AStartDir is the folder the dialog starts in;
    // empty cancels. Replaceable (tests).
    using TFileQuery = std::function<QString(const QString &ATitle, bool ASave, const QString &AStartDir)>;
    static TFileQuery SetFileQuery(TFileQuery AQuery);
    using TEpsgQuery = std::function<int(QWidget *AParent, int AInitial)>;
    static TEpsgQuery SetEpsgQuery(TEpsgQuery AQuery);

    // The list pages' own commands (also the buttons).
    void ListAdd(TListKind AKind);
    void ListInsert(TListKind AKind);
    void ListDelete(TListKind AKind);
    void ListMove(TListKind AKind, int ADelta);
    bool ListImport(TListKind AKind);
    bool ListExport(TListKind AKind);
    QTableWidget *Grid(TListKind AKind) const;

    QRadioButton *rbPointModel, *rbSurfaceModel, *rbGrid3DModel;
    QRadioButton *rbNewDatabase, *rbExistingDatabase, *rbAddNewTables, *rbUseExistingTables;
    QLineEdit *eNewDatabase, *eExistingDatabase;
    QPushButton *bSelectEpsg, *bViewTables;
    QLabel *lEpsg;
    QCheckBox *cbInterpolate;
    QPushButton *bConfigureInterpolation;
    QPlainTextEdit *mInterpolation;
    QRadioButton *rbFloatGrids, *rbDiscreteGrids;
    QPushButton *bEditColorScale, *bEditSymbols;
    QLabel *lColorScale, *lSymbols;
    TfrKalvoraGridGeometry *frGridGeometry;
    QLineEdit *eGridDirectory;
    QCheckBox *cbCreateSolidLayers, *cbTopLayer, *cbBottomLayer;
    QRadioButton *rbSurfaceIsBottom, *rbSurfaceIsTop;
    QLineEdit *eBottomName;
    QComboBox *cbPointsGroup, *cbSurfacesGroup, *cbGrids3DGroup, *cbLayersGroup;
    QPlainTextEdit *mSummary;

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void reject() override;

private:
    QWidget *BuildModelTypePage();
    QWidget *BuildDatabasePage();
    QWidget *BuildListPage(TListKind AKind);
    QWidget *BuildInterpolationPage();
    QWidget *BuildGrids3DPage();
    QWidget *BuildLayersPage();
    QWidget *BuildGroupsPage();
    void ApplyModelType();
    void ApplyDatabaseEnabling();
    void ApplyLayersEnabling();
    void FillGroupCombos();
    void EnterPoints();
    void EnterGroups();
    bool DatabaseNext();
    bool ListNext(TListKind AKind);
    bool GridDirectoryNext();
    bool GroupsNext();
    void RefillGrid(TListKind AKind);
    void NormalizeNames(TListKind AKind);
    int ListCount(TListKind AKind) const;
    void FinishClick();
    void ConfigureInterpolation();
    void ViewTables();
    TekKvSurface *TerrainSurface() const;
    void AddSolidLayers(const std::vector<TekKvSurface *> &ASurfaces, bool APointModel);
    TekKvSurface *NewSurface(TekKvObject *AGroup, const QString &AName, TColor AColor, const QString &ADataset);
    QString GridFileSource(const QString &AFileName, bool A3D);
    void WriteBlankGrid(const QString &AFileName, const TqmExtent &AExtent, int ANodesX, int ANodesY);

    // What a Finish made so far, removed again when it fails.
    void RemoveMade();
    std::vector<TekKvObject *> FMadeObjects;
    QStringList FMadeDatasets, FMadeSources, FMadeFiles;

    TekWizardControl *FWizard = nullptr;
    TekModelType FModelType = TekModelType::mtPoints;
    int FEPSG = 0;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TqmSymbols> FSymbols;
    TekXYZInfos FXYZInfos;
    TekSurfaceInfos FSurfaceInfos;
    TekGrid3DInfos FGrid3DInfos;
    bool FGetTablesNow = true;
    bool FCancelling = false;
    bool FFinished = false;
    QTableWidget *sgXYZPoints = nullptr, *sgSurfaces = nullptr, *sgGrids3D = nullptr;
    bool FFilling = false;
};
