#pragma once
// Two modal dialogs of the map layers: "Vector Layer" colours a vector
// layer's features from a symbol file by matching a layer field against the
// symbols' codes or values; "Layer Source Data" shows where a layer's data
// comes from and points an external-file layer at another file of the same
// type or a web layer at another service address.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TekKvMapLayer;
class TfrKalvoraDataset;
class TekKvMapLayerVector;
class TkvGisLayerVector;

class TfKvMapLayerVectorEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerVectorEditor(TekKvMapLayerVector *ALayer, QWidget *AParent = nullptr);
    ~TfKvMapLayerVectorEditor() override;

    QLineEdit *eSymbolFile = nullptr;
    QPushButton *bSymbolFile = nullptr;
    QRadioButton *rbSymbolFileCode = nullptr;
    QRadioButton *rbSymbolFileValue = nullptr;
    QLineEdit *eVectorLayerField = nullptr;
    QPushButton *bVectorLayerField = nullptr;
    QRadioButton *rbSettingsAll = nullptr;
    QRadioButton *rbSettingsUsed = nullptr;
    QPushButton *bSymbolsImport = nullptr;
    QPushButton *bClose = nullptr;

    void UpdateImportButton();
    void SelectSymbolFile();
    void SelectField();
    void ImportSymbols();

private:
    TekKvMapLayerVector *FKvMapLayerVector;
    TkvGisLayerVector *FGISLayerVector;
};

class TfKvMapLayerDataEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerDataEditor(TekKvMapLayer *ALayer, QWidget *AParent = nullptr);
    ~TfKvMapLayerDataEditor() override;

    QStackedWidget *PageControl = nullptr;
    QWidget *tsDataset = nullptr;
    QWidget *tsObject = nullptr;
    QWidget *tsExternal = nullptr;
    QWidget *tsWeb = nullptr;
    TfrKalvoraDataset *frDataset = nullptr;
    QLineEdit *leObject = nullptr;
    QLineEdit *eExternalSource = nullptr;
    QPushButton *bExternalSource = nullptr;
    QLineEdit *eWebURL = nullptr;
    QRadioButton *rbWebServiceTypeWMS = nullptr;
    QRadioButton *rbWebServiceTypeWFS = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;

    void InitControls();
    // The file dialog of the source file (the filter entry of the file's
    // extension preselected).
    void SelectSourceFile();
    // A new source file: one of another type is refused with a message.
    void SourceFileChanged(const QString &AFileName);
    void Apply();

private:
    TekKvMapLayer *FKvMapLayer;
    QString FExternalExt;
    bool FInitializing = false;
    QString FOldSource;
    QString FOrigFileName;
    QString FOrigResolved; // the stored path as found at opening
    QString FOrigURL;
};
