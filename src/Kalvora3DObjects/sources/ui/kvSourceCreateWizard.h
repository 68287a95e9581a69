#pragma once
// "Create Source Wizard": makes a new, empty data file that the Source
// Manager then adds as a source: a 2D grid (Surfer 7 binary), a 3D grid
// (binary GRD3) of a chosen value type, or a CSV file holding only its header
// line. "Select File Type ": the kind of data a GeoSoft XYZ file holds.
// "SpatiaLite Conversion": the EPSG code and destination of the conversion of
// a point database.
#include "kvSource.h"

#include <QDialog>
#include <QWizard>

#include <cstdint>

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TfrKalvoraGridGeometry;
enum class TGridValueType : std::uint8_t;

// True when the subtypes hold one the wizard can make (2D grid, 3D grid or
// .csv file); the type is not looked at.
bool CanCreateSource(TekKvSourceType AType, const TekKvSourceSubTypeSet &ASubTypes);

class TfKalvoraSourceCreateWizard : public QWizard
{
    Q_OBJECT
public:
    enum Page { pgType, pgSubType, pgGridGeometry, pgGridValues2D, pgGridValues3D, pgCSV, pgLocation, pgFinish };

    explicit TfKalvoraSourceCreateWizard(QWidget *AParent = nullptr);
    ~TfKalvoraSourceCreateWizard() override;

    void SetSourceTypes(const TekKvSourceTypeSet &ATypes);
    void SetSourceSubTypes(const TekKvSourceSubTypeSet &ASubTypes);
    TekKvSourceType SourceType() const;
    TekKvSourceSubType SourceSubType() const;
    // The location with the extension of the subtype; empty without a subtype.
    QString Source() const;

    int nextId() const override;
    // Whether navigation visits the page.
    bool PageEnabled(int APage) const;
    // Finish: checks the pages and writes the file; stays open on a fault.
    bool FinishClick();

    QRadioButton *rbGridFile, *rbCSVFile;
    QRadioButton *rbGRD, *rbCSV, *rbTXT, *rbGRD3;
    TfrKalvoraGridGeometry *frGridGeometry;
    QRadioButton *rbBlank2D, *rbValue2D;
    QDoubleSpinBox *seValue2D;
    QRadioButton *rbBlank3D, *rbValue3D;
    QDoubleSpinBox *seValue3D;
    QRadioButton *rbSingle, *rbDouble, *rbByte, *rbWord;
    QLabel *lMemorySize;
    QTableWidget *sgColumns;
    QPushButton *bAddColumn, *bInsertColumn, *bDeleteColumn;
    QLineEdit *eLocation;
    QPushButton *bLocation;

protected:
    void initializePage(int AId) override;
    void done(int AResult) override;

private:
    void TypeChanged();
    void SubTypeEntered();
    void ValueTypeChanged();
    void BrowseLocation();
    void DeleteColumn();
    bool CreateSourceFile();
    TGridValueType ValueType() const;

    TekKvSourceTypeSet FSourceTypes;
    TekKvSourceSubTypeSet FSourceSubTypes;
    bool FFinishing = false;
};

class TfrmKalvoraSourceSubTypeSelectorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKalvoraSourceSubTypeSelectorForm(QWidget *AParent = nullptr);
    // sstNone until OK is pressed with a choice.
    TekKvSourceSubType SourceSubType() const { return FSourceSubType; }
    void OKClick();

    QRadioButton *rbWells, *rbODV, *rbLogs;
    QPushButton *bOK;

protected:
    void reject() override {}

private:
    TekKvSourceSubType FSourceSubType = TekKvSourceSubType::sstNone;
};

class TfrmSpatiaLite_Convert : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSpatiaLite_Convert(QWidget *AParent = nullptr);
    int EPSG() const { return FEPSG; }
    void SetEPSG(int AValue);
    QString DestinationFilePath() const { return FDestinationFilePath; }
    void SetDestinationFilePath(const QString &AValue);
    void EPSGClick();
    void BrowseClick();
    void ConvertClick();

    QPushButton *bEPSG;
    QLabel *lEPSG;
    QLineEdit *eDestination;
    QPushButton *bBrowse;
    QPushButton *bConvert;

private:
    int FEPSG = 0;
    QString FDestinationFilePath;
};
