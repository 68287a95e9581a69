#pragma once
// The wizard through which a map gets new layers: from a dataset of the
// dataset manager, from the geometry of scene objects (profiles and regions
// among them), from external GIS files or from a web map or feature service.
// Its pages: the layer type, the page of that type, for a grid dataset its
// colour scale or symbols and its 3D grid slice or time step, and the summary
// on which Finish makes the layers.
#include "kvMapDataSources.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TekWizardControl;
class TfrKalvoraDataset;
class TqmColorBar;
class TqmColorScale;
class TqmSymbols;
class TekKvMap;
class TekKvObject;

class TfKvMapAddLayerWizard : public QDialog
{
    Q_OBJECT
public:
    // The pages of the wizard, in their order.
    enum TWizardPage {
        wpType,
        wpTypeDatasetBased,
        wpTypeObjectBased,
        wpTypeExternal,
        wpTypeWeb,
        wpColorScale,
        wpSymbols,
        wp3DGridSlice,
        wpGridTSStep,
        wpFinish
    };

    explicit TfKvMapAddLayerWizard(QWidget *AParent = nullptr);
    ~TfKvMapAddLayerWizard() override;

    TekKvMap *KvMap() const { return FKvMap; }
    // Sets the map and fills the dataset and object lists.
    void SetKvMap(TekKvMap *AValue);

    // The pages that are walked: the page of the chosen layer type, and for
    // a chosen grid dataset whose data can be read its colour scale or
    // symbols, its 3D grid slice or its time step.
    void UpdatePages();
    // Fills the object list (objects that already have a layer on the map are
    // not offered; a profile inside a profile group only with its group).
    void FillObjectList();
    // The checks before anything is made; AShowMessages shows them in one box.
    bool Validate(bool AShowMessages);
    // The summary of what Finish makes (or, in red, what is wrong).
    void UpdateFinish();
    // Makes the layers; false when the choice is not valid or no layer could
    // be made (the wizard then says why and stays open).
    bool FinishClick();
    // The form's help context, and "&Help": the program's help page of it.
    static constexpr int HelpContext = 10277;
    QPushButton *bHelp = nullptr;
    const QStringList &ValidateStrs() const { return FValidateStrs; }

    QRadioButton *rbTypeExternal = nullptr, *rbTypeDatasetBased = nullptr, *rbTypeObjectBased = nullptr,
                 *rbTypeWeb = nullptr;
    TekWizardControl *Wizard = nullptr;
    // The dataset picker, offering the kinds of dataset a map shows; a
    // picture must be georeferenced to be chosen.
    TfrKalvoraDataset *frDataset = nullptr;
    // The name of the chosen dataset; empty when none.
    QString DatasetName() const;
    // For grid datasets: the colour scale, the 3D grid's slice, the series' step.
    QPushButton *bColorScale = nullptr;
    QSpinBox *se3DGridSlice = nullptr;
    QSpinBox *seTimeStep = nullptr;
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    // The colour scale of the new layer, as a bar.
    TqmColorBar *ColorBar = nullptr;
    // The date and time of the chosen time step.
    QLabel *lTimeStepDateTime = nullptr;
    void UpdateTimeStepDateTime();
    // The grid-dataset controls follow the chosen dataset.
    void UpdateDatasetControls();
    QListWidget *clbObjects = nullptr;
    QComboBox *cbTypeFilter = nullptr;
    QLineEdit *eExternalExisting = nullptr;
    // An existing file, or a new empty shape file of the chosen shape type
    // (with the text fields Type and Comment).
    QRadioButton *rbExternalExisting = nullptr, *rbExternalNew = nullptr;
    QLineEdit *eExternalNew = nullptr;
    QRadioButton *rbShapePoints = nullptr, *rbShapePolylines = nullptr, *rbShapePolygons = nullptr;
    // The file name of the new shape file (chosen through its save dialog).
    QString ExternalNewFile;
    // A discrete 3D grid is shown by a symbol list instead of a colour scale.
    QPushButton *bSymbols = nullptr;
    TqmSymbols *Symbols() const { return FSymbols.get(); }
    QComboBox *cboWebURL = nullptr;
    QRadioButton *rbWebServiceTypeWMS = nullptr, *rbWebServiceTypeWFS = nullptr;
    QPlainTextEdit *mFinish = nullptr;
    // "Create Worldfiles Now...": shown while chosen images lack world files.
    QPushButton *bWorldFiles = nullptr;
    // Chosen images that have neither a world file nor a tab file.
    const QStringList &NoWorldFiles() const { return FNoWorldFiles; }
    // The world-file editor for each image without one (Cancel ends the
    // series), then the check again.
    void CreateWorldFiles();
    // The address a web layer takes: the preset's for its name, else the text.
    QString WebURL() const;
    // Entering the web page or choosing a service type: a WMS starts from the
    // preset world street map, a WFS from an empty address.
    void FillWebURL();
    // The files chosen for an external layer (the edit shows the first).
    QStringList ExternalFiles;

protected:
    void done(int AResult) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    bool CheckLayerName(const QString &AName);
    QString PresetWebName() const;
    void AddObject(TekKvObject *AObject, bool AFirstFill);
    QString ObjectTypeText(TekKvObject *AObject) const;
    void ChooseExternalFiles();
    void ChooseExternalNewFile();
    void UpdateExternalControls();
    // Builds the empty shape file of the new-file choice (an old one of that
    // name goes first with its companion files).
    void CreateEmptyShapeFile(const QString &AFileName);
    void EditSymbols();
    // Web layers need the map's coordinate system: asked for once the web
    // type is chosen while the map has none; false when the user confirmed a
    // system that is neither geographic nor projected.
    bool AskWebCoordinateSystem();
    // Why no layer was made of the chosen dataset.
    QString DatasetRefusal(const QString &AName) const;

    void EditColorScale();

    TekKvMap *FKvMap = nullptr;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TqmSymbols> FSymbols;
    bool FSymbolsChosen = false;
    bool FAskingWebSystem = false;
    bool FColorScaleChosen = false;
    double FGridMinValue = 0, FGridMaxValue = 100;
    QStringList FValidateStrs;
    QStringList FNoWorldFiles;
    // The time steps of the chosen grid series.
    std::vector<TekKvMapGridStep> FStepList;
    // The picture and the note of each layer type, and its radio button.
    std::vector<std::pair<QObject *, QRadioButton *>> FTypeClickTargets;
    std::vector<TekKvObject *> FObjects; // parallel to the rows of clbObjects
    bool FFinishing = false;
    bool FFilled = false;
};

// "Add Layer..." of the map window and of its layer manager: the wizard on
// AMap, shown modally; true when layers were made.
bool ShowAddLayerWizard(QWidget *AParent, TekKvMap *AMap);
