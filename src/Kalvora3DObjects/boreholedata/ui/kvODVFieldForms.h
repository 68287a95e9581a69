#pragma once
// The column-mapping forms of a 1D model dataset:
// - "Fieldnames For Model Layers" names the columns of a layer table (one
//   row per layer of a model) and hands its map to the caller on OK;
// - "Columns for 1D Geophysical Models" numbers the columns of a text file
//   of layer models (one row per model, runs of equally spaced top and value
//   columns) in the dataset's own layer column map;
// - "GeoSoft Data Coloumns" numbers the raw-data columns of a GeoSoft XYZ
//   file (up to five groups of equally spaced data columns, optionally with
//   their times from a CSV file) in the column map it is given.
// Each starts from the map when it has values, else from the columns chosen
// last time, checks the choice on OK and remembers it.
#include "kvDatasetODVFieldInfo.h"
#include "kvWellFieldForms.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TekKvDatasetODV;
class TekKvSource;

using TODVLayerFieldsUpdatedEvent = std::function<void(const TekKvDatasetODVLayerFieldInfo &AFieldInfoLayers)>;

// The text a column run shows: the first column's name, the next one's,
// "..." and the last one's, a place past the last column read "Out of
// Bounds". Empty when no first column is chosen (AFirst < 0). AInBounds tells
// whether the columns of the run lie inside the list (a run of one column
// needs no next one).
QString ODVColumnSummary(const QStringList &AColumns, int AFirst, int AStep, int ACount, bool *AInBounds);

// Reads the times of the data groups from a time file: the first line not
// beginning with "/" holds group 1's times, the next lines those of the
// following groups, each split at ";" with "." as the decimal separator.
// ACounts holds the number of data points per group, -1 for a group not in
// use (the groups after it are not read). False with the message on failure.
bool ReadODVTimeFile(const QString &APath, const std::array<int, 5> &ACounts, TArrayOfDouble &ATimes,
                     QString &AMessage);

// "Fieldnames For Model Layers".
class TfekKalvoraODVDatasetLayerFieldsForm : public TfKvFieldMapForm<TekKvDatasetODVLayerFieldInfo>
{
    Q_OBJECT
public:
    TfekKalvoraODVDatasetLayerFieldsForm(QWidget *AOwner, TekKvSource *ALayerSource, const QString &ATableName,
                                         const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers,
                                         TODVLayerFieldsUpdatedEvent AODVLayerFieldsUpdatedEvent);
    ~TfekKalvoraODVDatasetLayerFieldsForm() override;

    // The lists of a table: whole-number columns for the indexes, number
    // columns for positions, depths and values.
    static TFieldTypeSet KeyTypes();
    static TFieldTypeSet ValueTypes();

    const TekKvDatasetODVLayerFieldInfo &FieldInfoLayers() const { return *FFieldNameInfo; }

    QComboBox *cboModelIndex, *cboLayerIndex, *cboGrouping, *cboXPosition, *cboYPosition, *cboElevation, *cboLayerTop,
        *cboLayerBottom, *cboLayerValue;
    QCheckBox *chkLayerIndex, *chkGrouping, *chkElevation, *chkLayerBottom;

    void chkElevationClick() { UpdateEnabled(); }
    void chkLayerIndexClick() { UpdateEnabled(); }

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    void Store() override;

private:
    QStringList FKeyList, FValueList;
};

// "Columns for 1D Geophysical Models": edits the dataset's layer column map.
class TfrmKalvoraODVDatasetGeoSoftLayerFieldForm : public TfKvWellFieldsForm
{
    Q_OBJECT
public:
    TfrmKalvoraODVDatasetGeoSoftLayerFieldForm(QWidget *AOwner, TekKvDatasetODV *ADatasetODV, bool AUseDOI);
    ~TfrmKalvoraODVDatasetGeoSoftLayerFieldForm() override;

    const QStringList &Columns() const { return FColumns; }

    QComboBox *cboX, *cboY, *cboElevation, *cboModelGroup, *cboTop, *cboValue, *cboDOI;
    QSpinBox *seNoLayers, *seNextTop, *seNextValue;
    QLineEdit *eTopSummary, *eValueSummary;
    QCheckBox *chkElevation, *chkModelGroup, *chkDOI;
    QRadioButton *rbDepths, *rbElevations, *rbDOIDepths, *rbDOIElevations;
    QGroupBox *gbDOI;
    QPushButton *bPreview;

    void UpdateSummaries();
    void vPrevFileClick();

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    bool Confirm() override;
    void Store() override;

private:
    TekKvDatasetODV *FDatasetODV = nullptr;
    bool FUseDOI = false;
    int FGroupKeyBefore = -1;
    QStringList FColumns;
};

// "GeoSoft Data Coloumns": edits the column map it is given.
class TfrmekKalvoraODVDatasetGeoSoftDataColForm : public TfKvWellFieldsForm
{
    Q_OBJECT
public:
    TfrmekKalvoraODVDatasetGeoSoftDataColForm(QWidget *AOwner, TekKvDatasetODV *ADatasetODV,
                                              TekKvDatasetODVDataColumnInfo *ADataColumnInfo,
                                              TekKvSource *ARawDataSource);
    ~TfrmekKalvoraODVDatasetGeoSoftDataColForm() override;

    const QStringList &Columns() const { return FColumns; }
    // Whether group AGroup (0-based) is in use.
    bool GroupUsed(int AGroup) const;

    QTabWidget *pcGroups;
    std::array<QGroupBox *, 5> gbGroup{};
    std::array<QComboBox *, 5> cboFirst{};
    std::array<QSpinBox *, 5> seCount{}, seNext{};
    std::array<QLineEdit *, 5> eSummary{};
    // The optional groups' boxes; [0] is unused (group 1 is always in use).
    std::array<QCheckBox *, 5> chUse{};
    QComboBox *cboXUTM, *cboYUTM, *cboUnit;
    QLabel *lUnit;
    QCheckBox *chUseTimeFile;
    QLineEdit *eTimeFile;
    QPushButton *bSelectTimeFile, *bPreview;

    void ch2UseClick() { UpdateEnabled(); }
    void se1NoChange();
    void bSelectTimeFileClick();
    void bPrevFileClick();

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    void Store() override;

private:
    QString Summary(int AGroup, bool *AInBounds) const;
    bool CheckGroup(int AGroup);

    TekKvDatasetODV *FDatasetODV = nullptr;
    TekKvDatasetODVDataColumnInfo *FDataColumnInfo = nullptr;
    TekKvSource *FRawDataSource = nullptr;
    QStringList FColumns;
    bool FUpdating = false;
};
